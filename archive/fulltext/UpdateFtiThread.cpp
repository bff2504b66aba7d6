#include "archive/fulltext/UpdateFtiThread.h"

#include "archive/IdentNo.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/DbStatement.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <tuple>

namespace {

// Words looked up, and rows inserted, by one statement.
constexpr int kRowsPerStatement = 250;
// A chunk is written in slices of whole documents of at least this many
// items; between them the thread stops when updates are disabled, so that
// DisableUpdateThread does not wait for a whole chunk.
constexpr size_t kSliceItems = 5000;
// Chunks rolled back one after the other before the thread gives up on the
// chunk (and logs its items as lost).
constexpr int kMaxLostChunks = 10;
constexpr std::chrono::milliseconds kLostChunkPause{100};
// How long the thread stands back after a chunk when another thread of the
// program waits for the SQLite file's lock (a post in the main thread).
constexpr std::chrono::milliseconds kWaiterSeen{5};
constexpr unsigned long kStandBackMs = 3;
// How long a chunk waits for more items while the main thread queues them.
constexpr qint64 kLingerMs = 100;
constexpr unsigned long kLingerStepMs = 5;
constexpr qint64 kStillQueueingMs = 20;
// How long FTIUPDATE waits for a document record that is not stored yet (the
// words of a new record are queued before its post writes it), and how often
// it is tried meanwhile. A record that does not come keeps FTIUPDATE empty,
// and the repair indexes it again.
constexpr qint64 kStampWaitMs = 2000;
constexpr unsigned long kStampRetryMs = 20;

const QStringList kWordColumns{QStringLiteral("WORD"), QStringLiteral("WORDID")};
const QStringList kWordDocColumns{QStringLiteral("WORDID"), QStringLiteral("DOCID")};

// Errors after which the transaction is gone or must go: the chunk is
// written again.
bool costsTransaction(const EDatabaseError& error) {
    return error.isRetryable() || error.kind() == EDatabaseError::LostConnection;
}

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

QString itemText(const TUpdateFtiItem& item) {
    return QStringLiteral(", DocID=%1, Wort=%2").arg(item.DocID).arg(item.Word);
}

// The end of the slice of the chunk that begins at from: whole documents
// (runs of one DOCID), at least kSliceItems items unless the chunk ends first.
size_t sliceEnd(const std::vector<TUpdateFtiItem>& chunk, size_t from) {
    size_t end = from + 1;
    while (end < chunk.size() &&
           (end - from < kSliceItems || chunk[end].DocID == chunk[end - 1].DocID))
        ++end;
    return end;
}

QString wordLookupSql(const SqlDialect& dialect, bool locking) {
    return QStringLiteral("SELECT WORD, WORDID FROM FTIWORD WHERE WORD IN (%1)")
               .arg(QStringList(kRowsPerStatement, QStringLiteral("?")).join(u',')) +
           (locking ? dialect.lockingRead() : QString());
}

} // namespace

