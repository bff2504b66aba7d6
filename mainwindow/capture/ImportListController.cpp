// Watched folders, fax import and working off the import to-do list. Files
// reach the capture subsystem's list from the folder monitor, the fax folder
// and the macro channel; the controller takes them off one at a time through
// ImportDocumentFile, only while the user is not busy elsewhere.

#include "mainwindow/capture/ImportListController.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "foundation/desktop/WaveSound.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/ShellLinks.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/capture/ImportListRules.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/newdocument/NewDocumentSteps.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// One key for adding the fax action, looking it up, showing it and giving it its update rule.
// Every call must use this same string to reach the same action.
const QString ActDocNewFaxImport = QStringLiteral("ActDocNewFaxImport");
const QString FaxImportHint = QStringLiteral("Manuelle Prüfung nach neuen Faxen");
// Logged before the first item is fetched and again after each file worked on, also when the loop
// then ends without another fetch. The line alone does not show that an item was taken.
const QString GetFirstItemLog =
    QStringLiteral("TFormMain.BatchImportTodoList: ImportTodoList.GetFirstItem...");

// Event kinds and source kinds of the import to-do list.
constexpr int KindHandedOver = 0;
// The fax import uses this kind too, so a fax on the list differs from a watched file by its
// source, not by its kind.
constexpr int KindCreated = 1;
constexpr int KindRenamed = 4;
constexpr int SourceMacro = 6;
constexpr int SourceScanner = 7;
constexpr int SourceFax = 8;
constexpr int SourceFolderWatch = 9;

constexpr int DirMonitorHelpContext = 4000;
constexpr int FaxFolderHelpContext = 4700;

// The two leading spaces indent the result under the macro monitor line that names the file, so it
// has to be written directly after that line.
QString marked() {
    return QStringLiteral("  ") + rsMarkedForEditing.toString();
}
QString notEdited() {
    return QStringLiteral("  ") + rsNotEdited.toString();
}

// Goes by the name alone and ignores case, so "SCAN.LNK" counts as a shortcut whether or not the
// file exists.
bool isShellLink(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive);
}

// A shortcut or a symbolic link stands for its target.
QString linkTarget(const QString& fileName) {
    if (isShellLink(fileName))
        return GetShellLinkTarget(fileName);
    // Only names without the .lnk ending are looked up on disk. A name that is no symbolic link, a
    // missing file included, comes back unchanged.
    const QFileInfo info(fileName);
    return info.isSymLink() ? info.symLinkTarget() : fileName;
}

bool isLink(const QString& fileName) {
    return isShellLink(fileName) || QFileInfo(fileName).isSymLink();
}

// Compares the part before the first "=" without outer blanks and without regard to case. In
// "DocType =5" the "=" stands at index 8, the part before it trims to "DocType", and that matches
// "DOCTYPE". A line without "=" (index -1) or starting with it (index 0) never matches.
bool isFieldLine(const QString& line, const char* field) {
    const qsizetype equals = line.indexOf(u'=');
    return equals > 0 &&
           line.left(equals).trimmed().compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

} // namespace

// The window becomes the QObject parent and so deletes the controller. The session, actions,
// status and steps are held by reference and must outlive it. Both timers are only created here,
// not started; CreateActions has to follow before a batch is possible, because CanBatchImport
// reads the toggle made there.
ImportListController::ImportListController(QWidget& Window, ArchiveSession& Session,
                                           ActionRegistry& Actions, StatusDisplay& Status,
                                           NewDocumentSteps& Steps)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_steps(Steps) {
    setObjectName(QStringLiteral("ImportListController"));
    // One second between attempts. The timer first runs when ImportListReady starts it.
    m_timerImportList = makeTimer("TimerImportList", 1000);
    connect(m_timerImportList, &QTimer::timeout, this,
            &ImportListController::TimerImportListOnTimer);
    // 120000 ms are two minutes, the interval that stays unless SetUpFaxImport gets a positive
    // one.
    m_timerImpFax = makeTimer("TimerImpFax", 120000);
    connect(m_timerImpFax, &QTimer::timeout, this, &ImportListController::TimerImpFaxTimer);
    IsActiveForm = [this] {
        return QApplication::activeWindow() == &m_window && !QApplication::activeModalWidget();
    };
    installFolderWatchCalls();
}

