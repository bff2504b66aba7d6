/*
 * Drives a grid model and the data set beneath it from both sides and checks that rows, values and
 * signals agree. Each case fills a DOCS table with computed rows, opens a query on it, puts the
 * model on the data set and attaches the tester. Then it either asks the model for more rows, or
 * moves, edits and closes the data set and looks at what the model reports. The tester fetches
 * rows itself, so row counts are taken after it exists and not assumed as fixed numbers.
 */
#include "platform/data/DataSetModel.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The read-only grid model over a data set, once per engine (VX_TEST_ENGINE).
// Every case runs under QAbstractItemModelTester, which checks the model's
// consistency after each change.
class TestDataSetModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so each case gets its own
    // connection and creates DOCS anew.
    void init();
    void cleanup();

    void testHeadersAndDisplayValues();
    void testFetchesAsTheViewAsks();
    void testRoundsGrowAndStartSmallAgain();
    void testRowsReadByTheCursorJoinTheModel();
    void testFollowsEditsInsertsDeletesAndClose();
    void testHeldWhileControlsAreDisabled();

private:
    void createDocuments(int rows);
    std::unique_ptr<VxDataSet> openDocuments();

    // Shared with the data sets the cases open; those are locals of the test functions and are
    // gone before cleanup drops this reference.
    std::shared_ptr<DbConnection> m_db;
};

void TestDataSetModel::init() {
    // CREATE TABLE in createDocuments has no IF NOT EXISTS, so a DOCS table left by the previous
    // case would make it fail; on MariaDB the tables are therefore dropped first.
    m_db = DbConnection::open(vxtest::testDatabaseSettings());
    if (m_db->engine() == DbEngine::MariaDB)
        vxtest::dropAllTables(*m_db);
}

void TestDataSetModel::cleanup() {
    m_db.reset();
}

// Row x gets DOCID x, the name "Dok x" and the price x * 1.5, so a case can work out the expected
// cell from the row number: row 2 is "Dok 2" at 3.0. The key column numbers itself on both
// engines, which the append case relies on.
void TestDataSetModel::createDocuments(int rows) {
    const bool mariaDb = m_db->engine() == DbEngine::MariaDB;
    m_db->exec(QStringLiteral("CREATE TABLE DOCS (DOCID %1, NAME VARCHAR(40), PRICE %2, "
                              "EDITDATE DATETIME)")
                   .arg(mariaDb ? QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY")
                                : QStringLiteral("INTEGER PRIMARY KEY"),
                        mariaDb ? QStringLiteral("DOUBLE") : QStringLiteral("REAL")));
    // The recursive insert takes rows - 1 steps, 19999 for the largest case, and MariaDB stops a
    // recursion at this limit. The setting belongs to the session, so it has to be made on the
    // connection that runs the insert.
    if (mariaDb)
        m_db->exec(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(rows));
    m_db->exec(
        QStringLiteral("INSERT INTO DOCS (DOCID, NAME, PRICE, EDITDATE) WITH RECURSIVE "
                       "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                       "SELECT x, %2, x * 1.5, '2024-03-04 05:06:07' FROM c")
            .arg(rows)
            .arg(mariaDb ? QStringLiteral("CONCAT('Dok ', x)") : QStringLiteral("'Dok ' || x")));
}

std::unique_ptr<VxDataSet> TestDataSetModel::openDocuments() {
    auto ds = std::make_unique<VxDataSet>(m_db);
    // The order is part of the contract with the cases: model row r, counted from 0, holds "Dok
    // r+1" only because of it.
    ds->SetSQL(QStringLiteral("SELECT * FROM DOCS ORDER BY DOCID"));
    ds->Open();
    return ds;
}

void TestDataSetModel::testHeadersAndDisplayValues() {
    createDocuments(3);
    auto ds = openDocuments();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("DOCID"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("EDITDATE"));
    // Row headers count from 1, so section 1 shows 2.
    QCOMPARE(model.headerData(1, Qt::Vertical).toInt(), 2);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Dok 2"));
    // 2 * 1.5 is a whole number and is shown without decimals.
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("3"));
    // The display role gives formatted text, while the edit role below keeps the typed date and
    // time.
    QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("04.03.2024 05:06:07"));
    QCOMPARE(model.data(model.index(0, 3), Qt::EditRole).toDateTime(),
             QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!model.data(model.index(0, 1), Qt::TextAlignmentRole).isValid());
    QVERIFY(!model.canFetchMore({}));
}

