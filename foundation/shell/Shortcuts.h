#pragma once

#include <QString>

// Shortcuts to files, folders and programs. They are desktop entries
// (the freedesktop.org desktop entry format), which file managers and menus
// show and open as the shell shows and opens its links.

// Writes a shortcut to target as the link file: a program becomes an
// application entry (Exec the program, Path the working folder), any other file
// or folder a link entry (URL the file's address). Name is the link file's name,
// Comment the description. A link file ending in ".lnk" gets ".desktop" instead.
// False for an empty target or when the file cannot be written.
bool CreateShortcut(const QString& target, const QString& linkFile, const QString& description,
                    const QString& workDir);

// There is no Quick Launch bar on this desktop: the shortcut goes into the
// user's application menu ($XDG_DATA_HOME/applications), named name with its
// extension changed to ".desktop". True when the file exists afterwards.
bool CreateQuickLaunchShortcut(const QString& target, const QString& name,
                               const QString& description);