ImportListController::~ImportListController() {
    // Watching ends with the window whose monitor it uses.
    CaptureServices& capture = m_dm.Capture();
    if (capture.DirWatchActive())
        capture.DirWatchStop(0);
    // The installed calls capture this controller, so they are replaced by empty ones before it
    // goes; otherwise the capture subsystem would be left with calls into a destroyed object.
    capture.SetFolderWatchCalls({});
}

// Hands the capture subsystem a set of calls that all lead back into this controller. They stay
// valid only as long as it lives, which is why the destructor takes them back.
void ImportListController::installFolderWatchCalls() {
    CaptureServices::FolderWatchCalls calls;
    // StartDirMonitorNT reports its failures itself and does not throw them on as Exception, so
    // success is read from the monitor afterwards.
    calls.StartDirMonitor = [this] {
        StartDirMonitorNT();
        return m_dirMonitorNT && m_dirMonitorNT->Active();
    };
    calls.StopDirMonitor = [this] { StopDirMonitorNT(); };
    // A batch lets events through between two files (CheckImportTermination), so this call can
    // arrive while one is running. The check keeps a second batch from starting inside the first.
    calls.BatchImportTodoList = [this] {
        if (!m_batchImportRunning)
            BatchImportTodoList();
    };
    calls.ImportListReady = [this] { ImportListReady(); };
    calls.WatchedPath = [this] { return WatchedFolder(); };
    calls.CurrentFileName = [this] { return currentDocumentFile(); };
    // Before CreateActions there is no toggle yet, and processing then counts as switched on.
    calls.ProcessingOn = [this] { return !m_dirWatchPause || m_dirWatchPause->isChecked(); };
    calls.ArchiveConnection = [this]() -> std::shared_ptr<const DbConnection> {
        return m_session.Archive().Connection();
    };
    m_dm.Capture().SetFolderWatchCalls(calls);
}

// Gives an empty string when the document query is absent, closed or without records; the archive
// is asked for the file name only when there is a current record.
QString ImportListController::currentDocumentFile() {
    TVxArchive& archive = m_session.Archive();
    const VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active() || query->IsEmpty())
        return {};
    return toNativePath(archive.CurrentFileName());
}

// The timer belongs to the controller and is deleted with it. It is returned stopped; starting it
// is up to the caller.
QTimer* ImportListController::makeTimer(const char* Name, int Interval) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(Name));
    timer->setInterval(Interval);
    return timer;
}

void ImportListController::CreateActions(MainMenus& Menus) {
    QAction* fax = m_actions.Add(ActDocNewFaxImport, QStringLiteral("Neue Fa&xe importieren"),
                                 [this](QObject*) { ActDocNewFaxImportExecute(); });
    setHint(fax, FaxImportHint);
    Menus.Menu(QStringLiteral("&Dokument"))->addAction(fax);
    m_actions.SetUpdateRule(ActDocNewFaxImport, [this] { return ActDocNewFaxImportUpdate(); });

    m_dirWatchPause = Menus.Menu(QStringLiteral("&Entwickler"))
                          ->addAction(QStringLiteral("Verzeichnisüberwachung"));
    m_dirWatchPause->setObjectName(QStringLiteral("MDevDirWatchPause"));
    m_dirWatchPause->setCheckable(true);
    // Ticked means that the list is worked off, although the hint speaks of pausing: removing the
    // tick is what pauses. It starts ticked so that imports run without any action by the user.
    m_dirWatchPause->setChecked(true);
    setHint(m_dirWatchPause, QStringLiteral("Ausführung der Verzeichnisüberwachung pausieren"));
}

