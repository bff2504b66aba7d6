/*
 * Checks the program-wide context before and after start-up: first the built-in defaults, then the
 * names, folder, version and settings that InitializeProgram fills in, and which user interface it
 * leaves installed. The tests share one context in one process, and Qt Test runs them in the order
 * of declaration, so the test of the defaults has to stay first. Tests that install a local user
 * interface put the shared scripted one back before theirs goes out of scope.
 */
#include "foundation/program/BuildVersion.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString buildVersion() {
    return QStringList({QString::number(VX_VERSION_MAJOR), QString::number(VX_VERSION_MINOR),
                        QString::number(VX_VERSION_PATCH), QString::number(VX_VERSION_TWEAK)})
        .join(u'.');
}

} // namespace

class TestProgramContext : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has started the program yet.
    void testValuesHoldTheirDefaultsBeforeStartUp() {
        const ProgramContext& context = program();
        QCOMPARE(context.FullProgramName, u"Vexaro Pro"_s);
        QCOMPARE(context.RegistryPath, u"SOFTWARE\\Brannholt\\Vexaro\\"_s);
        QCOMPARE(context.RegistryPathCfg, u"SOFTWARE\\Brannholt\\Vexaro\\Settings"_s);
        QCOMPARE(context.ComponentSettingsPath,
                 u"SOFTWARE\\Brannholt\\Vexaro\\Component Settings\\"_s);
        QCOMPARE(context.QuoteChar, u'\'');
        QVERIFY(!context.IsMainProgram);
        QVERIFY(!context.AdminLevelActive);
        QVERIFY(context.UserName.isEmpty());
        QVERIFY(context.ProgramVersion.isEmpty());
        // There is no settings object until InitializeProgram has run; testStartUpFillsTheProgram
        // expects one afterwards.
        QVERIFY(!context.Configuration());
    }

    void testStartUpFillsTheProgram_data() {
        QTest::addColumn<bool>("mainProgram");
        QTest::newRow("desktop program") << true;
        QTest::newRow("converter") << false;
    }
    void testStartUpFillsTheProgram() {
        QFETCH(bool, mainProgram);
        // The registry is emptied and given one known value before start-up. Finding MenuStyle 7
        // in the settings later proves that they were read from RegistryPathCfg.
        vxtest::TestEnvironment::clearRegistry();
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKey(program().RegistryPathCfg, true));
        registry.writeInteger(u"MenuStyle"_s, 7);
        registry.closeKey();
        vxtest::ScriptedUserInterface ui;

        InitializeProgram({mainProgram, &ui});
        // ui is local and its pointer was handed over, so it is replaced at once: a failing check
        // below returns early and would leave a dangling pointer installed.
        setUserInterface(&vxtest::scriptedUi());

        const ProgramContext& context = program();
        QCOMPARE(context.UserName, vxtest::runTool("id", {"-un"}));
        QCOMPARE(context.ComputerName, vxtest::runTool("hostname", {}));
        // A local account's domain is the computer.
        QCOMPARE(context.DomainUserName, context.ComputerName + u'\\' + context.UserName);
        QCOMPARE(context.ProgramDir,
                 QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath() + u'/');
        QCOMPARE(context.ProgramVersion, buildVersion());
        QCOMPARE(context.IsMainProgram, mainProgram);
        QVERIFY(context.Configuration());
        QCOMPARE(context.Configuration()->MenuStyle, 7);
        // Start-up must not have shown a box.
        QVERIFY(ui.shown().isEmpty());
    }

    void testUserNamesOfAnAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("domain"); // empty: this computer's name
        QTest::newRow("local account") << u"alice"_s << QString();
        QTest::newRow("SSSD realm") << u"alice@example.org"_s << u"example.org"_s;
        QTest::newRow("winbind domain") << u"EXAMPLE\\alice"_s << u"EXAMPLE"_s;
    }
    void testUserNamesOfAnAccount() {
        QFETCH(QString, account);
        QFETCH(QString, domain);
        if (domain.isEmpty())
            domain = vxtest::runTool("hostname", {});
        ProgramContext& context = program();
        const QString savedUser = context.UserName;
        const QString savedDomain = context.UserDomain;
        const QString savedDomainUser = context.DomainUserName;

        context.SetUserAccount(account);
        const QString userName = context.UserName;
        const QString userDomain = context.UserDomain;
        const QString domainUserName = context.DomainUserName;
        // Results are copied and the context restored before the comparisons, since a failing one
        // leaves the function.
        context.UserName = savedUser;
        context.UserDomain = savedDomain;
        context.DomainUserName = savedDomainUser;

        QCOMPARE(userName, u"alice"_s);
        QCOMPARE(userDomain, domain);
        QCOMPARE(domainUserName, domain + u"\\alice"_s);
    }

    void testStartUpInstallsTheUserInterface() {
        vxtest::ScriptedUserInterface ui;
        InitializeProgram({false, &ui});
        userInterface().beep();
        setUserInterface(&vxtest::scriptedUi());
        QCOMPARE(ui.beeps(), 1);
    }

    // A null user interface means "keep the present one".
    void testStartUpWithoutUserInterfaceKeepsTheInstalledOne() {
        // Nothing in this class clears the beep counter, so only its increase is compared.
        const int beeps = vxtest::scriptedUi().beeps();
        InitializeProgram({false, nullptr});
        userInterface().beep();
        QCOMPARE(vxtest::scriptedUi().beeps(), beeps + 1);
    }
};

VX_TEST_MAIN(TestProgramContext)
#include "tst_ProgramContext.moc"
