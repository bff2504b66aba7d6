/*
 * Checks how successive lists of print jobs become numbered events, first with invented lists and
 * then with real jobs on a CUPS queue. PrintJobTracker is driven directly: setBaseline() gives it
 * the known jobs, and each compare() reports the differences and becomes the starting point of the
 * next. TPBPrintersMonitor is tested on a queue that initTestCase() adds and cleanupTestCase()
 * removes. The server test steers that queue with lp, cupsenable and cupsdisable and collects the
 * callbacks as Recorded entries.
 */
#include "capture/printing/PBPrintersMonitor.h"

#include "foundation/program/SystemNames.h"
#include "tests/support/CupsTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QThread>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

// The print-job monitor: the comparison of job lists as a table, then the
// monitor on the private CUPS server with jobs held on a disabled queue.
class TestPBPrintersMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void testTrackerKinds_data();
    void testTrackerKinds();
    void testTrackerKeepsHiddenFields();
    void testCreateMonitor();
    void testJobsOnTheServer();

private:
    QString m_file;
};

namespace {

const QString monitorQueue = u"vxpm_halt"_s;

// The title contains the id, so a mix-up between two jobs shows in the document name. The size of
// 2 is in units of 1024 bytes and comes back as 2048 in TotalBytes.
PrintJobStatus trackedJob(int id, int state, const QString& printer = monitorQueue) {
    PrintJobStatus job;
    job.id = id;
    job.printer = printer;
    job.state = state;
    job.title = u"Auftrag %1"_s.arg(id);
    job.user = u"anna"_s;
    job.host = u"localhost"_s;
    job.kOctets = 2;
    return job;
}

// Keeps what a callback delivered and whether it ran in the test's own thread, so that this can be
// checked after the callback has returned.
struct Recorded {
    int kind = 0;
    int jobId = 0;
    QString document;
    bool mainThread = false;
};

} // namespace

void TestPBPrintersMonitor::initTestCase() {
    VX_REQUIRE_TOOL(vxtest::CupsTestServer::instance().ready(),
                    "the private CUPS server runs through ctest only");
    // Jobs have to wait on this queue: testJobsOnTheServer() first counts them as new and only
    // then lets them print with cupsenable.
    vxtest::CupsTestServer::addQueue(monitorQueue, QString(), false);
    m_file = vxtest::TestEnvironment::instance().tempFolder() + u"/auftrag.txt"_s;
    QVERIFY(vxtest::writeFile(m_file, "Zeile\n"));
}

void TestPBPrintersMonitor::cleanupTestCase() {
    vxtest::CupsTestServer::removeQueue(monitorQueue);
}

// The states are the IPP job states 3 to 9. Kind 1 is a new job, 2 a change such as printing, 3
// held, 7 stopped, and 6 the end, whether completed, cancelled or aborted.
void TestPBPrintersMonitor::testTrackerKinds_data() {
    QTest::addColumn<int>("before"); // 0: the job was not there
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("kinds");
    QTest::newRow("new pending job") << 0 << 3 << QList<int>{1};
    // A job that came and ended between two looks still gives both events, in this order, so a
    // listener is not told of the end of a job it never heard of.
    QTest::newRow("begun and finished in between") << 0 << 9 << QList<int>{1, 6};
    QTest::newRow("printing") << 3 << 5 << QList<int>{2};
    QTest::newRow("held") << 3 << 4 << QList<int>{3};
    QTest::newRow("stopped") << 5 << 6 << QList<int>{7};
    QTest::newRow("completed") << 5 << 9 << QList<int>{6};
    QTest::newRow("cancelled") << 3 << 7 << QList<int>{6};
    QTest::newRow("aborted") << 5 << 8 << QList<int>{6};
    QTest::newRow("unchanged") << 3 << 3 << QList<int>{};
    QTest::newRow("finished stays finished") << 9 << 9 << QList<int>{};
}

