/*
 * Pins the edge cases of small text helpers that work on German captions and counts. The tests are
 * table-driven: Qt Test runs a function once per row of its _data partner, and QFETCH reads the
 * columns by name and type. Column names, their types and the order of values in a row must
 * therefore stay in step with the fetches.
 */
#include "foundation/text/StringHelpers.h"

#include "tests/support/VxTestMain.h"

class TestStringHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testUpperFirstChar_data();
    void testUpperFirstChar();
    void testCaptionToText_data();
    void testCaptionToText();
    void testCountWithNoun_data();
    void testCountWithNoun();
    void testFirstAndLastChar_data();
    void testFirstAndLastChar();
    void testStrEndsWith_data();
    void testStrEndsWith();
};

void TestStringHelpers::testUpperFirstChar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("caption") << "bitte warten"
                             << "Bitte warten";
    // Narrow literals become QString as UTF-8, so this source must stay in that encoding for the
    // umlaut rows to hold.
    QTest::newRow("umlaut") << "über"
                            << "Über";
    QTest::newRow("already upper") << "Öffnen"
                                   << "Öffnen";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("digit first") << "1. Seite"
                                 << "1. Seite";
    // Full Unicode upper-casing turns ß into SS and lengthens the text; here the character must
    // stay as it is.
    QTest::newRow("sharp s stays one character") << "ßx"
                                                 << "ßx";
    // These characters take two UTF-16 units, so upper-casing just the first QChar would change
    // nothing. The whole code point has to become U+10400 while the x stays small.
    QTest::newRow("outside the basic plane")
        << QString::fromUcs4(U"\U00010428x") << QString::fromUcs4(U"\U00010400x");
}

void TestStringHelpers::testUpperFirstChar() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UpperFirstChar(text), expected);
}

void TestStringHelpers::testCaptionToText_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accelerator and dots") << "Ö&ffnen..."
                                          << "Öffnen";
    // The first run of three dots goes and the later one stays, so the result still ends in dots.
    QTest::newRow("two runs of dots") << "&Suche... nach ..."
                                      << "Suche nach ...";
    QTest::newRow("dots in the middle") << "A...B"
                                        << "AB";
    // A doubled ampersand is not kept as a literal one: both are dropped, leaving AB.
    QTest::newRow("several accelerators") << "&A&&B"
                                          << "AB";
    QTest::newRow("two dots stay") << "Weiter.."
                                   << "Weiter..";
    QTest::newRow("plain") << "Speichern"
                           << "Speichern";
}

void TestStringHelpers::testCaptionToText() {
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(CaptionToText(caption), expected);
}

void TestStringHelpers::testCountWithNoun_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // The noun follows the magnitude: 1 and -1 take the singular, while 0, 2 and -2 take the
    // plural.
    QTest::newRow("minus one") << -1 << "-1 Minute";
    QTest::newRow("zero") << 0 << "0 Minuten";
    QTest::newRow("one") << 1 << "1 Minute";
    QTest::newRow("two") << 2 << "2 Minuten";
    QTest::newRow("minus two") << -2 << "-2 Minuten";
}

void TestStringHelpers::testCountWithNoun() {
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(CountWithNoun(count, QStringLiteral("Minute"), QStringLiteral("Minuten")), expected);
}

void TestStringHelpers::testFirstAndLastChar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("first");
    QTest::addColumn<QChar>("last");
    // Empty text yields a blank for both calls, so the result alone cannot be told from text that
    // really starts or ends with a blank.
    QTest::newRow("empty gives blanks") << "" << QChar(u' ') << QChar(u' ');
    QTest::newRow("one character") << "x" << QChar(u'x') << QChar(u'x');
    QTest::newRow("path") << "\\daten\\" << QChar(u'\\') << QChar(u'\\');
    QTest::newRow("word") << "Äpfel" << QChar(u'Ä') << QChar(u'l');
}

void TestStringHelpers::testFirstAndLastChar() {
    QFETCH(QString, text);
    QFETCH(QChar, first);
    QFETCH(QChar, last);
    QCOMPARE(FirstChar(text), first);
    QCOMPARE(LastChar(text), last);
}

void TestStringHelpers::testStrEndsWith_data() {
    // The suffix column comes first, matching the argument order of StrEndsWith. Swapping the two
    // would break the row whose suffix is longer than its text.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("ends with") << ".doc"
                               << "Bericht.doc" << true;
    QTest::newRow("other case") << ".DOC"
                                << "Bericht.doc" << false;
    QTest::newRow("suffix longer than text") << "Bericht.doc"
                                             << ".doc" << false;
    QTest::newRow("equal") << "abc"
                           << "abc" << true;
    QTest::newRow("empty suffix") << ""
                                  << "abc" << true;
    // The text contains ab but does not end with it, so a plain substring search would wrongly
    // report true.
    QTest::newRow("elsewhere only") << "ab"
                                    << "abc" << false;
}

void TestStringHelpers::testStrEndsWith() {
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(StrEndsWith(suffix, text), expected);
}

VX_TEST_MAIN(TestStringHelpers)
#include "tst_StringHelpers.moc"
