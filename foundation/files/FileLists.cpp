/*
 * Finds directory entries by mask and asks which program opens a type of file. A mask goes through
 * nativeFormOf, then matchingNames splits off its folder and returns bare names; callers that need
 * the entry itself put the same folder back in front. The program queries share one helper, which
 * makes a probe file, runs the given finder on it and then removes it.
 */
#include "foundation/files/FileLists.h"

#include "foundation/files/PathParts.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/shell/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

struct Mask {
    QString folder;      // as written in the mask, with its "/"; empty for none
    QString namePattern; // the part after the folder
};

Mask splitMask(const QString& mask) {
    const qsizetype slash = mask.lastIndexOf(u'/');
    return {mask.left(slash + 1), mask.mid(slash + 1)};
}

bool hasWildcards(const QString& pattern) {
    return pattern.contains(u'*') || pattern.contains(u'?');
}

bool nameOrder(const QString& a, const QString& b) {
    // Names that differ only in case fall back to an exact comparison, so "A.txt" comes before
    // "a.txt" whatever order the unsorted listing had.
    const int withoutCase = a.compare(b, Qt::CaseInsensitive);
    return withoutCase != 0 ? withoutCase < 0 : a < b;
}

// The names in the mask's folder that its pattern matches, in name order.
QStringList matchingNames(const QString& mask) {
    const Mask parts = splitMask(mask);
    if (parts.namePattern.isEmpty() || parts.namePattern == QLatin1String(".") ||
        parts.namePattern == QLatin1String(".."))
        return {};
    if (!hasWildcards(parts.namePattern)) {
        const QFileInfo entry(mask);
        // exists() follows links, so isSymLink() is what still finds a link whose target is gone.
        return entry.exists() || entry.isSymLink() ? QStringList{parts.namePattern} : QStringList{};
    }
    const QDir folder(parts.folder.isEmpty() ? QStringLiteral(".") : parts.folder);
    QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.removeIf([&](const QString& name) { return !MatchesFileMask(name, parts.namePattern); });
    std::sort(names.begin(), names.end(), nameOrder);
    return names;
}

bool isWanted(const QFileInfo& entry, FileListAttributes attributes) {
    // A link whose target is gone is no folder, so it counts as a file.
    const FileListAttribute kind =
        entry.isDir() ? FileListAttribute::Folders : FileListAttribute::Files;
    if (!attributes.testFlag(kind))
        return false;
    if (entry.fileName().startsWith(u'.') && !attributes.testFlag(FileListAttribute::Hidden))
        return false;
    // One write bit for owner, group or others is enough to drop the entry: 0444 stays, 0644 goes.
    if (attributes.testFlag(FileListAttribute::OnlyReadOnly) &&
        (entry.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return false;
    return true;
}

// The extension as the name of the helper file takes it: its first dot removed.
QString extensionForFileName(const QString& ext) {
    QString bare = ext;
    const qsizetype dot = bare.indexOf(u'.');
    if (dot >= 0)
        bare.remove(dot, 1);
    return bare;
}

// The answer of finder for an empty file with the extension, made in the
// temporary folder for the purpose and removed again: the desktop names the
// application of a type only for a file that exists.
QString askForFileOfExtension(const QString& ext,
                              const std::function<QString(const QString&)>& finder) {
    const QString bare = extensionForFileName(ext);
    // A slash would lead out of the temporary folder, and a null character would cut the path
    // short in system calls.
    if (ext.isEmpty() || bare.contains(u'/') || bare.contains(QChar(0)))
        return {};
    const QString wanted = GetTempFolder() + QStringLiteral("vxtest.") + bare;
    const QString created = CreateUniqueFile(wanted);
    // If no file could be made, the finder still gets the wanted name; only a file created here is
    // removed.
    const QString answer = finder(created.isEmpty() ? wanted : created);
    if (!created.isEmpty())
        QFile::remove(created);
    return answer;
}

} // namespace

qint64 FileSizeOf(const QString& fileMask) {
    const QString mask = nativeFormOf(fileMask);
    const QStringList names = matchingNames(mask);
    if (names.isEmpty())
        return -1;
    const QFileInfo entry(splitMask(mask).folder + names.first());
    return entry.isDir() ? 0 : entry.size();
}

void ListFiles(const QString& fileMask, FileListAttributes attributes, QStringList& list,
               bool withPath) {
    const QString mask = nativeFormOf(fileMask);
    const QString folder = splitMask(mask).folder;
    for (const QString& name : matchingNames(mask)) {
        if (isWanted(QFileInfo(folder + name), attributes))
            list.append(withPath ? folder + name : name);
    }
}

QString FindFirstFileName(const QString& mask) {
    const QStringList names = matchingNames(nativeFormOf(mask));
    return names.isEmpty() ? QString() : names.first();
}

QString FindAssociatedProgram(const QString& ext) {
    return askForFileOfExtension(
        ext, [](const QString& file) { return FindProgramForVerb(file, QStringLiteral("open")); });
}

QString FindAssociatedApplication(const QString& ext) {
    return askForFileOfExtension(ext, FindOpenApplication);
}
