#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>

#include <functional>

// Opening files and starting programs. No command line passes through a shell:
// a command line written the Windows way is split into the program's arguments
// by splitCommandLine, and programs start with posix_spawn in this program's
// current folder and environment.

// Show commands of a new program's window, as stored settings and callers give
// them. The desktop decides how windows appear here, so they are accepted and
// not acted on.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

// The arguments of a command line by the Windows rules: blanks and tabs separate,
// double quotes group and are dropped, "" within quotes is a literal quote,
// 2n backslashes before a quote give n backslashes (and the quote groups),
// 2n+1 give n backslashes and a literal quote; other backslashes stay.
QStringList splitCommandLine(const QString& commandLine);

// One argument written for a command line that splitCommandLine reads back as
// exactly that argument: unchanged when it is not empty and holds no blank, tab
// or double quote; else in double quotes, each " as \" and each run of
// backslashes doubled before a " or the closing quote.
QString quoteCommandLineArgument(const QString& argument);

// Performs verb on a file, as the desktop shell would:
//   "open" (or empty)  a program file starts with params split into its
//                      arguments, and so does an application named by its
//                      desktop file id ("org.gnome.Evince.desktop"), as its
//                      entry's Exec line says (desktopEntryCommand, MimeApps.h);
//                      a document (or folder) opens with xdg-open, or,
//                      when params are given, with its default program followed
//                      by the file and the params; it fails (ERROR_GEN_FAILURE)
//                      when the desktop has no default application for its type
//                      (MimeApps.h); a web or mail address opens with xdg-open;
//   "print"            lp prints PDF, PostScript, plain text and image files;
//                      other types fail (ERROR_GEN_FAILURE: no program for them);
//   "printto"          the same on the printer named first in params;
//   any other verb     the program registered for the verb (FindProgramForVerb).
// True when the program started. Otherwise the last error is set and, with
// showError, an error box shows its text. showCmd is accepted and not acted on.
bool ShellExecuteFile(const QString& verb, const QString& fileName, const QString& params,
                      int showCmd, bool showError);

// How ShellExecuteFile starts programs: detached, without a shell; answers 0 when
// the program started, else the errno. Tests install their own; an empty
// function goes back to the real one.
using ProgramLauncher = std::function<int(const QString& program, const QStringList& arguments)>;
void setProgramLauncher(ProgramLauncher launcher);

// The program started by StartProcess.
struct ProcessInfo {
    qint64 processId = 0; // 0 when none was started
    bool ended = false;   // it was waited for and has ended
};

// The failure of StartProcess: "Fehler "<code>" beim Ausführen von "<command line>"".
class EStartProcess : public Exception {
public:
    EStartProcess(int errorCode, const QString& commandLine);
    int errorCode() const { return m_errorCode; } // the Windows error code
    const QString& commandLine() const { return m_commandLine; }

private:
    int m_errorCode;
    QString m_commandLine;
};

// The command line that StartProcess reports: program, in double quotes when it
// holds a blank and no double quote, then a blank and params when there are any.
QString startProcessCommandLine(const QString& program, const QString& params);

// Starts program (its name without quotes, looked up on PATH when it has no
// "/") with the arguments split from params, in this program's current folder,
// whatever the length of the command line. With wait the call returns when the
// program has ended; a program that is not waited for is reaped when it ends.
// Raises EStartProcess when the program cannot start.
void StartProcess(const QString& program, const QString& params, int showWindow, bool wait,
                  ProcessInfo& processInfo);
