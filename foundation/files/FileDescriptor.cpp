/*
 * Closes descriptors and writes whole buffers with plain POSIX calls.
 */
#include "foundation/files/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

bool FileDescriptor::close() {
    // Emptying m_fd first makes a second close, such as the destructor's, a successful no-op.
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0;
}

bool writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}
