#include "textextract/ConversionTools.h"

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
#include <unistd.h>

namespace {

// The office suite's program; the name Debian's packages put on PATH.
const QString OfficeProgram = QStringLiteral("soffice");

void killProcessGroup(QProcess& process) {
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

ConversionToolSettings& conversionToolSettings() {
    static ConversionToolSettings settings;
    return settings;
}

QString findConversionTool(const QString& name) {
    const QString local = program().ProgramDir + name;
    if (!program().ProgramDir.isEmpty() && QFileInfo(local).isFile())
        return local;
    return QStandardPaths::findExecutable(name, conversionToolSettings().searchPath);
}

ToolRunResult runConversionTool(const QString& program, const QStringList& arguments,
                                const QString& folder) {
    ToolRunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    // A session of its own: the time-out reaches the program's children too
    // (the office suite starts its real program from a starter).
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    const auto timeout = conversionToolSettings().timeout;
    if (!process.waitForFinished(int(timeout.count()))) {
        killProcessGroup(process);
        result.outcome = ToolRunOutcome::TimedOut;
        return result;
    }
    result.outcome = ToolRunOutcome::Finished;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

OfficeConversion::OfficeConversion()
    : m_program(findConversionTool(OfficeProgram)) {}

OfficeConversion::~OfficeConversion() {
    if (!m_outputFolder.isEmpty())
        QDir(m_outputFolder).removeRecursively();
}

QStringList OfficeConversion::convert(const QString& fileName, const QString& target) {
    const QString temp = ProgramTempFolder();
    if (!available() || temp.isEmpty())
        return {};
    if (m_outputFolder.isEmpty()) {
        QTemporaryDir output(temp + QStringLiteral("~office-XXXXXX"));
        if (!output.isValid())
            return {};
        output.setAutoRemove(false);
        m_outputFolder = output.path() + u'/';
    }
    // The profile stays for the next conversion: the suite starts much faster
    // with one it has set up before.
    const QString profile = temp + QStringLiteral("office-profile");
    const QStringList arguments{QStringLiteral("-env:UserInstallation=") +
                                    QUrl::fromLocalFile(profile).toString(),
                                QStringLiteral("--headless"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("--convert-to"),
                                target,
                                QStringLiteral("--outdir"),
                                m_outputFolder,
                                QFileInfo(fileName).absoluteFilePath()};
    const ToolRunResult run = runConversionTool(m_program, arguments, m_outputFolder);
    QDir output(m_outputFolder);
    QStringList files;
    for (const QString& name : output.entryList(QDir::Files, QDir::Name))
        files.append(output.filePath(name));
    if (!run.succeeded()) {
        for (const QString& file : files)
            QFile::remove(file);
        // A killed suite leaves its profile locked; the lock would stop the next start.
        if (run.outcome == ToolRunOutcome::TimedOut)
            QFile::remove(profile + QStringLiteral("/.lock"));
        return {};
    }
    return files;
}
