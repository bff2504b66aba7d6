/*
 * Drives VxDataSet against a real SQLite or MariaDB database, from opening, moving and editing to
 * lazy paging, filters, busy files, competing writers and post batches. init() opens the
 * connection m_db, the helpers build tables through it, and a test then works through one or more
 * data sets on that connection or a further one. Results are mostly checked twice: in the data
 * set, which keeps a cache of its own, and by direct SQL, which shows what was stored. Where the
 * engines differ, the expectation branches on mariaDb().
 */
#include "platform/data/DataSetModel.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/SelectStatement.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <functional>

// The data sets, run once per engine (VX_TEST_ENGINE): every case works on a
// fresh database of the engine of this ctest entry.
class TestDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, not just around each function, so a
    // row can't see what the row before it wrote.
    void init();
    void cleanup();

    void testSelectStatementParts_data();
    void testSelectStatementParts();
    void testOpenReadsColumnsTypesAndSizes();
    void testNavigation();
    void testAppendEditPostCancelDelete();
    void testEventOrder_data();
    void testEventOrder();
    void testAbortInBeforeHandlers_data();
    void testAbortInBeforeHandlers();
    void testPostErrorRetryWithChangedKey();
    void testPostErrorAbortAndFail_data();
    void testPostErrorAbortAndFail();
    void testLazyFetchReadsOnlyTheFirstPage();
    void testOrderedReadAcrossPagesAndOwnWrites();
    void testOpenInsideTransactionSeesItsRows();
    void testReadsWholeWithoutASecondConnection();
    void testLocate_data();
    void testLocate();
    void testLocateReadsOnPastTheCache();
    void testLookup();
    void testFilter();
    void testBookmarks();
    void testRefreshStaysOnRecord();
    void testTakeStoredValueChangesOnlyTheCache();
    void testMasterDetail();
    void testDisableControlsHoldsViews();
    void testLengthCheckOnPost_data();
    void testLengthCheckOnPost();
    void testTableWithoutPrimaryKey();
    void testKeyFieldsWhereTheSchemaNamesNone();
    void testChangedColumnsFindTheRow_data();
    void testChangedColumnsFindTheRow();
    void testDeleteErrorOfAVanishedRow_data();
    void testDeleteErrorOfAVanishedRow();
    void testHostileValuesRoundTrip_data();
    void testHostileValuesRoundTrip();
    void testTypedValues();
    void testReadOnlyQueryRefusesChanges();
    void testBusyFileWaitsThenPosts();
    void testBusyPostRetriedByHandler();
    void testBusyPostRetriedByPolicy_data();
    void testBusyPostRetriedByPolicy();
    void testPostWhileAnotherConnectionWroteDuringRead();
    void testTrailingBlanksPostAgain_data();
    void testTrailingBlanksPostAgain();
    void testPartlyReadSetLetsAlterTableThrough();
    void testStatementRowsAsTheDriverGivesThem_data();
    void testStatementRowsAsTheDriverGivesThem();
    void testServerRowsAsTheDriverGivesThem_data();
    void testServerRowsAsTheDriverGivesThem();
    void testGridReadsEveryRowAtPageEdges_data();
    void testGridReadsEveryRowAtPageEdges();
    void testFailedPageLeavesTheConnectionUsable_data();
    void testFailedPageLeavesTheConnectionUsable();
    void testPostBatchTakesBackOnlyTheFailedPost_data();
    void testPostBatchTakesBackOnlyTheFailedPost();
    void testPostBatchCommitsAtItsEnd();
    void testPostBatchDeleteTakesBackBeforeDelete();

private:
    // DDL in one spelling for both engines: {id} an auto-increment key,
    // {float}, {memo}, {nocase} (text compared without case on SQLite).
    void createTable(const QString& name, QString columns);
    void fillNumbered(const QString& table, int rows);
    void insertPeople();
    std::unique_ptr<VxDataSet> openTable(const QString& table);
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Needs an open m_db. The _data functions run before init(), so they can't call it;
    // testBusyPostRetriedByPolicy_data asks vxtest::testEngine() instead.
    bool mariaDb() const { return m_db->engine() == DbEngine::MariaDB; }

    std::shared_ptr<DbConnection> m_db;
};

namespace {

// Each handler appends its own name, so the log shows the order across all kinds of events. The
// assignments replace handlers set earlier. OnPostError and OnDeleteError are not recorded,
// because they take other parameters and need an answer.
void recordEvents(VxDataSet& ds, QStringList& log) {
    const auto note = [&log](const char* name) {
        return [&log, name](VxDataSet&) { log.append(QLatin1String(name)); };
    };
    ds.BeforeOpen = note("BeforeOpen");
    ds.AfterOpen = note("AfterOpen");
    ds.BeforeClose = note("BeforeClose");
    ds.AfterClose = note("AfterClose");
    ds.BeforeEdit = note("BeforeEdit");
    ds.AfterEdit = note("AfterEdit");
    ds.BeforeInsert = note("BeforeInsert");
    ds.AfterInsert = note("AfterInsert");
    ds.OnNewRecord = note("OnNewRecord");
    ds.BeforePost = note("BeforePost");
    ds.AfterPost = note("AfterPost");
    ds.BeforeCancel = note("BeforeCancel");
    ds.AfterCancel = note("AfterCancel");
    ds.BeforeDelete = note("BeforeDelete");
    ds.AfterDelete = note("AfterDelete");
    ds.BeforeScroll = note("BeforeScroll");
    ds.AfterScroll = note("AfterScroll");
}

// Walks the cursor through the set, so it reads all remaining pages, fires the scroll events and
// leaves the cursor at the end. The names come in the order and with the filter of the data set.
// An empty set is at Eof after First() and gives an empty list.
QStringList namesOf(VxDataSet& ds) {
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names.append(ds.FieldByName(QStringLiteral("NAME")).AsString());
    return names;
}

} // namespace

void TestDataSet::init() {
    m_db = DbConnection::open(vxtest::testDatabaseSettings());
    // Tables on the server outlive the connection. A leftover would make createTable() fail, since
    // its CREATE TABLE has no IF NOT EXISTS.
    if (mariaDb())
        vxtest::dropAllTables(*m_db);
}

void TestDataSet::cleanup() {
    m_db.reset();
}

void TestDataSet::createTable(const QString& name, QString columns) {
    const bool server = mariaDb();
    // SQLite fills a key in by itself when the column is declared exactly as INTEGER PRIMARY KEY,
    // because it then stands for the row id. MariaDB needs AUTO_INCREMENT for the same effect.
    columns.replace(QStringLiteral("{id}"), server
                                                ? QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY")
                                                : QStringLiteral("INTEGER PRIMARY KEY"));
    columns.replace(QStringLiteral("{float}"),
                    server ? QStringLiteral("DOUBLE") : QStringLiteral("REAL"));
    columns.replace(QStringLiteral("{memo}"),
                    server ? QStringLiteral("LONGTEXT") : QStringLiteral("TEXT COLLATE NOCASE"));
    // The placeholder follows the type without a blank, so the SQLite text brings one:
    // "VARCHAR(40){nocase}" becomes "VARCHAR(40) COLLATE NOCASE". On MariaDB nothing is added and
    // the collation of the database decides.
    columns.replace(QStringLiteral("{nocase}"),
                    server ? QString() : QStringLiteral(" COLLATE NOCASE"));
    // arg() with two texts fills both places in one pass, so a place marker inside the columns
    // text would stay as it is.
    m_db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
}

void TestDataSet::fillNumbered(const QString& table, int rows) {
    // Both spellings pad to six digits: 42 becomes "Name 000042". On SQLite substr() takes the
    // last six characters of "00000042". With equal width the text order is also the number order,
    // which holds up to 999999.
    const QString name = mariaDb() ? QStringLiteral("CONCAT('Name ', LPAD(x, 6, '0'))")
                                   : QStringLiteral("'Name ' || substr('000000' || x, -6)");
    // MariaDB ends a recursive query after this many rounds. Without the raised limit the larger
    // tables, such as the one with 20000 rows, would depend on the server's setting.
    if (mariaDb())
        m_db->exec(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(rows));
    // The recursion starts at 1 and adds rows while x is below the limit, so the IDs run from 1 to
    // rows. It writes row 1 even for a limit of 0, so a caller that wants an empty table must not
    // call this.
    m_db->exec(QStringLiteral("INSERT INTO %1 (ID, NAME) WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                              "ALL SELECT x + 1 FROM c WHERE x < %2) SELECT x, %3 FROM c")
                   .arg(table)
                   .arg(rows)
                   .arg(name));
}

// PEOPLE: five rows with an auto-increment key, text of 40, a number, a date
// and a flag.
void TestDataSet::insertPeople() {
    createTable(QStringLiteral("PEOPLE"),
                QStringLiteral("ID {id}, NAME VARCHAR(40){nocase}, AMOUNT {float}, "
                               "CREATED DATETIME, FLAG VARCHAR(1), NOTES {memo}"));
    // Inserted one by one, the rows get the IDs 1 to 5 in this order, and many tests count on it:
    // Müller is 2, Schmidt 3, Zander 5. Schmidt has no date, Äpfelbaum no flag, and NOTES stays
    // NULL in all five. An empty QVariant is bound as NULL.
    const QList<QVariantList> rows = {
        {QStringLiteral("Meier"), 5.5, QStringLiteral("2024-01-02 03:04:05"), QStringLiteral("T")},
        {QStringLiteral("Müller"), 12.0, QStringLiteral("2024-02-03 00:00:00"),
         QStringLiteral("F")},
        {QStringLiteral("Schmidt"), 20.25, QVariant(), QStringLiteral("T")},
        {QStringLiteral("Äpfelbaum"), 0.0, QStringLiteral("2023-12-31 23:59:59"), QVariant()},
        {QStringLiteral("Zander"), 99.0, QStringLiteral("2024-05-06 07:08:09"),
         QStringLiteral("F")},
    };
    for (const QVariantList& row : rows)
        m_db->exec(QStringLiteral("INSERT INTO PEOPLE (NAME, AMOUNT, CREATED, FLAG) VALUES (?, ?, "
                                  "?, ?)"),
                   row);
}

// The caller owns the data set. It is open and stands on its first record, where several tests
// start to edit without moving. Tests that need their own order, bound values or handlers for
// opening build the set themselves.
std::unique_ptr<VxDataSet> TestDataSet::openTable(const QString& table) {
    auto ds = std::make_unique<VxDataSet>(m_db);
    ds->SetTableName(table);
    ds->Open();
    return ds;
}

// Asks the database on m_db and passes by the cache of the data sets, so it shows what a post has
// really written. Inside a transaction on m_db it also sees rows that are not committed.
QVariant TestDataSet::scalar(const QString& sql, const QVariantList& values) {
    return m_db->scalar(sql, values);
}

// --- statement parts ----------------------------------------------------------------

void TestDataSet::testSelectStatementParts_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QStringList>("orderColumns");
    QTest::addColumn<bool>("hasLimit");

    QTest::newRow("plain") << "SELECT * FROM DOCUMENT"
                           << "DOCUMENT" << QString() << QStringList() << false;
    // The words ORDER BY inside the string literal must not be taken for the clause. orderBy()
    // keeps the text as written, while orderByColumns() drops the alias and raises the direction:
    // "d.NAME desc" becomes "NAME DESC". A column given by its position stays "2".
    QTest::newRow("where and order") << "select * from DOCUMENT d where NAME = 'ORDER BY x' "
                                        "order by d.NAME desc, 2"
                                     << "DOCUMENT"
                                     << "d.NAME desc, 2" << QStringList{"NAME DESC", "2"} << false;
    // An expression can't be given as a column, so the list is empty although the text of the
    // clause is kept.
    QTest::newRow("order by an expression") << "SELECT * FROM T ORDER BY UPPER(NAME)"
                                            << "T"
                                            << "UPPER(NAME)" << QStringList() << false;
    // With a join, a list of tables or a grouping, a result row does not stand for one row of one
    // table. singleTable() is empty then, here and in the next two rows.
    QTest::newRow("join") << "SELECT A.* FROM A JOIN B ON A.ID = B.ID" << QString() << QString()
                          << QStringList() << false;
    QTest::newRow("two tables") << "SELECT * FROM A, B" << QString() << QString() << QStringList()
                                << false;
    QTest::newRow("grouped") << "SELECT NAME, COUNT(*) FROM T GROUP BY NAME" << QString()
                             << QString() << QStringList() << false;
    // Two traps in one statement: the clause in the brackets belongs to the sub-query, and the one
    // at the end is part of a comment. Neither orders the outer statement.
    QTest::newRow("order inside a sub-query") << "SELECT * FROM T WHERE ID IN (SELECT ID FROM U "
                                                 "ORDER BY ID) -- ORDER BY x"
                                              << "T" << QString() << QStringList() << false;
    // With a LIMIT the order decides which rows belong to the result, so it can't be taken off and
    // put back later. orderBy() reports nothing here and hasLimit() tells why.
    QTest::newRow("limit keeps its order") << "SELECT * FROM T ORDER BY ID LIMIT 5"
                                           << "T" << QString() << QStringList() << true;
    // The quotes are not part of the table name, and the semicolon at the end must not disturb the
    // parsing.
    QTest::newRow("quoted name") << "SELECT * FROM \"ITEM LIST\" WHERE X=1;"
                                 << "ITEM LIST" << QString() << QStringList() << false;
}

