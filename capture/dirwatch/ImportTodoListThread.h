#pragma once

#include "capture/dirwatch/ImportTodoList.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DbConnection;
struct ImportTodoLists;

// The worker that merges raw events into the to-do list: it takes the events
// one by one, merges each with the entry of its file (MergeTodoEvent), judges
// what is left (created files already archived and ordinary renames go), and
// adds the rest. It looks files up on a connection of its own, opened in its
// thread with the archive's settings (an SQLite file in WAL mode with a busy
// time-out, or a MariaDB session of its own), so it never shares the main
// thread's connection. A look-up that fails puts its event back first in the
// event list and ends the worker; the next event starts a new one.
class TImportTodoListThread : public QThread {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<ImportTodoLists> Lists;
        std::optional<ConnectionSettings> Archive; // none: nothing is archived
        std::function<void()> OnWorkerEnding;      // test hook
        QString LogFile;                           // empty outside developer mode
    };
    explicit TImportTodoListThread(Setup setup, QObject* parent = nullptr);
    ~TImportTodoListThread() override;

    // Read after the thread ended (wait() or finished): its last write orders
    // all the worker did before whatever the reader does next (freeing it).
    bool Running() const { return m_running.load(std::memory_order_acquire); }

Q_SIGNALS:
    // Entries wait when the worker ends (the main window's WM_APP 101).
    void TodoListReady();

protected:
    void run() override;

private:
    void log(const QString& text);
    std::unique_ptr<TImportTodoListObject> tryGetFirstEvent(int timeoutMs);
    // The next event; none after the worker marked itself as ended under the
    // event list's lock.
    std::unique_ptr<TImportTodoListObject> nextEventOrEnd();
    void putBack(std::unique_ptr<TImportTodoListObject> event);
    void mergeEvent(std::unique_ptr<TImportTodoListObject> event);
    // Merges with the entry of the file; false when the event is done.
    bool mergeWithEntry(std::unique_ptr<TImportTodoListObject>& event);
    // False when the event is to be dropped.
    bool judge(TImportTodoListObject& event);
    // Notes the archive's documents of the file in the event; their number.
    int lookUp(TImportTodoListObject& event);
    void addEntry(std::unique_ptr<TImportTodoListObject> event);
    void endTaking();

    Setup m_setup;
    std::shared_ptr<DbConnection> m_db; // the worker's own, opened at its first look-up
    int m_notedCount = 0;
    std::atomic<bool> m_running{false};
};
