/*
 * Checks how errno values become Windows error codes, how the last error is kept per thread, and
 * which message text belongs to a code. The checks with tables work in pairs: Qt Test runs the
 * _data function first, then the test of the same name once per row, which fetches the columns by
 * name. Expected codes stand there as plain numbers, so they don't depend on constants from the
 * header. The cases with a path work below the temporary folder of the shared test environment,
 * because their result depends on what exists on disk.
 */
#include "platform/core/WindowsErrors.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>

#include <cerrno>
#include <thread>

using namespace Qt::StringLiterals;

class TestWindowsErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testErrnoBecomesWindowsCode_data();
    void testErrnoBecomesWindowsCode();
    void testMissingPathTellsFileFromFolder_data();
    void testMissingPathTellsFileFromFolder();
    void testHeldLockIsLockViolation_data();
    void testHeldLockIsLockViolation();
    void testLastErrorBelongsToThread();
    void testLastErrorFromErrno();
    void testMessageTextsAreOneLineEndingInCrLf_data();
    void testMessageTextsAreOneLineEndingInCrLf();
    void testEveryMappedCodeHasText();
    void testUnknownCodeHasNoText_data();
    void testUnknownCodeHasNoText();

private:
    static QString folder() { return vxtest::TestEnvironment::instance().tempFolder(); }
};

void TestWindowsErrors::testErrnoBecomesWindowsCode_data() {
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("code");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("ENOENT") << ENOENT << 2;
    // Several errno values share one Windows code, as EMFILE and ENFILE do here, so the mapping
    // can't be turned round.
    QTest::newRow("EMFILE") << EMFILE << 4;
    QTest::newRow("ENFILE") << ENFILE << 4;
    QTest::newRow("EACCES") << EACCES << 5;
    QTest::newRow("EPERM") << EPERM << 5;
    QTest::newRow("EISDIR") << EISDIR << 5;
    QTest::newRow("ENOMEM") << ENOMEM << 8;
    QTest::newRow("EXDEV") << EXDEV << 17;
    QTest::newRow("EROFS") << EROFS << 19;
    QTest::newRow("EBUSY") << EBUSY << 32;
    QTest::newRow("ETXTBSY") << ETXTBSY << 32;
    QTest::newRow("ENOSYS") << ENOSYS << 50;
    QTest::newRow("EEXIST") << EEXIST << 80;
    QTest::newRow("EINVAL") << EINVAL << 87;
    QTest::newRow("EPIPE") << EPIPE << 109;
    QTest::newRow("ENOSPC") << ENOSPC << 112;
    QTest::newRow("EDQUOT") << EDQUOT << 112;
    QTest::newRow("ENOTEMPTY") << ENOTEMPTY << 145;
    QTest::newRow("ENOEXEC") << ENOEXEC << 193;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 206;
    QTest::newRow("E2BIG") << E2BIG << 206;
    QTest::newRow("EFBIG") << EFBIG << 223;
    QTest::newRow("ENOTDIR") << ENOTDIR << 267;
    QTest::newRow("ECANCELED") << ECANCELED << 995;
    QTest::newRow("EIO") << EIO << 1117;
    QTest::newRow("ELOOP") << ELOOP << 1921;
    // The same errno gives 33 in testHeldLockIsLockViolation, where the call that failed was a
    // lock; the caller picks the function that fits.
    QTest::newRow("EAGAIN without a lock") << EAGAIN << 1450;
    QTest::newRow("ETIMEDOUT") << ETIMEDOUT << 1460;
    QTest::newRow("without counterpart") << EDOM << 31;
}

void TestWindowsErrors::testErrnoBecomesWindowsCode() {
    QFETCH(int, errnoValue);
    QFETCH(int, code);
    QCOMPARE(windowsErrorFromErrno(errnoValue), code);
}

void TestWindowsErrors::testMissingPathTellsFileFromFolder_data() {
    QTest::addColumn<QString>("path"); // below the temporary folder
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("code");
    // ENOENT doesn't tell which part of a path is missing. The parent folder exists here, so the
    // code is 2; in the next row "fehlt" is missing itself and the code is 3.
    QTest::newRow("file missing") << u"nichtda.txt"_s << ENOENT << 2;
    QTest::newRow("folder missing") << u"fehlt/nichtda.txt"_s << ENOENT << 3;
    // A regular file stands where a folder is needed, which counts as a missing path. In the next
    // row the path itself is that file and its parent is a folder, so ENOTDIR keeps its general
    // code 267.
    QTest::newRow("folder is a file") << u"datei.txt/nichtda.txt"_s << ENOTDIR << 3;
    QTest::newRow("not a folder itself") << u"datei.txt"_s << ENOTDIR << 267;
    QTest::newRow("other errors stay") << u"fehlt/nichtda.txt"_s << EACCES << 5;
}

