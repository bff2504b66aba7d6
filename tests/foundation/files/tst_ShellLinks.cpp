/*
 * Checks the reading of .lnk files against fixtures whose contents are known. A test puts a file
 * name into a ShellLinkRecord, calls ReadShellLink and compares the fields that were filled, or
 * asks GetShellLinkTarget for the target alone, where an empty string means that there is none.
 * The test with cut links works one step lower and hands bytes straight to parseShellLink. Where
 * the place of a link or its target matters, the test first writes it below the fixture folder.
 */
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellLinks.h"
#include "foundation/shell/Shortcuts.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>

using vxtest::fileContent;
using vxtest::writeFile;

namespace {

// LNK_FIXTURES_DIR must expand to a string literal, since it is joined with "/" at compile time.
QString fixture(const QString& name) {
    return QStringLiteral(LNK_FIXTURES_DIR "/") + name;
}

// The text needs its trailing Z: Qt::ISODate then gives a UTC time. Without it the time would be
// local and the comparisons would depend on the machine's time zone.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QLatin1String(text), Qt::ISODate);
}

} // namespace

// Links written after the published format and checked with lnkinfo
// (fixtures/lnk/README.md), damaged links, and the shortcuts this program writes.
class TestShellLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs private slots as tests and fills the table of a test from the slot of the same
    // name plus _data, so both must be renamed together.
    void testReadsLinkFields_data();
    void testReadsLinkFields();
    void testReadsFindData();
    void testRelativeTargetLiesBesideTheLink();
    void testTargetIsANativePath_data();
    void testTargetIsANativePath();
    void testRefusesDamagedLinks_data();
    void testRefusesDamagedLinks();
    void testCutLinksNeverGiveOtherValues_data();
    void testCutLinksNeverGiveOtherValues();
    void testReadsOwnShortcuts();
    void testNoTargetForOtherFiles();
};

// Each row covers another source of the path. Values must follow the order and types of the
// columns; an empty text means that the field has to stay empty.
void TestShellLinks::testReadsLinkFields_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("iconLocation");
    QTest::addColumn<int>("iconIndex");
    QTest::addColumn<int>("showCommand");
    QTest::addColumn<int>("hotKey");

    // ANSI texts in Windows-1252, the local path of the location information.
    QTest::newRow("local path, ANSI")
        << "local-ansi.lnk" << QString::fromUtf8("C:\\Daten\\Bericht März.doc") << "Monatsbericht"
        << "C:\\Daten"
        << "/p"
        << "C:\\Programme\\Office\\winword.exe" << 1 << 1 << 0x0641;
    // UTF-16 texts; the share and the path below it joined by one "\".
    QTest::newRow("network path, Unicode")
        << "network-unicode.lnk"
        << QString::fromUtf8("\\\\SERVER\\Dokumente\\Verträge\\Übersicht 2023.xls")
        << QString::fromUtf8("Übersicht – Ωmega")
        << QString::fromUtf8("\\\\SERVER\\Dokumente\\Verträge") << ""
        << "" << -3 << 3 << 0;
    // A local drive and a share: the network form wins.
    QTest::newRow("mapped drive") << "mapped-drive.lnk"
                                  << "\\\\fs01\\projekte\\Plan.dwg"
                                  << ""
                                  << ""
                                  << ""
                                  << "" << 0 << 7 << 0;
    // No location information: the target of the environment block, unexpanded.
    QTest::newRow("environment block") << "environment-only.lnk"
                                       << "%USERPROFILE%\\Desktop\\Notiz.txt"
                                       << "Notiz"
                                       << ""
                                       << ""
                                       << "" << 0 << 7 << 0;
}

// QTEST compares a field with the column of that name in the current row, so the strings here must
// match those in the _data slot.
void TestShellLinks::testReadsLinkFields() {
    QFETCH(QString, file);
    ShellLinkRecord record;
    record.FileName = fixture(file);
    QVERIFY(ReadShellLink(record));
    QTEST(record.Path, "path");
    QTEST(record.Description, "description");
    QTEST(record.WorkingDirectory, "workingDirectory");
    QTEST(record.Arguments, "arguments");
    QTEST(record.IconLocation, "iconLocation");
    QTEST(record.IconIndex, "iconIndex");
    QTEST(record.ShowCommand, "showCommand");
    // The column holds an int, and QTEST needs both sides to have the same type.
    QTEST(int(record.HotKey), "hotKey");
    QCOMPARE(record.FileName, fixture(file));
}

// These values are the ones stored in the link, so the share it names does not have to be
// reachable.
void TestShellLinks::testReadsFindData() {
    ShellLinkRecord record;
    record.FileName = fixture(QStringLiteral("network-unicode.lnk"));
    QVERIFY(ReadShellLink(record));
    QCOMPARE(record.FindData.FileAttributes, 0x21u);
    QCOMPARE(record.FindData.FileSize, 4096u);
    QCOMPARE(record.FindData.CreationTime, utc("2023-05-17T08:30:00Z"));
    QCOMPARE(record.FindData.LastAccessTime, utc("2023-06-01T12:00:00Z"));
    QCOMPARE(record.FindData.LastWriteTime, utc("2023-06-02T16:45:30Z"));
}

