#include "textextract/MSW_CP.h"

#include <algorithm>
#include <initializer_list>

// The converter tables themselves are generated (MSW_CP*Table.cpp, written by
// generator/make_codepage_tables.py); this file holds the choice by language.

namespace {

constexpr LanguageConversion NoConverter{nullptr, ByteSkip::Never, 1252};

bool IsOneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Chinese and Korean depend on the whole language id, not only on its primary language.
LanguageConversion ChineseConversion(quint16 languageId) {
    switch (languageId) {
    case 0x0404: // Taiwan
    case 0x0C04: // Hong Kong
        return {UnicodeToCP950, ByteSkip::Always, 950};
    case 0x0804: // PRC
        return {UnicodeToCP936, ByteSkip::Always, 936};
    default: // still walked as double-byte text, with nothing to convert it
        return {nullptr, ByteSkip::Always, 1252};
    }
}

LanguageConversion KoreanConversion(quint16 languageId) {
    if (languageId == 0x0412)
        return {UnicodeToCP949, ByteSkip::Never, 949};
    return NoConverter;
}

} // namespace

LanguageConversion ConversionOfLanguage(quint16 languageId) {
    const int primary = languageId & 0xFF;
    if (IsOneOf(primary, {5, 14, 21, 24, 27, 36}))
        return {UnicodeToCP1250, ByteSkip::Never, 1250};
    if (IsOneOf(primary, {2, 25, 28, 34, 35, 47}) || IsOneOf(languageId, {0x0C1A, 0x082C, 0x0843}))
        return {UnicodeToCP1251, ByteSkip::AfterHitFromVersion8, 1251};
    if (IsOneOf(primary,
                {3, 6, 7, 9, 10, 11, 12, 15, 16, 19, 20, 22, 23, 29, 33, 45, 54, 56, 62, 65}) ||
        IsOneOf(languageId, {0x041A, 0x081A}))
        return {UnicodeToCP1252, ByteSkip::Never, 1252};
    // Greek has no table: its two-byte text is written in 1253 through ICU, and
    // its one-byte text is in 1253 already. The Turkish table would put Latin
    // letters in place of Greek ones.
    if (primary == 8)
        return {nullptr, ByteSkip::Never, 1253};
    if (primary == 31)
        return {UnicodeToCP1254, ByteSkip::Never, 1254};
    if (IsOneOf(primary, {37, 38, 39}))
        return {UnicodeToCP1257, ByteSkip::Never, 1257};
    if (primary == 13)
        return {UnicodeToCP1255, ByteSkip::Never, 1255};
    if (primary == 1)
        return {UnicodeToCP1256, ByteSkip::Never, 1256};
    if (primary == 4)
        return ChineseConversion(languageId);
    if (primary == 17)
        return {UnicodeToCP932, ByteSkip::AfterHitFromVersion8, 932};
    if (primary == 18)
        return KoreanConversion(languageId);
    return NoConverter;
}

int CodePageOfLanguage(quint16 languageId) {
    return ConversionOfLanguage(languageId).codePage;
}

const char* IcuConverterName(int codePage) {
    switch (codePage) {
    case 932:
        return "ibm-943_P15A-2003";
    case 936:
        return "windows-936-2000";
    case 949:
        return "windows-949-2000";
    case 950:
        return "windows-950-2000";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1252:
        return "windows-1252";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    default:
        return nullptr;
    }
}
