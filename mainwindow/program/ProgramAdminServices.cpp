#include "mainwindow/program/ProgramAdminServices.h"

#include "admin/access/UserGroups.h"
#include "admin/widgets/LoginForm.h"
#include "admin/widgets/PasswortDlg.h"
#include "foundation/widgets/HelpTopics.h"

bool ProgramAdminServices::IsUserInList(const QString& CommaText) {
    return ::IsUserInList(CommaText);
}

bool ProgramAdminServices::AskAdminPassword(const QString& Prompt, QString& Password) {
    return ::AskAdminPassword(Prompt, Password);
}

bool ProgramAdminServices::ExecuteLoginForm() {
    return ::ExecuteLoginForm([](int topic) { ShowHelpTopic(topic); });
}
