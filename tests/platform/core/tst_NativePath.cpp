/*
 * Checks how Windows-style paths become Linux paths, which strings count as drive or UNC paths,
 * and how trailing slashes are added and removed. Each `_data` slot fills a table, and Qt Test
 * runs the slot of the same name without the suffix once per row. The conversion table runs
 * against mounts parsed from fixed text, so its results don't depend on what the machine has
 * mounted. Two more tests call the conversion with an empty mount table and with no table
 * argument.
 */
#include "platform/core/NativePath.h"

#include "platform/core/MountTable.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QTest>

class TestNativePath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testToNativePath_data();
    void testToNativePath();
    void testUnmountedShareWithoutRuntimeFolder();
    void testOwnMountTableIsUsedForShares();
    void testRecognisesWindowsPaths_data();
    void testRecognisesWindowsPaths();
    void testTrailingSlash_data();
    void testTrailingSlash();
};

namespace {

// In each line the fourth field is the folder of the file system that is mounted, the fifth the
// mount point, and the type and source follow the lone `-`. Optional fields such as `shared:30`
// are missing on some lines, so the `-` has to be searched for. `\040` is the octal form of a
// space, giving `/home/user/Eigene Dateien`. The SRV01 share appears twice, once whole and once
// with just its `/Archiv` folder.
const char* const kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "31 22 0:40 / /home/user/Eigene\\040Dateien rw,relatime shared:30 - cifs //SRV01/Daten rw\n"
    "32 22 0:41 / /mnt/nfs rw,relatime - nfs4 srv02:/Export rw\n"
    "33 22 0:40 /Archiv /home/archiv rw,relatime - cifs //SRV01/Daten rw\n"
    "34 22 0:42 / /mnt/projekte rw - cifs //srv03/Daten/Projekte rw\n"
    "35 22 0:43 /Alt /mnt/alt rw - cifs //srv04/Daten/Alt rw\n";

// "<gvfs>" stands for the desktop's network folder below $XDG_RUNTIME_DIR.
QString withGvfs(QString path) {
    // Filled in at run time because the folder differs between users. Expected paths without the
    // marker pass through unchanged.
    return path.replace("<gvfs>", qEnvironmentVariable("XDG_RUNTIME_DIR") + "/gvfs");
}

} // namespace

void TestNativePath::testToNativePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("native");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("relative") << "Layouts\\Layout.lay"
                              << "Layouts/Layout.lay";
    QTest::newRow("native stays") << "/home/u/a.doc"
                                  << "/home/u/a.doc";
    // A run of separators collapses to one `/`, even when both kinds are mixed in it.
    QTest::newRow("duplicate separators") << "a\\\\b//c\\/d"
                                          << "a/b/c/d";
    QTest::newRow("trailing separator") << "Dokumente\\"
                                        << "Dokumente/";
    // `..` and `.` are kept in a relative path, while the drive rows below resolve them.
    QTest::newRow("relative dots stay") << "..\\x\\.\\y"
                                        << "../x/./y";
    QTest::newRow("drive") << "C:\\Daten\\a.doc"
                           << "/mnt/c/Daten/a.doc";
    QTest::newRow("drive, slashes, trailing") << "c:/Daten//"
                                              << "/mnt/c/Daten/";
    QTest::newRow("drive alone") << "D:"
                                 << "/mnt/d/";
    QTest::newRow("drive root") << "D:\\"
                                << "/mnt/d/";
    QTest::newRow("drive dots") << "C:\\a\\..\\b\\.\\c"
                                << "/mnt/c/b/c";
    // Resolving both `..` literally from `/mnt/c` would reach `/etc/passwd`. The drive's mount
    // folder is the floor, so surplus steps are dropped.
    QTest::newRow("drive dots stop at the root") << "C:\\..\\..\\etc\\passwd"
                                                 << "/mnt/c/etc/passwd";
    // Without a separator after the colon, Windows takes the path from the drive's current folder,
    // which has no fixed Linux place, so the text stays as it is.
    QTest::newRow("drive-relative is no drive path") << "C:Daten"
                                                     << "C:Daten";
    // Server and share match the mount source regardless of case, and the rest of the path keeps
    // its spelling.
    QTest::newRow("mounted share") << "\\\\srv01\\Daten\\Briefe\\a.doc"
                                   << "/home/user/Eigene Dateien/Briefe/a.doc";
    QTest::newRow("mounted share itself") << "\\\\SRV01\\daten"
                                          << "/home/user/Eigene Dateien";
    QTest::newRow("mounted share, trailing") << "\\\\SRV01\\daten\\"
                                             << "/home/user/Eigene Dateien/";
    QTest::newRow("share dots stop at the share") << "\\\\srv01\\Daten\\..\\..\\etc"
                                                  << "/home/user/Eigene Dateien/etc";
    QTest::newRow("share beside a bound folder of it")
        << "\\\\srv01\\Daten\\Dokumente\\a.doc"
        << "/home/user/Eigene Dateien/Dokumente/a.doc";
    // The whole-share mount is chosen although `/home/archiv` shows the same folder.
    QTest::newRow("the bound folder through the whole share")
        << "\\\\srv01\\Daten\\Archiv\\a.doc"
        << "/home/user/Eigene Dateien/Archiv/a.doc";
    // The mount source is `//srv03/Daten/Projekte`, so the folder belongs to the match and is
    // dropped from the result. It is compared without regard to case, like server and share.
    QTest::newRow("folder held by a sub-mount") << "\\\\SRV03\\daten\\projekte\\p.doc"
                                                << "/mnt/projekte/p.doc";
    QTest::newRow("sub-mount itself, trailing") << "\\\\srv03\\Daten\\Projekte\\"
                                                << "/mnt/projekte/";
    // Here `Alt` stands in both the mount's root and its source, yet it is taken off the path
    // once.
    QTest::newRow("sub-mount named in source and root") << "\\\\srv04\\Daten\\Alt\\x"
                                                        << "/mnt/alt/x";
    QTest::newRow("beside a sub-mount is not mounted")
        << "\\\\srv03\\Daten\\Andere\\p.doc"
        << "<gvfs>/smb-share:server=srv03,share=daten/Andere/p.doc";
    // The folder must match as a whole path component. A plain prefix test would send
    // `ProjekteAlt` to `/mnt/projekte`.
    QTest::newRow("name that only begins like the sub-mount")
        << "\\\\srv03\\Daten\\ProjekteAlt\\p.doc"
        << "<gvfs>/smb-share:server=srv03,share=daten/ProjekteAlt/p.doc";
    // Server and share are lower-cased for the GVfs folder name, while `2020/A.pdf` below it keeps
    // its case.
    QTest::newRow("unmounted share") << "\\\\Srv09\\Archiv\\2020\\A.pdf"
                                     << "<gvfs>/smb-share:server=srv09,share=archiv/2020/A.pdf";
    QTest::newRow("nfs export is no share") << "\\\\srv02\\Export\\x"
                                            << "<gvfs>/smb-share:server=srv02,share=export/x";
}

