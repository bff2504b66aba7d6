/*
 * Translates what a user typed for a field into a SQL condition. CreateFieldSearchStr splits the
 * entry at the OR word and passes each token to CreateSearchStrFromToken, which converts the
 * wildcards, answers the tests for empty and filled fields, strips a leading "!" and then picks a
 * builder by column type. An empty string means no condition all the way up, so a token without
 * one drops out of the OR list and a field without one adds no " AND ". Text patterns are escaped
 * first and quoted second, in searchLike.
 */
#include "archive/SearchExpressions.h"

#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/SqlTokenizer.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

enum SearchMode { smEqual = 0, smBeginsWith = 1, smContains = 2 };

const QString kPercent = QStringLiteral("%");

// "!", "%" and "_" belong to the set so that negation and wildcards survive the replacement in
// SearchTextToSql.
bool isPlainSearchChar(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '!' || u == '%' || u == '\\' || u == '_' || (u >= '0' && u <= '9') ||
           (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

int effectiveSearchMode(int mode) {
    if (mode >= smEqual && mode <= smContains)
        return mode;
    WriteErrorLog(QStringLiteral("Der Suchmodus %1 (admin.ini [DataBase] DefaultSearchMode) ist "
                                 "ungültig; gesucht wird mit \"beginnt mit\" (1).")
                      .arg(mode));
    return smBeginsWith;
}

// Memo columns and text columns wider than one character.
bool isTextColumn(const FieldDef& field) {
    return field.type == FieldType::Memo || (field.type == FieldType::String && field.size > 1);
}

// The dialect's searchLike on column with the escaped pattern quoted in place
// of its "?". A token that ends in a wildcard before an added one would double
// it: "%%" is one.
QString searchLike(const QString& column, QString pattern, bool wildcards,
                   const SqlDialect& dialect) {
    pattern.replace(QStringLiteral("%%"), kPercent);
    const QString escaped =
        wildcards ? dialect.wildcardPattern(pattern) : dialect.escapeLike(pattern);
    const QString sql = dialect.searchLike(column);
    // Only the first "?" token is replaced, and the dialect's text on both sides of it is kept;
    // the offsets refer to sql, which therefore stays unmodified.
    for (const SqlToken& token : tokenizeSql(sql)) {
        if (token.isSymbol('?'))
            return sql.left(token.start) + QuoteSqlString(escaped) + sql.mid(token.end);
    }
    return sql;
}

// The parentheses make NOT cover the whole condition, whatever operators it holds.
QString negated(bool negate, const QString& condition) {
    return negate ? QStringLiteral("NOT (%1)").arg(condition) : condition;
}

// "F = ''" compares trailing blanks on SQLite but not on MariaDB.
QString hasValue(const FieldDef& field) {
    if (!isTextColumn(field))
        return field.name + QStringLiteral(" IS NOT NULL");
    return QStringLiteral("(NOT (RTRIM(%1) = '') AND (%1 IS NOT NULL))").arg(field.name);
}

// Must stay the exact opposite of hasValue: text of blanks only and NULL are empty, and a column
// outside isTextColumn is empty only when NULL.
QString isEmpty(const FieldDef& field) {
    if (!isTextColumn(field))
        return field.name + QStringLiteral(" IS NULL");
    return QStringLiteral("(RTRIM(%1) = '' OR %1 IS NULL)").arg(field.name);
}

void reportNotANumber(const FieldDef& field, const QString& token) {
    ReportErrorFmt(rsFieldNotANumber, {field.name, token});
}

// The condition carries the parsed value written out again, not the typed text, so "007" becomes
// 7.
QString numberCondition(const FieldDef& field, const QString& token, bool negate) {
    bool ok = false;
    QString number;
    if (field.type == FieldType::Integer) {
        const qlonglong value = token.toLongLong(&ok);
        number = QString::number(value);
    } else {
        // "." or "," as the decimal separator, whatever the system's is.
        QString text = token;
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        // "1,5" is read as 1.5. "1.234,5" holds both signs, stays as it is, fails to parse and is
        // reported.
        if (comma >= 0 && !text.contains(QLatin1Char('.')))
            text[comma] = QLatin1Char('.');
        const double value = text.toDouble(&ok);
        ok = ok && std::isfinite(value);
        number = QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    if (!ok) {
        reportNotANumber(field, token);
        return {};
    }
    return field.name + (negate ? QStringLiteral(" != ") : QStringLiteral(" = ")) + number;
}

// The short date format of the locale; where it has a two-digit year, four
// digits too. A two-digit year lies within 50 years of today.
QDate readDate(const QString& text, const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(text, format);
    const bool twoDigitYear = !format.contains(QLatin1String("yyyy"));
    if (date.isValid() && twoDigitYear) {
        const int thisYear = QDate::currentDate().year();
        // Only the last two digits of the parsed year count. In 2030 "80" gives 2080, while "81"
        // gives 2081, more than 50 years ahead, and so 1981; in 2060 "05" gives 2005, 55 years
        // back, and so 2105.
        int year = thisYear - thisYear % 100 + date.year() % 100;
        if (year > thisYear + 50)
            year -= 100;
        else if (year <= thisYear - 50)
            year += 100;
        date.setDate(year, date.month(), date.day());
    }
    // Second try for a year typed in full: "dd.MM.yy" becomes "dd.MM.yyyy". Such a year is taken
    // as typed, without the 50-year shift.
    if (!date.isValid() && twoDigitYear) {
        QString fourDigits = format;
        fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        date = locale.toDate(text, fourDigits);
    }
    return date;
}

// The whole day: from its midnight up to the next one, a value at exactly
// midnight included.
QString dateCondition(const FieldDef& field, const QString& token, bool negate,
                      const SqlDialect& dialect, const QLocale& locale) {
    const QDate date = readDate(token.trimmed(), locale);
    if (!date.isValid())
        throw ESearchExpression(
            QStringLiteral("Datenfeld %1: \"%2\" ist kein gültiges Datum.").arg(field.name, token));
    // The upper bound is exclusive and comes from addDays, so month and year ends need no extra
    // case and times late in the day are still found.
    const QString day = QStringLiteral("(%1 >= %2 AND %1 < %3)")
                            .arg(field.name, dialect.dateTimeLiteral(QDateTime(date, QTime(0, 0))),
                                 dialect.dateTimeLiteral(QDateTime(date.addDays(1), QTime(0, 0))));
    return negate ? QStringLiteral("NOT ") + day : day;
}

std::optional<bool> booleanOfToken(const QString& token) {
    for (const char* text : {"T", "True", "1"}) {
        if (token.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* text : {"F", "False", "0"}) {
        if (token.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

QString textCondition(const FieldDef& field, bool multiSelect, const QString& token, bool negate,
                      const SqlDialect& dialect, const SearchSettings& settings) {
    const QString& f = field.name;
    const int mode = effectiveSearchMode(settings.DefaultSearchMode);
    // Whether "!" negates a multiple selection is left open: it is dropped.
    if (multiSelect && mode != smContains) {
        // The column holds its values separated by "; ", so a token is sought at the start and
        // behind each separator: "Rot" finds "Rot; Blau" and "Blau; Rot" but not "Dunkelrot".
        // Contains mode needs no such pair. Both texts go into one arg call, because a chained
        // second call would also replace a "%2" typed by the user.
        return QStringLiteral("(%1 OR %2)")
            .arg(searchLike(f, token + kPercent, true, dialect),
                 searchLike(f, QStringLiteral("%; ") + token + kPercent, true, dialect));
    }
    switch (mode) {
    case smEqual:
        return negated(negate, searchLike(f, token, false, dialect));
    case smContains:
        return negated(negate, searchLike(f, kPercent + token + kPercent, true, dialect));
    default:
        return negated(negate, searchLike(f, token + kPercent, true, dialect));
    }
}

} // namespace

bool isBooleanColumn(const FieldDef& field) {
    // The width matters for TINYINT: "tinyint(1)" is a Boolean, "TINYINT(4)" and plain "TINYINT"
    // are not.
    static const QRegularExpression boolean(
        QStringLiteral("^\\s*(BOOLEAN|BOOL|BIT|TINYINT\\s*\\(\\s*1\\s*\\))\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return boolean.match(field.declaredType).hasMatch();
}

SearchSettings SearchSettings::FromProgram() {
    SearchSettings settings;
    if (const auto configuration = program().Configuration()) {
        settings.SearchOperatorOR = configuration->SearchOperatorOR;
        settings.DefaultSearchMode = configuration->DefaultSearchMode;
        settings.SysChar2WildeCard = configuration->SysChar2WildeCard;
    }
    return settings;
}

QString WildcardsToSql(const QString& Text) {
    QString result = Text;
    result.replace(QLatin1Char('*'), QLatin1Char('%'));
    result.replace(QLatin1Char('?'), QLatin1Char('_'));
    return result;
}

QString SearchTextToSql(const QString& Text, bool SysChar2WildeCard) {
    // The wildcards are converted first, since "*" and "?" are outside the plain set and would
    // both become "_". With the flag set, "Müller-2*" gives "M_ller_2%".
    QString result = WildcardsToSql(Text);
    if (!SysChar2WildeCard)
        return result;
    // One wildcard per character, not per UTF-16 unit.
    QString replaced;
    for (const char32_t c : result.toUcs4()) {
        if (c < 0x80 && isPlainSearchChar(QChar(c)))
            replaced += QChar(c);
        else
            replaced += QLatin1Char('_');
    }
    return replaced;
}

QString CreateSearchStrFromToken(const FieldDef& Field, std::optional<bool> MultiSelect,
                                 const QString& Token, bool IgnoreFalse, const SqlDialect& Dialect,
                                 const SearchSettings& Settings) {
    if (Token.isEmpty())
        return {};
    if (!MultiSelect)
        WriteErrorLog(QStringLiteral("FCreateSearchStrFromToken: AVxDBField not assigned"));
    const bool multiSelect = MultiSelect.value_or(false);

    QString token = SearchTextToSql(Token, Settings.SysChar2WildeCard);
    const QString emptyMarker = rsEmptyValue.toString();
    // Tested on the whole converted token before "!" is stripped: "*" has become "%" and asks for
    // a filled field, "!*" has become "!%" and asks for an empty one.
    if (token == kPercent ||
        token.compare(QLatin1Char('!') + emptyMarker, Qt::CaseInsensitive) == 0)
        return hasValue(Field);
    if (token == QLatin1String("!%") || token.compare(emptyMarker, Qt::CaseInsensitive) == 0)
        return isEmpty(Field);

    const bool negate = token.startsWith(QLatin1Char('!'));
    if (negate)
        token.remove(0, 1);

    // Comes before the type switch, which would treat such a column as the small integer it is
    // stored as.
    if (isBooleanColumn(Field)) {
        // From the token, not from a current record; "!" does not apply.
        const std::optional<bool> value = booleanOfToken(token);
        if (!value || (IgnoreFalse && !*value))
            return {};
        return GetBoolFieldCondition(Field, *value);
    }
    switch (Field.type) {
    case FieldType::String:
        if (!isTextColumn(Field)) {
            // An unticked flag does not restrict the search.
            if (IgnoreFalse && token.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
                return {};
            // One character is compared as a whole, so neither DefaultSearchMode nor wildcards
            // apply.
            return negated(negate, searchLike(Field.name, token, false, Dialect));
        }
        return textCondition(Field, multiSelect, token, negate, Dialect, Settings);
    case FieldType::Memo:
        // Memos are searched as contains, whatever DefaultSearchMode says.
        return negated(negate, searchLike(Field.name, kPercent + token + kPercent, true, Dialect));
    case FieldType::Integer:
    case FieldType::Float:
        return numberCondition(Field, token, negate);
    case FieldType::DateTime:
        return dateCondition(Field, token, negate, Dialect, Settings.Locale);
    case FieldType::Unknown:
    case FieldType::LargeInt:
    case FieldType::Blob:
        break;
    }
    return {};
}

QString CreateFieldSearchStr(const FieldDef& Field, std::optional<bool> MultiSelect,
                             const QString& Entry, bool IgnoreFalse, const SqlDialect& Dialect,
                             const SearchSettings& Settings) {
    // The blanks belong to the separator, so "ORANGE" is not split; the letter case must match
    // too.
    const QString separator = QLatin1Char(' ') + Settings.SearchOperatorOR + QLatin1Char(' ');
    QString result;
    // An empty OR word would leave two blanks as the separator and split entries at them.
    if (Settings.SearchOperatorOR.isEmpty() || !Entry.contains(separator)) {
        result =
            CreateSearchStrFromToken(Field, MultiSelect, Entry, IgnoreFalse, Dialect, Settings);
    } else {
        QStringList parts;
        for (const QString& token : Entry.split(separator)) {
            const QString condition =
                CreateSearchStrFromToken(Field, MultiSelect, token, IgnoreFalse, Dialect, Settings);
            // "3 OR 5" on an integer column NR gives "((NR = 3) OR (NR = 5)) AND ". The outer
            // parentheses keep the OR from mixing with the AND that joins other fields.
            if (!condition.isEmpty())
                parts.append(QLatin1Char('(') + condition + QLatin1Char(')'));
        }
        if (!parts.isEmpty())
            result = QLatin1Char('(') + parts.join(QLatin1String(" OR ")) + QLatin1Char(')');
    }
    return result.isEmpty() ? result : result + QStringLiteral(" AND ");
}

QString GetBoolFieldCondition(const FieldDef& Field, bool Value) {
    QString condition = Field.name + QStringLiteral(" = ");
    // A declared Boolean is compared with a bare digit, a flag column with quoted text, since each
    // must match the form its column stores.
    if (isBooleanColumn(Field))
        return condition + (Value ? QLatin1Char('1') : QLatin1Char('0'));
    if (Field.type == FieldType::String)
        return condition + QuoteSqlString(SqlBoolText(Value));
    WriteErrorLog(
        QStringLiteral("The boolean field \"%1\" is not BOOLEAN or CHAR(1).").arg(Field.name));
    return condition;
}
