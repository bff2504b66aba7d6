/*
 * Shows the record editor modally under a script and checks its tabs against rows that each test
 * writes afresh into the database. init() fills the archive and then builds data module and form;
 * bind() chooses mode and data set; show() runs the form and hands it to the test's own lambda,
 * which switches pages and reads widget state. The results leave the lambda in local variables and
 * are compared after the dialog has closed. Three counters, fed by the AfterOpen handlers of the
 * archive's queries, tell how often a list was really loaded. That order matters: rows before
 * form, binding before showing, and the form released before the data module it was built on.
 */
#include "ArchiveFixture.h"
#include "entry/editor/EditingTabController.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/editor/PreviewTabController.h"
#include "entry/editor/ProtocolTabController.h"
#include "entry/editor/RecordTabGrid.h"
#include "entry/editor/ToDoTabController.h"
#include "entry/editor/VersionsTabController.h"
#include "foundation/dbcontrols/DBControls.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "mainwindow/previewwindow/FrameVxPreview.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/widgets/WidgetUserInterface.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

using vxtest::scriptedUi;

namespace {

// The result show() closes the editor with when the test's lambda has left it open. No test reads
// it back; it only ends the modal loop.
constexpr TModalResult TabsLeftOpen = 1000;

} // namespace

// The record editor's tabs with related rows and dates on a real archive in a
// real data module: what each tab loads and when (counted by the queries'
// opens), the enabling rules by mode, the protocol's row deletion and the
// stored grid layouts.
class TestFormDBEditTabs : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    // Built on *m_dm, so it has to go first. Being declared after m_dm gives that order on
    // destruction too, and cleanup() keeps it explicitly.
    std::unique_ptr<TFormDBEdit> m_form;
    // The counters belong to the queries of the data module, not to the form: they keep adding up
    // over several showings and over reopenForm(). Tests therefore compare running totals, or take
    // the value before a step.
    int m_versionOpens = 0;
    int m_protocolOpens = 0;
    int m_todoOpens = 0;

    // Valid only between openForm() and cleanup(), as it dereferences m_dm.
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    VxDataSet& query() { return *archive().QueryDoc(); }

    // Document 1 with two versions and three protocol lines; document 2 with
    // none.
    void addRows() {
        // Uses m_types, which openForm() gives up, so the rows must be added before the form is
        // opened.
        addType(QStringLiteral("Brief"), QStringLiteral("txt"), QStringLiteral("D"));
        VxDataSet& appl = *m_types->TableAppl();
        QVERIFY(appl.Locate(QStringLiteral("APPLNAME"), {QStringLiteral("Brief")}));
        appl.Edit();
        appl.FieldByName(QStringLiteral("DOCPREVIEW")).SetAsString(QStringLiteral("H"));
        appl.Post();
        for (int id : {1, 2})
            m_db->exec(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, "
                                      "USERNAME, CREATEDATE) VALUES (?, ?, 'Brief', 'D', 'anna', "
                                      "'2026-03-14 10:00:00')"),
                       {id, QStringLiteral("Dokument %1").arg(id)});
        // Only rows are written here; the named PDF files are not created. The version number
        // equals the row's place in insertion order, which the double-click test relies on when it
        // expects row 1 to be version 2.
        for (int version : {1, 2})
            m_db->exec(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, USERNAME, "
                                      "FILENAME) VALUES (1, ?, ?, 'anna', ?)"),
                       {version, QStringLiteral("Fassung %1").arg(version),
                        QStringLiteral("/tmp/v%1.pdf").arg(version)});
        // Both to-dos hang on document 1, so document 2 serves as the case with an empty list.
        for (int todo : {1, 2})
            m_db->exec(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, TODOTYPE, "
                                      "USERNAME, CREATORNAME, PRIVAT) VALUES (1, ?, ?, 'Anruf', "
                                      "'anna', 'anna', 'F')"),
                       {todo, QStringLiteral("Aufgabe %1").arg(todo)});
        for (const char* line : {"angelegt", "geändert", "gedruckt"})
            m_db->exec(QStringLiteral("INSERT INTO DOCPRTCL (DOCID, USERNAME, PROTOCOL) "
                                      "VALUES (1, 'anna', ?)"),
                       {QString::fromUtf8(line)});
    }
    // Moves the test from the fixture's own objects to a real data module. The file name is read
    // before m_types is released, since the module opens the same types database by that name
    // afterwards.
    void openForm() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        const QString typesFile = m_types->DatabaseName();
        m_types.reset();
        m_dm->ApplDatabase()->SetDatabaseName(typesFile);
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_dm->DocArchive()->Open();
        // Attached before the form exists, so a query opened as early as the form's constructor
        // would be counted as well. Each handler captures this and fires once per open.
        archive().QueryDocVers()->AfterOpen = [this](VxDataSet&) { ++m_versionOpens; };
        archive().QueryPrtcl()->AfterOpen = [this](VxDataSet&) { ++m_protocolOpens; };
        archive().QueryTodo()->AfterOpen = [this](VxDataSet&) { ++m_todoOpens; };
        m_form = std::make_unique<TFormDBEdit>(*m_dm);
    }
    // Stands for ending the editor and starting it again. The explicit reset() matters: assigning
    // make_unique alone would construct the new form while the old one still lived, and nothing
    // the old one stores at its end could reach the new one.
    void reopenForm() {
        m_form->DBEditDataSource()->SetDataSet(nullptr);
        m_form.reset();
        m_form = std::make_unique<TFormDBEdit>(*m_dm);
    }
    // Picks the data by mode: a document record up to demScan, a field template from there up to
    // demExtendedSearch, and no data set beyond that. A bound data set is already in edit state,
    // so the tests end with Cancel() to drop the pending edit.
    void bind(int mode, int docId = 1) {
        m_form->EditMode = mode;
        VxDataSet* data = nullptr;
        if (mode <= demScan) {
            archive().SelectAllDocuments();
            QVERIFY(query().Locate(QStringLiteral("DOCID"), {docId}));
            query().Edit();
            data = &query();
        } else if (mode <= demExtendedSearch) {
            // Indexed by the distance from demDefaultValues, so the template modes must stay
            // consecutive and in this order. With demDefaultValues at 4, mode 5 gives index 1,
            // "ReplaceValues.anna", and mode 6 gives index 2, "SearchEx.anna".
            static const char* const templates[] = {"Default", "ReplaceValues.anna",
                                                    "SearchEx.anna"};
            archive().SelectFieldTemplate(QLatin1String(templates[mode - demDefaultValues]), true);
            data = archive().QueryFldTempl();
            data->Edit();
        }
        m_form->DBEditDataSource()->SetDataSet(data);
    }
    // One modal showing; drive acts on the shown window, which is closed
    // afterwards.
    void show(const std::function<void(TFormDBEdit&)>& drive) {
        // ShowModal() blocks until the dialog ends, so everything that acts on the form is
        // arranged beforehand: first the answer to the dialog, and inside it the callback for the
        // moment the window is shown. Only then does execDialog run the loop in which drive is
        // called.
        scriptedUi().answerNextDialog([drive](QWidget& dialog) {
            vxtest::whenModalShown<TFormDBEdit>([drive](TFormDBEdit& form) {
                drive(form);
                // drive may have closed the form itself. The qualified call runs QDialog's own
                // done(), so an override in the form's class takes no part in this closing.
                if (form.isVisible())
                    form.QDialog::done(TabsLeftOpen);
            });
            return WidgetUserInterface().execDialog(dialog);
        });
        m_form->ShowModal();
    }
    // The TDBEditTab values serve directly as page indexes. QTabWidget reports a change only when
    // the index differs, so naming the page that is already current does nothing.
    static void visit(TFormDBEdit& form, std::initializer_list<TDBEditTab> tabs) {
        for (TDBEditTab tab : tabs)
            form.PageControl()->setCurrentIndex(tab);
    }
    // Reads the table with its own SELECT instead of the form's query, so a value that was typed
    // but not posted does not count as stored.
    QString todoName(int todoId) {
        return stored(QStringLiteral("SELECT TODONAME FROM TODO WHERE TODOID = ?"), {todoId})
            .toString();
    }
    int protocolRows() {
        return stored(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = 1")).toInt();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    // Qt Test runs this before each data row too, so no row count or grid layout carries over. The
    // registry is cleared before the form is built, and the counters are zeroed before openForm()
    // attaches their handlers.
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        prepareArchive();
        addRows();
        m_versionOpens = m_protocolOpens = m_todoOpens = 0;
        openForm();
    }
    // Takes things down from the outside in: the to-do windows, the form with its data set
    // detached, then the data module. Deleting a null pointer is harmless, so tests that never
    // created the windows need no special case.
    void cleanup() {
        delete FormToDoEdit();
        delete FormToDo();
        // The form is absent when init() stopped before openForm() was done.
        if (m_form)
            m_form->DBEditDataSource()->SetDataSet(nullptr);
        m_form.reset();
        m_dm.reset();
        m_types.reset();
        // Comes last because a failing QCOMPARE returns at once and would otherwise skip the
        // releases above.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // Switching tabs back and forth loads each list once per showing; the
    // next showing loads again, and a tab never shown loads nothing.
    void testRowsLoadOncePerShowing() {
        bind(demEdit);
        // -1 can't be a row count, so the comparison fails if the lambda never ran.
        int versionRows = -1;
        int protocolRowsShown = -1;
        show([&](TFormDBEdit& form) {
            // Showing the form must not load either list by itself; the sum is 0 only if both
            // counters are.
            QCOMPARE(m_versionOpens + m_protocolOpens, 0);
            // Enters both the versions and the protocol page twice with others between them.
            // Loading on every entry would give 2 opens each instead of 1.
            visit(form, {tabDocVers, tabProtocol, tabFile, tabDocVers, tabNote, tabProtocol});
            versionRows = form.VersionsTab()->Grid().View()->model()->rowCount();
            protocolRowsShown = form.ProtocolTab()->Grid().View()->model()->rowCount();
        });
        QCOMPARE(m_versionOpens, 1);
        QCOMPARE(m_protocolOpens, 1);
        QCOMPARE(versionRows, 2);
        QCOMPARE(protocolRowsShown, 3);
        show([](TFormDBEdit& form) {
            visit(form, {tabDocVers, tabProtocol, tabDocVers, tabFile});
        });
        // Running totals: one open from the first showing and one from the second.
        QCOMPARE(m_versionOpens, 2);
        QCOMPARE(m_protocolOpens, 2);
        show([](TFormDBEdit& form) { visit(form, {tabNote, tabFile}); });
        // Still 2 + 2, as the third showing visits neither list.
        QCOMPARE(m_versionOpens + m_protocolOpens, 4);
        query().Cancel();
    }

    // The tab a showing starts on loads at once: the protocol stays active
    // from the last showing.
    void testActiveTabLoadsOnShowing() {
        bind(demEdit);
        // Leaves the protocol page current. The same form object is shown again, so its page
        // control keeps that index.
        show([](TFormDBEdit& form) { visit(form, {tabProtocol}); });
        show([](TFormDBEdit& form) {
            QCOMPARE(form.PageControl()->currentIndex(), int(tabProtocol));
        });
        // One open per showing. The second showing never switches pages, so its load can't come
        // from a page change made by the test.
        QCOMPARE(m_protocolOpens, 2);
        query().Cancel();
    }

    // From mode 4 on the protocol rows never load; mode 6 shows only the
    // last-remark field.
    void testProtocolRowsByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("gridShown");
        QTest::addRow("0 edit") << 0 << 1 << true;
        QTest::addRow("5 replace") << 5 << 0 << true;
        QTest::addRow("6 extended search") << 6 << 0 << false;
    }
    void testProtocolRowsByMode() {
        QFETCH(int, mode);
        QFETCH(int, opens);
        QFETCH(bool, gridShown);
        bind(mode);
        // Starts as the opposite of the expected value, so a lambda that never ran can't pass.
        bool grid = !gridShown;
        bool remark = false;
        show([&](TFormDBEdit& form) {
            // Returns to the protocol page a second time, so the count also covers re-entry within
            // one showing.
            visit(form, {tabProtocol, tabFile, tabProtocol});
            grid = form.ProtocolTab()->View()->isVisible();
            remark = form.DBEditLastRemark()->isVisible();
        });
        QCOMPARE(m_protocolOpens, opens);
        QCOMPARE(grid, gridShown);
        QVERIFY(remark);
        // The data set depends on the mode: the document query in mode 0, the field template query
        // in 5 and 6. Going through the data source cancels whichever one bind() attached.
        m_form->DBEditDataSource()->DataSet()->Cancel();
    }

    // The dates only in modes 6 and 7; the owner with them or by
    // EditUserName, and then with the program's users.
    void testEditingTabEnabling_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("editUserName");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<bool>("owner");
        for (const bool user : {false, true}) {
            // In modes 0 to 5 the owner box follows EditUserName alone, hence user as both input
            // and expected owner. With modes 6 and 7 this makes 16 rows.
            for (int mode : {0, 1, 2, 3, 4, 5})
                QTest::addRow("mode %d, EditUserName %d", mode, int(user))
                    << mode << user << false << user;
            for (int mode : {6, 7})
                QTest::addRow("mode %d, EditUserName %d", mode, int(user))
                    << mode << user << true << true;
        }
    }
    void testEditingTabEnabling() {
        QFETCH(int, mode);
        QFETCH(bool, editUserName);
        QFETCH(bool, dates);
        QFETCH(bool, owner);
        // Set before Setup(), which is where the owner box gets its entries.
        program().UserList = {QStringLiteral("anna"), QStringLiteral("bert")};
        // Tests a controller of its own, without showing the editor. The page is a child of the
        // form, which deletes it later; the controller is a local and goes first.
        EditingTabController tab(*new QWidget(m_form.get()), *m_form->DBEditDataSource());
        tab.Setup(mode, editUserName);
        QCOMPARE(tab.EditCreateDate()->isEnabled(), dates);
        QCOMPARE(tab.EditEditDate()->isEnabled(), dates);
        QCOMPARE(tab.CoBoxUserName()->isEnabled(), owner);
        // A disabled owner box stays empty. Mode 6 without EditUserName still expects 2 entries,
        // because the mode alone enables it.
        QCOMPARE(tab.CoBoxUserName()->count(), owner ? 2 : 0);
    }

    // Through the editor: the tab follows [Secure] EditUserName on showing.
    void testEditingTabInTheEditor() {
        // The setting is stored negated: false here means the owner may be edited. It has to be
        // set before the showing that reads it.
        m_config->NoEditUserName = false;
        bind(demEdit);
        bool owner = false;
        // Both flags start at the value the checks reject, so they must have been read from the
        // form.
        bool date = true;
        show([&](TFormDBEdit& form) {
            visit(form, {tabEditing});
            owner = form.EditingTab()->CoBoxUserName()->isEnabled();
            date = form.EditingTab()->EditCreateDate()->isEnabled();
        });
        QVERIFY(owner);
        QVERIFY(!date);
        query().Cancel();
    }

    // Deleting protocol rows needs the administrator level, set per showing.
    void testProtocolRowsDeletedOnlyByTheAdministrator_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("left");
        // Three protocol lines exist; the test selects two, so the administrator leaves 3 - 2 = 1
        // and a user leaves all 3.
        QTest::addRow("user") << false << 3;
        QTest::addRow("administrator") << true << 1;
    }
    void testProtocolRowsDeletedOnlyByTheAdministrator() {
        QFETCH(bool, admin);
        QFETCH(int, left);
        program().AdminLevelActive = admin;
        bind(demEdit);
        show([](TFormDBEdit& form) {
            visit(form, {tabProtocol});
            QTreeView* view = form.ProtocolTab()->Grid().View();
            view->setFocus();
            const QAbstractItemModel* model = view->model();
            // Rows 0 and 2 are chosen because they are not neighbours: once row 0 is gone, the old
            // row 2 has index 1. Deleting by indexes that were not adjusted would hit the wrong
            // row or none.
            view->selectionModel()->select(model->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            view->selectionModel()->select(model->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QTest::keyClick(view, Qt::Key_Delete);
        });
        // Counted in the table, not in the grid, so rows that merely vanished from the view would
        // not pass.
        QCOMPARE(protocolRows(), left);
        query().Cancel();
    }

    // The menu holds the window's version actions with their separators; a
    // double click runs "Ö&ffnen" for the selected version.
    void testVersionMenuAndDoubleClick() {
        QWidget window;
        QStringList ran;
        QHash<QString, QAction*> actions;
        for (const char* name : {"ActDocVersNew", "ActDocVersEditDB", "ActDocVersOpen",
                                 "ActDocVersPreview", "ActDocVersDelete"}) {
            auto* action = new QAction(QLatin1String(name), &window);
            // name is captured by value; it points to a string literal and stays valid as long as
            // the action does.
            connect(action, &QAction::triggered, &window,
                    [&ran, name] { ran << QLatin1String(name); });
            actions.insert(QLatin1String(name), action);
        }
        VersionsTabController& tab = *m_form->VersionsTab();
        int updates = 0;
        // Stands in for the window's action list. An unknown name yields a null pointer, since
        // QHash::value returns a default value for a missing key.
        tab.VersionAction = [&](const QString& name) { return actions.value(name); };
        tab.UpdateVersionActions = [&] { ++updates; };
        bind(demEdit);
        QStringList entries;
        show([&](TFormDBEdit& form) {
            visit(form, {tabDocVers});
            QMenu* menu = form.VersionsTab()->PopupMenu();
            // Emits the signal by name, so the menu gets ready as for a right click without a
            // popup opening inside the modal loop.
            QMetaObject::invokeMethod(menu, "aboutToShow");
            for (const QAction* entry : menu->actions())
                entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            QTreeView* view = form.VersionsTab()->Grid().View();
            const QModelIndex second = view->model()->index(1, 0);
            // The version must be current before the double click, as the action works on the
            // query's current row. Row 1 is the second version, which the DOCVERS check below
            // confirms.
            view->setCurrentIndex(second);
            Q_EMIT view->doubleClicked(second);
        });
        QCOMPARE(entries.join(u','), QStringLiteral("ActDocVersNew,ActDocVersEditDB,-,"
                                                    "ActDocVersOpen,ActDocVersPreview,-,"
                                                    "ActDocVersDelete"));
        // Exactly one run: building the menu must trigger nothing, and the double click must not
        // run another action.
        QCOMPARE(ran, QStringList{QStringLiteral("ActDocVersOpen")});
        QCOMPARE(updates, 1);
        QCOMPARE(archive().QueryDocVers()->FieldByName(QStringLiteral("DOCVERS")).AsInteger(), 2);
        query().Cancel();
    }

    // The notes tab: the memo on NOTES with its vertical scroll bar.
    void testNotesMemo() {
        auto* memo = m_form->findChild<TDBMemo*>(QStringLiteral("MemoNote"));
        QVERIFY(memo);
        QCOMPARE(memo->DataField(), QStringLiteral("NOTES"));
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // The versions grid's column order survives the editor's end.
    void testVersionsLayoutSurvivesARestart() {
        QHeaderView* header = m_form->VersionsTab()->Grid().View()->header();
        // moveSection() takes visual positions, so the logical column 4 is translated first. The
        // check after the reopening goes the other way and asks which logical column is at
        // position 0.
        header->moveSection(header->visualIndex(4), 0); // "Dateiname" first
        reopenForm();
        QHeaderView* again = m_form->VersionsTab()->Grid().View()->header();
        QCOMPARE(again->logicalIndex(0), 4);
        QCOMPARE(m_form->VersionsTab()->Grid().View()->toolTip(), VersionsTabController::GridHint);
    }

    // The to-dos of the document load once per showing, through the to-do
    // window's list on the current document.
    void testToDosLoadOncePerShowing() {
        bind(demEdit);
        int rows = -1;
        show([&](TFormDBEdit& form) {
            visit(form, {tabToDo, tabFile, tabToDo});
            rows = form.ToDoTab()->Grid().View()->model()->rowCount();
        });
        // Two visits to the to-do page in one showing, one open; the second showing brings the
        // total to 2.
        QCOMPARE(m_todoOpens, 1);
        QCOMPARE(rows, 2);
        show([](TFormDBEdit& form) { visit(form, {tabFile, tabToDo, tabFile}); });
        QCOMPARE(m_todoOpens, 2);
        query().Cancel();
    }

    // New only in mode 0; edit, deactivate and grid editing need a visible
    // tab and a to-do.
    void testToDoActions_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("any");
        QTest::addRow("with to-dos") << 1 << true;
        // Document 2 has no to-dos, so the three actions that need one must be off although the
        // tab is visible.
        QTest::addRow("without") << 2 << false;
    }
    void testToDoActions() {
        QFETCH(int, docId);
        QFETCH(bool, any);
        bind(demEdit, docId);
        QMap<QString, bool> enabled;
        show([&](TFormDBEdit& form) {
            visit(form, {tabToDo});
            for (const char* name :
                 {"ActTodoNew", "ActTodoEdit", "ActTodoDelete", "ActTodoEditGrid"})
                enabled[QLatin1String(name)] =
                    form.ToDoTab()->Action(QLatin1String(name))->isEnabled();
            // Changes the mode of the tab while it stays visible on the same document, so that a
            // disabled ActTodoNew can only come from the mode.
            form.ToDoTab()->Setup(demNew);
            enabled[QStringLiteral("new in mode 1")] =
                form.ToDoTab()->Action(QStringLiteral("ActTodoNew"))->isEnabled();
        });
        // value() gives false for a missing key, so this check also fails if the lambda never
        // filled the map.
        QVERIFY(enabled.value(QStringLiteral("ActTodoNew")));
        QVERIFY(!enabled.value(QStringLiteral("new in mode 1")));
        for (const char* name : {"ActTodoEdit", "ActTodoDelete", "ActTodoEditGrid"})
            QCOMPARE(enabled.value(QLatin1String(name)), any);
        query().Cancel();
    }

    // "Alle öffentlichen Aufgaben" is the to-do window's filter: ticking it
    // in the tab's menu ticks the window's action and re-queries the list.
    void testAllPublicToDosIsTheWindowsFilter() {
        bind(demEdit);
        bool windowTicked = false;
        int opensBefore = 0;
        show([&](TFormDBEdit& form) {
            visit(form, {tabToDo});
            // Taken after the visit, so the load on entering the page is not mistaken for the new
            // query. Ticking the filter must add exactly one open.
            opensBefore = m_todoOpens;
            form.ToDoTab()->Action(QStringLiteral("ActFilterAllUser"))->trigger();
            windowTicked = FormToDo()->Action(QStringLiteral("ActFilterAllUser"))->isChecked();
        });
        QVERIFY(windowTicked);
        QCOMPARE(m_todoOpens, opensBefore + 1);
        query().Cancel();
    }

    // Editing in the grid writes through the to-do query; leaving it with a
    // changed row asks, Yes posts and No discards.
    void testLeavingGridEditing_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addRow("yes") << int(mrYes) << "Rückruf";
        QTest::addRow("no") << int(mrNo) << "Aufgabe 1";
    }
    void testLeavingGridEditing() {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        bind(demEdit);
        QString hintWhileEditing;
        // The expected hint is the empty string, so the start value must be something else to show
        // that the hint was really read.
        QString hintAfter = QStringLiteral("?");
        show([&](TFormDBEdit& form) {
            visit(form, {tabToDo});
            ToDoTabController& tab = *form.ToDoTab();
            // The same action switches grid editing on here and off again below; only the second
            // trigger brings up the question.
            tab.Action(QStringLiteral("ActTodoEditGrid"))->trigger();
            hintWhileEditing = tab.Grid().View()->toolTip();
            VxDataSet& todos = *archive().QueryTodo();
            QVERIFY(todos.Locate(QStringLiteral("TODOID"), {1}));
            const int column = tab.Grid().Columns()->ColumnOfField(QStringLiteral("TODONAME"));
            // RecNo() counts from 1 and model rows from 0, so the first record is source row 0.
            // IndexOfSourceRow() then translates that row into the grouped view's model, whose
            // rows need not match the query's.
            const QModelIndex cell =
                tab.Grid().Grouping()->IndexOfSourceRow(todos.RecNo() - 1).siblingAtColumn(column);
            QVERIFY(tab.Grid().View()->model()->setData(cell, QStringLiteral("Rückruf")));
            // Queued before the trigger, because the question appears and waits for its answer
            // inside that call.
            scriptedUi().answerNext(TModalResult(answer));
            tab.Action(QStringLiteral("ActTodoEditGrid"))->trigger();
            hintAfter = tab.Grid().View()->toolTip();
        });
        // One question in all: switching editing on must not ask.
        QCOMPARE(scriptedUi().shownTexts(), QStringList{QStringLiteral("Änderungen speichern?")});
        QCOMPARE(hintWhileEditing, ToDoTabController::EditingHint);
        QCOMPARE(hintAfter, QString());
        // Yes expects "Rückruf" in the table; No expects the name written by addRows(), "Aufgabe
        // 1".
        QCOMPARE(todoName(1), stored);
        query().Cancel();
    }

    // In import mode the tab shows the file being imported until the
    // record's own file exists; other modes show the record's file alone.
    void testPreviewFile_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ownExists");
        QTest::addColumn<QString>("shown");
        QTest::addRow("import, own file missing") << 2 << false << "quelle.txt";
        QTest::addRow("import, own file there") << 2 << true << "eigen.txt";
        // Outside import mode the record's own name is shown even though no such file exists;
        // there is no falling back to the source.
        QTest::addRow("edit, own file missing") << 0 << false << "eigen.txt";
    }
    void testPreviewFile() {
        QFETCH(int, mode);
        QFETCH(bool, ownExists);
        QFETCH(QString, shown);
        const QString own = m_dir.filePath(QStringLiteral("eigen.txt"));
        const QString source = m_dir.filePath(QStringLiteral("quelle.txt"));
        // A file left by an earlier data row would turn the "missing" cases into "there" cases.
        QFile::remove(own);
        QVERIFY(vxtest::writeFile(source, "Quelle"));
        if (ownExists)
            QVERIFY(vxtest::writeFile(own, "Eigen"));
        m_form->ImportFileName = source;
        m_form->ImportSource = 1;
        bind(mode);
        // Set after bind(), which has located the record and put it in edit state, and before the
        // showing, so the preview page finds the name on its first visit.
        query().FieldByName(QStringLiteral("FILENAME")).SetAsString(own);
        QString file;
        show([&](TFormDBEdit& form) {
            visit(form, {tabPreview});
            file = form.PreviewTab()->Frame()->FileName();
        });
        QCOMPARE(file, m_dir.filePath(shown));
        // Visiting the page must also settle the form's pending flag, not only show the file.
        QVERIFY(!m_form->PreviewPending);
        query().Cancel();
    }

    // A change of the file-name box on the tab shows the new name at once,
    // also when that file does not exist.
    void testPreviewFollowsTheFileNameBox() {
        const QString source = m_dir.filePath(QStringLiteral("quelle.txt"));
        QVERIFY(vxtest::writeFile(source, "Quelle"));
        m_form->ImportFileName = source;
        m_form->ImportSource = 1;
        bind(demImport);
        QString file;
        show([&](TFormDBEdit& form) {
            visit(form, {tabPreview});
            // The field changes while the preview page is current and no page switch follows, so
            // the new name has to arrive through the change itself. "neu.txt" is never created: by
            // the import rule alone the existing source would still be shown.
            query()
                .FieldByName(QStringLiteral("FILENAME"))
                .SetAsString(m_dir.filePath(QStringLiteral("neu.txt")));
            file = form.PreviewTab()->Frame()->FileName();
        });
        QCOMPARE(file, m_dir.filePath(QStringLiteral("neu.txt")));
        query().Cancel();
    }

    // The editor's to-do grid and the to-do window keep one layout.
    void testToDoLayoutSharedWithTheList() {
        QHeaderView* header = m_form->ToDoTab()->Grid().View()->header();
        // Looked up by field name, so the test doesn't depend on where the column stands.
        const int user =
            m_form->ToDoTab()->Grid().Columns()->ColumnOfField(QStringLiteral("USERNAME"));
        header->moveSection(header->visualIndex(user), 0);
        reopenForm();
        QHeaderView* again = m_form->ToDoTab()->Grid().View()->header();
        QCOMPARE(again->visualIndex(user), 0);
        // Created only after the editor has been reopened, so the list window starts from the
        // layout already stored.
        CreateToDoForms();
        TFormToDo& list = *FormToDo();
        // Looked up again in the list's own columns, since its column numbers need not equal the
        // editor's. What must agree is the place on screen, position 0.
        const int listUser = list.GridColumns()->ColumnOfField(QStringLiteral("USERNAME"));
        QCOMPARE(list.Grid()->header()->visualIndex(listUser), 0);
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output is included at the end, after
// the full class definition.
VX_TEST_MAIN_WIDGETS(TestFormDBEditTabs)
#include "tst_FormDBEditTabs.moc"
