#pragma once

#include <QString>
#include <QStringList>

// Comma text, the list form of stored settings and of the administrator's
// lists of accounts: items separated by commas; an item holding a blank, comma
// or double quote (or an empty item) is written in double quotes with inner
// quotes doubled. Reading also takes an unquoted blank as a separator.

// The items joined as comma text.
QString toCommaText(const QStringList& items);
// The items of a comma text: "a, \"b c\",,d e" gives a, b c, an empty item, d
// and e. Blanks around separators are skipped; an unclosed quote runs to the end.
QStringList fromCommaText(const QString& text);
