/*
 * Times auto-scrolling and the hover check for the transfer controllers and draws the cursors of
 * copy and link drags. Each of the two timers exists once per process and holds one controller at
 * a time, so starting it for another controller takes it from the one before. The controller is
 * held through a guarded pointer, and a tick after its destruction does nothing to it.
 */
#include "mainwindow/dragdrop/TaoDragEngine.h"

#include "mainwindow/dragdrop/TaoController.h"

#include <QDrag>
#include <QPainter>
#include <QPixmap>

TtaoScrollTimer& TtaoScrollTimer::Instance() {
    static TtaoScrollTimer* timer = new TtaoScrollTimer; // lives as long as the process
    return *timer;
}

TtaoScrollTimer::TtaoScrollTimer() {
    connect(&m_timer, &QTimer::timeout, this, &TtaoScrollTimer::Tick);
}

void TtaoScrollTimer::Serve(TtaoController* Controller, int Delay) {
    m_controller = Controller;
    m_firstTick = true;
    m_timer.start(Delay);
}

void TtaoScrollTimer::Release(TtaoController* Controller) {
    // A controller that has already lost the timer to another must not stop it for the new one.
    if (m_controller != Controller)
        return;
    m_timer.stop();
    m_controller = nullptr;
}

void TtaoScrollTimer::Tick() {
    // Null here means that the controller was destroyed without a release.
    if (!m_controller) {
        m_timer.stop();
        return;
    }
    if (m_firstTick) {
        m_firstTick = false;
        // Changing the interval restarts a running QTimer, so the first scroll step comes Delay
        // plus ScrollInterval after Serve().
        m_timer.setInterval(int(m_controller->ScrollInterval));
        return;
    }
    m_controller->AutoScrollTick();
}

TtaoHoverTimer& TtaoHoverTimer::Instance() {
    static TtaoHoverTimer* timer = new TtaoHoverTimer;
    return *timer;
}

TtaoHoverTimer::TtaoHoverTimer() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_controller && m_check)
            m_check();
    });
}

void TtaoHoverTimer::Start(TtaoController* Controller, int Interval, std::function<void()> Check) {
    m_controller = Controller;
    m_check = std::move(Check);
    m_timer.start(Interval);
}

void TtaoHoverTimer::Release(TtaoController* Controller) {
    if (m_controller != Controller)
        return;
    m_timer.stop();
    m_controller = nullptr;
    m_check = nullptr;
}

namespace {

// A small arrow with a badge: a plus for copy, a bent arrow for link.
QPixmap dragCursor(bool Link) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPolygon arrow({{0, 0}, {0, 14}, {4, 10}, {7, 16}, {9, 15}, {6, 9}, {11, 9}});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow);
    painter.setBrush(Qt::white);
    painter.drawRect(12, 12, 11, 11);
    painter.setPen(QPen(Qt::black, 2));
    if (Link) {
        painter.drawLine(15, 20, 20, 15);
        painter.drawLine(16, 15, 20, 15);
        painter.drawLine(20, 15, 20, 19);
    } else {
        painter.drawLine(14, 17, 21, 17);
        painter.drawLine(17, 14, 17, 21);
    }
    return pixmap;
}

} // namespace

void TaoDragCursors::Install(QDrag& Drag) {
    // Drawn at the first call and then kept, because a QPixmap needs the running GUI application.
    static const QPixmap copy = dragCursor(false);
    static const QPixmap link = dragCursor(true);
    Drag.setDragCursor(copy, Qt::CopyAction);
    Drag.setDragCursor(link, Qt::LinkAction);
}
