// The SQL of each engine, run for real: once per engine (VX_TEST_ENGINE), every
// case on a fresh database of the engine of this ctest entry.
#include "platform/data/SqlDialect.h"

#include "platform/data/FieldValue.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QMap>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

// Makes the two types known to QVariant, without which addColumn and QFETCH could not carry them.
Q_DECLARE_METATYPE(FieldType)
Q_DECLARE_METATYPE(std::optional<DbEngine>)

namespace {

// The field type that the data layer reads back from a column of each type,
// and a value that the column must hold unchanged.
struct TypeCase {
    // The type asked of columnType, which may differ from what is read back: ftBoolean, for
    // instance, reads as String.
    TFieldType type;
    FieldType readAs;
    int size; // declared text size read back; 0 for other types
};

// Single-digit month, day, hour, minute and second, so a literal without leading zeros is noticed.
// It has no milliseconds, since the literals checked below carry whole seconds only.
const QDateTime kSampleDate(QDate(2026, 1, 2), QTime(3, 4, 5));

// Chooses a value by the type that is read back, and by the declared type where columns of one
// kind differ in what they can hold.
QVariant sampleOf(TFieldType type, FieldType readAs) {
    // A boolean is a text of one character here, so its sample must be a single letter; a longer
    // text would not fit the column.
    switch (readAs) {
    case FieldType::String:
        // Only a fixed-length column may drop trailing blanks.
        if (type == ftBoolean)
            return QStringLiteral("T");
        return type == ftFixedChar ? QStringLiteral("Äpfel & Birnen")
                                   : QStringLiteral("Äpfel & Birnen ");
    case FieldType::Memo:
        // Even at one byte a character this passes the 65535 bytes of a TEXT column; in UTF-8 it
        // is 140000 bytes.
        return QString(70000, QChar(u'ä')); // more than the 64 KB of a TEXT column
    case FieldType::Integer:
        // One sample serves the small and the full integer types, so it may not exceed the
        // narrowest of them.
        return 32767; // the largest SMALLINT
    case FieldType::LargeInt:
        // 1099511627776, which a 32-bit column could not hold.
        return qlonglong(1) << 40;
    case FieldType::Float:
        return type == ftCurrency ? 12345.67 : 0.1234567890123; // more than single precision
    case FieldType::DateTime:
        return kSampleDate;
    case FieldType::Blob:
        // The length 5 is needed because the first byte is zero.
        return QByteArray("\0\xff\x80zz", 5);
    default:
        return {};
    }
}

// The searches' rule of letter case, per character: the lower case of the
// upper case by Unicode's one-to-one mappings, and the dotted capital I is i.
char32_t ruleFolded(char32_t c) {
    return c == 0x130 ? U'i' : QChar::toLower(QChar::toUpper(c));
}

// Reads from the query's current position to its end. Callers pass the result of exec directly, so
// the statement is released on return and is not left open when the next one runs.
QVariantList firstColumn(QSqlQuery query) {
    QVariantList values;
    while (query.next())
        values.append(query.value(0));
    return values;
}

} // namespace

// init and cleanup run around each test and each of its data rows, so a case starts on a new
// connection without tables. The _data functions run before init, when m_db is still null; they
// must ask vxtest::testEngine() for the engine and may not call dialect().
class TestSqlDialect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void testKindsAndEngines_data();
    void testKindsAndEngines();
    void testColumnTypesHoldTheirValues_data();
    void testColumnTypesHoldTheirValues();
    void testQuotedNames();
    void testDateTimeLiterals();
    void testInsertDefaultsAndLastInsertId();
    void testRowIdFindsARowWithoutKey();
    void testLimit_data();
    void testLimit();
    void testLimitOfChanges();
    void testSubqueryKeepsItsOrder();
    void testBinaryEqualsComparesExactly();
    void testTextEqualsIgnoresLetterCase_data();
    void testTextEqualsIgnoresLetterCase();
    void testTextEqualsUsesTheIndex_data();
    void testTextEqualsUsesTheIndex();
    void testFileStaysSoundForTheSqliteClient();
    void testLikeEscape_data();
    void testLikeEscape();
    void testSearchLikeFindsTheSameRowsOnBothEngines_data();
    void testSearchLikeFindsTheSameRowsOnBothEngines();
    void testIndexedLikeFindsTheSameWordsOnBothEngines_data();
    void testIndexedLikeFindsTheSameWordsOnBothEngines();
    void testIndexedLikeUsesTheIndex_data();
    void testIndexedLikeUsesTheIndex();
    void testLockingReadSeesRowsCommittedMeanwhile();
    void testEqualTextsAsKeysAndInSearches_data();
    void testEqualTextsAsKeysAndInSearches();
    void testEveryCasedCharacterFoldsByOneRule();
    void testUpsert();
    void testInsertOrIgnore();
    void testInsertOrIgnoreOfSeveralRows_data();
    void testInsertOrIgnoreOfSeveralRows();
    void testCounterIncrementReadsItsOwnValue();
    void testCounterIncrementBySteps();
    void testCounterIncrementUnderTwoConnections();
    void testTableColumnAndKeyListings();
    void testAlterColumn();
    void testRenameColumnKeepsValues();
    void testRenameColumnNeedsANewEnoughServer_data();
    void testRenameColumnNeedsANewEnoughServer();
    void testCreatedTablesAndTransactions();

private:
    // Goes through m_db, so it may be used only between init and cleanup.
    const SqlDialect& dialect() const { return m_db->dialect(); }
    QString q(const QString& name) const { return dialect().quoteIdentifier(name); }
    void createNumbers(int count);
    void createNames();
    // VXWORDS: lower-case words as the full-text index keeps them (FTIWORD.WORD).
    void createWords();
    QStringList wordsOf(const SqlDialect::Condition& condition);
    // The IDs of VXNAMES whose NAME equals name by textEquals, in order.
    QVariantList idsOfName(const QString& name);
    // One increment of the counter row key by step; a null value when no row matched.
    static QVariant increment(DbConnection& db, const QString& key, int step = 1);

    // Set by init and released by cleanup. Tests that need a second session open it from this one,
    // by openAnother or with its settings.
    std::shared_ptr<DbConnection> m_db;
};

// Several tests create tables of the same name, such as VXOPT, VXIDENT and VXNAMES, so a table
// left by the one before would make CREATE TABLE fail.
void TestSqlDialect::init() {
    m_db = DbConnection::open(vxtest::testDatabaseSettings());
    vxtest::dropAllTables(*m_db);
}

void TestSqlDialect::cleanup() {
    m_db.reset();
}

// Holds the numbers 1 to count, one row each, so that expected results can be written down as
// plain numbers.
void TestSqlDialect::createNumbers(int count) {
    m_db->exec(QStringLiteral("CREATE TABLE VXNUM (N INT NOT NULL)"));
    for (int n = 1; n <= count; ++n)
        m_db->exec(QStringLiteral("INSERT INTO VXNUM (N) VALUES (?)"), {n});
}

// Runs the counter statement in whichever of its two forms the dialect gives. With an empty
// readBack the update itself returns the new value as a row; otherwise the value is fetched by a
// second statement on the same connection.
QVariant TestSqlDialect::increment(DbConnection& db, const QString& key, int step) {
    const SqlDialect& dialect = db.dialect();
    const SqlDialect::CounterIncrement counter = dialect.incrementCounter(
        dialect.quoteIdentifier(QStringLiteral("VXIDENT")),
        dialect.quoteIdentifier(QStringLiteral("NEXTID")), QStringLiteral("IDNAME = ?"), step);
    QSqlQuery query = db.exec(counter.update, {key});
    if (counter.readBack.isEmpty()) {
        // A key that does not exist updates nothing and so returns no row, which becomes the null
        // value.
        const QVariant value = query.next() ? query.value(0) : QVariant();
        // The value is copied out first, then the result is closed. On SQLite a statement left
        // open can keep its lock and hold up the other connection's write.
        query.finish();
        return value;
    }
    // Has to be read before finish, since an inactive query reports -1.
    const int rows = query.numRowsAffected();
    query.finish();
    // Without a matching row there is no value of this call to read back, so the second statement
    // is not run at all.
    return rows > 0 ? db.scalar(counter.readBack) : QVariant();
}

// --- kinds and engines ---------------------------------------------------------------

void TestSqlDialect::testKindsAndEngines_data() {
    // The engine is optional: an empty one stands for a stored kind number that no engine serves.
    QTest::addColumn<int>("kind");
    QTest::addColumn<std::optional<DbEngine>>("engine");
    QTest::newRow("1 file database") << 1 << std::optional(DbEngine::SQLite);
    QTest::newRow("4 MySQL") << 4 << std::optional(DbEngine::MariaDB);
    QTest::newRow("0 unknown") << 0 << std::optional<DbEngine>();
    QTest::newRow("2 MS-SQL") << 2 << std::optional<DbEngine>();
    QTest::newRow("3 Sybase") << 3 << std::optional<DbEngine>();
    QTest::newRow("5 other") << 5 << std::optional<DbEngine>();
    QTest::newRow("9 never stored") << 9 << std::optional<DbEngine>();
    QTest::newRow("-1 detect") << -1 << std::optional<DbEngine>();
}

