// The columns of a document field changed in DOCUMENT, FLDTEMPL and DOCARCH
// on the engine of this test entry, read back by the engine's own client
// (sqlite3's PRAGMA table_info, mariadb's SHOW COLUMNS).
#include "entry/fields/DocFieldColumns.h"

#include "foundation/database/VxDBUtil.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include "tests/support/TestDatabase.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QTest>

// Each test changes columns through DocFieldColumns on a real database and then reads the tables
// back. The layout is mostly read through the engine's command line client, so an error in the
// program's own database code cannot hide itself; values are read through m_db.
class TestDocFieldColumns : public QObject {
    Q_OBJECT

    ConnectionSettings m_settings;
    // Opened by init() and released by cleanup() around every test row. The DocFieldColumns
    // objects are built on it and are local to the tests, so they are gone before it is reset.
    std::shared_ptr<DbConnection> m_db;

    DatabaseKind kind() const { return kindOfEngine(m_db->engine()); }
    // The type of a text column in the dialect of the engine in use, so that the tests need no SQL
    // types of their own.
    QString text(int size) const { return SqlTypeName(ftString, size, kind()); }

    // Three document tables (DOCARCH when asked for), each with a NOTE1 value
    // of its own.
    void createTables(bool withDocArch) {
        QStringList tables = {"DOCUMENT", "FLDTEMPL"};
        if (withDocArch)
            tables << "DOCARCH";
        // Each table's NOTE1 holds its own name in lower case, "docarch" in DOCARCH for example. A
        // value that ended up in the wrong table would therefore be noticed.
        for (const QString& table : tables) {
            m_db->exec(QStringLiteral("CREATE TABLE %1 (ID INT NOT NULL PRIMARY KEY, NOTE1 %2)")
                           .arg(table, text(30)));
            m_db->exec(QStringLiteral("INSERT INTO %1 (ID, NOTE1) VALUES (1, ?)").arg(table),
                       {table.toLower()});
        }
    }

    // Sorted, so that comparisons do not depend on the order in which the engine lists its tables.
    QStringList tables() const {
        QStringList names = m_db->tableNames();
        names.sort();
        return names;
    }

    // "NAME TYPE" of each column, as the engine's client prints them.
    QStringList columns(const QString& table) {
        QStringList result;
        if (m_db->engine() == DbEngine::SQLite) {
            // table_info prints one line per column with fields separated by "|": the index, the
            // name, the type and more. Sections 1 and 2 are thus name and type.
            const QString info =
                vxtest::runTool("sqlite3", {m_settings.fileName,
                                            QStringLiteral("PRAGMA table_info(%1)").arg(table)});
            for (const QString& line : info.split('\n'))
                result << line.section('|', 1, 1) + ' ' + line.section('|', 2, 2).toUpper();
            return result;
        }
        // -N leaves out the header line and -B separates the fields by tabs, which the sections
        // below rely on: field 0 is the name, field 1 the type.
        QStringList arguments = {"-N", "-B", "--user=" + m_settings.user,
                                 "--password=" + m_settings.password};
        if (!m_settings.socket.isEmpty())
            arguments << "--socket=" + m_settings.socket;
        else
            arguments << "--host=" + m_settings.host
                      << "--port=" + QString::number(m_settings.port);
        arguments << m_settings.database << "-e"
                  << QStringLiteral("SHOW COLUMNS FROM %1").arg(table);
        const QString shown = vxtest::runTool("mariadb", arguments);
        for (const QString& line : shown.split('\n'))
            result << line.section('\t', 0, 0) + ' ' + line.section('\t', 1, 1).toUpper();
        return result;
    }

    // Returns everything after the first blank of the matching line. A column that does not exist
    // gives a marker that no type equals, so absence can be compared like a type.
    QString columnType(const QString& table, const QString& column) {
        for (const QString& line : columns(table)) {
            if (line.section(' ', 0, 0) == column)
                return line.section(' ', 1);
        }
        return QStringLiteral("<missing>");
    }

