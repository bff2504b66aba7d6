/*
 * Gives the engine a sink that holds the window by a guarded pointer, so a destroyed window is
 * skipped.
 */
#include "doctypes/widgets/MacroMonitor.h"

#include "doctypes/macros/MacroEngine.h"
#include "foundation/widgets/InfoForm.h"

#include <QPlainTextEdit>
#include <QPointer>

void ConnectMacroMonitor(MacroEngine& Engine, TInfoForm& Monitor) {
    QPointer<TInfoForm> window(&Monitor);
    Engine.MonitorSink = [window](const QString& Line) {
        if (window)
            window->InfoMemo->appendPlainText(Line);
    };
}
