#include "platform/data/RowDecoding.h"

#include "platform/data/DataSetReader.h"
#include "platform/data/FieldValue.h"
#include "platform/data/MariaDbStream.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Eight bytes at a time: the test runs over every text of every row.
bool isAscii(const char* text, qsizetype bytes) {
    constexpr quint64 kHighBits = 0x8080808080808080u;
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        high |= word;
    }
    for (; i < bytes; ++i)
        high |= quint8(text[i]);
    return (high & kHighBits) == 0;
}

bool fitsInt(qint64 value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// UTF-8 whose characters all lie below U+0100 (ASCII, umlauts, ß) as
// Latin-1, which the row cache keeps such text in; false for any other
// character or a sequence that is no valid UTF-8.
bool utf8ToLatin1(const char* text, qsizetype bytes, QVarLengthArray<char, 256>& latin1) {
    latin1.resize(0);
    latin1.reserve(bytes);
    for (qsizetype i = 0; i < bytes; ++i) {
        const auto byte = quint8(text[i]);
        if (byte < 0x80) {
            latin1.append(char(byte));
            continue;
        }
        if ((byte != 0xc2 && byte != 0xc3) || i + 1 == bytes)
            return false;
        const auto next = quint8(text[++i]);
        if ((next & 0xc0) != 0x80)
            return false;
        latin1.append(char((byte & 0x03) << 6 | (next & 0x3f)));
    }
    return true;
}

// Text as the drivers turn valid UTF-8 into a QString, without one where
// every character fits Latin-1: plain ASCII is its own Latin-1.
bool writeUtf8AsLatin1(RowStore::RowWriter& writer, const char* text, qsizetype bytes) {
    if (isAscii(text, bytes)) {
        writer.addLatin1(text, bytes);
        return true;
    }
    QVarLengthArray<char, 256> latin1;
    if (!utf8ToLatin1(text, bytes, latin1))
        return false;
    writer.addLatin1(latin1.constData(), latin1.size());
    return true;
}

} // namespace

void writeDriverValue(RowStore::RowWriter& writer, FieldType type, const QVariant& raw) {
    if (type != FieldType::DateTime) {
        writer.addVariant(normalizedFieldValue(type, raw));
        return;
    }
    // Date-times in the canonical text are kept as date and time; others stay
    // as the driver gave them and become QDateTime when read.
    QDate date;
    QTime time;
    if (raw.typeId() == QMetaType::QString && canonicalDateTimeParts(raw.toString(), date, time))
        writer.addDateTime(date, time);
    else
        writer.addVariant(raw);
}

// One call of the interface per value: sqlite3_column_value takes the
// connection's mutex once, where each sqlite3_column_* call would take it
// again. The value belongs to the statement's current row; the connection is
// used by this thread alone.
void writeSqliteValue(RowStore::RowWriter& writer, FieldType type, sqlite3_stmt* statement,
                      int column) {
    sqlite3_value* value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        writer.addNull();
        return;
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_value_int64(value);
        if (type == FieldType::Integer || type == FieldType::Unknown) {
            writer.addInt(number, !fitsInt(number));
            return;
        }
        if (type == FieldType::LargeInt) {
            writer.addInt(number, true);
            return;
        }
        break;
    }
    case SQLITE_FLOAT:
        if (type == FieldType::Float || type == FieldType::Unknown) {
            writer.addDouble(sqlite3_value_double(value));
            return;
        }
        break;
    case SQLITE_TEXT: {
        if (type != FieldType::String && type != FieldType::Memo && type != FieldType::DateTime &&
            type != FieldType::Unknown)
            break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        if (type != FieldType::DateTime) {
            if (writeUtf8AsLatin1(writer, text, bytes))
                return;
            break;
        }
        if (!isAscii(text, bytes))
            break;
        QDate date;
        QTime time;
        if (canonicalDateTimeParts(text, bytes, date, time))
            writer.addDateTime(date, time);
        else
            writer.addString(QString::fromLatin1(text, bytes));
        return;
    }
    default:
        break;
    }
    const QVariant raw = DataSetReader::sqliteValue(statement, column);
    writer.addVariant(type == FieldType::DateTime ? raw : normalizedFieldValue(type, raw));
}

void writeMariaDbValue(RowStore::RowWriter& writer, FieldType type, const MariaDbStream& row,
                       int column) {
    if (row.isNull(column)) {
        writer.addNull();
        return;
    }
    const char* text = row.data(column);
    const qsizetype bytes = row.size(column);
    switch (row.kind(column)) {
    case MariaDbStream::Kind::Integer: {
        if (type != FieldType::Integer && type != FieldType::LargeInt)
            break;
        qint64 value = 0;
        const auto [end, error] = std::from_chars(text, text + bytes, value);
        if (error != std::errc() || end != text + bytes)
            break;
        writer.addInt(value, type == FieldType::LargeInt || !fitsInt(value));
        return;
    }
    case MariaDbStream::Kind::DateTime: {
        QDate date;
        QTime time;
        if (type != FieldType::DateTime || !canonicalDateTimeParts(text, bytes, date, time))
            break;
        writer.addDateTime(date, time);
        return;
    }
    case MariaDbStream::Kind::Text:
        if (type != FieldType::String && type != FieldType::Memo)
            break;
        if (!writeUtf8AsLatin1(writer, text, bytes))
            writer.addString(QString::fromUtf8(text, bytes));
        return;
    default:
        break;
    }
    writeDriverValue(writer, type, row.driverValue(column));
}
