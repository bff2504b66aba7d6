#include "tests/support/OpenboxSession.h"

#include "tests/support/TestProcess.h"

#include <QDeadlineTimer>
#include <QTest>

namespace vxtest {

OpenboxSession::~OpenboxSession() {
    if (m_openbox.state() == QProcess::NotRunning)
        return;
    m_openbox.terminate();
    if (!m_openbox.waitForFinished(5000)) {
        m_openbox.kill();
        m_openbox.waitForFinished();
    }
}

bool OpenboxSession::installed() {
    return haveTool(QStringLiteral("openbox")) && haveTool(QStringLiteral("xprop"));
}

// Openbox has taken the screen once the root window names its check window.
bool OpenboxSession::Start() {
    m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_openbox.setStandardOutputFile(QProcess::nullDevice());
    m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_openbox.waitForStarted()) {
        m_failure = QStringLiteral("openbox did not start: ") + m_openbox.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_openbox.state() == QProcess::Running) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        xprop.waitForFinished();
        // The program's own connection hears of the window manager through the
        // root window's properties: its events are processed meanwhile, and once
        // more after, before the first window is made.
        if (xprop.readAllStandardOutput().contains("window id")) {
            QTest::qWait(200);
            return true;
        }
        QTest::qWait(100);
    }
    m_failure = QStringLiteral("openbox did not take the screen");
    return false;
}

} // namespace vxtest
