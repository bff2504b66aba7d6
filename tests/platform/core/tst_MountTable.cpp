/*
 * Parses a fixed mountinfo text into a table and checks the lookups made on it: the mount that
 * holds a path, the local path of a network share, and the source of a bound folder. The tests on
 * that text build their own table from it and need no real mounts. Two further tables check the
 * static helpers that judge a file system type and pick the server out of a source. The last test
 * reads the running system's mounts and compares one of them with findmnt.
 */
#include "platform/core/MountTable.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QTemporaryDir>
#include <QTest>

class TestMountTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testParsesMountInfoLines();
    void testMountFor_data();
    void testMountFor();
    void testMountOfShare_data();
    void testMountOfShare();
    void testRootSource_data();
    void testRootSource();
    void testIsNetworkFileSystem_data();
    void testIsNetworkFileSystem();
    void testServerOfSource_data();
    void testServerOfSource();
    void testCurrentAgreesWithFindmnt();
};

namespace {

// Optional fields vary in number (none, one, two); blanks, tabs and backslashes
// in paths come as octal escapes; the last two lines are not mountinfo lines.
const char* const kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "30 22 8:2 / /home rw,relatime shared:2 master:7 - ext4 /dev/sda2 rw\n"
    "31 30 0:40 / /home/user/Eigene\\040Dateien rw,relatime shared:30 - cifs //SRV01/Daten "
    "rw,vers=3.0\n"
    "32 22 0:41 / /mnt/nfs rw,relatime - nfs4 srv02:/export/home rw,vers=4.2\n"
    "33 30 0:42 / /home/user/remote rw,nosuid,nodev - fuse.sshfs admin@backup.local:/srv rw\n"
    "34 22 0:43 / /mnt/nfs rw - tmpfs tmpfs rw\n"
    "35 22 8:17 / /home/us rw - ext4 /dev/sdb1 rw\n"
    "36 22 0:45 /sub /mnt/tab\\011name\\134x rw - smb3 //srv03/Share\\040Zwei/ rw\n"
    "37 30 0:40 /Archiv /home/archiv rw - cifs //SRV01/Daten rw\n"
    "38 22 0:46 /Sub /mnt/sub rw - cifs //srv05/Daten/Sub rw\n"
    "39 22 0:47 / /mnt/whole rw - cifs //srv06/Daten rw\n"
    "40 22 0:47 /Teil /mnt/teil rw - cifs //srv06/Daten/Teil rw\n"
    "garbage\n"
    "1 2 3 / /nothing rw shared:1 ext4 /dev/sdc1 rw\n";

} // namespace

void TestMountTable::testParsesMountInfoLines() {
    // Several tests lean on the same fixed text, and the indexes below follow its line order. A
    // line inserted in the middle shifts them, and a new mount can change the answers of the
    // lookups.
    const MountTable table = MountTable::fromMountInfo(kMountInfo);
    // Of the 15 lines, 13 are mounts. The last one has the look of a mount but lacks the single
    // "-" that ends the optional fields, so it is dropped rather than misread.
    QCOMPARE(table.entries().size(), 13);

    const MountEntry& share = table.entries().at(3);
    QCOMPARE(share.mountPoint, "/home/user/Eigene Dateien");
    QCOMPARE(share.fsType, "cifs");
    QCOMPARE(share.source, "//SRV01/Daten");

    const MountEntry& escaped = table.entries().at(8);
    // The octal escapes are resolved: \011 is a tab and \134 a backslash. The expected text is a
    // C++ literal, in which "\\" is one backslash.
    QCOMPARE(escaped.mountPoint, "/mnt/tab\tname\\x");
    // The entry keeps the source as the kernel gives it, with its trailing slash; rootSource is
    // the tidied form.
    QCOMPARE(escaped.source, "//srv03/Share Zwei/");

    // This line has two optional fields, shared:2 and master:7. Reading the source at a fixed
    // column would fail here, so it has to be found from the "-" onwards.
    QCOMPARE(table.entries().at(2).source, "/dev/sda2");
    QCOMPARE(escaped.root, "/sub");
    QCOMPARE(escaped.device, "0:45");
    QVERIFY(MountTable::fromMountInfo({}).entries().isEmpty());
}

