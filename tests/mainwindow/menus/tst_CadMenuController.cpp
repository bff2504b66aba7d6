/*
 * Checks the CAD menu controller by what it leaves behind: enabled flags, recorded action names,
 * recorded set-up requests, dialog texts and a file written by a started program. Each case gets
 * its own folder with databases and two document files, and start() then builds data module,
 * services, configuration, host and controller in that order. Rows that need other document types
 * change the type database before start() opens it. Machine settings are changed after start()
 * through the shared configuration, so the controller has to read them when it is asked. cleanup()
 * ends window and data module before the folder goes.
 */
#include "mainwindow/menus/CadMenuController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The CAD assistants: recorded, present or not.
class FakeDocTypes : public DocTypeServices {
public:
    // Asked anew at each HasCadSetup() call, so a test can withdraw the assistants after the
    // controller is built.
    bool cadSetup = true;
    // The APPLINTERN values in the order of the calls. The tests compare the whole list, so a
    // second offer for the same type would show up too.
    QStringList setups;
    bool HasCadSetup() const override { return cadSetup; }
    void ShowCadSetup(const QString& ApplIntern) override { setups << ApplIntern; }
};

// The new-drawing actions of the CAD menus, which the new documents enter:
// their rules ask the CAD menus whether the program is there.
const QStringList NewDrawingActions{u"ActAutoCadNewDrawing"_s, u"ActAutoCadNewBlock"_s,
                                    u"ActMegaCadNewDrawing"_s, u"ActMegaCadNewMacro"_s};

} // namespace

