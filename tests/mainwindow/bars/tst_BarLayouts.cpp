/*
 * Exercises the storing, customizing, resetting and locking of a window's menus and tool bars.
 * createWindow() builds the bars in a fixed order and loads the stored layout and contents,
 * start() also opens an archive and shows the window, and closeWindow() stores the layout before
 * the window goes. The customizing dialog is worked by queued steps that runSteps() carries out on
 * its widgets while the action under test is running. Afterwards the tests compare the bars'
 * action names, the settings, the registry and the message boxes. A case may build several windows
 * in turn on the same data module and settings, which is how a restart is played through.
 */
#include "mainwindow/bars/BarLayouts.h"

#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/bars/BarCustomizeDialog.h"
#include "platform/core/Registry.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The object name, not the caption. The tests find the bar by it, and Qt's saveState() and
// restoreState() identify tool bars by it as well.
const QString NavigatorBar = QStringLiteral("dxBarDBNavigatorDokSQL");
// In the order the bar is built. The tests refer to the buttons by index, and "row:0" to "row:3"
// mean these four as long as the bar is unchanged.
const QStringList NavigatorButtons{
    QStringLiteral("dxBarDBNavFirst"), QStringLiteral("dxBarDBNavPrev"),
    QStringLiteral("dxBarDBNavNext"), QStringLiteral("dxBarDBNavLast")};
const QString LockedText = QStringLiteral("Diese Funktion wurde vom Administrator gesperrt.");

// The object names of a bar's actions without its own fixed items; "-" for
// a separator.
QStringList actionNames(const QWidget& bar) {
    // Asks the dialog's own function which actions can be customized, so a position in this list
    // is the row number that a "row:" step needs.
    QStringList names;
    for (const QAction* action : BarCustomizeDialog::CustomizableActions(bar))
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Runs steps on the dialog's widgets as a user would: "bar:<caption>",
// "group:<caption>", "row:<n>" (the bar's list), "pick:<action name>" (the
// group's list), "add", "remove", "up", "down", "tick:<box>", "untick:<box>".
void runSteps(QWidget& dialog, const QStringList& steps) {
    auto* bars = dialog.findChild<QComboBox*>(QStringLiteral("ComboBars"));
    auto* groups = dialog.findChild<QComboBox*>(QStringLiteral("ComboGroups"));
    auto* barList = dialog.findChild<QListWidget*>(QStringLiteral("ListBarActions"));
    auto* groupList = dialog.findChild<QListWidget*>(QStringLiteral("ListGroupActions"));
    // A failing check leaves only runSteps(), and one inside click() leaves only the lambda. The
    // failure is recorded, but the dialog still closes with the result its caller chose.
    QVERIFY(bars && groups && barList && groupList);
    const auto click = [&dialog](const char* name) {
        auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(button);
        // click() on a disabled button does nothing, so without this check a step could be lost
        // unnoticed.
        QVERIFY(button->isEnabled());
        button->click();
    };
    for (const QString& step : steps) {
        // Everything after the first colon: "pick:ActViewToDo" gives "ActViewToDo", while a step
        // without a colon, such as "add", gives an empty text.
        const QString argument = step.section(u':', 1);
        if (step.startsWith(u"bar:")) {
            // findText() answers -1 for an unknown caption, and setting that index would merely
            // clear the selection, so it is ruled out first.
            QVERIFY(bars->findText(argument) >= 0);
            bars->setCurrentIndex(bars->findText(argument));
        } else if (step.startsWith(u"group:")) {
            QVERIFY(groups->findText(argument) >= 0);
            groups->setCurrentIndex(groups->findText(argument));
        } else if (step.startsWith(u"row:")) {
            barList->setCurrentRow(argument.toInt());
        } else if (step.startsWith(u"pick:")) {
            int found = -1;
            // The rows are recognized by their tool tip, which holds the action's name; the
            // visible text is a caption. The loop runs to the end, so the last match would win.
            for (int row = 0; row < groupList->count(); ++row)
                if (groupList->item(row)->toolTip() == argument)
                    found = row;
            QVERIFY2(found >= 0, qPrintable(argument));
            groupList->setCurrentRow(found);
        } else if (step.startsWith(u"tick:") || step.startsWith(u"untick:")) {
            auto* box = dialog.findChild<QCheckBox*>(argument);
            QVERIFY2(box, qPrintable(argument));
            // An "untick:" step does not start with "tick:", so this one test yields the wanted
            // state for both kinds of step.
            box->setChecked(step.startsWith(u"tick:"));
        } else if (step == u"add") {
            click("BtnAddAction");
        } else if (step == u"remove") {
            click("BtnRemoveAction");
        } else if (step == u"up") {
            click("BtnMoveUp");
        } else if (step == u"down") {
            click("BtnMoveDown");
        } else {
            // A misspelled step fails the test instead of being skipped.
            QFAIL(qPrintable(step));
        }
    }
}

} // namespace

