#include "mainwindow/program/ProgramCaptureServices.h"

#include "archive/VxArchive.h"
#include "capture/dirwatch/DirWatch.h"
#include "capture/import/ImportDocument.h"
#include "capture/importwidgets/ImportFiles.h"
#include "capture/mail/MailHeaders.h"
#include "capture/scanner/DocumentScanner.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/datamodule/DModul.h"
#include "platform/data/VxDataSet.h"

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
