// The administrator level and developer mode: the password prompt, entering
// and leaving the level, and the navigator's developer switch.

#include "mainwindow/actions/AdminLevel.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "platform/core/UserInterface.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

AdminLevel::AdminLevel(QWidget& Window, ActionRegistry& Actions, MainMenus& Menus)
    : QObject(&Window)
    , m_window(Window)
    , m_actions(Actions)
    , m_menus(Menus) {
    // Window owns this object as its QObject parent, while the registry and the menus are held by
    // reference and have to outlive it.
    setObjectName(QStringLiteral("AdminLevel"));
    connect(&m_actions, &ActionRegistry::VisibilityUpdated, this,
            &AdminLevel::followActionVisibility);
}

void AdminLevel::CreateActions() {
    // One QAction goes into both menus, so either entry runs the same handler with the same state.
    // Menu finds by title and returns null for an unknown one, so both captions must equal the
    // titles MainMenus creates, ampersands included.
    QAction* adminLogin =
        m_actions.Add(QStringLiteral("ActAdminLogin"), QStringLiteral("&Administrator..."),
                      [this](QObject* sender) { ActAdminLoginExecute(sender); });
    m_menus.Menu(QStringLiteral("Ad&ministrator"))->addAction(adminLogin);
    m_menus.Menu(QStringLiteral("&Entwickler"))->addAction(adminLogin);
}

void AdminLevel::followActionVisibility() {
    m_menus.SetMenuShown(QStringLiteral("Ad&ministrator"), program().AdminLevelActive);
}

// A cancelled box, or no AskAdminPassword wired, leaves both levels as they were. A refused entry
// is different: it also clears AdminLevelActive.
void AdminLevel::CheckAdminPassword(const QString& Prompt) {
    QString entry;
    if (!AskAdminPassword || !AskAdminPassword(Prompt, entry))
        return;
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    ProgramContext& context = program();
    // The administrator password is tested first, so an entry that passes this test never reaches
    // the developer check and leaves DeveloperModeActive untouched.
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

void AdminLevel::ActAdminLoginExecute(QObject* Sender) {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    ProgramContext& context = program();
    if (!context.AdminLevelActive) {
        if (config && config->HasAdminPass()) {
            CheckAdminPassword();
        } else {
            context.AdminLevelActive = true;
            // Without a sender the level is entered silently: the hint box and the log entry are
            // both skipped.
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
    // Runs on every path, also after a refused or cancelled prompt. The registry's update leads to
    // followActionVisibility, which shows or hides the administrator menu from the flag as it now
    // stands, so the flag must be settled before this call.
    m_actions.UpdateActionVisibility();
    if (UpdateCaption)
        UpdateCaption();
}

// The login is a toggle, so it is called only while the level is inactive; otherwise it would ask
// the user to leave the level instead.
void AdminLevel::DeveloperSwitch() {
    if (MessageDlg(QStringLiteral("Entwicklermodus aktivieren?"), mtWarning, mbYesNo) != mrYes)
        return;
    // The switch is a user's act: the login shows its hint box.
    if (!program().AdminLevelActive)
        ActAdminLoginExecute(&m_window);
    // The flag is read again because the login returns nothing: after a cancelled or wrong
    // password it is still false, and the developer menu stays as it was.
    if (!program().AdminLevelActive)
        return;
    m_menus.SetMenuShown(QStringLiteral("&Entwickler"), true);
    program().DeveloperModeActive = true;
}
