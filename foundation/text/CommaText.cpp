/*
 * Turns a list of texts into one comma text and back. The writer quotes an item where needed and
 * doubles its inner quotes; the reader undoes both, so a written list comes back unchanged. An
 * empty list gives an empty text, and that reads as an empty list.
 */
#include "foundation/text/CommaText.h"

#include <algorithm>

namespace {

bool needsQuotes(const QString& item) {
    if (item.isEmpty())
        return true;
    // Tabs, line feeds and other control characters count as blanks, as in isBlank; the two tests
    // must agree, or an item written without quotes would be split on reading.
    return std::any_of(item.cbegin(), item.cend(), [](QChar c) {
        return c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"');
    });
}

bool isBlank(QChar c) {
    return c.unicode() <= ' ';
}

} // namespace

QString toCommaText(const QStringList& items) {
    QStringList parts;
    for (const QString& item : items) {
        if (!needsQuotes(item)) {
            parts.append(item);
            continue;
        }
        QString quoted = item;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(','));
}

QStringList fromCommaText(const QString& text) {
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(',') && !isBlank(text.at(i)))
                item += text.at(i++);
        }
        items.append(item);
        skipBlanks();
        // The comma is consumed together with the item before it, so one at the very end adds no
        // item: "a," gives just a. A last empty item is therefore written as a pair of quotes.
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}
