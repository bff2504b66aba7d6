/*
 * Checks the conversion of RTF to plain text in three ways. Fixture files are compared with unrtf
 * by their words alone, because the two lay out text differently, while small hand-written
 * documents are compared character by character, line ends included. For the code pages, Python's
 * codecs encode the samples, so the expected bytes do not come from the code under test.
 * RtfToText, which converts a stream in place, has its own test.
 */
#include "foundation/web/RtfText.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

using vxtest::fileContent;
using vxtest::runTool;

namespace {

// An empty name gives the fixture folder itself, which is how the list of RTF files is made.
QString fixture(const QString& name) {
    return QStringLiteral(RTF_FIXTURES_DIR "/") + name;
}

// Texts written as "\'hh" escapes of their bytes in a code page, under an RTF
// header that selects that code page.
struct CodePageSample {
    const char* row;
    // Inserted right after "{\rtf1". A header that ends in a control word needs the space at its
    // end, or the sample's text could run into that word.
    QByteArray header;
    QString codec; // Python's name of the code page
    QString text;
};

QList<CodePageSample> codePageSamples() {
    // The same text is used for two rows, once with the code page from \ansicpg and once from the
    // font's character set, which must win over the \ansicpg1252 of its header. In the \deff row
    // no \f selects the font, so the default font has to supply the code page.
    const QString russian = QStringLiteral("Договор поставки");
    return {
        {"ansicpg 1252", "\\ansi\\ansicpg1252 ", "cp1252", QStringLiteral("Übergabe € „x“")},
        {"ansicpg 1251", "\\ansi\\ansicpg1251 ", "cp1251", russian},
        {"ansicpg 1250", "\\ansi\\ansicpg1250 ", "cp1250",
         QStringLiteral("Łódź, Příliš žluťoučký")},
        {"font character set 204 under ansicpg 1252",
         "\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial "
         "Cyr;}}\\f1 ",
         "cp1251", russian},
        {"font character set 161 by \\deff",
         "\\ansi\\deff1{\\fonttbl{\\f1\\fcharset161 Arial Greek;}}", "cp1253",
         QStringLiteral("Ελληνικά")},
        {"ansicpg 932, two bytes a character", "\\ansi\\ansicpg932 ", "cp932",
         QStringLiteral("請求書の送付 カタカナ")},
        {"font character set 134", "{\\fonttbl{\\f2\\fcharset134 SimSun;}}\\f2 ", "gbk",
         QStringLiteral("中文文本")},
        {"mac", "\\mac ", "mac_roman", QStringLiteral("Grüße")},
        {"pca", "\\pca ", "cp850", QStringLiteral("Grüße")},
    };
}

// The samples' texts as "\'hh" escapes, encoded by Python's codecs in one run.
QList<QByteArray> hexEscapes(const QList<CodePageSample>& samples) {
    // The arguments alternate between text and codec: args[::2] takes the texts and args[1::2] the
    // codecs. "%02x" keeps two digits for small bytes, and each sample gives one output line, in
    // the order of the samples.
    QStringList arguments = {QStringLiteral("-c"),
                             QStringLiteral("import sys\n"
                                            "args = sys.argv[1:]\n"
                                            "for text, codec in zip(args[::2], args[1::2]):\n"
                                            "    print(''.join(\"\\\\'%02x\" % b for b in "
                                            "text.encode(codec)))")};
    for (const CodePageSample& sample : samples)
        arguments << sample.text << sample.codec;
    QList<QByteArray> escapes;
    for (const QString& line : runTool(QStringLiteral("python3"), arguments).split(u'\n'))
        escapes.append(line.toLatin1());
    return escapes;
}

// The words (runs of letters and digits) of a text.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The body text that unrtf writes, its own header lines left out; the
// configuration in fixtures/rtf/unrtf writes characters beyond Latin-1 as
// "&#N;", which are turned back here.
QString unrtfText(const QString& file) {
    const QString output =
        runTool(QStringLiteral("unrtf"), {QStringLiteral("-P"), fixture(QStringLiteral("unrtf")),
                                          QStringLiteral("--text"), file});
    // Skips the 18 characters of the dashed row and its line end.
    QString body = output.mid(output.indexOf(QLatin1String("-----------------\n")) + 18);
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QString text;
    qsizetype last = 0;
    // Each reference stands for one UTF-16 unit; the text between references is copied as it is,
    // and the rest follows after the loop.
    for (auto it = reference.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += QStringView(body).sliced(last, match.capturedStart() - last);
        text += QChar(char16_t(match.captured(1).toUInt()));
        last = match.capturedEnd();
    }
    return text + QStringView(body).sliced(last);
}

} // namespace

