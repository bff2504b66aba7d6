/*
 * Maps the shell's folder numbers to folders of the desktop and creates temporary files.
 * GetSpecialFolder is the central switch, fed by Qt's standard locations, the configuration folder
 * and the templates entry of user-dirs.dirs. Nothing is cached, so each call reads the current
 * state.
 */
#include "foundation/shell/SpecialFolders.h"

#include "platform/core/NativePath.h"
#include "platform/core/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString standardFolder(QStandardPaths::StandardLocation location) {
    return withTrailingSlash(QStandardPaths::writableLocation(location));
}

// subFolder brings its own leading slash; an empty one gives the data folder itself.
QString dataHomeFolder(const QString& subFolder) {
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             subFolder);
}

// A value of user-dirs.dirs: "$HOME/..." or an absolute path, in double quotes.
QString userDirValue(QString value) {
    value = value.trimmed();
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    if (value == QLatin1StringView("$HOME"))
        return QDir::homePath();
    if (value.startsWith(QLatin1StringView("$HOME/")))
        return QDir::homePath() + value.mid(5);
    if (value.startsWith('/'))
        return value;
    return {}; // the file allows nothing else
}

// A folder that the XDG user-dirs file names, or empty when it names none.
QString xdgUserDir(const QString& key) {
    QFile file(userConfigFolder() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString folder;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('#'))
            continue;
        // Above 0 means that there is an equals sign with something before it; other lines are
        // passed over.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            folder = userDirValue(line.mid(equals + 1)); // the last entry wins, as for the shell
    }
    // A last entry with a value that is not allowed leaves this empty, even after a valid earlier
    // one; GetTemplatesFolder then takes its default.
    return folder;
}

} // namespace

QString GetTemplatesFolder() {
    const QString folder = xdgUserDir(QStringLiteral("XDG_TEMPLATES_DIR"));
    return withTrailingSlash(folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Templates")
                                              : folder);
}

// Old numbers that mean nearly the same share one folder, such as the desktop pair. Numbers the
// header declares but the switch does not list, such as CSIDL_FAVORITES, give an empty text.
QString GetSpecialFolder(int csidl) {
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return standardFolder(QStandardPaths::DesktopLocation);
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
        return dataHomeFolder(QStringLiteral("/applications"));
    case CSIDL_PERSONAL:
    case CSIDL_MYDOCUMENTS:
        return standardFolder(QStandardPaths::DocumentsLocation);
    case CSIDL_STARTUP:
        return withTrailingSlash(userConfigFolder() + QStringLiteral("/autostart"));
    case CSIDL_MYMUSIC:
        return standardFolder(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO:
        return standardFolder(QStandardPaths::MoviesLocation);
    case CSIDL_FONTS:
        return dataHomeFolder(QStringLiteral("/fonts"));
    case CSIDL_TEMPLATES:
        return GetTemplatesFolder();
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        return dataHomeFolder(QString());
    case CSIDL_INTERNET_CACHE:
        return standardFolder(QStandardPaths::GenericCacheLocation);
    // Returned without a look at the disk; GetCommonAppDataFolder is the call that checks access
    // and falls back.
    case CSIDL_COMMON_APPDATA:
        return withTrailingSlash(machineFolder());
    case CSIDL_WINDOWS:
        return withTrailingSlash(GetWindowsFolder());
    case CSIDL_SYSTEM:
        return withTrailingSlash(GetSystemFolder());
    case CSIDL_MYPICTURES:
        return standardFolder(QStandardPaths::PicturesLocation);
    case CSIDL_PROFILE:
        return withTrailingSlash(QDir::homePath());
    default:
        return {};
    }
}

QString GetCommonAppDataFolder() {
    const QFileInfo machine(machineFolder());
    // On a folder, read permission allows listing it and execute permission allows reaching the
    // files in it, so both are required.
    if (machine.isDir() && machine.isReadable() && machine.isExecutable())
        return withTrailingSlash(machine.filePath());
    return GetSpecialFolder(CSIDL_PERSONAL);
}

QString GetWindowsFolder() {
    return QStringLiteral("/usr/share");
}

QString GetSystemFolder() {
    return QStringLiteral("/usr/bin");
}

QString GetTempFolder() {
    return withTrailingSlash(QDir::tempPath());
}

// The empty file stays on the disk to hold the name, so the caller has to delete it.
QString CreateTempFileName() {
    // A random hexadecimal part, created exclusively so that no other process
    // gets the same file; a taken name draws again.
    constexpr int Attempts = 100;
    const QString folder = GetTempFolder();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Padding to eight digits keeps the names equally long: 0x1a2b3 gives "~0001A2B3.tmp".
        const QString number = QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8,
                                                        16, QLatin1Char('0'));
        const QString name = folder + QLatin1Char('~') + number.toUpper() + QStringLiteral(".tmp");
        // O_EXCL makes checking and creating one step. Mode 0600 keeps other users out, and
        // O_CLOEXEC keeps the descriptor from programs started meanwhile.
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another draw; a missing folder or missing rights would fail
        // each time. After 100 taken names the result is empty as well.
        if (errno != EEXIST)
            return {};
    }
    return {};
}
