/*
 * Checks the code page converters and the mapping from language identifiers to code pages. A table
 * holds, for each code page, its converter, a rule for what the converter owes a character, a rank
 * for choosing among duplicate codes, and the expected totals. The data slots turn that table or
 * literal rows into test rows, and each test looks its page up again by number. Two tests work as
 * a pair against ICU: one decodes the converter's results back, the other decodes the page's codes
 * and demands the results, so wrong and missing entries both show. The remaining tests pin totals,
 * code regions, ordering, single values and language identifiers.
 */
#include "tests/support/VxTestMain.h"
#include "textextract/MSW_CP.h"

#include <QMap>
#include <QSet>
#include <QtTest>

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <optional>

// The converters are checked over all 65,536 code units against ICU's decoding
// of every code of each page: ICU is an independent copy of the code pages, and
// decoding (unlike encoding) names every code a character has, so the choice
// among duplicates can be checked as well.

namespace {

// One past the last code unit. Loops count in int up to this bound and cast to quint16 at the
// call, because a quint16 counter would wrap from 0xFFFF to 0 and never finish.
constexpr int AllUnits = 0x10000;

// What a converter must do with a character that ICU decodes from a code.
enum class Rule {
    Required,  // give this code (or the preferred one of several)
    Forbidden, // give 0
    Either,    // nothing fixed (a byte equal to its code point)
};

// One row of the table behind the page-driven tests. The field characters counts the code units
// with a non-zero result and already includes those counted in singleBytes, the results below
// 0x100.
struct CodePage {
    int number;
    CodePageConverter converter;
    Rule (*rule)(quint16 code, quint16 unit);
    int (*rank)(quint16 code); // the lowest rank wins among duplicates
    int characters;
    int singleBytes;
};

bool IsPrivateUse(quint16 unit) {
    return unit >= 0xE000 && unit <= 0xF8FF;
}

// Decides by the character alone. U+E757, for example, must give 0 whichever code ICU decodes it
// from, while U+FF61 must be found at its single byte 0xA1.
Rule Cp932Rule(quint16, quint16 unit) {
    if (unit <= 0x0080 || (unit >= 0xE000 && unit <= 0xE757) || (unit >= 0xF8F0 && unit <= 0xF8F3))
        return Rule::Forbidden;
    return Rule::Required;
}

// JIS X 0208 first, then NEC row 13, NEC-selected IBM extensions, IBM extensions.
int Cp932Rank(quint16 code) {
    // A single-byte code has lead 0 and falls into the first group.
    const int lead = code >> 8;
    // Leads that match none of the groups below, such as 0x85 or 0xF0, rank last.
    int group = 4;
    if (lead == 0 || (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
        (lead >= 0xE0 && lead <= 0xEA))
        group = 0;
    else if (lead == 0x87)
        group = 1;
    else if (lead == 0xED || lead == 0xEE)
        group = 2;
    else if (lead >= 0xFA && lead <= 0xFC)
        group = 3;
    // The group sits above the 16 bits of the code, so it decides first and the lower code wins
    // only within a group. Code 0xED40 ranks as 0x2ED40 and so beats 0xFA40 with 0x3FA40, although
    // 0x8754 with 0x18754 would beat both.
    return group << 16 | code;
}

Rule Cp936Rule(quint16 code, quint16 unit) {
    // Forbids single bytes, characters below U+00A4, the euro sign and private use characters.
    // U+00A4 itself is the first character that may be required, and testEdgeCases expects 0xA1E8
    // for it.
    if (code < 0x100 || unit < 0x00A4 || unit == 0x20AC || IsPrivateUse(unit))
        return Rule::Forbidden;
    return Rule::Required;
}

Rule Cp949Rule(quint16 code, quint16 unit) {
    // The condition groups as (single byte or private use), then the choice. Unlike on page 936
    // the euro sign is not excluded here; testEdgeCases expects 0xA2E6 for it.
    return code < 0x100 || IsPrivateUse(unit) ? Rule::Forbidden : Rule::Required;
}

Rule Cp950Rule(quint16 code, quint16 unit) {
    // This test comes before the range test below, so a private use character decoded from 0xC6A1
    // to 0xC8FE is still forbidden rather than left open.
    if (code < 0x100 || IsPrivateUse(unit))
        return Rule::Forbidden;
    // Codes in this range set no demand in the comparison with ICU. That the converter gives none
    // of them is pinned by the 950 rows of testCodeRegions, which expect a count of 0.
    return code >= 0xC6A1 && code <= 0xC8FE ? Rule::Either : Rule::Required;
}

// Single-byte pages: only bytes that differ from their character, and none of
// the general punctuation block.
Rule SingleByteRule(quint16 code, quint16 unit) {
    // The range runs on past punctuation to U+20FF, so the euro sign U+20AC and the sheqel sign
    // U+20AA must give 0 too. U+2122 lies outside it and is required, at 0x99 on page 1252.
    if (unit >= 0x2000 && unit <= 0x20FF)
        return Rule::Forbidden;
    // Byte 0xE9 on page 1252 is U+00E9, equal to its code, so this rule demands nothing for it.
    // The exact total in the table still limits how many such characters a converter may return.
    return unit == code ? Rule::Either : Rule::Required;
}

// Ranks a code by its own value, so the lowest of several codes is the wanted one.
int LowestCode(quint16 code) {
    return code;
}

// Built on the first call and never changed afterwards, so the references that PageNumbered()
// hands out stay valid for the whole run.
const QList<CodePage>& CodePages() {
    // The totals include the deliberately added entries. The 12 of page 1252 are the rows with a
    // non-zero code in testEdgeCases: eleven letters and signs, and U+FFFF at 0x81. Page 1253 has
    // no row because no converter is tested for it; it appears only among the ICU names and as the
    // code page of Greek.
    static const QList<CodePage> pages = {
        {932, UnicodeToCP932, Cp932Rule, Cp932Rank, 7389, 63},
        {936, UnicodeToCP936, Cp936Rule, LowestCode, 21791, 0},
        {949, UnicodeToCP949, Cp949Rule, LowestCode, 17048, 0},
        {950, UnicodeToCP950, Cp950Rule, LowestCode, 13493, 0},
        {1250, UnicodeToCP1250, SingleByteRule, LowestCode, 59, 59},
        {1251, UnicodeToCP1251, SingleByteRule, LowestCode, 97, 97},
        {1252, UnicodeToCP1252, SingleByteRule, LowestCode, 12, 12},
        {1254, UnicodeToCP1254, SingleByteRule, LowestCode, 16, 16},
        {1255, UnicodeToCP1255, SingleByteRule, LowestCode, 59, 59},
        {1256, UnicodeToCP1256, SingleByteRule, LowestCode, 65, 65},
        {1257, UnicodeToCP1257, SingleByteRule, LowestCode, 60, 60},
    };
    return pages;
}

const CodePage& PageNumbered(int number) {
    for (const CodePage& page : CodePages()) {
        if (page.number == number)
            return page;
    }
    // Ends the program, so a wrong number in a data row cannot go on with another page's
    // expectations, and no return value is needed after it.
    qFatal("no code page %d", number);
}

// The code page whose converter this is; 0 for none, -1 for an unknown one.
int PageOfConverter(CodePageConverter converter) {
    // Null must be sorted out first, because "no converter" is an expected result for some
    // languages and differs from a converter missing from the table.
    if (!converter)
        return 0;
    for (const CodePage& page : CodePages()) {
        if (page.converter == converter)
            return page.number;
    }
    // No data row expects -1, so an unknown converter fails the comparison in
    // testConversionOfLanguage().
    return -1;
}

// Entries that the tables hold on purpose although the code page has no such
// mapping (a dead character for U+FFFF, and one in code page 1255).
bool IsAddedEntry(int page, quint16 unit) {
    // Exempts these entries from the decoding check, where ICU could not confirm them. Their
    // values are pinned in testEdgeCases instead, for example U+0160 at 0x8A on page 1255 and
    // U+FFFF at 0x98 on page 1251.
    return unit == 0xFFFF || (page == 1255 && unit == 0x0160);
}

// One decoded code with its character. The same unit may appear in several of these when a page
// holds duplicates.
struct Decoded {
    quint16 code;
    quint16 unit;
};

// One ICU converter that decodes single codes and stops at anything invalid
// instead of substituting.
class IcuDecoder {
public:
    explicit IcuDecoder(const char* name) {
        UErrorCode error = U_ZERO_ERROR;
        // The error variable is passed on from call to call. If opening fails, the pointer is null
        // and the callback must not be set on it.
        m_converter.reset(ucnv_open(name, &error));
        if (U_SUCCESS(error))
            ucnv_setToUCallBack(m_converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                                nullptr, &error);
        // U_SUCCESS also accepts ICU's warnings, which are not failures, so comparing with
        // U_ZERO_ERROR would be too strict.
        m_valid = U_SUCCESS(error);
    }

    // Has to be checked before decoding. Without an open converter decodeAll() would return an
    // empty list, and testEveryDecodedCharacterIsFound() would pass without having compared
    // anything.
    bool isValid() const { return m_valid; }

    // The one code unit that a whole code decodes to.
    std::optional<quint16> decode(quint16 code) const {
        // The lead byte goes first. Code 0x8140 is passed as the bytes 81 40; for the single-byte
        // code 0xA1 the array holds 00 A1 and the call starts at the second byte with length 1.
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        const bool single = code < 0x100;
        // Room for more than one unit, so that a longer result shows up as a length to reject
        // instead of as an overflow error.
        UChar out[4];
        UErrorCode error = U_ZERO_ERROR;
        const int length = ucnv_toUChars(m_converter.get(), out, 4, single ? bytes + 1 : bytes,
                                         single ? 1 : 2, &error);
        // A pair can be two separate characters: on page 932 the bytes B1 41 decode as a
        // half-width katakana and the letter A, which gives length 2 and so is no double-byte
        // code. A lone lead byte is truncated input and fails through the error.
        if (U_FAILURE(error) || length != 1)
            return std::nullopt;
        return quint16(out[0]);
    }

    // Every single byte from 0x80 and every double-byte code.
    QList<Decoded> decodeAll() const {
        QList<Decoded> decoded;
        for (int code = 0; code < AllUnits; ++code) {
            // Leaves 0x00 to 0xFF as single bytes and 0x8000 upwards as pairs. ASCII bytes are
            // therefore decoded as well, and the page rules must cope with them: they forbid them
            // or, on the single-byte pages, leave them open.
            if (code >= 0x100 && code < 0x8000)
                continue;
            if (const std::optional<quint16> unit = decode(quint16(code)))
                decoded.append({quint16(code), *unit});
        }
        return decoded;
    }

private:
    struct Closer {
        // The smart pointer calls this only for a non-null converter, so a failed open needs no
        // special handling.
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };
    std::unique_ptr<UConverter, Closer> m_converter;
    bool m_valid = false;
};

// Pads to four digits, so 0x8C becomes 008C; larger values are not cut off.
QString Hex(int value) {
    return QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

// Failures collected over a whole walk, reported with the first few of them.
class Mismatches {
public:
    void add(const QString& text) {
        // Every failure is counted, but only the first eight texts are kept, so a converter that
        // is wrong throughout still gives a readable message.
        if (m_count++ < 8)
            m_first.append(text);
    }
    bool isEmpty() const { return m_count == 0; }
    QByteArray report() const {
        // The % operator only builds an expression; it has to become a QString before it can be
        // joined into one UTF-8 text.
        return QString(QString::number(m_count) % u" mismatches, first: " % m_first.join(u"; "))
            .toUtf8();
    }

private:
    int m_count = 0;
    QStringList m_first;
};

// Shared by the tests that run once per page, so a new row in the table is covered by them without
// further changes. The column name must match the name used in QFETCH.
void AddCodePageRows() {
    QTest::addColumn<int>("codePage");
    for (const CodePage& page : CodePages())
        QTest::newRow(qPrintable(QString::number(page.number))) << page.number;
}

// Counts the characters whose code lies in a rectangle of lead and trail bytes, all four bounds
// included. This equals the number of codes in use there, since testCountsOverAllCodeUnits() shows
// that no two characters share one.
int CountCodes(CodePageConverter converter, quint16 leadFrom, quint16 leadTo, quint16 trailFrom,
               quint16 trailTo) {
    int count = 0;
    for (int unit = 0; unit < AllUnits; ++unit) {
        const quint16 code = converter(quint16(unit));
        const int lead = code >> 8, trail = code & 0xFF;
        // Keeps out 0, meaning no code, and single-byte results, whose lead would read as 0.
        if (code >= 0x100 && lead >= leadFrom && lead <= leadTo && trail >= trailFrom &&
            trail <= trailTo)
            ++count;
    }
    return count;
}

// The codes that both code pages added around the older national standard:
// trail bytes below A1, or (949) every code of a lead byte below A1.
bool IsExtensionCode(quint16 code) {
    // Both 0x8141 (low lead) and 0xB041 (low trail) count as extension codes; 0xB0A1 does not.
    return (code >> 8) < 0xA1 || (code & 0xFF) < 0xA1;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has set up.
class TestMswCp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testCountsOverAllCodeUnits_data() { AddCodePageRows(); }
    void testCountsOverAllCodeUnits() {
        QFETCH(int, codePage);
        const CodePage& page = PageNumbered(codePage);
        int characters = 0, singleBytes = 0;
        QSet<quint16> codes;
        for (int unit = 0; unit < AllUnits; ++unit) {
            const quint16 code = page.converter(quint16(unit));
            // A result of 0 stands for "no code", so it must not enter the set, where it would
            // count as one more code.
            if (code == 0)
                continue;
            ++characters;
            singleBytes += code < 0x100;
            codes.insert(code);
        }
        QCOMPARE(characters, page.characters);
        QCOMPARE(singleBytes, page.singleBytes);
        QCOMPARE(codes.size(), characters); // no two characters share a code
    }

    // The two halves add up to the 21791 characters of the page, so no code lies below 0x8100. The
    // upper half is also the sum of three rows in testCodeRegions: 2251 + 3008 + 5968 = 11227.
    void testCp936LeadByteHalves() {
        int low = 0, high = 0;
        for (int unit = 0; unit < AllUnits; ++unit) {
            const quint16 code = UnicodeToCP936(quint16(unit));
            low += code >= 0x8100 && code < 0xC000;
            high += code >= 0xC000;
        }
        QCOMPARE(low, 10564);
        QCOMPARE(high, 11227);
    }

    void testIcuKnowsTheConverterNames_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("name");
        QTest::newRow("932") << 932 << "ibm-943_P15A-2003";
        QTest::newRow("936") << 936 << "windows-936-2000";
        QTest::newRow("949") << 949 << "windows-949-2000";
        QTest::newRow("950") << 950 << "windows-950-2000";
        // Includes 1253, which has an ICU name but no converter in the table. The names are turned
        // into QString explicitly because the type streamed into a row must match that of its
        // column.
        for (int page : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257})
            QTest::newRow(qPrintable(QString::number(page)))
                << page << QString(u"windows-" % QString::number(page));
        QTest::newRow("no such code page") << 1258 << QString();
    }
    void testIcuKnowsTheConverterNames() {
        QFETCH(int, codePage);
        QFETCH(QString, name);
        const char* icuName = IcuConverterName(codePage);
        // A null name becomes a null QString, which equals the one in the row for 1258.
        QCOMPARE(QString::fromLatin1(icuName), name);
        if (icuName)
            QVERIFY(IcuDecoder(icuName).isValid());
    }

    void testEveryResultDecodesBackThroughIcu_data() { AddCodePageRows(); }
    // Goes from character to code and back through ICU. This finds wrong codes, but not missing
    // characters, because results of 0 are skipped; those are left to
    // testEveryDecodedCharacterIsFound().
    void testEveryResultDecodesBackThroughIcu() {
        QFETCH(int, codePage);
        const CodePage& page = PageNumbered(codePage);
        const IcuDecoder icu(IcuConverterName(codePage));
        QVERIFY(icu.isValid());
        Mismatches mismatches;
        for (int unit = 0; unit < AllUnits; ++unit) {
            const quint16 code = page.converter(quint16(unit));
            if (code == 0 || IsAddedEntry(codePage, quint16(unit)))
                continue;
            const std::optional<quint16> back = icu.decode(code);
            // An empty optional never equals a value, so a code that ICU cannot decode is reported
            // as a mismatch too.
            if (back != quint16(unit))
                mismatches.add(u"U+" % Hex(unit) % u" -> " % Hex(code));
        }
        QVERIFY2(mismatches.isEmpty(), mismatches.report().constData());
    }

    // Every character that ICU decodes from a code of the page has the
    // (preferred) code, unless the page's rules leave it out.
    void testEveryDecodedCharacterIsFound_data() { AddCodePageRows(); }
    void testEveryDecodedCharacterIsFound() {
        QFETCH(int, codePage);
        const CodePage& page = PageNumbered(codePage);
        const IcuDecoder icu(IcuConverterName(codePage));
        QVERIFY(icu.isValid());
        // Maps each required character to the best code seen so far.
        QMap<quint16, quint16> wanted;
        QSet<quint16> forbidden;
        for (const Decoded& decoded : icu.decodeAll()) {
            const Rule rule = page.rule(decoded.code, decoded.unit);
            if (rule == Rule::Forbidden)
                forbidden.insert(decoded.unit);
            // Only required codes enter the map. A forbidden code does not cancel a required one:
            // a character with both is still wanted, as the checks below look at the map first.
            if (rule != Rule::Required)
                continue;
            const auto known = wanted.constFind(decoded.unit);
            // Replaces the known code only for a lower rank, so the result does not depend on the
            // order of decoding. On page 932 a character known at 0x8754 keeps it when 0xFA4A
            // follows, since 0x18754 is less than 0x3FA4A.
            if (known == wanted.constEnd() || page.rank(decoded.code) < page.rank(*known))
                wanted[decoded.unit] = decoded.code;
        }
        Mismatches mismatches;
        for (int unit = 0; unit < AllUnits; ++unit) {
            const quint16 code = page.converter(quint16(unit));
            // A character that is neither wanted nor forbidden passes here with any result. If
            // that result is not 0, the decoding test still demands that it be a true code of the
            // character.
            const bool isWanted = wanted.contains(quint16(unit));
            if (isWanted && code != wanted.value(quint16(unit)))
                mismatches.add(u"U+" % Hex(unit) % u" gives " % Hex(code) % u", wanted " %
                               Hex(wanted.value(quint16(unit))));
            else if (!isWanted && forbidden.contains(quint16(unit)) && code != 0)
                mismatches.add(u"U+" % Hex(unit) % u" gives " % Hex(code) % u", wanted none");
        }
        QVERIFY2(mismatches.isEmpty(), mismatches.report().constData());
    }

    // The code regions and rows per lead byte of code pages 936 and 949.
    void testCodeRegions_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("leadFrom");
        QTest::addColumn<int>("leadTo");
        QTest::addColumn<int>("trailFrom");
        QTest::addColumn<int>("trailTo");
        QTest::addColumn<int>("rows");
        // 24 leads of 94 trails make 2256 codes; the five from D7FA to D7FE are unused, which
        // leaves 2251.
        QTest::newRow("936 GB 2312 level 1 from C0") << 936 << 0xC0 << 0xD7 << 0xA1 << 0xFE << 2251;
        QTest::newRow("936 GB 2312 level 2") << 936 << 0xD8 << 0xF7 << 0xA1 << 0xFE << 3008;
        // Trails 40 to A0 without 7F are 96 per lead. The 62 leads C0 to FD give 5952, and lead FE
        // adds its 16.
        QTest::newRow("936 GBK/4 extension") << 936 << 0xC0 << 0xFE << 0x40 << 0xA0 << 5968;
        QTest::newRow("936 user-defined area") << 936 << 0xF8 << 0xFE << 0xA1 << 0xFE << 0;
        QTest::newRow("936 lead C0") << 936 << 0xC0 << 0xC0 << 0x00 << 0xFF << 190;
        QTest::newRow("936 lead D7") << 936 << 0xD7 << 0xD7 << 0x00 << 0xFF << 185;
        QTest::newRow("936 D7FA-D7FE") << 936 << 0xD7 << 0xD7 << 0xFA << 0xFE << 0;
        QTest::newRow("936 lead F7") << 936 << 0xF7 << 0xF7 << 0x00 << 0xFF << 190;
        QTest::newRow("936 leads F8-FD") << 936 << 0xF8 << 0xFD << 0x00 << 0xFF << 6 * 96;
        QTest::newRow("936 lead FE") << 936 << 0xFE << 0xFE << 0x00 << 0xFF << 16;
        QTest::newRow("936 above FE4F") << 936 << 0xFE << 0xFE << 0x50 << 0xFF << 0;
        QTest::newRow("936 trail 7F") << 936 << 0x81 << 0xFE << 0x7F << 0x7F << 0;
        QTest::newRow("936 trail FF") << 936 << 0x81 << 0xFE << 0xFF << 0xFF << 0;
        QTest::newRow("936 trail below 40") << 936 << 0x81 << 0xFE << 0x00 << 0x3F << 0;
        QTest::newRow("949 symbols and letters") << 949 << 0xA1 << 0xAC << 0xA1 << 0xFE << 988;
        QTest::newRow("949 Hangul") << 949 << 0xB0 << 0xC8 << 0xA1 << 0xFE << 2350;
        QTest::newRow("949 Hanja") << 949 << 0xCA << 0xFD << 0xA1 << 0xFE << 4888;
        // 32 leads with 178 codes each. Together with the 3126 of the next row this gives the 8822
        // codes that testExtensionCodesAscendWithCodeUnits expects.
        QTest::newRow("949 extension 81-A0") << 949 << 0x81 << 0xA0 << 0x00 << 0xFF << 5696;
        QTest::newRow("949 extension A1-C6") << 949 << 0xA1 << 0xC6 << 0x00 << 0xA0 << 3126;
        QTest::newRow("949 extension C6") << 949 << 0xC6 << 0xC6 << 0x41 << 0x52 << 18;
        QTest::newRow("949 lead C9") << 949 << 0xC9 << 0xC9 << 0x00 << 0xFF << 0;
        QTest::newRow("949 lead FE") << 949 << 0xFE << 0xFE << 0x00 << 0xFF << 0;
        QTest::newRow("949 AD-AF upper trails") << 949 << 0xAD << 0xAF << 0xA1 << 0xFF << 0;
        // One count for each lead from A1 to AC, so the array and the loop bounds must change
        // together. The counts add up to the 988 of the row for symbols and letters.
        const int symbolRows[] = {94, 71, 94, 94, 68, 68, 79, 91, 94, 83, 86, 66};
        for (int lead = 0xA1; lead <= 0xAC; ++lead)
            QTest::newRow(qPrintable(u"949 symbols lead " % Hex(lead).right(2)))
                << 949 << lead << lead << 0xA1 << 0xFE << symbolRows[lead - 0xA1];
        QTest::newRow("950 rows C6A1-C8FE") << 950 << 0xC7 << 0xC8 << 0x00 << 0xFF << 0;
        QTest::newRow("950 rows C6A1-C6FE") << 950 << 0xC6 << 0xC6 << 0xA1 << 0xFF << 0;
        QTest::newRow("950 below lead A1") << 950 << 0x81 << 0xA0 << 0x00 << 0xFF << 0;
        QTest::newRow("950 above lead F9") << 950 << 0xFA << 0xFF << 0x00 << 0xFF << 0;
        // F9D6 to F9FE are 41 codes. Eight box drawing characters have a lower code in row A2,
        // such as U+2550 at 0xA2A4, and so never give their code in row F9.
        QTest::newRow("950 F9D6-F9FE but box drawing")
            << 950 << 0xF9 << 0xF9 << 0xD6 << 0xFE << 41 - 8;
    }
    void testCodeRegions() {
        QFETCH(int, codePage);
        QFETCH(int, leadFrom);
        QFETCH(int, leadTo);
        QFETCH(int, trailFrom);
        QFETCH(int, trailTo);
        QFETCH(int, rows);
        QCOMPARE(CountCodes(PageNumbered(codePage).converter, leadFrom, leadTo, trailFrom, trailTo),
                 rows);
    }

