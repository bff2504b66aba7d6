/*
 * Takes raw events one by one and turns them into to-do entries or drops them. An event is first
 * merged with an entry of the same file; if that does not settle it, judge() decides with the
 * file's dates and an archive look-up, and addEntry() lists what is left. The workerTakes flag in
 * the shared lists, changed under the event lock, tells the list whether this worker will still
 * look for events. It has to be cleared on the ways out of the loop, or no later worker would
 * start.
 */
#include "capture/dirwatch/ImportTodoListThread.h"

#include "capture/dirwatch/ImportTodoLists.h"
#include "foundation/files/FileDates.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramTexts.h"
#include "platform/core/Exception.h"
#include "platform/data/DbConnection.h"

#include <QSqlQuery>

#include <mutex>
#include <utility>

namespace {

// Two lines, as the log shows them; the file name is a bound value.
const QString TodoLookUpSql = QStringLiteral("SELECT DOCID FROM DOCUMENT\r\nWHERE FILENAME = ?");
constexpr int TodoFirstTakeTimeoutMs = 5000;

std::optional<qint64> todoSecondsCreatedToAccessed(const QString& fileName) {
    QDateTime created, modified, accessed;
    if (!GetFileDates(fileName, created, modified, accessed))
        return std::nullopt;
    return created.secsTo(accessed);
}

} // namespace

TImportTodoListThread::TImportTodoListThread(Setup setup, QObject* parent)
    : QThread(parent)
    , m_setup(std::move(setup)) {
    log(QStringLiteral("TDirWatchTodoListThread.Create"));
}

TImportTodoListThread::~TImportTodoListThread() = default;

void TImportTodoListThread::log(const QString& text) {
    WriteTodoLog(*m_setup.Lists, m_setup.LogFile, text);
}

void TImportTodoListThread::run() {
    m_running = true;
    log(QStringLiteral("procedure TDirWatchTodoListThread.Execute..."));
    try {
        log(QStringLiteral("Thread.Execute: FEventList.TryGetFirstObject (5 Sekunden TimeOut)..."));
        std::unique_ptr<TImportTodoListObject> event = tryGetFirstEvent(TodoFirstTakeTimeoutMs);
        // Null means the list was empty, but the worker is still marked as taking. The second look
        // either finds a new event or clears the mark under the same lock.
        if (!event)
            event = nextEventOrEnd();
        while (event) {
            mergeEvent(std::move(event));
            // Asked only after an event has been dealt with, so none is lost in the worker's
            // hands; the others stay queued.
            if (isInterruptionRequested()) {
                endTaking();
                break;
            }
            log(QStringLiteral("Thread.Execute: FEventList.GetFirstObject..."));
            event = nextEventOrEnd();
        }
        log(QStringLiteral("Thread.Execute: Schleife beendet"));
    } catch (const Exception& error) {
        // A lock timeout in tryGetFirstEvent leaves workerTakes set, and ExecuteThread would then
        // return early from now on.
        endTaking();
        const QString text =
            QStringLiteral("TImportTodoListThread.Execute, Exception: ") + error.message();
        WriteErrorLog(text);
        log(text);
    }
    m_db.reset(); // in the thread that opened it
    if (m_setup.OnWorkerEnding)
        m_setup.OnWorkerEnding();
    // The number of entries as last seen by this worker, not the present one; the receiver may
    // find the list empty by now.
    if (m_notedCount > 0)
        Q_EMIT TodoListReady();
    // Must stay the last step, as the worker object is deleted only once Running() is false.
    m_running.store(false, std::memory_order_release);
}

std::unique_ptr<TImportTodoListObject> TImportTodoListThread::tryGetFirstEvent(int timeoutMs) {
    ImportTodoLists& lists = *m_setup.Lists;
    // Tries every 100 ms, as the list's users always have.
    for (int waited = 0; !lists.eventLock.try_lock(); waited += 100) {
        // With 5000 ms there are 50 pauses of 100 ms, and the 51st failed try throws.
        if (waited >= timeoutMs)
            throw Exception(QStringLiteral("Can not lock TThreadStringList"));
        QThread::msleep(100);
    }
    // The lock is held since try_lock succeeded; the guard only takes over its release.
    const std::lock_guard locker(lists.eventLock, std::adopt_lock);
    if (lists.events.empty())
        return nullptr;
    std::unique_ptr<TImportTodoListObject> event = std::move(lists.events.front());
    lists.events.pop_front();
    return event;
}

std::unique_ptr<TImportTodoListObject> TImportTodoListThread::nextEventOrEnd() {
    ImportTodoLists& lists = *m_setup.Lists;
    // Finding the list empty and clearing the flag must be one step. Otherwise an event added in
    // between would see a worker that takes no more, and would lie there until the next one.
    const std::lock_guard locker(lists.eventLock);
    if (lists.events.empty()) {
        // From here AddEvent starts a new worker.
        lists.workerTakes = false;
        return nullptr;
    }
    std::unique_ptr<TImportTodoListObject> event = std::move(lists.events.front());
    lists.events.pop_front();
    return event;
}

void TImportTodoListThread::endTaking() {
    const std::lock_guard locker(m_setup.Lists->eventLock);
    m_setup.Lists->workerTakes = false;
}

