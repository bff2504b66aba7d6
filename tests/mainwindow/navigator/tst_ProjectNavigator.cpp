/*
 * Tests the project navigator and the archive quick choice against a real archive file in a
 * temporary directory. In init a case gets its own archive with five documents; start then builds
 * the navigator on a host window, opens the archive through the session and stores a known pick
 * list. Cases trigger menu items, keys or list entries, with the answers to the dialogs queued
 * beforehand. Results are read from several places: the tree, the list as stored, the documents'
 * PROJECT values and the dialogs shown. The callbacks of the navigator are wired as in the window,
 * and their calls are counted.
 */
#include "mainwindow/navigator/ProjectNavigatorController.h"

#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/TreeComb.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/navigator/ArchiveQuickChoice.h"
#include "mainwindow/session/SessionParticipant.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// Every project of the documents below is in the list, so that renaming
// documents adds no entries.
const QStringList Projects{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd"};
// The last entry of the quick choice, which asks for a file instead of naming an archive.
const QString Other = QStringLiteral("(andere...)");

// Builds the expected error text for a field of the given length; the rows of the entry commands
// use it with 80.
QString tooLongText(int maximum) {
    return QStringLiteral("Das Datenbankfeld hat eine maximale Länge von %1 Zeichen. Der "
                          "eingegebene Eintrag ist zu lang.")
        .arg(maximum);
}

// The steps of the session that close or open an archive.
class StepLog : public SessionParticipant {
public:
    // Both events go into one list in their order. An empty list proves that the archive was
    // neither closed nor opened again.
    QStringList steps;
    void ArchiveOpened() override { steps << QStringLiteral("opened"); }
    void ArchiveClosing() override { steps << QStringLiteral("closing"); }
};

} // namespace

