/*
 * Runs a main archive and its synchronisation archive against each other and checks the result in
 * database rows, file contents and log lines. init() rebuilds the fixture's database and two empty
 * folders. A test then writes rows and files by hand, opens the main archive, selects documents
 * and has CreateSyncArchive() write m_syncName. It changes one or both sides, opens the travelling
 * side with openSync() and calls SyncArchive() on the main one. Direct edits of the
 * synchronisation file go through syncDb() before openSync(). Dialogs are answered in advance
 * through the scripted UI, and cleanup() fails a test that left it an unexpected one.
 */
#include "ArchiveFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/ArchiveSchema.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

// Synchronisation archives: their creation, the merge in both directions with
// every priority, the copy of all tables between engines, on both engines
// (the synchronisation archive is always an SQLite file).
class TestVxArchiveSync : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // Both archives live in members rather than in the tests, so that cleanup() can destroy them
    // before the m_types they are given, even when a check has ended the test early.
    std::unique_ptr<TVxArchive> m_archive;
    std::unique_ptr<TVxArchive> m_sync;
    QString m_docs; // the main archive's document folder
    // The synchronisation archive's file. Its document copies go into a folder of the same name
    // without the extension: reise/sync.vxp keeps them under reise/sync/doc.
    QString m_syncName;
    // Two fixed times a year apart and without milliseconds, so that "newer" is beyond doubt and a
    // file time read back can be compared exactly.
    const QDateTime m_old = QDateTime(QDate(2020, 1, 1), QTime(10, 0));
    const QDateTime m_new = QDateTime(QDate(2021, 1, 1), QTime(10, 0));

    // Replaces an archive opened earlier in the same test, which makes references to that one
    // invalid. The returned reference holds until the next call or cleanup().
    TVxArchive& openArchive() {
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        return *m_archive;
    }
    // Opens the file at m_syncName, so CreateSyncArchive() must have run before. The archive gets
    // a plain pointer to m_types and does not own it.
    TVxArchive& openSync() {
        m_sync = std::make_unique<TVxArchive>();
        m_sync->SetApplDatabase(m_types.get());
        m_sync->SetDatabaseName(m_syncName);
        m_sync->Open();
        return *m_sync;
    }
    // Inserts the row behind the archive's back: no DOCID is drawn, no GUID made and no file
    // checked. That lets a test set up states such as a missing file or a document without a GUID.
    void addDocument(int docId, const QString& name, const QString& fileName,
                     const QVariant& guid = QString()) {
        // An empty guid is bound as NULL, not as an empty string, so the row looks like one that
        // never had a GUID.
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, "
                                     "APPLNAME, DOCTYPE, DOCGUID) VALUES (?, ?, 'anna', ?, "
                                     "'Brief', 'D', ?)"),
                      {docId, name, fileName, guid.toString().isEmpty() ? QVariant() : guid});
    }
    // Returns the path, or an empty string when writing failed, so a caller can check the result
    // with isEmpty(). Without a time the file keeps the moment of writing as its modification
    // time.
    QString makeFile(const QString& path, const QByteArray& content,
                     const QDateTime& time = QDateTime()) {
        if (!vxtest::writeFile(path, content))
            return {};
        // The time is set after the content, since writing would move the modification time to now
        // again.
        if (time.isValid())
            setTime(path, time);
        return path;
    }
    // A failed QVERIFY here marks the test as failed but returns only from this helper; the
    // calling test runs on.
    static void setTime(const QString& path, const QDateTime& time) {
        QFile file(path);
        // ReadWrite keeps the content, where WriteOnly alone would truncate the file. The file has
        // to be open for setFileTime() to work.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // A connection of its own to the synchronisation file, apart from m_sync. Called as a
    // temporary, as in syncDb()->execute(...), it is released at the end of that statement.
    std::shared_ptr<DbConnection> syncDb() {
        return DbConnection::open(ConnectionSettings::forFile(m_syncName));
    }
    // An internal document with its text.
    static void addNote(DbConnection& db, int docId, const QString& name, const QString& guid,
                        const QString& text) {
        db.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, "
                                  "APPLNAME, DOCTYPE, DOCGUID) VALUES (?, ?, 'anna', "
                                  "'(internes Dokument)', 'Notiz', 'O', ?)"),
                   {docId, name, guid});
        // The text hangs on the DOCID alone. A copy that gets a new DOCID in the other archive
        // therefore needs its DOCBLOBS row under that new id, which noteText() checks by way of
        // the GUID.
        db.execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (?, ?)"),
                   {docId, text});
    }
    // The text of the document with that GUID; "-" without a DOCBLOBS row.
    static QString noteText(DbConnection& db, const QString& guid) {
        // Looks the text up by GUID because the same document may have different DOCIDs in the two
        // archives.
        const QStringList found =
            rows(db,
                 "SELECT B.RTFTEXT FROM DOCBLOBS B, DOCUMENT D WHERE B.DOCID = D.DOCID AND "
                 "D.DOCGUID = ?",
                 {guid});
        // The "-" tells a missing row from an empty text. Two records with the same GUID give
        // "a/b", so a duplicate fails the comparison as well.
        return found.isEmpty() ? QStringLiteral("-") : found.join(u'/');
    }
    // Turns each row into one string with its fields joined by "|", for example "7|2", so a whole
    // result can be compared with a QStringList. NULL and the empty string look the same here.
    static QStringList rows(DbConnection& db, const QString& sql, const QVariantList& values = {}) {
        QStringList result;
        QSqlQuery query = db.exec(sql, values);
        while (query.next()) {
            // Hides the parameter of the same name, which has already been bound by the exec()
            // above.
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            result << values.join(u'|');
        }
        return result;
    }
    // Takes the expected path from the archive's own function. testSyncDocFileName() checks that
    // function against written-out paths, so the other tests may rely on it.
    QString syncCopyOf(const QString& file) {
        return TVxArchive::SyncDocFileName(m_syncName, file);
    }

