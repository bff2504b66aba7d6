/*
 * Drives a document database object against a real database and checks it twice: through its own
 * methods and through a second connection that reads the tables directly. Before each case, init
 * empties the database, writes a connection file for it and hands that file to m_doc, which stays
 * closed until the case calls Open. Rows that have to be there on opening are inserted through
 * m_db first. Dialogs go to a scripted interface: a case that expects one queues the answer
 * beforehand, and cleanup fails on an unexpected one. Execution counts and the SQL text show
 * whether a search was really run again.
 */
#include "TestDocDatabase.h"

#include "archive/CustomDocDatabase.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// DOCARCH with the document columns the cases use.
const QString kDocumentColumns = QStringLiteral(
    "DOCID INT NOT NULL PRIMARY KEY, NAME VARCHAR(80), PROJECT VARCHAR(254), "
    "FILENAME VARCHAR(254), USERNAME VARCHAR(40), APPLNAME VARCHAR(40), CREATEDATE DATETIME, "
    "EDITDATE DATETIME, FAVORITE VARCHAR(1), NOTES TEXT");

} // namespace

// The document database on both engines, opened through a connection file:
// document ids, searches and the SQL run on the document query, import
// brackets, projects, the repair of a counter behind the stored ids.
class TestCustomDocDatabase : public QObject {
    Q_OBJECT

private:
    // Shared by all cases; holds the folder for the error log, the connection files and the
    // document file of testCurrentFileAndDelete.
    QTemporaryDir m_dir;
    // Numbers the connection files as archiv1, archiv2 and so on, so no case meets the file of an
    // earlier one.
    int m_counter = 0;
    std::shared_ptr<DbConnection> m_db; // the fixture's own connection
    // Built anew for each case, so execution counts, import state and handlers start fresh.
    std::unique_ptr<vxtest::TestDocDatabase> m_doc;

    // The reference belongs to m_doc and must not be kept beyond cleanup.
    VxDataSet& query() { return *m_doc->QueryDoc(); }

