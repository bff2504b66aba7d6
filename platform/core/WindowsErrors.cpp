/*
 * Translates errno values into Windows error numbers, keeps one such number per thread as the last
 * error, and turns numbers into German message texts. An errno goes through the first table to a
 * code; where the path is known, a look at the disk tells a missing folder from a missing file.
 * The message function finds the text of a code in the second table. The setters that start from
 * errno read it themselves, so they must run directly after the failed call, before anything else
 * can change it.
 */
#include "platform/core/WindowsErrors.h"

#include <QFileInfo>

#include <cerrno>

namespace {

// Thread-local, so a failure in one thread does not overwrite the code another is about to read. A
// stored code stays until the next SetLastError on that thread; a later success does not clear it
// by itself.
thread_local int t_lastError = ERROR_SUCCESS;

// The search takes the first row whose errnoValue matches, so a second row for the same value
// would have no effect. Names that share a number, such as EAGAIN and EWOULDBLOCK on Linux, need
// only one row.
struct ErrnoCode {
    int errnoValue;
    int code;
};

// Several errno values share a code where Windows knows only the broader failure.
constexpr ErrnoCode errnoCodes[] = {
    {EPERM, ERROR_ACCESS_DENIED},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ESRCH, ERROR_INVALID_PARAMETER},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EIO, ERROR_IO_DEVICE},
    {ENXIO, ERROR_NOT_READY},
    {E2BIG, ERROR_FILENAME_EXCED_RANGE},
    {ENOEXEC, ERROR_BAD_EXE_FORMAT},
    {EBADF, ERROR_INVALID_HANDLE},
    {ECHILD, ERROR_WAIT_NO_CHILDREN},
    {EAGAIN, ERROR_NO_SYSTEM_RESOURCES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EACCES, ERROR_ACCESS_DENIED},
    {EFAULT, ERROR_NOACCESS},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENODEV, ERROR_NOT_READY},
    {ENOTDIR, ERROR_DIRECTORY},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ENOSPC, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK},
    {EROFS, ERROR_WRITE_PROTECT},
    {EMLINK, ERROR_TOO_MANY_LINKS},
    {EPIPE, ERROR_BROKEN_PIPE},
    {EDEADLK, ERROR_POSSIBLE_DEADLOCK},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOLCK, ERROR_NO_SYSTEM_RESOURCES},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EILSEQ, ERROR_INVALID_NAME},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {ENETDOWN, ERROR_BAD_NETPATH},
    {ENETUNREACH, ERROR_BAD_NETPATH},
    {EHOSTDOWN, ERROR_BAD_NETPATH},
    {EHOSTUNREACH, ERROR_BAD_NETPATH},
    {ENETRESET, ERROR_NETNAME_DELETED},
    {ECONNRESET, ERROR_NETNAME_DELETED},
    {ENOTCONN, ERROR_NETNAME_DELETED},
    {ESTALE, ERROR_NETNAME_DELETED},
    {ECONNREFUSED, ERROR_CONNECTION_REFUSED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {EDQUOT, ERROR_DISK_FULL},
};

struct CodeText {
    int code;
    const char* text; // UTF-8, without the line end
};

