#include "capture/dirwatch/ImportTodoList.h"

#include "archive/VxDB.h"
#include "capture/dirwatch/DirWatchFilter.h"
#include "capture/dirwatch/ImportTodoListThread.h"
#include "capture/dirwatch/ImportTodoLists.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/BhCommon.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/UserInterface.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace {

const QString TodoEventListHeading = QStringLiteral("Ereignisliste (Rohdaten):");

} // namespace

QString DirWatchEventName(int Kind) {
    switch (Kind) {
    case ieCreated:
        return QStringLiteral("erstellt");
    case ieDeleted:
        return QStringLiteral("gelöscht");
    case ieModified:
        return QStringLiteral("geändert");
    case ieRenamed:
        return QStringLiteral("umbenannt");
    default:
        return {};
    }
}

QString TImportTodoListObject::GetDisplayText() const {
    // Nine is the length of "umbenannt", the longest event word, so the colons line up.
    QString text = DirWatchEventName(EventKind).leftJustified(9) + QStringLiteral(": ") + FileName;
    if (EventKind == ieRenamed)
        text += QStringLiteral(", umbenannt von: ") + OldFileName;
    return text;
}

TodoMerge MergeTodoEvent(int EventKind, int EntryKind) {
    switch (EventKind) {
    case ieCreated:
        return TodoMerge::ReplaceEntry;
    case ieDeleted:
        if (EntryKind == ieCreated)
            return TodoMerge::DropBoth;
        if (EntryKind == ieModified || EntryKind == ieRenamed)
            return TodoMerge::EntryDeleted;
        // The entry is a deletion already or was handed over; judge() then drops the event and the
        // entry stays as it is.
        return TodoMerge::JudgeEvent;
    case ieModified:
        return TodoMerge::DropEvent;
    case ieRenamed:
        if (EntryKind == ieCreated)
            return TodoMerge::RenameEntry;
        if (EntryKind == ieModified)
            return TodoMerge::AddFurther;
        return TodoMerge::JudgeEvent;
    default:
        return TodoMerge::JudgeEvent;
    }
}

RenameJudgement JudgeRenamedFile(const QString& FileName, const QString& OldFileName,
                                 std::optional<qint64> SecondsCreatedToAccessed) {
    const bool sameExtension =
        extensionOfPath(FileName).compare(extensionOfPath(OldFileName), Qt::CaseInsensitive) == 0;
    // "scan.tif" renamed to "bill.tif" ends here. "x.tmp" to "x.doc" and "~x.doc" to "x.doc" go
    // on, since a program may save under a temporary name and rename the file afterwards.
    if (sameExtension && !fileNamePart(OldFileName).startsWith(u'~'))
        return RenameJudgement::Ordinary;
    // Exactly 7200 seconds still leads to a look-up, and so do dates that could not be read.
    if (SecondsCreatedToAccessed && *SecondsCreatedToAccessed > 7200)
        return RenameJudgement::ReSavedOld;
    return RenameJudgement::LookUp;
}

// ---- TodoEntries

TImportTodoListObject* TodoEntries::find(const QString& fileName) const {
    // A file can have several entries, because AddFurther appends without replacing; the one
    // indexed first is returned. The list keeps ownership.
    const auto found = m_byName.constFind(fileName);
    return found == m_byName.cend() || found->isEmpty() ? nullptr : found->constFirst()->get();
}

void TodoEntries::append(Entry entry) {
    // The name is copied before the move, which leaves the entry pointer null.
    const QString name = entry->FileName;
    m_entries.push_back(std::move(entry));
    m_byName[name].append(std::prev(m_entries.end()));
}

// Removes the position from the index only, not the entry from the list. It reads the name through
// the position, so it must run before the entry is renamed or moved out.
void TodoEntries::forget(Position position) {
    const auto named = m_byName.find((*position)->FileName);
    if (named == m_byName.end())
        return;
    named->removeOne(position);
    if (named->isEmpty())
        m_byName.erase(named);
}

// Hands the entry over to the caller, or null when it is not listed. The search goes by address
// among the entries of the same name, so that a further entry of the file is not taken by mistake.
TodoEntries::Entry TodoEntries::take(TImportTodoListObject* entry) {
    const auto named = m_byName.constFind(entry->FileName);
    if (named == m_byName.cend())
        return nullptr;
    const auto position = std::find_if(named->cbegin(), named->cend(),
                                       [entry](Position p) { return p->get() == entry; });
    if (position == named->cend())
        return nullptr;
    const Position at = *position;
    // The index goes first: after the move the position holds a null pointer, and after the erase
    // it is no longer valid.
    forget(at);
    Entry taken = std::move(*at);
    m_entries.erase(at);
    return taken;
}

