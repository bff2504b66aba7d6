/*
 * Exports item models to HTML, XML, Excel 4.0 and delimited text, and reads most results back with
 * Python scripts, so that writer and reader do not share code. The scripts print JSON, which
 * readBack(), rowsOf() and numbersOf() turn into lists to compare with expectedRows(). A small
 * model with awkward texts covers content and column order, while SizedModel covers worksheet
 * limits and batch loading. The dialog tests queue the user's answers before calling the export,
 * because the dialogs are answered from that queue. The last tests load popup menus from text
 * files and check which old entries survive.
 */
#include "mainwindow/commands/GridExport.h"
#include "mainwindow/ui/PopupMenuFile.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "mainwindow/datamodule/DModul.h"
#include "platform/core/LegacyText.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace vxtest;

// Qt Test stores table values in QVariant, so the enum must be a known metatype before addColumn
// and QFETCH can carry it.
Q_DECLARE_METATYPE(GridExportFormat)

namespace {

// An absolute path, so the PATH variable has no say in which interpreter runs. initTestCase()
// checks this same path.
const QString Python = QStringLiteral("/usr/bin/python3");

// Each reader prints {"rows": [[text, ...], ...], "numbers": [[row, column], ...]}
// (numbers only where the format marks them) plus what else it checks.
const QString CsvReader = QStringLiteral(R"(import csv, json, sys
csv.register_dialect('excel-semicolon', 'excel', delimiter=';')
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, dialect=sys.argv[2]))
print(json.dumps({'rows': rows}))
)");

// Entities are decoded by the parser and a br inside a cell becomes a line feed, so a two-line
// text compares equal to its model value. Each th adds one to the header count. The last meta tag
// read decides the charset, so a later one without that attribute would reset it to None.
const QString HtmlReader = QStringLiteral(R"(import json, sys
from html.parser import HTMLParser
class Table(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.charset, self.headers = [], None, None, 0
    def handle_starttag(self, tag, attrs):
        if tag == 'meta':
            self.charset = dict(attrs).get('charset')
        elif tag == 'tr':
            self.rows.append([])
        elif tag in ('td', 'th'):
            self.cell = ''
            self.headers += tag == 'th'
        elif tag == 'br' and self.cell is not None:
            self.cell += '\n'
    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell)
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
table = Table()
with open(sys.argv[1], encoding='utf-8') as f:
    table.feed(f.read())
print(json.dumps({'rows': table.rows, 'charset': table.charset, 'headers': table.headers}))
)");

// Row 0 of the result is the header, which is why the records are enumerated from 1. ElementTree
// gives None as the text of an empty element, and the "or ''" turns that into the empty string the
// comparison expects.
const QString XmlReader = QStringLiteral(R"(import json, sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rows = [[c.text or '' for c in root.find('header').findall('column')]]
numbers = []
for r, row in enumerate(root.findall('row'), 1):
    cells = row.findall('cell')
    rows.append([c.text or '' for c in cells])
    numbers += [[r, i] for i, c in enumerate(cells) if c.get('type') == 'number']
print(json.dumps({'rows': rows, 'numbers': numbers}))
)");

const QString XlsReader = QStringLiteral(R"(import json, os, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
sheet = book.sheet_by_index(0)
rows, numbers = [], []
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            numbers.append([r, c])
            row.append(str(int(cell.value)) if cell.value.is_integer() else repr(cell.value))
        else:
            row.append(cell.value)
    rows.append(row)
print(json.dumps({'rows': rows, 'numbers': numbers, 'biff': book.biff_version}))
)");