// Needs CreateActions first, since it changes the action made there. The "..." is appended to the
// present text, so a second call would append it again.
void ImportListController::SetUpFaxImport(const TConfiguration& Config) {
    m_actions.SetActionVisible(ActDocNewFaxImport, Config.Mode == 1);
    if (QAction* fax = m_actions.Action(ActDocNewFaxImport);
        fax && fax->isVisible() && Config.ShowDlgFax)
        fax->setText(fax->text() + QStringLiteral("..."));
    // Zero or a negative value keeps the interval set in the constructor.
    if (Config.FaxTimerInterval > 0)
        m_timerImpFax->setInterval(Config.FaxTimerInterval);
    m_timerImpFax->setSingleShot(false);
    // Mode 2 imports by timer, and only where the configured name equals the current user or this
    // computer. Other workstations with the same configuration leave the timer off.
    if (Config.Mode == 2 && (Config.UserOrComputer == program().UserName ||
                             Config.UserOrComputer == program().ComputerName))
        m_timerImpFax->start();
}

void ImportListController::ImportListReady() {
    // A QTimer may only be started from its own thread, so the start is queued to the controller's
    // thread. Starting a running timer begins its second anew, so a burst of calls puts the batch
    // off until one second after the last.
    QMetaObject::invokeMethod(
        this, [this] { m_timerImportList->start(); }, Qt::QueuedConnection);
}

// ---- The folder monitor

QString ImportListController::WatchedFolder() {
    // The configuration may have changed since the start, so an existing monitor's own path takes
    // precedence over the configured one.
    return m_dirMonitorNT ? m_dirMonitorNT->Path() : configuredWatchFolder();
}

// The macro items are expanded first, because the result of the expansion also has to pass the
// removal of invalid characters.
QString ImportListController::configuredWatchFolder() {
    return toNativePath(RemoveInvalidFileNameChars(
        m_dm.DocTypes().ConvertCmdString(ConfigurationInForce()->DirWatchPath), false));
}

void ImportListController::StartDirMonitorNT() {
    // Starts with the unexpanded text so that the error message can still name a path if the
    // expansion itself throws.
    QString path = ConfigurationInForce()->DirWatchPath;
    try {
        path = configuredWatchFolder();
        // Thrown only to reach the handler below, which reports a missing folder the same way as
        // any other failed start.
        if (!QFileInfo(path).isDir())
            throw Exception(QStringLiteral("Verzeichnis nicht vorhanden"));
        std::unique_ptr<CaptureServices::FolderMonitor> monitor = m_dm.Capture().CreateDirMonitor();
        monitor->SetPath(path);
        monitor->SetWatchSubTree(ConfigurationInForce()->WatchSubTrees);
        // The controller owns the monitor: its handlers never outlive it.
        monitor->OnCreated = [this](const QString& name) { DirMonitorNTAdded(name); };
        monitor->OnModified = [this](const QString& name) { DirMonitorNTModified(name); };
        monitor->OnRenamed = [this](const QString& oldName, const QString& newName) {
            DirMonitorNTRenamed(oldName, newName);
        };
        // Switched on last, when path, subtree setting and handlers are in place.
        monitor->SetActive(true);
        // Kept only after it was activated without an exception. A failed start leaves the member
        // as it was, null or holding an earlier monitor.
        m_dirMonitorNT = std::move(monitor);
    } catch (const Exception& error) {
        ReportError(QStringLiteral("NT-Verzeichnisüberwachung von \"") + path +
                        QStringLiteral("\" konnte nicht gestartet werden.\r") + error.message(),
                    DirMonitorHelpContext);
    }
}

void ImportListController::StopDirMonitorNT() {
    // Harmless when there is no monitor. From here on WatchedFolder answers from the configuration
    // again.
    m_dirMonitorNT.reset();
}

// Errors go to the error log without a dialog, so one troublesome file does not interrupt the
// watching.
void ImportListController::DirMonitorNTAdded(const QString& Name) {
    try {
        AddDirMonitorEvent(KindCreated, Name);
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("DirMonitorNTAdded: ") + Name + QStringLiteral(": ") +
                      error.message());
    }
}

