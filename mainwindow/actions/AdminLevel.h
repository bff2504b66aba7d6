#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class MainMenus;
class QWidget;

// The administrator level and developer mode of the main window
// (program().AdminLevelActive, DeveloperModeActive): the password prompt,
// entering and leaving the level with ActAdminLogin ("&Administrator..." in
// "Ad&ministrator" and "&Entwickler"), and the developer switch. The menu
// "Ad&ministrator" is shown only at the level: it follows every visibility
// update of the registry, which a change of the level runs.
//
// Hooks the window wires: AskAdminPassword (the administration's password
// box), UpdateCaption (the window's caption after a change of the level).
class AdminLevel : public QObject {
    Q_OBJECT
public:
    AdminLevel(QWidget& Window, ActionRegistry& Actions, MainMenus& Menus);

    // Enters ActAdminLogin into both menus, at the window's place in their order.
    void CreateActions();

    // Asks for the administrator password and sets the levels from the answer.
    void CheckAdminPassword(const QString& Prompt = QString());
    // Enters or leaves the administrator level; Sender null: no hint box.
    void ActAdminLoginExecute(QObject* Sender);
    // The navigator's Ctrl+A: developer mode, after the login when the level
    // is not active.
    void DeveloperSwitch();

    // The administration's password box: true with the entry, false when
    // cancelled; unset, nobody is asked.
    std::function<bool(const QString& Prompt, QString& Password)> AskAdminPassword;
    std::function<void()> UpdateCaption;

private:
    void followActionVisibility();

    QWidget& m_window;
    ActionRegistry& m_actions;
    MainMenus& m_menus;
};
