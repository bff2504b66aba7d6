/*
 * Checks how TVxArchive switches between current and archived documents, reads document versions,
 * and moves a document with its file from one table to the other and back. Tests seed records by
 * SQL and real files in two temporary folders, open the archive, select the documents, and call
 * ArchiveDoc or RecoverDoc. They then compare table rows, files on disk, log and dialogs. The move
 * needs the document among the shown rows, so recovering requires switching to the archive table
 * first. Its order is the central rule: copy the file, change the database, and only then remove
 * the source.
 */
#include "ArchiveFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The shown table, the version queries and the move of documents between
// DOCUMENT and DOCARCH with their files, on both engines.
class TestVxArchiveVersions : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    std::unique_ptr<TVxArchive> m_archive;
    // Both folder paths end with a slash, so tests can append a file name directly and compare the
    // result with the stored FILENAME.
    QString m_docs;    // the document folder
    QString m_archDir; // the archive folder

    TVxArchive& openArchive() {
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        // Stands in for the program's macro conversion. It turns {Projekt} into a path that climbs
        // two folders up, and passes text without the macro through unchanged. Src is copied first
        // because replace works in place.
        m_archive->OnConvertCmdStr = [](QObject*, const QString& Src, QString& Value) {
            Value = QString(Src).replace(QStringLiteral("{Projekt}"), QStringLiteral("../../x"));
        };
        return *m_archive;
    }
    // DOCUMENT and DOCARCH share these columns, so one helper fills both. The table name goes in
    // through arg because SQL parameters can stand for values but not for identifiers.
    void addDocument(const QString& table, int docId, const QString& name,
                     const QString& fileName = QString()) {
        m_db->execute(QStringLiteral("INSERT INTO %1 (DOCID, NAME, USERNAME, FILENAME, APPLNAME, "
                                     "DOCTYPE) VALUES (?, ?, 'anna', ?, 'Brief', 'D')")
                          .arg(table),
                      {docId, name, fileName});
    }
    // Returns an empty path when writing fails, so that the later file checks of the test fail
    // instead of working with a file that was never there.
    QString makeFile(const QString& path, const QByteArray& content = "Inhalt") {
        return vxtest::writeFile(path, content) ? path : QString();
    }
    int count(const QString& table, int docId) {
        return stored(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOCID = ?").arg(table), {docId})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    // Folders are emptied before each test because leftovers change results: an old Plan.doc in
    // the archive folder would make the next one be stored as Plan1.doc.
    void init() {
        prepareArchive();
        program().UserName = QStringLiteral("anna");
        for (const QString& folder : {QStringLiteral("docs"), QStringLiteral("arch")}) {
            QDir(m_dir.filePath(folder)).removeRecursively();
            QVERIFY(QDir().mkpath(m_dir.filePath(folder)));
        }
        m_docs = m_dir.filePath(QStringLiteral("docs")) + u'/';
        m_archDir = m_dir.filePath(QStringLiteral("arch")) + u'/';
        // The two settings are the targets of the move: recovered files go to the document folder
        // and archived files to the archive folder.
        m_config->DefaultFilePath = m_docs;
        m_config->ArchDocFilePath = m_archDir;
    }
    // Also runs after a failed test. The archive is dropped first, while the database it was
    // opened on stays until cleanupTestCase.
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- The shown table

    void testSwitchingRerunsTheSearchOverTheOtherTable() {
        // Each table holds one "Plan" and one other document. If the search were lost on
        // switching, two rows would be shown instead of one.
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"));
        addDocument(QStringLiteral("DOCUMENT"), 3, QStringLiteral("Brief"));
        addDocument(QStringLiteral("DOCARCH"), 4, QStringLiteral("Plan"));
        addDocument(QStringLiteral("DOCARCH"), 5, QStringLiteral("Notiz"));
        TVxArchive& archive = openArchive();
        // The three handlers write to one list, so the comparison covers their order as well as
        // their number.
        QStringList events;
        archive.BeforeExecuteQueryDoc = [&](VxDataSet&, TSqlExecuteMode) { events << "before"; };
        archive.AfterExecuteQueryDoc = [&](VxDataSet&, TSqlExecuteMode) { events << "after"; };
        archive.OnChangeDocTableSource = [&](QObject*, TDocTableSource source) {
            events << QStringLiteral("change %1").arg(source);
        };
        // A search by a bound value keeps its value over the switch.
        QVERIFY(archive.FindDocByFieldValue(QStringLiteral("NAME"), QStringLiteral("Plan")));
        QCOMPARE(archive.CurrentDocID(), 2);
        // The search itself may have added entries; clearing leaves only what the switch causes.
        events.clear();

        archive.SetDocTableSource(dtsDocArchive);
        QCOMPARE(archive.DocTableSource(), dtsDocArchive);
        QCOMPARE(archive.DocTableName(), QStringLiteral("DOCARCH"));
        // The change is announced after the query has run, so a handler can already read the rows
        // of the new table. The digit is the numeric value of the source: 1 for the archive, 0 for
        // the current documents.
        QCOMPARE(events, (QStringList{"before", "after", "change 1"}));
        QVERIFY(archive.QueryDoc()->Active());
        QCOMPARE(archive.QueryDocRecordCount(), 1);
        QCOMPARE(archive.CurrentDocID(), 4);
        // LastSQL stays empty although a filtered result is shown, so it cannot serve to tell how
        // these rows were selected.
        QVERIFY(archive.LastSQL().isEmpty());

        // The same value again does nothing.
        events.clear();
        archive.SetDocTableSource(dtsDocArchive);
        QVERIFY(events.isEmpty());

        archive.SetDocTableSource(dtsDocument);
        QCOMPARE(archive.DocTableName(), QStringLiteral("DOCUMENT"));
        QCOMPARE(archive.CurrentDocID(), 2);
        QCOMPARE(events, (QStringList{"before", "after", "change 0"}));
    }

    void testSwitchingAClosedQueryOnlyNamesTheTable() {
        TVxArchive& archive = openArchive();
        // With a closed query the switch has nothing to run again. It must not open the query as a
        // side effect, but it still changes the table name and calls the handler.
        archive.QueryDoc()->Close();
        int changes = 0;
        archive.OnChangeDocTableSource = [&](QObject*, TDocTableSource) { ++changes; };
        archive.SetDocTableSource(dtsDocArchive);
        QVERIFY(!archive.QueryDoc()->Active());
        QCOMPARE(archive.DocTableName(), QStringLiteral("DOCARCH"));
        QCOMPARE(changes, 1);
        // Opening again shows the current documents.
        QVERIFY(archive.Close());
        archive.Open();
        // The chosen table does not survive closing and opening. Going back to DOCUMENT counts as
        // a change too, which raises the counter from 1 to 2.
        QCOMPARE(archive.DocTableSource(), dtsDocument);
        QCOMPARE(archive.DocTableName(), QStringLiteral("DOCUMENT"));
        QVERIFY(archive.QueryDoc()->Active());
        QCOMPARE(changes, 2);
    }

    // ---- Versions

    void testVersionQueries() {
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"));
        TVxArchive& archive = openArchive();
        // A document without versions has the highest version 0. The question is answered without
        // opening the version query, and while that is closed the current file name is empty and
        // the current version is 0.
        QCOMPARE(archive.GetMaxDocVers(2), 0);
        QVERIFY(!archive.QueryDocVers()->Active());
        QCOMPARE(archive.CurrentVersFileName(), QString());
        QCOMPARE(archive.CurrentDocVers(), 0);

        // Inserted out of order, so that the highest version is not simply the last row written.
        for (int version : {1, 3, 2})
            m_db->execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME) "
                                         "VALUES (2, ?, 'Plan', ?)"),
                          {version, QStringLiteral("/v/plan%1.doc").arg(version)});
        // Belongs to another document. If the maximum were taken over the whole table, the result
        // would be 9 instead of 3.
        m_db->execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS) VALUES (7, 9)"));
        QCOMPARE(archive.GetMaxDocVers(2), 3);
        QVERIFY(!archive.QueryDocVers()->Active());

        archive.SelectDocVersions(2);
        QVERIFY(archive.QueryDocVers()->Active());
        QCOMPARE(archive.QueryDocVers()->RecordCount(), 3);
        QVERIFY(archive.LocateDocVers(2, 2));
        QCOMPARE(archive.CurrentDocVers(), 2);
        QCOMPARE(archive.CurrentVersFileName(), QStringLiteral("/v/plan2.doc"));
        // A failed search must leave the cursor where it was, on version 2.
        QVERIFY(!archive.LocateDocVers(2, 9));
        QCOMPARE(archive.CurrentDocVers(), 2);
        // The rows have no key of their own: they are written by DOCID and DOCVERS.
        archive.QueryDocVers()->Edit();
        archive.QueryDocVers()->FieldByName(QStringLiteral("NAME")).SetAsString("Neu");
        archive.QueryDocVers()->Post();
        // Only one row carries version 2, so the table can be asked without DOCID. Reading by SQL
        // shows that Post reached the database and not just the data set.
        QCOMPARE(stored(QStringLiteral("SELECT NAME FROM DOCVERS WHERE DOCVERS = 2")).toString(),
                 QStringLiteral("Neu"));
    }

    void testVersionErrorsAreLoggedWithTheStep() {
        TVxArchive& archive = openArchive();
        // Dropped after opening, so the failure falls into the version calls. None of them throws:
        // selecting logs the error and leaves the query closed, and the others return 0, false and
        // an empty name.
        m_db->execute(QStringLiteral("DROP TABLE DOCVERS"));
        archive.SelectDocVersions(2);
        QVERIFY(!archive.QueryDocVers()->Active());
        QVERIFY(errorLog().contains(
            QStringLiteral("Fehler beim Abfragen der Dokumentversionen (Pos 4)")));
        QCOMPARE(archive.GetMaxDocVers(2), 0);
        QVERIFY(!archive.LocateDocVers(2, 1));
        QCOMPARE(archive.CurrentVersFileName(), QString());
    }

    // ---- Archiving and recovering

    // The two tables hold two user columns in opposite orders; the document's
    // to-dos, versions and protocol stay by its DOCID.
    void testArchiveAndRecoverRoundTrip() {
        // After these statements KUNDE comes first in DOCUMENT and ORT first in DOCARCH. A copy by
        // column position would swap "Meier" and "Bonn"; one by column name keeps them in place.
        for (const auto& [table, first, second] :
             {std::tuple{"DOCUMENT", "KUNDE", "ORT"}, std::tuple{"DOCARCH", "ORT", "KUNDE"}})
            for (const char* column : {first, second})
                m_db->execute(QStringLiteral("ALTER TABLE %1 ADD %2 VARCHAR(40)")
                                  .arg(QLatin1String(table), QLatin1String(column)));
        const QString file = makeFile(m_docs + QStringLiteral("Plan.doc"));
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"), file);
        m_db->execute(
            QStringLiteral("UPDATE DOCUMENT SET KUNDE = 'Meier', ORT = 'Bonn' WHERE DOCID = 2"));
        // One row in each dependent table. The move must neither delete nor duplicate them, so the
        // count for document 2 has to stay 1 after both directions.
        m_db->execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME) VALUES (2, 1, "
                                     "'Anrufen')"));
        m_db->execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS) VALUES (2, 1)"));
        m_db->execute(QStringLiteral("INSERT INTO DOCPRTCL (DOCID, PROTOCOL) VALUES (2, 'neu')"));
        TVxArchive& archive = openArchive();
        QStringList ignored;
        archive.DirWatchAddIgnoredFile = [&](QObject*, const QString& name) { ignored << name; };
        // The document has to be among the shown rows before it can be archived.
        archive.SelectAllDocuments();

        QVERIFY(archive.ArchiveDoc(2));
        const QString archived = m_archDir + QStringLiteral("Plan.doc");
        QCOMPARE(count(QStringLiteral("DOCUMENT"), 2), 0);
        QCOMPARE(count(QStringLiteral("DOCARCH"), 2), 1);
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCARCH")).toString(), archived);
        QCOMPARE(stored(QStringLiteral("SELECT KUNDE FROM DOCARCH")).toString(), "Meier");
        QCOMPARE(stored(QStringLiteral("SELECT ORT FROM DOCARCH")).toString(), "Bonn");
        // Exactly one path is announced to the folder watch, and it is the target, so the file the
        // archive creates itself can be told from one that someone else put there.
        QCOMPARE(ignored, QStringList{archived});
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(QFileInfo(archived).isFile());
        // An archived file is write-protected, and recovering has to lift this again, as the
        // opposite check further down requires.
        QVERIFY(IsFileReadOnly(archived));
        for (const char* table : {"TODO", "DOCVERS", "DOCPRTCL"})
            QCOMPARE(count(QLatin1String(table), 2), 1);
        // Archiving a document that is not shown does nothing.
        QVERIFY(!archive.ArchiveDoc(2));

        // After archiving, document 2 is no longer among the shown rows, so the second ArchiveDoc
        // returned false. RecoverDoc needs the archive table shown for the same reason.
        archive.SetDocTableSource(dtsDocArchive);
        QVERIFY(archive.RecoverDoc(2));
        QCOMPARE(count(QStringLiteral("DOCARCH"), 2), 0);
        QCOMPARE(count(QStringLiteral("DOCUMENT"), 2), 1);
        // The file comes back under its old path because the document folder is the configured
        // target and the name Plan.doc is free there again.
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCUMENT")).toString(), file);
        QCOMPARE(stored(QStringLiteral("SELECT KUNDE FROM DOCUMENT")).toString(), "Meier");
        QCOMPARE(stored(QStringLiteral("SELECT ORT FROM DOCUMENT")).toString(), "Bonn");
        QVERIFY(!QFileInfo::exists(archived));
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(!IsFileReadOnly(file));
        for (const char* table : {"TODO", "DOCVERS", "DOCPRTCL"})
            QCOMPARE(count(QLatin1String(table), 2), 1);
    }

    void testArchiveFolderFromMacroTextStaysInside() {
        // The macro becomes ../../x, which taken literally would lead out of the archive folder.
        // The expected path drops the two upward steps and keeps x below it. That subfolder is not
        // made by init, so archiving has to create it.
        m_config->ArchDocFilePath = m_archDir + QStringLiteral("{Projekt}/");
        const QString file = makeFile(m_docs + QStringLiteral("Plan.doc"));
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"), file);
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QVERIFY(archive.ArchiveDoc(2));
        const QString archived = m_archDir + QStringLiteral("x/Plan.doc");
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCARCH")).toString(), archived);
        QVERIFY(QFileInfo(archived).isFile());
    }

    void testTakenNameInTheArchiveFolderIsNumbered() {
        // The other content makes an overwrite visible: the existing file must still read
        // "anderes", while the newcomer gets a number before its extension.
        makeFile(m_archDir + QStringLiteral("Plan.doc"), "anderes");
        const QString file = makeFile(m_docs + QStringLiteral("Plan.doc"));
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"), file);
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QVERIFY(archive.ArchiveDoc(2));
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCARCH")).toString(),
                 m_archDir + QStringLiteral("Plan1.doc"));
        QCOMPARE(vxtest::fileText(m_archDir + QStringLiteral("Plan.doc")), "anderes");
    }

    void testFileAlreadyInTheArchiveFolderKeepsItsName() {
        m_config->FileCompress = true; // no effect where the file system cannot compress
        // Source and target are the same file here. Treating it as a taken name would give
        // Plan1.doc, and removing the source would delete the only copy. The file just stays and
        // becomes read-only.
        const QString file = makeFile(m_archDir + QStringLiteral("Plan.doc"));
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"), file);
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QVERIFY(archive.ArchiveDoc(2));
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCARCH")).toString(), file);
        QCOMPARE(QDir(m_archDir).entryList(QDir::Files), QStringList{"Plan.doc"});
        QVERIFY(IsFileReadOnly(file));
    }

    void testEmptyArchiveFolderMovesOnlyTheRecord() {
        // An empty target setting means that files stay where they are. The record still moves to
        // DOCARCH and keeps the old path.
        m_config->ArchDocFilePath.clear();
        const QString file = makeFile(m_docs + QStringLiteral("Plan.doc"));
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"), file);
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QVERIFY(archive.ArchiveDoc(2));
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCARCH")).toString(), file);
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(QDir(m_archDir).isEmpty());
    }

    void testMissingArchiveTableIsCreated() {
        // Dropped before the archive opens, so the table has to be created on the way to the first
        // archived record. The log entry shows that this happened.
        m_db->execute(QStringLiteral("DROP TABLE DOCARCH"));
        // This text in FILENAME names no file on disk, and the record is archived all the same,
        // without a copy step that could fail.
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Notiz"),
                    QStringLiteral("(internes Dokument)"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QVERIFY(archive.ArchiveDoc(2));
        QVERIFY(errorLog().contains(QStringLiteral("Tabelle DOCARCH erzeugen...")));
        QCOMPARE(stored(QStringLiteral("SELECT NAME FROM DOCARCH WHERE DOCID = 2")).toString(),
                 "Notiz");
    }

    void testCopyFailureStopsBeforeTheDatabase_data() {
        QTest::addColumn<bool>("archiving");
        QTest::newRow("archive") << true;
        QTest::newRow("recover") << false;
    }
    void testCopyFailureStopsBeforeTheDatabase() {
        QFETCH(bool, archiving);
        const QString from = archiving ? QStringLiteral("DOCUMENT") : QStringLiteral("DOCARCH");
        const QString to = archiving ? QStringLiteral("DOCARCH") : QStringLiteral("DOCUMENT");
        // A file where the target folder should be.
        const QString blocker = makeFile(m_dir.filePath(QStringLiteral("sperre")));
        (archiving ? m_config->ArchDocFilePath : m_config->DefaultFilePath) = blocker + u'/';
        const QString file =
            makeFile((archiving ? m_docs : m_archDir) + QStringLiteral("Plan.doc"));
        addDocument(from, 2, QStringLiteral("Plan"), file);
        TVxArchive& archive = openArchive();
        // Recovering works on the archived documents, so that table must be shown before the
        // selection.
        if (!archiving)
            archive.SetDocTableSource(dtsDocArchive);
        archive.SelectAllDocuments();
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY(!(archiving ? archive.ArchiveDoc(2) : archive.RecoverDoc(2)));
        // value(0) gives an empty text when no dialog appeared, so the comparison below fails
        // cleanly instead of reading past the end of the list.
        const QString shown = vxtest::scriptedUi().shownTexts().value(0);
        QVERIFY2(
            shown.startsWith(QStringLiteral("\"%1\" konnte nicht kopiert werden.\r").arg(file)),
            qPrintable(shown));
        // Start and end of the message are fixed, and the part between them is left open.
        QVERIFY(shown.endsWith(
            archiving ? QStringLiteral("\rDie Archivierung wird nicht durchgeführt.")
                      : QStringLiteral("\rDie Wiederherstellung wird nicht durchgeführt.")));
        // The copy comes before the database step, so its failure leaves the record in its old
        // table, nothing in the other, and the source file untouched.
        QCOMPARE(count(from, 2), 1);
        QCOMPARE(count(to, 2), 0);
        QVERIFY(QFileInfo(file).isFile());
    }

    // The record names the copy; a source file that cannot go to the trash
    // afterwards stays as a duplicate, and the log says so.
    void testSourceThatStaysIsLogged_data() {
        QTest::addColumn<bool>("archiving");
        QTest::newRow("archive") << true;
        QTest::newRow("recover") << false;
    }
    void testSourceThatStaysIsLogged() {
        QFETCH(bool, archiving);
        const QString from = archiving ? QStringLiteral("DOCUMENT") : QStringLiteral("DOCARCH");
        const QString to = archiving ? QStringLiteral("DOCARCH") : QStringLiteral("DOCUMENT");
        const QString file =
            makeFile((archiving ? m_docs : m_archDir) + QStringLiteral("Plan.doc"));
        const QString target = (archiving ? m_archDir : m_docs) + QStringLiteral("Plan.doc");
        addDocument(from, 2, QStringLiteral("Plan"), file);
        TVxArchive& archive = openArchive();
        if (!archiving)
            archive.SetDocTableSource(dtsDocArchive);
        archive.SelectAllDocuments();
        // A file where the trash keeps its files: nothing reaches the trash.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const QString noTrashHome = m_dir.filePath(QStringLiteral("ohne-papierkorb"));
        // The trash keeps its entries in a folder named Trash/files below the data home. A regular
        // file in that place stops anything from being moved there.
        QVERIFY(vxtest::writeFile(noTrashHome + QStringLiteral("/Trash/files"), "kein Ordner"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(noTrashHome));
        // The result is kept in a variable and checked only after the environment is restored,
        // because a failing QVERIFY leaves the method at once and would pass the changed setting
        // on to the next tests.
        const bool moved = archiving ? archive.ArchiveDoc(2) : archive.RecoverDoc(2);
        qputenv("XDG_DATA_HOME", dataHome);
        // The move counts as successful although the source remains: the record is already in the
        // other table and names the copy, which is usable.
        QVERIFY(moved);
        QCOMPARE(count(from, 2), 0);
        QCOMPARE(
            stored(QStringLiteral("SELECT FILENAME FROM %1 WHERE DOCID = 2").arg(to)).toString(),
            target);
        QVERIFY(QFileInfo(target).isFile());
        QVERIFY(QFileInfo(file).isFile());
        const QString log = errorLog();
        // Passing both paths in one arg call replaces the two markers together, so a percent sign
        // in the first path cannot be taken for a marker.
        QVERIFY2(log.contains(QStringLiteral("Die Datei \"%1\" wurde nach \"%2\" kopiert, konnte "
                                             "danach aber nicht gelöscht werden und liegt nun "
                                             "doppelt vor.")
                                  .arg(file, target)),
                 qPrintable(log));
        // The leftover source is reported in the log only and must not interrupt the user with a
        // dialog.
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
    }

    void testDatabaseFailureRollsBackAndKeepsTheFile() {
        const QString file = makeFile(m_docs + QStringLiteral("Plan.doc"));
        addDocument(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Plan"), file);
        // The archive already holds a record of that id.
        addDocument(QStringLiteral("DOCARCH"), 2, QStringLiteral("Alt"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, archive.ArchiveDoc(2));
        // The error reaches the caller, but the transaction must be closed by then, otherwise
        // later statements on this connection would fall into it.
        QVERIFY(!m_archive->Connection()->inTransaction());
        QCOMPARE(count(QStringLiteral("DOCUMENT"), 2), 1);
        QCOMPARE(stored(QStringLiteral("SELECT NAME FROM DOCARCH WHERE DOCID = 2")).toString(),
                 "Alt");
        QVERIFY(QFileInfo(file).isFile());
        // The source is still writable and in place, so the document, whose record stayed in
        // DOCUMENT, can be used as before.
        QVERIFY(!IsFileReadOnly(file));
        // The copy stays: the source goes only after the commit.
        QVERIFY(QFileInfo(m_archDir + QStringLiteral("Plan.doc")).isFile());
        // The shown rows keep their position as well: document 2 is still the current one after
        // the failed attempt.
        QCOMPARE(archive.CurrentDocID(), 2);
    }
};

VX_TEST_MAIN(TestVxArchiveVersions)
#include "tst_VxArchiveVersions.moc"
