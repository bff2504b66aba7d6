#include "textextract/MSWord.h"

#include "platform/compound/CompoundFile.h"
#include "platform/core/LegacyText.h"
#include "platform/core/UserInterface.h"
#include "textextract/MSW_CP.h"
#include "textextract/MSWordCnst.h"
#include "textextract/PropertySetStream.h"

#include <QFileInfo>

#include <unicode/ucnv.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr quint8 ChCellMark = 7;
constexpr quint8 ChLineFeed = 10;
constexpr quint8 ChCarriageReturn = 13;
constexpr quint8 ChFieldBegin = 19;
constexpr quint8 ChFieldSeparator = 20;
constexpr quint8 ChFieldEnd = 21;
constexpr quint8 ChNonBreakingHyphen = 30;
constexpr quint8 ChQuote = 34;
constexpr quint8 LastBlankCode = 32;
// Every level of nesting copies the text of the fields inside it once more;
// real documents nest a few levels. Deeper down a field's result counts
// as text of the deepest field, its instruction is dropped.
constexpr size_t MaxFieldDepth = 64;

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterHandle = std::unique_ptr<UConverter, ConverterCloser>;

UConverter* openStrictConverter(int codePage) {
    const char* name = IcuConverterName(codePage);
    if (!name)
        return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    ConverterHandle converter(ucnv_open(name, &error));
    if (U_FAILURE(error))
        return nullptr;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &error);
    ucnv_setFallback(converter.get(), false);
    return U_FAILURE(error) ? nullptr : converter.release();
}

// One converter per code page and thread, opened on first use.
UConverter* strictConverter(int codePage) {
    thread_local std::map<int, ConverterHandle> converters;
    auto found = converters.find(codePage);
    if (found == converters.end())
        found = converters.emplace(codePage, ConverterHandle(openStrictConverter(codePage))).first;
    return found->second.get();
}

// A character of two-byte text that the converter table lacks: its own code in
// the code page when it has one (no look-alikes), else "?". It must never turn
// into a control byte, which would end a paragraph or open a field.
QByteArray codeInCodePage(quint16 unit, int codePage) {
    const QByteArray unknown(1, '?');
    UConverter* converter = strictConverter(codePage);
    if (!converter)
        return unknown;
    const UChar source = unit;
    char target[8];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter, target, int32_t(sizeof target), &source, 1, &error);
    if (U_FAILURE(error) || length <= 0 || length > int32_t(sizeof target))
        return unknown;
    for (int32_t i = 0; i < length; ++i) {
        if (quint8(target[i]) < 0x20)
            return unknown;
    }
    return QByteArray(target, length);
}

bool skipsNextByte(ByteSkip skip, quint16 converted, int docVersion) {
    switch (skip) {
    case ByteSkip::Always:
        return true;
    case ByteSkip::AfterHitFromVersion8:
        return docVersion >= 8 && converted != 0;
    case ByteSkip::Never:
        break;
    }
    return false;
}

QByteArray doubleByteCode(quint16 code) {
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return QByteArray(bytes, 2);
}

// The characters ConvertSysChar replaces: control characters and the quote.
bool isSpecialCharacter(quint16 ch) {
    return ch < 0x20 || ch == ChQuote;
}

QByteArray trimmedControls(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && quint8(text[begin]) <= LastBlankCode)
        ++begin;
    while (end > begin && quint8(text[end - 1]) <= LastBlankCode)
        --end;
    return text.mid(begin, end - begin);
}

std::vector<quint16> codeUnitsOf(const QByteArray& buffer) {
    std::vector<quint16> units(size_t(buffer.size() + 1) / 2);
    for (size_t k = 0; k < units.size(); ++k) {
        const qsizetype low = qsizetype(2 * k);
        const quint8 high = low + 1 < buffer.size() ? quint8(buffer[low + 1]) : 0;
        units[k] = quint16(quint8(buffer[low]) | high << 8);
    }
    return units;
}

} // namespace

TSMWordSysChar FieldTokenKind(QByteArrayView Word) {
    for (const TSMWSysToken& token : SMWSysTokens) {
        if (Word == QByteArrayView(token.Token))
            return token.Kind;
    }
    return scOther;
}

TMSWordDocument::TMSWordDocument(QObject* AOwner)
    : QObject(AOwner)
    , FSummaryInformation(new TSMWordSummaryInformation(this)) {}