void TestDataSet::testSelectStatementParts() {
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(QString, orderBy);
    QFETCH(QStringList, orderColumns);
    QFETCH(bool, hasLimit);

    const SelectStatement s = SelectStatement::parse(sql);
    QCOMPARE(s.singleTable(), table);
    QCOMPARE(s.orderBy(), orderBy);
    QCOMPARE(s.orderByColumns(), orderColumns);
    QCOMPARE(s.hasLimit(), hasLimit);
    // A clause that orderBy() returns must be gone from the body, or it would stand in the
    // statement twice when the parts are joined again. The second condition lets the row pass
    // whose string literal holds the same words.
    if (!orderBy.isEmpty())
        QVERIFY(!s.body().contains(QLatin1String("order by"), Qt::CaseInsensitive) ||
                s.body().contains(QLatin1String("'ORDER BY x'")));
}

// --- opening and moving -------------------------------------------------------------

void TestDataSet::testOpenReadsColumnsTypesAndSizes() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));

    QCOMPARE(ds->State(), DataSetState::dsBrowse);
    QCOMPARE(ds->FieldCount(), 6);
    // Field names are found without regard to case, and the field reports the name as the table
    // declares it.
    QCOMPARE(ds->FieldByName(QStringLiteral("id")).FieldName(), QStringLiteral("ID"));
    QVERIFY(ds->FieldByName(QStringLiteral("ID")).IsPrimaryKey());
    QVERIFY(ds->FieldByName(QStringLiteral("ID")).Definition().autoIncrement);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).DataType(), FieldType::String);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).Size(), 40);
    QCOMPARE(ds->FieldByName(QStringLiteral("FLAG")).Size(), 1);
    QCOMPARE(ds->FieldByName(QStringLiteral("AMOUNT")).DataType(), FieldType::Float);
    QCOMPARE(ds->FieldByName(QStringLiteral("CREATED")).DataType(), FieldType::DateTime);
    QCOMPARE(ds->FieldByName(QStringLiteral("NOTES")).DataType(), FieldType::Memo);
    // insertPeople() wrote the date as text. The field still hands out a QDateTime, since the
    // declared column type decides about the type of the value.
    QCOMPARE(ds->FieldByName(QStringLiteral("CREATED")).Value().typeId(),
             int(QMetaType::QDateTime));
    // Two ways to ask for a field: FindField() answers null for a name that does not exist,
    // FieldByName() throws. Code for which a missing column is a normal case needs the first.
    QCOMPARE(ds->FindField(QStringLiteral("MISSING")), nullptr);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->FieldByName(QStringLiteral("MISSING")));

    ds->Close();
    QVERIFY(!ds->Active());
    // The fields go when the set is closed. A reference got from FieldByName() belongs to the time
    // the set is open and has to be fetched again after the next Open().
    QCOMPARE(ds->FieldCount(), 0);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Edit());
}

void TestDataSet::testNavigation() {
    insertPeople();
    auto ds = std::make_unique<VxDataSet>(m_db);
    ds->SetSQL(QStringLiteral("SELECT * FROM PEOPLE ORDER BY ID"));
    ds->Open();

    QVERIFY(ds->Bof());
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->RecNo(), 1);
    QCOMPARE(ds->RecordCount(), 5);
    ds->Next();
    QVERIFY(!ds->Bof());
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Müller"));
    // The cursor stands on record 2, so of the 10 steps just 3 are possible. MoveBy() returns the
    // steps really made, stops on record 5 and sets Eof.
    QCOMPARE(ds->MoveBy(10), 3);
    QVERIFY(ds->Eof());
    QCOMPARE(ds->RecNo(), 5);
    QCOMPARE(ds->MoveBy(1), 0);
    // At Eof the cursor still stands on the last record and not behind it, so Prior() leads from 5
    // to 4.
    ds->Prior();
    QVERIFY(!ds->Eof());
    QCOMPARE(ds->RecNo(), 4);
    ds->Last();
    // Last() sets Eof at once although there is a current record. A loop that goes by Eof
    // therefore has to start with First().
    QVERIFY(ds->Eof());
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Zander"));
    ds->First();
    QVERIFY(ds->Bof());
    QCOMPARE(ds->MoveBy(-1), 0);
    // Record numbers start at 1; 0 means that there is no current record.
    ds->SetRecNo(3);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Schmidt"));
    QCOMPARE(namesOf(*ds), (QStringList{"Meier", "Müller", "Schmidt", "Äpfelbaum", "Zander"}));

    ds->Close();
    // No key is above 100, so the set is empty. It is then at its beginning and its end together,
    // its fields read as null instead of throwing, but an operation that needs a record throws.
    ds->SetSQL(QStringLiteral("SELECT * FROM PEOPLE WHERE ID > ?"), {100});
    ds->Open();
    QVERIFY(ds->IsEmpty());
    QVERIFY(ds->Bof() && ds->Eof());
    QCOMPARE(ds->RecNo(), 0);
    QCOMPARE(ds->RecordCount(), 0);
    QVERIFY(ds->FieldByName(QStringLiteral("NAME")).IsNull());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Delete());
}

// --- editing ---------------------------------------------------------------------------

void TestDataSet::testAppendEditPostCancelDelete() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));

    ds->Append();
    QCOMPARE(ds->State(), DataSetState::dsInsert);
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Neu"));
    ds->FieldByName(QStringLiteral("AMOUNT")).SetAsFloat(1.5);
    ds->Post();
    QCOMPARE(ds->State(), DataSetState::dsBrowse);
    const int newId = ds->FieldByName(QStringLiteral("ID")).AsInteger();
    QCOMPARE(newId, 6); // the auto-increment key is read back
    QCOMPARE(ds->RecordCount(), 6);
    // Read by direct SQL, since the cache would show the new name even if nothing had reached the
    // table.
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = ?"), {newId}).toString(),
             QStringLiteral("Neu"));

    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Geändert"));
    // During an edit the field keeps the value from before it. Searching the row by its old values
    // depends on this, since the new ones are not in the table yet.
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).OldValue().toString(), QStringLiteral("Neu"));
    ds->Post();
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = ?"), {newId}).toString(),
             QStringLiteral("Geändert"));

    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Verworfen"));
    ds->Cancel();
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Geändert"));

    // A read-only field refuses a new value and keeps its own.
    ds->FieldByName(QStringLiteral("NAME")).SetReadOnly(true);
    // The read-only mark belongs to the field, not the data set: Edit() succeeds and the refusal
    // comes with the first value.
    ds->Edit();
    QVERIFY_THROWS_EXCEPTION(
        EDatabaseError, ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x")));
    ds->Cancel();
    ds->FieldByName(QStringLiteral("NAME")).SetReadOnly(false);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Geändert"));
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = ?"), {newId}).toString(),
             QStringLiteral("Geändert"));

    ds->SetRecNo(2);
    ds->Insert();
    // A new record has no number until it is posted. After Cancel() the cursor is back on the
    // record where Insert() was called, here 2.
    QCOMPARE(ds->RecNo(), 0);
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Nie gespeichert"));
    ds->Cancel();
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Müller"));
    QCOMPARE(ds->RecordCount(), 6);

    // Outside an edit or insert a field takes no value, so a caller can't change the cache without
    // a post that writes it.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             ds->FieldByName(QStringLiteral("NAME")).SetAsString("ohne Edit"));

    ds->Delete();
    QCOMPARE(ds->RecordCount(), 5);
    // The next record moves up to the place of the deleted one: the cursor was on Müller, record
    // 2, and is now on Schmidt.
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Schmidt"));
    QCOMPARE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE WHERE NAME = ?"), {"Müller"}).toInt(),
        0);

    // A new record whose values were never changed is dropped when the cursor moves.
    ds->Append();
    ds->First();
    QCOMPARE(ds->RecordCount(), 5);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")).toInt(), 5);
    // An edited one is posted.
    ds->Edit();
    ds->FieldByName(QStringLiteral("FLAG")).SetAsString(QStringLiteral("X"));
    ds->Next();
    QCOMPARE(scalar(QStringLiteral("SELECT FLAG FROM PEOPLE WHERE NAME = ?"), {"Meier"}).toString(),
             QStringLiteral("X"));
}

void TestDataSet::testEventOrder_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("events");

    // Opening brings AfterScroll without BeforeScroll, as there is no record to leave.
    QTest::newRow("open") << "open" << QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"};
    QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "AfterScroll"};
    QTest::newRow("edit and post")
        << "edit+post" << QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"};
    // The move to the new record lies inside the insert. OnNewRecord comes before AfterInsert, so
    // defaults set there are in place when AfterInsert runs.
    QTest::newRow("append and post")
        << "append+post"
        << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                       "AfterScroll",  "BeforePost",   "AfterPost"};
    QTest::newRow("insert and cancel")
        << "insert+cancel"
        << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                       "AfterScroll",  "BeforeCancel", "AfterCancel"};
    // A move posts the changed record first. Both post events come before BeforeScroll, so a
    // handler for scrolling already meets a stored record.
    QTest::newRow("edit, then move")
        << "edit+next" << QStringList{"BeforeEdit", "AfterEdit",    "BeforePost",
                                      "AfterPost",  "BeforeScroll", "AfterScroll"};
    // The cursor leaves the record between the two delete events, so in AfterDelete it no longer
    // stands on the deleted one.
    QTest::newRow("delete") << "delete"
                            << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete",
                                           "AfterScroll"};
    QTest::newRow("locate") << "locate" << QStringList{"BeforeScroll", "AfterScroll"};
    QTest::newRow("close") << "close" << QStringList{"BeforeClose", "AfterClose"};
}

void TestDataSet::testEventOrder() {
    QFETCH(QString, operation);
    QFETCH(QStringList, events);
    insertPeople();
    VxDataSet ds(m_db);
    ds.SetTableName(QStringLiteral("PEOPLE"));
    QStringList log;
    recordEvents(ds, log);
    // The events of opening are of interest in one case. In the others the set is opened first and
    // the log emptied, so it holds just what the operation itself causes.
    if (operation != QLatin1String("open")) {
        ds.Open();
        log.clear();
    }

    VxField* name = nullptr;
    if (operation == QLatin1String("open")) {
        ds.Open();
    } else if (operation == QLatin1String("next")) {
        ds.Next();
    } else if (operation.startsWith(QLatin1String("edit"))) {
        ds.Edit();
        name = &ds.FieldByName(QStringLiteral("NAME"));
        name->SetAsString(QStringLiteral("x"));
        // Both edit cases share this branch and differ in how they finish: "edit+post" calls
        // Post(), "edit+next" relies on the move to post.
        operation.endsWith(QLatin1String("post")) ? ds.Post() : ds.Next();
    } else if (operation == QLatin1String("append+post")) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x"));
        ds.Post();
    } else if (operation == QLatin1String("insert+cancel")) {
        ds.Insert();
        ds.Cancel();
    } else if (operation == QLatin1String("delete")) {
        ds.Delete();
    } else if (operation == QLatin1String("locate")) {
        // The search passes over three records on its way from Meier to Zander, yet one pair of
        // scroll events is expected, not one for each record.
        QVERIFY(ds.Locate(QStringLiteral("NAME"), {QStringLiteral("Zander")}));
    } else if (operation == QLatin1String("close")) {
        ds.Close();
    }
    QCOMPARE(log, events);
}

void TestDataSet::testAbortInBeforeHandlers_data() {
    QTest::addColumn<QString>("handler");
    QTest::newRow("BeforeEdit") << "BeforeEdit";
    QTest::newRow("BeforeInsert") << "BeforeInsert";
    QTest::newRow("BeforePost") << "BeforePost";
    QTest::newRow("BeforeDelete") << "BeforeDelete";
}

// A handler that calls Abort() stops the operation: nothing is written and the
// silent exception reaches the caller.
void TestDataSet::testAbortInBeforeHandlers() {
    QFETCH(QString, handler);
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    // Abort() throws EAbort, which tells a deliberate stop from a database error. One handler
    // serves all four events, as they share a signature.
    const auto abort = [](VxDataSet&) { Abort(); };
    if (handler == QLatin1String("BeforeEdit"))
        ds->BeforeEdit = abort;
    else if (handler == QLatin1String("BeforeInsert"))
        ds->BeforeInsert = abort;
    else if (handler == QLatin1String("BeforePost"))
        ds->BeforePost = abort;
    else
        ds->BeforeDelete = abort;

    if (handler == QLatin1String("BeforeDelete")) {
        QVERIFY_THROWS_EXCEPTION(EAbort, ds->Delete());
        QCOMPARE(ds->RecordCount(), 5);
    } else if (handler == QLatin1String("BeforeInsert")) {
        QVERIFY_THROWS_EXCEPTION(EAbort, ds->Append());
        // BeforeInsert and BeforeEdit run before the state changes, so an abort leaves the set
        // browsing and there is nothing to cancel. BeforePost runs in the middle of an edit, which
        // is why the last branch ends in dsEdit.
        QCOMPARE(ds->State(), DataSetState::dsBrowse);
        QCOMPARE(ds->RecordCount(), 5);
    } else if (handler == QLatin1String("BeforeEdit")) {
        QVERIFY_THROWS_EXCEPTION(EAbort, ds->Edit());
        QCOMPARE(ds->State(), DataSetState::dsBrowse);
    } else {
        ds->Edit();
        ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(EAbort, ds->Post());
        QCOMPARE(ds->State(), DataSetState::dsEdit); // the edit stays for the caller to cancel
        ds->Cancel();
    }
    // Holds for all four handlers: no row more, no row less, and the first one unchanged.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")).toInt(), 5);
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = 1")).toString(),
             QStringLiteral("Meier"));
}

