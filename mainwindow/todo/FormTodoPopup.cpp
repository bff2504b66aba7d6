/*
 * Shows due to-dos in one reusable reminder window and writes their postponed reminder times back
 * through the archive. ShowDueTodos copies the rows, suspends the archive's reminder and opens the
 * window; showing it runs the first blink step and starts the timer. Postpone and OpenTodos work
 * on that copy, write first and close afterwards. Closing hides the window, and the hide event
 * hands the reminder back, so m_suspended must match what the archive was last told.
 */
#include "mainwindow/todo/FormTodoPopup.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "foundation/desktop/WaveSound.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

// The constructor turns each row into a menu entry, so a new row here needs no other change. The
// minutes are plain products, such as 7 * 24 * 60 = 10080 for the week.
const QList<TFormTodoPopup::Postponement> TFormTodoPopup::Postponements{
    {"in 5 min", 5},       {"in 10 min", 10},       {"in 20 min", 20},
    {"in 30 min", 30},     {"in 1 Stunde", 60},     {"in 2 Stunden", 120},
    {"in 4 Stunden", 240}, {"in 24 Stunden", 1440}, {"in 1 Woche", 10080},
};

namespace {

constexpr int kHelpTopic = 7300;
constexpr int kOpenTodosPostponement = 30;
constexpr int kVisibleTodos = 3;
// Lines of a to-do's panel: type and date, then the name on two lines.
constexpr int kPanelLines = 3;

// Minutes on the stored wall-clock time, as the rows keep it.
QDateTime wallClockPlusMinutes(const QDateTime& Time, int Minutes) {
    // The wall-clock reading is treated as UTC only for the sum, so a daylight-saving change in
    // between cannot shift it: 01:30 plus 60 minutes is 02:30 on any night, and 23:50 plus 20 is
    // 00:10 of the next day. The cast widens before the multiplication by 60.
    const QDateTime utc =
        QDateTime(Time.date(), Time.time(), Qt::UTC).addSecs(qint64(Minutes) * 60);
    // Drops the UTC mark again; otherwise the same digits would name another moment wherever local
    // time differs from UTC.
    return QDateTime(utc.date(), utc.time());
}

// The QPointer turns null when the window is destroyed, for instance along with its owner, so
// FormTodoPopup then builds a new one instead of returning a dangling pointer.
QPointer<TFormTodoPopup>& formTodoPopup() {
    static QPointer<TFormTodoPopup> form;
    return form;
}

// One to-do's panel in the list: type and date above the word-wrapped name.
QWidget* newTodoPanel(const TFormTodoPopup::DueTodo& Todo, int Height) {
    // Has no parent yet; setItemWidget in fillList hands it to the list.
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedHeight(Height);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(0);
    auto* type = new QLabel(Todo.TodoType, panel);
    type->setObjectName(QStringLiteral("TodoType"));
    QFont bold = type->font();
    bold.setBold(true);
    type->setFont(bold);
    auto* date = new QLabel(displayDateTimeText(Todo.TodoDate), panel);
    date->setObjectName(QStringLiteral("TodoDate"));
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* name = new QLabel(Todo.TodoName, panel);
    name->setObjectName(QStringLiteral("TodoName"));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(type, 0, 0);
    layout->addWidget(date, 0, 1);
    layout->addWidget(name, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    return panel;
}

} // namespace

TFormTodoPopup::TFormTodoPopup(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_list(new QListWidget(this))
    , m_btnLater(new QPushButton(QStringLiteral("Erneut erinnern"), this))
    , m_btnOpen(new QPushButton(QStringLiteral("Aufgaben öffnen"), this))
    , m_popupLater(new QMenu(this))
    , m_timerBlink(new QTimer(this)) {
    setObjectName(QStringLiteral("FormTodoPopup"));
    setWindowTitle(QStringLiteral("Erinnerung"));

    m_list->setObjectName(QStringLiteral("DBCtrlGrid"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setMinimumWidth(fontMetrics().averageCharWidth() * 48);

    m_popupLater->setObjectName(QStringLiteral("PopupLater"));
    for (const Postponement& postponement : Postponements) {
        QAction* item = m_popupLater->addAction(QString::fromUtf8(postponement.Caption));
        // Captured by value, because the lambda runs long after the loop variable is gone.
        const int minutes = postponement.Minutes;
        connect(item, &QAction::triggered, this, [this, minutes] { Postpone(minutes); });
    }

    m_btnLater->setObjectName(QStringLiteral("BtnPopupLater"));
    m_btnLater->setToolTip(QStringLiteral("Aufgabe zurückstellen"));
    // Buttons in a dialog are auto-default and would take over the Enter key while focused; off
    // here, it stays with the open button.
    m_btnLater->setAutoDefault(false);
    m_btnLater->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_btnLater, &QPushButton::clicked, this, [this] {
        showPopupLaterMenu(m_btnLater->mapToGlobal(m_btnLater->rect().bottomLeft()));
    });
    connect(m_btnLater, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopupLaterMenu(m_btnLater->mapToGlobal(pos)); });

    m_btnOpen->setObjectName(QStringLiteral("BtnOpenTodo"));
    m_btnOpen->setToolTip(QStringLiteral("Öffnet die Aufgabenverwaltung"));
    m_btnOpen->setDefault(true);
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OpenTodos(); });

