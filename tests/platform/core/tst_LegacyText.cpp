/*
 * Runs the legacy text decoders and encoders over small byte strings and compares the results with
 * fixed expectations or with iconv's output. Single bytes go through a decoder and back through
 * the matching encoder, so a wrong table entry shows up in either direction. Further tables cover
 * telling UTF-8 from Windows-1252, byte order marks, characters that a code page lacks, numbered
 * code pages and UTF-16LE. The tests share no state but a temporary folder and a list of undefined
 * bytes.
 */
#include "platform/core/LegacyText.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The code page tables are checked byte for byte against the system's iconv.
class TestLegacyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without
    // the suffix then runs once for each row. Renaming one of a pair without the other leaves the
    // test without its rows.
    void testCodePageAgreesWithIconv_data();
    void testCodePageAgreesWithIconv();
    void testUndefinedWindows1252BytesRoundTrip();
    void testUtf8Detection_data();
    void testUtf8Detection();
    void testDecodeLegacyText_data();
    void testDecodeLegacyText();
    void testEncodeLegacyText();
    void testUnmappableCharactersBecomeQuestionMarks_data();
    void testUnmappableCharactersBecomeQuestionMarks();
    void testDecodeCodePage_data();
    void testDecodeCodePage();
    void testDecodeUtf16Le_data();
    void testDecodeUtf16Le();

private:
    // Holds the input file for iconv and is removed together with the test object.
    QTemporaryDir m_dir;
};

namespace {

using Decoder = std::function<QString(const QByteArray&)>;
using Encoder = std::function<QByteArray(const QString&, bool*)>;

// These bytes have no character assigned in Windows-1252. The comparison with iconv leaves them
// out, and testUndefinedWindows1252BytesRoundTrip covers them instead.
const QList<int> kUndefinedIn1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

} // namespace

// The data columns store their values by meta type, so the function wrappers and the enum have to
// be known to Qt's type system.
Q_DECLARE_METATYPE(Decoder)
Q_DECLARE_METATYPE(Encoder)
Q_DECLARE_METATYPE(LegacyEncoding)

void TestLegacyText::testCodePageAgreesWithIconv_data() {
    QTest::addColumn<QString>("iconvName");
    QTest::addColumn<Decoder>("decode");
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QList<int>>("skipped");

    // A row value must have exactly the type of its column, so the functions are wrapped in
    // Decoder and Encoder rather than passed by their bare names.
    QTest::newRow("Windows-1252") << "CP1252" << Decoder(decodeWindows1252)
                                  << Encoder(encodeWindows1252) << kUndefinedIn1252;
    // Nothing is skipped here: code page 850 has a character for each byte from 0x20 to 0xFF.
    QTest::newRow("code page 850")
        << "CP850" << Decoder(decodeCp850) << Encoder(encodeCp850) << QList<int>();
}

void TestLegacyText::testCodePageAgreesWithIconv() {
    QFETCH(QString, iconvName);
    QFETCH(Decoder, decode);
    QFETCH(Encoder, encode);
    QFETCH(QList<int>, skipped);
    if (!vxtest::haveTool("iconv"))
        QSKIP("iconv is not installed");

    // One byte per line, so that iconv's answer lines up with the bytes.
    QList<int> bytes;
    QByteArray input;
    // Starting at 0x20 keeps the line feed that separates the entries out of the bytes under test.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        // A skipped byte goes neither into the list nor into the file, so index i means the same
        // byte in both. Windows-1252 gives 224 - 5 = 219 lines, code page 850 gives 224.
        if (skipped.contains(byte))
            continue;
        bytes.append(byte);
        input += char(byte);
        input += '\n';
    }
    QFile file(m_dir.filePath(iconvName + ".txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    // The input ends with a line feed, so splitting it unchanged would give one empty string too
    // many. The sizes agree because runTool returns the output without that last line feed; the
    // blank on the first line must survive, though.
    const QStringList expected =
        vxtest::runTool("iconv", {"-f", iconvName, "-t", "UTF-8", file.fileName()}).split('\n');
    // Also guards the indexing of expected in the loop below.
    QCOMPARE(expected.size(), bytes.size());

    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QByteArray byte(1, char(bytes[i]));
        const QString decoded = decode(byte);
        QVERIFY2(decoded == expected[i], qPrintable(QString::number(bytes[i], 16)));
        // Starts as false, so the check further down passes only if the encoder reports success
        // itself.
        bool lossless = false;
        QCOMPARE(encode(decoded, &lossless), byte);
        QVERIFY(lossless);
    }
}

