#pragma once

#include "platform/core/Exception.h"
#include "platform/data/DbConnection.h"

#include <QLocale>
#include <QString>

#include <optional>

class SqlDialect;

// The search language of one field entry in the search mask and the SQL
// condition it gives for the document query (docs/archive-database.md,
// "Search expressions"). An entry is tokens separated by the OR word between
// blanks; a token may hold "*" or "%" (any characters) and "?" or "_" (one
// character), may start with "!" (not), and "<<LEER>>" stands for an empty
// field. Values reach the SQL text only through QuoteSqlString, text patterns
// through the dialect's searchLike with every character literal except the
// token's own wildcards.

// A date that a search entry cannot read; the search fails with it.
class ESearchExpression : public Exception {
public:
    using Exception::Exception;
};

// The settings of the search language (admin.ini [DataBase]) and the locale
// that reads dates and numbers.
struct SearchSettings {
    QString SearchOperatorOR = QStringLiteral("OR");
    // 0 equal, 1 begins with, 2 contains; any other value acts as 1 (logged).
    int DefaultSearchMode = 1;
    // Every character of a token outside blank, "!", "%", "_", "\", 0-9, A-Z
    // and a-z becomes the one-character wildcard.
    bool SysChar2WildeCard = false;
    // Its short date format reads dates.
    QLocale Locale = QLocale::system();

    // From program().Configuration(), the defaults while none is set.
    static SearchSettings FromProgram();
};

// Every "*" becomes "%", then every "?" "_".
QString WildcardsToSql(const QString& Text);
// WildcardsToSql, then with SysChar2WildeCard every character outside the
// plain set (SearchSettings::SysChar2WildeCard) becomes "_".
QString SearchTextToSql(const QString& Text, bool SysChar2WildeCard);

// The condition of one token on one column; empty when the token gives none.
// MultiSelect is the field definition's; nullopt when the field has no
// definition (logged; searched as a field without multiple selection).
// IgnoreFalse makes "F" on a one-character flag give no condition. An invalid
// number is reported to the user and gives no condition; an invalid date
// raises ESearchExpression.
QString CreateSearchStrFromToken(const FieldDef& Field, std::optional<bool> MultiSelect,
                                 const QString& Token, bool IgnoreFalse, const SqlDialect& Dialect,
                                 const SearchSettings& Settings);

// The condition of a whole entry on one column followed by " AND ", or empty
// when the entry gives none: the conditions of its tokens joined with OR. The
// caller puts the parts of all fields behind "WHERE " and removes the last
// " AND ".
QString CreateFieldSearchStr(const FieldDef& Field, std::optional<bool> MultiSelect,
                             const QString& Entry, bool IgnoreFalse, const SqlDialect& Dialect,
                             const SearchSettings& Settings = SearchSettings::FromProgram());

// The condition of a Boolean check box: "F = 'T'" or "F = 'F'" for a text
// column (a one-character flag), "F = 1" or "F = 0" for a Boolean column; for
// any other column the error log gets a line and the text stays "F = ".
QString GetBoolFieldCondition(const FieldDef& Field, bool Value);

// The engines keep Boolean columns as small integers; the data layer tells
// them from numbers by their declared type only.
bool isBooleanColumn(const FieldDef& field);