// The CAD menus alone on a host window over an archive of two letters and a
// MegaCAD drawing: the enabling by the machine's settings and the current
// document's type when a menu opens, the set-up offered for a missing CAD
// type, and the CAD programs started from the types' commands.
class TestCadMenuController : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object: the databases are made once in initTestCase() and serve
    // each case as the source of its folder.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Declared before m_host and so destroyed after it, because the host is constructed on a
    // reference to this module.
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module, which is how a flag set here after start() reaches the
    // controller.
    std::shared_ptr<FakeDocTypes> m_docTypes;
    std::unique_ptr<ControllerHost> m_host;
    // Made anew by each start(); this class never deletes it itself.
    CadMenuController* m_cad = nullptr;
    QStringList m_ran;      // the document actions the CAD menus ran
    int m_documentMenu = 0; // how often the document menu's refresh ran

    QString path(const QString& name) const { return m_dir->filePath(name); }
    ActionRegistry& actions() const { return *m_host->actions; }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }

    // The host shown on the case's archive and type database, the CAD menus
    // after the new-drawing actions as the window enters them.
    void start(bool typesOpen = true) {
        // Services and configuration are in place before the host and the controller are
        // constructed, so both can use them from the beginning.
        m_dm = std::make_unique<TDModul>();
        m_docTypes = std::make_shared<FakeDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        // Empty bodies are enough, as the tests look at whether these actions are enabled and
        // never run them. They must exist before the update rules below are set on them.
        for (const QString& name : NewDrawingActions)
            actions().Add(name, name, [](QObject*) {});
        // Both record their own name, so the export and import test can tell which document action
        // was run and in what order.
        for (const char* name : {"ActDocSendTo", "ActDocExplorer"})
            actions().Add(QLatin1String(name), QLatin1String(name),
                          [this, name](QObject*) { m_ran << QLatin1String(name); });
        m_cad = new CadMenuController(m_host->window, *m_host->session, actions(), *m_host->menus);
        // Counts instead of refreshing anything; the menu test expects one call for each CAD menu
        // opened.
        m_cad->MainMenuDocumentClick = [this] { ++m_documentMenu; };
        m_cad->CreateActions();
        // The rules call into m_cad, so they come after its construction. The name is captured by
        // value because the loop variable is gone when a rule runs.
        for (const QString& name : NewDrawingActions)
            actions().SetUpdateRule(name,
                                    [this, name] { return m_cad->cadProgramInstalled(name); });
        // Left out for the case in which the CAD type is looked up with no type database open.
        if (typesOpen)
            m_host->session->OpenApplDatabase(path(u"types.apl"_s));
        m_host->session->OpenDocumentDatabase(path(u"archive.vxp"_s));
        archive().SelectAllDocuments(); // the first search, as the search panel runs it
        m_host->window.show();
        // A failing QVERIFY leaves only start(), and the test function that called it goes on. As
        // the last statement it skips no set-up step.
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }
    // Brings the update rules up to date before executing, since tests change settings, the
    // current record or the services after start() and no idle update is awaited.
    bool run(const QString& name) {
        actions().UpdateActions();
        return actions().ExecuteAction(name);
    }
    // Works on the case's own type database and is called before start(), so the rows are there
    // when the session opens it.
    void addTypes(const QStringList& statements) {
        runSqliteStatements(path(u"types.apl"_s), statements);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        // Makes the databases first; the insert below needs the APPL table in "types.apl".
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
        // The value 'megacad prt' in APPLINTERN is what marks 'Zeichnung' as the MegaCAD drawing
        // type; the type's visible name plays no part in that.
        runSqliteStatements(m_templates.filePath(u"types.apl"_s),
                            {u"INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                             "('Brief', 'D', 'txt', ''), "
                             "('Zeichnung', 'D', 'prt', 'megacad prt')"_s});
    }

    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        // Kept in a member because start() hands this same object to the program, and tests go on
        // changing it afterwards.
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        m_ran.clear();
        m_documentMenu = 0;
        // The two files stand behind the FILENAME values inserted below; their content does not
        // matter to the tests.
        for (const char* name : {"brief 1.txt", "plan.prt"})
            QVERIFY(writeFile(path(QLatin1String(name)), "Inhalt"));
        // The tests rely on this order: record 1 is the letter, record 2 the drawing. Both paths
        // go into one arg() call, which replaces %1 and %2 in a single pass, so a percent sign
        // inside the first path cannot be taken for a placeholder.
        runSqliteStatements(
            path(u"archive.vxp"_s),
            {u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, USERNAME) VALUES "
             "(1, 'Brief 1', 'Brief', 'D', '%1', 'anna'), "
             "(2, 'Plan', 'Zeichnung', 'D', '%2', 'anna')"_s.arg(path(u"brief 1.txt"_s),
                                                                 path(u"plan.prt"_s))});
    }

    void cleanup() {
        // Takes host and data module first, while the folder with their databases still exists,
        // and returns a text that must be empty for the case to pass.
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // Opening a menu brings its actions up to date without the idle update,
    // and refreshes the document actions as "&Dokument" does.
    void testCadMenusFollowMachineSettingsAndType_data() {
        QTest::addColumn<bool>("autoCad");
        QTest::addColumn<bool>("megaCad");
        // Counted from zero, while SetRecNo() counts from one: 0 selects the letter as record 1,
        // and 1 selects the drawing as record 2.
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        const QStringList autoCadActions{u"ActAutoCadExecuteCadPrg"_s, u"ActAutoCadNewDrawing"_s,
                                         u"ActAutoCadNewBlock"_s};
        const QStringList megaCadActions{u"ActMegaCadImport"_s, u"ActMegaCadNewDrawing"_s,
                                         u"ActMegaCadNewMacro"_s};
        // Kept out of the MegaCAD list because it follows the current document's type and not the
        // installed program: the last row has no CAD program at all and still expects it enabled.
        const QString exportAction = u"ActMegaCadExport"_s;
        QTest::newRow("none installed, a letter")
            << false << false << 0 << QStringList()
            << autoCadActions + megaCadActions + QStringList{exportAction};
        QTest::newRow("AutoCAD, a letter")
            << true << false << 0 << autoCadActions << megaCadActions + QStringList{exportAction};
        QTest::newRow("MegaCAD, a letter")
            << false << true << 0 << megaCadActions << autoCadActions + QStringList{exportAction};
        QTest::newRow("MegaCAD, a drawing")
            << false << true << 1 << megaCadActions + QStringList{exportAction} << autoCadActions;
        QTest::newRow("none installed, a drawing")
            << false << false << 1 << QStringList{exportAction} << autoCadActions + megaCadActions;
    }
    void testCadMenusFollowMachineSettingsAndType() {
        QFETCH(bool, autoCad);
        QFETCH(bool, megaCad);
        QFETCH(int, currentRow);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        start();
        // Set only after the controller exists, so values read once during CreateActions() would
        // fail the rows.
        m_config->AutoCAD = autoCad;
        m_config->MegaCAD = megaCad;
        archive().QueryDoc()->SetRecNo(currentRow + 1);
        // Sends the signal Qt emits before a menu opens, without showing a popup. UpdateActions()
        // is deliberately not called: the enabled flags checked below have to come from the menus'
        // own handling.
        Q_EMIT m_host->menu("MainMenuAutoCad")->aboutToShow();
        Q_EMIT m_host->menu("MainMenuMegaCad")->aboutToShow();
        for (const QString& name : enabled)
            QVERIFY2(actions().IsActionEnabled(name), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!actions().IsActionEnabled(name), qPrintable(name));
        // One refresh from the AutoCAD menu and one from the MegaCAD menu; init() had set the
        // counter to zero.
        QCOMPARE(m_documentMenu, 2);
    }

    // MegaCAD's export and import are the document actions' send and drag.
    void testMegaCadExportAndImport() {
        start();
        m_config->MegaCAD = true;
        // Moves to the drawing, because the export is disabled on the letter.
        archive().QueryDoc()->SetRecNo(2);
        QVERIFY(actions().ExecuteMainAction(u"ActMegaCadOpenMenu"_s));
        QVERIFY(run(u"ActMegaCadExport"_s));
        QVERIFY(run(u"ActMegaCadImport"_s));
        // Comparing the whole list also proves that each document action ran exactly once, the
        // send before the explorer.
        QCOMPARE(m_ran, (QStringList{u"ActDocSendTo"_s, u"ActDocExplorer"_s}));
    }

    void testAssistantsNeedTheDocumentTypes() {
        start();
        actions().UpdateActions();
        QVERIFY(actions().IsActionEnabled(u"ActAutoCadExecuteAssist"_s));
        // Only the services' answer changes here, so the next UpdateActions() must ask again and
        // not keep the earlier result.
        m_docTypes->cadSetup = false;
        actions().UpdateActions();
        QVERIFY(!actions().IsActionEnabled(u"ActAutoCadExecuteAssist"_s));
        QVERIFY(!actions().IsActionEnabled(u"ActMegaCadExecuteAssist"_s));
    }

    // Without the type "MegaCAD Prt" the set-up is offered; without the
    // assistants only the missing type is named.
    void testMissingCadTypeOffersSetUp_data() {
        QTest::addColumn<bool>("assistants");
        QTest::addColumn<bool>("typesOpen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("setups");
        // Begins with a carriage return, which parts the question from the sentence before it. The
        // shown text is compared in full, so this character counts as well.
        const QString question =
            u"\rSoll jetzt der Assistenten für die CAD-Einrichtung gestartet werden?"_s;
        // The message spells the type "MegaCAD Prt", while the assistant receives the lower-case
        // value used in APPLINTERN.
        QTest::newRow("MegaCAD") << true << true << u"ActMegaCadExecuteCadPrg"_s
                                 << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s + question
                                 << QStringList{u"megacad prt"_s};
        QTest::newRow("MegaCAD plot") << true << true << u"ActMegaCadExecutePlotPrg"_s
                                      << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s + question
                                      << QStringList{u"megacad prt"_s};
        // Needs no change to the database, as the templates contain no AutoCAD type.
        QTest::newRow("AutoCAD") << true << true << u"ActAutoCadExecuteCadPrg"_s
                                 << u"Dokumenttyp AutoCAD.Drawing nicht gefunden."_s + question
                                 << QStringList{u"autocad.drawing"_s};
        // A type database that is not open counts like a type that is not found: same message,
        // same offer.
        QTest::newRow("no type database") << true << false << u"ActMegaCadExecuteCadPrg"_s
                                          << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s + question
                                          << QStringList{u"megacad prt"_s};
        QTest::newRow("no assistants")
            << false << true << u"ActMegaCadExecuteCadPrg"_s
            << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s << QStringList();
    }
    void testMissingCadTypeOffersSetUp() {
        QFETCH(bool, assistants);
        QFETCH(bool, typesOpen);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(QStringList, setups);
        // The drawing type exists, but under another APPLINTERN.
        addTypes({u"UPDATE APPL SET APPLINTERN = 'megacad mac' WHERE APPLNAME = 'Zeichnung'"_s});
        start(typesOpen);
        // The AutoCAD action is disabled without this setting, and run() applies the rules before
        // it executes.
        m_config->AutoCAD = true;
        m_docTypes->cadSetup = assistants;
        // The text is a yes/no question while the assistants exist, and a mere notice to be
        // confirmed when they do not.
        if (assistants)
            scriptedUi().answerNext(mrYes);
        else
            scriptedUi().answerNext(mrOk);
        QVERIFY(run(action));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{shown});
        QCOMPARE(m_docTypes->setups, setups);
    }

    // The type's command names the program; it starts directly, with no
    // arguments, the plot program in its own folder. The type database keeps
    // its current type.
    void testCadCommandStartsItsProgram_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("MegaCAD") << u"ActMegaCadExecuteCadPrg"_s << u"executecad"_s << false;
        QTest::newRow("plot program") << u"ActMegaCadExecutePlotPrg"_s << u"ExecutePlot"_s << true;
    }
    void testCadCommandStartsItsProgram() {
        QFETCH(QString, action);
        QFETCH(QString, command);
        QFETCH(bool, inProgramFolder);
        VX_REQUIRE_TOOL(haveTool(u"sh"_s), "sh is needed for the recording program");
        // The blanks in folder and file name are intended: a start that split the path at blanks
        // would not find the program.
        const QString folder = path(QStringLiteral("cad programme"));
        QVERIFY(QDir().mkpath(folder));
        const QString record = path(QStringLiteral("aufruf.txt"));
        const QString program = folder + QStringLiteral("/mega cad.sh");
        // Records the argument count, then one line per argument, then the physical working
        // directory. It writes to "aufruf.txt.tmp" and renames it at the end, so the wait below
        // cannot find a half-written record.
        QVERIFY(writeFile(program, QStringLiteral("#!/bin/sh\n"
                                                  "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; "
                                                  "done; pwd -P; } > \"%1.tmp\"\n"
                                                  "mv \"%1.tmp\" \"%1\"\n")
                                       .arg(record)
                                       .toUtf8()));
        // The program is started directly and not through a shell call naming the script, so the
        // file needs the execute permission.
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        addTypes({u"INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, APPLEXE) VALUES "
                  "('Zeichnung', '%1', 'CAD', '%2')"_s.arg(command, program)});
        start();
        TApplDatabase& types = *m_dm->ApplDatabase();
        // Puts the type database on a type other than the one owning the command. Were it left on
        // 'Zeichnung' by the lookup, the check of GetApplName() below would fail.
        QVERIFY(types.LocateApplName(QStringLiteral("Brief")));
        QVERIFY(run(action));
        // The program runs as a process of its own, so its record is awaited for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 30000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).trimmed().split(u'\n');
        // Canonical, because "pwd -P" resolves symbolic links and the temporary folder may be
        // reached through one. The plot program expects "cad programme", the CAD program the
        // working directory of the test process.
        const QString expectedFolder =
            QFileInfo(inProgramFolder ? folder : QDir::currentPath()).canonicalFilePath();
        // With no arguments the record has exactly two lines: "0" and the folder. One argument
        // would give "1" and a line in between.
        QCOMPARE(lines, (QStringList{u"0"_s, expectedFolder}));
        QCOMPARE(types.GetApplName(), QStringLiteral("Brief"));
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
    }
};

VX_TEST_MAIN_WIDGETS(TestCadMenuController)
#include "tst_CadMenuController.moc"
