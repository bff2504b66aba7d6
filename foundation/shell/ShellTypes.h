#pragma once

#include <QIcon>
#include <QList>
#include <QMimeType>
#include <QString>
#include <QStringList>

// Files, their types and the programs registered for them.

// Adds to the list the entries of the folder (files, folders and every other
// kind, hidden ones too, but never "." and "..") whose names match the masks:
// ";"-separated, processed from the left, so that the matches of the first mask
// come first; within one mask in the order the file system gives them. Masks are
// compared without case ("*" any sequence, "?" one character). Each entry is
// listed as its full path with withPath, else as its name; without its extension
// unless withExt. An entry that matches two masks is listed twice. With withIcons
// and an icon list, the small icon of each listed entry's type (a null icon when
// there is none) is appended to icons alongside.
void ListFilesByMasks(const QString& folder, const QString& masks, bool withPath, bool withExt,
                      bool withIcons, QStringList& list, QList<QIcon>* icons = nullptr);

// The program registered for a verb of the file ("open", "print"), empty when
// there is none. For "open" (any case) and an existing file, the program of the
// desktop's default application for the file's type; for other verbs, or a file
// that does not exist, the program of the command of HKEY_CLASSES_ROOT
// <class>\Shell\<verb>\command, where <class> is the default value of the key of
// the file's extension: the text between the first two double quotes when the
// command begins with one, else the command up to its first blank.
QString FindProgramForVerb(const QString& fileName, const QString& verb);

// The application that opens the file, as document types store it: the same
// as FindProgramForVerb with "open", except that the desktop's default
// application is its program's path only when its entry starts that program with
// nothing but the document, and else the entry's desktop file id
// ("org.gnome.Evince.desktop"; desktopEntryApplication in MimeApps.h). So two
// Flatpak or Snap applications, whose entries start the same launcher, stay two.
QString FindOpenApplication(const QString& fileName);

// The name of the file's type, in German and at most 80 characters long
// ("PDF-Dokument"); for a type that the MIME database does not know, the
// extension without its dot followed by "-Datei" ("xyz-Datei").
QString GetShellTypeName(const QString& fileName);

// The version of a program file: major and minor number ("6.0"), or all four
// numbers with full ("6.0.0.0"). Only this program's own file carries one (the
// project's version); other files, which have no version resource here, give an
// empty text.
QString GetFileVersionText(const QString& fileName, bool full);

// The MIME type of a file: of an existing file by its name and content, of
// another by its name alone; a bare extension (".pdf") stands for any file with
// it.
QMimeType mimeTypeOfFile(const QString& fileName);
