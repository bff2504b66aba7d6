/*
 * Puts a real main window behind the macro engine's main-window service and checks what macro text
 * and direct calls get from it, before and after the window is gone. init() builds the data
 * module, the settings, the window and then the service; cleanup() takes them down starting with
 * the service, because the engine and program() outlive each test.
 */
#include "doctypes/macros/MacroEngine.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/program/ProgramMainWindowCalls.h"
#include "mainwindow/widgets/FormVxMain.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window as the program hands it to the macro engine.
class TestProgramMainWindowCalls : public QObject {
    Q_OBJECT
private:
    // Kept in the order of need: the window is built on the data module, so it has to be destroyed
    // before it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormVxMain> m_window;
    QString m_userName;

private Q_SLOTS:
    void init() {
        m_userName = program().UserName;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(vxtest::caseConfiguration(m_dir->path()));
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        macroEngine().SetService<MacroMainWindow>(
            std::make_shared<ProgramMainWindowCalls>(*m_window));
    }

    // The engine shares ownership of an object built on the window, so the service is withdrawn
    // before the window is destroyed. The user name is put back because a test changes it in the
    // shared program context.
    void cleanup() {
        macroEngine().SetService<MacroMainWindow>(std::shared_ptr<MacroMainWindow>());
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().UserName = m_userName;
    }

    // {self:windowtitle} reads the caption when the item runs, not when the
    // window was handed over.
    void testWindowTitleIsTheCaptionNow() {
        m_window->UpdateCaption();
        QVERIFY(!m_window->windowTitle().isEmpty());
        QCOMPARE(ConvertCmdString(QStringLiteral("{self:windowtitle}")), m_window->windowTitle());

        program().UserName = QStringLiteral("Erika");
        m_window->UpdateCaption();
        QVERIFY(m_window->windowTitle().contains(QStringLiteral("Erika")));
        QCOMPARE(ConvertCmdString(QStringLiteral("{self:windowtitle}")), m_window->windowTitle());
    }

    // The action is spelled ActViewToDo elsewhere; all lower case must find it too, and an unknown
    // name yields false.
    void testActionsByNameAnyCase() {
        ProgramMainWindowCalls calls(*m_window);
        QVERIFY(calls.ExecuteMainAction(QStringLiteral("actviewtodo")));
        QVERIFY(!calls.ExecuteMainAction(QStringLiteral("ActGibtEsNicht")));
    }

    // The calls object outlives its window here: the title is then empty, and even an action name
    // that a live window knows gives false.
    void testWindowGoneFindsNothing() {
        ProgramMainWindowCalls calls(*m_window);
        m_window.reset();
        QCOMPARE(calls.WindowTitle(), QString());
        QVERIFY(!calls.ExecuteMainAction(QStringLiteral("ActViewToDo")));
    }
};

VX_TEST_MAIN_WIDGETS(TestProgramMainWindowCalls)
#include "tst_ProgramMainWindowCalls.moc"
