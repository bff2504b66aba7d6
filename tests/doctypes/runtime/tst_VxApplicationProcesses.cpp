/*
 * Runs document commands through m_app->Execute and checks their effects: the child's arguments
 * and folder, monitor lines, message boxes and the state left in the macro engine. For each test
 * row init builds a runtime and an empty work folder and posts a document of the type Akte, to
 * which runCommand adds the command. A command line goes from a CommandRow to a copied recorder,
 * whose output file, named in ZADARUD_ARGV_FILE, recordedArguments reads back. A macro goes from a
 * list of lines to the engine, where probe notes its argument in m_probes. Answers to boxes are
 * queued in scriptedUi before the command runs.
 */
#include "RuntimeFixture.h"
#include "foundation/program/VxMessages.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using vxtest::CommandRow;
using vxtest::scriptedUi;

namespace {

// The blanks and the dashes make splitting visible: if the expanded field were cut into words, the
// child would get "1", "2" and "--x" instead of one argument.
const QString DocName = u"1 2 --x"_s;

// Arguments that the recording child wrote, each ended by a zero byte.
QStringList recordedArguments(const QString& file) {
    QStringList arguments;
    const QByteArray content = vxtest::fileContent(file);
    for (const QByteArray& argument : content.split('\0'))
        arguments << QString::fromUtf8(argument);
    // Splitting at terminators yields one piece too many: "a", zero, "b", zero gives "a", "b" and
    // an empty piece. Empty content also gives one empty piece, so the list is never empty here
    // and the result is then no arguments.
    arguments.removeLast(); // after the last terminator
    return arguments;
}

// Joins with CR LF between the lines and none after the last, so the macro has exactly as many
// lines as the list.
QString macroText(const QStringList& lines) {
    return lines.join(u"\r\n"_s);
}

} // namespace

// Command lines of document types as real processes (the recording child
// ArgvRecorder), and command macros on an engine with a few commands of the
// test's own.
class TestVxApplicationProcesses : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    QString m_ownFolder;  // the test's current folder
    QString m_work;       // fresh for every test
    QString m_docFile;    // the current document's file, on disk
    QStringList m_probes; // what {probe:...} and {setprivate} saw, in order

    QString path(const QString& relative) const { return m_work + u'/' + relative; }
    // Puts a copy of the recorder at a place the test chooses, so that the folder and name of the
    // program are part of the test. A failed copy aborts the whole run, because QVERIFY cannot be
    // used in a function that returns a value.
    QString recorderIn(const QString& relative) {
        const QString program = path(relative);
        if (!vxtest::copyProgram(QStringLiteral(VX_ARGV_RECORDER), program))
            qFatal("cannot copy the recorder to %s", qPrintable(program));
        return program;
    }
    // The command "bearbeiten" of the type as row, run on the document.
    void runCommand(const CommandRow& row) {
        // The command is added to the type Akte, so the document that init posted must still be
        // the current one. A test with a document of another type has to add its command itself.
        addCommand(u"Akte"_s, u"bearbeiten"_s, row);
        m_app->Execute(u"bearbeiten"_s, false);
    }
    // Waiting for the program is the default here, because the tests read the argument file right
    // after Execute returns. A test that switches termWait off has to wait for the file on its
    // own.
    CommandRow commandLine(const QString& program, const QString& params = {}) {
        CommandRow row;
        row.defaultCmd = false;
        row.applExe = program;
        row.params = params;
        row.termWait = true;
        return row;
    }
    CommandRow commandMacro(const QStringList& lines) {
        CommandRow row;
        row.defaultCmd = false;
        row.execMacro = true;
        row.macro = macroText(lines);
        return row;
    }
    // The expected text of an error box: the message, a single CR and then the administrator text,
    // with no line feed between them.
    QString errorBoxText(const QString& message) const {
        return message + u'\r' + AdministratorText();
    }

