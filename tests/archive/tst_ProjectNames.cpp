/*
 * Tests the project tree that names spell out with backslashes: the SQL condition that selects a
 * project with its sub-projects, and the renaming of the leading name. initTestCase fills DOCUMENT
 * once, and the tests of the condition only read it through projectsMatching, so they share the
 * rows in any order. The renaming works on plain strings and doesn't touch the database.
 */
#include "archive/ProjectNames.h"
#include "platform/data/DbConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QSqlQuery>
#include <QTest>

class TestProjectNames : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<DbConnection> m_db;

    QStringList projectsMatching(const QString& oldName) {
        // The SQL text and its values have to reach exec together. ORDER BY DOCID returns the rows
        // in the order of the insertion list, and the expected lists rely on that.
        const SqlDialect::Condition condition =
            ProjectAndSubProjectsCondition(m_db->dialect(), oldName);
        QSqlQuery query =
            m_db->exec("SELECT PROJECT FROM DOCUMENT WHERE " + condition.sql + " ORDER BY DOCID",
                       condition.values);
        QStringList projects;
        while (query.next())
            projects.append(query.value(0).toString());
        return projects;
    }

private Q_SLOTS:
    void initTestCase() {
        m_db = DbConnection::open(vxtest::testDatabaseSettings());
        vxtest::dropAllTables(*m_db);
        m_db->exec("CREATE TABLE DOCUMENT (DOCID INT NOT NULL PRIMARY KEY, PROJECT " +
                   SqlDialect::of(m_db->engine()).columnType(ftString, 80) + ")");
        // Hits stand beside near misses: if LIKE wildcards in a name were not taken literally, 50%
        // would also select 50x\B, and A_B would also select AxB\C.
        const QStringList projects{"Kunden", "Kunden\\Nord", "kunden\\Süd", "Kundendienst",
                                   "50%",    "50%\\A",       "50x\\B",      "A_B\\C",
                                   "AxB\\C", "Ärger",        "ÄRGER\\Akte", "C:\\Daten\\x"};
        for (int i = 0; i < projects.size(); ++i)
            m_db->exec("INSERT INTO DOCUMENT (DOCID, PROJECT) VALUES (?, ?)",
                       {i + 1, projects.at(i)});
    }
    void cleanupTestCase() { m_db.reset(); }

    void testProjectAndSubProjects_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QStringList>("matched");
        QTest::newRow("sub-projects, not a longer name")
            << "Kunden" << QStringList{"Kunden", "Kunden\\Nord", "kunden\\Süd"};
        QTest::newRow("a sub-project alone") << "Kunden\\Nord" << QStringList{"Kunden\\Nord"};
        QTest::newRow("percent sign taken literally") << "50%" << QStringList{"50%", "50%\\A"};
        QTest::newRow("underscore taken literally") << "A_B" << QStringList{"A_B\\C"};
        // Needs case folding beyond ASCII, which SQLite's built-in LIKE doesn't do.
        QTest::newRow("umlaut in other case") << "ärger" << QStringList{"Ärger", "ÄRGER\\Akte"};
        QTest::newRow("backslash inside the name") << "C:\\Daten" << QStringList{"C:\\Daten\\x"};
        QTest::newRow("no such project") << "Lieferanten" << QStringList{};
    }
    void testProjectAndSubProjects() {
        QFETCH(QString, oldName);
        QFETCH(QStringList, matched);
        QCOMPARE(projectsMatching(oldName), matched);
    }

    void testRenamedProject_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("the project") << "Kunden"
                                     << "Partner";
        QTest::newRow("other case") << "KUNDEN"
                                    << "Partner";
        QTest::newRow("sub-project") << "Kunden\\Nord"
                                     << "Partner\\Nord";
        // Only the leading name is compared and replaced, so the second Kunden two levels down
        // stays.
        QTest::newRow("deeper, keeping its case") << "kunden\\Nord\\Kunden"
                                                  << "Partner\\Nord\\Kunden";
        // Kundendienst begins with Kunden, but no backslash follows there, so it is another
        // project.
        QTest::newRow("longer name stays") << "Kundendienst"
                                           << "Kundendienst";
        QTest::newRow("name inside another stays") << "Alt\\Kunden"
                                                   << "Alt\\Kunden";
    }
    void testRenamedProject() {
        QFETCH(QString, project);
        QFETCH(QString, renamed);
        QCOMPARE(RenamedProject(project, "Kunden", "Partner"), renamed);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file gets
// its meta-object code that way.
VX_TEST_MAIN(TestProjectNames)
#include "tst_ProjectNames.moc"
