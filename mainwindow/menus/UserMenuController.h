#pragma once

#include <QObject>

class ActionRegistry;
class ArchiveSession;
class QAction;
class QMainWindow;

// The user menu (CommonFilesPath + "usermenu.ini"; docs/main-window.md,
// "User menu"): administrators' own commands in the window's menus and on
// the tool bar "Benutzerbefehle" (dxBarUserCommands), each running a macro
// text through the macro engine.
class UserMenuController : public QObject {
    Q_OBJECT
public:
    UserMenuController(QMainWindow& Window, ArchiveSession& Session, ActionRegistry& Actions);

    // Builds the user commands, or updates them when they exist: at the
    // window's creation and again after the setup assistant wrote entries.
    void LoadUserMenu();
    // The click of every user command: runs its macro text (the property
    // "MacroCmd"), then drops the macro engine's private variables.
    void UserMenuItemClick(QAction& Item);

private:
    QMainWindow& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
};
