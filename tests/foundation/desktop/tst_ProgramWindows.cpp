/*
 * Compares the title rule and the cutting of file names with tables, follows a real child process
 * through the process list, and calls the window, key and mouse routines in environments where no
 * X11 session can be opened. The child is started and killed within its test, so the same name is
 * looked up before, during and after its life. The last test swaps the display variables for each
 * row and ends with a process lookup, which needs no display.
 */
#include "foundation/desktop/InputEvents.h"
#include "foundation/desktop/ProgramWindows.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

using namespace Qt::StringLiterals;

// The title rule, the process list and what the window routines do without an
// X11 display. The routines on a display are tested in tst_ProgramWindowsX11.
class TestProgramWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testWindowTitleMatches_data();
    void testWindowTitleMatches();
    void testProgramFileName_data();
    void testProgramFileName();
    void testRunningProgramIsFound();
    void testWindowsReportFailureWithoutX11_data();
    void testWindowsReportFailureWithoutX11();
};

void TestProgramWindows::testWindowTitleMatches_data() {
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<bool>("matches");
    QTest::newRow("equal") << u"Editor"_s << u"Editor"_s << false << true;
    QTest::newRow("case ignored") << u"editor"_s << u"EDITOR"_s << false << true;
    // A comparison that folds only ASCII letters would fail on the umlauts.
    QTest::newRow("umlauts without case")
        << u"Rechnung für März"_s << u"RECHNUNG FÜR MÄRZ"_s << false << true;
    QTest::newRow("part") << u"Editor - Brief.txt"_s << u"Editor"_s << false << false;
    // The two strings are equal, yet an empty title is no match, so an empty search cannot pick an
    // untitled window.
    QTest::newRow("empty title never") << QString() << QString() << false << false;
    // In list mode each entry stands between dots. The title matches when it occurs with a dot on
    // both sides: ".editor." is found in ".rechner.editor." once case is ignored.
    QTest::newRow("list") << u"editor"_s << u".Rechner.Editor."_s << true << true;
    QTest::newRow("list, first entry") << u"Rechner"_s << u".Rechner.Editor."_s << true << true;
    QTest::newRow("list, part of an entry") << u"Edit"_s << u".Rechner.Editor."_s << true << false;
    // Dots within a title are not told apart from separators, so this title matches across two
    // neighbouring entries.
    QTest::newRow("list, two entries")
        << u"Rechner.Editor"_s << u".Rechner.Editor."_s << true << true;
    // ".Editor." does not occur here because the last dot is missing.
    QTest::newRow("list without closing dot")
        << u"Editor"_s << u".Rechner.Editor"_s << true << false;
    // With its dots the empty title would be "..", which this list contains, so it has to be
    // refused separately.
    QTest::newRow("list, empty title never") << QString() << u"..Editor."_s << true << false;
    QTest::newRow("list text as one title")
        << u".Rechner.Editor."_s << u".Rechner.Editor."_s << false << true;
}

void TestProgramWindows::testWindowTitleMatches() {
    QFETCH(QString, windowTitle);
    QFETCH(QString, search);
    QFETCH(bool, listMode);
    QFETCH(bool, matches);
    QCOMPARE(windowTitleMatches(windowTitle, search, listMode), matches);
}

void TestProgramWindows::testProgramFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("Linux path") << u"/usr/bin/sleep"_s << u"sleep"_s;
    QTest::newRow("Windows path") << u"C:\\Programme\\Vx\\ZadaRud.exe"_s << u"ZadaRud.exe"_s;
    QTest::newRow("bare name") << u"sleep"_s << u"sleep"_s;
    // Nothing follows the last separator, so the name is empty and not "bin".
    QTest::newRow("folder") << u"/usr/bin/"_s << QString();
}

void TestProgramWindows::testProgramFileName() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(programFileName(path), name);
}

