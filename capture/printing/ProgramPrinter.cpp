/*
 * Keeps the list of print destinations, the position of the current one and a single device mode
 * for it, which canvas and settings objects share through instance(). refresh() loads the list and
 * settles the current printer, and the other methods work on that state, so it has to run first.
 * deviceValues() turns the mode and the printer's capabilities into pixels for drawing, while
 * jobOptions() turns the same mode into IPP options for the job. Switching to another printer
 * replaces the mode with that printer's defaults, so settings have to be applied after the switch.
 */
#include "capture/printing/ProgramPrinter.h"

namespace {

// The result points into caps.media, so it is valid only while caps lives; nullptr when no medium
// has the keyword.
const PrinterMedia* programPrinterMedia(const PrinterCapabilities& caps, const QString& keyword) {
    for (const PrinterMedia& media : caps.media) {
        if (media.keyword == keyword)
            return &media;
    }
    return nullptr;
}

// Hundredths of a millimetre to device pixels.
int programPrinterPixels(int hundredths, int dpi) {
    // 2540 hundredths make an inch: 21000 at 300 dpi gives 2480.3, rounded to 2480.
    return qRound(hundredths * dpi / 2540.0);
}

} // namespace

ProgramPrinter& ProgramPrinter::instance() {
    static ProgramPrinter printer;
    return printer;
}

void ProgramPrinter::refresh() {
    // Taken before the list is replaced, because printerName() looks the name up in the list
    // through m_index.
    const QString current = printerName();
    m_destinations = printerDestinations();
    m_index = -1;
    for (int i = 0; i < m_destinations.size(); ++i) {
        // A name match overrides a default found earlier, while a default counts only as long as
        // nothing is chosen. With the default at 0 and the current printer at 2, the index goes
        // from 0 to 2.
        if (m_destinations[i].name == current || (m_index < 0 && m_destinations[i].isDefault))
            m_index = i;
    }
    if (m_index < 0 && !m_destinations.isEmpty())
        m_index = 0;
    // The same printer keeps its edited mode. For another one the mode is cleared first, since
    // readDefaults() leaves it untouched on failure and the old printer's values would stay.
    if (printerName() != current || current.isEmpty()) {
        m_mode = {};
        readDefaults(printerName(), m_mode);
    }
}

QStringList ProgramPrinter::printers() const {
    QStringList names;
    for (const PrinterDestination& destination : m_destinations)
        names << destination.name;
    return names;
}

void ProgramPrinter::setPrinterIndex(int index) {
    // Choosing the current printer again returns here too, so its edited mode survives.
    if (index < 0 || index >= m_destinations.size() || index == m_index)
        return;
    m_index = index;
    m_mode = {};
    readDefaults(printerName(), m_mode);
}

QString ProgramPrinter::printerName() const {
    return m_index >= 0 ? m_destinations[m_index].name : QString();
}

QString ProgramPrinter::port() const {
    return m_index >= 0 ? m_destinations[m_index].deviceUri : QString();
}

// Knows only printers from the last refresh(). The mode is written on success alone, so a caller's
// values survive a false result.
bool ProgramPrinter::readDefaults(const QString& printer, DeviceMode& mode) const {
    for (const PrinterDestination& destination : m_destinations) {
        if (destination.name != printer)
            continue;
        const PrinterCapabilities caps = printerCapabilities(printer);
        if (!caps.available)
            return false;
        mode = defaultDeviceMode(caps, printerCodesOf(caps), destination.userOptions);
        return true;
    }
    return false;
}

PrinterCodes ProgramPrinter::codesOf(const QString& printer) {
    return printerCodesOf(printerCapabilities(printer));
}

PrinterDeviceValues ProgramPrinter::deviceValues() const {
    PrinterDeviceValues values;
    if (m_index < 0)
        return values;
    const PrinterCapabilities caps = printerCapabilities(printerName());
    const PrinterCodes codes = printerCodesOf(caps);
    // A mode with only a horizontal resolution applies it to both axes: 600 and 0 give 600 by 600.
    // Without any, the first listed resolution is used, which exists because the list is never
    // empty.
    if (m_mode.printQuality > 0) {
        values.dpiX = m_mode.printQuality;
        values.dpiY = m_mode.yResolution > 0 ? m_mode.yResolution : m_mode.printQuality;
    } else {
        values.dpiX = codes.resolutions.first().width();
        values.dpiY = codes.resolutions.first().height();
    }
    const PaperCode* paper = codes.paper(m_mode.paperSize);
    // The paper code has no margins, so its keyword leads back to the medium, which has them along
    // with the size in hundredths of a millimetre.
    const PrinterMedia* media = paper ? programPrinterMedia(caps, paper->keyword) : nullptr;
    // A4 stands in when the printer names no paper.
    const PrinterMedia a4{QString(), QString(), 21000, 29700, 0, 0, 0, 0};
    const PrinterMedia& sheet = media ? *media : a4;
    const bool landscape = m_mode.orientation == 2;
    const int width = landscape ? sheet.length : sheet.width;
    const int length = landscape ? sheet.width : sheet.length;
    // Landscape turns the sheet a quarter to the left: the top margin becomes the left one.
    const int left = landscape ? sheet.top : sheet.left;
    // The other margins follow the same turn: right becomes top, bottom becomes right, left
    // becomes bottom. Margins of 500 top, 300 right, 1000 bottom and 200 left end up as 300 top,
    // 1000 right, 200 bottom and 500 left.
    const int top = landscape ? sheet.right : sheet.top;
    const int right = landscape ? sheet.bottom : sheet.right;
    const int bottom = landscape ? sheet.left : sheet.bottom;
    values.physicalWidth = programPrinterPixels(width, values.dpiX);
    values.physicalHeight = programPrinterPixels(length, values.dpiY);
    values.offsetX = programPrinterPixels(left, values.dpiX);
    values.offsetY = programPrinterPixels(top, values.dpiY);
    // Margins are subtracted before the conversion, so the width is rounded once and not as a
    // difference of rounded pixels.
    values.printableWidth = programPrinterPixels(width - left - right, values.dpiX);
    values.printableHeight = programPrinterPixels(length - top - bottom, values.dpiY);
    return values;
}

QMap<QString, QString> ProgramPrinter::jobOptions() const {
    return m_index >= 0 ? jobOptionsOf(m_mode, codesOf(printerName())) : QMap<QString, QString>();
}