void TestDataSet::testPostErrorRetryWithChangedKey() {
    createTable(QStringLiteral("CODES"),
                QStringLiteral("CODE VARCHAR(10){nocase} NOT NULL PRIMARY KEY, TXT VARCHAR(20)"));
    m_db->exec(QStringLiteral("INSERT INTO CODES (CODE, TXT) VALUES ('A', 'vorhanden')"));
    auto ds = openTable(QStringLiteral("CODES"));
    QList<EDatabaseError::Kind> seen;
    // The handler receives its answer by reference and may change fields before it asks for
    // another try. The retry has to take the values as they are then: "A" is refused as a
    // duplicate, the handler sets "B", and the second try stores it.
    ds->OnPostError = [&seen](VxDataSet& set, const EDatabaseError& error, DataAction& action) {
        seen.append(error.kind());
        set.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("B"));
        action = DataAction::daRetry;
    };
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("A"));
    ds->FieldByName(QStringLiteral("TXT")).SetAsString(QStringLiteral("neu"));
    ds->Post();

    // One entry shows that the handler ran once, so the second try met no error.
    QCOMPARE(seen, QList<EDatabaseError::Kind>{EDatabaseError::DuplicateKey});
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("B"));
    QCOMPARE(scalar(QStringLiteral("SELECT TXT FROM CODES WHERE CODE = 'B'")).toString(),
             QStringLiteral("neu"));
    // The row that was there first keeps its text; the duplicate was refused, not merged into it.
    QCOMPARE(scalar(QStringLiteral("SELECT TXT FROM CODES WHERE CODE = 'A'")).toString(),
             QStringLiteral("vorhanden"));
}

void TestDataSet::testPostErrorAbortAndFail_data() {
    QTest::addColumn<int>("action"); // -1: no handler
    QTest::newRow("no handler") << -1;
    QTest::newRow("daFail") << int(DataAction::daFail);
    QTest::newRow("daAbort") << int(DataAction::daAbort);
}

void TestDataSet::testPostErrorAbortAndFail() {
    QFETCH(int, action);
    createTable(QStringLiteral("CODES"),
                QStringLiteral("CODE VARCHAR(10){nocase} NOT NULL PRIMARY KEY, TXT VARCHAR(20)"));
    m_db->exec(QStringLiteral("INSERT INTO CODES (CODE) VALUES ('A')"));
    auto ds = openTable(QStringLiteral("CODES"));
    // For -1 no handler is set. That row then takes the same path below as daFail, which makes
    // failing the default answer.
    if (action >= 0) {
        ds->OnPostError = [action](VxDataSet&, const EDatabaseError&, DataAction& answer) {
            answer = DataAction(action);
        };
    }
    ds->Append();
    // The column compares without case, so "a" collides with the stored "A". The error must come
    // from the database, as the two texts differ.
    ds->FieldByName(QStringLiteral("CODE"))
        .SetAsString(QStringLiteral("a")); // same key, other case
    // daAbort turns the error into the silent EAbort, so the caller learns that the post stopped
    // but not why. Without it the EDatabaseError itself arrives and can be asked for its kind.
    if (action == int(DataAction::daAbort)) {
        QVERIFY_THROWS_EXCEPTION(EAbort, ds->Post());
    } else {
        try {
            ds->Post();
            QFAIL("Post of a duplicate key succeeded");
        } catch (const EDatabaseError& error) {
            QVERIFY(error.isDuplicateKey());
        }
    }
    // After a refused post the record stays in dsInsert with its values, so a user can correct
    // them. Whoever gives up has to call Cancel().
    QCOMPARE(ds->State(), DataSetState::dsInsert);
    ds->Cancel();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CODES")).toInt(), 1);
}

// --- lazy reading -----------------------------------------------------------------------

void TestDataSet::testLazyFetchReadsOnlyTheFirstPage() {
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 20000);
    auto ds = openTable(QStringLiteral("BIG"));

    const int firstPage = ds->fetchedRowCount();
    QCOMPARE(firstPage, 100); // one page
    QVERIFY(!ds->isFullyFetched());
    QCOMPARE(ds->RecordCount(), 20000); // counted, not read
    QCOMPARE(ds->fetchedRowCount(), firstPage);
    // From record 1, 110 steps lead to record 111, which lies on the second page. The set has to
    // read on for this but must not read the whole table.
    ds->MoveBy(firstPage + 10);
    QCOMPARE(ds->RecNo(), firstPage + 11);
    QVERIFY(ds->fetchedRowCount() < 20000);
    // The last row can't be reached without the rows before it, so Last() is the costly move: it
    // fills the cache with all 20000.
    ds->Last();
    QCOMPARE(ds->RecNo(), 20000);
    QCOMPARE(ds->fetchedRowCount(), 20000);
    QVERIFY(ds->isFullyFetched());
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Name 020000"));
}

// Pages follow the statement's order, and rows written through the data set
// while it is read only in part are neither repeated nor lost.
void TestDataSet::testOrderedReadAcrossPagesAndOwnWrites() {
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 3000);
    // Gives 1000 of the 3000 rows the same name. They fill about ten pages of 100, so the name
    // alone can't tell where a page ended, and rows with equal names must be neither skipped nor
    // read twice at an edge.
    m_db->exec(QStringLiteral("UPDATE BIG SET NAME = 'same' WHERE ID % 3 = 0"));
    VxDataSet ds(m_db);
    ds.SetSQL(QStringLiteral("SELECT * FROM BIG ORDER BY NAME DESC"));
    ds.SetFilter(QStringLiteral("ID <> 17"));
    ds.SetFiltered(true);
    ds.Open();
    QVERIFY(!ds.isFullyFetched());

    ds.Delete(); // the first row: NAME 'same', the lowest-sorting ... whichever comes first
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(5000);
    // The names written here and below lie at the two ends of the falling order. "zzz" sorts
    // before what is already read, "aaa" behind what is still to come, so continuing by name alone
    // could lose the one or bring the other again.
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("zzz"));
    ds.Post();
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("aaa"));
    ds.Post();

    QSet<int> ids;
    QString previous;
    int descending = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
        QVERIFY2(!ids.contains(id), qPrintable(QStringLiteral("row %1 twice").arg(id)));
        ids.insert(id);
        const QString name = ds.FieldByName(QStringLiteral("NAME")).AsString();
        // The rows written through the set are left out of the order check, since they need not
        // stand where their new name would sort.
        if (id != 5000 && name != QLatin1String("aaa")) {
            // Counts the places where a name is greater than the one before it, which a falling
            // order must not have.
            if (!previous.isEmpty() && name > previous)
                ++descending;
            previous = name;
        }
    }
    QCOMPARE(descending, 0);
    QCOMPARE(ids.size(), 3000 - 1 - 1 + 1); // minus the filtered and the deleted, plus the new row
    QVERIFY(ids.contains(5000));
    QVERIFY(!ids.contains(17));
    // The count must agree with the rows walked through, so it has to take in the filter, the
    // deletion and the added row.
    QCOMPARE(ds.RecordCount(), ids.size());

    // A trailing comment in the statement cannot swallow what the pages add.
    ds.Close();
    ds.SetFiltered(false);
    ds.SetSQL(QStringLiteral("SELECT * FROM BIG ORDER BY ID -- by number"));
    ds.Open();
    // Without the filter row 17 is back: 2999 + 1 = 3000 records.
    QCOMPARE(ds.RecordCount(), ids.size() + 1);
    ds.Last();
    QCOMPARE(ds.RecNo(), ids.size() + 1);
}

// A snapshot on another connection would miss the transaction's own rows.
void TestDataSet::testOpenInsideTransactionSeesItsRows() {
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    m_db->beginTransaction();
    // 500 rows are five pages, so a set that reads in pages would need more than its first one
    // here.
    fillNumbered(QStringLiteral("BIG"), 500);
    auto ds = openTable(QStringLiteral("BIG"));
    QCOMPARE(ds->RecordCount(), 500);
    ds->Last();
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 500);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("zuletzt"));
    ds->Post();
    // The post ran on m_db and so inside the open transaction. The rollback takes it back together
    // with the 500 rows, which the count of 0 confirms.
    m_db->rollback();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM BIG")).toInt(), 0);
}

// When the second connection cannot be opened, the result is read at once.
void TestDataSet::testReadsWholeWithoutASecondConnection() {
    if (mariaDb())
        QSKIP("SQLite files only (the file is moved away under the open connection)");
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 500);
    const QString file = m_db->settings().fileName;
    // m_db keeps the file open and can go on reading it under its new name. A new connection looks
    // for the old name and can't get at the table, which forces the set to read all 500 rows
    // through m_db.
    QVERIFY(QFile::rename(file, file + QLatin1String(".moved")));
    auto ds = openTable(QStringLiteral("BIG"));
    QCOMPARE(ds->RecordCount(), 500);
    ds->Last();
    QCOMPARE(ds->RecNo(), 500);
    // Puts the file back under the name that the connection settings hold.
    QVERIFY(QFile::rename(file + QLatin1String(".moved"), file));
}

// --- finding ---------------------------------------------------------------------------------

void TestDataSet::testLocate_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("found"); // NAME of the record; empty: none

    QTest::newRow("exact") << "NAME" << QVariantList{"Schmidt"} << false << false << "Schmidt";
    // The search minds the case unless told otherwise, even though the column itself is declared
    // without case on SQLite.
    QTest::newRow("other case, exact") << "NAME" << QVariantList{"schmidt"} << false << false << "";
    QTest::newRow("other case, without case")
        << "NAME" << QVariantList{"SCHMIDT"} << true << false << "Schmidt";
    // SQLite's NOCASE folds just the 26 ASCII letters, so "ä" and "Ä" can match only if the search
    // does its own comparison.
    QTest::newRow("umlaut without case")
        << "NAME" << QVariantList{"äPFELBAUM"} << true << false << "Äpfelbaum";
    QTest::newRow("prefix needs partial") << "NAME" << QVariantList{"Mü"} << false << false << "";
    QTest::newRow("partial") << "NAME" << QVariantList{"Mü"} << false << true << "Müller";
    QTest::newRow("partial without case")
        << "NAME" << QVariantList{"zan"} << true << true << "Zander";
    // The text "3" has to find the integer key 3, so values are compared across types.
    QTest::newRow("key as text") << "ID" << QVariantList{"3"} << false << false << "Schmidt";
    QTest::newRow("two fields") << "NAME;FLAG" << QVariantList{"Zander", "F"} << false << false
                                << "Zander";
    QTest::newRow("two fields, one differs")
        << "NAME;FLAG" << QVariantList{"Zander", "T"} << false << false << "";
    // Here NULL matches NULL, unlike with the equals sign in SQL.
    QTest::newRow("null") << "FLAG" << QVariantList{QVariant()} << false << false << "Äpfelbaum";
}

void TestDataSet::testLocate() {
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(QString, found);
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    // Starts on a record other than the first, so that a failed search which jumps to the top
    // would be noticed. In those rows the cursor must still be on Müller.
    ds->SetRecNo(2);

    LocateOptions options;
    options.caseInsensitive = caseInsensitive;
    options.partialKey = partial;
    QCOMPARE(ds->Locate(fields, values, options), !found.isEmpty());
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(),
             found.isEmpty() ? QStringLiteral("Müller") : found);
}

void TestDataSet::testLocateReadsOnPastTheCache() {
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 3000);
    auto ds = openTable(QStringLiteral("BIG"));
    // The rows searched below lie past what is in the cache, so Locate() has to fetch further
    // pages until it meets them.
    QVERIFY(ds->fetchedRowCount() < 2500);

    QVERIFY(ds->Locate(QStringLiteral("ID"), {2500}));
    QCOMPARE(ds->RecNo(), 2500);
    // The first option is the one for letter case: "name 002999" finds "Name 002999".
    QVERIFY(ds->Locate(QStringLiteral("NAME"), {QStringLiteral("name 002999")},
                       LocateOptions{true, false}));
    QCOMPARE(ds->RecNo(), 2999);
    // To be sure that a key is missing, the search must have seen all rows. The cursor stays where
    // the last hit put it.
    QVERIFY(!ds->Locate(QStringLiteral("ID"), {4000}));
    QCOMPARE(ds->RecNo(), 2999);
}

