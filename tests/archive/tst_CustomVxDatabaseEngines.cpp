/*
 * Runs TCustomVxDatabase against whichever engine vxtest::testEngine() reports. A typical test
 * lets connectionFile() empty the test database and write its settings to a new .vxcs file, hands
 * that file to SetDatabaseName(), calls Connect(), and then checks the component's answers, partly
 * against statements sent through its raw Connection(). init() resets the scripted UI and the
 * program configuration before each test, so no test depends on what an earlier one left there.
 * The login and CreateDatabase tests need a server and skip themselves on SQLite.
 */
#include "archive/ConnectionFile.h"
#include "archive/CustomVxDatabase.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/IniFile.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// The component on both engines, opened through a connection file: connect,
// transactions, DBOPTION, the bound-value helpers and CreateDatabase.
class TestCustomVxDatabaseEngines : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Numbers the connection files. m_dir outlives the single tests, so a fixed name would make
    // each test overwrite the file before it.
    int m_counter = 0;

    bool onMariaDb() const { return vxtest::testEngine() == DbEngine::MariaDB; }

    // A connection file for a database of the test engine; the SQLite file or
    // the server database exists and is empty.
    QString connectionFileFor(ConnectionSettings settings, bool loginPrompt = false) {
        // Needs the real credentials, so it must run before the login prompt case clears them.
        vxtest::dropAllTables(*DbConnection::open(settings));
        if (loginPrompt) {
            // Settings came in by value, so the caller still has the user and password it needs to
            // script the login answer.
            settings.user.clear();
            settings.password.clear();
        }
        const QString file = m_dir.filePath(QStringLiteral("db%1.vxcs").arg(++m_counter));
        // The dbDriver written is 0 for either engine, so the differing kinds expected in
        // testConnectFindsKindAndTransactions cannot come from the file. A failure ends the
        // program through qFatal, because QVERIFY returns without a value and cannot be used in a
        // function that returns a QString.
        if (!WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                        .caption = QStringLiteral("Test"),
                                        .loginPrompt = loginPrompt,
                                        .lockType = 0,
                                        .dbDriver = 0}))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    QString connectionFile() { return connectionFileFor(vxtest::testDatabaseSettings()); }

