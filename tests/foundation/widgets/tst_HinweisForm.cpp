/*
 * Shows THinweisForm for either of its two operations and checks the texts, the visible controls
 * and the modal result. The show methods return at once, so the tests act as the caller does: they
 * start an operation, let the user cancel, and read ModalResult while the window is still open. A
 * further check covers the instance that programWidgets() hands out.
 */
#include "foundation/widgets/HinweisForm.h"

#include "foundation/widgets/ProgramWidgets.h"
#include "tests/support/WidgetTestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

// The busy window: what each operation shows, and Cancel as a result the
// caller polls while the window stays.
class TestHinweisForm : public QObject {
    Q_OBJECT
private:
    // Lets a data row name the show method to call, since the two methods differ in name and
    // parameters.
    enum class Operation { FileListSearch, DdeConnect };

    static void show(THinweisForm& form, Operation operation) {
        if (operation == Operation::FileListSearch)
            form.ShowFileListSearch(QStringLiteral("/srv/Zeichnungen"));
        else
            form.ShowDdeConnect();
    }

private Q_SLOTS:
    void testOperations_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        // The folder has to match the one passed in show(), because the window puts it in quotes
        // into its text.
        QTest::newRow("file list search") << Operation::FileListSearch << "Erstelle Dateiliste..."
                                          << "suche in \"/srv/Zeichnungen\"";
        QTest::newRow("connection") << Operation::DdeConnect << "Beschäftigt..."
                                    << "DDE-Verbindung aufbauen...";
    }
    void testOperations() {
        QFETCH(Operation, operation);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        THinweisForm form;
        QVERIFY(form.BtnCancel()->isHidden());
        QVERIFY(form.LabelPleaseWait()->isHidden());
        show(form, operation);
        QVERIFY(form.isVisible());
        // A modal window would block input to the caller's other windows while the operation runs.
        QVERIFY(!form.isModal());
        QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(form.HinweisLabel()->text(), text);
        QCOMPARE(form.LabelPleaseWait()->text(), QStringLiteral("bitte warten"));
        QVERIFY(form.LabelPleaseWait()->isVisible());
        QVERIFY(form.findChild<QProgressBar*>(QStringLiteral("Animate"))->isVisible());
        QVERIFY(form.BtnCancel()->isVisible());
        // This is the value a poll reads until the user cancels.
        QCOMPARE(form.ModalResult(), mrNone);
    }

    // Cancel, by the button or by Escape, leaves the window open for the
    // caller's next poll; the next showing starts without it.
    void testCancelIsPolled_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("button") << false;
        QTest::newRow("Escape") << true;
    }
    void testCancelIsPolled() {
        QFETCH(bool, escape);
        THinweisForm form;
        form.ShowFileListSearch(QStringLiteral("/tmp"));
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(form.BtnCancel(), Qt::LeftButton);
        QCOMPARE(form.ModalResult(), mrCancel);
        QVERIFY(form.isVisible());
        // The same object is closed and shown again for the other operation. If mrCancel survived
        // this, the new operation would look cancelled at its first poll.
        form.close();
        form.ShowDdeConnect();
        QCOMPARE(form.ModalResult(), mrNone);
    }

    // One window for the run.
    void testProgramWide() {
        THinweisForm& form = programWidgets().HinweisForm();
        // Comparing addresses proves that the second call returned the same object and not an
        // equal one.
        QCOMPARE(&programWidgets().HinweisForm(), &form);
        QCOMPARE(form.objectName(), QStringLiteral("HinweisForm"));
    }
};

VX_TEST_MAIN_WIDGETS(TestHinweisForm)
#include "tst_HinweisForm.moc"
