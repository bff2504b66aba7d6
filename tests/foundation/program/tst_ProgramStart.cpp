/*
 * Tests how programs are started, along two paths. StartProcess runs real children: a small
 * recorder writes the arguments it received to a file, and the tests read them back to see that
 * splitting and quoting lose nothing. ShellExecuteFile mostly runs against a launcher that only
 * records the program and arguments chosen for a verb and answers with an error number of the
 * test's choice. Private desktop files decide which document types have a default application, so
 * the results do not depend on the machine's own desktop.
 */
#include "foundation/program/ProgramStart.h"

#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/WindowsErrors.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// One call of the recording launcher: what ShellExecuteFile wanted to start, without starting it.
struct Launch {
    QString program;
    QStringList arguments;
};

// Arguments that the recording child wrote, each ended by a zero byte.
QStringList recordedArguments(const QString& file) {
    QStringList arguments;
    const QByteArray content = vxtest::fileContent(file);
    // Each argument has a terminator, so the split yields one piece too many: "a", 0, "b", 0 gives
    // "a", "b" and an empty piece. A child without arguments leaves an empty file, whose single
    // empty piece is dropped in the same way.
    for (const QByteArray& argument : content.split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast(); // after the last terminator
    return arguments;
}

bool processIsGone(qint64 pid) {
    // A zombie still answers to kill(); only a reaped child is gone.
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The desktop's default application for the MIME types, in the private XDG
// folders, for the life of the object; the system's lists are hidden meanwhile,
// so that no type has a default application that the test did not give it.
class DefaultApplications {
public:
    // An empty list of types is allowed and means that no type at all has a default application.
    explicit DefaultApplications(const QStringList& mimeTypes) {
        const vxtest::TestEnvironment& environment = vxtest::TestEnvironment::instance();
        // The system's data folders without their applications: only the MIME
        // database, through a link, so that files keep their types.
        const QString dataFolder = environment.tempFolder() + u"/nur-mime"_s;
        // The folder and its link are made once and serve later objects too. locate() has to run
        // before XDG_DATA_DIRS is changed below, since it would otherwise search the new folder,
        // which has no MIME database yet.
        if (!QFileInfo(dataFolder + u"/mime"_s).exists()) {
            QDir().mkpath(dataFolder);
            QFile::link(QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"mime"_s,
                                               QStandardPaths::LocateDirectory),
                        dataFolder + u"/mime"_s);
        }
        m_environment.set("XDG_DATA_DIRS", dataFolder);
        // The same folder serves as system configuration: it holds no mimeapps.list, so the
        // private one written below is the only one found.
        m_environment.set("XDG_CONFIG_DIRS", dataFolder);
        m_desktopFile = environment.dataHome() + u"/applications/vxtest-opener.desktop"_s;
        m_mimeApps = environment.configHome() + u"/mimeapps.list"_s;
        QByteArray defaults = "[Default Applications]\n";
        for (const QString& type : mimeTypes)
            defaults += type.toUtf8() + "=vxtest-opener.desktop\n";
        // The entry has to exist for the type to count as having a default application. Its
        // command does nothing; the tests look at the launch of xdg-open instead.
        vxtest::writeFile(m_desktopFile,
                          "[Desktop Entry]\nType=Application\nName=Öffner\nExec=true %f\n");
        vxtest::writeFile(m_mimeApps, defaults);
    }
    // These files lie outside the folder that init empties, so they are removed here; left behind,
    // they would give the next test a default application.
    ~DefaultApplications() {
        QFile::remove(m_desktopFile);
        QFile::remove(m_mimeApps);
    }
    // A copy would remove the desktop files on its destruction while the first object still needs
    // them.
    DefaultApplications(const DefaultApplications&) = delete;
    DefaultApplications& operator=(const DefaultApplications&) = delete;

private:
    vxtest::EnvironmentOverride m_environment;
    QString m_desktopFile;
    QString m_mimeApps;
};

} // namespace

// The declared order is the order of running. init resets the folder, recorded launches and
// scripted answers before each function and row, so the tests do not build on one another.
class TestProgramStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void testSplitCommandLine_data();
    void testSplitCommandLine();
    void testQuoteCommandLineArgument_data();
    void testQuoteCommandLineArgument();
    void testQuotedArgumentsSplitBack();
    void testStartProcessCommandLine_data();
    void testStartProcessCommandLine();
    void testStartProcessPassesArgumentsUnchanged_data();
    void testStartProcessPassesArgumentsUnchanged();
    void testLongCommandLineReachesChildWhole();
    void testWaitReturnsAfterChildEnded();
    void testChildNotWaitedForIsReaped();
    void testStartFailureRaises_data();
    void testStartFailureRaises();
    void testShellExecuteStartsProgramForVerb_data();
    void testShellExecuteStartsProgramForVerb();
    void testShellExecuteDocumentWithParamsUsesItsProgram();
    void testShellExecuteStartsADesktopApplication();
    void testShellExecuteFailure_data();
    void testShellExecuteFailure();
    void testFailedDesktopOpenerIsTold_data();
    void testFailedDesktopOpenerIsTold();

