/*
 * Runs the archive's data set helpers on real SQLite files and checks the outcome from outside.
 * init() opens a new database for each row; a test then creates its tables with plain SQL, opens
 * data sets on m_db and calls one helper. sqliteRows() reads the file with a second process, so a
 * row it returns has really been posted and is not just held in a data set. Failures surface in
 * different ways, which the tests keep apart: a box in the scripted user interface, a line in
 * Error.log, an entry in a list or an exception.
 */
#include "archive/VxDB.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTest>

// The archive's conveniences on data sets, on SQLite files; the rows written are
// read back with the sqlite3 client.
class TestVxDBDataSets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void testGetMaxID_data();
    void testGetMaxID();
    void testGetMaxIDRefusesNamesThatAreNoNames_data();
    void testGetMaxIDRefusesNamesThatAreNoNames();
    void testGetMaxIDLetsErrorsThrough();
    void testSetFieldValue_data();
    void testSetFieldValue();
    void testSetFieldValueInAllRecords();
    void testSetFieldValueInAllRecordsStopsAtAnError_data();
    void testSetFieldValueInAllRecordsStopsAtAnError();
    void testPostOrCancelDataSet_data();
    void testPostOrCancelDataSet();
    void testCopyFieldValues_data();
    void testCopyFieldValues();
    void testCopyFieldValuesLogsAndSkipsAValue();
    void testFieldValuesToStrings_data();
    void testFieldValuesToStrings();
    void testStringsToFieldValues_data();
    void testStringsToFieldValues();
    void testStringsToFieldValuesInInsertStateDoesNotPost();
    void testCopyRecords_data();
    void testCopyRecords();
    void testCopyRecordsKeepsOpenStateAndReportsProgress_data();
    void testCopyRecordsKeepsOpenStateAndReportsProgress();
    void testCopyRecordsStopsWhenCancelled();

private:
    // The rows of a SELECT as the sqlite3 client prints them ("|" between
    // columns, one row a line, NULL as "<null>").
    QStringList sqliteRows(const QString& sql) const;
    std::unique_ptr<VxDataSet> openSql(const QString& sql);
    void createDocuments();

    QString m_folder;
    // Shared with the data sets that a test opens. Set anew by init() for each row, so no table or
    // record passes from one row to the next.
    std::shared_ptr<DbConnection> m_db;
};

namespace {

// The state a data set is brought into before the helper is called. It travels through the data
// tables as an int and is cast back in the test.
enum class Start { Closed, Browse, Edit, Insert };

// Expects a set fresh from openSql(), open and browsing, so Browse needs no branch. Edit() works
// on the current record, which is the first one there.
void bringInto(VxDataSet& table, Start start) {
    if (start == Start::Closed)
        table.Close();
    else if (start == Start::Edit)
        table.Edit();
    else if (start == Start::Insert)
        table.Append();
}

} // namespace

void TestVxDBDataSets::initTestCase() {
    // Nearly all results are read through this client. A failure in initTestCase() makes Qt Test
    // skip the tests, so a missing tool gives one clear message instead of many odd ones.
    QVERIFY2(vxtest::haveTool(QStringLiteral("sqlite3")), "the sqlite3 client is needed");
    m_folder = vxtest::fixtureFolder() + QStringLiteral("/datasets/");
    QVERIFY(QDir().mkpath(m_folder));
}

void TestVxDBDataSets::init() {
    auto settings = std::make_shared<TConfiguration>(false);
    settings->CommonFilesPath = m_folder; // Error.log
    program().SetConfiguration(settings);
    // One test counts the entries in this log, so lines of earlier rows or runs must be gone.
    QFile::remove(m_folder + QStringLiteral("Error.log"));
    vxtest::scriptedUi().clear();
    // The cancel test sets this to 2. Without the reset, a later copy could stop early as well.
    vxtest::scriptedUi().cancelProgressAt(-1);
    m_db = DbConnection::open(vxtest::newSQLiteSettings());
}

