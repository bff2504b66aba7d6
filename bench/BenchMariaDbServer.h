/*
 * Runs a shell script to start the server, then turns the key=value lines of the state file it
 * leaves in the given folder into connection settings. The same file name goes to the script for
 * the stop, so the folder must outlive this object.
 */
#pragma once

// The tests' private MariaDB server for the benchmark programs: started
// through the tests' script and stopped when the object goes. Raises
// Exception when the server does not come up.

#include "platform/core/Exception.h"
#include "platform/data/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>

class BenchMariaDbServer {
public:
    explicit BenchMariaDbServer(const QString& folder)
        : m_state(QDir(folder).filePath(QStringLiteral("mariadb.state"))) {}
    ~BenchMariaDbServer() {
        if (m_started)
            runScript(QStringLiteral("stop"));
    }
    // A copy would stop the same server a second time.
    BenchMariaDbServer(const BenchMariaDbServer&) = delete;
    BenchMariaDbServer& operator=(const BenchMariaDbServer&) = delete;

    ConnectionSettings start() {
        // Set before the script runs, so that a start that fails halfway is also followed by a
        // stop.
        m_started = true;
        if (!runScript(QStringLiteral("start")))
            throw Exception(QStringLiteral("the MariaDB test server did not start"));
        QFile file(m_state);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("%1 cannot be read").arg(m_state));
        QHash<QString, QString> values;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Skips lines without a key. Only the first equals sign separates: "socket=/tmp/a=b"
            // gives the value "/tmp/a=b".
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1));
        }
        ConnectionSettings settings;
        settings.engine = DbEngine::MariaDB;
        settings.socket = values.value(QStringLiteral("socket"));
        settings.database = values.value(QStringLiteral("database"));
        settings.user = values.value(QStringLiteral("user"));
        settings.password = values.value(QStringLiteral("password"));
        // User and password may be empty; without a socket or database there is nothing to connect
        // to.
        if (settings.socket.isEmpty() || settings.database.isEmpty())
            throw Exception(QStringLiteral("%1 describes no ready server").arg(m_state));
        return settings;
    }

private:
    QString m_state;
    bool m_started = false;

    bool runScript(const QString& command) const {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(VX_SOURCE_DIR "/tests/support/mariadb-test-server.sh"),
                      command, m_state});
        // Waits at most 180 seconds; a script that cannot be started, crashes or ends with another
        // code than 0 counts as failed.
        return script.waitForFinished(180000) && script.exitStatus() == QProcess::NormalExit &&
               script.exitCode() == 0;
    }
};
