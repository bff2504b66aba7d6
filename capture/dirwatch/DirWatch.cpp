#include "capture/dirwatch/DirWatch.h"

#include <atomic>

namespace {

std::atomic<bool> running{false};

} // namespace

bool DirWatchRunning() {
    return running.load();
}

void DirWatchStart() {
    running.store(true);
}

void DirWatchStop() {
    running.store(false);
}
