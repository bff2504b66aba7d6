/*
 * Checks the helpers for web addresses, .url files and HTML text, mostly with tables of input and
 * expected result. Each slot ending in _data fills the table for the slot named before that
 * ending, which Qt then runs once per row; QTEST compares the result with the row's "expected"
 * column. The .url tests work on real files below the fixture folder, and one lets Python read
 * what was written, so that the writer is not judged by the program's own reader alone.
 */
#include "foundation/web/HtmlText.h"
#include "foundation/web/WebAddresses.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QFileInfo>

using vxtest::fileContent;
using vxtest::runTool;
using vxtest::writeFile;

namespace {

// The URL of an Internet shortcut as Python's configparser reads it.
QString urlReadByConfigParser(const QString& fileName) {
    // Interpolation is off because configparser would otherwise take the percent sign in an
    // address with "%41" for the start of a placeholder and raise an error. The file name travels
    // as an argument, sys.argv[1], so it needs no quoting inside the script.
    return runTool(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import configparser, sys\n"
                                   "c = configparser.ConfigParser(interpolation=None)\n"
                                   "c.read(sys.argv[1], encoding='utf-8')\n"
                                   "print(c['InternetShortcut']['URL'])"),
                    fileName});
}

} // namespace

// Web addresses, Internet shortcut files and the plain text of HTML pages.
class TestWebAddresses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testIsInternetUrl_data();
    void testIsInternetUrl();
    void testIsHtmlFile_data();
    void testIsHtmlFile();
    void testUrlFileName_data();
    void testUrlFileName();
    void testReadUrlFile_data();
    void testReadUrlFile();
    void testWriteUrlFileReplacesTheFile();
    void testWriteUrlFileRefusesLineBreaks();
    void testWriteUrlFileFailsWithoutFolder();
    void testRemoveHtmlElement_data();
    void testRemoveHtmlElement();
    void testHtmlToText_data();
    void testHtmlToText();
};

void TestWebAddresses::testIsInternetUrl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("http") << "http://www.example.com/a.htm" << true;
    QTest::newRow("https") << "https://example.com" << true;
    QTest::newRow("ftp") << "ftp://files.example.com/x.zip" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://EXAMPLE.COM" << true;
    QTest::newRow("mixed case") << "Ftp://x" << true;
    QTest::newRow("no scheme") << "www.example.com" << false;
    QTest::newRow("file address") << "file:///home/a.htm" << false;
    QTest::newRow("mail address") << "mailto:info@example.com" << false;
    // The scheme must stand at the very start; a blank before it is not skipped.
    QTest::newRow("leading blank") << " http://example.com" << false;
    QTest::newRow("scheme alone without slashes") << "http:example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWebAddresses::testIsInternetUrl() {
    QFETCH(QString, text);
    QTEST(IsInternetUrl(text), "expected");
}

void TestWebAddresses::testIsHtmlFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("expected");
    QTest::newRow("htm") << "/daten/seite.htm" << true;
    QTest::newRow("HTML in capitals") << "SEITE.HTML" << true;
    QTest::newRow("Windows path") << "C:\\Web\\index.Html" << true;
    QTest::newRow("other extension") << "seite.html.bak" << false;
    QTest::newRow("xhtml") << "seite.xhtml" << false;
    QTest::newRow("no dot") << "html" << false;
    // The dot is in a folder name, and the file "seite" itself has no extension.
    QTest::newRow("folder with the extension") << "/web.htm/seite" << false;
}

void TestWebAddresses::testIsHtmlFile() {
    QFETCH(QString, fileName);
    QTEST(IsHtmlFile(fileName), "expected");
}

void TestWebAddresses::testUrlFileName_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file at the end") << "http://example.com/docs/plan.pdf"
                                     << "plan.pdf";
    // Nothing follows the last slash, so the name is empty; without a slash, as in the row "no
    // slash", the whole text is the name.
    QTest::newRow("ends in a slash") << "http://example.com/docs/"
                                     << "";
    QTest::newRow("query kept") << "https://x/get?id=7"
                                << "get?id=7";
    QTest::newRow("no slash") << "plan.pdf"
                              << "plan.pdf";
}

