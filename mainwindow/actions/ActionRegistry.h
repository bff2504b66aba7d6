#pragma once

#include "mainwindow/actions/MainActionList.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTimer;
class QWidget;

// The main window's actions as every controller registers and asks for them:
// the registry by name (TMainActionList), the gate every run passes (the
// rules of admin.ini [ProtectedActions] and the administrator level), and the
// idle update of the actions' enabling (every 250 ms while the window is
// shown, and before every run).
//
// An action not entered is silently absent: Action(name) is null,
// ExecuteAction false, and setting a state skips it.
class ActionRegistry : public QObject {
    Q_OBJECT
public:
    // Window: where the shortcuts are pressed and whose showing starts the
    // idle update.
    explicit ActionRegistry(QWidget& Window);
    ~ActionRegistry() override;

    TMainActionList& List() const { return *m_list; }
    QWidget& Window() const { return m_window; }

    // Enters an action (TMainActionList::Add).
    QAction* Add(const QString& Name, const QString& Caption, TMainActionList::Handler OnExecute,
                 const QKeySequence& ShortCut = {});
    // The same for the controllers' tables of literals: a Latin-1 name and
    // a UTF-8 caption.
    QAction* Add(const char* Name, const char* Caption, TMainActionList::Handler OnExecute,
                 const QKeySequence& ShortCut = {});
    void SetUpdateRule(const QString& Name, TMainActionList::UpdateRule Rule);

    QAction* Action(const QString& Name) const;
    // Runs an action of exactly this name the way Source says; false when
    // the name is not entered.
    bool ExecuteAction(const QString& Name, ActionSource Source = ActionSource::Name);
    // The macro engine's call: runs the first action whose name matches
    // without case; true when one matched, whether or not it could run.
    bool ExecuteMainAction(const QString& Name);

    bool IsActionVisible(const QString& Name) const;
    bool IsActionEnabled(const QString& Name) const;
    bool IsActionChecked(const QString& Name) const;
    // Entered and hidden; an action not entered yet is not hidden.
    bool IsActionHidden(const QString& Name) const;
    void SetActionChecked(const QString& Name, bool Checked);
    void SetActionVisible(const QString& Name, bool Visible);
    void SetActionEnabled(const QString& Name, bool Enabled);

    // Every update rule, as the idle update runs them.
    void UpdateActions();

    // ---- admin.ini [ProtectedActions]
    // The archive's question: an action that the rules hide.
    bool IsActionProtected(const QString& Name) const;
    // The action's rule: "(vxAdmin)" shows it only at the administrator
    // level, a list of users and groups only to those (IsUserInList).
    void ApplyActionProtection(const QString& Name);
    // Every rule applied; then VisibilityUpdated tells the controllers,
    // which follow with what they show (menus, bar customizing, menu items).
    void UpdateActionVisibility();
    // Whether the current user is named by a rule's list of users and groups
    // (the administration's check); none without it.
    std::function<bool(const QString& UsersAndGroups)> IsUserInList;

    // The gate of every run (public for tests): a hidden action is blocked
    // while [ProtectedActions] holds rules, an administrator action below the
    // administrator level; a blocked call is logged and nothing else happens.
    void MainActionListExecute(QAction& Action, bool& Handled);

Q_SIGNALS:
    void VisibilityUpdated();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget& m_window;
    TMainActionList* m_list = nullptr;
    QTimer* m_updateTimer = nullptr;
};
