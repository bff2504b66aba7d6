#include "platform/core/MimeApps.h"

#include "platform/core/DesktopEntry.h"
#include "platform/core/IniFile.h"
#include "platform/core/PlatformPaths.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString defaultsGroup = QStringLiteral("Default Applications");
const QString addedGroup = QStringLiteral("Added Associations");
const QString removedGroup = QStringLiteral("Removed Associations");

QStringList desktopPrefixes() {
    QStringList prefixes;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        prefixes << desktop.toLower() + QLatin1Char('-');
    prefixes << QString();
    return prefixes;
}

// The mimeapps.list files in the order of their precedence.
QList<IniFile> mimeAppsLists() {
    // The user's folder first, then the system's ($XDG_CONFIG_DIRS), which Qt
    // lists after the user's.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!folders.isEmpty())
        folders.removeFirst();
    folders.prepend(userConfigFolder());
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dataFolder : dataFolders)
        folders << dataFolder + QStringLiteral("/applications");
    const QStringList prefixes = desktopPrefixes();
    QList<IniFile> lists;
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& prefix : prefixes) {
            IniFile list(folder + QLatin1Char('/') + prefix + QStringLiteral("mimeapps.list"));
            if (!list.sections().isEmpty())
                lists << list;
        }
    }
    return lists;
}

QList<IniFile> mimeInfoCaches() {
    QList<IniFile> caches;
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dataFolder : dataFolders) {
        IniFile cache(dataFolder + QStringLiteral("/applications/mimeinfo.cache"));
        if (!cache.sections().isEmpty())
            caches << cache;
    }
    return caches;
}

QStringList desktopIds(const IniFile& file, const QString& group, const QString& mimeType) {
    const QStringList ids =
        file.readString(group, mimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString& id : ids)
        trimmed << id.trimmed();
    return trimmed;
}

// An entry that is hidden counts as deleted.
bool isInstalled(const QString& desktopId) {
    const QString file = findDesktopFile(desktopId);
    return !file.isEmpty() &&
           readDesktopEntryValue(file, QStringLiteral("Hidden")) != QLatin1String("true");
}

QString firstInstalled(const QStringList& ids, const QSet<QString>& removed = {}) {
    for (const QString& id : ids) {
        if (!removed.contains(id) && isInstalled(id))
            return id;
    }
    return {};
}

QString defaultApplicationOfType(const QList<IniFile>& lists, const QList<IniFile>& caches,
                                 const QString& mimeType) {
    for (const IniFile& list : lists) {
        const QString id = firstInstalled(desktopIds(list, defaultsGroup, mimeType));
        if (!id.isEmpty())
            return id;
    }
    QSet<QString> removed;
    QStringList associated;
    for (const IniFile& list : lists) {
        const QStringList ids = desktopIds(list, removedGroup, mimeType);
        removed.unite(QSet<QString>(ids.begin(), ids.end()));
        associated << desktopIds(list, addedGroup, mimeType);
    }
    for (const IniFile& cache : caches)
        associated << desktopIds(cache, QStringLiteral("MIME Cache"), mimeType);
    return firstInstalled(associated, removed);
}

QString unescapeDesktopString(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            text += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else
            text += next;
    }
    return text;
}

// Inside double quotes a backslash takes the next character as it is.
QString firstExecWord(const QString& exec) {
    const QString command = exec.trimmed();
    if (!command.startsWith(QLatin1Char('"')))
        return command.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    QString word;
    for (qsizetype i = 1; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (c == QLatin1Char('"'))
            break;
        if (c == QLatin1Char('\\') && i + 1 < command.size())
            word += command.at(++i);
        else
            word += c;
    }
    return word;
}

} // namespace

QString defaultApplicationId(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QStringList candidates = {mimeType};
    if (type.isValid())
        candidates << type.allAncestors();
    const QList<IniFile> lists = mimeAppsLists();
    const QList<IniFile> caches = mimeInfoCaches();
    for (const QString& candidate : std::as_const(candidates)) {
        const QString id = defaultApplicationOfType(lists, caches, candidate);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QString desktopEntryProgram(const QString& desktopFile) {
    const QString program = firstExecWord(
        unescapeDesktopString(readDesktopEntryValue(desktopFile, QStringLiteral("Exec"))));
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(program);
    return file.isFile() ? file.absoluteFilePath() : QString();
}
