/*
 * Runs the file operations of ShellFileOps, FileAttributes and FileProperties on real files and
 * checks the return value, the last error, the files on disk and the dialogs. Dialogs never reach
 * a user: a test queues its answers in scriptedUi() before the call and reads the recorded
 * messages, progress and folder requests afterwards. init() gives each data row an empty folder,
 * an empty script and a cleared last error, so rows don't depend on one another's files. Locks are
 * held by a helper process, and the desktop's file manager is played by an object on a private
 * D-Bus session bus.
 */
#include "foundation/desktop/FileProperties.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/ShellFileOps.h"

#include "foundation/shell/SpecialFolders.h"
#include "platform/core/WindowsErrors.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// The progress dialogs count in KiB, so 1 MiB of file content is 1024 progress steps.
constexpr qint64 MiB = 1024 * 1024;

// The pattern repeats after 23 bytes, which doesn't divide a power of two, so content that is
// shifted or has swapped blocks won't compare equal. For example 1 MiB leaves a remainder of 6, so
// the second MiB starts with 'g' and not with 'a'. The buffer starts uninitialized because the
// loop writes each byte.
QByteArray bytesOfSize(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// Modification time and permission bits, as the system tells them.
QString timeAndMode(const QString& path) {
    // %Y is the time in whole seconds and %a the mode in octal, so a difference below one second
    // goes unnoticed.
    return vxtest::runTool(u"stat"_s, {u"-c"_s, u"%Y %a"_s, path});
}

// Sets a time long past and mode 0640, which a newly written file would not get by itself. Equal
// values on the target therefore show that the operation carried them over. The tests compare the
// values of two files, so the time zone in which touch reads the date doesn't matter.
void giveTimeAndMode(const QString& path) {
    vxtest::runTool(u"touch"_s, {u"-d"_s, u"2001-02-03 04:05:06"_s, path});
    // A failed QVERIFY in a helper leaves just the helper: the test is marked as failed, but its
    // next lines still run.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
}

// Names in a folder, hidden ones too: a failed copy must leave nothing behind.
QStringList entriesOf(const QString& folder) {
    // The list is sorted by name, so tests can compare it with a fixed list. A folder that doesn't
    // exist gives an empty list too, the same as an existing empty one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The desktop's file manager on a private session bus: it records which files
// it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown() const {
        // The slot runs in the file manager's thread while the test reads from its own, so both
        // take the mutex. The list is returned as a copy and can be used after the lock is gone.
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public Q_SLOTS:
    // QtDBus matches an incoming call by slot name and parameter types, so both must stay as they
    // are, the unused startup id included.
    void ShowItemProperties(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId)
        QMutexLocker lock(&m_mutex);
        m_shown += uris;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

} // namespace

// Qt Test finds the slots by name. initTestCase() and cleanupTestCase() frame the whole run,
// init() and cleanup() frame each data row, and a slot ending in _data supplies the rows for the
// test of the same name. A new test must be a private slot to be run.
class TestShellFileOps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void testCopyDocFileTarget_data();
    void testCopyDocFileTarget();
    void testCopyReplacesWithoutConfirm();
    void testCopyAsksWithConfirm_data();
    void testCopyAsksWithConfirm();
    void testCancelledCopyLeavesNoPartialTarget_data();
    void testCancelledCopyLeavesNoPartialTarget();
    void testCopyOfMissingSourceFails_data();
    void testCopyOfMissingSourceFails();
    void testMoveDocFile_data();
    void testMoveDocFile();
    void testMoveAcrossFileSystems();
    void testCancelledMoveAcrossFileSystemsKeepsSource();
    void testCopyDocFilesCreatesFolderAndAsksOnce();
    void testCancelledCopyOfManyFilesStops();
    void testMoveDocFilesAsksForMissingFolder_data();
    void testMoveDocFilesAsksForMissingFolder();
    void testCopyFileTo_data();
    void testCopyFileTo();
    void testCopyFileToShowsError();
    void testDeleteFileMovesToTrash();
    void testDeleteFileAsksWithConfirm_data();
    void testDeleteFileAsksWithConfirm();
    void testDeleteMissingFileFails();
    void testBrowseForFolder_data();
    void testBrowseForFolder();
    void testBrowseForFolderWithoutRoot();
    void testShowFilePropertiesOfMissingFile();
    void testShowFilePropertiesAsksFileManager();
    void testIsFileLockedByOtherProcess_data();
    void testIsFileLockedByOtherProcess();
    void testIsFileLockedKeepsOwnLocks();
    void testReadOnlyFileIsLockedForEveryone_data();
    void testReadOnlyFileIsLockedForEveryone();
    void testIsFileLockedByOfficeLockFile_data();
    void testIsFileLockedByOfficeLockFile();
    void testAskOkCancelSystemModal_data();
    void testAskOkCancelSystemModal();
    void testLastErrorTextBox();

private:
    QString path(const QString& relative) const { return m_root + '/' + relative; }
    // The QVERIFY ends just this helper, so a test goes on after a failed write, though it is
    // already marked as failed.
    void makeFile(const QString& relative, const QByteArray& content = "Inhalt") const {
        QVERIFY(vxtest::writeFile(path(relative), content));
    }
    // A folder on another file system than the test's folders, or empty.
    QString otherFileSystemFolder();

    QString m_root;
    vxtest::SessionBus m_bus;
    // Stays empty when dbus-daemon is not installed; the file manager test takes that as its sign
    // to skip.
    QString m_busAddress;
    QThread m_fileManagerThread;
    // Created by testShowFilePropertiesAsksFileManager() and deleted by cleanupTestCase(). It
    // stays null if that test skips or fails before creating it.
    FakeFileManager* m_fileManager = nullptr;
    // Owns the folder from otherFileSystemFolder() and removes it with its content when replaced
    // or destroyed.
    std::unique_ptr<QTemporaryDir> m_otherFileSystem;
};

