/*
 * Checks which drive type and which computer name a path gets, for Unix paths, UNC paths, drive
 * letters and web addresses. The answers come from a made-up mount table, so the rows also hold on
 * a machine with quite different mounts. initTestCase builds the folders and the table first, and
 * the later tests read them without changing them. Rows name the fixture's folder and this
 * computer by placeholders, which the test fills in just before the calls. The last test leaves
 * the table out and asks about a real temporary file.
 */
#include "foundation/files/DriveTypes.h"

#include "platform/core/MountTable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using vxtest::runTool;

// QTest carries column values in a QVariant, so the type must be known to Qt's meta-type system;
// addColumn<DriveType> and QFETCH rely on this.
Q_DECLARE_METATYPE(DriveType)

namespace {

// A machine whose mounts all lie below one folder of the private test world,
// so that the fixture does not depend on the real mounts; "@" in a mount point
// stands for that folder.
const char* const MountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "31 22 0:41 / @/mnt/nfs rw - nfs4 srv02:/export rw,vers=4.2,addr=10.0.0.2\n"
    "32 22 0:42 / @/mnt/share rw - cifs //srv01/share rw,vers=3.0\n"
    "33 22 11:0 / @/media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "34 22 11:1 / @/media/dvd ro - udf /dev/sr1 ro\n"
    "35 22 8:17 / @/media/usb rw - vfat /dev/sdb1 rw\n"
    "36 22 0:43 / @/run/ram rw - tmpfs tmpfs rw\n"
    "37 22 0:44 / @/run/ramfs rw - ramfs ramfs rw\n"
    "38 22 0:46 / @/mnt/sub rw - cifs //srv08/daten/Sub rw\n"
    // Drive folders as toNativePath makes them of drive letters.
    "39 22 8:33 / /mnt/q rw - ext4 /dev/sdc1 rw\n"
    "40 22 0:47 / /mnt/n rw - cifs //srv07/daten rw\n";

// Stands in for the kernel's flag: only the stick in the fixture is removable.
bool fixtureRemovable(const MountEntry& mount) {
    // Goes by the device, not the mount point, so a path that reaches the stick through a link
    // gets the same answer.
    return mount.source == "/dev/sdb1";
}

} // namespace

class TestDriveTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testExtractUncHost_data();
    void testExtractUncHost();
    void testDriveTypeAndComputer_data();
    void testDriveTypeAndComputer();
    void testNoMountHoldsThePath();
    void testShareOpenInNetworkFolderIsRemote();
    void testLocalFileOnThisMachine();

private:
    QString m_root; // the fixture's folder, symbolic links resolved
    // Parsed from MountInfo once "@" has been replaced by m_root.
    MountTable m_mounts;
    // What the hostname tool prints; expected as the computer of every path on a local mount.
    QString m_host;
};

void TestDriveTypes::initTestCase() {
    // canonicalFilePath gives an empty string for a path that does not exist, so the root must be
    // there already. Links have to be resolved because paths are looked up by their targets: with
    // a link left in m_root, the mount points in the table would not match.
    m_root = QFileInfo(vxtest::TestEnvironment::instance().root()).canonicalFilePath() + "/fixture";
    QVERIFY(QDir().mkpath(m_root + "/local"));
    QVERIFY(QDir().mkpath(m_root + "/media/usb"));
    QFile local(m_root + "/local/a.txt");
    QVERIFY(local.open(QIODevice::WriteOnly));
    // A link into the stick: the mount is found through the link's target.
    QVERIFY(QFile::link(m_root + "/media/usb", m_root + "/stick"));
    // Replaces each "@" in the text, so no other field of MountInfo may contain one.
    m_mounts = MountTable::fromMountInfo(QString(MountInfo).replace("@", m_root));
    m_host = runTool("hostname", {});
}

