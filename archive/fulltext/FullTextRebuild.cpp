// Indexing whole searches and rebuilding the index.

#include "archive/ArchiveSchema.h"
#include "archive/CustomDocDatabase.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Queued items beyond which the indexing of many documents waits for the
// update thread: the words of a large archive would not fit in memory.
constexpr qsizetype kMaxQueuedItems = 200000;

// The bar of a progress window, stepped on from where it stands.
struct ProgressSteps {
    ProgressReporter& reporter;
    int value = 0;
    void step(int count = 1) { reporter.setValue(value += count); }
};

// Keeps the document query's controls still and shows the hourglass while
// the query runs through its records.
class QueryWalk {
public:
    explicit QueryWalk(VxDataSet& query)
        : m_query(query) {
        // Paired with EnableControls in the destructor, so an early return or an exception in the
        // walk also brings the controls back.
        m_query.DisableControls();
    }
    ~QueryWalk() { m_query.EnableControls(); }
    // A copy would enable the controls a second time for one DisableControls.
    QueryWalk(const QueryWalk&) = delete;
    QueryWalk& operator=(const QueryWalk&) = delete;

private:
    VxDataSet& m_query;
    BusyCursor m_busy;
};

// Walks the records the owner's query holds at this moment, so the caller chooses table and
// selection first. False means cancelled; items queued until then stay in the queue.
bool indexAll(TFullTextRetrieval& index, ProgressSteps& progress) {
    TCustomDocDatabase& owner = index.Owner();
    VxDataSet& query = *owner.QueryDoc();
    const QueryWalk walk(query);
    const int count = query.RecordCount();
    int number = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        progress.reporter.setText(owner.DocTableName() + QStringLiteral(": ") +
                                  QStringLiteral("%1 von %2").arg(++number).arg(count));
        // IsNew is true, so no removal of old words is queued ahead of the new ones; the index is
        // expected to hold none for the document.
        index.UpdateDocument(owner.CurrentDocID(), true);
        progress.step();
        QCoreApplication::processEvents();
        // The limit is checked between documents, so one document can push the queue past it. The
        // wait also ends when no update thread is running, since then nothing would shorten the
        // queue. Events are handled so that the thread's reports and its end get through.
        while (index.Queue().Count() > kMaxQueuedItems && index.UpdateThreadRunning()) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
        if (progress.reporter.cancelled()) {
            WriteErrorLog(QStringLiteral("Abbruch (Gesamtindex wird erstellt)"));
            return false;
        }
    }
    return true;
}

} // namespace

bool TFullTextRetrieval::IndexAllDocuments(ProgressReporter& Progress) {
    ProgressSteps steps{Progress};
    return indexAll(*this, steps);
}

void TFullTextRetrieval::UpdateChangedDocuments(ProgressReporter* Progress) {
    VxDataSet& query = *m_owner.QueryDoc();
    const QueryWalk walk(query);
    int value = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        // An ordinary indexing failure of one document is logged in there and the walk goes on; an
        // EAbort leaves the loop.
        UpdateCurrDocumentIfChanged();
        if (Progress)
            Progress->setValue(++value);
        QCoreApplication::processEvents();
    }
}

// Drops the tables, creates them anew and indexes the documents again. False comes back when the
// update thread was still running and nothing was touched; a cancelled rebuild is told by the
// message box and returns true.
bool TFullTextRetrieval::RebuildIndex() {
    if (UpdateThreadRunning()) {
        ShowFtiUpdateRunning();
        return false;
    }
    auto* archive = qobject_cast<TVxArchive*>(&m_owner);
    // The 35 covers the fixed steps: 5 + 5 + 5 for the dropped tables, 1 for FTIWORDID, 6 + 3 for
    // the new tables and 10 for selecting, which an archive with both document tables takes as 5 +
    // 5.
    const std::unique_ptr<ProgressReporter> reporter =
        userInterface().beginProgress(QStringLiteral("Gesamtindex wird erstellt..."),
                                      m_owner.DocumentCount() + m_owner.DocArchCount() + 35, true);
    ProgressSteps progress{*reporter};
    reporter->setText(QStringLiteral("lösche Tabellen..."));
    m_owner.DropTable(QStringLiteral("FTIWORD"));
    progress.step(5);
    m_owner.DropTable(QStringLiteral("FTIWID"));
    progress.step(5);
    if (m_owner.TableExists(QStringLiteral("INDEXER")))
        m_owner.DropTable(QStringLiteral("INDEXER"));
    progress.step(5);
    WriteErrorLog(QStringLiteral("Volltextindex wird gelöscht und neu aufgebaut (Mode %1)")
                      .arg(config()->CreateMode));
    reporter->setText(QStringLiteral("FTIWORDID = 1..."));
    m_owner.SetNextID(QStringLiteral("FTIWORDID"), 1);
    progress.step();
    reporter->setText(QStringLiteral("Erstelle Tabelle..."));
    try {
        CreateFtiTables(m_owner);
        progress.step(6);
        if (archive)
            CreateIndexerTable(m_owner);
        progress.step(3);
    } catch (const EDatabaseError& error) {
        WriteErrorLog(QStringLiteral("Fehler beim Erstellen der Tabelle \"FTIWORD,FTIWID\".:\r") +
                      error.message());
    }
    bool complete = true;
    if (archive) {
        // The walks below switch the archive between its tables, so the source in use is kept here
        // and set again, after a cancelled walk too.
        const TDocTableSource shown = archive->DocTableSource();
        if (archive->TableExists(QStringLiteral("DOCARCH"))) {
            archive->SetDocTableSource(dtsDocArchive);
            archive->SelectAllDocuments();
            progress.step(5);
            complete = indexAll(*this, progress);
        }
        // A cancel during the DOCARCH walk skips the second table as well.
        if (complete) {
            archive->SetDocTableSource(dtsDocument);
            archive->SelectAllDocuments();
            progress.step(5);
            complete = indexAll(*this, progress);
        }
        archive->SetDocTableSource(shown);
    } else {
        m_owner.SelectAllDocuments();
        progress.step(10);
        complete = indexAll(*this, progress);
    }
    if (!complete) {
        MessageDlg(QStringLiteral("** Abbruch, der Index ist unvollständig **"), mtWarning, mbOK,
                   9);
    }
    return true;
}
