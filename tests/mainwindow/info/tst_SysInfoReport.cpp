/*
 * Checks the text of the system report by two routes. Some cases run a category through
 * BuildSysInfoReport or a ReadSysInfo function on a live TDModul, so the values come from real
 * SQLite files, the configuration and a fake capture neighbour; others fill an info struct by hand
 * and check only the formatting. Before each case init builds a new folder, configuration, data
 * module and neighbour, which the case may still change before it asks for the report. The
 * databases stay closed until a case calls openArchive. A bool passed along as "missing" carries
 * back whether a listed file was not found.
 */
#include "mainwindow/info/SysInfoReport.h"

#include "archive/VxDBField.h"
#include "archive/VxDBFieldRows.h"
#include "archive/VxDBFields.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>

using namespace vxtest;

namespace {

// A capture neighbour whose import list, ignore list and monitor a case sets.
class FakeCapture : public CaptureServices {
public:
    // Empty by default, which makes the import queue report show its "list is empty" sentence
    // instead of file names.
    QString TodoText;
    // No value and an empty list are different answers here; a case that wants the ignore list
    // printed must assign a list.
    std::optional<QStringList> IgnoreList;
    // DirMonitor hands out a copy, so a case has to set this before it builds the report; a later
    // change does not reach a state already read.
    DirMonitorState Monitor;
    QString ImportTodoListText() override { return TodoText; }
    std::optional<QStringList> DirWatchIgnoreList() override { return IgnoreList; }
    DirMonitorState DirMonitor() const override { return Monitor; }
};

// Turns report lines into one text so that a whole report is compared at once, blank lines
// included. A blank last line shows up as a trailing line break: {"a", ""} gives "a\n". An empty
// list and a list with one empty line both give an empty text, so this form cannot tell them
// apart.
QString joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The system report: each category's lines on fixed values (golden texts),
// and the categories read from a real SQLite archive with its common files
// folder, paths written as "<DIR>".
class TestSysInfoReport : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
    // Held by pointer because each case gets its own folder; resetting it deletes the folder with
    // the databases and files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same object is handed to program() in init, so a case can change a setting here
    // afterwards and the report picks it up.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<QObject> m_window; // none: endWindowCase needs one
    // Kept here as well as given to the data module, so a case can fill in its answers after init
    // has connected the two.
    std::shared_ptr<FakeCapture> m_capture;