void TestLegacyText::testUndefinedWindows1252BytesRoundTrip() {
    for (const int byte : kUndefinedIn1252) {
        const QByteArray bytes(1, char(byte));
        // An undefined byte becomes the control character of the same number: 0x81 decodes to
        // U+0081 and encodes back to 0x81. That way a file holding such bytes survives a read and
        // a write unchanged.
        const QString decoded = decodeWindows1252(bytes);
        QCOMPARE(decoded, QString(QChar(byte)));
        bool lossless = false;
        QCOMPARE(encodeWindows1252(decoded, &lossless), bytes);
        QVERIFY(lossless);
    }
}

void TestLegacyText::testUtf8Detection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII") << QByteArray("[Options]\r\nPath=C:\\Daten\r\n") << true;
    QTest::newRow("two bytes (\u00e4)") << QByteArray("K\xC3\xA4se") << true;
    QTest::newRow("three bytes (\u20ac)") << QByteArray("\xE2\x82\xAC 5") << true;
    QTest::newRow("four bytes (emoji)") << QByteArray("\xF0\x9F\x98\x80") << true;
    // The mark is itself well-formed UTF-8 and doesn't make the check fail.
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFx") << true;
    // All three overlong rows spell "/" (0x2F), which fits in one byte. UTF-8 permits just the
    // shortest form, so the longer spellings must be refused.
    QTest::newRow("overlong two bytes") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("overlong four bytes") << QByteArray("\xF0\x80\x80\xAF") << false;
    // These bytes would give U+D800, half of a surrogate pair, which UTF-8 must not contain.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // Decodes by the bit pattern to U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("truncated at the end") << QByteArray("K\xC3") << false;
    // 0xE2 announces three bytes, but the third is a plain "x".
    QTest::newRow("truncated inside") << QByteArray("\xE2\x82x") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
    // 0xC4 would start a two-byte sequence, and "r" can't continue it. This is what gives
    // single-byte text away.
    QTest::newRow("Latin-1 umlaut") << QByteArray("\xC4rger") << false;
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow, and "e" is one.
    QTest::newRow("Latin-1 umlaut and sharp s") << QByteArray("Gr\xFC\xDF"
                                                              "e")
                                                << false;
}

void TestLegacyText::testUtf8Detection() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(bytes), valid);
}

void TestLegacyText::testDecodeLegacyText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<LegacyEncoding>("encoding");
    QTest::addColumn<bool>("hadBom");

    // Pure ASCII reads the same in both encodings and is reported as UTF-8.
    QTest::newRow("ASCII") << QByteArray("a=1") << "a=1" << LegacyEncoding::Utf8 << false;
    QTest::newRow("UTF-8") << QByteArray("\xC3\x84\xE2\x82\xAC") << "\u00c4\u20ac"
                           << LegacyEncoding::Utf8 << false;
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF\xC3\x9F") << "\u00df" << LegacyEncoding::Utf8 << true;
    // 0xDF can't follow 0xC4 in UTF-8, so the text is taken as Windows-1252, where 0x80 is the
    // euro sign.
    QTest::newRow("Windows-1252") << QByteArray("\xC4\xDF\x80") << "\u00c4\u00df\u20ac"
                                  << LegacyEncoding::Windows1252 << false;
}

void TestLegacyText::testDecodeLegacyText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(LegacyEncoding, encoding);
    QFETCH(bool, hadBom);

    const DecodedText decoded = decodeLegacyText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.hadBom, hadBom);
    // Text, encoding and mark together must be enough to rebuild the input byte for byte. The mark
    // isn't part of the text, so hadBom has to carry it.
    QCOMPARE(encodeLegacyText(decoded.text, decoded.encoding, decoded.hadBom), bytes);
}

void TestLegacyText::testEncodeLegacyText() {
    const QString text = QStringLiteral("\u00c4\u20ac");
    QCOMPARE(encodeLegacyText(text, LegacyEncoding::Utf8), QByteArray("\xC3\x84\xE2\x82\xAC"));
    QCOMPARE(encodeLegacyText(text, LegacyEncoding::Utf8, true),
             QByteArray("\xEF\xBB\xBF\xC3\x84\xE2\x82\xAC"));
    // The request for a mark has no effect in Windows-1252: the result is just the two character
    // bytes.
    QCOMPARE(encodeLegacyText(text, LegacyEncoding::Windows1252, true), QByteArray("\xC4\x80"));
}

