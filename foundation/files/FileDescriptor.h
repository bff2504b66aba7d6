#pragma once

#include <QByteArrayView>

#include <utility>

// A POSIX file descriptor that closes itself.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd) {
        close();
        m_fd = fd;
    }
    // Closes and reports the error of the close itself (network file systems
    // report failed writes only there).
    bool close();

private:
    int m_fd;
};

// Writes all bytes, going on after interrupted and partial writes. False when a
// write fails (errno tells why) or writes nothing.
bool writeAll(int fd, QByteArrayView bytes);
