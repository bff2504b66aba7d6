#pragma once

#include "archive/fulltext/UpdateFtiQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <future>
#include <memory>
#include <vector>

class DbConnection;
class DbStatement;
class TFullTextRetrieval;

// Writes the queued changes of the full-text index into FTIWORD and FTIWID on
// a connection of its own, so that the user goes on working while a large
// document is indexed. It runs until the queue is empty or the index's
// updates are disabled; items left queued then wait for the next thread.
//
// The items are written in short transactions (kFtiBatchItems items or
// kFtiBatchTime, whichever comes first): one commit per word would cost a
// disk flush per word on SQLite. A batch that the database rolls back (a
// deadlock, a busy file) is put back into the queue and written again, so no
// queued word is lost. Progress goes to the main thread through the index
// (TFullTextRetrieval::ReportUpdateInfo), message boxes through the
// user-interface seam.
inline constexpr int kFtiBatchItems = 500;
inline constexpr int kFtiBatchTimeMs = 200;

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

    // ---- The work on the thread's connection (run() calls them)
    void AddWord(const TUpdateFtiItem& Item);
    void RemoveWord(const TUpdateFtiItem& Item);
    void RemoveAllWords(const TUpdateFtiItem& Item);
    // A new word id from the IDENTNO counter FTIWORDID; raises after the
    // counter's own report when none can be had.
    int GetNextWordID();

protected:
    void run() override;

private:
    void openConnection();
    void CloseConnection();
    void applyItem(const TUpdateFtiItem& Item);
    // The word's id: from this run's cache or FTIWORD; 0 when it has none.
    int wordId(const QString& Word);
    void beginBatch();
    void commitBatch();
    // Commits the open batch; a failed commit gives the batch back to the
    // queue and takes its items off Applied.
    bool commitOrGiveBack(int& Applied);
    // Rolls the batch back and queues its items again (after too many losses
    // in a row, logs them as lost); the number of its items.
    int loseBatch();
    void logStatementError(const QString& Message, const DbStatement& Statement,
                           const QVariantList& Values, const QString& What);
    void report(int Max, int Pos);

    TFullTextRetrieval& m_owner;
    TUpdateFtiQueue& m_queue;
    std::shared_ptr<DbConnection> m_database;
    std::promise<void> m_connected;
    // Thread-owned from here on.
    std::shared_ptr<DbConnection> m_connection;
    struct Statements;
    std::unique_ptr<Statements> m_sql;
    QHash<QString, int> m_wordIds;
    std::vector<TUpdateFtiItem> m_batch;
    bool m_inBatch = false;
    QElapsedTimer m_batchTime;
    int m_lostBatches = 0;
};
