#include "mainwindow/todo/ToDoController.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/FormTodoPopup.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/FakeSelection.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vxtest;

namespace {

// The data module's calls for the to-do windows, passed on as the main
// window passes them.
class ToDoWindowLinks : public TDModulWindow {
public:
    explicit ToDoWindowLinks(ToDoController& toDo)
        : m_toDo(toDo) {}
    void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                              const QStringList& Priorities, const QStringList& Users) override {
        m_toDo.UpdateToDoComboBoxes(Types, Names, Priorities, Users);
    }
    void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) override {
        m_toDo.ShowTodoPopup(DueTodos, Archive);
    }

private:
    // Not owned. The controller is a child of the host window, so this object has to go before
    // that window does.
    ToDoController& m_toDo;
};

} // namespace

// The to-do controller alone on a host window, the documents the user means
// set by the case, on a real SQLite archive: documents 1 and 2, to-dos 1 and
// 2 of document 1, 3 of document 2.
class TestToDoController : public QObject {
    Q_OBJECT
private:
    // Filled once by initTestCase. Each test works in a directory of its own made from it, so its
    // changes do not reach the next test.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // The controller gets this object itself, so setting ids later changes what it sees. start()
    // assigns a fresh value to the same object.
    FakeSelection m_selection;
    std::unique_ptr<ControllerHost> m_host;
    // Valid from start() until cleanup takes the host window down.
    ToDoController* m_toDo = nullptr; // a child of the host window
    std::unique_ptr<ToDoWindowLinks> m_links;
    // One hour after the stored reminder times, so a to-do with its reminder switched on is due.
    const QDateTime m_now{QDate(2026, 3, 27), QTime(10, 0)};

    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    ActionRegistry& actions() const { return *m_host->actions; }
    // Moves the query to its end. The ids are sorted so that the list's own order does not matter.
    QList<int> todoIds() const {
        QList<int> ids;
        VxDataSet& query = *archive().QueryTodo();
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("TODOID")).AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The controller made and wired as the window does (the last of the
    // session's participants); with open, the archive with all documents.
    void start(bool open = true) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->TimerFistInterval = 3600000; // the cases run the reminder themselves
        program().SetConfiguration(m_config);
        m_selection = FakeSelection();
        // Needs the data module, and provides the session, menus and action registry that the
        // controller is given next.
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_toDo = new ToDoController(m_host->window, *m_host->session, actions(), m_selection);
        m_toDo->CreateActions(*m_host->menus);
        m_host->session->AddParticipant(*m_toDo);
        m_links = std::make_unique<ToDoWindowLinks>(*m_toDo);
        // From here on the data module's calls for the to-do windows arrive at the controller.
        m_dm->SetWindow(m_links.get());
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
        // Without an archive the controller and its actions exist all the same; that is the state
        // the first tests look at.
        if (!open)
            return;
        m_host->session->OpenDocumentDatabase(m_dir->filePath(QStringLiteral("archive.vxp")));
        archive().SelectAllDocuments();
        // Set once the archive is open. It replaces the real time, so whether a reminder is due
        // does not depend on the day of the run.
        archive().Clock = [this] { return m_now; };
        QVERIFY(archive().QueryDoc()->Active());
    }
    // The window's part of a new current document.
    void gotoDoc(int docId) {
        // The archive's current document and the selection have to name the same document before
        // the filter is applied, since no document list is there to keep them together.
        QVERIFY(archive().LocateDocID(docId));
        m_selection.ids = {docId};
        m_toDo->ReapplyToDoFilter(true);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // All three reminder times are 9:00, but HINTPOPUP is 'T' for to-do 2 alone, so that is
        // the one a reminder shows. Documents 1 and 2 have two to-dos and one, so the resulting
        // ids tell which document the list is filtered on.
        runSqliteStatements(
            m_templates.filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, USERNAME) "
                            "VALUES (1, 'Angebot', 'Text', 'D', 'anna'), "
                            "(2, 'Rechnung', 'Text', 'D', 'anna')"),
             QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME, USERNAME, CREATORNAME, "
                            "PRIVAT, HINTPOPUP, TODODATE, HINTDATE, TODOTYPE) VALUES "
                            "(1, 1, 'Anrufen', 'anna', 'anna', 'F', 'F', '2026-03-27 09:00:00', "
                            "'2026-03-27 09:00:00', 'Telefonat'), "
                            "(2, 1, 'Schreiben', 'anna', 'anna', 'F', 'T', '2026-03-27 09:30:00', "
                            "'2026-03-27 09:00:00', 'Brief'), "
                            "(3, 2, 'Ablegen', 'anna', 'anna', 'F', 'F', '2026-03-27 09:00:00', "
                            "'2026-03-27 09:00:00', 'Ablage')")});
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
    }
    void cleanup() {
        // A test that failed in init has not made a data module.
        if (m_dm)
            m_dm->SetWindow(nullptr);
        // Released after the data module has let go of it and before the host window takes the
        // controller with it.
        m_links.reset();
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        // The to-do windows went with their owner, and their links with it.
        QVERIFY(!FormToDo());
        QVERIFY(!ToDoMainWindow().Owner);
        QVERIFY(!ToDoMainWindow().OpenCurrentDocument);
        // Removed last, since the archive's database file lies in it.
        m_dir.reset();
    }

    // ---- The actions

    void testActionsInTheirMenus() {
        start(false);
        // The host's menus are filled by this controller alone, so its action has to be the last
        // entry.
        QCOMPARE(m_host->menu("MainMenuView")->actions().last(),
                 actions().Action(QStringLiteral("ActViewToDo")));
        QCOMPARE(m_host->menu("MainMenuDocument")->actions().last(),
                 actions().Action(QStringLiteral("ActDocNewToDo")));
        QCOMPARE(actions().Action(QStringLiteral("ActViewToDo"))->text(),
                 QStringLiteral("Auf&gaben"));
        QCOMPARE(actions().Action(QStringLiteral("ActDocNewToDo"))->text(),
                 QStringLiteral("Neue Auf&gabe..."));
        // Already set with the controller, before any list has been made.
        QCOMPARE(ToDoMainWindow().Owner, &m_host->window);
    }

    // The list needs the open document query, a new to-do documents meant.
    void testActionsFollowTheArchiveAndTheSelection_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("viewEnabled");
        QTest::addColumn<bool>("newEnabled");
        QTest::newRow("no archive") << false << QList<int>{} << false << false;
        // The list does not need a selected document, a new to-do does.
        QTest::newRow("nothing selected") << true << QList<int>{} << true << false;
        QTest::newRow("a document selected") << true << QList<int>{2} << true << true;
    }
    void testActionsFollowTheArchiveAndTheSelection() {
        QFETCH(bool, open);
        QFETCH(QList<int>, selected);
        QFETCH(bool, viewEnabled);
        QFETCH(bool, newEnabled);
        start(open);
        m_selection.ids = selected;
        // The enabled states are compared after this call, which has to follow the change of the
        // selection.
        actions().UpdateActions();
        QCOMPARE(actions().IsActionEnabled(QStringLiteral("ActViewToDo")), viewEnabled);
        QCOMPARE(actions().IsActionEnabled(QStringLiteral("ActDocNewToDo")), newEnabled);
        if (!newEnabled) {
            // A disabled action does not run, whoever asks for it.
            actions().ExecuteAction(QStringLiteral("ActDocNewToDo"));
            // No editor was opened, so the request was really dropped.
            QCOMPARE(scriptedUi().dialogsRun(), 0);
        }
    }

    void testViewToDoShowsAndRestoresTheList() {
        start();
        QVERIFY(!FormToDo());
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewToDo")));
        QVERIFY(actions().IsActionEnabled(QStringLiteral("ActViewToDo")));
        TFormToDo* form = FormToDo();
        QVERIFY(form);
        // The editor is made together with the list, not at its first use.
        QVERIFY(FormToDoEdit());
        QVERIFY(form->isVisible());
        QCOMPARE(form->parentWidget(), &m_host->window);
        // All documents' to-dos of the user at first.
        QCOMPARE(todoIds(), (QList<int>{1, 2, 3}));
        form->showMinimized();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewToDo")));
        QVERIFY(!form->isMinimized());
        // The second run brought the same form back instead of making another.
        QCOMPARE(FormToDo(), form);
    }

    // The list's "Dokument öffnen" and its help menu reach the window's
    // actions by name.
    void testListReachesTheWindowsActions() {
        start();
        int opened = 0;
        // Stands in for the window's own action. The list looks it up by this name, so the counter
        // shows that the call arrived.
        actions().Add(QStringLiteral("ActDocOpen"), QStringLiteral("Ö&ffnen"),
                      [&opened](QObject*) { ++opened; });
        // Has no handler: what matters is that the list offers this very action in its help menu.
        QAction* help =
            actions().Add(QStringLiteral("ActHelpContents"), QStringLiteral("&Inhalt"), {});
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewToDo")));
        ToDoMainWindow().OpenCurrentDocument();
        QCOMPARE(opened, 1);
        QVERIFY(ToDoMainWindow().HelpActions().contains(help));
    }

    // ---- Filtering again

    void testTheListFollowsTheCurrentDocumentWhenItShowsItsToDos() {
        start();
        // Done before the list exists, so the controller has to cope with having nothing to
        // filter.
        gotoDoc(1);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewToDo")));
        TFormToDo& form = *FormToDo();
        gotoDoc(2);
        // Showing all documents' to-dos, it stays as it is.
        QCOMPARE(todoIds(), (QList<int>{1, 2, 3}));
        // Switches the list to the current document, which is 2 by now, so to-do 3 remains.
        QVERIFY(form.ExecuteAction(QStringLiteral("ActFilterShowTodosForDoc")));
        QCOMPARE(todoIds(), QList<int>{3});
        gotoDoc(1);
        QCOMPARE(todoIds(), (QList<int>{1, 2}));
        // Hidden, it does not filter.
        form.hide();
        gotoDoc(2);
        // Document 2 would give to-do 3; the unchanged ids show that the hidden list was left
        // alone.
        QCOMPARE(todoIds(), (QList<int>{1, 2}));
    }

    // Once an archive shows, an existing list filters again, shown or not
    // (here by the reminder's restriction to to-do 3); a list not made yet
    // stays so.
    void testTheListFiltersAgainWhenTheArchiveShows_data() {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown") << true << false;
        QTest::newRow("hidden") << true << true;
        QTest::newRow("not made") << false << false;
    }
    void testTheListFiltersAgainWhenTheArchiveShows() {
        QFETCH(bool, made);
        QFETCH(bool, hidden);
        start();
        if (made) {
            QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewToDo")));
            QCOMPARE(todoIds(), (QList<int>{1, 2, 3}));
            // Setting the restriction does not filter yet. To-do 3 alone appears once the reopened
            // archive makes the list filter again, which is how the test recognises that it did.
            FormToDo()->TodoIDList = QStringLiteral("3");
            if (hidden)
                FormToDo()->hide();
        }
        m_host->session->ReopenDocumentDatabase();
        QVERIFY(archive().IsConnected());
        // Reopening neither makes a list nor removes one.
        QCOMPARE(FormToDo() != nullptr, made);
        if (made)
            QCOMPARE(todoIds(), QList<int>{3});
    }

    // ---- What the data module hands on

    void testPickListsReachTheToDoWindows() {
        start();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewToDo")));
        // No stored to-do names zora, so finding her in the windows shows that the names came from
        // this list.
        program().UserList = {QStringLiteral("anna"), QStringLiteral("zora")};
        m_dm->UpdateToDoComboBoxes();
        const DocumentGridModel& columns = *FormToDo()->GridColumns();
        QCOMPARE(columns.Column(columns.ColumnOfField(QStringLiteral("USERNAME")))->PickItems,
                 program().UserList);
        QComboBox* users = FormToDoEdit()->UserName();
        QVERIFY(users->findText(QStringLiteral("zora")) >= 0);
    }

    // The archive's reminder reaches the reminder window through the data
    // module and the controller.
    void testTheReminderShowsTheDueToDos() {
        start();
        // The start interval was set so long that this call is the one that raises the reminder.
        archive().TodoPopupTimer();
        TFormTodoPopup* popup = FormTodoPopup();
        QVERIFY(popup);
        QCOMPARE(popup->parentWidget(), &m_host->window);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->windowTitle(), QStringLiteral("Erinnerung: 1 Aufgaben"));
        QCOMPARE(popup->Todos().size(), 1);
        // To-dos 1 and 3 have the same reminder time but no reminder switched on.
        QCOMPARE(popup->Todos().first().TodoID, 2);
        // Closing releases the suspended reminder, which the counter then confirms.
        popup->reject();
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    // ---- New to-dos

    // A new to-do belongs to the current document.
    void testNewToDoOfTheCurrentDocument() {
        start();
        gotoDoc(2);
        // Registered before the action runs, because the dialog is answered while ExecuteAction is
        // still under way.
        scriptedUi().answerNextDialog([](QWidget& dialog) {
            // The cast relies on the editor being the next dialog to open.
            auto& editor = static_cast<TFormToDoEdit&>(dialog);
            editor.TodoName()->setEditText(QStringLiteral("Nachfassen"));
            editor.BtnOkClick();
            // If the editor refuses the entry, its result is not Accepted. The dialog then ends as
            // cancelled and the checks below find no row.
            return editor.result() == QDialog::Accepted ? mrOk : mrCancel;
        });
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActDocNewToDo")));
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        DbConnection& connection = *archive().Connection();
        // Read from the table itself, so the to-do was really stored, and with the document that
        // gotoDoc made current.
        QCOMPARE(connection
                     .scalar(QStringLiteral("SELECT DOCID FROM TODO WHERE TODONAME = ?"),
                             {QStringLiteral("Nachfassen")})
                     .toInt(),
                 2);
        // The test enters no creator; the name is filled in on the way to the database.
        QCOMPARE(connection
                     .scalar(QStringLiteral("SELECT CREATORNAME FROM TODO WHERE TODONAME = ?"),
                             {QStringLiteral("Nachfassen")})
                     .toString(),
                 QStringLiteral("anna"));
        // Creating a to-do must not leave the reminder suspended.
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }
};

VX_TEST_MAIN_WIDGETS(TestToDoController)
#include "tst_ToDoController.moc"
