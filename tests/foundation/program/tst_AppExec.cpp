/*
 * Checks TAppExec, which starts a program from a name, a list of arguments and an optional folder.
 * A test fills the fields, calls Execute and then looks at ErrNo, ProcessInformation or the
 * exception raised. To see what really reached the child, it starts a copy of a small recorder
 * that writes its arguments to the file named by ZADARUD_ARGV_FILE; recordedArguments reads them
 * back. That variable and the current folder belong to the whole test process, so init and
 * initTestCase set them before the tests rely on them.
 */
#include "foundation/program/AppExec.h"

#include "platform/core/WindowsErrors.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH is checked because
// kill() also fails for a process that exists but may not be signalled.
bool processIsGone(qint64 pid) {
    // A zombie still answers to kill(); only a collected child is gone.
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Arguments that the recording child wrote, each ended by a zero byte.
QStringList recordedArguments(const QString& file) {
    // The bytes "a\0b\0" split into "a", "b" and an empty rest, and only that rest is dropped.
    // Empty arguments in between are kept, and an empty file gives an empty list.
    QStringList arguments;
    const QByteArray content = vxtest::fileContent(file);
    for (const QByteArray& argument : content.split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast(); // after the last terminator
    return arguments;
}

} // namespace

class TestAppExec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once before the tests, init before each row of each test.
    void initTestCase();
    void init();

    void testExePathLosesTrailingSeparator_data();
    void testExePathLosesTrailingSeparator();
    void testErrorText_data();
    void testErrorText();
    void testWaitedRunEndsBeforeExecuteReturns();
    void testChildNotWaitedForIsCollected();
    void testEachParamIsOneArgument_data();
    void testEachParamIsOneArgument();
    void testDesktopApplicationStartsAsItsEntrySays();
    void testChildRunsInItsFolderOursStays_data();
    void testChildRunsInItsFolderOursStays();
    void testStartFailureRaises_data();
    void testStartFailureRaises();
    void testUnusableFolderRaisesBeforeStart_data();
    void testUnusableFolderRaisesBeforeStart();
    void testClearForgetsEverything();

private:
    // Names passed here are relative to m_root, which init empties; nothing below it lasts longer
    // than one row.
    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    QString recorderIn(const QString& relative);

    // Set once; the folder itself is deleted and created again by init.
    QString m_root;
    // Lies outside m_root, because init deletes that folder and the process must keep a valid
    // current folder.
    QString m_ownFolder;
};

void TestAppExec::initTestCase() {
    m_root = vxtest::TestEnvironment::instance().tempFolder() + u"/appexec"_s;
    // The test's own current folder, where a child without a folder of its own runs.
    m_ownFolder = vxtest::TestEnvironment::instance().tempFolder() + u"/eigen"_s;
    QVERIFY(QDir().mkpath(m_ownFolder));
    // The folder has to exist before it can be entered. Later tests compare the current folder
    // with it to see that Execute has not moved the test process.
    QVERIFY(QDir::setCurrent(m_ownFolder));
}

void TestAppExec::init() {
    QDir(m_root).removeRecursively();
    QVERIFY(QDir().mkpath(m_root));
    // A child that ran in our own folder leaves its file here, where the removal of m_root does
    // not reach it.
    QFile::remove(m_ownFolder + u"/argv"_s);
    // Set anew for each row, because testChildRunsInItsFolderOursStays replaces the full path by a
    // relative name. Children inherit the value through the environment.
    qputenv("ZADARUD_ARGV_FILE", QFile::encodeName(path(u"argv"_s)));
}

// A copy of the recording child below the test folder.
QString TestAppExec::recorderIn(const QString& relative) {
    // Copying lets a test choose the program's folder and name, with blanks or quotes in them,
    // while the built recorder stays as it is. VX_ARGV_RECORDER must be a string literal.
    const QString program = path(relative);
    vxtest::copyProgram(QStringLiteral(VX_ARGV_RECORDER), program);
    return program;
}

