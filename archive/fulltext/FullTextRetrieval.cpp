/*
 * Turns documents into index words and hands them to a background thread that writes them. The
 * words of a record's fields, and in some modes of its file, become add and remove items in
 * m_queue. StartUpdateThread runs one thread at a time; UpdateThreadTerminate clears it away and
 * starts another if items are left. The thread answers through queued calls, so its reports and
 * written file times are handled in this object's own thread. While m_disableCount is above zero
 * no new thread starts, but items go on collecting.
 */
#include "archive/fulltext/FullTextRetrieval.h"

#include "archive/ApplDatabase.h"
#include "archive/CustomDocDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/fulltext/UpdateFtiThread.h"
#include "archive/fulltext/WordExtraction.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace {

// Progress reports that may wait for the main thread at once; beyond them the
// thread skips reports until the main thread has caught up (its last report,
// the end, always goes).
constexpr int kMaxPendingReports = 64;
// 21 rounds of 100 ms: DisableUpdateThread gives a running thread at least 2.1 seconds before it
// gives up.
constexpr int kDisableWaitRounds = 21;
constexpr unsigned long kDisableWaitMs = 100;

// Only the first "=" divides, so "TITLE=a=b" gives "a=b". A line without one comes back whole,
// since indexOf returns -1 and mid then starts at 0.
QString fieldValue(const QString& line) {
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

// The prefix includes the "=", so the name "DOC" does not match "DOCID=5". The first matching line
// wins; a name without a line gives a null string, which compares equal to an empty field value.
QString listValue(const QStringList& list, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : list) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return {};
}

// The file's modification time as FTIUPDATE keeps it: whole seconds.
QDateTime fileTime(const QString& fileName) {
    QDateTime time = QFileInfo(toNativePath(fileName)).lastModified();
    // 12:00:05.730 becomes 12:00:05.000. With its milliseconds left in, the time would differ from
    // the stored one and an unchanged file would be read again.
    return time.addMSecs(-time.time().msec());
}

} // namespace

TFullTextRetrieval::TFullTextRetrieval(TCustomDocDatabase& Owner)
    : QObject(&Owner)
    , m_owner(Owner) {}

TFullTextRetrieval::~TFullTextRetrieval() {
    // Nothing may start any more; a running thread stops after its item.
    ++m_disableCount;
    // UpdateThreadTerminate clears m_thread, and the raised count keeps it from starting a
    // successor, which ends the loop.
    while (m_thread) {
        if (m_thread->wait(20))
            UpdateThreadTerminate();
        else if (QCoreApplication::instance())
            QCoreApplication::processEvents(); // its message boxes wait for us
    }
}

// A caller that reads several settings keeps the pointer for the whole call, so all of them come
// from the same configuration object.
std::shared_ptr<const TConfiguration> TFullTextRetrieval::config() const {
    return ConfigurationInForce();
}

// ---- Words ---------------------------------------------------------------------------

void TFullTextRetrieval::ExtractWords(QStringView Text, QString& Words, bool SearchMode,
                                      QStringList* Ignored) const {
    // The words already in the text are kept and count as known. An empty text comes back as "."
    // even when nothing was added.
    FtiWordList list(Words);
    ExtractWords(Text, list, SearchMode, Ignored);
    Words = list.text();
}

void TFullTextRetrieval::ExtractWords(QStringView Text, FtiWordList& Words, bool SearchMode,
                                      QStringList* Ignored) const {
    ::ExtractWords(*config(), Text, Words, SearchMode, Ignored);
}

bool TFullTextRetrieval::IsStopWord(const QString& Word, bool SearchMode) const {
    // The leading :: reaches the free function; the plain name would find the member itself.
    return ::IsStopWord(*config(), Word, SearchMode);
}

bool TFullTextRetrieval::IsInvalidWord(const QString& Word, bool Wildcards) const {
    return ::IsInvalidWord(*config(), Word, Wildcards);
}

bool TFullTextRetrieval::IsExcludedFile(const QString& FileName) const {
    return ::IsExcludedFile(*config(), FileName);
}

