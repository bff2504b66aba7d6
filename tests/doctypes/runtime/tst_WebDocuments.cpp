/*
 * Opens documents whose FILENAME is a web address and checks where the file lands, what the shell
 * is asked to open and what the record says afterwards. A Python server started once in
 * initTestCase serves files and zip archives from m_served. Each test posts an address with
 * postWebDocument, sets WebFileHandling if it needs something other than 1, and calls Execute. The
 * results are then compared through openedFile, fileName, storedFileName and the contents of the
 * folders. Failures have to leave the address in the record and make no shell call.
 */
#include "RuntimeFixture.h"
#include "doctypes/runtime/WebDocuments.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/web/Download.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;
using vxtest::fileContent;
using vxtest::scriptedUi;
using vxtest::writeFile;

namespace {

// Writes a zip archive with Python's zipfile; entries maps each entry's name
// (kept as it is, "../x" too) to its text.
void writeZip(const QString& file, const QJsonObject& entries) {
    // Python creates the archive file but not the folders above it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The entries travel as one JSON argument, so names and texts with umlauts or quotes need no
    // escaping in the script.
    vxtest::runTool(u"python3"_s,
                    {u"-c"_s,
                     u"import json, sys, zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                     "    for name, text in json.loads(sys.argv[2]).items():\n"
                     "        z.writestr(zipfile.ZipInfo(name), text)\n"_s,
                     file,
                     QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact))});
}

// Lists hidden entries too, so a leftover temporary file cannot go unnoticed, and sorts by name to
// allow a direct comparison. A folder that does not exist gives an empty list as well; where the
// difference matters, the tests ask for its existence.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Documents whose FILENAME is a web address, fetched from a private HTTP
// server on 127.0.0.1 (http-test-server.py) by the admin.ini setting
// WebFileHandling; and read-only copies of local document files.
class TestWebDocuments : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    QProcess m_server;
    // Read from the first line of the server's output; 0 means not known yet.
    quint16 m_port = 0;
    QString m_served;    // what the server serves
    QString m_work;      // fresh for every test
    QString m_docFolder; // DOCPATH of the type "Web", ends in "/"
    QString m_temp;      // the program's temporary folder, ends in "/"
    // Set by postWebDocument and used by storedFileName. A test that calls postDocument directly
    // leaves it at an older document.
    int m_docId = 0;

    QString url(const QString& path) const {
        // The path is filled in last. An address part such as "/..%2Fa" contains %2, which a
        // further arg call would take for a place marker. The path starts with a slash or is
        // empty, which gives an address without a path.
        return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path);
    }
    // A document of the type "Web" with that address as its file.
    void postWebDocument(const QString& address) { m_docId = postDocument(u"Web"_s, address); }
    // The name in the archive's current record. Tests compare it with storedFileName, which asks
    // the database, to see that a change was really posted, or that none was made.
    QString fileName() const {
        return m_archive->QueryDoc()->FieldByName(u"FILENAME"_s).AsString();
    }
    QString storedFileName() {
        return stored(u"SELECT FILENAME FROM DOCUMENT WHERE DOCID = ?"_s, {m_docId}).toString();
    }
    void setFileName(const QString& name) {
        VxDataSet& query = *m_archive->QueryDoc();
        // The field can be set only while the record is in edit mode, and Post writes it to the
        // database.
        query.Edit();
        query.FieldByName(u"FILENAME"_s).SetAsString(name);
        query.Post();
    }
    // The file that the shell was asked to open, the one call there was.
    QString openedFile() const {
        // Returns a text that no path can equal, so the failing comparison shows the number of
        // calls. A test that has compared openedFile successfully may use m_shellCalls.first()
        // without a further check.
        if (m_shellCalls.size() != 1)
            return u"<%1 shell calls>"_s.arg(m_shellCalls.size());
        return m_shellCalls.first().file;
    }

