// The main window's bars as the user arranges them: the stored layout and
// the changed bars' contents, customizing menus and tool bars, putting them
// back as built, and the lock of the tool bars.

#include "mainwindow/bars/BarLayouts.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/bars/BarCustomizeDialog.h"
#include "mainwindow/session/ArchiveSession.h"
#include "platform/core/Registry.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace {

const QString CustomizeCaption = QStringLiteral("Menü anpassen...");

// The registry key of the bar layout and its one value.
QString barLayoutKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormMain.MainMenu");
}
const QString BarLayoutValue = QStringLiteral("BarLayout");

// The menus of the main menu bar the user sees.
QList<QMenu*> shownMainMenus(const QToolBar& MainMenuBar) {
    QList<QMenu*> menus;
    // Entries without a submenu and hidden menus are left out, and a tool bar that holds no menu
    // bar gives an empty list.
    if (const auto* menuBar = MainMenuBar.findChild<QMenuBar*>())
        for (QAction* item : menuBar->actions())
            if (QMenu* menu = item->menu(); menu && item->isVisible())
                menus.append(menu);
    return menus;
}

// The property test drops the separator and the item that AddCustomizeItem appends; without it
// barActionGroups would offer them for adding to other bars.
bool offerable(const QAction* Action) {
    return !Action->isSeparator() && Action->isVisible() &&
           !Action->property(BarCustomizeDialog::FixedItemProperty).toBool();
}

} // namespace

BarLayouts::BarLayouts(QMainWindow& Window, ArchiveSession& Session, ActionRegistry& Actions,
                       MainMenus& Menus)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_menus(Menus) {
    setObjectName(QStringLiteral("BarLayouts"));
    // The lock has to exist before CreateActions runs, because that method inserts its two actions
    // in front of it.
    m_lockBars = m_menus.Menu(QStringLiteral("&Optionen"))
                     ->addAction(QStringLiteral("Symbolleisten fi&xieren"));
    m_lockBars->setObjectName(QStringLiteral("dxBarBtnLockBars"));
    m_lockBars->setCheckable(true);
    // An update can hide or show the customizing command, so the stored level is worked out again
    // each time.
    connect(&m_actions, &ActionRegistry::VisibilityUpdated, this,
            &BarLayouts::followActionVisibility);
}

void BarLayouts::CreateActions() {
    QMenu* options = m_menus.Menu(QStringLiteral("&Optionen"));
    // Each action goes directly before the lock, so inserting them in list order leaves
    // customizing, reset and lock in that sequence.
    for (QAction* action :
         {m_actions.Add(QStringLiteral("ActOptionsExBarCustomizing"),
                        QStringLiteral("Menüs anpassen..."),
                        [this](QObject*) { ActOptionsExBarCustomizingExecute(); }),
          m_actions.Add(QStringLiteral("ActOptionsExBarReset"),
                        QStringLiteral("Menüs zurücksetzen"),
                        [this](QObject*) { ActOptionsExBarResetExecute(); })})
        options->insertAction(m_lockBars, action);
    // The signal is triggered and not toggled: setChecked, as LoadBarLayout and lockBarsClick use
    // it, does not emit triggered and so cannot run the handler.
    connect(m_lockBars, &QAction::triggered, this, &BarLayouts::lockBarsClick);
    // The rule holds only while the archive's document query is open; a missing query counts as
    // closed.
    m_actions.SetUpdateRule(QStringLiteral("ActOptionsExBarReset"), [this] {
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active();
    });
}

// Whether customizing is permitted is read from the registry's hidden state of that command, not
// from BarCustomizing, which is itself derived from this answer.
bool BarLayouts::customizingOffered() const {
    return !m_actions.IsActionHidden(QStringLiteral("ActOptionsExBarCustomizing"));
}

