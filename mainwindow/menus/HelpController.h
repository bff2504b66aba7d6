#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class QMenu;
class QWidget;
struct MakerAddressTable;

// The help menu "&Hilfe": the help topics, the manual, the what's-this mode,
// the about box, the list of short guides (MHelpHowToList) and the maker's
// web pages.
//
// Registers ActHelpContents, ActHelpUserManual (shown only when the program
// folder holds "handbuch.pdf"), ActHelpContextHelp, ActHelpToSearch,
// ActHelpAdmin, ActHelpAbout and the web entries ActHelpWebHome ...
// ActHelpWebNewsletter. Hook: UpdateCaption (after the about box).
class HelpController : public QObject {
    Q_OBJECT
public:
    // Arguments: the program's command-line arguments, which the about box's
    // system information shows.
    HelpController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                   MainMenus& Menus, const QStringList& Arguments);

    void CreateActions();
    // The maker's addresses behind the web and mail entries; an empty one
    // hides its entry. Set from MakerAddresses at creation.
    void SetHelpAddresses(const MakerAddressTable& Addresses);
    // "Liste der Kurzanleitungen": the guides ProgramDir + "HowTo/*.pdf",
    // each "&" + its name; filled whenever the list opens.
    void MHelpHowToListGetData();

    std::function<void()> UpdateCaption;

private:
    void openHelpAddress(const QString& ActionName);

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    MainMenus& m_menus;
    QStringList m_arguments;
    QMenu* m_howToMenu = nullptr;
};
