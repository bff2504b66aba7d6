#pragma once

#include <QtGlobal>

// Converters from one UTF-16 code unit to a Windows code page, as the Word
// reader writes its text: 0 when the character is not in the converter's
// table, a value below 256 for a single byte, otherwise lead << 8 | trail.
// The tables are constant data: no work at start-up, no allocation per call.
quint16 UnicodeToCP932(quint16 unit);
quint16 UnicodeToCP936(quint16 unit);
quint16 UnicodeToCP949(quint16 unit);
quint16 UnicodeToCP950(quint16 unit);

// The single-byte tables hold only the characters whose byte differs from
// their code point, apart from the general punctuation U+2000-U+20FF, so
// that a window of one-byte text never hits a punctuation character.
quint16 UnicodeToCP1250(quint16 unit);
quint16 UnicodeToCP1251(quint16 unit);
quint16 UnicodeToCP1252(quint16 unit);
quint16 UnicodeToCP1254(quint16 unit);
quint16 UnicodeToCP1255(quint16 unit);
quint16 UnicodeToCP1256(quint16 unit);
quint16 UnicodeToCP1257(quint16 unit);

using CodePageConverter = quint16 (*)(quint16 unit);

// When the byte walk over a run skips the byte after the current one.
enum class ByteSkip {
    Never,
    Always,
    AfterHitFromVersion8, // only for a table hit in a document of version 8 or later
};

// How the text of one language is converted: the converter (none for
// languages without a table), its skip rule and the code page the converted
// text is in (1252 where there is no converter: those bytes pass as they are;
// Greek, which has no table, is 1253).
struct LanguageConversion {
    CodePageConverter converter = nullptr;
    ByteSkip skip = ByteSkip::Never;
    int codePage = 1252;
};

LanguageConversion ConversionOfLanguage(quint16 languageId);

// The code page of the text converted for a language id (1252 when the
// language has no converter, 1253 for Greek), for decoding it again.
int CodePageOfLanguage(quint16 languageId);

// The ICU converter name of one of the code pages above, or nullptr.
const char* IcuConverterName(int codePage);
