#include "foundation/program/ProgramStart.h"

#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ChildProcess.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/settings/RegTool.h"
#include "foundation/shell/ShellTypes.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MimeApps.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/core/WindowsErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// What the shell answers for a started program: anything above 32.
constexpr int shellExecuteStarted = 42;

// The types that CUPS prints without a program of their own.
const char* const directlyPrintedTypes[] = {
    "application/pdf",
    "application/postscript",
    "text/plain",
    "image/png",
    "image/jpeg",
    "image/gif",
    "image/tiff",
    "image/bmp",
    "image/x-portable-anymap",
    "image/x-portable-bitmap",
    "image/x-portable-graymap",
    "image/x-portable-pixmap",
};

ProgramLauncher& installedLauncher() {
    static ProgramLauncher launcher;
    return launcher;
}

void waitForEnd(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// A child that nobody waits for is collected when it ends, so that it leaves no zombie.
void reapWhenEnded(pid_t pid) {
    std::thread([pid] { waitForEnd(pid); }).detach();
}

int startDetached(const QString& program, const QStringList& arguments) {
    pid_t pid = 0;
    const int error = spawnChild(program, arguments, QString(), true, pid);
    if (error == 0)
        reapWhenEnded(pid);
    return error;
}

// Told in the main thread: the desktop's opener ended with an error.
void tellOpenFailure(const QString& target, int exitCode) {
    const QString text = QStringLiteral("\"%1\" konnte nicht geöffnet werden: Der Desktop hat "
                                        "kein Programm dafür gestartet (xdg-open endete mit "
                                        "dem Code %2).")
                             .arg(target)
                             .arg(exitCode);
    WriteErrorLog(QStringLiteral("Öffnen: ") + text);
    MessageDlg(text, mtError, mbOK);
}

// xdg-open answers only by how it ends, often long after the start was
// reported: it ends with an error when no program of the desktop takes the
// target (3: none found, 4: the start failed), which is told then.
int startDesktopOpener(const QString& target) {
    pid_t pid = 0;
    const int error = spawnChild(QStringLiteral("xdg-open"), {target}, QString(), true, pid);
    if (error != 0)
        return error;
    std::thread([pid, target] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [target, code] { tellOpenFailure(target, code); }, Qt::QueuedConnection);
    }).detach();
    return 0;
}

int launch(const QString& program, const QStringList& arguments) {
    const ProgramLauncher& launcher = installedLauncher();
    return launcher ? launcher(program, arguments) : startDetached(program, arguments);
}

// A program of ours or of the system: its start failing is the file's failure.
int launchProgram(const QString& program, const QStringList& arguments) {
    const int error = launch(program, arguments);
    return error == 0 ? shellExecuteStarted : windowsErrorFromErrno(error, program);
}

// A desktop tool that does the work for a type (xdg-open, lp); when it is not
// there, no program serves the file.
int launchTool(const QString& tool, const QStringList& arguments) {
    const bool watched = tool == QLatin1String("xdg-open") && !installedLauncher();
    const int error = watched ? startDesktopOpener(arguments.value(0)) : launch(tool, arguments);
    if (error == 0)
        return shellExecuteStarted;
    return error == ENOENT ? ERROR_GEN_FAILURE : windowsErrorFromErrno(error);
}

bool isAddress(const QString& fileName) {
    const QUrl url(fileName, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file");
}

bool isProgramFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return type.inherits(QStringLiteral("application/x-executable")) ||
           type.inherits(QStringLiteral("application/x-sharedlib"));
}

bool printsDirectly(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const char* printed : directlyPrintedTypes) {
        if (type.inherits(QLatin1String(printed)))
            return true;
    }
    return false;
}

// A program named without a folder, found as the shell finds it (App Paths, PATH).
QString programByName(const QString& name) {
    if (name.contains('/'))
        return {};
    const QString program = GetAppPath(name);
    return isProgramFile(program) ? program : QString();
}

// An application that document types name by its desktop file id starts as
// its entry says, the parameters in place of the entry's document field code.
int launchDesktopEntry(const QString& desktopFile, const QString& params) {
    const QStringList command = desktopEntryCommand(desktopFile, splitCommandLine(params));
    if (command.isEmpty())
        return ERROR_GEN_FAILURE;
    return launchProgram(command.first(), command.mid(1));
}

int openFile(const QString& path, const QString& params) {
    if (isProgramFile(path))
        return launchProgram(path, splitCommandLine(params));
    if (!QFileInfo::exists(path)) {
        const QString desktopFile = isDesktopFileId(path) ? findDesktopFile(path) : QString();
        if (!desktopFile.isEmpty())
            return launchDesktopEntry(desktopFile, params);
        const QString program = programByName(path);
        if (!program.isEmpty())
            return launchProgram(program, splitCommandLine(params));
        return windowsErrorForMissingPath(path);
    }
    if (!params.isEmpty()) {
        const QString program = FindProgramForVerb(path, QStringLiteral("open"));
        if (!program.isEmpty())
            return launchProgram(program, QStringList{path} + splitCommandLine(params));
    }
    // xdg-open runs detached and nobody reads how it ended, so a type without a
    // default application has to fail here, as it does on the other platform.
    if (defaultApplicationId(mimeTypeOfFile(path).name()).isEmpty())
        return ERROR_GEN_FAILURE;
    // xdg-open takes one file and nothing else, so params cannot go with it.
    return launchTool(QStringLiteral("xdg-open"), {path});
}

