/*
 * Drives TCustomVxDatabase through Qt Test slots: a test creates its own component, names a file
 * with SetDatabaseName and then loads settings, connects or creates a database, comparing what the
 * component reports. Connection files are INI texts written to one temporary folder that the tests
 * share, and SQLite archives are real files. The configuration, the scripted login answers and
 * Error.log are process-wide, so init() puts them back before each test function and data row.
 * Slots ending in _data supply the rows for the slot of the same name. Messages are compared with
 * literal German text, so rewording one in the component breaks tests here.
 */
#include "archive/ConnectionFile.h"
#include "archive/CustomVxDatabase.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/IniFile.h"
#include "platform/core/MountTable.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using OptionRows = QList<QStringList>; // OPTNAME, OPTVALUE
// Lets testExportDBOptions_data use a whole list of rows as one column, since QTest stores column
// values through Qt's meta types.
Q_DECLARE_METATYPE(OptionRows)

// The database component on SQLite files and on connection files that are only
// read: kinds, cursor settings, events, the table helpers and DBOPTION (checked
// with the sqlite3 client).
class TestCustomVxDatabase : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files of earlier tests are still there; a new test must
    // choose file names that do not collide.
    QTemporaryDir m_dir;
    // Incremented before use, so the first connection file is c1.vxcs and no later one overwrites
    // it.
    int m_counter = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A new, empty SQLite archive file.
    QString newArchiveFile() {
        // The connection is opened only for its effect on disk and its result is dropped. The file
        // has to exist beforehand because Connect refuses a missing one, as
        // testMissingFileIsNotOpened shows.
        ConnectionSettings settings = vxtest::newSQLiteSettings();
        DbConnection::open(settings);
        return settings.fileName;
    }

    // Stores the text as UTF-8 under a fresh name and returns the path. A failure ends the process
    // through qFatal, because QVERIFY returns without a value and does not fit a function
    // returning QString. The QFile destructor closes the file on return, so the content is
    // complete before a caller loads it.
    QString writeConnectionFile(const QString& text) {
        const QString file = path(QStringLiteral("c%1.vxcs").arg(++m_counter));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file));
        out.write(text.toUtf8());
        return file;
    }

    // Reads the archive through a separate client process, so a check does not rely on the
    // component's own reading. It can see only what has been committed to the file.
    static QString sqlite3(const QString& file, const QString& sql) {
        return vxtest::runTool(QStringLiteral("sqlite3"), {file, sql});
    }

    // Works on a copy of the current configuration, so the common files folder set by init() stays
    // in force. The file must be closed, and AdminIniFile set, before ReadAdminIni runs, and the
    // copy is installed only once it is complete.
    static void useAdminIni(const QString& text, const QString& file) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        auto config = std::make_shared<TConfiguration>(*program().Configuration());
        config->AdminIniFile = file;
        config->ReadAdminIni();
        program().SetConfiguration(config);
    }

