/*
 * Runs the layout file code against small INI texts and compares the complete result, so that a
 * change to a neighbouring key or section shows up too. A row of the big case table holds the
 * file's text and an action such as "parse:P:F"; runAction() splits it, opens a LayoutFile and
 * returns either a one-line description of an element or the file's new content. An in-memory
 * field list answers the lookups, so no archive is needed. The remaining tests cover comma text,
 * colours, form sizes, element names, missing files and the byte-exact round trip of a
 * Windows-1252 file. init() gives each test and each table row an empty folder.
 */
#include "entry/layout/CommaText.h"
#include "entry/layout/LayoutColors.h"
#include "entry/layout/LayoutFile.h"
#include "entry/layout/LayoutLines.h"
#include "entry/layout/VxLayCompo.h"

#include "foundation/files/TextFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"

#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestLayoutFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testCommaText_data();
    void testCommaText();
    void testLayoutFileCases_data();
    void testLayoutFileCases();
    void testWindows1252FixtureComesBackByteIdentical();
    void testUpdateOfMissingFileOnlyLogs();
    void testFormSizeIsStoredScaledAndReset();
    void testUniqueNamesAndElementNames();
    void testWriteFailureRaises();
    void testColorNamesAndNumbersWriteBackAsRead_data();
    void testColorNamesAndNumbersWriteBackAsRead();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Held by pointer so that init() can replace it. Assigning a new one destroys the old
    // QTemporaryDir, which removes its folder together with the layout file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The archive's fields for the cases; NAME's edit style is set per case.
TLayoutFieldLookup fixtureFields(int nameStyle = 1) {
    // Each entry is name, caption, visible and edit style. HIDDEN is the one invisible field. OLE
    // and STYLE14 have styles 12 and 14, for which the update and save cases expect no new line to
    // be made.
    const QList<TLayoutField> fields = {
        {"DWNGFRAME", "Zeichnungsrahmen", true, 0},
        {"NAME", "Bezeichnung", true, nameStyle},
        {"HIDDEN", "Verborgen", false, 0},
        {"OLE", "Objekt", true, 12},
        {"STYLE14", "Neu", true, 14},
        {"TEMPLATE", "Vorlage", true, 2},
        {"DOCNO", "Nummer", true, 0},
        {"NOTES", "Bemerkung für Kunden", true, 6},
        {"STATE", "Status", true, 2},
        {"CREATEDATE", "Erstellt am", true, 8},
        {"FAVORITE", "Nur Favoriten", true, 5},
    };
    // The list is captured by value, since the returned lookup lives on inside LayoutFile or
    // TVxLayCompo after this function has ended. An unknown name gives nullopt, which the parser
    // reports as a missing field.
    return [fields](const QString& name) -> std::optional<TLayoutField> {
        for (const TLayoutField& field : fields) {
            if (field.FieldName.compare(name, Qt::CaseInsensitive) == 0)
                return field;
        }
        return std::nullopt;
    };
}

// Short section names such as "P" or "A" therefore count as edit panels. A case that wants search
// panel behaviour has to use a section starting with "FormMain.".
TLayoutPanelType panelTypeOf(const QString& section) {
    return section.startsWith(QLatin1String("FormMain.")) ? lptSearchFields : lptEditFields;
}

// A file that can't be opened gives a marker, not an empty array, so a comparison with "" passes
// just for a file that exists and is empty.
QByteArray readBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// WriteOnly on its own truncates, so a second call replaces the former content, as the form size
// test needs. The bytes reach the disk when the QFile goes out of scope at the end.
void writeBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString describe(const TVxLayCompo& compo) {
    // TypeNo is optional: a line with a single value has no type and shows as "none", which
    // differs from the type 0 of a "(default)" line. The flags at the end read T for transparent,
    // V for visible field and M for missing field, as in "T0V1M0".
    const QString type = compo.TypeNo ? QString::number(*compo.TypeNo) : QStringLiteral("none");
    return QStringList{type,
                       QStringLiteral("%1,%2,%3,%4")
                           .arg(compo.Left)
                           .arg(compo.Top)
                           .arg(compo.Width)
                           .arg(compo.Height),
                       compo.Caption,
                       compo.TableName,
                       compo.FieldName,
                       compo.LookupTable,
                       compo.LookupField,
                       QStringLiteral("T%1V%2M%3")
                           .arg(int(compo.Transparent))
                           .arg(int(compo.FieldVisible))
                           .arg(int(compo.FieldMissing))}
        .join(QLatin1Char('|'));
}

// "Name|Tag|left,top,width,height|Text|transparent|bevel", elements split by ";".
QList<TLayoutElement> parseElements(const QString& elementsText) {
    QList<TLayoutElement> elements;
    // Skipping empty parts turns an empty text into an empty list, which the "saveAutoSize:B:"
    // case uses to save a panel without elements.
    for (const QString& item : elementsText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Here empty parts are kept. In the bevel's "5,300,400,2||0|1" the empty text stays part
        // 3, so the two flags are still found at 4 and 5. An item needs all six parts, because
        // they are read without a length check.
        const QStringList parts = item.split(QLatin1Char('|'));
        const QStringList box = parts[2].split(QLatin1Char(','));
        elements.append({parts[0], parts[1].toInt(),
                         QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()),
                         parts[3], parts[4] == QLatin1String("1"), parts[5] == QLatin1String("1")});
    }
    return elements;
}

