/*
 * Checks how the file helpers behave when the system denies access: the call must report the
 * failure in its own way (return value, message box, exception or last error) and leave the disk
 * as it was. All cases share one temporary folder holding a write-protected subfolder with a
 * single file, set up once before the first case. After every case and data row that subfolder is
 * listed again, so a helper that leaves a stray file behind fails the case that caused it.
 */
#include "foundation/files/FileAttributes.h"
#include "foundation/files/PrivateFolder.h"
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
    void testPrivateFolder_data();
    void testPrivateFolder();

private:
    QString readOnlyFolder() const { return m_dir.filePath("locked"); }
    // Stays writable itself; only the subfolder is locked, so cases can still prepare their own
    // files beside it.
    QTemporaryDir m_dir;
};

void TestFilePermissions::initTestCase() {
    // Permission bits do not stop root, so the refusals expected below would not happen. A failure
    // here makes Qt Test skip all cases.
    QVERIFY2(::geteuid() != 0, "these cases need an ordinary user");
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo::exists(SystemFile));
    QVERIFY(QDir().mkpath(readOnlyFolder()));
    QVERIFY(writeFile(readOnlyFolder() + "/old.txt", "old"));
    // Must come last: with mode 0555 in place, old.txt could no longer be created.
    QVERIFY(vxtest::setFileMode(readOnlyFolder(), 0555));
}

void TestFilePermissions::cleanupTestCase() {
    // Deleting old.txt needs write permission on its folder, so without this QTemporaryDir could
    // not remove the tree.
    vxtest::setFileMode(readOnlyFolder(), 0755);
}

void TestFilePermissions::init() {
    scriptedUi().clear();
}

void TestFilePermissions::cleanup() {
    // Hidden files are listed too, so a leftover temporary file with a dotted name is also
    // noticed.
    QCOMPARE(QDir(readOnlyFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
}

void TestFilePermissions::testSetFileReadOnlyRefused() {
    const mode_t before = vxtest::fileMode(SystemFile);
    // The file must not count as read-only yet, although this user cannot write it; otherwise the
    // call below would ask for no change.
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
        // neu.txt exists in neither row, so both values of overwrite must fail on creating a file
        // in the folder.
        SaveTextToFile("x", file, overwrite);
        QFAIL("no exception");
    } catch (const ETextFileError& error) {
        QCOMPARE(error.message(), "In \"" + file + "\" konnte nicht geschrieben werden.");
    }
    QVERIFY(!QFileInfo::exists(file));
}

// The file itself may not be written; a replacement would have to remove it.
void TestFilePermissions::testSaveTextToFileOverReadOnlyFile() {
    // This folder is writable, so the system would allow deleting and recreating the file. Only
    // respect for its mode 0444 keeps the content.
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
    // old.txt is taken, so another name is needed, and the folder refuses that file. The failure
    // shows as an empty name plus the last error, which is read at once because later calls may
    // change it.
    QCOMPARE(CreateUniqueFile(readOnlyFolder() + "/old.txt"), QString());
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
}

// A private folder is made 0700 or narrowed to it; anything that is not a
// folder of this user is refused and left as it is.
void TestFilePermissions::testPrivateFolder_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("ok");
    QTest::newRow("missing, with a missing parent") << "missing" << true;
    QTest::newRow("open to others") << "open" << true;
    QTest::newRow("already private") << "private" << true;
    QTest::newRow("another user's folder") << "foreign" << false;
    QTest::newRow("a link to a folder") << "link" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("in a read-only folder") << "locked" << false;
}

void TestFilePermissions::testPrivateFolder() {
    QFETCH(QString, state);
    QFETCH(bool, ok);
    // Each state gets its own parent, so rows cannot disturb each other. For "missing" no branch
    // below applies, and neither private-missing nor inner exists before the call.
    const QString base = m_dir.filePath(QStringLiteral("private-") + state);
    QString folder = base + QStringLiteral("/inner/");
    if (state == u"open" || state == u"private") {
        QVERIFY(QDir().mkpath(folder));
        // The mode is set explicitly because the one mkpath gives depends on the umask.
        QVERIFY(vxtest::setFileMode(folder, state == u"open" ? 0777 : 0700));
    } else if (state == u"foreign") {
        folder = QStringLiteral("/usr/share/");
    } else if (state == u"link") {
        QVERIFY(QDir().mkpath(base + QStringLiteral("/target")));
        QVERIFY(vxtest::setFileMode(base + QStringLiteral("/target"), 0777));
        QVERIFY(QFile::link(base + QStringLiteral("/target"), base + QStringLiteral("/inner")));
    } else if (state == u"file") {
        QVERIFY(writeFile(base + QStringLiteral("/inner"), "x"));
    } else if (state == u"locked") {
        folder = readOnlyFolder() + QStringLiteral("/inner/");
    }
    const unsigned modeBefore = vxtest::fileMode(folder);
    QCOMPARE(EnsurePrivateFolder(folder), ok);
    if (ok) {
        QCOMPARE(vxtest::fileMode(folder), 0700u);
    } else {
        QCOMPARE(vxtest::fileMode(folder), modeBefore);
        // The link's target must keep 0777: following the link and narrowing the folder behind it
        // would be wrong. For other states the first half is true and nothing more is checked.
        QVERIFY(state != u"link" || vxtest::fileMode(base + QStringLiteral("/target")) == 0777u);
    }
}

VX_TEST_MAIN(TestFilePermissions)
#include "tst_FilePermissions.moc"