void TestDataSetModel::testFetchesAsTheViewAsks() {
    createDocuments(1000);
    auto ds = openDocuments();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const int first = model.rowCount();
    QVERIFY(first > 0 && first < 1000);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QVERIFY(model.rowCount() > first);
    // The model shows exactly the rows the data set has fetched so far, not the size of the full
    // result.
    QCOMPARE(model.rowCount(), ds->fetchedRowCount());
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(model.data(model.index(999, 1)).toString(), QStringLiteral("Dok 1000"));
}

// A view that jumps to the end of a long result must not need a round per
// few hundred rows; after a new query the first round is small again.
void TestDataSetModel::testRoundsGrowAndStartSmallAgain() {
    createDocuments(20000);
    auto ds = openDocuments();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QList<int> rounds;
    while (model.canFetchMore({})) {
        const int before = model.rowCount();
        model.fetchMore({});
        rounds.append(model.rowCount() - before);
    }
    QCOMPARE(model.rowCount(), 20000);
    QVERIFY2(rounds.size() <= 8, qPrintable(QStringLiteral("%1 rounds").arg(rounds.size())));
    // The last round is left out because it only brings what remains and may be smaller. With five
    // rounds, indexes 1 to 3 are compared with their predecessors and index 4 is not.
    for (int i = 1; i + 1 < rounds.size(); ++i)
        QVERIFY(rounds.at(i) > rounds.at(i - 1));

    ds->Refresh();
    QVERIFY(model.rowCount() < 20000);
    // Counted again after Refresh, so that the difference below is the size of one round, however
    // many rows are already loaded.
    const int before = model.rowCount();
    model.fetchMore({});
    QCOMPARE(model.rowCount() - before, 200);
    QCOMPARE(model.data(model.index(model.rowCount() - 1, 1)).toString(),
             QStringLiteral("Dok %1").arg(model.rowCount()));
}

void TestDataSetModel::testRowsReadByTheCursorJoinTheModel() {
    createDocuments(1000);
    auto ds = openDocuments();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    const int target = model.rowCount() + 150; // the tester itself fetches a few pages
    QVERIFY(target < 1000);
    // Record numbers count from 1, so record target is model row target - 1. It lies 150 rows past
    // what is loaded, which forces the data set to read on without fetchMore; it may read further
    // than asked, hence >= below.
    ds->SetRecNo(target);
    QVERIFY(model.rowCount() >= target);
    QCOMPARE(model.rowCount(), ds->fetchedRowCount());
    QVERIFY(!inserted.isEmpty());
    QCOMPARE(model.data(model.index(target - 1, 1)).toString(),
             QStringLiteral("Dok %1").arg(target));
}

void TestDataSetModel::testFollowsEditsInsertsDeletesAndClose() {
    createDocuments(3);
    auto ds = openDocuments();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("geändert"));
    // The model reports the change while the record is still being edited, before Post. Record 2
    // is model row 1.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("geändert"));
    ds->Post();
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("geändert"));

    ds->Append();
    // The new record counts as a row as soon as Append is called, before it is posted.
    QCOMPARE(model.rowCount(), 4);
    ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("neu"));
    ds->Post();
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("neu"));
    // DOCID was never set here; 4 is the key the database assigned after 1 to 3, read back into
    // the row.
    QCOMPARE(model.data(model.index(3, 0)).toInt(), 4);

    ds->First();
    ds->Delete();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("geändert"));

    ds->Close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    ds->Open();
    // Three rows again, 3 + 1 appended - 1 deleted, now from a newly run query, so the changes did
    // reach the table.
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(reset.count() >= 4);
}

void TestDataSetModel::testHeldWhileControlsAreDisabled() {
    createDocuments(3);
    auto ds = openDocuments();
    DataSetModel model(ds.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    ds->DisableControls();
    // From the last of three records, the first Delete removes row 3 and the second the row the
    // cursor then stands on, leaving one.
    ds->Last();
    ds->Delete();
    ds->Delete();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model.rowCount(), 3); // the view still shows what it had
    // The held row count can exceed what the data set still has, so data() must answer such a row
    // with an invalid value instead of reading past the end.
    QVERIFY(!model.data(model.index(2, 1)).isValid());
    ds->EnableControls();
    // Both deletions arrive as one reset when the controls are enabled again.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
VX_TEST_MAIN(TestDataSetModel)
#include "tst_DataSetModel.moc"
