#pragma once

#include <QLabel>

class QTimer;

// The hint popup of a window: one frameless tool-tip window for short notices
// with its closing timer (2000 ms). While it is shown, an application event
// filter closes it at the first mouse button, key or wheel event, or when the
// application or a window is deactivated, but only once the timer has run
// out, so that a notice stays at least two seconds. Showing it again while it
// is up moves it and restarts the timer; it never stacks.
class HintPopup : public QLabel {
    Q_OBJECT
public:
    static constexpr int MinimumShowMs = 2000;

    // Owner: the window the popup belongs to (it goes with it).
    explicit HintPopup(QWidget* Owner);
    ~HintPopup() override;

    // Shows Text with its top left corner at Pos (screen coordinates), wrapped
    // at MaxWidth pixels (200 when 0), on Colour (the tool-tip colour when
    // invalid).
    void ShowHint(const QString& Text, const QPoint& Pos, const QColor& Colour, int MaxWidth);
    QTimer* ClosingTimer() const { return m_timer; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    QTimer* m_timer = nullptr;
    bool m_filtering = false;
};
