/*
 * Checks how document summary data becomes typed properties: file times to local dates, time spans
 * to minutes, and raw bytes stored by numeric id, then clearing and copying. Expected local times
 * come from the date command in a child process, so they don't depend on the conversion under
 * test. The storing, clearing and copying tests fill an object with known values and compare all
 * its properties as one map, which also exposes changes to a property that should have stayed. The
 * time zone is shared by the whole process, so it is put back after each row.
 */
#include "foundation/files/FileDates.h"
#include "textextract/MSW_Sum.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QMetaProperty>
#include <QtEndian>

#include <time.h>

using vxtest::runTool;

namespace {

const char* const Stamp = "yyyy-MM-dd HH:mm:ss";

// The C library keeps the zone it has read, so tzset must follow the change of TZ for later local
// time conversions to use it.
void setTimeZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    tzset();
}

quint64 fileTimeOfUtc(const QString& isoUtc) {
    return DateTimeToFileTime(QDateTime::fromString(isoUtc, Qt::ISODateWithMs));
}

// Lowest byte first, as SetProperty expects its data. The array gets its full length beforehand
// because qToLittleEndian writes into existing memory.
QByteArray littleEndian64(quint64 value) {
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Negative values keep their two's complement form: -2 becomes FE FF FF FF.
QByteArray littleEndian32(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The local clock time of a file time as `date` gives it for the zone, in
// two-second steps.
QString localTimeByDate(quint64 fileTime, const QByteArray& zone) {
    // The child gets a copy of the current environment with TZ replaced, so this process keeps its
    // own zone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TZ", QString::fromLatin1(zone));
    // File times count 100-nanosecond steps, ten million to a second. The subtraction is unsigned
    // and would wrap for times before 1970; the caller passes only rows marked as in range.
    const qint64 seconds = qint64((fileTime - FileTimeUnixEpoch) / 10000000ULL);
    QString text =
        runTool("date", {"-d", "@" + QString::number(seconds), "+%Y-%m-%d %H:%M:%S"}, environment);
    // The last two characters must be the seconds, so the output may not end in a line break.
    // Clearing the lowest bit rounds down to an even second, 01 to 00 and 59 to 58, and the first
    // 17 characters keep everything up to the last colon.
    const int second = text.right(2).toInt();
    return text.left(17) + QStringLiteral("%1").arg(second & ~1, 2, 10, QChar('0'));
}

// The values differ from each other and from the empty state, so a value stored under the wrong
// property or left uncleared shows up. The numbers match the ids that SetProperty uses for these
// properties.
void fillEveryProperty(TSMWordSummaryInformation& info) {
    info.Author = "Author";
    info.CharCount = 16;
    info.Comments = "Comments";
    info.Created = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    info.EditTime = 10;
    info.Keywords = "Keywords";
    info.LastAuthor = "LastAuthor";
    info.LastPrinted = QDateTime(QDate(2002, 2, 3), QTime(4, 5, 6));
    info.LastSaved = QDateTime(QDate(2003, 2, 3), QTime(4, 5, 6));
    info.PageCount = 14;
    info.RevNumber = "RevNumber";
    info.Subject = "Subject";
    info.Template = "Template";
    info.Title = "Title";
    info.WordCount = 15;
}

// All fifteen published values, by property name.
QVariantMap publishedValues(const TSMWordSummaryInformation& info) {
    QVariantMap values;
    const QMetaObject* meta = info.metaObject();
    // Starting at propertyOffset leaves out properties inherited from base classes, such as
    // objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        values.insert(meta->property(i).name(), meta->property(i).read(&info));
    return values;
}

} // namespace

class TestMSW_Sum : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the first data function, which matters because some rows already convert times
    // to local dates while they are being built.
    void initTestCase() { setTimeZone("Europe/Berlin"); }
    void cleanup() { setTimeZone("Europe/Berlin"); }

    void testFileTimeToDateTimeGivesLocalDosTime_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<bool>("inRange");
        const QList<QByteArray> zones{"Europe/Berlin", "America/New_York"};
        for (const QByteArray& zone : zones) {
            const char* z = zone.constData();
            // Noon UTC plus one second is 14:00:01 in Berlin and 08:00:01 in New York in summer,
            // so the results end in 14:00:00 and 08:00:00.
            QTest::addRow("%s: summer, odd second rounded down", z)
                << zone << "2024-07-15T12:00:01Z" << true;
            QTest::addRow("%s: winter, milliseconds dropped", z)
                << zone << "2024-01-15T12:00:00.750Z" << true;
            QTest::addRow("%s: 1979", z) << zone << "1979-06-01T12:00:00Z" << false;
            QTest::addRow("%s: 2108", z) << zone << "2108-06-01T12:00:00Z" << false;
        }
        // The range of 1980 to 2107 applies to the local year, not the UTC year. Here 23:30 UTC is
        // already 00:30 on 1 January 1980 in Berlin, while in the next row 02:00 UTC is still
        // 21:00 on 31 December 1979 in New York.
        QTest::newRow("UTC 1979 is local 1980 in Berlin")
            << QByteArray("Europe/Berlin") << "1979-12-31T23:30:00Z" << true;
        QTest::newRow("UTC 1980 is local 1979 in New York")
            << QByteArray("America/New_York") << "1980-01-01T02:00:00Z" << false;
        // Berlin is one hour ahead in winter, so this is 23:59:59 on the last day of 2107 and
        // rounds down to 23:59:58. One second later the local year is 2108 and there is no date.
        QTest::newRow("last local second of 2107")
            << QByteArray("Europe/Berlin") << "2107-12-31T22:59:59Z" << true;
        QTest::newRow("first local second of 2108")
            << QByteArray("Europe/Berlin") << "2107-12-31T23:00:00Z" << false;
    }
    void testFileTimeToDateTimeGivesLocalDosTime() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, utc);
        QFETCH(bool, inRange);
        setTimeZone(zone);
        const quint64 fileTime = fileTimeOfUtc(utc);
        // A file time of 0 also gives a null date, so without this check a row marked out of range
        // could pass for the wrong reason.
        QVERIFY(fileTime != 0);
        const QDateTime result = TSMWordSummaryInformation::FileTimeToDateTime(fileTime);
        if (!inRange) {
            QVERIFY(result.isNull());
            return;
        }
        QCOMPARE(result.toString(Stamp), localTimeByDate(fileTime, zone));
        // Stamp has no field for milliseconds, so the text comparison alone would not notice any
        // left over.
        QCOMPARE(result.time().msec(), 0);
    }

    void testFileTimeToDateTimeOfImpossibleTimes_data() {
        QTest::addColumn<quint64>("fileTime");
        QTest::newRow("zero, 1601") << quint64(0);
        QTest::newRow("largest") << ~quint64(0);
    }
    void testFileTimeToDateTimeOfImpossibleTimes() {
        QFETCH(quint64, fileTime);
        QVERIFY(TSMWordSummaryInformation::FileTimeToDateTime(fileTime).isNull());
    }

    void testFileTimeToEditTimeGivesTotalMinutes_data() {
        QTest::addColumn<quint64>("span");
        QTest::addColumn<int>("minutes");
        // Sixty seconds of ten million steps each. Parts of a minute are dropped, so one step less
        // than a minute gives 0.
        const quint64 minute = 600000000ULL;
        QTest::newRow("none") << quint64(0) << 0;
        QTest::newRow("just under a minute") << minute - 1 << 0;
        QTest::newRow("one minute") << minute << 1;
        QTest::newRow("ten hours and a bit") << 600 * minute + 59 << 600;
        // The largest span is about 30.7 billion minutes, far more than an int holds, so the
        // result stops at the int maximum instead of wrapping.
        QTest::newRow("beyond an integer") << ~quint64(0) << std::numeric_limits<int>::max();
    }
    void testFileTimeToEditTimeGivesTotalMinutes() {
        QFETCH(quint64, span);
        QFETCH(int, minutes);
        QCOMPARE(TSMWordSummaryInformation::FileTimeToEditTime(span), minutes);
    }

    void testSetPropertyStoresByOleId_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        // Both the expected date here and the later SetProperty call are converted in the Berlin
        // zone; a different zone at either point would make the date rows fail.
        const quint64 july = fileTimeOfUtc("2024-07-15T12:00:01Z");
        const QDateTime julyLocal = TSMWordSummaryInformation::FileTimeToDateTime(july);
        // The explicit length carries the data past the zero byte. The rows expect only "Müller",
        // so text must end at the first zero, and byte FC must be read as ü.
        const QByteArray text("M\xFC"
                              "ller\0rest",
                              10);
        QTest::newRow("2 Title") << 2 << text << QByteArray("Title") << QVariant("Müller");
        QTest::newRow("3 Subject") << 3 << text << QByteArray("Subject") << QVariant("Müller");
        QTest::newRow("4 Author") << 4 << text << QByteArray("Author") << QVariant("Müller");
        QTest::newRow("5 Keywords") << 5 << text << QByteArray("Keywords") << QVariant("Müller");
        QTest::newRow("6 Comments") << 6 << text << QByteArray("Comments") << QVariant("Müller");
        QTest::newRow("7 Template") << 7 << text << QByteArray("Template") << QVariant("Müller");
        QTest::newRow("8 LastAuthor")
            << 8 << text << QByteArray("LastAuthor") << QVariant("Müller");
        // The revision number stays text although it looks numeric, and data without a zero byte
        // is taken to its end.
        QTest::newRow("9 RevNumber")
            << 9 << QByteArray("12") << QByteArray("RevNumber") << QVariant("12");
        // Bytes 80 and 9A are the euro sign and š in Windows-1252 but control characters in
        // Latin-1, so this row tells the two encodings apart.
        QTest::newRow("Windows-1252 text") << 2 << QByteArray("\x80 \x9A") << QByteArray("Title")
                                           << QVariant(QString::fromUtf8("€ š"));
        QTest::newRow("10 EditTime")
            << 10 << littleEndian64(90 * 600000000ULL) << QByteArray("EditTime") << QVariant(90);
        QTest::newRow("11 LastPrinted")
            << 11 << littleEndian64(july) << QByteArray("LastPrinted") << QVariant(julyLocal);
        QTest::newRow("12 Created")
            << 12 << littleEndian64(july) << QByteArray("Created") << QVariant(julyLocal);
        QTest::newRow("13 LastSaved")
            << 13 << littleEndian64(july) << QByteArray("LastSaved") << QVariant(julyLocal);
        // A time that can't be represented must replace the date already stored with a null one,
        // not leave the old date standing.
        QTest::newRow("1979 gives no date")
            << 11 << littleEndian64(fileTimeOfUtc("1979-06-01T12:00:00Z"))
            << QByteArray("LastPrinted") << QVariant(QDateTime());
        QTest::newRow("zero file time gives no date")
            << 11 << littleEndian64(0) << QByteArray("LastPrinted") << QVariant(QDateTime());
        QTest::newRow("zero editing time")
            << 10 << littleEndian64(0) << QByteArray("EditTime") << QVariant(0);
        // Seven of the eight bytes are not enough for a file time, and the result is a null date
        // rather than one built from a partial value.
        QTest::newRow("short file time gives no date")
            << 12 << littleEndian64(july).left(7) << QByteArray("Created") << QVariant(QDateTime());
        QTest::newRow("14 PageCount")
            << 14 << littleEndian32(7) << QByteArray("PageCount") << QVariant(7);
        QTest::newRow("15 WordCount")
            << 15 << littleEndian32(-2) << QByteArray("WordCount") << QVariant(-2);
        QTest::newRow("16 CharCount")
            << 16 << littleEndian32(123456) << QByteArray("CharCount") << QVariant(123456);
        // Two bytes are too few for a 32-bit integer, so the stored 16 is replaced by 0.
        QTest::newRow("short integer gives 0")
            << 16 << QByteArray("\x01\x02", 2) << QByteArray("CharCount") << QVariant(0);
    }
    void testSetPropertyStoresByOleId() {
        QFETCH(int, id);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        TSMWordSummaryInformation info;
        fillEveryProperty(info);
        // The map is taken before the call and only the addressed entry is changed, so the
        // comparison also proves that the other properties kept their values.
        QVariantMap expected = publishedValues(info);
        info.SetProperty(id, data);
        expected[property] = value;
        QCOMPARE(publishedValues(info), expected);
    }

    void testSetPropertyIgnoresOtherIds_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("0") << 0;
        QTest::newRow("1, code page") << 1;
        QTest::newRow("17") << 17;
        QTest::newRow("negative") << -1;
    }
    void testSetPropertyIgnoresOtherIds() {
        QFETCH(int, id);
        TSMWordSummaryInformation info;
        fillEveryProperty(info);
        const QVariantMap before = publishedValues(info);
        // Eight bytes are long enough for a date or a number as well as for text, so the id alone
        // must be the reason that nothing is stored.
        info.SetProperty(id, littleEndian64(0x0102030405060708ULL));
        QCOMPARE(publishedValues(info), before);
    }

    void testClearEmptiesEveryProperty() {
        TSMWordSummaryInformation info;
        fillEveryProperty(info);
        info.Clear();
        const QVariantMap values = publishedValues(info);
        // Without the count, the loop below would pass on an empty map. A newly published property
        // makes this fail until the number is raised.
        QCOMPARE(values.size(), 15);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QVariant& value = it.value();
            if (value.typeId() == QMetaType::QString)
                QVERIFY2(value.toString().isEmpty(), qPrintable(it.key()));
            else if (value.typeId() == QMetaType::QDateTime)
                QVERIFY2(value.toDateTime().isNull(), qPrintable(it.key()));
            else
                QVERIFY2(value.toInt() == 0, qPrintable(it.key()));
        }
    }

    void testAssignCopiesEverySummaryValue() {
        TSMWordSummaryInformation source;
        fillEveryProperty(source);
        TSMWordSummaryInformation target;
        target.Assign(&source);
        QCOMPARE(publishedValues(target), publishedValues(source));
        // Assigning an object to itself must keep its values; an Assign that cleared the target
        // before copying would lose them here.
        target.Assign(&target);
        QCOMPARE(publishedValues(target), publishedValues(source));
    }

    void testAssignRefusesOtherSources() {
        TSMWordSummaryInformation target;
        fillEveryProperty(target);
        const QVariantMap before = publishedValues(target);
        QObject other;
        // Caught by hand so that the message can be checked: it names the class of the source
        // first and then that of the target. Reaching QFAIL means that nothing was thrown.
        try {
            target.Assign(&other);
            QFAIL("no error for a QObject");
        } catch (const EConvertError& error) {
            QCOMPARE(QString(error.what()),
                     QString("Cannot assign a QObject to a TSMWordSummaryInformation"));
        }
        QVERIFY_THROWS_EXCEPTION(EConvertError, target.Assign(nullptr));
        // Neither refused call may have changed the target, so the source has to be checked before
        // anything is copied or cleared.
        QCOMPARE(publishedValues(target), before);
    }
};

VX_TEST_MAIN(TestMSW_Sum)
#include "tst_MSW_Sum.moc"
