/*
 * Tests the project navigator, with its entry menu, and the quick choice of archives in the main
 * window. Projects are backslash-separated paths kept as the pick list of the PROJECT field;
 * start() opens the window, stores such a list and lets the navigator rebuild itself from it. The
 * cases then act like a user: they select a node, queue the answers for the coming dialogs,
 * trigger a menu item and compare the stored list, the tree and the documents. Answers must be
 * queued before the action that needs them, and cleanup() fails a case whose dialogs were not
 * foreseen.
 */
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/TreeComb.h"
#include "foundation/widgets/VxTreeView.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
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
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// Every project of the documents below is in the list, so that renaming
// documents adds no entries.
const QStringList Projects{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd"};
// The last entry of the quick choice. It stands for no archive but leads to the file dialog.
const QString Other = QStringLiteral("(andere...)");

// The limit counts the whole path and not just the typed part. "Nord\Ost\" has 9 characters, so 71
// more fill a field of 80 and 72 are one too many.
QString tooLongText(int maximum) {
    return QStringLiteral("Das Datenbankfeld hat eine maximale Länge von %1 Zeichen. Der "
                          "eingegebene Eintrag ist zu lang.")
        .arg(maximum);
}

} // namespace

// The helpers dereference the window and the archive, so they may be used only after start().
// archiveFolder() is the exception, as it needs just the case directory and is used by init() as
// well.
class TestProjectNavigator : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormVxMain> m_window;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The archive folder of the case, where the quick choice looks.
    QString archiveFolder() const { return path(QStringLiteral("common/Archive/")); }
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    // Looked up by object name on each call and dereferenced at once, so the name in the window
    // must not change.
    TVxTreeView& navigator() {
        return *m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
    }
    QComboBox& quickChoice() {
        return *m_window->findChild<QComboBox*>(QStringLiteral("CmBxDBSelect"));
    }
    // Requires that the archive defines PROJECT. The case that deletes the definition asks
    // FindField() itself instead.
    TVxDBField& projectField() {
        return *archive().DBFields()->FindField(QStringLiteral("PROJECT"));
    }
    // Gives null for an unknown name, which testEntryCommands() checks before it triggers the
    // item.
    QAction* menuItem(const char* name) {
        return m_window->findChild<QMenu*>(QStringLiteral("PopupPrjNav"))
            ->findChild<QAction*>(QLatin1String(name));
    }

    // The window on the archive "archive.vxp" of the archive folder; the
    // navigator holds Items; Prepare runs before the start-up.
    void start(const QStringList& items = Projects, const std::function<void()>& prepare = {}) {
        // A new data module and window for each case, so no selection or open archive carries
        // over.
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->DocDataBase = archiveFolder() + QStringLiteral("archive.vxp");
        program().SetConfiguration(m_config);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        if (prepare)
            prepare();
        // Comes after Prepare, so actions added there are already known when the start-up runs.
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(archive().IsConnected());
        // The list is set after the archive is open, since the field definitions come from it.
        if (TVxDBField* field = archive().DBFields()->FindField(QStringLiteral("PROJECT"))) {
            field->PickItems = items;
            // Stores the list, so that storedProjects() can read it back. The call after it makes
            // the navigator show the new entries.
            field->SavePickItems();
            m_window->UpdatePickListControls(*field);
        }
    }
    // The list as stored, read again.
    QStringList storedProjects() {
        // Loading replaces the list in memory, so a change that was never saved shows up as a
        // difference.
        projectField().LoadPickItems();
        return projectField().PickItems;
    }
    // An empty entry means the first node, which is no project and so cannot be found by its path.
    void select(const QString& entry) {
        if (entry.isEmpty())
            navigator().setCurrentItem(navigator().topLevelItem(0));
        else
            QVERIFY(navigator().SelectOriItem(entry, true));
    }
    // Collects the project of each document by ID. The map sorts by ID, so the comparison does not
    // depend on the order of the query.
    QMap<int, QString> documentProjects() {
        QMap<int, QString> projects;
        // Selecting a project may have narrowed the shown documents, so all of them are brought
        // back first.
        m_window->Search().ShowAllDocuments();
        VxDataSet& query = *archive().QueryDoc();
        for (query.First(); !query.Eof(); query.Next())
            projects.insert(query.FieldByName(QStringLiteral("DOCID")).AsInteger(),
                            query.FieldByName(QStringLiteral("PROJECT")).AsString());
        return projects;
    }
    // A second archive "zweites.vxp" in the archive folder.
    void addSecondArchive() {
        // Copied from the templates and not from the case's archive, so the five documents of
        // init() are not in it.
        QVERIFY(QFile::copy(m_templates.filePath(QStringLiteral("archive.vxp")),
                            archiveFolder() + QStringLiteral("zweites.vxp")));
    }
    // Shows the quick choice and opens its list once, as the user does.
    void openQuickChoice() {
        // The action is a switch, so it runs only while the combo box is hidden; a second call
        // would hide it again.
        if (quickChoice().isHidden() || !quickChoice().isVisibleTo(m_window.get()))
            QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(quickChoice().isVisible());
        // A real click takes the path on which the list is read anew. The popup is closed right
        // after, so it does not catch later input.
        QTest::mouseClick(&quickChoice(), Qt::LeftButton);
        quickChoice().hidePopup();
    }
    QStringList quickChoiceItems() {
        QStringList items;
        for (int i = 0; i < quickChoice().count(); ++i)
            items << quickChoice().itemText(i);
        return items;
    }
    // setCurrentIndex() alone does not emit activated(), which Qt reserves for a choice by the
    // user, so the signal is emitted by hand.
    void choose(const QString& entry) {
        const int index = quickChoice().findText(entry);
        QVERIFY(index >= 0);
        quickChoice().setCurrentIndex(index);
        Q_EMIT quickChoice().activated(index);
    }
    // The bare file name, which can be compared directly with an entry of the quick choice.
    QString openArchiveName() { return QFileInfo(archive().DatabaseName()).fileName(); }

