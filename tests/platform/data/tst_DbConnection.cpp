// Connections on both engines: one test class, the engine chosen by the ctest
// entry (tst_DbConnection_SQLite, tst_DbConnection_MariaDB).
#include "platform/core/MountTable.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbStatement.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/SqlDialect.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <future>
#include <optional>
#include <thread>

#include <sys/resource.h>

Q_DECLARE_METATYPE(DbEngine)
Q_DECLARE_METATYPE(ConnectionSettings)
Q_DECLARE_METATYPE(FieldType)

namespace {

const QString kSecret = QStringLiteral("Geheim-42");

QByteArray jetHeader(const char* name) {
    QByteArray bytes("\x00\x01\x00\x00", 4);
    bytes += QByteArray(name, 15) + QByteArray(1, '\0');
    bytes += QByteArray(2048 - bytes.size(), '\0');
    return bytes;
}

void writeFile(const QString& fileName, const QByteArray& content) {
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(content);
}

// Runs `call` and returns the EDatabaseError it raised; fails when none came.
template <typename Call> EDatabaseError expectDbError(Call call) {
    try {
        call();
    } catch (const EDatabaseError& error) {
        return error;
    }
    QTest::qFail("no EDatabaseError was raised", __FILE__, __LINE__);
    return EDatabaseError(EDatabaseError::Other, -1, QStringLiteral("none"));
}

// Calls one public entry of the connection that reaches its QSqlDatabase.
void useEntry(DbConnection& db, const QString& entry, const QSqlQuery& failed) {
    if (entry == "database")
        db.database();
    else if (entry == "exec")
        db.exec("SELECT 1");
    else if (entry == "execute")
        db.execute("INSERT INTO T (A) VALUES (1)");
    else if (entry == "scalar")
        db.scalar("SELECT 1");
    else if (entry == "beginTransaction")
        db.beginTransaction();
    else if (entry == "commit")
        db.commit();
    else if (entry == "rollback")
        db.rollback();
    else if (entry == "tableNames")
        db.tableNames();
    else if (entry == "tableExists")
        db.tableExists("T");
    else if (entry == "tableFields")
        db.tableFields("T");
    else if (entry == "primaryKey")
        db.primaryKey("T");
    else if (entry == "errorOf")
        db.errorOf(failed, "SELECT X");
}

} // namespace

class TestDbConnection : public QObject {
    Q_OBJECT

private:
    DbEngine m_engine = vxtest::testEngine();
    std::shared_ptr<DbConnection> m_db;
    bool m_lockWaitSeenAtStart = true; // otherThreadWaitedForLock before any case ran

