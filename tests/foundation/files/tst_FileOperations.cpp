/*
 * Runs the file helpers on real files and compares the outcome with the file system itself, with
 * tools such as stat, lsattr and id, or with fixed answers. All tests share one temporary folder
 * that initTestCase fills once; tests that change files use names or subfolders of their own, so
 * the shared entries stay as the tables expect them. Message boxes go to a scripted user
 * interface, which init clears before each row, so that a test can count the boxes it caused. The
 * last test passes many of the helpers a path in Windows form and checks that they reach the
 * matching native file.
 */
#include "foundation/files/FileAttributes.h"
#include "foundation/files/FileDates.h"
#include "foundation/files/FileLists.h"
#include "foundation/files/FileTransfer.h"
#include "foundation/files/FolderAccess.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/core/IniFile.h"
#include "platform/core/MountTable.h"
#include "platform/core/NativePath.h"
#include "platform/core/WindowsErrors.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using vxtest::fileContent;
using vxtest::runTool;
using vxtest::scriptedUi;
using vxtest::writeFile;

namespace {

// Sets the umask for the life of the object.
class UmaskOverride {
public:
    // umask returns the mask it replaces, which is how the old value is obtained. The mask belongs
    // to the whole process, so no other thread should create files while the object lives.
    explicit UmaskOverride(mode_t mask)
        : m_saved(::umask(mask)) {}
    ~UmaskOverride() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

// Gives the text an error box should show for a Windows error code. Blanks and line ends at both
// ends are cut, because the box text is compared without them.
QString errorBoxText(int code) {
    return SystemErrorText(code).trimmed();
}

// A real folder reached by its native path and by a path of the other platform.
struct TwoForms {
    // Both forms are kept without a separator at the end, since win and nat insert one themselves.
    QString windows; // "\\\\server\\share\\folder"
    QString native;
    QString win(const QString& relative) const {
        // The relative name is copied first because replace works in place. With the folder
        // "\\vxtest\daten\Akten", "Kopie/b.doc" becomes "\\vxtest\daten\Akten\Kopie\b.doc".
        return windows + u'\\' + QString(relative).replace(u'/', u'\\');
    }
    QString nat(const QString& relative) const { return native + u'/' + relative; }
};

// Calls a routine with the Windows form and answers whether it worked on the file.
using WindowsFormCase = std::function<bool(const TwoForms&)>;

} // namespace

// Lets a test column hold the routine itself, which QtTest stores by its meta type. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(WindowsFormCase)

// The file helpers that work on files: same-file tests, new names, attributes,
// text files and file lists, each on real files in a private folder.
class TestFileOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // QtTest calls this before each row of each test and not just once per function, unlike
    // initTestCase.
    void init();

    void testSameFilePath_data();
    void testSameFilePath();
    void testNetworkPathForm_data();
    void testNetworkPathForm();
    void testSameFileOrNumberedVariant_data();
    void testSameFileOrNumberedVariant();

    void testNumberedAndBackupNames_data();
    void testNumberedAndBackupNames();
    void testMakeUniqueFileName_data();
    void testMakeUniqueFileName();
    void testCreateUniqueFileTakesTheNextFreeName();
    void testCreateUniqueFileInMissingFolder();
    void testCreateUniqueFileRace();
    void testMakeBackupCopy();
    void testMakeCopyFile();
    void testMakeCopyFileOfMissingFile();
    void testCreateEmptyFile();
    void testCreateEmptyFileFailureShowsError();

    void testIsFileReadOnly_data();
    void testIsFileReadOnly();
    void testSetFileReadOnly_data();
    void testSetFileReadOnly();
    void testCompression();
    void testIsFileOwnedBy();

    void testSaveTextToFileLineEnds_data();
    void testSaveTextToFileLineEnds();
    void testSaveTextToFileWithoutOverwriteRaises();
    void testSaveTextToFileOverwriteReplaces();
    void testNewTextFileSharesTheFoldersGroupWrite_data();
    void testNewTextFileSharesTheFoldersGroupWrite();
    void testSaveTextToFileUnwritablePlaceRaises_data();
    void testSaveTextToFileUnwritablePlaceRaises();
    void testReadFileToString_data();
    void testReadFileToString();
    void testReadIniSectionValues();

    void testFindFirstFileName_data();
    void testFindFirstFileName();
    void testListFiles_data();
    void testListFiles();
    void testListFilesAppendsWithPath();
    void testFileSizeOf_data();
    void testFileSizeOf();
    void testFileSizeOfBeyondFourGiB();
    void testFindAssociatedProgram();

    void testRoutinesTakeWindowsPaths_data();
    void testRoutinesTakeWindowsPaths();

private:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString freshFolder(const QString& name) const;
    // Lives as long as the test object and deletes its content at the end. Tests share it, so a
    // file such as a.doc or one below list/ must not be changed by a single test.
    QTemporaryDir m_dir;
};

// Files for the same-file and list cases:
//   a.doc, A.doc (two files), hard.doc (a hard link to a.doc), link.doc -> a.doc,
//   sub/x.doc, linkdir -> sub, list/ with the entries of the list cases.
void TestFileOperations::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(path("a.doc"), "lower"));
    // Needs a file system that tells letter case apart. Otherwise this call would overwrite a.doc,
    // and the cases on case would lose their second file.
    QVERIFY(writeFile(path("A.doc"), "upper"));
    // QFile::link makes symbolic links only, so the hard link needs the system call, which returns
    // 0 on success.
    QCOMPARE(::link(QFile::encodeName(path("a.doc")).constData(),
                    QFile::encodeName(path("hard.doc")).constData()),
             0);
    QVERIFY(QFile::link(path("a.doc"), path("link.doc")));
    QVERIFY(writeFile(path("sub/x.doc"), "x"));
    QVERIFY(QFile::link(path("sub"), path("linkdir")));

    // The lengths matter: testFileSizeOf expects 5 bytes for b.doc and 3 for c.txt.
    QVERIFY(writeFile(path("list/b.doc"), "12345"));
    QVERIFY(writeFile(path("list/A.DOC"), "1"));
    QVERIFY(writeFile(path("list/c.txt"), "123"));
    QVERIFY(writeFile(path("list/.hidden.doc"), ""));
    QVERIFY(writeFile(path("list/noext"), ""));
    QVERIFY(writeFile(path("list/ro.doc"), ""));
    // The rights are taken away after the file has been written. This is the only entry of list/
    // that the read-only case may find.
    QVERIFY(vxtest::setFileMode(path("list/ro.doc"), 0444));
    QVERIFY(QDir().mkpath(path("list/sub")));
    // A folder with the name of a document shows whether a mask like "*.doc" is also filtered by
    // the kind of entry.
    QVERIFY(QDir().mkpath(path("list/folder.doc")));
}