void TMSWordDocument::SetFileName(const QString& value) {
    if (value != FFileName)
        FFileName = value;
}

void TMSWordDocument::SetSummaryInformation(const TSMWordSummaryInformation* value) {
    FSummaryInformation->Assign(value);
}

quint16 TMSWordDocument::TextLanguageId() const {
    return FFib.fFarEast() ? FFib.lidFE : FFib.lid;
}

void TMSWordDocument::ConvertText(QByteArray Buffer, TWideStrings& List, TextRunWidth Width) {
    if (!FConvertSysCharacters) {
        List.Add(QString::fromLatin1(Buffer));
        return;
    }
    FCodePage = ConversionOfLanguage(TextLanguageId()).codePage;
    QString out;
    out.reserve(Buffer.size());
    switch (Width) {
    case TextRunWidth::OneByte:
        ConvertSingleBytes(Buffer, out);
        break;
    case TextRunWidth::TwoByte:
        ConvertCodeUnits(Buffer, out);
        break;
    case TextRunWidth::Unknown:
        ConvertByteWindows(Buffer, out);
        break;
    }
    List.Add(out);
}

// Raw bytes: every byte starts a window with the byte after it, so that both
// one-byte and two-byte text of older documents come out readable.
void TMSWordDocument::ConvertByteWindows(QByteArray& buffer, QString& out) {
    const LanguageConversion conversion = ConversionOfLanguage(TextLanguageId());
    const qsizetype length = buffer.size();
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 low = quint8(buffer[i]);
        const quint8 high = i + 1 < length ? quint8(buffer[i + 1]) : 0;
        const quint16 window = quint16(low | high << 8);
        const quint16 converted = conversion.converter ? conversion.converter(window) : 0;
        const quint8 ch = converted == 0 ? low : quint8(converted);
        if (skipsNextByte(conversion.skip, converted, FDocVersion))
            ++i;
        const bool atEnd = i >= length - 1;
        quint8 next = atEnd ? 0 : quint8(buffer[i + 1]);
        if (converted >= 256)
            AppendCodePageBytes(doubleByteCode(converted), out);
        else if (ch >= 0x80)
            AppendCodePageBytes(QByteArray(1, char(ch)), out);
        else
            ConvertSpecial(ch, atEnd, next, out);
        if (!atEnd)
            buffer[i + 1] = char(next);
    }
}

// One-byte text is already in its code page: only the special characters
// are replaced. The bytes between them are taken as one stretch, so that
// Unicode is decoded from whole sequences.
void TMSWordDocument::ConvertSingleBytes(QByteArray& buffer, QString& out) {
    const qsizetype length = buffer.size();
    qsizetype i = 0;
    while (i < length) {
        qsizetype end = i;
        while (end < length && !isSpecialCharacter(quint8(buffer[end])))
            ++end;
        if (end > i) {
            AppendCodePageBytes(buffer.mid(i, end - i), out);
            i = end;
            continue;
        }
        const bool atEnd = i == length - 1;
        quint8 next = atEnd ? 0 : quint8(buffer[i + 1]);
        ConvertSpecial(quint8(buffer[i]), atEnd, next, out);
        if (!atEnd)
            buffer[i + 1] = char(next);
        ++i;
    }
}

// Two-byte text, one UTF-16 code unit per character.
void TMSWordDocument::ConvertCodeUnits(const QByteArray& buffer, QString& out) {
    const LanguageConversion conversion = ConversionOfLanguage(TextLanguageId());
    std::vector<quint16> units = codeUnitsOf(buffer);
    for (size_t k = 0; k < units.size(); ++k) {
        const quint16 unit = units[k];
        if (FKeepUnicode && !isSpecialCharacter(unit)) {
            AppendText(QString(QChar(unit)), out);
            continue;
        }
        const quint16 converted = conversion.converter ? conversion.converter(unit) : 0;
        if (converted >= 256) {
            AppendCodePageBytes(doubleByteCode(converted), out);
            continue;
        }
        if (converted == 0 && unit >= 0x80) {
            AppendCodePageBytes(codeInCodePage(unit, conversion.codePage), out);
            continue;
        }
        const quint8 ch = converted != 0 ? quint8(converted) : quint8(unit);
        const bool atEnd = k + 1 == units.size();
        // A following character above U+00FF is no special character, whatever
        // its low byte.
        const quint8 nextBefore = atEnd || units[k + 1] > 0xFF ? 0 : quint8(units[k + 1]);
        quint8 next = nextBefore;
        ConvertSpecial(ch, atEnd, next, out);
        if (next != nextBefore)
            units[k + 1] = next;
    }
}

