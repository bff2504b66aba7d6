/*
 * Drives a real macro engine into a real info form and compares the memo's whole text, with the
 * form first shown, then hidden and at last destroyed.
 */
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/widgets/MacroMonitor.h"
#include "foundation/widgets/InfoForm.h"

#include "tests/support/WidgetTestMain.h"

#include <QPlainTextEdit>

// The macro monitor window, offscreen: the engine's lines reach its memo, also
// while it is hidden, and nothing breaks once it is gone.
class TestMacroMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testLinesReachTheWindow() {
        MacroEngine engine;
        auto monitor = std::make_unique<TInfoForm>();
        ConnectMacroMonitor(engine, *monitor);
        monitor->ShowAsMacroMonitor();
        // The unknown macro comes back unchanged, yet it leaves the line "{nosuchitem:x}..." that
        // the memo comparison below expects first.
        QCOMPARE(engine.ConvertCmdString(QStringLiteral("a {nosuchitem:x} b")),
                 QStringLiteral("a {nosuchitem:x} b"));
        monitor->hide();
        engine.WriteMacroMonitor(QStringLiteral("Ignoriert: DirMonitorNT.Modified /tmp/a"));
        QCOMPARE(monitor->InfoMemo->toPlainText(),
                 QStringLiteral("{nosuchitem:x}...\nIgnoriert: DirMonitorNT.Modified /tmp/a"));
        // The engine outlives the form, so both calls below run after the connected receiver has
        // been destroyed.
        monitor.reset();
        engine.WriteMacroMonitor(QStringLiteral("niemand liest das"));
        QCOMPARE(engine.ConvertCmdString(QStringLiteral("{nosuchitem}")),
                 QStringLiteral("{nosuchitem}"));
    }
};

VX_TEST_MAIN_WIDGETS(TestMacroMonitor)
#include "tst_MacroMonitor.moc"