void TestFileOperations::init() {
    // Without this, a box shown in an earlier row would be counted in the next one.
    scriptedUi().clear();
}

// Empties the folder and returns its path with a slash at the end, so that names can be appended
// directly. A second call with the same name deletes what the first one held, so a test calls it
// once and keeps the result.
QString TestFileOperations::freshFolder(const QString& name) const {
    const QString folder = path(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder + u'/';
}

void TestFileOperations::testSameFilePath_data() {
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<bool>("same");
    const QString base = m_dir.path() + u'/';
    QTest::newRow("equal text") << base + "a.doc" << base + "a.doc" << true;
    // The texts differ in this row and the next ones, so the paths have to be resolved and not
    // merely compared.
    QTest::newRow("symbolic link") << base + "link.doc" << base + "a.doc" << true;
    QTest::newRow("through a linked folder")
        << base + "linkdir/x.doc" << base + "sub/x.doc" << true;
    QTest::newRow("trailing slash") << base + "sub/" << base + "sub" << true;
    QTest::newRow("dot-dot") << base + "sub/../a.doc" << base + "a.doc" << true;
    // Resolving links does not help here, as both names are equal entries for one file. Only the
    // identity of the file on the disk shows it.
    QTest::newRow("hard link is one file") << base + "hard.doc" << base + "a.doc" << true;
    // Two files whose names differ in case only must never be taken for one.
    QTest::newRow("names differ in case") << base + "a.doc" << base + "A.doc" << false;
    // Neither file exists, so there is no identity to compare, and the names decide with their
    // letter case. Two failed lookups must not count as equal either, which the next row checks.
    QTest::newRow("missing names differ in case")
        << base + "missing.doc" << base + "Missing.doc" << false;
    QTest::newRow("two missing files") << base + "missing1.doc" << base + "missing2.doc" << false;
    QTest::newRow("existing and missing") << base + "a.doc" << base + "a.doc.bak" << false;
    QTest::newRow("empty and a path") << "" << base + "a.doc" << false;
    // Paths with a drive are compared without a slash at the end and without regard to the case of
    // the drive letter, even if nothing exists there.
    QTest::newRow("other platform: trailing backslash") << "C:\\Daten\\"
                                                        << "C:\\Daten" << true;
    QTest::newRow("other platform: drive letter case") << "C:\\Daten\\"
                                                       << "c:\\Daten" << true;
    // Folder names keep their case here; the other platform ignored it.
    QTest::newRow("other platform: folder name case") << "C:\\Daten\\"
                                                      << "c:\\daten" << false;
    // The drive form is translated before the comparison: drive C stands for /mnt/c.
    QTest::newRow("other platform and native") << "C:\\Daten\\a.doc"
                                               << "/mnt/c/Daten/a.doc" << true;
}

void TestFileOperations::testSameFilePath() {
    QFETCH(QString, pathA);
    QFETCH(QString, pathB);
    QFETCH(bool, same);
    QCOMPARE(SameFilePath(pathA, pathB), same);
    // The answer must not depend on the order of the two paths, so each row is checked both ways.
    QCOMPARE(SameFilePath(pathB, pathA), same);
}

void TestFileOperations::testNetworkPathForm_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // The mount point is replaced by the share. Server and share name turn to lower case, so
    // "//SRV01/Daten" becomes "//srv01/daten", while folders below keep their case.
    QTest::newRow("cifs share") << "/mnt/daten/Briefe/a.doc"
                                << "//srv01/daten/Briefe/a.doc";
    QTest::newRow("mount point itself") << "/mnt/daten"
                                        << "//srv01/daten";
    // The source of this mount already contains a folder, "//srv01/DATEN/Sub". Only its first two
    // parts change case, and "Sub" stays.
    QTest::newRow("cifs share with folder") << "/mnt/sub/x.doc"
                                            << "//srv01/daten/Sub/x.doc";
    // An NFS source has the form "Srv02:/export/Home". It gets the same shape as a share path,
    // with the server in lower case and "Home" unchanged.
    QTest::newRow("nfs export") << "/net/home/u/x.doc"
                                << "//srv02/export/Home/u/x.doc";
    // Only a part of the share is mounted here: the root field says "/Archiv" and the source names
    // the bare share. The root must be added, or the path would lose that folder.
    QTest::newRow("folder of a share bound elsewhere") << "/home/archiv/a.doc"
                                                       << "//srv01/daten/Archiv/a.doc";
    // Root field and source both name "Sub2" this time. Adding the root blindly would give
    // "//srv01/daten/Sub2/Sub2/x.doc".
    QTest::newRow("sub-mount sharing the share's file system") << "/mnt/sub2/x.doc"
                                                               << "//srv01/daten/Sub2/x.doc";
    QTest::newRow("nfs sub-mount sharing the export's file system")
        << "/net/projekte/p.doc"
        << "//srv02/export/Home/Projekte/p.doc";
    QTest::newRow("local disk") << "/home/u/x.doc"
                                << "/home/u/x.doc";
    // "/mnt/datenalt" begins with the text "/mnt/daten" but does not lie below it. The comparison
    // must end at a separator, so the path stays as it is.
    QTest::newRow("beside a mount point") << "/mnt/datenalt/x"
                                          << "/mnt/datenalt/x";
}

void TestFileOperations::testNetworkPathForm() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const MountTable mounts = MountTable::fromMountInfo(
        "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
        "40 22 0:50 / /mnt/daten rw,relatime - cifs //SRV01/Daten rw,vers=3.0\n"
        "41 22 0:51 / /mnt/sub rw,relatime - cifs //srv01/DATEN/Sub rw,vers=3.0\n"
        "42 22 0:52 / /net/home rw,relatime - nfs4 Srv02:/export/Home rw\n"
        "43 22 0:50 /Archiv /home/archiv rw,relatime - cifs //SRV01/Daten rw,vers=3.0\n"
        "44 22 0:50 /Sub2 /mnt/sub2 rw,relatime - cifs //srv01/Daten/Sub2 rw,vers=3.0\n"
        "45 22 0:52 /Projekte /net/projekte rw - nfs4 Srv02:/export/Home/Projekte rw\n");
    QCOMPARE(networkPathForm(path, mounts), expected);
}