void TestShellFileOps::initTestCase() {
    m_root = vxtest::TestEnvironment::instance().tempFolder() + u"/ops"_s;
    // A private session bus without service activation; only the fake file manager serves.
    if (!vxtest::haveTool(u"dbus-daemon"_s))
        return;
    QVERIFY(m_bus.start());
    m_busAddress = m_bus.address();
}

// The thread must have ended before the object living in it is deleted from here; otherwise a
// D-Bus call could still be running in its slot. quit() just asks the event loop to stop, and
// wait() blocks until it has.
void TestShellFileOps::cleanupTestCase() {
    if (m_fileManager) {
        m_fileManagerThread.quit();
        m_fileManagerThread.wait();
        delete m_fileManager;
    }
}

void TestShellFileOps::init() {
    // Runs before each row, so files from an earlier row or a failed test can't influence this
    // one.
    QDir(m_root).removeRecursively();
    QVERIFY(QDir().mkpath(m_root));
    scriptedUi().clear();
    // Without this reset, an error code left by an earlier call could satisfy a GetLastError()
    // check.
    SetLastError(ERROR_SUCCESS);
}

void TestShellFileOps::cleanup() {
    // When this comparison fails the function returns at once and the clear() below is skipped.
    // That is why init() clears the script as well.
    QCOMPARE(scriptedUi().unexpected(), 0);
    scriptedUi().clear();
}

// Compares the device numbers of the test folder and /dev/shm. If they are equal, or one of the
// two can't be read, it returns an empty string and the calling test skips. Each successful call
// makes a new folder and drops the one before it, so a path from an earlier call is no longer
// usable.
QString TestShellFileOps::otherFileSystemFolder() {
    struct stat ours;
    struct stat shm;
    if (stat(QFile::encodeName(m_root).constData(), &ours) != 0 || stat("/dev/shm", &shm) != 0 ||
        ours.st_dev == shm.st_dev)
        return {};
    m_otherFileSystem = std::make_unique<QTemporaryDir>(u"/dev/shm/zadarud-test-XXXXXX"_s);
    return m_otherFileSystem->isValid() ? m_otherFileSystem->path() : QString();
}

void TestShellFileOps::testCopyDocFileTarget_data() {
    // dest is what the call receives and target is where the file must end up. They differ just in
    // the last row, where dest is the existing folder b and the file goes into it under its source
    // name.
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("target");
    QTest::newRow("same name into another folder") << u"b/x.doc"_s << u"b/x.doc"_s;
    QTest::newRow("same name in other case keeps dest's case") << u"b/X.DOC"_s << u"b/X.DOC"_s;
    QTest::newRow("new name") << u"b/y.doc"_s << u"b/y.doc"_s;
    QTest::newRow("missing folders are created") << u"c/d/y.doc"_s << u"c/d/y.doc"_s;
    QTest::newRow("existing folder as dest") << u"b"_s << u"b/x.doc"_s;
}

void TestShellFileOps::testCopyDocFileTarget() {
    QFETCH(QString, dest);
    QFETCH(QString, target);
    makeFile(u"a/x.doc"_s, bytesOfSize(5000));
    QVERIFY(QDir().mkpath(path(u"b"_s)));
    giveTimeAndMode(path(u"a/x.doc"_s));

    QVERIFY(ShellCopyDocFile(path(u"a/x.doc"_s), path(dest), false));

    QCOMPARE(vxtest::fileContent(path(target)), bytesOfSize(5000));
    QVERIFY(QFileInfo::exists(path(u"a/x.doc"_s)));
    QCOMPARE(timeAndMode(path(target)), timeAndMode(path(u"a/x.doc"_s)));
    // Comparing the complete folder listing also catches a leftover temporary file, and a target
    // written in the wrong letter case.
    QCOMPARE(entriesOf(QFileInfo(path(target)).absolutePath()),
             QStringList{QFileInfo(target).fileName()});
    QCOMPARE(scriptedUi().progress().size(), 1);
    const auto& progress = scriptedUi().progress().first();
    QCOMPARE(progress.caption, u"Dokumentdatei kopieren"_s);
    // Progress counts in KiB, rounded up: 5000 / 1024 is 4.88, so the maximum is 5. The last value
    // must reach it, or the bar would end short of full.
    QCOMPARE(progress.maximum, 5);
    QCOMPARE(progress.lastValue, 5);
    QVERIFY(progress.finished);
}

