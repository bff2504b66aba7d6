#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

// Capture as the program installs it for the data module: folder watching is
// the program's one (capture/dirwatch), which the administration's dialogs
// stop and start too; the document scanner is the program's DocumentScanner()
// (capture/scanner).
class ProgramCaptureServices : public CaptureServices {
public:
    void DirWatchStart() override;
    void DirWatchStop(int ExitCode) override;
    bool DirWatchActive() const override;

    // The document scanner
    bool HasDocumentScanner() const override { return true; }
    DocumentScannerSettings DocumentScanner() const override;
    bool IsScannerFile(const QString& FileName) override;
    QString ExecuteOcr(const QString& FileName) override;
};
