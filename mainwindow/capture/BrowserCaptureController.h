#pragma once

#include <QObject>
#include <QString>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class NewDocumentSteps;
class QAction;
class QIcon;
class QMenu;
class QWidget;
class StatusDisplay;
class TDModul;

// Web pages from the browser: "Web-Browser" offers the pages the user has
// open (the address on the clipboard, the selected tabs of Firefox's windows)
// and takes the chosen one over as a new web document through the capture
// subsystem's import.
//
// Registers: ActDocNewCaptureURL ("Web-Browser", in "&Dokument" after the
// field defaults) with its menu PopupBrowserURL.
class BrowserCaptureController : public QObject {
    Q_OBJECT
public:
    BrowserCaptureController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                             StatusDisplay& Status, NewDocumentSteps& Steps);

    void CreateActions(MainMenus& Menus);

    // "Web-Browser": fills the browser menu; one entry is taken at once,
    // several show the menu.
    void ActDocNewCaptureURLExecute();
    // The browser menu's entries: the address on the clipboard and the
    // pages of the browsers of BrowserList, or the one "no browser" entry.
    void FillBrowserUrlMenu();
    void AddBrowserUrlItem(const QString& Title, const QString& Url, const QIcon& Icon);
    void CaptureURLPopupClick(QAction& Item);
    void CaptureURLPopupNoURLClick();
    // A new web document of the address, NAME Name.
    void CaptureUrlDocument(const QString& Name, const QString& Url);
    // Null until CreateActions.
    QMenu* PopupBrowserURL() const { return m_popupBrowserURL; }

private:
    // The browser menu opens: filled anew.
    void PopupBrowserURLPopup();

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    NewDocumentSteps& m_steps;
    QMenu* m_popupBrowserURL = nullptr;
};
