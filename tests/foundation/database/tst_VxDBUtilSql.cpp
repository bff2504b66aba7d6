// The SQL helpers against a real database: every generated statement runs on
// the engine of this test entry (SQLite or the private MariaDB server).
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/SelectString.h"
#include "foundation/widgets/VxDBUtilSelect.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include "tests/support/ModalDriver.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetTestMain.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// What a data set's event handler throws in the middle of a routine.
enum class Thrown { DatabaseError, OurException, SilentAbort, LogicError, OutOfMemory };

// Every case leaves by an exception, so none needs a break. The two standard exceptions stand for
// faults, the others for errors of the program's own kind.
[[noreturn]] void throwFromHandler(Thrown thrown) {
    switch (thrown) {
    case Thrown::DatabaseError:
        throw EDatabaseError(EDatabaseError::Other, 0, QStringLiteral("Datenbank weg"));
    case Thrown::OurException:
        throw Exception(QStringLiteral("Registrierung weg"));
    case Thrown::SilentAbort:
        // Relies on Abort() throwing; if it returned, control would run on into the logic_error
        // case.
        Abort();
    case Thrown::LogicError:
        throw std::logic_error("broken invariant");
    case Thrown::OutOfMemory:
        throw std::bad_alloc();
    }
    Q_UNREACHABLE();
}

} // namespace

// init opens a connection and empties the database before each test function and each data row, so
// every test creates the tables it needs and none can build on rows left by another.
class TestVxDBUtilSql : public QObject {
    Q_OBJECT

    std::shared_ptr<DbConnection> db;

    // Needs the open connection. The _data functions run before init and so ask
    // vxtest::testEngine() instead.
    DatabaseKind kind() const { return kindOfEngine(db->engine()); }

    // Gives a value that the engine accepts for a column of the type: date and time types get a
    // proper literal, the others '1', which converts to a number and also fits a one-character
    // column.
    QString sampleLiteral(TFieldType type) const {
        if (type == ftDate || type == ftTime || type == ftDateTime)
            return SqlDateTimeLiteral(kind(), QString(),
                                      QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        return QuoteSqlString("1");
    }

    // The condition is pasted into the statement as it stands, which is how the tests run
    // generated SQL against table VXT.
    int count(const QString& condition) {
        return db->scalar("SELECT COUNT(*) FROM VXT WHERE " + condition).toInt();
    }

    void createSampleTable() {
        db->exec("CREATE TABLE VXT (DOCID INT NOT NULL PRIMARY KEY, " +
                 ColumnDefinition("NAME", ftString, 40, true, kind()) + ", " +
                 ColumnDefinition("FLAG", ftBoolean, 1, true, kind()) + ", " +
                 ColumnDefinition("AMOUNT", ftFloat, 0, true, kind()) + ", " +
                 ColumnDefinition("CREATED", ftDateTime, 0, true, kind()) + ")");
        // Several tests count on these rows: two have FLAG 'T', two names begin with "Mei", DOCID
        // 0 is the zero that counts as empty, O'Neil needs quoting, and DOCID 3 is null in the
        // remaining columns. Another row changes the expected numbers.
        const QVariantList rows[] = {
            {1, "Meier", "T", 1.5, QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5))},
            {12, "O'Neil", "F", 0.0, QVariant()},
            {0, "Mei_x", "T", 2.0, QDateTime(QDate(2025, 1, 2), QTime(0, 0))},
            {3, QVariant(), QVariant(), QVariant(), QVariant()},
        };
        // The values are bound, so the sample data does not depend on the quoting and date helpers
        // under test.
        for (const QVariantList& row : rows)
            db->exec("INSERT INTO VXT (DOCID, NAME, FLAG, AMOUNT, CREATED) VALUES (?, ?, ?, ?, ?)",
                     row);
    }

