// Customizing the main window's menus and tool bars, putting them back as
// built, and the lock of the tool bars.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxDB.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/widgets/BarCustomizeDialog.h"
#include "platform/core/Registry.h"
#include "platform/core/UserInterface.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace {

const QString CustomizeCaption = QStringLiteral("Menü anpassen...");

// The menus of the main menu bar the user sees.
QList<QMenu*> shownMainMenus(const QToolBar& MainMenuBar) {
    QList<QMenu*> menus;
    if (const auto* menuBar = MainMenuBar.findChild<QMenuBar*>())
        for (QAction* item : menuBar->actions())
            if (QMenu* menu = item->menu(); menu && item->isVisible())
                menus.append(menu);
    return menus;
}

bool offerable(const QAction* Action) {
    return !Action->isSeparator() && Action->isVisible() &&
           !Action->property(BarCustomizeDialog::FixedItemProperty).toBool();
}

} // namespace

void TFormVxMain::createBarActions() {
    QMenu* options = Menu(QStringLiteral("&Optionen"));
    for (QAction* action :
         {m_actions->Add(QStringLiteral("ActOptionsExBarCustomizing"),
                         QStringLiteral("Menüs anpassen..."),
                         [this](QObject*) { ActOptionsExBarCustomizingExecute(); }),
          m_actions->Add(QStringLiteral("ActOptionsExBarReset"),
                         QStringLiteral("Menüs zurücksetzen"),
                         [this](QObject*) { ActOptionsExBarResetExecute(); })})
        options->insertAction(m_lockBars, action);
    connect(m_lockBars, &QAction::triggered, this, &TFormVxMain::lockBarsClick);

    addCustomizeItem(m_documentGrid->PopupDBGrid(), QStringLiteral("Dokumenttabelle"));
    addCustomizeItem(m_documentGrid->PopupDBGridHeader(), QStringLiteral("Spaltenkopf"));
    addCustomizeItem(m_popupPrjNav, QStringLiteral("Projektnavigator"));
}

// The separator and "Menü anpassen..." stay the menu's last items, also when
// items join the menu as it opens, and show only while customizing is offered.
void TFormVxMain::addCustomizeItem(QMenu* Menu, const QString& Caption) {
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
    connect(item, &QAction::triggered, this,
            [this, Menu, Caption] { customizeContextMenu(Menu, Caption); });
    connect(Menu, &QMenu::aboutToShow, this, [this, Menu, separator, item] {
        Menu->removeAction(separator);
        Menu->removeAction(item);
        Menu->addAction(separator);
        Menu->addAction(item);
        const bool offered = !isActionHidden(QStringLiteral("ActOptionsExBarCustomizing"));
        separator->setVisible(offered);
        item->setVisible(offered);
    });
}

void TFormVxMain::customizeContextMenu(QMenu* Menu, const QString& Caption) {
    if (ConfigurationInForce()->BarCustomizing == 0) {
        ShowFunctionLockedByAdmin();
        return;
    }
    BarCustomizeDialog dialog({{Caption, Menu}}, barActionGroups(), nullptr, this);
    if (userInterface().execDialog(dialog) == mrOk)
        dialog.Apply([this](QWidget* Bar) { keepBuiltInContents(Bar); });
}

// The groups to add from: each menu of the main menu, then every command.
QList<ActionGroup> TFormVxMain::barActionGroups() const {
    QList<ActionGroup> groups;
    for (QMenu* menu : shownMainMenus(*m_menus->MainMenuBar())) {
        ActionGroup group{CaptionWithoutAccelerators(menu->title()), {}};
        for (QAction* action : menu->actions())
            if (offerable(action))
                group.Actions.append(action);
        groups.append(group);
    }
    ActionGroup all{QStringLiteral("Alle Befehle"), {}};
    for (QAction* action : m_actions->Actions())
        if (m_actions->IsVisible(action))
            all.Actions.append(action);
    std::stable_sort(all.Actions.begin(), all.Actions.end(), [](QAction* a, QAction* b) {
        return CaptionWithoutAccelerators(a->text()).localeAwareCompare(
                   CaptionWithoutAccelerators(b->text())) < 0;
    });
    groups.append(all);
    return groups;
}

void TFormVxMain::ActOptionsExBarCustomizingExecute() {
    // The main menu's bar only carries the menu bar: its menus are the bars
    // to edit.
    QList<CustomizableBar> bars;
    for (QMenu* menu : shownMainMenus(*m_menus->MainMenuBar()))
        bars.append(
            {QStringLiteral("Hauptmenü - ") + CaptionWithoutAccelerators(menu->title()), menu});
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar != m_menus->MainMenuBar())
            bars.append({bar->windowTitle(), bar});

    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    MenuLook look;
    look.LargeIcons = config->MenuLargeImages;
    look.ShowHint = config->ShowHint;
    look.HintShortCuts = config->HintShortCuts;
    look.RecentFirst = config->MenuShowRecentFirst;
    look.Animations = config->MenuAnimations;
    BarCustomizeDialog dialog(bars, barActionGroups(), &look, this);
    if (userInterface().execDialog(dialog) != mrOk)
        return;
    dialog.Apply([this](QWidget* Bar) { keepBuiltInContents(Bar); });
    look = dialog.Look();
    SetMenuSettings(look.LargeIcons, look.ShowHint, look.HintShortCuts, look.RecentFirst,
                    look.Animations);
}