    // Extension regions hold their characters in ascending order of code unit.
    void testExtensionCodesAscendWithCodeUnits_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<int>("lastCode");
        QTest::addColumn<int>("codes");
        QTest::newRow("949 extension Hangul") << 949 << 0x8141 << 0xC652 << 8822;
        // Stops at FD9B, the code of U+9FA5. The 5968 extension codes counted above hold 21 more:
        // five from FD9C and the sixteen of lead FE.
        QTest::newRow("936 extension ideographs") << 936 << 0xC040 << 0xFD9B << 5947;
    }
    void testExtensionCodesAscendWithCodeUnits() {
        QFETCH(int, codePage);
        QFETCH(int, firstCode);
        QFETCH(int, lastCode);
        QFETCH(int, codes);
        const CodePageConverter converter = PageNumbered(codePage).converter;
        QList<int> found;
        for (int unit = 0; unit < AllUnits; ++unit) {
            const int code = converter(quint16(unit));
            // The range also contains codes of the older standard, which would break the order: on
            // page 949 U+AC00 and U+AC01 give 0xB0A1 and 0xB0A2, but U+AC02 gives 0x8141.
            if (code >= firstCode && code <= lastCode && IsExtensionCode(quint16(code)))
                found.append(code);
        }
        // A wrong size ends the test here, so first() and last() are not called on an empty list.
        QCOMPARE(found.size(), codes);
        QCOMPARE(found.first(), firstCode);
        QCOMPARE(found.last(), lastCode);
        // The codes were collected in order of code unit, so a sorted list means that they ascend
        // together.
        QVERIFY(std::is_sorted(found.cbegin(), found.cend()));
    }

    void testEdgeCases_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("code");
        struct Case {
            int codePage, unit, code;
        };
        // An expected code of 0 means that the converter has none for the character. Many rows sit
        // on both sides of a limit, such as U+FFE6 and U+FFE7 on page 949.
        const Case cases[] = {
            // code page 932
            {932, 0x0041, 0},
            {932, 0x0080, 0},
            {932, 0x00A4, 0},
            {932, 0xFF61, 0xA1},
            {932, 0xFF9F, 0xDF},
            {932, 0x3000, 0x8140},
            {932, 0x4E00, 0x88EA},
            {932, 0x5100, 0x8B56},
            {932, 0x5F00, 0},
            {932, 0xFFE2, 0x81CA},
            {932, 0xE000, 0},
            {932, 0xE757, 0},
            {932, 0xF8F0, 0},
            {932, 0xF8F3, 0},
            {932, 0xD800, 0},
            {932, 0xFFE5, 0x818F},
            {932, 0x2252, 0x81E0},
            {932, 0x2160, 0x8754},
            {932, 0x7E8A, 0xED40},
            {932, 0x00A2, 0},
            {932, 0x00A3, 0},
            {932, 0x00AC, 0},
            {932, 0x2016, 0},
            {932, 0x2212, 0},
            {932, 0x301C, 0},
            {932, 0xFFE0, 0x8191},
            {932, 0xFFE1, 0x8192},
            {932, 0x2225, 0x8161},
            {932, 0xFF0D, 0x817C},
            {932, 0xFF5E, 0x8160},
            // code page 936, lead bytes 81 to BF
            {936, 0x0041, 0},
            {936, 0x00A3, 0},
            {936, 0x00A4, 0xA1E8},
            {936, 0xFF61, 0},
            {936, 0x3000, 0xA1A1},
            {936, 0x4E00, 0xD2BB},
            {936, 0x5100, 0x8378},
            {936, 0x5F00, 0xBFAA},
            {936, 0xE000, 0},
            {936, 0xF8FF, 0},
            {936, 0x2016, 0xA1AC},
            {936, 0xD800, 0},
            {936, 0xFFE5, 0xA3A4},
            {936, 0xFFE6, 0},
            {936, 0x00B7, 0xA1A4},
            {936, 0x2014, 0xA1AA},
            {936, 0x20AC, 0},
            {936, 0x554A, 0xB0A1},
            // code page 936, lead bytes C0 to FE
            {936, 0x7E5E, 0xC040},
            {936, 0x7E9E, 0xC07E},
            {936, 0x7EAE, 0xC080},
            {936, 0x7F53, 0xC0A0},
            {936, 0x9988, 0xC0A1},
            {936, 0x5EA7, 0xD7F9},
            {936, 0x4E8D, 0xD8A1},
            {936, 0x9F44, 0xF7FE},
            {936, 0x9CE3, 0xF840},
            {936, 0x9D42, 0xF8A0},
            {936, 0x9FA5, 0xFD9B},
            {936, 0xF92C, 0xFD9C},
            {936, 0xFA0C, 0xFE40},
            {936, 0xFA29, 0xFE4F},
            // code page 949
            {949, 0x0000, 0},
            {949, 0x0041, 0},
            {949, 0x00A0, 0},
            {949, 0x00A1, 0xA2AE},
            {949, 0xFFE6, 0xA3DC},
            {949, 0xFFE7, 0},
            {949, 0xFFFF, 0},
            {949, 0x00A2, 0},
            {949, 0xFFE0, 0xA1CB},
            {949, 0xAC00, 0xB0A1},
            {949, 0xAC01, 0xB0A2},
            {949, 0xAC02, 0x8141},
            {949, 0xD79D, 0xC8FE},
            {949, 0xD7A3, 0xC652},
            {949, 0x3000, 0xA1A1},
            {949, 0x00B7, 0xA1A4},
            {949, 0x2015, 0xA1AA},
            {949, 0xFF5E, 0xA2A6},
            {949, 0x20AC, 0xA2E6},
            {949, 0x00AE, 0xA2E7},
            {949, 0x4E00, 0xECE9},
            {949, 0xF900, 0xCBD0},
            {949, 0xFA0B, 0xFCA9},
            {949, 0xFA0C, 0},
            {949, 0xD800, 0},
            {949, 0xDFFF, 0},
            {949, 0xE000, 0},
            {949, 0xF8FF, 0},
            // code page 950: the lower of two codes, never row F9 for box drawing
            {950, 0x5341, 0xA2CC},
            {950, 0x5345, 0xA2CE},
            {950, 0x2550, 0xA2A4},
            {950, 0x255E, 0xA2A5},
            {950, 0x2561, 0xA2A7},
            {950, 0x256A, 0xA2A6},
            {950, 0x256D, 0xA27E},
            {950, 0x256E, 0xA2A1},
            {950, 0x256F, 0xA2A3},
            {950, 0x2570, 0xA2A2},
            {950, 0x20AC, 0xA3E1},
            {950, 0x4E2D, 0xA4A4},
            {950, 0x7881, 0xF9D6},
            {950, 0x2593, 0xF9FE},
            {950, 0x0041, 0},
            {950, 0x00A0, 0},
            {950, 0xE000, 0},
            // single-byte pages
            {1252, 0x0152, 0x8C},
            {1252, 0x0153, 0x9C},
            {1252, 0x0160, 0x8A},
            {1252, 0x0161, 0x9A},
            {1252, 0x0178, 0x9F},
            {1252, 0x017D, 0x8E},
            {1252, 0x017E, 0x9E},
            {1252, 0x0192, 0x83},
            {1252, 0x02C6, 0x88},
            {1252, 0x02DC, 0x98},
            {1252, 0x2122, 0x99},
            {1252, 0xFFFF, 0x81},
            {1252, 0x2013, 0},
            {1252, 0x2019, 0},
            {1252, 0x20AC, 0},
            {1252, 0x2026, 0},
            {1254, 0x0152, 0x8C},
            {1254, 0x0192, 0x83},
            {1254, 0x2122, 0x99},
            {1254, 0x017D, 0},
            {1254, 0x017E, 0},
            {1254, 0x011E, 0xD0},
            {1254, 0x011F, 0xF0},
            {1254, 0x0130, 0xDD},
            {1254, 0x0131, 0xFD},
            {1254, 0x015E, 0xDE},
            {1254, 0x015F, 0xFE},
            {1254, 0xFFFF, 0x81},
            {1254, 0x03B1, 0},
            {1250, 0x010C, 0xC8},
            {1250, 0x010D, 0xE8},
            {1250, 0x2013, 0},
            {1250, 0xFFFF, 0x81},
            {1251, 0x0414, 0xC4},
            {1251, 0x2122, 0x99},
            {1251, 0xFFFF, 0x98},
            {1251, 0x2116, 0xB9},
            {1255, 0x00D7, 0xAA},
            {1255, 0x0160, 0x8A},
            {1255, 0xFFFF, 0x81},
            {1255, 0x05D0, 0xE0},
            {1255, 0x20AA, 0},
            {1256, 0xFFFF, 0},
            {1256, 0x0627, 0xC7},
            {1257, 0x00D8, 0xA8},
            {1257, 0x0160, 0xD0},
            {1257, 0xFFFF, 0x81},
        };
        for (const Case& c : cases)
            QTest::addRow("%d U+%04X", c.codePage, c.unit) << c.codePage << c.unit << c.code;
    }
    void testEdgeCases() {
        QFETCH(int, codePage);
        QFETCH(int, unit);
        QFETCH(int, code);
        QCOMPARE(int(PageNumbered(codePage).converter(quint16(unit))), code);
    }

    // The low ten bits of an identifier name the language and the upper six its variant, and both
    // matter: Chinese gives 950 for 0x0404 but 936 for 0x0804. A language without a converter
    // still has a code page, 1253 for Greek and 1252 in the other such rows. The skip mode is
    // separate from the converter too, as Chinese Singapore has none but still expects always.
    void testConversionOfLanguage_data() {
        QTest::addColumn<int>("languageId");
        QTest::addColumn<int>("converterPage"); // 0: no converter
        QTest::addColumn<ByteSkip>("skip");
        QTest::addColumn<int>("codePage");
        const auto never = ByteSkip::Never, always = ByteSkip::Always,
                   afterHit = ByteSkip::AfterHitFromVersion8;
        QTest::newRow("Czech") << 0x0405 << 1250 << never << 1250;
        QTest::newRow("Polish") << 0x0415 << 1250 << never << 1250;
        QTest::newRow("Slovenian") << 0x0424 << 1250 << never << 1250;
        QTest::newRow("Russian") << 0x0419 << 1251 << afterHit << 1251;
        QTest::newRow("Macedonian") << 0x042F << 1251 << afterHit << 1251;
        QTest::newRow("Serbian Cyrillic") << 0x0C1A << 1251 << afterHit << 1251;
        QTest::newRow("Azeri Cyrillic") << 0x082C << 1251 << afterHit << 1251;
        QTest::newRow("Uzbek Cyrillic") << 0x0843 << 1251 << afterHit << 1251;
        QTest::newRow("Azeri Latin") << 0x042C << 0 << never << 1252;
        QTest::newRow("German") << 0x0407 << 1252 << never << 1252;
        QTest::newRow("German Austria") << 0x0C07 << 1252 << never << 1252;
        QTest::newRow("English UK") << 0x0809 << 1252 << never << 1252;
        QTest::newRow("Swahili") << 0x0441 << 1252 << never << 1252;
        QTest::newRow("Croatian") << 0x041A << 1252 << never << 1252;
        QTest::newRow("Serbian Latin") << 0x081A << 1252 << never << 1252;
        QTest::newRow("Bosnian Latin") << 0x141A << 0 << never << 1252;
        QTest::newRow("Greek") << 0x0408 << 0 << never << 1253;
        QTest::newRow("Turkish") << 0x041F << 1254 << never << 1254;
        QTest::newRow("Estonian") << 0x0425 << 1257 << never << 1257;
        QTest::newRow("Lithuanian") << 0x0427 << 1257 << never << 1257;
        QTest::newRow("Hebrew") << 0x040D << 1255 << never << 1255;
        QTest::newRow("Arabic Egypt") << 0x0C01 << 1256 << never << 1256;
        QTest::newRow("Chinese Taiwan") << 0x0404 << 950 << always << 950;
        QTest::newRow("Chinese Hong Kong") << 0x0C04 << 950 << always << 950;
        QTest::newRow("Chinese PRC") << 0x0804 << 936 << always << 936;
        QTest::newRow("Chinese Singapore") << 0x1004 << 0 << always << 1252;
        QTest::newRow("Chinese Macau") << 0x1404 << 0 << always << 1252;
        QTest::newRow("Japanese") << 0x0411 << 932 << afterHit << 932;
        QTest::newRow("Korean") << 0x0412 << 949 << never << 949;
        QTest::newRow("Korean Johab") << 0x0812 << 0 << never << 1252;
        QTest::newRow("no language") << 0x0000 << 0 << never << 1252;
        QTest::newRow("Thai") << 0x041E << 0 << never << 1252;
    }
    void testConversionOfLanguage() {
        QFETCH(int, languageId);
        QFETCH(int, converterPage);
        QFETCH(ByteSkip, skip);
        QFETCH(int, codePage);
        const LanguageConversion conversion = ConversionOfLanguage(quint16(languageId));
        // Compares page numbers instead of function pointers, so that a failure names the page.
        QCOMPARE(PageOfConverter(conversion.converter), converterPage);
        QCOMPARE(conversion.skip, skip);
        QCOMPARE(conversion.codePage, codePage);
        // The separate lookup must agree with the field of the full result.
        QCOMPARE(CodePageOfLanguage(quint16(languageId)), codePage);
    }
};

// The include after this line brings in the generated meta-object code. A Q_OBJECT class defined
// in a source file needs it, and it has to come after the class definition.
VX_TEST_MAIN(TestMswCp)
#include "tst_MSW_CP.moc"
