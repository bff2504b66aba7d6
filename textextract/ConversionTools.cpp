/*
 * Runs external programs on documents under limits of time, memory and processor use, and converts
 * files with the office suite on top of that. A program is looked up, started in its own session
 * with its output discarded, and waited for; past the timeout its whole process group is killed.
 * OfficeConversion adds a check of zipped input, a shared profile and an output folder that it
 * owns. The settings are one object for the whole process, read anew at each run.
 */
#include "textextract/ConversionTools.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The office suite's program; the name Debian's packages put on PATH.
const QString OfficeProgram = QStringLiteral("soffice");

// Runs in the child between fork and exec: only async-signal-safe calls.
void limitResource(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

// Whether a zipped document may go to the suite; a refusal is logged.
bool officeArchiveAllowed(const QString& fileName) {
    const ZipLimitCheck check =
        CheckZipLimits(fileName, conversionToolSettings().officeArchiveLimits);
    // A file that is no zip archive has nothing to unpack and passes. Any other result than these
    // two refuses the file.
    if (check == ZipLimitCheck::Within || check == ZipLimitCheck::NoArchive)
        return true;
    WriteErrorLogFmt(
        u"Die Datei \"%s\" wird nicht konvertiert: entpackt wäre sie größer als erlaubt.",
        {fileName});
    return false;
}

} // namespace

void prepareToolProcess(QProcess& process, const QString& program, const QStringList& arguments,
                        const QString& folder) {
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // With the null device as input, a program that asks a question reads end of file and doesn't
    // wait for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    // A session of its own: a kill reaches the program's children too (the
    // office suite starts its real program from a starter). The limits hold
    // for each of them: a document built to blow up ends the program, not the
    // machine.
    const ConversionToolSettings& settings = conversionToolSettings();
    const rlim_t addressSpace =
        settings.addressSpaceLimit > 0 ? rlim_t(settings.addressSpaceLimit) : RLIM_INFINITY;
    // Past the soft limit the program gets SIGXCPU, a second later SIGKILL.
    const rlim_t cpuSoft =
        settings.cpuTimeLimit.count() > 0 ? rlim_t(settings.cpuTimeLimit.count()) : RLIM_INFINITY;
    // RLIM_INFINITY is the largest value of its unsigned type on Linux, so adding 1 would wrap to
    // 0 and leave no processor time at all.
    const rlim_t cpuHard = cpuSoft == RLIM_INFINITY ? RLIM_INFINITY : cpuSoft + 1;
    // The limits are worked out beforehand and captured by value, so the child doesn't touch the
    // settings after the fork.
    process.setChildProcessModifier([addressSpace, cpuSoft, cpuHard] {
        ::setsid();
        limitResource(RLIMIT_AS, addressSpace, addressSpace);
        limitResource(RLIMIT_CPU, cpuSoft, cpuHard);
    });
}

void killToolProcess(QProcess& process) {
    const qint64 pid = process.processId();
    // A negative id addresses the process group that setsid created. Without the check, an id of 0
    // would signal this program's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

ConversionToolSettings& conversionToolSettings() {
    static ConversionToolSettings settings;
    return settings;
}

QString findConversionTool(const QString& name) {
    // The name is appended directly, so ProgramDir has to end with a separator. A program lying
    // there takes precedence over the search path.
    const QString local = program().ProgramDir + name;
    if (!program().ProgramDir.isEmpty() && QFileInfo(local).isFile())
        return local;
    return QStandardPaths::findExecutable(name, conversionToolSettings().searchPath);
}

ToolRunResult runConversionTool(const QString& program, const QStringList& arguments,
                                const QString& folder) {
    ToolRunResult result;
    QProcess process;
    prepareToolProcess(process, program, arguments, folder);
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    const auto timeout = conversionToolSettings().timeout;
    if (!process.waitForFinished(int(timeout.count()))) {
        killToolProcess(process);
        result.outcome = ToolRunOutcome::TimedOut;
        return result;
    }
    result.outcome = ToolRunOutcome::Finished;
    // After a crash or a signal, such as one from the processor limit, exitCode() has no meaning;
    // -1 stands for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString findOfficeProgram() {
    return findConversionTool(OfficeProgram);
}

QStringList officeConversionArguments(const QString& profileFolder, const QString& fileName,
                                      const QString& target, const QString& outputFolder) {
    // The file's path is made absolute because the suite runs in the output folder, where a
    // relative name would lead elsewhere.
    return {QStringLiteral("-env:UserInstallation=") +
                QUrl::fromLocalFile(profileFolder).toString(),
            QStringLiteral("--headless"),
            QStringLiteral("--norestore"),
            QStringLiteral("--convert-to"),
            target,
            QStringLiteral("--outdir"),
            outputFolder,
            QFileInfo(fileName).absoluteFilePath()};
}

void unlockOfficeProfile(const QString& profileFolder) {
    // A killed suite can't remove its own lock file, so convert calls this after a timeout.
    QFile::remove(profileFolder + QStringLiteral("/.lock"));
}

OfficeConversion::OfficeConversion()
    : m_program(findOfficeProgram()) {}

// The paths returned by convert are valid just as long as this object lives.
OfficeConversion::~OfficeConversion() {
    if (!m_outputFolder.isEmpty())
        QDir(m_outputFolder).removeRecursively();
}

QStringList OfficeConversion::convert(const QString& fileName, const QString& target) {
    const QString temp = ProgramTempFolder();
    if (!available() || temp.isEmpty() || !officeArchiveAllowed(fileName))
        return {};
    // The folder is created at the first conversion and kept for later ones.
    if (m_outputFolder.isEmpty()) {
        QTemporaryDir output(temp + QStringLiteral("~office-XXXXXX"));
        if (!output.isValid())
            return {};
        // Otherwise the local QTemporaryDir would delete the folder at the end of this block. From
        // here on the destructor is responsible for it.
        output.setAutoRemove(false);
        m_outputFolder = output.path() + u'/';
    }
    // The profile stays for the next conversion: the suite starts much faster
    // with one it has set up before.
    const QString profile = temp + QStringLiteral("office-profile");
    const ToolRunResult run = runConversionTool(
        m_program, officeConversionArguments(profile, fileName, target, m_outputFolder),
        m_outputFolder);
    QDir output(m_outputFolder);
    QStringList files;
    for (const QString& name : output.entryList(QDir::Files, QDir::Name))
        files.append(output.filePath(name));
    // A failed run may leave partial output, which is deleted so that it isn't taken for a result
    // later.
    if (!run.succeeded()) {
        for (const QString& file : files)
            QFile::remove(file);
        if (run.outcome == ToolRunOutcome::TimedOut)
            unlockOfficeProfile(profile);
        return {};
    }
    return files;
}
