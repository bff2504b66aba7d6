/*
 * Opens one OLE property set of a compound file, lists its properties and turns stored values into
 * QVariants and display text. A constructor hands the root storage to Open, which maps the format
 * id to a stream and section, parses the bytes in memory and fills Properties. A value request
 * runs from ReadValue through ReadById to the parser, then through PropVariantToVariant and, for
 * text, PropValueToText. Parser failures met while opening the set or decoding a value are
 * re-raised as EOleError with one of the German texts. The free routines at the end wrap a
 * short-lived store, log a failure to open it and give an empty result or false.
 */
#include "textextract/OleProperties.h"

#include "foundation/files/FileDates.h"
#include "platform/compound/CompoundFile.h"
#include "platform/core/LegacyText.h"
#include "textextract/ValueText.h"

#include <QDebug>
#include <QFileInfo>

#include <array>
#include <bit>
#include <cmath>
#include <utility>

const QUuid FMTID_SummaryInformation(0xF29F85E0, 0x4FF9, 0x1068, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27,
                                     0xB3, 0xD9);
const QUuid FMTID_DocSummaryInformation(0xD5CDD502, 0x2E9C, 0x101B, 0x93, 0x97, 0x08, 0x00, 0x2B,
                                        0x2C, 0xF9, 0xAE);
const QUuid FMTID_UserDefinedProperties(0xD5CDD505, 0x2E9C, 0x101B, 0x93, 0x97, 0x08, 0x00, 0x2B,
                                        0x2C, 0xF9, 0xAE);

// raiseOle decodes these texts as UTF-8, so the umlauts must reach it as UTF-8 bytes.
const char* const SOlePropertySetMissing =
    "Der Eigenschaftensatz ist in der Datei nicht vorhanden.";
const char* const SOlePropertySetBroken = "Der Eigenschaftensatz der Datei ist beschädigt.";
const char* const SOlePropertyValueBroken = "Der Eigenschaftswert ist beschädigt.";

