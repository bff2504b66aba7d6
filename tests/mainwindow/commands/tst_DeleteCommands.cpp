/*
 * Runs the delete, archive, recover and version commands of DeleteCommands against an SQLite
 * archive of twelve letters, with the dialogs and the document-type runtime replaced by recording
 * fakes. A test first changes the databases by plain SQL where it needs to, then calls start,
 * selects documents and runs a command. Results are read back from the database file, the file
 * system, the trash folder, the fakes' records and the scripted user interface. init builds a new
 * case folder for every test row, and cleanup stops the case and resets the program-wide state
 * that the next row would otherwise inherit.
 */
#include "mainwindow/commands/DeleteCommands.h"

#include "CommandsFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// The delete dialog answers as set and records how it was asked; the version
// dialog records its calls.
class FakeRecordEntry : public RecordEntryServices {
public:
    // The values are the modal result, the tick for deleting the files and the tick for confirming
    // each document, in the order in which runDelete fills them.
    DeleteFileAnswer answer{mrYes, false, false};
    // Makes both delete dialogs raise before they record anything, so a failed dialog leaves no
    // entry in asked.
    bool failDialog = false;
    // One entry for each dialog shown: "one name|file|box|question" for a single record, "many
    // count|box" for several. Comparing the whole list also proves how often the user was asked.
    QStringList asked;
    // Written by the version dialog through its owner, so the record is still there when the
    // command has already destroyed the dialog.
    QStringList versionCalls;
    bool appendFails = false;

    // Read at the moment of the call, so a test may set it after start and before it runs the
    // command.
    bool editorShowing = false;
    bool RecordEditorShowing() const override { return editorShowing; }
    bool HasDeleteFileDialog() const override { return true; }
    DeleteFileAnswer ExecuteDeleteOne(const QString& Name, const QString& FileName,
                                      bool FilesBoxEnabled, const QString& Question) override {
        if (failDialog)
            throw Exception(QStringLiteral("Dialog kaputt"));
        // Only the bare file name is kept, because the folder is a temporary one with a new path
        // in each case. Passing the strings in one arg call fills the places in a single pass, so
        // a "%" inside a name is not taken for another place.
        asked << QStringLiteral("one %1|%2|%3|%4")
                     .arg(Name, QFileInfo(FileName).fileName(),
                          FilesBoxEnabled ? QStringLiteral("box") : QStringLiteral("no box"),
                          Question);
        return answer;
    }
    DeleteFileAnswer ExecuteDeleteMany(int Count, bool FilesBoxEnabled) override {
        if (failDialog)
            throw Exception(QStringLiteral("Dialog kaputt"));
        asked << QStringLiteral("many %1|%2")
                     .arg(Count)
                     .arg(FilesBoxEnabled ? QStringLiteral("box") : QStringLiteral("no box"));
        return answer;
    }

    // Keeps a reference to the fake that made it, which must outlive it. The command owns the
    // dialog through the unique_ptr, while m_entry keeps the fake alive until the next start
    // replaces it.
    class Dialog : public DocVersDialog {
    public:
        explicit Dialog(FakeRecordEntry& owner)
            : m_owner(owner) {}
        void SetNewVersion(bool New) override {
            m_owner.versionCalls << (New ? QStringLiteral("new") : QStringLiteral("edit"));
        }
        // The number is chosen by the command and only noted here;
        // testNewVersionAppendsAfterTheHighest reads it back as "append 3".
        bool AppendVersion(int Version) override {
            m_owner.versionCalls << QStringLiteral("append %1").arg(Version);
            return !m_owner.appendFails;
        }
        // Answers at once without an event loop, so a test never waits for a user.
        TModalResult ShowModal() override {
            m_owner.versionCalls << QStringLiteral("show");
            return mrOk;
        }

    private:
        FakeRecordEntry& m_owner;
    };
    bool HasDocVersDialog() const override { return true; }
    std::unique_ptr<DocVersDialog> CreateDocVersDialog() override {
        return std::make_unique<Dialog>(*this);
    }
};

// Commands and previews go into one list, which lets a test check their order as well as their
// number. A read-only call carries the suffix " ro", so an entry without it proves that ReadOnly
// was false.
class FakeDocTypes : public DocTypeServices {
public:
    QStringList calls;
    bool HasVersionCommands() const override { return true; }
    void ExecuteVersionCommand(const QString& CmdName, bool ReadOnly) override {
        calls << CmdName + (ReadOnly ? QStringLiteral(" ro") : QString());
    }
    void PreviewVersion(bool ReadOnly) override {
        calls << QStringLiteral("preview") + (ReadOnly ? QStringLiteral(" ro") : QString());
    }
};