// RTF to plain text: documents written by LibreOffice compared with unrtf,
// and the reader's rules on small hand-written documents.
class TestRtfText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testSameWordsAsUnrtf_data();
    void testSameWordsAsUnrtf();
    void testKeepsLinesAndCells();
    void testRules_data();
    void testRules();
    void testCodePageBytes_data();
    void testCodePageBytes();
    void testNestingBeyondTheLimitIsDropped();
    void testRtfToTextReplacesTheStream();
};

void TestRtfText::testSameWordsAsUnrtf_data() {
    QTest::addColumn<QString>("file");
    const QStringList files =
        QDir(fixture(QString())).entryList({QStringLiteral("*.rtf")}, QDir::Files);
    // An empty or wrong folder would otherwise give no rows and go unnoticed.
    QVERIFY(files.size() >= 4);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << fixture(file);
}

void TestRtfText::testSameWordsAsUnrtf() {
    QFETCH(QString, file);
    const QStringList words = wordsOf(rtfToPlainText(fileContent(file)));
    // Two empty lists would compare equal, so a minimum of words is asked for first.
    QVERIFY(words.size() > 5);
    QCOMPARE(words, wordsOf(unrtfText(file)));
}

void TestRtfText::testKeepsLinesAndCells() {
    const QString text = rtfToPlainText(fileContent(fixture(QStringLiteral("german.rtf"))));
    QVERIFY(text.startsWith(QStringLiteral("Sehr geehrte Damen und Herren,\r\ndie Übergabe")));
    QVERIFY(text.contains(QStringLiteral("Preis:\t1.250 € zzgl.")));
    QVERIFY(
        text.contains(QStringLiteral("Erste Zeile\r\nzweite Zeile mit „Anführungszeichen“ – ")));
    // Each cell ends with a tab, the last one of a row too, and the row itself ends with a line
    // break.
    QVERIFY(text.contains(QStringLiteral("Artikel\tMenge\t\r\nOrdner\tzwölf\t\r\n")));
    QVERIFY(!text.contains(QStringLiteral("Geheimer Titel")));
    QVERIFY(!text.contains(QStringLiteral("Liberation")));
}

