// The delete dialog "Bestätigen" offscreen, answered through the scripted
// user-interface seam as a user would: ticking boxes, then a button or the
// close box.

#include "entry/dialogs/DeleteFileDlg.h"

#include "platform/core/Exception.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// None leaves the path empty, Existing writes a real file, and Missing names a file in the
// temporary folder that nothing creates. The data table carries these values as int, and testAsk
// casts them back.
enum class DelDlgFile { None, Existing, Missing };
// CloseBox goes through the window's close() instead of a button click. The table expects mrNo for
// it, the same answer as for Nein.
enum class DelDlgClose { Yes, No, CloseBox };

// What the window showed while it was open.
struct DelDlgSeen {
    // Holds the question and, when a file is named, a second line after a line feed; testAsk
    // splits the text there.
    QString text;
    bool warning = false;
    bool filesEnabled = false;
    bool filesTicked = false;
    bool confirmEnabled = false;
    bool textWhole = false; // the label as high as its lines need
};

// Ticks the boxes the user ticks (a disabled box cannot be), notes what the
// window shows, then closes it.
void answerDeleteDialog(bool tickFiles, bool tickConfirm, DelDlgClose close, DelDlgSeen& seen) {
    // The handler runs later, inside ExecuteOne or ExecuteMany, when this function has already
    // returned. So the flags are copied, while seen is held by reference and must live until that
    // call ends.
    scriptedUi().answerNextDialog([=, &seen](QWidget& widget) {
        auto& dialog = static_cast<TFormDeleteFileDlg&>(widget);
        dialog.show();
        dialog.resize(dialog.sizeHint()); // as a window manager maps it first
        // The files box comes first because the confirm box is enabled only while the files box is
        // ticked. With tickFiles false, a requested tickConfirm is therefore skipped.
        if (dialog.CBDelFiles()->isEnabled())
            dialog.CBDelFiles()->setChecked(tickFiles);
        if (dialog.CBDelConfirm()->isEnabled())
            dialog.CBDelConfirm()->setChecked(tickConfirm);
        // Read after the ticking, since the files box decides the wording: unticked asks about
        // removing a record, ticked about deleting a document.
        seen.text = dialog.LabelText()->text();
        // The handler does not return to the event loop, so a layout request posted by the changed
        // text would still be pending. Delivering it here gives the label its final height before
        // it is measured.
        QCoreApplication::sendPostedEvents(&dialog, QEvent::LayoutRequest);
        const QLabel& label = *dialog.LabelText();
        seen.textWhole = label.height() >= label.heightForWidth(label.width());
        // isVisible() is true only while the parent window is shown too, so this has to be read
        // after show() and before the window is closed.
        seen.warning = dialog.ImageWarning()->isVisible();
        seen.filesEnabled = dialog.CBDelFiles()->isEnabled();
        seen.filesTicked = dialog.CBDelFiles()->isChecked();
        seen.confirmEnabled = dialog.CBDelConfirm()->isEnabled();
        // The buttons are found by object name, so renaming BtnYes or BtnNo in the dialog breaks
        // this helper as well as testDesign.
        if (close == DelDlgClose::CloseBox)
            dialog.close();
        else
            dialog.findChild<QPushButton*>(close == DelDlgClose::Yes ? u"BtnYes"_s : u"BtnNo"_s)
                ->click();
        // Whichever way the window was closed has set its result; handing that on makes it the
        // answer that ExecuteOne or ExecuteMany gets from the scripted run.
        const int result = dialog.result();
        dialog.hide();
        return static_cast<TModalResult>(result);
    });
}

} // namespace

