/*
 * Turns files that exist only as a name and bytes into real files in the program's temporary
 * folder. Each name is reduced to its last part and shortened, an empty file is created under it,
 * and the bytes are then written into that file. A failure costs only the file concerned; the
 * others still go through.
 */
#include "capture/import/ImportVirtualFiles.h"

#include "foundation/files/FileNameChecks.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"

#include <QFile>

namespace {

constexpr qsizetype MaxExtensionLength = 16;
constexpr qsizetype MaxNameBytes = 240;

bool writeContents(const QString& fileName, const QByteArray& contents) {
    QFile file(fileName);
    // ExistingOnly fills the file CreateUniqueFile has just made and fails rather than creating a
    // new one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        return false;
    // The flush makes a write error still held in the buffer count as a failure.
    return file.write(contents) == contents.size() && file.flush();
}

} // namespace

QString VirtualFileBaseName(const QString& Name) {
    const qsizetype separator = qMax(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    const QString base = Name.mid(separator + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // Only the last dot splits: "a.tar.gz" is cut into "a.tar" and "gz", while ".txt" has an empty
    // stem and becomes "Datei.txt".
    QString stem = RemoveInvalidFileNameChars(dot < 0 ? base : base.left(dot), true).trimmed();
    const QString ext = dot < 0 ? QString() : RemoveInvalidFileNameChars(base.mid(dot + 1), true);
    if (stem.isEmpty())
        stem = QStringLiteral("Datei");
    // Room for the extension and a number within a file name's 255 bytes.
    const QString shortExt = ext.left(MaxExtensionLength);
    // Measured in UTF-8 bytes, since an umlaut takes two; at least one character of the stem
    // stays.
    while (stem.size() > 1 && stem.toUtf8().size() + shortExt.toUtf8().size() > MaxNameBytes)
        stem.chop(1);
    return shortExt.isEmpty() ? stem : stem + u'.' + shortExt;
}

QStringList WriteImportVirtualFiles(const QList<ImportVirtualFile>& VirtualFiles) {
    QStringList written;
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty())
        return written;
    for (const ImportVirtualFile& virtualFile : VirtualFiles) {
        const QString name = CreateUniqueFile(folder + VirtualFileBaseName(virtualFile.Name));
        if (name.isEmpty() || !writeContents(name, virtualFile.Contents)) {
            WriteErrorLog(QStringLiteral("Die übergebene Datei konnte nicht gespeichert werden: ") +
                          virtualFile.Name);
            if (!name.isEmpty())
                QFile::remove(name);
            continue;
        }
        written.append(name);
    }
    return written;
}
