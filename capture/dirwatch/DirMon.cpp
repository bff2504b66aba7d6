/*
 * Turns the kernel's inotify records for a folder, and optionally its tree, into created, deleted,
 * modified and renamed signals with relative names. start opens the descriptor, places the watches
 * and then attaches the notifier; from there readAvailable reads buffers, DeliverRecords decodes
 * them and deliver handles one record at a time. m_folders maps watch descriptors to folders and
 * has to follow moves and removals, or names come out wrong. Handlers may stop or restart the
 * monitor, so code that raises a signal compares m_generation afterwards and gives up when it has
 * changed.
 */
#include "capture/dirwatch/DirMon.h"

#include "platform/core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Big enough for a burst; the kernel's queue holds 16384 events by default.
constexpr qsizetype DirMonReadSize = 64 * 1024;

QString dirMonSystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool dirMonIsDir(std::uint32_t mask) {
    return (mask & IN_ISDIR) != 0;
}

} // namespace

// Walks the buffer by offset and copies the fixed header out, because the bytes carry no alignment
// promise. The name field is zero-padded: "a.txt" with len 16 yields five characters, yet the
// offset moves by 32, the 16-byte header plus the whole field.
std::vector<DirMonRecord> DecodeDirMonRecords(const QByteArray& raw) {
    std::vector<DirMonRecord> records;
    const qsizetype header = sizeof(inotify_event);
    qsizetype offset = 0;
    while (raw.size() - offset >= header) {
        inotify_event event{};
        std::memcpy(&event, raw.constData() + offset, header);
        if (raw.size() - offset - header < static_cast<qsizetype>(event.len))
            break;
        const char* name = raw.constData() + offset + header;
        const qsizetype nameLength = event.len == 0 ? 0 : qstrnlen(name, event.len);
        records.push_back(
            {event.wd, event.mask, event.cookie, QFile::decodeName(QByteArray(name, nameLength))});
        offset += header + event.len;
    }
    return records;
}

// File and folder names ask for the same bits, since inotify cannot separate them; reportName
// splits them later by IN_ISDIR. The default filters give the create, delete, move, modify,
// close-write and attribute bits, but not IN_ACCESS.
std::uint32_t DirMonMask(TWatchFilters filters) {
    std::uint32_t mask = 0;
    if (filters & (nfFILE_NAME | nfDIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filters & (nfSIZE | nfLAST_WRITE))
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    // Setting a file's times (its creation time on the other platform) shows
    // as a change of attributes here.
    if (filters & (nfATTRIBUTES | nfSECURITY | nfCREATION))
        mask |= IN_ATTRIB;
    if (filters & nfLAST_ACCESS)
        mask |= IN_ACCESS;
    return mask;
}

TDirMon::TDirMon(QObject* parent)
    : QObject(parent) {}

TDirMon::~TDirMon() {
    stop();
}

void TDirMon::SetActive(bool Value) {
    if (Value == Active())
        return;
    if (Value)
        start();
    else
        stop();
}

void TDirMon::SetPath(const QString& Value) {
    const QFileInfo folder(Value);
    if (Value.isEmpty() || !folder.isDir())
        return;
    m_path = withTrailingSlash(QDir::cleanPath(folder.absoluteFilePath()));
    // The new path is already stored, so if start raises here the monitor is left inactive with
    // the new path.
    if (Active()) {
        stop();
        start();
    }
}

void TDirMon::start() {
    if (m_filters == 0)
        return;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        throw EDirMonError(dirMonSystemMessage(errno));
    // Set before the root watch, because addWatch uses it and because stop, called on failure,
    // returns early while m_fd is negative.
    m_fd = fd;
    ++m_generation;
    try {
        if (m_path.isEmpty())
            throw EDirMonError(dirMonSystemMessage(ENOENT));
        addWatch(QString());
    } catch (const EDirMonError&) {
        stop();
        throw;
    }
    // The root is watched before its sub-folders are listed, so a folder created during the
    // listing still shows up as a record.
    if (m_watchSubtree)
        addTreeWatches(QString());
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TDirMon::readAvailable);
}

