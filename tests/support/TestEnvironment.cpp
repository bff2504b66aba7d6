#include "tests/support/TestEnvironment.h"

#include "platform/core/RegistryHive.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <stdexcept>

namespace vxtest {

namespace {
const TestEnvironment* g_instance = nullptr;

void setEnv(const char* name, const QString& value) {
    qputenv(name, QFile::encodeName(value));
}

QString makePrivateRoot() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/zadarud-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the private test folder");
    return QFile::decodeName(pattern);
}
} // namespace

TestEnvironment::TestEnvironment()
    : m_root(makePrivateRoot()) {
    const QString folders[] = {home(),
                               configHome(),
                               dataHome(),
                               tempFolder(),
                               machineFolder(),
                               m_root + "/home/.cache",
                               m_root + "/home/.local/state",
                               m_root + "/runtime"};
    for (const QString& folder : folders)
        QDir().mkpath(folder);
    QFile::setPermissions(m_root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    setEnv("HOME", home());
    setEnv("XDG_CONFIG_HOME", configHome());
    setEnv("XDG_DATA_HOME", dataHome());
    setEnv("XDG_CACHE_HOME", m_root + "/home/.cache");
    setEnv("XDG_STATE_HOME", m_root + "/home/.local/state");
    setEnv("XDG_RUNTIME_DIR", m_root + "/runtime");
    setEnv("TMPDIR", tempFolder());
    setEnv("ZADARUD_MACHINE_DIR", machineFolder());
    qunsetenv("ZADARUD_MACHINE_HIVE");
    qunsetenv("ZADARUD_USER_HIVE");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    resetRegistryHives();
    g_instance = this;
}

TestEnvironment::~TestEnvironment() {
    g_instance = nullptr;
    if (qEnvironmentVariableIsEmpty("ZADARUD_KEEP_TEST_FOLDER"))
        QDir(m_root).removeRecursively();
}

const TestEnvironment& TestEnvironment::instance() {
    Q_ASSERT(g_instance);
    return *g_instance;
}

QString TestEnvironment::home() const {
    return m_root + "/home";
}
QString TestEnvironment::configHome() const {
    return m_root + "/home/.config";
}
QString TestEnvironment::dataHome() const {
    return m_root + "/home/.local/share";
}
QString TestEnvironment::tempFolder() const {
    return m_root + "/tmp";
}
QString TestEnvironment::machineFolder() const {
    return m_root + "/machine";
}

void TestEnvironment::clearRegistry() {
    QFile::remove(userHive().filePath());
    QFile::remove(machineHive().filePath());
    resetRegistryHives();
}

} // namespace vxtest