// The fixture keeps one set of template databases for the run and builds data module, host and
// navigator anew in each case. Most helpers reach through m_dm or m_navigator and may be used only
// after makeNavigator.
class TestProjectNavigator : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase and then only read; cases work on the files that newWindowCase
    // provides.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    ProjectNavigatorController* m_navigator = nullptr; // a child of the host window
    QStringList m_pickListUpdates; // the fields whose controls were to reload, in order
    // Counts the calls of the DeveloperSwitch callback, which does nothing else here.
    int m_developerSwitches = 0;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The archive folder of the case, where the quick choice looks.
    QString archiveFolder() const { return path(QStringLiteral("common/Archive/")); }
    // Needs the data module, so it may not be used before makeNavigator has run.
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    TVxTreeView& navigator() { return m_navigator->Navigator(); }
    QComboBox& quickChoice() { return *m_navigator->QuickChoice().Box(); }
    // Dereferences the result of the lookup, so the archive must be open and must have the field
    // PROJECT. The case that deletes the definition asks FindField itself.
    TVxDBField& projectField() {
        return *archive().DBFields()->FindField(QStringLiteral("PROJECT"));
    }
    QMenu* popup() { return m_host->window.findChild<QMenu*>(QStringLiteral("PopupPrjNav")); }
    // The menu items are found by object name inside the popup, so equal names elsewhere in the
    // window do not interfere.
    QAction* menuItem(const char* name) {
        return popup()->findChild<QAction*>(QLatin1String(name));
    }
    ActionRegistry& actions() { return *m_host->actions; }

    // The navigator on the host, placed beside another panel as the window
    // places it, wired as the window wires it; Prepare runs before its
    // actions are entered. Without stored settings the quick choice starts
    // hidden.
    void makeNavigator(const std::function<void()>& prepare = {}) {
        // The configuration has to be set before the host and the navigator are built on it. The
        // case chooses the contents of m_config in advance.
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_navigator =
            new ProjectNavigatorController(m_host->window, *m_host->session, *m_host->actions);
        // Set before an archive can be opened. A change of the PROJECT list comes back to the
        // navigator through this callback, which fills the tree again as the window does; calls
        // for other fields are only recorded.
        m_navigator->UpdatePickListControls = [this](TVxDBField& field) {
            m_pickListUpdates << field.FieldName;
            if (field.FieldName == u"PROJECT")
                m_navigator->LoadPrjNavItems();
        };
        m_navigator->DeveloperSwitch = [this] { ++m_developerSwitches; };
        // As a participant the navigator hears of archives being opened and closed, so this has to
        // come before OpenDocumentDatabase.
        m_host->session->AddParticipant(*m_navigator);
        auto* splitter = new QSplitter(&m_host->window);
        splitter->addWidget(m_navigator->Panel());
        splitter->addWidget(new QWidget(splitter));
        m_host->window.setCentralWidget(splitter);
        m_navigator->QuickChoice().Panel()->hide();
        // Here a case can enter actions such as ActFileDbOpen, so that they exist by the time the
        // navigator creates its own.
        if (prepare)
            prepare();
        m_navigator->CreateActions(*m_host->menus);
        m_navigator->ApplyProjectNavigatorOptions();
    }
    // The navigator on the archive "archive.vxp" of the archive folder,
    // holding Items.
    void start(const QStringList& items = Projects, const std::function<void()>& prepare = {}) {
        // A QVERIFY that fails in this helper leaves only the helper; the calling case goes on and
        // fails at its own checks.
        makeNavigator(prepare);
        m_host->session->OpenDocumentDatabase(archiveFolder() + QStringLiteral("archive.vxp"));
        m_host->window.show();
        // Later steps ask for visibility and send mouse events, which need a window that is really
        // on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
        QVERIFY(archive().IsConnected());
        // The list is put into the field, stored in the archive, and only then loaded into the
        // tree, so all three agree when the case begins.
        if (TVxDBField* field = archive().DBFields()->FindField(QStringLiteral("PROJECT"))) {
            field->PickItems = items;
            field->SavePickItems();
            m_navigator->LoadPrjNavItems();
        }
        // Updates caused by the set-up are forgotten; the cases count just their own.
        m_pickListUpdates.clear();
    }
    // The list as stored, read again.
    QStringList storedProjects() {
        // Reads the list back from the archive and so overwrites the one in memory. A change that
        // was never stored would therefore be lost here and fail the comparison.
        projectField().LoadPickItems();
        return projectField().PickItems;
    }
    // An empty entry stands for the first node, which is no project and has no path to search for.
    void select(const QString& entry) {
        if (entry.isEmpty())
            navigator().setCurrentItem(navigator().topLevelItem(0));
        else
            QVERIFY(navigator().SelectOriItem(entry, true));
    }
    QMap<int, QString> documentProjects() {
        QMap<int, QString> projects;
        // All documents are selected first, so the result does not depend on a selection the
        // navigator made before. The map is keyed by DOCID, which makes the order of the rows
        // irrelevant.
        archive().SelectAllDocuments();
        VxDataSet& query = *archive().QueryDoc();
        for (query.First(); !query.Eof(); query.Next())
            projects.insert(query.FieldByName(QStringLiteral("DOCID")).AsInteger(),
                            query.FieldByName(QStringLiteral("PROJECT")).AsString());
        return projects;
    }
    // A second archive "zweites.vxp" in the archive folder.
    void addSecondArchive() {
        // Copied from the untouched template, so it does not hold the five documents that init
        // inserts into the first archive.
        QVERIFY(QFile::copy(m_templates.filePath(QStringLiteral("archive.vxp")),
                            archiveFolder() + QStringLiteral("zweites.vxp")));
    }
    // Shows the quick choice and opens its list once, as the user does.
    void openQuickChoice() {
        // The action toggles the panel, so it may run only while the box is hidden; otherwise it
        // would hide it.
        if (quickChoice().isHidden() || !quickChoice().isVisibleTo(&m_host->window))
            QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(quickChoice().isVisible());
        // Opening the list is the moment at which the archive folder is read. The popup is closed
        // again at once so that it does not catch later events.
        QTest::mouseClick(&quickChoice(), Qt::LeftButton);
        quickChoice().hidePopup();
    }
    QStringList quickChoiceItems() {
        QStringList items;
        for (int i = 0; i < quickChoice().count(); ++i)
            items << quickChoice().itemText(i);
        return items;
    }
    void choose(const QString& entry) {
        const int index = quickChoice().findText(entry);
        QVERIFY(index >= 0);
        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the signal is sent by hand.
        quickChoice().setCurrentIndex(index);
        Q_EMIT quickChoice().activated(index);
    }
    // The file name without its folder, the form in which the quick choice lists archives.
    QString openArchiveName() { return QFileInfo(archive().DatabaseName()).fileName(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        // Set for the whole run on the shared program context, before a case creates a navigator.
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        m_pickListUpdates.clear();
        m_developerSwitches = 0;
        QVERIFY(QDir().mkpath(archiveFolder()));
        // The copy is moved into the archive folder, so that the open archive is also one of those
        // the quick choice lists.
        QVERIFY(QFile::rename(path(QStringLiteral("archive.vxp")),
                              archiveFolder() + QStringLiteral("archive.vxp")));
        // Inserted while no archive is open. Document 3 is in "Nordsee", which begins with "Nord"
        // but is no sub-project of it: a rename that compared beginnings only would move it too.
        // The doubled backslash is C++ escaping, so the database holds a single one.
        runSqliteStatements(
            archiveFolder() + QStringLiteral("archive.vxp"),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME, PROJECT) VALUES "
                            "(1, 'Brief', 'Eins', 'Nord'), (2, 'Brief', 'Zwei', 'Nord\\Ost'), "
                            "(3, 'Brief', 'Drei', 'Nordsee'), (4, 'Brief', 'Vier', 'Süd'), "
                            "(5, 'Brief', 'Fünf', 'Nord\\Ost\\Hafen')")});
    }

    void cleanup() {
        // Destroying the host also destroys the navigator, its child, so the pointer is cleared
        // next. The data module must outlive both.
        m_host.reset();
        m_navigator = nullptr;
        m_dm.reset();
        program().SetConfiguration(nullptr);
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Opening an archive

    // The navigator is named after the caption of PROJECT and holds its pick
    // list, the first node before the entries.
    void testOpeningNamesAndFillsTheNavigator_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("allText");
        QTest::addColumn<QString>("emptyText");
        // The caption "Projekt" has wording of its own. Another caption is built into the texts,
        // with a hyphen before "Navigator". The two blanks in front belong to the label.
        QTest::newRow("the standard caption")
            << QStringLiteral("Projekt") << QStringLiteral("  Projektnavigator")
            << QStringLiteral("[alle Projekte]") << QStringLiteral("[ohne Projekt]");
        QTest::newRow("another caption")
            << QStringLiteral("Projekte") << QStringLiteral("  Projekte-Navigator")
            << QStringLiteral("[alle]") << QStringLiteral("[ohne Projekte]");
    }
    void testOpeningNamesAndFillsTheNavigator() {
        QFETCH(QString, caption);
        QFETCH(QString, label);
        QFETCH(QString, allText);
        QFETCH(QString, emptyText);
        // Caption and pick list are changed in the closed file, so they can only come in through
        // the opening. The list is stored as one text with CR and LF between its entries.
        runSqliteStatements(
            archiveFolder() + QStringLiteral("archive.vxp"),
            {QStringLiteral("UPDATE DOCFLD SET CAPTION = '%1' WHERE FIELDNAME = 'PROJECT'")
                 .arg(caption),
             QStringLiteral("DELETE FROM ITEMLISTS WHERE ITMNAME = 'PROJECT'"),
             QStringLiteral("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES "
                            "('PROJECT', 'Bau' || char(13, 10) || 'Büro')")});
        // start is not used, because it would replace the pick list just written by the one of the
        // fixture.
        makeNavigator();
        m_host->session->OpenDocumentDatabase(archiveFolder() + QStringLiteral("archive.vxp"));
        QCOMPARE(m_host->window.findChild<QLabel*>(QStringLiteral("LabelProjectNav"))->text(),
                 label);
        QCOMPARE(navigator().FirstNodeTextAll(), allText);
        QCOMPARE(navigator().FirstNodeTextEmpty(), emptyText);
        QCOMPARE(navigator().OriItems,
                 (QStringList{QStringLiteral("Bau"), QStringLiteral("Büro")}));
        // One node for all projects and the two entries give 3.
        QCOMPARE(navigator().topLevelItemCount(), 3); // the "all" node first
    }

    // ---- The entry commands

    void testEntryCommands_data() {
        // A row runs through the input box, the question and the error box as far as its columns
        // ask for them. Where nothing is to change, the column "stored" is Projects, and the test
        // then also expects no update call.
        QTest::addColumn<QString>("item");     // the menu item
        QTest::addColumn<QString>("selected"); // before; empty: the first node
        QTest::addColumn<QString>("answer");   // the input box; null: cancelled
        QTest::addColumn<int>("confirm");      // the question's answer; 0: none asked
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("selectedAfter"); // null: not compared
        QTest::addColumn<QString>("message");       // the error box; empty: none

        const QString backslash = QStringLiteral("Ungültiges Zeichen \"\\\".");
        const QString none;
        QTest::newRow("new entry beside a top-level entry")
            << "PopupPrjNavNewItem"
            << "Süd"
            << "West" << 0 << QStringList{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd", "West"}
            << "West" << none;
        // A new entry goes beside the selected one, under the same parent: "Nord\Ost" selected and
        // "Mitte" typed give "Nord\Mitte". It is sorted in before "Nord\Ost" and selected.
        QTest::newRow("new entry beside a sub-entry")
            << "PopupPrjNavNewItem"
            << "Nord\\Ost"
            << "Mitte" << 0
            << QStringList{"Nord", "Nord\\Mitte", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd"}
            << "Nord\\Mitte" << none;
        // The first node has no parent path, so the entry lands on the top level.
        QTest::newRow("new entry on the first node")
            << "PopupPrjNavNewItem" << QString() << "Alpha" << 0
            << QStringList{"Alpha", "Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd"} << "Alpha"
            << none;
        QTest::newRow("new entry cancelled")
            << "PopupPrjNavNewItem"
            << "Süd" << QString() << 0 << Projects << "Süd" << none;
        QTest::newRow("new entry with a backslash")
            << "PopupPrjNavNewItem"
            << "Süd"
            << "West\\Nord" << 0 << Projects << "Süd" << backslash;
        // 81 characters are one more than the field takes.
        QTest::newRow("new entry too long")
            << "PopupPrjNavNewItem"
            << "Süd" << QString(81, u'x') << 0 << Projects << "Süd" << tooLongText(80);
        QTest::newRow("sub-entry")
            << "PopupPrjNavNewChildItem"
            << "Süd"
            << "Hafen" << 0
            << QStringList{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd", "Süd\\Hafen"}
            << "Süd\\Hafen" << none;
        // The limit applies to the whole path: "Nord\Ost\" has 9 characters, and with 71 more it
        // fills the 80 exactly.
        QTest::newRow("sub-entry filling the field")
            << "PopupPrjNavNewChildItem"
            << "Nord\\Ost" << QString(71, u'y') << 0
            << QStringList{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen",
                           "Nord\\Ost\\" + QString(71, u'y'), "Süd"}
            << "Nord\\Ost\\" + QString(71, u'y') << none;
        // 9 and 72 make 81, so the entry is refused although the typed name alone would fit.
        QTest::newRow("sub-entry one over the field")
            << "PopupPrjNavNewChildItem"
            << "Nord\\Ost" << QString(72, u'y') << 0 << Projects << "Nord\\Ost" << tooLongText(80);
        QTest::newRow("sub-entry with a backslash") << "PopupPrjNavNewChildItem"
                                                    << "Süd"
                                                    << "\\" << 0 << Projects << "Süd" << backslash;
        // The entries below take on the new name as the first part of their paths.
        QTest::newRow("rename with its sub-entries")
            << "PopupPrjNavEditItem"
            << "Nord"
            << "Neu" << 0 << QStringList{"Neu", "Neu\\Ost", "Neu\\Ost\\Hafen", "Süd"} << "Neu"
            << none;
        QTest::newRow("rename a sub-entry")
            << "PopupPrjNavEditItem"
            << "Nord\\Ost"
            << "West" << 0 << QStringList{"Nord", "Nord\\West", "Nord\\West\\Hafen", "Süd"}
            << "Nord\\West" << none;
        // Confirming the old text is no change; nothing is stored and no control reloads.
        QTest::newRow("rename to the same text") << "PopupPrjNavEditItem"
                                                 << "Süd"
                                                 << "Süd" << 0 << Projects << "Süd" << none;
        QTest::newRow("rename with a backslash") << "PopupPrjNavEditItem"
                                                 << "Süd"
                                                 << "S\\d" << 0 << Projects << "Süd" << backslash;
        // The sub-entries go with their parent, leaving only "Süd". Which node is selected
        // afterwards is not compared.
        QTest::newRow("delete with its sub-entries")
            << "PopupPrjNavDeleteItem"
            << "Nord" << QString() << int(mrYes) << QStringList{"Süd"} << QString() << none;
        QTest::newRow("delete refused")
            << "PopupPrjNavDeleteItem"
            << "Nord" << QString() << int(mrNo) << Projects << "Nord" << none;
    }
    void testEntryCommands() {
        QFETCH(QString, item);
        QFETCH(QString, selected);
        QFETCH(QString, answer);
        QFETCH(int, confirm);
        QFETCH(QStringList, stored);
        QFETCH(QString, selectedAfter);
        QFETCH(QString, message);
        start();
        select(selected);
        // Deleting shows a question and no input box; the other three commands start with the box.
        const bool asks = item != u"PopupPrjNavDeleteItem";
        if (asks && answer.isNull())
            scriptedUi().cancelNextText();
        else if (asks)
            scriptedUi().answerNextText(answer);
        // Answers are queued before the trigger, since the dialogs come up while it runs. An
        // answer is queued for a box only if the row expects it.
        if (confirm != 0)
            scriptedUi().answerNext(confirm);
        if (!message.isEmpty())
            scriptedUi().answerNext(mrOk);

        // A disabled action would ignore the trigger, and rows expecting no change would then pass
        // without testing anything.
        QAction* action = menuItem(item.toLatin1().constData());
        QVERIFY(action && action->isEnabled());
        action->trigger();

        QStringList shown = scriptedUi().shownTexts();
        // Takes the question off the list so that what is left can only be the error. It names the
        // last part of the path alone.
        if (confirm != 0)
            QCOMPARE(shown.takeFirst(), QStringLiteral("Soll der markierte Eintrag \"") +
                                            selected.section(u'\\', -1) +
                                            QStringLiteral("\" gelöscht werden?"));
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(storedProjects(), stored);
        // The tree must match the archive, so a change has to reach both or neither.
        QCOMPARE(navigator().OriItems, stored);
        // A stored change reloads every control of the list once.
        QCOMPARE(m_pickListUpdates, stored == Projects ? QStringList() : QStringList{"PROJECT"});
        if (!selectedAfter.isNull())
            QCOMPARE(navigator().GetSelectedOriItem(), selectedAfter);
        // A rename offers the last part of the path for editing, "Ost" for "Nord\Ost"; the
        // commands for new entries start with an empty box.
        if (asks)
            QCOMPARE(scriptedUi().textRequests().first().text,
                     item == u"PopupPrjNavEditItem" ? selected.section(u'\\', -1) : QString());
    }

    // The first node is no project: only a new entry may start from it.
    void testFirstNodeOffersOnlyNewEntry() {
        start();
        select(QString());
        // The state is read right after the selection, without an update in between, so selecting
        // a node must itself adjust the menu.
        QVERIFY(menuItem("PopupPrjNavNewItem")->isEnabled());
        for (const char* name :
             {"PopupPrjNavNewChildItem", "PopupPrjNavEditItem", "PopupPrjNavDeleteItem"})
            QVERIFY2(!menuItem(name)->isEnabled(), name);
        select(QStringLiteral("Süd"));
        for (const char* name :
             {"PopupPrjNavNewChildItem", "PopupPrjNavEditItem", "PopupPrjNavDeleteItem"})
            QVERIFY2(menuItem(name)->isEnabled(), name);
    }

    // A right click selects the node under the mouse before the menu opens.
    void testRightClickSelectsTheNode() {
        start();
        select(QString());
        // "Nord\Ost" lies below "Nord", so even with all nodes open index 2 on the top level is
        // "Süd", after the first node and "Nord".
        navigator().expandAll();
        QTreeWidgetItem* south = navigator().topLevelItem(2);
        QCOMPARE(south->text(0), QStringLiteral("Süd"));
        const QPoint pos = navigator().visualItemRect(south).center();
        // Sent to the viewport, whose coordinates visualItemRect uses. sendEvent returns only
        // after the event is handled, and the menu has to be open and not blocking by then.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                navigator().viewport()->mapToGlobal(pos));
        QApplication::sendEvent(navigator().viewport(), &event);
        QVERIFY(popup()->isVisible());
        popup()->hide();
        QCOMPARE(navigator().GetSelectedOriItem(), QStringLiteral("Süd"));
        QVERIFY(menuItem("PopupPrjNavDeleteItem")->isEnabled());
    }

    // The entry commands' submenu goes with the pick-list editor: hidden
    // while that is protected, and the editor joins it when it opens.
    void testProjectsSubmenuFollowsThePickListEditor() {
        start(Projects, [this] {
            // The options dialog is other work; a stand-in carries the action's name.
            actions().Add(QStringLiteral("ActOptionsChoiceLists"),
                          QStringLiteral("Auswahllisten..."), [](QObject*) {});
        });
        auto* projects = m_host->window.findChild<QMenu*>(QStringLiteral("PopupPrjNavProjects"));
        QAction* choiceLists = actions().Action(QStringLiteral("ActOptionsChoiceLists"));
        // Announced twice on purpose: the editor's action joins at the first opening and must not
        // be added again at the second.
        Q_EMIT projects->aboutToShow();
        Q_EMIT projects->aboutToShow();
        QCOMPARE(projects->actions().count(choiceLists), 1);

        // With the protection in force and no administrator active, hiding the editor must also
        // hide the submenu. The visibility is worked out anew only by UpdateActionVisibility, so
        // it is called after each change.
        m_config->ProtectedActions = {QStringLiteral("ActOptionsChoiceLists=(vxAdmin)")};
        actions().UpdateActionVisibility();
        QVERIFY(!projects->menuAction()->isVisible());
        program().AdminLevelActive = true;
        // The flag belongs to the shared program context, and a failing check leaves the function
        // early; the guard resets it either way.
        const auto below = qScopeGuard([] { program().AdminLevelActive = false; });
        actions().UpdateActionVisibility();
        QVERIFY(projects->menuAction()->isVisible());
    }

    // Ctrl+A on the navigator is the developer switch.
    void testCtrlAIsTheDeveloperSwitch_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("switches");
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << 1;
        // The keypad modifier makes no difference, whereas an added Shift does.
        QTest::newRow("Ctrl+A on the keypad")
            << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1;
        QTest::newRow("Ctrl+Shift+A")
            << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
        QTest::newRow("A alone") << int(Qt::Key_A) << 0 << 0;
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << 0;
    }
    void testCtrlAIsTheDeveloperSwitch() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, switches);
        start();
        // The key press goes straight to the tree, so what counts is its own key handling and not
        // a shortcut of the window.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers::fromInt(modifiers));
        QApplication::sendEvent(&navigator(), &press);
        QCOMPARE(m_developerSwitches, switches);
    }

    void testRenameMovesDocumentsOfSubProjects() {
        start();
        select(QStringLiteral("Nord"));
        scriptedUi().answerNextText(QStringLiteral("neu"));
        menuItem("PopupPrjNavEditItem")->trigger();
        // Documents 1, 2 and 5 follow the new name at the start of their paths, as
        // "Nord\Ost\Hafen" becomes "neu\Ost\Hafen". "Nordsee" stays, because the match ends at a
        // whole part of the path.
        const QMap<int, QString> expected{
            {1, "neu"}, {2, "neu\\Ost"}, {3, "Nordsee"}, {4, "Süd"}, {5, "neu\\Ost\\Hafen"}};
        QCOMPARE(documentProjects(), expected);
    }

    // A project renamed to nothing would take its documents and those of its
    // sub-projects out of every project: refused, nothing changes.
    void testRenameToBlankIsRefused_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty") << QString(QLatin1String(""));
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    void testRenameToBlankIsRefused() {
        QFETCH(QString, answer);
        start();
        const QMap<int, QString> before = documentProjects();
        select(QStringLiteral("Nord"));
        // Two dialogs follow each other: the input box with the blank answer, then the refusal,
        // which needs an answer of its own.
        scriptedUi().answerNextText(answer);
        scriptedUi().answerNext(mrOk);
        menuItem("PopupPrjNavEditItem")->trigger();
        QCOMPARE(scriptedUi().shownTexts(), QStringList{"Der Eintrag darf nicht leer sein."});
        QCOMPARE(storedProjects(), Projects);
        QCOMPARE(navigator().OriItems, Projects);
        QCOMPARE(navigator().GetSelectedOriItem(), QStringLiteral("Nord"));
        // List, tree, selection and documents are each compared, as a refusal after a partial
        // change would leave them apart.
        QCOMPARE(documentProjects(), before);
    }

    // A name that fits but makes a sub-project's path too long for the
    // column: the archive refuses the rename, and the navigator and the
    // stored list keep the old name with the documents.
    void testRenameRefusedByTheArchiveKeepsTheOldName() {
        start();
        const QMap<int, QString> before = documentProjects();
        const int size = archive().QueryDoc()->FindField(QStringLiteral("PROJECT"))->Size();
        // "\Ost\Hafen" has 10 characters. With a column of 80 the name gets 71, which fits by
        // itself, but the path of the lowest sub-project becomes 81, one too many.
        const QString name(size - QStringLiteral("\\Ost\\Hafen").size() + 1, u'N');
        select(QStringLiteral("Nord"));
        scriptedUi().answerNextText(name);
        scriptedUi().answerNext(mrOk);
        menuItem("PopupPrjNavEditItem")->trigger();
        // Exactly one message: the refusal must not be followed by a second error from storing the
        // list.
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY2(scriptedUi().shownTexts().first().contains(QStringLiteral("zu lang")),
                 qPrintable(scriptedUi().shownTexts().first()));
        QCOMPARE(storedProjects(), Projects);
        QCOMPARE(navigator().OriItems, Projects);
        QCOMPARE(navigator().GetSelectedOriItem(), QStringLiteral("Nord"));
        QCOMPARE(documentProjects(), before);
    }

    void testDeletingTheOnlyEntryKeepsDocuments() {
        // With one entry in the list, deleting it leaves the empty list as a further edge case,
        // and that must be stored as well.
        start({QStringLiteral("Nord")});
        const QMap<int, QString> before = documentProjects();
        select(QStringLiteral("Nord"));
        scriptedUi().answerNext(mrYes);
        menuItem("PopupPrjNavDeleteItem")->trigger();
        QCOMPARE(storedProjects(), QStringList());
        QCOMPARE(navigator().topLevelItemCount(), 1);
        QCOMPARE(navigator().topLevelItem(0)->text(0), navigator().FirstNodeText());
        // The documents keep "Nord" in PROJECT; deleting an entry changes the pick list and not
        // the archive's documents.
        QCOMPARE(documentProjects(), before);
    }

    // The navigator built again keeps the selected project, wherever the
    // rebuilt list puts it, the first entry too.
    void testReloadKeepsTheSelection_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("added"); // an entry new in the list
        QTest::newRow("first entry") << "Nord"
                                     << "Zeta";
        // "Alpha" sorts before "Nord" and shifts it down by one, so a selection kept by position
        // would end up on the wrong node.
        QTest::newRow("first entry, moved") << "Nord"
                                            << "Alpha";
        QTest::newRow("sub-entry") << "Nord\\Ost"
                                   << "Alpha";
        QTest::newRow("last entry") << "Süd"
                                    << "Alpha";
    }
    void testReloadKeepsTheSelection() {
        QFETCH(QString, selected);
        QFETCH(QString, added);
        start();
        select(selected);
        // Changed in memory only. LoadPrjNavItems builds the tree from the list in the field, so
        // the new entry appears without being stored.
        projectField().PickItems.append(added);
        SortPathItems(projectField().PickItems);
        m_navigator->LoadPrjNavItems();
        QVERIFY(navigator().OriItems.contains(added));
        QCOMPARE(navigator().GetSelectedOriItem(), selected);
        QCOMPARE(navigator().currentItem()->text(0), selected.section(u'\\', -1));
    }

    void testSaveWithoutProjectDefinitionLogs() {
        start();
        archive().DBFields()->DeleteField(QStringLiteral("PROJECT"), false);
        QVERIFY(!archive().DBFields()->FindField(QStringLiteral("PROJECT")));
        // Messages from the set-up are removed, so the text found below can only come from
        // SavePrjNavItems.
        QFile::remove(ErrorLogFile());
        m_navigator->SavePrjNavItems();
        QVERIFY(fileText(ErrorLogFile()).contains(QStringLiteral("VxDBField PROJECT not found")));
        // A save that could not take place must not make other controls reload their lists.
        QVERIFY(m_pickListUpdates.isEmpty());
    }

    // ---- The view switches

    void testViewSwitchesShowAndTick() {
        start();
        auto* nav = m_host->window.findChild<QWidget*>(QStringLiteral("PanelProjectNav"));
        auto* combo = m_host->window.findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
        // The initial state is taken as it is found, and the test only expects that each run of
        // the action flips it; the second run restores it.
        const bool navShown = nav->isVisible();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewShowProjectNav")));
        QCOMPARE(nav->isVisible(), !navShown);
        QCOMPARE(actions().IsActionChecked(QStringLiteral("ActViewShowProjectNav")), !navShown);
        QCOMPARE(m_navigator->NavigatorShown(), !navShown);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewShowProjectNav")));
        QCOMPARE(nav->isVisible(), navShown);

        QVERIFY(!combo->isVisible()); // as without stored settings: hidden
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(combo->isVisible());
        // Tick and enabled state are read after the registry has brought its actions up to date.
        actions().UpdateActions();
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(actions().IsActionEnabled(QStringLiteral("ActViewShowDbCombo")));
    }

    // ---- The archive quick choice

    void testQuickChoiceListsArchivesOfTheFolder() {
        // The files are empty, so listing goes by the ending and does not open them. Archives
        // ending in vxp come first, then those ending in vxcs, both sorted by name; txt and apl
        // are left out.
        for (const char* name : {"b.vxp", "z.vxcs", "a.vxcs", "notizen.txt", "c.apl"}) {
            QFile file(archiveFolder() + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        start();
        openQuickChoice();
        QCOMPARE(quickChoiceItems(),
                 (QStringList{"archive.vxp", "b.vxp", "a.vxcs", "z.vxcs", Other}));
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));

        // An archive added meanwhile shows the next time the list opens.
        QFile file(archiveFolder() + QStringLiteral("aa.vxp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        openQuickChoice();
        QCOMPARE(quickChoiceItems(),
                 (QStringList{"aa.vxp", "archive.vxp", "b.vxp", "a.vxcs", "z.vxcs", Other}));
        // The open archive has moved from the first to the second place, so the box must keep it
        // by name and not by index.
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));
    }

    void testChoosingAnArchive_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>(
            "dialogAnswer"); // "(andere...)": the file chosen, empty: cancelled
        QTest::addColumn<QString>("opened");
        QTest::newRow("another archive") << "zweites.vxp" << QString() << "zweites.vxp";
        // After a cancelled dialog the box must go back from "(andere...)" to the archive that is
        // still open.
        QTest::newRow("other, cancelled") << Other << QString() << "archive.vxp";
        QTest::newRow("other, chosen") << Other << "zweites.vxp"
                                       << "zweites.vxp";
    }
    void testChoosingAnArchive() {
        QFETCH(QString, entry);
        QFETCH(QString, dialogAnswer);
        QFETCH(QString, opened);
        addSecondArchive();
        start();
        openQuickChoice();
        // An empty list of files is what a cancelled dialog returns. In this case no ActFileDbOpen
        // is entered, so the quick choice shows the file dialog itself.
        if (entry == Other)
            scriptedUi().answerNextFiles(dialogAnswer.isEmpty()
                                             ? QStringList()
                                             : QStringList{archiveFolder() + dialogAnswer});
        choose(entry);
        QVERIFY(archive().IsConnected());
        QCOMPARE(openArchiveName(), opened);
        // The box has to show the archive that is really open, whichever way the choice went.
        QCOMPARE(quickChoice().currentText(), opened);
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
        if (entry == Other) {
            QCOMPARE(scriptedUi().fileRequests().size(), 1);
            // Both paths are brought into the native form first, so different separators do not
            // count as a difference.
            QCOMPARE(toNativePath(scriptedUi().fileRequests().first().directory),
                     toNativePath(archiveFolder()));
        }
    }

    // The entry of the archive shown is no choice of another one: the
    // archive stays open as it is, also one outside the archive folder.
    void testChoosingTheShownArchiveKeepsIt_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("outsideFolder");
        QTest::newRow("in the archive folder") << QStringLiteral("archive.vxp") << false;
        QTest::newRow("outside the archive folder") << QStringLiteral("extern.vxp") << true;
    }
    void testChoosingTheShownArchiveKeepsIt() {
        QFETCH(QString, entry);
        QFETCH(bool, outsideFolder);
        start();
        QString opened = archive().DatabaseName();
        if (outsideFolder) {
            // The copy lies beside the common folder, so reading the archive folder alone would
            // not list it; the box must still offer the open archive.
            opened = path(entry);
            QVERIFY(QFile::copy(archiveFolder() + QStringLiteral("archive.vxp"), opened));
            m_host->session->OpenDocumentDatabase(opened);
        }
        StepLog log;
        // Joined after the opening, so the log can only hold steps that the choice causes.
        m_host->session->AddParticipant(log);
        // The log is a local object and must leave the session before it is destroyed, also when a
        // check fails. The guard is declared after it and therefore runs first.
        const auto leave = qScopeGuard([this, &log] { m_host->session->RemoveParticipant(log); });
        openQuickChoice();
        QCOMPARE(quickChoice().currentText(), entry);
        choose(entry);
        // Closing and reopening the same file would look the same at the end; only the missing
        // steps show that the archive was left alone.
        QCOMPARE(log.steps, QStringList());
        QVERIFY(archive().IsConnected());
        QCOMPARE(archive().DatabaseName(), opened);
        QCOMPARE(quickChoice().currentText(), entry);
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
    }

    // Once the archive file dialog is entered, "(andere...)" runs it.
    void testOtherRunsTheOpenAction() {
        int runs = 0;
        // The action has to be entered in advance; with it present the quick choice leaves asking
        // for the file to the action.
        start(Projects, [this, &runs] {
            actions().Add(QStringLiteral("ActFileDbOpen"), QStringLiteral("Ö&ffnen..."),
                          [&runs](QObject*) { ++runs; });
        });
        openQuickChoice();
        choose(Other);
        QCOMPARE(runs, 1);
        QVERIFY(scriptedUi().fileRequests().isEmpty());
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));
    }

    void testUnopenableArchiveIsReported() {
        QFile broken(archiveFolder() + QStringLiteral("kaputt.vxp"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The folder listing shows this file like an archive, as the content is met only when it
        // is opened.
        broken.write("kein Archiv");
        broken.close();
        start();
        openQuickChoice();
        scriptedUi().answerNext(mrOk);
        choose(QStringLiteral("kaputt.vxp"));
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().startsWith(
            QStringLiteral("Datenbank konnte nicht geöffnet werden:")));
        // The attempt ends with no archive open; the one shown before is not opened again.
        QVERIFY(!archive().IsConnected());
    }

    // With opening archives locked by the administrator the quick choice
    // warns, stays on the open archive and is withdrawn.
    void testLockedOpeningWarns() {
        addSecondArchive();
        start(Projects, [this] {
            // Opening archives is entered by other work; a stand-in carries its name.
            actions().Add(QStringLiteral("ActFileDbOpen"), QStringLiteral("Ö&ffnen..."),
                          [](QObject*) {});
        });
        openQuickChoice();
        // The lock comes after the list was opened, so the choice still meets a box that is on the
        // screen and has to check the permission itself.
        m_config->ProtectedActions = {QStringLiteral("ActFileDbOpen=(vxAdmin)")};
        actions().UpdateActionVisibility();
        scriptedUi().answerNext(mrOk);
        choose(QStringLiteral("zweites.vxp"));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{"\"Datenbank öffnen\" wurde vom Administrator gesperrt."});
        // The warning carries a help topic of its own, which is compared with the text.
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 16100);
        QCOMPARE(openArchiveName(), QStringLiteral("archive.vxp"));
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));

        // The update is what withdraws the quick choice: its switch is disabled and unticked and
        // the panel is hidden, though it was visible when the choice was made.
        actions().UpdateActions();
        QVERIFY(!actions().IsActionEnabled(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(!m_navigator->QuickChoice().Panel()->isVisible());
        QVERIFY(!actions().IsActionChecked(QStringLiteral("ActViewShowDbCombo")));
    }
};

// As the class is defined in this source file, its moc output has to be compiled in here through
// the include that follows.
VX_TEST_MAIN_WIDGETS(TestProjectNavigator)
#include "tst_ProjectNavigator.moc"
