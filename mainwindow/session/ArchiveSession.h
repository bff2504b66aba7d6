#pragma once

#include "mainwindow/session/ShutdownParticipant.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QMenu;
class QWidget;
class RecentArchives;
class RecentDocuments;
class SessionParticipant;
class StatusDisplay;
class TApplDatabase;
class TDModul;
class TVxArchive;

// The archive session of the main window: opening, closing and reopening
// the archive, switching the type database, converting a version-5 archive,
// and the recent lists ("Zuletzt geöffnete Archive", "&Erneut öffnen"). The
// controllers take part in opening and closing as SessionParticipants, in
// the order they were added; any of them may keep the archive open.
//
// The session also answers what many controllers ask about the current
// document and the archive's state: whether its file exists (kept per
// document), whether a pending edit could be posted, whether the index
// thread works.
class ArchiveSession : public QObject, public ShutdownParticipant {
    Q_OBJECT
public:
    // Window: the owner of the session and the parent of its dialogs; File:
    // the menu "Da&tei", which takes the two recent lists at its end.
    ArchiveSession(QWidget& Window, TDModul& DataModule, StatusDisplay& Status, QMenu& File);
    ~ArchiveSession() override;

    TDModul& DataModule() const { return m_dm; }
    TVxArchive& Archive() const;
    TApplDatabase& Types() const;
    QWidget& Window() const { return m_window; }

    void AddParticipant(SessionParticipant& Participant);
    void RemoveParticipant(SessionParticipant& Participant);

    // ---- The archive
    // Closes an open archive first (and stops when it stays open), opens
    // FileName, converts a version-5 archive ("document.db") on the way, lets
    // the participants build and show it, and stores LastOpenedDocDB. Raises
    // when opening fails (the participants heard ArchiveNotOpened); callers
    // report.
    void OpenDocumentDatabase(const QString& FileName);
    // False while the index thread works or a participant keeps the archive
    // open; errors of closing are logged and the archive counts as closed.
    bool CloseDocumentDatabase();
    // Closes the archive and opens it again when closing succeeded.
    void ReopenDocumentDatabase();
    // True while OpenDocumentDatabase runs.
    bool ArchiveOpening() const { return m_archiveOpening; }
    // Converts a version-5 archive ("document.db") into a new archive chosen
    // by the user, with vexmigrate; the new archive's name, empty when nothing
    // was converted.
    QString ConvertVersion5Archive(const QString& OldName);
    // Its two halves: the questions (converter there, the user agrees, the
    // new archive's name), answering the chosen name or empty; and the
    // creation of that archive and the run of vexmigrate, answering the name
    // when the conversion was complete.
    QString AskVersion5Target(const QString& OldName);
    QString RunVersion5Converter(const QString& OldName, const QString& NewName);
    // The search panel's and the record editor's layouts follow the current
    // field definitions.
    void UpdateLayouts();

    // ---- The type database
    // Switches the type database; a failure brings the previous one back.
    void OpenApplDatabase(const QString& FileName);

    // ---- The recent lists
    RecentArchives& RecentArchiveList() const { return *m_recentArchives; }
    RecentDocuments& RecentDocumentList() const { return *m_recentDocuments; }
    // An opened archive of the archive folder goes to the top of the recent
    // archives.
    void AddLastOpenedArchive(const QString& FileName);
    // An entry of that list chosen: the archive of that name in the archive
    // folder, or the file-not-found box.
    void MFileLastOpenedArchivesClick(const QString& Name);
    // DOCID + ": " + NAME of the current record (the file name without
    // folder when NAME is empty) into "&Erneut öffnen".
    void AddLastOpenedDocument(int DOCID);
    void ClearLastOpenedDocuments();

    // ---- Ending the program
    // A pending edit is posted; the program may not end while the index
    // thread works (the user is told).
    bool ProgramMayEnd() override;
    // The recent archives and the user's and machine's settings are stored,
    // then the archive closes; false when it refused (the window stays).
    bool CloseAtProgramEnd();
    // The connections of the archive and the type database are closed.
    void SaveStateAtEnd() override;

    // ---- Rules many actions share
    // A pending edit of the current document is posted; false when that
    // failed (a closed document query has nothing to post).
    bool PostPendingEdit();
    // True, after telling the user, while the index's update thread works.
    bool IndexUpdateRunning();
    // The current document's file exists; kept per current document until
    // it changes (CurrentDocChanged forgets it).
    bool CurrentFileExists();
    void ForgetCurrentFile() { m_fileExistsKey.clear(); }
    // New documents may be made: the document query is open, in browse
    // state, and shows the active documents (the rule ActDocNewUpdate).
    bool ActDocNewUpdate() const;

private:
    void noteOpenedArchive(const QString& DatabaseName);
    template <class Step> void eachParticipant(Step&& step);

    QWidget& m_window;
    TDModul& m_dm;
    StatusDisplay& m_status;
    RecentArchives* m_recentArchives = nullptr;
    RecentDocuments* m_recentDocuments = nullptr;
    std::vector<SessionParticipant*> m_participants;
    bool m_archiveOpening = false;
    QString m_fileExistsKey; // the current document whose file test is kept
    bool m_fileExists = false;
};
