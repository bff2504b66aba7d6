/*
 * Finds out what happens to print jobs by comparing one job list with the next. In a worker thread
 * PrintJobPoller fetches the list at each timer tick, and PrintJobTracker turns the differences
 * into events. A queued signal carries them to TPBPrintersMonitor, which passes each to one of its
 * three handlers by EventKind. Starting takes a baseline before the timer runs, so jobs already in
 * that list are not reported as new.
 */
#include "capture/printing/PBPrintersMonitor.h"

#include "foundation/program/SystemNames.h"

#include <QTimer>

namespace {

constexpr int jobCancelled = 7;
constexpr int jobHeld = 4;
constexpr int jobStopped = 6;

// Relies on the order of the numbers: each state from jobCancelled upwards is an end, so a
// cancelled job raises a completion event too.
bool jobFinished(int state) {
    return state >= jobCancelled;
}

// Only these fields trigger an event. A changed title or user alone goes unnoticed until one of
// them changes as well.
bool jobDiffers(const PrintJobStatus& a, const PrintJobStatus& b) {
    return a.state != b.state || a.impressionsCompleted != b.impressionsCompleted ||
           a.kOctets != b.kOctets || a.kOctetsProcessed != b.kOctetsProcessed ||
           a.impressions != b.impressions;
}

int changeKindOf(int state) {
    if (state == jobHeld)
        return 3;
    if (state == jobStopped)
        return 7;
    return 2;
}

} // namespace

PrintJobTracker::PrintJobTracker(const QList<TPBJobInformation>& printers)
    : m_printers(printers) {}

// Compares only the part before "/", so a printer listed as "office/draft" receives the jobs of
// "office"; the first match wins. The pointer leads into m_printers, which stays unchanged after
// construction.
const TPBJobInformation* PrintJobTracker::printerOf(const QString& name) const {
    for (const TPBJobInformation& printer : m_printers) {
        if (printer.PrinterName.section('/', 0, 0) == name)
            return &printer;
    }
    return nullptr;
}

TPBJobInformation PrintJobTracker::update(const TPBJobInformation& earlier,
                                          const PrintJobStatus& job) const {
    TPBJobInformation info = earlier;
    info.JobId = job.id;
    // The server calls this machine "localhost".
    if (!job.host.isEmpty())
        info.MachineName = job.host == u"localhost" ? GetLocalComputerName() : job.host;
    if (!job.user.isEmpty())
        info.UserName = job.user;
    if (!job.title.isEmpty())
        info.Document = job.title;
    info.TotalPages = job.impressions;
    info.PagesPrinted = job.impressionsCompleted;
    // The cast comes before the multiplication so that the product is formed in 64 bits: 3000000
    // becomes 3072000000, too large for a signed 32-bit number.
    info.TotalBytes = qint64(job.kOctets) * 1024;
    info.BytesPrinted = qint64(job.kOctetsProcessed) * 1024;
    info.Copies = job.copies;
    info.Landscape = job.orientation == 4;
    return info;
}

void PrintJobTracker::setBaseline(const QList<PrintJobStatus>& jobs) {
    m_last.clear();
    m_jobs.clear();
    for (const PrintJobStatus& job : jobs)
        m_last.insert(job.id, job);
}

QList<TPBJobInformation> PrintJobTracker::compare(const QList<PrintJobStatus>& jobs) {
    QList<TPBJobInformation> events;
    QHash<int, PrintJobStatus> now;
    for (const PrintJobStatus& job : jobs) {
        now.insert(job.id, job);
        const TPBJobInformation* printer = printerOf(job.printer);
        if (!printer)
            continue;
        // m_last holds the job as it was in the previous list. A job missing from the current list
        // raises no event and is simply forgotten there.
        const auto last = m_last.constFind(job.id);
        const bool known = last != m_last.constEnd();
        if (known && !jobDiffers(*last, job))
            continue;
        // A job taken over from the baseline has no entry in m_jobs yet, so its information starts
        // from that of its printer.
        TPBJobInformation info = update(m_jobs.value(job.id, *printer), job);
        if (!known) {
            info.EventKind = 1;
            events << info;
        }
        if (jobFinished(job.state)) {
            // Completion is reported once: if the figures of a finished job still change, nothing
            // more is sent.
            if (!known || !jobFinished(last->state)) {
                info.EventKind = 6;
                events << info;
            }
        } else if (known) {
            // Reached only by jobs already known, so a new unfinished job gives its new-job event
            // and no change event beside it.
            info.EventKind = changeKindOf(job.state);
            events << info;
        }
        m_jobs.insert(job.id, info);
    }
    m_last = now;
    return events;
}