void TestMountTable::testMountFor_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mountPoint"); // empty: no mount
    QTest::addColumn<QString>("fsType");

    QTest::newRow("root") << "/etc/passwd"
                          << "/"
                          << "ext4";
    QTest::newRow("below a mount point with a blank") << "/home/user/Eigene Dateien/a.doc"
                                                      << "/home/user/Eigene Dateien"
                                                      << "cifs";
    QTest::newRow("the mount point itself") << "/home/user/Eigene Dateien"
                                            << "/home/user/Eigene Dateien"
                                            << "cifs";
    // "/home/user/Eigene Dateien" is a prefix of the text but not a parent folder of the path. The
    // match must end at a slash or at the end of the path, which leaves "/home".
    QTest::newRow("a longer name is no folder boundary") << "/home/user/Eigene DateienX"
                                                         << "/home"
                                                         << "ext4";
    // The same trap with a mount that is longer than the right one: "/home/us" would win by length
    // if plain prefixes counted.
    QTest::newRow("prefix /home/us of /home/user") << "/home/user/a"
                                                   << "/home"
                                                   << "ext4";
    QTest::newRow("own mount /home/us") << "/home/us/a"
                                        << "/home/us"
                                        << "ext4";
    // The text mounts nfs4 and later tmpfs on /mnt/nfs. The later mount covers the earlier one, so
    // it's the one a program sees at that path.
    QTest::newRow("the later mount on one point wins") << "/mnt/nfs/x"
                                                       << "/mnt/nfs"
                                                       << "tmpfs";
    // Without a leading slash the path matches no mount, not even "/".
    QTest::newRow("relative path") << "home/user"
                                   << ""
                                   << "";
}

void TestMountTable::testMountFor() {
    QFETCH(QString, path);
    QFETCH(QString, mountPoint);
    QFETCH(QString, fsType);

    const MountTable table = MountTable::fromMountInfo(kMountInfo);
    const MountEntry* mount = table.mountFor(path);
    // An empty expectation stands for a null pointer, and there are no fields to compare then.
    if (mountPoint.isEmpty()) {
        QVERIFY(!mount);
        return;
    }
    // Leaves the test on failure, so the lines below don't dereference a null pointer.
    QVERIFY(mount);
    QCOMPARE(mount->mountPoint, mountPoint);
    QCOMPARE(mount->fsType, fsType);
}

