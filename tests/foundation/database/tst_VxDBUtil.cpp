/*
 * Checks the helpers that write SQL text, pick column types, take connection strings and SELECT
 * statements apart and repair OEM umlauts, by comparing what they return with fixed texts. No
 * database connection is opened here. Most cases are tables: a function ending in _data fills the
 * rows, and the slot of the same name runs once per row and fetches the columns by name and type,
 * so both halves must agree on these. The one shared state the tests change is the program's
 * QuoteChar, which a guard restores.
 */
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ProgramContext.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QProcess>

namespace {

// QuoteChar is program-wide: a case that changes it puts it back.
struct QuoteCharGuard {
    // Copied when the guard is built, so the guard must exist before QuoteChar is changed.
    QChar saved = program().QuoteChar;
    // Runs as well when a failed QCOMPARE returns from the test early, so the next row starts with
    // the old character.
    ~QuoteCharGuard() { program().QuoteChar = saved; }
};

// Gives a reference result that does not come from the code under test. The source encoding is
// named first, the target second.
QByteArray iconvCp850ToCp1252(const QByteArray& bytes) {
    return vxtest::iconvBytes(bytes, QStringLiteral("CP850"), QStringLiteral("CP1252"));
}

// The length is written out and has to grow with the list; a smaller number would drop the last
// bytes from the tests without notice.
const QByteArray kOemBytes("\x81\x84\x8E\x94\x99\x9A\x9D\xE1", 8);

} // namespace