void TestDataSet::testLookup() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    // With one result field Lookup() returns the plain value, with several a list in the order of
    // the names between the semicolons. No match gives a null value and no exception.
    QCOMPARE(ds->Lookup(QStringLiteral("NAME"), {QStringLiteral("Zander")}, QStringLiteral("ID")),
             QVariant(5));
    const QVariantList both =
        ds->Lookup(QStringLiteral("ID"), {2}, QStringLiteral("NAME;FLAG")).toList();
    QCOMPARE(both, (QVariantList{QStringLiteral("Müller"), QStringLiteral("F")}));
    QVERIFY(ds->Lookup(QStringLiteral("ID"), {42}, QStringLiteral("NAME")).isNull());
    QCOMPARE(ds->RecNo(), 1); // the cursor stays
}

void TestDataSet::testFilter() {
    insertPeople();
    VxDataSet ds(m_db);
    // The bound 50 leaves out Zander with 99. The filter set below has to work on top of this
    // bound value and keep the order of the statement.
    ds.SetSQL(QStringLiteral("SELECT * FROM PEOPLE WHERE AMOUNT < ? ORDER BY NAME DESC"), {50});
    ds.Open();
    QCOMPARE(ds.RecordCount(), 4);

    // Meier (5.5) and Schmidt (20.25) meet both conditions. Müller has the flag "F", and Äpfelbaum
    // has the amount 0 and no flag.
    ds.SetFilter(QStringLiteral("AMOUNT > 5 AND FLAG = 'T'"));
    QCOMPARE(ds.RecordCount(), 4); // not filtered yet
    ds.SetFiltered(true);
    QCOMPARE(namesOf(ds), (QStringList{"Schmidt", "Meier"}));

    // A filter built by quoting (apostrophes doubled) matches the hostile text.
    m_db->exec(QStringLiteral("UPDATE PEOPLE SET NAME = ? WHERE ID = 1"),
               {QStringLiteral("O'Neil\\")});
    // While filtering is on, a new filter text takes effect at once. It finds a name that was
    // changed by direct SQL, so the rows are read anew. The backslash before the closing
    // apostrophe must count as a plain character on both engines.
    ds.SetFilter(QStringLiteral("NAME = 'O''Neil\\'"));
    QCOMPARE(namesOf(ds), QStringList{"O'Neil\\"});

    ds.SetFiltered(false);
    QCOMPARE(ds.RecordCount(), 4);
    QCOMPARE(ds.RecNo(), 1);
}

void TestDataSet::testBookmarks() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    ds->SetRecNo(3);
    const VxDataSet::TBookmark mark = ds->GetBookmark();
    // A bookmark holds the key values of the record and not its position, so it still points to
    // the same row after others are added or removed.
    QCOMPARE(mark, QVariantList{3});
    ds->Last();
    QVERIFY(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Schmidt"));

    ds->Delete();
    // Callers can ask first: with the row gone the bookmark is no longer valid, and going there
    // throws instead of stopping at a neighbour.
    QVERIFY(!ds->BookmarkValid(mark));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->GotoBookmark(mark));
}

void TestDataSet::testRefreshStaysOnRecord() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    ds->SetRecNo(3);
    m_db->exec(QStringLiteral("DELETE FROM PEOPLE WHERE ID = 1"));
    m_db->exec(QStringLiteral("UPDATE PEOPLE SET NAME = 'Schmitt' WHERE ID = 3"));
    // The set finds its record again by the key. ID 3 was record 3 and becomes record 2, since row
    // 1 is gone, and it shows the new name.
    ds->Refresh();
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Schmitt"));
    QCOMPARE(ds->RecNo(), 2);

    m_db->exec(QStringLiteral("DELETE FROM PEOPLE WHERE ID = 3"));
    ds->Refresh(); // gone: the same position
    // IDs 2, 4 and 5 are left, so the second position now holds ID 4.
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 4);
}

void TestDataSet::testTakeStoredValueChangesOnlyTheCache() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    ds->SetRecNo(2);
    QSignalSpy changed(ds.get(), &VxDataSet::recordChanged);
    const QDateTime stored(QDate(2025, 3, 4), QTime(5, 6, 7));
    m_db->exec(QStringLiteral("UPDATE PEOPLE SET CREATED = ? WHERE ID = 4"), {stored});
    // The value is already in the table, written by the UPDATE above. The call brings the cached
    // row with this key into line and leaves the cursor alone.
    QVERIFY(ds->TakeStoredValue({4}, QStringLiteral("CREATED"), stored));
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(changed.size(), 1);
    // The signal carries the row counted from 0: ID 4 is record 4 and so row 3. Views can redraw
    // that one row.
    QCOMPARE(changed.first().first().toInt(), 3);
    ds->SetRecNo(4);
    QCOMPARE(ds->FieldByName(QStringLiteral("CREATED")).AsDateTime(), stored);
    // The record posts as before: the value taken is no change of its own.
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Apfelbaum"));
    const QDateTime edited = stored.addDays(1);
    QVERIFY(!ds->TakeStoredValue({4}, QStringLiteral("CREATED"), edited)); // its edit wins
    ds->Post();
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = 4")).toString(),
             QStringLiteral("Apfelbaum"));
    // The post wrote the name and left the date as it was taken before; the refused value did not
    // slip in.
    QCOMPARE(ds->FieldByName(QStringLiteral("CREATED")).AsDateTime(), stored);

    // An unknown key, an unknown field and a key with too many values are answered with false and
    // not with an exception.
    QVERIFY(!ds->TakeStoredValue({99}, QStringLiteral("CREATED"), stored));
    QVERIFY(!ds->TakeStoredValue({4}, QStringLiteral("NOSUCH"), stored));
    QVERIFY(!ds->TakeStoredValue({4, 5}, QStringLiteral("CREATED"), stored));

    // A row not read yet is not read for it.
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 1000);
    auto big = openTable(QStringLiteral("BIG"));
    const int fetched = big->fetchedRowCount();
    QVERIFY(fetched < 1000);
    // The row exists in the table but lies far behind the first page. The answer is false, and the
    // unchanged count of fetched rows proves that no page was read.
    QVERIFY(!big->TakeStoredValue({1000}, QStringLiteral("NAME"), QStringLiteral("x")));
    QCOMPARE(big->fetchedRowCount(), fetched);
}

void TestDataSet::testMasterDetail() {
    createTable(QStringLiteral("ORDERS"), QStringLiteral("ORDERID {id}, CUSTOMER VARCHAR(20)"));
    createTable(QStringLiteral("ITEMS"),
                QStringLiteral("ITEMID {id}, ORDERID INTEGER, ARTICLE VARCHAR(20)"));
    m_db->exec(QStringLiteral("INSERT INTO ORDERS (CUSTOMER) VALUES ('A'), ('B'), ('C')"));
    m_db->exec(QStringLiteral("INSERT INTO ITEMS (ORDERID, ARTICLE) VALUES (1, 'a1'), (1, 'a2'), "
                              "(2, 'b1')"));
    auto master = openTable(QStringLiteral("ORDERS"));
    VxDataSet detail(m_db);
    detail.SetSQL(QStringLiteral("SELECT * FROM ITEMS ORDER BY ARTICLE"));
    // Ties the two sets by ORDERID. From here on the detail shows the items of the master's
    // current order, though its own statement names no condition.
    detail.SetMasterSource(master.get(), QStringLiteral("ORDERID"), QStringLiteral("ORDERID"));
    detail.Open();
    const auto articles = [&detail] {
        QStringList list;
        for (detail.First(); !detail.Eof(); detail.Next())
            list.append(detail.FieldByName(QStringLiteral("ARTICLE")).AsString());
        return list;
    };
    QCOMPARE(articles(), (QStringList{"a1", "a2"}));
    // Moving the master is enough: the detail reads its new rows without a call of its own.
    master->Next();
    QCOMPARE(articles(), QStringList{"b1"});
    master->Next();
    QVERIFY(detail.IsEmpty());

    // A new detail record belongs to the master's record.
    detail.Append();
    // The test does not set ORDERID. The check below expects 3, the key of the master's current
    // order.
    detail.FieldByName(QStringLiteral("ARTICLE")).SetAsString(QStringLiteral("c1"));
    detail.Post();
    QCOMPARE(scalar(QStringLiteral("SELECT ORDERID FROM ITEMS WHERE ARTICLE = 'c1'")).toInt(), 3);

    // While the master's controls are off, the detail waits.
    master->DisableControls();
    master->First();
    // The master already stands on order 1, while the detail still shows the items of order 3. The
    // last EnableControls() makes it catch up.
    QCOMPARE(articles(), QStringList{"c1"});
    master->EnableControls();
    QCOMPARE(articles(), (QStringList{"a1", "a2"}));

    master->Close();
    // Without a master record the detail has nothing to belong to and becomes empty; it does not
    // show all items.
    QVERIFY(detail.IsEmpty());
}

void TestDataSet::testDisableControlsHoldsViews() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    int scrolls = 0;
    ds->AfterScroll = [&scrolls](VxDataSet&) { ++scrolls; };
    QSignalSpy moved(ds.get(), &VxDataSet::currentChanged);
    QSignalSpy changed(ds.get(), &VxDataSet::dataChanged);

    // The calls are counted, so two calls to DisableControls() need two to EnableControls(). This
    // lets nested code hold the views without knowing about each other.
    ds->DisableControls();
    ds->DisableControls();
    ds->Next();
    ds->Next();
    ds->EnableControls();
    ds->Next();
    // Event handlers still run for each of the three moves. What is held back are the signals to
    // the views.
    QCOMPARE(scrolls, 3);
    QCOMPARE(moved.count(), 0);
    QVERIFY(ds->ControlsDisabled());
    ds->EnableControls();
    QVERIFY(!ds->ControlsDisabled());
    // The last EnableControls() sends one signal of each kind instead of one per move. The
    // position counts from 0: three steps from the first row lead to row 3.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(0).toInt(), 3);
}

// --- values -------------------------------------------------------------------------------

void TestDataSet::testLengthCheckOnPost_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fits");
    QTest::newRow("five letters") << "abcde" << true;
    QTest::newRow("six letters") << "abcdef" << false;
    // The limit counts characters: this text has 5 of them but 6 UTF-16 units and 8 bytes. The
    // literal is split before "cd" because c and d are hex digits and would be read as part of the
    // escape \x80.
    QTest::newRow("five with a 4-byte character") << QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                                                       "cd")
                                                  << true;
    QTest::newRow("five umlauts and one more") << "ÄÖÜäöß" << false;
}

void TestDataSet::testLengthCheckOnPost() {
    QFETCH(QString, value);
    QFETCH(bool, fits);
    createTable(QStringLiteral("SHORT"), QStringLiteral("ID {id}, CODE VARCHAR(5)"));
    auto ds = openTable(QStringLiteral("SHORT"));
    ds->Append();
    ds->FieldByName(QStringLiteral("CODE")).SetAsString(value);
    // A text at the limit must come back unchanged, which also shows that it was not cut.
    if (fits) {
        ds->Post();
        QCOMPARE(scalar(QStringLiteral("SELECT CODE FROM SHORT")).toString(), value);
        return;
    }
    QString message;
    // The handler leaves the action alone, so the error still reaches the caller of Post().
    ds->OnPostError = [&message](VxDataSet&, const EDatabaseError& error, DataAction&) {
        message = error.message();
    };
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Post());
    // SQLite does not enforce the length of a VARCHAR, so this refusal has to come from the data
    // set. The message names the field and its limit for the user.
    QCOMPARE(message, QStringLiteral("Der Wert für das Feld \"CODE\" ist zu lang (höchstens 5 "
                                     "Zeichen)."));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SHORT")).toInt(), 0);
}

