/*
 * Creates shortcuts and reads the resulting desktop entries back key by key. init() removes the
 * fixture and applications folders, so whatever lies there afterwards was put there by the current
 * row. Where gio is installed, the program entries made by CreateShortcut() are also launched: the
 * target is a small script that records its working folder, which shows that Exec and Path work
 * together. The failure tests put a regular file where a folder would be needed.
 */
#include "platform/core/DesktopEntry.h"
#include "foundation/shell/Shortcuts.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using vxtest::environment;
using vxtest::EnvironmentOverride;
using vxtest::fixtureFolder;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

namespace {

QString applicationsFolder() {
    return environment().dataHome() + u"/applications"_s;
}

// The content need not be a program: testShortcutEntry() also uses this for a PDF with the execute
// bit set.
QString makeExecutable(const QString& path, const QByteArray& content) {
    writeFile(path, content);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString entryValue(const QString& file, const char* key) {
    return readDesktopEntryValue(file, QString::fromLatin1(key));
}

// The script writes its working folder to a temporary name beside itself and then renames it, so
// the waiting test never meets a half-written report. $0 is quoted because one target path
// contains a blank, a quote and a dollar sign.
const QByteArray reportingProgram =
    "#!/bin/sh\npwd > \"$0.lief.tmp\" && mv \"$0.lief.tmp\" \"$0.lief\"\n";

// Keeps the launch independent of the user's session: GIO handles files locally and the session
// bus address is gone. Only the returned copy is changed, not this process's environment.
QProcessEnvironment launcherEnvironment() {
    QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
    tools.insert(u"GIO_USE_VFS"_s, u"local"_s);
    tools.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    return tools;
}

// An extra check that is skipped where the tool is not installed; the value comparisons in the
// tests do not rely on it.
void validate(const QString& entryFile) {
    if (vxtest::haveTool(u"desktop-file-validate"_s))
        vxtest::runTool(u"desktop-file-validate"_s, {entryFile});
}

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testShortcutEntry_data();
    void testShortcutEntry();
    void testShortcutFailures_data();
    void testShortcutFailures();

    void testQuickLaunchShortcut_data();
    void testQuickLaunchShortcut();
    void testQuickLaunchShortcutFailsWhenMenuCannotBeWritten();
};

// The applications folder is removed but not created again, so CreateQuickLaunchShortcut() has to
// make it itself.
void TestShortcuts::init() {
    QDir(fixtureFolder()).removeRecursively();
    QDir(applicationsFolder()).removeRecursively();
    QDir().mkpath(fixtureFolder());
}

void TestShortcuts::testShortcutEntry_data() {
    QTest::addColumn<QString>("target"); // below the fixture folder
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("entryName"); // the file written, below the fixture folder
    QTest::addColumn<QString>("type");
    QTest::newRow("document") << u"Daten/Mein Bericht.pdf"_s << u"Links/Bericht.lnk"_s
                              << u"Links/Bericht.desktop"_s << u"Link"_s;
    // The extension is recognised in any case, so ".LNK" is replaced as well and does not stay in
    // the name.
    QTest::newRow("folder") << u"Daten"_s << u"Links/Ablage.LNK"_s << u"Links/Ablage.desktop"_s
                            << u"Link"_s;
    QTest::newRow("program") << u"bin/zadarud"_s << u"Links/Vexaro Pro.lnk"_s
                             << u"Links/Vexaro Pro.desktop"_s << u"Application"_s;
    QTest::newRow("program with blank and quote")
        << u"mein bin/za\"da$rud"_s << u"Links/Vexaro.lnk"_s << u"Links/Vexaro.desktop"_s
        << u"Application"_s;
    // The execute bit alone does not make a program: this PDF has it and must still become a Link.
    QTest::newRow("executable document") << u"Daten/Freigabe.pdf"_s << u"Links/Freigabe.lnk"_s
                                         << u"Links/Freigabe.desktop"_s << u"Link"_s;
    QTest::newRow("desktop name kept") << u"Daten/Mein Bericht.pdf"_s << u"Links/Bericht.desktop"_s
                                       << u"Links/Bericht.desktop"_s << u"Link"_s;
}

void TestShortcuts::testShortcutEntry() {
    QFETCH(QString, target);
    QFETCH(QString, linkName);
    QFETCH(QString, entryName);
    QFETCH(QString, type);
    const QString folder = fixtureFolder() + u'/';
    QVERIFY(writeFile(folder + u"Daten/Mein Bericht.pdf"_s, "%PDF-1.4\n"));
    makeExecutable(folder + u"Daten/Freigabe.pdf"_s, "%PDF-1.4\n");
    // The programs leave their working folder beside themselves when they run.
    makeExecutable(folder + u"bin/zadarud"_s, reportingProgram);
    makeExecutable(folder + u"mein bin/za\"da$rud"_s, reportingProgram);
    const QString workDir = folder + u"Arbeit"_s;
    QVERIFY(QDir().mkpath(workDir));

    QVERIFY(CreateShortcut(folder + target, folder + linkName, u"Archiv für Dokumente"_s, workDir));

    const QString entry = folder + entryName;
    QVERIFY(QFileInfo::exists(entry));
    // When the name was changed to ".desktop", no file may be left under the name the caller asked
    // for.
    if (linkName != entryName)
        QVERIFY(!QFileInfo::exists(folder + linkName));
    validate(entry);
    QCOMPARE(entryValue(entry, "Type"), type);
    QCOMPARE(entryValue(entry, "Name"), QFileInfo(entry).completeBaseName());
    QCOMPARE(entryValue(entry, "Comment"), u"Archiv für Dokumente"_s);
    if (type == u"Link") {
        // The URL is compared after decoding, so the blank in "Mein Bericht.pdf" may be
        // percent-encoded in the entry.
        QCOMPARE(QUrl(entryValue(entry, "URL")).toLocalFile(), folder + target);
        QVERIFY(entryValue(entry, "Exec").isEmpty());
        // A Link has nothing to launch, so the rest applies to programs only.
        return;
    }
    QCOMPARE(entryValue(entry, "Path"), workDir);
    // The desktop's own launcher starts the program in the working folder.
    if (!vxtest::haveTool(u"gio"_s))
        return;
    vxtest::runTool(u"gio"_s, {u"launch"_s, entry}, launcherEnvironment());
    const QString report = folder + target + u".lief"_s;
    // The launcher does not wait for the program, so the report is polled for up to 30 seconds.
    // QFileInfo is built anew at each try, and a missing file counts as size 0.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(report).size() > 0, 30000);
    QCOMPARE(vxtest::fileText(report).trimmed(), workDir);
}

// In the first row "Sperre" is a regular file, so no folder can be created under that name. In the
// second row the place is usable but the target is empty. Both must return false and leave no
// entry.
void TestShortcuts::testShortcutFailures_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("linkFile");
    QTest::newRow("folder of the link is a file")
        << u"<fixture>/Bericht.pdf"_s << u"<fixture>/Sperre/Bericht.lnk"_s;
    QTest::newRow("no target") << QString() << u"<fixture>/Links/Bericht.lnk"_s;
}