void TDirMon::stop() {
    if (m_fd < 0)
        return;
    ++m_generation;
    // The notifier goes before the descriptor is closed, so it does not poll a closed or reused
    // number.
    m_notifier.reset();
    ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_pendingMove.reset();
}

// The folder (relative, "" or ending in "/") gets a watch; the root's failure
// raises, a sub-folder that vanished meanwhile is skipped.
void TDirMon::addWatch(const QString& relativeFolder) {
    std::uint32_t mask = DirMonMask(m_filters) | IN_ONLYDIR;
    // Tree watching needs these bits even without a name filter, to notice new and moved folders;
    // reportName holds back signals the filters leave out.
    if (m_watchSubtree)
        mask |= IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO;
    const int wd =
        inotify_add_watch(m_fd, QFile::encodeName(m_path + relativeFolder).constData(), mask);
    if (wd < 0) {
        if (relativeFolder.isEmpty())
            throw EDirMonError(dirMonSystemMessage(errno));
        return;
    }
    // For a folder already watched the kernel returns the same descriptor, so a repeated call only
    // refreshes its entry.
    m_folders.insert(wd, relativeFolder);
}

// Symbolic links are left out, so a link to a parent folder cannot make the recursion endless.
void TDirMon::addTreeWatches(const QString& relativeFolder) {
    const QDir folder(m_path + relativeFolder);
    const QStringList children =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& child : children) {
        const QString relative = relativeFolder + child + u'/';
        addWatch(relative);
        addTreeWatches(relative);
    }
}

