/*
 * Draws a document into a temporary PDF laid out like the printer's sheet and hands the finished
 * file to the print server. BeginDoc() reads the device values, opens file, writer and painter and
 * sets the page transform; the caller then draws through Canvas(), and EndDoc() closes everything
 * in reverse and submits the job. Margins are held in the chosen unit and converted through device
 * pixels, so the unit conversions depend on m_device being current. Copies, title and orientation
 * live in the shared printer object, not here, so changes made elsewhere are seen too.
 */
#include "capture/printing/XPrint.h"

#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

namespace {

// Halves a window and viewport extent pair together until the window extent
// fits 16 bits, as the device context's mapping requires.
void fitExtents(int& window, int& viewport) {
    // Both extents are halved together so that their ratio, the scale, stays the same apart from
    // integer truncation: 60960 to 7200 becomes 30480 to 3600.
    while (window > 32767) {
        window /= 2;
        viewport /= 2;
    }
}

} // namespace

TXPrint::TXPrint(ProgramPrinter& printer)
    : m_printer(printer) {
    // The printer list must be loaded before it is counted. The count is taken once here and
    // decides from then on whether this object prints or draws on its own one-pixel image.
    m_printer.refresh();
    m_printerCount = static_cast<int>(m_printer.printers().size());
    m_font.setPointSize(10);
    m_fontSize = 10;
    if (m_printerCount > 0) {
        m_device = m_printer.deviceValues();
    } else {
        m_ownImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
        m_ownCanvas = std::make_unique<QPainter>(m_ownImage.get());
    }
}

// A document still open is ended but not submitted; its temporary file goes away with m_file.
TXPrint::~TXPrint() {
    if (m_painter)
        m_painter->end();
}

int TXPrint::unitsPerInch(TScaling scaling) {
    switch (scaling) {
    case pscMil:
        return 1000;
    case pscMetric10:
        return 254;
    case pscMetric100:
        return 2540;
    case pscDot:
        break;
    }
    // Dots have no fixed number per inch; 1 is a neutral divisor, and the conversions handle
    // pscDot separately.
    return 1;
}

void TXPrint::setScaling(TScaling scaling) {
    if (m_printing || scaling == m_scaling)
        return;
    // The margins pass through pixels while the old unit still applies, then return in the new
    // one. At 300 dpi, 254 tenths of a millimetre become 300 pixels and then 1000 mils.
    const int left = unitToDeviceX(MarginLeft);
    const int top = unitToDeviceY(MarginTop);
    const int right = unitToDeviceX(MarginRight);
    const int bottom = unitToDeviceY(MarginBottom);
    m_scaling = scaling;
    MarginLeft = deviceToUnitX(left);
    MarginTop = deviceToUnitY(top);
    MarginRight = deviceToUnitX(right);
    MarginBottom = deviceToUnitY(bottom);
}

// The product is formed in 64 bits so that large values do not overflow before the division. The
// result is truncated.
int TXPrint::unitToDeviceX(int value) const {
    return m_scaling == pscDot ? value
                               : int(qint64(value) * m_device.dpiX / unitsPerInch(m_scaling));
}

int TXPrint::unitToDeviceY(int value) const {
    return m_scaling == pscDot ? value
                               : int(qint64(value) * m_device.dpiY / unitsPerInch(m_scaling));
}

// Reverses unitToDeviceX(), but both truncate, so a round trip can lose a unit: at 300 dpi, 100
// tenths of a millimetre give 118 pixels and come back as 99.
int TXPrint::deviceToUnitX(int value) const {
    return m_scaling == pscDot ? value
                               : int(qint64(value) * unitsPerInch(m_scaling) / m_device.dpiX);
}

int TXPrint::deviceToUnitY(int value) const {
    return m_scaling == pscDot ? value
                               : int(qint64(value) * unitsPerInch(m_scaling) / m_device.dpiY);
}

void TXPrint::setFontSize(int points) {
    m_fontSize = points;
    applyFontSize();
}

// In a scaled unit the painter's scale would enlarge the font again: its size
// is given so that the text is as high in the unit as the points say.
void TXPrint::applyFontSize() {
    // Size 0 leaves the font as it is; a negative size counts by its amount.
    const double size = qAbs(m_fontSize);
    if (size <= 0)
        return;
    // At 300 dpi in mils, 10 points become 33.3, which the page scale of 0.3 brings back to 10 on
    // paper.
    if (m_printing && m_scaling != pscDot)
        m_font.setPointSizeF(size * unitsPerInch(m_scaling) / m_device.dpiY);
    else
        m_font.setPointSizeF(size);
    // The painter holds its own copy of the font, so a change to m_font has to be passed on.
    if (m_painter)
        m_painter->setFont(m_font);
}

int TXPrint::Copies() const {
    // A cleared device mode holds 0 copies, which is reported as 1.
    return m_printerCount > 0 ? qMax(1, m_printer.deviceMode().copies) : 1;
}

void TXPrint::setCopies(int copies) {
    if (m_printerCount == 0)
        return;
    // deviceMode() returns a copy, so the change takes effect only when it is set again, with its
    // field bit marked.
    DeviceMode mode = m_printer.deviceMode();
    mode.copies = copies;
    mode.fields |= DmCopies;
    m_printer.setDeviceMode(mode);
}

QString TXPrint::Title() const {
    return m_printerCount > 0 ? m_printer.title : QString();
}