void TMSWordDocument::ConvertSpecial(quint8 ch, bool atEnd, quint8& next, QString& out) {
    AppendText(TextOfBytes(ConvertSysChar(ch, atEnd, next)), out);
}

// Text goes to the innermost open field (its instruction, or its result after
// the separator), else to the run's output.
void TMSWordDocument::AppendText(const QString& text, QString& out) {
    if (FExcessInstructions > 0)
        return;
    if (FOpenFields.empty()) {
        out += text;
        return;
    }
    OpenField& field = FOpenFields.back();
    (field.separated ? field.result : field.instruction) += text;
}

// Bytes in the run's code page: kept as bytes, or decoded with KeepUnicode.
void TMSWordDocument::AppendCodePageBytes(const QByteArray& bytes, QString& out) {
    AppendText(FKeepUnicode ? decodeCodePage(bytes, FCodePage) : QString::fromLatin1(bytes), out);
}

QString TMSWordDocument::TextOfBytes(const QByteArray& bytes) const {
    return FKeepUnicode ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QByteArray TMSWordDocument::BytesOfText(const QString& text) const {
    return FKeepUnicode ? text.toUtf8() : text.toLatin1();
}

QByteArray TMSWordDocument::FieldBuffer() const {
    QString text;
    for (const OpenField& field : FOpenFields) {
        text += QChar(ChFieldBegin) + field.instruction;
        if (field.separated)
            text += QChar(ChFieldSeparator) + field.result;
    }
    return BytesOfText(text);
}

QByteArray TMSWordDocument::ConvertSysChar(quint8 Ch, bool AtEnd, quint8& Next) {
    const QByteArray value(1, char(Ch));
    switch (Ch) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 8:
    case 12:
    case 31: // optional hyphen
    case 34:
        return FireSysChar(scOther, value, {});
    case ChCellMark:
        if (!AtEnd && Next == ChCellMark) {
            Next = ChLineFeed;
            return FireSysChar(scRowEnd, value, "\r");
        }
        return FireSysChar(scCellEnd, value, " ");
    case 9:
        return FireSysChar(scOther, value, "\t");
    case 11:
        return FireSysChar(scOther, value, "\r\n");
    case ChCarriageReturn:
        return FireSysChar(scParagraphEnd, value, "\r\n");
    case ChFieldBegin:
        FireSysChar(scFieldBegin, value, value);
        if (FOpenFields.size() < MaxFieldDepth) {
            FOpenFields.emplace_back();
        } else {
            FExcessFields.push_back(false);
            ++FExcessInstructions;
        }
        return {};
    case ChFieldSeparator:
        FireSysChar(scFieldSeparator, value, value);
        if (!FExcessFields.empty()) {
            if (!FExcessFields.back())
                --FExcessInstructions;
            FExcessFields.back() = true;
        } else if (!FOpenFields.empty()) {
            FOpenFields.back().separated = true;
        }
        return {};
    case ChFieldEnd:
        if (!FExcessFields.empty()) {
            if (!FExcessFields.back())
                --FExcessInstructions;
            FExcessFields.pop_back();
            return FireSysChar(scFieldEnd, value, {});
        }
        return ResolveField(FireSysChar(scFieldEnd, value, {}));
    case ChNonBreakingHyphen:
        return "-";
    case ChLineFeed: // the second half of a row end
        return value;
    default:
        // No other control character belongs in the text.
        return Ch < 0x20 ? QByteArray() : value;
    }
}

QByteArray TMSWordDocument::FireSysChar(TSMWordSysChar sysChar, const QByteArray& value,
                                        QByteArray result) {
    if (OnConvertSysChar)
        OnConvertSysChar(this, sysChar, value, result);
    return result;
}