// Rows are found by all their original values, exactly (letter case counts,
// NULL matches NULL), and exactly one row must match.
void TestDataSet::testTableWithoutPrimaryKey() {
    createTable(QStringLiteral("PROTOCOL"),
                QStringLiteral("DOCID INTEGER, TXT VARCHAR(40){nocase}, PRTDATE DATETIME"));
    // The first two rows differ just in letter case and the last two in nothing. They show what
    // finding a row by its values can tell apart and what it can't.
    m_db->exec(
        QStringLiteral("INSERT INTO PROTOCOL (DOCID, TXT, PRTDATE) VALUES "
                       "(1, 'abc', '2024-01-01 10:00:00'), (1, 'ABC', '2024-01-01 10:00:00'), "
                       "(2, NULL, NULL), (3, 'doppelt', NULL), (3, 'doppelt', NULL)"));
    VxDataSet ds(m_db);
    ds.SetSQL(QStringLiteral("SELECT * FROM PROTOCOL ORDER BY DOCID, TXT"));
    ds.Open();
    QVERIFY(ds.Locate(QStringLiteral("TXT"), {QStringLiteral("abc")}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("TXT")).SetAsString(QStringLiteral("klein"));
    ds.Post();
    // On SQLite this query ignores case, so the 1 says two things: the row "ABC" is still there,
    // and "abc" has been renamed.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PROTOCOL WHERE TXT = 'ABC'")).toInt(),
             mariaDb() ? 1 : 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PROTOCOL WHERE TXT = 'klein'")).toInt(),
             1);

    QVERIFY(ds.Locate(QStringLiteral("DOCID"), {2}));
    // Two of the old values are NULL. A plain comparison with NULL is not true in SQL, so the
    // search must treat them separately or the row would not be found.
    ds.Delete();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PROTOCOL WHERE DOCID = 2")).toInt(), 0);

    QVERIFY(ds.Locate(QStringLiteral("DOCID"), {3}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("TXT")).SetAsString(QStringLiteral("eins"));
    // The old values fit two rows, and nothing tells which one is meant. Post() and Delete() both
    // have to throw and leave the pair as it was, which the count of 2 shows.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Post());
    ds.Cancel();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Delete());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PROTOCOL WHERE TXT = 'doppelt'")).toInt(),
             2);

    // A row that another user changed meanwhile is not found.
    QVERIFY(ds.Locate(QStringLiteral("TXT"), {QStringLiteral("klein")}));
    m_db->exec(QStringLiteral("UPDATE PROTOCOL SET PRTDATE = NULL WHERE TXT = 'klein'"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("DOCID")).SetAsInteger(9);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Post());
}

void TestDataSet::testKeyFieldsWhereTheSchemaNamesNone() {
    createTable(QStringLiteral("VERSIONS"),
                QStringLiteral("DOCID INTEGER, VERSNO INTEGER, REMARK VARCHAR(40)"));
    m_db->exec(QStringLiteral("INSERT INTO VERSIONS VALUES (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')"));
    VxDataSet ds(m_db);
    ds.SetSQL(QStringLiteral("SELECT * FROM VERSIONS ORDER BY DOCID, VERSNO"));
    // Set before Open(), so that the set knows its key when it reads the rows. Both columns are
    // needed: DOCID 1 appears twice, as does VERSNO 1.
    ds.SetKeyFields({QStringLiteral("DOCID"), QStringLiteral("VERSNO")});
    ds.Open();
    ds.Next();
    // The bookmark follows the chosen fields and their order: DOCID 1, VERSNO 2.
    QCOMPARE(ds.GetBookmark(), (QVariantList{1, 2}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("REMARK")).SetAsString(QStringLiteral("zwei"));
    ds.Post();
    QCOMPARE(scalar(QStringLiteral("SELECT REMARK FROM VERSIONS WHERE DOCID = 1 AND VERSNO = 2"))
                 .toString(),
             QStringLiteral("zwei"));
    // A column name can't be passed as a bound value in SQL, so a text that is no plain name is
    // refused with an exception.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.SetKeyFields({QStringLiteral("DOCID; --")}));
}

void TestDataSet::testChangedColumnsFindTheRow_data() {
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("keyOnly"); // UpdateCriteriaMode::Key on the own connection
    QTest::addColumn<QString>("otherField");
    QTest::addColumn<QVariant>("otherValue");
    QTest::addColumn<QString>("ownField");
    QTest::addColumn<QVariant>("ownValue");
    QTest::addColumn<bool>("conflict");
    const QString name = QStringLiteral("NAME");
    const QVariant schulze = QStringLiteral("Schulze");
    const QVariant mueller = QStringLiteral("Müller");
    const QVariant due = QDateTime(QDate(2025, 1, 1), QTime(8, 0));
    // The length is given because the bytes start with a zero, where a plain C string would end.
    // This way all 5 are taken.
    const QVariant blob = QByteArray("\0\1neu", 5);
    QTest::newRow("text by both") << true << false << name << schulze << name << mueller << true;
    // "Meier" and "MEIER" are equal for a column without case, yet the change must count as a
    // conflict. The old value has to be compared exactly.
    QTest::newRow("letter case by the other")
        << true << false << name << QVariant(QStringLiteral("MEIER")) << name << mueller << true;
    // The own UPDATE checks the old NAME and not CITY. The other change goes unnoticed, and both
    // end up in the row.
    QTest::newRow("different columns")
        << true << false << "CITY" << QVariant(QStringLiteral("Köln")) << name << mueller << false;
    // The old CITY is NULL, so the condition for it has to match NULL. In the next row the other
    // user fills CITY first, and the same condition must fail.
    QTest::newRow("NULL old value")
        << true << false << name << schulze << "CITY" << QVariant(QStringLiteral("Bonn")) << false;
    QTest::newRow("NULL old value by both")
        << true << false << "CITY" << QVariant(QStringLiteral("Köln")) << "CITY"
        << QVariant(QStringLiteral("Bonn")) << true;
    QTest::newRow("float as stored")
        << true << false << name << schulze << "AMOUNT" << QVariant(2.5) << false;
    QTest::newRow("float by both")
        << true << false << "AMOUNT" << QVariant(0.1) << "AMOUNT" << QVariant(2.5) << true;
    QTest::newRow("date-time as stored")
        << true << false << name << schulze << "DUE" << due << false;
    QTest::newRow("date-time by both")
        << true << false << "DUE" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(9, 30))) << "DUE"
        << due << true;
    QTest::newRow("memo as stored")
        << true << false << name << schulze << "NOTES" << QVariant(QStringLiteral("neu")) << false;
    QTest::newRow("memo by both") << true << false << "NOTES" << QVariant(QStringLiteral("andere"))
                                  << "NOTES" << QVariant(QStringLiteral("neu")) << true;
    QTest::newRow("BLOB as stored") << true << false << name << schulze << "DATA" << blob << false;
    QTest::newRow("BLOB by both") << true << false << "DATA" << QVariant(QByteArray("andere"))
                                  << "DATA" << blob << true;
    // In this mode the old values play no part when the table has a key: the second post
    // overwrites the first without an error.
    QTest::newRow("key only: last writer wins")
        << true << true << name << schulze << name << mueller << false;
    QTest::newRow("no key: float by both")
        << false << false << "AMOUNT" << QVariant(0.1) << "AMOUNT" << QVariant(2.5) << true;
    // Without a key the row is found by its old values, but in this mode the changed float does
    // not stop the post. With the other mode, in the row above, the same edits are a conflict.
    QTest::newRow("no key, key only: float by both")
        << false << true << "AMOUNT" << QVariant(0.1) << "AMOUNT" << QVariant(2.5) << false;
}

// Two users edit the same row on two connections; the other posts first.
// With UpdateCriteriaMode::KeyAndChangedColumns the own UPDATE also finds its
// row by the old values of the columns it changes, compared as stored.
void TestDataSet::testChangedColumnsFindTheRow() {
    QFETCH(bool, keyed);
    QFETCH(bool, keyOnly);
    QFETCH(QString, otherField);
    QFETCH(QVariant, otherValue);
    QFETCH(QString, ownField);
    QFETCH(QVariant, ownValue);
    QFETCH(bool, conflict);
    createTable(QStringLiteral("ACCOUNTS"),
                (keyed ? QStringLiteral("ID {id}, ") : QStringLiteral("ID INTEGER, ")) +
                    QStringLiteral("NAME VARCHAR(40){nocase}, CITY VARCHAR(40){nocase}, "
                                   "AMOUNT {float}, DUE DATETIME, NOTES {memo}, DATA BLOB"));
    // The values are hard to match once they pass through text: 1/3 has no finite decimal form,
    // and the BLOB holds a zero byte and 0xff. A row nobody else has touched must still be found
    // by them.
    m_db->exec(
        QStringLiteral("INSERT INTO ACCOUNTS (ID, NAME, CITY, AMOUNT, DUE, NOTES, DATA) "
                       "VALUES (1, 'Meier', NULL, ?, ?, 'Notiz', ?)"),
        {1.0 / 3.0, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)), QByteArray("\0\1\2\xff", 4)});
    ConnectionSettings settings = m_db->settings();
    settings.updateCriteria =
        keyOnly ? UpdateCriteriaMode::Key : UpdateCriteriaMode::KeyAndChangedColumns;
    VxDataSet other(m_db->openAnother());
    VxDataSet own(DbConnection::open(settings));
    // Both sets are in an edit before either one posts, so both hold the same old values. Opening
    // the second after the first post would leave no conflict to test.
    for (VxDataSet* ds : {&other, &own}) {
        ds->SetTableName(QStringLiteral("ACCOUNTS"));
        ds->Open();
        ds->Edit();
    }
    other.FieldByName(otherField).SetValue(otherValue);
    own.FieldByName(ownField).SetValue(ownValue);
    other.Post();
    if (conflict) {
        try {
            own.Post();
            QFAIL("the second post went through");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Der Datensatz wurde nicht gefunden. Ein "
                                                     "anderer Benutzer hat ihn geändert oder "
                                                     "gelöscht."));
        }
        // A refused post loses nothing: the set stays in the edit with the user's own value, ready
        // for Cancel() or another try.
        QCOMPARE(own.State(), DataSetState::dsEdit);
        QCOMPARE(own.FieldByName(ownField).Value(), ownValue);
    } else {
        own.Post();
    }
    // A fresh data set reads the row from the database, independent of the two caches.
    auto stored = openTable(QStringLiteral("ACCOUNTS"));
    QCOMPARE(stored->RecordCount(), 1);
    // The other value stands if the second post failed or went to another column. If both wrote
    // the same column without a conflict, as with "key only", the own value must have replaced it.
    QCOMPARE(stored->FieldByName(otherField).Value(),
             conflict || otherField != ownField ? otherValue : ownValue);
    if (!conflict)
        QCOMPARE(stored->FieldByName(ownField).Value(), ownValue);
}

void TestDataSet::testDeleteErrorOfAVanishedRow_data() {
    QTest::addColumn<bool>("abort");
    QTest::newRow("daFail") << false;
    QTest::newRow("daAbort") << true;
}

void TestDataSet::testDeleteErrorOfAVanishedRow() {
    QFETCH(bool, abort);
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    // The row goes by direct SQL after the set has read it. The set still shows it, and its DELETE
    // then meets no row, which counts as an error.
    m_db->exec(QStringLiteral("DELETE FROM PEOPLE WHERE ID = 1"));
    int calls = 0;
    ds->OnDeleteError = [&](VxDataSet&, const EDatabaseError&, DataAction& action) {
        ++calls;
        // Both answers end the deletion and differ in what the caller sees: EAbort for daAbort,
        // the database error for daFail.
        action = abort ? DataAction::daAbort : DataAction::daFail;
    };
    if (abort)
        QVERIFY_THROWS_EXCEPTION(EAbort, ds->Delete());
    else
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Delete());
    QCOMPARE(calls, 1);
    QCOMPARE(ds->RecordCount(), 5); // the cache keeps the row until Refresh
    QCOMPARE(ds->FieldByName(QStringLiteral("ID")).AsInteger(), 1);
}

void TestDataSet::testHostileValuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("apostrophe") << "O'Neil";
    QTest::newRow("trailing backslash") << "C:\\Daten\\";
    // The value reads like SQL but has to arrive as text. The row count at the end would fail if
    // it ran as a statement.
    QTest::newRow("statement") << "'; DROP TABLE PEOPLE; --";
    QTest::newRow("umlauts") << "Größe über Maß";
    // Characters of four bytes need a connection and table on MariaDB that use the full UTF-8
    // range; its older three-byte character set can't hold them.
    QTest::newRow("4-byte UTF-8") << QString::fromUtf8("Akte \xF0\x9F\x93\x81 \xF0\x9D\x84\x9E");
    // Both signs are wildcards in a LIKE pattern. The search must take them literally.
    QTest::newRow("percent and underscore") << "100% _x_";
}

