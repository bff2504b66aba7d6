#include "mainwindow/program/ProgramAdminServices.h"

#include "admin/access/UserGroups.h"
#include "admin/widgets/FormDbNew.h"
#include "admin/widgets/LoginForm.h"
#include "admin/widgets/PasswortDlg.h"
#include "capture/dirwatch/DirWatch.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/UserInterface.h"

#include <QApplication>

bool ProgramAdminServices::IsUserInList(const QString& CommaText) {
    return ::IsUserInList(CommaText);
}

bool ProgramAdminServices::AskAdminPassword(const QString& Prompt, QString& Password) {
    return ::AskAdminPassword(Prompt, Password);
}

bool ProgramAdminServices::ExecuteLoginForm() {
    return ::ExecuteLoginForm([](int topic) { ShowHelpTopicOrTell(topic); });
}

AdminServices::NewDatabaseAnswer ProgramAdminServices::ShowNewDatabase(TVxArchive& Archive,
                                                                       TApplDatabase& Types) {
    TFormDbNew form(Archive, Types, program().DeveloperModeActive, QApplication::activeWindow());
    form.DirWatchRunning = [] { return ::DirWatchRunning(); };
    form.DirWatchStop = [] { ::DirWatchStop(); };
    form.DirWatchStart = [] { ::DirWatchStart(); };
    userInterface().execDialog(form);
    return {form.ResultKind(), form.ResultFileName()};
}
