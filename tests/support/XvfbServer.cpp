#include "tests/support/XvfbServer.h"

#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vxtest {

namespace {

const XvfbServer* g_instance = nullptr;
constexpr int startTimeoutMs = 20000;

// The display number that the server writes on the pipe once it accepts clients.
QByteArray readDisplayNumber(int fd) {
    QByteArray number;
    pollfd waitFor{fd, POLLIN, 0};
    while (!number.endsWith('\n')) {
        if (poll(&waitFor, 1, startTimeoutMs) <= 0)
            return {};
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return {};
        number += c;
    }
    return number.trimmed();
}

} // namespace

bool XvfbServer::installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

const XvfbServer* XvfbServer::instance() {
    return g_instance;
}

XvfbServer::XvfbServer(const QSize& Screen) {
    if (!installed()) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("no pipe");
        return;
    }
    // The child gets the write end without close-on-exec, as a plain descriptor.
    constexpr int childFd = 3;
    const QByteArray log =
        QFile::encodeName(TestEnvironment::instance().tempFolder() + QStringLiteral("/xvfb.log"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const QByteArray screen =
        QByteArray::number(Screen.width()) + 'x' + QByteArray::number(Screen.height()) + "x24";
    std::vector<QByteArray> args = {"Xvfb",      "-displayfd", QByteArray::number(childFd),
                                    "-screen",   "0",          screen,
                                    "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    const QByteArray number = error == 0 ? readDisplayNumber(pipeFds[0]) : QByteArray();
    close(pipeFds[0]);
    if (number.isEmpty()) {
        if (error == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        QFile errors(QFile::decodeName(log));
        m_failure = QStringLiteral("Xvfb did not start: ") +
                    QString::fromLocal8Bit(errors.open(QIODevice::ReadOnly) ? errors.readAll()
                                                                            : QByteArray());
        return;
    }
    m_pid = pid;
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    qunsetenv("XAUTHORITY");
    // Without a session bus of the test's own (SessionBus), libdbus would start
    // one for the display (dbus-launch --autolaunch), outside the private world
    // and left running after the test; an address that leads nowhere stops that.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(TestEnvironment::instance().tempFolder()) +
                    "/no-session-bus");
    g_instance = this;
}

XvfbServer::~XvfbServer() {
    if (g_instance == this)
        g_instance = nullptr;
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

} // namespace vxtest
