#pragma once

#include <QByteArrayView>

// An unsigned number of Size bytes (at most 4) stored least significant byte
// first at At, as the Paradox files keep their numbers; At + Size must lie
// within Bytes.
inline quint32 littleEndian(QByteArrayView Bytes, qsizetype At, int Size) {
    quint32 value = 0;
    for (int i = Size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(Bytes[At + i]);
    return value;
}
