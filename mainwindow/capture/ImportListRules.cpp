/*
 * Answers the import side's yes/no and which-files questions from names, file listings and
 * settings, holding no state between calls. The fax check builds on itself: the mask gives the
 * folder, folder and mask give the listing, and that listing is compared with the previous one to
 * find new files.
 */
#include "mainwindow/capture/ImportListRules.h"

#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The extension with its dot, as the name is written; empty without one.
QString extensionOf(const QString& path) {
    const QString name = fileNameOf(path);
    // The last dot counts: "a.tar.gz" gives ".gz", and a trailing dot gives "." rather than an
    // empty text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

bool RenameQueuesFile(const QString& OldName, const QString& NewName, const QStringList& OwnFiles) {
    for (const QString& own : OwnFiles) {
        if (own.isEmpty())
            continue;
        if (OldName.compare(own, Qt::CaseInsensitive) == 0 ||
            NewName.compare(own, Qt::CaseInsensitive) == 0)
            return false;
    }
    // "a.tmp" to "a.doc" is taken for its extension, "~a.doc" to "a.doc" for the old name's tilde,
    // "a.doc" to "b.doc" not at all.
    return extensionOf(OldName).compare(extensionOf(NewName), Qt::CaseInsensitive) != 0 ||
           fileNameOf(OldName).startsWith(u'~');
}

QStringList FaxFilesToQueue(const QStringList& Listing, const QStringList& Known, int Mode) {
    if (Mode == 1)
        return Listing;
    QStringList queued;
    for (const QString& file : Listing)
        if (!Known.contains(file))
            queued << file;
    return queued;
}

bool ImportShowDialog(int SourceKind, const TConfiguration& Config) {
    switch (SourceKind) {
    case 5:
        return Config.ShowDlgCapture;
    case 6:
        return Config.ShowDlgSendTo;
    case 7:
        return Config.ShowDlgDocScanner;
    case 8:
        return Config.ShowDlgFax;
    case 9:
        return Config.ShowDlgDirWatch;
    default:
        return false;
    }
}

QString FaxInputFolder(const QString& SourceFileMask) {
    const QString mask = toNativePath(SourceFileMask);
    const qsizetype slash = mask.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : mask.left(slash);
}

QStringList FaxFileListing(const QString& SourceFileMask) {
    const QString folder = FaxInputFolder(SourceFileMask);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QDir dir(folder);
    const QString pattern = fileNameOf(toNativePath(SourceFileMask));
    QStringList files;
    for (const QString& name :
         dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files << dir.filePath(name);
    return files;
}
