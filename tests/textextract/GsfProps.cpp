/*
 * Turns one line of gsf props output back into the value it shows, undoing quotes and escapes byte
 * by byte before decoding UTF-8.
 */
#include "GsfProps.h"

#include <QByteArray>

QString gsfValue(const QString& line) {
    QString value = line.mid(line.indexOf(QStringLiteral("= ")) + 2);
    if (!value.startsWith(QLatin1Char('"')))
        return value;
    const QByteArray raw = value.mid(1, value.size() - 2).toLatin1();
    QByteArray bytes;
    for (qsizetype k = 0; k < raw.size(); ++k) {
        if (raw[k] != '\\' || k + 1 == raw.size()) {
            bytes += raw[k];
        } else if (raw[k + 1] >= '0' && raw[k + 1] <= '7') {
            // Octal: \303\274 gives the bytes C3 BC, an ü.
            bytes += char(raw.mid(k + 1, 3).toInt(nullptr, 8));
            k += 3;
        } else {
            bytes += raw[++k];
        }
    }
    return QString::fromUtf8(bytes);
}