// The bar layouts alone on a host window that stands in for the main
// window's bars: a view and a search menu of registered actions, the record
// navigator's tool bar "Datensatz" and the three context menus that carry
// "Menü anpassen...". The stored layout, customizing, the menu reset and the
// lock of the tool bars.
class TestBarLayouts : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    // Belongs to the window built last. After closeWindow() or a reset of m_host it must not be
    // used until createWindow() has set it again.
    BarLayouts* m_bars = nullptr;

    // The host's bars as the window builds them, then the stored layout and
    // contents as the window's creation applies them; not shown.
    void createWindow() {
        // A second window in the same case keeps the data module and the settings, as a restart on
        // the same machine would. It also lets a test prepare both itself before the first window,
        // as testLockFollowsTheSettingAtCreation does.
        if (!m_dm) {
            m_dm = std::make_unique<TDModul>();
            m_config = caseConfiguration(m_dir->path());
            program().SetConfiguration(m_config);
        }
        // Tests that build another window reset m_host beforehand. The assignment alone would
        // construct the new host while the old one still exists.
        m_host = std::make_unique<ControllerHost>(*m_dm);
        ActionRegistry& actions = *m_host->actions;
        m_bars = new BarLayouts(m_host->window, *m_host->session, actions, *m_host->menus);
        // Registers an action and appends it to a menu of the host found by object name. The
        // actions do nothing when run, because only their place in the bars matters here.
        const auto add = [&actions](const char* menu, const char* name, const char* caption) {
            QAction* action =
                actions.Add(QLatin1String(name), QString::fromUtf8(caption), [](QObject*) {});
            actions.Window().findChild<QMenu*>(QLatin1String(menu))->addAction(action);
        };
        add("MainMenuView", "ActViewShowGroupPanel", "&Gruppierungsfeld");
        add("MainMenuView", "ActViewToDo", "Auf&gaben");
        add("MainMenuView", "ActViewFullExpand", "Alles &aufklappen");
        add("MainMenuSearch", "ActSearchExecute", "&Suchen");
        auto* navigator = new QToolBar(QStringLiteral("Datensatz"), &m_host->window);
        navigator->setObjectName(NavigatorBar);
        // addAction() sets just the text. The object name has to be given separately, and it is
        // what actionNames() reports.
        for (const QString& name : NavigatorButtons)
            navigator->addAction(name)->setObjectName(name);
        // The navigator has to be part of the window before the layout is loaded, because
        // restoring a window state can place only tool bars that already exist.
        m_host->menus->AddToolBar(navigator);
        m_bars->CreateActions();
        for (const auto& [name, caption] : {std::pair{"PopupDBGrid", "Dokumenttabelle"},
                                            std::pair{"PopupDBGridHeader", "Spaltenkopf"},
                                            std::pair{"PopupPrjNav", "Projektnavigator"}}) {
            auto* popup = new QMenu(&m_host->window);
            popup->setObjectName(QLatin1String(name));
            popup->addAction(QStringLiteral("Eins"))->setObjectName(QLatin1String(name) + u"One"_s);
            popup->addAction(QStringLiteral("Zwei"))->setObjectName(QLatin1String(name) + u"Two"_s);
            // Called after the two plain entries, so "Menü anpassen..." comes last in the menu.
            // The tests look for it there, under the menu's name followed by "Customize".
            m_bars->AddCustomizeItem(popup, QString::fromUtf8(caption));
        }
        // Loading waits until the bars, menus and actions are complete, because the stored state
        // refers to them by name.
        m_bars->LoadBarLayout();
        m_bars->LoadBarContents();
    }
    // The window shown on an open archive, the visibility updated as at the
    // start-up: the update rules run and the bars have their look.
    void start() {
        createWindow();
        // The archive is opened before the visibility update and the first display, so the update
        // rules find an open document query when they run.
        m_host->session->OpenDocumentDatabase(m_dir->filePath(QStringLiteral("archive.vxp")));
        m_host->actions->UpdateActionVisibility();
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }
    // The window closes as the program's end does: the layout is stored.
    void closeWindow() {
        // Saving comes first because it reads the window that the next line destroys. A test that
        // wants to keep a layout it wrote to the registry itself resets m_host directly instead.
        m_bars->SaveBarLayout();
        m_host.reset();
    }
    QMainWindow& window() const { return m_host->window; }
    QToolBar* navigatorBar() const { return window().findChild<QToolBar*>(NavigatorBar); }
    QMenu* menu(const QString& name) const { return window().findChild<QMenu*>(name); }
    QAction* lockButton() const {
        return window().findChild<QAction*>(QStringLiteral("dxBarBtnLockBars"));
    }
    bool run(const QString& name) { return m_host->actions->ExecuteAction(name); }
    // The next dialog is edited by steps and closed with result.
    void scriptDialog(const QStringList& steps, TModalResult result) {
        // Steps and result are captured by value: the function runs only when the dialog opens,
        // long after this helper has returned.
        scriptedUi().answerNextDialog([steps, result](QWidget& dialog) {
            runSteps(dialog, steps);
            return result;
        });
    }
    bool barLayoutStored() const {
        // Opened for reading, so that asking cannot create the key it looks for. Only the key's
        // existence is checked, not what it contains.
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        return registry.keyExists(program().ComponentSettingsPath +
                                  QStringLiteral("FormMain.MainMenu"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // The document goes into the template before init() first hands the template directory to
        // newWindowCase().
        runSqliteStatements(
            m_templates.filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, "
                            "USERNAME) VALUES (1, 'Angebot', 'Text', 'D', 'anna')")});
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
    }
    void cleanup() {
        // Ends the window and collects what went unexpectedly during the case; the text is shown
        // as the reason of the failure.
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The dialog

    void testDialogEditsTheBar_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");

        const QString first = NavigatorButtons[0], prev = NavigatorButtons[1],
                      next = NavigatorButtons[2], last = NavigatorButtons[3];
        QTest::newRow("remove the first")
            << QStringList{u"row:0"_s, u"remove"_s} << QStringList{prev, next, last};
        QTest::newRow("remove the last")
            << QStringList{u"row:3"_s, u"remove"_s} << QStringList{first, prev, next};
        // The entry in row 3 changes places with the one in row 2, so last comes to stand before
        // next.
        QTest::newRow("last one up")
            << QStringList{u"row:3"_s, u"up"_s} << QStringList{first, prev, last, next};
        // The selection has to follow the moved entry: first goes from row 0 to 1 and then to 2.
        // If the selection stayed on row 0, the second step would move another button.
        QTest::newRow("first one down twice") << QStringList{u"row:0"_s, u"down"_s, u"down"_s}
                                              << QStringList{prev, next, first, last};
        // With row 1 selected, the new entry goes in at row 2, behind prev.
        QTest::newRow("added after the selected one")
            << QStringList{u"group:Alle Befehle"_s, u"pick:ActSearchExecute"_s, u"row:1"_s,
                           u"add"_s}
            << QStringList{first, prev, u"ActSearchExecute"_s, next, last};
        // Added behind row 3, the entry lands in row 4 and becomes the selected one. Four steps up
        // then take it to row 0.
        QTest::newRow("added from a menu, then moved to the top")
            << QStringList{u"group:Ansicht"_s,
                           u"pick:ActViewToDo"_s,
                           u"row:3"_s,
                           u"add"_s,
                           u"up"_s,
                           u"up"_s,
                           u"up"_s,
                           u"up"_s}
            << QStringList{u"ActViewToDo"_s, first, prev, next, last};
        // The first "add" comes without a "row:" step and is expected at the end. The second one,
        // with row 0 selected, must neither add a copy nor move the entry.
        QTest::newRow("an action held already is not added twice")
            << QStringList{u"group:Alle Befehle"_s, u"pick:ActSearchExecute"_s, u"add"_s,
                           u"row:0"_s, u"add"_s}
            << QStringList{first, prev, next, last, u"ActSearchExecute"_s};
    }

    void testDialogEditsTheBar() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        start();
        // The expected lists are worked out from the built order, so the test first makes sure
        // that the window starts with it.
        QCOMPARE(actionNames(*navigatorBar()), NavigatorButtons);
        scriptDialog(QStringList{u"bar:Datensatz"_s} + steps, mrOk);
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(actionNames(*navigatorBar()), expected);
        // The buttons are the bar's own: one per action, in order.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY(navigatorBar()->widgetForAction(navigatorBar()->actions().at(i)));
    }

    // The tool bars and the main menu's shown menus are the dialog's bars; the
    // groups are the shown menus and every shown command.
    void testDialogOffersBarsAndGroups() {
        start();
        m_host->menus->SetMenuShown(QStringLiteral("&Entwickler"), false);
        m_host->actions->SetActionVisible(u"ActViewFullExpand"_s, false);
        QStringList bars;
        QStringList groups;
        QStringList viewGroup;
        // Captures by reference, which is fine here because the dialog runs inside the run() call
        // below, while the lists still exist.
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            auto* barCombo = dialog.findChild<QComboBox*>(u"ComboBars"_s);
            for (int i = 0; i < barCombo->count(); ++i)
                bars << barCombo->itemText(i);
            auto* groupCombo = dialog.findChild<QComboBox*>(u"ComboGroups"_s);
            for (int i = 0; i < groupCombo->count(); ++i)
                groups << groupCombo->itemText(i);
            // Choosing the group fills the list of its actions, so the list has to be read after
            // this line.
            groupCombo->setCurrentIndex(groupCombo->findText(u"Ansicht"_s));
            auto* groupList = dialog.findChild<QListWidget*>(u"ListGroupActions"_s);
            for (int row = 0; row < groupList->count(); ++row)
                viewGroup << groupList->item(row)->toolTip();
            // The dialog is used just for reading, so it is left without applying anything.
            return mrCancel;
        });
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        QVERIFY(bars.contains(u"Hauptmenü - Ansicht"_s));
        QVERIFY(bars.contains(u"Datensatz"_s));
        QVERIFY(!bars.contains(u"Hauptmenü - Entwickler"_s));
        QVERIFY(!bars.contains(u"Hauptmenü"_s)); // the menu bar's own bar
        // The groups begin with the first main menu and end with the collection of the commands.
        QCOMPARE(groups.first(), u"Datei"_s);
        QVERIFY(!groups.contains(u"Entwickler"_s));
        QCOMPARE(groups.last(), u"Alle Befehle"_s);
        // The view menu was built with three actions. ActViewFullExpand is missing from its group
        // because it was hidden before the dialog opened.
        QCOMPARE(viewGroup, (QStringList{u"ActViewShowGroupPanel"_s, u"ActViewToDo"_s}));
    }

    // A main menu is a bar of the dialog too; a menu left alone is not touched.
    void testDialogEditsAMainMenu() {
        start();
        QMenu* view = menu(u"MainMenuView"_s);
        const QStringList before = actionNames(*view);
        QVERIFY(before.contains(u"ActViewToDo"_s));
        // Remembered to show that OK leaves alone a bar the user did not edit.
        const QStringList navigator = actionNames(*navigatorBar());
        // The row is taken from the menu's current contents, so the test does not depend on where
        // the action stands.
        scriptDialog({u"bar:Hauptmenü - Ansicht"_s,
                      u"row:%1"_s.arg(before.indexOf(u"ActViewToDo"_s)), u"remove"_s},
                     mrOk);
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        QStringList expected = before;
        expected.removeOne(u"ActViewToDo"_s);
        QCOMPARE(actionNames(*view), expected);
        QCOMPARE(actionNames(*navigatorBar()), navigator);
    }

    // The changed bars keep their contents when the window closes and comes
    // again; after "Ja" in the menu reset the next window is built as before.
    void testChangedBarsKeptAcrossRuns() {
        start();
        QMenu* view = menu(u"MainMenuView"_s);
        const QStringList before = actionNames(*view);
        const QStringList navigator = actionNames(*navigatorBar());
        // Two bars are changed in one run of the dialog: an action leaves the view menu, and the
        // navigator's first button moves behind the second. Both changes have to be kept.
        scriptDialog({u"bar:Hauptmenü - Ansicht"_s,
                      u"row:%1"_s.arg(before.indexOf(u"ActViewToDo"_s)), u"remove"_s,
                      u"bar:Datensatz"_s, u"row:0"_s, u"down"_s},
                     mrOk);
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        const QStringList changedView = actionNames(*view);
        const QStringList changedNavigator = actionNames(*navigatorBar());
        // Makes sure the dialog really changed something; otherwise the comparison after the
        // restart would prove nothing.
        QVERIFY(changedNavigator != navigator);
        closeWindow();

        // The new window is built in the original order first, and the stored contents are applied
        // on top. The data module and the settings are still those of the first window.
        start();
        QCOMPARE(actionNames(*menu(u"MainMenuView"_s)), changedView);
        QCOMPARE(actionNames(*navigatorBar()), changedNavigator);
        scriptedUi().answerNext(mrYes);
        QVERIFY(run(u"ActOptionsExBarReset"_s));
        QCOMPARE(actionNames(*menu(u"MainMenuView"_s)), before);
        closeWindow();

        // The third window shows that the reset lasts: closing stored the state after the reset,
        // and no customized contents may return from the registry.
        start();
        QCOMPARE(actionNames(*menu(u"MainMenuView"_s)), before);
        QCOMPARE(actionNames(*navigatorBar()), navigator);
    }

    void testCancelChangesNothing() {
        start();
        // Set before the dialog opens, so that the ticked box for large icons would show up in the
        // setting and in the icon size if Cancel let it through.
        m_config->MenuLargeImages = false;
        const QStringList view = actionNames(*menu(u"MainMenuView"_s));
        // Edits a tool bar, a menu and a box before cancelling, which means the dialog has to work
        // on copies until OK.
        scriptDialog({u"bar:Datensatz"_s, u"row:0"_s, u"remove"_s, u"bar:Hauptmenü - Ansicht"_s,
                      u"row:0"_s, u"remove"_s, u"tick:CbLargeIcons"_s},
                     mrCancel);
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        QCOMPARE(actionNames(*navigatorBar()), NavigatorButtons);
        QCOMPARE(actionNames(*menu(u"MainMenuView"_s)), view);
        QVERIFY(!m_config->MenuLargeImages);
        QCOMPARE(navigatorBar()->iconSize(), QSize(16, 16));
    }

    // The boxes show the look in force and OK hands the ticked one to
    // SetMenuSettings: the settings object and the bars take it.
    void testMenuLookBoxes_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("largeIcons");
        QTest::addColumn<bool>("showHint");
        QTest::addColumn<bool>("hintShortCuts");
        QTest::addColumn<bool>("recentFirst");
        QTest::addColumn<int>("animations");

        // Before: small icons, hints with shortcuts, animation kind 3, recent not first.
        QTest::newRow("left as they are") << QStringList() << false << true << true << false << 3;
        QTest::newRow("large icons, recent first")
            << QStringList{u"tick:CbLargeIcons"_s, u"tick:CbRecentFirst"_s} << true << true << true
            << true << 3;
        QTest::newRow("no hints, no shortcuts, no animation")
            << QStringList{u"untick:CbShowHint"_s, u"untick:CbHintShortCuts"_s,
                           u"untick:CbAnimations"_s}
            << false << false << false << false << 0;
        // Kind 3 has to come back, although the box itself knows just on and off.
        QTest::newRow("animation off and on again takes the kind set")
            << QStringList{u"untick:CbAnimations"_s, u"tick:CbAnimations"_s} << false << true
            << true << false << 3;
    }

    void testMenuLookBoxes() {
        QFETCH(QStringList, steps);
        QFETCH(bool, largeIcons);
        QFETCH(bool, showHint);
        QFETCH(bool, hintShortCuts);
        QFETCH(bool, recentFirst);
        QFETCH(int, animations);
        start();
        // The values are set after the window was built, so the dialog has to read the settings
        // when it opens.
        m_config->MenuLargeImages = false;
        m_config->ShowHint = true;
        m_config->HintShortCuts = true;
        m_config->MenuShowRecentFirst = false;
        m_config->MenuAnimations = 3;
        scriptedUi().answerNextDialog([steps](QWidget& dialog) {
            // The boxes start from the settings in force.
            const auto ticked = [&dialog](const char* name) {
                return dialog.findChild<QCheckBox*>(QLatin1String(name))->isChecked();
            };
            // Kind 3 of the animations shows as a ticked box; clearing the box stores 0.
            if (ticked("CbLargeIcons") || !ticked("CbShowHint") || !ticked("CbHintShortCuts") ||
                !ticked("CbAnimations") || ticked("CbRecentFirst"))
                return mrCancel;
            runSteps(dialog, steps);
            return mrOk;
        });
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        QCOMPARE(m_config->MenuLargeImages, largeIcons);
        QCOMPARE(m_config->ShowHint, showHint);
        QCOMPARE(m_config->HintShortCuts, hintShortCuts);
        QCOMPARE(m_config->MenuShowRecentFirst, recentFirst);
        QCOMPARE(m_config->MenuAnimations, animations);
        // The bars take the new size without a restart: 24 pixels for large icons, 16 for small
        // ones.
        QCOMPARE(navigatorBar()->iconSize(), largeIcons ? QSize(24, 24) : QSize(16, 16));
    }

    // ---- The menu reset

    // "Ja" puts back what the dialog changed, the places of a stored layout
    // and a hidden bar: the bars as built.
    void testYesRestoresTheBuiltBars() {
        // This first window serves only to produce a layout with the navigator on the left. It is
        // never shown.
        createWindow();
        // For a bar the window already has, addToolBar() moves it to the given area rather than
        // adding it again.
        window().addToolBar(Qt::LeftToolBarArea, navigatorBar());
        {
            // The inner block closes the registry object before the next window reads the key.
            Registry registry;
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKey(
                program().ComponentSettingsPath + QStringLiteral("FormMain.MainMenu"), true));
            registry.writeBinaryData(QStringLiteral("BarLayout"), window().saveState());
        }
        // The host is reset without closeWindow(), so nothing overwrites the layout that was just
        // written by hand.
        m_host.reset();
        start();
        QCOMPARE(window().toolBarArea(navigatorBar()), Qt::LeftToolBarArea);
        QMenu* view = menu(u"MainMenuView"_s);
        QMenu* grid = menu(u"PopupDBGrid"_s);
        // The contents as built are recorded before the dialog changes them; the reset is measured
        // against these lists.
        const QStringList viewBuilt = actionNames(*view);
        const QStringList gridBuilt = actionNames(*grid);
        // Removing row 0 leaves prev, next, last. Moving the new row 0 down gives next, prev,
        // last, so the bar differs both in contents and in order.
        scriptDialog({u"bar:Datensatz"_s, u"row:0"_s, u"remove"_s, u"row:0"_s, u"down"_s,
                      u"bar:Hauptmenü - Ansicht"_s, u"row:0"_s, u"remove"_s},
                     mrOk);
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        // No "bar:" step is needed because a context menu's own dialog offers just that menu.
        scriptDialog({u"row:0"_s, u"remove"_s}, mrOk);
        window().findChild<QAction*>(u"PopupDBGridCustomize"_s)->trigger();
        navigatorBar()->hide();
        // These three checks make sure each bar really was changed, so that the reset has
        // something to undo.
        QVERIFY(actionNames(*navigatorBar()) != NavigatorButtons);
        QVERIFY(actionNames(*view) != viewBuilt);
        QVERIFY(actionNames(*grid) != gridBuilt);

        scriptedUi().answerNext(mrYes);
        QVERIFY(run(u"ActOptionsExBarReset"_s));
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& question = scriptedUi().shown().constFirst().request;
        // "Alles" is a choice of its own beside "Ja" and "Abbrechen"; testAllOnlySetsTheFlag
        // covers it.
        QCOMPARE(question.buttons, TMsgDlgButtons(mbYes) | mbCancel | mbAll);
        QVERIFY(question.text.startsWith(u"Möchten Sie die Menü-Einstellungen auf den "
                                         "Auslieferungsstand zurücksetzen?\n"_s));
        QVERIFY(question.text.endsWith(u"\n       (wird erst nach einem Neustart ausgeführt)."_s));
        QCOMPARE(actionNames(*navigatorBar()), NavigatorButtons);
        QCOMPARE(actionNames(*view), viewBuilt);
        QCOMPARE(actionNames(*grid), gridBuilt);
        // The goal is the place where the bar was built, at the top, not the left edge it had from
        // the stored layout when this window opened.
        QCOMPARE(window().toolBarArea(navigatorBar()), Qt::TopToolBarArea);
        QVERIFY(!navigatorBar()->isHidden());
        // The grid menu's own item is still its last.
        QCOMPARE(grid->actions().constLast()->objectName(), u"PopupDBGridCustomize"_s);
        // "Ja" restores the bars at once and must not also mark the settings for deletion at the
        // program's end.
        QVERIFY(!m_bars->ResetAllMenuSettings());
    }

    // "Alles" only marks the settings for deletion at the end when the
    // information is confirmed; the bars stay as they are and nothing is stored.
    void testAllOnlySetsTheFlag_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("flag");

        // Each list holds the answers in the order of the boxes: first the question, then the
        // information, which appears only after "Alles".
        QTest::newRow("Alles, OK") << QList<int>{mrAll, mrOk} << true;
        QTest::newRow("Alles, Abbrechen") << QList<int>{mrAll, mrCancel} << false;
        QTest::newRow("Abbrechen") << QList<int>{mrCancel} << false;
    }

    void testAllOnlySetsTheFlag() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, flag);
        start();
        // The bar is customized beforehand; on an unchanged bar, a reset made by mistake would
        // leave no trace.
        scriptDialog({u"bar:Datensatz"_s, u"row:0"_s, u"remove"_s}, mrOk);
        QVERIFY(run(u"ActOptionsExBarCustomizing"_s));
        const QStringList customized = actionNames(*navigatorBar());
        const QByteArray layout = window().saveState();
        // Whether the key exists already is recorded rather than assumed, so the test checks only
        // that the reset does not change it.
        const bool storedBefore = barLayoutStored();

        for (int answer : answers)
            scriptedUi().answerNext(answer);
        QVERIFY(run(u"ActOptionsExBarReset"_s));
        QCOMPARE(scriptedUi().shown().size(), answers.size());
        // Two answers mean that "Alles" was chosen, so the second box is the information with OK
        // and Cancel.
        if (answers.size() == 2) {
            const MessageRequest& info = scriptedUi().shown().at(1).request;
            QCOMPARE(info.buttons, mbOKCancel);
            QCOMPARE(info.text, u"Die Einstellungen werden beim Beenden des Programmes aus der "
                                "Registerdatenbank entfernt. Starten Sie den "_s +
                                    program().FullProgramName + u" neu."_s);
        }
        QCOMPARE(m_bars->ResetAllMenuSettings(), flag);
        QCOMPARE(actionNames(*navigatorBar()), customized);
        QCOMPARE(window().saveState(), layout);
        QCOMPARE(barLayoutStored(), storedBefore);
    }

    // Resetting needs the document query, like every action on the window's
    // data.
    void testResetNeedsTheDocumentQuery() {
        start();
        // Runs the update rules at once, so that the enabled state belongs to the archive as it is
        // now and not to an earlier moment.
        m_host->actions->UpdateActions();
        QVERIFY(m_host->actions->IsActionEnabled(u"ActOptionsExBarReset"_s));
        QVERIFY(m_host->session->CloseDocumentDatabase());
        m_host->actions->UpdateActions();
        QVERIFY(!m_host->actions->IsActionEnabled(u"ActOptionsExBarReset"_s));
        // run() still returns true for the disabled action, since the name is known. That the rule
        // stopped it shows in the missing question on the next line.
        QVERIFY(run(u"ActOptionsExBarReset"_s)); // by name: the rule stops it, no question
        QCOMPARE(scriptedUi().shown().size(), 0);
    }

    // ---- The stored layout

    // A stored bar layout that hides the main menu is repaired and logged;
    // one that shows it is taken as it is.
    void testBarLayoutRepair_data() {
        QTest::addColumn<bool>("menuHidden");
        QTest::newRow("main menu hidden") << true;
        QTest::newRow("main menu shown") << false;
    }

    void testBarLayoutRepair() {
        QFETCH(bool, menuHidden);
        createWindow();
        QToolBar* bar = m_host->menus->MainMenuBar();
        bar->setVisible(!menuHidden);
        // The navigator is hidden together with the main menu, so the repair can be seen to bring
        // back more than just the menu.
        navigatorBar()->setVisible(!menuHidden);
        const QByteArray state = window().saveState();
        {
            Registry registry;
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKey(
                program().ComponentSettingsPath + QStringLiteral("FormMain.MainMenu"), true));
            registry.writeBinaryData(QStringLiteral("BarLayout"), state);
        }
        // Closing through closeWindow() would store the layout anew, so the host is simply reset
        // and the next window meets the state written above.
        m_host.reset();
        createWindow();

        // isHidden() asks for the bar's own state. isVisible() would be false in both rows,
        // because the window is not shown in this test.
        QVERIFY(!m_host->menus->MainMenuBar()->isHidden());
        // The repair shows every bar again.
        QCOMPARE(navigatorBar()->isHidden(), false);
        // The log line appears only when something had to be repaired; an intact layout is loaded
        // without a message.
        const QString line = QStringLiteral("Beim Start war das Hauptmenü unsichtbar, Einstellung "
                                            "zurückgesetzt");
        QCOMPARE(fileText(ErrorLogFile()).contains(line), menuHidden);
    }

    // ---- What follows the visibility of the actions

    void testVisibilityUpdateSetsTheCustomizingLevel_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("protectedActions");
        QTest::addColumn<bool>("lockDown");
        QTest::addColumn<int>("barCustomizing");

        // Level 2 means that customizing is offered and the bars are free, 1 that it is offered
        // but the bars are locked, and 0 that the customizing action is protected from this user.
        QTest::newRow("customizing free") << false << QStringList() << false << 2;
        QTest::newRow("customizing with the bars locked") << true << QStringList() << true << 1;
        QTest::newRow("customizing reserved for the administrator")
            << false << QStringList{QStringLiteral("ActOptionsExBarCustomizing=(vxAdmin)")} << false
            << 0;
    }

    // The lock button stays hidden; its state and the customizing action's
    // protection decide the level, which the bars follow at once.
    void testVisibilityUpdateSetsTheCustomizingLevel() {
        QFETCH(bool, admin);
        QFETCH(QStringList, protectedActions);
        QFETCH(bool, lockDown);
        QFETCH(int, barCustomizing);

        start();
        m_config->ProtectedActions = protectedActions;
        program().AdminLevelActive = admin;
        // A failing QCOMPARE leaves the test at once. The guard clears the program-wide level on
        // that way out too.
        const auto level = qScopeGuard([] { program().AdminLevelActive = false; });
        // setChecked() sends toggled() but not triggered(), so this sets the state without a click
        // on the button. The level is then worked out by the update in the next line.
        lockButton()->setChecked(lockDown);
        m_host->actions->UpdateActionVisibility();

        QCOMPARE(m_config->BarCustomizing, barCustomizing);
        QVERIFY(!lockButton()->isVisible());
        // The main menu bar can be detached only at level 2, so both locked states share one look.
        QCOMPARE(m_host->menus->MainMenuBar()->isFloatable(), barCustomizing == 2);
    }

    // ---- The lock of the tool bars

    // The lock starts from the settings: ticked unless customizing is free.
    void testLockFollowsTheSettingAtCreation_data() {
        QTest::addColumn<int>("barCustomizing");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("not offered") << 0 << true;
        QTest::newRow("locked") << 1 << true;
        QTest::newRow("free") << 2 << false;
    }
    void testLockFollowsTheSettingAtCreation() {
        QFETCH(int, barCustomizing);
        QFETCH(bool, ticked);
        // Module and settings are made here, ahead of createWindow(), which then keeps them. The
        // value has to be in the settings before the lock action is created, because the action
        // takes its first state from there.
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->BarCustomizing = barCustomizing;
        program().SetConfiguration(m_config);
        createWindow();
        QCOMPARE(lockButton()->isChecked(), ticked);
        QCOMPARE(menu(u"MainMenuOptions"_s)->actions().constLast(), lockButton());
        QCOMPARE(lockButton()->text(), u"Symbolleisten fi&xieren"_s);
    }

    void testLockButton_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("customizingShown");
        QTest::addColumn<int>("barCustomizing");
        QTest::addColumn<bool>("buttonDown");
        QTest::addColumn<bool>("lockedShown");

        QTest::newRow("ticked, customizing shown") << true << true << 1 << true << false;
        QTest::newRow("ticked, customizing hidden") << true << false << 0 << true << false;
        QTest::newRow("unticked, customizing shown") << false << true << 2 << false << false;
        // Unlocking is refused while customizing is hidden: the message appears, the button goes
        // back to ticked and the level becomes 0. Ticking in the same situation also gives 0, but
        // without a message.
        QTest::newRow("unticked, customizing hidden") << false << false << 0 << true << true;
    }

    void testLockButton() {
        QFETCH(bool, ticked);
        QFETCH(bool, customizingShown);
        QFETCH(int, barCustomizing);
        QFETCH(bool, buttonDown);
        QFETCH(bool, lockedShown);
        start();
        m_host->actions->SetActionVisible(u"ActOptionsExBarCustomizing"_s, customizingShown);
        // The value lies outside the levels 0 to 2, so the comparison fails if the click does not
        // write a level at all.
        m_config->BarCustomizing = 7;
        // trigger() switches a checkable action over, so the button first gets the opposite state.
        // For the ticked rows it is cleared here and the click ticks it.
        lockButton()->setChecked(!ticked);
        if (lockedShown)
            scriptedUi().answerNext(mrOk);
        lockButton()->trigger();

        QCOMPARE(m_config->BarCustomizing, barCustomizing);
        QCOMPARE(lockButton()->isChecked(), buttonDown);
        QCOMPARE(scriptedUi().shownTexts(), lockedShown ? QStringList{LockedText} : QStringList());
        // The bar look follows at once.
        QCOMPARE(navigatorBar()->isFloatable(), barCustomizing == 2);
    }

    // ---- "Menü anpassen..." in the context menus

    void testContextMenuCustomizing_data() {
        QTest::addColumn<QString>("menuName");
        QTest::newRow("grid") << u"PopupDBGrid"_s;
        QTest::newRow("grid header") << u"PopupDBGridHeader"_s;
        QTest::newRow("navigator") << u"PopupPrjNav"_s;
    }

    void testContextMenuCustomizing() {
        QFETCH(QString, menuName);
        start();
        QMenu* popup = menu(menuName);
        QVERIFY(popup);
        // Sent by hand, because the entry is brought up to date when the menu is about to show;
        // the menu itself need not open.
        Q_EMIT popup->aboutToShow();
        QAction* item = popup->actions().constLast();
        QCOMPARE(item->objectName(), menuName + u"Customize"_s);
        QCOMPARE(item->text(), u"Menü anpassen..."_s);
        QVERIFY(item->isVisible());
        // The list leaves out the menu's own "Menü anpassen...", so it holds just the two entries
        // given in createWindow().
        const QStringList before = actionNames(*popup);

        // The dialog shows just this menu, without its own item.
        scriptedUi().answerNextDialog([&before](QWidget& dialog) {
            // The cast holds because the entry triggered below opens this kind of dialog. Bar 0 is
            // the one bar it may offer.
            auto& customize = static_cast<BarCustomizeDialog&>(dialog);
            if (dialog.findChild<QComboBox*>(u"ComboBars"_s)->count() != 1 ||
                customize.BarActions(0).size() != before.size())
                return mrCancel;
            runSteps(dialog, {u"row:0"_s, u"remove"_s});
            return mrOk;
        });
        item->trigger();
        // Row 0 was removed, so what is left is the list from its second entry on.
        QCOMPARE(actionNames(*popup), before.mid(1));
        Q_EMIT popup->aboutToShow();
        // The entry has to be the same object and still the last one, even after OK rebuilt the
        // menu.
        QCOMPARE(popup->actions().constLast(), item);

        // Hidden with the customizing action.
        m_host->actions->SetActionVisible(u"ActOptionsExBarCustomizing"_s, false);
        // The entry follows the customizing action only at the next aboutToShow(), so the signal
        // is sent again before the check.
        Q_EMIT popup->aboutToShow();
        QVERIFY(!item->isVisible());
    }

    void testLockedContextMenuShowsTheMessage() {
        start();
        QMenu* popup = menu(u"PopupDBGrid"_s);
        const QStringList before = actionNames(*popup);
        // Level 0 is set directly in the settings while the entry is still there, so the check has
        // to happen when the entry is triggered and not just when the menu opens.
        m_config->BarCustomizing = 0;
        scriptedUi().answerNext(mrOk);
        window().findChild<QAction*>(u"PopupDBGridCustomize"_s)->trigger();
        QCOMPARE(scriptedUi().shownTexts(), QStringList{LockedText});
        // The message takes the place of the dialog, which must not open at all, and the menu
        // keeps its contents.
        QCOMPARE(scriptedUi().dialogsRun(), 0);
        QCOMPARE(actionNames(*popup), before);
    }
};

VX_TEST_MAIN_WIDGETS(TestBarLayouts)
#include "tst_BarLayouts.moc"
