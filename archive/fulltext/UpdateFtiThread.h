#pragma once

#include "archive/fulltext/UpdateFtiQueue.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>
#include <QThread>

#include <future>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;
class DbStatement;
class TFullTextRetrieval;

// Writes the queued changes of the full-text index into FTIWORD and FTIWID on
// a connection of its own, so that the user goes on working while a large
// document is indexed. It runs until the queue is empty or the index's
// updates are disabled; items left queued then wait for the next thread.
//
// The items are taken in chunks of at most kFtiChunkItems and each chunk is
// written in one short transaction (well under 200 ms): the ids of its words
// are looked up together, its new words get a block of ids and multi-row
// inserts, and its FTIWID rows go in multi-row inserts in key order. One
// statement and one commit per word would cost a round trip (MariaDB) or a
// disk flush and a page write (SQLite) per word. Inside the transaction the
// chunk is written in slices of whole documents, and when updates are
// disabled the thread commits the slices written and leaves the other
// documents queued. A chunk whose transaction the database rolls back (a
// deadlock, a busy file) is put back into the queue and written again, so no
// queued word is lost. Progress
// goes to the main thread through the index (ReportUpdateInfo), message boxes
// through the user-interface seam.
inline constexpr int kFtiChunkItems = 50000;

class TUpdateFtiThread : public QThread {
    Q_OBJECT
public:
    // Owner: the index whose queue the thread empties; Database: the owner
    // database's connection, of which the thread opens another. Not started.
    TUpdateFtiThread(TFullTextRetrieval& Owner, std::shared_ptr<DbConnection> Database);
    ~TUpdateFtiThread() override;

    // Starts the thread and waits until its connection is open; an error of
    // the opening is raised here, in the starting thread, after the thread
    // has ended.
    void StartAndConnect();

    // ---- Single items on the thread's connection (run() calls them)
    void AddWord(const TUpdateFtiItem& Item);
    void RemoveWord(const TUpdateFtiItem& Item);
    void RemoveAllWords(const TUpdateFtiItem& Item);
    // New word ids from the IDENTNO counter FTIWORDID: the first of Count;
    // raises after the counter's own report when none can be had.
    int GetNextWordID(int Count = 1);

protected:
    void run() override;

private:
    struct Statements;
    struct WordDoc {
        int wordId;
        const TUpdateFtiItem* item;
    };
    // FTIUPDATE of a document whose record was not there (yet).
    struct WaitingFtiUpdate {
        TUpdateFtiItem item;
        QDeadlineTimer deadline;
    };

    void openConnection();
    void CloseConnection();
    std::vector<TUpdateFtiItem> takeChunk(std::vector<qsizetype>& Lengths);
    // The number of items written (writeChunk); none when the database
    // rolled the transaction back and the chunk went back into the queue;
    // all of them when, after too many such losses in a row, the chunk is
    // logged as lost.
    std::optional<size_t> tryWriteChunk(std::vector<TUpdateFtiItem>& Chunk);
    // Writes the chunk in one transaction (its new words' ids drawn just
    // before), slice by slice of whole documents; the number of items
    // written, fewer than all when updates were disabled meanwhile. Raises
    // only the errors that cost the transaction (busy, deadlock, lost
    // connection).
    size_t writeChunk(const std::vector<TUpdateFtiItem>& Chunk);
    // Chunk[From, To): its new words (FreshIds: the ids drawn for the chunk's
    // new words, 0 for none), its removals and its rows.
    void writeSlice(const std::vector<TUpdateFtiItem>& Chunk, size_t From, size_t To,
                    const QHash<QString, int>& FreshIds);
    // False when Stoppable and updates were disabled before all were read.
    bool lookUpWordIds(const QStringList& Words, bool Locking, bool Stoppable = false);
    // The first of Count new word ids; 0 when the counter failed (reported).
    int drawWordIds(int Count);
    void addNewWords(const QStringList& Words, const QHash<QString, int>& Ids);
    void addWordDocs(const std::vector<WordDoc>& Pending, size_t From, size_t To);
    void removeDocuments(std::vector<const TUpdateFtiItem*>& Items);
    void runItem(const TUpdateFtiItem& Item);
    // FTIUPDATE := the item's time: the rows it matched, -1 after a failure
    // that is logged. Raises only the errors that cost the transaction.
    int setFtiUpdate(const TUpdateFtiItem& Item);
    // Records that may have been stored since; the others wait on until
    // their time is up.
    void retryWaitingFtiUpdates();
    // The word's id: from this run's cache or FTIWORD; 0 when it has none.
    int wordId(const QString& Word);
    // The cached multi-row insert-or-ignore of Rows rows into Table.
    DbStatement& statement(QHash<int, std::shared_ptr<DbStatement>>& Cache, int Rows,
                           const QString& Table, const QStringList& Columns);
    void logStatementError(const QString& Message, const QString& Sql, const QVariantList& Values,
                           const QString& What);
    void report(int Max, int Pos);

    TFullTextRetrieval& m_owner;
    TUpdateFtiQueue& m_queue;
    std::shared_ptr<DbConnection> m_database;
    std::promise<void> m_connected;
    // Thread-owned from here on.
    std::shared_ptr<DbConnection> m_connection;
    std::unique_ptr<Statements> m_sql;
    QHash<QString, int> m_wordIds; // by lower-case word
    // The FTIUPDATE items of the chunk being written: with their record, and
    // without it (yet).
    std::vector<const TUpdateFtiItem*> m_stamped;
    std::vector<const TUpdateFtiItem*> m_unstored;
    std::vector<WaitingFtiUpdate> m_waitingFtiUpdates;
    int m_lostChunks = 0;
};
