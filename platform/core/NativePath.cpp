#include "platform/core/NativePath.h"

#include "platform/core/MountTable.h"

#include <QStringList>

#include <unistd.h>

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

bool endsWithSeparator(const QString& path) {
    return !path.isEmpty() && isSeparator(path.back());
}

QStringList splitAtSeparators(const QString& path) {
    QString unified = path;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Below a drive or share root, "." and ".." are resolved the way Windows does:
// ".." at the root stays at the root, so a stored path never leaves its share.
QStringList resolveBelowRoot(const QStringList& components) {
    QStringList resolved;
    for (const QString& component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        resolved.append(component);
    }
    return resolved;
}

QString joinBelow(const QString& root, const QStringList& components, bool trailingSeparator) {
    QString path = root;
    for (const QString& component : components)
        path = withTrailingSlash(path) + component;
    return trailingSeparator ? withTrailingSlash(path) : path;
}

QString runtimeFolder() {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return folder.isEmpty() ? QStringLiteral("/run/user/") + QString::number(getuid()) : folder;
}

// Where the desktop (GVfs) shows a share it has opened.
QString desktopShareFolder(const QString& host, const QString& share) {
    return runtimeFolder() + QStringLiteral("/gvfs/smb-share:server=") + host.toLower() +
           QStringLiteral(",share=") + share.toLower();
}

QString uncToNative(const QString& path, const MountTable& mounts) {
    const QStringList parts = splitAtSeparators(path);
    const QString& host = parts[0];
    const QString& share = parts[1];
    const QStringList below = resolveBelowRoot(parts.mid(2));
    // A mount may hold only a folder of the share (a sub-mount, a bind mount).
    const QString rest = below.isEmpty() ? QString() : u'/' + below.join(u'/');
    const QString mounted = mounts.localPathOfShare(host, share, rest);
    if (!mounted.isEmpty())
        return endsWithSeparator(path) ? withTrailingSlash(mounted) : mounted;
    return joinBelow(desktopShareFolder(host, share), below, endsWithSeparator(path));
}

QString driveToNative(const QString& path) {
    const QString root = QStringLiteral("/mnt/") + path.at(0).toLower();
    const QStringList components = resolveBelowRoot(splitAtSeparators(path.mid(2)));
    return joinBelow(root, components, components.isEmpty() || endsWithSeparator(path));
}

QString separatorsToNative(const QString& path) {
    QString native;
    native.reserve(path.size());
    for (const QChar c : path) {
        if (!isSeparator(c))
            native += c;
        else if (!native.endsWith(QLatin1Char('/')))
            native += QLatin1Char('/');
    }
    return native;
}

} // namespace

QString withTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool isWindowsDrivePath(const QString& path) {
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return false;
    const char16_t letter = path.at(0).toLower().unicode();
    return letter >= u'a' && letter <= u'z' && (path.size() == 2 || isSeparator(path.at(2)));
}

bool isUncPath(const QString& path) {
    if (!path.startsWith(QLatin1String("\\\\")))
        return false;
    const QStringList parts = splitAtSeparators(path);
    return parts.size() >= 2 && !isSeparator(path.at(2));
}

QString toNativePath(const QString& path) {
    if (isUncPath(path))
        return toNativePath(path, MountTable::current());
    return toNativePath(path, MountTable());
}

QString toNativePath(const QString& path, const MountTable& mounts) {
    if (isUncPath(path))
        return uncToNative(path, mounts);
    if (isWindowsDrivePath(path))
        return driveToNative(path);
    return separatorsToNative(path);
}
