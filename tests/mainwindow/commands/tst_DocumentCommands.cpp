/*
 * Runs the document commands over a selection: opening, printing, previewing, editing, renaming
 * and the menus for detail and recent documents. Three recording neighbours stand for the
 * document-type runtime, the print engine and the record editor; they note the archive's current
 * DOCID as they are called, so the expected lists show which document each command worked on and
 * in what order. prepare sets these neighbours up, and start adds the commands on a fake selection
 * and opens the archive with its twenty letters. Tests then set answers and hooks, select, and run
 * an action. Tests of failures also check that title, window and wait cursor come back.
 */
#include "mainwindow/commands/DocumentCommands.h"

#include "CommandsFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/commands/DocumentActionHelpers.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/RecentDocuments.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace vxtest;

namespace {

// The document-type runtime: records "command:DOCID" (" ro" when read-only)
// and raises on the command named in failOn.
class RecordingDocTypes : public DocTypeServices {
public:
    // Set by prepare and not owned. Commands are logged under the archive's current document, so a
    // command that ran without first moving the archive there shows up with the wrong DOCID.
    TVxArchive* archive = nullptr;
    // One list for all calls, told apart by form: "open:5" is a command on a document, "open brief
    // 2.txt" one on a detail file, "preview:3" a preview.
    QStringList executed;
    QString failOn;
    // Runs after the entry was made, so the logged DOCID is the one from before the new search.
    std::function<void()> afterCommand; // a command that changes the search
    QString openWithProgram;            // empty: the dialog is cancelled
    ShellMenuChoice shellChoice = ShellMenuChoice::Nothing;
    // Runs before the choice is returned and stands for what the shell menu itself has done by
    // then, such as deleting the file.
    std::function<void()> onShellChoice;

    void Execute(const QString& CmdName, bool ReadOnly) override {
        // Raises before recording, so a failed command leaves no entry in executed.
        if (CmdName == failOn)
            throw Exception(QStringLiteral("Befehl fehlgeschlagen"));
        executed << CmdName + QLatin1Char(':') + QString::number(archive->CurrentDocID()) +
                        (ReadOnly ? QStringLiteral(" ro") : QString());
        if (afterCommand)
            afterCommand();
    }
    // Separated by a blank and not a colon, because no DOCID is involved; the current document is
    // merely the one whose folder was listed.
    void ExecuteAssociatedFileCommand(const QString& CmdName, const QString& FileName,
                                      bool) override {
        executed << CmdName + QLatin1Char(' ') + QFileInfo(FileName).fileName();
    }
    void PreviewDocument(bool) override {
        executed << QStringLiteral("preview:") + QString::number(archive->CurrentDocID());
    }
    bool HasOpenWithDialog() const override { return true; }
    // The program is written back in either case; an empty one also returns false, which is how a
    // cancelled dialog looks to the caller.
    bool ShowOpenWithDialog(QString& Program) override {
        Program = openWithProgram;
        return !Program.isEmpty();
    }
    ShellMenuChoice ShowShellContextMenu(const QString&, const QPoint&) override {
        if (onShellChoice)
            onShellChoice();
        return shellChoice;
    }
};

// The print engine: records its calls; the dialog answers from a list.
class RecordingPrintEngine : public CaptureServices {
public:
    TVxArchive* archive = nullptr;
    QStringList calls;
    // Taken from the front, one for each dialog. With none left the dialog answers mrCancel, so a
    // dialog too many ends the print run and shows in calls.
    QList<TModalResult> answers;
    // Keeps the last answer between documents until it is reset, so the command can see from an
    // earlier mrAll that it need not ask again.
    TModalResult modalResult = mrNone;
    int cancelAfter = 0; // the print progress is cancelled at this document (0: never)
    int failAt = 0;      // printing this document raises (0: never)
    // Counts attempts: it is raised before the check for failAt, so a document that fails is
    // counted too.
    int printed = 0;
    QString title; // the application title while a document prints
    // State of the main window at the latest print. It has to be taken during printing, since the
    // command enables the window again before a test can look.
    bool windowEnabled = true;
    QWidget* window = nullptr;

    bool HasPrintEngine() const override { return true; }
    // The lines the command writes go into the same list as the calls, so the expected lists hold
    // method names between the steps.
    void PrintExAddProtocolLine(const QString& Line) override { calls << Line; }
    TModalResult PrintExModalResult() const override { return modalResult; }
    void PrintExResetModalResult() override {
        calls << QStringLiteral("reset");
        modalResult = mrNone;
    }
    TModalResult PrintExShowModal() override {
        calls << QStringLiteral("dialog");
        modalResult = answers.isEmpty() ? mrCancel : answers.takeFirst();
        return modalResult;
    }
    void PrintExSetPrintFileName(const QString& FileName) override {
        calls << QStringLiteral("file ") + QFileInfo(FileName).fileName();
    }
    void PrintSeparatorBeforeJob() override { calls << QStringLiteral("before job"); }
    void PrintSeparatorBeforeDoc() override { calls << QStringLiteral("before doc"); }
    void PrintSeparatorAfterJob() override { calls << QStringLiteral("after job"); }
    void PrintExSetDocumentCounter(int Number, int Count) override {
        calls << QStringLiteral("%1/%2").arg(Number).arg(Count);
    }
    // Title and window state are stored before the failure is raised, so
    // testTitleWindowAndCursorComeBackAfterAnError can still read them.
    void PrintCurrentDocument() override {
        ++printed;
        title = QApplication::applicationDisplayName();
        windowEnabled = window->isEnabled();
        if (printed == failAt)
            throw Exception(QStringLiteral("Drucker fehlt"));
        calls << QStringLiteral("print ") + QString::number(archive->CurrentDocID());
    }
    bool PrintCancelled() const override { return printed == cancelAfter; }
    void PrintExFinishPrintJob() override { calls << QStringLiteral("finish"); }
};

// The record editor: the user types a remark and answers.
class FakeRecordEditor : public RecordEntryServices {
public:
    TVxArchive* archive = nullptr;
    TModalResult answer = mrOk;
    // Empty means that the user leaves the remark alone; then neither the field nor the flag in
    // the answer is touched.
    QString remark;
    QStringList calls;
    // Read whenever the actions are updated, so it may be set after start as long as an update
    // follows.
    bool versionDialog = false;