// Parses every line of the section with one element, as a panel builds, and
// describes the element right after the line of key.
QString parseKey(LayoutFile& layout, const QString& key) {
    const QList<std::pair<QString, QString>> lines = layout.ReadLayout();
    // One element is reused for the lines in file order, so anything a line left behind would show
    // in the next one's description. The cases with a designed resolution also show that it is in
    // place by now, without a separate ReadLayoutOptions().
    TVxLayCompo compo = layout.NewLayCompo();
    QString found;
    for (const auto& [name, line] : lines) {
        compo.ParseLine(line);
        if (name == key)
            found = describe(compo);
    }
    return found;
}

QString saveElements(LayoutFile& layout, const QString& elementsText, bool labelAutoSize) {
    // The options are read first and LabelAutoSize is set afterwards. In the other order the value
    // from the file would replace the one the case asks for, and "saveAutoSize" could not turn a
    // stored 0 into 1.
    layout.ReadLayoutOptions();
    layout.LabelAutoSize = labelAutoSize;
    // A section without "Color" is saved with clBtnFace, which is why that line appears in the
    // expected text of cases that start from a bare "[P]".
    QString colorText = QStringLiteral("clBtnFace");
    for (const auto& [name, line] : layout.ReadSection()) {
        if (name == QLatin1String("Color"))
            colorText = line;
    }
    QList<TLayoutElement> elements = parseElements(elementsText);
    // FromText() gives an optional that is dereferenced at once, so the colour text of a save case
    // has to be a valid one.
    layout.SaveLayout(elements, *TLayoutColor::FromText(colorText));
    return QString::fromUtf8(readBytes(layout.FileName()));
}

// Runs one action of the case table and returns what it shows.
QString runAction(const QString& fileName, const QString& action, int screenDpi, int nameStyle) {
    // An action is "verb:section" with further parts as the verb needs them: "parse:P:F" describes
    // key F of section P, and "options:A" needs no third part.
    const QStringList parts = action.split(QLatin1Char(':'));
    LayoutFile layout(fileName, parts[1], panelTypeOf(parts[1]), screenDpi,
                      fixtureFields(nameStyle));
    const QString verb = parts[0];
    if (verb == QLatin1String("parse"))
        return parseKey(layout, parts[2]);
    if (verb == QLatin1String("options")) {
        layout.ReadLayoutOptions();
        return QStringLiteral("autosize=%1 dpi=%2")
            .arg(int(layout.LabelAutoSize))
            .arg(layout.DesignedPixelsPerInch);
    }
    // The elements are taken from part 2 alone, so their texts must not contain a colon.
    if (verb == QLatin1String("save") || verb == QLatin1String("saveAutoSize"))
        return saveElements(layout, parts[2], verb == QLatin1String("saveAutoSize"));
    // Update and add return nothing to show and run on to the end, where the whole file is the
    // result. For add, the parts from 3 on are joined by colons again, so a colon inside the line
    // to store survives the split.
    if (verb == QLatin1String("update"))
        layout.UpdateLayout();
    else if (verb == QLatin1String("add"))
        layout.AddLayCompo(parts[2], parts.mid(3).join(QLatin1Char(':')));
    return QString::fromUtf8(readBytes(fileName));
}

} // namespace