TodoEntries::Entry TodoEntries::takeFirst() {
    return m_entries.empty() ? nullptr : take(m_entries.front().get());
}

TImportTodoListObject* TodoEntries::first() const {
    return m_entries.empty() ? nullptr : m_entries.front().get();
}

// The entry must be in the list, as its position is used without a check. It keeps its place in
// the list's order but comes last among the entries of the new name.
void TodoEntries::rename(TImportTodoListObject* entry, const QString& fileName) {
    if (entry->FileName == fileName)
        return;
    const auto named = m_byName.constFind(entry->FileName);
    const auto position = std::find_if(named->cbegin(), named->cend(),
                                       [entry](Position p) { return p->get() == entry; });
    const Position at = *position;
    // Forgetting needs the old name and appending the new one, so the name changes between the
    // two.
    forget(at);
    entry->FileName = fileName;
    m_byName[fileName].append(at);
}

void TodoEntries::clear() {
    m_byName.clear();
    m_entries.clear();
}

// ---- The to-do log

QString TodoLogFile() {
    // An empty name switches the log off, as WriteTodoLog returns at once for it.
    if (!program().DeveloperModeActive)
        return {};
    return ConfigurationInForce()->CommonFilesPath + QStringLiteral("dwtodolist.log");
}

void WriteTodoLog(ImportTodoLists& lists, const QString& logFile, const QString& text) {
    if (logFile.isEmpty())
        return;
    const QByteArray line = (ErrorLogUserStamp() + QStringLiteral(": ") + text).toUtf8() + "\r\n";
    // Callers may already hold the event or to-do lock here, so logLock is the innermost one; no
    // list lock may be taken while it is held.
    const std::lock_guard locker(lists.logLock);
    QFile file(logFile);
    if (!file.open(QIODevice::Append) || file.write(line) != line.size())
        userInterface().beep();
}

// ---- TImportTodoList

TImportTodoList::TImportTodoList(QObject* parent)
    : QObject(parent)
    , m_lists(std::make_shared<ImportTodoLists>()) {
    WriteLog(QStringLiteral("TDirWatchTodoList.Create"));
}

TImportTodoList::~TImportTodoList() {
    WriteLog(QStringLiteral("TDirWatchTodoList.Destroy..."));
    if (m_worker) {
        // The worker shares the lists: one that does not end in time frees
        // them when it ends.
        m_worker->requestInterruption();
        // Only a worker whose run() is through is deleted here. One that ends later is deleted
        // through its own finished connection, which does not depend on this list.
        if (m_worker->wait(QDeadlineTimer(1000)) && !m_worker->Running())
            delete m_worker.data();
    }
}

void TImportTodoList::WriteLog(const QString& Text) const {
    WriteTodoLog(*m_lists, TodoLogFile(), Text);
}

int TImportTodoList::AddEvent(int Kind, int SourceKind, const QString& FileName,
                              const QString& OldFileName) {
    WriteLog(QStringLiteral("TDirWatchTodoList.AddEvent, FEventList.LockList..."));
    int index = 0;
    {
        // The block ends before ExecuteThread, which takes the same lock. The index holds only for
        // this moment, since the worker takes events from the front.
        const std::lock_guard locker(m_lists->eventLock);
        WriteLog(QStringLiteral("FEventList.LockList (ok)"));
        m_lists->events.push_back(
            std::make_unique<TImportTodoListObject>(Kind, SourceKind, FileName, OldFileName));
        index = static_cast<int>(m_lists->events.size()) - 1;
        WriteLog(QStringLiteral("FEventList.AddObject (ok): ") + DirWatchEventName(Kind) +
                 QStringLiteral(", ") + FileName);
        WriteLog(QStringLiteral("FEventList.UnLockList..."));
    }
    if (!Updating())
        ExecuteThread();
    return index;
}

void TImportTodoList::BeginUpdate() {
    ++m_updateCount;
}

void TImportTodoList::EndUpdate() {
    // Calls nest: after two BeginUpdate only the second EndUpdate starts the worker. A surplus
    // EndUpdate does nothing and leaves the count at zero.
    if (m_updateCount > 0 && --m_updateCount == 0)
        ExecuteThread();
}