// A field shows its result, never its instruction: "HYPERLINK addr \x14text"
// gives "text", a field without separator nothing. The instruction's first
// word tells the handler the field's kind; it may change the result.
QByteArray TMSWordDocument::ResolveField(QByteArray result) {
    if (FOpenFields.empty())
        return result;
    const OpenField field = std::move(FOpenFields.back());
    FOpenFields.pop_back();
    result.prepend(BytesOfText(field.result));
    const QByteArray code = trimmedControls(BytesOfText(field.instruction));
    if (code.isEmpty())
        return result;
    const qsizetype blank = code.indexOf(' ');
    const QByteArray token = blank < 0 ? code : code.left(blank);
    return FireSysChar(FieldTokenKind(token), token, result);
}

// ---- Reading a document -----------------------------------------------------

namespace {

// Where the FIB fields that moved between the format generations lie. The
// eight character counts follow each other from ccpText on; Word 2 stores
// only the first five. -1: not stored in that layout (read as 0).
struct FibLayout {
    qsizetype ccpText;
    int ccpCount;
    qsizetype lidFE;
    qsizetype fcClx;
    qsizetype lcbClx;
};

constexpr FibLayout Word97FibLayout{0x4C, 8, 0x3C, 0x1A2, 0x1A6};
constexpr FibLayout Word6FibLayout{0x34, 8, -1, 0x160, 0x164};
constexpr FibLayout Word2FibLayout{0x34, 5, -1, 0x158, 0x15C};

constexpr qsizetype FibRecordSize = 738;
constexpr quint16 Word6Ident = 0x37FE;
constexpr quint32 MaxPieces = 500;
constexpr quint8 ClxPropertyModifier = 1;
constexpr quint8 ClxPieceTable = 2;
constexpr qsizetype PieceDescriptorSize = 8;

const QString WordDocumentStreamName = QStringLiteral("WordDocument");
const QString MacrosStreamName = QStringLiteral("Macros");
const QString SummaryStreamSuffix = QStringLiteral("SummaryInformation");
const QString TableStreamNames[2] = {QStringLiteral("0Table"), QStringLiteral("1Table")};

// Little-endian values of a byte range; bytes beyond its end count as 0, as a
// short read leaves them.
quint32 littleEndianAt(QByteArrayView bytes, qint64 offset, int width) {
    quint32 value = 0;
    for (int k = width - 1; k >= 0; --k) {
        const qint64 at = offset + k;
        value = value << 8 | (at >= 0 && at < bytes.size() ? quint8(bytes[at]) : 0);
    }
    return value;
}

quint32 uint32At(QByteArrayView bytes, qint64 offset) {
    return littleEndianAt(bytes, offset, 4);
}

quint16 uint16At(QByteArrayView bytes, qint64 offset) {
    return quint16(littleEndianAt(bytes, offset, 2));
}

// count bytes from offset; those beyond the end are 0.
QByteArray paddedBytesAt(QByteArrayView bytes, qint64 offset, qsizetype count) {
    QByteArray result(count, '\0');
    for (qsizetype k = 0; k < count; ++k) {
        const qint64 at = offset + k;
        if (at >= 0 && at < bytes.size())
            result[k] = bytes[at];
    }
    return result;
}

const FibLayout& fibLayoutOf(int docVersion) {
    switch (docVersion) {
    case 2:
        return Word2FibLayout;
    case 5:
    case 6:
    case 7:
        return Word6FibLayout;
    default:
        return Word97FibLayout;
    }
}

TWordFib fibOf(QByteArrayView record, const FibLayout& layout) {
    TWordFib fib;
    fib.wIdent = uint16At(record, 0x00);
    fib.nFib = uint16At(record, 0x02);
    fib.lid = uint16At(record, 0x06);
    fib.flags = uint16At(record, 0x0A);
    fib.fcMin = uint32At(record, 0x18);
    fib.fcMac = uint32At(record, 0x1C);
    if (layout.lidFE >= 0)
        fib.lidFE = uint16At(record, layout.lidFE);
    quint32* const counts[] = {&fib.ccpText, &fib.ccpFtn, &fib.ccpHdd,  &fib.ccpMcr,
                               &fib.ccpAtn,  &fib.ccpEdn, &fib.ccpTxbx, &fib.ccpHdrTxbx};
    for (int k = 0; k < layout.ccpCount; ++k)
        *counts[k] = uint32At(record, layout.ccpText + 4 * k);
    fib.fcClx = uint32At(record, layout.fcClx);
    fib.lcbClx = uint32At(record, layout.lcbClx);
    return fib;
}

bool isSummaryStreamName(const QString& name) {
    return name.size() == SummaryStreamSuffix.size() + 1 && name.mid(1) == SummaryStreamSuffix;
}

// Summary properties whose text is decoded in the set's code page.
constexpr quint32 FirstTextPid = 2;
constexpr quint32 LastTextPid = 9;

QByteArray littleEndianBytes(quint64 bits, int width) {
    QByteArray bytes(width, '\0');
    for (int k = 0; k < width; ++k)
        bytes[k] = char(bits >> (8 * k));
    return bytes;
}

// One summary property: 4-byte integers, 8-bit strings and file times; a
// value beyond the stream or of another type is passed over.
void storeSummaryProperty(TSMWordSummaryInformation& summary, const PropertySection& section,
                          const PropertyEntry& entry) {
    PropVariant value;
    try {
        value = section.value(entry);
    } catch (const EPropertySetError&) {
        return;
    }
    const qint32 id = qint32(entry.id);
    switch (value.vt) {
    case VT_I4:
        summary.SetProperty(id, littleEndianBytes(value.bits, 4));
        break;
    case VT_FILETIME:
        summary.SetProperty(id, littleEndianBytes(value.bits, 8));
        break;
    case VT_LPSTR:
        if (entry.id >= FirstTextPid && entry.id <= LastTextPid)
            summary.SetTextProperty(id, value.text);
        else
            summary.SetProperty(id, value.bytes);
        break;
    default:
        break;
    }
}

} // namespace