    bool sqlite() const { return m_engine == DbEngine::SQLite; }
    // An auto-numbered key column in each engine's dialect.
    QString autoKey(const QString& name) const {
        return sqlite() ? name + QStringLiteral(" INTEGER PRIMARY KEY")
                        : name + QStringLiteral(" INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY");
    }
    QString textType(int size) const {
        return QStringLiteral("VARCHAR(%1)").arg(size) +
               (sqlite() ? QStringLiteral(" COLLATE NOCASE") : QString());
    }
    int count(const QString& table) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        qInfo("engine: %s", qPrintable(vxtest::engineName(m_engine)));
        // Date-time values must not move with the local time zone.
        qputenv("TZ", "America/New_York");
        tzset();
        m_lockWaitSeenAtStart = DbConnection::otherThreadWaitedForLock(std::chrono::hours(24));
    }

    void init() {
        m_db = DbConnection::open(vxtest::testDatabaseSettings());
        if (!sqlite())
            vxtest::dropAllTables(*m_db);
    }

    void cleanup() { m_db.reset(); }

    // --- connection strings ---------------------------------------------------

    void connectionStringIsParsed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("socket");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        const auto sqliteRow = [](const char* name, const QString& text, const QString& file) {
            QTest::newRow(name) << text << DbEngine::SQLite << file << QString() << 0 << QString()
                                << QString() << QString() << QString();
        };
        sqliteRow("SQLite provider", "Provider=SQLite;Data Source=/srv/archiv/Archiv.vxp",
                  "/srv/archiv/Archiv.vxp");
        sqliteRow("plain path", "/srv/archiv/Typen.apl", "/srv/archiv/Typen.apl");
        sqliteRow("case, blanks, quoted value",
                  " provider = sqlite ; DATA SOURCE = \"/srv/a;b \"\"c\"\".vxp\" ;",
                  "/srv/a;b \"c\".vxp");

        QTest::newRow("MariaDB")
            << "Provider=MariaDB;Server=db01;Port=3307;Database=ARCHIV;User ID=anna;"
               "Password=\"ge;heim\"\"x\""
            << DbEngine::MariaDB << QString() << "db01" << 3307 << QString() << "ARCHIV"
            << "anna"
            << "ge;heim\"x";
        QTest::newRow("MySQL, other key names")
            << "provider=MySQLProv;HOST=db01;Initial Catalog=ARCHIV;UID=anna;PWD=s3cret"
            << DbEngine::MariaDB << QString() << "db01" << 0 << QString() << "ARCHIV"
            << "anna"
            << "s3cret";
        QTest::newRow("socket")
            << "Provider=MariaDB;Socket=/run/mysqld/mysqld.sock;Database=ARCHIV;User=anna"
            << DbEngine::MariaDB << QString() << QString() << 0 << "/run/mysqld/mysqld.sock"
            << "ARCHIV"
            << "anna" << QString();
        QTest::newRow("ODBC driver")
            << "Provider=MSDASQL.1;Driver={MySQL ODBC 5.1 Driver};Server=db01;Database=ARCHIV;"
               "User=anna;Password=s3cret"
            << DbEngine::MariaDB << QString() << "db01" << 0 << QString() << "ARCHIV"
            << "anna"
            << "s3cret";
        QTest::newRow("ODBC in extended properties")
            << "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER={MySQL "
               "ODBC 3.51 Driver};SERVER=db01;PORT=3306;DATABASE=ARCHIV;UID=anna;PWD={s;3}\""
            << DbEngine::MariaDB << QString() << "db01" << 3306 << QString() << "ARCHIV"
            << "anna"
            << "s;3";
    }

    void connectionStringIsParsed() {
        QFETCH(QString, text);
        const ConnectionSettings settings = ConnectionSettings::fromConnectionString(text);
        QFETCH(DbEngine, engine);
        QCOMPARE(settings.engine, engine);
        QTEST(settings.fileName, "fileName");
        QTEST(settings.host, "host");
        QTEST(settings.port, "port");
        QTEST(settings.socket, "socket");
        QTEST(settings.database, "database");
        QTEST(settings.user, "user");
        QTEST(settings.password, "password");
    }

    void connectionStringRoundTrips_data() {
        QTest::addColumn<ConnectionSettings>("settings");
        ConnectionSettings file = ConnectionSettings::forFile("/srv/Archiv; \"neu\".vxp");
        QTest::newRow("SQLite file with ; and quotes") << file;
        ConnectionSettings server;
        server.engine = DbEngine::MariaDB;
        server.host = "db01.example.org";
        server.port = 3307;
        server.database = "ARCHIV";
        server.user = "O'Neil";
        server.password = " a;b\"c={d}=e ";
        QTest::newRow("MariaDB with a hostile password") << server;
        ConnectionSettings local = server;
        local.host.clear();
        local.port = 0;
        local.socket = "/tmp/vx test/mysqld.sock";
        local.password = "{x}";
        QTest::newRow("MariaDB over a socket") << local;
    }

    void connectionStringRoundTrips() {
        QFETCH(ConnectionSettings, settings);
        const QString text = settings.connectionString(true);
        const ConnectionSettings read = ConnectionSettings::fromConnectionString(text);
        QCOMPARE(read.engine, settings.engine);
        QCOMPARE(read.fileName, settings.fileName);
        QCOMPARE(read.host, settings.host);
        QCOMPARE(read.port, settings.port);
        QCOMPARE(read.socket, settings.socket);
        QCOMPARE(read.database, settings.database);
        QCOMPARE(read.user, settings.user);
        QCOMPARE(read.password, settings.password);
        // Without the password, the string is the masked one.
        const QString shown = settings.connectionString(false);
        QCOMPARE(shown, MaskPassword(text));
        if (!settings.password.isEmpty())
            QVERIFY(!shown.contains(settings.password));
    }

    void maskPasswordHidesValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("plain") << "Provider=MariaDB;Password=geheim;User ID=a"
                               << "Provider=MariaDB;Password=***;User ID=a";
        QTest::newRow("quoted, any case, blanks") << "x=1; pwd = \"ge;h\"\"eim\";y=2"
                                                  << "x=1; pwd = ***;y=2";
        QTest::newRow("nested ODBC value") << "Extended Properties=\"DRIVER={MySQL};PWD={ge;heim}\""
                                           << "Extended Properties=\"DRIVER={MySQL};PWD=***\"";
        QTest::newRow("in a message, up to the line end") << "Fehler bei Password=ge heim\nZeile 2"
                                                          << "Fehler bei Password=***\nZeile 2";
        QTest::newRow("Jet database password")
            << "Jet OLEDB:Database Password=geheim;Data Source=a.mdb"
            << "Jet OLEDB:Database Password=***;Data Source=a.mdb";
        QTest::newRow("empty password") << "Password=;User=a"
                                        << "Password=;User=a";
        QTest::newRow("no password") << "Die Tabelle DOCUMENT fehlt."
                                     << "Die Tabelle DOCUMENT fehlt.";
        QTest::newRow("blank inside the key") << "Pass word=geheim;User=a"
                                              << "Pass word=***;User=a";
        QTest::newRow("blanks between letters") << "P W D={ge;heim};User=a"
                                                << "P W D=***;User=a";
        QTest::newRow("tabs in the key") << "x=1;\tPass\tword\t=\tgeheim"
                                         << "x=1;\tPass\tword\t=\t***";
        QTest::newRow("blank key in extended properties")
            << "Extended Properties=\"DRIVER={MySQL};P w d=geheim;UID=a\""
            << "Extended Properties=\"DRIVER={MySQL};P w d=***;UID=a\"";
    }

    void maskPasswordHidesValues() {
        QFETCH(QString, text);
        QTEST(MaskPassword(text), "masked");
    }

    // A connection text shown masked and edited: where "***" still stands for
    // the password, the original password comes back.
    void restoreMaskedPassword_data() {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("restored");
        const QString original = QStringLiteral("Server=db;Password=geheim;User=a");
        QTest::newRow("unchanged") << MaskPassword(original) << original << original;
        QTest::newRow("another value edited")
            << "Server=db2;Password=***;User=b" << original << "Server=db2;Password=geheim;User=b";
        QTest::newRow("a new password")
            << "Server=db;Password=neu;User=a" << original << "Server=db;Password=neu;User=a";
        QTest::newRow("password removed") << "Server=db;User=a" << original << "Server=db;User=a";
        QTest::newRow("quoted value") << "pwd = ***;y=2"
                                      << "x=1; pwd = \"ge;h\"\"eim\";y=2"
                                      << "pwd = \"ge;h\"\"eim\";y=2";
        QTest::newRow("no password before") << "Server=db;Password=***"
                                            << "Server=db"
                                            << "Server=db;Password=***";
    }

    void restoreMaskedPassword() {
        QFETCH(QString, edited);
        QFETCH(QString, original);
        QTEST(RestoreMaskedPassword(edited, original), "restored");
    }

    // Whatever the parser reads as a password, masking hides and the file mode
    // sees.
    void passwordsThatTheParserReadsAreMasked_data() {
        QTest::addColumn<QString>("text");
        const QString server = QStringLiteral("Provider=MariaDB;Server=db;");
        QTest::newRow("Password") << server + "Password=" + kSecret;
        QTest::newRow("blank inside") << server + "Pass word=" + kSecret;
        QTest::newRow("P W D") << server + "P W D=" + kSecret;
        QTest::newRow("tabs") << server + "\tP\tWD\t=\t" + kSecret;
        QTest::newRow("no-break space before the value")
            << server + "Pwd=" + QChar(0x00a0) + "\"" + kSecret + ";x\"";
        QTest::newRow("line break inside the key") << server + "Pass\nword=" + kSecret;
        QTest::newRow("extended properties")
            << "Provider=MSDASQL;Extended Properties=\"Driver={MySQL};Server=db;P W\tD={" +
                   kSecret + ";x}\"";
        QTest::newRow("doubled quotes in extended properties")
            << "Provider=MSDASQL;Extended Properties=\"Driver={MySQL};Server=db;Pass word=\"\"" +
                   kSecret + "\"\"\"";
    }

    void passwordsThatTheParserReadsAreMasked() {
        QFETCH(QString, text);
        const ConnectionSettings settings = ConnectionSettings::fromConnectionString(text);
        QVERIFY2(settings.password.contains(kSecret), qPrintable(settings.password));
        QVERIFY2(!MaskPassword(text).contains(kSecret.left(6)), qPrintable(MaskPassword(text)));
        QVERIFY(ConnectionStringHasPassword(text));
    }

    void unsupportedProvidersAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("provider");
        QTest::newRow("SQL Server")
            << "Provider=SQLOLEDB.1;Data Source=srv;Password=" + kSecret << "SQLOLEDB.1";
        QTest::newRow("SQL Native Client")
            << "Provider=SQLNCLI11;Server=srv;PWD=" + kSecret << "SQLNCLI11";
        QTest::newRow("MS OLE DB SQL") << "Provider=MSOLEDBSQL;Server=srv"
                                       << "MSOLEDBSQL";
        QTest::newRow("Sybase ASA")
            << "Provider=ASAProv.90;Data Source=asa;PWD=" + kSecret << "ASAProv.90";
        QTest::newRow("Sybase SA") << "Provider=SAOLEDB.11;Data Source=asa"
                                   << "SAOLEDB.11";
        QTest::newRow("Jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;"
                                "Jet OLEDB:Database Password=" +
                                    kSecret
                             << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("ACE") << "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.accdb"
                             << "Microsoft.ACE.OLEDB.12.0";
        QTest::newRow("Jet under data shaping")
            << "Provider=MSDataShape.1;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"
            << "Microsoft.Jet.OLEDB.4.0";
        QTest::newRow("ODBC to SQL Server")
            << "Provider=MSDASQL;Driver={SQL Server};Server=srv;PWD=" + kSecret << "MSDASQL";
        QTest::newRow("other provider") << "Provider=OraOLEDB.Oracle;Data Source=orcl"
                                        << "OraOLEDB.Oracle";
    }

    void unsupportedProvidersAreRefused() {
        QFETCH(QString, text);
        QFETCH(QString, provider);
        const EDatabaseError error =
            expectDbError([&] { ConnectionSettings::fromConnectionString(text); });
        QCOMPARE(error.kind(), EDatabaseError::Unsupported);
        QVERIFY2(error.message().contains(
                     QStringLiteral("Verbindungen über den Provider \"%1").arg(provider)),
                 qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("werden nicht unterstützt.")));
        QVERIFY(!error.message().contains(kSecret));
    }

    void malformedConnectionStringsAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "  ";
        QTest::newRow("SQLite without a file") << "Provider=SQLite;User ID=a";
        QTest::newRow("port not a number") << "Provider=MariaDB;Port=drei";
        QTest::newRow("open quote") << "Provider=MariaDB;Password=\"" + kSecret;
        QTest::newRow("key without value") << "Provider=MariaDB;Server;Password=" + kSecret;
        QTest::newRow("password cut at a semicolon")
            << "Provider=MariaDB;Password=x;" + kSecret + ";User=a";
        QTest::newRow("port with a password in it")
            << "Provider=MariaDB;Port=" + kSecret + ";Password=" + kSecret;
    }

    void malformedConnectionStringsAreRefused() {
        QFETCH(QString, text);
        const EDatabaseError error =
            expectDbError([&] { ConnectionSettings::fromConnectionString(text); });
        QCOMPARE(error.kind(), EDatabaseError::Other);
        QVERIFY2(error.message().startsWith(QStringLiteral("Die Verbindungszeichenfolge")),
                 qPrintable(error.message()));
        QVERIFY(!error.message().contains(kSecret));
    }

    // --- closing -------------------------------------------------------------------

    void closingClosesForEveryHolder() {
        m_db->exec("CREATE TABLE T (A INTEGER)");
        const std::shared_ptr<DbConnection> other = m_db; // a second holder
        const std::shared_ptr<DbConnection> companion = m_db->openCompanion();
        QCOMPARE(companion->scalar("SELECT COUNT(*) FROM T").toInt(), 0);
        m_db->close();
        m_db->close(); // twice: nothing happens
        QVERIFY(other->isClosed());
        QVERIFY(companion->isClosed());
        for (const auto& holder : {other, companion}) {
            const EDatabaseError error = expectDbError([&] { holder->exec("SELECT 1"); });
            QCOMPARE(error.kind(), EDatabaseError::NotOpen);
            QCOMPARE(error.message(), QStringLiteral("Die Datenbankverbindung wurde geschlossen."));
        }
        QCOMPARE(expectDbError([&] { other->openAnother(); }).kind(), EDatabaseError::NotOpen);
        QVERIFY(!other->inTransaction());
        if (sqlite()) {
            // No descriptor of the process refers to the file any more.
            const QString file = other->settings().fileName;
            const QDir fds(QStringLiteral("/proc/self/fd"));
            for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
                QVERIFY2(QFile::symLinkTarget(fds.filePath(fd)) != file, qPrintable(file));
        }
    }

    // --- SQLite files -----------------------------------------------------------

    void sqliteFilesAreRecognisedByHeader_data() {
        if (!sqlite())
            QSKIP("SQLite files only");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind"); // -1: opens
        QTest::addColumn<QString>("text");
        QTest::newRow("empty file: a new database") << QByteArray() << -1 << QString();
        QTest::newRow("Jet file") << jetHeader("Standard Jet DB")
                                  << int(EDatabaseError::Unsupported)
                                  << "ist eine Access-Datenbank. Access-Datenbanken können hier "
                                     "nicht geöffnet werden.";
        QTest::newRow("ACE file") << jetHeader("Standard ACE DB")
                                  << int(EDatabaseError::Unsupported)
                                  << "ist eine Access-Datenbank.";
        QTest::newRow("text file") << QByteArray("[Database]\nDBDriver=4\n")
                                   << int(EDatabaseError::NotOpen) << "ist keine SQLite-Datenbank.";
        QTest::newRow("short file") << QByteArray("SQLite") << int(EDatabaseError::NotOpen)
                                    << "ist keine SQLite-Datenbank.";
    }

    void sqliteFilesAreRecognisedByHeader() {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QString fileName = QDir::temp().filePath("Archiv.vxp");
        writeFile(fileName, content);
        if (kind < 0) {
            auto db = DbConnection::open(ConnectionSettings::forFile(fileName));
            db->exec("CREATE TABLE T (A INTEGER)");
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(16), QByteArray("SQLite format 3\0", 16));
            return;
        }
        const EDatabaseError error =
            expectDbError([&] { DbConnection::open(ConnectionSettings::forFile(fileName)); });
        QCOMPARE(int(error.kind()), kind);
        QVERIFY2(error.message().contains(QStringLiteral("Die Datei \"%1\" ").arg(fileName)),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(text), qPrintable(error.message()));
        QCOMPARE(QFile(fileName).size(), qint64(content.size())); // left untouched
    }

    void missingFileIsCreatedOnlyWhenAsked() {
        if (!sqlite())
            QSKIP("SQLite files only");
        ConnectionSettings settings = vxtest::newSQLiteSettings();
        settings.createIfMissing = false;
        const EDatabaseError error = expectDbError([&] { DbConnection::open(settings); });
        QCOMPARE(error.kind(), EDatabaseError::NotOpen);
        QCOMPARE(error.message(),
                 QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(settings.fileName));
        QVERIFY(!QFile::exists(settings.fileName));

        settings.createIfMissing = true;
        DbConnection::open(settings)->exec("CREATE TABLE T (A INTEGER)");
        QVERIFY(QFile::exists(settings.fileName));
        // A second connection to it needs no permission to create.
        QVERIFY(m_db->openAnother());
    }

    void walOnlyOnLocalFileSystems() {
        if (!sqlite())
            QSKIP("SQLite files only");
        QCOMPARE(m_db->scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        QCOMPARE(m_db->scalar("PRAGMA foreign_keys").toInt(), 1);
        const MountTable mounts = MountTable::fromMountInfo(
            "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
            "40 22 0:44 / /srv/archiv rw,relatime - nfs4 srv01:/export rw\n"
            "41 22 0:45 / /mnt/share rw,relatime - cifs //srv01/share rw\n");
        QVERIFY(DbConnection::walSuitable("/home/anna/Archiv.vxp", mounts));
        QVERIFY(!DbConnection::walSuitable("/srv/archiv/Archiv.vxp", mounts));
        QVERIFY(!DbConnection::walSuitable("/mnt/share/Typen.apl", mounts));
    }

    void sqliteFileBusyAfterTimeOut() {
        if (!sqlite())
            QSKIP("the SQLite busy time-out");
        m_db->exec("CREATE TABLE T (A INTEGER)");
        m_db->beginTransaction();
        m_db->exec("INSERT INTO T (A) VALUES (1)");
        ConnectionSettings settings = m_db->settings();
        settings.busyTimeoutMs = 100;
        auto second = DbConnection::open(settings);
        const EDatabaseError error =
            expectDbError([&] { second->execute("INSERT INTO T (A) VALUES (2)"); });
        QCOMPARE(error.kind(), EDatabaseError::Busy);
        QVERIFY(error.isRetryable());
        QCOMPARE(error.nativeCode() & 0xff, 5);
        m_db->rollback();
        QCOMPARE(second->execute("INSERT INTO T (A) VALUES (2)"), 1);
    }

    // The second writer waits in the busy handler until the first commits.
    void twoConnectionsOnOneFileWaitForEachOther() {
        if (!sqlite())
            QSKIP("SQLite files only");
        m_db->exec("CREATE TABLE T (A INTEGER)");
        const ConnectionSettings settings = m_db->settings();
        std::promise<void> locked;
        std::promise<void> written;
        std::string failure;
        std::thread writer([&] {
            try {
                auto own = DbConnection::open(settings); // one connection per thread
                own->beginTransaction();
                own->exec("INSERT INTO T (A) VALUES (1)");
                locked.set_value();
                // Hold the write lock while the main thread's insert waits.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                own->commit();
            } catch (const std::exception& error) {
                failure = error.what();
                locked.set_value();
            }
            written.set_value();
        });
        locked.get_future().wait();
        QCOMPARE(m_db->execute("INSERT INTO T (A) VALUES (2)"), 1);
        written.get_future().wait();
        writer.join();
        QCOMPARE(QString::fromStdString(failure), QString());
        QCOMPARE(m_db->scalar("SELECT SUM(A) FROM T").toInt(), 3);
    }

    void bulkWritesSetUpOnlyThisConnection_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("synchronous");
        if (!sqlite()) {
            QTest::newRow("server") << QString() << 0;
            return;
        }
        QTest::newRow("WAL: no flush at each commit") << "wal" << 1;
        QTest::newRow("rollback journal: still a flush") << "delete" << 2;
    }

    // A larger cache, and on a WAL file NORMAL synchronisation, for this
    // connection only; another one to the same file keeps the defaults.
    void bulkWritesSetUpOnlyThisConnection() {
        QFETCH(QString, journal);
        if (!sqlite()) {
            m_db->prepareForBulkWrites();
            m_db->exec("CREATE TABLE T (A INTEGER)");
            QCOMPARE(m_db->execute("INSERT INTO T (A) VALUES (1)"), 1);
            return;
        }
        if (journal != QLatin1String("wal"))
            m_db->exec("PRAGMA journal_mode = " + journal);
        QCOMPARE(m_db->scalar("PRAGMA journal_mode").toString(), journal);
        QVERIFY(m_db->settings().fileName.startsWith(QDir::tempPath() + '/'));
        const QVariant defaultCache = m_db->scalar("PRAGMA cache_size");
        QCOMPARE(m_db->scalar("PRAGMA synchronous").toInt(), 2);

        m_db->prepareForBulkWrites();
        QCOMPARE(m_db->scalar("PRAGMA cache_size").toInt(), -32768);
        QTEST(m_db->scalar("PRAGMA synchronous").toInt(), "synchronous");
        const auto other = m_db->openAnother();
        QCOMPARE(other->scalar("PRAGMA cache_size"), defaultCache);
        QCOMPARE(other->scalar("PRAGMA synchronous").toInt(), 2);
    }

    // A thread whose connection waited for the lock that the main thread holds
    // is seen by the main thread for a while, never by itself.
    void lockWaitOfAnotherThreadIsSeen() {
        if (!sqlite())
            QSKIP("SQLite files only");
        QVERIFY(!m_lockWaitSeenAtStart);
        using namespace std::chrono_literals;
        m_db->exec("CREATE TABLE T (A INTEGER)");
        ConnectionSettings settings = m_db->settings();
        settings.createIfMissing = false;
        settings.busyTimeoutMs = 200;
        m_db->beginTransaction();
        std::optional<EDatabaseError::Kind> refused;
        bool seenByWaiter = true;
        std::string failure;
        std::thread waiter([&] {
            try {
                auto own = DbConnection::open(settings); // opened and let go in this thread
                try {
                    own->beginTransaction();
                    failure = "the lock was free";
                } catch (const EDatabaseError& error) {
                    refused = error.kind();
                }
                seenByWaiter = DbConnection::otherThreadWaitedForLock(1000ms);
            } catch (const std::exception& error) {
                failure = error.what();
            }
        });
        waiter.join();
        const bool seen = DbConnection::otherThreadWaitedForLock(1000ms);
        m_db->rollback();
        QCOMPARE(QString::fromStdString(failure), QString());
        QCOMPARE(refused, std::optional(EDatabaseError::Busy));
        QVERIFY(!seenByWaiter);
        QVERIFY(seen);
        // Only a recent wait counts.
        std::this_thread::sleep_for(30ms);
        QVERIFY(!DbConnection::otherThreadWaitedForLock(10ms));
    }

    // --- threads --------------------------------------------------------------------

    void foreignThreadIsRefused_data() {
        QTest::addColumn<QString>("entry");
        for (const char* entry :
             {"database", "exec", "execute", "scalar", "beginTransaction", "commit", "rollback",
              "tableNames", "tableExists", "tableFields", "primaryKey", "errorOf"})
            QTest::newRow(entry) << QString(entry);
    }

    // Every entry that reaches the QSqlDatabase refuses a foreign thread before
    // it changes anything; the owner goes on as before.
    void foreignThreadIsRefused() {
        QFETCH(QString, entry);
        m_db->exec("CREATE TABLE T (A INTEGER PRIMARY KEY)");
        const bool transaction = entry == "commit" || entry == "rollback";
        if (transaction)
            m_db->beginTransaction();
        QSqlQuery failed(m_db->database());
        failed.exec("SELECT X");
        std::optional<EDatabaseError> refused;
        DbConnection::setForeignThreadAssertion(false);
        std::thread worker([&] {
            try {
                useEntry(*m_db, entry, failed);
            } catch (const EDatabaseError& error) {
                refused = error;
            }
        });
        worker.join();
        DbConnection::setForeignThreadAssertion(true);
        QVERIFY(refused);
        QCOMPARE(refused->kind(), EDatabaseError::Other);
        const ConnectionSettings& settings = m_db->settings();
        const QString database =
            sqlite() ? QString("\"%1\"").arg(settings.fileName)
                     : QString("\"%1\" auf \"%2\"").arg(settings.database, settings.socket);
        QCOMPARE(refused->message(),
                 QString("Die Verbindung zur Datenbank %1 gehört zu einem anderen Thread. Jeder "
                         "Thread muss eine eigene Verbindung öffnen.")
                     .arg(database));
        QCOMPARE(m_db->inTransaction(), transaction);
        if (transaction)
            m_db->rollback();
        QCOMPARE(m_db->execute("INSERT INTO T (A) VALUES (1)"), 1);
        QCOMPARE(count("T"), 1);
    }

    // The rule for threads: each opens its own connection from the settings.
    void openAnotherServesAnotherThread() {
        m_db->exec("CREATE TABLE T (A INTEGER)");
        std::string failure;
        int seen = 0;
        std::thread worker([&] {
            try {
                auto own = m_db->openAnother();
                own->execute("INSERT INTO T (A) VALUES (7)");
                seen = own->scalar("SELECT SUM(A) FROM T").toInt();
            } catch (const std::exception& error) {
                failure = error.what();
            }
        });
        worker.join();
        QCOMPARE(QString::fromStdString(failure), QString());
        QCOMPARE(seen, 7);
        QCOMPARE(m_db->scalar("SELECT SUM(A) FROM T").toInt(), 7);
    }

    // Debug builds stop at once; the case runs itself as a child process and
    // expects it to die at the assertion.
    void foreignThreadStopsAtAssertionInDebugBuilds() {
#ifdef QT_NO_DEBUG
        QSKIP("release builds raise the error only");
#else
        if (qEnvironmentVariableIsSet("VX_FOREIGN_THREAD_CHILD")) {
            std::thread worker([&] { m_db->scalar("SELECT 1"); });
            worker.join();
            QFAIL("the connection was used from a foreign thread");
        }
        if (!sqlite())
            QSKIP("the same on both engines");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VX_FOREIGN_THREAD_CHILD", "1");
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setChildProcessModifier([] {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
        });
        child.start(QCoreApplication::applicationFilePath(), {QTest::currentTestFunction()});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains("used from a thread other than the one that opened it"),
                 qPrintable(output));