// Lies below the data home of the test environment and not in the case folder, so it outlives a
// test. init removes it each time.
QString trashFolder() {
    return TestEnvironment::instance().dataHome() + QStringLiteral("/Trash");
}

// The file is in the trash with its information file.
bool trashed(const QString& fileName) {
    // The look-up goes by bare name, and the letters have the same names in every test. It is only
    // conclusive because init has emptied the trash: a "brief 1.txt" left from an earlier test
    // would count here too.
    const QString name = QFileInfo(fileName).fileName();
    return QFileInfo::exists(trashFolder() + QStringLiteral("/files/") + name) &&
           QFileInfo::exists(trashFolder() + QStringLiteral("/info/") + name +
                             QStringLiteral(".trashinfo"));
}

} // namespace

// Qt Test uses one object for all tests: initTestCase runs once, init and cleanup run around each
// data row. Members therefore keep their values between rows unless init, start or cleanup sets
// them anew.
class TestDeleteCommands : public QObject {
    Q_OBJECT
private:
    // Holds the template databases for the whole run; they are made once, and newWindowCase sets
    // up each case folder from them.
    QTemporaryDir m_templates;
    // The folder of the running case with its databases and letters. It is released last in
    // cleanup, after the case that has the archive open was stopped.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the running case, so a permission changed after start still reaches the
    // commands; testFilesBox depends on that.
    std::shared_ptr<TConfiguration> m_config;
    // Made in start, so answers can be set only afterwards. It exists without neighbours too, but
    // is then not handed to the data module.
    std::shared_ptr<FakeRecordEntry> m_entry;
    std::shared_ptr<FakeDocTypes> m_docTypes;
    CommandsCase m_case;
    // Not deleted here; cleanup sets it to null after the case has stopped, so that no old pointer
    // is left for the next row.
    DeleteCommands* m_commands = nullptr; // a child of the host window
    // The order of the entries matters: the archive test expects "grid off" before "grid on". init
    // clears the list because the object is shared by all tests.
    QStringList m_hooks;                  // the grid's and the preview's services, as called

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // letter(3) gives "brief 3.txt" in the case folder; version(1, 2) gives "brief 1 v2.txt".
    // init, the commands and the checks must agree on these names.
    QString letter(int id) const { return path(QStringLiteral("brief %1.txt").arg(id)); }
    QString version(int id, int number) const {
        return path(QStringLiteral("brief %1 v%2.txt").arg(id).arg(number));
    }
    TVxArchive& archive() const { return m_case.archive(); }

    // withNeighbours false: the base services of this build stand in.
    void start(bool withNeighbours = true) {
        // The order counts: the case supplies the data module, the neighbours are set on it before
        // the commands are built, and the archive is opened when commands and actions exist.
        // Anything the archive should find on opening has to be written to the databases before
        // this call.
        TDModul& dm = m_case.start(m_config);
        m_entry = std::make_shared<FakeRecordEntry>();
        m_docTypes = std::make_shared<FakeDocTypes>();
        if (withNeighbours) {
            dm.SetRecordEntry(m_entry);
            dm.SetDocTypes(m_docTypes);
        }
        m_commands = new DeleteCommands(m_case.window(), m_case.session(), m_case.actions(),
                                        m_case.status(), m_case.selection);
        // Stands in for the grid, of which this case has none; the command's requests to stop and
        // resume painting are only noted.
        m_commands->SetGridUpdatesEnabled = [this](bool enabled) {
            m_hooks << (enabled ? QStringLiteral("grid on") : QStringLiteral("grid off"));
        };
        m_commands->CreateActions(m_case.menus());
        QVERIFY(m_case.open(path(QStringLiteral("archive.vxp"))));
    }
    void select(const QList<int>& docIDs) { m_case.select(docIDs); }
    // Counts from DOCID 1, as init numbers the letters: selectFirst(3) means 1, 2 and 3. Twelve is
    // the highest count for which records exist.
    void selectFirst(int count) {
        QList<int> docIDs;
        for (int id = 1; id <= count; ++id)
            docIDs << id;
        select(docIDs);
    }
    // Reads the database file itself and not the archive object, so only what the command really
    // wrote counts. Several rows come back joined by bars, as in "1|3|5".
    QString value(const QString& sql) const {
        return sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    // Works for any table with a DOCID column. The table name is put into the statement's text
    // because SQL cannot bind a table name as a parameter.
    int rows(const QString& table, int docID) const {
        return value(
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOCID = %2").arg(table).arg(docID))
            .toInt();
    }
    // Returns the first display with this caption, or null when none was shown, which
    // testArchiveProgressFromTenRows uses as a result in its own right. The pointer leads into the
    // list the scripted interface keeps, so read it before running another command.
    const ScriptedUserInterface::Progress* progressCalled(const QString& caption) const {
        for (const auto& progress : scriptedUi().progress())
            if (progress.caption == caption)
                return &progress;
        return nullptr;
    }
    bool enabled(const char* action) const {
        return m_case.actions().IsActionEnabled(QLatin1String(action));
    }
    // The update comes first so that the action's enabled state fits the present selection. Being
    // void is required: QVERIFY leaves the function with a plain return.
    void execute(const char* action) {
        m_case.actions().UpdateActions();
        QVERIFY(m_case.actions().ExecuteAction(QLatin1String(action)));
    }
    // Calls the command directly and not through its action, so the action's enabled state plays
    // no part. It overwrites an answer set earlier; tests that need another modal result set the
    // answer themselves and do not use this.
    void runDelete(bool deleteFiles, bool confirmEach = false) {
        m_entry->answer = {mrYes, deleteFiles, confirmEach};
        m_commands->ActDocDeleteExecute();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // The one document type all letters belong to. Its visible commands "open" and "preview"
        // are what the version tests run, and tests that need another preview kind change
        // DOCPREVIEW in the case's own types.apl.
        runSqliteStatements(m_templates.filePath(QStringLiteral("types.apl")),
                            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, VISIBLECMDS, "
                                            "DOCPREVIEW, FILEEXT) VALUES ('Brief', 'D', 'NOPL', "
                                            "'G', 'txt')"),
                             QStringLiteral("INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, "
                                            "VISIBLE) VALUES ('Brief', 'open', 'Öffnen', 'T'), "
                                            "('Brief', 'preview', 'Vorschau', 'T')")});
    }