// Qt Test calls this before each test function and, for the data-driven ones, before each row. No
// row can see a Layout.lay written by the row before it.
void TestLayoutFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLayoutFile::testCommaText_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("values");
    // Differs from the first column where several spellings mean the same values: the written form
    // has a comma between values and quotes just where a value needs them.
    QTest::addColumn<QString>("joined"); // the values written back

    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"} << "a,b,c";
    QTest::newRow("empty fields between commas") << "a,,b" << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("a comma at the end opens an empty field")
        << "a," << QStringList{"a", ""} << "a,";
    // With "a," the end comes right after the comma and gives a second, empty value. With blanks
    // after the comma the result is one value, so trailing blanks change the count.
    QTest::newRow("a comma followed by blanks does not") << "a,  " << QStringList{"a"} << "a";
    // The blank behind \x01 is needed by the compiler as well: "\x01b" would be read as the single
    // character 0x1B.
    QTest::newRow("blanks and controls before a field are skipped")
        << " \t a ,\x01 b" << QStringList{"a", "b"} << "a,b";
    // Separated by a blank when read, but by a comma when written back. The same rule splits
    // unquoted captions in the layout cases below.
    QTest::newRow("a blank alone separates")
        << "Hallo Welt" << QStringList{"Hallo", "Welt"} << "Hallo,Welt";
    // Inside quotes a doubled quote stands for one, so the value is: Kunde, "A" Nord. Joining has
    // to add the outer quotes and double the inner ones again.
    QTest::newRow("quoted comma, blank and quote")
        << R"("Kunde, ""A"" Nord",x)" << QStringList{R"(Kunde, "A" Nord)", "x"}
        << R"("Kunde, ""A"" Nord",x)";
    QTest::newRow("text after a closing quote is the next field")
        << R"("ab"cd,e)" << QStringList{"ab", "cd", "e"} << "ab,cd,e";
    QTest::newRow("an unclosed quote runs to the end")
        << R"(a,"b,c)" << QStringList{"a", "b,c"} << R"(a,"b,c")";
    QTest::newRow("umlauts are whole characters")
        << "Größe,Maße" << QStringList{"Größe", "Maße"} << "Größe,Maße";
    QTest::newRow("a tab inside a value is quoted")
        << "\"a\tb\"" << QStringList{"a\tb"} << "\"a\tb\"";
    // The NUL is added as a QChar because a C string literal would end there. Everything from it
    // on, including ",c", is dropped.
    QTest::newRow("a NUL ends the line")
        << QString("a,b") + QChar() + ",c" << QStringList{"a", "b"} << "a,b";
    QTest::newRow("empty line") << "" << QStringList{} << "";
}

void TestLayoutFile::testCommaText() {
    QFETCH(QString, line);
    QFETCH(QStringList, values);
    QFETCH(QString, joined);

    // The third comparison splits the joined text again. It proves that what JoinLayoutValues()
    // writes is read back as the same values, also in rows where the joined text differs from the
    // line that was read.
    QCOMPARE(SplitLayoutValues(line), values);
    QCOMPARE(JoinLayoutValues(values), joined);
    QCOMPARE(SplitLayoutValues(joined), values);
}