struct TUpdateFtiThread::Statements {
    explicit Statements(DbConnection& connection)
        : selectWordId(connection, QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?"))
        , rereadWordId(connection, QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?") +
                                       connection.dialect().lockingRead())
        , lookUp(connection, wordLookupSql(connection.dialect(), false))
        , lookUpLocking(connection, wordLookupSql(connection.dialect(), true))
        , insertWord(connection,
                     connection.dialect().insertOrIgnore(QStringLiteral("FTIWORD"), kWordColumns))
        , insertWordDoc(connection, connection.dialect().insertOrIgnore(QStringLiteral("FTIWID"),
                                                                        kWordDocColumns))
        , deleteWordDoc(connection,
                        QStringLiteral("DELETE FROM FTIWID WHERE WORDID = ? AND DOCID = ?"))
        , deleteDoc(connection, QStringLiteral("DELETE FROM FTIWID WHERE DOCID = ?")) {}

    DbStatement selectWordId;
    DbStatement rereadWordId;
    DbStatement lookUp;
    DbStatement lookUpLocking;
    DbStatement insertWord;
    DbStatement insertWordDoc;
    DbStatement deleteWordDoc;
    DbStatement deleteDoc;
    // Multi-row inserts by their number of rows.
    QHash<int, std::shared_ptr<DbStatement>> insertWords;
    QHash<int, std::shared_ptr<DbStatement>> insertWordDocs;
    // Removals of whole documents by their number of documents.
    QHash<int, std::shared_ptr<DbStatement>> deleteDocs;
    // FTIUPDATE of a document by its table.
    QHash<QString, std::shared_ptr<DbStatement>> setFtiUpdate;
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
    } catch (const Exception&) {
        CloseConnection(); // in this thread, which owns it
        // Raised again in the starting thread.
        m_connected.set_exception(std::current_exception());
        return;
    }
    m_connected.set_value();
    int applied = 0;
    while (m_owner.DisableCount() == 0) {
        std::vector<qsizetype> lengths;
        std::vector<TUpdateFtiItem> chunk = takeChunk(lengths);
        if (chunk.empty()) {
            if (m_waitingFtiUpdates.empty())
                break;
            QThread::msleep(kStampRetryMs);
            retryWaitingFtiUpdates();
            continue;
        }
        const std::optional<size_t> written = tryWriteChunk(chunk);
        if (!written)
            continue; // back in the queue, to be written again
        // The documents not written wait for the next thread.
        if (*written < chunk.size())
            m_queue.GiveBack({std::make_move_iterator(chunk.begin() + qsizetype(*written)),
                              std::make_move_iterator(chunk.end())});
        for (size_t i = 0; i < *written; ++i) {
            ++applied;
            report(int(lengths[i]) + applied, applied);
        }
        retryWaitingFtiUpdates();
        if (DbConnection::otherThreadWaitedForLock(kWaiterSeen))
            QThread::msleep(kStandBackMs);
    }
    // Left waiting when updates were disabled: a later thread tries them again.
    std::vector<TUpdateFtiItem> waiting;
    for (WaitingFtiUpdate& stamp : m_waitingFtiUpdates)
        waiting.push_back(std::move(stamp.item));
    m_waitingFtiUpdates.clear();
    m_queue.GiveBack(std::move(waiting));
    CloseConnection();
    report(0, applied);
}

std::optional<size_t> TUpdateFtiThread::tryWriteChunk(std::vector<TUpdateFtiItem>& Chunk) {
    try {
        const size_t written = writeChunk(Chunk);
        m_lostChunks = 0;
        return written;
    } catch (const EDatabaseError& error) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") + error.message());
        if (m_connection->inTransaction()) {
            try {
                m_connection->rollback();
            } catch (const EDatabaseError& rollbackError) {
                WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") +
                              rollbackError.message());
            }
        }
    }
    m_wordIds.clear(); // ids read or drawn in the lost transaction may not exist
    if (++m_lostChunks <= kMaxLostChunks) {
        m_queue.GiveBack(std::move(Chunk));
        std::this_thread::sleep_for(kLostChunkPause * m_lostChunks);
        return std::nullopt;
    }
    WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: %1 Einträge des "
                                 "Volltextindex konnten nicht geschrieben werden.")
                      .arg(Chunk.size()));
    m_lostChunks = 0;
    return Chunk.size();
}

std::vector<TUpdateFtiItem> TUpdateFtiThread::takeChunk(std::vector<qsizetype>& Lengths) {
    // A few more words per chunk cost no more page writes than a few: while
    // the main thread is still queueing, wait a moment for a full chunk.
    QElapsedTimer lingered;
    lingered.start();
    while (m_queue.Count() > 0 && m_queue.Count() < kFtiChunkItems &&
           lingered.elapsed() < kLingerMs && m_owner.DisableCount() == 0 &&
           m_queue.AddedWithin(kStillQueueingMs))
        QThread::msleep(kLingerStepMs);
    std::vector<TUpdateFtiItem> chunk;
    chunk.reserve(std::min<qsizetype>(m_queue.Count(), kFtiChunkItems));
    while (qsizetype(chunk.size()) < kFtiChunkItems) {
        qsizetype length = 0;
        std::optional<TUpdateFtiItem> item = m_queue.Take(length);
        if (!item)
            break;
        chunk.push_back(std::move(*item));
        Lengths.push_back(length);
    }
    return chunk;
}