// Gives an empty caption when there is no handler or no type name. After an exception, whatever
// the handler had already put into the caption is dropped; an EAbort ends the lookup without a log
// entry.
QString TFullTextRetrieval::typeCaption(const QString& ApplName) const {
    QString caption;
    if (!m_owner.OnGetApplicationCaption || ApplName.isEmpty())
        return caption;
    try {
        m_owner.OnGetApplicationCaption(&m_owner, ApplName, caption);
    } catch (const EAbort&) {
        return {};
    } catch (const Exception& error) {
        // The caption only adds words; the document is indexed without them.
        WriteErrorLog(QStringLiteral("TFullTextRetrieval.AddFieldWords: ") + error.message());
        return {};
    }
    return caption;
}

// Reads the query's current record. fieldValueWords has to draw on the same sources, fields and
// type caption, because UpdateCurrDocumentFields compares the two lists and would take a
// difference in sources for an edit.
void TFullTextRetrieval::AddFieldWords(FtiWordList& Words) {
    VxDataSet& query = *m_owner.QueryDoc();
    for (const VxField* field : query.Fields()) {
        if (!IsFullTextField(*field))
            continue;
        const QString text = field->AsString();
        if (!text.isEmpty())
            ExtractWords(text, Words, false);
    }
    if (const VxField* applName = query.FindField(QStringLiteral("APPLNAME")))
        ExtractWords(typeCaption(applName->AsString()), Words, false);
}

// The words of the indexed values as they were when the edit began.
FtiWordList TFullTextRetrieval::fieldValueWords() {
    FtiWordList words;
    for (const QString& line : std::as_const(m_fieldValues))
        ExtractWords(fieldValue(line), words, false);
    ExtractWords(typeCaption(m_owner.PrevApplName()), words, false);
    return words;
}

// ---- Indexing ------------------------------------------------------------------------

void TFullTextRetrieval::UpdateDocument(int DocID, bool IsNew) {
    // Everything below reads the current record, so the document must be found first; an unknown
    // DocID is passed over silently. With the indexing service only a row is posted, and IsNew
    // plays no part.
    if (!m_owner.LocateDocID(DocID))
        return;
    if (m_useIndexingService)
        PostIndexerEntry();
    else
        IndexCurrDocument(IsNew);
}

void TFullTextRetrieval::IndexCurrDocument(bool IsNew) {
    const auto settings = config();
    FtiWordList words;
    AddFieldWords(words);
    const QString fileName = m_owner.CurrentFileName();
    bool fileRead = false;
    // Mode 3 adds the file's properties to the field words, mode 2 the properties and the file's
    // text; in other modes the fields alone are indexed.
    if (settings->CreateMode == 3) {
        if (!IsExcludedFile(fileName))
            AddOlePropertyWords(fileName, words);
        fileRead = true;
    } else if (settings->CreateMode == 2) {
        // In mode 2 an excluded file still gives its properties, but fileRead stays false, so no
        // file time is queued for it.
        AddOlePropertyWords(fileName, words);
        if (!IsExcludedFile(fileName)) {
            // The type's command may leave the file's words in its cache.
            auto* archive = qobject_cast<TVxArchive*>(&m_owner);
            const VxField* applName = m_owner.QueryDoc()->FindField(QStringLiteral("APPLNAME"));
            if (archive && archive->OnExecuteCommand && archive->ApplDatabase() && applName) {
                const QString command = archive->ApplDatabase()->GetExecEventCmdName(
                    applName->AsString(), QStringLiteral("OnFtiReadFile"));
                if (!command.isEmpty())
                    archive->OnExecuteCommand(archive, command);
            }
            // Looked for only after the command has run, since the command may have just written
            // the cache. A cache found here replaces reading the document file.
            if (QFileInfo::exists(toNativePath(GetFtiCacheFileName(fileName))))
                ReadFtiCacheFile(fileName, words);
            else
                ReadDocFileWords(fileName, words);
            fileRead = true;
        }
    }
    // The words are queued ahead of the file time, so the time follows the words it vouches for.
    queueWords(m_owner.CurrentDocID(), IsNew, words);
    if (fileRead)
        SetFtiUpdate(fileName);
}

// For document 7 with the words "a" and "b" this queues a removal of all words, add "a" and add
// "b"; for a new document only the two adds. An existing document without words still gets the
// removal, so its old words do not linger.
void TFullTextRetrieval::queueWords(int DocID, bool IsNew, const FtiWordList& Words) {
    std::vector<TUpdateFtiItem> items;
    const QStringList list = Words.words();
    items.reserve(list.size() + 1);
    const quint8 isNew = IsNew ? 1 : 0;
    // The old words go first, so that the document keeps only the new ones.
    if (!IsNew)
        items.push_back({DocID, isNew, ftoRemoveAllWords, QString()});
    for (const QString& word : list)
        items.push_back({DocID, isNew, ftoAddWord, word});
    if (items.empty())
        return;
    m_queue.Add(std::move(items));
    StartUpdateThread();
}

