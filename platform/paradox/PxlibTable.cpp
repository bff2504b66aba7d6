#include "platform/paradox/PxlibTable.h"

#include "platform/paradox/MemoBlobFile.h"
#include "platform/paradox/ParadoxHeader.h"
#include "platform/paradox/ParadoxText.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTime>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Paradox counts days from 1 January of the year 1 (day 1), as the proleptic
// Gregorian calendar does.
constexpr qint64 kJulianDayBeforeDayOne = 1721425;
constexpr qint64 kMsecsPerDay = 86400000;
// 31 December 9999, the last day the data layer's date columns hold.
constexpr qint64 kLastDay = 3652059;

QString withReason(const QString& text, const QString& reason) {
    if (reason.isEmpty())
        return text + QLatin1Char('.');
    return text + QStringLiteral(": ") + reason;
}

void collectError(pxdoc_t*, int, const char* message, void* table) {
    static_cast<PxlibTable*>(table)->noteLibraryError(message);
}

// The column as the data layer sees it. BCD has no column type in the SQL
// dialects, so it is a float; a bytes field is binary like a BLOb.
ParadoxColumn columnOf(const pxfield_t& field) {
    ParadoxColumn column;
    column.Name = QString::fromLatin1(field.px_fname);
    const int blobLeader = qMax(0, field.px_flen - 10);
    switch (field.px_ftype) {
    case pxfAlpha:
        column.Type = ftString;
        column.Size = field.px_flen;
        break;
    case pxfDate:
        column.Type = ftDate;
        break;
    case pxfShort:
        column.Type = ftSmallint;
        break;
    case pxfLong:
        column.Type = ftInteger;
        break;
    case pxfAutoInc:
        column.Type = ftAutoInc;
        break;
    case pxfCurrency:
        column.Type = ftCurrency;
        break;
    case pxfNumber:
    case pxfBCD:
        column.Type = ftFloat;
        break;
    case pxfLogical:
        column.Type = ftBoolean;
        break;
    case pxfTime:
        column.Type = ftTime;
        break;
    case pxfTimestamp:
        column.Type = ftDateTime;
        break;
    case pxfMemoBLOb:
        column.Type = ftMemo;
        column.Size = blobLeader;
        break;
    case pxfFmtMemoBLOb:
        column.Type = ftFmtMemo;
        column.Size = blobLeader;
        break;
    case pxfBLOb:
        column.Type = ftBlob;
        column.Size = blobLeader;
        break;
    case pxfOLE:
        column.Type = ftParadoxOle;
        column.Size = blobLeader;
        break;
    case pxfGraphic:
        column.Type = ftGraphic;
        column.Size = blobLeader;
        break;
    case pxfBytes:
        column.Type = ftBlob;
        column.Size = field.px_flen;
        break;
    default:
        column.Type = ftUnknown;
        break;
    }
    return column;
}

PxlibTable& tableOf(pxdoc_t* doc) {
    return *static_cast<PxlibTable*>(doc->errorhandler_user_data);
}

size_t mappedRead(pxdoc_t* doc, pxstream_t* stream, size_t size, void* buffer) {
    return tableOf(doc).readMapped(stream, size, buffer);
}

int mappedSeek(pxdoc_t* doc, pxstream_t* stream, long offset, int whence) {
    return tableOf(doc).seekMapped(stream, offset, whence);
}

long mappedTell(pxdoc_t* doc, pxstream_t* stream) {
    return tableOf(doc).tellMapped(stream);
}

bool isBlob(int type) {
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb || type == pxfOLE ||
           type == pxfGraphic;
}

// The bytes a value of the type takes; BLOb fields need their pointer.
int storedSize(int type) {
    switch (type) {
    case pxfLogical:
    case pxfAlpha:
    case pxfBytes:
        return 1;
    case pxfShort:
        return 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return 8;
    case pxfBCD:
        return 17;
    default:
        return isBlob(type) ? 10 : 0;
    }
}

