/*
 * Turns the lead time typed for a reminder into a count and a unit, subtracts it from a to-do's
 * date, and words a distance between two dates as German text. ParseLeadTime fills the LeadTime
 * that ReminderTime consumes; the LeadTimeText overloads go the other way, the one on two dates
 * reducing them to minutes for the other. All date arithmetic runs on clock fields relabelled as
 * UTC, and the result gets the zone of the to-do's date back at the end.
 */
#include "mainwindow/todo/LeadTime.h"

#include "foundation/text/StringHelpers.h"
#include "platform/core/Exception.h"

#include <QTimeZone>
#include <QtMath>

#include <cmath>

namespace {

constexpr qint64 MinutesPerHour = 60;
constexpr qint64 MinutesPerDay = 1440;
constexpr qint64 MinutesPerWeek = 10080;
// Above this many minutes the text counts whole hours (rounded up), above
// MaxHours whole days.
constexpr qint64 MaxMinutes = 181;
constexpr qint64 MaxHours = 4321;
// A count within this fraction of a whole number counts as exact.
constexpr double Tolerance = 0.001;

// Being noreturn, it can end the last else branch of ParseLeadTime, where unit would otherwise
// stay unset.
[[noreturn]] void invalidLeadTime(const QString& Text) {
    throw Exception(QStringLiteral("\"%1\" ist keine gültige Zeitangabe.").arg(Text));
}

// The stored values are wall-clock times: their date and time fields taken as
// they read, without the zone's daylight-saving offset.
QDateTime wallClock(const QDateTime& Value) {
    return QDateTime(Value.date(), Value.time(), Qt::UTC);
}

// A wall-clock result back in the time zone or offset that Like keeps.
QDateTime inZoneOf(const QDateTime& Like, const QDateTime& Wall) {
    switch (Like.timeSpec()) {
    case Qt::TimeZone:
        return QDateTime(Wall.date(), Wall.time(), Like.timeZone());
    case Qt::OffsetFromUTC:
        return QDateTime(Wall.date(), Wall.time(), Qt::OffsetFromUTC, Like.offsetFromUtc());
    // Local time and UTC need no zone or offset of their own, so the spec alone restores them.
    default:
        return QDateTime(Wall.date(), Wall.time(), Like.timeSpec());
    }
}

// A whole count of Per-minute units (weeks, days, hours) close enough to be exact.
bool exactCount(qint64 Minutes, qint64 Per, qint64& Count) {
    const double value = double(Minutes) / double(Per);
    // The first test keeps 0 minutes from counting as "0 weeks". The second allows a small excess:
    // 10090 minutes are 1.00099 weeks and pass as 1.
    if (value <= 0.9 || value - std::floor(value) >= Tolerance)
        return false;
    Count = qRound64(value);
    return true;
}

// The count of Per-minute units, a part above the tolerance counting as one more.
qint64 countRoundedUp(qint64 Minutes, qint64 Per) {
    const double value = double(Minutes) / double(Per);
    const double whole = std::floor(value);
    // 4330 minutes are 3.007 days and give 4.
    return qint64(value - whole > Tolerance ? whole + 1 : whole);
}

QString countText(qint64 Count, const QString& Singular, const QString& Plural) {
    return CountWithNoun(int(Count), Singular, Plural);
}

} // namespace

LeadTime ParseLeadTime(const QString& Text) {
    // Lower case is for matching the unit words; the box text returned at the end comes from Text
    // and keeps its capitals.
    const QString text = Text.toLower();
    if (text.isEmpty())
        return {};

    bool isNumber = false;
    // A negative or overflowing bare number falls through and, having no blank, raises.
    const int minutes = text.trimmed().toInt(&isNumber);
    if (isNumber && minutes >= 0)
        return {false, minutes, LeadTimeUnit::Minutes,
                QString::number(minutes) + QStringLiteral(" Minute(n)")};

    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        invalidLeadTime(text);
    const int count = text.left(blank).toInt(&isNumber);
    if (!isNumber)
        invalidLeadTime(text);

    LeadTimeUnit unit;
    // Matching a part of the word covers singular and plural: "2 Wochen" gives 2 and Weeks.
    if (text.contains(QStringLiteral("min")))
        unit = LeadTimeUnit::Minutes;
    else if (text.contains(QStringLiteral("stunde")))
        unit = LeadTimeUnit::Hours;
    else if (text.contains(QStringLiteral("tag")))
        unit = LeadTimeUnit::Days;
    else if (text.contains(QStringLiteral("woche")))
        unit = LeadTimeUnit::Weeks;
    else
        invalidLeadTime(text);
    return {false, count, unit, Text};
}

QDateTime ReminderTime(const QDateTime& TodoDate, const LeadTime& Lead) {
    if (Lead.Empty)
        return TodoDate;
    const QDateTime wall = wallClock(TodoDate);
    // Widened first, since an int times 3600 overflows from 596524 hours on.
    const qint64 count = Lead.Count;
    switch (Lead.Unit) {
    case LeadTimeUnit::Minutes:
        return inZoneOf(TodoDate, wall.addSecs(-count * 60));
    case LeadTimeUnit::Hours:
        return inZoneOf(TodoDate, wall.addSecs(-count * 3600));
    case LeadTimeUnit::Days:
        return inZoneOf(TodoDate, wall.addDays(-count));
    case LeadTimeUnit::Weeks:
        return inZoneOf(TodoDate, wall.addDays(-count * 7));
    }
    return TodoDate;
}

QString LeadTimeText(qint64 Minutes) {
    qint64 count = 0;
    // The largest unit is tried first, so 20160 minutes read "2 Wochen" and not "14 Tage".
    if (exactCount(Minutes, MinutesPerWeek, count))
        return countText(count, QStringLiteral("Woche"), QStringLiteral("Wochen"));
    if (exactCount(Minutes, MinutesPerDay, count))
        return countText(count, QStringLiteral("Tag"), QStringLiteral("Tage"));
    if (exactCount(Minutes, MinutesPerHour, count))
        return countText(count, QStringLiteral("Stunde"), QStringLiteral("Stunden"));
    // 179 minutes stay "179 Minuten", while 181 already become "4 Stunden".
    if (Minutes < MaxMinutes)
        return countText(Minutes, QStringLiteral("Minute"), QStringLiteral("Minuten"));
    if (Minutes < MaxHours)
        return countText(countRoundedUp(Minutes, MinutesPerHour), QStringLiteral("Stunde"),
                         QStringLiteral("Stunden"));
    return countText(countRoundedUp(Minutes, MinutesPerDay), QStringLiteral("Tag"),
                     QStringLiteral("Tage"));
}

QString LeadTimeText(const QDateTime& TodoDate, const QDateTime& HintDate) {
    if (!TodoDate.isValid() || !HintDate.isValid())
        return LeadTimeText(qint64(0));
    // With real instants, a day across a clock change would measure 1380 or 1500 minutes and lose
    // its "1 Tag".
    const qint64 msecs = wallClock(HintDate).msecsTo(wallClock(TodoDate));
    if (msecs < 0)
        return {};
    return LeadTimeText(qRound64(double(msecs) / 60000.0));
}
