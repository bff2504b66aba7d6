/*
 * Checks the export of the document grid to seven file formats and the overview print, from the
 * save dialog to the written file and the question whether to open it. start() builds a real grid
 * controller and the export commands over it, so what is written can be compared with what the
 * grid shows. Dialogs and messages take their answers from a script that must be filled before the
 * export runs. A replaced program launcher records what would be opened, together with the
 * reminder's counter at that moment. Several tests also check that this counter and the wait
 * cursor are back at 0 after success, cancelling or failure.
 */
#include "mainwindow/commands/ExportCommands.h"

#include "CommandsFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "platform/data/RowsetXml.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <memory>

using namespace vxtest;

namespace {

// An independent reader for the text files; initTestCase() checks that it exists before any test
// relies on it.
const QString Python = QStringLiteral("/usr/bin/python3");

// Prints the rows of a text file as the csv module reads them, as JSON.
const QString CsvReader = QStringLiteral(R"(import csv, json, sys
csv.register_dialect('excel-semicolon', 'excel', delimiter=';')
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f, dialect=sys.argv[2]))))
)");

// Must match the dialog's filter word for word. Entries are parted by ";;" and counted from 0 in
// the enum below: SemicolonCsv is 5, the sixth entry. Whoever adds or moves an entry has to change
// both.
const QString Filter =
    QStringLiteral("XML-Austauschdaten (*.xml);;HTML Datei (*.htm, *.html);;XML Tabelle (*.xml);;"
                   "Microsoft Excel 4.0 (*.xls);;Text (Tab getrennt) (*.txt);;"
                   "CSV (Semikolongetrennt) (*.csv);;CSV (Kommagetrennt) (*.csv)");

// The entries of the export dialog by their position in Filter.
enum Entry { XmlRowset, Html, XmlTable, Excel4, TabText, SemicolonCsv, CommaCsv };

// Appended to the success message only for entries that offer to open the file; the leading
// carriage return starts a new line.
const QString OpenQuestion = QStringLiteral("\rSoll die Datei jetzt geöffnet werden?");

QString exportedText(const QString& fileName) {
    return QStringLiteral("Daten wurden nach \"%1\" exportiert.").arg(fileName);
}

} // namespace

class TestExportCommands : public QObject {
    Q_OBJECT
private:
    // Made once for the run; init() derives each test's folder from it.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    CommandsCase m_case;
    // Children of the host window: the export writes the grid's rows.
    DocumentGridController* m_grid = nullptr;
    ExportCommands* m_commands = nullptr;
    // The temp path from before the first test, which cleanup() puts back after init() has pointed
    // it into the test's folder.
    QString m_tempPath;
    // What the desktop was asked to start: program file name and arguments,
    // and the reminder's counter at that moment.
    QStringList m_started;
    // Gets one number per launch, whereas m_started gets the program and all its arguments in one
    // flat list.
    QList<int> m_nestingAtStart;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return m_case.archive(); }
    QTreeView* grid() const { return m_grid->Grid(); }

    // The order matters: the commands take a reference to the controller's grid, so the controller
    // comes first, and it joins the session before the archive opens. Rows a test adds or deletes
    // by SQL must be in place before this call.
    void start() {
        m_case.start(m_config);
        m_grid = new DocumentGridController(m_case.window(), m_case.session(), m_case.actions(),
                                            m_case.status());
        m_case.session().AddParticipant(*m_grid);
        m_commands = new ExportCommands(m_case.window(), m_case.session(), m_case.actions(),
                                        m_case.status(), *m_grid->Grid());
        m_commands->CreateActions();
        QVERIFY(m_case.open(path(QStringLiteral("archive.vxp"))));
    }

    // The grid as the user sees it: the header texts of the shown columns in
    // their order, then each row's cell texts.
    QList<QStringList> gridCells() const {
        const QTreeView* view = grid();
        const QAbstractItemModel* model = view->model();
        const QHeaderView* header = view->header();
        QList<int> columns;
        QStringList headers;
        // Walks the columns by their place on the screen and translates each to its model column.
        // If model column 2 is shown first, header->logicalIndex(0) gives 2, and its texts come
        // first in every row.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            // Remembers the model columns of the shown sections, so that the rows below use the
            // same choice and order as the header.
            columns << logical;
            headers << model->headerData(logical, Qt::Horizontal).toString();
        }
        // The header becomes entry 0, as in the text files, where it is the first line.
        QList<QStringList> cells{headers};
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList texts;
            for (int column : columns)
                texts << model->index(row, column).data().toString();
            cells << texts;
        }
        return cells;
    }

    // Python parses the file and prints its rows as a JSON array of arrays, which is turned back
    // into lists here. json.dumps writes characters beyond ASCII as escapes, so umlauts and tabs
    // pass through the output unharmed. Output that is no JSON yields an empty list, which fails
    // the caller's comparison.
    static QList<QStringList> readCsv(const QString& file, const QString& dialect) {
        const QString output = runTool(Python, {QStringLiteral("-c"), CsvReader, file, dialect});
        QList<QStringList> rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(output.toUtf8()).array()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            rows << cells;
        }
        return rows;
    }

    // Runs the export with the scripted dialog: the user types name under entry.
    void exportAs(const QString& name, int entry) {
        // Queues only the file dialog's answer; replies to the messages that follow must already
        // have been queued by the test.
        scriptedUi().answerNextFiles({name}, entry);
        m_commands->ActFileDbExportExecute();
    }

