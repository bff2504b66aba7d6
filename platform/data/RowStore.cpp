/*
 * Packs rows of typed values into compact byte strings and turns them back into QVariants on
 * demand. A RowWriter encodes one row into the scratch buffer, one tagged value after another;
 * store() then copies it into the last chunk, and the returned offset becomes the row's entry in
 * m_offsets. Reading finds the row by its offset and steps over the earlier columns, since a row
 * holds no index of them. Short texts are replaced by numbers in a dictionary per column, so rows
 * can be decoded only with the dictionaries they were written with. Replaced and erased rows leave
 * dead bytes, which a later compaction drops.
 */
#include "platform/data/RowStore.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The first byte of each encoded value; it decides what payload follows. skipValue and decodeValue
// must consume exactly the bytes the writer put for a tag, or every later column of the row is
// read from the wrong place.
enum Tag : char {
    kNull,
    kInt,
    kLargeInt,
    kDouble,
    kDateTime,
    kInvalidDateTime,
    kLatin1,
    kUtf16,
    kBytes,
    kNullString,
    kNullBytes,
    kOther,           // any other type, through QDataStream
    kInterned,        // a number in the column's dictionary
    kDateTimeSeconds, // a date-time without milliseconds: day * 86400 + second
    kGuidUpper,       // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as its 16 bytes
    kGuidLower,       // the same with lower-case hex digits
};

// Encoded texts of this size are worth a dictionary entry; a column whose
// dictionary reaches kDictionaryEntries holds texts that hardly repeat.
constexpr qsizetype kShortestInterned = 4;
// Both limits count the encoded form, with tag and length: a Latin-1 text of 2 characters takes 4
// bytes and one of 78 takes 80, so these are the shortest and longest such texts that qualify.
constexpr qsizetype kLongestInterned = 80;
// Ids stay below 4096 and so take at most two varint bytes: with its tag a reference is at most 3
// bytes, less than the shortest text it can replace.
constexpr size_t kDictionaryEntries = 4096;
constexpr qint64 kSecondsPerDay = 86400;

// A GUID in braces: 38 characters, dashes at these places.
constexpr qsizetype kGuidLength = 38;
constexpr qsizetype kGuidBytes = 16;
// Positions count the opening brace as 0. The groups between the dashes have 8, 4, 4, 4 and 12
// digits, all even, so a dash never splits the two digits of a byte.
constexpr bool isGuidDash(qsizetype i) {
    return i == 9 || i == 14 || i == 19 || i == 24;
}

// Per byte: its hex digit's value, kLowerHex for a-f, kUpperHex for A-F;
// kNoHex for any other byte. Every document row passes its GUID through it.
constexpr quint8 kNoHex = 0x80;
constexpr quint8 kLowerHex = 0x20;
constexpr quint8 kUpperHex = 0x40;
// The low four bits hold the digit's value and the flags lie above them, so putGuid can OR the
// entries of all digits together and test the flags once after its loop.
constexpr std::array<quint8, 256> kHexDigits = [] {
    std::array<quint8, 256> table{};
    table.fill(kNoHex);
    for (int i = 0; i < 10; ++i)
        table[size_t('0' + i)] = quint8(i);
    for (int i = 0; i < 6; ++i) {
        table[size_t('a' + i)] = quint8((10 + i) | kLowerHex);
        table[size_t('A' + i)] = quint8((10 + i) | kUpperHex);
    }
    return table;
}();

// A document's GUID (every row of DOCUMENT has one) as 17 bytes instead of
// 40: the text must read back exactly, so only a GUID whose hex letters are
// all of one case is taken. False for any other text.
bool putGuid(RowStore::Buffer& out, const char* text, qsizetype length) {
    // The length is tested first, as the fixed positions read below exist only in a text of 38
    // characters.
    if (length != kGuidLength || text[0] != '{' || text[kGuidLength - 1] != '}')
        return false;
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    unsigned char bytes[kGuidBytes];
    int byte = 0;
    quint8 flags = 0;
    for (qsizetype i = 1; i < kGuidLength - 1; i += 2) {
        if (isGuidDash(i))
            ++i;
        const quint8 high = kHexDigits[quint8(text[i])];
        const quint8 low = kHexDigits[quint8(text[i + 1])];
        flags |= high | low;
        bytes[byte++] = static_cast<unsigned char>((high & 0xf) << 4 | (low & 0xf));
    }
    // Nothing has been appended yet, so after false the caller can write the text in another form.
    // A GUID without any letters sets neither case flag and is stored as kGuidUpper, which reads
    // back the same.
    if ((flags & kNoHex) || (flags & (kLowerHex | kUpperHex)) == (kLowerHex | kUpperHex))
        return false;
    out.append((flags & kLowerHex) ? kGuidLower : kGuidUpper);
    out.append(reinterpret_cast<const char*>(bytes), kGuidBytes);
    return true;
}

