/*
 * Keeps texts with optional objects in a list that threads share behind one recursive mutex. The
 * fetching methods take the lock, hand its release to a ListLock and leave the work to
 * takeFirstLocked, while callers of LockList and TryLockList must release it themselves. As the
 * mutex is recursive, a thread that holds the list can still call the other methods.
 */
#include "foundation/text/ThreadStringList.h"

#include "platform/core/Exception.h"

#include <chrono>
#include <thread>

namespace {

constexpr int lockRetryMs = 100;

// Releases the list's lock when the scope ends, also when a caller's code raises.
class ListLock {
public:
    // Takes over a lock that this thread already holds; built without it, the destructor would
    // unlock a mutex the thread does not own.
    explicit ListLock(TThreadStringList& list)
        : m_list(list) {}
    ~ListLock() { m_list.UnlockList(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    TThreadStringList& m_list;
};

} // namespace

int StringObjectList::AddObject(const QString& text, QObject* object) {
    m_entries.append({text, object});
    return Count() - 1;
}

void StringObjectList::InsertObject(int index, const QString& text, QObject* object) {
    m_entries.insert(index, {text, object});
}

int StringObjectList::IndexOf(const QString& text, Qt::CaseSensitivity cs) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_entries.at(i).text.compare(text, cs) == 0)
            return i;
    }
    return -1;
}

TThreadStringList::~TThreadStringList() {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_list.Clear();
}

int TThreadStringList::Count() {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_list.Count();
}

StringObjectList* TThreadStringList::LockList() {
    m_lock.lock();
    return &m_list;
}

StringObjectList* TThreadStringList::TryLockList() {
    return m_lock.try_lock() ? &m_list : nullptr;
}

void TThreadStringList::UnlockList() {
    m_lock.unlock();
}

void TThreadStringList::Clear() {
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Each object is deleted before its entry goes, all under the lock, so no other thread can
    // fetch it in between. An entry without an object is fine, as delete ignores null.
    while (m_list.Count() > 0) {
        delete m_list.Objects(0);
        m_list.Delete(0);
    }
}

QObject* TThreadStringList::GetFirstObject(bool remove) {
    LockList();
    const ListLock unlock(*this);
    return takeFirstLocked(remove, nullptr);
}

QObject* TThreadStringList::GetFirstObjectEx(bool remove, int& count) {
    LockList();
    const ListLock unlock(*this);
    return takeFirstLocked(remove, &count);
}

QObject* TThreadStringList::TryGetFirstObject(bool remove, int timeoutMs) {
    // The waiting is counted in steps, not measured, so that the number of tries
    // is the same on a busy machine: 0 ms gives two tries, 5000 ms gives 52.
    int elapsedMs = 0;
    StringObjectList* list = nullptr;
    for (;;) {
        // The lock is tried before the time is checked, so a lock won on the last try still
        // counts; a negative timeoutMs gives exactly one try.
        list = TryLockList();
        if (elapsedMs > timeoutMs)
            break;
        elapsedMs += lockRetryMs;
        if (list)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(lockRetryMs));
    }
    if (!list)
        throw Exception(QStringLiteral("Can not lock TThreadStringList"));
    const ListLock unlock(*this);
    return takeFirstLocked(remove, nullptr);
}

// The lock must be held. A null result means an empty list or an entry without an object; with
// remove the latter is still taken out, and count tells the two cases apart.
QObject* TThreadStringList::takeFirstLocked(bool remove, int* count) {
    if (count)
        *count = m_list.Count();
    if (m_list.Count() == 0)
        return nullptr;
    QObject* object = m_list.Objects(0);
    if (remove)
        m_list.Delete(0);
    return object;
}
