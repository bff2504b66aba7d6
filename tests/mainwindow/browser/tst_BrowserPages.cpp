/*
 * Exercises the code that finds web pages for the program, either on the clipboard or in the
 * session files of Firefox profiles. The tests go from small pieces to the whole: first the
 * address check, then the clipboard formats and the decoding of one compressed session, at last a
 * profile folder on disk read from profiles.ini down to the selected tabs. The session bytes come
 * from the fixture's own packer, so decoder and profile reader are tested on files built here and
 * not on a real browser's. Folders are temporary, and the tests share no state.
 */
#include "mainwindow/browser/BrowserPages.h"

#include "SessionStoreFixture.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QMimeData>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace vxtest;

namespace {

// The encoder writes no byte order mark unless asked, so the bytes start with the first character:
// "h" becomes 68 00. Code reading them has to recognise UTF-16 without a mark.
QByteArray utf16Le(const QString& text) {
    return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row, so the two names must stay in step.
class TestBrowserPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testWebPageAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << QStringLiteral("https://www.example.org/a?b=1#c") << true;
        QTest::newRow("http in capitals") << QStringLiteral("HTTP://Example.org/") << true;
        QTest::newRow("with port") << QStringLiteral("http://localhost:8080/") << true;
        QTest::newRow("no host") << QStringLiteral("http://") << false;
        QTest::newRow("local file") << QStringLiteral("file:///home/anna/seite.html") << false;
        QTest::newRow("browser page") << QStringLiteral("about:newtab") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://ftp.example.org/") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("no scheme") << QStringLiteral("www.example.org") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void testWebPageAddresses() {
        // QFETCH finds a column by the variable's name and type, so both must match addColumn
        // above.
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(IsWebPageAddress(url), web);
    }

