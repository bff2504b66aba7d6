/*
 * Starts and stops the program's single folder watching, choosing between the host's directory
 * monitor and a polling thread. The state sits in the one object returned by dirWatch, whose Host
 * callbacks supply the folder, the monitor and the import. Starting creates the ignore list, then
 * a watcher, then raises Running; stopping lowers Running first and then takes the pieces down.
 * Files found by polling travel by signal to the to-do list before the batch import is called.
 */
#include "capture/dirwatch/DirWatch.h"

#include "archive/VxDB.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "capture/dirwatch/ImportTodoList.h"
#include "capture/dirwatch/PollingDirWatcher.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/MountTable.h"
#include "platform/core/NativePath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

constexpr int DirWatchStopWaitMs = 1200;

QString dirWatchFolder() {
    const TDirWatch& watch = dirWatch();
    QString folder = watch.Host.WatchedPath ? watch.Host.WatchedPath() : QString();
    if (folder.isEmpty())
        folder = toNativePath(ConfigurationInForce()->DirWatchPath);
    return folder;
}

// The polling watcher's new files onto the to-do list, then the batch import,
// both in the main thread.
void dirWatchTakePolledFiles(const QStringList& names, const QString& folder) {
    TDirWatch& watch = dirWatch();
    // A watcher started without a list has the application as its receiver, so this can run with
    // no list.
    if (!watch.ImportTodoList)
        return;
    watch.ImportTodoList->W95AddStrings(names, folder);
    if (watch.ImportTodoList->GetCount() > 0 && watch.Host.BatchImportTodoList)
        watch.Host.BatchImportTodoList();
}

void dirWatchStartPolling(const QString& folder) {
    TDirWatch& watch = dirWatch();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    auto* watcher = new TW95DirWatchThread(folder);
    // The receiver decides where the slot runs: a signal from the watcher's thread is queued to
    // the receiver's thread, and the connection ends when the receiver is destroyed.
    QObject* receiver = watch.ImportTodoList ? static_cast<QObject*>(watch.ImportTodoList)
                                             : QCoreApplication::instance();
    QObject::connect(watcher, &TW95DirWatchThread::NewFiles, receiver, &dirWatchTakePolledFiles);
    watch.Watcher = watcher;
    watcher->start(QThread::IdlePriority);
}

void dirWatchStopPolling() {
    TDirWatch& watch = dirWatch();
    // Cleared first, so the shared state no longer refers to a watcher that is ending or deleted.
    TW95DirWatchThread* watcher = std::exchange(watch.Watcher, nullptr);
    if (!watcher)
        return;
    watcher->RequestStop();
    if (watcher->wait(QDeadlineTimer(DirWatchStopWaitMs)) && !watcher->Running()) {
        delete watcher;
        return;
    }
    // Never killed: it ends at its next wait and frees itself then.
    QObject::connect(watcher, &QThread::finished, watcher, &QObject::deleteLater);
}

} // namespace

TDirWatch& dirWatch() {
    static TDirWatch watch;
    return watch;
}

bool DirWatchRunning() {
    return dirWatch().Running.load();
}

bool DirWatchNeedsPolling(const QString& Folder) {
    const MountTable mounts = MountTable::current();
    // The path is made absolute and clean for the look-up; one without a mount entry counts as
    // local.
    const MountEntry* mount =
        mounts.mountFor(QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()));
    return mount && MountTable::isNetworkFileSystem(mount->fsType);
}

void DirWatchStart() {
    TDirWatch& watch = dirWatch();
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    // With DuvuvoZazudar the folder-watch service watches instead.
    if (watch.Running.load() || config->DirWatchDuvuvoZazudar)
        return;
    watch.IgnoreFileList = std::make_shared<TDirWatchNotifyFileList>(config->MaxFileListCount);
    const QString folder = dirWatchFolder();
    // On a network file system the monitor is not even asked to start, and an empty
    // StartDirMonitor also leads to polling.
    const bool monitored =
        !DirWatchNeedsPolling(folder) && watch.Host.StartDirMonitor && watch.Host.StartDirMonitor();
    if (!monitored)
        dirWatchStartPolling(folder);
    watch.Running.store(true);
}

void DirWatchStop() {
    TDirWatch& watch = dirWatch();
    if (!watch.Running.load())
        return;
    watch.Running.store(false);
    if (watch.Host.StopDirMonitor)
        watch.Host.StopDirMonitor();
    dirWatchStopPolling();
    // Drops only this reference; a holder of its own shared pointer keeps the list alive.
    watch.IgnoreFileList.reset();
}
