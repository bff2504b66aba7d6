// The transfer formats: the drop-effect rule, format names, cells, the text
// format both ways, values as text, file lists with cut marks, mail messages
// and hex text, contents without a file.
#include "mainwindow/transfer/FileContentsFormat.h"
#include "mainwindow/transfer/FileDropFormat.h"
#include "mainwindow/transfer/HexText.h"
#include "mainwindow/transfer/MessageFormat.h"
#include "mainwindow/transfer/TextFormat.h"
#include "mainwindow/transfer/TransferCells.h"
#include "mainwindow/transfer/TransferFormat.h"
#include "mainwindow/transfer/TransferTypes.h"
#include "tests/support/VxTestMain.h"

#include <QBuffer>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

namespace {

using Grid = QList<QStringList>;
// Stands for an invalid QVariant in a Grid, so that a cell never set and a cell holding an empty
// string do not compare equal.
const QString Unassigned = QStringLiteral("<unassigned>");

// The outer list holds the rows, while GetCell takes the column first. A table without rows gives
// an empty grid.
Grid GridOf(const TtaoCells& Cells) {
    Grid grid;
    for (int row = 0; row < Cells.RowCount(); ++row) {
        QStringList line;
        for (int col = 0; col < Cells.ColCount(); ++col) {
            const QVariant value = Cells.GetCell(col, row);
            line.append(value.isValid() ? value.toString() : Unassigned);
        }
        grid.append(line);
    }
    return grid;
}

// Keeps the effect in a plain member, so a test can preset it and see whether reading a format
// changed it.
class FakeHost : public TtaoFormatHost {
public:
    TtaoDropEffect Effect = TtaoDropEffect::deNone;
    TtaoDropEffect CurrentDropEffect() const override { return Effect; }
    void SetCurrentDropEffect(TtaoDropEffect Value) override { Effect = Value; }
};

// Column 0 is a decoy: the paths are in column 1, and the FilePath property holds that column's
// number. A format that took the first column without asking the property would deliver "other".
std::shared_ptr<TtaoCells> FileTable(const QStringList& Paths) {
    auto cells = std::make_shared<TtaoCells>(2, int(Paths.size()));
    for (int row = 0; row < Paths.size(); ++row) {
        cells->SetCell(0, row, QStringLiteral("other"));
        cells->SetCell(1, row, Paths[row]);
    }
    cells->SetProperty(TaoCellNames::FilePath, 1);
    return cells;
}

} // namespace

// addColumn and QFETCH carry their values through Qt's meta-type system. The declarations have to
// stand outside any namespace.
Q_DECLARE_METATYPE(Qt::DropActions)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(TtaoDropEffect)
Q_DECLARE_METATYPE(std::shared_ptr<TtaoData>)

class TestTransferFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected texts below have decimal commas, dots between thousands and German month names.
    // With the machine's own locale they would differ from one computer to the next.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Runs after each test function and each data row, so an unexpected count is reported where it
    // arose.
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    // Eight sets of allowed actions with four key states each make 32 rows. Ctrl asks for copy,
    // Shift for move and both for link. If the action asked for is not allowed, the result is none
    // and not a fallback: move+link with Ctrl gives none. Without a key, move goes before copy and
    // copy before link.
    void testResolveDropEffect_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<Qt::DropActions>("allowed");
        QTest::addColumn<Qt::DropActions>("expected");
        const Qt::DropActions none, c(Qt::CopyAction), m(Qt::MoveAction), l(Qt::LinkAction);
        // allowed set -> result without modifier, Ctrl, Shift, Ctrl+Shift
        const struct {
            const char* name;
            Qt::DropActions allowed, plain, ctrl, shift, both;
        } rows[] = {
            {"none", none, none, none, none, none}, {"copy", c, c, c, none, none},
            {"move", m, m, none, m, none},          {"link", l, l, none, none, l},
            {"copy+move", c | m, m, c, m, none},    {"copy+link", c | l, c, c, none, l},
            {"move+link", m | l, m, none, m, l},    {"all", c | m | l, m, c, m, l},
        };
        for (const auto& row : rows) {
            // Names the rows after set and keys, such as "copy+link, Ctrl", so that a failure
            // points to one field of the table above.
            const auto add = [&](const char* keysName, Qt::KeyboardModifiers keys,
                                 Qt::DropActions expected) {
                QTest::addRow("%s, %s", row.name, keysName) << keys << row.allowed << expected;
            };
            add("no key", Qt::NoModifier, row.plain);
            add("Ctrl", Qt::ControlModifier, row.ctrl);
            add("Shift", Qt::ShiftModifier, row.shift);
            add("Ctrl+Shift", Qt::ControlModifier | Qt::ShiftModifier, row.both);
        }
    }
    void testResolveDropEffect() {
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(Qt::DropActions, allowed);
        QFETCH(Qt::DropActions, expected);
        // The second argument works both ways: it goes in as the allowed set and comes back as the
        // chosen action or none.
        Qt::DropActions effect = allowed;
        ResolveDropEffect(keys, effect);
        QCOMPARE(effect, expected);
    }

    // An effect stands for exactly one action. A set of two has no single effect and gives deNone,
    // the same as the empty set. The loop then checks that each of the four effects survives the
    // way to an action and back.
    void testDropEffectOfActions() {
        QCOMPARE(DropEffectOf(Qt::MoveAction), TtaoDropEffect::deMove);
        QCOMPARE(DropEffectOf(Qt::CopyAction | Qt::MoveAction), TtaoDropEffect::deNone);
        QCOMPARE(DropEffectOf({}), TtaoDropEffect::deNone);
        for (TtaoDropEffect effect : {TtaoDropEffect::deNone, TtaoDropEffect::deCopy,
                                      TtaoDropEffect::deMove, TtaoDropEffect::deLink})
            QCOMPARE(DropEffectOf(DropActionOf(effect)), effect);
    }

    // Standard names are recognised in any case and read back in capitals, with their number.
    // Other names keep their spelling and have the number 0. A name without a known MIME type
    // serves as its own type, as "Notes Private Data" does, and a standard name can do so too, as
    // CF_DSPENHMETAFILE shows.
    void testFormatName_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("mimeTypes");
        QTest::newRow("standard name without case")
            << "cf_hdrop"
            << "CF_HDROP" << 15 << QStringList{"text/uri-list"};
        QTest::newRow("text") << "CF_TEXT"
                              << "CF_TEXT" << 1 << QStringList{"text/plain"};
        QTest::newRow("last standard")
            << "Cf_DspEnhMetafile"
            << "CF_DSPENHMETAFILE" << 142 << QStringList{"CF_DSPENHMETAFILE"};
        QTest::newRow("own format kept")
            << "Vexaro by Brannholt: DOCUMENT"
            << "Vexaro by Brannholt: DOCUMENT" << 0 << QStringList{"application/x-vexaro-document"};
        // One name with two MIME types: the file managers mark cut files in different ways, and
        // both marks belong to this format.
        QTest::newRow("cut marks")
            << "Preferred DropEffect"
            << "Preferred DropEffect" << 0
            << QStringList{"x-special/gnome-copied-files", "application/x-kde-cutselection"};
        QTest::newRow("mail") << "Internet Message (rfc822/rfc1522)"
                              << "Internet Message (rfc822/rfc1522)" << 0
                              << QStringList{"message/rfc822"};
        QTest::newRow("other name as itself")
            << "Notes Private Data"
            << "Notes Private Data" << 0 << QStringList{"Notes Private Data"};
    }
    void testFormatName() {
        QFETCH(QString, given);
        QFETCH(QString, readBack);
        QFETCH(int, number);
        QFETCH(QStringList, mimeTypes);
        TtaoInFormat format;
        format.SetFormatName(given);
        QCOMPARE(format.FormatName(), readBack);
        QCOMPARE(format.ClipboardFormat(), number);
        QCOMPARE(format.MimeTypes(), mimeTypes);
    }

    // The numbers have gaps. 17 and 128 have names, but 18 has none and gives an empty string. In
    // the other direction an unknown name gives 0.
    void testStandardFormatNumbers() {
        QCOMPARE(StandardClipboardFormatName(17), QStringLiteral("CF_MAX"));
        QCOMPARE(StandardClipboardFormatName(128), QStringLiteral("CF_OWNERDISPLAY"));
        QCOMPARE(StandardClipboardFormatName(18), QString());
        QCOMPARE(StandardClipboardFormat(QStringLiteral("CF_NONE")), 0);
    }

    // Sources add parameters such as the charset and vary the case. Neither may keep the text from
    // being found, but the type itself must still agree.
    void testQueryMatchIgnoresParameters() {
        TtaoInText text;
        QVERIFY(text.QueryMatch(QStringLiteral("text/plain;charset=utf-8")));
        QVERIFY(text.QueryMatch(QStringLiteral("TEXT/PLAIN")));
        QVERIFY(!text.QueryMatch(QStringLiteral("text/html")));
    }

    // One step outside a 2 x 3 table on each side. The valid columns are 0 and 1, the valid rows 0
    // to 2.
    void testCellCoordinates_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::newRow("column before") << -1 << 0;
        QTest::newRow("column after") << 2 << 0;
        QTest::newRow("row before") << 0 << -1;
        QTest::newRow("row after") << 0 << 3;
    }
    void testCellCoordinates() {
        QFETCH(int, col);
        QFETCH(int, row);
        TtaoCells cells(2, 3);
        // The message carries the wrong coordinate as well as the table's size, so that it can be
        // understood without a debugger.
        const QString message = QStringLiteral("Invalid coordinate, Col=%1, Row=%2, "
                                               "ColCount=2, RowCount=3")
                                    .arg(col)
                                    .arg(row);
        // A try block and not the macro, because the message is compared as well. QFAIL catches
        // the case that nothing is thrown.
        try {
            cells.GetCell(col, row);
            QFAIL("GetCell outside the table");
        } catch (const ETaoCoordinateError& error) {
            QCOMPARE(error.message(), message);
        }
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, cells.SetCell(col, row, 1));
    }

    // A table without columns gives up its rows too: 0 x 4 reports no rows, so a loop over the
    // rows does not meet rows without cells.
    void testCellsWithoutSize() {
        const TtaoCells noRows(3, 0);
        QCOMPARE(noRows.RowCount(), 0);
        const TtaoCells noColumns(0, 4);
        QCOMPARE(noColumns.RowCount(), 0);
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, noColumns.GetCell(0, 0));
    }

    void testDeleteRowMovesLaterRowsUp() {
        TtaoCells cells(1, 3);
        for (int row = 0; row < 3; ++row)
            cells.SetCell(0, row, QString(QChar(u'a' + row)));
        // Row 2 with "c" moves up to row 1. Two rows are left, so the index 2, valid before, now
        // throws.
        cells.DeleteRow(1);
        QCOMPARE(GridOf(cells), (Grid{{"a"}, {"c"}}));
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, cells.DeleteRow(2));
    }

    // A null pointer value reads back as unassigned, but a null QString remains a string. Text
    // formats rely on the difference between no value and an empty text.
    void testNullReadsUnassigned() {
        TtaoCells cells(1, 1);
        cells.SetCell(0, 0, QVariant::fromValue(nullptr));
        QVERIFY(!cells.GetCell(0, 0).isValid());
        cells.SetCell(0, 0, QString());
        QCOMPARE(cells.GetCell(0, 0).metaType(), QMetaType::fromType<QString>());
    }

    // Both spellings reach the same entry. The second call replaces the value 0 with 3, while the
    // name keeps the spelling it was first set with.
    void testPropertiesIgnoreCase() {
        TtaoCells cells(1, 1);
        // A property never set reads as an invalid QVariant and does not throw.
        QVERIFY(!cells.GetProperty(TaoCellNames::FilePath).isValid());
        cells.SetProperty(QStringLiteral("FilePath"), 0);
        cells.SetProperty(QStringLiteral("FILEPATH"), 3);
        QCOMPARE(cells.GetProperty(QStringLiteral("filepath")), QVariant(3));
        QCOMPARE(cells.PropertyNames(), QStringList{"FilePath"});
    }

    void testColumnarDefaultsAndLimits() {
        TtaoHeadedCells cells(2, 1);
        QCOMPARE(cells.GetAlignment(1), 0);
        QCOMPARE(cells.GetWidth(1), 32);
        QCOMPARE(cells.GetTitle(1), QString());
        // Reading a title beyond the last column gives an empty string, whereas setting one, or
        // reading a column property out there, throws.
        QCOMPARE(cells.GetTitle(7), QString());
        cells.SetColumnProperty(1, QStringLiteral("Text"), QStringLiteral("0.00"));
        QCOMPARE(cells.GetColumnProperty(1, QStringLiteral("TEXT")), QVariant("0.00"));
        // Column properties belong to one column: the format set for column 1 does not show up in
        // column 0.
        QVERIFY(!cells.GetColumnProperty(0, QStringLiteral("Text")).isValid());
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, cells.SetAlignment(2, 1));
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, cells.SetWidth(-1, 10));
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, cells.SetTitle(2, "x"));
        QVERIFY_THROWS_EXCEPTION(ETaoCoordinateError, cells.GetColumnProperty(2, "Text"));
    }

    // A quote counts at the start of a field, either as " or as ', and doubled it stands for
    // itself. Line breaks inside quotes belong to the field, but a TAB ends the field even there.
    // An empty field without quotes reads as unassigned, an empty quoted one as an empty string.
    void testTextParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Grid>("expected");
        QTest::newRow("quoted line break")
            << "x\ty\r\n\"1\n2\"\t3" << Grid{{"x", "y"}, {"1\n2", "3"}};
        // CR LF, CR and LF each end one line, and the break at the very end does not open a fifth
        // row.
        QTest::newRow("every line end") << "a\r\nb\rc\nd\r\n" << Grid{{"a"}, {"b"}, {"c"}, {"d"}};
        QTest::newRow("empty line is a row") << "a\r\n\r\nb" << Grid{{"a"}, {Unassigned}, {"b"}};
        // The longest line sets the width, and shorter ones are filled up with unassigned cells.
        QTest::newRow("ragged lines")
            << "a\tb\tc\r\nd" << Grid{{"a", "b", "c"}, {"d", Unassigned, Unassigned}};
        QTest::newRow("empty fields") << "\tb\t" << Grid{{Unassigned, "b", Unassigned}};
        QTest::newRow("apostrophe quote, doubled")
            << "'it''s'\t\"say \"\"hi\"\"\"" << Grid{{"it's", "say \"hi\""}};
        QTest::newRow("text after closing quote dropped") << "\"a\"rest\tz" << Grid{{"a", "z"}};
        QTest::newRow("unclosed quote to the end") << "\"open\tz" << Grid{{"open", "z"}};
        // The TAB closes the open quote after "a", so the line feed after "b" starts a new row and
        // is not swallowed as quoted text.
        QTest::newRow("TAB ends the quote") << "\"a\tb\nc" << Grid{{"a", "b"}, {"c", Unassigned}};
        // The second quote closes the field at once. If it were taken as the first half of a
        // doubled quote, the line feed and "x" would become part of the field.
        QTest::newRow("empty quoted field opens nothing") << "\"\"\nx" << Grid{{""}, {"x"}};
        QTest::newRow("quote inside a field is text") << "a\"b\nc" << Grid{{"a\"b"}, {"c"}};
        QTest::newRow("umlauts") << "Grüße\tÄrger" << Grid{{"Grüße", "Ärger"}};
    }
    void testTextParse() {
        QFETCH(QString, text);
        QFETCH(Grid, expected);
        TtaoInText format;
        // The object name returns as the CompName property of the table.
        format.setObjectName(QStringLiteral("InText"));
        QMimeData source;
        source.setText(text);
        TtaoDataPtr data;
        format.ReadData(source, data);
        const auto* cells = dynamic_cast<TtaoCells*>(data.get());
        QVERIFY(cells);
        QCOMPARE(GridOf(*cells), expected);
        QCOMPARE(cells->GetProperty(TaoCellNames::CompName), QVariant("InText"));
    }

    // The table is as wide as its longest line: its size is checked before a
    // cell is made, and a table beyond a limit is refused.
    void testTextTableLimits_data() {
        QTest::addColumn<qsizetype>("columns");
        QTest::addColumn<qsizetype>("rows");
        QTest::addColumn<bool>("taken");
        // The second line has a single field, so this row also fills a whole line up to the
        // greatest width.
        QTest::newRow("widest") << MaxTextTableColumns << qsizetype(2) << true;
        QTest::newRow("one column too many") << MaxTextTableColumns + 1 << qsizetype(1) << false;
        QTest::newRow("longest") << qsizetype(1) << MaxTextTableRows << true;
        QTest::newRow("one row too many") << qsizetype(1) << MaxTextTableRows + 1 << false;
        // The limit on cells divided by the full width, plus one, is the first number of full rows
        // that goes beyond that limit, also when the division leaves a remainder. The text is
        // short, yet its one wide line would make a huge table.
        QTest::newRow("one wide line among many")
            << MaxTextTableColumns << MaxTextTableCells / MaxTextTableColumns + 1 << false;
    }
    void testTextTableLimits() {
        QFETCH(qsizetype, columns);
        QFETCH(qsizetype, rows);
        QFETCH(bool, taken);
        // The first line has all the columns, the others one field each.
        QString text = QString(columns - 1, u'\t') + u'x';
        // The first line is there already, so rows - 1 more are added. No line break follows the
        // last one.
        text += QStringLiteral("\ny").repeated(rows - 1);
        QMimeData source;
        source.setText(text);
        TtaoInText format;
        format.setObjectName(QStringLiteral("taoInText"));
        TtaoDataPtr data;
        if (!taken) {
            try {
                format.ReadData(source, data);
                QFAIL("the table was taken");
            } catch (const EtaoError& error) {
                // Compares just the beginning, since the rest of the message depends on the table.
                // The object name in front tells which format refused.
                QVERIFY2(error.message().startsWith(
                             QStringLiteral("taoInText: Die Tabelle ist zu groß zum Einfügen: ")),
                         qPrintable(error.message()));
            }
            // A refused table must not leave a partly filled one behind.
            QVERIFY(!data);
            return;
        }
        format.ReadData(source, data);
        const auto* cells = dynamic_cast<TtaoCells*>(data.get());
        QVERIFY(cells);
        QCOMPARE(cells->ColCount(), int(columns));
        QCOMPARE(cells->RowCount(), int(rows));
        // The "x" stands behind all the TABs of the first line and so belongs in the last column.
        QCOMPARE(cells->GetCell(int(columns) - 1, 0).toString(), QStringLiteral("x"));
    }

    void testEmptyText() {
        QMimeData source;
        source.setData(QStringLiteral("text/plain"), QByteArray());
        TtaoInText format;
        // Starts with data in hand, to show that a read without result clears it and does not
        // leave the old data standing.
        TtaoDataPtr data = std::make_shared<TtaoText>();
        format.ReadData(source, data);
        QVERIFY(!data);
        // The same empty text as PlainText is one cell with an empty string, not the absence of
        // data.
        format.PlainText = true;
        format.ReadData(source, data);
        const auto* cells = dynamic_cast<TtaoCells*>(data.get());
        QVERIFY(cells);
        QCOMPARE(GridOf(*cells), (Grid{{""}}));
    }

    void testPlainTextStopsAtZero() {
        QMimeData source;
        // The length is given because the literal alone would end at its zero byte. All eleven
        // bytes reach the format.
        source.setData(QStringLiteral("text/plain"), QByteArray("a\tb\r\nc\0tail", 11));
        TtaoInText format;
        format.PlainText = true;
        TtaoDataPtr data;
        format.ReadData(source, data);
        // As PlainText the TAB and the line break stay inside one cell, and the text ends before
        // the zero byte.
        QCOMPARE(GridOf(dynamic_cast<TtaoCells&>(*data)), (Grid{{"a\tb\r\nc"}}));
    }

    // HTML is no substitute for plain text. The read finds nothing and clears the data it was
    // given.
    void testTextMissing() {
        QMimeData source;
        source.setHtml(QStringLiteral("<b>x</b>"));
        TtaoInText format;
        TtaoDataPtr data = std::make_shared<TtaoText>();
        format.ReadData(source, data);
        QVERIFY(!data);
    }

    void testTextRender_data() {
        QTest::addColumn<std::shared_ptr<TtaoData>>("data");
        QTest::addColumn<QString>("expected");
        // A table of one cell is written as the bare text, with no line end and no quotes, even if
        // it contains a line break as in the next row. A larger table ends every row with CR LF,
        // the last one included.
        auto single = std::make_shared<TtaoCells>(1, 1);
        single->SetCell(0, 0, QStringLiteral("abc"));
        QTest::newRow("1 x 1 alone") << TtaoDataPtr(single) << "abc";
        auto singleBreak = std::make_shared<TtaoCells>(1, 1);
        singleBreak->SetCell(0, 0, QStringLiteral("a\nb"));
        QTest::newRow("1 x 1 unquoted") << TtaoDataPtr(singleBreak) << "a\nb";
        auto row = std::make_shared<TtaoCells>(2, 1);
        row->SetCell(0, 0, QStringLiteral("a"));
        row->SetCell(1, 0, QStringLiteral("b"));
        QTest::newRow("one row") << TtaoDataPtr(row) << "a\tb\r\n";
        // The text with a line break is quoted and its inner quotes are doubled. The cell never
        // set leaves nothing after its TAB, so the row keeps both its columns.
        auto breaks = std::make_shared<TtaoCells>(2, 2);
        breaks->SetCell(0, 0, QStringLiteral("x\ny \"q\""));
        breaks->SetCell(1, 0, 7);
        breaks->SetCell(0, 1, true);
        QTest::newRow("line break quoted, empty cell")
            << TtaoDataPtr(breaks) << "\"x\ny \"\"q\"\"\"\t7\r\nTrue\t\r\n";
        // The titles come out as a row of their own ahead of the cells and are quoted by the same
        // rule.
        auto headed = std::make_shared<TtaoHeadedCells>(2, 1);
        headed->SetTitle(0, QStringLiteral("Name"));
        headed->SetTitle(1, QStringLiteral("Two\r\nlines"));
        headed->SetCell(0, 0, QStringLiteral("n"));
        headed->SetCell(1, 0, 1.5);
        QTest::newRow("titles first")
            << TtaoDataPtr(headed) << "Name\t\"Two\r\nlines\"\r\nn\t1,5\r\n";
        // The column property "Text" supplies the format, so 1234567 becomes 1.234.567,00. The
        // property "Other" is ignored, and 2.5 appears in general form.
        auto formatted = std::make_shared<TtaoColumnarCells>(2, 1);
        formatted->SetColumnProperty(0, QStringLiteral("Text"), QStringLiteral("#,##0.00"));
        formatted->SetColumnProperty(1, QStringLiteral("Other"), QStringLiteral("0.00"));
        formatted->SetCell(0, 0, 1234567);
        formatted->SetCell(1, 0, 2.5);
        QTest::newRow("column formats by DisplayStyle")
            << TtaoDataPtr(formatted) << "1.234.567,00\t2,5\r\n";
        // A single cell goes without quotes but not without its column format: false selects the
        // part after the semicolon.
        auto formattedSingle = std::make_shared<TtaoColumnarCells>(1, 1);
        formattedSingle->SetColumnProperty(0, QStringLiteral("Text"), QStringLiteral("Ja;Nein"));
        formattedSingle->SetCell(0, 0, false);
        QTest::newRow("1 x 1 through its format") << TtaoDataPtr(formattedSingle) << "Nein";
        QTest::newRow("plain text data")
            << TtaoDataPtr(std::make_shared<TtaoText>(QStringLiteral("free\ntext")))
            << "free\ntext";
        // Data that is neither table nor text gives an empty result, and GetData still returns
        // true.
        QTest::newRow("other data") << std::make_shared<TtaoData>() << "";
    }
    void testTextRender() {
        QFETCH(std::shared_ptr<TtaoData>, data);
        QFETCH(QString, expected);
        TtaoOutText format;
        QByteArray result;
        QVERIFY(format.GetData(data, QStringLiteral("text/plain"), result));
        QCOMPARE(QString::fromUtf8(result), expected);
        // False means that the format cannot serve the request, be it for a foreign MIME type or
        // for missing data.
        QVERIFY(!format.GetData(data, QStringLiteral("text/html"), result));
        QVERIFY(!format.GetData(nullptr, QStringLiteral("text/plain"), result));
    }

    // A CR or LF makes quotes necessary, and only then are inner quotes doubled. Without a line
    // break a"b stays as it is, which fits the reader: a quote inside a field is plain text there.
    void testQuoteText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "abc"
                               << "abc";
        QTest::newRow("quote alone stays") << "a\"b"
                                           << "a\"b";
        QTest::newRow("LF") << "a\nb"
                            << "\"a\nb\"";
        QTest::newRow("CR and quotes") << "say \"hi\"\r"
                                       << "\"say \"\"hi\"\"\r\"";
        QTest::newRow("empty") << ""
                               << "";
    }
    void testQuoteText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TtaoOutText().QuoteText(text), expected);
    }

    // Columns are the value, the format and the text under the German locale. An empty format
    // selects the standard form of the value's type.
    void testFormatValue_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        QTest::newRow("integer decimal") << QVariant(-1234) << ""
                                         << "-1234";
        QTest::newRow("int64 decimal") << QVariant(qint64(1) << 40) << ""
                                       << "1099511627776";
        // A byte is a number here and must not come out as the character "A".
        QTest::newRow("byte as a number") << QVariant::fromValue<uchar>(65) << ""
                                          << "65";
        QTest::newRow("integer thousands") << QVariant(1234) << "#,##0.00"
                                           << "1.234,00";
        QTest::newRow("integer zero padded") << QVariant(7) << "000"
                                             << "007";
        // The sum is stored as 0.30000000000000004. The general form rounds to fewer digits, so
        // that tail does not show.
        QTest::newRow("double general") << QVariant(0.1 + 0.2) << ""
                                        << "0,3";
        QTest::newRow("double large") << QVariant(1234567.25) << ""
                                      << "1234567,25";
        QTest::newRow("double rounded") << QVariant(3.14159) << "0.00"
                                        << "3,14";
        // # leaves out digits that are not needed: no zero before the comma and none after the 5.
        QTest::newRow("optional digits") << QVariant(0.5) << "#.##"
                                         << ",5";
        QTest::newRow("negative") << QVariant(-2.5) << "0.0"
                                  << "-2,5";
        // The second section formats negative numbers and brings its own sign, so the parentheses
        // replace the minus.
        QTest::newRow("negative section") << QVariant(-2.5) << "0.0;(0.0)"
                                          << "(2,5)";
        // The third section is for zero. The quoted text in it is written as it stands.
        QTest::newRow("zero section") << QVariant(0.0) << "0.0;-0.0;\"null\""
                                      << "null";
        QTest::newRow("literal text") << QVariant(3.0) << "0 \"Stück\""
                                      << "3 Stück";
        // Rounded to two places nothing is left of the value, and the minus must go with it.
        QTest::newRow("negative rounding to zero") << QVariant(-0.001) << "0.00"
                                                   << "0,00";
        QTest::newRow("Boolean true") << QVariant(true) << "Ja;Nein"
                                      << "Ja";
        QTest::newRow("Boolean false") << QVariant(false) << "Ja;Nein"
                                       << "Nein";
        // Without a semicolon the whole format is the text for true, and false has none.
        QTest::newRow("Boolean without ;, false") << QVariant(false) << "Ja"
                                                  << "";
        QTest::newRow("Boolean without ;, true") << QVariant(true) << "Ja"
                                                 << "Ja";
        QTest::newRow("Boolean standard") << QVariant(true) << ""
                                          << "True";
        // mm after the day means the month, here 03, and nn is the minute in any place.
        QTest::newRow("date pattern") << QVariant(when) << "dd.mm.yyyy hh:nn:ss"
                                      << "05.03.2024 14:07:09";
        // Directly after the hour mm means the minute: 07 and not the month 03.
        QTest::newRow("minutes after hour") << QVariant(when) << "h:mm"
                                            << "14:07";
        // The slash is kept, although German dates are written with dots.
        QTest::newRow("short forms") << QVariant(when) << "d/m/yy"
                                     << "5/3/24";
        QTest::newRow("month name") << QVariant(when) << "d. mmmm yyyy"
                                    << "5. März 2024";
        QTest::newRow("date quoted text") << QVariant(when) << "'am' d"
                                          << "am 5";
        QTest::newRow("date standard") << QVariant(when) << ""
                                       << "05.03.24 14:07:09";
        // At midnight the standard form leaves out the time and writes the date alone.
        QTest::newRow("date at midnight")
            << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << ""
            << "05.03.24";
        // A string takes no notice of the number format, but it passes through the quoting rule.
        QTest::newRow("string quoted, format ignored") << QVariant("a\nb") << "0.00"
                                                       << "\"a\nb\"";
        QTest::newRow("unassigned") << QVariant() << "0.00"
                                    << "";
    }
    void testFormatValue() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(TtaoOutText().FormatValue(value, format), expected);
    }

    // Writes capitals and reads small letters as well. The bytes include zero and values above 7f,
    // where a signed char or a text function would go wrong.
    void testHexRoundTrip() {
        // The data starts with a zero byte, so the length has to be given.
        const QByteArray bytes("\x00\x01\x7f\x80\xab\xff", 6);
        QBuffer source;
        source.setData(bytes);
        source.open(QIODevice::ReadOnly);
        const QString hex = StreamToHex(source);
        QCOMPARE(hex, QStringLiteral("00017F80ABFF"));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        QCOMPARE(WriteHexToStream(hex.toLower(), target), 6);
        QCOMPARE(target.data(), bytes);
    }

    // The text is read in pairs up to the first pair that is not hex. In "0A1Gff" 0A is written
    // and 1G ends it, so the valid ff is not reached. In "abc" the c has no partner and is
    // dropped. In "41 42" the second pair is a blank and a 4.
    void testHexStopsAtNonHexPair_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("bad pair") << "0A1Gff" << QByteArray("\x0a");
        QTest::newRow("odd digit left") << "abc" << QByteArray("\xab");
        QTest::newRow("space") << "41 42" << QByteArray("A");
    }
    void testHexStopsAtNonHexPair() {
        QFETCH(QString, hex);
        QFETCH(QByteArray, expected);
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        // The return value counts the bytes written, not the digits read. Bad input shows in it
        // and not as an exception.
        QCOMPARE(WriteHexToStream(hex, target), expected.size());
        QCOMPARE(target.data(), expected);
    }

    void testFileNamesIn() {
        QMimeData source;
        // The web address between the two files is passed over without leaving an empty row.
        // Blanks and umlauts arrive as plain characters, not percent-encoded.
        source.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                        QUrl(QStringLiteral("https://example.org/x")),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/Grüße.pdf"))});
        TtaoInHDrop format;
        format.setObjectName(QStringLiteral("InHDrop"));
        TtaoDataPtr data;
        format.ReadData(source, data);
        const auto& cells = dynamic_cast<TtaoCells&>(*data);
        QCOMPARE(GridOf(cells), (Grid{{"/tmp/a b.txt"}, {"/tmp/Grüße.pdf"}}));
        // The file table has its paths in column 0, and FilePath says so to whoever takes it over.
        QCOMPARE(cells.GetProperty(TaoCellNames::FilePath), QVariant(0));
        QCOMPARE(cells.GetProperty(TaoCellNames::CompName), QVariant("InHDrop"));
    }

    // The GNOME mark is a word on the first line, the KDE mark a digit. A GNOME word other than
    // cut or copy gives deNone. If no known mark is on offer, the host keeps the effect it had.
    void testCutMarkSetsDropEffect_data() {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<TtaoDropEffect>("expected");
        QTest::newRow("GNOME cut") << "x-special/gnome-copied-files"
                                   << QByteArray("cut\nfile:///tmp/a") << TtaoDropEffect::deMove;
        QTest::newRow("GNOME copy") << "x-special/gnome-copied-files"
                                    << QByteArray("copy\nfile:///tmp/a") << TtaoDropEffect::deCopy;
        QTest::newRow("GNOME other")
            << "x-special/gnome-copied-files" << QByteArray("link") << TtaoDropEffect::deNone;
        QTest::newRow("KDE cut") << "application/x-kde-cutselection" << QByteArray("1")
                                 << TtaoDropEffect::deMove;
        QTest::newRow("KDE copy") << "application/x-kde-cutselection" << QByteArray("0")
                                  << TtaoDropEffect::deCopy;
        QTest::newRow("no mark") << "text/x-other" << QByteArray("1") << TtaoDropEffect::deLink;
    }
    void testCutMarkSetsDropEffect() {
        QFETCH(QString, mime);
        QFETCH(QByteArray, mark);
        QFETCH(TtaoDropEffect, expected);
        QMimeData source;
        source.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
        source.setData(mime, mark);
        FakeHost host;
        // No mark in the rows leads to deLink, so this value at the end proves that the host was
        // left alone. It is set again before the second read for the same reason.
        host.Effect = TtaoDropEffect::deLink;
        TtaoInHDrop format;
        format.SetHost(&host);
        TtaoDataPtr data;
        format.ReadData(source, data);
        QCOMPARE(host.Effect, expected);

        // The mark counts also when the file list is missing.
        QMimeData markOnly;
        markOnly.setData(mime, mark);
        host.Effect = TtaoDropEffect::deLink;
        format.ReadData(markOnly, data);
        // data still holds the table of the first read, so this also shows that a missing list
        // clears it.
        QVERIFY(!data);
        QCOMPARE(host.Effect, expected);
    }

    void testFileNamesOut() {
        TtaoOutHDrop format;
        QByteArray result;
        // Three rows make two lines: the empty path is left out, and the last one ends at its zero
        // character, so "cut" does not appear. The blank turns into %20 and ü into the two bytes
        // of its UTF-8 form. Each line ends with CR LF.
        const TtaoDataPtr files =
            FileTable({"/tmp/a b", "", QStringLiteral("/tmp/ü") + QChar(0) + "cut"});
        QVERIFY(format.GetData(files, QStringLiteral("text/uri-list"), result));
        QCOMPARE(result, QByteArray("file:///tmp/a%20b\r\nfile:///tmp/%C3%BC\r\n"));
    }

    // Without the property the format cannot know which column holds the paths. It throws, with
    // its object name first, and does not guess.
    void testFileNamesOutWithoutFilePath() {
        TtaoOutHDrop format;
        format.setObjectName(QStringLiteral("OutHDrop"));
        auto cells = std::make_shared<TtaoCells>(1, 1);
        QByteArray result;
        try {
            format.GetData(cells, QStringLiteral("text/uri-list"), result);
            QFAIL("no FilePath");
        } catch (const EtaoError& error) {
            QCOMPARE(error.message(), QStringLiteral("OutHDrop: Property \"FilePath\" not found"));
        }
    }

    // GNOME gets a word and the file addresses on lines of their own, with no break at the end;
    // KDE gets just a digit. Neither mark knows links, so deLink goes out as copy.
    void testPreferredEffectOut_data() {
        QTest::addColumn<TtaoDropEffect>("effect");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<QByteArray>("gnome");
        QTest::addColumn<QByteArray>("kde");
        QTest::newRow("move") << TtaoDropEffect::deMove << true
                              << QByteArray("cut\nfile:///tmp/a\nfile:///tmp/b") << QByteArray("1");
        QTest::newRow("copy") << TtaoDropEffect::deCopy << true
                              << QByteArray("copy\nfile:///tmp/a\nfile:///tmp/b")
                              << QByteArray("0");
        QTest::newRow("link as copy, no files")
            << TtaoDropEffect::deLink << false << QByteArray("copy") << QByteArray("0");
    }
    void testPreferredEffectOut() {
        QFETCH(TtaoDropEffect, effect);
        QFETCH(bool, withFiles);
        QFETCH(QByteArray, gnome);
        QFETCH(QByteArray, kde);
        TtaoOutPreferredEffect format;
        QCOMPARE(format.DropEffect, TtaoDropEffect::deLink);
        format.DropEffect = effect;
        // The mark can be asked for without any files. The data is then null, and the GNOME form
        // shrinks to its first word.
        const TtaoDataPtr data =
            withFiles ? TtaoDataPtr(FileTable({"/tmp/a", "/tmp/b"})) : TtaoDataPtr();
        QByteArray result;
        QVERIFY(format.GetData(data, QStringLiteral("x-special/gnome-copied-files"), result));
        QCOMPARE(result, gnome);
        QVERIFY(format.GetData(data, QStringLiteral("application/x-kde-cutselection"), result));
        QCOMPARE(result, kde);
    }

    void testCutFilesRoundTrip() {
        const TtaoDataPtr files = FileTable({"/tmp/one", "/tmp/two"});
        TtaoOutHDrop hdrop;
        TtaoOutPreferredEffect effect;
        effect.DropEffect = TtaoDropEffect::deMove;
        QMimeData mime;
        // Both formats put all their MIME types into the same QMimeData, as a sender would. The
        // casts give the list one element type, the common base class.
        for (TtaoOutCustomFormat* format : {static_cast<TtaoOutCustomFormat*>(&hdrop),
                                            static_cast<TtaoOutCustomFormat*>(&effect)})
            for (const QString& type : format->MimeTypes()) {
                QByteArray bytes;
                QVERIFY(format->GetData(files, type, bytes));
                mime.setData(type, bytes);
            }
        // The host starts with deNone, so deMove at the end can only have come through the mark
        // written above.
        FakeHost host;
        TtaoInHDrop in;
        in.SetHost(&host);
        TtaoDataPtr data;
        in.ReadData(mime, data);
        QCOMPARE(GridOf(dynamic_cast<TtaoCells&>(*data)), (Grid{{"/tmp/one"}, {"/tmp/two"}}));
        QCOMPARE(host.Effect, TtaoDropEffect::deMove);
    }

    void testMailMessage() {
        QMimeData source;
        // The e is written as \x65 because a plain e after \xdf would be read as a further digit
        // of that escape. The length of 26 includes the zero byte and the "end" behind it.
        const QByteArray message("Subject: Gr\xfc\xdf\x65\r\n\r\nBody\0end", 26);
        source.setData(QStringLiteral("message/rfc822"), message);
        TtaoInOEMessage format;
        format.setObjectName(QStringLiteral("InMail"));
        TtaoDataPtr data;
        format.ReadData(source, data);
        const auto& cells = dynamic_cast<TtaoCells&>(*data);
        QCOMPARE(cells.ColCount(), 1);
        QCOMPARE(cells.RowCount(), 1);
        // Each byte of the message becomes the Latin-1 character of the same value. That is why ü,
        // ß and the zero byte can be turned back without loss, whatever charset the mail declares.
        QCOMPARE(cells.GetCell(0, 0).toString().toLatin1(), message);
        QCOMPARE(cells.GetProperty(TaoCellNames::CompName), QVariant("InMail"));
    }

    void testMailMessageSizeCap() {
        // One byte below the limit must pass: an exception here would fail the test.
        TtaoInOEMessage::CheckMessageSize(TtaoInOEMessage::MaxMessageSize - 1);
        try {
            TtaoInOEMessage::CheckMessageSize(qint64(256) * 1024 * 1024);
            QFAIL("256 MB accepted");
        } catch (const EtaoError& error) {
            QCOMPARE(error.message(), QStringLiteral("File too big"));
        }
    }

    // Contents without a file: the type taken, the name given, the bytes
    // back from the cells; nothing for a data without contents.
    void testFileContents_data() {
        QTest::addColumn<QStringList>("formats"); // "type=bytes", in the source's order
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents"); // empty: no cells
        // The length of 12 counts the literal's closing zero too, so the contents end in a zero
        // byte. Zero and ff in the data show up any treatment as text.
        const QByteArray pdf("%PDF-1.4\n\0\xff", 12);
        QTest::newRow("PDF with its proposed name")
            << QStringList{"application/x-moz-file-promise-dest-filename=Preisliste 2026.pdf",
                           "application/pdf=" + QString::fromLatin1(pdf)}
            << "Preisliste 2026.pdf" << pdf;
        // The extension of the type taken is added to a proposed name that lacks it.
        QTest::newRow("proposed name without the type's extension")
            << QStringList{"application/x-moz-file-promise-dest-filename=Scan",
                           "application/pdf=" + QString::fromLatin1(pdf)}
            << "Scan.pdf" << pdf;
        // PNG comes first in the source, but the address ends in .jpg, so the JPEG bytes are taken
        // and the name comes from the address.
        QTest::newRow("picture types of one picture: the address's extension wins")
            << QStringList{"image/png=png", "image/jpeg=jpeg",
                           "text/uri-list=https://example.org/bilder/foto.jpg"}
            << "foto.jpg" << QByteArray("jpeg");
        QTest::newRow("address in Mozilla's form")
            << QStringList{"text/x-moz-url=https://example.org/a/logo.gif\nLogo", "image/gif=gif"}
            << "logo.gif" << QByteArray("gif");
        // With neither a proposed name nor an address a fixed name is used, with the extension of
        // the type.
        QTest::newRow("screenshot on the clipboard")
            << QStringList{"image/png=png"} << "Datei.png" << QByteArray("png");
        // An address is no contents: nothing is fetched for it, and the result stays empty.
        QTest::newRow("address only")
            << QStringList{"text/uri-list=https://example.org/x.pdf"} << QString() << QByteArray();
        QTest::newRow("local file list")
            << QStringList{"text/uri-list=file:///tmp/a.pdf"} << QString() << QByteArray();
    }
    void testFileContents() {
        QFETCH(QStringList, formats);
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QMimeData source;
        for (const QString& format : formats) {
            const QString type = format.section(u'=', 0, 0);
            // Takes everything after the first equals sign, so one inside the value would survive.
            const QString value = format.section(u'=', 1);
            // Mozilla's form is UTF-16 in the machine's byte order, two bytes for each code unit.
            // The other values are turned back through Latin-1, which returns the bytes of the PDF
            // unchanged.
            if (type == u"text/x-moz-url")
                source.setData(type, QByteArray(reinterpret_cast<const char*>(value.utf16()),
                                                value.size() * 2));
            else if (type == u"text/uri-list")
                source.setUrls({QUrl(value)});
            else
                source.setData(type, value.toLatin1());
        }
        TtaoInFileContents format;
        format.setObjectName(QStringLiteral("InContents"));
        TtaoDataPtr data;
        format.ReadData(source, data);
        if (contents.isEmpty()) {
            QVERIFY(!data);
            return;
        }
        const auto& cells = dynamic_cast<TtaoCells&>(*data);
        QCOMPARE(cells.ColCount(), 14);
        // Column 12 holds the size of the contents in bytes.
        QCOMPARE(cells.GetCell(12, 0).toInt(), int(contents.size()));
        QCOMPARE(cells.GetProperty(TaoCellNames::CompName), QVariant("InContents"));
        // Turns the table back into pairs of name and bytes, the way a receiver gets at the file.
        // Name and contents are compared here and not in the raw cells, whose form may be the
        // format's own affair.
        const auto files = VirtualFilesOfCells(cells);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().first, name);
        QCOMPARE(files.first().second, contents);
    }
};

VX_TEST_MAIN(TestTransferFormats)
#include "tst_TransferFormats.moc"