// Roots keep their separator because they would mean something else without it: "C:" is the
// current folder of that drive, and "/" would become empty, which stands for no folder at all.
void TestAppExec::testExePathLosesTrailingSeparator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Windows folder") << u"C:\\Programme\\"_s << u"C:\\Programme"_s;
    QTest::newRow("drive root stays") << u"C:\\"_s << u"C:\\"_s;
    QTest::newRow("lone backslash stays") << u"\\"_s << u"\\"_s;
    QTest::newRow("Linux folder") << u"/opt/vexaro/"_s << u"/opt/vexaro"_s;
    QTest::newRow("Linux root stays") << u"/"_s << u"/"_s;
    QTest::newRow("without separator") << u"/opt/vexaro"_s << u"/opt/vexaro"_s;
}

// The path is changed when it is set, not when the program starts, so no Execute is needed here.
void TestAppExec::testExePathLosesTrailingSeparator() {
    QFETCH(QString, path);
    QFETCH(QString, stored);
    TAppExec exec;
    exec.SetExePath(path);
    QCOMPARE(exec.ExePath(), stored);
}

// The texts are compared word for word, in the language each of them has. Only 2 and 3 name the
// program.
void TestAppExec::testErrorText_data() {
    QTest::addColumn<int>("errNo");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << -1 << u"No execution"_s;
    QTest::newRow("0") << 0 << u"Ungenügender Speicher, Anwendung defekt oder nicht vorhanden"_s;
    QTest::newRow("2") << 2 << u"Anwendung nicht vorhanden: /opt/x/prog"_s;
    QTest::newRow("3") << 3 << u"Verzeichnis der Anwendung nicht vorhanden: /opt/x/prog"_s;
    QTest::newRow("5") << 5
                       << u"Es wurde versucht auf nicht verbundene Anwendung zuzugreifen oder "
                          "Netzwerkrechte nicht ausreichend"_s;
    QTest::newRow("6") << 6 << u"Library required separate data segments for each task"_s;
    QTest::newRow("8") << 8 << u"Unzureichender Speicher für die Anwendung"_s;
    QTest::newRow("10") << 10 << u"Falsche Windows-Version"_s;
    QTest::newRow("11") << 11
                        << u"Anwendung defekt. Keine Windows-Anwendung oder Fehler in der "
                           "EXE-Datei"_s;
    QTest::newRow("12") << 12 << u"Anwendung ist keine Windows-Anwendung"_s;
    QTest::newRow("13") << 13 << u"Anwendung ist eine MS-DOS 4.0-Anwendung"_s;
    QTest::newRow("14") << 14 << u"Type of executable file was unknown"_s;
    QTest::newRow("15") << 15
                        << u"Attempt was made to load a real-mode application (developed for an "
                           "earlier version of Windows)"_s;
    QTest::newRow("16") << 16
                        << u"Attempt to load second instance of an executable containing multiple "
                           "data segments not marked read-only"_s;
    QTest::newRow("19") << 19
                        << u"Attempt was made to load a compressed executable file. The file must "
                           "be decompressed before it can be loaded"_s;
    QTest::newRow("20") << 20
                        << u"Dynamic-link library (DLL) file was invalid. One of the DLLs required "
                           "to run this application was corrupt"_s;
    QTest::newRow("21") << 21 << u"Application requires 32-bit extensions"_s;
    // 32 and 1450 share the general text while 31 has none, so the general text must not begin
    // below 32.
    QTest::newRow("32") << 32 << u"Unbekannter Fehler beim Ausführen der Anwendung"_s;
    QTest::newRow("1450") << 1450 << u"Unbekannter Fehler beim Ausführen der Anwendung"_s;
    // Numbers without a text give an empty string, not the general text.
    QTest::newRow("1 has none") << 1 << QString();
    QTest::newRow("4 has none") << 4 << QString();
    QTest::newRow("31 has none") << 31 << QString();
}