// A copy of sleep under a name of its own, so that other tests' programs cannot
// answer for it; the process list holds it while it runs, and not after.
void TestProgramWindows::testRunningProgramIsFound() {
    // Eight hex digits after the prefix give 17 characters, more than the 15 the kernel keeps as a
    // process's short name. A lookup that relied on the short name would miss it.
    const QString name = u"vxschlaf-"_s + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString program = vxtest::TestEnvironment::instance().tempFolder() + '/' + name;
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(u"sleep"_s), program));
    // Replaces the copied permissions; without the execute bit the start below would fail.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    // Shows that the name is unused, so a later hit can only come from the child.
    QVERIFY(!IsProgramRunning(name));

    QProcess sleeper;
    sleeper.start(program, {u"60"_s});
    QVERIFY(sleeper.waitForStarted());
    // The link gives the resolved path, which differs from the path used for the start if the temp
    // folder lies behind a symbolic link.
    const QString exe = vxtest::runTool(
        u"readlink"_s, {u"/proc/%1/exe"_s.arg(sleeper.processId())}); // the kernel's answer
    // This entry must be gone after the call: the list is replaced, not extended.
    QStringList programs{u"vorher"_s};
    ListRunningPrograms(programs);
    QVERIFY(programs.contains(exe));
    QVERIFY(!programs.contains(u"vorher"_s));
    // Kernel threads have no executable to name and must not appear as empty entries.
    QVERIFY(!programs.contains(QString()));
    QVERIFY(programs.contains(QCoreApplication::applicationFilePath()));
    QVERIFY(IsProgramRunning(name));
    // Case and folder of the argument do not count, only the file name does.
    QVERIFY(IsProgramRunning(name.toUpper()));
    QVERIFY(IsProgramRunning(u"C:\\Programme\\"_s + name));
    // One character short: the beginning of a name is not enough.
    QVERIFY(!IsProgramRunning(name.left(name.size() - 1)));
    QVERIFY(!IsProgramRunning(QString()));

    sleeper.kill();
    // Also reaps the child, so that no zombie is left in the process list for the last check.
    QVERIFY(sleeper.waitForFinished());
    QVERIFY(!IsProgramRunning(name));
}

void TestProgramWindows::testWindowsReportFailureWithoutX11_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::newRow("no display") << QString() << QString() << QString();
    // The display variable is set in both Wayland rows, so a routine that looked at DISPLAY alone
    // would go on to try a connection.
    QTest::newRow("Wayland session") << u":0"_s << u"wayland-0"_s << u"wayland"_s;
    QTest::newRow("Wayland session type only") << u":0"_s << QString() << u"wayland"_s;
    QTest::newRow("display that does not answer") << u":4711"_s << QString() << u"x11"_s;
}

void TestProgramWindows::testWindowsReportFailureWithoutX11() {
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    vxtest::EnvironmentOverride environment("DISPLAY", display);
    environment.set("WAYLAND_DISPLAY", waylandDisplay);
    environment.set("XDG_SESSION_TYPE", sessionType);

    QVERIFY(!X11Session().isOpen());
    const QString self = QCoreApplication::applicationFilePath();
    QCOMPARE(FindWindowByExeName(self), WindowHandle(0));
    QCOMPARE(FindWindowByTitle(u"Editor"_s, false), WindowHandle(0));
    QCOMPARE(FindProcessWindow(QCoreApplication::applicationPid()), WindowHandle(0));
    QCOMPARE(GetWindowTitle(0x400001), QString());
    // A nonzero id addresses a window directly, while 0 with a program name goes through the
    // search; both ways must fail. The id itself refers to no real window.
    QVERIFY(!SendKeyToProgram(0x400001, QString(), VK_RETURN));
    QVERIFY(!SendKeyToProgram(0, self, VK_RETURN));
    QVERIFY(!SendTextToProgram(0x400001, QString(), u"Text"_s));
    QVERIFY(!SendKeyDownEvent('a'));
    QVERIFY(!SendCharKeyPress('a'));
    // The three clicks differ in route: one posted to a window, one made as system input at the
    // pointer, and a double click.
    QVERIFY(!SendMouseClick(0x400001, 'L', QPoint(1, 1)));
    QVERIFY(!SendMouseClick(0, 'L', QPoint(-1, -1)));
    QVERIFY(!SendMouseClick(0x400001, 'D', QPoint(-1, -1)));
    // The processes are still there to see.
    QVERIFY(IsProgramRunning(self));
}

VX_TEST_MAIN(TestProgramWindows)
#include "tst_ProgramWindows.moc"
