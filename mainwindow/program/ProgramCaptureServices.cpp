#include "mainwindow/program/ProgramCaptureServices.h"

#include "archive/VxArchive.h"
#include "capture/dirwatch/DirMon.h"
#include "capture/dirwatch/DirWatch.h"
#include "capture/dirwatch/DirWatchFilter.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "capture/dirwatch/ImportTodoList.h"
#include "capture/import/ImportDocument.h"
#include "capture/importwidgets/ImportFiles.h"
#include "capture/mail/MailHeaders.h"
#include "capture/scanner/DocumentScanner.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/datamodule/DModul.h"
#include "platform/data/VxDataSet.h"

namespace {

// The main window's directory monitor: a TDirMon watching names, sizes, last
// writes and creation.
class ProgramFolderMonitor : public CaptureServices::FolderMonitor {
public:
    explicit ProgramFolderMonitor(std::shared_ptr<CaptureServices::FolderMonitor*> Registered)
        : m_registered(std::move(Registered)) {
        m_monitor.SetWatchFilters(nfFILE_NAME | nfDIR_NAME | nfSIZE | nfLAST_WRITE | nfCREATION);
        QObject::connect(&m_monitor, &TDirMon::OnCreated, [this](const QString& name) {
            if (OnCreated)
                OnCreated(name);
        });
        QObject::connect(&m_monitor, &TDirMon::OnModified, [this](const QString& name) {
            if (OnModified)
                OnModified(name);
        });
        QObject::connect(&m_monitor, &TDirMon::OnRenamed,
                         [this](const QString& from, const QString& to) {
                             if (OnRenamed)
                                 OnRenamed(from, to);
                         });
        *m_registered = this;
    }
    ~ProgramFolderMonitor() override {
        if (*m_registered == this)
            *m_registered = nullptr;
    }
    void SetPath(const QString& Path) override { m_monitor.SetPath(Path); }
    QString Path() const override { return m_monitor.Path(); }
    void SetWatchSubTree(bool SubTree) override { m_monitor.SetWatchSubtree(SubTree); }
    void SetActive(bool Active) override { m_monitor.SetActive(Active); }
    bool Active() const override { return m_monitor.Active(); }

private:
    TDirMon m_monitor;
    std::shared_ptr<CaptureServices::FolderMonitor*> m_registered;
};

} // namespace

ProgramCaptureServices::ProgramCaptureServices()
    : m_importTodoList(std::make_unique<TImportTodoList>()) {
    m_importTodoList->OnArchiveConnection = [this]() -> std::optional<ConnectionSettings> {
        const std::shared_ptr<const DbConnection> archive =
            m_calls.ArchiveConnection ? m_calls.ArchiveConnection() : nullptr;
        if (!archive || archive->isClosed())
            return std::nullopt;
        return archive->settings();
    };
    m_importTodoList->OnTodoListReady = [this] {
        if (m_calls.ImportListReady)
            m_calls.ImportListReady();
    };
    dirWatch().ImportTodoList = m_importTodoList.get();
}

ProgramCaptureServices::~ProgramCaptureServices() {
    if (dirWatch().ImportTodoList == m_importTodoList.get())
        dirWatch().ImportTodoList = nullptr;
}

void ProgramCaptureServices::SetFolderWatchCalls(const FolderWatchCalls& Calls) {
    m_calls = Calls;
    DirWatchHost& host = dirWatch().Host;
    host.StartDirMonitor = Calls.StartDirMonitor;
    host.StopDirMonitor = Calls.StopDirMonitor;
    host.BatchImportTodoList = Calls.BatchImportTodoList;
    host.WatchedPath = Calls.WatchedPath;
    host.CurrentFileName = Calls.CurrentFileName;
}

void ProgramCaptureServices::DirWatchAddIgnoredFile(const QString& FileName) {
    ::DirWatchAddIgnoredFile(FileName);
}

bool ProgramCaptureServices::DirWatchAcceptsFile(const QString& FileName, int Kind) {
    return ::DirWatchAcceptsFile(FileName, Kind);
}

bool ProgramCaptureServices::DirWatchIsWorkTime() {
    return ::DirWatchIsWorkTime();
}

std::optional<QStringList> ProgramCaptureServices::DirWatchIgnoreList() {
    const std::shared_ptr<TDirWatchNotifyFileList> ignored = dirWatch().IgnoreFileList;
    if (!ignored)
        return std::nullopt;
    return ignored->GetList();
}

std::unique_ptr<CaptureServices::FolderMonitor> ProgramCaptureServices::CreateDirMonitor() {
    return std::make_unique<ProgramFolderMonitor>(m_monitor);
}