void TestShellFileOps::testCopyReplacesWithoutConfirm() {
    makeFile(u"a/x.doc"_s, "neu");
    makeFile(u"b/x.doc"_s, "alt");
    QVERIFY(ShellCopyDocFile(path(u"a/x.doc"_s), path(u"b/x.doc"_s), false));
    QCOMPARE(vxtest::fileContent(path(u"b/x.doc"_s)), QByteArray("neu"));
    // With confirm set to false, an existing target is replaced without a question.
    QVERIFY(scriptedUi().shown().isEmpty());
}

void TestShellFileOps::testCopyAsksWithConfirm_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("yes replaces") << mrYes << true << QByteArray("neu");
    QTest::newRow("no keeps the target") << mrNo << false << QByteArray("alt");
    QTest::newRow("cancel keeps the target") << mrCancel << false << QByteArray("alt");
}

void TestShellFileOps::testCopyAsksWithConfirm() {
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QByteArray, content);
    makeFile(u"a/x.doc"_s, "neu");
    makeFile(u"b/x.doc"_s, "alt");
    // The answer has to be queued before the call, since the question is asked and answered while
    // ShellCopyDocFile() runs.
    scriptedUi().answerNext(answer);

    QCOMPARE(ShellCopyDocFile(path(u"a/x.doc"_s), path(u"b/x.doc"_s), true), result);

    QCOMPARE(vxtest::fileContent(path(u"b/x.doc"_s)), content);
    QCOMPARE(scriptedUi().shown().size(), 1);
    const MessageRequest& question = scriptedUi().shown().first().request;
    QCOMPARE(question.text,
             u"Die Datei \"%1\" ist bereits vorhanden. Möchten Sie sie ersetzen?"_s.arg(
                 path(u"b/x.doc"_s)));
    QCOMPARE(question.buttons, mbYesNoCancel);
    // No and Cancel look the same to the caller: both return false with ERROR_CANCELLED. After a
    // success the last error is not checked.
    if (!result)
        QCOMPARE(GetLastError(), ERROR_CANCELLED);
}

void TestShellFileOps::testCancelledCopyLeavesNoPartialTarget_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("new target") << false;
    QTest::newRow("existing target stays whole") << true;
}

void TestShellFileOps::testCancelledCopyLeavesNoPartialTarget() {
    QFETCH(bool, targetExists);
    makeFile(u"a/gross.pdf"_s, bytesOfSize(3 * MiB + 10));
    QVERIFY(QDir().mkpath(path(u"b"_s)));
    if (targetExists)
        makeFile(u"b/gross.pdf"_s, "alt");
    // The value is in KiB, so 1024 means that 1 MiB of the 3 MiB has been copied. The cancel thus
    // comes in the middle of the file, when there is partial data to clean up.
    scriptedUi().cancelProgressAt(1024); // after the first chunk

    QVERIFY(!ShellCopyDocFile(path(u"a/gross.pdf"_s), path(u"b/gross.pdf"_s), false));

    QCOMPARE(GetLastError(), ERROR_CANCELLED);
    // The exact 1024 ties the test to the copy's step size: a copy that reported progress in steps
    // larger than 1 MiB would fail here.
    QCOMPARE(scriptedUi().progress().first().lastValue, 1024);
    // 3 MiB are 3072 KiB, and the 10 extra bytes round up to one more, giving 3073.
    QCOMPARE(scriptedUi().progress().first().maximum, 3 * 1024 + 1);
    if (targetExists) {
        // The old content must survive the cancel, so the new bytes may not go into the target
        // itself before the copy is complete.
        QCOMPARE(vxtest::fileContent(path(u"b/gross.pdf"_s)), QByteArray("alt"));
        QCOMPARE(entriesOf(path(u"b"_s)), QStringList{u"gross.pdf"_s});
    } else {
        QCOMPARE(entriesOf(path(u"b"_s)), QStringList());
    }
}

void TestShellFileOps::testCopyOfMissingSourceFails_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("error");
    QTest::newRow("file missing") << u"a/fehlt.doc"_s << ERROR_FILE_NOT_FOUND;
    QTest::newRow("folder missing") << u"fehlt/fehlt.doc"_s << ERROR_PATH_NOT_FOUND;
    QTest::newRow("a folder is no document") << u"a"_s << ERROR_ACCESS_DENIED;
}

void TestShellFileOps::testCopyOfMissingSourceFails() {
    QFETCH(QString, source);
    QFETCH(int, error);
    // Folder a has to exist to keep the rows apart: the first misses just the file, the second
    // misses the folder as well, and the third names folder a itself as the source.
    QVERIFY(QDir().mkpath(path(u"a"_s)));
    QVERIFY(!ShellCopyDocFile(path(source), path(u"b/y.doc"_s), false));
    QCOMPARE(GetLastError(), error);
    QVERIFY(!QFileInfo::exists(path(u"b/y.doc"_s)));
}

