/*
 * Converts hexadecimal text to bytes on a device and back.
 */
#include "mainwindow/transfer/HexText.h"

#include "platform/core/HexDigit.h"

#include <QByteArray>
#include <QIODevice>

int WriteHexToStream(const QString& HexText, QIODevice& Stream) {
    QByteArray bytes;
    bytes.reserve(HexText.size() / 2);
    // "4F0" writes the single byte 0x4F, as the last digit has no partner.
    for (qsizetype i = 0; i + 1 < HexText.size(); i += 2) {
        const int high = HexDigitValue(HexText[i]);
        const int low = HexDigitValue(HexText[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.append(char(high * 16 + low));
    }
    // QIODevice reports a failed write as -1, which becomes 0 here.
    return int(qMax<qint64>(0, Stream.write(bytes)));
}

QString StreamToHex(QIODevice& Stream) {
    return QString::fromLatin1(Stream.readAll().toHex().toUpper());
}
