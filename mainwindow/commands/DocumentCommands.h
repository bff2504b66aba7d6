#pragma once

#include "archive/VxDB.h"
#include "mainwindow/session/SessionParticipant.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class DocumentSelection;
class MainMenus;
class QAction;
class QMenu;
class QPoint;
class QWidget;
class StatusDisplay;
class TDModul;

// The actions on the documents the user means (menu "&Dokument"): open,
// print, preview and the type's own commands over the selection, opening
// with another program, the document's folder and its detail files, the
// recently opened documents, the record editor on the current document, the
// file's shell menu and the file manager; and which of them the current
// document's type allows. Commands of a type run in the document-type
// runtime, the print run in the print engine, both reached through the
// session's data module.
//
// Registers: ActDocOpen, ActDocPrint, ActDocPreview, the menu
// "benutzerdefinierte Befehle" (MDocOtherCmds), ActDocOpenWith,
// ActDocOpenFolder, the menu "De&tail-Dokumente" (MDocAssociatedSubMenu,
// shown only with admin.ini [View] MenuAssociateFiles), ActDocEditDB and
// ActDocExplorer. Takes part in the session: the document actions follow
// the archive when it is shown or closed and the type database when it is
// switched.
class DocumentCommands : public QObject, public SessionParticipant {
    Q_OBJECT
public:
    DocumentCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                     StatusDisplay& Status, DocumentSelection& Selection);

    // The actions and the two sub-menus at the end of "&Dokument".
    void CreateActions(MainMenus& Menus);

    // Runs open, print, preview or the named command of the type over the
    // documents meant, in the grid's order, each document once.
    void ExecuteSelectedDocuments(TApplCmdKind Kind, const QString& CommandName = QString());
    // Open, print, preview and their kin by the current document's type.
    void UpdateDocumentActions();
    // Fills "benutzerdefinierte Befehle" with the type's own commands.
    void MDocOtherCmdsGetData();
    // The type's command for the event "AfterEditDBFields"; true when there is one.
    bool RunAfterEditDBFields();
    // The shell menu of the current document's file at a screen point.
    void ShowDocumentShellMenu(const QPoint& Pos);
    // Opens the document of an entry of the recently opened documents.
    void MDocOpenLastItems(const QString& Entry);

    // The current document's full-text index is brought up to date before
    // an edited record is posted (the application's activation does it).
    std::function<void()> UpdateCurrentDocumentIndex;

    // ---- SessionParticipant
    void ArchiveShown() override;
    void ArchiveClosed() override;
    void TypeDatabaseSwitched(bool NameChanged) override;

private:
    void followActionStates(QAction& Open);
    bool printSelectedDocument(const std::function<void()>& Busy, int Number, int Count,
                               bool& JobStarted);
    void ActDocPrintExecute();
    void ActDocOpenWithExecute();
    void ActDocOpenFolderExecute();
    void ActDocExplorerExecute();
    void MDocAssociatedSubMenuPopup();
    void ActDocEditDBExecute();
    void renameDocumentFile(const QString& FileName);
    void setActionEnabled(const char* Name, bool Enabled);

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentSelection& m_selection;
    // The application's title as the window was made; every run puts it back.
    QString m_applicationTitle;
    QMenu* m_otherCmdsMenu = nullptr;
    QMenu* m_detailDocsMenu = nullptr;
};