private Q_SLOTS:
    void init() {
        db = DbConnection::open(vxtest::testDatabaseSettings());
        // Tables may remain from an earlier run or a failed test, and CREATE TABLE would then fail
        // on the name.
        vxtest::dropAllTables(*db);
    }
    void cleanup() { db.reset(); }

    void testEveryColumnTypeRuns_data() {
        QTest::addColumn<int>("type");
        const DatabaseKind engineKind = kindOfEngine(vxtest::testEngine());
        for (int type = ftUnknown; type <= ftVariant; ++type) {
            // An empty name means that this engine has no such column type, so the type gets no
            // row. The length 300 is the one the test uses below.
            if (!SqlTypeName(TFieldType(type), 300, engineKind).isEmpty())
                QTest::addRow("type %d", type) << type;
        }
    }
    // Create, add, update, alter and drop with each column type the engine's
    // kind has, with and without NOT NULL.
    void testEveryColumnTypeRuns() {
        QFETCH(int, type);
        const TFieldType fieldType = TFieldType(type);
        // init runs once per data row, not per pass of this loop, so the tables are dropped again
        // here.
        for (const bool allowNull : {true, false}) {
            vxtest::dropAllTables(*db);
            // "col" is passed in small letters and arrives as COL, because ColumnDefinition puts
            // names into capitals.
            db->exec("CREATE TABLE VXT (ID INT NOT NULL PRIMARY KEY, " +
                     ColumnDefinition("col", fieldType, 300, allowNull, kind()) + ")");
            db->exec("INSERT INTO VXT (ID, COL) VALUES (1, " + sampleLiteral(fieldType) + ")");
            // The new definition differs from the first in two ways: a text length of 20 in place
            // of the capped 254, and NULL allowed even where the column began as NOT NULL.
            const QString nullable = SqlTypeName(fieldType, 20, kind()) + SqlNullText(kind());
            // The added column has to accept NULL, since the table already holds a row without a
            // value for it.
            db->exec(SqlAddColumn("VXT", "ADDED", nullable));
            db->exec(SqlUpdateColumn("VXT", sampleLiteral(fieldType), "ADDED"));
            // Takes the connection and does the change itself, because for SQLite SqlAlterColumn
            // gives no statement that could be executed.
            AlterColumn(*db, "VXT", "COL", nullable);
            db->exec(SqlDropColumn("VXT", "ADDED", kind()));
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM VXT").toInt(), 1);
            // ID and COL remain; ADDED is gone and no helper column was left behind.
            QCOMPARE(db->tableFields("VXT").size(), 2);
        }
    }

    // Changing a column on SQLite means rebuilding the table. This test checks what such a rebuild
    // can lose: rows, indexes, and child rows that hang on a cascading foreign key.
    void testAlterColumnKeepsRowsIndexesAndReferences() {
        db->exec("CREATE TABLE VXP (ID INT NOT NULL PRIMARY KEY, " +
                 ColumnDefinition("NAME", ftString, 10, false, kind()) + ", " +
                 ColumnDefinition("CODE", ftString, 5, true, kind()) + ")");
        db->exec("CREATE UNIQUE INDEX VXP_CODE ON VXP (CODE)");
        db->exec("CREATE INDEX VXP_NAME ON VXP (NAME)");
        // Each parent row gets one child. If the old parent table were dropped with foreign keys
        // active, the cascade would empty VXC.
        db->exec("CREATE TABLE VXC (ID INT NOT NULL PRIMARY KEY, PID INT NOT NULL, "
                 "FOREIGN KEY (PID) REFERENCES VXP (ID) ON DELETE CASCADE)");
        db->exec("INSERT INTO VXP VALUES (1, 'a', 'X'), (2, 'b', 'Y')");
        db->exec("INSERT INTO VXC VALUES (10, 1), (20, 2)");

        // The table name is given in small letters and must still find VXP. The length goes from
        // 10 to 40 and NOT NULL is stated again, as the definition replaces the old one
        // completely.
        AlterColumn(*db, "vxp", "NAME", SqlTypeName(ftString, 40, kind()) + SqlNotNullText(kind()));

        // Index 1 is NAME, the second column, so its place in the table has to be kept as well.
        QCOMPARE(db->tableFields("VXP").at(1).size, 40);
        QCOMPARE(db->tableFields("VXP").at(1).required, true);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM VXP").toInt(), 2);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM VXC").toInt(), 2); // no cascade ran
        // Forty characters fill the new length exactly; a server that enforces the old length of
        // 10 would refuse them.
        db->exec("UPDATE VXP SET NAME = ? WHERE ID = 1", {QString(40, 'n')});
        try {
            // 'X' is already the CODE of row 1, so a surviving unique index must reject the row.
            db->exec("INSERT INTO VXP VALUES (3, 'c', 'X')");
            QFAIL("the unique index is gone");
        } catch (const EDatabaseError& error) {
            QVERIFY(error.isDuplicateKey());
        }
        if (db->engine() == DbEngine::SQLite) {
            // The name pattern counts the two indexes created above and leaves out the one that
            // SQLite makes for the primary key, whose name begins with sqlite_autoindex.
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'VXP' "
                                "AND type = 'index' AND name LIKE 'VXP_%'")
                         .toInt(),
                     2);
            // Foreign keys are checked per connection in SQLite, so a rebuild that switches them
            // off must switch them on again.
            QCOMPARE(db->scalar("PRAGMA foreign_keys").toInt(), 1);
            // Renaming tables during a rebuild can make SQLite rewrite the references in other
            // tables; the child must still name VXP and not a temporary table.
            QVERIFY(db->scalar("SELECT sql FROM sqlite_master WHERE name = 'VXC'")
                        .toString()
                        .contains("REFERENCES VXP"));
            // Row 2 has the child 20, so one of the two children remains.
            db->exec("DELETE FROM VXP WHERE ID = 2"); // the reference still cascades
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM VXC").toInt(), 1);
        }
    }

    void testAlterColumnRefusesUnknownNames() {
        if (db->engine() != DbEngine::SQLite)
            QSKIP("the server reports these itself");
        db->exec("CREATE TABLE VXT (A INT)");
        // An unknown table and an unknown column are both reported as errors, not passed over as
        // nothing to do.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, AlterColumn(*db, "NOPE", "A", "TEXT"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, AlterColumn(*db, "VXT", "B", "TEXT"));
        // A failed step leaves the table as it was and the session usable.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, AlterColumn(*db, "VXT", "A", "INT REFERENCES"));
        // No half-built copy of the table may remain after the incomplete definition "INT
        // REFERENCES" has failed.
        QCOMPARE(db->tableNames(), QStringList{"VXT"});
        QCOMPARE(db->scalar("PRAGMA foreign_keys").toInt(), 1);
        // SQLite does not nest transactions, so this start succeeds only if the failed change left
        // none open.
        db->beginTransaction();
        db->commit();
    }

    // Each row fixes the exact text of the condition and the number of rows it finds, so a change
    // in the text shows up even when the result stays the same.
    void testFieldConditionSelectsRows_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("rows");
        QTest::newRow("integer") << "DOCID"
                                 << "12"
                                 << "DOCID=12" << 1;
        // Blanks around a number are dropped, and the number goes into the condition without
        // quotes.
        QTest::newRow("integer with blanks") << "DOCID"
                                             << " 12 "
                                             << "DOCID=12" << 1;
        // The decimal comma becomes a point: "1,5" is written as 1.5. That value has an exact
        // binary form, so the comparison with = finds the stored row.
        QTest::newRow("float with comma") << "AMOUNT"
                                          << "1,5"
                                          << "AMOUNT=1.5" << 1;
        // Text compares without case on both engines, by one rule. SQLite's
        // NOCASE folds ASCII letters only, so the other letters come in each
        // case, and i also as dotted and dotless i. MariaDB's collation finds
        // the candidates (it also takes ı and İ apart from i), the folded
        // texts, compared by code point, decide; LIKE compares folded texts.
        const bool sqlite = vxtest::testEngine() == DbEngine::SQLite;
        // Takes an SQL expression, a column name or a quoted literal. Changing to capitals first
        // and then to small letters brings variants of a letter to one form; the binary collation
        // then compares the result exactly, trailing blanks included.
        const auto folded = [](const QString& text) -> QString {
            return "LOWER(UPPER(CONVERT(" + text +
                   " USING utf8mb4) COLLATE utf8mb4_uca1400_nopad_as_ci)) "
                   "COLLATE utf8mb4_nopad_bin";
        };
        // Both sides pass through the same folding, otherwise equal texts could differ by case.
        const auto sameFold = [&](const QString& value) -> QString {
            return folded("NAME") + " = " + folded(value);
        };
        // SQLite's LIKE ignores ASCII case by itself, so it needs no folding. Both forms name "!"
        // as the escape character, which leaves the backslash without special meaning; folding
        // does not touch "!", "%" or "_".
        const auto like = [&](const QString& pattern) -> QString {
            if (sqlite)
                return "NAME LIKE " + pattern + " ESCAPE '!'";
            return folded("NAME") + " LIKE " + folded(pattern) + " ESCAPE '!'";
        };
        // The one i in O'Neil gives three spellings. NOCASE covers the remaining ASCII letters, so
        // the SQLite list needs no more entries than these.
        QTest::newRow("text equal")
            << "NAME"
            << "O'Neil"
            << (sqlite ? QString("NAME COLLATE NOCASE IN ('O''Neil', 'O''Neİl', 'O''Neıl')")
                       : "(NAME IN ('O''Neil', 'O''Neİl', 'O''Neıl') AND " + sameFold("'O''Neil'") +
                             ")")
            << 1;
        QTest::newRow("text in other case")
            << "NAME"
            << "MEIER"
            << (sqlite ? QString("NAME COLLATE NOCASE IN ('MEIER', 'MEİER', 'MEıER')")
                       : "(NAME IN ('MEIER', 'MEİER', 'MEıER') AND " + sameFold("'MEIER'") + ")")
            << 1;
        // There is no i in the word, so two spellings of Ü are enough for SQLite. MariaDB needs a
        // single candidate, because its collation already matches the other case.
        QTest::newRow("umlaut in other case")
            << "NAME"
            << "MÜLLER"
            << (sqlite ? QString("NAME COLLATE NOCASE IN ('MÜLLER', 'MüLLER')")
                       : "(NAME = 'MÜLLER' AND " + sameFold("'MÜLLER'") + ")")
            << 1;
        // Finds Meier and Mei_x. A wildcard in the value is what turns the condition from equality
        // into LIKE.
        QTest::newRow("text pattern") << "NAME"
                                      << "Mei%" << like("'Mei%'") << 2;
        // The underscore stands for exactly one character: Meier fits, while Mei_x fails at its
        // last letter.
        QTest::newRow("underscore pattern") << "NAME"
                                            << "Mei_r" << like("'Mei_r'") << 1;
        // Day.month.year is turned into the literal of the engine. One expected text serves both
        // engines, since the file and MySQL kinds share the ISO form.
        QTest::newRow("date display form") << "CREATED"
                                           << "15.12.2026 08:30:05"
                                           << "CREATED='2026-12-15 08:30:05'" << 1;
        // A missing time is read as midnight, so this finds a value stored at 00:00:00 and not one
        // from later that day.
        QTest::newRow("date only") << "CREATED"
                                   << "02.01.2025"
                                   << "CREATED='2025-01-02 00:00:00'" << 1;
    }
    void testFieldConditionSelectsRows() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, condition);
        QFETCH(int, rows);
        createSampleTable();
        // This extra row serves the umlaut case; its other columns are null and so match none of
        // the number or date conditions.
        db->exec("INSERT INTO VXT (DOCID, NAME) VALUES (30, 'Müller')");
        VxDataSet set(db);
        set.SetTableName("VXT");
        set.Open();
        // The type of the field decides how the value is written, so the data set has to be open
        // to supply the field.
        QCOMPARE(BuildFieldCondition(set.FieldByName(field), value), condition);
        QCOMPARE(count(condition), rows);
    }

    void testFieldPatternMatchesOtherCharactersLiterally_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        // The backslash must not escape the percent sign after it. "%" also matches nothing at
        // all, so the folder itself is found, while C:\Datenbank is not.
        QTest::newRow("backslash before percent")
            << "C:\\Daten\\%"
            << QStringList{"C:\\Daten\\", "C:\\Daten\\a.pdf", "C:\\Daten\\b_c.pdf"};
        // One character stands between the backslash and ".pdf", which fits a.pdf but not b_c.pdf.
        QTest::newRow("backslash before underscore")
            << "C:\\Daten\\_.pdf" << QStringList{"C:\\Daten\\a.pdf"};
        QTest::newRow("backslash at the end") << "%Daten\\" << QStringList{"C:\\Daten\\"};
        // Without the backslash C:\Datenbank belongs to the result too; C:Daten still does not, as
        // its own backslash is missing.
        QTest::newRow("percent without backslash")
            << "C:\\Daten%"
            << QStringList{"C:\\Daten\\", "C:\\Daten\\a.pdf", "C:\\Daten\\b_c.pdf",
                           "C:\\Datenbank"};
        // "!" is the escape character of the generated LIKE and must be escaped itself. Read as a
        // mere escape it would take away the wildcard; here "Hallo" without the sign is left out.
        QTest::newRow("escape character") << "Hallo!%" << QStringList{"Hallo!", "Hallo!!"};
        // Matches "!", one character, then "c". If "!" escaped the underscore, the pattern would
        // look for a literal "_c" and find b_c.pdf instead.
        QTest::newRow("escape character before wildcard") << "%!_c%" << QStringList{"a!bc", "a!xc"};
        QTest::newRow("percent is the user's wildcard") << "100%" << QStringList{"100%", "1000"};
        // Finds a_b and axb. The stored abc does not end in b, and so is not found.
        QTest::newRow("underscore is the user's wildcard") << "a_b" << QStringList{"a_b", "axb"};
    }
    // "%" and "_" are the user's wildcards; "\" and the escape character
    // match themselves, the same on both engines.
    void testFieldPatternMatchesOtherCharactersLiterally() {
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        db->exec("CREATE TABLE VXL (ID INT NOT NULL PRIMARY KEY, " +
                 ColumnDefinition("NAME", ftString, 40, true, kind()) + ")");
        // Near misses stand beside the matches, such as C:Daten without a backslash and Hallo
        // without the sign, so a pattern that is too wide or too narrow changes the result.
        const QStringList stored = {"C:\\Daten\\",
                                    "C:\\Daten\\a.pdf",
                                    "C:\\Daten\\b_c.pdf",
                                    "C:\\Datenbank",
                                    "C:Daten",
                                    "Hallo!",
                                    "Hallo!!",
                                    "Hallo",
                                    "100%",
                                    "1000",
                                    "a_b",
                                    "axb",
                                    "a!bc",
                                    "a!xc",
                                    "abc"};
        // The position becomes the ID, and the query below sorts by it, so the expected lists
        // follow the order of this list.
        for (int i = 0; i < stored.size(); ++i)
            db->exec("INSERT INTO VXL (ID, NAME) VALUES (?, ?)", {i, stored.at(i)});
        VxDataSet set(db);
        set.SetTableName("VXL");
        set.Open();
        const QString condition = BuildFieldCondition(set.FieldByName("NAME"), value);
        QStringList found;
        QSqlQuery query = db->exec("SELECT NAME FROM VXL WHERE " + condition + " ORDER BY ID");
        while (query.next())
            found << query.value(0).toString();
        QCOMPARE(found, names);
    }

    void testFieldConditionRefusesNonNumbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Numbers go into the condition without quotes, so the whole value has to be a number; a
        // leading 1 is not enough.
        QTest::newRow("injection")
            << "DOCID"
            << "1 OR 1=1"
            << "\"1 OR 1=1\" ist kein gültiger Zahlenwert für das Feld \"DOCID\".";
        QTest::newRow("word") << "AMOUNT"
                              << "abc"
                              << "\"abc\" ist kein gültiger Zahlenwert für das Feld \"AMOUNT\".";
        // An empty value is refused as well, and is not read as zero or as null.
        QTest::newRow("empty") << "DOCID"
                               << ""
                               << "\"\" ist kein gültiger Zahlenwert für das Feld \"DOCID\".";
        // Common number parsers accept "inf", but SQL has no such number literal, so it needs a
        // check of its own.
        QTest::newRow("infinity")
            << "AMOUNT"
            << "inf"
            << "\"inf\" ist kein gültiger Zahlenwert für das Feld \"AMOUNT\".";
        // Date fields have their own message. The apostrophe and the comment signs make sure that
        // such text does not reach a statement.
        QTest::newRow("date") << "CREATED"
                              << "morgen'--"
                              << "\"morgen'--\" ist kein gültiges Datum für das Feld \"CREATED\".";
    }
    void testFieldConditionRefusesNonNumbers() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        createSampleTable();
        VxDataSet set(db);
        set.SetTableName("VXT");
        set.Open();
        try {
            // The error must come while the condition is being built; nothing is sent to the
            // database here.
            BuildFieldCondition(set.FieldByName(field), value);
            QFAIL("no error");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // A value named like the column is still a value, whatever admin.ini's
    // QuoteChar says: SQLite reads "NAME" as the column and matches every row.
    void testQuotedTextIsAValueNotAColumn() {
        createSampleTable();
        // Besides the four sample rows there is now one whose name is the word NAME. Read as a
        // column, the condition would hold for four rows, since null does not equal itself; read
        // as a value, it holds for one.
        db->exec("INSERT INTO VXT (DOCID, NAME) VALUES (20, 'NAME')");
        const QChar saved = program().QuoteChar;
        program().QuoteChar = u'"';
        const QString condition = "NAME = " + QuoteSqlString("NAME");
        // QuoteChar is put back before the check, because a failing QCOMPARE would leave the
        // function.
        program().QuoteChar = saved;
        QCOMPARE(count(condition), 1);
    }

    // A NUL character cannot stand in a literal (SQLite cuts it there); bound,
    // the value is stored and found whole.
    void testTextWithNulIsBoundNotQuoted() {
        createSampleTable();
        const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, QuoteSqlString(withNul));
        db->exec("INSERT INTO VXT (DOCID, NAME) VALUES (?, ?)", {20, withNul});
        // Comparing the whole text shows that neither storing nor reading stops at the NUL.
        QCOMPARE(db->scalar("SELECT NAME FROM VXT WHERE DOCID = 20").toString(), withNul);
        QCOMPARE(db->scalar("SELECT DOCID FROM VXT WHERE NAME = ?", {withNul}).toInt(), 20);
        // Had the value been cut at the NUL, it would have been stored as "a" and found here.
        QCOMPARE(count("NAME = " + QuoteSqlString("a")), 0);
    }

    void testWhereClauseTakesAnotherCondition_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("plain") << "SELECT * FROM VXT WHERE DOCID=1";
        QTest::newRow("line comment") << "SELECT * FROM VXT WHERE DOCID=1 -- Meier";
        QTest::newRow("hash comment") << "SELECT * FROM VXT WHERE DOCID=1 # Meier";
        // The comment is not closed and runs to the end of the statement; it has to be removed all
        // the same.
        QTest::newRow("block comment") << "SELECT * FROM VXT WHERE DOCID=1 /* Meier";
        // The signs inside the string belong to the condition and stay, while ORDER BY must go,
        // because a term appended after it would not be valid.
        QTest::newRow("comment signs in string")
            << "SELECT * FROM VXT WHERE DOCID=1 AND NAME <> '-- # /*' ORDER BY NAME";
    }
    // A search widens the condition of a SELECT by another term.
    void testWhereClauseTakesAnotherCondition() {
        QFETCH(QString, sql);
        createSampleTable();
        const QString where = WhereClauseOfSelect(sql);
        // The appended term adds DOCID 3 to DOCID 1, which makes 2. A comment left at the end of
        // the clause would swallow the term.
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM VXT " + where + " OR DOCID=3").toInt(), 2);
    }

    void testDateTimeLiteralFindsStoredValue() {
        createSampleTable();
        const QDateTime stored(QDate(2026, 12, 15), QTime(8, 30, 5));
        // The stored value was bound and the literal was generated. SQLite has no date type of its
        // own, so the two are equal only if both have the same written form.
        QCOMPARE(count("CREATED = " + SqlDateTimeLiteral(kind(), QString(), stored)), 1);
    }

    void testFieldTests() {
        createSampleTable();
        VxDataSet set(db);
        set.SetSQL("SELECT * FROM VXT ORDER BY DOCID");
        set.Open(); // DOCID 0 first, then 1, 3 (all null), 12
        // A missing field does not count as empty; the pointer may be null.
        QVERIFY(!IsFieldEmpty(nullptr));
        QVERIFY(IsFieldEmpty(&set.FieldByName("DOCID"))); // numeric 0
        QVERIFY(!IsFieldEmpty(&set.FieldByName("NAME")));
        set.Next();
        QVERIFY(!IsFieldEmpty(&set.FieldByName("DOCID")));
        set.Next();
        QVERIFY(IsFieldEmpty(&set.FieldByName("NAME")));    // null
        QVERIFY(IsFieldEmpty(&set.FieldByName("CREATED"))); // null
        QVERIFY(IsTextField(set.FieldByName("NAME")));
        // A text column of one character, such as a flag, is not treated as a text field.
        QVERIFY(!IsTextField(set.FieldByName("FLAG"))); // one character
        QVERIFY(!IsTextField(set.FieldByName("DOCID")));
    }

    void testIsFieldEmptyForNumbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("float null") << "AMOUNT" << QVariant() << true;
        QTest::newRow("float zero") << "AMOUNT" << QVariant(0.0) << true;
        // 0.9 and -0.5 would both become 0 if the value were cut to an integer, and would then
        // wrongly count as empty.
        QTest::newRow("float below one") << "AMOUNT" << QVariant(0.9) << false;
        QTest::newRow("negative float above minus one") << "AMOUNT" << QVariant(-0.5) << false;
        QTest::newRow("float above one") << "AMOUNT" << QVariant(2.5) << false;
        QTest::newRow("integer zero") << "COUNTER" << QVariant(0) << true;
        QTest::newRow("integer") << "COUNTER" << QVariant(7) << false;
        // 1 << 40 has 32 zero bits at its low end, so a test on a 32-bit integer would see 0.
        QTest::newRow("large integer") << "BIG" << QVariant(qint64(1) << 40) << false;
        QTest::newRow("large integer zero") << "BIG" << QVariant(qint64(0)) << true;
    }
    void testIsFieldEmptyForNumbers() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        db->exec("CREATE TABLE VXN (ID INT NOT NULL PRIMARY KEY, " +
                 ColumnDefinition("AMOUNT", ftFloat, 0, true, kind()) + ", " +
                 ColumnDefinition("COUNTER", ftInteger, 0, true, kind()) + ", " +
                 ColumnDefinition("BIG", ftLargeint, 0, true, kind()) + ")");
        // The column under test is the one that gets the value; the other two stay null.
        db->exec("INSERT INTO VXN (ID, " + field + ") VALUES (1, ?)", {value});
        VxDataSet set(db);
        set.SetTableName("VXN");
        set.Open();
        QCOMPARE(IsFieldEmpty(&set.FieldByName(field)), empty);
    }

    void testRecordCountFilterAndLocate() {
        createSampleTable();
        QCOMPARE(GetRecordCount("VXT", QString(), *db), 4);
        // The second argument is a complete clause including the word WHERE, unlike the filter
        // text further down.
        QCOMPARE(GetRecordCount("VXT", "WHERE FLAG = 'T'", *db), 2);
        // -1 reports a failed query, which keeps it apart from 0 for a table without matching
        // rows.
        QCOMPARE(GetRecordCount("MISSING", QString(), *db), -1);
        QCOMPARE(GetRecordCount("VXT", "WHERE NOPE = 1", *db), -1);

        VxDataSet set(db);
        set.SetTableName("VXT");
        set.Open();
        SetTableFilter(set, "FLAG = 'T'");
        QVERIFY(set.Filtered());
        QCOMPARE(set.RecordCount(), 2);
        // An empty text removes the filter and brings back the four rows.
        SetTableFilter(set, QString());
        QVERIFY(!set.Filtered());
        QCOMPARE(set.RecordCount(), 4);

        // The search ignores case: "o'neil" finds O'Neil, and the data set then stands on that
        // row.
        QVERIFY(TryLocate(set, "NAME", {"o'neil"}));
        QCOMPARE(set.FieldByName("DOCID").AsInteger(), 12);
        QVERIFY(!TryLocate(set, "NAME", {"nobody"}));
        // The expected warning has to be announced before the call; the test fails if it does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^TryLocate: .*NOFIELD"));
        QVERIFY(!TryLocate(set, "NOFIELD", {"x"})); // the error counts as not found
    }

    void testTryLocateTurnsOnlyOurExceptionsIntoFalse_data() {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("logged"); // empty: nothing is logged
        QTest::addColumn<bool>("propagates");
        QTest::newRow("database error: false, logged")
            << int(Thrown::DatabaseError) << "TryLocate: Datenbank weg" << false;
        QTest::newRow("another exception of ours: false, logged")
            << int(Thrown::OurException) << "TryLocate: Registrierung weg" << false;
        QTest::newRow("silent abort: false, not logged")
            << int(Thrown::SilentAbort) << QString() << false;
        QTest::newRow("logic error propagates") << int(Thrown::LogicError) << QString() << true;
        QTest::newRow("bad_alloc propagates") << int(Thrown::OutOfMemory) << QString() << true;
    }
    // A handler's exception of ours means "not found"; anything else is a
    // fault that must reach the caller.
    void testTryLocateTurnsOnlyOurExceptionsIntoFalse() {
        QFETCH(int, thrown);
        QFETCH(QString, logged);
        QFETCH(bool, propagates);
        createSampleTable();
        VxDataSet set(db);
        set.SetTableName("VXT");
        set.Open();
        // Set after Open, so the exception strikes while TryLocate moves through the rows and not
        // while the table is being opened.
        set.BeforeScroll = [thrown](VxDataSet&) { throwFromHandler(Thrown(thrown)); };
        // Without an expected text, a warning of any kind fails the test; with one, the test fails
        // if exactly this message does not appear.
        if (logged.isEmpty())
            QTest::failOnWarning(QRegularExpression(".*"));
        else
            QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        try {
            const bool found = TryLocate(set, "NAME", {"meier"});
            // Reached when TryLocate returned normally, which is wrong for the two standard
            // exceptions.
            QVERIFY2(!propagates, "the exception was swallowed");
            QVERIFY(!found);
        } catch (const Exception& error) {
            // The program's own exceptions must not leave TryLocate in any row, so arriving here
            // is a failure whatever the row expects.
            QFAIL(qPrintable("an exception of ours left TryLocate: " + error.message()));
        } catch (const std::exception& error) {
            // logic_error and bad_alloc both derive from std::exception and arrive here, as the
            // rows that propagate require.
            QVERIFY2(propagates, error.what());
        }
    }

    void testSelectTableName() {
        // VXB is created before VXA, so the order in the list shows that the names are sorted and
        // not taken in order of creation.
        db->exec("CREATE TABLE VXB (A INT)");
        db->exec("CREATE TABLE VXA (A INT)");
        QStringList shown;
        QString title;
        // Has to be set up before the call, as SelectTableName does not return until the dialog is
        // closed. The references captured here stay valid because the call ends within this
        // function.
        vxtest::whenModalShown<TFormSelectString>([&](TFormSelectString& picker) {
            auto* list = picker.findChild<QListWidget*>("ListBox");
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            title = picker.windowTitle();
            // Row 1 is the second entry, VXB, which tells a real choice from a default of the
            // first row.
            list->setCurrentRow(1);
            picker.findChild<QPushButton*>("BtnOk")->click();
        });
        QCOMPARE(SelectTableName(*db), QString("VXB"));
        QCOMPARE(shown, (QStringList{"VXA", "VXB"}));
        QCOMPARE(title, QString("Tabelle auswählen"));

        vxtest::whenModalShown<TFormSelectString>([](TFormSelectString& picker) {
            // A row is selected before Cancel is clicked, so the empty result comes from the
            // button and not from a missing selection.
            picker.findChild<QListWidget*>("ListBox")->setCurrentRow(0);
            picker.findChild<QPushButton*>("BtnCancel")->click();
        });
        QCOMPARE(SelectTableName(*db), QString());
    }
};

// testSelectTableName opens a real dialog, so this test runs with the widget main and not with the
// plain one.
VX_TEST_MAIN_WIDGETS(TestVxDBUtilSql)
#include "tst_VxDBUtilSql.moc"