void TestDataSet::testHostileValuesRoundTrip() {
    QFETCH(QString, value);
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    ds->Append();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(value);
    // NOTES gets the text twice, so a memo column is covered too, and special characters also
    // stand in the middle of a value.
    ds->FieldByName(QStringLiteral("NOTES")).SetAsString(value + value);
    ds->Post();
    ds->Edit();
    ds->FieldByName(QStringLiteral("FLAG")).SetAsString(QStringLiteral("T"));
    ds->Post(); // the update finds the row by its key

    // A second set reads the rows from the database, so the comparison does not rest on values
    // still cached in the first.
    auto again = openTable(QStringLiteral("PEOPLE"));
    QVERIFY(again->Locate(QStringLiteral("NAME"), {value}));
    QCOMPARE(again->FieldByName(QStringLiteral("NAME")).AsString(), value);
    QCOMPARE(again->FieldByName(QStringLiteral("NOTES")).AsString(), value + value);
    QCOMPARE(again->FieldByName(QStringLiteral("FLAG")).AsString(), QStringLiteral("T"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")).toInt(), 6);
}

void TestDataSet::testTypedValues() {
    insertPeople();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    // The three references are fetched once and used through several edits and posts, which works
    // as long as the set stays open.
    VxField& created = ds->FieldByName(QStringLiteral("CREATED"));
    VxField& flag = ds->FieldByName(QStringLiteral("FLAG"));
    VxField& amount = ds->FieldByName(QStringLiteral("AMOUNT"));
    QCOMPARE(created.AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    // Text for the user has the form day.month.year, while the database text further down starts
    // with the year.
    QCOMPARE(created.AsString(), QStringLiteral("02.01.2024 03:04:05"));
    QVERIFY(flag.AsBoolean());
    QCOMPARE(amount.AsString(), QStringLiteral("5.5"));
    // 5.5 becomes 6, so the conversion rounds and does not cut off.
    QCOMPARE(amount.AsInteger(), 6);

    ds->Edit();
    created.SetAsString(QStringLiteral("24.12.2025 18:30:00"));
    flag.SetAsBoolean(false);
    // Input may use a decimal comma; the value stored is 7.25. Reading gives a point, as the 5.5
    // above shows.
    amount.SetAsString(QStringLiteral("7,25"));
    ds->FieldByName(QStringLiteral("NOTES")).SetAsString(QStringLiteral("12"));
    QCOMPARE(ds->FieldByName(QStringLiteral("NOTES")).AsInteger(), 12);
    // Both texts are refused at once and not at Post(): one is no number, the other names a day
    // that does not exist. The fields keep their previous values, which the checks after Post()
    // find stored.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, amount.SetAsString(QStringLiteral("viel")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, created.SetAsString(QStringLiteral("31.02.2025")));
    ds->Post();
    QCOMPARE(flag.AsString(), QStringLiteral("F"));
    QVERIFY(!flag.AsBoolean());

    // SQLite keeps the canonical text; MariaDB a DATETIME.
    const QVariant stored = scalar(QStringLiteral("SELECT CREATED FROM PEOPLE WHERE ID = 1"));
    if (mariaDb())
        QCOMPARE(stored.toDateTime(), QDateTime(QDate(2025, 12, 24), QTime(18, 30)));
    else
        QCOMPARE(stored.toString(), QStringLiteral("2025-12-24 18:30:00"));
    QCOMPARE(scalar(QStringLiteral("SELECT AMOUNT FROM PEOPLE WHERE ID = 1")).toDouble(), 7.25);

    ds->Edit();
    // A null text clears the date: the column becomes NULL and does not hold an empty text.
    created.SetAsString(QString());
    ds->Post();
    QVERIFY(scalar(QStringLiteral("SELECT CREATED FROM PEOPLE WHERE ID = 1")).isNull());
}

void TestDataSet::testReadOnlyQueryRefusesChanges() {
    insertPeople();
    VxDataSet ds(m_db);
    ds.SetSQL(QStringLiteral("SELECT P.NAME, Q.NAME AS OTHER FROM PEOPLE P JOIN PEOPLE Q ON Q.ID "
                             "= P.ID + 1"));
    ds.Open();
    // Each person is joined with the next ID. Five people give four pairs, as the last has no
    // successor.
    QCOMPARE(ds.RecordCount(), 4);
    // A row of the join belongs to two rows of PEOPLE, so there is no single one to write back to.
    // Edit() and Append() refuse at once, and the set stays in dsBrowse.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Edit());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Append());
    QCOMPARE(ds.State(), DataSetState::dsBrowse);
}

// --- two connections on one SQLite file ---------------------------------------------------

void TestDataSet::testBusyFileWaitsThenPosts() {
    if (mariaDb())
        QSKIP("SQLite files only");
    insertPeople();
    const QString file = m_db->settings().fileName;
    QSemaphore locked;
    QSemaphore release;
    // The connection is opened inside the thread, since Qt allows a database connection to be used
    // just in the thread that created it. The two semaphores set the order: "locked" tells that
    // the write has begun, "release" lets it end.
    QThread* writer = QThread::create([file, &locked, &release] {
        auto other = DbConnection::open(ConnectionSettings::forFile(file));
        other->beginTransaction();
        other->exec(QStringLiteral("INSERT INTO PEOPLE (NAME) VALUES ('anderer')"));
        locked.release();
        release.acquire();
        // Keeps the lock a little longer, so that the Post() below starts while the file is still
        // locked and really has to wait.
        QThread::msleep(200);
        other->commit();
    });
    writer->start();
    locked.acquire();
    auto ds = openTable(QStringLiteral("PEOPLE"));
    ds->Append();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("wartet"));
    release.release();
    ds->Post(); // waits for the other connection's commit within the busy time-out
    // The thread holds references to the two semaphores on this stack, so it must have ended
    // before the function returns and before it is deleted.
    writer->wait();
    delete writer;
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE WHERE NAME IN ('anderer', "
                                   "'wartet')"))
                 .toInt(),
             2);
}

void TestDataSet::testBusyPostRetriedByHandler() {
    if (mariaDb())
        QSKIP("SQLite files only");
    insertPeople();
    ConnectionSettings impatient = m_db->settings();
    // A short time-out makes the busy error reach the handler soon. With a long one the post would
    // sit waiting for a lock that only its own handler can end.
    impatient.busyTimeoutMs = 50;
    auto poster = DbConnection::open(impatient);
    // The open transaction on m_db keeps the file locked for writing until the handler commits it.
    // The data set works on another connection, or there would be no lock to meet.
    m_db->beginTransaction();
    m_db->exec(QStringLiteral("UPDATE PEOPLE SET FLAG = 'X' WHERE ID = 5"));

    VxDataSet ds(poster);
    ds.SetTableName(QStringLiteral("PEOPLE"));
    ds.Open();
    QList<EDatabaseError::Kind> errors;
    ds.OnPostError = [&](VxDataSet&, const EDatabaseError& error, DataAction& action) {
        errors.append(error.kind());
        m_db->commit(); // the other writer finishes: the retry finds the file free
        action = DataAction::daRetry;
    };
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("später"));
    ds.Post();
    // One error, then success: the retry after the commit went through.
    QCOMPARE(errors, QList<EDatabaseError::Kind>{EDatabaseError::Busy});
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = 1")).toString(),
             QStringLiteral("später"));
}

namespace {

// A busy handler that fails each try at once instead of waiting out the busy
// time-out, counts the tries and frees the file at a chosen one.
struct BusyTries {
    int tries = 0;
    int releaseAt = 0; // 0: never
    std::function<void()> release;
};

// SQLite passes the number of earlier calls for the same lock, so 0 marks a new try and is what
// gets counted. Returning 0 makes SQLite give up with a busy error at once. The release therefore
// helps the next try: with releaseAt 2, tries 1 and 2 fail, the second one frees the file, and the
// third succeeds without a call here, so the count stays 2.
int failBusyTry(void* data, int count) {
    auto* busy = static_cast<BusyTries*>(data);
    if (count == 0 && ++busy->tries == busy->releaseAt)
        busy->release();
    return 0;
}

// Qt hands out the driver's handle inside a QVariant, whose data is the sqlite3 pointer itself.
// Nothing here checks the type, so this is for SQLite connections. The handle still belongs to Qt
// and must not be closed by the caller.
sqlite3* sqliteHandleOf(const DbConnection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

void TestDataSet::testBusyPostRetriedByPolicy_data() {
    QTest::addColumn<int>("releaseAt");
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("written");
    // Skipping in the _data function leaves out the whole test. The engine comes from
    // testEngine(), as m_db is not open at this point.
    if (vxtest::testEngine() == DbEngine::MariaDB)
        QSKIP("SQLite files only");
    QTest::newRow("freed after the first try") << 1 << 1 << true;
    QTest::newRow("freed after the second try") << 2 << 2 << true;
    // With the lock kept, the number of tries must reach kBusyTries exactly: giving up earlier or
    // later fails the test.
    QTest::newRow("stays locked") << 0 << kBusyTries << false;
}

// A post that meets a locked file tries again by the common policy, and only
// the error of the last try reaches OnPostError and the caller.
void TestDataSet::testBusyPostRetriedByPolicy() {
    QFETCH(int, releaseAt);
    QFETCH(int, tries);
    QFETCH(bool, written);
    insertPeople();
    BusyTries busy;
    busy.releaseAt = releaseAt;
    busy.release = [this] { m_db->commit(); };
    auto poster = m_db->openAnother();
    // A SQLite connection has one busy handler, so this replaces the one behind the busy time-out.
    // The pointer to busy has to stay valid as long as the connection uses it, which is why busy
    // is declared before poster.
    sqlite3_busy_handler(sqliteHandleOf(*poster), failBusyTry, &busy);
    VxDataSet ds(poster);
    ds.SetTableName(QStringLiteral("PEOPLE"));
    ds.Open();
    QList<EDatabaseError::Kind> errors;
    ds.OnPostError = [&errors](VxDataSet&, const EDatabaseError& error, DataAction&) {
        errors.append(error.kind());
    };
    // The lock is taken after Open(), so that the count holds the tries of the post and none from
    // reading.
    m_db->beginTransaction();
    m_db->exec(QStringLiteral("UPDATE PEOPLE SET FLAG = 'X' WHERE ID = 5"));

    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("später"));
    int nativeCode = 0;
    try {
        ds.Post();
    } catch (const EDatabaseError& error) {
        nativeCode = error.nativeCode();
    }
    // In the rows that succeed the release has committed already. If the file stayed locked, the
    // transaction is still open and has to end before the checks.
    if (m_db->inTransaction())
        m_db->rollback();
    QCOMPARE(busy.tries, tries);
    if (written) {
        QCOMPARE(errors, QList<EDatabaseError::Kind>{});
        QCOMPARE(int(ds.State()), int(DataSetState::dsBrowse));
    } else {
        QCOMPARE(errors, QList<EDatabaseError::Kind>{EDatabaseError::Busy});
        // SQLite puts details into the higher bits of an extended code; the low byte is the
        // primary one. For example 517 & 0xff is 5.
        QCOMPARE(nativeCode & 0xff, 5); // SQLITE_BUSY, as the last try met it
        // The failed post leaves the record in the edit, as any other post error does, and the
        // handler was told once, not once per try.
        QCOMPARE(int(ds.State()), int(DataSetState::dsEdit));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = 1")).toString() ==
                 QStringLiteral("später"),
             written);
}

// A data set read only in part keeps no read transaction on its own
// connection: after another connection wrote, its Post still succeeds.
void TestDataSet::testPostWhileAnotherConnectionWroteDuringRead() {
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 2000);
    auto ds = openTable(QStringLiteral("BIG"));
    QVERIFY(!ds->isFullyFetched());
    auto other = m_db->openAnother();
    other->exec(QStringLiteral("INSERT INTO BIG (ID, NAME) VALUES (9000, 'fremd')"));
    // Row 1500 lies far behind the first page, so the set has not read it yet when it changes.
    other->exec(QStringLiteral("UPDATE BIG SET NAME = 'fremd geändert' WHERE ID = 1500"));

    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("eigen"));
    ds->Post();
    QCOMPARE(scalar(QStringLiteral("SELECT NAME FROM BIG WHERE ID = 1")).toString(),
             QStringLiteral("eigen"));
    // SQLite reads the rest from the statement's snapshot taken at Open;
    // MariaDB reads each page as the rows are then (no transaction stays open).
    const bool snapshot = !mariaDb();
    // Locate() has to read on to this row, which shows whether the later pages see the other
    // connection's change.
    QVERIFY(ds->Locate(QStringLiteral("ID"), {1500}));
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(),
             snapshot ? QStringLiteral("Name 001500") : QStringLiteral("fremd geändert"));
    QCOMPARE(ds->Locate(QStringLiteral("ID"), {9000}), !snapshot);
    QCOMPARE(ds->RecordCount(), snapshot ? 2000 : 2001);
    // A refresh ends the difference between the engines: both now see the added row.
    ds->Refresh();
    QCOMPARE(ds->RecordCount(), 2001);
}

void TestDataSet::testTrailingBlanksPostAgain_data() {
    QTest::addColumn<QString>("textType");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("CHAR with a key") << "CHAR(10)" << true;
    QTest::newRow("CHAR without a key") << "CHAR(10)" << false;
    QTest::newRow("VARCHAR with a key") << "VARCHAR(10)" << true;
    QTest::newRow("VARCHAR without a key") << "VARCHAR(10)" << false;
}

// A CHAR column on MariaDB drops the trailing blanks that it was given; the
// posted row must still be found when it is changed again.
void TestDataSet::testTrailingBlanksPostAgain() {
    QFETCH(QString, textType);
    QFETCH(bool, keyed);
    createTable(QStringLiteral("CODES"),
                (keyed ? QStringLiteral("ID {id}, ") : QStringLiteral("ID INTEGER, ")) +
                    QStringLiteral("CODE %1, NOTE VARCHAR(20)").arg(textType));
    auto ds = openTable(QStringLiteral("CODES"));
    ds->Append();
    ds->FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    ds->FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("abc  "));
    ds->FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("eins"));
    ds->Post();
    const QString stored = scalar(QStringLiteral("SELECT CODE FROM CODES")).toString();
    // After the post the cache must hold the text as the column keeps it. Without a key the next
    // search goes by the old values, and the blanks that were typed would no longer match.
    QCOMPARE(ds->FieldByName(QStringLiteral("CODE")).AsString(), stored);

    ds->Edit();
    ds->FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("zwei"));
    ds->Post();
    ds->Edit();
    // Gives the same text with blanks again. Where the column dropped them this looks like a
    // change although the stored value stays equal, and the row must still be found.
    ds->FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("abc  "));
    ds->FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("drei"));
    ds->Post();
    ds->Edit();
    // The blank at the end is new here, and the Delete() that follows has to find the row by what
    // became of it.
    ds->FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("xy "));
    ds->Post();
    ds->Delete();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CODES")).toInt(), 0);
}

