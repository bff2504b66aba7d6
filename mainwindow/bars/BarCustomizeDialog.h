#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// One bar the dialog edits: a tool bar or a menu (its actions in order).
struct CustomizableBar {
    QString Caption;
    QPointer<QWidget> Target;
};

// A group of actions the user may put on a bar (a menu of the window, or all
// of the window's commands).
struct ActionGroup {
    QString Caption;
    QList<QAction*> Actions;
};

// The look of all menus and tool bars, as SetMenuSettings takes it.
struct MenuLook {
    bool LargeIcons = false;
    bool ShowHint = true;
    bool HintShortCuts = true;
    bool RecentFirst = false;
    int Animations = 0; // 0: none; another value is kept as it is while ticked
    bool operator==(const MenuLook&) const = default;
};

// "Menüs anpassen": per bar its actions in order, actions added from the
// groups, removed and moved; with the menu look boxes when asked for. It edits
// a copy: nothing changes until Apply, which the caller runs after OK.
class BarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    BarCustomizeDialog(const QList<CustomizableBar>& Bars, const QList<ActionGroup>& Groups,
                       const MenuLook* Look, QWidget* Parent = nullptr);

    // The edited actions of a bar (the bar's own fixed items left out).
    QList<QAction*> BarActions(int Bar) const;
    int CurrentBar() const;
    void SelectBar(int Bar);
    // Adds the action after the selected one of the current bar (at the end
    // when none is selected); an action the bar holds already is only selected.
    void AddAction(QAction* Action);
    // The selected action of the current bar.
    void RemoveSelected();
    // Moves the selected action of the current bar by Delta places.
    void MoveSelected(int Delta);
    // The ticked look; with no look boxes the look it was given (default when none).
    MenuLook Look() const;

    // Gives every bar whose list was changed its edited actions; Changing
    // runs first for each such bar.
    void Apply(const std::function<void(QWidget* Bar)>& Changing = {});

    // A bar's actions without the items that belong to the bar itself (an
    // item marked with the property FixedItemProperty stays where it is).
    static QList<QAction*> CustomizableActions(const QWidget& Bar);
    // Sets a bar's actions in order; its fixed items stay at the end.
    static void SetBarActions(QWidget& Bar, const QList<QAction*>& Actions);
    static const char* const FixedItemProperty;

private:
    void showBar(int Bar);
    void showGroup(int Group);
    void addSelectedGroupAction();
    void updateButtons();

    QList<CustomizableBar> m_bars;
    QList<QList<QAction*>> m_edited;
    QList<ActionGroup> m_groups;
    MenuLook m_look;
    QComboBox* m_barCombo = nullptr;
    QListWidget* m_barList = nullptr;
    QComboBox* m_groupCombo = nullptr;
    QListWidget* m_groupList = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QCheckBox* m_largeIcons = nullptr;
    QCheckBox* m_showHint = nullptr;
    QCheckBox* m_hintShortCuts = nullptr;
    QCheckBox* m_animations = nullptr;
    QCheckBox* m_recentFirst = nullptr;
};
