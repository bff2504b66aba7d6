#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

#include <functional>
#include <memory>

class TVxApplication;

// The document types and macros as the program installs them for the data
// module: macro text goes to the program's macro engine (macroEngine()), and
// the document-type runtime is the program's one TVxApplication
// (CurrApplication()) on the data module's two databases.
class ProgramDocTypeServices : public DocTypeServices {
public:
    ProgramDocTypeServices();
    ~ProgramDocTypeServices() override;

    QString ConvertCmdString(const QString& Text) override;
    void SetMacroSource(const QString& FileName) override;
    void ClearMacroPrivateVars() override;
    // A failure of the command is reported (ReportError) and ends here; a
    // silent abort goes on to the caller.
    void Execute(const QString& CmdName, bool ReadOnly) override;
    void PreviewDocument(bool ReadOnly) override;
    void ExecuteAssociatedFileCommand(const QString& CmdName, const QString& FileName,
                                      bool ReadOnly) override;
    // Creates the runtime and makes it current; FreeApplication frees it.
    void CreateApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive) override;
    void FreeApplication() override;
    // The developer menu's macro tools on the program's engine.
    bool HasMacroTools() const override { return true; }
    void ConnectMacroMonitor(TInfoForm& Monitor) override;
    void SetMacroStepMode(bool Step) override;
    void ExecuteMacroFile(const QString& FileName) override;
    void WriteMacroMonitor(const QString& Line) override;
    void ClearMacroAbort() override;

private:
    // Runs work on the current runtime (nothing without one); a failure is
    // reported and ends there, a silent abort goes on to the caller.
    void onRuntime(const std::function<void(TVxApplication&)>& Work);

    std::unique_ptr<TVxApplication> m_application;
};
