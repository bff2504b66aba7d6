/*
 * Runs the search actions, search fields and navigator of the main window against a small SQLite
 * archive and checks what the user would then see. Every case starts from a fresh archive of four
 * documents; build() puts data module, host, navigator, grid and search panel together, and
 * openArchive() opens the file through the session. The cases then act through the action registry
 * or the widgets and read the outcome back as document ids, SQL text, query count, caption and
 * ticked actions. Dialogs of the neighbours are played by fakes, which a case has to create before
 * build() because they are handed over there.
 */
#include "mainwindow/search/SearchPanelController.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

using namespace vxtest;

namespace {

// The search dialogs of the administration: scripted words, a recorded SQL window.
class FakeAdmin : public AdminServices {
public:
    QString words; // empty: cancelled
    QStringList sqlWindows;
    bool dialog = true; // the full-text search input is there
    int asked = 0;
    bool HasFullTextSearchDialog() const override { return dialog; }
    bool AskFullTextSearch(QString& Words, QString& Operator) override {
        // Counted before the answer is known, so a cancelled question counts as well;
        // testDialogSearchesNeedTheirDialogs leaves the words empty and still expects one.
        ++asked;
        Words = words;
        Operator = QStringLiteral("AND");
        // The result alone tells the caller whether to search: on a cancel the operator is filled
        // in all the same.
        return !words.isEmpty();
    }
    bool ShowSqlWindow(const QString& Sql) override {
        // Keeps the statements in call order, so that a case can compare the text of one call with
        // that of the next.
        sqlWindows << Sql;
        return true;
    }
};

// The record editor in search mode: answers a WHERE text, or cancels.
class FakeSearchEditor : public RecordEntryServices {
public:
    QString where; // empty: cancelled
    int shown = 0;
    bool present = true;
    bool HasRecordEditor() const override { return present; }
    // Succeeds only for a template that is already in edit state, so a search that gets through
    // also proves that the caller prepared it. On a cancel the caller's WHERE text is left
    // untouched, but the showing is counted.
    bool EditSearchTemplate(VxDataSet& Template, QString& Where) override {
        ++shown;
        if (Template.State() != DataSetState::dsEdit || where.isEmpty())
            return false;
        Where = where;
        return true;
    }
};

// What the data module tells the main window, as the window answers: the
// action states (the table switch ticks its actions) go to the registry.
class ActionStatesWindow : public TDModulWindow {
public:
    explicit ActionStatesWindow(ActionRegistry& Actions)
        : m_actions(Actions) {}
    void SetActionChecked(const QString& ActionName, bool Checked) override {
        m_actions.SetActionChecked(ActionName, Checked);
    }
    bool IsActionChecked(const QString& ActionName) const override {
        return m_actions.IsActionChecked(ActionName);
    }
    void SetActionVisible(const QString& ActionName, bool Visible) override {
        m_actions.SetActionVisible(ActionName, Visible);
    }

private:
    // Not owned: the registry is the host's, which is why cleanup() drops this window before the
    // host.
    ActionRegistry& m_actions;
};

} // namespace

// The members split into what lasts for the whole run (the templates) and what belongs to one
// case. build() fills the latter and cleanup() takes it down in a fixed order, since the parts
// refer to one another by plain references and pointers.
class TestSearchActions : public QObject {
    Q_OBJECT
private:
    // Filled once by initTestCase() and then the source of each case's directory, so what a case
    // does to its archive does not reach the next one.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    std::unique_ptr<ActionStatesWindow> m_dmWindow;
    // Null unless the case creates it before build(); the data module then keeps its own services.
    // The fake is shared with the data module, so its answers can still be changed after the
    // start.
    std::shared_ptr<FakeAdmin> m_admin;
    std::shared_ptr<FakeSearchEditor> m_editor;
    // This and the two controllers below are plain pointers that this class does not delete. They
    // are valid from build() until cleanup() and are set anew in the next case.
    TVxTreeView* m_navigator = nullptr;
    DocumentGridController* m_grid = nullptr;
    SearchPanelController* m_search = nullptr;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    ActionRegistry& actions() { return *m_host->actions; }
    QString caption() const { return m_host->status.caption; }
    // A running total that includes the queries of the opening. It says something only as a
    // difference, so the cases note it right before the step they measure.
    int queries() { return archive().ExecuteCount(); }
    QString sql() { return archive().QueryDoc()->SQL(); }
    // Reads the ids in the order the query delivers them, so the expected lists depend on that
    // order too. The walk leaves the query at its end: a case that needs a current document has to
    // locate it afterwards. An empty result gives an empty list.
    QList<int> shownIds() {
        QList<int> ids;
        VxDataSet& query = *archive().QueryDoc();
        query.First();
        while (!query.Eof()) {
            ids << query.FieldByName(QStringLiteral("DOCID")).AsInteger();
            query.Next();
        }
        return ids;
    }