// The stored kind numbers and the engines map onto each other both ways.
void TestSqlDialect::testKindsAndEngines() {
    QFETCH(int, kind);
    QFETCH(std::optional<DbEngine>, engine);
    QCOMPARE(engineOfKind(DatabaseKind(kind)), engine);
    // The way back exists only for kinds with an engine. Kind 4, for example, gives MariaDB, and
    // MariaDB must give 4 again.
    if (engine) {
        QCOMPARE(int(kindOfEngine(*engine)), kind);
        QCOMPARE(SqlDialect::of(*engine).engine(), *engine);
    }
    // Compares addresses, not contents: a connection hands out the same dialect object that
    // SqlDialect::of returns for its engine.
    QCOMPARE(&m_db->dialect(), &SqlDialect::of(m_db->engine()));
}

// --- names, types and literals ---------------------------------------------------------

void TestSqlDialect::testColumnTypesHoldTheirValues_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<FieldType>("readAs");
    QTest::addColumn<int>("size");
    // The expected sizes are those read back from the database. Texts are requested with 300
    // characters and come back as 254, so the limit that columnType sets is part of what is
    // tested.
    const TypeCase cases[] = {
        {ftString, FieldType::String, 254},    {ftSmallint, FieldType::Integer, 0},
        {ftInteger, FieldType::Integer, 0},    {ftWord, FieldType::Integer, 0},
        {ftBoolean, FieldType::String, 1},     {ftFloat, FieldType::Float, 0},
        {ftCurrency, FieldType::Float, 0},     {ftDate, FieldType::DateTime, 0},
        {ftTime, FieldType::DateTime, 0},      {ftDateTime, FieldType::DateTime, 0},
        {ftAutoInc, FieldType::Integer, 0},    {ftBlob, FieldType::Blob, 0},
        {ftMemo, FieldType::Memo, 0},          {ftGraphic, FieldType::Blob, 0},
        {ftFmtMemo, FieldType::Memo, 0},       {ftParadoxOle, FieldType::Blob, 0},
        {ftTypedBinary, FieldType::Blob, 0},   {ftCursor, FieldType::Blob, 0},
        {ftFixedChar, FieldType::String, 254}, {ftWideString, FieldType::String, 254},
        {ftLargeint, FieldType::LargeInt, 0},  {ftADT, FieldType::Blob, 0},
        {ftArray, FieldType::Blob, 0},         {ftReference, FieldType::Blob, 0},
        {ftOraBlob, FieldType::Blob, 0},       {ftOraClob, FieldType::Blob, 0},
        {ftVariant, FieldType::Blob, 0},
    };
    // Taken from the engine of this run and not from m_db, which is not open yet when the rows are
    // made.
    const SqlDialect& dialect = SqlDialect::of(vxtest::testEngine());
    for (const TypeCase& c : cases) {
        const QString column = dialect.columnType(c.type, 300);
        // A type that has no column in this engine yields an empty text and gets no row. The
        // others carry the generated SQL in their name, so a failure shows which declaration was
        // at fault.
        if (!column.isEmpty())
            QTest::addRow("%d %s", int(c.type), qPrintable(column))
                << int(c.type) << c.readAs << c.size;
    }
}

// Every column type creates a column that the data layer reads as the field
// type the program expects, and that holds a value of that type unchanged.
void TestSqlDialect::testColumnTypesHoldTheirValues() {
    QFETCH(int, type);
    QFETCH(FieldType, readAs);
    QFETCH(int, size);
    const TFieldType fieldType = TFieldType(type);
    // The column is declared NULL explicitly, because the second row leaves it out and must read
    // as null.
    m_db->exec(QStringLiteral("CREATE TABLE VXTYPES (ID INT NOT NULL PRIMARY KEY, C %1 NULL)")
                   .arg(dialect().columnType(fieldType, 300)));
    const QVariant sample = sampleOf(fieldType, readAs);
    m_db->exec(QStringLiteral("INSERT INTO VXTYPES (ID, C) VALUES (1, ?)"), {sample});
    m_db->exec(QStringLiteral("INSERT INTO VXTYPES (ID) VALUES (2)"));

    // Index 1 is the column C, after the key.
    const FieldDef column = m_db->tableFields(QStringLiteral("VXTYPES")).at(1);
    QCOMPARE(column.type, readAs);
    QCOMPARE(column.size, size);
    // The drivers may return a value in another variant type than was bound. Both sides are
    // therefore brought to the field type first, and only then compared.
    const QVariant stored = normalizedFieldValue(
        readAs, m_db->scalar(QStringLiteral("SELECT C FROM VXTYPES WHERE ID = 1")));
    QVERIFY2(sameFieldValue(stored, normalizedFieldValue(readAs, sample)),
             qPrintable(stored.toString()));
    QVERIFY(m_db->scalar(QStringLiteral("SELECT C FROM VXTYPES WHERE ID = 2")).isNull());
}

// The names hold a blank and the quote characters of both engines, the double quote and the
// backtick. A quoteIdentifier that did not double its own quote character would end the name early
// and break the statement. The listings must return the bare names, without quotes.
void TestSqlDialect::testQuotedNames() {
    const QString table = QStringLiteral("VX a\"b`c");
    const QString column = QStringLiteral("d\"e f`g");
    m_db->exec(QStringLiteral("CREATE TABLE %1 (%2 INT)").arg(q(table), q(column)));
    m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(q(table), q(column)), {7});
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT %2 FROM %1").arg(q(table), q(column))).toInt(), 7);
    QVERIFY(m_db->tableNames().contains(table));
    QCOMPARE(m_db->tableFields(table).at(0).name, column);
}

// A literal finds the value bound as a date-time, and compares in time order.
void TestSqlDialect::testDateTimeLiterals() {
    m_db->exec(
        QStringLiteral("CREATE TABLE VXDATES (D %1)").arg(dialect().columnType(ftDateTime, 0)));
    // The sample, one later date and one in the year before, so that a comparison by anything but
    // time order gives a wrong count.
    const QDateTime dates[] = {kSampleDate, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                               QDateTime(QDate(2025, 6, 1), QTime(0, 0))};
    for (const QDateTime& date : dates)
        m_db->exec(QStringLiteral("INSERT INTO VXDATES (D) VALUES (?)"), {date});
    const auto count = [&](const QString& condition) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXDATES WHERE ") + condition)
            .toInt();
    };
    QCOMPARE(dialect().dateTimeLiteral(kSampleDate), QStringLiteral("'2026-01-02 03:04:05'"));
    // Each date must be found by its own literal exactly once, though it was stored through a
    // bound value: both ways have to lead to the same stored form.
    for (const QDateTime& date : dates)
        QCOMPARE(count(QStringLiteral("D = ") + dialect().dateTimeLiteral(date)), 1);
    // The limit is one second after the sample. The sample and the date of 2025 lie before it, the
    // last day of 2026 does not, which makes 2.
    QCOMPARE(count(QStringLiteral("D < ") +
                   dialect().dateTimeLiteral(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6)))),
             2);
}

// --- reading -------------------------------------------------------------------------------

// The last insert id is the connection's own, whatever another connection
// inserted since.
void TestSqlDialect::testInsertDefaultsAndLastInsertId() {
    // One column counts by itself, one has a default and one has neither, so a row made of
    // defaults alone can be told by ID, 'neu' and null.
    m_db->exec(QStringLiteral("CREATE TABLE VXIDS (ID %1, NAME %2 DEFAULT 'neu', N %3 NULL)")
                   .arg(dialect().autoIncrementKey(), dialect().columnType(ftString, 10),
                        dialect().columnType(ftInteger, 0)));
    const QString insert = dialect().insertDefaults(q(QStringLiteral("VXIDS")));
    m_db->exec(insert);
    m_db->exec(insert);
    // Two inserts on an empty table, so the second has ID 2. The other connection then creates 3,
    // and m_db must go on reporting 2.
    QCOMPARE(m_db->scalar(dialect().lastInsertId()).toInt(), 2);

    const std::shared_ptr<DbConnection> other = m_db->openAnother();
    other->exec(insert);
    QCOMPARE(other->scalar(dialect().lastInsertId()).toInt(), 3);
    QCOMPARE(m_db->scalar(dialect().lastInsertId()).toInt(), 2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXIDS WHERE NAME = 'neu' AND N IS "
                                         "NULL"))
                 .toInt(),
             3);
}

void TestSqlDialect::testRowIdFindsARowWithoutKey() {
    if (dialect().rowIdColumn().isEmpty())
        QSKIP("MariaDB tables have no row id");
    // No key, and three rows with the same DOCID, so this column cannot single out one of them.
    m_db->exec(QStringLiteral("CREATE TABLE VXPRTCL (DOCID INT, TEXT VARCHAR(20))"));
    m_db->exec(QStringLiteral("INSERT INTO VXPRTCL VALUES (1, 'a'), (1, 'b')"));
    // Inserted by a statement of its own, so that the last insert id belongs to this row and to no
    // other.
    m_db->exec(QStringLiteral("INSERT INTO VXPRTCL VALUES (1, 'c')"));
    const QVariant id = m_db->scalar(dialect().lastInsertId());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT TEXT FROM VXPRTCL WHERE %1 = ?")
                              .arg(dialect().rowIdColumn()),
                          {id})
                 .toString(),
             QStringLiteral("c"));
}

