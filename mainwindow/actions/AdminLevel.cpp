// The administrator level and developer mode: the password prompt, entering
// and leaving the level, and the navigator's developer switch.

#include "mainwindow/widgets/FormVxMain.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/UserInterface.h"

#include <QKeyEvent>
#include <QMenu>

void TFormVxMain::CheckAdminPassword(const QString& Prompt) {
    QString entry;
    if (!m_dm.Admin().AskAdminPassword(Prompt, entry))
        return;
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    ProgramContext& context = program();
    if (config && config->CheckAdminPass(entry)) {
        context.AdminLevelActive = true;
        ShowMessage(QStringLiteral("Guten Tag Administrator"));
    } else if (config && config->CheckDeveloperEntry(entry)) {
        context.AdminLevelActive = true;
        context.DeveloperModeActive = true;
    } else {
        context.AdminLevelActive = false;
        ReportError(QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!"));
    }
}

void TFormVxMain::ActAdminLoginExecute(QObject* Sender) {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    ProgramContext& context = program();
    if (!context.AdminLevelActive) {
        if (config && config->HasAdminPass()) {
            CheckAdminPassword();
        } else {
            context.AdminLevelActive = true;
            if (Sender) {
                MessageDlg(QStringLiteral("Administrator-Zugriff aktiviert.\n\nHinweis: Um das "
                                          "System vor unberechtigten Zugriffen zu schützen, "
                                          "können Sie ein Administrator-Passwort definieren "
                                          "(Menü Ansicht-Optionen-Einstellungen)."),
                           mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 21);
                WriteErrorLog(QStringLiteral("Administratorebene aktiviert. Es ist kein Passwort "
                                             "definiert!"));
            }
        }
    } else if (MessageDlg(QStringLiteral("Administratorebene verlassen?"), mtConfirmation,
                          mbYesNo) == mrYes) {
        context.AdminLevelActive = false;
    }
    UpdateActionVisibility();
    UpdateCaption();
}

// Ctrl+A in the project navigator: developer mode, after the administrator
// login when the level is not active.
void TFormVxMain::DeveloperSwitch() {
    if (MessageDlg(QStringLiteral("Entwicklermodus aktivieren?"), mtWarning, mbYesNo) != mrYes)
        return;
    if (!program().AdminLevelActive)
        ActAdminLoginExecute(m_projectNavigator);
    if (!program().AdminLevelActive)
        return;
    setMenuShown(QStringLiteral("&Entwickler"), true);
    program().DeveloperModeActive = true;
}

bool TFormVxMain::isDeveloperSwitchKey(const QEvent& Event) {
    if (Event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(Event);
    return key.key() == Qt::Key_A && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}
