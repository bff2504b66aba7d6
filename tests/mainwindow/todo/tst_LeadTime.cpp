/*
 * Checks the conversion between a lead time as text and a reminder time in both directions.
 * ParseLeadTime reads the text and ReminderTime subtracts the result from the due date;
 * LeadTimeText makes text from a number of minutes or from the two dates. Most tests are tables of
 * input and expected result that share no state. The last two join the directions and take them
 * across a change of daylight-saving time.
 */
#include "mainwindow/todo/LeadTime.h"

#include "platform/core/Exception.h"
#include "tests/support/WidgetTestMain.h"

#include <QTimeZone>

// The lead time of a reminder: the editor's box text read into a reminder
// time, and the box text made from a to-do's date and reminder time.
class TestLeadTime : public QObject {
    Q_OBJECT

    static QDateTime at(int Day, int Hour, int Minute = 0) {
        // A day in March 2026 in the machine's local time, with no zone given. The daylight-saving
        // tests build their dates with an explicit zone instead.
        return {QDate(2026, 3, Day), QTime(Hour, Minute)};
    }
    // Times of a zone that changes to daylight-saving time on 29 March 2026
    // and back on 25 October 2026.
    static QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

private Q_SLOTS:
    void testReminderTimeFromBoxText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("hintDate");
        // Empty when the parsed lead time has to report itself as empty; its BoxText is then not
        // compared.
        QTest::addColumn<QString>("boxText");
        // The to-do is due on 27 March 2026 at 10:00.
        QTest::newRow("bare number") << "45" << at(27, 9, 15) << "45 Minute(n)";
        QTest::newRow("bare number with blanks") << " 45 " << at(27, 9, 15) << "45 Minute(n)";
        // A zero is an entry, not an empty box: the reminder falls on the due date itself, and the
        // text still gets its unit.
        QTest::newRow("bare zero") << "0" << at(27, 10) << "0 Minute(n)";
        // 10:00 less 5 minutes is 9:55. Text that has a unit is kept as typed; a bare number is
        // given one.
        QTest::newRow("minutes") << "5 Minuten" << at(27, 9, 55) << "5 Minuten";
        // Upper and lower case of the unit do not matter, and the short form "min" is known too.
        QTest::newRow("minutes upper case") << "30 MIN" << at(27, 9, 30) << "30 MIN";
        QTest::newRow("one hour") << "1 Stunde" << at(27, 9) << "1 Stunde";
        QTest::newRow("hours") << "5 Stunden" << at(27, 5) << "5 Stunden";
        QTest::newRow("one day") << "1 Tag" << at(26, 10) << "1 Tag";
        QTest::newRow("days") << "2 Tage" << at(25, 10) << "2 Tage";
        QTest::newRow("one week") << "1 Woche" << at(20, 10) << "1 Woche";
        QTest::newRow("weeks") << "2 Wochen" << at(13, 10) << "2 Wochen";
        // Gives the same reminder time as "0", but as an empty lead time.
        QTest::newRow("empty") << "" << at(27, 10) << "";
        // With a unit a negative count is accepted and puts the reminder after the due date: 27
        // March plus one day is 28 March. A bare negative number is rejected, as the next test
        // shows.
        QTest::newRow("negative count with unit") << "-1 Tag" << at(28, 10) << "-1 Tag";
    }
    void testReminderTimeFromBoxText() {
        QFETCH(QString, text);
        QFETCH(QDateTime, hintDate);
        QFETCH(QString, boxText);
        const LeadTime lead = ParseLeadTime(text);
        QCOMPARE(lead.Empty, boxText.isEmpty());
        if (!lead.Empty)
            QCOMPARE(lead.BoxText, boxText);
        QCOMPARE(ReminderTime(at(27, 10), lead), hintDate);
    }

    void testInvalidBoxTextIsRejected_data() {
        QTest::addColumn<QString>("text");
        // The blank between number and unit is required.
        QTest::newRow("unit without blank") << "45min";
        QTest::newRow("no number") << "bald";
        // Blanks are not treated like the empty text, which is accepted.
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("unit without number") << "tag";
        QTest::newRow("negative bare number") << "-5";
        QTest::newRow("fraction") << "1,5 stunden";
        QTest::newRow("unknown unit") << "5 jahre";
        // The number is beyond the range of a 32-bit integer, so it must be refused and not
        // wrapped.
        QTest::newRow("number too large") << "99999999999 min";
    }
    void testInvalidBoxTextIsRejected() {
        QFETCH(QString, text);
        try {
            ParseLeadTime(text);
            // Ends the test function when nothing was thrown.
            QFAIL("accepted");
        } catch (const Exception& error) {
            // The message quotes the text exactly as entered, blanks included.
            QCOMPARE(error.message(),
                     QStringLiteral("\"%1\" ist keine gültige Zeitangabe.").arg(text));
        }
    }

    void testBoxTextFromMinutes_data() {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 Minuten";
        QTest::newRow("one minute") << qint64(1) << "1 Minute";
        QTest::newRow("minus one minute") << qint64(-1) << "-1 Minute";
        // 90 is no whole number of hours, so it stays in minutes, while 60 below reads as an hour.
        QTest::newRow("minutes") << qint64(90) << "90 Minuten";
        QTest::newRow("last minutes") << qint64(170) << "170 Minuten";
        QTest::newRow("one hour") << qint64(60) << "1 Stunde";
        QTest::newRow("exact hours") << qint64(180) << "3 Stunden";
        // 200 minutes are 3 hours and 20 minutes and give 4. Even a single minute over, as in the
        // next row, counts as a further hour.
        QTest::newRow("hours rounded up") << qint64(200) << "4 Stunden";
        QTest::newRow("first rounded hours") << qint64(181) << "4 Stunden";
        QTest::newRow("one day") << qint64(1440) << "1 Tag";
        QTest::newRow("exact days") << qint64(4320) << "3 Tage";
        // 5000 minutes are 3 days and 680 minutes and round up to 4 days. A single minute over
        // three days is dropped, unlike a single minute over three hours.
        QTest::newRow("days rounded up") << qint64(5000) << "4 Tage";
        QTest::newRow("a minute over days") << qint64(4321) << "3 Tage";
        QTest::newRow("one week") << qint64(10080) << "1 Woche";
        QTest::newRow("weeks") << qint64(20160) << "2 Wochen";
        // As with days, the one minute over is dropped.
        QTest::newRow("a minute over a week") << qint64(10081) << "1 Woche";
    }
    void testBoxTextFromMinutes() {
        QFETCH(qint64, minutes);
        QFETCH(QString, text);
        QCOMPARE(LeadTimeText(minutes), text);
    }

    void testBoxTextFromDates_data() {
        QTest::addColumn<QDateTime>("todoDate");
        QTest::addColumn<QDateTime>("hintDate");
        QTest::addColumn<QString>("text");
        QTest::newRow("a day before") << at(27, 10) << at(26, 10) << "1 Tag";
        QTest::newRow("at the date") << at(27, 10) << at(27, 10) << "0 Minuten";
        // A reminder after the date gives no text here, although the overload that takes minutes
        // writes -1 as "-1 Minute".
        QTest::newRow("after the date") << at(27, 10) << at(27, 10, 1) << "";
        // From 8:30:25 to 10:00 are 89 minutes and 35 seconds, which round to 90.
        QTest::newRow("rounded to minutes")
            << at(27, 10) << QDateTime(QDate(2026, 3, 27), QTime(8, 30, 25)) << "90 Minuten";
        // A missing time on either side counts as no lead, not as an error.
        QTest::newRow("no reminder time") << at(27, 10) << QDateTime() << "0 Minuten";
        QTest::newRow("no date") << QDateTime() << at(27, 10) << "0 Minuten";
    }
    void testBoxTextFromDates() {
        QFETCH(QDateTime, todoDate);
        QFETCH(QDateTime, hintDate);
        QFETCH(QString, text);
        QCOMPARE(LeadTimeText(todoDate, hintDate), text);
    }

    // Across a change of daylight-saving time days keep their clock time, and
    // the box reads what was entered.
    void testDaylightSavingKeepsClockTime_data() {
        QTest::addColumn<QDateTime>("todoDate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("hintDate");
        QTest::addColumn<QString>("readBack");
        const QTimeZone zone = berlin();
        const auto spring = [&](int Day, int Hour) {
            return QDateTime(QDate(2026, 3, Day), QTime(Hour, 0), zone);
        };
        const auto autumn = [&](int Day, int Hour) {
            return QDateTime(QDate(2026, 10, Day), QTime(Hour, 0), zone);
        };
        // Only 23 hours pass between these two noons, as the clocks go forward on the 29th. It
        // must still read as a day.
        QTest::newRow("day into summer time")
            << spring(29, 12) << "1 Tag" << spring(28, 12) << "1 Tag";
        // Hours keep the clock time as well: 24 of them lead to noon of the day before, and they
        // read back as a day.
        QTest::newRow("hours into summer time")
            << spring(29, 12) << "24 Stunden" << spring(28, 12) << "1 Tag";
        QTest::newRow("week into summer time")
            << spring(30, 12) << "1 Woche" << spring(23, 12) << "1 Woche";
        // The clocks go back on the 25th, so 25 hours pass between these noons.
        QTest::newRow("day out of summer time")
            << autumn(25, 12) << "1 Tag" << autumn(24, 12) << "1 Tag";
        QTest::newRow("days out of summer time")
            << autumn(26, 9) << "2 Tage" << autumn(24, 9) << "2 Tage";
    }
    void testDaylightSavingKeepsClockTime() {
        QFETCH(QDateTime, todoDate);
        QFETCH(QString, text);
        QFETCH(QDateTime, hintDate);
        QFETCH(QString, readBack);
        // Without zone data the rows hold no usable dates, so the test is skipped before it
        // compares them.
        if (!berlin().isValid())
            QSKIP("no zone data for Europe/Berlin");
        // Makes sure the row really crosses a change: the offset is two hours in summer and one in
        // winter.
        QVERIFY(todoDate.offsetFromUtc() != hintDate.offsetFromUtc());
        const QDateTime reminder = ReminderTime(todoDate, ParseLeadTime(text));
        // Date, time and zone are compared one by one, because == on two QDateTimes compares the
        // moment and would not notice a different zone.
        QCOMPARE(reminder.date(), hintDate.date());
        QCOMPARE(reminder.time(), hintDate.time());
        QCOMPARE(reminder.timeZone(), todoDate.timeZone());
        QCOMPARE(LeadTimeText(todoDate, hintDate), readBack);
    }

    // Every item of the box reads back as itself, also across a change of
    // daylight-saving time.
    void testBoxItemsReadBack_data() {
        QTest::addColumn<QString>("item");
        for (const char* item : {"0 Minuten", "5 Minuten", "10 Minuten", "30 Minuten", "1 Stunde",
                                 "2 Stunden", "5 Stunden", "1 Tag", "2 Tage", "5 Tage", "1 Woche"})
            QTest::newRow(item) << QString::fromUtf8(item);
    }
    void testBoxItemsReadBack() {
        QFETCH(QString, item);
        if (!berlin().isValid())
            QSKIP("no zone data for Europe/Berlin");
        // Two days after the change of 29 March. "2 Tage" leads to 1:30 on the 29th, before the
        // clocks go forward at 2:00, so that item and the longer ones cross the change. The
        // shorter ones stay in summer time.
        const QDateTime todoDate(QDate(2026, 3, 31), QTime(1, 30), berlin());
        QCOMPARE(LeadTimeText(todoDate, ReminderTime(todoDate, ParseLeadTime(item))), item);
    }
};

VX_TEST_MAIN_WIDGETS(TestLeadTime)
#include "tst_LeadTime.moc"