// The temporary folder lives as long as the test object and is shared by the data rows, whereas
// each test function builds its own dialog.
class TestDeleteFileDlg : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file whose path is far longer than the label is wide.
    QString existingFile() {
        const QString path = m_dir.filePath(
            u"ein/sehr/langer/ordnerpfad/mit/vielen/ebenen/damit/die/zeile/gekuerzt/wird/"
            "Angebot Meier.pdf"_s);
        // Opening a file for writing does not create its folders. mkpath also succeeds when they
        // already exist, so later rows can call this again and simply rewrite the file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // qFatal is used because QVERIFY returns without a value and cannot stand in a function
        // that returns a QString.
        if (!file.open(QIODevice::WriteOnly) || file.write("%PDF") < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Runs before each data row too, so an answer left queued by one row cannot reach the next.
    void init() { scriptedUi().clear(); }
    void cleanup() { QCOMPARE(scriptedUi().unexpected(), 0); }

    void testDesign() {
        TFormDeleteFileDlg dialog;
        QCOMPARE(dialog.windowTitle(), u"Bestätigen");
        QCOMPARE(dialog.CBDelFiles()->text(), u"&Datei(en) löschen");
        QCOMPARE(dialog.CBDelFiles()->toolTip(), u"Auch die Dateien vom Datenträger löschen");
        QCOMPARE(dialog.CBDelConfirm()->text(), u"Dateien &einzeln bestätigen");
        QCOMPARE(dialog.CBDelConfirm()->toolTip(), u"Löschen jeder Datei bestätigen");
        // The files box starts unticked, so there is nothing yet for the confirm box to refine.
        QVERIFY(!dialog.CBDelConfirm()->isEnabled());
        QCOMPARE(dialog.ImageWarning()->toolTip(), u"Datei(en) werden gelöscht!");
        const auto* yes = dialog.findChild<QPushButton*>(u"BtnYes"_s);
        const auto* no = dialog.findChild<QPushButton*>(u"BtnNo"_s);
        QVERIFY(yes && no && dialog.findChild<QPushButton*>(u"BtnHelp"_s));
        QCOMPARE(yes->text(), u"&Ja");
        QCOMPARE(yes->toolTip(), u"Dokumente löschen");
        QCOMPARE(no->text(), u"&Nein");
        QCOMPARE(no->toolTip(), u"Dokumente nicht löschen");
        // Nein is the default button, so pressing Enter straight away deletes nothing.
        QVERIFY(no->isDefault());
    }

    // count × files box × confirm box × files allowed → question, file line,
    // warning, boxes and answer.
    void testAsk_data() {
        // The column types must match the QFETCH types in testAsk exactly, and the values of each
        // row must follow this order.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("file");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("tickFiles");
        QTest::addColumn<bool>("tickConfirm");
        QTest::addColumn<int>("close");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("fileLine");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("result");
        const QString record =
            u"Soll der markierte Datensatz \"Angebot Meier\" aus der Datenbank entfernt werden?"_s;
        const QString document =
            u"Soll das markierte Dokument \"Angebot Meier\" gelöscht werden?"_s;
        const QString records = u"Sollen die 3 markierten Datensätze aus der Datenbank entfernt "
                                "werden?"_s;
        const QString documents = u"Sollen die 3 markierten Dokumente gelöscht werden?"_s;
        const int existing = int(DelDlgFile::Existing);
        const int missing = int(DelDlgFile::Missing);
        const int none = int(DelDlgFile::None);
        const int yes = int(DelDlgClose::Yes);
        const int no = int(DelDlgClose::No);
        const int closeBox = int(DelDlgClose::CloseBox);
        QTest::newRow("one record") << 1 << existing << true << false << false << yes << record
                                    << false << false << int(mrYes);
        // The warning is expected when files will be deleted without a question for each one:
        // allowed and tickFiles set, tickConfirm not set. Here that is true, true and false, so it
        // shows; the next row ticks the confirm box and it disappears.
        QTest::newRow("one document with its file, not each confirmed")
            << 1 << existing << true << true << false << yes << document << true << true
            << int(mrYes);
        QTest::newRow("one document with its file, each confirmed")
            << 1 << existing << true << true << true << yes << document << true << false
            << int(mrYes);
        // A missing file changes neither the question nor the warning; only the second line with
        // the path is left out.
        QTest::newRow("one document, file missing") << 1 << missing << true << true << false << yes
                                                    << document << false << true << int(mrYes);
        // The row asks for the files tick, but the disabled box cannot take it. Question, file
        // line and warning are therefore those of a plain record.
        QTest::newRow("one document, files not allowed")
            << 1 << existing << false << true << false << yes << record << false << false
            << int(mrYes);
        QTest::newRow("one record, Nein") << 1 << existing << true << false << false << no << record
                                          << false << false << int(mrNo);
        // Both ticks are set and the window is then closed without a button: the answer is mrNo,
        // not a separate cancel value.
        QTest::newRow("one document, close box")
            << 1 << existing << true << true << true << closeBox << document << true << false
            << int(mrNo);
        // A count of 3 goes to ExecuteMany, which takes no path, so these rows expect no file
        // line.
        QTest::newRow("three records") << 3 << none << true << false << false << yes << records
                                       << false << false << int(mrYes);
        QTest::newRow("three documents, not each confirmed")
            << 3 << none << true << true << false << yes << documents << false << true
            << int(mrYes);
        QTest::newRow("three documents, each confirmed")
            << 3 << none << true << true << true << no << documents << false << false << int(mrNo);
        QTest::newRow("three documents, files not allowed")
            << 3 << none << false << true << true << yes << records << false << false << int(mrYes);
    }
    void testAsk() {
        QFETCH(int, count);
        QFETCH(int, file);
        QFETCH(bool, allowed);
        QFETCH(bool, tickFiles);
        QFETCH(bool, tickConfirm);
        QFETCH(int, close);
        QFETCH(QString, question);
        QFETCH(bool, fileLine);
        QFETCH(bool, warning);
        QFETCH(int, result);
        QString path;
        if (DelDlgFile(file) == DelDlgFile::Existing)
            path = existingFile();
        else if (DelDlgFile(file) == DelDlgFile::Missing)
            path = m_dir.filePath(u"fehlt.pdf"_s);

        TFormDeleteFileDlg dialog;
        // The caller forbids deleting files by disabling the box before the call; there is no
        // separate parameter for it.
        dialog.CBDelFiles()->setEnabled(allowed);
        DelDlgSeen seen;
        // Must be queued before the dialog is executed, because the answer is taken during that
        // call.
        answerDeleteDialog(tickFiles, tickConfirm, DelDlgClose(close), seen);
        const TModalResult answer =
            count == 1 ? dialog.ExecuteOne(u"Angebot Meier"_s, path) : dialog.ExecuteMany(count);

        QCOMPARE(int(answer), result);
        const QStringList lines = seen.text.split(u'\n');
        QCOMPARE(lines.first(), question);
        QCOMPARE(lines.size(), fileLine ? 2 : 1);
        if (fileLine) {
            // Shortened in the middle to the label: the start and the file's
            // name stay.
            const QString line = lines.last();
            QVERIFY2(line.contains(u'…'), qPrintable(line));
            QVERIFY(line.endsWith(u"Meier.pdf"));
            QVERIFY(line.startsWith(path.left(3)));
            QVERIFY(QFontMetrics(dialog.LabelText()->font()).horizontalAdvance(line) <=
                    dialog.LabelText()->width());
        }
        QVERIFY(seen.textWhole);
        QCOMPARE(seen.warning, warning);
        QCOMPARE(seen.filesEnabled, allowed);
        // With allowed false the box must read unticked even if the row asked for a tick, so the
        // state alone tells the caller that no files may go.
        QCOMPARE(seen.filesTicked, allowed && tickFiles);
        QCOMPARE(seen.confirmEnabled, allowed && tickFiles);
        // The run enables the box again when it ends. A caller who forbids file deletion must
        // therefore disable it before each use.
        QVERIFY(dialog.CBDelFiles()->isEnabled()); // for the next use
        // Count and name stay readable after the window has closed; for several documents the name
        // is empty.
        QCOMPARE(dialog.DocCount, count);
        QCOMPARE(dialog.DocName, count == 1 ? u"Angebot Meier"_s : QString());
    }

    void testCountBelowOneRaises() {
        TFormDeleteFileDlg dialog;
        // Disabled first so that the last check proves something: the box must be enabled again
        // even when the call ends in an exception.
        dialog.CBDelFiles()->setEnabled(false);
        try {
            dialog.ExecuteMany(0);
            QFAIL("no exception");
        } catch (const Exception& error) {
            QCOMPARE(error.message(), u"Interner Fehler (TFormDeleteFileDlg.SetLabel)");
        }
        // The exception comes before a window is run, so no scripted answer is needed here.
        QCOMPARE(scriptedUi().dialogsRun(), 0);
        QVERIFY(dialog.CBDelFiles()->isEnabled());
    }

    // The boxes propose the last choice again, except a box the caller
    // disabled, which shows unticked and stays so.
    void testBoxesKeptBetweenUses() {
        TFormDeleteFileDlg dialog;
        DelDlgSeen seen;
        answerDeleteDialog(true, true, DelDlgClose::Yes, seen);
        QCOMPARE(dialog.ExecuteMany(2), mrYes);

        // This handler ticks nothing and answers directly, so what it sees is what the dialog
        // proposes from the first run.
        scriptedUi().answerNextDialog([&seen](QWidget& widget) {
            auto& shown = static_cast<TFormDeleteFileDlg&>(widget);
            seen.filesTicked = shown.CBDelFiles()->isChecked();
            seen.confirmEnabled = shown.CBDelConfirm()->isEnabled();
            seen.text = shown.LabelText()->text();
            return mrNo;
        });
        QCOMPARE(dialog.ExecuteOne(u"Brief"_s, QString()), mrNo);
        QVERIFY(seen.filesTicked);
        QVERIFY(seen.confirmEnabled);
        // The path is empty, so the whole text is the question without a second line.
        QCOMPARE(seen.text, u"Soll das markierte Dokument \"Brief\" gelöscht werden?");

        // Both boxes still carry their ticks from before. Disabling the files box clears its tick,
        // and it remains cleared after the box is enabled again.
        dialog.CBDelFiles()->setEnabled(false);
        answerDeleteDialog(true, true, DelDlgClose::No, seen);
        dialog.ExecuteMany(2);
        QVERIFY(!seen.filesTicked);
        QVERIFY(!seen.confirmEnabled);
        QVERIFY(dialog.CBDelFiles()->isEnabled());
        QVERIFY(!dialog.CBDelFiles()->isChecked());
    }

    // The version delete asks its own question.
    void testQuestionReplacesTheRecordQuestion() {
        TFormDeleteFileDlg dialog;
        dialog.Question = u"Soll die markierte Dokumentversion \"V1\" aus der Datenbank entfernt "
                          "werden?"_s;
        DelDlgSeen seen;
        // The files box stays unticked because the replacement stands in for the record question.
        // The text is shown exactly as set, although the name is also passed to ExecuteOne.
        answerDeleteDialog(false, false, DelDlgClose::Yes, seen);
        QCOMPARE(dialog.ExecuteOne(u"V1"_s, QString()), mrYes);
        QCOMPARE(seen.text, dialog.Question);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below.
VX_TEST_MAIN_WIDGETS(TestDeleteFileDlg)
#include "tst_DeleteFileDlg.moc"