void TestLayoutFile::testLayoutFileCases_data() {
    QTest::addColumn<QString>("file"); // "<none>": no file
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("screenDpi");
    QTest::addColumn<int>("nameStyle");
    QTest::addColumn<QString>("expected");

    // One section P with one key F, into which a case puts its line. It has no designed
    // resolution, so 100 applies; the cases that run at 100 dpi therefore see the coordinates
    // unscaled.
    const QString single = QStringLiteral("[P]\nF=%1\n");
    // Parsing: type|left,top,width,height|caption|table|field|lookup table|lookup field|flags
    QTest::newRow("AutoCAD label")
        << single.arg("TLabel,1,12,12,60,16,Schriftkopf,Doc,DWNGFRAME,,,1") << "parse:P:F" << 100
        << 1 << "1|12,12,60,16|Zeichnungsrahmen|Doc|DWNGFRAME|||T1V1M0";
    QTest::newRow("AutoCAD combo box")
        << single.arg("TDBComboBox,131,8,28,124,24,Schriftkopf,Doc,DWNGFRAME,,,0") << "parse:P:F"
        << 100 << 1 << "131|8,28,124,24|Zeichnungsrahmen|Doc|DWNGFRAME|||T0V1M0";
    QTest::newRow("quoted caption")
        << single.arg(R"(TLabel,501,1,2,3,4,"Kunde, ""A"" Nord",,,,,1)") << "parse:P:F" << 100 << 1
        << R"(501|1,2,3,4|Kunde, "A" Nord|||||T1V1M0)";
    QTest::newRow("a blank between the first two fields")
        << single.arg("TLabel 501,1,2,3,4,Hallo") << "parse:P:F" << 100 << 1
        << "501|1,2,3,4|Hallo|||||T0V1M0";
    // The blank ends the caption at "Hallo", and "Welt" moves into the next column, the table
    // name. Captions with blanks have to be quoted in the file.
    QTest::newRow("an unquoted caption with a blank is two fields")
        << single.arg("TLabel,501,1,2,3,4,Hallo Welt") << "parse:P:F" << 100 << 1
        << "501|1,2,3,4|Hallo|Welt||||T0V1M0";
    // The "x" can't be read as a type number, and the line becomes type 501. Having a second value
    // matters: the line with one value further down has no type at all.
    QTest::newRow("a type that is no number is a free text")
        << single.arg("TLabel,x,1,1,50,20,Hallo") << "parse:P:F" << 100 << 1
        << "501|1,1,50,20|Hallo|||||T0V1M0";
    const QString threeLines = QStringLiteral("[P]\nA=TLabel,1,12,12,60,16,Schriftkopf,Doc,"
                                              "DWNGFRAME,,,1\nB=TLabel\nC=TEdit,10,5\n");
    QTest::newRow("a line with one field has no type")
        << threeLines << "parse:P:B" << 100 << 1 << "none|0,0,0,0||||||T0V1M0";
    // A was parsed before C with one and the same element. C has just a type and a left edge, so
    // the result must be 5,0,0,0 with empty texts, not A's 12,12,60,16 and caption.
    QTest::newRow("the next line takes nothing over")
        << threeLines << "parse:P:C" << 100 << 1 << "10|5,0,0,0||||||T0V1M0";
    QTest::newRow("field name upper-cased a-z only, table as written")
        << single.arg("TDBEdit,110,1,1,1,1,,doc,dwngframe") << "parse:P:F" << 100 << 1
        << "110|1,1,1,1|Zeichnungsrahmen|doc|DWNGFRAME|||T0V1M0";
    // Full Unicode upper-casing would turn "straße" into "STRASSE". Limited to a-z the ß stays,
    // giving "STRAßE". The field isn't in the list, so "Alt" is kept and the flag M is set.
    QTest::newRow("a missing field keeps the caption")
        << single.arg("TDBEdit,110,1,1,1,1,Alt,Doc,straße") << "parse:P:F" << 100 << 1
        << "110|1,1,1,1|Alt|Doc|STRAßE|||T0V1M1";
    QTest::newRow("a hidden field") << single.arg("TDBEdit,110,1,1,1,1,,Doc,HIDDEN") << "parse:P:F"
                                    << 100 << 1 << "110|1,1,1,1|Verborgen|Doc|HIDDEN|||T0V0M0";
    // Scaling is value * 96 / 120: 10 gives 8, 20 gives 16, 100 gives 80, and 21 gives 16.8,
    // rounded to 17.
    QTest::newRow("designed at 120 on a 96 dpi screen")
        << "[DesignedPixelsPerInch]\nP=120\n" + single.arg("TEdit,10,10,20,100,21") << "parse:P:F"
        << 96 << 1 << "10|8,16,80,17||||||T0V1M0";
    // With the default of 100 the factor is 0.96: 10 gives 9.6 and becomes 10, 20 gives 19.2 and
    // becomes 19, 100 gives 96, 21 gives 20.16 and becomes 20.
    QTest::newRow("no designed resolution means 100")
        << single.arg("TEdit,10,10,20,100,21") << "parse:P:F" << 96 << 1
        << "10|10,19,96,20||||||T0V1M0";
    // The key is a lower-case "p" for section P and is found all the same. If letter case counted,
    // the default of 100 would apply and 20 would come out as 19.
    QTest::newRow("designed at 96 on a 96 dpi screen")
        << "[DesignedPixelsPerInch]\np=96\n" + single.arg("TEdit,10,10,20,100,21") << "parse:P:F"
        << 96 << 1 << "10|10,20,100,21||||||T0V1M0";
    // A stored 0 is not taken for "no entry", which would mean 100. It can't be divided by, and
    // each of the four coordinates comes out as -1.
    QTest::newRow("designed at 0")
        << "[DesignedPixelsPerInch]\nP=0\n" + single.arg("TEdit,10,10,20,100,21") << "parse:P:F"
        << 96 << 1 << "10|-1,-1,-1,-1||||||T0V1M0";
    // At 150 to 100 the factor is 1.5: 3 gives 4.5 and becomes 5, -3 gives -4.5 and becomes -5, 1
    // becomes 2 and -1 becomes -2.
    QTest::newRow("halves round away from zero") << single.arg("TEdit,10,3,-3,1,-1") << "parse:P:F"
                                                 << 150 << 1 << "10|5,-5,2,-2||||||T0V1M0";

    // Updating: data lines follow the fields, coordinates stay as written.
    const QString styleChange =
        QStringLiteral("[DesignedPixelsPerInch]\nFormMain.PanelSearchFields=120\n"
                       "[FormDBEdit.PanelMainFields]\nColor=clBtnFace\n"
                       "E=TDBEdit,110,010,20,100,21,Name,Doc,NAME,,,0\n"
                       "L=TLabel,1,1,1,60,16,Name,Doc,NAME,,,1\n"
                       "[FormMain.PanelSearchFields]\nS=TEdit,10,8,8,120,21,Name,Doc,NAME,,,0\n");
    // NAME has style 2, so type 110 becomes 131 and its type name follows. The left edge "010"
    // keeps its leading zero, which shows that coordinates are passed on as text. The label takes
    // the new caption but stays type 1, and the search section's line is untouched.
    QTest::newRow("style 0 to 2 in an edit panel")
        << styleChange << "update:FormDBEdit.PanelMainFields" << 96 << 2
        << QString(styleChange)
               .replace("E=TDBEdit,110,010,20,100,21,Name,",
                        "E=TDBComboBox,131,010,20,100,21,Bezeichnung,")
               .replace("L=TLabel,1,1,1,60,16,Name,", "L=TLabel,1,1,1,60,16,Bezeichnung,");
    // The same style 2 gives type 30 here, where the edit panel got 131. The panel type passed to
    // LayoutFile takes part in the choice, not the style alone.
    QTest::newRow("style 0 to 2 in the search panel")
        << styleChange << "update:FormMain.PanelSearchFields" << 96 << 2
        << QString(styleChange)
               .replace("S=TEdit,10,8,8,120,21,Name,", "S=TComboBox,30,8,8,120,21,Bezeichnung,");
    const QString kept = QStringLiteral("[P]\nColor=clBtnFace\n"
                                        "M=TDBEdit,110,1,1,1,1,Alt,Doc,GONE,,,0\n"
                                        "D=TLabel,501,1,1,1,1,Frei,,,,,0\n"
                                        "G=TGroupBox,540,1,1,1,1,Gruppe,,,,,0\n"
                                        "X=TLabel\n"
                                        "K=(default),0,1,1,1,1,,,,,,0\n"
                                        "O=TDBEdit,110,1,1,1,1,Alt,Doc,OLE,,,0\n"
                                        "F=TDBEdit,110,1,1,1,1,Alt,Doc,STYLE14,,,0\n"
                                        "T=TDBEdit,110,1,1,1,1,Alt,Doc,template,,,0\n"
                                        "R=TDBText,101,1,1,1,1,,Doc,DWNGFRAME,,,1\n");
    // Just T changes. Its style 2 would give 131 for another field, but TEMPLATE becomes a lookup
    // of type 141 and gets table and field of the lookup filled in. O and F keep even their
    // caption "Alt", although their fields are known, and R of type 101 keeps its empty one.
    QTest::newRow("update keeps all but data lines of known fields")
        << kept << "update:P" << 96 << 1
        << QString(kept).replace("T=TDBEdit,110,1,1,1,1,Alt,Doc,template,,,0",
                                 "T=TDBLookUpComboBox,141,1,1,1,1,Vorlage,Doc,TEMPLATE,TEMPLATE,"
                                 "TEMPLATENAME,0");

    // Saving: "Color", bevels, then top edge, left edge; negative edges become 1.
    QTest::newRow("save order and clamping")
        << "[Options]\nLabelAutoSize=0\n[P]\nColor=$00c0c0c0\nOld=TLabel,501,1,1,1,1,Alt,,,,,0\n"
           "\n[Q]\nA=1\n"
        << "save:P:VxLayCompo_110_1|110|200,40,100,21|DWNGFRAME|0|0;"
           "VxLayCompo_110_2|110|10,40,100,21|NAME|0|0;"
           "VxLayCompo_501_1|501|300,8,50,16|Frei|1|0;"
           "VxLayCompo_521_1|521|5,300,400,2||0|1;"
           "VxLayCompo_501_2|501|-7,-5,50,16|Weg|0|0;"
           "BtnChoiceLists|0|-3,12,21,21||0|0"
        << 96 << 1
        << "[Options]\nLabelAutoSize=0\n[P]\nColor=$00c0c0c0\n"
           "VxLayCompo_521_1=TBevel,521,5,300,400,2,,,,0\n"
           "VxLayCompo_501_2=TLabel,501,1,1,50,16,Weg,,,,,0\n"
           "VxLayCompo_501_1=TLabel,501,300,8,50,16,Frei,,,,,1\n"
           "BtnChoiceLists=(default),0,1,12,21,21,,,,,,0\n"
           "VxLayCompo_110_2=TDBComboBox,130,10,40,100,21,Bezeichnung,Doc,NAME,,,0\n"
           "VxLayCompo_110_1=TDBEdit,110,200,40,100,21,Zeichnungsrahmen,Doc,DWNGFRAME,,,0\n"
           "\n[Q]\nA=1\n\n[DesignedPixelsPerInch]\nP=96\n";
    // Compared as text, "10000" would sort before "9999". The expected order is by number, so the
    // element at 9999 is written first.
    QTest::newRow("coordinates from 10000 keep their order")
        << "[P]\n"
        << "save:P:VxLayCompo_501_1|501|1,10000,5,5|B|0|0;VxLayCompo_501_2|501|1,9999,5,5|A|0|0"
        << 96 << 1
        << "[P]\nColor=clBtnFace\nVxLayCompo_501_2=TLabel,501,1,9999,5,5,A,,,,,0\n"
           "VxLayCompo_501_1=TLabel,501,1,10000,5,5,B,,,,,0\n\n[Options]\nLabelAutoSize=0\n\n"
           "[DesignedPixelsPerInch]\nP=96\n";
    // Type 600 is written as a label that carries the error text, quoted because of its comma. The
    // OLE element keeps the line it had in the file, including the old 1,1,1,1, STYLE14 had no
    // line and gets none, and GONE loses its line because the field is missing.
    QTest::newRow("group box, bad type, styles 12 and 14, missing field")
        << "[P]\nColor=clBtnFace\nVxLayCompo_110_1=TDBEdit,110,1,1,1,1,Alt,Doc,OLE,,,0\n"
           "VxLayCompo_110_3=TDBEdit,110,1,1,1,1,Alt,Doc,GONE,,,0\n"
        << "save:P:VxLayCompo_540_1|540|8,8,200,100|Prüfung, intern|0|0;"
           "VxLayCompo_600_1|600|8,120,10,10||0|0;"
           "VxLayCompo_110_1|110|8,140,10,10|OLE|0|0;"
           "VxLayCompo_110_2|110|8,160,10,10|STYLE14|0|0;"
           "VxLayCompo_110_3|110|8,180,10,10|GONE|0|0"
        << 96 << 1
        << "[P]\nColor=clBtnFace\n"
           "VxLayCompo_540_1=TGroupBox,540,8,8,200,100,\"Prüfung, intern\",,,,,0\n"
           "VxLayCompo_600_1=TLabel,501,8,120,10,10,\"Fehler, ungültige Typ-Nummer: 600\",,,0\n"
           "VxLayCompo_110_1=TDBEdit,110,1,1,1,1,Alt,Doc,OLE,,,0\n"
           "\n[Options]\nLabelAutoSize=0\n\n[DesignedPixelsPerInch]\nP=96\n";
    // In an edit panel the field TEMPLATE is rewritten to a lookup of type 141. Here it follows
    // its style 2 to the plain type 30, with both lookup columns empty.
    QTest::newRow("TEMPLATE has no lookup part in the search panel")
        << "[FormMain.PanelSearchFields]\n"
        << "save:FormMain.PanelSearchFields:VxLayCompo_30_1|30|1,1,5,5|TEMPLATE|0|0" << 96 << 1
        << "[FormMain.PanelSearchFields]\nColor=clBtnFace\n"
           "VxLayCompo_30_1=TComboBox,30,1,1,5,5,Vorlage,Doc,TEMPLATE,,,0\n\n[Options]\n"
           "LabelAutoSize=0\n\n[DesignedPixelsPerInch]\nFormMain.PanelSearchFields=96\n";
    const QString twoPanels = QStringLiteral("[Options]\nLabelAutoSize=0\n"
                                             "[DesignedPixelsPerInch]\nA=96\nB=96\n"
                                             "[A]\nColor=clBtnFace\n[B]\nColor=clBtnFace\n");
    // Panel B is saved without elements. Its colour and resolution are already as they would be
    // written, so the shared option is the one difference in the file.
    QTest::newRow("LabelAutoSize is one value for all panels")
        << twoPanels << "saveAutoSize:B:" << 96 << 1
        << QString(twoPanels).replace("LabelAutoSize=0", "LabelAutoSize=1");
    QTest::newRow("another panel reads it")
        << QString(twoPanels).replace("LabelAutoSize=0", "LabelAutoSize=1") << "options:A" << 96
        << 1 << "autosize=1 dpi=96";
    QTest::newRow("options of an empty file") << ""
                                              << "options:A" << 96 << 1 << "autosize=0 dpi=100";
    // The blanks around "=" in "Color = clBtnFace" have to survive, so the section can't be
    // rewritten as a whole. The new line goes to the end of P, ahead of the header of Q.
    QTest::newRow("an added element touches no other key")
        << "[P]\nColor = clBtnFace\nB=x\n[Q]\n"
        << "add:P:VxLayCompo_501_1:TLabel,501,1,1,5,5,Frei,,,,,0" << 96 << 1
        << "[P]\nColor = clBtnFace\nB=x\nVxLayCompo_501_1=TLabel,501,1,1,5,5,Frei,,,,,0\n[Q]\n";
}

