/*
 * Parses the bytes of an OLE property-set stream into sections, property entries and typed values.
 * PropertySetStream checks the header and the section list; section() copies one section into a
 * PropertySection, which checks its property list and finds the code page. Values and names are
 * decoded on request by a ValueReader, with offsets counted from the start of the section.
 * SectionBounds selects how damage is met: Refuse raises EPropertySetError where a count, offset
 * or size does not fit, Cut shortens or skips in several of these places. The code page must be
 * known before strings are decoded, so the constructor reads it last.
 */
#include "textextract/PropertySetStream.h"

#include "platform/core/LegacyText.h"

#include <QtEndian>

namespace {

// The value as read little-endian; in the stream the bytes are FE FF.
constexpr quint16 ByteOrderMark = 0xFFFE;
constexpr qint64 StreamHeaderSize = 28;
// A 16-byte format id and a 32-bit offset from the start of the stream.
constexpr qint64 SectionListEntrySize = 20;
// The section's size and its property count, 32 bits each.
constexpr qint64 SectionHeaderSize = 8;
// A property id and the offset of its value within the section, 32 bits each.
constexpr qint64 PropertyListEntrySize = 8;
constexpr qint64 TypeFieldSize = 4; // the type and two bytes of padding
constexpr qint64 SizeFieldSize = 4;

// Text without a zero character is returned whole.
QString upToFirstZero(QString text) {
    const qsizetype end = text.indexOf(QChar(u'\0'));
    if (end >= 0)
        text.truncate(end);
    return text;
}

QByteArray upToFirstZero(QByteArray bytes) {
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return bytes;
}

qint64 alignedTo4(qint64 position) {
    // 5 becomes 8, while 8 stays 8.
    return (position + 3) & ~qint64(3);
}

[[noreturn]] void refuse(const char* what) {
    throw EPropertySetError(QString::fromLatin1(what));
}

// Bytes of a value of fixed size; 0 for the other types.
int fixedSize(quint16 vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME:
        return 8;
    case VT_CLSID:
    case VT_DECIMAL:
        return 16;
    default:
        return 0;
    }
}

// Types stored as a 32-bit size and that many bytes.
bool isSizedType(quint16 vt) {
    switch (vt) {
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_BLOB:
    case VT_BLOB_OBJECT:
    case VT_CF:
    case VT_STREAM:
    case VT_STORAGE:
    case VT_STREAMED_OBJECT:
    case VT_STORED_OBJECT:
        return true;
    default:
        return false;
    }
}

// Checks no bounds itself: the caller must have made sure of 16 bytes at this position. The first
// three fields are little-endian, the last eight bytes are taken in order.
QUuid guidAt(QByteArrayView bytes, qint64 at) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data()) + at;
    return QUuid(qFromLittleEndian<quint32>(data), qFromLittleEndian<quint16>(data + 4),
                 qFromLittleEndian<quint16>(data + 6), data[8], data[9], data[10], data[11],
                 data[12], data[13], data[14], data[15]);
}

// Reads the values of one section; every read is checked against it.
class ValueReader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader. A code page of 0 stands for
    // none known.
    ValueReader(QByteArrayView bytes, SectionBounds bounds, int codePage)
        : bytes_(bytes)
        , bounds_(bounds)
        , codePage_(codePage) {}

    void require(qint64 at, qint64 count) const {
        // The last test subtracts instead of adding, so a huge count cannot overflow; it relies on
        // the position having been checked just before.
        if (at < 0 || count < 0 || at > bytes_.size() || count > bytes_.size() - at)
            refuse("value beyond the section");
    }
    quint32 uint32At(qint64 at) const {
        require(at, 4);
        return qFromLittleEndian<quint32>(bytes_.data() + at);
    }
    quint16 uint16At(qint64 at) const {
        require(at, 2);
        return qFromLittleEndian<quint16>(bytes_.data() + at);
    }

    // A value with its type in front, as a property or an element of a
    // VT_VARIANT vector stores it. Types that cannot be sized are refused only
    // where something follows them.
    PropVariant typedValue(qint64 at, qint64* next, bool mustSize) const {
        const quint16 vt = uint16At(at);
        return value(vt, at + TypeFieldSize, next, mustSize);
    }

