#include "ArchiveFixture.h"
#include "archive/VxDBField.h"
#include "foundation/databinding/DataSource.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// The main window as the data module sees it, recorded.
class RecordingWindow : public TDModulWindow {
public:
    // One log for all recorded calls, so that the order between different kinds of call can be
    // compared, too. Setting an action's check mark or visibility and asking for its protection
    // leave no entry here.
    QStringList calls;
    // Holds the last value set for each action. An action that was never set reads as false, so an
    // expected false alone does not prove that the setter ran.
    QMap<QString, bool> checked;
    QMap<QString, bool> visible;
    void CurrentDocChanged() override { calls << u"CurrentDocChanged"_s; }
    void ShowStatusText(const QString& text) override { calls << u"status:"_s + text; }
    // A search is expected to end with this text in the status line: "status:Bereit".
    QString CurrentHint() const override { return u"Bereit"_s; }
    void SetWaitCursor(bool wait) override { calls << u"wait:%1"_s.arg(wait); }
    void UpdateDocCount() override { calls << u"UpdateDocCount"_s; }
    void UpdateCaption() override { calls << u"UpdateCaption"_s; }
    void ReloadTypeImages() override { calls << u"ReloadTypeImages"_s; }
    void ApplyActionProtection(const QString& name) override { calls << u"protect:"_s + name; }
    void SetActionChecked(const QString& name, bool value) override { checked[name] = value; }
    bool IsActionChecked(const QString& name) const override { return checked.value(name); }
    void SetActionVisible(const QString& name, bool value) override { visible[name] = value; }
    void ShowHintPopup(const QString& text) override { calls << u"hint:"_s + text; }
    // A single action answers true, so a handler that returns true for it must have asked the
    // window.
    bool IsActionProtected(const QString& name) override { return name == u"ActDocDelete"; }
};

// The document types as the data module reaches them, recorded.
class RecordingDocTypes : public DocTypeServices {
public:
    QStringList calls;
    // The angle brackets mark text that has passed through here: "x" comes back as "<x>".
    QString ConvertCmdString(const QString& text) override { return u"<"_s + text + u">"_s; }
    void Execute(const QString& name, bool readOnly) override {
        // The flag is logged as a digit, so "Execute:AfterPost:0" means the command ran with
        // readOnly false.
        calls << u"Execute:%1:%2"_s.arg(name).arg(readOnly);
    }
    void CreateApplication(TApplDatabase* types, TVxArchive* archive) override {
        // Logs "Create:1" when both databases were handed over, and "Create:0" if either pointer
        // is null.
        calls << u"Create:%1"_s.arg(types && archive);
    }
    void FreeApplication() override { calls << u"Free"_s; }
};

// Lotus Notes links whose text is known.
class NotesCapture : public CaptureServices {
public:
    bool IsLotusNotesLink(const QString& text) const override {
        return text.startsWith(u"{COM:LotusNotes,"_s);
    }
    // Ignores the link and succeeds for every text; the caller has to ask IsLotusNotesLink()
    // first.
    bool ReadLotusNotesText(const QString&, QString& text) override {
        text = u"Text aus Notes"_s;
        return true;
    }
};

} // namespace

