#include "foundation/program/AppExec.h"

#include "foundation/files/FolderAccess.h"
#include "foundation/program/ChildProcess.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MimeApps.h"
#include "platform/core/NativePath.h"
#include "platform/core/WindowsErrors.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

struct ErrorTextEntry {
    int errNo;
    const char* text; // UTF-8
};

// The texts of the start failures, by Windows code; 2 and 3 go on with the name.
constexpr ErrorTextEntry errorTexts[] = {
    {-1, "No execution"},
    {0, "Ungenügender Speicher, Anwendung defekt oder nicht vorhanden"},
    {2, "Anwendung nicht vorhanden: "},
    {3, "Verzeichnis der Anwendung nicht vorhanden: "},
    {5, "Es wurde versucht auf nicht verbundene Anwendung zuzugreifen oder Netzwerkrechte nicht "
        "ausreichend"},
    {6, "Library required separate data segments for each task"},
    {8, "Unzureichender Speicher für die Anwendung"},
    {10, "Falsche Windows-Version"},
    {11, "Anwendung defekt. Keine Windows-Anwendung oder Fehler in der EXE-Datei"},
    {12, "Anwendung ist keine Windows-Anwendung"},
    {13, "Anwendung ist eine MS-DOS 4.0-Anwendung"},
    {14, "Type of executable file was unknown"},
    {15, "Attempt was made to load a real-mode application (developed for an earlier version of "
         "Windows)"},
    {16, "Attempt to load second instance of an executable containing multiple data segments not "
         "marked read-only"},
    {19, "Attempt was made to load a compressed executable file. The file must be decompressed "
         "before it can be loaded"},
    {20, "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
         "application was corrupt"},
    {21, "Application requires 32-bit extensions"},
};

constexpr int firstUnknownError = 32;

int exitCodeOf(int status) {
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int waitForExitCode(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return exitCodeOf(status);
}

// The path the child tries, for telling a missing program from a missing folder.
QString pathAsChildSeesIt(const QString& program, const QString& folder) {
    if (folder.isEmpty() || !program.contains(u'/') || program.startsWith(u'/'))
        return program;
    return folder + u'/' + program;
}

// A name quoted as a whole loses its quotes; no other quote is touched.
QString withoutEnclosingQuotes(const QString& name) {
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name;
}

// An application that document types name by its desktop file id starts as
// its entry says, the parameters in place of the entry's document field code.
// An id whose entry is not installed stays the program, which then is missing.
void useDesktopEntry(QString& program, QStringList& arguments) {
    if (!isDesktopFileId(program))
        return;
    const QStringList command = desktopEntryCommand(findDesktopFile(program), arguments);
    if (command.isEmpty())
        return;
    program = command.first();
    arguments = command.mid(1);
}

} // namespace

QString AppExecErrorText(int errNo, const QString& exeName) {
    if (errNo >= firstUnknownError)
        return QStringLiteral("Unbekannter Fehler beim Ausführen der Anwendung");
    for (const ErrorTextEntry& entry : errorTexts) {
        if (entry.errNo != errNo)
            continue;
        const QString text = QString::fromUtf8(entry.text);
        return errNo == ERROR_FILE_NOT_FOUND || errNo == ERROR_PATH_NOT_FOUND ? text + exeName
                                                                              : text;
    }
    return {};
}

int appExecErrorFromErrno(int errnoValue, const QString& program) {
    switch (errnoValue) {
    case ENOENT:
        return windowsErrorFromErrno(ENOENT, program);
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC:
    case ELIBBAD:
        return ERROR_BAD_FORMAT;
    default:
        return windowsErrorFromErrno(errnoValue);
    }
}

TAppExec::TAppExec(QObject* owner)
    : QObject(owner) {}

void TAppExec::SetExePath(const QString& path) {
    m_exePath = withoutTrailingSeparator(path);
}

void TAppExec::Execute() {
    QString folder;
    if (ChangeDir && !m_exePath.isEmpty()) {
        folder = toNativePath(m_exePath);
        const int error = folderAccessError(folder);
        if (error != ERROR_SUCCESS)
            throw EAppExecChDir(windowsErrorMessage(error).trimmed());
    }

    QString program = toNativePath(withoutEnclosingQuotes(ExeName));
    QStringList arguments = ExeParams;
    useDesktopEntry(program, arguments);

    ProcessInformation = TAppExecProcess();
    pid_t pid = 0;
    const int startError =
        program.isEmpty() ? ENOENT : spawnChild(program, arguments, folder, true, pid);
    if (startError != 0) {
        // No name names no folder either: the program is missing, not its folder.
        m_errNo = program.isEmpty()
                      ? ERROR_FILE_NOT_FOUND
                      : appExecErrorFromErrno(startError, pathAsChildSeesIt(program, folder));
        const QString text = ErrorText();
        throw EAppExecWinExec(text.isEmpty() ? windowsErrorMessage(m_errNo).trimmed() : text);
    }

    auto ended = std::make_shared<std::promise<int>>();
    ProcessInformation.processId = pid;
    ProcessInformation.exitCode = ended->get_future().share();
    if (Wait) {
        ended->set_value(waitForExitCode(pid));
        m_errNo = 0;
        return;
    }
    // Nobody waits for it here, so a thread collects it when it ends.
    std::thread([pid, ended] { ended->set_value(waitForExitCode(pid)); }).detach();
}

void TAppExec::Clear() {
    m_errNo = -1;
    ExeName.clear();
    m_exePath.clear();
    ExeParams.clear();
}

QString TAppExec::ErrorText() const {
    return AppExecErrorText(m_errNo, ExeName);
}
