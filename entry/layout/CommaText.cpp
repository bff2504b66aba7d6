/*
 * Cuts layout lines into fields and joins them back. SplitLayoutValues passes one position through
 * the helpers; each leaves it at the first character it did not use, where the next one carries
 * on. JoinLayoutValues quotes by the same blank test that ends a plain field, which keeps a
 * written value from being split when read.
 */
#include "entry/layout/CommaText.h"

namespace {

bool isBlankOrControl(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

void skipBlanks(const QString& text, qsizetype& pos) {
    while (pos < text.size() && isBlankOrControl(text[pos]))
        ++pos;
}

// Expects pos on the opening quote. "a""b" gives a"b, and without a closing quote the field runs
// to the end of the text.
QString readQuoted(const QString& text, qsizetype& pos) {
    QString value;
    ++pos; // the opening quote
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != QLatin1Char('"')) {
            value += c;
            continue;
        }
        if (pos < text.size() && text[pos] == QLatin1Char('"')) {
            value += c;
            ++pos;
            continue;
        }
        break;
    }
    return value;
}

// Takes no character when pos stands on a comma, so a,,b yields an empty middle field; the caller
// then steps over the comma, which keeps its loop moving.
QString readPlain(const QString& text, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < text.size() && text[pos] != QLatin1Char(',') && !isBlankOrControl(text[pos]))
        ++pos;
    return text.mid(start, pos - start);
}

bool needsQuotes(const QString& value) {
    for (const QChar c : value) {
        if (isBlankOrControl(c) || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    }
    return false;
}

} // namespace

QStringList SplitLayoutValues(const QString& Line) {
    // A NUL ends the line, as it ends the text the files were written from.
    const QString text = Line.left(Line.indexOf(QChar()));
    QStringList values;
    qsizetype pos = 0;
    skipBlanks(text, pos);
    while (pos < text.size()) {
        const bool quoted = text[pos] == QLatin1Char('"');
        values.append(quoted ? readQuoted(text, pos) : readPlain(text, pos));
        skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == QLatin1Char(',')) {
            ++pos;
            // A comma that ends the text opens an empty last field; one
            // followed by blanks does not.
            if (pos == text.size())
                values.append(QString());
            skipBlanks(text, pos);
        }
    }
    return values;
}

QString JoinLayoutValues(const QStringList& Values) {
    QStringList written;
    written.reserve(Values.size());
    for (const QString& value : Values) {
        if (!needsQuotes(value)) {
            written.append(value);
            continue;
        }
        QString quoted = value;
        // Doubling comes before the outer quotes are added, or those would be doubled too.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        written.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return written.join(QLatin1Char(','));
}
