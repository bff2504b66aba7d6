/*
 * Runs the administrator's and the options menu actions against a database in a temporary folder
 * and checks what they call, show, write and log. Fakes for the neighbouring services record their
 * calls as short strings, so an expectation is a list of strings in call order. For each data row
 * init() makes a fresh folder, the test calls start() to build data module, configuration, fakes,
 * controllers and window, and cleanup() tears them down again. Answers to dialogs are queued
 * before the action runs, because the dialogs are modal. The administrator level is global program
 * state and is therefore reset on both sides of a row.
 */
#include "mainwindow/menus/AdminMenuController.h"
#include "mainwindow/menus/OptionsMenuController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/ShellTypes.h"
#include "mainwindow/actions/AdminLevel.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/FakeSelection.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

// QTest columns travel as QVariant, so both types must be declared here, before addColumn() and
// QFETCH use them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(AdminMenuController::FullTextInfo)

namespace {

// The administration's dialogs, each there or not; what they were asked.
class FakeAdmin : public AdminServices {
public:
    // The four switches start as present; testActionsNeedTheirNeighbours turns one off through a
    // pointer to the member, so they have to stay plain bools.
    bool options = true;
    bool pickLists = true;
    bool assistant = true;
    bool indexer = true;
    // Filled by the options dialog, the pick-list editor and the indexer call. The assistant
    // leaves no entry, so testTypeChanges finds only the indexer line here.
    QStringList calls;
    std::function<void()> onOptions; // what the user does in the options dialog
    // Handed back unchanged as the editor's answer; its order matters, since the controls are
    // updated from the end of the list.
    QStringList changedPickLists;
    std::optional<QString> password; // none: the password box is cancelled

    // On a cancel the caller's Password stays untouched and only the false result tells it. The
    // level reaches this through the hook set in createControllers().
    bool AskAdminPassword(const QString&, QString& Password) override {
        if (!password)
            return false;
        Password = *password;
        return true;
    }
    bool HasOptionsDialog() const override { return options; }
    // Page and archive state go into one string. An empty page leaves two blanks: "" and true give
    // "options  offen", which is what testPreferences expects.
    void ShowOptionsDialog(const QString& Page, bool ArchiveOpen) override {
        calls << QStringLiteral("options %1 %2")
                     .arg(Page, QLatin1String(ArchiveOpen ? "offen" : "zu"));
        if (onOptions)
            onOptions();
    }
    bool HasPickListEditor() const override { return pickLists; }
    QStringList ShowPickListEditor(TVxArchive&) override {
        calls << QStringLiteral("picklists");
        return changedPickLists;
    }
    bool HasSetupAssistant() const override { return assistant; }
    std::function<void()> onAssistant;
    void ShowSetupAssistant() override {
        if (onAssistant)
            onAssistant();
    }
    bool HasIndexerInfo() const override { return indexer; }
    // Ask is recorded as a word so that a test can tell a silent rewrite ("ohne Frage") from one
    // that asks first.
    void WriteIndexerDirWatchApplications(const QString& IniFile, bool Ask) override {
        calls << QStringLiteral("indexer.ini %1 %2")
                     .arg(IniFile, QLatin1String(Ask ? "fragen" : "ohne Frage"));
    }
};

// Conversion returns the text as it came and notes it, so a test sees exactly what a menu action
// handed over, braces included.
class FakeDocTypes : public DocTypeServices {
public:
    bool window = true;
    QStringList converted;
    // Runs while the window would be showing; testTypeChanges uses it to look at the modified flag
    // at that moment and to set it.
    std::function<void()> onWindow;
    QString ConvertCmdString(const QString& Text) override {
        converted << Text;
        return Text;
    }
    bool HasApplicationWindow() const override { return window; }
    void ShowApplicationWindow() override {
        if (onWindow)
            onWindow();
    }
};

// Keeps the designer's presence and its being on screen apart: the first decides whether the
// layout actions are enabled, the second whether a run of them does anything.
class FakeRecordEntry : public RecordEntryServices {
public:
    bool designer = true;
    bool designerShowing = false;
    QStringList calls;
    bool HasLayoutDesigner() const override { return designer; }
    bool LayoutDesignerShowing() const override { return designerShowing; }
    void ShowLayoutDesigner(QWidget& Panel) override {
        calls << QStringLiteral("designer ") + Panel.objectName();
    }
    // The enumerator's number is the index into the names, so the values must lie in 0 to 2 and a
    // new panel needs its name at the matching place.
    void DesignEditorLayout(EditorLayoutPanel Panel) override {
        const char* names[] = {"main", "drawing", "other"};
        calls << QStringLiteral("editor ") + QLatin1String(names[int(Panel)]);
    }
    void UpdateLayouts() override { calls << QStringLiteral("update layouts"); }
    void CreateLayouts(const QString&) override { calls << QStringLiteral("create layouts"); }
};

// Overrides just the reload call, the one testReloadIniReplacesTheSettings expects after the
// settings have been exchanged.
class RecordingCapture : public CaptureServices {
public:
    QStringList calls;
    void PrintExReloadConfiguration() override { calls << QStringLiteral("print reload"); }
};

// Builds the log text for a blocked call, caption first and action name second: "API-Befehl..."
// and "ActAdminVxAPI" give ... Funktion "API-Befehl..." (ActAdminVxAPI) wurde geblockt.
QString blockedLine(const QString& caption, const QString& name) {
    return QStringLiteral("Aufruf der gesperrten Funktion \"%1\" (%2) wurde geblockt.")
        .arg(caption, name);
}

} // namespace

