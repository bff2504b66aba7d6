#include "platform/data/SqlTokenizer.h"

namespace {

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

} // namespace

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
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = skipQuoted(sql, i, c);
            tokens.append({SqlToken::String, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = skipQuoted(sql, i, close);
            tokens.append({SqlToken::QuotedName, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (isWordStart(c)) {
            qsizetype end = i + 1;
            while (end < n && isWordPart(sql.at(end)))
                ++end;
            tokens.append({SqlToken::Word, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (c.isDigit()) {
            qsizetype end = i + 1;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('.')))
                ++end;
            tokens.append({SqlToken::Number, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else {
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