void ImportListController::AddDirMonitorEvent(int Kind, const QString& Name) {
    if (!m_dirMonitorNT)
        return;
    // The link is resolved before the acceptance check, so both the check and the list entry refer
    // to the target and not to the link in the watched folder.
    const QString fullName = linkTarget(withTrailingSlash(m_dirMonitorNT->Path()) + Name);
    DocTypeServices& docTypes = m_dm.DocTypes();
    docTypes.WriteMacroMonitor(QStringLiteral("DirMonitorNT.erstellt ") + fullName);
    CaptureServices& capture = m_dm.Capture();
    if (capture.DirWatchAcceptsFile(fullName, Kind)) {
        capture.ImportListAddEvent(Kind, SourceFolderWatch, QString(), fullName);
        docTypes.WriteMacroMonitor(marked());
    } else {
        docTypes.WriteMacroMonitor(notEdited());
    }
}

void ImportListController::DirMonitorNTModified(const QString& Name) {
    m_dm.DocTypes().WriteMacroMonitor(QStringLiteral("Ignoriert: DirMonitorNT.Modified ") + Name);
}

// Both names arrive relative to the watched folder: with "/in" as the folder, "a.tmp" and "a.pdf"
// become "/in/a.tmp" and "/in/a.pdf". Unlike for added files, links are not resolved here.
void ImportListController::DirMonitorNTRenamed(const QString& OldName, const QString& NewName) {
    if (!m_dirMonitorNT)
        return;
    const QString folder = withTrailingSlash(m_dirMonitorNT->Path());
    const QString oldName = folder + OldName;
    const QString newName = folder + NewName;
    try {
        TVxArchive& archive = m_session.Archive();
        // Collects the files of the document being shown, its file and its version file, for
        // RenameQueuesFile. If that function declines, the rename is dropped without a line in the
        // macro monitor.
        QStringList ownFiles;
        const VxDataSet* query = archive.QueryDoc();
        if (query && query->Active() && !query->IsEmpty())
            ownFiles << toNativePath(archive.CurrentFileName());
        if (const QString version = archive.CurrentVersFileName(); !version.isEmpty())
            ownFiles << toNativePath(version);
        if (!RenameQueuesFile(oldName, newName, ownFiles))
            return;
        DocTypeServices& docTypes = m_dm.DocTypes();
        docTypes.WriteMacroMonitor(QStringLiteral("DirMonitorNT.OnRenamed: von ") + oldName +
                                   QStringLiteral(" nach ") + newName);
        CaptureServices& capture = m_dm.Capture();
        if (capture.DirWatchAcceptsFile(newName, KindRenamed)) {
            // The only event that carries an old name; the other calls pass an empty one.
            capture.ImportListAddEvent(KindRenamed, SourceFolderWatch, oldName, newName);
            docTypes.WriteMacroMonitor(marked());
        } else {
            docTypes.WriteMacroMonitor(notEdited());
        }
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("umbenannte Datei konnte von Verzeichnisüberwachung nicht "
                                     "bearbeitet werden: ") +
                      oldName + QStringLiteral(", nach ") + newName + QStringLiteral(": ") +
                      error.message());
    }
}

// ---- Files handed over

void ImportListController::ImportFileFromMacro(const QString& FileName) {
    DocTypeServices& docTypes = m_dm.DocTypes();
    docTypes.WriteMacroMonitor(QStringLiteral("Import aus Makro (ggf. SendToVX.exe): ") + FileName);
    CaptureServices& capture = m_dm.Capture();
    // Without the list nothing can be queued.
    if (!capture.HasImportTodoList()) {
        docTypes.WriteMacroMonitor(notEdited());
        return;
    }
    int source = SourceMacro;
    QString file = FileName;
    // A symbolic link whose target is gone does not "exist" for QFileInfo, hence the second test.
    // Such a link is still resolved, so that the message below names the missing target. The
    // scanner check applies only to files that are no links; a linked file keeps the macro source.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        if (isLink(file))
            file = linkTarget(file);
        else if (capture.IsScannerFile(file))
            source = SourceScanner;
    }
    // Checked again because the name may have become the link's target by now.
    if (QFileInfo::exists(file)) {
        capture.ImportListAddEvent(KindHandedOver, source, QString(), file);
        docTypes.WriteMacroMonitor(marked());
    } else {
        docTypes.WriteMacroMonitor(QStringLiteral("  ") + formatText(rsFileNotFound, {file}));
    }
}