void TestPBPrintersMonitor::testTrackerKinds() {
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QList<int>, kinds);
    TPBJobInformation printer;
    printer.PrinterIndex = 4;
    printer.PrinterName = monitorQueue;
    printer.Port = u"file:///dev/null"_s;
    PrintJobTracker tracker({printer});
    // A baseline of 0 means an empty list, so job 7 is unknown and has to be reported as new.
    tracker.setBaseline(before ? QList<PrintJobStatus>{trackedJob(7, before)}
                               : QList<PrintJobStatus>{});
    // A job of a printer the monitor does not watch gives nothing.
    const QList<TPBJobInformation> events =
        tracker.compare({trackedJob(7, after), trackedJob(8, 3, u"vxpm_fremd"_s)});
    QList<int> seen;
    for (const TPBJobInformation& info : events) {
        seen << info.EventKind;
        QCOMPARE(info.JobId, 7);
        // Index and port are not part of the job; they come from the printer entry handed to the
        // tracker.
        QCOMPARE(info.PrinterIndex, 4);
        QCOMPARE(info.Port, u"file:///dev/null"_s);
        QCOMPARE(info.TotalBytes, 2048);
        // The job names its host as localhost, and the event carries the computer's real name
        // instead.
        QCOMPARE(info.MachineName, GetLocalComputerName());
    }
    QCOMPARE(seen, kinds);
    // compare() has taken over the list, so the same list a second time brings nothing, whatever
    // the row.
    QVERIFY(tracker.compare({trackedJob(7, after)}).isEmpty());
}

void TestPBPrintersMonitor::testTrackerKeepsHiddenFields() {
    TPBJobInformation printer;
    printer.PrinterName = monitorQueue;
    PrintJobTracker tracker({printer});
    tracker.setBaseline({});
    // Both jobs are new here, and the tracker learns their titles and users, which the next list
    // leaves out for job 2.
    QCOMPARE(tracker.compare({trackedJob(1, 3), trackedJob(2, 3)}).size(), 2);
    // The second job's list hides its name and user: it keeps its own, not the
    // first job's.
    PrintJobStatus hidden = trackedJob(2, 5);
    hidden.title.clear();
    hidden.user.clear();
    hidden.impressionsCompleted = 1;
    // Job 1 stands unchanged before the hidden one: it gives no event itself, but its title and
    // user are the values that could wrongly be carried over.
    const QList<TPBJobInformation> events = tracker.compare({trackedJob(1, 3), hidden});
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].EventKind, 2);
    QCOMPARE(events[0].Document, u"Auftrag 2"_s);
    QCOMPARE(events[0].UserName, u"anna"_s);
    QCOMPARE(events[0].PagesPrinted, 1);
}

void TestPBPrintersMonitor::testCreateMonitor() {
    TPBPrintersMonitor monitor;
    QVERIFY(monitor.printerCount() > 0);
    const QString expected =
        u"TPBPrintMonitor.CreateMonitor: index %1 is out of range. Valid indices are 0..%2."_s
            .arg(monitor.printerCount())
            .arg(monitor.printerCount() - 1);
    try {
        // The count is the first invalid index. With three printers the message names index 3 and
        // the range 0..2.
        monitor.CreateMonitor(monitor.printerCount());
        QFAIL("no exception");
    } catch (const EPBPrinterMonitorError& error) {
        QCOMPARE(error.message(), expected);
    }
    QVERIFY_THROWS_EXCEPTION(EPBPrinterMonitorError, monitor.CreateMonitor(-1));
    // The server may have other queues, so the position of this one is searched for rather than
    // assumed.
    int index = -1;
    for (int i = 0; i < monitor.printerCount(); ++i) {
        if (monitor.CreateMonitor(i).PrinterName == monitorQueue)
            index = i;
    }
    QVERIFY(index >= 0);
    const TPBJobInformation info = monitor.CreateMonitor(index);
    QCOMPARE(info.PrinterIndex, index);
    QCOMPARE(info.Port, u"file://"_s + vxtest::CupsTestServer::instance().outputFolder() + '/' +
                            monitorQueue + u".out"_s);
}