// The administrator's and the options menu on a host window, with the
// administrator level they log in through; the window's services they call
// (settings applied, pick-list controls, the current document, the caption,
// the navigator's operator) are recorded.
class TestAdminOptions : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase() and shared by all rows; the tests work in m_dir, which
    // newWindowCase() makes from it.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same object the program holds after start(), so a test can change settings through it.
    // After a reload the program has another object and this one still shows the old values.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // The fakes are shared with the data module: it gets its pointer in start(), while the test
    // keeps this one to script answers and read the calls.
    std::shared_ptr<FakeAdmin> m_admin;
    std::shared_ptr<FakeDocTypes> m_docTypes;
    std::shared_ptr<FakeRecordEntry> m_entry;
    std::shared_ptr<RecordingCapture> m_capture;
    // Holds a reference to the data module, so it is declared after m_dm and is destroyed before
    // it.
    std::unique_ptr<ControllerHost> m_host;
    FakeSelection m_selection;
    // The raw pointers from here on are set by createControllers(), are not deleted by this class
    // and mean something only between start() and cleanup().
    AdminLevel* m_level = nullptr;
    OptionsMenuController* m_options = nullptr;
    AdminMenuController* m_adminMenu = nullptr;
    QWidget* m_searchPanel = nullptr;
    QStringList m_windowCalls; // the window's services called, in order

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString common(const QString& name) const {
        return m_dir->filePath(QStringLiteral("common/") + name);
    }
    // Counts occurrences in the whole log, so other entries, such as the "alt" line written
    // beforehand, do not disturb the result.
    int logCount(const QString& line) const { return int(fileText(ErrorLogFile()).count(line)); }
    ActionRegistry& actions() const { return *m_host->actions; }
    // Gives the state as it was last worked out; after changing a switch or a setting, call
    // UpdateActions() or open the menu first.
    bool enabled(const QString& name) const { return actions().IsActionEnabled(name); }

    // The controllers as the window makes them, with its hooks recorded.
    void createControllers() {
        // The order follows the constructors: the level needs the host's window, registry and
        // menus, the options menu needs the level, and the administrator's menu needs the options
        // menu.
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_level = new AdminLevel(m_host->window, actions(), *m_host->menus);
        // Looks up m_admin when the question is asked, not now, so a test can set the password
        // after start().
        m_level->AskAdminPassword = [this](const QString& Prompt, QString& Password) {
            return m_admin->AskAdminPassword(Prompt, Password);
        };
        m_level->CreateActions();
        m_options = new OptionsMenuController(m_host->window, *m_host->session, actions(),
                                              *m_host->menus, m_host->status, *m_level);
        m_options->ApplySettings = [this] { m_windowCalls << QStringLiteral("settings"); };
        // Records just the field's name, for example "picklist STATE", which is enough to check
        // which fields were updated and in what order.
        m_options->UpdatePickListControls = [this](TVxDBField& Field) {
            m_windowCalls << QStringLiteral("picklist ") + Field.FieldName;
        };
        m_options->CurrentDocChanged = [this] { m_windowCalls << QStringLiteral("current"); };
        m_options->UpdateCaption = [this] { m_windowCalls << QStringLiteral("caption"); };
        m_searchPanel = new QWidget(&m_host->window);
        // The fake designer records the panel by this name, so testLayoutActions can tell that it
        // was given this very widget.
        m_searchPanel->setObjectName(QStringLiteral("LayoutPanelSearchFields"));
        m_options->SearchPanel = [this] { return m_searchPanel; };
        m_adminMenu =
            new AdminMenuController(m_host->window, *m_host->session, actions(), *m_host->menus,
                                    m_host->status, m_selection, *m_options);
        m_adminMenu->SetNavigatorOperatorOR = [this](const QString& Operator) {
            m_windowCalls << QStringLiteral("operator ") + Operator;
        };
        m_adminMenu->CreateActions();
        m_options->CreateActions();
        // As the window's creation leaves it.
        actions().SetActionVisible(QStringLiteral("ActOptionsLayout_DBEditEditing"), false);
    }

    // Brings up everything a test needs and ends with empty records. With archive false,
    // DocDataBase is not set here and no document database is opened; the type database is opened
    // in both cases.
    void start(bool archive = true) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        // The administrator's ini file lies in the common folder below the case folder, where
        // tests write it through common(), partly before start().
        m_config->AdminIniFile = common(QStringLiteral("admin.ini"));
        m_config->CreateMode = 0;
        if (archive)
            m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        // The configuration has to be in place before the controllers are made and the databases
        // opened, which come further down.
        program().SetConfiguration(m_config);
        m_admin = std::make_shared<FakeAdmin>();
        m_docTypes = std::make_shared<FakeDocTypes>();
        m_entry = std::make_shared<FakeRecordEntry>();
        m_capture = std::make_shared<RecordingCapture>();
        // The fakes are installed before createControllers(), so that the controllers never meet a
        // data module without them.
        m_dm->SetAdmin(m_admin);
        m_dm->SetDocTypes(m_docTypes);
        m_dm->SetRecordEntry(m_entry);
        m_dm->SetCapture(m_capture);
        createControllers();
        m_host->session->OpenApplDatabase(path(QStringLiteral("types.apl")));
        if (archive)
            m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        // Brings the actions in line with the databases just opened. It must also leave the
        // editing layout action hidden, which testLayoutActions checks.
        m_host->actions->UpdateActionVisibility();
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
        QCOMPARE(m_dm->DocArchive()->IsConnected(), archive);
        // Start-up can call the same services as the actions under test. Clearing the records here
        // lets a test compare the complete lists.
        m_entry->calls.clear();
        m_docTypes->converted.clear();
        m_windowCalls.clear();
    }
    // Checks only that the registry accepted the name; a blocked action, or one that finds nothing
    // to do, also returns true.
    void run(const QString& name) { QVERIFY(actions().ExecuteAction(name)); }

