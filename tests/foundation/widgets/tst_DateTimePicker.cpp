#include "foundation/widgets/DateTimePicker.h"

#include "tests/support/WidgetTestMain.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QSignalSpy>
#include <QTest>

// The date-time picker of the search panels. Its calendar is made on first
// use; it must still drop down with ISO week numbers and tell DropDown.
class TestDateTimePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testCalendarDropsDownWithWeekNumbers();
    void testCalendarOfAnOpenedPicker();
    void testTimeKindHasNoCalendar();
};

namespace {

// The arrow at the editor's right end drops the calendar down (Qt's date
// editor has no key for it).
void clickArrow(QDateTimeEdit& edit) {
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 6, edit.height() / 2));
}

} // namespace

void TestDateTimePicker::testCalendarDropsDownWithWeekNumbers() {
    TDateTimePicker picker(TDateTimePicker::dtkDate);
    picker.SetShowCheckbox(true);
    picker.resize(200, 24);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.Editor()->setFocus();
    const QSignalSpy dropped(&picker, &TDateTimePicker::DropDown);

    clickArrow(*picker.Editor());

    QCOMPARE(dropped.count(), 1);
    QCalendarWidget* calendar = picker.Calendar();
    QCOMPARE(calendar, picker.Editor()->calendarWidget());
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
}

// A calendar asked for before any drop-down is the one that drops down, and
// it is set up once.
void TestDateTimePicker::testCalendarOfAnOpenedPicker() {
    TDateTimePicker picker(TDateTimePicker::dtkDate);
    QCalendarWidget* calendar = picker.Calendar();
    QVERIFY(calendar);
    QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    QCOMPARE(picker.Calendar(), calendar);
    picker.resize(200, 24);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    const QSignalSpy dropped(&picker, &TDateTimePicker::DropDown);
    clickArrow(*picker.Editor());
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(picker.Editor()->calendarWidget(), calendar);
}

void TestDateTimePicker::testTimeKindHasNoCalendar() {
    TDateTimePicker picker(TDateTimePicker::dtkTime);
    QVERIFY(!picker.Calendar());
    QVERIFY(!picker.Editor()->calendarPopup());
}

VX_TEST_MAIN_WIDGETS(TestDateTimePicker)
#include "tst_DateTimePicker.moc"