    // Twelve letters of anna's, DOCID 1 to 12, each with its file; letter 1
    // has two versions with files, a to-do and a protocol line.
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        // With both rights off, documents of another user are refused. The tests that hand letters
        // to bert rest on this; with either right on, the refusals they count could not be relied
        // on.
        m_config->AllowEditAll = false;
        m_config->AllowDeleteAll = false;
        // Files may be deleted unless testFilesBox takes the right away.
        m_config->AllowDeleteFile = true;
        // Needed by testDeleteVersionWritesProtocol, which looks for the line the command adds.
        m_config->Protocol = true;
        m_hooks.clear();
        // The trash is outside the case folder, so without this the files of the previous test
        // would still satisfy trashed.
        QDir(trashFolder()).removeRecursively();
        QStringList documents;
        for (int id = 1; id <= 12; ++id) {
            // The file has to exist: for a single document the dialog's files box depends on it,
            // and the trash checks follow the real file.
            QVERIFY(writeFile(letter(id), "Sehr geehrte Damen und Herren"));
            // The first arg fills both places marked %1, the second the path: id 3 gives (3,
            // 'Brief 3', 'Brief', 'D', '.../brief 3.txt', 'anna').
            documents << QStringLiteral("(%1, 'Brief %1', 'Brief', 'D', '%2', 'anna')")
                             .arg(id)
                             .arg(letter(id));
        }
        QVERIFY(writeFile(version(1, 1), "erste Fassung"));
        QVERIFY(writeFile(version(1, 2), "zweite Fassung"));
        // Version 1 has a name and version 2 has none, so both ways of naming a version in the
        // question can be tested. The to-do and the protocol line give testDeleteOneDocument
        // something to find deleted in each of its four tables.
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "USERNAME) VALUES ") +
                 documents.join(QStringLiteral(", ")),
             QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME) VALUES "
                            "(1, 1, 'Entwurf', '%1'), (1, 2, '', '%2')")
                 .arg(version(1, 1), version(1, 2)),
             QStringLiteral(
                 "INSERT INTO TODO (DOCID, TODOID, TODONAME) VALUES (1, 1, 'Antworten')"),
             QStringLiteral(
                 "INSERT INTO DOCPRTCL (DOCID, PROTOCOL) VALUES (1, 'Dokument erstellt')")});
    }

    // Checks the reminder's nesting while the archive still exists, then stops the case, and
    // removes the folder at the very end. The guard on dm covers a test that ended before start.
    void cleanup() {
        if (m_case.dm)
            QCOMPARE(archive().TodoPopupNesting(), 0);
        m_case.stop();
        m_commands = nullptr;
        program().SetConfiguration(nullptr);
        // This flag belongs to the whole program; left on, it would lift the ban on deleting files
        // in the rows after an administrator's.
        program().AdminLevelActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Deleting documents

    void testDeleteOneDocument_data() {
        QTest::addColumn<bool>("deleteFiles");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("asked");
        // The entry ends in a bar because the command passes no question text for a document; a
        // version comes with its own question.
        QTest::newRow("record only keeps the file")
            << false << true << QStringLiteral("one Brief 1|brief 1.txt|box|");
        QTest::newRow("with files into the trash")
            << true << true << QStringLiteral("one Brief 1|brief 1.txt|box|");
        // The letter's file is gone, so the box is disabled, yet the fake still answers with the
        // files ticked. The record must go all the same, and the files of both versions, which do
        // exist, must reach the trash.
        QTest::newRow("a missing file does not stop it")
            << true << false << QStringLiteral("one Brief 1|brief 1.txt|no box|");
    }
    void testDeleteOneDocument() {
        QFETCH(bool, deleteFiles);
        QFETCH(bool, fileThere);
        QFETCH(QString, asked);
        if (!fileThere)
            QVERIFY(QFile::remove(letter(1)));
        start();
        select({1});
        runDelete(deleteFiles);
        QCOMPARE(m_entry->asked, QStringList{asked});
        // Deleting a document must also take its to-dos, versions and protocol lines; init has put
        // at least one row for letter 1 into each of these tables.
        for (const char* table : {"DOCUMENT", "TODO", "DOCVERS", "DOCPRTCL"})
            QCOMPARE(rows(QLatin1String(table), 1), 0);
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 2), 1);
        // Over the three rows this expects true, false, false, and the trash check below it false,
        // true, false: a file that was missing may turn up in neither place.
        QCOMPARE(QFileInfo::exists(letter(1)), fileThere && !deleteFiles);
        QCOMPARE(trashed(letter(1)), fileThere && deleteFiles);
        // The version files exist in every row, so their fate depends on the tick alone and not on
        // whether the letter's own file was there.
        for (int number : {1, 2}) {
            QCOMPARE(trashed(version(1, number)), deleteFiles);
            QCOMPARE(QFileInfo::exists(version(1, number)), !deleteFiles);
        }
        // Twelve letters less one. This asks the open query, so the list on screen must have lost
        // the row too, not just the table.
        QCOMPARE(archive().QueryDoc()->RecordCount(), 11);
    }

    // "&Datei(en) löschen" may be ticked only when files may be deleted and,
    // for one document, its file exists.
    void testFilesBox_data() {
        QTest::addColumn<bool>("allowDeleteFile");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("asked");
        // Qt Test stores a plain literal streamed into a row as a QString, which is why these
        // values fit the QString column.
        QTest::newRow("one, allowed") << true << false << 1 << "one Brief 1|brief 1.txt|box|";
        QTest::newRow("one, forbidden") << false << false << 1 << "one Brief 1|brief 1.txt|no box|";
        // The administrator level outweighs the setting: the box is offered although
        // AllowDeleteFile is false.
        QTest::newRow("one, forbidden but administrator")
            << false << true << 1 << "one Brief 1|brief 1.txt|box|";
        QTest::newRow("three, allowed") << true << false << 3 << "many 3|box";
        QTest::newRow("three, forbidden") << false << false << 3 << "many 3|no box";
    }
    void testFilesBox() {
        QFETCH(bool, allowDeleteFile);
        QFETCH(bool, admin);
        QFETCH(int, selected);
        QFETCH(QString, asked);
        start();
        // Both switches are set after start, so the command has to read them when it runs and not
        // when it is built.
        m_config->AllowDeleteFile = allowDeleteFile;
        program().AdminLevelActive = admin;
        selectFirst(selected);
        // Ticked although forbidden: the files stay.
        runDelete(true);
        QCOMPARE(m_entry->asked, QStringList{asked});
        // Only "one, forbidden" and "three, forbidden" expect the file to stay: there the right
        // and the administrator level are both false. The record is deleted in all five rows.
        QCOMPARE(QFileInfo::exists(letter(1)), !allowDeleteFile && !admin);
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 1), 0);
    }

    // The answer has the files ticked together with mrNo, which shows that the tick does nothing
    // without a yes.
    void testDialogAnswerOtherThanYesEndsIt() {
        start();
        selectFirst(2);
        m_entry->answer = {mrNo, true, false};
        m_commands->ActDocDeleteExecute();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("12"));
        QVERIFY(QFileInfo::exists(letter(1)));
    }

    void testDeleteSeveralWithProgress() {
        start();
        selectFirst(3);
        runDelete(true);
        const auto* progress = progressCalled(QStringLiteral("Datensätze und Dateien löschen..."));
        QVERIFY(progress);
        QCOMPARE(progress->maximum, 3); // Trunc(3 x 1.3)
        // The files are handled before the records. This order is what lets a cancelled run keep
        // every record, see testCancelMidwayKeepsEveryRecord.
        QCOMPARE(progress->texts, (QStringList{QStringLiteral("lösche Dateien"),
                                               QStringLiteral("lösche Datensätze")}));
        // Only the first three details are compared, one for each letter in the order of the
        // selection; what follows them is left open.
        QCOMPARE(progress->details.mid(0, 3), (QStringList{letter(1), letter(2), letter(3)}));
        for (int id : {1, 2, 3}) {
            QVERIFY(trashed(letter(id)));
            QCOMPARE(rows(QStringLiteral("DOCUMENT"), id), 0);
        }
        QVERIFY(scriptedUi().shown().isEmpty());
    }

    // One document meant while the grid's focus is on a group row: nothing is
    // deleted; several documents are deleted as they are meant.
    void testGroupRowFocusedWithOneDocument_data() {
        QTest::addColumn<int>("meant");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("one document") << 1 << QStringList();
        QTest::newRow("two documents") << 2 << QStringList{QStringLiteral("many 2|box")};
    }
    void testGroupRowFocusedWithOneDocument() {
        QFETCH(int, meant);
        QFETCH(QStringList, asked);
        start();
        // Set after start because the commands do not exist earlier. It reports a group row for
        // any selection, so the number of documents meant is the only difference between the rows.
        m_commands->FocusedRowIsGroup = [] { return true; };
        selectFirst(meant);
        runDelete(false);
        QCOMPARE(m_entry->asked, asked);
        // An empty expectation for the dialog means that nothing was asked, so the record must
        // still count 1; otherwise it must be 0.
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 1), asked.isEmpty() ? 1 : 0);
    }

    // The questions and results count the documents meant (a selected group
    // row stands for all of its documents), never rows.
    void testCountsAreDocuments_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("delete") << QStringLiteral("ActDocDelete") << QStringList()
                                << QStringList{QStringLiteral("many 6|box")};
        // Six documents are meant and two of them, 9 and 11, belong to bert, hence the result text
        // for 6 and 2. The number of texts in this column also sets how many boxes the test
        // answers.
        QTest::newRow("archive")
            << QStringLiteral("ActDocArchiveDoc")
            << QStringList{QStringLiteral("Die 6 markierten Dokumente werden jetzt archiviert."),
                           BatchChangeResultText(6, 2, 0, AdministratorText())}
            << QStringList();
    }
    void testCountsAreDocuments() {
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, asked);
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("UPDATE DOCUMENT SET USERNAME = 'bert' WHERE DOCID "
                                            "IN (9, 11)")});
        start();
        // A no ends the deletion right after the question, so that row tests the count and nothing
        // else. The archive row never uses this answer.
        m_entry->answer = {mrNo, false, false};
        for (int i = 0; i < shown.size(); ++i)
            scriptedUi().answerNext(mrOk);
        select({7, 8, 9, 10, 11, 12});
        execute(qPrintable(action));
        QCOMPARE(scriptedUi().shownTexts(), shown);
        QCOMPARE(m_entry->asked, asked);
    }

    // Cancelled after the second of four documents: two files are in the
    // trash, every record stays and the closing note names those files.
    void testCancelMidwayKeepsEveryRecord() {
        start();
        selectFirst(4);
        scriptedUi().cancelProgressAt(2);
        scriptedUi().answerNext(mrOk);
        runDelete(true);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("12"));
        QCOMPARE(rows(QStringLiteral("DOCVERS"), 1), 2);
        // Two documents make four files here, because letter 1 brings its two versions along.
        // Letter 2 has none.
        for (const QString& file : {letter(1), version(1, 1), version(1, 2), letter(2)})
            QVERIFY2(trashed(file), qPrintable(file));
        QVERIFY(QFileInfo::exists(letter(3)));
        QVERIFY(QFileInfo::exists(letter(4)));
        QCOMPARE(scriptedUi().shown().size(), 1);
        const QString note = scriptedUi().shownTexts().first();
        for (const QString& file : {letter(1), version(1, 1), version(1, 2), letter(2)})
            QVERIFY2(note.contains(file), qPrintable(note));
        // Letter 3 was not reached, so the note may not claim that its file is in the trash.
        QVERIFY(!note.contains(letter(3)));
    }

    // Bert's letter may not be deleted: its file and record stay, the others go.
    void testRefusedDocument() {
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("UPDATE DOCUMENT SET USERNAME = 'bert' WHERE DOCID = 2")});
        start();
        selectFirst(3);
        scriptedUi().answerNext(mrOk); // the archive's refusal box
        runDelete(true);
        const auto* progress = progressCalled(QStringLiteral("Datensätze und Dateien löschen..."));
        QVERIFY(progress);
        // The refusal is reported in the progress display with the full path, in addition to the
        // error box checked below.
        QVERIFY(progress->details.contains(QStringLiteral("Löschen verweigert: ") + letter(2)));
        QVERIFY(QFileInfo::exists(letter(2)));
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 2), 1);
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 1), 0);
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 3), 0);
        QVERIFY(trashed(letter(3)));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    }

    // The reminder's suspensions are undone however the deletion ends.
    void testReminderBalancedAfterAnError_data() {
        QTest::addColumn<bool>("dialogFails");
        QTest::newRow("the dialog fails") << true;
        QTest::newRow("the record deletion fails") << false;
    }
    void testReminderBalancedAfterAnError() {
        QFETCH(bool, dialogFails);
        // The trigger makes any deletion from DOCUMENT fail before the first row is gone, so
        // letter 1 can be expected to remain. It has to be in place before start opens the
        // archive.
        if (!dialogFails)
            runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                {QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON DOCUMENT "
                                                "BEGIN SELECT RAISE(FAIL, 'festgehalten'); END")});
        start();
        selectFirst(2);
        m_entry->failDialog = dialogFails;
        m_entry->answer = {mrYes, false, false};
        // The command is called directly, so the exception arrives here; the nesting is compared
        // only after it has unwound the command.
        QVERIFY_THROWS_EXCEPTION(Exception, m_commands->ActDocDeleteExecute());
        QCOMPARE(archive().TodoPopupNesting(), 0);
        QCOMPARE(rows(QStringLiteral("DOCUMENT"), 1), 1);
    }

    // Without the neighbours the base services answer for the delete dialog, and the action must
    // then be disabled even though a document is selected.
    void testDeleteDisabledWithoutTheDialog_data() {
        QTest::addColumn<bool>("neighbours");
        QTest::newRow("dialog there") << true;
        QTest::newRow("dialog not built") << false;
    }
    void testDeleteDisabledWithoutTheDialog() {
        QFETCH(bool, neighbours);
        start(neighbours);
        select({1});
        m_case.actions().UpdateActions();
        QCOMPARE(enabled("ActDocDelete"), neighbours);
    }

    // ---- Archiving and recovering

    void testArchiveProgressFromTenRows_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("progress");
        // A single document is named in the question, several are counted. Nine and ten lie on
        // either side of the limit from which a progress display appears.
        QTest::newRow("one") << 1 << "Das Dokument \"Brief 1\" wird jetzt archiviert." << false;
        QTest::newRow("nine") << 9 << "Die 9 markierten Dokumente werden jetzt archiviert."
                              << false;
        QTest::newRow("ten") << 10 << "Die 10 markierten Dokumente werden jetzt archiviert."
                             << true;
    }
    void testArchiveProgressFromTenRows() {
        QFETCH(int, count);
        QFETCH(QString, question);
        QFETCH(bool, progress);
        start();
        selectFirst(count);
        scriptedUi().answerNext(mrOk);
        execute("ActDocArchiveDoc");
        QCOMPARE(scriptedUi().shownTexts(), QStringList{question});
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 2500);
        // (the archive's file moves show progress displays of their own)
        const auto* shown = progressCalled(QStringLiteral("Dokument archivieren..."));
        QCOMPARE(shown != nullptr, progress);
        if (progress) {
            // The last value equals the maximum, so the display has run to its end and has not
            // just been closed.
            QCOMPARE(shown->maximum, count);
            QCOMPARE(shown->lastValue, count);
            QCOMPARE(shown->details.first(), QStringLiteral("Brief 1"));
            QVERIFY(shown->finished);
        }
        // Archiving moves a record from DOCUMENT to DOCARCH: with nine archived, nine stand there
        // and 12 - 9 = 3 remain.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCARCH")), QString::number(count));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")),
                 QString::number(12 - count));
        // The grid paints again afterwards.
        QCOMPARE(m_hooks, (QStringList{QStringLiteral("grid off"), QStringLiteral("grid on")}));
        // Stays at 1 for ten documents too: the status is told once for the run, not once for each
        // document.
        QCOMPARE(m_case.status().docCounts, 1);
    }

    void testArchiveCancelledQuestion() {
        start();
        selectFirst(2);
        scriptedUi().answerNext(mrCancel);
        execute("ActDocArchiveDoc");
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("12"));
    }

    // Two of five belong to bert: three are archived, the two reported.
    void testArchiveReportsRefused() {
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("UPDATE DOCUMENT SET USERNAME = 'bert' WHERE DOCID "
                                            "IN (2, 4)")});
        start();
        selectFirst(5);
        // Two boxes follow each other: the question before the run and the report of the refused
        // documents after it.
        scriptedUi().answerNext(mrOk);
        scriptedUi().answerNext(mrOk);
        execute("ActDocArchiveDoc");
        QCOMPARE(scriptedUi().shownTexts().size(), 2);
        QCOMPARE(scriptedUi().shownTexts().last(),
                 BatchChangeResultText(5, 2, 0, AdministratorText()));
        // Checked from both sides: bert's 2 and 4 must remain in DOCUMENT, and the other three
        // must have arrived in DOCARCH.
        QCOMPARE(value(QStringLiteral("SELECT DOCID FROM DOCARCH ORDER BY DOCID")),
                 QStringLiteral("1|3|5"));
        QCOMPARE(value(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE DOCID <= 5 ORDER BY "
                                      "DOCID")),
                 QStringLiteral("2|4"));
    }

    void testRecoverBringsBack() {
        start();
        selectFirst(2);
        scriptedUi().answerNext(mrOk);
        execute("ActDocArchiveDoc");
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCARCH")), QStringLiteral("2"));
        // Recovering works on archived records, so the archive is switched to that table and
        // searched anew before the same two DOCIDs are selected again.
        archive().SetDocTableSource(dtsDocArchive);
        archive().SelectAllDocuments();
        QCOMPARE(archive().QueryDoc()->RecordCount(), 2);
        selectFirst(2);
        scriptedUi().answerNext(mrOk);
        execute("ActDocRecoverDoc");
        // The last text is compared because the list still holds the question of the archiving
        // step before it.
        QCOMPARE(scriptedUi().shownTexts().last(),
                 QStringLiteral("Die 2 markierten Dokumente werden jetzt wiederhergestellt."));
        QCOMPARE(scriptedUi().shown().last().request.helpContext, 2504);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCARCH")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("12"));
    }

    // ---- Versions

    void testVersionActionStates_data() {
        QTest::addColumn<bool>("neighbours");
        QTest::addColumn<int>("docID");
        QTest::addColumn<QString>("previewKind");
        QTest::addColumn<bool>("enabled"); // open, properties, delete
        QTest::addColumn<bool>("previewEnabled");
        // Letter 2 has no versions and letter 1 has two. With preview kind "K" only the preview
        // action is off; the other three need nothing but a version and the neighbours.
        QTest::newRow("without versions") << true << 2 << "G" << false << false;
        QTest::newRow("with versions") << true << 1 << "G" << true << true;
        QTest::newRow("preview kind none") << true << 1 << "K" << true << false;
        QTest::newRow("neighbours not built") << false << 1 << "G" << false << false;
    }
    void testVersionActionStates() {
        QFETCH(bool, neighbours);
        QFETCH(int, docID);
        QFETCH(QString, previewKind);
        QFETCH(bool, enabled);
        QFETCH(bool, previewEnabled);
        // Written before start, so that the type database is opened with the changed preview kind.
        runSqliteStatements(m_dir->filePath(QStringLiteral("types.apl")),
                            {QStringLiteral("UPDATE APPL SET DOCPREVIEW = '%1'").arg(previewKind)});
        start(neighbours);
        select({docID});
        // The version actions depend on the versions loaded for the document, so these are
        // selected before the update.
        archive().SelectDocVersions(docID);
        m_commands->UpdateDocVersActions();
        // The explicit this is needed: the fetched variable named enabled hides the method of the
        // same name.
        for (const char* action : {"ActDocVersOpen", "ActDocVersEditDB", "ActDocVersDelete"})
            QVERIFY2(this->enabled(action) == enabled, action);
        QCOMPARE(this->enabled("ActDocVersPreview"), previewEnabled);
    }

    // Version 1 is called by its name, "Entwurf"; version 2 has an empty one and has to appear as
    // "Version 2" in the question.
    void testDeleteVersionWritesProtocol_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("deleteFiles");
        QTest::addColumn<QString>("name");
        QTest::newRow("named, file kept") << 1 << false << "Entwurf";
        QTest::newRow("unnamed, file to the trash") << 2 << true << "Version 2";
    }
    void testDeleteVersionWritesProtocol() {
        QFETCH(int, number);
        QFETCH(bool, deleteFiles);
        QFETCH(QString, name);
        start();
        select({1});
        archive().SelectDocVersions(1);
        // Makes the version under test the current one, as the delete action takes no number of
        // its own.
        QVERIFY(archive().LocateDocVers(1, number));
        m_commands->UpdateDocVersActions();
        m_entry->answer = {mrYes, deleteFiles, false};
        QVERIFY(m_case.actions().ExecuteAction(QStringLiteral("ActDocVersDelete")));
        // The name stands in two places marked %1 and both are filled: the second row expects "one
        // Version 2|brief 1 v2.txt|box|" followed by the question with "Version 2" in it.
        QCOMPARE(m_entry->asked,
                 QStringList{QStringLiteral("one %1|%2|box|Soll die markierte Dokumentversion "
                                            "\"%1\" aus der Datenbank entfernt werden?")
                                 .arg(name, QFileInfo(version(1, number)).fileName())});
        // The versions are 1 and 2, so 3 - number is the one that must be left: deleting 1 leaves
        // 2, deleting 2 leaves 1.
        QCOMPARE(value(QStringLiteral("SELECT DOCVERS FROM DOCVERS WHERE DOCID = 1")),
                 QString::number(3 - number));
        // The pattern leaves out the line "Dokument erstellt" that init wrote. The file's path is
        // expected in the protocol even when the file itself was kept.
        QCOMPARE(value(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 1 AND PROTOCOL "
                                      "LIKE 'Dokumentversion%'")),
                 QStringLiteral("Dokumentversion %1 gelöscht, Datei: %2")
                     .arg(number)
                     .arg(version(1, number)));
        QCOMPARE(trashed(version(1, number)), deleteFiles);
        QCOMPARE(QFileInfo::exists(version(1, number)), !deleteFiles);
    }

    // Letter 1 has versions 1 and 2, so the new one must be 3. The dialog is told its mode and
    // number before it is shown.
    void testNewVersionAppendsAfterTheHighest() {
        start();
        select({1});
        execute("ActDocVersNew");
        QCOMPARE(m_entry->versionCalls,
                 (QStringList{QStringLiteral("new"), QStringLiteral("append 3"),
                              QStringLiteral("show")}));
    }

    // A docked preview floats while the record editor is open, for the
    // preview kinds it would hide.
    void testVersionPreviewFloatsTheDockedPreview_data() {
        QTest::addColumn<bool>("editorShowing");
        QTest::addColumn<QString>("previewKind");
        QTest::addColumn<bool>("floats");
        // Floating takes both an open record editor and a preview kind the program shows itself;
        // the other two rows each lack one of these.
        QTest::newRow("editor open, graphic") << true << "G" << true;
        QTest::newRow("editor closed") << false << "G" << false;
        QTest::newRow("editor open, an outside preview program") << true << "A" << false;
    }
    void testVersionPreviewFloatsTheDockedPreview() {
        QFETCH(bool, editorShowing);
        QFETCH(QString, previewKind);
        QFETCH(bool, floats);
        runSqliteStatements(m_dir->filePath(QStringLiteral("types.apl")),
                            {QStringLiteral("UPDATE APPL SET DOCPREVIEW = '%1'").arg(previewKind)});
        start();
        m_commands->FloatDockedPreview = [this] { m_hooks << QStringLiteral("float"); };
        m_entry->editorShowing = editorShowing;
        select({1});
        archive().SelectDocVersions(1);
        QVERIFY(archive().LocateDocVers(1, 2));
        m_commands->ActDocVersPreviewExecute();
        // The version is previewed in every row; only the floating differs. The exact list of
        // hooks also shows that this command leaves the grid's painting alone.
        QCOMPARE(m_docTypes->calls, QStringList{QStringLiteral("preview")});
        QCOMPARE(m_hooks, floats ? QStringList{QStringLiteral("float")} : QStringList());
    }

    // Neither entry carries " ro", so both commands must ask for the version to be opened with
    // ReadOnly false.
    void testOpenAndPreviewVersion() {
        start();
        select({1});
        archive().SelectDocVersions(1);
        QVERIFY(archive().LocateDocVers(1, 2));
        m_commands->UpdateDocVersActions();
        QVERIFY(m_case.actions().ExecuteAction(QStringLiteral("ActDocVersOpen")));
        QVERIFY(m_case.actions().ExecuteAction(QStringLiteral("ActDocVersPreview")));
        QCOMPARE(m_docTypes->calls,
                 (QStringList{QStringLiteral("open"), QStringLiteral("preview")}));
    }
};

// The generated moc code is included below because the Q_OBJECT class is declared in this source
// and not in a header.
VX_TEST_MAIN_WIDGETS(TestDeleteCommands)
#include "tst_DeleteCommands.moc"
