#include "mainwindow/commands/SendToCommands.h"

#include "CommandsFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// The document-type runtime: records the macro targets and the exports,
// which copy as the base does.
class RecordingDocTypes : public DocTypeServices {
public:
    // One entry for each time a target was announced, in call order, so the tests notice a missing
    // announcement as well as a repeated one.
    QStringList macroDest;
    QStringList exported;

    void SetMacroDest(const QString& FileName) override { macroDest << FileName; }
    bool ExportFile(const QString& Source, const QString& Target) override {
        // Only the name of the source is kept but the whole target path, as in "brief 1.txt -> "
        // followed by the target.
        exported << QFileInfo(Source).fileName() + QStringLiteral(" -> ") + Target;
        // Hands on to the base class so that the file really arrives; the tests look into the
        // target folder as well as at this record.
        return DocTypeServices::ExportFile(Source, Target);
    }
};

// The internal text editor's export: writes "Text <DOCID>" to the file it is
// given; without a file the user's export dialog is cancelled or answered.
class FakeTextExport : public RecordEntryServices {
public:
    TVxArchive* archive = nullptr;
    // Tests flip these after start(): the first takes the export away altogether, the second makes
    // the user cancel its dialog.
    bool available = true;
    bool dialogWrites = true;
    QStringList calls;

    bool HasInternalTextExport() const override { return available; }
    // An empty file name is the request to ask the user, and the result then says whether
    // something was saved, though nothing is written here. With a name the file is written at
    // once.
    bool ExportInternalText(VxDataSet& DocumentQuery, VxDataSet&,
                            const QString& FileName) override {
        const QString docID = DocumentQuery.FieldByName(QStringLiteral("DOCID")).AsString();
        // The suffix tells the two ways apart: document 6 is recorded as "6 dialog" when the user
        // is asked and as "6" when a file name was given.
        calls << docID + (FileName.isEmpty() ? QStringLiteral(" dialog") : QString());
        if (FileName.isEmpty())
            return dialogWrites;
        // The DOCID in the content lets a test tell which document ended up in which file.
        return writeFile(FileName, "Text " + docID.toUtf8());
    }
};

// The send-mail dialog: records what it was given and answers sent or not.
class RecordingMail : public CaptureServices {
public:
    bool available = true;
    bool sent = true;
    // Counts the calls, while the fields below keep only the latest one; 0 therefore proves that
    // the dialog did not open.
    int shown = 0;
    QStringList attachments;
    QStringList text;
    QString subject;

    bool HasSendMail() const override { return available; }
    bool ShowSendMailDialog(const QStringList& Attachments, const QStringList& Text,
                            const QString& Subject) override {
        ++shown;
        attachments = Attachments;
        text = Text;
        subject = Subject;
        return sent;
    }
};

const QString Url = QStringLiteral("https://www.example.org/");
// The introduction expected in a mail when the common folder has no sendmail.txt.
const QString BuiltInLine1 = QStringLiteral("Sehr geehrte Damen und Herren,");
const QString BuiltInLine2 = QStringLiteral("mit dieser Mail erhalten Sie folgende Dokumente:");

// The documents of every case, by DOCID (grid row = DOCID - 1).
enum Doc {
    // Numbered from 1 without gaps. NoKind has to stay last, because start() compares the number
    // of records with it, and a new document also needs its row in init().
    Letter = 1,     // file document with its file
    LockedLetter,   // its state "gesperrt" locks sending
    MissingLetter,  // its file does not exist
    WebPage,        // web document named "Start/seite"
    UnnamedWebPage, // web document without a NAME
    NoteA,          // internal
    NoteB,          // internal
    NoKind,         // its type has no kind, its file exists
};

} // namespace