int WordDocVersion(quint16 wIdent, quint16 nFib) {
    if (wIdent == Word6Ident)
        return 5;
    if (nFib < 101)
        return 2;
    switch (nFib) {
    case 101:
        return 6;
    case 103:
        return 0;
    case 104:
        return 7;
    default:
        return 8;
    }
}

void TMSWordDocument::Execute() {
    LoadFromFile(FFileName);
}

void TMSWordDocument::LoadFromFile(const QString& Name) {
    if (!QFileInfo(Name).isFile())
        throw EMSWordError(FormatMSWordMessage(SMSWordFileNotFound, Name));
    if (!CompoundFile::hasSignature(Name))
        throw EMSWordError(FormatMSWordMessage(SMSWordInvalidFile, Name));
    ClearTextLists();
    QString error;
    FReadingName = Name;
    const std::unique_ptr<CompoundFile> file = CompoundFile::open(Name, &error);
    if (!file)
        RaiseDamaged(error);
    ReadStorage(*file);
}

void TMSWordDocument::LoadFromBuffer(const QByteArray& Data) {
    const QString name = QStringLiteral("(memory)");
    if (!CompoundFile::hasSignature(Data))
        throw EMSWordError(FormatMSWordMessage(SMSWordInvalidFile, name));
    ClearTextLists();
    QString error;
    FReadingName = name;
    const std::unique_ptr<CompoundFile> file = CompoundFile::openBuffer(Data, &error);
    if (!file)
        RaiseDamaged(error);
    ReadStorage(*file);
}

// An unclosed field of an earlier document must not swallow this one's text.
void TMSWordDocument::ClearTextLists() {
    for (TWideStrings* list : {&FMainText, &FMacros, &FFootnotes, &FHeaders, &FAnnotations,
                               &FEndnotes, &FHeaderTextBoxes})
        list->Clear();
    FOpenFields.clear();
    FExcessFields.clear();
    FExcessInstructions = 0;
}

// A file without its "WordDocument" stream is no Word document, or one whose
// directory is damaged: either way its text is unknown, not empty.
void TMSWordDocument::ReadStorage(const CompoundStorage& root) {
    FSummaryInformation->Clear();
    bool hasWordDocument = false;
    for (const CompoundEntry& entry : root.entries()) {
        const bool isWordDocument = entry.name == WordDocumentStreamName;
        const bool isMacros = entry.name == MacrosStreamName;
        const bool isSummary = isSummaryStreamName(entry.name);
        if (entry.isStorage || !(isWordDocument || isMacros || isSummary))
            continue;
        hasWordDocument = hasWordDocument || isWordDocument;
        if (entry.size == 0)
            continue;
        const std::unique_ptr<CompoundStream> stream = root.openStream(entry.name);
        if (!stream) {
            if (isWordDocument)
                RaiseDamaged();
            continue;
        }
        if (isWordDocument)
            ReadWordDocument(root, *stream);
        else if (isMacros)
            ConvertText(ReadChecked(*stream, 0, stream->size()), FMacros, TextRunWidth::Unknown);
        else
            ReadSummaryInformation(*stream);
    }
    if (!hasWordDocument)
        throw EMSWordError(FormatMSWordMessage(SMSWordInvalidFile, FReadingName));
}