void TestShortcuts::testShortcutFailures() {
    QFETCH(QString, target);
    QFETCH(QString, linkFile);
    QVERIFY(writeFile(fixtureFolder() + u"/Bericht.pdf"_s, "%PDF-1.4\n"));
    QVERIFY(writeFile(fixtureFolder() + u"/Sperre"_s, "keine Ablage"));
    target.replace(u"<fixture>"_s, fixtureFolder());
    linkFile.replace(u"<fixture>"_s, fixtureFolder());

    QVERIFY(!CreateShortcut(target, linkFile, u"Bericht"_s, QString()));
    // replace() changes the string it is called on, hence the temporary copy of linkFile.
    QVERIFY(!QFileInfo::exists(QString(linkFile).replace(u".lnk"_s, u".desktop"_s)));
}

void TestShortcuts::testQuickLaunchShortcut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("program name") << u"Vexaro.exe"_s << u"Vexaro.desktop"_s;
    QTest::newRow("name without extension") << u"Vexaro Pro"_s << u"Vexaro Pro.desktop"_s;
    // Whatever follows the last dot counts as the extension: "Vexaro 6.0" loses ".0" and becomes
    // "Vexaro 6.desktop". In the next row the slash turns into a hyphen, so the entry stays
    // directly in the applications folder.
    QTest::newRow("only the last extension changes") << u"Vexaro 6.0"_s << u"Vexaro 6.desktop"_s;
    QTest::newRow("no folders in the name") << u"Vexaro/Pro.lnk"_s << u"Vexaro-Pro.desktop"_s;
}

void TestShortcuts::testQuickLaunchShortcut() {
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QString program =
        makeExecutable(fixtureFolder() + u"/bin/zadarud"_s, "#!/bin/sh\nexit 0\n");

    QVERIFY(CreateQuickLaunchShortcut(program, name, u"Dokumentenarchiv"_s));

    const QString entry = applicationsFolder() + u'/' + fileName;
    QVERIFY(QFileInfo::exists(entry));
    // Comparing the whole listing also shows that no second file, such as a temporary one, stays
    // behind.
    QCOMPARE(QDir(applicationsFolder()).entryList(QDir::Files), QStringList{fileName});
    validate(entry);
    QCOMPARE(entryValue(entry, "Type"), u"Application"_s);
    QCOMPARE(entryValue(entry, "Exec"), program);
    QCOMPARE(entryValue(entry, "Comment"), u"Dokumentenarchiv"_s);
    // This function takes no working folder, so the entry must not name one.
    QVERIFY(entryValue(entry, "Path").isEmpty());
}

void TestShortcuts::testQuickLaunchShortcutFailsWhenMenuCannotBeWritten() {
    const QString blocker = fixtureFolder() + u"/blocker"_s;
    QVERIFY(writeFile(blocker, "keine Ablage"));
    // The data folder would lie below a regular file, so it can't be created whatever rights the
    // test runs with.
    EnvironmentOverride dataHome("XDG_DATA_HOME", blocker + u"/share"_s);
    QVERIFY(!CreateQuickLaunchShortcut(fixtureFolder() + u"/Bericht.pdf"_s, u"Vexaro"_s,
                                       u"Dokumentenarchiv"_s));
}

VX_TEST_MAIN(TestShortcuts)
#include "tst_Shortcuts.moc"