// The inverse of putGuid: each of the 16 bytes gives two digits, the high half first, and the
// dashes are put back at their places.
QString guidText(const char* bytes, bool lower) {
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    char text[kGuidLength];
    text[0] = '{';
    text[kGuidLength - 1] = '}';
    int byte = 0;
    for (qsizetype i = 1; i < kGuidLength - 1; ++i) {
        if (isGuidDash(i)) {
            text[i] = '-';
            continue;
        }
        const auto value = static_cast<unsigned char>(bytes[byte++]);
        text[i++] = digits[value >> 4];
        text[i] = digits[value & 0xf];
    }
    return QString::fromLatin1(text, kGuidLength);
}

// Seven bits per byte, the lowest first; a set high bit says that more follow. 300 becomes 0xac
// 0x02: its low seven bits 0x2c with the high bit set, then 300 >> 7 = 2. A 64-bit value needs at
// most ten bytes.
void putVarint(RowStore::Buffer& out, quint64 value) {
    if (value < 0x80) { // most lengths, ids and small numbers
        out.append(char(value));
        return;
    }
    char bytes[10];
    int n = 0;
    while (value >= 0x80) {
        bytes[n++] = char(value | 0x80);
        value >>= 7;
    }
    bytes[n++] = char(value);
    out.append(bytes, n);
}

// Leaves p behind the number. There is no end to check against, so p must stand at the start of a
// number that putVarint wrote.
quint64 getVarint(const char*& p) {
    quint64 value = 0;
    int shift = 0;
    for (;;) {
        const auto byte = quint8(*p++);
        value |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            return value;
        shift += 7;
    }
}

