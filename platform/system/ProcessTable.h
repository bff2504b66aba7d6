#pragma once

#include <QList>
#include <QString>

// The running processes, read from /proc.
struct RunningProcess {
    qint64 processId = 0;
    QString programFile; // full path of the program file the process runs
};

// One snapshot of the processes whose program file can be read: the own user's
// processes, and every process for root. Kernel threads have no program file and
// are left out; a program file that was replaced or removed keeps its old path.
QList<RunningProcess> runningProcesses();