void TestLegacyText::testUnmappableCharactersBecomeQuestionMarks_data() {
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lossless");

    const Encoder cp1252(encodeWindows1252);
    const Encoder cp850(encodeCp850);
    QTest::newRow("1252 fits") << cp1252 << "\u00c4\u00df\u20ac" << QByteArray("\xC4\xDF\x80")
                               << true;
    QTest::newRow("1252 Greek") << cp1252 << "A\u03b1B" << QByteArray("A?B") << false;
    // Unlike U+0081, U+0080 has no byte to go to, since 0x80 is taken by the euro sign.
    QTest::newRow("1252 C1 control") << cp1252 << "\u0080" << QByteArray("?") << false;
    // The emoji takes two UTF-16 units in a QString but must give a single question mark.
    QTest::newRow("1252 emoji is one ?") << cp1252 << "\U0001F600!" << QByteArray("?!") << false;
    QTest::newRow("850 fits") << cp850 << "\u00c4\u00d6\u00dc\u00df"
                              << QByteArray("\x8E\x99\x9A\xE1") << true;
    QTest::newRow("850 euro") << cp850 << "5\u20ac" << QByteArray("5?") << false;
}

void TestLegacyText::testUnmappableCharactersBecomeQuestionMarks() {
    QFETCH(Encoder, encode);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lossless);

    // Starts as the opposite of the expected value, so an encoder that leaves the flag untouched
    // fails in both cases.
    bool allMapped = !lossless;
    QCOMPARE(encode(text, &allMapped), bytes);
    QCOMPARE(allMapped, lossless);
    // The flag is optional: a null pointer must give the same bytes.
    QCOMPARE(encode(text, nullptr), bytes);
}

void TestLegacyText::testDecodeCodePage_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("none stated is 1252") << 0 << QByteArray("\x80\xC4") << "\u20ac\u00c4";
    QTest::newRow("1252") << 1252 << QByteArray("\x80\xC4") << "\u20ac\u00c4";
    QTest::newRow("850") << 850 << QByteArray("\x81\x8E") << "\u00fc\u00c4";
    // The length is given because the constructor would otherwise stop at the first zero byte.
    QTest::newRow("1200 UTF-16LE") << 1200 << QByteArray("K\0\xF6\0", 4) << "K\u00f6";
    QTest::newRow("65001 UTF-8") << 65001 << QByteArray("K\xC3\xB6ln") << "K\u00f6ln";
    QTest::newRow("1251 Cyrillic") << 1251 << QByteArray("\xCF\xF0\xE8") << "\u041f\u0440\u0438";
    QTest::newRow("932 two bytes a character")
        << 932 << QByteArray("\x93\xFA\x96\x7B") << "\u65e5\u672c";
    QTest::newRow("10000 Mac Roman") << 10000 << QByteArray("\x8A") << "\u00e4";
    QTest::newRow("20866 KOI8-R") << 20866 << QByteArray("\xED\xC9\xD2") << "\u041c\u0438\u0440";
    QTest::newRow("28592 ISO 8859-2") << 28592 << QByteArray("\xB1") << "\u0105";
    QTest::newRow("unknown code page is 1252") << 4711 << QByteArray("\x80") << "\u20ac";
    QTest::newRow("cut-off two-byte character is ?") << 932 << QByteArray("a\x93") << "a?";
    // 0x81 starts a two-byte character, but a blank can't be its second byte. The lead byte alone
    // becomes "?", and the blank is kept as text.
    QTest::newRow("a lead byte without its second byte is ?")
        << 932 << QByteArray("\x81 b") << "? b";
    QTest::newRow("empty") << 1251 << QByteArray() << "";
}

void TestLegacyText::testDecodeCodePage() {
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeCodePage(bytes, codePage), text);
}

void TestLegacyText::testDecodeUtf16Le_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QByteArray("W\0e\0i\0\xDF\0", 8) << "Wei\u00df";
    // Low byte first, these are the units 0xD83D and 0xDE00, which together make U+1F600.
    QTest::newRow("surrogate pair") << QByteArray("\x3D\xD8\x00\xDE", 4) << "\U0001F600";
    // Three bytes hold one complete unit; the leftover "b" is dropped without a replacement
    // character.
    QTest::newRow("odd last byte is no character") << QByteArray("a\0b", 3) << "a";
    // A zero unit doesn't end the text. The expected string needs its length stated for the same
    // reason.
    QTest::newRow("zeros stay") << QByteArray("a\0\0\0b\0", 6) << QString::fromUtf8("a\0b", 3);
    QTest::newRow("empty") << QByteArray() << "";
}

void TestLegacyText::testDecodeUtf16Le() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeUtf16Le(bytes), text);
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it.
VX_TEST_MAIN(TestLegacyText)
#include "tst_LegacyText.moc"