void TestDriveTypes::testExtractUncHost_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");

    QTest::newRow("share path") << "\\\\srv01\\share\\a.doc"
                                << "srv01";
    QTest::newRow("host only") << "\\\\srv01"
                               << "srv01";
    // Only two leading backslashes mark a host; two slashes are read as an ordinary absolute path.
    QTest::newRow("slashes") << "//srv01/share/a.doc"
                             << "";
    QTest::newRow("one backslash") << "\\srv01\\share"
                                   << "";
    QTest::newRow("drive letter") << "C:\\Daten\\a.doc"
                                  << "";
    QTest::newRow("absolute") << "/home/a.doc"
                              << "";
}

void TestDriveTypes::testExtractUncHost() {
    QFETCH(QString, path);
    QFETCH(QString, host);
    QCOMPARE(ExtractUncHost(path), host);
}

void TestDriveTypes::testDriveTypeAndComputer_data() {
    QTest::addColumn<QString>("path"); // "@": the fixture's folder
    QTest::addColumn<DriveType>("type");
    QTest::addColumn<QString>("computer"); // "@host": this computer

    QTest::newRow("local file") << "@/local/a.txt" << DRIVE_FIXED << "@host";
    // Neither the folder "new" nor the file exists; the path still belongs to the "/" mount, which
    // is ext4 and so fixed.
    QTest::newRow("missing local file") << "@/local/new/b.txt" << DRIVE_FIXED << "@host";
    QTest::newRow("nfs mount") << "@/mnt/nfs/docs/a.pdf" << DRIVE_REMOTE << "srv02";
    QTest::newRow("cifs mount") << "@/mnt/share/a.doc" << DRIVE_REMOTE << "srv01";
    QTest::newRow("mount point itself") << "@/mnt/share" << DRIVE_REMOTE << "srv01";
    // A mount point must match up to a path separator. "@/mnt/sharex" begins with the text
    // "@/mnt/share" but does not lie below it, so the "/" mount decides.
    QTest::newRow("beside a mount point") << "@/mnt/sharex/a.doc" << DRIVE_FIXED << "@host";
    QTest::newRow("iso9660") << "@/media/cdrom/setup.exe" << DRIVE_CDROM << "@host";
    QTest::newRow("udf") << "@/media/dvd/video" << DRIVE_CDROM << "@host";
    QTest::newRow("removable") << "@/media/usb/a.doc" << DRIVE_REMOVABLE << "@host";
    // "new" does not exist below the link, so the part that does exist has to be resolved by
    // itself: "@/stick" becomes "@/media/usb", mounted from /dev/sdb1.
    QTest::newRow("through a link") << "@/stick/new/a.doc" << DRIVE_REMOVABLE << "@host";
    QTest::newRow("tmpfs") << "@/run/ram/a" << DRIVE_RAMDISK << "@host";
    QTest::newRow("ramfs") << "@/run/ramfs/a" << DRIVE_RAMDISK << "@host";
    QTest::newRow("unc mounted") << "\\\\srv01\\share\\a.doc" << DRIVE_REMOTE << "srv01";
    // Host and share are found without regard to case, but the computer name comes back as the
    // path spells it.
    QTest::newRow("unc other case") << "\\\\SRV01\\Share\\a.doc" << DRIVE_REMOTE << "SRV01";
    // The host is read from the path itself, so it is known even when no mount reaches the share.
    QTest::newRow("unc not mounted") << "\\\\srv04\\other\\a.doc" << DRIVE_NO_ROOT_DIR << "srv04";
    QTest::newRow("unc without share") << "\\\\srv01" << DRIVE_NO_ROOT_DIR << "srv01";
    // Only the folder Sub of the share is mounted, from //srv08/daten/Sub. This path lies inside
    // it once case is ignored; the path in the next row lies in the same share but outside that
    // folder, so no mount holds it.
    QTest::newRow("unc folder held by a sub-mount")
        << "\\\\srv08\\Daten\\sub\\a.doc" << DRIVE_REMOTE << "srv08";
    QTest::newRow("unc beside a sub-mount")
        << "\\\\srv08\\daten\\Andere\\a.doc" << DRIVE_NO_ROOT_DIR << "srv08";
    QTest::newRow("drive letter without drive folder")
        << "C:\\Daten\\a.doc" << DRIVE_NO_ROOT_DIR << "";
    // "Q:\Daten" stands for /mnt/q/Daten, which the ext4 mount at /mnt/q holds.
    QTest::newRow("drive letter on a local disk") << "Q:\\Daten\\a.doc" << DRIVE_FIXED << "@host";
    QTest::newRow("network drive") << "N:\\Briefe\\a.doc" << DRIVE_REMOTE << "srv07";
    QTest::newRow("network drive with slashes") << "n:/Briefe" << DRIVE_REMOTE << "srv07";
    QTest::newRow("network drive root") << "N:\\" << DRIVE_REMOTE << "srv07";
    QTest::newRow("web address") << "http://x" << DRIVE_NO_ROOT_DIR << "Internet";
    // A relative path is not completed with the current folder; it gets neither a type nor a
    // computer.
    QTest::newRow("relative") << "docs/a.doc" << DRIVE_NO_ROOT_DIR << "";
    QTest::newRow("empty") << "" << DRIVE_NO_ROOT_DIR << "";
}