class TestVxDBUtil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testQuoteSqlString_data() {
        QTest::addColumn<QChar>("quote");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("apostrophe doubled") << QChar('\'') << "O'Neil"
                                            << "'O''Neil'";
        // An empty text still gives a complete literal of two apostrophes, so it can stand in a
        // statement as a value.
        QTest::newRow("empty") << QChar('\'') << ""
                               << "''";
        QTest::newRow("backslash stays") << QChar('\'') << "C:\\Pfad\\"
                                         << "'C:\\Pfad\\'";
        // SQLite would read "…" as a column name: the apostrophe quotes whatever
        // QuoteChar says.
        QTest::newRow("double quote char still quotes with apostrophe") << QChar('"') << "O'Neil"
                                                                        << "'O''Neil'";
        // Apostrophes are what gets doubled. A double quote passes through unchanged, even when it
        // is the current QuoteChar.
        QTest::newRow("double quote stays inside") << QChar('"') << "a\"b"
                                                   << "'a\"b'";
    }
    void testQuoteSqlString() {
        QFETCH(QChar, quote);
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        // Built before the assignment below, as it saves the value it finds.
        QuoteCharGuard guard;
        program().QuoteChar = quote;
        QCOMPARE(QuoteSqlString(text), quoted);
    }

    // SQLite would cut the literal at the NUL character.
    void testQuoteSqlStringRefusesNul() {
        try {
            // The three pieces make a text of length 3 with the NUL in the middle. QFAIL does not
            // throw an EDatabaseError, so the handler below cannot mistake it for the expected
            // error.
            QuoteSqlString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
            QFAIL("no error");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Ein Text mit einem Nullzeichen kann nicht in "
                                                     "eine SQL-Anweisung übernommen werden."));
        }
    }

    void testSmallTexts() {
        QCOMPARE(SqlBoolText(true), QString("T"));
        QCOMPARE(SqlBoolText(false), QString("F"));
        // The null texts begin with a blank because they are appended straight to a type name, as
        // in "VARCHAR(25)" + " NOT NULL".
        QCOMPARE(SqlNullText(dbkMySql), QString(" NULL"));
        QCOMPARE(SqlNotNullText(dbkFile), QString(" NOT NULL"));
    }

    // Type and kind travel as plain integers, which also lets rows hold values outside the enums,
    // such as -1, 33 or kind 9.
    void testSqlTypeName_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        // Lengths above 254 are cut to 254. The file kind also gets COLLATE NOCASE, which makes
        // its text columns compare without regard to ASCII case.
        QTest::newRow("string 300 file clamps")
            << int(ftString) << 300 << int(dbkFile) << "VARCHAR(254) COLLATE NOCASE";
        // 255 is the first length that is cut; the 254 in the mssql row below passes unchanged, so
        // the two rows fix the limit from both sides.
        QTest::newRow("string 255 clamps")
            << int(ftString) << 255 << int(dbkMySql) << "VARCHAR(254)";
        QTest::newRow("fixedchar mysql") << int(ftFixedChar) << 10 << int(dbkMySql) << "CHAR(10)";
        QTest::newRow("memo mysql") << int(ftMemo) << 0 << int(dbkMySql) << "LONGTEXT";
        QTest::newRow("fmtmemo mysql") << int(ftFmtMemo) << 0 << int(dbkMySql) << "LONGTEXT";
        QTest::newRow("string 254 mssql")
            << int(ftString) << 254 << int(dbkMsSql) << "VARCHAR(254)";
        // Sybase gets CHAR for the same field type that gives VARCHAR on the other kinds tested
        // here.
        QTest::newRow("string sybase") << int(ftString) << 20 << int(dbkSybase) << "CHAR(20)";
        QTest::newRow("widestring mssql")
            << int(ftWideString) << 10 << int(dbkMsSql) << "VARCHAR(10)";
        QTest::newRow("fixedchar mssql") << int(ftFixedChar) << 10 << int(dbkMsSql) << "CHAR(10)";
        // An empty name means that the kind has no column type for the field type. For ftBCD that
        // holds for kinds 0 to 6, and the number in the row name tells them apart.
        for (int kind = 0; kind <= 6; ++kind)
            QTest::addRow("bcd kind %d", kind) << int(ftBCD) << 0 << kind << "";
        QTest::newRow("currency other") << int(ftCurrency) << 0 << int(dbkOther) << "DECIMAL(13,2)";
        QTest::newRow("currency unknown")
            << int(ftCurrency) << 0 << int(dbkUnknown) << "DECIMAL(13,2)";
        QTest::newRow("currency mssql") << int(ftCurrency) << 0 << int(dbkMsSql) << "MONEY";
        // An unlisted kind falls back to the answer for dbkOther. A field type out of range
        // behaves differently and gives an empty name, see the last two rows.
        QTest::newRow("currency kind 9 as other") << int(ftCurrency) << 0 << 9 << "DECIMAL(13,2)";
        QTest::newRow("float sybase") << int(ftFloat) << 0 << int(dbkSybase) << "DOUBLE";
        QTest::newRow("float mysql") << int(ftFloat) << 0 << int(dbkMySql) << "DOUBLE";
        QTest::newRow("integer mssql") << int(ftInteger) << 0 << int(dbkMsSql) << "INT";
        QTest::newRow("integer other") << int(ftInteger) << 0 << int(dbkOther) << "INTEGER";
        QTest::newRow("largeint mysql") << int(ftLargeint) << 0 << int(dbkMySql) << "BIGINT";
        // Sybase is the exception among the three kinds tested: a large integer becomes INT, not
        // BIGINT.
        QTest::newRow("largeint sybase") << int(ftLargeint) << 0 << int(dbkSybase) << "INT";
        QTest::newRow("largeint file") << int(ftLargeint) << 0 << int(dbkFile) << "BIGINT";
        QTest::newRow("boolean sybase") << int(ftBoolean) << 0 << int(dbkSybase) << "CHAR(1)";
        QTest::newRow("bytes mssql") << int(ftBytes) << 0 << int(dbkMsSql) << "TINYINT";
        QTest::newRow("bytes mysql") << int(ftBytes) << 0 << int(dbkMySql) << "";
        QTest::newRow("blob mssql") << int(ftBlob) << 0 << int(dbkMsSql) << "IMAGE";
        QTest::newRow("blob mysql") << int(ftBlob) << 0 << int(dbkMySql) << "BLOB";
        // The memo type depends on the kind: TEXT here, BLOB for dbkOther, TEXT with the collation
        // for files and LONGTEXT for MySQL above.
        QTest::newRow("memo sybase") << int(ftMemo) << 0 << int(dbkSybase) << "TEXT";
        QTest::newRow("memo other") << int(ftMemo) << 0 << int(dbkOther) << "BLOB";
        QTest::newRow("memo file") << int(ftMemo) << 0 << int(dbkFile) << "TEXT COLLATE NOCASE";
        QTest::newRow("oraclob mssql") << int(ftOraClob) << 0 << int(dbkMsSql) << "TEXT";
        QTest::newRow("datetime mysql") << int(ftDateTime) << 0 << int(dbkMySql) << "DATETIME";
        // A pure time is stored in a DATETIME column here.
        QTest::newRow("time mssql") << int(ftTime) << 0 << int(dbkMsSql) << "DATETIME";
        QTest::newRow("variant mssql") << int(ftVariant) << 0 << int(dbkMsSql) << "";
        QTest::newRow("cursor sybase") << int(ftCursor) << 0 << int(dbkSybase) << "";
        // Values outside the field types give the empty name and no error, so callers can test for
        // emptiness alone.
        QTest::newRow("below range") << -1 << 0 << int(dbkMySql) << "";
        QTest::newRow("above range") << 33 << 0 << int(dbkMySql) << "";
    }
    void testSqlTypeName() {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QCOMPARE(SqlTypeName(TFieldType(type), size, DatabaseKind(kind)), name);
    }

    void testColumnDefinition() {
        // The parts come in the order name, type, null text, and the name is put into capitals:
        // "optname" becomes OPTNAME.
        QCOMPARE(ColumnDefinition("optname", ftString, 25, false, dbkMsSql),
                 QString("OPTNAME VARCHAR(25) NOT NULL"));
        // The collation belongs to the type and so stands before NOT NULL.
        QCOMPARE(ColumnDefinition("optname", ftString, 25, false, dbkFile),
                 QString("OPTNAME VARCHAR(25) COLLATE NOCASE NOT NULL"));
        // The size 0 is ignored for a type without a length; DocId becomes DOCID.
        QCOMPARE(ColumnDefinition("DocId", ftInteger, 0, true, dbkMySql),
                 QString("DOCID INT NULL"));
    }

    void testSqlDateTimeLiteral_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("literal");
        // An empty format selects the default of the kind. For mssql and other this is
        // year/day/month, so 15 December reads 2026/15/12; the remaining kinds tested use the ISO
        // order.
        QTest::newRow("mssql year day month") << int(dbkMsSql) << ""
                                              << "'2026/15/12 08:30:05'";
        QTest::newRow("other year day month") << int(dbkOther) << ""
                                              << "'2026/15/12 08:30:05'";
        QTest::newRow("mysql iso") << int(dbkMySql) << ""
                                   << "'2026-12-15 08:30:05'";
        QTest::newRow("sybase iso") << int(dbkSybase) << ""
                                    << "'2026-12-15 08:30:05'";
        // The file kind keeps the ISO form even when a format is given. With one fixed form, dates
        // stored as text sort and compare correctly.
        QTest::newRow("file ignores format") << int(dbkFile) << "dd.mm.yyyy"
                                             << "'2026-12-15 08:30:05'";
        // The meaning of mm depends on what precedes it: in "dd.mm.yy hh:mm" the first is the
        // month, 12, and the second follows hh and is the minutes, 30.
        QTest::newRow("own format, mm after hh is minutes") << int(dbkMsSql) << "dd.mm.yy hh:mm"
                                                            << "'15.12.26 08:30'";
        // Quotes inside the format protect literal text and are dropped from the output: 'T' comes
        // out as T. The apostrophes around the result are those of the SQL literal.
        QTest::newRow("quoted literal text") << int(dbkMySql) << "yyyymmdd'T'hhnnss"
                                             << "'20261215T083005'";
        // Single letters write no leading zero, so 08:30:05 becomes 8:30:5.
        QTest::newRow("single letters") << int(dbkMySql) << "d.m.yyyy h:n:s"
                                        << "'15.12.2026 8:30:5'";
    }
    void testSqlDateTimeLiteral() {
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QString, literal);
        // Day 15 cannot pass for a month, and the one-digit hour and second show whether zeros are
        // padded.
        const QDateTime value(QDate(2026, 12, 15), QTime(8, 30, 5));
        QCOMPARE(SqlDateTimeLiteral(DatabaseKind(kind), format, value), literal);
    }

    void testSchemaStatements_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("alter");
        // The empty ALTER text says that the kind has no such statement: SQLite cannot change the
        // type of a column in place. A caller must check for it before executing.
        QTest::newRow("file") << int(dbkFile) << "ALTER TABLE T DROP COLUMN C"
                              << "";
        QTest::newRow("mssql") << int(dbkMsSql) << "ALTER TABLE T DROP COLUMN C"
                               << "ALTER TABLE T ALTER COLUMN C INT";
        // Sybase drops a column without the word COLUMN, yet alters with it.
        QTest::newRow("sybase") << int(dbkSybase) << "ALTER TABLE T DROP C"
                                << "ALTER TABLE T ALTER COLUMN C INT";
        // MySQL changes a column with MODIFY COLUMN and needs the full new definition after it.
        QTest::newRow("mysql") << int(dbkMySql) << "ALTER TABLE T DROP COLUMN C"
                               << "ALTER TABLE T MODIFY COLUMN C INT";
        QTest::newRow("other") << int(dbkOther) << "ALTER TABLE T DROP COLUMN C"
                               << "ALTER TABLE T ALTER COLUMN C INT";
    }
    void testSchemaStatements() {
        QFETCH(int, kind);
        QFETCH(QString, drop);
        QFETCH(QString, alter);
        QCOMPARE(SqlDropColumn("T", "C", DatabaseKind(kind)), drop);
        QCOMPARE(SqlAlterColumn("T", "C", "INT", DatabaseKind(kind)), alter);
        // Adding and updating take no kind, so the same text is expected in every row.
        QCOMPARE(SqlAddColumn("T", "C", "INT NULL"), QString("ALTER TABLE T ADD C INT NULL"));
        // The value comes before the column in the argument list and goes in as it is, so the
        // caller has to quote it beforehand.
        QCOMPARE(SqlUpdateColumn("T", "'x'", "C"), QString("UPDATE T SET C='x'"));
    }

    void testReplaceColumnDefinition_data() {
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("result");
        // "b" finds column B, so case is ignored. What follows the name up to the next comma is
        // replaced as a whole, so the old NOT NULL disappears with the old type.
        QTest::newRow("middle column")
            << "CREATE TABLE T (A INTEGER PRIMARY KEY, B VARCHAR(10) NOT NULL, C TEXT)"
            << "b"
            << "CREATE TABLE T (A INTEGER PRIMARY KEY, B VARCHAR(20), C TEXT)";
        // The comma in DECIMAL(13,2) lies inside parentheses and does not end the definition. The
        // last column ends at the closing parenthesis of the table, which stays.
        QTest::newRow("last column, decimal comma inside type")
            << "CREATE TABLE T (A INTEGER, B DECIMAL(13,2))"
            << "B"
            << "CREATE TABLE T (A INTEGER, B VARCHAR(20))";
        // The name is passed without quotes and matched against the quoted one. Its comma does not
        // split the definition, and the quotes remain in the result.
        QTest::newRow("quoted name, table constraint kept")
            << "CREATE TABLE T (\"A\" INT, \"B,x\" CHAR(2), PRIMARY KEY (A))"
            << "B,x"
            << "CREATE TABLE T (\"A\" INT, \"B,x\" VARCHAR(20), PRIMARY KEY (A))";
        // Text inside a string literal is not searched for columns. An empty result means that the
        // column was not found.
        QTest::newRow("name only in a default text") << "CREATE TABLE T (A CHAR(1) DEFAULT 'B, C')"
                                                     << "B"
                                                     << "";
        QTest::newRow("missing") << "CREATE TABLE T (A INT)"
                                 << "Z"
                                 << "";
    }
    void testReplaceColumnDefinition() {
        QFETCH(QString, create);
        QFETCH(QString, column);
        QFETCH(QString, result);
        QCOMPARE(ReplaceColumnDefinition(create, column, "VARCHAR(20)"), result);
    }

    // The numbers are the kinds as testDatabaseKindName lists them: 0 unknown, 1 SQLite, 2 MS-SQL,
    // 3 Sybase, 4 MySQL, 5 other.
    void testDatabaseKind_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("removed");
        // For SQLOLEDB the source is the Initial Catalog, here "Archiv", and that item alone is
        // removed; Data Source names the server and stays. Keys are compared without blanks and
        // case.
        QTest::newRow("blanks and case ignored")
            << "Provider = SQLOLEDB.1; Data Source=srv;Initial Catalog=Archiv;User ID=sa" << 2
            << "Archiv"
            << "Provider = SQLOLEDB.1; Data Source=srv;User ID=sa";
        // The Provider item decides, not Data Provider, so this is kind 1 although SQLOLEDB
        // appears in the text.
        QTest::newRow("data shaping counts as file")
            << "Provider=MSDataShape.1;Data Provider=SQLOLEDB;Data Source=C:\\a.vxp" << 1
            << "C:\\a.vxp"
            << "Provider=MSDataShape.1;Data Provider=SQLOLEDB";
        QTest::newRow("jet") << "Provider=Microsoft.Jet.OLEDB.4.0;data source=X.mdb;Mode=Share" << 1
                             << "X.mdb"
                             << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share";
        QTest::newRow("sqlite") << "Provider=SQLite;Data Source=/srv/Archiv.vxp" << 1
                                << "/srv/Archiv.vxp"
                                << "Provider=SQLite";
        QTest::newRow("sybase") << "Provider=ASAProv.90;Data Source=asa" << 3 << "asa"
                                << "Provider=ASAProv.90";
        // For MySQL no source is reported, and the removal then leaves the connection string
        // unchanged.
        QTest::newRow("mysql leaves data source")
            << "Provider=MySQLProv;Data Source=db;Server=s" << 4 << ""
            << "Provider=MySQLProv;Data Source=db;Server=s";
        QTest::newRow("mariadb") << "Provider=MariaDB;Database=vx" << 4 << ""
                                 << "Provider=MariaDB;Database=vx";
        // An item is normally removed together with the semicolon before it. The first item has
        // none, so the one after it stays and the result begins with a semicolon.
        QTest::newRow("other, item first keeps separator")
            << "Data Source=x;Provider=Foo" << 5 << "x"
            << ";Provider=Foo";
        // Without a provider the kind is 0, and Data Source is neither read nor removed.
        QTest::newRow("no provider") << "Data Source=x" << 0 << ""
                                     << "Data Source=x";
        QTest::newRow("empty") << "" << 0 << ""
                               << "";
    }
    void testDatabaseKind() {
        QFETCH(QString, connection);
        QFETCH(int, kind);
        QFETCH(QString, source);
        QFETCH(QString, removed);
        QCOMPARE(DatabaseKindOf(connection), kind);
        QCOMPARE(ConnectionDataSource(connection), source);
        QCOMPARE(RemoveConnectionDataSource(connection), removed);
    }

    void testDatabaseKindName() {
        // The position in the list is the number of the kind. Numbers 6 and -1 give the same name
        // as 0, so an odd value still yields a readable text.
        const QStringList names = {"unbekannt", "SQLite",    "MS-SQL/MSDE", "Sybase (ASAProv)",
                                   "MySQL",     "sonstiger", "unbekannt"};
        for (int kind = 0; kind < names.size(); ++kind)
            QCOMPARE(DatabaseKindName(DatabaseKind(kind)), names.at(kind));
        QCOMPARE(DatabaseKindName(DatabaseKind(-1)), QString("unbekannt"));
    }

    void testWhereClauseOfSelect_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("where");
        // The result includes the word WHERE itself and ends before the next clause of the
        // statement, without surrounding blanks.
        QTest::newRow("up to order by") << "SELECT * FROM DOCUMENT WHERE PROJECT='A' ORDER BY NAME"
                                        << "WHERE PROJECT='A'";
        QTest::newRow("none") << "SELECT * FROM DOCUMENT ORDER BY NAME"
                              << "";
        QTest::newRow("to the end, trimmed") << "select * from T where a = 1 \n"
                                             << "where a = 1";
        QTest::newRow("keyword inside string")
            << "SELECT * FROM T WHERE NAME = 'x ORDER BY y' GROUP BY NAME"
            << "WHERE NAME = 'x ORDER BY y'";
        // A doubled apostrophe does not end the string, so the WHERE after it is still text, and
        // the clause runs up to HAVING.
        QTest::newRow("doubled quote in string")
            << "SELECT * FROM T WHERE NAME = 'O''Neil WHERE' HAVING COUNT(*) > 1"
            << "WHERE NAME = 'O''Neil WHERE'";
        // Both kinds of comment are skipped while looking for the start; otherwise the result
        // would begin at "WHERE no".
        QTest::newRow("where inside comment before")
            << "SELECT * /* WHERE no */ FROM T -- WHERE nor this\nWHERE A=1 UNION SELECT * FROM U"
            << "WHERE A=1";
        // The comment is cut out and the blanks on both sides of it stay, hence the two blanks
        // after A=1.
        QTest::newRow("order inside comment after")
            << "SELECT * FROM T WHERE A=1 /* ORDER BY X */ AND B=2 ORDER BY A"
            << "WHERE A=1  AND B=2";
        QTest::newRow("trailing line comment") << "SELECT * FROM T WHERE A=1 -- nur A"
                                               << "WHERE A=1";
        // The comment ends at the line break, which is kept, so the condition in the next line
        // still belongs to the clause.
        QTest::newRow("hash comment") << "SELECT * FROM T WHERE A=1 # ORDER BY X\nAND B=2"
                                      << "WHERE A=1 \nAND B=2";
        // With no blank on either side a removed comment leaves one behind; otherwise "1" and
        // "AND" would run together.
        QTest::newRow("block comment between tokens") << "SELECT * FROM T WHERE A=1/**/AND B=2"
                                                      << "WHERE A=1 AND B=2";
        QTest::newRow("comment signs inside string")
            << "SELECT * FROM T WHERE NAME = 'a -- b # c /* d */' -- e"
            << "WHERE NAME = 'a -- b # c /* d */'";
        QTest::newRow("comment signs inside quoted name")
            << "SELECT * FROM T WHERE `a#b` = 1 AND \"c--d\" = 2 # e"
            << "WHERE `a#b` = 1 AND \"c--d\" = 2";
        // Keywords count outside parentheses only. The inner ORDER BY is passed over, and the
        // clause ends at the outer one.
        QTest::newRow("nested select keeps its clauses")
            << "SELECT * FROM T WHERE A IN (SELECT X FROM U WHERE Y=1 ORDER BY X) AND B=2 ORDER BY "
               "A"
            << "WHERE A IN (SELECT X FROM U WHERE Y=1 ORDER BY X) AND B=2";
        QTest::newRow("subquery in FROM has no say")
            << "SELECT * FROM (SELECT * FROM U WHERE Y=1) X WHERE B=2"
            << "WHERE B=2";
        // A WHERE in a nested SELECT does not belong to the outer statement, so the result is
        // empty.
        QTest::newRow("only nested where") << "SELECT * FROM (SELECT * FROM U WHERE Y=1) X"
                                           << "";
        QTest::newRow("quoted name") << "SELECT * FROM T WHERE \"ORDER\" = 1 FOR UPDATE"
                                     << "WHERE \"ORDER\" = 1";
        // Keywords are matched as whole words: ORDERNO begins with ORDER but does not end the
        // clause.
        QTest::newRow("word ordering is no clause") << "SELECT * FROM T WHERE ORDERNO=1 GROUP BY A"
                                                    << "WHERE ORDERNO=1";
        QTest::newRow("limit") << "SELECT * FROM T WHERE A=1 LIMIT 5"
                               << "WHERE A=1";
        // The semicolon is left off, so that further conditions can be appended.
        QTest::newRow("statement end") << "SELECT * FROM T WHERE A=1;"
                                       << "WHERE A=1";
    }
    void testWhereClauseOfSelect() {
        QFETCH(QString, sql);
        QFETCH(QString, where);
        QCOMPARE(WhereClauseOfSelect(sql), where);
    }

    // A blank, an apostrophe and a letter outside ASCII each make a name invalid, and so does an
    // empty one.
    void testIsValidFieldName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits underscore") << "Doc_ID2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "DOC ID" << false;
        QTest::newRow("umlaut") << "GRÖSSE" << false;
        QTest::newRow("quote") << "A'--" << false;
    }
    void testIsValidFieldName() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(IsValidFieldName(name), valid);
    }

    void testOemUmlautsAgreeWithIconv() {
        const QByteArray expected = iconvCp850ToCp1252(kOemBytes);
        // Both encodings use one byte per character, so a shorter result means that iconv failed,
        // and the comparison below would say nothing.
        QCOMPARE(expected.size(), kOemBytes.size());
        QCOMPARE(OemUmlautsToAnsi(kOemBytes), expected);
        // Other bytes, ASCII and Windows-1252 letters alike, stay as they are.
        const QByteArray mixed = QByteArray("M\x81ller \xE4 \x80 ") + kOemBytes;
        // Bytes outside the list, here 0xE4 and 0x80, must survive next to converted ones: 0x81 in
        // "M\x81ller" turns into 0xFC while its neighbours stay.
        QCOMPARE(OemUmlautsToAnsi(mixed), QByteArray("M\xFCller \xE4 \x80 ") + expected);
        QVERIFY(ContainsOemUmlauts(mixed));
        // Converted letters no longer count as OEM bytes, so text that is already right is not
        // reported.
        QVERIFY(!ContainsOemUmlauts(QByteArray("M\xFCller \xE4\xD6\xDF")));
    }

    void testOemUmlautsInDecodedText() {
        // The text overload works on code points instead of bytes. It has to recognise 0x84 as
        // U+201E, a value above 0xFF, which a plain check of the low byte range would miss.
        const QString read = QString::fromLatin1("Stra") + QChar(0x00E1) + "e M" + QChar(0x0081) +
                             "ller " + QChar(0x201E); // 0xE1, 0x81, 0x84 read as Windows-1252
        QVERIFY(ContainsOemUmlauts(read));
        QCOMPARE(OemUmlautsToAnsi(read), QString("Straße Müller ä"));
        // The same words decoded properly contain none of these characters and must not be
        // reported.
        QVERIFY(!ContainsOemUmlauts(QString("Straße Müller")));
    }
};

VX_TEST_MAIN(TestVxDBUtil)
#include "tst_VxDBUtil.moc"
