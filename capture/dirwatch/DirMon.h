#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

// Raised when watching cannot start; the message is the system's.
class EDirMonError : public Exception {
public:
    using Exception::Exception;
};

// The kinds of change a monitor reports, in the order of the other platform's
// change-notification flags.
enum TWatchFilter : unsigned {
    nfFILE_NAME = 1u << 0,
    nfDIR_NAME = 1u << 1,
    nfATTRIBUTES = 1u << 2,
    nfSIZE = 1u << 3,
    nfLAST_WRITE = 1u << 4,
    nfLAST_ACCESS = 1u << 5,
    nfCREATION = 1u << 6,
    nfSECURITY = 1u << 7,
};
using TWatchFilters = unsigned; // a set of TWatchFilter bits

constexpr TWatchFilters DefaultWatchFilters = nfFILE_NAME | nfDIR_NAME | nfLAST_WRITE | nfCREATION;

// One raw inotify record as the kernel hands it over.
struct DirMonRecord {
    int wd = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    QString name; // relative to the watched folder of wd; empty for the folder itself
};

// The records of a buffer read from an inotify descriptor (struct inotify_event
// one after the other, each name zero-padded). A record cut off at the end is
// dropped. Names are decoded as the file system's names (UTF-8).
std::vector<DirMonRecord> DecodeDirMonRecords(const QByteArray& raw);

// The inotify mask that the filters ask for.
std::uint32_t DirMonMask(TWatchFilters filters);

// Reports changes in a folder and, with WatchSubtree, in all its sub-folders,
// as signals in the main thread with names relative to Path. Reads inotify
// through a socket notifier of the thread that activates it, so no thread of
// its own is needed.
//
// Renames pair the two halves of a move by their cookie; a half without its
// partner (moved out of or into the watched tree) is a deletion or a creation.
// With WatchSubtree a new folder is watched at once and scanned, since files
// may land in it before its watch exists. When the kernel's queue overflows
// the tree is scanned and every file reported as created (the import to-do
// list drops those already archived).
class TDirMon : public QObject {
    Q_OBJECT
public:
    explicit TDirMon(QObject* parent = nullptr);
    ~TDirMon() override;

    bool Active() const { return m_fd >= 0; }
    // Starts or stops watching. Starting without filters does nothing; a
    // folder that cannot be watched raises EDirMonError, leaving it inactive.
    void SetActive(bool Value);

    // The folder, always with a trailing "/". A folder that does not exist
    // leaves Path unchanged; a change restarts an active monitor.
    QString Path() const { return m_path; }
    void SetPath(const QString& Value);

    bool WatchSubtree() const { return m_watchSubtree; }
    void SetWatchSubtree(bool Value) { m_watchSubtree = Value; }
    TWatchFilters WatchFilters() const { return m_filters; }
    void SetWatchFilters(TWatchFilters Value) { m_filters = Value; }

    // The delivery of the read path: decodes the raw records and raises their
    // signals. Public so that records the kernel rarely sends (an overflow)
    // can be handed in.
    void DeliverRecords(const QByteArray& raw);

Q_SIGNALS:
    void OnCreated(const QString& FileName);
    void OnDeleted(const QString& FileName);
    void OnModified(const QString& FileName);
    void OnRenamed(const QString& FromFileName, const QString& ToFileName);

private:
    void start();
    void stop();
    void readAvailable();
    // False when a handler stopped or restarted the monitor meanwhile.
    bool deliver(const DirMonRecord& record);
    bool flushPendingMove();
    bool reportName(std::uint32_t mask, const QString& relative,
                    void (TDirMon::*signal)(const QString&));
    void addWatch(const QString& relativeFolder);
    void addTreeWatches(const QString& relativeFolder);
    void forgetWatchesUnder(const QString& relativeFolder);
    void renameWatches(const QString& fromFolder, const QString& toFolder);
    bool scanAsCreated(const QString& relativeFolder);
    QString relativeOf(const DirMonRecord& record) const;
    bool stillCurrent(quint64 generation) const { return m_generation == generation; }

    QString m_path;
    bool m_watchSubtree = false;
    TWatchFilters m_filters = DefaultWatchFilters;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QString> m_folders; // watch descriptor -> folder relative to Path, "" or "a/b/"
    std::optional<DirMonRecord> m_pendingMove; // a moved-from half waiting for its partner
    quint64 m_generation = 0;                  // counts starts and stops
    bool m_reading = false; // a handler's own event loop must not read in between
};
