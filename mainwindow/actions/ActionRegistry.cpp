#include "mainwindow/actions/ActionRegistry.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"

#include <QAction>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace {

// The value of admin.ini [ProtectedActions] that reserves an action for the
// administrator level; compared with case.
const QString AdminOnlyValue = QStringLiteral("(vxAdmin)");

// The interval of the idle update of the actions' Enabled state.
constexpr int ActionUpdateInterval = 250;

QStringList protectedActionLines() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    return config ? config->ProtectedActions : QStringList();
}

// The value of the action's line in [ProtectedActions]; none without a line.
std::optional<QString> protectionValue(const QStringList& lines, const QString& actionName) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed().compare(actionName, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// Administrator actions run only at the administrator level; logging in is
// how one gets there.
bool needsAdminLevel(const QString& actionName) {
    return actionName.startsWith(QLatin1String("ActAdmin")) &&
           actionName != QLatin1String("ActAdminLogin");
}

} // namespace

ActionRegistry::ActionRegistry(QWidget& Window)
    : QObject(&Window)
    , m_window(Window) {
    setObjectName(QStringLiteral("ActionRegistry"));
    m_list = new TMainActionList(Window);
    m_list->setParent(this);
    m_list->OnExecute = [this](QAction& action, bool& handled) {
        MainActionListExecute(action, handled);
    };
    m_list->CanUpdate = [this] { return m_window.isVisible(); };
    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("TimerActionUpdate"));
    m_updateTimer->setInterval(ActionUpdateInterval);
    connect(m_updateTimer, &QTimer::timeout, this, &ActionRegistry::UpdateActions);
    // The idle update starts with the window's showing.
    m_window.installEventFilter(this);
}

ActionRegistry::~ActionRegistry() = default;

bool ActionRegistry::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == &m_window && Event->type() == QEvent::Show)
        m_updateTimer->start();
    return QObject::eventFilter(Watched, Event);
}

QAction* ActionRegistry::Add(const QString& Name, const QString& Caption,
                             TMainActionList::Handler OnExecute, const QKeySequence& ShortCut) {
    return m_list->Add(Name, Caption, std::move(OnExecute), ShortCut);
}

QAction* ActionRegistry::Add(const char* Name, const char* Caption,
                             TMainActionList::Handler OnExecute, const QKeySequence& ShortCut) {
    return Add(QLatin1String(Name), QString::fromUtf8(Caption), std::move(OnExecute), ShortCut);
}

void ActionRegistry::SetUpdateRule(const QString& Name, TMainActionList::UpdateRule Rule) {
    m_list->SetUpdateRule(Name, std::move(Rule));
}

QAction* ActionRegistry::Action(const QString& Name) const {
    return m_list->Find(Name);
}

bool ActionRegistry::ExecuteAction(const QString& Name, ActionSource Source) {
    QAction* action = Action(Name);
    if (!action)
        return false;
    m_list->Execute(action, Source);
    return true;
}

bool ActionRegistry::ExecuteMainAction(const QString& Name) {
    QAction* action = m_list->FindNoCase(Name);
    if (!action)
        return false;
    m_list->Execute(action, ActionSource::Name);
    return true;
}

bool ActionRegistry::IsActionVisible(const QString& Name) const {
    const QAction* action = Action(Name);
    return action && m_list->IsVisible(action);
}

bool ActionRegistry::IsActionEnabled(const QString& Name) const {
    const QAction* action = Action(Name);
    return action && m_list->IsEnabled(action);
}

bool ActionRegistry::IsActionChecked(const QString& Name) const {
    const QAction* action = Action(Name);
    return action && action->isChecked();
}

bool ActionRegistry::IsActionHidden(const QString& Name) const {
    const QAction* action = Action(Name);
    return action && !m_list->IsVisible(action);
}

void ActionRegistry::SetActionChecked(const QString& Name, bool Checked) {
    if (QAction* action = Action(Name)) {
        action->setCheckable(true);
        action->setChecked(Checked);
    }
}

void ActionRegistry::SetActionVisible(const QString& Name, bool Visible) {
    if (QAction* action = Action(Name))
        m_list->SetVisible(action, Visible);
}

void ActionRegistry::SetActionEnabled(const QString& Name, bool Enabled) {
    if (QAction* action = Action(Name))
        m_list->SetEnabled(action, Enabled);
}

void ActionRegistry::UpdateActions() {
    m_list->UpdateAll();
}

// ---- [ProtectedActions]

bool ActionRegistry::IsActionProtected(const QString& Name) const {
    if (protectedActionLines().isEmpty())
        return false;
    const QAction* action = m_list->FindNoCase(Name);
    return action && !m_list->IsVisible(action);
}

void ActionRegistry::ApplyActionProtection(const QString& Name) {
    QAction* action = Action(Name);
    if (!action)
        return;
    const std::optional<QString> value = protectionValue(protectedActionLines(), Name);
    if (!value)
        return;
    if (*value == AdminOnlyValue)
        m_list->SetVisible(action, program().AdminLevelActive);
    else
        m_list->SetVisible(action, IsUserInList && IsUserInList(*value));
}

void ActionRegistry::UpdateActionVisibility() {
    if (!protectedActionLines().isEmpty())
        for (QAction* action : m_list->Actions())
            ApplyActionProtection(action->objectName());
    Q_EMIT VisibilityUpdated();
}

void ActionRegistry::MainActionListExecute(QAction& Action, bool& Handled) {
    const bool blocked = (!protectedActionLines().isEmpty() && !m_list->IsVisible(&Action)) ||
                         (needsAdminLevel(Action.objectName()) && !program().AdminLevelActive);
    if (!blocked)
        return;
    Handled = true;
    WriteErrorLog(QStringLiteral("Aufruf der gesperrten Funktion \"%1\" (%2) wurde geblockt.")
                      .arg(CaptionWithoutAccelerators(Action.text()), Action.objectName()));
}