void TestRtfText::testRules_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::newRow("\\u with one fallback byte")
        << QByteArray("{\\rtf1 Gr\\u252\\'fc\\'dfe}") << QStringLiteral("Grü\u00DFe");
    QTest::newRow("\\uc2 skips two bytes")
        << QByteArray("{\\rtf1\\uc2 \\u12354\\'82\\'a0x}") << QStringLiteral("あx");
    QTest::newRow("\\uc0 skips nothing")
        << QByteArray("{\\rtf1\\uc0 \\u228 a}") << QStringLiteral("äa");
    QTest::newRow("\\uc holds for its group only")
        << QByteArray("{\\rtf1 {\\uc0 \\u228 a}\\u246 ob}") << QStringLiteral("äaöb");
    // Three characters should be skipped, but the group ends after "a". The rest of the count
    // lapses there, so "b" is kept.
    QTest::newRow("a fallback ends with its group")
        << QByteArray("{\\rtf1\\uc3 {\\u228 a}b}") << QStringLiteral("äb");
    // Negative numbers stand for the value plus 65536: -3913 is 61623 or U+F0B7. -10179 and -8704
    // are the surrogates D83D and DE00, which together make one emoji.
    QTest::newRow("negative \\u and a surrogate pair")
        << QByteArray("{\\rtf1 \\u-3913?\\u-10179?\\u-8704?}")
        << QString(QChar(0xF0B7)) + QString::fromUtf8("😀");
    // The optional hyphen \- vanishes, while the non-breaking hyphen \_ becomes an ordinary one.
    QTest::newRow("escaped characters and symbols")
        << QByteArray("{\\rtf1 \\{a\\}\\\\b\\~c\\-d\\_e}") << QStringLiteral("{a}\\b\u00A0cd-e");
    // A backslash before a line end counts as \par, whereas a bare line end in the source is no
    // text: "x" and "y" stay together.
    QTest::newRow("paragraphs, lines and tabs")
        << QByteArray("{\\rtf1 a\\par b\\line c\\tab d\\\nx\r\ny}")
        << QStringLiteral("a\r\nb\r\nc\td\r\nxy");
    QTest::newRow("symbol words")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}")
        << QStringLiteral("—–•‘’“”");
    // Only the first of the two spaces after \b0 ends the control word; the second is text.
    QTest::newRow("a space ends a control word")
        << QByteArray("{\\rtf1\\b fett\\b0  normal}") << QStringLiteral("fett normal");
    QTest::newRow("tables and properties dropped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\stylesheet{\\s0 "
                      "Normal;}}{\\info{\\title T}{\\author A}}Text}")
        << QStringLiteral("Text");
    QTest::newRow("starred groups dropped")
        << QByteArray("{\\rtf1 a{\\*\\unbekannt b{c}}d{\\*\\generator x;}e}")
        << QStringLiteral("ade");
    QTest::newRow("field result kept, instruction dropped")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt Verweis}}}")
        << QStringLiteral("Verweis");
    QTest::newRow("pictures, headers and bookmarks dropped")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}{\\header Kopf}{\\footer Fuss}"
                      "{\\*\\bkmkstart Marke}b{\\listtext 1.\\tab}c}")
        << QStringLiteral("abc");
    // The four raw bytes are "}}{{". Read as syntax they would close the document's group early;
    // skipped by count, they leave " b" inside the dropped picture and "c" as text.
    QTest::newRow("binary data may hold braces")
        << QByteArray("{\\rtf1 a{\\pict\\bin4 }}{{ b}c}") << QStringLiteral("ac");
    QTest::newRow("binary data longer than the document")
        << QByteArray("{\\rtf1 a{\\pict\\bin999999 xyz}") << QStringLiteral("a");
    QTest::newRow("nothing after the document's group")
        << QByteArray("{\\rtf1 a}}b{c}") << QStringLiteral("a");
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 a{\\i b") << QStringLiteral("ab");
    QTest::newRow("oversized numbers")
        << QByteArray("{\\rtf1\\uc99999999999999999 \\u99999999999 x\\f-99999999999 y}")
        << QStringLiteral("");
    // An escape without two hex digits gives no character, but the characters after the apostrophe
    // stay as text.
    QTest::newRow("cut escapes at the end") << QByteArray("{\\rtf1 a\\'4") << QStringLiteral("a4");
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb");
    QTest::newRow("not RTF: the text itself")
        << QString::fromUtf8("schon Text: äöü").toUtf8() << QStringLiteral("schon Text: äöü");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestRtfText::testRules() {
    QFETCH(QByteArray, rtf);
    QTEST(rtfToPlainText(rtf), "expected");
}

void TestRtfText::testCodePageBytes_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    const QList<CodePageSample> samples = codePageSamples();
    const QList<QByteArray> escapes = hexEscapes(samples);
    // Comes before the loop, which indexes both lists with the same number.
    QCOMPARE(escapes.size(), samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i)
        QTest::newRow(samples[i].row)
            << "{\\rtf1" + samples[i].header + escapes[i] + "\\par}" << samples[i].text;
}

void TestRtfText::testCodePageBytes() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    // The line end comes from the \par after the sample, which shows that the last bytes of the
    // text did not swallow the control word.
    QCOMPARE(rtfToPlainText(rtf), text + QStringLiteral("\r\n"));
}

void TestRtfText::testNestingBeyondTheLimitIsDropped() {
    const auto nested = [](int depth) -> QByteArray {
        // The document's own group adds one level to depth. The stated return type makes a real
        // QByteArray even where Qt's string builder is on, whose result would refer to
        // temporaries.
        return "{\\rtf1 a" + QByteArray(depth, '{') + "tief" + QByteArray(depth, '}') + "b}";
    };
    // MaxRtfGroupDepth - 2 inner groups and the outer one stay below the limit; MaxRtfGroupDepth
    // inner ones exceed it by one. "b" behind the groups must appear in both cases.
    QCOMPARE(rtfToPlainText(nested(MaxRtfGroupDepth - 2)), QStringLiteral("atiefb"));
    QCOMPARE(rtfToPlainText(nested(MaxRtfGroupDepth)), QStringLiteral("ab"));
    // Deep enough that a reader calling itself once for each group could run out of stack.
    QCOMPARE(rtfToPlainText(nested(200000)), QStringLiteral("ab"));
}

void TestRtfText::testRtfToTextReplacesTheStream() {
    QBuffer stream;
    stream.setData("{\\rtf1\\ansi Gr\\'fc\\'dfe\\par}");
    QVERIFY(stream.open(QIODevice::ReadWrite));
    // Starting at the end shows that the whole stream is converted, whatever its position.
    stream.seek(stream.size());
    RtfToText(stream);
    QCOMPARE(stream.pos(), 0);
    // The result is 9 bytes of UTF-8, shorter than the RTF, so the exact comparison also shows
    // that no rest of the old content is left behind.
    QCOMPARE(stream.readAll(), QString::fromUtf8("Grüße\r\n").toUtf8());
}

VX_TEST_MAIN(TestRtfText)
#include "tst_RtfText.moc"
