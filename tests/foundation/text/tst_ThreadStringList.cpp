/*
 * Exercises a lock-guarded list of strings with attached objects, both from the owning thread and
 * against a competing one. Tests fill the list through the pointer from LockList and give the lock
 * back with UnlockList before going on. LockHolder supplies the contention, and its scope decides
 * when the lock comes free again. The remaining tests cover repeated locking by one thread and who
 * frees the attached objects.
 */
#include "foundation/text/ThreadStringList.h"

#include "tests/support/VxTestMain.h"

#include <QPointer>

#include <chrono>
#include <semaphore>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Another thread that takes the list's lock and keeps it until released, or
// for a given time.
class LockHolder {
public:
    // Returns only once the new thread has taken the lock. The thread keeps references to the list
    // and to this object, so the list must outlive the holder.
    explicit LockHolder(TThreadStringList& list, std::chrono::milliseconds holdFor = {})
        : m_thread([this, &list, holdFor] {
            list.LockList();
            m_locked.release();
            // A zero duration, the default, means holding until the destructor signals; a positive
            // one lets the thread unlock by itself after the sleep.
            if (holdFor.count() > 0)
                std::this_thread::sleep_for(holdFor);
            else
                m_release.acquire();
            list.UnlockList();
        }) {
        // Without this wait the test could reach the list before the other thread has locked it,
        // and would pass or fail by chance.
        m_locked.acquire();
    }
    ~LockHolder() {
        // Must come before join, because an untimed thread waits for this signal before it unlocks
        // and ends. After a timed hold nobody consumes it, which does no harm.
        m_release.release();
        m_thread.join();
    }
    // The running thread captured this, so the object must stay at its address.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::binary_semaphore m_locked{0};
    std::binary_semaphore m_release{0};
    // Declared last because members are built in order: the thread starts at once and uses both
    // semaphores.
    std::thread m_thread;
};

} // namespace

class TestThreadStringList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testEntriesKeepInsertionOrder();
    void testGetFirstObjectTakesFirstEntry_data();
    void testGetFirstObjectTakesFirstEntry();
    void testEmptyListGivesNothing();
    void testTryGetFirstObjectWaitsForLockHeldBriefly();
    void testTryGetFirstObjectRaisesWhileLockIsHeld_data();
    void testTryGetFirstObjectRaisesWhileLockIsHeld();
    void testTryLockListFailsWhileAnotherThreadHoldsLock();
    void testHolderMayLockAgain();
    void testClearFreesObjectsDestroyDoesNot();
};

void TestThreadStringList::testEntriesKeepInsertionOrder() {
    TThreadStringList list;
    StringObjectList* entries = list.LockList();
    entries->Add(u"zeta"_s);
    entries->Add(u"Alpha"_s);
    // Inserting at 0 shifts the others, giving mitte, zeta, Alpha; the entries are not sorted.
    entries->Insert(0, u"mitte"_s);
    QCOMPARE(entries->Strings(0), u"mitte"_s);
    QCOMPARE(entries->Strings(2), u"Alpha"_s);
    QCOMPARE(entries->IndexOf(u"alpha"_s), -1);
    QCOMPARE(entries->IndexOf(u"alpha"_s, Qt::CaseInsensitive), 2);
    list.UnlockList();
    QCOMPARE(list.Count(), 3);
}

void TestThreadStringList::testGetFirstObjectTakesFirstEntry_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<int>("countAfter");
    for (const QString& operation :
         {u"GetFirstObject"_s, u"GetFirstObjectEx"_s, u"TryGetFirstObject"_s}) {
        QTest::addRow("%s removing", qPrintable(operation)) << operation << true << 1;
        QTest::addRow("%s keeping", qPrintable(operation)) << operation << false << 2;
    }
}

