#pragma once

#include <QString>
#include <QStringList>

namespace vxtest {

// The private CUPS server that ctest starts for tests registered with
// vx_require_cups (tests/support/cups-test-server.sh). Reading it points
// CUPS_SERVER of this process at the server's socket, so that neither libcups
// nor the lp tools reach the machine's printers. Client settings (lpoptions)
// stay in a folder of the test.
class CupsTestServer {
public:
    // Fails the test (or skips it outside CI) when no server was started.
    static const CupsTestServer& instance();

    QString socket() const { return m_socket; }
    // The document of a job as the server spooled it (a job still waiting on a
    // disabled queue: finished jobs lose their files).
    QString jobFile(int jobId) const {
        return m_folder + QStringLiteral("/spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0'));
    }
    // A folder the server's queues may print into (file: device URIs).
    QString outputFolder() const { return m_folder + QStringLiteral("/out"); }
    bool ready() const { return !m_socket.isEmpty(); }

    // Adds (or replaces) a queue whose device is the file outputFolder()/<name>.out:
    // from a PPD file, or a raw queue when ppdFile is empty. Extra lpadmin
    // arguments follow. The queue accepts jobs; it is enabled unless told
    // otherwise. Without filters on the machine a finished job leaves that file
    // empty: a test reads a job's document with jobFile() while it waits.
    static void addQueue(const QString& name, const QString& ppdFile, bool enabled = true,
                         const QStringList& extra = {});
    static void removeQueue(const QString& name);
    // Makes a queue the default destination of this test's user (lpoptions),
    // leaving the server's default, which other tests share, alone.
    static void setDefault(const QString& name);
    // Runs a CUPS tool (lp, lpadmin, cupsenable, ipptool) against the server.
    static QString run(const QString& program, const QStringList& arguments);

private:
    CupsTestServer();
    QString m_folder;
    QString m_socket;
    QString m_clientRoot;
};

} // namespace vxtest
