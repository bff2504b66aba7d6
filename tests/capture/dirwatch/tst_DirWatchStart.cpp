#include "capture/dirwatch/DirWatch.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "capture/dirwatch/ImportTodoList.h"
#include "capture/dirwatch/PollingDirWatcher.h"

#include "ImportFixture.h"
#include "tests/support/VxTestMain.h"

#include <QPointer>

// Starting and stopping folder watching: the main window's monitor, the
// polling watcher where the monitor does not watch, the folder-watch service
// setting, the ignore list's lifetime; and the polling watcher on a real
// folder with the fixture's document types.

class TestDirWatchStart : public QObject, public vxtest::ImportFixture {
    Q_OBJECT
    std::unique_ptr<TImportTodoList> m_list;
    int m_monitorStarts = 0;
    int m_monitorStops = 0;

    void hostWithMonitor(bool starts) {
        dirWatch().Host.StartDirMonitor = [this, starts] {
            ++m_monitorStarts;
            return starts;
        };
        dirWatch().Host.StopDirMonitor = [this] { ++m_monitorStops; };
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        setUpImport();
        m_list = std::make_unique<TImportTodoList>();
        dirWatch().ImportTodoList = m_list.get();
        m_config->DirWatchPath = m_files;
        m_monitorStarts = m_monitorStops = 0;
    }
    void cleanup() {
        DirWatchStop();
        dirWatch().Host = {};
        dirWatch().ImportTodoList = nullptr;
        m_list.reset();
        tearDownImport();
    }

    void testStartAndStop_data() {
        QTest::addColumn<bool>("monitorStarts");
        QTest::addColumn<bool>("polling");
        QTest::newRow("monitor watches") << true << false;
        QTest::newRow("monitor fails, polling") << false << true;
    }
    void testStartAndStop() {
        QFETCH(bool, monitorStarts);
        QFETCH(bool, polling);
        m_config->MaxFileListCount = 7;
        hostWithMonitor(monitorStarts);
        DirWatchStart();
        DirWatchStart();
        QVERIFY(DirWatchRunning());
        QCOMPARE(m_monitorStarts, 1);
        QCOMPARE(dirWatch().Watcher != nullptr, polling);
        QVERIFY(dirWatch().IgnoreFileList);
        QCOMPARE(dirWatch().IgnoreFileList->MaxCount(), 7);
        const QPointer<TW95DirWatchThread> watcher = dirWatch().Watcher;
        DirWatchStop();
        DirWatchStop();
        QVERIFY(!DirWatchRunning());
        QCOMPARE(m_monitorStops, 1);
        QVERIFY(!dirWatch().IgnoreFileList);
        // The watcher ended within the wait and is gone.
        QVERIFY(!dirWatch().Watcher);
        QVERIFY(!watcher);
    }

    void testServiceWatchesInstead() {
        m_config->DirWatchDuvuvoZazudar = true;
        hostWithMonitor(true);
        DirWatchStart();
        QVERIFY(!DirWatchRunning());
        QCOMPARE(m_monitorStarts, 0);
        QVERIFY(!dirWatch().IgnoreFileList);
    }

    // Files there at the start are never queued; a new one is at the next
    // scan and imported in the main thread; one made again under the same
    // name is not queued again.
    void testPollingWatcher() {
        addType("PDF-Datei", ".pdf", "D");
        makeFile("alt.pdf");
        int batches = 0;
        bool mainThread = true;
        dirWatch().Host.BatchImportTodoList = [&] {
            ++batches;
            mainThread = mainThread && QThread::currentThread() == thread();
        };
        DirWatchStart();
        QVERIFY(dirWatch().Watcher);
        const QString fresh = makeFile("neu.pdf");
        QTRY_COMPARE_WITH_TIMEOUT(m_list->GetCount(), 1, 5000);
        QVERIFY(batches >= 1);
        QVERIFY(mainThread);
        int count = 0;
        QCOMPARE(m_list->GetFirstItem(true, count)->FileName, fresh);

        QVERIFY(QFile::remove(fresh));
        QTest::qWait(1500);
        makeFile("neu.pdf");
        QTest::qWait(2500);
        QCOMPARE(m_list->GetCount(), 0);
    }
};

VX_TEST_MAIN(TestDirWatchStart)
#include "tst_DirWatchStart.moc"