// Browsing a data set read only in part holds no lock that would keep another
// connection's ALTER TABLE (and every statement queued behind it) waiting.
void TestDataSet::testPartlyReadSetLetsAlterTableThrough() {
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    // 150 rows are one page and a half. Moving by 50 stays on the first page, so the set is still
    // reading when the table is altered.
    fillNumbered(QStringLiteral("BIG"), 150);
    auto ds = openTable(QStringLiteral("BIG"));
    ds->MoveBy(50);
    QVERIFY(!ds->isFullyFetched());

    ConnectionSettings settings = m_db->settings();
    // If a lock were held, the statement would fail after two seconds instead of blocking the test
    // run for long.
    settings.busyTimeoutMs = 2000;
    auto other = DbConnection::open(settings);
    // On MariaDB an ALTER TABLE waits for readers of the table, and this setting, in seconds,
    // limits that wait.
    if (mariaDb())
        other->exec(QStringLiteral("SET SESSION lock_wait_timeout = 2"));
    other->exec(QStringLiteral("ALTER TABLE BIG ADD COLUMN EXTRA INTEGER"));
    QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM BIG")).toInt(), 150);

    // The other 50 rows are read after the table got a new column, and they must still fit the
    // fields of the open set.
    ds->Last();
    QCOMPARE(ds->RecNo(), 150);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Name 000150"));
}

// SQLite's long results are decoded straight from the statement; inside a
// transaction the same rows come whole through Qt's driver. Both must give
// the same values, types and nulls, whatever the column holds.
void TestDataSet::testStatementRowsAsTheDriverGivesThem_data() {
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("literal");
    QTest::newRow("text, umlauts") << "VARCHAR(20)"
                                   << "'Müller €'";
    QTest::newRow("text, Latin-1 only") << "VARCHAR(20)"
                                        << "'Weiß Ä ö ü ÿ ¡'";
    // The bytes C2 80 are a valid UTF-8 form of a control character, so they have to be decoded
    // and not replaced.
    QTest::newRow("text, control character U+0080") << "VARCHAR(20)"
                                                    << "CAST(X'41C280' AS TEXT)";
    // C3 announces a second byte that is missing. In the next row a second byte is there but is no
    // continuation byte. Both decoders must make the same text of such input.
    QTest::newRow("text, cut UTF-8 sequence") << "VARCHAR(20)"
                                              << "CAST(X'41C3' AS TEXT)";
    QTest::newRow("text, broken UTF-8 sequence") << "VARCHAR(20)"
                                                 << "CAST(X'C328' AS TEXT)";
    // C1 A9 spells the letter i (0x69) in two bytes where one is enough. UTF-8 forbids this, so it
    // must not become an "i" on one path only.
    QTest::newRow("text, overlong UTF-8") << "VARCHAR(20)"
                                          << "CAST(X'C1A9' AS TEXT)";
    QTest::newRow("text, empty") << "VARCHAR(20)"
                                 << "''";
    // SQLite turns the number into the text "42" when it stores it, because the declared type
    // prefers text.
    QTest::newRow("text holding a number") << "VARCHAR(20)"
                                           << "42";
    // Above 2147483647, so an int would not hold it.
    QTest::newRow("integer beyond int") << "INTEGER"
                                        << "3000000000";
    QTest::newRow("integer negative") << "INTEGER"
                                      << "-5";
    // SQLite keeps a text that is no number as text, even in an INTEGER column. The declared type
    // therefore can't be relied on for the type of a value.
    QTest::newRow("integer holding text") << "INTEGER"
                                          << "'7x'";
    QTest::newRow("large integer") << "BIGINT"
                                   << "5";
    QTest::newRow("real") << "REAL"
                          << "2.5";
    // Stored as 3.0, since a REAL column turns integers into floating-point numbers.
    QTest::newRow("real holding an integer") << "REAL"
                                             << "3";
    QTest::newRow("date-time canonical") << "DATETIME"
                                         << "'2024-03-04 05:06:07'";
    QTest::newRow("date-time ISO with fraction") << "DATETIME"
                                                 << "'2024-03-04T05:06:07.250'";
    QTest::newRow("date-time no date") << "DATETIME"
                                       << "'kein Datum'";
    // The text has the right form but names a day that does not exist.
    QTest::newRow("date-time impossible day") << "DATETIME"
                                              << "'2024-02-30 10:00:00'";
    QTest::newRow("date-time umlaut text") << "DATETIME"
                                           << "'März'";
    // SQLite has no date type of its own, so a number in such a column stays a number.
    QTest::newRow("date-time number") << "DATETIME"
                                      << "45000";
    QTest::newRow("blob") << "BLOB"
                          << "X'00FF10'";
    QTest::newRow("all null") << "TEXT"
                              << "NULL";
}

void TestDataSet::testStatementRowsAsTheDriverGivesThem() {
    if (mariaDb())
        QSKIP("SQLite files only");
    QFETCH(QString, declaration);
    QFETCH(QString, literal);
    m_db->exec(
        QStringLiteral("CREATE TABLE MIXED (ID INTEGER PRIMARY KEY, V %1)").arg(declaration));
    // Every third row null; more rows than a data set reads at once.
    m_db->exec(
        QStringLiteral("INSERT INTO MIXED (ID, V) WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                       "ALL SELECT x + 1 FROM c WHERE x < 450) SELECT x, CASE WHEN x % 3 = 0 "
                       "THEN NULL ELSE %1 END FROM c")
            .arg(literal));
    // Expressions have no declared type.
    const QString sql = QStringLiteral(
        "SELECT ID, V, V || '' AS T, ID * 0.5 AS F, V + 0 AS N FROM MIXED ORDER BY ID");
    // Both passes run this same code; what differs is whether a transaction is open on m_db, which
    // decides how the set reads. valueAt() counts rows and fields from 0 and reads the cache
    // without moving the cursor, so Last() has to fill it first.
    const auto allValues = [&] {
        VxDataSet ds(m_db);
        ds.SetSQL(sql);
        ds.Open();
        ds.RecordCount();
        ds.Last();
        QList<QVariantList> rows;
        for (int row = 0; row < ds.fetchedRowCount(); ++row) {
            QVariantList values;
            for (int field = 0; field < ds.FieldCount(); ++field)
                values << ds.valueAt(row, field);
            rows << values;
        }
        return rows;
    };
    const QList<QList<QVariant>> streamed = allValues();
    m_db->beginTransaction();
    const QList<QList<QVariant>> whole = allValues();
    m_db->rollback();
    QCOMPARE(streamed.size(), 450);
    QCOMPARE(whole.size(), 450);
    for (int row = 0; row < 450; ++row) {
        for (int field = 0; field < whole.at(row).size(); ++field) {
            const QVariant& a = streamed.at(row).at(field);
            const QVariant& b = whole.at(row).at(field);
            const QString where = QStringLiteral("row %1, field %2: %3 / %4")
                                      .arg(row)
                                      .arg(field)
                                      .arg(a.typeName() ? a.typeName() : "null",
                                           b.typeName() ? b.typeName() : "null");
            // The types are compared on their own, since QVariant treats an integer 3 and a
            // floating-point 3.0 as equal.
            QVERIFY2(a.typeId() == b.typeId(), qPrintable(where));
            QVERIFY2(a == b, qPrintable(where));
            // A null QString equals an empty one in a comparison. This check tells a NULL from an
            // empty text.
            if (b.typeId() == QMetaType::QString)
                QVERIFY2(a.toString().isNull() == b.toString().isNull(), qPrintable(where));
        }
    }
}

// MariaDB's pages are decoded straight from the server's rows; inside a
// transaction the same rows come whole through Qt's driver. Both must give
// the same values, types and nulls, whatever the column holds; with bound
// values (a prepared statement on both paths) as without.
void TestDataSet::testServerRowsAsTheDriverGivesThem_data() {
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("bound");
    struct Case {
        const char* name;
        const char* declaration;
        const char* literal;
    };
    // The values sit where a wrong detour would show. 9007199254740993 is 2 to the power of 53
    // plus 1, which a double can't hold. The 64-bit limits reveal a lost sign or bit. REPEAT('Äb',
    // 7000) is 21000 bytes in UTF-8, as "Ä" takes two. The texts are UTF-8 and decoded when the
    // rows are added.
    static const Case cases[] = {
        {"text, umlauts", "VARCHAR(20)", "'Müller €'"},
        {"text, four-byte character", "VARCHAR(20)", "'Straße 😀'"},
        {"text, Latin-1 only", "VARCHAR(20)", "'Weiß Ä ö ü ÿ ¡'"},
        {"text, empty", "VARCHAR(20)", "''"},
        {"fixed-length text", "CHAR(10)", "'ab  '"},
        {"long text", "LONGTEXT", "REPEAT('Äb', 5000)"},
        {"text longer than a row's fetch buffer", "LONGTEXT", "REPEAT('Äb', 7000)"},
        {"integer negative", "INT", "-5"},
        {"unsigned beyond int", "INT UNSIGNED", "3000000000"},
        {"small integer", "TINYINT", "-3"},
        {"large integer", "BIGINT", "9007199254740993"},
        {"large integer, smallest", "BIGINT", "-9223372036854775808"},
        {"unsigned large integer, largest", "BIGINT UNSIGNED", "18446744073709551615"},
        {"double", "DOUBLE", "0.1"},
        {"decimal", "DECIMAL(12,2)", "1234.5"},
        {"date-time", "DATETIME", "'2024-03-04 05:06:07'"},
        {"date-time with fraction", "DATETIME(3)", "'2024-03-04 05:06:07.250'"},
        {"date", "DATE", "'2024-03-04'"},
        {"time", "TIME", "'12:34:56'"},
        {"year", "YEAR", "2024"},
        {"blob", "BLOB", "X'00FF10'"},
        {"binary string", "VARBINARY(10)", "X'C3A4'"},
        {"bits", "BIT(12)", "b'101000000101'"},
        {"enumeration", "ENUM('eins','zwei')", "'zwei'"},
        {"all null", "VARCHAR(20)", "NULL"},
    };
    for (const Case& c : cases) {
        // Each case runs twice, because a statement with bound values is prepared and returns its
        // rows in another form than a plain one.
        for (bool bound : {false, true}) {
            QTest::addRow("%s%s", c.name, bound ? ", bound values" : "")
                << QString::fromUtf8(c.declaration) << QString::fromUtf8(c.literal) << bound;
        }
    }
}

void TestDataSet::testServerRowsAsTheDriverGivesThem() {
    if (!mariaDb())
        QSKIP("MariaDB only");
    QFETCH(QString, declaration);
    QFETCH(QString, literal);
    QFETCH(bool, bound);
    // Built by hand and not by createTable(), as the declarations are MariaDB's own and need no
    // placeholders.
    m_db->exec(QStringLiteral("CREATE TABLE MIXED (ID INT PRIMARY KEY, V %1)").arg(declaration));
    // The recursion below needs up to 450 rounds, so the limit is set to fit.
    m_db->exec(QStringLiteral("SET SESSION max_recursive_iterations = 450"));
    // Every third row null; more rows than a data set reads at once.
    m_db->exec(
        QStringLiteral("INSERT INTO MIXED (ID, V) WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                       "ALL SELECT x + 1 FROM c WHERE x < 450) SELECT x, CASE WHEN x % 3 = 0 "
                       "THEN NULL ELSE %1 END FROM c")
            .arg(literal));
    // Expressions are no columns of the table. The bound values, one of each
    // type the data sets bind (a NULL among them), keep every row.
    QString sql = QStringLiteral(
        "SELECT ID, V, CONCAT(V, '') AS T, ID * 0.5 AS F, ID * 3000000 AS N FROM MIXED");
    QVariantList values;
    if (bound) {
        // Each condition is true for all 450 rows: the IDs lie between 0 and 1000, 1.5 is below
        // 2.5, 2024 comes before 2100, and the byte array has length 2. The values change the path
        // on which rows are read, not the result. Their order must follow the question marks.
        sql += QStringLiteral(" WHERE ID > ? AND ID < ? AND ? IS NULL AND ? < 2.5 AND ? = 'Ä' "
                              "AND ? < '2100-01-01' AND LENGTH(?) = 2 AND ? ORDER BY ID");
        values = {0,
                  qlonglong(1000),
                  QVariant(),
                  1.5,
                  QStringLiteral("Ä"),
                  QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)),
                  QByteArray("\0\xff", 2),
                  true};
    }
    // Runs once outside and once inside a transaction, which selects the two ways of reading. The
    // bound values are passed again for each new set.
    const auto allValues = [&] {
        VxDataSet ds(m_db);
        ds.SetSQL(sql, values);
        ds.Open();
        ds.Last();
        QList<QVariantList> rows;
        for (int row = 0; row < ds.fetchedRowCount(); ++row) {
            QVariantList values;
            for (int field = 0; field < ds.FieldCount(); ++field)
                values << ds.valueAt(row, field);
            rows << values;
        }
        return rows;
    };
    const QList<QList<QVariant>> streamed = allValues();
    m_db->beginTransaction();
    const QList<QList<QVariant>> whole = allValues();
    m_db->rollback();
    // Both sizes are checked before the loop, which reads the two lists with the same indexes.
    QCOMPARE(streamed.size(), 450);
    QCOMPARE(whole.size(), 450);
    for (int row = 0; row < 450; ++row) {
        for (int field = 0; field < whole.at(row).size(); ++field) {
            const QVariant& a = streamed.at(row).at(field);
            const QVariant& b = whole.at(row).at(field);
            const QString where = QStringLiteral("row %1, field %2: %3 / %4")
                                      .arg(row)
                                      .arg(field)
                                      .arg(a.typeName() ? a.typeName() : "null",
                                           b.typeName() ? b.typeName() : "null");
            QVERIFY2(a.typeId() == b.typeId(), qPrintable(where));
            QVERIFY2(a == b, qPrintable(where));
            if (b.typeId() == QMetaType::QString)
                QVERIFY2(a.toString().isNull() == b.toString().isNull(), qPrintable(where));
            // Two QDateTime values are equal when they mean the same moment, even if one is in
            // local time and the other in UTC. Comparing the time specification catches that
            // difference.
            if (b.typeId() == QMetaType::QDateTime)
                QVERIFY2(a.toDateTime().timeSpec() == b.toDateTime().timeSpec(), qPrintable(where));
        }
    }
}