void TestAppExec::testErrorText() {
    QFETCH(int, errNo);
    QFETCH(QString, text);
    QCOMPARE(AppExecErrorText(errNo, u"/opt/x/prog"_s), text);
}

void TestAppExec::testWaitedRunEndsBeforeExecuteReturns() {
    TAppExec exec;
    exec.ExeName = u"sleep"_s;
    // The program runs long enough that a call returning at once would still find it alive below.
    exec.ExeParams = {u"0.3"_s};
    exec.Wait = true;
    exec.Execute();
    // No waiting here: the program has ended and is collected already.
    QCOMPARE(exec.ErrNo(), 0);
    // This comes before the exit code is asked for, because get() would itself wait and hide a
    // return that came too early.
    QVERIFY(processIsGone(exec.ProcessInformation.processId));
    // A wait of zero seconds only asks for the state, so the code must already be there.
    QCOMPARE(exec.ProcessInformation.exitCode.wait_for(std::chrono::seconds(0)),
             std::future_status::ready);
    QCOMPARE(exec.ProcessInformation.exitCode.get(), 0);
}

void TestAppExec::testChildNotWaitedForIsCollected() {
    TAppExec exec;
    exec.ExeName = u"sleep"_s;
    exec.ExeParams = {u"0.3"_s};
    exec.Execute();
    const qint64 pid = exec.ProcessInformation.processId;
    QVERIFY(pid > 0);
    QCOMPARE(exec.ErrNo(), -1); // keeps its value without Wait
    // The program may still be running, so this asks repeatedly for up to ten seconds. It passes
    // only once the child has been collected, without this test waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(processIsGone(pid), 10000);
    // A zombie would still have its folder in /proc.
    QVERIFY(!QFileInfo::exists(u"/proc/%1"_s.arg(pid)));
    QCOMPARE(exec.ProcessInformation.exitCode.get(), 0);

    // The same object is used for a second start. Its arguments have to be cleared, or "0.3" would
    // be passed on to the next program.
    exec.ExeName = u"false"_s;
    exec.ExeParams.clear();
    exec.Execute();
    // An exit code other than 0 is a result and not a failed start: Execute raises nothing. get()
    // blocks until the program has ended.
    QCOMPARE(exec.ProcessInformation.exitCode.get(), 1); // callers may wait themselves
    QTRY_VERIFY_WITH_TIMEOUT(processIsGone(exec.ProcessInformation.processId), 10000);
}

// Each entry of the list must arrive as exactly one argument, neither split, joined, unquoted nor
// expanded. The column "quoted" concerns only the program name.
void TestAppExec::testEachParamIsOneArgument_data() {
    QTest::addColumn<QString>("program"); // below the test folder
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QStringList>("params"); // each arrives as it is
    QTest::newRow("blanks stay within their entry")
        << u"recorder"_s << false << QStringList{u"a b"_s, u"c"_s, u" "_s};
    // Quotes in arguments are ordinary characters, even where they enclose the whole entry. This
    // differs from the program name, whose enclosing quotes are taken off.
    QTest::newRow("quotes stay text")
        << u"recorder"_s << false
        << QStringList{u"\"/daten/Alte Ablage\""_s, u"a\"b"_s, u"\"\""_s, u"\"a\" \"b\""_s};
    QTest::newRow("backslashes stay")
        << u"recorder"_s << false
        << QStringList{u"C:\\Alte Daten\\"_s, u"\\\\server\\share x"_s, u"a\\\"b"_s};
    // A shell in between would run or expand these texts, so the row fails if one is ever used for
    // the start.
    QTest::newRow("shell characters stay text")
        << u"recorder"_s << false
        << QStringList{u"$(x)"_s, u";"_s, u"a; rm -rf b"_s, u"`id`"_s, u"|"_s, u"*"_s, u"$HOME"_s};
    QTest::newRow("empty entries are empty arguments")
        << u"recorder"_s << false << QStringList{u""_s, u"x"_s, u""_s};
    QTest::newRow("umlauts and tabs")
        << u"recorder"_s << false << QStringList{u"Größe\tÜbung"_s, u"ä"_s};
    QTest::newRow("quoted name with a blank")
        << u"Vexaro Pro/vexmigrate"_s << true << QStringList{u"-a"_s};
    QTest::newRow("name with a blank, unquoted")
        << u"Vexaro Pro/vexmigrate"_s << false << QStringList{u"-a"_s};
    // These quotes are part of the folder's name and do not enclose the whole text, so they must
    // not be removed.
    QTest::newRow("quotes inside a name stay")
        << u"Programm \"neu\"/recorder"_s << false << QStringList{u"-a"_s};
    QTest::newRow("no params") << u"recorder"_s << false << QStringList();
    // "Teil 0" to "Teil 99" are 10 texts of 6 characters and 90 of 7, together 690, so the
    // arguments pass 511 characters even without separators.
    QStringList longParams;
    for (int i = 0; i < 100; ++i)
        longParams << u"Teil %1"_s.arg(i);
    QTest::newRow("longer than 511 characters") << u"recorder"_s << false << longParams;
}