bool allZero(const char* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// A 4-byte integer: big-endian with the sign bit flipped, all zeros for an
// empty field. Read here because pxlib 0.6.8's PX_get_data_long tests 8 bytes
// of its 4-byte copy on 64-bit systems and so misses empty fields.
std::optional<qint32> storedLong(const char* data) {
    if (allZero(data, 4))
        return std::nullopt;
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<quint8>(data[i]);
    return static_cast<qint32>(value ^ 0x80000000u);
}

// pxlib's strings come from its own allocator.
QByteArray takeLibraryString(pxdoc_t* doc, char* text) {
    if (text == nullptr)
        return {};
    const QByteArray bytes(text);
    doc->free(doc, text);
    return bytes;
}

} // namespace

PxlibTable::PxlibTable(const QString& dbFile, const QString& mbFile)
    : m_fileName(QFileInfo(dbFile).fileName()) {
    m_doc = PX_new3(collectError, nullptr, nullptr, nullptr, this);
    if (m_doc == nullptr)
        throw EParadoxError(
            QStringLiteral("Die Tabelle \"%1\" kann nicht geöffnet werden.").arg(m_fileName));
    auto cleanUp = qScopeGuard([this] { PX_delete(m_doc); });
    m_dbFile.setFileName(dbFile);
    if (m_dbFile.open(QIODevice::ReadOnly) && m_dbFile.size() > 0) {
        if (const uchar* bytes = m_dbFile.map(0, m_dbFile.size()))
            m_dbBytes = QByteArrayView(bytes, m_dbFile.size());
    }
    if (!m_dbFile.isOpen())
        throw EParadoxError(withReason(
            QStringLiteral("Die Tabelle \"%1\" kann nicht geöffnet werden").arg(m_fileName),
            m_dbFile.errorString()));
    const ParadoxHeaderCheck header = checkParadoxHeader(m_dbBytes, m_fileName);
    if (!header.Error.isEmpty())
        throw EParadoxError(header.Error);
    if (PX_open_file(m_doc, QFile::encodeName(dbFile).constData()) < 0)
        throw EParadoxError(withReason(
            QStringLiteral("Die Tabelle \"%1\" kann nicht geöffnet werden").arg(m_fileName),
            m_lastError));
    m_dbPosition = m_doc->tell(m_doc, m_doc->px_stream);
    m_fileRead = m_doc->read;
    m_fileSeek = m_doc->seek;
    m_fileTell = m_doc->tell;
    m_doc->read = mappedRead;
    m_doc->seek = mappedSeek;
    m_doc->tell = mappedTell;
    m_recordCount = PX_get_num_records(m_doc);
    if (m_recordCount > header.RecordsInBlocks) {
        m_damage = QStringLiteral("Die Tabelle \"%1\" ist beschädigt: Ihr Kopf nennt %2 "
                                  "Datensätze, ihre Blöcke enthalten %3.")
                       .arg(m_fileName)
                       .arg(m_recordCount)
                       .arg(header.RecordsInBlocks);
        m_recordCount = int(header.RecordsInBlocks);
    }
    m_codePage = m_doc->px_head->px_doscodepage;
    const int fieldCount = PX_get_num_fields(m_doc);
    const pxfield_t* fields = PX_get_fields(m_doc);
    if (m_recordCount < 0 || fieldCount < 0 || (fieldCount > 0 && fields == nullptr))
        throw EParadoxError(
            QStringLiteral("Die Tabelle \"%1\" hat keinen lesbaren Kopf.").arg(m_fileName));
    int offset = 0;
    bool hasBlobs = false;
    for (int i = 0; i < fieldCount; ++i) {
        m_columns.append(columnOf(fields[i]));
        m_fields.append({fields[i].px_ftype, offset, fields[i].px_flen});
        offset += fields[i].px_flen;
        hasBlobs = hasBlobs || isBlob(fields[i].px_ftype);
    }
    const int recordSize = PX_get_recordsize(m_doc);
    if (offset > recordSize)
        throw EParadoxError(
            QStringLiteral("Die Felder der Tabelle \"%1\" sind länger als ihr Datensatz.")
                .arg(m_fileName));
    m_record.resize(recordSize);

    // Without an ".mb" file every value outside the records gets its error.
    if (hasBlobs && !mbFile.isEmpty()) {
        m_mbFile.setFileName(mbFile);
        if (m_mbFile.open(QIODevice::ReadOnly) && m_mbFile.size() > 0) {
            if (const uchar* bytes = m_mbFile.map(0, m_mbFile.size()))
                m_mbBytes = QByteArrayView(bytes, m_mbFile.size());
        }
    }
    cleanUp.dismiss();
}