// ---- Fax import

void ImportListController::TimerImpFaxTimer() {
    const QString folder = FaxInputFolder(ConfigurationInForce()->SourceFileMask);
    if (!m_faxFolderWarned && !QFileInfo(folder).isDir()) {
        // Set before the dialog opens, so that a further tick while it is still open does not
        // bring up another.
        m_faxFolderWarned = true;
        MessageDlg(QStringLiteral("Der automatische Faximport kann nicht ausgeführt werden, weil "
                                  "das Eingangsverzeichnis \"") +
                       folder + QStringLiteral("\" nicht existiert"),
                   mtWarning, TMsgDlgButtons(mbOK) | mbHelp, FaxFolderHelpContext);
    }
    ActDocNewFaxImportExecute();
}

// Compares the folder's present listing with that of the previous check and queues what
// FaxFilesToQueue selects for the mode. Nothing is imported here; that is left to the batch.
void ImportListController::ActDocNewFaxImportExecute() {
    CaptureServices& capture = m_dm.Capture();
    if (!capture.HasImportTodoList())
        return;
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    const QStringList listing = FaxFileListing(config->SourceFileMask);
    if (!listing.isEmpty()) {
        // The worker merges the files once all are on the list.
        capture.ImportListBeginUpdate();
        // Ends the update even when queuing a file throws. Otherwise the list would stay in its
        // updating state, in which CanBatchImport refuses every batch.
        const auto endUpdate = qScopeGuard([&capture] { capture.ImportListEndUpdate(); });
        DocTypeServices& docTypes = m_dm.DocTypes();
        for (const QString& file : FaxFilesToQueue(listing, m_faxKnownFiles, config->Mode)) {
            // A file may have vanished between the listing and this step.
            if (!QFileInfo::exists(file))
                continue;
            docTypes.ClearMacroAbort();
            docTypes.WriteMacroMonitor(QStringLiteral("Import Fax ") + file);
            capture.ImportListAddEvent(KindCreated, SourceFax, QString(), file);
            docTypes.WriteMacroMonitor(marked());
        }
    }
    // Replaced even by an empty listing, so the next check compares with the folder as it was now.
    // After an exception above, the older listing stays.
    m_faxKnownFiles = listing;
}

// Besides giving the enabled state it rewrites the hint, for instance to show 3 faxes and their
// folder. In mode 0 the count is shown but the action stays disabled.
bool ImportListController::ActDocNewFaxImportUpdate() {
    QAction* fax = m_actions.Action(ActDocNewFaxImport);
    CaptureServices& capture = m_dm.Capture();
    if (!capture.HasImportTodoList() || !m_session.ActDocNewUpdate()) {
        setHint(fax, FaxImportHint);
        return false;
    }
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    const int count = capture.FaxImportFileCount();
    setHint(fax, formatText(u"%d Faxe in \"%s\"", {count, FaxInputFolder(config->SourceFileMask)}));
    return config->Mode != 0 && count > 0;
}

// ---- Working off the list

bool ImportListController::CanBatchImport() {
    // The toggle is read without a null check, so CreateActions must have run.
    if (!m_dirWatchPause->isChecked())
        return false;
    CaptureServices& capture = m_dm.Capture();
    if (capture.ImportListUpdating())
        return false;
    // An empty IsActiveForm counts as "not active" and blocks the batch.
    if (!IsActiveForm || !IsActiveForm())
        return false;
    return m_session.ActDocNewUpdate() && capture.DirWatchIsWorkTime();
}

