/*
 * Runs TVxApplication against a real archive and type database and checks which recorder it
 * reached and what it wrote to protocol and monitor. For each row init builds the fixture's
 * runtime, builds it again on a RegisteringTypes, adds the type Brief and posts one document that
 * stays current. A test then changes rows, calls the application and reads the recorders. m_docId
 * and m_protocolMark belong together: a test that posts its own document and then compares
 * newProtocol() must set both. Dialogs have to be announced with expectBox before the call, since
 * cleanup fails on unexpected ones.
 */
#include "RuntimeFixture.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/VxMessages.h"
#include "tests/support/VxTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using vxtest::scriptedUi;

namespace {

// The monitor lines are compared as whole strings, so the lengths count: 34 equals signs around a
// run and 31 hyphens for a macro.
const QString RunSeparator = QString(34, u'=');
const QString MacroSeparator = QString(31, u'-');

// The type database whose automatic registration stands in for the user's
// answer: with register set it registers the type as asked, else it refuses.
class RegisteringTypes : public TApplDatabase {
public:
    // A refusal is the default; testTypeCheck sets this through m_registering before it runs the
    // command.
    bool registerType = false;
    QStringList calls; // "<file>|<ask>|<name>"

    bool AutoRegistFileDocType(const QString& FileName, bool Ask,
                               const QString& ApplName) override {
        // Recorded before the decision, so a refused request shows up too. The flag is written as
        // 1 or 0, which is why the expected text contains |1|.
        calls.append(QStringLiteral("%1|%2|%3").arg(FileName).arg(Ask).arg(ApplName));
        if (!registerType)
            return false;
        VxDataSet& appl = *TableAppl();
        appl.Append();
        appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(ApplName);
        // The suffix is stored in lower case and without the dot: skizze.vxs gives vxs.
        appl.FieldByName(QStringLiteral("FILEEXT"))
            .SetAsString(QFileInfo(FileName).suffix().toLower());
        appl.Post();
        // Locating the type after the post makes the new row the current one, and the result tells
        // the caller whether it is really there.
        return LocateApplName(ApplName);
    }
};

// A message as ReportError shows it.
QString reported(const QString& message) {
    // The carriage return between the message and the administrator's text is part of what the
    // dialogs are compared with.
    return message + u'\r' + AdministratorText();
}

QDateTime storedDateTime(const QVariant& value) {
    // A null column gives an invalid QDateTime. Otherwise the value may arrive as a date and time
    // or as text, and text goes through the database layer's own conversion.
    if (value.isNull())
        return {};
    return value.typeId() == QMetaType::QDateTime
               ? value.toDateTime()
               : DbConnection::dateTimeFromText(value.toString());
}

} // namespace

