/*
 * Runs SetFormStayOnTop on a form already on screen, on one not shown yet, and with no form given.
 * Once a native window exists the flag is read from its QWindow, not just from the QWidget,
 * because the two hold separate flags and one can change without the other.
 */
#include "foundation/widgets/FormStayOnTop.h"

#include "tests/support/WidgetTestMain.h"

#include <QMainWindow>
#include <QWindow>

using namespace Qt::StringLiterals;

// The stay-on-top flag reaches the shown window at once, without hiding,
// moving, sizing or activating it.
class TestFormStayOnTop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testShownFormStaysInPlace();
    void testFormNotYetShown();
    void testMainFormWhenNoneIsGiven();
};

void TestFormStayOnTop::testShownFormStaysInPlace() {
    QWidget other;
    other.show();
    QWidget form;
    form.setGeometry(40, 50, 300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The other window has to be active before the switch, or the later check could not tell that
    // the form was left inactive.
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    const QRect geometry = form.geometry();
    const WId native = form.winId();

    SetFormStayOnTop(&form, true);
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.isVisible());
    QCOMPARE(form.winId(), native); // the same native window, not a new one
    QCOMPARE(form.geometry(), geometry);
    QVERIFY(!form.isActiveWindow());

    SetFormStayOnTop(&form, false);
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.isVisible());
}

void TestFormStayOnTop::testFormNotYetShown() {
    QWidget form;
    SetFormStayOnTop(&form, true);
    QVERIFY(!form.isVisible());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestFormStayOnTop::testMainFormWhenNoneIsGiven() {
    QWidget dialog;
    QMainWindow main;
    // The dialog is created and shown first, so picking the first window would flag it instead of
    // the QMainWindow.
    dialog.show();
    main.show();
    SetFormStayOnTop(nullptr, true);
    QVERIFY(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

VX_TEST_MAIN_WIDGETS(TestFormStayOnTop)
#include "tst_FormStayOnTop.moc"
