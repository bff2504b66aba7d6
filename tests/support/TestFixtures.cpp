#include "tests/support/TestFixtures.h"

#include "platform/core/RegistryHive.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

namespace vxtest {

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool copyProgram(const QString& program, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QFile::copy(program, path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fileText(const QString& path) {
    return QString::fromUtf8(fileContent(path));
}

QString loggedText(const QString& message) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r|\n|\r"));
    return message.split(lineBreak).join(QStringLiteral("\r\n    "));
}

unsigned fileMode(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

bool setFileMode(const QString& path, unsigned mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

QString fixtureFolder() {
    return environment().tempFolder() + QStringLiteral("/fixture");
}

IniFile iniOf(const QString& text) {
    IniFile ini;
    ini.setText(text);
    return ini;
}

void EnvironmentOverride::set(const char* name, const QString& value) {
    if (!m_saved.contains(name))
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                             : std::nullopt);
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
    resetRegistryHives();
}

EnvironmentOverride::~EnvironmentOverride() {
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    resetRegistryHives();
}

UnwritableMachineHive::UnwritableMachineHive() {
    const QString blocker = TestEnvironment::instance().tempFolder() + QStringLiteral("/blocker");
    writeFile(blocker, "not a folder");
    m_environment.set("ZADARUD_MACHINE_HIVE", blocker + QStringLiteral("/machine.reg"));
}

void runSqliteStatements(const QString& file, const QStringList& statements) {
    const QString name = QStringLiteral("vxtest-statements");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + u": " + sql));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString sqliteValues(const QString& file, const QString& sql) {
    const QString name = QStringLiteral("vxtest-values");
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql))
                while (query.next())
                    rows << query.value(0).toString();
            else
                rows << QStringLiteral("-1");
            db.close();
        } else {
            rows << QStringLiteral("-1");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows.join(QLatin1Char('|'));
}

} // namespace vxtest
