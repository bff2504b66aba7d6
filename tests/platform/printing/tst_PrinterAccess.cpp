/*
 * Exercises listing, capabilities, submitting and cancelling in the printer layer against queues
 * on a private CUPS server. initTestCase writes the printer descriptions and creates the queues,
 * and the slots after it address them by name, so nothing here works without it. QtTest runs the
 * slots in the order of their declaration, and they share the server:
 * testCapabilitiesAreKeptUntilForgotten gives vxpa_roh a new description, which the queue keeps
 * for the later slots. The slots that look at waiting jobs disable a queue before submitting and
 * enable it again afterwards.
 */
#include "platform/printing/PrinterAccess.h"

#include "tests/support/CupsTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestPpd.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QThread>

using namespace Qt::StringLiterals;

// The printer layer against the private CUPS server: queues from test printer
// descriptions, jobs held on disabled queues so that they can be seen.
class TestPrinterAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void testDestinationsInServerOrder();
    void testCapabilities_data();
    void testCapabilities();
    void testCapabilitiesAreKeptUntilForgotten();
    void testJobListAndCancel();
    void testJobOptionsReachTheServer();
    void testRefusedJob();

private:
    static PrintJobStatus jobById(int id);
    // Set in initTestCase; holds the printer descriptions and also the small files that the job
    // slots submit.
    QString m_folder;
    // The order matters: index 0 is the office printer, 1 the default with 70 trays, 2 the queue
    // created without a description. testDestinationsInServerOrder compares the server's order
    // with this list. It stays empty if initTestCase stops at its first checks, and
    // cleanupTestCase then removes nothing.
    QStringList m_queues;
};

void TestPrinterAccess::initTestCase() {
    // Comes first because every queue command below needs the running server.
    VX_REQUIRE_TOOL(vxtest::CupsTestServer::instance().ready(),
                    "the private CUPS server runs through ctest only");
    m_folder = vxtest::TestEnvironment::instance().tempFolder() + u"/ppd"_s;
    QVERIFY(QDir().mkpath(m_folder));

    vxtest::TestPpd office;
    office.duplex = true;
    // testCapabilities expects the resolutions in this order, 600 before 300.
    office.resolutions = {600, 300};
    // The part after the slash is the text for the user: "Upper/Oberes Fach" must come back as the
    // source name "Oberes Fach".
    office.slots = {u"Upper/Oberes Fach"_s, u"Lower/Unteres Fach"_s, u"Manual/Manuelle Zufuhr"_s};
    // 283 x 425 points are about 100 x 150 mm. The expected media lists leave this size out, which
    // is fine because testCapabilities looks for the listed sizes and tolerates others.
    office.papers << vxtest::TestPpd::Paper{u"Tischkarte"_s, u"Tischkarte 100x150"_s, 283, 425};
    vxtest::TestPpd large;
    large.colour = false;
    // One arg call replaces both %1, so i = 1 gives "Fach1/Papierfach Nummer 1 im Untergestell
    // links", whose text the second data row expects as first source.
    for (int i = 1; i <= 70; ++i)
        large.slots << u"Fach%1/Papierfach Nummer %1 im Untergestell links"_s.arg(i);
    // The common prefix lets testDestinationsInServerOrder pick out these queues.
    m_queues = {u"vxpa_buero"_s, u"vxpa_gross"_s, u"vxpa_roh"_s};
    vxtest::CupsTestServer::addQueue(m_queues[0], office.write(m_folder, m_queues[0]));
    vxtest::CupsTestServer::addQueue(m_queues[1], large.write(m_folder, m_queues[1]));
    vxtest::CupsTestServer::addQueue(m_queues[2], QString(), false);
    // The default is the middle queue, so a layer that simply marked the first or last destination
    // would fail.
    vxtest::CupsTestServer::setDefault(m_queues[1]);
    // Stored for one queue alone: the destination test expects "sides" there and an empty value on
    // the other two.
    vxtest::CupsTestServer::run(u"lpoptions"_s,
                                {u"-p"_s, m_queues[0], u"-o"_s, u"sides=two-sided-long-edge"_s});
}

void TestPrinterAccess::cleanupTestCase() {
    for (const QString& queue : std::as_const(m_queues))
        vxtest::CupsTestServer::removeQueue(queue);
}

// Fetches the job list anew at each call, so repeated calls with one id follow the job's state on
// the server.
PrintJobStatus TestPrinterAccess::jobById(int id) {
    const QList<PrintJobStatus> jobs = printJobs();
    for (const PrintJobStatus& job : jobs) {
        if (job.id == id)
            return job;
    }
    // An unknown id is no error here; a caller learns of it from the fields it compares.
    return {};
}