    // A column type as the clients show it: without its collation.
    static QString shown(const QString& columnType) {
        // Cuts at the first blank and converts to capitals, as columns() does with the type, so
        // that "varchar(60) ..." and "VARCHAR(60)" compare equal.
        return columnType.section(' ', 0, 0).toUpper();
    }

    QString valueOf(const QString& table, const QString& column) {
        return m_db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = 1").arg(column, table))
            .toString();
    }

    void requireOracle() {
        const QString tool = m_db->engine() == DbEngine::SQLite ? "sqlite3" : "mariadb";
        VX_REQUIRE_TOOL(vxtest::haveTool(tool), "the engine's client is the oracle");
    }

private Q_SLOTS:
    // QTest calls this before every row. The tables of an earlier row are dropped, so a test that
    // stopped halfway does not affect the next. The short busy timeout keeps the test with the
    // lock from waiting long.
    void init() {
        m_settings = vxtest::testDatabaseSettings();
        m_settings.busyTimeoutMs = 1000;
        m_db = DbConnection::open(m_settings);
        vxtest::dropAllTables(*m_db);
    }
    void cleanup() { m_db.reset(); }

    void testChangesReachEveryTable_data() {
        QTest::addColumn<bool>("withDocArch");
        QTest::addColumn<bool>("nativeRename");
        QTest::newRow("with DOCARCH") << true << true;
        QTest::newRow("without DOCARCH") << false << true;
        QTest::newRow("rename through VXTMPFIELD") << true << false;
    }
    // Add, size change, type change, rename and delete, each on every table
    // there is, the values kept; the progress counts every statement.
    void testChangesReachEveryTable() {
        QFETCH(bool, withDocArch);
        QFETCH(bool, nativeRename);
        requireOracle();
        createTables(withDocArch);
        DocFieldColumns columnsOf(*m_db);
        // Switched off, the rename takes the way through VXTMPFIELD even on an engine that could
        // rename directly, so both ways are tested on either engine.
        columnsOf.NativeRename = nativeRename;
        const QStringList expectedTables = withDocArch
                                               ? QStringList{"DOCUMENT", "FLDTEMPL", "DOCARCH"}
                                               : QStringList{"DOCUMENT", "FLDTEMPL"};
        QCOMPARE(columnsOf.Tables(), expectedTables);
        QList<int> steps;
        int total = 0;
        columnsOf.OnProgress = [&](int step, int steps_, const QString&) {
            steps << step;
            total = steps_;
        };
        // Expects the steps 1 to n in order, without gaps or repeats, and n as the last reported
        // total. With three tables that is 1, 2, 3 and a total of 3. The steps are cleared
        // afterwards so that the next change can be counted from 1.
        const auto countedTo = [&](int n) {
            QList<int> expected;
            for (int i = 1; i <= n; ++i)
                expected << i;
            const bool ok = steps == expected && total == n;
            steps.clear();
            return ok;
        };
        const int tableCount = int(expectedTables.size());

        columnsOf.AddColumn("NOTE2", text(40));
        QVERIFY(countedTo(tableCount));
        columnsOf.AlterColumnType("NOTE1", text(60));
        QVERIFY(countedTo(tableCount));
        columnsOf.AlterColumnType("NOTE2", SqlTypeName(ftMemo, 0, kind()));
        QVERIFY(countedTo(tableCount));
        columnsOf.RenameColumn("NOTE1", "NOTE3", text(60));
        // A native rename is one statement per table, the way through VXTMPFIELD six: with DOCARCH
        // that makes 3 or 18 steps.
        QVERIFY(countedTo(tableCount * (nativeRename ? 1 : 6)));
        for (const QString& table : expectedTables) {
            QCOMPARE(columnType(table, "NOTE3"), shown(text(60)));
            QCOMPARE(columnType(table, "NOTE2"), shown(SqlTypeName(ftMemo, 0, kind())));
            QCOMPARE(columnType(table, "NOTE1"), QStringLiteral("<missing>"));
            QCOMPARE(columnType(table, "VXTMPFIELD"), QStringLiteral("<missing>"));
            // NOTE1 was widened and renamed by now, and its value must have come through both.
            QCOMPARE(valueOf(table, "NOTE3"), table.toLower());
        }
        // DropColumn returns its failures instead of throwing for each table; an empty list means
        // that the column went from all of them.
        QCOMPARE(columnsOf.DropColumn("NOTE3"), QStringList());
        QVERIFY(countedTo(tableCount));
        for (const QString& table : expectedTables) {
            QStringList names = columns(table);
            for (QString& line : names)
                line = line.section(' ', 0, 0);
            QCOMPARE(names, QStringList({"ID", "NOTE2"}));
        }
        // expectedTables is in the order of the changes while tables() is sorted, so a sorted copy
        // is needed for the comparison.
        QStringList sortedTables = expectedTables;
        sortedTables.sort();
        QCOMPARE(tables(), sortedTables); // no table left behind
    }