void TestSqlDialect::testLimit_data() {
    // The order of the arguments matters: the number of rows comes first, then the number of rows
    // skipped. Two rows after an offset of 1 are 2 and 3.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QVariantList>("numbers");
    QTest::newRow("first rows") << 2 << 0 << QVariantList{1, 2};
    QTest::newRow("a page further on") << 2 << 1 << QVariantList{2, 3};
    QTest::newRow("past the end") << 3 << 4 << QVariantList{5};
    // Zero means no rows, not "without a limit".
    QTest::newRow("no rows") << 0 << 0 << QVariantList{};
}

// The limit follows a statement that ends in a comment.
void TestSqlDialect::testLimit() {
    QFETCH(int, rows);
    QFETCH(int, offset);
    QFETCH(QVariantList, numbers);
    createNumbers(5);
    // The line break ends the comment; a limit on the same line would become part of it and all
    // five rows would be read.
    const QString sql = QStringLiteral("SELECT N FROM VXNUM ORDER BY N -- ascending\n") +
                        dialect().limit(rows, offset);
    // Converted to int one by one, because a driver may deliver integers in a wider type and the
    // lists are compared with their variants.
    QVariantList read;
    for (const QVariant& value : firstColumn(m_db->exec(sql)))
        read.append(value.toInt());
    QCOMPARE(read, numbers);
}

void TestSqlDialect::testLimitOfChanges() {
    if (!dialect().limitsChanges())
        QSKIP("SQLite: UPDATE and DELETE take no LIMIT");
    createNumbers(2);
    // Both rows become 1, so the condition of the next statement matches two rows and only the
    // limit keeps the change to one.
    m_db->exec(QStringLiteral("UPDATE VXNUM SET N = 1"));
    QCOMPARE(
        m_db->execute(QStringLiteral("UPDATE VXNUM SET N = 9 WHERE N = 1 ") + dialect().limit(1)),
        1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXNUM WHERE N = 9")).toInt(), 1);
}

// MariaDB is free to drop an ORDER BY inside a derived table. The text from keepSubqueryOrder goes
// to the end of the inner statement, on its own line, and must make the order hold in the outer
// one.
void TestSqlDialect::testSubqueryKeepsItsOrder() {
    createNumbers(5);
    const QString keep = dialect().keepSubqueryOrder();
    const QVariantList read = firstColumn(m_db->exec(
        QStringLiteral("SELECT * FROM (SELECT N FROM VXNUM ORDER BY N DESC\n%1\n) AS VX_ROWS")
            .arg(keep)));
    QVariantList numbers;
    for (const QVariant& value : read)
        numbers.append(value.toInt());
    QCOMPARE(numbers, (QVariantList{5, 4, 3, 2, 1}));
}

// Names with letters in several cases, and long ones with more case variants
// of their umlauts than SqlDialect::kMaxCaseVariants, one of them starting
// with ASCII letters.
const QString kLongName = QStringLiteral("Ölförderungsüberprüfungsgebührenänderungsübersicht");
// Starts with the three ASCII letters "Geb" before its first umlaut, which gives a search
// something to narrow the index by. It also holds an ß, which has no single capital letter in the
// usual mapping.
const QString kLongAsciiStart =
    QStringLiteral("Gebührenüberprüfungsänderungsübersichtsöffnungsgrößen");

// The IDs follow the list from 1 on, and the expected results below are written as these numbers:
// Müller 1 and 2, Meier 3, Ärger 4 and 5, the long names 6 to 8, O'Neil 9 and the null name 10. A
// name put in the middle shifts the IDs after it.
void TestSqlDialect::createNames() {
    m_db->exec(QStringLiteral("CREATE TABLE VXNAMES (ID INT NOT NULL PRIMARY KEY, NAME %1)")
                   .arg(dialect().columnType(ftString, 60)));
    // The plan tests look for this index by name, and the sqlite3 client is told to use it.
    m_db->exec(QStringLiteral("CREATE INDEX VXNAMES_NAME ON VXNAMES (NAME)"));
    const QVariantList names = {
        "Müller",        "MÜLLER", "Meier",   "Ärger", "ärger", kLongName, kLongName.toUpper(),
        kLongAsciiStart, "O'Neil", QVariant()};
    for (int i = 0; i < names.size(); ++i)
        m_db->exec(QStringLiteral("INSERT INTO VXNAMES (ID, NAME) VALUES (?, ?)"),
                   {i + 1, names.at(i)});
}

// The condition brings its own values, and their number may vary with the name, so SQL and values
// must be passed on together. The IDs are sorted by the statement and converted to int, so that
// they compare equal to the lists in the test data.
QVariantList TestSqlDialect::idsOfName(const QString& name) {
    const SqlDialect::Condition condition = dialect().textEquals(q(QStringLiteral("NAME")), name);
    const QVariantList found = firstColumn(
        m_db->exec(QStringLiteral("SELECT ID FROM VXNAMES WHERE %1 ORDER BY ID").arg(condition.sql),
                   condition.values));
    QVariantList ids;
    for (const QVariant& id : found)
        ids.append(id.toInt());
    return ids;
}

// The same rows on both engines: umlauts and their capitals are one letter.
void TestSqlDialect::testTextEqualsIgnoresLetterCase_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("ids");
    QTest::newRow("capitals find mixed case") << "MÜLLER" << QVariantList{1, 2};
    QTest::newRow("small letters find capitals") << "müller" << QVariantList{1, 2};
    QTest::newRow("ASCII only") << "MEIER" << QVariantList{3};
    QTest::newRow("umlaut first") << "ÄRGER" << QVariantList{4, 5};
    QTest::newRow("small umlaut first") << "ärger" << QVariantList{4, 5};
    QTest::newRow("many umlauts") << kLongName.toLower() << QVariantList{6, 7};
    // toUpper turns ß into SS, which a mapping of single characters cannot undo. The ß is put back
    // so that the text differs from the stored one in case only; no other double s occurs in the
    // name.
    QTest::newRow("many umlauts after ASCII letters")
        << kLongAsciiStart.toUpper().replace(QStringLiteral("SS"), QStringLiteral("ß"))
        << QVariantList{8};
    // The apostrophe would end a text literal in the SQL, so it must reach the engine as a bound
    // value or escaped.
    QTest::newRow("apostrophe") << "o'neil" << QVariantList{9};
    QTest::newRow("a part is not equal") << "Müll" << QVariantList{};
    QTest::newRow("one letter more is not equal") << "Müllers" << QVariantList{};
    // No row has an empty name, and the null name of row 10 must not count as one.
    QTest::newRow("empty text") << "" << QVariantList{};
}

void TestSqlDialect::testTextEqualsIgnoresLetterCase() {
    QFETCH(QString, name);
    QFETCH(QVariantList, ids);
    createNames();
    QCOMPARE(idsOfName(name), ids);
}

void TestSqlDialect::testTextEqualsUsesTheIndex_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("ASCII only") << "MAYER";
    // Under the case rule of the searches i also stands for U+0130 and U+0131, which an engine's
    // ASCII folding does not cover, so the condition has to allow for them without giving up the
    // index.
    QTest::newRow("dotted and dotless i beside i") << "meier";
    QTest::newRow("case variants") << "MÜLLER";
    QTest::newRow("umlaut first") << "ÄRGER";
    QTest::newRow("range of the ASCII start") << kLongAsciiStart.toUpper();
    // With i, I, U+0130 and U+0131 taken as one letter, the four i of this name alone allow 4 * 4
    // * 4 * 4 = 256 spellings. The M before the first of them is left to bound a range.
    QTest::newRow("range before the first i") << "MISSISSIPPI";
}

void TestSqlDialect::testTextEqualsUsesTheIndex() {
    QFETCH(QString, name);
    createNames();
    const SqlDialect::Condition condition = dialect().textEquals(QStringLiteral("NAME"), name);
    // Asks MariaDB how it would run the statement. In the result of EXPLAIN, column 3 is the kind
    // of access and column 5 the index chosen. The kinds ref and range read part of an index,
    // while ALL or index would go through the whole table or index.
    if (m_db->engine() == DbEngine::MariaDB) {
        QSqlQuery plan =
            m_db->exec(QStringLiteral("EXPLAIN SELECT ID FROM VXNAMES WHERE ") + condition.sql,
                       condition.values);
        QVERIFY(plan.next());
        const QString access = plan.value(3).toString(); // type
        const QString key = plan.value(5).toString();
        QVERIFY2((access == QLatin1String("ref") || access == QLatin1String("range")) &&
                     key == QLatin1String("VXNAMES_NAME"),
                 qPrintable(access + QLatin1Char(' ') + key));
        return;
    }
    // In SQLite's plan, column 3 is the description of a step. SEARCH looks up part of the rows,
    // SCAN would visit them all.
    QSqlQuery plan = m_db->exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM VXNAMES WHERE ") +
                                    condition.sql,
                                condition.values);
    QStringList details;
    while (plan.next())
        details.append(plan.value(3).toString());
    // Exactly one step is accepted. A condition that SQLite splits into several lookups or reads
    // by a scan produces other lines, which the failure message then shows.
    QVERIFY2(details.size() == 1 && details.first().startsWith(QLatin1String("SEARCH ")) &&
                 details.first().contains(QLatin1String("INDEX VXNAMES_NAME")),
             qPrintable(details.join(QLatin1String(" | "))));
}

