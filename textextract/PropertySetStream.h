#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

// Reader of OLE property-set streams ("\005SummaryInformation" and the
// others): the stream header, its sections, the typed values and the
// dictionary of names. The bytes come from untrusted files, so every count,
// offset, vector length and string size is checked against the section before
// anything is read or allocated.

// Value types of stored properties.
constexpr quint16 VT_EMPTY = 0;
constexpr quint16 VT_NULL = 1;
constexpr quint16 VT_I2 = 2;
constexpr quint16 VT_I4 = 3;
constexpr quint16 VT_R4 = 4;
constexpr quint16 VT_R8 = 5;
constexpr quint16 VT_CY = 6;
constexpr quint16 VT_DATE = 7;
constexpr quint16 VT_BSTR = 8;
constexpr quint16 VT_DISPATCH = 9;
constexpr quint16 VT_ERROR = 10;
constexpr quint16 VT_BOOL = 11;
constexpr quint16 VT_VARIANT = 12;
constexpr quint16 VT_UNKNOWN = 13;
constexpr quint16 VT_DECIMAL = 14;
constexpr quint16 VT_I1 = 16;
constexpr quint16 VT_UI1 = 17;
constexpr quint16 VT_UI2 = 18;
constexpr quint16 VT_UI4 = 19;
constexpr quint16 VT_I8 = 20;
constexpr quint16 VT_UI8 = 21;
constexpr quint16 VT_INT = 22;
constexpr quint16 VT_UINT = 23;
constexpr quint16 VT_LPSTR = 30;
constexpr quint16 VT_LPWSTR = 31;
constexpr quint16 VT_FILETIME = 64;
constexpr quint16 VT_BLOB = 65;
constexpr quint16 VT_STREAM = 66;
constexpr quint16 VT_STORAGE = 67;
constexpr quint16 VT_STREAMED_OBJECT = 68;
constexpr quint16 VT_STORED_OBJECT = 69;
constexpr quint16 VT_BLOB_OBJECT = 70;
constexpr quint16 VT_CF = 71;
constexpr quint16 VT_CLSID = 72;
constexpr quint16 VT_VECTOR = 0x1000;
constexpr quint16 VT_ARRAY = 0x2000;
constexpr quint16 VT_BYREF = 0x4000;
constexpr quint16 VT_ILLEGAL = 0xFFFF;

// Ids with a fixed meaning in every section.
constexpr quint32 PID_DICTIONARY = 0;
constexpr quint32 PID_CODEPAGE = 1;
// Ids from here up belong to the property-set machinery, not to the document.
constexpr quint32 PID_FIRST_RESERVED = 0x80000000;

// Code pages that are no 8-bit tables.
constexpr int CP_WINUNICODE = 1200;
constexpr int CP_UTF8 = 65001;

// Property sets are small (summaries, counts, a thumbnail); readers refuse
// larger streams before reading them, so a hostile file cannot make them
// allocate much.
constexpr qint64 MaxPropertySetStreamSize = 2 * 1024 * 1024;

// A stream, section or value that breaks the format.
class EPropertySetError : public Exception {
public:
    using Exception::Exception;
};

// One stored value, as far as its type is understood.
struct PropVariant {
    PropVariant() = default;
    explicit PropVariant(quint16 type)
        : vt(type) {}

    quint16 vt = VT_EMPTY;
    quint64 bits = 0; // integers, floats, dates, file times, Booleans: the raw little-endian bits
    QByteArray bytes; // VT_LPSTR: the 8-bit text up to its first zero; VT_BLOB, VT_CF: the data
    QString text;     // VT_LPSTR (decoded), VT_BSTR, VT_LPWSTR
    QUuid clsid;      // VT_CLSID
    QList<PropVariant> elements; // VT_VECTOR
};

// How a reader treats sizes that run past the section. The property store
// refuses them. The Word reader has always read what a damaged summary still
// holds: the section runs to the end of the stream, the property count is cut
// to the entries there, a string to the bytes there.
enum class SectionBounds { Refuse, Cut };

// One property of a section: its id and the offset of its value in the section.
struct PropertyEntry {
    quint32 id = 0;
    quint32 offset = 0;
};

// One section of a property-set stream: a format id, properties by id, a code
// page and, optionally, a dictionary of names.
class PropertySection {
public:
    // Parses the section's header and property list from the section's bytes.
    // Raises EPropertySetError when they do not fit the section (Refuse).
    PropertySection(const QUuid& formatId, QByteArray bytes, SectionBounds bounds);

    QUuid formatId() const { return formatId_; }
    // The properties in stored order.
    const QList<PropertyEntry>& entries() const { return entries_; }
    std::optional<PropertyEntry> find(quint32 id) const;
    // The code page of property 1; 0 when the section has none.
    int codePage() const { return codePage_; }
    // The stored type of a property's value.
    quint16 typeOf(const PropertyEntry& entry) const;
    // A property's value. Raises EPropertySetError when it runs past the section
    // or a vector holds a type that cannot be sized.
    PropVariant value(const PropertyEntry& entry) const;
    // The names of property 0, by id; empty without one. Raises
    // EPropertySetError when the dictionary runs past the section.
    QMap<quint32, QString> names() const;

private:
    int readCodePage() const;

    QUuid formatId_;
    QByteArray bytes_;
    SectionBounds bounds_;
    QList<PropertyEntry> entries_;
    int codePage_ = 0;
};

// A property-set stream: its header and the list of its sections.
class PropertySetStream {
public:
    // Parses the header. Raises EPropertySetError when it is no property-set
    // stream or its section list does not fit.
    explicit PropertySetStream(QByteArray bytes, SectionBounds bounds = SectionBounds::Refuse);

    int sectionCount() const { return int(sections_.size()); }
    QUuid sectionFormat(int index) const;
    // The section at index (0 is the first). Raises EPropertySetError when
    // there is none or it does not fit the stream.
    PropertySection section(int index) const;

private:
    struct SectionLocation {
        QUuid formatId;
        quint32 offset = 0;
    };
    QByteArray bytes_;
    SectionBounds bounds_;
    QList<SectionLocation> sections_;
};
