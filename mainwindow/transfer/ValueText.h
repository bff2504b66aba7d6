#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Values as the text format writes them, in the default locale (QLocale()).

// A number through a pattern of the class library's float formats: up to
// three sections for positive, negative (written without sign) and zero
// values, separated by ";"; in a section "0" is a digit always written, "#" a
// digit written when it counts, the first "." the decimal separator, a ","
// before it asks for thousands separators, text in quotes and any other
// character is written as it stands. No exponent form: "E" is plain text.
QString FormatFloatPattern(double Value, const QString& Pattern);

// A date and time through a pattern of the class library's date-time formats:
// d, dd, ddd, dddd, m, mm (minutes right after an hour), mmm, mmmm, yy, yyyy,
// h, hh, n, nn, s, ss, z, zzz, am/pm, and text in quotes.
QString FormatDateTimePattern(const QDateTime& Value, const QString& Pattern);

// A value's standard text: decimal integers, doubles in the general form with
// 15 significant digits, dates as the short date (and the time when not
// midnight), Booleans "True" and "False", strings as they are.
QString StandardValueText(const QVariant& Value);