private:
    QString path(const QString& relative) const { return m_root + '/' + relative; }
    QString recorderCalled(const QString& relative);

    // Folder for the files of one test; init deletes it with its content and makes it anew.
    QString m_root;
    // Where the recording child writes its arguments. It lies outside m_root, so init removes it
    // separately.
    QString m_argvFile;
    QList<Launch> m_launches;
    // What the launcher answers: 0 for a successful start, otherwise an errno value.
    int m_launchError = 0;
};

void TestProgramStart::initTestCase() {
    m_root = vxtest::TestEnvironment::instance().tempFolder() + u"/start"_s;
    m_argvFile = vxtest::TestEnvironment::instance().root() + u"/argv"_s;
    // Set in this process's environment, which the children inherit; the recorder learns from it
    // where to write.
    qputenv("ZADARUD_ARGV_FILE", QFile::encodeName(m_argvFile));
    // Only ShellExecuteFile's launches are caught here. The StartProcess tests still start real
    // children.
    setProgramLauncher([this](const QString& program, const QStringList& arguments) {
        m_launches.append({program, arguments});
        return m_launchError;
    });
}

void TestProgramStart::init() {
    QDir(m_root).removeRecursively();
    QVERIFY(QDir().mkpath(m_root));
    // A file left from an earlier test would satisfy the wait in testChildNotWaitedForIsReaped
    // before its child has written anything.
    QFile::remove(m_argvFile);
    // Two tests set the delay; without this, the children of every later test would be slowed down
    // as well.
    qunsetenv("ZADARUD_ARGV_DELAY_MS");
    m_launches.clear();
    m_launchError = 0;
    scriptedUi().clear();
}

// Runs after every test and row, so a call that the scripted user interface did not expect fails a
// test whose own checks passed.
void TestProgramStart::cleanup() {
    QCOMPARE(scriptedUi().unexpected(), 0);
}

void TestProgramStart::cleanupTestCase() {
    // An empty function brings back the launcher that starts real programs. The recording one
    // captures this object and must not outlast it.
    setProgramLauncher({});
}

// A copy of the recording child under a name of the test's choice.
QString TestProgramStart::recorderCalled(const QString& relative) {
    const QString program = path(relative);
    // The name may contain folders and blanks, such as "Mein Ordner/Argv Recorder". The copy goes
    // when init empties m_root.
    vxtest::copyProgram(QStringLiteral(VX_ARGV_RECORDER), program);
    return program;
}

// The rules are those of Windows command lines, where a backslash is special only in front of a
// double quote, so that paths pass unchanged.
void TestProgramStart::testSplitCommandLine_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("empty") << u""_s << QStringList();
    QTest::newRow("blanks and tabs separate") << u"  a b\t c  "_s << QStringList{"a", "b", "c"};
    QTest::newRow("quotes group and are dropped")
        << u"\"C:\\Programme\\Mein Editor\\edit.exe\" /p"_s
        << QStringList{u"C:\\Programme\\Mein Editor\\edit.exe"_s, "/p"};
    // Quotes switch grouping on and off without ending the word: the blank in b c is kept, and the
    // d after the closing quote still belongs to "ab cd".
    QTest::newRow("quotes within a word") << u"a\"b c\"d e"_s << QStringList{"ab cd", "e"};
    QTest::newRow("empty quotes give an empty argument") << u"\"\" x"_s << QStringList{"", "x"};
    // Within quotes a doubled quote stands for one. Of the three at the end, the first two give
    // the quote after ja and the third closes the argument.
    QTest::newRow("doubled quote within quotes")
        << u"\"sagt \"\"ja\"\"\""_s << QStringList{u"sagt \"ja\""_s};
    QTest::newRow("unclosed quote runs to the end") << u"\"a b"_s << QStringList{"a b"};
    QTest::newRow("backslashes not before a quote stay")
        << u"\\\\srv\\share\\a.doc"_s << QStringList{u"\\\\srv\\share\\a.doc"_s};
    QTest::newRow("backslash quote is a literal quote") << u"a\\\"b"_s << QStringList{u"a\"b"_s};
    QTest::newRow("two backslashes before a quote give one")
        << u"\"C:\\Daten\\\\\" x"_s << QStringList{u"C:\\Daten\\"_s, "x"};
    // The first two give one backslash, the third makes the quote literal: the result is a\"b as a
    // single word.
    QTest::newRow("three backslashes before a quote")
        << u"a\\\\\\\"b"_s << QStringList{u"a\\\"b"_s};
}