void TestLayoutFile::testLayoutFileCases() {
    QFETCH(QString, file);
    QFETCH(QString, action);
    QFETCH(int, screenDpi);
    QFETCH(int, nameStyle);
    QFETCH(QString, expected);

    const QString fileName = path("Layout.lay");
    if (file != QLatin1String("<none>"))
        writeBytes(fileName, file.toUtf8());
    // For the verbs that change the file, the expected text is the entire content afterwards, so
    // untouched sections are compared as well.
    QCOMPARE(runAction(fileName, action, screenDpi, nameStyle), expected);
}

// The panel rebuilds what it read: every element of the section with its
// scaled position, the field name of a data element or the caption of a
// decoration.
QList<TLayoutElement> elementsOf(LayoutFile& layout) {
    QList<TLayoutElement> elements;
    // The caller has to run ReadLayoutOptions() before this, as the round trip test does, so that
    // the element can scale with the file's designed resolution.
    TVxLayCompo compo = layout.NewLayCompo();
    for (const auto& [name, line] : layout.ReadSection()) {
        // "Color" belongs to the section but describes the panel. Parsed as a line it would become
        // an extra element.
        if (name == QLatin1String("Color"))
            continue;
        compo.ParseLine(line);
        // Lines without a type count as 0, the same as "(default)" lines, and so they stay in the
        // list to be saved.
        const int typeNo = compo.TypeNo.value_or(0);
        // Types 520 to 524 are the bevels. The flag matters for the order: SaveLayout() puts
        // bevels before the other elements.
        elements.append({name, typeNo, QRect(compo.Left, compo.Top, compo.Width, compo.Height),
                         compo.IsDataType() ? compo.FieldName : compo.Caption, compo.Transparent,
                         typeNo >= 520 && typeNo <= 524});
    }
    return elements;
}

