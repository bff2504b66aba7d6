/*
 * Turns numbers, dates and other values into text, with the separators and names of the default
 * locale. A float pattern is cut into sections, one is chosen by the sign of the value, and
 * FormatSection() writes the magnitude through it; the caller deals with the minus. A date pattern
 * is read from left to right, each run of a letter being translated to a Qt token and formatted by
 * itself. StandardValueText() needs no pattern and goes by the type of the value.
 */
#include "mainwindow/transfer/ValueText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The default locale without thousands separators, for numbers written without a pattern.
QLocale NumberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Pattern sections split at ";" outside quoted text.
QStringList Sections(const QString& Pattern) {
    // Starts with one section, so even an empty pattern has a section 0.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : Pattern) {
        // Inside quotes only the same quote character ends the text; the other kind and ";" are
        // ordinary characters.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        // The quotes are copied as well, since FormatSection() needs them to tell literal text
        // from digit places.
        sections.last().append(c);
    }
    return sections;
}

QString GroupThousands(const QString& Digits, const QString& Separator) {
    QString grouped;
    for (qsizetype i = 0; i < Digits.size(); ++i) {
        // A separator goes where the number of digits left is a multiple of three: "1234567" gets
        // one before the 2 and one before the 5.
        if (i > 0 && (Digits.size() - i) % 3 == 0)
            grouped += Separator;
        grouped += Digits[i];
    }
    return grouped;
}

// Expects a magnitude without sign. One pass counts the digit places and collects the literals,
// those before the first place as prefix and later ones as suffix; then the number is rounded and
// fitted between them.
QString FormatSection(double Magnitude, const QString& Section) {
    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decDigits = 0;
    bool seenDigit = false, inDecimals = false, thousands = false;
    QChar quote;
    for (const QChar c : Section) {
        QString literal;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal = c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            seenDigit = true;
            if (inDecimals) {
                ++decDigits;
                // "#" adds a decimal place but no required zero, so "0.0#" has two places of which
                // one is always written.
                decZeros += c == u'0' ? 1 : 0;
            } else {
                intZeros += c == u'0' ? 1 : 0;
            }
        } else if (c == u'.' && !inDecimals) {
            // The point counts as a digit place, so literals after it belong to the suffix. A
            // second point is a literal.
            inDecimals = seenDigit = true;
        } else if (c == u',' && !inDecimals) {
            thousands = true;
        } else {
            literal = c;
        }
        (seenDigit ? suffix : prefix) += literal;
    }
    // A section without any digit place is fixed text, and the number is not written.
    if (!seenDigit)
        return prefix;

    const QLocale locale;
    // QString::number() writes "." in every locale, so the text can be split there; the locale's
    // own decimal point is put in at the end.
    const QString fixed = QString::number(Magnitude, 'f', decDigits);
    QString integer = fixed.section(u'.', 0, 0);
    QString fraction = fixed.section(u'.', 1, 1);
    // Drops zeros that only "#" places asked for: 2.5 through "0.0#" is first "2.50", then "2.5".
    while (fraction.size() > decZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a "0" before the point a lone zero is left out: 0.5 through "#.##" starts with the
    // decimal point.
    if (integer == u"0" && intZeros == 0)
        integer.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 7 through "0,000"
    // becomes "0007" and then gets its separator after the first zero.
    while (integer.size() < intZeros)
        integer.prepend(u'0');
    if (thousands)
        integer = GroupThousands(integer, locale.groupSeparator());
    QString text = prefix + integer;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return text + suffix;
}

} // namespace

QString FormatFloatPattern(double Value, const QString& Pattern) {
    if (!std::isfinite(Value))
        return NumberLocale().toString(Value);
    const QStringList sections = Sections(Pattern);
    const auto section = [&sections](int Index) {
        // A section left out and one left empty both read as empty, and the value then falls back
        // to section 0.
        return Index < sections.size() ? sections[Index] : QString();
    };
    // With the pattern 0.00;(0.00);"none" the value 0 gives none, and -1.5 gives 1.50 in brackets.
    if (Value == 0 && !section(2).isEmpty())
        return FormatSection(0, section(2));
    if (Value < 0 && !section(1).isEmpty())
        return FormatSection(-Value, section(1));
    const QString text = FormatSection(std::abs(Value), section(0));
    // The minus depends on the written text, not on the value: -0.001 through "0.00" rounds to
    // zeros and gets no sign, while -1.5 does.
    const bool anyDigit =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
    return Value < 0 && anyDigit ? u'-' + text : text;
}

QString FormatDateTimePattern(const QDateTime& Value, const QString& Pattern) {
    const QLocale locale;
    QString text;
    // True while the last token written was an hour, so that "m" can mean minutes. Quoted text,
    // am/pm and plain characters leave it alone: in "hh:mm" the colon does not break the link.
    bool afterHour = false;
    for (qsizetype i = 0; i < Pattern.size();) {
        const QChar c = Pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = Pattern.indexOf(c, i + 1);
            // Text with no closing quote runs to the end of the pattern, and the loop then stops.
            const qsizetype stop = end < 0 ? Pattern.size() : end;
            text += Pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Has to come before the letter runs, or the "m" in it would be taken for a month or
        // minutes.
        if (Pattern.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            text += locale.toString(Value.time(), QStringLiteral("AP"));
            i += 5;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < Pattern.size() && Pattern[i + run].toLower() == lower)
            ++run;
        QString token;
        bool hour = false;
        switch (lower.unicode()) {
        // Five or more letters write a whole date in the locale's form directly and leave token
        // empty; up to four become a Qt day token.
        case u'd':
            if (run >= 6)
                text += locale.toString(Value.date(), QLocale::LongFormat);
            else if (run == 5)
                text += locale.toString(Value.date(), QLocale::ShortFormat);
            else
                token = QString(run, u'd');
            break;
        case u'm':
            // Three or more letters are a month name even after an hour; Qt writes months as "M"
            // and minutes as "m".
            if (run >= 3)
                token = QString(qMin<qsizetype>(run, 4), u'M');
            else
                token = QString(run, afterHour ? u'm' : u'M');
            break;
        case u'y':
            token = run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
            token = run == 1 ? QStringLiteral("H") : QStringLiteral("HH");
            hour = true;
            break;
        case u'n':
            token = run == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            break;
        case u's':
            token = run == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            break;
        case u'z':
            token = run < 3 ? QStringLiteral("z") : QStringLiteral("zzz");
            break;
        default:
            // The run was matched without case but is copied from the pattern, so its spelling is
            // kept.
            text += Pattern.mid(i, run);
            i += run;
            continue;
        }
        if (!token.isEmpty())
            text += locale.toString(Value, token);
        afterHour = hour;
        i += run;
    }
    return text;
}

QString StandardValueText(const QVariant& Value) {
    switch (Value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float:
    case QMetaType::Double:
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written like 0.3.
        return NumberLocale().toString(Value.toDouble(), 'g', 15);
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime when = Value.toDateTime();
        const QLocale locale;
        QString text = locale.toString(when.date(), QLocale::ShortFormat);
        // The comparison includes milliseconds, so half a second past midnight still writes a
        // time, 00:00:00.
        if (when.time() != QTime(0, 0))
            text += u' ' + locale.toString(when.time(), QStringLiteral("HH:mm:ss"));
        return text;
    }
    default:
        return Value.toString();
    }
}
