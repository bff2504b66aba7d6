/*
 * Opens, closes and reopens the main window's document archive and switches its type database,
 * calling the registered participants at each stage so that they can build up or release what
 * depends on it. An opening closes the current archive first, converts an old one on the way, and
 * calls the participants both before and after the document query's controls come back. The index
 * thread or a participant can refuse a close before anything is closed. Both databases are reached
 * through the data module; the session itself keeps the participant list, the opening flag and the
 * last file test.
 */
#include "mainwindow/session/ArchiveSession.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/session/SessionParticipant.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

// The wait cursor and the document query's controls come back, and the
// opening flag goes down, however opening ends.
class OpeningGuard {
public:
    // Raises only the flag. The cursor and the controls wait for begin(), so a cancelled question
    // or a refused close leaves them as they were. The query may be null.
    OpeningGuard(StatusDisplay& status, VxDataSet* query, bool& opening)
        : m_status(status)
        , m_query(query)
        , m_opening(opening) {
        m_opening = true;
    }
    void begin() {
        m_status.SetWaitCursor(true);
        if (m_query)
            m_query->DisableControls();
        m_controlsOff = true;
    }
    // Runs twice in a full opening, once by hand before the archive is shown and once from the
    // destructor; m_controlsOff lets only the first call through, so the one DisableControls()
    // meets exactly one EnableControls().
    void end() {
        if (!m_controlsOff)
            return;
        m_controlsOff = false;
        if (m_query)
            m_query->EnableControls();
        m_status.SetWaitCursor(false);
    }
    ~OpeningGuard() {
        end();
        m_opening = false;
    }
    OpeningGuard(const OpeningGuard&) = delete;
    OpeningGuard& operator=(const OpeningGuard&) = delete;

private:
    StatusDisplay& m_status;
    VxDataSet* m_query;
    bool& m_opening;
    bool m_controlsOff = false;
};

} // namespace

// The window owns the session through Qt's parent link. Each recent list puts its menu at the end
// of File, so the order of the two constructions is the order of the menus.
ArchiveSession::ArchiveSession(QWidget& Window, TDModul& DataModule, StatusDisplay& Status,
                               QMenu& File)
    : QObject(&Window)
    , m_window(Window)
    , m_dm(DataModule)
    , m_status(Status) {
    setObjectName(QStringLiteral("ArchiveSession"));
    m_recentArchives = new RecentArchives(File);
    m_recentDocuments = new RecentDocuments(File);
    if (const auto config = program().Configuration())
        m_recentArchives->SetEntries(config->LastOpenedDBs);
    connect(m_recentArchives, &RecentArchives::EntryChosen, this,
            &ArchiveSession::MFileLastOpenedArchivesClick);
}

ArchiveSession::~ArchiveSession() = default;

TVxArchive& ArchiveSession::Archive() const {
    return *m_dm.DocArchive();
}

TApplDatabase& ArchiveSession::Types() const {
    return *m_dm.ApplDatabase();
}

// Only the address is kept, so a participant must be removed before it is destroyed.
void ArchiveSession::AddParticipant(SessionParticipant& Participant) {
    m_participants.push_back(&Participant);
}

void ArchiveSession::RemoveParticipant(SessionParticipant& Participant) {
    std::erase(m_participants, &Participant);
}

// Walks a copy of the list but calls only those still in the real one: a participant removed by an
// earlier step is skipped, and one added meanwhile waits for the next stage.
template <class Step> void ArchiveSession::eachParticipant(Step&& step) {
    // A participant may leave while others run (a window that goes).
    const std::vector<SessionParticipant*> participants = m_participants;
    for (SessionParticipant* participant : participants)
        if (std::find(m_participants.begin(), m_participants.end(), participant) !=
            m_participants.end())
            step(*participant);
}

// ---- Opening and closing

