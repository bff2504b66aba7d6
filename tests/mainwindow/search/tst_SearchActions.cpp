#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "tests/mainwindow/support/MainWindowFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using namespace vxtest;

namespace {

// The search dialogs of the administration: scripted words, a recorded SQL window.
class FakeAdmin : public AdminServices {
public:
    QString words; // empty: cancelled
    QStringList sqlWindows;
    bool AskFullTextSearch(QString& Words, QString& Operator) override {
        Words = words;
        Operator = QStringLiteral("AND");
        return !words.isEmpty();
    }
    bool ShowSqlWindow(const QString& Sql) override {
        sqlWindows << Sql;
        return true;
    }
};

// The record editor in search mode: answers a WHERE text, or cancels.
class FakeSearchEditor : public RecordEntryServices {
public:
    QString where; // empty: cancelled
    int shown = 0;
    bool HasRecordEditor() const override { return true; }
    bool EditSearchTemplate(VxDataSet& Template, QString& Where) override {
        ++shown;
        if (Template.State() != DataSetState::dsEdit || where.isEmpty())
            return false;
        Where = where;
        return true;
    }
};

} // namespace

class TestSearchActions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormVxMain> m_window;
    std::shared_ptr<FakeAdmin> m_admin;
    std::shared_ptr<FakeSearchEditor> m_editor;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    int queries() { return archive().ExecuteCount(); }
    QString sql() { return archive().QueryDoc()->SQL(); }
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

    void start(bool prjPreselect = false) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_config->PrjPreselect = prjPreselect;
        program().SetConfiguration(m_config);
        if (m_admin)
            m_dm->SetAdmin(m_admin);
        if (m_editor)
            m_dm->SetRecordEntry(m_editor);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(archive().IsConnected());
    }
    // A search element of the panel on NAME, as record entry makes them.
    QLineEdit* addNameElement() {
        auto* panel = m_window->findChild<QWidget*>(QStringLiteral("LayoutPanelSearchFields"));
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("VxLayCompo_Name"));
        edit->setToolTip(QStringLiteral("NAME|Name des Dokuments"));
        panel->layout()->addWidget(edit);
        edit->show();
        QCoreApplication::processEvents(); // the panel connects it
        return edit;
    }
    QToolButton* searchButton() {
        return m_window->findChild<QToolButton*>(QStringLiteral("BtnSearch"));
    }
    QLineEdit* fullTextField() {
        return m_window->findChild<QLineEdit*>(QStringLiteral("EditFTI"));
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
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME, PROJECT) VALUES "
                            "(1, 'Brief', 'Brief Nord', 'Nord'), (2, 'Brief', 'Rechnung', 'Nord'), "
                            "(3, 'Brief', 'Brief Süd', 'Süd'), (4, 'Brief', NULL, 'West')")});
    }

    void cleanup() {
        m_window.reset();
        m_dm.reset();
        m_admin.reset();
        m_editor.reset();
        program().SetConfiguration(nullptr);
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
    void testTypingRunsOneQueryAfterThePause() {
        QFETCH(bool, down);
        QFETCH(bool, leave);
        start();
        QLineEdit* name = addNameElement();
        searchButton()->setChecked(down);
        const int before = queries();
        QTest::keyClicks(name, QStringLiteral("Brief"));
        QCOMPARE(queries(), before); // nothing while typing
        if (leave) {
            QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(name, &focusOut);
            QCOMPARE(queries(), before + 1);
        }
        QTest::qWait(1000);
        QCOMPARE(queries(), before + (down ? 1 : 0));
        if (down) {
            QCOMPARE(shownIds(), (QList<int>{1, 3}));
            QCOMPARE(m_window->TableCaption(), QStringLiteral("Tabelle: Suchergebnis"));
            QVERIFY(m_window->IsActionChecked(QStringLiteral("ActSearchCurrent")));
            QVERIFY(!m_window->IsActionChecked(QStringLiteral("ActSearchAll")));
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
        m_config->AllowAllProjects = allowAll;
        auto* panel = m_window->findChild<QWidget*>(QStringLiteral("LayoutPanelSearchFields"));
        auto* project = new QLineEdit(panel);
        project->setObjectName(QStringLiteral("VxLayCompo_Project"));
        project->setToolTip(QStringLiteral("PROJECT"));
        QCoreApplication::processEvents();
        auto* navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        navigator->OriItems = {QStringLiteral("Nord"), QStringLiteral("Süd")};
        navigator->BuildTree();
        searchButton()->setChecked(true);
        const int before = queries();
        navigator->setCurrentItem(
            navigator->findItems(QStringLiteral("Süd"), Qt::MatchExactly | Qt::MatchRecursive)
                .first());
        QCOMPARE(project->text(), QStringLiteral("Süd"));
        QTest::qWait(1000);
        QCOMPARE(queries(), before + 1);
        QCOMPARE(shownIds(), QList<int>{3});
        navigator->setCurrentItem(navigator->topLevelItem(0));
        QCOMPARE(project->text(), allText);
    }

    // ---- The menu's searches

    void testSearchButtonAndReset() {
        start();
        QLineEdit* name = addNameElement();
        name->setText(QStringLiteral("Rech"));
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchExecute")));
        QCOMPARE(shownIds(), QList<int>{2});
        QVERIFY(!searchButton()->isChecked());
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchReset")));
        QVERIFY(name->text().isEmpty());
        QCOMPARE(shownIds(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(m_window->TableCaption(), QStringLiteral("Tabelle: alle Dokumente"));
        QVERIFY(m_window->IsActionChecked(QStringLiteral("ActSearchAll")));
    }

    // The right button over either search button opens the searches there.
    void testSearchButtonsPopup() {
        start();
        for (const char* name : {"BtnSearch", "BtnLockSearch"}) {
            auto* button = m_window->findChild<QToolButton*>(QLatin1String(name));
            QTest::mouseRelease(button, Qt::RightButton);
            auto* popup = m_window->findChild<QMenu*>(QStringLiteral("PopupBtnSearch"));
            QVERIFY(popup);
            QTRY_VERIFY(popup->isVisible());
            QVERIFY(popup->actions().contains(m_window->Action(QStringLiteral("ActSearchLock"))));
            QVERIFY(popup->actions().contains(m_window->Action(QStringLiteral("ActSearchAll"))));
            popup->close();
        }
        QCOMPARE(m_window->findChildren<QMenu*>(QStringLiteral("PopupBtnSearch")).size(), 1);
    }

    // Clones: the documents of the current one's clone group; the action
    // shows with the field, unless [ProtectedActions] hides it.
    void testClones() {
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("ALTER TABLE DOCUMENT ADD CLONEGRP VARCHAR(40)"),
                             QStringLiteral("UPDATE DOCUMENT SET CLONEGRP = 'K1' "
                                            "WHERE DOCID IN (1, 3)")});
        start();
        QVERIFY(archive().QueryDoc()->Locate(QStringLiteral("DOCID"), {1}));
        m_window->UpdateActions();
        QVERIFY(m_window->IsActionVisible(QStringLiteral("ActSearchClone")));
        QVERIFY(m_window->IsActionEnabled(QStringLiteral("ActSearchClone")));
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchClone")));
        QCOMPARE(shownIds(), (QList<int>{1, 3}));
        QCOMPARE(m_window->TableCaption(), QStringLiteral("Tabelle: Klone"));
        QVERIFY(!m_window->IsActionChecked(QStringLiteral("ActSearchAll")));

        m_config->ProtectedActions = {QStringLiteral("ActSearchClone=(vxAdmin)")};
        m_window->UpdateActionVisibility();
        m_window->UpdateActions();
        QVERIFY(!m_window->IsActionVisible(QStringLiteral("ActSearchClone")));
    }

    void testExtendedSearch() {
        m_editor = std::make_shared<FakeSearchEditor>();
        start();
        const QString before = sql();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchOthers"))); // cancelled
        QCOMPARE(m_editor->shown, 1);
        QCOMPARE(sql(), before);
        m_editor->where = QStringLiteral("WHERE NAME = 'Rechnung'");
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchOthers")));
        QCOMPARE(shownIds(), QList<int>{2});
        QCOMPARE(m_window->TableCaption(),
                 QStringLiteral("Tabelle: Ergebnis der erweiterten Suche"));
        QVERIFY(!m_window->IsActionChecked(QStringLiteral("ActSearchAll")));
    }

    void testLockKeepsTheButtonDown() {
        start();
        const int before = queries();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchLock")));
        QVERIFY(searchButton()->isChecked());
        QVERIFY(m_window->IsActionChecked(QStringLiteral("ActSearchLock")));
        QCOMPARE(queries(), before + 1);
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchReset")));
        QVERIFY(searchButton()->isChecked()); // the lock puts it down again
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchLock")));
        QVERIFY(!searchButton()->isChecked());
    }

    void testLastSearchSwitchesBetweenTwo() {
        start();
        QLineEdit* name = addNameElement();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchAll")));
        const QString all = sql();
        name->setText(QStringLiteral("Brief"));
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchExecute")));
        const QString briefs = sql();
        QVERIFY(briefs != all);
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchLastSearch")));
        QCOMPARE(sql(), all);
        QCOMPARE(m_window->TableCaption(), QStringLiteral("Tabelle: letzte Suche"));
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchLastSearch")));
        QCOMPARE(sql(), briefs);
        QCOMPARE(shownIds(), (QList<int>{1, 3}));
    }

    void testEmptyGridCellSearchesEmptyField() {
        start();
        m_window->DocumentGrid().HeaderColumn = QStringLiteral("NAME");
        m_window->DocumentGrid().ClickedCellText = QString();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchForGridColumn")));
        QCOMPARE(shownIds(), QList<int>{4});
        QVERIFY(!m_window->IsActionChecked(QStringLiteral("ActSearchAll")));
        QVERIFY(!m_window->IsActionChecked(QStringLiteral("ActSearchCurrent")));
        m_window->DocumentGrid().ClickedCellText = QStringLiteral("Rechnung");
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchForGridColumn")));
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
        auto* navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        navigator->OriItems = {QStringLiteral("Nord"), QStringLiteral("Süd")};
        navigator->BuildTree();
        const QList<QTreeWidgetItem*> nord =
            navigator->findItems(QStringLiteral("Nord"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!nord.isEmpty());
        navigator->setCurrentItem(nord.first());
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchAll")));
        QCOMPARE(shownIds(), ids);
        QCOMPARE(m_window->TableCaption(), caption);
        QVERIFY(m_window->IsActionChecked(QStringLiteral("ActSearchAll")));
    }

    void testSearchByOneField() {
        start();
        scriptedUi().answerNextText(QStringLiteral("Rechnung"));
        QMenu* fields = m_window->findChild<QMenu*>(QStringLiteral("MSearchOtherFields"));
        QVERIFY(fields);
        Q_EMIT fields->aboutToShow();
        QAction* name = nullptr;
        for (QAction* item : fields->actions())
            if (item->text().startsWith(QLatin1String("Name")))
                name = item;
        QVERIFY(name);
        name->trigger();
        QCOMPARE(shownIds(), QList<int>{2});
        QCOMPARE(scriptedUi().textRequests().first().caption, QStringLiteral("Suche nach Name"));
        QCOMPARE(m_window->TableCaption(),
                 QStringLiteral("Tabelle: Suche nach Name = \"Rechnung\""));
    }

    void testSqlMenuRunsTheFile() {
        start();
        QDir().mkpath(path(QStringLiteral("common/SQL/Menu")));
        QVERIFY(writeFile(path(QStringLiteral("common/SQL/Menu/sued.sql")),
                          "SELECT * FROM DOCUMENT WHERE PROJECT = 'Süd'"));
        QVERIFY(writeFile(path(QStringLiteral("common/SQL/Menu/notiz.txt")), "x"));
        QMenu* menu = m_window->findChild<QMenu*>(QStringLiteral("MSearchSqlMenuItems"));
        Q_EMIT menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("sued.sql"));
        menu->actions().first()->trigger();
        QCOMPARE(shownIds(), QList<int>{3});
        QCOMPARE(m_window->TableCaption(),
                 QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: sued.sql"));
    }

    void testSqlWindowGetsThePanelsCondition() {
        m_admin = std::make_shared<FakeAdmin>();
        start();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
        addNameElement()->setText(QStringLiteral("Brief"));
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
        QCOMPARE(m_admin->sqlWindows.size(), 2);
        QCOMPARE(m_admin->sqlWindows.at(0), QStringLiteral("SELECT * FROM DOCUMENT"));
        QVERIFY(
            m_admin->sqlWindows.at(1).startsWith(QStringLiteral("SELECT * FROM DOCUMENT\nWHERE ")));
        QVERIFY(m_admin->sqlWindows.at(1).contains(QStringLiteral("NAME")));
    }

    void testWithoutSqlWindowNotAvailable() {
        start();
        scriptedUi().answerNext(mrOk);
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchDefineSQL")));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{QStringLiteral("nicht verfügbar")});
    }

    void testFullTextDialogIgnoredWordRunsNoQuery() {
        m_admin = std::make_shared<FakeAdmin>();
        m_admin->words = QStringLiteral("x");
        start();
        const QString before = sql();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActSearchFulltextIndex")));
        QCOMPARE(sql(), before);
        QCOMPARE(m_window->TableCaption(),
                 QStringLiteral("Tabelle: Suche im Volltextindex nach \"x\""));
    }

    void testArchivedNoteShowsOnceThenSilenced() {
        start();
        scriptedUi().answerNext(mrOk, false); // the user clears "erneut zeigen"
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewDtsDocArchive")));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.contains(
            QStringLiteral("klicken Sie bitte auf \"Aktive Dokumente\" um wieder")));
        QCOMPARE(archive().DocTableSource(), dtsDocArchive);
        QVERIFY(m_window->IsActionChecked(QStringLiteral("ActViewDtsDocArchive")));
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewDtsDocument")));
        QCOMPARE(archive().DocTableSource(), dtsDocument);
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewDtsDocArchive")));
        QCOMPARE(scriptedUi().shown().size(), 1);
    }
};

VX_TEST_MAIN_WIDGETS(TestSearchActions)
#include "tst_SearchActions.moc"