private Q_SLOTS:
    // Runs once, before the first test; the per-test state is set up in init().
    void initTestCase() { program().InitializeUserGlobals(); }

    void init() {
        // testLoginIsAskedAgainOnlyAfterAFailure counts login requests from one and relies on an
        // unanswered prompt, so neither requests nor answers may survive from an earlier test.
        vxtest::scriptedUi().clear();
        // Error.log goes to the private common files folder.
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = m_dir.path() + QLatin1Char('/');
        program().SetConfiguration(config);
        // Has to follow SetConfiguration, because the log's location depends on the common files
        // folder set just above. testExportDBOptions searches the whole log for option names, so
        // entries of an earlier row would falsify it.
        QFile::remove(ErrorLogFile());
        // The default for the tests; testCreateTableDBOption sets its own value, which must not
        // leak into the next test.
        program().IsMainProgram = false;
    }

    // ---- Kinds and settings read from connection files

    void testKindAndUpdateCriteria_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("storedLines"); // more [AdoConnection] lines, then sections
        // As the rows show, 1 stands for SQLite and Jet files, 2 for SQL Server, 3 for Sybase, 4
        // for MySQL and MariaDB, and 0 for no recognised kind.
        QTest::addColumn<int>("dbDriver");
        QTest::addColumn<bool>("updateCriteria");
        // Names two providers: MSDataShape as the outer one and Jet as the data provider.
        // Detection must arrive at Jet, because the row with stored 5 expects kind 1 from this
        // string.
        const QString jet =
            QStringLiteral("Provider=MSDataShape.1;Data Provider=Microsoft.Jet.OLEDB.4.0;"
                           "Data Source=C:\\a.mdb");
        QTest::newRow("SQLite, kind detected") << "Provider=SQLite;Data Source=/a.vxp"
                                               << "" << 1 << true;
        // A stored 0 counts as "not stored", so the kind comes from the connection string: MariaDB
        // gives 4.
        QTest::newRow("MariaDB, stored 0 detects") << "Provider=MariaDB;Server=h;Database=d"
                                                   << "[Database]\nDBDriver=0\n"
                                                   << 4 << true;
        QTest::newRow("SQL Server detected") << "Provider=SQLOLEDB.1;Data Source=srv"
                                             << "" << 2 << true;
        QTest::newRow("Sybase: no update criteria") << "Provider=ASAProv.90;Data Source=x"
                                                    << "" << 3 << false;
        QTest::newRow("MySQL: update criteria") << "Provider=MySQLProv;Data Source=x"
                                                << "" << 4 << true;
        // A stored kind that is known replaces detection, and the update criteria follow it: the
        // Jet string alone would give 1 and true, the stored 3 gives 3 and false.
        QTest::newRow("stored 3 wins over a Jet string") << jet << "[Database]\nDBDriver=3\n"
                                                         << 3 << false;
        // 5 and, in the next row, 9 are not known kinds, so both fall back to the connection
        // string, giving 1 for Jet and 4 for MariaDB.
        QTest::newRow("stored 5 detects") << jet << "[Database]\nDBDriver=5\n" << 1 << true;
        QTest::newRow("stored 9 detects") << "Provider=MariaDB;Database=d"
                                          << "[Database]\nDBDriver=9\n"
                                          << 4 << true;
        // There is no Provider item here; the kind has to come from the name inside the Driver
        // item.
        QTest::newRow("ODBC driver for MariaDB opens MariaDB")
            << "Driver={MariaDB ODBC 3.1 Driver};Server=h;Database=d"
            << "" << 4 << true;
        // A string without any key=value item is taken as the path of an SQLite file.
        QTest::newRow("plain path opens SQLite") << "/srv/a.vxp"
                                                 << "" << 1 << true;
        QTest::newRow("empty string") << ""
                                      << "" << 0 << false;
        // An explicit SetUpdateCriteria overrides the default of the kind. This row turns it off
        // for SQLite, where it is normally on, and the next one turns it on for Sybase, where it
        // is normally off.
        QTest::newRow("SetUpdateCriteria 0 on SQLite") << "Provider=SQLite;Data Source=/a.vxp"
                                                       << "SetUpdateCriteria=0\n"
                                                       << 1 << false;
        QTest::newRow("SetUpdateCriteria 1 on Sybase") << "Provider=ASAProv;Data Source=x"
                                                       << "SetUpdateCriteria=1\n"
                                                       << 3 << true;
    }
    void testKindAndUpdateCriteria() {
        QFETCH(QString, connectionString);
        QFETCH(QString, storedLines);
        QFETCH(int, dbDriver);
        QFETCH(bool, updateCriteria);
        TCustomVxDatabase db;
        // The stored lines follow directly after the ConnectionString line. Lines without a
        // section header, such as SetUpdateCriteria=0, therefore belong to [AdoConnection], while
        // others open their own [Database] section.
        db.SetDatabaseName(writeConnectionFile(
            QStringLiteral("[AdoConnection]\nConnectionString=%1\n").arg(connectionString) +
            storedLines));
        // Only the settings are loaded, without connecting. That is why kinds that Connect
        // refuses, such as SQL Server, and servers or files that do not exist can be tested here.
        db.LoadConnectionSettings();
        QCOMPARE(db.DBDriver(), dbDriver);
        QCOMPARE(db.UpdateCriteria(), updateCriteria);
    }

    // The archive is loaded first to bring UpdateCriteria to true. The Sybase string alone would
    // give false, so the value still being true after the second load shows that 7, being neither
    // 0 nor 1, left the earlier value untouched.
    void testUnknownSetUpdateCriteriaKeepsTheValue() {
        TCustomVxDatabase db;
        db.SetDatabaseName(newArchiveFile());
        db.LoadConnectionSettings();
        QVERIFY(db.UpdateCriteria());
        db.SetDatabaseName(writeConnectionFile(
            QStringLiteral("[AdoConnection]\nConnectionString=Provider=ASAProv;Data Source=x\n"
                           "SetUpdateCriteria=7\n")));
        db.LoadConnectionSettings();
        QVERIFY(db.UpdateCriteria());
    }

    // An archive named directly has no connection file, so its connection string is derived from
    // the file name. DatabaseFolder is already valid before the settings are loaded and ends with
    // a slash.
    void testFileDatabaseSettings() {
        TCustomVxDatabase db;
        const QString file = newArchiveFile();
        db.SetDatabaseName(file);
        QCOMPARE(db.DatabaseFolder(), QFileInfo(file).absolutePath() + QLatin1Char('/'));
        db.LoadConnectionSettings();
        QCOMPARE(db.DBDriver(), int(dbkFile));
        QCOMPARE(db.ConnectionString(), MakeJetConnectionString(file));
        QVERIFY(db.DateFormat().isEmpty());
    }

    // Loading settings from a missing file does not throw; it leaves the kind unknown, the string
    // empty and the criteria off. Only Connect reports the missing file as an error.
    void testMissingConnectionFileHasNoKind() {
        TCustomVxDatabase db;
        db.SetDatabaseName(path(QStringLiteral("fehlt.vxcs")));
        db.LoadConnectionSettings();
        QCOMPARE(db.DBDriver(), int(dbkUnknown));
        QVERIFY(!db.UpdateCriteria());
        QVERIFY(db.ConnectionString().isEmpty());
    }

    // The values are spread over three sections of the file. CommandTimeOut=0 must come back as 0,
    // so zero is a value of its own and is not replaced by a default.
    void testOptionsExAndTimeOuts() {
        TCustomVxDatabase db;
        db.SetDatabaseName(writeConnectionFile(QStringLiteral(
            "[AdoConnection]\nConnectionString=Provider=MariaDB;Database=d\nLoginPrompt=1\n"
            "ConnectionTimeOut=5\nCommandTimeOut=0\n[Database]\nDateFormat=yyyy-mm-dd\n"
            "[OptionsEx]\nRequeryAfterPost=1\n")));
        db.LoadConnectionSettings();
        QVERIFY(db.LoginPrompt());
        QCOMPARE(db.ConnectionTimeOut(), 5);
        QCOMPARE(db.CommandTimeOut(), 0);
        QCOMPARE(db.DateFormat(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(db.OptionsEx(), TOptionsEx(oxRequeryAfterPost));
    }

    void testMacroInConnectionString_data() {
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<QString>("expected");
        QTest::newRow("expanded by the handler")
            << true << "Provider=SQLite;Data Source=/srv/a.vxp";
        QTest::newRow("braces stay without handler")
            << false << "Provider=SQLite;Data Source={CommonFiles}a.vxp";
    }
    // OnConvertCmdStr is optional: with a handler the component stores what the handler puts into
    // value, without one the string is kept as it was read, braces included.
    void testMacroInConnectionString() {
        QFETCH(bool, withHandler);
        QFETCH(QString, expected);
        TCustomVxDatabase db;
        QString seen;
        if (withHandler) {
            // The handler must be set before LoadConnectionSettings, which calls it. It gets the
            // unexpanded string in src and returns the result through value.
            db.OnConvertCmdStr = [&](QObject* sender, const QString& src, QString& value) {
                QCOMPARE(sender, &db);
                seen = src;
                // replace() changes its object in place, so it works on a copy of the constant
                // src.
                value =
                    QString(src).replace(QStringLiteral("{CommonFiles}"), QStringLiteral("/srv/"));
            };
        }
        db.SetDatabaseName(writeConnectionFile(QStringLiteral(
            "[AdoConnection]\nConnectionString=Provider=SQLite;Data Source={CommonFiles}a.vxp\n")));
        db.LoadConnectionSettings();
        QCOMPARE(db.ConnectionString(), expected);
        if (withHandler)
            QCOMPARE(seen, QStringLiteral("Provider=SQLite;Data Source={CommonFiles}a.vxp"));
    }

    // ---- Cursor settings

    void testCursorSettings_data() {
        QTest::addColumn<bool>("connectionFile");
        QTest::addColumn<bool>("onNetwork");
        QTest::addColumn<QString>("adminIni");
        // The four numbers are compared in exactly this order, so 0, 2, 3, 1 means location 0,
        // type 2, lock 3 and cache 1.
        QTest::addColumn<QList<int>>("expected"); // location, type, lock, cache
        QTest::newRow("local archive file") << false << false << "" << QList<int>{0, 2, 3, 1};
        // For an archive file, the network drive changes only the lock type, from 3 to 2.
        QTest::newRow("archive file on a network drive")
            << false << true << "" << QList<int>{0, 2, 2, 1};
        // A connection file gets cursor location 1 instead of 0 and keeps lock type 3.
        QTest::newRow("connection file") << true << false << "" << QList<int>{1, 2, 3, 1};
        // Starting from the network defaults 0, 2, 2, 1, only the cache size is replaced, giving
        // 0, 2, 2, 10.
        QTest::newRow("admin.ini names one key: the others keep their defaults")
            << false << true << "[DataBase]\nCacheSize=10\n"
            << QList<int>{0, 2, 2, 10};
        QTest::newRow("admin.ini names every key")
            << false << true
            << "[DataBase]\nCursorLocation=1\nCursorType=3\nLockType=3\nCacheSize=5\n"
            << QList<int>{1, 3, 3, 5};
        QTest::newRow("other admin.ini keys change nothing")
            << false << true << "[DataBase]\nQuoteChar=\"\n"
            << QList<int>{0, 2, 2, 1};
    }
    void testCursorSettings() {
        QFETCH(bool, connectionFile);
        QFETCH(bool, onNetwork);
        QFETCH(QString, adminIni);
        QFETCH(QList<int>, expected);
        // Must run before InitCursorSettings, which takes the [DataBase] values from the program's
        // configuration. Without this call the configuration made by init() applies.
        if (!adminIni.isEmpty())
            useAdminIni(adminIni, path(QStringLiteral("admin.ini")));
        const QString folder = path(QStringLiteral("share"));
        QDir().mkpath(folder);
        // Holds two mountinfo fields, the file system type and the source, which together fill %2
        // after the dash.
        const QString fs =
            onNetwork ? QStringLiteral("nfs4 srv01:/export") : QStringLiteral("ext4 /dev/sdb1");
        // A made-up mount table replaces the machine's own, so no real network share is needed.
        // The root is a local ext4 disk and the share folder is a mount of its own; a file below
        // the folder belongs to that closer mount, not to the root.
        const MountTable mounts =
            MountTable::fromMountInfo(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                     "2 1 0:40 / %1 rw - %2 rw\n")
                                          .arg(folder, fs));
        // ignoreMessage also fails the test if the warning never appears. The warning is therefore
        // required for an archive file on a network drive.
        if (onNetwork && !connectionFile)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Netzlaufwerk")));
        TCustomVxDatabase db;
        db.SetDatabaseName(folder +
                           (connectionFile ? QStringLiteral("/a.vxcs") : QStringLiteral("/a.vxp")));
        // a.vxp and a.vxcs are never created: only the path and its extension matter here.
        db.InitCursorSettings(mounts);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into several macro arguments.
        QCOMPARE((QList<int>{db.CursorLocation(), db.CursorType(), db.LockType(), db.CacheSize()}),
                 expected);
    }

    // InitCursorSettings first sets the connection file defaults 1, 2, 3, 1, then loading lays the
    // stored keys over them. Location, type and cache become 0, 1 and 9, while the lock type,
    // which the file does not name, stays 3. The keys come from both [AdoConnection] and
    // [Database].
    void testConnectionFileCursorKeysWin() {
        TCustomVxDatabase db;
        db.SetDatabaseName(writeConnectionFile(
            QStringLiteral("[AdoConnection]\nConnectionString=Provider=MariaDB\nCursorLocation=0\n"
                           "[Database]\nCursorType=1\nCacheSize=9\n")));
        db.InitCursorSettings(MountTable::fromMountInfo(QString()));
        db.LoadConnectionSettings();
        QCOMPARE((QList<int>{db.CursorLocation(), db.CursorType(), db.LockType(), db.CacheSize()}),
                 (QList<int>{0, 1, 3, 9}));
    }

    // ---- Connect, close, names and events

    void testConnectAndCloseFireTheirEvents() {
        TCustomVxDatabase db;
        QStringList events;
        db.AfterConnect = [&](QObject*) { events << QStringLiteral("connect"); };
        db.AfterCloseConnection = [&](QObject*) { events << QStringLiteral("close"); };
        db.SetDatabaseName(newArchiveFile());
        // Created before there is a connection, this query must be given the component's
        // connection by Connect.
        VxDataSet* early = db.CreateQuery();
        db.Connect();
        // Connecting twice, like closing twice below, must have no further effect: the event list
        // ends with exactly one "connect" and one "close".
        db.Connect();
        QVERIFY(db.IsConnected());
        QVERIFY(db.SupportsTransactions());
        QCOMPARE(early->Connection(), db.Connection());
        early->SetSQL(QStringLiteral("SELECT 1 AS X"));
        early->Open();
        db.CloseConnection();
        db.CloseConnection();
        QVERIFY(!db.IsConnected());
        // The query was left open on purpose; CloseConnection has to close the data sets the
        // component created.
        QVERIFY(!early->Active());
        QCOMPARE(events, (QStringList{QStringLiteral("connect"), QStringLiteral("close")}));
    }

    // The connection is shared, so dropping the component's own reference would leave it open for
    // other holders. CloseConnection must close the connection itself, which the kept pointer and
    // a data set outside the component both have to notice.
    void testCloseConnectionClosesItForEveryHolder() {
        TCustomVxDatabase db;
        const QString file = newArchiveFile();
        db.SetDatabaseName(file);
        db.Connect();
        db.CreateTableDBOption();
        const std::shared_ptr<DbConnection> kept = db.Connection();
        VxDataSet foreign(kept); // not owned by the component
        foreign.SetTableName(QStringLiteral("DBOPTION"));
        foreign.Open();
        db.CloseConnection();
        QVERIFY(kept->isClosed());
        try {
            // Using the closed connection must raise the component's own German message, not an
            // error from the database library.
            kept->scalar(QStringLiteral("SELECT COUNT(*) FROM DBOPTION"));
            QFAIL("a closed connection was used");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Die Datenbankverbindung wurde geschlossen."));
        }
        // Closing a data set whose connection is already gone must not throw; only opening it
        // again does.
        foreign.Close();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, foreign.Open());
        // The file is free: no descriptor of the process refers to it.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
            QVERIFY(QFile::symLinkTarget(fds.filePath(fd)) != QFileInfo(file).absoluteFilePath());
        db.Connect(); // opens anew
        QVERIFY(!db.Connection()->isClosed());
    }

    void testMissingFileIsNotOpened_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("archive file") << "fehlt.vxp";
        QTest::newRow("connection file") << "fehlt.aplcs";
        // The temporary folder itself: the path exists but is not a file, and it is reported with
        // the same message as a missing one.
        QTest::newRow("folder") << ".";
    }
    // The error must quote the path exactly as it was given to SetDatabaseName. A failed Connect
    // leaves the component unconnected and does not fire AfterConnect.
    void testMissingFileIsNotOpened() {
        QFETCH(QString, name);
        TCustomVxDatabase db;
        bool connected = false;
        db.AfterConnect = [&](QObject*) { connected = true; };
        const QString file = path(name);
        db.SetDatabaseName(file);
        try {
            db.Connect();
            QFAIL("Connect opened a missing file");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(file));
        }
        QVERIFY(!db.IsConnected());
        QVERIFY(!connected);
    }

    void testMalformedConnectionFileIsNamed_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("empty string") << "";
        // The quote is never closed, so the value being parsed when the error arises is the
        // password itself. The message must still not repeat it.
        QTest::newRow("open quote") << "Provider=MariaDB;Password=\"Geheim42";
        QTest::newRow("item without =") << "Provider=MariaDB;Server;Password=Geheim42";
        // This provider is recognised as a kind when settings are loaded, yet Connect cannot open
        // it and blames the connection file.
        QTest::newRow("unsupported provider") << "Provider=SQLOLEDB.1;Data Source=srv";
    }
    void testMalformedConnectionFileIsNamed() {
        QFETCH(QString, connectionString);
        const QString file = writeConnectionFile(
            QStringLiteral("[AdoConnection]\nConnectionString=%1\n").arg(connectionString));
        TCustomVxDatabase db;
        db.SetDatabaseName(file);
        try {
            db.Connect();
            QFAIL("a malformed connection file was opened");
        } catch (const EDatabaseError& error) {
            // Only the start is compared because a reason may follow the first sentence. The full
            // message is printed if the check fails.
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Die Verbindungsdatei \"%1\" kann nicht verwendet werden.")
                             .arg(file)),
                     qPrintable(error.message()));
            QVERIFY(!error.message().contains(QStringLiteral("Geheim42")));
        }
        QVERIFY(!db.IsConnected());
    }

    // Setting the same name again is allowed while connected, a different one throws, and after
    // the refusal the old name must still be in place.
    void testRenamingWhileOpenIsRefused() {
        TCustomVxDatabase db;
        const QString file = newArchiveFile();
        db.SetDatabaseName(file);
        db.Connect();
        db.SetDatabaseName(file); // unchanged: nothing happens
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.SetDatabaseName(path(QStringLiteral("b.vxp"))));
        QCOMPARE(db.DatabaseName(), file);
    }

    // The Data Source is a bare file name, which must be resolved against the folder of the
    // connection file and not the current directory. The connection file is therefore written into
    // the archive's own folder.
    void testConnectionFileNamesAFileBesideIt() {
        const QString archive = newArchiveFile();
        const QString file = QFileInfo(archive).absolutePath() + QStringLiteral("/beside.vxcs");
        QVERIFY(WriteConnectionFile(
            file, {.connectionString = QStringLiteral("Provider=SQLite;Data Source=") +
                                       QFileInfo(archive).fileName(),
                   .caption = QStringLiteral("x"),
                   .lockType = 0,
                   .dbDriver = 0}));
        TCustomVxDatabase db;
        db.SetDatabaseName(file);
        db.Connect();
        QCOMPARE(db.Connection()->settings().fileName, archive);
        // The provider comes first and the kind in brackets; a MariaDB string gives "MariaDB
        // (MySQL)" in the next test.
        QCOMPARE(db.GetProviderInfo(), QStringLiteral("SQLite (SQLite)"));
    }

    // ---- Passwords never shown

    void testProviderInfoAndErrorsHideThePassword() {
        TCustomVxDatabase db;
        // The socket path points to nothing inside the temporary folder, so connecting fails
        // locally without any server or network.
        db.SetDatabaseName(writeConnectionFile(
            QStringLiteral(
                "[AdoConnection]\nConnectionString=Provider=MariaDB;Socket=%1;Database=d;"
                "User ID=u;Password=Geheim42\n")
                .arg(path(QStringLiteral("kein.sock")))));
        db.LoadConnectionSettings();
        QCOMPARE(db.GetProviderInfo(), QStringLiteral("MariaDB (MySQL)"));
        try {
            db.Connect();
            QFAIL("connected without a server");
        } catch (const EDatabaseError& error) {
            QVERIFY(!error.message().contains(QStringLiteral("Geheim42")));
        }
    }

    // The first Connect uses the scripted answer and fails for lack of a server. The second must
    // prompt again instead of reusing the failed login, and with no answer left the prompt counts
    // as cancelled. The request count goes from 1 to 2.
    void testLoginIsAskedAgainOnlyAfterAFailure() {
        TCustomVxDatabase db;
        db.SetDatabaseName(
            writeConnectionFile(QStringLiteral("[AdoConnection]\nConnectionString=Provider=MariaDB;"
                                               "Socket=%1;Database=d;User ID=anna\n"
                                               "LoginPrompt=1\n")
                                    .arg(path(QStringLiteral("kein.sock")))));
        auto& ui = vxtest::scriptedUi();
        ui.answerNextLogin(QStringLiteral("anna"), QStringLiteral("falsch"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.Connect());
        QCOMPARE(ui.loginRequests().size(), 1);
        // The name offered in the prompt comes from User ID in the connection string.
        QCOMPARE(ui.loginRequests().first().userName, QStringLiteral("anna"));
        // The caption must not show the raw connection string; its Socket item serves as the
        // marker.
        QVERIFY(!ui.loginRequests().first().caption.contains(QStringLiteral("Socket")));
        try {
            db.Connect(); // cancelled: nothing scripted
            QFAIL("connected without a login");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Die Anmeldung an der Datenbank \"d\" wurde abgebrochen."));
        }
        QCOMPARE(ui.loginRequests().size(), 2);
    }

    // ---- DBOPTION

    void testCreateTableDBOption_data() {
        QTest::addColumn<bool>("mainProgram");
        QTest::newRow("created by the main program") << true;
        QTest::newRow("created elsewhere") << false;
    }
    void testCreateTableDBOption() {
        QFETCH(bool, mainProgram);
        // Has to be set before CreateTableDBOption, which writes the flag into the IsVXP row as T
        // or F.
        program().IsMainProgram = mainProgram;
        TCustomVxDatabase db;
        const QString file = newArchiveFile();
        db.SetDatabaseName(file);
        db.Connect();
        db.CreateTableDBOption();
        // The columns read name, type, not null and primary key, so OPTNAME is a required key of
        // up to 25 characters and OPTVALUE may be null. "notnull" is quoted because it is also an
        // SQL keyword.
        QCOMPARE(sqlite3(file, QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                              "pragma_table_info('DBOPTION') ORDER BY cid")),
                 QStringLiteral("OPTNAME|VARCHAR(25)|1|1\nOPTVALUE|VARCHAR(254)|0|0"));
        // Sorting by rowid returns the rows in the order they were inserted, which the checks by
        // index rely on.
        const QStringList rows =
            sqlite3(file, QStringLiteral("SELECT OPTNAME || '=' || OPTVALUE FROM DBOPTION "
                                         "ORDER BY rowid"))
                .split(QLatin1Char('\n'));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringLiteral("IsVXP=") + (mainProgram ? "T" : "F"));
        QCOMPARE(rows[1], QStringLiteral("ProgramName=") + program().ProgramName);
        QCOMPARE(rows[2], QStringLiteral("ProgramNameSuffix=") + program().ProgramNameSuffix);
        QCOMPARE(rows[3], QStringLiteral("VersionLong=") + program().ProgramVersion);
        // Matches a day.month.year date, any text such as a time, then user and computer. Both
        // names are escaped because they may contain characters with a meaning in a regular
        // expression.
        const QString stamp = QStringLiteral(R"(^TableCreated=\[\d\d\.\d\d\.\d{4}.* %1 an %2\]$)")
                                  .arg(QRegularExpression::escape(program().UserName),
                                       QRegularExpression::escape(program().ComputerName));
        QVERIFY2(QRegularExpression(stamp).match(rows[4]).hasMatch(), qPrintable(rows[4]));
        // A second call must throw and not silently replace the existing table.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.CreateTableDBOption());
    }

    void testSetAndGetDBOption() {
        TCustomVxDatabase db;
        const QString file = newArchiveFile();
        db.SetDatabaseName(file);
        db.Connect();
        // A missing table is an error, whereas a missing option in an existing table is just an
        // empty string.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.GetDBOption(QStringLiteral("LayoutFile")));
        db.CreateTableDBOption();
        QCOMPARE(db.GetDBOption(QStringLiteral("LayoutFile")), QString());
        db.SetDBOption(QStringLiteral("LayoutFile"), QStringLiteral("O'Neil.lay"));
        // Option names ignore case: this call replaces the row written above, including the
        // spelling of its name, so the client finds one row and not two.
        db.SetDBOption(QStringLiteral("layoutfile"), QStringLiteral("Layouts\\Neu.lay"));
        QCOMPARE(sqlite3(file, QStringLiteral("SELECT OPTNAME || '=' || OPTVALUE FROM DBOPTION "
                                              "WHERE OPTNAME LIKE 'layout%'")),
                 QStringLiteral("layoutfile=Layouts\\Neu.lay"));
        QCOMPARE(db.GetDBOption(QStringLiteral("LAYOUTFILE")), QStringLiteral("Layouts\\Neu.lay"));
        // 255 characters exceed the 254 of OPTVALUE, and below, 26 exceed the 25 of OPTNAME.
        // SQLite does not enforce VARCHAR lengths, so the refusal has to come from the code above
        // it.
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError, db.SetDBOption(QStringLiteral("x"), QString(255, QLatin1Char('v'))));
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError, db.SetDBOption(QString(26, QLatin1Char('n')), QStringLiteral("v")));
    }

    void testExportDBOptions_data() {
        QTest::addColumn<OptionRows>("rows");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("iniText");
        // The five rows written by CreateTableDBOption have no point in their names, so nothing is
        // exported and the result is false.
        QTest::newRow("only the creation keys") << OptionRows{} << false << "";
        QTest::newRow("section and key")
            << OptionRows{{"Document.DefaultFilePath", "{OS:MyFiles}\\Dokumente"}} << true
            << "[Document]\nDefaultFilePath={OS:MyFiles}\\Dokumente\n";
        // The name is split at its first point only: View.Grid.Lines becomes section View and key
        // Grid.Lines.
        QTest::newRow("key after the first point")
            << OptionRows{{"View.Grid.Lines", "1"}, {"View.DropDownCount", "12"}} << true
            << "[View]\nGrid.Lines=1\nDropDownCount=12\n";
        // The first two names have an empty section or key, "]" would end the section header
        // early, and "=" would end the key early. The valid fifth row must still be exported.
        QTest::newRow("names that make no ini line are left out")
            << OptionRows{{".NoSection", "x"},
                          {"NoKey.", "x"},
                          {"A]B.c", "x"},
                          {"Sec.k=v", "x"},
                          {"Admin.ErrorMessage", "Bitte melden"}}
            << true << "[Admin]\nErrorMessage=Bitte melden\n";
    }
    void testExportDBOptions() {
        QFETCH(OptionRows, rows);
        QFETCH(bool, found);
        QFETCH(QString, iniText);
        TCustomVxDatabase db;
        db.SetDatabaseName(newArchiveFile());
        db.Connect();
        db.CreateTableDBOption();
        for (const QStringList& row : rows)
            db.SetDBOption(row[0], row[1]);
        IniFile ini;
        QCOMPARE(db.ExportDBOptions(ini), found);
        QCOMPARE(ini.text(), iniText);
        // Without any skipped option there may be no log file; a failed open then counts as an
        // empty log.
        QFile log(ErrorLogFile());
        const QString logged =
            log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        for (const QStringList& row : rows) {
            // Takes everything after the first point: "View.Grid.Lines" gives "Grid.Lines" and
            // "NoKey." gives an empty string, which counts as not exported.
            const QString key = row[0].section(QLatin1Char('.'), 1);
            const bool exported = !key.isEmpty() && iniText.contains(key + QLatin1Char('='));
            // An option is either exported or named in quotation marks in the log, never both and
            // never neither. For "Sec.k=v" the text "k=v=" is not in the INI, so the log must
            // contain the name.
            QCOMPARE(logged.contains(QLatin1Char('"') + row[0] + QLatin1Char('"')), !exported);
        }
    }

    // ---- Table helpers

    void testTableHelpers() {
        TCustomVxDatabase db;
        // Asking before any database is named or connected gives false and does not throw.
        QVERIFY(!db.TableExists(QStringLiteral("DOCARCH")));
        db.SetDatabaseName(newArchiveFile());
        db.Connect();
        auto c = db.Connection();
        c->exec(
            QStringLiteral("CREATE TABLE DOCARCH (DOCID INTEGER PRIMARY KEY, NAME VARCHAR(40))"));
        c->exec(
            QStringLiteral("INSERT INTO DOCARCH VALUES (1, 'Mai'), (2, 'O''Neil'), (3, 'Abel'), "
                           "(4, NULL)"));
        QVERIFY(db.TableExists(QStringLiteral("docarch")));
        QVERIFY(db.GetTableNames().contains(QStringLiteral("DOCARCH")));

        // The old entry must vanish, since GetFieldValues replaces the list and does not append to
        // it. The NULL name arrives as an empty string.
        QStringList names{QStringLiteral("stale")};
        db.GetFieldValues(QStringLiteral("DOCARCH"), QStringLiteral("NAME"),
                          QStringLiteral("ORDER BY DOCID"), names);
        QCOMPARE(names, (QStringList{"Mai", "O'Neil", "Abel", ""}));
        // The value is bound to the question mark, not pasted into the SQL. Of the four rows, Mai
        // is excluded by the condition and the NULL row too, because comparing NULL is never true
        // in SQL; Abel and O'Neil remain.
        db.GetFieldValues(QStringLiteral("DOCARCH"), QStringLiteral("NAME"),
                          QStringLiteral("WHERE NAME <> ? ORDER BY NAME"), {QStringLiteral("Mai")},
                          names);
        QCOMPARE(names, (QStringList{"Abel", "O'Neil"}));
        // The table name becomes part of the SQL text and cannot be bound, so anything but a plain
        // name must be refused.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 db.GetFieldValues(QStringLiteral("DOCARCH; DROP TABLE X"),
                                                   QStringLiteral("NAME"), {}, {}, names));

        // The value is passed unquoted, apostrophe included, and the number of deleted rows comes
        // back.
        QCOMPARE(db.DeleteRecordsByValue(QStringLiteral("DOCARCH"), QStringLiteral("NAME"),
                                         QStringLiteral("O'Neil")),
                 1);
        db.DeleteRecords(QStringLiteral("DOCARCH"), QStringLiteral("DOCID"), QStringLiteral("1"));
        // Four rows were inserted; O'Neil and DOCID 1 are gone, which leaves two.
        QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM DOCARCH")).toInt(), 2);

        // DropTable answers both a malformed name and a missing table with false, where
        // GetFieldValues throws.
        QVERIFY(!db.DropTable(QStringLiteral("DOCARCH; DROP TABLE X")));
        QVERIFY(!db.DropTable(QStringLiteral("FEHLT")));
        QVERIFY(db.DropTable(QStringLiteral("DOCARCH")));
        QVERIFY(!db.TableExists(QStringLiteral("DOCARCH")));
    }

    void testGetFieldMaxSize() {
        TCustomVxDatabase db;
        const QString file = newArchiveFile();
        db.SetDatabaseName(file);
        db.Connect();
        auto c = db.Connection();
        c->exec(
            QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER PRIMARY KEY, NAME VARCHAR(40), "
                           "NOTES TEXT)"));
        // The separator line of the report is exactly 43 hyphens long.
        const QString rule(43, QLatin1Char('-'));
        QCOMPARE(
            db.GetFieldMaxSize(QStringLiteral("DOCUMENT")),
            (QStringList{file, "Tabelle: DOCUMENT", rule, "DOCID = 0", "NAME = 0", "NOTES = 0"}));
        // The report gives the longest text per column: 12345 has 5 digits, and 'Ärger' counts as
        // 5 characters although it takes 6 bytes in UTF-8. The NULL in NOTES is ignored, so 'x'
        // gives 1.
        c->exec(QStringLiteral("INSERT INTO DOCUMENT VALUES (7, 'Ärger', NULL), (12345, 'ab', "
                               "'x')"));
        QCOMPARE(
            db.GetFieldMaxSize(QStringLiteral("DOCUMENT")),
            (QStringList{file, "Tabelle: DOCUMENT", rule, "DOCID = 5", "NAME = 5", "NOTES = 1"}));
        // A missing table does not throw; the report says so in its second line and ends after the
        // separator.
        QCOMPARE(db.GetFieldMaxSize(QStringLiteral("DOCARCH")),
                 (QStringList{file, "Tabelle: DOCARCH nicht vorhanden", rule}));
    }

    // ---- Creating a database

    void testCreateDatabaseWithoutName_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("MySQL string without database")
            << "Provider=MySQLProv;Server=db01;User ID=u";
        QTest::newRow("no connection string") << "";
    }
    // Without a database name the quoted part of the message stays empty and no further reason is
    // appended, so the text is compared in full.
    void testCreateDatabaseWithoutName() {
        QFETCH(QString, connectionString);
        TCustomVxDatabase db;
        db.SetDatabaseName(writeConnectionFile(
            QStringLiteral("[AdoConnection]\nConnectionString=%1\n").arg(connectionString)));
        try {
            db.CreateDatabase();
            QFAIL("created a database without a name");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Datenbank \"\" konnte nicht erzeugt werden."));
        }
    }

    void testCreateDatabaseRefusesBadNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("hyphen") << "neu-archiv";
        // A back quote would end a quoted MySQL identifier, so the rest would be read as further
        // SQL.
        QTest::newRow("back quote") << "a`; DROP DATABASE vxtest; --";
        QTest::newRow("blank") << "neu archiv";
    }
    void testCreateDatabaseRefusesBadNames() {
        QFETCH(QString, name);
        TCustomVxDatabase db;
        // The name stands in double quotes because a semicolon would otherwise end the Database
        // item. The socket does not exist, so no server can be reached.
        const QString cs = QStringLiteral("Provider=MariaDB;Socket=%1;Database=\"%2\"")
                               .arg(path(QStringLiteral("kein.sock")), name);
        db.SetDatabaseName(
            writeConnectionFile(QStringLiteral("[AdoConnection]\nConnectionString=%1\n").arg(cs)));
        try {
            db.CreateDatabase();
            QFAIL("accepted a bad database name");
        } catch (const EDatabaseError& error) {
            // The trailing line break is part of the comparison: here, unlike with an empty name,
            // a reason follows on the next line.
            QVERIFY2(
                error.message().startsWith(
                    QStringLiteral("Datenbank \"%1\" konnte nicht erzeugt werden.\n").arg(name)),
                qPrintable(error.message()));
        }
    }

    // The connection file names an archive that does not exist yet. CreateDatabase must create it
    // and leave the component unconnected, so that Connect can then open the new file as usual.
    void testCreateDatabaseMakesTheSQLiteFile() {
        const QString archive = path(QStringLiteral("neu.vxp"));
        QVERIFY(WriteConnectionFile(path(QStringLiteral("neu.vxcs")),
                                    {.connectionString = MakeJetConnectionString(archive),
                                     .caption = QStringLiteral("Neu"),
                                     .lockType = 0,
                                     .dbDriver = 0}));
        TCustomVxDatabase db;
        db.SetDatabaseName(path(QStringLiteral("neu.vxcs")));
        QVERIFY(db.CreateDatabase());
        QVERIFY(QFileInfo::exists(archive));
        QVERIFY(!db.IsConnected());
        db.Connect();
        QCOMPARE(db.DBDriver(), int(dbkFile));
    }
};

// The moc output is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same translation unit.
VX_TEST_MAIN(TestCustomVxDatabase)
#include "tst_CustomVxDatabase.moc"