private Q_SLOTS:
    void init() {
        vxtest::scriptedUi().clear();
        program().SetConfiguration(std::make_shared<TConfiguration>(false));
    }

    void testConnectFindsKindAndTransactions() {
        TCustomVxDatabase db;
        db.SetDatabaseName(connectionFile());
        db.Connect();
        QCOMPARE(db.DBDriver(), onMariaDb() ? int(dbkMySql) : int(dbkFile));
        QVERIFY(db.SupportsTransactions());
        QVERIFY(db.UpdateCriteria());
        QCOMPARE(db.Connection()->engine(), vxtest::testEngine());
        QVERIFY(!db.GetProviderInfo().contains(QStringLiteral("Password")));
    }

    void testRolledBackWorkLeavesNothing() {
        TCustomVxDatabase db;
        db.SetDatabaseName(connectionFile());
        db.Connect();
        auto c = db.Connection();
        // Created outside the transaction: MariaDB commits implicitly on CREATE TABLE, which would
        // end an open transaction and leave the rollback nothing to undo.
        c->exec(QStringLiteral("CREATE TABLE PROBE (ID INT PRIMARY KEY)"));
        c->beginTransaction();
        c->exec(QStringLiteral("INSERT INTO PROBE VALUES (1)"));
        c->rollback();
        // A second transaction on the same connection shows that the rollback left it usable. The
        // different ID tells the two inserts apart: only 2 may remain.
        c->beginTransaction();
        c->exec(QStringLiteral("INSERT INTO PROBE VALUES (2)"));
        c->commit();
        QStringList ids;
        db.GetFieldValues(QStringLiteral("PROBE"), QStringLiteral("ID"), {}, ids);
        QCOMPARE(ids, QStringList{QStringLiteral("2")});
    }

    void testDBOptionsRoundTrip() {
        TCustomVxDatabase db;
        db.SetDatabaseName(connectionFile());
        db.Connect();
        db.CreateTableDBOption();
        QVERIFY(db.TableExists(QStringLiteral("dboption")));
        QCOMPARE(db.GetDBOption(QStringLiteral("IsVXP")), QStringLiteral("F"));
        db.SetDBOption(QStringLiteral("SyncSource"), QStringLiteral("C:\\a'b\\"));
        db.SetDBOption(QStringLiteral("Document.DefaultFileName"), QStringLiteral("{Doc:DocNo}"));
        // Setting the same option again must replace its value. The name query below finds
        // SyncSource once, so no second row was added.
        db.SetDBOption(QStringLiteral("SyncSource"), QStringLiteral("\\\\srv\\x'"));
        QCOMPARE(db.GetDBOption(QStringLiteral("syncsource")), QStringLiteral("\\\\srv\\x'"));
        QStringList names;
        db.GetFieldValues(QStringLiteral("DBOPTION"), QStringLiteral("OPTNAME"),
                          QStringLiteral("WHERE OPTNAME LIKE ? ORDER BY OPTNAME"),
                          {QStringLiteral("S%")}, names);
        QCOMPARE(names, QStringList{QStringLiteral("SyncSource")});
        IniFile ini;
        QVERIFY(db.ExportDBOptions(ini));
        // The dot splits the name into section and key: Document.DefaultFileName becomes
        // DefaultFileName under [Document]. SyncSource has no dot and does not appear in the
        // export.
        QCOMPARE(ini.text(), QStringLiteral("[Document]\nDefaultFileName={Doc:DocNo}\n"));
        QCOMPARE(db.DeleteRecordsByValue(QStringLiteral("DBOPTION"), QStringLiteral("OPTNAME"),
                                         QStringLiteral("SyncSource")),
                 1);
        // QString() also compares equal to an empty string, so this does not tell a missing option
        // from an empty one.
        QCOMPARE(db.GetDBOption(QStringLiteral("SyncSource")), QString());
    }

    void testGetFieldMaxSizeCountsCharacters() {
        TCustomVxDatabase db;
        db.SetDatabaseName(connectionFile());
        db.Connect();
        auto c = db.Connection();
        c->exec(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INT PRIMARY KEY, ") +
                ColumnDefinition(QStringLiteral("NAME"), ftString, 40, true,
                                 kindOfEngine(vxtest::testEngine())) +
                QLatin1Char(')'));
        // The emoji is one character but two UTF-16 units and four UTF-8 bytes. Forty of them are
        // 80 units or 160 bytes, so only a count of characters gives the expected 40.
        c->exec(QStringLiteral("INSERT INTO DOCUMENT VALUES (1, ?), (2, ?)"),
                {QStringLiteral("\U0001F600").repeated(40), QStringLiteral("Ärger")});
        // The first three lines of the result are skipped. DOCID = 1 is a length, not a value: the
        // largest id is 2, but both ids have one digit.
        QCOMPARE(db.GetFieldMaxSize(QStringLiteral("DOCUMENT")).mid(3),
                 (QStringList{QStringLiteral("DOCID = 1"), QStringLiteral("NAME = 40")}));
    }

    void testLoginIsAskedOnce() {
        if (!onMariaDb())
            QSKIP("SQLite files have no login");
        const ConnectionSettings server = vxtest::mariaDbSettings();
        TCustomVxDatabase db;
        db.SetDatabaseName(connectionFileFor(server, true));
        auto& ui = vxtest::scriptedUi();
        ui.answerNextLogin(server.user, server.password);
        db.Connect();
        // Connecting again must reuse the login given the first time; another prompt would raise
        // the request count to 2.
        db.CloseConnection();
        db.Connect();
        QVERIFY(db.IsConnected());
        QCOMPARE(ui.loginRequests().size(), 1);
        QCOMPARE(ui.loginRequests().first().userName, QString());
    }

    void testCreateDatabaseOnTheServer() {
        if (!onMariaDb())
            QSKIP("the SQLite file is created by the file tests");
        ConnectionSettings settings = vxtest::mariaDbSettings();
        // The process id keeps test runs on the same server apart; process 4711 would use
        // vxneu_4711.
        const QString name = QStringLiteral("vxneu_%1").arg(QCoreApplication::applicationPid());
        // Opened before settings.database changes, since the new database does not exist yet. For
        // the same reason connectionFileFor() is no use here: it opens the database first.
        auto admin = DbConnection::open(settings);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        settings.database = name;
        const QString file = m_dir.filePath(QStringLiteral("neu.vxcs"));
        QVERIFY(WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                           .caption = QStringLiteral("Neu"),
                                           .lockType = 0,
                                           .dbDriver = 4}));
        TCustomVxDatabase db;
        db.SetDatabaseName(file);
        // Connecting to a missing database must fail rather than create it.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.Connect());
        QVERIFY(db.CreateDatabase());
        // CreateDatabase() leaves the component unconnected, so Connect() has to follow before any
        // table work.
        QVERIFY(!db.IsConnected());
        db.Connect();
        db.CreateTableDBOption();
        QCOMPARE(db.GetTableNames(), QStringList{QStringLiteral("DBOPTION")});
        // Asked through admin, which is attached to another database; information_schema covers
        // the whole server.
        QCOMPARE(admin
                     ->scalar(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM "
                                             "information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
                              {name})
                     .toString(),
                 QStringLiteral("utf8mb4"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.CreateDatabase()); // exists already
        db.CloseConnection();
        admin->exec(QStringLiteral("DROP DATABASE `%1`").arg(name));
    }
};

VX_TEST_MAIN(TestCustomVxDatabaseEngines)
#include "tst_CustomVxDatabaseEngines.moc"
