#include "MSWord.h"

#include "MSW_CP.h"

#include <unicode/ucnv.h>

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
constexpr quint8 LastBlankCode = 32;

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

void appendDoubleByte(quint16 code, QByteArray& out) {
    out += char(code >> 8);
    out += char(code & 0xFF);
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
    QByteArray out;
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
    List.Add(QString::fromLatin1(out));
}

// Raw bytes: every byte starts a window with the byte after it, so that both
// one-byte and two-byte text of older documents come out readable.
void TMSWordDocument::ConvertByteWindows(QByteArray& buffer, QByteArray& out) {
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
            appendDoubleByte(converted, out);
        else
            AppendConverted(ch, ConvertSysChar(ch, atEnd, next), out);
        if (!atEnd)
            buffer[i + 1] = char(next);
    }
}

// One-byte text is already in its code page: only the special characters
// are replaced.
void TMSWordDocument::ConvertSingleBytes(QByteArray& buffer, QByteArray& out) {
    const qsizetype length = buffer.size();
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 ch = quint8(buffer[i]);
        const bool atEnd = i == length - 1;
        quint8 next = atEnd ? 0 : quint8(buffer[i + 1]);
        AppendConverted(ch, ConvertSysChar(ch, atEnd, next), out);
        if (!atEnd)
            buffer[i + 1] = char(next);
    }
}

// Two-byte text, one UTF-16 code unit per character.
void TMSWordDocument::ConvertCodeUnits(const QByteArray& buffer, QByteArray& out) {
    const LanguageConversion conversion = ConversionOfLanguage(TextLanguageId());
    std::vector<quint16> units = codeUnitsOf(buffer);
    for (size_t k = 0; k < units.size(); ++k) {
        const quint16 unit = units[k];
        const quint16 converted = conversion.converter ? conversion.converter(unit) : 0;
        if (converted >= 256) {
            appendDoubleByte(converted, out);
            continue;
        }
        if (converted == 0 && unit >= 0x80) {
            AppendConverted(0, codeInCodePage(unit, conversion.codePage), out);
            continue;
        }
        const quint8 ch = converted != 0 ? quint8(converted) : quint8(unit);
        const bool atEnd = k + 1 == units.size();
        // A following character above U+00FF is no special character, whatever
        // its low byte.
        const quint8 nextBefore = atEnd || units[k + 1] > 0xFF ? 0 : quint8(units[k + 1]);
        quint8 next = nextBefore;
        AppendConverted(ch, ConvertSysChar(ch, atEnd, next), out);
        if (next != nextBefore)
            units[k + 1] = next;
    }
}

void TMSWordDocument::AppendConverted(quint8 ch, const QByteArray& replacement, QByteArray& out) {
    if (!FFieldBuffer.isEmpty() || ch == ChFieldBegin)
        FFieldBuffer += replacement;
    else
        out += replacement;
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
    case 31:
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
        FFieldBuffer.clear();
        return FireSysChar(scFieldBegin, value, value);
    case ChFieldSeparator:
        return FireSysChar(scFieldSeparator, value, value);
    case ChFieldEnd:
        return ResolveField(FireSysChar(scFieldEnd, value, {}));
    default:
        return value;
    }
}

QByteArray TMSWordDocument::FireSysChar(TSMWordSysChar sysChar, const QByteArray& value,
                                        QByteArray result) {
    if (OnConvertSysChar)
        OnConvertSysChar(this, sysChar, value, result);
    return result;
}

// A field's text, from its field begin to here, becomes its arguments and its
// result text: "HYPERLINK addr \x14text" gives "addr \x14text", "PAGE \x14 5"
// the result alone. A code of one word without a blank gives nothing more.
QByteArray TMSWordDocument::ResolveField(QByteArray result) {
    if (FFieldBuffer.isEmpty())
        return result;
    QByteArray code = FFieldBuffer;
    if (code.startsWith(char(ChCarriageReturn)))
        code.remove(0, 1);
    code = trimmedControls(code);
    const qsizetype blank = code.indexOf(' ');
    if (blank >= 0) {
        const QByteArray token = code.left(blank);
        qsizetype resultStart = blank + 1;
        if (resultStart < code.size() && quint8(code[resultStart]) == ChFieldSeparator)
            ++resultStart;
        result = FireSysChar(FieldTokenKind(token), token, code.mid(resultStart));
    }
    FFieldBuffer.clear();
    return result;
}