void TXPrint::setTitle(const QString& title) {
    if (m_printerCount > 0)
        m_printer.title = title;
}

TXPrinterOrientation TXPrint::Orientation() const {
    return m_printerCount > 0 && m_printer.deviceMode().orientation == 2 ? xpoLandscape
                                                                         : xpoPortrait;
}

void TXPrint::setOrientation(TXPrinterOrientation orientation) {
    // Refused while printing because the open PDF already has its page size.
    if (m_printerCount == 0 || m_printing)
        return;
    DeviceMode mode = m_printer.deviceMode();
    mode.orientation = orientation == xpoLandscape ? 2 : 1;
    mode.fields |= DmOrientation;
    m_printer.setDeviceMode(mode);
    // Turning the sheet swaps its sides and moves its margins, so the device values are read
    // again.
    refresh();
}

// With printers present there is no own canvas, so the result is null outside a document.
QPainter* TXPrint::Canvas() {
    return m_printing ? m_painter.get() : m_ownCanvas.get();
}

void TXPrint::BeginDoc() {
    if (m_printerCount == 0 || m_printing)
        return;
    // Picks up changes made to the shared printer object since the last reading.
    refresh();
    m_file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vxprint-XXXXXX.pdf"));
    // m_printing is still false here, so BeginDoc() can be called again after the exception.
    if (!m_file->open())
        throw PrinterError(QStringLiteral("Die Druckdatei ist nicht anlegbar: ") +
                           m_file->errorString());
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // Resolution, margins and page size have to be set before the painter starts, as it takes its
    // first page from them. A width of 2480 pixels at 300 dpi gives 595.2 points.
    m_writer->setResolution(m_device.dpiY);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    const QSizeF points(m_device.physicalWidth * 72.0 / m_device.dpiX,
                        m_device.physicalHeight * 72.0 / m_device.dpiY);
    m_writer->setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    m_writer->setTitle(Title());
    m_writer->setCreator(QStringLiteral("ZadaRud"));
    m_painter = std::make_unique<QPainter>(m_writer.get());
    // Must be set before applyFontSize(), which enlarges the font only while printing. The font is
    // saved in between, so EndDoc() restores the unscaled one.
    m_printing = true;
    setUpPage();
    m_savedFont = m_font;
    applyFontSize();
}

// The Windows device origin is the printable area's corner; a scaled unit
// maps isotropically with the origin at the margins.
void TXPrint::setUpPage() {
    m_painter->resetTransform();
    m_painter->translate(m_device.offsetX, m_device.offsetY);
    const int divisor = unitsPerInch(m_scaling);
    const int left = unitToDeviceX(MarginLeft);
    const int right = unitToDeviceX(MarginRight);
    const int top = unitToDeviceY(MarginTop);
    const int bottom = unitToDeviceY(MarginBottom);
    // In dots the origin stays at the printable corner; the margins only reduce the reported size:
    // 2480 pixels with 100 on each side leave 2279.
    if (m_scaling == pscDot) {
        m_printableWidth = m_device.physicalWidth - left - right - 1;
        m_printableHeight = m_device.physicalHeight - top - bottom - 1;
        return;
    }
    m_printableWidth =
        int(qint64(m_device.physicalWidth - left - right - 1) * divisor / m_device.dpiX);
    m_printableHeight =
        int(qint64(m_device.physicalHeight - top - bottom - 1) * divisor / m_device.dpiY);
    // For mils at 300 dpi, 7200 / 300 * 1000 makes 24000 window units for 7200 pixels, a scale of
    // 0.3.
    int windowX = 7200 / m_device.dpiX * divisor;
    int windowY = divisor * (7200 / m_device.dpiY);
    int viewportX = 7200;
    int viewportY = 7200;
    fitExtents(windowX, viewportX);
    fitExtents(windowY, viewportY);
    // Isotropic: both axes take the smaller scale.
    const double scale = qMin(double(viewportX) / windowX, double(viewportY) / windowY);
    // Subtracting the offset undoes the first translation, so margins count from the sheet's edge.
    // With an offset of 75, a 300 pixel margin moves the origin by another 225. This comes before
    // scale(), as later translations would be in scaled units.
    m_painter->translate(MarginLeft * m_device.dpiX / divisor - m_device.offsetX,
                         MarginTop * m_device.dpiY / divisor - m_device.offsetY);
    m_painter->scale(scale, scale);
}

int TXPrint::EndDoc() {
    if (!m_printing)
        return 0;
    // The painter has to finish the PDF before the writer goes, and the writer before its file is
    // closed.
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_font = m_savedFont;
    // Reset before the submission, so a PrinterError leaves the object ready for another document.
    m_printing = false;
    // The local owner keeps the temporary file on disk until submitPrintJob() returns or throws,
    // then removes it.
    const std::unique_ptr<QTemporaryFile> file = std::move(m_file);
    file->close();
    // The options are read now, so copies changed while drawing still count.
    return submitPrintJob({m_printer.printerName(), Title(), file->fileName(), PrintFormat::Pdf,
                           m_printer.jobOptions()});
}

void TXPrint::setPrinterIndex(int index) {
    m_printer.setPrinterIndex(index);
    refresh();
}

// Without printers m_device keeps its initial 300 dpi, so the unit conversions still work.
void TXPrint::refresh() {
    if (m_printerCount > 0)
        m_device = m_printer.deviceValues();
}
