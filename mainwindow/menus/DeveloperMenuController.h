#pragma once

#include <QObject>

class ArchiveSession;
class MainMenus;
class QWidget;
class TInfoForm;

// The developer menu's macro tools in "&Entwickler": "Makromonitor",
// "Makro Eingabeaufforderung" and "Makrodatei ausführen..." (MDevMacroMonitor,
// MDevStepMacro, MDevExecuteMacroFile), offered while the macro engine has
// its tools. The menu itself shows in developer mode (AdminLevel).
class DeveloperMenuController : public QObject {
    Q_OBJECT
public:
    DeveloperMenuController(QWidget& Window, ArchiveSession& Session, MainMenus& Menus);

    void CreateActions();
    // Null until "Makromonitor" was first chosen; a child of the window.
    TInfoForm* MacroMonitor() const { return m_macroMonitor; }

private:
    void MDevMacroMonitorClick();
    void MDevStepMacroClick(bool Checked);
    void MDevExecuteMacroFileClick();

    QWidget& m_window;
    ArchiveSession& m_session;
    MainMenus& m_menus;
    TInfoForm* m_macroMonitor = nullptr;
};