void TestNativePath::testToNativePath() {
    QFETCH(QString, path);
    QFETCH(QString, native);
    QCOMPARE(toNativePath(path, MountTable::fromMountInfo(kMountInfo)), withGvfs(native));
}

void TestNativePath::testUnmountedShareWithoutRuntimeFolder() {
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString native = toNativePath("\\\\Srv09\\Archiv\\a.pdf", MountTable());
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // later tests would run without the variable.
    qputenv("XDG_RUNTIME_DIR", runtimeFolder);

    // Without the variable the runtime folder is built from the numeric user id, for example
    // `/run/user/1000`.
    QCOMPARE(native, "/run/user/" + vxtest::runTool("id", {"-u"}) +
                         "/gvfs/smb-share:server=srv09,share=archiv/a.pdf");
}

void TestNativePath::testOwnMountTableIsUsedForShares() {
    // No machine mounts this share, so the process's own table sends it to GVfs.
    QCOMPARE(toNativePath("\\\\no-such-host.invalid\\Share\\a.doc"),
             withGvfs("<gvfs>/smb-share:server=no-such-host.invalid,share=share/a.doc"));
    QCOMPARE(toNativePath("C:\\Daten\\a.doc"), "/mnt/c/Daten/a.doc");
    QCOMPARE(toNativePath("Layouts\\Layout.lay"), "Layouts/Layout.lay");
}

void TestNativePath::testRecognisesWindowsPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("drive");
    QTest::addColumn<bool>("unc");

    QTest::newRow("drive path") << "C:\\x" << true << false;
    QTest::newRow("drive alone") << "z:" << true << false;
    QTest::newRow("drive with slash") << "c:/x" << true << false;
    QTest::newRow("digit is no drive") << "1:\\x" << false << false;
    // Agrees with the conversion, which leaves `C:Daten` untouched.
    QTest::newRow("drive-relative") << "C:x" << false << false;
    QTest::newRow("two letters") << "CC:\\x" << false << false;
    QTest::newRow("UNC") << "\\\\srv\\share" << false << true;
    QTest::newRow("UNC with path") << "\\\\srv\\share\\a\\b" << false << true;
    QTest::newRow("server without share") << "\\\\srv" << false << false;
    QTest::newRow("server and separator") << "\\\\srv\\" << false << false;
    // The third backslash stands where the server name should begin, so no server is found.
    QTest::newRow("three backslashes") << "\\\\\\srv\\share" << false << false;
    // A drive path may use forward slashes, as `c:/x` above shows, but a UNC path must start with
    // backslashes.
    QTest::newRow("slashes are a Linux path") << "//srv/share" << false << false;
    QTest::newRow("root-relative") << "\\x" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestNativePath::testRecognisesWindowsPaths() {
    QFETCH(QString, path);
    QFETCH(bool, drive);
    QFETCH(bool, unc);
    QCOMPARE(isWindowsDrivePath(path), drive);
    QCOMPARE(isUncPath(path), unc);
}

void TestNativePath::testTrailingSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("without");
    QTest::newRow("folder") << "/home/u"
                            << "/home/u/"
                            << "/home/u";
    QTest::newRow("folder with slash") << "/home/u/"
                                       << "/home/u/"
                                       << "/home/u";
    // Adding a slash does nothing when one is there already and doesn't tidy up a run of them.
    // Removing takes the whole run.
    QTest::newRow("several slashes") << "/home/u//"
                                     << "/home/u//"
                                     << "/home/u";
    QTest::newRow("root stays the root") << "/"
                                         << "/"
                                         << "/";
    // Removal stops at one slash, since an empty result would no longer name the root.
    QTest::newRow("slashes only") << "//"
                                  << "//"
                                  << "/";
    QTest::newRow("relative") << "a"
                              << "a/"
                              << "a";
    // Appending a slash here would turn "no path" into the root folder.
    QTest::newRow("empty never becomes the root") << ""
                                                  << ""
                                                  << "";
}

void TestNativePath::testTrailingSlash() {
    QFETCH(QString, path);
    QFETCH(QString, with);
    QFETCH(QString, without);
    QCOMPARE(withTrailingSlash(path), with);
    QCOMPARE(withoutTrailingSlash(path), without);
}

VX_TEST_MAIN(TestNativePath)
#include "tst_NativePath.moc"
