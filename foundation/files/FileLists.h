#pragma once

#include "foundation/text/Wildcards.h"

#include <QFlags>
#include <QString>
#include <QStringList>

// Files found by masks, wildcard matching and the program that opens a type.
//
// A mask is a folder and a name pattern ("/daten/*.doc"). The pattern's "*"
// stands for any sequence, "?" for one character; a pattern with them matches
// names without letter case (masks and filters carry no case), and a final
// ".*" also matches names without a dot ("*.*" is every name). A pattern
// without "*" and "?" is a file name, matched exactly. The entries "." and ".."
// are never found. Entries are taken in name order (without case first), so
// "the first" is the same on every run.

// Which entries ListFiles takes.
enum class FileListAttribute : unsigned {
    Files = 0x1,        // everything that is not a folder
    Folders = 0x2,      // folders (and links to folders)
    Hidden = 0x4,       // also names beginning with "."
    OnlyReadOnly = 0x8, // only entries without any write permission
};
Q_DECLARE_FLAGS(FileListAttributes, FileListAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileListAttributes)

// The size in bytes of the first file or folder that matches the mask (0 for
// a folder); -1 when nothing matches.
qint64 FileSizeOf(const QString& mask);

// Adds the names of the entries that match the mask and the attributes, with
// the mask's folder before them when withPath.
void ListFiles(const QString& mask, FileListAttributes attributes, QStringList& list,
               bool withPath);

// The name (without folder) of the first entry that matches the mask, files,
// folders and hidden entries alike; empty when none.
QString FindFirstFileName(const QString& mask);

// The program that opens files with the extension (".doc" or "doc"), asked
// for an empty file "vxtest.<ext>" made for the purpose in the temporary folder
// and removed again; empty for an empty extension or one holding "/".
QString FindAssociatedProgram(const QString& ext);
// The same as the application that document types store (FindOpenApplication):
// the program's path, or the desktop file id of a Flatpak or Snap application.
QString FindAssociatedApplication(const QString& ext);