// Compares the current record with m_fieldValues, the values from the start of the edit, and tells
// whether an update was called for. True does not mean that items were queued: a changed value may
// yield the same words.
bool TFullTextRetrieval::CheckUpdateCurrDocument() {
    const auto settings = config();
    if (settings->CreateMode == 0)
        return false;
    VxDataSet& query = *m_owner.QueryDoc();
    // Changed internal text needs the full indexing, because the comparison of field words below
    // does not read the document's text.
    if (settings->CreateMode == 2 && program().InternalTextModified &&
        m_owner.GetCurrDocType() == dctIntern && query.FindField(QStringLiteral("RTFTEXT"))) {
        UpdateDocument(m_owner.CurrentDocID(), false);
        return true;
    }
    for (const VxField* field : query.Fields()) {
        // The first differing field is enough, since UpdateCurrDocumentFields works on the whole
        // record.
        if (IsFullTextField(*field) &&
            field->AsString() != listValue(m_fieldValues, field->FieldName())) {
            UpdateCurrDocumentFields();
            return true;
        }
    }
    return false;
}

// Queues only the difference: from "angebot", "mueller" to "angebot", "rechnung" it removes
// "mueller" and adds "rechnung", while "angebot" is left alone.
void TFullTextRetrieval::UpdateCurrDocumentFields() {
    const FtiWordList oldWords = fieldValueWords();
    FtiWordList newWords;
    AddFieldWords(newWords);
    const int docId = m_owner.CurrentDocID();
    std::vector<TUpdateFtiItem> items;
    for (const QString& word : oldWords.words()) {
        if (!newWords.contains(word))
            items.push_back({docId, 0, ftoRemoveWord, word});
    }
    for (const QString& word : newWords.words()) {
        if (!oldWords.contains(word))
            items.push_back({docId, 0, ftoAddWord, word});
    }
    if (items.empty())
        return;
    m_queue.Add(std::move(items));
    StartUpdateThread();
}

void TFullTextRetrieval::UpdateCurrDocumentIfChanged() {
    // File times the thread has written meanwhile must be in the record before the comparison
    // below; otherwise a document just indexed could still look outdated and be indexed again.
    takeWrittenFtiUpdates();
    const QString fileName = m_owner.CurrentFileName();
    try {
        const int mode = config()->CreateMode;
        if ((mode != 2 && mode != 3) || IsExcludedFile(fileName) ||
            !QFileInfo(toNativePath(fileName)).isFile())
            return;
        const VxField* stamp = m_owner.QueryDoc()->FindField(QStringLiteral("FTIUPDATE"));
        // Equality, not "older than": a file replaced by an earlier copy is indexed again too.
        // Without an FTIUPDATE field there is nothing to compare, and the file counts as changed.
        if (stamp && stamp->AsDateTime() == fileTime(fileName))
            return;
        UpdateDocument(m_owner.CurrentDocID(), false);
    } catch (const EAbort&) {
        // An abort must reach the caller and end its walk, while other exceptions are logged so
        // that the next document gets its turn.
        throw;
    } catch (const Exception& error) {
        const QString text =
            QStringLiteral("Fehler bei Indexierung der Datei \"%1\"").arg(fileName);
        WriteErrorLog(text + QLatin1Char('\r') + error.message());
        if (m_owner.OnShowHintPopup)
            m_owner.OnShowHintPopup(&m_owner, text);
    }
}

// Not written here: a program that dies before the update thread has written
// the words would leave FTIUPDATE saying the file was read, and the repair
// would never index the document again.
void TFullTextRetrieval::SetFtiUpdate(const QString& FileName) {
    const VxField* stamp = m_owner.QueryDoc()->FindField(QStringLiteral("FTIUPDATE"));
    if (!stamp || !QFileInfo(toNativePath(FileName)).isFile())
        return;
    const QDateTime time = fileTime(FileName);
    if (stamp->AsDateTime() == time)
        return;
    // The item's word holds the table name here, which lets takeWrittenFtiUpdates pass over times
    // that belong to another document table.
    m_queue.Add({m_owner.CurrentDocID(), 0, ftoSetFtiUpdate, m_owner.DocTableName(), time});
    StartUpdateThread();
}

