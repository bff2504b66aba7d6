/*
 * Exercises error logging and error reporting against real files. Each test gets a settings object
 * whose common files folder lies below the test root, calls WriteErrorLog or ReportError, and then
 * reads the log back to compare its text or bytes. Boxes and beeps are caught by the scripted user
 * interface and event log entries by a recording writer, so a test can tell which way a message
 * went. The program object is shared by the whole process, so tests that change its names or
 * folder put them back before they check anything.
 */
#include "foundation/program/BhCommon.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <thread>

using vxtest::fileText;
using vxtest::scriptedUi;

namespace {

// One call of the event log writer, kept as it arrived so that a test can compare source, text and
// type afterwards.
struct EventLogEntry {
    QString source;
    QString text;
    TEventType type;
};

// A settings object whose common files folder and error target the test chooses.
void useSettings(const QString& commonFilesPath, const QString& errorTarget = QString(),
                 const QString& adminText = QString()) {
    // A new object on every call: an error target or administrator text set by an earlier test is
    // empty again unless this call names it.
    auto settings = std::make_shared<TConfiguration>();
    settings->CommonFilesPath = commonFilesPath;
    settings->ShowErrorToFile = errorTarget;
    settings->ErrorMessage = adminText;
    program().SetConfiguration(settings);
}

// Splits at CR LF only, so a bare LF would stay inside its line and be noticed. A text that ends
// in CR LF yields one empty last element: "a\r\nb\r\n" gives "a", "b" and "".
QStringList logLines(const QString& file) {
    return fileText(file).split(QStringLiteral("\r\n"));
}

} // namespace

// QCOMPARE and QVERIFY return from the test function when they fail. Restoring shared state after
// them would be skipped, and the next test would run with the wrong names or folder.
class TestErrorLog : public QObject {
    Q_OBJECT

    QString m_common;
    // Filled by the writer that initTestCase installs and emptied by init, so its size counts the
    // events of the running test alone.
    QList<EventLogEntry> m_events;

private Q_SLOTS:
    // Runs once before the tests. The user globals have to be filled here, because the first test
    // already compares them with the system.
    void initTestCase() {
        program().InitializeUserGlobals();
        // Installed once for the whole class; from here on ReportError's event log entries land in
        // m_events.
        SetEventLogWriter([this](const QString& source, const QString& text, TEventType type) {
            m_events.append({source, text, type});
        });
    }

    // Qt Test calls this before each test function and each data row. The folder is named after
    // the function, not the row, so rows of one function share it together with the Error.log left
    // there by earlier rows.
    void init() {
        scriptedUi().clear();
        m_events.clear();
        m_common = vxtest::TestEnvironment::instance().root() + QStringLiteral("/common/") +
                   QTest::currentTestFunction() + QStringLiteral("/");
        // Without an existing common folder the log would go to the program folder instead, as
        // testMissingCommonFolderLogsBesideTheProgram shows.
        QDir().mkpath(m_common);
        useSettings(m_common);
    }

    // Asks the system's own tools for the expected names, so the test holds on whatever machine
    // and account it runs.
    void testUserGlobalsMatchTheSystem() {
        QCOMPARE(program().UserName, vxtest::runTool("id", {"-un"}));
        QCOMPARE(program().ComputerName, vxtest::runTool("hostname", {}));
        // A local account's domain is the computer.
        QCOMPARE(program().UserDomain, program().ComputerName);
        QCOMPARE(program().DomainUserName, program().ComputerName + "\\" + program().UserName);
        // File names are appended to ProgramDir without a separator, as in ProgramDir +
        // "Error.log", so the trailing slash is part of its contract.
        QVERIFY(program().ProgramDir.endsWith('/'));
        QVERIFY(QFileInfo::exists(program().ProgramDir + QCoreApplication::applicationName()));
    }

