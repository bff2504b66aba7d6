/*
 * Lets the user rearrange the actions of tool bars and menus on copies of their action lists. The
 * constructor reads each bar into m_edited, the buttons change that copy, and showBar rebuilds the
 * visible list from it after each change. Closing with OK only ends the dialog; the caller then
 * runs Apply to write changed lists to the widgets and reads Look for the menu look. m_edited runs
 * parallel to m_bars, and list rows equal positions in the edited list, so these orders must stay
 * in step.
 */
#include "mainwindow/bars/BarCustomizeDialog.h"

#include "mainwindow/actions/MainActionList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

const char* const BarCustomizeDialog::FixedItemProperty = "vxFixedBarItem";

namespace {

QString itemText(const QAction* Action) {
    if (Action->isSeparator())
        return QStringLiteral("(Trennlinie)");
    const QString caption = CaptionWithoutAccelerators(Action->text());
    return caption.isEmpty() ? Action->objectName() : caption;
}

QListWidgetItem* newItem(QAction* Action, QListWidget* List) {
    auto* item = new QListWidgetItem(Action->icon(), itemText(Action), List);
    // The object name tells apart actions that show the same caption.
    item->setToolTip(Action->objectName());
    return item;
}

} // namespace

BarCustomizeDialog::BarCustomizeDialog(const QList<CustomizableBar>& Bars,
                                       const QList<ActionGroup>& Groups, const MenuLook* Look,
                                       QWidget* Parent)
    : QDialog(Parent)
    , m_bars(Bars)
    , m_groups(Groups)
    , m_look(Look ? *Look : MenuLook()) {
    setObjectName(QStringLiteral("BarCustomizeDialog"));
    setWindowTitle(QStringLiteral("Menüs anpassen"));
    // A bar whose widget is gone still gets an empty list, so that index i means the same bar in
    // m_bars, m_edited and the combo box.
    for (const CustomizableBar& bar : m_bars)
        m_edited.append(bar.Target ? CustomizableActions(*bar.Target) : QList<QAction*>());

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    layout->addLayout(lists, 1);

    lists->addWidget(new QLabel(QStringLiteral("&Symbolleiste oder Menü:"), this), 0, 0);
    m_barCombo = new QComboBox(this);
    m_barCombo->setObjectName(QStringLiteral("ComboBars"));
    for (const CustomizableBar& bar : m_bars)
        m_barCombo->addItem(bar.Caption);
    lists->addWidget(m_barCombo, 1, 0);
    m_barList = new QListWidget(this);
    m_barList->setObjectName(QStringLiteral("ListBarActions"));
    lists->addWidget(m_barList, 2, 0);

    auto* barButtons = new QVBoxLayout;
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog push buttons are auto-default, so Enter could press one of these; switched
        // off, Enter is left to OK.
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("BtnAddAction", QStringLiteral("<< &Hinzufügen"));
    m_remove = button("BtnRemoveAction", QStringLiteral("&Entfernen"));
    m_up = button("BtnMoveUp", QStringLiteral("Nach &oben"));
    m_down = button("BtnMoveDown", QStringLiteral("Nach &unten"));
    for (QPushButton* b : {m_add, m_remove, m_up, m_down})
        barButtons->addWidget(b);
    barButtons->addStretch(1);
    lists->addLayout(barButtons, 2, 1);

    lists->addWidget(new QLabel(QStringLiteral("&Kategorie:"), this), 0, 2);
    m_groupCombo = new QComboBox(this);
    m_groupCombo->setObjectName(QStringLiteral("ComboGroups"));
    for (const ActionGroup& group : m_groups)
        m_groupCombo->addItem(group.Caption);
    lists->addWidget(m_groupCombo, 1, 2);
    m_groupList = new QListWidget(this);
    m_groupList->setObjectName(QStringLiteral("ListGroupActions"));
    lists->addWidget(m_groupList, 2, 2);

    // Without a given look no boxes are made and their pointers stay null, which Look later tests.
    if (Look) {
        auto* box = new QGroupBox(QStringLiteral("Darstellung"), this);
        auto* boxLayout = new QVBoxLayout(box);
        const auto check = [box, boxLayout](const char* name, const QString& caption,
                                            bool checked) {
            auto* c = new QCheckBox(caption, box);
            c->setObjectName(QLatin1String(name));
            c->setChecked(checked);
            boxLayout->addWidget(c);
            return c;
        };
        m_largeIcons = check("CbLargeIcons", QStringLiteral("&Große Symbole"), m_look.LargeIcons);
        m_showHint = check("CbShowHint", QStringLiteral("&QuickInfo anzeigen"), m_look.ShowHint);
        m_hintShortCuts =
            check("CbHintShortCuts", QStringLiteral("&Tastenkombinationen in QuickInfo anzeigen"),
                  m_look.HintShortCuts);
        m_animations =
            check("CbAnimations", QStringLiteral("&Menüs animieren"), m_look.Animations != 0);
        m_recentFirst =
            check("CbRecentFirst", QStringLiteral("&Zuletzt verwendete Befehle zuerst anzeigen"),
                  m_look.RecentFirst);
        // Shortcuts show only inside a hint.
        m_hintShortCuts->setEnabled(m_showHint->isChecked());
        connect(m_showHint, &QCheckBox::toggled, m_hintShortCuts, &QWidget::setEnabled);
        layout->addWidget(box);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Connected after the combo boxes are filled, because adding the first item already changes
    // the current index and would call showBar before the buttons exist. The first display is
    // therefore started by hand at the end of the constructor.
    connect(m_barCombo, &QComboBox::currentIndexChanged, this, &BarCustomizeDialog::showBar);
    connect(m_groupCombo, &QComboBox::currentIndexChanged, this, &BarCustomizeDialog::showGroup);
    connect(m_barList, &QListWidget::currentRowChanged, this, &BarCustomizeDialog::updateButtons);
    connect(m_groupList, &QListWidget::currentRowChanged, this, &BarCustomizeDialog::updateButtons);
    connect(m_groupList, &QListWidget::itemDoubleClicked, this,
            &BarCustomizeDialog::addSelectedGroupAction);
    connect(m_add, &QPushButton::clicked, this, &BarCustomizeDialog::addSelectedGroupAction);
    connect(m_remove, &QPushButton::clicked, this, &BarCustomizeDialog::RemoveSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    showBar(m_barCombo->currentIndex());
    showGroup(m_groupCombo->currentIndex());
}

QList<QAction*> BarCustomizeDialog::BarActions(int Bar) const {
    // An empty combo box reports index -1, which gives an empty list here.
    return Bar >= 0 && Bar < m_edited.size() ? m_edited.at(Bar) : QList<QAction*>();
}

int BarCustomizeDialog::CurrentBar() const {
    return m_barCombo->currentIndex();
}

void BarCustomizeDialog::SelectBar(int Bar) {
    // A changed index reaches showBar through the combo box's signal; selecting the current bar
    // again keeps the list and its selection.
    m_barCombo->setCurrentIndex(Bar);
}

void BarCustomizeDialog::showBar(int Bar) {
    // Clearing also drops the selected row, so the editing methods read the row before calling
    // showBar and select the right one afterwards.
    m_barList->clear();
    for (QAction* action : BarActions(Bar))
        newItem(action, m_barList);
    // Needed after filling: the move-down button depends on the number of rows, and adding rows
    // does not change the current row, so no signal would refresh it.
    updateButtons();
}

void BarCustomizeDialog::showGroup(int Group) {
    m_groupList->clear();
    if (Group >= 0 && Group < m_groups.size())
        for (QAction* action : m_groups.at(Group).Actions)
            newItem(action, m_groupList);
    updateButtons();
}

void BarCustomizeDialog::addSelectedGroupAction() {
    const int group = m_groupCombo->currentIndex();
    const int row = m_groupList->currentRow();
    // The row serves as an index into the group's Actions, which works because showGroup lists
    // them in the same order without leaving any out.
    if (group >= 0 && group < m_groups.size() && row >= 0 &&
        row < m_groups.at(group).Actions.size())
        AddAction(m_groups.at(group).Actions.at(row));
}

void BarCustomizeDialog::AddAction(QAction* Action) {
    const int bar = CurrentBar();
    if (!Action || bar < 0 || bar >= m_edited.size())
        return;
    QList<QAction*>& actions = m_edited[bar];
    // A widget holds an action once.
    qsizetype row = actions.indexOf(Action);
    if (row < 0) {
        const int selected = m_barList->currentRow();
        // With row 1 of four actions selected the new one goes to position 2; with none selected
        // it goes to 4, the end.
        row = selected >= 0 ? selected + 1 : actions.size();
        actions.insert(row, Action);
        showBar(bar);
    }
    m_barList->setCurrentRow(int(row));
}

void BarCustomizeDialog::RemoveSelected() {
    const int bar = CurrentBar();
    const int row = m_barList->currentRow();
    if (bar < 0 || bar >= m_edited.size() || row < 0 || row >= m_edited.at(bar).size())
        return;
    m_edited[bar].removeAt(row);
    showBar(bar);
    // Selects the action that moved up into the gap, or the new last one: removing row 2 of three
    // gives min(2, 1) = 1. Removing the only action gives min(0, -1) = -1, which selects nothing.
    m_barList->setCurrentRow(std::min(row, int(m_edited.at(bar).size()) - 1));
}

void BarCustomizeDialog::MoveSelected(int Delta) {
    const int bar = CurrentBar();
    const int row = m_barList->currentRow();
    if (bar < 0 || bar >= m_edited.size() || row < 0)
        return;
    QList<QAction*>& actions = m_edited[bar];
    // A target outside the list is refused, not clamped: from row 0 a Delta of -1 gives -1, and
    // nothing moves.
    const int target = row + Delta;
    if (row >= actions.size() || target < 0 || target >= actions.size())
        return;
    actions.move(row, target);
    showBar(bar);
    m_barList->setCurrentRow(target);
}

// Enables each button only where its action can have an effect. With row 0 of three selected,
// moving up is off and moving down is on, since 0 < 2; with no row all three editing buttons are
// off. Adding needs a selected group action and a current bar, but no selected row in the bar.
void BarCustomizeDialog::updateButtons() {
    const int row = m_barList->currentRow();
    m_add->setEnabled(m_groupList->currentRow() >= 0 && CurrentBar() >= 0);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_barList->count() - 1);
}

MenuLook BarCustomizeDialog::Look() const {
    // The five boxes are created together, so this one pointer stands for all of them. With boxes,
    // an Animations value of 3 stays 3 while ticked, 0 becomes 1 when the user ticks the box, and
    // unticking gives 0.
    if (!m_largeIcons)
        return m_look;
    MenuLook look;
    look.LargeIcons = m_largeIcons->isChecked();
    look.ShowHint = m_showHint->isChecked();
    look.HintShortCuts = m_hintShortCuts->isChecked();
    look.RecentFirst = m_recentFirst->isChecked();
    // The kind of animation is not chosen here: a ticked box keeps the one set.
    look.Animations =
        !m_animations->isChecked() ? 0 : (m_look.Animations != 0 ? m_look.Animations : 1);
    return look;
}

// Compares with what the widget holds now, not with what it held when the dialog opened, so a bar
// that already matches is neither reported nor rebuilt. Target is a QPointer and reads null once
// the widget has been destroyed; such a bar is skipped.
void BarCustomizeDialog::Apply(const std::function<void(QWidget* Bar)>& Changing) {
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        QWidget* bar = m_bars.at(i).Target;
        if (!bar || CustomizableActions(*bar) == m_edited.at(i))
            continue;
        // Must come before SetBarActions, so that the callback still finds the bar with its old
        // actions.
        if (Changing)
            Changing(bar);
        SetBarActions(*bar, m_edited.at(i));
    }
}

// Keeps the widget's order and leaves out marked items. The constructor and Apply both use it, so
// fixed items never appear in the dialog nor count as a change.
QList<QAction*> BarCustomizeDialog::CustomizableActions(const QWidget& Bar) {
    QList<QAction*> actions;
    for (QAction* action : Bar.actions())
        if (!action->property(FixedItemProperty).toBool())
            actions.append(action);
    return actions;
}

void BarCustomizeDialog::SetBarActions(QWidget& Bar, const QList<QAction*>& Actions) {
    QList<QAction*> fixed;
    // actions() returns a list by value, so removing from the bar does not disturb this loop. A
    // bar holding A, F, B with F fixed, given B, A, is emptied and refilled as B, A, F: fixed
    // items keep their order among themselves but move behind the others.
    for (QAction* action : Bar.actions()) {
        if (action->property(FixedItemProperty).toBool())
            fixed.append(action);
        // Removing leaves the action alive: its owner still holds it.
        Bar.removeAction(action);
    }
    Bar.addActions(Actions);
    Bar.addActions(fixed);
}
