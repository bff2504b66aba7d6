/*
 * Checks the conversion between file times and date values, the dates read from files, and the
 * owner of a file. Expected values come partly from fixed rows and partly from the tools date,
 * stat, id and hostname, which serve as independent witnesses. Tests on dates create a small file,
 * set its times with touch, read them back through the tested functions and compare. Local times
 * depend on the process's time zone, so the zone is set again before each case. Dates read from
 * files are expected in whole, even seconds and within the years 1980 to 2107 of local time.
 */
#include "foundation/files/FileDates.h"

#include "foundation/program/SystemNames.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <time.h>
#include <unistd.h>

using vxtest::runTool;

namespace {

// The local hours written in the rows count on this zone: one hour ahead of UTC in winter, two in
// summer.
const char* const LocalZone = "Europe/Berlin";
// Has no milliseconds, so a comparison of texts in this form cannot notice them.
const char* const Stamp = "yyyy-MM-dd HH:mm:ss";

// Changing TZ alone is not enough: tzset makes the C library take over the new zone. The expected
// values also count on date and stat working with the same TZ.
void setTimeZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    tzset();
}

// Sets a file's modification ("-m") or access ("-a") time.
void touch(const QString& file, const char* which, const QString& date) {
    // The dates passed in end in "UTC", so the moment set does not depend on the zone in force.
    runTool("touch", {which, "-d", date, file});
}

// A time of `stat` (local, "2024-07-15 14:00:01.750000000 +0200") in the
// archive's precision: seconds stepped down to even.
QString statTimeInArchivePrecision(const QString& file, const char* format) {
    const QString text = runTool("stat", {"-c", format, file});
    // The first 19 characters leave out the fraction and the offset: "2024-07-15 14:00:01" remains
    // of the example above. The next line takes off 1 % 2 = 1 second, which gives 14:00:00; an
    // even second stays as it is.
    QDateTime time = QDateTime::fromString(text.left(19), Stamp);
    time = time.addSecs(-(time.time().second() % 2));
    return time.toString(Stamp);
}

// Counts upwards until getpwuid finds no account, since a fixed number might be in use on some
// machine.
uint uidWithoutAccount() {
    uint uid = 54321;
    while (getpwuid(uid_t(uid)))
        ++uid;
    return uid;
}

} // namespace

class TestFileDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void testFileTimeConversion_data();
    void testFileTimeConversion();
    void testFileTimeToLocalDateTime_data();
    void testFileTimeToLocalDateTime();
    void testFileDatesMatchStat_data();
    void testFileDatesMatchStat();
    void testLocalTimeOfTheFileDate_data();
    void testLocalTimeOfTheFileDate();
    void testFileDatesRange_data();
    void testFileDatesRange();
    void testFolderAndMissingFileHaveNoDates();
    void testOwnerOfOwnFile();
    void testOwnerOfMissingFile();
    void testOwnerWithoutAccount();

private:
    QString newFile(const QString& name);
    // Shared by the tests and deleted with its contents when the test object goes.
    QTemporaryDir m_folder;
};

void TestFileDates::initTestCase() {
    QVERIFY(m_folder.isValid());
}

// Every case runs in central European time unless it chooses a zone itself.
void TestFileDates::init() {
    setTimeZone(LocalZone);
}

// Opening for writing empties a file left by an earlier row, so rows can share a name. The QFile
// closes on return, which writes out its buffer before the caller sets any times; a later write
// would change the modification time again.
QString TestFileDates::newFile(const QString& name) {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    // QVERIFY returns without a value and so cannot stand in a function that returns a string;
    // qFatal ends the program instead.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    file.write("x");
    return path;
}

void TestFileDates::testFileTimeConversion_data() {
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<FileTime>("fileTime");

    QTest::newRow("1601") << QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC) << FileTime(0);
    // File times count steps of 100 nanoseconds from 1601. Up to 1970 that is 134774 days of 86400
    // seconds, or 11644473600 seconds, times 10000000.
    QTest::newRow("1970") << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)
                          << FileTime(116444736000000000ULL);
    // The 250 milliseconds appear as the last 2500000 steps.
    QTest::newRow("2024 with milliseconds")
        << QDateTime(QDate(2024, 7, 15), QTime(12, 0, 0, 250), Qt::UTC)
        << FileTime(133655184002500000ULL);
}

