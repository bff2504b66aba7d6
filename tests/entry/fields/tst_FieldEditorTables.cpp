// The document-field editor's tables and its check before applying, with the
// questions answered by the scripted user-interface seam.
#include "entry/fields/FieldEditorTables.h"
#include "entry/fields/FieldInputCheck.h"

#include "platform/core/Exception.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QTemporaryDir>
#include <QTest>

// Pins down the lookup tables behind a document-field editor and the check that runs before its
// input is applied. The table tests call plain functions and compare captions, column types and
// offered edit styles. The input check may open message boxes, so its rows carry three things: the
// answers to queue, the texts expected in the boxes, and the verdict with the control to focus.
// The scripted interface is shared by the tests and keeps what it was shown, so it is emptied
// before each run and the answers must be queued before the check is called. The two declarations
// let the check's own types travel through QtTest's data tables.
Q_DECLARE_METATYPE(FieldInputFocus)
Q_DECLARE_METATYPE(FieldInput)

namespace {

// A valid existing string field of size 50 in a structural change.
FieldInput validFieldInput() {
    // The baseline passes without a box. SizeText equals ColumnSize, so nothing shrinks, and NOTE1
    // may stand in ExistingColumns because NameIsNew is not set. Rows built on it change just what
    // they test, so a new required member needs a valid value here or unrelated rows will fail.
    FieldInput input;
    input.Caption = QStringLiteral("Notiz");
    input.Structural = true;
    input.DataType = fdtString;
    input.SizeText = QStringLiteral("50");
    input.ColumnSize = 50;
    input.Name = QStringLiteral("NOTE1");
    input.ExistingColumns = {QStringLiteral("DOCID"), QStringLiteral("NOTE1"),
                             QStringLiteral("NOTE2")};
    return input;
}

} // namespace

