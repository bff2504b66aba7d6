#pragma once

#include "platform/core/Exception.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// The printers of this machine as the CUPS server (CUPS_SERVER, else the
// system's) offers them: destinations, what each supports and uses by default,
// jobs and the job list. Everything here talks to the server of the calling
// thread; nothing changes a printer's own settings.

// A failure of the print server that the caller cannot foresee (a refused job,
// an unreachable server while listing jobs). The message is the server's.
class PrinterError : public Exception {
public:
    using Exception::Exception;
};

// One destination, in the server's order.
struct PrinterDestination {
    QString name; // "queue" or "queue/instance"
    bool isDefault = false;
    QString deviceUri; // where a local queue prints to; empty for remote ones
    QString info;
    QString location;
    QString makeAndModel;
    // The user's own options for this destination (lpoptions).
    QMap<QString, QString> userOptions;
};

// A paper size, all lengths in hundredths of a millimetre.
struct PrinterMedia {
    QString keyword; // PWG media name, e.g. "iso_a4_210x297mm"
    QString name;    // the printer's text for it
    int width = 0;
    int length = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// A value of a keyword attribute with the printer's text for it.
struct PrinterChoice {
    QString keyword;
    QString name;
};

// What a destination supports and uses by default (IPP values; an empty list
// means the printer names no values for that attribute).
struct PrinterCapabilities {
    bool available = false; // false: no such destination, or it did not answer
    QList<PrinterMedia> media;
    QString defaultMedia;
    QList<PrinterChoice> sources; // media-source, with the driver's tray names
    QString defaultSource;
    QStringList sides;
    QString defaultSides;
    int maxCopies = 1;
    QList<QSize> resolutions; // dots per inch, x and y
    QSize defaultResolution;
    QStringList colorModes;
    QString defaultColorMode;
};

// The destinations; empty when the server cannot be reached.
QList<PrinterDestination> printerDestinations();

// The capabilities of a destination, read once per run and then kept (a
// network printer may take seconds to answer). Empty values for an unknown
// destination, which is not kept.
PrinterCapabilities printerCapabilities(const QString& destination);
// Drops the kept capabilities (a printer was added or changed).
void forgetPrinterCapabilities();

enum class PrintFormat { Auto, Pdf, Raw };

struct PrintJobRequest {
    QString printer;
    QString title;
    QString file;
    PrintFormat format = PrintFormat::Auto;
    QMap<QString, QString> options; // IPP job attributes, e.g. "sides"
};

// Submits a file; the job's id. Throws PrinterError when the server refuses it.
int submitPrintJob(const PrintJobRequest& request);

// Cancels a job; false when the server refuses (unknown or finished job).
bool cancelPrintJob(const QString& printer, int jobId);

// A job as the server reports it. States are IPP's: 3 pending, 4 held,
// 5 processing, 6 stopped, 7 cancelled, 8 aborted, 9 completed.
struct PrintJobStatus {
    int id = 0;
    QString printer;
    QString title;
    QString user;
    QString host; // where the job came from; "localhost" for this machine
    int state = 0;
    int impressions = 0;
    int impressionsCompleted = 0;
    int kOctets = 0;
    int kOctetsProcessed = 0;
    int copies = 1;
    int orientation = 3; // IPP orientation-requested: 3 portrait, 4 landscape
};

// The jobs of all printers and all users, finished ones included, by id.
// Throws PrinterError when the server cannot be asked.
QList<PrintJobStatus> printJobs();
