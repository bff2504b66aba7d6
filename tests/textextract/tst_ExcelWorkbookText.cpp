// The text of Excel workbooks: a workbook written by LibreOffice
// (fixtures/xls), checked line by line and against xls2csv (catdoc); Jet's
// sheet names as a table; files that are no workbook.
#include "textextract/ExcelWorkbookText.h"

#include "textextract/ValueText.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDate>
#include <QTest>

#include <cmath>

namespace {

const QString FixturesDir = QStringLiteral(TEXTEXTRACT_FIXTURES_DIR);
const QString Workbook = FixturesDir + "/xls/workbook.xls";

// The fixture's lines: every row of each sheet's used range from A1 on, the
// empty row inside Tabelle1 as blanks, the named range "Preise" nowhere.
const QStringList WorkbookLines = {
    "(Tabelle1$:)",
    " Artikel Menge Preis Lieferung",
    " Äpfel grün 12 3,5 01.03.2024",
    " Straße  0,1 24.12.2024 14:30:15",
    "    ",
    " Öl -7 1234567,25 08:15:00",
    "(Tabelle2$:)",
    " Übersicht 100000",
    "('Mein Blatt$':)",
    "  Größe",
};

// One line of xls2csv's output as cells (fields in double quotes, inner
// quotes doubled, empty fields bare).
QStringList csvCells(const QString& line) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cell += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    return cells << cell;
}

// The German text of a cell that xls2csv writes as a serial day number (it
// does not know LibreOffice's date formats): days since 30.12.1899, the time
// of day as the fraction.
QString serialDateText(const QString& serial) {
    const double value = serial.toDouble();
    const double days = std::floor(value);
    const int seconds = int(std::lround((value - days) * 86400));
    const QString time = QTime(0, 0).addSecs(seconds).toString("hh:mm:ss");
    if (days == 0)
        return time;
    const QString date = QDate(1899, 12, 30).addDays(qint64(days)).toString("dd.MM.yyyy");
    return seconds == 0 ? date : date + " " + time;
}

} // namespace

class TestExcelWorkbookText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testWorkbookGivesEverySheetsRows() {
        QCOMPARE(WorkbookTextLines(Workbook), WorkbookLines);
    }

    // Each sheet's rows as xls2csv reads the cells, numbers with a decimal
    // comma; xls2csv leaves out empty rows and marks no dates, so the one date
    // column of Tabelle1 is named here.
    void testCellsMatchXls2csv() {
        const QString csv = vxtest::runTool("xls2csv", {"-d", "utf-8", "-b", "\f", Workbook});
        const QStringList sheets = csv.split('\f', Qt::SkipEmptyParts);
        QStringList expected;
        const QStringList names = {"Tabelle1", "Tabelle2", "Mein Blatt"};
        QCOMPARE(sheets.size(), names.size());
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            expected << "(" + JetSheetName(names[s]) + ":)";
            for (const QString& row : sheets[s].split('\n', Qt::SkipEmptyParts)) {
                QStringList cells = csvCells(row);
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    bool number = false;
                    cells[c].toDouble(&number);
                    if (number && s == 0 && c == 3)
                        cells[c] = serialDateText(cells[c]);
                    else if (number)
                        cells[c].replace('.', ',');
                }
                expected << " " + cells.join(' ');
            }
        }
        QStringList actual = WorkbookTextLines(Workbook);
        actual.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
        QCOMPARE(actual, expected);
    }

    void testJetSheetName_data() {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("tableName");
        QTest::newRow("plain") << "Tabelle1"
                               << "Tabelle1$";
        QTest::newRow("umlauts are letters") << "Übersicht"
                                             << "Übersicht$";
        QTest::newRow("underscore") << "Daten_2024"
                                    << "Daten_2024$";
        QTest::newRow("blank") << "My Sheet"
                               << "'My Sheet$'";
        QTest::newRow("hyphen") << "Kosten-Plan"
                                << "'Kosten-Plan$'";
        QTest::newRow("leading digit") << "2024"
                                       << "'2024$'";
        QTest::newRow("apostrophe doubled") << "Bob's"
                                            << "'Bob''s$'";
    }
    void testJetSheetName() {
        QFETCH(QString, sheetName);
        QFETCH(QString, tableName);
        QCOMPARE(JetSheetName(sheetName), tableName);
    }

    // The fixture's doubles in the shortest German form that reads back the
    // same value, large and small ones with an exponent as valueText writes.
    void testShortestNumberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 3.5 << "3,5";
        QTest::newRow("tenth") << 0.1 << "0,1";
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("negative") << -0.25 << "-0,25";
        QTest::newRow("sum keeps every digit") << 0.1 + 0.2 << "0,30000000000000004";
        QTest::newRow("no thousands separator") << 1234567.25 << "1234567,25";
        QTest::newRow("large") << 1e20 << "1E20";
        QTest::newRow("small") << 1.5e-7 << "1,5E-7";
    }
    void testShortestNumberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(shortestNumberText(value), text);
    }

    void testNoWorkbookRaises_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << "notes.xls" << QByteArray("Artikel;Menge\r\nÄpfel;12\r\n");
        QTest::newRow("empty file") << "empty.xls" << QByteArray();
        QTest::newRow("missing file") << "missing.xls" << QByteArray();
    }
    void testNoWorkbookRaises() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = vxtest::fixtureFolder() + "/" + name;
        if (name != "missing.xls")
            QVERIFY(vxtest::writeFile(path, content));
        try {
            WorkbookTextLines(path);
            QFAIL("no EWorkbookError");
        } catch (const EWorkbookError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
    }

    // FreeXL opens a workbook with a FILEPASS record (encrypted with a
    // password) and would read its ciphertext as cells: the fixture with one in place of the
    // equally long INTERFACEHDR that follows the workbook's BOF.
    void testEncryptedWorkbookRaises() {
        QByteArray bytes = vxtest::fileContent(Workbook);
        const QByteArray bof("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
        const qsizetype header = bytes.indexOf(bof) + 4 + 16;
        QVERIFY(header > 4 + 16);
        QCOMPARE(bytes.mid(header, 4), QByteArray("\xE1\x00\x02\x00", 4));
        bytes[header] = '\x2F';
        const QString path = vxtest::fixtureFolder() + "/encrypted.xls";
        QVERIFY(vxtest::writeFile(path, bytes));
        try {
            WorkbookTextLines(path);
            QFAIL("no EWorkbookError");
        } catch (const EWorkbookError& error) {
            QVERIFY2(error.message().contains("password"), qPrintable(error.message()));
        }
    }

    // A compound file without a workbook stream (a Word document).
    void testWordDocumentRaises() {
        QVERIFY_THROWS_EXCEPTION(EWorkbookError,
                                 WorkbookTextLines(FixturesDir + "/word/plain-umlauts.doc"));
    }
};

VX_TEST_MAIN(TestExcelWorkbookText)
#include "tst_ExcelWorkbookText.moc"
