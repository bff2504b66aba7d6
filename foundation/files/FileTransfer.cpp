/*
 * Copies or moves one regular file and records the reason of a failure as the last error. A copy
 * opens and checks the source, checks the target, fills a TemporaryTarget, finishes it and commits
 * it by renaming; the && chain stops at the first failure, and the destructor then removes the
 * partial file. A move tries a plain rename first and falls back to that copy only between file
 * systems. Both end in renameInto, which applies the Keep or Replace choice.
 */
#include "foundation/files/FileTransfer.h"

#include "foundation/files/FileDescriptor.h"
#include "foundation/files/PathParts.h"
#include "platform/core/WindowsErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

bool failFromErrno(const QString& path) {
    setLastErrorFromErrno(path);
    return false;
}

bool fail(int code) {
    SetLastError(code);
    return false;
}

bool sameFile(const struct stat& first, const struct stat& second) {
    // Inode numbers are unique only within one device, so both must agree; this also recognises
    // hard links and links to the same file.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Renames without replacing an existing file; where the file system cannot
// promise that in one step, the check just before the rename has to do.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These errors mean that the file system or the kernel lacks RENAME_NOREPLACE; others, such as
    // EEXIST, are real failures.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat existing;
    // lstat does not follow links, so a link that points nowhere also counts as an existing
    // target.
    if (lstat(to.constData(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.constData(), to.constData()) == 0;
}

bool renameInto(const QByteArray& from, const QByteArray& to, ExistingTarget existing) {
    if (existing == ExistingTarget::Replace)
        return rename(from.constData(), to.constData()) == 0;
    return renameWithoutReplacing(from, to);
}

// Why an existing target cannot take the source; ERROR_SUCCESS when it can.
int existingTargetError(const struct stat& sourceStat, const QString& target,
                        ExistingTarget existing) {
    struct stat targetStat;
    // A target that cannot be examined is no obstacle here; if something is really wrong, a later
    // step reports it.
    if (stat(encoded(target).constData(), &targetStat) != 0)
        return ERROR_SUCCESS;
    // This applies to Replace as well: rename() between two hard links of one file reports success
    // and leaves both names in place.
    if (sameFile(sourceStat, targetStat))
        return ERROR_SHARING_VIOLATION;
    if (S_ISDIR(targetStat.st_mode))
        return ERROR_ACCESS_DENIED;
    // Refusing now saves a useless copy, but the target may still appear later, so the rename
    // checks again.
    if (existing == ExistingTarget::Keep)
        return ERROR_FILE_EXISTS;
    return ERROR_SUCCESS;
}

// The new file's bytes until it is complete; it disappears unless committed.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const QString& target)
        : m_target(target) {}
    ~TemporaryTarget() {
        m_file.close();
        if (!m_name.isEmpty())
            unlink(m_name.constData());
    }

    bool create() {
        // The temporary file shares the target's folder so that the final rename stays within one
        // file system. mkostemps replaces the X characters in place, and its 4 is the length of
        // ".tmp".
        QByteArray pattern = encoded(QFileInfo(m_target).absolutePath()) + "/.~zadarud-XXXXXX.tmp";
        const int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (fd < 0)
            return failFromErrno(m_target);
        m_file.reset(fd);
        // The name is stored only after success, so the destructor never unlinks a file that was
        // not created here.
        m_name = pattern;
        return true;
    }

    int fd() const { return m_file.get(); }

    // Gives the copy the source's permission bits and times and makes it durable.
    bool finish(const struct stat& sourceStat) {
        const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        // This must follow the last write, which would change the modification time again. The
        // mask drops the set-id and sticky bits, so 04755 becomes 0755. The close is checked
        // because it can report a failed write.
        if (fchmod(fd(), sourceStat.st_mode & 0777) != 0 || futimens(fd(), times) != 0 ||
            fsync(fd()) != 0 || !m_file.close())
            return failFromErrno(m_target);
        return true;
    }

    bool commit(ExistingTarget existing) {
        if (!renameInto(m_name, encoded(m_target), existing))
            return failFromErrno(m_target);
        // The temporary name is gone after the rename; clearing it leaves the destructor nothing
        // to unlink.
        m_name.clear();
        return true;
    }

private:
    QString m_target;
    QByteArray m_name;
    FileDescriptor m_file;
};

bool copyBytes(int from, const QString& source, int to, const QString& target,
               const ChunkProgress& progress) {
    QByteArray buffer(fileTransferChunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const ssize_t got = read(from, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failFromErrno(source);
        if (got == 0)
            return true;
        if (!writeAll(to, QByteArrayView(buffer.constData(), got)))
            return failFromErrno(target);
        copied += got;
        // A false answer cancels even after the last chunk, as the end is only seen by the next
        // read; an empty file makes no call.
        if (progress && !progress(copied))
            return fail(ERROR_CANCELLED);
    }
}

} // namespace

bool copyFileContents(const QString& sourceName, const QString& targetName, ExistingTarget existing,
                      const ChunkProgress& progress) {
    const QString source = nativeFormOf(sourceName);
    const QString target = nativeFormOf(targetName);
    FileDescriptor in(open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.valid())
        return failFromErrno(source);
    struct stat sourceStat;
    if (fstat(in.get(), &sourceStat) != 0)
        return failFromErrno(source);
    if (!S_ISREG(sourceStat.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    if (const int error = existingTargetError(sourceStat, target, existing))
        return fail(error);

    TemporaryTarget temporary(target);
    return temporary.create() && copyBytes(in.get(), source, temporary.fd(), target, progress) &&
           temporary.finish(sourceStat) && temporary.commit(existing);
}

bool moveFile(const QString& sourceName, const QString& targetName, ExistingTarget existing,
              const ChunkProgress& progress) {
    const QString source = nativeFormOf(sourceName);
    const QString target = nativeFormOf(targetName);
    struct stat sourceStat;
    if (stat(encoded(source).constData(), &sourceStat) != 0)
        return failFromErrno(source);
    if (!S_ISREG(sourceStat.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    if (const int error = existingTargetError(sourceStat, target, existing))
        return fail(error);

    if (renameInto(encoded(source), encoded(target), existing))
        return true;
    if (errno != EXDEV)
        return failFromErrno(target);
    // Another file system: the source goes only once its copy is complete.
    if (!copyFileContents(source, target, existing, progress))
        return false;
    // If this fails, the move reports failure although the complete copy stays at the target.
    if (unlink(encoded(source).constData()) != 0)
        return failFromErrno(source);
    return true;
}
