#pragma once

#include <QString>
#include <QTime>

// Which file events of watched folders count. They read admin.ini [DirWatch]
// through the settings in force and the program's folder watching
// (dirWatch(), DirWatch.h). Main thread: the import filter asks the type
// database.

// Whether the event (kind 1 to 4) of the file counts:
//  1. a created file that the SendTo dialog has just written: no;
//  2. except for deletions, the file must pass ImportAcceptsFile (no extension
//     list, [DirWatch] OnlyOwnerFiles);
//  3. a non-empty [DirWatch] AcceptorMachines must name this computer;
//  4. a created file must be neither the current document's file nor on the
//     ignore list.
bool DirWatchFileFilter(const QString& FileName, int Kind);

// DirWatchFileFilter and a watched folder: without [DirWatch] WatchSubTrees the
// file's folder is the watched one; with it, the folder lies in one of the
// [DirWatchDirList] folders, or anywhere when that list is empty.
bool DirWatchAcceptsFile(const QString& FileName, int Kind);

// Puts a file the program is about to write on the ignore list, when the list
// exists and the file would be watched (its folder and this computer; the
// file itself need not exist yet). Failures are logged as "Exception:
// DirWatchIgnoreFileList.Add".
void DirWatchAddIgnoredFile(const QString& FileName);

// Whether watching applies on this computer: AcceptorMachines is empty or,
// without case, holds "." + the computer's name + "." (".pc1.pc2.").
bool DirWatchAcceptsMachine(const QString& AcceptorMachines, const QString& ComputerName);

// Whether the folder of the file is watched (the folder rule of
// DirWatchAcceptsFile).
bool DirWatchInWatchedFolder(const QString& FileName);

// The working time of [DirWatch] WorkTime at the time of day Now: always when
// WorkTime is negative; else strictly after the start (the integer part, in
// minutes after midnight) and strictly before the end (the fraction, as a
// fraction of the day).
bool DirWatchIsWorkTime(double WorkTime, const QTime& Now);
// The same for [DirWatch] WorkTime and the current time.
bool DirWatchIsWorkTime();
