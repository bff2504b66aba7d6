/*
 * Documents are posted, edited and deleted through a TVxArchive, whose index queues their words
 * and lets a background thread write them; the tests then read the index tables directly through
 * m_db. Since a post returns before its words are stored, settle() has to come between an action
 * and its check. Other tests put items into the queue or rows into the tables by hand, to look at
 * the thread or the search alone. Index settings are changed in m_config, and dialogs and progress
 * windows run through the scripted user interface. The document and temp folders are emptied
 * before every test.
 */
#include "ArchiveFixture.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"
#include "textextract/fulltext/FtiTextExtractionServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <utility>

using Report = std::pair<int, int>;

// The full-text index of an archive on both engines: what a post, an edit and
// a delete put into FTIWORD and FTIWID through the update thread, searching,
// the information texts, the thread's control and a rebuild.
class TestFullTextRetrieval : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // Null until openArchive() has run, and reset by cleanup(). A test may reset it earlier to
    // close the archive while another program works on it.
    std::unique_ptr<TVxArchive> m_archive;
    QString m_docs; // the document folder, ends in "/"

    // Call it after the files and settings a test needs from the start are in place. A second call
    // replaces the former archive object.
    TVxArchive& openArchive() {
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        return *m_archive;
    }
    // Belongs to the open archive, so it is valid only between openArchive() and the reset of
    // m_archive.
    TFullTextRetrieval& index() { return *m_archive->FullTextRetrieval(); }
    QString makeFile(const QString& name, const QByteArray& content) {
        const QString path = m_docs + name;
        // QVERIFY returns without a value and cannot stand in a function that returns a path, so a
        // failed write ends the program instead.
        if (!vxtest::writeFile(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Posts a document of the type Brief that init() has set up, and returns its number. The words
    // are only queued at that point; call settle() before reading them.
    int postDocument(const QString& name, const QString& fileName) {
        VxDataSet& query = *m_archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(name);
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        query.FieldByName(QStringLiteral("FILENAME")).SetAsString(fileName);
        query.Post();
        return m_archive->NewDocID();
    }
    // A new internal document of the type "Notiz" with its text; its DOCID.
    int postInternalDocument(const QString& rtf) {
        // The text of this type lives in the RTFTEXT field and not in a file, so FILENAME holds a
        // mere label. Unlike postDocument(), this helper waits for the index itself.
        addType(QStringLiteral("Notiz"), QString(), QStringLiteral("O"));
        VxDataSet& query = *m_archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Memo"));
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        query.FieldByName(QStringLiteral("FILENAME"))
            .SetAsString(QStringLiteral("(internes Dokument)"));
        query.FieldByName(QStringLiteral("RTFTEXT")).SetAsString(rtf);
        query.Post();
        settle();
        return m_archive->NewDocID();
    }
    // Waits until the update thread has written every queued item.
    void settle() {
        index().FinishUpdates();
        // A failed QVERIFY leaves only this helper: the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(!index().UpdateThreadRunning());
    }
    // New content with a modification time a minute later, as an editor
    // leaves it.
    void rewriteLater(const QString& path, const QByteArray& content) {
        if (!vxtest::writeFile(path, content))
            qFatal("cannot write %s", qPrintable(path));
        // ReadWrite opens the file without emptying it, which WriteOnly would do; setFileTime()
        // needs an open file. Moving the time a minute ahead makes it differ clearly from the
        // stored FTIUPDATE, even when the rewrite follows the first write within a second.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                              QFileDevice::FileModificationTime))
            qFatal("cannot set the time of %s", qPrintable(path));
    }
    // Joins the pairs of FTIWID with the words of FTIWORD. The result is sorted by word, so tests
    // can compare whole lists, and a pair whose WORDID has no word does not appear.
    QStringList wordsOf(int docId) {
        QSqlQuery query = m_db->exec(QStringLiteral("SELECT W.WORD FROM FTIWORD W, FTIWID ID "
                                                    "WHERE W.WORDID = ID.WORDID AND ID.DOCID = ? "
                                                    "ORDER BY W.WORD"),
                                     {docId});
        QStringList words;
        while (query.next())
            words.append(query.value(0).toString());
        return words;
    }
    // Takes the first value of the query as a number; a NULL gives 0.
    int count(const QString& sql, const QVariantList& values = {}) {
        return stored(sql, values).toInt();
    }
    // FTIWORD and FTIWID of a small fixture index, written directly.
    void addIndexRow(int wordId, const QString& word, int docId) {
        // Several documents may share a word, so the word is written only for a new wordId. For a
        // known one the text given is ignored and just the pair is added.
        if (count(QStringLiteral("SELECT COUNT(*) FROM FTIWORD WHERE WORDID = ?"), {wordId}) == 0)
            m_db->execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES (?, ?)"),
                          {word, wordId});
        m_db->execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (?, ?)"),
                      {wordId, docId});
    }
    void addDocumentRow(const QString& table, int docId, const QString& name,
                        const QString& fileName) {
        // A table name cannot be bound and is put into the text instead. The row goes past the
        // archive, so nothing is queued for the index; only a rebuild or an explicit queue item
        // brings its words in.
        m_db->execute(QStringLiteral("INSERT INTO %1 (DOCID, NAME, USERNAME, FILENAME, APPLNAME, "
                                     "DOCTYPE) VALUES (?, ?, 'anna', ?, 'Brief', 'D')")
                          .arg(table),
                      {docId, name, fileName});
    }

private Q_SLOTS:
    void initTestCase() {
        openDatabase();
        InstallFtiTextExtraction();
    }
    void init() {
        prepareArchive();
        addType(QStringLiteral("Brief"), QStringLiteral(".txt"), QStringLiteral("D"));
        QDir(m_dir.filePath(QStringLiteral("docs"))).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("docs"))));
        m_docs = m_dir.filePath(QStringLiteral("docs")) + u'/';
        // Emptied for each test, because the converter's text files are made here and one test
        // checks that none is left.
        const QString temp = m_dir.filePath(QStringLiteral("temp")) + u'/';
        QDir(temp).removeRecursively();
        QVERIFY(QDir().mkpath(temp));
        program().ProgramTempPath = temp;
    }
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        // Takes back the cancel that a test may have set; otherwise the progress window of a later
        // test would be cancelled at that step.
        vxtest::scriptedUi().cancelProgressAt(-1);
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- What a post indexes

    void testCreateModeDecidesWhatIsRead_data() {
        // The modes are not a rising scale: 3 reads less than 2. Mode 3 stops at the file's
        // properties and 2 goes on to its text, but both look at the file and therefore store its
        // time.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fieldWords");
        QTest::addColumn<bool>("fileWords");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("no index") << 0 << false << false << false;
        QTest::newRow("fields") << 1 << true << false << false;
        QTest::newRow("fields and properties") << 3 << true << false << true;
        QTest::newRow("fields, properties and text") << 2 << true << true << true;
    }
    void testCreateModeDecidesWhatIsRead() {
        QFETCH(int, mode);
        QFETCH(bool, fieldWords);
        QFETCH(bool, fileWords);
        QFETCH(bool, stamped);
        m_config->CreateMode = mode;
        // The hyphen and the comma separate words, capitals become small and umlauts are spelled
        // out, so the file gives gebaeude, groesse and aerger.
        const QString file = makeFile(QStringLiteral("brief.txt"), "Gebäude-Größe, ÄRGER 2005");
        openArchive();
        const int docId = postDocument(QStringLiteral("Angebot Müller"), file);
        settle();
        const QStringList words = wordsOf(docId);
        QCOMPARE(words.contains(QStringLiteral("mueller")), fieldWords);
        QCOMPARE(words.contains(QStringLiteral("angebot")), fieldWords);
        for (const char* word : {"gebaeude", "groesse", "aerger"})
            QCOMPARE(words.contains(QLatin1String(word)), fileWords);
        QVERIFY(!words.contains(QStringLiteral("2005"))); // digits are no letters by default
        // FTIUPDATE holds the modification time of the file and not the time of indexing; a later
        // comparison of the two tells whether the file has changed. The test compares whole
        // seconds.
        const QDateTime stamp =
            stored(QStringLiteral("SELECT FTIUPDATE FROM DOCUMENT WHERE DOCID = ?"), {docId})
                .toDateTime();
        QCOMPARE(stamp.isValid(), stamped);
        if (stamped)
            QCOMPARE(stamp.toSecsSinceEpoch(), QFileInfo(file).lastModified().toSecsSinceEpoch());
    }

    // Documents posted in a post batch get their words and their FTIUPDATE
    // as single posts do, also when the index is waited for inside the batch
    // (its thread needs the lock that the batch holds between its commits).
    void testDocumentsPostedInABatchAreIndexed() {
        openArchive();
        DbConnection& connection = *m_archive->Connection();
        // From here to endPostBatch() the posts share a batch, while the index thread has to write
        // to the same database.
        connection.beginPostBatch();
        QList<int> ids;
        for (const char* name : {"Angebot", "Rechnung", "Mahnung"})
            ids.append(postDocument(QLatin1String(name),
                                    makeFile(QLatin1String(name) + QStringLiteral(".txt"),
                                             QByteArray("Text zu ") + name)));
        // Waits with the batch still open. If the thread could not get its turn at the lock, this
        // call would hang or leave the words unwritten.
        settle();
        // Posted after the wait but before the end of the batch, so the batch has to go on working
        // after FinishUpdates(), and the thread has to start a second time.
        ids.append(postDocument(QStringLiteral("Lieferschein"),
                                makeFile(QStringLiteral("Lieferschein.txt"), "Ware geliefert")));
        connection.endPostBatch();
        settle();
        // The lists run parallel to ids. Words come from the name and from the file:
        // "Lieferschein" is the name of the fourth document, "Ware geliefert" its text.
        const QStringList expected[] = {{"angebot", "text", "zu"},
                                        {"rechnung", "text", "zu"},
                                        {"mahnung", "text", "zu"},
                                        {"geliefert", "lieferschein", "ware"}};
        for (int i = 0; i < ids.size(); ++i) {
            const QStringList words = wordsOf(ids.at(i));
            for (const QString& word : expected[i])
                QVERIFY2(words.contains(word), qPrintable(word + u' ' + words.join(u',')));
            QVERIFY(stored(QStringLiteral("SELECT FTIUPDATE FROM DOCUMENT WHERE DOCID = ?"),
                           {ids.at(i)})
                        .toDateTime()
                        .isValid());
        }
    }

    void testExcludedFileGivesOnlyFieldWords() {
        // The content is plain text, so geheimwort would turn up if the file were read in spite of
        // its excluded extension.
        const QString file = makeFile(QStringLiteral("plan.docx"), "Geheimwort");
        openArchive();
        const int docId = postDocument(QStringLiteral("Lageplan"), file);
        settle();
        const QStringList words = wordsOf(docId);
        QVERIFY(words.contains(QStringLiteral("lageplan")));
        QVERIFY(!words.contains(QStringLiteral("geheimwort")));
    }

    void testChangedFileIsIndexedAgainWithoutItsOldWords() {
        // Bleibwort stands in the old and the new text. It has to survive although the old words
        // are taken out before the new ones go in.
        const QString file = makeFile(QStringLiteral("notiz.txt"), "Altwort Bleibwort");
        openArchive();
        const int docId = postDocument(QStringLiteral("Notiz"), file);
        settle();
        QVERIFY(wordsOf(docId).contains(QStringLiteral("altwort")));
        QVERIFY(vxtest::writeFile(file, "Neuwort Bleibwort"));
        QFile changed(file);
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
        changed.close();
        // UpdateCurrDocumentIfChanged() works on the current record, so the document has to be
        // located first.
        QVERIFY(m_archive->LocateDocID(docId));
        index().UpdateCurrDocumentIfChanged();
        settle();
        const QStringList words = wordsOf(docId);
        QVERIFY(words.contains(QStringLiteral("neuwort")));
        QVERIFY(words.contains(QStringLiteral("bleibwort")));
        QVERIFY(!words.contains(QStringLiteral("altwort")));
        // The time is stored: a second call finds nothing to do.
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM FTIWID"));
        // The file time now equals FTIUPDATE, so the call must not even start the thread; equal
        // row counts confirm that nothing was written.
        index().UpdateCurrDocumentIfChanged();
        QVERIFY(!index().UpdateThreadRunning());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWID")), rows);
    }

    void testEditQueuesOnlyTheDifferenceOfFieldWords() {
        const QString file = makeFile(QStringLiteral("brief.txt"), "Inhaltswort");
        openArchive();
        const int docId = postDocument(QStringLiteral("Angebot Müller"), file);
        settle();
        VxDataSet& query = *m_archive->QueryDoc();
        QVERIFY(m_archive->LocateDocID(docId));
        // Of the field words, angebot is in both names and stays, schmidt is added and mueller
        // removed. If an edit cleared all words of the document instead, the word from the file
        // would be lost, as the file is not read again.
        query.Edit();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Angebot Schmidt"));
        query.Post();
        settle();
        const QStringList words = wordsOf(docId);
        QVERIFY(words.contains(QStringLiteral("schmidt")));
        QVERIFY(words.contains(QStringLiteral("angebot")));
        QVERIFY(!words.contains(QStringLiteral("mueller")));
        QVERIFY(words.contains(QStringLiteral("inhaltswort"))); // the file is not read again
    }

    void testDeletedDocumentLeavesTheIndex() {
        const QString file = makeFile(QStringLiteral("brief.txt"), "Inhaltswort");
        openArchive();
        // Both documents use the same file and share its word. Deleting one may take only its own
        // pairs, not the word of the other.
        const int kept = postDocument(QStringLiteral("Bleibt"), file);
        const int gone = postDocument(QStringLiteral("Geht"), file);
        settle();
        QVERIFY(!wordsOf(gone).isEmpty());
        // Delete() removes the current record, so the right one has to be located first.
        QVERIFY(m_archive->LocateDocID(gone));
        m_archive->QueryDoc()->Delete();
        settle();
        QVERIFY(wordsOf(gone).isEmpty());
        QVERIFY(wordsOf(kept).contains(QStringLiteral("inhaltswort")));
    }

    void testIndexingServiceGetsOnlyAQueueEntry() {
        const QString file = makeFile(QStringLiteral("brief.txt"), "Inhaltswort");
        openArchive();
        // From now on the program only leaves a row in INDEXER for the service and writes no words
        // itself, which is why the word list below stays empty.
        index().SetUseIndexingService(true);
        const int docId = postDocument(QStringLiteral("Dienst"), file);
        settle();
        QVERIFY(wordsOf(docId).isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM INDEXER WHERE DOCID = ? AND "
                                      "OPERATION = 1"),
                       {docId}),
                 1);
    }

    void testDocumentsOfAKilledProgramAreIndexedAgain() {
        // Two documents indexed with their first text.
        const QString first = makeFile(QStringLiteral("erstes.txt"), "Altwort Apfel");
        const QString second = makeFile(QStringLiteral("zweites.txt"), "Bleibwort Birne");
        openArchive();
        const int firstId = postDocument(QStringLiteral("Erstes"), first);
        const int secondId = postDocument(QStringLiteral("Zweites"), second);
        settle();
        // Closes the archive here, so that the other program is the only one working on it until
        // it is killed.
        m_archive.reset();
        // Their files change and a third document comes; the program that
        // indexes them dies while their words are queued.
        rewriteLater(first, "Neuwort Apfel");
        rewriteLater(second, "Bleibwort Kirsche");
        const QString third = makeFile(QStringLiteral("drittes.txt"), "Dattel Feige");
        QProcess poster;
        // The helper gets the archive, the types and the common folder, then its tasks in order:
        // two documents to index again and one to post. Their numbers are passed on because they
        // are drawn only at run time.
        poster.start(QStringLiteral(VX_FTI_CRASH_POSTER),
                     {m_dir.filePath(QStringLiteral("archive.vxcs")),
                      m_dir.filePath(QStringLiteral("typen.apl")), m_common,
                      QStringLiteral("reindex:%1").arg(firstId),
                      QStringLiteral("reindex:%1").arg(secondId), QStringLiteral("post:") + third});
        // Waits up to a minute for the helper's first output and shows its error output if none
        // comes.
        QVERIFY2(poster.waitForReadyRead(60000), poster.readAllStandardError().constData());
        const QByteArray queued = poster.readLine().trimmed();
        // The line reads "queued " and a number, and mid(7) skips the seven characters before it.
        // A number above 0 means that words were still waiting, so the kill hits the program in
        // the middle of indexing.
        QVERIFY2(queued.startsWith("queued ") && queued.mid(7).toInt() > 0, queued.constData());
        // The kill gives the helper no chance to finish its queue; CrashExit below confirms that
        // it did not end by itself.
        poster.kill();
        QVERIFY(poster.waitForFinished(30000));
        QCOMPARE(poster.exitStatus(), QProcess::CrashExit);

        // The next start: the repair reads every document whose file differs
        // from its FTIUPDATE.
        openArchive();
        // UpdateChangedDocuments() goes through the selected documents, so all of them are
        // selected first.
        m_archive->SelectAllDocuments();
        index().UpdateChangedDocuments();
        settle();
        // The third document was posted by the other program, so its number is unknown here and is
        // looked up by name.
        const int thirdId = stored(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NAME = ?"),
                                   {QStringLiteral("drittes")})
                                .toInt();
        const QList<std::pair<int, QStringList>> expected{
            {firstId,
             {QStringLiteral("erstes"), QStringLiteral("neuwort"), QStringLiteral("apfel")}},
            {secondId,
             {QStringLiteral("zweites"), QStringLiteral("bleibwort"), QStringLiteral("kirsche")}},
            {thirdId,
             {QStringLiteral("drittes"), QStringLiteral("dattel"), QStringLiteral("feige")}}};
        for (const auto& [docId, words] : expected) {
            const QStringList found = wordsOf(docId);
            for (const QString& word : words)
                QVERIFY2(found.contains(word), qPrintable(word));
        }
        // The words the files no longer hold are no false hits.
        QVERIFY(!wordsOf(firstId).contains(QStringLiteral("altwort")));
        QVERIFY(!wordsOf(secondId).contains(QStringLiteral("birne")));
        // DOCID=0 is the condition for "nothing found"; it is valid SQL that selects no document.
        QCOMPARE(index().SearchDocIDs(QStringLiteral(".altwort."), QStringLiteral("OR")),
                 QStringLiteral("DOCID=0"));
    }

    // ---- Reading a document's words

    void testChunkBordersCutNeitherCharactersNorWords() {
        // "Größenwahn" with the first byte of "ö" as the last byte of the
        // first MiB; the file is large enough for the progress window.
        QByteArray content(1048576 - 3, ' ');
        // The blanks fill bytes 0 to 1048572, G and r take the next two, and the first byte of the
        // two-byte ö falls on 1048575, the last of the first MiB. Decoding each block by itself
        // would break the letter, and ending words at the border would split it into two.
        content += "Größenwahn Schluss";
        const QString file = makeFile(QStringLiteral("gross.txt"), content);
        openArchive();
        FtiWordList words;
        index().ReadDocFileWords(file, words);
        QCOMPARE(words.words(),
                 QStringList({QStringLiteral("groessenwahn"), QStringLiteral("schluss")}));
        const auto& progress = vxtest::scriptedUi().progress();
        // One window for the whole file, not one for each block.
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().caption, QStringLiteral("Bitte warten..."));
        QVERIFY(progress.first().texts.contains(
            QStringLiteral("Volltextindex: Einlesen der Dokumentdatei")));
        QVERIFY(progress.first().finished);
    }

    void testFileTextEncodingsAndLimit_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("maxFileSize");
        QTest::addColumn<QStringList>("expected");
        // The literal is split because the e of Größe is a hex digit: written in one piece, it
        // would be read as part of the escape before it.
        QTest::newRow("Windows-1252") << QByteArray("Gr\xf6\xdf"
                                                    "e Rechnung")
                                      << 2 << QStringList{"groesse", "rechnung"};
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBFGröße") << 2 << QStringList{"groesse"};
        // The encoding shows only where the first byte outside ASCII stands,
        // which may be well behind the first MiB; text before it reads the
        // same either way.
        const QByteArray asciiMiB = "Anfang" + QByteArray(1048576, ' ');
        // The first MiB is plain ASCII and tells nothing about the encoding. The choice has to
        // stay open until the first byte outside ASCII, here in the second block.
        QTest::newRow("ASCII, then Windows-1252 behind the first MiB")
            << asciiMiB + "Gr\xf6\xdf"
                          "e M\xfcller"
            << 2 << QStringList{"anfang", "groesse", "mueller"};
        QTest::newRow("ASCII, then UTF-8 behind the first MiB")
            << asciiMiB + "Größe Müller" << 2 << QStringList{"anfang", "groesse", "mueller"};
        QTest::newRow("UTF-8 from the start") << "Größe" + QByteArray(1048576, ' ') + "Müller" << 2
                                              << QStringList{"groesse", "mueller"};
        // The text starts as valid UTF-8, but the byte for ä followed by r is not. From there on
        // it is read as Windows-1252, while the Größe read before keeps its UTF-8 reading.
        QTest::newRow("UTF-8, then a Windows-1252 byte in the same MiB")
            << QByteArray("Größe M\xe4rz") << 2 << QStringList{"groesse", "maerz"};
        QTest::newRow("UTF-8, then a Windows-1252 byte behind the first MiB")
            << "Größe" + QByteArray(1048576, ' ') + "M\xe4rz" << 2
            << QStringList{"groesse", "maerz"};
        // Fruehwort stands at the very start and Spaetwort more than 2 MiB behind it, so the limit
        // decides whether the second word is reached.
        QByteArray large = "Fruehwort";
        large += QByteArray(2 * 1048576, ' ');
        large += "Spaetwort";
        QTest::newRow("only the first MiB") << large << 1 << QStringList{"fruehwort"};
        // The limit counts in MiB and 0 means none, so the same content now gives its last word as
        // well.
        QTest::newRow("everything") << large << 0 << QStringList{"fruehwort", "spaetwort"};
    }
    void testFileTextEncodingsAndLimit() {
        QFETCH(QByteArray, content);
        QFETCH(int, maxFileSize);
        QFETCH(QStringList, expected);
        m_config->MaxFileSize = maxFileSize;
        const QString file = makeFile(QStringLiteral("text.txt"), content);
        openArchive();
        FtiWordList words;
        index().ReadDocFileWords(file, words);
        QCOMPARE(words.words(), expected);
    }

    void testConvertedTextIsReadAndItsFileRemoved() {
        // The tags have to disappear and the entities become letters before words are taken:
        // Gr&ouml;&szlig;e is indexed as groesse.
        const QString file =
            makeFile(QStringLiteral("seite.htm"), "<p>Gr&ouml;&szlig;e</p><b>Kellerraum</b>");
        openArchive();
        FtiWordList words;
        index().ReadDocFileWords(file, words);
        QCOMPARE(words.words(),
                 QStringList({QStringLiteral("groesse"), QStringLiteral("kellerraum")}));
        // The converted text is only a step on the way to the words; its file must be gone once
        // they are read.
        QCOMPARE(QDir(program().ProgramTempPath).entryList(QDir::Files), QStringList());
    }

    void testNotesDocumentsComeThroughTheArchiveEvent() {
        const QString pseudo = QStringLiteral("{COM:LotusNotes,4711}");
        const QString text = makeFile(QStringLiteral("notes.txt"), "Notizbuch");
        openArchive();
        QString asked;
        // A name in braces is no file on disk. The archive hands it to this handler, which answers
        // with the path of a text file to read in its place.
        m_archive->OnConvertFileForFTI = [&](QObject*, const QString& FileName,
                                             QString& TextFileName) {
            asked = FileName;
            TextFileName = text;
        };
        FtiWordList words;
        index().ReadDocFileWords(pseudo, words);
        QCOMPARE(asked, pseudo);
        QCOMPARE(words.words(), QStringList({QStringLiteral("notizbuch")}));

        // An error in the handler must not stop the indexing: the list stays empty, the log names
        // the document and no exception comes through.
        m_archive->OnConvertFileForFTI = [](QObject*, const QString&, QString&) {
            throw Exception(QStringLiteral("kein Notes"));
        };
        FtiWordList none;
        index().ReadDocFileWords(pseudo, none);
        QVERIFY(none.isEmpty());
        QVERIFY(errorLog().contains(
            pseudo +
            QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden")));

        // Without conversion the pseudo name is opened as a file, which fails.
        m_config->OleToTxt = false;
        QVERIFY_THROWS_EXCEPTION(Exception, index().ReadDocFileWords(pseudo, none));
    }

    void testCacheFileWordsComeFirstAndTheCacheGoes() {
        const QString file = makeFile(QStringLiteral("zeichnung.txt"), "Dateiwort");
        makeFile(QStringLiteral("zeichnung.txt.vxfti"), ".schraube.mutter.");
        openArchive();
        // The list starts with the words of the fields; mutter is both here and in the cache file.
        FtiWordList words(QStringLiteral(".feldwort.mutter."));
        index().ReadFtiCacheFile(file, words);
        // The words of the cache go in front, and of the former list only what is new follows, so
        // mutter appears once. Reading uses the cache up: the file is deleted afterwards.
        QCOMPARE(words.text(), QStringLiteral(".schraube.mutter.feldwort."));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".vxfti")));
    }

    void testTypeCommandMayWriteTheCache() {
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        QVERIFY(m_types->SaveApplCmd(QStringLiteral("Brief"), QStringLiteral("Lesen"),
                                     QStringLiteral("Lesen"), QString(), false, true, QString(), {},
                                     false));
        VxDataSet& commands = *m_types->TableApplCmd();
        QVERIFY(commands.Locate(QStringLiteral("CMDNAME"), {QStringLiteral("Lesen")}));
        commands.Edit();
        // Ties the command to the moment at which a document's file is read for the index, so that
        // it runs in the course of the post.
        commands.FieldByName(QStringLiteral("EXECEVENT"))
            .SetAsString(QStringLiteral("OnFtiReadFile"));
        commands.Post();
        const QString file = makeFile(QStringLiteral("zeichnung.txt"), "Dateiwort");
        openArchive();
        QStringList run;
        // Stands in for a command that reads a special format: it puts the words into the .vxfti
        // file next to the document, from where the index takes them.
        m_archive->OnExecuteCommand = [&](QObject*, const QString& name) {
            run << name;
            QVERIFY(vxtest::writeFile(file + QStringLiteral(".vxfti"), ".schraube."));
        };
        const int docId = postDocument(QStringLiteral("Teil"), file);
        settle();
        // One post runs the command exactly once.
        QCOMPARE(run, QStringList{QStringLiteral("Lesen")});
        const QStringList words = wordsOf(docId);
        QVERIFY(words.contains(QStringLiteral("schraube")));
        QVERIFY(!words.contains(QStringLiteral("dateiwort"))); // the cache stands for the file
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".vxfti")));
    }

    void testInternalDocumentWordsComeFromItsText() {
        openArchive();
        // In RTF \'f6 and \'df stand for ö and ß, so the word groesse shows that the text was
        // converted before its words were taken.
        const QStringList words =
            wordsOf(postInternalDocument(QStringLiteral("{\\rtf1\\ansi Gr\\'f6\\'dfe Memotext}")));
        QVERIFY(words.contains(QStringLiteral("groesse")));
        QVERIFY(words.contains(QStringLiteral("memotext")));
    }

    // ---- Searching

    void testSearchDocIDs_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("condition");
        // A word list is written with a dot before, between and behind the words. A single dot
        // holds none, and the answer is the condition that selects nothing.
        QTest::newRow("nothing to search") << "."
                                           << "AND"
                                           << "DOCID=0";
        // A search word matches from its beginning, so gebae finds gebaeude, which stands in
        // documents 1 and 2.
        QTest::newRow("prefix after the umlaut rule") << ".gebae."
                                                      << "AND"
                                                      << "DOCID IN (1,2)";
        // The operator is given in small letters here and has to work the same.
        QTest::newRow("whole word") << ".gebaeude."
                                    << "and"
                                    << "DOCID IN (1,2)";
        QTest::newRow("one document") << ".garten."
                                      << "AND"
                                      << "DOCID=3";
        // gebaeude is in 1 and 2, garten only in 3. No document has both.
        QTest::newRow("both words") << ".gebaeude.garten."
                                    << "AND"
                                    << "DOCID=0";
        QTest::newRow("both words in one") << ".gebaeude.keller."
                                           << "AND"
                                           << "DOCID=2";
        QTest::newRow("first word matches nothing") << ".nichts.gebaeude."
                                                    << "AND"
                                                    << "DOCID=0";
        // A word without a match must not spoil an OR: garten gives 3 and keller 2, and the
        // numbers come out in rising order.
        QTest::newRow("either word") << ".nichts.garten.keller."
                                     << "OR"
                                     << "DOCID IN (2,3)";
        QTest::newRow("wildcard ?") << ".g?rten."
                                    << "AND"
                                    << "DOCID=3";
        // The part behind the star has to match as well; it must not turn into a plain search for
        // words that begin with ge.
        QTest::newRow("wildcard *") << ".ge*ude."
                                    << "AND"
                                    << "DOCID IN (1,2)";
        // The underscore stands for one character, just like the question mark.
        QTest::newRow("wildcard _") << ".kel_er."
                                    << "AND"
                                    << "DOCID=2";
        QTest::newRow("no such word") << ".zebra."
                                      << "OR"
                                      << "DOCID=0";
    }
    void testSearchDocIDs() {
        QFETCH(QString, words);
        QFETCH(QString, op);
        QFETCH(QString, condition);
        openArchive();
        // The numbers need no records in DOCUMENT, as the search reads only the index tables. The
        // word gabel of document 4 starts with g too, yet no row expects it, so a range or pattern
        // that is too wide shows up.
        addIndexRow(1, QStringLiteral("gebaeude"), 1);
        addIndexRow(1, QStringLiteral("gebaeude"), 2);
        addIndexRow(2, QStringLiteral("keller"), 2);
        addIndexRow(3, QStringLiteral("garten"), 3);
        addIndexRow(4, QStringLiteral("gabel"), 4);
        QCOMPARE(index().SearchDocIDs(words, op), condition);
    }

    // Each word is a range of FTIWORD: its ends, prefixes of several words
    // (their documents merged, near and far apart), umlaut words as the
    // index writes them, and words no document has.
    void testSearchPrefixRanges_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("condition");
        // abc is in 7 and 3, abcz in 1 and 7. Document 7 has both words but may be named only
        // once, and the result is sorted.
        QTest::newRow("prefix of two words") << ".abc."
                                             << "OR"
                                             << "DOCID IN (1,3,7)";
        QTest::newRow("next word, not the one before") << ".abd."
                                                       << "OR"
                                                       << "DOCID=2";
        // Covers ab, abc, abcz and abd: 9, then 7 and 3, then 1 and 7, then 2.
        QTest::newRow("shorter prefix") << ".ab."
                                        << "OR"
                                        << "DOCID IN (1,2,3,7,9)";
        QTest::newRow("longest word only") << ".abcz."
                                           << "OR"
                                           << "DOCID IN (1,7)";
        // abcy would sort between abc and abcz. The range is empty although there are words on
        // both sides of it.
        QTest::newRow("between two words") << ".abcy."
                                           << "OR"
                                           << "DOCID=0";
        // No letter follows z, so the end of this range cannot be found by moving the last letter
        // on. zz and zzzz belong to it, zy does not.
        QTest::newRow("end of the alphabet") << ".zz."
                                             << "OR"
                                             << "DOCID IN (4,5)";
        QTest::newRow("last letter alone") << ".z."
                                           << "OR"
                                           << "DOCID IN (4,5,6)";
        QTest::newRow("ids far apart") << ".fern."
                                       << "OR"
                                       << "DOCID IN (1,1000000)";
        // groesse begins with groe, grob does not, so document 9 stays out.
        QTest::newRow("umlaut word as indexed") << ".groe."
                                                << "OR"
                                                << "DOCID=8";
        // gro matches groesse and grob, which gives 8 and 9. abc gives 1, 3 and 7, so nothing is
        // left in common.
        QTest::newRow("umlaut word and prefix") << ".gro.abc."
                                                << "AND"
                                                << "DOCID=0";
        // ab gives 1, 2, 3, 7 and 9, fern gives 1 and 1000000; only 1 is in both.
        QTest::newRow("two prefixes, both") << ".ab.fern."
                                            << "AND"
                                            << "DOCID=1";
        QTest::newRow("two prefixes, either") << ".abc.zz."
                                              << "OR"
                                              << "DOCID IN (1,3,4,5,7)";
        // The word is stored but has no pairs, which must read the same as a word that is not
        // stored at all.
        QTest::newRow("no document has it") << ".leer."
                                            << "OR"
                                            << "DOCID=0";
        QTest::newRow("second word in no document") << ".abc.leer."
                                                    << "AND"
                                                    << "DOCID=0";
        QTest::newRow("unknown second word") << ".abc.qqq."
                                             << "OR"
                                             << "DOCID IN (1,3,7)";
    }
    void testSearchPrefixRanges() {
        QFETCH(QString, words);
        QFETCH(QString, op);
        QFETCH(QString, condition);
        openArchive();
        const struct {
            int wordId;
            const char* word;
            std::vector<int> docs;
        } rows[] = {{10, "abc", {7, 3}},  {11, "abcz", {1, 7}},    {12, "abd", {2}},
                    {13, "ab", {9}},      {14, "zz", {4}},         {15, "zzzz", {5}},
                    {16, "zy", {6}},      {17, "fern", {1000000}}, {18, "ferne", {1}},
                    {19, "groesse", {8}}, {20, "grob", {9}},       {21, "leer", {}}};
        for (const auto& row : rows) {
            // The word is inserted here and not left to addIndexRow(), because leer has no
            // documents and would never get its row in FTIWORD otherwise.
            m_db->execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES (?, ?)"),
                          {QLatin1String(row.word), row.wordId});
            for (const int docId : row.docs)
                addIndexRow(row.wordId, QLatin1String(row.word), docId);
        }
        QCOMPARE(index().SearchDocIDs(words, op), condition);
    }

    // The search keeps its statements for the connection, not beyond it.
    void testSearchAfterTheArchiveIsOpenedAgain() {
        openArchive();
        addIndexRow(1, QStringLiteral("gebaeude"), 1);
        QCOMPARE(index().SearchDocIDs(QStringLiteral(".geb."), QStringLiteral("AND")),
                 QStringLiteral("DOCID=1"));
        // The same archive object is closed and opened again. Statements kept from the first
        // connection would no longer work on the second, and the pair added in between has to be
        // found.
        QVERIFY(m_archive->Close());
        addIndexRow(1, QStringLiteral("gebaeude"), 2);
        m_archive->Open();
        QCOMPARE(index().SearchDocIDs(QStringLiteral(".geb."), QStringLiteral("AND")),
                 QStringLiteral("DOCID IN (1,2)"));
    }

    // An archive keeps its tables of the full-text index as they were made
    // (older archives: row-id tables; today: without row ids) and is
    // written, indexed again, deleted from and searched alike.
    void testFormerTablesKeepTheirFormAndServe_data() {
        QTest::addColumn<QString>("options");
        QTest::newRow("row-id tables") << "";
        QTest::newRow("tables without row id") << " WITHOUT ROWID";
    }
    void testFormerTablesKeepTheirFormAndServe() {
        if (vxtest::testEngine() == DbEngine::MariaDB)
            QSKIP("the tables of MariaDB archives have kept their form");
        QFETCH(QString, options);
        // The tables that init() has made are replaced by ones written out here, with or without
        // the option, before the archive is opened.
        m_db->execute(QStringLiteral("DROP TABLE FTIWID"));
        m_db->execute(QStringLiteral("DROP TABLE FTIWORD"));
        m_db->execute(QStringLiteral("CREATE TABLE FTIWORD (WORD VARCHAR(30) COLLATE NOCASE NOT "
                                     "NULL, WORDID INTEGER NOT NULL, PRIMARY KEY (WORD))") +
                      options);
        m_db->execute(QStringLiteral("CREATE TABLE FTIWID (WORDID INTEGER NOT NULL, DOCID INTEGER "
                                     "NOT NULL, PRIMARY KEY (WORDID,DOCID))") +
                      options);
        m_db->execute(QStringLiteral("CREATE INDEX FTIWID_DOCID ON FTIWID (DOCID)"));
        // sqlite_master keeps the text each table and index was created with, so equal lists
        // before and after mean that nothing was made anew. Indexes that SQLite adds by itself
        // have no text and give empty lines.
        const auto schema = [this] {
            QStringList lines;
            QSqlQuery query = m_db->exec(QStringLiteral(
                "SELECT sql FROM sqlite_master WHERE tbl_name IN ('FTIWORD', 'FTIWID') "
                "ORDER BY name"));
            while (query.next())
                lines.append(query.value(0).toString());
            return lines;
        };
        const QStringList former = schema();
        QVERIFY(former.contains(QStringLiteral("CREATE INDEX FTIWID_DOCID ON FTIWID (DOCID)")));
        const QString changing = makeFile(QStringLiteral("wechsel.txt"), "Gebäude Altwort");
        openArchive();
        const int first = postDocument(QStringLiteral("Erstes"), changing);
        const int second = postDocument(QStringLiteral("Zweites"),
                                        makeFile(QStringLiteral("bleibt.txt"), "Gebäude Keller"));
        const int third =
            postDocument(QStringLiteral("Drittes"), makeFile(QStringLiteral("geht.txt"), "Keller"));
        settle();
        // Together with the posts this covers each way of writing: new documents, one that is read
        // again and, below, one that is deleted.
        rewriteLater(changing, "Gebäude Neuwort");
        QVERIFY(m_archive->LocateDocID(first));
        index().UpdateCurrDocumentIfChanged();
        QVERIFY(m_archive->LocateDocID(third));
        m_archive->QueryDoc()->Delete();
        settle();
        const auto search = [this](const char* words) {
            return index().SearchDocIDs(QLatin1String(words), QStringLiteral("AND"));
        };
        // first was posted before second and has the smaller number, so the list can be built in
        // this order.
        QCOMPARE(search(".gebae."), QStringLiteral("DOCID IN (%1,%2)").arg(first).arg(second));
        QCOMPARE(search(".keller."), QStringLiteral("DOCID=%1").arg(second));
        QCOMPARE(search(".neuwort."), QStringLiteral("DOCID=%1").arg(first));
        QCOMPARE(search(".altwort."), QStringLiteral("DOCID=0"));
        QVERIFY(wordsOf(third).isEmpty());
        // Ordinary work has to leave the tables in the form in which they were found.
        QCOMPARE(schema(), former);
        // A rebuild gives the tables today's form, and the same answers.
        QVERIFY(index().RebuildIndex());
        settle();
        const QStringList rebuilt = schema();
        QVERIFY(rebuilt.contains(QStringLiteral("CREATE INDEX FTIWID_DOCID ON FTIWID (DOCID)")));
        // The rebuild drops the old form: the tables now have no row ids, whichever form the test
        // started with.
        QVERIFY(rebuilt.join(u'\n').contains(QStringLiteral("WITHOUT ROWID")));
        QCOMPARE(search(".gebae."), QStringLiteral("DOCID IN (%1,%2)").arg(first).arg(second));
        QCOMPARE(search(".neuwort."), QStringLiteral("DOCID=%1").arg(first));
        QCOMPARE(search(".altwort."), QStringLiteral("DOCID=0"));
    }

    void testSearchTextBecomesSearchWords() {
        openArchive();
        // Words are appended to a list that already begins with its dot.
        QString words = QStringLiteral(".");
        QStringList ignored;
        // In the search text the star stays part of its word, and the umlaut before it is spelled
        // out as in the index. The single letter is too short for a search word and is handed back
        // in ignored, so that the user can be told.
        index().ExtractWords(u"Gebä* a Rechnung", words, true, &ignored);
        QCOMPARE(words, QStringLiteral(".gebae*.rechnung."));
        QCOMPARE(ignored, QStringList({QStringLiteral("a")}));
    }

    // ---- Information texts

    void testStatisticsAndWordList() {
        openArchive();
        addIndexRow(1, QStringLiteral("gebaeude"), 7);
        addIndexRow(2, QStringLiteral("keller"), 7);
        addIndexRow(2, QStringLiteral("keller"), 8);
        // Entries are the pairs of word and document: two words for document 7 and one for 8 make
        // three.
        QCOMPARE(index().GetIndexStatistics(), QStringLiteral("3 Einträge für 2 Wörter"));
        QCOMPARE(index().GetDocWordList(7),
                 QStringLiteral("Wörter des aktuellen Dokuments (2 Wörter):\r\n\r\n"
                                "gebaeude, keller, "));
        QCOMPARE(index().GetDocWordList(9), QStringLiteral("Das Dokument ist nicht indexiert"));
        // Without its table the statistics have to answer with a text and not with an error.
        m_db->execute(QStringLiteral("DROP TABLE FTIWID"));
        QCOMPARE(index().GetIndexStatistics(), QStringLiteral("keine Statistik möglich"));
    }

    void testIndexerQueueNamesTheOldestEntry() {
        openArchive();
        QCOMPARE(index().GetIndexerQueueInfo(), QStringLiteral("0 Dokumente in Warteschleife"));
        // Inserted first, with the smaller number but the later time. The text has to name
        // document 7, so the stored time decides and neither the number nor the order of
        // insertion.
        index().InsertIndexerEntry(5, 1, 0, QDateTime(QDate(2021, 3, 4), QTime(9, 0)),
                                   QStringLiteral("b.pdf"));
        index().InsertIndexerEntry(7, 1, 2, QDateTime(QDate(2020, 2, 1), QTime(10, 0)),
                                   QStringLiteral("a.pdf"));
        QCOMPARE(index().GetIndexerQueueInfo(),
                 QStringLiteral("2 Dokumente in Warteschleife\r\nDas älteste Dokument "
                                "(DocID=7) wurde am 01.02.2020 10:00:00 eingefügt."));
        m_db->execute(QStringLiteral("DROP TABLE INDEXER"));
        QCOMPARE(index().GetIndexerQueueInfo(), QStringLiteral("(Keine Statistik möglich)"));
    }

    // ---- The macro commands

    void testGetWordReadsOnceAndThenTheCache() {
        const QString file = makeFile(QStringLiteral("teil.txt"), "Schraube Mutter Bolzen");
        openArchive();
        // Words are counted from 1. Number 0 returns nothing, but it reads the file and writes its
        // words to the .vxfti file next to it.
        QCOMPARE(index().GetWord(file, 0), QString());
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".vxfti")));
        QCOMPARE(index().GetWord(file, 1), QStringLiteral("schraube"));
        // The file has three words; a number past the last gives an empty text, which lets a macro
        // count up until nothing comes.
        QCOMPARE(index().GetWord(file, 4), QString());
        QVERIFY(vxtest::writeFile(file, "Anderes"));
        // The file now holds only Anderes, so mutter can come only from the cache written by the
        // first call.
        QCOMPARE(index().GetWord(file, 2), QStringLiteral("mutter")); // from the cache
        QCOMPARE(index().GetWord(m_docs + QStringLiteral("fehlt.txt"), 1), QString());
    }

    void testGetFirstCrspWord_data() {
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<QString>("expected");
        // The candidate is turned into an index word for the comparison, so Mütter matches the
        // file's Muetter, but it is returned as it was written in the list.
        QTest::newRow("first that occurs") << "Zange.Mütter.Bolzen"
                                           << "Mütter";
        QTest::newRow("none occurs") << "Zange.Hammer"
                                     << "";
        // A single letter gives no index word and therefore nothing that could be missing. It
        // counts as found and wins over Bolzen behind it.
        QTest::newRow("no index word occurs everywhere") << "Zange.a.Bolzen"
                                                         << "a";
        QTest::newRow("empty pieces skipped") << "..Bolzen"
                                              << "Bolzen";
        QTest::newRow("no candidates") << ""
                                       << "";
    }
    void testGetFirstCrspWord() {
        QFETCH(QString, candidates);
        QFETCH(QString, expected);
        const QString file = makeFile(QStringLiteral("teil.txt"), "Schraube Muetter Bolzen");
        openArchive();
        QCOMPARE(index().GetFirstCrspWord(file, candidates), expected);
    }

    // ---- The update thread

    void testThreadReportsEachItemAndItsEnd() {
        openArchive();
        QList<Report> reports;
        m_archive->OnUpdateFtiThreadInfo = [&](QObject*, int max, int pos) {
            reports.append({max, pos});
        };
        for (const char* word : {"eins", "zwei", "drei"})
            index().Queue().Add({9, 1, ftoAddWord, QLatin1String(word)});
        index().StartUpdateThread();
        // Keeps handling events while it waits, which the reports from the thread need to arrive
        // in the main thread.
        QTRY_COMPARE(reports.size(), 4);
        // While the thread works, the maximum is one more than the three items, so the display
        // does not look finished too early. The last report has 0 as its maximum and marks the
        // end.
        QCOMPARE(reports, QList<Report>({{4, 1}, {4, 2}, {4, 3}, {0, 3}}));
        QTRY_VERIFY(!index().UpdateThreadRunning());
        QCOMPARE(wordsOf(9), QStringList({QStringLiteral("drei"), QStringLiteral("eins"),
                                          QStringLiteral("zwei")}));
    }

    void testFirstWordIdIsOneAndKnownWordsKeepTheirId() {
        openArchive();
        // Without the counter row the thread has to start the numbering itself, at 1, and leave 2
        // as the next number.
        m_db->execute(QStringLiteral("DELETE FROM IDENTNO WHERE IDNAME = 'FTIWORDID'"));
        // Three items for one new word: it must get a single row in FTIWORD, and the repeated pair
        // of document 2 must be stored once without an error in the log. That makes one word and
        // two pairs.
        index().Queue().Add({1, 1, ftoAddWord, QStringLiteral("erstes")});
        index().Queue().Add({2, 1, ftoAddWord, QStringLiteral("erstes")});
        index().Queue().Add({2, 1, ftoAddWord, QStringLiteral("erstes")}); // a pair twice
        index().StartUpdateThread();
        settle();
        QCOMPARE(stored(QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = 'erstes'")).toInt(),
                 1);
        QCOMPARE(
            stored(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'FTIWORDID'")).toInt(),
            2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWID WHERE WORDID = 1")), 2);
        QVERIFY(!errorLog().contains(QStringLiteral("TUpdateFtiThread")));
    }

    void testRemoveItemsTakeWordsOut() {
        openArchive();
        addIndexRow(1, QStringLiteral("alt"), 5);
        addIndexRow(2, QStringLiteral("auch"), 5);
        addIndexRow(2, QStringLiteral("auch"), 6);
        // The second item names a word the index does not know, which must pass without effect.
        // The third empties document 6 but leaves the pair of document 5 with the same word.
        index().Queue().Add({5, 0, ftoRemoveWord, QStringLiteral("alt")});
        index().Queue().Add({5, 0, ftoRemoveWord, QStringLiteral("unbekannt")});
        index().Queue().Add({6, 0, ftoRemoveAllWords, QString()});
        index().StartUpdateThread();
        settle();
        QCOMPARE(wordsOf(5), QStringList({QStringLiteral("auch")}));
        QCOMPARE(wordsOf(6), QStringList());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")), 2); // words stay
    }

    // The removals of whole documents of a chunk go together: each document
    // loses all its words, however often it is named, and a document indexed
    // again after its removal keeps its new words.
    void testRemovalsOfManyDocumentsInOneChunk() {
        openArchive();
        m_db->execute(QStringLiteral("DELETE FROM IDENTNO WHERE IDNAME = 'FTIWORDID'"));
        // The rows below use the word numbers 1 to 7. With the counter at 100, the number drawn
        // for the new word cannot collide with them.
        m_db->execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (?, 100)"),
                      {QStringLiteral("FTIWORDID")});
        for (int docId = 1; docId <= 6; ++docId) {
            addIndexRow(1, QStringLiteral("alt"), docId);
            // Each document gets a word of its own next to the shared one; the letter is one ahead
            // of its number, so document 1 has eigenb and document 6 eigeng.
            addIndexRow(1 + docId, QStringLiteral("eigen%1").arg(QChar(u'a' + docId)), docId);
        }
        // Document 1 is emptied, 3 is emptied and then gets neu, 5 is emptied twice, and 2 loses
        // only alt. Documents 4 and 6 are not named and must keep both words, even though they lie
        // between and beside those removed.
        const QList<TUpdateFtiItem> items{
            {1, 0, ftoRemoveAllWords, QString()},         {3, 0, ftoRemoveAllWords, QString()},
            {3, 0, ftoAddWord, QStringLiteral("neu")},    {5, 0, ftoRemoveAllWords, QString()},
            {2, 0, ftoRemoveWord, QStringLiteral("alt")}, {5, 0, ftoRemoveAllWords, QString()}};
        for (const TUpdateFtiItem& item : items)
            index().Queue().Add(item);
        index().StartUpdateThread();
        settle();
        QCOMPARE(wordsOf(1), QStringList());
        QCOMPARE(wordsOf(2), QStringList({QStringLiteral("eigenc")}));
        QCOMPARE(wordsOf(3), QStringList({QStringLiteral("neu")}));
        QCOMPARE(wordsOf(4), QStringList({QStringLiteral("alt"), QStringLiteral("eigene")}));
        QCOMPARE(wordsOf(5), QStringList());
        QCOMPARE(wordsOf(6), QStringList({QStringLiteral("alt"), QStringLiteral("eigeng")}));
        QVERIFY(!errorLog().contains(QStringLiteral("TUpdateFtiThread")));
    }

    void testQueueOrderHoldsWithinAChunk() {
        openArchive();
        addIndexRow(1, QStringLiteral("alt"), 7);
        // For document 7, alt and eins fall to the removal, zwei and drei are added, drei is taken
        // out again and vier follows, which leaves vier and zwei. Document 8 keeps its drei.
        // Sorting the items by kind would give another result.
        const QList<TUpdateFtiItem> items{{7, 0, ftoAddWord, QStringLiteral("eins")},
                                          {7, 0, ftoRemoveAllWords, QString()},
                                          {7, 0, ftoAddWord, QStringLiteral("zwei")},
                                          {7, 0, ftoAddWord, QStringLiteral("drei")},
                                          {8, 0, ftoAddWord, QStringLiteral("drei")},
                                          {7, 0, ftoRemoveWord, QStringLiteral("drei")},
                                          {7, 0, ftoAddWord, QStringLiteral("vier")}};
        for (const TUpdateFtiItem& item : items)
            index().Queue().Add(item);
        index().StartUpdateThread();
        settle();
        QCOMPARE(wordsOf(7), QStringList({QStringLiteral("vier"), QStringLiteral("zwei")}));
        QCOMPARE(wordsOf(8), QStringList({QStringLiteral("drei")}));
    }

    void testItemsQueuedAsTheThreadEndsAreWritten() {
        openArchive();
        index().Queue().Add({8, 1, ftoAddWord, QStringLiteral("erstes")});
        index().StartUpdateThread();
        // The thread ends, but the main thread, handling no events, has not
        // heard of it yet.
        QElapsedTimer waited;
        waited.start();
        // Looks into the database and sleeps without handling events, so that the message about
        // the thread's end stays undelivered. Ten seconds bound the wait.
        while (wordsOf(8).isEmpty() && waited.elapsed() < 10000)
            QThread::msleep(10);
        // Gives the thread time to end after it has written its word.
        QThread::msleep(300);
        QVERIFY(index().UpdateThreadRunning());
        index().Queue().Add({8, 1, ftoAddWord, QStringLiteral("spaetes")});
        index().StartUpdateThread(); // a thread is still known: nothing starts
        // Handling events delivers the end of the first thread. Only then can the item left in the
        // queue be noticed and a new thread be started for it.
        QTRY_COMPARE(wordsOf(8),
                     QStringList({QStringLiteral("erstes"), QStringLiteral("spaetes")}));
        QVERIFY(index().Queue().IsEmpty());
    }

    void testChangedInternalTextIsIndexedAgain() {
        openArchive();
        const int docId = postInternalDocument(QStringLiteral("{\\rtf1 Altwort}"));
        // Only the text, not the field's raw RTF, gives the umlaut word.
        VxDataSet& query = *m_archive->QueryDoc();
        // The dataset still stands on the document posted last, so it can be edited without
        // locating it.
        query.Edit();
        query.FieldByName(QStringLiteral("RTFTEXT"))
            .SetAsString(QStringLiteral("{\\rtf1\\ansi Gr\\'f6\\'dfe}"));
        // Tells the post that the text itself was changed and has to be read again. The flag
        // belongs to the whole program, so it is taken back right after the post.
        program().InternalTextModified = true;
        query.Post();
        program().InternalTextModified = false;
        settle();
        const QStringList words = wordsOf(docId);
        QVERIFY(words.contains(QStringLiteral("groesse")));
        QVERIFY(!words.contains(QStringLiteral("altwort")));
    }

    void testFtiUpdateWaitsForTheRecordOfItsPost() {
        openArchive();
        QList<Report> reports;
        m_archive->OnUpdateFtiThreadInfo = [&](QObject*, int max, int pos) {
            reports.append({max, pos});
        };
        // The words of a new record are queued before its post stores it.
        const QDateTime time(QDate(2024, 5, 6), QTime(7, 8, 9));
        // Three items: a word and a time for document 21, whose record is still missing, and a
        // time for document 22, which never gets one.
        index().Queue().Add({21, 1, ftoAddWord, QStringLiteral("frueh")});
        index().Queue().Add({21, 0, ftoSetFtiUpdate, QStringLiteral("DOCUMENT"), time});
        index().Queue().Add(
            {22, 0, ftoSetFtiUpdate, QStringLiteral("DOCUMENT"), time}); // never stored
        index().StartUpdateThread();
        // Position 3 of 4 means that all three items have been taken. The thread still runs,
        // because both times are waiting for their records.
        QTRY_VERIFY(reports.contains(Report{4, 3})); // written, as far as there is a record
        QVERIFY(index().UpdateThreadRunning());
        // The record the thread is waiting for. settle() then has to store its time and also end
        // the wait for document 22, without an entry in the log.
        addDocumentRow(QStringLiteral("DOCUMENT"), 21, QStringLiteral("Spaet"), QString());
        settle();
        QCOMPARE(
            stored(QStringLiteral("SELECT FTIUPDATE FROM DOCUMENT WHERE DOCID = 21")).toDateTime(),
            time);
        QCOMPARE(wordsOf(21), QStringList{QStringLiteral("frueh")});
        QVERIFY(index().Queue().IsEmpty());
        QVERIFY(!errorLog().contains(QStringLiteral("FTIUPDATE")));
    }

    void testDisabledUpdatesWaitForEnable() {
        openArchive();
        // Disabling is counted, so each successful call needs its own EnableUpdateThread().
        QVERIFY(index().DisableUpdateThread());
        QCOMPARE(index().DisableCount(), 1);
        index().Queue().Add({3, 1, ftoAddWord, QStringLiteral("wartet")});
        // While updates are disabled the request starts nothing, but the item stays in the queue;
        // the last enable has to start the thread for it.
        index().StartUpdateThread();
        QVERIFY(!index().UpdateThreadRunning());
        index().EnableUpdateThread();
        QCOMPARE(index().DisableCount(), 0);
        settle();
        QCOMPARE(wordsOf(3), QStringList({QStringLiteral("wartet")}));
    }

    void testDisableGivesUpOnABlockedThread() {
        if (vxtest::testEngine() != DbEngine::SQLite)
            QSKIP("the write lock that blocks the thread is SQLite's");
        openArchive();
        // Holds the file's write lock, and lets it go however the test ends.
        m_db->beginTransaction();
        // A shared_ptr calls its deleter even for a null pointer, so this one serves as a guard
        // for the scope, also when a failed check returns early. It rolls back only if the test
        // has not done so already.
        const std::shared_ptr<void> release(nullptr, [this](void*) {
            if (m_db->inTransaction())
                m_db->rollback();
        });
        for (int i = 0; i < 20; ++i)
            index().Queue().Add({4, 1, ftoAddWord, QStringLiteral("wort%1").arg(i)});
        index().StartUpdateThread();
        QVERIFY(index().UpdateThreadRunning());
        QElapsedTimer timer;
        timer.start();
        // The thread has taken the items and waits for the lock.
        QTRY_VERIFY(index().Queue().IsEmpty());
        QVERIFY(index().UpdateThreadRunning());
        // The thread cannot stop while it waits for the lock, so the call gives up after a time,
        // returns false and leaves a line in the log. The count is back at 0: after a failure no
        // EnableUpdateThread() is due.
        QVERIFY(!index().DisableUpdateThread());
        QVERIFY(timer.elapsed() >= 2000);
        QCOMPARE(index().DisableCount(), 0);
        QVERIFY(errorLog().contains(QStringLiteral("TFullTextRetrieval.DisableUpdateThread: "
                                                   "timeout")));
        // The rebuild refuses while the thread works.
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY(!index().RebuildIndex());
        QVERIFY(vxtest::scriptedUi().shownTexts().contains(
            QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.")));
        // Frees the lock. The thread that was waiting can now write all twenty words, so the
        // attempt to disable it has lost nothing.
        m_db->rollback();
        settle();
        QCOMPARE(wordsOf(4).size(), 20);
    }

    void testDisableStopsTheThreadBetweenDocuments() {
        openArchive();
        // The counter's row, held here, keeps the thread at drawing the ids of
        // its new words until updates are disabled.
        m_db->beginTransaction();
        const std::shared_ptr<void> release(nullptr, [this](void*) {
            if (m_db->inTransaction())
                m_db->rollback();
        });
        // Changes no value, but the row stays locked until the transaction ends, and the thread
        // needs it to draw numbers for its new words.
        m_db->execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID WHERE IDNAME = ?"),
                      {QStringLiteral("FTIWORDID")});
        constexpr int kDocs = 40;
        constexpr int kWords = 500; // a chunk of several slices
        for (int doc = 1; doc <= kDocs; ++doc) {
            for (int word = 0; word < kWords; ++word)
                index().Queue().Add(
                    {doc, 1, ftoAddWord, QStringLiteral("d%1w%2").arg(doc).arg(word)});
        }
        index().StartUpdateThread();
        QTRY_VERIFY(index().Queue().IsEmpty()); // all taken at once
        // The timer runs in this thread, so it can fire only because DisableUpdateThread() handles
        // events while it waits. The rollback then lets the thread go on, and it finds the updates
        // disabled at the next point where it may stop.
        QTimer::singleShot(300, this, [this] { m_db->rollback(); });
        QVERIFY(index().DisableUpdateThread());
        // The documents written are whole; the others wait in the queue.
        int written = 0;
        // The thread may stop only between documents, so each one has none of its words or all
        // 500.
        for (int doc = 1; doc <= kDocs; ++doc) {
            const qsizetype words = wordsOf(doc).size();
            QVERIFY2(words == 0 || words == kWords, qPrintable(QString::number(doc)));
            written += words == kWords ? 1 : 0;
        }
        QVERIFY(written < kDocs);
        // What was taken but not written has to return to the queue. With 10 documents written,
        // for example, 30 times 500 items must be waiting.
        QCOMPARE(index().Queue().Count(), qsizetype(kDocs - written) * kWords);
        // Starts the thread for the returned items; afterwards every document is complete, so none
        // was lost on the way back.
        index().EnableUpdateThread();
        settle();
        for (int doc = 1; doc <= kDocs; ++doc)
            QCOMPARE(wordsOf(doc).size(), kWords);
    }

    // A row that the database refuses fails its multi-row insert (on SQLite
    // bound through SQLite's own interface); the rows then go one by one, so
    // the others are written and the refused one is logged with its word.
    void testRefusedRowLeavesTheOthersOfItsInsert() {
        if (vxtest::testEngine() != DbEngine::SQLite)
            QSKIP("the rows of two ids are bound directly on SQLite only");
        openArchive();
        // The trigger looks up the number of sperrwort by its text, as the number is drawn only
        // when the thread writes the word. ABORT undoes the statement that inserts the pair and
        // gives it an error.
        m_archive->Connection()->exec(
            QStringLiteral("CREATE TRIGGER FTIWID_SPERRE BEFORE INSERT ON FTIWID WHEN NEW.WORDID = "
                           "(SELECT WORDID FROM FTIWORD WHERE WORD = 'sperrwort') BEGIN "
                           "SELECT RAISE(ABORT, 'gesperrt'); END"));
        constexpr int kWords = 300; // more than one statement's rows
        for (int i = 0; i < kWords; ++i)
            index().Queue().Add({1, 1, ftoAddWord, QStringLiteral("wort%1").arg(i)});
        index().Queue().Add({1, 1, ftoAddWord, QStringLiteral("sperrwort")});
        // Another document with a word that document 1 has too; its pair must be written whether
        // or not it shares an insert with the refused one.
        index().Queue().Add({2, 1, ftoAddWord, QStringLiteral("wort7")});
        index().StartUpdateThread();
        settle();
        const QStringList words = wordsOf(1);
        // Of the 301 words queued for document 1, only the refused one is missing.
        QCOMPARE(words.size(), kWords);
        QVERIFY(!words.contains(QStringLiteral("sperrwort")));
        QCOMPARE(wordsOf(2), QStringList{QStringLiteral("wort7")});
        QVERIFY2(errorLog().contains(QStringLiteral("sperrwort")), qPrintable(errorLog()));
    }

    void testTwoWritersOfTheSameNewWordsLeaveNoOrphans() {
        openArchive();
        TVxArchive second;
        // A second archive object on the same database, with a queue and a thread of its own, as a
        // second user would have.
        openOn(second, QStringLiteral("zweites"));
        constexpr int kWords = 200;
        for (int i = 0; i < kWords; ++i) {
            const QString word = QStringLiteral("neu%1").arg(i);
            // Both queues get the same 200 unknown words, for document 1 here and for document 2
            // there, so both threads try to create the same rows of FTIWORD.
            index().Queue().Add({1, 1, ftoAddWord, word});
            second.FullTextRetrieval()->Queue().Add({2, 1, ftoAddWord, word});
        }
        index().StartUpdateThread();
        second.FullTextRetrieval()->StartUpdateThread();
        settle();
        // settle() waits only for the first archive; the second has to finish too before the
        // tables are counted.
        second.FullTextRetrieval()->FinishUpdates();
        // Each word exists once, whichever thread came first. The other one has to use the stored
        // number for its pairs.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")), kWords);
        // Counts pairs whose word number has no word. They would appear if a thread kept the
        // number it had drawn for a word that the other one stored first.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWID ID WHERE NOT EXISTS "
                                      "(SELECT 1 FROM FTIWORD W WHERE W.WORDID = ID.WORDID)")),
                 0);
        QCOMPARE(wordsOf(1).size(), kWords);
        QCOMPARE(wordsOf(2).size(), kWords);
    }

    // ---- Rebuilding

    void testRebuildIndexesBothTablesAfresh() {
        const QString current = makeFile(QStringLiteral("aktuell.txt"), "Gegenwart");
        const QString old = makeFile(QStringLiteral("alt.txt"), "Vergangenheit");
        addDocumentRow(QStringLiteral("DOCUMENT"), 2, QStringLiteral("Aktuell"), current);
        addDocumentRow(QStringLiteral("DOCARCH"), 3, QStringLiteral("Archiviert"), old);
        openArchive();
        // An entry from an earlier state of document 2 with a high word number; after the rebuild
        // neither the word nor the numbering may remain.
        addIndexRow(50, QStringLiteral("veraltet"), 2);
        QVERIFY(index().RebuildIndex());
        settle();
        QVERIFY(wordsOf(2).contains(QStringLiteral("gegenwart")));
        QVERIFY(wordsOf(3).contains(QStringLiteral("vergangenheit")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTIWORD WHERE WORD = 'veraltet'")), 0);
        // The counter is set back with the tables, so the new words are numbered from 1 again.
        QCOMPARE(count(QStringLiteral("SELECT MIN(WORDID) FROM FTIWORD")), 1);
        // The rebuild goes through both document tables and must leave the archive on the one it
        // was showing.
        QCOMPARE(m_archive->DocTableSource(), dtsDocument);
        const auto& progress = vxtest::scriptedUi().progress();
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().caption, QStringLiteral("Gesamtindex wird erstellt..."));
        // One document from each table and 35 steps for the work around them.
        QCOMPARE(progress.first().maximum, 1 + 1 + 35);
        QVERIFY(progress.first().texts.contains(QStringLiteral("DOCARCH: 1 von 1")));
        QVERIFY(errorLog().contains(
            QStringLiteral("Volltextindex wird gelöscht und neu aufgebaut (Mode 2)")));
    }

    void testCancelledRebuildWarns() {
        // DOCARCH is indexed before DOCUMENT, so the order of work is 3, 4, 5.
        addDocumentRow(QStringLiteral("DOCARCH"), 3, QStringLiteral("Erstes"), QString());
        addDocumentRow(QStringLiteral("DOCARCH"), 4, QStringLiteral("Zweites"), QString());
        addDocumentRow(QStringLiteral("DOCUMENT"), 5, QStringLiteral("Drittes"), QString());
        openArchive();
        // 30 steps before the first document: tables, counter, selection.
        vxtest::scriptedUi().cancelProgressAt(31);
        vxtest::scriptedUi().answerNext(mrOk);
        // The cancel at step 31 comes with the first document, which is still indexed; the other
        // two are not. The call returns true all the same, and the warning shown to the user and
        // the log entry are what tells of the gap.
        QVERIFY(index().RebuildIndex());
        settle();
        QVERIFY(vxtest::scriptedUi().shownTexts().contains(
            QStringLiteral("** Abbruch, der Index ist unvollständig **")));
        QVERIFY(errorLog().contains(QStringLiteral("Abbruch (Gesamtindex wird erstellt)")));
        QVERIFY(wordsOf(3).contains(QStringLiteral("erstes")));
        QVERIFY(wordsOf(4).isEmpty());
        QVERIFY(wordsOf(5).isEmpty());
        // Even after a cancel in the middle of DOCARCH the archive has to stand on DOCUMENT again.
        QCOMPARE(m_archive->DocTableSource(), dtsDocument);
    }
};

VX_TEST_MAIN(TestFullTextRetrieval)
#include "tst_FullTextRetrieval.moc"