    auto* help = new QPushButton(QStringLiteral("Überblick"), this);
    help->setObjectName(QStringLiteral("BtnHelp"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopicOrTell(kHelpTopic); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnLater);
    buttons->addWidget(m_btnOpen);
    buttons->addStretch();
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // A dialog border: the window keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_timerBlink->setObjectName(QStringLiteral("TimerBlink"));
    connect(m_timerBlink, &QTimer::timeout, this, [this] { BlinkStep(); });

    LoadFormSettings(this);
}

// Covers a window destroyed while still open: once this body has ended, a hide from the base class
// no longer reaches this class's hideEvent.
TFormTodoPopup::~TFormTodoPopup() {
    resumeReminder();
    SaveFormSettings(this);
}

void TFormTodoPopup::ShowDueTodos(VxDataSet& DueTodos, TVxArchive& Archive) {
    QList<DueTodo> todos;
    for (DueTodos.First(); !DueTodos.Eof(); DueTodos.Next()) {
        todos.append({DueTodos.FieldByName(QStringLiteral("TODOID")).AsInteger(),
                      DueTodos.FieldByName(QStringLiteral("TODOTYPE")).AsString(),
                      DueTodos.FieldByName(QStringLiteral("TODODATE")).AsDateTime(),
                      DueTodos.FieldByName(QStringLiteral("TODONAME")).AsString()});
    }
    // A window still open on another archive gives that one its reminder back.
    if (m_suspended && m_archive != &Archive)
        resumeReminder();
    m_todos = std::move(todos);
    m_archive = &Archive;
    // Suspends once per opening: a second call for the same archive while the window is open only
    // replaces the rows, so one DisableTodoPopup is matched by one EnableTodoPopup.
    if (!m_suspended) {
        Archive.DisableTodoPopup();
        m_suspended = true;
    }
    fillList();
    // An open window gets no new show event, so its caption is set here; otherwise open() leads to
    // showEvent, which sets it.
    if (isVisible())
        setWindowTitle(QStringLiteral("Erinnerung: %1 Aufgaben").arg(m_todos.size()));
    else
        open();
}

void TFormTodoPopup::fillList() {
    m_list->clear();
    // In the form's font, which the stored settings may have changed.
    const int height = fontMetrics().lineSpacing() * kPanelLines + 8;
    // Room for exactly three panels; further ones are scrolled to. With a line spacing of 16 a
    // panel is 16 * 3 + 8 = 56 high and the list 168 plus its frame.
    m_list->setFixedHeight(height * kVisibleTodos + 2 * m_list->frameWidth());
    for (const DueTodo& todo : std::as_const(m_todos)) {
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, height));
        m_list->setItemWidget(item, newTodoPanel(todo, height));
    }
}

