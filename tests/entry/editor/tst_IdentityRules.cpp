// The rules of the record editor's file, type, template, number and project
// fields, as tables of kind × mode and of the settings that change them.
#include "entry/editormodes/IdentityRules.h"
#include "entry/editormodes/RecordEditorModes.h"

#include "tests/support/VxTestMain.h"

#include <QTest>

namespace {

// The state as letters: F file controls, B name box (else the internal box),
// W writable box, E browse enabled, V browse visible, S shell menu,
// P properties shown, p properties enabled, T template enabled, A attribute
// boxes; then "|label|help".
QString letters(const FileControlState& s) {
    // Letters are collected in the fixed order of the table below, so an expected string must list
    // them in that same order; "FBEV" and "FBVE" would not compare equal.
    QString out;
    // The read-only flag is entered negated, so W means that the box can be written to. A B that
    // is missing is also a statement: the internal box is in place of the name box.
    const std::pair<bool, char> flags[] = {
        {s.FileControlsShown, 'F'},    {s.FileBoxShown, 'B'},      {!s.FileBoxReadOnly, 'W'},
        {s.BrowseEnabled, 'E'},        {s.BrowseVisible, 'V'},     {s.ShellMenuVisible, 'S'},
        {s.PropertiesShown, 'P'},      {s.PropertiesEnabled, 'p'}, {s.TemplateEnabled, 'T'},
        {s.AttributeBoxesVisible, 'A'}};
    for (const auto& [on, letter] : flags)
        if (on)
            out += QLatin1Char(letter);
    // Label and help topic are appended even when empty or zero, so a state without either still
    // ends in "||0". Both separators are needed for the label to stay readable apart from the
    // letters.
    return out + u'|' + s.Label + u'|' + QString::number(s.HelpTopic);
}

} // namespace

// QTest keeps the values of its table columns as QVariant, so both fact structs are declared as
// metatypes. The macro has to stand outside the anonymous namespace and before the columns are
// used.
Q_DECLARE_METATYPE(FileControlFacts)
Q_DECLARE_METATYPE(TypeFilterFacts)

class TestIdentityRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Most rows differ from an earlier one in a single fact, so the letters that come or go show
    // what that fact controls. "missing" against "existing" in edit mode, for example, loses
    // exactly p and A.
    void testFileControls_data() {
        QTest::addColumn<FileControlFacts>("facts");
        QTest::addColumn<QString>("expected");
        // One flag fills both existence facts, so these rows only cover the cases where the two
        // agree. Whatever the lambda does not set keeps the struct's default, and rows that need
        // something else change a copy afterwards.
        const auto facts = [](int mode, int kind, const QString& name, bool exists) {
            FileControlFacts f;
            f.EditMode = mode;
            f.Kind = kind;
            f.FileName = name;
            f.FileExists = exists;
            f.CurrentDocFileExists = exists;
            f.ApplNameSet = true;
            return f;
        };
        const QString file = QStringLiteral("/a/Brief.odt");
        // Reads as: file controls with the name box, no W because the box is read-only, browse
        // enabled and visible, no S, properties shown and enabled, template enabled, attribute
        // boxes visible.
        QTest::newRow("file, edit, existing")
            << facts(demEdit, 1, file, true) << "FBEVPpTA|Dateiname|1013";
        QTest::newRow("file, edit, missing")
            << facts(demEdit, 1, file, false) << "FBEVPT|Dateiname|1013";
        QTest::newRow("mail, new")
            << facts(demNew, 4, AutomaticFileName, false) << "FBEVPT|Dateiname|1013";
        // With an existing file in import mode both E and V go and S takes their place. The two
        // import rows after it have a file that does not exist and get V back without S.
        QTest::newRow("file, import, existing: shell menu instead of browse")
            << facts(demImport, 1, file, true) << "FBSPpTA|Dateiname|1013";
        QTest::newRow("file, import, automatic: browse")
            << facts(demImport, 1, AutomaticFileName, false) << "FBEVPT|Dateiname|1013";
        // V without E: the browse button stays visible but is disabled. An automatic name in the
        // same mode keeps it enabled, so it is the name that decides here, not the missing file
        // alone.
        QTest::newRow("file, import, other missing name: no browse")
            << facts(demImport, 1, file, false) << "FBVPT|Dateiname|1013";
        QTest::newRow("file, {COM: name: no browse")
            << facts(demEdit, 1, QStringLiteral("{COM:word}"), false) << "FBVPT|Dateiname|1013";
        // For kind 2 the B is absent, which means the internal box, and V stands without E. Label
        // and help topic are empty and zero.
        QTest::newRow("internal text") << facts(demEdit, 2, QString(), false) << "FV||0";
        // The W depends on the address being the empty one: the next row has the same kind and
        // mode with a local file and is read-only. Neither web row has a T.
        QTest::newRow("web, edit, no file: writable address")
            << facts(demEdit, 3, EmptyWebAddress, false) << "FBWEVP|Adresse|1016";
        QTest::newRow("web, edit, local file")
            << facts(demEdit, 3, file, true) << "FBEVPpA|Adresse|1016";
        // Hiding the file controls does not clear the other flags: the box still counts as
        // writable and the attribute boxes stay visible, while label and help topic are reset.
        QTest::newRow("file, default values: no file controls")
            << facts(demDefaultValues, 1, file, true) << "WA||0";
        QTest::newRow("file, replacement mask: writable")
            << facts(demReplaceValues, 1, file, false) << "FBWEVPT|Dateiname|1013";
        // Differs from the first row only in OkEnabled, and the result only in the E: browse is
        // disabled but not hidden, and the properties stay usable.
        FileControlFacts noOk = facts(demEdit, 1, file, true);
        noOk.OkEnabled = false;
        QTest::newRow("file, OK disabled: no browse") << noOk << "FBVPpTA|Dateiname|1013";
        FileControlFacts noType = facts(demNew, 1, AutomaticFileName, false);
        noType.ApplNameSet = false;
        QTest::newRow("file, no type: no template") << noType << "FBEVP|Dateiname|1013";
        // Only the W is added to the first row's result, so developer mode opens the name box
        // without touching any other control.
        FileControlFacts developer = facts(demEdit, 1, file, true);
        developer.DeveloperMode = true;
        QTest::newRow("developer mode: writable") << developer << "FBWEVPpTA|Dateiname|1013";
    }
    void testFileControls() {
        QFETCH(FileControlFacts, facts);
        QFETCH(QString, expected);
        QCOMPARE(letters(FileControlsFor(facts)), expected);
    }

    // An unknown kind keeps what the previous type left.
    void testUnknownKindKeepsTheControls() {
        // The first call builds the state of a web type, which the second call receives as the
        // previous state. Without that argument there would be nothing for kind 0 to keep.
        FileControlFacts web;
        web.Kind = 3;
        const FileControlState before = FileControlsFor(web);
        FileControlFacts unknown;
        unknown.Kind = 0;
        const FileControlState after = FileControlsFor(unknown, before);
        QCOMPARE(after.Label, QStringLiteral("Adresse"));
        QCOMPARE(after.HelpTopic, 1016);
        QVERIFY(after.FileBoxShown);
    }

    // Either permission alone unlocks the name. With neither, the name is locked, except in edit
    // mode when the file is missing; the same missing file in new mode stays locked.
    void testBrowsing_data() {
        QTest::addColumn<bool>("allowEdit");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("locked");
        // The mode is cast so that each value has the int type its column was declared with, which
        // QTest checks when a row is filled.
        QTest::newRow("names editable") << true << false << true << int(demNew) << false;
        QTest::newRow("locked, existing file") << false << false << true << int(demEdit) << true;
        QTest::newRow("locked, edit, missing file may be replaced")
            << false << false << false << int(demEdit) << false;
        QTest::newRow("locked, new record") << false << false << false << int(demNew) << true;
        QTest::newRow("administrator level") << false << true << true << int(demImport) << false;
    }
    void testBrowsing() {
        QFETCH(bool, allowEdit);
        QFETCH(bool, admin);
        QFETCH(bool, exists);
        QFETCH(int, mode);
        QFETCH(bool, locked);
        QCOMPARE(FileNameLocked(allowEdit, admin, exists, mode), locked);
    }

    // The same path leads to the menu in new mode and straight to the file dialog in edit and
    // replacement mode, so the start depends on the mode and not on the name.
    void testBrowseStartAndChosenFile() {
        QCOMPARE(BrowseStartFor(demNew, QStringLiteral("/a/x.pdf")), BrowseStart::FileNameMenu);
        QCOMPARE(BrowseStartFor(demScan, QStringLiteral("[automatisch].jpg")),
                 BrowseStart::FileDialog);
        QCOMPARE(BrowseStartFor(demEdit, QStringLiteral("/a/x.pdf")), BrowseStart::FileDialog);
        QCOMPARE(BrowseStartFor(demReplaceValues, QStringLiteral("/a/x.pdf")),
                 BrowseStart::FileDialog);

        // The last flag works in opposite directions. In import mode with the first flag set, true
        // turns Taken into AlreadyExists; in edit mode with the first flag off, true gives Taken
        // and false gives Locked.
        QCOMPARE(ChosenFileVerdictFor(true, demImport, true), ChosenFileVerdict::AlreadyExists);
        QCOMPARE(ChosenFileVerdictFor(true, demImport, false), ChosenFileVerdict::Taken);
        QCOMPARE(ChosenFileVerdictFor(true, demEdit, true), ChosenFileVerdict::Taken);
        QCOMPARE(ChosenFileVerdictFor(false, demEdit, true), ChosenFileVerdict::Taken);
        QCOMPARE(ChosenFileVerdictFor(false, demEdit, false), ChosenFileVerdict::Locked);
    }

    void testFileNameAfterTypeChange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("web address to mail type")
            << "http://www." << 4 << int(demNew) << "[automatisch]";
        // The placeholder is recognised with an extension behind it, and the extension is dropped
        // together with it.
        QTest::newRow("automatic to web type")
            << "[automatisch].pdf" << 3 << int(demEdit) << "http://www.";
        QTest::newRow("web among web types") << "http://www." << 3 << int(demNew) << "http://www.";
        QTest::newRow("internal keeps it")
            << "[automatisch]" << 2 << int(demNew) << "[automatisch]";
        QTest::newRow("a real name stays") << "/a/x.pdf" << 3 << int(demNew) << "/a/x.pdf";
        QTest::newRow("a real address stays")
            << "http://www.example.org" << 1 << int(demEdit) << "http://www.example.org";
        // The same address and a non-web kind would be exchanged in new mode, as the first row
        // does with kind 4; import mode leaves the name alone.
        QTest::newRow("import mode unchanged")
            << "http://www." << 1 << int(demImport) << "http://www.";
    }
    void testFileNameAfterTypeChange() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(FileNameForKind(name, kind, mode), expected);
    }

    // The fact structs are changed from row to row, and each row stores a copy of the moment. Rows
    // therefore inherit what was set above them, and moving one changes what it tests. The order
    // also shows the precedence, as each source is switched off before the next is expected.
    void testTypeFilter_data() {
        QTest::addColumn<TypeFilterFacts>("facts");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("extension");
        TypeFilterFacts f;
        f.EditMode = demNew;
        // The extension comes back as it is written in the name, in capitals here, and is not
        // converted to lower case.
        f.FileName = QStringLiteral("/a/Brief.ODT");
        f.FileExists = true;
        QTest::newRow("new: the file's extension") << f << int(TypeFilter::Extension) << "ODT";
        f.FileExists = false;
        f.TemplateFile = QStringLiteral("/v/Vorlage.ott");
        f.TemplateExists = true;
        QTest::newRow("new: the template's extension") << f << int(TypeFilter::Extension) << "ott";
        f.TemplateExists = false;
        QTest::newRow("new: types with a new command") << f << int(TypeFilter::NewCommand) << "";
        // The facts are those of the row before apart from ShowAll, so the None can only come from
        // that switch.
        f.ShowAll = true;
        QTest::newRow("Alle zeigen") << f << int(TypeFilter::None) << "";
        TypeFilterFacts i;
        i.EditMode = demImport;
        // Sources 4 and 5 select their type group with no import file set at all; source 1 below
        // goes by file names instead.
        i.ImportSource = 4;
        QTest::newRow("import of a mail") << i << int(TypeFilter::MailTypes) << "";
        i.ImportSource = 5;
        QTest::newRow("import of a web page") << i << int(TypeFilter::WebTypes) << "";
        i.ImportSource = 1;
        i.ImportFileName = QStringLiteral("/in/Scan.tif");
        i.ImportFileExists = true;
        QTest::newRow("import: the import file's extension")
            << i << int(TypeFilter::Extension) << "tif";
        i.ImportFileExists = false;
        i.FileName = QStringLiteral("[automatisch].pdf");
        QTest::newRow("import: the automatic name's extension")
            << i << int(TypeFilter::Extension) << "pdf";
        // The extension of an ordinary path is not used as a fallback here: "[automatisch].pdf"
        // gives pdf in the row before, "/a/x.pdf" gives no filter.
        i.FileName = QStringLiteral("/a/x.pdf");
        QTest::newRow("import: nothing to go by") << i << int(TypeFilter::None) << "";
        TypeFilterFacts s;
        s.EditMode = demScan;
        QTest::newRow("scan") << s << int(TypeFilter::ScannerTypes) << "";
        s.EditMode = demEdit;
        QTest::newRow("edit: no filter") << s << int(TypeFilter::None) << "";
    }
    void testTypeFilter() {
        QFETCH(TypeFilterFacts, facts);
        QFETCH(int, filter);
        QFETCH(QString, extension);
        const TypeFilterChoice choice = TypeFilterFor(facts);
        QCOMPARE(int(choice.Filter), filter);
        QCOMPARE(choice.Extension, extension);
    }

    // The two functions are each other's inverse within the list: index to extension, and
    // extension to index. An index past the end gives an empty string, an extension without an
    // entry gives nullopt.
    void testPictureFormat() {
        QCOMPARE(PictureFormatExtension(0), QStringLiteral("bmp"));
        QCOMPARE(PictureFormatExtension(2), QStringLiteral("pdf"));
        QCOMPARE(PictureFormatExtension(3), QString());
        // The second argument is the number of entries offered. With 2, the indexes 0 and 1 are
        // valid, so "JPG" is found at 1 regardless of case while pdf, at 2, is not.
        QCOMPARE(PictureFormatEntry(QStringLiteral("JPG"), 2), std::optional<int>(1));
        QCOMPARE(PictureFormatEntry(QStringLiteral("pdf"), 2), std::nullopt); // no third entry
        QCOMPARE(PictureFormatEntry(QStringLiteral("pdf"), 3), std::optional<int>(2));
        QCOMPARE(PictureFormatEntry(QStringLiteral("tif"), 3), std::nullopt);
    }

    // The number is read-only when numbers are made automatically and may not be edited; either
    // condition alone leaves it open. The search mask is the exception, with the same settings as
    // the second row but a writable field.
    void testDocNoAndProject_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("allowEdit");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("menu");
        QTest::newRow("edit, numbers editable") << int(demEdit) << true << true << false << true;
        QTest::newRow("edit, numbers made, not editable")
            << int(demEdit) << true << false << true << true;
        QTest::newRow("scan, numbers not made") << int(demScan) << false << false << false << true;
        QTest::newRow("search mask never read-only")
            << int(demExtendedSearch) << true << false << false << false;
        QTest::newRow("default values: no menu")
            << int(demDefaultValues) << true << false << true << false;
    }
    void testDocNoAndProject() {
        QFETCH(int, mode);
        QFETCH(bool, create);
        QFETCH(bool, allowEdit);
        QFETCH(bool, readOnly);
        QFETCH(bool, menu);
        // Each row runs with both values of the flag, so a read-only state or menu that depended
        // on it would fail one of the two passes.
        for (bool noUppercase : {false, true}) {
            const DocNoRules rules = DocNoRulesFor(mode, noUppercase, create, allowEdit);
            QCOMPARE(rules.ReadOnly, readOnly);
            QCOMPARE(rules.NumberMenu, menu);
            QCOMPARE(rules.UpperCase, noUppercase);
        }
    }

    void testProjectControl() {
        QVERIFY(ProjectControlEnabled(demNew, false, false, false));
        QVERIFY(ProjectControlEnabled(demEdit, true, false, false)); // preselection not in mode 0
        // With the first flag set, new mode needs both of the others: this call has them and is
        // enabled, the next lacks the last one and is not. The scan call lacks the middle one and
        // is disabled too.
        QVERIFY(ProjectControlEnabled(demNew, true, true, true));
        QVERIFY(!ProjectControlEnabled(demNew, true, true, false)); // preset project stays
        QVERIFY(!ProjectControlEnabled(demScan, true, false, true));
        QVERIFY(RestrictedListTakesFreeText(demExtendedSearch));
        QVERIFY(!RestrictedListTakesFreeText(demReplaceValues));
    }

    void testDocNumberMenu() {
        // The text mixes both line endings on purpose of coverage: six lines, of which the one
        // starting with a semicolon and the blank one are skipped, leaving four entries.
        const QList<DocNumberEntry> entries = ParseDocNumberMenu(
            QStringLiteral("; Nummernkreise\r\nRechnung | R-{Doc:DocID}\r\n\r\nAngebot | "
                           "A-{date:yyyy}-{counter:A}\n"
                           "Nur Text\nMit | zwei | Trennern"));
        // The size is compared first because a failing QCOMPARE leaves the test function, so the
        // index accesses below are not reached with a shorter list.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].Caption, QStringLiteral("Rechnung"));
        QCOMPARE(entries[0].Macro, QStringLiteral("R-{Doc:DocID}"));
        QCOMPARE(entries[1].Macro, QStringLiteral("A-{date:yyyy}-{counter:A}"));
        QCOMPARE(entries[2].Caption, QStringLiteral("Nur Text"));
        QCOMPARE(entries[2].Macro, QString());
        // Only the first separator splits caption from macro, and the blanks around it are
        // trimmed; later separators belong to the macro. A line without any becomes a caption with
        // an empty macro.
        QCOMPARE(entries[3].Caption, QStringLiteral("Mit"));
        QCOMPARE(entries[3].Macro, QStringLiteral("zwei | Trennern"));
        QVERIFY(ParseDocNumberMenu(QString()).isEmpty());
        // The macro name is matched without regard to case, but a different Doc field does not
        // count as needing the ID.
        QVERIFY(DocNumberNeedsDocId(QStringLiteral("R-{DOC:DOCID}")));
        QVERIFY(!DocNumberNeedsDocId(QStringLiteral("R-{Doc:DocNo}")));
    }
};

// The test class has its Q_OBJECT in a .cpp, so moc's output must be included after the class;
// otherwise its meta object would be missing at link time.
VX_TEST_MAIN(TestIdentityRules)
#include "tst_IdentityRules.moc"
