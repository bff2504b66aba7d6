/*
 * Checks how TMSWordDocument turns the raw bytes of a text run into list entries, and how it
 * treats languages, special characters, fields, change handlers and its properties. A typical case
 * puts a language into the document through a TWordFib, may set a document version, calls
 * ConvertText with a TextRunWidth and compares the entry that was added. TextRunWidth::Unknown
 * selects the byte-window walk, while OneByte and TwoByte select a walk by the run's real
 * character size, so many cases state an expected result for each. An open field stays in the
 * document's FieldBuffer from one run to the next, so tests either take a fresh document per
 * conversion or rely on that carry-over on purpose.
 */
#include "textextract/MSWord.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QMetaProperty>
#include <QProcess>

// Test columns and QFETCH pass values through Qt's meta-type system, which is why the enum is
// registered. The macro has to stand at global scope.
Q_DECLARE_METATYPE(TextRunWidth)

namespace {

// Default language of the cases. Its text is expected in code page 1252, so ä comes out as 0xE4
// and the euro sign as 0x80.
constexpr quint16 German = 0x0407;

// Writes UTF-16 with the low byte first and without a byte order mark or terminator: "Aä" becomes
// 41 00 E4 00 and U+2013 becomes 13 20. The loop runs over code units, so a character beyond
// U+FFFF gives four bytes, one pair for each surrogate.
QByteArray utf16(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Takes two hex digits per byte, so "93fa967b" gives four bytes. QByteArray::fromHex skips
// characters that are no hex digits, so a typing error changes the bytes without any message.
QByteArray fromHex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The language fields that setLanguage puts into the TWordFib. Rows often give only the first
// member, as in Language{lid}; lidFE then stays 0 and the Far East flag stays off.
struct Language {
    quint16 lid = German;
    quint16 lidFE = 0;
    bool farEast = false;
};

// Builds a new TWordFib each time, so a second call on the same document replaces the flag and
// both ids together. testTextLanguageId depends on this when it switches the flag on.
void setLanguage(TMSWordDocument& document, const Language& language) {
    TWordFib fib;
    fib.lid = language.lid;
    fib.lidFE = language.lidFE;
    fib.flags = language.farEast ? TWordFib::FarEastFlag : 0;
    document.SetFib(fib);
}

// The entry that one run adds to a list.
QByteArray converted(TMSWordDocument& document, const QByteArray& run, TextRunWidth width) {
    // The list is new for each call but the document is the caller's, so a field left open by one
    // call goes on in the next.
    TWideStrings list;
    document.ConvertText(run, list, width);
    // A run that ends inside an open field still adds an entry, an empty one. The marker text
    // keeps that case apart from no entry at all and avoids reading index 0 of an empty list.
    if (list.Count() != 1)
        return "<no single entry>";
    // Without KeepUnicode the list holds one character per code page byte, so toLatin1 gives the
    // bytes back, 0x80 to 0xFF included. Characters above U+00FF would be lost here, which is why
    // unicodeIn returns the string itself.
    return list.Strings(0).toLatin1();
}

// Each call has its own document, so neither an open field nor a handler can leak from one
// conversion into another.
QByteArray convertedIn(const Language& language, int docVersion, const QByteArray& run,
                       TextRunWidth width) {
    TMSWordDocument document;
    setLanguage(document, language);
    document.SetDocVersion(docVersion);
    return converted(document, run, width);
}

// The entry that one run adds to a list when the reader keeps Unicode.
QString unicodeIn(quint16 lid, int docVersion, const QByteArray& run, TextRunWidth width) {
    TMSWordDocument document;
    document.SetKeepUnicode(true);
    setLanguage(document, Language{lid});
    document.SetDocVersion(docVersion);
    TWideStrings list;
    document.ConvertText(run, list, width);
    return list.Count() == 1 ? list.Strings(0) : QStringLiteral("<no single entry>");
}

// One call of the OnConvertSysChar handler. The defaulted comparison lets QCOMPARE check a whole
// list of events, order included.
struct SysCharEvent {
    TSMWordSysChar sysChar;
    QByteArray value;
    QByteArray result;
    bool operator==(const SysCharEvent&) const = default;
};

// Prints the bytes in hex because many are control characters: a paragraph end shows as its kind,
// then "0d -> 0d 0a". QTest finds this overload through the namespace of the argument type and
// frees the returned buffer.
char* toString(const SysCharEvent& event) {
    return QTest::toString(QByteArray::number(int(event.sysChar)) + " " + event.value.toHex(' ') +
                           " -> " + event.result.toHex(' '));
}

} // namespace

// Stands after the unnamed namespace because the macro needs global scope; the type's name is
// still visible here.
Q_DECLARE_METATYPE(Language)

class TestMSWord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each case runs on the byte-window walk of raw text and on the walk of
    // the run's own width; where the two differ, the width walk mends a fault
    // of the byte windows (rows marked "mended").
    void testConvertTextByLanguage_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<int>("docVersion");
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<TextRunWidth>("width");
        // Expected bytes when the width is passed as Unknown. The ownWidth column holds those for
        // the width that the row names.
        QTest::addColumn<QByteArray>("byteWindows");
        QTest::addColumn<QByteArray>("ownWidth");
        const auto two = TextRunWidth::TwoByte;
        const auto one = TextRunWidth::OneByte;
        const auto row = [](const char* name, quint16 lid, int docVersion, const QByteArray& run,
                            TextRunWidth width, const QByteArray& byteWindows,
                            const QByteArray& ownWidth) {
            QTest::newRow(name) << Language{lid} << docVersion << run << width << byteWindows
                                << ownWidth;
        };
        row("German A ä: zero high bytes dropped", German, 8, utf16("Aä"), two, "A\xE4", "A\xE4");
        // Č is U+010C, stored as 0C 01. Neither byte is the answer, so 0xC8 can only come from a
        // lookup in 1250.
        row("Czech Č through 1250", 0x0405, 8, utf16("Č"), two, "\xC8", "\xC8");
        // Д is U+0414, stored as 14 04. Its low byte equals the field separator, so the pair has
        // to be read as one character to reach 0xC4 of 1251.
        row("Russian version 8 Д, high byte skipped", 0x0419, 8, utf16("Д"), two, "\xC4", "\xC4");
        row("Russian version 7 one-byte text passes", 0x0419, 7, "\xC4\xEE\xEC", one,
            "\xC4\xEE\xEC", "\xC4\xEE\xEC");
        // One character may give two output bytes: 中 is U+4E2D, stored as 2D 4E, and becomes A4
        // A4.
        row("Chinese Taiwan 中 as two bytes", 0x0404, 8, utf16("中"), two, "\xA4\xA4", "\xA4\xA4");
        row("Japanese version 8 日本", 0x0411, 8, utf16("日本"), two, fromHex("93fa967b"),
            fromHex("93fa967b"));
        row("Turkish ğ through 1254", 0x041F, 8, utf16("ğ"), two, "\xF0", "\xF0");
        row("Croatian š through 1252", 0x041A, 8, utf16("š"), two, "\x9A", "\x9A");
        row("Korean 0x0812 two-byte ASCII", 0x0812, 8, utf16("ab"), two, "ab", "ab");
        row("Chinese 0x1004 two-byte ASCII", 0x1004, 8, utf16("AB"), two, "AB", "AB");
        row("language id 0", 0, 8, utf16("A"), two, "A", "A");
        // Mended: what the byte windows garble.
        row("mended: German U+2019", German, 8, utf16("’"), two, " ", "\x92");
        // U+2013 is stored as 13 20, and 0x13 alone begins a field, so nothing reaches the entry
        // on the byte windows.
        row("mended: German U+2013 opens a field", German, 8, utf16("–"), two, "", "\x96");
        // č is U+010D, stored as 0D 01. The low byte alone is a paragraph end and 0x01 is dropped.
        // The two-byte walk gives "?" because 1252 has no č.
        row("mended: German č as paragraph end", German, 8, utf16("č"), two, "\r\n", "?");
        // The euro sign is U+20AC, stored as AC 20: as single bytes that is 0xAC and a blank.
        row("mended: German euro sign", German, 8, utf16("€"), two, "\xAC ", "\x80");
        row("mended: Greek α in 1253", 0x0408, 8, utf16("α"), two, "\xB1", "\xE1");
        // ğ is U+011F, stored as 1F 01. Both bytes are dropped characters when read singly, hence
        // the empty expectation.
        row("mended: Greek ğ is no Greek letter", 0x0408, 8, utf16("ğ"), two, "", "?");
        row("Russian version 7 Д", 0x0419, 7, utf16("Д"), two, "\xC4", "\xC4");
        // 한 is U+D55C, stored as 5C D5, and 5C is the backslash, so the byte windows pass on both
        // halves. Without a converter the two-byte walk has only "?" to give.
        row("mended: Korean 0x0812 without converter", 0x0812, 8, utf16("한"), two, "\\\xD5", "?");
        row("mended: Chinese 0x1004 without converter", 0x1004, 8, utf16("中"), two, "-", "?");
        // The byte windows take the text in pairs, AB and CD, and keep the first byte of each.
        // With the width known to be one byte, all four letters stay.
        row("mended: Chinese 0x1004 one-byte text", 0x1004, 8, "ABCD", one, "AC", "ABCD");
        row("mended: Chinese Taiwan one-byte text", 0x0404, 8, "ABCD", one, "AC", "ABCD");
        // "AN" is stored as 41 00 4E 00. A window on the middle two bytes, 00 4E, reads as U+4E00,
        // which is 88 EA in 932.
        row("mended: Japanese letters A N", 0x0411, 8, utf16("AN"), two, "A\x88\xEA", "AN");
        // The one-byte letters 41 4E read as a single unit are U+4E41, which is 81 55 in 936.
        row("mended: Chinese PRC one-byte letters A N", 0x0804, 8, "AN", one, "\x81\x55", "AN");
        // ć is U+0107, stored as 07 01, so its low byte looks like a second cell mark and gives a
        // second blank. On the two-byte walk only the real mark does, and ć becomes "?".
        row("mended: cell mark before ć", German, 8, utf16("a\x07ć"), two, "a  ", "a ?");
        // The bytes 52 01 read as one unit are U+0152, which is 0x8C in 1252. Read singly they are
        // the letter R and a dropped 0x01.
        row("mended: German one-byte R before 0x01", German, 8, "R\x01", one, "\x8C", "R");
    }
    void testConvertTextByLanguage() {
        QFETCH(Language, language);
        QFETCH(int, docVersion);
        QFETCH(QByteArray, run);
        QFETCH(TextRunWidth, width);
        QFETCH(QByteArray, byteWindows);
        QFETCH(QByteArray, ownWidth);
        // The two walks run on separate documents. This matters for rows such as the U+2013 one,
        // where the first walk ends with a field still open.
        QCOMPARE(convertedIn(language, docVersion, run, TextRunWidth::Unknown), byteWindows);
        QCOMPARE(convertedIn(language, docVersion, run, width), ownWidth);
    }

    // The same character runs under three settings. lidFE counts only with the Far East flag set;
    // without the flag the German id applies, and 1252 cannot hold the character.
    void testFarEastTextTakesLidFE_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QByteArray>("byteWindows");
        QTest::addColumn<QByteArray>("twoByte");
        QTest::newRow("lidFE Japanese")
            << Language{German, 0x0411, true} << fromHex("88ea") << fromHex("88ea");
        QTest::newRow("lidFE ignored without the flag")
            << Language{German, 0x0411, false} << QByteArray("\x4E") << QByteArray("?");
        // An older document with the flag set has lidFE 0: no converter at all.
        QTest::newRow("mended: lidFE 0")
            << Language{German, 0, true} << QByteArray("\x4E") << QByteArray("?");
    }
    void testFarEastTextTakesLidFE() {
        QFETCH(Language, language);
        QFETCH(QByteArray, byteWindows);
        QFETCH(QByteArray, twoByte);
        // U+4E00 is stored as 00 4E. When no double-byte converter applies, the byte windows drop
        // the zero and leave 0x4E, while the two-byte walk gives "?".
        const QByteArray run = utf16(QStringLiteral(u"\u4E00"));
        QCOMPARE(convertedIn(language, 8, run, TextRunWidth::Unknown), byteWindows);
        QCOMPARE(convertedIn(language, 8, run, TextRunWidth::TwoByte), twoByte);
    }

    void testConversionOffAddsRunUnchanged_data() {
        QTest::addColumn<TextRunWidth>("width");
        QTest::newRow("byte windows") << TextRunWidth::Unknown;
        QTest::newRow("one byte") << TextRunWidth::OneByte;
        QTest::newRow("two bytes") << TextRunWidth::TwoByte;
    }
    void testConversionOffAddsRunUnchanged() {
        QFETCH(TextRunWidth, width);
        // The length is passed explicitly because the run contains zero bytes, one of them at its
        // end; without it the array would stop after the A.
        const QByteArray run("A\0\x13\x07\x07\xE4\x20\x19\0", 9);
        TMSWordDocument document;
        document.SetConvertSysCharacters(false);
        TWideStrings list;
        document.ConvertText(run, list, width);
        // GetText ends each entry with a line break, so the "\r\n" comes from the list and not
        // from the run.
        QCOMPARE(list.GetText(), run + "\r\n");
        // The run contains 0x13, which would open a field if conversion were on.
        QVERIFY(document.FieldBuffer().isEmpty());
    }

    // Two-byte lines come out as iconv writes the text in the language's code page.
    void testTwoByteLinesMatchIconv_data() {
        QTest::addColumn<quint16>("lid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codePage");
        QTest::newRow("Russian") << quint16(0x0419)
                                 << "Съешь же ещё этих мягких французских булок, да выпей чаю."
                                 << "CP1251";
        QTest::newRow("Czech") << quint16(0x0405) << "Příliš žluťoučký kůň úpěl ďábelské ódy."
                               << "CP1250";
        // Half-width katakana take one byte each in 932 and the other Japanese characters two, so
        // the row checks that both lengths mix in one line.
        QTest::newRow("Japanese") << quint16(0x0411) << "日本語のテキスト、カタカナとｶﾀｶﾅ。ABC 123"
                                  << "CP932";
        QTest::newRow("Chinese PRC") << quint16(0x0804) << "中华人民共和国，简体中文。GBK 2024"
                                     << "CP936";
        QTest::newRow("Chinese Taiwan") << quint16(0x0404) << "中華民國，繁體中文。Big5 2024"
                                        << "CP950";
        // 똠 is not among the KS X 1001 syllables and exists only in the extended range of 949, so
        // a plain EUC-KR table would not pass this row.
        QTest::newRow("Korean") << quint16(0x0412) << "대한민국 한국어 똠방각하, KS 2024."
                                << "CP949";
        // The dash and the curly quotes have low bytes below 0x20, such as 13 in U+2013 and 1E in
        // U+201E, so the line breaks as soon as bytes are judged one by one.
        QTest::newRow("German") << German << "Größe: 5 € – „Grüße“ ’s Café"
                                << "CP1252";
    }
    void testTwoByteLinesMatchIconv() {
        QFETCH(quint16, lid);
        QFETCH(QString, text);
        QFETCH(QString, codePage);
        QCOMPARE(convertedIn(Language{lid}, 8, utf16(text), TextRunWidth::TwoByte),
                 vxtest::iconvBytes(text, codePage));
    }

    void testEnDashKeepsTheRestOfTheLine() {
        TMSWordDocument document;
        setLanguage(document, Language{German});
        const QByteArray run = utf16("Seite 1–3 von 5");
        // Keep the two-byte walk first. Both walks share this document, and the second one leaves
        // a field open that would swallow whatever is converted after it.
        const QByteArray twoByte = converted(document, run, TextRunWidth::TwoByte);
        // The literal is split because a hex escape takes in every hex digit that follows; "\x963"
        // would be read as one escape.
        QCOMPARE(twoByte, QByteArray("Seite 1\x96"
                                     "3 von 5"));
        QVERIFY(document.FieldBuffer().isEmpty());
        // The byte windows read the dash as a field begin and lose the rest.
        QCOMPARE(converted(document, run, TextRunWidth::Unknown), QByteArray("Seite 1"));
        QVERIFY(document.FieldBuffer().startsWith("\x13"));
    }

    // No character from U+0080 on may turn into a control byte on the two-byte
    // walk: a stray paragraph end or field begin would cut the text.
    void testTwoByteWalkNeverMakesControlBytes_data() {
        QTest::addColumn<quint16>("lid");
        const QList<quint16> lids{German, 0x0405, 0x0419, 0x0408, 0x041F, 0x0425, 0x040D, 0x0401,
                                  0x0404, 0x0804, 0x0411, 0x0412, 0x0812, 0x1004, 0};
        for (const quint16 lid : lids)
            QTest::addRow("lid %04x", lid) << lid;
    }
    void testTwoByteWalkNeverMakesControlBytes() {
        QFETCH(quint16, lid);
        QByteArray run;
        // Covers each 16-bit unit from U+0080 on, surrogates included: 65408 units or 130816 bytes
        // in one run. The counter must be wider than 16 bits, since a quint16 would wrap to 0 and
        // the loop would never end.
        for (int unit = 0x80; unit <= 0xFFFF; ++unit) {
            run += char(unit & 0xFF);
            run += char(unit >> 8);
        }
        TMSWordDocument document;
        setLanguage(document, Language{lid});
        document.SetDocVersion(8);
        const QByteArray out = converted(document, run, TextRunWidth::TwoByte);
        QVERIFY(document.FieldBuffer().isEmpty());
        // The cast matters where char is signed: 0x80 would compare as -128 and fail the check.
        for (const char byte : out)
            QVERIFY2(quint8(byte) >= 0x20, qPrintable(QString::number(quint8(byte))));
    }

    // Special characters and fields, in one-byte text (the byte windows and the
    // one-byte walk agree) and in two-byte text (byte windows, two-byte walk).
    void testSpecialCharactersAndFields_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("oneByte");
        QTest::addColumn<QByteArray>("twoByteWindows");
        QTest::addColumn<QByteArray>("twoByte");
        // An omitted last argument is a null array and means that the byte windows give the same
        // result. Pass "" to expect an empty result there, because an empty array made from a
        // literal is not null.
        const auto row = [](const char* name, const QByteArray& text, const QByteArray& expected,
                            const QByteArray& twoByteWindows = {}) {
            QTest::newRow(name) << text << expected
                                << (twoByteWindows.isNull() ? expected : twoByteWindows)
                                << expected;
        };
        row("paragraph end", "a\rb", "a\r\nb");
        // The length of 11 keeps the leading zero byte in the text. Only the x remains; the
        // quotation mark is dropped outside fields too.
        row("dropped characters", QByteArray("\0\1\2\3\5\6\x08\x0c\x1f\"x", 11), "x");
        row("tab and line break",
            "a\tb\x0b"
            "c",
            "a\tb\r\nc");
        row("other control characters dropped, line feed kept", "\x04\x0a\x0e\x19", "\n");
        row("non-breaking hyphen",
            "Meier\x1e"
            "Schulz",
            "Meier-Schulz");
        row("optional hyphen",
            "Trenn\x1f"
            "stelle",
            "Trennstelle");
        row("single cell mark",
            "a\x07"
            "b",
            "a b");
        row("cell mark at the end", "a\x07", "a ");
        // In two-byte text the byte windows see the zero high byte after the
        // first mark: two blanks. The two-byte walk sees the row end.
        row("mended: row end",
            "a\x07\x07"
            "b",
            "a\r\nb", "a  b");
        // A field shows its result; its instruction never reaches the text.
        row("hyperlink", "x\x13 HYPERLINK \"http://h/\" \x14Link\x15y", "xLinky");
        // The 0x01 before the separator still belongs to the instruction and goes with it.
        row("hyperlink as LibreOffice writes it",
            "\x13 HYPERLINK \"https://e/\"\x01\x14"
            "die Seite\x15",
            "die Seite");
        row("date field",
            "\x13 DATE \\@\"dd.MM.yyyy\" \x14"
            "05.03.2024\x15",
            "05.03.2024");
        row("one-word code and separator",
            "\x13 PAGE \x14"
            "5\x15",
            "5");
        row("one word without blank",
            "a\x13PAGE\x14"
            "5\x15"
            "b",
            "a5b");
        // Without a separator the field has no result part, so everything from 0x13 to 0x15
        // disappears and "a" meets "z".
        row("field without separator", "a\x13 SEQ Abb \\* ARABIC \x15z", "az");
        // The inner field does have the result 2, but it lies in the outer field's instruction and
        // is dropped with it. Only the outer result "ja" is left.
        row("field in an instruction",
            "\x13 IF \x13 PAGE \x14"
            "2\x15 = 2 \"ja\" \x14ja\x15",
            "ja");
        row("field in an instruction without result",
            "\x13 REF a \x13 PAGE \x14"
            "2\x15 b\x15",
            "");
        // Results pass outwards through the nesting: the PAGEREF gives 3, the HYPERLINK makes it
        // "Kapitel\t3", and the TOC adds the paragraph end that stands before its own end mark.
        row("fields in a result",
            "\x13 TOC \\o \x14\x13 HYPERLINK \\l a \x14Kapitel\t\x13 PAGEREF a \x14"
            "3\x15\x15\r\x15",
            "Kapitel\t3\r\n");
        row("instruction beyond ASCII", "\x13 HYPERLINK \xFC x\x15", "");
        row("result beyond ASCII", "\x13 HYPERLINK x \x14\xFC\x15", "\xFC");
        row("separator without field",
            "a\x14"
            "b",
            "ab");
        row("field end without field",
            "a\x15"
            "b",
            "ab");
    }
    void testSpecialCharactersAndFields() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, oneByte);
        QFETCH(QByteArray, twoByteWindows);
        QFETCH(QByteArray, twoByte);
        // Widening through Latin-1 puts a zero byte after each text byte, so the wide run holds
        // the same characters and the two-byte walk must match the one-byte result.
        const QByteArray wide = utf16(QString::fromLatin1(text));
        const Language german{German};
        QCOMPARE(convertedIn(german, 8, text, TextRunWidth::Unknown), oneByte);
        QCOMPARE(convertedIn(german, 8, text, TextRunWidth::OneByte), oneByte);
        QCOMPARE(convertedIn(german, 8, wide, TextRunWidth::Unknown), twoByteWindows);
        QCOMPARE(convertedIn(german, 8, wide, TextRunWidth::TwoByte), twoByte);
    }

    void testOpenFieldContinuesInTheNextRun_data() {
        QTest::addColumn<TextRunWidth>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("byte windows") << TextRunWidth::Unknown << false;
        QTest::newRow("one byte") << TextRunWidth::OneByte << false;
        QTest::newRow("two bytes") << TextRunWidth::TwoByte << true;
    }
    void testOpenFieldContinuesInTheNextRun() {
        QFETCH(TextRunWidth, width);
        QFETCH(bool, wide);
        // The text arrives as a C string, so the pieces must not contain a zero byte.
        const auto run = [&](const char* text) {
            return wide ? utf16(QString::fromLatin1(text)) : QByteArray(text);
        };
        TMSWordDocument document;
        setLanguage(document, Language{German});
        TWideStrings list;
        document.ConvertText(run("a\x13 TOC \\o "), list, width);
        // The buffer starts at the field begin; the "a" before it has already gone to the list. It
        // holds converted text, so the two-byte row expects the same bytes as the others.
        QCOMPARE(document.FieldBuffer(), QByteArray("\x13 TOC \\o "));
        document.ConvertText(run("\x14"
                                 "1-3"),
                             list, width);
        // The result is held back until the field ends, so this second run adds an empty entry to
        // the list.
        QCOMPARE(document.FieldBuffer(), QByteArray("\x13 TOC \\o \x14"
                                                    "1-3"));
        document.ConvertText(run("\x15"
                                 "b"),
                             list, width);
        // Three runs give three entries: "a", an empty one, and "1-3b", where the closed field's
        // result comes before the text of the third run.
        QCOMPARE(list.GetText(), QByteArray("a\r\n\r\n1-3b\r\n"));
        QVERIFY(document.FieldBuffer().isEmpty());
    }

    // Double-byte codes belong to their field like any other character: in the
    // instruction they are dropped, in the result kept.
    void testDoubleByteCodesStayInTheirField_data() {
        QTest::addColumn<TextRunWidth>("width");
        QTest::newRow("byte windows") << TextRunWidth::Unknown;
        QTest::newRow("two bytes") << TextRunWidth::TwoByte;
    }
    void testDoubleByteCodesStayInTheirField() {
        QFETCH(TextRunWidth, width);
        TMSWordDocument document;
        setLanguage(document, Language{0x0404});
        document.SetDocVersion(8);
        const QByteArray out =
            converted(document, utf16(QStringLiteral(u"\u0013 X \u4E2D \u0014\u4E2D")), width);
        // The field is still open at the end of this run, so the entry is empty and its text waits
        // in the buffer.
        QCOMPARE(out, QByteArray());
        QCOMPARE(document.FieldBuffer(), QByteArray("\x13 X \xA4\xA4 \x14\xA4\xA4"));
        // Only the codes behind the separator appear; the A4 A4 of the instruction is gone.
        QCOMPARE(converted(document, utf16(QStringLiteral(u"\u0015")), width),
                 QByteArray("\xA4\xA4"));
    }

    void testHandlerSeesAndChangesResults() {
        TMSWordDocument document;
        setLanguage(document, Language{German});
        QList<SysCharEvent> events;
        // The handler receives the characters found in value and the proposed replacement in
        // result, and whatever it leaves in result goes into the text. A failing QCOMPARE in here
        // returns from the lambda only, and the test body carries on.
        document.OnConvertSysChar = [&](QObject* sender, TSMWordSysChar sysChar,
                                        const QByteArray& value, QByteArray& result) {
            QCOMPARE(sender, static_cast<QObject*>(&document));
            // Recorded before result is changed, so the expected list below shows the reader's own
            // replacements.
            events.append({sysChar, value, result});
            if (sysChar == scParagraphEnd)
                result = " | ";
            if (sysChar == scFieldHyperlink)
                result = "<" + result + ">";
        };
        const QByteArray text("x\x13 HYPERLINK \"u\" \x14L\x15\ry");
        QCOMPARE(converted(document, text, TextRunWidth::OneByte), QByteArray("x<L> | y"));
        // The end mark is reported before the field as a whole, which comes under the kind of its
        // first word with its result "L". Plain letters, blanks and the u between the quotation
        // marks raise no event.
        const QList<SysCharEvent> expected{
            {scFieldBegin, "\x13", "\x13"},
            {scOther, "\"", ""},
            {scOther, "\"", ""},
            {scFieldSeparator, "\x14", "\x14"},
            {scFieldEnd, "\x15", ""},
            {scFieldHyperlink, "HYPERLINK", "L"},
            {scParagraphEnd, "\r", "\r\n"},
        };
        QCOMPARE(events, expected);
    }

    // The field end's replacement follows the field's result.
    void testHandlerResultOfFieldEndFollowsTheResult() {
        TMSWordDocument document;
        document.OnConvertSysChar = [](QObject*, TSMWordSysChar sysChar, const QByteArray&,
                                       QByteArray& result) {
            if (sysChar == scFieldEnd)
                result = "[end]";
            if (sysChar == scCellEnd)
                result = "\t";
        };
        // This field has neither separator nor result, yet the replacement for its end still
        // shows. The cell mark after it gets the handler's tab in place of the usual blank.
        QCOMPARE(converted(document, "a\x13PAGE\x15\x07", TextRunWidth::OneByte),
                 QByteArray("a[end]\t"));
        QCOMPARE(converted(document,
                           "a\x13 PAGE \x14"
                           "5\x15",
                           TextRunWidth::OneByte),
                 QByteArray("a5[end]"));
    }

    // Fields nested deeper than the reader tells apart still end where they
    // end: the text after them is not lost.
    void testDeeplyNestedFieldsKeepTheText() {
        // "Mitte" lies in the result part of all 100 fields and must come out once. The 100 end
        // marks have to close exactly the 100 begins, otherwise "z" would be held back in the
        // buffer.
        QByteArray run = "a";
        for (int k = 0; k < 100; ++k)
            run += "\x13 REF x \x14";
        run += "Mitte";
        for (int k = 0; k < 100; ++k)
            run += "\x15";
        run += "z";
        TMSWordDocument document;
        QCOMPARE(converted(document, run, TextRunWidth::OneByte), QByteArray("aMittez"));
        QVERIFY(document.FieldBuffer().isEmpty());
    }

    // ---- KeepUnicode ----------------------------------------------------------

    void testKeepUnicodeKeepsTheCharacters_data() {
        QTest::addColumn<quint16>("lid");
        QTest::addColumn<int>("docVersion");
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<TextRunWidth>("width");
        QTest::addColumn<QString>("text");
        const auto two = TextRunWidth::TwoByte;
        const auto one = TextRunWidth::OneByte;
        const auto raw = TextRunWidth::Unknown;
        // One string serves three language ids, since two-byte text must come back unchanged
        // whatever language the document states. It also has units with a low byte in the control
        // range, such as 13 in U+2013 and 1F in П.
        const QString scripts = QStringLiteral(u"Привет Καλημέρα 中文 日本語 한국어 – €");
        // LibreOffice states English for every document, whatever its text.
        QTest::newRow("two-byte scripts in English text")
            << quint16(0x0409) << 8 << utf16(scripts) << two << scripts;
        QTest::newRow("two-byte scripts in German text")
            << German << 8 << utf16(scripts) << two << scripts;
        QTest::newRow("two-byte scripts in Japanese text")
            << quint16(0x0411) << 8 << utf16(scripts) << two << scripts;
        // U+1F600 is the pair D83D DE00, and both halves have to arrive unchanged and in order.
        QTest::newRow("two-byte surrogate pair")
            << German << 8 << utf16(QStringLiteral(u"a\U0001F600b")) << two
            << QStringLiteral(u"a\U0001F600b");
        // One-byte text still needs the code page of its language: in 1252, 0xFC is ü and 0x80 the
        // euro sign.
        QTest::newRow("one-byte English in 1252") << quint16(0x0409) << 8
                                                  << QByteArray("Gr\xFC\xDF"
                                                                "e \x80")
                                                  << one << QStringLiteral(u"Grüße €");
        QTest::newRow("one-byte Greek in 1253")
            << quint16(0x0408) << 8 << QByteArray("\xE1\xE2\xE3 \xC1") << one
            << QStringLiteral(u"αβγ Α");
        QTest::newRow("one-byte Russian in 1251")
            << quint16(0x0419) << 8 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << one
            << QStringLiteral(u"Привет");
        QTest::newRow("one-byte Czech in 1250")
            << quint16(0x0405) << 8 << QByteArray("\xC8\x9A") << one << QStringLiteral(u"Čš");
        // The "{" is 0x7B, the second byte of 本 (96 7B), so it must not appear as a character of
        // its own, while the A after it does.
        QTest::newRow("one-byte Japanese in 932")
            << quint16(0x0411) << 8 << QByteArray("\x93\xFA\x96{A") << one
            << QStringLiteral(u"日本A");
        // This id has no converter, and one-byte text then falls back to 1252 instead of giving
        // "?".
        QTest::newRow("one-byte without converter in 1252")
            << quint16(0x0812) << 8 << QByteArray("\xE4") << one << QStringLiteral(u"ä");
        QTest::newRow("raw German bytes") << German << 8
                                          << QByteArray("Gr\xFC\xDF"
                                                        "e")
                                          << raw << QStringLiteral(u"Grüße");
        QTest::newRow("raw Russian two-byte text")
            << quint16(0x0419) << 8 << utf16(QStringLiteral(u"Д")) << raw << QStringLiteral(u"Д");
        QTest::newRow("raw Chinese Taiwan two-byte text")
            << quint16(0x0404) << 8 << utf16(QStringLiteral(u"中")) << raw << QStringLiteral(u"中");
        // Special characters and fields as on the byte walks.
        QTest::newRow("two-byte specials and fields")
            << quint16(0x0409) << 8
            << utf16(
                   QStringLiteral(u"a\u0013 HYPERLINK \"https://ru/путь\"\u0001\u0014Привет\u0015 "
                                  u"Meier\u001eSchulz Trenn\u001fstelle\u0007\u0007\r"))
            << two << QStringLiteral(u"aПривет Meier-Schulz Trennstelle\r\n\r\n");
        QTest::newRow("one-byte specials and fields")
            << quint16(0x0419) << 8
            << QByteArray("\x13 DATE \\@\"dd.MM.yyyy\" \x14"
                          "05.03.2024\x15\t\xCF\x1e\xF0\x1f\r")
            << one << QStringLiteral(u"05.03.2024\tП-р\r\n");
    }
    void testKeepUnicodeKeepsTheCharacters() {
        QFETCH(quint16, lid);
        QFETCH(int, docVersion);
        QFETCH(QByteArray, run);
        QFETCH(TextRunWidth, width);
        QFETCH(QString, text);
        QCOMPARE(unicodeIn(lid, docVersion, run, width), text);
    }

    // With KeepUnicode the handler sees and gives UTF-8.
    void testKeepUnicodeHandlerTalksUtf8() {
        TMSWordDocument document;
        document.SetKeepUnicode(true);
        setLanguage(document, Language{0x0409});
        QByteArray seen;
        document.OnConvertSysChar = [&](QObject*, TSMWordSysChar sysChar, const QByteArray&,
                                        QByteArray& result) {
            if (sysChar == scFieldHyperlink) {
                seen = result;
                result = QStringLiteral(u"«Ссылка»").toUtf8();
            }
        };
        TWideStrings list;
        document.ConvertText(utf16(QStringLiteral(u"\u0013 HYPERLINK \"x\" \u0014Привет\u0015!")),
                             list, TextRunWidth::TwoByte);
        // The handler was given the field's result as UTF-8, and what it writes back must be UTF-8
        // too. Code page bytes could not carry Cyrillic in a document whose language is 0x0409.
        QCOMPARE(QString::fromUtf8(seen), QStringLiteral(u"Привет"));
        QCOMPARE(list.UnicodeText(), QStringLiteral(u"«Ссылка»!\r\n"));
    }

    void testFieldTokenKind_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("kind");
        QTest::newRow("TIME") << QByteArray("TIME") << int(scFieldTime);
        // The C++ literal stands for two backslashes and an @. The next row has one backslash and
        // counts as scOther, so the number of backslashes decides.
        QTest::newRow("two backslashes @") << QByteArray("\\\\@") << int(scFieldDateFormat);
        QTest::newRow("one backslash @") << QByteArray("\\@") << int(scOther);
        QTest::newRow("HYPERLINK") << QByteArray("HYPERLINK") << int(scFieldHyperlink);
        QTest::newRow("TOC") << QByteArray("TOC") << int(scFieldToc);
        QTest::newRow("two backslashes o") << QByteArray("\\\\o") << int(scFieldTocSwitch);
        QTest::newRow("one backslash o") << QByteArray("\\o") << int(scOther);
        QTest::newRow("PAGEREF") << QByteArray("PAGEREF") << int(scFieldPageRef);
        QTest::newRow("EMBED") << QByteArray("EMBED") << int(scFieldEmbed);
        QTest::newRow("EDITTIME") << QByteArray("EDITTIME") << int(scFieldEditTime);
        QTest::newRow("SPEICHERDAT") << QByteArray("SPEICHERDAT") << int(scFieldSaveDate);
        QTest::newRow("DATEINAME") << QByteArray("DATEINAME") << int(scFieldFileName);
        QTest::newRow("*") << QByteArray("*") << int(scOther);
        // The match is exact: neither other case nor a longer word such as TIMES counts as TIME.
        QTest::newRow("lower case") << QByteArray("time") << int(scOther);
        QTest::newRow("longer word") << QByteArray("TIMES") << int(scOther);
        QTest::newRow("empty") << QByteArray() << int(scOther);
    }
    void testFieldTokenKind() {
        QFETCH(QByteArray, word);
        QFETCH(int, kind);
        QCOMPARE(int(FieldTokenKind(word)), kind);
        // The same word as the first word of a field reaches the handler.
        TMSWordDocument document;
        // The value -1 means that no event carried the word.
        int seen = -1;
        document.OnConvertSysChar = [&](QObject*, TSMWordSysChar sysChar, const QByteArray& value,
                                        QByteArray&) {
            if (value == word && word.size() > 0)
                seen = sysChar;
        };
        // The blank ends the first word, and the field needs no separator for its word to be
        // reported. Words of kind scOther are reported as well.
        converted(document, "\x13" + word + " x\x15", TextRunWidth::OneByte);
        if (!word.isEmpty())
            QCOMPARE(seen, kind);
    }

    void testPublishedPropertiesAndDefaults() {
        TMSWordDocument document;
        QCOMPARE(document.property("About").toString(), QString("1.29"));
        QVERIFY(document.property("ConvertSysCharacters").toBool());
        QCOMPARE(document.property("FileName").toString(), QString());
        QCOMPARE(document.property("DocVersion").toInt(), 0);
        QVERIFY(!document.property("ParseHistory").toBool());
        QVERIFY(!document.property("KeepUnicode").toBool());
        QVERIFY(document.SummaryInformation() != nullptr);
        QCOMPARE(document.SummaryInformation()->parent(), &document);

        // Writing the property succeeds but has no effect, so About keeps its value.
        QVERIFY(document.setProperty("About", "2.0"));
        QCOMPARE(document.About(), QString("1.29"));
        QVERIFY(document.setProperty("FileName", "/tmp/a.doc"));
        QCOMPARE(document.FileName(), QString("/tmp/a.doc"));
        QVERIFY(document.setProperty("DocVersion", 8));
        QCOMPARE(document.DocVersion(), 8);
        QVERIFY(document.setProperty("ParseHistory", true));
        QVERIFY(document.ParseHistory());
        QVERIFY(document.setProperty("KeepUnicode", true));
        QVERIFY(document.KeepUnicode());

        // The accessors return references to lists held by the document, so their addresses can be
        // collected; a new document has no entry in them.
        for (TWideStrings* list :
             {&document.MainText(), &document.Macros(), &document.Footnotes(), &document.Headers(),
              &document.Annotations(), &document.Endnotes(), &document.HeaderTextBoxes()})
            QCOMPARE(list->Count(), 0);
    }

    void testAssigningSummaryCopiesIntoTheOwnedObject() {
        TMSWordDocument document;
        TSMWordSummaryInformation* owned = document.SummaryInformation();
        TSMWordSummaryInformation other;
        other.Title = "Titel";
        other.PageCount = 3;
        // The source object lives on the stack, so its values have to be copied. The pointer
        // fetched before the call must stay valid and show the new values.
        document.SetSummaryInformation(&other);
        QCOMPARE(document.SummaryInformation(), owned);
        QCOMPARE(owned->Title, QString("Titel"));
        QCOMPARE(owned->PageCount, 3);
        // A null source is rejected with an exception instead of clearing the summary.
        QVERIFY_THROWS_EXCEPTION(EConvertError, document.SetSummaryInformation(nullptr));
    }

    void testTextLanguageId() {
        TMSWordDocument document;
        // Both ids are set in both calls, so only the flag can account for the different answers.
        setLanguage(document, Language{0x0407, 0x0411, false});
        QCOMPARE(document.TextLanguageId(), quint16(0x0407));
        setLanguage(document, Language{0x0407, 0x0411, true});
        QCOMPARE(document.TextLanguageId(), quint16(0x0411));
    }
};

// The class declares Q_OBJECT in a source file, so the generated moc code has to be included after
// the class definition.
VX_TEST_MAIN(TestMSWord)
#include "tst_MSWord.moc"
