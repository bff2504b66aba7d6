/*
 * Runs the office suite as a child process, one document at a time, and hands the resulting PDF
 * back through signals. Convert answers from the cache when it can; otherwise it fills a Job and
 * starts the process. The end of the process, a failed start or the timer then leads to Finish,
 * which tears the job down through Abandon before it emits. Results known without a process go
 * through ReportLater, which queues them and drops those of an older generation. m_job is set just
 * while a conversion runs, so it also tells whether there is anything to abandon.
 */
#include "mainwindow/preview/OfficePdfConverter.h"

#include "foundation/program/ProgramContext.h"
#include "textextract/ConversionTools.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Ends in "/" because callers append a file name directly. The temporary folder is used as a plain
// prefix as well, so it has to bring its own separator.
QString CacheFolder() {
    const QString temp = ProgramTempFolder();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("preview-pdf/");
}

// Not the text extraction's profile: a conversion of the full-text index may
// run at the same time, and the suite hands a request for a profile in use to
// the process that holds it.
QString ProfileFolder() {
    const QString temp = ProgramTempFolder();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("preview-office-profile");
}

} // namespace

// Destroying a Job removes the output folder with whatever is left in it. The process and the
// timer are plain pointers, so Abandon has to dispose of them itself.
struct OfficePdfConverter::Job {
    QString source;
    QString cacheFile;
    std::unique_ptr<QTemporaryDir> output;
    QProcess* process = nullptr; // a child of the converter, deleted later
    QTimer* timer = nullptr;     // likewise
};

OfficePdfConverter::OfficePdfConverter(QObject* parent)
    : QObject(parent) {}

OfficePdfConverter::~OfficePdfConverter() {
    Abandon();
}

bool OfficePdfConverter::Available() {
    return !findOfficeProgram().isEmpty();
}

QString OfficePdfConverter::CacheFileName(const QString& file) {
    const QFileInfo info(file);
    const QString folder = CacheFolder();
    if (folder.isEmpty() || !info.isFile())
        return {};
    // The line breaks keep the numbers apart: without them size 12 with time 3 would give the same
    // key as size 1 with time 23.
    const QByteArray key = info.absoluteFilePath().toUtf8() + '\n' +
                           QByteArray::number(info.size()) + '\n' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    return folder +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".pdf");
}

void OfficePdfConverter::Convert(const QString& file) {
    // The running job goes even when the new request is then answered from the cache or fails at
    // once.
    Abandon();
    ++m_generation;
    if (!QFileInfo(file).isFile()) {
        ReportLater(file, {}, QStringLiteral("file not found"));
        return;
    }
    const QString cacheFile = CacheFileName(file);
    if (cacheFile.isEmpty() || !QDir().mkpath(CacheFolder())) {
        ReportLater(file, {}, QStringLiteral("no temporary folder"));
        return;
    }
    if (QFileInfo(cacheFile).isFile()) {
        ReportLater(file, cacheFile, {});
        return;
    }
    const QString program = findOfficeProgram();
    if (program.isEmpty()) {
        ReportLater(file, {}, QStringLiteral("soffice not found"));
        return;
    }
    // The suite writes into a folder of this conversion only; the cache gets
    // the PDF by a rename, so it never holds a half-written one.
    auto output = std::make_unique<QTemporaryDir>(CacheFolder() + QStringLiteral("~run-XXXXXX"));
    if (!output->isValid()) {
        ReportLater(file, {}, QStringLiteral("no temporary folder"));
        return;
    }
    m_job = std::make_unique<Job>();
    m_job->source = file;
    m_job->cacheFile = cacheFile;
    m_job->output = std::move(output);
    const QString folder = m_job->output->path() + u'/';

    m_job->process = new QProcess(this);
    prepareToolProcess(
        *m_job->process, program,
        officeConversionArguments(ProfileFolder(), file, QStringLiteral("pdf"), folder), folder);
    connect(m_job->process, &QProcess::finished, this, [this] { ProcessEnded(false); });
    // A process that never started emits no finished signal, so this error needs its own way to
    // Finish. A crash arrives through finished as well and is handled there.
    connect(m_job->process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finish({}, QStringLiteral("soffice did not start: ") + m_job->process->errorString());
    });
    m_job->timer = new QTimer(this);
    m_job->timer->setSingleShot(true);
    connect(m_job->timer, &QTimer::timeout, this, [this] { ProcessEnded(true); });

    ++m_processesStarted;
    m_job->process->start();
    m_job->timer->start(m_timeLimit);
}

void OfficePdfConverter::Abandon() {
    if (!m_job)
        return;
    // Taking the job out first leaves m_job null during the teardown, so a late call of
    // ProcessEnded finds nothing to do.
    const std::unique_ptr<Job> job = std::move(m_job);
    job->timer->stop();
    job->timer->deleteLater();
    // Has to come before the kill, which would otherwise report its own finished signal for a job
    // that is being dropped.
    job->process->disconnect(this);
    if (job->process->state() != QProcess::NotRunning) {
        killToolProcess(*job->process);
        unlockOfficeProfile(ProfileFolder());
    }
    // Finish may be running inside a signal of this very process or of the timer, so neither may
    // be deleted on the spot.
    job->process->deleteLater();
}

void OfficePdfConverter::ProcessEnded(bool timedOut) {
    if (!m_job)
        return;
    if (timedOut) {
        Finish({}, QStringLiteral("soffice ran longer than %1 ms").arg(m_timeLimit.count()));
        return;
    }
    QProcess& process = *m_job->process;
    // The exit code means something only after a normal exit; a crash is reported as -1.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Finish({},
               QStringLiteral("soffice failed with exit code %1")
                   .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1));
        return;
    }
    const QDir output(m_job->output->path());
    // The name of the PDF is not assumed: the folder belongs to this run alone, so the first PDF
    // found is the result.
    const QStringList made = output.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (made.isEmpty()) {
        Finish({}, QStringLiteral("soffice wrote no PDF"));
        return;
    }
    // QFile::rename does not overwrite, so a file that appeared under this name since Convert
    // looked has to go first.
    QFile::remove(m_job->cacheFile);
    if (!QFile::rename(output.filePath(made.first()), m_job->cacheFile)) {
        Finish({}, QStringLiteral("the PDF could not be put into the cache"));
        return;
    }
    Finish(m_job->cacheFile, {});
}

void OfficePdfConverter::Finish(QString pdf, QString reason) {
    const QString source = m_job->source;
    // The job is gone before the signal, so a receiver may call Convert from its slot without its
    // new job being torn down here.
    Abandon();
    if (pdf.isEmpty())
        Q_EMIT Failed(source, reason);
    else
        Q_EMIT Converted(source, pdf);
}

void OfficePdfConverter::ReportLater(const QString& source, const QString& pdf,
                                     const QString& reason) {
    // With a report queued under generation 1, a second Convert raises m_generation to 2 and the
    // older report returns without emitting.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, source, pdf, reason] {
            if (generation != m_generation)
                return;
            if (pdf.isEmpty())
                Q_EMIT Failed(source, reason);
            else
                Q_EMIT Converted(source, pdf);
        },
        Qt::QueuedConnection);
}