void TestWebAddresses::testUrlFileName() {
    QFETCH(QString, url);
    QTEST(UrlFileName(url), "expected");
}

void TestWebAddresses::testReadUrlFile_data() {
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("nameAsked");
    QTest::addColumn<QString>("expected");
    const QByteArray shortcut = "[InternetShortcut]\r\nURL=https://example.com/a?b=1\r\n";
    QTest::newRow("with extension") << "a.url" << shortcut << "a.url"
                                    << "https://example.com/a?b=1";
    // The file is stored as b.url but asked for as "b": ReadUrlFile adds the extension only when
    // the name has none, which the next row confirms with c.txt.
    QTest::newRow("name without extension gets .url") << "b.url" << shortcut << "b"
                                                      << "https://example.com/a?b=1";
    QTest::newRow("other extension is kept") << "c.txt" << shortcut << "c.txt"
                                             << "https://example.com/a?b=1";
    QTest::newRow("section and key without case")
        << "d.url" << QByteArray("[internetshortcut]\nurl=http://x/\n") << "d.url"
        << "http://x/";
    // A missing key, a missing section and a missing file all give an empty text.
    QTest::newRow("key missing") << "e.url" << QByteArray("[InternetShortcut]\nIconIndex=0\n")
                                 << "e.url"
                                 << "";
    QTest::newRow("key in another section")
        << "f.url" << QByteArray("[Other]\nURL=http://x/\n") << "f.url"
        << "";
    QTest::newRow("file missing") << "g.url" << QByteArray() << "missing.url"
                                  << "";
}

void TestWebAddresses::testReadUrlFile() {
    QFETCH(QString, fileOnDisk);
    QFETCH(QByteArray, content);
    QFETCH(QString, nameAsked);
    const QString folder = vxtest::fixtureFolder() + QStringLiteral("/read/");
    QVERIFY(writeFile(folder + fileOnDisk, content));
    QTEST(ReadUrlFile(folder + nameAsked), "expected");
}

void TestWebAddresses::testWriteUrlFileReplacesTheFile() {
    const QString file = vxtest::fixtureFolder() + QStringLiteral("/write/Seite.url");
    // The old file holds another section, so that the test can tell a file written anew from one
    // whose URL line was merely changed.
    QVERIFY(writeFile(file, "[Other]\nKeep=no\n[InternetShortcut]\nURL=http://old/\n"));
    // Blank, semicolon, equals sign, percent sign and hash can each have a meaning in INI files or
    // their readers; the address must come back without a change.
    const QString url = QStringLiteral("https://example.com/a b;c=%41#x");
    QVERIFY(WriteUrlFile(file, url));
    QCOMPARE(urlReadByConfigParser(file), url);
    QVERIFY(!fileContent(file).contains("Keep"));
    QCOMPARE(ReadUrlFile(file), url);
}

void TestWebAddresses::testWriteUrlFileRefusesLineBreaks() {
    const QString file = vxtest::fixtureFolder() + QStringLiteral("/write/Alt.url");
    const QByteArray old = "[InternetShortcut]\nURL=http://old/\n";
    QVERIFY(writeFile(file, old));
    // The line break would end the URL line and start a section of its own. WriteUrlFile has to
    // refuse the address before it touches the file, since the old content must still be there
    // byte for byte.
    QVERIFY(!WriteUrlFile(file, QStringLiteral("http://x/\n[Other]\nA=1")));
    QCOMPARE(fileContent(file), old);
}

void TestWebAddresses::testWriteUrlFileFailsWithoutFolder() {
    // A plain file stands where the folder would have to be, so the target cannot be created, even
    // by code that makes missing folders.
    const QString blocker = vxtest::fixtureFolder() + QStringLiteral("/write/plain-file");
    QVERIFY(writeFile(blocker, "x"));
    QVERIFY(!WriteUrlFile(blocker + QStringLiteral("/a.url"), QStringLiteral("http://x/")));
}

