#pragma once

#include <QChar>

// The value of a hexadecimal digit (either case), -1 for any other character.
inline int HexDigitValue(QChar Digit) {
    const char16_t c = Digit.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}
