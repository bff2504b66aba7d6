#pragma once

#include "platform/core/Exception.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Scanners through SANE (libsane). The library is set up once for the
// process on first use; SANE_CONFIG_DIR chooses its backends as usual.

// A scanner as SANE lists it; Name is what opens it ("test:0").
struct ScanDevice {
    QString Name;
    QString Vendor;
    QString Model;
    QString Type;
};

// A device that cannot be listed, opened, set or read; the text is SANE's
// status text (or names the option that was refused).
class EScanError : public Exception {
public:
    using Exception::Exception;
};

// Option values by SANE option name ("mode", "resolution", "source", or a
// backend's own such as "test-picture"), set in this order before the scan.
// Numbers are written as text ("150"); an option the device lacks is skipped.
using ScanOptionValues = QList<QPair<QString, QString>>;

// What a device offers for the options dialog, and its current values.
struct ScanChoices {
    QStringList Modes;
    QList<int> Resolutions; // a list of values, or empty for a range
    int ResolutionMin = 0;  // the range, when there is one
    int ResolutionMax = 0;
    QStringList Sources;
    QString Mode;
    int Resolution = 0;
    QString Source;
};

// The scanners SANE finds. Raises EScanError.
QList<ScanDevice> ListScanDevices();

// The options dialog's choices of a device. Raises EScanError.
ScanChoices ReadScanChoices(const QString& Device);

// One page from a device. Run blocks until the page is read and belongs off
// the main thread; Cancel may be called from any thread meanwhile.
class ScanJob {
public:
    ScanJob(QString Device, ScanOptionValues Options);
    ~ScanJob();
    ScanJob(const ScanJob&) = delete;
    ScanJob& operator=(const ScanJob&) = delete;

    // The page: RGB32 for colour, Grayscale8 for grey and line art; a null
    // image when cancelled. Raises EScanError with SANE's status text for
    // any status but good or end of file.
    QImage Run();
    // Stops a running scan (sane_cancel); Run then answers a null image.
    void Cancel();
    bool Cancelled() const { return m_cancelled.load(); }
    // Progress of the page read so far, 0 to 100.
    int Percent() const { return m_percent.load(); }

private:
    struct Handle;
    QString m_device;
    ScanOptionValues m_options;
    std::unique_ptr<Handle> m_handle;
    std::atomic_bool m_cancelled = false;
    std::atomic_int m_percent = 0;
};