PxlibTable::~PxlibTable() {
    PX_delete(m_doc);
}

size_t PxlibTable::readMapped(pxstream_t* stream, size_t size, void* buffer) {
    if (stream != m_doc->px_stream)
        return m_fileRead(m_doc, stream, size, buffer);
    const auto count = size_t(qBound<qint64>(0, m_dbBytes.size() - m_dbPosition, qint64(size)));
    std::memcpy(buffer, m_dbBytes.data() + m_dbPosition, count);
    std::memset(static_cast<char*>(buffer) + count, 0, size - count);
    m_dbPosition += qint64(count);
    m_readPastEnd = m_readPastEnd || count < size;
    return count;
}

int PxlibTable::seekMapped(pxstream_t* stream, long offset, int whence) {
    if (stream != m_doc->px_stream)
        return m_fileSeek(m_doc, stream, offset, whence);
    const qint64 base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? m_dbPosition
                                             : m_dbBytes.size();
    if (base + offset < 0)
        return -1;
    m_dbPosition = base + offset;
    return 0;
}

long PxlibTable::tellMapped(pxstream_t* stream) {
    if (stream != m_doc->px_stream)
        return m_fileTell(m_doc, stream);
    return long(m_dbPosition);
}

ParadoxRecord PxlibTable::Record(int Index) const {
    if (Index < 0 || Index >= m_recordCount)
        throw EParadoxError(QStringLiteral("Die Tabelle \"%1\" hat keinen Datensatz %2.")
                                .arg(m_fileName)
                                .arg(Index + 1));
    m_readPastEnd = false;
    m_lastError.clear();
    const bool read = PX_get_record(m_doc, Index, m_record.data()) != nullptr;
    if (!read || m_readPastEnd)
        throw EParadoxError(withReason(
            QStringLiteral("Der Datensatz %1 der Tabelle \"%2\" kann nicht gelesen werden")
                .arg(Index + 1)
                .arg(m_fileName),
            m_readPastEnd ? QStringLiteral("Die Datei endet vor ihm.") : m_lastError));
    ParadoxRecord record;
    record.Values.reserve(m_fields.size());
    record.Errors.reserve(m_fields.size());
    for (const Field& field : m_fields) {
        QString error;
        record.Values.append(fieldValue(field, m_record.data() + field.Offset, error));
        record.Errors.append(error);
    }
    return record;
}