private Q_SLOTS:
    void initTestCase() {
        openDatabase();
        // Where a child without a folder of its own runs and writes.
        m_ownFolder = m_dir.filePath(u"eigen"_s);
        QVERIFY(QDir().mkpath(m_ownFolder));
        // The current folder belongs to the whole process and stays set for all tests, which lets
        // a test tell a child that inherits it from one that gets the program's folder.
        QVERIFY(QDir::setCurrent(m_ownFolder));
    }
    void init() {
        setUpRuntime();
        m_runPrograms = true;
        m_work = m_dir.filePath(u"work"_s);
        QDir(m_work).removeRecursively();
        QVERIFY(QDir().mkpath(m_work));
        // This folder outlives the single test, unlike m_work. An argument file left by a child
        // that ran here would make a later check for its absence fail.
        QFile::remove(m_ownFolder + u"/argv"_s);
        program().ProgramTempPath = path(u"tmp/"_s);
        // An absolute path, so the child writes into m_work wherever it runs. Setting it for each
        // test also undoes the relative name that testChildRunsInProgramFolder puts in its place.
        qputenv("ZADARUD_ARGV_FILE", QFile::encodeName(path(u"argv"_s)));
        qunsetenv("ZADARUD_ARGV_DELAY_MS");

        addType(u"Akte"_s, u"pdf"_s, u"D"_s);
        // Every character here would mean something to a shell.
        m_docFile = path(u"Akten/a b \"c\" $(x);y.pdf"_s);
        QVERIFY(vxtest::writeFile(m_docFile, "%PDF-1.4\n"));
        postDocument(u"Akte"_s, m_docFile, DocName);

        m_probes.clear();
        // Notes its argument and returns an empty result, so a macro line made of this command
        // alone expands to nothing.
        m_engine->RegisterCommand(u"probe"_s, {[this](MacroEngine&, const MacroArgs& args) {
                                                   m_probes << args.ArgText();
                                                   return MacroResult{};
                                               },
                                               MacroCommandKind::Effect});
        // Sets both pieces of state that must not outlive the macro. The entry in m_probes proves
        // that the command ran, without which the later checks for empty state would hold for
        // nothing.
        m_engine->RegisterCommand(u"setprivate"_s, {[this](MacroEngine& engine, const MacroArgs&) {
                                                        engine.MacroPrivateVars =
                                                            QStringList{u"Kunde=Müller"_s};
                                                        engine.DdeExeParam = u"/dde"_s;
                                                        m_probes << u"setprivate"_s;
                                                        return MacroResult{};
                                                    },
                                                    MacroCommandKind::Effect});
        // Throws from inside a command, which ends the macro by the interpreter's error path.
        m_engine->RegisterCommand(u"failhere"_s,
                                  {[](MacroEngine&, const MacroArgs&) -> MacroResult {
                                       throw EMacroError(u"Datei gesperrt"_s);
                                   },
                                   MacroCommandKind::Effect});
    }
    void cleanup() {
        // Resets stand here and not at the end of the tests, because a failed QCOMPARE leaves the
        // test function at once while cleanup still runs.
        program().DeveloperModeActive = false;
        program().ProgramTempPath.clear();
        qunsetenv("ZADARUD_ARGV_DELAY_MS");
        tearDownRuntime();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- Command lines

    void testFileAndParamWordsAreArguments_data() {
        QTest::addColumn<bool>("fileAsParam");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("arguments"); // "<file>" is the document's file
        QTest::newRow("field with blanks is one argument")
            << true << u"{Doc:Name}"_s << QStringList{u"<file>"_s, DocName};
        QTest::newRow("quoted item")
            << true << u"-n \"{Doc:Name}\""_s << QStringList{u"<file>"_s, u"-n"_s, DocName};
        // Inside quotes a doubled quote stands for one quote, so the second word becomes: Bericht
        // "neu" 2024. The two blanks after it separate words without adding an empty one, and
        // quotes within a word only protect the blank: x"y z" becomes xy z.
        QTest::newRow("quoted words, doubled quote")
            << true << u"-t \"Bericht \"\"neu\"\" 2024\"  x\"y z\""_s
            << QStringList{u"<file>"_s, u"-t"_s, u"Bericht \"neu\" 2024"_s, u"xy z"_s};
        // The empty field and the empty pair of quotes both vanish, so the child sees three
        // arguments and no empty ones.
        QTest::newRow("words expanding to nothing are left out")
            << true << u"-a {Doc:Project} \"\" -b"_s << QStringList{u"<file>"_s, u"-a"_s, u"-b"_s};
        QTest::newRow("without the file") << false << u"{Doc:Name}"_s << QStringList{DocName};
        QTest::newRow("the file alone") << true << QString() << QStringList{u"<file>"_s};
    }
    void testFileAndParamWordsAreArguments() {
        QFETCH(bool, fileAsParam);
        QFETCH(QString, params);
        QFETCH(QStringList, arguments);
        // The data function runs before init has set m_docFile for the row, so the table holds a
        // placeholder that is filled in here.
        arguments.replaceInStrings(u"<file>"_s, m_docFile);
        // The blank in the folder name checks that the program's path is taken whole and not cut
        // at the blank.
        CommandRow row = commandLine(recorderIn(u"Mein Programm/recorder"_s), params);
        row.fileAsParam = fileAsParam;
        runCommand(row);
        QCOMPARE(recordedArguments(path(u"argv"_s)), arguments);
        QVERIFY(!m_engine->MacroAppRunning);
        QCOMPARE(m_monitor.mid(m_monitor.size() - 2),
                 (QStringList{u"Ausführung beendet"_s, QString(34, u'=')}));
    }

    void testChildRunsInProgramFolder_data() {
        QTest::addColumn<bool>("changeDir");
        QTest::addColumn<QString>("childFolder"); // "<own>" is the test's current folder
        QTest::newRow("CHANGEDIR: the program's folder") << true << u"Programm"_s;
        QTest::newRow("without: our folder") << false << u"<own>"_s;
    }
    void testChildRunsInProgramFolder() {
        QFETCH(bool, changeDir);
        QFETCH(QString, childFolder);
        childFolder = childFolder == u"<own>" ? m_ownFolder : path(childFolder);
        // A relative name: the child writes where it runs.
        qputenv("ZADARUD_ARGV_FILE", "argv");
        CommandRow row = commandLine(recorderIn(u"Programm/recorder"_s));
        row.changeDir = changeDir;
        runCommand(row);
        // The place of the file shows where the child ran. The document's file is its sole
        // argument though the test leaves fileAsParam alone, so passing the file is the default of
        // a CommandRow.
        QCOMPARE(recordedArguments(childFolder + u"/argv"_s), QStringList{m_docFile});
        // Changing the folder may affect the child alone; our own current folder has to be the
        // same as before.
        QCOMPARE(QDir::currentPath(), m_ownFolder);
        const QString otherFolder = changeDir ? m_ownFolder : path(u"Programm"_s);
        QVERIFY(!QFileInfo::exists(otherFolder + u"/argv"_s));
    }

    void testTermWaitWaitsForTheProgram_data() {
        QTest::addColumn<bool>("termWait");
        QTest::newRow("TERMWAIT") << true;
        QTest::newRow("without") << false;
    }
    void testTermWaitWaitsForTheProgram() {
        QFETCH(bool, termWait);
        // Keeps the recorder busy for 300 ms, long enough to tell a call that waits from one that
        // returns at once.
        qputenv("ZADARUD_ARGV_DELAY_MS", "300");
        CommandRow row = commandLine(recorderIn(u"recorder"_s));
        row.termWait = termWait;
        runCommand(row);
        const QString argv = path(u"argv"_s);
        // Must follow runCommand directly: with TERMWAIT the file is already there, without it the
        // child is still in its delay.
        QCOMPARE(QFileInfo::exists(argv), termWait);
        // Lets the child that was not waited for finish, for at most 10 seconds, before its
        // arguments are compared and the next test clears the folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(argv), 10000);
        QCOMPARE(recordedArguments(argv), QStringList{m_docFile});
    }

    void testMissingProgramShowsError_data() {
        QTest::addColumn<QString>("program"); // below the test folder
        QTest::addColumn<QString>("text");    // the start error before the program's path
        QTest::newRow("missing program") << u"prog-fehlt"_s << u"Anwendung nicht vorhanden: "_s;
        // Here the program is missing too, but the missing folder is what gets reported.
        QTest::newRow("missing folder")
            << u"fehlt/prog"_s << u"Verzeichnis der Anwendung nicht vorhanden: "_s;
    }
    void testMissingProgramShowsError() {
        QFETCH(QString, program);
        QFETCH(QString, text);
        // An extension that no program of the machine opens, so that none
        // stands in for the missing one.
        addType(u"Fremd"_s, u"vxfremd"_s, u"D"_s);
        postDocument(u"Fremd"_s, path(u"Akten/Liste.vxfremd"_s));
        const QString missing = path(program);
        addCommand(u"Fremd"_s, u"bearbeiten"_s, commandLine(missing));
        // Queued before Execute, since the box appears and needs its answer while that call is
        // still running.
        scriptedUi().answerNext(mrOk);
        m_app->Execute(u"bearbeiten"_s, false);
        const auto& shown = scriptedUi().shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).request.type, mtError);
        QCOMPARE(shown.at(0).request.text, errorBoxText(text + missing));
        QVERIFY(!QFileInfo::exists(path(u"argv"_s)));
        // A failed start has to end like a finished program: the running flag is cleared and the
        // same two closing lines are in the monitor.
        QVERIFY(!m_engine->MacroAppRunning);
        QCOMPARE(m_monitor.mid(m_monitor.size() - 2),
                 (QStringList{u"Ausführung beendet"_s, QString(34, u'=')}));
    }

    // ---- Command macros

    void testExitStopsTheMacro() {
        // The third line would add "3" to m_probes if the macro went on after exit. The closing
        // monitor line is still written.
        runCommand(commandMacro({u"{probe:1}"_s, u"{exit}"_s, u"{probe:3}"_s}));
        QCOMPARE(m_probes, QStringList{u"1"_s});
        QCOMPARE(m_monitor.last(), u"Makro abgearbeitet"_s);
        QVERIFY(m_monitor.contains(QString(31, u'-')));
        QVERIFY(m_starts.isEmpty());
        QVERIFY(m_shellCalls.isEmpty());
    }

    void testPrivateStateLivesForOneMacro_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QString>("error"); // the interpreter error box, or empty
        QTest::newRow("to the end") << QStringList{u"{setprivate}"_s, u"{probe:2}"_s}
                                    << QStringList{u"setprivate"_s, u"2"_s} << QString();
        QTest::newRow("ended by exit")
            << QStringList{u"{setprivate}"_s, u"{exit}"_s, u"{probe:3}"_s}
            << QStringList{u"setprivate"_s} << QString();
        // The box names the failing command in its braces and then, after CR LF, the message of
        // the exception thrown by failhere. The third line is not run.
        QTest::newRow("ended by an interpreter error")
            << QStringList{u"{setprivate}"_s, u"{failhere}"_s, u"{probe:3}"_s}
            << QStringList{u"setprivate"_s}
            << u"Interpreterfehler bei Makro-Variable \"{failhere}\": \r\nDatei gesperrt"_s;
    }
    void testPrivateStateLivesForOneMacro() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, probes);
        QFETCH(QString, error);
        if (!error.isEmpty())
            scriptedUi().answerNext(mrOk);
        runCommand(commandMacro(lines));
        QCOMPARE(m_probes, probes);
        // The variables have to be absent, not merely an empty list, whichever of the three ways
        // ended the macro.
        QVERIFY(!m_engine->MacroPrivateVars.has_value());
        QVERIFY(m_engine->DdeExeParam.isEmpty());
        QCOMPARE(m_monitor.last(), u"Makro abgearbeitet"_s);
        const auto& shown = scriptedUi().shown();
        QCOMPARE(shown.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) {
            QCOMPARE(shown.at(0).request.text, errorBoxText(error));
            QCOMPARE(shown.at(0).request.helpContext, 20201);
        }
    }

    void testStepModeAsksForEachLine() {
        m_engine->MacroStepMode = true;
        // The replies are used up in order, one for each line: the first line is replaced, the
        // second cancelled, the third confirmed as it stands. Cancelling skips that line alone, so
        // m_probes ends as "eins" and "3".
        scriptedUi().answerNextText(u"{probe:eins}"_s);
        scriptedUi().cancelNextText();
        scriptedUi().answerNextText(u"{probe:3}"_s);
        const QStringList lines{u"{probe:1}"_s, u"{probe:2}"_s, u"{probe:3}"_s};
        runCommand(commandMacro(lines));
        QCOMPARE(m_probes, (QStringList{u"eins"_s, u"3"_s}));
        const auto& requests = scriptedUi().textRequests();
        QCOMPARE(requests.size(), 3);
        for (qsizetype i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).caption, u"Makro-Eingabeaufforderung"_s);
            QCOMPARE(requests.at(i).prompt, u"Zeile"_s);
            // The prompt offers the line as written in the macro, so replacing one line does not
            // alter the next.
            QCOMPARE(requests.at(i).text, lines.at(i));
        }
        QCOMPARE(m_monitor.last(), u"Makro abgearbeitet"_s);
    }

    void testDeveloperModeShowsLineWithResult() {
        program().DeveloperModeActive = true;
        scriptedUi().answerNext(mrOk);
        // Lines that expand to nothing show no box. In the second one the probe expands to nothing
        // but the brackets remain, so "[]" is shown, with the number 1 because lines count from
        // zero.
        runCommand(commandMacro({u"{probe:1}"_s, u"[{probe:2}]"_s, u"{probe:3}"_s}));
        QCOMPARE(m_probes, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(
            scriptedUi().shownTexts(),
            QStringList{
                u"Entwickler: Zeile 1 des Makros ist nach ConvertCmdString nicht leer:\r[]"_s});
    }

    void testMacroIsPreparedFirst() {
        // Comment lines, indented ones too, and the block under the false condition must be gone
        // before commands run; otherwise their probes would show up in m_probes. The blank line
        // does no harm, and just "ja" and "Ende" are left.
        runCommand(commandMacro({u"# {probe:Kommentar}"_s, u"{if:true}"_s, u"{probe:ja}"_s,
                                 u"{endif}"_s, u"  # {probe:eingerückt}"_s, u"{if:false}"_s,
                                 u"{probe:nein}"_s, u"{endif}"_s, u""_s, u"{probe:Ende}"_s}));
        QCOMPARE(m_probes, (QStringList{u"ja"_s, u"Ende"_s}));
        QCOMPARE(m_monitor.last(), u"Makro abgearbeitet"_s);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included after it.
VX_TEST_MAIN(TestVxApplicationProcesses)
#include "tst_VxApplicationProcesses.moc"
