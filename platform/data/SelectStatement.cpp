#include "platform/data/SelectStatement.h"

#include <QList>

namespace {

struct Token {
    enum Kind { Word, QuotedName, String, Number, Symbol };
    Kind kind;
    qsizetype start;
    qsizetype end; // one past the last character
    int depth;     // parentheses around the token
    QString text;

    bool isWord(const char* word) const {
        return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(char symbol) const {
        return kind == Symbol && text.size() == 1 && text.at(0) == QLatin1Char(symbol);
    }
    bool isName() const { return kind == Word || kind == QuotedName; }
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

qsizetype skipQuoted(const QString& sql, qsizetype i, QChar close) {
    for (++i; i < sql.size(); ++i) {
        if (sql.at(i) != close)
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == close && close != QLatin1Char(']')) {
            ++i; // a doubled quote stands for itself
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

// The tokens of the statement; comments and white space are dropped.
QList<Token> tokenize(const QString& sql) {
    QList<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = skipQuoted(sql, i, c);
            tokens.append({Token::String, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = skipQuoted(sql, i, close);
            tokens.append({Token::QuotedName, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (isWordStart(c)) {
            qsizetype end = i + 1;
            while (end < n && isWordPart(sql.at(end)))
                ++end;
            tokens.append({Token::Word, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (c.isDigit()) {
            qsizetype end = i + 1;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('.')))
                ++end;
            tokens.append({Token::Number, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else {
            if (c == QLatin1Char(')'))
                depth = qMax(0, depth - 1);
            tokens.append({Token::Symbol, i, i + 1, depth, QString(c)});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return tokens;
}

bool isClauseKeyword(const Token& token) {
    static const char* const keywords[] = {
        "WHERE",     "ORDER",  "LIMIT", "GROUP",  "HAVING",  "UNION", "JOIN",         "INNER",
        "LEFT",      "RIGHT",  "FULL",  "CROSS",  "NATURAL", "ON",    "USING",        "WINDOW",
        "INTERSECT", "EXCEPT", "FOR",   "OFFSET", "LOCK",    "AS",    "STRAIGHT_JOIN"};
    for (const char* keyword : keywords) {
        if (token.isWord(keyword))
            return true;
    }
    return false;
}

QString unquotedName(const Token& token) {
    if (token.kind != Token::QuotedName)
        return token.text;
    const QChar quote = token.text.at(0);
    const QChar close = quote == QLatin1Char('[') ? QLatin1Char(']') : quote;
    QString name = token.text.mid(1, token.text.size() - 2);
    if (quote != QLatin1Char('['))
        name.replace(QString(2, close), QString(close));
    return name;
}

// "x.NAME DESC" -> "NAME DESC"; "2" stays; anything else cannot be lifted.
QString liftedOrderTerm(const QList<Token>& term) {
    qsizetype count = term.size();
    QString direction;
    if (count > 1 && (term.last().isWord("ASC") || term.last().isWord("DESC"))) {
        direction = QLatin1Char(' ') + term.last().text.toUpper();
        --count;
    }
    if (count == 1 && term.first().kind == Token::Number)
        return term.first().text + direction;
    if (count == 0 || count % 2 == 0)
        return {};
    for (qsizetype i = 0; i < count; ++i) {
        const bool ok = i % 2 == 0 ? term.at(i).isName() : term.at(i).isSymbol('.');
        if (!ok)
            return {};
    }
    return term.at(count - 1).text + direction;
}

QStringList liftedOrderColumns(const QList<Token>& orderTokens) {
    QStringList columns;
    QList<Token> term;
    const auto flush = [&] {
        const QString lifted = liftedOrderTerm(term);
        columns.append(lifted);
        term.clear();
        return !lifted.isEmpty();
    };
    for (const Token& token : orderTokens) {
        if (token.depth == 0 && token.isSymbol(',')) {
            if (!flush())
                return {};
        } else {
            term.append(token);
        }
    }
    if (!flush())
        return {};
    return columns;
}

} // namespace

SelectStatement SelectStatement::parse(const QString& sql) {
    SelectStatement s;
    s.m_text = sql.trimmed();
    while (s.m_text.endsWith(QLatin1Char(';')))
        s.m_text = s.m_text.chopped(1).trimmed();
    s.m_body = s.m_text;

    const QList<Token> tokens = tokenize(s.m_text);
    QList<Token> top;
    for (const Token& token : tokens) {
        if (token.depth == 0)
            top.append(token);
    }

    bool compound = false;
    bool grouped = false;
    qsizetype fromIndex = -1;
    qsizetype orderIndex = -1;
    for (qsizetype i = 0; i < top.size(); ++i) {
        const Token& t = top.at(i);
        if (t.isWord("LIMIT") || t.isWord("FETCH"))
            s.m_hasLimit = true;
        else if (t.isWord("UNION") || t.isWord("INTERSECT") || t.isWord("EXCEPT"))
            compound = true;
        else if (t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("DISTINCT"))
            grouped = true;
        else if (t.isWord("FROM") && fromIndex < 0)
            fromIndex = i;
        else if (t.isWord("ORDER") && i + 1 < top.size() && top.at(i + 1).isWord("BY"))
            orderIndex = i;
    }

    // An ORDER BY that goes with a LIMIT stays where it is.
    if (orderIndex >= 0 && !s.m_hasLimit) {
        const qsizetype termsStart = top.at(orderIndex + 1).end;
        s.m_body = s.m_text.left(top.at(orderIndex).start).trimmed();
        s.m_orderBy = s.m_text.mid(termsStart).trimmed();
        QList<Token> orderTokens;
        for (const Token& token : tokens) {
            if (token.start >= termsStart)
                orderTokens.append({token.kind, token.start, token.end, token.depth, token.text});
        }
        s.m_orderByColumns = liftedOrderColumns(orderTokens);
    }

    if (top.isEmpty() || !top.first().isWord("SELECT") || fromIndex < 0)
        return s;

    const QList<Token> selectList = top.mid(1, fromIndex - 1);
    s.m_selectsAll = (selectList.size() == 1 && selectList.at(0).isSymbol('*')) ||
                     (selectList.size() == 3 && selectList.at(0).isName() &&
                      selectList.at(1).isSymbol('.') && selectList.at(2).isSymbol('*'));

    if (compound || grouped || fromIndex + 1 >= top.size())
        return s;
    const Token& table = top.at(fromIndex + 1);
    if (!table.isName() || isClauseKeyword(table))
        return s;
    qsizetype next = fromIndex + 2;
    if (next < top.size() && top.at(next).isWord("AS"))
        ++next;
    if (next < top.size() && top.at(next).isName() && !isClauseKeyword(top.at(next)))
        ++next; // an alias
    const bool ends = next >= top.size() || top.at(next).isWord("WHERE") ||
                      top.at(next).isWord("ORDER") || top.at(next).isWord("LIMIT");
    if (ends)
        s.m_singleTable = unquotedName(table);
    return s;
}