QVariant PxlibTable::fieldValue(const Field& field, char* data, QString& error) const {
    // A field of a fixed-size type holds its value in its first bytes, whatever
    // length the header gives; pxlib copies the length it is given into a
    // buffer of the type's size, so it gets no more than that.
    const int ownSize = storedSize(field.Type);
    if (field.Length < ownSize) {
        error =
            QStringLiteral("Das Feld ist mit %1 Bytes für seinen Typ zu kurz.").arg(field.Length);
        return {};
    }
    switch (field.Type) {
    case pxfAlpha: {
        char* text = nullptr;
        if (PX_get_data_alpha(m_doc, data, field.Length, &text) <= 0)
            return {};
        return decodeParadoxAlpha(takeLibraryString(m_doc, text), m_codePage);
    }
    case pxfShort: {
        short value = 0;
        if (PX_get_data_short(m_doc, data, ownSize, &value) <= 0)
            return {};
        return int(value);
    }
    case pxfLong:
    case pxfAutoInc: {
        const std::optional<qint32> value = storedLong(data);
        return value ? QVariant(int(*value)) : QVariant();
    }
    case pxfNumber:
    case pxfCurrency: {
        double value = 0;
        if (PX_get_data_double(m_doc, data, ownSize, &value) <= 0)
            return {};
        return value;
    }
    case pxfBCD: {
        char* text = nullptr;
        // The value names its own number of decimals (pxlib's writer puts the
        // field length there, not the decimals of the field's header).
        const int decimals = static_cast<quint8>(data[0]) & 0x3F;
        if (data[0] == 0)
            return {};
        if (decimals > 32 ||
            PX_get_data_bcd(m_doc, reinterpret_cast<unsigned char*>(data), decimals, &text) <= 0) {
            error = QStringLiteral("Die BCD-Zahl ist ungültig.");
            return {};
        }
        // pxlib writes the C library's decimal point, which follows the locale.
        QByteArray number = takeLibraryString(m_doc, text);
        number.replace(',', '.');
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok) {
            error = QStringLiteral("Die BCD-Zahl \"%1\" ist ungültig.")
                        .arg(QString::fromLatin1(number));
            return {};
        }
        return value;
    }
    case pxfLogical: {
        char value = 0;
        if (PX_get_data_byte(m_doc, data, ownSize, &value) <= 0)
            return {};
        return value != 0;
    }
    case pxfDate: {
        const std::optional<qint32> days = storedLong(data);
        if (!days)
            return {};
        if (*days < 1 || *days > kLastDay) {
            error = QStringLiteral("Das Datum (Tag %1) ist ungültig.").arg(*days);
            return {};
        }
        return QDate::fromJulianDay(*days + kJulianDayBeforeDayOne);
    }
    case pxfTime: {
        const std::optional<qint32> msecs = storedLong(data);
        if (!msecs)
            return {};
        if (*msecs < 0 || *msecs >= kMsecsPerDay) {
            error = QStringLiteral("Die Uhrzeit (%1 ms) ist ungültig.").arg(*msecs);
            return {};
        }
        return QTime::fromMSecsSinceStartOfDay(*msecs);
    }
    case pxfTimestamp: {
        double msecs = 0;
        if (PX_get_data_double(m_doc, data, ownSize, &msecs) <= 0)
            return {};
        if (!(msecs >= double(kMsecsPerDay) && msecs < double((kLastDay + 1) * kMsecsPerDay))) {
            error = QStringLiteral("Der Zeitstempel (%1 ms) ist ungültig.").arg(msecs, 0, 'f', 0);
            return {};
        }
        const auto total = qint64(msecs);
        return QDateTime(QDate::fromJulianDay(total / kMsecsPerDay + kJulianDayBeforeDayOne),
                         QTime::fromMSecsSinceStartOfDay(int(total % kMsecsPerDay)));
    }
    case pxfBytes:
        if (allZero(data, field.Length))
            return {};
        return QByteArray(data, field.Length);
    default:
        break;
    }
    if (!isBlob(field.Type)) {
        error = QStringLiteral("Der Feldtyp %1 ist unbekannt.").arg(field.Type);
        return {};
    }
    const MemoBlobValue value = readMemoBlobValue(QByteArrayView(data, field.Length), m_mbBytes);
    if (!value.error.isEmpty()) {
        error = value.error;
        return {};
    }
    if (value.isNull)
        return {};
    if (field.Type == pxfMemoBLOb || field.Type == pxfFmtMemoBLOb)
        return decodeParadoxMemo(value.data, m_codePage);
    return value.data;
}