// The grid's rounds over results that end on, just after and just before the
// edge of a round or page, with and without a bound value (MariaDB reads
// pages with bound values as prepared statements, and a page at the end may
// be empty): every row once, in order, the last one too.
void TestDataSet::testGridReadsEveryRowAtPageEdges_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("bound");
    // Each edge comes with the count just after it: 100 rows fill the first page exactly, 101 need
    // another. 0 and 1 cover the empty and the smallest result.
    for (int rows : {0, 1, 100, 101, 200, 300, 301, 700, 701, 1500}) {
        QTest::addRow("%d rows", rows) << rows << false;
        QTest::addRow("%d rows, bound value", rows) << rows << true;
    }
}

void TestDataSet::testGridReadsEveryRowAtPageEdges() {
    QFETCH(int, rows);
    QFETCH(bool, bound);
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    // fillNumbered() would write row 1 even for a count of 0.
    if (rows > 0)
        fillNumbered(QStringLiteral("BIG"), rows);
    VxDataSet ds(m_db);
    // All IDs are above 0, so the condition keeps all rows and merely turns the statement into one
    // with a bound value.
    if (bound)
        ds.SetSQL(QStringLiteral("SELECT * FROM BIG WHERE ID > ? ORDER BY ID"), {0});
    else
        ds.SetSQL(QStringLiteral("SELECT * FROM BIG ORDER BY ID"));
    ds.Open();
    DataSetModel model(&ds);
    // Asks for rows as a Qt view does when it scrolls, until the model says that there are no
    // more. The cursor of the data set is not moved for this.
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(ds.fetchedRowCount(), rows);
    // The IDs start at 1 without a gap, so row 0 must hold 1. A row that is missing, doubled or
    // out of place shifts this.
    for (int row = 0; row < rows; ++row)
        QCOMPARE(ds.valueAt(row, 0).toInt(), row + 1);
    if (rows > 0) {
        // Reads the last row through the model as well. Column 1 is NAME, padded to six digits:
        // 701 rows end in "Name 000701".
        QCOMPARE(model.data(model.index(rows - 1, 1)).toString(),
                 QStringLiteral("Name %1").arg(rows, 6, 10, QLatin1Char('0')));
    }
}

// A page that fails (the table dropped meanwhile by another connection)
// raises the server's error, and the data set's connections take the next
// statement; with a bound value too (a prepared statement that fails).
void TestDataSet::testFailedPageLeavesTheConnectionUsable_data() {
    QTest::addColumn<bool>("bound");
    QTest::newRow("plain") << false;
    QTest::newRow("bound value") << true;
}

void TestDataSet::testFailedPageLeavesTheConnectionUsable() {
    if (!mariaDb())
        QSKIP("MariaDB only (SQLite steps one statement, which keeps the table)");
    QFETCH(bool, bound);
    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    fillNumbered(QStringLiteral("BIG"), 500);
    auto ds = std::make_unique<VxDataSet>(m_db);
    if (bound)
        ds->SetSQL(QStringLiteral("SELECT * FROM BIG WHERE ID > ? ORDER BY ID"), {0});
    else
        ds->SetTableName(QStringLiteral("BIG"));
    ds->Open();
    QVERIFY(!ds->isFullyFetched());
    auto other = DbConnection::open(m_db->settings());
    // The set has read its first page and holds no lock on the table between pages, or this
    // statement would have to wait.
    other->exec(QStringLiteral("DROP TABLE BIG"));
    // Asks for further rows, which sends the next query to the server, where the table no longer
    // exists.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->fetchMore(1000));
    other->close();

    createTable(QStringLiteral("BIG"), QStringLiteral("ID {id}, NAME VARCHAR(20)"));
    // Running on m_db, the CREATE and INSERT show that this connection still takes statements. 300
    // rows instead of 500 let the check below tell the new table from the old one.
    fillNumbered(QStringLiteral("BIG"), 300);
    ds->Refresh();
    ds->Last();
    QCOMPARE(ds->RecNo(), 300);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Name 000300"));
}

// --- post batches ---------------------------------------------------------------------

// A post of a batch that fails takes back everything it wrote (here a LOG row
// that BeforePost writes, as the archive draws a number there); the posts
// before and after it stay. Failing in BeforePost and failing in the write.
void TestDataSet::testPostBatchTakesBackOnlyTheFailedPost_data() {
    QTest::addColumn<bool>("failInWrite");
    QTest::newRow("BeforePost aborts after its write") << false;
    QTest::newRow("the INSERT fails after BeforePost wrote") << true;
}

void TestDataSet::testPostBatchTakesBackOnlyTheFailedPost() {
    if (mariaDb())
        QSKIP("On MariaDB a post batch changes nothing: each statement commits itself.");
    QFETCH(bool, failInWrite);
    createTable(QStringLiteral("CODES"),
                QStringLiteral("CODE VARCHAR(10) NOT NULL PRIMARY KEY, TXT VARCHAR(20)"));
    createTable(QStringLiteral("LOG"), QStringLiteral("CODE VARCHAR(10)"));
    m_db->exec(QStringLiteral("INSERT INTO CODES (CODE) VALUES ('X')"));
    auto ds = openTable(QStringLiteral("CODES"));
    // The handler writes on m_db, the connection of the data set, so its LOG row belongs to the
    // same post. For "X" it either aborts after this write or lets the INSERT go on, which then
    // fails on the key stored above.
    ds->BeforePost = [this, failInWrite](VxDataSet& set) {
        const QString code = set.FieldByName(QStringLiteral("CODE")).AsString();
        m_db->exec(QStringLiteral("INSERT INTO LOG (CODE) VALUES (?)"), {code});
        if (code == QLatin1String("X") && !failInWrite)
            Abort();
    };
    m_db->beginPostBatch();
    // The failing post stands between two good ones, so the test sees both what came before it and
    // what comes after.
    for (const char* code : {"A", "X", "B"}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("CODE")).SetAsString(QLatin1String(code));
        try {
            ds->Post();
        } catch (const EAbort&) {
            // A post that failed leaves the record in dsInsert. It has to be cancelled before the
            // next Append(), or the move would try to post it again.
            ds->Cancel();
        } catch (const EDatabaseError& error) {
            QVERIFY(error.isDuplicateKey());
            ds->Cancel();
        }
    }
    m_db->endPostBatch();

    QVERIFY(!m_db->inTransaction());
    // Another connection sees just what is committed, so these counts also prove that the end of
    // the batch wrote the posts.
    auto other = m_db->openAnother();
    // "X" from the start plus "A" and "B".
    QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM CODES")).toInt(), 3);
    QSqlQuery log = other->exec(QStringLiteral("SELECT CODE FROM LOG ORDER BY CODE"));
    QStringList logged;
    while (log.next())
        logged.append(log.value(0).toString());
    // No "X": the LOG row written before the failure is gone, although the INSERT itself had
    // succeeded.
    QCOMPARE(logged, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The batch's posts reach other connections when the outermost batch ends,
// or earlier when the caller begins a transaction of its own between posts.
void TestDataSet::testPostBatchCommitsAtItsEnd() {
    if (mariaDb())
        QSKIP("On MariaDB a post batch changes nothing: each statement commits itself.");
    createTable(QStringLiteral("CODES"),
                QStringLiteral("CODE VARCHAR(10) NOT NULL PRIMARY KEY, TXT VARCHAR(20)"));
    auto ds = openTable(QStringLiteral("CODES"));
    auto other = m_db->openAnother();
    // Counts on the second connection and so shows the committed rows, not those that m_db alone
    // can see.
    const auto stored = [&] {
        return other->scalar(QStringLiteral("SELECT COUNT(*) FROM CODES")).toInt();
    };
    const auto post = [&](const QString& code) {
        ds->Append();
        ds->FieldByName(QStringLiteral("CODE")).SetAsString(code);
        ds->Post();
    };
    m_db->beginPostBatch();
    // Batches nest: just the end of the outermost one commits, so a routine with its own batch can
    // be called from a larger one.
    m_db->beginPostBatch();
    post(QStringLiteral("A"));
    m_db->endPostBatch(); // inner: nothing committed yet
    QVERIFY(m_db->inTransaction());
    QCOMPARE(stored(), 0);

    m_db->beginTransaction(); // the caller's own: the batch commits first
    // "A" is visible now, before the caller's own work, so a rollback by the caller could no
    // longer take it back.
    QCOMPARE(stored(), 1);
    m_db->exec(QStringLiteral("UPDATE CODES SET TXT = 'eigen' WHERE CODE = 'A'"));
    post(QStringLiteral("B")); // inside the caller's transaction
    m_db->commit();
    // The caller's commit brought "B" out, though the outer batch is still open.
    QCOMPARE(stored(), 2);

    post(QStringLiteral("C"));
    // The batch goes on after the caller's transaction: "C" is held back again until the outer
    // batch ends.
    QCOMPARE(stored(), 2);
    m_db->endPostBatch();
    QVERIFY(!m_db->inPostBatch());
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(stored(), 3);
    post(QStringLiteral("D")); // after the batch, as always
    QCOMPARE(stored(), 4);
}

// A delete of a batch that is refused after BeforeDelete wrote takes that
// back too; a delete that succeeds stays with the batch.
void TestDataSet::testPostBatchDeleteTakesBackBeforeDelete() {
    if (mariaDb())
        QSKIP("On MariaDB a post batch changes nothing: each statement commits itself.");
    createTable(QStringLiteral("CODES"),
                QStringLiteral("CODE VARCHAR(10) NOT NULL PRIMARY KEY, TXT VARCHAR(20)"));
    createTable(QStringLiteral("LOG"), QStringLiteral("CODE VARCHAR(10)"));
    m_db->exec(QStringLiteral("INSERT INTO CODES (CODE) VALUES ('A'), ('B')"));
    auto ds = openTable(QStringLiteral("CODES"));
    // For "A" the handler aborts after it has written its LOG row; for "B" the deletion goes on.
    ds->BeforeDelete = [this](VxDataSet& set) {
        const QString code = set.FieldByName(QStringLiteral("CODE")).AsString();
        m_db->exec(QStringLiteral("INSERT INTO LOG (CODE) VALUES (?)"), {code});
        if (code == QLatin1String("A"))
            Abort();
    };
    m_db->beginPostBatch();
    QVERIFY(ds->Locate(QStringLiteral("CODE"), {QStringLiteral("A")}));
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Delete());
    // The refused deletion leaves the set usable: it can search and delete in the same batch.
    QVERIFY(ds->Locate(QStringLiteral("CODE"), {QStringLiteral("B")}));
    ds->Delete();
    m_db->endPostBatch();

    auto other = m_db->openAnother();
    // "A" was refused and is still there, while the deletion of "B" was committed with the batch.
    QCOMPARE(other->scalar(QStringLiteral("SELECT CODE FROM CODES")).toString(),
             QStringLiteral("A"));
    // One LOG row, the one for "B". The one for "A" was taken back together with its deletion.
    QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt(), 1);
    QCOMPARE(other->scalar(QStringLiteral("SELECT CODE FROM LOG")).toString(), QStringLiteral("B"));
}

VX_TEST_MAIN(TestDataSet)
#include "tst_DataSet.moc"