// The data module: the program values it sets, the "local.ini" override, the
// lookups by table name, the handlers of the databases' events (on a real
// archive and type database), and its small services.
class TestDModul : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    // The data module calls back into this object, so cleanup() destroys the module while the
    // window still exists.
    RecordingWindow m_window;
    // Ends with a slash; the tests append file names to it directly.
    QString m_programDir;

    // A data module on the fixture's archive and type database, both open.
    void openDataModule() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_dm->SetWindow(&m_window);
        // The name has to be read before the reset on the next line destroys the object that knows
        // it. After that, the data module's own type database opens the same file in place of the
        // fixture's.
        const QString typesFile = m_types->DatabaseName();
        m_types.reset();
        m_dm->ApplDatabase()->SetDatabaseName(typesFile);
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_dm->DocArchive()->Open();
        // Drops whatever opening the databases logged, so a test sees just the calls it causes
        // itself.
        m_window.calls.clear();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        m_programDir = m_dir.filePath(u"programm/"_s);
        // The folder is emptied for each test and each data row; otherwise a "local.ini" written
        // by one row would still be there for the next.
        QDir(m_programDir).removeRecursively();
        QVERIFY(QDir().mkpath(m_programDir));
        program().ProgramDir = m_programDir;
        // A "local.ini" in an earlier test may have changed the path, and the program object
        // outlives the test.
        program().SetRegistryPath(QString::fromLatin1(DefaultRegistryPath));
        m_window = RecordingWindow();
    }
    void cleanup() {
        // Destroying the module here also covers tests that left it open, before init() replaces
        // the folder and the window's record for the next test.
        m_dm.reset();
        m_types.reset();
        program().SetRegistryPath(QString::fromLatin1(DefaultRegistryPath));
        // A dialog that no test had scripted an answer for makes the test fail here, even if all
        // its own checks passed.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    void testRegistryPathFromLocalIni_data() {
        QTest::addColumn<QByteArray>("localIni"); // "-": no file
        QTest::addColumn<QString>("registryPath");
        const QString standard = QString::fromLatin1(DefaultRegistryPath);
        QTest::newRow("no local.ini") << QByteArray("-") << standard;
        QTest::newRow("without the key") << QByteArray("[Options]\r\nAnders=1\r\n") << standard;
        QTest::newRow("taken as it stands")
            << QByteArray("[Options]\r\nRegistryPath=SOFTWARE\\Test\\Vexaro\r\n")
            << u"SOFTWARE\\Test\\Vexaro"_s;
    }
    void testRegistryPathFromLocalIni() {
        QFETCH(QByteArray, localIni);
        QFETCH(QString, registryPath);
        // The file must be in place before the module is constructed, because the constructor is
        // what applies the override.
        if (localIni != "-")
            QVERIFY(vxtest::writeFile(m_programDir + u"local.ini"_s, localIni));
        m_dm = std::make_unique<TDModul>();
        QCOMPARE(program().RegistryPath, registryPath);
        // The parts are joined without adding a separator. With "SOFTWARE\Test\Vexaro" from the
        // last row, the results are "SOFTWARE\Test\VexaroSettings" and
        // "SOFTWARE\Test\VexaroComponent Settings\".
        QCOMPARE(program().RegistryPathCfg, registryPath + u"Settings"_s);
        QCOMPARE(program().ComponentSettingsPath, registryPath + u"Component Settings\\"_s);
        QCOMPARE(program().FullProgramName, u"Vexaro Pro"_s);
        QVERIFY(program().IsMainProgram);
        // DModul() follows the lifetime of the module: it returns the living one and null once
        // that is destroyed.
        QCOMPARE(DModul(), m_dm.get());
        m_dm.reset();
        QCOMPARE(DModul(), nullptr);
    }

    void testTemporaryFolder() {
        // Several levels deep, so the constructor has to create the missing parent folders as
        // well.
        const QString temp = m_dir.filePath(u"tmp/a/b/Vexaro/"_s);
        QDir(m_dir.filePath(u"tmp"_s)).removeRecursively();
        program().ProgramTempPath = temp;
        m_dm = std::make_unique<TDModul>();
        QVERIFY(QFileInfo(temp).isDir());
        // The file shows whether destroying the module or constructing the next one empties the
        // folder.
        QVERIFY(vxtest::writeFile(temp + u"liegt.txt"_s, "x"));
        m_dm.reset();
        m_dm = std::make_unique<TDModul>();
        QVERIFY(QFileInfo::exists(temp + u"liegt.txt"_s)); // an existing folder stays as it is
    }

    void testLookups_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");     // objectName of the data source, or empty
        QTest::addColumn<QString>("dataSet");    // "doc", "fldtempl", ... or empty
        QTest::addColumn<QString>("connection"); // "archive", "types" or empty
        QTest::newRow("doc") << u"DOC"_s << u"DataSourceDoc"_s << u"doc"_s << u"archive"_s;
        QTest::newRow("document") << u"Document"_s << u"DataSourceDoc"_s << u"doc"_s
                                  << u"archive"_s;
        QTest::newRow("docarch") << u"docarch"_s << u"DataSourceDoc"_s << u"doc"_s << u"archive"_s;
        // Field templates and blobs have a data set but no data source, so the two lookups differ
        // for them.
        QTest::newRow("fldtempl") << u"FLDTEMPL"_s << QString() << u"fldtempl"_s << u"archive"_s;
        QTest::newRow("docblobs") << u"docblobs"_s << QString() << u"docblobs"_s << u"archive"_s;
        QTest::newRow("docvers") << u"DocVers"_s << u"DataSourceDocVers"_s << u"docvers"_s
                                 << u"archive"_s;
        // "prtcl" and "docprtcl" lead to the same source and data set, but "prtcl" yields no
        // connection.
        QTest::newRow("prtcl has no connection")
            << u"PRTCL"_s << u"DataSourcePrtcl"_s << u"prtcl"_s << QString();
        QTest::newRow("docprtcl") << u"docprtcl"_s << u"DataSourcePrtcl"_s << u"prtcl"_s
                                  << u"archive"_s;
        QTest::newRow("todo in any case")
            << u"todo"_s << u"DataSourceTodo"_s << u"todo"_s << u"archive"_s;
        QTest::newRow("appl") << u"APPL"_s << u"DataSourceAppl"_s << u"appl"_s << u"types"_s;
        QTest::newRow("applcmd") << u"applcmd"_s << u"DataSourceApplCmd"_s << u"applcmd"_s
                                 << u"types"_s;
        QTest::newRow("fileext") << u"FileExt"_s << u"DataSourceFileExt"_s << u"fileext"_s
                                 << u"types"_s;
        QTest::newRow("template") << u"TEMPLATE"_s << u"DataSourceTemplate"_s << u"template"_s
                                  << u"types"_s;
        // An unknown table name gives null from all three lookups.
        QTest::newRow("other") << u"USERS"_s << QString() << QString() << QString();
    }
    void testLookups() {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QString, dataSet);
        QFETCH(QString, connection);
        openDataModule();
        TVxArchive& archive = *m_dm->DocArchive();
        TApplDatabase& types = *m_dm->ApplDatabase();
        // Maps the short names of the rows to the real objects. An empty name is not a key, so
        // value() returns null, which is the expected result for rows without a data set or
        // connection.
        const QMap<QString, VxDataSet*> dataSets{
            {u"doc"_s, archive.QueryDoc()},           {u"fldtempl"_s, archive.QueryFldTempl()},
            {u"docblobs"_s, archive.QueryDocBlobs()}, {u"docvers"_s, archive.QueryDocVers()},
            {u"prtcl"_s, archive.QueryPrtcl()},       {u"todo"_s, archive.QueryTodo()},
            {u"appl"_s, types.TableAppl()},           {u"applcmd"_s, types.TableApplCmd()},
            {u"fileext"_s, types.TableFileExt()},     {u"template"_s, types.TableTemplate()}};
        const QMap<QString, DbConnection*> connections{{u"archive"_s, archive.Connection().get()},
                                                       {u"types"_s, types.Connection().get()}};
        DataSource* found = m_dm->GetDataSourceOfTable(name);
        // A missing source is turned into an empty string, so it can be compared with the empty
        // column and a failure still shows a readable name.
        QCOMPARE(found ? found->objectName() : QString(), source);
        if (found)
            QCOMPARE(found->DataSet(), dataSets.value(dataSet));
        QCOMPARE(m_dm->GetDataSetOfTable(name), dataSets.value(dataSet));
        QCOMPARE(m_dm->GetConnectionOfTable(name), connections.value(connection));
    }

    // The record editor asks for its own data source of the documents.
    void testRecordEditorGetsItsOwnSource() {
        m_dm = std::make_unique<TDModul>();
        QObject editor;
        DataSource own;
        // The module recognises the editor by this pointer; a plain QObject is enough to stand for
        // the form.
        m_dm->RecordEditorForm = &editor;
        m_dm->RecordEditorDataSource = &own;
        // Both conditions have to hold: the asker is the editor and the table is the documents.
        // The checks below change one at a time, and each gets the standard source.
        QCOMPARE(m_dm->GetDataSourceOfTable(u"doc"_s, &editor), &own);
        QObject other;
        QCOMPARE(m_dm->GetDataSourceOfTable(u"doc"_s, &other), m_dm->DataSourceDoc);
        QCOMPARE(m_dm->GetDataSourceOfTable(u"docvers"_s, &editor), m_dm->DataSourceDocVers);
    }

    void testAutoFileNameSyntax_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("syntax");
        QTest::newRow("0") << 0 << u"{Doc:DocID}"_s;
        QTest::newRow("1") << 1 << u"{Doc:DocNo}"_s;
        QTest::newRow("2") << 2 << u"{Doc:DocNo}_{Doc:DocID}"_s;
        QTest::newRow("3") << 3 << u"{Doc:Name,Validate}"_s;
        // Choices 3 and 4 give the same syntax. Values outside 0 to 4, tried here with 5 and -1,
        // fall back to that of choice 0.
        QTest::newRow("4") << 4 << u"{Doc:Name,Validate}"_s;
        QTest::newRow("5") << 5 << u"{Doc:DocID}"_s;
        QTest::newRow("-1") << -1 << u"{Doc:DocID}"_s;
    }
    void testAutoFileNameSyntax() {
        QFETCH(int, choice);
        QFETCH(QString, syntax);
        QCOMPARE(TDModul::GetAutoFileNameSyntax(choice), syntax);
    }

    // The archive's macro text goes through the document types, and its
    // commands run there, not read-only; the runtime is made on the databases.
    void testDocTypesServeTheArchive() {
        openDataModule();
        auto docTypes = std::make_shared<RecordingDocTypes>();
        m_dm->SetDocTypes(docTypes);
        // The runtime is created as soon as the document types are set, not at first use.
        QCOMPARE(docTypes->calls, QStringList{u"Create:1"_s});
        QString value;
        m_dm->DocArchive()->OnConvertCmdStr(m_dm->DocArchive(), u"{Doc:Name}"_s, value);
        QCOMPARE(value, u"<{Doc:Name}>"_s);
        m_dm->ApplDatabase()->OnConvertCmdStr(m_dm->ApplDatabase(), u"x"_s, value);
        QCOMPARE(value, u"<x>"_s);
        m_dm->DocArchive()->OnExecuteCommand(m_dm->DocArchive(), u"AfterPost"_s);
        // The module has to be gone before the comparison, because "Free" is logged on its
        // destruction. The test's own shared pointer keeps the recorder readable afterwards.
        m_dm.reset();
        QCOMPARE(docTypes->calls,
                 (QStringList{u"Create:1"_s, u"Execute:AfterPost:0"_s, u"Free"_s}));
    }

    // Without document types the text stays as it is.
    void testStandInKeepsMacroText() {
        m_dm = std::make_unique<TDModul>();
        QString value;
        m_dm->VxDBConvertCmdStr(nullptr, u"{OS:MyFiles}\\Dokumente"_s, value);
        QCOMPARE(value, u"{OS:MyFiles}\\Dokumente"_s);
    }

    // A move of the document query tells the main window and clears the
    // internal text's flag; during a search the data source is silent.
    void testDocumentChangesReachTheWindow() {
        openDataModule();
        addTypeTo(*m_dm->ApplDatabase(), u"Brief"_s);
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        // Two documents, so that Next() further down has a second record to move to.
        for (const QString& name : {u"Erstes"_s, u"Zweites"_s}) {
            query.Append();
            query.FieldByName(u"NAME"_s).SetAsString(name);
            query.FieldByName(u"APPLNAME"_s).SetAsString(u"Brief"_s);
            query.FieldByName(u"FILENAME"_s).SetAsString(m_dir.filePath(name + u".txt"_s));
            query.Post();
        }
        // Appending and posting may have logged calls of their own; the comparison is about the
        // search alone.
        m_window.calls.clear();
        m_dm->DocArchive()->ExecuteQueryDoc(u"SELECT * FROM DOCUMENT"_s, semOpen);
        // Cursor and status text are restored before the count is updated, and the change of
        // document is reported once, at the end, although the query moves while it is being
        // opened.
        QCOMPARE(m_window.calls,
                 (QStringList{u"wait:1"_s, u"status:Datenbank wird durchsucht..."_s, u"wait:0"_s,
                              u"status:Bereit"_s, u"UpdateDocCount"_s, u"CurrentDocChanged"_s}));
        m_window.calls.clear();
        // Set by hand, so that the check below can tell that moving to the next record cleared it.
        program().InternalTextModified = true;
        query.Next();
        QCOMPARE(m_window.calls, QStringList{u"CurrentDocChanged"_s});
        QVERIFY(!program().InternalTextModified);
    }

    void testChangeDocTableSource_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("current");
        // The enum travels through the data table as an int and is cast back in the test.
        QTest::newRow("current documents") << int(dtsDocument) << true;
        QTest::newRow("archived documents") << int(dtsDocArchive) << false;
    }
    void testChangeDocTableSource() {
        QFETCH(int, source);
        QFETCH(bool, current);
        m_dm = std::make_unique<TDModul>();
        m_dm->SetWindow(&m_window);
        m_dm->DocArchiveChangeDocTableSource(nullptr, TDocTableSource(source));
        // The two view actions exclude each other, and so do archiving and recovering. For
        // archived documents, "ActViewDtsDocArchive" is checked and "ActDocRecoverDoc" is shown,
        // while their counterparts are off.
        QCOMPARE(m_window.checked.value(u"ActViewDtsDocument"_s), current);
        QCOMPARE(m_window.checked.value(u"ActViewDtsDocArchive"_s), !current);
        QCOMPARE(m_window.visible.value(u"ActDocArchiveDoc"_s), current);
        QCOMPARE(m_window.visible.value(u"ActDocRecoverDoc"_s), !current);
        // Protection is applied just to the action that has become visible, and before the caption
        // is updated.
        QCOMPARE(m_window.calls, (QStringList{u"protect:"_s + (current ? u"ActDocArchiveDoc"_s
                                                                       : u"ActDocRecoverDoc"_s),
                                              u"UpdateCaption"_s}));
    }

    void testConvertFileForFti() {
        m_dm = std::make_unique<TDModul>();
        // The target is preset, because the handler reports "nothing converted" by leaving it
        // alone.
        QString target = u"unverändert"_s;
        m_dm->DocArchiveConvertFileForFTI(nullptr, m_dir.filePath(u"brief.txt"_s), target);
        QCOMPARE(target, u"unverändert"_s); // no Notes link
        m_dm->DocArchiveConvertFileForFTI(nullptr, u"{COM:LotusNotes,a,b,c}"_s, target);
        QCOMPARE(target, u"unverändert"_s); // no Notes here
        m_dm->SetCapture(std::make_shared<NotesCapture>());
        m_dm->DocArchiveConvertFileForFTI(nullptr, u"{COM:LotusNotes,a,b,c}"_s, target);
        // For a link that could be read, the target becomes the path of a new file with the text.
        // The test removes that file itself.
        QVERIFY(target != u"unverändert"_s);
        QCOMPARE(vxtest::fileText(target), u"Text aus Notes"_s);
        QFile::remove(target);
    }

    // Without file access rights the report shows, and the archive goes on.
    void testFileAccessRightsFailureIsReported() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        // The answer has to be queued before the call, since the report is shown while the handler
        // runs.
        scriptedUi().answerNext(mrOk);
        m_dm->DocArchiveSetFileAccessRights(nullptr, u"/daten/a.pdf"_s, u"Vertrieb"_s, u"anna"_s);
        const QString text = u"Datei-Zugriffsrechte konnten nicht gesetzt werden (1):\n\r"
                             "Datei-Zugriffsrechte sind nicht verfügbar (\"/daten/a.pdf\")."_s;
        QCOMPARE(scriptedUi().shown().size(), 1);
        // Just the beginning is compared, so the dialog may add further text. The same message
        // must also be in the error log.
        QVERIFY2(scriptedUi().shown().at(0).request.text.startsWith(text),
                 qPrintable(scriptedUi().shown().at(0).request.text));
        QVERIFY(errorLog().contains(vxtest::loggedText(text)));
    }

    void testOtherHandlersForward() {
        openDataModule();
        // Starts as false, so the true below must come from the window's answer for
        // "ActDocDelete".
        bool protectedAction = false;
        m_dm->DocArchive()->OnGetActionProtect(nullptr, u"ActDocDelete"_s, protectedAction);
        QVERIFY(protectedAction);
        m_dm->DocArchive()->OnShowHintPopup(nullptr, u"Hinweis"_s);
        m_dm->DocArchive()->OnCaptionChange(nullptr);
        // Posting a new type sets the modified flag and has the window reload its type images,
        // which is the last entry expected below.
        addTypeTo(*m_dm->ApplDatabase(), u"Brief"_s);
        QVERIFY(m_dm->ApplTypesModified);
        QCOMPARE(m_window.calls,
                 (QStringList{u"hint:Hinweis"_s, u"UpdateCaption"_s, u"ReloadTypeImages"_s}));
    }

    void testLoadUsers() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        const QString file = m_common + u"users.itm"_s;
        // The names are deliberately out of order: zoe, Anna, bernd must come back as Anna, bernd,
        // zoe.
        QVERIFY(vxtest::writeFile(file, "zoe\r\nAnna\r\nbernd\r\n"));
        m_dm->LoadUsers();
        QCOMPARE(program().UserList, (QStringList{u"Anna"_s, u"bernd"_s, u"zoe"_s}));
        // A users file that cannot be read leaves the list as it was.
        QVERIFY(QFile::remove(file));
        // A folder in the place of the file makes reading fail although the path exists.
        QVERIFY(QDir().mkpath(file));
        m_dm->LoadUsers();
        QCOMPARE(program().UserList, (QStringList{u"Anna"_s, u"bernd"_s, u"zoe"_s}));
    }

    void testSelectExeFile() {
        m_dm = std::make_unique<TDModul>();
        // The start file has to exist for its name to be proposed; the dialog gets it split into
        // folder and file name.
        const QString start = m_programDir + u"alt"_s;
        QVERIFY(vxtest::writeFile(start, "#!/bin/sh\n"));
        scriptedUi().answerNextFiles({u"/usr/bin/neu"_s});
        QString chosen;
        QVERIFY(m_dm->SelectExeFile(start, chosen));
        QCOMPARE(chosen, u"/usr/bin/neu"_s);
        const FileRequest& request = scriptedUi().fileRequests().last();
        QCOMPARE(request.caption, u"Anwendung öffnen"_s);
        QCOMPARE(request.fileName, u"alt"_s);
        QCOMPARE(QDir(request.directory), QDir(m_programDir));
        // An empty list stands for a cancelled dialog, which makes the method return false.
        scriptedUi().answerNextFiles({});
        QVERIFY(!m_dm->SelectExeFile(m_programDir + u"fehlt"_s, chosen));
        // "fehlt" does not exist in the program folder, so the dialog opens without a proposed
        // name.
        QVERIFY(scriptedUi().fileRequests().last().fileName.isEmpty());
    }

private:
    // Adds a document type with the extension "txt". The type database must be open.
    void addTypeTo(TApplDatabase& types, const QString& name) {
        VxDataSet& appl = *types.TableAppl();
        appl.Append();
        appl.FieldByName(u"APPLNAME"_s).SetAsString(name);
        appl.FieldByName(u"FILEEXT"_s).SetAsString(u"txt"_s);
        appl.Post();
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the moc output must be included after the
// class, as done below.
VX_TEST_MAIN(TestDModul)
#include "tst_DModul.moc"