void TestLayoutFile::testWindows1252FixtureComesBackByteIdentical() {
    const QString fileName = path("Layout.lay");
    QVERIFY(QFile::copy(QStringLiteral(LAYOUT_FIXTURES_DIR "/Layout1252.lay"), fileName));
    const QByteArray original = readBytes(fileName);
    // In Windows-1252 the letter ü is the single byte FC, in UTF-8 it would be two bytes. Finding
    // FC here makes sure the comparisons below really test the encoding.
    QVERIFY(original.contains("f\xFCr Kunden"));

    const QStringList sections = {"FormDBEdit.PanelMainFields", "FormMain.PanelSearchFields"};
    for (const QString& section : sections) {
        LayoutFile layout(fileName, section, panelTypeOf(section), 96, fixtureFields());
        // The field captions in memory come from UTF-8 source text. Identical bytes after the
        // update mean that they were put back in the file's own encoding.
        layout.UpdateLayout();
        QCOMPARE(readBytes(fileName), original);
    }
    for (const QString& section : sections) {
        LayoutFile layout(fileName, section, panelTypeOf(section), 96, fixtureFields());
        layout.ReadLayoutOptions();
        QList<TLayoutElement> elements = elementsOf(layout);
        // Guards against an empty success: if elements were lost while reading, the count would
        // tell before the bytes are compared.
        QCOMPARE(elements.size(), section == sections[0] ? 12 : 3);
        // Takes the first entry of the section, so the fixture has to have "Color" at the top of
        // both sections.
        const QString colorText = layout.ReadSection().first().second;
        std::optional<TLayoutFormSize> formSize;
        // The size goes with the edit panel's section alone. For the bytes to stay the same, the
        // fixture must already hold 640 by 480 for this form.
        if (section == sections[0])
            formSize = TLayoutFormSize{QStringLiteral("FormDBEdit"), QSize(640, 480)};
        layout.SaveLayout(elements, *TLayoutColor::FromText(colorText), formSize);
        QCOMPARE(readBytes(fileName), original);
    }
}