void TestMountTable::testMountOfShare_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("localPath"); // empty: not mounted

    // Server and share names are compared without regard to case, as is usual for SMB.
    QTest::newRow("cifs, other case") << "srv01"
                                      << "DATEN"
                                      << ""
                                      << "/home/user/Eigene Dateien";
    // The share is mounted twice: whole at "Eigene Dateien", and its folder /Archiv alone at
    // /home/archiv. A path outside /Archiv can be reached only through the first.
    QTest::newRow("below the share beside its bound folder")
        << "srv01"
        << "Daten"
        << "/Dokumente/a.doc"
        << "/home/user/Eigene Dateien/Dokumente/a.doc";
    // Both mounts hold this file, at /home/user/Eigene Dateien/Archiv/a.doc and at
    // /home/archiv/a.doc. The mount of the whole share is preferred.
    QTest::newRow("the bound folder, through the whole share")
        << "srv01"
        << "Daten"
        << "/Archiv/a.doc"
        << "/home/user/Eigene Dateien/Archiv/a.doc";
    // The mount shows just the folder /sub of the share. That part is taken off the rest, again
    // without regard to case, so "/SUB/x" leaves "/x" below the mount point. The slash at the end
    // of the source must not spoil the match of the share's name.
    QTest::newRow("bound folder of a share with a blank, trailing slash") << "SRV03"
                                                                          << "share zwei"
                                                                          << "/SUB/x"
                                                                          << "/mnt/tab\tname\\x/x";
    // The share's own root lies above the bound folder and has no local path, so the mount must
    // not be offered for it.
    QTest::newRow("share of which only a folder is bound") << "srv03"
                                                           << "Share Zwei"
                                                           << ""
                                                           << "";
    // The source //srv05/Daten/Sub names a folder below the share. "/sub" is matched against it
    // and replaced by /mnt/sub.
    QTest::newRow("sub-mount") << "srv05"
                               << "daten"
                               << "/sub/a.doc"
                               << "/mnt/sub/a.doc";
    // The folder is on the same share but outside the part that is mounted, so the answer is empty
    // rather than a wrong path under /mnt/sub.
    QTest::newRow("beside a sub-mount") << "srv05"
                                        << "daten"
                                        << "/Other/a.doc"
                                        << "";
    // /mnt/teil/a.doc would reach the same file; the mount of the whole share comes first here
    // too.
    QTest::newRow("the share's root mount before a sub-mount of it") << "srv06"
                                                                     << "Daten"
                                                                     << "/Teil/a.doc"
                                                                     << "/mnt/whole/Teil/a.doc";
    // The share's name has to match as a whole: "Daten" is mounted, "Daten2" is not.
    QTest::newRow("other share on the server") << "srv01"
                                               << "Daten2"
                                               << ""
                                               << "";
    QTest::newRow("nfs export is no share") << "srv02"
                                            << "export"
                                            << ""
                                            << "";
    QTest::newRow("unknown server") << "srv09"
                                    << "Daten"
                                    << ""
                                    << "";
}

void TestMountTable::testMountOfShare() {
    QFETCH(QString, host);
    QFETCH(QString, share);
    QFETCH(QString, rest);
    QFETCH(QString, localPath);

    const MountTable table = MountTable::fromMountInfo(kMountInfo);
    QCOMPARE(table.localPathOfShare(host, share, rest), localPath);
    // mountOfShare takes no path below the share. Its mount point can be compared with the
    // expected local path only where the rest is empty.
    if (rest.isEmpty()) {
        const MountEntry* mount = table.mountOfShare(host, share);
        // No mount gives an empty string, which matches the empty expectation of an unmounted
        // share.
        QCOMPARE(mount ? mount->mountPoint : QString(), localPath);
    }
}

void TestMountTable::testRootSource_data() {
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("rootSource");

    // With "/" as the root there is nothing to add, and the source is returned as it is.
    QTest::newRow("whole file system") << "/mnt/nfs"
                                       << "/"
                                       << "tmpfs";
    QTest::newRow("whole share, trailing slash gone") << "/home/user/Eigene Dateien"
                                                      << "/"
                                                      << "//SRV01/Daten";
    // The root is appended to the source: //SRV01/Daten and /Archiv give //SRV01/Daten/Archiv.
    QTest::newRow("bind mount of a share's folder") << "/home/archiv"
                                                    << "/Archiv"
                                                    << "//SRV01/Daten/Archiv";
    // The source ends in a slash and the root begins with one; the result must have a single slash
    // between them.
    QTest::newRow("bound folder without the share's mount") << "/mnt/tab\tname\\x"
                                                            << "/sub"
                                                            << "//srv03/Share Zwei/sub";
    // Here the source already ends with the folder that the root names. Appending it again would
    // give //srv05/Daten/Sub/Sub, a folder that the mount doesn't mean.
    QTest::newRow("sub-mount naming its folder twice") << "/mnt/sub"
                                                       << "/Sub"
                                                       << "//srv05/Daten/Sub";
    // This mount has the same device number, 0:47, as the mount of the whole share, and its source
    // names the folder as well. The folder must still appear once.
    QTest::newRow("sub-mount sharing the share's file system") << "/mnt/teil"
                                                               << "/Teil"
                                                               << "//srv06/Daten/Teil";
}

