/*
 * Shows a notice in a small tool-tip window and decides when it goes away again. ShowHint sizes
 * and places the label, starts the single-shot timer and installs the popup as an event filter on
 * the application. eventFilter then watches the application's events and hides the popup at a
 * closing one once the timer has stopped. hideEvent takes the filter out, however the popup came
 * to be hidden, and m_filtering keeps installing and removing paired.
 */
#include "mainwindow/status/HintPopup.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

constexpr int DefaultMaxWidth = 200;
constexpr int Margin = 4;

bool closesHint(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate:
        return true;
    default:
        return false;
    }
}

} // namespace

HintPopup::HintPopup(QWidget* Owner)
    : QLabel(Owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("HintPopup"));
    setWordWrap(true);
    setMargin(Margin);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerHintPopup"));
    m_timer->setInterval(MinimumShowMs);
    m_timer->setSingleShot(true);
}

HintPopup::~HintPopup() {
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void HintPopup::ShowHint(const QString& Text, const QPoint& Pos, const QColor& Colour,
                         int MaxWidth) {
    setText(Text);
    QPalette colours = palette();
    const QColor background =
        Colour.isValid() ? Colour : QApplication::palette().color(QPalette::ToolTipBase);
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(colours);

    const int maxWidth = MaxWidth > 0 ? MaxWidth : DefaultMaxWidth;
    const QRect textRect =
        fontMetrics().boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap, Text);
    // Margin and frame lie on both sides of the text, so the fixed size grows by twice their sum:
    // with a frame width of 1 that is 2 * (4 + 1) = 10 pixels.
    const int frame = 2 * (Margin + frameWidth());
    setFixedSize(textRect.width() + frame, textRect.height() + frame);
    move(Pos);

    m_timer->start();
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    show();
    raise();
}

void HintPopup::hideEvent(QHideEvent* Event) {
    QLabel::hideEvent(Event);
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
}

bool HintPopup::eventFilter(QObject* Watched, QEvent* Event) {
    // The timer's end closes nothing by itself; a running timer just blocks the closing. The event
    // is passed on, so the click or key still reaches its target.
    if (closesHint(Event->type()) && !m_timer->isActive() && isVisible())
        hide();
    return QLabel::eventFilter(Watched, Event);
}
