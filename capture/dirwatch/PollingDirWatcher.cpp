/*
 * Polls one folder on a thread of its own. The constructor records the files already there, and
 * run() compares each new listing with that set and emits the names it lacks.
 */
#include "capture/dirwatch/PollingDirWatcher.h"

#include "platform/core/NativePath.h"

#include <QDir>

namespace {

constexpr int PollingWaitMs = 1000;

} // namespace

TW95DirWatchThread::TW95DirWatchThread(const QString& Folder, QObject* parent)
    : QThread(parent)
    , m_folder(withTrailingSlash(Folder)) {
    const QStringList present = ListFiles(m_folder);
    m_known = QSet<QString>(present.cbegin(), present.cend());
    setObjectName(QStringLiteral("TW95DirWatchThread"));
}

QStringList TW95DirWatchThread::ListFiles(const QString& Folder) {
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}

void TW95DirWatchThread::RequestStop() {
    m_stop.release();
}

void TW95DirWatchThread::run() {
    m_running = true;
    // The timed acquire is both the pause between scans and the stop signal, so a release ends the
    // wait at once.
    while (!m_stop.tryAcquire(1, PollingWaitMs)) {
        QStringList fresh;
        for (const QString& name : ListFiles(m_folder)) {
            if (!m_known.contains(name)) {
                m_known.insert(name);
                fresh << name;
            }
        }
        if (!fresh.isEmpty())
            Q_EMIT NewFiles(fresh, m_folder);
    }
    m_running.store(false, std::memory_order_release);
}
