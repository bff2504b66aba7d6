/*
 * Checks who counts as listed in a user list, how a new archive is made and opened, and how
 * administrators and users log in. Apart from the list check, each test builds a window, triggers
 * one of its actions or its login step and reads the result from the global program state, the
 * data module and the files written. Dialogs run inside the triggering call, so their answers are
 * queued beforehand, in the order the dialogs appear. As program() outlives the tests, init and
 * cleanup together reset the user name, the user list and the two access levels.
 */
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/program/ProgramAdminServices.h"

#include "admin/widgets/FormDbNew.h"
#include "admin/widgets/LoginForm.h"
#include "admin/widgets/PasswortDlg.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/startup/StartUp.h"
#include "mainwindow/widgets/FormVxMain.h"
#include "platform/core/Registry.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

using namespace vxtest;

// The administration as the program installs it, under the main window: the
// real dialogs, answered through the user-interface seam.
class TestProgramAdminServices : public QObject {
    Q_OBJECT
private:
    // Replaced in init, so each test starts without the files of the one before.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Built on *m_dm, so it has to go first; cleanup does that, and the order of declaration does
    // the same at destruction.
    std::unique_ptr<TFormVxMain> m_window;
    // The name the program found at its start, put back after each test because the login tests
    // clear or change it.
    QString m_userName;

    // Not part of init, because the user list test needs no window. The configuration and the
    // administration services are in place before the window is built.
    void createWindow() {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        m_dm->SetAdmin(std::make_shared<ProgramAdminServices>());
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
    }
    // The password dialog answers with entry (OK) or is cancelled (null).
    void answerPassword(const QString& entry, QString* prompt = nullptr) {
        // The handler runs later, when the dialog opens: entry is copied into it, while prompt
        // must still be valid at that time. Null and empty differ here: an empty entry that is not
        // null would be confirmed with OK.
        scriptedUi().answerNextDialog([entry, prompt](QWidget& widget) {
            // The cast to a reference throws if a different dialog opens, so an answer cannot go
            // to the wrong one.
            auto& dialog = dynamic_cast<TPasswortDlg&>(widget);
            if (prompt)
                *prompt = dialog.HinweisLabel->text();
            if (entry.isNull())
                return TModalResult(mrCancel);
            dialog.PasswortEdit->setText(entry);
            return TModalResult(mrOk);
        });
    }

private Q_SLOTS:
    void initTestCase() { m_userName = program().UserName; }

    void init() {
        scriptedUi().clear();
        TestEnvironment::clearRegistry();
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        program().UserList.clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(m_dir->filePath(QStringLiteral("common")));
    }

