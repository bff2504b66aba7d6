// The program's own format: tables written and read back, a hand-made stream
// byte for byte, and streams from elsewhere that lie or break off.
#include "mainwindow/transfer/CellsFormat.h"
#include "mainwindow/transfer/CellsStream.h"
#include "mainwindow/transfer/TransferTypes.h"
#include "tests/support/VxTestMain.h"

#include <QDateTime>
#include <QMimeData>

namespace {

// A 2 × 1 plain table: "ab" and the integer 5, laid out by hand.
const QByteArray Golden = QByteArray::fromHex(
    "54504630" // "TPF0"
    "10"
    "5474616f43656c6c7357726170706572" // class "TtaoCellsWrapper"
    "00"                               // no component name
    "08"
    "436f6c436f756e74"
    "02"
    "02" // ColCount: 1-byte integer 2
    "08"
    "526f77436f756e74"
    "02"
    "01" // RowCount: 1-byte integer 1
    "04"
    "47756964" // Guid: string of 38 characters
    "06"
    "26"
    "7b36413339424230342d464341372d343839432d413244322d3539433543343445313244377d"
    "05"
    "43656c6c73"
    "0a"
    "22000000" // Cells: binary, 34 bytes
    "0001"
    "000000000000"
    "0200000000000000" //   string of 2 bytes
    "6162"             //   "ab"
    "0300"
    "000000000000"
    "0500000000000000" //   integer 5
    "00"               // end of the properties
    "00");             // no children

QByteArray Hex(const char* Text) {
    return QByteArray::fromHex(Text);
}

// Puts the length in front as a single byte, so the text must stay below 256 bytes. "ColCount"
// becomes 08 and its eight letters, the same bytes as in Golden.
QByteArray ShortString(const QByteArray& Text) {
    return char(Text.size()) + Text;
}

// Value must already begin with its type byte. Only the name gets a length here.
QByteArray Property(const QByteArray& Name, const QByteArray& Value) {
    return ShortString(Name) + Value;
}

// Type byte 04, then the value with its lowest byte first: 1 becomes 04 01 00 00 00. Golden shows
// the other form, 02 and a single byte, so the hand-made streams also put the wider integer before
// the reader. The cast to quint32 keeps the shift free of sign bits.
QByteArray Int32(qint32 Value) {
    QByteArray bytes(1, char(4));
    for (int i = 0; i < 4; ++i)
        bytes.append(char((quint32(Value) >> (8 * i)) & 0xff));
    return bytes;
}

// Type byte 06 and a short string, as for the Guid in Golden. It takes any short text, and one row
// below uses it to give a count the wrong type.
QByteArray GuidValue(const QByteArray& Guid) {
    return char(6) + ShortString(Guid);
}

// The same 38 characters that Golden spells out in hex, the mark of a plain table.
const QByteArray PlainGuid = "{6A39BB04-FCA7-489C-A2D2-59C5C44E12D7}";

// Wraps the properties into a complete stream. The zero after the class is an empty component
// name. The two zeros at the end close the properties and say that there are no children, so a row
// below is refused for its properties and not for a missing end.
QByteArray Stream(const QByteArray& Properties, const QByteArray& Class = "TtaoCellsWrapper") {
    return "TPF0" + ShortString(Class) + '\0' + Properties + QByteArray(2, '\0');
}

// Belongs before the Guid in a stream: the row "counts after Guid" expects a refusal for a count
// that follows it.
QByteArray Counts(qint32 Cols, qint32 Rows) {
    return Property("ColCount", Int32(Cols)) + Property("RowCount", Int32(Rows));
}

std::shared_ptr<TtaoCells> RoundTrip(const TtaoCells& Cells) {
    return ReadCellsStream(WriteCellsStream(Cells));
}

// Needs a table of at least 3 x 4. The integers are of different widths: -200 does not fit a
// signed byte, 100000 does not fit 16 bits and 1 << 40 does not fit 32. Cell (0, 3) is left out on
// purpose of the callers, who check that it reads back unassigned or compare it as such.
void FillValues(TtaoCells& Cells) {
    Cells.SetCell(0, 0, QStringLiteral("Grüße aus Köln"));
    Cells.SetCell(1, 0, -200);
    Cells.SetCell(2, 0, 100000);
    Cells.SetCell(0, 1, 2.75);
    Cells.SetCell(1, 1, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
    Cells.SetCell(2, 1, true);
    Cells.SetCell(0, 2, qint64(1) << 40);
    Cells.SetCell(1, 2, QString());
    Cells.SetCell(2, 2, QVariant::fromValue(nullptr));
    Cells.SetCell(1, 3, QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    Cells.SetCell(2, 3, false);
}

// The counts come first because a failed QCOMPARE returns from this function, so the loop does not
// ask Read for cells it lacks. The return does not reach the caller, which goes on with its next
// check.
void CompareValues(const TtaoCells& Read, const TtaoCells& Written) {
    QCOMPARE(Read.ColCount(), Written.ColCount());
    QCOMPARE(Read.RowCount(), Written.RowCount());
    for (int row = 0; row < Written.RowCount(); ++row)
        for (int col = 0; col < Written.ColCount(); ++col)
            QCOMPARE(Read.GetCell(col, row), Written.GetCell(col, row));
}

} // namespace

// Tables go through writer and reader and must come back with the same kind, values and settings.
// Streams built by hand then fix the bytes themselves and the refusals, which a round trip cannot
// show.
class TestCellsStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so a count other than zero is
    // reported at the test that caused it.
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    void testPlainRoundTrip() {
        TtaoCells cells(3, 4);
        FillValues(cells);
        const QByteArray bytes = WriteCellsStream(cells);
        const std::shared_ptr<TtaoCells> read = ReadCellsStream(bytes);
        // The reader hands out the base type, so a cast is the way to see which kind of table it
        // made. A plain one must not come back as columnar.
        QVERIFY(!dynamic_cast<TtaoColumnarCells*>(read.get()));
        CompareValues(*read, cells);
        QVERIFY(!read->GetCell(0, 3).isValid());
        // QVariant compares numbers of different types by value, so CompareValues would also
        // accept an int that came back as qint64. The types are therefore checked on their own,
        // and so is the empty string, which must not turn into an unassigned cell.
        QCOMPARE(read->GetCell(1, 0).metaType(), QMetaType::fromType<int>());
        QCOMPARE(read->GetCell(0, 2).metaType(), QMetaType::fromType<qint64>());
        QCOMPARE(read->GetCell(1, 2).metaType(), QMetaType::fromType<QString>());
        QVERIFY(!read->GetCell(2, 2).isValid()); // null reads unassigned
        // A plain table writes only the counts, the Guid and the cells.
        for (const char* absent : {"Font.", "Alignments", "Widths", "Titles"})
            QVERIFY2(!bytes.contains(absent), absent);
    }

    void testColumnarRoundTrip() {
        TtaoColumnarCells cells(3, 4);
        FillValues(cells);
        cells.SetAlignment(0, 1);
        cells.SetAlignment(1, 2);
        cells.SetAlignment(2, 7); // no alignment of ours: reads as left
        cells.SetWidth(1, 300);
        // GetFont returns a reference into the table. The changes below act on the table's own
        // font and need no setter.
        QFont& font = cells.GetFont();
        font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(15);
        font.setBold(true);
        font.setUnderline(true);
        font.setFixedPitch(true);
        const std::shared_ptr<TtaoCells> read = RoundTrip(cells);
        const auto* columnar = dynamic_cast<TtaoColumnarCells*>(read.get());
        QVERIFY(columnar);
        // A columnar table without titles must not be promoted to a headed one.
        QVERIFY(!dynamic_cast<TtaoHeadedCells*>(read.get()));
        CompareValues(*read, cells);
        QCOMPARE(columnar->GetAlignment(0), 1);
        QCOMPARE(columnar->GetAlignment(1), 2);
        QCOMPARE(columnar->GetAlignment(2), 0);
        // Column 0 was given no width and reads the default of 32.
        QCOMPARE(columnar->GetWidth(0), 32);
        QCOMPARE(columnar->GetWidth(1), 300);
        const QFont& readFont = columnar->GetFont();
        QCOMPARE(readFont.family(), font.family());
        QCOMPARE(readFont.pointSize(), 15);
        QVERIFY(readFont.bold());
        QVERIFY(!readFont.italic());
        QVERIFY(readFont.underline());
        QVERIFY(readFont.fixedPitch());
    }

    // Column 1 gets no title and must read back as an empty one between two that are set, so the
    // titles may not close up. The test also looks for the property names whose absence the plain
    // round trip checks.
    void testHeadedRoundTrip() {
        TtaoHeadedCells cells(3, 1);
        cells.SetCell(0, 0, QStringLiteral("ä"));
        cells.SetTitle(0, QStringLiteral("Straße"));
        cells.SetTitle(2, QString(300, u'ü')); // longer than a short string
        cells.GetFont().setItalic(true);
        const QByteArray bytes = WriteCellsStream(cells);
        for (const char* present : {"Font.Style", "Alignments", "Widths", "Titles"})
            QVERIFY2(bytes.contains(present), present);
        const std::shared_ptr<TtaoCells> read = ReadCellsStream(bytes);
        const auto* headed = dynamic_cast<TtaoHeadedCells*>(read.get());
        QVERIFY(headed);
        CompareValues(*read, cells);
        QCOMPARE(headed->GetTitle(0), QStringLiteral("Straße"));
        QCOMPARE(headed->GetTitle(1), QString());
        QCOMPARE(headed->GetTitle(2), QString(300, u'ü'));
        QVERIFY(headed->GetFont().italic());
    }

    void testDefaultFontWritesNothing() {
        TtaoColumnarCells cells(1, 1);
        // Asking for the font creates or returns it without changing it. That alone must not put
        // font properties into the stream.
        cells.GetFont();
        QVERIFY(!WriteCellsStream(cells).contains("Font."));
    }

    // Compares writer and reader with fixed bytes. A mistake made alike on both sides would pass
    // the round trips but not this. The hex form keeps a failure readable.
    void testGoldenStream() {
        TtaoCells cells(2, 1);
        cells.SetCell(0, 0, QStringLiteral("ab"));
        cells.SetCell(1, 0, 5);
        QCOMPARE(WriteCellsStream(cells).toHex(), Golden.toHex());
        const std::shared_ptr<TtaoCells> read = ReadCellsStream(Golden);
        CompareValues(*read, cells);
    }

    // The reader must stop at the byte that ends the children and not demand that the input ends
    // there too.
    void testBytesAfterTheEndIgnored() {
        const std::shared_ptr<TtaoCells> read =
            ReadCellsStream(QByteArray(Golden + "trailing junk"));
        QCOMPARE(read->GetCell(0, 0), QVariant("ab"));
    }

    // Runs from the empty input up to Golden without its last byte, which lacks nothing but the
    // "no children" mark. Each prefix must raise the stream error, whether it breaks off in a
    // length, a name or a value.
    void testEveryTruncationRefused() {
        for (qsizetype size = 0; size < Golden.size(); ++size)
            QVERIFY_THROWS_EXCEPTION(ETaoStreamError, ReadCellsStream(Golden.left(size)));
    }

    void testDamagedStreams_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The valid opening of a 1 x 1 plain table. Rows that start from it add their fault behind
        // it.
        const QByteArray plain = Counts(1, 1) + Property("Guid", GuidValue(PlainGuid));
        // An unassigned cell takes 16 bytes, as much as the type and value part of a cell in
        // Golden.
        const QByteArray emptyCell = Hex("0000000000000000"
                                         "0000000000000000");
        QTest::newRow("no signature") << QByteArray("TPF1" + Golden.mid(4));
        QTest::newRow("wrong class") << Stream(plain, "TtaoCellsWrappeX");
        QTest::newRow("wrong Guid") << Stream(
            Counts(1, 1) + Property("Guid", GuidValue("{00000000-0000-0000-0000-000000000000}")));
        QTest::newRow("no Guid") << Stream(Counts(1, 1));
        // The product of the counts is about 4.6e18: too much for 32 bits, and at 16 bytes a cell
        // too much for 64 bits as well. The refusal must not depend on a product that has wrapped
        // round.
        QTest::newRow("huge table")
            << Stream(Counts(0x7fffffff, 0x7fffffff) + Property("Guid", GuidValue(PlainGuid)));
        // 16 cells of at least 16 bytes need 256, but 202 bytes follow the Guid.
        QTest::newRow("table larger than the rest") << Stream(
            Counts(4, 4) + Property("Guid", GuidValue(PlainGuid)) + QByteArray(200, '\0'));
        // The block claims 0x7fffffff bytes where 18 are left.
        QTest::newRow("Cells block beyond the end")
            << Stream(plain + Property("Cells", Hex("0a") + Hex("ffffff7f")) + emptyCell);
        // The block length is right, but the string in its one cell claims 4294967295 bytes.
        QTest::newRow("string beyond the end")
            << Stream(plain + Property("Cells", Hex("0a10000000") + Hex("0001000000000000"
                                                                        "ffffffff00000000")));
        // Two cells need 32 bytes and the block declares 16. The bytes of a second cell do follow,
        // but behind the block, so reading on past its end would wrongly succeed.
        QTest::newRow("cells missing from the block")
            << Stream(Counts(2, 1) + Property("Guid", GuidValue(PlainGuid)) +
                      Property("Cells", Hex("0a10000000") + emptyCell) + emptyCell);
        // Block and cell have the right size here and in the next two rows, which leaves the
        // cell's type or value as the reason for the refusal.
        QTest::newRow("reference type")
            << Stream(plain + Property("Cells", Hex("0a10000000") + Hex("0340000000000000"
                                                                        "0000000000000000")));
        QTest::newRow("array type")
            << Stream(plain + Property("Cells", Hex("0a10000000") + Hex("0c20000000000000"
                                                                        "0000000000000000")));
        QTest::newRow("date out of range")
            << Stream(plain + Property("Cells", Hex("0a10000000") + Hex("0700000000000000"
                                                                        "000000000000f07f")));
        QTest::newRow("unknown property") << Stream(plain + Property("Color", Hex("0201")));
        // Repeats the count already given, so it is the place after the Guid that is refused and
        // not a new value.
        QTest::newRow("counts after Guid") << Stream(plain + Property("ColCount", Hex("0201")));
        QTest::newRow("count as string")
            << Stream(Property("ColCount", GuidValue("1")) + Property("RowCount", Hex("0201")));
        // One width for one column would fit, but the Guid announces a plain table, which has no
        // widths.
        QTest::newRow("widths of plain cells") << Stream(plain + Property("Widths", Hex("01"
                                                                                        "0201"
                                                                                        "00")));
        // 01 opens the list, 0201 and 0202 are two widths and 00 ends it, while the table has one
        // column.
        QTest::newRow("more widths than columns") << Stream(
            Counts(1, 1) + Property("Guid", GuidValue("{35B661E7-F268-4F80-9E65-848F00B6B9A4}")) +
            Property("Widths", Hex("01"
                                   "0201"
                                   "0202"
                                   "00")));
        // A set is 0b, its names as short strings and an empty name as the end. The set is well
        // formed and just the name in it is unknown.
        QTest::newRow("unknown font style") << Stream(
            Counts(1, 1) + Property("Guid", GuidValue("{35B661E7-F268-4F80-9E65-848F00B6B9A4}")) +
            Property("Font.Style", Hex("0b") + ShortString("fsBlink") + Hex("00")));
        // Replaces Golden's last byte, the "no children" mark, with 01.
        QTest::newRow("children") << QByteArray(Golden.left(Golden.size() - 1) + Hex("01"));
    }
    void testDamagedStreams() {
        QFETCH(QByteArray, bytes);
        // Any other exception type fails the row too: damage has to surface as a stream error and
        // not as, say, a failed allocation.
        QVERIFY_THROWS_EXCEPTION(ETaoStreamError, ReadCellsStream(bytes));
    }