// The temporary folder gives the file-mask rows a path that really exists. It lives as long as the
// test object, so the paths built in the data function still hold when the rows run.
class TestFieldEditorTables : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // QtTest calls this before each data row as well as before each plain test. Without it the
    // texts of one row would still be listed in the next, and the exact comparison of shownTexts()
    // would fail.
    void init() { vxtest::scriptedUi().clear(); }

    void testEditStyleCaptionsBothWays() {
        // The round trip also shows that the captions are distinct: if two styles shared one, the
        // way back would give a single number and one of the two would fail.
        for (int style = 0; style <= 13; ++style)
            QCOMPARE(CaptionToEditStyle(EditStyleToCaption(style)), style);
        QCOMPARE(EditStyleToCaption(13), QStringLiteral("Auswahl aus Dateiliste"));
        QCOMPARE(EditStyleToCaption(5), QStringLiteral("Optionsfeld"));
        try {
            // 14 is the first number past the table. QFAIL is reached just when no exception
            // comes, and it ends the test there.
            EditStyleToCaption(14);
            QFAIL("style 14 has a caption");
        } catch (const Exception& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Enwickler: Invalide TDbEditstyle in EditStyleToCaption"));
        }
        try {
            // The lookup compares the caption exactly and trims nothing. The message repeats the
            // caption as given, so the expected text ends in the same blank.
            CaptionToEditStyle(QStringLiteral("Datum "));
            QFAIL("a caption with a blank is known");
        } catch (const Exception& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Invalide Editstyle in ComboBoxStyle: Datum "));
        }
    }

    void testDataTypes() {
        // The fdt constants serve as indexes into the caption list, so the list must have one
        // entry for each type and keep their order.
        QCOMPARE(FieldDataTypeCaptions().size(), kFieldDataTypeCount);
        QCOMPARE(FieldDataTypeCaptions().at(fdtBoolean), QStringLiteral("Logisch (Ja, Nein)"));
        // Size decides between two editor types for the same database type: a string of 1 is the
        // Boolean, a string of 2 is already text. A type the editor does not handle gives -1, the
        // value the input check treats as no choice.
        QCOMPARE(FieldDataTypeOf(FieldType::String, 1), int(fdtBoolean));
        QCOMPARE(FieldDataTypeOf(FieldType::String, 2), int(fdtString));
        QCOMPARE(FieldDataTypeOf(FieldType::LargeInt, 0), int(fdtInteger));
        QCOMPARE(FieldDataTypeOf(FieldType::Blob, 0), int(fdtGraphic));
        QCOMPARE(FieldDataTypeOf(FieldType::Unknown, 0), -1);
        // Sizes: the size field, none for float and date-time, 1 for Boolean;
        // a size that is no number counts as 1; above 254 the column has 254.
        QCOMPARE(FieldColumnType(fdtString, "40", dbkMySql), QStringLiteral("VARCHAR(40)"));
        QCOMPARE(FieldColumnType(fdtString, "x", dbkMySql), QStringLiteral("VARCHAR(1)"));
        QCOMPARE(FieldColumnType(fdtString, "300", dbkMySql), QStringLiteral("VARCHAR(254)"));
        QCOMPARE(FieldColumnType(fdtBoolean, "40", dbkMySql), QStringLiteral("CHAR(1)"));
        QCOMPARE(FieldColumnType(fdtFloat, "40", dbkFile), QStringLiteral("FLOAT"));
        // A number outside the data types gives an empty column type here, whereas StyleChoicesFor
        // throws for the same 8.
        QCOMPARE(FieldColumnType(8, "40", dbkFile), QString());
    }

    void testStylesOffered_data() {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("newField");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("styles");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("searchMenu");
        QTest::addColumn<int>("help");
        // The enumerators are copied to int because a value streamed into a row must have exactly
        // the type its column was declared with. The int() casts in the rows serve the same end.
        const int on = StyleChoices::Enabled;
        const int off = StyleChoices::Disabled;
        // The name decides here, in any letter case: the stored style 0 is not offered, so the
        // selection moves to 2, the single style in the list.
        QTest::newRow("APPLNAME") << int(fdtString) << "applname" << false << 0 << QList<int>{2}
                                  << 2 << on << 8221;
        QTest::newRow("TEMPLATE") << int(fdtString) << "TEMPLATE" << false << 4 << QList<int>{2}
                                  << 2 << on << 8221;
        QTest::newRow("FILENAME") << int(fdtString) << "FILENAME" << false << 2 << QList<int>{0}
                                  << 0 << on << 8221;
        // USERNAME gets the list of other text fields plus 5. The lists are compared with their
        // order, so 5 has to come last, after 13.
        QTest::newRow("USERNAME") << int(fdtString) << "USERNAME" << false << 5
                                  << QList<int>{0, 1, 2, 3, 4, 13, 5} << 5 << on << 8221;
        QTest::newRow("other text") << int(fdtString) << "NOTE1" << false << 13
                                    << QList<int>{0, 1, 2, 3, 4, 13} << 13 << on << 8221;
        // A stored style missing from the offered list falls back to 0: 6 belongs to the memo
        // styles, so it cannot stay selected for a text.
        QTest::newRow("text, style not offered")
            << int(fdtString) << "NOTE1" << false << 6 << QList<int>{0, 1, 2, 3, 4, 13} << 0 << on
            << 8221;
        // A new text field leaves the search-menu box as it is, where an existing one switches it
        // on. The help context differs too, 8220 instead of 8221.
        QTest::newRow("new text") << int(fdtString) << "NEWFIELD1" << true << 6
                                  << QList<int>{0, 1, 2, 3, 4, 13} << 0
                                  << int(StyleChoices::Unchanged) << 8220;
        QTest::newRow("memo") << int(fdtMemo) << "NOTES" << false << 7 << QList<int>{6, 7} << 7
                              << off << 8222;
        QTest::newRow("new formatted text")
            << int(fdtFormattedMemo) << "X" << true << 0 << QList<int>{6, 7} << 6 << off << 8220;
        QTest::newRow("integer") << int(fdtInteger) << "NUM" << false << 2
                                 << QList<int>{0, 1, 2, 3, 4} << 2 << on << 8223;
        // Boolean has a single style, so the stored 0 gives way to 5.
        QTest::newRow("Boolean") << int(fdtBoolean) << "FAVORITE" << false << 0 << QList<int>{5}
                                 << 5 << off << 8224;
        QTest::newRow("picture") << int(fdtGraphic) << "PIC" << false << 0 << QList<int>{11} << 11
                                 << off << 8220;
        // For a new date the last style, 10, is preselected, not the first. The row after it shows
        // that an existing date keeps its stored 8.
        QTest::newRow("new date") << int(fdtDateTime) << "D" << true << 0 << QList<int>{8, 9, 10}
                                  << 10 << on << 8220;
        QTest::newRow("date") << int(fdtDateTime) << "D" << false << 8 << QList<int>{8, 9, 10} << 8
                              << on << 8226;
    }
    void testStylesOffered() {
        QFETCH(int, dataType);
        QFETCH(QString, field);
        QFETCH(bool, newField);
        QFETCH(int, stored);
        QFETCH(QList<int>, styles);
        QFETCH(int, selected);
        QFETCH(int, searchMenu);
        QFETCH(int, help);
        const StyleChoices choices = StyleChoicesFor(dataType, field, newField, stored);
        QCOMPARE(choices.Styles, styles);
        QCOMPARE(choices.Selected, selected);
        QCOMPARE(int(choices.SearchMenuBox), searchMenu);
        QCOMPARE(choices.HelpContext, help);
    }

    void testUnknownDataTypeAndFixedFields() {
        QVERIFY_THROWS_EXCEPTION(Exception, StyleChoicesFor(8, "X", false, 0));
        // ChosenEditStyle overrules the style passed in for a field with a fixed one: 0 becomes 2
        // for APPLNAME in any case, while NOTE1 keeps its 13.
        QCOMPARE(ChosenEditStyle("Applname", 0), 2);
        QCOMPARE(ChosenEditStyle("NOTE1", 13), 13);
        QVERIFY(IsAutoFilledField("docguid"));
        QVERIFY(!IsAutoFilledField("DOCNO"));
    }

    void testInputCheck_data() {
        QTest::addColumn<FieldInput>("input");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<FieldInputFocus>("focus");
        // The texts are compared in full, so the double meaning of a near match does not arise:
        // the missing letter in one word and the carriage return in another are part of what must
        // appear.
        const QString noCaption = "Sie haben keine Feldbezeichnung angegeben. Soll das Feld "
                                  "wirklich ohne Bezeichnung gespeichert werden?";
        const QString multi = "Mehrfachauswahl ist markiert und die erweiterte "
                              "Afrage-Einstellung \"exakte Übereinstimmung\" aktiviert. Beachten "
                              "Sie bitte, dass in Feldern mit Mehrfachauswahl immer nach "
                              "Attributen gesucht wird, die den gesuchten Text enthalten.";
        const QString size =
            "Geben Sie für die Feldgröße bitte eine gültige Zahl zwischen 2 und 254 ein.";
        const QString shrink = "Möglicher Datenverlust, da die Länge des Feldes gekürzt wurde. "
                               "Möchten Sie fortfahren?";
        const QString badName = "Geben Sie bitte einen gültigen Feldnamen ein. \rMögliche "
                                "Zeichen: 'A'-'Z', '_', '0'-'9'";
        // The name is quoted as the user typed it, not in upper case. The stated return type turns
        // the concatenation into a finished QString before the lambda returns.
        const auto reserved = [](const QString& name) -> QString {
            return "\"" + name +
                   "\" ist ein reserviertes Wort. Geben Sie bitte einen anderen "
                   "Feldnamen ein.";
        };
        using F = FieldInputFocus;
        // Each group starts again from this constant copy, so a change made for one case cannot
        // leak into the next group. Within a group the rows build on each other on purpose, and
        // streaming stores a copy, so later edits do not reach rows already added.
        const FieldInput valid = validFieldInput();
        QTest::newRow("valid") << valid << QList<int>{} << QStringList{} << true << F::None;
        FieldInput in = valid;
        in.Caption.clear();
        QTest::newRow("no caption, Yes")
            << in << QList<int>{mrYes} << QStringList{noCaption} << true << F::None;
        QTest::newRow("no caption, No")
            << in << QList<int>{mrNo} << QStringList{noCaption} << false << F::Caption;
        in = valid;
        in.MultiSelect = true;
        QTest::newRow("multi-select, searching loosely")
            << in << QList<int>{} << QStringList{} << true << F::None;
        // Multi-select alone raises no question; search mode 0 adds it. Cancel stops the change
        // but names no control to focus, unlike No on the caption question.
        in.DefaultSearchMode = 0;
        QTest::newRow("multi-select, exact search, OK")
            << in << QList<int>{mrOk} << QStringList{multi} << true << F::None;
        QTest::newRow("multi-select, exact search, Cancel")
            << in << QList<int>{mrCancel} << QStringList{multi} << false << F::None;
        in = valid;
        in.EditStyle = 13;
        // Style 13 needs a mask of three parts separated by commas, the first being an existing
        // folder. This one has two parts, the next has three but a missing folder, and the last is
        // accepted.
        in.FileMask = m_dir.path() + ",*.pdf";
        QTest::newRow("file mask of two parts")
            << in << QList<int>{} << QStringList{"Geben Sie bitte die Dateimaske ein."} << false
            << F::FileMask;
        in.FileMask = m_dir.path() + "/fehlt,*.pdf,0";
        QTest::newRow("file mask of a missing folder")
            << in << QList<int>{} << QStringList{"Geben Sie bitte die Dateimaske ein."} << false
            << F::FileMask;
        in.FileMask = m_dir.path() + ",*.pdf,0";
        QTest::newRow("file mask of three parts")
            << in << QList<int>{} << QStringList{} << true << F::None;
        in = valid;
        // Both the size 1 and the reserved name would be refused in a structural change, as later
        // rows show. Passing here proves that a view change skips those checks.
        in.Structural = false;
        in.SizeText = "1";
        in.Name = "VXTMPFIELD";
        QTest::newRow("view change only") << in << QList<int>{} << QStringList{} << true << F::None;
        in = valid;
        in.DataType = -1;
        QTest::newRow("no data type")
            << in << QList<int>{} << QStringList{"Wählen Sie bitte den Datentyp."} << false
            << F::DataType;
        // 1 and 255 lie just outside the allowed 2 to 254; the empty text and the word stand for
        // input that is no number.
        for (const char* text : {"1", "255", "", "zehn"}) {
            in = valid;
            in.SizeText = text;
            QTest::addRow("size \"%s\"", text)
                << in << QList<int>{} << QStringList{size} << false << F::Size;
        }
        in = valid;
        in.SizeText = "254";
        QTest::newRow("size 254") << in << QList<int>{} << QStringList{} << true << F::None;
        in.SizeText = "2";
        // With ColumnSize -1 there is no existing column to shrink. Against the baseline's 50, the
        // size 2 would bring up the data-loss question.
        in.ColumnSize = -1;
        QTest::newRow("size 2, new") << in << QList<int>{} << QStringList{} << true << F::None;
        in = valid;
        // 30 is below the existing 50, so data could be cut off. Growing to 254 above asked
        // nothing.
        in.SizeText = "30";
        QTest::newRow("shrink, Yes")
            << in << QList<int>{mrYes} << QStringList{shrink} << true << F::None;
        QTest::newRow("shrink, No")
            << in << QList<int>{mrNo} << QStringList{shrink} << false << F::Size;
        in = valid;
        // The same size 1 is refused for a string, so this row shows that the size counts by data
        // type.
        in.DataType = fdtMemo;
        in.SizeText = "1";
        QTest::newRow("memo without size check")
            << in << QList<int>{} << QStringList{} << true << F::None;
        for (const char* name : {"NOTE 1", "NOTÄ", "", "A-B"}) {
            in = valid;
            in.Name = name;
            QTest::addRow("name \"%s\"", name)
                << in << QList<int>{} << QStringList{badName} << false << F::Name;
        }
        // These names consist of allowed characters and so get past the character check. The
        // mixed-case ones show that reserved words are matched without regard to case.
        for (const char* name : {"VXTMPFIELD", "vxTmpField", "SELECT", "rtftext"}) {
            in = valid;
            in.Name = name;
            QTest::addRow("reserved \"%s\"", name)
                << in << QList<int>{} << QStringList{reserved(name)} << false << F::Name;
        }
        in = valid;
        in.Name = "note2";
        // The check for a taken name depends on this flag, and it ignores case: note2 collides
        // with NOTE2. NOTE3 is in no listed column and passes.
        in.NameIsNew = true;
        QTest::newRow("taken name")
            << in << QList<int>{}
            << QStringList{"Ein Feld mit dem Namen \"note2\" existiert bereits."} << false
            << F::Name;
        in.Name = "NOTE3";
        QTest::newRow("free name") << in << QList<int>{} << QStringList{} << true << F::None;
    }
    void testInputCheck() {
        QFETCH(FieldInput, input);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, shown);
        QFETCH(bool, ok);
        QFETCH(FieldInputFocus, focus);
        for (const int answer : answers)
            vxtest::scriptedUi().answerNext(answer);
        const FieldInputVerdict verdict = CheckFieldInput(input);
        QCOMPARE(vxtest::scriptedUi().shownTexts(), shown);
        // A box without a queued answer counts as unexpected. A refused size shows one text with
        // no answer, giving 1 - 0 = 1; a shrink question with its answer gives 1 - 1 = 0. A new
        // row must therefore queue answers for questions but none for error boxes.
        QCOMPARE(vxtest::scriptedUi().unexpected(),
                 int(shown.size() - answers.size())); // the error boxes
        QCOMPARE(verdict.Ok, ok);
        QCOMPARE(verdict.Focus, focus);
    }

    void testHelpContextsOfTheBoxes() {
        FieldInput input = validFieldInput();
        // Both checks run without clearing in between, so their boxes pile up in order: the
        // reserved name first, then the file mask, which the baseline leaves unset.
        input.Name = "VXTMPFIELD";
        CheckFieldInput(input);
        input = validFieldInput();
        input.EditStyle = 13;
        CheckFieldInput(input);
        const auto& shown = vxtest::scriptedUi().shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).request.helpContext, 5046);
        QCOMPARE(shown.at(0).request.type, mtError);
        QCOMPARE(shown.at(1).request.helpContext, 8208);
        QVERIFY(shown.at(1).request.buttons.testFlag(mbHelp));
    }
};

VX_TEST_MAIN_WIDGETS(TestFieldEditorTables)
#include "tst_FieldEditorTables.moc"
