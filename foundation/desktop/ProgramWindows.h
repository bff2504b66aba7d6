#pragma once

#include "platform/x11/X11Session.h"

#include <QString>
#include <QStringList>

// Other programs and their windows: the running programs (from /proc) and their
// top-level windows on X11. On a Wayland session or without a display no window
// is ever found (0, empty title, false); see docs/processes-and-windows.md.
// Only the main thread searches for windows.

// The first visible top-level window of a process that runs a program file with
// the file name of exeName (path and letter case ignored); 0 when there is none.
WindowHandle FindWindowByExeName(const QString& exeName);

// The first top-level window with a title that equals title (letter case
// ignored). In list mode title is a list of titles such as ".Rechner.Editor.":
// a window matches when "." + its title + "." occurs in it.
WindowHandle FindWindowByTitle(const QString& title, bool listMode);

// The first top-level window of the process; 0 when there is none.
WindowHandle FindProcessWindow(qint64 processId);

// The window's title; empty when it has none.
QString GetWindowTitle(WindowHandle window);

// Brings the program's window to the front (restoring it when minimised), or,
// when it has none, starts fileName as the shell would. Nothing for an empty
// name. True when a window was brought up or the program started.
bool ActivateOrStartProgram(const QString& fileName);

// The full program file names of the running processes that may be read.
void ListRunningPrograms(QStringList& list);

// One of the running programs has the file name of path (letter case ignored).
bool IsProgramRunning(const QString& path);

// The title rule of FindWindowByTitle for one window title; an empty title
// never matches.
bool windowTitleMatches(const QString& windowTitle, const QString& searchTitle, bool listMode);

// The file name of a path written with "/" or "\".
QString programFileName(const QString& path);
