/*
 * Checks the rules of folder watching mostly through data tables: each slot ending in _data fills
 * rows, and Qt runs the slot of the same name once per row, which hands the values to one function
 * and compares the answer. Some rules read program-wide state instead of arguments, namely the
 * configuration and the ignore list. For these, init installs a fresh configuration before each
 * run and cleanup takes it away again, so no row depends on an earlier one. The to-do list is
 * tested here without its worker, by looking at its text while updating is held and at its log
 * file.
 */
#include "capture/dirwatch/DirWatch.h"
#include "capture/dirwatch/DirWatchFilter.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "capture/dirwatch/ImportTodoList.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QTemporaryDir>

// The rules of folder watching as tables: how an event merges with the entry
// of its file, how a rename is judged, the event words and display texts, the
// ignore list's eviction, the working time, the computers and watched
// folders, the to-do list's information text and log.

Q_DECLARE_METATYPE(TodoMerge)
Q_DECLARE_METATYPE(RenameJudgement)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestDirWatchRules : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The program holds this same object, so a field set here in a test is what the tested
    // functions then read.
    std::shared_ptr<TConfiguration> m_config;

private Q_SLOTS:
    void init() {
        m_config = std::make_shared<TConfiguration>(false);
        // QTemporaryDir gives its path without a closing slash, and the log test appends the bare
        // file name, so the slash has to be added here.
        m_config->CommonFilesPath = m_dir.path() + u'/';
        program().SetConfiguration(m_config);
    }
    // A failed QCOMPARE or QVERIFY leaves its test slot at once, so the global state is reset
    // here, where Qt gets to it after failures too.
    void cleanup() {
        program().SetConfiguration(nullptr);
        program().DeveloperModeActive = false;
        dirWatch().IgnoreFileList.reset();
        dirWatch().Host = {};
    }

    void testMergeTable_data() {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("entry");
        QTest::addColumn<TodoMerge>("result");
        // The loops step through the event codes as numbers and so rely on ieNone to ieRenamed
        // being consecutive. A new code outside that range would not be covered.
        for (int entry = ieNone; entry <= ieRenamed; ++entry)
            QTest::addRow("created over %d", entry)
                << int(ieCreated) << entry << TodoMerge::ReplaceEntry;
        // A modification never changes what is already queued: a created entry followed by three
        // modified events is still one created entry.
        for (int entry = ieNone; entry <= ieRenamed; ++entry)
            QTest::addRow("modified over %d", entry)
                << int(ieModified) << entry << TodoMerge::DropEvent;
        // The file came and went before anyone took the entry, so neither the entry nor the event
        // may remain. Over a modified or renamed entry the deletion has to be kept, as the file
        // existed before.
        QTest::newRow("deleted over created")
            << int(ieDeleted) << int(ieCreated) << TodoMerge::DropBoth;
        QTest::newRow("deleted over modified")
            << int(ieDeleted) << int(ieModified) << TodoMerge::EntryDeleted;
        QTest::newRow("deleted over renamed")
            << int(ieDeleted) << int(ieRenamed) << TodoMerge::EntryDeleted;
        QTest::newRow("deleted over deleted")
            << int(ieDeleted) << int(ieDeleted) << TodoMerge::JudgeEvent;
        QTest::newRow("deleted over handed over")
            << int(ieDeleted) << int(ieNone) << TodoMerge::JudgeEvent;
        QTest::newRow("renamed over created")
            << int(ieRenamed) << int(ieCreated) << TodoMerge::RenameEntry;
        QTest::newRow("renamed over modified")
            << int(ieRenamed) << int(ieModified) << TodoMerge::AddFurther;
        QTest::newRow("renamed over renamed")
            << int(ieRenamed) << int(ieRenamed) << TodoMerge::JudgeEvent;
        QTest::newRow("handed over over created")
            << int(ieNone) << int(ieCreated) << TodoMerge::JudgeEvent;
    }
    void testMergeTable() {
        QFETCH(int, event);
        QFETCH(int, entry);
        QFETCH(TodoMerge, result);
        // The order of arguments matters: created over deleted gives ReplaceEntry, but deleted
        // over created gives DropBoth.
        QCOMPARE(MergeTodoEvent(event, entry), result);
    }

    void testRenameJudgement_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("old");
        QTest::addColumn<std::optional<qint64>>("seconds");
        QTest::addColumn<RenameJudgement>("result");
        // One minute, far below the limit of 7200 seconds, so that in the rows using it only the
        // names decide.
        const std::optional<qint64> young = 60;
        QTest::newRow("same extension") << "/in/b.pdf"
                                        << "/in/a.pdf" << young << RenameJudgement::Ordinary;
        QTest::newRow("extension in other case")
            << "/in/b.PDF"
            << "/in/a.pdf" << young << RenameJudgement::Ordinary;
        // A leading tilde in the old name is enough for a look-up, even though both names end in
        // .doc.
        QTest::newRow("tilde file, young")
            << "/in/Brief.doc"
            << "/in/~WRL0001.doc" << young << RenameJudgement::LookUp;
        QTest::newRow("extension changed, young")
            << "/in/Brief.doc"
            << "/in/Brief.tmp" << young << RenameJudgement::LookUp;
        // Only the file name is searched for the tilde; otherwise each rename inside such a folder
        // would need a look-up.
        QTest::newRow("tilde in the folder only")
            << "/~in/b.pdf"
            << "/~in/a.pdf" << young << RenameJudgement::Ordinary;
        // The limit itself still counts as young: 7200 leads to the look-up, 7201 to ReSavedOld.
        QTest::newRow("7200 s exactly")
            << "/in/Brief.doc"
            << "/in/Brief.tmp" << std::optional<qint64>(7200) << RenameJudgement::LookUp;
        QTest::newRow("7201 s") << "/in/Brief.doc"
                                << "/in/Brief.tmp" << std::optional<qint64>(7201)
                                << RenameJudgement::ReSavedOld;
        // Without dates the file must not pass for an old one, so the names alone decide and the
        // tilde asks for the look-up.
        QTest::newRow("dates unknown")
            << "/in/Brief.doc"
            << "/in/~x.doc" << std::optional<qint64>() << RenameJudgement::LookUp;
    }
    void testRenameJudgement() {
        QFETCH(QString, file);
        QFETCH(QString, old);
        QFETCH(std::optional<qint64>, seconds);
        QFETCH(RenameJudgement, result);
        QCOMPARE(JudgeRenamedFile(file, old, seconds), result);
    }

    void testDisplayText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The event word is padded to nine characters, the length of "umbenannt", so that the
        // colons line up; a kind without a word gets nine blanks.
        QTest::newRow("handed over") << int(ieNone) << "         : /in/a.pdf";
        QTest::newRow("created") << int(ieCreated) << "erstellt : /in/a.pdf";
        QTest::newRow("deleted") << int(ieDeleted) << "gelöscht : /in/a.pdf";
        QTest::newRow("modified") << int(ieModified) << "geändert : /in/a.pdf";
        QTest::newRow("renamed") << int(ieRenamed)
                                 << "umbenannt: /in/a.pdf, umbenannt von: /in/~a.tmp";
        QTest::newRow("unknown") << 7 << "         : /in/a.pdf";
    }
    void testDisplayText() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Every row passes an old name, which shows that only the renamed kind prints it.
        QCOMPARE(TImportTodoListObject(kind, 9, "/in/a.pdf", "/in/~a.tmp").GetDisplayText(), text);
    }

    // The ignore list keeps the newest names; one added again moves first.
    void testIgnoreListEviction() {
        // With room for three, newest first, the list goes 1; 2 1; 3 2 1; then 1 moves up to give
        // 1 3 2, and adding 4 pushes out 2, leaving 4 1 3.
        TDirWatchNotifyFileList list(3);
        for (const char* name : {"/in/1", "/in/2", "/in/3", "/in/1", "/in/4"})
            list.Add(QString::fromLatin1(name));
        QCOMPARE(list.GetList(), (QStringList{"/in/4", "/in/1", "/in/3"}));
        QVERIFY(!list.Contains("/in/2", false));
        QVERIFY(list.Contains("/in/3", false));
        QVERIFY(!list.Contains("/IN/3", false));
        // Passing true removes the name that was found, so a query can use up its entry; the calls
        // with false leave the list as it was.
        QVERIFY(list.Contains("/in/3", true));
        QCOMPARE(list.GetList(), (QStringList{"/in/4", "/in/1"}));
        // A limit of 0 does not mean an empty list but falls back to 40 names.
        QCOMPARE(TDirWatchNotifyFileList(0).MaxCount(), 40);
    }

    void testWorkTime_data() {
        QTest::addColumn<double>("workTime");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("inTime");
        // The rows fit a whole part of 480 minutes after midnight, 08:00, and a fraction of 0.75
        // of a day, 18:00. Seconds are ignored and both limits are excluded: 08:00:59 is still
        // minute 480 and outside, 17:59:59 is minute 1079 and inside.
        QTest::newRow("08:00") << 480.75 << QTime(8, 0) << false;
        QTest::newRow("08:00:59") << 480.75 << QTime(8, 0, 59) << false;
        QTest::newRow("08:01") << 480.75 << QTime(8, 1) << true;
        QTest::newRow("17:59") << 480.75 << QTime(17, 59) << true;
        QTest::newRow("17:59:59") << 480.75 << QTime(17, 59, 59) << true;
        QTest::newRow("18:00") << 480.75 << QTime(18, 0) << false;
        QTest::newRow("night") << 480.75 << QTime(2, 0) << false;
        QTest::newRow("always at midnight") << -1.0 << QTime(0, 0) << true;
        QTest::newRow("always at noon") << -1.0 << QTime(12, 0) << true;
    }
    void testWorkTime() {
        QFETCH(double, workTime);
        QFETCH(QTime, now);
        QFETCH(bool, inTime);
        QCOMPARE(DirWatchIsWorkTime(workTime, now), inTime);
    }

    void testAcceptorMachines_data() {
        QTest::addColumn<QString>("machines");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<bool>("accepted");
        // An empty list of computers excludes nobody.
        QTest::newRow("empty") << ""
                               << "pc3" << true;
        QTest::newRow("first") << ".pc1.pc2."
                               << "pc1" << true;
        QTest::newRow("second, other case") << ".PC1.PC2."
                                            << "Pc2" << true;
        QTest::newRow("other") << ".pc1.pc2."
                               << "pc3" << false;
        // A name counts only with a dot on both sides: ".pc." does not occur in ".pc1.pc2.", and
        // "pc1" without dots matches nothing.
        QTest::newRow("part of a name") << ".pc1.pc2."
                                        << "pc" << false;
        QTest::newRow("without dots") << "pc1"
                                      << "pc1" << false;
    }
    void testAcceptorMachines() {
        QFETCH(QString, machines);
        QFETCH(QString, computer);
        QFETCH(bool, accepted);
        QCOMPARE(DirWatchAcceptsMachine(machines, computer), accepted);
    }

    void testWatchedFolder_data() {
        QTest::addColumn<bool>("subTrees");
        QTest::addColumn<QStringList>("dirList");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("watched");
        const QStringList none;
        // One folder is written with a closing slash and one without; both forms have to work.
        const QStringList two{"/daten/in", "/daten/scan/"};
        QTest::newRow("folder itself") << false << none << "/daten/in/a.pdf" << true;
        QTest::newRow("sub-folder without sub-trees")
            << false << none << "/daten/in/x/a.pdf" << false;
        QTest::newRow("other case") << false << none << "/Daten/in/a.pdf" << false;
        // With sub-trees on and no folders listed, any path passes, even one outside DirWatchPath.
        QTest::newRow("sub-trees, empty list") << true << none << "/anywhere/a.pdf" << true;
        QTest::newRow("listed folder") << true << two << "/daten/in/a.pdf" << true;
        QTest::newRow("below a listed folder") << true << two << "/daten/scan/x/y/a.pdf" << true;
        // Folders are compared by whole names, so /daten/in must not cover /daten/inbox.
        QTest::newRow("a name that begins alike") << true << two << "/daten/inbox/a.pdf" << false;
        QTest::newRow("unlisted") << true << two << "/daten/out/a.pdf" << false;
    }
    void testWatchedFolder() {
        QFETCH(bool, subTrees);
        QFETCH(QStringList, dirList);
        QFETCH(QString, file);
        QFETCH(bool, watched);
        m_config->DirWatchPath = "/daten/in/";
        m_config->WatchSubTrees = subTrees;
        m_config->DirWatchDirList = dirList;
        QCOMPARE(DirWatchInWatchedFolder(file), watched);
    }

    // The program's own files go on the ignore list only while it exists and
    // only for watched folders, before the file is written.
    void testAddIgnoredFile() {
        m_config->DirWatchPath = "/daten/in";
        // There is no ignore list yet, and the call has to cope with that.
        DirWatchAddIgnoredFile("/daten/in/a.pdf");
        dirWatch().IgnoreFileList = std::make_shared<TDirWatchNotifyFileList>(5);
        DirWatchAddIgnoredFile("/daten/in/a.pdf");
        DirWatchAddIgnoredFile("/daten/out/b.pdf");
        QCOMPARE(dirWatch().IgnoreFileList->GetList(), QStringList{"/daten/in/a.pdf"});
        // Now the configuration names only another computer, so the file is not noted although its
        // folder is watched.
        m_config->AcceptorMachines = ".niemand.";
        DirWatchAddIgnoredFile("/daten/in/c.pdf");
        QCOMPARE(dirWatch().IgnoreFileList->GetList(), QStringList{"/daten/in/a.pdf"});
    }

    // The information text: the entries, then the raw events under their
    // heading; the list without events shows no heading.
    void testGetInfo() {
        TImportTodoList list;
        QCOMPARE(list.GetInfo(), QString());
        list.BeginUpdate(); // keeps the events raw
        list.AddEvent(ieCreated, 9, "/in/a.pdf");
        list.AddEvent(ieRenamed, 9, "/in/b.pdf", "/in/~b.tmp");
        // No entries exist yet, so the text starts with the line break before the heading,
        // followed by the events in the order they were added.
        QCOMPARE(list.GetInfo(), QStringLiteral("\r\nEreignisliste (Rohdaten):\r\n"
                                                "erstellt : /in/a.pdf\r\n"
                                                "umbenannt: /in/b.pdf, umbenannt von: "
                                                "/in/~b.tmp\r\n"));
        QVERIFY(list.Updating());
        // As long as updating is held, adding events must not start the worker, which would merge
        // them away from the raw list.
        QVERIFY(!list.ThreadRunning());
    }

    void testLogOnlyInDeveloperMode() {
        const QString log = m_config->CommonFilesPath + "dwtodolist.log";
        TImportTodoList list;
        list.WriteLog("ohne");
        QVERIFY(!QFile::exists(log));
        program().DeveloperModeActive = true;
        list.WriteLog("Größe geprüft");
        const QString text = vxtest::fileText(log);
        // Only the end of the line is compared, since something else stands before the colon; the
        // umlauts must survive writing and reading.
        QVERIFY(text.endsWith(": Größe geprüft\r\n"));
        // The text logged before developer mode was on must be lost, not held back and written
        // later.
        QVERIFY(!text.contains("ohne"));
    }
};

VX_TEST_MAIN(TestDirWatchRules)
#include "tst_DirWatchRules.moc"