void TestAppExec::testEachParamIsOneArgument() {
    QFETCH(QString, program);
    QFETCH(bool, quoted);
    QFETCH(QStringList, params);
    const QString recorder = recorderIn(program);
    TAppExec exec;
    // The quotes are added after the copy is made; they belong to the text given to TAppExec and
    // not to the file name.
    exec.ExeName = quoted ? u'"' + recorder + u'"' : recorder;
    exec.ExeParams = params;
    // Waiting is needed because the recorder's file is read directly after the call.
    exec.Wait = true;
    exec.Execute();
    QCOMPARE(recordedArguments(path(u"argv"_s)), params);
}

// Document types name a Flatpak or Snap application by its desktop file id.
void TestAppExec::testDesktopApplicationStartsAsItsEntrySays() {
    const QString recorder = recorderIn(u"bin/recorder"_s);
    // The id is looked up as a file in "applications" below the user's data folder. That folder
    // lies outside m_root, so init does not clean it.
    const QString desktopFile =
        vxtest::TestEnvironment::instance().dataHome() + u"/applications/org.vxtest.App.desktop"_s;
    // The arguments take the place of %U and so follow "--neu". "env" and its assignment do not
    // show up in the record, because env starts the recorder itself with the rest of the line.
    QVERIFY(vxtest::writeFile(desktopFile, "[Desktop Entry]\nType=Application\nName=Tabelle\n"
                                           "Exec=env VXTEST=1 " +
                                               QFile::encodeName(recorder) + " --neu %U\n"));
    TAppExec exec;
    exec.ExeName = u"org.vxtest.App.desktop"_s;
    exec.ExeParams = {u"mein bericht.ods"_s, u"-p"_s};
    exec.Wait = true;
    exec.Execute();
    // Removed before the comparison, so that a failure does not leave the entry behind for other
    // tests. The second Execute below needs it gone as well.
    QFile::remove(desktopFile);
    QCOMPARE(recordedArguments(path(u"argv"_s)),
             QStringList({u"--neu"_s, u"mein bericht.ods"_s, u"-p"_s}));

    // Without its entry the id is a program that is missing.
    QVERIFY_THROWS_EXCEPTION(EAppExecWinExec, exec.Execute());
    // 2 is the number that testStartFailureRaises expects for any missing program.
    QCOMPARE(exec.ErrNo(), 2);
}

// The first row ends in a separator, so the folder is also tried in the form that SetExePath
// shortens. The last row shows that ChangeDir does nothing while the path is empty.
void TestAppExec::testChildRunsInItsFolderOursStays_data() {
    QTest::addColumn<QString>("exePath"); // "<root>" is the test folder
    QTest::addColumn<bool>("changeDir");
    QTest::addColumn<QString>("childFolder"); // "<own>" is the test's current folder
    QTest::newRow("its own folder") << u"<root>/Programm/"_s << true << u"<root>/Programm"_s;
    QTest::newRow("without ChangeDir ours") << u"<root>/Programm"_s << false << u"<own>"_s;
    QTest::newRow("without ExePath ours") << u""_s << true << u"<own>"_s;
}