    // The time is left out only at exactly 00:00:00. One second later it appears again, which
    // keeps a rule such as "hour and minute are zero" from passing.
    void testUserStamp_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day") << QDateTime(QDate(2026, 12, 15), QTime(8, 41, 18))
                             << "[15.12.2026 08:41:18 benutzer1 an PC07]";
        QTest::newRow("midnight has no time")
            << QDateTime(QDate(2026, 1, 5), QTime(0, 0)) << "[05.01.2026 benutzer1 an PC07]";
        QTest::newRow("a second after midnight") << QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1))
                                                 << "[05.01.2026 00:00:01 benutzer1 an PC07]";
    }
    void testUserStamp() {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        // Fixed names make the expected stamp the same on every machine. The real ones return
        // before the comparison, which may leave the function.
        const QString user = program().UserName, computer = program().ComputerName;
        program().UserName = "benutzer1";
        program().ComputerName = "PC07";
        const QString stamp = UserStampAt(when);
        program().UserName = user;
        program().ComputerName = computer;
        QCOMPARE(stamp, expected);
    }

    void testLogLineIsStampedAndEnded() {
        WriteErrorLog("Datei fehlt");
        const QString text = fileText(m_common + "Error.log");
        // The time is optional in the pattern because an entry written exactly at midnight carries
        // the date alone. The anchors at both ends also prove that the file holds this one entry
        // and its CR LF.
        QVERIFY2(QRegularExpression(
                     R"(^\[\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)? .+ an .+\]: Datei fehlt\r\n$)")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    }

    // LF CR and CR LF each count as one break, a lone CR or LF as one too: "a\r\nb\rc" has two
    // breaks and becomes three lines. The four blanks keep a message line that starts with "["
    // from passing for an entry of its own.
    void testFurtherLinesAreIndented_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("LF CR") << "a\n\rb"
                               << "a\r\n    b";
        QTest::newRow("LF") << "a\nb"
                            << "a\r\n    b";
        QTest::newRow("CR LF and CR") << "a\r\nb\rc"
                                      << "a\r\n    b\r\n    c";
        QTest::newRow("forged entry") << "x\n[01.01.2026 admin an PC]: ok"
                                      << "x\r\n    [01.01.2026 admin an PC]: ok";
    }
    void testFurtherLinesAreIndented() {
        QFETCH(QString, message);
        QFETCH(QString, logged);
        WriteErrorLog(message);
        // Only the end of the file is compared, since the entries of earlier rows are still in
        // front of it.
        const QString text = fileText(m_common + "Error.log");
        QVERIFY2(text.endsWith("]: " + logged + "\r\n"), qPrintable(text));
    }

    void testMissingCommonFolderLogsBesideTheProgram() {
        const QString programDir = program().ProgramDir;
        // ProgramDir is moved below the test root so that the fallback log does not land beside
        // the real test program.
        program().ProgramDir = vxtest::TestEnvironment::instance().root() + "/program/";
        QDir().mkpath(program().ProgramDir);
        useSettings(m_common + "missing/");
        WriteErrorLog("beim Programm");
        const QString besideProgram = fileText(program().ProgramDir + "Error.log");
        program().ProgramDir = programDir;
        QVERIFY(besideProgram.contains("beim Programm"));
    }

    void testFormattedForms() {
        WriteErrorLogFmt(u"Die Datei \"%s\" wurde nicht gefunden.", {"a.doc"});
        // The answer is queued first because the box opens, and has to be answered, while
        // ReportErrorFmt is still running.
        scriptedUi().answerNext(mrOk);
        ReportErrorFmt(u"%d Datensätze bearbeitet", {12}, 4509);
        const QString text = fileText(m_common + "Error.log");
        QVERIFY(text.contains("]: Die Datei \"a.doc\" wurde nicht gefunden.\r\n"));
        QVERIFY(text.contains("]: 12 Datensätze bearbeitet\r\n"));
        QCOMPARE(scriptedUi().shown()[0].request.helpContext, 4509);
    }

    void testUnwritableLogOnlyBeeps() {
        // A plain file stands where the path needs a folder, so the log cannot be opened whatever
        // rights the user running the test has.
        vxtest::writeFile(m_common + "blocker", "file");
        WriteErrorLog("verloren", m_common + "blocker/Error.log");
        QCOMPARE(scriptedUi().beeps(), 1);
        QCOMPARE(scriptedUi().shown().size(), 0);
    }

    // Both threads append to the same Error.log without any lock of the test's own, so keeping the
    // entries apart is up to WriteErrorLog.
    void testWritersInTwoThreadsLoseNoLine() {
        constexpr int perThread = 400;
        auto writer = [](const QString& tag) {
            for (int i = 0; i < perThread; ++i)
                WriteErrorLog(QStringLiteral("%1 %2").arg(tag).arg(i));
        };
        std::thread first(writer, QStringLiteral("erster"));
        std::thread second(writer, QStringLiteral("zweiter"));
        first.join();
        second.join();
        QStringList lines = logLines(m_common + "Error.log");
        QCOMPARE(lines.takeLast(), QString()); // the last line end
        // 2 * 400 = 800 lines. A lost entry, or two entries run together without a line end,
        // lowers the count; an entry torn apart fails the pattern below.
        QCOMPARE(lines.size(), 2 * perThread);
        const QRegularExpression wellFormed(R"(^\[.+\]: (erster|zweiter) \d+$)");
        for (const QString& line : lines)
            QVERIFY2(wellFormed.match(line).hasMatch(), qPrintable(line));
    }

    // The bytes already in the log decide how the message is written: a new, ASCII or UTF-8 log
    // gets UTF-8, and one with bytes that are not valid UTF-8 gets Windows-1252, so that a file
    // never mixes the two.
    void testLogKeepsItsEncoding_data() {
        QTest::addColumn<QByteArray>("existing"); // the log before the entry; empty: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("appended"); // how the message reaches the file
        const QString message = QStringLiteral("Größe 5 € für Łódź");
        const QByteArray inUtf8 = message.toUtf8();
        // What Windows-1252 lacks becomes "?": "Łódź" is written as "?ód?", while "€" has the byte
        // 80. The literal is split after \xDF and \xF3 because a hex escape would otherwise
        // swallow the following "e" or "d" as a further digit.
        const QByteArray in1252 = "Gr\xF6\xDF"
                                  "e 5 \x80 f\xFCr ?\xF3"
                                  "d?";
        QTest::newRow("new log") << QByteArray() << message << inUtf8;
        QTest::newRow("UTF-8 log") << QByteArray("[x]: Gr\xC3\xB6\xC3\x9F"
                                                 "e\r\n")
                                   << message << inUtf8;
        QTest::newRow("UTF-8 log with BOM")
            << QByteArray("\xEF\xBB\xBF[x]: alt\r\n") << message << inUtf8;
        QTest::newRow("ASCII log") << QByteArray("[x]: alt\r\n") << message << inUtf8;
        QTest::newRow("Windows-1252 log") << QByteArray("[x]: Gr\xF6\xDF"
                                                        "e\r\n")
                                          << message << in1252;
        QTest::newRow("ASCII entry in a Windows-1252 log")
            << QByteArray("[x]: Gr\xF6\xDF"
                          "e\r\n")
            << QStringLiteral("plain") << QByteArray("plain");
    }
    void testLogKeepsItsEncoding() {
        QFETCH(QByteArray, existing);
        QFETCH(QString, message);
        QFETCH(QByteArray, appended);
        const QString log = m_common + "Error.log";
        QFile::remove(log); // the folder serves every row
        if (!existing.isEmpty())
            QVERIFY(vxtest::writeFile(log, existing));
        const QString userName = program().UserName;
        const QString computerName = program().ComputerName;
        // With both names fixed, everything behind the date and time is known and can be compared
        // byte for byte.
        program().UserName = QStringLiteral("anna");
        program().ComputerName = QStringLiteral("PC1");
        WriteErrorLog(message);
        program().UserName = userName;
        program().ComputerName = computerName;
        const QByteArray bytes = vxtest::fileContent(log);
        // The old content must still be there unchanged: choosing an encoding may not rewrite the
        // log.
        QVERIFY(bytes.startsWith(existing));
        const QByteArray entry = bytes.mid(existing.size());
        const QByteArray ending = QByteArray(" anna an PC1]: ") + appended + "\r\n";
        // The entry has to begin with "[" right after the old bytes, so neither a new log nor an
        // existing one gets a byte order mark in front of it.
        QVERIFY2(entry.startsWith('[') && entry.endsWith(ending), entry.constData());
    }

    void testNewLogSharesTheFoldersGroupWrite_data() {
        QTest::addColumn<bool>("groupWritableFolder");
        QTest::newRow("group-writable folder") << true;
        QTest::newRow("private folder") << false;
    }
    void testNewLogSharesTheFoldersGroupWrite() {
        QFETCH(bool, groupWritableFolder);
        // With this mask a newly created file has no group write bit, so the bit can only be there
        // if WriteErrorLog sets it from the folder's mode.
        const vxtest::UmaskOverride umask(022);
        QVERIFY(vxtest::setFileMode(m_common, groupWritableFolder ? 02775 : 0755));
        QFile::remove(m_common + "Error.log"); // the folder serves every row
        WriteErrorLog("erste Zeile");
        // Masking with 0060 compares group read and write only: 0060 in the shared folder, 0040 in
        // the private one.
        QCOMPARE(vxtest::fileMode(m_common + "Error.log") & 0060,
                 groupWritableFolder ? 0060u : 0040u);
    }

    // A help context other than 0 adds the Help button; 0 leaves OK alone.
    void testReportErrorShowsBoxWithAdministratorText_data() {
        QTest::addColumn<int>("helpContext");
        QTest::addColumn<int>("buttons");
        QTest::newRow("no help") << 0 << int(mbOK);
        QTest::newRow("help") << 4509 << int(mbOK | mbHelp);
    }
    void testReportErrorShowsBoxWithAdministratorText() {
        QFETCH(int, helpContext);
        QFETCH(int, buttons);
        useSettings(m_common, QString(), "Bitte den Administrator anrufen.");
        scriptedUi().answerNext(mrOk);
        ReportError("a\n\rb", helpContext);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown()[0].request;
        QCOMPARE(box.type, mtError);
        // The box gets the message with its breaks as passed, then a CR and the administrator's
        // text. The log holds the same message with normalised breaks and indentation, without
        // that text.
        QCOMPARE(box.text, QString("a\n\rb\rBitte den Administrator anrufen."));
        QCOMPARE(int(box.buttons), buttons);
        QCOMPARE(box.helpContext, helpContext);
        QVERIFY(fileText(m_common + "Error.log").contains("a\r\n    b"));
    }

    // Errors of worker threads end in boxes on the GUI thread, one after the other.
    void testReportErrorFromWorkerThreadsShowsBoxesOnGuiThread() {
        // One answer for each of the two boxes.
        scriptedUi().answerNext(mrOk);
        scriptedUi().answerNext(mrOk);
        std::unique_ptr<QThread> first(QThread::create([] { ReportError("erster Fehler"); }));
        std::unique_ptr<QThread> second(QThread::create([] { ReportError("zweiter Fehler"); }));
        first->start();
        second->start();
        // The workers wait for their boxes, which this thread shows meanwhile.
        const bool finished =
            QTest::qWaitFor([&] { return first->isFinished() && second->isFinished(); }, 10000);
        if (!finished) {
            (void)first.release(); // blocked: destroying a running thread would abort
            (void)second.release();
            QFAIL("the workers did not get their answers");
        }
        // Which worker gets its box first is not fixed, so the texts are sorted before the
        // comparison.
        QStringList texts = scriptedUi().shownTexts();
        texts.sort();
        QCOMPARE(texts, (QStringList{"erster Fehler\r", "zweiter Fehler\r"}));
        // Compared as a count: the workers' QThreads are gone.
        QThread* gui = QCoreApplication::instance()->thread();
        // Both calls must have come from the GUI thread although ReportError ran in the workers.
        QCOMPARE(scriptedUi().callThreads().count(gui), 2);
        const QString log = fileText(m_common + "Error.log");
        QVERIFY(log.contains("]: erster Fehler\r\n"));
        QVERIFY(log.contains("]: zweiter Fehler\r\n"));
    }

    // The CR that separates the message from the administrator's text stays even when that text is
    // empty.
    void testReportErrorWithoutAdministratorTextKeepsTheLineBreak() {
        scriptedUi().answerNext(mrOk);
        ReportError("Fehler");
        QCOMPARE(scriptedUi().shown()[0].request.text, QString("Fehler\r"));
    }

    // The target's name is recognised in any case.
    void testReportErrorToEventLog_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("as written") << "EventLog";
        QTest::newRow("lower case") << "eventlog";
    }
    void testReportErrorToEventLog() {
        QFETCH(QString, target);
        useSettings(m_common, target);
        ReportError("Ereignis");
        // An event log target replaces the box with a single beep, so no answer is queued here.
        QCOMPARE(scriptedUi().shown().size(), 0);
        QCOMPARE(scriptedUi().beeps(), 1);
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events[0].source, program().FullProgramName);
        QCOMPARE(m_events[0].text, QString("Ereignis"));
        QCOMPARE(m_events[0].type, etError);
    }

    // A target that is a path gets the message in addition to the default log, not in place of it,
    // and no box opens.
    void testReportErrorToFile() {
        const QString target = m_common + "unattended.log";
        useSettings(m_common, target);
        ReportError("unbeaufsichtigt");
        QCOMPARE(scriptedUi().shown().size(), 0);
        QVERIFY(fileText(target).contains("]: unbeaufsichtigt\r\n"));
        QVERIFY(fileText(m_common + "Error.log").contains("]: unbeaufsichtigt\r\n"));
    }

    void testFailingErrorTargetIsReportedInTheDefaultLog() {
        vxtest::writeFile(m_common + "blocker", "file");
        useSettings(m_common, m_common + "blocker/target.log");
        ReportError("Nachricht");
        QCOMPARE(scriptedUi().shown().size(), 0);
        // When the target cannot be written, the default log gets a heading with the message as
        // its second line, hence the CR LF and four blanks before "Nachricht".
        QVERIFY(
            fileText(m_common + "Error.log")
                .contains("]: ShowErrorToFile fehlgeschlagen für Meldung:\r\n    Nachricht\r\n"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it; without that the program does not link.
VX_TEST_MAIN(TestErrorLog)
#include "tst_ErrorLog.moc"