void ArchiveSession::OpenDocumentDatabase(const QString& FileName) {
    TVxArchive& archive = Archive();
    OpeningGuard guard(m_status, archive.QueryDoc(), m_archiveOpening);
    // A version-5 archive asks its questions first: until the user has named
    // the new archive, the open one stays open, also when the user cancels.
    const bool version5 = fileNamePart(toNativePath(FileName))
                              .compare(QStringLiteral("document.db"), Qt::CaseInsensitive) == 0;
    QString version5Target;
    if (version5) {
        version5Target = AskVersion5Target(FileName);
        if (version5Target.isEmpty() && archive.IsConnected())
            return;
    }
    if (archive.IsConnected() && !CloseDocumentDatabase())
        return;

    eachParticipant([](SessionParticipant& p) { p.ArchiveAboutToOpen(); });
    guard.begin();
    bool converted = false;
    try {
        archive.SetDatabaseName(FileName);
        if (version5) {
            // The participants hear ArchiveNotOpened before the converter runs, and a second time
            // if the opening then fails or no document query comes up, so they must bear the
            // repeated call.
            eachParticipant([](SessionParticipant& p) { p.ArchiveNotOpened(); });
            // The target can be empty here only when no archive was open, as the check above
            // returned otherwise; the converter is then left out.
            const QString newName = version5Target.isEmpty()
                                        ? QString()
                                        : RunVersion5Converter(FileName, version5Target);
            archive.SetDatabaseName(newName);
            converted = !newName.isEmpty();
        }
        archive.Open();
    } catch (const Exception&) {
        eachParticipant([](SessionParticipant& p) { p.ArchiveNotOpened(); });
        // Rethrown unchanged, so that callers can still tell an EAbort, which they pass over
        // quietly, from an error they report.
        throw;
    }
    // The name is read back from the archive because a conversion has replaced FileName by the new
    // archive's name.
    noteOpenedArchive(archive.DatabaseName());
    eachParticipant([](SessionParticipant& p) { p.ArchiveConnected(); });

    // This way out raises nothing, so a normal return does not prove that an archive is open.
    if (!archive.QueryDoc()->Active()) {
        archive.Close();
        eachParticipant([](SessionParticipant& p) { p.ArchiveNotOpened(); });
        return;
    }
    eachParticipant([](SessionParticipant& p) { p.ArchiveOpened(); });
    m_dm.RecordEntry().CreateLayouts(archive.GetLayoutFileName());
    guard.end();
    // Handlers run from here still see ArchiveOpening() true, since the guard lowers the flag at
    // the end of the function.
    QCoreApplication::processEvents();

    eachParticipant([](SessionParticipant& p) { p.ArchiveShown(); });
    if (const auto config = program().Configuration())
        config->LastOpenedDocDB = archive.DatabaseName();
    // The conversion recorded the archive's layout: it is read again.
    if (converted) {
        UpdateLayouts();
        ReopenDocumentDatabase();
    }
}

bool ArchiveSession::CloseDocumentDatabase() {
    TVxArchive& archive = Archive();
    if (archive.FtiThreadRunning()) {
        ShowFtiUpdateRunning();
        return false;
    }
    // Asked directly on the list and not through eachParticipant(), because the first false has to
    // end the function. The answers must therefore not add or remove participants.
    for (SessionParticipant* participant : m_participants)
        if (!participant->ArchiveMayClose())
            return false;
    try {
        eachParticipant([](SessionParticipant& p) { p.ArchiveClosing(); });
        archive.Close();
        archive.SetDatabaseName(QString());
        ClearLastOpenedDocuments();
        if (m_dm.RecordEntry().HasRecordEditor())
            m_dm.RecordEntry().DestroyLayouts();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Exception in TFormVxMain.CloseDocumentDatabase\r") +
                      error.message());
    }
    // Each call has its own try, so that one participant's error does not keep the later ones from
    // hearing that the archive has closed.
    eachParticipant([](SessionParticipant& p) {
        try {
            p.ArchiveClosed();
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("Exception in TFormVxMain.CloseDocumentDatabase\r") +
                          error.message());
        }
    });
    return true;
}

void ArchiveSession::ReopenDocumentDatabase() {
    // Copied before closing, because CloseDocumentDatabase() clears the archive's name.
    const QString name = Archive().DatabaseName();
    if (CloseDocumentDatabase())
        OpenDocumentDatabase(name);
}

void ArchiveSession::UpdateLayouts() {
    eachParticipant([](SessionParticipant& p) { p.UpdateLayouts(); });
    m_dm.RecordEntry().UpdateLayouts();
}

// ---- The type database

void ArchiveSession::OpenApplDatabase(const QString& FileName) {
    TApplDatabase& types = Types();
    const QString previous = types.IsConnected() ? types.DatabaseName() : QString();
    try {
        types.Close();
        types.SetDatabaseName(FileName);
        types.Open();
        if (const auto config = program().Configuration())
            config->LastOpenedApplDB = FileName;
    } catch (const Exception&) {
        // The first error is not passed on: the previous database comes back,
        // and only an error of that one reaches the caller.
        types.Close();
        types.SetDatabaseName(previous);
        if (!previous.isEmpty())
            types.Open();
    }
    // With a.apl open, a switch to b.apl gives true; if b.apl fails and a.apl comes back, it is
    // false, and the participants are told all the same.
    const bool changed = types.DatabaseName() != previous;
    eachParticipant([changed](SessionParticipant& p) { p.TypeDatabaseSwitched(changed); });
}

// ---- The recent lists