void TestProgramStart::testSplitCommandLine() {
    QFETCH(QString, commandLine);
    QFETCH(QStringList, arguments);
    QCOMPARE(splitCommandLine(commandLine), arguments);
}

// Quotes are added only when the argument is empty or contains a blank, tab or quote. Everything
// else stays as it is, shell characters included, because no shell reads the line.
void TestProgramStart::testQuoteCommandLineArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain stays") << u"-x"_s << u"-x"_s;
    QTest::newRow("backslashes without quote stay")
        << u"\\\\server\\share"_s << u"\\\\server\\share"_s;
    QTest::newRow("shell characters stay") << u"$(id);`x`"_s << u"$(id);`x`"_s;
    // Without the pair of quotes an empty argument would vanish when the line is split.
    QTest::newRow("empty") << u""_s << u"\"\""_s;
    QTest::newRow("blank") << u"a b"_s << u"\"a b\""_s;
    QTest::newRow("tab") << u"a\tb"_s << u"\"a\tb\""_s;
    QTest::newRow("quote") << u"a\"b"_s << u"\"a\\\"b\""_s;
    QTest::newRow("lone quote") << u"\""_s << u"\"\\\"\""_s;
    // The backslash is doubled and the quote gets one of its own, three in all before the quote.
    // Splitting turns them back into one backslash and a literal quote.
    QTest::newRow("backslash before quote doubled") << u"a\\\"b"_s << u"\"a\\\\\\\"b\""_s;
    // A single backslash here would make the closing quote literal, and the argument would run on
    // into whatever follows.
    QTest::newRow("backslash before closing quote doubled") << u"a b\\"_s << u"\"a b\\\\\""_s;
    QTest::newRow("backslash inside stays single")
        << u"\\\\server\\share x"_s << u"\"\\\\server\\share x\""_s;
}

void TestProgramStart::testQuoteCommandLineArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(quoteCommandLineArgument(argument), quoted);
    // Checks the expected value itself: it must split back into exactly the argument it was made
    // from.
    QCOMPARE(splitCommandLine(quoted), QStringList{argument});
}

// Whatever the argument, the quoted form splits back into it alone, and
// quoted arguments joined by blanks split back into the same list.
void TestProgramStart::testQuotedArgumentsSplitBack() {
    // Covers what quoting can trip over: empty text, lone quotes and backslashes, backslashes at
    // the end, runs of both, white space, a line break and characters beyond ASCII.
    const QStringList awkward{
        u"a"_s,
        u"a b"_s,
        u"a\"b"_s,
        u"a\\\"b"_s,
        u"a\\\\"_s,
        u"a b\\"_s,
        u""_s,
        u"\""_s,
        u"\"\""_s,
        u"\\"_s,
        u"\\\""_s,
        u"\\\\server\\share x"_s,
        u"C:\\Alte Daten\\"_s,
        u"Größe Übung ä"_s,
        u" "_s,
        u"\t"_s,
        u"a\\\\\"\"b c"_s,
        u"\"a b\""_s,
        u"$(id) ; `x`"_s,
        u"Zeile\nzwei"_s,
    };
    QStringList quoted;
    for (const QString& argument : awkward) {
        QCOMPARE(splitCommandLine(quoteCommandLineArgument(argument)), QStringList{argument});
        quoted << quoteCommandLineArgument(argument);
    }
    // An argument with a wrong end would swallow its neighbour, which splitting each one alone
    // cannot show.
    QCOMPARE(splitCommandLine(quoted.join(u' ')), awkward);
    const QStringList pairs[] = {
        {u""_s, u""_s}, {u"a\\"_s, u"b"_s}, {u"a b\\"_s, u"\"c"_s}, {u"\""_s, u"\"\""_s}};
    for (const QStringList& pieces : pairs) {
        QStringList joined;
        for (const QString& piece : pieces)
            joined << quoteCommandLineArgument(piece);
        QCOMPARE(splitCommandLine(joined.join(u' ')), pieces);
    }
}

