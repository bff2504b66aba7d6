/*
 * Exercises an archive session end to end on SQLite files in a temporary folder: opening, closing,
 * reopening, switching the type database, the recent lists and the rules for pending edits. A case
 * calls start(), which builds the data module, the configuration and the window host, and then
 * drives the session that the host owns. Participants append their steps to the shared m_log, so
 * comparing that list checks both which steps ran and how they interleave between participants.
 * Cases clear the log when just the next action matters. Settings that the session should find at
 * its creation have to be in m_config before start().
 */
#include "mainwindow/session/ArchiveSession.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/session/SessionParticipant.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// A participant that writes each step it is called for into one shared log,
// with its name; it may keep the archive open or fail a step.
class LoggingParticipant : public SessionParticipant {
public:
    // The log is held by reference, so it must outlive the participant. Handing the same list to
    // several participants is what makes their relative order visible.
    LoggingParticipant(QString name, QStringList& log)
        : m_name(std::move(name))
        , m_log(log) {}
    bool mayClose = true;
    // Compared with the exact text that step() receives, such as "closed". Left unset it matches
    // no step, so a participant raises nothing by default.
    QString failIn; // the step that raises

    void ArchiveAboutToOpen() override { step(QStringLiteral("aboutToOpen")); }
    void ArchiveConnected() override { step(QStringLiteral("connected")); }
    void ArchiveNotOpened() override { step(QStringLiteral("notOpened")); }
    void ArchiveOpened() override { step(QStringLiteral("opened")); }
    void ArchiveShown() override { step(QStringLiteral("shown")); }
    bool ArchiveMayClose() override {
        // Logged before the answer is given, so a participant that refuses still appears in the
        // log.
        step(QStringLiteral("mayClose"));
        return mayClose;
    }
    void ArchiveClosing() override { step(QStringLiteral("closing")); }
    void ArchiveClosed() override { step(QStringLiteral("closed")); }
    void TypeDatabaseSwitched(bool NameChanged) override {
        // The flag becomes part of the step text, so a test reads it straight from the log. To
        // fail here, failIn needs the whole text, such as "types changed".
        step(NameChanged ? QStringLiteral("types changed") : QStringLiteral("types same"));
    }

private:
    void step(const QString& what) {
        // The entry is written before the exception is thrown, so the failing step shows in the
        // log too. For the name "grid" and the step "opened" it reads "grid:opened".
        m_log << m_name + u':' + what;
        if (what == failIn)
            throw Exception(QStringLiteral("Schritt ") + what + QStringLiteral(" misslungen"));
    }
    QString m_name;
    QStringList& m_log;
};

} // namespace

