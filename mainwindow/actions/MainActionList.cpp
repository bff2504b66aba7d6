/*
 * Keeps the main window's actions in one vector, with a hash from QAction pointer to vector
 * position and a second hash from action name to update rule. Clicks and key presses both end in
 * Execute, which passes the gate, refreshes the enabled state through Update and then calls the
 * handler. Visible and enabled states are held in the entries and copied to the QActions by
 * mirror, so code that changes a QAction directly bypasses the state Execute decides by. CanUpdate
 * holds back the rules, not the execution: while it answers false, Execute goes by the last
 * enabled state.
 */
#include "mainwindow/actions/MainActionList.h"

#include <QAction>
#include <QShortcut>
#include <QWidget>

TMainActionList::TMainActionList(QWidget& Window)
    : QObject(&Window)
    , m_window(Window) {
    setObjectName(QStringLiteral("MainActionList"));
}

TMainActionList::~TMainActionList() = default;

QAction* TMainActionList::Add(const QString& Name, const QString& Caption, Handler OnExecute,
                              const QKeySequence& ShortCut) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    Entry entry;
    entry.action = action;
    entry.handler = std::move(OnExecute);
    if (!ShortCut.isEmpty()) {
        // Shown in menus and active only inside them; on the window our own
        // shortcut takes the key, also while the action is hidden.
        action->setShortcut(ShortCut);
        action->setShortcutContext(Qt::WidgetShortcut);
        entry.shortcut = new QShortcut(ShortCut, &m_window);
        entry.shortcut->setContext(Qt::WindowShortcut);
        connect(entry.shortcut, &QShortcut::activated, this,
                [this, action] { Execute(action, ActionSource::Shortcut); });
    }
    connect(action, &QAction::triggered, this,
            [this, action] { Execute(action, ActionSource::Menu, action); });
    // The size before the push is the new entry's position: the first action gets 0, the second 1.
    // Entries are neither removed nor reordered, which keeps these positions valid.
    m_index.insert(action, m_entries.size());
    m_entries.push_back(std::move(entry));
    return action;
}

void TMainActionList::SetUpdateRule(const QString& Name, UpdateRule Rule) {
    // Rules are kept by name and not in the entry, so a rule may arrive before its action. A
    // second rule for the same name replaces the first.
    m_rules.insert(Name, std::move(Rule));
}

QAction* TMainActionList::Find(const QString& Name) const {
    // Add does not reject a name used twice; the search then returns the action entered first.
    for (const Entry& entry : m_entries)
        if (entry.action->objectName() == Name)
            return entry.action;
    return nullptr;
}

QAction* TMainActionList::FindNoCase(const QString& Name) const {
    for (const Entry& entry : m_entries)
        if (entry.action->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return entry.action;
    return nullptr;
}

QList<QAction*> TMainActionList::Actions() const {
    QList<QAction*> actions;
    actions.reserve(qsizetype(m_entries.size()));
    for (const Entry& entry : m_entries)
        actions.append(entry.action);
    return actions;
}

// Gives null for an action that was not entered here. The pointer leads into the vector and holds
// only until the next Add, which may move the entries.
TMainActionList::Entry* TMainActionList::entryOf(const QAction* Action) {
    const auto it = m_index.constFind(Action);
    return it == m_index.cend() ? nullptr : &m_entries[*it];
}

const TMainActionList::Entry* TMainActionList::entryOf(const QAction* Action) const {
    const auto it = m_index.constFind(Action);
    return it == m_index.cend() ? nullptr : &m_entries[*it];
}

bool TMainActionList::IsVisible(const QAction* Action) const {
    const Entry* entry = entryOf(Action);
    return entry && entry->visible;
}

void TMainActionList::SetVisible(QAction* Action, bool Visible) {
    // Unknown actions are ignored, and an unchanged state does not touch the QAction.
    if (Entry* entry = entryOf(Action); entry && entry->visible != Visible) {
        entry->visible = Visible;
        mirror(*entry);
    }
}

bool TMainActionList::IsEnabled(const QAction* Action) const {
    const Entry* entry = entryOf(Action);
    // Answers from the entry, not from QAction::isEnabled: Qt reports a hidden action as disabled,
    // while here it stays enabled and can still be run by its shortcut.
    return entry && entry->enabled;
}

void TMainActionList::SetEnabled(QAction* Action, bool Enabled) {
    if (Entry* entry = entryOf(Action); entry && entry->enabled != Enabled) {
        entry->enabled = Enabled;
        mirror(*entry);
    }
}

void TMainActionList::mirror(Entry& Item) {
    Item.action->setVisible(Item.visible);
    Item.action->setEnabled(Item.enabled);
}

void TMainActionList::Update(QAction* Action) {
    if (!Action || (CanUpdate && !CanUpdate()))
        return;
    // An action without a rule keeps the enabled state last set by SetEnabled.
    const auto rule = m_rules.constFind(Action->objectName());
    if (rule != m_rules.cend())
        SetEnabled(Action, (*rule)());
}

void TMainActionList::UpdateAll() {
    // Spares the walk over the entries while the rules are held back; Update asks CanUpdate again
    // for each action.
    if (CanUpdate && !CanUpdate())
        return;
    for (const Entry& entry : m_entries)
        Update(entry.action);
}

bool TMainActionList::Execute(QAction* Action, ActionSource Source, QObject* Sender) {
    Q_UNUSED(Source)
    Entry* entry = entryOf(Action);
    if (!entry)
        return false;
    // The gate sees every call, so that a blocked one is logged even where the
    // action's own rule would disable it (deleting asks the same protection).
    bool handled = false;
    if (OnExecute)
        OnExecute(*Action, handled);
    if (handled)
        return false;
    // As a greyed menu item cannot be clicked, a disabled action runs by no way.
    Update(Action);
    if (!entry->enabled || !entry->handler)
        return false;
    // A handler may change the registry (a new action): copy before calling.
    const Handler handler = entry->handler;
    handler(Sender ? Sender : Action);
    return true;
}

QString CaptionWithoutAccelerators(const QString& Caption) {
    // Without a tab indexOf gives -1, and left(-1) returns the whole text. "&Neu\tStrg+N" is cut
    // to "&Neu" and becomes "Neu"; in "A && B" the first ampersand makes the loop append the
    // second and step past it, giving "A & B". A single ampersand at the end is dropped.
    const QString text = Caption.left(Caption.indexOf(QLatin1Char('\t')));
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            result.append(text[i]);
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            result.append(text[++i]);
    }
    return result;
}