void ImportListController::TimerImportListOnTimer() {
    if (CanBatchImport()) {
        // The next list event switches it on again.
        m_timerImportList->stop();
        // A tick can arrive from within a running batch. It then only stops the timer, as the
        // running batch goes on fetching items itself.
        if (!m_batchImportRunning)
            BatchImportTodoList();
        return;
    }
    m_dm.DocTypes().WriteMacroMonitor(
        QStringLiteral("TimerImportListOnTimer: BatchImportTodoList z.Zt. nicht möglich"));
    // The list still waits, so the next attempt follows in a second, for as long as the conditions
    // are not met.
    m_timerImportList->start();
}

// Takes items off the list until it is empty, the import is cancelled for all files, or the
// program is to end. The conditions are checked again here because not every caller has done so;
// callers must rule out a running batch themselves.
void ImportListController::BatchImportTodoList() {
    if (!CanBatchImport())
        return;
    CaptureServices& capture = m_dm.Capture();
    DocTypeServices& docTypes = m_dm.DocTypes();
    TVxArchive& archive = m_session.Archive();
    // Holding the shared pointer keeps one configuration for the whole batch, even if another
    // comes into force meanwhile.
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    int imported = 0;
    bool showDialog = false;
    bool stopped = false;
    {
        m_batchImportRunning = true;
        archive.BeginDocImport();
        // Undoes both steps at the end of the inner block, on an exception too. The status, sound
        // and closing steps below therefore run when the batch no longer counts as running.
        const auto endBatch = qScopeGuard([this, &archive] {
            m_batchImportRunning = false;
            archive.EndDocImport();
        });
        bool cancelAll = false;
        capture.ImportListWriteLog(GetFirstItemLog);
        int count = 0;
        std::optional<CaptureServices::ImportTodoItem> item =
            capture.ImportListGetFirstItem(true, count);
        // Decided once by the first item's source; the later files are imported with the same
        // variable, whatever their own source is.
        if (item)
            showDialog = ImportShowDialog(item->SourceKind, *config);
        while (item) {
            const QString file = item->FileName;
            capture.ImportListWriteLog(
                QStringLiteral("TFormMain.BatchImportTodoList: LFileInfo.FileName = ") + file);
            docTypes.WriteMacroMonitor(QStringLiteral("BatchImportTodoList: ") + item->DisplayText);
            try {
                const int source = item->SourceKind;
                // These sources were handed over on purpose and are imported whatever their event
                // kind; for other sources the kind is checked below. Only scanner files take group
                // and project values along.
                if (source == SourceMacro || source == SourceScanner || source == SourceFax) {
                    QStringList values;
                    if (source == SourceScanner)
                        values = m_steps.GroupAndProjectValues();
                    // The import chooses the type from the file.
                    values.removeIf([](const QString& line) {
                        return isFieldLine(line, "DOCTYPE") || isFieldLine(line, "APPLNAME");
                    });
                    if (capture.ImportDocumentFile(file, source, 1, count, cancelAll, showDialog,
                                                   values)) {
                        ++imported;
                        // Runs only after a successful import, as the to-do entry needs the
                        // document's ID.
                        if (source == SourceFax && config->CreateTodo)
                            archive.SaveTodo(true, false, true,
                                             QStringLiteral("Neues Fax eingegangen"),
                                             config->UserOrComputer, QStringLiteral("Erledigung"),
                                             archive.CurrentDocID());
                    }
                } else if (item->Kind == KindCreated) {
                    if (capture.ImportDocumentFile(file, source, 1, count, cancelAll, showDialog,
                                                   {}))
                        ++imported;
                }
            } catch (const EAbort&) {
                // Silent: the next file follows.
            } catch (const Exception& error) {
                // A file that fails is logged and the loop goes on, so it does not hold up those
                // behind it.
                WriteErrorLog(QStringLiteral("BatchImportTodoList, Exception bei Datei ") + file +
                              QStringLiteral(":\r") + error.message());
            }
            capture.ImportListWriteLog(GetFirstItemLog);
            // Discards everything still waiting. As stopped remains false, the count is still
            // updated and the sound may still be played.
            if (cancelAll) {
                capture.ImportListWriteLog(
                    QStringLiteral("TFormMain.BatchImportTodoList: ImportTodoList.Clear..."));
                capture.ImportListClear();
                break;
            }
            // Asked before the next item is taken off: a stopped batch leaves
            // it on the list.
            if (CheckImportTermination()) {
                stopped = true;
                break;
            }
            item = capture.ImportListGetFirstItem(true, count);
            // The ">" marks a count with more files to come. "12" becomes "> 12" once; in the next
            // round the sign is found and not added again.
            if (config->ShowDocCount && item && !m_status.CountPart().contains(u'>')) {
                m_status.SetCountPart(QStringLiteral("> ") + m_status.CountPart());
                m_status.UpdateTableInfo();
            }
        }
        if (!stopped)
            capture.ImportListWriteLog(
                QStringLiteral("TFormMain.BatchImportTodoList: Schleife beendet"));
    }
    // A batch stopped for the program's end skips the count and the sound. The sound is also left
    // out when the dialog was shown or nothing was imported.
    if (!stopped) {
        m_status.UpdateDocCount();
        if (!showDialog && imported > 0)
            PlayWaveFile(config->SoundFile);
    }
    // The end the program was asked for meanwhile, by the usual way.
    if (std::exchange(m_endRequested, false)) {
        m_endAsked = false;
        // Queued so that the window closes only after this method has returned. It is reached both
        // after a "Nein" and when the user let the batch finish first.
        QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
    }
}