// The data sets are locals of the tests and are gone by now, so this gives up the connection
// before init() opens the next one.
void TestVxDBDataSets::cleanup() {
    m_db.reset();
}

// Shows what is in the file, not what a data set holds: an edit that is not yet posted does not
// appear. Tests rely on this to tell "set" from "posted".
QStringList TestVxDBDataSets::sqliteRows(const QString& sql) const {
    // By default the client prints NULL as nothing, just like empty text. The marker keeps the two
    // apart, which several expected rows depend on.
    const QString out = vxtest::runTool(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-nullvalue"), QStringLiteral("<null>"), m_db->settings().fileName, sql});
    // Splitting empty output would give a list with one empty line, while no rows have to give an
    // empty list.
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// The caller owns the set, which comes back open and browsing on the first record of the SELECT.
std::unique_ptr<VxDataSet> TestVxDBDataSets::openSql(const QString& sql) {
    auto table = std::make_unique<VxDataSet>(m_db);
    table->SetSQL(sql);
    table->Open();
    return table;
}

void TestVxDBDataSets::createDocuments() {
    // DOCID is INT and not INTEGER: SQLite numbers only an INTEGER PRIMARY KEY itself, and here
    // the key is to be an ordinary column. NAME holds 8 characters, which Rechnung fills exactly.
    m_db->exec(QStringLiteral(
        "CREATE TABLE DOCUMENT (DOCID INT PRIMARY KEY, NAME VARCHAR(8), PROJECT VARCHAR(20), "
        "USERNAME VARCHAR(20), AMOUNT INTEGER, NOTES TEXT)"));
    // AMOUNT and NOTES hold a value, NULL, and 0 or empty text in turn, because the helpers have
    // to keep these apart. Many expected rows repeat this data, so a change here has to be made
    // there too.
    m_db->exec(QStringLiteral(
        "INSERT INTO DOCUMENT VALUES (1, 'Brief', 'Bau', 'anna', 10, NULL), "
        "(2, 'Angebot', 'Bau', 'bernd', NULL, 'Notiz'), (3, 'Rechnung', 'Kauf', 'anna', 0, '')"));
}

// An empty table and one with nothing but NULL both give 0, so 0 does not tell them from a table
// whose largest value is 0. A negative maximum is returned as it is and not raised to 0.
void TestVxDBDataSets::testGetMaxID_data() {
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("maxId");
    QTest::newRow("empty table") << QString() << 0;
    QTest::newRow("largest of several") << "(3), (7), (5)" << 7;
    QTest::newRow("only nulls") << "(NULL), (NULL)" << 0;
    QTest::newRow("only zero") << "(0)" << 0;
    QTest::newRow("negative") << "(-4)" << -4;
}

void TestVxDBDataSets::testGetMaxID() {
    QFETCH(QString, values);
    QFETCH(int, maxId);
    m_db->exec(QStringLiteral("CREATE TABLE IDS (N INTEGER)"));
    // An INSERT without values is no valid SQL, so the row for the empty table leaves it out.
    if (!values.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO IDS (N) VALUES ") + values);
    QCOMPARE(GetMaxID(*m_db, QStringLiteral("IDS"), QStringLiteral("N")), maxId);
}

// Table and field have to be plain names. Anything else, an empty name included, ends in an
// EDatabaseError and not in a result of 0.
void TestVxDBDataSets::testGetMaxIDRefusesNamesThatAreNoNames_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("statement in the table") << "IDS; DROP TABLE IDS"
                                            << "N";
    QTest::newRow("expression as field") << "IDS"
                                         << "N) FROM IDS; --";
    QTest::newRow("empty field") << "IDS"
                                 << "";
}

void TestVxDBDataSets::testGetMaxIDRefusesNamesThatAreNoNames() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    m_db->exec(QStringLiteral("CREATE TABLE IDS (N INTEGER)"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetMaxID(*m_db, table, field));
    // IDS is still the one table in the file, so no part of the refused text has run as a
    // statement.
    QCOMPARE(sqliteRows(QStringLiteral("SELECT name FROM sqlite_master")), QStringList{"IDS"});
}

// The error reaches the caller. A 0 here would look just like an empty table, and a caller
// numbering new records would start over.
void TestVxDBDataSets::testGetMaxIDLetsErrorsThrough() {
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             GetMaxID(*m_db, QStringLiteral("MISSING"), QStringLiteral("N")));
}

// The state at the call decides who posts. From browsing, the helper edits and posts by itself; in
// an edit or insert already under way it only sets the value and leaves the post to the caller, so
// the file stays as it was.
void TestVxDBDataSets::testSetFieldValue_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<QStringList>("rows"); // DOCID|NAME afterwards
    QTest::addColumn<QString>("box");      // the start of the error box shown, or empty
    const QStringList unchanged = {"1|Brief", "2|Angebot", "3|Rechnung"};
    QTest::newRow("browsing: edited and posted")
        << int(Start::Browse) << "NAME" << QVariant("Memo") << true << int(DataSetState::dsBrowse)
        << QStringList{"1|Memo", "2|Angebot", "3|Rechnung"} << QString();
    QTest::newRow("editing: only set") << int(Start::Edit) << "name" << QVariant("Memo") << true
                                       << int(DataSetState::dsEdit) << unchanged << QString();
    QTest::newRow("inserting: only set") << int(Start::Insert) << "NAME" << QVariant("Neu") << true
                                         << int(DataSetState::dsInsert) << unchanged << QString();
    // 16 characters for a column of 8. SQLite does not enforce the length of a VARCHAR, so the
    // refusal comes from the data layer. The edit that the helper began is cancelled, and the set
    // is browsing again.
    QTest::newRow("too long: reported, edit cancelled")
        << int(Start::Browse) << "NAME" << QVariant("Sehr langer Name") << false
        << int(DataSetState::dsBrowse) << unchanged
        << QString::fromUtf8("Der Wert für das Feld \"NAME\" ist zu lang");
    // A wrong name does not throw at the caller; it gives a box and false, like a value that does
    // not fit.
    QTest::newRow("unknown field: reported")
        << int(Start::Browse) << "KUNDE" << QVariant("x") << false << int(DataSetState::dsBrowse)
        << unchanged << QString::fromUtf8("Feld \"KUNDE\" nicht gefunden.");
}

