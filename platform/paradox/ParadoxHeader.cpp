#include "platform/paradox/ParadoxHeader.h"

#include "platform/paradox/LittleEndian.h"
#include "platform/paradox/PxlibApi.h"

#include <QSet>

namespace {

// Offsets in the fixed part of the header.
constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kBlockSizeKb = 0x05;
constexpr int kNumRecords = 0x06;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kLastBlock = 0x10;
constexpr int kNumFields = 0x21;
// The encryption key: at 0x25, or in the long header 0xFF00FF00 there and
// the key at 0x5C. pxlib takes any other value as a key.
constexpr int kEncryptionShort = 0x25;
constexpr int kEncryptionLong = 0x5C;
constexpr quint32 kKeyInLongHeader = 0xFF00FF00;
constexpr int kFileVersion = 0x39;
// The field list (type and length per field) follows the fixed part; tables
// of version 4 and later have a longer fixed part.
constexpr int kFieldsShort = 0x58;
constexpr int kFieldsLong = 0x78;
constexpr int kBcdLength = 17;
constexpr int kMaxBcdDecimals = 32;
// nextBlock, prevBlock, addDataSize in front of every data block.
constexpr int kBlockHead = 6;

bool validBlockSize(int kb) {
    return (kb >= 1 && kb <= 4) || kb == 8 || kb == 16 || kb == 32;
}

bool knownType(int type) {
    switch (type) {
    case pxfAlpha:
    case pxfDate:
    case pxfShort:
    case pxfLong:
    case pxfCurrency:
    case pxfNumber:
    case pxfLogical:
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic:
    case pxfTime:
    case pxfTimestamp:
    case pxfAutoInc:
    case pxfBCD:
    case pxfBytes:
        return true;
    default:
        return false;
    }
}

// pxlib knows versions 3 to 12 (Paradox 3.0 to 7); it reads the longer fixed
// part only from version 5 on.
bool knownVersion(int version) {
    return version >= 3 && version <= 12;
}

// Only these two are tables; the other file types are indexes, which pxlib
// opens without building the list of data blocks that reading records needs.
bool dataTable(int type) {
    return type == pxfFileTypIndexDB || type == pxfFileTypNonIndexDB;
}

int fieldListStart(QByteArrayView file) {
    return quint8(file[kFileVersion]) >= 5 ? kFieldsLong : kFieldsShort;
}

// pxlib takes the key from 0x25, and from the longer fixed part when 0x25
// holds 0xFF00FF00.
bool encrypted(QByteArrayView file) {
    const quint32 key = littleEndian(file, kEncryptionShort, 4);
    if (key != kKeyInLongHeader)
        return key != 0;
    return fieldListStart(file) != kFieldsLong || littleEndian(file, kEncryptionLong, 4) != 0;
}

// The data block that starts at this offset of the file; -1 when it does not
// begin in the file.
qint64 blockStart(QByteArrayView file, int headerSize, int blockSize, int block) {
    const qint64 at = headerSize + qint64(block - 1) * blockSize;
    return at + kBlockHead > file.size() ? -1 : at;
}

// pxlib follows the whole chain when it opens the table, a block number read
// as a signed 16-bit number, until one is not positive: a chain that returns
// into itself would keep it busy for ever.
bool chainLoops(QByteArrayView file, int headerSize, int blockSize) {
    QSet<int> seen;
    int block = qint16(littleEndian(file, kFirstBlock, 2));
    while (block > 0) {
        if (seen.contains(block))
            return true;
        seen.insert(block);
        const qint64 at = blockStart(file, headerSize, blockSize, block);
        if (at < 0)
            return false; // pxlib stops with an error there
        block = qint16(littleEndian(file, int(at), 2));
    }
    return false;
}

// The records of the block chain as far as the blocks the header claims and
// the file holds.
qint64 recordsInBlocks(QByteArrayView file, int headerSize, int blockSize, int recordSize,
                       qint64 blocksInFile) {
    qint64 records = 0;
    QSet<quint32> seen;
    quint32 block = littleEndian(file, kFirstBlock, 2);
    while (block >= 1 && block <= blocksInFile && !seen.contains(block)) {
        seen.insert(block);
        const qint64 at = blockStart(file, headerSize, blockSize, int(block));
        if (at < 0)
            break;
        const auto addDataSize = qint16(littleEndian(file, int(at) + 4, 2));
        if (addDataSize >= 0)
            records +=
                qMin<qint64>(addDataSize / recordSize + 1, (blockSize - kBlockHead) / recordSize);
        block = littleEndian(file, int(at), 2);
    }
    return records;
}

QString checkFields(QByteArrayView file, int headerSize, int recordSize) {
    const int fieldCount = int(littleEndian(file, kNumFields, 2));
    const int start = fieldListStart(file);
    if (fieldCount == 0)
        return QStringLiteral("Der Kopf nennt keine Felder.");
    if (start + 2 * fieldCount > headerSize)
        return QStringLiteral("Der Kopf nennt %1 Felder, mehr als er fasst.").arg(fieldCount);
    int length = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = quint8(file[start + 2 * i]);
        const int size = quint8(file[start + 2 * i + 1]);
        if (!knownType(type))
            return QStringLiteral("Das Feld %1 hat den unbekannten Typ %2.").arg(i + 1).arg(type);
        // A BCD field is 17 bytes long; the header gives its decimals.
        if (type == pxfBCD) {
            if (size > kMaxBcdDecimals)
                return QStringLiteral("Das BCD-Feld %1 nennt %2 Nachkommastellen.")
                    .arg(i + 1)
                    .arg(size);
            length += kBcdLength;
            continue;
        }
        if (size == 0)
            return QStringLiteral("Das Feld %1 hat die Länge 0.").arg(i + 1);
        length += size;
    }
    if (length > recordSize)
        return QStringLiteral("Die Felder sind mit %1 Bytes länger als der Datensatz (%2 Bytes).")
            .arg(length)
            .arg(recordSize);
    return {};
}