void TestAppExec::testChildRunsInItsFolderOursStays() {
    QFETCH(QString, exePath);
    QFETCH(bool, changeDir);
    QFETCH(QString, childFolder);
    exePath.replace(u"<root>"_s, m_root);
    childFolder.replace(u"<root>"_s, m_root).replace(u"<own>"_s, m_ownFolder);
    // The program lies in "bin" below the folder it should run in, so running it in its own folder
    // would be noticed.
    const QString recorder = recorderIn(u"Programm/bin/recorder"_s);
    // A relative name: the child writes where it runs.
    qputenv("ZADARUD_ARGV_FILE", "argv");

    TAppExec exec;
    exec.ExeName = recorder;
    exec.ExeParams = {u"hier"_s};
    exec.SetExePath(exePath);
    exec.ChangeDir = changeDir;
    exec.Wait = true;
    // Execute resolves nothing of the relative file name; the child does so in its own current
    // folder, and the place of the file therefore tells where it ran.
    exec.Execute();

    QCOMPARE(recordedArguments(childFolder + u"/argv"_s), QStringList{u"hier"_s});
    // The folder is changed for the child only. Other code in this process may depend on relative
    // paths.
    QCOMPARE(QDir::currentPath(), m_ownFolder);
}

// Expected numbers: 2 for a missing program or an empty name, 3 when a folder on the way is
// missing or is a file, 5 for a folder or a file without execute right, 11 for an executable file
// that is no program.
void TestAppExec::testStartFailureRaises_data() {
    QTest::addColumn<QString>("program"); // "<dir>/..." below the test folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<int>("errNo");
    const int executable = int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::newRow("program not on PATH") << u"zadarud-gibt-es-nicht"_s << QByteArray() << 0 << 2;
    QTest::newRow("missing program") << u"<dir>/nichtda"_s << QByteArray() << 0 << 2;
    QTest::newRow("quoted missing program with blank")
        << u"\"<dir>/nicht da\""_s << QByteArray() << 0 << 2;
    QTest::newRow("missing folder") << u"<dir>/fehlt/prog"_s << QByteArray() << 0 << 3;
    // "<datei>" is a marker, not content: it tells the test to create a plain file named "datei"
    // where the path expects a folder.
    QTest::newRow("a file as folder") << u"<dir>/datei/prog"_s << QByteArray("<datei>") << 0 << 3;
    QTest::newRow("no execute right") << u"<dir>/skript.sh"_s << QByteArray("#!/bin/sh\n")
                                      << int(QFile::ReadOwner | QFile::WriteOwner) << 5;
    QTest::newRow("a folder") << u"<dir>/ordner/"_s << QByteArray() << 0 << 5;
    // The execute right is given here, so that the start fails because of the content and not
    // because of the permissions.
    QTest::newRow("not a program")
        << u"<dir>/bild.png"_s << QByteArray("\x89PNG\r\n\x1a\n", 8) << executable << 11;
    QTest::newRow("no name") << u""_s << QByteArray() << 0 << 2;
    QTest::newRow("only quotes") << u"\"\""_s << QByteArray() << 0 << 2;
}