int printFile(const QString& path, const QString& printer) {
    if (!QFileInfo::exists(path))
        return windowsErrorForMissingPath(path);
    if (!printsDirectly(path))
        return ERROR_GEN_FAILURE;
    const QString file = QFileInfo(path).absoluteFilePath(); // never taken for an option
    if (printer.isEmpty())
        return launchTool(QStringLiteral("lp"), {file});
    return launchTool(QStringLiteral("lp"), {QStringLiteral("-d"), printer, file});
}

int performVerb(const QString& verb, const QString& fileName, const QString& params) {
    const QString lowerVerb = verb.isEmpty() ? QStringLiteral("open") : verb.toLower();
    if (isAddress(fileName)) {
        if (lowerVerb != QLatin1String("open"))
            return ERROR_GEN_FAILURE;
        return launchTool(QStringLiteral("xdg-open"), {fileName});
    }
    const QString path = toNativePath(fileName);
    if (lowerVerb == QLatin1String("open"))
        return openFile(path, params);
    if (lowerVerb == QLatin1String("print"))
        return printFile(path, QString());
    if (lowerVerb == QLatin1String("printto"))
        return printFile(path, splitCommandLine(params).value(0));
    if (!QFileInfo::exists(path))
        return windowsErrorForMissingPath(path);
    const QString program = FindProgramForVerb(path, lowerVerb);
    if (program.isEmpty())
        return ERROR_GEN_FAILURE;
    return launchProgram(program, QStringList{path} + splitCommandLine(params));
}

QString startProcessErrorText(int errorCode, const QString& commandLine) {
    return QStringLiteral("Fehler \"%1\" beim Ausführen von \"%2\"")
        .arg(errorCode)
        .arg(commandLine);
}

} // namespace

QStringList splitCommandLine(const QString& commandLine) {
    QStringList parts;
    QString part;
    bool inPart = false;
    bool inQuotes = false;
    const qsizetype length = commandLine.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = commandLine.at(i);
        if (c == '\\') {
            qsizetype slashes = 0;
            while (i < length && commandLine.at(i) == '\\') {
                ++slashes;
                ++i;
            }
            const bool beforeQuote = i < length && commandLine.at(i) == '"';
            part += QString(beforeQuote ? slashes / 2 : slashes, '\\');
            if (beforeQuote && slashes % 2 == 1) {
                part += '"';
                ++i;
            }
            inPart = true;
            continue;
        }
        if (c == '"') {
            if (inQuotes && i + 1 < length && commandLine.at(i + 1) == '"') {
                part += '"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            inPart = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inPart)
                parts << part;
            part.clear();
            inPart = false;
        } else {
            part += c;
            inPart = true;
        }
        ++i;
    }
    if (inPart)
        parts << part;
    return parts;
}

QString quoteCommandLineArgument(const QString& argument) {
    const bool plain = !argument.isEmpty() && !argument.contains(u' ') &&
                       !argument.contains(u'\t') && !argument.contains(u'"');
    if (plain)
        return argument;
    QString quoted(u'"');
    qsizetype slashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and
        // one more makes the quote a literal one.
        if (c == u'"')
            quoted += QString(slashes * 2 + 1, u'\\') + u'"';
        else
            quoted += QString(slashes, u'\\') + c;
        slashes = 0;
    }
    quoted += QString(slashes * 2, u'\\') + u'"';
    return quoted;
}

bool ShellExecuteFile(const QString& verb, const QString& fileName, const QString& params,
                      int showCmd, bool showError) {
    Q_UNUSED(showCmd)
    const int result = performVerb(verb, fileName, params);
    if (result > 32)
        return true;
    SetLastError(result);
    const QString text = SystemErrorText(result);
    if (showError && !text.isEmpty())
        MessageDlg(text.trimmed(), mtError, mbOK);
    return false;
}

void setProgramLauncher(ProgramLauncher launcher) {
    installedLauncher() = std::move(launcher);
}

EStartProcess::EStartProcess(int errorCode, const QString& commandLine)
    : Exception(startProcessErrorText(errorCode, commandLine))
    , m_errorCode(errorCode)
    , m_commandLine(commandLine) {}

QString startProcessCommandLine(const QString& program, const QString& params) {
    QString commandLine = program;
    if (program.contains(' ') && !program.contains('"'))
        commandLine = '"' + program + '"';
    if (!params.isEmpty())
        commandLine += ' ' + params;
    return commandLine;
}

void StartProcess(const QString& program, const QString& params, int showWindow, bool wait,
                  ProcessInfo& processInfo) {
    Q_UNUSED(showWindow)
    processInfo = ProcessInfo();
    const QString executable = QString(program).remove('"');
    pid_t pid = 0;
    // The working folder is this program's own, inherited; it is never changed here.
    const int error = spawnChild(executable, splitCommandLine(params), QString(), !wait, pid);
    if (error != 0)
        throw EStartProcess(windowsErrorFromErrno(error, executable),
                            startProcessCommandLine(program, params));
    processInfo.processId = pid;
    if (wait) {
        waitForEnd(pid);
        processInfo.ended = true;
    } else {
        reapWhenEnded(pid);
    }
}
