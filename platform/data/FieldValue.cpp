/*
 * Converts field values between what drivers deliver, what callers assign, what is shown and what
 * is bound to a statement. Driver values go through normalizedFieldValue, which does not raise on
 * unreadable text, and assigned ones through assignedFieldValue, which raises when a string cannot
 * be read as a number or date; both give an invalid QVariant for null and share the helpers for
 * text, integers and wall-clock times. Date-time text is tried first by the hand-written canonical
 * parser and only then by Qt's slower formats. The functions keep no state between calls.
 */
#include "platform/data/FieldValue.h"

#include <limits>

namespace {

const QString kSqlDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kDisplayDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

[[noreturn]] void raiseConversion(const QString& format, const QString& text) {
    throw EDatabaseError(EDatabaseError::Other, 0, format.arg(text));
}

QVariant integerValue(qlonglong value) {
    // 2147483647 is returned as an int, 2147483648 as a qlonglong: a value too large for int is
    // kept whole, not cut off.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return value;
}

// Numbers typed by users or read from text files: a decimal comma counts when
// the text holds no point.
double parseFloat(QString text, bool* ok) {
    text = text.trimmed();
    if (!text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble(ok);
}

// Drivers deliver date-times as QDateTime (MariaDB), as text (SQLite) or,
// through prepared statements, in UTC. Stored date-times are wall-clock times
// without a zone, so only date and time are kept.
QDateTime wallClock(const QDateTime& value) {
    // A local time is one already; making it anew would ask the system for
    // the zone again (a stat of the zone file per value).
    if (!value.isValid() || value.timeSpec() == Qt::LocalTime)
        return value;
    // The clock reading is kept, not the instant: 12:00 UTC becomes 12:00 local time, without a
    // shift.
    return QDateTime(value.date(), value.time());
}

QVariant textValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return sqlDateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QVariant integerFromVariant(const QVariant& value, bool large) {
    bool ok = false;
    qlonglong number = 0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        // Blank text means null here, not an error and not 0.
        if (text.isEmpty())
            return {};
        number = text.toLongLong(&ok);
        if (!ok)
            raiseConversion(QStringLiteral("'%1' ist kein gültiger Integerwert."), text);
    } else if (value.typeId() == QMetaType::Double) {
        // A double is rounded, 2.6 to 3, whereas the text "2.6" raises, because toLongLong accepts
        // whole numbers only.
        number = qRound64(value.toDouble());
    } else {
        number = value.toLongLong(&ok);
        if (!ok)
            raiseConversion(QStringLiteral("'%1' ist kein gültiger Integerwert."),
                            value.toString());
    }
    return large ? QVariant(number) : integerValue(number);
}

QVariant floatFromVariant(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return value.toDouble();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const double number = parseFloat(text, &ok);
    if (!ok)
        raiseConversion(QStringLiteral("'%1' ist kein gültiger Gleitkommawert."), text);
    return number;
}

QVariant dateTimeFromVariant(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return wallClock(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    const QDateTime parsed = parseDateTimeText(text);
    if (!parsed.isValid())
        raiseConversion(QStringLiteral("'%1' ist kein gültiges Datum und Uhrzeit."), text);
    return parsed;
}

// Characters as UTF-16 code units or bytes alike.
template <typename Char> int digits(const Char* text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        // A byte above 127 becomes a code above '9' here whether char is signed or not, so it is
        // never taken for a digit.
        const auto c = char16_t(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

template <typename Char>
bool canonicalParts(const Char* text, qsizetype size, QDate& date, QTime& time) {
    // The length is tested first, which keeps the reads up to text[18] inside the buffer; the text
    // needs no terminating zero.
    if (size != 19 || text[4] != Char('-') || text[7] != Char('-') || text[10] != Char(' ') ||
        text[13] != Char(':') || text[16] != Char(':'))
        return false;
    date = QDate(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    time = QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    // The calendar check is left to QDate and QTime: "2023-02-30 10:00:00" has the right shape and
    // still gives false.
    return date.isValid() && time.isValid();
}

QDateTime parseCanonical(const QString& text) {
    QDate date;
    QTime time;
    return canonicalDateTimeParts(text, date, time) ? QDateTime(date, time) : QDateTime();
}

} // namespace

// "yyyy-MM-dd hh:mm:ss", as every date-time read from SQLite comes: parsed by
// hand, since QDateTime::fromString costs more than reading the row.
bool canonicalDateTimeParts(const QString& text, QDate& date, QTime& time) {
    return canonicalParts(text.utf16(), text.size(), date, time);
}

bool canonicalDateTimeParts(const char* text, qsizetype size, QDate& date, QTime& time) {
    return canonicalParts(text, size, date, time);
}

QString sqlDateTimeText(const QDateTime& value) {
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    // The code below writes exactly four digits for the year, so 12000 would come out as "2000";
    // such years go to Qt's formatter.
    if (date.year() < 1000 || date.year() > 9999)
        return value.toString(kSqlDateTimeFormat);
    // Written by hand: every bound date-time passes here, and the locale's
    // formatter costs more than the statement that binds it.
    const QTime time = value.time();
    char16_t text[19];
    // Fills the field from its last digit backwards, padding with zeros: put(5, 3, 2) writes '3'
    // at 6, then '0' at 5.
    const auto put = [&text](int at, int number, int width) {
        for (int i = width - 1; i >= 0; --i, number /= 10)
            text[at + i] = char16_t(u'0' + number % 10);
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    // The 14 digits and 5 separators have filled all 19 places of the array, which starts
    // uninitialized. QString copies them, so the local buffer may end here. Fractions of a second
    // are dropped.
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

QDateTime parseDateTimeText(const QString& text) {
    const QString trimmed = text.trimmed();
    QDateTime parsed = parseCanonical(trimmed);
    if (parsed.isValid())
        return parsed;
    if (!parsed.isValid()) {
        // The blank is replaced in a copy, since "07.03.2024 14:05:09" also has one at index 10
        // and the display formats below need it unchanged.
        QString iso = trimmed;
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    }
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, kDisplayDateTimeFormat);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, QStringLiteral("dd.MM.yyyy hh:mm"));
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0));
    }
    // Text with a zone keeps its clock reading: "2024-03-07T12:00:00Z" gives 12:00 local time.
    return wallClock(parsed);
}

QString displayDateTimeText(const QDateTime& value) {
    return value.isValid() ? value.toString(kDisplayDateTimeFormat) : QString();
}

QVariant normalizedFieldValue(FieldType type, const QVariant& raw) {
    if (!raw.isValid() || raw.isNull())
        return {};
    const int id = raw.typeId();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return id == QMetaType::QString ? raw : textValue(raw);
    case FieldType::Integer:
        return id == QMetaType::Int ? raw : integerValue(raw.toLongLong());
    case FieldType::LargeInt:
        return id == QMetaType::LongLong ? raw : QVariant(raw.toLongLong());
    case FieldType::Float:
        return id == QMetaType::Double ? raw : QVariant(raw.toDouble());
    case FieldType::DateTime:
        if (raw.typeId() == QMetaType::QDateTime)
            return wallClock(raw.toDateTime());
        if (raw.typeId() == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        // Unreadable text gives an invalid QDateTime here, while assignedFieldValue raises for it.
        return parseDateTimeText(raw.toString());
    case FieldType::Blob:
        return raw.toByteArray();
    case FieldType::Unknown:
        break;
    }
    // Without a known field type the value keeps its own type, except that 64-bit integers are
    // narrowed when they fit an int, as for Integer.
    if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::ULongLong)
        return integerValue(raw.toLongLong());
    return raw;
}

