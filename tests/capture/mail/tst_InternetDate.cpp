/*
 * Feeds date texts, zone names and calendar questions to the mail date functions and compares the
 * answers with fixed values or with Python's. The strict reader, ParseInternetDateTime, is tested
 * first with texts it takes and then with texts it refuses by an exception, where
 * InternetDateTimeDef returns a fallback instead. The helpers for zone offsets, daylight time and
 * weekdays have tables of their own. ReadMailDate comes last, because it tries the strict form,
 * then looser ones, and finally falls back to the given current time.
 */
#include "capture/mail/InternetDate.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

// Mail dates as moments in a time zone: the RFC 822 reader, its zones and
// years, the tz database's local time, and the lenient readings of other
// forms. Python's email.utils in the same zone is the oracle.

namespace {

const QTimeZone kUtc(QTimeZone::utc());

// Expected values are written as UTC moments, so the offset in a row's text has to be subtracted
// by hand: 10:30 +0100 is utc(..., 9, 30).
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The texts that Python reads in the zone of TZ, each with its local time.
const char* const kPythonDates = R"PY(
import json, sys
from email.utils import parsedate_to_datetime
texts = json.loads(sys.argv[1])
print(json.dumps([parsedate_to_datetime(t).astimezone().strftime("%Y-%m-%dT%H:%M:%S")
                  for t in texts]))
)PY";

// Several texts lie right at a switch of the clocks. Berlin changes at 01:00 UTC on 27 March and
// 30 October 2005, so each of these days has a text one second before and one at the switch.
// Sydney leaves daylight time at 16:00 UTC on 1 April 2023 and enters it at 16:00 UTC on 30
// September. The two-digit years 05 and 99 must come out as 2005 and 1999.
const QStringList kOracleTexts{
    "Mon, 15 Mar 2005 10:30:00 +0100",
    "15 Mar 2005 10:30 +0100",
    "Sun, 27 Mar 2005 00:59:59 +0000",
    "Sun, 27 Mar 2005 01:00:00 +0000",
    "Sun, 30 Oct 2005 00:59:59 GMT",
    "Sun, 30 Oct 2005 01:00:00 GMT",
    "Sat, 01 Jan 2022 12:00:00 -0800",
    "Wed, 15 Jul 2020 10:00:00 EDT",
    "Sun, 02 Apr 2023 02:30:00 +1100",
    "Sat, 01 Apr 2023 15:59:59 +0000",
    "Sat, 30 Sep 2023 16:00:00 +0000",
    "Tue, 31 Dec 2024 23:30:00 -0130",
    "1 Jan 05 00:00 +0000",
    "31 Dec 99 23:59:59 +0000",
    "1 Jan 1900 12:00 +0000",
    "1 Jun 2005 12:00 +0000",
};

} // namespace