namespace {

// The octal escape stops after three digits. A hexadecimal escape would run on into the "D" of the
// second name and give a different character.
const QString SummaryStreamName = QStringLiteral("\005SummaryInformation");
const QString DocSummaryStreamName = QStringLiteral("\005DocumentSummaryInformation");

// Where a set is stored: the stream and the section in it.
struct SetLocation {
    QString stream;
    // Index into the stream's section list: 0 for the first section, 1 for the second.
    int section = 0;
};

// A format id without an entry here is reported by Open as a missing set, before any stream is
// opened.
std::optional<SetLocation> locationOf(const QUuid& fmtId) {
    if (fmtId == FMTID_SummaryInformation)
        return SetLocation{SummaryStreamName, 0};
    if (fmtId == FMTID_DocSummaryInformation)
        return SetLocation{DocSummaryStreamName, 0};
    if (fmtId == FMTID_UserDefinedProperties)
        return SetLocation{DocSummaryStreamName, 1};
    return std::nullopt;
}

[[noreturn]] void raiseOle(const char* text) {
    throw EOleError(QString::fromUtf8(text));
}

// Ids 0 and 1 are the dictionary and the code page, so a name's index in the tables below is its
// id minus 2: id 4 is index 2, "Author".
constexpr quint32 FirstNamedId = 2;

// Standard names from id 2 on; an empty entry has no name.
const std::array<const char*, 18> SummaryNames = {"Title",
                                                  "Subject",
                                                  "Author",
                                                  "Keywords",
                                                  "Comments",
                                                  "Template",
                                                  "Last Saved By",
                                                  "Revision Number",
                                                  "Total Editing Time",
                                                  "Last Printed",
                                                  "Create Time/Date",
                                                  "Last Saved Time/Date",
                                                  "Number of Pages",
                                                  "Number of Words",
                                                  "Number of Characters",
                                                  "Thumbnail",
                                                  "Creating Application",
                                                  "Security"};
// PropIdToName points at either table through one pointer type, so both need the same number of
// entries; unnamed slots are filled with "". Here these are ids 2, 18 and 19.
const std::array<const char*, 18> DocSummaryNames = {"",
                                                     "PresentationTarget",
                                                     "Bytes",
                                                     "Lines",
                                                     "Paragraphs",
                                                     "Slides",
                                                     "Notes",
                                                     "HiddenSlides",
                                                     "MMClips",
                                                     "ScaleCrop",
                                                     "HeadingPairs",
                                                     "TitlesofParts",
                                                     "Manager",
                                                     "Company",
                                                     "LinksUpTo Date",
                                                     "Characters (with spaces)",
                                                     "",
                                                     ""};

// Compared with the type after the flag bits are taken off. A type without an entry is shown as a
// number by VarTypeToName.
const std::pair<int, const char*> VarTypeNames[] = {
    {0, "VT_EMPTY"},
    {1, "VT_NULL"},
    {2, "VT_I2"},
    {3, "VT_I4"},
    {4, "VT_R4"},
    {5, "VT_R8"},
    {6, "VT_CY"},
    {7, "VT_DATE"},
    {8, "VT_BSTR  "},
    {9, "VT_DISPATCH"},
    {10, "VT_ERROR"},
    {11, "VT_BOOL"},
    {12, "VT_VARIANT"},
    {13, "VT_UNKNOWN"},
    {17, "VT_UI1"},
    {18, "VT_UI2"},
    {19, "VT_UI4"},
    {20, "VT_I8"},
    {21, "VT_UI8"},
    {30, "VT_LPSTR"},
    {31, "VT_LPWSTR"},
    {64, "VT_FILETIME"},
    {65, "VT_BLOB"},
    {66, "VT_STREAM"},
    {67, "VT_STORAGE"},
    {68, "VT_STREAMED_OBJECT"},
    {69, "VT_STORED_OBJECT"},
    {70, "VT_BLOB_OBJECT"},
    {71, "VT_CF"},
    {72, "VT_CLSID"},
};

// The order here is the order of the prefixes in the resulting name.
const std::pair<int, const char*> VarTypeFlags[] = {
    {VT_BYREF, "VT_BYREF | "}, {VT_VECTOR, "VT_VECTOR | "}, {VT_ARRAY, "VT_ARRAY | "}};

QString hexName(quint32 value) {
    return QLatin1Char('$') +
           QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// An OLE date: days since 30.12.1899, the fraction the time of day (counted
// away from that day also before it).
QDateTime oleDateToDateTime(double value) {
    constexpr double LargestDays = 3e6; // beyond the year 9999
    // The limit also keeps the conversion to whole days and the calendar arithmetic below in
    // range; NaN and infinity end here too, as an invalid date.
    if (!std::isfinite(value) || std::fabs(value) > LargestDays)
        return {};
    // trunc cuts toward zero, so the time of day stays positive before the base day: -1.25 gives
    // day -1 and 0.25 of a day, which is 29.12.1899 06:00.
    const double days = std::trunc(value);
    const qint64 msecs = qRound64(std::fabs(value - days) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0), Qt::LocalTime)
        .addMSecs(msecs);
}

// Only the listing leaves these ids out. ReadById still gives the code page or a reserved id when
// asked, and holds back just the dictionary.
bool isListed(quint32 id) {
    return id != PID_DICTIONARY && id != PID_CODEPAGE && id < PID_FIRST_RESERVED;
}

} // namespace

// ---- TPropertyStore -----------------------------------------------------------

TPropertyStore::TPropertyStore(const QString& FileName, const QUuid& FmtID)
    : FileName(FileName)
    , FmtID(FmtID) {
    // Tested before opening, so that a missing file raises EPropertyStoreError, while a file that
    // does not open as a compound file counts as one without the set.
    const QFileInfo info(FileName);
    if (!info.exists() || info.isDir())
        throw EPropertyStoreError(QStringLiteral("File not found: ") + FileName);
    // The whole name is used: a shortened one could name another file.
    const std::unique_ptr<CompoundFile> file = CompoundFile::open(FileName);
    if (!file)
        raiseOle(SOlePropertySetMissing);
    // The file object lives only until the constructor ends; PropertyStorage keeps its own copy of
    // the section's bytes.
    Open(*file);
}

