#pragma once

#include "platform/data/DbConnection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Values of data-set fields: one representation per field type in the row
// cache (QString, int or qlonglong, double, QDateTime, QByteArray; an invalid
// QVariant for null), the text forms the program shows, and the forms that
// are bound to statements.

// The canonical date-time text: how SQLite stores date-times and how both
// engines receive bound date-times ("yyyy-MM-dd hh:mm:ss").
QString sqlDateTimeText(const QDateTime& value);
// Reads the canonical text, ISO 8601 ("T" between date and time, fractions)
// and the program's display form ("dd.MM.yyyy hh:mm:ss", the time optional);
// invalid when the text is none of them.
QDateTime parseDateTimeText(const QString& text);
// Date and time of exactly the canonical text, as SQLite delivers stored
// date-times; false for any other text (date and time then undefined).
bool canonicalDateTimeParts(const QString& text, QDate& date, QTime& time);
// The same for the text's bytes (UTF-8 or Latin-1).
bool canonicalDateTimeParts(const char* text, qsizetype size, QDate& date, QTime& time);
// How the program shows a date-time: "dd.MM.yyyy hh:mm:ss".
QString displayDateTimeText(const QDateTime& value);

// A value as the driver delivered it, turned into the field type's form.
QVariant normalizedFieldValue(FieldType type, const QVariant& raw);
// A value that a caller assigns, turned into the field type's form; raises
// EDatabaseError (German) when a text cannot be read as that type.
QVariant assignedFieldValue(FieldType type, const QVariant& value);
// The text of a value as AsString gives it ("" for null).
QString fieldValueText(FieldType type, const QVariant& value);
// The form bound to a statement: date-times as canonical text.
QVariant bindableValue(const QVariant& value);
// Whether two cached values are the same (type-aware; null equals only null).
bool sameFieldValue(const QVariant& a, const QVariant& b);
// The number of characters as the servers count them (code points).
int characterCount(const QString& text);
