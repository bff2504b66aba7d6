#include "platform/paradox/ParadoxText.h"

#include "platform/core/LegacyText.h"

QString DecodeParadoxAlpha(QByteArrayView Bytes, int CodePage) {
    const qsizetype end = Bytes.indexOf('\0');
    return decodeCodePage((end < 0 ? Bytes : Bytes.first(end)).toByteArray(), CodePage);
}

QString DecodeParadoxMemo(QByteArrayView Bytes, int CodePage) {
    while (!Bytes.isEmpty() && Bytes.back() == '\0')
        Bytes.chop(1);
    return decodeCodePage(Bytes.toByteArray(), CodePage);
}
