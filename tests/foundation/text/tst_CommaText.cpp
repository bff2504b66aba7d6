/*
 * Checks both directions of a comma-separated text format. One table drives fromCommaText alone;
 * the other gives items with their exact written form, so toCommaText is compared with the text
 * and fromCommaText must then restore the items. The data functions fill named columns that the
 * test with the matching name fetches for each row.
 */
#include "foundation/text/CommaText.h"

#include "tests/support/VxTestMain.h"

class TestCommaText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, so a nonzero count is reported against the row that
    // caused it.
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    void testFromCommaText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");

        QTest::newRow("plain") << "a,b" << QStringList{"a", "b"};
        QTest::newRow("blanks around commas") << " a ,  b " << QStringList{"a", "b"};
        QTest::newRow("unquoted blank separates") << "a b\tc" << QStringList{"a", "b", "c"};
        QTest::newRow("quoted comma and blank") << "\"a, b\",c" << QStringList{"a, b", "c"};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        // A bare gap between commas and a quoted "" both give an empty item, whereas wholly empty
        // text gives no items at all.
        QTest::newRow("empty items kept") << "a,,\"\",b" << QStringList{"a", "", "", "b"};
        QTest::newRow("unclosed quote runs to the end") << "a,\"b c" << QStringList{"a", "b c"};
        QTest::newRow("empty text") << "" << QStringList{};
    }
    void testFromCommaText() {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(fromCommaText(text), items);
    }

    void testRoundTrip_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");

        QTest::newRow("plain") << QStringList{"a.vxp", "b"} << "a.vxp,b";
        // Quotes inside an item are doubled before the item is wrapped, so "f" with its own quotes
        // ends up between two runs of three.
        QTest::newRow("blank, comma, quote")
            << QStringList{"b c", "d,e", "\"f\""} << "\"b c\",\"d,e\",\"\"\"f\"\"\"";
        QTest::newRow("empty item") << QStringList{"a", "", "b"} << "a,\"\",b";
    }
    void testRoundTrip() {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(toCommaText(items), text);
        QCOMPARE(fromCommaText(text), items);
    }
};

VX_TEST_MAIN(TestCommaText)
#include "tst_CommaText.moc"
