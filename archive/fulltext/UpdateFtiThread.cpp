#include "archive/fulltext/UpdateFtiThread.h"

#include "archive/IdentNo.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/DbStatement.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QSqlQuery>

#include <chrono>
#include <thread>

namespace {

// Batches rolled back one after the other before the thread gives up on the
// batch (and logs its items as lost).
constexpr int kMaxLostBatches = 10;
constexpr std::chrono::milliseconds kLostBatchPause{100};

// The statement with its values in place of the "?", for the error log.
QString statementText(const QString& sql, const QVariantList& values) {
    QString text;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c == u'?' && next < values.size())
            text += values.at(next++).toString();
        else
            text += c;
    }
    return text;
}

} // namespace

struct TUpdateFtiThread::Statements {
    explicit Statements(DbConnection& connection)
        : selectWordId(connection, QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?"))
        , rereadWordId(connection, QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?") +
                                       connection.dialect().lockingRead())
        , insertWord(connection, connection.dialect().insertOrIgnore(
                                     QStringLiteral("FTIWORD"),
                                     {QStringLiteral("WORD"), QStringLiteral("WORDID")}))
        , insertWordDoc(connection, connection.dialect().insertOrIgnore(
                                        QStringLiteral("FTIWID"),
                                        {QStringLiteral("WORDID"), QStringLiteral("DOCID")}))
        , deleteWordDoc(connection,
                        QStringLiteral("DELETE FROM FTIWID WHERE WORDID = ? AND DOCID = ?"))
        , deleteDoc(connection, QStringLiteral("DELETE FROM FTIWID WHERE DOCID = ?")) {}

    DbStatement selectWordId;
    DbStatement rereadWordId;
    DbStatement insertWord;
    DbStatement insertWordDoc;
    DbStatement deleteWordDoc;
    DbStatement deleteDoc;
};

TUpdateFtiThread::TUpdateFtiThread(TFullTextRetrieval& Owner,
                                   std::shared_ptr<DbConnection> Database)
    : m_owner(Owner)
    , m_queue(Owner.Queue())
    , m_database(std::move(Database)) {}

TUpdateFtiThread::~TUpdateFtiThread() {
    wait();
}

void TUpdateFtiThread::StartAndConnect() {
    std::future<void> connected = m_connected.get_future();
    start(QThread::LowPriority);
    try {
        connected.get();
    } catch (...) {
        wait(); // the thread ends at once without its connection
        throw;
    }
}

// ---- The loop ------------------------------------------------------------------------

void TUpdateFtiThread::run() {
    try {
        openConnection();
    } catch (...) {
        m_connected.set_exception(std::current_exception());
        return;
    }
    m_connected.set_value();
    int applied = 0;
    for (;;) {
        if (m_owner.DisableCount() > 0)
            break;
        qsizetype length = 0;
        std::optional<TUpdateFtiItem> item = m_queue.Take(length);
        if (!item) {
            // A batch that fails to commit is queued again and written anew.
            if (!m_inBatch || commitOrGiveBack(applied))
                break;
            continue;
        }
        try {
            if (!m_inBatch)
                beginBatch();
            applyItem(*item);
        } catch (const EDatabaseError& error) {
            // Only busy and rolled-back transactions reach here: the batch
            // and the item go back to the queue and are written again.
            m_batch.push_back(std::move(*item));
            WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") + error.message());
            applied -= loseBatch() - 1;
            continue;
        }
        m_batch.push_back(std::move(*item));
        ++applied;
        report(int(length) + applied, applied);
        if (qsizetype(m_batch.size()) >= kFtiBatchItems || m_batchTime.elapsed() >= kFtiBatchTimeMs)
            commitOrGiveBack(applied);
    }
    // Disabled: what cannot be committed waits in the queue for the next thread.
    if (m_inBatch)
        commitOrGiveBack(applied);
    CloseConnection();
    report(0, applied);
}

bool TUpdateFtiThread::commitOrGiveBack(int& Applied) {
    try {
        commitBatch();
        return true;
    } catch (const EDatabaseError& error) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") + error.message());
        Applied -= loseBatch();
        return false;
    }
}

void TUpdateFtiThread::openConnection() {
    m_connection = m_database->openAnother();
    m_sql = std::make_unique<Statements>(*m_connection);
}

void TUpdateFtiThread::CloseConnection() {
    m_sql.reset();
    if (m_connection) {
        if (m_connection->inTransaction())
            m_connection->rollback();
        m_connection->close();
        m_connection.reset();
    }
}

void TUpdateFtiThread::report(int Max, int Pos) {
    m_owner.ReportUpdateInfo(Max, Pos);
}