// Customizing the bars: not at all, with the bars locked, or free. The lock
// button is hidden either way; its state still decides.
void BarLayouts::followActionVisibility() {
    const bool customizing = customizingOffered();
    m_lockBars->setVisible(false);
    // A hidden command gives 0 whatever the lock says; an offered one gives 1 with the lock
    // checked and 2 without. A newly made lock is unchecked, so an update that comes before
    // LoadBarLayout has set it turns a configured 1 into 2.
    if (const std::shared_ptr<TConfiguration> config = program().Configuration())
        config->BarCustomizing = !customizing ? 0 : (m_lockBars->isChecked() ? 1 : 2);
    ApplyBarManagerSettings(&m_window);
}

// The separator and "Menü anpassen..." stay the menu's last items, also when
// items join the menu as it opens, and show only while customizing is offered.
void BarLayouts::AddCustomizeItem(QMenu* Menu, const QString& Caption) {
    if (!Menu)
        return;
    auto* separator = new QAction(Menu);
    separator->setSeparator(true);
    separator->setProperty(BarCustomizeDialog::FixedItemProperty, true);
    auto* item = new QAction(CustomizeCaption, Menu);
    item->setObjectName(Menu->objectName() + QStringLiteral("Customize"));
    item->setProperty(BarCustomizeDialog::FixedItemProperty, true);
    Menu->addAction(separator);
    Menu->addAction(item);
    // The item is a child of Menu and is destroyed with it, so the captured pointer is not used
    // after the menu is gone.
    connect(item, &QAction::triggered, this,
            [this, Menu, Caption] { customizeContextMenu(Menu, Caption); });
    // removeAction takes the two actions out without deleting them, and adding them again puts
    // them behind whatever has been appended since. Their visibility is decided at each opening
    // because the registry may have changed in between.
    connect(Menu, &QMenu::aboutToShow, this, [this, Menu, separator, item] {
        Menu->removeAction(separator);
        Menu->removeAction(item);
        Menu->addAction(separator);
        Menu->addAction(item);
        const bool offered = customizingOffered();
        separator->setVisible(offered);
        item->setVisible(offered);
    });
}

void BarLayouts::customizeContextMenu(QMenu* Menu, const QString& Caption) {
    // The item's visibility follows the registry, while this test asks the configuration in force.
    // Level 0 ends here with the message; level 1, with the tool bars locked, still lets a context
    // menu be customized.
    if (ConfigurationInForce()->BarCustomizing == 0) {
        ShowFunctionLockedByAdmin();
        return;
    }
    // The null look leaves the menu settings out of this dialog, which edits one menu only.
    BarCustomizeDialog dialog({{Caption, Menu}}, barActionGroups(), nullptr, &m_window);
    // Apply gets keepBuiltInContents as a callback so that the reset has the earlier contents to
    // return to. Without OK neither the menu nor the kept contents change.
    if (userInterface().execDialog(dialog) == mrOk)
        dialog.Apply([this](QWidget* Bar) { keepBuiltInContents(Bar); });
}

// The groups to add from: each menu of the main menu, then every command.
QList<ActionGroup> BarLayouts::barActionGroups() const {
    QList<ActionGroup> groups;
    for (QMenu* menu : shownMainMenus(*m_menus.MainMenuBar())) {
        ActionGroup group{CaptionWithoutAccelerators(menu->title()), {}};
        // Only actions are filtered: a menu with nothing to offer still makes a group, with an
        // empty list.
        for (QAction* action : menu->actions())
            if (offerable(action))
                group.Actions.append(action);
        groups.append(group);
    }
    // This group uses the registry's own visibility test instead of offerable, and it also reaches
    // commands that sit in no menu. A command may therefore appear both here and in a menu's
    // group.
    ActionGroup all{QStringLiteral("Alle Befehle"), {}};
    const TMainActionList& list = m_actions.List();
    for (QAction* action : list.Actions())
        if (list.IsVisible(action))
            all.Actions.append(action);
    // Accelerator marks are removed on both sides so that they do not influence the order, and
    // commands with equal captions keep the order of the registry's list.
    std::stable_sort(all.Actions.begin(), all.Actions.end(), [](QAction* a, QAction* b) {
        return CaptionWithoutAccelerators(a->text()).localeAwareCompare(
                   CaptionWithoutAccelerators(b->text())) < 0;
    });
    groups.append(all);
    return groups;
}

