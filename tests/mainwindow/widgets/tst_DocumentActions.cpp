/*
 * Runs the main window's document actions against a real archive file and checks what reaches the
 * services behind them. Before a test, a folder with twenty letters is prepared; start() then
 * builds the data module and window and plugs in recording services for commands, printing and
 * record editing. A test selects grid rows, runs an action, and compares the recorded calls, the
 * scripted message boxes and the stored rows. Configuration and recording services are shared with
 * the window, so a test can still change them between start() and the action.
 */
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/widgets/DocumentActionHelpers.h"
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
    // Not owned and null until start() sets it. Execute and PreviewDocument dereference it, so no
    // command may run earlier.
    TVxArchive* archive = nullptr;
    QStringList executed;
    QString failOn;
    // Called once the command has been recorded, so a search started here cannot change the DOCID
    // already logged.
    std::function<void()> afterCommand; // a command that changes the search
    QString openWithProgram;            // empty: the dialog is cancelled
    ShellMenuChoice shellChoice = ShellMenuChoice::Nothing;
    std::function<void()> onShellChoice;

    // The exception comes before the recording, so a failed command leaves no entry in executed.
    void Execute(const QString& CmdName, bool ReadOnly) override {
        if (CmdName == failOn)
            throw Exception(QStringLiteral("Befehl fehlgeschlagen"));
        // With document 2 current, "pdf" becomes "pdf:2", or "pdf:2 ro" when read-only. The
        // expected lists in these tests hold no " ro", so an action that starts passing ReadOnly
        // makes them fail.
        executed << CmdName + QLatin1Char(':') + QString::number(archive->CurrentDocID()) +
                        (ReadOnly ? QStringLiteral(" ro") : QString());
        if (afterCommand)
            afterCommand();
    }
    void ExecuteAssociatedFileCommand(const QString& CmdName, const QString& FileName,
                                      bool) override {
        // A space takes the place of the colon here, which keeps "open brief 1.txt" distinct from
        // "open:1". The folder is dropped because it is a temporary one.
        executed << CmdName + QLatin1Char(' ') + QFileInfo(FileName).fileName();
    }
    void PreviewDocument(bool) override {
        executed << QStringLiteral("preview:") + QString::number(archive->CurrentDocID());
    }
    bool HasOpenWithDialog() const override { return true; }
    // An empty program counts as a cancelled dialog: the result is false and Program is left
    // empty.
    bool ShowOpenWithDialog(QString& Program) override {
        Program = openWithProgram;
        return !Program.isEmpty();
    }
    // The hook runs before the choice is returned, so a test can change the disk as the shell
    // would, for instance remove the file, before the window acts on the answer.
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
    // Each dialog takes the first answer off the list. Once the list is empty the dialog answers
    // mrCancel, so one dialog too many ends a run instead of repeating it.
    QList<TModalResult> answers;
    TModalResult modalResult = mrNone;
    int cancelAfter = 0; // the print progress is cancelled at this document (0: never)
    int failAt = 0;      // printing this document raises (0: never)
    // Counts attempts, including the one that raises, and is the number that failAt and
    // cancelAfter are compared with.
    int printed = 0;
    QString title; // the application title while a document prints
    // A snapshot from the latest print attempt, like title. Both need to be taken during printing,
    // because the window restores its state before the test can look.
    bool windowEnabled = true;
    // Not owned; PrintCurrentDocument dereferences it, so start() has to set it before anything
    // prints.
    QWidget* window = nullptr;

    bool HasPrintEngine() const override { return true; }
    void PrintExAddProtocolLine(const QString& Line) override { calls << Line; }
    TModalResult PrintExModalResult() const override { return modalResult; }
    void PrintExResetModalResult() override {
        calls << QStringLiteral("reset");
        modalResult = mrNone;
    }
    // The answer stays in modalResult, so PrintExModalResult goes on reporting it, for example
    // mrAll, until the next dialog or reset.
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
    // The counter and the snapshots come before the exception so that a test of a failing printer
    // can still read them. The "print" line is logged only for a document that got through.
    void PrintCurrentDocument() override {
        ++printed;
        title = QApplication::applicationDisplayName();
        windowEnabled = window->isEnabled();
        if (printed == failAt)
            throw Exception(QStringLiteral("Drucker fehlt"));
        calls << QStringLiteral("print ") + QString::number(archive->CurrentDocID());
    }
    // An exact match with the attempts so far: with cancelAfter 1 it answers true after the first
    // document and false again once a second one has been printed.
    bool PrintCancelled() const override { return printed == cancelAfter; }
    void PrintExFinishPrintJob() override { calls << QStringLiteral("finish"); }
};