// Maps numbers of small magnitude to small unsigned ones, whatever their sign: 0, -1, 1, -2 become
// 0, 1, 2, 3. Without it -1 would have all 64 bits set and take ten varint bytes.
quint64 zigzag(qint64 value) {
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

// Bit 0 carries the sign: 5 gives 2 ^ -1 = -3.
qint64 unzigzag(quint64 value) {
    return qint64(value >> 1) ^ -qint64(value & 1);
}

void putBytes(RowStore::Buffer& out, Tag tag, const char* data, qsizetype size) {
    out.append(tag);
    putVarint(out, quint64(size));
    out.append(data, size);
}

// An empty text passes, so it is stored as kLatin1 with length 0 and stays distinct from a null
// QString, which has its own tag.
bool fitsLatin1(const QString& text) {
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = p + text.size();
    for (; p != end; ++p) {
        if (*p > 0xff)
            return false;
    }
    return true;
}

// Past the value at p.
const char* skipValue(const char* p) {
    switch (Tag(*p++)) {
    case kNull:
    case kInvalidDateTime:
    case kNullString:
    case kNullBytes:
        return p;
    case kInt:
    case kLargeInt:
        getVarint(p);
        return p;
    case kDouble:
        return p + sizeof(double);
    case kGuidUpper:
    case kGuidLower:
        return p + kGuidBytes;
    case kDateTime:
        getVarint(p);
        getVarint(p);
        return p;
    case kInterned:
    case kDateTimeSeconds:
        getVarint(p);
        return p;
    // The length counts UTF-16 code units, two bytes each, unlike the byte lengths of the tags
    // below.
    case kUtf16: {
        const auto length = qsizetype(getVarint(p));
        return p + 2 * length;
    }
    case kLatin1:
    case kBytes:
    case kOther: {
        const auto length = qsizetype(getVarint(p));
        return p + length;
    }
    }
    return p;
}

// Decodes the value at p and leaves p at the next one, so a whole row can be read by repeated
// calls. The dictionary must be that of the value's own column.
QVariant decodeValue(const char*& p, const std::deque<std::string>* dictionary) {
    switch (Tag(*p++)) {
    // The entry is a complete encoded value, tag included, and never a reference itself, hence the
    // null dictionary in the nested call. It is decoded through a pointer of its own, while p
    // already stands behind the id. An unknown id gives an invalid QVariant.
    case kInterned: {
        const auto id = size_t(getVarint(p));
        if (!dictionary || id >= dictionary->size())
            return {};
        const char* entry = dictionary->at(id).data();
        return decodeValue(entry, nullptr);
    }
    case kDateTimeSeconds: {
        const qint64 value = unzigzag(getVarint(p));
        qint64 day = value / kSecondsPerDay;
        qint64 second = value % kSecondsPerDay;
        // Division rounds towards zero, so a negative value leaves a negative remainder: -1 gives
        // day 0, second -1, which becomes day -1, second 86399.
        if (second < 0) {
            second += kSecondsPerDay;
            --day;
        }
        return QDateTime(QDate::fromJulianDay(day),
                         QTime::fromMSecsSinceStartOfDay(int(second * 1000)));
    }
    case kNull:
        return {};
    case kInt:
        return int(unzigzag(getVarint(p)));
    case kLargeInt:
        return qlonglong(unzigzag(getVarint(p)));
    case kDouble: {
        // Values follow each other without padding, so p may not be aligned for a double; memcpy
        // reads it from any address.
        double value;
        std::memcpy(&value, p, sizeof value);
        p += sizeof value;
        return value;
    }
    case kDateTime: {
        const QDate date = QDate::fromJulianDay(unzigzag(getVarint(p)));
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(getVarint(p)));
        return QDateTime(date, time);
    }
    case kInvalidDateTime:
        return QDateTime();
    case kLatin1: {
        const auto length = qsizetype(getVarint(p));
        const QString text = QString::fromLatin1(p, length);
        p += length;
        return text;
    }
    case kUtf16: {
        const auto length = qsizetype(getVarint(p));
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), p, size_t(2 * length));
        p += 2 * length;
        return text;
    }
    case kBytes: {
        const auto length = qsizetype(getVarint(p));
        QByteArray bytes(p, length);
        p += length;
        return bytes;
    }
    case kNullString:
        return QString();
    case kNullBytes:
        return QByteArray();
    case kGuidUpper:
    case kGuidLower: {
        const bool lower = Tag(p[-1]) == kGuidLower;
        p += kGuidBytes;
        return guidText(p - kGuidBytes, lower);
    }
    case kOther: {
        const auto length = qsizetype(getVarint(p));
        QDataStream stream(QByteArray::fromRawData(p, length));
        QVariant value;
        stream >> value;
        p += length;
        return value;
    }
    }
    return {};
}

} // namespace

// --- RowWriter ---------------------------------------------------------------------

void RowStore::Buffer::reserve(qsizetype wanted) {
    // Doubling at least keeps the total cost of many small appends proportional to the bytes
    // written. The old block is released, so pointers into the buffer do not survive this call.
    const qsizetype capacity = std::max<qsizetype>({wanted, 2 * m_capacity, 256});
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), size_t(m_size));
    m_data = std::move(data);
    m_capacity = capacity;
}

// Like the other add functions, it moves m_column on by one. Values must be added in column order,
// one per column, because their position in the row is all that tells columns apart and m_column
// chooses the dictionary.
void RowStore::RowWriter::addNull() {
    m_arena.append(kNull);
    ++m_column;
}

// large decides the type read back, qlonglong or int. With false the value must fit an int, as
// decodeValue narrows it to one.
void RowStore::RowWriter::addInt(qint64 value, bool large) {
    m_arena.append(large ? kLargeInt : kInt);
    putVarint(m_arena, zigzag(value));
    ++m_column;
}

void RowStore::RowWriter::addDouble(double value) {
    m_arena.append(kDouble);
    m_arena.append(reinterpret_cast<const char*>(&value), sizeof value);
    ++m_column;
}