// The bytes a stream claims to hold from offset on, up to count. A read that
// gives fewer means a sector chain that leaves the file: the file is damaged.
QByteArray TMSWordDocument::ReadChecked(CompoundStream& stream, qint64 offset, qint64 count) const {
    const qint64 expected = std::max<qint64>(0, std::min(count, stream.size() - offset));
    QByteArray bytes = stream.readAt(offset, expected);
    if (bytes.size() < expected)
        RaiseDamaged();
    return bytes;
}

void TMSWordDocument::RaiseDamaged(const QString& reason) const {
    QString message = FormatMSWordMessage(SMSWordDamagedFile, FReadingName);
    if (!reason.isEmpty())
        message += QStringLiteral(" (") + reason + u')';
    throw EMSWordError(message);
}

void TMSWordDocument::ReadWordDocument(const CompoundStorage& root, CompoundStream& stream) {
    ReadFib(stream);
    if (FFib.fEncrypted()) {
        ShowMessage(QString::fromLatin1(SMSWordEncrypted));
        return;
    }
    const std::unique_ptr<CompoundStream> table = FParseHistory ? OpenTableStream(root) : nullptr;
    ReadPieceTable(table.get());
    ReadMainText(stream);
    ReadTextParts(stream);
}

void TMSWordDocument::ReadFib(CompoundStream& stream) {
    const QByteArray record = ReadChecked(stream, 0, FibRecordSize);
    FDocVersion = WordDocVersion(uint16At(record, 0), uint16At(record, 2));
    FFib = fibOf(record, fibLayoutOf(FDocVersion));
}

// The table stream the FIB names; the other one only when that is missing.
std::unique_ptr<CompoundStream>
TMSWordDocument::OpenTableStream(const CompoundStorage& root) const {
    const int named = FFib.fWhichTblStm() ? 1 : 0;
    std::unique_ptr<CompoundStream> table = root.openStream(TableStreamNames[named]);
    if (!table)
        table = root.openStream(TableStreamNames[1 - named]);
    return table;
}

void TMSWordDocument::ReadPieceTable(CompoundStream* table) {
    FPieceCps.clear();
    FPieces.clear();
    FDefaultPiece = false;
    if (table && FFib.lcbClx > 0 && ReadPieceDescriptors(*table))
        return;
    UseDefaultPiece();
}

// The Clx: property-modifier entries, then the piece table proper. False when
// there is no usable piece table.
bool TMSWordDocument::ReadPieceDescriptors(CompoundStream& table) {
    if (!table.seek(FFib.fcClx))
        return false;
    const auto read = [&](qint64 count) { return ReadChecked(table, table.pos(), count); };
    const auto readByte = [&] { return quint8(littleEndianAt(read(1), 0, 1)); };
    quint8 kind = readByte();
    // Property-modifier entries carry nothing for the text: pass over them,
    // whatever their size.
    while (kind == ClxPropertyModifier && table.pos() < table.size()) {
        const quint16 size = uint16At(read(2), 0);
        table.seek(std::min(table.pos() + size, table.size()));
        kind = readByte();
    }
    if (kind != ClxPieceTable)
        return false;
    const quint32 lcb = uint32At(read(4), 0);
    if (lcb == 0)
        return false;
    const quint32 count = (lcb - 4) / 12; // a size below 4 wraps to far too many
    if (count == 0 || count > MaxPieces)
        return false;
    const QByteArray cps = read(4 * (count + 1));
    const QByteArray descriptors = read(PieceDescriptorSize * count);
    for (quint32 k = 0; k <= count; ++k)
        FPieceCps.push_back(uint32At(cps, 4 * qint64(k)));
    for (quint32 k = 0; k < count; ++k) {
        const QByteArray bytes = paddedBytesAt(descriptors, PieceDescriptorSize * k, 8);
        TPCD piece;
        piece.Flags = {quint8(bytes[0]), quint8(bytes[1])};
        piece.Fc = uint32At(bytes, 2);
        piece.Prm = uint16At(bytes, 6);
        FPieces.push_back(piece);
    }
    return true;
}

