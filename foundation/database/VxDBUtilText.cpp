// The SQL text reader behind WhereClauseOfSelect and the code page 850 umlaut
// routines.
#include "foundation/database/VxDBUtil.h"

#include "platform/core/LegacyText.h"

#include <QList>

namespace {

struct SqlToken {
    qsizetype start = 0;
    qsizetype stop = 0; // one past the token's last character
    int depth = 0;      // parenthesis depth: 0 is the statement itself
    QString word;       // upper-case keyword or name; empty for other tokens
    bool end = false;   // a ";" that ends the statement
};

qsizetype endOfQuoted(const QString& sql, qsizetype i, QChar close) {
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (sql.at(j) != close)
            continue;
        if (j + 1 < sql.size() && sql.at(j + 1) == close && close != QLatin1Char(']')) {
            ++j; // a doubled quote stands for itself
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The tokens of the statement; strings, quoted names and comments are skipped
// as whole tokens so that nothing inside them is taken for a keyword.
QList<SqlToken> tokenizeSql(const QString& sql) {
    QList<SqlToken> tokens;
    int depth = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? sql.size() : eol + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? sql.size() : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const qsizetype stop =
                endOfQuoted(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            tokens.append({i, stop, depth, {}, false});
            i = stop;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql.at(j)))
                ++j;
            tokens.append({i, j, depth, sql.mid(i, j - i).toUpper(), false});
            i = j;
        } else {
            if (c == QLatin1Char(')'))
                depth = qMax(0, depth - 1);
            tokens.append({i, i + 1, depth, {}, c == QLatin1Char(';') && depth == 0});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return tokens;
}

// Whether the token at index starts a clause that ends a WHERE clause.
bool startsClause(const QList<SqlToken>& tokens, qsizetype index) {
    const SqlToken& t = tokens.at(index);
    if (t.end)
        return true;
    if (t.depth != 0 || t.word.isEmpty())
        return false;
    static const QStringList single = {"WHERE", "HAVING", "UNION",     "PLAN",
                                       "LIMIT", "EXCEPT", "INTERSECT", "WINDOW"};
    if (single.contains(t.word))
        return true;
    const QString second = index + 1 < tokens.size() ? tokens.at(index + 1).word : QString();
    return (t.word == QLatin1String("GROUP") && second == QLatin1String("BY")) ||
           (t.word == QLatin1String("ORDER") && second == QLatin1String("BY")) ||
           (t.word == QLatin1String("FOR") && second == QLatin1String("UPDATE"));
}

QString unquotedName(const QString& text) {
    if (text.size() >= 2 && QStringLiteral("\"`[").contains(text.front()))
        return text.mid(1, text.size() - 2);
    return text;
}

const char kOemUmlauts[] = {'\x84', '\x94', '\x81', '\x8E', '\x99', '\x9A', '\xE1', '\x9D'};

} // namespace

QString WhereClauseOfSelect(const QString& sql) {
    const QList<SqlToken> tokens = tokenizeSql(sql);
    qsizetype where = 0;
    while (where < tokens.size() &&
           !(tokens.at(where).depth == 0 && tokens.at(where).word == QLatin1String("WHERE"))) {
        if (tokens.at(where).end)
            return {};
        ++where;
    }
    if (where == tokens.size())
        return {};
    qsizetype stop = sql.size();
    for (qsizetype i = where + 1; i < tokens.size(); ++i) {
        if (startsClause(tokens, i)) {
            stop = tokens.at(i).start;
            break;
        }
    }
    const qsizetype from = tokens.at(where).start;
    return sql.mid(from, stop - from).trimmed();
}

QString ReplaceColumnDefinition(const QString& createSql, const QString& column,
                                const QString& columnType) {
    const QList<SqlToken> tokens = tokenizeSql(createSql);
    bool definitionStarts = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens.at(i);
        const QChar symbol = t.word.isEmpty() ? createSql.at(t.start) : QChar();
        if (t.depth == 0 && symbol == QLatin1Char('(')) {
            definitionStarts = true;
            continue;
        }
        if (t.depth == 1 && symbol == QLatin1Char(',')) {
            definitionStarts = true;
            continue;
        }
        if (!definitionStarts)
            continue;
        definitionStarts = false;
        const QString name = unquotedName(createSql.mid(t.start, t.stop - t.start));
        if (t.depth != 1 || name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype j = i + 1;
        while (j < tokens.size() && tokens.at(j).depth >= 1 &&
               !(tokens.at(j).depth == 1 && createSql.at(tokens.at(j).start) == QLatin1Char(',') &&
                 tokens.at(j).word.isEmpty()))
            ++j;
        const qsizetype end = j < tokens.size() ? tokens.at(j).start : createSql.size();
        QString result = createSql;
        result.replace(t.stop, end - t.stop, QLatin1Char(' ') + columnType);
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
