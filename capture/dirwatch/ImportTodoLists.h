#pragma once

#include <mutex>

#include "capture/dirwatch/ImportTodoList.h"

#include <QHash>
#include <QList>

#include <deque>
#include <list>
#include <memory>

// The insides that TImportTodoList shares with its worker; nothing outside
// the two uses them.

// The to-do entries in order with a hash of their file names, so that an
// entry is found without a walk through the list (a mass drop of files would
// otherwise cost a quadratic number of comparisons).
class TodoEntries {
public:
    using Entry = std::unique_ptr<TImportTodoListObject>;

    // The first entry of the file, null when none.
    TImportTodoListObject* find(const QString& fileName) const;
    void append(Entry entry);
    Entry take(TImportTodoListObject* entry);
    Entry takeFirst();
    TImportTodoListObject* first() const;
    void rename(TImportTodoListObject* entry, const QString& fileName);
    int size() const { return static_cast<int>(m_entries.size()); }
    void clear();
    const std::list<Entry>& entries() const { return m_entries; }

private:
    using Position = std::list<Entry>::iterator;
    void forget(Position position);

    std::list<Entry> m_entries;
    QHash<QString, QList<Position>> m_byName;
};

struct ImportTodoLists {
    // FEventList: the raw events, and whether a worker still takes from them
    // (set by ExecuteThread, cleared by the worker when it finds the list
    // empty, both under eventLock, so an event added afterwards starts a new
    // worker).
    std::mutex eventLock;
    std::deque<std::unique_ptr<TImportTodoListObject>> events;
    bool workerTakes = false;

    // FTodoList
    mutable std::mutex todoLock;
    TodoEntries todo;

    // Lines of "dwtodolist.log" from several threads stay whole.
    std::mutex logLock;
};

// Appends one stamped line to the to-do log; an empty logFile writes nothing
// (developer mode is off). A failure only beeps.
void WriteTodoLog(ImportTodoLists& lists, const QString& logFile, const QString& text);
// The to-do log in force: empty outside developer mode. Main thread.
QString TodoLogFile();