// The timer is a child of the poller, so moveToThread takes it along. From then on start and stop
// must run in the worker thread, because a QTimer can only be started and stopped in its own
// thread.
PrintJobPoller::PrintJobPoller(const QList<TPBJobInformation>& printers, int intervalMs)
    : m_tracker(printers)
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &PrintJobPoller::poll);
}

void PrintJobPoller::start() {
    try {
        m_tracker.setBaseline(printJobs());
    } catch (const PrinterError&) {
        // An unreachable server: every job counts as new once it answers.
        m_tracker.setBaseline({});
    }
    m_timer->start();
}

void PrintJobPoller::stop() {
    m_timer->stop();
}

void PrintJobPoller::poll() {
    QList<PrintJobStatus> jobs;
    try {
        jobs = printJobs();
    } catch (const PrinterError&) {
        // The tracker keeps its last list, so the next successful comparison covers the whole gap.
        return; // asked again at the next tick
    }
    const QList<TPBJobInformation> events = m_tracker.compare(jobs);
    for (const TPBJobInformation& info : events)
        Q_EMIT jobEvent(info);
}

TPBPrintersMonitor::TPBPrintersMonitor(QObject* parent)
    : QObject(parent) {
    qRegisterMetaType<TPBJobInformation>();
    // Must be filled before the loop below, since printerCount and CreateMonitor read it.
    m_destinations = printerDestinations();
    QList<TPBJobInformation> printers;
    for (int i = 0; i < printerCount(); ++i)
        printers << CreateMonitor(i);
    // Made without a parent, because Qt does not move an object that has one to another thread;
    // the destructor therefore deletes it.
    m_poller = new PrintJobPoller(printers, PollIntervalMs);
    m_poller->moveToThread(&m_thread);
    connect(m_poller, &PrintJobPoller::jobEvent, this, &TPBPrintersMonitor::deliver,
            Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("PBPrintersMonitor"));
    // The thread runs even while inactive: the blocking calls in setActive and the destructor need
    // its event loop to answer them.
    m_thread.start();
}

// The order matters: the timer is stopped in its own thread while the event loop still runs, then
// the loop ends, and the poller is deleted only once the thread has finished.
TPBPrintersMonitor::~TPBPrintersMonitor() {
    QMetaObject::invokeMethod(m_poller, &PrintJobPoller::stop, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_poller;
}

// Must not be called from the worker thread, where the blocking call would wait for itself.
// Setting the same value again does nothing, so a running poller keeps its baseline.
void TPBPrintersMonitor::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    // Waits for the first job list, so that jobs submitted right after count as new.
    if (active)
        QMetaObject::invokeMethod(m_poller, &PrintJobPoller::start, Qt::BlockingQueuedConnection);
    else
        QMetaObject::invokeMethod(m_poller, &PrintJobPoller::stop, Qt::BlockingQueuedConnection);
}

TPBJobInformation TPBPrintersMonitor::CreateMonitor(int printerIndex) const {
    if (printerIndex < 0 || printerIndex >= printerCount())
        throw EPBPrinterMonitorError(QStringLiteral("TPBPrintMonitor.CreateMonitor: index %1 is "
                                                    "out of range. Valid indices are %2..%3.")
                                         .arg(printerIndex)
                                         .arg(0)
                                         .arg(printerCount() - 1));
    const PrinterDestination& destination = m_destinations[printerIndex];
    TPBJobInformation info;
    info.PrinterIndex = printerIndex;
    info.PrinterName = destination.name;
    info.Port = destination.deviceUri;
    info.ShareName = destination.name.section('/', 0, 0);
    return info;
}

void TPBPrintersMonitor::deliver(const TPBJobInformation& info) {
    // A job list taken before Active went off may still arrive.
    if (!m_active)
        return;
    if (info.EventKind == 1)
        DoNewJob(info);
    else if (info.EventKind == 6)
        DoJobComplete(info);
    else
        DoJobChange(info);
}

// The handler is tested first because calling an empty std::function throws; the two methods below
// do the same.
void TPBPrintersMonitor::DoNewJob(const TPBJobInformation& info) {
    if (OnNewJob)
        OnNewJob(info);
}

void TPBPrintersMonitor::DoJobChange(const TPBJobInformation& info) {
    if (OnJobChange)
        OnJobChange(info);
}

void TPBPrintersMonitor::DoJobComplete(const TPBJobInformation& info) {
    if (OnJobComplete)
        OnJobComplete(info);
}
