/*
 * Triggers the developer menu's actions on a host window and compares the calls that arrive at a
 * recording macro engine. start() connects the fake services to the data module before the
 * controller is made, and no database is opened. The tests change the fake afterwards, either to
 * take the macro tools away or to make the next call fail. File choices and dialogs are answered
 * by the scripted user interface, whose answers have to be queued before the action is triggered.
 */
#include "mainwindow/menus/DeveloperMenuController.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The macro engine's tools: recorded as "monitor", "step 1", "file F"; a
// failure raised by the next call when set.
class FakeDocTypes : public DocTypeServices {
public:
    // Read at each HasMacroTools() call; the test changes it after CreateActions() and expects the
    // menu to follow when it opens.
    bool macroTools = true;
    QStringList macroCalls;
    // Empty means that calls succeed.
    QString failure;
    bool HasMacroTools() const override { return macroTools; }
    void ConnectMacroMonitor(TInfoForm&) override { record(u"monitor"_s); }
    // The flag is written as a number, so switching on gives "step 1" and switching off "step 0".
    void SetMacroStepMode(bool Step) override { record(u"step %1"_s.arg(int(Step))); }
    void ExecuteMacroFile(const QString& FileName) override { record(u"file "_s + FileName); }

private:
    // Notes the call before it may throw, so failed calls are listed too. std::exchange empties
    // the text while throwing, which limits a set failure to a single call.
    void record(const QString& call) {
        macroCalls << call;
        if (!failure.isEmpty())
            throw Exception(std::exchange(failure, QString()));
    }
};

} // namespace

// The developer menu's macro tools alone on a host window.
class TestDeveloperMenuController : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<FakeDocTypes> m_docTypes;
    std::unique_ptr<ControllerHost> m_host;
    DeveloperMenuController* m_developer = nullptr;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Finds the action by object name below the window and gives null when there is none. The
    // callers use the result unchecked, so start() must have created the actions.
    QAction* item(const char* name) const {
        return m_host->window.findChild<QAction*>(QLatin1String(name));
    }

    void start() {
        m_dm = std::make_unique<TDModul>();
        m_docTypes = std::make_shared<FakeDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        // Not kept in a member, as these tests change no settings after the start.
        program().SetConfiguration(caseConfiguration(m_dir->path()));
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_developer = new DeveloperMenuController(m_host->window, *m_host->session, *m_host->menus);
        m_developer->CreateActions();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
    }
    void cleanup() {
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    void testDeveloperMacroTools_data() {
        QTest::addColumn<bool>("available");
        QTest::newRow("macro engine present") << true;
        QTest::newRow("no macro engine") << false;
    }
    void testDeveloperMacroTools() {
        QFETCH(bool, available);
        start();
        QStringList names;
        // Collected before the menu is opened, so the entries have to come from CreateActions(),
        // in this order and with nothing between them.
        for (const QAction* entry : m_host->menu("MainMenuDeveloper")->actions())
            names << entry->objectName();
        QCOMPARE(names, (QStringList{u"MDevMacroMonitor"_s, u"MDevStepMacro"_s,
                                     u"MDevExecuteMacroFile"_s}));
        m_docTypes->macroTools = available;
        // The signal alone has to bring the enabled flags in line with the changed services.
        Q_EMIT m_host->menu("MainMenuDeveloper")->aboutToShow();
        for (const char* name : {"MDevMacroMonitor", "MDevStepMacro", "MDevExecuteMacroFile"})
            QCOMPARE(item(name)->isEnabled(), available);
        if (!available)
            return;
        // The file is never written: the choice is scripted and the fake engine only notes the
        // name.
        const QString macro = path(u"makro.txt"_s);
        scriptedUi().answerNextFiles({macro});
        item("MDevExecuteMacroFile")->trigger();
        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        QCOMPARE(scriptedUi().fileRequests().first().caption, u"Makro ausführen"_s);
        // Both sides are made canonical, so a closing separator or a symbolic link in the path
        // makes no difference.
        QCOMPARE(QDir(scriptedUi().fileRequests().first().directory).canonicalPath(),
                 QDir(path(u"common"_s)).canonicalPath());
        // setChecked() changes the state without emitting triggered(), so the step mode has to
        // follow the check state itself.
        item("MDevStepMacro")->setChecked(true);
        item("MDevMacroMonitor")->trigger();
        item("MDevMacroMonitor")->trigger(); // made and connected once
        // Three entries for four actions: the second "monitor" trigger must add none.
        QCOMPARE(m_docTypes->macroCalls,
                 (QStringList{u"file "_s + macro, u"step 1"_s, u"monitor"_s}));
        // Tests the pointer first, since the form exists only once the monitor has been asked for.
        QVERIFY(m_developer->MacroMonitor() && m_developer->MacroMonitor()->isVisible());
        QCOMPARE(m_developer->MacroMonitor()->parent(), &m_host->window);
    }

    // A cancelled file choice runs nothing; the engine's errors are shown.
    void testMacroFileCancelledOrFailing() {
        start();
        // An empty list of files stands for a cancelled dialog.
        scriptedUi().answerNextFiles({});
        item("MDevExecuteMacroFile")->trigger();
        QVERIFY(m_docTypes->macroCalls.isEmpty());

        m_docTypes->failure = u"Makro fehlerhaft"_s;
        scriptedUi().answerNextFiles({path(u"makro.txt"_s)});
        // The error is expected in a dialog, so its answer is queued before the trigger. The
        // exception must not leave the action's handler.
        scriptedUi().answerNext(mrOk);
        item("MDevExecuteMacroFile")->trigger();
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().startsWith(u"Makro fehlerhaft"_s));
    }
};

VX_TEST_MAIN_WIDGETS(TestDeveloperMenuController)
#include "tst_DeveloperMenuController.moc"