private Q_SLOTS:
    // Builds the template archive once; init() works on a copy of it and adds the documents.
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    // Moves the case's archive into the folder where the quick choice looks. The folder has to
    // exist before the rename.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        QVERIFY(QDir().mkpath(archiveFolder()));
        QVERIFY(QFile::rename(path(QStringLiteral("archive.vxp")),
                              archiveFolder() + QStringLiteral("archive.vxp")));
        // "Nordsee" begins like "Nord" but is a project of its own. It catches a rename that
        // compares beginnings of text instead of path parts.
        runSqliteStatements(
            archiveFolder() + QStringLiteral("archive.vxp"),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME, PROJECT) VALUES "
                            "(1, 'Brief', 'Eins', 'Nord'), (2, 'Brief', 'Zwei', 'Nord\\Ost'), "
                            "(3, 'Brief', 'Drei', 'Nordsee'), (4, 'Brief', 'Vier', 'Süd'), "
                            "(5, 'Brief', 'Fünf', 'Nord\\Ost\\Hafen')")});
    }

    // The window uses the data module, so it goes first; the directory goes last because the open
    // archive lies in it. The configuration is cleared so that the next case does not see this
    // one's settings.
    void cleanup() {
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        // Counts the dialogs that came up without a queued answer.
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The entry commands

    void testEntryCommands_data() {
        // Null and empty strings mean different things in these columns, so QString() must not be
        // replaced by "" in the rows.
        QTest::addColumn<QString>("item");     // the menu item
        QTest::addColumn<QString>("selected"); // before; empty: the first node
        QTest::addColumn<QString>("answer");   // the input box; null: cancelled
        QTest::addColumn<int>("confirm");      // the question's answer; 0: none asked
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("selectedAfter"); // null: not compared
        QTest::addColumn<QString>("message");       // the error box; empty: none

        const QString backslash = QStringLiteral("Ungültiges Zeichen \"\\\".");
        const QString none;
        // A new entry becomes a sibling of the selected one. "Süd" is at the top level, so "West"
        // is too.
        QTest::newRow("new entry beside a top-level entry")
            << "PopupPrjNavNewItem"
            << "Süd"
            << "West" << 0 << QStringList{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd", "West"}
            << "West" << none;
        // The sibling of "Nord\Ost" goes under "Nord" and is sorted in before "Ost", although
        // "Ost" was the selected entry.
        QTest::newRow("new entry beside a sub-entry")
            << "PopupPrjNavNewItem"
            << "Nord\\Ost"
            << "Mitte" << 0
            << QStringList{"Nord", "Nord\\Mitte", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd"}
            << "Nord\\Mitte" << none;
        // The first node has no project to be a sibling of, so the entry goes to the top level.
        QTest::newRow("new entry on the first node")
            << "PopupPrjNavNewItem" << QString() << "Alpha" << 0
            << QStringList{"Alpha", "Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd"} << "Alpha"
            << none;
        // The null answer cancels the input box: list and selection stay, and no message appears.
        QTest::newRow("new entry cancelled")
            << "PopupPrjNavNewItem"
            << "Süd" << QString() << 0 << Projects << "Süd" << none;
        // A backslash separates the levels, so it is refused inside a single name and cannot
        // create two levels at once.
        QTest::newRow("new entry with a backslash")
            << "PopupPrjNavNewItem"
            << "Süd"
            << "West\\Nord" << 0 << Projects << "Süd" << backslash;
        // 81 characters at the top level, where nothing is added in front: one over the limit of
        // 80.
        QTest::newRow("new entry too long")
            << "PopupPrjNavNewItem"
            << "Süd" << QString(81, u'x') << 0 << Projects << "Süd" << tooLongText(80);
        QTest::newRow("sub-entry")
            << "PopupPrjNavNewChildItem"
            << "Süd"
            << "Hafen" << 0
            << QStringList{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen", "Süd", "Süd\\Hafen"}
            << "Süd\\Hafen" << none;
        // The 9 characters of "Nord\Ost\" and 71 typed ones make exactly 80, which is still
        // accepted.
        QTest::newRow("sub-entry filling the field")
            << "PopupPrjNavNewChildItem"
            << "Nord\\Ost" << QString(71, u'y') << 0
            << QStringList{"Nord", "Nord\\Ost", "Nord\\Ost\\Hafen",
                           "Nord\\Ost\\" + QString(71, u'y'), "Süd"}
            << "Nord\\Ost\\" + QString(71, u'y') << none;
        // One character more makes 81. The typed part alone would fit, so this row proves that the
        // parent's path is counted.
        QTest::newRow("sub-entry one over the field")
            << "PopupPrjNavNewChildItem"
            << "Nord\\Ost" << QString(72, u'y') << 0 << Projects << "Nord\\Ost" << tooLongText(80);
        QTest::newRow("sub-entry with a backslash") << "PopupPrjNavNewChildItem"
                                                    << "Süd"
                                                    << "\\" << 0 << Projects << "Süd" << backslash;
        // All paths below the entry change with it, so "Nord\Ost\Hafen" becomes "Neu\Ost\Hafen".
        QTest::newRow("rename with its sub-entries")
            << "PopupPrjNavEditItem"
            << "Nord"
            << "Neu" << 0 << QStringList{"Neu", "Neu\\Ost", "Neu\\Ost\\Hafen", "Süd"} << "Neu"
            << none;
        // Replaces the last part of the selected path and keeps what is in front: "Nord\Ost"
        // becomes "Nord\West", and its sub-entry follows.
        QTest::newRow("rename a sub-entry")
            << "PopupPrjNavEditItem"
            << "Nord\\Ost"
            << "West" << 0 << QStringList{"Nord", "Nord\\West", "Nord\\West\\Hafen", "Süd"}
            << "Nord\\West" << none;
        // The unchanged text must not be reported as an entry that exists already.
        QTest::newRow("rename to the same text") << "PopupPrjNavEditItem"
                                                 << "Süd"
                                                 << "Süd" << 0 << Projects << "Süd" << none;
        QTest::newRow("rename with a backslash") << "PopupPrjNavEditItem"
                                                 << "Süd"
                                                 << "S\\d" << 0 << Projects << "Süd" << backslash;
        // The whole branch goes, three entries in all. What is selected afterwards is left open.
        QTest::newRow("delete with its sub-entries")
            << "PopupPrjNavDeleteItem"
            << "Nord" << QString() << int(mrYes) << QStringList{"Süd"} << QString() << none;
        QTest::newRow("delete refused")
            << "PopupPrjNavDeleteItem"
            << "Nord" << QString() << int(mrNo) << Projects << "Nord" << none;
    }
    // Each row queues its answers, triggers one menu item and compares dialogs, stored list, tree
    // and selection.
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
        // Deleting asks a question but has no input box.
        const bool asks = item != u"PopupPrjNavDeleteItem";
        // A null answer presses cancel, while an empty one would be an empty text that was
        // confirmed.
        if (asks && answer.isNull())
            scriptedUi().cancelNextText();
        else if (asks)
            scriptedUi().answerNextText(answer);
        if (confirm != 0)
            scriptedUi().answerNext(confirm);
        if (!message.isEmpty())
            scriptedUi().answerNext(mrOk);

        QAction* action = menuItem(item.toLatin1().constData());
        // The item has to be enabled, since triggering a disabled QAction does nothing and the
        // rows expecting no change would pass.
        QVERIFY(action && action->isEnabled());
        action->trigger();

        QStringList shown = scriptedUi().shownTexts();
        // The question comes first and is taken out, so the remaining texts are just the error
        // messages. It names the last part of the path and not the whole of it.
        if (confirm != 0)
            QCOMPARE(shown.takeFirst(), QStringLiteral("Soll der markierte Eintrag \"") +
                                            selected.section(u'\\', -1) +
                                            QStringLiteral("\" gelöscht werden?"));
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
        // The stored list and the tree are compared separately, so neither can be updated without
        // the other.
        QCOMPARE(storedProjects(), stored);
        QCOMPARE(navigator().OriItems, stored);
        if (!selectedAfter.isNull())
            QCOMPARE(navigator().GetSelectedOriItem(), selectedAfter);
        // Renaming offers the last part of the path for editing, "Ost" for "Nord\Ost". A new entry
        // starts with an empty box.
        if (asks)
            QCOMPARE(scriptedUi().textRequests().first().text,
                     item == u"PopupPrjNavEditItem" ? selected.section(u'\\', -1) : QString());
    }

    // The first node is no project: only a new entry may start from it.
    void testFirstNodeOffersOnlyNewEntry() {
        start();
        select(QString());
        QVERIFY(menuItem("PopupPrjNavNewItem")->isEnabled());
        for (const char* name :
             {"PopupPrjNavNewChildItem", "PopupPrjNavEditItem", "PopupPrjNavDeleteItem"})
            QVERIFY2(!menuItem(name)->isEnabled(), name);
        // The same three items come back for a real project, by the change of selection alone and
        // without an explicit update.
        select(QStringLiteral("Süd"));
        for (const char* name :
             {"PopupPrjNavNewChildItem", "PopupPrjNavEditItem", "PopupPrjNavDeleteItem"})
            QVERIFY2(menuItem(name)->isEnabled(), name);
    }

    // A right click selects the node under the mouse before the menu opens.
    void testRightClickSelectsTheNode() {
        start();
        // Starts away from the target, so the selection at the end must come from the right click.
        select(QString());
        navigator().expandAll();
        // Top-level nodes are the first node at 0, "Nord" at 1 and "Süd" at 2; the sub-entries of
        // "Nord" do not count here. The text is checked next in case this order changes.
        QTreeWidgetItem* south = navigator().topLevelItem(2);
        QCOMPARE(south->text(0), QStringLiteral("Süd"));
        const QPoint pos = navigator().visualItemRect(south).center();
        // Item views receive this event on their viewport, so the position is in viewport
        // coordinates and the global one is derived from it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                navigator().viewport()->mapToGlobal(pos));
        QApplication::sendEvent(navigator().viewport(), &event);
        auto* menu = m_window->findChild<QMenu*>(QStringLiteral("PopupPrjNav"));
        // Can be checked straight after sendEvent() because the menu opens without blocking. It is
        // hidden again so that no popup stays open.
        QVERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(navigator().GetSelectedOriItem(), QStringLiteral("Süd"));
        QVERIFY(menuItem("PopupPrjNavDeleteItem")->isEnabled());
    }

    // Renaming changes the documents as well as the list. 1, 2 and 5 lie in or below "Nord" and
    // follow; "Nordsee" and "Süd" must stay as they are.
    void testRenameMovesDocumentsOfSubProjects() {
        start();
        select(QStringLiteral("Nord"));
        scriptedUi().answerNextText(QStringLiteral("neu"));
        menuItem("PopupPrjNavEditItem")->trigger();
        const QMap<int, QString> expected{
            {1, "neu"}, {2, "neu\\Ost"}, {3, "Nordsee"}, {4, "Süd"}, {5, "neu\\Ost\\Hafen"}};
        QCOMPARE(documentProjects(), expected);
    }

    // Deleting an entry takes it from the list only, so the documents keep their project. With the
    // list empty the tree still has its first node.
    void testDeletingTheOnlyEntryKeepsDocuments() {
        start({QStringLiteral("Nord")});
        const QMap<int, QString> before = documentProjects();
        select(QStringLiteral("Nord"));
        scriptedUi().answerNext(mrYes);
        menuItem("PopupPrjNavDeleteItem")->trigger();
        // An empty list has to be stored as such; the old entry must not come back when it is read
        // again.
        QCOMPARE(storedProjects(), QStringList());
        QCOMPARE(navigator().topLevelItemCount(), 1);
        QCOMPARE(navigator().topLevelItem(0)->text(0), navigator().FirstNodeText());
        QCOMPARE(documentProjects(), before);
    }

    // The navigator built again keeps the selected project, wherever the
    // rebuilt list puts it, the first entry too.
    void testReloadKeepsTheSelection_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("added"); // an entry new in the list
        QTest::newRow("first entry") << "Nord"
                                     << "Zeta";
        // "Alpha" sorts ahead of "Nord" and pushes it down one place. A selection kept by position
        // would end up on the wrong entry.
        QTest::newRow("first entry, moved") << "Nord"
                                            << "Alpha";
        QTest::newRow("sub-entry") << "Nord\\Ost"
                                   << "Alpha";
        QTest::newRow("last entry") << "Süd"
                                    << "Alpha";
    }
    // Changes the list in memory, rebuilds the navigator from it and looks for the selected path
    // again.
    void testReloadKeepsTheSelection() {
        QFETCH(QString, selected);
        QFETCH(QString, added);
        start();
        select(selected);
        projectField().PickItems.append(added);
        // Appending puts the entry last, so the list is sorted before the tree is built, which
        // moves the others for "Alpha" and not for "Zeta".
        SortPathItems(projectField().PickItems);
        m_window->UpdatePickListControls(projectField());
        QVERIFY(navigator().OriItems.contains(added));
        QCOMPARE(navigator().GetSelectedOriItem(), selected);
        // The tree's current item is checked besides the path, so both must name the same node.
        QCOMPARE(navigator().currentItem()->text(0), selected.section(u'\\', -1));
    }

    // Saving without the definition must not fail silently: it leaves an entry in the error log.
    void testSaveWithoutProjectDefinitionLogs() {
        start();
        archive().DBFields()->DeleteField(QStringLiteral("PROJECT"), false);
        QVERIFY(!archive().DBFields()->FindField(QStringLiteral("PROJECT")));
        // Removed just before the call, so the text found afterwards cannot come from an earlier
        // step.
        QFile::remove(ErrorLogFile());
        m_window->SavePrjNavItems();
        QVERIFY(fileText(ErrorLogFile()).contains(QStringLiteral("VxDBField PROJECT not found")));
    }

    // ---- The view switches

    void testViewSwitchesShowAndTick() {
        start();
        auto* nav = m_window->findChild<QWidget*>(QStringLiteral("PanelProjectNav"));
        auto* combo = m_window->findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
        // The starting state is read and not assumed, so the case holds whether the panel is shown
        // at first or not.
        const bool navShown = nav->isVisible();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewShowProjectNav")));
        QCOMPARE(nav->isVisible(), !navShown);
        QCOMPARE(m_window->IsActionChecked(QStringLiteral("ActViewShowProjectNav")), !navShown);
        // The second run must lead back to the starting state, which proves a switch and not a
        // mere "show".
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewShowProjectNav")));
        QCOMPARE(nav->isVisible(), navShown);

        QVERIFY(!combo->isVisible()); // no stored settings: hidden
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(combo->isVisible());
        // Check mark and enabled state are read after a refresh, so they reflect the panel as it
        // now is.
        m_window->UpdateActions();
        QVERIFY(m_window->IsActionChecked(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(m_window->IsActionEnabled(QStringLiteral("ActViewShowDbCombo")));
    }

    // ---- The archive quick choice

    void testQuickChoiceListsArchivesOfTheFolder() {
        // The files are empty because the list goes by name. The text file and the .apl file are
        // there to be left out.
        for (const char* name : {"b.vxp", "z.vxcs", "a.vxcs", "notizen.txt", "c.apl"}) {
            QFile file(archiveFolder() + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        start();
        openQuickChoice();
        // The .vxp archives come first and the .vxcs ones after them, each group sorted by name,
        // so "b.vxp" stands before "a.vxcs".
        QCOMPARE(quickChoiceItems(),
                 (QStringList{"archive.vxp", "b.vxp", "a.vxcs", "z.vxcs", Other}));
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));

        // An archive added meanwhile shows the next time the list opens.
        QFile file(archiveFolder() + QStringLiteral("aa.vxp"));
        // Opening for writing is enough to create the file; nothing needs to be in it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        openQuickChoice();
        QCOMPARE(quickChoiceItems(),
                 (QStringList{"aa.vxp", "archive.vxp", "b.vxp", "a.vxcs", "z.vxcs", Other}));
        // The new "aa.vxp" moves the open archive from the first place to the second, and the box
        // must still show the open one.
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));
    }

    // The way through the list, the dialog cancelled, and the dialog confirmed. After a cancel the
    // archive stays as it was.
    void testChoosingAnArchive_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>(
            "dialogAnswer"); // "(andere...)": the file chosen, empty: cancelled
        QTest::addColumn<QString>("opened");
        QTest::newRow("another archive") << "zweites.vxp" << QString() << "zweites.vxp";
        QTest::newRow("other, cancelled") << Other << QString() << "archive.vxp";
        QTest::newRow("other, chosen") << Other << "zweites.vxp"
                                       << "zweites.vxp";
    }
    void testChoosingAnArchive() {
        QFETCH(QString, entry);
        QFETCH(QString, dialogAnswer);
        QFETCH(QString, opened);
        // Must be there before the list is opened, or choose() would not find the entry.
        addSecondArchive();
        start();
        openQuickChoice();
        // An empty list answers the file dialog as cancelled. For a direct choice nothing is
        // queued, because no dialog may come up.
        if (entry == Other)
            scriptedUi().answerNextFiles(dialogAnswer.isEmpty()
                                             ? QStringList()
                                             : QStringList{archiveFolder() + dialogAnswer});
        choose(entry);
        QVERIFY(archive().IsConnected());
        QCOMPARE(openArchiveName(), opened);
        // The box must show the open archive again after a cancelled dialog and not remain on
        // "(andere...)".
        QCOMPARE(quickChoice().currentText(), opened);
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
        // The dialog has to start in the folder of the archives. Both sides go through
        // toNativePath(), so the way a path is written makes no difference.
        if (entry == Other) {
            QCOMPARE(scriptedUi().fileRequests().size(), 1);
            QCOMPARE(toNativePath(scriptedUi().fileRequests().first().directory),
                     toNativePath(archiveFolder()));
        }
    }

    // A file with the right ending but no database inside gets into the list, so the failure shows
    // up only when it is chosen.
    void testUnopenableArchiveIsReported() {
        QFile broken(archiveFolder() + QStringLiteral("kaputt.vxp"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("kein Archiv");
        broken.close();
        start();
        openQuickChoice();
        scriptedUi().answerNext(mrOk);
        choose(QStringLiteral("kaputt.vxp"));
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().startsWith(
            QStringLiteral("Datenbank konnte nicht geöffnet werden:")));
        // The former archive was closed before the attempt and is not opened again. A locked
        // choice, by contrast, leaves it open.
        QVERIFY(!archive().IsConnected());
    }

    // With opening archives locked by the administrator the quick choice
    // warns, stays on the open archive and is withdrawn.
    void testLockedOpeningWarns() {
        addSecondArchive();
        // The action is added before the start-up. The lock below refers to it by this name.
        start(Projects, [this] {
            // Opening archives is entered by other work; a stand-in carries its name.
            m_window->MainActionList().Add(QStringLiteral("ActFileDbOpen"),
                                           QStringLiteral("Ö&ffnen..."), [](QObject*) {});
        });
        // The list is opened before the lock, since the quick choice is withdrawn afterwards.
        openQuickChoice();
        // Changes the running configuration, so UpdateActionVisibility() has to follow for the
        // window to take notice.
        m_config->ProtectedActions = {QStringLiteral("ActFileDbOpen=(vxAdmin)")};
        m_window->UpdateActionVisibility();
        scriptedUi().answerNext(mrOk);
        choose(QStringLiteral("zweites.vxp"));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{"\"Datenbank öffnen\" wurde vom Administrator gesperrt."});
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 16100);
        // The choice is refused before anything is closed: the old archive is still open, and the
        // box goes back to its name.
        QCOMPARE(openArchiveName(), QStringLiteral("archive.vxp"));
        QCOMPARE(quickChoice().currentText(), QStringLiteral("archive.vxp"));

        // The refresh withdraws the quick choice: its action is disabled and loses the check mark,
        // and the panel disappears.
        m_window->UpdateActions();
        QVERIFY(!m_window->IsActionEnabled(QStringLiteral("ActViewShowDbCombo")));
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"))->isVisible());
        QVERIFY(!m_window->IsActionChecked(QStringLiteral("ActViewShowDbCombo")));
    }
};

// Supplies the main function for this class. The moc output is included after it because the class
// is declared in this .cpp file.
VX_TEST_MAIN_WIDGETS(TestProjectNavigator)
#include "tst_ProjectNavigator.moc"