// The program is quoted only if it contains a blank and is not quoted already; a second pair would
// break the path apart. The parameters are appended as given, after one blank, which is left out
// when there are none.
void TestProgramStart::testStartProcessCommandLine_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("blank in the program quotes it")
        << u"/opt/Vexaro Pro/vexmigrate"_s << u"-a"_s << u"\"/opt/Vexaro Pro/vexmigrate\" -a"_s;
    QTest::newRow("quoted program left alone")
        << u"\"/opt/Vexaro Pro/vexmigrate\""_s << u"-a"_s << u"\"/opt/Vexaro Pro/vexmigrate\" -a"_s;
    QTest::newRow("no blank, no quotes")
        << u"/usr/bin/lp"_s << u"x.pdf"_s << u"/usr/bin/lp x.pdf"_s;
    QTest::newRow("no params, no blank after") << u"/opt/a b/x"_s << u""_s << u"\"/opt/a b/x\""_s;
}

void TestProgramStart::testStartProcessCommandLine() {
    QFETCH(QString, program);
    QFETCH(QString, params);
    QFETCH(QString, commandLine);
    QCOMPARE(startProcessCommandLine(program, params), commandLine);
}

void TestProgramStart::testStartProcessPassesArgumentsUnchanged_data() {
    QTest::addColumn<QString>("program"); // relative to the test folder
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("arguments");
    // In Alte Daten\" the backslash makes the quote literal, so the first argument goes on over
    // the blank until the quote before Büro closes it, giving C:\Alte Daten" Büro. The quote after
    // vxp opens again and takes in " -x", hence Archiv.vxp -x as the second.
    QTest::newRow("program with blanks")
        << u"Mein Ordner/Argv Recorder"_s << false
        << u"\"C:\\Alte Daten\\\" \"Büro Archiv.vxp\" -x"_s
        << QStringList{u"C:\\Alte Daten\" Büro"_s, u"Archiv.vxp -x"_s};
    QTest::newRow("quoted program")
        << u"Mein Ordner/Argv Recorder"_s << true << u"\"/daten/alt\" \"/daten/Neu Archiv.vxp\""_s
        << QStringList{u"/daten/alt"_s, u"/daten/Neu Archiv.vxp"_s};
    // No shell comes between: the text is split at blanks only, nothing is expanded, redirected or
    // run.
    QTest::newRow("shell characters stay text")
        << u"recorder"_s << false << u"$(rm -rf x) ; `id` | > * ~"_s
        << QStringList{"$(rm", "-rf", "x)", ";", "`id`", "|", ">", "*", "~"};
    QTest::newRow("no params") << u"recorder"_s << false << u""_s << QStringList();
}

void TestProgramStart::testStartProcessPassesArgumentsUnchanged() {
    QFETCH(QString, program);
    QFETCH(bool, quoted);
    QFETCH(QString, params);
    QFETCH(QStringList, arguments);
    const QString recorder = recorderCalled(program);
    ProcessInfo info;

    // Called with waiting on, so the child's file is complete when it is read below. The quoted
    // form has to find the same program as the bare path.
    StartProcess(quoted ? '"' + recorder + '"' : recorder, params, SW_SHOWNORMAL, true, info);

    QVERIFY(info.processId > 0);
    QVERIFY(info.ended);
    QCOMPARE(recordedArguments(m_argvFile), arguments);
}

// The line must reach the child uncut. Each piece is quoted, so its inner blank does not split it,
// and the blank after the last piece must not add an empty argument.
void TestProgramStart::testLongCommandLineReachesChildWhole() {
    QStringList arguments;
    QString params;
    for (int i = 0; i < 120; ++i) {
        arguments << u"Teil %1"_s.arg(i);
        params += u"\"Teil %1\" "_s.arg(i);
    }
    // Guards the test itself: the 120 pieces make 90 + 900 + 220 = 1210 characters, so shortening
    // the loop too far fails here.
    QVERIFY(params.size() > 511);
    ProcessInfo info;
    StartProcess(recorderCalled(u"recorder"_s), params, SW_SHOWNORMAL, true, info);
    QCOMPARE(recordedArguments(m_argvFile), arguments);
}

void TestProgramStart::testWaitReturnsAfterChildEnded() {
    // The delay makes the child outlast the start clearly; a StartProcess that did not wait would
    // return before the file is written.
    qputenv("ZADARUD_ARGV_DELAY_MS", "300");
    ProcessInfo info;
    StartProcess(recorderCalled(u"recorder"_s), u"fertig"_s, SW_SHOWNORMAL, true, info);
    // No waiting here: the child has written its file and is gone already.
    QCOMPARE(recordedArguments(m_argvFile), QStringList{u"fertig"_s});
    QVERIFY(info.ended);
    QVERIFY(processIsGone(info.processId));
}