void BarLayouts::ActOptionsExBarCustomizingExecute() {
    // The main menu's bar only carries the menu bar: its menus are the bars
    // to edit.
    QList<CustomizableBar> bars;
    for (QMenu* menu : shownMainMenus(*m_menus.MainMenuBar()))
        bars.append(
            {QStringLiteral("Hauptmenü - ") + CaptionWithoutAccelerators(menu->title()), menu});
    // Only tool bars directly below the window count, so one nested inside another widget is not
    // listed. The main menu's tool bar is passed over because its menus were added above.
    for (QToolBar* bar : m_window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar != m_menus.MainMenuBar())
            bars.append({bar->windowTitle(), bar});

    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    // The look starts from the configuration in force. It is taken back from the dialog and stored
    // only after OK, so cancelling leaves the settings as they were.
    MenuLook look;
    look.LargeIcons = config->MenuLargeImages;
    look.ShowHint = config->ShowHint;
    look.HintShortCuts = config->HintShortCuts;
    look.RecentFirst = config->MenuShowRecentFirst;
    look.Animations = config->MenuAnimations;
    BarCustomizeDialog dialog(bars, barActionGroups(), &look, &m_window);
    if (userInterface().execDialog(dialog) != mrOk)
        return;
    // The bars are changed first and the look is stored afterwards; each bar passes through
    // keepBuiltInContents, as with a single context menu.
    dialog.Apply([this](QWidget* Bar) { keepBuiltInContents(Bar); });
    look = dialog.Look();
    SetMenuSettings(look.LargeIcons, look.ShowHint, look.HintShortCuts, look.RecentFirst,
                    look.Animations);
}

void BarLayouts::ActOptionsExBarResetExecute() {
    const QString question =
        QStringLiteral("Möchten Sie die Menü-Einstellungen auf den Auslieferungsstand "
                       "zurücksetzen?\n\nKlicken Sie auf:\n"
                       "Ja, um das Hauptmenü jetzt zurückzusetzen oder auf\n"
                       "Alles, um die Einstellungen aller Menüs und Tabellen zurückzusetzen\n"
                       "       (wird erst nach einem Neustart ausgeführt).");
    const TModalResult answer =
        MessageDlg(question, mtConfirmation, TMsgDlgButtons(mbYes) | mbCancel | mbAll);
    if (answer == mrYes) {
        ResetBarsToBuiltIn();
    } else if (answer == mrAll) {
        // The bars on screen stay as they are. OK only sets the flag that makes SaveStateAtEnd
        // delete the settings instead of storing the layout, and the flag stays set for the rest
        // of the run.
        if (MessageDlg(QStringLiteral("Die Einstellungen werden beim Beenden des Programmes aus "
                                      "der Registerdatenbank entfernt. Starten Sie den ") +
                           program().FullProgramName + QStringLiteral(" neu."),
                       mtInformation, mbOKCancel) == mrOk)
            m_resetAllMenuSettings = true;
    }
}

// A bar's contents are kept when it is first changed: by then the user menu
// has put its items into the menus, and they belong to the built state.
void BarLayouts::keepBuiltInContents(QWidget* Bar) {
    // Only the first call for a bar records anything; a later one would take contents the user has
    // already changed for the built ones. The kept pointer turns null when its bar is destroyed,
    // so a new widget at the same address is not mistaken for it.
    if (std::any_of(m_builtInBars.cbegin(), m_builtInBars.cend(),
                    [Bar](const BuiltInBar& kept) { return kept.Bar == Bar; }))
        return;
    // The actions are held by guarded pointers too, since an action may be deleted before a reset
    // asks for it.
    BuiltInBar kept{Bar, {}};
    for (QAction* action : BarCustomizeDialog::CustomizableActions(*Bar))
        kept.Actions.append(action);
    m_builtInBars.push_back(kept);
}