void TestPrinterAccess::testDestinationsInServerOrder() {
    QStringList names;
    const QList<PrinterDestination> destinations = printerDestinations();
    for (const PrinterDestination& destination : destinations) {
        if (!destination.name.startsWith(u"vxpa_"))
            continue;
        names << destination.name;
        QCOMPARE(destination.isDefault, destination.name == m_queues[1]);
        QCOMPARE(destination.deviceUri, u"file://"_s +
                                            vxtest::CupsTestServer::instance().outputFolder() +
                                            '/' + destination.name + u".out"_s);
        // Only the user's own choices count as options, not the server's attributes.
        QCOMPARE(destination.userOptions.value(u"sides"_s),
                 destination.name == m_queues[0] ? u"two-sided-long-edge"_s : QString());
        QVERIFY(!destination.userOptions.contains(u"printer-info"_s));
    }
    // Checks the order and also that no queue is missing, since the loop would simply check
    // nothing for an absent one.
    QCOMPARE(names, m_queues);
}

void TestPrinterAccess::testCapabilities_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("media");
    QTest::addColumn<int>("sources");
    QTest::addColumn<QString>("firstSourceName");
    QTest::addColumn<QStringList>("sides");
    QTest::addColumn<QList<QSize>>("resolutions");
    QTest::addColumn<QStringList>("colorModes");
    const QStringList office{u"iso_a4_210x297mm"_s, u"iso_a5_148x210mm"_s, u"na_letter_8.5x11in"_s};
    QTest::newRow("office printer with duplex and resolutions")
        << u"vxpa_buero"_s << office << 3 << u"Oberes Fach"_s
        << QStringList{u"one-sided"_s, u"two-sided-long-edge"_s, u"two-sided-short-edge"_s}
        << QList<QSize>{{600, 600}, {300, 300}} << QStringList{u"monochrome"_s, u"color"_s};
    // A description without resolutions: the server names its own 300 dpi.
    QTest::newRow("mono printer with 70 trays")
        << u"vxpa_gross"_s << office << 70 << u"Papierfach Nummer 1 im Untergestell links"_s
        << QStringList{u"one-sided"_s} << QList<QSize>{{300, 300}} << QStringList{u"monochrome"_s};
}

void TestPrinterAccess::testCapabilities() {
    QFETCH(QString, queue);
    QFETCH(QStringList, media);
    QFETCH(int, sources);
    QFETCH(QString, firstSourceName);
    QFETCH(QStringList, sides);
    QFETCH(QList<QSize>, resolutions);
    QFETCH(QStringList, colorModes);
    const PrinterCapabilities caps = printerCapabilities(queue);
    QStringList keywords;
    for (const PrinterMedia& entry : caps.media)
        keywords << entry.keyword;
    // Tests for presence, not equality; on failure the message shows the keywords that were found.
    for (const QString& keyword : std::as_const(media))
        QVERIFY2(keywords.contains(keyword), qPrintable(keywords.join(' ')));
    QCOMPARE(caps.defaultMedia, u"iso_a4_210x297mm"_s);
    // If the keyword is missing, indexOf gives -1 and value() a default entry, so the comparisons
    // below fail without an index out of range.
    const PrinterMedia a4 = caps.media.value(keywords.indexOf(u"iso_a4_210x297mm"_s));
    // The description's 595 x 842 points with 18 and 36 points margins.
    QCOMPARE(a4.width, 20990);
    QCOMPARE(a4.length, 29704);
    QCOMPARE(a4.left, 635);
    // The driver's texts for its sizes.
    QCOMPARE(caps.media.value(keywords.indexOf(u"na_letter_8.5x11in"_s)).name, u"US Letter"_s);
    QCOMPARE(a4.top, 1270);
    QCOMPARE(caps.sources.size(), sources);
    QCOMPARE(caps.sources.value(0).name, firstSourceName);
    // The driver's default tray, which the server itself does not name.
    QCOMPARE(caps.defaultSource, caps.sources.value(0).keyword);
    QCOMPARE(caps.sides, sides);
    QCOMPARE(caps.resolutions, resolutions);
    QCOMPARE(caps.colorModes, colorModes);
    QVERIFY(caps.maxCopies > 1);
}

