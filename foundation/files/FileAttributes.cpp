/*
 * Reads and changes a file's write protection through its permission bits and its compression
 * through the inode flags on btrfs, and compares its owner with an account name. Both setters
 * first read the present state and leave a file alone that already has the wanted one. Changing
 * the compression may need the owner's write bit for a moment, so the old mode is kept and put
 * back after the flag is written. A refused change of write protection is shown to the user, while
 * compression failures stay silent.
 */
#include "foundation/files/FileAttributes.h"

#include "foundation/files/FileDates.h"
#include "foundation/files/PathParts.h"
#include "platform/core/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr mode_t AllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// stat follows symbolic links, so the status is that of the link's target.
bool statOf(const QString& fileName, struct stat& status) {
    return !fileName.isEmpty() && ::stat(QFile::encodeName(fileName).constData(), &status) == 0;
}

bool changeMode(const QString& fileName, mode_t mode) {
    // st_mode also carries the file type; the mask keeps only the permission bits, so 0100644
    // becomes 0644.
    return ::chmod(QFile::encodeName(fileName).constData(), mode & 07777) == 0;
}

// The process's umask, read without changing it (another thread may create
// files meanwhile); only where /proc is missing is it set and put back.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The value is written in octal: "0022" must be read with base 8 to give 18.
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Owns one file descriptor and closes it when it goes out of scope, which also releases a flock
// held through it. Copying is deleted because two owners would close the same descriptor twice.
// O_NONBLOCK keeps the opening of a named pipe for reading from waiting for a writer.
class OpenFile {
public:
    OpenFile(const QString& fileName, int flags)
        : m_fd(::open(QFile::encodeName(fileName).constData(), flags | O_CLOEXEC | O_NONBLOCK)) {}
    ~OpenFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool readFlags(int fd, int& flags) {
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
}

// Sets the flag on an open, exclusively locked file.
void writeCompressionFlag(const QString& fileName, bool isFolder, bool compress) {
    // A folder cannot be opened for writing, hence O_RDONLY. With LOCK_NB a file locked elsewhere
    // is left unchanged instead of being waited for.
    OpenFile file(fileName, isFolder ? O_RDONLY : O_RDWR);
    if (!file.isOpen() || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return;
    // The flags are written back as a whole, so the present ones are read first to keep the
    // unrelated ones.
    int flags = 0;
    if (!readFlags(file.fd(), flags))
        return;
    if (compress) {
        flags |= FS_COMPR_FL;
        flags &= ~FS_NOCOMP_FL;
    } else {
        flags &= ~FS_COMPR_FL;
    }
    ::ioctl(file.fd(), FS_IOC_SETFLAGS, &flags);
}

} // namespace

bool IsFileReadOnly(const QString& fileName) {
    struct stat status {};
    return statOf(nativeFormOf(fileName), status) && (status.st_mode & AllWriteBits) == 0;
}

void SetFileReadOnly(const QString& name, bool readOnly) {
    const QString fileName = nativeFormOf(name);
    struct stat status {};
    if (!statOf(fileName, status))
        return;
    const bool isReadOnly = (status.st_mode & AllWriteBits) == 0;
    if (isReadOnly == readOnly)
        return;
    // With umask 022, 0664 becomes 0444 when protected and 0644 when made writable again.
    const mode_t mode =
        readOnly ? status.st_mode & ~AllWriteBits : status.st_mode | (S_IWUSR & ~currentUmask());
    // A umask that withholds the owner's write bit leaves nothing to change, so no error box
    // appears.
    if (mode == status.st_mode)
        return;
    if (!changeMode(fileName, mode))
        MessageDlg(QStringLiteral("Dateiattribut \"Schreibschutz\" konnte nicht geändert werden"),
                   mtError, mbOK);
}

bool VolumeSupportsCompression(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(nativeFormOf(path)).absoluteFilePath());
    // Climbs to the nearest existing folder, since statfs needs an existing path; the path is
    // absolute, so the climb ends at "/" at the latest.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    struct statfs volume {};
    if (::statfs(QFile::encodeName(existing).constData(), &volume) != 0)
        return false;
    return volume.f_type == BTRFS_SUPER_MAGIC;
}

bool IsFileCompressed(const QString& fileName) {
    OpenFile file(nativeFormOf(fileName), O_RDONLY);
    int flags = 0;
    return file.isOpen() && readFlags(file.fd(), flags) && (flags & FS_COMPR_FL) != 0;
}

void SetFileCompressed(const QString& name, bool compress) {
    const QString fileName = nativeFormOf(name);
    struct stat status {};
    if (!statOf(fileName, status) || !VolumeSupportsCompression(fileName) ||
        IsFileCompressed(fileName) == compress)
        return;
    const bool isFolder = S_ISDIR(status.st_mode);
    // True only when the owner's write bit was missing and could be added, so the restore below
    // undoes nothing but this change: 0444 becomes 0644, then 0444 again.
    const bool lifted = !isFolder && (status.st_mode & S_IWUSR) == 0 &&
                        changeMode(fileName, status.st_mode | S_IWUSR);
    writeCompressionFlag(fileName, isFolder, compress);
    if (lifted)
        changeMode(fileName, status.st_mode);
}

bool IsFileOwnedBy(const QString& fileName, const QString& userName) {
    QString domain;
    QString owner;
    return GetFileOwner(fileName, domain, owner) &&
           owner.compare(userName, Qt::CaseInsensitive) == 0;
}
