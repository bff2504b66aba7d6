// Drives the conversion of Word text with arbitrary runs, languages, widths,
// an open field, a handler that changes results, and with or without Unicode.
#include "textextract/MSWord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The first bytes of an input choose the set-up; the rest is the text.
struct FuzzSetup {
    quint16 lid = 0;
    quint16 lidFE = 0;
    quint8 options = 0;
    quint8 docVersion = 0;
    quint8 split = 0;
};
constexpr size_t SetupSize = 7;

enum Option : quint8 {
    WidthMask = 0x03, // 0 unknown, 1 one byte, 2 two bytes, 3 unknown
    FarEast = 0x04,
    OpenField = 0x08,
    ConversionOff = 0x10,
    ChangingHandler = 0x20,
    KeepUnicode = 0x40,
};

TextRunWidth widthOf(quint8 options) {
    switch (options & WidthMask) {
    case 1:
        return TextRunWidth::OneByte;
    case 2:
        return TextRunWidth::TwoByte;
    default:
        return TextRunWidth::Unknown;
    }
}

void changeResults(QObject*, TSMWordSysChar sysChar, const QByteArray& value, QByteArray& result) {
    if (sysChar == scFieldBegin)
        result.clear();
    else if (sysChar >= scFieldTime)
        result = value + result + value;
    else if (sysChar == scCellEnd)
        result = "\x13";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SetupSize)
        return 0;
    const FuzzSetup setup{quint16(data[0] | data[1] << 8), quint16(data[2] | data[3] << 8), data[4],
                          data[5], data[6]};
    const QByteArray text(reinterpret_cast<const char*>(data + SetupSize),
                          qsizetype(size - SetupSize));

    TMSWordDocument document;
    TWordFib fib;
    fib.lid = setup.lid;
    fib.lidFE = setup.lidFE;
    fib.flags = (setup.options & FarEast) ? TWordFib::FarEastFlag : 0;
    document.SetFib(fib);
    document.SetDocVersion(setup.docVersion);
    document.SetConvertSysCharacters(!(setup.options & ConversionOff));
    document.SetKeepUnicode(setup.options & KeepUnicode);
    if (setup.options & ChangingHandler)
        document.OnConvertSysChar = changeResults;

    TWideStrings list;
    const TextRunWidth width = widthOf(setup.options);
    if (setup.options & OpenField)
        document.ConvertText("\x13 HYPERLINK ", list, TextRunWidth::OneByte);
    // Two runs, so that a field can stay open from one to the next.
    const qsizetype first = text.isEmpty() ? 0 : setup.split % (text.size() + 1);
    document.ConvertText(text.left(first), list, width);
    document.ConvertText(text.mid(first), list, width);

    const int expectedEntries = (setup.options & OpenField) ? 3 : 2;
    if (list.Count() != expectedEntries)
        std::abort();
    if (!document.ConvertSysCharacters() &&
        list.Strings(list.Count() - 1).size() != text.size() - first)
        std::abort();
    (void)list.GetText();
    (void)list.UnicodeText();
    return 0;
}
