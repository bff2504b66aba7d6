#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TDirWatchNotifyFileList;
class TImportTodoList;

// Folder watching of the program, one for the whole program. Dialogs that
// change the archives' files stop it around their work and start it again
// when it ran before.

// What folder watching needs of the main window and the archive; the program
// installs it, tests set what they need. Every member may be empty.
struct DirWatchHost {
    // The file the SendTo dialog has just written, and the current document's.
    std::function<QString()> SendToFileName;
    std::function<QString()> CurrentFileName;
    // The watched folder, macro items resolved; empty: admin.ini [DirWatch] Path.
    std::function<QString()> WatchedPath;
};

// The program's folder watching.
struct TDirWatch {
    DirWatchHost Host;
    // The import to-do list (ImportTodoList), while the program has one.
    TImportTodoList* ImportTodoList = nullptr;
    // The files the program wrote itself; exists while watching runs.
    std::shared_ptr<TDirWatchNotifyFileList> IgnoreFileList;
    std::atomic<bool> Running{false};
};
TDirWatch& dirWatch();

// Whether folder watching runs: set by DirWatchStart, cleared by DirWatchStop.
bool DirWatchRunning();
// Starts folder watching once; does nothing while it runs.
void DirWatchStart();
// Stops folder watching; does nothing when it does not run.
void DirWatchStop();