    void testFailedChangeLeavesTheTablesAsBefore_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("nativeRename");
        QTest::newRow("add a name FLDTEMPL has") << "add" << true;
        QTest::newRow("retype to what FLDTEMPL cannot hold") << "retype" << true;
        QTest::newRow("rename to a name FLDTEMPL has") << "rename" << true;
        QTest::newRow("rename through VXTMPFIELD to a name FLDTEMPL has") << "rename" << false;
        // This row renames to NOTE2 as well, but FLDTEMPL has no NOTE2 here. The leftover
        // VXTMPFIELD is the only thing in the way.
        QTest::newRow("VXTMPFIELD left in FLDTEMPL") << "leftover" << false;
    }
    // The change fails on FLDTEMPL after DOCUMENT was changed: every table is
    // as before, with its values, and the error names the cause.
    void testFailedChangeLeavesTheTablesAsBefore() {
        QFETCH(QString, change);
        QFETCH(bool, nativeRename);
        requireOracle();
        createTables(true);
        // The obstacle is put into FLDTEMPL only. Tables are changed in the order DOCUMENT,
        // FLDTEMPL, DOCARCH, so the first one is already changed when the failure comes and has to
        // be restored.
        if (change == "leftover")
            m_db->exec(SqlAddColumn("FLDTEMPL", "VXTMPFIELD", text(10)));
        else if (change == "retype")
            m_db->exec("UPDATE FLDTEMPL SET NOTE1 = 'viel zu lang'");
        else
            m_db->exec(SqlAddColumn("FLDTEMPL", "NOTE2", text(10)));
        // Taken after the obstacle was added, so the added column belongs to the state that must
        // come back.
        const QStringList before = {columns("DOCUMENT").join(','), columns("FLDTEMPL").join(','),
                                    columns("DOCARCH").join(',')};
        const QString fldtemplValue = valueOf("FLDTEMPL", "NOTE1");

        DocFieldColumns columnsOf(*m_db);
        columnsOf.NativeRename = nativeRename;
        try {
            if (change == "add")
                columnsOf.AddColumn("NOTE2", text(40));
            else if (change == "retype")
                columnsOf.AlterColumnType(
                    "NOTE1", text(10) + QStringLiteral(" CHECK (LENGTH(NOTE1) <= 10)"));
            else
                columnsOf.RenameColumn("NOTE1", "NOTE2", text(30));
            QFAIL("the change went through");
        } catch (const EDatabaseError& error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY2(!error.message().contains("zurückgenommen"), qPrintable(error.message()));
        }
        QCOMPARE(columns("DOCUMENT").join(','), before.at(0));
        // Only the order is let go in this case: both lists are sorted, and names and types must
        // still match. Splitting at commas gives back the single columns as long as no type
        // contains a comma itself.
        if (change == "rename" && !nativeRename && m_db->engine() == DbEngine::MariaDB) {
            // Remade from VXTMPFIELD after the old column was dropped: last now.
            QStringList fldtemplColumns = columns("FLDTEMPL");
            fldtemplColumns.sort();
            QStringList expected = before.at(1).split(',');
            expected.sort();
            QCOMPARE(fldtemplColumns, expected);
        } else {
            QCOMPARE(columns("FLDTEMPL").join(','), before.at(1));
        }
        QCOMPARE(columns("DOCARCH").join(','), before.at(2));
        // Equal columns would not show a column that was made anew and left empty, so the values
        // are compared as well.
        QCOMPARE(valueOf("DOCUMENT", "NOTE1"), QStringLiteral("document"));
        QCOMPARE(valueOf("FLDTEMPL", "NOTE1"), fldtemplValue);
        QCOMPARE(valueOf("DOCARCH", "NOTE1"), QStringLiteral("docarch"));
    }

    // A change held up by another connection's lock ends after the lock wait,
    // reported, with the tables as before.
    void testChangeHeldUpByALockEndsReported() {
        requireOracle();
        createTables(true);
        const auto other = m_db->openAnother();
        // The uncommitted UPDATE holds the lock until the rollback below. In SQLite it blocks
        // writing to the whole database, in MariaDB only changes to the layout of FLDTEMPL, so
        // there DOCUMENT can be changed first and must be restored.
        other->beginTransaction();
        other->exec("UPDATE FLDTEMPL SET NOTE1 = 'gesperrt' WHERE ID = 1");
        DocFieldColumns columnsOf(*m_db);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, columnsOf.AddColumn("NOTE2", text(40)));
        // Released only after the change has failed; any earlier and the change could go through.
        other->rollback();
        for (const QString& table : QStringList{"DOCUMENT", "FLDTEMPL", "DOCARCH"})
            QCOMPARE(columnType(table, "NOTE2"), QStringLiteral("<missing>"));
    }

    // A failed DOCUMENT statement changes nothing; a failure on another table
    // is returned and the rest goes on.
    void testDropColumn() {
        createTables(true);
        DocFieldColumns columnsOf(*m_db);
        // NOTE9 is in no table, so the statement on DOCUMENT, the first one, fails and throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, columnsOf.DropColumn("NOTE9"));
        // NOTE2 is added to DOCUMENT and DOCARCH but not to FLDTEMPL, which makes the middle table
        // the one that fails.
        m_db->exec(SqlAddColumn("DOCUMENT", "NOTE2", text(10)));
        m_db->exec(SqlAddColumn("DOCARCH", "NOTE2", text(10)));
        const QStringList failures = columnsOf.DropColumn("NOTE2");
        QCOMPARE(failures.size(), 1);
        // A returned failure ends with a colon, a carriage return and the SQL statement that
        // failed.
        QVERIFY2(failures.first().endsWith(":\r" + SqlDropColumn("FLDTEMPL", "NOTE2", kind())),
                 qPrintable(failures.first()));
        // Two fields are ID and NOTE1, so NOTE2 is gone from DOCUMENT and also from DOCARCH, which
        // comes after the failure.
        QCOMPARE(m_db->tableFields("DOCUMENT").size(), 2);
        QCOMPARE(m_db->tableFields("DOCARCH").size(), 2);
    }

    void testNamesMustBeFieldNames() {
        createTables(false);
        DocFieldColumns columnsOf(*m_db);
        // A blank and a semicolon would change the meaning of the SQL the name is put into. The
        // field count at the end shows that DOCUMENT did not gain a column.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, columnsOf.AddColumn("A B", text(10)));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, columnsOf.RenameColumn("NOTE1", "X;Y", text(10)));
        QCOMPARE(m_db->tableFields("DOCUMENT").size(), 2);
    }
};

VX_TEST_MAIN_WIDGETS(TestDocFieldColumns)
#include "tst_DocFieldColumns.moc"