// Every code that the errno functions here can return has a row, also ERROR_GEN_FAILURE,
// ERROR_PATH_NOT_FOUND and ERROR_LOCK_VIOLATION, which do not come from errnoCodes. A new target
// code in errnoCodes needs a row here too, or its message is empty.
constexpr CodeText codeTexts[] = {
    {ERROR_SUCCESS, "Der Vorgang wurde ohne Fehler ausgeführt."},
    {ERROR_INVALID_FUNCTION, "Diese Funktion ist hier nicht erlaubt."},
    {ERROR_FILE_NOT_FOUND, "Die Datei wurde nicht gefunden."},
    {ERROR_PATH_NOT_FOUND, "Der Pfad wurde nicht gefunden."},
    {ERROR_TOO_MANY_OPEN_FILES, "Es sind zu viele Dateien gleichzeitig geöffnet."},
    {ERROR_ACCESS_DENIED, "Der Zugriff wurde verweigert."},
    {ERROR_INVALID_HANDLE, "Die Kennung des Objekts ist ungültig."},
    {ERROR_NOT_ENOUGH_MEMORY, "Für diesen Vorgang reicht der Arbeitsspeicher nicht aus."},
    {ERROR_BAD_ENVIRONMENT, "Die Umgebung ist fehlerhaft."},
    {ERROR_BAD_FORMAT, "Das Programm hat ein ungültiges Format."},
    {ERROR_INVALID_ACCESS, "Die Zugriffsart ist ungültig."},
    {ERROR_INVALID_DATA, "Die Daten sind ungültig."},
    {ERROR_OUTOFMEMORY, "Der Speicher reicht für diesen Vorgang nicht aus."},
    {ERROR_INVALID_DRIVE, "Das Laufwerk wurde nicht gefunden."},
    {ERROR_CURRENT_DIRECTORY, "Das aktuelle Verzeichnis kann nicht entfernt werden."},
    {ERROR_NOT_SAME_DEVICE, "Die Datei kann nicht auf ein anderes Laufwerk verschoben werden."},
    {ERROR_NO_MORE_FILES, "Es sind keine weiteren Dateien vorhanden."},
    {ERROR_WRITE_PROTECT, "Das Medium ist schreibgeschützt."},
    {ERROR_BAD_UNIT, "Das Gerät wurde nicht gefunden."},
    {ERROR_NOT_READY, "Das Gerät ist nicht bereit."},
    {ERROR_SEEK, "Die Position in der Datei kann nicht angesteuert werden."},
    {ERROR_WRITE_FAULT, "Das Gerät kann nicht beschrieben werden."},
    {ERROR_READ_FAULT, "Vom Gerät kann nicht gelesen werden."},
    {ERROR_GEN_FAILURE,
     "Der Vorgang kann nicht ausgeführt werden: Es steht kein passendes Programm oder Gerät "
     "zur Verfügung."},
    {ERROR_SHARING_VIOLATION, "Die Datei wird gerade von einem anderen Programm verwendet."},
    {ERROR_LOCK_VIOLATION, "Ein anderes Programm hat einen Teil der Datei gesperrt."},
    {ERROR_HANDLE_EOF, "Das Ende der Datei wurde erreicht."},
    {ERROR_NOT_SUPPORTED, "Diese Anforderung wird nicht unterstützt."},
    {ERROR_BAD_NETPATH, "Der Netzwerkpfad ist nicht erreichbar."},
    {ERROR_NETNAME_DELETED, "Die Verbindung zur Netzwerkfreigabe ist abgebrochen."},
    {ERROR_FILE_EXISTS, "Die Datei ist bereits vorhanden."},
    {ERROR_INVALID_PARAMETER, "Ein Parameter ist ungültig."},
    {ERROR_BROKEN_PIPE, "Die Gegenseite hat die Verbindung beendet."},
    {ERROR_DISK_FULL, "Auf dem Datenträger ist nicht genug Platz."},
    {ERROR_INVALID_NAME, "Der Datei-, Verzeichnis- oder Laufwerksname ist ungültig."},
    {ERROR_WAIT_NO_CHILDREN, "Es gibt keinen Kindprozess, auf den gewartet werden kann."},
    {ERROR_DIR_NOT_EMPTY, "Das Verzeichnis ist nicht leer."},
    {ERROR_BAD_PATHNAME, "Der Pfad ist ungültig."},
    {ERROR_ALREADY_EXISTS, "Das Objekt ist bereits vorhanden."},
    {ERROR_BAD_EXE_FORMAT, "Die Datei ist kein ausführbares Programm."},
    {ERROR_FILENAME_EXCED_RANGE, "Der Dateiname oder die Befehlszeile ist zu lang."},
    {ERROR_FILE_TOO_LARGE, "Die Datei ist zu groß."},
    {ERROR_DIRECTORY, "Der Name ist kein Verzeichnis."},
    {ERROR_OPERATION_ABORTED, "Der Vorgang wurde abgebrochen."},
    {ERROR_NOACCESS, "Auf den Speicherbereich kann nicht zugegriffen werden."},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "Der Dienst hat nicht rechtzeitig geantwortet."},
    {ERROR_SERVICE_ALREADY_RUNNING, "Der Dienst läuft bereits."},
    {ERROR_SERVICE_DISABLED, "Der Dienst ist deaktiviert."},
    {ERROR_SERVICE_DOES_NOT_EXIST, "Der Dienst ist nicht eingerichtet."},
    {ERROR_SERVICE_NOT_ACTIVE, "Der Dienst läuft nicht."},
    {ERROR_SERVICE_EXISTS, "Der Dienst ist bereits eingerichtet."},
    {ERROR_IO_DEVICE, "Beim Lesen oder Schreiben ist ein Gerätefehler aufgetreten."},
    {ERROR_POSSIBLE_DEADLOCK, "Der Vorgang würde zu einer gegenseitigen Blockade führen."},
    {ERROR_TOO_MANY_LINKS, "Die Datei hat zu viele Verknüpfungen."},
    {ERROR_CANCELLED, "Der Vorgang wurde vom Benutzer abgebrochen."},
    {ERROR_CONNECTION_REFUSED, "Die Gegenstelle hat die Verbindung abgelehnt."},
    {ERROR_NO_SYSTEM_RESOURCES, "Die Systemressourcen reichen nicht aus."},
    {ERROR_TIMEOUT, "Die Wartezeit ist abgelaufen."},
    {ERROR_CANT_RESOLVE_FILENAME, "Der Dateiname kann nicht aufgelöst werden."},
};