    void createDocumentTable(const QString& table) {
        m_db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, kDocumentColumns));
    }
    // The id is chosen by the case and the insert goes past m_doc, so the counter in IDENTNO is
    // not moved. The cases on counter repair depend on that. The table name is put into the text
    // because a placeholder can stand only for a value.
    void addDocument(int docId, const QString& name, const QString& project = QString(),
                     const QString& table = QStringLiteral("DOCUMENT")) {
        m_db->exec(
            QStringLiteral("INSERT INTO %1 (DOCID, NAME, PROJECT) VALUES (?, ?, ?)").arg(table),
            {docId, name, project});
    }
    // Reads over the fixture's connection, so it sees what m_doc has committed and not what is
    // still pending in its query or transaction.
    QVariant stored(const QString& sql, const QVariantList& values = {}) {
        return m_db->scalar(sql, values);
    }
    int rows(const QString& table) {
        return stored(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    QString projectOf(int docId, const QString& table = QStringLiteral("DOCUMENT")) {
        return stored(QStringLiteral("SELECT PROJECT FROM %1 WHERE DOCID = ?").arg(table), {docId})
            .toString();
    }
    // A new document through the document query.
    void postNewDocument(const QString& name, const QString& userName = QString()) {
        // DOCID is not set here; posting has to assign it.
        query().Append();
        query().FieldByName(QStringLiteral("NAME")).SetAsString(name);
        // Without a name the field is left untouched rather than set to an empty text, so the case
        // sees what posting itself fills in.
        if (!userName.isEmpty())
            query().FieldByName(QStringLiteral("USERNAME")).SetAsString(userName);
        query().Post();
    }
    QString currentName() { return query().FieldByName(QStringLiteral("NAME")).AsString(); }

private Q_SLOTS:
    // The order matters: the configuration comes first, then the tables, and only then the
    // connection file and m_doc that rely on them.
    void init() {
        vxtest::scriptedUi().clear();
        auto config = std::make_shared<TConfiguration>(false);
        // Error.log in a folder of this test's own, not the shared one beside the program.
        config->CommonFilesPath = m_dir.filePath(QStringLiteral("common")) + u'/';
        // The folder must exist before anything is logged; several cases read the log back through
        // ErrorLogFile.
        QDir().mkpath(config->CommonFilesPath);
        program().SetConfiguration(config);
        // The name that testUserNameOfNewDocument expects in new documents.
        program().UserName = QStringLiteral("pruefer");
        ConnectionSettings settings = vxtest::testDatabaseSettings();
        m_db = DbConnection::open(settings);
        // Removes what the case before left behind, such as a DOCARCH table, so that
        // createDocumentTable can create it again without a clash.
        vxtest::dropAllTables(*m_db);
        vxtest::createDocumentTables(*m_db);
        // The fixture's connection may create the database, but m_doc must find one that is
        // already there. The switch is therefore turned off before the settings go into the
        // connection file.
        settings.createIfMissing = false;
        const QString file = vxtest::writeConnectionFile(
            settings, m_dir.path(), QStringLiteral("archiv%1").arg(++m_counter));
        m_doc = std::make_unique<vxtest::TestDocDatabase>();
        // Only names the database. The cases call Open themselves, after inserting their rows.
        m_doc->SetDatabaseName(file);
    }
    // Releases things in the reverse order of init: m_doc goes while its configuration is still
    // set. The comparison stands last because a failing QCOMPARE returns at once and would skip
    // the releases.
    void cleanup() {
        m_doc.reset();
        m_db.reset();
        program().SetConfiguration(nullptr);
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }

    // Opening runs a single search limited to DOCID 1, however many documents are stored: the
    // query holds one record while DocumentCount reports two.
    void testOpenShowsAtMostTheFirstDocument() {
        addDocument(1, QStringLiteral("Eins"));
        addDocument(2, QStringLiteral("Zwei"));
        m_doc->Open();
        QVERIFY(m_doc->DBFields());
        QVERIFY(query().Active());
        QCOMPARE(query().SQL(), QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID=1"));
        QCOMPARE(m_doc->QueryDocRecordCount(), 1);
        QCOMPARE(m_doc->CurrentDocID(), 1);
        QCOMPARE(m_doc->ExecuteCount(), 1);
        QCOMPARE(m_doc->DocumentCount(), 2);
        // No DOCARCH table exists in this case; the count is then 0 and not an error.
        QCOMPARE(m_doc->DocArchCount(), 0);
        QCOMPARE(m_doc->DocVersCount(), 0);
    }

    // A search-mask entry takes the column of the document query and the
    // field definition's multiple selection.
    void testSearchMaskEntries() {
        addDocument(1, QStringLiteral("Meier"), QStringLiteral("Rot; Grün"));
        addDocument(2, QStringLiteral("Meierhof"), QStringLiteral("Blau; Rot"));
        addDocument(3, QStringLiteral("Schulz"), QStringLiteral("Blau"));
        // Inserted before Open, and for PROJECT only, so that the case covers a field with a
        // definition and one without.
        m_db->exec(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, EDITSTYLE, FILEPATH) "
                                  "VALUES ('PROJECT', 4, 'T')"));
        m_doc->Open();
        // A column that the document query does not have yields no condition at all.
        QCOMPARE(m_doc->CreateSearchStr(QStringLiteral("NOSUCH"), QStringLiteral("x"), true),
                 QString());
        // "Rot" has to match as one entry of a list, at the front in "Rot; Grün" and at the end in
        // "Blau; Rot". "meier" has to match both Meier and Meierhof in spite of its small letter.
        // Document 3 meets neither condition.
        QString where =
            m_doc->CreateSearchStr(QStringLiteral("PROJECT"), QStringLiteral("Rot"), true) +
            m_doc->CreateSearchStr(QStringLiteral("NAME"), QStringLiteral("meier"), true);
        // Each condition comes with a trailing " AND " so that several can be strung together. The
        // last one is cut off by its five characters.
        QVERIFY(where.endsWith(QStringLiteral(" AND ")));
        where.chop(5);
        m_doc->SelectDocuments(QStringLiteral("WHERE ") + where +
                               QStringLiteral(" ORDER BY DOCID"));
        QCOMPARE(m_doc->QueryDocRecordCount(), 2);
        // NAME has no definition: searched without multiple selection, logged.
        QVERIFY(
            vxtest::fileText(ErrorLogFile())
                .contains(QStringLiteral("FCreateSearchStrFromToken: AVxDBField not assigned")));
    }

    // IDENTNO starts without a DOCID entry: the first post takes 1 and leaves 2 as the next id,
    // and the second post takes 2.
    void testFirstDocumentGetsIdOne() {
        m_doc->Open();
        postNewDocument(QStringLiteral("Brief"));
        QCOMPARE(m_doc->NewDocID(), 1);
        // Still true after the post has finished; the next post sets it anew, as the edit further
        // down shows.
        QVERIFY(m_doc->PostingNewDocument());
        QCOMPARE(
            stored(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'")).toInt(), 2);
        // This case never sets FILENAME or FAVORITE, so both texts are filled in by posting.
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 1")).toString(),
                 QStringLiteral("[automatisch]"));
        QCOMPARE(stored(QStringLiteral("SELECT FAVORITE FROM DOCUMENT WHERE DOCID = 1")).toString(),
                 QStringLiteral("F"));
        postNewDocument(QStringLiteral("Rechnung"));
        QCOMPARE(m_doc->NewDocID(), 2);
        // A stored document is posted again without a new id.
        query().Edit();
        query().FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Rechnung 2"));
        query().Post();
        // Posting an edited document clears the flag and draws no id: the current id stays 2 and
        // the table keeps two rows.
        QVERIFY(!m_doc->PostingNewDocument());
        QCOMPARE(m_doc->CurrentDocID(), 2);
        QCOMPARE(rows(QStringLiteral("DOCUMENT")), 2);
    }

    // In normal entry the signed-on user replaces even a name that was given. In transfer mode a
    // given name stays, and the user only fills a gap.
    void testUserNameOfNewDocument_data() {
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("brought");
        QTest::addColumn<QString>("expected");
        QTest::newRow("entered") << false << QString() << "pruefer";
        QTest::newRow("entered, name given") << false << "fremd"
                                             << "pruefer";
        QTest::newRow("transfer keeps the name") << true << "fremd"
                                                 << "fremd";
        QTest::newRow("transfer without a name") << true << QString() << "pruefer";
    }
    void testUserNameOfNewDocument() {
        QFETCH(bool, transfer);
        QFETCH(QString, brought);
        QFETCH(QString, expected);
        m_doc->Open();
        // Transfer mode is not ended here; it goes away with m_doc in cleanup.
        if (transfer)
            m_doc->BeginTransferMode();
        postNewDocument(QStringLiteral("Brief"), brought);
        QCOMPARE(stored(QStringLiteral("SELECT USERNAME FROM DOCUMENT WHERE DOCID = 1")).toString(),
                 expected);
    }

    // Documents 1 and 2 belong to project A, document 3 to B. A search with a condition is widened
    // by an id that it lacks, even by 99, which does not exist. A search without a condition
    // already covers the whole table, so a missing id causes no further run.
    void testGotoDocIDWidensOnlyASearchWithCondition_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("rerun");
        QTest::newRow("condition, outside") << "WHERE PROJECT='A'" << 3 << true << true;
        QTest::newRow("condition, inside") << "WHERE PROJECT='A'" << 2 << true << false;
        QTest::newRow("condition, missing") << "WHERE PROJECT='A'" << 99 << false << true;
        QTest::newRow("no condition, missing") << QString() << 99 << false << false;
    }
    void testGotoDocIDWidensOnlyASearchWithCondition() {
        QFETCH(QString, search);
        QFETCH(int, docId);
        QFETCH(bool, found);
        QFETCH(bool, rerun);
        addDocument(1, QStringLiteral("Eins"), QStringLiteral("A"));
        addDocument(2, QStringLiteral("Zwei"), QStringLiteral("A"));
        addDocument(3, QStringLiteral("Drei"), QStringLiteral("B"));
        m_doc->Open();
        m_doc->SelectDocuments(search);
        // Taken after SelectDocuments, so the comparison below counts only what GotoDocID runs.
        const QString searchSql = query().SQL();
        const int executed = m_doc->ExecuteCount();
        QCOMPARE(m_doc->GotoDocID(docId), found);
        QCOMPARE(m_doc->ExecuteCount(), executed + (rerun ? 1 : 0));
        if (found)
            QCOMPARE(m_doc->CurrentDocID(), docId);
        if (rerun) {
            // The id is appended to the existing text: WHERE PROJECT='A' becomes WHERE PROJECT='A'
            // OR DOCID=3. The narrower search moves to LastSQL. For id 99 the widened text stays
            // too, although nothing was found.
            QCOMPARE(query().SQL(), searchSql + QStringLiteral(" OR DOCID=%1").arg(docId));
            QCOMPARE(m_doc->LastSQL(), QStringList{searchSql});
        } else {
            QCOMPARE(query().SQL(), searchSql);
        }
    }

    // Brackets are counted, 1, 2, then 1 and 0, and only the step to 0 reports. Documents posted
    // in the inner and the outer bracket end up in one list.
    void testNestedImportBracketsReportOnce() {
        m_doc->Open();
        // The new documents have no project, so this search would not show them; they can appear
        // only through the ids added at the end.
        m_doc->SelectDocuments(QStringLiteral("WHERE PROJECT='A'"));
        QStringList reports;
        m_doc->AfterImportDocuments = [&](QObject*, const QString& ids) { reports << ids; };
        m_doc->BeginDocImport();
        m_doc->BeginDocImport();
        postNewDocument(QStringLiteral("Neu 1"));
        m_doc->EndDocImport();
        postNewDocument(QStringLiteral("Neu 2"));
        // While collecting, each id carries a trailing comma. The report drops the last one, and
        // the list is empty afterwards.
        QCOMPARE(m_doc->ImportedDocIDs(), QStringLiteral("1,2,"));
        QVERIFY(reports.isEmpty());
        m_doc->EndDocImport();
        QCOMPARE(reports, QStringList{QStringLiteral("1,2")});
        QCOMPARE(m_doc->ImportedDocIDs(), QString());
        QCOMPARE(m_doc->DocImportRunning(), 0);
        // The imported documents join the search.
        QCOMPARE(query().SQL(), QStringLiteral("SELECT * FROM DOCUMENT WHERE PROJECT='A' OR "
                                               "DOCID IN (1,2)"));
    }

    // A closing call without an opening one takes the counter to -1. That is logged, the counter
    // returns to 0 and no report goes out.
    void testExtraEndDocImportIsLoggedAndReset() {
        m_doc->Open();
        QStringList reports;
        m_doc->AfterImportDocuments = [&](QObject*, const QString& ids) { reports << ids; };
        m_doc->EndDocImport();
        QVERIFY(vxtest::fileText(ErrorLogFile())
                    .contains(QStringLiteral(
                        "BUG in TCustomDocDatabase.EndDocImport: FDocImportRunning = -1")));
        QCOMPARE(m_doc->DocImportRunning(), 0);
        QVERIFY(reports.isEmpty());
        // The next bracket works as if nothing had happened.
        m_doc->BeginDocImport();
        m_doc->EndDocImport();
        // One report with an empty text: a bracket without new documents still reports.
        QCOMPARE(reports, QStringList{QString()});
    }

    // Statements that are not searches run and the previous search comes back;
    // the word SELECT inside a value does not make one a search.
    void testStatementsRunAndTheSearchComesBack_data() {
        // The third column is compared as text: of three documents, one is deleted and the count
        // reads "2".
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete") << "DELETE FROM DOCUMENT WHERE DOCID=3"
                                << "SELECT COUNT(*) FROM DOCUMENT"
                                << "2";
        // The stored value is itself a complete search, so looking for the word anywhere in the
        // statement would choose the wrong mode.
        QTest::newRow("update with SELECT in a value")
            << "UPDATE DOCUMENT SET NOTES='SELECT * FROM DOCUMENT' WHERE DOCID=1"
            << "SELECT NOTES FROM DOCUMENT WHERE DOCID=1"
            << "SELECT * FROM DOCUMENT";
    }
    // Runs the statement through semAuto, which has to work out for itself that this is no search.
    void testStatementsRunAndTheSearchComesBack() {
        QFETCH(QString, statement);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        addDocument(1, QStringLiteral("Eins"), QStringLiteral("A"));
        addDocument(2, QStringLiteral("Zwei"), QStringLiteral("A"));
        addDocument(3, QStringLiteral("Drei"), QStringLiteral("B"));
        m_doc->Open();
        m_doc->SelectDocuments(QStringLiteral("WHERE PROJECT='A'"));
        const QString search = query().SQL();
        // Collects the mode that both events are given. They must see the resolved semExecSQL, not
        // the semAuto that was passed in.
        QList<int> modes;
        m_doc->BeforeExecuteQueryDoc = [&](VxDataSet&, TSqlExecuteMode mode) { modes << mode; };
        m_doc->AfterExecuteQueryDoc = [&](VxDataSet&, TSqlExecuteMode mode) { modes << mode; };
        m_doc->ExecuteQueryDoc(statement, semAuto);
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(modes, (QList<int>{semExecSQL, semExecSQL}));
        QCOMPARE(stored(check).toString(), expected);
        QVERIFY(query().Active());
        // The earlier search is run again, so the query shows the table as it is after the
        // statement. LastSQL names that search, not the statement.
        QCOMPARE(query().SQL(), search);
        QCOMPARE(m_doc->QueryDocRecordCount(), 2);
        QCOMPARE(m_doc->LastSQL(), QStringList{search});
    }

    // A failing statement raises an exception, but only after the previous search is open again. A
    // failing search, in the next case, shows a message instead.
    void testFailedStatementRaisesAfterTheSearchIsBack() {
        addDocument(1, QStringLiteral("Eins"), QStringLiteral("A"));
        m_doc->Open();
        m_doc->SelectAllDocuments();
        int after = 0;
        m_doc->AfterExecuteQueryDoc = [&](VxDataSet&, TSqlExecuteMode) { ++after; };
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError,
            m_doc->ExecuteQueryDoc(QStringLiteral("DELETE FROM NOSUCHTABLE"), semAuto));
        // The closing event comes once even though the statement failed, so work begun in the
        // opening event can be ended there.
        QCOMPARE(after, 1);
        QVERIFY(query().Active());
        QCOMPARE(query().SQL(), QStringLiteral("SELECT * FROM DOCUMENT"));
        QCOMPARE(m_doc->QueryDocRecordCount(), 1);
    }

    // A search that the database refuses raises nothing: the user gets one message and the
    // previous search returns.
    void testBrokenSearchIsReportedAndThePreviousComesBack() {
        addDocument(1, QStringLiteral("Eins"), QStringLiteral("A"));
        addDocument(2, QStringLiteral("Zwei"), QStringLiteral("B"));
        m_doc->Open();
        m_doc->SelectDocuments(QStringLiteral("WHERE PROJECT='B'"));
        int after = 0;
        m_doc->AfterExecuteQueryDoc = [&](VxDataSet&, TSqlExecuteMode mode) {
            QCOMPARE(mode, semOpen);
            ++after;
        };
        // Has to be queued before the call, because the dialog appears while ExecuteQueryDoc is
        // still running.
        vxtest::scriptedUi().answerNext(mrOk);
        m_doc->ExecuteQueryDoc(QStringLiteral("SELECT * FROM DOCUMENT WHERE"), semAuto);
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        QVERIFY(vxtest::scriptedUi().shownTexts().first().contains(
            QStringLiteral("\rDie letzte Suche wird wiederhergestellt.")));
        // Bringing back the previous search fires no second event.
        QCOMPARE(after, 1);
        QCOMPARE(query().SQL(), QStringLiteral("SELECT * FROM DOCUMENT WHERE PROJECT='B'"));
        QCOMPARE(m_doc->QueryDocRecordCount(), 1);
        QCOMPARE(m_doc->CurrentDocID(), 2);
    }

    void testMacroTextIsExpanded() {
        addDocument(1, QStringLiteral("Eins"), QStringLiteral("A"));
        addDocument(2, QStringLiteral("Zwei"), QStringLiteral("B"));
        m_doc->Open();
        // The handler gets the text twice: src to read, and value, which starts out equal and is
        // changed in place. What it leaves in value is what runs. It is attached after Open, so
        // the opening search does not pass through it.
        m_doc->OnConvertCmdStr = [](QObject*, const QString& src, QString& value) {
            QCOMPARE(value, src);
            value.replace(QStringLiteral("{Projekt}"), QStringLiteral("B"));
        };
        m_doc->SelectDocuments(QStringLiteral("WHERE PROJECT='{Projekt}'"));
        QCOMPARE(query().SQL(), QStringLiteral("SELECT * FROM DOCUMENT WHERE PROJECT='B'"));
        QCOMPARE(m_doc->CurrentDocID(), 2);
    }

    // ExecuteCount starts over with each opening, and the opening search itself counts as 1.
    // LastSQL holds the search before the current one, so it is empty directly after Open.
    void testLastSqlAndExecuteCount() {
        m_doc->Open();
        QCOMPARE(m_doc->ExecuteCount(), 1);
        QVERIFY(m_doc->LastSQL().isEmpty());
        m_doc->SelectAllDocuments();
        QCOMPARE(m_doc->ExecuteCount(), 2);
        QCOMPARE(m_doc->LastSQL(),
                 QStringList{QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID=1")});
        // The line breaks are kept: once another search replaces this one, LastSQL returns it as
        // three entries.
        m_doc->ExecuteQueryDoc(QStringLiteral("SELECT *\nFROM DOCUMENT\nORDER BY NAME"), semOpen);
        m_doc->SelectAllDocuments();
        QCOMPARE(m_doc->LastSQL(),
                 (QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"),
                              QStringLiteral("ORDER BY NAME")}));
        QCOMPARE(m_doc->ExecuteCount(), 4);
        // Closing and opening again sets the count back to 1 instead of going on from 4.
        m_doc->Close();
        m_doc->Open();
        QCOMPARE(m_doc->ExecuteCount(), 1);
    }

    // A rename covers the project itself and paths that begin with its name and a backslash.
    // "Kundendienst" only shares the first letters, and in "Alt\Kunden" the name is not at the
    // front, so both stay.
    void testRenameProjectMovesSubProjectsOnly() {
        addDocument(1, QStringLiteral("a"), QStringLiteral("Kunden"));
        addDocument(2, QStringLiteral("b"), QStringLiteral("Kunden\\Nord"));
        addDocument(3, QStringLiteral("c"), QStringLiteral("Kundendienst"));
        addDocument(4, QStringLiteral("d"), QStringLiteral("Alt\\Kunden"));
        // The percent sign in the name must be taken literally. Used as a pattern, "50%" would
        // also catch "500" and "50%x".
        addDocument(5, QStringLiteral("e"), QStringLiteral("50%"));
        addDocument(6, QStringLiteral("f"), QStringLiteral("500"));
        addDocument(7, QStringLiteral("g"), QStringLiteral("50%x"));
        createDocumentTable(QStringLiteral("DOCARCH"));
        // Lies in the archive table and begins with a small letter; it has to be renamed all the
        // same.
        addDocument(8, QStringLiteral("h"), QStringLiteral("kunden\\Süd"),
                    QStringLiteral("DOCARCH"));
        m_doc->Open();
        // Finds documents 1, 2 and 3 at first. After the rename only "Kundendienst" still begins
        // with K, which is why the count at the end is 1.
        m_doc->SelectDocuments(QStringLiteral("WHERE PROJECT LIKE 'K%' ORDER BY DOCID"));
        const QString search = query().SQL();
        m_doc->RenameProject(QStringLiteral("Kunden"), QStringLiteral("Partner"));
        QCOMPARE(projectOf(1), QStringLiteral("Partner"));
        QCOMPARE(projectOf(2), QStringLiteral("Partner\\Nord"));
        QCOMPARE(projectOf(3), QStringLiteral("Kundendienst"));
        QCOMPARE(projectOf(4), QStringLiteral("Alt\\Kunden"));
        QCOMPARE(projectOf(8, QStringLiteral("DOCARCH")), QStringLiteral("Partner\\Süd"));
        m_doc->RenameProject(QStringLiteral("50%"), QStringLiteral("60%"));
        QCOMPARE(projectOf(5), QStringLiteral("60%"));
        QCOMPARE(projectOf(6), QStringLiteral("500"));
        QCOMPARE(projectOf(7), QStringLiteral("50%x"));
        // The search is back, read anew.
        QCOMPARE(query().SQL(), search);
        QCOMPARE(m_doc->QueryDocRecordCount(), 1);
        QCOMPARE(m_doc->CurrentDocID(), 3);
    }

    // A rename that cannot be done for every row is done for none: a new path
    // longer than a table's PROJECT column is refused before any row changes
    // (DOCUMENT holds 80 characters, DOCARCH here 40), and a row the database
    // refuses takes the rows renamed before it back.
    void testRenameProjectIsAllOrNothing_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("refusedPath"); // empty: the database refuses a row
        // The new name has 22 characters; with the backslash and 60 more the deep path comes to
        // 83, over the 80 of DOCUMENT. The old path of 67 did fit.
        QTest::newRow("too long in DOCUMENT")
            << QStringLiteral("Kundenkartei Nord-West")
            << QStringLiteral("Kundenkartei Nord-West\\") + QString(60, u'x');
        // In DOCUMENT the deep path comes to 9 + 1 + 60 = 70 and fits. In DOCARCH 9 + 1 + 31 = 41
        // is one over the limit, so both tables have to be measured before the first update.
        QTest::newRow("too long in DOCARCH only")
            << QStringLiteral("Kunden_AB") << QStringLiteral("Kunden_AB\\") + QString(31, u'y');
        // With "Partner" the longest paths are 68 and 39 characters. Both fit, so the length check
        // passes and only the trigger can refuse.
        QTest::newRow("refused by the database") << QStringLiteral("Partner") << QString();
    }
    void testRenameProjectIsAllOrNothing() {
        QFETCH(QString, newName);
        QFETCH(QString, refusedPath);
        const QString deep = QStringLiteral("Kunden\\") + QString(60, u'x');     // 67 characters
        const QString archived = QStringLiteral("Kunden\\") + QString(31, u'y'); // 38
        addDocument(1, QStringLiteral("a"), QStringLiteral("Kunden"));
        addDocument(2, QStringLiteral("b"), QStringLiteral("Kunden\\Nord"));
        addDocument(3, QStringLiteral("c"), deep);
        // Copies the column list before replacing, because replace works in place. SQLite does not
        // enforce a declared VARCHAR length, so there the refusal has to come from a check of the
        // declared size.
        m_db->exec(QStringLiteral("CREATE TABLE DOCARCH (%1)")
                       .arg(QString(kDocumentColumns)
                                .replace(QStringLiteral("PROJECT VARCHAR(254)"),
                                         QStringLiteral("PROJECT VARCHAR(40)"))));
        addDocument(10, QStringLiteral("h"), archived, QStringLiteral("DOCARCH"));
        // Makes updates of DOCARCH fail while those of DOCUMENT succeed, so changes already made
        // have to be taken back. The two engines need different trigger syntax. The trigger goes
        // away with its table.
        if (refusedPath.isEmpty())
            m_db->exec(vxtest::testEngine() == DbEngine::MariaDB
                           ? QStringLiteral("CREATE TRIGGER NOUPDATE BEFORE UPDATE ON DOCARCH FOR "
                                            "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                            "'nein'")
                           : QStringLiteral("CREATE TRIGGER NOUPDATE BEFORE UPDATE ON DOCARCH "
                                            "BEGIN SELECT RAISE(ABORT, 'nein'); END"));
        m_doc->Open();
        m_doc->SelectDocuments(QStringLiteral("WHERE DOCID > 1 ORDER BY DOCID"));
        const QString search = query().SQL();
        // The exception is caught here so that the state of the tables can be checked first; an
        // empty text at the end means that nothing was raised.
        QString refusal;
        try {
            m_doc->RenameProject(QStringLiteral("Kunden"), newName);
        } catch (const EDatabaseError& error) {
            refusal = error.message();
        }
        QCOMPARE(projectOf(1), QStringLiteral("Kunden"));
        QCOMPARE(projectOf(2), QStringLiteral("Kunden\\Nord"));
        QCOMPARE(projectOf(3), deep);
        QCOMPARE(projectOf(10, QStringLiteral("DOCARCH")), archived);
        // A transaction left open would swallow later writes of m_doc and hide them from the
        // fixture's connection.
        QVERIFY(!m_doc->Connection()->inTransaction());
        QCOMPARE(query().SQL(), search);
        // Documents 2 and 3 meet the condition; the search has been run again even though the
        // rename failed.
        QCOMPARE(m_doc->QueryDocRecordCount(), 2);
        QVERIFY2(!refusal.isEmpty(), "the rename went through");
        // A length refusal must quote the new path that does not fit. For the trigger it is enough
        // that some message arrives.
        if (!refusedPath.isEmpty())
            QVERIFY2(refusal.contains(u'"' + refusedPath + u'"') &&
                         refusal.contains(QStringLiteral("zu lang")),
                     qPrintable(refusal));
    }

    // IDENTNO behind the stored ids: the insert is tried again once with the
    // first free id and the user hears of the repair. Other errors stand.
    void testPostErrorRepairsCounterBehindTheIds_data() {
        // With ids 1 to 5 stored, the first free id is 6. With an archived document 8 it is 9,
        // because ids must be unique across both tables.
        QTest::addColumn<bool>("archive");
        QTest::addColumn<int>("expected");
        QTest::newRow("documents") << false << 6;
        QTest::newRow("archive higher") << true << 9;
    }
    void testPostErrorRepairsCounterBehindTheIds() {
        QFETCH(bool, archive);
        QFETCH(int, expected);
        for (int id = 1; id <= 5; ++id)
            addDocument(id, QStringLiteral("Dok %1").arg(id));
        if (archive) {
            createDocumentTable(QStringLiteral("DOCARCH"));
            addDocument(8, QStringLiteral("Archiviert"), QString(), QStringLiteral("DOCARCH"));
        }
        // The counter offers 3, which is taken, so the first attempt breaks the primary key.
        m_db->exec(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 3)"));
        m_doc->Open();
        QString imported;
        m_doc->AfterImportDocuments = [&](QObject*, const QString& AParam) { imported = AParam; };
        vxtest::scriptedUi().answerNext(mrOk);
        // The import bracket shows whether the list of imported ids holds the id from the second
        // attempt.
        m_doc->BeginDocImport();
        postNewDocument(QStringLiteral("Neu"));
        m_doc->EndDocImport();
        QCOMPARE(m_doc->NewDocID(), expected);
        QCOMPARE(imported, QString::number(expected)); // the id stored, not the refused one
        QCOMPARE(stored(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = ?"), {expected})
                     .toString(),
                 QStringLiteral("Neu"));
        // The counter is moved past the repaired id, so the next post does not clash again.
        QCOMPARE(stored(QStringLiteral("SELECT NEXTID FROM IDENTNO")).toInt(), expected + 1);
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        QVERIFY(vxtest::scriptedUi().shownTexts().first().startsWith(
            rsIdentNoRepaired.toString() +
            QStringLiteral("\r(Fehler bei ID=3, korrigiert in %1)").arg(expected)));
        // No second answer is queued: a further repair message would be unexpected and fail the
        // case in cleanup.
        postNewDocument(QStringLiteral("Danach"));
        QCOMPARE(m_doc->NewDocID(), expected + 1);
    }

    // The counter lags here as well, but the name of 81 characters is what makes the post fail. So
    // there must be no message and no second attempt.
    void testOtherPostErrorsAreNotRepaired() {
        for (int id = 1; id <= 5; ++id)
            addDocument(id, QStringLiteral("Dok %1").arg(id));
        m_db->exec(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 3)"));
        m_doc->Open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, postNewDocument(QStringLiteral("x").repeated(81)));
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
        // The failed post used up id 3. A repair would have set the counter beyond 5.
        QCOMPARE(stored(QStringLiteral("SELECT NEXTID FROM IDENTNO")).toInt(), 4);
        // The refused record is still pending in the query and is dropped before cleanup.
        query().Cancel();
    }

    // The loaded search holds Maier and Meyer, with Maier current. The value is looked for in the
    // current record, then in the loaded records, and only then by a new search, which newSearch
    // records. % and * stand for any run of characters, _ and ? for one.
    void testFindDocByFieldValue_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("newSearch");
        QTest::newRow("current record, mask") << "NAME"
                                              << "m_ier" << true << 1 << false;
        QTest::newRow("in the search") << "NAME"
                                       << "MEYER" << true << 2 << false;
        QTest::newRow("apostrophe") << "NAME"
                                    << "o'brien" << true << 3 << true;
        QTest::newRow("wildcards") << "NAME"
                                   << "O%Bri_n" << true << 3 << true;
        QTest::newRow("search wildcards") << "NAME"
                                          << "o*bri?n" << true << 3 << true;
        QTest::newRow("umlaut without case") << "NAME"
                                             << "MÜLLER" << true << 4 << true;
        // The quotes belong to the value: a search is run for exactly this text and finds nothing.
        QTest::newRow("injection finds nothing") << "NAME"
                                                 << "x' OR '1'='1" << false << 0 << true;
        QTest::newRow("number") << "DOCID"
                                << "4" << true << 4 << true;
        // A text that is no number cannot match a numeric column, so no search is run.
        QTest::newRow("no number") << "DOCID"
                                   << "4 OR 1=1" << false << 0 << false;
        QTest::newRow("no such field") << "NOSUCH"
                                       << "x" << false << 0 << false;
    }
    void testFindDocByFieldValue() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, found);
        QFETCH(int, docId);
        QFETCH(bool, newSearch);
        addDocument(1, QStringLiteral("Maier"), QStringLiteral("A"));
        addDocument(2, QStringLiteral("Meyer"), QStringLiteral("A"));
        addDocument(3, QStringLiteral("O'Brien"), QStringLiteral("B"));
        addDocument(4, QStringLiteral("Müller"), QStringLiteral("B"));
        m_doc->Open();
        m_doc->SelectDocuments(QStringLiteral("WHERE PROJECT='A' ORDER BY DOCID"));
        // Taken after the search by project, so that only FindDocByFieldValue adds to the count.
        const int executed = m_doc->ExecuteCount();
        QCOMPARE(m_doc->FindDocByFieldValue(field, value), found);
        QCOMPARE(m_doc->ExecuteCount(), executed + (newSearch ? 1 : 0));
        if (found)
            QCOMPARE(m_doc->CurrentDocID(), docId);
        // The value must travel as a parameter and not stand in the SQL text. That holds for the
        // row with the plain number too.
        if (newSearch)
            QVERIFY(!query().SQL().contains(value));
        // No value may have changed the table.
        QCOMPARE(rows(QStringLiteral("DOCUMENT")), 4);
    }

    // A search found by a value is widened and restored with its value.
    void testSearchByValueIsWidenedAndRestored() {
        addDocument(1, QStringLiteral("Maier"));
        addDocument(2, QStringLiteral("O'Brien"));
        m_doc->Open();
        // This search holds only document 2, and its value is bound to a placeholder. Each later
        // step runs the search again and has to supply that value once more.
        QVERIFY(m_doc->FindDocByFieldValue(QStringLiteral("NAME"), QStringLiteral("o'brien")));
        QVERIFY(m_doc->GotoDocID(1));
        // The widened search holds the document found by name and document 1.
        QCOMPARE(m_doc->QueryDocRecordCount(), 2);
        vxtest::scriptedUi().answerNext(mrOk);
        // The failed search shows a message, for which the answer is queued above; afterwards both
        // records have to be back.
        m_doc->ExecuteQueryDoc(QStringLiteral("SELECT * FROM NOSUCHTABLE"), semOpen);
        QCOMPARE(m_doc->QueryDocRecordCount(), 2);
        // Once document 1 is deleted, the repeated search finds only the one that matches by name.
        m_doc->ExecuteQueryDoc(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID=1"), semAuto);
        QCOMPARE(m_doc->QueryDocRecordCount(), 1);
        QCOMPARE(currentName(), QStringLiteral("O'Brien"));
    }

    // Without a table name both DOCUMENT and DOCARCH are looked through; with one, only that
    // table. The answer -1 means not found.
    void testFindDocIDByFieldValue_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("docId");
        QTest::newRow("document") << "NAME"
                                  << "o'brien" << QString() << 2;
        QTest::newRow("archive") << "NAME"
                                 << "Archiv%" << QString() << 7;
        // O'Brien is stored in DOCUMENT only, so a lookup limited to the archive has to fail.
        QTest::newRow("archive only") << "NAME"
                                      << "o'brien"
                                      << "DOCARCH" << -1;
        QTest::newRow("none") << "NAME"
                              << "x' OR '1'='1" << QString() << -1;
        QTest::newRow("number") << "DOCID"
                                << "7" << QString() << 7;
        QTest::newRow("no number") << "DOCID"
                                   << "1 OR 1=1" << QString() << -1;
        // Names of fields and tables cannot be bound as parameters. Anything that is not a known
        // name must give -1 without being run, as the row count at the end confirms.
        QTest::newRow("no such field") << "NAME; DROP TABLE DOCUMENT"
                                       << "x" << QString() << -1;
        QTest::newRow("no such table") << "NAME"
                                       << "x"
                                       << "DOCUMENT WHERE 1=1" << -1;
    }
    void testFindDocIDByFieldValue() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, table);
        QFETCH(int, docId);
        addDocument(1, QStringLiteral("Maier"));
        addDocument(2, QStringLiteral("O'Brien"));
        createDocumentTable(QStringLiteral("DOCARCH"));
        addDocument(7, QStringLiteral("Archiviert"), QString(), QStringLiteral("DOCARCH"));
        m_doc->Open();
        // Unlike FindDocByFieldValue, this lookup returns the id without moving the document
        // query.
        QCOMPARE(m_doc->FindDocIDByFieldValue(field, value, table), docId);
        QCOMPARE(m_doc->CurrentDocID(), 1); // the document query stays
        QCOMPARE(rows(QStringLiteral("DOCUMENT")), 2);
    }

    // A value is found by the search's one rule of letter case on both
    // engines, with wildcards too: long s is s, full-width letters keep their
    // case pairs, compatibility forms are not their plain letters.
    void testSearchByValueFoldsLetterCaseByOneRule_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("docId");
        QTest::newRow("long s, equal") << "MESSE" << 2;
        QTest::newRow("long s, wildcard") << "mess%" << 2;
        // The underscore takes the t of "Test²", but 2 and the raised ² are different characters.
        // In the next row the underscore stands for the ² itself and matches.
        QTest::newRow("superscript is no digit") << "Tes_2" << -1;
        QTest::newRow("superscript") << "TEST_" << 1;
        QTest::newRow("full-width is no ASCII") << "abc%" << -1;
        QTest::newRow("full-width in small letters") << "ａｂｃ%" << 3;
    }
    void testSearchByValueFoldsLetterCaseByOneRule() {
        QFETCH(QString, value);
        QFETCH(int, docId);
        addDocument(1, QStringLiteral("Test²"));
        addDocument(2, QStringLiteral("Meſſe"));
        addDocument(3, QStringLiteral("ＡＢＣ-Liste"));
        m_doc->Open();
        QCOMPARE(m_doc->FindDocIDByFieldValue(QStringLiteral("NAME"), value, QString()), docId);
        // Both ways of searching have to agree; any id above 0 means found.
        QCOMPARE(m_doc->FindDocByFieldValue(QStringLiteral("NAME"), value), docId > 0);
        if (docId > 0)
            QCOMPARE(m_doc->CurrentDocID(), docId);
    }

    void testUpdateEditDate() {
        addDocument(1, QStringLiteral("Eins"));
        m_doc->Open();
        // Replaces the configuration from init. The case keeps its own pointer, so setting the
        // flag later works on the object the program already uses.
        auto config = std::make_shared<TConfiguration>(false);
        config->DocUpdateEditDate = false;
        program().SetConfiguration(config);
        m_doc->UpdateEditDate();
        // With the switch off the call must leave the date empty.
        QVERIFY(stored(QStringLiteral("SELECT EDITDATE FROM DOCUMENT")).isNull());
        config->DocUpdateEditDate = true;
        // One second of slack, since the stored time may have lost its fraction of a second and
        // would then seem to lie before the call.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        m_doc->UpdateEditDate();
        const QVariant stamp = stored(QStringLiteral("SELECT EDITDATE FROM DOCUMENT"));
        QVERIFY(!stamp.isNull());
        // Depending on the engine the column arrives as a date value or as text, so both are
        // brought to QDateTime before comparing.
        const QDateTime written = stamp.typeId() == QMetaType::QDateTime
                                      ? stamp.toDateTime()
                                      : DbConnection::dateTimeFromText(stamp.toString());
        QVERIFY(written >= before);
    }

    void testDocBlobsAndRtfField() {
        addDocument(1, QStringLiteral("Notiz"));
        addDocument(2, QStringLiteral("Datei"));
        // Only document 1 gets a row in DOCBLOBS, so document 2 stands for a document without one.
        m_db->exec(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (1, ?)"),
                   {QStringLiteral("{\\rtf1 Text}")});
        m_doc->Open();
        m_doc->SelectAllDocuments();
        QVERIFY(m_doc->SelectDocBlobs(1));
        QVERIFY(!m_doc->SelectDocBlobs(2));
        VxField* rtf = m_doc->GetDocRtfField(1);
        QVERIFY(rtf);
        QCOMPARE(rtf->AsString(), QStringLiteral("{\\rtf1 Text}"));
        // A document without a row and an id that does not exist both give a null pointer, so
        // callers have to test the result before reading the field.
        QVERIFY(!m_doc->GetDocRtfField(2));
        QVERIFY(!m_doc->GetDocRtfField(99));
    }

    void testCurrentFileAndDelete() {
        addDocument(1, QStringLiteral("Eins"));
        m_doc->Open();
        // The extension is in capitals because CurrentFileExt has to return it unchanged, with its
        // dot.
        const QString file = m_dir.filePath(QStringLiteral("Bericht.PDF"));
        QVERIFY(vxtest::writeFile(file, "%PDF"));
        query().Edit();
        query().FieldByName(QStringLiteral("FILENAME")).SetAsString(file);
        query().Post();
        QCOMPARE(m_doc->CurrentFileExt(), QStringLiteral(".PDF"));
        QVERIFY(m_doc->CurrentFileExists());
        QVERIFY(!m_doc->CurrentFileIsURL());
        // Passing true removes the file along with the record. No answer is queued, so a question
        // to the user would fail the case in cleanup.
        m_doc->DeleteDocument(true);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(rows(QStringLiteral("DOCUMENT")), 0);
    }

    void testCloseEmptiesCaption() {
        m_doc->Open();
        m_doc->SetCaption(QStringLiteral("Archiv"));
        int changes = 0;
        // Attached after SetCaption, so only the change made by Close is counted. The caption must
        // already be empty when the handler runs.
        m_doc->OnCaptionChange = [&](QObject* sender) {
            QCOMPARE(sender, m_doc.get());
            QCOMPARE(m_doc->Caption(), QString());
            ++changes;
        };
        QVERIFY(m_doc->Close());
        QCOMPARE(changes, 1);
        QVERIFY(!m_doc->IsConnected());
        QVERIFY(!m_doc->DBFields());
        QVERIFY(!query().Active());
        // Closing a closed database succeeds and does not report a change again.
        QVERIFY(m_doc->Close());
        QCOMPARE(changes, 1);
    }
};

VX_TEST_MAIN(TestCustomDocDatabase)
#include "tst_CustomDocDatabase.moc"
