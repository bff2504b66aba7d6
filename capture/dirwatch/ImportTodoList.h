#pragma once

#include "platform/data/DbConnection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TImportTodoListThread;
struct ImportTodoLists;

// Event kinds of file events and to-do entries.
enum TImportEventKind : int {
    ieNone = 0,     // handed over, not observed
    ieCreated = 1,  // "erstellt"
    ieDeleted = 2,  // "gelöscht"
    ieModified = 3, // "geändert"
    ieRenamed = 4,  // "umbenannt"
};

// The German word of an event kind; empty for 0 and unknown kinds.
QString DirWatchEventName(int Kind);

// One file event or to-do entry.
class TImportTodoListObject {
public:
    TImportTodoListObject(int Kind, int SourceKind, const QString& FileName,
                          const QString& OldFileName = QString())
        : EventKind(Kind)
        , ImportSource(SourceKind)
        , FileName(FileName)
        , OldFileName(OldFileName) {}

    int EventKind = ieNone;
    int ImportSource = 0; // 6 SendTo or macro, 7 scanner, 8 fax, 9 watched folder
    QString FileName;     // full path
    QString OldFileName;  // renames only
    int DocCount = 0;     // archive documents found for the file
    qint64 FirstDocId = -1;
    QString DocIds; // comma-separated

    // The event word padded to 9 characters, ": " and the file, for renames
    // ", umbenannt von: " and the old name.
    QString GetDisplayText() const;
};

// What an event E does to the to-do entry T of the same file.
enum class TodoMerge {
    ReplaceEntry, // T goes, E takes its place at the end (E is done)
    DropBoth,     // the file vanished before it was imported
    EntryDeleted, // T becomes a deletion; E goes
    DropEvent,    // T covers the file already
    RenameEntry,  // T takes E's file name; E goes
    AddFurther,   // E is added as a further entry (E is done)
    JudgeEvent,   // E is judged on its own
};
TodoMerge MergeTodoEvent(int EventKind, int EntryKind);

// How a renamed file (kind 4) is judged before any look-up.
enum class RenameJudgement {
    Ordinary,   // the extension stayed and the old name is no "~" file: dropped
    ReSavedOld, // last access more than 7200 s after creation: dropped
    LookUp,     // asked of the archive; without a document it is a new file
};
// SecondsCreatedToAccessed: from the file's creation to its last access, none
// when its dates cannot be read.
RenameJudgement JudgeRenamedFile(const QString& FileName, const QString& OldFileName,
                                 std::optional<qint64> SecondsCreatedToAccessed);

// The import to-do list: raw file events (FEventList) that a worker thread
// merges into the entries the main window imports (FTodoList). Both lists
// have their own lock and are never locked together; entries of one file
// are found through a hash of its name (names compare with case, as paths do
// here). The list, its worker and its log are safe to use from any thread
// except where a member says "main thread".
//
// A running worker shares the lists, so destroying the list while it still
// runs frees nothing under it: the worker is asked to end, waited for up to
// 1000 ms, and otherwise ends on its own.
class TImportTodoList : public QObject {
    Q_OBJECT
public:
    explicit TImportTodoList(QObject* parent = nullptr);
    ~TImportTodoList() override;

    // The connection settings of the archive, asked in the main thread when a
    // worker starts; the worker opens a connection of its own with them.
    // None: no archive is open, and no file counts as archived.
    std::function<std::optional<ConnectionSettings>()> OnArchiveConnection;
    // Called in the list's thread after a worker ended with entries waiting
    // (the main window's WM_APP 101).
    std::function<void()> OnTodoListReady;
    // Test hook: called by the worker after it has taken its last event and
    // before it ends.
    std::function<void()> OnWorkerEnding;

    // Appends an event and, unless updates are held, starts the worker (from
    // another thread: soon, in the list's thread). The index in the event list.
    int AddEvent(int Kind, int SourceKind, const QString& FileName,
                 const QString& OldFileName = QString());
    // Main thread: hold the worker back while a batch is added.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount.load() > 0; }

    // Starts a worker unless one still takes events or none wait; called from
    // another thread, it does so soon in the list's thread.
    void ExecuteThread();
    bool ThreadRunning() const;
    // Main thread: the worker's end; forgets it.
    void ThreadTerminate(TImportTodoListThread* Worker);
    // Main thread: waits up to TimeoutMs for the worker to end.
    bool WaitForThread(int TimeoutMs);

    int GetCount() const;
    // The first entry (a copy unless Remove takes it off the list), null when
    // the list is empty; Count receives the number of entries seen.
    std::unique_ptr<TImportTodoListObject> GetFirstItem(bool Remove, int& Count);
    // Main thread: new entries (kind 1, source 9) for the names found by the
    // polling watcher in Folder, each unless an entry of the file exists or
    // DirWatchFileFilter refuses it.
    void W95AddStrings(const QStringList& Names, const QString& Folder);
    // Every entry's display text and CR LF; then the raw events when any wait.
    QString GetInfo() const;
    void Clear();
    // In developer mode, appends the user stamp, ": " and Text to
    // "dwtodolist.log" in the common files folder; a failure only beeps.
    void WriteLog(const QString& Text) const;

private:
    std::shared_ptr<ImportTodoLists> m_lists;
    QPointer<TImportTodoListThread> m_worker;
    std::atomic<int> m_updateCount{0};
};