void TestDriveTypes::testDriveTypeAndComputer() {
    QFETCH(QString, path);
    QFETCH(DriveType, type);
    QFETCH(QString, computer);
    // The row expects C: to have no drive folder, which a real /mnt/c would contradict whatever
    // the fixture's table says.
    if (path.startsWith("C:") && QFileInfo::exists("/mnt/c"))
        QSKIP("this machine has a folder /mnt/c");
    path.replace("@", m_root);
    if (computer == "@host")
        computer = m_host;
    QCOMPARE(GetPathDriveType(path, m_mounts, fixtureRemovable), type);
    QCOMPARE(GetFileComputerName(path, m_mounts, fixtureRemovable), computer);
}

void TestDriveTypes::testNoMountHoldsThePath() {
    // An empty table lacks even the "/" mount, so a file that does exist gets no type and an empty
    // computer name.
    const MountTable none = MountTable::fromMountInfo(QString());
    QCOMPARE(GetPathDriveType(m_root + "/local/a.txt", none, fixtureRemovable), DRIVE_NO_ROOT_DIR);
    QCOMPARE(GetFileComputerName(m_root + "/local/a.txt", none, fixtureRemovable), QString());
}

void TestDriveTypes::testShareOpenInNetworkFolderIsRemote() {
    // GVfs names the folder of an opened SMB share in this way, with server and share in the name.
    // No line of m_mounts mentions srv05, so the folder alone must lead to DRIVE_REMOTE.
    const QString folder =
        qEnvironmentVariable("XDG_RUNTIME_DIR") + "/gvfs/smb-share:server=srv05,share=docs";
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(GetPathDriveType("\\\\srv05\\docs\\a.doc", m_mounts, fixtureRemovable), DRIVE_REMOTE);
    // Same server, other share: both parts of the folder name have to fit.
    QCOMPARE(GetPathDriveType("\\\\srv05\\other\\a.doc", m_mounts, fixtureRemovable),
             DRIVE_NO_ROOT_DIR);
    QVERIFY(QDir(folder).removeRecursively());
}

void TestDriveTypes::testLocalFileOnThisMachine() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("a.txt");
    QFile created(file);
    QVERIFY(created.open(QIODevice::WriteOnly));
    QCOMPARE(GetFileComputerName(file), runTool("hostname", {}));
    // The temporary folder may lie on a disk, in memory or on a stick, depending on the machine,
    // so three types are right here.
    const DriveType type = GetPathDriveType(file);
    QVERIFY2(type == DRIVE_FIXED || type == DRIVE_RAMDISK || type == DRIVE_REMOVABLE,
             qPrintable(QString::number(type)));
}

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included after it,
// hence the line below.
VX_TEST_MAIN(TestDriveTypes)
#include "tst_DriveTypes.moc"