private:
    PropVariant value(quint16 vt, qint64 at, qint64* next, bool mustSize) const {
        // The vector flag is tested first, because the comparisons below expect a plain type
        // without flags.
        if (vt & VT_VECTOR)
            return vector(vt, at, next, mustSize);
        if (vt == VT_EMPTY || vt == VT_NULL) {
            *next = at;
            return PropVariant(vt);
        }
        // A single value is padded to 4 bytes, unlike the elements of a vector.
        if (fixedSize(vt) > 0)
            return fixed(vt, at, next, true);
        if (isSizedType(vt))
            return sized(vt, at, next);
        // Without mustSize the caller gets the type alone, with no content, and can still name it
        // as unsupported.
        if (mustSize)
            refuse("a value of unknown size");
        *next = at;
        return PropVariant(vt);
    }

    PropVariant fixed(quint16 vt, qint64 at, qint64* next, bool padded) const {
        const int size = fixedSize(vt);
        require(at, size);
        PropVariant result{vt};
        // The bytes are joined from the highest down, so 34 12 becomes 0x1234 on any machine. The
        // sign is left to the code that narrows the bits. A 16-byte VT_DECIMAL is checked and
        // stepped over, but its bits stay 0.
        if (vt == VT_CLSID)
            result.clsid = guidAt(bytes_, at);
        else if (size <= 8)
            for (int k = size - 1; k >= 0; --k)
                result.bits = result.bits << 8 | quint8(bytes_[at + k]);
        *next = padded ? alignedTo4(at + size) : at + size;
        return result;
    }

    qint64 sizedLength(quint16 vt, qint64 at) const {
        // Widened to 64 bits before the doubling, so even the largest 32-bit count cannot
        // overflow. For VT_LPWSTR a count of 5 means 10 bytes.
        const qint64 declared = uint32At(at);
        // Unicode strings count their 16-bit characters, everything else bytes.
        const qint64 length = vt == VT_LPWSTR ? 2 * declared : declared;
        // Not negative, since uint32At has just shown that the size field itself fits.
        const qint64 room = bytes_.size() - at - SizeFieldSize;
        // In Cut mode an overlong value simply ends where the section ends; otherwise require
        // refuses it.
        if (length > room && bounds_ == SectionBounds::Cut)
            return room;
        require(at + SizeFieldSize, length);
        return length;
    }

    PropVariant sized(quint16 vt, qint64 at, qint64* next) const {
        // With the size field at 100 and a length of 5, the data runs from 104 to 109 and the next
        // value starts at 112. That position may lie past the section's end; a read there is
        // refused by require.
        const qint64 length = sizedLength(vt, at);
        const QByteArray data = bytes_.sliced(at + SizeFieldSize, length).toByteArray();
        *next = alignedTo4(at + SizeFieldSize + length);
        PropVariant result{vt};
        // In a set with the Unicode code page, VT_LPSTR and VT_BSTR hold UTF-16 too, though their
        // size still counts bytes.
        const bool unicodeSet = codePage_ == CP_WINUNICODE;
        switch (vt) {
        case VT_LPWSTR:
            result.text = upToFirstZero(decodeUtf16Le(data));
            break;
        case VT_LPSTR:
        case VT_BSTR:
            if (unicodeSet) {
                result.text = upToFirstZero(decodeUtf16Le(data));
            } else {
                // Cut at the terminator before decoding, so leftover bytes behind it do not reach
                // the text. bytes keeps the undecoded form.
                result.bytes = upToFirstZero(data);
                result.text = decodeCodePage(result.bytes, codePage_);
            }
            break;
        default:
            result.bytes = data;
            break;
        }
        return result;
    }

    PropVariant vector(quint16 vt, qint64 at, qint64* next, bool mustSize) const {
        const quint16 elementType = vt & ~VT_VECTOR;
        const int elementSize = fixedSize(elementType);
        const bool variants = elementType == VT_VARIANT;
        // Without an element size the end of the vector cannot be found, so this follows the same
        // rule as a single value of unknown type.
        if (elementSize == 0 && !variants && !isSizedType(elementType)) {
            if (mustSize)
                refuse("a vector of unknown size");
            *next = at;
            return PropVariant(vt);
        }
        // Held in 64 bits: even the largest count times 16 bytes cannot overflow in the check
        // below.
        const qint64 count = uint32At(at);
        // Every element takes at least its size field (or type field), so a
        // count larger than the section allows is refused before anything grows.
        require(at + SizeFieldSize, count * (elementSize > 0 ? elementSize : SizeFieldSize));
        PropVariant result{vt};
        qint64 position = at + SizeFieldSize;
        // Only vectors of variants and of strings have a text form.
        const bool keep = variants || elementType == VT_LPSTR || elementType == VT_BSTR ||
                          elementType == VT_LPWSTR;
        if (keep)
            result.elements.reserve(count);
        // Elements that are not kept are still read, because that checks them and finds the
        // position behind the vector.
        for (qint64 k = 0; k < count; ++k) {
            PropVariant element;
            if (variants) {
                const quint16 inner = uint16At(position);
                // Refusing these flags keeps typedValue and vector from calling each other ever
                // deeper on nested input.
                if (inner & (VT_VECTOR | VT_ARRAY | VT_BYREF))
                    refuse("a vector inside a vector");
                // mustSize is true because the next element starts where this one ends.
                element = typedValue(position, &position, true);
            } else if (elementSize > 0) {
                // Numbers lie packed: three VT_I2 take 6 bytes, and only the end of the whole
                // vector is rounded up to 4.
                element = fixed(elementType, position, &position, false);
            } else {
                // Each string is padded to 4 bytes on its own, by sized().
                element = sized(elementType, position, &position);
            }
            if (keep)
                result.elements.append(element);
        }
        *next = alignedTo4(position);
        return result;
    }

    QByteArrayView bytes_;
    SectionBounds bounds_;
    int codePage_;
};

} // namespace