void TestFileOperations::testSameFileOrNumberedVariant_data() {
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<bool>("variant");
    const QString base = m_dir.path() + u'/';
    QTest::newRow("same file") << base + "link.doc" << base + "a.doc" << true;
    // For variants the case of the file name is ignored, unlike in SameFilePath, and a number at
    // the end of the base name does not count.
    QTest::newRow("number added") << base + "sub/Bericht.doc" << base + "sub/bericht2.doc" << true;
    // The number is dropped on both sides: Bericht1 and Bericht12 both reduce to Bericht.
    QTest::newRow("other number") << base + "sub/Bericht1.doc" << base + "sub/Bericht12.doc"
                                  << true;
    QTest::newRow("name case") << base + "sub/A.doc" << base + "sub/a.doc" << true;
    // The folders are compared as real folders, so linkdir and sub agree although their names
    // differ.
    QTest::newRow("folder through a link")
        << base + "linkdir/Bericht.doc" << base + "sub/Bericht3.doc" << true;
    QTest::newRow("other folder") << base + "sub/Bericht.doc" << base + "list/Bericht1.doc"
                                  << false;
    // The tolerance for letter case ends at the file name. SUB and sub are two different folders.
    QTest::newRow("folder case") << base + "SUB/a.doc" << base + "sub/a.doc" << false;
    QTest::newRow("other extension")
        << base + "sub/Bericht.doc" << base + "sub/Bericht1.xls" << false;
    QTest::newRow("other name") << base + "sub/Bericht.doc" << base + "sub/Brief.doc" << false;
    QTest::newRow("other platform") << "C:\\X\\Bericht.doc"
                                    << "C:\\X\\Bericht7.doc" << true;
}

void TestFileOperations::testSameFileOrNumberedVariant() {
    QFETCH(QString, pathA);
    QFETCH(QString, pathB);
    QFETCH(bool, variant);
    QCOMPARE(SameFileOrNumberedVariant(pathA, pathB), variant);
}

void TestFileOperations::testNumberedAndBackupNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<QString>("backup");
    // Only the last dot starts the extension. The number goes right before it, so "Plan 1.2"
    // becomes "Plan 1.21", and a backup gets a tilde after that dot.
    QTest::newRow("further dots") << "/d/Plan 1.2.doc"
                                  << "/d/Plan 1.21.doc"
                                  << "/d/Plan 1.2.~doc";
    QTest::newRow("plain") << "/d/Angebot.xls"
                           << "/d/Angebot1.xls"
                           << "/d/Angebot.~xls";
    // The dot in the folder "d.x" must not be taken for the start of an extension. Without one,
    // the number goes to the end and the backup ends in ".~".
    QTest::newRow("no extension, dot in folder") << "/d.x/Liste"
                                                 << "/d.x/Liste1"
                                                 << "/d.x/Liste.~";
}

void TestFileOperations::testNumberedAndBackupNames() {
    QFETCH(QString, name);
    QFETCH(QString, numbered);
    QFETCH(QString, backup);
    QCOMPARE(numberedFileName(name, 1), numbered);
    QCOMPARE(backupFileName(name), backup);
}

void TestFileOperations::testMakeUniqueFileName_data() {
    QTest::addColumn<QStringList>("existing"); // "name/" is a folder, "name@" a dangling link
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free name stays") << QStringList{} << "Bericht.doc"
                                     << "Bericht.doc";
    // The counting starts at 1 and stops at the first free number, not after the highest one. The
    // next row has Bericht2.doc but still gets 1.
    QTest::newRow("first free number")
        << QStringList{"Bericht.doc", "Bericht1.doc"} << "Bericht.doc"
        << "Bericht2.doc";
    QTest::newRow("gap is taken") << QStringList{"Bericht.doc", "Bericht2.doc"} << "Bericht.doc"
                                  << "Bericht1.doc";
    QTest::newRow("further dots") << QStringList{"Plan 1.2.doc"} << "Plan 1.2.doc"
                                  << "Plan 1.21.doc";
    // Anything that occupies the name counts. Akte1 is a link without a target, which a check that
    // follows links would report as missing, so the entry itself must be looked at.
    QTest::newRow("folders and links count") << QStringList{"Akte/", "Akte1@"} << "Akte"
                                             << "Akte2";
    QTest::newRow("other case is another name") << QStringList{"bericht.doc"} << "Bericht.doc"
                                                << "Bericht.doc";
}

void TestFileOperations::testMakeUniqueFileName() {
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString folder = freshFolder("unique");
    for (const QString& entry : existing) {
        // A mark at the end of the entry selects what is created. The target "nowhere" is not
        // created, so the links lead to nothing.
        if (entry.endsWith(u'/'))
            QVERIFY(QDir().mkpath(folder + entry));
        else if (entry.endsWith(u'@'))
            QVERIFY(QFile::link(folder + "nowhere", folder + entry.chopped(1)));
        else
            QVERIFY(writeFile(folder + entry, "x"));
    }
    // The function changes its argument in place, so it needs a variable and the original name is
    // gone afterwards.
    QString unique = folder + name;
    MakeUniqueFileName(unique);
    QCOMPARE(unique, folder + expected);
}

void TestFileOperations::testCreateUniqueFileTakesTheNextFreeName() {
    const QString folder = freshFolder("create");
    QCOMPARE(CreateUniqueFile(folder + "Brief.doc"), folder + "Brief.doc");
    // The first call has already created Brief.doc and not just returned its name, which is why
    // the same request now yields number 1.
    QCOMPARE(CreateUniqueFile(folder + "Brief.doc"), folder + "Brief1.doc");
    QVERIFY(writeFile(folder + "Brief2.doc", "taken"));
    // Number 1 comes from the second call and number 2 from the line above, so 3 is next. The
    // foreign file must be passed over with its content intact.
    QCOMPARE(CreateUniqueFile(folder + "Brief.doc"), folder + "Brief3.doc");
    QCOMPARE(QFileInfo(folder + "Brief3.doc").size(), 0);
    QCOMPARE(fileContent(folder + "Brief2.doc"), QByteArray("taken"));
}

