#pragma once

#include <QByteArrayView>
#include <QString>

// Text of a Paradox table in the code page its header names (1252 and 850
// through our own tables, any other through iconv). An alpha value ends at its
// first zero byte; a memo may carry zeros at its end, which are no text.
QString decodeParadoxAlpha(QByteArrayView bytes, int codePage);
QString decodeParadoxMemo(QByteArrayView bytes, int codePage);
