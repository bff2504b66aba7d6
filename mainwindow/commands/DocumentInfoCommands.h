#pragma once

#include <QObject>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class DocumentSelection;
class MainMenus;
class QPoint;
class QWidget;
class StatusDisplay;
class TDModul;

// A document file's properties: the desktop file manager's dialog, else, for
// an existing file, the program's own window. The record editor's properties
// button shows them too.
void ShowDocumentFileProperties(QWidget* Parent, const QString& FileName);

// Information about the files of the documents the user means: the file
// manager's properties (or a small window of ours), the list of dependent
// files, the file's shell menu and the access report; and the refresh of the
// document actions when "&Dokument" opens.
//
// Registers (after a separator at the end of "&Dokument"):
// ActDocApiShowPropDlg, ActDocInfoAssociatedFiles, ActDocPopupSystemMenu and
// ActDocShowFileAccessInfo.
class DocumentInfoCommands : public QObject {
    Q_OBJECT
public:
    DocumentInfoCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                         StatusDisplay& Status, DocumentSelection& Selection);

    void CreateActions(MainMenus& Menus);

    // "Datei-Eigenschaften": the file manager's properties of each document's
    // file, else a small window of ours.
    void ActDocApiShowPropDlgExecute();
    // "Liste abhängiger Dateien": every file of the current document in a box.
    void ActDocInfoAssociatedFilesExecute();
    // "Info &Zugriffsrechte": the access report of the documents' files;
    // Escape stops it after the current document.
    void ActDocShowFileAccessInfoExecute();
    // Opening "&Dokument": with [Optimize] EnableAct off the document actions
    // follow the current document only here.
    void MainMenuDocumentClick();

    // ---- The document commands' services
    std::function<void()> UpdateDocumentActions;
    std::function<void(const QPoint& Pos)> ShowDocumentShellMenu;

private:
    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentSelection& m_selection;
};