// The runtime of document types on a real archive and type database (SQLite):
// which command runs how, the protocol it writes, the type check, the kinds of
// documents, read-only copies, previews, import and export, and the event
// commands. The shell, the process starter and the views record what they are
// asked; nothing is really started.
class TestVxApplication : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    RegisteringTypes* m_registering = nullptr;
    // Counted up in init and put into folder names such as docs3 and tmp3, so that the files of
    // one data row do not mix with those of another.
    int m_run = 0;
    QString m_tempPath; // the program's temporary folder of this test
    QString m_file;     // the current document's file, with a blank in its name
    QString m_program;  // an existing file standing for a program
    int m_docId = 0;
    qsizetype m_protocolMark = 0;

    // The type database is a RegisteringTypes from the start: the archive,
    // the engine and the runtime are made again on it, with the recorders.
    void useRegisteringTypes() {
        // Copies, because the application that holds these functions is destroyed below. They
        // refer to the fixture and not to the application, so they can be handed to the new one.
        const auto shell = m_app->ShellExecute;
        const auto start = m_app->StartProgram;
        // Taken down from the user to the used: first the application is withdrawn as the current
        // one, then it goes, then the archive, and last the type database it was built on.
        SetCurrApplication(nullptr);
        m_app.reset();
        m_archive.reset();
        // The name has to be read before the reset, as the new object opens the same database
        // file.
        const QString file = m_types->DatabaseName();
        m_types.reset();
        auto types = std::make_unique<RegisteringTypes>();
        types->SetDatabaseName(file);
        types->Open();
        // A plain pointer to the object that m_types owns from the next line on; it gives access
        // to registerType and calls, which the base class lacks. cleanup clears it before the
        // object is destroyed.
        m_registering = types.get();
        m_types = std::move(types);
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        // The engine is the one object kept, and its list still points to the destroyed archive
        // and types until it is replaced here.
        m_engine->Databases = {m_archive.get(), m_types.get()};
        m_app = std::make_unique<TVxApplication>(m_types.get(), m_archive.get(), *m_engine);
        m_app->ShellExecute = shell;
        m_app->StartProgram = start;
        SetCurrApplication(m_app.get());
    }

    void deleteCommand(const QString& applName, const QString& cmdName) {
        // The command is looked up within the current type, so the type must be located first. A
        // failing QVERIFY leaves only this helper; the calling test goes on, marked as failed.
        QVERIFY(m_types->LocateApplName(applName));
        if (m_types->LocateApplCmd(cmdName))
            m_types->TableApplCmd()->Delete();
    }
    vxtest::CommandRow commandLine(const QString& params = {}) {
        vxtest::CommandRow row;
        row.defaultCmd = false;
        // APPLEXE may list several programs separated by commas. The first path here does not
        // exist, so a start with m_program proves that the search went on to the second entry.
        row.applExe = QStringLiteral("/nicht/vorhanden/prog,") + m_program;
        row.fileAsParam = false;
        row.params = params;
        return row;
    }
    void setPreview(const QString& applName, const QString& letter, const QString& exe = {}) {
        // SetApplFieldValue takes no type name and writes to the current type, hence the look-up
        // before it.
        QVERIFY(m_types->LocateApplName(applName));
        m_types->SetApplFieldValue(QStringLiteral("DOCPREVIEW"), letter);
        m_types->SetApplFieldValue(QStringLiteral("DOCPREVIEWEXE"), exe);
    }
    void addVersion(int docId, int version, const QString& fileName) {
        // The row goes straight into the table, past the archive's data sets, so the versions have
        // to be selected again below before the archive can find it.
        m_db->execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME) "
                                     "VALUES (?, ?, ?, ?)"),
                      {docId, version, QStringLiteral("Version %1").arg(version), fileName});
        // as the versions list of the document does
        m_archive->SelectDocVersions(docId);
    }
    // The protocol rows of the current document written since the mark.
    QStringList newProtocol() { return protocol(m_docId).mid(m_protocolMark); }
    void expectBox(TModalResult answer = mrOk) { scriptedUi().answerNext(answer); }
    void checkRunStart(const QString& file, const QString& cmd) {
        // The size is checked first because at() must not be called beyond the end; on failure the
        // whole monitor text is printed.
        QVERIFY2(m_monitor.size() >= 2, qPrintable(m_monitor.join(u'\n')));
        QCOMPARE(m_monitor.at(0), RunSeparator);
        QCOMPARE(m_monitor.at(1), QStringLiteral("Ausführung: %1, Befehl: %2").arg(file, cmd));
    }
    // showCmd -1: the row's own, not checked.
    void checkShellCall(const QString& verb, const QString& file, int showCmd = -1) {
        // Exactly one call is demanded, so a test that runs several commands has to clear
        // m_shellCalls in between.
        QCOMPARE(m_shellCalls.size(), 1);
        QCOMPARE(m_shellCalls.at(0).verb, verb);
        QCOMPARE(m_shellCalls.at(0).file, file);
        // The document travels as the file of the call and not as a parameter.
        QCOMPARE(m_shellCalls.at(0).params, QString());
        if (showCmd >= 0)
            QCOMPARE(m_shellCalls.at(0).showCmd, showCmd);
        QVERIFY(m_shellCalls.at(0).showError);
    }
    void setEditDate(const QDateTime& stamp) {
        // Writes past the data set, so that setting the date does not itself count as an edit of
        // the document.
        m_db->execute(QStringLiteral("UPDATE DOCUMENT SET EDITDATE = ? WHERE DOCID = ?"),
                      {stamp, m_docId});
    }
    QDateTime editDate() {
        return storedDateTime(
            stored(QStringLiteral("SELECT EDITDATE FROM DOCUMENT WHERE DOCID = ?"), {m_docId}));
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        ++m_run;
        setUpRuntime();
        // Comes after setUpRuntime because it takes over the recorders and the database name from
        // there.
        useRegisteringTypes();
        // Ends with a slash because the tests append file names directly. The folder is not
        // created here, and testReadOnlyCopyFails relies on its name still being free.
        m_tempPath = m_dir.filePath(QStringLiteral("tmp%1/").arg(m_run));
        program().ProgramTempPath = m_tempPath;
        m_config->ErrorMessage = QStringLiteral("Bitte wenden Sie sich an Ihren Administrator.");
        addType(QStringLiteral("Brief"), QStringLiteral("vxb"), QStringLiteral("D"));
        m_file = m_dir.filePath(QStringLiteral("docs%1/Brief an Müller.vxb").arg(m_run));
        QVERIFY(vxtest::writeFile(m_file, "Inhalt"));
        m_program = m_dir.filePath(QStringLiteral("bin/prog"));
        QVERIFY(vxtest::writeFile(m_program, "#!/bin/sh\n"));
        // The type must exist by now, since the document is posted under its name.
        m_docId = postDocument(QStringLiteral("Brief"), m_file);
        VxDataSet& query = *m_archive->QueryDoc();
        query.Edit();
        // The value behind {Doc:DocNo} in the command rows below.
        query.FieldByName(QStringLiteral("DOCNO")).SetAsString(QStringLiteral("A-17"));
        query.Post();
        // The edit must not have moved the archive off the document, as the commands work on the
        // current one.
        QCOMPARE(m_archive->CurrentDocID(), m_docId);
        // Taken after the post and the edit, so the protocol rows these wrote are left out. With 2
        // rows at this point newProtocol() starts at the third.
        m_protocolMark = protocol(m_docId).size();
        m_monitor.clear();
    }
    void cleanup() {
        program().ProgramTempPath.clear();
        // The object it points to is destroyed in the next step.
        m_registering = nullptr;
        tearDownRuntime();
        // Checked last: a failing QCOMPARE returns at once and would otherwise skip the teardown.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    // The database is opened once for the whole class and outlives the teardown of the single
    // tests.
    void cleanupTestCase() { m_db.reset(); }

    // ---- Commands by their row: the shell, a command macro, a command line

    void testCommands_data() {
        QTest::addColumn<QString>("cmd");      // as Execute gets it
        QTest::addColumn<QString>("rowName");  // the APPLCMD row
        QTest::addColumn<QString>("kind");     // "shell", "macro" or "line"
        QTest::addColumn<QString>("macro");    // VXMACRO
        QTest::addColumn<bool>("fileAsParam"); // of a command line
        QTest::addColumn<QString>("params");   // of a command line
        QTest::addColumn<int>("swShow");
        QTest::addColumn<bool>("termWait");
        QTest::addColumn<bool>("changeDir");
        QTest::addColumn<QString>("verb"); // of the shell call
        // A command line's arguments; "%file" is the document's file.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("windowState");
        const QString noMacro;
        const QStringList noArgs;
        QTest::newRow("open") << "open"
                              << "open"
                              << "shell" << noMacro << false << "" << 3 << false << false << "open"
                              << noArgs << 0;
        QTest::newRow("print") << "print"
                               << "print"
                               << "shell" << noMacro << false << "" << 1 << false << false
                               << "print" << noArgs << 0;
        // The shell gets the verb open for new, and for preview in the next row; the later row
        // bearbeiten is passed on under its own name.
        QTest::newRow("new opens")
            << "new"
            << "new"
            << "shell" << noMacro << false << "" << 1 << false << false << "open" << noArgs << 0;
        QTest::newRow("preview opens")
            << "preview"
            << "preview"
            << "shell" << noMacro << false << "" << 1 << false << false << "open" << noArgs << 0;
        QTest::newRow("named verb") << "bearbeiten"
                                    << "bearbeiten"
                                    << "shell" << noMacro << false << "" << 1 << false << false
                                    << "bearbeiten" << noArgs << 0;
        // The row open is found for Open, but verb, protocol and monitor keep the caller's
        // spelling.
        QTest::newRow("name in another case")
            << "Open"
            << "open"
            << "shell" << noMacro << false << "" << 1 << false << false << "Open" << noArgs << 0;
        // The shell gets SWSHOW as stored, here 0. For a command line the same 0 and 4 turn into a
        // normal window, see the last two rows.
        QTest::newRow("shell SWSHOW 0 unchanged")
            << "open"
            << "open"
            << "shell" << noMacro << false << "" << 0 << false << false << "open" << noArgs << 0;
        QTest::newRow("shell SWSHOW 4 unchanged")
            << "open"
            << "open"
            << "shell" << noMacro << false << "" << 4 << false << false << "open" << noArgs << 0;
        // The {exit} in the second line ends the macro, so the document number in the third must
        // not appear; only the name from the first line does.
        QTest::newRow("macro") << "open"
                               << "open"
                               << "macro"
                               << "{Doc:Name}\r\n{exit}\r\n{Doc:DocNo}" << false << "" << 1 << false
                               << false << "" << noArgs << 0;
        QTest::newRow("line, file alone") << "bearbeiten"
                                          << "bearbeiten"
                                          << "line" << noMacro << true << "" << 3 << false << false
                                          << "" << QStringList{"%file"} << int(wsMaximized);
        QTest::newRow("line, nothing") << "bearbeiten"
                                       << "bearbeiten"
                                       << "line" << noMacro << false << "" << 2 << false << false
                                       << "" << noArgs << int(wsMinimized);
        // The file comes before the row's own parameters: first the path, then A-17.
        QTest::newRow("line, file and number")
            << "open"
            << "open"
            << "line" << noMacro << true << "{Doc:DocNo}" << 1 << true << false << ""
            << QStringList{"%file", "A-17"} << int(wsNormal);
        QTest::newRow("line, quoted name")
            << "print"
            << "print"
            << "line" << noMacro << false << "-p \"{Doc:Name}\"" << 1 << false << true << ""
            << QStringList{"-p", "Angebot Müller"} << int(wsNormal);
        // The name is not quoted here, and Angebot Müller still arrives as one argument despite
        // its blank; the row above quotes it and gets the same.
        QTest::newRow("line, name and file")
            << "bearbeiten"
            << "bearbeiten"
            << "line" << noMacro << true << "{Doc:Name} --" << 3 << false << true << ""
            << QStringList{"%file", "Angebot Müller", "--"} << int(wsMaximized);
        // Only 1, 2 and 3 appear with a window state of their own for command lines; 0 and 4 are
        // expected to give the normal window.
        QTest::newRow("line SWSHOW 0 normal") << "open"
                                              << "open"
                                              << "line" << noMacro << false << "" << 0 << false
                                              << false << "" << noArgs << int(wsNormal);
        QTest::newRow("line SWSHOW 4 normal") << "open"
                                              << "open"
                                              << "line" << noMacro << false << "" << 4 << false
                                              << false << "" << noArgs << int(wsNormal);
    }
    void testCommands() {
        QFETCH(QString, cmd);
        QFETCH(QString, rowName);
        QFETCH(QString, kind);
        QFETCH(QString, macro);
        QFETCH(bool, fileAsParam);
        QFETCH(QString, params);
        QFETCH(int, swShow);
        QFETCH(bool, termWait);
        QFETCH(bool, changeDir);
        QFETCH(QString, verb);
        QFETCH(QStringList, args);
        QFETCH(int, windowState);
        vxtest::CommandRow row = kind == u"line" ? commandLine(params) : vxtest::CommandRow{};
        // Two flags choose the route: DEFAULTCMD leads to the shell, EXECMACRO to the macro, and a
        // command line has neither.
        row.execMacro = kind == u"macro";
        row.defaultCmd = kind == u"shell";
        row.macro = macro;
        row.fileAsParam = fileAsParam;
        row.swShow = swShow;
        row.termWait = termWait;
        row.changeDir = changeDir;
        // For new, open and print this changes the row the type already has; for the other names
        // it appends one.
        addCommand(QStringLiteral("Brief"), rowName, row);
        // Makes text left over from a macro line appear in a box, which is how the macro row shows
        // what its lines expanded to.
        program().DeveloperModeActive = true;
        // Set beforehand so that the check further down can see a command line clear it.
        m_engine->MacroAppRunning = true;
        // Compared after the run: CHANGEDIR concerns the started program and must not move the
        // test process itself.
        const QString folder = QDir::currentPath();
        if (kind == u"macro")
            expectBox();

        m_app->Execute(cmd, false);

        // One protocol line per run, whichever route the command takes.
        QCOMPARE(newProtocol(), QStringList{QStringLiteral("Dokument geöffnet (%1)").arg(cmd)});
        QVERIFY(program().DocumentOpened);
        QCOMPARE(m_engine->MacroCurrDocFileName, m_file);
        QCOMPARE(QDir::currentPath(), folder);
        checkRunStart(m_file, cmd);
        if (kind == u"shell") {
            checkShellCall(verb, m_file, swShow);
            // A shell command writes three monitor lines and no closing ones: separator,
            // announcement and the call.
            QCOMPARE(m_monitor.size(), 3);
            QCOMPARE(m_monitor.at(2), QStringLiteral("ShellExecute ") + m_file);
        } else {
            QVERIFY(m_shellCalls.isEmpty());
        }
        if (kind == u"macro") {
            // Lines are counted from 0. A single box proves both that the first line was expanded
            // and that nothing after {exit} was.
            QCOMPARE(scriptedUi().shownTexts(),
                     QStringList{QStringLiteral("Entwickler: Zeile 0 des Makros ist nach "
                                                "ConvertCmdString nicht leer:\rAngebot Müller")});
            QVERIFY(m_monitor.contains(MacroSeparator));
            QCOMPARE(m_monitor.last(), QStringLiteral("Makro abgearbeitet"));
            // What the macro kept for itself must be gone after the run, so the next one starts
            // without it.
            QVERIFY(!m_engine->MacroPrivateVars.has_value());
            QVERIFY(m_engine->DdeExeParam.isEmpty());
        } else {
            QVERIFY(scriptedUi().shown().isEmpty());
        }
        if (kind != u"line") {
            QVERIFY(m_starts.isEmpty());
            return;
        }
        QCOMPARE(m_starts.size(), 1);
        const vxtest::ProgramStart& start = m_starts.at(0);
        QCOMPARE(start.exeName, m_program);
        // The path differs from run to run, so the data rows hold %file and it is filled in here.
        args.replaceInStrings(QStringLiteral("%file"), m_file);
        QCOMPARE(start.params, args);
        QCOMPARE(int(start.windowState), windowState);
        QCOMPARE(start.wait, termWait);
        QCOMPARE(start.changeDir, changeDir);
        // The program's folder is handed over only when the row asks for the change of folder;
        // otherwise the path stays empty.
        QCOMPARE(start.exePath, changeDir ? QFileInfo(m_program).absolutePath() : QString());
        QVERIFY(!m_engine->MacroAppRunning);
        // A command line closes its run in the monitor with an end line and a second separator.
        QCOMPARE(m_monitor.mid(m_monitor.size() - 2),
                 (QStringList{QStringLiteral("Ausführung beendet"), RunSeparator}));
    }

    // A command macro stepped through line by line: Cancel skips a line, an
    // answer replaces it.
    void testMacroStepMode() {
        vxtest::CommandRow row;
        row.defaultCmd = false;
        row.execMacro = true;
        row.macro = QStringLiteral("{Doc:Name}\r\n{Doc:DocNo}");
        addCommand(QStringLiteral("Brief"), QStringLiteral("open"), row);
        program().DeveloperModeActive = true;
        m_engine->MacroStepMode = true;
        // The two answers are used in order: the first line is cancelled, the second replaced by
        // x{Doc:DocNo}.
        scriptedUi().cancelNextText();
        scriptedUi().answerNextText(QStringLiteral("x{Doc:DocNo}"));
        expectBox();
        m_app->Execute(QStringLiteral("open"), false);
        QCOMPARE(scriptedUi().textRequests().size(), 2);
        QCOMPARE(scriptedUi().textRequests().at(0).caption,
                 QStringLiteral("Makro-Eingabeaufforderung"));
        QCOMPARE(scriptedUi().textRequests().at(0).prompt, QStringLiteral("Zeile"));
        // The user is offered the line as written, with the item not yet expanded; the expansion
        // comes after the answer.
        QCOMPARE(scriptedUi().textRequests().at(1).text, QStringLiteral("{Doc:DocNo}"));
        // The replacement expands to xA-17. The number in the text is 1, so the cancelled line
        // still counts.
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Entwickler: Zeile 1 des Makros ist nach "
                                            "ConvertCmdString nicht leer:\rxA-17")});
        QCOMPARE(m_monitor.last(), QStringLiteral("Makro abgearbeitet"));
    }

    // ---- The type check before every command

    void testTypeCheck_data() {
        QTest::addColumn<QString>("applName"); // of the document
        QTest::addColumn<QString>("ext");      // of the document's file
        QTest::addColumn<bool>("registers");   // what automatic registration does
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("protocolLine"); // after "Dokument geöffnet"; empty: none
        QTest::addColumn<bool>("asksToRegister");
        QTest::addColumn<bool>("runs");
        // Upper and lower case do not matter for the type name, so neither a protocol note nor a
        // registration is expected.
        QTest::newRow("type in another case") << "BRIEF"
                                              << "vxb" << false << "open"
                                              << "" << false << true;
        // Notiz is unknown, but the extension belongs to Brief, in any case of letters. The
        // command runs with that type and the protocol says so.
        QTest::newRow("type of the extension")
            << "Notiz"
            << "VXB" << false << "open"
            << "Fehler: Dokumenttyp Notiz nicht definiert, Dokument wurde mit Brief geöffnet"
            << false << true;
        QTest::newRow("registered now") << "Skizze"
                                        << "vxs" << true << "open"
                                        << "Fehler: Dokumenttyp Skizze nicht definiert, wurde "
                                           "jetzt registriert."
                                        << true << true;
        QTest::newRow("not registered")
            << "Skizze"
            << "vxs" << false << "open"
            << "Fehler: Dokumenttyp Skizze nicht definiert, Dokument konnte nicht geöffnet werden"
            << true << false;
        // The type exists and only the command is missing, so there is no note about the type and
        // nothing is registered; the box alone reports it.
        QTest::newRow("type lacks the command") << "Brief"
                                                << "vxb" << false << "fehlt"
                                                << "" << false << false;
    }
    void testTypeCheck() {
        QFETCH(QString, applName);
        QFETCH(QString, ext);
        QFETCH(bool, registers);
        QFETCH(QString, cmd);
        QFETCH(QString, protocolLine);
        QFETCH(bool, asksToRegister);
        QFETCH(bool, runs);
        const QString file = m_dir.filePath(QStringLiteral("docs%1/skizze.").arg(m_run) + ext);
        QVERIFY(vxtest::writeFile(file, "x"));
        m_docId = postDocument(applName, file);
        // The new document has protocol rows of its own from the post, so the mark moves with
        // m_docId.
        m_protocolMark = protocol(m_docId).size();
        m_monitor.clear();
        m_registering->registerType = registers;
        if (!runs)
            expectBox();

        m_app->Execute(cmd, false);

        // The opening line is written even when the type check then stops the command.
        QStringList expected{QStringLiteral("Dokument geöffnet (%1)").arg(cmd)};
        if (!protocolLine.isEmpty())
            expected << protocolLine;
        QCOMPARE(newProtocol(), expected);
        // Registration is requested with the question to the user switched on, and for a type
        // found by name or extension not at all.
        QCOMPARE(m_registering->calls, asksToRegister
                                           ? QStringList{file + QStringLiteral("|1|") + applName}
                                           : QStringList{});
        if (runs) {
            checkShellCall(cmd, file);
            QVERIFY(scriptedUi().shown().isEmpty());
            return;
        }
        QVERIFY(m_shellCalls.isEmpty());
        // A refused command is not even announced in the monitor.
        QVERIFY(m_monitor.isEmpty());
        QCOMPARE(scriptedUi().shown().size(), 1);
        // The box names the type as the document has it, for example Skizze.open, and not a type
        // found by other means.
        QCOMPARE(
            scriptedUi().shown().at(0).request.text,
            reported(QStringLiteral("Befehl \"%1.%2\" ist nicht registriert.").arg(applName, cmd)));
        QCOMPARE(scriptedUi().shown().at(0).request.helpContext, 1100);
    }

    // ---- Failures of a command line

    // The command row vanishes between the look-up and the command line (here
    // from the monitor, when the run is announced): the box, nothing started.
    void testVanishedCommandRow() {
        addType(QStringLiteral("Skizze"), QStringLiteral("vxs"), QStringLiteral("D"));
        // A new type has these three commands already; without them bearbeiten is the only one, so
        // no other row is left once it vanishes.
        for (const char* name : {"new", "open", "print"})
            deleteCommand(QStringLiteral("Skizze"), QLatin1String(name));
        addCommand(QStringLiteral("Skizze"), QStringLiteral("bearbeiten"), commandLine());
        const QString file = m_dir.filePath(QStringLiteral("docs%1/a.vxs").arg(m_run));
        QVERIFY(vxtest::writeFile(file, "x"));
        m_docId = postDocument(QStringLiteral("Skizze"), file);
        // Replaces the fixture's sink but keeps its recording. The announcement is sent after the
        // command was found and before its row is read for the start, so deleting here hits
        // exactly that gap.
        m_engine->MonitorSink = [this](const QString& line) {
            m_monitor.append(line);
            if (line.startsWith(QStringLiteral("Ausführung: ")))
                deleteCommand(QStringLiteral("Skizze"), QStringLiteral("bearbeiten"));
        };
        m_monitor.clear();
        expectBox();
        m_app->Execute(QStringLiteral("bearbeiten"), false);
        QVERIFY(m_starts.isEmpty());
        QVERIFY(m_shellCalls.isEmpty());
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Der Befehl \"bearbeiten\" wurde nicht gefunden.\r"
                                            "Überprüfen Sie bitte die Einstellungen im Menü "
                                            "Ansicht-Optionen-Dokumenttyp, Seite Erweitert.\r") +
                             AdministratorText()});
        // The run is closed properly although the command failed.
        QCOMPARE(m_monitor.mid(m_monitor.size() - 2),
                 (QStringList{QStringLiteral("Ausführung beendet"), RunSeparator}));
    }

    void testStartFailureIsShown() {
        addCommand(QStringLiteral("Brief"), QStringLiteral("open"), commandLine());
        // Replaces the recorder, so m_starts stays empty; the exception must be caught by the
        // application and shown.
        m_app->StartProgram = [](TAppExec& exec) {
            throw EAppExecWinExec(QStringLiteral("Anwendung nicht vorhanden: ") + exec.ExeName);
        };
        expectBox();
        m_app->Execute(QStringLiteral("open"), false);
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{reported(QStringLiteral("Anwendung nicht vorhanden: ") + m_program)});
        QCOMPARE(m_monitor.last(), RunSeparator);
        // The document counts as opened even though its program could not be started.
        QVERIFY(program().DocumentOpened);
    }

    // A program that is not there, really started: the starter's own message.
    void testMissingProgramIsShown() {
        vxtest::CommandRow row = commandLine();
        // A single path to a file that is not there, so the search through the list cannot fall
        // back on another program.
        row.applExe = m_dir.filePath(QStringLiteral("bin/fehlt"));
        addCommand(QStringLiteral("Brief"), QStringLiteral("open"), row);
        // The recorder now also executes what it records. It records first, so the start is
        // counted although it fails.
        m_runPrograms = true;
        expectBox();
        m_app->Execute(QStringLiteral("open"), false);
        QCOMPARE(m_starts.size(), 1);
        QCOMPARE(scriptedUi().shown().size(), 1);
        // Only the beginning is compared, as the rest of the message comes from the starter.
        QVERIFY2(scriptedUi().shown().at(0).request.text.startsWith(
                     QStringLiteral("Anwendung nicht vorhanden: ")),
                 qPrintable(scriptedUi().shown().at(0).request.text));
    }

    // ---- Kinds of documents

    void testDocumentKinds_data() {
        QTest::addColumn<QString>("recordKind");
        QTest::addColumn<QString>("typeKind");
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("views");
        QTest::addColumn<QString>("outcome"); // "shell", "text" or the box
        QTest::newRow("file") << "D"
                              << "D"
                              << "open" << false << true << "shell";
        // The letters W and M take the same way as D, through the shell.
        QTest::newRow("web") << "W"
                             << "D"
                             << "open" << false << true << "shell";
        QTest::newRow("mail") << "M"
                              << "D"
                              << "open" << false << true << "shell";
        QTest::newRow("internal text") << "O"
                                       << "D"
                                       << "print" << false << true << "text";
        QTest::newRow("internal text read-only") << "O"
                                                 << "D"
                                                 << "open" << true << true << "text";
        // The record's letter comes first; blank or unknown, as in the last row, it gives way to
        // the type's. Only when both fail is there a box.
        QTest::newRow("record blank takes the type's") << ""
                                                       << "O"
                                                       << "open" << false << true << "text";
        // For new the type's letter decides even though the record has a valid one: record D with
        // type O opens the text editor, and the next row shows the reverse.
        QTest::newRow("new takes the type's internal") << "D"
                                                       << "O"
                                                       << "new" << false << true << "text";
        QTest::newRow("new takes the type's file") << "O"
                                                   << "D"
                                                   << "new" << false << true << "shell";
        QTest::newRow("internal without views")
            << "O"
            << "D"
            << "open" << false << false << "Der interne Texteditor ist nicht verfügbar.";
        QTest::newRow("both blank") << ""
                                    << ""
                                    << "open" << false << true << "Unbekannter Dokumenttyp.";
        QTest::newRow("another letter in both")
            << "X"
            << "X"
            << "open" << false << true << "Unbekannter Dokumenttyp.";
        QTest::newRow("another letter takes the type's") << "X"
                                                         << "D"
                                                         << "open" << false << true << "shell";
    }
    void testDocumentKinds() {
        QFETCH(QString, recordKind);
        QFETCH(QString, typeKind);
        QFETCH(QString, cmd);
        QFETCH(bool, readOnly);
        QFETCH(bool, views);
        QFETCH(QString, outcome);
        // A new record takes the type's kind: the type changes after the post.
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        m_types->SetApplFieldValue(QStringLiteral("DOCTYPE"), recordKind);
        m_docId = postDocument(QStringLiteral("Brief"), m_file, QStringLiteral("Notiz"));
        // postDocument writes D into the field, so this confirms that the type's letter replaced
        // it during the post and the row tests what it claims.
        QCOMPARE(m_archive->QueryDoc()->FieldByName(QStringLiteral("DOCTYPE")).AsString(),
                 recordKind);
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        // Changed only now, when the record is stored, so that record and type can differ.
        m_types->SetApplFieldValue(QStringLiteral("DOCTYPE"), typeKind);
        m_protocolMark = protocol(m_docId).size();
        if (!views)
            setDocumentViews(nullptr);
        // Any outcome other than the two keywords is itself the text of the expected box.
        const bool box = outcome != u"shell" && outcome != u"text";
        if (box)
            expectBox();

        m_app->Execute(cmd, readOnly);

        QCOMPARE(m_shellCalls.size(), outcome == u"shell" ? 1 : 0);
        if (outcome == u"text") {
            QCOMPARE(m_views.calls.size(), 1);
            QCOMPARE(m_views.calls.at(0).what, QStringLiteral("text"));
            // Compares addresses: the editor must get the archive's own data set, not a copy of
            // it.
            QVERIFY(m_views.calls.at(0).dataSet == m_archive->QueryDoc());
            QCOMPARE(m_views.calls.at(0).cmdName, cmd);
            QCOMPARE(m_views.calls.at(0).readOnly, readOnly);
            QCOMPARE(m_archive->CurrentDocID(), m_docId);
        } else {
            QVERIFY(m_views.calls.isEmpty());
        }
        QCOMPARE(scriptedUi().shownTexts(), box ? QStringList{reported(outcome)} : QStringList{});
        // value(0) gives an empty string when there is no row, so a missing line fails the
        // comparison instead of stopping the program. Later lines are not looked at.
        QCOMPARE(newProtocol().value(0), QStringLiteral("Dokument geöffnet (%1)").arg(cmd));
    }

    // ---- The edit date

    void testEditDate_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("how"); // "document", "version"
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<bool>("updated");
        // Of the four rows only this one moves the date: the option is on, the command is open,
        // and it is the document itself that is opened.
        QTest::newRow("open") << true << "document"
                              << "open" << true;
        QTest::newRow("open, option off") << false << "document"
                                          << "open" << false;
        QTest::newRow("print") << true << "document"
                               << "print" << false;
        QTest::newRow("open a version") << true << "version"
                                        << "open" << false;
    }
    void testEditDate() {
        QFETCH(bool, option);
        QFETCH(QString, how);
        QFETCH(QString, cmd);
        QFETCH(bool, updated);
        m_config->DocUpdateEditDate = option;
        // Added for all rows, with the document's own file, so the document and version rows
        // differ only in the call.
        addVersion(m_docId, 1, m_file);
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
        setEditDate(old);
        // Confirms that the date survives writing and reading; otherwise the later comparison
        // would say nothing about the command.
        QCOMPARE(editDate(), old);
        // One second of slack in case the stored time has lost its fraction: a run at 10:00:00.7
        // stored as 10:00:00 is still later than 09:59:59.7.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        if (how == u"version")
            m_app->ExecuteVersionCommand(1, cmd, false);
        else
            m_app->Execute(cmd, false);
        QCOMPARE(m_shellCalls.size(), 1);
        if (updated)
            QVERIFY(editDate() >= before);
        else
            QCOMPARE(editDate(), old);
    }

    // ---- Versions and associated files

    void testVersionCommand() {
        const QString versionFile = m_dir.filePath(QStringLiteral("docs%1/v2.vxb").arg(m_run));
        QVERIFY(vxtest::writeFile(versionFile, "v2"));
        addVersion(m_docId, 2, versionFile);
        m_app->ExecuteVersionCommand(2, QStringLiteral("print"), false);
        // The protocol line stands under the document's number but has its own wording with the
        // version number.
        QCOMPARE(newProtocol(), QStringList{QStringLiteral("Dokumentversion 2 geöffnet (print)")});
        checkShellCall(QStringLiteral("print"), versionFile);
        checkRunStart(versionFile, QStringLiteral("print"));
        QCOMPARE(m_engine->MacroCurrDocFileName, versionFile);
    }

    void testMissingVersionDoesNothing() {
        addVersion(m_docId, 2, m_file);
        // Only version 2 exists, so asking for 3 must leave no trace, neither protocol nor box nor
        // the opened flag.
        m_app->ExecuteVersionCommand(3, QStringLiteral("open"), false);
        QVERIFY(newProtocol().isEmpty());
        QVERIFY(m_shellCalls.isEmpty());
        QVERIFY(m_monitor.isEmpty());
        QVERIFY(!program().DocumentOpened);
    }

    void testAssociatedFileCommand() {
        const QString associated = m_dir.filePath(QStringLiteral("docs%1/Anlage 1.pdf").arg(m_run));
        QVERIFY(vxtest::writeFile(associated, "pdf"));
        // The file has an extension that was registered for no type here; the command still runs
        // for it, with the file in place of the document's own.
        m_app->ExecuteAssociatedFileCommand(QStringLiteral("open"), associated, false);
        QCOMPARE(newProtocol(),
                 QStringList{QStringLiteral("abhängige Datei %1 geöffnet (open)").arg(associated)});
        checkShellCall(QStringLiteral("open"), associated);
        QCOMPARE(m_engine->MacroCurrDocFileName, associated);
    }

    // ---- Previews

    void testPreviewDocument_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("outcome"); // "shell", "show", "nothing", "command" or the box
        QTest::addColumn<int>("buttons");
        QTest::newRow("blank") << ""
                               << "Für \"Brief\" ist keine Vorschau definiert."
                               << int(TMsgDlgButtons(mbOK) | mbHelp);
        QTest::newRow("K") << "K"
                           << "Für \"Brief\" ist keine Vorschau definiert."
                           << int(TMsgDlgButtons(mbOK) | mbHelp);
        // This message is shown as it stands, while the other boxes in this table have the
        // administrator's text added.
        QTest::newRow("S") << "S"
                           << "Anwendung Windows-Schnellansicht nicht gefunden. Die Vorschau kann "
                              "nicht angezeigt werden."
                           << int(TMsgDlgButtons(mbOK) | mbHelp);
        QTest::newRow("A") << "A"
                           << "program" << 0;
        QTest::newRow("O") << "O"
                           << "show" << 0;
        QTest::newRow("G") << "G"
                           << "show" << 0;
        // T is the one letter for which nothing at all happens: no window, no program and no box.
        QTest::newRow("T") << "T"
                           << "nothing" << 0;
        QTest::newRow("H") << "H"
                           << "show" << 0;
        QTest::newRow("P") << "P"
                           << "show" << 0;
        QTest::newRow("B") << "B"
                           << "command" << 0;
    }
    void testPreviewDocument() {
        QFETCH(QString, letter);
        QFETCH(QString, outcome);
        QFETCH(int, buttons);
        // The program is set for every letter, which shows that only A makes use of it.
        setPreview(QStringLiteral("Brief"), letter, m_program);
        // The command row is there for every letter as well, and only B may run it.
        addCommand(QStringLiteral("Brief"), QStringLiteral("preview"));
        // A button set of 0 in the data stands for no box.
        const bool box = buttons != 0;
        if (box)
            expectBox();

        m_app->PreviewDocument(false);

        if (box) {
            QCOMPARE(scriptedUi().shown().size(), 1);
            QCOMPARE(scriptedUi().shown().at(0).request.text,
                     letter == u"S" ? outcome : reported(outcome));
            QCOMPARE(scriptedUi().shown().at(0).request.helpContext, 1112);
            QCOMPARE(int(scriptedUi().shown().at(0).request.buttons), buttons);
        } else {
            QVERIFY(scriptedUi().shown().isEmpty());
        }
        QCOMPARE(m_views.calls.size(), outcome == u"show" ? 1 : 0);
        if (outcome == u"show") {
            QCOMPARE(m_views.calls.at(0).what, QStringLiteral("show"));
            QVERIFY(m_views.calls.at(0).dataSet == m_archive->QueryDoc());
        }
        if (outcome == u"program") {
            QCOMPARE(m_shellCalls.size(), 1);
            QCOMPARE(m_shellCalls.at(0).verb, QStringLiteral("open"));
            QCOMPARE(m_shellCalls.at(0).file, m_program);
            // The parameters arrive as one string. Splitting it must give back exactly one
            // argument, although the file name contains blanks.
            QCOMPARE(splitCommandLine(m_shellCalls.at(0).params), QStringList{m_file});
            QCOMPARE(m_shellCalls.at(0).showCmd, SW_SHOW);
        } else if (outcome == u"command") {
            checkShellCall(QStringLiteral("open"), m_file);
            QCOMPARE(newProtocol(), QStringList{QStringLiteral("Dokument geöffnet (preview)")});
        } else {
            QVERIFY(m_shellCalls.isEmpty());
        }
        // Looking at a preview leaves no protocol line, except when it runs as a command.
        if (outcome != u"command")
            QVERIFY(newProtocol().isEmpty());
        QVERIFY(m_starts.isEmpty());
    }

    void testPreviewVersion_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("outcome"); // "show", "program", "command", "nothing"
        QTest::newRow("window shows the versions") << "O" << 2 << "show";
        QTest::newRow("program gets the version's file") << "A" << 2 << "program";
        // The command does not follow the version: it gets the document's file, and its protocol
        // line is that of the document.
        QTest::newRow("command on the document's own file") << "B" << 2 << "command";
        // There is no version 3; the preview already open is still closed, and nothing takes its
        // place.
        QTest::newRow("missing version only closes") << "O" << 3 << "nothing";
    }
    void testPreviewVersion() {
        QFETCH(QString, letter);
        QFETCH(int, version);
        QFETCH(QString, outcome);
        const QString versionFile = m_dir.filePath(QStringLiteral("docs%1/v2.vxb").arg(m_run));
        QVERIFY(vxtest::writeFile(versionFile, "v2"));
        addVersion(m_docId, 2, versionFile);
        setPreview(QStringLiteral("Brief"), letter, m_program);
        addCommand(QStringLiteral("Brief"), QStringLiteral("preview"));

        m_app->PreviewVersion(version, false);

        QVERIFY(!m_views.calls.isEmpty());
        // Whatever the letter, closing comes first and names the document's data set, not that of
        // the versions.
        QCOMPARE(m_views.calls.at(0).what, QStringLiteral("close"));
        QVERIFY(m_views.calls.at(0).dataSet == m_archive->QueryDoc());
        QCOMPARE(m_views.calls.size(), outcome == u"show" ? 2 : 1);
        if (outcome == u"show") {
            QCOMPARE(m_views.calls.at(1).what, QStringLiteral("show"));
            // The window is given the versions' data set here, unlike in PreviewDocument, which
            // passes the document's.
            QVERIFY(m_views.calls.at(1).dataSet == m_archive->QueryDocVers());
        }
        if (outcome == u"program") {
            QCOMPARE(m_shellCalls.size(), 1);
            QCOMPARE(splitCommandLine(m_shellCalls.at(0).params), QStringList{versionFile});
        } else if (outcome == u"command") {
            checkShellCall(QStringLiteral("open"), m_file);
            QCOMPARE(newProtocol(), QStringList{QStringLiteral("Dokument geöffnet (preview)")});
        } else {
            QVERIFY(m_shellCalls.isEmpty());
        }
        if (outcome != u"command")
            QVERIFY(newProtocol().isEmpty());
    }

    void testPreviewWithoutViews() {
        // Removes the recorder from the runtime, so the O preview has no window to use and has to
        // report that in a box.
        setDocumentViews(nullptr);
        setPreview(QStringLiteral("Brief"), QStringLiteral("O"));
        expectBox();
        m_app->PreviewDocument(false);
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{reported(QStringLiteral("Das Vorschaufenster ist nicht verfügbar."))});
        QVERIFY(m_views.calls.isEmpty());
    }

    // ---- Read-only copies

    void testReadOnlyCopy() {
        // The copy keeps the file's name and changes only the folder.
        const QString copy = m_tempPath + QFileInfo(m_file).fileName();
        m_app->Execute(QStringLiteral("open"), true);
        checkShellCall(QStringLiteral("open"), copy);
        QVERIFY(m_app->ReadOnly);
        QCOMPARE(m_engine->MacroCurrDocFileName, copy);
        QCOMPARE(vxtest::fileContent(copy), QByteArray("Inhalt"));
        QVERIFY(IsFileReadOnly(copy));
        // Only the copy is protected. The original and the file name in the record, checked next,
        // stay as they were.
        QVERIFY(!IsFileReadOnly(m_file));
        QCOMPARE(m_archive->QueryDoc()->FieldByName(QStringLiteral("FILENAME")).AsString(), m_file);

        // A second opening replaces the protected copy of the first.
        QVERIFY(vxtest::writeFile(m_file, "Neuer Inhalt"));
        // checkShellCall demands exactly one call, so the first opening has to be cleared away.
        m_shellCalls.clear();
        m_app->Execute(QStringLiteral("open"), true);
        checkShellCall(QStringLiteral("open"), copy);
        // The new content proves that the old copy was replaced although it was write-protected.
        QCOMPARE(vxtest::fileContent(copy), QByteArray("Neuer Inhalt"));
        QVERIFY(IsFileReadOnly(copy));

        // Writable again: the document's own file.
        m_shellCalls.clear();
        m_app->Execute(QStringLiteral("open"), false);
        checkShellCall(QStringLiteral("open"), m_file);
        // The flag follows the latest call, so read-only does not stick after a normal opening.
        QVERIFY(!m_app->ReadOnly);
        QCOMPARE(m_engine->MacroCurrDocFileName, m_file);
        // All three openings are in the protocol, the read-only ones included.
        QCOMPARE(newProtocol().size(), 3);
    }

    // A missing file has no copy: the command gets its name as it is.
    void testReadOnlyMissingFile() {
        QVERIFY(QFile::remove(m_file));
        m_app->Execute(QStringLiteral("open"), true);
        checkShellCall(QStringLiteral("open"), m_file);
        // Nothing may be left in the temporary folder under the file's name.
        QVERIFY(!QFileInfo::exists(m_tempPath + QFileInfo(m_file).fileName()));
    }

    void testReadOnlyCopyFails_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("temporary folder is a file") << "temp is a file";
        QTest::newRow("source unreadable") << "source unreadable";
        QTest::newRow("a folder has the copy's name") << "folder in the way";
    }
    void testReadOnlyCopyFails() {
        QFETCH(QString, how);
        QString expected;
        if (how == u"temp is a file") {
            // Without its final slash the path names a file, which then blocks the creation of the
            // folder.
            QVERIFY(vxtest::writeFile(m_tempPath.chopped(1), "kein Ordner"));
            expected = QStringLiteral("Der temporäre Ordner \"%1\" kann nicht angelegt werden.")
                           .arg(m_tempPath);
        } else if (how == u"folder in the way") {
            // A folder already has the name the copy needs, so the temporary folder is usable and
            // only the copying fails.
            QVERIFY(QDir().mkpath(m_tempPath + QFileInfo(m_file).fileName()));
            expected = QStringLiteral("Datei \"%1\" kann nicht schreibgeschützt geöffnet werden. "
                                      "Fehler beim Kopieren nach \"%2\"")
                           .arg(m_file, m_tempPath + QFileInfo(m_file).fileName());
        } else {
            // Leaves the owner the right to write but not to read, so the source cannot be copied.
            QVERIFY(QFile::setPermissions(m_file, QFileDevice::WriteOwner));
            // Tries the file out because root can read it regardless of its permissions; the row
            // could not fail then and is skipped.
            if (QFile(m_file).open(QIODevice::ReadOnly))
                QSKIP("the file stays readable for this user (root)");
            expected = QStringLiteral("Datei \"%1\" kann nicht schreibgeschützt geöffnet werden. "
                                      "Fehler beim Kopieren nach \"%2\"")
                           .arg(m_file, m_tempPath + QFileInfo(m_file).fileName());
        }
        try {
            m_app->Execute(QStringLiteral("open"), true);
            // Reached only if Execute returns normally. This failure leaves the call as an
            // exception, unlike those of a command line, which end in a box.
            QFAIL(qPrintable(QStringLiteral("no EReadOnlyCopyError; the command got ") +
                             m_engine->MacroCurrDocFileName));
        } catch (const EReadOnlyCopyError& error) {
            QCOMPARE(error.message(), expected);
        }
        QVERIFY(m_shellCalls.isEmpty());
        QVERIFY(m_starts.isEmpty());
        QVERIFY(m_monitor.isEmpty());
        // The copy is made before the run begins: no announcement, no start, and the document does
        // not count as opened.
        QVERIFY(!program().DocumentOpened);
        // Gives the owner read access back after the unreadable source; the other rows just have
        // the same rights set.
        QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // ---- Import and export by file extension

    void testImportFile() {
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxi"), QStringLiteral("importieren"),
                   QStringLiteral("exportieren"));
        // {source} gives the file being imported, and with FILEASPARAM on the new document's file
        // goes in front of it.
        vxtest::CommandRow row = commandLine(QStringLiteral("--von {source}"));
        row.fileAsParam = true;
        addCommand(QStringLiteral("Brief"), QStringLiteral("importieren"), row);
        QCOMPARE(m_types->CheckFileExt(QStringLiteral("vxi")), 3);
        const QString source = m_dir.filePath(QStringLiteral("import/alt datei.vxi"));
        const QString newFile = m_dir.filePath(QStringLiteral("docs%1/neu.vxb").arg(m_run));
        // Set so that the check after the call can see the import switch it off.
        m_app->ReadOnly = true;
        m_app->ImportFile(source, newFile);
        QVERIFY(!m_app->ReadOnly);
        QCOMPARE(m_engine->MacroSource, source);
        QCOMPARE(m_engine->MacroCurrDocFileName, newFile);
        QCOMPARE(m_starts.size(), 1);
        // Three arguments in this order: the new file, the option from the row, and the source,
        // which stays whole despite the blank in its name.
        QCOMPARE(m_starts.at(0).params, (QStringList{newFile, QStringLiteral("--von"), source}));
        checkRunStart(newFile, QStringLiteral("importieren"));
    }

    void testExportFile_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("command"); // the export command, else a copy
        QTest::newRow("export command") << "vxe" << true;
        QTest::newRow("import and export command") << "vxi" << true;
        // A command for import does not help an export: with the export command blank the file is
        // copied, as it is for an extension without commands or one no type knows.
        QTest::newRow("import command only") << "vxm" << false;
        QTest::newRow("further extension") << "vxw" << false;
        QTest::newRow("extension of no type") << "txt" << false;
    }
    void testExportFile() {
        QFETCH(QString, ext);
        QFETCH(bool, command);
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxe"), {},
                   QStringLiteral("exportieren"));
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxi"), QStringLiteral("importieren"),
                   QStringLiteral("exportieren"));
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxm"), QStringLiteral("importieren"));
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxw"));
        vxtest::CommandRow row = commandLine(QStringLiteral("{dest}"));
        row.fileAsParam = true;
        addCommand(QStringLiteral("Brief"), QStringLiteral("exportieren"), row);
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        const QString target = m_dir.filePath(QStringLiteral("export%1/ziel.").arg(m_run) + ext);
        // The target exists beforehand with a content of its own, so afterwards it shows whether a
        // copy overwrote it.
        QVERIFY(vxtest::writeFile(target, "alt"));
        // The value behind {dest} in the command's parameters.
        m_engine->MacroDest = target;
        m_app->ReadOnly = true;

        m_app->ExportFile(m_file, target);

        QVERIFY(!m_app->ReadOnly);
        if (command) {
            QCOMPARE(m_starts.size(), 1);
            QCOMPARE(m_starts.at(0).params, (QStringList{m_file, target}));
            // The start is only recorded, so the old content must still be there; a changed target
            // would mean that a copy was made besides the command.
            QCOMPARE(vxtest::fileContent(target), QByteArray("alt"));
        } else {
            QVERIFY(m_starts.isEmpty());
            // The copy replaces an existing target without asking, as the empty list of boxes
            // below confirms.
            QCOMPARE(vxtest::fileContent(target), QByteArray("Inhalt"));
        }
        QVERIFY(m_shellCalls.isEmpty());
        QVERIFY(scriptedUi().shown().isEmpty());
    }

    // ---- Event commands

    void testCommandsAfterPost() {
        // Connects the archive's posts to the application, so that storing a document runs the
        // commands of the matching event.
        m_archive->OnExecuteCommand = &DocArchiveExecuteCommand;
        vxtest::CommandRow row = commandLine(QStringLiteral("neu {Doc:Name}"));
        row.execEvent = QStringLiteral("AfterPostNewDoc");
        addCommand(QStringLiteral("Brief"), QStringLiteral("angelegt"), row);
        row = commandLine(QStringLiteral("geaendert {Doc:Name}"));
        row.execEvent = QStringLiteral("AfterPostChangedDoc");
        addCommand(QStringLiteral("Brief"), QStringLiteral("geaendert"), row);
        // addCommand does not write this field, so the type's mark has to follow from posting
        // command rows that carry an event.
        QVERIFY(m_types->TableAppl()->FieldByName(QStringLiteral("HASEXECEVENT")).AsBoolean());

        const QString file = m_dir.filePath(QStringLiteral("docs%1/zwei.vxb").arg(m_run));
        QVERIFY(vxtest::writeFile(file, "2"));
        m_docId = postDocument(QStringLiteral("Brief"), file, QStringLiteral("Zweiter"));
        // The command ran during the post inside postDocument, so its start is already recorded
        // here.
        QCOMPARE(m_starts.size(), 1);
        // {Doc:Name} gives Zweiter, so the command works on the record just posted and not on the
        // document from init.
        QCOMPARE(m_starts.at(0).params,
                 (QStringList{QStringLiteral("neu"), QStringLiteral("Zweiter")}));
        // Filtered because the post writes protocol rows of its own.
        QCOMPARE(protocol(m_docId).filter(QStringLiteral("Dokument geöffnet")),
                 QStringList{QStringLiteral("Dokument geöffnet (angelegt)")});
        QVERIFY(program().DocumentOpened);

        VxDataSet& query = *m_archive->QueryDoc();
        query.Edit();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Dritter"));
        query.Post();
        // Only one start is added by the edit: the command for new documents does not run again.
        QCOMPARE(m_starts.size(), 2);
        QCOMPARE(m_starts.at(1).params,
                 (QStringList{QStringLiteral("geaendert"), QStringLiteral("Dritter")}));
        // Read from the table itself, to show that the change was stored along with the command's
        // run.
        QCOMPARE(stored(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = ?"), {m_docId})
                     .toString(),
                 QStringLiteral("Dritter"));
    }

    // The post is done when its command fails: the failure is shown, not raised.
    void testFailedCommandAfterPostIsReported() {
        m_archive->OnExecuteCommand = &DocArchiveExecuteCommand;
        m_config->WebFileHandling = 1;
        // A row with the defaults goes through the shell, which the address must not reach.
        vxtest::CommandRow row;
        row.execEvent = QStringLiteral("AfterPostNewDoc");
        addCommand(QStringLiteral("Brief"), QStringLiteral("angelegt"), row);
        const QString url = QStringLiteral("https://example.invalid/");
        expectBox();
        m_docId = postDocument(QStringLiteral("Brief"), url, QStringLiteral("Web"));
        QVERIFY(m_docId > 0);
        // The record stays stored with its address although the command on it failed.
        QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = ?"), {m_docId})
                     .toString(),
                 url);
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{reported(QStringLiteral("\"%1\" ist keine URL.").arg(url))});
        QVERIFY(m_shellCalls.isEmpty());
    }

    void testExecuteEventCommand() {
        // Without a command for the event the answer is false, and no opening is written to the
        // protocol.
        QVERIFY(!m_app->ExecuteEventCommand(QStringLiteral("AfterEditDBFields")));
        QVERIFY(newProtocol().isEmpty());
        vxtest::CommandRow row;
        row.execEvent = QStringLiteral("AfterEditDBFields");
        addCommand(QStringLiteral("Brief"), QStringLiteral("pruefen"), row);
        // The type now has an event command, but for another event, so the name has to match.
        QVERIFY(!m_app->ExecuteEventCommand(QStringLiteral("OnFileChange")));
        QVERIFY(m_shellCalls.isEmpty());
        QVERIFY(m_app->ExecuteEventCommand(QStringLiteral("AfterEditDBFields")));
        // The verb is the command's own name, and 3 is the SWSHOW default of a CommandRow.
        checkShellCall(QStringLiteral("pruefen"), m_file, 3);
        QCOMPARE(newProtocol(), QStringList{QStringLiteral("Dokument geöffnet (pruefen)")});
    }
};

VX_TEST_MAIN(TestVxApplication)
#include "tst_VxApplication.moc"