void TestFileOperations::testCreateUniqueFileInMissingFolder() {
    // Clears what an earlier call may have left, so that the code checked below must come from
    // CreateUniqueFile.
    SetLastError(ERROR_SUCCESS);
    // No number can help in a folder that does not exist. The call has to give up with an empty
    // name instead of counting on.
    QCOMPARE(CreateUniqueFile(path("no such folder/Brief.doc")), QString());
    QCOMPARE(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Two writers that ask for the same name at once each get a file of their own.
void TestFileOperations::testCreateUniqueFileRace() {
    const QString folder = freshFolder("race");
    constexpr int PerWriter = 40;
    // Each thread has a list of its own, so the lists need no lock and only the creation of files
    // is contested.
    QStringList first;
    QStringList second;
    const auto writer = [&folder](QStringList* created) {
        // Both threads ask for the same name each time. If the check for a free name and the
        // creation were separate steps, both could pick the same number.
        for (int i = 0; i < PerWriter; ++i)
            created->append(CreateUniqueFile(folder + "Scan.pdf"));
    };
    std::thread a(writer, &first);
    std::thread b(writer, &second);
    // The lists may be read only after both threads have ended.
    a.join();
    b.join();
    const QStringList all = first + second;
    // An empty name stands for a failed call. After that 80 different names and 80 files are
    // required: fewer names would mean that two calls shared a file.
    QVERIFY(!all.contains(QString()));
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 2 * PerWriter);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2 * PerWriter);
}

void TestFileOperations::testMakeBackupCopy() {
    const QString folder = freshFolder("backup");
    QVERIFY(writeFile(folder + "Angebot.xls", "new"));
    // A backup from an earlier run must be replaced and not numbered, so exactly one backup per
    // file exists.
    QVERIFY(writeFile(folder + "Angebot.~xls", "older backup"));
    QVERIFY(MakeBackupCopy(folder + "Angebot.xls"));
    QCOMPARE(fileContent(folder + "Angebot.~xls"), QByteArray("new"));
    QVERIFY(writeFile(folder + "Liste", "list"));
    QVERIFY(MakeBackupCopy(folder + "Liste"));
    QCOMPARE(fileContent(folder + "Liste.~"), QByteArray("list"));
    QVERIFY(!MakeBackupCopy(folder + "missing.doc"));
    // A missing file and a folder both give false. Neither may open a message box, as the last
    // check shows.
    QVERIFY(!MakeBackupCopy(path("sub")));
    QCOMPARE(scriptedUi().shown().size(), 0);
}

void TestFileOperations::testMakeCopyFile() {
    const QString folder = freshFolder("copy");
    QVERIFY(writeFile(folder + "Brief.doc", "content"));
    // The suffix goes before the extension. The second copy finds that name taken and gets a
    // number after it, as in "Brief_Copy1.doc".
    QCOMPARE(MakeCopyFile(folder + "Brief.doc"), folder + "Brief_Copy.doc");
    QCOMPARE(MakeCopyFile(folder + "Brief.doc"), folder + "Brief_Copy1.doc");
    QCOMPARE(fileContent(folder + "Brief_Copy1.doc"), QByteArray("content"));
    QCOMPARE(scriptedUi().shown().size(), 0);
}

void TestFileOperations::testMakeCopyFileOfMissingFile() {
    const QString folder = freshFolder("copy-missing");
    QCOMPARE(MakeCopyFile(folder + "Brief.doc"), QString());
    // Unlike MakeBackupCopy, a failed copy here reports itself to the user, with exactly one error
    // box.
    QCOMPARE(scriptedUi().shown().size(), 1);
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    // The target must not stay behind as an empty file when there was nothing to copy.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestFileOperations::testCreateEmptyFile() {
    const QString folder = freshFolder("empty");
    QVERIFY(CreateEmptyFile(folder + "neu.txt"));
    QVERIFY(QFileInfo(folder + "neu.txt").isFile());
    QCOMPARE(QFileInfo(folder + "neu.txt").size(), 0);
    QVERIFY(writeFile(folder + "alt.txt", "keep"));
    // An existing file is an ordinary refusal: the result is false, the content stays and no box
    // appears. The next test covers the failure that does show one.
    QVERIFY(!CreateEmptyFile(folder + "alt.txt"));
    QCOMPARE(fileContent(folder + "alt.txt"), QByteArray("keep"));
    QCOMPARE(scriptedUi().shown().size(), 0);
}

// A parent that is a regular file stops everyone, root included.
void TestFileOperations::testCreateEmptyFileFailureShowsError() {
    QVERIFY(!CreateEmptyFile(path("a.doc/neu.txt")));
    // The path runs through a.doc as if it were a folder, and the box shows the system's text for
    // exactly that error.
    QCOMPARE(scriptedUi().shownTexts(), QStringList{errorBoxText(ERROR_PATH_NOT_FOUND)});
}

void TestFileOperations::testIsFileReadOnly_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("0644") << 0644 << false;
    QTest::newRow("0444") << 0444 << true;
    QTest::newRow("0400") << 0400 << true;
    // A file counts as read-only when nobody at all has a write bit. In 0200 the owner has one and
    // in 0442 the others do, so both are writable, whoever runs the test.
    QTest::newRow("only owner may write") << 0200 << false;
    QTest::newRow("only others may write") << 0442 << false;
    QTest::newRow("executable") << 0555 << true;
}

void TestFileOperations::testIsFileReadOnly() {
    QFETCH(int, mode);
    QFETCH(bool, readOnly);
    const QString file = path("mode.txt");
    QVERIFY(writeFile(file, "x"));
    QVERIFY(vxtest::setFileMode(file, mode_t(mode)));
    QCOMPARE(IsFileReadOnly(file), readOnly);
    // A missing file is not read-only, so a false answer does not prove that the file exists.
    QVERIFY(!IsFileReadOnly(path("missing.txt")));
}

