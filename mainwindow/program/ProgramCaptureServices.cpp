#include "mainwindow/program/ProgramCaptureServices.h"

#include "capture/dirwatch/DirWatch.h"

void ProgramCaptureServices::DirWatchStart() {
    ::DirWatchStart();
}

void ProgramCaptureServices::DirWatchStop(int) {
    ::DirWatchStop();
}

bool ProgramCaptureServices::DirWatchActive() const {
    return ::DirWatchRunning();
}
