// The developer menu's macro tools: the macro monitor, the step mode and
// running a macro file, all through the macro engine of the document types.

#include "mainwindow/menus/DeveloperMenuController.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <memory>

// Offers the macro engine's tools in the developer menu and hands each click on to the document
// types' services. CreateActions builds the entries directly in the menu, without the action
// registry, and enables them together whenever the menu opens. The monitor window is made at the
// first click and used again after that. The click handlers treat errors alike: an EAbort passes
// through to the caller, other exceptions are reported to the user.
DeveloperMenuController::DeveloperMenuController(QWidget& Window, ArchiveSession& Session,
                                                 MainMenus& Menus)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_menus(Menus) {
    setObjectName(QStringLiteral("DeveloperMenuController"));
}

void DeveloperMenuController::CreateActions() {
    QMenu* developer = m_menus.Menu(QStringLiteral("&Entwickler"));
    QAction* monitor = developer->addAction(QStringLiteral("Makromonitor"), this,
                                            &DeveloperMenuController::MDevMacroMonitorClick);
    // The object names are language-independent handles for finding the entries, since the
    // captions are display text.
    monitor->setObjectName(QStringLiteral("MDevMacroMonitor"));
    QAction* step = developer->addAction(QStringLiteral("Makro Eingabeaufforderung"));
    step->setObjectName(QStringLiteral("MDevStepMacro"));
    step->setCheckable(true);
    // toggled also fires when the check mark is changed from code, not just by a click, so the
    // engine's step mode follows the mark either way.
    connect(step, &QAction::toggled, this, &DeveloperMenuController::MDevStepMacroClick);
    QAction* macroFile = developer->addAction(QStringLiteral("Makrodatei ausführen..."), this,
                                              &DeveloperMenuController::MDevExecuteMacroFileClick);
    macroFile->setObjectName(QStringLiteral("MDevExecuteMacroFile"));
    // The pointers are captured by value, because the lambda is called long after CreateActions
    // has returned.
    const auto macroTools = [this, monitor, step, macroFile] {
        const bool available = m_session.DataModule().DocTypes().HasMacroTools();
        for (QAction* item : {monitor, step, macroFile})
            item->setEnabled(available);
    };
    // Run once at once, so that the entries have the right state even before the menu is first
    // opened.
    macroTools();
    connect(developer, &QMenu::aboutToShow, this, macroTools);
}

void DeveloperMenuController::MDevMacroMonitorClick() {
    try {
        if (!m_macroMonitor) {
            // The unique_ptr holds the form until connecting has succeeded. If ConnectMacroMonitor
            // throws, the form is deleted, m_macroMonitor stays null and the next click starts
            // over.
            auto monitor = std::make_unique<TInfoForm>(&m_window);
            monitor->setObjectName(QStringLiteral("MacroMonitor"));
            m_session.DataModule().DocTypes().ConnectMacroMonitor(*monitor);
            m_macroMonitor = monitor.release(); // the window owns it from now on
        }
        // Reached on every click, so choosing the entry again brings up the existing monitor
        // instead of a second one.
        m_macroMonitor->ShowAsMacroMonitor();
    } catch (const EAbort&) {
        // Handlers are tried in order, so this one has to stand before the one for Exception;
        // otherwise an abort could end up as an error message.
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

void DeveloperMenuController::MDevStepMacroClick(bool Checked) {
    try {
        // An exception here is reported, but the check mark has already changed by then and is not
        // set back.
        m_session.DataModule().DocTypes().SetMacroStepMode(Checked);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

void DeveloperMenuController::MDevExecuteMacroFileClick() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    FileRequest request;
    request.caption = QStringLiteral("Makro ausführen");
    request.filter = QStringLiteral("Alle Dateien (*)");
    // The folder is only a starting point for the dialog; without a configuration the request
    // simply names none.
    if (config)
        request.directory = toNativePath(config->CommonFilesPath);
    const QStringList files = userInterface().askForFiles(request);
    // An empty list, as after cancelling, ends the command without a message.
    if (files.isEmpty())
        return;
    try {
        // The request can return several files, but only the first one is run.
        m_session.DataModule().DocTypes().ExecuteMacroFile(files.first());
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}
