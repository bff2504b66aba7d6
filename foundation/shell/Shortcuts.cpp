/*
 * Turns a target into a desktop entry and saves it under the link's name. CreateShortcut first
 * settles the final path, then lets isProgram decide between an application entry and a link
 * entry, which carry different keys. CreateQuickLaunchShortcut only builds a path in the user's
 * menu folder and hands the writing to CreateShortcut.
 */
#include "foundation/shell/Shortcuts.h"

#include "platform/core/DesktopEntry.h"
#include "platform/core/NativePath.h"
#include "foundation/shell/ShellTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString linkExtension = QStringLiteral(".lnk");
const QString desktopExtension = QStringLiteral(".desktop");

QString withDesktopExtension(const QString& linkFile) {
    if (!linkFile.endsWith(linkExtension, Qt::CaseInsensitive))
        return linkFile;
    return linkFile.chopped(linkExtension.size()) + desktopExtension;
}

// Only ".desktop" is removed, so other dots stay in the shown name: "Report.v2.desktop" gives
// "Report.v2".
QString entryName(const QString& linkPath) {
    const QString fileName = QFileInfo(linkPath).fileName();
    return fileName.endsWith(desktopExtension, Qt::CaseInsensitive)
               ? fileName.chopped(desktopExtension.size())
               : fileName;
}

// Executable documents (shares that mark every file executable) stay documents:
// only real programs and scripts start as programs.
bool isProgram(const QFileInfo& target) {
    if (!target.isFile() || !target.isExecutable())
        return false;
    // inherits also accepts types derived from the listed ones.
    const QMimeType type = mimeTypeOfFile(target.absoluteFilePath());
    for (const char* programType : {"application/x-executable", "application/x-sharedlib",
                                    "application/x-pie-executable", "application/x-shellscript"}) {
        if (type.inherits(QLatin1String(programType)))
            return true;
    }
    // Scripts in other languages are known by their first two bytes. A file that cannot be read
    // counts as a document.
    QFile file(target.absoluteFilePath());
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

// ChangeFileExt: the part from the last dot of the name on is replaced.
QString changeExtension(const QString& name, const QString& extension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + extension;
}

} // namespace

bool CreateShortcut(const QString& target, const QString& linkFile, const QString& description,
                    const QString& workDir) {
    if (target.isEmpty() || linkFile.isEmpty())
        return false;
    const QFileInfo targetFile(toNativePath(target));
    // The extension is changed before the entry is filled, because the entry's Name is taken from
    // this path.
    const QString linkPath = withDesktopExtension(toNativePath(linkFile));
    DesktopEntryWriter entry;
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const bool program = isProgram(targetFile);
    entry.setString(QStringLiteral("Type"),
                    program ? QStringLiteral("Application") : QStringLiteral("Link"));
    entry.setString(QStringLiteral("Name"), entryName(linkPath));
    if (!description.isEmpty())
        entry.setString(QStringLiteral("Comment"), description);
    if (program) {
        // The path is absolute, as the entry is started from elsewhere, where a relative one would
        // not lead to the target.
        entry.setExec({targetFile.absoluteFilePath()});
        // The working folder belongs to programs; the desktop opens links without one.
        if (!workDir.isEmpty())
            entry.setString(QStringLiteral("Path"), toNativePath(workDir));
    } else {
        entry.setString(
            QStringLiteral("URL"),
            QUrl::fromLocalFile(targetFile.absoluteFilePath()).toString(QUrl::FullyEncoded));
    }
    return entry.save(linkPath);
}

bool CreateQuickLaunchShortcut(const QString& target, const QString& name,
                               const QString& description) {
    // The name is a file name in the menu folder, never a path.
    QString fileName = name;
    // Must happen before the path is put together, or "A/B.lnk" would point into a subfolder "A".
    // It becomes "A-B.lnk" and then "A-B.desktop".
    fileName.replace(QLatin1Char('/'), QLatin1Char('-'));
    fileName = changeExtension(fileName, desktopExtension);
    const QString linkFile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/applications/") + fileName;
    CreateShortcut(target, linkFile, description, QString());
    // linkFile already ends in ".desktop", so CreateShortcut does not change its extension and the
    // file checked is the one written. An entry that was there before also gives true.
    return QFileInfo::exists(linkFile);
}
