#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// What an item of the index queue does with its word.
enum TFtiOperation : quint8 { ftoAddWord = 0, ftoRemoveWord = 1, ftoRemoveAllWords = 2 };

// One change of the index tables, made in the main thread and written by the
// update thread.
struct TUpdateFtiItem {
    int DocID = 0;
    quint8 IsNew = 0; // the caller's flag; the thread does not read it
    quint8 Operation = ftoAddWord;
    QString Word; // at most 30 characters; empty for ftoRemoveAllWords
};

// The queue between the main thread and the update thread, first in, first
// out. Every call takes the lock; it is the only data the two threads share.
class TUpdateFtiQueue {
public:
    void Add(TUpdateFtiItem Item);
    void Add(std::vector<TUpdateFtiItem>&& Items);
    // Puts items back before the others, in their order: a batch whose
    // transaction the database rolled back.
    void GiveBack(std::vector<TUpdateFtiItem>&& Items);
    // The first item, taken out; Length is the number of items queued before
    // the take. Empty when the queue is.
    std::optional<TUpdateFtiItem> Take(qsizetype& Length);
    qsizetype Count() const;
    // Whether items were added within the last milliseconds.
    bool AddedWithin(qint64 Milliseconds) const;
    bool IsEmpty() const { return Count() == 0; }
    void Clear();

private:
    void noteAdd();

    mutable std::mutex m_mutex;
    std::deque<TUpdateFtiItem> m_items;
    qint64 m_lastAddMs = -1; // steady clock
};
