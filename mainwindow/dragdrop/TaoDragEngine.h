#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>

class QDrag;
class TtaoController;

// The process-wide auto-scroll timer: it serves one controller at a time. The
// first tick after ScrollDelay only switches to ScrollInterval; every later
// tick scrolls the served controller one step. Tick() is what the timer runs,
// so that a test can drive it step by step.
class TtaoScrollTimer : public QObject {
    Q_OBJECT
public:
    static TtaoScrollTimer& Instance();

    TtaoController* Controller() const { return m_controller; }
    // Serves Controller from now on, first tick after Delay ms.
    void Serve(TtaoController* Controller, int Delay);
    // Stops when it serves Controller.
    void Release(TtaoController* Controller);
    void Tick();

    bool IsActive() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }
    bool FirstTick() const { return m_firstTick; }

private:
    TtaoScrollTimer();

    QTimer m_timer;
    QPointer<TtaoController> m_controller;
    bool m_firstTick = false;
};

// The process-wide hover timer of the pick cursor: one controller at a time,
// restarted by every move of the mouse without a button.
class TtaoHoverTimer : public QObject {
    Q_OBJECT
public:
    static TtaoHoverTimer& Instance();

    void Start(TtaoController* Controller, int Interval, std::function<void()> Check);
    void Release(TtaoController* Controller);

private:
    TtaoHoverTimer();

    QTimer m_timer;
    QPointer<TtaoController> m_controller;
    std::function<void()> m_check;
};

// The drag cursors of copy and link drags (a move shows the desktop's own).
namespace TaoDragCursors {
void Install(QDrag& Drag);
} // namespace TaoDragCursors
