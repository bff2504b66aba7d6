#pragma once

#include <QProcess>
#include <QString>

namespace vxtest {

// The window manager openbox on the test's X server (XvfbServer): it draws
// the frames and title bars, places, maximises and restores windows, so that
// a window's place and state are what a desktop makes of them. Started by
// Start(), which waits until openbox has taken the screen; ended with the
// object.
class OpenboxSession {
public:
    OpenboxSession() = default;
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // openbox and xprop (x11-utils) are installed.
    static bool installed();
    // False, with Failure() telling why, when openbox did not take the screen
    // within ten seconds.
    bool Start();
    const QString& Failure() const { return m_failure; }

private:
    QProcess m_openbox;
    QString m_failure;
};

} // namespace vxtest