// Without waiting, StartProcess returns while the child still runs, so ended is false. The child
// must nevertheless be collected later without any help from the caller, or it would remain as a
// zombie.
void TestProgramStart::testChildNotWaitedForIsReaped() {
    qputenv("ZADARUD_ARGV_DELAY_MS", "300");
    ProcessInfo info;
    StartProcess(recorderCalled(u"recorder"_s), u"später"_s, SW_SHOWNORMAL, false, info);
    QVERIFY(info.processId > 0);
    QVERIFY(!info.ended);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_argvFile), 10000);
    QCOMPARE(recordedArguments(m_argvFile), QStringList{u"später"_s});
    // QTRY keeps the event loop running while it polls, for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(processIsGone(info.processId), 10000);
}

// Each cause has its own error code: 2 when the program itself is missing, 3 when its folder is, 5
// without the execute right and 193 for a file that is no program. Rows with empty content create
// no file, so their permissions are not used.
void TestProgramStart::testStartFailureRaises_data() {
    QTest::addColumn<QString>("program"); // "<dir>/..." below the test folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<int>("code");
    // The owner may execute the file, so the last row fails because of its content and not for
    // lack of a right.
    const int executable = int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::newRow("missing program") << u"<dir>/nichtda"_s << QByteArray() << 0 << 2;
    QTest::newRow("missing program with blank") << u"<dir>/nicht da"_s << QByteArray() << 0 << 2;
    // Has no folder part, so it is not looked for below the test folder like the other rows.
    QTest::newRow("program not on PATH") << u"zadarud-gibt-es-nicht"_s << QByteArray() << 0 << 2;
    QTest::newRow("missing folder") << u"<dir>/fehlt/prog"_s << QByteArray() << 0 << 3;
    QTest::newRow("no execute right") << u"<dir>/daten.txt"_s << QByteArray("#!/bin/sh\n")
                                      << int(QFile::ReadOwner | QFile::WriteOwner) << 5;
    QTest::newRow("not a program")
        << u"<dir>/bild.png"_s << QByteArray("\x89PNG\r\n\x1a\n", 8) << executable << 193;
}

void TestProgramStart::testStartFailureRaises() {
    QFETCH(QString, program);
    QFETCH(QByteArray, content);
    QFETCH(int, permissions);
    QFETCH(int, code);
    program.replace(u"<dir>"_s, m_root);
    if (!content.isEmpty()) {
        QVERIFY(vxtest::writeFile(program, content));
        QVERIFY(QFile::setPermissions(program, QFile::Permissions(permissions)));
    }
    ProcessInfo info;
    // A value other than 0 beforehand, so that the last check proves that a failed start resets
    // it.
    info.processId = 4711;
    try {
        StartProcess(program, u"-a \"b c\""_s, SW_SHOWNORMAL, true, info);
        QFAIL("no exception");
    } catch (const EStartProcess& error) {
        // The exception carries the complete line, with the program quoted if needed: for "nicht
        // da" it reads "<dir>/nicht da" -a "b c", where <dir> is the test folder.
        const QString commandLine = startProcessCommandLine(program, u"-a \"b c\""_s);
        QCOMPARE(error.errorCode(), code);
        QCOMPARE(error.message(),
                 u"Fehler \"%1\" beim Ausführen von \"%2\""_s.arg(code).arg(commandLine));
        QCOMPARE(error.commandLine(), commandLine);
    }
    QCOMPARE(info.processId, 0);
}

// Which program a verb leads to: documents, folders and web addresses go to xdg-open, executable
// files are started themselves, and printing goes to lp.
void TestProgramStart::testShellExecuteStartsProgramForVerb_data() {
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("file"); // created below the test folder unless an address
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("program");       // "<f>": the file
    QTest::addColumn<QStringList>("arguments"); // "<f>": the file
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    // The length is given because the data contains zero bytes, at the first of which a plain
    // literal would end.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("open a document") << u"open"_s << u"Brief.txt"_s << QByteArray("Text") << u""_s
                                     << u"xdg-open"_s << QStringList{"<f>"};
    QTest::newRow("no verb opens") << u""_s << u"Brief.txt"_s << QByteArray("Text") << u""_s
                                   << u"xdg-open"_s << QStringList{"<f>"};
    QTest::newRow("verb in any case") << u"Open"_s << u"Brief.txt"_s << QByteArray("Text") << u""_s
                                      << u"xdg-open"_s << QStringList{"<f>"};
    QTest::newRow("open a folder") << u"open"_s << u"Ordner/"_s << QByteArray() << u""_s
                                   << u"xdg-open"_s << QStringList{"<f>"};
    // For a program the parameters are split into its arguments, so "b c" arrives as one without
    // its quotes.
    QTest::newRow("open a program with params")
        << u"open"_s << u"werkzeug.sh"_s << QByteArray("#!/bin/sh\nexit 0\n") << u"-a \"b c\""_s
        << u"<f>"_s << QStringList{"-a", "b c"};
    // Neither ends in a slash nor has content, so the test creates nothing and passes the address
    // on as it stands.
    QTest::newRow("open a web address")
        << u"open"_s << u"https://example.org/a?b=1"_s << QByteArray() << u""_s << u"xdg-open"_s
        << QStringList{u"https://example.org/a?b=1"_s};
    QTest::newRow("print PDF") << u"print"_s << u"Rechnung.pdf"_s << pdf << u""_s << u"lp"_s
                               << QStringList{"<f>"};
    QTest::newRow("print text") << u"print"_s << u"notiz.txt"_s << QByteArray("Text") << u""_s
                                << u"lp"_s << QStringList{"<f>"};
    QTest::newRow("print image") << u"print"_s << u"scan.png"_s << png << u""_s << u"lp"_s
                                 << QStringList{"<f>"};
    // Of the parameters only the first, the printer's name, is used; it follows -d as one argument
    // despite its blank. The driver and port names after it are dropped.
    QTest::newRow("print to a printer")
        << u"printto"_s << u"Rechnung.pdf"_s << pdf << u"\"Büro Drucker\" winspool Ne01:"_s
        << u"lp"_s << QStringList{"-d", u"Büro Drucker"_s, "<f>"};
}