// The record editor: the user types a remark and answers.
class FakeRecordEditor : public RecordEntryServices {
public:
    TVxArchive* archive = nullptr;
    TModalResult answer = mrOk;
    QString remark;
    QStringList calls;

    bool HasRecordEditor() const override { return true; }
    // The remark goes straight into the field of the archive's current record. Posting or dropping
    // that change is left to the caller, which is what testEditRecord checks in the database.
    DocumentEditAnswer EditCurrentDocument() override {
        calls << QStringLiteral("edit");
        DocumentEditAnswer result;
        result.Result = answer;
        if (!remark.isEmpty()) {
            archive->QueryDoc()->FieldByName(QStringLiteral("LASTREMARK")).SetAsString(remark);
            result.LastRemarkChanged = true;
            // The ampersand marks a keyboard shortcut in the caption; the protocol line expected
            // in testEditRecord is written without it.
            result.LastRemarkCaption = QStringLiteral("Letzte &Bemerkung");
        }
        return result;
    }
    // Logged because the window has to unbind the editor after Cancel as well as after OK.
    void UnbindRecordEditor() override { calls << QStringLiteral("unbind"); }
};

// The fixed part of the lock message. It ends in a line break because the configured ErrorMessage
// follows on a line of its own.
const QString LockedText =
    QStringLiteral("Das Dokument ist gesperrt, der Befehl darf derzeit nicht ausgeführt werden.\n");

} // namespace