void TImportTodoListThread::putBack(std::unique_ptr<TImportTodoListObject> event) {
    const std::lock_guard locker(m_setup.Lists->eventLock);
    // Back to the front, so the order of events is kept. No worker is started here; the event
    // waits for the next ExecuteThread.
    m_setup.Lists->events.push_front(std::move(event));
    m_setup.Lists->workerTakes = false;
}

void TImportTodoListThread::mergeEvent(std::unique_ptr<TImportTodoListObject> event) {
    log(QStringLiteral("Thread.Execute: LCurrInfoObj.FileName = ") + event->FileName);
    if (!mergeWithEntry(event))
        return;
    // No list lock is held while judging, because it reads file dates and queries the archive;
    // AddEvent and the readers are not held up by it.
    try {
        if (!judge(*event))
            return;
    } catch (const Exception&) {
        // The event is kept for the next worker.
        putBack(std::move(event));
        throw;
    }
    addEntry(std::move(event));
}

// Returns whether the event still has to be judged. On false it may have been moved into the list,
// so the caller must not use it any more.
bool TImportTodoListThread::mergeWithEntry(std::unique_ptr<TImportTodoListObject>& event) {
    ImportTodoLists& lists = *m_setup.Lists;
    log(QStringLiteral("Thread.Execute: FTodoList.LockList, Abgleich mit vorhandenen Enträgen..."));
    const std::lock_guard locker(lists.todoLock);
    bool goesOn = true;
    if (TImportTodoListObject* entry = lists.todo.find(event->FileName)) {
        log(QStringLiteral(
            "Thread.Execute: Eintrag zur Datei ist bereits vorhanden, abgleichen..."));
        switch (MergeTodoEvent(event->EventKind, entry->EventKind)) {
        case TodoMerge::ReplaceEntry:
            // The result is dropped, which destroys the old entry; the pointer is invalid from
            // here on.
            lists.todo.take(entry);
            log(QStringLiteral("Thread.Execute: FTodoList.AddObject..."));
            lists.todo.append(std::move(event));
            goesOn = false;
            break;
        case TodoMerge::DropBoth:
            lists.todo.take(entry);
            goesOn = false;
            break;
        case TodoMerge::EntryDeleted:
            entry->EventKind = ieDeleted;
            goesOn = false;
            break;
        case TodoMerge::DropEvent:
            goesOn = false;
            break;
        case TodoMerge::RenameEntry:
            lists.todo.rename(entry, event->FileName);
            goesOn = false;
            break;
        case TodoMerge::AddFurther:
            log(QStringLiteral("Thread.Execute: FTodoList.AddObject..."));
            lists.todo.append(std::move(event));
            goesOn = false;
            break;
        case TodoMerge::JudgeEvent:
            break;
        }
    }
    m_notedCount = lists.todo.size();
    log(QStringLiteral("Thread.Execute: FTodoList.UnLockList..."));
    return goesOn;
}

// Returns whether the event becomes an entry. Deletions and changes get here when no entry took
// them up, and are dropped; kinds outside the four, such as handed-over files, go in without a
// look-up.
bool TImportTodoListThread::judge(TImportTodoListObject& event) {
    switch (event.EventKind) {
    case ieCreated:
        return lookUp(event) == 0;
    case ieDeleted:
    case ieModified:
        return false;
    case ieRenamed:
        break;
    default:
        return true;
    }
    switch (JudgeRenamedFile(event.FileName, event.OldFileName,
                             todoSecondsCreatedToAccessed(event.FileName))) {
    case RenameJudgement::Ordinary:
    case RenameJudgement::ReSavedOld:
        return false;
    case RenameJudgement::LookUp:
        break;
    }
    const int found = lookUp(event);
    if (found == 0) {
        // The archive does not know the file under its new name, so it is listed like a new one.
        event.EventKind = ieCreated;
        return true;
    }
    log(formatText(u"Thread.Execute: %d Dokument(e) gefunden => ignorieren", {found}));
    return false;
}

int TImportTodoListThread::lookUp(TImportTodoListObject& event) {
    // Without an archive a created file counts as new, and so does a renamed one that got this
    // far.
    if (!m_setup.Archive)
        return 0;
    log(QStringLiteral("Thread.Execute: Suche passendes Dokument im Archiv..."));
    // Opened at the first look-up and kept for the worker's later ones, so a run without look-ups
    // needs no connection.
    if (!m_db)
        m_db = DbConnection::open(*m_setup.Archive);
    QSqlQuery query = m_db->exec(TodoLookUpSql, {event.FileName});
    log(QStringLiteral("VxAdoQuery.Open (ok), SQL:\r\n") + TodoLookUpSql);
    while (query.next()) {
        const qint64 docId = query.value(0).toLongLong();
        // Documents 12 and 15 give DocCount 2, FirstDocId 12 and DocIds "12,15".
        if (event.DocCount++ == 0)
            event.FirstDocId = docId;
        if (!event.DocIds.isEmpty())
            event.DocIds += u',';
        event.DocIds += QString::number(docId);
    }
    return event.DocCount;
}

void TImportTodoListThread::addEntry(std::unique_ptr<TImportTodoListObject> event) {
    ImportTodoLists& lists = *m_setup.Lists;
    log(QStringLiteral("Thread.Execute: FTodoList.LockList, Objekt der TodoListe hinzufügen..."));
    const std::lock_guard locker(lists.todoLock);
    lists.todo.append(std::move(event));
    // mergeWithEntry counted before this entry existed; without the new count, a first entry would
    // not be announced.
    m_notedCount = lists.todo.size();
}
