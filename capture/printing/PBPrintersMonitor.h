#pragma once

#include "platform/core/Exception.h"
#include "platform/printing/PrinterAccess.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

class QTimer;

// A job as the events report it. The printer fields are set when the monitor
// is made; the job fields come from the server's job list.
struct TPBJobInformation {
    int PrinterIndex = -1;
    QString PrinterName;
    QString Port; // the queue's device URI
    QString ServerName;
    QString ShareName;
    QString MachineName;
    QString UserName;
    QString Document;
    int PagesPrinted = 0;
    int TotalPages = 0;
    qint64 BytesPrinted = 0;
    qint64 TotalBytes = 0;
    int JobId = 0;
    int EventKind = 0; // 1 new, 2 printing, 3 paused, 6 complete, 7 error
    int Copies = 0;
    bool Landscape = false;
};
Q_DECLARE_METATYPE(TPBJobInformation)

// A printer index outside the printer list.
class EPBPrinterMonitorError : public Exception {
public:
    using Exception::Exception;
};

using TPBJobEvent = std::function<void(const TPBJobInformation& aJobinformation)>;

// The comparison of two job lists: which jobs are new, changed or complete.
// Kept per job so that fields a job list leaves out (the server hides other
// users' job names) keep their earlier values.
class PrintJobTracker {
public:
    // The printers watched, as the monitor found them.
    explicit PrintJobTracker(const QList<TPBJobInformation>& printers);
    // Takes a job list as it is, without events (what existed before watching).
    void setBaseline(const QList<PrintJobStatus>& jobs);
    // The events between the last job list and this one, in job order. A job
    // that came and finished in between gives a new-job and a completion event.
    QList<TPBJobInformation> compare(const QList<PrintJobStatus>& jobs);

private:
    const TPBJobInformation* printerOf(const QString& name) const;
    TPBJobInformation update(const TPBJobInformation& earlier, const PrintJobStatus& job) const;

    QList<TPBJobInformation> m_printers;
    QHash<int, PrintJobStatus> m_last;
    QHash<int, TPBJobInformation> m_jobs;
};

// Asks the server for its jobs while running, in its own thread.
class PrintJobPoller : public QObject {
    Q_OBJECT

public:
    PrintJobPoller(const QList<TPBJobInformation>& printers, int intervalMs);

    void start();
    void stop();

Q_SIGNALS:
    void jobEvent(const TPBJobInformation& info);

private:
    void poll();

    PrintJobTracker m_tracker;
    QTimer* m_timer;
};

// Reports new, changed and completed print jobs of the printers that existed
// when it was made, as events in the thread that made it. One thread asks the
// server for the job list every half second while Active.
class TPBPrintersMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 500;

    explicit TPBPrintersMonitor(QObject* parent = nullptr);
    ~TPBPrintersMonitor() override;

    bool Active() const { return m_active; }
    void setActive(bool active);

    TPBJobEvent OnNewJob;
    TPBJobEvent OnJobChange;
    TPBJobEvent OnJobComplete;

    // The job information a watcher of one printer starts with. Throws
    // EPBPrinterMonitorError for an index outside the printer list.
    TPBJobInformation CreateMonitor(int printerIndex) const;
    int printerCount() const { return static_cast<int>(m_destinations.size()); }

protected:
    virtual void DoNewJob(const TPBJobInformation& info);
    virtual void DoJobChange(const TPBJobInformation& info);
    virtual void DoJobComplete(const TPBJobInformation& info);

private:
    void deliver(const TPBJobInformation& info);

    QList<PrinterDestination> m_destinations;
    bool m_active = false;
    QThread m_thread;
    PrintJobPoller* m_poller = nullptr;
};