void TestPrinterAccess::testCapabilitiesAreKeptUntilForgotten() {
    // Starts from an empty store, so that the next call really asks the server.
    forgetPrinterCapabilities();
    QCOMPARE(printerCapabilities(u"vxpa_roh"_s).resolutions, QList<QSize>{});
    vxtest::TestPpd replaced;
    replaced.resolutions = {1200};
    const QString queue = u"vxpa_roh"_s;
    vxtest::CupsTestServer::run(u"lpadmin"_s,
                                {u"-p"_s, queue, u"-P"_s, replaced.write(m_folder, u"ersatz"_s)});
    // The server already has the 1200 dpi description; the old empty list shows that the answer
    // came from the kept copy.
    QCOMPARE(printerCapabilities(queue).resolutions, QList<QSize>{});
    forgetPrinterCapabilities();
    QCOMPARE(printerCapabilities(queue).resolutions, (QList<QSize>{{1200, 1200}}));
    // An unknown destination gives empty values and is asked again next time.
    QVERIFY(printerCapabilities(queue).available);
    QVERIFY(!printerCapabilities(u"vxpa_fehlt"_s).available);
    QCOMPARE(printerCapabilities(u"vxpa_fehlt"_s).media.size(), 0);
}

// Follows two jobs on one queue: both wait, the first is cancelled, the second is printed once the
// queue is enabled.
void TestPrinterAccess::testJobListAndCancel() {
    const QString file = m_folder + u"/daten.txt"_s;
    QVERIFY(vxtest::writeFile(file, "Zeile\n"));
    // A disabled queue still accepts jobs but does not print them, so both remain in the waiting
    // state for the checks below.
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {u"vxpa_roh"_s});
    const int first =
        submitPrintJob({u"vxpa_roh"_s, u"Erster Auftrag"_s, file, PrintFormat::Raw, {}});
    const int second =
        submitPrintJob({u"vxpa_roh"_s, u"Zweiter Auftrag"_s, file, PrintFormat::Raw, {}});
    QVERIFY(second > first);
    PrintJobStatus job = jobById(first);
    QCOMPARE(job.printer, u"vxpa_roh"_s);
    QCOMPARE(job.title, u"Erster Auftrag"_s);
    QCOMPARE(job.user, vxtest::runTool(u"id"_s, {u"-un"_s}));
    QCOMPARE(job.host, u"localhost"_s);
    // The numbers are IPP job states: 3 pending, 7 canceled, 9 completed.
    QCOMPARE(job.state, 3);
    QVERIFY(cancelPrintJob(u"vxpa_roh"_s, first));
    QCOMPARE(jobById(first).state, 7);
    QCOMPARE(jobById(second).state, 3);
    // A finished job cannot be cancelled again.
    QVERIFY(!cancelPrintJob(u"vxpa_roh"_s, first));
    vxtest::CupsTestServer::run(u"cupsenable"_s, {u"vxpa_roh"_s});
    // Printing runs in the server's own time, so the job is looked up repeatedly for up to 20
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(jobById(second).state, 9, 20000);
}

void TestPrinterAccess::testJobOptionsReachTheServer() {
    const QString file = m_folder + u"/seite.pdf"_s;
    QVERIFY(vxtest::writeFile(file, "%PDF-1.4\n%%EOF\n"));
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {u"vxpa_buero"_s});
    const int id = submitPrintJob({u"vxpa_buero"_s,
                                   u"Mit Optionen"_s,
                                   file,
                                   PrintFormat::Pdf,
                                   {{u"copies"_s, u"3"_s}, {u"orientation-requested"_s, u"4"_s}}});
    // The status is read while the job still waits. Cancelling and enabling come before the
    // comparisons, because a failed QCOMPARE leaves the slot at once and would otherwise leave the
    // queue disabled.
    const PrintJobStatus job = jobById(id);
    QVERIFY(cancelPrintJob(u"vxpa_buero"_s, id));
    vxtest::CupsTestServer::run(u"cupsenable"_s, {u"vxpa_buero"_s});
    QCOMPARE(job.copies, 3);
    QCOMPARE(job.orientation, 4);
}

// The two calls report refusal differently: submitting to an unknown queue throws PrinterError,
// cancelling an unknown job returns false.
void TestPrinterAccess::testRefusedJob() {
    const QString file = m_folder + u"/daten.txt"_s;
    QVERIFY(vxtest::writeFile(file, "Zeile\n"));
    QVERIFY_THROWS_EXCEPTION(PrinterError,
                             submitPrintJob({u"vxpa_fehlt"_s, u"x"_s, file, PrintFormat::Raw, {}}));
    QVERIFY(!cancelPrintJob(u"vxpa_roh"_s, 999999));
}

VX_TEST_MAIN(TestPrinterAccess)
#include "tst_PrinterAccess.moc"
