#include "platform/paradox/MemoBlobFile.h"

#include "platform/paradox/LittleEndian.h"

namespace {

constexpr qsizetype kPointerSize = 10;
constexpr qsizetype kBlockSize = 4096;
constexpr qsizetype kSingleHeaderSize = 9;
constexpr qsizetype kSubHeaderSize = 12;
constexpr qsizetype kSlotSize = 5;
constexpr qsizetype kSlotCount = 64;
constexpr quint32 kSingleBlockIndex = 0xFF;

MemoBlobValue failed(const QString& error) {
    MemoBlobValue value;
    value.error = error;
    return value;
}

MemoBlobValue found(QByteArrayView data) {
    MemoBlobValue value;
    value.data = data.toByteArray();
    value.isNull = false;
    return value;
}

MemoBlobValue readSingleBlock(QByteArrayView file, qsizetype offset, quint32 index,
                              qsizetype length) {
    if (index != kSingleBlockIndex)
        return failed(QStringLiteral("Der Block an Position %1 der Memo-Datei hält einen Wert, "
                                     "der Verweis nennt aber Platz %2.")
                          .arg(offset)
                          .arg(index));
    if (offset + kSingleHeaderSize > file.size())
        return failed(QStringLiteral("Der Kopf des Blocks an Position %1 liegt hinter dem Ende der "
                                     "Memo-Datei (%2 Bytes).")
                          .arg(offset)
                          .arg(file.size()));
    const qsizetype stored = littleEndian(file, offset + 3, 4);
    if (stored != length)
        return failed(QStringLiteral("Der Block an Position %1 der Memo-Datei nennt %2 Bytes, der "
                                     "Verweis im Datensatz %3 Bytes.")
                          .arg(offset)
                          .arg(stored)
                          .arg(length));
    const qsizetype start = offset + kSingleHeaderSize;
    if (length > file.size() - start)
        return failed(QStringLiteral("Der Wert an Position %1 (%2 Bytes) reicht über das Ende der "
                                     "Memo-Datei (%3 Bytes) hinaus.")
                          .arg(start)
                          .arg(length)
                          .arg(file.size()));
    return found(file.sliced(start, length));
}

MemoBlobValue readSubBlock(QByteArrayView file, qsizetype offset, quint32 index, qsizetype length) {
    if (index >= kSlotCount)
        return failed(QStringLiteral("Der Verweis nennt Platz %1 im Sammelblock an Position %2 der "
                                     "Memo-Datei; es gibt nur %3 Plätze.")
                          .arg(index)
                          .arg(offset)
                          .arg(kSlotCount));
    const qsizetype slot = offset + kSubHeaderSize + index * kSlotSize;
    if (slot + kSlotSize > file.size())
        return failed(
            QStringLiteral("Der Platz %1 des Sammelblocks an Position %2 liegt hinter dem "
                           "Ende der Memo-Datei (%3 Bytes).")
                .arg(index)
                .arg(offset)
                .arg(file.size()));
    const qsizetype sixteenths = static_cast<quint8>(file[slot + 1]);
    const qsizetype remainder = static_cast<quint8>(file[slot + 4]);
    if (sixteenths == 0)
        return failed(QStringLiteral("Der Platz %1 des Sammelblocks an Position %2 der Memo-Datei "
                                     "ist leer.")
                          .arg(index)
                          .arg(offset));
    const qsizetype stored = (sixteenths - 1) * 16 + remainder;
    if (stored != length)
        return failed(QStringLiteral("Der Platz %1 des Sammelblocks an Position %2 nennt %3 Bytes, "
                                     "der Verweis im Datensatz %4 Bytes.")
                          .arg(index)
                          .arg(offset)
                          .arg(stored)
                          .arg(length));
    const qsizetype start = offset + static_cast<quint8>(file[slot]) * qsizetype(16);
    const qsizetype firstData = offset + kSubHeaderSize + kSlotCount * kSlotSize;
    const qsizetype blockEnd = qMin(offset + kBlockSize, file.size());
    if (start < firstData || length > blockEnd - start)
        return failed(
            QStringLiteral("Der Wert auf Platz %1 des Sammelblocks an Position %2 liegt "
                           "nicht im Block oder hinter dem Ende der Memo-Datei (%3 Bytes).")
                .arg(index)
                .arg(offset)
                .arg(file.size()));
    return found(file.sliced(start, length));
}

} // namespace

MemoBlobValue readMemoBlobValue(QByteArrayView field, QByteArrayView blobFile) {
    if (field.size() < kPointerSize)
        return failed(QStringLiteral("Das Feld ist mit %1 Bytes zu kurz für einen Memo-Verweis.")
                          .arg(field.size()));
    const qsizetype leader = field.size() - kPointerSize;
    const quint32 pointer = littleEndian(field, leader, 4);
    const qsizetype length = littleEndian(field, leader + 4, 4);
    if (length == 0)
        return {};
    if (length <= leader)
        return found(field.first(length));

    const quint32 index = pointer & 0xFF;
    const qsizetype offset = pointer & 0xFFFFFF00;
    if (blobFile.isEmpty())
        return failed(QStringLiteral("Der Wert steht in der Memo-Datei (.mb), die fehlt oder leer "
                                     "ist."));
    // Block 0 is the file's header, never a value.
    if (offset == 0)
        return failed(QStringLiteral("Der Verweis zeigt auf den Kopf der Memo-Datei."));
    if (offset >= blobFile.size())
        return failed(QStringLiteral("Der Verweis zeigt auf Position %1, die Memo-Datei hat aber "
                                     "nur %2 Bytes.")
                          .arg(offset)
                          .arg(blobFile.size()));
    const int type = static_cast<quint8>(blobFile[offset]);
    if (type == 2)
        return readSingleBlock(blobFile, offset, index, length);
    if (type == 3)
        return readSubBlock(blobFile, offset, index, length);
    return failed(QStringLiteral("Der Block an Position %1 der Memo-Datei hat den Typ %2 und hält "
                                 "keinen Wert.")
                      .arg(offset)
                      .arg(type));
}
