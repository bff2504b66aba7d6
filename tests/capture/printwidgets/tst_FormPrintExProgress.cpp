/*
 * Checks how the print progress window looks, how it shows a file's path, how it empties its
 * lines, and what its cancel button does for each answer to the question it asks. Each case builds
 * a form of its own, so what the cases share is the scripted user interface, which holds the
 * answers to give and the questions shown. It is emptied before each case. The path and cancel
 * cases run once per row of their data functions.
 */
#include "capture/printwidgets/FormPrintExProgress.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The print progress window, offscreen, its question answered by the
// scripted user interface.
class TestFormPrintExProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void testLook();
    void testFileLine_data();
    void testFileLine();
    void testClear();
    void testCancel_data();
    void testCancel();
};

void TestFormPrintExProgress::init() {
    // QtTest calls this before each data row too, so testCancel can count on exactly one recorded
    // question.
    vxtest::scriptedUi().clear();
}

void TestFormPrintExProgress::testLook() {
    TFormPrintExProgress form;
    QCOMPARE(form.windowTitle(), u"Drucken..."_s);
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(form.ButtonCancel->text(), u"Abbrechen"_s);
    QVERIFY(form.ProgressBar->isHidden());
    QCOMPARE(form.ProgressBar->maximum(), 100);
    form.setPrinterCaption(u"Etagendrucker"_s);
    QCOMPARE(form.windowTitle(), u"Drucken (Etagendrucker)..."_s);
}

void TestFormPrintExProgress::testFileLine_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short name") << u"/archiv/2024/brief.pdf"_s << false;
    // The name is 120 + 9 = 129 characters long, too wide for the label.
    QTest::newRow("long name") << u"/archiv/"_s + QString(120, 'x') + u"-Ende.pdf"_s << true;
}

void TestFormPrintExProgress::testFileLine() {
    QFETCH(QString, path);
    QFETCH(bool, shortened);
    TFormPrintExProgress form;
    form.setFile(path);
    // Index -1 takes what follows the last slash, "brief.pdf" in the first row. The label shows
    // this name, the tool tip the whole path.
    const QString name = path.section('/', -1);
    QCOMPARE(form.LabelFile->toolTip(), path);
    if (!shortened) {
        QCOMPARE(form.LabelFile->text(), name);
        return;
    }
    // Shortened in the middle: its start and its end are kept.
    const QString text = form.LabelFile->text();
    QVERIFY2(text.contains(QChar(0x2026)) && text.size() < name.size(), qPrintable(text));
    QVERIFY(text.startsWith(u"xxx"_s));
    QVERIFY(text.endsWith(u"-Ende.pdf"_s));
    // Measured in the label's own font against its minimum width, so the text fits without the
    // label growing.
    QVERIFY(form.LabelFile->fontMetrics().horizontalAdvance(text) <=
            form.LabelFile->minimumWidth());
}

void TestFormPrintExProgress::testClear() {
    TFormPrintExProgress form;
    form.LabelJob->setText(u"Drucke prn-Datei"_s);
    form.LabelStatus->setText(u"Warte"_s);
    form.LabelCounter->setText(u"Dokument 1 von 2, Kopie 1 von 1"_s);
    form.setFile(u"/archiv/brief.pdf"_s);
    form.clear();
    for (const QLabel* line : {form.LabelJob, form.LabelStatus, form.LabelFile, form.LabelCounter})
        QCOMPARE(line->text(), QString());
    QCOMPARE(form.LabelFile->toolTip(), QString());
}

void TestFormPrintExProgress::testCancel_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("Yes") << int(mrYes) << true;
    // No leaves the print running, and the button disabled all the same.
    QTest::newRow("No") << int(mrNo) << false;
}

void TestFormPrintExProgress::testCancel() {
    QFETCH(int, answer);
    QFETCH(bool, cancelled);
    TFormPrintExProgress form;
    // Set beforehand, so that the check after showProgress() proves a reset and not just the
    // starting value.
    form.setCancelled(true);
    form.showProgress();
    QVERIFY(form.isVisible());
    // Showing clears the flag and enables the button.
    QVERIFY(!form.cancelled());
    QVERIFY(form.ButtonCancel->isEnabled());
    // Must be queued before the click, because the question is asked and answered while click()
    // runs.
    vxtest::scriptedUi().answerNext(answer);
    form.ButtonCancel->click();
    QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
    const MessageRequest& request = vxtest::scriptedUi().shown().first().request;
    QCOMPARE(request.text, u"Sollen alle anstehenden Druckaufträge abgebrochen werden?"_s);
    QCOMPARE(request.type, mtConfirmation);
    QCOMPARE(request.buttons, mbYesNo);
    QCOMPARE(form.cancelled(), cancelled);
    QVERIFY(!form.ButtonCancel->isEnabled());
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Showing it again while visible changes nothing; hidden and shown again
    // it starts afresh.
    form.showProgress();
    // Still disabled after either answer, so the second call did not repeat the reset.
    QVERIFY(!form.ButtonCancel->isEnabled());
    form.hide();
    form.showProgress();
    QVERIFY(form.ButtonCancel->isEnabled());
    QVERIFY(!form.cancelled());
}

VX_TEST_MAIN_WIDGETS(TestFormPrintExProgress)
#include "tst_FormPrintExProgress.moc"
