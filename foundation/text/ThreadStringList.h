#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <mutex>

// Strings in insertion order, each with an optional object. The objects belong
// to the list's user: the list never frees them (its owner, TThreadStringList,
// does so only in Clear).
class StringObjectList {
public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Add(const QString& text) { return AddObject(text, nullptr); }
    int AddObject(const QString& text, QObject* object);
    void Insert(int index, const QString& text) { InsertObject(index, text, nullptr); }
    void InsertObject(int index, const QString& text, QObject* object);
    void Delete(int index) { m_entries.removeAt(index); }
    // Removes the entries; their objects stay with whoever owns them.
    void Clear() { m_entries.clear(); }
    // -1 when no entry holds the text.
    int IndexOf(const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    const QString& Strings(int index) const { return m_entries.at(index).text; }
    void SetString(int index, const QString& text) { m_entries[index].text = text; }
    QObject* Objects(int index) const { return m_entries.at(index).object; }
    void SetObject(int index, QObject* object) { m_entries[index].object = object; }

private:
    struct Entry {
        QString text;
        QObject* object = nullptr;
    };
    QList<Entry> m_entries;
};

// A string list that several threads share behind one re-entrant lock. Every
// access to the inner list goes through LockList/TryLockList ... UnlockList or
// through the operations below, which take the lock themselves.
class TThreadStringList {
public:
    TThreadStringList() = default;
    // Frees the entries, not their objects.
    ~TThreadStringList();
    TThreadStringList(const TThreadStringList&) = delete;
    TThreadStringList& operator=(const TThreadStringList&) = delete;

    int Count();

    // Waits for the lock as long as needed. The caller must call UnlockList on
    // every path.
    StringObjectList* LockList();
    // Nothing when another thread holds the lock.
    StringObjectList* TryLockList();
    void UnlockList();

    // Frees the object of every entry and empties the list, first entry first.
    void Clear();

    // The first entry's object (nothing for an empty list), the entry removed
    // when remove is true.
    QObject* GetFirstObject(bool remove);
    // The same; count receives the number of entries before the removal.
    QObject* GetFirstObjectEx(bool remove, int& count);
    // As GetFirstObject, but tries the lock every 100 ms until the counted
    // waiting exceeds timeoutMs (0 ms: two tries). Raises Exception
    // "Can not lock TThreadStringList" when it never gets the lock; the list is
    // then unchanged.
    QObject* TryGetFirstObject(bool remove, int timeoutMs);

private:
    QObject* takeFirstLocked(bool remove, int* count);

    std::recursive_mutex m_lock;
    StringObjectList m_list;
};