    // The host with the navigator, the search panel and the grid placed as
    // the window places them, shown: update rules run only then. The data
    // module reads the settings anew: the case's are set after it.
    void build(bool prjPreselect = false) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        // Set before the controllers are built and the archive is opened, so that the opening
        // already runs with it.
        m_config->PrjPreselect = prjPreselect;
        program().SetConfiguration(m_config);
        if (m_admin)
            m_dm->SetAdmin(m_admin);
        if (m_editor)
            m_dm->SetRecordEntry(m_editor);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        // Needs the host's registry, so it can only be made once the host exists.
        m_dmWindow = std::make_unique<ActionStatesWindow>(actions());
        // The data module gets a bare pointer; cleanup() takes it back before the window is
        // destroyed.
        m_dm->SetWindow(m_dmWindow.get());
        auto* central = new QWidget(&m_host->window);
        auto* layout = new QHBoxLayout(central);
        m_navigator = new TVxTreeView(central);
        m_navigator->setObjectName(QStringLiteral("ProjectNavigator"));
        m_navigator->SetEmptySearchText(QStringLiteral("<<LEER>>"));
        // Puts a node for all projects in front of the listed ones. With Nord and Süd filled in,
        // top-level item 0 is that node and item 2 is the second project, and the cases index the
        // tree accordingly.
        m_navigator->SetFirstNodeType(vxtvfnAllItems);
        layout->addWidget(m_navigator);
        m_grid =
            new DocumentGridController(m_host->window, *m_host->session, actions(), m_host->status);
        // Takes the grid controller and the navigator by reference, so both have to exist already.
        m_search = new SearchPanelController(m_host->window, *m_host->session, actions(),
                                             m_host->status, *m_grid, *m_navigator);
        m_search->CreateActions(*m_host->menus);
        auto* searchAndGrid = new QVBoxLayout;
        searchAndGrid->addWidget(m_search->Panel());
        searchAndGrid->addWidget(m_grid->GridView(), 1);
        layout->addLayout(searchAndGrid, 1);
        m_host->window.setCentralWidget(central);
        // Both controllers join before an archive is opened, so that the session's opening and
        // closing reach them.
        m_host->session->AddParticipant(*m_grid);
        m_host->session->AddParticipant(*m_search);
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }
    void openArchive() {
        m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QVERIFY(archive().IsConnected());
    }
    // The usual beginning. Cases that must change a setting, the lock or the button between
    // building and opening call build() and openArchive() themselves.
    void start(bool prjPreselect = false) {
        build(prjPreselect);
        openArchive();
    }
    void fillNavigator(const QStringList& projects) {
        m_navigator->OriItems = projects;
        m_navigator->BuildTree();
    }
    // A search element of the panel on NAME, as record entry makes them.
    QLineEdit* addNameElement() {
        // Needs build() to have run, since the element becomes a child of the search panel. It
        // returns an empty field that is already connected, so a text set right afterwards counts
        // as the user's input.
        QWidget* panel = m_search->Panel();
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("VxLayCompo_Name"));
        // The part before the bar is the field to search, the rest is the text for the user. An
        // element can also carry the field alone, as the PROJECT one in
        // testNavigatorFillsTheProjectElement does.
        edit->setProperty("Hint", QStringLiteral("NAME|Name des Dokuments"));
        edit->setGeometry(350, 4, 120, 24);
        edit->show();
        QCoreApplication::processEvents(); // the panel connects it
        return edit;
    }
    // Its checked state is the permanent search: while it is down, changes in the search elements
    // start a query by themselves; while it is up, they wait for Enter or an action.
    QToolButton* searchButton() {
        return m_host->window.findChild<QToolButton*>(QStringLiteral("BtnSearch"));
    }
    QLineEdit* fullTextField() {
        return m_host->window.findChild<QLineEdit*>(QStringLiteral("EditFTI"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        // Written straight into the file before anything has it open. The rows are chosen to tell
        // the searches apart: "Brief" in the name gives 1 and 3, project Nord gives 1 and 2, Süd
        // gives 3, and only 4 has no name, in a project that no case puts into the navigator.
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME, PROJECT) VALUES "
                            "(1, 'Brief', 'Brief Nord', 'Nord'), (2, 'Brief', 'Rechnung', 'Nord'), "
                            "(3, 'Brief', 'Brief Süd', 'Süd'), (4, 'Brief', NULL, 'West')")});
    }

    void cleanup() {
        // The order matters: the data module first lets go of the window, then the window goes,
        // which refers to the host's registry, then the host, which was built on the data module,
        // and the data module last. The check covers a case that ended before build().
        if (m_dm)
            m_dm->SetWindow(nullptr);
        m_dmWindow.reset();
        m_host.reset();
        m_dm.reset();
        // Without this the next case would hand the previous case's fakes to its data module.
        m_admin.reset();
        m_editor.reset();
        program().SetConfiguration(nullptr);
        // Fails the case if a dialog came up that it had not announced. It stands after the
        // teardown because a failing comparison leaves the function at once; the directory that
        // then remains is replaced by the next init().
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Search as the user types

    void testTypingRunsOneQueryAfterThePause_data() {
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("leave");
        QTest::newRow("button down, pause") << true << false;
        QTest::newRow("button down, field left") << true << true;
        QTest::newRow("button up") << false << false;
    }
    // With the button down, five typed letters must end in one query, either after the pause or at
    // once when the field is left. With the button up, typing alone must never search.
    void testTypingRunsOneQueryAfterThePause() {
        QFETCH(bool, down);
        QFETCH(bool, leave);
        start();
        QLineEdit* name = addNameElement();
        searchButton()->setChecked(down);
        // Noted after the button was set, so a query caused by pressing it would not be counted as
        // one of the typing.
        const int before = queries();
        QTest::keyClicks(name, QStringLiteral("Brief"));
        QCOMPARE(queries(), before); // nothing while typing
        if (leave) {
            // Sent directly to the field, so the case does not depend on the window system really
            // moving the focus.
            QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(name, &focusOut);
            QCOMPARE(queries(), before + 1);
        }
        // Has to be longer than the panel's typing pause. In the row with the field left it also
        // shows that the query at leaving replaced the pending one: the count stays at one more
        // than before.
        QTest::qWait(1000);
        QCOMPARE(queries(), before + (down ? 1 : 0));
        if (down) {
            QCOMPARE(shownIds(), (QList<int>{1, 3}));
            QCOMPARE(caption(), QStringLiteral("Tabelle: Suchergebnis"));
            QVERIFY(actions().IsActionChecked(QStringLiteral("ActSearchCurrent")));
            QVERIFY(!actions().IsActionChecked(QStringLiteral("ActSearchAll")));
        }
    }

    void testNavigatorFillsTheProjectElement_data() {
        QTest::addColumn<bool>("allowAll");
        QTest::addColumn<QString>("allText");
        QTest::newRow("all projects allowed") << true << QString();
        QTest::newRow("all projects not allowed") << false << QStringLiteral("<<LEER>>");
    }
    void testNavigatorFillsTheProjectElement() {
        QFETCH(bool, allowAll);
        QFETCH(QString, allText);
        start();
        // Changed after the start; it has to take effect when a node is chosen, not when the
        // archive is opened.
        m_config->AllowAllProjects = allowAll;
        auto* project = new QLineEdit(m_search->Panel());
        project->setObjectName(QStringLiteral("VxLayCompo_Project"));
        project->setProperty("Hint", QStringLiteral("PROJECT"));
        QCoreApplication::processEvents();
        fillNavigator({QStringLiteral("Nord"), QStringLiteral("Süd")});
        searchButton()->setChecked(true);
        const int before = queries();
        m_navigator->setCurrentItem(
            m_navigator->findItems(QStringLiteral("Süd"), Qt::MatchExactly | Qt::MatchRecursive)
                .first());
        QCOMPARE(project->text(), QStringLiteral("Süd"));
        QTest::qWait(1000);
        QCOMPARE(queries(), before + 1);
        QCOMPARE(shownIds(), QList<int>{3});
        // The node for all projects. If all projects are allowed the element becomes empty, which
        // means no condition; otherwise it gets the text given to SetEmptySearchText() in build().
        m_navigator->setCurrentItem(m_navigator->topLevelItem(0));
        QCOMPARE(project->text(), allText);
    }

    // ---- The menu's searches

    void testSearchButtonAndReset() {
        start();
        QLineEdit* name = addNameElement();
        name->setText(QStringLiteral("Rech"));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchExecute")));
        QCOMPARE(shownIds(), QList<int>{2});
        // A single search must not switch the permanent one on.
        QVERIFY(!searchButton()->isChecked());
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchReset")));
        QVERIFY(name->text().isEmpty());
        QCOMPARE(shownIds(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(caption(), QStringLiteral("Tabelle: alle Dokumente"));
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActSearchAll")));
    }

    // Enter in "Im Index" or in a search element searches at once, as the
    // button does, and leaves a permanent search on.
    void testEnterInASearchFieldSearches_data() {
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("inElement"); // else in "Im Index"
        QTest::newRow("full-text field, button up") << false << false;
        QTest::newRow("full-text field, button down") << true << false;
        QTest::newRow("search element, button up") << false << true;
        QTest::newRow("search element, button down") << true << true;
    }
    void testEnterInASearchFieldSearches() {
        QFETCH(bool, down);
        QFETCH(bool, inElement);
        start();
        QLineEdit* name = addNameElement();
        searchButton()->setChecked(down);
        name->setText(QStringLiteral("Rech"));
        const int before = queries();
        // The text stands in the name element in every row. Enter in the empty full-text field
        // must therefore search with the whole panel, which finds document 2 as well.
        QTest::keyClick(inElement ? name : fullTextField(), Qt::Key_Return);
        QCOMPARE(queries(), before + 1);
        QCOMPARE(shownIds(), QList<int>{2});
        QCOMPARE(caption(), QStringLiteral("Tabelle: Suchergebnis"));
        QCOMPARE(searchButton()->isChecked(), down);
        QTest::qWait(1000); // the timer the typing started has been stopped
        QCOMPARE(queries(), before + 1);
    }

    // The right button over either search button opens the searches there.
    void testSearchButtonsPopup() {
        start();
        for (const char* name : {"BtnSearch", "BtnLockSearch"}) {
            auto* button = m_host->window.findChild<QToolButton*>(QLatin1String(name));
            // Only the release is sent, since that is what opens the menu.
            QTest::mouseRelease(button, Qt::RightButton);
            auto* popup = m_host->window.findChild<QMenu*>(QStringLiteral("PopupBtnSearch"));
            QVERIFY(popup);
            // Waits for the menu, which need not be visible yet when the release has been handled.
            QTRY_VERIFY(popup->isVisible());
            QVERIFY(popup->actions().contains(actions().Action(QStringLiteral("ActSearchLock"))));
            QVERIFY(popup->actions().contains(actions().Action(QStringLiteral("ActSearchAll"))));
            popup->close();
        }
        // Both buttons share one menu; a second showing must not leave another one behind.
        QCOMPARE(m_host->window.findChildren<QMenu*>(QStringLiteral("PopupBtnSearch")).size(), 1);
    }

    // Clones: the documents of the current one's clone group; the action
    // shows with the field, unless [ProtectedActions] hides it.
    void testClones() {
        // The column is added before the start, so that the document query already has the field
        // when it is opened.
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("ALTER TABLE DOCUMENT ADD CLONEGRP VARCHAR(40)"),
                             QStringLiteral("UPDATE DOCUMENT SET CLONEGRP = 'K1' "
                                            "WHERE DOCID IN (1, 3)")});
        start();
        // The clone search goes out from the current document. Document 1 is in group K1 together
        // with 3, so these two are expected.
        QVERIFY(archive().QueryDoc()->Locate(QStringLiteral("DOCID"), {1}));
        actions().UpdateActions();
        QVERIFY(actions().IsActionVisible(QStringLiteral("ActSearchClone")));
        QVERIFY(actions().IsActionEnabled(QStringLiteral("ActSearchClone")));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchClone")));
        QCOMPARE(shownIds(), (QList<int>{1, 3}));
        QCOMPARE(caption(), QStringLiteral("Tabelle: Klone"));
        QVERIFY(!actions().IsActionChecked(QStringLiteral("ActSearchAll")));

        m_config->ProtectedActions = {QStringLiteral("ActSearchClone=(vxAdmin)")};
        actions().UpdateActionVisibility();
        // Updating the actions again after the visibility shows that the update rule, which had
        // made the action visible because of the field, does not bring a protected one back.
        actions().UpdateActions();
        QVERIFY(!actions().IsActionVisible(QStringLiteral("ActSearchClone")));
    }

    void testExtendedSearch() {
        m_editor = std::make_shared<FakeSearchEditor>();
        start();
        const QString before = sql();
        // The fake has no WHERE text yet and cancels. ExecuteAction() still returns true: it
        // reports that the action was run, not that a search took place, so the unchanged
        // statement is the real check.
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchOthers"))); // cancelled
        QCOMPARE(m_editor->shown, 1);
        QCOMPARE(sql(), before);
        m_editor->where = QStringLiteral("WHERE NAME = 'Rechnung'");
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchOthers")));
        QCOMPARE(shownIds(), QList<int>{2});
        QCOMPARE(caption(), QStringLiteral("Tabelle: Ergebnis der erweiterten Suche"));
        QVERIFY(!actions().IsActionChecked(QStringLiteral("ActSearchAll")));
    }

    // The dialogs of the full-text and the extended search are the
    // neighbours': without them their actions stay off, also by name.
    void testDialogSearchesNeedTheirDialogs_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("full text, input there") << "ActSearchFulltextIndex" << true;
        QTest::newRow("full text, no input") << "ActSearchFulltextIndex" << false;
        QTest::newRow("extended, record editor there") << "ActSearchOthers" << true;
        QTest::newRow("extended, no record editor") << "ActSearchOthers" << false;
    }
    void testDialogSearchesNeedTheirDialogs() {
        QFETCH(QString, action);
        QFETCH(bool, dialog);
        m_admin = std::make_shared<FakeAdmin>();
        // One flag governs both fakes, although each row needs only one of them.
        m_admin->dialog = dialog;
        m_editor = std::make_shared<FakeSearchEditor>();
        m_editor->present = dialog;
        start();
        actions().UpdateActions();
        QCOMPARE(actions().IsActionEnabled(action), dialog);
        // Run by name even while the action is disabled. The call is accepted, but the counter
        // must show that no dialog was asked for.
        QVERIFY(actions().ExecuteAction(action));
        // Only the dialog of the action under test may be asked, so the sum is 1 or 0. For the
        // full-text row with its input there it is 1 + 0.
        QCOMPARE(m_admin->asked + m_editor->shown, dialog ? 1 : 0);
    }

    void testLockKeepsTheButtonDown() {
        start();
        const int before = queries();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchLock")));
        QVERIFY(searchButton()->isChecked());
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActSearchLock")));
        // Putting the lock down searches at once, with exactly one query.
        QCOMPARE(queries(), before + 1);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchReset")));
        QVERIFY(searchButton()->isChecked()); // the lock puts it down again
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchLock")));
        QVERIFY(!searchButton()->isChecked());
    }

    // Two statements change places: after "all" and then "Brief", the first call goes back to
    // "all" and the second returns to "Brief". Calling it repeatedly does not go further back.
    void testLastSearchSwitchesBetweenTwo() {
        start();
        QLineEdit* name = addNameElement();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchAll")));
        const QString all = sql();
        name->setText(QStringLiteral("Brief"));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchExecute")));
        const QString briefs = sql();
        QVERIFY(briefs != all);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchLastSearch")));
        QCOMPARE(sql(), all);
        QCOMPARE(caption(), QStringLiteral("Tabelle: letzte Suche"));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchLastSearch")));
        QCOMPARE(sql(), briefs);
        QCOMPARE(shownIds(), (QList<int>{1, 3}));
    }

    // The opening's own queries are no search to go back to: the last search
    // waits until one ran in this archive, and then returns to the opening's
    // list.
    void testLastSearchIsOffUntilASearchRan_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("opened") << false << false;
        QTest::newRow("opened with the lock down") << true << false;
        QTest::newRow("opened again after a search") << false << true;
    }
    void testLastSearchIsOffUntilASearchRan() {
        QFETCH(bool, locked);
        QFETCH(bool, reopened);
        build();
        // Set before the opening, since the lock decides which first search the opening runs.
        actions().SetActionChecked(QStringLiteral("ActSearchLock"), locked);
        openArchive();
        if (reopened) {
            QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchAll")));
            // The search before it belongs to the earlier opening; after reopening it must no
            // longer count as one to go back to.
            m_host->session->ReopenDocumentDatabase();
        }
        const QString opening = sql();
        actions().UpdateActions();
        QVERIFY(!actions().IsActionEnabled(QStringLiteral("ActSearchLastSearch")));
        // The action is disabled, yet running it by name is accepted. It must leave the opening's
        // statement and list alone.
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchLastSearch")));
        QCOMPARE(sql(), opening);
        QCOMPARE(shownIds(), (QList<int>{1, 2, 3, 4}));

        addNameElement()->setText(QStringLiteral("Rech"));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchExecute")));
        actions().UpdateActions();
        QVERIFY(actions().IsActionEnabled(QStringLiteral("ActSearchLastSearch")));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchLastSearch")));
        // The opening's list is a valid target now that one search has run, though it could not
        // enable the action by itself.
        QCOMPARE(sql(), opening);
        QCOMPARE(shownIds(), (QList<int>{1, 2, 3, 4}));
    }

    void testEmptyGridCellSearchesEmptyField() {
        start();
        // These two values are what a click into the grid would have left behind; the action takes
        // its field and its text from them.
        m_grid->HeaderColumn = QStringLiteral("NAME");
        m_grid->ClickedCellText = QString();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchForGridColumn")));
        // An empty cell has to look for documents without a value in the field. Only document 4,
        // whose NAME is NULL, qualifies.
        QCOMPARE(shownIds(), QList<int>{4});
        QVERIFY(!actions().IsActionChecked(QStringLiteral("ActSearchAll")));
        QVERIFY(!actions().IsActionChecked(QStringLiteral("ActSearchCurrent")));
        m_grid->ClickedCellText = QStringLiteral("Rechnung");
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchForGridColumn")));
        QCOMPARE(shownIds(), QList<int>{2});
    }

    void testSearchAllWithProjectPreselection_data() {
        QTest::addColumn<bool>("preselect");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("caption");
        QTest::newRow("preselection")
            << true << QList<int>{1, 2} << "Tabelle: Alle Dokumente des Projektes";
        QTest::newRow("none") << false << QList<int>{1, 2, 3, 4} << "Tabelle: alle Dokumente";
    }
    void testSearchAllWithProjectPreselection() {
        QFETCH(bool, preselect);
        QFETCH(QList<int>, ids);
        QFETCH(QString, caption);
        start(preselect);
        fillNavigator({QStringLiteral("Nord"), QStringLiteral("Süd")});
        const QList<QTreeWidgetItem*> nord =
            m_navigator->findItems(QStringLiteral("Nord"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!nord.isEmpty());
        // The chosen node matters only with the preselection on: "all" then means the project's
        // documents, 1 and 2 for Nord, while without it all four are listed.
        m_navigator->setCurrentItem(nord.first());
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchAll")));
        QCOMPARE(shownIds(), ids);
        // The fetched value hides the method of the same name, hence the explicit call.
        QCOMPARE(this->caption(), caption);
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActSearchAll")));
    }

    void testSearchByOneField() {
        start();
        // The answer has to be waiting before the menu item is triggered, because the question
        // comes up inside that call.
        scriptedUi().answerNextText(QStringLiteral("Rechnung"));
        QMenu* fields = m_host->window.findChild<QMenu*>(QStringLiteral("MSearchOtherFields"));
        QVERIFY(fields);
        // The menu is filled when it is about to show; the signal does this without opening it.
        Q_EMIT fields->aboutToShow();
        QAction* name = nullptr;
        for (QAction* item : fields->actions())
            if (item->text().startsWith(QLatin1String("Name")))
                name = item;
        QVERIFY(name);
        name->trigger();
        QCOMPARE(shownIds(), QList<int>{2});
        QCOMPARE(scriptedUi().textRequests().first().caption, QStringLiteral("Suche nach Name"));
        QCOMPARE(caption(), QStringLiteral("Tabelle: Suche nach Name = \"Rechnung\""));
    }

    void testSqlMenuRunsTheFile() {
        start();
        // The files are created after the start, which works because the menu reads the folder
        // each time it is about to show.
        QDir().mkpath(path(QStringLiteral("common/SQL/Menu")));
        QVERIFY(writeFile(path(QStringLiteral("common/SQL/Menu/sued.sql")),
                          "SELECT * FROM DOCUMENT WHERE PROJECT = 'Süd'"));
        QVERIFY(writeFile(path(QStringLiteral("common/SQL/Menu/notiz.txt")), "x"));
        QMenu* menu = m_host->window.findChild<QMenu*>(QStringLiteral("MSearchSqlMenuItems"));
        Q_EMIT menu->aboutToShow();
        // Of the two files only the one ending in .sql becomes an entry.
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("sued.sql"));
        menu->actions().first()->trigger();
        QCOMPARE(shownIds(), QList<int>{3});
        QCOMPARE(caption(), QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: sued.sql"));
    }

    void testSqlWindowGetsThePanelsCondition() {
        m_admin = std::make_shared<FakeAdmin>();
        start();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
        // The first call ran without any search element and passes the bare statement. With a text
        // in the name element the same action has to add a WHERE clause on that field.
        addNameElement()->setText(QStringLiteral("Brief"));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
        QCOMPARE(m_admin->sqlWindows.size(), 2);
        QCOMPARE(m_admin->sqlWindows.at(0), QStringLiteral("SELECT * FROM DOCUMENT"));
        QVERIFY(
            m_admin->sqlWindows.at(1).startsWith(QStringLiteral("SELECT * FROM DOCUMENT\nWHERE ")));
        QVERIFY(m_admin->sqlWindows.at(1).contains(QStringLiteral("NAME")));
    }

    void testWithoutSqlWindowNotAvailable() {
        start();
        // No fake administration was made, so the action ends in a message, which needs an answer
        // ready.
        scriptedUi().answerNext(mrOk);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{QStringLiteral("nicht verfügbar")});
    }

    void testFullTextDialogIgnoredWordRunsNoQuery() {
        m_admin = std::make_shared<FakeAdmin>();
        m_admin->words = QStringLiteral("x");
        start();
        const QString before = sql();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActSearchFulltextIndex")));
        // The word is too slight for the index, so the statement must stay as it was, while the
        // caption still names what was looked for.
        QCOMPARE(sql(), before);
        QCOMPARE(caption(), QStringLiteral("Tabelle: Suche im Volltextindex nach \"x\""));
    }

    void testArchivedNoteShowsOnceThenSilenced() {
        start();
        scriptedUi().answerNext(mrOk, false); // the user clears "erneut zeigen"
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewDtsDocArchive")));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.contains(
            QStringLiteral("klicken Sie bitte auf \"Aktive Dokumente\" um wieder")));
        QCOMPARE(archive().DocTableSource(), dtsDocArchive);
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActViewDtsDocArchive")));
        QVERIFY(m_search->ArchivedDocumentsShown());
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewDtsDocument")));
        QCOMPARE(archive().DocTableSource(), dtsDocument);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewDtsDocArchive")));
        // Still the one message from the first switch. No second answer was prepared, so a
        // repeated note would come unannounced.
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    // ---- Opening and closing

    // The first search of an archive: the panel's search when the lock is
    // down (the button stays down), else the initial list (the button up).
    void testOpeningRunsTheFirstSearch_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("caption");
        QTest::newRow("lock down") << true << QStringLiteral("Tabelle: Suchergebnis");
        QTest::newRow("lock up") << false << QStringLiteral("Tabelle: alle Dokumente");
    }
    void testOpeningRunsTheFirstSearch() {
        QFETCH(bool, locked);
        QFETCH(QString, caption);
        build();
        actions().SetActionChecked(QStringLiteral("ActSearchLock"), locked);
        // Set to the opposite of the expected state, so the later check cannot pass merely because
        // nothing touched the button.
        searchButton()->setChecked(!locked); // opening sets it from the lock
        openArchive();
        QCOMPARE(this->caption(), caption);
        // The panel has no conditions here, so both kinds of first search list all four documents.
        // Only the caption and the ticks tell them apart.
        QCOMPARE(shownIds(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(searchButton()->isChecked(), locked);
        QCOMPARE(actions().IsActionChecked(QStringLiteral("ActSearchAll")), !locked);
        QCOMPARE(actions().IsActionChecked(QStringLiteral("ActSearchCurrent")), locked);
        QVERIFY(m_host->status.tableInfos > 0);
    }

    // An archive opens on its active documents, whatever was shown before.
    void testOpeningShowsTheActiveDocuments() {
        start();
        scriptedUi().answerNext(mrOk);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewDtsDocArchive")));
        m_host->session->ReopenDocumentDatabase();
        // The tables are switched back by the reopening itself; no action for the active documents
        // is run in between.
        QCOMPARE(archive().DocTableSource(), dtsDocument);
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActViewDtsDocument")));
        QVERIFY(!actions().IsActionChecked(QStringLiteral("ActViewDtsDocArchive")));
        QVERIFY(!m_search->ArchivedDocumentsShown());
    }

    // The full-text field's text and the navigator's node survive closing.
    void testSearchStateSurvivesClosing() {
        build();
        // Set before the opening, because the panel shows the full-text field only with an index
        // mode; 0 at the end of the case hides it.
        m_config->CreateMode = 2;
        openArchive();
        QLineEdit* fti = fullTextField();
        QVERIFY(!fti->isHidden());
        fti->setText(QStringLiteral("angebot"));
        fillNavigator(
            {QStringLiteral("Bau"), QStringLiteral("Bau\\Nord"), QStringLiteral("Vertrieb")});
        m_navigator->expandAll();
        QTreeWidgetItem* last = nullptr;
        for (QTreeWidgetItemIterator it(m_navigator); *it; ++it)
            last = *it;
        // The last item in tree order, so that a restore which merely chose the first node would
        // be noticed.
        m_navigator->setCurrentItem(last);
        QVERIFY(m_host->session->CloseDocumentDatabase());
        // Both are wiped after the closing, which leaves LoadSearchLayout() as the only way they
        // can come back.
        fti->clear();
        m_navigator->setCurrentItem(nullptr);
        m_search->LoadSearchLayout(QString());
        QCOMPARE(fti->text(), QStringLiteral("angebot"));
        // Compares the item itself, which is possible because the tree is not rebuilt after the
        // closing.
        QCOMPARE(m_navigator->currentItem(), last);
        m_config->CreateMode = 0; // the field hides without the index
        m_search->LoadSearchLayout(QString());
        QVERIFY(fti->isHidden());
    }

    // A hidden navigator keeps its node: only the shown one is restored.
    void testHiddenNavigatorKeepsItsNode() {
        start();
        fillNavigator({QStringLiteral("Nord"), QStringLiteral("Süd")});
        m_navigator->setCurrentItem(m_navigator->topLevelItem(2));
        QVERIFY(m_host->session->CloseDocumentDatabase());
        // Moves away from the node that was current at the closing. With the navigator reported as
        // hidden, loading the layout must leave this node alone; a restore would jump back to item
        // 2.
        m_navigator->setCurrentItem(m_navigator->topLevelItem(0));
        m_search->NavigatorShown = [] { return false; };
        m_search->LoadSearchLayout(QString());
        QCOMPARE(m_navigator->currentItem(), m_navigator->topLevelItem(0));
    }
};

VX_TEST_MAIN_WIDGETS(TestSearchActions)
#include "tst_SearchActions.moc"