void TestLayoutFile::testUpdateOfMissingFileOnlyLogs() {
    // A common folder of its own, so that the error log is this test's.
    auto config = std::make_shared<TConfiguration>(false);
    config->CommonFilesPath = m_dir->path() + QLatin1Char('/');
    program().SetConfiguration(config);
    const QString fileName = path("Fehlt.lay");

    LayoutFile layout(fileName, "P", lptEditFields, 96, fixtureFields());
    layout.UpdateLayout();
    // The log's location follows the configuration, so it is read while the test's own one is
    // still set.
    const QString log = QString::fromUtf8(readBytes(ErrorLogFile()));
    // Reset ahead of the assertions, since a failing QVERIFY returns at once and would leave this
    // configuration to the tests that follow.
    program().SetConfiguration(nullptr);

    // An update must not create the file it couldn't find; saving and adding do write one, or
    // raise when they can't.
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(log.contains("UpdateLayoutIni: " + fileName + " not found"));
}

void TestLayoutFile::testFormSizeIsStoredScaledAndReset() {
    const QString fileName = path("Layout.lay");
    writeBytes(fileName, "[DesignedPixelsPerInch]\nFormDBEdit.PanelMainFields=120\n");
    LayoutFile layout(fileName, "FormDBEdit.PanelMainFields", lptEditFields, 96, fixtureFields());

    // LoadFormSize() takes the current size in and changes it just when something usable is
    // stored. The return value tells the caller whether to apply it.
    QSize size(500, 400);
    QVERIFY(!layout.LoadFormSize("FormDBEdit", size)); // no section yet
    QCOMPARE(size, QSize(500, 400));

    // The size is written as it is, unscaled, and the form gets an entry of its own with the
    // screen's resolution, here 96.
    layout.WriteFormSize({"FormDBEdit", QSize(600, 450)});
    QCOMPARE(readBytes(fileName),
             QByteArray("[DesignedPixelsPerInch]\nFormDBEdit.PanelMainFields=120\nFormDBEdit=96\n"
                        "\n[FormDBEdit]\nHeight=450\nWidth=600\n"));
    // Scaled with the panel's resolution (120), not the form's entry.
    QVERIFY(layout.LoadFormSize("FormDBEdit", size));
    // The factor is 96 / 120 = 0.8, so 600 by 450 becomes 480 by 360. With the form's own entry of
    // 96 the size would have stayed 600 by 450.
    QCOMPARE(size, QSize(480, 360));
    QVERIFY(!layout.LoadFormSize("FormDBEdit", size)); // unchanged now

    // Replaces the whole file, so the resolution entries are gone too. Height 0 and the absent
    // width leave the size at 480 by 360, yet the result is true, unlike the repeated call above.
    writeBytes(fileName, "[FormDBEdit]\nHeight=0\n");
    QVERIFY(layout.LoadFormSize("FormDBEdit", size)); // a section without a width counts
    QCOMPARE(size, QSize(480, 360));

    // The name is given in lower case and still matches. The form's section was the last content,
    // so an empty file remains, not a deleted one.
    layout.ResetFormSize("formdbedit");
    QCOMPARE(readBytes(fileName), QByteArray(""));
    layout.EraseIniSection("Missing"); // nothing to write
    QVERIFY(!layout.LoadFormSize("FormDBEdit", size));
}