    bool HasRecordEditor() const override { return true; }
    bool HasDocVersDialog() const override { return versionDialog; }
    // Writes straight into the current record of the query and leaves it to the command to store
    // or drop the change, depending on the answer. The caption keeps its "&", which must not show
    // up in the protocol line.
    DocumentEditAnswer EditCurrentDocument() override {
        calls << QStringLiteral("edit");
        DocumentEditAnswer result;
        result.Result = answer;
        if (!remark.isEmpty()) {
            archive->QueryDoc()->FieldByName(QStringLiteral("LASTREMARK")).SetAsString(remark);
            result.LastRemarkChanged = true;
            result.LastRemarkCaption = QStringLiteral("Letzte &Bemerkung");
        }
        return result;
    }
    void UnbindRecordEditor() override { calls << QStringLiteral("unbind"); }
};

// The text ends in a line break because the configured ErrorMessage is appended to it directly.
const QString LockedText =
    QStringLiteral("Das Dokument ist gesperrt, der Befehl darf derzeit nicht ausgeführt werden.\n");

} // namespace

// One object serves all tests; start and prepare replace the neighbours and the commands for each
// data row, so nothing recorded in one row is seen in the next.
class TestDocumentCommands : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<RecordingPrintEngine> m_print;
    std::shared_ptr<FakeRecordEditor> m_editor;
    CommandsCase m_case;
    DocumentCommands* m_commands = nullptr; // a child of the host window

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return m_case.archive(); }

    // The data module with its recording neighbours, and the host.
    TDModul& prepare() {
        // Has to come first: the data module, its archive and the host window that the lines below
        // use belong to the started case.
        TDModul& dm = m_case.start(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_print = std::make_shared<RecordingPrintEngine>();
        m_editor = std::make_shared<FakeRecordEditor>();
        dm.SetDocTypes(m_docTypes);
        dm.SetCapture(m_print);
        dm.SetRecordEntry(m_editor);
        // The neighbours get plain pointers into the data module and the window. They are renewed
        // for each case, and cleanup leaves the old ones unused after the case has stopped.
        m_docTypes->archive = dm.DocArchive();
        m_print->archive = dm.DocArchive();
        m_editor->archive = dm.DocArchive();
        m_print->window = &m_case.window();
        return dm;
    }
    // The commands on the fake selection, on the case's open archive.
    void start() {
        // Tests that need the real grid call prepare and build the rest themselves, because here
        // the commands are tied to the fake selection.
        prepare();
        m_commands = new DocumentCommands(m_case.window(), m_case.session(), m_case.actions(),
                                          m_case.status(), m_case.selection);
        m_commands->CreateActions(m_case.menus());
        // Joined to the session before the archive is opened, so that the commands hear of the
        // opening like any later change.
        m_case.session().AddParticipant(*m_commands);
        QVERIFY(m_case.open(path(QStringLiteral("archive.vxp"))));
    }
    void select(const QList<int>& docIDs) { m_case.select(docIDs); }
    // Updates the actions first, so that the one to run is enabled for the present selection.
    // Settings and answers have to be in place before this call.
    void run(const char* action) {
        m_commands->UpdateDocumentActions();
        QVERIFY(m_case.actions().ExecuteAction(QLatin1String(action)));
    }
    QStringList recentDocuments() const { return m_case.session().RecentDocumentList().Entries(); }
    // The first column of the statement's rows on the archive, joined by "|".
    QString archiveValue(const QString& sql) const {
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    // Counts in the database file, so the result is 1 while the record exists there and 0 once it
    // has really been deleted.
    int documentCount(int docID) const {
        return archiveValue(
                   QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = %1").arg(docID))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Letters: files with open, print and preview, a command of their own.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral(
                 "INSERT INTO APPL (APPLNAME, DOCTYPE, VISIBLECMDS, DOCPREVIEW, FILEEXT) "
                 "VALUES ('Brief', 'D', 'NOPL', 'G', 'txt')"),
             QStringLiteral("INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, VISIBLE) VALUES "
                            "('Brief', 'open', 'Öffnen', 'T'), ('Brief', 'Print', 'Drucken', "
                            "'T'), ('Brief', 'pdf', 'Als PDF', 'T')")});
        // Letters stamp themselves after their fields were edited.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral(
                 "INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, VISIBLE, EXECEVENT) "
                 "VALUES ('Brief', 'stempel', 'Stempel', 'F', 'AfterEditDBFields')"),
             QStringLiteral("UPDATE APPL SET HASEXECEVENT = 'T' WHERE APPLNAME = 'Brief'")});
    }

    // Twenty letters, DOCID 1 to 20, each with its file; letter 3 is "gesperrt".
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = vxtest::caseConfiguration(m_dir->path());
        QStringList rows;
        // Twenty letters are enough to pass both limits under test: the warning from 15 documents
        // and the list of recent documents, which holds 10.
        for (int id = 1; id <= 20; ++id) {
            const QString file = path(QStringLiteral("brief %1.txt").arg(id));
            QVERIFY(writeFile(file, "Sehr geehrte Damen und Herren"));
            // The first arg fills both places marked %1, the second call path and state: id 3
            // gives (3, 'Brief 3', 'Brief', 'D', '.../brief 3.txt', 'gesperrt', 'anna'). The state
            // has no effect until a test sets LockedDocuments, so letter 3 runs like the others
            // elsewhere.
            rows << QStringLiteral("(%1, 'Brief %1', 'Brief', 'D', '%2', '%3', 'anna')")
                        .arg(id)
                        .arg(file, id == 3 ? QStringLiteral("gesperrt") : QString());
        }
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "STATE, USERNAME) VALUES ") +
             rows.join(QStringLiteral(", "))});
    }

    void cleanup() {
        // The launcher is program-wide, and the tests install lambdas that refer to their own
        // local variables. It has to be taken out here, or a later start of a program would write
        // to a list that no longer exists.
        setProgramLauncher({});
        // The case stops before the pointer is cleared and the folder removed, because the archive
        // in that folder is open until then.
        m_case.stop();
        m_commands = nullptr;
        program().SetConfiguration(nullptr);
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The actions and the session

    // admin.ini [View] MenuAssociateFiles shows "De&tail-Dokumente", read when
    // the window is made.
    void testDetailDocumentsMenuFollowsTheSetting_data() {
        QTest::addColumn<bool>("menuAssociateFiles");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void testDetailDocumentsMenuFollowsTheSetting() {
        QFETCH(bool, menuAssociateFiles);
        // Set before start, since the setting is read only while the menus are being made.
        m_config->MenuAssociateFiles = menuAssociateFiles;
        start();
        QMenu* details = m_case.window().findChild<QMenu*>(QStringLiteral("MDocAssociatedSubMenu"));
        QVERIFY(details);
        // Asks the menu's action and not the menu: the visibility of a QMenu itself only tells
        // whether it is popped up at the moment.
        QCOMPARE(details->menuAction()->isVisible(), menuAssociateFiles);
        QCOMPARE(details->title(), QStringLiteral("De&tail-Dokumente"));
    }

    // Showing or closing the archive and switching the type database bring
    // the document actions up to date.
    void testDocumentActionsFollowTheSession_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("archive shown") << QStringLiteral("open");
        QTest::newRow("archive closed") << QStringLiteral("close");
        QTest::newRow("type database switched") << QStringLiteral("types");
    }
    void testDocumentActionsFollowTheSession() {
        QFETCH(QString, step);
        start();
        select({1});
        // start has already opened the archive, so it is closed first; only then is the opening
        // below a real change for the session.
        if (step == QLatin1String("open"))
            QVERIFY(m_case.session().CloseDocumentDatabase());
        // Switched off by hand, so finding the action enabled at the end proves that the session's
        // step made the commands update it.
        m_case.actions().SetActionEnabled(QStringLiteral("ActDocOpen"), false);
        if (step == QLatin1String("open"))
            m_case.session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        else if (step == QLatin1String("close"))
            QVERIFY(m_case.session().CloseDocumentDatabase());
        else
            m_case.session().OpenApplDatabase(path(QStringLiteral("types.apl")));
        QVERIFY(m_case.actions().IsActionEnabled(QStringLiteral("ActDocOpen")));
    }

    // "Ve&rsion archivieren..." (the delete commands' action) follows the
    // type and needs the record editor's version dialog.
    void testNewVersionNeedsTheVersionDialog_data() {
        QTest::addColumn<bool>("versionDialog");
        QTest::newRow("dialog there") << true;
        QTest::newRow("dialog not built") << false;
    }
    void testNewVersionNeedsTheVersionDialog() {
        QFETCH(bool, versionDialog);
        start();
        m_editor->versionDialog = versionDialog;
        // Takes the place of the action that the delete commands would add; they are not part of
        // this case, and the update needs an action of this name to act on.
        m_case.actions().Add(QStringLiteral("ActDocVersNew"), QStringLiteral("Version"),
                             [](QObject*) {});
        select({1});
        m_commands->UpdateDocumentActions();
        QCOMPARE(m_case.actions().IsActionEnabled(QStringLiteral("ActDocVersNew")), versionDialog);
    }

    // ---- The run over the selection

    void testWarningFromTheConfiguredCount_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer"); // to the warning, when it shows
        QTest::addColumn<bool>("warned");
        QTest::addColumn<int>("opened");
        // No box is expected here, so the test scripts no answer and mrNone is only a filler.
        QTest::newRow("14 run without a warning") << 14 << int(mrNone) << false << 14;
        QTest::newRow("15 warn, OK runs") << 15 << int(mrOk) << true << 15;
        QTest::newRow("15 warn, Cancel ends") << 15 << int(mrCancel) << true << 0;
    }
    void testWarningFromTheConfiguredCount() {
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(bool, warned);
        QFETCH(int, opened);
        start();
        // The rows are written for a limit of 15; this makes a changed default fail here and not
        // in the middle of the run.
        QCOMPARE(m_config->WarningExecuteCount, 15);
        QList<int> docIDs;
        for (int id = 1; id <= selected; ++id)
            docIDs << id;
        // An answer is queued only when the box is due; a box without one would show in cleanup's
        // count of unexpected calls.
        if (warned)
            scriptedUi().answerNext(answer);
        select(docIDs);
        run("ActDocOpen");
        QCOMPARE(scriptedUi().shown().size(), warned ? 1 : 0);
        if (warned) {
            const MessageRequest& box = scriptedUi().shown().first().request;
            QCOMPARE(box.text, QStringLiteral("Das gleichzeitige Öffnen von 15 Dokumenten kann "
                                              "eventuell eine lange Zeit dauern und verursachen, "
                                              "dass der Computer langsam reagiert.\nMöchten Sie "
                                              "den Vorgang fortsetzen?"));
            QCOMPARE(box.helpContext, 90008);
        }
        QCOMPARE(m_docTypes->executed.size(), opened);
        // The list of recent documents stops at ten: 14 opened give 10 entries, and a run
        // cancelled at the warning gives none.
        QCOMPARE(recentDocuments().size(), qMin(opened, 10));
    }

    // The documents the grid means, each once in the grid's order, whatever
    // the query repeats: the grid and the commands together.
    void testEachDocumentOnceInGridOrder_data() {
        QTest::addColumn<QList<int>>("docIDs"); // the rows of the query, by DOCID
        QTest::addColumn<QStringList>("executed");
        QTest::newRow("a document twice side by side runs once")
            << QList<int>{2, 2, 4} << QStringList{QStringLiteral("pdf:2"), QStringLiteral("pdf:4")};
        QTest::newRow("apart it runs once too")
            << QList<int>{2, 4, 2} << QStringList{QStringLiteral("pdf:2"), QStringLiteral("pdf:4")};
    }
    void testEachDocumentOnceInGridOrder() {
        QFETCH(QList<int>, docIDs);
        QFETCH(QStringList, executed);
        // Uses prepare and not start because the selection must come from the real grid here. The
        // grid joins the session before the archive is opened, so that it receives the archive's
        // rows.
        TDModul& dm = prepare();
        auto* grid = new DocumentGridController(m_case.window(), m_case.session(), m_case.actions(),
                                                m_case.status());
        m_case.session().AddParticipant(*grid);
        m_commands = new DocumentCommands(m_case.window(), m_case.session(), m_case.actions(),
                                          m_case.status(), *grid);
        m_commands->CreateActions(m_case.menus());
        QVERIFY(m_case.open(path(QStringLiteral("archive.vxp"))));
        QStringList parts;
        for (int id : docIDs)
            parts << QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = %1").arg(id);
        // UNION ALL keeps repeated rows where a plain UNION would merge them: {2, 4, 2} yields
        // three rows with letter 2 at both ends.
        archive().ExecuteQueryDoc(parts.join(QStringLiteral(" UNION ALL ")), semOpen);
        QTreeView& view = *grid->Grid();
        QCOMPARE(view.model()->rowCount(), docIDs.size());
        // Selected from the bottom up: the grid's order counts.
        archive().QueryDoc()->SetRecNo(1);
        // Moves the type database to the type of the current document, whose commands the menu is
        // about to list.
        dm.ApplDatabase()->LocateCurrDocAppl();
        for (int row : {2, 1, 0})
            view.selectionModel()->select(view.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Fills the menu by hand, as no menu is opened in the test; its single entry is the "pdf"
        // command.
        m_commands->MDocOtherCmdsGetData();
        QMenu* commands = m_case.window().findChild<QMenu*>(QStringLiteral("MDocOtherCmds"));
        QCOMPARE(commands->actions().size(), 1);
        commands->actions().first()->trigger();
        QCOMPARE(m_docTypes->executed, executed);
    }

    // A command that searches anew (in another order, without one of the
    // documents) shifts nothing: the documents selected at the start run, in
    // their order, and one no longer found is skipped.
    void testRunKeepsTheSelectionOfItsStart() {
        start();
        // Puts 5, 6 and 7 in ascending order, so that the later search differs both in order and
        // in content.
        archive().ExecuteQueryDoc(
            QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID IN (5, 6, 7) ORDER BY DOCID"),
            semOpen);
        select({5, 6, 7});
        // Traced: "pdf" runs on 5, then the query holds 8, 7, 5. Letter 6 is no longer found and
        // is skipped, 7 is found at its new place, and 8, which was never selected, must not run.
        m_docTypes->afterCommand = [this] {
            archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID IN (7, "
                                                     "5, 8) ORDER BY DOCID DESC"),
                                      semOpen);
        };
        m_commands->MDocOtherCmdsGetData();
        QMenu* commands = m_case.window().findChild<QMenu*>(QStringLiteral("MDocOtherCmds"));
        QCOMPARE(commands->actions().size(), 1);
        commands->actions().first()->trigger();
        QCOMPARE(m_docTypes->executed,
                 (QStringList{QStringLiteral("pdf:5"), QStringLiteral("pdf:7")}));
    }

    void testLockedDocument_data() {
        QTest::addColumn<QList<int>>("docIDs");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("executed");
        const int okCancel = int(mbOKCancel);
        // Letter 3 is the locked one and stands in the middle, so the entry for 4 tells whether
        // the run went on after the box.
        QTest::newRow("OK skips it")
            << QList<int>{2, 3, 4} << int(mrOk) << okCancel
            << QStringList{QStringLiteral("open:2"), QStringLiteral("open:4")};
        QTest::newRow("Cancel ends the run") << QList<int>{2, 3, 4} << int(mrCancel) << okCancel
                                             << QStringList{QStringLiteral("open:2")};
        // With one document there is no rest of the run to cancel, so the box offers OK alone.
        QTest::newRow("one document offers only OK")
            << QList<int>{3} << int(mrOk) << int(mbOK) << QStringList();
    }
    void testLockedDocument() {
        QFETCH(QList<int>, docIDs);
        QFETCH(int, answer);
        QFETCH(int, buttons);
        QFETCH(QStringList, executed);
        start();
        // Ties the state "gesperrt" to the open action, whose name is written in lower case
        // between dots. It takes effect although it is set after start, because the lock is looked
        // up when the command runs.
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.actdocopen.")};
        m_config->ErrorMessage = QStringLiteral("Bitte an Herrn Huber wenden.");
        scriptedUi().answerNext(answer);
        select(docIDs);
        run("ActDocOpen");
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().first().request;
        QCOMPARE(box.text, LockedText + m_config->ErrorMessage);
        QCOMPARE(int(box.buttons), buttons);
        QCOMPARE(m_docTypes->executed, executed);
    }

    // The lock names the print action only, so the preview of the same letter 3 must run and show
    // no box.
    void testLockOfAnotherActionLetsItRun() {
        start();
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.actdocprint.")};
        select({3});
        run("ActDocPreview");
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("preview:3")});
    }

    // ---- The print run of the print engine

    void testPrintRun_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<QStringList>("calls");
        // This line is expected once for each document reached, right before the dialog or, after
        // "&Alle", before the file name is set.
        const QString run = QStringLiteral("TFormVxMain.ExecuteSelectedDocuments");
        const QStringList head{QStringLiteral("TFormVxMain.ActDocPrintExecute"),
                               QStringLiteral("reset"), run, QStringLiteral("dialog")};
        // The dialog appears once. For documents 2 and 3 of the run the command sets the file name
        // itself in place of the dialog, and the separator after the job comes once, after the
        // last document.
        QTest::newRow("\"&Alle\" prints the rest without dialogs")
            << QList<int>{mrAll} << 0
            << head + QStringList{QStringLiteral("before job"),
                                  QStringLiteral("before doc"),
                                  QStringLiteral("1/3"),
                                  QStringLiteral("print 1"),
                                  run,
                                  QStringLiteral("file brief 2.txt"),
                                  QStringLiteral("before doc"),
                                  QStringLiteral("2/3"),
                                  QStringLiteral("print 2"),
                                  run,
                                  QStringLiteral("file brief 4.txt"),
                                  QStringLiteral("before doc"),
                                  QStringLiteral("3/3"),
                                  QStringLiteral("print 4"),
                                  QStringLiteral("after job"),
                                  QStringLiteral("finish")};
        // Letter 1 is printed, then the dialog returns for letter 2 and is cancelled. "finish"
        // still follows, but the separator after the job does not.
        QTest::newRow("OK asks again, cancel ends")
            << QList<int>{mrOk, mrCancel} << 0
            << head + QStringList{QStringLiteral("before job"),
                                  QStringLiteral("before doc"),
                                  QStringLiteral("1/3"),
                                  QStringLiteral("print 1"),
                                  run,
                                  QStringLiteral("dialog"),
                                  QStringLiteral("finish")};
        // The cancellation is seen after the first document has printed. As with the cancelled
        // dialog, the job is finished without its closing separator.
        QTest::newRow("cancelled in the progress")
            << QList<int>{mrAll} << 1
            << head + QStringList{QStringLiteral("before job"), QStringLiteral("before doc"),
                                  QStringLiteral("1/3"), QStringLiteral("print 1"),
                                  QStringLiteral("finish")};
    }
    void testPrintRun() {
        QFETCH(QList<int>, answers);
        QFETCH(int, cancelAfter);
        QFETCH(QStringList, calls);
        start();
        m_config->UsePrintEx = true;
        m_print->answers = answers;
        m_print->cancelAfter = cancelAfter;
        const QString title = QApplication::applicationDisplayName();
        // Leaving out letter 3 keeps the DOCID apart from the place in the run: the third document
        // is "3/3" but "print 4".
        select({1, 2, 4});
        run("ActDocPrint");
        QCOMPARE(m_print->calls, calls);
        // Recorded by the engine during printing; the line below checks that the former title is
        // back afterwards.
        QCOMPARE(m_print->title, QStringLiteral("Drucken..."));
        QCOMPARE(QApplication::applicationDisplayName(), title);
        QVERIFY(m_case.window().isEnabled());
        QCOMPARE(m_case.status().waitCursors, 0);
    }

    // The second of three documents fails after the first was printed, so the run breaks off with
    // everything switched over: title, window and cursor.
    void testTitleWindowAndCursorComeBackAfterAnError() {
        start();
        m_config->UsePrintEx = true;
        m_print->answers = {mrAll};
        m_print->failAt = 2;
        const QString title = QApplication::applicationDisplayName();
        select({1, 2, 4});
        bool raised = false;
        try {
            run("ActDocPrint");
        } catch (const Exception&) {
            // Noted in a flag so that the checks after the block run in any case and a run without
            // an exception fails the test.
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(!m_print->windowEnabled); // "&Alle" ran with the window disabled
        QCOMPARE(QApplication::applicationDisplayName(), title);
        QVERIFY(m_case.window().isEnabled());
        QCOMPARE(m_case.status().waitCursors, 0);
        // The print job is closed even when a document raises, as the last call of all.
        QCOMPARE(m_print->calls.last(), QStringLiteral("finish"));
    }

    // The same promise as for printing, for a plain command that fails on the first of two
    // documents. It calls the command directly, so the exception reaches the macro.
    void testCommandErrorRestoresTheTitle() {
        start();
        m_docTypes->failOn = QStringLiteral("open");
        const QString title = QApplication::applicationDisplayName();
        select({1, 2});
        QVERIFY_THROWS_EXCEPTION(Exception, m_commands->ExecuteSelectedDocuments(ackOpen));
        QCOMPARE(QApplication::applicationDisplayName(), title);
        QVERIFY(m_case.window().isEnabled());
        QCOMPARE(m_case.status().waitCursors, 0);
    }

    // One dialog covers the whole selection: OK prints both letters through the type's own
    // command, logged as "print" although the type database spells it "Print".
    void testPrintWithoutEngineAsksForThePrinter_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("executed");
        QTest::newRow("OK prints")
            << int(mrOk) << QStringList{QStringLiteral("print:1"), QStringLiteral("print:2")};
        QTest::newRow("cancel prints nothing") << int(mrCancel) << QStringList();
    }
    void testPrintWithoutEngineAsksForThePrinter() {
        QFETCH(int, answer);
        QFETCH(QStringList, executed);
        start();
        m_config->UsePrintEx = true; // no engine: the desktop's dialog all the same
        bool printDialog = false;
        // The handler is given the real dialog and returns the modal result. It refers to a local
        // variable, which is fine as it runs within the run call below.
        scriptedUi().answerNextDialog([&printDialog, answer](QWidget& dialog) {
            printDialog = dialog.inherits("QPrintDialog");
            return answer;
        });
        // Puts the base services, which have no print engine, in place of the recording one. run
        // updates the actions afterwards, so they already follow the new services.
        m_case.dm->SetCapture(std::make_shared<CaptureServices>());
        select({1, 2});
        run("ActDocPrint");
        QVERIFY(printDialog);
        QCOMPARE(m_docTypes->executed, executed);
    }

    // ---- The record editor

    void testEditRecord_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("executed");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("stored"); // LASTREMARK afterwards
        // The index is updated while the editor is still bound to the record, and unbinding comes
        // last. It also comes after a cancelled edit, where the index is left alone.
        const QStringList edited{QStringLiteral("edit"), QStringLiteral("index"),
                                 QStringLiteral("unbind")};
        // Two protocol rows are expected, joined by the bar: the edit itself, then the remark
        // under its caption with the "&" removed.
        QTest::newRow("OK indexes, posts, writes the protocol and runs the event's command")
            << int(mrOk) << QStringLiteral("Erledigt") << edited
            << QStringList{QStringLiteral("stempel:2")}
            << QStringLiteral("Datensatz bearbeitet|Letzte Bemerkung: Erledigt")
            << QStringLiteral("Erledigt");
        QTest::newRow("OK without a new remark")
            << int(mrOk) << QString() << edited << QStringList{QStringLiteral("stempel:2")}
            << QStringLiteral("Datensatz bearbeitet") << QString();
        // The editor had already put the remark into the record, so an empty stored value proves
        // that the command took the change back. No event command runs either.
        QTest::newRow("Cancel drops the edit")
            << int(mrCancel) << QStringLiteral("Erledigt")
            << QStringList{QStringLiteral("edit"), QStringLiteral("unbind")} << QStringList()
            << QString() << QString();
    }
    void testEditRecord() {
        QFETCH(int, answer);
        QFETCH(QString, remark);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, executed);
        QFETCH(QString, protocol);
        QFETCH(QString, stored);
        start();
        m_config->Protocol = true;
        m_editor->answer = answer;
        m_editor->remark = remark;
        // Writes into the editor's own list, so that the place of the index update between "edit"
        // and "unbind" can be compared.
        m_commands->UpdateCurrentDocumentIndex = [this] {
            m_editor->calls << QStringLiteral("index");
        };
        select({2});
        run("ActDocEditDB");
        QCOMPARE(m_editor->calls, calls);
        QCOMPARE(m_docTypes->executed, executed);
        // Ordered by rowid to get the lines in the order in which they were written.
        QCOMPARE(archiveValue(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 2 "
                                             "ORDER BY rowid")),
                 protocol);
        QCOMPARE(archiveValue(QStringLiteral("SELECT LASTREMARK FROM DOCUMENT WHERE DOCID = 2")),
                 stored);
    }

    // One document at a time: with two meant the editor stays closed.
    void testEditRecordNeedsOneDocument() {
        start();
        select({1, 2});
        m_case.actions().UpdateActions();
        QVERIFY(!m_case.actions().IsActionEnabled(QStringLiteral("ActDocEditDB")));
        // The result is not checked on purpose: what counts is that the disabled action leaves the
        // editor's list of calls empty.
        m_case.actions().ExecuteAction(QStringLiteral("ActDocEditDB"));
        m_commands->UpdateDocumentActions();
        QCOMPARE(m_editor->calls, QStringList());
    }

    // ---- Detail documents

    void testDetailDocumentsListTheTypesFilesBesideTheDocument() {
        start();
        // Lies in the same folder as the letters but does not have the type's extension, so it
        // must not be listed.
        QVERIFY(writeFile(path(QStringLiteral("anlage.pdf")), "%PDF"));
        select({1});
        QMenu* details = m_case.window().findChild<QMenu*>(QStringLiteral("MDocAssociatedSubMenu"));
        // The menu is filled when it is about to show; sending the signal does this without
        // popping it up, which would wait for a user.
        Q_EMIT details->aboutToShow();
        QCOMPARE(details->actions().size(), 20); // the letters' ".txt" files, not the PDF
        // The file is taken from the entry's own text, so the test does not depend on how the menu
        // sorts its entries.
        QAction* second = details->actions().at(1);
        QCOMPARE(second->toolTip(), path(second->text()));
        second->trigger();
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("open ") + second->text()});
    }

    // ---- Recently opened documents

    void testRecentDocumentOpensAgain() {
        start();
        select({5});
        run("ActDocOpen");
        // An entry has the form "DOCID: name". The number in front is what finds the document
        // again, as the test of a deleted document shows.
        QCOMPARE(recentDocuments(), QStringList{QStringLiteral("5: Brief 5")});
        // Another letter is selected before the click, so a second "open:5" can only come from the
        // recent entry and not from the selection.
        select({1});
        auto* recent = m_case.window().findChild<QMenu*>(QStringLiteral("MenuLastOpenedDocuments"));
        QCOMPARE(recent->actions().size(), 1);
        // A click in a sub-menu reaches the menus it hangs in.
        Q_EMIT m_case.menus().Menu(QStringLiteral("Da&tei"))->triggered(recent->actions().first());
        QCOMPARE(m_docTypes->executed,
                 (QStringList{QStringLiteral("open:5"), QStringLiteral("open:5")}));
    }

    void testDeletedRecentDocumentIsReported() {
        start();
        // Deletes behind the back of the open archive; the search that follows makes the archive
        // notice it.
        vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                    {QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = 7")});
        archive().SelectAllDocuments();
        scriptedUi().answerNext(mrOk);
        m_commands->MDocOpenLastItems(QStringLiteral("7: Brief 7"));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Der Dokumentdatensatz wurde nicht gefunden.")});
        QVERIFY(m_docTypes->executed.isEmpty());
    }

    // ---- Open with

    // The document's folder and the user's documents open in the file manager.
    void testFoldersOpenInTheFileManager() {
        start();
        QStringList started;
        // Takes the place of starting a process: it notes program and arguments and returns 0, so
        // nothing is really launched.
        setProgramLauncher([&started](const QString& program, const QStringList& arguments) {
            started << QFileInfo(program).fileName() << arguments;
            return 0;
        });
        // The desktop's file manager for folders.
        QVERIFY(
            writeFile(TestEnvironment::instance().configHome() + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\ninode/directory=dateien.desktop\n"));
        // The default set above only names dateien.desktop; the entry itself has to exist in the
        // applications folder of the data home to be found.
        const QString applications =
            TestEnvironment::instance().dataHome() + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        QVERIFY(writeFile(applications + QStringLiteral("/dateien.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Dateien\nExec=true %U\n"));
        select({1});
        run("ActDocOpenFolder");
        QCOMPARE(started, (QStringList{QStringLiteral("xdg-open"), m_dir->path()}));
        // Cleared before each further step, so every comparison sees just the start that belongs
        // to it.
        started.clear();
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        run("ActDocExplorer"); // no documents folder: the home folder
        QCOMPARE(started, (QStringList{QStringLiteral("xdg-open"), QDir::homePath()}));
        started.clear();
        // From here on the documents folder exists, so the same action must choose it over the
        // home folder.
        QVERIFY(QDir().mkpath(documents));
        run("ActDocExplorer");
        QCOMPARE(started, (QStringList{QStringLiteral("xdg-open"), documents}));
    }

    // The letters' names contain a blank, "brief 1.txt", so a command line split at blanks would
    // give two arguments. The program is started once for each selected document.
    void testOpenWithPassesTheFileAsOneArgument() {
        start();
        QStringList started;
        setProgramLauncher([&started](const QString& program, const QStringList& arguments) {
            started << QFileInfo(program).fileName() << arguments;
            return 0;
        });
        const QString program = path(QStringLiteral("editor"));
        QVERIFY(writeFile(program, "#!/bin/sh\n"));
        // Made executable, as a program chosen in the dialog would be; the script's content does
        // not matter because the launcher is replaced.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_docTypes->openWithProgram = program;
        select({1, 2});
        run("ActDocOpenWith");
        QCOMPARE(started,
                 (QStringList{QStringLiteral("editor"), path(QStringLiteral("brief 1.txt")),
                              QStringLiteral("editor"), path(QStringLiteral("brief 2.txt"))}));
    }

    // ---- The shell menu

    void testRenameHelpers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("invalid");
        // The file renamed is "/a/alt.txt": folder and extension come from it, and only the base
        // name from what was typed.
        QTest::newRow("a bare name gets the extension") << "neu"
                                                        << "/a/neu.txt"
                                                        << "";
        QTest::newRow("a typed extension is replaced") << "neu.pdf"
                                                       << "/a/neu.txt"
                                                       << "";
        // In "v1.2" the part ".2" counts as the extension and is replaced, which gives "v1.txt"
        // and not "v1.2.txt".
        QTest::newRow("only the last part is the extension") << "v1.2"
                                                             << "/a/v1.txt"
                                                             << "";
        // For a refused name the column renamed stays empty and is not compared, because
        // RenamedKeepingExtension is called only for names without a bad character.
        QTest::newRow("a slash is refused") << "b/neu"
                                            << ""
                                            << "/";
        QTest::newRow("a backslash is refused") << "b\\neu"
                                                << ""
                                                << "\\";
    }
    void testRenameHelpers() {
        QFETCH(QString, typed);
        QFETCH(QString, renamed);
        QFETCH(QString, invalid);
        // Holds the offending character, or nothing when the name may be used.
        const std::optional<QChar> bad = InvalidFileNameChar(typed);
        QCOMPARE(bad ? QString(*bad) : QString(), invalid);
        if (!bad)
            QCOMPARE(RenamedKeepingExtension(QStringLiteral("/a/alt.txt"), typed), renamed);
    }

    void testShellRenameKeepsTheExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fileName"); // afterwards
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("renamed") << "Antwort.doc"
                                 << "Antwort.txt" << QStringList();
        // The box names the character, the file keeps its old name, and the record must still
        // point to it.
        QTest::newRow("a slash renames nothing")
            << "x/Antwort"
            << "brief 2.txt" << QStringList{QStringLiteral("Ungültiges Zeichen \"/\".")};
    }
    void testShellRenameKeepsTheExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, fileName);
        QFETCH(QStringList, boxes);
        start();
        select({2});
        m_docTypes->shellChoice = DocTypeServices::ShellMenuChoice::Rename;
        scriptedUi().answerNextText(typed);
        if (!boxes.isEmpty())
            scriptedUi().answerNext(mrOk);
        m_commands->ShowDocumentShellMenu(QPoint(10, 10));
        // The prompt starts with the name without its extension, since the extension cannot be
        // changed here.
        QCOMPARE(scriptedUi().textRequests().first().text, QStringLiteral("brief 2"));
        QCOMPARE(scriptedUi().shownTexts(), boxes);
        // File and record are checked separately: a rename has to reach both, or the record would
        // point to a file that is gone.
        QVERIFY(QFile::exists(path(fileName)));
        QCOMPARE(QFileInfo(archive().CurrentFileName()).fileName(), fileName);
    }

    void testShellDeleteRemovesTheRecordWhenTheFileIsGone_data() {
        QTest::addColumn<bool>("fileDeleted");
        QTest::newRow("file gone") << true;
        QTest::newRow("file still there") << false;
    }
    void testShellDeleteRemovesTheRecordWhenTheFileIsGone() {
        QFETCH(bool, fileDeleted);
        start();
        select({6});
        m_docTypes->shellChoice = DocTypeServices::ShellMenuChoice::Delete;
        const QString file = path(QStringLiteral("brief 6.txt"));
        // The lambda keeps its own copy of the path and removes the file before the choice is
        // returned, as the desktop's menu would. In the other row the menu reports a deletion that
        // did not happen.
        if (fileDeleted)
            m_docTypes->onShellChoice = [file] { QFile::remove(file); };
        m_commands->ShowDocumentShellMenu(QPoint(10, 10));
        // The command goes by the file and not by the menu's choice: the record is deleted only
        // when the file no longer exists.
        QCOMPARE(documentCount(6), fileDeleted ? 0 : 1);
    }

    void testShellMenuOfAMissingFile() {
        start();
        select({6});
        // Removed after start, so the record is intact and only its file is missing. The user gets
        // a message with the full path.
        QVERIFY(QFile::remove(path(QStringLiteral("brief 6.txt"))));
        scriptedUi().answerNext(mrOk);
        m_commands->ShowDocumentShellMenu(QPoint(10, 10));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.")
                                 .arg(path(QStringLiteral("brief 6.txt")))});
    }
};

// As the Q_OBJECT class is declared in this source, its generated moc code has to be included
// right after the main function.
VX_TEST_MAIN_WIDGETS(TestDocumentCommands)
#include "tst_DocumentCommands.moc"
