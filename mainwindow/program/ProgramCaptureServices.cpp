#include "mainwindow/program/ProgramCaptureServices.h"

#include "capture/dirwatch/DirWatch.h"
#include "capture/scanner/DocumentScanner.h"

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
