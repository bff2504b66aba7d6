#include "foundation/files/DriveTypes.h"

#include "foundation/files/PathParts.h"
#include "foundation/program/SystemNames.h"
#include "platform/core/MountTable.h"
#include "platform/core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

bool isUnc(const QString& path) {
    return path.startsWith(QLatin1StringView("\\\\"));
}

// The share of a "\\host\share\..." path.
QString uncShare(const QString& path) {
    return path.mid(2).section('\\', 1, 1);
}

// The desktop's network folder holds shares that the file manager opened.
bool isShareOpenInNetworkFolder(const QString& host, const QString& share) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    return QFileInfo(runtime + QStringLiteral("/gvfs/smb-share:server=") + host.toLower() +
                     QStringLiteral(",share=") + share.toLower())
        .isDir();
}

// The path with its existing part resolved (symbolic links followed), so that
// the mount really holding it is found; the part that does not exist yet is
// kept as written.
QString resolvedPath(const QString& absolutePath) {
    QString existing = QDir::cleanPath(absolutePath);
    QString missing;
    while (existing != QLatin1StringView("/") && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf('/');
        missing.prepend(existing.mid(slash));
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    if (canonical == QLatin1StringView("/"))
        return missing.isEmpty() ? canonical : missing;
    return canonical + missing;
}

DriveType driveTypeOfMount(const MountEntry& mount, const RemovableCheck& isRemovable) {
    const QString& type = mount.fsType;
    if (MountTable::isNetworkFileSystem(type))
        return DRIVE_REMOTE;
    if (type == QLatin1StringView("tmpfs") || type == QLatin1StringView("ramfs"))
        return DRIVE_RAMDISK;
    if (type == QLatin1StringView("iso9660") || type == QLatin1StringView("udf"))
        return DRIVE_CDROM;
    if (isRemovable && isRemovable(mount))
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

const MountEntry* mountOfAbsolutePath(const QString& path, const MountTable& mounts) {
    return mounts.mountFor(resolvedPath(path));
}

// The rest of a "\\host\share\rest" path as the mount table takes it ("/rest").
QString uncRest(const QString& path) {
    const QString rest = path.mid(2).section('\\', 2);
    return rest.isEmpty() ? QString() : u'/' + QString(rest).replace('\\', '/');
}

// A drive letter stands for the folder toNativePath gives it ("C:" -> "/mnt/c/");
// the drive exists when that folder does, or when a mount sits there.
bool driveRootExists(const QString& path, const MountTable& mounts) {
    const QString root = nativeFormOf(path.left(2));
    if (QFileInfo(root).isDir())
        return true;
    const MountEntry* mount = mounts.mountFor(root);
    return mount && withTrailingSlash(mount->mountPoint) == root;
}

// "removable" of a block device's sysfs folder, or of its disk for a partition.
bool readRemovableFlag(const QString& sysfsDevice) {
    const QString device = QFileInfo(sysfsDevice).canonicalFilePath();
    if (device.isEmpty())
        return false;
    for (const QString& folder : {device, QFileInfo(device).path()}) {
        QFile flag(folder + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

QString ExtractUncHost(const QString& path) {
    if (!isUnc(path))
        return {};
    return path.mid(2).section('\\', 0, 0);
}

bool isRemovableMount(const MountEntry& mount) {
    // The source names the device ("/dev/sdb1", "/dev/mapper/..."); for sources
    // like "/dev/root" the device number of the mount point finds it instead.
    if (mount.source.startsWith(QLatin1StringView("/dev/"))) {
        const QString device = QFileInfo(mount.source).canonicalFilePath();
        if (!device.isEmpty() &&
            readRemovableFlag(QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName()))
            return true;
    }
    struct stat info {};
    if (stat(QFile::encodeName(mount.mountPoint).constData(), &info) != 0)
        return false;
    return readRemovableFlag(
        QStringLiteral("/sys/dev/block/%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev)));
}

DriveType GetPathDriveType(const QString& path, const MountTable& mounts,
                           const RemovableCheck& isRemovable) {
    if (isUnc(path)) {
        const QString host = ExtractUncHost(path);
        const QString share = uncShare(path);
        if (host.isEmpty() || share.isEmpty())
            return DRIVE_NO_ROOT_DIR;
        if (!mounts.localPathOfShare(host, share, uncRest(path)).isEmpty() ||
            isShareOpenInNetworkFolder(host, share))
            return DRIVE_REMOTE;
        return DRIVE_NO_ROOT_DIR;
    }
    if (isWindowsDrivePath(path) && !driveRootExists(path, mounts))
        return DRIVE_NO_ROOT_DIR;
    const QString native = nativeFormOf(path);
    if (!native.startsWith('/'))
        return DRIVE_NO_ROOT_DIR;
    const MountEntry* mount = mountOfAbsolutePath(native, mounts);
    return mount ? driveTypeOfMount(*mount, isRemovable) : DRIVE_NO_ROOT_DIR;
}

DriveType GetPathDriveType(const QString& path) {
    return GetPathDriveType(path, MountTable::current(), isRemovableMount);
}

QString GetFileComputerName(const QString& path, const MountTable& mounts,
                            const RemovableCheck& isRemovable) {
    if (isUnc(path))
        return ExtractUncHost(path);
    if (isWindowsDrivePath(path) && !driveRootExists(path, mounts))
        return {};
    const QString native = nativeFormOf(path);
    if (!native.startsWith('/'))
        return path.contains(QLatin1StringView("://")) ? QStringLiteral("Internet") : QString();
    const MountEntry* mount = mountOfAbsolutePath(native, mounts);
    if (!mount)
        return {};
    switch (driveTypeOfMount(*mount, isRemovable)) {
    case DRIVE_REMOTE:
        return MountTable::serverOfSource(mount->source);
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
        return GetLocalComputerName();
    default:
        return {};
    }
}

QString GetFileComputerName(const QString& path) {
    return GetFileComputerName(path, MountTable::current(), isRemovableMount);
}
