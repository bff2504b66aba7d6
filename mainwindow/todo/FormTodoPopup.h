#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class TVxArchive;
class VxDataSet;

// "Erinnerung: %d Aufgaben": the to-dos whose reminders have fallen due,
// three at a time (type, date, name), with the blink step at every reminder
// interval (the task-bar flash and the reminder sound or a beep), the nine
// postponements of "Erneut erinnern" and "Aufgaben öffnen".
//
// It opens window-modal and returns at once, on a snapshot of the due rows:
// the archive's reminder query is closed again when its handler returns.
// While it is open the archive's reminder stays suspended; postponing writes
// each to-do's HINTDATE by its TODOID. Closing it by its close box changes
// nothing, so the same to-dos come back at the next reminder.
class TFormTodoPopup : public QDialog {
    Q_OBJECT
public:
    // A due to-do as the window shows it.
    struct DueTodo {
        int TodoID = 0;
        QString TodoType;
        QDateTime TodoDate;
        QString TodoName;
    };
    // The postponements of the menu: caption and minutes, in menu order.
    struct Postponement {
        const char* Caption;
        int Minutes;
    };
    static const QList<Postponement> Postponements;
    // What the blink step plays; true when the file was played. Tests inject
    // their own; the default plays the wave file (PlayWaveFile).
    using SoundPlayer = std::function<bool(const QString& FileName)>;

    explicit TFormTodoPopup(QWidget* Parent = nullptr);
    ~TFormTodoPopup() override;

    // Reads the due rows of DueTodos, suspends Archive's reminder and opens
    // the window (the show steps: caption, one blink step, the blink timer).
    void ShowDueTodos(VxDataSet& DueTodos, TVxArchive& Archive);
    const QList<DueTodo>& Todos() const { return m_todos; }

    // "in <n>": every shown to-do's reminder falls due Minutes from now;
    // then the window closes.
    void Postpone(int Minutes);
    // "Aufgaben öffnen": postpones every shown to-do by 30 minutes and shows
    // exactly them in the to-do list; then the window closes.
    void OpenTodos();
    // One blink step (TimerBlinkOnTimer).
    void BlinkStep();

    void SetSoundPlayer(SoundPlayer Player) { m_player = std::move(Player); }
    // The beep when no sound file plays; tests count it.
    void SetBeeper(std::function<void()> Beeper) { m_beeper = std::move(Beeper); }

    QTimer* TimerBlink() const { return m_timerBlink; }
    QMenu* PopupLaterMenu() const { return m_popupLater; }
    QListWidget* TodoList() const { return m_list; }

protected:
    // The show steps: caption, one blink step, the blink timer on.
    void showEvent(QShowEvent* Event) override;
    // However the window goes: the blink timer off, the reminder resumed.
    void hideEvent(QHideEvent* Event) override;

private:
    void postponeAll(int Minutes);
    void fillList();
    void showPopupLaterMenu(const QPoint& GlobalPos);
    void resumeReminder();

    QPointer<TVxArchive> m_archive;
    QList<DueTodo> m_todos;
    bool m_suspended = false;
    QListWidget* m_list = nullptr;
    QPushButton* m_btnLater = nullptr;
    QPushButton* m_btnOpen = nullptr;
    QMenu* m_popupLater = nullptr;
    QTimer* m_timerBlink = nullptr;
    SoundPlayer m_player;
    std::function<void()> m_beeper;
};
