#pragma once

#include "capture/printing/PrinterCodes.h"
#include "platform/printing/PrinterAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the canvas needs of the current printer, in device pixels.
struct PrinterDeviceValues {
    int dpiX = FallbackDpi;
    int dpiY = FallbackDpi;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int printableWidth = 0;
    int printableHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// The program's printer object: the printers, the current one and its device
// mode, which becomes the options of the next job this program submits. It
// never changes a printer's own settings.
class ProgramPrinter {
public:
    // The program's one object.
    static ProgramPrinter& instance();

    // Reads the printer list again; the current printer stays current by name,
    // else the user's default destination (or the first) becomes current.
    void refresh();
    QStringList printers() const;
    int printerIndex() const { return m_index; }
    // Makes a printer current with its default device mode; ignored out of range.
    void setPrinterIndex(int index);
    QString printerName() const;
    // The device URI of the current printer (the Windows port).
    QString port() const;

    // The device mode of the current printer; a cleared one without printers.
    DeviceMode deviceMode() const { return m_mode; }
    void setDeviceMode(const DeviceMode& mode) { m_mode = mode; }
    // A printer's default device mode; false when there is no such printer or
    // it cannot be read.
    bool readDefaults(const QString& printer, DeviceMode& mode) const;

    // The capabilities of a printer in Windows codes (kept per run, see
    // printerCapabilities).
    static PrinterCodes codesOf(const QString& printer);
    PrinterDeviceValues deviceValues() const;
    // The job options of the current device mode.
    QMap<QString, QString> jobOptions() const;

    QString title;

private:
    QList<PrinterDestination> m_destinations;
    int m_index = -1;
    DeviceMode m_mode;
};