private Q_SLOTS:
    // The template databases are built once for the whole run, so that each row needs only its own
    // folder from them.
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    // The level flag belongs to the program and not to the host, so a new window alone would not
    // reset it.
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        program().AdminLevelActive = false;
    }

    // The launcher goes first, as testOpenIni's holds a reference to a local list that is gone by
    // now. Host and data module are ended before their folder is removed. The selection is a plain
    // member that start() does not renew, so its ids are cleared by hand.
    void cleanup() {
        setProgramLauncher({});
        program().AdminLevelActive = false;
        m_selection.ids.clear();
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The gate of the administrator's actions

    void testAdminActionsNeedTheLevel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("byMacro"); // ExecuteMainAction, any case

        // Captions contain umlauts and are read as UTF-8; the names are plain ASCII. Both must
        // match the registered action exactly, because they are compared with the log line.
        const struct {
            const char* name;
            const char* caption;
        } actions[] = {{"ActAdminReloadIni", "INI erneut einlesen"},
                       {"ActAdminOpenIni", "INI-Datei öffnen"},
                       {"ActAdminPreferences", "Einstellungen..."},
                       {"ActAdminShowErrorLog", "Logdatei öffnen"},
                       {"ActAdminInfoFTI", "Info Volltextindex"},
                       {"ActAdminVxAPI", "API-Befehl..."}};
        for (const auto& action : actions) {
            // Each of the six actions gives two rows, such as "ActAdminOpenIni by name" and
            // "ActAdminOpenIni by a macro", twelve in all.
            for (const bool byMacro : {false, true})
                QTest::addRow("%s %s", action.name, byMacro ? "by a macro" : "by name")
                    << QString::fromLatin1(action.name) << QString::fromUtf8(action.caption)
                    << byMacro;
        }
    }

    // Below the level nothing runs, whatever the action would show or
    // change; each call leaves its line in Error.log.
    void testAdminActionsNeedTheLevel() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, byMacro);
        // The ini file and the log exist before the call, so the actions would have something to
        // open or read. If nothing happens, it is the level that stopped them.
        QVERIFY(writeFile(common(QStringLiteral("admin.ini")), "[DataBase]\n"));
        QVERIFY(writeFile(common(QStringLiteral("Error.log")), "alt\n"));
        start();
        actions().UpdateActions();

        // Macros may write the name in any case, hence the lower-case form. Both ways return true
        // even though the action is blocked: the result says that the name was found.
        if (byMacro)
            QVERIFY(actions().ExecuteMainAction(name.toLower()));
        else
            QVERIFY(actions().ExecuteAction(name));

        // The log carries the registered spelling, also when the macro gave it in lower case.
        QCOMPARE(logCount(blockedLine(caption, name)), 1);
        // Compares the pointers: a reload that got through would have put a different object here.
        QCOMPARE(program().Configuration(), m_config);
        QVERIFY(scriptedUi().shown().isEmpty());
        QVERIFY(scriptedUi().textRequests().isEmpty());
        QCOMPARE(scriptedUi().dialogsRun(), 0);
        QVERIFY(m_admin->calls.isEmpty());
        QVERIFY(m_docTypes->converted.isEmpty());
    }

    // ---- The options dialog

    // The answer is whether the dialog was shown: not without the
    // administrator level where it is reserved, nor without a dialog.
    void testShowOptionsDialogGate_data() {
        QTest::addColumn<bool>("reserved"); // ActAdminPreferences=(vxAdmin)
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<bool>("dialog"); // the administration has an options dialog
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("level");

        // An optional without a value stands for the cancelled password box, which is something
        // other than an empty password.
        const std::optional<QString> cancelled;
        const std::optional<QString> right(QStringLiteral("geheim"));
        QTest::newRow("not reserved: no login") << false << cancelled << true << true << false;
        QTest::newRow("reserved, login cancelled") << true << cancelled << true << false << false;
        QTest::newRow("reserved, login succeeds") << true << right << true << true << true;
        QTest::newRow("no options dialog") << false << cancelled << false << false << false;
        // The level stays active although no dialog follows: the login comes first, and a missing
        // dialog does not take it back.
        QTest::newRow("reserved, login succeeds, no options dialog")
            << true << right << false << false << true;
    }

    // Calls the method directly instead of running the action, because its return value is what
    // the rows check.
    void testShowOptionsDialogGate() {
        QFETCH(bool, reserved);
        QFETCH(std::optional<QString>, password);
        QFETCH(bool, dialog);
        QFETCH(bool, result);
        QFETCH(bool, level);
        start();
        // Must be the same word as in the rows with a login, or the level would refuse it.
        m_config->SetAdminPass(QStringLiteral("geheim"));
        // The entry ties the action to the administrator level. Without it the dialog opens with
        // no login, as the first row shows.
        if (reserved)
            m_config->ProtectedActions = {QStringLiteral("ActAdminPreferences=(vxAdmin)")};
        actions().UpdateActionVisibility();
        m_admin->password = password;
        m_admin->options = dialog;
        // The greeting appears only after a successful login, so the other rows queue no answer.
        if (password)
            scriptedUi().answerNext(mrOk); // "Guten Tag Administrator"

        QCOMPARE(m_options->ShowOptionsDialog(QStringLiteral("TabSh7aDefaultFields"), true),
                 result);
        QCOMPARE(m_admin->calls, result ? QStringList{QStringLiteral("options TabSh7aDefaultFields "
                                                                     "offen")}
                                        : QStringList());
        QCOMPARE(program().AdminLevelActive, level);
        // The settings are applied only after the dialog.
        QCOMPARE(m_windowCalls, result ? QStringList{QStringLiteral("settings")} : QStringList());
    }

    void testPreferences_data() {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("moveCommonFiles");
        QTest::addColumn<QString>("call");

        // The two blanks are intended: with an archive open no page is asked for, and the empty
        // name leaves its place in the text.
        QTest::newRow("archive open") << true << false << QStringLiteral("options  offen");
        // Without an archive the dialog starts on the page TabSh2Database and is told that the
        // archive is closed.
        QTest::newRow("no archive: the database page")
            << false << false << QStringLiteral("options TabSh2Database zu");
        QTest::newRow("common files moved: the restart note")
            << true << true << QStringLiteral("options  offen");
    }

    void testPreferences() {
        QFETCH(bool, archive);
        QFETCH(bool, moveCommonFiles);
        QFETCH(QString, call);
        start(archive);
        // Sets the level directly, which spares the login; the login has its own test in
        // testShowOptionsDialogGate.
        program().AdminLevelActive = true;
        actions().UpdateActionVisibility();
        actions().UpdateActions();
        // The path changes while the dialog is open, as if the user had entered it. The menu has
        // to compare the state before and after to show the note, which then needs one answer.
        if (moveCommonFiles) {
            m_admin->onOptions = [] {
                program().Configuration()->CommonFilesPath = QStringLiteral("/srv/gemeinsam/");
            };
            scriptedUi().answerNext(mrOk);
        }

        run(QStringLiteral("ActAdminPreferences"));

        QCOMPARE(m_admin->calls, QStringList{call});
        const QString note =
            QStringLiteral("Verzeichnis der gemeinsamen Dateien geändert. \n"
                           "Beenden Sie das Programm bitte und starten Sie es neu.");
        QCOMPARE(scriptedUi().shownTexts(), moveCommonFiles ? QStringList{note} : QStringList());
    }

    // ---- Settings and ini files

    void testReloadIniReplacesTheSettings() {
        // The setting stands only in the file, so finding ODER later proves that the new object
        // has read it.
        QVERIFY(
            writeFile(common(QStringLiteral("admin.ini")), "[DataBase]\nSearchOperatorOR=ODER\n"));
        start();
        // The stores the new object reads: the machine hive names the folder.
        QVERIFY(m_config->WriteMachineSettings());
        // Set after the machine settings were written, so the stores do not hold this value. The
        // new object can have it only if the reload carries it over from the old one.
        m_config->ShowErrorToFile = path(QStringLiteral("fehler.txt"));
        program().AdminLevelActive = true;
        scriptedUi().answerNext(mrOk);

        run(QStringLiteral("ActAdminReloadIni"));

        const std::shared_ptr<TConfiguration> now = program().Configuration();
        // The reload installs a new object instead of refilling the old one, so a configuration
        // pointer kept from before still shows the old settings.
        QVERIFY(now != m_config);
        QCOMPARE(now->SearchOperatorOR, QStringLiteral("ODER"));
        QCOMPARE(now->ShowErrorToFile, m_config->ShowErrorToFile);
        // The list must hold exactly this entry: the operator goes to the navigator, and the
        // general ApplySettings hook is not called.
        QCOMPARE(m_windowCalls, QStringList{QStringLiteral("operator ODER")});
        QCOMPARE(m_capture->calls, QStringList{QStringLiteral("print reload")});
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{QLatin1Char('\'') + common(QStringLiteral("admin.ini")) +
                             QStringLiteral("' eingelesen.")});
    }

    void testOpenIni_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("missingReported");

        // The files are listed in another order than they open: dwmacro.ini, indexer.ini, then
        // admin.ini.
        QTest::newRow("all three, in order")
            << QStringList{QStringLiteral("admin.ini"), QStringLiteral("indexer.ini"),
                           QStringLiteral("dwmacro.ini")}
            << QStringList{QStringLiteral("dwmacro.ini"), QStringLiteral("indexer.ini"),
                           QStringLiteral("admin.ini")}
            << false;
        QTest::newRow("others missing: skipped")
            << QStringList{QStringLiteral("admin.ini")} << QStringList{QStringLiteral("admin.ini")}
            << false;
        // Only a missing admin.ini brings a message. indexer.ini is still opened, and the missing
        // dwmacro.ini is passed over silently.
        QTest::newRow("admin.ini missing: reported")
            << QStringList{QStringLiteral("indexer.ini")}
            << QStringList{QStringLiteral("indexer.ini")} << true;
    }

    void testOpenIni() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, opened);
        QFETCH(bool, missingReported);
        // The first file must exist before its type is looked up below.
        for (const QString& file : files)
            QVERIFY(writeFile(common(file), "[Install]\n"));
        // The desktop has an editor for ini files.
        const QString type = mimeTypeOfFile(common(files.first())).name();
        // The association uses the type name the lookup just returned, so the test does not depend
        // on what this system calls ini files.
        QVERIFY(
            writeFile(TestEnvironment::instance().configHome() + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\n" + type.toUtf8() + "=editor.desktop\n"));
        // %F stands for the files to open, so the path ends up as the last argument, where the
        // launcher below looks for it.
        QVERIFY(writeFile(TestEnvironment::instance().dataHome() +
                              QStringLiteral("/applications/editor.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %F\n"));
        QStringList launched;
        // Takes the place of starting a program and reports success. It holds a reference to the
        // local list, so cleanup() has to remove it.
        setProgramLauncher([&launched](const QString&, const QStringList& arguments) {
            // value() gives an empty string if there are no arguments, where at() would fail on
            // index -1.
            launched << QFileInfo(arguments.value(arguments.size() - 1)).fileName();
            return 0;
        });
        start();
        program().AdminLevelActive = true;
        if (missingReported)
            scriptedUi().answerNext(mrOk);

        run(QStringLiteral("ActAdminOpenIni"));

        QCOMPARE(launched, opened);
        const QStringList texts = scriptedUi().shownTexts();
        QCOMPARE(texts.size(), missingReported ? 1 : 0);
        if (missingReported)
            QVERIFY2(texts.first().startsWith(common(QStringLiteral("admin.ini")) +
                                              QStringLiteral(" nicht gefunden.")),
                     qPrintable(texts.first()));
    }

    // ---- The error log

    // Offered when the menu opens only while there is a log.
    void testErrorLogActionFollowsTheFile() {
        start();
        // Starting up may have written a log already; the first half of the test needs it gone.
        QFile::remove(common(QStringLiteral("Error.log")));
        QMenu* menu = m_host->menus->Menu(QStringLiteral("Ad&ministrator"));
        // The action's state is worked out when the menu is about to show, so the signal is sent
        // by hand and no menu has to pop up.
        Q_EMIT menu->aboutToShow();
        QVERIFY(!enabled(QStringLiteral("ActAdminShowErrorLog")));
        QVERIFY(writeFile(common(QStringLiteral("Error.log")), "Eintrag\n"));
        Q_EMIT menu->aboutToShow();
        QVERIFY(enabled(QStringLiteral("ActAdminShowErrorLog")));
    }

    void testErrorLogWindow_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<TModalResult>("answer"); // mrNone: no question
        QTest::addColumn<bool>("deleted");

        // The question about deleting is reserved for the administrator; another user gets the
        // window and nothing more.
        QTest::newRow("user: no question") << false << mrNone << false;
        QTest::newRow("administrator keeps it") << true << mrNo << false;
        QTest::newRow("administrator deletes it") << true << mrYes << true;
    }

    void testErrorLogWindow() {
        QFETCH(bool, admin);
        QFETCH(TModalResult, answer);
        QFETCH(bool, deleted);
        start();
        const QString log = common(QStringLiteral("Error.log"));
        QVERIFY(writeFile(log, "13.05.2026 Fehler Ä\n"));
        program().AdminLevelActive = admin;
        QRect geometry;
        QString caption;
        QString text;
        // The dialog exists only while it runs, so the values are copied out here and compared
        // later. The returned mrCancel closes it.
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            geometry = dialog.geometry();
            caption = dialog.windowTitle();
            text = dialog.findChild<QPlainTextEdit*>()->toPlainText();
            return mrCancel;
        });
        // Queued after the dialog's own answer because the question follows the window.
        if (answer != mrNone)
            scriptedUi().answerNext(answer);

        // Called directly, since running the action by name would be blocked in the row without
        // the administrator level.
        m_adminMenu->ActAdminShowErrorLogExecute();

        // The window takes 90 percent of the screen with a 5 percent margin. On 800 x 600 that is
        // 40, 30, 720, 540. The integer steps multiply first, as 5 / 100 alone would be 0.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(geometry, QRect(screen.width() * 5 / 100, screen.height() * 5 / 100,
                                 screen.width() * 90 / 100, screen.height() * 90 / 100));
        QCOMPARE(caption, QStringLiteral("Logdatei ") + log);
        QCOMPARE(text, QStringLiteral("13.05.2026 Fehler Ä\n"));
        QCOMPARE(scriptedUi().shownTexts(),
                 answer == mrNone
                     ? QStringList()
                     : QStringList{QStringLiteral("Soll die Logdatei gelöscht werden?")});
        QCOMPARE(QFileInfo::exists(log), !deleted);
    }

    // ---- The full-text information

    void testFullTextInfoText_data() {
        QTest::addColumn<AdminMenuController::FullTextInfo>("info");
        QTest::addColumn<QString>("golden");

        // FileTypes is filled here although the expected text has no line for it. The second row,
        // with CreateMode 2 and UseSearchWords set, does show "Indexierte Dateien".
        AdminMenuController::FullTextInfo plain;
        plain.IndexStatistics = QStringLiteral("12 Einträge für 5 Wörter");
        plain.WordList = QStringLiteral(".der.die.das.");
        plain.CreateMode = 1;
        plain.FileTypes = QStringLiteral("*.txt");
        QTest::newRow("stop words, nothing else")
            << plain
            << QStringLiteral("Volltextindex:          12 Einträge für 5 Wörter\n"
                              "Ignorierte Wörter:      .der.die.das.\n"
                              "\n"
                              "------------------------------------------------------------\n");

        // Starts from the first row's values, so the differences between the two expected texts
        // come from the fields set below.
        AdminMenuController::FullTextInfo full = plain;
        full.UseSearchWords = true;
        full.CreateMode = 2;
        full.IndexerService = true;
        // The parts arrive with CR LF line ends and the expected text has LF only, so the method
        // has to convert them.
        full.IndexerQueueInfo = QStringLiteral("2 Dokumente in Warteschleife\r\nDas älteste ...");
        full.DocumentSelected = true;
        // The word list ends in ", " and without a line end; the text takes it over as it is,
        // trailing blank included.
        full.DocWordList = QStringLiteral("Wörter des aktuellen Dokuments (2 Wörter):\r\n\r\n"
                                          "ANGEBOT, BRIEF, ");
        QTest::newRow("search words, files, the indexer and a document")
            << full
            << QStringLiteral("Volltextindex:          12 Einträge für 5 Wörter\n"
                              "Suchwortliste:          .der.die.das.\n"
                              "Indexierte Dateien:     *.txt\n"
                              "\n"
                              "DuvuvoZazudar:\n"
                              "2 Dokumente in Warteschleife\n"
                              "Das älteste ...\n"
                              "\n"
                              "------------------------------------------------------------\n"
                              "\n"
                              "Wörter des aktuellen Dokuments (2 Wörter):\n"
                              "\n"
                              "ANGEBOT, BRIEF, ");
    }

    // FullTextInfoText is static and works on the structure alone, so this test needs neither
    // start() nor a window.
    void testFullTextInfoText() {
        QFETCH(AdminMenuController::FullTextInfo, info);
        QFETCH(QString, golden);
        QCOMPARE(AdminMenuController::FullTextInfoText(info), golden);
    }

    // The window over the archive's real index.
    void testFullTextInfoWindow() {
        // The archive made from the templates has nothing indexed, hence the zeros below.
        start();
        program().AdminLevelActive = true;
        QString caption;
        QString text;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            caption = dialog.windowTitle();
            text = dialog.findChild<QPlainTextEdit*>()->toPlainText();
            return mrCancel;
        });
        actions().UpdateActions();
        run(QStringLiteral("ActAdminInfoFTI"));
        QCOMPARE(caption, QStringLiteral("Info Volltextindex"));
        // Checks just the beginning, up to the dot that opens the list of ignored words; the words
        // themselves are not part of the test.
        QVERIFY2(text.startsWith(QStringLiteral("Volltextindex:          0 Einträge für 0 Wörter\n"
                                                "Ignorierte Wörter:      .")),
                 qPrintable(text));
    }

    // ---- The API command

    void testApiCommand_data() {
        QTest::addColumn<std::optional<QString>>("entry"); // none: cancelled
        QTest::addColumn<QStringList>("converted");

        // A command entered without braces gets one pair around it before it is converted.
        QTest::newRow("the proposal")
            << std::optional<QString>(QStringLiteral("VxAPI:ListMainMenuEntries"))
            << QStringList{QStringLiteral("{VxAPI:ListMainMenuEntries}")};
        // Text that brings its own braces is passed on whole and unchanged. Another pair around it
        // would turn the two commands into one.
        QTest::newRow("braces given")
            << std::optional<QString>(QStringLiteral("{msgbox:Hallo} {msgbox:Welt}"))
            << QStringList{QStringLiteral("{msgbox:Hallo} {msgbox:Welt}")};
        // An empty entry is an optional holding an empty string, a cancelled box an optional
        // without a value. Neither may reach the conversion.
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringList();
        QTest::newRow("cancelled") << std::optional<QString>() << QStringList();
    }

    void testApiCommand() {
        QFETCH(std::optional<QString>, entry);
        QFETCH(QStringList, converted);
        start();
        program().AdminLevelActive = true;
        if (entry)
            scriptedUi().answerNextText(*entry);
        else
            scriptedUi().cancelNextText();
        m_docTypes->converted.clear();

        run(QStringLiteral("ActAdminVxAPI"));

        // The box must appear exactly once in every row, and with the same proposal, since that is
        // set before the user answers.
        QCOMPARE(scriptedUi().textRequests().size(), 1);
        const TextRequest& asked = scriptedUi().textRequests().first();
        QCOMPARE(asked.caption, program().ProgramName + QStringLiteral(" API"));
        QCOMPARE(asked.prompt, QStringLiteral("Geben Sie einen Befehl ein"));
        QCOMPARE(asked.text, QStringLiteral("VxAPI:ListMainMenuEntries"));
        QCOMPARE(m_docTypes->converted, converted);
    }

    // ---- The options menu

    // The changed pick lists reach the controls, the last changed first;
    // a name without a field definition is passed over.
    void testPickListChangesReachTheControls() {
        // The administrator level stays off here: the pick-list action of the options menu runs
        // without it.
        start();
        // KEINFELD is the name without a field. Going from the end, STATE is updated, KEINFELD is
        // passed over and NAME comes last.
        m_admin->changedPickLists = {QStringLiteral("NAME"), QStringLiteral("KEINFELD"),
                                     QStringLiteral("STATE")};
        run(QStringLiteral("ActOptionsChoiceLists"));
        QCOMPARE(m_admin->calls, QStringList{QStringLiteral("picklists")});
        QCOMPARE(m_windowCalls,
                 (QStringList{QStringLiteral("picklist STATE"), QStringLiteral("picklist NAME")}));
    }

    void testActionsNeedTheirNeighbours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("neighbour");

        QTest::newRow("preferences")
            << QStringLiteral("ActAdminPreferences") << QStringLiteral("options");
        QTest::newRow("indexer service")
            << QStringLiteral("ActAdminDuvuvoZazudar") << QStringLiteral("indexer");
        QTest::newRow("pick lists")
            << QStringLiteral("ActOptionsChoiceLists") << QStringLiteral("pickLists");
        QTest::newRow("assistant")
            << QStringLiteral("ActOptionsAssist") << QStringLiteral("assistant");
        QTest::newRow("document types")
            << QStringLiteral("ActOptionsApplication") << QStringLiteral("window");
        // The five layout actions hang on the same switch, the designer, and use their own name as
        // the row's name.
        for (const char* layout :
             {"ActOptionsLayout_SearchFields", "ActOptionsLayout_DBEditDefault",
              "ActOptionsLayout_DBEditDrawing", "ActOptionsLayout_DBEditEditing",
              "ActOptionsLayout_DBEditOther"})
            QTest::newRow(layout) << QString::fromLatin1(layout) << QStringLiteral("designer");
    }

    void testActionsNeedTheirNeighbours() {
        QFETCH(QString, name);
        QFETCH(QString, neighbour);
        start();
        // The indexer action also depends on this setting, so without it that row would fail at
        // the first check.
        m_config->DuvuvoZazudar = true;
        actions().UpdateActions();
        // Enabled first, so that the later change can only come from the switch.
        // ActAdminPreferences passes too, with the level off: the level is checked when an action
        // runs and does not grey it out.
        QVERIFY(enabled(name));

        // Picks the switch by the word in the row. Any word not listed falls through to the
        // designer, so a new neighbour needs its own branch.
        bool* present = neighbour == u"options"     ? &m_admin->options
                        : neighbour == u"indexer"   ? &m_admin->indexer
                        : neighbour == u"pickLists" ? &m_admin->pickLists
                        : neighbour == u"assistant" ? &m_admin->assistant
                        : neighbour == u"window"    ? &m_docTypes->window
                                                    : &m_entry->designer;
        *present = false;
        actions().UpdateActions();
        QVERIFY(!enabled(name));
    }

    // The counterpart to the indexer row above: the service is present, and the setting alone
    // switches the action off.
    void testIndexerServiceFollowsTheSetting() {
        start();
        m_config->DuvuvoZazudar = false;
        actions().UpdateActions();
        QVERIFY(!enabled(QStringLiteral("ActAdminDuvuvoZazudar")));
    }

    void testTypeChanges_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("indexerService");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("windowCalls");

        // The %1 is filled in by the test, because data functions run before init() and the row's
        // folder does not exist yet.
        const QString rewrite = QStringLiteral("indexer.ini %1 ohne Frage");
        const QString current = QStringLiteral("current");
        const QString caption = QStringLiteral("caption");
        // The type window run as its action always refreshes the current
        // document; the assistant only after a change, and then the caption.
        for (const char* action : {"ActOptionsApplication", "ActOptionsAssist"}) {
            const bool window = action == QLatin1String("ActOptionsApplication");
            // With nothing changed, the type window still refreshes the current document, while
            // the assistant only updates the caption.
            const QStringList unchanged = window ? QStringList{current} : QStringList{caption};
            const QStringList changed =
                window ? QStringList{current} : QStringList{current, caption};
            QTest::addRow("%s, unchanged", action)
                << QString::fromLatin1(action) << false << true << QStringList() << unchanged;
            QTest::addRow("%s, changed, no indexer service", action)
                << QString::fromLatin1(action) << true << false << QStringList() << changed;
            // The rewrite needs both the change and the service; the two rows before each lack one
            // of them.
            QTest::addRow("%s, changed, indexer service", action)
                << QString::fromLatin1(action) << true << true << QStringList{rewrite} << changed;
        }
    }

    // A changed type table rewrites the indexer service's folder list; the
    // flag is cleared before the window shows.
    void testTypeChanges() {
        QFETCH(QString, action);
        QFETCH(bool, modified);
        QFETCH(bool, indexerService);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, windowCalls);
        start();
        m_config->DuvuvoZazudar = indexerService;
        // Set to true beforehand, so that the check inside the callback really proves that the
        // action cleared it.
        m_dm->ApplTypesModified = true;
        // Serves both windows; the action under test opens one of them, and the flag set here
        // plays the part of the user's change.
        const auto change = [this, modified] {
            QVERIFY(!m_dm->ApplTypesModified);
            m_dm->ApplTypesModified = modified;
        };
        m_docTypes->onWindow = change;
        m_admin->onAssistant = change;
        actions().UpdateActions();

        run(action);

        // Puts this row's folder into the expected line; rows that expect no rewrite have nothing
        // to fill in.
        if (!calls.isEmpty())
            calls = {calls.first().arg(common(QStringLiteral("indexer.ini")))};
        QCOMPARE(m_admin->calls, calls);
        QCOMPARE(m_windowCalls, windowCalls);
        // Whatever was changed, the archive's document query has to be open again when the action
        // returns.
        const VxDataSet* query = m_dm->DocArchive()->QueryDoc();
        QVERIFY(query && query->Active());
        // A count other than zero would mean that a wait cursor was set and not taken back.
        QCOMPARE(m_host->status.waitCursors, 0);
    }

    // ---- Layouts

    void testLayoutActions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("call");

        QTest::newRow("search fields") << QStringLiteral("ActOptionsLayout_SearchFields")
                                       << QStringLiteral("designer LayoutPanelSearchFields");
        QTest::newRow("main window")
            << QStringLiteral("ActOptionsLayout_DBEditDefault") << QStringLiteral("editor main");
        QTest::newRow("drawing") << QStringLiteral("ActOptionsLayout_DBEditDrawing")
                                 << QStringLiteral("editor drawing");
        QTest::newRow("other") << QStringLiteral("ActOptionsLayout_DBEditOther")
                               << QStringLiteral("editor other");
        // Hidden, and run by name it designs the main fields.
        QTest::newRow("editing") << QStringLiteral("ActOptionsLayout_DBEditEditing")
                                 << QStringLiteral("editor main");
    }

    void testLayoutActions() {
        QFETCH(QString, name);
        QFETCH(QString, call);
        start();
        // The editing action was hidden in createControllers(). Being hidden does not stop it from
        // being run by name below.
        QCOMPARE(actions().IsActionVisible(name), name != u"ActOptionsLayout_DBEditEditing");
        run(name);
        QCOMPARE(m_entry->calls, QStringList{call});
        // Not while the designer shows.
        m_entry->calls.clear();
        // With the designer on screen the action is still accepted, so run() passes, but it must
        // not open a second layout.
        m_entry->designerShowing = true;
        run(name);
        QVERIFY(m_entry->calls.isEmpty());
    }

    void testUpdateLayoutFile_data() {
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("Nein") << mrNo << QStringList();
        // Only "update layouts" is the menu's own request; "create layouts" comes with the
        // reopening of the archive, so the order shows that the update is done first.
        QTest::newRow("Ja: updated, archive reopened")
            << mrYes
            << QStringList{QStringLiteral("update layouts"), QStringLiteral("create layouts")};
    }

    void testUpdateLayoutFile() {
        QFETCH(TModalResult, answer);
        QFETCH(QStringList, calls);
        start();
        // Read before the run, because the action closes the archive and opens it again.
        const QString layoutFile = m_dm->DocArchive()->GetLayoutFileName();
        scriptedUi().answerNext(answer);
        // With yes a second message announces the reopening and needs its own answer; with no the
        // first question is the only one.
        if (answer == mrYes)
            scriptedUi().answerNext(mrOk);

        run(QStringLiteral("ActOptionsUpdateLayoutFile"));

        QStringList texts{QStringLiteral("Soll das Layout ") + layoutFile +
                          QStringLiteral(" aktualisiert werden? Diese Dienstfunktion muss nur "
                                         "ausgeführt werden, wenn beim Laden des Layouts Fehler "
                                         "aufgetreten sind.")};
        if (answer == mrYes)
            texts << QStringLiteral("Die Datenbank wird jetzt geschlossen und erneut geöffnet");
        QCOMPARE(scriptedUi().shownTexts(), texts);
        QCOMPARE(m_entry->calls, calls);
        // Holds for both answers: after no the archive was left open, after yes it must have been
        // opened again.
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }
};

// The test class with its Q_OBJECT stands in a .cpp file, so the moc output has to be included
// below, after the class is complete.
VX_TEST_MAIN_WIDGETS(TestAdminOptions)
#include "tst_AdminOptions.moc"