void TestFileOperations::testSetFileReadOnly_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("umaskValue");
    QTest::addColumn<int>("expected");
    // Setting removes the write bits of all three classes: 0664 without 0222 is 0444. The next row
    // shows that the set-user-ID bit in 04755 stays.
    QTest::newRow("set") << 0664 << true << 022 << 0444;
    QTest::newRow("set keeps special bits") << 04755 << true << 022 << 04555;
    // Clearing adds the write bit of the owner only. With mode 0440 and umask 002 the group would
    // be allowed to write as well, yet the result is 0640 and not 0660.
    QTest::newRow("clear gives the owner write") << 0444 << false << 022 << 0644;
    QTest::newRow("clear keeps group and others") << 0440 << false << 002 << 0640;
    // The umask forbids even the owner's bit, 0200, so nothing is added and the file stays at
    // 0444.
    QTest::newRow("clear as far as the umask allows") << 0444 << false << 0222 << 0444;
    QTest::newRow("already writable") << 0604 << false << 022 << 0604;
    QTest::newRow("already read-only") << 0400 << true << 022 << 0400;
}

void TestFileOperations::testSetFileReadOnly() {
    QFETCH(int, mode);
    QFETCH(bool, readOnly);
    QFETCH(int, umaskValue);
    QFETCH(int, expected);
    const QString file = path("readonly.txt");
    QVERIFY(writeFile(file, "x"));
    QVERIFY(vxtest::setFileMode(file, mode_t(mode)));
    {
        // The braces end the special umask right after the call. With 0222 in force, files created
        // later would have no write rights.
        UmaskOverride mask{mode_t(umaskValue)};
        SetFileReadOnly(file, readOnly);
    }
    QCOMPARE(int(vxtest::fileMode(file)), expected);
    SetFileReadOnly(path("missing.txt"), readOnly);
    QCOMPARE(scriptedUi().shown().size(), 0);
}

void TestFileOperations::testCompression() {
    // An outside tool says which file system is in use, and the expected values follow from that.
    // On others than btrfs the test checks that the calls have no effect.
    const bool btrfs = runTool("stat", {"-f", "-c", "%T", m_dir.path()}) == "btrfs";
    QCOMPARE(VolumeSupportsCompression(m_dir.path()), btrfs);
    // Neither the folder nor the file exists yet, but the question concerns the volume they would
    // be on.
    QCOMPARE(VolumeSupportsCompression(path("not yet/there.doc")), btrfs);
    const QString file = path("compress.txt");
    QVERIFY(writeFile(file, "compressible compressible compressible"));
    // The file has no write rights while the flag is changed. The change must work all the same
    // and leave both the mode 0444 and the content untouched.
    QVERIFY(vxtest::setFileMode(file, 0444));
    QVERIFY(!IsFileCompressed(file));
    SetFileCompressed(file, true);
    QCOMPARE(IsFileCompressed(file), btrfs);
    QCOMPARE(int(vxtest::fileMode(file)), 0444);
    QCOMPARE(fileContent(file), QByteArray("compressible compressible compressible"));
    if (btrfs) {
        // The first field of the output holds the flags. Searching the whole line would also find
        // the c in the file name.
        QVERIFY(runTool("lsattr", {file}).section(u' ', 0, 0).contains(u'c'));
        SetFileCompressed(file, false);
        QVERIFY(!IsFileCompressed(file));
    }
    QVERIFY(!IsFileCompressed(path("missing.txt")));
}

void TestFileOperations::testIsFileOwnedBy() {
    const QString me = runTool("id", {"-un"});
    QVERIFY(IsFileOwnedBy(path("a.doc"), me));
    // The owner's name is compared without regard to case but as a whole, so a name that is longer
    // by one letter does not fit.
    QVERIFY(IsFileOwnedBy(path("a.doc"), me.toUpper()));
    QVERIFY(!IsFileOwnedBy(path("a.doc"), me + "x"));
    QVERIFY(!IsFileOwnedBy(path("missing.doc"), me));
}

void TestFileOperations::testSaveTextToFileLineEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // All three kinds of line end become CR LF, and the last line gets one too if it has none.
    QTest::newRow("line feeds") << "a\nb" << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR LF already") << "a\r\nb\r\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("carriage returns") << "a\rb" << QByteArray("a\r\nb\r\n");
    // Two line feeds end two lines, the second of them empty. No third line end is added, because
    // the text already closes with one.
    QTest::newRow("empty last line") << "a\n\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("empty text") << "" << QByteArray();
    // The literal is split before the e, which would otherwise be read as another hex digit of
    // \x9f. The file gets no byte order mark.
    QTest::newRow("UTF-8") << "Grüße"
                           << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                         "e\r\n");
}

void TestFileOperations::testSaveTextToFileLineEnds() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString folder = freshFolder("save");
    SaveTextToFile(text, folder + "new.txt", false);
    QCOMPARE(fileContent(folder + "new.txt"), bytes);
    QVERIFY(writeFile(folder + "old.txt", "old content"));
    // The same bytes are required when an existing file is replaced, so creating and overwriting
    // cannot drift apart.
    SaveTextToFile(text, folder + "old.txt", true);
    QCOMPARE(fileContent(folder + "old.txt"), bytes);
}

void TestFileOperations::testSaveTextToFileWithoutOverwriteRaises() {
    const QString file = freshFolder("exists") + "Liste.txt";
    QVERIFY(writeFile(file, "keep"));
    try {
        SaveTextToFile("new", file, false);
        QFAIL("no exception");
    } catch (const ETextFileError& error) {
        QCOMPARE(error.message(), "\"" + file + "\" ist bereits vorhanden.");
    }
    // The exception alone is not enough: the old content must have survived the refused call.
    QCOMPARE(fileContent(file), QByteArray("keep"));
}

void TestFileOperations::testNewTextFileSharesTheFoldersGroupWrite_data() {
    QTest::addColumn<bool>("groupWritableFolder");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("shared folder, new file") << true << false;
    QTest::newRow("shared folder, replacing call") << true << true;
    QTest::newRow("private folder, new file") << false << false;
    QTest::newRow("private folder, replacing call") << false << true;
}

void TestFileOperations::testNewTextFileSharesTheFoldersGroupWrite() {
    QFETCH(bool, groupWritableFolder);
    QFETCH(bool, overwrite);
    // This umask takes the group's write bit from new files. A result of 0060 can therefore only
    // come from an explicit change by SaveTextToFile. The object lasts until the function ends.
    const vxtest::UmaskOverride umask(022);
    // The tag of the row serves as the folder name, so each row works in a folder of its own.
    const QString folder = freshFolder(QTest::currentDataTag());
    QVERIFY(vxtest::setFileMode(folder, groupWritableFolder ? 02775 : 0755));
    SaveTextToFile("neu", folder + "Liste.txt", overwrite);
    // Only the read and write bits of the group are compared. In the private folder the umask
    // leaves 0040, and in the shared one the write bit of the folder makes it 0060.
    QCOMPARE(vxtest::fileMode(folder + "Liste.txt") & 0060, groupWritableFolder ? 0060u : 0040u);
}