#endif
    }

    // --- retries ----------------------------------------------------------------------

    void retryableErrorKinds_data() {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<int>("nativeCode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("retryable");
        if (!sqlite())
            QSKIP("no server needed; runs with SQLite");
        const auto row = [](const char* name, DbEngine engine, int code, EDatabaseError::Kind kind,
                            bool retryable) {
            QTest::newRow(name) << engine << code << int(kind) << retryable;
        };
        row("SQLite busy", DbEngine::SQLite, 5, EDatabaseError::Busy, true);
        row("SQLite locked", DbEngine::SQLite, 6, EDatabaseError::Busy, true);
        row("SQLite busy snapshot", DbEngine::SQLite, 517, EDatabaseError::Busy, true);
        row("SQLite busy recovery", DbEngine::SQLite, 261, EDatabaseError::Busy, true);
        row("SQLite locked shared cache", DbEngine::SQLite, 262, EDatabaseError::Busy, true);
        row("SQLite duplicate key", DbEngine::SQLite, 1555, EDatabaseError::DuplicateKey, false);
        row("SQLite constraint", DbEngine::SQLite, 19, EDatabaseError::Constraint, false);
        row("SQLite misuse", DbEngine::SQLite, 21, EDatabaseError::NotOpen, false);
        row("MariaDB lock wait time-out", DbEngine::MariaDB, 1205, EDatabaseError::Busy, true);
        row("MariaDB deadlock", DbEngine::MariaDB, 1213, EDatabaseError::Deadlock, true);
        row("MariaDB duplicate key", DbEngine::MariaDB, 1062, EDatabaseError::DuplicateKey, false);
        row("MariaDB server gone", DbEngine::MariaDB, 2006, EDatabaseError::LostConnection, false);
        row("MariaDB access denied", DbEngine::MariaDB, 1045, EDatabaseError::NotOpen, false);
        row("MariaDB syntax", DbEngine::MariaDB, 1064, EDatabaseError::Other, false);
    }
    void retryableErrorKinds() {
        QFETCH(DbEngine, engine);
        QFETCH(int, nativeCode);
        const EDatabaseError error =
            EDatabaseError::fromNativeError(engine, nativeCode, "Treibertext");
        QTEST(int(error.kind()), "kind");
        QTEST(error.isRetryable(), "retryable");
    }

    void retryOnBusyTriesBoundedTimes_data() {
        QTest::addColumn<QList<int>>("failures"); // the kinds the tries raise, in order
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("raised"); // the kind that reaches the caller; -1: none
        const int busy = EDatabaseError::Busy;
        QTest::newRow("busy once") << QList<int>{busy} << false << 2 << -1;
        QTest::newRow("deadlock, then busy")
            << QList<int>{EDatabaseError::Deadlock, busy} << false << 3 << -1;
        QTest::newRow("busy on every try")
            << QList<int>{busy, busy, busy, busy} << false << kBusyTries << busy;
        QTest::newRow("duplicate key at once") << QList<int>{EDatabaseError::DuplicateKey} << false
                                               << 1 << int(EDatabaseError::DuplicateKey);
        QTest::newRow("lost connection at once")
            << QList<int>{EDatabaseError::LostConnection} << false << 1
            << int(EDatabaseError::LostConnection);
        QTest::newRow("busy inside a transaction") << QList<int>{busy} << true << 1 << busy;
    }
    void retryOnBusyTriesBoundedTimes() {
        QFETCH(QList<int>, failures);
        QFETCH(bool, inTransaction);
        QFETCH(int, tries);
        QFETCH(int, raised);
        if (inTransaction)
            m_db->beginTransaction();
        int tried = 0;
        int answer = 0;
        std::optional<EDatabaseError> error;
        try {
            answer = retryOnBusy(*m_db, [&] {
                ++tried;
                if (tried <= failures.size())
                    throw EDatabaseError(EDatabaseError::Kind(failures[tried - 1]), tried,
                                         QString("Versuch %1").arg(tried));
                return 42;
            });
        } catch (const EDatabaseError& caught) {
            error = caught;
        }
        if (inTransaction)
            m_db->rollback();
        QCOMPARE(tried, tries);
        QCOMPARE(error ? int(error->kind()) : -1, raised);
        QCOMPARE(answer, error ? 0 : 42);
        if (error) // the last try's own error, unchanged
            QCOMPARE(error->message(), QString("Versuch %1").arg(tries));
    }

    // --- both engines -------------------------------------------------------------

    void boundValuesRoundTripUnchanged_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << "O'Neil";
        QTest::newRow("trailing backslash") << "C:\\Temp\\";
        QTest::newRow("injection") << "'; DROP TABLE T; --";
        QTest::newRow("umlauts") << "Müller, Ärger, Öl, Straße";
        QTest::newRow("4-byte UTF-8") << "Beleg 😀 𝄞 end";
        QTest::newRow("quotes and percent") << "\"50%\" _x_ \\' \\\\";
    }

    void boundValuesRoundTripUnchanged() {
        QFETCH(QString, value);
        m_db->exec("CREATE TABLE T (" + autoKey("ID") + ", NAME " + textType(100) + ")");
        QCOMPARE(m_db->execute("INSERT INTO T (NAME) VALUES (?)", {value}), 1);
        QCOMPARE(m_db->scalar("SELECT NAME FROM T").toString(), value);
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM T WHERE NAME = ?", {value}).toInt(), 1);
        QVERIFY(m_db->tableExists("T"));
        // The quoting helper's form: doubled apostrophes, backslashes as they are.
        QString literal = value;
        literal.replace("'", "''");
        QCOMPARE(m_db->scalar("SELECT '" + literal + "'").toString(), value);
    }

    void backslashIsNoEscapeCharacter() {
        QCOMPARE(m_db->scalar("SELECT 'a\\'").toString(), QStringLiteral("a\\"));
        QCOMPARE(m_db->scalar("SELECT 'a\\nb'").toString(), QStringLiteral("a\\nb"));
        if (!sqlite()) {
            QVERIFY(m_db->scalar("SELECT @@SESSION.sql_mode")
                        .toString()
                        .contains(QStringLiteral("NO_BACKSLASH_ESCAPES")));
            QCOMPARE(m_db->scalar("SELECT @@SESSION.collation_connection").toString(),
                     QLatin1String(SqlDialect::kMariaDbCollation));
        }
    }

    // The server's own sql_mode may be lax; the session makes it strict, so a
    // value too long for its column is refused, not cut.
    void tooLongValueIsRefusedNamingTheField() {
        if (sqlite())
            QSKIP("SQLite keeps what it is given; the data sets check declared lengths");
        const QString globalMode = m_db->scalar("SELECT @@GLOBAL.sql_mode").toString();
        m_db->exec("SET GLOBAL sql_mode = ''");
        std::shared_ptr<DbConnection> lax;
        try {
            lax = DbConnection::open(vxtest::testDatabaseSettings());
        } catch (...) {
            m_db->exec("SET GLOBAL sql_mode = '" + globalMode + "'");
            throw;
        }
        m_db->exec("SET GLOBAL sql_mode = '" + globalMode + "'");
        const QString mode = lax->scalar("SELECT @@SESSION.sql_mode").toString();
        QVERIFY2(mode.contains(QStringLiteral("STRICT_TRANS_TABLES")), qPrintable(mode));
        QVERIFY2(mode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")), qPrintable(mode));
        const int waitSec = (lax->settings().busyTimeoutMs + 999) / 1000;
        QCOMPARE(lax->scalar("SELECT @@SESSION.lock_wait_timeout").toInt(), waitSec);

        lax->exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOTES TEXT)");
        const QString memo(100000, QLatin1Char('x'));
        const EDatabaseError error =
            expectDbError([&] { lax->exec("INSERT INTO T (ID, NOTES) VALUES (1, ?)", {memo}); });
        QCOMPARE(error.kind(), EDatabaseError::Constraint);
        QCOMPARE(error.nativeCode(), 1406);
        QVERIFY2(error.message().startsWith(
                     QStringLiteral("Der Wert für das Feld \"NOTES\" ist zu lang.")),
                 qPrintable(error.message()));
        QCOMPARE(count("T"), 0);
    }

    void likeIgnoresCaseAndHonoursEscape_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("escape"); // empty: no ESCAPE clause
        QTest::addColumn<bool>("matches");
        QTest::newRow("umlauts without case") << "ÄRGER"
                                              << "ärger"
                                              << "" << true;
        QTest::newRow("prefix with umlaut") << "Ölpreis"
                                            << "öL%"
                                            << "" << true;
        QTest::newRow("one character") << "Müller"
                                       << "m_ller"
                                       << "" << true;
        QTest::newRow("4-byte character is one") << "😀x"
                                                 << "_X"
                                                 << "" << true;
        QTest::newRow("different letters") << "Maier"
                                           << "meier"
                                           << "" << false;
        QTest::newRow("runs") << "Rechnung 2024.pdf"
                              << "%ung%.PDF"
                              << "" << true;
        QTest::newRow("run must fit") << "abc"
                                      << "%b"
                                      << "" << false;
        QTest::newRow("escaped percent") << "50%"
                                         << "50\\%"
                                         << "\\" << true;
        QTest::newRow("escaped percent is literal") << "500"
                                                    << "50\\%"
                                                    << "\\" << false;
        QTest::newRow("escaped underscore") << "A_B"
                                            << "a\\_b"
                                            << "\\" << true;
        QTest::newRow("escaped underscore is literal") << "AxB"
                                                       << "a\\_b"
                                                       << "\\" << false;
        QTest::newRow("escaped escape") << "C:\\Temp"
                                        << "c:\\\\%"
                                        << "\\" << true;
        QTest::newRow("other escape character") << "Old%"
                                                << "old!%"
                                                << "!" << true;
    }

    void likeIgnoresCaseAndHonoursEscape() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, escape);
        QFETCH(bool, matches);
        const QString sql = escape.isEmpty() ? QStringLiteral("SELECT ? LIKE ?")
                                             : QStringLiteral("SELECT ? LIKE ? ESCAPE ?");
        QVariantList values{text, pattern};
        if (!escape.isEmpty())
            values.append(escape);
        QCOMPARE(m_db->scalar(sql, values).toInt(), matches ? 1 : 0);
        // The same in a literal condition, as the quoting helper builds them.
        const QString literal =
            QStringLiteral("SELECT '%1' LIKE '%2'").arg(text, pattern) +
            (escape.isEmpty() ? QString() : QStringLiteral(" ESCAPE '%1'").arg(escape));
        QCOMPARE(m_db->scalar(literal).toInt(), matches ? 1 : 0);
    }

    void likeOfNullIsNull() {
        QVERIFY(m_db->scalar("SELECT NULL LIKE 'a'").isNull());
        QVERIFY(m_db->scalar("SELECT 'a' LIKE NULL").isNull());
    }

    void duplicateKeysAndConstraintsAreRecognised_data() {
        QTest::addColumn<QString>("secondInsert");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("sqliteCode");
        QTest::addColumn<int>("mariaDbCode");
        QTest::newRow("primary key") << "INSERT INTO T (ID, NAME, CODE) VALUES (1, 'b', 'Y')"
                                     << int(EDatabaseError::DuplicateKey) << 1555 << 1062;
        QTest::newRow("unique index") << "INSERT INTO T (ID, NAME, CODE) VALUES (2, 'b', 'X')"
                                      << int(EDatabaseError::DuplicateKey) << 2067 << 1062;
        QTest::newRow("not null") << "INSERT INTO T (ID, NAME, CODE) VALUES (3, NULL, 'Z')"
                                  << int(EDatabaseError::Constraint) << 1299 << 1048;
    }

    void duplicateKeysAndConstraintsAreRecognised() {
        QFETCH(QString, secondInsert);
        QFETCH(int, kind);
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME " + textType(10) +
                   " NOT NULL, CODE " + textType(5) + ")");
        m_db->exec("CREATE UNIQUE INDEX T_CODE ON T (CODE)");
        m_db->exec("INSERT INTO T (ID, NAME, CODE) VALUES (1, 'a', 'X')");
        const EDatabaseError error = expectDbError([&] { m_db->exec(secondInsert); });
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.isDuplicateKey(), kind == EDatabaseError::DuplicateKey);
        QFETCH(int, sqliteCode);
        QFETCH(int, mariaDbCode);
        QCOMPARE(error.nativeCode(), sqlite() ? sqliteCode : mariaDbCode);
        QCOMPARE(count("T"), 1);
    }

    void lostConnectionIsRecognised() {
        if (sqlite())
            QSKIP("server connections only");
        const QString id = m_db->scalar("SELECT CONNECTION_ID()").toString();
        auto other = m_db->openAnother();
        QVERIFY(other->scalar("SELECT CONNECTION_ID()").toString() != id);
        other->exec("KILL CONNECTION " + id);
        const EDatabaseError error = expectDbError([&] { m_db->scalar("SELECT 1"); });
        QCOMPARE(error.kind(), EDatabaseError::LostConnection);
        QVERIFY(!error.isRetryable());
    }

    void wrongPasswordNeverShowsIt() {
        if (sqlite())
            QSKIP("server connections only");
        ConnectionSettings settings = m_db->settings();
        settings.password = kSecret + QStringLiteral(";Password=") + kSecret;
        const EDatabaseError error = expectDbError([&] { DbConnection::open(settings); });
        QCOMPARE(error.kind(), EDatabaseError::NotOpen);
        QCOMPARE(error.nativeCode(), 1045);
        QVERIFY2(error.message().startsWith(QStringLiteral("Die Verbindung zur Datenbank")),
                 qPrintable(error.message()));
        QVERIFY(!error.message().contains(kSecret));
        QVERIFY(!QString::fromUtf8(error.what()).contains(kSecret));
    }

    void transactionsCommitAndRollBack() {
        m_db->exec("CREATE TABLE T (A INTEGER)");
        auto other = m_db->openAnother();
        m_db->beginTransaction();
        QVERIFY(m_db->inTransaction());
        m_db->exec("INSERT INTO T (A) VALUES (1)");
        expectDbError([&] { m_db->beginTransaction(); });
        m_db->rollback();
        QVERIFY(!m_db->inTransaction());
        QCOMPARE(count("T"), 0);

        m_db->beginTransaction();
        m_db->exec("INSERT INTO T (A) VALUES (2)");
        QCOMPARE(other->scalar("SELECT COUNT(*) FROM T").toInt(), 0); // not yet visible
        m_db->commit();
        QCOMPARE(other->scalar("SELECT COUNT(*) FROM T").toInt(), 1);
        expectDbError([&] { m_db->commit(); });
    }

    void execReportsRowsAndValues() {
        m_db->exec("CREATE TABLE T (" + autoKey("ID") + ", NAME " + textType(20) + ", N INTEGER)");
        for (int n = 1; n <= 3; ++n)
            m_db->exec("INSERT INTO T (NAME, N) VALUES (?, ?)", {QStringLiteral("n%1").arg(n), n});
        QCOMPARE(m_db->execute("UPDATE T SET N = N + 10 WHERE N >= ?", {2}), 2);
        // Rows that match count even when their values stay the same.
        QCOMPARE(m_db->execute("UPDATE T SET NAME = NAME"), 3);
        QCOMPARE(m_db->scalar("SELECT SUM(N) FROM T").toInt(), 26);
        QVERIFY(m_db->scalar("SELECT NAME FROM T WHERE N = ?", {99}).isNull());
        QVERIFY(m_db->scalar("SELECT NAME FROM T WHERE NAME = ?", {QVariant()}).isNull());
        const EDatabaseError error = expectDbError([&] { m_db->exec("SELECT * FROM MISSING"); });
        QCOMPARE(error.kind(), EDatabaseError::Other);
        QVERIFY2(error.message().contains("SELECT * FROM MISSING"), qPrintable(error.message()));
    }

    void dateTimesAreBoundAsText() {
        m_db->exec("CREATE TABLE T (A DATETIME)");
        // Late in the evening: in UTC it would be the next day.
        const QDateTime moment(QDate(2024, 7, 1), QTime(23, 30, 15));
        m_db->exec("INSERT INTO T (A) VALUES (?)", {moment});
        const QString text = sqlite() ? m_db->scalar("SELECT A FROM T").toString()
                                      : m_db->scalar("SELECT CAST(A AS CHAR) FROM T").toString();
        QCOMPARE(text, QStringLiteral("2024-07-01 23:30:15"));
        QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM T WHERE A < ?",
                              {QDateTime(QDate(2024, 7, 1), QTime(23, 45))})
                     .toInt(),
                 1);
        QCOMPARE(DbConnection::dateTimeFromText(text).toString("yyyy-MM-dd hh:mm:ss"), text);
    }

    // --- prepared statements ------------------------------------------------------

    void statementRunsAgainWithNewValues() {
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME " + textType(20) +
                   ", A DATETIME)");
        DbStatement insert(*m_db, "INSERT INTO T (ID, NAME, A) VALUES (?, ?, ?)");
        DbStatement nameOf(*m_db, "SELECT NAME FROM T WHERE ID = ?");
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(insert.execute({id, QStringLiteral("n%1").arg(id), QVariant()}), 1);
        QCOMPARE(insert.execute({4, QVariant(), QVariant()}), 1);
        for (int id = 3; id >= 1; --id)
            QCOMPARE(nameOf.scalar({id}).toString(), QStringLiteral("n%1").arg(id));
        QVERIFY(nameOf.scalar({4}).isNull());
        QVERIFY(nameOf.scalar({99}).isNull());
        QCOMPARE(count("T"), 4);

        DbStatement update(*m_db, "UPDATE T SET NAME = ? WHERE ID >= ?");
        QCOMPARE(update.execute({QStringLiteral("x"), 2}), 3);
        QCOMPARE(update.execute({QStringLiteral("y"), 9}), 0);
        QCOMPARE(nameOf.scalar({2}).toString(), QStringLiteral("x"));

        // A result left half read does not stand in the way of the next run.
        DbStatement ids(*m_db, "SELECT ID FROM T WHERE ID > ? ORDER BY ID");
        QSqlQuery& first = ids.exec({1});
        QVERIFY(first.next());
        QCOMPARE(first.value(0).toInt(), 2);
        QSqlQuery& second = ids.exec({2});
        QVariantList rest;
        while (second.next())
            rest.append(second.value(0).toInt());
        QCOMPARE(rest, (QVariantList{3, 4}));
        QCOMPARE(ids.sql(), QStringLiteral("SELECT ID FROM T WHERE ID > ? ORDER BY ID"));
    }

    void statementBindsDatesAsTheConnectionDoes() {
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A DATETIME)");
        // Late in the evening: in UTC it would be the next day.
        const QDateTime moment(QDate(2024, 7, 1), QTime(23, 30, 15));
        DbStatement insert(*m_db, "INSERT INTO T (ID, A) VALUES (?, ?)");
        insert.execute({1, moment});
        insert.execute({2, QDate(2024, 7, 2)});
        m_db->exec("INSERT INTO T (ID, A) VALUES (?, ?)", {3, moment});
        const QString text = sqlite() ? "SELECT A FROM T WHERE ID = ?"
                                      : "SELECT CAST(A AS CHAR) FROM T WHERE ID = ?";
        DbStatement textOf(*m_db, text);
        QCOMPARE(textOf.scalar({1}).toString(), QStringLiteral("2024-07-01 23:30:15"));
        QCOMPARE(textOf.scalar({2}).toString(), QStringLiteral("2024-07-02 00:00:00"));
        QCOMPARE(textOf.scalar({3}), textOf.scalar({1}));
        DbStatement before(*m_db, "SELECT COUNT(*) FROM T WHERE A < ?");
        QCOMPARE(before.scalar({QDateTime(QDate(2024, 7, 1), QTime(23, 45))}).toInt(), 2);
        QCOMPARE(before.scalar({QDate(2024, 7, 2)}).toInt(), 2);
        QCOMPARE(before.scalar({QDateTime(QDate(2024, 7, 2), QTime(0, 0, 1))}).toInt(), 3);
    }

    void statementFailuresNameTheirSql() {
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME " + textType(20) + ")");
        // Not prepared before its first run: a wrong statement costs nothing until then.
        DbStatement missing(*m_db, "SELECT NAME FROM MISSING WHERE ID = ?");
        EDatabaseError error = expectDbError([&] { missing.scalar({1}); });
        QVERIFY2(error.message().contains("SELECT NAME FROM MISSING WHERE ID = ?"),
                 qPrintable(error.message()));
        // And again on the next run.
        error = expectDbError([&] { missing.execute({2}); });
        QVERIFY2(error.message().contains("MISSING"), qPrintable(error.message()));

        DbStatement insert(*m_db, "INSERT INTO T (ID, NAME) VALUES (?, ?)");
        QCOMPARE(insert.execute({1, QStringLiteral("a")}), 1);
        error = expectDbError([&] { insert.execute({1, QStringLiteral("b")}); });
        QVERIFY(error.isDuplicateKey());
        QCOMPARE(error.nativeCode(), sqlite() ? 1555 : 1062);
        QVERIFY2(error.message().contains("INSERT INTO T (ID, NAME) VALUES (?, ?)"),
                 qPrintable(error.message()));
        // The statement still runs after a failed run.
        QCOMPARE(insert.execute({2, QStringLiteral("b")}), 1);
        QCOMPARE(count("T"), 2);
    }

    // Rows of integers (the full-text index's) go through SQLite's own
    // binding there: the same rows, counts and errors as through Qt's, also
    // when both kinds of run take turns on one statement.
    void statementOfIntegersRunsAsTheOthers() {
        m_db->exec("CREATE TABLE P (A INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (A, B))");
        DbStatement insert(*m_db, "INSERT INTO P (A, B) VALUES (?, ?), (?, ?)");
        QCOMPARE(insert.executeIntegers({1, 2, 3, 2000000000}), 2);
        QCOMPARE(insert.execute({5, 6, 7, 8}), 2);
        QCOMPARE(insert.executeIntegers({9, 10, -11, 12}), 2);
        EDatabaseError error = expectDbError([&] { insert.executeIntegers({13, 14, 1, 2}); });
        QVERIFY(error.isDuplicateKey());
        QVERIFY2(error.message().contains("INSERT INTO P (A, B) VALUES (?, ?), (?, ?)"),
                 qPrintable(error.message()));
        // Nothing of the failed run stays, and the statement runs again.
        QCOMPARE(count("P"), 6);
        QCOMPARE(insert.executeIntegers({13, 14, 15, 16}), 2);
        QCOMPARE(m_db->scalar("SELECT SUM(B) FROM P").toLongLong(), 2000000068LL);
        QCOMPARE(m_db->scalar("SELECT A FROM P WHERE B = 12").toInt(), -11);

        // Rows that exist already are not counted (the index's pairs).
        DbStatement ignore(
            *m_db, m_db->dialect().insertOrIgnore(QStringLiteral("P"),
                                                  {QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(ignore.executeIntegers({1, 2}), 0);
        QCOMPARE(ignore.executeIntegers({20, 21}), 1);
        QCOMPARE(count("P"), 9);
    }

    // --- the connection's statement cache ---------------------------------------

    // One statement per text, run again with new values; a schema change made
    // on the connection, or its end, puts the cached statements aside.
    void cachedStatementIsKeptUntilTheSchemaChanges() {
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME " + textType(20) + ")");
        const QString insertSql = QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)");
        const QString selectSql = QStringLiteral("SELECT * FROM T WHERE ID = ?");
        const std::shared_ptr<DbStatement> insert = m_db->cachedStatement(insertSql);
        QCOMPARE(insert->execute({1, QStringLiteral("a")}), 1);
        QCOMPARE(m_db->cachedStatement(insertSql).get(), insert.get());
        QCOMPARE(m_db->cachedStatement(insertSql)->execute({2, QStringLiteral("b")}), 1);

        const std::shared_ptr<DbStatement> select = m_db->cachedStatement(selectSql);
        QCOMPARE(select->exec({2}).record().count(), 2);
        select->exec({2}).finish();

        m_db->exec("ALTER TABLE T ADD EXTRA " + textType(10));
        const std::shared_ptr<DbStatement> again = m_db->cachedStatement(selectSql);
        QVERIFY(again.get() != select.get());
        QSqlQuery& row = again->exec({2});
        QVERIFY(row.next());
        QCOMPARE(row.record().count(), 3);
        QCOMPARE(row.value(1).toString(), QStringLiteral("b"));
        row.finish();
        QVERIFY(m_db->cachedStatement(insertSql).get() != insert.get());
    }

    // A text whose statement is still being read gets one of its own, so that
    // neither reader loses its rows.
    void cachedStatementBeingReadIsNotHandedOut() {
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
        for (int id = 1; id <= 3; ++id)
            m_db->exec("INSERT INTO T (ID) VALUES (?)", {id});
        const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID >= ? ORDER BY ID");
        const std::shared_ptr<DbStatement> outer = m_db->cachedStatement(sql);
        QSqlQuery& rows = outer->exec({1});
        QVERIFY(rows.next());
        const std::shared_ptr<DbStatement> inner = m_db->cachedStatement(sql);
        QVERIFY(inner.get() != outer.get());
        QCOMPARE(inner->scalar({3}).toInt(), 3);
        QVariantList rest{rows.value(0)};
        while (rows.next())
            rest.append(rows.value(0));
        QCOMPARE(rest, (QVariantList{1, 2, 3}));
        rows.finish();
        QCOMPARE(m_db->cachedStatement(sql).get(), outer.get());
    }

    // Closing forgets the statements; a connection opened anew prepares its own.
    void cachedStatementEndsWithItsConnection() {
        m_db->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)");
        const QString sql = QStringLiteral("INSERT INTO T (ID) VALUES (?)");
        QCOMPARE(m_db->cachedStatement(sql)->execute({1}), 1);
        const std::shared_ptr<DbConnection> reopened = m_db->openAnother();
        m_db->close();
        QCOMPARE(expectDbError([&] { m_db->cachedStatement(sql); }).kind(),
                 EDatabaseError::NotOpen);
        QCOMPARE(reopened->cachedStatement(sql)->execute({2}), 1);
        QCOMPARE(reopened->scalar("SELECT COUNT(*) FROM T").toInt(), 2);
    }

    void schemaIsIntrospected() {
        m_db->exec(QStringLiteral("CREATE TABLE DOCTEST (%1, NAME %2 NOT NULL, FLAG %3, NOTE %4, "
                                  "COUNTER BIGINT, AMOUNT DOUBLE, CREATED DATETIME, DATA %5, "
                                  "SHORTNO SMALLINT)")
                       .arg(autoKey("DOCID"), textType(40), textType(1),
                            sqlite() ? "TEXT COLLATE NOCASE" : "LONGTEXT",
                            sqlite() ? "BLOB" : "LONGBLOB"));
        const QList<FieldDef> fields = m_db->tableFields("doctest");
        QStringList names;
        for (const FieldDef& field : fields)
            names.append(field.name);
        QCOMPARE(names, QStringList({"DOCID", "NAME", "FLAG", "NOTE", "COUNTER", "AMOUNT",
                                     "CREATED", "DATA", "SHORTNO"}));
        const QList<FieldType> types{FieldType::Integer,  FieldType::String,   FieldType::String,
                                     FieldType::Memo,     FieldType::LargeInt, FieldType::Float,
                                     FieldType::DateTime, FieldType::Blob,     FieldType::Integer};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(fields[i].type, types[i]);
        QCOMPARE(fields[1].size, 40); // characters on both engines, not bytes
        QCOMPARE(fields[2].size, 1);
        QCOMPARE(fields[3].size, 0);
        QVERIFY(fields[0].primaryKey && fields[0].autoIncrement);
        QVERIFY(fields[1].required && !fields[1].primaryKey && !fields[1].autoIncrement);
        QVERIFY(!fields[2].required);
        QCOMPARE(fields[1].declaredType, QStringLiteral("VARCHAR(40)"));
        QCOMPARE(m_db->primaryKey("DocTest"), QStringList{"DOCID"});
    }

    void compositeAndMissingKeys() {
        m_db->exec("CREATE TABLE PAIR (A INTEGER NOT NULL, B " + textType(10) +
                   " NOT NULL, C INTEGER, PRIMARY KEY (B, A))");
        m_db->exec("CREATE TABLE DOCPRTCL (DOCID INTEGER, TEXT " + textType(200) + ")");
        QCOMPARE(m_db->primaryKey("PAIR"), QStringList({"B", "A"}));
        for (const FieldDef& field : m_db->tableFields("PAIR"))
            QVERIFY(!field.autoIncrement);
        QCOMPARE(m_db->primaryKey("DOCPRTCL"), QStringList());
        const EDatabaseError error = expectDbError([&] { m_db->tableFields("NOSUCHTABLE"); });
        QVERIFY(error.message().contains("NOSUCHTABLE"));
    }

    void sqliteDeclaredTypesAreParsed_data() {
        if (!sqlite())
            QSKIP("declared types of SQLite");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("autoIncrement");
        QTest::newRow("VARCHAR") << "VARCHAR(40)" << FieldType::String << 40 << false;
        QTest::newRow("Jet TEXT(n)") << "TEXT(25)" << FieldType::String << 25 << false;
        QTest::newRow("CHAR") << "char(1)" << FieldType::String << 1 << false;
        QTest::newRow("TEXT") << "TEXT" << FieldType::Memo << 0 << false;
        QTest::newRow("MEMO") << "MEMO" << FieldType::Memo << 0 << false;
        QTest::newRow("LONGTEXT") << "LONGTEXT" << FieldType::Memo << 0 << false;
        QTest::newRow("INT") << "INT" << FieldType::Integer << 0 << false;
        QTest::newRow("BYTE") << "BYTE" << FieldType::Integer << 0 << false;
        QTest::newRow("INTEGER PRIMARY KEY")
            << "INTEGER PRIMARY KEY" << FieldType::Integer << 0 << true;
        QTest::newRow("INT PRIMARY KEY is no row id")
            << "INT PRIMARY KEY" << FieldType::Integer << 0 << false;
        QTest::newRow("BIGINT") << "BIGINT" << FieldType::LargeInt << 0 << false;
        QTest::newRow("NUMERIC(10,2)") << "NUMERIC(10,2)" << FieldType::Float << 0 << false;
        QTest::newRow("CURRENCY") << "CURRENCY" << FieldType::Float << 0 << false;
        QTest::newRow("DATE") << "DATE" << FieldType::DateTime << 0 << false;
        QTest::newRow("LONGBLOB") << "LONGBLOB" << FieldType::Blob << 0 << false;
        QTest::newRow("no type") << "" << FieldType::Unknown << 0 << false;
    }

    void sqliteDeclaredTypesAreParsed() {
        QFETCH(QString, declared);
        m_db->exec("CREATE TABLE X (C " + declared + ")");
        const QList<FieldDef> fields = m_db->tableFields("X");
        QCOMPARE(fields.size(), 1);
        QTEST(fields[0].type, "type");
        QTEST(fields[0].size, "size");
        QTEST(fields[0].autoIncrement, "autoIncrement");
    }

    void tableNamesCompareWithoutCase() {
        m_db->exec("CREATE TABLE DOCARCH (DOCID INTEGER NOT NULL PRIMARY KEY)");
        m_db->exec("CREATE TABLE APPL (APPLNAME " + textType(40) + ")");
        QCOMPARE(m_db->tableNames(), QStringList({"APPL", "DOCARCH"}));
        QVERIFY(m_db->tableExists("docarch"));
        QVERIFY(m_db->tableExists("DocArch"));
        QVERIFY(!m_db->tableExists("DOCARC"));
        QVERIFY(!m_db->tableExists("DOCARCH2"));
        QCOMPARE(m_db->tableFields("docarch").size(), 1);
        QCOMPARE(m_db->primaryKey("docarch"), QStringList{"DOCID"});
    }
};

VX_TEST_MAIN(TestDbConnection)
#include "tst_DbConnection.moc"
