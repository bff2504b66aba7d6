#pragma once

#include "platform/core/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Dates of mail headers (RFC 822 / RFC 5322 "Date:" lines) as the moment in a
// local time zone. The zone is the system's by default (the tz database);
// tests and callers that know better pass one.

// A text that is no RFC 822 date.
class EInternetDateTime : public Exception {
public:
    using Exception::Exception;
};

// "[Weekday,] day month year hour:minute[:second] [zone]" as the moment in
// Zone. Two- and three-digit years follow RFC 5322 (0-50 plus 2000, 51-999 plus
// 1900), four-digit ones stay. A missing or unknown zone is UTC. Raises
// EInternetDateTime for any other text.
QDateTime ParseInternetDateTime(const QString& Text,
                                const QTimeZone& Zone = QTimeZone::systemTimeZone());
// The same, Default instead of the exception.
QDateTime InternetDateTimeDef(const QString& Text, const QDateTime& Default,
                              const QTimeZone& Zone = QTimeZone::systemTimeZone());

// The offset in minutes east of UTC of an RFC 822 zone name (UT, GMT, the US
// zones, Z and the military letters A, M, N, Y; any case); 0 for any other name.
int ZoneOffsetFromName(const QString& Name);
// The offset in minutes of a numeric zone read as the signed integer hhmm.
int ZoneOffsetFromNumber(int hhmm);

// The moment Utc in Zone (its own offset for that moment, daylight time
// included).
QDateTime UtcToLocalDateTime(const QDateTime& Utc,
                             const QTimeZone& Zone = QTimeZone::systemTimeZone());
// Minutes to add to Zone's local time at the moment Utc to get UTC (west of
// UTC is positive, as Windows counts it).
int LocalTimeBias(const QDateTime& Utc, const QTimeZone& Zone = QTimeZone::systemTimeZone());
// Whether Zone keeps daylight time at the moment Utc.
bool IsDaylightTime(const QTimeZone& Zone, const QDateTime& Utc);

// The n-th weekday (1 = Sunday ... 7 = Saturday) of the month; n = 5, or any n
// past the month's last such day, is the last one. Null for n = 0 or a day
// outside 1-7.
QDate NthWeekdayOfMonth(int Weekday, int N, int Month, int Year);

// The date of a mail as the importer takes it: the RFC 822 date, else the
// lenient readings of other forms ("dd.MM.yyyy hh:mm:ss", a leading weekday
// word, "time date +0000"), else Now.
QDateTime ReadMailDate(const QString& Text, const QDateTime& Now,
                       const QTimeZone& Zone = QTimeZone::systemTimeZone());