void TestFileOperations::testSaveTextToFileOverwriteReplaces() {
    const QString folder = freshFolder("replace");
    // The old content is longer than the new one, so writing over it without shortening the file
    // would leave a visible rest.
    QVERIFY(writeFile(folder + "Liste.txt", "a much longer old content"));
    // A replaced file keeps the rights it had. They must be set here, as the umask alone would
    // decide them otherwise.
    QVERIFY(vxtest::setFileMode(folder + "Liste.txt", 0640));
    SaveTextToFile("neu", folder + "Liste.txt", true);
    QCOMPARE(fileContent(folder + "Liste.txt"), QByteArray("neu\r\n"));
    QCOMPARE(int(vxtest::fileMode(folder + "Liste.txt")), 0640);
    // Hidden files are listed too, so that a helper file left beside the target would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Liste.txt"});
}

void TestFileOperations::testSaveTextToFileUnwritablePlaceRaises_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("new file") << false;
    QTest::newRow("replace") << true;
}

// A parent that is a regular file refuses root as well.
void TestFileOperations::testSaveTextToFileUnwritablePlaceRaises() {
    QFETCH(bool, overwrite);
    // Creating and replacing fail at different steps perhaps, but the caller must get the same
    // exception and message in both rows.
    const QString file = path("a.doc/Liste.txt");
    try {
        SaveTextToFile("x", file, overwrite);
        QFAIL("no exception");
    } catch (const ETextFileError& error) {
        QCOMPARE(error.message(), "In \"" + file + "\" konnte nicht geschrieben werden.");
    }
}

void TestFileOperations::testReadFileToString_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                         "e\r\n")
                           << true << "Grüße\r\n";
    // The bytes fc and df do not form valid UTF-8 here, so the text has to be read as Windows-1252
    // instead. The literal is split so that the e is not taken as a hex digit.
    QTest::newRow("Windows-1252") << QByteArray("Gr\xfc\xdf"
                                                "e")
                                  << true << "Grüße";
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfx") << true << "x";
    // An empty file gives false, just as a missing one does. Callers cannot tell the two apart by
    // the result.
    QTest::newRow("empty file") << QByteArray() << false << "";
}

void TestFileOperations::testReadFileToString() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QString, text);
    const QString file = path("read.txt");
    QVERIFY(writeFile(file, bytes));
    QString result;
    QCOMPARE(ReadFileToString(file, result), read);
    QCOMPARE(result, text);
    QVERIFY(!ReadFileToString(path("missing.txt"), result));
}

void TestFileOperations::testReadIniSectionValues() {
    IniFile ini;
    ini.setText("[Liste]\nb=Zwei\na=eins=1\nohne Namen\n; Kommentar\n[Andere]\nx=9\n");
    // The old entry must vanish: the function replaces the list and does not append to it, unlike
    // ListFiles.
    QStringList list{"stale"};
    ReadIniSectionValues(ini, "LISTE", list);
    // Only the first equals sign separates name and value, so "a=eins=1" gives "eins=1". A line
    // without one is kept whole, the comment line is skipped, and the section name is found in any
    // letter case.
    QCOMPARE(list, (QStringList{"Zwei", "eins=1", "ohne Namen"}));
    ReadIniSectionValues(ini, "Liste", list, true);
    // The last argument asks for sorted values, and the order ignores letter case. By character
    // codes "Zwei" would come first.
    QCOMPARE(list, (QStringList{"eins=1", "ohne Namen", "Zwei"}));
    ReadIniSectionValues(ini, "Fehlt", list);
    QCOMPARE(list, QStringList());
}

void TestFileOperations::testFindFirstFileName_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("first");
    // Names are searched in sorted order and hidden files take part, so ".hidden.doc" comes before
    // "A.DOC". With a wildcard in the mask, letter case is ignored.
    QTest::newRow("extension without case") << "list/*.DoC"
                                            << ".hidden.doc";
    QTest::newRow("question mark") << "list/?.txt"
                                   << "c.txt";
    QTest::newRow("folders too") << "list/s*"
                                 << "sub";
    QTest::newRow("exact name") << "list/b.doc"
                                << "b.doc";
    // Without a wildcard the mask is a plain name and its case counts: "B.doc" does not find
    // "b.doc".
    QTest::newRow("exact name keeps its case") << "list/B.doc"
                                               << "";
    QTest::newRow("nothing matches") << "list/x*"
                                     << "";
    QTest::newRow("no name") << "list/"
                             << "";
    // The entries for the folder itself and its parent are no results, even when asked for by
    // name.
    QTest::newRow("dot is never found") << "list/."
                                        << "";
    QTest::newRow("missing folder") << "nowhere/*"
                                    << "";
}

void TestFileOperations::testFindFirstFileName() {
    QFETCH(QString, mask);
    QFETCH(QString, first);
    QCOMPARE(FindFirstFileName(path(mask)), first);
}

void TestFileOperations::testListFiles_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<FileListAttributes>("attributes");
    QTest::addColumn<QStringList>("names");
    using A = FileListAttribute;
    // Hidden files need their own flag, so ".hidden.doc" is missing here. The folder "folder.doc"
    // fits the mask as well but is dropped because only files are wanted.
    QTest::newRow("files") << "*.doc" << FileListAttributes(A::Files)
                           << QStringList{"A.DOC", "b.doc", "ro.doc"};
    QTest::newRow("hidden too") << "*.doc" << (A::Files | A::Hidden)
                                << QStringList{".hidden.doc", "A.DOC", "b.doc", "ro.doc"};
    QTest::newRow("folders") << "*.doc" << FileListAttributes(A::Folders)
                             << QStringList{"folder.doc"};
    // This flag narrows the result and does not add entries. Files and folders still have to be
    // requested, and of these only ro.doc is without write rights.
    QTest::newRow("read-only only")
        << "*" << (A::Files | A::Folders | A::OnlyReadOnly) << QStringList{"ro.doc"};
    // Masks follow the Windows habit here: "*.*" also fits "noext", which has no dot.
    QTest::newRow("star dot star is every name")
        << "*.*" << FileListAttributes(A::Files)
        << QStringList{"A.DOC", "b.doc", "c.txt", "noext", "ro.doc"};
    QTest::newRow("never dot or dot-dot")
        << ".*" << (A::Files | A::Folders | A::Hidden) << QStringList{".hidden.doc"};
    QTest::newRow("every entry") << "*" << (A::Files | A::Folders | A::Hidden)
                                 << QStringList{".hidden.doc", "A.DOC", "b.doc",  "c.txt",
                                                "folder.doc",  "noext", "ro.doc", "sub"};
}

