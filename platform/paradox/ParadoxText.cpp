#include "platform/paradox/ParadoxText.h"

#include "platform/core/LegacyText.h"

QString decodeParadoxAlpha(QByteArrayView bytes, int codePage) {
    const qsizetype end = bytes.indexOf('\0');
    return decodeCodePage((end < 0 ? bytes : bytes.first(end)).toByteArray(), codePage);
}

QString decodeParadoxMemo(QByteArrayView bytes, int codePage) {
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return decodeCodePage(bytes.toByteArray(), codePage);
}
