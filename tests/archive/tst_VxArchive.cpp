/*
 * Drives an archive through its dataset and compares what the fields show with what the tables and
 * the disk hold afterwards. A typical test sets the configuration, puts rows in by plain SQL,
 * opens the archive, then edits and posts, reading the result back with stored(). The fixture's
 * database stays open for the whole run, while archive, type database and document types are set
 * up anew for each test. Dialogs are answered from a script, whose answers have to be queued
 * before the call that asks; cleanup fails a test that showed an unexpected one.
 */
#include "ArchiveFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBField.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/IniFile.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The archive with the document-file names a test gives it and its protocol
// lines kept.
class TestArchive : public TVxArchive {
public:
    QString newFileName; // "<folder>/name" without extension; empty: none
    // Texts in the order of the calls, so a test can compare the whole list and notice an extra
    // entry as well as a missing one.
    QStringList protocol;

    // With newFileName "<folder>/brief" the extension ".txt" gives "<folder>/brief.txt" and an
    // empty one "<folder>/brief.doc". An empty result tells the archive that there is no name to
    // give.
    QString GetNewDocFileName(const QString& Ext) override {
        return newFileName.isEmpty() ? QString()
                                     : newFileName + (Ext.isEmpty() ? QStringLiteral(".doc") : Ext);
    }
    // The base method is not called, so the text stays in memory and a test can check it without
    // reading a table.
    void AddPrtclEntry(const QString& Text) override { protocol << Text; }
};

} // namespace

