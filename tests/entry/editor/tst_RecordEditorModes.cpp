/*
 * Checks the functions that derive the record editor's appearance from a mode number and a set of
 * facts. The table tests fill their rows in a _data function, and the test of the same name runs
 * once per row, calls the function and compares the result. Tabs and buttons are first folded into
 * strings of letters, so that one comparison covers the whole set and a failure shows which one is
 * extra or absent. The editor's caption is made in two steps, a text for the record and then the
 * wrapping for the mode, and both are covered. No test leaves state behind for another.
 */
#include "entry/editormodes/RecordEditorModes.h"

#include "tests/support/VxTestMain.h"

#include <QTest>

namespace {

// The shown tabs as letters in tab order: D Datei, V Vorschau, Z Zeichnung,
// R Versionen, A Aufgaben, N Notizen, P Protokoll, B Bearbeitung, W Weitere,
// I Bild.
QString shownTabs(const ModeSetup& setup) {
    // The letter at index i stands for tab i, and the loop runs up to DBEditTabCount. A new tab
    // needs its letter at the same position, or the loop would read the wrong character or past
    // the ten letters.
    static const char letters[] = "DVZRANPBWI";
    QString shown;
    for (int i = 0; i < DBEditTabCount; ++i)
        if (setup.Tabs[i])
            shown += QLatin1Char(letters[i]);
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(ModeFacts)

class TestRecordEditorModes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each mode's tabs, caption, help topic and buttons, with the facts that
    // change them.
    void testModeSetup_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<ModeFacts>("facts");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("help");
        QTest::addColumn<QString>(
            "buttons"); // I import row, S SQL, R reset, A all+cancel, F picture format
        // Three sets of facts serve all rows: the defaults, everything that reveals more, and the
        // latter with an internal or mail type. A difference between two rows of one mode is thus
        // caused by these facts alone.
        const ModeFacts plain;
        ModeFacts rich; // every fact that shows more
        rich.EditUserName = true;
        rich.AdminLevel = true;
        rich.Previewable = true;
        rich.FileExists = true;
        rich.SqlSearchVisible = true;
        rich.DrawingHasElements = true;
        rich.OtherHasElements = true;
        // More than one document makes the import a batch: the rich import row expects "IA", the
        // plain one only "I".
        rich.ImportCount = 3;
        ModeFacts internal = rich;
        internal.InternalOrMailType = true;
        QTest::newRow("0 edit, plain") << 0 << plain << "DRANP"
                                       << "" << 1000 << "";
        QTest::newRow("0 edit, rich") << 0 << rich << "DVZRANPBW"
                                      << "" << 1000 << "";
        // Has the facts of the row above plus the internal type, and loses only the R from the
        // tabs.
        QTest::newRow("0 edit, internal type has no versions") << 0 << internal << "DVZANPBW"
                                                               << "" << 1000 << "";
        QTest::newRow("1 new") << 1 << rich << "DZNBW"
                               << "Neues Dokument" << 1000 << "";
        QTest::newRow("2 import, batch of one") << 2 << plain << "DN"
                                                << "" << 1000 << "I";
        QTest::newRow("2 import, batch") << 2 << rich << "DVZNBW"
                                         << "" << 1000 << "IA";
        QTest::newRow("3 scan") << 3 << plain << "DNI"
                                << "Dokument scannen" << 1022 << "F";
        // The only mode whose rows have no D, even with the rich facts.
        QTest::newRow("4 default values") << 4 << rich << "ZNW"
                                          << "Feldstandardwerte für neue Dokumente" << 1002 << "";
        QTest::newRow("5 replace, no admin") << 5 << plain << "DNP"
                                             << "Felder der aktuellen Suche ersetzen" << 320 << "R";
        QTest::newRow("5 replace, admin") << 5 << rich << "DZNPBW"
                                          << "Felder der aktuellen Suche ersetzen" << 320 << "R";
        // B is shown here with the plain facts, while replacing without administrator level, two
        // rows up, does not have it.
        QTest::newRow("6 extended search") << 6 << plain << "DNPB"
                                           << "Erweiterte Suche" << 1552 << "R";
        QTest::newRow("6 extended search with SQL") << 6 << rich << "DZNPBW"
                                                    << "Erweiterte Suche" << 1552 << "SR";
        // Z and W appear although the plain facts say that neither panel has elements; in edit,
        // import and search mode the same facts hide both.
        QTest::newRow("7 layout design, empty panels") << 7 << plain << "DZNW"
                                                       << "Layout bearbeiten" << 5060 << "";
    }
    void testModeSetup() {
        QFETCH(int, mode);
        QFETCH(ModeFacts, facts);
        QFETCH(QString, tabs);
        QFETCH(QString, caption);
        QFETCH(int, help);
        QFETCH(QString, buttons);
        const ModeSetup setup = RecordEditorModeSetup(mode, facts);
        QCOMPARE(shownTabs(setup), tabs);
        QCOMPARE(setup.CaptionText, caption);
        QCOMPARE(setup.HelpTopic, help);
        // The letters are added in the order I, S, R, A, F, and the expected strings have to
        // follow it: import row and all+cancel give "IA", SQL and reset give "SR".
        QString shown;
        if (setup.ImportRow)
            shown += u'I';
        if (setup.SqlButtonVisible)
            shown += u'S';
        if (setup.ResetButtonVisible)
            shown += u'R';
        if (setup.ImportAllAndCancelVisible)
            shown += u'A';
        if (setup.PictureFormatVisible)
            shown += u'F';
        QCOMPARE(shown, buttons);
        // The template box is hidden in the import and scan modes only.
        QCOMPARE(setup.TemplateBoxVisible, mode != 2 && mode != 3);
        // These rules depend on the mode alone, so they are computed from it for every row instead
        // of taking up table columns.
        QCOMPARE(setup.AcceptsDrops, mode == 0 || mode == 1);
        QCOMPARE(setup.ShowProtocolGrid, mode != 6);
    }

