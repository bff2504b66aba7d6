/*
 * Decides whether a file qualifies for import. ImportAcceptsFile runs its tests in turn and
 * refuses at the first that fails: existence, hidden names, ignored extensions, owner, name
 * filter, shortcut target and at last the type. The answer depends on the program's configuration
 * and, without an extension list, on the host's type table. Two helpers find the web type and
 * count waiting fax files.
 */
#include "capture/import/ImportFilter.h"

#include "archive/ApplDatabase.h"
#include "capture/import/ImportHost.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/ShellLinks.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/Wildcards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool isHiddenName(const QString& name) {
    return name.startsWith(u'.');
}

// ".txt" for "a.TXT", "" for a name without an extension.
QString dottedExtension(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

// The added dot marks the end of an entry: ".doc" is found in ".txt.doc.", but ".do" is not. The
// list must therefore end in a dot for its last entry to match.
bool inDottedList(const QString& list, const QString& dottedExt) {
    return list.toLower().contains(dottedExt + u'.');
}

// The patterns name files to keep out: a match makes ImportAcceptsFile refuse the file. Only the
// name without its folder is compared.
bool matchesImportFilter(const TConfiguration& config, const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName().toLower();
    for (const QString& pattern : config.ImportFilter)
        if (MatchesWildcard(name, pattern.toLower()))
            return true;
    return false;
}

bool isShortcut(const QString& fileName) {
    return QFileInfo(fileName).isSymLink() || dottedExtension(fileName) == u".lnk";
}

// Rules 7 to 9 on the file or a shortcut's target.
bool acceptsByType(const QString& fileName, const QString& extList) {
    const QString ext = dottedExtension(fileName);
    if (ext == u".url")
        return true;
    // A given list replaces the type table, so an extension it names passes even when no type is
    // registered for it.
    if (!extList.isEmpty())
        return inDottedList(extList, ext);
    ImportHost* host = importHost();
    TApplDatabase* types = host ? host->ApplDatabase() : nullptr;
    return types && !types->GetApplNameOfFileExt(ext).isEmpty();
}

} // namespace

bool ImportMayFollowShortcut(const QString& FileName, const QString& Folder) {
    if (!isShortcut(FileName))
        return true;
    // The canonical path has links and ".." resolved, so the folder comparison sees where the
    // target really lies. It is empty when the target does not exist.
    const QString target = QFileInfo(ImportShortcutTarget(FileName)).canonicalFilePath();
    if (target.isEmpty())
        return true; // nothing to import there
    const QString folder = QFileInfo(Folder).canonicalFilePath();
    // The slash keeps "/in/box2/a.pdf" from counting as inside "/in/box".
    if (!folder.isEmpty() && target.startsWith(folder + u'/'))
        return true;
    struct stat link {};
    struct stat file {};
    // lstat gives the owner of the link itself; stat would follow it and compare the target with
    // itself.
    if (::lstat(QFile::encodeName(FileName).constData(), &link) == 0 &&
        ::stat(QFile::encodeName(target).constData(), &file) == 0 && link.st_uid == file.st_uid)
        return true;
    WriteErrorLog(QStringLiteral("Import: Verknüpfung \"%1\" übersprungen: Ihr Ziel \"%2\" liegt "
                                 "außerhalb von \"%3\" und gehört nicht dem Besitzer der "
                                 "Verknüpfung.")
                      .arg(FileName, target, Folder));
    return false;
}

QString ImportShortcutTarget(const QString& FileName) {
    const QFileInfo info(FileName);
    // Tested first, so a symbolic link named "x.lnk" is followed as a link and not read as a
    // shortcut file.
    if (info.isSymLink())
        return info.symLinkTarget();
    if (dottedExtension(FileName) == u".lnk")
        return GetShellLinkTarget(FileName);
    return {};
}

bool ImportAcceptsFile(const QString& FileName, const QString& ExtList, bool CheckOwner) {
    const QFileInfo info(FileName);
    if (!info.exists() || isHiddenName(info.fileName()))
        return false;
    // Only the immediate folder counts: "/b/.a/c.txt" is refused here, "/.a/b/c.txt" is not.
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists() || isHiddenName(folder.fileName()))
        return false;
    const auto config = program().Configuration();
    if (!config)
        return false;
    if (!config->IgnoreExt.isEmpty() && inDottedList(config->IgnoreExt, dottedExtension(FileName)))
        return false;
    if (CheckOwner && !IsFileOwnedBy(FileName, program().UserName))
        return false;
    if (matchesImportFilter(*config, FileName))
        return false;
    if (!ImportMayFollowShortcut(FileName, info.absolutePath()))
        return false;
    // The extension and name tests above saw the shortcut itself; the type test sees its target,
    // so "a.lnk" pointing to "b.pdf" is judged as ".pdf".
    const QString tested = isShortcut(FileName) ? ImportShortcutTarget(FileName) : FileName;
    return acceptsByType(tested, ExtList);
}

bool LocateWebDocType(TApplDatabase& Types) {
    // Registration is tried only when no web type is found.
    return Types.LocateDocClassType(dctWeb) || Types.AutoRegistSpecialDocType(dctWeb, true, {});
}

int FaxImportFileCount() {
    const auto config = program().Configuration();
    if (!config || config->SourceFileMask.isEmpty())
        return 0;
    const QFileInfo mask(config->SourceFileMask);
    const QDir folder(mask.path());
    if (!folder.exists())
        return 0;
    int count = 0;
    // Hidden files are listed too, so the mask alone decides what is counted.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (MatchesFileMask(name, mask.fileName()))
            ++count;
    return count;
}