// The archive on both engines: opening, what a post stamps and checks, the
// file moved with its attributes, the access rules and the delete.
class TestVxArchive : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // Has to go before m_types, because openAs hands the archive a plain pointer to the type
    // database; cleanup resets them in that order.
    std::unique_ptr<TestArchive> m_archive;

    // Dereferences m_archive, so a test has to open an archive before it calls this or field().
    VxDataSet& query() { return *m_archive->QueryDoc(); }

    // Replaces the archive a test may have opened before. The reference returned belongs to
    // m_archive and lets a test set newFileName in the same statement, after the opening and
    // before the first post.
    TestArchive& openArchive(const QString& name = QStringLiteral("archiv")) {
        m_archive = std::make_unique<TestArchive>();
        openOn(*m_archive, name);
        return *m_archive;
    }
    // Writes the row past the archive, so none of the stamps and checks of a post take place:
    // DOCGUID and DOCNO, for example, are not set. The type is fixed to "Brief" with kind "D",
    // which init() registers.
    void addDocument(int docId, const QString& name, const QString& user,
                     const QString& state = QString(), const QString& fileName = QString()) {
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, STATE, "
                                     "FILENAME, APPLNAME, DOCTYPE) VALUES (?, ?, ?, ?, ?, "
                                     "'Brief', 'D')"),
                      {docId, name, user, state, fileName});
    }
    void showDocument(int docId) {
        m_archive->SelectDocuments(QStringLiteral("WHERE DOCID = %1").arg(docId));
        // A failed QCOMPARE returns from this helper alone; the calling test goes on, though it is
        // already marked as failed.
        QCOMPARE(m_archive->CurrentDocID(), docId);
    }
    // Looks the field up in the dataset anew at each call, so it needs no pointer kept from one
    // edit to the next.
    VxField& field(const QString& name) { return query().FieldByName(name); }
    // An archive of its own for user, through "<user>.vxcs" with the given
    // SetUpdateCriteria (empty: the key left out).
    TestArchive& openAs(const QString& user, const QString& setUpdateCriteria,
                        std::unique_ptr<TestArchive>& archive) {
        // The file is named after the user, so two users opened in one test get a connection file
        // each and can differ in their settings.
        const QString file = vxtest::writeConnectionFile(m_settings, m_dir.path(), user);
        if (!setUpdateCriteria.isEmpty()) {
            IniFile ini(file);
            ini.writeString(QStringLiteral("AdoConnection"), QStringLiteral("SetUpdateCriteria"),
                            setUpdateCriteria);
            // The function returns a reference, so the QVERIFY macros with their plain return
            // cannot be used here; qFatal ends the program instead.
            if (!ini.save())
                qFatal("cannot write %s", qPrintable(file));
        }
        // The caller owns the archive through the pointer passed in. The type database has to be
        // assigned before Open(), which otherwise raises the error that
        // testOpenNeedsTheTypeDatabase expects.
        archive = std::make_unique<TestArchive>();
        archive->SetApplDatabase(m_types.get());
        archive->SetDatabaseName(file);
        archive->Open();
        return *archive;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        // The tests insert documents 1 and 2 by hand; a counter that starts at 20 keeps the
        // numbers of appended documents clear of them.
        m_db->exec(QStringLiteral("UPDATE IDENTNO SET NEXTID = 20 WHERE IDNAME = 'DOCID'"));
        // The two types differ in what the tests need: "Brief" brings the extension doc and kind
        // D, "Notiz" has no extension and kind O and so stands for documents without a file.
        addType(QStringLiteral("Brief"), QStringLiteral("doc"), QStringLiteral("D"));
        addType(QStringLiteral("Notiz"), QString(), QStringLiteral("O"));
    }
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        // The flag belongs to the program and not to the archive, so a test that sets it would
        // otherwise pass administrator rights on to the next one.
        program().AdminLevelActive = false;
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- Opening

    void testOpenNeedsTheTypeDatabase() {
        // The plain class is enough here, and SetApplDatabase is left out on purpose: a valid
        // connection file alone must not be enough to open.
        TVxArchive archive;
        archive.SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        try {
            archive.Open();
            QFAIL("no error");
        } catch (const Exception& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Entwickler: Anwendungsdatenbank ist nicht zugeordnet"));
        }
        // The refused opening must not leave a connection behind.
        QVERIFY(!archive.IsConnected());
    }

    void testOpenReadsListsOptionsAndTimer() {
        // One list file has to be there before the opening, which reads it; the others stay away
        // so that the error log entry can be checked in the same run.
        WritePickListFile({QStringLiteral("Anruf"), QStringLiteral("Termin")},
                          m_common + QStringLiteral("todotype.itm"));
        m_db->exec(QStringLiteral("INSERT INTO DBOPTION (OPTNAME, OPTVALUE) VALUES "
                                  "('Document.DefaultDocNumber', 'A-{Nr}')"));
        m_config->TodoTimerInterval = 5;
        m_config->TimerFistInterval = 60000;
        int captionChanges = 0;
        // Built by hand instead of through openArchive(), because the handlers have to be in place
        // before the opening: the first caption change happens during it and would be missed.
        m_archive = std::make_unique<TestArchive>();
        m_archive->OnCaptionChange = [&](QObject*) { ++captionChanges; };
        m_archive->OnTodoPopup = [](VxDataSet&) {};
        openOn(*m_archive);
        QCOMPARE(m_archive->Caption(), QStringLiteral("archive.vxcs"));
        QCOMPARE(captionChanges, 1);
        QCOMPARE(m_archive->DocTableSource(), dtsDocument);
        QCOMPARE(m_archive->TodoTypeList(), (QStringList{"Anruf", "Termin"}));
        // The other two lists are missing.
        QVERIFY(errorLog().contains(
            QStringLiteral("Fehler beim Lesen der Auswahllisten todo* aus ") + m_common));
        // The option was written to the table DBOPTION and is read back from the program's
        // configuration, so opening an archive changes settings that code outside the archive
        // sees.
        QCOMPARE(program().Configuration()->DefaultDocNumber, QStringLiteral("A-{Nr}"));
        QVERIFY(m_archive->TodoTimer() && m_archive->TodoTimer()->isActive());
        QCOMPARE(m_archive->TodoTimer()->interval(), 60000);
        QVERIFY(m_archive->Close());
        QVERIFY(!m_archive->TodoTimer());
        QCOMPARE(captionChanges, 2);
    }

    void testOldArchiveFormatIsRecognised() {
        // The name DOCUMENT by itself does not make an archive an old one. The second archive
        // below is not opened, so its answer has to come from the database name with its ending
        // .DB.
        QCOMPARE(openArchive(QStringLiteral("DOCUMENT")).IsCurrentArchiveFormat(), true);
        TVxArchive old;
        old.SetDatabaseName(QStringLiteral("C:\\Archiv\\DOCUMENT.DB"));
        QVERIFY(!old.IsCurrentArchiveFormat());
    }

    // ---- Posting

    void testNewDocumentIsStamped() {
        // The number runs through three steps: the template "{Jahr}-", the handler's replacement
        // to "2026x-", and the upper-casing to "2026X-". The small x is there to make the last
        // step visible, which has to happen although NoUppercase is set.
        m_config->CreateDocNumber = true;
        m_config->DefaultDocNumber = QStringLiteral("{Jahr}-");
        m_config->NoUppercase = true;
        openArchive();
        int created = 0;
        m_archive->OnCreateNewDocument = [&](QObject*) { ++created; };
        m_archive->OnConvertCmdStr = [](QObject*, const QString& Src, QString& Value) {
            Value = QString(Src).replace(QStringLiteral("{Jahr}"), QStringLiteral("2026x"));
        };
        query().Append();
        // The test sets nothing but the type. "Notiz" has kind O and no extension, so the post
        // itself has to fill in DOCTYPE and the fixed text in FILENAME.
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        query().Post();
        QCOMPARE(field(QStringLiteral("DOCTYPE")).AsString(), QStringLiteral("O"));
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(),
                 QStringLiteral("(internes Dokument)"));
        QCOMPARE(field(QStringLiteral("DOCNO")).AsString(), QStringLiteral("2026X-"));
        const QString guid = field(QStringLiteral("DOCGUID")).AsString();
        // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(guid.size(), 38);
        QCOMPARE(guid, guid.toUpper());
        QVERIFY(guid.startsWith(u'{') && guid.endsWith(u'}'));
        QCOMPARE(created, 1);

        // Transfer mode keeps a brought kind and announces nothing.
        m_archive->BeginTransferMode();
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        // The type "Notiz" stands for O, so a W after the post can only be the value brought
        // along.
        field(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("W"));
        query().Post();
        // Ended before the checks, so the mode does not reach beyond the one post it is meant for.
        m_archive->EndTransferMode();
        QCOMPARE(field(QStringLiteral("DOCTYPE")).AsString(), QStringLiteral("W"));
        QCOMPARE(created, 1);
    }

    // The counterpart to the generated number: here the user types it into an existing document.
    // NoUppercase is set again, and the value is read from the table, so the upper-casing must
    // reach the database and not just the field.
    void testTypedDocNumberIsUpperCased() {
        m_config->NoUppercase = true;
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"));
        openArchive();
        query().Edit();
        field(QStringLiteral("DOCNO")).SetAsString(QStringLiteral("ab-12"));
        query().Post();
        QCOMPARE(stored(QStringLiteral("SELECT DOCNO FROM DOCUMENT WHERE DOCID = 1")).toString(),
                 QStringLiteral("AB-12"));
    }

    void testAutomaticFileNameTakesItsExtension_data() {
        // What follows "[automatisch]" counts as the extension if it starts with a dot and holds
        // neither a separator nor two dots in a row. So ".tar.gz" is kept whole, while "..pdf" is
        // dropped and the type's ".doc" is used.
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension given") << "[automatisch].pdf"
                                         << "brief.pdf";
        QTest::newRow("the type's") << "[automatisch]"
                                    << "brief.doc";
        // The test creates brief.txt beforehand, so the name for this row is taken and gets the
        // number 1 before its extension.
        QTest::newRow("taken name") << "[automatisch].txt"
                                    << "brief1.txt";
        QTest::newRow("two dots") << "[automatisch].tar.gz"
                                  << "brief.tar.gz";
        // What is no extension counts as nothing: the type's extension.
        QTest::newRow("folders up") << "[automatisch]/../../x.pdf"
                                    << "brief.doc";
        QTest::newRow("folders up with backslashes") << "[automatisch]\\..\\x.pdf"
                                                     << "brief.doc";
        QTest::newRow("separator in the extension") << "[automatisch].pdf/x"
                                                    << "brief.doc";
        QTest::newRow("parent dots") << "[automatisch]..pdf"
                                     << "brief.doc";
        QTest::newRow("no dot") << "[automatisch]pdf"
                                << "brief.doc";
        QTest::newRow("lone dot") << "[automatisch]."
                                  << "brief.doc";
    }
    void testAutomaticFileNameTakesItsExtension() {
        QFETCH(QString, placeholder);
        QFETCH(QString, expected);
        const QString folder = m_dir.filePath(QStringLiteral("dokumente"));
        // Has to exist before the post, which looks for a free name; its extension concerns the
        // ".txt" row alone.
        QVERIFY(vxtest::writeFile(folder + QStringLiteral("/brief.txt"), "belegt"));
        openArchive().newFileName = folder + QStringLiteral("/brief");
        // This document leaves FILENAME as the append filled it, so the placeholder the archive
        // sets by itself goes through a post too; the second document brings the row's own
        // placeholder.
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        query().Post(); // AfterInsert put "[automatisch]"
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        field(QStringLiteral("FILENAME")).SetAsString(placeholder);
        query().Post();
        const QString name = field(QStringLiteral("FILENAME")).AsString();
        // The file name alone would not show that "/../../" had led out of the folder, so the
        // start of the path is checked separately.
        QVERIFY2(name.startsWith(folder + u'/'), qPrintable(name));
        QCOMPARE(QFileInfo(name).fileName(), expected);
    }

    void testChangedTypeAndLockingState_data() {
        // A column of type int, since the test data needs a type that Qt knows; the test turns it
        // back into a TModalResult.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("storedState");
        QTest::newRow("keeps the lock") << int(mrYes) << "Erledigt";
        QTest::newRow("takes it back") << int(mrNo) << "offen";
    }
    void testChangedTypeAndLockingState() {
        QFETCH(int, answer);
        QFETCH(QString, storedState);
        // A rule is the state in small letters, an equals sign and the locked actions, enclosed by
        // dots. The document gets "Erledigt" with a capital, so the match must not depend on case.
        m_config->LockedDocuments = {QStringLiteral("erledigt=.acthiddendoceditatt.")};
        // Were the owner allowed to unlock, anna could undo the state herself, and there would be
        // no reason for the question.
        m_config->AllowOwnerToUnlock = false;
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"), QStringLiteral("offen"));
        openArchive();
        query().Edit();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        field(QStringLiteral("STATE")).SetAsString(QStringLiteral("Erledigt"));
        // The question comes up inside Post(), so its answer has to be waiting before the call.
        vxtest::scriptedUi().answerNext(TModalResult(answer));
        query().Post();
        QVERIFY(vxtest::scriptedUi().shownTexts().value(0).startsWith(QStringLiteral(
            "Mit dem Status \"Erledigt\" sperren Sie den Datensatz. Sie haben aber keine "
            "Berechtigung, die Sperre wieder aufzuheben.")));
        // With mrYes the new state is stored. With mrNo the state goes back to "offen", but the
        // post is not given up, as the changed type in the next check shows.
        QCOMPARE(stored(QStringLiteral("SELECT STATE FROM DOCUMENT")).toString(), storedState);
        QCOMPARE(stored(QStringLiteral("SELECT DOCTYPE FROM DOCUMENT")).toString(),
                 QStringLiteral("O"));
    }

    // A state that the user could not unlock again cannot be changed.
    void testLockedStateIsReadOnlyWhileEdited() {
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.acthiddendoceditstate.")};
        m_config->AllowOwnerToUnlock = false;
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"), QStringLiteral("Gesperrt"));
        openArchive();
        query().Edit();
        // The lock follows from the state the record has when the edit begins, not from one typed
        // in later.
        QVERIFY(field(QStringLiteral("STATE")).ReadOnly());
        // Writing to the locked field must raise an error; a silently ignored value would look to
        // the user like a saved one.
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError, field(QStringLiteral("STATE")).SetAsString(QStringLiteral("offen")));
        query().Cancel();
        // An appended record has no locked state yet, so the field has to be open again even
        // though the record shown before it was locked.
        query().Append();
        QVERIFY(!field(QStringLiteral("STATE")).ReadOnly());
        query().Cancel();
        // Set between two edits, because the administrator's right has to show at the next Edit()
        // without opening the archive again.
        program().AdminLevelActive = true;
        query().Edit();
        QVERIFY(!field(QStringLiteral("STATE")).ReadOnly());
        query().Cancel();
    }

    void testFileFollowsChangedAttributes() {
        // These two settings let the archive choose the file name itself for a file that already
        // exists. Without them the changed NAME would be no reason for a move.
        m_config->DefaultForExistingFile = true;
        m_config->AllowEditFilename = false;
        const QString oldFile = m_dir.filePath(QStringLiteral("alt/brief.doc"));
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        // A read-only file is the harder case: it has to be moved all the same and still be
        // read-only under its new name.
        SetFileReadOnly(oldFile, true);
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"), QString(), oldFile);
        openArchive().newFileName = m_dir.filePath(QStringLiteral("neu/kunde"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("neu")));
        QStringList ignored;
        m_archive->DirWatchAddIgnoredFile = [&](QObject*, const QString& file) { ignored << file; };
        query().Edit();
        // The changed attribute triggers the move. The target comes from TestArchive: "neu/kunde"
        // with the old file's extension gives "neu/kunde.doc".
        field(QStringLiteral("NAME")).SetAsString(QStringLiteral("Kunde"));
        query().Post();
        const QString newFile = m_dir.filePath(QStringLiteral("neu/kunde.doc"));
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCUMENT")).toString(), newFile);
        QVERIFY(!QFile::exists(oldFile));
        QCOMPARE(vxtest::fileContent(newFile), QByteArray("inhalt"));
        QVERIFY(IsFileReadOnly(newFile));
        // The folder watch has to be told of the new name, or it could take the archive's own move
        // for a file that arrived from outside.
        QCOMPARE(ignored, QStringList{newFile});
        QCOMPARE(m_archive->protocol,
                 QStringList{"Datei wurde wegen Attributänderung umbenannt/verschoben"});
        // Some systems refuse to delete a read-only file, which would keep the temporary folder
        // from being removed.
        SetFileReadOnly(newFile, false);
    }

    // The file is moved before the record is written, so an update refused by the database leaves
    // a file under a name that no record has. The post has to move it back before it passes the
    // error on.
    void testFailedPostPutsTheFileBack() {
        m_config->DefaultForExistingFile = true;
        m_config->AllowEditFilename = false;
        const QString oldFile = m_dir.filePath(QStringLiteral("alt/brief.doc"));
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"), QString(), oldFile);
        openArchive().newFileName = m_dir.filePath(QStringLiteral("kunde"));
        // A second row with the key the post will want: the update fails.
        m_db->exec(QStringLiteral("CREATE UNIQUE INDEX NAMEUNIQUE ON DOCUMENT (NAME)"));
        addDocument(2, QStringLiteral("Kunde"), QStringLiteral("anna"));
        query().Edit();
        // Document 2 already holds "Kunde", so this value breaks the unique index when the update
        // runs, not earlier in the checks of the post.
        field(QStringLiteral("NAME")).SetAsString(QStringLiteral("Kunde"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query().Post());
        QVERIFY(QFile::exists(oldFile));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("kunde.doc"))));
        // The field must name the old file again while the record is still being edited; otherwise
        // a second attempt would look for the file where it no longer is.
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(), oldFile);
        query().Cancel();
    }

    // Steps of the post after the move that fail for other reasons than the
    // database: the file goes back as well, so file and record agree.
    void testLaterFailurePutsTheFileBack_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message"); // of the error that ends the post; empty: an abort
        // The @ stands for the folder in m_common, which the test puts in when it compares. Qt
        // Test calls this data function before init(), so the folder for the row is not yet known
        // here.
        QTest::newRow("pick list cannot be written") << "pick list"
                                                     << "In \"@CATEGORY.itm\" konnte nicht "
                                                        "geschrieben werden.";
        QTest::newRow("handler raises") << "error"
                                        << "Stempel fehlt";
        QTest::newRow("handler aborts") << "abort"
                                        << "";
    }
    void testLaterFailurePutsTheFileBack() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        m_config->DefaultForExistingFile = true;
        m_config->AllowEditFilename = false;
        QDir folder(m_dir.filePath(QStringLiteral("spaeter")));
        // The rows share m_dir, so files of the row before have to go first. For a folder that
        // does not exist yet, the call returns true as well.
        QVERIFY(folder.removeRecursively());
        const QString oldFile = folder.filePath(QStringLiteral("alt/brief.doc"));
        const QString newFile = folder.filePath(QStringLiteral("kunde.doc"));
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"), QString(), oldFile);
        if (failure == QLatin1String("pick list")) {
            // The list is kept in a file, and a folder stands where it is written.
            m_db->exec(QStringLiteral("UPDATE DOCFLD SET GLOBALLIST = 'T' WHERE FIELDNAME = "
                                      "'CATEGORY'"));
            // CATEGORY is given a list of its own, so a new value such as "Angebot" makes the post
            // write CATEGORY.itm, and that cannot succeed on a folder.
            QVERIFY(QDir().mkpath(m_common + QStringLiteral("CATEGORY.itm")));
        }
        openArchive().newFileName = folder.filePath(QStringLiteral("kunde"));
        // Both handlers run after the file was moved, as the check of ignored below proves, so
        // they stand for failures late in the post.
        if (failure == QLatin1String("error"))
            m_archive->BeforePostDocument = [](VxDataSet&) {
                throw Exception(QStringLiteral("Stempel fehlt"));
            };
        else if (failure == QLatin1String("abort"))
            m_archive->BeforePostDocument = [](VxDataSet&) { Abort(); };
        QStringList ignored;
        m_archive->DirWatchAddIgnoredFile = [&](QObject*, const QString& file) { ignored << file; };
        query().Edit();
        field(QStringLiteral("NAME")).SetAsString(QStringLiteral("Kunde"));
        field(QStringLiteral("CATEGORY")).SetAsString(QStringLiteral("Angebot"));
        try {
            query().Post();
            QFAIL("the post went through");
        } catch (const EAbort&) {
            // An abort is caught ahead of the general errors and has no text to compare, so it is
            // accepted just for the row with an empty message.
            QVERIFY(message.isEmpty());
        } catch (const Exception& error) {
            // message is this run's own copy of the test data, so replacing the @ in place does
            // not touch the row.
            QCOMPARE(error.message(), message.replace(u'@', m_common));
        }
        QCOMPARE(ignored, QStringList{newFile}); // the file did move
        // The content is compared too, so an empty file created at the old place would not pass as
        // the one put back.
        QCOMPARE(vxtest::fileContent(oldFile), QByteArray("inhalt"));
        QVERIFY(!QFileInfo::exists(newFile));
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(), oldFile);
        query().Cancel();
        // Cancel() drops the edit. Afterwards table and field have to name the old file, so
        // nothing of the failed move is left in either.
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCUMENT")).toString(), oldFile);
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(), oldFile);
    }

    // ---- Two users changing the same document

    void testTwoUsersPostTheSameDocument_data() {
        // With "0" a post looks for the row by the old values of the columns it changes, so a
        // column that somebody else changed meanwhile makes it find none. The other values, and a
        // missing key, let the last post win.
        QTest::addColumn<QString>("setUpdateCriteria"); // empty: the key is missing
        QTest::addColumn<QString>("firstField");
        QTest::addColumn<QString>("secondField");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("0: same column") << "0"
                                        << "NAME"
                                        << "NAME" << true;
        // Anna changes NAME and Bert PROJECT. Bert's post compares the old value of PROJECT alone,
        // which is still as he read it, so both changes are kept.
        QTest::newRow("0: different columns") << "0"
                                              << "NAME"
                                              << "PROJECT" << false;
        // In SQL a comparison with = matches no row when the old value is NULL. Anna's post has to
        // succeed in spite of that, and Bert's has to fail because the column is no longer NULL.
        QTest::newRow("0: same column, NULL before") << "0"
                                                     << "PROJECT"
                                                     << "PROJECT" << true;
        QTest::newRow("1: last writer wins") << "1"
                                             << "NAME"
                                             << "NAME" << false;
        QTest::newRow("2: last writer wins") << "2"
                                             << "NAME"
                                             << "NAME" << false;
        QTest::newRow("no key: last writer wins") << ""
                                                  << "NAME"
                                                  << "NAME" << false;
    }
    // Anna and Bert read the same document (PROJECT empty); Anna posts first.
    void testTwoUsersPostTheSameDocument() {
        QFETCH(QString, setUpdateCriteria);
        QFETCH(QString, firstField);
        QFETCH(QString, secondField);
        QFETCH(bool, conflict);
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"));
        // As every posted document has one: a missing one is drawn by each post.
        m_db->exec(QStringLiteral("UPDATE DOCUMENT SET DOCGUID = ?"),
                   {QStringLiteral("{0E6A4C2B-7C1F-4E2B-9D3A-5B8F1C2D3E4F}")});
        // Anna's archive goes into m_archive and is released by cleanup(); Bert's is local and
        // ends with the test, so both are gone before the type database.
        TestArchive& anna = openAs(QStringLiteral("anna"), setUpdateCriteria, m_archive);
        std::unique_ptr<TestArchive> bertsArchive;
        TestArchive& bert = openAs(QStringLiteral("bert"), setUpdateCriteria, bertsArchive);
        // Opening without the key has to give the same as "1" and "2": true for every value of the
        // test data but "0".
        QCOMPARE(bert.UpdateCriteria(), setUpdateCriteria != QLatin1String("0"));
        // Both have to be in edit mode before the first post, so that Bert's dataset still holds
        // the values from before Anna's change.
        for (TestArchive* archive : {&anna, &bert}) {
            archive->SelectDocuments(QStringLiteral("WHERE DOCID = 1"));
            archive->QueryDoc()->Edit();
        }
        anna.QueryDoc()->FieldByName(firstField).SetAsString(QStringLiteral("von Anna"));
        bert.QueryDoc()->FieldByName(secondField).SetAsString(QStringLiteral("von Bert"));
        anna.QueryDoc()->Post();
        const auto storedField = [this](const QString& name) {
            return stored(QStringLiteral("SELECT %1 FROM DOCUMENT WHERE DOCID = 1").arg(name))
                .toString();
        };
        if (conflict) {
            try {
                bert.QueryDoc()->Post();
                QFAIL("the second post went through");
            } catch (const EDatabaseError& error) {
                QCOMPARE(error.message(), QStringLiteral("Der Datensatz wurde nicht gefunden. Ein "
                                                         "anderer Benutzer hat ihn geändert oder "
                                                         "gelöscht."));
            }
            // Bert's refused post must not have written anything over Anna's value.
            QCOMPARE(storedField(firstField), QStringLiteral("von Anna"));
            // Bert keeps what he typed, to compare or post again after a refresh.
            QCOMPARE(bert.QueryDoc()->State(), DataSetState::dsEdit);
            QCOMPARE(bert.QueryDoc()->FieldByName(secondField).AsString(),
                     QStringLiteral("von Bert"));
            bert.QueryDoc()->Cancel();
        } else {
            bert.QueryDoc()->Post();
            QCOMPARE(storedField(secondField), QStringLiteral("von Bert"));
            // In the same column Bert's text has replaced Anna's, so hers can be checked only when
            // the two changed different ones.
            if (firstField != secondField)
                QCOMPARE(storedField(firstField), QStringLiteral("von Anna"));
        }
    }

    void testAfterPostRunsTheTypesCommand() {
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        // Saves a command for the type "Brief" first; the event that starts it is then written
        // straight into the command table.
        QVERIFY(m_types->SaveApplCmd(QStringLiteral("Brief"), QStringLiteral("Stempeln"),
                                     QStringLiteral("Stempeln"), QString(), false, true, QString(),
                                     {}, false));
        VxDataSet& commands = *m_types->TableApplCmd();
        // Edit() works on the current row, so the cursor has to stand on the new command before
        // its event is set.
        QVERIFY(commands.Locate(QStringLiteral("CMDNAME"), {QStringLiteral("Stempeln")}));
        commands.Edit();
        commands.FieldByName(QStringLiteral("EXECEVENT"))
            .SetAsString(QStringLiteral("AfterPostNewDoc"));
        commands.Post();
        openArchive();
        // The names of the commands run, in order. The archive hands the command to a handler, so
        // the test sees the call without any program being started.
        QStringList run;
        int posted = 0;
        m_archive->OnExecuteCommand = [&](QObject*, const QString& name) { run << name; };
        m_archive->AfterPostDocument = [&](VxDataSet&) { ++posted; };
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        query().Post();
        query().Edit();
        field(QStringLiteral("NAME")).SetAsString(QStringLiteral("geändert"));
        query().Post();
        QCOMPARE(run, QStringList{"Stempeln"}); // no command for a changed document
        // The handler runs for the new and for the changed document, while the command's event
        // AfterPostNewDoc stands for the new one alone.
        QCOMPARE(posted, 2);
    }

    void testAccessRightsOnlyWhenChanged() {
        // Has to be set before the opening here; UseAccessRights() then confirms that the archive
        // works with rights at all, without which an empty list of calls would prove nothing.
        m_config->DefineAccessRights = true;
        const QString file = m_dir.filePath(QStringLiteral("rechte.doc"));
        QVERIFY(vxtest::writeFile(file, "x"));
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("anna"), QString(), file);
        m_db->exec(QStringLiteral("UPDATE DOCUMENT SET ACCESSRIGHTS = 'anna:rw'"));
        openArchive();
        QVERIFY(m_archive->UseAccessRights());
        QStringList applied;
        m_archive->OnSetFileAccessRights = [&](QObject*, const QString& f, const QString& rights,
                                               const QString& owner) {
            applied << f + u'|' + rights + u'|' + owner;
        };
        query().Edit();
        field(QStringLiteral("NAME")).SetAsString(QStringLiteral("x"));
        query().Post();
        // The record does have rights, but this post changed the name alone. Setting the rights on
        // the file again would be needless work.
        QVERIFY(applied.isEmpty());
        query().Edit();
        field(QStringLiteral("ACCESSRIGHTS")).SetAsString(QStringLiteral("anna:r"));
        query().Post();
        QCOMPARE(applied, QStringList{file + QStringLiteral("|anna:r|anna")});
        // A new document's rights wait for its file.
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        field(QStringLiteral("ACCESSRIGHTS")).SetAsString(QStringLiteral("bert:rw"));
        query().Post();
        // The rights are noted as pending instead of being set, and the number of calls stays at 1
        // from the post before.
        QVERIFY(m_archive->AccessRightsPending());
        QCOMPARE(applied.size(), 1);
    }

    // ---- Access rules

    void testAccessRules_data() {
        // The letters of expected follow the order of the five questions. For "locked attributes",
        // FFTFT means: state and attributes closed, file open, no recovery, delete allowed.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("protectedAction");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("disallow"); // DisallowEditAll and DisallowDeleteAll
        QTest::addColumn<bool>("ownerUnlocks");
        // CanEditDocState, CanEditDocAttributes, CanEditDocFile, CanRecoverDoc, CanDeleteDoc
        QTest::addColumn<QString>("expected");
        const QString none;
        QTest::newRow("free") << "bert" << false << "offen" << none << false << false << false
                              << "TTTTT";
        // Administrator rights do not lift a lock on deleting: the last letter stays F. For the
        // state "Gesperrt" they give back just the change of the state, as for an owner who may
        // unlock.
        QTest::newRow("done locks delete for everybody")
            << "anna" << true << "Erledigt" << none << false << false << false << "TTTTF";
        QTest::newRow("locked attributes")
            << "anna" << false << "Gesperrt" << none << false << false << false << "FFTFT";
        QTest::newRow("owner may unlock")
            << "anna" << false << "Gesperrt" << none << false << false << true << "TFTFT";
        QTest::newRow("administrator unlocks")
            << "bert" << true << "Gesperrt" << none << false << false << false << "TFTFT";
        QTest::newRow("delete protected") << "anna" << false << "offen"
                                          << "ActDocDelete" << false << false << false << "TTTTF";
        // Protecting the file action closes deletion as well as editing the file, so the row has
        // two F and not one.
        QTest::newRow("file protected")
            << "anna" << false << "offen"
            << "ActHiddenDocEditFile" << false << false << false << "TTFTF";
        // Among archived documents the state can still be changed and the document recovered;
        // attributes, file and deletion are closed even to the owner.
        QTest::newRow("archived documents shown")
            << "anna" << false << "offen" << none << true << false << false << "TFFTF";
        QTest::newRow("others' documents")
            << "bert" << false << "offen" << none << false << true << false << "TFFFF";
        // The owner is written in capitals here, so the comparison with the user's name must not
        // depend on case.
        QTest::newRow("own documents")
            << "ANNA" << false << "offen" << none << false << true << false << "TTTTT";
        QTest::newRow("administrator, others'")
            << "bert" << true << "offen" << none << false << true << false << "TTTTT";
    }
    void testAccessRules() {
        QFETCH(QString, owner);
        QFETCH(bool, admin);
        QFETCH(QString, state);
        QFETCH(QString, protectedAction);
        QFETCH(bool, archived);
        QFETCH(bool, disallow);
        QFETCH(bool, ownerUnlocks);
        QFETCH(QString, expected);
        // Two rules at once, so each row also shows that a document is judged by the rule for its
        // own state.
        m_config->LockedDocuments = {QStringLiteral("erledigt=.actdocdelete."),
                                     QStringLiteral("gesperrt=.acthiddendoceditatt.")};
        m_config->AllowEditAll = !disallow;
        m_config->AllowDeleteAll = !disallow;
        m_config->AllowOwnerToUnlock = ownerUnlocks;
        program().AdminLevelActive = admin;
        addDocument(1, QStringLiteral("Brief"), owner, state);
        openArchive();
        // Answers for the exact name in the row, so a question about another action is told that
        // it is not protected.
        m_archive->OnGetActionProtect = [&](QObject*, const QString& action, bool& isProtected) {
            isProtected = action == protectedAction;
        };
        showDocument(1);
        // The table source is switched after the document was selected, so the answers have to
        // follow the source now set and not the one at opening.
        if (archived)
            m_archive->SetDocTableSource(dtsDocArchive);
        const auto flag = [](bool value) { return value ? u'T' : u'F'; };
        // The first letter is wrapped in a QString so that + appends characters; two plain
        // char16_t values would be added as numbers.
        const QString actual = QString(flag(m_archive->CanEditDocState())) +
                               flag(m_archive->CanEditDocAttributes()) +
                               flag(m_archive->CanEditDocFile()) +
                               flag(m_archive->CanRecoverDoc()) + flag(m_archive->CanDeleteDoc());
        QCOMPARE(actual, expected);
    }

    void testActionLocks_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("locked");
        QTest::newRow("named action") << QStringList{"ActDocDelete"} << "Erledigt" << true;
        // One locked action among those asked for is enough, and the state is found in capitals
        // too.
        QTest::newRow("one of two")
            << QStringList{"ActHiddenDocEditFile", "ActDocDelete"} << "ERLEDIGT" << true;
        QTest::newRow("other action") << QStringList{"ActHiddenDocEditAtt"} << "Erledigt" << false;
        // The dots around the names in the rule prevent a partial match: ".actdocdelete." does not
        // contain ".actdoc.".
        QTest::newRow("part of a name") << QStringList{"ActDoc"} << "Erledigt" << false;
        QTest::newRow("other state") << QStringList{"ActDocDelete"} << "offen" << false;
    }
    void testActionLocks() {
        QFETCH(QStringList, actions);
        QFETCH(QString, state);
        QFETCH(bool, locked);
        m_config->LockedDocuments = {
            QStringLiteral("erledigt=.actdocdelete.acthiddendoceditfile.")};
        // Called on the class with no archive open, so the answer depends on the arguments and the
        // configured rules alone.
        QCOMPARE(TVxArchive::IsActionLocked(actions, state), locked);
        // With no rules left, even the combination that was locked a moment ago has to be free.
        m_config->LockedDocuments.clear();
        QVERIFY(!TVxArchive::IsActionLocked(actions, state));
    }

    // ---- Deleting

    void testRefusedDeleteKeepsEverything() {
        m_config->LockedDocuments = {QStringLiteral("erledigt=.actdocdelete.")};
        addDocument(1, QStringLiteral("Vertrag"), QStringLiteral("anna"),
                    QStringLiteral("Erledigt"));
        openArchive();
        vxtest::scriptedUi().answerNext(mrOk);
        // The refusal ends as an abort after the message was shown, so the caller learns that
        // nothing was deleted and has no second error to show.
        QVERIFY_THROWS_EXCEPTION(EAbort, query().Delete());
        QVERIFY(vxtest::scriptedUi().shownTexts().value(0).startsWith(QStringLiteral(
            "'Vertrag' wurde nicht gelöscht, weil Sie nicht die Berechtigung zum Löschen dieses "
            "Dokument haben.")));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt(), 1);
    }

    void testDeleteTakesTheDocumentsRows_data() {
        QTest::addColumn<bool>("deleteFails");
        QTest::newRow("deleted") << false;
        QTest::newRow("delete fails") << true;
    }
    // The document and its rows in the four other tables go together or stay together. The failing
    // case proves that the deletes already done are taken back.
    void testDeleteTakesTheDocumentsRows() {
        QFETCH(bool, deleteFails);
        addDocument(1, QStringLiteral("Vertrag"), QStringLiteral("anna"));
        // Each text is the rest of an INSERT statement and gives document 1 one row in that table,
        // so every count below is either 1 or 0.
        for (const char* row :
             {"TODO (DOCID, TODOID) VALUES (1, 1)", "DOCVERS (DOCID, DOCVERS) VALUES (1, 1)",
              "DOCPRTCL (DOCID) VALUES (1)", "DOCBLOBS (DOCID) VALUES (1)"})
            m_db->exec(QStringLiteral("INSERT INTO ") + QLatin1String(row));
        openArchive();
        // The trigger has two spellings, because MariaDB raises an error with SIGNAL and SQLite
        // with RAISE.
        if (deleteFails) {
            // The record's own delete fails after its rows were deleted.
            m_db->exec(vxtest::testEngine() == DbEngine::MariaDB
                           ? QStringLiteral("CREATE TRIGGER NODELETE BEFORE DELETE ON DOCUMENT FOR "
                                            "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                            "'nein'")
                           : QStringLiteral("CREATE TRIGGER NODELETE BEFORE DELETE ON DOCUMENT "
                                            "BEGIN SELECT RAISE(ABORT, 'nein'); END"));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, query().Delete());
        } else {
            query().Delete();
        }
        const int left = deleteFails ? 1 : 0;
        for (const char* table : {"DOCUMENT", "TODO", "DOCVERS", "DOCPRTCL", "DOCBLOBS"})
            QCOMPARE(
                stored(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(),
                left);
        // Checked for both rows: a transaction left open after the failure would take later,
        // unrelated changes into it.
        QVERIFY(!m_archive->Connection()->inTransaction());
        // The entry is expected for the failing row too, so finding it in the log does not prove
        // that the document is gone.
        QVERIFY(errorLog().contains(QStringLiteral("Dokument \"1\" gelöscht")));
    }

    // ---- The current document

    void testMailAttributesAndCommands() {
        // The three settings cover the three cases: a field that exists, a name that is no field,
        // and none set. The last two give an empty text, and the wrong name is written to the
        // error log as well.
        m_config->FieldTo = QStringLiteral("NAME");
        m_config->FieldFrom = QStringLiteral("NOSUCH");
        m_config->FieldSubject.clear();
        addDocument(1, QStringLiteral("kunde@example.org"), QStringLiteral("anna"));
        openArchive();
        // The attribute is asked for as "TO", "Subject" and "from", so its name is recognised in
        // different spellings of case.
        QCOMPARE(m_archive->GetEMailAttribute(QStringLiteral("TO")),
                 QStringLiteral("kunde@example.org"));
        QCOMPARE(m_archive->GetEMailAttribute(QStringLiteral("Subject")), QString());
        QCOMPARE(m_archive->GetEMailAttribute(QStringLiteral("from")), QString());
        QVERIFY(
            errorLog().contains(QStringLiteral("GetEMailAttribute: invalide FieldName = NOSUCH")));
        QCOMPARE(m_archive->GetCurrDocType(), dctFile);

        // The type database has a current row of its own. Moving it to "Notiz" while the document
        // is a "Brief" makes the two disagree, and moving it back makes them match again.
        QVERIFY(m_types->LocateApplName(QStringLiteral("Notiz")));
        QVERIFY(!m_archive->ApplMatchesCurrDoc());
        // Opening is offered even when the types disagree, but a named command belongs to a type
        // and is refused then.
        QVERIFY(m_archive->IsCmdAvailable(ackOpen, QStringLiteral("open")));
        QVERIFY(!m_archive->IsCmdAvailable(ackNamed, QStringLiteral("Stempeln")));
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        QVERIFY(m_archive->ApplMatchesCurrDoc());
        // Once the types match, the archive has to give the same answer as the type database,
        // whatever that answer is.
        QCOMPARE(m_archive->IsCmdAvailable(ackNamed, QStringLiteral("Stempeln")),
                 m_types->IsCmdAvailable(ackNamed, QStringLiteral("Stempeln")));
        // The type names are APPLNAME's list.
        QCOMPARE(m_archive->GetPickListItems(QStringLiteral("APPLNAME")), m_types->ApplNames());
        QVERIFY(m_types->ApplNames().contains(QStringLiteral("Notiz")));
    }
};

VX_TEST_MAIN(TestVxArchive)
#include "tst_VxArchive.moc"