void TestFileOperations::testListFiles() {
    QFETCH(QString, mask);
    QFETCH(FileListAttributes, attributes);
    QFETCH(QStringList, names);
    QStringList list;
    ListFiles(path("list/") + mask, attributes, list, false);
    // The comparison includes the order, so the sorting of the names is part of what is checked.
    QCOMPARE(list, names);
}

void TestFileOperations::testListFilesAppendsWithPath() {
    QStringList list{"kept"};
    ListFiles(path("list/*.txt"), FileListAttribute::Files, list, true);
    // Entries already in the list stay in front, which lets callers collect several masks in one
    // list. With true the names come with their folder.
    QCOMPARE(list, (QStringList{"kept", path("list/c.txt")}));
}

void TestFileOperations::testFileSizeOf_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<qint64>("size");
    QTest::newRow("exact name") << "list/b.doc" << qint64(5);
    QTest::newRow("first match") << "list/*.txt" << qint64(3);
    // A folder has the size 0, the same as an empty file. Only -1 says that nothing was found.
    QTest::newRow("folder") << "list/sub" << qint64(0);
    QTest::newRow("empty file") << "list/noext" << qint64(0);
    QTest::newRow("nothing") << "list/none*" << qint64(-1);
}

void TestFileOperations::testFileSizeOf() {
    QFETCH(QString, mask);
    QFETCH(qint64, size);
    QCOMPARE(FileSizeOf(path(mask)), size);
}

void TestFileOperations::testFileSizeOfBeyondFourGiB() {
    const QString file = freshFolder("big") + "image.iso";
    // This is 5368709127 bytes. A size cut to 32 bits would come out as 1073741831, so a lost
    // upper half cannot go unnoticed.
    constexpr qint64 Size = 5LL * 1024 * 1024 * 1024 + 7;
    QFile sparse(file);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // Resizing only sets the length. File systems with support for sparse files store no blocks
    // for it, so the test is quick and needs no 5 GiB of disk space.
    QVERIFY(sparse.resize(Size));
    sparse.close();
    QCOMPARE(runTool("stat", {"-c", "%s", file}).toLongLong(), Size);
    QCOMPARE(FileSizeOf(file), Size);
    // The search by mask must deliver the full size as well, and it finds image.iso in spite of
    // the capital letters.
    QCOMPARE(FileSizeOf(path("big/*.ISO")), Size);
}