// ---- PropertySection ----------------------------------------------------------

PropertySection::PropertySection(const QUuid& formatId, QByteArray bytes, SectionBounds bounds)
    : formatId_(formatId)
    , bytes_(std::move(bytes))
    , bounds_(bounds) {
    const ValueReader reader(bytes_, bounds_, 0);
    // This read also proves that the 8-byte section header is present, so the room below cannot be
    // negative.
    qint64 count = reader.uint32At(4);
    // How many list entries can fit at most: a section of 100 bytes has room for (100 - 8) / 8 =
    // 11.
    const qint64 room = (bytes_.size() - SectionHeaderSize) / PropertyListEntrySize;
    if (count > room) {
        if (bounds_ == SectionBounds::Refuse)
            refuse("property count beyond the section");
        count = room;
    }
    // With three properties the list ends at 8 + 3 * 8 = 32, and no value may start before that.
    const qint64 valuesStart = SectionHeaderSize + count * PropertyListEntrySize;
    for (qint64 k = 0; k < count; ++k) {
        const qint64 at = SectionHeaderSize + k * PropertyListEntrySize;
        const PropertyEntry entry{reader.uint32At(at), reader.uint32At(at + 4)};
        const bool fits = entry.offset <= bytes_.size() - TypeFieldSize;
        // Cut drops just the entries that cannot hold a type field and accepts unaligned or early
        // offsets. Refuse gives up the whole section at the first bad entry.
        if (bounds_ == SectionBounds::Cut) {
            if (fits)
                entries_.append(entry);
            continue;
        }
        if (!fits || entry.offset < valuesStart || entry.offset % 4 != 0)
            refuse("property offset outside the section");
        entries_.append(entry);
    }
    // Comes last, since it searches entries_; typeOf, value and names then work with the result.
    codePage_ = readCodePage();
}