void TestWindowsErrors::testMissingPathTellsFileFromFolder() {
    QFETCH(QString, path);
    QFETCH(int, errnoValue);
    QFETCH(int, code);
    // The file must exist before the mapping is asked, since the rows with "datei.txt" need a
    // regular file there.
    QVERIFY(vxtest::writeFile(folder() + u"/datei.txt"_s, "x"));
    const QString fullPath = folder() + '/' + path;
    QCOMPARE(windowsErrorFromErrno(errnoValue, fullPath), code);
    // This function takes no errno, so its answer is comparable just for the rows that start from
    // ENOENT.
    if (errnoValue == ENOENT)
        QCOMPARE(windowsErrorForMissingPath(fullPath), code);
}

void TestWindowsErrors::testHeldLockIsLockViolation_data() {
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("code");
    QTest::newRow("EAGAIN") << EAGAIN << 33;
    QTest::newRow("EWOULDBLOCK") << EWOULDBLOCK << 33;
    // POSIX lets fcntl report a held lock as EACCES or EAGAIN, so EACCES means 33 here and not the
    // general 5.
    QTest::newRow("EACCES") << EACCES << 33;
    QTest::newRow("other errors as usual") << EBADF << 6;
}

void TestWindowsErrors::testHeldLockIsLockViolation() {
    QFETCH(int, errnoValue);
    QFETCH(int, code);
    QCOMPARE(windowsErrorFromLockErrno(errnoValue), code);
}

void TestWindowsErrors::testLastErrorBelongsToThread() {
    SetLastError(ERROR_FILE_EXISTS);
    // Starts with a value that differs from ERROR_SUCCESS, so a thread that read nothing would
    // fail the check.
    int seenInOtherThread = -1;
    std::thread other([&] {
        seenInOtherThread = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    // The join makes the variable readable here and ensures that the other thread has set its own
    // error before this thread's value is compared.
    other.join();
    QCOMPARE(seenInOtherThread, ERROR_SUCCESS);
    QCOMPARE(GetLastError(), ERROR_FILE_EXISTS);
}

void TestWindowsErrors::testLastErrorFromErrno() {
    errno = ENOSPC;
    setLastErrorFromErrno();
    QCOMPARE(GetLastError(), ERROR_DISK_FULL);
    errno = ENOENT;
    setLastErrorFromErrno(folder() + u"/fehlt/nichtda.txt"_s);
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

void TestWindowsErrors::testMessageTextsAreOneLineEndingInCrLf_data() {
    QTest::addColumn<int>("code");
    const int codes[] = {0,    1,    2,    3,    4,    5,    6,    8,    10,   11,   12,   13,
                         14,   15,   16,   17,   18,   19,   20,   21,   25,   29,   30,   31,
                         32,   33,   38,   50,   53,   64,   80,   87,   109,  112,  123,  128,
                         145,  161,  183,  193,  206,  223,  267,  995,  998,  1053, 1056, 1058,
                         1060, 1062, 1073, 1117, 1131, 1142, 1223, 1225, 1450, 1460, 1921};
    for (const int code : codes)
        QTest::newRow(qPrintable(QString::number(code))) << code;
}

void TestWindowsErrors::testMessageTextsAreOneLineEndingInCrLf() {
    QFETCH(int, code);
    const QString text = windowsErrorMessage(code);
    // Also guards the index below: with more than two characters, size() - 3 is at least 0. For
    // "A.\r\n" it is 1, the full stop.
    QVERIFY2(text.size() > 2, qPrintable(text));
    QVERIFY2(text.endsWith(u"\r\n"_s), qPrintable(text));
    QCOMPARE(text.count('\n'), 1);
    QCOMPARE(text.count('\r'), 1);
    QVERIFY2(text.at(text.size() - 3) == '.', qPrintable(text));
}

void TestWindowsErrors::testEveryMappedCodeHasText() {
    // The range also covers numbers without a mapping of their own. They get the fallback code,
    // which needs a text as well.
    for (int errnoValue = 0; errnoValue < 150; ++errnoValue) {
        const int code = windowsErrorFromErrno(errnoValue);
        QVERIFY2(!windowsErrorMessage(code).isEmpty(),
                 qPrintable(u"errno %1 -> %2"_s.arg(errnoValue).arg(code)));
    }
}

void TestWindowsErrors::testUnknownCodeHasNoText_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("negative") << -1;
    QTest::newRow("gap in the table") << 7;
    QTest::newRow("large") << 99999;
}

void TestWindowsErrors::testUnknownCodeHasNoText() {
    QFETCH(int, code);
    // QString's comparison treats null and empty as equal, so either of them passes.
    QCOMPARE(windowsErrorMessage(code), QString());
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
VX_TEST_MAIN(TestWindowsErrors)
#include "tst_WindowsErrors.moc"