void TUpdateFtiThread::openConnection() {
    m_connection = m_database->openAnother();
    m_connection->prepareForBulkWrites();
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

// ---- A chunk ----------------------------------------------------------------------------

size_t TUpdateFtiThread::writeChunk(const std::vector<TUpdateFtiItem>& Chunk) {
    m_stamped.clear();
    m_unstored.clear();
    QStringList unknown;
    QSet<QString> seen;
    QSet<QString> added;
    for (const TUpdateFtiItem& item : Chunk) {
        if (item.Operation != ftoAddWord && item.Operation != ftoRemoveWord)
            continue;
        if (item.Operation == ftoAddWord)
            added.insert(item.Word);
        if (!m_wordIds.contains(item.Word) && !seen.contains(item.Word)) {
            seen.insert(item.Word);
            unknown.append(item.Word);
        }
    }
    if (!unknown.isEmpty() && !lookUpWordIds(unknown, false, true))
        return 0; // updates were disabled meanwhile: nothing is written
    QStringList fresh;
    for (const QString& word : std::as_const(unknown)) {
        if (added.contains(word) && !m_wordIds.contains(word))
            fresh.append(word);
    }
    // The new words' ids are drawn before the transaction: the counter's row
    // is not held while the chunk is written (other writers would wait for it,
    // and a deadlock there would cost a report), and a lost chunk, or the
    // part of it left when updates are disabled, only leaves a gap in the
    // numbers. Without ids (0) the words go one by one.
    const int first = fresh.isEmpty() ? 0 : drawWordIds(int(fresh.size()));
    QHash<QString, int> freshIds;
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshIds.insert(fresh.at(i), first > 0 ? first + int(i) : 0);
    m_connection->beginTransaction();
    size_t from = 0;
    while (from < Chunk.size()) {
        if (from > 0 && m_owner.DisableCount() > 0)
            break;
        const size_t to = sliceEnd(Chunk, from);
        writeSlice(Chunk, from, to, freshIds);
        from = to;
    }
    m_connection->commit();
    for (const TUpdateFtiItem* item : std::as_const(m_stamped))
        m_owner.NoteFtiUpdateWritten(*item);
    for (const TUpdateFtiItem* item : std::as_const(m_unstored))
        m_waitingFtiUpdates.push_back({*item, QDeadlineTimer(kStampWaitMs)});
    return from;
}

void TUpdateFtiThread::writeSlice(const std::vector<TUpdateFtiItem>& Chunk, size_t From, size_t To,
                                  const QHash<QString, int>& FreshIds) {
    QStringList fresh; // the chunk's new words that appear first in this slice
    QSet<QString> seen;
    for (size_t i = From; i < To; ++i) {
        const TUpdateFtiItem& item = Chunk[i];
        if (item.Operation == ftoAddWord && FreshIds.contains(item.Word) &&
            !m_wordIds.contains(item.Word) && !seen.contains(item.Word)) {
            seen.insert(item.Word);
            fresh.append(item.Word);
        }
    }
    if (!fresh.isEmpty())
        addNewWords(fresh, FreshIds);
    // Removals run in queue order and take back the rows that earlier items
    // of the slice would add; the rows to add are then inserted in key order,
    // so that each page of the index is written once per chunk, not once per
    // row. The removals of whole documents go together, in one statement per
    // block of documents (FTIWID may lack an index on DOCID, and then each
    // statement reads the whole table); a word added alone first lets them
    // run, as it would have come after them.
    std::vector<WordDoc> pending;
    std::vector<const TUpdateFtiItem*> removedDocs;
    for (size_t i = From; i < To; ++i) {
        const TUpdateFtiItem& item = Chunk[i];
        switch (item.Operation) {
        case ftoAddWord:
            if (const int id = m_wordIds.value(item.Word); id > 0) {
                pending.push_back({id, &item});
            } else {
                removeDocuments(removedDocs);
                runItem(item); // alone, with its own report
            }
            break;
        case ftoRemoveWord: {
            const int id = m_wordIds.value(item.Word);
            std::erase_if(pending, [&](const WordDoc& row) {
                return row.wordId == id && row.item->DocID == item.DocID;
            });
            runItem(item);
            break;
        }
        case ftoSetFtiUpdate:
            // In the transaction of the document's last word (or after it).
            if (const int rows = setFtiUpdate(item); rows > 0)
                m_stamped.push_back(&item);
            else if (rows == 0)
                m_unstored.push_back(&item);
            break;
        default:
            std::erase_if(pending,
                          [&](const WordDoc& row) { return row.item->DocID == item.DocID; });
            removedDocs.push_back(&item);
            break;
        }
    }
    removeDocuments(removedDocs);
    std::sort(pending.begin(), pending.end(), [](const WordDoc& a, const WordDoc& b) {
        return std::tie(a.wordId, a.item->DocID) < std::tie(b.wordId, b.item->DocID);
    });
    for (size_t start = 0; start < pending.size(); start += kRowsPerStatement)
        addWordDocs(pending, start, std::min(pending.size(), start + size_t(kRowsPerStatement)));
}

bool TUpdateFtiThread::lookUpWordIds(const QStringList& Words, bool Locking, bool Stoppable) {
    DbStatement& lookUp = Locking ? m_sql->lookUpLocking : m_sql->lookUp;
    for (qsizetype start = 0; start < Words.size(); start += kRowsPerStatement) {
        if (Stoppable && m_owner.DisableCount() > 0)
            return false;
        QVariantList values;
        values.reserve(kRowsPerStatement);
        for (qsizetype i = 0; i < kRowsPerStatement; ++i) // the last block repeats a word
            values.append(Words.at(std::min(start + i, Words.size() - 1)));
        QSqlQuery& query = lookUp.exec(values);
        while (query.next()) {
            const int id = query.value(1).toInt();
            if (id > 0)
                m_wordIds.insert(query.value(0).toString().toLower(), id);
        }
        query.finish();
    }
    return true;
}

int TUpdateFtiThread::drawWordIds(int Count) {
    try {
        return GetNextWordID(Count);
    } catch (const EDatabaseError& error) {
        if (costsTransaction(error))
            throw;
        return 0; // the counter has reported; the words go one by one
    }
}

// New words go in with multi-row inserts, each with the id drawn for it (0:
// none could be drawn); another writer may have added some meanwhile, so the
// ids are read back (latest committed rows) and the stored ones count.
void TUpdateFtiThread::addNewWords(const QStringList& Words, const QHash<QString, int>& Ids) {
    QStringList numbered;
    for (const QString& word : Words) {
        if (Ids.value(word) > 0)
            numbered.append(word);
    }
    try {
        for (qsizetype start = 0; start < numbered.size(); start += kRowsPerStatement) {
            const int rows = int(std::min<qsizetype>(kRowsPerStatement, numbered.size() - start));
            QVariantList values;
            values.reserve(rows * 2);
            for (int i = 0; i < rows; ++i) {
                const QString& word = numbered.at(start + i);
                values << word << Ids.value(word);
            }
            statement(m_sql->insertWords, rows, QStringLiteral("FTIWORD"), kWordColumns)
                .execute(values);
        }
    } catch (const EDatabaseError& error) {
        if (costsTransaction(error))
            throw;
        // The words without an id go one by one, each with its own report.
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") + error.message());
    }
    lookUpWordIds(Words, true);
}

void TUpdateFtiThread::addWordDocs(const std::vector<WordDoc>& Pending, size_t From, size_t To) {
    if (From >= To)
        return;
    const int rows = int(To - From);
    std::vector<qint64> values;
    values.reserve(size_t(rows) * 2);
    for (size_t i = From; i < To; ++i) {
        values.push_back(Pending[i].wordId);
        values.push_back(Pending[i].item->DocID);
    }
    try {
        statement(m_sql->insertWordDocs, rows, QStringLiteral("FTIWID"), kWordDocColumns)
            .executeIntegers(values);
    } catch (const EDatabaseError& error) {
        if (costsTransaction(error))
            throw;
        // One by one, so that the log names the failing word.
        for (size_t i = From; i < To; ++i)
            runItem(*Pending[i].item);
    }
}

// Runs the removals of whole documents collected and forgets them.
void TUpdateFtiThread::removeDocuments(std::vector<const TUpdateFtiItem*>& Items) {
    std::vector<int> ids;
    for (const TUpdateFtiItem* item : Items)
        ids.push_back(item->DocID);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    try {
        for (size_t start = 0; start < ids.size(); start += kRowsPerStatement) {
            const int rows = int(std::min(ids.size() - start, size_t(kRowsPerStatement)));
            std::shared_ptr<DbStatement>& remove = m_sql->deleteDocs[rows];
            if (!remove)
                remove = std::make_shared<DbStatement>(
                    *m_connection, QStringLiteral("DELETE FROM FTIWID WHERE DOCID IN (%1)")
                                       .arg(QStringList(rows, QStringLiteral("?")).join(u',')));
            remove->execute(QVariantList(ids.begin() + qsizetype(start),
                                         ids.begin() + qsizetype(start) + rows));
        }
    } catch (const EDatabaseError& error) {
        if (costsTransaction(error))
            throw;
        // One by one, so that the log names the failing document.
        for (const TUpdateFtiItem* item : Items)
            runItem(*item);
    }
    Items.clear();
}

DbStatement& TUpdateFtiThread::statement(QHash<int, std::shared_ptr<DbStatement>>& Cache, int Rows,
                                         const QString& Table, const QStringList& Columns) {
    std::shared_ptr<DbStatement>& cached = Cache[Rows];
    if (!cached)
        cached = std::make_shared<DbStatement>(
            *m_connection, m_connection->dialect().insertOrIgnore(Table, Columns, Rows));
    return *cached;
}

// One item on its own. Its failures are logged and the next item follows;
// only the errors that cost the chunk its transaction go on.
void TUpdateFtiThread::runItem(const TUpdateFtiItem& Item) {
    const auto log = [&](const QString& message) {
        WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute, KeyWord = ") + Item.Word +
                      QStringLiteral(" :  ") + message);
    };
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
        if (costsTransaction(error))
            throw;
        log(error.message());
    } catch (const EAbort&) {
        log(QStringLiteral("Abbruch"));
    } catch (const Exception& error) {
        log(error.message());
    }
}

