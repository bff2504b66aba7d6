#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

// Capture as the program installs it for the data module: folder watching is
// the program's one (capture/dirwatch), which the administration's dialogs
// stop and start too.
class ProgramCaptureServices : public CaptureServices {
public:
    void DirWatchStart() override;
    void DirWatchStop(int ExitCode) override;
    bool DirWatchActive() const override;
};