void RowStore::RowWriter::addDateTime(QDate date, QTime time) {
    const int msecs = time.msecsSinceStartOfDay();
    // Whole seconds fit one number: day 2460000 at any time takes 6 varint bytes, 7 with the tag,
    // where day and milliseconds apart can take 9.
    if (msecs % 1000 == 0) {
        m_arena.append(kDateTimeSeconds);
        putVarint(m_arena, zigzag(date.toJulianDay() * kSecondsPerDay + msecs / 1000));
    } else {
        m_arena.append(kDateTime);
        putVarint(m_arena, zigzag(date.toJulianDay()));
        putVarint(m_arena, quint64(msecs));
    }
    ++m_column;
}

void RowStore::RowWriter::addString(const QString& text) {
    const qsizetype start = m_arena.size();
    writeString(text);
    intern(start);
    ++m_column;
}

// Null is tested first to keep it apart from empty. A failed writeGuid has appended nothing, so
// the general forms below can still follow.
void RowStore::RowWriter::writeString(const QString& text) {
    if (text.isNull()) {
        m_arena.append(kNullString);
    } else if (text.size() == kGuidLength && writeGuid(text)) {
        return;
    } else if (fitsLatin1(text)) {
        m_arena.append(kLatin1);
        putVarint(m_arena, quint64(text.size()));
        char* out = m_arena.grow(text.size());
        const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(in[i]);
    } else {
        m_arena.append(kUtf16);
        putVarint(m_arena, quint64(text.size()));
        m_arena.append(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
    }
}

// The text must have 38 code units, which the caller has checked. Units above 0x7f are refused
// before narrowing: U+0141 would otherwise become 0x41, an 'A', and pass as a hex digit.
bool RowStore::RowWriter::writeGuid(const QString& text) {
    char latin1[kGuidLength];
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < kGuidLength; ++i) {
        if (in[i] > 0x7f)
            return false;
        latin1[i] = char(in[i]);
    }
    return putGuid(m_arena, latin1, kGuidLength);
}

// Takes text that is already Latin-1, with no QString made. Apart from GUIDs, the bytes are those
// writeString gives for the same text, so both ways share one dictionary entry.
void RowStore::RowWriter::addLatin1(const char* text, qsizetype length) {
    if (putGuid(m_arena, text, length)) {
        ++m_column;
        return;
    }
    const qsizetype start = m_arena.size();
    m_arena.append(kLatin1);
    putVarint(m_arena, quint64(length));
    m_arena.append(text, length);
    intern(start);
    ++m_column;
}

// The text just written from start on becomes a reference to the column's
// dictionary, entered there the first time.
void RowStore::RowWriter::intern(qsizetype start) {
    // The length includes tag and length bytes: "Berlin" is 8 bytes here and shrinks to 2 when its
    // id is below 128.
    const qsizetype length = m_arena.size() - start;
    if (length < kShortestInterned || length > kLongestInterned)
        return;
    Dictionary* dictionary = m_store.dictionaryFor(m_column);
    if (!dictionary)
        return;
    // This view points into the arena, so lookup and copy must be done before the truncate below.
    const std::string_view encoded(m_arena.data() + start, size_t(length));
    quint32 id = 0;
    const auto found = dictionary->index.find(encoded);
    if (found != dictionary->index.end()) {
        id = found->second;
    } else if (dictionary->entries.size() < kDictionaryEntries) {
        id = quint32(dictionary->entries.size());
        dictionary->entries.emplace_back(encoded);
        // The entries are a deque, which leaves its elements in place as it grows at the end, so
        // what refers to an earlier entry stays valid.
        dictionary->index.emplace(dictionary->entries.back(), id);
    } else {
        // From now on dictionaryFor gives nothing for this column, and even texts already entered
        // are stored in place. The entries remain, since earlier rows refer to them.
        dictionary->full = true;
        return;
    }
    m_arena.truncate(start);
    m_arena.append(kInterned);
    putVarint(m_arena, id);
}

