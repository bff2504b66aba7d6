// Files that an ordinary user cannot open for reading and writing count as
// locked. Root could open them all, so these cases run as an ordinary user.

#include "foundation/files/ShellFileOps.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestFileLockRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testFileWithoutRightsIsLocked_data();
    void testFileWithoutRightsIsLocked();
};

void TestFileLockRights::initTestCase() {
    // A failed check in initTestCase makes QtTest skip the test functions, so a run as root ends
    // with this one message instead of three failing rows.
    QVERIFY2(geteuid() != 0, "must run as an ordinary user");
}

void TestFileLockRights::testFileWithoutRightsIsLocked_data() {
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("locked");
    QTest::newRow("read and write") << int(QFile::ReadOwner | QFile::WriteOwner) << false;
    QTest::newRow("read-only") << int(QFile::ReadOwner) << true;
    QTest::newRow("write-only") << int(QFile::WriteOwner) << true;
    QTest::newRow("no rights") << 0 << true;
}

void TestFileLockRights::testFileWithoutRightsIsLocked() {
    QFETCH(int, permissions);
    QFETCH(bool, locked);
    const QString file = vxtest::TestEnvironment::instance().tempFolder() + u"/rechte.doc"_s;
    // The row before may have left this file without write rights, and a fresh file sidesteps
    // that, since removing one needs rights on the folder only.
    QFile::remove(file);
    QVERIFY(vxtest::writeFile(file, "Inhalt"));
    // The rights come last, because a file with permissions 0 could no longer be filled by
    // writeFile.
    QVERIFY(QFile::setPermissions(file, QFile::Permissions(permissions)));

    QCOMPARE(IsFileLocked(file), locked);
}

VX_TEST_MAIN(TestFileLockRights)
#include "tst_FileLockRights.moc"