// A failed start must raise, store its number and leave no process behind. The file that a row
// needs is created first, from its content and permissions.
void TestAppExec::testStartFailureRaises() {
    QFETCH(QString, program);
    QFETCH(QByteArray, content);
    QFETCH(int, permissions);
    QFETCH(int, errNo);
    program.replace(u"<dir>"_s, m_root);
    QVERIFY(QDir().mkpath(path(u"ordner"_s)));
    if (content == "<datei>") {
        QVERIFY(vxtest::writeFile(path(u"datei"_s), "Text"));
    } else if (!content.isEmpty()) {
        QVERIFY(vxtest::writeFile(program, content));
        // This sets exactly the given rights, so the script of the row "no execute right" cannot
        // inherit one from elsewhere.
        QVERIFY(QFile::setPermissions(program, QFile::Permissions(permissions)));
    }
    TAppExec exec;
    exec.ExeName = program;
    exec.ExeParams = {u"-a"_s};
    exec.Wait = true;
    try {
        exec.Execute();
        QFAIL("no exception");
    } catch (const EAppExecWinExec& error) {
        // The number must be stored before the exception leaves Execute, since callers read it
        // from the object afterwards.
        QCOMPARE(exec.ErrNo(), errNo);
        // The message names the program as it was given, with its quotes if it had any, because
        // the expected text is built from the same string.
        QCOMPARE(error.message(), AppExecErrorText(errNo, program));
        QCOMPARE(error.message(), exec.ErrorText());
    }
    // 0 means that nothing was started, so no other process can be mistaken for the child.
    QCOMPARE(exec.ProcessInformation.processId, 0);
}

// The three cases have their own codes: the last folder is missing, a folder above it is missing,
// or the path leads to a file.
void TestAppExec::testUnusableFolderRaisesBeforeStart_data() {
    QTest::addColumn<QString>("exePath"); // below the test folder
    QTest::addColumn<int>("code");
    QTest::newRow("missing folder") << u"fehlt"_s << ERROR_FILE_NOT_FOUND;
    QTest::newRow("missing parent") << u"fehlt/auch"_s << ERROR_PATH_NOT_FOUND;
    QTest::newRow("a file") << u"datei.txt"_s << ERROR_DIRECTORY;
}

void TestAppExec::testUnusableFolderRaisesBeforeStart() {
    QFETCH(QString, exePath);
    QFETCH(int, code);
    QVERIFY(vxtest::writeFile(path(u"datei.txt"_s), "Text"));
    TAppExec exec;
    // The program itself is good, so only the folder can make the call fail.
    exec.ExeName = recorderIn(u"recorder"_s);
    exec.SetExePath(path(exePath));
    exec.Wait = true;
    try {
        exec.Execute();
        QFAIL("no exception");
    } catch (const EAppExecChDir& error) {
        // The system text is compared without white space at its ends, so the exception must carry
        // it trimmed.
        QCOMPARE(error.message(), windowsErrorMessage(code).trimmed());
    }
    // A folder error is not a start error: it has its own exception type, and ErrNo stays at -1 as
    // if nothing had been tried.
    QCOMPARE(exec.ErrNo(), -1);
    // The recorder would have left its file here, so its absence shows that the folder was checked
    // before the start.
    QVERIFY(!QFileInfo::exists(path(u"argv"_s)));
    QCOMPARE(QDir::currentPath(), m_ownFolder);
}

// A failed start comes first, so that ErrNo and the fields hold something that Clear has to reset.
void TestAppExec::testClearForgetsEverything() {
    TAppExec exec;
    exec.ExeName = path(u"nichtda"_s);
    exec.ExeParams = {u"-a"_s};
    // The folder exists, so the call gets past the folder check and fails on the program, which
    // gives 2.
    exec.SetExePath(m_root);
    // This expects EAppExec, while testStartFailureRaises catches the same failure as
    // EAppExecWinExec; the one must stay a base of the other.
    QVERIFY_THROWS_EXCEPTION(EAppExec, exec.Execute());
    QCOMPARE(exec.ErrNo(), 2);
    exec.Clear();
    // -1 is the state before any run, and its text is "No execution".
    QCOMPARE(exec.ErrNo(), -1);
    QCOMPARE(exec.ErrorText(), u"No execution"_s);
    QVERIFY(exec.ExeName.isEmpty());
    QVERIFY(exec.ExePath().isEmpty());
    QVERIFY(exec.ExeParams.isEmpty());
}

VX_TEST_MAIN(TestAppExec)
#include "tst_AppExec.moc"