// The schema names only SQLite's own collations: the sqlite3 client writes
// the same table through the same index, and the file stays sound.
void TestSqlDialect::testFileStaysSoundForTheSqliteClient() {
    if (m_db->engine() != DbEngine::SQLite)
        QSKIP("the sqlite3 client opens SQLite files only");
    createNames();
    const QString file = m_db->settings().fileName;
    const QString sqlite3 = QStringLiteral("/usr/bin/sqlite3");
    // The client writes while this program's connection stays open. It needs to know each
    // collation the index uses, so one defined only by the program would make this insert fail.
    // The IDs start at 20 to keep clear of those of createNames.
    vxtest::runTool(sqlite3, {file, QStringLiteral("INSERT INTO VXNAMES (ID, NAME) VALUES "
                                                   "(20, 'ÜBEL'), (21, 'übel'), (22, 'MEIER')")});
    // INDEXED BY makes the statement fail if the index cannot serve it, so an answer proves that
    // the client used it. Row 3 is the program's Meier, row 22 the client's own MEIER.
    QCOMPARE(vxtest::runTool(
                 sqlite3, {file, QStringLiteral("SELECT group_concat(ID) FROM VXNAMES "
                                                "INDEXED BY VXNAMES_NAME WHERE NAME = 'meier'")}),
             QStringLiteral("3,22"));
    // Now the program writes to the same index: one new entry, and one moved, since row 4 is no
    // longer Ärger.
    m_db->exec(QStringLiteral("INSERT INTO VXNAMES (ID, NAME) VALUES (23, 'Übel')"));
    m_db->exec(QStringLiteral("UPDATE VXNAMES SET NAME = 'ärgerlich' WHERE ID = 4"));
    // Entries of both writers are found together: 20 and 21 came from the client, 23 from the
    // program.
    QCOMPARE(idsOfName(QStringLiteral("ÜBEL")), (QVariantList{20, 21, 23}));
    QCOMPARE(idsOfName(QStringLiteral("ÄRGER")), QVariantList{5});
    // The check compares the index with the table and its order. Both sides run it, because each
    // judges the order by the collations it has itself.
    QCOMPARE(vxtest::runTool(sqlite3, {file, QStringLiteral("PRAGMA integrity_check")}),
             QStringLiteral("ok"));
    QCOMPARE(m_db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
             QStringLiteral("ok"));
}

// Letter case and trailing blanks count, as for finding a row without key.
void TestSqlDialect::testBinaryEqualsComparesExactly() {
    // Four texts that differ only in letter case, in a trailing blank or in the last letter. A
    // comparison by the column's collation could count two or three of them as one.
    m_db->exec(QStringLiteral("CREATE TABLE VXNAMES (NAME VARCHAR(10))"));
    for (const char* name : {"Abc", "abc", "abc ", "abd"})
        m_db->exec(QStringLiteral("INSERT INTO VXNAMES VALUES (?)"), {QString::fromLatin1(name)});
    // The condition already contains the placeholder, so the value to compare is bound by the
    // caller.
    const QString where = dialect().binaryEquals(q(QStringLiteral("NAME")));
    // Exactly one hit each: "abc" may find neither "Abc" nor "abc " with its blank.
    for (const char* name : {"Abc", "abc", "abc "}) {
        QVERIFY2(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXNAMES WHERE ") + where,
                              {QString::fromLatin1(name)})
                         .toInt() == 1,
                 name);
    }
}

void TestSqlDialect::testLikeEscape_data() {
    // The three parts form the pattern before + text + after. Only the middle one is escaped, so %
    // and _ are wildcards in the outer parts and plain characters in the middle.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text"); // escaped
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("names");
    // The pattern asks for "0%" somewhere in the name. "100%" has it; "1000" would be found only
    // if the percent sign were still a wildcard.
    QTest::newRow("percent sign") << "%"
                                  << "0%"
                                  << "%" << QStringList{"100%"};
    QTest::newRow("underscore") << ""
                                << "a_b"
                                << "" << QStringList{"a_b"};
    // Without care for the backslash, "C:pfad" would be found as well, or the wildcard behind it
    // would lose its meaning.
    QTest::newRow("backslash") << ""
                               << "C:\\"
                               << "%" << QStringList{"C:\\pfad"};
    QTest::newRow("backslash before percent") << "%"
                                              << "b\\%"
                                              << "" << QStringList{"ab\\%"};
    QTest::newRow("plain text") << "%"
                                << "xb"
                                << "%" << QStringList{"axb"};
    QTest::newRow("escape character") << ""
                                      << "hi!"
                                      << "" << QStringList{"hi!"};
    // The exclamation mark is the escape character and must itself be escaped. Otherwise it would
    // take the % after it for a plain character, and neither "hi!" nor "hi!!" would match.
    QTest::newRow("escape character before wildcard") << ""
                                                      << "hi!"
                                                      << "%" << QStringList{"hi!", "hi!!"};
    QTest::newRow("escape character before percent") << "%"
                                                     << "!%"
                                                     << "" << QStringList{"ok!%"};
}

void TestSqlDialect::testLikeEscape() {
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QStringList, names);
    m_db->exec(QStringLiteral("CREATE TABLE VXLIKE (NAME VARCHAR(20))"));
    // The names come in pairs, one that a pattern should find and one that only a wrongly escaped
    // pattern would.
    for (const char* name : {"100%", "1000", "a_b", "axb", "C:\\pfad", "C:pfad", "ab\\%", "ab\\x",
                             "hi!", "hi!!", "ok!%", "ok!x"})
        m_db->exec(QStringLiteral("INSERT INTO VXLIKE VALUES (?)"), {QString::fromLatin1(name)});
    // Order matters: escaping the finished pattern instead would turn the wildcards around the
    // text into plain characters.
    const QString pattern = before + dialect().escapeLike(text) + after;
    QStringList found;
    // likeEscape follows the placeholder directly, as it names the escape character for the LIKE
    // before it; escapeLike and likeEscape work only as a pair.
    for (const QVariant& name : firstColumn(m_db->exec(
             QStringLiteral("SELECT NAME FROM VXLIKE WHERE NAME LIKE ?") + dialect().likeEscape(),
             {pattern})))
        found.append(name.toString());
    QCOMPARE(found, names);
}

void TestSqlDialect::testSearchLikeFindsTheSameRowsOnBothEngines_data() {
    QTest::addColumn<QString>("pattern"); // escaped
    QTest::addColumn<QStringList>("names");
    // The pattern has no wildcard at its end and still finds "Müller " with the blank, so
    // searchLike leaves trailing blanks of the stored text out of account.
    QTest::newRow("umlaut in any case") << "müller" << QStringList{"Müller", "MÜLLER", "Müller "};
    QTest::newRow("no umlaut") << "Muller" << QStringList{"Muller"};
    QTest::newRow("sharp s") << "größe" << QStringList{"Größe"};
    QTest::newRow("ss in capitals") << "GRÖSSE" << QStringList{"GRÖSSE"};
    QTest::newRow("ss without umlaut") << "grosse" << QStringList{"Grosse"};
    QTest::newRow("with wildcards")
        << "M_ller%" << QStringList{"Müller", "MÜLLER", "Muller", "Müller "};
    // For the same reason nothing is found here: the pattern asks for a blank after the name, and
    // the stored one no longer takes part.
    QTest::newRow("a blank inside") << "Müller %" << QStringList{};
}

void TestSqlDialect::testEqualTextsAsKeysAndInSearches_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("oneKey");   // the other text is refused as a second key
    QTest::addColumn<bool>("searched"); // textEquals on the other text finds the stored one
    // Needed because one expectation differs between the engines; it has to come from the engine
    // of this run, as no connection is open yet.
    const bool mariaDb = vxtest::testEngine() == DbEngine::MariaDB;
    QTest::newRow("ASCII case") << "Meier"
                                << "MEIER" << true << true;
    QTest::newRow("sharp s is no ss") << "Größe"
                                      << "Grosse" << false << false;
    QTest::newRow("sharp s in capitals") << "Größe"
                                         << "GRÖSSE" << false << false;
    QTest::newRow("umlaut is no base letter") << "Müller"
                                              << "Muller" << false << false;
    QTest::newRow("accent counts") << "Café"
                                   << "Cafe" << false << false;
    QTest::newRow("trailing blank counts") << "Meier"
                                           << "Meier " << false << false;
    // SQLite's NOCASE folds ASCII letters only (a collation of ours stored in
    // the file would lock out the sqlite3 client); searches fold every letter.
    QTest::newRow("case of an umlaut") << "Ärger"
                                       << "ärger" << mariaDb << true;
}

