#include "foundation/files/FileDates.h"

#include "foundation/files/PathParts.h"
#include "foundation/program/SystemNames.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr qint64 TicksPerMSec = 10000;
constexpr qint64 MSecsFrom1601To1970 = qint64(FileTimeUnixEpoch / TicksPerMSec);

// The three times of a file, in UTC.
struct FileTimes {
    QDateTime created;
    QDateTime modified;
    QDateTime accessed;
};

QDateTime utcFromTimestamp(qint64 seconds, quint32 nanoseconds) {
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
}

QDateTime utcFromTimespec(const timespec& time) {
    return utcFromTimestamp(time.tv_sec, quint32(time.tv_nsec));
}

QDateTime utcFromStatx(const statx_timestamp& time) {
    return utcFromTimestamp(time.tv_sec, time.tv_nsec);
}

// Kernels without statx: no birth time, as on a file system that keeps none.
std::optional<FileTimes> readFileTimesWithStat(const QByteArray& path) {
    struct stat info {};
    if (stat(path.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    const QDateTime modified = utcFromTimespec(info.st_mtim);
    const QDateTime changed = utcFromTimespec(info.st_ctim);
    return FileTimes{qMin(modified, changed), modified, utcFromTimespec(info.st_atim)};
}

// None for a folder or a file that cannot be read. Many file systems keep no
// birth time; then the earlier of the modification and the status-change time
// is the best estimate of when the file came to be here.
std::optional<FileTimes> readFileTimes(const QString& fileName) {
    const QByteArray path = QFile::encodeName(nativeFormOf(fileName));
    if (path.isEmpty())
        return std::nullopt;
    struct statx info {};
    if (statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
              &info) != 0)
        return errno == ENOSYS ? readFileTimesWithStat(path) : std::nullopt;
    if (S_ISDIR(info.stx_mode))
        return std::nullopt;
    const QDateTime modified = utcFromStatx(info.stx_mtime);
    // A birth time of exactly 0 comes from inodes made before the file system
    // kept one; it means "unknown" as much as a missing one does.
    const bool hasBirthTime = (info.stx_mask & STATX_BTIME) &&
                              (info.stx_btime.tv_sec != 0 || info.stx_btime.tv_nsec != 0);
    const QDateTime created =
        hasBirthTime ? utcFromStatx(info.stx_btime) : qMin(modified, utcFromStatx(info.stx_ctime));
    return FileTimes{created, modified, utcFromStatx(info.stx_atime)};
}

// The archive keeps file dates in the old two-second precision within the
// years 1980 to 2107; the local time comes from the time-zone database for
// that very date, so that dates on the other side of a daylight-saving change
// are not an hour off.
std::optional<QDateTime> archiveLocalDate(const QDateTime& utc) {
    const QDateTime local = utc.toLocalTime();
    const int year = local.date().year();
    if (year < 1980 || year > 2107)
        return std::nullopt;
    const QTime time = local.time();
    return QDateTime(local.date(), QTime(time.hour(), time.minute(), time.second() & ~1),
                     Qt::LocalTime);
}

} // namespace

FileTime DateTimeToFileTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return 0;
    const qint64 msecs = dateTime.toMSecsSinceEpoch() + MSecsFrom1601To1970;
    return msecs < 0 ? 0 : FileTime(msecs) * TicksPerMSec;
}

QDateTime FileTimeToDateTime(FileTime fileTime) {
    return QDateTime::fromMSecsSinceEpoch(qint64(fileTime / TicksPerMSec) - MSecsFrom1601To1970,
                                          Qt::UTC);
}

QDateTime FileTimeToLocalDateTime(FileTime fileTime) {
    return FileTimeToDateTime(fileTime).toLocalTime();
}

bool GetFileCreationDate(const QString& fileName, QDateTime& date) {
    const std::optional<FileTimes> times = readFileTimes(fileName);
    if (!times)
        return false;
    const std::optional<QDateTime> created = archiveLocalDate(times->created);
    if (!created)
        return false;
    date = *created;
    return true;
}

bool GetFileDates(const QString& fileName, QDateTime& created, QDateTime& modified,
                  QDateTime& accessed) {
    const std::optional<FileTimes> times = readFileTimes(fileName);
    if (!times)
        return false;
    const std::optional<QDateTime> localCreated = archiveLocalDate(times->created);
    const std::optional<QDateTime> localModified = archiveLocalDate(times->modified);
    const std::optional<QDateTime> localAccessed = archiveLocalDate(times->accessed);
    if (!localCreated || !localModified || !localAccessed)
        return false;
    created = *localCreated;
    modified = *localModified;
    accessed = *localAccessed;
    return true;
}

bool GetFileOwner(const QString& fileName, QString& domain, QString& name) {
    const QByteArray path = QFile::encodeName(nativeFormOf(fileName));
    struct stat info {};
    if (path.isEmpty() || stat(path.constData(), &info) != 0)
        return false;
    const QString owner = accountNameOfUid(info.st_uid);
    if (owner.isEmpty())
        return false;
    domain = domainOfAccountName(owner);
    name = userOfAccountName(owner); // the bare name, as UserName is

    return true;
}