// Qt Test runs the private slots as cases, with init() before and cleanup() after each one. The
// helpers therefore stay in the plain private section, where they are not taken for tests.
class TestArchiveSession : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase() and shared by all cases, which work in their own folder m_dir.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the program context. A case may change the settings through this pointer before
    // or after start().
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Built on the data module, so it has to be destroyed before m_dm.
    std::unique_ptr<ControllerHost> m_host;
    QStringList m_log;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    ArchiveSession& session() const { return *m_host->session; }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }

    // The data module reads the settings anew: the case's are set after it.
    void start() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        // The host comes last, so that the session inside it is created with the case's settings
        // already in place. The case for recent archives depends on this.
        m_host = std::make_unique<ControllerHost>(*m_dm);
    }
    // The archive folder of the case with a copy of the template archive.
    QString archiveInFolder(const QString& name) const {
        QDir().mkpath(toNativePath(ArchiveFolder()));
        // The name is appended without a separator, so the folder path has to end in one.
        const QString target = toNativePath(ArchiveFolder()) + name;
        // QFile::copy() does not overwrite. A second call with the same name leaves the first copy
        // as it is and still returns its path, which lets a case open "a.vxp" twice.
        QFile::copy(path(QStringLiteral("archive.vxp")), target);
        return target;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        // If this check fails, Qt Test skips the cases, which could not run without the templates.
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        // One test object serves all cases, so entries of the previous case would otherwise
        // remain.
        m_log.clear();
    }
    void cleanup() {
        // The reverse of start(): the host uses the data module and goes first.
        m_host.reset();
        m_dm.reset();
        // The program context outlives the case and would otherwise keep hold of its settings.
        program().SetConfiguration(nullptr);
        // Checked after every case, so a dialog that no case had planned for makes it fail even
        // when its own checks passed.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // ---- Opening

    void testParticipantsTakePartInTheirOrder() {
        start();
        LoggingParticipant first(QStringLiteral("grid"), m_log);
        LoggingParticipant second(QStringLiteral("search"), m_log);
        session().AddParticipant(first);
        session().AddParticipant(second);
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QVERIFY(archive().IsConnected());
        // A step reaches both participants before the next step begins, in the order in which they
        // were added. The exact comparison also shows that no "notOpened" is sent on success.
        QCOMPARE(m_log, (QStringList{"grid:aboutToOpen", "search:aboutToOpen", "grid:connected",
                                     "search:connected", "grid:opened", "search:opened",
                                     "grid:shown", "search:shown"}));
        QCOMPARE(m_config->LastOpenedDocDB, path(QStringLiteral("archive.vxp")));
        QVERIFY(!session().ArchiveOpening());
        // Back at zero means that each wait cursor set during opening was taken away again.
        QCOMPARE(m_host->status.waitCursors, 0);

        // Opening another archive closes this one first.
        m_log.clear();
        // The path is the same as before, so even the archive that is already open is closed and
        // opened anew.
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        // Six entries cover the closing, three steps for two participants. What follows in the log
        // belongs to the second opening and is not compared here.
        QCOMPARE(m_log.mid(0, 6), (QStringList{"grid:mayClose", "search:mayClose", "grid:closing",
                                               "search:closing", "grid:closed", "search:closed"}));
    }

    void testFailedOpeningIsReportedToCallerAndParticipants() {
        start();
        LoggingParticipant participant(QStringLiteral("shell"), m_log);
        session().AddParticipant(participant);
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 session().OpenDocumentDatabase(path(QStringLiteral("fehlt.vxp"))));
        // "notOpened" takes the place of "connected" and the steps after it, so a participant that
        // prepared in "aboutToOpen" gets a counterpart to undo it.
        QCOMPARE(m_log, (QStringList{"shell:aboutToOpen", "shell:notOpened"}));
        QVERIFY(!archive().IsConnected());
        QVERIFY(!session().ArchiveOpening());
        QCOMPARE(m_host->status.waitCursors, 0);
    }

    void testStepThatRaisesEndsOpeningWithTheCursorBack() {
        start();
        LoggingParticipant participant(QStringLiteral("grid"), m_log);
        // "opened" comes after "connected", so the failure strikes when the connection already
        // stands. The case checks that the opening state and the wait cursor are still put back.
        participant.failIn = QStringLiteral("opened");
        session().AddParticipant(participant);
        QVERIFY_THROWS_EXCEPTION(
            Exception, session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp"))));
        QVERIFY(!m_log.contains(QStringLiteral("grid:shown")));
        QVERIFY(!session().ArchiveOpening());
        QCOMPARE(m_host->status.waitCursors, 0);
    }

    // ---- Closing

    void testAnyParticipantMayKeepTheArchiveOpen() {
        start();
        LoggingParticipant grid(QStringLiteral("grid"), m_log);
        LoggingParticipant editor(QStringLiteral("editor"), m_log);
        // The refusal sits in the middle, with one participant before and one after it.
        editor.mayClose = false;
        LoggingParticipant todo(QStringLiteral("todo"), m_log);
        for (SessionParticipant* participant :
             std::initializer_list<SessionParticipant*>{&grid, &editor, &todo})
            session().AddParticipant(*participant);
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        m_log.clear();
        QVERIFY(!session().CloseDocumentDatabase());
        QCOMPARE(m_log, (QStringList{"grid:mayClose", "editor:mayClose"}));
        QVERIFY(archive().IsConnected());

        editor.mayClose = true;
        m_log.clear();
        QVERIFY(session().CloseDocumentDatabase());
        QVERIFY(!archive().IsConnected());
        // The participant that was never asked the first time now takes part to the end.
        QVERIFY(m_log.contains(QStringLiteral("todo:closed")));
    }

    // Errors of closing are logged: the archive counts as closed and every
    // participant still hears that it closed.
    void testStepThatRaisesOnClosingIsLogged() {
        start();
        LoggingParticipant grid(QStringLiteral("grid"), m_log);
        // The failing participant is added first, so its exception comes before "search" has had
        // its turn.
        grid.failIn = QStringLiteral("closed");
        LoggingParticipant search(QStringLiteral("search"), m_log);
        session().AddParticipant(grid);
        session().AddParticipant(search);
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QVERIFY(session().CloseDocumentDatabase());
        QVERIFY(m_log.contains(QStringLiteral("search:closed")));
        // The text is the one that step() builds from the step's name, here "closed".
        QVERIFY(fileContent(ErrorLogFile()).contains("Schritt closed misslungen"));
    }

    void testReopenOpensTheSameArchive() {
        start();
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        // Added after the first opening, so the log holds the steps of the reopening alone.
        LoggingParticipant participant(QStringLiteral("grid"), m_log);
        session().AddParticipant(participant);
        session().ReopenDocumentDatabase();
        QVERIFY(archive().IsConnected());
        QCOMPARE(archive().DatabaseName(), path(QStringLiteral("archive.vxp")));
        QVERIFY(m_log.contains(QStringLiteral("grid:closed")));
        QVERIFY(m_log.contains(QStringLiteral("grid:shown")));
    }

    // ---- The type database

    void testTypeDatabaseFailureBringsThePreviousBack() {
        start();
        LoggingParticipant participant(QStringLiteral("grid"), m_log);
        session().AddParticipant(participant);
        session().OpenApplDatabase(path(QStringLiteral("types.apl")));
        QCOMPARE(m_log, QStringList{"grid:types changed"});
        QCOMPARE(m_config->LastOpenedApplDB, path(QStringLiteral("types.apl")));
        m_log.clear();
        // Unlike a missing archive, a missing type database raises nothing here; the session goes
        // back to the previous file.
        session().OpenApplDatabase(path(QStringLiteral("fehlt.apl")));
        QVERIFY(m_dm->ApplDatabase()->IsConnected());
        QCOMPARE(m_dm->ApplDatabase()->DatabaseName(), path(QStringLiteral("types.apl")));
        // The participants hear of the switch once, with the flag false because the name is again
        // that of "types.apl".
        QCOMPARE(m_log, QStringList{"grid:types same"});
    }

    // ---- The recent lists

    void testRecentArchivesKeepThreeOfTheArchiveFolder() {
        // Set before start(), since the session takes the list from the settings when it is
        // created.
        m_config->LastOpenedDBs = {QStringLiteral("alt.vxp")};
        start();
        QCOMPARE(session().RecentArchiveList().Entries(), QStringList{"alt.vxp"});
        // An archive outside the archive folder does not join.
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QCOMPARE(session().RecentArchiveList().Entries(), QStringList{"alt.vxp"});
        for (const char* name : {"a.vxp", "b.vxp", "c.vxp", "a.vxp"})
            session().OpenDocumentDatabase(archiveInFolder(QLatin1String(name)));
        // The newest comes first and three are kept. After a, b and c the list is c, b, a and
        // "alt.vxp" has dropped out; opening a again moves it to the front, giving a, c, b.
        QCOMPARE(session().RecentArchiveList().Entries(), (QStringList{"a.vxp", "c.vxp", "b.vxp"}));
        QMenu* menu = m_host->window.findChild<QMenu*>(QStringLiteral("MenuRecentArchives"));
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("a.vxp"));
    }

    void testRecentArchiveChosenOpensItOrSaysItIsGone() {
        start();
        // Of the two entries added below, "b.vxp" alone has a file; "weg.vxp" exists just in the
        // list.
        archiveInFolder(QStringLiteral("b.vxp"));
        session().AddLastOpenedArchive(QStringLiteral("b.vxp"));
        session().AddLastOpenedArchive(QStringLiteral("weg.vxp"));
        QMenu* menu = m_host->window.findChild<QMenu*>(QStringLiteral("MenuRecentArchives"));
        // Triggers the entry as a click would. A name that is missing from the menu fails the case
        // instead of passing unnoticed.
        const auto choose = [menu](const QString& name) {
            for (QAction* entry : menu->actions())
                if (entry->text() == name)
                    return entry->trigger();
            QFAIL(qPrintable(name));
        };
        choose(QStringLiteral("b.vxp"));
        QVERIFY(archive().IsConnected());
        const QString opened = toNativePath(ArchiveFolder()) + QStringLiteral("b.vxp");
        QCOMPARE(archive().DatabaseName(), opened);

        // The answer must be ready before the entry is triggered, because the message is shown
        // during that call.
        scriptedUi().answerNext(mrOk);
        choose(QStringLiteral("weg.vxp"));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.contains(QStringLiteral("weg.vxp")));
        // The missing archive leaves the open one in place.
        QCOMPARE(archive().DatabaseName(), opened);
    }

    void testRecentDocumentsGoWithTheArchive() {
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, "
                                            "FILENAME) VALUES (7, 'Brief', 'Brief', 'D', "
                                            "'/tmp/x.txt')")});
        start();
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        archive().SelectAllDocuments();
        QVERIFY(archive().LocateDocID(7));
        const int docID = 7;
        QMenu* menu = m_host->window.findChild<QMenu*>(QStringLiteral("MenuLastOpenedDocuments"));
        QVERIFY(!menu->isEnabled());
        // The call passes nothing but the ID, so the name "Brief" in the entry has to come from
        // the archive. The second call must not add a second entry.
        session().AddLastOpenedDocument(docID);
        session().AddLastOpenedDocument(docID);
        QCOMPARE(session().RecentDocumentList().Entries(),
                 QStringList{QString::number(docID) + QStringLiteral(": Brief")});
        QVERIFY(menu->isEnabled());
        // The action carries the ID as data, so a click need not take the entry's text apart.
        QCOMPARE(menu->actions().first()->data().toInt(), docID);

        QSignalSpy chosen(&session().RecentDocumentList(), &RecentDocuments::EntryChosen);
        // A click in the sub-menu reaches the menu it hangs in: heard there once.
        Q_EMIT m_host->menu("MainMenuFile")->triggered(menu->actions().first());
        QCOMPARE(chosen.size(), 1);

        QVERIFY(session().CloseDocumentDatabase());
        QVERIFY(session().RecentDocumentList().Entries().isEmpty());
        QVERIFY(!menu->isEnabled());
    }

    void testRecentDocumentsKeepTheNewestTen() {
        start();
        RecentDocuments& recent = session().RecentDocumentList();
        // Twelve entries go into a list of ten, so 1 and 2 fall out and 3 is the oldest. This list
        // runs from oldest to newest, the other way round from the recent archives.
        for (int id = 1; id <= 12; ++id)
            recent.Add(QStringLiteral("%1: Dokument").arg(id));
        QCOMPARE(recent.Entries().size(), 10);
        QCOMPARE(recent.Entries().first(), QStringLiteral("3: Dokument"));
        // An entry that is already there moves to the end, giving 3, 4, 6 to 12, 5, and the size
        // stays at ten.
        recent.Add(QStringLiteral("5: Dokument"));
        QCOMPARE(recent.Entries().last(), QStringLiteral("5: Dokument"));
        QCOMPARE(recent.Entries().size(), 10);
    }

    // ---- Rules many actions share

    void testPendingEditIsPostedOrStops() {
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, "
                                            "FILENAME) VALUES (7, 'Brief', 'Brief', 'D', "
                                            "'/tmp/x.txt')")});
        start();
        QVERIFY(session().PostPendingEdit()); // no archive: nothing to post
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        archive().SelectAllDocuments();
        QVERIFY(archive().LocateDocID(7));
        VxDataSet& query = *archive().QueryDoc();
        query.Edit();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Neu"));
        QVERIFY(session().PostPendingEdit());
        // Back in browse state, the query has no edit left open.
        QCOMPARE(query.State(), DataSetState::dsBrowse);
        QVERIFY(session().ActDocNewUpdate());
        // The answer depends on where the table's documents come from: true after the search for
        // all documents, false for this source.
        archive().SetDocTableSource(dtsDocArchive);
        QVERIFY(!session().ActDocNewUpdate());
    }

    void testCurrentFileTestIsKeptPerDocument() {
        start();
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QVERIFY(!session().CurrentFileExists()); // no document
        // The row is written straight into the file, so the session lets go of the archive first
        // and opens it again afterwards.
        QVERIFY(session().CloseDocumentDatabase());
        const QString file = path(QStringLiteral("brief.txt"));
        writeFile(file, "Brief");
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, "
                                            "FILENAME) VALUES (7, 'Brief', 'Brief', 'D', '%1')")
                                 .arg(file)});
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        archive().SelectAllDocuments();
        QVERIFY(archive().LocateDocID(7));
        // This call looks at the disk and keeps the answer. That is why removing the file changes
        // nothing until ForgetCurrentFile() forces a new look.
        QVERIFY(session().CurrentFileExists());
        QFile::remove(file);
        QVERIFY(session().CurrentFileExists()); // kept for the same document
        session().ForgetCurrentFile();
        QVERIFY(!session().CurrentFileExists());
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included here, after
// the class definition.
VX_TEST_MAIN_WIDGETS(TestArchiveSession)
#include "tst_ArchiveSession.moc"
