/*
 * Drives the administrator login without real dialogs: start() builds a host window, puts an
 * AdminLevel on it and replaces its password box and caption update with functions that replay
 * m_passwords and record the calls. A test queues its password entries and message box answers
 * first, then calls the login, the password check or the developer switch. Afterwards it compares
 * the two flags in program(), the visible menus, the boxes shown and the log. Both flags are
 * program-wide, so init() and cleanup() clear them around each case.
 */
#include "mainwindow/actions/AdminLevel.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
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
#include <optional>

using namespace vxtest;

// The administrator level alone on a host window: the login and its
// answers, leaving the level, the login action in both menus, the developer
// switch and the administrator's menu following the level.
class TestAdminLevel : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    // Set by start() and not deleted in this class. It is built on the host's window and must not
    // be used after cleanup() has reset the host.
    AdminLevel* m_level = nullptr;
    // Taken from the front, one per prompt. An exhausted list acts like a cancelled box, so a test
    // that queues nothing never gets a password accepted by accident.
    QList<std::optional<QString>> m_passwords; // the password box's answers; none: cancelled
    // One entry per prompt, so its size also tells how often the password was asked for.
    QStringList m_prompts;
    int m_captions = 0; // how often the caption was asked for

    // The level as the window makes it, with its hooks recorded.
    void start() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_level = new AdminLevel(m_host->window, *m_host->actions, *m_host->menus);
        // Keeps the contract of the password box: false means cancelled and leaves Password
        // untouched, true means that Password holds the entry.
        m_level->AskAdminPassword = [this](const QString& Prompt, QString& Password) {
            m_prompts << Prompt;
            // takeFirst() must not be called on an empty list, hence the check before it.
            const std::optional<QString> answer =
                m_passwords.isEmpty() ? std::nullopt : m_passwords.takeFirst();
            if (answer)
                Password = *answer;
            return answer.has_value();
        };
        m_level->UpdateCaption = [this] { ++m_captions; };
        m_level->CreateActions();
        // The developer menu starts hidden, so that a test can see whether the switch brings it
        // up.
        m_host->menus->SetMenuShown(QStringLiteral("&Entwickler"), false);
        // The level is off after init(), so this update hides the administrator's menu;
        // testAdminLogin checks that before it logs in.
        m_host->actions->UpdateActionVisibility();
    }
    // Asks for the menu's entry in its parent, not whether the menu is open at the moment.
    bool menuShown(const QString& caption) const {
        return m_host->menus->Menu(caption)->menuAction()->isVisible();
    }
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
        m_passwords.clear();
        m_prompts.clear();
        m_captions = 0;
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
    }
    void cleanup() {
        m_host.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    void testAdminLogin_data() {
        QTest::addColumn<QString>("password"); // empty: none defined
        QTest::addColumn<bool>("withSender");
        QTest::addColumn<QStringList>("entries"); // "<cancel>" cancels
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("logLines"); // "Es ist kein Passwort definiert!"

        const QString info = QStringLiteral(
            "Administrator-Zugriff aktiviert.\n\nHinweis: Um das System vor unberechtigten "
            "Zugriffen zu schützen, können Sie ein Administrator-Passwort definieren (Menü "
            "Ansicht-Optionen-Einstellungen).");
        // The sender makes the difference between the first two rows: both reach the level, but
        // only a login with a sender shows the hint box and logs that no password is defined.
        QTest::newRow("no password, from the menu")
            << QString() << true << QStringList() << true << false << QStringList{info} << 1;
        QTest::newRow("no password, by the program")
            << QString() << false << QStringList() << true << false << QStringList() << 0;
        QTest::newRow("the password in other case")
            << QStringLiteral("Geheim") << true << QStringList{QStringLiteral("gEHEIM")} << true
            << false << QStringList{QStringLiteral("Guten Tag Administrator")} << 0;
        // The password "Geheim" and the suffix "KorbLinse" make "GeheimKorbLinse", which the entry
        // matches apart from case. Such a login switches on the level and developer mode together
        // and shows no greeting.
        QTest::newRow("password and suffix in any case")
            << QStringLiteral("Geheim") << true << QStringList{QStringLiteral("GeheimkorbLINSE")}
            << true << true << QStringList() << 0;
        // "geheimer" begins with the password but is neither equal to it nor followed by the
        // suffix, so a mere beginning must not be enough.
        QTest::newRow("a wrong password")
            << QStringLiteral("Geheim") << true << QStringList{QStringLiteral("geheimer")} << false
            << false
            << QStringList{QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!")} << 0;
        // Cancelling refuses the level silently, while a wrong password is answered with a box.
        QTest::newRow("cancelled")
            << QStringLiteral("Geheim") << true << QStringList{QStringLiteral("<cancel>")} << false
            << false << QStringList() << 0;
    }

    // The administrator's menu and the caption follow every outcome.
    void testAdminLogin() {
        QFETCH(QString, password);
        QFETCH(bool, withSender);
        QFETCH(QStringList, entries);
        QFETCH(bool, admin);
        QFETCH(bool, developer);
        QFETCH(QStringList, boxes);
        QFETCH(int, logLines);

        start();
        QVERIFY(!menuShown(QStringLiteral("Ad&ministrator")));
        // Both values are set after start(), so the login has to read them from the settings when
        // it runs, not when the level is created.
        m_config->SetAdminPass(password);
        m_config->SetDeveloperPasswordSuffix(QStringLiteral("KorbLinse"));
        for (const QString& entry : entries)
            m_passwords << (entry == u"<cancel>" ? std::nullopt : std::optional(entry));
        // Queues one OK for each expected box. The boxes actually shown are compared with the list
        // further down.
        for (int i = 0; i < boxes.size(); ++i)
            scriptedUi().answerNext(mrOk);

        // The window merely serves as some sender that is not null.
        m_level->ActAdminLoginExecute(withSender ? &m_host->window : nullptr);

        QCOMPARE(program().AdminLevelActive, admin);
        QCOMPARE(program().DeveloperModeActive, developer);
        // Each text is cut at its first carriage return; a text without one stays whole.
        QStringList shown = scriptedUi().shownTexts();
        for (QString& text : shown)
            text = text.section(QLatin1Char('\r'), 0,
                                0); // the error box adds the administrator's text
        QCOMPARE(shown, boxes);
        // One prompt per entry: nothing is asked when no password is defined, and a wrong or
        // cancelled entry is not followed by a second prompt.
        QCOMPARE(m_prompts.size(), entries.size());
        QCOMPARE(logCount(QStringLiteral("Administratorebene aktiviert. Es ist kein Passwort "
                                         "definiert!")),
                 logLines);
        QCOMPARE(menuShown(QStringLiteral("Ad&ministrator")), admin);
        // The caption is refreshed exactly once per login, also after a refusal or a cancel.
        QCOMPARE(m_captions, 1);
        // No spelling of the password may reach the log. Ignoring case also catches what the user
        // typed, such as "gEHEIM".
        QVERIFY(!fileText(ErrorLogFile()).contains(QStringLiteral("Geheim"), Qt::CaseInsensitive));
    }

    void testLeavingTheLevel() {
        start();
        program().AdminLevelActive = true;
        program().DeveloperModeActive = true;
        // With the level already active, the same action asks whether to leave it. "Nein" keeps
        // the level; the second call with "Ja" ends it but leaves developer mode on.
        scriptedUi().answerNext(mrNo);
        m_level->ActAdminLoginExecute(&m_host->window);
        QVERIFY(program().AdminLevelActive);
        scriptedUi().answerNext(mrYes);
        m_level->ActAdminLoginExecute(&m_host->window);
        QVERIFY(!program().AdminLevelActive);
        QVERIFY(program().DeveloperModeActive);
        QCOMPARE(scriptedUi().shownTexts().last(), QStringLiteral("Administratorebene verlassen?"));
        QVERIFY(!menuShown(QStringLiteral("Ad&ministrator")));

        // A wrong password in a later prompt drops the level too.
        program().AdminLevelActive = true;
        // Here the password check is called directly with a prompt of its own. The queued OK
        // answers the box about the wrong password.
        m_config->SetAdminPass(QStringLiteral("Geheim"));
        m_passwords << QStringLiteral("falsch");
        scriptedUi().answerNext(mrOk);
        m_level->CheckAdminPassword(QStringLiteral("Altes Passwort eingeben:"));
        QVERIFY(!program().AdminLevelActive);
        QCOMPARE(m_prompts.last(), QStringLiteral("Altes Passwort eingeben:"));
    }

    void testLoginActionInBothMenus() {
        start();
        QAction* login = m_host->actions->Action(QStringLiteral("ActAdminLogin"));
        QVERIFY(login);
        QCOMPARE(login->text(), QStringLiteral("&Administrator..."));
        // Both menus hold the same QAction object, not copies, so text, visibility and enabled
        // state cannot drift apart. On this host it is the only entry in either menu.
        QCOMPARE(m_host->menu("MainMenuAdmin")->actions(), QList<QAction*>{login});
        QCOMPARE(m_host->menu("MainMenuDeveloper")->actions(), QList<QAction*>{login});
        // Below the level the menu is hidden, yet the login runs by name.
        scriptedUi().answerNext(mrOk);
        QVERIFY(m_host->actions->ExecuteMainAction(QStringLiteral("ActAdminLogin")));
        QVERIFY(program().AdminLevelActive);
    }

    // The level decides the administrator's menu whoever updates the
    // visibility (the options dialog's settings, the start-up).
    void testAdminMenuFollowsTheLevel_data() {
        QTest::addColumn<bool>("admin");
        QTest::newRow("user") << false;
        QTest::newRow("administrator") << true;
    }
    void testAdminMenuFollowsTheLevel() {
        QFETCH(bool, admin);
        start();
        // The flag is set directly, without any call to AdminLevel, so the update of the
        // visibility alone has to bring the menu in line.
        program().AdminLevelActive = admin;
        m_host->actions->UpdateActionVisibility();
        QCOMPARE(menuShown(QStringLiteral("Ad&ministrator")), admin);
        QVERIFY(!menuShown(QStringLiteral("&Entwickler")));
    }

    void testDeveloperSwitch_data() {
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<bool>("levelBefore");
        QTest::addColumn<bool>("developer");
        QTest::newRow("yes, logging in") << TModalResult(mrYes) << false << true;
        QTest::newRow("yes, at the level") << TModalResult(mrYes) << true << true;
        QTest::newRow("no") << TModalResult(mrNo) << false << false;
    }

    void testDeveloperSwitch() {
        QFETCH(TModalResult, answer);
        QFETCH(bool, levelBefore);
        QFETCH(bool, developer);

        start();
        program().AdminLevelActive = levelBefore;
        scriptedUi().answerNext(answer);
        // The answers are used in the order they are queued: first the question about developer
        // mode, then the box of the login. At the level no login follows, so a second answer would
        // be left over.
        if (answer == mrYes && !levelBefore)
            scriptedUi().answerNext(mrOk); // no password: the login's hint box
        m_level->DeveloperSwitch();

        QCOMPARE(scriptedUi().shownTexts().first(), QStringLiteral("Entwicklermodus aktivieren?"));
        QCOMPARE(scriptedUi().shown().first().request.type, mtWarning);
        QCOMPARE(scriptedUi().shown().size(), answer == mrYes && !levelBefore ? 2 : 1);
        QCOMPARE(menuShown(QStringLiteral("&Entwickler")), developer);
        QCOMPARE(program().DeveloperModeActive, developer);
        // The expected developer state also serves for the level: each "yes" row ends at the
        // level, and the "no" row begins below it and stays there.
        QCOMPARE(program().AdminLevelActive, developer);
    }

    // A refused login leaves developer mode off and its menu hidden.
    void testDeveloperSwitchNeedsTheLevel() {
        start();
        m_config->SetAdminPass(QStringLiteral("Geheim"));
        // The switch goes through three steps here: the question is answered with "Ja", the
        // password prompt gets a wrong entry, and the refusal is confirmed.
        m_passwords << QStringLiteral("falsch");
        scriptedUi().answerNext(mrYes);
        scriptedUi().answerNext(mrOk); // the refusal
        m_level->DeveloperSwitch();
        QVERIFY(!program().AdminLevelActive);
        QVERIFY(!program().DeveloperModeActive);
        QVERIFY(!menuShown(QStringLiteral("&Entwickler")));
    }
};

VX_TEST_MAIN_WIDGETS(TestAdminLevel)
#include "tst_AdminLevel.moc"