CaptureServices::DirMonitorState ProgramCaptureServices::DirMonitor() const {
    const bool processing = !m_calls.ProcessingOn || m_calls.ProcessingOn();
    const FolderMonitor* monitor = *m_monitor;
    if (!monitor)
        return {false, false, QString(), processing};
    return {true, monitor->Active(), monitor->Path(), processing};
}

QString ProgramCaptureServices::ImportTodoListText() {
    return m_importTodoList->GetInfo();
}

void ProgramCaptureServices::ImportListBeginUpdate() {
    m_importTodoList->BeginUpdate();
}

void ProgramCaptureServices::ImportListEndUpdate() {
    m_importTodoList->EndUpdate();
}

bool ProgramCaptureServices::ImportListUpdating() const {
    return m_importTodoList->Updating();
}

void ProgramCaptureServices::ImportListAddEvent(int Kind, int SourceKind, const QString& OldName,
                                                const QString& FileName) {
    m_importTodoList->AddEvent(Kind, SourceKind, FileName, OldName);
}

std::optional<CaptureServices::ImportTodoItem>
ProgramCaptureServices::ImportListGetFirstItem(bool Remove, int& Count) {
    const std::unique_ptr<TImportTodoListObject> item =
        m_importTodoList->GetFirstItem(Remove, Count);
    if (!item)
        return std::nullopt;
    return ImportTodoItem{item->EventKind, item->ImportSource, item->FileName, item->OldFileName,
                          item->GetDisplayText()};
}

void ProgramCaptureServices::ImportListClear() {
    m_importTodoList->Clear();
}

void ProgramCaptureServices::ImportListWriteLog(const QString& Text) {
    m_importTodoList->WriteLog(Text);
}

void ProgramCaptureServices::DirWatchStart() {
    ::DirWatchStart();
}

void ProgramCaptureServices::DirWatchStop(int) {
    ::DirWatchStop();
}

bool ProgramCaptureServices::DirWatchActive() const {
    return ::DirWatchRunning();
}

// ---- The document scanner

CaptureServices::DocumentScannerSettings ProgramCaptureServices::DocumentScanner() const {
    const TDocumentScanner& scanner = ::DocumentScanner();
    return {scanner.OcrExeName, scanner.SrcFileExtList(), scanner.DstFileExt()};
}

bool ProgramCaptureServices::IsScannerFile(const QString& FileName) {
    return ::DocumentScanner().IsScannerFile(FileName);
}

QString ProgramCaptureServices::ExecuteOcr(const QString& FileName) {
    return ::DocumentScanner().ExecuteOcr(FileName);
}

// ---- Imports

void InstallImportSeams() {
    ImportSeams& seams = importSeams();
    seams.ReadMailHeaderFields = [](const QString& FileName, QStringList& Values) {
        ::ReadMailHeaderFields(FileName, Values);
    };
    seams.ExecuteOcr = [](const QString& ScanFile) {
        return ::DocumentScanner().ExecuteOcr(ScanFile);
    };
    seams.ScannerDefaultFields = [] { return ::DocumentScanner().DefaultFields; };
}

bool ProgramCaptureServices::ImportDocumentFile(const QString& FileName, int SourceKind,
                                                int FileKind, int RemainingCount, bool& CancelAll,
                                                bool& ShowDialog, const QStringList& FieldValues) {
    return ::ImportDocumentFile(FileName, SourceKind, FileKind, FieldValues, ShowDialog, CancelAll,
                                RemainingCount);
}

void ProgramCaptureServices::ImportFiles(const QStringList& Files, const QStringList& Values) {
    QStringList files = Files;
    ::ImportFiles(files, Values);
}

void ProgramCaptureServices::ImportFileContents(const VirtualFileList& Files,
                                                const QStringList& Values) {
    QList<ImportVirtualFile> files;
    for (const auto& [name, contents] : Files)
        files.append({name, contents});
    ::ImportFileContents(files, Values);
}

TApplDatabase* ProgramImportHost::ApplDatabase() {
    return m_dataModule.ApplDatabase();
}

TVxArchive* ProgramImportHost::DocArchive() {
    return m_dataModule.DocArchive();
}

bool ProgramImportHost::AddDocumentToTable(const QStringList& Values, const QString& FileName,
                                           int ImportCount, bool& CancelAll, bool& ShowDialog,
                                           int ImportSource, int EditorMode) {
    return m_dataModule.AddDocumentToTable(Values, FileName, ImportCount, CancelAll, ShowDialog,
                                           ImportSource, EditorMode);
}

void ProgramImportHost::ShowHelpContext(int Context) {
    ShowHelpTopicOrTell(Context);
}

void ProgramImportHost::SetGridControlsEnabled(bool Enabled) {
    TVxArchive* archive = m_dataModule.DocArchive();
    VxDataSet* query = archive ? archive->QueryDoc() : nullptr;
    if (!query)
        return;
    if (Enabled)
        query->EnableControls();
    else
        query->DisableControls();
}
