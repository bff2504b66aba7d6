/*
 * Runs DownloadUrlToFile against two servers started as child processes, one plain and one with
 * TLS, and checks what a download leaves on disk. The servers serve the same folder, filled once
 * before the first test, and report the port they chose on their first output line. Each test row
 * starts with an empty target folder, so a listing of that folder shows exactly which files the
 * call made or left behind. Failures are expected as EDownloadError, which carries an HTTP status
 * and a message.
 */
#include "foundation/web/Download.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QProcess>

using vxtest::fileContent;
using vxtest::writeFile;

// Downloads from a private HTTP server on 127.0.0.1 (http-test-server.py),
// which serves a folder of files, redirects and error answers.
class TestDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void testDownloadsTheBody_data();
    void testDownloadsTheBody();
    void testFailureLeavesNoFile_data();
    void testFailureLeavesNoFile();
    void testFailureKeepsAnExistingFile();
    void testSuccessReplacesAnExistingFile();
    void testUnwritableFolderFails();
    void testUntrustedCertificateFails();
    void testProxySettingsHold();

private:
    QString url(const QString& path) const;
    QStringList targetFolderEntries() const;
    static quint16 startServer(QProcess& server, const QStringList& arguments);

    QProcess m_server;
    QProcess m_tlsServer;
    // Stays 0 until the server has reported its port, so 0 can stand for "not running" in
    // initTestCase.
    quint16 m_tlsPort = 0;
    QString m_served;
    QString m_target;
    quint16 m_port = 0;
};

void TestDownload::initTestCase() {
    // The server is local: no proxy of the machine may stand in between.
    qputenv("no_proxy", "127.0.0.1,localhost");
    // Programs differ in which spelling of this variable they read, so both are set.
    qputenv("NO_PROXY", "127.0.0.1,localhost");
    m_served = vxtest::fixtureFolder() + QStringLiteral("/served");
    QVERIFY(writeFile(m_served + QStringLiteral("/Seite.htm"), "<html>Inhalt</html>\n"));
    // The letters are 97 bytes apart: offset 0 gets 'a', 97 gets 't' (97 % 26 = 19), 194 gets 'm'.
    // The pattern repeats only after 97 * 26 = 2522 bytes, so a lost or swapped 16 KiB block
    // changes the content.
    QByteArray large(300 * 1024, 'x');
    for (int i = 0; i < large.size(); i += 97)
        large[i] = char('a' + i % 26);
    QVERIFY(writeFile(m_served + QStringLiteral("/groß.bin"), large));

    m_port = startServer(m_server, {m_served});
    QVERIFY(m_port != 0);
    // A certificate for 127.0.0.1 that nobody trusts, made for this run only.
    const QString cert = vxtest::fixtureFolder() + QStringLiteral("/self-signed-cert.pem");
    const QString key = vxtest::fixtureFolder() + QStringLiteral("/self-signed-key.pem");
    // -nodes leaves the key without a passphrase and -subj answers the name questions, so nothing
    // waits for input. The subjectAltName matches the address used in the test, which leaves the
    // missing trust as the reason for a refusal.
    vxtest::runTool(QStringLiteral("openssl"),
                    {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                     QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                     QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                     QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                     QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    m_tlsPort = startServer(m_tlsServer, {m_served, QStringLiteral("--tls"), cert, key});
    QVERIFY(m_tlsPort != 0);
}

// Starts the test server; its port once it listens, 0 when it does not start.
quint16 TestDownload::startServer(QProcess& server, const QStringList& arguments) {
    server.setProgram(QStringLiteral("python3"));
    // The script's path must come first, since python3 passes what follows it to the script.
    server.setArguments(QStringList{QStringLiteral(VX_HTTP_TEST_SERVER)} + arguments);
    server.start();
    if (!server.waitForStarted())
        return 0;
    // The port line may arrive in pieces, so this waits for a complete line. The 30 seconds count
    // for each wait, not in total, and the wait also ends with false when the process exits.
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(30000))
            return 0;
    }
    // Text that is no number turns into 0, the same value as a failed start.
    return quint16(server.readLine().trimmed().toUInt());
}

void TestDownload::cleanupTestCase() {
    for (QProcess* server : {&m_server, &m_tlsServer}) {
        // Both calls do nothing harmful on a process that did not start, so this also works after
        // a failed initTestCase.
        server->kill();
        server->waitForFinished();
    }
}

// Qt Test calls this before each test function and each data row, so no row sees the files of
// another.
void TestDownload::init() {
    m_target = vxtest::fixtureFolder() + QStringLiteral("/target");
    QDir(m_target).removeRecursively();
    QVERIFY(QDir().mkpath(m_target));
}

