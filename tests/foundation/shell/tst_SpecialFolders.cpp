/*
 * Checks which folder each folder number and helper function gives, driven by environment
 * variables and the user-dirs.dirs file in the configuration folder. init() writes that file with
 * German folder names before each row, and a test may then replace it or redirect a variable.
 * Changes made with qputenv() are undone in cleanup(), which runs after a failed check as well.
 * Folders from GetSpecialFolder() and the other getters end in "/", while userConfigFolder()
 * returns its path without one.
 */
#include "foundation/shell/SpecialFolders.h"
#include "platform/core/PlatformPaths.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using vxtest::TestEnvironment;

namespace {

// $HOME stands here literally and has to be expanded by the code that reads the file. The music
// folder is absolute, so it must come back without the home folder in front.
const char* const UserDirs = "# This file is written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                             "XDG_TEMPLATES_DIR=\"$HOME/Eigene Vorlagen\"\n"
                             "XDG_MUSIC_DIR=\"/srv/musik\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                             "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n";

// Replaces the whole file. It is closed, and so flushed, when the QFile goes out of scope, before
// the caller asks for a folder.
void writeUserDirs(const QString& text) {
    QFile file(TestEnvironment::instance().configHome() + "/user-dirs.dirs");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class TestSpecialFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void testSpecialFolder_data();
    void testSpecialFolder();
    void testConfigFolderFollowsTheXdgRules_data();
    void testConfigFolderFollowsTheXdgRules();
    void testTemplatesFolder_data();
    void testTemplatesFolder();
    void testCommonAppDataFolder_data();
    void testCommonAppDataFolder();
    void testTempFolderIsTmpDir();
    void testCreateTempFileNameMakesDistinctEmptyFiles();
    void testCreateTempFileNameFailsWithoutTempFolder();
};

void TestSpecialFolders::init() {
    writeUserDirs(UserDirs);
}

// Only the machine folder and TMPDIR need restoring here, since the tests set these two directly.
// Leaving TMPDIR on a regular file, for example, would break later tests that create temporary
// files.
void TestSpecialFolders::cleanup() {
    const TestEnvironment& environment = TestEnvironment::instance();
    qputenv("ZADARUD_MACHINE_DIR", QFile::encodeName(environment.machineFolder()));
    qputenv("TMPDIR", QFile::encodeName(environment.tempFolder()));
}

void TestSpecialFolders::testSpecialFolder_data() {
    QTest::addColumn<int>("csidl");
    QTest::addColumn<QString>("folder");

    const TestEnvironment& environment = TestEnvironment::instance();
    const QString home = environment.home();
    const QString data = environment.dataHome();

    // Several numbers share a folder: both desktop numbers, programs and start menu, and the two
    // appdata numbers. A change to one mapping should be checked against its partner.
    QTest::newRow("desktop") << 0x00 << home + "/Schreibtisch/";
    QTest::newRow("programs") << 0x02 << data + "/applications/";
    QTest::newRow("personal") << 0x05 << home + "/Dokumente/";
    QTest::newRow("startup") << 0x07 << environment.configHome() + "/autostart/";
    QTest::newRow("start menu") << 0x0b << data + "/applications/";
    QTest::newRow("music") << 0x0d << "/srv/musik/";
    QTest::newRow("videos") << 0x0e << home + "/Filme/";
    QTest::newRow("desktop directory") << 0x10 << home + "/Schreibtisch/";
    QTest::newRow("fonts") << 0x14 << data + "/fonts/";
    QTest::newRow("templates") << 0x15 << home + "/Eigene Vorlagen/";
    QTest::newRow("appdata") << 0x1a << data + "/";
    QTest::newRow("local appdata") << 0x1c << data + "/";
    QTest::newRow("internet cache") << 0x20 << home + "/.cache/";
    QTest::newRow("common appdata") << 0x23 << environment.machineFolder() + "/";
    QTest::newRow("windows") << 0x24 << "/usr/share/";
    QTest::newRow("system") << 0x25 << "/usr/bin/";
    QTest::newRow("pictures") << 0x27 << home + "/Bilder/";
    QTest::newRow("profile") << 0x28 << home + "/";
    // An empty text is the answer both for a number without a folder on disk and for an unknown
    // one.
    QTest::newRow("control panel has no folder") << 0x03 << "";
    QTest::newRow("unknown number") << 0x99 << "";
}

void TestSpecialFolders::testSpecialFolder() {
    QFETCH(int, csidl);
    QFETCH(QString, folder);
    QCOMPARE(GetSpecialFolder(csidl), folder);
}

// A trailing slash is dropped, so "~/cfg/" gives "~/cfg". A relative value counts as if the
// variable were not set, and both cases end at .config in the home folder.
void TestSpecialFolders::testConfigFolderFollowsTheXdgRules_data() {
    QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME; "~": HOME
    QTest::addColumn<QString>("folder");
    QTest::newRow("absolute") << "~/cfg/"
                              << "~/cfg";
    QTest::newRow("relative is ignored") << "cfg"
                                         << "~/.config";
    QTest::newRow("unset") << QString() << "~/.config";
}

// The startup folder and the user hive lie in the same configuration folder.
void TestSpecialFolders::testConfigFolderFollowsTheXdgRules() {
    QFETCH(QString, configHome);
    QFETCH(QString, folder);
    const QString home = TestEnvironment::instance().home();
    folder.replace("~", home);
    // The mark is replaced in the fetched value itself; a null value contains none and passes
    // through as it is.
    vxtest::EnvironmentOverride environment("XDG_CONFIG_HOME", configHome.replace("~", home));
    QCOMPARE(userConfigFolder(), folder);
    QCOMPARE(GetSpecialFolder(CSIDL_STARTUP), folder + "/autostart/");
    QCOMPARE(userHiveFile(), folder + "/zadarud/user.reg");
}

void TestSpecialFolders::testTemplatesFolder_data() {
    QTest::addColumn<QString>("userDirs");
    QTest::addColumn<QString>("folder"); // "~": HOME

    QTest::newRow("below home") << "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
                                << "~/Vorlagen/";
    QTest::newRow("absolute") << "XDG_TEMPLATES_DIR=\"/srv/vorlagen\"\n"
                              << "/srv/vorlagen/";
    QTest::newRow("last entry wins")
        << "XDG_TEMPLATES_DIR=\"$HOME/Alt\"\nXDG_TEMPLATES_DIR=\"$HOME/Neu\"\n"
        << "~/Neu/";
    // When the file has no usable entry, the folder is Templates below home. That covers a missing
    // key, a commented line and a value that is neither absolute nor based on $HOME.
    QTest::newRow("not named") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                               << "~/Templates/";
    QTest::newRow("commented out") << "#XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
                                   << "~/Templates/";
    QTest::newRow("relative value") << "XDG_TEMPLATES_DIR=\"Vorlagen\"\n"
                                    << "~/Templates/";
}

void TestSpecialFolders::testTemplatesFolder() {
    QFETCH(QString, userDirs);
    QFETCH(QString, folder);
    // Overwrites the file from init(), which writes it afresh before the next row. All rows run in
    // one process, so the folder has to be read from the file again at each call; a remembered
    // value would fail the next row.
    writeUserDirs(userDirs);
    folder.replace("~", TestEnvironment::instance().home());
    QCOMPARE(GetTemplatesFolder(), folder);
    QCOMPARE(GetSpecialFolder(CSIDL_TEMPLATES), folder);
}

void TestSpecialFolders::testCommonAppDataFolder_data() {
    QTest::addColumn<QString>("machineFolder"); // "@": the private world's root
    QTest::addColumn<bool>("fallsBack");

    QTest::newRow("machine folder exists") << "@/machine" << false;
    // If the machine folder is missing or is no folder, the result is the user's documents folder,
    // which init() has set to Dokumente.
    QTest::newRow("machine folder missing") << "@/no-such-folder" << true;
    QTest::newRow("machine folder is a file") << "@/machine-file" << true;
}

void TestSpecialFolders::testCommonAppDataFolder() {
    QFETCH(QString, machineFolder);
    QFETCH(bool, fallsBack);
    const TestEnvironment& environment = TestEnvironment::instance();
    QFile file(environment.root() + "/machine-file");
    // Opening for writing creates the empty file that the third row names as its machine folder.
    // It is made in the other rows too, where nothing refers to it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    machineFolder.replace("@", environment.root());
    qputenv("ZADARUD_MACHINE_DIR", QFile::encodeName(machineFolder));

    const QString expected =
        fallsBack ? QString(environment.home() + "/Dokumente/") : QString(machineFolder + "/");
    QCOMPARE(GetCommonAppDataFolder(), expected);
}

void TestSpecialFolders::testTempFolderIsTmpDir() {
    QCOMPARE(GetTempFolder(), TestEnvironment::instance().tempFolder() + "/");
}

void TestSpecialFolders::testCreateTempFileNameMakesDistinctEmptyFiles() {
    // "~", a hexadecimal number and ".tmp".
    const QRegularExpression name("^~[0-9A-F]{8}\\.tmp$");
    const QString first = CreateTempFileName();
    // The first file still exists at this point, so the second call has to find another name.
    const QString second = CreateTempFileName();
    QVERIFY(first != second);
    for (const QString& file : {first, second}) {
        const QFileInfo info(file);
        // The name alone is not enough: the call must have created the file, empty and directly in
        // the temporary folder. Each file is removed at the end of its round.
        QVERIFY2(info.isFile(), qPrintable(file));
        QCOMPARE(info.size(), 0);
        QCOMPARE(info.absolutePath(), TestEnvironment::instance().tempFolder());
        QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(file));
        QVERIFY(QFile::remove(file));
    }
}

void TestSpecialFolders::testCreateTempFileNameFailsWithoutTempFolder() {
    // A regular file where the folder should be: no one, root included, can create in it.
    const QString notAFolder = TestEnvironment::instance().root() + "/tmp-file";
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // TMPDIR stays redirected until cleanup() runs, so the failure can't carry over to the next
    // test.
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    QCOMPARE(CreateTempFileName(), QString());
}

VX_TEST_MAIN(TestSpecialFolders)
#include "tst_SpecialFolders.moc"
