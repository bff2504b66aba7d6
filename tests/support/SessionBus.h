#pragma once

#include <QProcess>
#include <QString>

namespace vxtest {

// A private D-Bus session bus for one test executable: no service activation,
// so only the fakes a test registers serve on it. Sets DBUS_SESSION_BUS_ADDRESS
// while it runs; stopped when destroyed.
class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Starts dbus-daemon; false when it cannot run.
    bool start();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace vxtest
