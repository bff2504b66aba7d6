#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QShortcut;
class QWidget;

// How an action was asked to run.
enum class ActionSource {
    Menu,     // a menu item, a tool-bar button or a link of the window
    Shortcut, // its key, pressed in the main window
    Name,     // by name: the program itself, a macro, the user menu
};

// The registry of the main window's actions (MainActionList): QActions by
// name (their objectName), each with its handler and, where it has one, its
// update rule. Every way of running an action goes through Execute, which asks
// the window's gate (OnExecute), then runs the update rule and nothing when
// the action is disabled, then the handler.
//
// Hidden, enabled and checked states live here and the QActions mirror them:
// Qt disables hidden actions and drops their shortcuts, so shortcuts are our
// own (a QShortcut on the window per action) and reach Execute also for
// hidden actions, where the gate can block and log them.
class TMainActionList : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QObject* Sender)>;
    using UpdateRule = std::function<bool()>; // the action is enabled

    // Window: where the actions' shortcuts are active.
    explicit TMainActionList(QWidget& Window);
    ~TMainActionList() override;

    // Enters an action; its shortcut shows in menus and is pressed on the window.
    QAction* Add(const QString& Name, const QString& Caption, Handler OnExecute,
                 const QKeySequence& ShortCut = {});
    // The rule of the action of this name, entered now or later.
    void SetUpdateRule(const QString& Name, UpdateRule Rule);

    // The action of exactly this name; null when not entered.
    QAction* Find(const QString& Name) const;
    // The first action, in the order entered, whose name matches without case.
    QAction* FindNoCase(const QString& Name) const;
    QList<QAction*> Actions() const;

    bool IsVisible(const QAction* Action) const;
    void SetVisible(QAction* Action, bool Visible);
    bool IsEnabled(const QAction* Action) const;
    void SetEnabled(QAction* Action, bool Enabled);
    // An action with an update rule: runs it and sets Enabled from it.
    void Update(QAction* Action);
    // Every update rule (the idle update of the window).
    void UpdateAll();

    // Runs the action the way Source says; false when it did not run
    // (disabled, blocked by the gate, no handler).
    bool Execute(QAction* Action, ActionSource Source, QObject* Sender = nullptr);

    // The gate before any handler runs: sets Handled to stop the action.
    std::function<void(QAction& Action, bool& Handled)> OnExecute;
    // Update rules run only while this answers true (the window is shown).
    std::function<bool()> CanUpdate;

private:
    struct Entry {
        QAction* action = nullptr;
        QShortcut* shortcut = nullptr;
        Handler handler;
        bool visible = true;
        bool enabled = true;
    };
    Entry* entryOf(const QAction* Action);
    const Entry* entryOf(const QAction* Action) const;
    void mirror(Entry& Item);

    QWidget& m_window;
    std::vector<Entry> m_entries;
    QHash<const QAction*, std::size_t> m_index;
    QHash<QString, UpdateRule> m_rules;
};

// The caption without its accelerator ampersands ("&&" stays one "&") and
// without a shortcut part after a tab.
QString CaptionWithoutAccelerators(const QString& Caption);