// True when every folder above the path exists and is a folder.
bool foldersOfPathExist(const QString& path) {
    const QFileInfo info(path);
    // One check of the nearest folder covers the whole chain, since it can only be reached through
    // existing folders: for /a/b/c.txt, isDir on /a/b is false when /a is missing and also when
    // /a/b is a file. A relative path is completed from the current directory first.
    const QFileInfo folder(info.absolutePath());
    return folder.isDir();
}

} // namespace

int windowsErrorFromErrno(int errnoValue) {
    // Zero has no row in the table and would otherwise end as ERROR_GEN_FAILURE.
    if (errnoValue == 0)
        return ERROR_SUCCESS;
    for (const ErrnoCode& entry : errnoCodes) {
        if (entry.errnoValue == errnoValue)
            return entry.code;
    }
    // Not ERROR_SUCCESS: a failure whose errno has no row must still read as a failure.
    return ERROR_GEN_FAILURE;
}

int windowsErrorFromErrno(int errnoValue, const QString& path) {
    // The disk is looked at only for these two values, and after the failure, so the answer
    // reflects the folders as they are now. ENOENT on /a/b.txt gives 3 when /a is missing and 2
    // when it exists; ENOTDIR with all folders in place falls through to the table and gives
    // ERROR_DIRECTORY (267).
    if ((errnoValue == ENOENT || errnoValue == ENOTDIR) && !foldersOfPathExist(path))
        return ERROR_PATH_NOT_FOUND;
    return windowsErrorFromErrno(errnoValue);
}

// Does not test the path itself, only the folders above it. The caller must already know that it
// is missing, as an existing file would also give ERROR_FILE_NOT_FOUND.
int windowsErrorForMissingPath(const QString& path) {
    return foldersOfPathExist(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

int windowsErrorFromLockErrno(int errnoValue) {
    // POSIX lets fcntl report a conflicting lock as either EACCES or EAGAIN. The general table
    // would give ERROR_ACCESS_DENIED and ERROR_NO_SYSTEM_RESOURCES for them, so they are caught
    // before it.
    if (errnoValue == EAGAIN || errnoValue == EACCES || errnoValue == EWOULDBLOCK)
        return ERROR_LOCK_VIOLATION;
    return windowsErrorFromErrno(errnoValue);
}

int GetLastError() {
    return t_lastError;
}

void SetLastError(int code) {
    t_lastError = code;
}

void setLastErrorFromErrno() {
    SetLastError(windowsErrorFromErrno(errno));
}

void setLastErrorFromErrno(const QString& path) {
    const int errnoValue = errno; // QFileInfo below may change it
    SetLastError(windowsErrorFromErrno(errnoValue, path));
}

QString windowsErrorMessage(int code) {
    for (const CodeText& entry : codeTexts) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text) + QStringLiteral("\r\n");
    }
    // Without a line end, so callers can recognise an unknown code with isEmpty().
    return {};
}