// The whole text from fcMin on as one piece, read two bytes at a time.
void TMSWordDocument::UseDefaultPiece() {
    FPieceCps = {0, FFib.fcMac - FFib.fcMin};
    TPCD piece;
    piece.Fc = FFib.fcMin;
    FPieces = {piece};
    FDefaultPiece = true;
}

void TMSWordDocument::ReadMainText(CompoundStream& stream) {
    if (FDocVersion == 2 && !FFib.fComplex()) {
        const qint64 count = FFib.fcMac > FFib.fcMin ? qint64(FFib.fcMac - FFib.fcMin) : 0;
        ConvertText(ReadChecked(stream, FFib.fcMin, count), FMainText, TextRunWidth::Unknown);
        return;
    }
    // Pieces that overlap would repeat the stream's bytes: all together take
    // no more than the stream holds.
    qint64 budget = stream.size();
    for (size_t k = 0; k < FPieces.size(); ++k)
        ReadPiece(stream, k, budget);
}

// One piece into one entry of MainText. Its buffer holds no more than the
// bytes left in the stream; the characters the stream lacks would only have
// been zeros.
void TMSWordDocument::ReadPiece(CompoundStream& stream, size_t k, qint64& budget) {
    const quint32 firstCp = FPieceCps[k];
    const quint32 endCp = FPieceCps[k + 1];
    if (endCp < firstCp)
        throw EMSWordError(QString::fromLatin1(SMSWordPieceBounds));
    const TPCD& piece = FPieces[k];
    const qint64 start = piece.TextPosition();
    const qint64 width = piece.CharWidth();
    const qint64 characters = endCp - firstCp;
    const qint64 streamSize = stream.size();
    if (start > streamSize || start + characters > streamSize)
        throw EMSWordError(QString::fromLatin1(SMSWordPieceBounds));
    const qint64 length = std::min({width * characters, streamSize - start, budget});
    budget -= length;
    qint64 readable = length;
    // A lone piece stops once the reading has passed the end of the text.
    if (FPieces.size() == 1) {
        const qint64 textEnd = FFib.fcMac;
        readable = textEnd < start ? 0 : qMin(length, ((textEnd - start) / width + 1) * width);
    }
    QByteArray buffer = ReadChecked(stream, start, readable);
    buffer.resize(length, '\0');
    TextRunWidth runWidth = width == 1 ? TextRunWidth::OneByte : TextRunWidth::TwoByte;
    if (FDefaultPiece)
        runWidth = TextRunWidth::Unknown;
    ConvertText(buffer, FMainText, runWidth);
}

// Footnotes, headers and the other parts follow the main text, one byte per
// character position, in this order; macro and text-box text is passed over.
void TMSWordDocument::ReadTextParts(CompoundStream& stream) {
    const struct {
        quint32 count;
        TWideStrings* list;
    } parts[] = {
        {FFib.ccpFtn, &FFootnotes},           {FFib.ccpHdd, &FHeaders},  {FFib.ccpMcr, nullptr},
        {FFib.ccpAtn, &FAnnotations},         {FFib.ccpEdn, &FEndnotes}, {FFib.ccpTxbx, nullptr},
        {FFib.ccpHdrTxbx, &FHeaderTextBoxes},
    };
    qint64 position = FFib.ccpText == 0 ? qint64(FFib.fcMac) : qint64(FFib.fcMin) + FFib.ccpText;
    for (const auto& part : parts) {
        if (part.count == 0)
            continue;
        if (part.list)
            ConvertText(ReadChecked(stream, position, part.count), *part.list,
                        TextRunWidth::Unknown);
        position += part.count;
    }
}

// The summary property set through the property-set reader. A damaged set
// gives what it still holds: its section runs to the end of the stream, and
// counts and strings are cut to it.
void TMSWordDocument::ReadSummaryInformation(CompoundStream& stream) {
    if (stream.size() > MaxPropertySetStreamSize)
        return;
    try {
        const PropertySection section =
            PropertySetStream(stream.readAll(), SectionBounds::Cut).section(0);
        for (const PropertyEntry& entry : section.entries())
            storeSummaryProperty(*FSummaryInformation, section, entry);
    } catch (const EPropertySetError&) {
        // no readable section: the summary stays empty
    }
}