void ArchiveSession::noteOpenedArchive(const QString& DatabaseName) {
    // Only archives directly in the archive folder are listed, because an entry is a bare file
    // name that the click handler puts after that folder. An archive in a subfolder fails the
    // comparison and stays out.
    const QString folder = QFileInfo(toNativePath(DatabaseName)).absolutePath();
    const QString archiveFolder = QDir(toNativePath(ArchiveFolder())).absolutePath();
    if (folder.compare(archiveFolder, Qt::CaseInsensitive) == 0)
        AddLastOpenedArchive(fileNamePart(toNativePath(DatabaseName)));
}

void ArchiveSession::AddLastOpenedArchive(const QString& FileName) {
    m_recentArchives->Add(FileName);
}

void ArchiveSession::MFileLastOpenedArchivesClick(const QString& Name) {
    const QString fileName = toNativePath(ArchiveFolder()) + Name;
    if (!QFileInfo::exists(fileName)) {
        ShowFileNotFound(fileName);
        return;
    }
    if (!PostPendingEdit() || IndexUpdateRunning())
        return;
    try {
        OpenDocumentDatabase(fileName);
    } catch (const EAbort&) {
        // Refused and told already.
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

// The entry is built from the current record of the document query.
void ArchiveSession::AddLastOpenedDocument(int DOCID) {
    TVxArchive& archive = Archive();
    QString name;
    if (const VxField* field = archive.QueryDoc()->FindField(QStringLiteral("NAME")))
        name = field->AsString();
    if (name.isEmpty())
        name = QFileInfo(archive.CurrentFileName()).fileName();
    // RecentDocuments reads the number before the first colon back as the DOCID, so "17: Plan: B"
    // still gives 17.
    m_recentDocuments->Add(QString::number(DOCID) + QStringLiteral(": ") + name);
}

void ArchiveSession::ClearLastOpenedDocuments() {
    m_recentDocuments->Clear();
}

// ---- Ending the program

bool ArchiveSession::ProgramMayEnd() {
    TVxArchive& archive = Archive();
    archive.QueryDocBrowseMode(pcmPost);
    if (!archive.FtiThreadRunning())
        return true;
    ShowFtiUpdateRunning();
    return false;
}

namespace {

void logFailedClose(const QString& what) {
    WriteErrorLog(QStringLiteral("Exception beim Schließen des Haupt-Fenster: ") + what);
}

} // namespace

bool ArchiveSession::CloseAtProgramEnd() {
    if (const auto config = program().Configuration()) {
        config->LastOpenedDBs = m_recentArchives->Entries();
        RunClosingStep([&] {
            if (!config->WriteUserSettings())
                logFailedClose(QStringLiteral("Benutzereinstellungen konnten nicht gespeichert "
                                              "werden"));
        });
        RunClosingStep([&] {
            if (!config->WriteMachineSettings())
                logFailedClose(QStringLiteral("Rechnereinstellungen konnten nicht gespeichert "
                                              "werden"));
        });
    }
    // An archive whose index is being updated cannot close; the window stays.
    bool closed = true;
    // If closing raises, RunClosingStep() logs it and closed keeps its true, so an error does not
    // hold the window open; only a refusal does.
    RunClosingStep([&] { closed = !Archive().IsConnected() || CloseDocumentDatabase(); });
    return closed;
}

// Closes the connections directly, without the participants' calls; each has its own step, so a
// failing archive does not leave the type database open.
void ArchiveSession::SaveStateAtEnd() {
    RunClosingStep([this] { Archive().Close(); });
    RunClosingStep([this] { Types().Close(); });
}

// ---- Rules many actions share

bool ArchiveSession::PostPendingEdit() {
    TVxArchive& archive = Archive();
    const VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active())
        return true;
    return archive.QueryDocBrowseMode(pcmPost);
}

bool ArchiveSession::IndexUpdateRunning() {
    if (!Archive().FtiThreadRunning())
        return false;
    ShowFtiUpdateRunning();
    return true;
}

// The test of the current file runs on every idle update: its answer is kept
// for the current document until it changes.
bool ArchiveSession::CurrentFileExists() {
    const TVxArchive& archive = Archive();
    const VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    try {
        // The key joins DOCID and file name, as in "17|plan.pdf", so another document or a renamed
        // file is tested anew.
        const QString key =
            QString::number(archive.CurrentDocID()) + QLatin1Char('|') + archive.CurrentFileName();
        if (key != m_fileExistsKey) {
            m_fileExistsKey = key;
            m_fileExists = archive.CurrentFileExists();
        }
        return m_fileExists;
    } catch (const Exception&) {
        // The key was stored before the test, so it is cleared when the test raises. An empty key
        // matches no document, since a built one holds at least the bar, and the next call tests
        // again.
        m_fileExistsKey.clear();
        return false;
    }
}

bool ArchiveSession::ActDocNewUpdate() const {
    TVxArchive& archive = Archive();
    const VxDataSet* query = archive.QueryDoc();
    return query && query->Active() && archive.QueryDocBrowseMode(pcmNone) &&
           archive.DocTableSource() == dtsDocument;
}
