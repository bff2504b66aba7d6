/*
 * Checks a list of strings that hands out its content as bytes or as Unicode text, a piece
 * descriptor decoded from one number, a structure item with a fixed buffer, and message
 * formatting. Each _data slot builds rows that the slot of the same name receives one at a time
 * through QFETCH. The list and structure slots build their own object, so no state passes from one
 * row or test to the next.
 */
#include "textextract/MSW_Hdr.h"
#include "textextract/MSWordCnst.h"

#include "tests/support/VxTestMain.h"

class TestMSW_Hdr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The line end follows each entry, the last one included, and is no separator: two entries
    // give two CRLF pairs and an empty list gives no bytes at all.
    void testGetTextEndsEveryEntryWithCrLf_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty list") << QStringList{} << QByteArray();
        QTest::newRow("one entry") << QStringList{"abc"} << QByteArray("abc\r\n");
        QTest::newRow("two entries") << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n");
        QTest::newRow("empty entry still ends a line")
            << QStringList{"", "b", ""} << QByteArray("\r\nb\r\n\r\n");
    }
    void testGetTextEndsEveryEntryWithCrLf() {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, text);
        TWideStrings list;
        for (const QString& entry : entries)
            list.Add(entry);
        // The rows are plain ASCII, so the byte results and the Unicode result can be compared
        // with the same expected text.
        QCOMPARE(list.GetText(), text);
        QCOMPARE(list.Text(), text);
        QCOMPARE(list.UnicodeText(), QString::fromLatin1(text));
    }

    // A list of real characters: UnicodeText keeps every one of them.
    void testUnicodeTextKeepsEveryCharacter() {
        TWideStrings list;
        list.Add(QStringLiteral(u"Привет Καλημέρα"));
        list.Add(QStringLiteral(u"中文 \U0001F600"));
        QCOMPARE(list.UnicodeText(), QStringLiteral(u"Привет Καλημέρα\r\n中文 \U0001F600\r\n"));
        // Replacement goes by UTF-16 unit, not by visible character: the emoji is a surrogate pair
        // and gives two question marks, while spaces and line ends stay.
        QCOMPARE(list.GetText(), QByteArray("?????? ????????\r\n?? ??\r\n"));
    }

    // Converted runs hold code-page bytes as U+0000-U+00FF; they must come back
    // byte for byte, double-byte codes and zero bytes included.
    void testGetTextGivesBackTheBytesOfEachEntry() {
        // Covers all 256 byte values, so the entry itself contains a zero, a CR and an LF, and
        // none of them may end, split or change it.
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
        TWideStrings list;
        list.Add(QString::fromLatin1(bytes));
        list.Add(QString::fromLatin1("\xA4\xA4"));
        QCOMPARE(list.GetText(), bytes + "\r\n\xA4\xA4\r\n");
    }

    void testGetTextWritesQuestionMarkForWhatNoByteHolds() {
        TWideStrings list;
        // The euro sign has a byte in Windows-1252 but lies above U+00FF, so it becomes a question
        // mark too: the code point decides, not a code page.
        list.Add(QStringLiteral(u"a\u4E2Db\u20AC"));
        QCOMPARE(list.GetText(), QByteArray("a?b?\r\n"));
    }

    void testAddReturnsIndexAndClearEmpties() {
        TWideStrings list;
        QCOMPARE(list.Add("first"), 0);
        QCOMPARE(list.Add("second"), 1);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Strings(1), QString("second"));
        // Clear also restarts the numbering, so the next Add returns 0 again.
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.GetText(), QByteArray());
        QCOMPARE(list.Add("again"), 0);
    }

    void testPieceDescriptorDecodesItsPosition_data() {
        QTest::addColumn<quint32>("fc");
        QTest::addColumn<int>("width");
        QTest::addColumn<quint32>("position");
        QTest::newRow("two-byte text") << quint32(0x00000A00) << 2 << quint32(0x0A00);
        // Bit 30 marks one-byte text and is removed before halving: 0x40001400 leaves 0x1400, and
        // half of that is 0x0A00.
        QTest::newRow("one-byte text, stored doubled")
            << quint32(0x40001400) << 1 << quint32(0x0A00);
        QTest::newRow("odd stored position") << quint32(0x40000001) << 1 << quint32(0);
        // Bit 31 is set but bit 30 is not, so the value counts as two-byte text and comes back
        // whole, without being halved or turned negative.
        QTest::newRow("highest two-byte position")
            << quint32(0xBFFFFFFF) << 2 << quint32(0xBFFFFFFF);
    }
    void testPieceDescriptorDecodesItsPosition() {
        QFETCH(quint32, fc);
        QFETCH(int, width);
        QFETCH(quint32, position);
        TPCD piece;
        piece.Fc = fc;
        QCOMPARE(piece.CharWidth(), width);
        QCOMPARE(piece.IsEightBit(), width == 1);
        QCOMPARE(piece.TextPosition(), position);
    }

    void testClxItemTakesEntriesUpToItsBuffer_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("small") << 6 << true;
        QTest::newRow("exactly the buffer") << TCLXItem::DataCapacity << true;
        QTest::newRow("one byte more") << TCLXItem::DataCapacity + 1 << false;
        QTest::newRow("largest stored size") << 0xFFFF << false;
    }
    void testClxItemTakesEntriesUpToItsBuffer() {
        QFETCH(int, size);
        QFETCH(bool, taken);
        auto item = std::make_unique<TCLXItem>();
        // The 3 is a marker that no row uses as its size, so a refused SetData can be seen to
        // leave the old Size in place.
        item->Size = 3;
        const QByteArray data(size, 'x');
        QCOMPARE(item->SetData(data), taken);
        QCOMPARE(int(item->Size), taken ? size : 3);
        // An empty entry has no last byte, and size - 1 would index before the buffer.
        if (taken && size > 0) {
            QCOMPARE(item->Data[size - 1], 'x');
        }
    }

    void testMessagesInsertTheFileName_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not found") << FormatMSWordMessage(SMSWordFileNotFound, "/a/b.doc")
                                   << "File /a/b.doc is not found.";
        // The file name holds a %s of its own, which must come out as plain text and not be filled
        // in again.
        QTest::newRow("not valid") << FormatMSWordMessage(SMSWordInvalidFile, "b 100%s.doc")
                                   << "File b 100%s.doc is not valid MS Word document";
        QTest::newRow("piece bounds")
            << FormatMSWordMessage(SMSWordPieceBounds, "x.doc") << "Piece Bounds out of range";
    }
    void testMessagesInsertTheFileName() {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(message, expected);
    }
};

VX_TEST_MAIN(TestMSW_Hdr)
#include "tst_MSW_Hdr.moc"
