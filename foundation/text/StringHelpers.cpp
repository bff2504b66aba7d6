#include "foundation/text/StringHelpers.h"

#include <QLocale>

namespace {

// The first character of a text with its surrogate partner, if it has one.
qsizetype firstCharacterLength(const QString& text) {
    return text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
}

} // namespace

QString UpperFirstChar(const QString& text) {
    if (text.isEmpty())
        return text;
    const qsizetype length = firstCharacterLength(text);
    const QString first = text.left(length);
    QString upper = QLocale().toUpper(first);
    // Full case mapping may turn one character into two ("ß" -> "SS"); a first
    // character is replaced by one character only.
    if (upper.size() != length) {
        const char32_t simple = QChar::toUpper(first.toUcs4().constFirst());
        upper = QString::fromUcs4(&simple, 1);
    }
    return upper + text.mid(length);
}

QString CaptionToText(const QString& caption) {
    QString text = caption;
    text.remove(u'&');
    const qsizetype dots = text.indexOf(QLatin1String("..."));
    if (dots >= 0)
        text.remove(dots, 3);
    return text;
}

QString CountWithNoun(int count, const QString& singular, const QString& plural) {
    const bool one = count == 1 || count == -1;
    return QString::number(count) + u' ' + (one ? singular : plural);
}

QChar FirstChar(const QString& text) {
    return text.isEmpty() ? QChar(u' ') : text.front();
}

QChar LastChar(const QString& text) {
    return text.isEmpty() ? QChar(u' ') : text.back();
}

bool StrEndsWith(const QString& suffix, const QString& text) {
    return suffix.size() <= text.size() && text.endsWith(suffix, Qt::CaseSensitive);
}