void TFormVxMain::ActOptionsExBarResetExecute() {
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
        if (MessageDlg(QStringLiteral("Die Einstellungen werden beim Beenden des Programmes aus "
                                      "der Registerdatenbank entfernt. Starten Sie den ") +
                           program().FullProgramName + QStringLiteral(" neu."),
                       mtInformation, mbOKCancel) == mrOk)
            m_resetAllMenuSettings = true;
    }
}

void TFormVxMain::keepBuiltInBars() {
    m_builtInBarLayout = saveState();
}

// A bar's contents are kept when it is first changed: by then the user menu
// has put its items into the menus, and they belong to the built state.
void TFormVxMain::keepBuiltInContents(QWidget* Bar) {
    if (std::any_of(m_builtInBars.cbegin(), m_builtInBars.cend(),
                    [Bar](const BuiltInBar& kept) { return kept.Bar == Bar; }))
        return;
    BuiltInBar kept{Bar, {}};
    for (QAction* action : BarCustomizeDialog::CustomizableActions(*Bar))
        kept.Actions.append(action);
    m_builtInBars.push_back(kept);
}

void TFormVxMain::ResetBarsToBuiltIn() {
    for (const BuiltInBar& kept : m_builtInBars) {
        if (!kept.Bar)
            continue;
        QList<QAction*> actions;
        for (const QPointer<QAction>& action : kept.Actions)
            if (action)
                actions.append(action);
        BarCustomizeDialog::SetBarActions(*kept.Bar, actions);
    }
    m_builtInBars.clear();
    if (!m_builtInBarLayout.isEmpty())
        restoreState(m_builtInBarLayout);
}

void TFormVxMain::lockBarsClick(bool Checked) {
    const bool customizing = !isActionHidden(QStringLiteral("ActOptionsExBarCustomizing"));
    int level = 0;
    if (Checked) {
        level = customizing ? 1 : 0;
    } else if (customizing) {
        level = 2;
    } else {
        m_lockBars->setChecked(true);
        ShowFunctionLockedByAdmin();
    }
    if (const std::shared_ptr<TConfiguration> config = program().Configuration())
        config->BarCustomizing = level;
    ApplyBarManagerSettings(this);
}

// ---- The changed bars' contents across runs

namespace {

const QString BarContentsPrefix = QStringLiteral("Bar.");

// How a bar's action is stored: its name, a submenu by its menu's name, "-"
// for a separator; empty for an action that has no name.
QString storedActionName(const QAction& Action) {
    if (Action.isSeparator())
        return QStringLiteral("-");
    if (Action.menu() && !Action.menu()->objectName().isEmpty())
        return QStringLiteral("menu:") + Action.menu()->objectName();
    return Action.objectName();
}

} // namespace

void TFormVxMain::saveBarContents(Registry& Layout) {
    for (const QString& name : Layout.valueNames())
        if (name.startsWith(BarContentsPrefix))
            Layout.deleteValue(name);
    for (const BuiltInBar& kept : m_builtInBars) {
        if (!kept.Bar || kept.Bar->objectName().isEmpty())
            continue;
        QStringList names;
        for (const QAction* action : BarCustomizeDialog::CustomizableActions(*kept.Bar))
            if (const QString name = storedActionName(*action); !name.isEmpty())
                names << name;
        Layout.writeString(BarContentsPrefix + kept.Bar->objectName(),
                           names.join(QLatin1Char('|')));
    }
}

void TFormVxMain::loadBarContents() {
    QHash<QString, QAction*> actions;
    for (QAction* action : findChildren<QAction*>())
        if (const QString name = storedActionName(*action); !name.isEmpty() && name != u"-")
            actions.insert(name, action);
    for (QMenu* menu : findChildren<QMenu*>())
        if (!menu->objectName().isEmpty())
            actions.insert(QStringLiteral("menu:") + menu->objectName(), menu->menuAction());
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKeyReadOnly(program().ComponentSettingsPath +
                                      QStringLiteral("FormMain.MainMenu")))
            return;
        for (const QString& value : registry.valueNames()) {
            if (!value.startsWith(BarContentsPrefix))
                continue;
            QWidget* bar = findChild<QWidget*>(value.mid(BarContentsPrefix.size()));
            if (!bar || (!qobject_cast<QMenu*>(bar) && !qobject_cast<QToolBar*>(bar)))
                continue;
            QList<QAction*> contents;
            for (const QString& name : registry.readString(value).split(u'|', Qt::SkipEmptyParts)) {
                if (name == u"-") {
                    auto* separator = new QAction(bar);
                    separator->setSeparator(true);
                    contents << separator;
                } else if (QAction* action = actions.value(name)) {
                    contents << action; // a name this build no longer has is left out
                }
            }
            keepBuiltInContents(bar);
            BarCustomizeDialog::SetBarActions(*bar, contents);
        }
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormCreate: ") + error.message());
    }
}