QVariant assignedFieldValue(FieldType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return textValue(value);
    case FieldType::Integer:
        return integerFromVariant(value, false);
    case FieldType::LargeInt:
        return integerFromVariant(value, true);
    case FieldType::Float:
        return floatFromVariant(value);
    case FieldType::DateTime:
        return dateTimeFromVariant(value);
    case FieldType::Blob:
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return value;
}

QString fieldValueText(FieldType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    // The value's own type is tested too, so that a date-time in a field of Unknown type is also
    // shown in the display form.
    if (type == FieldType::DateTime || value.typeId() == QMetaType::QDateTime)
        return displayDateTimeText(value.toDateTime());
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as "0.3", where 17
    // digits would give 0.30000000000000004.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QVariant bindableValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return sqlDateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return sqlDateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
    return value;
}

bool sameFieldValue(const QVariant& a, const QVariant& b) {
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    // When one side is text, both are compared as text, so 5 equals "5" but not "5.0". Otherwise
    // QVariant compares numbers by value, so an int 5 equals a qlonglong 5.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a == b;
}

int characterCount(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A code point above U+FFFF takes two UTF-16 units, of which only the high surrogate is
        // counted: "a" followed by such a character has size 3 and count 2.
        if (!text.at(i).isLowSurrogate())
            ++count;
    }
    return count;
}
