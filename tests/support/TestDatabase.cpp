#include "tests/support/TestDatabase.h"

#include "platform/data/SqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include <atomic>

namespace vxtest {

namespace {

[[noreturn]] void giveUp(const QString& problem) {
    qFatal("MariaDB test server not available: %s", qPrintable(problem));
}

// The "key=value" lines that mariadb-test-server.sh writes once the server is ready.
QHash<QString, QString> serverDescription() {
    const QString stateFile = qEnvironmentVariable("VX_MARIADB_TEST_SERVER");
    if (stateFile.isEmpty()) {
        giveUp(QStringLiteral("VX_MARIADB_TEST_SERVER is not set. Run the test through ctest, "
                              "which starts the server (fixture \"MariaDB\")."));
    }
    QFile file(stateFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        giveUp(QStringLiteral("%1 cannot be read (%2). Did the test mariadb_server_start "
                              "fail? Run tests/support/mariadb-test-server.sh start %1 to "
                              "see why.")
                   .arg(stateFile, file.errorString()));
    }
    QHash<QString, QString> values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    if (values.value(QStringLiteral("database")).isEmpty() ||
        values.value(QStringLiteral("socket")).isEmpty()) {
        giveUp(QStringLiteral("%1 describes no ready server (its start did not finish).")
                   .arg(stateFile));
    }
    return values;
}

ConnectionSettings sharedDatabaseSettings() {
    const QHash<QString, QString> server = serverDescription();
    ConnectionSettings settings;
    settings.engine = DbEngine::MariaDB;
    settings.socket = server.value(QStringLiteral("socket"));
    settings.database = server.value(QStringLiteral("database"));
    settings.user = server.value(QStringLiteral("user"));
    settings.password = server.value(QStringLiteral("password"));
    return settings;
}

ConnectionSettings createProcessDatabase() {
    ConnectionSettings settings = sharedDatabaseSettings();
    const QString name =
        QStringLiteral("%1_%2").arg(settings.database).arg(QCoreApplication::applicationPid());
    try {
        auto connection = DbConnection::open(settings);
        connection->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        connection->exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE %2")
                             .arg(name, QLatin1String(SqlDialect::kMariaDbCollation)));
    } catch (const EDatabaseError& error) {
        giveUp(QStringLiteral("the test database %1 cannot be created: %2")
                   .arg(name, error.message()));
    }
    settings.database = name;
    return settings;
}

} // namespace

DbEngine testEngine() {
    const QString name = qEnvironmentVariable("VX_TEST_ENGINE");
    if (name.isEmpty() || name == QLatin1String("SQLite"))
        return DbEngine::SQLite;
    if (name == QLatin1String("MariaDB"))
        return DbEngine::MariaDB;
    qFatal("VX_TEST_ENGINE=%s: unknown engine (SQLite or MariaDB)", qPrintable(name));
}

QString engineName(DbEngine engine) {
    return engine == DbEngine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("MariaDB");
}

ConnectionSettings mariaDbSettings() {
    static const ConnectionSettings settings = createProcessDatabase();
    return settings;
}

ConnectionSettings newSQLiteSettings() {
    static std::atomic<int> counter{0};
    ConnectionSettings settings = ConnectionSettings::forFile(
        QDir::temp().filePath(QStringLiteral("test-%1.vxp").arg(++counter)));
    QFile::remove(settings.fileName);
    settings.createIfMissing = true;
    return settings;
}

ConnectionSettings testDatabaseSettings() {
    return testEngine() == DbEngine::SQLite ? newSQLiteSettings() : mariaDbSettings();
}

void dropAllTables(DbConnection& connection) {
    const bool mariaDb = connection.engine() == DbEngine::MariaDB;
    connection.exec(mariaDb ? QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")
                            : QStringLiteral("PRAGMA foreign_keys = OFF"));
    QSqlQuery views = connection.exec(
        mariaDb ? QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS "
                                 "WHERE TABLE_SCHEMA = DATABASE()")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
    QStringList viewNames;
    while (views.next())
        viewNames.append(views.value(0).toString());
    views.finish();
    for (const QString& view : viewNames)
        connection.exec(QStringLiteral("DROP VIEW ") + connection.dialect().quoteIdentifier(view));
    for (const QString& table : connection.tableNames())
        connection.exec(QStringLiteral("DROP TABLE ") +
                        connection.dialect().quoteIdentifier(table));
    connection.exec(mariaDb ? QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")
                            : QStringLiteral("PRAGMA foreign_keys = ON"));
}

} // namespace vxtest