void TestVxDBDataSets::testSetFieldValue() {
    QFETCH(int, start);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(int, stateAfter);
    QFETCH(QStringList, rows);
    QFETCH(QString, box);
    createDocuments();
    auto table = openSql(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID"));
    bringInto(*table, Start(start));
    if (!box.isEmpty())
        vxtest::scriptedUi().answerNext(mrOk);
    QCOMPARE(SetFieldValue(*table, field, value), result);
    QCOMPARE(int(table->State()), stateAfter);
    QCOMPARE(sqliteRows(QStringLiteral("SELECT DOCID, NAME FROM DOCUMENT ORDER BY DOCID")), rows);
    const QStringList shown = vxtest::scriptedUi().shownTexts();
    // Covers the quiet rows too: where no text is expected, not a single box may have been shown.
    QCOMPARE(shown.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(shown.first().startsWith(box), qPrintable(shown.first()));
}

void TestVxDBDataSets::testSetFieldValueInAllRecords() {
    createDocuments();
    // The helper walks the records of the query, so the WHERE clause sets its reach: 1 and 2 get
    // 42, the NULL in 2 included, while 3 keeps its 0.
    auto query = openSql(QStringLiteral("SELECT * FROM DOCUMENT WHERE PROJECT = 'Bau'"));
    QVERIFY(SetFieldValueInAllRecords(*query, QStringLiteral("AMOUNT"), 42));
    QCOMPARE(sqliteRows(QStringLiteral("SELECT DOCID, AMOUNT FROM DOCUMENT ORDER BY DOCID")),
             (QStringList{"1|42", "2|42", "3|0"}));
    QVERIFY(vxtest::scriptedUi().shown().isEmpty());
}

void TestVxDBDataSets::testSetFieldValueInAllRecordsStopsAtAnError_data() {
    QTest::addColumn<bool>("silentAbort");
    QTest::newRow("error of the data layer: reported") << false;
    QTest::newRow("silent abort of a handler: not reported") << true;
}

// The first failure ends the walk, and what was posted before it is not taken back: record 1 keeps
// Neu, 2 is left as it was and 3 is not reached. Callers that need all or nothing must not rely on
// the helper alone.
void TestVxDBDataSets::testSetFieldValueInAllRecordsStopsAtAnError() {
    QFETCH(bool, silentAbort);
    createDocuments();
    auto query = openSql(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID"));
    // Plays a handler that refuses record 2 only. Abort() leaves the handler at once, so in the
    // silent case the exception with a text is not thrown and no box may appear.
    query->BeforePost = [silentAbort](VxDataSet& set) {
        if (set.FieldByName(QStringLiteral("DOCID")).AsInteger() != 2)
            return;
        if (silentAbort)
            Abort();
        throw EDatabaseError(EDatabaseError::Other, 0, QStringLiteral("Nicht erlaubt"));
    };
    if (!silentAbort)
        vxtest::scriptedUi().answerNext(mrOk);
    QVERIFY(!SetFieldValueInAllRecords(*query, QStringLiteral("PROJECT"), QStringLiteral("Neu")));
    // The refused edit must not stay open, or the caller would be left with a set in edit state.
    QCOMPARE(int(query->State()), int(DataSetState::dsBrowse));
    QCOMPARE(sqliteRows(QStringLiteral("SELECT DOCID, PROJECT FROM DOCUMENT ORDER BY DOCID")),
             (QStringList{"1|Neu", "2|Bau", "3|Kauf"}));
    const QStringList shown = vxtest::scriptedUi().shownTexts();
    QCOMPARE(shown.size(), silentAbort ? 0 : 1);
    if (!silentAbort)
        QVERIFY(shown.first().startsWith(QStringLiteral("Nicht erlaubt")));
}

// The result tells whether the set is browsing afterwards, not whether anything was posted. A
// closed set therefore gives false, and a browsing one gives true although nothing was done.
void TestVxDBDataSets::testPostOrCancelDataSet_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("browsing");
    QTest::addColumn<QStringList>("rows"); // DOCID|NAME afterwards
    const QStringList unchanged = {"1|Brief", "2|Angebot", "3|Rechnung"};
    const QStringList edited = {"1|Memo", "2|Angebot", "3|Rechnung"};
    const QStringList inserted = {"1|Brief", "2|Angebot", "3|Rechnung", "9|Memo"};
    QTest::newRow("closed") << int(Start::Closed) << int(pcmPost) << false << unchanged;
    QTest::newRow("browsing, nothing to do")
        << int(Start::Browse) << int(pcmNone) << true << unchanged;
    QTest::newRow("browsing, post") << int(Start::Browse) << int(pcmPost) << true << unchanged;
    // The edit stays pending: the result is false, and Memo is in the data set but not in the
    // file.
    QTest::newRow("editing, mode 0 keeps the edit")
        << int(Start::Edit) << int(pcmNone) << false << unchanged;
    QTest::newRow("editing, post") << int(Start::Edit) << int(pcmPost) << true << edited;
    QTest::newRow("editing, cancel") << int(Start::Edit) << int(pcmCancel) << true << unchanged;
    QTest::newRow("inserting, post") << int(Start::Insert) << int(pcmPost) << true << inserted;
    QTest::newRow("inserting, cancel") << int(Start::Insert) << int(pcmCancel) << true << unchanged;
}

void TestVxDBDataSets::testPostOrCancelDataSet() {
    QFETCH(int, start);
    QFETCH(int, mode);
    QFETCH(bool, browsing);
    QFETCH(QStringList, rows);
    createDocuments();
    auto table = openSql(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID"));
    bringInto(*table, Start(start));
    // The new record needs a key that is not taken; 9 is free and sorts behind the other three.
    if (start == int(Start::Insert))
        table->FieldByName(QStringLiteral("DOCID")).SetAsInteger(9);
    // Without a changed value, posting and cancelling would leave the same rows and could not be
    // told apart.
    if (start == int(Start::Edit) || start == int(Start::Insert))
        table->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Memo"));
    QCOMPARE(PostOrCancelDataSet(*table, TPostOrCancelMode(mode)), browsing);
    QCOMPARE(sqliteRows(QStringLiteral("SELECT DOCID, NAME FROM DOCUMENT ORDER BY DOCID")), rows);
}

// Columns are paired by name. NULL is copied like a value, so AMOUNT loses its 5. EXTRA has no
// partner in the source and stays. With attributes only, DOCID remains 0 and USERNAME remains alt,
// as neither of them is an attribute.
void TestVxDBDataSets::testCopyFieldValues_data() {
    QTest::addColumn<QString>("exceptField");
    QTest::addColumn<bool>("allFields");
    QTest::addColumn<QString>("row"); // ID|DOCID|NAME|PROJECT|USERNAME|AMOUNT|NOTES|EXTRA
    // The target's own key numbers itself; its values before: 1|0|alt|alt|alt|5|alt|bleibt
    QTest::newRow("all fields") << QString() << true << "1|2|Angebot|Bau|bernd|<null>|Notiz|bleibt";
    QTest::newRow("attributes only")
        << QString() << false << "1|0|Angebot|Bau|alt|<null>|Notiz|bleibt";
    QTest::newRow("except one, any case")
        << "project" << true << "1|2|Angebot|alt|bernd|<null>|Notiz|bleibt";
}

void TestVxDBDataSets::testCopyFieldValues() {
    QFETCH(QString, exceptField);
    QFETCH(bool, allFields);
    QFETCH(QString, row);
    createDocuments();
    m_db->exec(QStringLiteral(
        "CREATE TABLE TARGET (ID INTEGER PRIMARY KEY, DOCID INT, NAME VARCHAR(8), "
        "PROJECT VARCHAR(20), USERNAME VARCHAR(20), AMOUNT INTEGER, NOTES TEXT, EXTRA TEXT)"));
    m_db->exec(QStringLiteral("INSERT INTO TARGET VALUES (1, 0, 'alt', 'alt', 'alt', 5, 'alt', "
                              "'bleibt')"));
    // A source that has its own ID column: the target's auto-numbered ID keeps its value.
    auto source = openSql(QStringLiteral("SELECT DOCID AS ID, * FROM DOCUMENT WHERE DOCID = 2"));
    auto target = openSql(QStringLiteral("SELECT * FROM TARGET"));
    // A condition for the test to mean anything: the source offers 2 for ID, and it is this mark
    // on the column that lets the target keep 1.
    QVERIFY(target->FieldByName(QStringLiteral("ID")).Definition().autoIncrement);
    // Edit before and Post after are the caller's part; the copy fills a record whose edit has
    // already begun.
    target->Edit();
    CopyFieldValues(*source, *target, exceptField, allFields);
    target->Post();
    QCOMPARE(sqliteRows(QStringLiteral("SELECT * FROM TARGET")), QStringList{row});
}

// "zehn" cannot become a number, so that field keeps its 5 while the name is still copied. No
// exception reaches the caller: one bad value costs one field and not the whole record.
void TestVxDBDataSets::testCopyFieldValuesLogsAndSkipsAValue() {
    m_db->exec(QStringLiteral("CREATE TABLE SRC (NAME VARCHAR(20), AMOUNT VARCHAR(20))"));
    m_db->exec(QStringLiteral("INSERT INTO SRC VALUES ('Brief', 'zehn')"));
    m_db->exec(QStringLiteral("CREATE TABLE DEST (K INT PRIMARY KEY, name VARCHAR(20), "
                              "amount INTEGER)"));
    m_db->exec(QStringLiteral("INSERT INTO DEST VALUES (1, 'alt', 5)"));
    auto source = openSql(QStringLiteral("SELECT * FROM SRC"));
    auto target = openSql(QStringLiteral("SELECT * FROM DEST"));
    target->Edit();
    CopyFieldValues(*source, *target, QString(), true);
    target->Post();
    QCOMPARE(sqliteRows(QStringLiteral("SELECT * FROM DEST")), QStringList{"1|Brief|5"});
    const QString log = vxtest::fileText(m_folder + QStringLiteral("Error.log"));
    // The log names the column in the target's spelling, amount, although the source calls it
    // AMOUNT.
    QVERIFY2(log.contains(QStringLiteral(": Fieldvalue from \"amount\" could not be read.\r\n")),
             qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("Fieldvalue")), 1);
}

// NOTES of record 1 is NULL and gets no line, so the list alone does not tell a NULL from a column
// that is not there. Lines follow the order of the columns.
void TestVxDBDataSets::testFieldValuesToStrings_data() {
    QTest::addColumn<bool>("allFields");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all fields, nulls left out")
        << true
        << QStringList{"DOCID=1", "NAME=Brief", "PROJECT=Bau", "USERNAME=anna", "AMOUNT=10"};
    QTest::newRow("attributes only")
        << false << QStringList{"NAME=Brief", "PROJECT=Bau", "AMOUNT=10"};
}

void TestVxDBDataSets::testFieldValuesToStrings() {
    QFETCH(bool, allFields);
    QFETCH(QStringList, lines);
    createDocuments();
    auto query = openSql(QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = 1"));
    // An entry made beforehand: the helper adds to the list and must not clear it.
    QStringList list = {QStringLiteral("VORHER=bleibt")};
    FieldValuesToStrings(*query, list, allFields);
    QCOMPARE(list, QStringList{"VORHER=bleibt"} + lines);
}

// A line is split at its first equals sign, so NOTES=a=b sets NOTES to a=b. Column names match in
// any case, as amount=7 shows.
void TestVxDBDataSets::testStringsToFieldValues_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("allFields");
    QTest::addColumn<bool>("withEmpty");
    QTest::addColumn<QString>("row"); // NAME|PROJECT|USERNAME|AMOUNT|NOTES of record 2
    const QString before = QStringLiteral("Angebot|Bau|bernd|<null>|Notiz");
    QTest::newRow("values set and posted") << QStringList{"NAME=Memo", "amount=7", "NOTES=a=b"}
                                           << true << false << "Memo|Bau|bernd|7|a=b";
    QTest::newRow("empty values skipped") << QStringList{"NAME=Memo", "PROJECT=", "NOTES"} << true
                                          << false << "Memo|Bau|bernd|<null>|Notiz";
    // An empty value ends up as empty text in PROJECT but as NULL in the number column AMOUNT, not
    // as 0.
    QTest::newRow("empty values set")
        << QStringList{"PROJECT=", "AMOUNT="} << true << true << "Angebot||bernd|<null>|Notiz";
    QTest::newRow("attributes only") << QStringList{"USERNAME=carl", "PROJECT=Neu"} << false
                                     << false << "Angebot|Neu|bernd|<null>|Notiz";
    // Neither an unknown name nor a line without a name is an error; both are passed over and the
    // record stays as it was.
    QTest::newRow("unknown columns ignored")
        << QStringList{"KUNDE=Meier", "=x"} << true << true << before;
    QTest::newRow("nothing to set") << QStringList{} << true << true << before;
}

void TestVxDBDataSets::testStringsToFieldValues() {
    QFETCH(QStringList, lines);
    QFETCH(bool, allFields);
    QFETCH(bool, withEmpty);
    QFETCH(QString, row);
    createDocuments();
    auto query = openSql(QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = 2"));
    StringsToFieldValues(*query, lines, allFields, withEmpty);
    // The set was browsing at the call, so the helper has to begin the edit and also finish it,
    // even when there is nothing to set.
    QCOMPARE(int(query->State()), int(DataSetState::dsBrowse));
    QCOMPARE(sqliteRows(QStringLiteral(
                 "SELECT NAME, PROJECT, USERNAME, AMOUNT, NOTES FROM DOCUMENT WHERE DOCID = 2")),
             QStringList{row});
}

// The counterpart for an insert already under way: the values are in the new record, but posting
// is left to the caller, so the file still has its 3 rows.
void TestVxDBDataSets::testStringsToFieldValuesInInsertStateDoesNotPost() {
    createDocuments();
    auto query = openSql(QStringLiteral("SELECT * FROM DOCUMENT"));
    query->Append();
    StringsToFieldValues(*query, {QStringLiteral("DOCID=4"), QStringLiteral("NAME=Neu")}, true,
                         false);
    QCOMPARE(int(query->State()), int(DataSetState::dsInsert));
    QCOMPARE(query->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Neu"));
    QCOMPARE(sqliteRows(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringList{"3"});
}

// With a key, a source record found in the target updates it and others are appended. An empty
// target is not searched: in the first row the second record with key 3 fails as a duplicate
// instead of updating the first, which leaves 3 written. A failed record is listed and the copy
// goes on.
void TestVxDBDataSets::testCopyRecords_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("destRows"); // INSERT values, or empty for an empty target
    QTest::addColumn<int>("written");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("rows"); // KEYNO|NAME|AMOUNT of the target afterwards
    // Source rows in order: 1 Brief 10, 2 Angebot NULL, 3 Rechnung 0, 3 Doppelt 5,
    // 4 Ueberlang 1 (too long for the target's NAME).
    QTest::newRow("key, empty target: every record appended")
        << "KEYNO" << QString() << 3 << QStringList{"3", "4"}
        << QStringList{"1|Brief|10", "2|Angebot|<null>", "3|Rechnung|0"};
    // Record 1 turns the 99 into 10, 2 and the first 3 are appended, and the second 3 finds the
    // first and overwrites it, so 4 are written. Key 7 is not in the source and is left alone.
    QTest::newRow("key, filled target: found records updated, others appended")
        << "KEYNO"
        << "(1, 'alt', 99), (7, 'sieben', 7)" << 4 << QStringList{"4"}
        << QStringList{"1|Brief|10", "2|Angebot|<null>", "3|Doppelt|5", "7|sieben|7"};
    // Record 1 and the second 3 meet keys that are already there, and Ueberlang has 9 characters
    // for 8. Of 5 records, 3 fail and 2 are written.
    QTest::newRow("no key, filled target: appended, duplicates fail")
        << QString() << "(1, 'alt', 99)" << 2 << QStringList{"1", "3", "4"}
        << QStringList{"1|alt|99", "2|Angebot|<null>", "3|Rechnung|0"};
}

void TestVxDBDataSets::testCopyRecords() {
    QFETCH(QString, key);
    QFETCH(QString, destRows);
    QFETCH(int, written);
    QFETCH(QStringList, failed);
    QFETCH(QStringList, rows);
    m_db->exec(QStringLiteral("CREATE TABLE SRC (KEYNO INT, NAME VARCHAR(20), AMOUNT INTEGER)"));
    m_db->exec(QStringLiteral("INSERT INTO SRC VALUES (1, 'Brief', 10), (2, 'Angebot', NULL), "
                              "(3, 'Rechnung', 0), (3, 'Doppelt', 5), (4, 'Ueberlang', 1)"));
    m_db->exec(QStringLiteral(
        "CREATE TABLE DEST (KEYNO INT PRIMARY KEY, NAME VARCHAR(8), AMOUNT INTEGER)"));
    if (!destRows.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO DEST VALUES ") + destRows);
    VxDataSet source(m_db);
    // AMOUNT as the second sort column puts Rechnung with 0 before Doppelt with 5. This order
    // decides which of the two records with key 3 remains.
    source.SetSQL(QStringLiteral("SELECT * FROM SRC ORDER BY KEYNO, AMOUNT"));
    VxDataSet dest(m_db);
    dest.SetTableName(QStringLiteral("DEST"));
    QStringList errors;
    // Both sets are still closed here and are opened by CopyRecords(). The progress may be null,
    // as may the error list in the cancel test.
    QCOMPARE(CopyRecords(source, dest, nullptr, key, &errors), written);
    // The entries are the KEYNO values of the failed records in source order, also in the row that
    // passes no key.
    QCOMPARE(errors, failed);
    QCOMPARE(sqliteRows(QStringLiteral("SELECT * FROM DEST ORDER BY KEYNO")), rows);
}

void TestVxDBDataSets::testCopyRecordsKeepsOpenStateAndReportsProgress_data() {
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("closed before: closed after") << false;
    QTest::newRow("open before: open after") << true;
}

void TestVxDBDataSets::testCopyRecordsKeepsOpenStateAndReportsProgress() {
    QFETCH(bool, openBefore);
    createDocuments();
    // Brief fills the 5 characters exactly. DOCUMENT has further columns that are missing here,
    // and the copy leaves them out without an error.
    m_db->exec(QStringLiteral("CREATE TABLE COPY (DOCID INT PRIMARY KEY, NAME VARCHAR(5))"));
    VxDataSet source(m_db);
    source.SetTableName(QStringLiteral("DOCUMENT"));
    VxDataSet dest(m_db);
    dest.SetTableName(QStringLiteral("COPY"));
    if (openBefore) {
        source.Open();
        dest.Open();
    }
    auto progress = userInterface().beginProgress(QStringLiteral("Kopieren"), 3, false);
    QStringList errors;
    // "Angebot" and "Rechnung" do not fit NAME: the copy goes on past them.
    QCOMPARE(CopyRecords(source, dest, progress.get(), QString(), &errors), 1);
    QCOMPARE(errors, (QStringList{"2", "3"}));
    // The helper may close only what it opened itself; a caller's open sets have to stay open.
    QCOMPARE(source.Active(), openBefore);
    QCOMPARE(dest.Active(), openBefore);
    // A failed append has to be cancelled, or the target would still be in insert state.
    if (openBefore)
        QCOMPARE(int(dest.State()), int(DataSetState::dsBrowse));
    // Progress counts the records handled and not those written: it reaches 3 although a single
    // one was copied.
    QCOMPARE(vxtest::scriptedUi().progress().first().lastValue, 3);
    QCOMPARE(sqliteRows(QStringLiteral("SELECT * FROM COPY")), QStringList{"1|Brief"});
}

// A cancel is no error: the copy ends early, returns the number written so far and keeps those
// records in the target.
void TestVxDBDataSets::testCopyRecordsStopsWhenCancelled() {
    createDocuments();
    m_db->exec(QStringLiteral("CREATE TABLE COPY (DOCID INT PRIMARY KEY, NAME VARCHAR(20))"));
    VxDataSet source(m_db);
    source.SetSQL(QStringLiteral("SELECT DOCID, NAME FROM DOCUMENT ORDER BY DOCID"));
    VxDataSet dest(m_db);
    dest.SetTableName(QStringLiteral("COPY"));
    // The cancel comes at progress 2 of 3, when Brief and Angebot are written and Rechnung is not.
    vxtest::scriptedUi().cancelProgressAt(2);
    auto progress = userInterface().beginProgress(QStringLiteral("Kopieren"), 3, true);
    QCOMPARE(CopyRecords(source, dest, progress.get(), QStringLiteral("DOCID"), nullptr), 2);
    QCOMPARE(sqliteRows(QStringLiteral("SELECT * FROM COPY ORDER BY DOCID")),
             (QStringList{"1|Brief", "2|Angebot"}));
}

VX_TEST_MAIN(TestVxDBDataSets)
#include "tst_VxDBDataSets.moc"
