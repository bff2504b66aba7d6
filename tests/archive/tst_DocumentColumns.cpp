/*
 * Runs the functions that add columns to the document tables on a real database and reads the
 * table definitions back to see which tables changed. One connection serves the whole class, while
 * init() rebuilds DOCUMENT and FLDTEMPL before each test and each data row. DOCARCH is left out
 * there, so a test that wants archived documents creates it first.
 */
#include "archive/DocumentColumns.h"
#include "platform/data/DbConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QTest>

class TestDocumentColumns : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<DbConnection> m_db;

    void makeTable(const QString& table) {
        m_db->exec(QStringLiteral("CREATE TABLE %1 (DOCID INT NOT NULL PRIMARY KEY)").arg(table));
    }
    // Names are put in upper case because the checks compare them case-sensitively with upper-case
    // literals.
    QStringList columnsOf(const QString& table) const {
        QStringList names;
        for (const FieldDef& field : m_db->tableFields(table))
            names.append(field.name.toUpper());
        return names;
    }

private Q_SLOTS:
    void initTestCase() { m_db = DbConnection::open(vxtest::testDatabaseSettings()); }
    void init() {
        vxtest::dropAllTables(*m_db);
        makeTable("DOCUMENT");
        makeTable("FLDTEMPL");
    }
    void cleanupTestCase() { m_db.reset(); }

    void testDocumentColumnGoesToEveryDocumentTable_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("withArchive");
        QTest::addColumn<QStringList>("tablesWithColumn");
        QTest::newRow("document, with archived documents")
            << "DOCUMENT" << true << QStringList{"DOCUMENT", "FLDTEMPL", "DOCARCH"};
        QTest::newRow("document in lower case, no archive")
            << "document" << false << QStringList{"DOCUMENT", "FLDTEMPL"};
        // DOCARCH exists in this row too, so its lack of the column is really checked and not
        // skipped.
        QTest::newRow("another table alone") << "FLDTEMPL" << true << QStringList{"FLDTEMPL"};
    }
    void testDocumentColumnGoesToEveryDocumentTable() {
        QFETCH(QString, table);
        QFETCH(bool, withArchive);
        QFETCH(QStringList, tablesWithColumn);
        if (withArchive)
            makeTable("DOCARCH");
        AddDocumentColumn(*m_db, table, "KUNDE", ftString, 40);
        for (const QString& name : QStringList{"DOCUMENT", "FLDTEMPL", "DOCARCH"}) {
            if (!m_db->tableExists(name))
                continue;
            // Compares two booleans, so a column in a table that should not have it fails just
            // like a missing one.
            QCOMPARE(columnsOf(name).contains("KUNDE"), tablesWithColumn.contains(name));
        }
        // The insert shows that the column can be written, not just listed. The table name is
        // raised to upper case because MariaDB may treat table names as case-sensitive, and one
        // row passes "document".
        m_db->exec("INSERT INTO " + table.toUpper() + " (DOCID, KUNDE) VALUES (1, 'Müller')");
    }

    // Checked before any statement: nothing is added for a refused name.
    void testRefusedNamesChangeNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank and quote") << "DOCUMENT"
                                         << "KUNDE X'";
        // Pasted into a statement unchecked, this name could drop FLDTEMPL; the check of its
        // columns at the end would notice.
        QTest::newRow("statement in the name") << "DOCUMENT"
                                               << "A INT; DROP TABLE FLDTEMPL";
        QTest::newRow("reserved word") << "DOCUMENT"
                                       << "SELECT";
        // RTFTEXT is no SQL keyword; the refusal has to come from the archive's own list.
        QTest::newRow("own reserved word") << "DOCUMENT"
                                           << "RTFTEXT";
        QTest::newRow("table name") << "DOCUMENT X"
                                    << "KUNDE";
        QTest::newRow("empty") << "DOCUMENT"
                               << "";
    }
    void testRefusedNamesChangeNothing() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 AddDocumentColumn(*m_db, table, field, ftString, 10));
        // The whole list is compared, so any added column fails, whatever its name.
        QCOMPARE(columnsOf("DOCUMENT"), QStringList{"DOCID"});
        QCOMPARE(columnsOf("FLDTEMPL"), QStringList{"DOCID"});
    }

    // The clone group column is the archive's own: users may not add it, the
    // archive may.
    void testCloneGroupColumns() {
        makeTable("DOCARCH");
        // This call comes while no table has CLONEGRP yet, so the error cannot be one about a
        // duplicate column.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 AddDocumentColumn(*m_db, "DOCUMENT", "CLONEGRP", ftInteger, 0));
        AddCloneGroupColumns(*m_db);
        for (const QString& name : QStringList{"DOCUMENT", "FLDTEMPL", "DOCARCH"})
            QVERIFY(columnsOf(name).contains("CLONEGRP"));
        m_db->exec("INSERT INTO DOCUMENT (DOCID, CLONEGRP) VALUES (1, 1)");
    }

    void testMailAttachIcoColumns() {
        makeTable("DOCARCH");
        AddMailAttachIcoColumns(*m_db);
        for (const QString& name : QStringList{"DOCUMENT", "FLDTEMPL", "DOCARCH"})
            QVERIFY(columnsOf(name).contains("MAILATTACHICO"));
        // Storing 'T' shows that the column takes a text flag, where CLONEGRP above takes a
        // number.
        m_db->exec("INSERT INTO DOCUMENT (DOCID, MAILATTACHICO) VALUES (1, 'T')");
    }
};

VX_TEST_MAIN(TestDocumentColumns)
#include "tst_DocumentColumns.moc"
