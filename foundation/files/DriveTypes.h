#pragma once

#include <QString>

#include <functional>

class MountTable;
struct MountEntry;

// The drive-type numbers of the other platform, which stored data and callers use.
enum DriveType {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// Whether the block device behind a mount is removable.
using RemovableCheck = std::function<bool(const MountEntry&)>;

// The host of a "\\host\share\..." path; empty for any other path.
QString ExtractUncHost(const QString& path);

// The drive type of the "drive" that holds a path. Here the drive of an absolute
// path is the mount that holds it (for a path that does not exist yet, the mount
// of its nearest existing parent): network file systems are remote, tmpfs and
// ramfs RAM disks, iso9660 and udf CD-ROMs, a block device that the kernel marks
// removable removable, anything else fixed. A "\\host\share\..." path is remote
// when a mount holds it (the share or the folder of it, as toNativePath finds
// it) or the share is open in the desktop's network folder, else it has no
// root. A drive-letter path ("C:\...") is the path toNativePath makes of it
// ("/mnt/c/..."); it has no root when that drive folder is neither a folder nor
// a mount point. Relative paths have no root.
DriveType GetPathDriveType(const QString& path);
DriveType GetPathDriveType(const QString& path, const MountTable& mounts,
                           const RemovableCheck& isRemovable);

// The computer that holds a file: this computer for local drives, the server for
// network mounts and "\\host\share" paths, "Internet" for a web address, else
// empty (also for a drive letter without its drive folder, as above).
QString GetFileComputerName(const QString& path);
QString GetFileComputerName(const QString& path, const MountTable& mounts,
                            const RemovableCheck& isRemovable);

// The kernel's "removable" flag of a mount's block device (or of its disk).
bool isRemovableMount(const MountEntry& mount);