std::optional<PropertyEntry> PropertySection::find(quint32 id) const {
    // When an id occurs twice, the first entry wins.
    for (const PropertyEntry& entry : entries_) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

quint16 PropertySection::typeOf(const PropertyEntry& entry) const {
    // The constructor has made sure that the type field fits. For the dictionary the result means
    // nothing, as its offset points at a name count.
    return ValueReader(bytes_, bounds_, codePage_).uint16At(entry.offset);
}

PropVariant PropertySection::value(const PropertyEntry& entry) const {
    qint64 next = 0;
    // The end position is ignored, because each property is found by its own offset. That is why a
    // type of unknown size is acceptable here.
    return ValueReader(bytes_, bounds_, codePage_).typedValue(entry.offset, &next, false);
}

int PropertySection::readCodePage() const {
    const std::optional<PropertyEntry> entry = find(PID_CODEPAGE);
    if (!entry)
        return 0;
    try {
        const PropVariant stored = value(*entry);
        // Stored as a signed 16-bit number: 65001 reads as -535.
        if (stored.vt == VT_I2 || stored.vt == VT_UI2)
            return int(quint16(stored.bits));
        // Other types leave the result at 0, as if no code page were stored.
        if (stored.vt == VT_I4)
            return int(quint32(stored.bits));
    } catch (const EPropertySetError&) {
        // a broken code page counts as none
    }
    return 0;
}

QMap<quint32, QString> PropertySection::names() const {
    QMap<quint32, QString> names;
    const std::optional<PropertyEntry> entry = find(PID_DICTIONARY);
    if (!entry)
        return names;
    // The dictionary has no type field: its offset leads straight to the number of names, followed
    // by id, length and characters for each.
    const ValueReader reader(bytes_, bounds_, codePage_);
    const qint64 count = reader.uint32At(entry->offset);
    qint64 position = entry->offset + 4;
    reader.require(position, count * 8); // an id and a length at least
    const bool unicodeSet = codePage_ == CP_WINUNICODE;
    for (qint64 k = 0; k < count; ++k) {
        const quint32 id = reader.uint32At(position);
        const qint64 declared = reader.uint32At(position + 4);
        // Unicode names count 16-bit characters and are padded to 4 bytes;
        // 8-bit names count bytes and follow each other unpadded.
        const qint64 length = unicodeSet ? 2 * declared : declared;
        position += 8;
        // Checked in both modes: Cut does not shorten names, so one that runs over the end raises
        // an error even there.
        reader.require(position, length);
        const QByteArray stored = bytes_.sliced(position, length);
        position += length;
        // A name of 3 characters starting at 12 ends at 18, and the next id is read at 20.
        if (unicodeSet)
            position = alignedTo4(position);
        const QString name = unicodeSet ? upToFirstZero(decodeUtf16Le(stored))
                                        : decodeCodePage(upToFirstZero(stored), codePage_);
        // A repeated id keeps its first name.
        if (!names.contains(id))
            names.insert(id, name);
    }
    return names;
}

// ---- PropertySetStream --------------------------------------------------------

PropertySetStream::PropertySetStream(QByteArray bytes, SectionBounds bounds)
    : bytes_(std::move(bytes))
    , bounds_(bounds) {
    const ValueReader reader(bytes_, bounds_, 0);
    // The size is tested first, so a stream too short for a header is refused with this message
    // and not by the reader.
    if (bytes_.size() < StreamHeaderSize || reader.uint16At(0) != ByteOrderMark)
        refuse("no property-set stream");
    qint64 count = reader.uint32At(24);
    const qint64 room = (bytes_.size() - StreamHeaderSize) / SectionListEntrySize;
    // guidAt below does no checking of its own; limiting the count to the room is what keeps its
    // reads inside the stream.
    if (count > room) {
        if (bounds_ == SectionBounds::Refuse)
            refuse("section count beyond the stream");
        count = room;
    }
    for (qint64 k = 0; k < count; ++k) {
        const qint64 at = StreamHeaderSize + k * SectionListEntrySize;
        // The offset is stored unchecked and tested in section(), so a bad one does not affect the
        // use of other sections.
        sections_.append({guidAt(bytes_, at), reader.uint32At(at + 16)});
    }
}

QUuid PropertySetStream::sectionFormat(int index) const {
    // A null id for an index outside the list lets callers compare formats without asking for the
    // number of sections first.
    return index >= 0 && index < sections_.size() ? sections_[index].formatId : QUuid();
}

PropertySection PropertySetStream::section(int index) const {
    if (index < 0 || index >= sections_.size())
        refuse("no such section");
    const qint64 offset = sections_[index].offset;
    const ValueReader reader(bytes_, bounds_, 0);
    // The size and count fields must be there before the declared size can be read.
    reader.require(offset, SectionHeaderSize);
    qint64 size = bytes_.size() - offset;
    if (bounds_ == SectionBounds::Refuse) {
        // Refuse trusts the declared size only between 8 bytes and the rest of the stream. Cut
        // ignores it and takes everything to the stream's end, which can include a following
        // section.
        const qint64 declared = reader.uint32At(offset);
        if (declared < SectionHeaderSize || declared > size)
            refuse("section size beyond the stream");
        size = declared;
    }
    // mid copies the bytes, so the section stays valid after this stream object is gone.
    return PropertySection(sections_[index].formatId, bytes_.mid(offset, size), bounds_);
}
