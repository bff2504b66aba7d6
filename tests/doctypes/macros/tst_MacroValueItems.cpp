/*
 * Runs the macro engine's value items, texts in braces such as {Doc:Name}, against a real archive
 * and type database and compares the expanded text. init() builds the archive, the types and a new
 * engine for each test or row, and posts one document whose row the {Doc:...} items then read.
 * Errors show in up to three places: the returned text, the error log and a scripted message box.
 * Items that cannot name their field leave a notice in the text, while a failed item such as
 * {chr:x} makes the whole result empty. The last test uses the program's shared engine instead and
 * has to undo what it sets there.
 */
#include "ArchiveFixture.h"
#include "doctypes/macros/MacroCommandNames.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroMainWindow.h"
#include "doctypes/macros/MacroValueItems.h"
#include "foundation/program/SystemNames.h"
#include "foundation/shell/SpecialFolders.h"
#include "tests/support/VxTestMain.h"

using vxtest::scriptedUi;

namespace {

// A main window that only has a caption.
class TitledWindow : public MacroMainWindow {
public:
    // Stands in for the program's window in testMainWindowTitleIsAService, which needs no more
    // than a title.
    explicit TitledWindow(QString title)
        : m_title(std::move(title)) {}
    bool ExecuteMainAction(const QString&) override { return false; }
    QString WindowTitle() const override { return m_title; }

private:
    QString m_title;
};

} // namespace

// The value items on a real archive and type database: table fields of the
// current rows, program and system values, the import's files, and the
// archive's own macro text expanded through VxDBConvertCmdStr.
class TestMacroValueItems : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TVxArchive> m_archive;
    // Holds plain pointers to m_archive and m_types in its Databases, so it must not outlive them.
    // Declared after m_archive, it is also destroyed before it.
    std::unique_ptr<MacroEngine> m_engine;
    // Set anew by postDocument(), as the number is known only once the row is posted.
    int m_docId = 0;

    // Valid between init() and cleanup() only; outside them the pointer is empty.
    MacroEngine& engine() { return *m_engine; }
    // Appends the row that the {Doc:...} items read. APPLNAME has to match the type that init()
    // adds, and the values of NAME, PROJECT and DOCNO are repeated as expected texts in the tests.
    void postDocument(const QString& name) {
        VxDataSet& query = *m_archive->QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(name);
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        query.FieldByName(QStringLiteral("PROJECT")).SetAsString(QStringLiteral("Neubau"));
        query.FieldByName(QStringLiteral("DOCNO")).SetAsString(QStringLiteral("A-17"));
        query.FieldByName(QStringLiteral("FILENAME"))
            .SetAsString(m_dir.filePath(QStringLiteral("brief.txt")));
        query.Post();
        // Read right after Post(), before another document could change what NewDocID() gives.
        m_docId = m_archive->NewDocID();
    }

