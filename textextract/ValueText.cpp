/*
 * Turns a QVariant into display text by branching on its stored type. Floating-point values from
 * both public functions meet in numberText, which rounds once through Qt's exponent format and
 * then places digits and comma by hand, so the system locale has no influence. Types without a
 * branch of their own fall back to QVariant's conversion.
 */
#include "textextract/ValueText.h"

#include "platform/core/LegacyText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

constexpr int DoubleDigits = 15;
constexpr int SingleDigits = 7;
constexpr int SmallestFixedExponent = -5; // 0,00001

// General number form: the shortest text of the value rounded to the given
// significant digits (QLocale::FloatingPointShortest: as many as the value
// needs to read back), fixed while it needs at most fixedDigits before the
// comma, else with an exponent.
QString numberText(double value, int digits, int fixedDigits) {
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    // "d.ddddde±x": the digits rounded once, then laid out.
    const int precision = digits == QLocale::FloatingPointShortest ? digits : digits - 1;
    // Rounding comes before the exponent is read because it can carry: at 7 digits 9.99999999
    // becomes "1.000000e+01", so exponent 1 and mantissa "1" give "10".
    const QString scientific = QString::number(std::fabs(value), 'e', precision);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    QString mantissa = scientific.left(e).remove(QLatin1Char('.'));
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    QString text;
    // With fixedDigits 15, 1E14 is still written out while 1E15 takes the exponent form.
    if (exponent >= fixedDigits || exponent < SmallestFixedExponent) {
        text = mantissa.left(1);
        if (mantissa.size() > 1)
            text += QLatin1Char(',') + mantissa.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // For 0.00012 the exponent is -4, so three zeros go between the comma and the mantissa
        // "12".
        text = QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    } else if (mantissa.size() <= exponent + 1) {
        text = mantissa + QString(exponent + 1 - mantissa.size(), QLatin1Char('0'));
    } else {
        // 1234.5 has mantissa "12345" and exponent 3, so four digits stand before the comma.
        text = mantissa.left(exponent + 1) + QLatin1Char(',') + mantissa.mid(exponent + 1);
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid())
        return {};
    const QTime time = value.time();
    // Milliseconds are not tested, so half a second past midnight still gives the date alone.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return value.toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return decodeWindows1252(value.toByteArray());
    // The char types are listed here so that they print as numbers, not as characters.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Float:
        // Widening 0.1f to double exposes digits such as 0.100000001; rounding to 7 brings back
        // "0,1".
        return numberText(double(value.toFloat()), SingleDigits, SingleDigits);
    case QMetaType::Double:
        return numberText(value.toDouble(), DoubleDigits, DoubleDigits);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

QString shortestNumberText(double value) {
    // DoubleDigits only limits the exponent here, so a 17-digit mantissa can still appear in fixed
    // form.
    return numberText(value, QLocale::FloatingPointShortest, DoubleDigits);
}