void BarLayouts::ResetBarsToBuiltIn() {
    // Destroyed bars are skipped and destroyed actions left out, so a bar comes back with those of
    // its built actions that still exist.
    for (const BuiltInBar& kept : m_builtInBars) {
        if (!kept.Bar)
            continue;
        QList<QAction*> actions;
        for (const QPointer<QAction>& action : kept.Actions)
            if (action)
                actions.append(action);
        BarCustomizeDialog::SetBarActions(*kept.Bar, actions);
    }
    // With the list empty the bars count as unchanged: the next saveBarContents removes their
    // stored values and writes none, and a later change records the contents afresh.
    m_builtInBars.clear();
    // The layout is empty until LoadBarLayout has kept it; before that only the contents can be
    // put back.
    if (!m_builtInBarLayout.isEmpty())
        m_window.restoreState(m_builtInBarLayout);
}

// Checked is the state after the click. Locking gives 1, or 0 where customizing is not offered;
// unlocking gives 2 if it is offered.
void BarLayouts::lockBarsClick(bool Checked) {
    const bool customizing = customizingOffered();
    int level = 0;
    if (Checked) {
        level = customizing ? 1 : 0;
    } else if (customizing) {
        level = 2;
    } else {
        // Unlocking is refused without customizing, so the check mark that the click removed is
        // set again and the level stays 0.
        m_lockBars->setChecked(true);
        ShowFunctionLockedByAdmin();
    }
    if (const std::shared_ptr<TConfiguration> config = program().Configuration())
        config->BarCustomizing = level;
    ApplyBarManagerSettings(&m_window);
}

// ---- The stored layout

void BarLayouts::LoadBarLayout() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // Only level 2 leaves the tool bars unlocked; 0, 1 and a missing configuration all check the
    // lock.
    m_lockBars->setChecked(!config || config->BarCustomizing != 2);
    // The layout as built is kept first: the menu reset goes back to it.
    m_builtInBarLayout = m_window.saveState();
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        // Without a stored layout, as on a first run, the bars stay as built and the check of the
        // main menu is not needed.
        if (!registry.openKeyReadOnly(barLayoutKey()) || !registry.valueExists(BarLayoutValue))
            return;
        m_window.restoreState(registry.readBinaryData(BarLayoutValue));
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormCreate: ") + error.message());
        return;
    }
    // isHidden tells whether the bar itself was hidden. isVisible would also be false for a shown
    // bar as long as its window is not on screen yet.
    if (!m_menus.MainMenuBar()->isHidden())
        return;
    // Only the visibility is changed; the places that the stored layout gave the bars remain.
    for (QToolBar* bar : m_window.findChildren<QToolBar*>())
        bar->setVisible(true);
    WriteErrorLog(QStringLiteral("Beim Start war das Hauptmenü unsichtbar, Einstellung "
                                 "zurückgesetzt"));
}

void BarLayouts::SaveBarLayout() {
    Registry registry;
    registry.setRootKey(RootKey::CurrentUser);
    // The second argument lets the key be created, so the first save needs no preparation.
    if (!registry.openKey(barLayoutKey(), true))
        return;
    registry.writeBinaryData(BarLayoutValue, m_window.saveState());
    saveBarContents(registry);
}

// ---- The changed bars' contents across runs

namespace {

const QString BarContentsPrefix = QStringLiteral("Bar.");

// How a bar's action is stored: its name, a submenu by its menu's name, "-"
// for a separator; empty for an action that has no name.
QString storedActionName(const QAction& Action) {
    if (Action.isSeparator())
        return QStringLiteral("-");
    // A menu named "Extras" is stored as "menu:Extras". A submenu whose menu has no name falls
    // back to the name of the action itself.
    if (Action.menu() && !Action.menu()->objectName().isEmpty())
        return QStringLiteral("menu:") + Action.menu()->objectName();
    return Action.objectName();
}

} // namespace

