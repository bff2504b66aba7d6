#pragma once

#include "archive/fulltext/FtiWordList.h"
#include "archive/fulltext/UpdateFtiQueue.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class FtiWordDocuments;
class ProgressReporter;
class TConfiguration;
class TCustomDocDatabase;
class TUpdateFtiThread;

// The full-text index of one document database: which words occur in which
// document (tables FTIWORD and FTIWID). Words are taken from a document in
// the main thread when it is posted or indexed again, and queued as small
// items that TUpdateFtiThread writes on a connection of its own. With the
// outside indexing service a posted document is only entered in the queue
// table INDEXER. The index also answers searches, lists and counts its words
// and rebuilds itself. See docs/full-text-index.md.
//
// Everything here runs in the main thread, except what the update thread
// reads: the queue and the disable counter.
class TFullTextRetrieval : public QObject {
    Q_OBJECT
public:
    explicit TFullTextRetrieval(TCustomDocDatabase& Owner);
    // Waits for a running update thread (handling events meanwhile).
    ~TFullTextRetrieval() override;

    TCustomDocDatabase& Owner() const { return m_owner; }

    // ---- Words
    // Appends the index words of Text to the word-list text Words (see
    // archive/fulltext/WordExtraction.h); Ignored receives the tokens that
    // gave no word.
    void ExtractWords(QStringView Text, QString& Words, bool SearchMode,
                      QStringList* Ignored = nullptr) const;
    void ExtractWords(QStringView Text, FtiWordList& Words, bool SearchMode,
                      QStringList* Ignored = nullptr) const;
    bool IsStopWord(const QString& Word, bool SearchMode) const;
    bool IsInvalidWord(const QString& Word, bool Wildcards) const;
    bool IsExcludedFile(const QString& FileName) const;
    // The words of every full-text field of the current document, and of its
    // type's caption.
    void AddFieldWords(FtiWordList& Words);
    // The words of the file's summary and document summary properties.
    void AddOlePropertyWords(const QString& FileName, FtiWordList& Words);
    // The words of a document's content: the converted text, the file's own
    // bytes, or the internal document's text. A progress window shows for
    // large files. Raises when the file cannot be read.
    void ReadDocFileWords(const QString& FileName, FtiWordList& Words);
    // Merges the words of the file's ".vxfti" cache into Words (and deletes
    // the cache with DeleteVxftiFile).
    void ReadFtiCacheFile(const QString& FileName, FtiWordList& Words);

    // ---- Indexing
    // Locates the document in the document query and indexes it (or enters
    // it in INDEXER for the indexing service).
    void UpdateDocument(int DocID, bool IsNew);
    // Builds the current document's words and queues them; an existing
    // document's old words are queued for removal first.
    void IndexCurrDocument(bool IsNew);
    // Before an edited document is posted: indexes it again, or queues the
    // difference of its field words; whether anything was queued.
    bool CheckUpdateCurrDocument();
    void UpdateCurrDocumentFields();
    // Indexes the current document again when its file is newer than its
    // FTIUPDATE; errors are logged and shown as a hint, never raised.
    void UpdateCurrDocumentIfChanged();
    void UpdateChangedDocuments(ProgressReporter* Progress = nullptr);
    // Indexes every record of the document query; false when cancelled.
    bool IndexAllDocuments(ProgressReporter& Progress);
    // Drops and rebuilds the whole index; false when the update thread runs.
    bool RebuildIndex();
    // Queues FTIUPDATE := the file's time for the current document, when it
    // differs, behind the words queued for it: the update thread writes it
    // with the last of them, so that a document counts as indexed only once
    // its words are in the index.
    void SetFtiUpdate(const QString& FileName);
    // INDEXER rows for the outside indexing service.
    void InsertIndexerEntry(int DocID, int Operation, int ErrorCount, const QDateTime& PostDate,
                            const QString& FileName);
    void PostIndexerEntry();

    // ---- Searching and information
    // The condition on DOCID of the documents that hold the words (each as a
    // prefix): all of them with the operator "AND", any of them otherwise.
    QString SearchDocIDs(const QString& Words, const QString& Operator);
    QString GetIndexStatistics();
    QString GetDocWordList(int DocID);
    QString GetIndexerQueueInfo();
    // The macro commands "ftigetword" and "ftigetfirstcrspword".
    QString GetWord(const QString& FileName, int N);
    QString GetFirstCrspWord(const QString& FileName, const QString& Candidates);

    // ---- The update thread
    TUpdateFtiQueue& Queue() { return m_queue; }
    void StartUpdateThread();
    bool UpdateThreadRunning() const { return m_thread != nullptr; }
    // Stops a running thread between documents and keeps new ones from
    // starting; false (the counter as before) when the thread did not end
    // within 2.1 seconds.
    bool DisableUpdateThread();
    void EnableUpdateThread();
    int DisableCount() const { return m_disableCount.load(); }
    // Waits (handling events) until the queue is written and the thread has
    // ended, unless updates are disabled; before the database closes.
    void FinishUpdates();
    // Called by the update thread: passes its progress to the main thread,
    // where the owner's OnUpdateFtiThreadInfo hears of it.
    void ReportUpdateInfo(int AMax, int APos);
    // Called by the update thread when it has written an FTIUPDATE
    // (ftoSetFtiUpdate): the document query's cached record takes the value.
    void NoteFtiUpdateWritten(const TUpdateFtiItem& Item);

    // ---- State
    // The indexed values of the current document when its edit began
    // (Name=Value; filled by the document database's BeforeEdit handler).
    QStringList& FieldValues() { return m_fieldValues; }
    // Whether posted documents go to the outside indexing service (set by
    // the archive when it opens).
    bool UseIndexingService() const { return m_useIndexingService; }
    void SetUseIndexingService(bool Value) { m_useIndexingService = Value; }

private:
    std::shared_ptr<const TConfiguration> config() const;
    void queueWords(int DocID, bool IsNew, const FtiWordList& Words);
    FtiWordList fieldValueWords();
    QString typeCaption(const QString& ApplName) const;
    void readFileWords(const QString& Path, bool Converted, FtiWordList& Words,
                       ProgressReporter* Progress);
    void readInternalDocumentWords(FtiWordList& Words);
    FtiWordList documentWordList(const QString& FileName);
    void UpdateThreadTerminate();
    void waitForThread(int Rounds);
    void takeWrittenFtiUpdates();

    TCustomDocDatabase& m_owner;
    TUpdateFtiQueue m_queue;
    TUpdateFtiThread* m_thread = nullptr;
    quint64 m_threadSerial = 0; // of m_thread
    QStringList m_fieldValues;
    std::atomic<int> m_disableCount{0};
    std::atomic<int> m_pendingReports{0};
    std::mutex m_writtenMutex; // guards the two below
    std::vector<TUpdateFtiItem> m_writtenFtiUpdates;
    bool m_takeWrittenPosted = false;
    bool m_useIndexingService = false;
    // The search's prepared statements (FullTextSearch.cpp).
    std::shared_ptr<FtiWordDocuments> m_wordDocuments;
};