// The answer is the one for a real file of that type; the helper file is gone
// afterwards.
void TestFileOperations::testFindAssociatedProgram() {
    const QString probe = GetTempFolder() + "probe.txt";
    QVERIFY(writeFile(probe, ""));
    const QString expected = FindProgramForVerb(probe, "open");
    // The probe is removed before the calls below, so FindAssociatedProgram cannot rely on it.
    QFile::remove(probe);
    QCOMPARE(FindAssociatedProgram(".txt"), expected);
    // The extension is accepted with or without its dot.
    QCOMPARE(FindAssociatedProgram("txt"), expected);
    QCOMPARE(FindAssociatedProgram(""), QString());
    // A text with a path in it is no extension and has to give an empty answer.
    QCOMPARE(FindAssociatedProgram("../x"), QString());
    QCOMPARE(QDir(GetTempFolder()).entryList({"vxtest*"}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// The moc output needs the class definition, not the bodies of its slots, so two test functions
// can still follow below.
VX_TEST_MAIN(TestFileOperations)
#include "tst_FileOperations.moc"

void TestFileOperations::testRoutinesTakeWindowsPaths_data() {
    QTest::addColumn<WindowsFormCase>("routine");
    using F = const TwoForms&;
    // The rows below capture this helper by value, because they run after this function has
    // returned and a reference would then be invalid.
    const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
    QTest::newRow("IsFileReadOnly")
        << WindowsFormCase([](F f) { return IsFileReadOnly(f.win("ro.doc")); });
    // The change goes through the Windows form and the check through the native one. Using the
    // Windows form for both could hide a routine that works on some other file.
    QTest::newRow("SetFileReadOnly") << WindowsFormCase([](F f) {
        SetFileReadOnly(f.win("a.doc"), true);
        return IsFileReadOnly(f.nat("a.doc"));
    });
    QTest::newRow("IsFileOwnedBy") << WindowsFormCase([](F f) {
        QString domain;
        QString owner;
        return GetFileOwner(f.nat("a.doc"), domain, owner) && IsFileOwnedBy(f.win("a.doc"), owner);
    });
    QTest::newRow("GetFileOwner") << WindowsFormCase([](F f) {
        QString domain;
        QString owner;
        return GetFileOwner(f.win("a.doc"), domain, owner);
    });
    QTest::newRow("GetFileCreationDate") << WindowsFormCase([](F f) {
        QDateTime created;
        return GetFileCreationDate(f.win("a.doc"), created);
    });
    QTest::newRow("GetFileDates") << WindowsFormCase([](F f) {
        QDateTime created, modified, accessed;
        return GetFileDates(f.win("a.doc"), created, modified, accessed);
    });
    QTest::newRow("FileSizeOf") << WindowsFormCase(
        [](F f) { return FileSizeOf(f.win("a.doc")) == 4; });
    // Each row finds exactly the two files that the test function sets up, so the whole list can
    // be compared.
    QTest::newRow("ListFiles") << WindowsFormCase([](F f) {
        QStringList list;
        ListFiles(f.win("*.doc"), FileListAttribute::Files, list, false);
        return list == QStringList{"a.doc", "ro.doc"};
    });
    QTest::newRow("FindFirstFileName")
        << WindowsFormCase([](F f) { return FindFirstFileName(f.win("*.doc")) == "a.doc"; });
    // Nothing named b.doc exists at this point, so Keep does not get in the way. The second name
    // must be translated too, which the native check proves.
    QTest::newRow("copyFileContents") << WindowsFormCase([exists](F f) {
        return copyFileContents(f.win("a.doc"), f.win("b.doc"), ExistingTarget::Keep) &&
               exists(f.nat("b.doc"));
    });
    QTest::newRow("moveFile") << WindowsFormCase([exists](F f) {
        return moveFile(f.win("a.doc"), f.win("b.doc"), ExistingTarget::Keep) &&
               exists(f.nat("b.doc"));
    });
    QTest::newRow("folderAccessError")
        << WindowsFormCase([](F f) { return folderAccessError(f.windows) == ERROR_SUCCESS; });
    QTest::newRow("ReadFileToString") << WindowsFormCase([](F f) {
        QString text;
        return ReadFileToString(f.win("a.doc"), text) && text == "Text";
    });
    // Two calls are needed because creating and replacing are separate modes. The first would
    // raise an exception if the file existed.
    QTest::newRow("SaveTextToFile") << WindowsFormCase([exists](F f) {
        SaveTextToFile("neu", f.win("neu.txt"), false);
        SaveTextToFile("neu", f.win("neu.txt"), true);
        return exists(f.nat("neu.txt"));
    });
    // The name comes back in native form even though it went in as a Windows path. a.doc exists,
    // so number 1 is used.
    QTest::newRow("MakeUniqueFileName") << WindowsFormCase([](F f) {
        QString name = f.win("a.doc");
        MakeUniqueFileName(name);
        return name == f.nat("a1.doc");
    });
    QTest::newRow("CreateUniqueFile")
        << WindowsFormCase([](F f) { return CreateUniqueFile(f.win("a.doc")) == f.nat("a1.doc"); });
    QTest::newRow("MakeBackupCopy") << WindowsFormCase(
        [exists](F f) { return MakeBackupCopy(f.win("a.doc")) && exists(f.nat("a.~doc")); });
    QTest::newRow("MakeCopyFile") << WindowsFormCase(
        [](F f) { return MakeCopyFile(f.win("a.doc")) == f.nat("a_Copy.doc"); });
    QTest::newRow("CreateEmptyFile") << WindowsFormCase(
        [exists](F f) { return CreateEmptyFile(f.win("leer.txt")) && exists(f.nat("leer.txt")); });
    QTest::newRow("CopyFileTo") << WindowsFormCase([exists](F f) {
        return CopyFileTo(f.win("a.doc"), f.win("b.doc"), false, false) && exists(f.nat("b.doc"));
    });
    // The folder Kopie does not exist beforehand, so the routine has to create it. The same holds
    // for Ziel in the move below, which must also remove the source.
    QTest::newRow("ShellCopyDocFile") << WindowsFormCase([exists](F f) {
        return ShellCopyDocFile(f.win("a.doc"), f.win("Kopie/b.doc"), false) &&
               exists(f.nat("Kopie/b.doc"));
    });
    QTest::newRow("ShellMoveDocFile") << WindowsFormCase([exists](F f) {
        return ShellMoveDocFile(f.win("a.doc"), f.win("Ziel/b.doc"), false) &&
               exists(f.nat("Ziel/b.doc")) && !exists(f.nat("a.doc"));
    });
    QTest::newRow("ShellCopyDocFiles") << WindowsFormCase([exists](F f) {
        return ShellCopyDocFiles({f.win("a.doc")}, f.win("Kopie")) && exists(f.nat("Kopie/a.doc"));
    });
    // Here the target folder is made first, unlike in the copying row above, where the routine
    // creates it.
    QTest::newRow("ShellMoveDocFiles") << WindowsFormCase([exists](F f) {
        QDir().mkpath(f.nat("Ziel"));
        return ShellMoveDocFiles({f.win("a.doc")}, f.win("Ziel")) && exists(f.nat("Ziel/a.doc"));
    });
    QTest::newRow("ShellDeleteFile") << WindowsFormCase([exists](F f) {
        return ShellDeleteFile(f.win("a.doc"), false) && !exists(f.nat("a.doc"));
    });
    // A lock file of this name beside the document marks it as open elsewhere. The routine has to
    // look for it in the translated folder.
    QTest::newRow("IsFileLocked") << WindowsFormCase(
        [](F f) { return writeFile(f.nat(".~lock.a.doc#"), "x") && IsFileLocked(f.win("a.doc")); });
    // The scripted dialog is answered with no choice. What counts is the folder in which it was
    // opened, and that must be the native one.
    QTest::newRow("BrowseForFolder") << WindowsFormCase([](F f) {
        scriptedUi().answerNextFiles({});
        BrowseForFolder(CSIDL_DESKTOP, f.windows, "Ordner");
        return scriptedUi().fileRequests().size() == 1 &&
               scriptedUi().fileRequests().first().directory == f.native;
    });
    QTest::newRow("SameFilePath") << WindowsFormCase(
        [](F f) { return SameFilePath(f.win("a.doc"), f.nat("a.doc")); });
}

// Every routine that takes a path takes it in either form; here the other
// platform's form of a share that the desktop has open in its network folder.
void TestFileOperations::testRoutinesTakeWindowsPaths() {
    QFETCH(WindowsFormCase, routine);
    TwoForms forms;
    forms.windows = "\\\\vxtest\\daten\\Akten";
    forms.native =
        qEnvironmentVariable("XDG_RUNTIME_DIR") + "/gvfs/smb-share:server=vxtest,share=daten/Akten";
    // Checks the translation on its own first. If it were wrong, each routine would fail below
    // without showing the cause.
    QCOMPARE(toNativePath(forms.windows), forms.native);
    // Earlier rows move, delete or lock files, so each row begins again with nothing but a.doc and
    // ro.doc.
    QDir(forms.native).removeRecursively();
    // The content is fixed by two rows: FileSizeOf expects 4 bytes and ReadFileToString the word
    // itself.
    QVERIFY(writeFile(forms.nat("a.doc"), "Text"));
    QVERIFY(writeFile(forms.nat("ro.doc"), "Alt"));
    QVERIFY(vxtest::setFileMode(forms.nat("ro.doc"), 0444));

    QVERIFY(routine(forms));
    // A routine may not succeed and still report an error to the user. Folder dialogs are recorded
    // separately, so the row for BrowseForFolder passes too.
    QVERIFY(scriptedUi().shown().isEmpty());
}