void BarLayouts::saveBarContents(Registry& Layout) {
    // Old values go first, so a bar that has been reset does not return at the next start. The
    // prefix ends with a dot, which keeps the "BarLayout" value in the same key out of this
    // deletion.
    for (const QString& name : Layout.valueNames())
        if (name.startsWith(BarContentsPrefix))
            Layout.deleteValue(name);
    // Bars restored by LoadBarContents are in this list as well. Saving before that method has run
    // would delete their stored contents and write nothing in their place.
    for (const BuiltInBar& kept : m_builtInBars) {
        if (!kept.Bar || kept.Bar->objectName().isEmpty())
            continue;
        QStringList names;
        for (const QAction* action : BarCustomizeDialog::CustomizableActions(*kept.Bar))
            if (const QString name = storedActionName(*action); !name.isEmpty())
                names << name;
        // The result reads like "ActA|-|menu:Extras", so an action's name must not contain "|". A
        // bar the user emptied is stored as an empty string and comes back empty, whereas a bar
        // without a value stays as built.
        Layout.writeString(BarContentsPrefix + kept.Bar->objectName(),
                           names.join(QLatin1Char('|')));
    }
}

void BarLayouts::LoadBarContents() {
    QHash<QString, QAction*> actions;
    for (QAction* action : m_window.findChildren<QAction*>())
        if (const QString name = storedActionName(*action); !name.isEmpty() && name != u"-")
            actions.insert(name, action);
    // This second pass replaces entries of the same name from the first, so a stored submenu leads
    // to the menu's own menuAction().
    for (QMenu* menu : m_window.findChildren<QMenu*>())
        if (!menu->objectName().isEmpty())
            actions.insert(QStringLiteral("menu:") + menu->objectName(), menu->menuAction());
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKeyReadOnly(barLayoutKey()))
            return;
        for (const QString& value : registry.valueNames()) {
            if (!value.startsWith(BarContentsPrefix))
                continue;
            QWidget* bar = m_window.findChild<QWidget*>(value.mid(BarContentsPrefix.size()));
            // The name may belong to another kind of widget by now; only menus and tool bars take
            // stored contents, and any other value is ignored.
            if (!bar || (!qobject_cast<QMenu*>(bar) && !qobject_cast<QToolBar*>(bar)))
                continue;
            QList<QAction*> contents;
            for (const QString& name : registry.readString(value).split(u'|', Qt::SkipEmptyParts)) {
                if (name == u"-") {
                    // Separators have no name to look up, so each "-" makes a new one, owned by
                    // the bar.
                    auto* separator = new QAction(bar);
                    separator->setSeparator(true);
                    contents << separator;
                } else if (QAction* action = actions.value(name)) {
                    contents << action; // a name this build no longer has is left out
                }
            }
            // This has to come before SetBarActions, while the bar still has its built contents.
            // It also enters the bar as changed, which is what makes saveBarContents write it
            // again.
            keepBuiltInContents(bar);
            BarCustomizeDialog::SetBarActions(*bar, contents);
        }
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormCreate: ") + error.message());
    }
}

// ---- Ending the program

void BarLayouts::SaveStateAtEnd() {
    if (!m_resetAllMenuSettings) {
        SaveBarLayout();
        return;
    }
    // The windows that keep their settings as they go go first, so that
    // nothing writes the deleted settings again.
    if (CloseSettingsWindows)
        CloseSettingsWindows();
    bool deleted = false;
    try {
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        const QString key = QLatin1Char('\\') + program().ComponentSettingsPath;
        // A key that does not exist counts as deleted. An exception leaves the result false, so
        // the user gets the message below in addition to the log entry.
        deleted = !registry.keyExists(key) || registry.deleteKey(key);
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormDestroy: ") + error.message());
    }
    // In neither case is the bar layout stored on this path.
    if (deleted)
        SetFormSettingsStored(false);
    else
        ShowMessage(QStringLiteral(
            "Die Funktion \"Menüs zurücksetzen\" konnte nicht ausgeführt werden. Vermutlich "
            "besitzen Sie nicht die erforderlichen Rechte, um die Einträge aus der "
            "Registerdatenbank zu löschen."));
}
