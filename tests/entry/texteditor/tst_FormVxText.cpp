// The internal text editor offscreen on a real archive of the test engine,
// with RTFTEXT in the document table and without it (the DOCBLOBS row), run
// through its entry points and the scripted user-interface seam.

#include "entry/texteditor/FormVxText.h"

#include "ArchiveFixture.h"
#include "entry/texteditor/InternalText.h"
#include "foundation/web/RtfDocument.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>

#include <functional>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// ShowModal's answer when the window stayed open after the driver.
constexpr TModalResult TextIntLeftOpen = TModalResult(1000);

// Goes through the program's own RTF writer, so the stored texts have the form the editor itself
// produces.
QByteArray rtfOf(const QString& text) {
    QTextDocument document;
    document.setPlainText(text);
    return rtfOfDocument(document);
}

// The way back from rtfOf(). Comparing plain text keeps the tests independent of the exact RTF
// control words.
QString plainOf(const QByteArray& rtf) {
    QTextDocument document;
    readRtfIntoDocument(rtf, document);
    return document.toPlainText();
}

} // namespace

// Tests that need a document call openArchive() first, which sets the three members below. They
// then either run an entry point with a window scripted by answerEditor(), or set up a TFormVxText
// themselves. What was saved is checked by SQL through m_db, past the data sets, so an edit that
// was never posted can't pass for a stored one.
class TestFormVxText : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TVxArchive> m_archive;
    // Tells storedText() which table holds the text; openArchive() sets it together with the
    // schema.
    bool m_rtfColumn = true;
    // DOCID of the one document of the current archive, the key for the SQL checks.
    int m_docId = 0;

    // A new archive (with or without the column RTFTEXT in DOCUMENT) holding
    // one internal document; Stored: its text, null for none.
    void openArchive(bool rtfColumn, const std::optional<QString>& stored) {
        m_rtfColumn = rtfColumn;
        prepareArchive();
        // The column has to go before the archive is opened below, so that its queries find the
        // table in its final shape.
        if (!rtfColumn)
            m_db->execute(u"ALTER TABLE DOCUMENT DROP COLUMN RTFTEXT"_s);
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        addType(u"Notiz"_s, QString(), u"O"_s);
        VxDataSet& query = *m_archive->QueryDoc();
        query.Append();
        query.FieldByName(u"NAME"_s).SetAsString(u"Notiz Meier"_s);
        query.FieldByName(u"APPLNAME"_s).SetAsString(u"Notiz"_s);
        query.FieldByName(u"FILENAME"_s).SetAsString(u"(internes Dokument)"_s);
        query.FieldByName(u"DOCTYPE"_s).SetAsString(u"O"_s);
        // fromLatin1() here and toUtf8() in storedText() give back the same bytes only while the
        // RTF is pure ASCII.
        if (stored && rtfColumn)
            query.FieldByName(u"RTFTEXT"_s).SetAsString(QString::fromLatin1(rtfOf(*stored)));
        query.Post();
        // The DOCID is asked for after Post(), and the DOCBLOBS row below can't be written without
        // it. That is why the two storages are filled at different points.
        m_docId = m_archive->NewDocID();
        if (stored && !rtfColumn)
            m_db->execute(u"INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (?, ?)"_s,
                          {m_docId, QString::fromLatin1(rtfOf(*stored))});
        // The form and the entry points work on the current record of doc(), so it has to be the
        // new document.
        QVERIFY(m_archive->LocateDocID(m_docId));
        // The flag is program-wide and would otherwise carry over from an earlier test;
        // testOpenAndClose() compares it.
        program().InternalTextModified = false;
    }

    // This and blobs() dereference m_archive, so they may be called only between openArchive() and
    // cleanup().
    VxDataSet& doc() const { return *m_archive->QueryDoc(); }
    VxDataSet& blobs() const { return *m_archive->QueryDocBlobs(); }

    // The stored text as plain text; null when there is no row or no value.
    std::optional<QString> storedText() {
        const QString sql = m_rtfColumn ? u"SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = ?"_s
                                        : u"SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = ?"_s;
        QSqlQuery query = m_db->exec(sql, {m_docId});
        // No row and a NULL value both give null; an empty text that was stored gives an empty
        // string instead.
        if (!query.next() || query.value(0).isNull())
            return std::nullopt;
        return plainOf(query.value(0).toString().toUtf8());
    }
    // Tells an appended row that was posted from one that was dropped. With the RTFTEXT column the
    // tests expect 0, as nothing goes to DOCBLOBS then.
    int blobRows() {
        return m_db->scalar(u"SELECT COUNT(*) FROM DOCBLOBS WHERE DOCID = ?"_s, {m_docId}).toInt();
    }

    // The next showing: shown as exec() shows it, driven, then closed with the
    // close box; TextIntLeftOpen when the window stayed open.
    void answerEditor(std::function<void(TFormVxText&)> drive) {
        // The script runs later, inside the call that opens the window, so drive is captured by
        // value. The cast is unchecked: the next dialog must really be a TFormVxText.
        scriptedUi().answerNextDialog([drive](QWidget& dialog) {
            auto& form = static_cast<TFormVxText&>(dialog);
            form.show();
            if (drive)
                drive(form);
            form.close();
            // Has to be read before hide(), which would make a window that refused to close look
            // closed.
            const bool open = form.isVisible();
            form.hide();
            return open ? TextIntLeftOpen : TModalResult(form.result());
        });
    }

    // Real key events rather than a text setter: a read-only editor refuses keys but would accept
    // setPlainText(). The cursor goes to the end first, so "Vorher" plus " und mehr" gives "Vorher
    // und mehr".
    static void typeText(TFormVxText& form, const QString& text) {
        form.Editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(form.Editor(), text);
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    // Drops answers a failed test may have left in the queue, which the next test's first dialog
    // would otherwise take.
    void init() { scriptedUi().clear(); }
    void cleanup() {
        // Removes the PDF printer that testPrintWithoutWindow() installs, so that it doesn't reach
        // later tests.
        SetTextPrinterFactory({});
        m_archive.reset();
        m_types.reset();
        // Stands last because a failing QCOMPARE returns at once and would skip the resets above.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // The ruler's formulas, in points and pixels: where the markers stand and
    // what a drop makes of the indents.
    void testRulerMarkers_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lefts");
        // The expected numbers follow from 4/3 pixel per point: First is 2 + first * 4/3, Left is
        // 2 + (first + left) * 4/3, and Right is width - 14 - right * 4/3.
        QTest::newRow("no indents") << 0 << 0 << 0 << 400 << QList<int>{2, 2, 386};
        // The left indent counts from the first line, so -18 puts the other lines at 36 - 18 = 18
        // points. In pixels: 2 + 48 = 50, 2 + 24 = 26 and 500 - 14 - 24 = 462.
        QTest::newRow("hanging indent") << 36 << -18 << 18 << 500 << QList<int>{50, 26, 462};
        QTest::newRow("first line in") << 9 << 0 << 0 << 300 << QList<int>{14, 14, 286};
    }
    void testRulerMarkers() {
        QFETCH(int, first);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, width);
        QFETCH(QList<int>, lefts);
        const RulerMarkerLefts markers = RulerMarkersFor({first, left, right}, width);
        QCOMPARE((QList<int>{markers.First, markers.Left, markers.Right}), lefts);
    }
    // The reverse of testRulerMarkers(). Dropping the first-line marker at 98 is 96 pixels past
    // the zero position 2, which is 72 points. The other lines stay where they were, at 36 - 18 =
    // 18 points, so the relative left indent becomes 18 - 72 = -54.
    void testRulerDrop_data() {
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("markerLeft");
        QTest::addColumn<QList<int>>("indents");
        // Before: first 36, left -18, right 18 on a ruler 500 wide; offset 4.
        QTest::newRow("first-line marker")
            << int(RulerMarker::First) << 98 << QList<int>{72, -54, 18};
        // 50 - 2 = 48 pixels are 36 points, the same place as the first line, so the relative
        // indent becomes 0.
        QTest::newRow("left marker") << int(RulerMarker::Left) << 50 << QList<int>{36, 0, 18};
        // 500 - 14 - 398 = 88 pixels are 66 points, measured from the right edge.
        QTest::newRow("right marker") << int(RulerMarker::Right) << 398 << QList<int>{36, -18, 66};
    }
    void testRulerDrop() {
        QFETCH(int, marker);
        QFETCH(int, markerLeft);
        QFETCH(QList<int>, indents);
        const TextIndents before{36, -18, 18};
        const TextIndents after = IndentsAfterDrag(RulerMarker(marker), markerLeft, 4,
                                                   RulerMarkersFor(before, 500), before, 500);
        QCOMPARE((QList<int>{after.First, after.Left, after.Right}), indents);
    }

    void testDesign() {
        TFormVxText form;
        // The names are the keys for Action() and don't always match the function: "CenterAlign"
        // is captioned "Blocksatz", and testFormatButtons() expects it to justify. An empty
        // shortcut means the item must have none.
        const struct {
            const char* name;
            const char* caption;
            const char* tip;
            const char* status;
            const char* shortcut;
        } items[] = {
            {"FilePost", "&Übernehmen", "Übernehmen", "Änderungen in Datenbank speichern", ""},
            {"FileSaveAsItem", "&Exportieren...", "Text in Datei speichern",
             "Text in Datei speichern", ""},
            {"PrintButton", "&Drucken...", "Text drucken", "Text drucken", "Ctrl+P"},
            {"FileExitItem", "&Schließen", "Textverarbeitung verlassen",
             "Textverarbeitung verlassen", ""},
            {"UndoBtn", "&Rückgängig", "Rückgängig", "Letzten Befehl rückgängig machen", "Ctrl+Z"},
            {"EditAllUndo", "Alles Rück&gängig", "Alle Änderungen verwerfen",
             "Alle Änderungen verwerfen", ""},
            {"CutBtn", "&Ausschneiden", "Ausschneiden",
             "Markierten Text in Zwischenablage ausschneiden", "Ctrl+X"},
            {"PasteBtn", "&Einfügen", "Einfügen", "Text aus Zwischenablage einfügen", "Ctrl+V"},
            {"CenterAlign", "Blocksatz", "Blocksatz", "Blocksatz", ""},
            {"BulletsButton", "Absatzmarke", "Absatzmarke", "Absatzmarke", ""},
            {"HelpToRTF", "&Textverarbeitung", "Hilfe zur Textverarbeitung",
             "Hilfe zur Textverarbeitung", ""},
        };
        for (const auto& item : items) {
            const QAction* action = form.Action(item.name);
            QVERIFY2(action, item.name);
            QCOMPARE(action->text(), QString::fromUtf8(item.caption));
            QCOMPARE(action->toolTip(), QString::fromUtf8(item.tip));
            QCOMPARE(action->statusTip(), QString::fromUtf8(item.status));
            QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
        }
        // The item has to exist, since the pointer is used unchecked, but the user must not see
        // it.
        QVERIFY(!form.Action("FileOpenItem")->isVisible());
        QStringList menus;
        for (QAction* menu : form.MainMenu()->menuBar()->actions())
            menus << menu->text();
        // Lists compare element by element, so the order of the menus counts here, as does that of
        // the bars below.
        QCOMPARE(menus, (QStringList{u"&Datei"_s, u"&Bearbeiten"_s, u"&Format"_s, u"&Hilfe"_s}));
        QStringList bars;
        for (const QToolBar* bar : form.MainMenu()->findChildren<QToolBar*>())
            bars << bar->windowTitle();
        QCOMPARE(bars, (QStringList{u"Bearbeiten"_s, u"Format"_s, u"Datei"_s, u"Hilfe"_s}));
        QStringList sizes;
        for (int i = 0; i < form.FontSize()->count(); ++i)
            sizes << form.FontSize()->itemText(i);
        QCOMPARE(sizes.join(u','), u"8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72");
        // The menu "Zeichen" has its own pair of boxes.
        QVERIFY(form.FontSize(true) != form.FontSize());
        QCOMPARE(form.FontSize(true)->count(), form.FontSize()->count());
        QVERIFY(form.FontName(true));
        QCOMPARE(form.StatusPanel(0)->text(), u"Zeile:   1    Spalte:   1");
    }

    // Opening and closing by the runtime's command on both storages: a
    // missing DOCBLOBS row is appended and, without a change, never posted; a
    // change shows "geändert", sets InternalTextModified and is posted;
    // read-only posts nothing.
    void testOpenAndClose_data() {
        QTest::addColumn<bool>("rtfColumn");
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after"); // "-" for nothing stored
        QTest::addColumn<int>("rowsAfter");
        for (const bool column : {true, false}) {
            const QByteArray where = column ? "column" : "DOCBLOBS";
            // Expected number of DOCBLOBS rows once something is stored; with the column nothing
            // is ever written there.
            const int rows = column ? 0 : 1;
            // On DOCBLOBS a row is appended while the window is open, yet 0 rows must remain after
            // closing without a change.
            QTest::addRow("%s, empty, unchanged", where.data())
                << column << false << false << QString() << u"-"_s << 0;
            QTest::addRow("%s, empty, typed", where.data())
                << column << false << false << u"Neu"_s << u"Neu"_s << rows;
            QTest::addRow("%s, stored, typed", where.data())
                << column << true << false << u" und mehr"_s << u"Vorher und mehr"_s << rows;
            QTest::addRow("%s, stored, unchanged", where.data())
                << column << true << false << QString() << u"Vorher"_s << rows;
            QTest::addRow("%s, empty, read-only", where.data())
                << column << false << true << u"abgelehnt"_s << u"-"_s << 0;
            // The keys are refused, so the text stays "Vorher", and on DOCBLOBS the row that
            // openArchive() wrote remains the only one.
            QTest::addRow("%s, stored, read-only", where.data())
                << column << true << true << u"abgelehnt"_s << u"Vorher"_s << rows;
        }
    }
    void testOpenAndClose() {
        QFETCH(bool, rtfColumn);
        QFETCH(bool, storedBefore);
        QFETCH(bool, readOnly);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, rowsAfter);
        openArchive(rtfColumn, storedBefore ? std::optional<QString>(u"Vorher"_s) : std::nullopt);
        QString shownText;
        QString caption;
        QString changedMark;
        bool appendedWhileOpen = false;
        // Scripted before the command, which shows the window and returns only when it is closed.
        // Capturing the locals by reference is fine for that reason.
        answerEditor([&](TFormVxText& form) {
            caption = form.windowTitle();
            shownText = form.Editor()->toPlainText();
            // Only visible while the window is open: closing either posts the appended row or
            // drops it, and the state is gone.
            appendedWhileOpen = !rtfColumn && blobs().State() == DataSetState::dsInsert;
            if (!typed.isEmpty())
                typeText(form, typed);
            changedMark = form.StatusPanel(1)->text();
        });
        ExecuteInternalTextCommand(doc(), blobs(), u"open"_s, readOnly);

        // Also proves that the script ran at all; without it the captured values below would be
        // mere defaults.
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(caption, u"Notiz Meier - Textverarbeitung");
        QCOMPARE(shownText, storedBefore ? u"Vorher"_s : QString());
        // Read-only must not even append the missing row, since there will be nothing to post.
        QCOMPARE(appendedWhileOpen, !rtfColumn && !storedBefore && !readOnly);
        const bool changed = !typed.isEmpty() && !readOnly;
        QCOMPARE(changedMark, changed ? u"geändert"_s : QString());
        QCOMPARE(program().InternalTextModified, changed);
        // "-" stands for null, so that a missing text can be told from an empty one in the table.
        QCOMPARE(storedText().value_or(u"-"_s), after);
        QCOMPARE(blobRows(), rowsAfter);
        QCOMPARE(doc().State(), DataSetState::dsBrowse);
    }

    // "&Übernehmen" posts and goes on editing; "Alles Rück&gängig" goes back
    // to what is stored (edit state), to nothing (insert state) or only into
    // edit state (browse).
    void testPostAndUndoAll_data() {
        QTest::addColumn<bool>("rtfColumn");
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("column: browse, then edit") << true << true;
        QTest::newRow("DOCBLOBS row: edit") << false << true;
        QTest::newRow("new DOCBLOBS row: insert") << false << false;
    }
    void testPostAndUndoAll() {
        QFETCH(bool, rtfColumn);
        QFETCH(bool, storedBefore);
        openArchive(rtfColumn, storedBefore ? std::optional<QString>(u"Vorher"_s) : std::nullopt);
        const QString base = storedBefore ? u"Vorher"_s : QString();
        TFormVxText form;
        // Both data sets have to be assigned before OpenTextRecord(), which decides by them where
        // the text is and which state it starts in.
        form.DocumentSet = &doc();
        form.BlobQuery = &blobs();
        form.OpenTextRecord();
        // The data set that holds the text, and so the one whose state the form changes.
        VxDataSet& dataSet = rtfColumn ? doc() : blobs();
        QCOMPARE(dataSet.State(),
                 rtfColumn ? DataSetState::dsBrowse
                           : (storedBefore ? DataSetState::dsEdit : DataSetState::dsInsert));
        form.show();
        QVERIFY(!form.Action("EditAllUndo")->isEnabled());
        // Called as a method because the action is still disabled, and QAction::trigger() does
        // nothing then.
        if (rtfColumn) {
            // Browsing: undoing all only puts the record into edit state.
            form.EditAllUndoClick();
            QCOMPARE(dataSet.State(), DataSetState::dsEdit);
            QCOMPARE(form.Editor()->toPlainText(), base);
        }
        typeText(form, u" eins"_s);
        QVERIFY(form.Action("EditAllUndo")->isEnabled());
        QVERIFY(form.Action("FilePost")->isEnabled());
        // Nothing was posted yet, so undoing falls back to the text from the start: "Vorher", or
        // empty for the new row.
        form.Action("EditAllUndo")->trigger();
        QCOMPARE(form.Editor()->toPlainText(), base);
        QVERIFY(!form.Action("EditAllUndo")->isEnabled());
        QVERIFY(!form.Action("FilePost")->isEnabled());

        typeText(form, u" zwei"_s);
        form.Action("FilePost")->trigger();
        QCOMPARE(storedText().value_or(QString()), base + u" zwei"_s);
        // After posting the form goes straight back into edit state, also for the row that began
        // as an insert.
        QCOMPARE(dataSet.State(), DataSetState::dsEdit);
        QVERIFY(!form.Action("FilePost")->isEnabled());
        // The post has moved the point that undoing returns to: " drei" goes, " zwei" stays.
        typeText(form, u" drei"_s);
        form.Action("EditAllUndo")->trigger();
        QCOMPARE(form.Editor()->toPlainText(), base + u" zwei"_s);
        // Nothing is pending now, so closing must leave the stored text alone and only end the
        // edit state.
        form.close();
        QCOMPARE(storedText().value_or(QString()), base + u" zwei"_s);
        QCOMPARE(dataSet.State(), DataSetState::dsBrowse);
    }

    // A post that fails asks whether to close anyway: No keeps the window
    // open, Yes closes it and drops the change.
    void testFailedPostAsks() {
        openArchive(true, u"Vorher"_s);
        // Throwing from the handler makes every post of the document fail, as a locked record
        // would.
        doc().BeforePost = [](VxDataSet&) { throw Exception(u"gesperrt"_s); };
        TFormVxText form;
        form.DocumentSet = &doc();
        form.BlobQuery = &blobs();
        form.OpenTextRecord();
        form.show();
        typeText(form, u" neu"_s);
        // The answer has to be queued before close(), because the question is asked inside that
        // call.
        scriptedUi().answerNext(mrNo);
        form.close();
        QVERIFY(form.isVisible());
        QCOMPARE(scriptedUi().shownTexts().value(0),
                 u"Daten konnten nicht gespeichert werden! Fenster trotzdem schließen?");
        scriptedUi().answerNext(mrYes);
        form.close();
        QVERIFY(!form.isVisible());
        doc().BeforePost = nullptr;
        // Browse state together with the old text shows that the change was cancelled, not merely
        // left unposted.
        QCOMPARE(doc().State(), DataSetState::dsBrowse);
        QCOMPARE(storedText(), std::optional<QString>(u"Vorher"_s));
    }

    // "print" prints on the printer without a window and changes nothing.
    void testPrintWithoutWindow() {
        VX_REQUIRE_TOOL(vxtest::haveTool(u"pdftotext"_s), "pdftotext is not installed");
        openArchive(false, u"Vertragstext Müller"_s);
        const QString pdf = m_dir.filePath(u"druck.pdf"_s);
        // A file left from an earlier run would otherwise satisfy the check even if nothing was
        // printed.
        QFile::remove(pdf);
        SetTextPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        // Upper case on purpose of the check: the command word has to work regardless of case.
        ExecuteInternalTextCommand(doc(), blobs(), u"PRINT"_s, false);
        QCOMPARE(scriptedUi().dialogsRun(), 0);
        // With "-" as output name pdftotext writes to standard output, which is what gets
        // compared.
        const QString text = vxtest::runTool(u"pdftotext"_s, {pdf, u"-"_s});
        QVERIFY2(text.contains(u"Vertragstext Müller"_s), qPrintable(text));
        QCOMPARE(blobs().State(), DataSetState::dsBrowse);
        QCOMPARE(storedText(), std::optional<QString>(u"Vertragstext Müller"_s));
    }

    // Export: ".txt" gets the text, any other name RTF; without a name the
    // export dialog asks, RTF first.
    void testExport_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("rtf") << u"brief.rtf"_s << false << true;
        QTest::newRow("txt") << u"brief.txt"_s << false << false;
        // The ending is compared without regard to case, so ".TXT" gives plain text too.
        QTest::newRow("TXT through the dialog") << u"brief.TXT"_s << true << false;
        QTest::newRow("rtf through the dialog") << u"brief.rtf"_s << true << true;
    }
    void testExport() {
        QFETCH(QString, name);
        QFETCH(bool, ask);
        QFETCH(bool, rtf);
        openArchive(false, u"Grüße aus Köln"_s);
        const QString file = m_dir.filePath(name);
        QFile::remove(file);
        if (ask)
            scriptedUi().answerNextFiles({file});
        // An empty name is what makes the export ask for a file.
        QVERIFY(ExportInternalText(doc(), blobs(), ask ? QString() : file));
        // File requests are counted apart from dialogs, so this is 0 in the rows that ask as well.
        QCOMPARE(scriptedUi().dialogsRun(), 0);
        if (ask)
            QVERIFY(scriptedUi().fileRequests().value(0).filter.startsWith(
                u"Rich-Text-Datei (*.rtf);;Text Datei"_s));
        const QByteArray content = vxtest::fileContent(file);
        QCOMPARE(content.startsWith("{\\rtf1"), rtf);
        QCOMPARE(rtf ? plainOf(content) : QString::fromUtf8(content), u"Grüße aus Köln");
        QCOMPARE(blobs().State(), DataSetState::dsBrowse);
    }
    void testExportCancelled() {
        openArchive(true, u"Text"_s);
        // An empty list of files stands for a cancelled dialog; the export then has to report
        // false.
        scriptedUi().answerNextFiles({});
        QVERIFY(!ExportInternalText(doc(), blobs(), QString()));
    }

    // A dropped file replaces the text: RTF only when it begins with "{\rtf".
    void testDroppedFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("rtf") << rtfOf(u"Aus RTF"_s) << u"Aus RTF"_s;
        // Contains the RTF signature, but not at the start, so it has to arrive as literal text.
        QTest::newRow("rtf-looking text") << QByteArray("x{\\rtf1 kein}") << u"x{\\rtf1 kein}"_s;
        // The literal is split because a hex escape takes in every hex digit that follows: "\x9fe"
        // would be a single, too large character.
        QTest::newRow("UTF-8 text") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                  "e")
                                    << u"Grüße"_s;
        // The byte FC can't occur in UTF-8, so decoding has to fall back to Windows-1252, where FC
        // and DF are "ü" and "ß".
        QTest::newRow("Windows-1252 text") << QByteArray("Gr\xfc\xdf"
                                                         "e")
                                           << u"Grüße"_s;
    }
    void testDroppedFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        openArchive(false, u"Vorher"_s);
        const QString file = m_dir.filePath(u"abgelegt.dat"_s);
        QVERIFY(vxtest::writeFile(file, content));
        TFormVxText form;
        form.DocumentSet = &doc();
        form.BlobQuery = &blobs();
        form.OpenTextRecord();
        form.show();
        form.LoadDroppedFile(file);
        QCOMPARE(form.Editor()->toPlainText(), text);
        // Loading a file counts as a change by the user, so closing below has to post it.
        QCOMPARE(form.StatusPanel(1)->text(), u"geändert");
        form.close();
        QCOMPARE(storedText(), std::optional<QString>(text));
    }

    // The format buttons: "Blocksatz" justifies, a stored centred paragraph
    // shows no alignment button down; bold follows the selection; the ruler's
    // drop sets the paragraph's indents.
    void testFormatButtons() {
        openArchive(true, std::nullopt);
        // Written by hand, since rtfOf() makes RTF from plain text only and could give neither a
        // centred paragraph nor a bold word.
        m_db->execute(u"UPDATE DOCUMENT SET RTFTEXT = ? WHERE DOCID = ?"_s,
                      {u"{\\rtf1\\pard\\qc Mitte\\par\\pard normal {\\b fett}\\par}"_s, m_docId});
        // The UPDATE went past the data set, which has to read the record again before the form
        // opens it; then the document is located anew.
        doc().Refresh();
        QVERIFY(m_archive->LocateDocID(m_docId));
        TFormVxText form;
        form.DocumentSet = &doc();
        form.BlobQuery = &blobs();
        form.OpenTextRecord();
        form.show();
        // textCursor() returns a copy, so each move takes effect only through setTextCursor().
        QTextCursor cursor = form.Editor()->textCursor();
        cursor.movePosition(QTextCursor::Start);
        form.Editor()->setTextCursor(cursor);
        for (const char* name : {"LeftAlign", "CenterAlign", "RightAlign"})
            QVERIFY2(!form.Action(name)->isChecked(), name);
        form.Action("CenterAlign")->trigger();
        // The alignment may carry vertical flags as well, so only the horizontal part is compared.
        QCOMPARE(form.Editor()->document()->firstBlock().blockFormat().alignment() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignJustify);
        QVERIFY(form.Action("CenterAlign")->isChecked());

        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left);
        form.Editor()->setTextCursor(cursor);
        QVERIFY(form.Action("BoldButton")->isChecked());
        // The RTF names no size, so its default of 24 half-points applies, which is 12 points.
        // Both boxes have to show it.
        QCOMPARE(form.FontSize()->currentText(), u"12");
        QCOMPARE(form.FontSize(true)->currentText(), u"12");
        // A size chosen in the menu's box applies to the selection.
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
        form.Editor()->setTextCursor(cursor);
        // Emitted by hand because QComboBox sends textActivated only when the user chooses, not
        // when the text is set by code.
        Q_EMIT form.FontSize(true)->textActivated(u"20"_s);
        QTextCursor inside(form.Editor()->document());
        // charFormat() describes the character before the position, so at the end of the selection
        // it reads the last selected one.
        inside.setPosition(form.Editor()->textCursor().selectionEnd());
        QCOMPARE(inside.charFormat().fontPointSize(), 20.0);
        QCOMPARE(form.FontSize()->currentText(), u"20");
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left);
        form.Editor()->setTextCursor(cursor);
        // "normal fett" has 11 characters, so its end is column 12, and one step left gives column
        // 11.
        QCOMPARE(form.StatusPanel(0)->text(), u"Zeile:   2    Spalte:  11");

        // Calls what the ruler calls after a drop. First 36 and left -18 mean the other lines
        // start at 36 - 18 = 18, the left margin, and the first line stands 18 further in, the
        // text indent.
        form.Ruler()->OnIndentsDropped({36, -18, 9});
        const QTextBlockFormat block = form.Editor()->textCursor().blockFormat();
        QCOMPARE(block.leftMargin(), 18.0);
        QCOMPARE(block.textIndent(), 18.0);
        QCOMPARE(block.rightMargin(), 9.0);
        form.close();
        // storedText() would lose the formatting, so the stored RTF is read into a document of its
        // own.
        QTextDocument stored;
        readRtfIntoDocument(
            m_db->scalar(u"SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = ?"_s, {m_docId})
                .toString()
                .toUtf8(),
            stored);
        QCOMPARE(stored.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignJustify);
        QCOMPARE(stored.lastBlock().blockFormat().leftMargin(), 18.0);
    }

    // The clipboard: "&Einfügen" is enabled exactly while the clipboard holds
    // something the editor can paste, also when another program copied it.
    void testPasteFollowsTheClipboard() {
        openArchive(true, u"Text"_s);
        // What the clipboard held before must not decide the first check.
        QGuiApplication::clipboard()->clear();
        TFormVxText form;
        form.DocumentSet = &doc();
        form.BlobQuery = &blobs();
        form.OpenTextRecord();
        form.show();
        QVERIFY(!form.Action("PasteBtn")->isEnabled());
        QGuiApplication::clipboard()->setText(u"kopiert"_s);
        // The clipboard reports changes by a signal that may come only once events are processed,
        // hence the repeated check.
        QTRY_VERIFY(form.Action("PasteBtn")->isEnabled());
        QGuiApplication::clipboard()->clear();
        QTRY_VERIFY(!form.Action("PasteBtn")->isEnabled());
        form.close();
    }

    // "Menü anpassen...": the program's bar dialog on this window's menus and
    // bars; OK stores the bar options program-wide. Locked by the
    // administrator, it only says so.
    void testCustomizeBars() {
        openArchive(true, std::nullopt);
        TFormVxText form;
        m_config->BarCustomizing = 1;
        // Starts as false, so that true afterwards can only come from the dialog's OK.
        m_config->MenuLargeImages = false;
        QStringList bars;
        scriptedUi().answerNextDialog([&bars](QWidget& dialog) {
            // If the box isn't found, the loop doesn't run and bars stays empty, which the
            // comparison after the dialog reports.
            auto* combo = dialog.findChild<QComboBox*>(u"ComboBars"_s);
            for (int i = 0; combo && i < combo->count(); ++i)
                bars << combo->itemText(i);
            dialog.findChild<QCheckBox*>(u"CbLargeIcons"_s)->setChecked(true);
            return mrOk;
        });
        form.CustomizeBars();
        // "Datei", "Bearbeiten", "Format" and "Hilfe" are each both a menu and a bar; the prefix
        // tells the two apart.
        QCOMPARE(bars, (QStringList{u"Hauptmenü - Datei"_s, u"Hauptmenü - Bearbeiten"_s,
                                    u"Hauptmenü - Format"_s, u"Hauptmenü - Hilfe"_s,
                                    u"Bearbeiten"_s, u"Format"_s, u"Datei"_s, u"Hilfe"_s}));
        QVERIFY(m_config->MenuLargeImages);

        m_config->BarCustomizing = 0;
        scriptedUi().answerNext(mrOk);
        form.CustomizeBars();
        // Still the one dialog from before: the locked call added a message, counted below, but
        // opened no second dialog.
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    // Zoom: another field, plain text, the format commands off.
    void testPlainTextField() {
        openArchive(true, std::nullopt);
        doc().Edit();
        doc().FieldByName(u"NOTES"_s).SetAsString(u"Notizen"_s);
        doc().Post();
        TFormVxText form;
        form.DocumentSet = &doc();
        // Takes the place of OpenTextRecord(), so no BlobQuery is needed.
        form.BindField(doc(), u"NOTES"_s, true);
        QCOMPARE(form.Editor()->toPlainText(), u"Notizen");
        QVERIFY(!form.Action("BoldButton")->isEnabled());
        form.show();
        typeText(form, u" mehr"_s);
        form.close();
        // Read straight from NOTES, because storedText() knows only RTFTEXT. The value must be the
        // bare text without RTF around it.
        QCOMPARE(
            m_db->scalar(u"SELECT NOTES FROM DOCUMENT WHERE DOCID = ?"_s, {m_docId}).toString(),
            u"Notizen mehr");
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc has to be included after it.
VX_TEST_MAIN_WIDGETS(TestFormVxText)
#include "tst_FormVxText.moc"