TPropertyStore::TPropertyStore(const CompoundStorage& Root, const QUuid& FmtID)
    : FmtID(FmtID) {
    // FileName stays empty in this case, and Root is needed only during the call.
    Open(Root);
}

TPropertyStore::~TPropertyStore() = default;

void TPropertyStore::Open(const CompoundStorage& Root) {
    const std::optional<SetLocation> location = locationOf(FmtID);
    if (!location)
        raiseOle(SOlePropertySetMissing);
    const std::unique_ptr<CompoundStream> stream = Root.openStream(location->stream);
    if (!stream)
        raiseOle(SOlePropertySetMissing);
    // The size is tested before readAll, so an oversized stream is turned away without being
    // loaded into memory.
    if (stream->size() > MaxPropertySetStreamSize)
        raiseOle(SOlePropertySetBroken);
    try {
        const PropertySetStream set(stream->readAll());
        // sectionFormat gives a null id for an index beyond the list. A document summary stream
        // with a single section therefore reports the user-defined set as missing, not as broken.
        // The EOleError raised here passes the handler below, which catches parser errors only.
        if (set.sectionFormat(location->section) != FmtID)
            raiseOle(SOlePropertySetMissing);
        PropertyStorage = std::make_unique<PropertySection>(set.section(location->section));
        // Inside the try block because reading the dictionary can also fail: one broken name table
        // makes the whole set count as broken.
        LoadPropertyList();
    } catch (const EPropertySetError&) {
        PropertyStorage.reset();
        Properties.clear();
        raiseOle(SOlePropertySetBroken);
    }
}

void TPropertyStore::LoadPropertyList() {
    // Fetched once before the loop, since each call of names() parses the dictionary again.
    const QMap<quint32, QString> names = PropertyStorage->names();
    for (const PropertyEntry& entry : PropertyStorage->entries()) {
        if (!isListed(entry.id))
            continue;
        // An id missing from the dictionary and a name stored empty both come out empty here and
        // fall back to PropIdToName.
        const QString stored = names.value(entry.id);
        // typeOf reads just the type field. The value itself is not decoded, so a broken value
        // does not keep the set from opening.
        Properties.append({entry.id, PropertyStorage->typeOf(entry),
                           stored.isEmpty() ? PropIdToName(FmtID, entry.id) : stored});
    }
}

QVariant TPropertyStore::ReadValue(const QVariant& Key, const QVariant& Default) const {
    if (!PropertyStorage)
        throw EPropertyStoreError(QStringLiteral("No storage established"));
    // An unsigned 32-bit key is not among the accepted types; ValueById converts its id for this
    // reason.
    switch (Key.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        // The cast brings an id above 0x7FFFFFFF, which arrives as a negative int, back to its
        // original bits.
        return ReadById(quint32(Key.toInt()), Default);
    case QMetaType::QString: {
        // Only names from the stored dictionary are searched here. A standard name such as "Title"
        // is found through Properties, as GetOleProperty does it. The map is ordered by id, so of
        // two equal names the lower id is taken.
        const QMap<quint32, QString> names = PropertyStorage->names();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.value().compare(Key.toString(), Qt::CaseInsensitive) == 0)
                return ReadById(it.key(), Default);
        }
        return Default;
    }
    default:
        throw EPropertyStoreError(QStringLiteral("Invalid property id"));
    }
}

QVariant TPropertyStore::ReadById(quint32 PropID, const QVariant& Default) const {
    const std::optional<PropertyEntry> entry = PropertyStorage->find(PropID);
    // The dictionary has no type field in front, so decoding it as a value would take its name
    // count for a type.
    if (!entry || PropID == PID_DICTIONARY)
        return Default;
    PropVariant stored;
    try {
        stored = PropertyStorage->value(*entry);
    } catch (const EPropertySetError&) {
        raiseOle(SOlePropertyValueBroken);
    }
    // A stored VT_EMPTY is treated like an absent property.
    if (stored.vt == VT_EMPTY)
        return Default;
    const QVariant value = PropVariantToVariant(stored);
    // VT_NULL and a file time of 0 do not end here: they give a valid QVariant holding a null
    // pointer or an invalid date. Only types without a conversion give an invalid one; VT_I8
    // raises "VT_I8 not supported".
    if (!value.isValid())
        throw EConvertError(VarTypeToName(stored.vt) + QStringLiteral(" not supported"));
    return value;
}