private Q_SLOTS:
    void initTestCase() {
        VX_REQUIRE_TOOL(QFile::exists(Python), "Debian's python3 is not installed");
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // The browser the desktop opens web pages, tables and texts with.
        QVERIFY(
            writeFile(TestEnvironment::instance().configHome() + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\ntext/html=browser.desktop\n"
                      "text/csv=browser.desktop\ntext/plain=browser.desktop\n"));
        // The entry that mimeapps.list names for the three types. Its Exec is "true", a program
        // that does nothing, and both files lie in the test environment's own folders.
        QVERIFY(writeFile(TestEnvironment::instance().dataHome() +
                              QStringLiteral("/applications/browser.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Browser\nExec=true %U\n"));
        // Saved before the first init() changes it.
        m_tempPath = program().ProgramTempPath;
    }

    // Five documents whose names need quoting in one text format or another.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = vxtest::caseConfiguration(m_dir->path());
        // Each awkward name holds a character that separates or quotes fields: a comma, a
        // semicolon, double quotes and, through char(9), a tab. A writer that forgets to quote
        // would split or garble at least one of them in its format.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral(
                "INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, STATE, USERNAME) VALUES "
                "(1, 'Brief', 'Brief', 'D', '', 'anna'), (2, 'Angebot, Teil 2', 'Brief', 'D', '', "
                "'anna'), "
                "(3, 'Rechnung; Nr. 3', 'Brief', 'D', '', 'anna'), (4, 'Notiz \"dringend\"', "
                "'Brief', 'D', "
                "'', 'anna'), (5, 'Ärger' || char(9) || 'mit Tab', 'Brief', 'D', '', 'anna')")});
        // Only the path is set here; the folder itself is not created, and testOverviewPrint()
        // looks at the mode it has after the print.
        program().ProgramTempPath = path(QStringLiteral("tmp/"));
        m_started.clear();
        m_nestingAtStart.clear();
        // Nothing is really started: the call is noted and 0 returned. Only the program's file
        // name is kept, so its folder does not matter. The counter is read from the open archive,
        // so a launch is expected only between start() and cleanup().
        setProgramLauncher([this](const QString& program, const QStringList& arguments) {
            m_started << QFileInfo(program).fileName() << arguments;
            m_nestingAtStart << archive().TodoPopupNesting();
            return 0;
        });
    }

    void cleanup() {
        // The launcher captures this object and reads the archive, so it is taken away before the
        // window is stopped.
        setProgramLauncher({});
        program().ProgramTempPath = m_tempPath;
        // The window goes while the folder with its open archive still exists. The grid controller
        // and the commands are its children, so their pointers are cleared afterwards.
        m_case.stop();
        m_grid = nullptr;
        m_commands = nullptr;
        program().SetConfiguration(nullptr);
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The entries: file name, writer and what follows

    void testEntries_data() {
        // The entry column is an int, so the enum values are cast in every row; QFETCH demands
        // exactly the type declared here.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("marker"); // the file holds it (empty: not checked)
        QTest::addColumn<bool>("asks");
        QTest::newRow("xml rowset") << int(XmlRowset) << "liste"
                                    << "liste.xml" << QByteArray("<xml") << false;
        QTest::newRow("html") << int(Html) << "liste"
                              << "liste.htm" << QByteArray("<table") << true;
        QTest::newRow("xml table") << int(XmlTable) << "liste"
                                   << "liste.xml" << QByteArray("<grid>") << true;
        QTest::newRow("excel 4.0") << int(Excel4) << "liste"
                                   << "liste.xls" << QByteArray("\x09\x04", 2) << true;
        QTest::newRow("tabs") << int(TabText) << "liste"
                              << "liste.txt" << QByteArray() << true;
        QTest::newRow("semicolons") << int(SemicolonCsv) << "liste"
                                    << "liste.csv" << QByteArray() << false;
        QTest::newRow("commas") << int(CommaCsv) << "liste"
                                << "liste.csv" << QByteArray() << false;
        // The typed ".dat" stays, so the extension is added only to a name without one; the chosen
        // entry still decides the format.
        QTest::newRow("commas, the name's own extension kept")
            << int(CommaCsv) << "liste.dat"
            << "liste.dat" << QByteArray() << false;
        // Here the file is called .csv but the question still comes, unlike for the two CSV
        // entries: it follows the chosen entry, not the extension.
        QTest::newRow("tabs, the name's own extension kept") << int(TabText) << "liste.csv"
                                                             << "liste.csv" << QByteArray() << true;
    }

    void testEntries() {
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, marker);
        QFETCH(bool, asks);
        start();
        // With a question the answer is No, so that nothing is opened; the plain information has
        // only OK.
        scriptedUi().answerNext(asks ? mrNo : mrOk);
        exportAs(path(typed), entry);

        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        const FileRequest& request = scriptedUi().fileRequests().first();
        QCOMPARE(request.mode, FileRequest::SaveFile);
        QCOMPARE(request.caption, QStringLiteral("Dokumenttabelle exportieren"));
        QCOMPARE(request.filter, Filter);
        // The question comes after the name is completed (see below).
        QVERIFY(!request.confirmOverwrite);
        // No export has been made yet in this window, so the dialog begins in the documents folder
        // with an empty name.
        QCOMPARE(request.directory,
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(request.fileName, QString());

        const QString file = path(written);
        // Listing "liste*" instead of looking for one file also catches a second file, such as
        // "liste" without its extension.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("liste*")}, QDir::Files),
                 QStringList{written});
        if (!marker.isEmpty())
            QVERIFY(fileContent(file).contains(marker));
        // Exactly one message: the question is part of the success text and not a box of its own.
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& message = scriptedUi().shown().first().request;
        QCOMPARE(message.text, exportedText(file) + (asks ? OpenQuestion : QString()));
        QCOMPARE(message.type, asks ? mtConfirmation : mtInformation);
        QCOMPARE(message.buttons, asks ? mbYesNo : TMsgDlgButtons(mbOK));
        QVERIFY(m_started.isEmpty()); // "No" opens nothing
        // The export holds the reminder back and shows a wait cursor while it works; both counters
        // must have returned to 0.
        QCOMPARE(archive().TodoPopupNesting(), 0);
        QCOMPARE(m_case.status().waitCursors, 0);
    }

    // "Yes" opens the file with the desktop's program for it, while the
    // reminder is still held back.
    void testYesOpensTheFile() {
        start();
        scriptedUi().answerNext(mrYes);
        exportAs(path(QStringLiteral("liste")), Html);
        // The first item is the program, the second the completed path: "liste" typed under Html
        // has become "liste.htm".
        QCOMPARE(m_started,
                 (QStringList{QStringLiteral("xdg-open"), path(QStringLiteral("liste.htm"))}));
        // A counter of -1 means the reminder was held back when the program started; the 0 below
        // shows that the hold ended afterwards.
        QCOMPARE(m_nestingAtStart, QList<int>{-1});
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    // The next export proposes the last file without its extension.
    void testProposesTheLastName() {
        start();
        scriptedUi().answerNext(mrOk);
        exportAs(path(QStringLiteral("liste")), CommaCsv);
        scriptedUi().answerNext(mrNo);
        exportAs(path(QStringLiteral("tabelle.txt")), TabText);
        // An empty list cancels the third dialog, which is opened only to see the name it
        // proposes.
        scriptedUi().answerNextFiles({});
        m_commands->ActFileDbExportExecute();
        QCOMPARE(scriptedUi().fileRequests().size(), 3);
        // The requests count from 0, so the second dialog is at(1). It proposes "liste" although
        // "liste.csv" was written, and the third "tabelle" after "tabelle.txt"; the folder stays
        // in the name.
        QCOMPARE(scriptedUi().fileRequests().at(1).fileName, path(QStringLiteral("liste")));
        QCOMPARE(scriptedUi().fileRequests().at(2).fileName, path(QStringLiteral("tabelle")));
    }

    // A name typed without extension gets the entry's extension first; a
    // file of the completed name is replaced only when the user agrees, else
    // the dialog asks again with the typed name.
    void testExistingFileOfTheCompletedName_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("No keeps it and asks again") << int(mrNo) << false;
        QTest::newRow("Yes replaces it") << int(mrYes) << true;
    }
    void testExistingFileOfTheCompletedName() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString file = path(QStringLiteral("liste.csv"));
        // Old content that no export would write, so the check below can tell whether the file was
        // replaced.
        QVERIFY(writeFile(file, "alt"));
        start();
        scriptedUi().answerNextFiles({path(QStringLiteral("liste"))}, CommaCsv);
        scriptedUi().answerNext(answer);
        // The two answers lead to different next steps: after Yes the export runs and its
        // information needs an OK; after No the dialog returns and the empty list cancels it.
        if (replaced)
            scriptedUi().answerNext(mrOk);
        else
            scriptedUi().answerNextFiles({});
        m_commands->ActFileDbExportExecute();
        // The question about replacing is the first message in both cases; value(0) gives an empty
        // text instead of a crash if none was shown.
        QCOMPARE(scriptedUi().shownTexts().value(0),
                 QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Möchten Sie sie ersetzen?")
                     .arg(file));
        // One of the document names serves as proof: it is in the file only if the export has
        // overwritten it.
        QCOMPARE(fileContent(file).contains("Rechnung; Nr. 3"), replaced);
        QCOMPARE(scriptedUi().fileRequests().size(), replaced ? 1 : 2);
        if (!replaced)
            QCOMPARE(scriptedUi().fileRequests().at(1).fileName, path(QStringLiteral("liste")));
    }

    // ---- What is written

    void testTextFilesEqualTheGrid_data() {
        // "excel" and "excel-tab" come with Python's csv module; "excel-semicolon" is registered
        // by the script above.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("dialect");
        QTest::newRow("commas") << int(CommaCsv) << "excel";
        QTest::newRow("semicolons") << int(SemicolonCsv) << "excel-semicolon";
        QTest::newRow("tabs") << int(TabText) << "excel-tab";
    }

    void testTextFilesEqualTheGrid() {
        QFETCH(int, entry);
        QFETCH(QString, dialect);
        start();
        scriptedUi().answerNext(entry == TabText ? mrNo : mrOk);
        exportAs(path(QStringLiteral("liste")), entry);
        const QString file =
            path(entry == TabText ? QStringLiteral("liste.txt") : QStringLiteral("liste.csv"));
        const QList<QStringList> cells = gridCells();
        // Makes sure the grid is filled, since two empty lists would compare equal as well.
        QCOMPARE(cells.size(), 6); // the header and the five documents
        // The tab must have reached the grid's cell unchanged, or the comparison below would not
        // test the quoting of tabs.
        QVERIFY(std::any_of(cells.begin(), cells.end(), [](const QStringList& row) {
            return row.contains(QStringLiteral("Ärger\tmit Tab"));
        }));
        // Compares header, column order and every cell at once, so a hidden column in the file or
        // a lost quotation mark makes it fail.
        QCOMPARE(readCsv(file, dialect), cells);
    }

    void testRowsetReadsBack() {
        start();
        scriptedUi().answerNext(mrOk);
        exportAs(path(QStringLiteral("liste.xml")), XmlRowset);
        const PersistedRowset rowset = LoadRowsetFile(path(QStringLiteral("liste.xml")));
        int docId = -1;
        // Looks the column up by name and ignores case, so the test does not depend on its
        // position in the rowset.
        for (int i = 0; i < rowset.fields.size(); ++i)
            if (rowset.fields.at(i).name.compare(QStringLiteral("DOCID"), Qt::CaseInsensitive) == 0)
                docId = i;
        // Stops before a missing column would make row.at(-1) fail below.
        QVERIFY(docId >= 0);
        QList<int> ids;
        for (const QVariantList& row : rowset.rows)
            ids << row.at(docId).toInt();
        // Only the set of documents matters here, so the order of the rows is evened out before
        // comparing.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5}));
    }

    // ---- Nothing written

    void testNothingWritten_data() {
        QTest::addColumn<bool>("emptySearch");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty search")
            << true << QStringList{QStringLiteral("Die aktuelle Suche enthält keine Datensätze.")};
        QTest::newRow("dialog cancelled") << false << QStringList();
    }

    void testNothingWritten() {
        QFETCH(bool, emptySearch);
        QFETCH(QStringList, shown);
        // Deleted before start(), so that the archive is already empty when it opens and the
        // search finds nothing.
        if (emptySearch)
            vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                        {QStringLiteral("DELETE FROM DOCUMENT")});
        start();
        if (emptySearch)
            scriptedUi().answerNext(mrOk);
        else
            scriptedUi().answerNextFiles({});
        // Listed after start(), so files that come with opening the archive do not count as
        // written by the export.
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
        m_commands->ActFileDbExportExecute();
        // An empty search is reported before the file dialog would open, hence no request;
        // cancelling needs the one dialog.
        QCOMPARE(scriptedUi().fileRequests().size(), emptySearch ? 0 : 1);
        QCOMPARE(scriptedUi().shownTexts(), shown);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    // A file that cannot be written leaves the reminder and the cursor as
    // they were; the error goes on to the caller.
    void testFailureRestores_data() {
        // The grid formats and the rowset are tried separately, as each must restore the state
        // when its writing fails.
        QTest::addColumn<int>("entry");
        QTest::newRow("grid writer") << int(CommaCsv);
        QTest::newRow("rowset") << int(XmlRowset);
    }

    void testFailureRestores() {
        QFETCH(int, entry);
        start();
        // The folder "fehlt" does not exist, so the file cannot be created. The last check makes
        // sure that the export did not quietly create the folder.
        scriptedUi().answerNextFiles({path(QStringLiteral("fehlt/liste"))}, entry);
        // The error has to leave the command as an exception; the checks below show that the
        // counters were reset on that way out too and that no message was shown.
        QVERIFY_THROWS_EXCEPTION(Exception, m_commands->ActFileDbExportExecute());
        QCOMPARE(archive().TodoPopupNesting(), 0);
        QCOMPARE(m_case.status().waitCursors, 0);
        QVERIFY(scriptedUi().shown().isEmpty());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("fehlt"))));
    }

    // ---- The overview print

    void testOverviewPrint() {
        start();
        // Uses neither dialog nor message: the page goes to a fixed name in the temp folder and is
        // opened at once, so no answer is queued.
        m_commands->ActFileDbExportHtmlExecute();
        const QString file = path(QStringLiteral("tmp/~vxpexp.html"));
        QCOMPARE(m_started, (QStringList{QStringLiteral("xdg-open"), file}));
        const QString html = QString::fromUtf8(fileContent(file));
        QVERIFY(html.contains(QStringLiteral("<table")));
        QVERIFY(html.contains(QStringLiteral("Rechnung; Nr. 3")));
        // The mask 0077 keeps the bits of group and others: 0700 gives 0 and passes, while 0755
        // would leave 0055 and fail.
        QCOMPARE(fileMode(path(QStringLiteral("tmp"))) & 0077, 0u); // the user's own folder
        QVERIFY(scriptedUi().shown().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
VX_TEST_MAIN_WIDGETS(TestExportCommands)

#include "tst_ExportCommands.moc"
