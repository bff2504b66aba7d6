/*
 * Cuts SQL text into tokens with their offsets and parenthesis depth, or copies the text without
 * its comments. Both functions walk the text once from left to right and ask the same helpers what
 * starts at the current character. A comment or a quoted part is then jumped over as a whole, so a
 * quote inside a comment or a comment mark inside quotes has no effect. A quote or comment that is
 * not closed runs to the end of the text and raises no error.
 */
#include "platform/data/SqlTokenizer.h"

namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Starts on the opening quote and returns the index just behind the closing one: for 'a''b' at
// index 0 that is 6. Brackets know no doubling, so "[a]]" ends at index 3.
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

// The end of the comment that starts at i: "--" and "#" (MariaDB's) run to the
// end of the line, "/*" to the next "*/"; -1 when no comment starts there.
qsizetype commentEnd(const QString& sql, qsizetype i) {
    const QChar c = sql.at(i);
    // At the last character next is a null QChar, so a lone "-" or "/" there begins no comment.
    const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || c == QLatin1Char('#')) {
        const qsizetype lineEnd = sql.indexOf(QLatin1Char('\n'), i);
        // The line break is not part of the comment; withoutSqlComments then finds white space
        // behind it and adds no blank.
        return lineEnd < 0 ? sql.size() : lineEnd;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
        return close < 0 ? sql.size() : close + 2;
    }
    return -1;
}

// The closing quote of a string or quoted name that starts with c; a null
// QChar when c starts none.
QChar closingQuote(QChar c) {
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
        return c;
    return c == QLatin1Char('[') ? QLatin1Char(']') : QChar();
}

} // namespace

// A quoted name fails this test even if it spells a keyword, since its kind is QuotedName.
bool SqlToken::isWord(const char* word) const {
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool SqlToken::isSymbol(char symbol) const {
    return kind == Symbol && text.size() == 1 && text.at(0) == QLatin1Char(symbol);
}

QString SqlToken::name() const {
    if (kind != QuotedName)
        return text;
    const QChar quote = text.at(0);
    const QChar close = quote == QLatin1Char('[') ? QLatin1Char(']') : quote;
    QString name = text.mid(1, text.size() - 2);
    if (quote != QLatin1Char('['))
        name.replace(QString(2, close), QString(close));
    return name;
}

QList<SqlToken> tokenizeSql(const QString& sql) {
    QList<SqlToken> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (const qsizetype afterComment = commentEnd(sql, i); afterComment >= 0) {
            i = afterComment;
        } else if (const QChar close = closingQuote(c); !close.isNull()) {
            const qsizetype end = skipQuoted(sql, i, close);
            const SqlToken::Kind kind =
                c == QLatin1Char('\'') ? SqlToken::String : SqlToken::QuotedName;
            tokens.append({kind, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (isWordStart(c)) {
            qsizetype end = i + 1;
            while (end < n && isWordPart(sql.at(end)))
                ++end;
            tokens.append({SqlToken::Word, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (c.isDigit()) {
            // Letters and dots belong to the number, so 1.5e3 is one token, while 1e-5 gives
            // three: 1e, - and 5.
            qsizetype end = i + 1;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('.')))
                ++end;
            tokens.append({SqlToken::Number, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else {
            // Lowered before the closing parenthesis is stored and raised after the opening one,
            // so both carry the depth outside them: in f(a) only a has depth 1. An unmatched ")"
            // leaves the depth at 0.
            if (c == QLatin1Char(')'))
                depth = qMax(0, depth - 1);
            tokens.append({SqlToken::Symbol, i, i + 1, depth, QString(c)});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return tokens;
}

QString withoutSqlComments(const QString& sql) {
    QString result;
    result.reserve(sql.size());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (const QChar close = closingQuote(c); !close.isNull()) {
            const qsizetype end = skipQuoted(sql, i, close);
            result += QStringView(sql).sliced(i, end - i);
            i = end;
        } else if (const qsizetype afterComment = commentEnd(sql, i); afterComment >= 0) {
            // A blank keeps apart the tokens that the comment separated.
            const bool spaced = (!result.isEmpty() && result.back().isSpace()) ||
                                (afterComment < n && sql.at(afterComment).isSpace());
            if (!spaced)
                result += QLatin1Char(' ');
            i = afterComment;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}