// Which texts are one: as keys of a table made with the dialect's text
// column type and table options, and in a search by textEquals.
void TestSqlDialect::testEqualTextsAsKeysAndInSearches() {
    QFETCH(QString, stored);
    QFETCH(QString, other);
    QFETCH(bool, oneKey);
    QFETCH(bool, searched);
    // The collation may come from the column type or from the table options, so both belong in the
    // statement for the keys to compare as they do in real tables.
    m_db->exec(QStringLiteral("CREATE TABLE VXKEYS (K %1 NOT NULL PRIMARY KEY)")
                   .arg(dialect().columnType(ftString, 40)) +
               dialect().tableOptions());
    m_db->execute(QStringLiteral("INSERT INTO VXKEYS (K) VALUES (?)"), {stored});
    // The search must be tried while the table holds the stored text alone; after the second
    // insert a hit could come from the other text.
    const SqlDialect::Condition condition = dialect().textEquals(QStringLiteral("K"), other);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXKEYS WHERE ") + condition.sql,
                          condition.values)
                 .toInt(),
             searched ? 1 : 0);
    // Stays false when the second insert goes through, that is when the engine takes the two texts
    // for different keys.
    bool refused = false;
    try {
        m_db->execute(QStringLiteral("INSERT INTO VXKEYS (K) VALUES (?)"), {other});
    } catch (const EDatabaseError& error) {
        // Only a duplicate key counts as a refusal. Another database error fails the test with its
        // message.
        QVERIFY2(error.isDuplicateKey(), qPrintable(error.message()));
        refused = true;
    }
    QCOMPARE(refused, oneKey);
}

// Every character that has another case (up to plane 1, where the last cased
// letters lie): textEquals finds exactly the characters of its class under
// the rule, through the index, and so does searchLike. This holds each
// engine's own case tables (MariaDB's LOWER and UPPER) to the rule.
void TestSqlDialect::testEveryCasedCharacterFoldsByOneRule() {
    // Only characters that the rule changes open a class, so those without case are left out. A
    // (U+0041) folds to a (U+0061): the A is added, then the a once with it. The a folds to itself
    // and is skipped when its own turn comes.
    QMap<char32_t, QList<int>> classes; // the folded character and its class
    for (char32_t c = 0; c <= 0x1FFFF; ++c) {
        // Surrogates are halves of UTF-16 pairs and not characters, so they cannot be stored as
        // text.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t folded = ruleFolded(c);
        if (folded != c) {
            classes[folded].append(int(c));
            if (!classes[folded].contains(int(folded)))
                classes[folded].append(int(folded));
        }
    }
    m_db->exec(QStringLiteral("CREATE TABLE VXCHARS (CP INT NOT NULL PRIMARY KEY, CH %1)")
                   .arg(dialect().columnType(ftString, 1)) +
               dialect().tableOptions());
    // Gives textEquals an index to work through, so conditions that narrow by the index are tested
    // for characters they might leave out.
    m_db->exec(QStringLiteral("CREATE INDEX VXCHARS_CH ON VXCHARS (CH)"));
    // One transaction around the inserts, as otherwise each of these many rows would be committed
    // by itself, which is slow.
    m_db->beginTransaction();
    for (const QList<int>& members : std::as_const(classes)) {
        for (const int cp : members) {
            const char32_t c = char32_t(cp);
            // The column is one character wide. A letter from plane 1 takes two UTF-16 units in
            // the QString but is still one character to the database.
            m_db->exec(QStringLiteral("INSERT INTO VXCHARS (CP, CH) VALUES (?, ?)"),
                       {cp, QString::fromUcs4(&c, 1)});
        }
    }
    m_db->commit();
    // Returns the code points that a condition selects, in ascending order, to be compared
    // directly with the sorted members of a class.
    auto found = [&](const QString& condition, const QVariantList& values) {
        QList<int> codes;
        for (const QVariant& cp : firstColumn(
                 m_db->exec(QStringLiteral("SELECT CP FROM VXCHARS WHERE ") + condition, values)))
            codes.append(cp.toInt());
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    // Deviations are collected, not reported at the first one, so a single run names every
    // character in which the engine departs from the rule.
    QStringList wrong;
    // A copy of the list, because it is sorted below while the map stays as it is.
    for (QList<int> members : std::as_const(classes)) {
        std::sort(members.begin(), members.end());
        for (const int cp : std::as_const(members)) {
            const char32_t c = char32_t(cp);
            const QString text = QString::fromUcs4(&c, 1);
            const SqlDialect::Condition equal = dialect().textEquals(QStringLiteral("CH"), text);
            if (found(equal.sql, equal.values) != members)
                wrong.append(QStringLiteral("textEquals U+%1").arg(cp, 4, 16, QLatin1Char('0')));
        }
        // One pattern for each class is tried here, made from the member with the lowest code
        // point, and it must find all the members.
        const char32_t first = char32_t(members.first());
        if (found(dialect().searchLike(QStringLiteral("CH")),
                  {dialect().escapeLike(QString::fromUcs4(&first, 1))}) != members)
            wrong.append(
                QStringLiteral("searchLike U+%1").arg(members.first(), 4, 16, QLatin1Char('0')));
    }
    QCOMPARE(wrong, QStringList());
}

// Text columns of every kind (fixed and variable length, memos), the pattern bound.
void TestSqlDialect::testSearchLikeFindsTheSameRowsOnBothEngines() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    // The same text goes into three columns of different kinds, because engines treat blanks and
    // collations differently in variable-length, long and fixed-length text.
    m_db->exec(QStringLiteral("CREATE TABLE VXSEARCH (ID INT, NAME %1, NOTES %2, CODE %3)")
                   .arg(dialect().columnType(ftString, 20), dialect().columnType(ftMemo, 0),
                        dialect().columnType(ftFixedChar, 20)));
    const QStringList values{"Müller", "MÜLLER", "Muller", "Größe", "GRÖSSE", "Grosse", "Müller "};
    for (int i = 0; i < values.size(); ++i)
        m_db->exec(QStringLiteral("INSERT INTO VXSEARCH VALUES (?, ?, ?, ?)"),
                   {i, values.at(i), values.at(i), values.at(i)});
    // Each column is searched by itself, so a failure can be traced to one kind of column.
    for (const char* column : {"NAME", "NOTES", "CODE"}) {
        QStringList found;
        for (const QVariant& value : firstColumn(m_db->exec(
                 QStringLiteral("SELECT %1 FROM VXSEARCH WHERE %2 ORDER BY ID")
                     .arg(QLatin1String(column), dialect().searchLike(QLatin1String(column))),
                 {pattern}))) {
            found.append(value.toString());
        }
        // MariaDB gives CHAR values back without their trailing blanks.
        QStringList expected = names;
        // Only the expected texts change, not the rows: a row stored as "Müller " is still found
        // but reads as "Müller". For "M_ller%" the list then has Müller twice.
        if (dialect().trimsFixedLengthText() && qstrcmp(column, "CODE") == 0)
            expected.replaceInStrings(QStringLiteral("Müller "), QStringLiteral("Müller"));
        QCOMPARE(found, expected);
    }
}

// --- words of the full-text index -------------------------------------------------------

// The text column type and table options of the archive's FTIWORD, so that
// the words compare by the same collation, with the word as primary key.
void TestSqlDialect::createWords() {
    // With the word as primary key there is an index on it, which the plan test relies on.
    m_db->exec(QStringLiteral("CREATE TABLE VXWORDS (WORD %1 NOT NULL, WORDID INT NOT NULL, "
                              "PRIMARY KEY (WORD))")
                   .arg(dialect().columnType(ftString, 30)) +
               dialect().tableOptions());
    // Chosen for the edges of ranges: abyss and ac surround the words in abz, ab8 and aba those in
    // ab9, and rab&x comes directly after the words with a percent sign. The WORDID is the
    // position from 1, so gebiet has 3, a number that the test of locking reads expects.
    const QStringList words{"gabel", "gebaeude", "gebiet",  "gebiete", "gehen", "abyss",
                            "abz",   "abzug",    "abzzz",   "ac",      "aca",   "ab8",
                            "ab9",   "ab90",     "aba",     "9er",     "90",    "zebra",
                            "zz",    "rab%",     "rab%att", "rabatt",  "rab&x"};
    for (int i = 0; i < words.size(); ++i)
        m_db->exec(QStringLiteral("INSERT INTO VXWORDS (WORD, WORDID) VALUES (?, ?)"),
                   {words.at(i), i + 1});
}

// The words that the condition selects, in code-point order.
QStringList TestSqlDialect::wordsOf(const SqlDialect::Condition& condition) {
    QStringList found;
    for (const QVariant& word : firstColumn(m_db->exec(
             QStringLiteral("SELECT WORD FROM VXWORDS WHERE ") + condition.sql, condition.values)))
        found.append(word.toString());
    // Engines may return the rows in different orders. Sorting by code point puts digits before
    // letters and % before &, and the expected lists are written that way: "90" before "9er", and
    // "rab%att" before "rab&x".
    found.sort();
    return found;
}