class TestSendToCommands : public QObject {
    Q_OBJECT
private:
    // Holds the template databases, made once in initTestCase() and used as the source for the
    // folder of each case.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Shared pointers, because the data module is given the same objects: the tests keep access to
    // what was recorded while the program uses them.
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<FakeTextExport> m_textExport;
    std::shared_ptr<RecordingMail> m_mail;
    CommandsCase m_case;
    SendToCommands* m_commands = nullptr; // a child of the host window
    QString m_oldTempPath;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The file of a letter by its DOCID, as in "brief 1.txt". It only builds the name, and for
    // MissingLetter no such file exists.
    QString letterFile(int docID) const { return path(QStringLiteral("brief %1.txt").arg(docID)); }
    QString target() const { return path(QStringLiteral("ziel")); }
    QString tempFolder() const { return path(QStringLiteral("temp")); }
    TVxArchive& archive() const { return m_case.archive(); }

    // Called by the tests and not by init(), so that they can first change rows or write files the
    // program reads. The services are set before the commands are created, and the archive is
    // opened last.
    void start() {
        TDModul& dm = m_case.start(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_textExport = std::make_shared<FakeTextExport>();
        m_mail = std::make_shared<RecordingMail>();
        dm.SetDocTypes(m_docTypes);
        dm.SetRecordEntry(m_textExport);
        dm.SetCapture(m_mail);
        m_textExport->archive = dm.DocArchive();
        m_commands = new SendToCommands(m_case.window(), m_case.session(), m_case.actions(),
                                        m_case.status(), m_case.selection);
        m_commands->CreateActions(m_case.menus());
        QVERIFY(m_case.open(path(QStringLiteral("archive.vxp"))));
        // Makes sure that the query shows all eight documents before a test relies on selecting
        // them.
        QCOMPARE(archive().QueryDoc()->RecordCount(), int(NoKind));
    }
    void select(const QList<int>& docIDs) { m_case.select(docIDs); }
    // Insists that the action was carried out. Where an action is expected to be disabled,
    // ExecuteAction() has to be called directly.
    void run(const char* action) { QVERIFY(m_case.actions().ExecuteAction(QLatin1String(action))); }
    bool enabled(const char* action) const {
        return m_case.actions().IsActionEnabled(QLatin1String(action));
    }
    // Reads the database file itself and not the program's data sets, so only entries really
    // stored count. An empty result means that no entry exists, which is how the tests prove that
    // nothing was recorded.
    QString protocol(int docID) const {
        return vxtest::sqliteValues(
            path(QStringLiteral("archive.vxp")),
            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1 ORDER BY rowid")
                .arg(docID));
    }
    // Sorted by name, so that the lists can be compared without regard to the order in which the
    // files were written.
    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // The file's lines without line ends and empty lines.
    static QStringList linesOf(const QString& file) {
        // Trimming also removes the CR of a CR LF line end, so the comparison does not depend on
        // the line ends of the file.
        QStringList lines;
        for (const QString& line : fileText(file).split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        return lines;
    }
    // The texts of the message boxes in the order shown. Comparing the whole list also catches a
    // box too many.
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& shown : scriptedUi().shown())
            texts << shown.request.text;
        return texts;
    }

private Q_SLOTS:
    // Making the databases is done once for the whole class; the cases then start from these
    // templates.
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // The second value is the kind that decides how a document is sent: D has a file, O is
        // internal, W is a web page, and the blank for "Ohne" is no kind at all.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES "
                            "('Brief', 'D', 'txt'), ('Notiz', 'O', ''), ('Internet', 'W', ''), "
                            "('Ohne', ' ', 'txt')")});
    }

    // Sets up everything except the program's own objects, which start() creates. The rows go
    // straight into the database, before the archive is opened.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->Protocol = true;
        // Links the state "gesperrt" to the send action, which is what makes LockedLetter refuse
        // to be sent.
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.actdocsendto.")};
        // Internal documents have no file name of their own; this one makes them arrive as
        // "Notiz.txt".
        m_config->DefaultFileName = QStringLiteral("Notiz");
        QVERIFY(QDir().mkpath(target()));
        QVERIFY(QDir().mkpath(tempFolder()));
        m_oldTempPath = program().ProgramTempPath;
        // A folder of its own lets the tests see whether temporary files are left behind. The old
        // path is kept for cleanup().
        program().ProgramTempPath = tempFolder() + u'/';
        // MissingLetter is left out on purpose: its row names a file that is not there.
        for (int id : {Letter, LockedLetter})
            QVERIFY(writeFile(letterFile(id), "Brief"));
        QVERIFY(writeFile(path(QStringLiteral("ohne.txt")), "ohne Art"));
        // Builds one group of values for the INSERT, with "Bau" as the project of each document.
        // The values are put between quotes as they are, so a name or path with an apostrophe
        // would break the statement.
        const auto row = [](int id, const char* name, const char* type, const char* kind,
                            const QString& file, const char* state) {
            return QStringLiteral("(%1, '%2', 'Bau', '%3', '%4', '%5', '%6')")
                .arg(id)
                .arg(QLatin1String(name), QLatin1String(type), QLatin1String(kind), file,
                     QLatin1String(state));
        };
        // The enum gives the DOCIDs, so the tests can use its names to select documents and to
        // look up their protocol.
        const QStringList rows{
            row(Letter, "Brief 1", "Brief", "D", letterFile(Letter), ""),
            row(LockedLetter, "Brief 2", "Brief", "D", letterFile(LockedLetter), "gesperrt"),
            row(MissingLetter, "Brief 3", "Brief", "D", letterFile(MissingLetter), ""),
            row(WebPage, "Start/seite", "Internet", "W", Url, ""),
            row(UnnamedWebPage, "", "Internet", "W", Url, ""),
            row(NoteA, "Notiz A", "Notiz", "O", QStringLiteral("(internes Dokument)"), ""),
            row(NoteB, "Notiz B", "Notiz", "O", QStringLiteral("(internes Dokument)"), ""),
            row(NoKind, "Ohne", "Ohne", " ", path(QStringLiteral("ohne.txt")), ""),
        };
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, PROJECT, APPLNAME, DOCTYPE, "
                            "FILENAME, STATE) VALUES ") +
             rows.join(QStringLiteral(", "))});
    }

    // The program's objects are stopped first, while their configuration and database still exist,
    // and the folder goes last. The commands pointer is only cleared, since the host window owns
    // the object.
    void cleanup() {
        m_case.stop();
        m_commands = nullptr;
        program().SetConfiguration(nullptr);
        program().ProgramTempPath = m_oldTempPath;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The actions

    void testActionsInTheDocumentMenu() {
        start();
        // The menu is looked up by its object name, then by its place in the document menu, so
        // both the name and the position are part of what is checked.
        QMenu* sendTo = m_case.window().findChild<QMenu*>(QStringLiteral("MDocSendTo"));
        QVERIFY(sendTo);
        QCOMPARE(sendTo->title(), QStringLiteral("&Senden an"));
        QVERIFY(m_case.menus()
                    .Menu(QStringLiteral("&Dokument"))
                    ->actions()
                    .contains(sendTo->menuAction()));
        QAction* other = m_case.actions().Action(QStringLiteral("ActDocSendTo"));
        QCOMPARE(other->text(), QStringLiteral("&Senden an andere..."));
        QCOMPARE(other->toolTip(), QStringLiteral("Senden an"));
        QCOMPARE(other->statusTip(), QStringLiteral("Dokumentdatei kopieren"));
        // This action is registered but must not be visible.
        QVERIFY(!m_case.actions().IsActionVisible(QStringLiteral("ActDocSendToDisk")));
        // The enabled states are worked out on this call, so it is needed both before the first
        // check and again after the selection.
        m_case.actions().UpdateActions();
        for (const char* name : {"ActDocSendTo", "ActDocSendToEMail", "ActDocSendToEMailNewDoc"})
            QVERIFY2(!enabled(name), name); // nothing meant
        select({Letter});
        m_case.actions().UpdateActions();
        for (const char* name : {"ActDocSendTo", "ActDocSendToEMail", "ActDocSendToEMailNewDoc"})
            QVERIFY2(enabled(name), name);
    }

    // Until the send-mail dialog is there, mail is off; the rest is not.
    void testMailDisabledWithoutTheSendMailDialog() {
        start();
        // Changed after start(), which shows that availability is asked for at each update and not
        // only when the actions are created.
        m_mail->available = false;
        select({Letter});
        m_case.actions().UpdateActions();
        QVERIFY(!enabled("ActDocSendToEMail"));
        QVERIFY(!enabled("ActDocSendToEMailNewDoc"));
        QVERIFY(enabled("ActDocSendTo"));
        // Called directly because run() would demand success. Whatever the result, the dialog must
        // not have opened.
        m_case.actions().ExecuteAction(QStringLiteral("ActDocSendToEMail"));
        QCOMPARE(m_mail->shown, 0);
    }

    // ---- One document through the save dialog

    void testOneDocumentThroughTheSaveDialog_data() {
        QTest::addColumn<QString>("chosen"); // relative to the case folder; empty: cancelled
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("copied");
        // The box column is empty where no message is expected. Choosing the document's own file
        // must be refused, since copying a file onto itself could destroy it.
        QTest::newRow("another name gets a copy")
            << QStringLiteral("ziel/kopie.txt") << QString() << true;
        QTest::newRow("its own file is refused")
            << QStringLiteral("brief 1.txt") << QStringLiteral("Quell- und Zieldatei sind gleich.")
            << false;
        QTest::newRow("cancelled sends nothing") << QString() << QString() << false;
    }
    void testOneDocumentThroughTheSaveDialog() {
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        QFETCH(bool, copied);
        start();
        const QString targetFile = chosen.isEmpty() ? QString() : path(chosen);
        // An empty list is the user's Cancel.
        scriptedUi().answerNextFiles(chosen.isEmpty() ? QStringList() : QStringList{targetFile});
        if (!box.isEmpty())
            scriptedUi().answerNext(mrOk);
        select({Letter});
        run("ActDocSendTo");

        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        const FileRequest& request = scriptedUi().fileRequests().first();
        QCOMPARE(request.mode, FileRequest::SaveFile);
        QCOMPARE(request.caption, QStringLiteral("Dokument senden an"));
        // The proposal comes from the document: the folder and base name of its file, its suffix,
        // and a filter made of the type's name and that suffix, "Brief (*.txt)".
        QCOMPARE(request.directory, m_dir->path());
        QCOMPARE(request.fileName, QStringLiteral("brief 1"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(request.filter, QStringLiteral("Brief (*.txt)"));
        QVERIFY(request.confirmOverwrite);
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        // The target is announced as soon as a name is chosen, even if it is then refused as the
        // source itself. Only a cancelled dialog leaves the list empty.
        QCOMPARE(m_docTypes->macroDest,
                 targetFile.isEmpty() ? QStringList() : QStringList{targetFile});
        QCOMPARE(m_docTypes->exported.size(), copied ? 1 : 0);
        // The source must be unchanged in each of the three cases, above all when it was chosen as
        // its own target.
        QCOMPARE(fileContent(letterFile(Letter)), QByteArray("Brief"));
        QCOMPARE(filesIn(target()),
                 copied ? QStringList{QStringLiteral("kopie.txt")} : QStringList());
        QCOMPARE(protocol(Letter),
                 copied ? QStringLiteral("Datei nach ") + targetFile + QStringLiteral(" kopiert")
                        : QString());
    }

    void testOneDocumentLockedOrWithoutFile_data() {
        QTest::addColumn<int>("docID");
        QTest::addColumn<QString>("box");
        QTest::newRow("locked") << int(LockedLetter)
                                << QStringLiteral("Das Dokument ist gesperrt und darf nicht "
                                                  "kopiert werden.");
        // The empty text tells the test to look only for the path of the missing file in the
        // message, not to compare the full wording.
        QTest::newRow("without file") << int(MissingLetter) << QString();
    }
    void testOneDocumentLockedOrWithoutFile() {
        QFETCH(int, docID);
        QFETCH(QString, box);
        start();
        scriptedUi().answerNext(mrOk);
        select({docID});
        run("ActDocSendTo");
        // Both problems are found before the user is asked for a target, so no file dialog may
        // appear, only the one message.
        QCOMPARE(scriptedUi().fileRequests().size(), 0);
        QCOMPARE(scriptedUi().shown().size(), 1);
        if (!box.isEmpty())
            QCOMPARE(scriptedUi().shown().first().request.text, box);
        else
            QVERIFY(scriptedUi().shown().first().request.text.contains(letterFile(docID)));
        QCOMPARE(m_docTypes->exported, QStringList());
        QCOMPARE(protocol(docID), QString());
    }

    void testOneWebDocumentAsShortcut() {
        start();
        const QString chosen = path(QStringLiteral("ziel/verweis.url"));
        scriptedUi().answerNextFiles({chosen});
        select({WebPage});
        run("ActDocSendTo");
        const FileRequest& request = scriptedUi().fileRequests().first();
        // The NAME is "Start/seite". The slash cannot be part of a file name and is left out, not
        // replaced.
        QCOMPARE(request.fileName, QStringLiteral("Startseite"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("url"));
        QCOMPARE(request.filter, QStringLiteral("Internetverknüpfung (*.url)"));
        QCOMPARE(m_docTypes->macroDest, QStringList{chosen});
        // Compares the complete file, so the shortcut may hold nothing beyond the section line and
        // the address.
        QCOMPARE(linesOf(chosen),
                 (QStringList{QStringLiteral("[InternetShortcut]"), QStringLiteral("URL=") + Url}));
    }

    void testOneInternalDocumentThroughTheExportDialog_data() {
        QTest::addColumn<bool>("written");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void testOneInternalDocumentThroughTheExportDialog() {
        QFETCH(bool, written);
        start();
        m_textExport->dialogWrites = written;
        select({NoteA});
        run("ActDocSendTo");
        // NoteA has DOCID 6. The empty file name leaves the question of the target to the text
        // editor's own dialog.
        QCOMPARE(m_textExport->calls, QStringList{QStringLiteral("6 dialog")});
        // The protocol follows the result of the export: a cancelled dialog must leave no entry
        // claiming that the document was saved.
        QCOMPARE(protocol(NoteA),
                 written ? QStringLiteral("Als Datei gespeichert (Senden an)") : QString());
    }

    // ---- Several documents into a folder

    void testLockedAndMissingGiveOneWarning() {
        start();
        scriptedUi().answerNextFiles({target()});
        scriptedUi().answerNext(mrOk);
        // One document that can be copied, one locked and one whose file is missing: more than one
        // selected leads to the folder picker, not the save dialog.
        select({Letter, LockedLetter, MissingLetter});
        run("ActDocSendTo");
        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        QCOMPARE(scriptedUi().fileRequests().first().mode, FileRequest::Folder);
        QCOMPARE(scriptedUi().fileRequests().first().caption,
                 QStringLiteral("Zielverzeichnis wählen"));
        QCOMPARE(filesIn(target()), QStringList{QStringLiteral("brief 1.txt")});
        // Both problems share a single box shown after copying, with the locked documents as a
        // number and the missing files by path. One queued answer is therefore enough.
        QCOMPARE(boxTexts(),
                 QStringList{QStringLiteral("1 Dokument(e) sind gesperrt und wurden nicht "
                                            "kopiert.\n\nFolgende Dokumentdateien wurden nicht "
                                            "gefunden und konnten daher nicht kopiert werden:\n") +
                             letterFile(MissingLetter)});
        // One announcement for the whole run, with the folder and a closing slash instead of a
        // file name.
        QCOMPARE(m_docTypes->macroDest, QStringList{target() + u'/'});
        // The protocol keeps no quotes.
        QCOMPARE(protocol(Letter),
                 QStringLiteral("Datei nach ") + target() + QStringLiteral("/ kopiert"));
        QCOMPARE(protocol(LockedLetter), QString());
        QCOMPARE(protocol(MissingLetter), QString());
    }

    // The warning counts the documents meant that are locked.
    void testLockedCountIsDocuments() {
        // Done before start(), so that the archive is opened with the new states. Together with
        // LockedLetter, three of the four selected documents are now locked, one of them internal.
        runSqliteStatements(path(QStringLiteral("archive.vxp")),
                            {QStringLiteral("UPDATE DOCUMENT SET STATE = 'gesperrt' WHERE DOCID "
                                            "IN (%1, %2)")
                                 .arg(int(Letter))
                                 .arg(int(NoteA))});
        start();
        scriptedUi().answerNextFiles({target()});
        scriptedUi().answerNext(mrOk);
        select({Letter, LockedLetter, NoteA, NoteB});
        run("ActDocSendTo");
        QCOMPARE(scriptedUi().fileRequests().first().mode, FileRequest::Folder);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("3 Dokument(e) sind gesperrt und wurden "
                                                        "nicht kopiert.")});
        // Only NoteB is left to send, and it arrives under the default file name.
        QCOMPARE(filesIn(target()), QStringList{QStringLiteral("Notiz.txt")});
    }

    void testFolderPickerCancelledSendsNothing() {
        start();
        scriptedUi().answerNextFiles({});
        select({Letter, LockedLetter});
        run("ActDocSendTo");
        // LockedLetter is among the selected documents, yet a cancelled picker must end the
        // command before its warning is shown.
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(m_docTypes->macroDest, QStringList());
        QCOMPARE(filesIn(target()), QStringList());
    }

    void testWebDocumentArrivesAsShortcut_data() {
        QTest::addColumn<int>("docID");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("named after NAME without invalid characters")
            << int(WebPage) << QStringLiteral("Startseite.url");
        // An empty NAME leaves nothing to build a file name from, so the DOCID steps in:
        // UnnamedWebPage is 5.
        QTest::newRow("named after the DOCID without NAME")
            << int(UnnamedWebPage) << QStringLiteral("5.url");
    }
    void testWebDocumentArrivesAsShortcut() {
        QFETCH(int, docID);
        QFETCH(QString, fileName);
        start();
        select({docID});
        // Calls the copying step with a folder, which skips the picker. The folder has no closing
        // slash here, so the protocol text has none either.
        m_commands->SendDocumentsToFolder(target());
        QCOMPARE(filesIn(target()), QStringList{fileName});
        const QStringList lines = linesOf(QDir(target()).filePath(fileName));
        QVERIFY(lines.contains(QStringLiteral("[InternetShortcut]")));
        QVERIFY(lines.contains(QStringLiteral("URL=") + Url));
        // A shortcut that was prepared in the temporary folder must not be left there.
        QCOMPARE(filesIn(tempFolder()), QStringList());
        QCOMPARE(protocol(docID), QStringLiteral("Als Internetverknüpfung nach ") + target() +
                                      QStringLiteral(" kopiert"));
    }

    void testInternalDocumentsOfOneNameGiveTwoFiles() {
        start();
        select({NoteA, NoteB});
        m_commands->SendDocumentsToFolder(target());
        const QStringList files = filesIn(target());
        // Both notes would be called "Notiz.txt"; the second gets a number before the suffix so
        // that it does not replace the first.
        QCOMPARE(files, (QStringList{QStringLiteral("Notiz.txt"), QStringLiteral("Notiz1.txt")}));
        QStringList texts;
        for (const QString& file : files)
            texts << fileText(QDir(target()).filePath(file));
        // Sorted because it does not matter which note got which name, only that both texts
        // arrived once.
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("Text 6"), QStringLiteral("Text 7")}));
        QCOMPARE(filesIn(tempFolder()), QStringList());
        QCOMPARE(protocol(NoteB),
                 QStringLiteral("Als Datei nach ") + target() + QStringLiteral(" kopiert"));
    }

    void testInternalDocumentSkippedWithoutTheExport() {
        start();
        m_textExport->available = false;
        // The letter is selected along with the note to show that skipping one document does not
        // stop the others.
        select({NoteA, Letter});
        m_commands->SendDocumentsToFolder(target());
        QCOMPARE(filesIn(target()), QStringList{QStringLiteral("brief 1.txt")});
        QCOMPARE(m_textExport->calls, QStringList());
        QCOMPARE(protocol(NoteA), QString());
        // The skipped document leaves no box and no protocol entry, so the error log is the place
        // where its number can be found.
        QVERIFY(fileText(path(QStringLiteral("common/Error.log")))
                    .contains(QStringLiteral("das interne Dokument 6 wurde ")));
    }

    // A name already in the folder is replaced only when the user agrees.
    void testExistingNameIsNotOverwrittenSilently_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("protocol");
        // With No the old content stays and nothing is recorded. The %1 in the other row is filled
        // in by the test, as the target folder is not known when the table is built.
        QTest::newRow("kept") << int(mrNo) << QByteArray("alt") << QString();
        QTest::newRow("replaced") << int(mrYes) << QByteArray("Brief")
                                  << QStringLiteral("Datei nach %1 kopiert");
    }
    void testExistingNameIsNotOverwrittenSilently() {
        QFETCH(int, answer);
        QFETCH(QByteArray, content);
        QFETCH(QString, protocol);
        start();
        const QString existing = QDir(target()).filePath(QStringLiteral("brief 1.txt"));
        QVERIFY(writeFile(existing, "alt"));
        scriptedUi().answerNext(answer);
        select({Letter});
        m_commands->SendDocumentsToFolder(target());
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(boxTexts().first().contains(QStringLiteral("bereits vorhanden")));
        QCOMPARE(fileContent(existing), content);
        // The column fetched above hides the method of the same name, hence this->. The empty text
        // is passed through without arg(), which would warn about a missing placeholder.
        QCOMPARE(this->protocol(Letter), protocol.isEmpty() ? protocol : protocol.arg(target()));
    }

    // ---- By mail

    void testMailText_data() {
        QTest::addColumn<QByteArray>("sendmail"); // empty: no "sendmail.txt"
        QTest::addColumn<QStringList>("introduction");
        QTest::newRow("the built-in lines without sendmail.txt")
            << QByteArray() << QStringList{BuiltInLine1, BuiltInLine2};
        // The two lines end in CR LF, and the closing one must not add an empty line to the mail.
        QTest::newRow("the lines of sendmail.txt")
            << QByteArray("Hallo Team,\r\nanbei:\r\n")
            << QStringList{QStringLiteral("Hallo Team,"), QStringLiteral("anbei:")};
    }
    void testMailText() {
        QFETCH(QByteArray, sendmail);
        QFETCH(QStringList, introduction);
        // Written before start(), while the program is not yet running. An empty value leaves the
        // file out, so the built-in lines apply.
        if (!sendmail.isEmpty())
            QVERIFY(writeFile(path(QStringLiteral("common/sendmail.txt")), sendmail));
        start();
        select({Letter, NoteA});
        run("ActDocSendToEMail");
        QCOMPARE(m_mail->shown, 1);
        QCOMPARE(m_mail->subject, QStringLiteral("Dokumente"));
        const QStringList documentLines{
            QStringLiteral(" -Projekt Bau, Dokument Brief 1 (brief 1.txt)"),
            QStringLiteral(" -Projekt Bau, Dokument Notiz A (Notiz.txt)")};
        // The introduction comes first, then one line for each document with project, name and
        // file name. The internal document is listed with the name of its exported file.
        QCOMPARE(m_mail->text, introduction + documentLines);
        QCOMPARE(m_mail->attachments.size(), 2);
        // The letter is attached from its own place, not as a copy.
        QCOMPARE(m_mail->attachments.first(), letterFile(Letter));
        // The internal text waits in the temporary folder for the mail program.
        QCOMPARE(QFileInfo(m_mail->attachments.last()).path(), tempFolder());
        QCOMPARE(fileText(m_mail->attachments.last()), QStringLiteral("Text 6"));
    }

    void testMailProtocolOnlyWhenSent_data() {
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent") << true;
        QTest::newRow("not sent") << false;
    }
    void testMailProtocolOnlyWhenSent() {
        QFETCH(bool, sent);
        start();
        m_mail->sent = sent;
        // The web page has no file to attach, so it adds neither an attachment nor a protocol
        // entry, even when the mail is sent.
        select({Letter, WebPage});
        run("ActDocSendToEMail");
        QCOMPARE(m_mail->attachments, QStringList{letterFile(Letter)});
        const QString line = QStringLiteral("Datei per EMail gesendet");
        // The entry depends on the answer of the mail dialog; opening it is not enough.
        QCOMPARE(protocol(Letter), sent ? line : QString());
        QCOMPARE(protocol(WebPage), QString());
    }

    void testMailMessagesAskFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shown");
        // The second column is the number of mail dialogs expected after the question.
        QTest::newRow("Yes sends the rest") << int(mrYes) << 1;
        QTest::newRow("No ends") << int(mrNo) << 0;
    }
    void testMailMessagesAskFirst() {
        QFETCH(int, answer);
        QFETCH(int, shown);
        start();
        scriptedUi().answerNext(answer);
        select({Letter, LockedLetter, MissingLetter});
        run("ActDocSendToEMailNewDoc");
        // Unlike copying into a folder, sending by mail names the problems before anything
        // happens, one line for each document, and lets the user decide whether to go on.
        QCOMPARE(boxTexts(),
                 QStringList{QStringLiteral("Meldungen:\nDas Dokument \"Brief 2\" ist gesperrt "
                                            "und darf nicht kopiert werden.\nDatei nicht "
                                            "gefunden: ") +
                             letterFile(MissingLetter) +
                             QStringLiteral("\nMöchten Sie fortfahren?")});
        QCOMPARE(m_mail->shown, shown);
        // Checked only after a Yes: the locked and the missing letter are left out and the rest is
        // sent.
        if (shown)
            QCOMPARE(m_mail->attachments, QStringList{letterFile(Letter)});
        QCOMPARE(protocol(LockedLetter), QString());
        QCOMPARE(protocol(MissingLetter), QString());
    }

    // ---- A document without a kind

    void testNoKindSkippedByEveryWay_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("one at a time") << QStringLiteral("one");
        QTest::newRow("into a folder") << QStringLiteral("folder");
        QTest::newRow("by mail") << QStringLiteral("mail");
    }
    // The file of this document exists, so a missing file cannot be the reason for skipping it.
    // Each way must pass over it without a dialog, a message, a copy or an entry.
    void testNoKindSkippedByEveryWay() {
        QFETCH(QString, way);
        start();
        select({NoKind});
        if (way == QLatin1String("one"))
            run("ActDocSendTo");
        else if (way == QLatin1String("folder"))
            m_commands->SendDocumentsToFolder(target());
        else
            run("ActDocSendToEMail");
        QCOMPARE(scriptedUi().fileRequests().size(), 0);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(filesIn(target()), QStringList());
        // Looks at the attachments and not at the number of dialogs, so it states only that the
        // document was not attached.
        QCOMPARE(m_mail->attachments, QStringList());
        QCOMPARE(protocol(NoKind), QString());
    }
};

// Supplies main() for the class; the moc output included after it is needed because the class is
// declared in this .cpp file.
VX_TEST_MAIN_WIDGETS(TestSendToCommands)
#include "tst_SendToCommands.moc"
