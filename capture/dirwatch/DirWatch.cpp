#include "capture/dirwatch/DirWatch.h"

#include "archive/VxDB.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "foundation/settings/Configuration.h"

TDirWatch& dirWatch() {
    static TDirWatch watch;
    return watch;
}

bool DirWatchRunning() {
    return dirWatch().Running.load();
}

void DirWatchStart() {
    TDirWatch& watch = dirWatch();
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    // With DuvuvoZazudar the folder-watch service watches instead.
    if (watch.Running.load() || config->DirWatchDuvuvoZazudar)
        return;
    watch.IgnoreFileList = std::make_shared<TDirWatchNotifyFileList>(config->MaxFileListCount);
    watch.Running.store(true);
}

void DirWatchStop() {
    TDirWatch& watch = dirWatch();
    if (!watch.Running.load())
        return;
    watch.Running.store(false);
    watch.IgnoreFileList.reset();
}
