#pragma once

#include "mainwindow/session/ShutdownParticipant.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

struct ActionGroup;
class ActionRegistry;
class ArchiveSession;
class MainMenus;
class QAction;
class QMainWindow;
class QMenu;
class QWidget;
class Registry;

// The main window's bars as the user arranges them: the stored layout of the
// tool bars (HKCU ComponentSettingsPath + "FormMain.MainMenu", value
// "BarLayout") with the contents of the bars the user changed, customizing
// menus and tool bars ("Menüs anpassen...", the context menus' "Menü
// anpassen..."), putting them back as built ("Menüs zurücksetzen") and the
// lock of the tool bars ("Symbolleisten fi&xieren", dxBarBtnLockBars).
//
// Registers ActOptionsExBarCustomizing and ActOptionsExBarReset in
// "&Optionen" before the lock, which it makes at its creation. Follows every
// visibility update of the registry: customizing is not offered, offered
// with the bars locked, or free (admin.ini BarCustomizing), and the lock
// button itself stays hidden.
class BarLayouts : public QObject, public ShutdownParticipant {
    Q_OBJECT
public:
    // Makes the lock as the last item of "&Optionen".
    BarLayouts(QMainWindow& Window, ArchiveSession& Session, ActionRegistry& Actions,
               MainMenus& Menus);

    void CreateActions();
    // "Menü anpassen..." as the last item of a context menu; Caption names
    // the menu in the dialog.
    void AddCustomizeItem(QMenu* Menu, const QString& Caption);
    QAction* LockBars() const { return m_lockBars; }

    // ---- The stored layout
    // The lock from the settings, the bars as built kept, then the stored
    // layout applied. A stored layout that hides the main menu would leave
    // the user without any menu: every bar is shown again and that is logged.
    void LoadBarLayout();
    // The changed bars' contents again, after the user menu has filled the
    // menus (its items are part of the menus as built).
    void LoadBarContents();
    // Nothing when the key cannot be made; a value that cannot be written
    // raises ERegistryException.
    void SaveBarLayout();

    // ---- Customizing and the reset
    // "Menüs anpassen...": the menus and tool bars of the window with the
    // menu look; OK applies both.
    void ActOptionsExBarCustomizingExecute();
    // "Menüs zurücksetzen": "Ja" puts every bar back as built; "Alles" with
    // OK only marks the stored component settings for deletion at the end.
    void ActOptionsExBarResetExecute();
    // Every bar back to its built contents and place.
    void ResetBarsToBuiltIn();
    // The user's stored component settings are to be deleted when the
    // program ends (instead of storing the bar layout).
    bool ResetAllMenuSettings() const { return m_resetAllMenuSettings; }

    // ---- Ending the program
    // The bar layout is stored, or after "Alles" in the reset the user's
    // whole "Component Settings" key is deleted (the windows that store
    // their settings as they go are closed first, CloseSettingsWindows) and
    // form settings are no longer stored for the rest of the run.
    void SaveStateAtEnd() override;
    std::function<void()> CloseSettingsWindows;

private:
    struct BuiltInBar {
        QPointer<QWidget> Bar;
        QList<QPointer<QAction>> Actions;
    };
    void followActionVisibility();
    bool customizingOffered() const;
    void customizeContextMenu(QMenu* Menu, const QString& Caption);
    QList<ActionGroup> barActionGroups() const;
    // A bar's contents as built, kept before its first change.
    void keepBuiltInContents(QWidget* Bar);
    void lockBarsClick(bool Checked);
    // The actions of the bars the user changed, stored beside the bar layout
    // (one value "Bar." + the bar's name).
    void saveBarContents(Registry& Layout);

    QMainWindow& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    MainMenus& m_menus;
    QAction* m_lockBars = nullptr;
    bool m_resetAllMenuSettings = false;
    QByteArray m_builtInBarLayout;
    std::vector<BuiltInBar> m_builtInBars;
};
