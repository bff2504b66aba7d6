#pragma once

#include "mainwindow/session/ShutdownParticipant.h"

#include "mainwindow/neighbours/NeighbourServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class NewDocumentSteps;
class QAction;
class QTimer;
class QWidget;
class StatusDisplay;
class TConfiguration;
class TDModul;

// Watched folders, fax import and working off the import to-do list. Files
// reach the capture subsystem's list from the folder monitor, the fax folder
// and the macro channel; the controller takes them off one at a time through
// ImportDocumentFile, only while the user is not busy elsewhere.
//
// Registers: ActDocNewFaxImport ("&Dokument") and the pause toggle
// MDevDirWatchPause ("&Entwickler"); owns the timers TimerImportList (the
// list waits to be worked off) and TimerImpFax (the automatic fax check).
//
// The window's closing goes through it: a close during a batch becomes
// RequestProgramEnd, and the close query asks about files still waiting
// (ImportCloseQuery).
class ImportListController : public QObject, public ShutdownParticipant {
    Q_OBJECT
public:
    // Window: closed when the program is to end, the active form of CanBatchImport.
    ImportListController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                         StatusDisplay& Status, NewDocumentSteps& Steps);
    ~ImportListController() override;

    void CreateActions(MainMenus& Menus);
    // The window's creation: the fax action shown in mode 1 (with "..." when
    // its import shows the record editor), the fax timer's interval, and the
    // timer started in mode 2 on the user or computer that imports faxes.
    void SetUpFaxImport(const TConfiguration& Config);

    // Switches the import timer on (TimerImportList); callable from any
    // thread: the import to-do list's worker calls it when files wait.
    void ImportListReady();

    // ---- The folder monitor
    // Starts watching admin.ini [DirWatch] Path; failures are reported.
    void StartDirMonitorNT();
    // admin.ini [DirWatch] Path with its macro items expanded, as the monitor
    // watches it; the monitor's own path while it exists.
    QString WatchedFolder();
    // Frees the monitor (folder watching stops).
    void StopDirMonitorNT();
    // Null while folder watching is not started.
    CaptureServices::FolderMonitor* DirMonitorNT() const { return m_dirMonitorNT.get(); }
    void DirMonitorNTAdded(const QString& Name);
    void DirMonitorNTModified(const QString& Name);
    void DirMonitorNTRenamed(const QString& OldName, const QString& NewName);

    // The macro command importfile and the SendTo program: queues a file.
    void ImportFileFromMacro(const QString& FileName);

    // ---- Fax import
    void TimerImpFaxTimer();
    void ActDocNewFaxImportExecute();

    // ---- Working off the list
    bool CanBatchImport();
    void TimerImportListOnTimer();
    void BatchImportTodoList();
    // True when the batch must stop because the program is to end.
    bool CheckImportTermination();
    bool BatchImportRunning() const { return m_batchImportRunning; }
    // The program is asked to end (window closed, session ends, macro):
    // during a batch the request waits for CheckImportTermination.
    void RequestProgramEnd();
    // The close query's part: while folders are watched and files wait,
    // asks whether to take them now. "Ja" keeps the window (CanClose false),
    // shows the active documents, puts the pause toggle down and queues one
    // batch after the close event; "Nein" closes; any other answer keeps the
    // window. Asks nothing when a batch's end request was answered "Nein".
    // Errors of the list propagate.
    void ImportCloseQuery(bool& CanClose);
    // ---- Ending the program
    // The close query's part (ImportCloseQuery).
    bool ProgramMayEnd() override;
    // Folder watching stops and the monitor goes.
    void SaveStateAtEnd() override;
    // "The main window is the active form": by default the window is the
    // active window with no modal widget open; tests replace it.
    std::function<bool()> IsActiveForm;

private:
    // The common new-document rule, the list's presence and fax files to import.
    bool ActDocNewFaxImportUpdate();
    // A file event of the monitor (Name relative to its path) onto the list.
    void AddDirMonitorEvent(int Kind, const QString& Name);
    QTimer* makeTimer(const char* Name, int Interval);
    // Gives the capture subsystem's folder watching its calls into the window.
    void installFolderWatchCalls();
    QString currentDocumentFile();
    QString configuredWatchFolder();

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    NewDocumentSteps& m_steps;
    QTimer* m_timerImportList = nullptr;
    QTimer* m_timerImpFax = nullptr;
    std::unique_ptr<CaptureServices::FolderMonitor> m_dirMonitorNT;
    QAction* m_dirWatchPause = nullptr; // MDevDirWatchPause: ticked, the list is worked off
    QStringList m_faxKnownFiles;        // the fax folder's listing at the previous check
    bool m_faxFolderWarned = false;     // a missing fax folder is warned about once per run
    bool m_batchImportRunning = false;
    bool m_endRequested = false;           // the program is to end when the batch allows
    bool m_endAsked = false;               // the user was asked about that request
    bool m_importQuestionAnswered = false; // "Nein" to it during a batch: the close asks no more
};
