#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A file that a drop hands over by name and contents only (a mail program's
// attachment or message), not as a file on disk.
struct ImportVirtualFile {
    QString Name;
    QByteArray Contents;
};

// The name a virtual file gets in the program's temporary folder: the drop's
// name comes from another program, so only its last part counts ("../x" and
// "/etc/x" give "x", "a\b" gives "b"), its stem and its extension are cleaned
// by RemoveInvalidFileNameChars in file-name mode each, and an empty stem
// becomes "Datei".
QString VirtualFileBaseName(const QString& Name);

// Writes each virtual file, in order, into the program's temporary folder
// under its base name, made unique and created exclusively (an existing file
// is never replaced, nor is anything written outside that folder). The names
// of the files written; a file that cannot be written is logged and left out.
QStringList WriteImportVirtualFiles(const QList<ImportVirtualFile>& VirtualFiles);