QVariant TPropertyStore::ValueById(quint32 PropID) const {
    // The detour through qint32 loses nothing: 0x80000001 becomes negative here and is cast back
    // in ReadValue.
    return ReadValue(QVariant(qint32(PropID)), QVariant());
}

QString TPropertyStore::ValueAsText(quint32 PropID) const {
    // A failure caught here becomes the returned text, so callers that walk the list can go on
    // with the next property.
    try {
        return PropValueToText(ValueById(PropID));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

// ---- Routines -----------------------------------------------------------------

QString GetOleProperty(const QString& FileName, const QString& Name, const QUuid& FmtID) {
    // Tested here as well, so that a missing file gives an empty text without a log line; the
    // constructor would raise.
    const QFileInfo info(FileName);
    if (!info.exists() || info.isDir())
        return {};
    try {
        const TPropertyStore store(FileName, FmtID);
        // Properties holds stored and standard names alike, in stored order; with equal names the
        // first one decides.
        for (const TPsProperty& property : store.Properties) {
            if (property.Name.compare(Name, Qt::CaseInsensitive) == 0)
                return store.ValueAsText(property.PropID);
        }
    } catch (const Exception& error) {
        qWarning().noquote() << "GetOleProperty:" << error.message();
    }
    return {};
}

bool GetOlePropertyList(const QString& FileName, const QUuid& FmtID, QStringList& List,
                        bool ValuesOnly) {
    const QFileInfo info(FileName);
    if (!info.exists() || info.isDir())
        return false;
    // Opening has its own try block because its failure ends the routine with false, before List
    // is touched. A failure in the loop below concerns one value only.
    std::unique_ptr<TPropertyStore> store;
    try {
        store = std::make_unique<TPropertyStore>(FileName, FmtID);
    } catch (const Exception& error) {
        qWarning().noquote() << "GetOlePropertyList:" << error.message();
        return false;
    }
    for (const TPsProperty& property : store->Properties) {
        QString text;
        try {
            text = store->ValueAsText(property.PropID);
        } catch (const Exception& error) {
            qWarning().noquote() << "GetOlePropertyList:" << error.message();
            text = QStringLiteral("(Exception)");
        }
        // List is extended, not cleared. An empty value still gives a "Name=" line here, but no
        // line with ValuesOnly.
        if (!ValuesOnly)
            List.append(property.Name + QLatin1Char('=') + text);
        else if (!text.isEmpty())
            List.append(text);
    }
    return true;
}

// Fixed-size values arrive as raw bits without sign extension, so each case narrows them to the
// exact width first: 0xFFFF as VT_I2 becomes -1, as VT_UI2 65535.
QVariant PropVariantToVariant(const PropVariant& Value) {
    switch (Value.vt) {
    case VT_NULL:
        return QVariant::fromValue(nullptr);
    case VT_I2:
        return QVariant::fromValue(qint16(Value.bits));
    case VT_I4:
        return QVariant::fromValue(qint32(Value.bits));
    case VT_R4:
        return QVariant::fromValue(std::bit_cast<float>(quint32(Value.bits)));
    case VT_R8:
        return QVariant::fromValue(std::bit_cast<double>(Value.bits));
    case VT_CY: // a 64-bit integer in ten-thousandths
        // A stored 123456 gives 12.3456.
        return QVariant::fromValue(double(qint64(Value.bits)) / 10000.0);
    case VT_DATE:
        return oleDateToDateTime(std::bit_cast<double>(Value.bits));
    case VT_BSTR:
    case VT_LPWSTR:
    case VT_LPSTR:
        return Value.text;
    case VT_BOOL:
        return quint16(Value.bits) != 0;
    case VT_I1:
        // Treated as a character, not as a number: 65 gives the text "A".
        return decodeWindows1252(QByteArray(1, char(Value.bits)));
    case VT_UI1:
        return QVariant::fromValue(quint8(Value.bits));
    case VT_UI2:
        return QVariant::fromValue(quint16(Value.bits));
    case VT_UI4:
        return QVariant::fromValue(quint32(Value.bits));
    case VT_FILETIME:
        // A file time of 0 was never set (a document never printed, no
        // editing time): no date, where 1601 would read as one.
        if (Value.bits == 0)
            return QDateTime();
        return PropFileTimeToDateTime(Value.bits, 1);
    case VT_BLOB:
        return Value.bytes;
    case VT_CLSID:
        return Value.clsid.toString(QUuid::WithBraces).toUpper();
    // The parser refuses vectors inside such a vector, so this recursion goes one level deep for
    // parsed values. An element without a conversion becomes an invalid QVariant in the list and
    // does not fail the whole value.
    case VT_VECTOR | VT_VARIANT: {
        QVariantList elements;
        for (const PropVariant& element : Value.elements)
            elements.append(PropVariantToVariant(element));
        return elements;
    }
    case VT_VECTOR | VT_LPSTR: {
        QStringList elements;
        for (const PropVariant& element : Value.elements)
            elements.append(element.text);
        return elements;
    }
    // Vectors of numbers, of VT_BSTR and of VT_LPWSTR also end here.
    default:
        return {};
    }
}

QString PropValueToText(const QVariant& Value) {
    if (Value.typeId() == QMetaType::QVariantList || Value.typeId() == QMetaType::QStringList) {
        QString text;
        // toList also turns a QStringList into single QVariants, so one loop serves both kinds,
        // and an element that is itself a list is joined by the recursive call.
        for (const QVariant& element : Value.toList()) {
            // Empty elements at the start bring no separator, later ones do: "", "a", "", "b"
            // gives "a; ; b".
            if (!text.isEmpty())
                text += QStringLiteral("; ");
            text += PropValueToText(element);
        }
        return text;
    }
    return valueText(Value);
}

QString VarTypeToName(int VarType) {
    // Tested first, because this value has the flag bits set too and would otherwise be taken
    // apart below.
    if (VarType == VT_ILLEGAL)
        return QStringLiteral("VT_ILLEGAL");
    QString prefix;
    int rest = VarType;
    // Each flag found moves from the number into the prefix. 0x101E loses VT_VECTOR (0x1000),
    // leaving 0x1E = 30, so the result is "VT_VECTOR | VT_LPSTR".
    for (const auto& [flag, text] : VarTypeFlags) {
        if (rest & flag) {
            prefix += QLatin1String(text);
            rest &= ~flag;
        }
    }
    for (const auto& [value, name] : VarTypeNames) {
        if (value == rest)
            return prefix + QLatin1String(name);
    }
    return prefix + hexName(quint32(rest));
}

QString PropIdToName(const QUuid& FmtID, quint32 PropID) {
    const std::array<const char*, 18>* names = nullptr;
    if (FmtID == FMTID_SummaryInformation)
        names = &SummaryNames;
    else if (FmtID == FMTID_DocSummaryInformation)
        names = &DocSummaryNames;
    // Ids 2 to 19 have a slot. In the document summary set id 15 gives index 13, "Company", while
    // id 18 meets an empty slot and becomes "$00000012".
    if (names && PropID >= FirstNamedId && PropID - FirstNamedId < names->size()) {
        const char* name = (*names)[PropID - FirstNamedId];
        if (*name)
            return QString::fromLatin1(name);
    }
    return hexName(PropID);
}

QDateTime PropFileTimeToDateTime(quint64 FileTime, int Direction) {
    if (Direction > 0)
        return FileTimeToLocalDateTime(FileTime);
    const QDateTime wallClock = FileTimeToDateTime(FileTime);
    // The clock reading is relabelled as local time without shifting it, and only then converted:
    // in a zone one hour ahead of UTC, 12:00 becomes 11:00 UTC.
    if (Direction < 0)
        return QDateTime(wallClock.date(), wallClock.time(), Qt::LocalTime).toUTC();
    return wallClock;
}
