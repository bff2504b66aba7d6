#include "mainwindow/transfer/HexText.h"

#include <QByteArray>
#include <QIODevice>

namespace {

int HexDigit(QChar Digit) {
    const char16_t c = Digit.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

} // namespace

int WriteHexToStream(const QString& HexText, QIODevice& Stream) {
    QByteArray bytes;
    bytes.reserve(HexText.size() / 2);
    for (qsizetype i = 0; i + 1 < HexText.size(); i += 2) {
        const int high = HexDigit(HexText[i]);
        const int low = HexDigit(HexText[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(char(high * 16 + low));
    }
    return int(qMax<qint64>(0, Stream.write(bytes)));
}

QString StreamToHex(QIODevice& Stream) {
    return QString::fromLatin1(Stream.readAll().toHex().toUpper());
}