void TestShellFileOps::testMoveDocFile_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("target");
    QTest::newRow("within one folder renames") << u"a/y.doc"_s << u"a/y.doc"_s;
    // x.doc and X.doc count as two names here, and the test later expects x.doc to be gone. That
    // holds only on a file system that tells upper and lower case apart.
    QTest::newRow("within one folder in other case renames") << u"a/X.doc"_s << u"a/X.doc"_s;
    QTest::newRow("same name into another folder") << u"b/x.doc"_s << u"b/x.doc"_s;
    QTest::newRow("same name in other case keeps dest's case") << u"b/X.DOC"_s << u"b/X.DOC"_s;
    QTest::newRow("new name in another folder") << u"b/y.doc"_s << u"b/y.doc"_s;
    QTest::newRow("into a missing folder creates it") << u"c/d/x.doc"_s << u"c/d/x.doc"_s;
}

void TestShellFileOps::testMoveDocFile() {
    QFETCH(QString, dest);
    QFETCH(QString, target);
    makeFile(u"a/x.doc"_s, "Dokument");
    QVERIFY(QDir().mkpath(path(u"b"_s)));
    giveTimeAndMode(path(u"a/x.doc"_s));
    // Has to be read before the move, because afterwards there is no source left to compare with.
    const QString before = timeAndMode(path(u"a/x.doc"_s));

    QVERIFY(ShellMoveDocFile(path(u"a/x.doc"_s), path(dest), false));

    QVERIFY(!QFileInfo::exists(path(u"a/x.doc"_s)));
    QCOMPARE(vxtest::fileContent(path(target)), QByteArray("Dokument"));
    QCOMPARE(timeAndMode(path(target)), before);
    QCOMPARE(entriesOf(QFileInfo(path(target)).absolutePath()),
             QStringList{QFileInfo(target).fileName()});
    // The progress dialog is expected in each row, also where the file just gets a new name in its
    // own folder.
    QCOMPARE(scriptedUi().progress().first().caption, u"Dokumentdatei verschieben"_s);
}

// A rename can't cross file systems, so the content has to be copied and the source removed
// afterwards. The test checks what a rename would have kept by itself: content, time and mode,
// with nothing else left in the new folder. The subfolder neu doesn't exist beforehand, so the
// move must create it.
void TestShellFileOps::testMoveAcrossFileSystems() {
    const QString other = otherFileSystemFolder();
    if (other.isEmpty())
        QSKIP("no second file system (/dev/shm) beside the test folder");
    makeFile(u"a/gross.pdf"_s, bytesOfSize(2 * MiB + 1));
    giveTimeAndMode(path(u"a/gross.pdf"_s));
    const QString before = timeAndMode(path(u"a/gross.pdf"_s));
    const QString target = other + u"/neu/gross.pdf"_s;

    QVERIFY(ShellMoveDocFile(path(u"a/gross.pdf"_s), target, false));

    QVERIFY(!QFileInfo::exists(path(u"a/gross.pdf"_s)));
    QCOMPARE(vxtest::fileContent(target), bytesOfSize(2 * MiB + 1));
    QCOMPARE(timeAndMode(target), before);
    QCOMPARE(entriesOf(other + u"/neu"_s), QStringList{u"gross.pdf"_s});
    // 2 MiB plus 1 byte is 2048 KiB and a rest, rounded up to 2049.
    QCOMPARE(scriptedUi().progress().first().lastValue, 2 * 1024 + 1);
}

void TestShellFileOps::testCancelledMoveAcrossFileSystemsKeepsSource() {
    const QString other = otherFileSystemFolder();
    if (other.isEmpty())
        QSKIP("no second file system (/dev/shm) beside the test folder");
    makeFile(u"a/gross.pdf"_s, bytesOfSize(3 * MiB));
    // Cancels after 2 of 3 MiB. The source may be removed only once the copy is complete, so it
    // must still be whole, and the partial copy on the other file system must be gone.
    scriptedUi().cancelProgressAt(2048);

    QVERIFY(!ShellMoveDocFile(path(u"a/gross.pdf"_s), other + u"/gross.pdf"_s, false));

    QCOMPARE(GetLastError(), ERROR_CANCELLED);
    QCOMPARE(vxtest::fileContent(path(u"a/gross.pdf"_s)), bytesOfSize(3 * MiB));
    QCOMPARE(entriesOf(other), QStringList());
}

void TestShellFileOps::testCopyDocFilesCreatesFolderAndAsksOnce() {
    makeFile(u"a/eins.txt"_s, bytesOfSize(2048));
    makeFile(u"a/zwei.txt"_s, "neu");
    makeFile(u"a/drei.txt"_s, "neu");
    makeFile(u"ziel/zwei.txt"_s, "alt");
    makeFile(u"ziel/drei.txt"_s, "alt");
    const QStringList files = {path(u"a/eins.txt"_s), path(u"a/zwei.txt"_s), path(u"a/drei.txt"_s)};
    // One answer for two existing targets: "yes to all" at zwei.txt has to cover drei.txt too. A
    // second question would show in the count of messages below.
    scriptedUi().answerNext(mrYesToAll);

    QVERIFY(ShellCopyDocFiles(files, path(u"ziel"_s)));
    // A missing target folder is created with its parents and without a question, unlike in
    // ShellMoveDocFiles(). The single message counted below proves this as well.
    QVERIFY(ShellCopyDocFiles({path(u"a/eins.txt"_s)}, path(u"neu/tief"_s)));

    QCOMPARE(vxtest::fileContent(path(u"ziel/eins.txt"_s)), bytesOfSize(2048));
    QCOMPARE(vxtest::fileContent(path(u"ziel/zwei.txt"_s)), QByteArray("neu"));
    QCOMPARE(vxtest::fileContent(path(u"ziel/drei.txt"_s)), QByteArray("neu"));
    QVERIFY(QFileInfo::exists(path(u"neu/tief/eins.txt"_s)));
    QCOMPARE(scriptedUi().shown().size(), 1);
    QCOMPARE(scriptedUi().shown().first().request.buttons,
             TMsgDlgButtons(mbYes) | mbYesToAll | mbNo | mbCancel);
    const auto& progress = scriptedUi().progress().first();
    QCOMPARE(progress.caption, u"Dokumentdateien kopieren"_s);
    // The sizes are added first and rounded once: 2048 + 3 + 3 = 2054 bytes give 3. Rounding each
    // file by itself would give 2 + 1 + 1 = 4.
    QCOMPARE(progress.maximum, 3); // 2 KiB and 6 bytes, rounded up
    QCOMPARE(progress.texts, QStringList({u"eins.txt"_s, u"zwei.txt"_s, u"drei.txt"_s}));
}

