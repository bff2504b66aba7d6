#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

// The administration as the program installs it for the data module: the
// user's lists from the system's account and groups, the administrator
// password and login dialogs and the new-database wizard run through the
// user-interface seam.
class ProgramAdminServices : public AdminServices {
public:
    bool IsUserInList(const QString& CommaText) override;
    bool AskAdminPassword(const QString& Prompt, QString& Password) override;
    bool ExecuteLoginForm() override;
    bool HasNewDatabaseDialog() const override { return true; }
    NewDatabaseAnswer ShowNewDatabase(TVxArchive& Archive, TApplDatabase& Types) override;
};