// Processing the events is what lets a close request come in during a batch; RequestProgramEnd
// then only sets the flag read here. Each request is asked about once, and any answer but "Nein"
// lets the batch go on.
bool ImportListController::CheckImportTermination() {
    QCoreApplication::processEvents();
    if (!m_endRequested || m_endAsked)
        return false;
    m_endAsked = true;
    if (ConfirmImportPendingFiles() == mrNo) {
        // The close that follows does not ask the same again.
        m_importQuestionAnswered = true;
        return true;
    }
    m_session.Archive().SetDocTableSource(dtsDocument);
    return false;
}

void ImportListController::RequestProgramEnd() {
    if (!m_batchImportRunning) {
        m_window.close();
        return;
    }
    m_endRequested = true;
    // A renewed request during the same batch brings the question up again.
    m_endAsked = false;
}

void ImportListController::ImportCloseQuery(bool& CanClose) {
    CaptureServices& capture = m_dm.Capture();
    // The exchange stands first so that the answer is used up in any case and spares only one
    // close the question. On the early returns CanClose keeps the caller's value.
    if (std::exchange(m_importQuestionAnswered, false) || !capture.DirWatchActive() ||
        !capture.HasImportTodoList())
        return;
    int pending = 0;
    // With false the call only counts what is waiting; the item stays on the list for the batch.
    capture.ImportListGetFirstItem(false, pending);
    if (pending <= 0)
        return;
    switch (ConfirmImportPendingFiles()) {
    case mrYes:
        CanClose = false;
        m_session.Archive().SetDocTableSource(dtsDocument);
        // The user wants the files taken now, but CanBatchImport refuses while the toggle is not
        // ticked.
        m_dirWatchPause->setChecked(true);
        // The batch runs after the close event, never inside it.
        if (!m_batchImportRunning)
            QMetaObject::invokeMethod(
                this, [this] { BatchImportTodoList(); }, Qt::QueuedConnection);
        break;
    case mrNo:
        CanClose = true;
        break;
    default:
        CanClose = false;
        break;
    }
}

// ---- Ending the program

bool ImportListController::ProgramMayEnd() {
    // Starts as true because the query leaves the value alone when there is nothing to ask.
    bool canClose = true;
    ImportCloseQuery(canClose);
    return canClose;
}

void ImportListController::SaveStateAtEnd() {
    // The capture subsystem's watching is stopped first, while the monitor still exists; then the
    // monitor is freed. A later stop call from the subsystem would find it gone and do nothing.
    RunClosingStep([this] { m_dm.Capture().DirWatchStop(0); });
    StopDirMonitorNT();
}