void TestShellFileOps::testCancelledCopyOfManyFilesStops() {
    makeFile(u"a/eins.txt"_s, bytesOfSize(4096));
    makeFile(u"a/zwei.txt"_s, bytesOfSize(4096));
    // The cancel falls into the first of two files of 4 KiB each. The file in progress is
    // discarded and the second is not started, so the target folder has no entries.
    scriptedUi().cancelProgressAt(1);

    QVERIFY(!ShellCopyDocFiles({path(u"a/eins.txt"_s), path(u"a/zwei.txt"_s)}, path(u"ziel"_s)));

    QCOMPARE(GetLastError(), ERROR_CANCELLED);
    QCOMPARE(entriesOf(path(u"ziel"_s)), QStringList());
}

void TestShellFileOps::testMoveDocFilesAsksForMissingFolder_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("moved");
    QTest::newRow("yes creates it and moves") << mrYes << true;
    QTest::newRow("no moves nothing") << mrNo << false;
}

void TestShellFileOps::testMoveDocFilesAsksForMissingFolder() {
    QFETCH(int, answer);
    QFETCH(bool, moved);
    makeFile(u"a/eins.txt"_s);
    makeFile(u"a/zwei.txt"_s);
    scriptedUi().answerNext(answer);

    // Moving into a missing folder asks once for the whole list, not once per file. After a No the
    // call returns false and both files stay where they were.
    QCOMPARE(ShellMoveDocFiles({path(u"a/eins.txt"_s), path(u"a/zwei.txt"_s)}, path(u"neu"_s)),
             moved);

    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{u"Der Ordner \"%1\" ist nicht vorhanden. Möchten Sie ihn erstellen?"_s.arg(
                 path(u"neu"_s))});
    QCOMPARE(entriesOf(path(u"a"_s)).isEmpty(), moved);
    QCOMPARE(entriesOf(path(u"neu"_s)),
             moved ? QStringList({u"eins.txt"_s, u"zwei.txt"_s}) : QStringList());
    if (moved)
        QCOMPARE(scriptedUi().progress().first().caption, u"Dokumentdateien verschieben"_s);
}

void TestShellFileOps::testCopyFileTo_data() {
    // CopyFileTo() is stricter than ShellCopyDocFile(): it doesn't create a missing folder, and an
    // existing folder as dest is an error rather than a place to copy into. The error column is
    // compared only in rows whose result is false, so the 0 in the others is never checked.
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("error");
    QTest::newRow("new file") << u"b/neu.txt"_s << false << true << 0;
    QTest::newRow("existing without overwrite") << u"b/alt.txt"_s << false << false << 80;
    QTest::newRow("existing with overwrite") << u"b/alt.txt"_s << true << true << 0;
    QTest::newRow("onto itself") << u"a/quelle.txt"_s << true << false << 32;
    QTest::newRow("folder missing") << u"fehlt/neu.txt"_s << false << false << 3;
    QTest::newRow("onto a folder") << u"b"_s << true << false << 5;
}

void TestShellFileOps::testCopyFileTo() {
    QFETCH(QString, dest);
    QFETCH(bool, overwrite);
    QFETCH(bool, result);
    QFETCH(int, error);
    makeFile(u"a/quelle.txt"_s, "neu");
    makeFile(u"b/alt.txt"_s, "alt");
    giveTimeAndMode(path(u"a/quelle.txt"_s));
    // Taken before the call so that a failed copy can be shown to have added nothing to the
    // folder.
    const QStringList before = entriesOf(path(u"b"_s));

    QCOMPARE(CopyFileTo(path(u"a/quelle.txt"_s), path(dest), overwrite, false), result);

    // An override cursor set during the copy must be taken back on success and on failure alike,
    // or it would stay for the whole application.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(scriptedUi().progress().isEmpty());
    // The last argument of CopyFileTo() is false here, so errors are reported just through the
    // result and GetLastError(). The next test passes true and gets a message box.
    QVERIFY(scriptedUi().shown().isEmpty());
    QCOMPARE(vxtest::fileContent(path(u"a/quelle.txt"_s)), QByteArray("neu"));
    if (result) {
        QCOMPARE(vxtest::fileContent(path(dest)), QByteArray("neu"));
        QCOMPARE(timeAndMode(path(dest)), timeAndMode(path(u"a/quelle.txt"_s)));
    } else {
        QCOMPARE(GetLastError(), error);
        QCOMPARE(entriesOf(path(u"b"_s)), before);
        QCOMPARE(vxtest::fileContent(path(u"b/alt.txt"_s)), QByteArray("alt"));
    }
}