void TestPBPrintersMonitor::testJobsOnTheServer() {
    TPBPrintersMonitor monitor;
    QList<Recorded> recorded;
    // Events of other queues are dropped. The list is filled without a lock, which works only
    // because the callbacks arrive in the thread of the test object; the mainThread flag records
    // exactly that.
    const auto record = [&](const TPBJobInformation& info) {
        if (info.PrinterName == monitorQueue)
            recorded << Recorded{info.EventKind, info.JobId, info.Document,
                                 QThread::currentThread() == thread()};
    };
    // One function serves all three callbacks, so recorded holds the events in the order in which
    // they came.
    monitor.OnNewJob = record;
    monitor.OnJobChange = record;
    monitor.OnJobComplete = record;
    monitor.setActive(true);
    monitor.setActive(true); // still one poller: every event comes once
    QVERIFY(monitor.Active());
    vxtest::CupsTestServer::run(
        u"lp"_s, {u"-d"_s, monitorQueue, u"-t"_s, u"Erster"_s, u"-o"_s, u"raw"_s, m_file});
    vxtest::CupsTestServer::run(
        u"lp"_s, {u"-d"_s, monitorQueue, u"-t"_s, u"Zweiter"_s, u"-o"_s, u"raw"_s, m_file});
    // Each job is new once. A poll that meets a job still being spooled
    // reports its size as a change (kind 2) afterwards.
    const auto newJobs = [&recorded] {
        QList<Recorded> jobs;
        std::copy_if(recorded.cbegin(), recorded.cend(), std::back_inserter(jobs),
                     [](const Recorded& r) { return r.kind == 1; });
        return jobs;
    };
    // The macro keeps the event loop running while it waits, which lets the callbacks reach this
    // thread.
    QTRY_COMPARE_WITH_TIMEOUT(newJobs().size(), 2, 10000);
    // Three more polling intervals give a job reported twice the chance to show up before the
    // count is checked again.
    QTest::qWait(3 * TPBPrintersMonitor::PollIntervalMs);
    const QList<Recorded> jobs = newJobs();
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(QStringList({jobs[0].document, jobs[1].document}),
             QStringList({u"Erster"_s, u"Zweiter"_s}));
    // The queue is still stopped, so no job may have been reported as finished yet.
    QVERIFY(std::all_of(recorded.cbegin(), recorded.cend(),
                        [](const Recorded& r) { return r.kind == 1 || r.kind == 2; }));
    QVERIFY(jobs[0].mainThread && jobs[1].mainThread);

    vxtest::CupsTestServer::run(u"cupsenable"_s, {monitorQueue});
    // Once the queue runs, both jobs have to end with kind 6, once each: a third such event would
    // miss the exact count of 2.
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(recorded.cbegin(), recorded.cend(),
                                           [](const Recorded& r) { return r.kind == 6; }) == 2,
                             20000);
    for (const Recorded& r : std::as_const(recorded))
        QVERIFY(r.mainThread);
    // Stopped again so that the job sent below stays waiting and can be cancelled at the end.
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {monitorQueue});

    // Inactive, nothing more is reported.
    monitor.setActive(false);
    // Counted only after the monitor is off, so late events of the first two jobs do not disturb
    // the comparison.
    const qsizetype before = recorded.size();
    vxtest::CupsTestServer::run(u"lp"_s, {u"-d"_s, monitorQueue, u"-o"_s, u"raw"_s, m_file});
    QTest::qWait(3 * TPBPrintersMonitor::PollIntervalMs);
    QCOMPARE(recorded.size(), before);
    // Clears the waiting job, so that cleanupTestCase() removes a queue without leftovers.
    vxtest::CupsTestServer::run(u"cancel"_s, {u"-a"_s, monitorQueue});
}

VX_TEST_MAIN(TestPBPrintersMonitor)
#include "tst_PBPrintersMonitor.moc"