void TestProgramStart::testShellExecuteStartsProgramForVerb() {
    QFETCH(QString, verb);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, params);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QString fileName = file;
    // A trailing slash marks a folder. The slash is cut off, so that the path passed in is the one
    // expected in the launch.
    if (file.endsWith('/')) {
        fileName = path(file.chopped(1));
        QVERIFY(QDir().mkpath(fileName));
    } else if (!content.isEmpty()) {
        fileName = path(file);
        QVERIFY(vxtest::writeFile(fileName, content));
        // Scripts need the execute right to count as programs rather than as documents.
        if (content.startsWith("#!"))
            QVERIFY(QFile::setPermissions(fileName,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    program.replace(u"<f>"_s, fileName);
    arguments.replaceInStrings(u"<f>"_s, fileName);
    SetLastError(ERROR_SUCCESS);
    // Only text files and folders get a default application. The PDF and image rows must print
    // without one, and the web address must open without one.
    const DefaultApplications defaults({u"text/plain"_s, u"inode/directory"_s});

    QVERIFY(ShellExecuteFile(verb, fileName, params, SW_SHOWNORMAL, true));

    // Exactly one launch: nothing is tried first and then replaced.
    QCOMPARE(m_launches.size(), 1);
    QCOMPARE(m_launches.first().program, program);
    QCOMPARE(m_launches.first().arguments, arguments);
    QVERIFY(scriptedUi().shown().isEmpty());
}

// With parameters the document does not go through xdg-open: the default application's own program
// is started, with the document where its entry has %f and the split parameters behind it.
void TestProgramStart::testShellExecuteDocumentWithParamsUsesItsProgram() {
    const vxtest::TestEnvironment& environment = vxtest::TestEnvironment::instance();
    const QString viewer = path(u"bin/vxviewer"_s);
    QVERIFY(vxtest::writeFile(viewer, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString desktopFile = environment.dataHome() + u"/applications/vxtest-viewer.desktop"_s;
    // Written by hand rather than through DefaultApplications, because the test needs an entry
    // whose command is the viewer just created.
    QVERIFY(
        vxtest::writeFile(desktopFile, "[Desktop Entry]\nType=Application\nName=Anzeige\nExec=" +
                                           QFile::encodeName(viewer) + " %f\n"));
    const QString mimeApps = environment.configHome() + u"/mimeapps.list"_s;
    QVERIFY(
        vxtest::writeFile(mimeApps, "[Default Applications]\ntext/plain=vxtest-viewer.desktop\n"));
    const QString document = path(u"Brief.txt"_s);
    QVERIFY(vxtest::writeFile(document, "Text"));

    const bool started = ShellExecuteFile(u"open"_s, document, u"-p \"Seite 2\""_s, SW_SHOW, true);
    // Both files are removed before the first check, since a failing one returns and would leave
    // the entry for later tests.
    QFile::remove(desktopFile);
    QFile::remove(mimeApps);

    QVERIFY(started);
    QCOMPARE(m_launches.size(), 1);
    QCOMPARE(m_launches.first().program, viewer);
    QCOMPARE(m_launches.first().arguments, QStringList({document, u"-p"_s, u"Seite 2"_s}));
}

// Document types name a Flatpak application by its desktop file id: "open"
// starts it as its entry says, the parameters in place of the field code.
void TestProgramStart::testShellExecuteStartsADesktopApplication() {
    const vxtest::TestEnvironment& environment = vxtest::TestEnvironment::instance();
    const QString desktopFile = environment.dataHome() + u"/applications/org.vxtest.App.desktop"_s;
    QVERIFY(vxtest::writeFile(desktopFile, "[Desktop Entry]\nType=Application\nName=Tabelle\n"
                                           "Exec=/usr/bin/flatpak run --command=tabelle "
                                           "org.vxtest.App @@u %U @@\n"));
    // The file is never created; its name is only passed through. The blank in it shows that the
    // quoted parameter stays one argument.
    const QString document = path(u"mein bericht.ods"_s);

    const bool started = ShellExecuteFile(u"open"_s, u"org.vxtest.App.desktop"_s,
                                          u"\""_s + document + u"\""_s, SW_SHOW, true);
    // Removed between the two calls, so that the second one looks for an entry that no longer
    // exists.
    QFile::remove(desktopFile);
    const bool missingStarted =
        ShellExecuteFile(u"open"_s, u"org.vxtest.App.desktop"_s, document, SW_SHOW, false);

    QVERIFY(started);
    QCOMPARE(m_launches.size(), 1);
    QCOMPARE(m_launches.first().program, u"/usr/bin/flatpak"_s);
    // The parameter takes the place of %U, while @@u and @@ are no field codes and stay in
    // position around it.
    QCOMPARE(m_launches.first().arguments,
             QStringList({u"run"_s, u"--command=tabelle"_s, u"org.vxtest.App"_s, u"@@u"_s, document,
                          u"@@"_s}));
    // An entry that is not installed is a program that is missing.
    QVERIFY(!missingStarted);
    QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Still the one launch of the first call: the missing entry was refused before the launcher
    // was asked.
    QCOMPARE(m_launches.size(), 1);
}

// Failures before and at the launch. 0 launches means that ShellExecuteFile gave up by itself, 1
// that the launcher was called and answered with the errno of the row.
void TestProgramStart::testShellExecuteFailure_data() {
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("file"); // below the test folder; created when content is given
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("launchError"); // errno the launcher answers
    QTest::addColumn<bool>("showError");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("launches");
    QTest::addColumn<QString>("defaultFor"); // the type with a default application
    const QByteArray docx("PK\x03\x04\x14\0\0\0", 8);
    QTest::newRow("print a type that needs its program")
        << u"print"_s << u"Vertrag.docx"_s << docx << 0 << true << 31 << 0 << u""_s;
    QTest::newRow("open a missing file")
        << u"open"_s << u"fehlt.txt"_s << QByteArray() << 0 << true << 2 << 0 << u""_s;
    QTest::newRow("print in a missing folder")
        << u"print"_s << u"fehlt/x.pdf"_s << QByteArray() << 0 << true << 3 << 0 << u""_s;
    // The same kind of failure reads differently by what was launched: a missing xdg-open gives
    // 31, as if no application were assigned, whereas a script that cannot start gives 5.
    QTest::newRow("no opener installed") << u"open"_s << u"Brief.txt"_s << QByteArray("Text")
                                         << ENOENT << true << 31 << 1 << u"text/plain"_s;
    QTest::newRow("program cannot start")
        << u"open"_s << u"werkzeug.sh"_s << QByteArray("#!/bin/sh\n") << EACCES << true << 5 << 1
        << u""_s;
    QTest::newRow("unknown verb") << u"bearbeiten"_s << u"Brief.txt"_s << QByteArray("Text") << 0
                                  << true << 31 << 0 << u""_s;
    QTest::newRow("without error box")
        << u"print"_s << u"Vertrag.docx"_s << docx << 0 << false << 31 << 0 << u""_s;
    // A default application exists, but for another type, so it must not be used for the text
    // file.
    QTest::newRow("no default application for the type")
        << u"open"_s << u"Brief.txt"_s << QByteArray("Text") << 0 << true << 31 << 0
        << u"image/png"_s;
    QTest::newRow("no default application, without error box")
        << u"open"_s << u"Brief.txt"_s << QByteArray("Text") << 0 << false << 31 << 0 << u""_s;
    // A folder needs a default application for its own type; the one for text files does not
    // count.
    QTest::newRow("no default application for a folder")
        << u"open"_s << u"Ordner/"_s << QByteArray() << 0 << true << 31 << 0 << u"text/plain"_s;
}

void TestProgramStart::testShellExecuteFailure() {
    QFETCH(QString, verb);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, launchError);
    QFETCH(bool, showError);
    QFETCH(int, code);
    QFETCH(int, launches);
    QFETCH(QString, defaultFor);
    const QString fileName = path(file);
    if (file.endsWith('/'))
        QVERIFY(QDir().mkpath(fileName));
    if (!content.isEmpty()) {
        QVERIFY(vxtest::writeFile(fileName, content));
        if (content.startsWith("#!"))
            QVERIFY(QFile::setPermissions(fileName,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    m_launchError = launchError;
    // An answer is queued only where a box is expected; the rows without one check further down
    // that none was shown.
    if (showError)
        scriptedUi().answerNext(mrOk);
    // Created even with an empty type, because it also hides the applications installed on the
    // machine, which could otherwise open the file.
    const DefaultApplications defaults(defaultFor.isEmpty() ? QStringList()
                                                            : QStringList{defaultFor});

    QVERIFY(!ShellExecuteFile(verb, fileName, QString(), SW_SHOWNORMAL, showError));

    // Read directly after the call, before other functions can change it.
    QCOMPARE(GetLastError(), code);
    QCOMPARE(m_launches.size(), launches);
    if (showError) {
        // The box shows the system's text for the very code that GetLastError returns, without
        // surrounding white space.
        QCOMPARE(scriptedUi().shownTexts(), QStringList{SystemErrorText(code).trimmed()});
        QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    } else {
        QVERIFY(scriptedUi().shown().isEmpty());
    }
}

// xdg-open reports only by its end: an error code, when the desktop started
// no program for the file, is logged and told once it has ended; a clean end
// says nothing.
void TestProgramStart::testFailedDesktopOpenerIsTold_data() {
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no program started") << 4;
    QTest::newRow("opened") << 0;
}

void TestProgramStart::testFailedDesktopOpenerIsTold() {
    QFETCH(int, exitCode);
    const QString bin = path(u"bin"_s);
    const QString marker = path(u"opener-ended"_s);
    // Takes the place of the real opener: it leaves a marker to show that it ran and ends with the
    // code of the row.
    QVERIFY(vxtest::writeFile(
        bin + u"/xdg-open"_s,
        u"#!/bin/sh\ntouch '%1'\nexit %2\n"_s.arg(marker).arg(exitCode).toUtf8()));
    QVERIFY(QFile::setPermissions(bin + u"/xdg-open"_s,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The test's folder comes first in the search path, so its xdg-open is found before an
    // installed one; the old path stays behind it because the script needs touch.
    vxtest::EnvironmentOverride searchPath("PATH", bin + u':' + qEnvironmentVariable("PATH"));
    const DefaultApplications defaults({u"text/plain"_s});
    const QString document = path(u"Brief.txt"_s);
    QVERIFY(vxtest::writeFile(document, "Text"));
    const QString logFolder = path(u"programm/"_s);
    QVERIFY(QDir().mkpath(logFolder));
    const QString programDir = program().ProgramDir;
    // Moved into the test folder so that an error log kept beside the program is written there.
    program().ProgramDir = logFolder;
    // This test needs a process that really runs and ends, so the recording launcher is taken out.
    setProgramLauncher({});
    // Restores on every way out: the early return for code 0, a failing check and the normal end.
    // Otherwise later tests would start real programs and use a folder that init deletes.
    const auto restore = qScopeGuard([this, programDir] {
        program().ProgramDir = programDir;
        setProgramLauncher([this](const QString& program, const QStringList& arguments) {
            m_launches.append({program, arguments});
            return m_launchError;
        });
    });
    if (exitCode != 0)
        scriptedUi().answerNext(mrOk);
    // True for both codes, because xdg-open itself could be started; how it ended becomes known
    // only later.
    QVERIFY(ShellExecuteFile(u"open"_s, document, QString(), SW_SHOWNORMAL, true));
    QTRY_VERIFY(QFileInfo::exists(marker));
    if (exitCode == 0) {
        // The absence of a box cannot be waited for, so the event loop gets 200 ms in which a
        // wrong one could appear.
        QTest::qWait(200);
        QVERIFY(scriptedUi().shown().isEmpty());
        return;
    }
    // The code 4 can be fixed in the text because the row with 0 has already returned.
    const QString text = u"\"%1\" konnte nicht geöffnet werden: Der Desktop hat kein Programm "
                         u"dafür gestartet (xdg-open endete mit dem Code 4)."_s.arg(document);
    // Polled, since the box opens only after the end of the process has been noticed, which may be
    // later than the marker.
    QTRY_COMPARE(scriptedUi().shownTexts(), QStringList{text});
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
    // The log has the same text as the box, with "Öffnen: " in front.
    QVERIFY(vxtest::fileText(ErrorLogFile()).contains(u"Öffnen: "_s + text));
}

VX_TEST_MAIN(TestProgramStart)
#include "tst_ProgramStart.moc"