void TestShellFileOps::testCopyFileToShowsError() {
    makeFile(u"a/quelle.txt"_s);
    makeFile(u"b/alt.txt"_s);
    scriptedUi().answerNext(mrOk);

    QVERIFY(!CopyFileTo(path(u"a/quelle.txt"_s), path(u"b/alt.txt"_s), false, true));

    // The system text ends in a line break, which the box leaves out, hence the trimmed().
    QCOMPARE(scriptedUi().shownTexts(), QStringList{SystemErrorText(ERROR_FILE_EXISTS).trimmed()});
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    QCOMPARE(scriptedUi().shown().first().request.buttons, TMsgDlgButtons(mbOK));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestShellFileOps::testDeleteFileMovesToTrash() {
    makeFile(u"a/weg.txt"_s, "Papierkorb");
    const QString trash = vxtest::TestEnvironment::instance().dataHome() + u"/Trash"_s;

    QVERIFY(ShellDeleteFile(path(u"a/weg.txt"_s), false));

    QVERIFY(!QFileInfo::exists(path(u"a/weg.txt"_s)));
    // The trash keeps two entries per item: the file itself under files and its origin under info.
    // The plain name weg.txt is expected, so no other test may put a file of that name into the
    // same trash; the confirm test uses frage.txt.
    QCOMPARE(vxtest::fileContent(trash + u"/files/weg.txt"_s), QByteArray("Papierkorb"));
    const QString info = vxtest::fileText(trash + u"/info/weg.txt.trashinfo"_s);
    QVERIFY2(info.startsWith(u"[Trash Info]\n"_s), qPrintable(info));
    // Path holds the original location in percent-encoded UTF-8 with the slashes left as they are,
    // so that the file can be restored to its place.
    QVERIFY2(info.contains(u"Path="_s +
                           QString::fromUtf8(QUrl::toPercentEncoding(path(u"a/weg.txt"_s), "/"))),
             qPrintable(info));
    QCOMPARE(scriptedUi().progress().first().caption, u"Dateien löschen"_s);
    QVERIFY(scriptedUi().shown().isEmpty());
}

void TestShellFileOps::testDeleteFileAsksWithConfirm_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << mrYes << true;
    QTest::newRow("no") << mrNo << false;
}

void TestShellFileOps::testDeleteFileAsksWithConfirm() {
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    makeFile(u"a/frage.txt"_s);
    scriptedUi().answerNext(answer);

    QCOMPARE(ShellDeleteFile(path(u"a/frage.txt"_s), true), deleted);

    QCOMPARE(QFileInfo::exists(path(u"a/frage.txt"_s)), !deleted);
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{u"Möchten Sie die Datei \"%1\" in den Papierkorb verschieben?"_s.arg(
                 path(u"a/frage.txt"_s))});
}

void TestShellFileOps::testDeleteMissingFileFails() {
    // Although confirm is true, no question may appear: whether the file exists has to be found
    // out before the user is asked.
    QVERIFY(!ShellDeleteFile(path(u"fehlt.txt"_s), true));
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    QVERIFY(scriptedUi().shown().isEmpty());
}

void TestShellFileOps::testBrowseForFolder_data() {
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("start");     // relative to the test folder; "" none
    QTest::addColumn<QString>("chosen");    // relative; "-" cancelled
    QTest::addColumn<QString>("directory"); // where the picker starts; "<root>" the root
    QTest::addColumn<QString>("result");    // relative, or the start value as given
    QTest::newRow("cancelled gives the start value")
        << CSIDL_DESKTOP << u"start"_s << u"-"_s << u"start"_s << u"start"_s;
    QTest::newRow("chosen folder with trailing slash")
        << CSIDL_DESKTOP << u"start"_s << u"wahl"_s << u"start"_s << u"wahl/"_s;
    QTest::newRow("no start value starts at the root")
        << CSIDL_PERSONAL << u""_s << u"wahl"_s << u"<root>"_s << u"wahl/"_s;
    QTest::newRow("missing start folder starts at the root")
        << CSIDL_DESKTOP << u"fehlt"_s << u"-"_s << u"<root>"_s << u"fehlt"_s;
}

