// The other process of the lock tests: takes a lock on a file, says "locked" on
// its standard output and keeps the lock until its standard input closes.
// Usage: LockHolder flock|posix|ofd|posix-read <file>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool takeRecordLock(int fd, int command, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, command, &lock) == 0;
}

bool takeLock(int fd, const char* kind) {
    if (std::strcmp(kind, "flock") == 0)
        return flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (std::strcmp(kind, "posix") == 0)
        return takeRecordLock(fd, F_SETLK, F_WRLCK);
    if (std::strcmp(kind, "posix-read") == 0)
        return takeRecordLock(fd, F_SETLK, F_RDLCK);
    if (std::strcmp(kind, "ofd") == 0)
        return takeRecordLock(fd, F_OFD_SETLK, F_WRLCK);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const int fd = open(argv[2], O_RDWR);
    if (fd < 0 || !takeLock(fd, argv[1]))
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
