#pragma once

#include <QDateTime>
#include <QString>

// A point in time as the other platform stores it in files and records:
// 100-nanosecond ticks since 1601-01-01 00:00 UTC.
using FileTime = quint64;

// Ticks from 1601-01-01 to 1970-01-01.
constexpr FileTime FileTimeUnixEpoch = 116444736000000000ULL;

// Conversions between file times and date-time values (to the millisecond).
// A date-time before 1601 gives 0; an invalid one gives 0 as well.
FileTime DateTimeToFileTime(const QDateTime& dateTime);
QDateTime FileTimeToDateTime(FileTime fileTime); // in UTC

// The local date-time of a file time: the local time that held at that instant,
// taken from the time-zone database (not the offset that holds today).
QDateTime FileTimeToLocalDateTime(FileTime fileTime);

// The creation time of a file as a local date-time, in the file-date precision
// of the archive: seconds rounded down to even, no milliseconds, years 1980 to
// 2107 only. Where the file system keeps no birth time, the earlier of the
// modification and status-change times stands in for it. False for a folder, a
// missing file or a time outside that range.
bool GetFileCreationDate(const QString& fileName, QDateTime& date);

// Creation, modification and access time, each as GetFileCreationDate gives the
// creation time; false when any of them is out of range.
bool GetFileDates(const QString& fileName, QDateTime& created, QDateTime& modified,
                  QDateTime& accessed);

// The account that owns a file, by its bare name (as UserName: "alice" for
// "alice@example.org" or "EXAMPLE\alice"), and its domain (as GetUserDomainName
// gives it for that account: the computer name for a local account). False for a missing file
// or an owner without an account.
bool GetFileOwner(const QString& fileName, QString& domain, QString& name);
