#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// Office documents (and whatever else the office suite reads) turned into PDF
// for the preview: the suite runs headless in the background with a profile
// of its own, so that a running office of the user neither takes the request
// nor is disturbed. The PDF is kept in a cache below the program's temporary
// folder, named by the file's absolute path, size and modification time: an
// unchanged file is shown again without a conversion, a changed one is
// converted anew.
//
// One conversion at a time: a newer Convert abandons the running one, whose
// result is never reported. Every Convert ends in exactly one Converted or
// Failed, always from the event loop, never inside Convert.
class OfficePdfConverter : public QObject {
    Q_OBJECT

public:
    // How long one conversion may run before it is killed.
    static constexpr std::chrono::milliseconds DefaultTimeLimit{std::chrono::seconds(60)};

    explicit OfficePdfConverter(QObject* parent = nullptr);
    ~OfficePdfConverter() override;

    // Whether the office suite is installed.
    static bool Available();

    // The cache file of the file as it is now; empty when the temporary
    // folder is not usable or the file does not exist.
    static QString CacheFileName(const QString& file);

    void Convert(const QString& file);

    std::chrono::milliseconds TimeLimit() const { return m_timeLimit; }
    void SetTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // How many times the suite was started by this object.
    int ProcessesStarted() const { return m_processesStarted; }

Q_SIGNALS:
    void Converted(const QString& source, const QString& pdf);
    void Failed(const QString& source, const QString& reason);

private:
    struct Job;

    void Abandon();
    // By value: the job that holds the names goes before the report.
    void Finish(QString pdf, QString reason);
    void ReportLater(const QString& source, const QString& pdf, const QString& reason);
    void ProcessEnded(bool timedOut);

    std::unique_ptr<Job> m_job;
    // Counts the Convert calls: a report queued for an older one is dropped.
    quint64 m_generation = 0;
    std::chrono::milliseconds m_timeLimit = DefaultTimeLimit;
    int m_processesStarted = 0;
};
