#include "platform/core/PlatformPaths.h"

#include "platform/core/NativePath.h"

#include <QDir>

namespace {

// An environment variable as a path, or the fallback when it is unset or empty.
QString pathFromEnvironment(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString userConfigFolder() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return withoutTrailingSlash(xdg);
    return withoutTrailingSlash(QDir::homePath()) + QStringLiteral("/.config");
}

QString machineFolder() {
    return withoutTrailingSlash(
        pathFromEnvironment("ZADARUD_MACHINE_DIR", QStringLiteral("/var/lib/zadarud")));
}

QString machineHiveFile() {
    return pathFromEnvironment("ZADARUD_MACHINE_HIVE",
                               machineFolder() + QStringLiteral("/machine.reg"));
}

QString userHiveFile() {
    return pathFromEnvironment("ZADARUD_USER_HIVE",
                               userConfigFolder() + QStringLiteral("/zadarud/user.reg"));
}
