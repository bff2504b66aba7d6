/*
 * Checks how an action registry lets a run through or blocks it. Each test calls start() to build
 * a data module and a host window, then sets the protection rules, the user's accounts and the
 * administrator level. It enters actions whose runs land in m_ran, shows the window and compares
 * m_ran with what the error log says. The settings object, the accounts object and the flags in
 * program() are shared with the code under test, so a change made after start() takes effect
 * without building anything anew. cleanup() takes the window down before the data module and puts
 * the program-wide state back.
 */
#include "mainwindow/actions/ActionRegistry.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// The administration as the gate asks it: the user's names and groups.
class AccountsAdmin : public AdminServices {
public:
    // User name and groups stand in one list, because the lookup below does not tell them apart.
    // Left empty, it makes every list check fail.
    QStringList accounts;
    // The text is split at the commas first and the quotes are removed afterwards, so a quoted
    // entry may hold blanks but no comma. The rule value buero,"Ver waltung" gives buero and Ver
    // waltung, and the second one matches the account of that name. Upper and lower case count as
    // the same.
    bool IsUserInList(const QString& CommaText) override {
        for (QString item : CommaText.split(QLatin1Char(','))) {
            item.remove(QLatin1Char('"'));
            if (accounts.contains(item.trimmed(), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

// The caption is logged without its mnemonic: the action is entered as "&Löschen" and appears here
// as "Löschen". The name has the spelling used at registration, even when the caller wrote it in
// lower case.
const QString BlockedDelete =
    QStringLiteral("Aufruf der gesperrten Funktion \"Löschen\" (ActDocDelete) wurde geblockt.");

} // namespace

// The registry alone on a host window: the one path of every run (menu,
// shortcut, name), the gate of [ProtectedActions] and of the administrator
// level, and what the archive asks of the protection.
class TestActionRegistry : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created in init() but handed to program() only in start(). Tests go on changing it through
    // this pointer, which is how new rules reach the registry.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Kept here as well as given to the data module, so that a test can fill in the accounts after
    // start().
    std::shared_ptr<AccountsAdmin> m_admin;
    std::unique_ptr<ControllerHost> m_host;
    QStringList m_ran; // actions run, by name

    // Valid only between start() and cleanup(); before that m_host is null.
    ActionRegistry& registry() const { return *m_host->actions; }

    // The data module reads the settings anew: the case's are set after it.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_admin = std::make_shared<AccountsAdmin>();
        m_dm->SetAdmin(m_admin);
        program().SetConfiguration(m_config);
        // The host comes last: it is built on the data module, and by then the module has its
        // administration and the program has the case's settings.
        m_host = std::make_unique<ControllerHost>(*m_dm);
    }
    // Enters an action whose run is recorded, in the menu "&Dokument".
    QAction* addAction(const QString& name, const QString& caption,
                       const QKeySequence& shortcut = {}) {
        // The name is captured by value because the function outlives this call. What lands in
        // m_ran is therefore the registered spelling, not the one a caller used to run the action.
        QAction* action = registry().Add(
            name, caption, [this, name](QObject*) { m_ran << name; }, shortcut);
        // Qt fires the shortcut of an action only when the action belongs to a widget, so the menu
        // entry is needed for the shortcut cases too.
        m_host->menu("MainMenuDocument")->addAction(action);
        return action;
    }
    // Update rules run only while the window is shown.
    void show() {
        // A failing check in here leaves only this helper. The failure is recorded, but the
        // calling test goes on with its next line.
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }
    // Counts occurrences of the text anywhere in the log, so the argument may be just a part of a
    // logged line.
    int logCount(const QString& line) const { return int(fileText(ErrorLogFile()).count(line)); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        m_ran.clear();
        program().AdminLevelActive = false;
    }
    void cleanup() {
        // The host goes before the data module it was built on. The check for unexpected boxes
        // follows the teardown, so boxes raised while the window closes count as well. If that
        // check fails, the directory stays until the next init() replaces it.
        m_host.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().AdminLevelActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The one path of every run

    void testDispatcher_data() {
        QTest::addColumn<QString>("source"); // menu, shortcut or name
        QTest::addColumn<QStringList>("protectedActions");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<int>("blockedLines");

        const QStringList adminOnly{QStringLiteral("ActDocDelete=(vxAdmin)")};
        // Seven rows are written for the key and for the name, five for the menu, which makes 19
        // cases.
        for (const char* source : {"menu", "shortcut", "name"}) {
            const QString s = QLatin1String(source);
            const bool viaMenu = s == u"menu";
            QTest::addRow("%s: no rules", source)
                << s << QStringList() << QStringList() << false << true << 0;
            // A hidden item cannot be clicked: only key and name reach the gate.
            if (!viaMenu)
                QTest::addRow("%s: (vxAdmin) blocks a user", source)
                    << s << adminOnly << QStringList() << false << false << 1;
            QTest::addRow("%s: (vxAdmin) runs for the administrator", source)
                << s << adminOnly << QStringList() << true << true << 0;
            // The rule spells the action in lower case and names the user second, so the row needs
            // both a comparison of action names without case and a look at the whole list.
            QTest::addRow("%s: the user in the list", source)
                << s << QStringList{QStringLiteral("actdocdelete=bert,anna")}
                << QStringList{QStringLiteral("anna")} << false << true << 0;
            // "anna" is not in this rule; the match comes from the quoted group with a blank in
            // its name.
            QTest::addRow("%s: a group of the user in the list", source)
                << s << QStringList{QStringLiteral("ActDocDelete=buero,\"Ver waltung\"")}
                << QStringList{QStringLiteral("anna"), QStringLiteral("Ver waltung")} << false
                << true << 0;
            if (!viaMenu)
                QTest::addRow("%s: neither user nor group in the list", source)
                    << s << QStringList{QStringLiteral("ActDocDelete=bert,buero")}
                    << QStringList{QStringLiteral("anna"), QStringLiteral("lager")} << false
                    << false << 1;
            // Having rules at all does not close the other actions: one that no rule names still
            // runs for a user without the level.
            QTest::addRow("%s: the rule of another action", source)
                << s << QStringList{QStringLiteral("ActDocPrint=(vxAdmin)")} << QStringList()
                << false << true << 0;
        }
    }

    void testDispatcher() {
        QFETCH(QString, source);
        QFETCH(QStringList, protectedActions);
        QFETCH(QStringList, accounts);
        QFETCH(bool, admin);
        QFETCH(bool, ran);
        QFETCH(int, blockedLines);

        start();
        m_config->ProtectedActions = protectedActions;
        m_admin->accounts = accounts;
        program().AdminLevelActive = admin;
        QAction* action = addAction(QStringLiteral("ActDocDelete"), QStringLiteral("&Löschen"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Delete));
        show();
        // Brings the visibility in line with the rules set after start(). The action must then be
        // visible exactly in the rows where it may run, so the menu and the gate cannot disagree.
        registry().UpdateActionVisibility();
        QCOMPARE(action->isVisible(), ran);

        if (source == u"menu") {
            action->trigger();
        } else if (source == u"shortcut") {
            // Key events reach a shortcut only in the active window, so the test waits for the
            // activation before it sends Ctrl+Del.
            m_host->window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&m_host->window));
            QTest::keyClick(&m_host->window, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            // The result says that the name was found, not that the action ran: it is true in the
            // blocked rows as well. The lower-case name checks that the lookup ignores case.
            QVERIFY(registry().ExecuteMainAction(QStringLiteral("actdocdelete")));
        }
        QCOMPARE(m_ran, ran ? QStringList{QStringLiteral("ActDocDelete")} : QStringList());
        QCOMPARE(logCount(BlockedDelete), blockedLines);
    }

    void testRunByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("protectedActions");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("a name no action has") << QStringLiteral("ActGibtEsNicht") << QStringList()
                                              << false << false << QStringList() << QString();
        QTest::newRow("hidden by a controller, no rules: runs")
            << QStringLiteral("ActOptionsLayout_DBEditEditing") << QStringList() << false << true
            << QStringList{QStringLiteral("ActOptionsLayout_DBEditEditing")} << QString();
        // The rule is for ActDocPrint, yet it changes the outcome for this hidden action: without
        // rules a hidden action runs by name, and as soon as the list holds one it is blocked and
        // logged.
        QTest::newRow("hidden by a controller, rules: blocked")
            << QStringLiteral("ActOptionsLayout_DBEditEditing")
            << QStringList{QStringLiteral("ActDocPrint=(vxAdmin)")} << false << true
            << QStringList()
            << QStringLiteral("Aufruf der gesperrten Funktion \"Layout bearbeiten\" "
                              "(ActOptionsLayout_DBEditEditing) wurde geblockt.");
        // No rule is set here. The action is held back by the missing level alone, and the caption
        // "A&PI-Befehl..." is logged as "API-Befehl...".
        QTest::newRow("an administrator action below the level")
            << QStringLiteral("actadminvxapi") << QStringList() << false << true << QStringList()
            << QStringLiteral("Aufruf der gesperrten Funktion \"API-Befehl...\" (ActAdminVxAPI) "
                              "wurde geblockt.");
        QTest::newRow("an administrator action at the level")
            << QStringLiteral("ActAdminVxAPI") << QStringList() << true << true
            << QStringList{QStringLiteral("ActAdminVxAPI")} << QString();
        QTest::newRow("the login needs no level")
            << QStringLiteral("ActAdminLogin") << QStringList() << false << true
            << QStringList{QStringLiteral("ActAdminLogin")} << QString();
        // Being disabled is not the same as being blocked: the name is found and nothing runs, but
        // no line goes to the log.
        QTest::newRow("a disabled action does not run")
            << QStringLiteral("ActFileDbProperties") << QStringList() << false << true
            << QStringList() << QString();
    }

    void testRunByName() {
        QFETCH(QString, name);
        QFETCH(QStringList, protectedActions);
        QFETCH(bool, admin);
        QFETCH(bool, matched);
        QFETCH(QStringList, ran);
        QFETCH(QString, logLine);

        start();
        m_config->ProtectedActions = protectedActions;
        program().AdminLevelActive = admin;
        addAction(QStringLiteral("ActOptionsLayout_DBEditEditing"),
                  QStringLiteral("Layout &bearbeiten"));
        // Hides the action the way a controller would, with no rule involved. The two "hidden by a
        // controller" rows depend on it.
        registry().SetActionVisible(QStringLiteral("ActOptionsLayout_DBEditEditing"), false);
        addAction(QStringLiteral("ActAdminVxAPI"), QStringLiteral("A&PI-Befehl..."));
        addAction(QStringLiteral("ActAdminLogin"), QStringLiteral("&Administrator..."));
        addAction(QStringLiteral("ActFileDbProperties"), QStringLiteral("&Eigenschaften..."));
        // The rule answers false whenever it is asked, which keeps this action disabled once the
        // window is shown.
        registry().SetUpdateRule(QStringLiteral("ActFileDbProperties"), [] { return false; });
        show();

        QCOMPARE(registry().ExecuteMainAction(name), matched);
        QCOMPARE(m_ran, ran);
        // Without an expected line no blocking message of any kind may be in the log; otherwise
        // the line must be there exactly once.
        if (logLine.isEmpty())
            QVERIFY(!fileText(ErrorLogFile()).contains(QStringLiteral("gesperrten Funktion")));
        else
            QCOMPARE(logCount(logLine), 1);
    }

    void testIsActionProtected() {
        start();
        addAction(QStringLiteral("ActDocDelete"), QStringLiteral("&Löschen"));
        addAction(QStringLiteral("ActDocPrint"), QStringLiteral("&Drucken"));
        show();
        QVERIFY(!registry().IsActionProtected(QStringLiteral("actdocdelete"))); // no rules

        m_config->ProtectedActions = {QStringLiteral("ActDocDelete=(vxAdmin)")};
        registry().UpdateActionVisibility();
        QVERIFY(registry().IsActionProtected(QStringLiteral("actdocdelete")));
        QVERIFY(!registry().IsActionProtected(QStringLiteral("ActDocPrint")));
        QVERIFY(!registry().IsActionProtected(QStringLiteral("ActGibtEsNicht")));
        // "(vxAdmin)" is compared with case: another spelling is a user list.
        m_config->ProtectedActions = {QStringLiteral("ActDocDelete=(VXADMIN)")};
        // The active level would lift a "(vxAdmin)" rule. Spelled "(VXADMIN)", the value is looked
        // up among the user's accounts instead; these are empty here, so the action stays
        // protected even for the administrator.
        program().AdminLevelActive = true;
        registry().UpdateActionVisibility();
        QVERIFY(registry().IsActionProtected(QStringLiteral("ActDocDelete")));
    }
};

VX_TEST_MAIN_WIDGETS(TestActionRegistry)
#include "tst_ActionRegistry.moc"