// ---- The indexing service's queue -------------------------------------------------------

void TFullTextRetrieval::PostIndexerEntry() {
    // A database error is logged and goes no further, so the caller carries on; InsertIndexerEntry
    // leaves such errors to its caller.
    const int docId = m_owner.CurrentDocID();
    try {
        m_owner.Connection()->execute(
            QStringLiteral("INSERT INTO INDEXER (DOCID,OPERATION,POSTDATE) VALUES (?,?,?)"),
            {docId, 1, QDateTime::currentDateTime()});
    } catch (const EDatabaseError&) {
        WriteErrorLog(QStringLiteral("Volltextindex: DocID %1 konnte nicht in Tabelle INDEXER "
                                     "eingetragen werden.")
                          .arg(docId));
    }
}

void TFullTextRetrieval::InsertIndexerEntry(int DocID, int Operation, int ErrorCount,
                                            const QDateTime& PostDate, const QString& FileName) {
    m_owner.Connection()->execute(
        QStringLiteral("INSERT INTO INDEXER (DOCID,OPERATION,POSTDATE,ERRORCOUNT,FILENAME) "
                       "VALUES (?,?,?,?,?)"),
        {DocID, Operation, PostDate, ErrorCount, FileName});
}

// ---- The update thread ---------------------------------------------------------------

void TFullTextRetrieval::StartUpdateThread() {
    // Callers may call this after each batch: with a thread known, or while disabled, nothing
    // happens and the items stay in the queue. Without a connection they stay there as well.
    if (m_thread || m_disableCount.load() > 0)
        return;
    const std::shared_ptr<DbConnection> connection = m_owner.Connection();
    if (!connection)
        return;
    auto* thread = new TUpdateFtiThread(*this, connection);
    // The number tells a late signal from a current one. If thread 4 was already cleared away and
    // thread 5 runs, the signal of thread 4 finds 5 and is ignored instead of ending the wrong
    // thread.
    const quint64 serial = ++m_threadSerial;
    // Connected before the start: a short run may end before StartAndConnect
    // returns. A thread that waitForThread has seen end is gone when its
    // signal comes.
    connect(thread, &QThread::finished, this, [this, serial] {
        if (m_thread && m_threadSerial == serial)
            UpdateThreadTerminate();
    });
    m_thread = thread;
    try {
        thread->StartAndConnect();
    } catch (...) {
        // Left set, the pointer would refer to a deleted thread and block each later start.
        m_thread = nullptr;
        delete thread;
        throw;
    }
}

// Needs a non-null m_thread, which callers check. The pointer is cleared first, because
// StartUpdateThread below does nothing while it is set.
void TFullTextRetrieval::UpdateThreadTerminate() {
    TUpdateFtiThread* thread = m_thread;
    m_thread = nullptr;
    // The finished signal is sent shortly before the thread has really ended, and a QThread must
    // not be destroyed while it still runs.
    thread->wait();
    delete thread;
    // Items queued after the thread found the queue empty, and before it
    // ended, would otherwise wait for the next change.
    if (m_disableCount.load() > 0 || m_queue.IsEmpty())
        return;
    // This also runs from a signal handler, and exceptions must not pass through Qt's event loop.
    try {
        StartUpdateThread();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFullTextRetrieval.UpdateThreadTerminate: ") +
                      error.message());
    }
}

void TFullTextRetrieval::ReportUpdateInfo(int AMax, int APos) {
    if (AMax != 0 && m_pendingReports.load() >= kMaxPendingReports)
        return;
    // Counted before the call is posted, so the matching decrement cannot come first. As the call
    // is bound to this object, Qt drops it if the object is destroyed before.
    ++m_pendingReports;
    QMetaObject::invokeMethod(
        this,
        [this, AMax, APos] {
            --m_pendingReports;
            if (m_owner.OnUpdateFtiThreadInfo)
                m_owner.OnUpdateFtiThreadInfo(&m_owner, AMax, APos);
        },
        Qt::QueuedConnection);
}

