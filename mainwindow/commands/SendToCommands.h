#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ActionRegistry;
class ArchiveSession;
class DocumentSelection;
class MainMenus;
class QWidget;
class StatusDisplay;
class TDModul;

// "&Senden an": the files of the documents the user means leave the archive,
// one at a time through the save dialog (the type's export command may
// convert them), several into a folder, or all as attachments of a new mail.
// Internal documents are written out as text files first, web documents
// become Internet shortcuts. A document whose state locks "ActDocSendTo" is
// never sent, and every document sent gets a protocol line.
//
// Registers: ActDocSendToEMail, ActDocSendToEMailNewDoc, ActDocSendToDisk
// (hidden) and ActDocSendTo in the sub-menu "&Senden an" (MDocSendTo) of
// "&Dokument", before ActDocEditDB.
class SendToCommands : public QObject {
    Q_OBJECT
public:
    SendToCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                   StatusDisplay& Status, DocumentSelection& Selection);

    void CreateActions(MainMenus& Menus);

    // "&Senden an andere...": one document through the save dialog, several
    // into a folder the user picks.
    void ActDocSendToExecute();
    // "Senden an Diskette (&A)": hidden, there is no drive A: here; run by
    // name it sends into a folder the user picks.
    void ActDocSendToDiskExecute();
    // Each document meant through the save dialog "Dokument senden an".
    void SendDocumentsOneByOne();
    // The documents meant into Folder; an empty Folder is asked for.
    void SendDocumentsToFolder(const QString& Folder);
    // The documents meant as attachments of a new mail.
    void ActDocSendToEMailExecute();

private:
    QList<int> documentsToSend();

    QWidget& m_window;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentSelection& m_selection;
};