QString TestDownload::url(const QString& path) const {
    // The path goes in last: the "%9" in "/gro%C3%9F.bin" would be taken for a place marker by a
    // further arg(). An empty path gives the bare server address, which the proxy test uses.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QStringList TestDownload::targetFolderEntries() const {
    // Hidden entries count too, so a leftover partial file with a leading dot would be noticed.
    return QDir(m_target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestDownload::testDownloadsTheBody_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("servedFile");
    QTest::newRow("small page") << "/Seite.htm"
                                << "Seite.htm";
    // %C3%9F are the two UTF-8 bytes of "ß".
    QTest::newRow("larger file, encoded name") << "/gro%C3%9F.bin" << QString::fromUtf8("groß.bin");
    QTest::newRow("after a redirect") << "/redirect/Seite.htm"
                                      << "Seite.htm";
}

void TestDownload::testDownloadsTheBody() {
    QFETCH(QString, path);
    QFETCH(QString, servedFile);
    const QString file = m_target + QStringLiteral("/download.dat");
    DownloadUrlToFile(url(path), file);
    QCOMPARE(fileContent(file), fileContent(m_served + u'/' + servedFile));
    QCOMPARE(targetFolderEntries(), QStringList{QStringLiteral("download.dat")});
}

void TestDownload::testFailureLeavesNoFile_data() {
    QTest::addColumn<QString>("address");
    // The status expected in the exception: 0 where no HTTP answer was received, and 302 where the
    // redirect was answered but its target refused.
    QTest::addColumn<long>("status");
    QTest::newRow("404") << "/Fehlt.htm" << 404L;
    QTest::newRow("500 with a body") << "/status/500" << 500L;
    QTest::newRow("redirect to a file address") << "/redirect-to-file" << 302L;
    QTest::newRow("file address") << "file:///etc/hostname" << 0L;
    QTest::newRow("other scheme") << "gopher://127.0.0.1/" << 0L;
    QTest::newRow("nobody listening") << "http://127.0.0.1:1/x" << 0L;
}

void TestDownload::testFailureLeavesNoFile() {
    QFETCH(QString, address);
    const QString source = address.startsWith(u'/') ? url(address) : address;
    const QString file = m_target + QStringLiteral("/download.dat");
    try {
        DownloadUrlToFile(source, file);
        // QFAIL returns from the function, so the folder check below is reached only after the
        // expected exception.
        QFAIL("the download did not fail");
    } catch (const EDownloadError& error) {
        QTEST(error.httpStatus(), "status");
        QVERIFY(!error.message().isEmpty());
    }
    QCOMPARE(targetFolderEntries(), QStringList());
}

void TestDownload::testFailureKeepsAnExistingFile() {
    const QString file = m_target + QStringLiteral("/Seite.htm");
    QVERIFY(writeFile(file, "alter Inhalt"));
    QVERIFY_THROWS_EXCEPTION(EDownloadError, DownloadUrlToFile(url("/Fehlt.htm"), file));
    QCOMPARE(fileContent(file), QByteArray("alter Inhalt"));
    QCOMPARE(targetFolderEntries(), QStringList{QStringLiteral("Seite.htm")});
}

void TestDownload::testSuccessReplacesAnExistingFile() {
    const QString file = m_target + QStringLiteral("/Seite.htm");
    // The old text is longer than the 20 bytes of the new page, so writing over it without cutting
    // the file would leave a tail.
    QVERIFY(writeFile(file, "alter Inhalt, länger als der neue Inhalt der Seite"));
    DownloadUrlToFile(url("/Seite.htm"), file);
    QCOMPARE(fileContent(file), QByteArray("<html>Inhalt</html>\n"));
}

// A folder below a regular file cannot exist, whoever runs the test.
void TestDownload::testUnwritableFolderFails() {
    QVERIFY(writeFile(m_target + QStringLiteral("/plain"), "x"));
    // The address itself is good, so the failure can come only from the target path.
    QVERIFY_THROWS_EXCEPTION(
        EDownloadError,
        DownloadUrlToFile(url("/Seite.htm"), m_target + QStringLiteral("/plain/Seite.htm")));
}

// The server's certificate is signed by nobody the system trusts.
void TestDownload::testUntrustedCertificateFails() {
    const QString file = m_target + QStringLiteral("/Seite.htm");
    const QString address = QStringLiteral("https://127.0.0.1:%1/Seite.htm").arg(m_tlsPort);
    QVERIFY_THROWS_EXCEPTION(EDownloadError, DownloadUrlToFile(address, file));
    QCOMPARE(targetFolderEntries(), QStringList());
}

// Users behind a company proxy reach the web only through it.
void TestDownload::testProxySettingsHold() {
    vxtest::EnvironmentOverride proxy("http_proxy", url(QString()));
    const QString target = m_target + QStringLiteral("/Seite.htm");

    // Names under .invalid do not resolve, so the page can arrive only through the proxy. The
    // exceptions set in initTestCase cover just the local host and do not exempt this name.
    DownloadUrlToFile(QStringLiteral("http://zadarud-proxy-test.invalid/Seite.htm"), target);

    QCOMPARE(vxtest::fileContent(target), QByteArray("<html>Inhalt</html>\n"));
}

// The class is declared in a .cpp file, so the output of moc has to be included below.
VX_TEST_MAIN(TestDownload)
#include "tst_Download.moc"