void TestSqlDialect::testIndexedLikeFindsTheSameWordsOnBothEngines_data() {
    QTest::addColumn<QString>("pattern"); // escaped
    QTest::addColumn<QStringList>("words");
    QTest::newRow("prefix") << "geb%" << QStringList{"gebaeude", "gebiet", "gebiete"};
    QTest::newRow("wildcard in the middle") << "ge_iet%" << QStringList{"gebiet", "gebiete"};
    QTest::newRow("one character") << "ge_iet" << QStringList{"gebiet"};
    QTest::newRow("whole word") << "gebiet" << QStringList{"gebiet"};
    QTest::newRow("no start") << "%iet%" << QStringList{"gebiet", "gebiete"};
    // The last letter of the alphabet ends the prefix, so the upper end of the range cannot simply
    // be the next letter. abzzz must still be inside and ac outside.
    QTest::newRow("prefix ends in z") << "abz%" << QStringList{"abz", "abzug", "abzzz"};
    // The same at the end of the digits: ab90 belongs to the prefix, aba does not.
    QTest::newRow("prefix ends in 9") << "ab9%" << QStringList{"ab9", "ab90"};
    QTest::newRow("prefix is z") << "z%" << QStringList{"zebra", "zz"};
    QTest::newRow("prefix is 9") << "9%" << QStringList{"90", "9er"};
    // An escaped percent sign followed by a wildcard: the fixed start is "rab%", without the
    // escape character. rab&x comes next in code-point order and has to stay out.
    QTest::newRow("escaped percent as prefix") << "rab!%%" << QStringList{"rab%", "rab%att"};
    QTest::newRow("escaped percent alone") << "rab!%" << QStringList{"rab%"};
    // Not escaped, the percent sign is the wildcard itself, so the start is only "rab" and four
    // words match.
    QTest::newRow("percent as wildcard")
        << "rab%" << QStringList{"rab%", "rab%att", "rab&x", "rabatt"};
    QTest::newRow("nothing") << "gx%" << QStringList{};
}

// The pattern of a search word finds the same words on both engines, also at
// the ends of the ranges SQLite takes from the pattern's start.
void TestSqlDialect::testIndexedLikeFindsTheSameWordsOnBothEngines() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, words);
    createWords();
    QCOMPARE(wordsOf(dialect().indexedLike(QStringLiteral("WORD"), pattern)), words);
    // The same with the column named through a table alias, as the search joins.
    const SqlDialect::Condition aliased = dialect().indexedLike(QStringLiteral("W.WORD"), pattern);
    QStringList found;
    for (const QVariant& word : firstColumn(m_db->exec(
             QStringLiteral("SELECT W.WORD FROM VXWORDS W WHERE ") + aliased.sql, aliased.values)))
        found.append(word.toString());
    found.sort();
    QCOMPARE(found, words);
}

void TestSqlDialect::testIndexedLikeUsesTheIndex_data() {
    QTest::addColumn<QString>("pattern");
    // A skip in the data function leaves out the whole test, so the test itself can assume SQLite.
    if (vxtest::testEngine() != DbEngine::SQLite)
        QSKIP("MariaDB ranges its index by the pattern's start itself");
    QTest::newRow("prefix") << "geb%";
    QTest::newRow("wildcard in the middle") << "ge_iet%";
    QTest::newRow("prefix ends in z") << "abz%";
    QTest::newRow("escaped percent") << "rab!%%";
}

void TestSqlDialect::testIndexedLikeUsesTheIndex() {
    QFETCH(QString, pattern);
    createWords();
    const SqlDialect::Condition condition = dialect().indexedLike(QStringLiteral("WORD"), pattern);
    // WORDID is selected because it is not part of the key, so the plan shows a real lookup in the
    // table by way of the word.
    QSqlQuery plan = m_db->exec(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT WORDID FROM VXWORDS WHERE ") + condition.sql,
        condition.values);
    QStringList details;
    while (plan.next())
        details.append(plan.value(3).toString());
    // One SEARCH step is required. SQLite names the key as an index or as the primary key,
    // depending on how the table is stored, and both mean that the word range is looked up and not
    // scanned.
    QVERIFY2(details.size() == 1 && details.first().startsWith(QLatin1String("SEARCH ")) &&
                 (details.first().contains(QLatin1String(" INDEX ")) ||
                  details.first().contains(QLatin1String("PRIMARY KEY"))),
             qPrintable(details.join(QLatin1String(" | "))));
}

// In a transaction, a read with lockingRead() finds a row that another
// connection committed after the transaction's first read.
void TestSqlDialect::testLockingReadSeesRowsCommittedMeanwhile() {
    createWords();
    const QString select = QStringLiteral("SELECT WORDID FROM VXWORDS WHERE WORD = ?");
    // The SQLite dialect adds nothing to a locking read, so here it only has to leave the
    // statement valid inside a transaction. gebiet is the third word of createWords.
    if (m_db->engine() == DbEngine::SQLite) {
        QVERIFY(dialect().lockingRead().isEmpty());
        m_db->beginTransaction();
        QCOMPARE(m_db->scalar(select + dialect().lockingRead(), {QStringLiteral("gebiet")}),
                 QVariant(3));
        m_db->commit();
        return;
    }
    QVERIFY(!dialect().lockingRead().isEmpty());
    const std::shared_ptr<DbConnection> other = m_db->openAnother();
    m_db->beginTransaction();
    // The first read fixes the snapshot of the transaction. Without it the snapshot would be taken
    // later and could already contain the new row.
    QVERIFY(m_db->scalar(select, {QStringLiteral("neu")}).isNull());
    // Runs outside a transaction on the other connection, so the row is committed at once.
    other->exec(QStringLiteral("INSERT INTO VXWORDS (WORD, WORDID) VALUES ('neu', 99)"));
    QVERIFY(m_db->scalar(select, {QStringLiteral("neu")}).isNull()); // the snapshot
    // A locking read takes the latest committed state instead of the snapshot. This lets a writer
    // see a word that another connection added in the meantime, where a plain read would still
    // report it as absent.
    QCOMPARE(m_db->scalar(select + dialect().lockingRead(), {QStringLiteral("neu")}).toInt(), 99);
    QCOMPARE(m_db->scalar(select + dialect().lockingRead(), {QStringLiteral("gebiet")}).toInt(), 3);
    m_db->commit();
}

// --- writing -------------------------------------------------------------------------------

void TestSqlDialect::testUpsert() {
    // NOTE is not among the columns of the upsert. It is there to tell an update from a delete and
    // a new insert.
    m_db->exec(QStringLiteral("CREATE TABLE VXOPT (OPTNAME VARCHAR(25) NOT NULL PRIMARY KEY, "
                              "OPTVALUE VARCHAR(254), NOTE VARCHAR(20))"));
    // The arguments are the table, the columns in the order their values are bound, and then those
    // that form the key.
    const QString upsert = dialect().upsert(
        q(QStringLiteral("VXOPT")), {q(QStringLiteral("OPTNAME")), q(QStringLiteral("OPTVALUE"))},
        {q(QStringLiteral("OPTNAME"))});
    m_db->exec(upsert, {QStringLiteral("a"), QStringLiteral("1")});
    // Set between the two upserts of 'a'. If the second one replaced the whole row, the note would
    // be lost and the check for 'kept' would fail.
    m_db->exec(QStringLiteral("UPDATE VXOPT SET NOTE = 'kept'"));
    m_db->exec(upsert, {QStringLiteral("a"), QStringLiteral("2")});
    m_db->exec(upsert, {QStringLiteral("b"), QStringLiteral("3")});
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXOPT")).toInt(), 2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT OPTVALUE FROM VXOPT WHERE OPTNAME = 'a'")),
             QVariant(QStringLiteral("2")));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT NOTE FROM VXOPT WHERE OPTNAME = 'a'")),
             QVariant(QStringLiteral("kept")));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT OPTVALUE FROM VXOPT WHERE OPTNAME = 'b'")),
             QVariant(QStringLiteral("3")));
}

void TestSqlDialect::testInsertOrIgnore() {
    m_db->exec(QStringLiteral("CREATE TABLE VXOPT (OPTNAME VARCHAR(25) NOT NULL PRIMARY KEY, "
                              "OPTVALUE VARCHAR(254))"));
    const QString insert = dialect().insertOrIgnore(
        q(QStringLiteral("VXOPT")), {q(QStringLiteral("OPTNAME")), q(QStringLiteral("OPTVALUE"))});
    // The number of affected rows tells whether the row went in: 1 for the new key, 0 for the
    // existing one, whose old value stays.
    QCOMPARE(m_db->execute(insert, {QStringLiteral("a"), QStringLiteral("1")}), 1);
    QCOMPARE(m_db->execute(insert, {QStringLiteral("a"), QStringLiteral("2")}), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT OPTVALUE FROM VXOPT WHERE OPTNAME = 'a'")),
             QVariant(QStringLiteral("1")));
    // An upsert of key columns only inserts or leaves the row alone.
    const QString keysOnly = dialect().upsert(
        q(QStringLiteral("VXOPT")), {q(QStringLiteral("OPTNAME"))}, {q(QStringLiteral("OPTNAME"))});
    // 'a' exists and must cause no error although there is no column left to update; 'c' is new,
    // which makes two rows.
    m_db->exec(keysOnly, {QStringLiteral("a")});
    m_db->exec(keysOnly, {QStringLiteral("c")});
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM VXOPT")).toInt(), 2);
}