void TestLayoutFile::testWriteFailureRaises() {
    // The folder "fehlt" is not created, so the file can't be written. Saving and adding raise in
    // this case, whereas an update of a missing file just logs.
    LayoutFile layout(path("fehlt/Layout.lay"), "P", lptEditFields, 96, fixtureFields());
    QList<TLayoutElement> none;
    QVERIFY_THROWS_EXCEPTION(ETextFileError, layout.SaveLayout(none, TLayoutColor::clBtnFace()));
    QVERIFY_THROWS_EXCEPTION(ETextFileError, layout.AddLayCompo("A", "TLabel,501"));
}

void TestLayoutFile::testUniqueNamesAndElementNames() {
    TVxLayCompo compo(fixtureFields(), 96);
    compo.ParseLine("TDBEdit,110,1,1,1,1,,Doc,NAME");
    // 1, 2 and 4 are taken, so the search has to stop at the gap and give 3, not count on from the
    // highest number. The 110 in the name is the type of the line parsed above.
    const QStringList taken = {"VxLayCompo_110_1", "VxLayCompo_110_2", "VxLayCompo_110_4"};
    QCOMPARE(compo.MakeUniqueName([&](const QString& name) { return taken.contains(name); }),
             QStringLiteral("VxLayCompo_110_3"));
    QCOMPARE(compo.MakeUniqueName([](const QString&) { return false; }),
             QStringLiteral("VxLayCompo_110_1"));

    // The part behind the prefix may be any text, such as a field name, but the prefix itself has
    // to match in letter case.
    QVERIFY(IsVxLayCompo("VxLayCompo_DwngFrame_1"));
    QVERIFY(!IsVxLayCompo("vxlaycompo_110_1"));
    QVERIFY(!IsVxLayCompo("BtnChoiceLists"));
}

void TestLayoutFile::testColorNamesAndNumbersWriteBackAsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");       // painted with the test palette
    QTest::addColumn<QString>("pickedText"); // FromRgb of that colour

    // Numbers are written as blue, green, red: the colour 1, 2, 3 becomes $00030201. Going back
    // from the painted colour can't recover the name clBtnFace, because a picked colour has no
    // palette role.
    QTest::newRow("palette role") << "clBtnFace" << QColor(1, 2, 3) << "$00030201";
    QTest::newRow("name in any case") << "clbtnface" << QColor(1, 2, 3) << "$00030201";
    QTest::newRow("classic grey of clInactiveBorder")
        << "clInactiveBorder" << QColor(0xD4, 0xD0, 0xC8) << "$00C8D0D4";
    QTest::newRow("classic grey of clAppWorkSpace")
        << "clAppWorkSpace" << QColor(0x80, 0x80, 0x80) << "clGray";
    QTest::newRow("BGR number") << "$000000FF" << QColor(255, 0, 0) << "clRed";
    QTest::newRow("lower-case digits") << "$00f0f0f0" << QColor(0xF0, 0xF0, 0xF0) << "$00F0F0F0";
    // As a 32-bit pattern -16777201 is FF00000F. It is painted with the palette's button colour
    // like clBtnFace, while its text stays the decimal number that was read.
    QTest::newRow("decimal system colour") << "-16777201" << QColor(1, 2, 3) << "$00030201";
    // Both names mean the same grey. The alias is kept when it was read, but a picked colour gets
    // the other name.
    QTest::newRow("alias") << "clLtGray" << QColor(0xC0, 0xC0, 0xC0) << "clSilver";
    QTest::newRow("clNone paints nothing") << "clNone" << QColor() << "";
    QTest::newRow("no colour") << "Blau" << QColor() << "";
}

void TestLayoutFile::testColorNamesAndNumbersWriteBackAsRead() {
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(QString, pickedText);

    QPalette palette;
    // The button role gets a colour that is unlikely to come from a real style, so the system
    // colour rows prove that the palette passed in is used.
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    const std::optional<TLayoutColor> read = TLayoutColor::FromText(text);
    // Two rows have neither a colour nor a picked text. "clNone" is a valid value that paints
    // nothing and goes on to the checks below; "Blau" must not be accepted at all.
    if (pickedText.isEmpty() && !color.isValid() && text != QLatin1String("clNone")) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(read->Text(), text);
    QCOMPARE(read->ToQColor(palette), color);
    if (color.isValid())
        QCOMPARE(TLayoutColor::FromRgb(color).Text(), pickedText);
}

// The colour tests use QPalette, which needs a GUI application. The .moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
VX_TEST_MAIN_GUI(TestLayoutFile)
#include "tst_LayoutFile.moc"