void TFormTodoPopup::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // A spontaneous event comes from the window system, as when a minimized window is restored;
    // the reminder is then already running.
    if (Event->spontaneous())
        return;
    setWindowTitle(QStringLiteral("Erinnerung: %1 Aufgaben").arg(m_todos.size()));
    BlinkStep();
    // As the configured interval says; 0 keeps the timer still.
    m_timerBlink->setInterval(ConfigurationInForce()->TodoTimerInterval);
    if (m_timerBlink->interval() > 0)
        m_timerBlink->start();
}

void TFormTodoPopup::hideEvent(QHideEvent* Event) {
    QDialog::hideEvent(Event);
    // Minimizing also hides spontaneously and must leave the reminder suspended and the blinking
    // on.
    if (!Event->spontaneous())
        resumeReminder();
}

// May be called repeatedly, as hideEvent and the destructor both do: the flag lets only the first
// call reach the archive. An archive deleted meanwhile has nulled m_archive and is skipped.
void TFormTodoPopup::resumeReminder() {
    m_timerBlink->stop();
    if (!m_suspended)
        return;
    m_suspended = false;
    if (m_archive)
        m_archive->EnableTodoPopup();
}

void TFormTodoPopup::showPopupLaterMenu(const QPoint& GlobalPos) {
    m_popupLater->popup(GlobalPos);
}

void TFormTodoPopup::BlinkStep() {
    // Stopped during the step and restarted at its end, so a long sound cannot overlap the next
    // step and the interval counts from the end of this one.
    m_timerBlink->stop();
    QApplication::alert(this);
    bool played = false;
    const QString soundFile = ConfigurationInForce()->RemindSoundFile;
    if (!soundFile.isEmpty() && QFileInfo(soundFile).isFile()) {
        // The conditional yields a temporary copy, which the const reference keeps alive until the
        // block ends.
        const SoundPlayer& player = m_player ? m_player : SoundPlayer(PlayWaveFile);
        played = player(soundFile);
    }
    // Reached with no file configured, with a missing file and with a player that reports failure,
    // so each step is audible in some way.
    if (!played) {
        if (m_beeper)
            m_beeper();
        else
            QApplication::beep();
    }
    // Not after the window went while the sound played.
    if (isVisible() && m_timerBlink->interval() > 0)
        m_timerBlink->start();
}

void TFormTodoPopup::postponeAll(int Minutes) {
    if (!m_archive)
        return;
    // Read once, so all the to-dos get the same reminder time.
    const QDateTime hintDate = wallClockPlusMinutes(m_archive->Now(), Minutes);
    // Each row is written on its own: an error stops here and leaves the rows
    // before it postponed.
    for (const DueTodo& todo : std::as_const(m_todos))
        m_archive->PostponeTodo(todo.TodoID, hintDate);
}

void TFormTodoPopup::Postpone(int Minutes) {
    // Must precede accept(), which resumes the reminder through hideEvent; the rows then already
    // carry their new times.
    postponeAll(Minutes);
    accept();
}

void TFormTodoPopup::OpenTodos() {
    QStringList ids;
    for (const DueTodo& todo : std::as_const(m_todos))
        ids.append(QString::number(todo.TodoID));
    postponeAll(kOpenTodosPostponement);
    // To-dos 3 and 8 give "3,8"; with no to-dos, "-1" keeps the list from being empty.
    const QString list = ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(','));
    CreateToDoForms();
    if (TFormToDo* form = FormToDo()) {
        // Set before the form filters or shows. A visible form has to be told to filter again,
        // since show() would do nothing there.
        form->TodoIDList = list;
        if (form->isVisible())
            form->ApplyFilter();
        else
            form->show();
        // A minimized window still counts as visible; clearing just this bit keeps other states
        // such as maximized.
        if (form->isMinimized())
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    }
    accept();
}

void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) {
    FormTodoPopup()->ShowDueTodos(DueTodos, Archive);
}

// Created on first use and kept after closing, so later reminders reuse the same window.
TFormTodoPopup* FormTodoPopup() {
    if (!formTodoPopup())
        formTodoPopup() = new TFormTodoPopup(ToDoMainWindow().Owner);
    return formTodoPopup();
}