// With "-c" Python puts the first extra argument into sys.argv[1], which is where the scripts look
// for the file. Output that is not JSON gives an empty object, so the later comparison of rows
// fails instead of passing by accident.
QJsonObject readBack(const QString& script, const QStringList& arguments) {
    const QString output = runTool(Python, QStringList{QStringLiteral("-c"), script} + arguments);
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

// Cells must be JSON strings, since toString() gives an empty text for a JSON number. A missing
// "rows" key gives an empty list.
QList<QStringList> rowsOf(const QJsonObject& object) {
    QList<QStringList> rows;
    for (const QJsonValue& row : object.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Each pair is row and column, counted from 0 with the header as row 0. Readers that do not print
// "numbers" give an empty list here.
QList<QPair<int, int>> numbersOf(const QJsonObject& object) {
    QList<QPair<int, int>> numbers;
    for (const QJsonValue& number : object.value(QStringLiteral("numbers")).toArray())
        numbers << qMakePair(number.toArray().at(0).toInt(), number.toArray().at(1).toInt());
    return numbers;
}

// A grid of any size without storage; it hands out its rows in batches of
// batchSize when one is given, as a database model fetches them.
class SizedModel : public QAbstractTableModel {
public:
    // Without a batch size the rows are all present from the start; with one the model begins
    // empty and grows only through fetchMore().
    SizedModel(int rows, int columns, int batchSize = 0)
        : m_rows(rows)
        , m_columns(columns)
        , m_loaded(batchSize > 0 ? 0 : rows)
        , m_batchSize(batchSize) {}
    // Reports the rows loaded so far, not the full size, so a caller that trusts this number
    // without fetching misses the rest. A valid parent has no children, as the table is flat.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_loaded;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        // The text names its own position from 0, so row 24, column 1 reads "r24c1" and a
        // misplaced cell shows at once.
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return QStringLiteral("Spalte %1").arg(section);
    }
    // Has to turn false once the last row is loaded, because callers loop on it and fetchMore()
    // relies on at least one row being left.
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && m_loaded < m_rows;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid())
            return;
        // The last batch may be short: 25 rows in batches of 10 arrive as 10, 10 and 5.
        const int more = qMin(m_batchSize, m_rows - m_loaded);
        // The last index is inclusive, hence the minus one: the second batch of 10 announces rows
        // 10 to 19. The count may change only between the begin and end calls, or attached views
        // get out of step.
        beginInsertRows({}, m_loaded, m_loaded + more - 1);
        m_loaded += more;
        endInsertRows();
    }

private:
    int m_rows;
    int m_columns;
    int m_loaded;
    int m_batchSize;
};

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test and each row of its
// table, so a row always starts with a fresh folder and a refilled model. Slots ending in _data
// supply the table for the test of the same name.
class TestGridExport : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that each case can have a new folder; resetting it deletes the files of
    // the case.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The program folder as it was before the tests, put back after each case.
    QString m_programDir;
    QStandardItemModel m_model;
    QTreeView m_view;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The grid the user sees: the model's fourth column is hidden in the view.
    void fillModel() {
        // Tests change item texts and move columns, so the model is built anew for each case.
        m_model.clear();
        m_model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Bemerkung"),
                                           QStringLiteral("Betrag"), QStringLiteral("Verborgen")});
        const QList<QList<QVariant>> rows = {
            {QStringLiteral("Müller & Söhne <GmbH>"),
             QStringLiteral("Er sagte \"Hallo\", dann ging er"), 12.5, QStringLiteral("x")},
            {QStringLiteral("Zeile 1\nZeile 2"), QStringLiteral("Tab\tgetrennt; Straße 5 €"), 42,
             QStringLiteral("y")},
            {QStringLiteral("Ärger"), QString(), -3, QStringLiteral("z")},
        };
        for (const QList<QVariant>& row : rows) {
            QList<QStandardItem*> items;
            for (const QVariant& value : row) {
                auto* item = new QStandardItem;
                // Setting the variant itself keeps 12.5 a double and 42 an int. Storing them as
                // text would leave the XML and Excel exports nothing to mark as numbers.
                item->setData(value, Qt::DisplayRole);
                items << item;
            }
            m_model.appendRow(items);
        }
        m_view.setModel(&m_model);
        // The section exists only once the view has the model, so hiding it has to come after
        // setModel().
        m_view.header()->setSectionHidden(3, true);
    }

    // The header row followed by the three records without the hidden fourth column. Numbers are
    // expected with a decimal point, not the comma a German locale would give, and the empty
    // remark as an empty cell.
    static QList<QStringList> expectedRows() {
        return {{QStringLiteral("Name"), QStringLiteral("Bemerkung"), QStringLiteral("Betrag")},
                {QStringLiteral("Müller & Söhne <GmbH>"),
                 QStringLiteral("Er sagte \"Hallo\", dann ging er"), QStringLiteral("12.5")},
                {QStringLiteral("Zeile 1\nZeile 2"), QStringLiteral("Tab\tgetrennt; Straße 5 €"),
                 QStringLiteral("42")},
                {QStringLiteral("Ärger"), QString(), QStringLiteral("-3")}};
    }

    // A failed QVERIFY leaves only this helper, not the test that called it; the test then goes on
    // with its failure already recorded.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void initTestCase() {
        VX_REQUIRE_TOOL(QFile::exists(Python), "Debian's python3 is not installed");
        // Taken before init() first redirects the folder, so that cleanup() has the real value to
        // restore.
        m_programDir = program().ProgramDir;
    }

    void init() {
        scriptedUi().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Program files of the case now land in its own folder. The path ends in a slash, so file
        // names can be appended directly.
        program().ProgramDir = m_dir->path() + QLatin1Char('/');
        fillModel();
    }

    // The program folder is restored before the comparison, because a failing QCOMPARE returns at
    // once and would otherwise leave it pointing into the folder of this case. The folder itself
    // would then be replaced by the next init().
    void cleanup() {
        program().ProgramDir = m_programDir;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The formats, read back by outside readers

    void testExportsReadBackByOutsideReaders_data() {
        QTest::addColumn<GridExportFormat>("format");
        QTest::addColumn<QString>("fileName");
        // True only for XML and Excel, whose readers report which cells are typed as numbers. HTML
        // and delimited text give no such information.
        QTest::addColumn<bool>("marksNumbers");
        QTest::newRow("html") << GridExportFormat::Html << "grid.html" << false;
        QTest::newRow("xml") << GridExportFormat::Xml << "grid.xml" << true;
        QTest::newRow("excel 4.0") << GridExportFormat::Excel4 << "grid.xls" << true;
        QTest::newRow("tabs") << GridExportFormat::TabText << "grid.txt" << false;
        QTest::newRow("commas") << GridExportFormat::CommaText << "grid.csv" << false;
        QTest::newRow("semicolons") << GridExportFormat::SemicolonText << "grid.csv" << false;
    }

    void testExportsReadBackByOutsideReaders() {
        QFETCH(GridExportFormat, format);
        QFETCH(QString, fileName);
        QFETCH(bool, marksNumbers);
        const QString file = path(fileName);
        // The view's header is passed along with the model, as it alone knows that the fourth
        // column is hidden.
        exportGridModel(m_model, m_view.header(), format, file);

        QJsonObject result;
        switch (format) {
        case GridExportFormat::Html:
            result = readBack(HtmlReader, {file});
            QCOMPARE(result.value(QStringLiteral("charset")).toString().toLower(),
                     QStringLiteral("utf-8"));
            // One th for each visible column; a count of 4 would mean the hidden column had
            // slipped in.
            QCOMPARE(result.value(QStringLiteral("headers")).toInt(), 3);
            break;
        case GridExportFormat::Xml:
            // A second, independent parser looks at the file before ElementTree does; --noout
            // keeps it from printing the whole document.
            runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
            result = readBack(XmlReader, {file});
            break;
        case GridExportFormat::Excel4:
            result = readBack(XlsReader, {file});
            // xlrd reports 40 for BIFF4, the Excel 4.0 format. A workbook of a later format could
            // hold the same cells and would still fail here.
            QCOMPARE(result.value(QStringLiteral("biff")).toInt(), 40);
            break;
        case GridExportFormat::TabText:
            result = readBack(CsvReader, {file, QStringLiteral("excel-tab")});
            break;
        case GridExportFormat::CommaText:
            result = readBack(CsvReader, {file, QStringLiteral("excel")});
            break;
        case GridExportFormat::SemicolonText:
            // Python has no semicolon dialect of its own, so the script registers this name before
            // it reads the file.
            result = readBack(CsvReader, {file, QStringLiteral("excel-semicolon")});
            break;
        }
        QCOMPARE(rowsOf(result), expectedRows());
        // The amounts stand in column 2 of records 1 to 3. The header "Betrag" at row 0 must stay
        // text, and so must the names and remarks.
        if (marksNumbers)
            QCOMPARE(numbersOf(result), (QList<QPair<int, int>>{{1, 2}, {2, 2}, {3, 2}}));
    }

    void testTextIsRfc4180_data() {
        QTest::addColumn<GridExportFormat>("format");
        QTest::addColumn<QString>("expected");
        // The remark with quotation marks is quoted and its marks are doubled. "Tab\tgetrennt;
        // Straße 5 €" stays bare here, since neither a tab nor a semicolon has a meaning in comma
        // text. The line feed inside a cell stays a bare LF, unlike the CR LF that ends a record.
        QTest::newRow("commas") << GridExportFormat::CommaText
                                << QStringLiteral(
                                       "Name,Bemerkung,Betrag\r\n"
                                       "Müller & Söhne <GmbH>,\"Er sagte \"\"Hallo\"\", dann ging "
                                       "er\",12.5\r\n"
                                       "\"Zeile 1\nZeile 2\",Tab\tgetrennt; Straße 5 €,42\r\n"
                                       "Ärger,,-3\r\n");
        // With the semicolon as separator the text containing one needs quotes. The first remark
        // keeps its quotes although its comma is harmless now, because it still contains quotation
        // marks.
        QTest::newRow("semicolons")
            << GridExportFormat::SemicolonText
            << QStringLiteral("Name;Bemerkung;Betrag\r\n"
                              "Müller & Söhne <GmbH>;\"Er sagte \"\"Hallo\"\", dann "
                              "ging er\";12.5\r\n"
                              "\"Zeile 1\nZeile 2\";\"Tab\tgetrennt; Straße 5 €\";42\r\n"
                              "Ärger;;-3\r\n");
    }

    void testTextIsRfc4180() {
        // Quoted only where needed, records ended by CR LF, no byte order mark.
        QFETCH(GridExportFormat, format);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("grid.csv"));
        exportGridModel(m_model, m_view.header(), format, file);
        // Compares bytes instead of reading back, because a CSV reader also accepts needless
        // quotes, bare LF line ends and other variants that this test must reject.
        QCOMPARE(vxtest::fileContent(file), expected.toUtf8());
    }

    void testColumnsFollowTheHeader_data() {
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("visual order, hidden left out")
            << true
            << QStringList{QStringLiteral("Betrag"), QStringLiteral("Name"),
                           QStringLiteral("Bemerkung")};
        QTest::newRow("no header: every column in model order")
            << false
            << QStringList{QStringLiteral("Name"), QStringLiteral("Bemerkung"),
                           QStringLiteral("Betrag"), QStringLiteral("Verborgen")};
    }

    void testColumnsFollowTheHeader() {
        QFETCH(bool, withHeader);
        QFETCH(QStringList, headers);
        // Moves "Betrag" to the front on screen only: the visual order becomes Betrag, Name,
        // Bemerkung, while the model keeps its own column numbers.
        m_view.header()->moveSection(2, 0);
        const QString file = path(QStringLiteral("grid.txt"));
        // Without a header there is neither an order nor a hidden state to follow, so "Verborgen"
        // is exported too.
        exportGridModel(m_model, withHeader ? m_view.header() : nullptr, GridExportFormat::TabText,
                        file);
        const QList<QStringList> rows =
            rowsOf(readBack(CsvReader, {file, QStringLiteral("excel-tab")}));
        // One header row and three records.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.first(), headers);
        // Checks that the cells moved along with their headings: the last record starts with its
        // amount when the header is used and with its name otherwise.
        QCOMPARE(rows.at(3).first(), withHeader ? QStringLiteral("-3") : QStringLiteral("Ärger"));
    }

    void testExcelTextOutsideItsCodePage() {
        // Windows-1252 has no Greek: such characters become '?', the rest stays.
        m_model.item(2, 0)->setText(QStringLiteral("Ωmega Ärger"));
        const QString file = path(QStringLiteral("grid.xls"));
        exportGridModel(m_model, m_view.header(), GridExportFormat::Excel4, file);
        QCOMPARE(rowsOf(readBack(XlsReader, {file})).at(3).first(), QStringLiteral("?mega Ärger"));
    }

    void testXmlKeepsCarriageReturnsAndDropsControlCharacters() {
        // An XML parser turns a raw CR LF into LF, so the CR survives only when written as a
        // character reference. The character \x01 is not allowed in XML 1.0 at all and has to be
        // dropped for the file to parse.
        m_model.item(0, 0)->setText(QStringLiteral("a\r\nb\x01"));
        const QString file = path(QStringLiteral("grid.xml"));
        exportGridModel(m_model, m_view.header(), GridExportFormat::Xml, file);
        runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        QCOMPARE(rowsOf(readBack(XmlReader, {file})).at(1).first(), QStringLiteral("a\r\nb"));
    }

    // ---- The size of an Excel 4.0 worksheet

    void testExcel4Size_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("hideOne");
        QTest::addColumn<bool>("fits");
        // A worksheet holds 16,384 rows and 256 columns, and the header takes one row: 16,383 + 1
        // just fits, 16,384 + 1 does not. Hidden columns are not written and so do not count,
        // which lets 257 columns with one hidden pass.
        QTest::newRow("16,383 records and the header row") << 16383 << 1 << false << true;
        QTest::newRow("16,384 records") << 16384 << 1 << false << false;
        QTest::newRow("256 columns") << 1 << 256 << false << true;
        QTest::newRow("257 columns") << 1 << 257 << false << false;
        QTest::newRow("257 columns, one hidden") << 1 << 257 << true << true;
    }

    // Both outcomes run through one body. A size that fits is read back and measured; one that
    // does not must throw EGridExport and leave the earlier file untouched.
    void testExcel4Size() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, hideOne);
        QFETCH(bool, fits);
        SizedModel model(rows, columns);
        QTreeView view;
        view.setModel(&model);
        if (hideOne)
            view.header()->setSectionHidden(0, true);
        const QString file = path(QStringLiteral("big.xls"));
        // Gives the export a file to replace, so a refusal that comes only after the file was
        // opened for writing would show as lost content.
        writeFile(QStringLiteral("big.xls"), "old");
        try {
            exportGridModel(model, view.header(), GridExportFormat::Excel4, file);
            // Reached only when nothing was thrown, so it fails the rows that should have been
            // refused.
            QVERIFY(fits);
            // Only the dimensions are read, not up to 16,384 cells. They are printed as strings
            // because rowsOf() would turn JSON numbers into empty texts.
            const QJsonObject result = readBack(
                QStringLiteral("import json, os, sys, xlrd\n"
                               "s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, "
                               "'w')).sheet_by_index(0)\n"
                               "print(json.dumps({'rows': [[str(s.nrows), str(s.ncols)]]}))\n"),
                {file});
            // The sheet has one row more than the model, for the header, and one column fewer when
            // a section is hidden.
            QCOMPARE(rowsOf(result).first(),
                     (QStringList{QString::number(rows + 1),
                                  QString::number(hideOne ? columns - 1 : columns)}));
        } catch (const EGridExport& error) {
            QVERIFY2(!fits, qPrintable(error.message()));
            QVERIFY(error.message().startsWith(
                QStringLiteral("Die Tabelle ist zu groß für Microsoft Excel 4.0")));
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old")); // left as it was
        }
    }

    // ---- The export with its dialog

    void testFormatOfFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<GridExportFormat>("format");
        // The suffix is compared without regard to case, and anything unknown falls back to HTML.
        // "/a.xls/b.dat" makes sure that a dot in a folder name is not taken for the file's
        // suffix. Plain .txt means tabs and .csv means commas, although other formats use these
        // suffixes too.
        QTest::newRow("htm") << "/a/b.htm" << GridExportFormat::Html;
        QTest::newRow("HTML") << "/a/b.HTML" << GridExportFormat::Html;
        QTest::newRow("xml") << "/a/b.Xml" << GridExportFormat::Xml;
        QTest::newRow("xls") << "/a/b.XLS" << GridExportFormat::Excel4;
        QTest::newRow("txt") << "/a/b.txt" << GridExportFormat::TabText;
        QTest::newRow("csv") << "/a/b.csv" << GridExportFormat::CommaText;
        QTest::newRow("other") << "/a.xls/b.dat" << GridExportFormat::Html;
        QTest::newRow("none") << "/a/b" << GridExportFormat::Html;
    }

    void testFormatOfFile() {
        QFETCH(QString, fileName);
        QFETCH(GridExportFormat, format);
        QCOMPARE(gridExportFormatOfFile(fileName), format);
    }

    void testExportGridAsksAndExportsEveryRecord() {
        // 25 rows in batches of 10 need three fetches. An export that wrote only the rows already
        // loaded would stop short of the last record.
        SizedModel model(25, 2, 10);
        QTreeView view;
        view.setModel(&model);
        const QString file = path(QStringLiteral("alle.csv"));
        // Queued before the call, because ExportGrid() asks for the file and returns only when it
        // is done.
        scriptedUi().answerNextFiles({file});
        QCOMPARE(ExportGrid(view), file);

        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        const FileRequest& request = scriptedUi().fileRequests().first();
        QCOMPARE(request.mode, FileRequest::SaveFile);
        QCOMPARE(request.caption, QStringLiteral("Tabelle exportieren"));
        QCOMPARE(request.filter, GridExportFilter);
        const QList<QStringList> rows =
            rowsOf(readBack(CsvReader, {file, QStringLiteral("excel")}));
        // The header and 25 records; the last one is numbered 24, as SizedModel counts from 0.
        QCOMPARE(rows.size(), 26);
        QCOMPARE(rows.last(), (QStringList{QStringLiteral("r24c0"), QStringLiteral("r24c1")}));
    }

    // The entry chosen decides, also where two entries share ".txt".
    void testExportGridTakesTheChosenEntry() {
        SizedModel model(2, 2);
        QTreeView view;
        view.setModel(&model);
        const QString file = path(QStringLiteral("komma.txt"));
        scriptedUi().answerNextFiles({file}, 4); // "Text (Komma getrennt) (*.txt)"
        QCOMPARE(ExportGrid(view), file);
        const QByteArray text = vxtest::fileContent(file);
        // The suffix .txt alone would mean tabs, so commas can come only from the chosen entry.
        // The missing tab rules out a mix of both.
        QVERIFY2(text.contains("r0c0,r0c1") && !text.contains('\t'), text.constData());
    }

    // An empty answer stands for a cancelled dialog: the result is an empty string and no file may
    // appear in the folder.
    void testExportGridCancelled() {
        scriptedUi().answerNextFiles({});
        QCOMPARE(ExportGrid(m_view), QString());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    }

    void testExportGridReportsARefusal() {
        // One record too many, as the header needs a row of its own.
        SizedModel model(16384, 1);
        QTreeView view;
        view.setModel(&model);
        const QString file = path(QStringLiteral("gross.xls"));
        scriptedUi().answerNextFiles({file});
        scriptedUi().answerNext(mrOk);
        // The chosen name is returned even though the export was refused, so a caller cannot take
        // a non-empty result as proof of a written file. The reason reaches the user as a message,
        // not the caller as an exception.
        QCOMPARE(ExportGrid(view), file);
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().startsWith(
            QStringLiteral("Die Tabelle ist zu groß für Microsoft Excel 4.0")));
        QVERIFY(!QFile::exists(file));
    }

    // ---- Popup menus from text files

    void testLoadPopupMenuFromFile_data() {
        // Held as int, which Qt Test can store without a further metatype declaration; the test
        // casts it back to the enum.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("withBom");
        QTest::newRow("utf-8") << int(LegacyEncoding::Utf8) << false;
        QTest::newRow("utf-8 with bom") << int(LegacyEncoding::Utf8) << true;
        QTest::newRow("windows-1252") << int(LegacyEncoding::Windows1252) << false;
    }

    void testLoadPopupMenuFromFile() {
        QFETCH(int, encoding);
        QFETCH(bool, withBom);
        // Of these six lines only three become items: the comment, the empty line and the line of
        // blanks are skipped.
        QStringList lines = {QStringLiteral("; Textbausteine"),
                             QString(),
                             QStringLiteral("Grüße | Mit freundlichen Grüßen"),
                             QStringLiteral("   "),
                             QStringLiteral("Ohne Wert"),
                             QStringLiteral("Teil | a | b")};
        // Adds eight more items, eleven in all, so that two are left over after Ctrl+1 to Ctrl+9
        // are given out.
        for (int i = 4; i <= 11; ++i)
            lines << QStringLiteral("Eintrag %1 | Wert %1").arg(i);
        writeFile(QStringLiteral("menu.txt"), encodeLegacyText(lines.join(QStringLiteral("\r\n")),
                                                               LegacyEncoding(encoding), withBom));

        QMenu menu;
        // Lives on the stack and does not belong to the menu. The loader may take it out of the
        // menu but must not delete it.
        QAction external(QStringLiteral("Fremd"));
        menu.addAction(QStringLiteral("Behalten 1"));
        menu.addAction(QStringLiteral("Behalten 2"));
        // The menu is the parent of this action, so the loader has to delete it as well as remove
        // it. QPointer turns null when that happens.
        QPointer<QAction> owned = menu.addAction(QStringLiteral("Alt"));
        menu.addAction(&external);

        QStringList clicked;
        // The 2 is the number of leading entries to keep, and the final true asks for shortcuts.
        // The handler receives the clicked action and reads the value from its status tip.
        QVERIFY(LoadPopupMenuFromFile(
            menu, 2, path(QStringLiteral("menu.txt")),
            [&clicked](QAction& action) { clicked << action.statusTip(); }, true));
        // No event loop runs inside the test, so an action released with deleteLater() would still
        // exist without this push.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(owned.isNull());
        QVERIFY(!menu.actions().contains(&external));

        const QList<QAction*> actions = menu.actions();
        QCOMPARE(actions.size(), 2 + 11);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Behalten 1"));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Grüße"));
        QCOMPARE(actions.at(2)->statusTip(), QStringLiteral("Mit freundlichen Grüßen"));
        QCOMPARE(actions.at(3)->text(), QStringLiteral("Ohne Wert"));
        // A line without a bar uses its text as the value too.
        QCOMPARE(actions.at(3)->statusTip(), QStringLiteral("Ohne Wert"));
        QCOMPARE(actions.at(4)->text(), QStringLiteral("Teil"));
        // Only the first bar separates text and value; later ones belong to the value.
        QCOMPARE(actions.at(4)->statusTip(), QStringLiteral("a | b"));
        QCOMPARE(actions.at(0)->shortcut(), QKeySequence());
        for (int item = 0; item < 11; ++item) {
            // The first nine items get Ctrl+1 to Ctrl+9, counted from the first loaded entry and
            // not from the kept ones. The tenth and eleventh get none.
            const QKeySequence expected =
                item < 9 ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + item)) : QKeySequence();
            QCOMPARE(actions.at(2 + item)->shortcut(), expected);
        }

        actions.at(2)->trigger();
        // Index 12 is the eleventh loaded item after the two kept ones, so an item without a
        // shortcut must be connected as well.
        actions.at(12)->trigger();
        QCOMPARE(clicked, (QStringList{QStringLiteral("Mit freundlichen Grüßen"),
                                       QStringLiteral("Wert 11")}));
    }

    // Also shows that plain LF line ends are read and that an empty click handler is accepted.
    void testLoadPopupMenuWithoutShortcutsOrFile() {
        writeFile(QStringLiteral("menu.txt"), "A | 1\nB | 2\n");
        QMenu menu;
        QVERIFY(LoadPopupMenuFromFile(menu, 0, path(QStringLiteral("menu.txt")), {}, false));
        QCOMPARE(menu.actions().size(), 2);
        QCOMPARE(menu.actions().first()->shortcut(), QKeySequence());

        // Loading again replaces the items; a missing file leaves the kept ones.
        QVERIFY(LoadPopupMenuFromFile(menu, 1, path(QStringLiteral("menu.txt")), {}, false));
        // The kept "A" and the freshly loaded "A" and "B". Without the removal of the old "B"
        // there would be four.
        QCOMPARE(menu.actions().size(), 3);
        // A missing file returns false, yet the entries after the kept one are gone by then: a
        // failed load does not leave the menu as it was.
        QVERIFY(!LoadPopupMenuFromFile(menu, 1, path(QStringLiteral("fehlt.txt")), {}, false));
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions().first()->text(), QStringLiteral("A"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included at the end for
// the signal and slot tables to be compiled.
VX_TEST_MAIN_WIDGETS(TestGridExport)

#include "tst_GridExport.moc"