void TestSqlDialect::testInsertOrIgnoreOfSeveralRows_data() {
    QTest::addColumn<QStringList>("rows"); // "key=value", in statement order
    QTest::addColumn<int>("inserted");
    QTest::addColumn<QStringList>("table"); // "key=value" afterwards, by key
    // Starting from a=1: b=2 goes in, a=x meets the existing row, and b=3 meets the b from the
    // same statement. One row is inserted and b keeps 2.
    QTest::newRow("existing key and a key repeated in the statement")
        << QStringList{"b=2", "a=x", "b=3"} << 1 << QStringList{"a=1", "b=2"};
    // c=3 and d=5 go in, a=x and c=4 do not, so a row left out in the middle does not stop the
    // ones behind it.
    QTest::newRow("new rows around left-out ones")
        << QStringList{"c=3", "a=x", "c=4", "d=5"} << 2 << QStringList{"a=1", "c=3", "d=5"};
    QTest::newRow("all new") << QStringList{"b=2", "c=3", "d=4"} << 3
                             << QStringList{"a=1", "b=2", "c=3", "d=4"};
    QTest::newRow("all existing") << QStringList{"a=x", "a=y"} << 0 << QStringList{"a=1"};
}

// Each row whose key exists, in the table or earlier in the same statement, is
// left out alone: the rows before and after it go in, the old row stays as it was.
void TestSqlDialect::testInsertOrIgnoreOfSeveralRows() {
    QFETCH(QStringList, rows);
    m_db->exec(QStringLiteral("CREATE TABLE VXOPT (OPTNAME VARCHAR(25) NOT NULL PRIMARY KEY, "
                              "OPTVALUE VARCHAR(254))"));
    m_db->exec(QStringLiteral("INSERT INTO VXOPT (OPTNAME, OPTVALUE) VALUES ('a', '1')"));
    // The number of rows decides how many groups of placeholders the statement gets, so it must
    // agree with the values bound below.
    const QString insert = dialect().insertOrIgnore(
        q(QStringLiteral("VXOPT")), {q(QStringLiteral("OPTNAME")), q(QStringLiteral("OPTVALUE"))},
        int(rows.size()));
    // The values are bound as one flat list, row after row: "b=2" and "a=x" give b, 2, a, x.
    QVariantList values;
    for (const QString& row : std::as_const(rows))
        for (const QString& value : row.split(QLatin1Char('=')))
            values.append(value);
    // QTEST compares with the column of that name in the test data.
    QTEST(m_db->execute(insert, values), "inserted");
    QSqlQuery query =
        m_db->exec(QStringLiteral("SELECT OPTNAME, OPTVALUE FROM VXOPT ORDER BY OPTNAME"));
    QStringList table;
    while (query.next())
        table.append(query.value(0).toString() + QLatin1Char('=') + query.value(1).toString());
    QTEST(table, "table");
}

// The value read back is the one this connection's update set, even when
// another connection has counted on meanwhile.
void TestSqlDialect::testCounterIncrementReadsItsOwnValue() {
    m_db->exec(QStringLiteral("CREATE TABLE VXIDENT (IDNAME VARCHAR(20) NOT NULL PRIMARY KEY, "
                              "NEXTID INT NOT NULL)"));
    m_db->exec(QStringLiteral("INSERT INTO VXIDENT VALUES ('DOCID', 0), ('VERSNO', 100)"));
    const std::shared_ptr<DbConnection> other = m_db->openAnother();
    // The two steps of the helper increment are written out here, because the other connection has
    // to count between the update and the read back.
    const SqlDialect::CounterIncrement counter = dialect().incrementCounter(
        q(QStringLiteral("VXIDENT")), q(QStringLiteral("NEXTID")), QStringLiteral("IDNAME = ?"));

    // DOCID goes from 0 to 1; this 1 is the value that must come out at the end.
    QSqlQuery update = m_db->exec(counter.update, {QStringLiteral("DOCID")});
    QVariant mine;
    if (counter.readBack.isEmpty()) {
        QVERIFY(update.next());
        mine = update.value(0);
    } else {
        // In the form with a second statement, the affected row is the only sign so far that the
        // key was found.
        QCOMPARE(update.numRowsAffected(), 1);
    }
    // Ends the statement before the other connection writes, since an open one could hold SQLite's
    // lock and make that write wait.
    update.finish();
    QCOMPARE(increment(*other, QStringLiteral("DOCID")).toInt(), 2);
    if (!counter.readBack.isEmpty())
        mine = m_db->scalar(counter.readBack);
    // Still 1, although the table already says 2. Reading the counter from the table at this point
    // would give the other connection's value, and two records could get the same number.
    QCOMPARE(mine.toInt(), 1);

    QCOMPARE(increment(*m_db, QStringLiteral("VERSNO")).toInt(), 101);
    // An unknown key must give null, not the 101 that this connection obtained just before.
    QVERIFY(increment(*m_db, QStringLiteral("NOPE")).isNull());
    QCOMPARE(
        m_db->scalar(QStringLiteral("SELECT NEXTID FROM VXIDENT WHERE IDNAME = 'DOCID'")).toInt(),
        2);
}

// A step above 1 counts on by the step, and the value read back is this
// connection's new one, also after another connection counted on by 1.
void TestSqlDialect::testCounterIncrementBySteps() {
    m_db->exec(QStringLiteral("CREATE TABLE VXIDENT (IDNAME VARCHAR(20) NOT NULL PRIMARY KEY, "
                              "NEXTID INT NOT NULL)"));
    m_db->exec(QStringLiteral("INSERT INTO VXIDENT VALUES ('DOCID', 10), ('VERSNO', 0)"));
    const std::shared_ptr<DbConnection> other = m_db->openAnother();
    // Adds 5 in one go, so this connection owns the numbers 11 to 15 and is told the last of them.
    const SqlDialect::CounterIncrement counter = dialect().incrementCounter(
        q(QStringLiteral("VXIDENT")), q(QStringLiteral("NEXTID")), QStringLiteral("IDNAME = ?"), 5);

    QSqlQuery update = m_db->exec(counter.update, {QStringLiteral("DOCID")});
    QVariant mine;
    if (counter.readBack.isEmpty()) {
        QVERIFY(update.next());
        mine = update.value(0);
        // One row comes back for the counter row changed, however large the step is.
        QVERIFY(!update.next());
    } else {
        QCOMPARE(update.numRowsAffected(), 1);
    }
    update.finish();
    // The other connection continues from 15 and not from 10, so the two ranges do not overlap.
    QCOMPARE(increment(*other, QStringLiteral("DOCID")).toInt(), 16);
    if (!counter.readBack.isEmpty())
        mine = m_db->scalar(counter.readBack);
    QCOMPARE(mine.toInt(), 15);

    // Counts 0, 1000, 1002: a step belongs to its own call and leaves nothing behind for the next
    // one.
    QCOMPARE(increment(*m_db, QStringLiteral("VERSNO"), 1000).toInt(), 1000);
    QCOMPARE(increment(*m_db, QStringLiteral("VERSNO"), 2).toInt(), 1002);
    QVERIFY(increment(*m_db, QStringLiteral("NOPE"), 5).isNull());
    QCOMPARE(
        m_db->scalar(QStringLiteral("SELECT NEXTID FROM VXIDENT WHERE IDNAME = 'DOCID'")).toInt(),
        16);
}

// Two connections counting at once never get the same value and lose no step.
void TestSqlDialect::testCounterIncrementUnderTwoConnections() {
    m_db->exec(QStringLiteral("CREATE TABLE VXIDENT (IDNAME VARCHAR(20) NOT NULL PRIMARY KEY, "
                              "NEXTID INT NOT NULL)"));
    m_db->exec(QStringLiteral("INSERT INTO VXIDENT VALUES ('DOCID', 0)"));
    constexpr int kSteps = 40;
    ConnectionSettings settings = m_db->settings();
    // The threads are to meet in the database that already has the counter, so opening must not
    // create another one.
    settings.createIfMissing = false;

    // The result of one thread. Only that thread writes it, and the main thread reads it after
    // wait has returned, so no lock is needed.
    struct Counter {
        QList<int> values;
        QString error;
    };
    Counter counters[2];
    QList<QThread*> threads;
    for (Counter& counter : counters) {
        // Settings and counter are captured by reference and must outlive the thread, which is why
        // they are declared before the threads and read only after both have ended.
        threads.append(QThread::create([&settings, &counter] {
            try {
                // Opened inside the thread, because Qt allows a database connection to be used
                // only in the thread that created it.
                const std::shared_ptr<DbConnection> db = DbConnection::open(settings);
                for (int i = 0; i < kSteps; ++i)
                    counter.values.append(increment(*db, QStringLiteral("DOCID")).toInt());
            } catch (const EDatabaseError& error) {
                // An exception may not leave the function of a thread, as this would end the
                // program, so the message is carried over and checked below.
                counter.error = error.message();
            }
        }));
    }
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        // Waits at most a minute for each thread, so that two connections blocking each other fail
        // the test instead of hanging it.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    QList<int> all;
    for (const Counter& counter : counters) {
        QVERIFY2(counter.error.isEmpty(), qPrintable(counter.error));
        // Within one connection the values must rise. A later increment that gives a smaller
        // number would have read a value that is not its own.
        QVERIFY(std::is_sorted(counter.values.begin(), counter.values.end()));
        all += counter.values;
    }
    std::sort(all.begin(), all.end());
    // Both lists together must be exactly 1 to 80. A number handed out twice or a lost step would
    // show as a repeat or a gap.
    QList<int> expected;
    for (int n = 1; n <= 2 * kSteps; ++n)
        expected.append(n);
    QCOMPARE(all, expected);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT NEXTID FROM VXIDENT")).toInt(), 2 * kSteps);
}