private Q_SLOTS:
    // The connection is opened once for the whole run; init() prepares the archive in it again
    // before each test and each data row.
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        // Both folders must start empty. A copy left by an earlier test would occupy the name of
        // the next one, which then gets a number, as b.txt becomes b1.txt in
        // testCreateSyncArchive().
        QDir(m_dir.filePath(QStringLiteral("docs"))).removeRecursively();
        QDir(m_dir.filePath(QStringLiteral("reise"))).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("docs"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("reise"))));
        // The trailing slash is part of the value, since the tests append file names directly, as
        // in m_docs + "a.txt".
        m_docs = m_dir.filePath(QStringLiteral("docs")) + u'/';
        m_config->DefaultFilePath = m_docs;
        // The tests for creation and for new documents count the entries in DOCPRTCL.
        m_config->Protocol = true;
        m_syncName = m_dir.filePath(QStringLiteral("reise/sync.vxp"));
        // The name and the "D" match the APPLNAME and DOCTYPE that addDocument() writes.
        addType(QStringLiteral("Brief"), QStringLiteral(".txt"), QStringLiteral("D"));
    }
    // The archives go first because they were given m_types. The check comes last, since a failing
    // QCOMPARE returns at once and would skip the resets below it.
    void cleanup() {
        m_sync.reset();
        m_archive.reset();
        m_types.reset();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- Names

    void testSyncDocFileName_data() {
        // The expected paths all belong to the archive /r/sync.vxp, whose copies lie under
        // /r/sync/doc.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Linux path") << "/home/anna/Akten/a.doc"
                                    << "/r/sync/doc/home/anna/Akten/a.doc";
        // The drive letter is dropped and backslashes become slashes. This row and the next one
        // give the same target, so different source files can map to one name and the name alone
        // does not identify a source.
        QTest::newRow("drive") << "D:\\Akten\\a.doc"
                               << "/r/sync/doc/Akten/a.doc";
        // Server and share names are both dropped, leaving only the path below the share.
        QTest::newRow("share") << "\\\\server\\share\\Akten\\a.doc"
                               << "/r/sync/doc/Akten/a.doc";
        // The parent steps are resolved before the folder is put in front: /a/../../../etc/x
        // becomes /etc/x and so ends up in /r/sync/doc/etc/x, still below the copy folder.
        QTest::newRow("no way out") << "/a/../../../etc/x"
                                    << "/r/sync/doc/etc/x";
    }
    void testSyncDocFileName() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(TVxArchive::SyncDocFileName(QStringLiteral("/r/sync.vxp"), file), expected);
    }

    // ---- Creation

    void testCreateSyncArchive() {
        // Documents 2 and 3 share a.txt. It is to be copied once, with both new rows pointing to
        // that one copy.
        const QString shared = makeFile(m_docs + "a.txt", "A", m_old);
        const QString other = makeFile(m_docs + "b.txt", "B", m_old);
        addDocument(2, QStringLiteral("Erster"), shared, QStringLiteral("{G2}"));
        addDocument(3, QStringLiteral("Zweiter"), shared, QStringLiteral("{G3}"));
        addDocument(4, QStringLiteral("Dritter"), other); // without a GUID
        addDocument(5, QStringLiteral("Fehlt"), m_docs + "weg.txt", QStringLiteral("{G5}"));
        // Only entries that make sense in the new archive may travel: 7 belongs to the copied
        // document 2 and 8 to no document at all, while 9 names document 6, which does not exist
        // and so stays behind.
        m_db->execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (7, 2, "
                                     "'Lesen'), (8, 0, 'Frei'), (9, 6, 'Fremd')"));
        // A file already lies where b.txt's copy would go.
        QVERIFY(!makeFile(syncCopyOf(other), "alt").isEmpty());
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        // The result counts documents whose file is not in the new archive. Here that is document
        // 5, whose weg.txt was never written.
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 1);

        auto sync = syncDb();
        // The name b.txt is taken by the file "alt", so the copy gets a number before its
        // extension, and FILENAME in the new archive has to name b1.txt.
        const QString bCopy = m_dir.filePath(QStringLiteral("reise/sync/doc")) +
                              QFileInfo(other).absolutePath() + QStringLiteral("/b1.txt");
        // Document 5 travels too, but keeps its original path because there was no file to copy.
        QCOMPARE(rows(*sync, "SELECT DOCID, NAME, FILENAME FROM DOCUMENT ORDER BY DOCID"),
                 (QStringList{"2|Erster|" + syncCopyOf(shared), "3|Zweiter|" + syncCopyOf(shared),
                              "4|Dritter|" + bCopy, "5|Fehlt|" + m_docs + "weg.txt"}));
        QCOMPARE(vxtest::fileText(syncCopyOf(shared)), QStringLiteral("A"));
        QCOMPARE(vxtest::fileText(bCopy), QStringLiteral("B"));
        // The file that was there before is neither overwritten nor removed.
        QCOMPARE(vxtest::fileText(syncCopyOf(other)), QStringLiteral("alt"));
        // The copy keeps its time, so the first merge sees no change.
        QCOMPARE(QFileInfo(bCopy).lastModified(), m_old);
        // Every document got a GUID, the same in both archives.
        const QString guid4 = stored("SELECT DOCGUID FROM DOCUMENT WHERE DOCID = 4").toString();
        // Document 4 was inserted with a NULL GUID. The creation has to write the new one back
        // into the main archive too, or the merge could not match the two records.
        QVERIFY(!guid4.isEmpty());
        QCOMPARE(sync->scalar("SELECT DOCGUID FROM DOCUMENT WHERE DOCID = 4").toString(), guid4);
        QCOMPARE(rows(*sync, "SELECT TODOID, DOCID FROM TODO ORDER BY TODOID"),
                 (QStringList{"7|2", "8|0"}));
        // Each archive notes the other: the new one stores its source in SyncSource, the main one
        // the last synchronisation file in LastSyncDB.
        QCOMPARE(
            sync->scalar("SELECT OPTVALUE FROM DBOPTION WHERE OPTNAME = 'SyncSource'").toString(),
            archive.DatabaseName());
        QCOMPARE(archive.GetDBOption(QStringLiteral("LastSyncDB")), m_syncName);
        // One protocol entry for each of the four documents, including document 5 whose file could
        // not be copied.
        QCOMPARE(stored("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Dokument in "
                        "Synchrondatenbank sync.vxp kopiert'")
                     .toInt(),
                 4);
        // Gives up the direct connection before the same file is opened as an archive.
        sync.reset();

        // A new document of the synchronisation archive draws an id past the copied ones.
        TVxArchive& travel = openSync();
        QVERIFY(travel.IsSyncArchive());
        QCOMPARE(travel.GetSyncSource(), archive.DatabaseName());
        QVERIFY(!archive.IsSyncArchive());
        travel.QueryDoc()->Append();
        travel.QueryDoc()->FieldByName("NAME").SetAsString("Unterwegs");
        travel.QueryDoc()->FieldByName("APPLNAME").SetAsString("Brief");
        travel.QueryDoc()->FieldByName("FILENAME").SetAsString("");
        travel.QueryDoc()->Post();
        // The copied rows brought the ids 2 to 5 with them. An id counter that started anew would
        // sooner or later hand out one of these again.
        QVERIFY(travel.CurrentDocID() > 5);
    }

    void testCreateWithOwnNameRefuses() {
        TVxArchive& archive = openArchive();
        // The refusal shows a message box, which needs its answer before the call.
        vxtest::scriptedUi().answerNext(mrOk);
        // The name differs from the open archive's only in case and still has to count as the
        // same. The -1 keeps a refusal apart from 0 and the positive counts of documents without a
        // file.
        QCOMPARE(archive.CreateSyncArchive(archive.DatabaseName().toUpper()), -1);
        QVERIFY(vxtest::scriptedUi().shownTexts().constLast().startsWith(
            "Quelle und Ziel verweisen auf die gleiche Datei."));
    }

    void testFileNotCopiedIsCounted_data() {
        // Both ways of losing the second file have to give the same count and the same kind of log
        // entry.
        QTest::addColumn<bool>("cancel"); // else the copy fails
        QTest::newRow("copy fails") << false;
        QTest::newRow("copy cancelled") << true;
    }
    void testFileNotCopiedIsCounted() {
        QFETCH(bool, cancel);
        // The second file gets a folder of its own, so that its target folder can be blocked
        // without touching the copy of a.txt.
        QVERIFY(QDir().mkpath(m_docs + "sub"));
        const QString first = makeFile(m_docs + "a.txt", "A", m_old);
        const QString second = makeFile(m_docs + "sub/b.txt", "B", m_old);
        addDocument(2, QStringLiteral("Erster"), first, QStringLiteral("{G2}"));
        addDocument(3, QStringLiteral("Zweiter"), second, QStringLiteral("{G3}"));
        addDocument(4, QStringLiteral("Dritter"), second, QStringLiteral("{G4}"));
        const QString secondCopy = syncCopyOf(second);
        TVxArchive& archive = openArchive();
        // The hook runs while files are being copied, which gives the test a place to trigger the
        // cancellation in the middle of the creation.
        if (cancel) {
            // The user stops the file copy after the first file.
            archive.DirWatchAddIgnoredFile = [](QObject*, const QString&) {
                vxtest::scriptedUi().cancelProgressAt(1);
            };
        } else {
            // A file stands where the second copy's folder would go.
            QVERIFY(!makeFile(QFileInfo(secondCopy).absolutePath(), "im Weg").isEmpty());
            // Only a failed copy reports itself in a box. The cancelled case scripts no answer, so
            // a box there would show up in cleanup().
            vxtest::scriptedUi().answerNext(mrOk);
        }
        archive.SelectAllDocuments();
        // Both documents of the file left behind lack it in the new archive.
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 2);
        QCOMPARE(vxtest::fileText(syncCopyOf(first)), QStringLiteral("A"));
        QVERIFY(!QFileInfo::exists(secondCopy));
        // In both cases the log names the source and the target, so a user can find out which file
        // stayed behind.
        const QString log = errorLog();
        QVERIFY2(log.contains("\"" + second + "\"") && log.contains("nach \"" + secondCopy + "\""),
                 qPrintable(log));
    }

    void testLocateDocGuid() {
        // The GUID contains braces, which a search text with macro expansion would treat
        // specially. The handler below turns expanded text into "x", so the search succeeds only
        // if the GUID is not expanded.
        addDocument(2, QStringLiteral("Erster"), QString(), QStringLiteral("{AB-1}"));
        TVxArchive& archive = openArchive();
        // Braces are no macro text here.
        archive.OnConvertCmdStr = [](QObject*, const QString&, QString& Value) { Value = "x"; };
        QVERIFY(archive.LocateDocGuid(QStringLiteral("{AB-1}")));
        QCOMPARE(archive.CurrentDocID(), 2);
        QVERIFY(!archive.LocateDocGuid(QStringLiteral("{AB-2}")));
        // An empty GUID must find nothing, rather than match some record without one.
        QVERIFY(!archive.LocateDocGuid(QString()));
    }

    // ---- The merge

    void testMergePriorities_data() {
        // The numbers are cast to the priority enums in the test. For data, 0 lets the main record
        // win and 1 the travelling one. For files, 0 asks, 1 takes the newest, 2 the main file and
        // 3 the synchronisation archive's file.
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("choice"); // the dialog's answer, -1 none asked
        QTest::addColumn<bool>("syncNewer");
        QTest::addColumn<bool>("equalTimes");
        QTest::addColumn<QString>("name");     // NAME in both afterwards
        QTest::addColumn<QString>("mainFile"); // contents afterwards
        QTest::addColumn<QString>("syncFile");
        QTest::addColumn<bool>("completed");
        // Record and file are decided separately. NAME comes from the main archive, while the file
        // is the travelling "S", because it has the later time m_new.
        QTest::newRow("main data, newest, sync newer") << 0 << 1 << -1 << true << false << "Haupt"
                                                       << "S"
                                                       << "S" << true;
        QTest::newRow("main data, newest, main newer") << 0 << 1 << -1 << false << false << "Haupt"
                                                       << "M"
                                                       << "M" << true;
        // A fixed file priority ignores which file is newer: the travelling file has the later
        // time here, and the older main file still replaces it.
        QTest::newRow("sync data, main file") << 1 << 2 << -1 << true << false << "Reise"
                                              << "M"
                                              << "M" << true;
        QTest::newRow("sync data, sync file") << 1 << 3 << -1 << false << false << "Reise"
                                              << "S"
                                              << "S" << true;
        QTest::newRow("main data, main file") << 0 << 2 << -1 << true << false << "Haupt"
                                              << "M"
                                              << "M" << true;
        QTest::newRow("main data, sync file") << 0 << 3 << -1 << false << false << "Haupt"
                                              << "S"
                                              << "S" << true;
        QTest::newRow("sync data, newest, sync newer") << 1 << 1 << -1 << true << false << "Reise"
                                                       << "S"
                                                       << "S" << true;
        QTest::newRow("sync data, newest, main newer") << 1 << 1 << -1 << false << false << "Reise"
                                                       << "M"
                                                       << "M" << true;
        // With equal times the files count as unchanged. Nothing is copied even under a fixed
        // priority, so "M" and "S" both stay although the contents differ.
        QTest::newRow("main data, main file, equal times")
            << 0 << 2 << -1 << false << true << "Haupt"
            << "M"
            << "S" << true;
        QTest::newRow("sync data, sync file, equal times")
            << 1 << 3 << -1 << false << true << "Reise"
            << "M"
            << "S" << true;
        QTest::newRow("dialog: main") << 0 << 0 << 1 << true << false << "Haupt"
                                      << "M"
                                      << "M" << true;
        // The answer 2 takes the travelling file although it is the older one; only the answer 3
        // goes by time.
        QTest::newRow("dialog: sync") << 1 << 0 << 2 << false << false << "Reise"
                                      << "S"
                                      << "S" << true;
        QTest::newRow("dialog: newer") << 0 << 0 << 3 << true << false << "Haupt"
                                       << "S"
                                       << "S" << true;
        // Leaving the files alone is not a cancellation: the record is still merged and the merge
        // runs to its end.
        QTest::newRow("dialog: no copy") << 0 << 0 << 4 << true << false << "Haupt"
                                         << "M"
                                         << "S" << true;
        // NAME is "Haupt" in both archives even here, so cancelling at the file question does not
        // take back the record data already merged. Only the files stay as they were.
        QTest::newRow("dialog: cancel") << 0 << 0 << 0 << true << false << "Haupt"
                                        << "M"
                                        << "S" << false;
        // No question is expected, since files with equal times are no conflict. The syncNewer
        // value has no effect once equalTimes is set.
        QTest::newRow("dialog, equal times") << 0 << 0 << -1 << true << true << "Haupt"
                                             << "M"
                                             << "S" << true;
    }
    void testMergePriorities() {
        QFETCH(int, data);
        QFETCH(int, files);
        QFETCH(int, choice);
        QFETCH(bool, syncNewer);
        QFETCH(bool, equalTimes);
        QFETCH(QString, name);
        QFETCH(QString, mainFile);
        QFETCH(QString, syncFile);
        QFETCH(bool, completed);
        const QString file = makeFile(m_docs + "a.txt", "M");
        addDocument(2, QStringLiteral("Haupt"), file, QStringLiteral("{G2}"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        const QString copy = syncCopyOf(file);
        // From here on the two records differ in NAME, which shows afterwards whose data won.
        syncDb()->execute("UPDATE DOCUMENT SET NAME = 'Reise' WHERE DOCID = 2");
        QVERIFY(vxtest::writeFile(copy, "S"));
        // Set only after both contents are written. With syncNewer the main file gets m_old and
        // the copy m_new, without it the other way round, and with equalTimes both get m_old.
        setTime(file, !equalTimes && !syncNewer ? m_new : m_old);
        setTime(copy, !equalTimes && syncNewer ? m_new : m_old);

        TVxArchive& travel = openSync();
        archive.SyncDataPriority = TSyncDataPriority(data);
        archive.SyncFilePriority = TSyncFilePriority(files);
        QStringList asked;
        archive.OnConfirmSyncFile = [&](const QString& main, const QString& other) {
            asked << main + " " + other;
            // The false limits the answer to this one file; testFinalChoiceHoldsForTheMerge()
            // covers true.
            return TSyncFileChoice{choice, false};
        };
        QStringList log;
        // The archive keeps only a pointer, so the list has to outlive the merges that write to
        // it. The same holds for locals that the handler above captures by reference.
        archive.SyncLog = &log;
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);

        // Asked exactly once in the dialog rows and not at all in the others. A second question
        // for the same pair of files would fail here.
        QCOMPARE(asked.size(), choice >= 0 ? 1 : 0);
        QCOMPARE(archive.SyncCancelled, !completed);
        QCOMPARE(stored("SELECT NAME FROM DOCUMENT WHERE DOCID = 2").toString(), name);
        QCOMPARE(
            travel.Connection()->scalar("SELECT NAME FROM DOCUMENT WHERE DOCID = 2").toString(),
            name);
        QCOMPARE(vxtest::fileText(file), mainFile);
        QCOMPARE(vxtest::fileText(copy), syncFile);
        // The merge has to update the matching record, not add a second one beside it.
        QCOMPARE(stored("SELECT COUNT(*) FROM DOCUMENT").toInt(), 1);
        QCOMPARE(archive.GetDBOption("LastSyncDB"), m_syncName); // set by the creation
        QCOMPARE(log.contains("**** Abbruch durch Benutzer ****"), !completed);
    }

    void testDocumentsNewOnOneSideTravel() {
        const QString file = makeFile(m_docs + "a.txt", "A", m_old);
        addDocument(2, QStringLiteral("Alt"), file, QStringLiteral("{G2}"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        // One new document on each side; the main one has no GUID yet.
        const QString mainNew = makeFile(m_docs + "m.txt", "neu im Haupt", m_old);
        // Has no GUID, so the merge must first give it one before the record can be matched in
        // later merges.
        addDocument(3, QStringLiteral("Haupt neu"), mainNew);
        // Lies beside the synchronisation archive, not in its copy folder. The main archive must
        // take a copy into its own document folder instead of pointing to this path.
        const QString travelled = m_dir.filePath(QStringLiteral("reise/unterwegs.txt"));
        makeFile(travelled, "neu unterwegs", m_old);
        syncDb()->execute(
            "INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, APPLNAME, DOCTYPE, DOCGUID) "
            "VALUES (9, 'Reise neu', 'bert', ?, 'Brief', 'D', '{G9}')",
            {travelled});
        TVxArchive& travel = openSync();
        QStringList log;
        archive.SyncLog = &log;
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);

        // Into the main archive: a new DOCID, the GUID kept, a file of its own.
        const QStringList found =
            rows(*m_db, "SELECT DOCID, USERNAME, FILENAME FROM DOCUMENT WHERE DOCGUID = '{G9}'");
        QCOMPARE(found.size(), 1);
        const QStringList parts = found.first().split(u'|');
        // The new record must not take an id that the main archive already uses; the 9 it had on
        // the other side need not be kept.
        QVERIFY(!QStringList({"2", "3"}).contains(parts[0]));
        // The owner stays "bert", although the merge runs for another user.
        QCOMPARE(parts[1], QStringLiteral("bert"));
        QVERIFY(parts[2].startsWith(m_docs));
        QCOMPARE(vxtest::fileText(parts[2]), QStringLiteral("neu unterwegs"));
        // Into the synchronisation archive: its file beside it.
        const QString guid3 = stored("SELECT DOCGUID FROM DOCUMENT WHERE DOCID = 3").toString();
        QVERIFY(!guid3.isEmpty());
        const QStringList back =
            rows(*travel.Connection(),
                 "SELECT NAME, FILENAME FROM DOCUMENT WHERE DOCGUID = '" + guid3 + "'");
        QCOMPARE(back, QStringList{"Haupt neu|" + syncCopyOf(mainNew)});
        QCOMPARE(vxtest::fileText(syncCopyOf(mainNew)), QStringLiteral("neu im Haupt"));
        QCOMPARE(archive.GetDBOption("LastSyncDB"), m_syncName);
        // Only {G9} was new to the main archive, so there is exactly one such entry, and none for
        // the document known to both sides.
        QCOMPARE(stored("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Synchronisierung: neues "
                        "Dokument von Synchronarchiv übernommen'")
                     .toInt(),
                 1);
        // A second merge changes nothing.
        const int before = stored("SELECT COUNT(*) FROM DOCUMENT").toInt();
        // By now each side holds the same three GUIDs. If one of them had not been stored on both
        // sides, its document would look new again and be copied once more.
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QCOMPARE(stored("SELECT COUNT(*) FROM DOCUMENT").toInt(), before);
        QCOMPARE(travel.Connection()->scalar("SELECT COUNT(*) FROM DOCUMENT").toInt(), 3);
    }

    // Internal documents' text travels with the record, by the data priority.
    void testNoteTextIsMerged_data() {
        // An empty mainText or syncText means that this side is left at "alt", the text both start
        // with.
        QTest::addColumn<int>("data");
        QTest::addColumn<bool>("foreign");     // a main record anna may not edit
        QTest::addColumn<QString>("mainText"); // written after the creation; empty: none
        QTest::addColumn<QString>("syncText");
        QTest::addColumn<QString>("expectedMain");
        QTest::addColumn<QString>("expectedSync");
        QTest::newRow("travelled, travel data wins") << 1 << false << ""
                                                     << "unterwegs"
                                                     << "unterwegs"
                                                     << "unterwegs";
        // The priority decides, not which side was changed: the text written while travelling is
        // replaced by the untouched "alt" of the main archive.
        QTest::newRow("travelled, main data wins") << 0 << false << ""
                                                   << "unterwegs"
                                                   << "alt"
                                                   << "alt";
        QTest::newRow("at home, main data wins") << 0 << false << "daheim"
                                                 << ""
                                                 << "daheim"
                                                 << "daheim";
        QTest::newRow("both, travel data wins") << 1 << false << "daheim"
                                                << "unterwegs"
                                                << "unterwegs"
                                                << "unterwegs";
        // The main record may not be written, so it keeps "alt". The travelling text stays as well
        // and is not overwritten in the other direction.
        QTest::newRow("travelled, main record refused") << 1 << true << ""
                                                        << "unterwegs"
                                                        << "alt"
                                                        << "unterwegs";
    }
    void testNoteTextIsMerged() {
        QFETCH(int, data);
        QFETCH(bool, foreign);
        QFETCH(QString, mainText);
        QFETCH(QString, syncText);
        QFETCH(QString, expectedMain);
        QFETCH(QString, expectedSync);
        addNote(*m_db, 2, QStringLiteral("Notiz"), QStringLiteral("{G2}"), QStringLiteral("alt"));
        // Changed before the creation, so that the owner is the same in both archives and does not
        // itself become a difference.
        if (foreign) {
            m_db->execute("UPDATE DOCUMENT SET USERNAME = 'bert'");
            m_config->AllowEditAll = false;
        }
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        QCOMPARE(noteText(*syncDb(), "{G2}"), QStringLiteral("alt"));
        if (!mainText.isEmpty())
            m_db->execute("UPDATE DOCBLOBS SET RTFTEXT = ? WHERE DOCID = 2", {mainText});
        if (!syncText.isEmpty())
            syncDb()->execute("UPDATE DOCBLOBS SET RTFTEXT = ? WHERE DOCID = 2", {syncText});
        TVxArchive& travel = openSync();
        archive.SyncDataPriority = TSyncDataPriority(data);
        // The refused record brings up one box. Answering OK skips the record and lets the merge
        // go on; testRefusedEditOffersCancel() covers Cancel.
        if (foreign)
            vxtest::scriptedUi().answerNext(mrOk);
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        QCOMPARE(vxtest::scriptedUi().shown().size(), foreign ? 1 : 0);
        QCOMPARE(noteText(*m_db, "{G2}"), expectedMain);
        QCOMPARE(noteText(*travel.Connection(), "{G2}"), expectedSync);
    }

    // Covers new internal documents in both directions. They have no file, so the text in DOCBLOBS
    // is all the content there is to carry over.
    void testNewNotesTravelWithTheirText() {
        addNote(*m_db, 2, QStringLiteral("Alt"), QStringLiteral("{G2}"), QStringLiteral("alt"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        addNote(*m_db, 3, QStringLiteral("Daheim"), QStringLiteral("{G3}"),
                QStringLiteral("daheim geschrieben"));
        addNote(*syncDb(), 9, QStringLiteral("Unterwegs"), QStringLiteral("{G9}"),
                QStringLiteral("unterwegs geschrieben"));
        TVxArchive& travel = openSync();
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        QCOMPARE(noteText(*m_db, "{G9}"), QStringLiteral("unterwegs geschrieben"));
        QCOMPARE(noteText(*travel.Connection(), "{G3}"), QStringLiteral("daheim geschrieben"));
    }

    void testArchivedDocumentIsNotCopiedBack_data() {
        QTest::addColumn<bool>("inMain"); // else archived in the synchronisation archive
        QTest::newRow("archived in the main archive") << true;
        QTest::newRow("archived while travelling") << false;
    }
    // Moves a document to DOCARCH on one side only. The other side still has it in DOCUMENT, and a
    // merge that looked for the GUID in DOCUMENT alone would take it for new and copy it back.
    void testArchivedDocumentIsNotCopiedBack() {
        QFETCH(bool, inMain);
        addNote(*m_db, 2, QStringLiteral("Akte"), QStringLiteral("{G2}"), QStringLiteral("a"));
        // Stays open on both sides, so the main archive still has a document to select when the
        // other one is archived there.
        addNote(*m_db, 3, QStringLiteral("Offen"), QStringLiteral("{G3}"), QStringLiteral("o"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        {
            const auto db = inMain ? m_db : syncDb();
            // SELECT * without a column list relies on DOCARCH having the same columns as
            // DOCUMENT, in the same order.
            db->execute("INSERT INTO DOCARCH SELECT * FROM DOCUMENT WHERE DOCID = 2");
            db->execute("DELETE FROM DOCUMENT WHERE DOCID = 2");
        }
        TVxArchive& travel = openSync();
        QStringList log;
        archive.SyncLog = &log;
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        // Each archive keeps one record of the GUID: the archived side in DOCARCH.
        for (DbConnection* db : {m_db.get(), travel.Connection().get()}) {
            // True for the side that did the archiving. With inMain false, the main connection
            // gives true == false, so false, and the other one false == false, so true.
            const bool archivedHere = (db == m_db.get()) == inMain;
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM DOCUMENT WHERE DOCGUID = '{G2}'").toInt(),
                     archivedHere ? 0 : 1);
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM DOCARCH WHERE DOCGUID = '{G2}'").toInt(),
                     archivedHere ? 1 : 0);
        }
        // The log names the archive that holds the archived record, and mentions the document once
        // only.
        QCOMPARE(log.filter(QStringLiteral("{G2}: Dokument ist im %1 archiviert")
                                .arg(inMain ? "Hauptarchiv" : "Synchronarchiv"))
                     .size(),
                 1);
    }

    // Deletions are not recorded, so a document deleted on one side comes back.
    void testDeletedDocumentComesBack() {
        addNote(*m_db, 2, QStringLiteral("Weg"), QStringLiteral("{G2}"), QStringLiteral("w"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        // Both tables are cleared by hand, so that no text without a document is left under the
        // old DOCID.
        m_db->execute("DELETE FROM DOCUMENT WHERE DOCID = 2");
        m_db->execute("DELETE FROM DOCBLOBS WHERE DOCID = 2");
        TVxArchive& travel = openSync();
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        // The document returns as a new record: the query leaves out DOCID 2, since the merge
        // draws a fresh id instead of using the old one again.
        QCOMPARE(rows(*m_db, "SELECT NAME FROM DOCUMENT WHERE DOCGUID = '{G2}' AND DOCID <> 2"),
                 QStringList{"Weg"});
    }

    // Every row of the tables a merge writes, in both archives.
    QStringList snapshot(TVxArchive& travel) {
        // Qt Test runs only slots without parameters as tests, so this helper and twoConflicts()
        // may stand among the slots.
        QStringList all;
        for (DbConnection* db : {m_db.get(), travel.Connection().get()})
            for (const char* table :
                 {"DOCUMENT", "DOCARCH", "DOCBLOBS", "TODO", "DOCPRTCL", "DBOPTION"}) {
                QStringList tableRows =
                    rows(*db, QStringLiteral("SELECT * FROM ") + QLatin1String(table));
                // The query has no ORDER BY and the engine may return rows in any order. Sorting
                // makes two snapshots comparable.
                tableRows.sort();
                for (const QString& row : std::as_const(tableRows))
                    all << QLatin1String(table) + QStringLiteral(": ") + row;
            }
        return all;
    }

    void testSecondMergeChangesNothing() {
        // With automatic numbers switched on and editing them switched off, the test shows that
        // copied records still keep the numbers they bring.
        m_config->CreateDocNumber = true;
        m_config->AllowEditDocNumber = false;
        m_config->DefaultDocNumber = QStringLiteral("NEU");
        const QString file = makeFile(m_docs + "a.txt", "A", m_old);
        addDocument(2, QStringLiteral("Alt"), file, QStringLiteral("{G2}"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        // New documents on each side, with numbers of their own or none.
        const QString mainNew = makeFile(m_docs + "m.txt", "M", m_old);
        addDocument(3, QStringLiteral("Haupt neu"), mainNew, QStringLiteral("{G3}"));
        m_db->execute("UPDATE DOCUMENT SET DOCNO = 'M-7' WHERE DOCID = 3");
        addNote(*m_db, 4, QStringLiteral("Notiz daheim"), QStringLiteral("{G4}"),
                QStringLiteral("daheim"));
        const QString travelled =
            makeFile(m_dir.filePath(QStringLiteral("reise/unterwegs.txt")), "R", m_old);
        syncDb()->execute(
            "INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, APPLNAME, DOCTYPE, DOCGUID, "
            "DOCNO) VALUES (9, 'Reise neu', 'bert', ?, 'Brief', 'D', '{G9}', 'R-9')",
            {travelled});
        addNote(*syncDb(), 8, QStringLiteral("Notiz unterwegs"), QStringLiteral("{G8}"),
                QStringLiteral("unterwegs"));
        // The rows above got their DOCIDs through SQL, without drawing them from the archive. This
        // comes before the merge, which has to draw ids for the records it takes over.
        archive.UpdateIdentNo();
        TVxArchive& travel = openSync();
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        // A copy keeps the number it brings.
        QCOMPARE(stored("SELECT DOCNO FROM DOCUMENT WHERE DOCGUID = '{G9}'").toString(),
                 QStringLiteral("R-9"));
        QCOMPARE(travel.Connection()
                     ->scalar("SELECT DOCNO FROM DOCUMENT WHERE DOCGUID = '{G3}'")
                     .toString(),
                 QStringLiteral("M-7"));
        // The state after the first merge is the reference. It includes DOCPRTCL and DBOPTION, so
        // a second merge that wrote just one more protocol entry would already fail.
        const QStringList first = snapshot(travel);
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        QCOMPARE(snapshot(travel), first);
    }

    // Two documents whose files differ on both sides.
    TVxArchive& twoConflicts(QStringList& copies) {
        // Builds d2.txt and d3.txt with "M" at m_old in the main archive, and later "S" at m_new
        // in the copies. The target paths are appended to copies, which the callers pass in empty.
        for (int id : {2, 3}) {
            const QString file = makeFile(m_docs + QStringLiteral("d%1.txt").arg(id), "M", m_old);
            addDocument(id, QStringLiteral("Dok %1").arg(id), file,
                        QStringLiteral("{G%1}").arg(id));
            copies << syncCopyOf(file);
        }
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        // QCOMPARE and QVERIFY leave a function with a plain return, which is not possible in one
        // that returns a reference, hence qFatal().
        if (archive.CreateSyncArchive(m_syncName) != 0)
            qFatal("no synchronisation archive");
        for (const QString& copy : std::as_const(copies))
            makeFile(copy, "S", m_new);
        // Leaves the archive ready to merge, with its documents selected and conflicts going to
        // the dialog. The caller still has to open the other side and may set a handler or another
        // priority.
        archive.SyncFilePriority = sfpUserDlg;
        archive.SelectAllDocuments();
        return archive;
    }

    void testFinalChoiceHoldsForTheMerge() {
        QStringList copies;
        TVxArchive& archive = twoConflicts(copies);
        TVxArchive& travel = openSync();
        int asked = 0;
        archive.OnConfirmSyncFile = [&](const QString&, const QString&) {
            ++asked;
            // The 2 takes the travelling file, and the true makes the answer final. So the handler
            // runs once for d2.txt and d3.txt together, and both end up as "S".
            return TSyncFileChoice{2, true};
        };
        archive.SyncArchive(travel, nullptr);
        QCOMPARE(asked, 1);
        QCOMPARE(vxtest::fileText(m_docs + "d2.txt"), QStringLiteral("S"));
        QCOMPARE(vxtest::fileText(m_docs + "d3.txt"), QStringLiteral("S"));
        // The next merge asks again.
        makeFile(copies.first(), "T", m_new.addDays(1));
        archive.SelectAllDocuments();
        // The final answer ends with the merge it was given in. The new "T" makes d2.txt a
        // conflict again, and the count goes from 1 to 2.
        archive.SyncArchive(travel, nullptr);
        QCOMPARE(asked, 2);
    }

    // The priority is to ask, but nobody is there to answer. Both conflicts are then left as they
    // are and logged, one line each, and the merge still counts as completed.
    void testWithoutHandlerNoConflictIsCopied() {
        QStringList copies;
        TVxArchive& archive = twoConflicts(copies);
        TVxArchive& travel = openSync();
        QStringList log;
        archive.SyncLog = &log;
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        QCOMPARE(vxtest::fileText(m_docs + "d2.txt"), QStringLiteral("M"));
        QCOMPARE(vxtest::fileText(copies.first()), QStringLiteral("S"));
        QCOMPARE(log.filter("Datei nicht synchronisiert").size(), 2);
    }

    void testProgressCancelStopsAfterTheDocument() {
        QStringList copies;
        TVxArchive& archive = twoConflicts(copies);
        // The creation has already stored m_syncName here. Another value is needed to see that a
        // cancelled merge leaves the option alone.
        archive.SetDBOption("LastSyncDB", "vorher");
        TVxArchive& travel = openSync();
        archive.SyncFilePriority = sfpSyncDB;
        QStringList log;
        archive.SyncLog = &log;
        // The stop button is pressed while the first document is merged.
        struct StopAfterFirst : ProgressReporter {
            int value = 0;
            void setMaximum(int) override {}
            void setValue(int v) override { value = v; }
            void setText(const QString&) override {}
            // Turns true as soon as one step is reported as done. The merge finishes the document
            // in hand, so d2.txt is copied, and stops before d3.txt.
            bool cancelled() const override { return value >= 1; }
        } bar;
        archive.SyncArchive(travel, &bar);
        QVERIFY(archive.SyncCancelled);
        QCOMPARE(vxtest::fileText(m_docs + "d2.txt"), QStringLiteral("S"));
        QCOMPARE(vxtest::fileText(m_docs + "d3.txt"), QStringLiteral("M"));
        // The note about the cancellation closes the log; nothing may be written after it.
        QCOMPARE(log.constLast(), QStringLiteral("**** Abbruch durch Benutzer ****"));
        QCOMPARE(archive.GetDBOption("LastSyncDB"), QStringLiteral("vorher"));
    }

    void testMissingFileIsCopiedAndBackupsKept_data() {
        QTest::addColumn<bool>("mainMissing");
        QTest::newRow("main file missing") << true;
        QTest::newRow("sync file missing") << false;
    }
    // Combines two cases under the same lack of rights: a.txt is missing on one side and p.txt has
    // a newer copy on the other. Filling the gap is allowed, replacing the existing file is not.
    void testMissingFileIsCopiedAndBackupsKept() {
        QFETCH(bool, mainMissing);
        const QString file = makeFile(m_docs + "a.txt", "M", m_old);
        const QString plan = makeFile(m_docs + "p.txt", "alt", m_old);
        addDocument(2, QStringLiteral("Brief"), file, QStringLiteral("{G2}"));
        addDocument(3, QStringLiteral("Plan"), plan, QStringLiteral("{G3}"));
        // Another user's documents, whose files anna may not change.
        m_db->execute("UPDATE DOCUMENT SET USERNAME = 'bert'");
        m_config->AllowEditAll = false;
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        // Removed after the creation, so both records still point to the file while one of the
        // archives no longer has it.
        QFile::remove(mainMissing ? file : syncCopyOf(file));
        makeFile(syncCopyOf(plan), "neu", m_new);
        TVxArchive& travel = openSync();
        archive.SyncFilePriority = sfpNewest;
        archive.SyncCreateBackup = true;
        QStringList log;
        archive.SyncLog = &log;
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QVERIFY(!archive.SyncCancelled);
        // A missing file is always copied, into the main archive too.
        QCOMPARE(vxtest::fileText(file), QStringLiteral("M"));
        QCOMPARE(vxtest::fileText(syncCopyOf(file)), QStringLiteral("M"));
        // A newer file may not replace one that the user may not change.
        QCOMPARE(vxtest::fileText(plan), QStringLiteral("alt"));
        QVERIFY(!log.filter("{G3}: Dokumentkopie ins Hauptarchiv verweigert ***").isEmpty());
        // The copy was refused, so there must be no backup either, although backups are switched
        // on. The refusal is logged and brings up no box, as none is scripted.
        QVERIFY(!QFileInfo::exists(m_docs + "p.~txt"));
    }

    void testBackupBeforeOverwrite() {
        const QString file = makeFile(m_docs + "a.txt", "M", m_old);
        addDocument(2, QStringLiteral("Brief"), file, QStringLiteral("{G2}"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        makeFile(syncCopyOf(file), "S", m_new);
        TVxArchive& travel = openSync();
        archive.SyncFilePriority = sfpNewest;
        archive.SyncCreateBackup = true;
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QCOMPARE(vxtest::fileText(file), QStringLiteral("S"));
        // The backup lies beside the file, with "~" put before the extension, and holds the
        // content that the newer "S" replaced.
        QCOMPARE(vxtest::fileText(m_docs + "a.~txt"), QStringLiteral("M"));
    }

    void testDocumentErrorBox_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("completed");
        QTest::newRow("ignore") << int(mrIgnore) << true;
        QTest::newRow("cancel") << int(mrCancel) << false;
    }
    // Document 2 fails in its file copy, and the answers to the error box decide whether the merge
    // reaches document 3.
    void testDocumentErrorBox() {
        QFETCH(int, answer);
        QFETCH(bool, completed);
        const QString file = makeFile(m_docs + "a.txt", "M", m_old);
        const QString second = makeFile(m_docs + "b.txt", "B", m_old);
        addDocument(2, QStringLiteral("Erster"), file, QStringLiteral("{G2}"));
        addDocument(3, QStringLiteral("Zweiter"), second, QStringLiteral("{G3}"));
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        // Replaces the name stored by the creation, so that the end of the test can tell whether
        // the merge wrote the option again.
        archive.SetDBOption("LastSyncDB", "vorher");
        // The synchronisation archive's file of the first has another extension.
        const QString pdf = makeFile(m_dir.filePath("reise/a.pdf"), "P", m_new);
        // The PDF is newer, so by priority it would have to replace a.txt. The differing
        // extensions make that copy an error instead, and both files have to stay as they are.
        syncDb()->execute("UPDATE DOCUMENT SET FILENAME = ? WHERE DOCID = 2", {pdf});
        // Serves as a mark: the main data wins in this test, so "Neu" turns into "Zweiter" only if
        // the merge got as far as document 3.
        syncDb()->execute("UPDATE DOCUMENT SET NAME = 'Neu' WHERE DOCID = 3");
        TVxArchive& travel = openSync();
        archive.SyncFilePriority = sfpNewest;
        QStringList log;
        archive.SyncLog = &log;
        // Retry runs the same document again, which fails again and brings up the second box. That
        // makes two boxes in all, the last one answered by the data row.
        vxtest::scriptedUi().answerNext(mrRetry);
        vxtest::scriptedUi().answerNext(answer);
        archive.SelectAllDocuments();
        archive.SyncArchive(travel, nullptr);
        QCOMPARE(vxtest::scriptedUi().shown().size(), 2);
        QVERIFY(vxtest::scriptedUi().shownTexts().constLast().startsWith(
            "Fehler beim Synchronisieren von Dokument \"Erster\" der Hauptdatenbank:\r"
            "Kopieren der Datei"));
        QVERIFY(log.first().startsWith("{G2}: Fehler beim Synchronisieren"));
        QCOMPARE(vxtest::fileText(file), QStringLiteral("M"));
        QCOMPARE(vxtest::fileText(pdf), QStringLiteral("P"));
        // A merge with ignored errors still counts as completed and stores its name; a cancelled
        // one keeps "vorher".
        QCOMPARE(archive.GetDBOption("LastSyncDB"), completed ? m_syncName : "vorher");
        // Ignore goes on with the next document.
        QCOMPARE(
            travel.Connection()->scalar("SELECT NAME FROM DOCUMENT WHERE DOCID = 3").toString(),
            completed ? "Zweiter" : "Neu");
    }

    void testRefusedEditOffersCancel() {
        const QString file = makeFile(m_docs + "a.txt", "M", m_old);
        addDocument(2, QStringLiteral("Haupt"), file, QStringLiteral("{G2}"));
        // Another user's document that anna may not change.
        m_db->execute("UPDATE DOCUMENT SET USERNAME = 'bert' WHERE DOCID = 2");
        m_config->AllowEditAll = false;
        TVxArchive& archive = openArchive();
        archive.SelectAllDocuments();
        QCOMPARE(archive.CreateSyncArchive(m_syncName), 0);
        syncDb()->execute("UPDATE DOCUMENT SET NAME = 'Reise' WHERE DOCID = 2");
        TVxArchive& travel = openSync();
        // The travelling data is to win, so the merge has to write to a main record that the user
        // may not edit.
        archive.SyncDataPriority = sdpSyncDB;
        archive.SelectAllDocuments();
        // Makes sure that the refusal really comes from the missing right, before the merge
        // depends on it.
        QVERIFY(!archive.CanEditDocAttributes());
        vxtest::scriptedUi().answerNext(mrCancel);
        archive.SyncArchive(travel, nullptr);
        QVERIFY(archive.SyncCancelled);
        QCOMPARE(stored("SELECT NAME FROM DOCUMENT WHERE DOCID = 2").toString(),
                 QStringLiteral("Haupt"));
        QVERIFY(vxtest::scriptedUi().shownTexts().constLast().endsWith(
            ": Dokumentänderung in Hauptarchiv verweigert"));
    }

    // ---- Table copy

    void testCopyTablesThereAndBack() {
        // Copies the tables from an SQLite file into the engine under test and from there into a
        // second SQLite file. The same query has to give the same rows at each of the three
        // stations.
        const QString file = makeFile(m_docs + "a.txt", "A", m_old);
        addDocument(2, QStringLiteral("Erster"), file, QStringLiteral("{G2}"));
        addDocument(3, QStringLiteral("Zweiter"), QString(), QStringLiteral("{G3}"));
        m_db->execute("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (7, 2, 'Lesen')");
        {
            // The archive is closed at the end of this block, since makeNewArchive() below sets up
            // the same database anew.
            TVxArchive& archive = openArchive();
            archive.SelectAllDocuments();
            // The file document without a file counts as missing.
            QCOMPARE(archive.CreateSyncArchive(m_syncName), 1);
            m_archive.reset();
        }
        auto source = syncDb();
        // Adds a row to a table that has nothing to do with documents, to show that the copy
        // covers more than these.
        source->execute("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES ('Farbe', 'rot')");
        // The fixed order by DOCID makes the row lists comparable across engines.
        const QString documents = "SELECT DOCID, NAME, FILENAME, DOCGUID, USERNAME FROM DOCUMENT "
                                  "ORDER BY DOCID";
        const QStringList sourceDocs = rows(*source, documents);
        // Into the engine's empty archive.
        vxtest::makeNewArchive(*m_db, m_settings, m_dir.path());
        TVxArchive& archive = openArchive();
        QStringList log;
        archive.CopyTablesFrom(source, &log);
        QCOMPARE(rows(*m_db, documents), sourceDocs);
        QCOMPARE(rows(*m_db, "SELECT TODOID, DOCID FROM TODO"), QStringList{"7|2"});
        QCOMPARE(rows(*m_db, "SELECT ITMLIST FROM ITEMLISTS WHERE ITMNAME = 'Farbe'"),
                 QStringList{"rot"});
        QVERIFY(log.contains("Daten übernehmen, Tabelle DOCUMENT..."));
        // Matches the two documents of the source; the number is counted per table.
        QVERIFY(log.contains("2 Datensätze bearbeitet"));
        // The highest copied DOCID is 3. The id counter has to be past it, or the next new
        // document would collide with a copied one.
        QVERIFY(stored("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'").toInt() > 3);
        // And back into a new SQLite archive, which is not open.
        TVxArchive back;
        // A local archive, destroyed at the end of the test and so before cleanup() frees m_types.
        back.SetApplDatabase(m_types.get());
        back.SetDatabaseName(m_dir.filePath("reise/zurueck.vxp"));
        QVERIFY(back.CreateArchive(nullptr));
        // The target is not open at this point. The copy has to manage its own connection and
        // leave the archive closed again, as the next check shows. The log is optional.
        back.CopyTablesFrom(archive.Connection(), nullptr);
        QVERIFY(!back.IsConnected());
        // Reads the result through a fresh connection, so only what was really stored in the file
        // counts.
        auto copied = DbConnection::open(ConnectionSettings::forFile(back.DatabaseName()));
        QCOMPARE(rows(*copied, documents), sourceDocs);
        QCOMPARE(rows(*copied, "SELECT TODOID, DOCID FROM TODO"), QStringList{"7|2"});
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// below the class it refers to.
VX_TEST_MAIN(TestVxArchiveSync)
#include "tst_VxArchiveSync.moc"