void TestWebAddresses::testRemoveHtmlElement_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    // The first element found may carry attributes; after it, elements whose opening tag has none
    // are removed too, whatever the case of the letters.
    QTest::newRow("with attributes, then exact ones")
        << "a<script type=\"x\">1</script>b<SCRIPT>2</Script>c"
        << "script"
        << "abc";
    QTest::newRow("later ones with attributes stay")
        << "a<script>1</script>b<script src=\"x\">2</script>c"
        << "script"
        << "ab<script src=\"x\">2</script>c";
    QTest::newRow("no closing tag: to the end") << "a<head><title>t"
                                                << "head"
                                                << "a";
    QTest::newRow("longer tag names are other tags") << "<header>k</header><head>x</head>z"
                                                     << "head"
                                                     << "<header>k</header>z";
    // Removing the inner element joins the lone less-than sign before it with the "script>" after
    // it into a new opening tag. Only a search that looks again at the joined text removes the
    // second element as well and gets to "ab".
    QTest::newRow("a removal that joins a new tag") << "a<<script>1</script>script>2</script>b"
                                                    << "script"
                                                    << "ab";
    QTest::newRow("absent") << "<p>text</p>"
                            << "script"
                            << "<p>text</p>";
}

void TestWebAddresses::testRemoveHtmlElement() {
    QFETCH(QString, html);
    QFETCH(QString, tag);
    QTEST(RemoveHtmlElement(html, tag), "expected");
}

void TestWebAddresses::testHtmlToText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("entityMode");
    QTest::addColumn<QString>("expected");
    const QString page = QStringLiteral("<html><head><title>Kopf</title></head>\n"
                                        "<body><script>var x = 1;</script>\n"
                                        "<p>Hallo</p>\n   \n<p>Gr&Uuml;&szlig;e</p></body></html>");
    // Head and script go with their content, each remaining tag becomes one blank, lines of blanks
    // alone are dropped and line breaks become CR LF. The three blanks at the end come from the
    // closing tags of p, body and html.
    QTest::newRow("body text only, no blank lines")
        << page << false << QStringLiteral(" Hallo \r\n Gr&Uuml;&szlig;e   ");
    // Entity mode keeps head, script, blank lines and the LF breaks. The three blanks before
    // "Kopf" stand for the tags html, head and title; "&Uuml;" gives "ue" in small letters and
    // "&szlig;" gives "ss", so the word ends up as "Gruesse".
    QTest::newRow("entity mode keeps the head and maps entities")
        << page << true << QStringLiteral("   Kopf  \n  var x = 1; \n Hallo \n   \n Gruesse   ");
    QTest::newRow("greater-than outside a tag stays") << "a > b<br>c" << false << "a > b c";
    // A tag that is never closed swallows the rest and leaves no blank behind.
    QTest::newRow("a tag runs to the text's end") << "a<b" << true << "a";
    // The case of the letters is ignored, but the semicolon is needed: the last "&auml" has none
    // and stays. Besides the three umlauts and szlig only nbsp is replaced, by a blank.
    QTest::newRow("only the five entities")
        << "&AUML;&ouml;&UUML;&SZlig;x&nbsp;y&amp;&lt;&auml" << true << "aeoeuessx y&amp;&lt;&auml";
    QTest::newRow("no entities outside entity mode") << "&auml;" << false << "&auml;";
    QTest::newRow("line breaks CR LF, LF and CR")
        << "a\r\n\r\nb\n\nc\r\rd" << false << "a\r\nb\r\nc\r\nd";
}

void TestWebAddresses::testHtmlToText() {
    QFETCH(QString, html);
    QFETCH(bool, entityMode);
    QTEST(HtmlToText(html, entityMode), "expected");
}

VX_TEST_MAIN(TestWebAddresses)
#include "tst_WebAddresses.moc"