// An item's own failures are logged and the next item follows; only the
// errors that cost the batch its transaction go on to the loop.
void TUpdateFtiThread::applyItem(const TUpdateFtiItem& Item) {
    try {
        switch (Item.Operation) {
        case ftoAddWord:
            AddWord(Item);
            break;
        case ftoRemoveWord:
            RemoveWord(Item);
            break;
        case ftoRemoveAllWords:
            RemoveAllWords(Item);
            break;
        default:
            break;
        }
    } catch (const EDatabaseError& error) {
        if (error.isRetryable() || (m_inBatch && !m_connection->inTransaction()))
            throw;
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute, KeyWord = ") + Item.Word +
                      QStringLiteral(" :  ") + error.message());
    } catch (const EAbort&) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute, KeyWord = ") + Item.Word +
                      QStringLiteral(" :  ") + QStringLiteral("Abbruch"));
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute, KeyWord = ") + Item.Word +
                      QStringLiteral(" :  ") + error.message());
    }
}

// ---- Batches -------------------------------------------------------------------------

void TUpdateFtiThread::beginBatch() {
    m_connection->beginTransaction();
    m_inBatch = true;
    m_batchTime.start();
}

void TUpdateFtiThread::commitBatch() {
    m_connection->commit();
    m_inBatch = false;
    m_batch.clear();
    m_lostBatches = 0;
}

int TUpdateFtiThread::loseBatch() {
    const int items = int(m_batch.size());
    if (m_connection->inTransaction()) {
        try {
            m_connection->rollback();
        } catch (const EDatabaseError& error) {
            WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") + error.message());
        }
    }
    m_inBatch = false;
    // Ids read or drawn in the lost transaction may not exist.
    m_wordIds.clear();
    if (++m_lostBatches > kMaxLostBatches) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: %1 Einträge des Volltextindex "
                                     "konnten nicht geschrieben werden.")
                          .arg(m_batch.size()));
        m_batch.clear();
        m_lostBatches = 0;
        return items;
    }
    m_queue.GiveBack(std::move(m_batch));
    m_batch.clear();
    std::this_thread::sleep_for(kLostBatchPause * m_lostBatches);
    return items;
}

// ---- Items ---------------------------------------------------------------------------

int TUpdateFtiThread::wordId(const QString& Word) {
    if (const auto cached = m_wordIds.constFind(Word); cached != m_wordIds.cend())
        return *cached;
    const int id = m_sql->selectWordId.scalar({Word}).toInt();
    if (id > 0)
        m_wordIds.insert(Word, id);
    return id;
}

void TUpdateFtiThread::logStatementError(const QString& Message, const DbStatement& Statement,
                                         const QVariantList& Values, const QString& What) {
    WriteErrorLog(Message + What + QStringLiteral(", SQL.Text=") +
                  statementText(Statement.sql(), Values));
}

void TUpdateFtiThread::AddWord(const TUpdateFtiItem& Item) {
    int id = wordId(Item.Word);
    const QString what = QStringLiteral(", DocID=%1, Wort=%2").arg(Item.DocID).arg(Item.Word);
    if (id <= 0) {
        id = GetNextWordID();
        const QVariantList values{Item.Word, id};
        try {
            // Another writer may have added the word since it was looked up:
            // its id is the word's, and the one drawn here stays unused.
            if (m_sql->insertWord.execute(values) == 0)
                id = m_sql->rereadWordId.scalar({Item.Word}).toInt();
        } catch (const EDatabaseError& error) {
            if (error.isRetryable())
                throw;
            logStatementError(error.message(), m_sql->insertWord, values, what);
            return; // a row in FTIWID without its word would never be found
        }
        if (id <= 0) {
            WriteErrorLog(QStringLiteral("Wort %1 konnte für Dokument %2 nicht indexiert werden.")
                              .arg(Item.Word)
                              .arg(Item.DocID));
            return;
        }
        m_wordIds.insert(Item.Word, id);
    }
    // A pair that is there already (field words meeting file words) is no error.
    const QVariantList values{id, Item.DocID};
    try {
        m_sql->insertWordDoc.execute(values);
    } catch (const EDatabaseError& error) {
        if (error.isRetryable())
            throw;
        logStatementError(error.message(), m_sql->insertWordDoc, values, what);
    }
}

void TUpdateFtiThread::RemoveWord(const TUpdateFtiItem& Item) {
    const int id = wordId(Item.Word);
    if (id <= 0)
        return; // a word nobody has: no row to delete
    const QVariantList values{id, Item.DocID};
    try {
        m_sql->deleteWordDoc.execute(values);
    } catch (const EDatabaseError& error) {
        if (error.isRetryable())
            throw;
        logStatementError(error.message(), m_sql->deleteWordDoc, values,
                          QStringLiteral(", deleting \"%1\", DocID=%2, from table FTIWID")
                              .arg(Item.Word)
                              .arg(Item.DocID));
    }
}

void TUpdateFtiThread::RemoveAllWords(const TUpdateFtiItem& Item) {
    const QVariantList values{Item.DocID};
    try {
        m_sql->deleteDoc.execute(values);
    } catch (const EDatabaseError& error) {
        if (error.isRetryable())
            throw;
        logStatementError(
            error.message(), m_sql->deleteDoc, values,
            QStringLiteral(", deleting all DocID=%1, from table FTIWID").arg(Item.DocID));
    }
}

int TUpdateFtiThread::GetNextWordID() {
    return ::GetNextID(*m_connection, QStringLiteral("FTIWORDID"));
}
