/*
 * Pins down the German program texts by number, position, placeholders and the way formatText()
 * fills them in. Qt Test runs each slot ending in _data first and then calls the slot of the same
 * name once per row, where QFETCH reads the columns back by name. Positions are compared as plain
 * indexes, so an entry added or removed in the middle shifts all later ones and breaks the count
 * as well as the order rows behind it. The class has no fields, so a slot can also run alone.
 */
#include "foundation/program/ProgramTexts.h"

#include "tests/support/VxTestMain.h"

#include <QRegularExpression>

class TestProgramTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testTableHoldsAllTexts();
    void testTextsInTheirOrder_data();
    void testTextsInTheirOrder();
    void testRepeatedTextsAreSeparateEntries_data();
    void testRepeatedTextsAreSeparateEntries();
    void testPlaceholdersAreIntact();
    void testDeleteTitleIsNotInTheTable();
    void testFormatText_data();
    void testFormatText();
};

void TestProgramTexts::testTableHoldsAllTexts() {
    QCOMPARE(programTexts().size(), 184u);
}

// The first text of every group, the last one, the texts written with their
// odd spelling, and texts whose blanks, dots or accelerators are easy to lose.
void TestProgramTexts::testTextsInTheirOrder_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("constant");

    // The values have to be streamed in the order of the columns above, and with their types:
    // QFETCH needs an exact match, so the index stays an int. Both texts are turned into QString,
    // since the columns own their data.
    const auto row = [](const char* name, int index, const char16_t* expected,
                        QStringView constant) {
        QTest::newRow(name) << index << QString::fromUtf16(expected) << constant.toString();
    };
    row("first", 0, u"Tabelle: Ergebnis der SQL-Abfrage: %s", rsTableSqlResult);
    row("four blanks", 3, u"Zeile: %3d    Spalte: %3d", rsLineAndColumn);
    row("messages", 4, u"Fehler beim Erstellen der Tabelle \"%s\".", rsErrorCreatingTable);
    row("file not found", 10, u"Die Datei \"%s\" wurde nicht gefunden.", rsFileNotFound);
    row("missing blank after the dot", 14,
        u"Die Bezeichnung %s muss eindeutig sein.Geben Sie eine Bezeichnung ein, die noch nicht "
        u"vorhanden ist.",
        rsNameMustBeUnique);
    row("already exists", 27, u"\"%s\" ist bereits vorhanden.", rsAlreadyExists);
    row("trailing dots", 43, u"Volltextindex aktualisieren, lese Datei \"%s\"...",
        rsFullTextUpdateReading);
    row("last message", 57, u"Möchten Sie jetzt die %d Datensätze aus \"%s\" importieren?",
        rsImportRecordsNow);
    row("progress", 58, u"bitte warten", rsPleaseWait);
    row("filters", 83, u"Dokumentarchive (*.vxp;*.vxcs)|*.vxp;*.vxcs", rsFilterArchives);
    row("letters swapped", 88, u"HTLM-Dokumente (*.htm;*.html)|*.htm;*.html", rsFilterHtml);
    row("columns", 99, u"Favorit", rsFavorite);
    row("all files", 114, u"Alle Dateien (*.*)|*.*", rsFilterAllFiles);
    row("accelerator inside", 138, u"Ö&ffnen", rsOpenMenu);
    row("accelerator first", 139, u"&Bearbeiten", rsEditMenu);
    row("time units", 147, u"Minute", rsMinute);
    row("minute or minutes", 149, u"Minute(n)", rsMinuteOrMinutes);
    row("kinds", 156, u"Datenbanken", rsDatabases);
    row("special values", 179, u"...", rsEllipsis);
    row("last", 183, u"<<LEER>>", rsEmptyValue);
}

void TestProgramTexts::testTextsInTheirOrder() {
    QFETCH(int, index);
    QFETCH(QString, expected);
    QFETCH(QString, constant);
    // The table entry and the named constant are checked separately against the literal. A correct
    // constant at the wrong index fails the first line, and a wrong constant beside a correct
    // entry fails the second.
    QCOMPARE(programTexts()[index].toString(), expected);
    QCOMPARE(constant, expected);
}