QString checkFixedPart(QByteArrayView file, ParadoxHeaderCheck& check) {
    if (file.size() < kFieldsShort)
        return QStringLiteral("Die Datei ist mit %1 Bytes kürzer als ein Tabellenkopf.")
            .arg(file.size());
    const int recordSize = int(littleEndian(file, kRecordSize, 2));
    const int headerSize = int(littleEndian(file, kHeaderSize, 2));
    const int blockKb = quint8(file[kBlockSizeKb]);
    if (const int version = quint8(file[kFileVersion]); !knownVersion(version))
        return QStringLiteral("Die Dateiversion %1 ist unbekannt.").arg(version);
    if (const int type = quint8(file[kFileType]); !dataTable(type))
        return QStringLiteral("Die Datei ist keine Tabelle (Dateityp %1).").arg(type);
    if (!validBlockSize(blockKb))
        return QStringLiteral("Die Blockgröße %1 KB im Kopf ist ungültig.").arg(blockKb);
    const int blockSize = blockKb * 1024;
    if (recordSize == 0 || recordSize > blockSize - kBlockHead)
        return QStringLiteral(
                   "Die Datensatzlänge %1 im Kopf passt nicht in einen Block von %2 Bytes.")
            .arg(recordSize)
            .arg(blockSize);
    if (headerSize < fieldListStart(file) || headerSize > file.size())
        return QStringLiteral("Die Kopflänge %1 passt nicht zur Dateigröße %2.")
            .arg(headerSize)
            .arg(file.size());
    // Its blocks could be checked only after decrypting them; the old
    // archives are not encrypted.
    if (encrypted(file))
        return QStringLiteral("Die Tabelle ist verschlüsselt.");
    if (QString fields = checkFields(file, headerSize, recordSize); !fields.isEmpty())
        return fields;
    // A last block the file ends in still counts: its records before the end read.
    const qint64 blocksInFile = (file.size() - headerSize + blockSize - 1) / blockSize;
    const quint32 claimedBlocks =
        qMax(littleEndian(file, kFileBlocks, 2),
             qMax(littleEndian(file, kFirstBlock, 2), littleEndian(file, kLastBlock, 2)));
    if (claimedBlocks > blocksInFile)
        return QStringLiteral("Der Kopf nennt %1 Blöcke, die Datei enthält %2.")
            .arg(claimedBlocks)
            .arg(blocksInFile);
    check.ClaimedRecords = littleEndian(file, kNumRecords, 4);
    check.RecordsInBlocks = recordsInBlocks(file, headerSize, blockSize, recordSize,
                                            qMin<qint64>(blocksInFile, claimedBlocks));
    if (chainLoops(file, headerSize, blockSize))
        return QStringLiteral("Die Kette der Datenblöcke kehrt in sich zurück.");
    return {};
}

} // namespace

ParadoxHeaderCheck checkParadoxHeader(QByteArrayView File, const QString& FileName) {
    ParadoxHeaderCheck check;
    const QString reason = checkFixedPart(File, check);
    if (!reason.isEmpty())
        check.Error = QStringLiteral("Die Tabelle \"%1\" kann nicht geöffnet werden: %2")
                          .arg(FileName, reason);
    return check;
}