// The prefix ends in "/", so "a/" matches "a/" and "a/b/" but not "ab/". Records still queued for
// a removed descriptor are dropped by deliver, which no longer finds it in m_folders.
void TDirMon::forgetWatchesUnder(const QString& relativeFolder) {
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it.value().startsWith(relativeFolder)) {
            inotify_rm_watch(m_fd, it.key());
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

// A watch stays with its folder when that moves, so the descriptors remain valid and only the
// paths change: moving "a/" to "b/" turns "a/x/" into "b/x/".
void TDirMon::renameWatches(const QString& fromFolder, const QString& toFolder) {
    for (QString& folder : m_folders) {
        if (folder.startsWith(fromFolder))
            folder = toFolder + folder.mid(fromFolder.size());
    }
}

QString TDirMon::relativeOf(const DirMonRecord& record) const {
    return m_folders.value(record.wd) + record.name;
}

void TDirMon::readAvailable() {
    // The notifier fires again for what is left once the outer read is done.
    if (m_reading)
        return;
    m_reading = true;
    const auto done = qScopeGuard([this] { m_reading = false; });
    const quint64 generation = m_generation;
    QByteArray buffer(DirMonReadSize, Qt::Uninitialized);
    for (;;) {
        // The descriptor is non-blocking: an empty queue gives -1 instead of waiting, which ends
        // the loop.
        const ssize_t count = ::read(m_fd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (count <= 0)
            return;
        DeliverRecords(QByteArray(buffer.constData(), count));
        if (!stillCurrent(generation))
            return;
    }
}

void TDirMon::DeliverRecords(const QByteArray& raw) {
    const quint64 generation = m_generation;
    for (const DirMonRecord& record : DecodeDirMonRecords(raw)) {
        if (!deliver(record) || !stillCurrent(generation))
            return;
    }
    // A moved-from half whose partner is not in this read nor waiting in the
    // queue left the watched tree.
    int waiting = 0;
    // FIONREAD gives the bytes still queued. While some wait, the half is kept, since its partner
    // may come with the next read; without an open descriptor it is settled at once.
    if (m_pendingMove && (m_fd < 0 || ioctl(m_fd, FIONREAD, &waiting) != 0 || waiting == 0))
        flushPendingMove();
}

bool TDirMon::flushPendingMove() {
    if (!m_pendingMove)
        return true;
    // Taken out before the signal, so a handler that re-enters does not find it again. Its name is
    // already relative to Path, as deliver stored it.
    const DirMonRecord moved = *std::exchange(m_pendingMove, std::nullopt);
    if (m_watchSubtree && dirMonIsDir(moved.mask))
        forgetWatchesUnder(moved.name + u'/');
    return reportName(moved.mask, moved.name, &TDirMon::OnDeleted);
}

// A name the filters leave out counts as success, so the caller carries on with its watches
// although nothing was raised.
bool TDirMon::reportName(std::uint32_t mask, const QString& relative,
                         void (TDirMon::*signal)(const QString&)) {
    if (!(m_filters & (dirMonIsDir(mask) ? nfDIR_NAME : nfFILE_NAME)))
        return true;
    const quint64 generation = m_generation;
    Q_EMIT(this->*signal)(relative);
    return stillCurrent(generation);
}

// A sub-folder is watched before it is listed; a file arriving between the two is reported twice,
// by the scan and by its record, rather than missed. A link to a folder is reported as a file and
// not entered.
bool TDirMon::scanAsCreated(const QString& relativeFolder) {
    const QFileInfoList entries =
        QDir(m_path + relativeFolder)
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                           QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString relative = relativeFolder + entry.fileName();
        const bool folder = entry.isDir() && !entry.isSymLink();
        if (!reportName(folder ? IN_ISDIR : 0, relative, &TDirMon::OnCreated))
            return false;
        if (folder && m_watchSubtree) {
            addWatch(relative + u'/');
            if (!scanAsCreated(relative + u'/'))
                return false;
        }
    }
    return true;
}

bool TDirMon::deliver(const DirMonRecord& record) {
    // An overflow record has wd -1, so it must be handled before the look-up in m_folders would
    // discard it.
    if (record.mask & IN_Q_OVERFLOW) {
        if (!flushPendingMove())
            return false;
        if (m_watchSubtree)
            addTreeWatches(QString());
        return scanAsCreated(QString());
    }
    if (record.mask & IN_IGNORED) {
        m_folders.remove(record.wd);
        return true;
    }
    if (!m_folders.contains(record.wd))
        return true;
    const QString relative = relativeOf(record);
    const bool folder = dirMonIsDir(record.mask);
    const bool pairsPending =
        m_pendingMove && (record.mask & IN_MOVED_TO) && record.cookie == m_pendingMove->cookie;
    // A record other than the partner first settles the pending half as a deletion, which keeps
    // the signals in order.
    if (m_pendingMove && !pairsPending && !flushPendingMove())
        return false;

    // Nothing is raised yet: moved-from "a.txt" and then moved-to "b.txt", both with cookie 7,
    // give a single OnRenamed.
    if (record.mask & IN_MOVED_FROM) {
        m_pendingMove = DirMonRecord{record.wd, record.mask, record.cookie, relative};
        return true;
    }
    if (pairsPending) {
        const QString from = std::exchange(m_pendingMove, std::nullopt)->name;
        if (folder && m_watchSubtree)
            renameWatches(from + u'/', relative + u'/');
        if (!(m_filters & (folder ? nfDIR_NAME : nfFILE_NAME)))
            return true;
        const quint64 generation = m_generation;
        Q_EMIT OnRenamed(from, relative);
        return stillCurrent(generation);
    }
    if (record.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (!reportName(record.mask, relative, &TDirMon::OnCreated))
            return false;
        if (!folder || !m_watchSubtree)
            return true;
        addWatch(relative + u'/');
        return scanAsCreated(relative + u'/');
    }
    if (record.mask & IN_DELETE)
        return reportName(record.mask, relative, &TDirMon::OnDeleted);
    // The current filters are applied again because SetWatchFilters leaves existing watches alone:
    // a kind switched off here falls silent at once, while one switched on needs new watches.
    if (record.mask & DirMonMask(m_filters) &
        (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_ACCESS)) {
        const quint64 generation = m_generation;
        Q_EMIT OnModified(relative);
        return stillCurrent(generation);
    }
    return true;
}
