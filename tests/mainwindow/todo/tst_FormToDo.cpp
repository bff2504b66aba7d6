/*
 * Drives the to-do list window through its actions, grid and popup menu and checks the outcome in
 * the window, in the archive's queries and in the stored rows. Every case gets a fresh archive
 * from init, adds its to-dos by SQL, and then usually calls showList, because the window reads the
 * rows when it is shown. Dialog answers are queued before the action that asks, since the question
 * comes up while ExecuteAction is still running. cleanup closes everything and fails the case if a
 * dialog appeared that it had not scripted.
 */
#include "mainwindow/todo/FormToDo.h"

#include "ToDoFixture.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include <algorithm>

using namespace vxtest;

namespace {

using Ids = QList<int>;

// The TODOIDs of the to-do query's rows, in ascending order.
Ids queryIds(VxDataSet& query) {
    // A closed query gives an empty list. Otherwise the walk moves the query's own cursor and
    // leaves it at the end, so a caller that depends on the current row must locate it again.
    Ids ids;
    if (!query.Active())
        return ids;
    query.First();
    while (!query.Eof()) {
        ids << query.FieldByName(QStringLiteral("TODOID")).AsInteger();
        query.Next();
    }
    // Sorted so that the comparisons test which rows are there, whatever order the query delivers
    // them in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Works like queryIds but without the check for a closed query; the caller has to make sure the
// query is active first.
Ids docIds(VxDataSet& query) {
    Ids ids;
    query.First();
    while (!query.Eof()) {
        ids << query.FieldByName(QStringLiteral("DOCID")).AsInteger();
        query.Next();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// The to-do list window "Aufgaben" on a real SQLite archive.
class TestFormToDo : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
    // Rebuilt by init and torn down by cleanup for each case and each data row, while m_templates
    // lives as long as the test object and is only copied from.
    ToDoCase m_case;

    // These three shortcuts reach through the case's data module, so they may be used only between
    // init and cleanup.
    TVxArchive& archive() { return m_case.archive(); }
    VxDataSet& todos() { return *archive().QueryTodo(); }
    VxDataSet& documents() { return *archive().QueryDoc(); }

    // The list window made and shown; the document query open on docId (0:
    // not open).
    TFormToDo* showList(int docId = 1) {
        // A document that cannot be reached gives a null window, which is why the cases check the
        // result with QVERIFY before using it.
        if (docId > 0) {
            archive().SelectDocuments(QString());
            if (!archive().GotoDocID(docId))
                return nullptr;
        }
        CreateToDoForms();
        TFormToDo* form = FormToDo();
        form->show();
        return form;
    }
    // Selects the grid rows of the to-dos.
    void selectTodos(TFormToDo& form, const Ids& todoIds) {
        // A failing QVERIFY in this helper marks the case as failed but returns only from the
        // helper, so the case's own next statements still run.
        QItemSelectionModel& selection = *form.Grid()->selectionModel();
        selection.clearSelection();
        for (const int id : todoIds) {
            // Locate moves the query to the to-do, and its record number then gives the source
            // row. RecNo counts from 1 and model rows from 0, so record 1 is row 0. The grouping
            // proxy turns that into the row the grid shows, which can differ once the grid is
            // grouped.
            QVERIFY(todos().Locate(QStringLiteral("TODOID"), {id}));
            const QModelIndex index = form.Grouping()->IndexOfSourceRow(todos().RecNo() - 1);
            QVERIFY(index.isValid());
            // Select adds to what is already selected, so the loop builds up a multiple selection;
            // Rows widens each index to its whole row.
            selection.select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Counts exact matches of the whole text, so a comparison with 1 catches a missing entry as
    // well as a doubled one.
    int protocolRows(int docId, const QString& text) {
        return m_case.connection()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = ? AND "
                                   "PROTOCOL = ?"),
                    {docId, text})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(ToDoCase::makeTemplates(m_templates)); }
    void init() {
        // The settings are changed through the hook of start, so they already hold when the data
        // module is created.
        QVERIFY(m_case.start(m_templates, [](TConfiguration& config) {
            config.Protocol = true;
            config.LoadAllRecords = true;
        }));
    }
    void cleanup() {
        // The administrator flag is program-wide and start does not reset it, unlike the user
        // name. Without this line the cases after the administrator row would see private to-dos
        // of other users.
        program().AdminLevelActive = false;
        // The case is ended before the check, so the window, data module and folder are gone even
        // when the check fails.
        const QString unexpected = m_case.end();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // ---- The window as made

    void testActionsCaptionsAndShortcuts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // The shortcut defaults to an empty key sequence, so rows without one also prove that the
        // action has no shortcut. Captions are read as UTF-8 because of their umlauts.
        const auto row = [](const char* name, const char* caption, QKeySequence key = {}) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << key;
        };
        row("ActTodoNew", "&Neue Aufgabe...", QKeySequence(Qt::CTRL | Qt::Key_N));
        row("ActTodoEdit", "&Eigenschaften...", QKeySequence(Qt::CTRL | Qt::Key_D));
        row("ActTodoDelete", "&Deaktivieren", QKeySequence(Qt::CTRL | Qt::Key_Delete));
        row("ActWindowClose", "&Schließen");
        row("ActFilterShowTodosForDoc", "Aufgaben des Dokuments");
        row("ActFilterShowAllTodos", "Aufgaben aller Dokumente");
        row("ActFilterAllUser", "Alle öffentlichen Aufgaben");
        row("ActWindowOnTop", "Immer im Vordergrund");
        row("ActViewGridEditing", "Tabelle editieren");
        row("ActViewShowGroupPanel", "&Gruppieren");
        row("ActViewResetGrouping", "&Zurücksetzen");
        row("ActViewFullExpand", "&Knoten öffnen");
        row("ActViewFullCollapse", "Knoten &schließen");
        row("ActViewGridColCustomize", "Spalten &hinzufügen...");
        row("ActHelpContextHelp", "Direkthilfe", QKeySequence(Qt::SHIFT | Qt::Key_F1));
        row("ActHelpToDo", "&Aufgaben");
        row("ActDocGoTo", "&Gehe zu");
        row("ActDocOpen", "Dokument ö&ffnen", QKeySequence(Qt::CTRL | Qt::Key_O));
        row("ActDocCreateSearch", "&Suche erstellen", QKeySequence(Qt::CTRL | Qt::Key_S));
    }
    void testActionsCaptionsAndShortcuts() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        // The window is made but not shown: captions and shortcuts must be right from construction
        // on.
        CreateToDoForms();
        const QAction* action = FormToDo()->Action(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
    }

    void testMadeAsAStayOnTopWindowWithItsColumnsAndMenus() {
        CreateToDoForms();
        TFormToDo& form = *FormToDo();
        QCOMPARE(form.windowTitle(), QStringLiteral("Aufgaben"));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.Action(QStringLiteral("ActWindowOnTop"))->isChecked());
        QVERIFY(form.Action(QStringLiteral("ActFilterShowAllTodos"))->isChecked());
        QVERIFY(!form.Action(QStringLiteral("ActFilterShowTodosForDoc"))->isChecked());
        QStringList menus;
        for (const QAction* menu : form.menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList{QStringLiteral("&Dokument"), QStringLiteral("Au&fgabe"),
                                     QStringLiteral("Fil&ter"), QStringLiteral("&Ansicht"),
                                     QStringLiteral("&Hilfe")}));
        QStringList captions;
        QStringList shown;
        // Captions are gathered from all twelve columns, field names only from the eight visible
        // ones. Both are compared as ordered lists, so a moved column fails the case just like a
        // missing one or one that changed its visibility.
        const DocumentGridModel& columns = *form.GridColumns();
        for (int column = 0; column < columns.columnCount(); ++column) {
            captions << columns.Column(column)->Caption;
            if (!form.Grid()->isColumnHidden(column))
                shown << columns.Column(column)->FieldName;
        }
        QCOMPARE(captions,
                 (QStringList{"Typ", "Bezeichnung", "Priorität", "Datum", "Erinnerung", "Dauer",
                              "Bearbeiter", "Schlüssel", "Dok-ID", "Privat", "Geplant von", "ID"}));
        QCOMPARE(shown, (QStringList{"TODOTYPE", "TODONAME", "PRIORITY", "TODODATE", "PERIOD",
                                     "USERNAME", "PRIVAT", "CREATORNAME"}));
        const int type = columns.ColumnOfField(QStringLiteral("TODOTYPE"));
        QCOMPARE(columns.Column(type)->PickItems, archive().TodoTypeList());
        QVERIFY(columns.Column(type)->ListOnly);
        // Looked up by column name, not by field, so the check is tied to this particular column.
        QVERIFY(columns.Column(columns.ColumnOfName(QStringLiteral("DBGridToDoDOCID")))->ReadOnly);
    }