void TestFileDates::testFileTimeConversion() {
    QFETCH(QDateTime, utc);
    QFETCH(FileTime, fileTime);
    QCOMPARE(DateTimeToFileTime(utc), fileTime);
    QCOMPARE(FileTimeToDateTime(fileTime), utc);
    // A time before 1601 gives 0, the same value as the start of 1601, so it cannot be converted
    // back.
    QCOMPARE(DateTimeToFileTime(QDateTime(QDate(1600, 12, 31), QTime(0, 0), Qt::UTC)), FileTime(0));
}

void TestFileDates::testFileTimeToLocalDateTime_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("local");

    const QDateTime july(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC);
    const QDateTime january(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    QTest::newRow("Berlin summer") << QByteArray(LocalZone) << july << "14:00";
    QTest::newRow("Berlin winter") << QByteArray(LocalZone) << january << "13:00";
    // Daylight time in January: no northern-hemisphere rule may decide it.
    QTest::newRow("Sydney summer") << QByteArray("Australia/Sydney") << january << "23:00";
    QTest::newRow("Sydney winter") << QByteArray("Australia/Sydney") << july << "22:00";
}

void TestFileDates::testFileTimeToLocalDateTime() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, utc);
    QFETCH(QString, local);
    setTimeZone(zone);
    const QString oracle =
        runTool("date", {"-d", "@" + QString::number(utc.toSecsSinceEpoch()), "+%H:%M"});
    // Checks the row itself against date first: if the zone's rules are not as expected on this
    // machine, the test fails here and not at the tested function.
    QCOMPARE(oracle, local);
    QCOMPARE(FileTimeToLocalDateTime(DateTimeToFileTime(utc)).toString("HH:mm"), local);
}

void TestFileDates::testFileDatesMatchStat_data() {
    QTest::addColumn<QString>("modified");
    QTest::addColumn<QString>("accessed");

    QTest::newRow("summer") << "2024-07-15 12:00:00 UTC"
                            << "2024-07-16 08:30:00 UTC";
    QTest::newRow("winter") << "2024-01-15 12:00:00 UTC"
                            << "2023-12-24 18:00:00 UTC";
    // 12:00:01.750 UTC must come out as 14:00:00. The access time lies one second before Berlin
    // changes to summer time, so it is still 01:59:59 there and steps down to 01:59:58.
    QTest::newRow("odd seconds") << "2024-07-15 12:00:01.750 UTC"
                                 << "2024-03-31 00:59:59 UTC";
}

void TestFileDates::testFileDatesMatchStat() {
    QFETCH(QString, modified);
    QFETCH(QString, accessed);
    const QString file = newFile("dated.txt");
    touch(file, "-m", modified);
    touch(file, "-a", accessed);

    QDateTime created, gotModified, gotAccessed;
    QVERIFY(GetFileDates(file, created, gotModified, gotAccessed));
    QCOMPARE(gotModified.toString(Stamp), statTimeInArchivePrecision(file, "%y"));
    QCOMPARE(gotAccessed.toString(Stamp), statTimeInArchivePrecision(file, "%x"));
    // Needed besides the comparisons above, because Stamp drops the milliseconds.
    QCOMPARE(gotModified.time().msec(), 0);

    // Without a birth time the earlier of modification and change time stands in.
    const bool hasBirthTime = runTool("stat", {"-c", "%W", file}) != "0";
    // touch has just set the change time to now, so the past modification time is the earlier of
    // the two. stat's %W, the birth time in seconds, is "0" when it is not known.
    QCOMPARE(created.toString(Stamp),
             hasBirthTime ? statTimeInArchivePrecision(file, "%w") : gotModified.toString(Stamp));
    QDateTime creationDate;
    QVERIFY(GetFileCreationDate(file, creationDate));
    QCOMPARE(creationDate, created);
}

void TestFileDates::testLocalTimeOfTheFileDate_data() {
    QTest::addColumn<QString>("modified");
    QTest::addColumn<QDateTime>("local");

    QTest::newRow("summer date") << "2024-07-15 12:00:00 UTC"
                                 << QDateTime(QDate(2024, 7, 15), QTime(14, 0), Qt::LocalTime);
    QTest::newRow("winter date") << "2024-01-15 12:00:00 UTC"
                                 << QDateTime(QDate(2024, 1, 15), QTime(13, 0), Qt::LocalTime);
    QTest::newRow("odd second steps down")
        << "2024-07-15 12:00:01.750 UTC"
        << QDateTime(QDate(2024, 7, 15), QTime(14, 0, 0), Qt::LocalTime);
    // 23:30:01 UTC is already 00:30:01 on 1 January 1980 in Berlin, so the date is accepted
    // although its UTC year is 1979.
    QTest::newRow("local year counts")
        << "1979-12-31 23:30:01 UTC"
        << QDateTime(QDate(1980, 1, 1), QTime(0, 30, 0), Qt::LocalTime);
}

