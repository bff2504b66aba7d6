#pragma once

#include <QSize>
#include <QString>

#include <sys/types.h>

namespace vxtest {

// A private X server (Xvfb) for the tests of X11 windows and input. It starts
// before the application object (VX_TEST_MAIN_X11, WidgetTestMain.h), so that
// Qt's xcb platform connects to it; the server picks a free display number
// itself (-displayfd), so tests running at the same time never share one. While
// it runs, DISPLAY names it, QT_QPA_PLATFORM is xcb, the session is no
// Wayland one and no session bus is started for the display. It has no window
// manager (OpenboxSession adds one).
class XvfbServer {
public:
    explicit XvfbServer(const QSize& Screen = QSize(1024, 768));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Xvfb is installed (otherwise the tests skip).
    static bool installed();
    // The running server of this test process, or nullptr.
    static const XvfbServer* instance();
    bool isRunning() const { return m_pid > 0; }
    const QString& display() const { return m_display; } // ":<n>"
    const QString& failure() const { return m_failure; } // why it did not start

private:
    pid_t m_pid = 0;
    QString m_display;
    QString m_failure;
};

} // namespace vxtest
