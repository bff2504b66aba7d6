/*
 * Checks three functions that work on the text of a search statement: how semAuto is resolved to a
 * mode, and how a search is widened by one document number or by a list of them. Each _data method
 * fills a table, and the test of the same name fetches one row of it by column name per run.
 * Results are compared as whole strings, so even a doubled or trailing blank belongs to the
 * expectation.
 */
#include "archive/DocumentSearchSql.h"

#include "tests/support/VxTestMain.h"

#include <QTest>

class TestDocumentSearchSql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testExecuteMode_data() {
        QTest::addColumn<QString>("sql");
        // Mode and result travel as int, so the table needs no metatype for the enum; the test
        // casts the mode back.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("resolved");
        QTest::newRow("select") << "SELECT * FROM DOCUMENT" << int(semAuto) << int(semOpen);
        QTest::newRow("lower case after blanks and comments")
            << "  -- Suche\n/* alle */ select * from DOCUMENT" << int(semAuto) << int(semOpen);
        QTest::newRow("common table expression")
            << "WITH X AS (SELECT 1) SELECT * FROM X" << int(semAuto) << int(semOpen);
        QTest::newRow("parenthesised select") << "(SELECT 1)" << int(semAuto) << int(semOpen);
        QTest::newRow("delete") << "DELETE FROM DOCUMENT WHERE DOCID=3" << int(semAuto)
                                << int(semExecSQL);
        // The first keyword decides. The SELECT of the sub-query must not turn an UPDATE into a
        // statement that is opened for rows.
        QTest::newRow("update with a sub-select")
            << "UPDATE DOCUMENT SET STATE='x' WHERE DOCID IN (SELECT DOCID FROM DOCARCH)"
            << int(semAuto) << int(semExecSQL);
        QTest::newRow("insert of the word SELECT")
            << "INSERT INTO NOTES VALUES ('SELECT')" << int(semAuto) << int(semExecSQL);
        QTest::newRow("select only in a comment")
            << "/* SELECT */ DELETE FROM T" << int(semAuto) << int(semExecSQL);
        QTest::newRow("empty") << "" << int(semAuto) << int(semExecSQL);
        // Only semAuto is resolved from the text. This row and the next give a mode that
        // contradicts their statement, and it must come back unchanged.
        QTest::newRow("given mode stays") << "DELETE FROM T" << int(semOpen) << int(semOpen);
        QTest::newRow("given exec stays") << "SELECT 1" << int(semExecSQL) << int(semExecSQL);
    }
    void testExecuteMode() {
        QFETCH(QString, sql);
        QFETCH(int, mode);
        QFETCH(int, resolved);
        QCOMPARE(int(ResolveSqlExecuteMode(sql, TSqlExecuteMode(mode))), resolved);
    }

    void testSearchSqlWithDocID_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("widened");
        QTest::newRow("condition") << "SELECT * FROM DOCUMENT WHERE PROJECT='A'"
                                   << "SELECT * FROM DOCUMENT WHERE PROJECT='A' OR DOCID=7";
        QTest::newRow("condition and order")
            << "SELECT * FROM DOCUMENT WHERE PROJECT='A' ORDER BY NAME"
            << "SELECT * FROM DOCUMENT WHERE PROJECT='A' OR DOCID=7 ORDER BY NAME";
        // Without a WHERE the statement already returns every document, so there is nothing to
        // widen.
        QTest::newRow("no condition") << "SELECT * FROM DOCUMENT"
                                      << "SELECT * FROM DOCUMENT";
        // If the condition were added behind the comment, it would be commented out too. The blank
        // before the comment survives and ends up behind DOCID=7.
        QTest::newRow("trailing comment is dropped, not extended")
            << "SELECT * FROM DOCUMENT WHERE PROJECT='A' -- Projekt A"
            << "SELECT * FROM DOCUMENT WHERE PROJECT='A' OR DOCID=7 ";
        // Removing the comment leaves the blanks on both of its sides, hence two before AND.
        QTest::newRow("comment inside the condition")
            << "SELECT * FROM DOCUMENT WHERE PROJECT='A' /* und */ AND STATE='x' ORDER BY NAME"
            << "SELECT * FROM DOCUMENT WHERE PROJECT='A'  AND STATE='x' OR DOCID=7 ORDER BY NAME";
    }
    void testSearchSqlWithDocID() {
        QFETCH(QString, sql);
        QFETCH(QString, widened);
        QCOMPARE(SearchSqlWithDocID(sql, 7), widened);
    }

    void testSearchSqlWithDocIDs_data() {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("widened");
        const QString base = "SELECT * FROM DOCUMENT WHERE PROJECT='A'";
        QTest::newRow("one id") << "4" << base + " OR DOCID=4";
        QTest::newRow("several ids") << "4,5,6" << base + " OR DOCID IN (4,5,6)";
        // Text that is not a plain list of numbers must not reach the statement; the base comes
        // back unwidened.
        QTest::newRow("not a list of numbers") << "4) OR (1=1" << base;
        QTest::newRow("empty") << "" << base;
    }
    void testSearchSqlWithDocIDs() {
        QFETCH(QString, ids);
        QFETCH(QString, widened);
        QCOMPARE(SearchSqlWithDocIDs("SELECT * FROM DOCUMENT WHERE PROJECT='A'", ids), widened);
    }
};

VX_TEST_MAIN(TestDocumentSearchSql)
#include "tst_DocumentSearchSql.moc"
