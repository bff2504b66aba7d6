#pragma once

#include "platform/core/Exception.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <future>

// Failures of TAppExec; callers catch EAppExec. message() is the text to show.
class EAppExec : public Exception {
public:
    using Exception::Exception;
};

// The program's folder could not be entered; nothing was started.
class EAppExecChDir : public EAppExec {
public:
    using EAppExec::EAppExec;
};

// The program could not be started; TAppExec::ErrNo tells why.
class EAppExecWinExec : public EAppExec {
public:
    using EAppExec::EAppExec;
};

// The show command asked of the new program's window. The desktop decides how
// windows appear here, so it is kept and not acted on.
enum TAppExecWindowState { wsNormal = 1, wsMinimized = 2, wsMaximized = 3 };

// The program started last.
struct TAppExecProcess {
    qint64 processId = 0; // 0 when none was started
    // Ready when the program has ended, with its exit code (128 + the signal
    // when a signal ended it). Callers that did not wait can wait on it: the
    // program is collected by the component either way, so that it never
    // lingers as a zombie.
    std::shared_future<int> exitCode;
};

// Starts another program with a parameter list, in a folder of its own and,
// when asked, waiting until it ends.
//
// ExeName is the program itself; when the whole name is in double quotes (as
// callers wrote names with blanks), the quotes are removed, and nothing else.
// Each entry of ExeParams is exactly one argument, passed unchanged: no quotes
// removed, nothing split, an empty entry an empty argument. So a value with
// blanks or quotes can neither add nor split arguments. Callers holding one
// command-line text split it themselves (splitCommandLine). No shell, no limit
// of length. A program named with a "/" in it is found from the program's
// folder, one without it on PATH.
class TAppExec : public QObject {
    Q_OBJECT
public:
    explicit TAppExec(QObject* owner = nullptr);

    QString ExeName;
    QStringList ExeParams;
    TAppExecWindowState WindowState = wsNormal;
    bool Wait = false;
    // Start the program in ExePath (this program's own folder never changes).
    bool ChangeDir = true;
    TAppExecProcess ProcessInformation;

    QString ExePath() const { return m_exePath; }
    // Kept without a trailing "\" or "/", except for a root ("\", "/", "C:\").
    void SetExePath(const QString& path);

    // -1 before any run, the Windows error code after a failed start, 0 after
    // a run that was waited for.
    int ErrNo() const { return m_errNo; }

    // Raises EAppExecChDir when ExePath cannot be entered, EAppExecWinExec when
    // the program cannot start.
    void Execute();
    // ErrNo back to -1; ExeName, ExePath and ExeParams emptied.
    void Clear();
    // The text of the current ErrNo.
    QString ErrorText() const;

private:
    QString m_exePath;
    int m_errNo = -1;
};

// The text TAppExec::ErrorText gives for an error number, naming exeName where
// the text names the program; empty for a number without a text.
QString AppExecErrorText(int errNo, const QString& exeName);

// The error number of a failed start from its errno, on the codes of
// AppExecErrorText. program is the path the start tried, as the child sees it.
int appExecErrorFromErrno(int errnoValue, const QString& program);