    // Writer and reader meet through the format name, which both sides translate into the same
    // MIME type.
    void testCellsFormatsThroughMimeData() {
        TtaoOutCells out;
        out.SetFormatName(QStringLiteral("Vexaro by Brannholt: DOCUMENT"));
        auto cells = std::make_shared<TtaoHeadedCells>(2, 1);
        cells->SetCell(1, 0, 42);
        cells->SetTitle(0, QStringLiteral("Pfad"));
        QByteArray bytes;
        QVERIFY(out.GetData(cells, QStringLiteral("application/x-vexaro-document"), bytes));
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-vexaro-document"), bytes);

        TtaoInCells in;
        in.setObjectName(QStringLiteral("InVX"));
        QCOMPARE(in.FormatName(), QStringLiteral("TaoCells"));
        TtaoDataPtr data;
        in.ReadData(mime, data); // the default name is not on offer
        QVERIFY(!data);
        in.SetFormatName(QStringLiteral("Vexaro by Brannholt: DOCUMENT"));
        in.ReadData(mime, data);
        const auto* read = dynamic_cast<TtaoHeadedCells*>(data.get());
        QVERIFY(read);
        QCOMPARE(read->GetCell(1, 0), QVariant(42));
        QCOMPARE(read->GetTitle(0), QStringLiteral("Pfad"));
        // The reader leaves its own object name in the table, so a receiver can tell which format
        // delivered it.
        QCOMPARE(read->GetProperty(TaoCellNames::CompName), QVariant("InVX"));

        // Data that is not a table is an error here and not a quiet false.
        QVERIFY_THROWS_EXCEPTION(
            EtaoError, out.GetData(std::make_shared<TtaoText>(QStringLiteral("x")),
                                   QStringLiteral("application/x-vexaro-document"), bytes));
    }
};

VX_TEST_MAIN_GUI(TestCellsStream)
#include "tst_CellsStream.moc"