void TFullTextRetrieval::NoteFtiUpdateWritten(const TUpdateFtiItem& Item) {
    {
        // The flag turns many written items into one posted call: the first item posts it, and
        // those that follow before the list is taken only join the list.
        const std::lock_guard lock(m_writtenMutex);
        m_writtenFtiUpdates.push_back(Item);
        if (std::exchange(m_takeWrittenPosted, true))
            return; // the main thread has been asked already
    }
    QMetaObject::invokeMethod(
        this, [this] { takeWrittenFtiUpdates(); }, Qt::QueuedConnection);
}

// The cached records show what the update thread wrote, as if it had been
// posted here.
void TFullTextRetrieval::takeWrittenFtiUpdates() {
    std::vector<TUpdateFtiItem> written;
    {
        // The list is swapped out so that the lock is not held while records are updated. The flag
        // is reset under the same lock: an item added afterwards posts a new call instead of
        // waiting unnoticed.
        const std::lock_guard lock(m_writtenMutex);
        written.swap(m_writtenFtiUpdates);
        m_takeWrittenPosted = false;
    }
    VxDataSet* query = m_owner.QueryDoc();
    // Without an open query the items are dropped; they are already written, and only the cached
    // records would have needed them.
    if (written.empty() || !query || !query->Active())
        return;
    for (const TUpdateFtiItem& item : written) {
        if (item.Word.compare(m_owner.DocTableName(), Qt::CaseInsensitive) == 0)
            query->TakeStoredValue({item.DocID}, QStringLiteral("FTIUPDATE"), item.FileTime);
    }
}

// True leaves the count raised, and the caller owes one EnableUpdateThread; false has taken it
// back already. The count rises before the wait, so that clearing away the old thread does not
// start a new one.
bool TFullTextRetrieval::DisableUpdateThread() {
    ++m_disableCount;
    waitForThread(kDisableWaitRounds);
    if (!m_thread)
        return true;
    WriteErrorLog(QStringLiteral("TFullTextRetrieval.DisableUpdateThread: timeout"));
    --m_disableCount;
    return false;
}

// Sleeps and handles events (the thread's reports, message boxes and its end)
// while a thread is known, at most Rounds times.
void TFullTextRetrieval::waitForThread(int Rounds) {
    for (int round = 0; m_thread && round < Rounds; ++round) {
        QThread::msleep(kDisableWaitMs);
        QCoreApplication::processEvents();
        // m_thread is tested again because the events just handled may have cleared the thread
        // away.
        if (m_thread && m_thread->isFinished())
            UpdateThreadTerminate();
    }
}

void TFullTextRetrieval::EnableUpdateThread() {
    // A call without a matching disable is ignored, so the count cannot go negative here. After
    // two disables, only the second enable reaches zero and starts the thread for waiting items.
    if (m_disableCount.load() <= 0)
        return;
    if (--m_disableCount == 0 && !m_queue.IsEmpty())
        StartUpdateThread();
}

void TFullTextRetrieval::FinishUpdates() {
    // The thread needs the lock that a post batch holds between its commits.
    if (const std::shared_ptr<DbConnection> connection = m_owner.Connection();
        connection && !connection->isClosed() && connection->inPostBatch())
        connection->commitPostBatch();
    // Goes on until the queue is empty and no thread is left. It stops earlier when threads are
    // disabled, a start fails or there is no connection; for a running thread there is no time
    // limit.
    for (;;) {
        if (!m_thread) {
            if (m_disableCount.load() > 0 || m_queue.IsEmpty())
                break;
            try {
                StartUpdateThread();
            } catch (const Exception& error) {
                WriteErrorLog(QStringLiteral("TFullTextRetrieval.FinishUpdates: ") +
                              error.message());
                break;
            }
            if (!m_thread)
                break;
        }
        // Short waits with events in between, because the thread may depend on this one to show
        // its message boxes.
        if (m_thread->wait(20))
            UpdateThreadTerminate();
        else
            QCoreApplication::processEvents();
    }
    // Takes the written file times now instead of leaving them to a posted call that has not run
    // yet.
    takeWrittenFtiUpdates();
    // Items are left only when the loop stopped early. They are counted in the log and then
    // discarded, not kept for a later thread.
    if (const qsizetype left = m_queue.Count()) {
        WriteErrorLog(
            QStringLiteral("Volltextindex: %1 Einträge wurden nicht geschrieben.").arg(left));
        m_queue.Clear();
    }
}
