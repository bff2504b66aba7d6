#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// What an item of the index queue does with its word. ftoSetFtiUpdate marks
// the document as indexed: it follows the document's words, so FTIUPDATE
// holds the file's time only once they are written (in the same transaction
// as the last of them), and a program that dies with words queued leaves the
// document to be indexed again.
enum TFtiOperation : quint8 {
    ftoAddWord = 0,
    ftoRemoveWord = 1,
    ftoRemoveAllWords = 2,
    ftoSetFtiUpdate = 3
};

// One change of the index tables, made in the main thread and written by the
// update thread.
struct TUpdateFtiItem {
    TUpdateFtiItem() = default;
    TUpdateFtiItem(int DocID, quint8 IsNew, quint8 Operation, QString Word, QDateTime FileTime = {})
        : DocID(DocID)
        , IsNew(IsNew)
        , Operation(Operation)
        , Word(std::move(Word))
        , FileTime(std::move(FileTime)) {}

    int DocID = 0;
    quint8 IsNew = 0; // the caller's flag; the thread does not read it
    quint8 Operation = ftoAddWord;
    // At most 30 characters; empty for ftoRemoveAllWords; the document's
    // table (DOCUMENT or DOCARCH) for ftoSetFtiUpdate.
    QString Word;
    QDateTime FileTime; // ftoSetFtiUpdate: the time FTIUPDATE takes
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