// --- schema --------------------------------------------------------------------------------

void TestSqlDialect::testTableColumnAndKeyListings() {
    m_db->exec(QStringLiteral("CREATE TABLE VXLIST (ID %1 NOT NULL, NAME VARCHAR(40) NOT NULL, "
                              "NOTE %2)")
                   .arg(dialect().autoIncrementKey(), dialect().columnType(ftMemo, 0)));
    // The key names its columns in another order than the table does, and the table name is in
    // small letters, so a listing that sorts the key columns or changes the case of names is
    // noticed.
    m_db->exec(QStringLiteral("CREATE TABLE vxpair (A INT NOT NULL, B VARCHAR(10) NOT NULL, "
                              "PRIMARY KEY (B, A))"));
    m_db->exec(QStringLiteral("CREATE VIEW VXVIEW AS SELECT ID FROM VXLIST"));

    QStringList tables;
    for (const QVariant& name : firstColumn(m_db->exec(dialect().tableListing())))
        tables.append(name.toString());
    // Sorted by code point, which puts capitals before small letters, so vxpair comes last. The
    // view is expected among the tables.
    tables.sort();
    QCOMPARE(tables, (QStringList{"VXLIST", "VXVIEW", "vxpair"}));

    // The table name is bound as a value, so it is given without identifier quotes.
    QSqlQuery columns = m_db->exec(dialect().columnListing(), {QStringLiteral("VXLIST")});
    QStringList rows;
    while (columns.next()) {
        const bool name = columns.value(1).toString() == QLatin1String("NAME");
        // Only NAME is checked for length and declared type, because the types of ID and NOTE come
        // from the dialect and differ between the engines.
        if (name) // the length, or NULL when the declared type tells it
            QVERIFY(columns.isNull(4) || columns.value(4).toInt() == 40);
        // Joins table, column, three flags and the type into one line. Flag 5 is 1 for the two NOT
        // NULL columns, flags 6 and 7 only for ID, the key that counts by itself.
        rows.append(QStringLiteral("%1.%2 %3 %4 %5 %6")
                        .arg(columns.value(0).toString(), columns.value(1).toString())
                        .arg(columns.value(5).toInt())
                        .arg(columns.value(6).toInt())
                        .arg(columns.value(7).toInt())
                        .arg(name ? columns.value(2).toString() : QString()));
    }
    QCOMPARE(rows, (QStringList{"VXLIST.ID 1 1 1 ", "VXLIST.NAME 1 0 0 VARCHAR(40)",
                                "VXLIST.NOTE 0 0 0 "}));

    QStringList key;
    QSqlQuery keyColumns = m_db->exec(dialect().primaryKeyListing(), {QStringLiteral("vxpair")});
    while (keyColumns.next())
        key.append(keyColumns.value(0).toString() + QLatin1Char('.') +
                   keyColumns.value(1).toString());
    // B before A: the order of the key and not of the table, which matters to code that builds a
    // key again from this listing.
    QCOMPARE(key, (QStringList{"vxpair.B", "vxpair.A"}));
}

void TestSqlDialect::testAlterColumn() {
    // The last argument is the complete new definition, so NOT NULL has to be repeated there and
    // does not carry over by itself.
    const QString alter =
        dialect().alterColumn(q(QStringLiteral("VXALT")), q(QStringLiteral("NAME")),
                              QStringLiteral("VARCHAR(80) NOT NULL"));
    // An empty text is how a dialect says that it has no such statement; callers have to check for
    // it before running the result.
    if (alter.isEmpty())
        QSKIP("SQLite cannot change a column: AlterColumn rebuilds the table (tst_VxDBUtilSql)");
    m_db->exec(
        QStringLiteral("CREATE TABLE VXALT (ID INT NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    m_db->exec(QStringLiteral("INSERT INTO VXALT VALUES (1, 'a')"));
    m_db->exec(alter);
    // Length 10 has become 80 and the column is now required, while the value stored before is
    // still there.
    const FieldDef name = m_db->tableFields(QStringLiteral("VXALT")).at(1);
    QCOMPARE(name.size, 80);
    QVERIFY(name.required);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT NAME FROM VXALT")).toString(),
             QStringLiteral("a"));
}

// The native rename keeps the column's values, definition and position.
void TestSqlDialect::testRenameColumnKeepsValues() {
    m_db->exec(QStringLiteral("CREATE TABLE VXREN (ID INT NOT NULL PRIMARY KEY, NOTE1 %1, B INT)")
                   .arg(dialect().columnType(ftString, 20)));
    m_db->exec(QStringLiteral("INSERT INTO VXREN VALUES (1, 'eins', 2)"));
    // Whether a rename is possible depends on the server, so its version is asked first and handed
    // to renameColumn.
    const QString version = m_db->scalar(dialect().versionQuery()).toString();
    const QString rename =
        dialect().renameColumn(q(QStringLiteral("VXREN")), q(QStringLiteral("NOTE1")),
                               q(QStringLiteral("NOTE2")), version);
    QVERIFY2(!rename.isEmpty(), qPrintable(version)); // both test engines have it
    m_db->exec(rename);
    const QList<FieldDef> fields = m_db->tableFields(QStringLiteral("VXREN"));
    // Index 1 again, between ID and B, so the column has kept its place.
    QCOMPARE(fields.at(1).name, QStringLiteral("NOTE2"));
    QCOMPARE(fields.at(1).size, 20);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT NOTE2 FROM VXREN")).toString(),
             QStringLiteral("eins"));
}

void TestSqlDialect::testRenameColumnNeedsANewEnoughServer_data() {
    // Engine and version are given as plain data, so the rules of both engines are tested in each
    // run, whichever database is connected.
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("native");
    const int sqlite = int(DbEngine::SQLite);
    const int mariaDb = int(DbEngine::MariaDB);
    QTest::newRow("SQLite") << sqlite << "3.40.1" << true;
    QTest::newRow("MariaDB 10.11") << mariaDb << "10.11.6-MariaDB-0+deb12u1" << true;
    // The boundary for MariaDB lies between this row and the 10.4 below it. 11.4 guards against a
    // check that looks at the second number alone.
    QTest::newRow("MariaDB 10.5") << mariaDb << "10.5.0-MariaDB" << true;
    QTest::newRow("MariaDB 10.4") << mariaDb << "10.4.32-MariaDB" << false;
    QTest::newRow("MariaDB 11.4") << mariaDb << "11.4.2-MariaDB" << true;
    // A major version of 8 is enough here although MariaDB 10.4 is not, so the two products must
    // be told apart by the version text before the numbers are compared.
    QTest::newRow("MySQL 8") << mariaDb << "8.0.36" << true;
    QTest::newRow("MySQL 5.7") << mariaDb << "5.7.44-log" << false;
    // If the version cannot be read, the answer is that there is no native rename, so no statement
    // is sent that the server may not know.
    QTest::newRow("unreadable") << mariaDb << "" << false;
}

void TestSqlDialect::testRenameColumnNeedsANewEnoughServer() {
    QFETCH(int, engine);
    QFETCH(QString, version);
    QFETCH(bool, native);
    const QString rename =
        SqlDialect::of(DbEngine(engine))
            .renameColumn(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), version);
    // Names are put into the statement as they are given, so quoting is the caller's task, as in
    // the test above. Without support the result is empty.
    QCOMPARE(rename, native ? QStringLiteral("ALTER TABLE T RENAME COLUMN A TO B") : QString());
}

// A table with the dialect's options is what the engine says: rolled back with
// its transaction where schema changes are transactional, kept where the
// engine commits them; on a server a utf8mb4 InnoDB table.
void TestSqlDialect::testCreatedTablesAndTransactions() {
    // Table and index are created inside a transaction that is then rolled back, which shows what
    // the engine does with schema changes.
    m_db->beginTransaction();
    m_db->exec(QStringLiteral("CREATE TABLE VXNEW (ID INT NOT NULL PRIMARY KEY, NAME %1)%2")
                   .arg(dialect().columnType(ftString, 20), dialect().tableOptions()));
    m_db->exec(QStringLiteral("CREATE INDEX VXNEW_NAME ON VXNEW (NAME)"));
    m_db->rollback();
    // MariaDB commits implicitly at CREATE TABLE, so the rollback finds nothing to undo and the
    // table stays; SQLite takes it back. The dialect's answer must agree with what really
    // happened, since callers decide by it whether they can rely on a rollback.
    QCOMPARE(m_db->tableExists(QStringLiteral("VXNEW")), !dialect().transactionalSchemaChanges());
    if (m_db->engine() != DbEngine::MariaDB)
        return;
    // Reads the storage engine and the collation from the server's own catalogue, so it checks
    // what was created and not merely the text of the options. This works only because the table
    // has survived the rollback.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT(ENGINE, ' ', TABLE_COLLATION) FROM "
                                         "information_schema.TABLES WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_NAME = 'VXNEW'"))
                 .toString(),
             QStringLiteral("InnoDB ") + QLatin1String(SqlDialect::kMariaDbCollation));
}

VX_TEST_MAIN(TestSqlDialect)
#include "tst_SqlDialect.moc"
