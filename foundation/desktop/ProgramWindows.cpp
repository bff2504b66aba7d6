/*
 * Searches the running processes and the X11 top-level windows for a given program, title or
 * process id, and brings a program to the front or starts it. Each window search takes one
 * X11Session, walks its windows in order and stops at the first that passes the caller's test.
 * Programs are compared by file name alone, so equally named files in different folders count as
 * the same program.
 */
#include "foundation/desktop/ProgramWindows.h"

#include "platform/system/ProcessTable.h"
#include "foundation/program/ProgramStart.h"

#include <QHash>

#include <functional>

namespace {

// The first top-level window, in the system's order, that satisfies matches.
WindowHandle findTopLevelWindow(X11Session& session,
                                const std::function<bool(WindowHandle)>& matches) {
    const QList<WindowHandle> windows = session.topLevelWindows();
    for (const WindowHandle window : windows) {
        if (matches(window))
            return window;
    }
    return 0;
}

// A window is tied to its program through its process id, looked up in a table of process ids and
// program file names.
WindowHandle findWindowByExeName(X11Session& session, const QString& exeName) {
    const QString wanted = programFileName(exeName);
    if (wanted.isEmpty() || !session.isOpen())
        return 0;
    // One snapshot of the processes serves the whole search.
    QHash<qint64, QString> programOfProcess;
    for (const RunningProcess& process : runningProcesses())
        programOfProcess.insert(process.processId, programFileName(process.programFile));
    return findTopLevelWindow(session, [&](WindowHandle window) {
        if (!session.isVisible(window))
            return false;
        // A process missing from the snapshot, such as one started after it was taken, has no
        // entry, so its window is passed over.
        const auto program = programOfProcess.constFind(session.processId(window));
        return program != programOfProcess.constEnd() &&
               program->compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QString programFileName(const QString& path) {
    // lastIndexOf gives -1 for a missing separator, so a bare name is kept whole by mid(0). In
    // "C:\Tools/app.exe" the separators sit at 2 and 8, and mid(9) gives "app.exe".
    const qsizetype separator = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(separator + 1);
}

bool windowTitleMatches(const QString& windowTitle, const QString& searchTitle, bool listMode) {
    // Without this check an untitled window would equal an empty search title.
    if (windowTitle.isEmpty())
        return false;
    if (!listMode)
        return windowTitle.compare(searchTitle, Qt::CaseInsensitive) == 0;
    // The added dots allow whole entries only: in ".Rechner.Editor." the title "Editor" is found,
    // "Edit" is not. The list therefore needs its leading and trailing dot.
    return searchTitle.contains('.' + windowTitle + '.', Qt::CaseInsensitive);
}

WindowHandle FindWindowByExeName(const QString& exeName) {
    X11Session session;
    return findWindowByExeName(session, exeName);
}

WindowHandle FindWindowByTitle(const QString& title, bool listMode) {
    X11Session session;
    return findTopLevelWindow(session, [&](WindowHandle window) {
        return windowTitleMatches(session.title(window), title, listMode);
    });
}

WindowHandle FindProcessWindow(qint64 processId) {
    if (processId < 0)
        return 0;
    X11Session session;
    return findTopLevelWindow(
        session, [&](WindowHandle window) { return session.processId(window) == processId; });
}

QString GetWindowTitle(WindowHandle window) {
    if (!window)
        return {};
    X11Session session;
    return session.title(window);
}

bool ActivateOrStartProgram(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    X11Session session;
    const WindowHandle window = findWindowByExeName(session, fileName);
    // Once a window exists its activation decides the result; a failure does not start the program
    // a second time.
    if (window)
        return session.activate(window);
    return ShellExecuteFile(QStringLiteral("open"), fileName, QString(), SW_SHOWNORMAL, false);
}

void ListRunningPrograms(QStringList& list) {
    // Earlier contents are dropped; a program running as several processes is listed once for
    // each.
    list.clear();
    for (const RunningProcess& process : runningProcesses())
        list.append(process.programFile);
}

bool IsProgramRunning(const QString& path) {
    const QString wanted = programFileName(path);
    if (wanted.isEmpty())
        return false;
    for (const RunningProcess& process : runningProcesses()) {
        if (programFileName(process.programFile).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
