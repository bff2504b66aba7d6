#pragma once

#include "foundation/files/Unzip.h"

#include <QString>
#include <QStringList>

class QProcess;

#include <chrono>

// The outside programs that turn documents into text (pdftotext, the office
// suite's headless converter) and how they are run: without a shell, with an
// argument list, and never longer than the time-out.

// Where the programs are looked for and how long a run may take. The
// defaults are the system's: PATH, and two minutes a run. Tests and tools
// change them before converting (from the main thread).
struct ConversionToolSettings {
    // Folders searched for a program after the program folder; empty: PATH.
    QStringList searchPath;
    std::chrono::milliseconds timeout{std::chrono::minutes(2)};
    // Limits set in every program before it starts (setrlimit): its address
    // space and its processor time. A program past either is ended by the
    // system and its conversion fails. 0: no limit.
    qint64 addressSpaceLimit = qint64(4) * 1024 * 1024 * 1024;
    std::chrono::seconds cpuTimeLimit{std::chrono::minutes(2)};
    // A zipped document (.docx, .xlsx, ... under any name) is handed to the
    // office suite only within these limits.
    ZipLimits officeArchiveLimits{qint64(512) * 1024 * 1024, 20000, 200};
};

ConversionToolSettings& conversionToolSettings();

// The full name of the program: in the program folder (ProgramDir) when it
// is there, else in the search path; empty when neither has it.
QString findConversionTool(const QString& name);

enum class ToolRunOutcome {
    Finished, // the program ended by itself (exitCode tells how)
    TimedOut, // it ran past the time-out and was killed, with its children
    NotStarted,
};

struct ToolRunResult {
    ToolRunOutcome outcome = ToolRunOutcome::NotStarted;
    int exitCode = -1; // of a finished program; -1 when a signal ended it
    QString errorText; // why it did not start
    bool succeeded() const { return outcome == ToolRunOutcome::Finished && exitCode == 0; }
};

// Sets the process up as every conversion program runs: in the folder, with
// the arguments as given, no input, its output thrown away, and a session of
// its own so that killToolProcess ends every process it started.
void prepareToolProcess(QProcess& process, const QString& program, const QStringList& arguments,
                        const QString& folder);

// Kills a process set up by prepareToolProcess with all its children and
// waits until it has gone.
void killToolProcess(QProcess& process);

// Runs the program in the folder with the arguments as given, waiting at most
// the settings' time-out. The program gets a session of its own, so that a
// time-out ends every process it started, and no input.
ToolRunResult runConversionTool(const QString& program, const QStringList& arguments,
                                const QString& folder);

// The office suite's program found as findConversionTool finds it; empty when
// the suite is not installed.
QString findOfficeProgram();

// The arguments of the suite's headless conversion of a file into the output
// folder, with the profile folder as its own user installation.
QStringList officeConversionArguments(const QString& profileFolder, const QString& fileName,
                                      const QString& target, const QString& outputFolder);

// A killed suite leaves its profile locked; the lock would stop the next start.
void unlockOfficeProfile(const QString& profileFolder);

// The office suite's headless conversion of a document into a private output
// folder: "soffice --headless --convert-to <target> --outdir <folder> <file>",
// with a profile of its own below the program's temporary folder so that a
// running office of the user is neither used nor disturbed. The files it
// wrote, sorted by name; empty when the suite is not installed, the run
// failed or ran out of time (then nothing of it is left).
class OfficeConversion {
public:
    OfficeConversion();
    ~OfficeConversion();
    OfficeConversion(const OfficeConversion&) = delete;
    OfficeConversion& operator=(const OfficeConversion&) = delete;

    // Whether the suite's program was found.
    bool available() const { return !m_program.isEmpty(); }
    QStringList convert(const QString& fileName, const QString& target);

private:
    QString m_program;
    QString m_outputFolder; // removed with all it holds when the object goes
};