void TestMountTable::testRootSource() {
    QFETCH(QString, mountPoint);
    QFETCH(QString, root);
    QFETCH(QString, rootSource);

    const MountTable table = MountTable::fromMountInfo(kMountInfo);
    const MountEntry* mount = table.mountFor(mountPoint);
    QVERIFY(mount);
    // mountFor falls back to a mount further up when there is none at the path itself. This check
    // makes sure that the fields below belong to the intended line.
    QCOMPARE(mount->mountPoint, mountPoint);
    QCOMPARE(mount->root, root);
    QCOMPARE(mount->rootSource, rootSource);
}

void TestMountTable::testIsNetworkFileSystem_data() {
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<bool>("network");

    // A FUSE file system is judged by the part after the dot: fuse.sshfs is remote, while plain
    // "fuse" in the list below is not.
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p",
                             "ceph", "glusterfs", "fuse.glusterfs", "afs", "davfs", "fuse.davfs2"})
        QTest::newRow(type) << type << true;
    // The empty type gets a row name of its own, as its text would give none to show in the test
    // output.
    for (const char* type :
         {"ext4", "btrfs", "xfs", "tmpfs", "proc", "overlay", "fuse", "vfat", ""})
        QTest::newRow(type[0] ? type : "empty") << type << false;
}

void TestMountTable::testIsNetworkFileSystem() {
    QFETCH(QString, fsType);
    QFETCH(bool, network);
    QCOMPARE(MountTable::isNetworkFileSystem(fsType), network);
}

void TestMountTable::testServerOfSource_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("server");

    QTest::newRow("share") << "//srv01/share"
                           << "srv01";
    // The server's name is returned in the case in which the source has it.
    QTest::newRow("share with folder") << "//SRV01/share/sub"
                                       << "SRV01";
    QTest::newRow("nfs") << "srv01:/export"
                         << "srv01";
    // The user before the "@" is no part of the server's name.
    QTest::newRow("sshfs with user") << "user@host.example:/path"
                                     << "host.example";
    // An "@" counts as the end of a user name only ahead of the path; otherwise this row would
    // give "b".
    QTest::newRow("@ in the path") << "host:/mail/a@b"
                                   << "host";
    // The colons inside the brackets belong to the address, so the host ends at the closing
    // bracket. The brackets are removed.
    QTest::newRow("IPv6") << "[fe80::1]:/export"
                          << "fe80::1";
    // With several servers the first is returned, without its port.
    QTest::newRow("ceph monitors") << "mon1:6789,mon2:6789:/"
                                   << "mon1";
    // A single slash at the start marks a local path, while a share begins with two.
    QTest::newRow("device") << "/dev/sda1"
                            << "";
    QTest::newRow("pseudo file system") << "tmpfs"
                                        << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMountTable::testServerOfSource() {
    QFETCH(QString, source);
    QFETCH(QString, server);
    QCOMPARE(MountTable::serverOfSource(source), server);
}

void TestMountTable::testCurrentAgreesWithFindmnt() {
    // The result depends on the machine, so the test is skipped where there is no second opinion
    // to compare with.
    if (!vxtest::haveTool("findmnt"))
        QSKIP("findmnt is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The mount points in the table are real paths. If the temporary folder is reached through a
    // symbolic link, the unresolved path could point to another mount than the one that holds it.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();

    const MountTable table = MountTable::current();
    const MountEntry* mount = table.mountFor(folder);
    QVERIFY(mount);
    // findmnt looks for the mount that holds the folder, the same question as mountFor answers.
    // The -n option leaves out the heading, so the output is the bare value.
    QCOMPARE(mount->mountPoint,
             vxtest::runTool("findmnt", {"-n", "-o", "TARGET", "--target", folder}));
    QCOMPARE(mount->fsType, vxtest::runTool("findmnt", {"-n", "-o", "FSTYPE", "--target", folder}));
    // The root differs from "/" where a folder or subvolume is mounted, so this also covers such
    // systems.
    QCOMPARE(mount->root, vxtest::runTool("findmnt", {"-n", "-o", "FSROOT", "--target", folder}));
}

VX_TEST_MAIN(TestMountTable)
#include "tst_MountTable.moc"
