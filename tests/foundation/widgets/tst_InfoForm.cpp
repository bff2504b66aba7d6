/*
 * Drives TInfoForm, a text window that can save, print and ask before closing, and checks its
 * widgets, the bytes it writes and the dialogs it raises. Message boxes and file pickers are
 * answered from vxtest::scriptedUi(): a test queues the answers before the action that needs them
 * and afterwards reads what was asked. Printing goes to PDF files through the replaceable
 * SelectPrinter callback. Much of the behaviour hangs on show(), which resets the saved state, so
 * whether text is set before or after it matters throughout.
 */
#include "foundation/widgets/InfoForm.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a missing file
// fails the comparison with expected content.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shown window whose text the user changed after it appeared.
void showChanged(TInfoForm& form, const QString& text) {
    // Text set before show() counts as the starting content. Only the second setPlainText, after
    // show(), makes the form changed and enables Save.
    form.InfoMemo->setPlainText(QStringLiteral("alt"));
    form.show();
    form.InfoMemo->setPlainText(text);
}

// Prints the window's text into a PDF file; the number of pages it got.
int printToPdf(TInfoForm& form, const QString& pdfPath) {
    // The path is captured by value because the callback stays in the form after this function has
    // returned. Returning true lets the printing go ahead.
    form.SelectPrinter = [pdfPath](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    };
    form.Print();
    // Counts the page objects in the PDF. The class [^s] leaves out the page tree node: "/Type
    // /Page" followed by a line break matches, "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    return int(QString::fromLatin1(fileContents(pdfPath)).count(page));
}

} // namespace

class TestInfoForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The script is shared by the test functions, so an answer left over from one test would
    // otherwise be used up by the next.
    void init() { vxtest::scriptedUi().clear(); }
    // A dialog that no test prepared for is counted and fails the test here, even if its own
    // checks passed.
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    void testNewWindowHasToolsAndDefaults() {
        TInfoForm form;
        QCOMPARE(form.objectName(), QString("InfoForm"));
        QVERIFY(form.FileName.isEmpty());
        QVERIFY(form.AskForSave);
        QVERIFY(!form.Saved);
        QCOMPARE(form.InfoMemo->objectName(), QString("InfoMemo"));
        QCOMPARE(form.BarManMain->objectName(), QString("BarManMain"));

        // Each entry pairs the action's object name with its text and then its tool tip. The two
        // differ for some buttons, for example "Speichern..." and "In Datei speichern".
        const QList<std::pair<const char*, std::pair<QString, QString>>> buttons = {
            {"dxBarBtnClose", {"Schließen", "Schließen"}},
            {"dxBarBtnOpen", {"Öffnen...", "Öffnen"}},
            {"dxBarBtnSave", {"Speichern...", "In Datei speichern"}},
            {"dxBarBtnPrint", {"Drucken...", "Drucken"}},
            {"dxBarBtnClear", {"Löschen", "Löschen"}},
            {"dxBarBtnHelp", {"Hilfe", "Hilfe"}},
        };
        for (const auto& [name, texts] : buttons) {
            auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->text(), texts.first);
            QCOMPARE(action->toolTip(), texts.second);
        }
    }

    void testSaveFollowsChangesAndShowing() {
        TInfoForm form;
        form.InfoMemo->setPlainText(QStringLiteral("vom Aufrufer gefüllt"));
        // Set to true so that the check after show() proves the reset; a new form already starts
        // with false.
        form.Saved = true;
        form.show();
        QVERIFY(!form.dxBarBtnSave->isEnabled());
        QVERIFY(!form.Saved);

        form.InfoMemo->insertPlainText(QStringLiteral("x"));
        QVERIFY(form.dxBarBtnSave->isEnabled());

        QTemporaryDir dir;
        // With a file name set, Save() writes straight to it and needs no queued picker answer.
        form.FileName = dir.filePath(QStringLiteral("a.txt"));
        form.Save();
        QVERIFY(form.Saved);
        QVERIFY(!form.dxBarBtnSave->isEnabled());

        // Clearing counts as a change: the save just before had disabled the button, and it must
        // come back.
        form.Clear();
        QVERIFY(form.InfoMemo->toPlainText().isEmpty());
        QVERIFY(form.dxBarBtnSave->isEnabled());
    }

    void testViewerKeepsSaveEnabledWhenShown() {
        TInfoForm form;
        // Without AskForSave the form is a viewer, and showing it leaves Save enabled although
        // nothing has changed since.
        form.AskForSave = false;
        form.InfoMemo->setPlainText(QStringLiteral("Protokoll"));
        form.show();
        QVERIFY(form.dxBarBtnSave->isEnabled());
    }

    void testSeparatorLine_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("dashes");
        QTest::newRow("ordinary") << 10 << 10;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("longest") << 255 << 255;
        // The length is clamped to 0 to 255: 300 gives 255 dashes and -4 gives none.
        QTest::newRow("longer than allowed") << 300 << 255;
        QTest::newRow("negative") << -4 << 0;
    }
    void testSeparatorLine() {
        QFETCH(int, length);
        QFETCH(int, dashes);
        TInfoForm form;
        form.InfoMemo->setPlainText(QStringLiteral("Zeile"));
        form.AddSeparatorLine(length);
        form.InfoMemo->appendPlainText(QStringLiteral("weiter"));
        // The dashes stand between two empty lines, and text appended later starts on its own
        // line. Length 0 still adds the line breaks, giving "Zeile", three empty lines and
        // "weiter".
        QCOMPARE(form.InfoMemo->toPlainText(),
                 QStringLiteral("Zeile\n\n%1\n\nweiter").arg(QString(dashes, '-')));
    }

    void testFileNameSavesWithoutDialog() {
        QTemporaryDir dir;
        TInfoForm form;
        form.FileName = dir.filePath(QStringLiteral("liste.txt"));
        form.InfoMemo->setPlainText(QStringLiteral("Größe\nzwei"));
        form.Save();
        QVERIFY(vxtest::scriptedUi().fileRequests().isEmpty());
        QVERIFY(form.Saved);
        // The file is UTF-8 without a byte order mark, and each line ends in CR LF, the last one
        // too. The literal is split after \x9f because the following "e" would otherwise be read
        // as another hex digit of the escape.
        QCOMPARE(fileContents(form.FileName), QByteArray("Gr\xc3\xb6\xc3\x9f"
                                                         "e\r\nzwei\r\n"));
    }

    void testSaveAsksForTextFile() {
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("gewählt.txt"));
        vxtest::scriptedUi().answerNextFiles({chosen});
        TInfoForm form;
        form.InfoMemo->setPlainText(QStringLiteral("Inhalt"));
        form.Save();

        QCOMPARE(vxtest::scriptedUi().fileRequests().size(), 1);
        const FileRequest& request = vxtest::scriptedUi().fileRequests().first();
        QCOMPARE(request.mode, FileRequest::SaveFile);
        QCOMPARE(request.caption, QString("Datei speichern"));
        QCOMPARE(request.filter, QString("Textdatei (*.txt)"));
        QCOMPARE(fileContents(chosen), QByteArray("Inhalt\r\n"));
        QVERIFY(form.Saved);
        // The picked path is used for this save only and is not taken over into FileName.
        QVERIFY(form.FileName.isEmpty());
    }

    void testCancelledSaveDialogSavesNothing() {
        // An empty list stands for a picker that the user cancelled.
        vxtest::scriptedUi().answerNextFiles({});
        TInfoForm form;
        showChanged(form, QStringLiteral("neu"));
        form.Save();
        QVERIFY(!form.Saved);
        QVERIFY(form.dxBarBtnSave->isEnabled());
    }

    void testFailedSaveReportsAndKeepsSaveEnabled() {
        QTemporaryDir dir;
        // A plain file takes the place of the folder, so opening a path below it fails whatever
        // rights the test runs with.
        const QString notAFolder = dir.filePath(QStringLiteral("datei"));
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        TInfoForm form;
        showChanged(form, QStringLiteral("neu"));
        form.FileName = notAFolder + QStringLiteral("/liste.txt");
        // Answers the one message that the failed save raises; its text has to name the file.
        vxtest::scriptedUi().answerNext(mrOk);
        form.Save();
        QVERIFY(!form.Saved);
        QVERIFY(form.dxBarBtnSave->isEnabled());
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        QVERIFY(vxtest::scriptedUi().shown().first().request.text.contains(form.FileName));
    }

    // How closing goes: the answer to "Änderungen speichern?" and the file picker's.
    void testCloseQuestion_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("askForSave");
        QTest::addColumn<int>("answer"); // mrNone: no question expected
        QTest::addColumn<bool>("pickFile");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("saved");
        // The values follow the column order: changed, askForSave, answer, pickFile, staysOpen,
        // saved.
        QTest::newRow("unchanged asks nothing")
            << false << true << mrNone << false << false << false;
        QTest::newRow("viewer asks nothing") << true << false << mrNone << false << false << false;
        QTest::newRow("yes saves and closes") << true << true << mrYes << true << false << true;
        // Yes followed by a cancelled picker writes nothing, so the window has to stay open or the
        // text would be lost.
        QTest::newRow("yes, dialog cancelled, stays open")
            << true << true << mrYes << false << true << false;
        QTest::newRow("no closes without saving")
            << true << true << mrNo << false << false << false;
        QTest::newRow("cancel stays open") << true << true << mrCancel << false << true << false;
    }
    void testCloseQuestion() {
        QFETCH(bool, changed);
        QFETCH(bool, askForSave);
        QFETCH(int, answer);
        QFETCH(bool, pickFile);
        QFETCH(bool, staysOpen);
        QFETCH(bool, saved);

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("text.txt"));
        TInfoForm form;
        form.AskForSave = askForSave;
        form.InfoMemo->setPlainText(QStringLiteral("alt"));
        form.show();
        if (changed)
            form.InfoMemo->setPlainText(QStringLiteral("neu"));
        if (answer != mrNone)
            vxtest::scriptedUi().answerNext(answer);
        // Only Yes leads on to the file picker. The form has no FileName here, so Save() must ask,
        // and the row decides between a file and a cancel.
        if (answer == mrYes)
            vxtest::scriptedUi().answerNextFiles(pickFile ? QStringList{target} : QStringList{});

        form.dxBarBtnClose->trigger();

        const auto& shown = vxtest::scriptedUi().shown();
        QCOMPARE(shown.size(), answer == mrNone ? 0 : 1);
        if (!shown.isEmpty()) {
            QCOMPARE(shown.first().request.text, QString("Änderungen speichern?"));
            QCOMPARE(shown.first().request.type, mtConfirmation);
            QCOMPARE(shown.first().request.buttons, mbYesNoCancel);
        }
        QCOMPARE(form.isVisible(), staysOpen);
        QCOMPARE(form.Saved, saved);
        // The flag and the disk must agree: a row that expects no save also expects no file.
        QCOMPARE(QFile::exists(target), saved);
        if (saved)
            QCOMPARE(fileContents(target), QByteArray("neu\r\n"));
    }

    void testEscapeAsksLikeTheCloseButton() {
        TInfoForm form;
        showChanged(form, QStringLiteral("neu"));
        // Cancel is the answer that keeps the window open, so a form still visible shows that
        // Escape did not bypass the question.
        vxtest::scriptedUi().answerNext(mrCancel);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        QVERIFY(form.isVisible());
    }

    void testMacroMonitorSitsBottomLeftOnTop() {
        TInfoForm form;
        form.ShowAsMacroMonitor();
        const QRect area = form.screen()->availableGeometry();

        QVERIFY(form.isVisible());
        QVERIFY(!form.isModal());
        QCOMPARE(form.windowTitle(), QString("Makro-Monitor"));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.BarManMain->isHidden());
        // The size is that of the area inside the frame, while the place is checked on the whole
        // frame. Both bottom() values are the last row inside their rectangle, so they compare
        // without an offset.
        QCOMPARE(form.size(), QSize(600, 200));
        QCOMPARE(form.frameGeometry().left(), area.left());
        QCOMPARE(form.frameGeometry().bottom(), area.bottom());
        // With this policy Qt emits customContextMenuRequested instead of opening the editor's
        // standard menu.
        QCOMPARE(form.InfoMemo->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void testMacroMonitorClosesWithoutQuestion() {
        TInfoForm form;
        form.ShowAsMacroMonitor();
        // Text changed after showing makes an ordinary form ask on closing; as a macro monitor it
        // must close silently.
        form.InfoMemo->appendPlainText(QStringLiteral("Makro gestartet"));
        form.close();
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
        QVERIFY(!form.isVisible());
    }

    void testHelpButtonOnlyWithHelpContext() {
        TInfoForm form;
        form.show();
        QVERIFY(!form.dxBarBtnHelp->isVisible());
        // The form is hidden and shown again because the help context set in between takes effect
        // on the button at the next showing.
        form.hide();

        // Starts at 0 so that 4711 can only come from the handler, called with the form's own
        // HelpContext.
        int opened = 0;
        form.OnHelp = [&opened](int helpContext) { opened = helpContext; };
        form.HelpContext = 4711;
        form.show();
        QVERIFY(form.dxBarBtnHelp->isVisible());
        form.dxBarBtnHelp->trigger();
        QCOMPARE(opened, 4711);
    }

    void testPrintGoesToChosenPrinter() {
        QTemporaryDir dir;
        TInfoForm form;
        form.InfoMemo->setPlainText(QStringLiteral("eine Zeile"));
        QCOMPARE(printToPdf(form, dir.filePath(QStringLiteral("kurz.pdf"))), 1);
        QVERIFY(fileContents(dir.filePath(QStringLiteral("kurz.pdf"))).startsWith("%PDF"));

        QStringList lines;
        // 400 lines are more than one page holds, so the second print with the same form has to
        // break pages.
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("Zeile %1").arg(i);
        form.InfoMemo->setPlainText(lines.join('\n'));
        QVERIFY(printToPdf(form, dir.filePath(QStringLiteral("lang.pdf"))) > 1);
    }

    void testCancelledPrintPrintsNothing() {
        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(QStringLiteral("nie.pdf"));
        TInfoForm form;
        form.InfoMemo->setPlainText(QStringLiteral("Text"));
        // The printer is fully set up before the refusal. A Print() that ignored the false result
        // would therefore leave a file at this path.
        form.SelectPrinter = [pdfPath](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            return false;
        };
        form.Print();
        QVERIFY(!QFile::exists(pdfPath));
    }

    void testPlaceIsKeptForNextWindow() {
        QRect frame;
        {
            // The first form is destroyed at the end of this block, so its place has to outlive
            // the object to reach the next one. The frame is copied out beforehand for the
            // comparison.
            TInfoForm form;
            form.show();
            form.setGeometry(50, 60, 500, 300);
            frame = form.frameGeometry();
        }
        TInfoForm next;
        next.show();
        QCOMPARE(next.frameGeometry(), frame);
    }

    void testSharedInstanceIsCreatedOnce() {
        TInfoForm& first = programWidgets().InfoForm();
        QCOMPARE(&programWidgets().InfoForm(), &first);
        QCOMPARE(first.objectName(), QString("InfoForm"));
        // Without a parent, no other QObject deletes the shared form along with its children.
        QVERIFY(!first.parent());
    }
};

VX_TEST_MAIN_WIDGETS(TestInfoForm)

#include "tst_InfoForm.moc"