    // ---- Filters

    void testFiltersShowTheRowsTheUserMaySee_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("currentDoc"); // 0: all documents
        QTest::addColumn<bool>("allUsers");
        QTest::addColumn<Ids>("expected");
        // Without the all-users filter only the rows assigned to the user count: 1 and 5 name anna
        // as user. To-do 2, which she only created, is left out.
        QTest::newRow("owner, own to-dos") << "anna" << false << 0 << false << Ids{1, 5};
        // With the filter on, public rows 1 and 3 join the private ones in which the user has a
        // part: 2 as creator and 5 as assignee. Row 4 is private to bert and stays hidden.
        QTest::newRow("owner, public") << "anna" << false << 0 << true << Ids{1, 2, 3, 5};
        QTest::newRow("creator and assignee") << "bert" << false << 0 << true << Ids{1, 2, 3, 4, 5};
        QTest::newRow("another user") << "carl" << false << 0 << true << Ids{1, 3};
        QTest::newRow("another user, own") << "carl" << false << 0 << false << Ids{};
        // The same user as in the two rows before, but administrator rights also reveal the
        // private rows 2, 4 and 5.
        QTest::newRow("administrator") << "carl" << true << 0 << true << Ids{1, 2, 3, 4, 5};
        // The document filter narrows the user filter instead of replacing it: of the visible rows
        // 1, 2, 3 and 5, only 1 and 2 belong to document 1.
        QTest::newRow("document 1, public") << "anna" << false << 1 << true << Ids{1, 2};
        QTest::newRow("document 2, own") << "anna" << false << 2 << false << Ids{5};
    }
    void testFiltersShowTheRowsTheUserMaySee() {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        QFETCH(int, currentDoc);
        QFETCH(bool, allUsers);
        QFETCH(Ids, expected);
        // 1 anna's public, 2 anna's private for bert, 3 bert's public, 4 bert's
        // private, 5 bert's private for anna.
        m_case.addTodo({.TodoID = 1, .DocID = 1});
        m_case.addTodo({.TodoID = 2, .DocID = 1, .User = "bert", .Private = true});
        m_case.addTodo({.TodoID = 3, .DocID = 2, .User = "bert", .Creator = "bert"});
        m_case.addTodo(
            {.TodoID = 4, .DocID = 2, .User = "bert", .Creator = "bert", .Private = true});
        m_case.addTodo({.TodoID = 5, .DocID = 2, .Creator = "bert", .Private = true});
        // Set before the window is shown, so that its first query already runs for this user.
        program().UserName = user;
        program().AdminLevelActive = admin;
        // The value 0 stands for all documents, yet the document query still needs a current one;
        // document 1 serves, and the document filter is simply not switched on.
        TFormToDo* form = showList(currentDoc > 0 ? currentDoc : 1);
        QVERIFY(form);
        if (currentDoc > 0)
            QVERIFY(form->ExecuteAction(QStringLiteral("ActFilterShowTodosForDoc")));
        if (allUsers)
            QVERIFY(form->ExecuteAction(QStringLiteral("ActFilterAllUser")));
        // The action is a toggle that starts unchecked, so running it once turns it on.
        QCOMPARE(form->Action(QStringLiteral("ActFilterAllUser"))->isChecked(), allUsers);
        QCOMPARE(queryIds(todos()), expected);
    }

    // To-do 4 belongs to bert, so it tells the two states apart: the list "2,4" shows it although
    // the window is filtered to anna's own rows, and it disappears again once the restriction
    // ends.
    void testTodoIDListRestrictsUntilAFilterOrTheNextShowing() {
        for (int id = 1; id <= 4; ++id)
            m_case.addTodo({.TodoID = id, .DocID = 1, .User = id == 4 ? "bert" : "anna"});
        CreateToDoForms();
        TFormToDo& form = *FormToDo();
        // The list has to be set before show, which takes it over and empties the property. The
        // restriction itself stays in force in the query after that.
        form.TodoIDList = QStringLiteral("2,4");
        form.show();
        QCOMPARE(queryIds(todos()), (Ids{2, 4}));
        QVERIFY(form.TodoIDList.isEmpty());
        QVERIFY(!form.Action(QStringLiteral("ActFilterAllUser"))->isEnabled());
        QVERIFY(!form.Action(QStringLiteral("ActFilterShowAllTodos"))->isChecked());
        QVERIFY(!form.Action(QStringLiteral("ActFilterShowTodosForDoc"))->isChecked());

        // Stay-on-top changes keep the restriction: no show steps run.
        QVERIFY(form.ExecuteAction(QStringLiteral("ActWindowOnTop")));
        // Qt hides a window when its flags change, so the form has to show itself again. The
        // visibility and the unchanged rows are checked together for that reason.
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
        QCOMPARE(queryIds(todos()), (Ids{2, 4}));

        // A filter action ends it and enables the user filter again.
        QVERIFY(form.ExecuteAction(QStringLiteral("ActFilterShowAllTodos")));
        QVERIFY(form.Action(QStringLiteral("ActFilterAllUser"))->isEnabled());
        QCOMPARE(queryIds(todos()), (Ids{1, 2, 3}));
    }

    // A restriction never reaches the SQL as text.
    void testTodoIDListOfNoNumbersIsRefused() {
        m_case.addTodo({.TodoID = 1});
        CreateToDoForms();
        // Placed inside a bracketed SQL list, this text would close the bracket and add a
        // condition that is true for every row. ApplyFilter has to throw instead; the window is
        // never shown here.
        FormToDo()->TodoIDList = QStringLiteral("1) OR (1=1");
        QVERIFY_THROWS_EXCEPTION(Exception, FormToDo()->ApplyFilter());
    }

    // ---- Deactivating

    void testDeactivatingWritesTheProtocolOfEachLinkedDocument() {
        m_case.addTodo({.TodoID = 1, .DocID = 1, .Name = "Anrufen"});
        m_case.addTodo({.TodoID = 2, .DocID = 2, .Name = "Schreiben", .Type = "Brief"});
        m_case.addTodo({.TodoID = 3, .DocID = 1, .Name = "Ablegen"});
        m_case.addTodo({.TodoID = 4, .DocID = 2, .Name = "Bleibt"});
        TFormToDo* form = showList();
        QVERIFY(form);
        // Three of the four to-dos are selected; the fourth must survive, which the count of 1
        // below confirms.
        selectTodos(*form, {1, 2, 3});
        for (int answer = 0; answer < 3; ++answer)
            scriptedUi().answerNext(mrYes);
        QVERIFY(form->ExecuteAction(QStringLiteral("ActTodoDelete")));
        QCOMPARE(m_case.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM TODO")).toInt(),
                 1);
        // The entry is built from the to-do's type and name and goes to its own document: the two
        // calls are logged under document 1, the letter under document 2.
        QCOMPARE(protocolRows(1, QStringLiteral("Erledigt: Telefonat Anrufen")), 1);
        QCOMPARE(protocolRows(2, QStringLiteral("Erledigt: Brief Schreiben")), 1);
        QCOMPARE(protocolRows(1, QStringLiteral("Erledigt: Telefonat Ablegen")), 1);
        // Each was asked for by name, the last in the grid (sorted by name) first.
        const QStringList asked = scriptedUi().shownTexts();
        // Sorted by name the selection runs Ablegen, Anrufen, Schreiben, so working from the end
        // asks in the reverse order.
        QCOMPARE(asked, (QStringList{"Tätigkeit \"Schreiben\" deaktivieren?",
                                     "Tätigkeit \"Anrufen\" deaktivieren?",
                                     "Tätigkeit \"Ablegen\" deaktivieren?"}));
        // Reminder popups are held back while the loop runs; a count of 0 shows that each hold was
        // released.
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    void testAFailedDeletionEndsTheLoopWithTheReminderResumed() {
        for (int id = 1; id <= 3; ++id)
            m_case.addTodo({.TodoID = id, .DocID = 1, .Name = QStringLiteral("T%1").arg(id)});
        // The trigger makes the database refuse to delete to-do 2 only. In SQLite, ABORT undoes
        // just the failing statement, so a deletion made earlier stands.
        m_case.connection().execute(
            QStringLiteral("CREATE TRIGGER keep_two BEFORE DELETE ON TODO WHEN OLD.TODOID = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        TFormToDo* form = showList();
        QVERIFY(form);
        selectTodos(*form, {1, 2, 3});
        // Two answers are enough: the names T1 to T3 are worked through from the end, T2 fails
        // after its question, and T1 is never asked about.
        scriptedUi().answerNext(mrYes);
        scriptedUi().answerNext(mrYes);
        QVERIFY_THROWS_EXCEPTION(Exception, form->ExecuteAction(QStringLiteral("ActTodoDelete")));
        // The nesting must be back at 0 although an exception left the loop, otherwise reminders
        // would stay held back for good.
        QCOMPARE(archive().TodoPopupNesting(), 0);
        // The third went, the second stayed, the first was never reached.
        QCOMPARE(m_case.stored(3, QStringLiteral("TODOID")), QVariant());
        QCOMPARE(m_case.stored(2, QStringLiteral("TODOID")).toInt(), 2);
        QCOMPARE(m_case.stored(1, QStringLiteral("TODOID")).toInt(), 1);
        QCOMPARE(scriptedUi().shown().size(), 2);
    }

    // ---- The linked documents

    void testCreateSearchRequeriesTheDocuments_data() {
        QTest::addColumn<Ids>("selected");
        QTest::addColumn<Ids>("found");
        // The selected numbers are to-dos, the found ones documents. To-dos 1 and 2 are linked to
        // documents 1 and 2, while 3 and 4 carry document number 0, meaning no document.
        QTest::newRow("two documents") << Ids{1, 2} << Ids{1, 2};
        QTest::newRow("one document") << Ids{2} << Ids{2};
        QTest::newRow("a linked and an unlinked one") << Ids{1, 3} << Ids{1};
        // Several to-dos without a document still run the search; it leaves an open query with no
        // rows. A single one is refused, as the next case shows.
        QTest::newRow("without documents") << Ids{3, 4} << Ids{};
    }
    void testCreateSearchRequeriesTheDocuments() {
        QFETCH(Ids, selected);
        QFETCH(Ids, found);
        m_case.addTodo({.TodoID = 1, .DocID = 1});
        m_case.addTodo({.TodoID = 2, .DocID = 2});
        m_case.addTodo({.TodoID = 3, .DocID = 0});
        m_case.addTodo({.TodoID = 4, .DocID = 0});
        TFormToDo* form = showList();
        QVERIFY(form);
        selectTodos(*form, selected);
        QVERIFY(form->ExecuteAction(QStringLiteral("ActDocCreateSearch")));
        // Checked first because docIds would walk a closed query.
        QVERIFY(documents().Active());
        QCOMPARE(docIds(documents()), found);
    }

    void testOneUnlinkedToDoCannotSearch() {
        m_case.addTodo({.TodoID = 3, .DocID = 0});
        TFormToDo* form = showList();
        QVERIFY(form);
        selectTodos(*form, {3});
        // A refused action makes ExecuteAction answer false. No dialog is scripted, so a message
        // box at this point would fail the case in cleanup.
        QVERIFY(!form->ExecuteAction(QStringLiteral("ActDocCreateSearch")));
        QVERIFY(!form->ExecuteAction(QStringLiteral("ActDocGoTo")));
        QVERIFY(!form->ExecuteAction(QStringLiteral("ActDocOpen")));
    }

    void testGoToAndOpenTheLinkedDocument() {
        m_case.addTodo({.TodoID = 1, .DocID = 2});
        m_case.addTodo({.TodoID = 2, .DocID = 7}); // a document that is gone
        TFormToDo* form = showList(1);
        QVERIFY(form);
        selectTodos(*form, {1});
        QVERIFY(form->ExecuteAction(QStringLiteral("ActDocGoTo")));
        QCOMPARE(archive().CurrentDocID(), 2);
        // Moves back to document 1 first, so that opening has to find document 2 by itself and
        // cannot pass on the position left by the action before.
        QVERIFY(archive().GotoDocID(1));
        QVERIFY(form->ExecuteAction(QStringLiteral("ActDocOpen")));
        QCOMPARE(archive().CurrentDocID(), 2);
        QCOMPARE(m_case.documentsOpened, 1);

        // The archive holds only documents 1 and 2, so number 7 leads nowhere. The action still
        // counts as executed, reports the missing record and must not open whichever document
        // happens to be current.
        selectTodos(*form, {2});
        scriptedUi().answerNext(mrOk);
        QVERIFY(form->ExecuteAction(QStringLiteral("ActDocOpen")));
        QCOMPARE(scriptedUi().shownTexts().last(),
                 QStringLiteral("Dokument-Datensatz 7 nicht gefunden."));
        // The current document is another one: it is not opened.
        QCOMPARE(m_case.documentsOpened, 1);
    }

    void testDocumentActionsNeedTheDocumentQueryBrowsing() {
        m_case.addTodo({.TodoID = 1, .DocID = 1});
        TFormToDo* form = showList(0);
        QVERIFY(form);
        // showList(0) leaves the document query alone; closing it explicitly makes the starting
        // point certain.
        documents().Close();
        selectTodos(*form, {1});
        // Refreshes the enabled states at once, without waiting for the window to do so on its
        // own.
        form->UpdateActions();
        for (const char* name : {"ActDocGoTo", "ActDocOpen", "ActDocCreateSearch"})
            QVERIFY2(!form->Action(QLatin1String(name))->isEnabled(), name);
        // Editing a to-do does not depend on the document query, so this action stays enabled and
        // shows that the selection itself is valid.
        QVERIFY(form->Action(QStringLiteral("ActTodoEdit"))->isEnabled());
    }

    // ---- Grid editing, grouping and the layout

    void testLeavingGridEditingAsksToSaveTheRow_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes posts") << int(mrYes) << "Neu";
        QTest::newRow("no cancels") << int(mrNo) << "Anrufen";
    }
    void testLeavingGridEditingAsksToSaveTheRow() {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        m_case.addTodo({.TodoID = 1, .DocID = 1});
        TFormToDo* form = showList();
        QVERIFY(form);
        // The same action switches editing on here and off further down. While it is on, the grid
        // selects single cells instead of whole rows.
        QVERIFY(form->ExecuteAction(QStringLiteral("ActViewGridEditing")));
        QCOMPARE(form->Grid()->toolTip(), TFormToDo::EditingHint);
        QCOMPARE(form->Grid()->selectionBehavior(), QAbstractItemView::SelectItems);
        const int name = form->GridColumns()->ColumnOfField(QStringLiteral("TODONAME"));
        const QModelIndex cell = form->Grouping()->index(0, name);
        // Writing through the proxy puts the query into edit mode but stores nothing yet, which
        // leaves an open change for the question that follows.
        QVERIFY(form->Grouping()->setData(cell, QStringLiteral("Neu")));
        QCOMPARE(todos().State(), DataSetState::dsEdit);

        // Queued before the action, because leaving the editing mode asks about the open change.
        scriptedUi().answerNext(TModalResult(answer));
        QVERIFY(form->ExecuteAction(QStringLiteral("ActViewGridEditing")));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{QStringLiteral("Änderungen speichern?")});
        QCOMPARE(todos().State(), DataSetState::dsBrowse);
        // Read with a separate SQL statement, so it shows what reached the table: "Neu" after yes,
        // the default name "Anrufen" after no.
        QCOMPARE(m_case.stored(1, QStringLiteral("TODONAME")).toString(), stored);
        QVERIFY(form->Grid()->toolTip().isEmpty());
        QCOMPARE(form->Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void testGroupingRefusesKeyAndMemoColumns_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("type") << "TODOTYPE" << true;
        QTest::newRow("user") << "USERNAME" << true;
        QTest::newRow("TODOID") << "TODOID" << false;
    }
    void testGroupingRefusesKeyAndMemoColumns() {
        QFETCH(QString, field);
        QFETCH(bool, grouped);
        m_case.addTodo({.TodoID = 1});
        TFormToDo* form = showList();
        QVERIFY(form);
        const int column = form->GridColumns()->ColumnOfField(field);
        // The return value and the resulting state are checked separately, so a refusal must also
        // leave the grid ungrouped.
        QCOMPARE(form->AddGroupColumn(column), grouped);
        QCOMPARE(form->Grouping()->IsGroupColumn(column), grouped);
    }

    void testResetGroupingAndTheContextMenu() {
        m_case.addTodo({.TodoID = 1, .Type = "Brief"});
        m_case.addTodo({.TodoID = 2, .Type = "Telefonat"});
        TFormToDo* form = showList();
        QVERIFY(form);
        QVERIFY(form->ExecuteAction(QStringLiteral("ActViewShowGroupPanel")));
        QVERIFY(form->GroupPanel()->isVisible());
        // Ungrouped, the menu's own items go; the shared actions stay in "Ansicht".
        const auto popupItem = [form](const char* name) {
            return form->GridPopupMenu()->findChild<QAction*>(QLatin1String(name));
        };
        const char* const items[] = {"PopupDBGridTodoFullExpand", "PopupDBGridTodoFullCollapse",
                                     "PopupDBGridTodoResetGrouping"};
        // The right click is what adjusts the items to the current grouping, so the menu is opened
        // again after the columns are grouped.
        form->GridRightClick({5, 5});
        for (const char* name : items)
            QVERIFY2(popupItem(name) && !popupItem(name)->isVisible(), name);
        for (const char* name :
             {"ActViewFullExpand", "ActViewFullCollapse", "ActViewResetGrouping"})
            QVERIFY2(form->Action(QLatin1String(name))->isVisible(), name);
        form->GridPopupMenu()->close();
        QVERIFY(form->AddGroupColumn(form->GridColumns()->ColumnOfField("TODOTYPE")));
        QVERIFY(form->AddGroupColumn(form->GridColumns()->ColumnOfField("USERNAME")));
        // Only top-level rows are counted. Both to-dos belong to anna, so the second grouping
        // level adds one group below each type and leaves the two types on top.
        QCOMPARE(form->Grouping()->rowCount(), 2); // two types
        form->GridRightClick({5, 5});
        for (const char* name : items)
            QVERIFY2(popupItem(name)->isVisible(), name);
        form->GridPopupMenu()->close();
        // Triggers the popup's own item instead of the shared action, which shows that the item is
        // connected.
        popupItem("PopupDBGridTodoResetGrouping")->trigger();
        QVERIFY(form->Grouping()->GroupColumns().isEmpty());
        // The number is again 2, now for plain rows, so the empty list of group columns above is
        // what proves the reset.
        QCOMPARE(form->Grouping()->rowCount(), 2); // two to-dos
    }

    void testTheGridLayoutIsKeptUnderItsKey() {
        m_case.addTodo({.TodoID = 1});
        TFormToDo* form = showList();
        QVERIFY(form);
        const int type = form->GridColumns()->ColumnOfField(QStringLiteral("TODOTYPE"));
        const int hidden = form->GridColumns()->ColumnOfName(QStringLiteral("DBGridToDoID"));
        QVERIFY(form->AddGroupColumn(type));
        form->Grid()->setColumnHidden(hidden, false);
        form->Grid()->header()->resizeSection(hidden, 77);
        // Deleting the window also clears what FormToDo returns, so the showList below builds a
        // new window that has to read its layout back. The registry is emptied at the start of
        // each case, so nothing here can come from an earlier one.
        delete form;
        QVERIFY(!FormToDo());
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKeyReadOnly(program().ComponentSettingsPath +
                                         QStringLiteral("FormTodo.DBGridTodo")));

        form = showList();
        QVERIFY(form);
        QCOMPARE(form->Grouping()->GroupColumns(), QList<int>{type});
        QVERIFY(!form->Grid()->isColumnHidden(hidden));
        QCOMPARE(form->Grid()->header()->sectionSize(hidden), 77);
        // The other TODOID column kept its own state.
        const int key = form->GridColumns()->ColumnOfName(QStringLiteral("DBGridToDoTODOID"));
        QVERIFY(form->Grid()->isColumnHidden(key));
    }

    void testPickListsFollowTheArchive() {
        CreateToDoForms();
        TFormToDo& form = *FormToDo();
        // The lists are passed in the order types, names, priorities, users. Each has different
        // contents, so two swapped lists would be noticed.
        form.UpdateComboBoxes({"A"}, {"B"}, {"C"}, {"anna", "bert"});
        const DocumentGridModel& columns = *form.GridColumns();
        QCOMPARE(columns.Column(columns.ColumnOfField("TODOTYPE"))->PickItems, QStringList{"A"});
        QCOMPARE(columns.Column(columns.ColumnOfField("TODONAME"))->PickItems, QStringList{"B"});
        QCOMPARE(columns.Column(columns.ColumnOfField("PRIORITY"))->PickItems, QStringList{"C"});
        QCOMPARE(columns.Column(columns.ColumnOfField("USERNAME"))->PickItems,
                 (QStringList{"anna", "bert"}));
    }
};

// The include below brings in the meta-object code, which has to be compiled here because the
// Q_OBJECT class is defined in this source and not in a header.
VX_TEST_MAIN_WIDGETS(TestFormToDo)
#include "tst_FormToDo.moc"