// Texts that occur twice keep both places, so that counting and order hold.
void TestProgramTexts::testRepeatedTextsAreSeparateEntries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("Notiz") << "Notiz" << 105 << 171;
    QTest::newRow("Text") << "Text" << 106 << 135;
    QTest::newRow("Datei") << "Datei" << 130 << 177;
}

void TestProgramTexts::testRepeatedTextsAreSeparateEntries() {
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, second);
    // Collects all places of the text instead of looking at the two expected ones, so a third
    // occurrence fails too. The loop runs upwards, which is why the smaller index has to stand
    // first in the row.
    QList<int> places;
    const auto texts = programTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text)
            places.append(int(i));
    }
    QCOMPARE(places, (QList<int>{first, second}));
}

void TestProgramTexts::testPlaceholdersAreIntact() {
    // Every "%" starts "%s", "%d" or "%3d"; nothing was turned into "%1".
    const QRegularExpression stray(QStringLiteral("%(?!s|d|3d)"));
    int placeholders = 0;
    for (const QStringView text : programTexts()) {
        QVERIFY2(!stray.match(text).hasMatch(), qPrintable(text.toString()));
        placeholders += int(text.count(u'%'));
    }
    // Once the loop has ruled out stray signs, each "%" is exactly one placeholder, so the sum
    // notices one that was dropped or added. A new text with placeholders changes this number.
    QCOMPARE(placeholders, 50);
    QCOMPARE(rsSavedAfterRetries.count(u"%s"), 2);
    // Here letters follow the placeholder directly: "%d" ends at the "d" and "ten" is plain text,
    // so 3 would read "3ten".
    QCOMPARE(rsSavedAfterRetries.count(u"%dten"), 1);
}

void TestProgramTexts::testDeleteTitleIsNotInTheTable() {
    QCOMPARE(rsDeleteFilesTitle.toString(), QStringLiteral("Dateien löschen"));
    for (const QStringView text : programTexts())
        QVERIFY(text != rsDeleteFilesTitle);
}

void TestProgramTexts::testFormatText_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << rsFileNotFound.toString() << QVariantList{"/daten/a.doc"}
                          << "Die Datei \"/daten/a.doc\" wurde nicht gefunden.";
    QTest::newRow("number and text")
        << rsImportRecordsNow.toString() << QVariantList{12, "x.csv"}
        << "Möchten Sie jetzt die 12 Datensätze aus \"x.csv\" importieren?";
    // The width pads on the left: 7 becomes two blanks and the digit, which together with the
    // blank after the colon makes three. 123 fills its width and gets no padding.
    QTest::newRow("width") << rsLineAndColumn.toString() << QVariantList{7, 123}
                           << "Zeile:   7    Spalte: 123";
    // The width is a minimum, so a longer number is not cut.
    QTest::newRow("wider than the width") << "%3d" << QVariantList{12345} << "12345";
    QTest::newRow("left aligned") << "[%-4s]" << QVariantList{"ab"} << "[ab  ]";
    QTest::newRow("negative number") << "%d markiert" << QVariantList{-2} << "-2 markiert";
    // "%%" yields one sign and uses up no argument, so "x" is still there for "%s".
    QTest::newRow("percent sign") << "100%% von %s" << QVariantList{"x"} << "100% von x";
    // When the arguments run out, the remaining placeholder stays in the text as written.
    QTest::newRow("placeholder without argument") << "%d von %d" << QVariantList{3} << "3 von %d";
    // "% " and "%x" are copied unchanged and take no argument; otherwise "y" would be gone before
    // "%s" is reached.
    QTest::newRow("not a placeholder") << "50% %x %s" << QVariantList{"y"} << "50% %x y";
    // Inserted text is not scanned again. Replacing the first "%s" in the result over and over
    // would put "b" into the inserted one and give "b und %s".
    QTest::newRow("argument holding a placeholder")
        << "%s und %s" << QVariantList{"%s", "b"} << "%s und b";
}

void TestProgramTexts::testFormatText() {
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(formatText(format, arguments), expected);
}

VX_TEST_MAIN(TestProgramTexts)
#include "tst_ProgramTexts.moc"
