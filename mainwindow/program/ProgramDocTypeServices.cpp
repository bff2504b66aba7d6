/*
 * Passes macro requests on to the program's macro engine and runs document-type commands on the
 * current TVxApplication. CreateApplication has to come before such commands, because onRuntime
 * does nothing while no runtime is current. This object owns the runtime it creates, and the
 * global current pointer merely refers to it.
 */
#include "mainwindow/program/ProgramDocTypeServices.h"

#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroFiles.h"
#include "doctypes/runtime/VxApplication.h"
#include "doctypes/widgets/MacroMonitor.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/VxDataSet.h"

ProgramDocTypeServices::ProgramDocTypeServices() = default;

ProgramDocTypeServices::~ProgramDocTypeServices() {
    FreeApplication();
}

QString ProgramDocTypeServices::ConvertCmdString(const QString& Text) {
    return macroEngine().ConvertCmdString(Text);
}

void ProgramDocTypeServices::SetMacroSource(const QString& FileName) {
    macroEngine().MacroSource = FileName;
}

void ProgramDocTypeServices::ClearMacroPrivateVars() {
    macroEngine().MacroPrivateVars.reset();
}

// EAbort is caught first so that it leaves as an abort and never reaches ReportError. The runtime
// comes from CurrApplication(), not from m_application, so a runtime made current elsewhere is
// used as well.
void ProgramDocTypeServices::onRuntime(const std::function<void(TVxApplication&)>& Work) {
    TVxApplication* application = CurrApplication();
    if (!application)
        return;
    try {
        Work(*application);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

void ProgramDocTypeServices::Execute(const QString& CmdName, bool ReadOnly) {
    onRuntime([&](TVxApplication& application) { application.Execute(CmdName, ReadOnly); });
}

void ProgramDocTypeServices::PreviewDocument(bool ReadOnly) {
    onRuntime([&](TVxApplication& application) { application.PreviewDocument(ReadOnly); });
}

void ProgramDocTypeServices::ExecuteAssociatedFileCommand(const QString& CmdName,
                                                          const QString& FileName, bool ReadOnly) {
    onRuntime([&](TVxApplication& application) {
        application.ExecuteAssociatedFileCommand(CmdName, FileName, ReadOnly);
    });
}

// The old runtime goes before the new one is built. If the constructor throws, no runtime of this
// object is left.
void ProgramDocTypeServices::CreateApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive) {
    FreeApplication();
    m_application = std::make_unique<TVxApplication>(ApplDatabase, Archive);
    SetCurrApplication(m_application.get());
}

void ProgramDocTypeServices::FreeApplication() {
    if (!m_application)
        return;
    // Clears the global pointer before the object dies, so that nobody finds a dangling one.
    // Another runtime that has become current stays.
    if (CurrApplication() == m_application.get())
        SetCurrApplication(nullptr);
    m_application.reset();
}

void ProgramDocTypeServices::ConnectMacroMonitor(TInfoForm& Monitor) {
    ::ConnectMacroMonitor(macroEngine(), Monitor);
}

void ProgramDocTypeServices::SetMacroStepMode(bool Step) {
    macroEngine().MacroStepMode = Step;
}

void ProgramDocTypeServices::ExecuteMacroFile(const QString& FileName) {
    ::ExecuteMacroFile(FileName);
}

void ProgramDocTypeServices::WriteMacroMonitor(const QString& Line) {
    ::WriteMacroMonitor(Line);
}

void ProgramDocTypeServices::ClearMacroAbort() {
    macroEngine().MacroExit = false;
}
