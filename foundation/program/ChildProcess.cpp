/*
 * Starts a child through posix_spawnp, with the start folder and signal state handed over as spawn
 * settings, so this process changes neither for itself. The argument bytes, the file actions and
 * the attributes are built first and must live until the spawn call returns.
 */
#include "foundation/program/ChildProcess.h"

#include <QFile>

#include <csignal>
#include <spawn.h>
#include <vector>

extern char** environ;

namespace {

// Holds the spawn attributes of a child: default signal handling, an empty
// mask and, when asked, a session of its own.
class SpawnAttributes {
public:
    explicit SpawnAttributes(bool ownSession) {
        posix_spawnattr_init(&m_attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        // Ignored signals would stay ignored in the new program, so each one is reset to its
        // default, except SIGKILL and SIGSTOP, whose handling cannot be changed.
        sigfillset(&signals);
        sigdelset(&signals, SIGKILL);
        sigdelset(&signals, SIGSTOP);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (ownSession)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&m_attributes, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

} // namespace

int spawnChild(const QString& program, const QStringList& arguments, const QString& folder,
               bool ownSession, pid_t& pid) {
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    // These pointers only borrow the bytes in storage, which must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    // The null ends the list; the spawn call gets no count.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray encodedFolder = QFile::encodeName(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, encodedFolder.constData());

    const SpawnAttributes attributes(ownSession);
    // The error number is the return value itself; errno is not the place to look.
    const int result =
        posix_spawnp(&pid, argv[0], &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}