    // Each format alone and in the combinations browsers and file managers
    // put on the clipboard; a null expected url: no page.
    void testClipboardPage_data() {
        QTest::addColumn<QByteArray>("mozUrl");  // text/x-moz-url; null: absent
        QTest::addColumn<QByteArray>("uriList"); // text/uri-list; null: absent
        QTest::addColumn<QString>("text");       // text/plain; null: absent
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        // Null, not merely empty: the test leaves a format off the clipboard only when its value
        // is null.
        const QByteArray none;
        const QString noText;
        QTest::newRow("address as text")
            << none << none << QStringLiteral("  https://www.example.org/seite\n")
            << QStringLiteral("https://www.example.org/seite") << QString();
        // The line ends in CR LF here, so the CR must not stay in the address either.
        QTest::newRow("text: first line only")
            << none << none << QStringLiteral("http://a.example/\r\nhttp://b.example/")
            << QStringLiteral("http://a.example/") << QString();
        QTest::newRow("text not beginning with an address")
            << none << none << QStringLiteral("siehe https://www.example.org/") << QString()
            << QString();
        QTest::newRow("text with another scheme")
            << none << none << QStringLiteral("ftp://ftp.example.org/") << QString() << QString();
        QTest::newRow("uri list after comments")
            << none << QByteArray("# von Dolphin\r\nhttps://www.example.org/liste\r\n") << noText
            << QStringLiteral("https://www.example.org/liste") << QString();
        // A uri list without a web page must not end the search; the plain text is still tried.
        QTest::newRow("uri list of a local file, address as text")
            << none << QByteArray("file:///tmp/a.html\r\n")
            << QStringLiteral("https://www.example.org/text")
            << QStringLiteral("https://www.example.org/text") << QString();
        QTest::newRow("uri list of a local file only")
            << none << QByteArray("file:///tmp/a.html\r\n") << noText << QString() << QString();
        // This row parts address and title with a lone LF, the UTF-8 row below with CR LF. Both
        // encodings arrive under the same format name, so only the bytes tell them apart.
        QTest::newRow("moz url in UTF-16 with title")
            << utf16Le(QStringLiteral("https://www.example.org/ü\nFakten & Zahlen – Übersicht"))
            << none << noText << QStringLiteral("https://www.example.org/ü")
            << QStringLiteral("Fakten & Zahlen – Übersicht");
        QTest::newRow("moz url in UTF-8")
            << QByteArray("https://www.example.org/\r\nBeispiel") << none << noText
            << QStringLiteral("https://www.example.org/") << QStringLiteral("Beispiel");
        // Each format names a different host, so the result shows which one was taken.
        QTest::newRow("moz url before uri list and text")
            << utf16Le(QStringLiteral("https://moz.example/\nMit Titel"))
            << QByteArray("https://list.example/\r\n") << QStringLiteral("https://text.example/")
            << QStringLiteral("https://moz.example/") << QStringLiteral("Mit Titel");
        QTest::newRow("moz url of a local file") << utf16Le(QStringLiteral("file:///tmp/a\nA"))
                                                 << none << noText << QString() << QString();
        QTest::newRow("nothing") << none << none << noText << QString() << QString();
    }
    void testClipboardPage() {
        QFETCH(QByteArray, mozUrl);
        QFETCH(QByteArray, uriList);
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, title);
        QMimeData data;
        if (!mozUrl.isNull())
            data.setData(QStringLiteral("text/x-moz-url"), mozUrl);
        if (!uriList.isNull())
            data.setData(QStringLiteral("text/uri-list"), uriList);
        if (!text.isNull())
            data.setText(text);
        const std::optional<BrowserPage> page = ClipboardBrowserPage(data);
        // An expected url must be null to mean "no page"; an empty string literal would demand
        // one.
        QCOMPARE(page.has_value(), !url.isNull());
        if (page)
            QCOMPARE(*page, (BrowserPage{title, url}));
    }

    // The repetitive entries make the packed file smaller than the JSON, which shows that the
    // block is really compressed. The closing "{}" follows the last comma and keeps the array
    // valid.
    void testMozLz4RoundTrip() {
        QByteArray json = "{\"windows\":[";
        for (int i = 0; i < 2000; ++i)
            json += "{\"url\":\"https://www.example.org/" + QByteArray::number(i) + "\"},";
        json += "{}]}";
        const QByteArray file = mozLz4Of(json);
        QVERIFY(file.size() < json.size());
        QCOMPARE(DecodeMozLz4(file), json);
        // The second argument limits the unpacked size: exactly that many bytes still pass, one
        // byte less gives an empty result.
        QCOMPARE(DecodeMozLz4(file, json.size()), json);
        QCOMPARE(DecodeMozLz4(file, json.size() - 1), QByteArray());
    }

    void testMozLz4Refused_data() {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = mozLz4Of(QByteArray(5000, 'x') + "Ende");
        // Overwrites the little endian size after the 8 magic bytes, leaving the block as it was.
        // For 100 the bytes 8 to 11 become 64 00 00 00. The copy detaches on writing, so good
        // stays intact for the other rows.
        const auto withSize = [&good](quint32 size) {
            QByteArray data = good;
            for (int i = 0; i < 4; ++i)
                data[8 + i] = char((size >> (8 * i)) & 0xFF);
            return data;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << QByteArray("mozLz40", 8);
        // 8 bytes of magic and 4 of size, then nothing to unpack.
        QTest::newRow("header without block") << good.left(12);
        // The constructor stops at the terminating zero after 7 bytes, so the eighth magic byte is
        // appended by hand. Only the magic differs from the good file.
        QTest::newRow("other magic") << QByteArray("mozLz41").append('\0') + good.mid(8);
        // The header still promises 5004 bytes.
        QTest::newRow("block cut short") << good.left(good.size() - 3);
        QTest::newRow("size smaller than the content") << withSize(100);
        QTest::newRow("size zero") << withSize(0);
        QTest::newRow("size above the limit") << withSize(quint32(MaxSessionFileBytes) + 1);
        // Read as a signed 32-bit number this would be -16 and slip under an upper limit.
        QTest::newRow("size with the high bit set") << withSize(0xFFFFFFF0u);
    }
    void testMozLz4Refused() {
        QFETCH(QByteArray, data);
        // A null and an empty byte array compare equal, so this asks for no content, not for null.
        QCOMPARE(DecodeMozLz4(data), QByteArray());
    }

    // Two profiles (one relative, one absolute; the first also the
    // installation's default), a broken session and a profile without one:
    // each window's selected tab at its current history entry, web pages only.
    void testFirefoxSessionPages() {
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        QVERIFY(home.isValid() && elsewhere.isValid());
        const QString firefox = home.filePath(QStringLiteral(".mozilla/firefox"));
        const QString relative = firefox + QStringLiteral("/abc123.default-release");
        // Profile1 stands before Profile0, and its page is expected first. The Install section
        // names the same folder as Profile0, whose pages must still come only once.
        QVERIFY(writeFile(
            firefox + QStringLiteral("/profiles.ini"),
            QStringLiteral("[Install4F96D1932A9F858E]\nDefault=abc123.default-release\nLocked=1\n\n"
                           "[Profile1]\nName=Arbeit\nIsRelative=0\nPath=%1\n\n"
                           "[Profile0]\nName=default-release\nIsRelative=1\n"
                           "Path=abc123.default-release\nDefault=1\n\n"
                           "[Profile2]\nName=kaputt\nIsRelative=1\nPath=kaputt\n\n"
                           "[Profile3]\nName=leer\nIsRelative=1\nPath=leer\n\n"
                           "[General]\nStartWithLastProfile=1\nVersion=2\n")
                .arg(elsewhere.path())
                .toUtf8()));
        QVERIFY(
            writeSession(elsewhere.path(),
                         QJsonArray{sessionWindow(
                             {sessionTab({QStringLiteral("https://work.example/|Arbeit")})}, 1)}));
        // Two of these five windows give a page. The first selects tab 2, which has no index, so
        // its last entry "neu" counts and the a.example tab is left out. The second has index 1 of
        // two entries, hence c.example/1.
        QVERIFY(writeSession(
            relative,
            QJsonArray{// the second tab; its history's last entry when no index is given
                       sessionWindow({sessionTab({QStringLiteral("https://a.example/")}),
                                      sessionTab({QStringLiteral("http://b.example/alt"),
                                                  QStringLiteral("http://b.example/neu|B & Co")})},
                                     2),
                       // the first entry of the history, where the user went back
                       sessionWindow({sessionTab({QStringLiteral("https://c.example/1|Zurück"),
                                                  QStringLiteral("https://c.example/2")},
                                                 1)},
                                     1),
                       sessionWindow({sessionTab({QStringLiteral("file:///home/anna/a.html")})}, 1),
                       sessionWindow({sessionTab({QStringLiteral("about:newtab")})}, 1),
                       // a selection beyond the tabs
                       sessionWindow({sessionTab({QStringLiteral("https://d.example/")})}, 3)}));
        // The length is given because the zeros inside would otherwise end the array: 8 bytes of
        // magic, 4 of size, 7 of block. The header claims 16 bytes.
        QVERIFY(writeFile(firefox + QStringLiteral("/kaputt/sessionstore-backups/recovery.jsonlz4"),
                          QByteArray("mozLz40\0\x10\0\0\0garbage", 19)));
        // The folder exists but holds no session, unlike the missing folder in the next test.
        QVERIFY(QDir().mkpath(firefox + QStringLiteral("/leer")));

        // Title first, then address. The lists are compared position by position, so the order of
        // profiles and windows counts too.
        const QList<BrowserPage> expected{
            {QStringLiteral("Arbeit"), QStringLiteral("https://work.example/")},
            {QStringLiteral("B & Co"), QStringLiteral("http://b.example/neu")},
            {QStringLiteral("Zurück"), QStringLiteral("https://c.example/1")}};
        QCOMPARE(FirefoxSessionPages(firefox), expected);
        // The default folder is the user's.
        const EnvironmentOverride user("HOME", home.path());
        // HOME must be changed before this call: without an argument the search has to arrive at
        // the .mozilla/firefox folder built above.
        QCOMPARE(FirefoxSessionPages(), expected);
    }

    // First a folder without profiles.ini, then one whose profiles lead nowhere: Profile0 has no
    // Path, and Profile1 names a folder that does not exist and leaves out IsRelative.
    void testNoProfilesNoPages() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QCOMPARE(FirefoxSessionPages(home.path()), QList<BrowserPage>());
        QVERIFY(writeFile(home.filePath(QStringLiteral("profiles.ini")),
                          "[Profile0]\nIsRelative=1\n\n[Profile1]\nPath=fehlt\n"));
        QCOMPARE(FirefoxSessionPages(home.path()), QList<BrowserPage>());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc file is included after it.
VX_TEST_MAIN(TestBrowserPages)
#include "tst_BrowserPages.moc"
