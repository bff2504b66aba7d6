#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TDirWatchNotifyFileList;
class TImportTodoList;
class TW95DirWatchThread;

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
    // Starts the main window's directory monitor on the watched folder; false
    // when it does not watch (DirWatchStart then polls), and stops it.
    std::function<bool()> StartDirMonitor;
    std::function<void()> StopDirMonitor;
    // Works the to-do list off, in the main thread.
    std::function<void()> BatchImportTodoList;
};

// The program's folder watching.
struct TDirWatch {
    DirWatchHost Host;
    // The import to-do list (ImportTodoList), while the program has one.
    TImportTodoList* ImportTodoList = nullptr;
    // The files the program wrote itself; exists while watching runs.
    std::shared_ptr<TDirWatchNotifyFileList> IgnoreFileList;
    std::atomic<bool> Running{false};
    // The polling watcher while it watches.
    TW95DirWatchThread* Watcher = nullptr;
};
TDirWatch& dirWatch();

// Whether folder watching runs: set by DirWatchStart, cleared by DirWatchStop.
bool DirWatchRunning();
// Starts folder watching once; does nothing while it runs or while admin.ini
// [DirWatch] DuvuvoZazudar leaves the watching to the folder-watch service.
// Creates the ignore list ([DirWatch] MaxFileListCount) and starts the main
// window's directory monitor; on a network file system (where inotify misses
// the changes other machines make), or when the monitor does not start, the
// polling watcher watches instead, and its new files are added to the to-do
// list and imported in the main thread.
void DirWatchStart();
// Stops folder watching; does nothing when it does not run. The monitor is
// stopped; the polling watcher is asked to end and waited for up to 1200 ms
// (one that has not ended by then frees itself when it ends); then the
// ignore list goes.
void DirWatchStop();
// Whether inotify cannot see all changes of the folder (NFS, CIFS, ...).
bool DirWatchNeedsPolling(const QString& Folder);
