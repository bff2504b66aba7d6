#include "capture/dirwatch/DirWatch.h"
#include "capture/dirwatch/DirWatchFilter.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "capture/dirwatch/ImportTodoList.h"

#include "ImportFixture.h"
#include "foundation/program/ProgramContext.h"
#include "tests/support/VxTestMain.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

// The import to-do list with its worker on a real archive (SQLite file or the
// private MariaDB server): how events of one file merge, which files the
// archive already holds, the rename rules on files whose dates `touch` set, a
// look-up that fails, an event that comes while the worker ends, and four
// threads adding events while the main thread takes entries. Then the file
// filter of watched folders with the fixture's document types.

class TestImportTodoWorker : public QObject, public vxtest::ImportFixture {
    Q_OBJECT
    std::unique_ptr<TImportTodoList> m_list;
    std::atomic<int> m_ready{0};

    // The list with the archive's settings for its worker.
    void newList() {
        m_list = std::make_unique<TImportTodoList>();
        m_list->OnArchiveConnection = [this] { return std::optional(m_settings); };
        m_list->OnTodoListReady = [this] { ++m_ready; };
    }
    // Waits until the worker has merged everything.
    void settle() {
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_list->ThreadRunning() && !m_list->GetInfo().contains("Ereignisliste"), 20000);
    }
    void archive(const QString& file, int docId) {
        m_db->execute("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME, APPLNAME, DOCTYPE, USERNAME) "
                      "VALUES (?, ?, ?, 'PDF', 'D', 'anna')",
                      {docId, QStringLiteral("Dok"), file});
    }
    QList<TImportTodoListObject> entries() {
        QList<TImportTodoListObject> result;
        int count = 0;
        while (std::unique_ptr<TImportTodoListObject> entry = m_list->GetFirstItem(true, count))
            result << *entry;
        return result;
    }
    // Sets the file's last access the given hours from now, as `touch` does.
    static void touchAccess(const QString& file, int hours) {
        const qint64 when = QDateTime::currentSecsSinceEpoch() + hours * 3600;
        QCOMPARE(QProcess::execute("touch", {"-a", "-d", "@" + QString::number(when), file}), 0);
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        setUpImport();
        m_ready = 0;
        newList();
    }
    void cleanup() {
        m_list.reset();
        dirWatch().Host = {};
        dirWatch().IgnoreFileList.reset();
        tearDownImport();
    }

    void testCreatedThenDeletedLeavesNothing() {
        const QString file = makeFile("a.pdf");
        m_list->BeginUpdate();
        m_list->AddEvent(ieCreated, 9, file);
        m_list->AddEvent(ieDeleted, 9, file);
        m_list->EndUpdate();
        settle();
        QCOMPARE(m_list->GetCount(), 0);
        QCOMPARE(m_ready.load(), 0);
    }

    void testCreatedAndModifiedThriceLeavesOneCreated() {
        const QString file = makeFile("a.pdf");
        m_list->BeginUpdate();
        m_list->AddEvent(ieCreated, 9, file);
        for (int i = 0; i < 3; ++i)
            m_list->AddEvent(ieModified, 9, file);
        m_list->EndUpdate();
        settle();
        const QList<TImportTodoListObject> left = entries();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].EventKind, int(ieCreated));
        QCOMPARE(left[0].FileName, file);
        QTRY_COMPARE(m_ready.load(), 1);
    }

    // A created file that is a document already goes; the look-up binds the
    // name, so a quote in it is just a character.
    void testArchivedFileIsDropped() {
        const QString archived = makeFile("O'Brien.pdf");
        const QString fresh = makeFile("neu.pdf");
        archive(archived, 2);
        m_list->AddEvent(ieCreated, 9, archived);
        m_list->AddEvent(ieCreated, 9, fresh);
        settle();
        const QList<TImportTodoListObject> left = entries();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].FileName, fresh);
        QCOMPARE(left[0].DocCount, 0);
        QCOMPARE(left[0].FirstDocId, -1);
    }

    void testRenameRules_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<int>("accessHours");
        QTest::addColumn<bool>("queued");
        QTest::newRow("ordinary rename") << "alt.pdf"
                                         << "neu.pdf" << false << 0 << false;
        QTest::newRow("editor's save of a new document") << "~WRL0001.tmp"
                                                         << "Brief.doc" << false << 0 << true;
        QTest::newRow("editor's save of a document") << "~WRL0001.tmp"
                                                     << "Brief.doc" << true << 0 << false;
        QTest::newRow("old file saved again") << "~WRL0001.tmp"
                                              << "Brief.doc" << false << 3 << false;
        QTest::newRow("tilde file, same extension, archived") << "~Brief.doc"
                                                              << "Brief.doc" << true << 0 << false;
        QTest::newRow("extension changed") << "Brief.txt"
                                           << "Brief.doc" << false << 0 << true;
    }
    void testRenameRules() {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(bool, archived);
        QFETCH(int, accessHours);
        QFETCH(bool, queued);
        const QString file = makeFile(newName);
        if (accessHours)
            touchAccess(file, accessHours);
        if (archived)
            archive(file, 5);
        m_list->AddEvent(ieRenamed, 9, file, m_files + oldName);
        settle();
        const QList<TImportTodoListObject> left = entries();
        QCOMPARE(left.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(left[0].EventKind, int(ieCreated));
            QCOMPARE(left[0].OldFileName, m_files + oldName);
        }
    }

    // The archive cannot answer: the event waits in the event list and the
    // failure is logged; the next event's worker merges both.
    void testFailedLookUpKeepsItsEvent() {
        const QString first = makeFile("a.pdf");
        const QString second = makeFile("b.pdf");
        m_db->execute("ALTER TABLE DOCUMENT RENAME TO DOCUMENT_WEG");
        m_list->AddEvent(ieCreated, 9, first);
        QVERIFY(m_list->WaitForThread(20000));
        QTRY_VERIFY(!m_list->ThreadRunning());
        QCOMPARE(m_list->GetCount(), 0);
        QVERIFY(m_list->GetInfo().contains("Ereignisliste (Rohdaten):\r\nerstellt : " + first));
        QVERIFY(errorLog().contains("TImportTodoListThread.Execute, Exception: "));

        m_db->execute("ALTER TABLE DOCUMENT_WEG RENAME TO DOCUMENT");
        m_list->AddEvent(ieCreated, 9, second);
        settle();
        const QList<TImportTodoListObject> left = entries();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left[0].FileName, first);
        QCOMPARE(left[1].FileName, second);
    }

    // The worker has taken its last event and is ending when the next event
    // comes: that event is merged all the same.
    void testEventWhileWorkerEndsIsMerged() {
        const QString first = makeFile("a.pdf");
        const QString second = makeFile("b.pdf");
        QSemaphore reached, release;
        std::atomic<bool> held{false};
        m_list->OnWorkerEnding = [&] {
            if (held.exchange(true))
                return;
            reached.release();
            release.acquire();
        };
        m_list->AddEvent(ieCreated, 9, first);
        QVERIFY(reached.tryAcquire(1, 20000));
        m_list->AddEvent(ieCreated, 9, second);
        release.release();
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(m_list->GetCount(), 2, 20000);
    }

    // Four threads add 5,000 events each while the main thread takes the
    // entries: none is lost, none comes twice.
    void testConcurrentEventsLoseNothing() {
        constexpr int threads = 4;
        constexpr int perThread = 5000;
        std::vector<std::thread> adders;
        for (int t = 0; t < threads; ++t)
            adders.emplace_back([this, t] {
                for (int i = 0; i < perThread; ++i)
                    m_list->AddEvent(ieNone, 6, QStringLiteral("/in/%1-%2.pdf").arg(t).arg(i));
            });
        QSet<QString> taken;
        int doubled = 0;
        QElapsedTimer timer;
        timer.start();
        while (taken.size() < threads * perThread && timer.elapsed() < 120000) {
            int count = 0;
            std::unique_ptr<TImportTodoListObject> entry = m_list->GetFirstItem(true, count);
            if (!entry) {
                QCoreApplication::processEvents();
                continue;
            }
            if (taken.contains(entry->FileName))
                ++doubled;
            taken.insert(entry->FileName);
        }
        for (std::thread& adder : adders)
            adder.join();
        settle();
        QCOMPARE(doubled, 0);
        QCOMPARE(taken.size(), threads * perThread);
        QCOMPARE(m_list->GetCount(), 0);
    }

    // ---- The file filter of watched folders, with the fixture's types

    void testFileFilter() {
        addType("PDF-Datei", ".pdf", "D");
        const QString pdf = makeFile("a.pdf");
        const QString other = makeFile("b.xyz");
        QVERIFY(DirWatchFileFilter(pdf, ieCreated));
        QVERIFY(DirWatchFileFilter(pdf, ieRenamed));
        QVERIFY(!DirWatchFileFilter(other, ieCreated));
        QVERIFY(!DirWatchFileFilter(m_files + "fehlt.pdf", ieCreated));
        QVERIFY(DirWatchFileFilter(m_files + "fehlt.pdf", ieDeleted));

        dirWatch().Host.SendToFileName = [&] { return pdf; };
        QVERIFY(!DirWatchFileFilter(pdf, ieCreated));
        QVERIFY(DirWatchFileFilter(pdf, ieRenamed));
        dirWatch().Host = {};

        dirWatch().Host.CurrentFileName = [&] { return pdf; };
        QVERIFY(!DirWatchFileFilter(pdf, ieCreated));
        dirWatch().Host = {};

        dirWatch().IgnoreFileList = std::make_shared<TDirWatchNotifyFileList>(5);
        dirWatch().IgnoreFileList->Add(pdf);
        QVERIFY(!DirWatchFileFilter(pdf, ieCreated));
        QVERIFY(DirWatchFileFilter(pdf, ieRenamed));
        QVERIFY(dirWatch().IgnoreFileList->Contains(pdf, false));
        dirWatch().IgnoreFileList.reset();

        m_config->AcceptorMachines = ".anderer.";
        QVERIFY(!DirWatchFileFilter(pdf, ieCreated));
        m_config->AcceptorMachines = "." + program().ComputerName + ".";
        QVERIFY(DirWatchFileFilter(pdf, ieCreated));

        m_config->DirWatchPath = m_files;
        QVERIFY(DirWatchAcceptsFile(pdf, ieCreated));
        m_config->DirWatchPath = m_dir.path();
        QVERIFY(!DirWatchAcceptsFile(pdf, ieCreated));
    }

    // The polling watcher's names: filtered, and never twice for one file.
    void testW95AddStrings() {
        addType("PDF-Datei", ".pdf", "D");
        makeFile("a.pdf");
        makeFile("b.xyz");
        m_list->W95AddStrings({"a.pdf", "b.xyz", "a.pdf"}, m_files);
        m_list->W95AddStrings({"a.pdf"}, m_files);
        const QList<TImportTodoListObject> left = entries();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].FileName, m_files + "a.pdf");
        QCOMPARE(left[0].EventKind, int(ieCreated));
        QCOMPARE(left[0].ImportSource, 9);
    }
};

VX_TEST_MAIN(TestImportTodoWorker)
#include "tst_ImportTodoWorker.moc"