// ---- Single items ---------------------------------------------------------------------

int TUpdateFtiThread::wordId(const QString& Word) {
    if (const auto cached = m_wordIds.constFind(Word); cached != m_wordIds.cend())
        return *cached;
    const int id = m_sql->selectWordId.scalar({Word}).toInt();
    if (id > 0)
        m_wordIds.insert(Word, id);
    return id;
}

void TUpdateFtiThread::logStatementError(const QString& Message, const QString& Sql,
                                         const QVariantList& Values, const QString& What) {
    WriteErrorLog(Message + What + QStringLiteral(", SQL.Text=") + statementText(Sql, Values));
}

void TUpdateFtiThread::AddWord(const TUpdateFtiItem& Item) {
    int id = wordId(Item.Word);
    if (id <= 0) {
        id = GetNextWordID();
        const QVariantList values{Item.Word, id};
        try {
            // Another writer may have added the word since it was looked up:
            // its id is the word's, and the one drawn here stays unused.
            if (m_sql->insertWord.execute(values) == 0)
                id = m_sql->rereadWordId.scalar({Item.Word}).toInt();
        } catch (const EDatabaseError& error) {
            if (costsTransaction(error))
                throw;
            logStatementError(error.message(), m_sql->insertWord.sql(), values, itemText(Item));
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
        if (costsTransaction(error))
            throw;
        logStatementError(error.message(), m_sql->insertWordDoc.sql(), values, itemText(Item));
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
        if (costsTransaction(error))
            throw;
        logStatementError(error.message(), m_sql->deleteWordDoc.sql(), values,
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
        if (costsTransaction(error))
            throw;
        logStatementError(
            error.message(), m_sql->deleteDoc.sql(), values,
            QStringLiteral(", deleting all DocID=%1, from table FTIWID").arg(Item.DocID));
    }
}

int TUpdateFtiThread::setFtiUpdate(const TUpdateFtiItem& Item) {
    std::shared_ptr<DbStatement>& update = m_sql->setFtiUpdate[Item.Word.toUpper()];
    if (!update)
        update = std::make_shared<DbStatement>(
            *m_connection, QStringLiteral("UPDATE %1 SET FTIUPDATE = ? WHERE DOCID = ?")
                               .arg(m_connection->dialect().quoteIdentifier(Item.Word)));
    try {
        return update->execute({Item.FileTime, Item.DocID});
    } catch (const EDatabaseError& error) {
        if (costsTransaction(error))
            throw;
        WriteErrorLog(QStringLiteral("Fehler beim Speichern von \"%1\" in Tabelle \"%2\".")
                          .arg(QStringLiteral("FTIUPDATE"), Item.Word) +
                      QLatin1Char('\r') + error.message());
        return -1;
    }
}

// Each on its own: the words of their documents are written already.
void TUpdateFtiThread::retryWaitingFtiUpdates() {
    std::erase_if(m_waitingFtiUpdates, [this](const WaitingFtiUpdate& waiting) {
        int rows = 0;
        try {
            rows = setFtiUpdate(waiting.item);
        } catch (const EDatabaseError& error) {
            // Busy or cut off: tried again while time is left.
            WriteErrorLog(QStringLiteral("TUpdateFtiThread.Execute: ") + error.message());
        }
        if (rows > 0)
            m_owner.NoteFtiUpdateWritten(waiting.item);
        return rows != 0 || waiting.deadline.hasExpired();
    });
}

int TUpdateFtiThread::GetNextWordID(int Count) {
    return ::GetNextIDs(*m_connection, QStringLiteral("FTIWORDID"), Count);
}