private Q_SLOTS:
    void initTestCase() {
        openDatabase();
        // The server is local: no proxy of the machine may stand in between.
        qputenv("no_proxy", "127.0.0.1,localhost");
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        m_served = m_dir.filePath(u"served"_s);
        QVERIFY(writeFile(m_served + u"/a"_s, "Inhalt a\n"));
        QVERIFY(writeFile(m_served + u"/docs/b.txt"_s, "Inhalt b\n"));
        writeZip(m_served + u"/a.zip"_s, QJsonObject{{u"a"_s, u"aus dem Archiv"_s}});
        // Zips with an entry that would leave the folder it is unpacked into.
        const QJsonObject escaping{{u"../evil"_s, u"böse"_s}, {u"a"_s, u"harmlos"_s}};
        // Both archives hold the same entries; the name of the archive decides which one is
        // wanted. Under a.zip it is "a", while evil.zip leads to the entry that points outside.
        writeZip(m_served + u"/boese/a.zip"_s, escaping);
        writeZip(m_served + u"/boese/evil.zip"_s, escaping);
        // 64 MiB of zeros in a few KiB.
        QVERIFY(QDir().mkpath(m_served + u"/bombe"_s));
        // The shift gives 67108864 zero bytes. ZIP_DEFLATED is needed because zipfile stores
        // entries uncompressed by default, and the archive would then be as large as its content.
        vxtest::runTool(u"python3"_s,
                        {u"-c"_s,
                         u"import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "    z.writestr('a', bytes(64 << 20))\n"_s,
                         m_served + u"/bombe/a.zip"_s});

        m_server.setProgram(u"python3"_s);
        m_server.setArguments({QStringLiteral(VX_HTTP_TEST_SERVER), m_served});
        m_server.start();
        QVERIFY(m_server.waitForStarted());
        // Output can arrive in pieces, so this waits until a whole line is there. Reading earlier
        // could cut the port number short.
        while (!m_server.canReadLine())
            QVERIFY(m_server.waitForReadyRead(30000));
        // Text that is not a number turns into 0, which the next check catches.
        m_port = quint16(m_server.readLine().trimmed().toUInt());
        QVERIFY(m_port != 0);
    }
    void cleanupTestCase() {
        m_server.kill();
        // The process has to be gone before m_server is destroyed.
        m_server.waitForFinished();
        m_db.reset();
    }
    void init() {
        setUpRuntime();
        m_work = m_dir.filePath(u"work"_s);
        QDir(m_work).removeRecursively();
        QVERIFY(QDir().mkpath(m_work));
        // Neither this folder nor m_docFolder is created here. Tests can therefore see from their
        // absence that a handling did not touch them.
        m_temp = m_work + u"/tmp/"_s;
        program().ProgramTempPath = m_temp;
        m_docFolder = m_work + u"/Dokumente/"_s;
        addType(u"Web"_s, u"htm"_s, u"D"_s, m_docFolder); // with the shell's "open"
        // The handling most tests here rely on; the others set their own value before Execute.
        m_config->WebFileHandling = 1;
    }
    void cleanup() {
        program().ProgramTempPath.clear();
        tearDownRuntime();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    void testUrlDocumentName_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"http://h.de/a"_s << u"a"_s;
        QTest::newRow("in folders") << u"https://h.de/docs/Plan.pdf"_s << u"Plan.pdf"_s;
        QTest::newRow("ftp") << u"ftp://h.de/pub/x.zip"_s << u"x.zip"_s;
        // The last slash of the whole address lies in the query, and cutting there would give "z".
        // The query has to go before the name is looked for.
        QTest::newRow("query with a slash") << u"http://h.de/docs/b.txt?x=1&y=/z"_s << u"b.txt"_s;
        QTest::newRow("fragment with a slash") << u"http://h.de/b.txt#teil/2"_s << u"b.txt"_s;
        QTest::newRow("query and fragment") << u"http://h.de/docs/b.txt?x=1#f"_s << u"b.txt"_s;
        QTest::newRow("encoded blank and umlauts")
            << u"http://h.de/Gr%C3%BC%C3%9Fe%20an%20alle.pdf"_s << u"Grüße an alle.pdf"_s;
        QTest::newRow("umlaut as written") << u"http://h.de/Grüße.pdf"_s << u"Grüße.pdf"_s;
        // %25 stands for the percent sign, so one decoding gives 100%41.txt. A second one would
        // turn %41 into "A".
        QTest::newRow("decoded once") << u"http://h.de/100%2541.txt"_s << u"100%41.txt"_s;
        // Decoded, this would be "a/b.pdf", a name with a folder in it. The result is empty rather
        // than the part after the slash, and the same holds for the backslash.
        QTest::newRow("encoded slash") << u"http://h.de/a%2Fb.pdf"_s << QString();
        QTest::newRow("encoded slash, lower case") << u"http://h.de/..%2fetc"_s << QString();
        QTest::newRow("encoded backslash") << u"http://h.de/..%5Cb.pdf"_s << QString();
        QTest::newRow("encoded zero") << u"http://h.de/a%00.pdf"_s << QString();
        QTest::newRow("dot") << u"http://h.de/docs/."_s << QString();
        QTest::newRow("dot dot") << u"http://h.de/docs/.."_s << QString();
        // Shows that the check for ".." has to come after decoding.
        QTest::newRow("encoded dot dot") << u"http://h.de/docs/%2E%2E"_s << QString();
        QTest::newRow("trailing slash") << u"http://h.de/docs/"_s << QString();
        QTest::newRow("root") << u"http://h.de/"_s << QString();
        QTest::newRow("no path") << u"http://h.de"_s << QString();
        QTest::newRow("no path, query") << u"http://h.de?x=a.pdf"_s << QString();
    }
    void testUrlDocumentName() {
        QFETCH(QString, url);
        QTEST(UrlDocumentName(url), "name");
    }

    // ---- WebFileHandling 1: into the type's document folder

    void testDocumentFolderGetsUniqueNames() {
        const QString address = url(u"/a"_s);
        postWebDocument(address);
        const QStringList expected{u"a"_s, u"a1"_s, u"a2"_s};
        for (const QString& name : expected) {
            // The previous round replaced the address in the record by the local file, so it is
            // put back before the same document is opened again. Existing files are kept: the
            // three rounds give "a", "a1" and "a2".
            setFileName(address);
            // openedFile expects exactly one call, so those of earlier rounds are dropped.
            m_shellCalls.clear();
            m_app->Execute(u"open"_s, false);
            const QString file = m_docFolder + name;
            QCOMPARE(fileName(), file);
            QCOMPARE(storedFileName(), file);
            QCOMPARE(fileContent(file), QByteArray("Inhalt a\n"));
            QCOMPARE(openedFile(), file);
            QCOMPARE(m_shellCalls.first().verb, u"open"_s);
        }
        QCOMPARE(entriesOf(m_docFolder), expected);
    }

    void testZipIsUnpackedIntoDocumentFolder() {
        postWebDocument(url(u"/a.zip"_s));
        m_app->Execute(u"open"_s, false);
        // The document takes the name of the archive without ".zip", which is also the name of the
        // entry in it.
        const QString file = m_docFolder + u"a"_s;
        QCOMPARE(fileName(), file);
        QCOMPARE(storedFileName(), file);
        QCOMPARE(fileContent(file), QByteArray("aus dem Archiv"));
        QCOMPARE(openedFile(), file);
        QCOMPARE(entriesOf(m_docFolder), QStringList{u"a"_s});
        // The downloaded archive itself must not stay behind in the temporary folder.
        QCOMPARE(entriesOf(m_temp), QStringList());
    }

    // The wanted entry would leave the temporary folder: nothing is unpacked.
    void testEscapingZipIsRefused() {
        const QString address = url(u"/boese/evil.zip"_s);
        postWebDocument(address);
        QVERIFY_THROWS_EXCEPTION(EWebDocumentError, m_app->Execute(u"open"_s, false));
        // The zip lies in the temporary folder; "../evil" would land beside it.
        QVERIFY(!QFileInfo::exists(m_work + u"/evil"_s));
        QCOMPARE(entriesOf(m_docFolder), QStringList());
        QCOMPARE(entriesOf(m_temp), QStringList());
        // The record keeps its address, both in the open record and in the database, so the file
        // name may be written only once unpacking has succeeded.
        QCOMPARE(fileName(), address);
        QCOMPARE(storedFileName(), address);
        QVERIFY(m_shellCalls.isEmpty());
    }

    // An archive that would unpack to far more than it holds is refused with
    // the default limits before anything is written.
    void testZipBombIsRefused() {
        // The wanted entry "a" has an ordinary name that stays in the folder, so here its size
        // alone leads to the refusal.
        const QString address = url(u"/bombe/a.zip"_s);
        postWebDocument(address);
        QVERIFY_THROWS_EXCEPTION(EWebDocumentError, m_app->Execute(u"open"_s, false));
        QCOMPARE(entriesOf(m_docFolder), QStringList());
        QCOMPARE(entriesOf(m_temp), QStringList());
        QCOMPARE(fileName(), address);
        QCOMPARE(storedFileName(), address);
        QVERIFY(m_shellCalls.isEmpty());
    }

    // Only the wanted entry is unpacked; one beside it that would leave the
    // folder is never written.
    void testEscapingEntryBesideTheWantedOneStaysOut() {
        postWebDocument(url(u"/boese/a.zip"_s));
        m_app->Execute(u"open"_s, false);
        const QString file = m_docFolder + u"a"_s;
        QCOMPARE(fileName(), file);
        QCOMPARE(openedFile(), file);
        // The temporary folder and the document folder both lie directly in m_work, so "../evil"
        // would end up at this path from either of them.
        QVERIFY(!QFileInfo::exists(m_work + u"/evil"_s));
        QCOMPARE(entriesOf(m_temp), QStringList());
    }

    void testQueryAndFragmentStayOutOfTheName() {
        postWebDocument(url(u"/docs/b.txt?x=1#f"_s));
        m_app->Execute(u"open"_s, false);
        const QString file = m_docFolder + u"b.txt"_s;
        QCOMPARE(fileName(), file);
        QCOMPARE(fileContent(file), QByteArray("Inhalt b\n"));
        QCOMPARE(openedFile(), file);
    }

    // Writing the downloaded file into the record posts it, which runs the
    // type's AfterPostChangedDoc command (a command line) in the middle of
    // "open": that command runs once, on the downloaded file, and "open" goes
    // on as itself and opens the document once.
    void testChangedDocCommandWithinOpen_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("opened"); // below the work folder
        QTest::newRow("plain file") << u"/a"_s << false << u"/Dokumente/a"_s;
        QTest::newRow("zip") << u"/a.zip"_s << false << u"/Dokumente/a"_s;
        // Read-only opening still stores the file in the document folder and records it there, but
        // the shell gets a copy in the temporary folder.
        QTest::newRow("read-only") << u"/a"_s << true << u"/tmp/a"_s;
    }
    void testChangedDocCommandWithinOpen() {
        QFETCH(QString, path);
        QFETCH(bool, readOnly);
        QFETCH(QString, opened);
        const QString program = m_work + u"/bin/prog"_s;
        // The file has to exist, because a missing program brings up an error box, and the test
        // ends by checking that none was shown.
        QVERIFY(writeFile(program, "#!/bin/sh\n"));
        vxtest::CommandRow row;
        row.defaultCmd = false;
        row.applExe = program;
        row.params = u"geaendert"_s;
        row.execEvent = u"AfterPostChangedDoc"_s;
        addCommand(u"Web"_s, u"geaendert"_s, row);
        // Connects the posting of a record to the commands bound to its events; the command for
        // AfterPostChangedDoc is reached through it.
        m_archive->OnExecuteCommand = &DocArchiveExecuteCommand;
        postWebDocument(url(path));

        m_app->Execute(u"open"_s, readOnly);

        const QString file = m_docFolder + u"a"_s;
        QCOMPARE(storedFileName(), file);
        // A single start, although the hook is already set when the document is first posted: the
        // change of the file name is what triggers the command.
        QCOMPARE(m_starts.size(), 1);
        QCOMPARE(m_starts.first().params, (QStringList{file, u"geaendert"_s}));
        QCOMPARE(openedFile(), m_work + opened);
        QCOMPARE(m_shellCalls.first().verb, u"open"_s);
        // The nested command has set up its own file and name in the meantime. Afterwards the
        // engine and the application must again hold those of "open", or the rest of that command
        // would work on the wrong values.
        QCOMPARE(m_engine->MacroCurrDocFileName, m_work + opened);
        QCOMPARE(m_app->CmdName, u"open"_s);
        QCOMPARE(protocol(m_docId).filter(u"Dokument geöffnet"_s),
                 (QStringList{u"Dokument geöffnet (open)"_s, u"Dokument geöffnet (geaendert)"_s}));
        QVERIFY(scriptedUi().shown().isEmpty());
    }

    // ---- Other handlings

    void testTempFolderLeavesTheRecord_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("plain file") << u"/a"_s << QByteArray("Inhalt a\n");
        QTest::newRow("zip") << u"/a.zip"_s << QByteArray("aus dem Archiv");
    }
    void testTempFolderLeavesTheRecord() {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        m_config->WebFileHandling = 2;
        const QString address = url(path);
        postWebDocument(address);
        m_app->Execute(u"open"_s, false);
        const QString file = m_temp + u"a"_s;
        QCOMPARE(openedFile(), file);
        QCOMPARE(fileContent(file), content);
        // For the zip row this also shows that the archive was deleted after unpacking, since "a"
        // is the sole entry left.
        QCOMPARE(entriesOf(m_temp), QStringList{u"a"_s});
        QCOMPARE(fileName(), address);
        QCOMPARE(storedFileName(), address);
        // The document folder is not even created, as this handling leaves the record and its
        // folder alone.
        QVERIFY(!QFileInfo::exists(m_docFolder));
    }

    void testAddressItselfIsOpened_data() {
        QTest::addColumn<int>("handling");
        QTest::addColumn<bool>("logged");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("3") << 3 << false;
        // An unknown value falls back to opening the address and leaves a line in the error log,
        // while 3 gives the same result without one.
        QTest::newRow("7 acts as 0") << 7 << true;
    }
    void testAddressItselfIsOpened() {
        QFETCH(int, handling);
        QFETCH(bool, logged);
        m_config->WebFileHandling = handling;
        const QString address = url(u"/a"_s);
        postWebDocument(address);
        m_app->Execute(u"open"_s, false);
        QCOMPARE(openedFile(), address);
        QCOMPARE(storedFileName(), address);
        QVERIFY(!QFileInfo::exists(m_docFolder));
        QCOMPARE(entriesOf(m_temp), QStringList());
        QCOMPARE(errorLog().contains(u"WebFileHandling 7"_s), logged);
    }

    void testAddressWithoutFileName_data() {
        QTest::addColumn<int>("handling");
        QTest::addColumn<QString>("path");
        for (int handling : {1, 2}) {
            QTest::addRow("%d, trailing slash", handling) << handling << u"/docs/"_s;
            QTest::addRow("%d, no path", handling) << handling << QString();
            QTest::addRow("%d, encoded dot dot", handling) << handling << u"/docs/%2E%2E"_s;
            // Decoding would give "../a", so the address counts as one without a file name.
            QTest::addRow("%d, encoded slash", handling) << handling << u"/..%2Fa"_s;
        }
    }
    void testAddressWithoutFileName() {
        QFETCH(int, handling);
        QFETCH(QString, path);
        m_config->WebFileHandling = handling;
        const QString address = url(path);
        postWebDocument(address);
        // Caught by hand because the message is checked too; it has to quote the complete address.
        try {
            m_app->Execute(u"open"_s, false);
            QFAIL("no exception");
        } catch (const EWebDocumentError& error) {
            QCOMPARE(error.message(), u"\"%1\" ist keine URL."_s.arg(address));
        }
        QCOMPARE(storedFileName(), address);
        QVERIFY(m_shellCalls.isEmpty());
        // An empty work folder means that the name is checked before the temporary or the document
        // folder is created.
        QCOMPARE(entriesOf(m_work), QStringList());
    }

    void testFailedDownloadReachesTheCaller_data() {
        QTest::addColumn<int>("handling");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
    }
    void testFailedDownloadReachesTheCaller() {
        QFETCH(int, handling);
        m_config->WebFileHandling = handling;
        const QString address = url(u"/fehlt.txt"_s);
        postWebDocument(address);
        try {
            m_app->Execute(u"open"_s, false);
            QFAIL("no exception");
        } catch (const EDownloadError& error) {
            // The download error arrives with its own type and HTTP status, not turned into an
            // EWebDocumentError.
            QCOMPARE(error.httpStatus(), 404L);
        }
        QCOMPARE(fileName(), address);
        QCOMPARE(storedFileName(), address);
        QVERIFY(m_shellCalls.isEmpty());
        // No empty or partial file may remain under the wanted name, in whichever folder the
        // handling uses.
        QVERIFY(!QFileInfo::exists(m_docFolder + u"fehlt.txt"_s));
        QVERIFY(!QFileInfo::exists(m_temp + u"fehlt.txt"_s));
    }

    // ---- Read-only copies

    void testReadOnlyCopyIsReplaced() {
        const QString original = m_work + u"/lokal/Bericht.htm"_s;
        QVERIFY(writeFile(original, "erste Fassung"));
        postDocument(u"Web"_s, original);
        const QString copy = m_temp + u"Bericht.htm"_s;
        // The second round finds the read-only copy of the first and has to replace it under the
        // same name, without a number as in the document folder. Its content is shorter, 6 bytes
        // after 13, so remains of the old copy would show.
        for (const QByteArray& content : {QByteArray("erste Fassung"), QByteArray("zweite")}) {
            QVERIFY(writeFile(original, content));
            m_shellCalls.clear();
            m_app->Execute(u"open"_s, true);
            QCOMPARE(openedFile(), copy);
            QCOMPARE(m_engine->MacroCurrDocFileName, copy);
            QCOMPARE(fileContent(copy), content);
            QVERIFY(IsFileReadOnly(copy));
            // The write protection belongs to the copy alone. If it reached the original, the next
            // round could not write its new content.
            QVERIFY(!IsFileReadOnly(original));
        }
        // The record goes on pointing to the original, although the shell and the macro engine
        // were given the copy.
        QCOMPARE(fileName(), original);
        QVERIFY(scriptedUi().shown().isEmpty());
    }
};

VX_TEST_MAIN(TestWebDocuments)
#include "tst_WebDocuments.moc"