    // The path ends with a slash, which is why callers append a bare file name: common() +
    // "users.itm" becomes "<DIR>/common/users.itm" in the report.
    QString common() const { return m_config->CommonFilesPath; }
    // The temporary folder has another name on each run, so its path is replaced throughout the
    // joined text before comparing. The path has no trailing slash, so the slash after it stays:
    // "<DIR>/archive.vxp".
    QString normalised(const QStringList& lines) const {
        return joined(lines).replace(m_dir->path(), QStringLiteral("<DIR>"));
    }
    // Opens the document type database and the archive of the current case. It relies on init
    // having set the folder and configuration, and the archive's file name must be the one given
    // to makeTemplateDatabases in initTestCase. The cases that leave this call out test the report
    // with a closed archive or do not need the archive.
    void openArchive() {
        m_dm->ApplDatabase()->SetDatabaseName(m_config->ApplDataBase);
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetDatabaseName(m_dir->filePath(QStringLiteral("archive.vxp")));
        m_dm->DocArchive()->Open();
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }
    // Creates the file or empties an existing one, and writes the bytes unchanged because text
    // mode is not set. The QFile destructor closes the file when the helper returns, so the
    // content is on disk before the report looks for it. The default content is only filler for
    // cases where it matters that the file exists.
    void writeFile(const QString& path, const QByteArray& content = "x\r\n") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Builds one category from the live data module and makes its paths comparable. The caller
    // chooses the starting value of missing, which lets a case prove that the report really writes
    // it.
    QString report(SysInfoCategory category, bool& missing) {
        return normalised(BuildSysInfoReport(category, *m_dm, {}, missing));
    }

private Q_SLOTS:
    // The template databases are made once for the whole run; init then derives a separate folder
    // from them, so statements run by one case do not change the data of the next.
    void initTestCase() {
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }
    // The order matters: the folder comes first because the configuration is built on its path,
    // and the configuration is put into program() only after the data module exists, since
    // constructing that module installs settings of its own that would otherwise replace those of
    // the case.
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        // Moves the admin file into the case's own folder, so that a report does not depend on a
        // file elsewhere on the machine.
        m_config->AdminIniFile = m_config->CommonFilesPath + QStringLiteral("admin.ini");
        m_dm = std::make_unique<TDModul>(); // puts its own settings in place
        program().SetConfiguration(m_config);
        m_capture = std::make_shared<FakeCapture>();
        m_dm->SetCapture(m_capture);
    }
    // QuoteChar belongs to program(), which outlives the objects rebuilt by init, so it is set
    // back here for the following case. endWindowCase reports a problem as text, and an empty text
    // means it went well. The folder goes last because the data module may still have the
    // databases in it open until then.
    void cleanup() {
        program().QuoteChar = QLatin1Char('\'');
        m_capture.reset();
        QCOMPARE(endWindowCase(m_window, m_dm), QString());
        m_dir.reset();
    }

    // ---- Read from the running program

    void testClosedArchiveSaysNotConnectedAndQueryClosed() {
        // Starts as false, so the check at the end passes only if the report itself sets it.
        bool missing = false;
        const QString text = report(SysInfoCategory::Archive, missing);
        // Values normally start after 24 characters. The driver text and the layout mark stand one
        // further to the right here, because the expected strings hold an additional space before
        // them; the comparison is exact, so this spacing must be kept.
        QCOMPARE(text, joined({QString(), QStringLiteral(" Geöffnetes Archiv (Dokument-Datenbank)"),
                               QString(), QStringLiteral(" Treiber:                (unbekannt)"),
                               QStringLiteral(" Datenbankdatei:        "),
                               QStringLiteral(" Verzeichnis:           "), QString(),
                               QStringLiteral("** Datenbank ist nicht verbunden **"), QString(),
                               QStringLiteral("** Abfrage (Tabelle DOCUMENT) ist geschlossen **"),
                               QString(),
                               QStringLiteral(" Layout:                 ** NICHT VORHANDEN **")}));
        // The layout line carries the "not present" mark, and that one absent file is enough to
        // set the flag.
        QVERIFY(missing);
    }

    void testOpenArchiveCountsDocumentsAndListsTables() {
        openArchive();
        // The rows are added after the archive was opened, so the count of 2 expected below cannot
        // come from a number taken while opening; it has to be read when the report is built.
        runSqliteStatements(
            m_dir->filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE) "
                            "VALUES (1, 'A', 'Text', 'D'), (2, 'B', 'Text', 'D')")});
        bool missing = false;
        // Only selected lines are checked, because the rest of this report depends on the template
        // database, such as its full table list and the SQL text.
        const QStringList lines = report(SysInfoCategory::Archive, missing).split(u'\n');
        QVERIFY(lines.contains(QStringLiteral(" Datenbankdatei:        <DIR>/archive.vxp")));
        QVERIFY(lines.contains(QStringLiteral(" Transaktionen:         Ja")));
        QVERIFY(lines.contains(QStringLiteral(" Das Archiv beinhaltet: 2 aktive Dokumente")));
        QVERIFY(lines.contains(QStringLiteral("                        0 Dokument-Versionen")));
        QVERIFY(lines.contains(QStringLiteral(" ADO-Einstellungen der Datenmengenkomponente")));
        QVERIFY(lines.contains(QStringLiteral("  CanModify:            Ja")));
        // indexOf gives -1 when the line is absent, and index 0 is the blank line that opens the
        // report, so a valid position is above 0. On failure the whole report is printed to show
        // what was there instead.
        const qsizetype tables = lines.indexOf(QStringLiteral(" Tabellen:              DBOPTION"));
        QVERIFY2(tables > 0, qPrintable(lines.join(u'\n')));
        // Only the first table stands next to the label; the others follow on lines indented by 24
        // spaces. The search starts after the label line, so IDENTNO has to come later in the list
        // than DBOPTION.
        QVERIFY(lines.mid(tables + 1).contains(QStringLiteral("                        IDENTNO")));
    }

    void testEnumerationsListIdentNoRows() {
        openArchive();
        // The table is emptied first, because counters already in the template would otherwise
        // appear between the two expected rows and break the exact comparison.
        runSqliteStatements(m_dir->filePath(QStringLiteral("archive.vxp")),
                            {QStringLiteral("DELETE FROM IDENTNO"),
                             QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES "
                                            "('DOCNO', 17), ('PROJECT', 3)")});
        // The settings the component keeps reach the block.
        m_dm->DocArchive()->SetCursorLocation(clUseClient);
        m_dm->DocArchive()->SetCacheSize(50);
        m_dm->DocArchive()->SetCursorType(ctStatic);
        m_dm->DocArchive()->SetLockType(ltBatchOptimistic);
        bool missing = false;
        const QString text = report(SysInfoCategory::Enumerations, missing);
        // This is the case that spells out the complete ADO block. Other cases build that part of
        // their expected text with SysInfoDataSetReport and so would not notice a change in its
        // wording. The four settings made above can be found in it again, for example the cache
        // size 50.
        QCOMPARE(text,
                 joined({QString(), QStringLiteral(" Aufzählungsvariablen:  IDENTNO"), QString(),
                         QStringLiteral(" DOCNO = 17"), QStringLiteral(" PROJECT = 3"), QString(),
                         QString(), QStringLiteral(" ADO-Einstellungen der Datenmengenkomponente"),
                         QStringLiteral("  CursorLocation:       Client"),
                         QStringLiteral("  BlockReadSize:        0"),
                         QStringLiteral("  CacheSize:            50"),
                         QStringLiteral("  CanModify:            Ja"),
                         QStringLiteral("  CursorType:           ctStatic"),
                         QStringLiteral("  LockType:             ltBatchOptimistic"),
                         QStringLiteral("  MaxRecords:           0"),
                         QStringLiteral("  RecordSize:           0")}));
    }

    // A missing IDENTNO table is not treated as an error: no heading, no message and no ADO block
    // appear, and the text is empty.
    void testEnumerationsEndSilentlyWithoutTable() {
        openArchive();
        runSqliteStatements(m_dir->filePath(QStringLiteral("archive.vxp")),
                            {QStringLiteral("DROP TABLE IDENTNO")});
        bool missing = false;
        QCOMPARE(report(SysInfoCategory::Enumerations, missing), QString());
    }

    // Reading the rows fails in the second page of rows the table reads
    // (the 150th row): the 100 counters read stay and the error follows them
    // on one line (an overflowing value stands in for a broken row).
    void testEnumerationsKeepTheRowsReadBeforeAnError() {
        openArchive();
        // A view takes the place of the table so that a failure can be placed at an exact row. It
        // counts from 1 to 150 and returns the counter itself, except in row 150: there the
        // subtraction gives the smallest 64-bit integer, which has no positive counterpart, so
        // SQLite's abs() stops with an overflow error. The CASE keeps the first 149 rows readable.
        runSqliteStatements(
            m_dir->filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("DROP TABLE IDENTNO"),
             QStringLiteral("CREATE VIEW IDENTNO AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < 150) SELECT 'ID' || i AS IDNAME, "
                            "CASE WHEN i = 150 THEN abs(-9223372036854775807 - 1) ELSE i END "
                            "AS NEXTID FROM n")});
        bool missing = false;
        const QStringList lines =
            report(SysInfoCategory::Enumerations, missing).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{QString(), QStringLiteral(" Aufzählungsvariablen:  IDENTNO"),
                              QString(), QStringLiteral(" ID1 = 1")}));
        // Three heading lines, 100 counters and one error line make 104. Rows 101 to 149 are
        // readable but belong to the page that failed, so they are not shown. A different page
        // size would change this sum and the ID100 check below. On failure the lines from index 95
        // on are printed.
        QVERIFY2(lines.size() == 3 + 100 + 1, qPrintable(lines.mid(95).join(u'|')));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral(" ID100 = 100"));
        // Only the start of the line is fixed, since the rest is the wording of the database
        // error.
        QVERIFY2(lines.last().startsWith(QStringLiteral(" Fehler beim Lesen von IDENTNO: ")),
                 qPrintable(lines.last()));
    }

    // QTest finds the rows of a case by name: the function with "_data" at its end fills the
    // table, and QFETCH in the case reads the columns by the names given here, with the same
    // types.
    void testPickListsMarkMissingFilesWithHint_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("hint");
        const QStringList all{QStringLiteral("todotype.itm"), QStringLiteral("todoname.itm"),
                              QStringLiteral("todoprt.itm"), QStringLiteral("KUNDE.itm"),
                              QStringLiteral("users.itm")};
        QTest::newRow("all present") << all << false;
        QTest::newRow("todotype missing") << all.mid(1) << true;
    }
    void testPickListsMarkMissingFilesWithHint() {
        QFETCH(QStringList, present);
        QFETCH(bool, hint);
        openArchive();
        // A field with a global combo list adds a pick list of its own. Its file is expected in
        // the common folder under the field name, KUNDE.itm, while the label in the report comes
        // from the caption, "Kunde".
        TVxDBFields& fields = *m_dm->DocArchive()->DBFields();
        VxDBFieldRow row;
        row.FieldName = QStringLiteral("KUNDE");
        row.Caption = QStringLiteral("Kunde");
        row.EditStyle = esComboList;
        row.GlobalList = true;
        fields.AddField(row, nullptr);
        for (const QString& name : present)
            writeFile(common() + name);
        // Starts with the opposite of the expected result, so the report must write the flag in
        // both rows. With all files present it starts as true and has to be set to false.
        bool missing = !hint;
        const QString text = report(SysInfoCategory::PickLists, missing);
        const QString mark = hint ? QStringLiteral(" ** NICHT VORHANDEN **") : QString();
        QStringList expected{QString(),
                             QStringLiteral(" Auswahllisten:"),
                             QString(),
                             QStringLiteral(" Liste Tätigkeitstyp    <DIR>/common/todotype.itm") +
                                 mark,
                             QStringLiteral(" Liste Bezeichnung      <DIR>/common/todoname.itm"),
                             QStringLiteral(" Liste Priorität        <DIR>/common/todoprt.itm"),
                             QStringLiteral(" Liste Kunde            <DIR>/common/KUNDE.itm"),
                             QString(),
                             QStringLiteral(" Registrierte Benutzer  <DIR>/common/users.itm")};
        // The two explaining lines appear only when a file was not found, set off by two blank
        // lines; the marked line itself stays in its place in the list.
        if (hint)
            expected << QString() << QString()
                     << QStringLiteral(
                            " Hinweis: nicht vorhandene itm-Dateien stellen kein Problem dar.")
                     << QStringLiteral("          Die Dateien werden bei Bedarf erstellt.");
        QCOMPARE(text, joined(expected));
        QCOMPARE(missing, hint);
    }

    void testDeveloperListsArgumentsAndIgnoreList() {
        openArchive();
        // The entries are printed unindented below their heading, unlike other lists in the
        // report, which are aligned with the value column.
        m_capture->IgnoreList = QStringList{QStringLiteral("/tmp/a.pdf")};
        program().ComputerName = QStringLiteral("pc1");
        const SysInfoDeveloper info = ReadSysInfoDeveloper(*m_dm, {QStringLiteral("-x")});
        // The search count is a running counter of the archive, so its current value is put into
        // the expected text instead of a fixed number. This holds only as long as no query runs on
        // the archive between reading the info and this comparison.
        QCOMPARE(joined(SysInfoDeveloperReport(info)),
                 joined({QString(), QStringLiteral(" Erweiterte Infos (für Entwickler)"), QString(),
                         QStringLiteral(" OEM, compiliert für:   OemBrannholt"), QString(),
                         QStringLiteral(" ParamCount:            1"),
                         QStringLiteral(" ParamStr(1):           -x"), QString(),
                         QStringLiteral(" UserName:              anna"),
                         QStringLiteral(" ComputerName:          pc1"), QString(),
                         QStringLiteral(" Archiv-SearchCount:    ") +
                             QString::number(m_dm->DocArchive()->ExecuteCount()),
                         QString(), QStringLiteral(" DirWatchIgnoreFileList:"),
                         QStringLiteral("/tmp/a.pdf")}));
    }

    void testImportQueueShowsListOrEmptyText_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString()
                               << QStringLiteral(
                                      "(die Liste ist leer, es sind keine Dateien abzuarbeiten)");
        QTest::newRow("two files")
            << QStringLiteral("a.pdf\nb.pdf") << QStringLiteral("a.pdf\nb.pdf");
    }
    // The archive stays closed, so this category must work without a database. The neighbour's
    // text is appended unchanged after the heading, line breaks included.
    void testImportQueueShowsListOrEmptyText() {
        QFETCH(QString, list);
        QFETCH(QString, shown);
        m_capture->TodoText = list;
        bool missing = false;
        QCOMPARE(report(SysInfoCategory::ImportQueue, missing),
                 QStringLiteral("\nTätigkeitsliste der Importfunktionen:\n\n") + shown);
    }

    // ---- Fixed values

    void testSystemOmitsQuoteCharForApostrophe_data() {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("apostrophe") << QStringLiteral("'") << QStringList{QString()};
        QTest::newRow("double quote")
            << QStringLiteral("\"")
            << QStringList{QStringLiteral(" QuoteChar:             \""), QString()};
    }
    void testSystemOmitsQuoteCharForApostrophe() {
        QFETCH(QString, quote);
        QFETCH(QStringList, tail);
        SysInfoSystem info;
        info.DataAccess = QStringLiteral("Qt SQL (QSQLITE)");
        info.Version = QStringLiteral("SQLite 3.40.1");
        info.Provider = QStringLiteral("QSQLITE");
        info.ActiveComponents = 3;
        info.QuoteChar = quote;
        QCOMPARE(joined(SysInfoSystemReport(info)),
                 joined(QStringList{QString(), QStringLiteral(" Datenverbindung"), QString(),
                                    QStringLiteral(" Datenzugriff über:     Qt SQL (QSQLITE)"),
                                    QStringLiteral(" Version:               SQLite 3.40.1"),
                                    QStringLiteral(" Provider:              QSQLITE"),
                                    QStringLiteral(" Aktive Komponenten:    3"), QString()} +
                        tail));
    }

    // Covers the reading half that the case above skips by using fixed values. Only the "SQLite
    // 3." start of the version is compared, so the test does not depend on the installed library
    // version.
    void testSystemReadsTheArchiveConnection() {
        openArchive();
        program().QuoteChar = QLatin1Char('\'');
        const SysInfoSystem info = ReadSysInfoSystem(*m_dm);
        QCOMPARE(info.Provider, QStringLiteral("QSQLITE"));
        QVERIFY(info.Version.startsWith(QStringLiteral("SQLite 3.")));
        QVERIFY(info.ActiveComponents >= 1); // the document query at least
    }

    // The three rows cover an ordinary user, who sees no admin line at all, and an administrator
    // with and without the file. In the first row adminExists has no effect, because no AdminIni
    // is set.
    void testGeneralListsPlacesAndAdminIni_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("adminExists");
        QTest::addColumn<QStringList>("adminLines");
        QTest::newRow("user") << false << false << QStringList{};
        QTest::newRow("admin, file there")
            << true << true << QStringList{QStringLiteral(" Admin-Einstellungen:   /c/admin.ini")};
        QTest::newRow("admin, file missing")
            << true << false
            << QStringList{
                   QStringLiteral(" Admin-Einstellungen:   /c/admin.ini ** NICHT VORHANDEN **")};
    }
    void testGeneralListsPlacesAndAdminIni() {
        QFETCH(bool, admin);
        QFETCH(bool, adminExists);
        QFETCH(QStringList, adminLines);
        // The values are assigned by position, so their order must follow the members of the
        // struct. The fifth one is the optional admin file, empty until it is set below.
        SysInfoGeneral info{QStringLiteral("Vexaro Pro"),
                            QStringLiteral("6.0.0.1"),
                            QStringLiteral("01.02.2026 10:00:00"),
                            QStringLiteral("SOFTWARE\\X\\"),
                            std::nullopt,
                            QStringLiteral("/opt/v/"),
                            QStringLiteral("/opt/v/ZadaRud"),
                            QStringLiteral("/tmp/v/"),
                            QStringLiteral("/c/"),
                            QStringLiteral("/c/Archive/")};
        // Whether the file exists is carried as a value in the struct, so /c/admin.ini need not be
        // on the disk for the formatting to be tested.
        if (admin)
            info.AdminIni = SysInfoFile{QStringLiteral("/c/admin.ini"), adminExists};
        bool missing = false;
        QCOMPARE(
            joined(SysInfoGeneralReport(info, missing)),
            joined(QStringList{QString(), QStringLiteral(" Allgemein:"), QString(),
                               QStringLiteral(" Programm-Name:         Vexaro Pro"),
                               QStringLiteral(" Programm-Version:      6.0.0.1 vom "
                                              "01.02.2026 10:00:00"),
                               QString(), QStringLiteral(" Pfad in Registry:      SOFTWARE\\X\\")} +
                   adminLines +
                   QStringList{QStringLiteral(" Programmverzeichnis:   /opt/v/"),
                               QStringLiteral(" Programmdatei:         /opt/v/ZadaRud"),
                               QStringLiteral(" Temporäre Dateien:     /tmp/v/"),
                               QStringLiteral(" Gemeinsame Dateien:    /c/"),
                               QStringLiteral(" Archiv-Verzeichnis:    /c/Archive/")}));
        // Missing is expected only in the third row: an absent admin file does not count when the
        // user is not an administrator.
        QCOMPARE(missing, admin && !adminExists);
    }

    // The two paths are given by position, archive first and document types second; swapping them
    // would swap the labelled lines.
    void testDatabasesNameBoth() {
        QCOMPARE(
            joined(
                SysInfoDatabasesReport({QStringLiteral("/a/x.vxp"), QStringLiteral("/a/t.apl")})),
            joined({QString(), QStringLiteral(" Informationen über die geöffneten Datenbanken"),
                    QString(), QStringLiteral(" Archiv:                /a/x.vxp"),
                    QStringLiteral(" Dokumenttypen:         /a/t.apl")}));
    }

    // Mode 0 expects a single line although statistics, word list and file types are filled in
    // too. The mode 1 row names the list of ignored words and no file types. The mode 2 row also
    // switches to search words, so it expects the other label and, in addition, the file types
    // line.
    void testFullTextByCreateMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("searchWords");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("off") << 0 << false
                             << QStringList{
                                    QStringLiteral(" Gesamt-Index:          (deaktiviert)")};
        QTest::newRow("on, stop words")
            << 1 << false
            << QStringList{QStringLiteral(" Gesamt-Index:          9 Wörter"),
                           QStringLiteral(" Ignorierte Wörter:     /c/stopword.lst")};
        QTest::newRow("files, search words")
            << 2 << true
            << QStringList{QStringLiteral(" Gesamt-Index:          9 Wörter"),
                           QStringLiteral(" Suchwortliste:         /c/searchword.lst"),
                           QStringLiteral(" Indexierte Dateien:    *.txt;*.pdf")};
    }
    void testFullTextByCreateMode() {
        QFETCH(int, mode);
        QFETCH(bool, searchWords);
        QFETCH(QStringList, lines);
        SysInfoFullText info;
        info.CreateMode = mode;
        info.Statistics = QStringLiteral("9 Wörter");
        info.UseSearchWords = searchWords;
        // The path and the label are chosen separately: the path here, the label by UseSearchWords
        // in the report. The true says that the file exists, so no mark is expected after the
        // path.
        info.WordList = {searchWords ? QStringLiteral("/c/searchword.lst")
                                     : QStringLiteral("/c/stopword.lst"),
                         true};
        info.FileTypes = QStringLiteral("*.txt;*.pdf");
        bool missing = false;
        QCOMPARE(
            joined(SysInfoFullTextReport(info, missing)),
            joined(QStringList{QString(), QStringLiteral(" Volltextindex"), QString()} + lines));
    }

    void testDocTypesConnectedAndClosed_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("closed") << false;
    }
    void testDocTypesConnectedAndClosed() {
        QFETCH(bool, connected);
        SysInfoDocTypes info;
        // The tables and the connection text are filled in for both rows, so the closed row also
        // proves that they are held back when there is no connection.
        info.Db = {QStringLiteral("SQLite (Datei)"),
                   QStringLiteral("/a/t.apl"),
                   QStringLiteral("/a/"),
                   QStringLiteral("2026-01-01"),
                   connected,
                   QStringLiteral("Data Source=/a/t.apl"),
                   QStringList{QStringLiteral("APPL"), QStringLiteral("APPLCMD")}};
        info.ApplOpen = connected;
        info.Appl.CanModify = true;
        QStringList expected{QString(),
                             QStringLiteral(" Geöffnete Anwendungs-Datenbank (Dokumenttypen)"),
                             QString(),
                             QStringLiteral(" Treiber:               SQLite (Datei)"),
                             QStringLiteral(" Datenbankdatei:        /a/t.apl"),
                             QStringLiteral(" Verzeichnis:           /a/"),
                             QStringLiteral(" Datenbank erstellt:    2026-01-01"),
                             QString()};
        // The ADO block is taken from SysInfoDataSetReport, so this case checks that it is
        // attached and where, not its wording. When closed, the two notices follow each other
        // without a blank line, unlike those in the archive report.
        if (connected)
            expected << QStringLiteral(" Verbindung:            Data Source=/a/t.apl") << QString()
                     << QStringLiteral(" Tabellen:              APPL")
                     << QStringLiteral("                        APPLCMD")
                     << SysInfoDataSetReport(info.Appl);
        else
            expected << QStringLiteral("** Datenbank ist nicht verbunden **")
                     << QStringLiteral("** Haupttabelle APPL ist geschlossen **");
        QCOMPARE(joined(SysInfoDocTypesReport(info)), joined(expected));
    }

    // A default struct has watching switched off; then one word replaces all further settings.
    void testDirWatchOff() {
        QCOMPARE(joined(SysInfoDirWatchReport({})),
                 joined({QString(), QStringLiteral(" Verzeichnisüberwachung"), QString(),
                         QStringLiteral(" deaktiviert")}));
    }

    void testDirWatchSettings() {
        SysInfoDirWatch info;
        // The settings differ from a normal run in several points at once: the monitor exists but
        // is not active, which gives the "could not be started" line, and processing is off, which
        // gives the pause line. The configured path is printed with its {user} placeholder, and
        // since the monitored folder differs from it, a line with the current folder is added.
        info.Watch = true;
        info.Path = QStringLiteral("/in/{user}");
        info.MonitorExists = true;
        info.MonitorActive = false;
        info.ProcessingOn = false;
        info.MonitorPath = QStringLiteral("/in/anna");
        info.WatchSubTrees = true;
        // Two entries show the layout of a list: the first stands next to the label, the second is
        // indented to the same column.
        info.DirList = {QStringLiteral("a"), QStringLiteral("b")};
        info.IgnoreExt = QStringLiteral(".tmp");
        info.AcceptorMachines = QStringLiteral("pc1");
        // Two times in one number: the whole part is the start in minutes after midnight, 480 / 60
        // = 8 o'clock, and the fraction is the end as a part of the day, 0.75 * 24 = 18 o'clock.
        info.WorkTime = 480.75; // 08:00 to 18:00
        info.ExecMacroExt = QStringLiteral(".xml");
        info.MacroFile = QStringLiteral("/c/dwmacro.ini");
        // The empty line in the middle is dropped from the report, so three lines of the file give
        // two indented ones.
        info.MacroLines = QStringList{QStringLiteral("[xml]"), QString(), QStringLiteral("m=1")};
        QCOMPARE(
            joined(SysInfoDirWatchReport(info)),
            joined({QString(),
                    QStringLiteral(" Verzeichnisüberwachung"),
                    QString(),
                    QStringLiteral(" Verzeichnis:           /in/{user}"),
                    QStringLiteral(" ** Verzeichnisüberwachung konnte nicht gestartet werden **"),
                    QStringLiteral(" ** Pause für die Verarbeitung der Daten aus "
                                   "NT-Verzeichnisüberwachung **"),
                    QStringLiteral(" aktuelles Verzeichnis: /in/anna"),
                    QStringLiteral(" NT-Funktionen möglich: Ja"),
                    QString(),
                    QStringLiteral(" Unterverzeichnisse:    Ja"),
                    QStringLiteral(" ausgewählt:            a"),
                    QStringLiteral("                        b"),
                    QString(),
                    QStringLiteral(" Filter für Dateinamen: (leer)"),
                    QStringLiteral(" Filter Erweiterungen:  .tmp"),
                    QString(),
                    QStringLiteral(" Ausführende Computer:  pc1"),
                    QString(),
                    QStringLiteral(" Zeitgesteuerte Ausf.:  08:00 bis 18:00"),
                    QString(),
                    QStringLiteral(" Makrodefinitionen für: .xml"),
                    QStringLiteral(" Definitionsdatei:    : /c/dwmacro.ini"),
                    QStringLiteral("                        [xml]"),
                    QStringLiteral("                        m=1"),
                    QString()}));
    }

    // A macro file that cannot be read does not end the report: in place of its lines stands a
    // request to check the file, with the full path.
    void testDirWatchReadsFiltersAndMacroFile_data() {
        QTest::addColumn<bool>("macroFile");
        QTest::addColumn<QStringList>("macroLines");
        QTest::newRow("readable") << true
                                  << QStringList{QStringLiteral("                        a=1")};
        QTest::newRow("missing")
            << false
            << QStringList{
                   QStringLiteral("  ! bitte prüfen Sie die Datei: <DIR>/common/dwmacro.ini")};
    }
    void testDirWatchReadsFiltersAndMacroFile() {
        QFETCH(bool, macroFile);
        QFETCH(QStringList, macroLines);
        // Changed after init, which works because program() holds the same configuration object.
        // Settings left alone here, such as the ignored extensions, the executing computers and
        // the times, have no line in the expected text.
        m_config->Watch = true;
        m_config->DirWatchPath = QStringLiteral("/in");
        m_config->ImportFilter = {QStringLiteral("*.pdf"), QStringLiteral("*.tif")};
        m_config->ExecMacroExt = QStringLiteral(".xml");
        // The monitored folder equals the configured one and the flags are all set, so the
        // expected text has neither a warning nor a pause line nor a separate line for the current
        // folder.
        m_capture->Monitor = {true, true, QStringLiteral("/in"), true};
        // The file holds one setting and an empty line; only the setting is expected, as in the
        // case with fixed values.
        if (macroFile)
            writeFile(common() + QStringLiteral("dwmacro.ini"), "a=1\n\n");
        bool missing = false;
        QCOMPARE(report(SysInfoCategory::DirWatch, missing),
                 joined(QStringList{QString(), QStringLiteral(" Verzeichnisüberwachung"), QString(),
                                    QStringLiteral(" Verzeichnis:           /in"),
                                    QStringLiteral(" NT-Funktionen möglich: Ja"), QString(),
                                    QStringLiteral(" Unterverzeichnisse:    Nein"), QString(),
                                    QStringLiteral(" Filter für Dateinamen: *.pdf"),
                                    QStringLiteral("                        *.tif"), QString(),
                                    QStringLiteral(" Makrodefinitionen für: .xml"),
                                    QStringLiteral(" Definitionsdatei:    : "
                                                   "<DIR>/common/dwmacro.ini")} +
                        macroLines + QStringList{QString()}));
    }

    // The domain name is added in brackets only when it is not the same text as the user name; the
    // doubled backslash in the source stands for a single one in the output.
    void testOperatingSystemShowsDomainUserWhenItDiffers_data() {
        QTest::addColumn<QString>("domainUser");
        QTest::addColumn<QString>("userLine");
        QTest::newRow("same") << QStringLiteral("anna")
                              << QStringLiteral(" Benutzer-Name:         anna");
        QTest::newRow("domain") << QStringLiteral("HAUS\\anna")
                                << QStringLiteral(" Benutzer-Name:         anna (HAUS\\anna)");
    }
    void testOperatingSystemShowsDomainUserWhenItDiffers() {
        QFETCH(QString, domainUser);
        QFETCH(QString, userLine);
        // Eight texts given by position, where a mix-up would still compile; the differing values
        // are what reveals a wrong order.
        const SysInfoOperatingSystem info{QStringLiteral("/usr/share"),
                                          QStringLiteral("/usr/bin"),
                                          QStringLiteral("/home/anna/Dokumente/"),
                                          QStringLiteral("HAUS"),
                                          QStringLiteral("anna"),
                                          domainUser,
                                          QStringLiteral("pc1"),
                                          QStringLiteral("Pentium, 4 Prozessor(en)")};
        QCOMPARE(joined(SysInfoOperatingSystemReport(info)),
                 joined({QString(), QStringLiteral(" Betriebssystem"), QString(),
                         QStringLiteral(" Windows-Verzeichnis:   /usr/share"),
                         QStringLiteral(" System-Verzeichnis:    /usr/bin"),
                         QStringLiteral(" Eigene Dateien:        /home/anna/Dokumente/"),
                         QStringLiteral(" Domaine:               HAUS"), userLine,
                         QStringLiteral(" Computer-Name:         pc1"),
                         QStringLiteral(" Prozessor:             Pentium, 4 Prozessor(en)")}));
    }

    void testArchiveConnectedLinesAndSqlLines() {
        SysInfoArchive info;
        // The creation date is left empty here, and its line is then missing from the expected
        // text; the document types case shows the same block with a date.
        info.Db = {QStringLiteral("SQLite (Datei)"),
                   QStringLiteral("/a/x.vxp"),
                   QStringLiteral("/a/"),
                   std::nullopt,
                   true,
                   QStringLiteral("Data Source=/a/x.vxp;Password=***"),
                   QStringList{QStringLiteral("DOCUMENT"), QStringLiteral("TODO")}};
        info.SyncSource = QStringLiteral("/b/main.vxp");
        info.Transactions = true;
        info.QueryOpen = true;
        info.Documents = 5;
        info.Versions = 2;
        info.Archived = 1;
        // A line break in the statement starts a new line in the report, indented to the value
        // column like a further table name.
        info.Sql = QStringLiteral("SELECT * FROM DOCUMENT\nWHERE DOCID = 1");
        // The layout counts as present, so its path has no mark and missing must still be false at
        // the end; the closed archive case covers the opposite.
        info.Layout = {QStringLiteral("/a/x.lay"), true};
        bool missing = false;
        QCOMPARE(
            joined(SysInfoArchiveReport(info, missing)),
            joined(QStringList{QString(),
                               QStringLiteral(" Geöffnetes Archiv (Dokument-Datenbank)"),
                               QString(),
                               QStringLiteral(" Treiber:               SQLite (Datei)"),
                               QStringLiteral(" Datenbankdatei:        /a/x.vxp"),
                               QStringLiteral(" Verzeichnis:           /a/"),
                               QString(),
                               QStringLiteral(" Synchronarchiv von:    /b/main.vxp"),
                               QStringLiteral(" Verbindung:            Data Source=/a/x.vxp;"
                                              "Password=***"),
                               QStringLiteral(" Cursor-Bibliothek:     Client"),
                               QStringLiteral(" Transaktionen:         Ja"),
                               QString(),
                               QStringLiteral(" Das Archiv beinhaltet: 5 aktive Dokumente"),
                               QStringLiteral("                        2 Dokument-Versionen"),
                               QStringLiteral("                        1 alte (archivierte) "
                                              "Dokumente"),
                               QString(),
                               QStringLiteral(" SQL-Abfrage:           SELECT * FROM DOCUMENT"),
                               QStringLiteral("                        WHERE DOCID = 1"),
                               QString(),
                               QStringLiteral(" Tabellen:              DOCUMENT"),
                               QStringLiteral("                        TODO"),
                               QString(),
                               QStringLiteral(" Layout:                /a/x.lay")} +
                   SysInfoDataSetReport(info.QueryDoc)));
        QVERIFY(!missing);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it; without that include the signal and slot code of the class would be
// missing when linking.
VX_TEST_MAIN_WIDGETS(TestSysInfoReport)
#include "tst_SysInfoReport.moc"