    void cleanup() {
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().UserName = m_userName;
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        // Counts dialogs and boxes for which no answer was queued.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // The lists of [ProtectedActions] name the system's account and groups.
    void testUserLists() {
        ProgramAdminServices admin;
        // The group of the running process is one the test can rely on under whatever account it
        // runs.
        const group* primary = getgrgid(getegid());
        QVERIFY(primary);
        const QString groupName = QString::fromLocal8Bit(primary->gr_name);
        // The list is separated by commas, and one matching entry is enough.
        QVERIFY(admin.IsUserInList(QStringLiteral("niemand-hier,") + groupName));
        // The part up to the backslash, a domain, does not prevent the match.
        QVERIFY(admin.IsUserInList(QStringLiteral("FIRMA\\") + groupName));
        QVERIFY(!admin.IsUserInList(QStringLiteral("niemand-hier")));
        // A name typed at the login counts for nothing.
        program().UserName = QStringLiteral("niemand-hier");
        // UserName now equals the entry and the answer is still no: the system's account decides.
        QVERIFY(!admin.IsUserInList(QStringLiteral("niemand-hier")));
    }

    // "Neue Datenbank" is the wizard on the data module's databases; with no
    // archive open the window opens the archive just made.
    void testNewDatabaseOpensTheNewArchive() {
        createWindow();
        QVERIFY(!m_dm->DocArchive()->IsConnected());
        const QString file = m_dir->filePath(QStringLiteral("neu.vxp"));
        // The handler goes through the wizard while it is open: the first type, a page left as it
        // stands, then the file name.
        scriptedUi().answerNextDialog([&](QWidget& widget) {
            auto& form = dynamic_cast<TFormDbNew&>(widget);
            form.findChild<QListWidget*>(QStringLiteral("ListBoxType"))->setCurrentRow(0);
            form.BtnNextClick();
            form.BtnNextClick();
            form.findChild<QLineEdit*>(QStringLiteral("EditDbFile"))->setText(file);
            form.BtnNextClick();
            // The box appears during BtnFinishClick, so its answer has to be queued just before.
            scriptedUi().answerNext(mrOk); // "... erstellt."
            form.BtnFinishClick();
            // This result does not undo anything: the checks below still find the archive made and
            // open.
            return TModalResult(mrCancel);
        });
        QVERIFY(m_window->Actions().ExecuteMainAction(QStringLiteral("ActFileDBNew")));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(m_dm->DocArchive()->DatabaseName(), file);
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }

    void testAdminLogin_data() {
        QTest::addColumn<QString>("entry"); // null: cancelled
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("box");

        QTest::newRow("the password") << QStringLiteral("geheim") << true << false
                                      << QStringLiteral("Guten Tag Administrator");
        // The password is stored as "Geheim" and the suffix as "KorbLinse", so these rows also
        // show that case is ignored. Password and suffix in one entry turn on both levels, and no
        // greeting appears.
        QTest::newRow("the password and the suffix")
            << QStringLiteral("GEHEIMkorblinse") << true << true << QString();
        // The suffix without the password opens neither level.
        QTest::newRow("a wrong password")
            << QStringLiteral("korblinse") << false << false
            << QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!");
        QTest::newRow("cancelled") << QString() << false << false << QString();
    }

    void testAdminLogin() {
        QFETCH(QString, entry);
        QFETCH(bool, admin);
        QFETCH(bool, developer);
        QFETCH(QString, box);

        createWindow();
        m_config->SetAdminPass(QStringLiteral("Geheim"));
        m_config->SetDeveloperPasswordSuffix(QStringLiteral("KorbLinse"));
        QString prompt;
        answerPassword(entry, &prompt);
        // Queued only where a box is expected; an additional one is counted as unexpected and
        // fails in cleanup.
        if (!box.isEmpty())
            scriptedUi().answerNext(mrOk);

        QVERIFY(m_window->Actions().ExecuteMainAction(QStringLiteral("actadminlogin")));

        QCOMPARE(prompt, QStringLiteral("Paßwort eingeben:"));
        QCOMPARE(program().AdminLevelActive, admin);
        QCOMPARE(program().DeveloperModeActive, developer);
        const QStringList shown = scriptedUi().shownTexts();
        QCOMPARE(shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QVERIFY(shown.first().startsWith(box));
        // What was typed must not reach the log in any spelling, after a refusal either.
        QVERIFY(!fileText(ErrorLogFile()).contains(QStringLiteral("geheim"), Qt::CaseInsensitive));
    }

    void testOnlySystemAccountsLetTheAdministratorIn() {
        createWindow();
        m_config->OnlyWinUser = true;
        m_config->SetAdminPass(QStringLiteral("Geheim"));
        // Without a user name and with system accounts only, LoginUser first shows a box. Ignore
        // leads on to the password dialog, and the right password to the greeting, so the three
        // answers are queued in that order.
        program().UserName.clear();
        scriptedUi().answerNext(mrIgnore);
        answerPassword(QStringLiteral("Geheim"));
        scriptedUi().answerNext(mrOk); // the greeting
        QVERIFY(m_window->Starting().LoginUser());
        QCOMPARE(program().UserName, QStringLiteral("Administrator"));
        // The administrator gets a user name but is not entered in the list of users.
        QVERIFY(program().UserList.isEmpty());
    }

    void testLoginDialog_data() {
        QTest::addColumn<QString>("typed"); // null: "&Beenden"
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("userName");

        // Starting from the list {Anna}, the trimmed name is new: it is added to the list, which
        // grows from 1 to 2, and written to the users file.
        QTest::newRow("a new name, trimmed")
            << QStringLiteral("  Bert Bauer ") << true << QStringLiteral("Bert Bauer");
        // "ANNA" matches the listed "Anna", whose spelling is taken over; the list keeps its one
        // entry.
        QTest::newRow("a known name in other case")
            << QStringLiteral("ANNA") << true << QStringLiteral("Anna");
        QTest::newRow("Beenden") << QString() << false << QString();
    }

    void testLoginDialog() {
        QFETCH(QString, typed);
        QFETCH(bool, loggedIn);
        QFETCH(QString, userName);

        createWindow();
        program().UserName.clear();
        program().UserList = {QStringLiteral("Anna")};
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKey(program().RegistryPath + QStringLiteral("Settings"), true));
        // The dialog must offer the last name used even though Carla is not in the list.
        registry.writeString(QStringLiteral("LastLoginName"), QStringLiteral("Carla"));
        QString preset;
        scriptedUi().answerNextDialog([&](QWidget& widget) {
            auto& form = dynamic_cast<TLoginForm&>(widget);
            preset = form.UserNameCoBox->currentText();
            // Cancelling makes LoginUser return false and leaves the user name empty.
            if (typed.isNull())
                return TModalResult(mrCancel);
            form.UserNameCoBox->setEditText(typed);
            return TModalResult(mrOk);
        });

        QCOMPARE(m_window->Starting().LoginUser(), loggedIn);
        QCOMPARE(preset, QStringLiteral("Carla"));
        QCOMPARE(program().UserName, userName);
        const QString usersFile = fileText(UsersItmFile());
        QCOMPARE(usersFile.contains(QStringLiteral("Bert Bauer")), userName == u"Bert Bauer");
        QCOMPARE(program().UserList.size(), userName == u"Bert Bauer" ? 2 : 1);
    }
};

VX_TEST_MAIN_WIDGETS(TestProgramAdminServices)
#include "tst_ProgramAdminServices.moc"
