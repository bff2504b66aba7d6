#include "tests/support/CupsTestServer.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestProcess.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace vxtest {

namespace {

QString cupsStateValue(const QByteArray& state, const QByteArray& key) {
    for (const QByteArray& line : state.split('\n')) {
        if (line.startsWith(QByteArray(key + '=')))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

QString cupsProgram(const QString& name) {
    const QString system = QStringLiteral("/usr/sbin/") + name;
    return QFile::exists(system) ? system : name;
}

} // namespace

CupsTestServer::CupsTestServer() {
    QFile state(qEnvironmentVariable("VX_CUPS_TEST_SERVER"));
    if (!state.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = state.readAll();
    m_folder = cupsStateValue(content, "folder");
    m_socket = cupsStateValue(content, "socket");
    if (m_socket.isEmpty())
        return;
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    // Client settings (lpoptions, the default destination of root too) lie in a
    // folder of this test, so that tests running at once do not share them.
    m_clientRoot = TestEnvironment::instance().tempFolder() + QStringLiteral("/cups-client");
    QDir().mkpath(m_clientRoot);
    qputenv("CUPS_SERVERROOT", QFile::encodeName(m_clientRoot));
}

const CupsTestServer& CupsTestServer::instance() {
    static const CupsTestServer server;
    return server;
}

QString CupsTestServer::run(const QString& program, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), instance().socket());
    environment.insert(QStringLiteral("CUPS_SERVERROOT"), instance().m_clientRoot);
    return runTool(cupsProgram(program), arguments, environment);
}

void CupsTestServer::addQueue(const QString& name, const QString& ppdFile, bool enabled,
                              const QStringList& extra) {
    QStringList arguments{QStringLiteral("-p"), name, QStringLiteral("-v"),
                          QStringLiteral("file://") + instance().outputFolder() + '/' + name +
                              QStringLiteral(".out")};
    if (!ppdFile.isEmpty())
        arguments << QStringLiteral("-P") << ppdFile;
    arguments << extra;
    run(QStringLiteral("lpadmin"), arguments);
    run(QStringLiteral("cupsaccept"), {name});
    run(enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), {name});
}

void CupsTestServer::setDefault(const QString& name) {
    run(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
}

void CupsTestServer::removeQueue(const QString& name) {
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

} // namespace vxtest
