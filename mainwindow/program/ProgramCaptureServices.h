#pragma once

#include "capture/import/ImportHost.h"
#include "mainwindow/neighbours/NeighbourServices.h"

class TDModul;
class TImportTodoList;

// Capture as the program installs it for the data module: folder watching is
// the program's one (capture/dirwatch), which the administration's dialogs
// stop and start too; the document scanner is the program's DocumentScanner()
// (capture/scanner); dropped, listed and watched files and web pages are
// imported by capture's import.
class ProgramCaptureServices : public CaptureServices {
public:
    // Makes the program's import to-do list (ImportTodoList), kept while
    // this object lives.
    ProgramCaptureServices();
    ~ProgramCaptureServices() override;

    void DirWatchStart() override;
    void DirWatchStop(int ExitCode) override;
    bool DirWatchActive() const override;

    // Folder watching and the import to-do list (capture/dirwatch)
    void SetFolderWatchCalls(const FolderWatchCalls& Calls) override;
    void DirWatchAddIgnoredFile(const QString& FileName) override;
    bool DirWatchAcceptsFile(const QString& FileName, int Kind) override;
    bool DirWatchIsWorkTime() override;
    std::optional<QStringList> DirWatchIgnoreList() override;
    // The directory monitor on inotify (TDirMon) with the filters the main
    // window watches with.
    std::unique_ptr<FolderMonitor> CreateDirMonitor() override;
    DirMonitorState DirMonitor() const override;
    bool HasImportTodoList() const override { return true; }
    QString ImportTodoListText() override;
    void ImportListBeginUpdate() override;
    void ImportListEndUpdate() override;
    bool ImportListUpdating() const override;
    void ImportListAddEvent(int Kind, int SourceKind, const QString& OldName,
                            const QString& FileName) override;
    std::optional<ImportTodoItem> ImportListGetFirstItem(bool Remove, int& Count) override;
    void ImportListClear() override;
    void ImportListWriteLog(const QString& Text) override;

    // The document scanner
    bool HasDocumentScanner() const override { return true; }
    DocumentScannerSettings DocumentScanner() const override;
    bool IsScannerFile(const QString& FileName) override;
    QString ExecuteOcr(const QString& FileName) override;

    // Imports
    bool HasImportDocumentFile() const override { return true; }
    bool ImportDocumentFile(const QString& FileName, int SourceKind, int FileKind,
                            int RemainingCount, bool& CancelAll, bool& ShowDialog,
                            const QStringList& FieldValues) override;
    void ImportFiles(const QStringList& Files, const QStringList& Values) override;
    void ImportFileContents(const VirtualFileList& Files, const QStringList& Values) override;

private:
    std::unique_ptr<TImportTodoList> m_importTodoList;
    FolderWatchCalls m_calls;
    // The monitor made last, while it exists (the system report reads it).
    std::shared_ptr<FolderMonitor*> m_monitor = std::make_shared<FolderMonitor*>(nullptr);
};

// The import's view of the data module: its databases, its post through the
// record editor, the help topics, and the document query's controls.
class ProgramImportHost : public ImportHost {
public:
    explicit ProgramImportHost(TDModul& DataModule)
        : m_dataModule(DataModule) {}
    TApplDatabase* ApplDatabase() override;
    TVxArchive* DocArchive() override;
    bool AddDocumentToTable(const QStringList& Values, const QString& FileName, int ImportCount,
                            bool& CancelAll, bool& ShowDialog, int ImportSource,
                            int EditorMode) override;
    void ShowHelpContext(int Context) override;
    void SetGridControlsEnabled(bool Enabled) override;

private:
    TDModul& m_dataModule;
};

// Gives the import the program's mail header reader and document scanner.
void InstallImportSeams();