void TestShellFileOps::testBrowseForFolder() {
    QFETCH(int, root);
    QFETCH(QString, start);
    QFETCH(QString, chosen);
    QFETCH(QString, directory);
    QFETCH(QString, result);
    QVERIFY(QDir().mkpath(path(u"start"_s)));
    QVERIFY(QDir().mkpath(path(u"wahl"_s)));
    const QString startValue = start.isEmpty() ? QString() : path(start);
    // An empty list plays the user who closes the picker without choosing.
    scriptedUi().answerNextFiles(chosen == u"-"_s ? QStringList() : QStringList{path(chosen)});

    const QString answer = BrowseForFolder(root, startValue, u"Zielverzeichnis wählen"_s);

    // Where result equals start, the start value must come back unchanged and without an added
    // slash, even if that folder doesn't exist, as with fehlt. Otherwise the chosen folder comes
    // back with a slash at its end: wahl becomes wahl/.
    QCOMPARE(answer, result == start ? startValue : path(result));
    QCOMPARE(scriptedUi().fileRequests().size(), 1);
    const FileRequest& request = scriptedUi().fileRequests().first();
    QCOMPARE(request.mode, FileRequest::Folder);
    QCOMPARE(request.caption, u"Zielverzeichnis wählen"_s);
    // A start folder that is missing or not given makes the picker open at the root's own path
    // instead.
    QCOMPARE(request.directory, directory == u"<root>"_s ? GetSpecialFolder(root) : path(start));
}

// For a root id without a folder, BrowseForFolder() opens no picker and returns the start value as
// given, here a path that isn't even valid on this system.
void TestShellFileOps::testBrowseForFolderWithoutRoot() {
    QCOMPARE(GetSpecialFolder(0x7f), QString());
    QCOMPARE(BrowseForFolder(0x7f, u"C:\\Daten"_s, u"Titel"_s), u"C:\\Daten"_s);
    QVERIFY(scriptedUi().fileRequests().isEmpty());
}

void TestShellFileOps::testShowFilePropertiesOfMissingFile() {
    scriptedUi().answerNext(mrOk);
    QVERIFY(!ShowFileProperties(path(u"fehlt.pdf"_s)));
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{u"Die Datei \"%1\" wurde nicht gefunden."_s.arg(path(u"fehlt.pdf"_s))});
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
}

void TestShellFileOps::testShowFilePropertiesAsksFileManager() {
    if (m_busAddress.isEmpty())
        QSKIP("dbus-daemon is not installed");
    makeFile(u"a/Bericht 1.pdf"_s);
    QVERIFY(!ShowFileProperties(path(u"a/Bericht 1.pdf"_s))); // no file manager on the bus yet

    // The fake gets a named connection of its own, so the call travels over the bus as it would
    // from a separate program.
    QDBusConnection connection = QDBusConnection::connectToBus(m_busAddress, u"filemanager"_s);
    QVERIFY(connection.isConnected());
    m_fileManager = new FakeFileManager;
    // The slot is run in the thread the object lives in. A caller that blocks the test's thread
    // while waiting for the reply can therefore still be served.
    m_fileManager->moveToThread(&m_fileManagerThread);
    m_fileManagerThread.start();
    // The object is registered before the service name, so a caller that finds the name on the bus
    // also finds the object behind it.
    QVERIFY(connection.registerObject(u"/org/freedesktop/FileManager1"_s, m_fileManager,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(connection.registerService(u"org.freedesktop.FileManager1"_s));

    QVERIFY(ShowFileProperties(path(u"a/Bericht 1.pdf"_s)));
    QCOMPARE(
        m_fileManager->shown(),
        QStringList{QUrl::fromLocalFile(path(u"a/Bericht 1.pdf"_s)).toString(QUrl::FullyEncoded)});
    // Files are passed as encoded URIs and not as plain paths, so the space in the name has to
    // arrive as %20.
    QVERIFY(m_fileManager->shown().first().contains(u"Bericht%201.pdf"_s));
}

void TestShellFileOps::testIsFileLockedByOtherProcess_data() {
    // Linux has separate kinds of file locks, and a query for one kind need not show the others.
    // The shared record lock counts as locked too, although it lets other readers in.
    QTest::addColumn<QString>("kind");
    QTest::newRow("whole-file lock") << u"flock"_s;
    QTest::newRow("record lock") << u"posix"_s;
    QTest::newRow("shared record lock") << u"posix-read"_s;
    QTest::newRow("open-file record lock") << u"ofd"_s;
}

void TestShellFileOps::testIsFileLockedByOtherProcess() {
    QFETCH(QString, kind);
    makeFile(u"a/gesperrt.doc"_s);
    makeFile(u"a/frei.doc"_s);
    QVERIFY(!IsFileLocked(path(u"a/gesperrt.doc"_s)));

    QProcess holder;
    holder.start(QStringLiteral(VX_LOCK_HOLDER), {kind, path(u"a/gesperrt.doc"_s)});
    QVERIFY(holder.waitForReadyRead(10000));
    // The helper writes this line once it holds the lock. Checking before that would race with its
    // start.
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));

    QVERIFY(IsFileLocked(path(u"a/gesperrt.doc"_s)));
    QVERIFY(!IsFileLocked(path(u"a/frei.doc"_s)));
    QVERIFY(!IsFileLocked(path(u"a/fehlt.doc"_s)));

    // Closing the helper's input tells it to end. Its locks go with it, so the file must count as
    // free again straight after.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    QVERIFY(!IsFileLocked(path(u"a/gesperrt.doc"_s)));
}

