#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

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
    // Creates the runtime and makes it current; FreeApplication frees it.
    void CreateApplication(TApplDatabase* ApplDatabase, TVxArchive* Archive) override;
    void FreeApplication() override;

private:
    std::unique_ptr<TVxApplication> m_application;
};
