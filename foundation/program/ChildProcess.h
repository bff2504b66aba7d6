#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Starts a program without a shell: the arguments reach it as they are. The
// child gets default signal handling and an empty signal mask; with a folder
// it starts there (this process never changes its own folder), and with
// ownSession it runs in a session of its own (no part of this program's
// terminal). Answers 0 and the child's id, or the errno of the failed start.
int spawnChild(const QString& program, const QStringList& arguments, const QString& folder,
               bool ownSession, pid_t& pid);