// POSIX drops all record locks a process holds on a file as soon as it closes any descriptor of
// that file. A check that opens and closes the file in this process would thus silently release
// the lock set here. An F_GETLK query doesn't report the process's own locks either, yet
// IsFileLocked() is expected to return true.
void TestShellFileOps::testIsFileLockedKeepsOwnLocks() {
    // A record lock of this process (as a database holds one) must survive the check.
    makeFile(u"a/archiv.vxp"_s);
    const int fd = open(QFile::encodeName(path(u"a/archiv.vxp"_s)).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    // Start and length stay 0, which makes the lock cover the file from its beginning to its end,
    // however far it grows.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(fcntl(fd, F_SETLK, &lock), 0);

    QVERIFY(IsFileLocked(path(u"a/archiv.vxp"_s)));

    QProcess other;
    other.start(QStringLiteral(VX_LOCK_HOLDER), {u"posix"_s, path(u"a/archiv.vxp"_s)});
    QVERIFY(other.waitForFinished(10000));
    // The helper exits with 1 when it can't get the lock, while a run that got it ends with 0 as
    // in the test above.
    QCOMPARE(other.exitCode(), 1); // the lock is still ours
    close(fd);
}

// Runs as root in CI too, whom the system lets write any file.
void TestShellFileOps::testReadOnlyFileIsLockedForEveryone_data() {
    // What counts is the mode bits and not whether this process could write, since for root the
    // latter would be true even with 0444. The rows with the owner's write bit (0200) are free;
    // the others have no write bit at all.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("locked");
    QTest::newRow("writable for its owner") << 0644 << false;
    QTest::newRow("writable for its owner only") << 0600 << false;
    QTest::newRow("read-only for all") << 0444 << true;
    QTest::newRow("read-only for its owner") << 0400 << true;
    QTest::newRow("no rights") << 0000 << true;
}

void TestShellFileOps::testReadOnlyFileIsLockedForEveryone() {
    QFETCH(int, mode);
    QFETCH(bool, locked);
    makeFile(u"a/Bericht.docx"_s);
    QVERIFY(vxtest::setFileMode(path(u"a/Bericht.docx"_s), unsigned(mode)));

    QCOMPARE(IsFileLocked(path(u"a/Bericht.docx"_s)), locked);
    QCOMPARE(IsFileReadOnly(path(u"a/Bericht.docx"_s)), locked);
}

void TestShellFileOps::testIsFileLockedByOfficeLockFile_data() {
    // Office programs mark an open document by a second file beside it. In the long-name form the
    // first two characters give way to the prefix: Bericht.docx loses "Be" and becomes
    // ~$richt.docx. The lock file of Brief.docx in the same folder must not block Bericht.docx.
    QTest::addColumn<QString>("lockFile");
    QTest::addColumn<bool>("locked");
    QTest::newRow("LibreOffice") << u".~lock.Bericht.docx#"_s << true;
    QTest::newRow("office, whole name") << u"~$Bericht.docx"_s << true;
    QTest::newRow("office, long name without its first two characters")
        << u"~$richt.docx"_s << true;
    QTest::newRow("lock file of another document") << u".~lock.Brief.docx#"_s << false;
    QTest::newRow("no lock file") << u""_s << false;
}

void TestShellFileOps::testIsFileLockedByOfficeLockFile() {
    QFETCH(QString, lockFile);
    QFETCH(bool, locked);
    makeFile(u"a/Bericht.docx"_s);
    if (!lockFile.isEmpty())
        makeFile(u"a/"_s + lockFile, "lock");
    // The lock file holds just the word "lock", so its name and presence have to be enough; no
    // owner is read from it.
    QCOMPARE(IsFileLocked(path(u"a/Bericht.docx"_s)), locked);
}

void TestShellFileOps::testAskOkCancelSystemModal_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("ok") << mrOk << true;
    QTest::newRow("cancel") << mrCancel << false;
}

void TestShellFileOps::testAskOkCancelSystemModal() {
    QFETCH(int, answer);
    QFETCH(bool, result);
    scriptedUi().answerNext(answer);
    QCOMPARE(AskOkCancelSystemModal(u"Vexaro"_s, u"Weiter?"_s), result);
    const MessageRequest& request = scriptedUi().shown().first().request;
    QCOMPARE(request.caption, u"Vexaro"_s);
    QCOMPARE(request.text, u"Weiter?"_s);
    QCOMPARE(request.buttons, mbOKCancel);
}

void TestShellFileOps::testLastErrorTextBox() {
    // Set directly before the call, because the box takes its text from the last error and any
    // call in between could change it.
    SetLastError(ERROR_ACCESS_DENIED);
    scriptedUi().answerNext(mrOk);
    ShowLastErrorMessage();
    QCOMPARE(scriptedUi().shownTexts(), QStringList{u"Der Zugriff wurde verweigert."_s});
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);

    SetLastError(99999); // no text: no box
    ShowLastErrorMessage();
    // Still 1, the box from the first half: a code without a text must not bring up an empty
    // message.
    QCOMPARE(scriptedUi().shown().size(), 1);
    QCOMPARE(SystemErrorText(ERROR_ACCESS_DENIED), u"Der Zugriff wurde verweigert.\r\n"_s);
}

// The moc include has to stay below the classes: two of them declare Q_OBJECT in this source file,
// and the generated code needs their full definitions.
VX_TEST_MAIN_GUI(TestShellFileOps)
#include "tst_ShellFileOps.moc"