// QDateTime's comparison looks at the moment and not at the zone: 10:30 in Berlin on 15 March 2005
// equals 09:30 UTC. Tests for which the zone matters therefore compare the zone, the offset or the
// text as well.
class TestInternetDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseInternetDateTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // 15 March 2005 was a Tuesday, so this row also shows that the weekday word is not checked
        // against the date.
        QTest::newRow("weekday and seconds")
            << "Mon, 15 Mar 2005 10:30:00 +0100" << utc(2005, 3, 15, 9, 30);
        QTest::newRow("no weekday, no seconds")
            << "15 Mar 2005 10:30 +0100" << utc(2005, 3, 15, 9, 30);
        QTest::newRow("GMT") << "15 Mar 2005 10:30 GMT" << utc(2005, 3, 15, 10, 30);
        QTest::newRow("no zone is UTC") << "15 Mar 2005 10:30" << utc(2005, 3, 15, 10, 30);
        // CET is not among the known zone names, so the offset is 0 and 10:30 stays 10:30 instead
        // of becoming 09:30.
        QTest::newRow("unknown zone is UTC") << "15 Mar 2005 10:30 CET" << utc(2005, 3, 15, 10, 30);
        QTest::newRow("zone name in lower case")
            << "15 mar 2005 10:30 est" << utc(2005, 3, 15, 15, 30);
        // The minus sign covers the minutes too: 10:30 plus 5 hours 30 is 16:00 UTC.
        QTest::newRow("negative with minutes")
            << "15 Mar 2005 10:30 -0530" << utc(2005, 3, 15, 16, 0);
        QTest::newRow("comment after the zone")
            << "15 Mar 2005 10:30:00 +0100 (CET)" << utc(2005, 3, 15, 9, 30);
        // Y stands for +12 hours, so 12:00 becomes 00:00 of the same day.
        QTest::newRow("military Y") << "15 Mar 2005 12:00 Y" << utc(2005, 3, 15, 0, 0);
        // Two-digit years up to 50 belong to the 2000s and those from 51 to the 1900s. The year
        // 105 is counted from 1900 and gives 2005, while four digits are taken as they are.
        QTest::newRow("year 05") << "1 Jan 05 00:00 +0000" << utc(2005, 1, 1, 0, 0);
        QTest::newRow("year 50") << "1 Jan 50 00:00 +0000" << utc(2050, 1, 1, 0, 0);
        QTest::newRow("year 51") << "1 Jan 51 00:00 +0000" << utc(1951, 1, 1, 0, 0);
        QTest::newRow("year 99") << "1 Jan 99 00:00 +0000" << utc(1999, 1, 1, 0, 0);
        QTest::newRow("year 105") << "1 Jan 105 00:00 +0000" << utc(2005, 1, 1, 0, 0);
        QTest::newRow("year 1900 stays") << "1 Jan 1900 00:00 +0000" << utc(1900, 1, 1, 0, 0);
        QTest::newRow("year 2005 stays") << "1 Jan 2005 00:00 +0000" << utc(2005, 1, 1, 0, 0);
        QTest::newRow("blanks and tabs around")
            << "\t 15  Mar 2005\t10:30 +0100 " << utc(2005, 3, 15, 9, 30);
        QTest::newRow("leap day") << "29 Feb 2024 10:30 +0000" << utc(2024, 2, 29, 10, 30);
    }
    void parseInternetDateTime() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime result = ParseInternetDateTime(text, kUtc);
        QCOMPARE(result, expected);
        // The comparison above would also hold for the same moment in another zone, so the zone is
        // checked by itself.
        QCOMPARE(result.timeZone(), kUtc);
    }

    void parseInternetDateTime_failures_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("day missing after the comma") << "Mon,";
        QTest::newRow("day 32") << "32 Mar 2005 10:30 +0100";
        QTest::newRow("29 Feb of a common year") << "29 Feb 2005 10:30 +0100";
        QTest::newRow("unknown month") << "15 Foo 2005 10:30 +0100";
        QTest::newRow("hour 25") << "15 Mar 2005 25:30 +0100";
        QTest::newRow("decimal minute") << "15 Mar 2005 10:30.5 +0100";
        QTest::newRow("no minute") << "15 Mar 2005 10 +0100";
        QTest::newRow("word for the year") << "15 Mar abc 10:30";
        QTest::newRow("zone that is no number") << "15 Mar 2005 10:30 +01x0";
        QTest::newRow("negative year") << "15 Mar -5 10:30";
        // The strict reader refuses this form; ReadMailDate accepts it, as its own table shows.
        QTest::newRow("the program's own form") << "15.03.2005 10:30:00";
    }
    void parseInternetDateTime_failures() {
        QFETCH(QString, text);
        try {
            ParseInternetDateTime(text, kUtc);
            QFAIL("no exception");
        } catch (const EInternetDateTime& e) {
            // The message quotes the whole text as it was passed in, also when it is empty.
            QCOMPARE(e.message(),
                     "\"" + text + "\" is no valid Date Time representation according to RFC 822.");
        }
        const QDateTime fallback = utc(2001, 2, 3, 4, 5);
        // The same text through the variant that does not throw: the fallback comes back as the
        // result.
        QCOMPARE(InternetDateTimeDef(text, fallback, kUtc), fallback);
    }

    // The local time of the tz database against Python's, in a zone north and
    // a zone south of the equator (whose daylight time spans the new year).
    void parseInternetDateTime_againstPython_data() {
        QTest::addColumn<QString>("zone");
        QTest::newRow("Europe/Berlin") << "Europe/Berlin";
        QTest::newRow("Australia/Sydney") << "Australia/Sydney";
    }
    void parseInternetDateTime_againstPython() {
        QFETCH(QString, zone);
        VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("python3")), "python3 is missing");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TZ is set for the Python process alone. astimezone() without an argument converts to the
        // zone named there.
        environment.insert(QStringLiteral("TZ"), zone);
        // The texts travel as one JSON argument and the answers come back as a JSON array in the
        // same order, so they can be compared by index.
        const QString texts =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(kOracleTexts)).toJson());
        const QString out = vxtest::runTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kPythonDates), texts}, environment);
        const QJsonArray expected = QJsonDocument::fromJson(out.toUtf8()).array();
        // Output that is no JSON array parses to an empty one; this check stops the test before
        // the loop reads past its end.
        QCOMPARE(expected.size(), kOracleTexts.size());
        const QTimeZone local(zone.toUtf8());
        QVERIFY(local.isValid());
        // The system's zone follows TZ as the program's does.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        // The old value alone is not enough to restore the state: a TZ that was not set has to be
        // removed again, not left behind as an empty value.
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", zone.toUtf8());
        const QTimeZone system = QTimeZone::systemTimeZone();
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        // Compared after TZ is restored, because a failing QCOMPARE returns at once and would
        // leave the changed zone to the tests that follow.
        QCOMPARE(system.id(), local.id());
        for (qsizetype i = 0; i < kOracleTexts.size(); ++i) {
            const QDateTime result = ParseInternetDateTime(kOracleTexts[i], local);
            // The text of a zoned time may end in an offset, which Python's format leaves out. The
            // first 19 characters are the date and time, as in 2005-03-15T10:30:00.
            QCOMPARE(result.toString(Qt::ISODate).left(19), expected[i].toString());
        }
    }

    void zoneOffsets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minutes");
        // The table holds hours and the function returns minutes, so EST is -5 * 60 = -300. Letter
        // case does not matter, as "pdt" shows. CET, the empty name and B give 0 like UTC. The
        // empty name needs a row title of its own.
        for (const auto& [name, hours] :
             std::initializer_list<std::pair<const char*, int>>{{"UT", 0},
                                                                {"GMT", 0},
                                                                {"EST", -5},
                                                                {"EDT", -4},
                                                                {"CST", -6},
                                                                {"CDT", -5},
                                                                {"MST", -7},
                                                                {"MDT", -6},
                                                                {"PST", -8},
                                                                {"PDT", -7},
                                                                {"Z", 0},
                                                                {"A", -1},
                                                                {"M", -12},
                                                                {"N", 1},
                                                                {"Y", 12},
                                                                {"pdt", -7},
                                                                {"CET", 0},
                                                                {"", 0},
                                                                {"B", 0}})
            QTest::newRow(*name ? name : "empty") << QString::fromLatin1(name) << hours * 60;
    }
    void zoneOffsets() {
        QFETCH(QString, name);
        QFETCH(int, minutes);
        QCOMPARE(ZoneOffsetFromName(name), minutes);
    }

    // The number is read as hours times 100 plus minutes, not as a count of minutes: 1345 is 13 *
    // 60 + 45 = 825. A negative sign applies to both parts, so -530 is -(5 * 60 + 30) = -330.
    void zoneOffsetFromNumber() {
        QCOMPARE(ZoneOffsetFromNumber(100), 60);
        QCOMPARE(ZoneOffsetFromNumber(-530), -330);
        QCOMPARE(ZoneOffsetFromNumber(1345), 825);
        QCOMPARE(ZoneOffsetFromNumber(0), 0);
    }

    // Bias and daylight time from the tz database for the moment itself,
    // also where daylight time spans the turn of the year.
    void localTimeBias_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("moment");
        // The bias is what must be added to local time to get UTC, so zones east of Greenwich have
        // negative values: Berlin is -60 in winter and -120 in summer.
        QTest::addColumn<int>("bias");
        QTest::addColumn<bool>("daylight");
        QTest::newRow("Berlin winter")
            << QByteArray("Europe/Berlin") << utc(2005, 1, 15, 12, 0) << -60 << false;
        // This row and the next are one second apart, on both sides of the switch at 01:00 UTC.
        QTest::newRow("Berlin before the switch")
            << QByteArray("Europe/Berlin") << utc(2005, 3, 27, 0, 59, 59) << -60 << false;
        QTest::newRow("Berlin after the switch")
            << QByteArray("Europe/Berlin") << utc(2005, 3, 27, 1, 0) << -120 << true;
        QTest::newRow("Sydney January")
            << QByteArray("Australia/Sydney") << utc(2023, 1, 15, 0, 0) << -660 << true;
        QTest::newRow("Sydney July")
            << QByteArray("Australia/Sydney") << utc(2023, 7, 15, 0, 0) << -600 << false;
        QTest::newRow("UTC") << QByteArray("UTC") << utc(2023, 7, 15, 0, 0) << 0 << false;
    }
    void localTimeBias() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, moment);
        QFETCH(int, bias);
        QFETCH(bool, daylight);
        const QTimeZone local(zone);
        QCOMPARE(LocalTimeBias(moment, local), bias);
        QCOMPARE(IsDaylightTime(local, moment), daylight);
        const QDateTime converted = UtcToLocalDateTime(moment, local);
        QCOMPARE(converted, moment);
        // Checks the bias against the converted clock time: UTC minus the bias is local time. For
        // Berlin in winter, 12:00 minus -60 minutes is 13:00. Just the times of day are compared.
        QCOMPARE(converted.toOffsetFromUtc(0).addSecs(-bias * 60).time(), converted.time());
    }

    // Weekdays count from 1 for Sunday to 7 for Saturday. An n beyond the last such weekday gives
    // the last one: March 2005 has four Sundays, so n = 5 gives the 27th.
    void nthWeekdayOfMonth_data() {
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("last Sunday of March 2005") << 1 << 5 << 3 << 2005 << QDate(2005, 3, 27);
        QTest::newRow("first Sunday of October 2023") << 1 << 1 << 10 << 2023 << QDate(2023, 10, 1);
        QTest::newRow("second Tuesday") << 3 << 2 << 10 << 2023 << QDate(2023, 10, 10);
        // October 2023 has Tuesdays on the 3rd, 10th, 17th, 24th and 31st, so here n = 5 is a real
        // fifth one.
        QTest::newRow("fifth Tuesday exists") << 3 << 5 << 10 << 2023 << QDate(2023, 10, 31);
        QTest::newRow("Saturday, fourth is last") << 7 << 5 << 2 << 2023 << QDate(2023, 2, 25);
        QTest::newRow("n past the month") << 7 << 9 << 2 << 2023 << QDate(2023, 2, 25);
        QTest::newRow("leap February Thursday") << 5 << 5 << 2 << 2024 << QDate(2024, 2, 29);
        // An n below 1, or a weekday or month out of range, gives a null date instead of the
        // nearest valid one.
        QTest::newRow("n 0") << 1 << 0 << 3 << 2005 << QDate();
        QTest::newRow("weekday 8") << 8 << 1 << 3 << 2005 << QDate();
        QTest::newRow("month 13") << 1 << 1 << 13 << 2005 << QDate();
    }
    void nthWeekdayOfMonth() {
        QFETCH(int, weekday);
        QFETCH(int, n);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QDate, expected);
        QCOMPARE(NthWeekdayOfMonth(weekday, n, month, year), expected);
    }

    // The importer's date: RFC 822 first, then the lenient readings, then now.
    void readMailDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QTimeZone berlin("Europe/Berlin");
        const auto local = [&berlin](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), berlin);
        };
        // Must stay equal to the value in readMailDate below, since the rows without a readable
        // date expect exactly this moment.
        const QDateTime now = utc(2026, 1, 2, 3, 4, 5);
        QTest::newRow("RFC 822") << "Mon, 15 Mar 2005 10:30:00 +0100"
                                 << local(2005, 3, 15, 10, 30, 0);
        // A text without a zone is taken as local time in the zone passed in, here Berlin, and not
        // as UTC.
        QTest::newRow("the program's own form")
            << "15.03.2005 10:30:00" << local(2005, 3, 15, 10, 30, 0);
        QTest::newRow("date only") << "15.03.2005" << local(2005, 3, 15, 0, 0, 0);
        QTest::newRow("weekday word first")
            << "Di 15.03.2005 10:30" << local(2005, 3, 15, 10, 30, 0);
        // In this order the +0000 does not shift the time: 10:30:05 stays the Berlin clock time
        // and does not become 11:30:05.
        QTest::newRow("time, date, +0000")
            << "10:30:05 15.03.2005 +0000" << local(2005, 3, 15, 10, 30, 5);
        QTest::newRow("+0000 without a date") << "10:30:05 +0000" << now;
        // Year-first dates are not among the looser forms, so this one ends at the current time
        // like a plain word.
        QTest::newRow("digits, no date") << "2005-03-15" << now;
        QTest::newRow("word only") << "gestern" << now;
        QTest::newRow("empty") << "" << now;
    }
    void readMailDate() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime now = utc(2026, 1, 2, 3, 4, 5);
        const QDateTime result = ReadMailDate(text, now, QTimeZone("Europe/Berlin"));
        QCOMPARE(result, expected);
        // The text shows the offset as well. A date that was read must carry Berlin's offset,
        // while the fallback has to come back in UTC as it was given, not converted to Berlin.
        QCOMPARE(result.toString(Qt::ISODate), expected.toString(Qt::ISODate));
    }
};

VX_TEST_MAIN(TestInternetDate)
#include "tst_InternetDate.moc"
