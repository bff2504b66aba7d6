#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class QWidget;

// The menus "Auto&CAD" and "&MegaCAD": starting the CAD programs and the
// plot program of the CAD types' commands, their ini file and set-up
// assistants, MegaCAD's export and import through the document actions, and
// the enabling that follows the machine's CAD settings and the current
// document's type when a menu opens.
//
// Registers ActAutoCadExecuteCadPrg, ActAutoCadOpenIni,
// ActAutoCadExecuteAssist, ActMegaCadExecuteCadPrg, ActMegaCadExecutePlotPrg,
// ActMegaCadExport, ActMegaCadImport, ActMegaCadSelectVersion,
// ActMegaCadExecuteAssist and ActMegaCadOpenMenu (run by opening the menu).
// Hook the window wires: MainMenuDocumentClick (the document actions follow
// the current document when a CAD menu opens, as for "&Dokument").
class CadMenuController : public QObject {
    Q_OBJECT
public:
    CadMenuController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                      MainMenus& Menus);

    void CreateActions();

    // The machine's settings name the CAD program of the action's menu
    // (ActAutoCad...: AutoCAD, ActMegaCad...: MegaCAD).
    bool cadProgramInstalled(const QString& ActionName) const;
    void MainMenuAutoCADClick();
    void ActMegaCadOpenMenuExecute();
    // The question whether to set up the CAD type ApplIntern.
    void AskStartCadSetup(const QString& ApplIntern);

    std::function<void()> MainMenuDocumentClick;

private:
    void startCadCommand(const QString& ApplIntern, const QString& CmdName, bool InProgramFolder);
    void ActAutoCadOpenIniExecute();
    void documentMenuOpened();

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    MainMenus& m_menus;
};