private Q_SLOTS:
    // The database is opened once for the whole class; init() only prepares the archive in it
    // again.
    void initTestCase() { openDatabase(); }
    // The order counts: the type is added before the archive opens, and the engine gets its
    // pointers only after both exist. Posting the document comes last, so its row is the current
    // one when a test starts.
    void init() {
        prepareArchive();
        addType(QStringLiteral("Brief"), QStringLiteral("txt"), QStringLiteral("D"));
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        // The {Appl:...} items read the current row of this table, so it is moved to the one type
        // there is to read.
        m_types->TableAppl()->First();
        m_engine = std::make_unique<MacroEngine>();
        RegisterMacroCommandFamilies(engine());
        engine().Databases = {m_archive.get(), m_types.get()};
        postDocument(QStringLiteral("Angebot Müller"));
        QFile::remove(ErrorLogFile()); // what opening the archive logged
    }
    // Engine first, because it points to the other two. The check comes last, so that a stray box
    // does not keep the objects alive into the next test.
    void cleanup() {
        m_engine.reset();
        m_archive.reset();
        m_types.reset();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // Items that give an empty text are put in square brackets, so that "[]" shows the item was
    // replaced and not that the whole macro failed.
    void testValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "%id" stands for the DOCID
        QTest::addColumn<QString>("logLine");  // expected in Error.log, or empty
        QTest::newRow("document field") << "{Doc:Name}"
                                        << "Angebot Müller"
                                        << "";
        QTest::newRow("name in any case") << "{DOCUMENT:name}"
                                          << "Angebot Müller"
                                          << "";
        QTest::newRow("docarch reads the same query") << "{docarch:Project}"
                                                      << "Neubau"
                                                      << "";
        // An old field name still works but leaves a line in the log naming its successor. The log
        // shows the names in their own spelling, even for {doc:number} in the next row.
        QTest::newRow("old name Key")
            << "{Doc:Key}"
            << "%id"
            << "Kompatibilität: Macrovariable \"Doc:Key\" durch \"Doc:DocID\" ersetzt";
        QTest::newRow("old name Number")
            << "{doc:number}"
            << "A-17"
            << "Kompatibilität: Macrovariable \"Doc:Number\" durch \"Doc:DocNo\" ersetzt";
        // An unknown field does not stop the macro: the notice takes the item's place and the x
        // and y around it remain.
        QTest::newRow("no such field")
            << "x{Doc:NoSuchField}y"
            << "xungültiges Datenfeld: Doc:NoSuchField" + QString("y")
            << "Macrovariable \"Doc:NoSuchField\" verweist auf ungültiges Datenfeld";
        QTest::newRow("type field") << "{Appl:ApplName}"
                                    << "Brief"
                                    << "";
        // Without a field name this item gives the same notice as an unknown field. {Doc} alone
        // behaves differently and ends the macro, see testDocumentFieldNeedsItsName.
        QTest::newRow("type field without name")
            << "{appl}"
            << "ungültiges Datenfeld: appl"
            << "Macrovariable \"appl\" verweist auf ungültiges Datenfeld";
        // The field exists but its table has no row, which is not an error: empty text, nothing
        // logged.
        QTest::newRow("docblobs without a row") << "[{docblobs:RTFTEXT}]"
                                                << "[]"
                                                << "";
        QTest::newRow("to-do list not open")
            << "{todo:TODOID}"
            << "ungültiges Datenfeld: todo:TODOID"
            << "Macrovariable \"todo:TODOID\" verweist auf ungültiges Datenfeld";
        // 123 and 125 are the two braces. They stay in the result as text and are not read as the
        // start of another item.
        QTest::newRow("chr") << "{chr:65}{chr:123}{chr:125}"
                             << "A{}"
                             << "";
        QTest::newRow("format, empty format") << "{format:C:\\a\\b.txt,}"
                                              << "C:\\a\\b.txt"
                                              << "";
        // With the comma in front there is no value to format, so the argument comes back whole,
        // comma included.
        QTest::newRow("format, comma first") << "{format:,file}"
                                             << ",file"
                                             << "";
        // An unknown key of os or self gives an empty text without a log line, unlike an unknown
        // field.
        QTest::newRow("unknown os key") << "[{os:nix}]"
                                        << "[]"
                                        << "";
        QTest::newRow("unknown self key") << "[{self:nix}]"
                                          << "[]"
                                          << "";
        QTest::newRow("program name") << "{self:ProgramName}"
                                      << "Vexaro"
                                      << "";
        QTest::newRow("document table") << "{self:doctable}"
                                        << "DOCUMENT"
                                        << "";
        QTest::newRow("program user") << "{self:UserName}"
                                      << "anna"
                                      << "";
    }
    void testValues() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, logLine);
        // The table is filled before init() posts the document, so the row holds a placeholder
        // that is replaced here.
        expected.replace(QStringLiteral("%id"), QString::number(m_docId));
        QCOMPARE(engine().ConvertCmdString(text), expected);
        QVERIFY(!engine().MacroExit);
        // An empty column demands an empty log, not merely that no line is compared. This works
        // because init() removes the log after the archive is opened.
        if (logLine.isEmpty())
            QVERIFY2(errorLog().isEmpty(), qPrintable(errorLog()));
        else
            QVERIFY2(errorLog().contains(logLine), qPrintable(errorLog()));
    }

    // Date-times as a German system writes them, the time left out at midnight.
    void testDateTimeFields() {
        VxDataSet& query = *m_archive->QueryDoc();
        // Changes the row that init() posted, which is still the current one, so the items below
        // read these dates.
        query.Edit();
        query.FieldByName(QStringLiteral("CREATEDATE"))
            .SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
        query.FieldByName(QStringLiteral("EDITDATE"))
            .SetAsDateTime(QDateTime(QDate(2024, 12, 24), QTime(0, 0)));
        query.Post();
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{Doc:CreateDate}|{Doc:EditDate}")),
                 QStringLiteral("05.03.2024 14:30:15|24.12.2024"));
        // A format follows the field name after a comma, and here it cuts "05.03.2024 14:30:15"
        // down to its date.
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{Doc:CreateDate,date}")),
                 QStringLiteral("05.03.2024"));
    }

    void testDataSetsOfTables() {
        // Names in either case must find their data set. DOC and docarch share one query, and
        // DOCFLD, which has no data set here, must give null.
        const std::pair<const char*, VxDataSet*> tables[] = {
            {"DOC", m_archive->QueryDoc()},           {"docarch", m_archive->QueryDoc()},
            {"DOCBLOBS", m_archive->QueryDocBlobs()}, {"FLDTEMPL", m_archive->QueryFldTempl()},
            {"DOCVERS", m_archive->QueryDocVers()},   {"DOCPRTCL", m_archive->QueryPrtcl()},
            {"TODO", m_archive->QueryTodo()},         {"APPL", m_types->TableAppl()},
            {"APPLCMD", m_types->TableApplCmd()},     {"FILEEXT", m_types->TableFileExt()},
            {"TEMPLATE", m_types->TableTemplate()},   {"DOCFLD", nullptr},
        };
        // Compares addresses, since the engine has to hand out the archive's own data set with its
        // current row. The table's name is the message if that fails.
        for (const auto& [table, dataSet] : tables)
            QVERIFY2(engine().GetDataSetOfTable(QLatin1String(table)) == dataSet, table);
        // Without databases the lookup must give null and not follow an empty pointer. No need to
        // restore them: init() makes a new engine for the next test.
        engine().Databases = {};
        QCOMPARE(engine().GetDataSetOfTable(QStringLiteral("DOC")), nullptr);
    }

    void testSystemAndProgramValues() {
        // The expected values come from the same functions and fields the program offers, because
        // they differ from machine to machine.
        const std::pair<const char*, QString> values[] = {
            {"{os:username}", GetWindowsUserName()},
            {"{os:ComputerName}", GetLocalComputerName()},
            {"{os:MyFiles}", GetSpecialFolder(CSIDL_PERSONAL)},
            {"{os:desktop}", GetSpecialFolder(CSIDL_DESKTOPDIRECTORY)},
            {"{os:templates}", GetTemplatesFolder()},
            {"{os:osdir}", GetWindowsFolder()},
            {"{os:sysdir}", GetSystemFolder()},
            {"{self:docdb}", m_archive->DatabaseName()},
            {"{self:appldb}", m_types->DatabaseName()},
            {"{self:exepath}", program().ProgramDir},
            {"{self:commonfilespath}", m_common},
            {"{self:registrypath}", program().RegistryPath},
        };
        for (const auto& [item, value] : values)
            QCOMPARE(engine().ConvertCmdString(QLatin1String(item)), value);
        // Keeps the comparison above meaningful: two empty texts would be equal as well.
        QVERIFY(!GetSpecialFolder(CSIDL_PERSONAL).isEmpty());
    }

    void testFilesOfTheRun() {
        // The paths are plain text to the items; no such files have to exist. These items take
        // their format straight after the colon, {source:file}, where a field needs a comma.
        engine().MacroSource = QStringLiteral("C:\\Import\\Rechnung.pdf");
        engine().MacroDest = QStringLiteral("D:\\Ziel\\a b.txt");
        engine().MacroCurrDocFileName = QStringLiteral("/daten/brief.odt");
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{source}|{source:file}")),
                 QStringLiteral("C:\\Import\\Rechnung.pdf|Rechnung.pdf"));
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{dest:quote}")),
                 QStringLiteral("\"D:\\Ziel\\a b.txt\""));
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{currdocfilename}")),
                 QStringLiteral("/daten/brief.odt"));
    }

    void testDocumentFieldNeedsItsName() {
        scriptedUi().answerNext(mrOk);
        // The failed item discards the whole macro, so even the "a" and "b" around it are missing
        // from the result.
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("a {Doc} b")), QString());
        QVERIFY(errorLog().contains(vxtest::loggedText(
            QStringLiteral("Interpreterfehler bei Makro-Variable \"{Doc}\": \r\n"))));
        QVERIFY(errorLog().contains(vxtest::loggedText(
            QStringLiteral("\rVermutlich wurde ein erforderlicher Parameter nicht angegeben."))));
    }

    void testChrNeedsANumber() {
        scriptedUi().answerNext(mrOk);
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{chr:x}")), QString());
        // The log must name the text that could not be read as a number, here the x of {chr:x}.
        QVERIFY(errorLog().contains(QStringLiteral("'x' ist kein gültiger ganzzahliger Wert")));
    }

    // The default document path is macro text of the administrator: its items
    // run; a path that names itself ends in the error, not in a hang.
    void testDocPathIsExpanded() {
        // Set after the engine was built, which works because the path is read when the item is
        // expanded. Its own items are expanded in turn: {Doc:Project} becomes "Neubau".
        m_config->DefaultFilePath = QStringLiteral("{OS:MyFiles}Dokumente\\{Doc:Project}\\");
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{self:docpath}")),
                 GetSpecialFolder(CSIDL_PERSONAL) + QStringLiteral("Dokumente\\Neubau\\"));
        // The path now expands to itself without end. The engine's limit on steps breaks this off,
        // and the result is empty, without even the x in front.
        m_config->DefaultFilePath = QStringLiteral("{self:docpath}");
        scriptedUi().answerNext(mrOk);
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("x{self:docpath}")), QString());
        QVERIFY(errorLog().contains(
            QStringLiteral("Makro abgebrochen: zu viele Schritte (Endlosschleife?)")));
    }

    void testMainWindowTitleIsAService() {
        // Has to come before SetService: with no window registered the title is empty and nothing
        // fails.
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("[{self:windowtitle}]")),
                 QStringLiteral("[]"));
        // Registered under the base type, because that is the type the engine looks the service up
        // by, not TitledWindow.
        engine().SetService<MacroMainWindow>(
            std::make_shared<TitledWindow>(QStringLiteral("Vexaro Pro - Archiv")));
        QCOMPARE(engine().ConvertCmdString(QStringLiteral("{self:windowtitle}")),
                 QStringLiteral("Vexaro Pro - Archiv"));
    }

    // The archive expands its file-name template through the program's
    // engine: a name holding items is data and lands in the file name as it
    // is, only without the colon that no file name may hold.
    void testDocumentNameWithItemsIsData() {
        // This is the shared engine, not m_engine, since VxDBConvertCmdStr works through it.
        // Within this test the local name also hides the function program().
        MacroEngine& program = macroEngine();
        program.Databases = {m_archive.get(), m_types.get()};
        m_archive->OnConvertCmdStr = &VxDBConvertCmdStr;
        m_config->DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
        m_config->DefaultFilePath = m_dir.filePath(QStringLiteral("docs")) + u'/';
        VxDataSet& query = *m_archive->QueryDoc();
        // The row is not posted: the file name is built from the document still being entered.
        query.Append();
        query.FieldByName(QStringLiteral("NAME"))
            .SetAsString(QStringLiteral("Angebot {exit} {os:username}"));
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        // {exit} stays as text, and {os:username} loses just its colon to Validate. Had the name
        // been expanded, the user's name would stand there instead.
        QCOMPARE(QFileInfo(m_archive->GetNewDocFileName(QStringLiteral(".txt"))).fileName(),
                 QStringLiteral("Angebot {exit} {osusername}.txt"));
        // Drops the appended row, so no second document is stored.
        query.Cancel();
        // Would be set if the {exit} in the name had run as a command.
        QVERIFY(!program.MacroExit);
        // The shared engine outlives this test, but cleanup() destroys the archive and types, so
        // its pointers must be cleared here.
        program.Databases = {};
    }
};

VX_TEST_MAIN(TestMacroValueItems)
#include "tst_MacroValueItems.moc"