void TestShellLinks::testRelativeTargetLiesBesideTheLink() {
    const QString folder = vxtest::fixtureFolder() + QStringLiteral("/relative");
    // The link is copied because its target depends on the folder it lies in; with the copy, the
    // expected path is known.
    QVERIFY(writeFile(folder + QStringLiteral("/Verweis.lnk"),
                      fileContent(fixture(QStringLiteral("relative-only.lnk")))));
    ShellLinkRecord record;
    record.FileName = folder + QStringLiteral("/Verweis.lnk");
    QVERIFY(ReadShellLink(record));
    // RelativePath keeps the text of the link with its backslashes, while Path is already joined
    // to the link's folder: ".\docs\a.txt" becomes "<folder>/docs/a.txt".
    QCOMPARE(record.RelativePath, QStringLiteral(".\\docs\\a.txt"));
    QCOMPARE(record.Path, folder + QStringLiteral("/docs/a.txt"));
    QCOMPARE(GetShellLinkTarget(record.FileName), folder + QStringLiteral("/docs/a.txt"));
}

// A drive path is turned into its mount, so "C:\Daten\..." becomes "/mnt/c/Daten/...". A text
// without a drive comes back unchanged, backslashes included.
void TestShellLinks::testTargetIsANativePath_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");
    QTest::newRow("drive path") << "local-ansi.lnk"
                                << QString::fromUtf8("/mnt/c/Daten/Bericht März.doc");
    QTest::newRow("environment block, no drive") << "environment-only.lnk"
                                                 << "%USERPROFILE%\\Desktop\\Notiz.txt";
}

void TestShellLinks::testTargetIsANativePath() {
    QFETCH(QString, file);
    QTEST(GetShellLinkTarget(fixture(file)), "target");
}

void TestShellLinks::testRefusesDamagedLinks_data() {
    QTest::addColumn<QString>("file");
    const QDir damaged(fixture(QStringLiteral("damaged")));
    const QStringList files = damaged.entryList({QStringLiteral("*.lnk")}, QDir::Files);
    // A missing folder gives an empty list, so this check fails instead of letting the test pass
    // over links that are no longer there.
    QVERIFY(files.size() >= 9);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << damaged.filePath(file);
}

void TestShellLinks::testRefusesDamagedLinks() {
    QFETCH(QString, file);
    ShellLinkRecord record;
    record.FileName = file;
    // Both ways of reading must refuse: the record by returning false, the target by an empty
    // string.
    QVERIFY(!ReadShellLink(record));
    QVERIFY(GetShellLinkTarget(file).isEmpty());
}

void TestShellLinks::testCutLinksNeverGiveOtherValues_data() {
    QTest::addColumn<QString>("file");
    for (const char* file : {"local-ansi.lnk", "network-unicode.lnk", "mapped-drive.lnk",
                             "environment-only.lnk", "relative-only.lnk"})
        QTest::newRow(file) << fixture(QLatin1String(file));
}

// A link cut anywhere is refused, or gives the values of the whole link (the
// target of a cut environment block may be missing, never different).
void TestShellLinks::testCutLinksNeverGiveOtherValues() {
    QFETCH(QString, file);
    const QByteArray whole = fileContent(file);
    ShellLinkRecord full;
    // The whole link must parse first, as its values are the yardstick for every cut.
    QVERIFY(parseShellLink(whole, full));
    // Lengths run from 0 to one byte less than the whole, so the empty input is covered too.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        // A fresh record for each length keeps values of an earlier cut from hiding a missing one.
        ShellLinkRecord cut;
        if (!parseShellLink(QByteArrayView(whole).first(length), cut))
            continue;
        // Only the path may be empty after a cut; the texts below must be equal. The message gives
        // the length at which it failed.
        QVERIFY2(cut.Path == full.Path || cut.Path.isEmpty(), qPrintable(QString::number(length)));
        QCOMPARE(cut.Description, full.Description);
        QCOMPARE(cut.WorkingDirectory, full.WorkingDirectory);
        QCOMPARE(cut.Arguments, full.Arguments);
        QCOMPARE(cut.IconLocation, full.IconLocation);
        QCOMPARE(cut.RelativePath, full.RelativePath);
    }
}

void TestShellLinks::testReadsOwnShortcuts() {
    const QString target = vxtest::fixtureFolder() + QStringLiteral("/own/Angebot 7.doc");
    QVERIFY(writeFile(target, "Angebot"));
    const QString link = vxtest::fixtureFolder() + QStringLiteral("/own/Angebot.lnk");
    // CreateShortcut is given a .lnk name, but the shortcut is read back from a .desktop file
    // beside it. The blank in "Angebot 7.doc" has to survive both steps.
    QVERIFY(CreateShortcut(target, link, QStringLiteral("Angebot"), QString()));
    QCOMPARE(GetShellLinkTarget(pathWithoutExtension(link) + QStringLiteral(".desktop")), target);
}

void TestShellLinks::testNoTargetForOtherFiles() {
    // The name ends in .lnk but the content is plain text, so the extension alone must not be
    // enough.
    const QString text = vxtest::fixtureFolder() + QStringLiteral("/other/notiz.lnk");
    QVERIFY(writeFile(text, "Lauter Text, kein Verweis"));
    QVERIFY(GetShellLinkTarget(text).isEmpty());
    QVERIFY(GetShellLinkTarget(vxtest::fixtureFolder() + QStringLiteral("/missing.lnk")).isEmpty());
    // /dev/zero never ends: reading it to its end before checking would not return.
    QVERIFY(GetShellLinkTarget(QStringLiteral("/dev/zero")).isEmpty());
}

// The moc output is included after the class because its code needs the full definition.
VX_TEST_MAIN(TestShellLinks)
#include "tst_ShellLinks.moc"