    // Rows with listed = false expect no setup at all. The values after that column only fill the
    // row, since the test returns before it compares them.
    void testImportSources_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("allowCancel");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("cancelEnabled");
        QTest::addColumn<int>("cancelHelp");
        QTest::newRow("0 not set") << 0 << true << false << false << "" << 0 << true << 0;
        QTest::newRow("1 drop") << 1 << false << false << true
                                << "Dokument per Drag&Drop importieren" << 1000 << true << 0;
        QTest::newRow("2 clipboard")
            << 2 << false << false << true << "Dokument aus Zwischenablage importieren" << 1000
            << true << 0;
        QTest::newRow("3 unlisted") << 3 << true << false << false << "" << 0 << true << 0;
        QTest::newRow("4 mail") << 4 << false << false << true << "EMail per Drag&Drop importieren"
                                << 1000 << true << 0;
        QTest::newRow("5 web") << 5 << false << false << true << "Dokument importieren" << 1000
                               << true << 0;
        QTest::newRow("6 send to")
            << 6 << false << false << true << "Dokument importieren" << 1000 << true << 0;
        QTest::newRow("7 scanner") << 7 << false << false << true
                                   << "PDF-Dokument vom Scanner importieren" << 1000 << true << 0;
        QTest::newRow("8 fax, allowed")
            << 8 << true << false << true << "Eingegangenes Fax importieren" << 1000 << true << 0;
        // A forbidden cancel also gets a help topic of its own, 4407, which is 0 as long as
        // cancelling is possible. The administrator row below has the same setting and keeps the
        // button enabled.
        QTest::newRow("8 fax, forbidden")
            << 8 << false << false << true << "Eingegangenes Fax importieren" << 1000 << false
            << 4407;
        QTest::newRow("8 fax, forbidden but administrator")
            << 8 << false << true << true << "Eingegangenes Fax importieren" << 1000 << true << 0;
        QTest::newRow("9 watched, forbidden")
            << 9 << false << false << true << "Dokument aus überwachtem Verzeichnis importieren"
            << 4001 << false << 4407;
        QTest::newRow("9 watched, allowed")
            << 9 << true << false << true << "Dokument aus überwachtem Verzeichnis importieren"
            << 4001 << true << 0;
        QTest::newRow("10 folder import")
            << 10 << false << false << true << "Dokument importieren" << 2150 << true << 0;
        QTest::newRow("11 unlisted") << 11 << true << false << false << "" << 0 << true << 0;
    }
    // The setting that must not matter is passed negated. For a forbidden fax the call gets false
    // and true, so reading the wrong one would enable the button and fail the row.
    void testImportSources() {
        QFETCH(int, source);
        QFETCH(bool, allowCancel);
        QFETCH(bool, admin);
        QFETCH(bool, listed);
        QFETCH(QString, caption);
        QFETCH(int, help);
        QFETCH(bool, cancelEnabled);
        QFETCH(int, cancelHelp);
        // Faxes follow [ImportFax] AllowCancel, watched folders [DirWatch]
        // AllowCancel; the other setting must not matter.
        const std::optional<ImportSourceSetup> setup =
            source == 9 ? ImportSourceSetupFor(source, !allowCancel, allowCancel, admin)
                        : ImportSourceSetupFor(source, allowCancel, !allowCancel, admin);
        // Whether there is a setup is compared before the optional is dereferenced; for the
        // sources 0, 3 and 11 the test ends right after.
        QCOMPARE(setup.has_value(), listed);
        if (!setup)
            return;
        QCOMPARE(setup->CaptionText, caption);
        QCOMPARE(setup->HelpTopic, help);
        QCOMPARE(setup->CancelEnabled, cancelEnabled);
        QCOMPARE(setup->CancelHelpTopic, cancelHelp);
    }

    void testCaptions_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QString>("caption");
        // With an empty first argument the second one names the record; in the next call "R-4" is
        // given and wins over "17". An invalid date becomes an empty string, which leaves two
        // blanks before "von".
        const QString text = EditCaptionText("", "17", QDate(2024, 3, 5), "anna");
        QCOMPARE(text, QStringLiteral("17, erstellt am 05.03.2024 von anna"));
        QCOMPARE(EditCaptionText("R-4", "17", QDate(), "anna"),
                 QStringLiteral("R-4, erstellt am  von anna"));
        QTest::newRow("editable") << 0 << true << "Bearbeite Datensatz " + text;
        QTest::newRow("view only") << 0 << false << "[Ansicht Datensatz " + text + "]";
        // OK is disabled here as in the row above, but outside mode 0 neither the brackets nor a
        // prefix are added.
        QTest::newRow("other modes take the text") << 4 << false << text;
    }
    void testCaptions() {
        QFETCH(int, mode);
        QFETCH(bool, okEnabled);
        QFETCH(QString, caption);
        // The text is not a table column, so it is built again and must use the same arguments as
        // the _data function.
        const QString text = EditCaptionText("", "17", QDate(2024, 3, 5), "anna");
        QCOMPARE(RecordEditorCaption(mode, text, okEnabled), caption);
    }

    void testImportLabel() {
        // The flag decides whether the file name is part of the label; the name passed is the same
        // both times.
        QCOMPARE(ImportLabelText("Rechnung.pdf", true),
                 QStringLiteral("Dokumentdatei \"Rechnung.pdf\" importieren"));
        QCOMPARE(ImportLabelText("Rechnung.pdf", false),
                 QStringLiteral("Dokumentdatei importieren"));
    }
};

VX_TEST_MAIN(TestRecordEditorModes)
#include "tst_RecordEditorModes.moc"
