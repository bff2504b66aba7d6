#pragma once

#include <QString>

// The default applications of MIME types, as the desktop's file managers choose
// them (freedesktop.org "Association between MIME types and applications"): they
// stand in for the shell's answer to which program opens a file.

// The desktop file id of the default application of a MIME type ("vim.desktop"),
// empty when there is none. The first installed entry of [Default Applications]
// in the mimeapps.list files, searched in $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS,
// $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications, in each folder
// the lists of the desktops in $XDG_CURRENT_DESKTOP first; else the first
// installed [Added Associations] entry of those lists, else of the folders'
// mimeinfo.cache, leaving out the [Removed Associations]; else the same for the
// type's parent types (text/x-csrc falls back to text/plain).
QString defaultApplicationId(const QString& mimeType);

// The program that a desktop entry starts: the first word of its Exec key, after
// the escapes of string values and the quoting of Exec arguments are undone, as a
// full path. A path must name an existing file; a bare name is looked up on PATH.
// Empty when the entry has no Exec key or its program cannot be found.
QString desktopEntryProgram(const QString& desktopFile);
