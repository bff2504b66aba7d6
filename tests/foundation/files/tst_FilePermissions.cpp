#include "foundation/files/FileAttributes.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "platform/core/WindowsErrors.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using vxtest::fileContent;
using vxtest::scriptedUi;
using vxtest::writeFile;

namespace {

// A file of the system that an ordinary user may read but not change.
const char* const SystemFile = "/usr/share/common-licenses/GPL-3";

} // namespace

// The file helpers where the system refuses an ordinary user: files of other
// users and folders without write permission. Runs as an ordinary user only.
class TestFilePermissions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void testSetFileReadOnlyRefused();
    void testSaveTextToFileIntoReadOnlyFolder_data();
    void testSaveTextToFileIntoReadOnlyFolder();
    void testSaveTextToFileOverReadOnlyFile();
    void testCreateEmptyFileInReadOnlyFolder();
    void testCreateUniqueFileInReadOnlyFolder();

private:
    QString readOnlyFolder() const { return m_dir.filePath("locked"); }
    QTemporaryDir m_dir;
};

void TestFilePermissions::initTestCase() {
    QVERIFY2(::geteuid() != 0, "these cases need an ordinary user");
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo::exists(SystemFile));
    QVERIFY(QDir().mkpath(readOnlyFolder()));
    QVERIFY(writeFile(readOnlyFolder() + "/old.txt", "old"));
    QVERIFY(vxtest::setFileMode(readOnlyFolder(), 0555));
}

void TestFilePermissions::cleanupTestCase() {
    vxtest::setFileMode(readOnlyFolder(), 0755);
}

void TestFilePermissions::init() {
    scriptedUi().clear();
}

void TestFilePermissions::cleanup() {
    QCOMPARE(QDir(readOnlyFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
}

void TestFilePermissions::testSetFileReadOnlyRefused() {
    const mode_t before = vxtest::fileMode(SystemFile);
    QVERIFY(!IsFileReadOnly(SystemFile));
    SetFileReadOnly(SystemFile, true);
    QCOMPARE(vxtest::fileMode(SystemFile), before);
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{"Dateiattribut \"Schreibschutz\" konnte nicht geändert werden"});
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    QCOMPARE(scriptedUi().shown().first().request.buttons, TMsgDlgButtons(mbOK));
}

void TestFilePermissions::testSaveTextToFileIntoReadOnlyFolder_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("new file") << false;
    QTest::newRow("replace") << true;
}

void TestFilePermissions::testSaveTextToFileIntoReadOnlyFolder() {
    QFETCH(bool, overwrite);
    const QString file = readOnlyFolder() + "/neu.txt";
    try {
        SaveTextToFile("x", file, overwrite);
        QFAIL("no exception");
    } catch (const ETextFileError& error) {
        QCOMPARE(error.message(), "In \"" + file + "\" konnte nicht geschrieben werden.");
    }
    QVERIFY(!QFileInfo::exists(file));
}

// The file itself may not be written; a replacement would have to remove it.
void TestFilePermissions::testSaveTextToFileOverReadOnlyFile() {
    const QString file = m_dir.filePath("readonly.txt");
    QVERIFY(writeFile(file, "keep"));
    QVERIFY(vxtest::setFileMode(file, 0444));
    QVERIFY_THROWS_EXCEPTION(ETextFileError, SaveTextToFile("x", file, true));
    QCOMPARE(fileContent(file), QByteArray("keep"));
}

void TestFilePermissions::testCreateEmptyFileInReadOnlyFolder() {
    QVERIFY(!CreateEmptyFile(readOnlyFolder() + "/neu.txt"));
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{SystemErrorText(ERROR_ACCESS_DENIED).trimmed()});
}

void TestFilePermissions::testCreateUniqueFileInReadOnlyFolder() {
    QCOMPARE(CreateUniqueFile(readOnlyFolder() + "/old.txt"), QString());
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
}

VX_TEST_MAIN(TestFilePermissions)
#include "tst_FilePermissions.moc"