void TestThreadStringList::testGetFirstObjectTakesFirstEntry() {
    QFETCH(QString, operation);
    QFETCH(bool, remove);
    QFETCH(int, countAfter);
    // These objects live on the stack and are declared before the list. In the keeping rows the
    // list is destroyed while still holding them, so it must not delete them.
    QObject first;
    QObject second;
    TThreadStringList list;
    StringObjectList* entries = list.LockList();
    entries->AddObject(u"a"_s, &first);
    entries->AddObject(u"b"_s, &second);
    list.UnlockList();

    // Starts at a value no count can have, so the later 2 proves that GetFirstObjectEx wrote it,
    // and that it counts before removal.
    int countBefore = -1;
    QObject* taken = nullptr;
    if (operation == u"GetFirstObject"_s)
        taken = list.GetFirstObject(remove);
    else if (operation == u"GetFirstObjectEx"_s)
        taken = list.GetFirstObjectEx(remove, countBefore);
    else
        taken = list.TryGetFirstObject(remove, 0);

    QCOMPARE(taken, &first);
    QCOMPARE(list.Count(), countAfter);
    if (operation == u"GetFirstObjectEx"_s)
        QCOMPARE(countBefore, 2);
}

void TestThreadStringList::testEmptyListGivesNothing() {
    TThreadStringList list;
    int count = -1;
    QCOMPARE(list.GetFirstObject(true), nullptr);
    QCOMPARE(list.GetFirstObjectEx(true, count), nullptr);
    QCOMPARE(count, 0);
    QCOMPARE(list.TryGetFirstObject(true, 0), nullptr);
}

void TestThreadStringList::testTryGetFirstObjectWaitsForLockHeldBriefly() {
    TThreadStringList list;
    QObject event;
    list.LockList()->AddObject(u"/daten/neu.doc"_s, &event);
    list.UnlockList();
    // The hold of 300 ms is far below the 5000 ms limit, so the call has to keep trying until the
    // lock comes free.
    const LockHolder holder(list, std::chrono::milliseconds(300));
    QCOMPARE(list.TryGetFirstObject(true, 5000), &event);
    QCOMPARE(list.Count(), 0);
}

void TestThreadStringList::testTryGetFirstObjectRaisesWhileLockIsHeld_data() {
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("no time-out: two tries") << 0;
    QTest::newRow("a few tries") << 250;
}

void TestThreadStringList::testTryGetFirstObjectRaisesWhileLockIsHeld() {
    QFETCH(int, timeoutMs);
    TThreadStringList list;
    QObject event;
    list.LockList()->AddObject(u"/daten/neu.doc"_s, &event);
    list.UnlockList();
    {
        // The inner block ends the hold, and joins the thread, before the list is examined below.
        const LockHolder holder(list);
        try {
            list.TryGetFirstObject(true, timeoutMs);
            QFAIL("no exception");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"Can not lock TThreadStringList"_s);
        }
    }
    // A failed attempt must leave the entry in place, still first and with its object.
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.GetFirstObject(false), &event);
}

void TestThreadStringList::testTryLockListFailsWhileAnotherThreadHoldsLock() {
    TThreadStringList list;
    {
        const LockHolder holder(list);
        QCOMPARE(list.TryLockList(), nullptr);
    }
    StringObjectList* entries = list.TryLockList();
    QVERIFY(entries);
    list.UnlockList();
}

void TestThreadStringList::testHolderMayLockAgain() {
    TThreadStringList list;
    QObject event;
    StringObjectList* entries = list.LockList();
    entries->AddObject(u"a"_s, &event);
    // The calling thread already holds the lock, so success with a time-out of 0 shows that the
    // holder can lock again.
    QCOMPARE(list.TryGetFirstObject(false, 0), &event);
    QCOMPARE(list.Count(), 1);
    QVERIFY(list.TryLockList());
    // Two unlocks balance LockList and the successful TryLockList.
    list.UnlockList();
    list.UnlockList();
}

void TestThreadStringList::testClearFreesObjectsDestroyDoesNot() {
    QObject keeper; // frees what the destroyed list left behind
    // QPointer turns null when its object is deleted, so the checks never touch freed memory.
    QPointer<QObject> cleared = new QObject;
    QPointer<QObject> kept = new QObject(&keeper);
    {
        TThreadStringList list;
        list.LockList()->AddObject(u"a"_s, cleared);
        list.UnlockList();
        // An entry without an object makes sure Clear copes with a null one.
        list.LockList()->Add(u"ohne Objekt"_s);
        list.UnlockList();
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QVERIFY(cleared.isNull());
        // This entry is still in the list when the block ends, so the destructor is tested rather
        // than Clear.
        list.LockList()->AddObject(u"b"_s, kept);
        list.UnlockList();
    }
    QVERIFY(!kept.isNull());
}

VX_TEST_MAIN(TestThreadStringList)
#include "tst_ThreadStringList.moc"