void RowStore::RowWriter::addVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        addNull();
        return;
    case QMetaType::Int:
        addInt(value.toInt(), false);
        return;
    case QMetaType::LongLong:
        addInt(value.toLongLong(), true);
        return;
    case QMetaType::Double:
        addDouble(value.toDouble());
        return;
    case QMetaType::QString:
        addString(value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            m_arena.append(kNullBytes);
        else
            putBytes(m_arena, kBytes, bytes.constData(), bytes.size());
        ++m_column;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid()) {
            m_arena.append(kInvalidDateTime);
            ++m_column;
            return;
        }
        // Only date and time are kept, and decodeValue builds a local date-time from them. One in
        // UTC or with another offset would lose that, so it goes through QDataStream below.
        if (dateTime.timeSpec() == Qt::LocalTime) {
            addDateTime(dateTime.date(), dateTime.time());
            return;
        }
        break;
    }
    default:
        break;
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    putBytes(m_arena, kOther, bytes.constData(), bytes.size());
    ++m_column;
}

// --- RowStore ----------------------------------------------------------------------

namespace {

// Rows are copied into chunks of this size (a longer row gets one of its
// own): the arena never moves as a whole, so that reading a million rows
// needs no copy of all that was read before. A chunk is one huge page where
// the kernel offers them: a fault per 4 KB page cost more than the decoding.
constexpr qsizetype kChunkBytes = 2 << 20;

char* allocateChunk(qsizetype bytes) {
    if (bytes == kChunkBytes) {
        // A huge page must start at a multiple of its size, hence the alignment. The result of
        // madvise is ignored because it is only a hint: the chunk works with ordinary pages too.
        void* memory = std::aligned_alloc(size_t(kChunkBytes), size_t(kChunkBytes));
        if (memory) {
            madvise(memory, size_t(kChunkBytes), MADV_HUGEPAGE);
            return static_cast<char*>(memory);
        }
    }
    // At least one byte is asked for, as malloc(0) may return null, which would be taken for a
    // lack of memory.
    auto* memory = static_cast<char*>(std::malloc(size_t(std::max<qsizetype>(bytes, 1))));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

} // namespace

RowStore::RowStore(int columns)
    : m_columns(columns) {}

// The dictionaries are laid out for the old number of columns, so they must go along with the
// rows.
void RowStore::reset(int columns) {
    clear();
    m_columns = columns;
}

void RowStore::clear() {
    m_dictionaries.clear();
    m_chunks.clear();
    m_offsets.clear();
    m_scratch.clear();
    m_bytes = 0;
    m_waste = 0;
}

// Only the last chunk can have much room left. Once it is cut to size, the next row stored opens a
// new chunk.
void RowStore::shrinkToFit() {
    m_offsets.shrink_to_fit();
    if (!m_chunks.empty())
        fitChunk(m_chunks.back());
}

// Offsets hold a chunk's number and a position, not an address, so they stay valid when the bytes
// move; pointers from rowData do not.
void RowStore::fitChunk(Chunk& chunk) {
    if (chunk.size == chunk.capacity)
        return;
    ChunkData data(allocateChunk(chunk.size));
    std::memcpy(data.get(), chunk.data.get(), size_t(chunk.size));
    chunk.data = std::move(data);
    chunk.capacity = chunk.size;
}

// The upper 32 bits number the chunk, the lower 32 the byte in it: 0x300000010 is byte 16 of chunk
// 3. The row is not checked here.
const char* RowStore::rowData(int row) const {
    const quint64 offset = m_offsets[size_t(row)];
    return m_chunks[size_t(offset >> 32)].data.get() + (offset & 0xffffffffu);
}

// The cost grows with the column. With column equal to m_columns the result is the end of the row,
// which rowBytes relies on.
const char* RowStore::skipTo(int row, int column) const {
    const char* p = rowData(row);
    for (int i = 0; i < column; ++i)
        p = skipValue(p);
    return p;
}

qsizetype RowStore::rowBytes(int row) const {
    return skipTo(row, m_columns) - rowData(row);
}

RowStore::Dictionary* RowStore::dictionaryFor(int column) {
    if (column < 0 || column >= m_columns)
        return nullptr;
    if (m_dictionaries.empty())
        m_dictionaries.resize(size_t(m_columns));
    Dictionary& dictionary = m_dictionaries[size_t(column)];
    return dictionary.full ? nullptr : &dictionary;
}

// Unlike dictionaryFor, this also returns a full dictionary, as stored rows still need it for
// decoding.
const RowStore::Dictionary* RowStore::dictionaryAt(int column) const {
    return size_t(column) < m_dictionaries.size() ? &m_dictionaries[size_t(column)] : nullptr;
}

QVariant RowStore::value(int row, int column) const {
    if (row < 0 || row >= size() || column < 0 || column >= m_columns)
        return {};
    const char* p = skipTo(row, column);
    const Dictionary* dictionary = dictionaryAt(column);
    return decodeValue(p, dictionary ? &dictionary->entries : nullptr);
}

// One pass over the row; calling value() for each column would skip the earlier ones again every
// time.
QVariantList RowStore::row(int row) const {
    QVariantList values;
    if (row < 0 || row >= size())
        return values;
    values.reserve(m_columns);
    const char* p = rowData(row);
    for (int i = 0; i < m_columns; ++i) {
        const Dictionary* dictionary = dictionaryAt(i);
        values.append(decodeValue(p, dictionary ? &dictionary->entries : nullptr));
    }
    return values;
}

// Copies the row in the scratch buffer to the arena; its offset there.
quint64 RowStore::store() {
    const qsizetype length = m_scratch.size();
    if (m_chunks.empty() || m_chunks.back().size + length > m_chunks.back().capacity) {
        // The rest of a full chunk stays unused: less than a row.
        Chunk chunk;
        chunk.capacity = std::max(kChunkBytes, length);
        chunk.data.reset(allocateChunk(chunk.capacity));
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_chunks.back();
    // The position fits its 32 bits because a row longer than kChunkBytes starts at 0 in a chunk
    // of its own, which it fills.
    const quint64 offset = (quint64(m_chunks.size() - 1) << 32) | quint64(chunk.size);
    if (length > 0)
        std::memcpy(chunk.data.get() + chunk.size, m_scratch.data(), size_t(length));
    chunk.size += length;
    m_bytes += length;
    m_scratch.clear();
    return offset;
}

// Missing values are stored as null and surplus ones ignored, so the row has exactly m_columns
// values, as skipTo requires.
quint64 RowStore::encode(const QVariantList& values) {
    m_scratch.clear();
    RowWriter writer(*this);
    for (int i = 0; i < m_columns; ++i)
        writer.addVariant(i < values.size() ? values.at(i) : QVariant());
    return store();
}

void RowStore::append(const QVariantList& values) {
    m_offsets.push_back(encode(values));
}

// The caller adds one value per column and then calls endRow. Until then append, insert and
// replace must not be called: they use the same scratch buffer and would discard the row begun.
RowStore::RowWriter RowStore::beginRow() {
    m_scratch.clear();
    return RowWriter(*this);
}

void RowStore::endRow() {
    m_offsets.push_back(store());
}

// The bytes go to the end of the arena as for append; only the offset is put in the row's place,
// so no other row's bytes move.
void RowStore::insert(int row, const QVariantList& values) {
    const quint64 offset = encode(values);
    m_offsets.insert(m_offsets.begin() + row, offset);
}

void RowStore::replace(int row, const QVariantList& values) {
    // The old row must be measured before its offset is overwritten.
    m_waste += rowBytes(row);
    m_offsets[size_t(row)] = encode(values);
    compactIfWasteful();
}

void RowStore::erase(int row) {
    m_waste += rowBytes(row);
    m_offsets.erase(m_offsets.begin() + row);
    compactIfWasteful();
}

// Rewrites the rows in order once the space of dropped rows outweighs theirs.
void RowStore::compactIfWasteful() {
    // m_bytes counts dropped rows too. With 10 MB stored, 4 MB of waste is left alone and 5 MB
    // starts the rewrite; below one chunk of waste nothing happens.
    if (m_waste < kChunkBytes || m_waste * 2 < m_bytes)
        return;
    RowStore compact(m_columns);
    compact.m_dictionaries = std::move(m_dictionaries); // the rows refer to them
    compact.m_offsets.reserve(m_offsets.size());
    // rowBytes steps over a reference without looking it up, so the encoded rows can be copied
    // although the dictionaries have already moved.
    for (int row = 0; row < size(); ++row) {
        compact.m_scratch.append(rowData(row), rowBytes(row));
        compact.m_offsets.push_back(compact.store());
    }
    *this = std::move(compact);
}

// Chunks come from malloc or aligned_alloc, and both must be released with free, not delete[].
void RowStore::FreeChunk::operator()(char* data) const {
    std::free(data);
}