void TImportTodoList::ExecuteThread() {
    WriteLog(QStringLiteral("TImportTodoList.ExecuteThread..."));
    if (QThread::currentThread() != thread()) {
        // Events may come from other threads; the worker is made in the list's.
        QMetaObject::invokeMethod(this, &TImportTodoList::ExecuteThread, Qt::QueuedConnection);
        return;
    }
    {
        const std::lock_guard locker(m_lists->eventLock);
        // The flag is tested and set under the lock that guards the events. While it is set, the
        // worker still has to look at the list before it ends, so a second one is not needed; an
        // event added after it was cleared starts a new worker.
        if (m_lists->workerTakes || m_lists->events.empty())
            return;
        m_lists->workerTakes = true;
    }
    // Archive settings and log file name are fetched here, in the list's thread, and stay fixed
    // for this worker's life.
    TImportTodoListThread::Setup setup{m_lists,
                                       OnArchiveConnection ? OnArchiveConnection() : std::nullopt,
                                       OnWorkerEnding, TodoLogFile()};
    auto* worker = new TImportTodoListThread(std::move(setup));
    // The signal comes from the worker's thread; with this list as context the call is queued into
    // the list's thread, and it is dropped when the list is gone.
    connect(worker, &TImportTodoListThread::TodoListReady, this, [this] {
        if (OnTodoListReady)
            OnTodoListReady();
    });
    connect(worker, &QThread::finished, this, [this, worker] { ThreadTerminate(worker); });
    // The worker is its own context here, so this connection survives the list.
    connect(worker, &QThread::finished, worker, [worker] {
        if (!worker->Running())
            worker->deleteLater();
    });
    m_worker = worker;
    worker->start(QThread::LowPriority);
}

bool TImportTodoList::ThreadRunning() const {
    return m_worker && m_worker->isRunning();
}

void TImportTodoList::ThreadTerminate(TImportTodoListThread* Worker) {
    WriteLog(QStringLiteral("TDirWatchTodoList.ThreadTerminate"));
    // A worker stops taking events a little before its thread ends, so a newer one may already be
    // in m_worker and must not be forgotten.
    if (m_worker == Worker)
        m_worker = nullptr;
}

bool TImportTodoList::WaitForThread(int TimeoutMs) {
    // True also when no worker is known; false only when the time ran out.
    return !m_worker || m_worker->wait(QDeadlineTimer(TimeoutMs));
}

int TImportTodoList::GetCount() const {
    WriteLog(QStringLiteral("TDirWatchTodoList.GetCount..."));
    const std::lock_guard locker(m_lists->todoLock);
    return m_lists->todo.size();
}

std::unique_ptr<TImportTodoListObject> TImportTodoList::GetFirstItem(bool Remove, int& Count) {
    WriteLog(QStringLiteral("TImportTodoList.GetFirstItem..."));
    const std::lock_guard locker(m_lists->todoLock);
    // Counted before the removal: with three entries and Remove set, Count is 3 although two
    // remain.
    Count = m_lists->todo.size();
    if (Remove)
        return m_lists->todo.takeFirst();
    const TImportTodoListObject* first = m_lists->todo.first();
    // A copy, because the worker may change or drop the listed entry as soon as the lock is
    // released.
    return first ? std::make_unique<TImportTodoListObject>(*first) : nullptr;
}

void TImportTodoList::W95AddStrings(const QStringList& Names, const QString& Folder) {
    WriteLog(QStringLiteral("TDirWatchTodoList.W95AddStrings..."));
    for (const QString& name : Names) {
        // The parts are joined as they are, so Folder must end with a separator.
        const QString fileName = Folder + name;
        // The filter asks the file system and the archive: never under the lock.
        if (!DirWatchFileFilter(fileName, ieCreated))
            continue;
        // Search and append share one lock, so the worker cannot add the same file in between.
        const std::lock_guard locker(m_lists->todoLock);
        if (!m_lists->todo.find(fileName))
            m_lists->todo.append(
                std::make_unique<TImportTodoListObject>(ieCreated, 9, fileName, QString()));
    }
}

QString TImportTodoList::GetInfo() const {
    WriteLog(QStringLiteral("TDirWatchTodoList.GetInfo..."));
    const QString lineEnd = QStringLiteral("\r\n");
    QString info;
    {
        // This lock is released before the event lock is taken, as the two are never held
        // together. An event the worker is just judging is in neither list and does not show.
        const std::lock_guard locker(m_lists->todoLock);
        for (const TodoEntries::Entry& entry : m_lists->todo.entries())
            info += entry->GetDisplayText() + lineEnd;
    }
    const std::lock_guard locker(m_lists->eventLock);
    if (m_lists->events.empty())
        return info;
    info += lineEnd + TodoEventListHeading + lineEnd;
    for (const auto& event : m_lists->events)
        info += event->GetDisplayText() + lineEnd;
    return info;
}

// Raw events stay, so a worker can still fill the list again afterwards.
void TImportTodoList::Clear() {
    const std::lock_guard locker(m_lists->todoLock);
    m_lists->todo.clear();
}
