// WhereClauseOfSelect and ReplaceColumnDefinition on the tokens of the data
// layer's SQL tokenizer, and the code page 850 umlaut routines.
#include "foundation/database/VxDBUtil.h"

#include "platform/core/LegacyText.h"
#include "platform/data/SqlTokenizer.h"

#include <QList>

namespace {

// A ";" that ends the statement.
bool endsStatement(const SqlToken& t) {
    // A semicolon inside parentheses has a higher depth and does not count.
    return t.depth == 0 && t.isSymbol(';');
}

// Whether the token at index starts a clause that ends a WHERE clause.
bool startsClause(const QList<SqlToken>& tokens, qsizetype index) {
    const SqlToken& t = tokens.at(index);
    if (endsStatement(t))
        return true;
    // Only words outside parentheses count, so the GROUP BY or ORDER BY of a subquery does not end
    // the outer WHERE clause.
    if (t.depth != 0 || t.kind != SqlToken::Word)
        return false;
    for (const char* word :
         {"WHERE", "HAVING", "UNION", "PLAN", "LIMIT", "EXCEPT", "INTERSECT", "WINDOW"}) {
        if (t.isWord(word))
            return true;
    }
    // The remaining clauses take two words, so the last token cannot start one, and there is no
    // next token to read.
    if (index + 1 >= tokens.size())
        return false;
    const SqlToken& second = tokens.at(index + 1);
    return (t.isWord("GROUP") && second.isWord("BY")) ||
           (t.isWord("ORDER") && second.isWord("BY")) ||
           (t.isWord("FOR") && second.isWord("UPDATE"));
}

// The conversions below go through this list one entry at a time over the whole text. The result
// for one entry must not equal a later entry, or it would be converted twice.
const char kOemUmlauts[] = {'\x84', '\x94', '\x81', '\x8E', '\x99', '\x9A', '\xE1', '\x9D'};

} // namespace

// Returns the clause with the word WHERE itself: "SELECT * FROM T WHERE A = 1 ORDER BY B" gives
// "WHERE A = 1". Without a WHERE outside parentheses the result is empty.
QString WhereClauseOfSelect(const QString& sql) {
    const QList<SqlToken> tokens = tokenizeSql(sql);
    qsizetype where = 0;
    while (where < tokens.size() &&
           !(tokens.at(where).depth == 0 && tokens.at(where).isWord("WHERE"))) {
        if (endsStatement(tokens.at(where)))
            return {};
        ++where;
    }
    if (where == tokens.size())
        return {};
    qsizetype stop = sql.size();
    for (qsizetype i = where + 1; i < tokens.size(); ++i) {
        if (startsClause(tokens, i)) {
            // Token positions are offsets into sql, so the cut is made there first and the
            // comments are removed from the piece afterwards.
            stop = tokens.at(i).start;
            break;
        }
    }
    // Without its comments: callers append conditions, which a trailing
    // comment would swallow.
    const qsizetype from = tokens.at(where).start;
    return withoutSqlComments(sql.mid(from, stop - from)).trimmed();
}

// With column "b" and type "VARCHAR(20)", "CREATE TABLE T (A INTEGER, B CHAR(5))" becomes "CREATE
// TABLE T (A INTEGER, B VARCHAR(20))". A column that is not found gives an empty result.
QString ReplaceColumnDefinition(const QString& createSql, const QString& column,
                                const QString& columnType) {
    const QList<SqlToken> tokens = tokenizeSql(createSql);
    bool definitionStarts = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        if (t.depth == 0 && t.isSymbol('(')) {
            definitionStarts = true;
            continue;
        }
        // The comma in NUMERIC(10, 2) has depth 2 and starts no new definition.
        if (t.depth == 1 && t.isSymbol(',')) {
            definitionStarts = true;
            continue;
        }
        if (!definitionStarts)
            continue;
        // Only the first token after the separator can be the column's name.
        definitionStarts = false;
        if (t.depth != 1 || t.name().compare(column, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype j = i + 1;
        while (j < tokens.size() && tokens.at(j).depth >= 1 &&
               !(tokens.at(j).depth == 1 && tokens.at(j).isSymbol(',')))
            ++j;
        // The old definition is replaced up to the next comma or the closing parenthesis, with NOT
        // NULL or a default, so columnType must contain whatever is to stay.
        const qsizetype end = j < tokens.size() ? tokens.at(j).start : createSql.size();
        QString result = createSql;
        result.replace(t.end, end - t.end, QLatin1Char(' ') + columnType);
        return result;
    }
    return {};
}

bool ContainsOemUmlauts(const QByteArray& text) {
    for (const char c : kOemUmlauts) {
        if (text.contains(c))
            return true;
    }
    return false;
}

QByteArray OemUmlautsToAnsi(const QByteArray& text) {
    QByteArray result = text;
    for (const char c : kOemUmlauts) {
        // Taking at(0) needs an encoded byte, so each entry must have a character in Windows-1252.
        const QByteArray ansi = encodeWindows1252(decodeCp850(QByteArray(1, c)));
        result.replace(c, ansi.at(0));
    }
    return result;
}

// Text read as Windows-1252 holds the code page 850 bytes as the characters
// that Windows-1252 gives them.
bool ContainsOemUmlauts(const QString& text) {
    for (const char c : kOemUmlauts) {
        if (text.contains(decodeWindows1252(QByteArray(1, c))))
            return true;
    }
    return false;
}

QString OemUmlautsToAnsi(const QString& text) {
    QString result = text;
    for (const char c : kOemUmlauts)
        result.replace(decodeWindows1252(QByteArray(1, c)), decodeCp850(QByteArray(1, c)));
    return result;
}
