/*
 * Decides whether two paths mean one file by going from plain text to the file system: equal text,
 * equal resolved form, equal network form, and last the same device and inode. The first match
 * ends the search. The test for numbered variants uses this whole chain for the two folders, but
 * compares the names as text only. Both network forms of a comparison are built from one mount
 * table, so they are judged by the same state.
 */
#include "foundation/files/SameFile.h"

#include "foundation/files/PathParts.h"
#include "platform/core/MountTable.h"
#include "platform/core/NativePath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The form in which two names of one file are most likely to meet: native,
// without a trailing "/", with symbolic links resolved where the file exists.
QString comparableForm(const QString& path) {
    const QString native = withoutTrailingSlash(nativeFormOf(path));
    const QFileInfo info(native);
    // canonicalFilePath is empty for a missing file, so such a path keeps its native text, with
    // links in its folders unresolved.
    return info.exists() ? info.canonicalFilePath() : native;
}

bool sameFileIdentity(const QString& pathA, const QString& pathB) {
    struct stat a {};
    struct stat b {};
    // Inode numbers are unique only within one device, so both numbers must match. A file that
    // stat cannot reach equals nothing.
    return ::stat(QFile::encodeName(pathA).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(pathB).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool isSmbFileSystem(const QString& fsType) {
    return fsType == QLatin1String("cifs") || fsType == QLatin1String("smb3") ||
           fsType == QLatin1String("smbfs");
}

// "//Srv/Daten/sub" -> "//srv/daten/sub".
QString smbSourceForm(const QString& source) {
    const QString server = MountTable::serverOfSource(source);
    // With the server "srv" in "//srv/daten/sub" the share starts at 2 + 3 + 1 = 6 and ends before
    // the "/" at 11.
    const qsizetype shareStart = 2 + server.size() + 1;
    const qsizetype shareEnd = source.indexOf(u'/', shareStart);
    // A length of -1 makes mid take everything up to the end, for a source without a folder below
    // the share.
    const QString share = source.mid(shareStart, shareEnd < 0 ? -1 : shareEnd - shareStart);
    const QString below = shareEnd < 0 ? QString() : source.mid(shareEnd);
    return QStringLiteral("//") + server.toLower() + u'/' + share.toLower() + below;
}

// "Srv:/export/home" -> "//srv/export/home"; the exported path keeps its case.
QString hostSourceForm(const QString& source) {
    const QString server = MountTable::serverOfSource(source);
    const qsizetype pathStart = source.indexOf(QLatin1String(":/"));
    if (server.isEmpty() || pathStart < 0)
        return {};
    return QStringLiteral("//") + server.toLower() + source.mid(pathStart + 1);
}

QString stripDigitsAtEnd(QString text) {
    while (!text.isEmpty() && text.back().isDigit())
        text.chop(1);
    return text;
}

} // namespace

QString networkPathForm(const QString& absolutePath, const MountTable& mounts) {
    const MountEntry* mount = mounts.mountFor(absolutePath);
    if (!mount || !MountTable::isNetworkFileSystem(mount->fsType))
        return absolutePath;
    // What lies at the mount point: for a bind mount or sub-mount a folder of the share.
    const QString source = withoutTrailingSlash(mount->rootSource);
    const QString root =
        isSmbFileSystem(mount->fsType) ? smbSourceForm(source) : hostSourceForm(source);
    if (root.isEmpty())
        return absolutePath;
    // The mount point is a prefix of the path at a folder boundary, so the rest
    // is empty or begins with "/".
    const QString mountPoint = withoutTrailingSlash(mount->mountPoint);
    // "/mnt/d/x.doc" on "/mnt/d" leaves "/x.doc". A mount point "/" is not cut off, as the rest
    // would then lose the "/" that separates it from the root.
    const QString rest =
        mountPoint == QLatin1String("/") ? absolutePath : absolutePath.mid(mountPoint.size());
    return withoutTrailingSlash(root + rest);
}

bool SameFilePath(const QString& pathA, const QString& pathB) {
    if (pathA == pathB)
        return true;
    const QString a = comparableForm(pathA);
    const QString b = comparableForm(pathB);
    // Two empty forms would be equal below without naming a file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const MountTable mounts = MountTable::current();
    if (networkPathForm(a, mounts) == networkPathForm(b, mounts))
        return true;
    return sameFileIdentity(a, b);
}

bool SameFileNameIgnoringNumber(const QString& nameA, const QString& nameB) {
    const QString a = fileNamePart(nativeFormOf(nameA));
    const QString b = fileNamePart(nativeFormOf(nameB));
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    // Digits in the extension count: "a.mp3" and "a.mp4" are no variants.
    if (extensionOfPath(a).compare(extensionOfPath(b), Qt::CaseInsensitive) != 0)
        return false;
    return stripDigitsAtEnd(pathWithoutExtension(a))
               .compare(stripDigitsAtEnd(pathWithoutExtension(b)), Qt::CaseInsensitive) == 0;
}

bool SameFileOrNumberedVariant(const QString& pathA, const QString& pathB) {
    if (SameFilePath(pathA, pathB))
        return true;
    // With a trailing "/" left on, folderPart would return the path itself instead of the folder
    // that holds it.
    const QString a = withoutTrailingSlash(nativeFormOf(pathA));
    const QString b = withoutTrailingSlash(nativeFormOf(pathB));
    return SameFilePath(folderPart(a), folderPart(b)) && SameFileNameIgnoringNumber(a, b);
}
