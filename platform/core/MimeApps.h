#pragma once

#include <QString>
#include <QStringList>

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

// Whether a text names an application by its desktop file id
// ("org.gnome.Evince.desktop") rather than by a program file.
bool isDesktopFileId(const QString& text);
// Whether it is the desktop file id of an installed entry.
bool isInstalledDesktopId(const QString& text);

// The application of an installed desktop entry as the program stores it: the
// full path of the entry's program (desktopEntryProgram) when its Exec line is
// that program and nothing but field codes for the documents ("evince %U");
// else the desktop file id itself. The first word of any other line may name a
// launcher that many applications share ("flatpak run ... org.gnome.Evince",
// "env BAMF_DESKTOP_FILE_HINT=... /snap/bin/x") or one program started as
// different applications ("libreoffice --writer"), so it cannot stand for the
// application. Empty when the entry is not installed or its program cannot be
// found.
QString desktopEntryApplication(const QString& desktopId);

// The command that starts a desktop entry with the arguments, program first: the
// words of its Exec line (string escapes and quoting undone) with the arguments,
// as they are, in place of its document field code (%f, %F, %u or %U; one that
// stands within a word takes the first argument there and the others after that
// word), or after the line when it has none. %i gives "--icon" and the entry's
// icon (nothing without one), %c its name, %k its file, "%%" a percent sign; the
// deprecated codes give nothing. Empty when the entry has no Exec key.
QStringList desktopEntryCommand(const QString& desktopFile, const QStringList& arguments);
