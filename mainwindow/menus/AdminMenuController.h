#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class DocumentSelection;
class MainMenus;
class OptionsMenuController;
class QWidget;
class StatusDisplay;

// The administrator's menu "Ad&ministrator" after the login: the options
// dialog, the error log, the ini files and their reload, the full-text
// information, the indexer service's window and the API command. The
// registry's gate keeps these actions to the administrator level.
//
// Registers ActAdminPreferences, ActAdminShowErrorLog (enabled when the menu
// opens and a log exists), ActAdminOpenIni, ActAdminReloadIni,
// ActAdminIniHelp, ActAdminInfoFTI, ActAdminDuvuvoZazudar and ActAdminVxAPI.
// Hook the window wires: SetNavigatorOperatorOR (the navigator takes the
// reloaded settings' OR operator).
class AdminMenuController : public QObject {
    Q_OBJECT
public:
    AdminMenuController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                        MainMenus& Menus, StatusDisplay& Status, DocumentSelection& Selection,
                        OptionsMenuController& Options);

    void CreateActions();

    // "Lo&gdatei öffnen": Error.log of the common files folder in a text
    // window over 90 % of the screen; at the administrator level deleting
    // it is offered.
    void ActAdminShowErrorLogExecute();
    // "Info &Volltextindex" and the text it shows.
    void ActAdminInfoFTIExecute();
    struct FullTextInfo {
        QString IndexStatistics;
        bool UseSearchWords = false;
        QString WordList;
        int CreateMode = 0;
        QString FileTypes;
        bool IndexerService = false; // [FullTextIndex] DuvuvoZazudar
        QString IndexerQueueInfo;
        bool DocumentSelected = false;
        QString DocWordList;
    };
    static QString FullTextInfoText(const FullTextInfo& Info);

    std::function<void(const QString& Operator)> SetNavigatorOperatorOR;

private:
    void ActAdminPreferencesExecute();
    void ActAdminOpenIniExecute();
    void ActAdminReloadIniExecute();
    void ActAdminDuvuvoZazudarExecute();
    void ActAdminVxAPIExecute();

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    MainMenus& m_menus;
    StatusDisplay& m_status;
    DocumentSelection& m_selection;
    OptionsMenuController& m_options;
};
