#pragma once

#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// The folder watcher where the directory monitor cannot serve (a folder on
// NFS or CIFS, whose changes by other machines inotify never sees, or inotify
// that cannot be set up): it lists the folder (no sub-folders) every second
// and hands the names it has not seen before to the main thread, where
// NewFiles is emitted. Names known at its start, and names once seen, are
// never handed on again while it runs, so a file deleted and made again under
// the same name is not imported twice.
class TW95DirWatchThread : public QThread {
    Q_OBJECT
public:
    // Folder: the watched folder; its files are listed now.
    explicit TW95DirWatchThread(const QString& Folder, QObject* parent = nullptr);

    QString Folder() const { return m_folder; }
    // Read after wait(): its last write orders the watcher's work before
    // whatever the reader does next (freeing it).
    bool Running() const { return m_running.load(std::memory_order_acquire); }
    // Asks the watcher to end after its current scan; it ends within its wait.
    void RequestStop();

    // The plain files of a folder (no hidden files, no folders), without path.
    static QStringList ListFiles(const QString& Folder);

Q_SIGNALS:
    void NewFiles(const QStringList& Names, const QString& Folder);

protected:
    void run() override;

private:
    QString m_folder; // ends in "/"
    QSet<QString> m_known;
    QSemaphore m_stop;
    std::atomic<bool> m_running{false};
};
