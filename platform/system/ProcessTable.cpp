/*
 * Lists processes by walking the numbered folders of /proc and resolving each one's exe link. A
 * process that ends during the walk, or whose link cannot be read, is left out without an error.
 */
#include "platform/system/ProcessTable.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <unistd.h>

namespace {

QString programFileOf(const QByteArray& pid) {
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + pid + "/exe";
    // readlink writes no terminating null, so the length bounds the text below. A result that
    // fills the buffer may be cut off and is dropped.
    const ssize_t length = readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length >= ssize_t(sizeof target))
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(length)));
    // The kernel marks a program file that was removed or replaced while running.
    static const QString deletedMark = QStringLiteral(" (deleted)");
    if (path.endsWith(deletedMark))
        path.chop(deletedMark.size());
    return path;
}

} // namespace

QList<RunningProcess> runningProcesses() {
    QList<RunningProcess> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    // Entries such as "self" or "sys" are no numbers and are skipped.
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString program = programFileOf(entry.toLatin1());
        if (!program.isEmpty())
            processes.append({pid, program});
    }
    return processes;
}
