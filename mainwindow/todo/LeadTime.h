#pragma once

#include <QDateTime>
#include <QString>

// The lead time of a to-do's reminder: how long before the to-do's date the
// reminder falls due, as the editor's box "vor dem Termin anzeigen" shows it.
// Days and weeks are calendar days on the stored wall-clock times, so "1 Tag"
// keeps its clock time across a change to or from daylight-saving time.

enum class LeadTimeUnit { Minutes, Hours, Days, Weeks };

struct LeadTime {
    bool Empty = true; // an empty box: the reminder at the to-do's date
    int Count = 0;
    LeadTimeUnit Unit = LeadTimeUnit::Minutes;
    // What the box shows afterwards: the text as entered, or a bare number
    // with " Minute(n)" after it.
    QString BoxText;
};

// Reads the box text: empty; a bare whole number (minutes); or a number, a
// blank and a unit containing "min", "stunde", "tag" or "woche" (any case,
// tested in that order). Raises Exception ""<text>" ist keine gültige
// Zeitangabe." for anything else.
LeadTime ParseLeadTime(const QString& Text);

// The reminder time: TodoDate minus the lead time.
QDateTime ReminderTime(const QDateTime& TodoDate, const LeadTime& Lead);

// The box text for a distance in whole minutes: exact weeks, days or hours;
// else minutes below 181, hours rounded up below 4321, days rounded up above.
// 1440 -> "1 Tag", 200 -> "4 Stunden", 90 -> "90 Minuten".
QString LeadTimeText(qint64 Minutes);

// The box text for a to-do's reminder: empty when HintDate is after TodoDate,
// "0 Minuten" when a date is invalid.
QString LeadTimeText(const QDateTime& TodoDate, const QDateTime& HintDate);