// Holds the state of one test at a time. Only m_templates lasts for the whole run; init(), start()
// and cleanup() renew or drop the other members.
class TestDocumentActions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same object that program() holds, so a setting changed here after start() is seen by the
    // window's next action.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module, as are m_print and m_editor, so a test can script the service
    // and read its log after handing it over.
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<RecordingPrintEngine> m_print;
    std::shared_ptr<FakeRecordEditor> m_editor;
    std::unique_ptr<TFormVxMain> m_window;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Valid only after start(), since it dereferences the data module.
    TVxArchive& archive() const { return *m_dm->DocArchive(); }

    // Called by the tests themselves and not by init(), so a test of plain helper functions, such
    // as testRenameHelpers, does without a window.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_print = std::make_shared<RecordingPrintEngine>();
        m_dm->SetDocTypes(m_docTypes);
        m_dm->SetCapture(m_print);
        m_editor = std::make_shared<FakeRecordEditor>();
        m_dm->SetRecordEntry(m_editor);
        // Built after the configuration and the three services are set, so the window finds them
        // in place from its constructor on.
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        // The archive pointers are filled in before DelayedStartUp(), so a service called during
        // the delayed start already has its archive.
        m_docTypes->archive = m_dm->DocArchive();
        m_print->archive = m_dm->DocArchive();
        m_editor->archive = m_dm->DocArchive();
        m_print->window = m_window.get();
        m_window->DelayedStartUp();
        m_window->show();
        // A failed check in a helper normally leaves only the helper; the calling test then
        // carries on to its own next check. The same holds for run().
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QTreeView* grid() const { return m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc")); }
    // Selects grid rows (from 0); the current document is the last one.
    void select(const QList<int>& rows) {
        // An empty list leaves the current document alone and only clears the selection.
        if (!rows.isEmpty()) {
            // Record numbers count from 1 and grid rows from 0, so row 4 is record 5. In the
            // default listing of these tests that is also DOCID 5.
            archive().QueryDoc()->SetRecNo(rows.last() + 1);
            m_window->CurrentDocChanged();
        }
        // Cleared after the move, so a row that the change of document selected does not stay in
        // the selection.
        grid()->selectionModel()->clear();
        // Each row is added to those before it, in the order given. For {2, 1, 0} the selection is
        // built from the bottom up and row 0 is the current document.
        for (int row : rows)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    // Brings the actions up to date with the new selection before one is executed. An exception
    // raised by the action passes through to the test.
    void run(const char* action) {
        m_window->UpdateDocumentActions();
        QVERIFY(m_window->ExecuteAction(QLatin1String(action)));
    }
    // The first column of the statement's rows on the archive, joined by "|".
    QString archiveValue(const QString& sql) const {
        // Queries the database file itself and not the window's dataset, so an edit that was never
        // posted does not show up here.
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    int documentCount(int docID) const {
        // DOCIDs are inserted once each, so the result is 1 while the record exists and 0 after it
        // was deleted.
        return archiveValue(
                   QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = %1").arg(docID))
            .toInt();
    }

private Q_SLOTS:
    // Builds the template databases once. "pdf" has to stay the only visible command besides open
    // and print: the tests of the other commands expect a single menu entry and trigger the first.
    // "stempel" is stored as not visible and therefore does not appear there.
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
        // A new folder for each test, or each data row, so renamed files and deleted records do
        // not reach the next one.
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        QStringList rows;
        for (int id = 1; id <= 20; ++id) {
            // The blank in the name is useful: a path that gets split into several arguments is
            // noticed in testOpenWithPassesTheFileAsOneArgument.
            const QString file = path(QStringLiteral("brief %1.txt").arg(id));
            QVERIFY(writeFile(file, "Sehr geehrte Damen und Herren"));
            // The first arg() fills both places of %1. The second takes file and state in one
            // pass, so a percent sign in the path is not mistaken for a placeholder.
            rows << QStringLiteral("(%1, 'Brief %1', 'Brief', 'D', '%2', '%3', 'anna')")
                        .arg(id)
                        .arg(file, id == 3 ? QStringLiteral("gesperrt") : QString());
        }
        // One INSERT carries all twenty rows. It is run before start(), so the window finds the
        // letters when it opens the archive.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "STATE, USERNAME) VALUES ") +
             rows.join(QStringLiteral(", "))});
    }

    // Runs after a failed test too. The window goes before the data module it was given by
    // reference, and the folder goes last because the database lies in it.
    void cleanup() {
        // The launchers set by tests capture local variables by reference and must not outlive the
        // test.
        setProgramLauncher({});
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        // Catches message boxes or dialogs that a test did not script, even where the test itself
        // does not look at them.
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The run over the selection

    void testWarningFromTheConfiguredCount_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer"); // to the warning, when it shows
        QTest::addColumn<bool>("warned");
        QTest::addColumn<int>("opened");
        QTest::newRow("14 run without a warning") << 14 << int(mrNone) << false << 14;
        QTest::newRow("15 warn, OK runs") << 15 << int(mrOk) << true << 15;
        // The answer is given before the first document, so Cancel opens none of the fifteen.
        QTest::newRow("15 warn, Cancel ends") << 15 << int(mrCancel) << true << 0;
    }
    void testWarningFromTheConfiguredCount() {
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(bool, warned);
        QFETCH(int, opened);
        start();
        // Pins the default threshold, on which the rows with 14 and 15 documents and the number in
        // the expected text depend.
        QCOMPARE(m_config->WarningExecuteCount, 15);
        QList<int> rows;
        for (int row = 0; row < selected; ++row)
            rows << row;
        // An answer is queued only where a box is due.
        if (warned)
            scriptedUi().answerNext(answer);
        select(rows);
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
        // The list of recent documents stops at ten: 14 opened letters leave 10 entries, a
        // cancelled run leaves 0.
        QCOMPARE(m_window->LastOpenedDocuments().size(), qMin(opened, 10));
    }

    void testEachDocumentOnceInGridOrder_data() {
        QTest::addColumn<QList<int>>("docIDs"); // the rows of the query, by DOCID
        QTest::addColumn<QStringList>("executed");
        QTest::newRow("a document twice side by side runs once")
            << QList<int>{2, 2, 4} << QStringList{QStringLiteral("pdf:2"), QStringLiteral("pdf:4")};
        // In 2, 4, 2 the third row repeats a document that is not its neighbour, so comparing each
        // row with the one before would not be enough.
        QTest::newRow("apart it runs once too")
            << QList<int>{2, 4, 2} << QStringList{QStringLiteral("pdf:2"), QStringLiteral("pdf:4")};
    }
    void testEachDocumentOnceInGridOrder() {
        QFETCH(QList<int>, docIDs);
        QFETCH(QStringList, executed);
        start();
        QStringList parts;
        for (int id : docIDs)
            parts << QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = %1").arg(id);
        // UNION ALL keeps repeated rows where UNION would merge them. The row count checked next
        // makes sure that the repeated document really stands twice in the grid.
        archive().ExecuteQueryDoc(parts.join(QStringLiteral(" UNION ALL ")), semOpen);
        QCOMPARE(grid()->model()->rowCount(), docIDs.size());
        // Selected from the bottom up: the grid's order counts.
        select({2, 1, 0});
        // Fills the menu by a direct call, as the test never opens it on screen.
        m_window->MDocOtherCmdsGetData();
        QMenu* commands = m_window->findChild<QMenu*>(QStringLiteral("MDocOtherCmds"));
        QCOMPARE(commands->actions().size(), 1);
        commands->actions().first()->trigger();
        QCOMPARE(m_docTypes->executed, executed);
    }

    // A command that searches anew (in another order, without one of the
    // documents) shifts nothing: the documents selected at the start run, in
    // their order, and one no longer found is skipped.
    void testRunKeepsTheSelectionOfItsStart() {
        start();
        archive().ExecuteQueryDoc(
            QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID IN (5, 6, 7) ORDER BY DOCID"),
            semOpen);
        select({0, 1, 2});
        // After "pdf:5" the grid holds 8, 7, 5 instead of 5, 6, 7. Document 6 is gone and skipped,
        // 7 still runs although its row has changed, and 8 does not run because it was not
        // selected at the start.
        m_docTypes->afterCommand = [this] {
            archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID IN (7, "
                                                     "5, 8) ORDER BY DOCID DESC"),
                                      semOpen);
        };
        m_window->MDocOtherCmdsGetData();
        QMenu* commands = m_window->findChild<QMenu*>(QStringLiteral("MDocOtherCmds"));
        QCOMPARE(commands->actions().size(), 1);
        commands->actions().first()->trigger();
        QCOMPARE(m_docTypes->executed,
                 (QStringList{QStringLiteral("pdf:5"), QStringLiteral("pdf:7")}));
    }

    void testLockedDocument_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("executed");
        // The data column is an int, so the buttons are converted here and the box's buttons again
        // in the comparison.
        const int okCancel = int(mbOKCancel);
        // Rows 1, 2 and 3 are the letters 2, 3 and 4, with the locked letter 3 in the middle. That
        // shows what happens both before and after it.
        QTest::newRow("OK skips it")
            << QList<int>{1, 2, 3} << int(mrOk) << okCancel
            << QStringList{QStringLiteral("open:2"), QStringLiteral("open:4")};
        QTest::newRow("Cancel ends the run") << QList<int>{1, 2, 3} << int(mrCancel) << okCancel
                                             << QStringList{QStringLiteral("open:2")};
        // With a single document there is no rest of the run to cancel, hence no Cancel button.
        QTest::newRow("one row offers only OK")
            << QList<int>{2} << int(mrOk) << int(mbOK) << QStringList();
    }
    void testLockedDocument() {
        QFETCH(QList<int>, rows);
        QFETCH(int, answer);
        QFETCH(int, buttons);
        QFETCH(QStringList, executed);
        start();
        // The entry pairs a STATE value with action names between dots. The name is in lower case
        // here and still locks "ActDocOpen".
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.actdocopen.")};
        m_config->ErrorMessage = QStringLiteral("Bitte an Herrn Huber wenden.");
        scriptedUi().answerNext(answer);
        select(rows);
        run("ActDocOpen");
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().first().request;
        QCOMPARE(box.text, LockedText + m_config->ErrorMessage);
        QCOMPARE(int(box.buttons), buttons);
        QCOMPARE(m_docTypes->executed, executed);
    }

    // The same locked letter 3, but the entry names only the print action, so the preview goes
    // ahead without a message box.
    void testLockOfAnotherActionLetsItRun() {
        start();
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.actdocprint.")};
        select({2});
        run("ActDocPreview");
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("preview:3")});
    }

    // ---- The print run of the print engine

    void testPrintRun_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<QStringList>("calls");
        const QString run = QStringLiteral("TFormVxMain.ExecuteSelectedDocuments");
        // The calls common to the three cases, up to the first dialog. The run's name is logged
        // again before each further document.
        const QStringList head{QStringLiteral("TFormVxMain.ActDocPrintExecute"),
                               QStringLiteral("reset"), run, QStringLiteral("dialog")};
        // Rows 0, 1 and 3 are the letters 1, 2 and 4. After "&Alle" the dialog is left out for the
        // second and third letter, and the engine is given their file names instead. "before job"
        // and "after job" come once, "before doc" comes for each letter.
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
        // Cancelling the second dialog leaves out "after job", but "finish" still closes the print
        // job.
        QTest::newRow("OK asks again, cancel ends")
            << QList<int>{mrOk, mrCancel} << 0
            << head + QStringList{QStringLiteral("before job"),
                                  QStringLiteral("before doc"),
                                  QStringLiteral("1/3"),
                                  QStringLiteral("print 1"),
                                  run,
                                  QStringLiteral("dialog"),
                                  QStringLiteral("finish")};
        // The cancel is noticed after letter 1 has printed, so letter 2 is not even announced with
        // its protocol line.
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
        // Read before the run, because the run replaces the title with "Drucken..." and has to put
        // this one back.
        const QString title = QApplication::applicationDisplayName();
        select({0, 1, 3});
        run("ActDocPrint");
        QCOMPARE(m_print->calls, calls);
        QCOMPARE(m_print->title, QStringLiteral("Drucken..."));
        QCOMPARE(QApplication::applicationDisplayName(), title);
        QVERIFY(m_window->isEnabled());
        // A null override cursor means that the busy cursor was taken off as often as it was set.
        QVERIFY(!QApplication::overrideCursor());
    }

    void testTitleWindowAndCursorComeBackAfterAnError() {
        start();
        m_config->UsePrintEx = true;
        m_print->answers = {mrAll};
        // Letter 1 prints and the second attempt raises, so the error falls in the middle of a job
        // that has already begun.
        m_print->failAt = 2;
        const QString title = QApplication::applicationDisplayName();
        select({0, 1, 3});
        // Without this flag the test would also pass if the action swallowed the error.
        bool raised = false;
        try {
            run("ActDocPrint");
        } catch (const Exception&) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(!m_print->windowEnabled); // "&Alle" ran with the window disabled
        QCOMPARE(QApplication::applicationDisplayName(), title);
        QVERIFY(m_window->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        // The job is closed on the error path too; otherwise the engine would be left with an open
        // print job.
        QCOMPARE(m_print->calls.last(), QStringLiteral("finish"));
    }

    void testCommandErrorRestoresTheTitle() {
        start();
        m_docTypes->failOn = QStringLiteral("open");
        const QString title = QApplication::applicationDisplayName();
        select({0, 1});
        // Calls the run directly and not through the action, and expects the command's exception
        // to reach the caller after the window's state has been restored.
        QVERIFY_THROWS_EXCEPTION(Exception, m_window->ExecuteSelectedDocuments(ackOpen));
        QCOMPARE(QApplication::applicationDisplayName(), title);
        QVERIFY(m_window->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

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
        // The dialog is recognised by its class name. The lambda writes to a local variable by
        // reference, which works because the dialog is answered before run() returns.
        scriptedUi().answerNextDialog([&printDialog, answer](QWidget& dialog) {
            printDialog = dialog.inherits("QPrintDialog");
            return answer;
        });
        // Replaces the engine that start() installed by the plain base class, so this has to come
        // after start().
        m_dm->SetCapture(std::make_shared<CaptureServices>());
        select({0, 1});
        run("ActDocPrint");
        QVERIFY(printDialog);
        QCOMPARE(m_docTypes->executed, executed);
    }

    // ---- The record editor

    void testEditRecord_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("executed");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("stored"); // LASTREMARK afterwards
        // The protocol holds two lines, joined by "|": the edit itself and the new remark under
        // its caption. "stempel" is the command that initTestCase ties to AfterEditDBFields.
        QTest::newRow("OK posts, writes the protocol and runs the event's command")
            << int(mrOk) << QStringLiteral("Erledigt") << QStringList{QStringLiteral("stempel:2")}
            << QStringLiteral("Datensatz bearbeitet|Letzte Bemerkung: Erledigt")
            << QStringLiteral("Erledigt");
        QTest::newRow("OK without a new remark")
            << int(mrOk) << QString() << QStringList{QStringLiteral("stempel:2")}
            << QStringLiteral("Datensatz bearbeitet") << QString();
        // After Cancel the remark typed into the field must not be stored, nothing is written to
        // the protocol, and the event's command does not run.
        QTest::newRow("Cancel drops the edit") << int(mrCancel) << QStringLiteral("Erledigt")
                                               << QStringList() << QString() << QString();
    }
    void testEditRecord() {
        QFETCH(int, answer);
        QFETCH(QString, remark);
        QFETCH(QStringList, executed);
        QFETCH(QString, protocol);
        QFETCH(QString, stored);
        start();
        // Switches on the protocol, whose lines the test reads back from DOCPRTCL.
        m_config->Protocol = true;
        m_editor->answer = answer;
        m_editor->remark = remark;
        select({1});
        run("ActDocEditDB");
        // The same two calls are expected in all three cases, so the editor is unbound whatever
        // the answer was.
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("edit"), QStringLiteral("unbind")}));
        QCOMPARE(m_docTypes->executed, executed);
        QCOMPARE(archiveValue(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 2 "
                                             "ORDER BY rowid")),
                 protocol);
        QCOMPARE(archiveValue(QStringLiteral("SELECT LASTREMARK FROM DOCUMENT WHERE DOCID = 2")),
                 stored);
    }

    // ---- Detail documents

    void testDetailDocumentsListTheTypesFilesBesideTheDocument() {
        start();
        // A file of another type in the same folder; if the menu listed it, the count below would
        // be 21.
        QVERIFY(writeFile(path(QStringLiteral("anlage.pdf")), "%PDF"));
        select({0});
        QMenu* details = m_window->findChild<QMenu*>(QStringLiteral("MDocAssociatedSubMenu"));
        // The menu is filled when it is about to show. Emitting the signal does that without
        // opening a popup that would wait for input.
        Q_EMIT details->aboutToShow();
        QCOMPARE(details->actions().size(), 20); // the letters' ".txt" files, not the PDF
        QAction* second = details->actions().at(1);
        // The entry shows the bare file name while the tooltip holds the full path.
        QCOMPARE(second->toolTip(), path(second->text()));
        second->trigger();
        // Compared through the entry's own text, so the test does not depend on the order in which
        // the files are listed.
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("open ") + second->text()});
    }

    // ---- Recently opened documents

    void testRecentDocumentOpensAgain() {
        start();
        select({4});
        run("ActDocOpen");
        QCOMPARE(m_window->LastOpenedDocuments(), QStringList{QStringLiteral("5: Brief 5")});
        // Moves the current document away from letter 5, so the second "open:5" can only come from
        // the menu entry.
        select({0});
        auto* recent = m_window->findChild<QMenu*>(QStringLiteral("MenuLastOpenedDocuments"));
        QCOMPARE(recent->actions().size(), 1);
        // A click in a sub-menu reaches the menus it hangs in.
        Q_EMIT m_window->Menu(QStringLiteral("Da&tei"))->triggered(recent->actions().first());
        QCOMPARE(m_docTypes->executed,
                 (QStringList{QStringLiteral("open:5"), QStringLiteral("open:5")}));
    }

    void testDeletedRecentDocumentIsReported() {
        start();
        // Deletes the record directly in the file, past the window, which therefore has to search
        // again before it notices.
        vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                    {QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = 7")});
        m_window->Search().ShowAllDocuments();
        scriptedUi().answerNext(mrOk);
        // The entry's text is passed as the menu would supply it; the document need not have been
        // opened in this test.
        m_window->MDocOpenLastItems(QStringLiteral("7: Brief 7"));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Der Dokumentdatensatz wurde nicht gefunden.")});
        QVERIFY(m_docTypes->executed.isEmpty());
    }

    // ---- Open with

    // The document's folder and the user's documents open in the file manager.
    void testFoldersOpenInTheFileManager() {
        start();
        QStringList started;
        // Records the program name followed by its arguments and reports success with 0, so no
        // file manager is really started.
        setProgramLauncher([&started](const QString& program, const QStringList& arguments) {
            started << QFileInfo(program).fileName() << arguments;
            return 0;
        });
        // The desktop's file manager for folders.
        QVERIFY(
            writeFile(TestEnvironment::instance().configHome() + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\ninode/directory=dateien.desktop\n"));
        const QString applications =
            TestEnvironment::instance().dataHome() + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        QVERIFY(writeFile(applications + QStringLiteral("/dateien.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Dateien\nExec=true %U\n"));
        select({0});
        run("ActDocOpenFolder");
        QCOMPARE(started, (QStringList{QStringLiteral("xdg-open"), m_dir->path()}));
        started.clear();
        // The folder does not exist yet. The first call therefore falls back to the home folder,
        // and the second, after mkpath, opens the folder itself; the two calls cannot be swapped.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        run("ActDocExplorer"); // no documents folder: the home folder
        QCOMPARE(started, (QStringList{QStringLiteral("xdg-open"), QDir::homePath()}));
        started.clear();
        QVERIFY(QDir().mkpath(documents));
        run("ActDocExplorer");
        QCOMPARE(started, (QStringList{QStringLiteral("xdg-open"), documents}));
    }

    void testOpenWithPassesTheFileAsOneArgument() {
        start();
        QStringList started;
        setProgramLauncher([&started](const QString& program, const QStringList& arguments) {
            started << QFileInfo(program).fileName() << arguments;
            return 0;
        });
        const QString program = path(QStringLiteral("editor"));
        QVERIFY(writeFile(program, "#!/bin/sh\n"));
        // Gives the script the execute permission, as a program chosen in the dialog would have.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_docTypes->openWithProgram = program;
        select({0, 1});
        run("ActDocOpenWith");
        // Each start adds the program and one path. A path split at its blank would show up as
        // "brief" and "1.txt" in separate entries.
        QCOMPARE(started,
                 (QStringList{QStringLiteral("editor"), path(QStringLiteral("brief 1.txt")),
                              QStringLiteral("editor"), path(QStringLiteral("brief 2.txt"))}));
    }

    // ---- The shell menu

    void testRenameHelpers_data() {
        // The typed name goes in; out comes either the new path or the refused character, and the
        // other column stays empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("invalid");
        QTest::newRow("a bare name gets the extension") << "neu"
                                                        << "/a/neu.txt"
                                                        << "";
        QTest::newRow("a typed extension is replaced") << "neu.pdf"
                                                       << "/a/neu.txt"
                                                       << "";
        // Everything after the last dot is replaced, so "v1.2" loses ".2" and becomes "v1.txt".
        QTest::newRow("only the last part is the extension") << "v1.2"
                                                             << "/a/v1.txt"
                                                             << "";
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
        const std::optional<QChar> bad = InvalidFileNameChar(typed);
        QCOMPARE(bad ? QString(*bad) : QString(), invalid);
        // The new path is worked out only for an accepted name, which is why the refused rows
        // leave that column empty.
        if (!bad)
            QCOMPARE(RenamedKeepingExtension(QStringLiteral("/a/alt.txt"), typed), renamed);
    }

    void testShellRenameKeepsTheExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fileName"); // afterwards
        QTest::addColumn<QStringList>("boxes");
        // The typed ".doc" does not win: the file keeps the ".txt" of the letter.
        QTest::newRow("renamed") << "Antwort.doc"
                                 << "Antwort.txt" << QStringList();
        QTest::newRow("a slash renames nothing")
            << "x/Antwort"
            << "brief 2.txt" << QStringList{QStringLiteral("Ungültiges Zeichen \"/\".")};
    }
    void testShellRenameKeepsTheExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, fileName);
        QFETCH(QStringList, boxes);
        start();
        select({1});
        m_docTypes->shellChoice = DocTypeServices::ShellMenuChoice::Rename;
        scriptedUi().answerNextText(typed);
        if (!boxes.isEmpty())
            scriptedUi().answerNext(mrOk);
        m_window->ShowDocumentShellMenu(QPoint(10, 10));
        // The prompt offers the name without its extension, so the user edits only the part that
        // can change.
        QCOMPARE(scriptedUi().textRequests().first().text, QStringLiteral("brief 2"));
        QCOMPARE(scriptedUi().shownTexts(), boxes);
        // File and record have to agree afterwards, after a refused name as well; a rename of only
        // one of them would leave the record pointing at nothing.
        QVERIFY(QFile::exists(path(fileName)));
        QCOMPARE(QFileInfo(archive().CurrentFileName()).fileName(), fileName);
    }

    void testShellDeleteRemovesTheRecordWhenTheFileIsGone_data() {
        QTest::addColumn<bool>("fileDeleted");
        QTest::newRow("file gone") << true;
        // The shell reported a deletion but the file still exists, so the record must stay, or the
        // file would drop out of the archive.
        QTest::newRow("file still there") << false;
    }
    void testShellDeleteRemovesTheRecordWhenTheFileIsGone() {
        QFETCH(bool, fileDeleted);
        start();
        select({5});
        m_docTypes->shellChoice = DocTypeServices::ShellMenuChoice::Delete;
        const QString file = path(QStringLiteral("brief 6.txt"));
        // Plays the shell's part by removing the file while the menu is open. The path is captured
        // by value.
        if (fileDeleted)
            m_docTypes->onShellChoice = [file] { QFile::remove(file); };
        m_window->ShowDocumentShellMenu(QPoint(10, 10));
        QCOMPARE(documentCount(6), fileDeleted ? 0 : 1);
    }

    // The file disappears before the menu is asked for, so the window has to report the full path
    // of the missing letter.
    void testShellMenuOfAMissingFile() {
        start();
        select({5});
        QVERIFY(QFile::remove(path(QStringLiteral("brief 6.txt"))));
        scriptedUi().answerNext(mrOk);
        m_window->ShowDocumentShellMenu(QPoint(10, 10));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.")
                                 .arg(path(QStringLiteral("brief 6.txt")))});
    }
};

// The class uses Q_OBJECT inside a source file, so the generated moc code has to be included in
// this same file, after the class.
VX_TEST_MAIN_WIDGETS(TestDocumentActions)
#include "tst_DocumentActions.moc"