void TestFileDates::testLocalTimeOfTheFileDate() {
    QFETCH(QString, modified);
    QFETCH(QDateTime, local);
    const QString file = newFile("local.txt");
    touch(file, "-m", modified);
    touch(file, "-a", "2024-07-16 08:30:00 UTC");

    QDateTime created, gotModified, accessed;
    QVERIFY(GetFileDates(file, created, gotModified, accessed));
    QCOMPARE(gotModified, local);
}

// The limits are those of the DOS date format, whose seven bits for the year run from 1980 to 1980
// + 127 = 2107. They apply to local time: 22:59 UTC is 23:59 in Berlin and still 1979, while 23:00
// UTC is midnight and thus 1980.
void TestFileDates::testFileDatesRange_data() {
    QTest::addColumn<QString>("modified");
    QTest::addColumn<bool>("valid");

    QTest::newRow("1975") << "1975-06-01 12:00:00 UTC" << false;
    QTest::newRow("last local minute of 1979") << "1979-12-31 22:59:00 UTC" << false;
    QTest::newRow("first local hour of 1980") << "1979-12-31 23:00:00 UTC" << true;
    QTest::newRow("2107") << "2107-12-31 12:00:00 UTC" << true;
    QTest::newRow("2108") << "2108-01-01 12:00:00 UTC" << false;
}

void TestFileDates::testFileDatesRange() {
    QFETCH(QString, modified);
    QFETCH(bool, valid);
    const QString file = newFile("range.txt");
    touch(file, "-m", modified);
    // The same access time in each row leaves the modification time to decide the result.
    touch(file, "-a", "2024-07-16 08:30:00 UTC");

    QDateTime created, gotModified, accessed;
    QCOMPARE(GetFileDates(file, created, gotModified, accessed), valid);
}

void TestFileDates::testFolderAndMissingFileHaveNoDates() {
    QDateTime created, modified, accessed;
    // The folder exists, so it is refused for being a folder; a missing file and an empty name
    // fail in the same way.
    QVERIFY(!GetFileDates(m_folder.path(), created, modified, accessed));
    QVERIFY(!GetFileCreationDate(m_folder.path(), created));
    const QString missing = m_folder.filePath("missing.txt");
    QVERIFY(!GetFileDates(missing, created, modified, accessed));
    QVERIFY(!GetFileCreationDate(missing, created));
    QVERIFY(!GetFileDates(QString(), created, modified, accessed));
}

void TestFileDates::testOwnerOfOwnFile() {
    QString domain, name;
    QVERIFY(GetFileOwner(newFile("mine.txt"), domain, name));
    const QString account = runTool("id", {"-un"});
    QCOMPARE(name, account);
    QCOMPARE(domain, GetUserDomainName());
    // An account name with "@" or a backslash may carry a domain of its own; only for a plain name
    // must the domain be this computer's name.
    if (!account.contains('@') && !account.contains('\\'))
        QCOMPARE(domain, runTool("hostname", {}));
}

void TestFileDates::testOwnerOfMissingFile() {
    // The preset text shows that a failed call leaves the name as it was.
    QString domain = "unchanged", name = "unchanged";
    QVERIFY(!GetFileOwner(m_folder.filePath("missing.txt"), domain, name));
    QCOMPARE(name, QString("unchanged"));
}

void TestFileDates::testOwnerWithoutAccount() {
    if (geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString file = newFile("orphan.txt");
    // The group -1 tells chown to leave the group alone. The file exists and can be read, so the
    // refusal below comes from the owner's missing account.
    QCOMPARE(chown(QFile::encodeName(file).constData(), uid_t(uidWithoutAccount()), gid_t(-1)), 0);
    QString domain, name;
    QVERIFY(!GetFileOwner(file, domain, name));
}

VX_TEST_MAIN(TestFileDates)
#include "tst_FileDates.moc"
