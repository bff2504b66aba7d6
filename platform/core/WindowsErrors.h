#pragma once

#include <QString>

// Windows error codes, the numbers that stored logs, error texts and callers of
// the process starter and shell helpers expect. They stand in for the system's
// last-error values: our helpers report an errno as one of these codes, and
// every errno becomes a code only through windowsErrorFromErrno.
constexpr int ERROR_SUCCESS = 0;
constexpr int ERROR_INVALID_FUNCTION = 1;
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_PATH_NOT_FOUND = 3;
constexpr int ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr int ERROR_ACCESS_DENIED = 5;
constexpr int ERROR_INVALID_HANDLE = 6;
constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr int ERROR_BAD_ENVIRONMENT = 10;
constexpr int ERROR_BAD_FORMAT = 11;
constexpr int ERROR_INVALID_ACCESS = 12;
constexpr int ERROR_INVALID_DATA = 13;
constexpr int ERROR_OUTOFMEMORY = 14;
constexpr int ERROR_INVALID_DRIVE = 15;
constexpr int ERROR_CURRENT_DIRECTORY = 16;
constexpr int ERROR_NOT_SAME_DEVICE = 17;
constexpr int ERROR_NO_MORE_FILES = 18;
constexpr int ERROR_WRITE_PROTECT = 19;
constexpr int ERROR_BAD_UNIT = 20;
constexpr int ERROR_NOT_READY = 21;
constexpr int ERROR_SEEK = 25;
constexpr int ERROR_WRITE_FAULT = 29;
constexpr int ERROR_READ_FAULT = 30;
constexpr int ERROR_GEN_FAILURE = 31;
constexpr int ERROR_SHARING_VIOLATION = 32;
constexpr int ERROR_LOCK_VIOLATION = 33;
constexpr int ERROR_HANDLE_EOF = 38;
constexpr int ERROR_NOT_SUPPORTED = 50;
constexpr int ERROR_BAD_NETPATH = 53;
constexpr int ERROR_NETNAME_DELETED = 64;
constexpr int ERROR_FILE_EXISTS = 80;
constexpr int ERROR_INVALID_PARAMETER = 87;
constexpr int ERROR_BROKEN_PIPE = 109;
constexpr int ERROR_DISK_FULL = 112;
constexpr int ERROR_INVALID_NAME = 123;
constexpr int ERROR_WAIT_NO_CHILDREN = 128;
constexpr int ERROR_DIR_NOT_EMPTY = 145;
constexpr int ERROR_BAD_PATHNAME = 161;
constexpr int ERROR_ALREADY_EXISTS = 183;
constexpr int ERROR_BAD_EXE_FORMAT = 193;
constexpr int ERROR_FILENAME_EXCED_RANGE = 206;
constexpr int ERROR_FILE_TOO_LARGE = 223;
constexpr int ERROR_DIRECTORY = 267;
constexpr int ERROR_OPERATION_ABORTED = 995;
constexpr int ERROR_NOACCESS = 998;
constexpr int ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
constexpr int ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr int ERROR_SERVICE_DISABLED = 1058;
constexpr int ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr int ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr int ERROR_SERVICE_EXISTS = 1073;
constexpr int ERROR_IO_DEVICE = 1117;
constexpr int ERROR_POSSIBLE_DEADLOCK = 1131;
constexpr int ERROR_TOO_MANY_LINKS = 1142;
constexpr int ERROR_CANCELLED = 1223;
constexpr int ERROR_CONNECTION_REFUSED = 1225;
constexpr int ERROR_NO_SYSTEM_RESOURCES = 1450;
constexpr int ERROR_TIMEOUT = 1460;
constexpr int ERROR_CANT_RESOLVE_FILENAME = 1921;

// The Windows code of an errno value (0 for 0). ENOENT gives ERROR_FILE_NOT_FOUND;
// use the form with the path where a missing folder must be told apart. An errno
// without a counterpart gives ERROR_GEN_FAILURE.
int windowsErrorFromErrno(int errnoValue);

// The same for an errno from an operation on path: ENOENT and ENOTDIR become
// ERROR_PATH_NOT_FOUND when a folder of the path is missing or is no folder.
int windowsErrorFromErrno(int errnoValue, const QString& path);

// The code of a missing path: ERROR_PATH_NOT_FOUND when one of its folders is
// missing (or is a file), else ERROR_FILE_NOT_FOUND.
int windowsErrorForMissingPath(const QString& path);

// The code of a failed request for a lock (fcntl, flock): a lock that another
// holder keeps (EAGAIN, EACCES, EWOULDBLOCK) is ERROR_LOCK_VIOLATION.
int windowsErrorFromLockErrno(int errnoValue);

// The calling thread's last error, as the helpers of this project set it.
int GetLastError();
void SetLastError(int code);
// Sets the last error from the current errno (read before anything else runs).
void setLastErrorFromErrno();
void setLastErrorFromErrno(const QString& path);

// Our German message text of a Windows code: one line ending in "\r\n", as the
// system formats its messages; empty for a code without a text.
QString windowsErrorMessage(int code);
