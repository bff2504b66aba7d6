/*
 * Holds the print settings a program offers its user and carries them to the shared printer
 * object. A settings object edits its own copy of a device mode, checked against the capabilities
 * the set has read for the current printer; nothing reaches the printer until Write() selects it
 * by name and stores the mode. TNewSettings takes plain wishes, corrects those the printer cannot
 * meet and records which it changed. TXPrintSet ties them together: choosing a printer reads its
 * defaults into the current settings, copies them to the new ones and then reads the capabilities.
 * That order matters, as the capabilities are looked up by the current settings' printer name.
 */
#include "capture/printing/XPrintSet.h"

#include "capture/printing/ProgramPrinter.h"
#include "capture/printing/XPrint.h"

#include <cstdlib>

// Assigning a fresh object also resets the extents, which read() builds up paper by paper.
void TCapabilities::clear() {
    *this = TCapabilities();
}

// Replaces everything held before. Lists and names are cut to their maximum sizes, so an index
// here is valid for the cut lists, not necessarily for the other way round.
void TCapabilities::read(const PrinterCodes& codes) {
    clear();
    m_maxCopies = qMax(1, codes.maxCopies);
    m_duplex = codes.duplex;
    m_colorBits = codes.colour ? 24 : 1;
    for (const PaperCode& code : codes.papers.mid(0, MaxPapers)) {
        m_papers << TPaperInformation{code.id, code.name.left(PaperNameLength), code.width,
                                      code.length};
        m_maxExtent = m_maxExtent.expandedTo(QSize(code.width, code.length));
        // The first paper sets the minimum, so its starting value has no influence. Width and
        // length are compared separately: 2100 by 2970 and 1100 by 3300 give a minimum of 1100 by
        // 2970, which is neither paper.
        m_minExtent = m_papers.size() == 1 ? QSize(code.width, code.length)
                                           : m_minExtent.boundedTo(QSize(code.width, code.length));
    }
    for (const TrayCode& code : codes.trays.mid(0, MaxTrays))
        m_trays << TTrayInformation{code.bin, code.name.left(TrayNameLength)};
    for (const QSize& resolution : codes.resolutions.mid(0, MaxResolutions))
        m_resolutions << TResolutionInformation{resolution.width(), resolution.height()};
}

int TCapabilities::paperIndexOf(int id) const {
    for (int i = 0; i < m_papers.size(); ++i) {
        if (m_papers[i].id == id)
            return i;
    }
    return -1;
}

int TCapabilities::trayIndexOf(int bin) const {
    for (int i = 0; i < m_trays.size(); ++i) {
        if (m_trays[i].bin == bin)
            return i;
    }
    return -1;
}

// Rates a paper by the product of its two differences; the smallest wins and a tie keeps the
// earlier entry. For 2000 by 2900, a sheet of 2100 by 2970 scores 100 * 70 = 7000 and one of 1480
// by 2100 scores 520 * 800 = 416000. With fewer than two papers the answer is 0, even for an empty
// list.
int TCapabilities::nearestPaper(int width, int length) const {
    if (m_papers.size() < 2)
        return 0;
    int nearest = 0;
    qint64 smallest = -1;
    for (int i = 0; i < m_papers.size(); ++i) {
        const qint64 product = qint64(std::abs(m_papers[i].width - width)) *
                               qint64(std::abs(m_papers[i].length - length));
        if (smallest < 0 || product < smallest) {
            smallest = product;
            nearest = i;
        }
    }
    return nearest;
}

TSettings::TSettings(TXPrintSet* owner)
    : m_owner(owner) {}

// The owner is not copied, so the settings stay tied to their own set. Unlike the setters, this
// does not call changed().
void TSettings::assign(const TSettings& other) {
    m_printerName = other.m_printerName;
    m_mode = other.m_mode;
}

bool TSettings::hasPrinter() const {
    return m_owner->printersAvailable();
}

// Shared by the settings of one set, so the limits are those of the printer last read.
const TCapabilities& TSettings::capabilities() const {
    return m_owner->m_capabilities;
}

int TSettings::orientation() const {
    // Device mode codes start at 1, the values here at 0: landscape is 2 there and 1 here. A
    // cleared mode holds 0, which the clamp keeps from becoming -1.
    return hasPrinter() ? qMax(0, m_mode.orientation - 1) : 0;
}

void TSettings::setOrientation(int orientation) {
    if (!hasPrinter())
        return;
    m_mode.orientation = orientation + 1;
    m_mode.fields |= DmOrientation;
    changed();
}

int TSettings::copies() const {
    return hasPrinter() ? m_mode.copies : 1;
}

void TSettings::setCopies(int copies) {
    // A count out of range is dropped without a report and the old value stays;
    // TNewSettings::Write() therefore corrects it beforehand.
    if (!hasPrinter() || copies < 1 || copies > capabilities().maxCopies())
        return;
    m_mode.copies = copies;
    m_mode.fields |= DmCopies;
    changed();
}

void TSettings::setCollate(bool collate) {
    if (!hasPrinter())
        return;
    m_mode.collate = collate ? 1 : 0;
    m_mode.fields |= DmCollate;
    changed();
}

int TSettings::color() const {
    return hasPrinter() ? qMax(0, m_mode.color - 1) : 0;
}

void TSettings::setColor(int color) {
    if (!hasPrinter())
        return;
    // A printer with one colour bit gets 0 whatever was asked, stored as code 1, monochrome.
    m_mode.color = (capabilities().colorBits() < 2 ? 0 : color) + 1;
    m_mode.fields |= DmColor;
    changed();
}

int TSettings::duplex() const {
    return hasPrinter() ? qMax(0, m_mode.duplex - 1) : 0;
}

void TSettings::setDuplex(int duplex) {
    if (!hasPrinter())
        return;
    // Without duplex support the request falls back to DuplexOff; the code stored is one above the
    // value.
    m_mode.duplex = (capabilities().duplexCapable() ? duplex : DuplexOff) + 1;
    m_mode.fields |= DmDuplex;
    changed();
}

int TSettings::paper() const {
    return hasPrinter() ? m_mode.paperSize : 9;
}

void TSettings::setPaper(int paperId) {
    const int index = capabilities().paperIndexOf(paperId);
    if (!hasPrinter() || index < 0)
        return;
    // Paper id and form name change together, so that the mode does not name one paper and number
    // another.
    m_mode.paperSize = paperId;
    m_mode.formName = capabilities().paper(index).name.left(FormNameLength);
    m_mode.fields |= DmPaperSize | DmFormName;
    changed();
}

// Gives -1 when the mode's paper is not among those listed.
int TSettings::paperIndex() const {
    return hasPrinter() ? capabilities().paperIndexOf(m_mode.paperSize) : 0;
}

QString TSettings::GetPaperName() const {
    return capabilities().paper(paperIndex()).name;
}

int TSettings::GetPaperWidth() const {
    return capabilities().paper(paperIndex()).width;
}

int TSettings::GetPaperLength() const {
    return capabilities().paper(paperIndex()).length;
}

int TSettings::tray() const {
    return hasPrinter() ? m_mode.defaultSource : 15;
}

void TSettings::setTray(int bin) {
    if (!hasPrinter() || capabilities().trayIndexOf(bin) < 0)
        return;
    m_mode.defaultSource = bin;
    m_mode.fields |= DmDefaultSource;
    changed();
}

int TSettings::trayIndex() const {
    return hasPrinter() ? capabilities().trayIndexOf(m_mode.defaultSource) : 0;
}

// Turns a list position into the printer's bin code, which is what the mode stores.
void TSettings::setTrayIndex(int index) {
    if (index >= 0 && index < capabilities().trayCount())
        setTray(capabilities().tray(index).bin);
}

void TSettings::setResolutionIndex(int index) {
    if (!hasPrinter() || index < 0 || index >= capabilities().resolutionCount())
        return;
    // Both axes are set and marked together, as a resolution may differ between them, such as 600
    // by 1200.
    m_mode.printQuality = capabilities().resolution(index).x;
    m_mode.yResolution = capabilities().resolution(index).y;
    m_mode.fields |= DmPrintQuality | DmYResolution;
    changed();
}

// Takes the selected printer's defaults, not the mode in use; ReadFromPrinter() takes that one. On
// failure both name and mode are cleared, so no half-filled settings remain.
bool TSettings::ReadDefaults() {
    const QString name = m_owner->printer().printerName();
    if (name.isEmpty() || !m_owner->printer().readDefaults(name, m_mode)) {
        Clear();
        return false;
    }
    setPrinterName(name);
    return true;
}

bool TSettings::ReadFromPrinter() {
    if (m_owner->printer().printerIndex() < 0) {
        Clear();
        return false;
    }
    setPrinterName(m_owner->printer().printerName());
    m_mode = m_owner->printer().deviceMode();
    return true;
}

bool TSettings::Write() {
    if (!hasPrinter() || m_printerName.isEmpty())
        return false;
    ProgramPrinter& printer = m_owner->printer();
    // Looked up by name, because positions can shift when the printer list is read again.
    const int index = printer.printers().indexOf(m_printerName);
    if (index < 0) {
        m_owner->fire(m_owner->OnErrorWriteSettings);
        return false;
    }
    // The printer has to be selected first: a change of printer loads its defaults and would
    // overwrite a mode set earlier.
    printer.setPrinterIndex(index);
    printer.setDeviceMode(m_mode);
    return true;
}

void TSettings::Clear() {
    m_printerName.clear();
    m_mode = {};
}

bool TNewSettings::Write() {
    // The flags describe this call alone. Corrected values are also written back to the members,
    // so the caller can read what was used.
    m_corrections = 0;
    // Starts from the printer's defaults, so whatever the setters below do not touch or refuse
    // keeps a value of that printer.
    if (!ReadDefaults())
        return false;
    const TCapabilities& caps = capabilities();
    setOrientation(Orientation);
    // With a maximum of 99, a wish of 500 becomes 99 and a wish of 0 becomes 1.
    if (Copies <= 0 || Copies > caps.maxCopies()) {
        Copies = Copies <= 0 ? 1 : caps.maxCopies();
        m_corrections |= CorrectedCopies;
    }
    setCopies(Copies);
    setCollate(Collate);
    if (Color == 1 && caps.colorBits() < 2) {
        Color = 0;
        m_corrections |= CorrectedColor;
    }
    setColor(Color);
    if (Duplex != DuplexOff && !caps.duplexCapable()) {
        Duplex = DuplexOff;
        m_corrections |= CorrectedDuplex;
    }
    setDuplex(Duplex);
    // setPaper() checks the list again, so on a printer without id 9 the default paper read above
    // stays in the mode. The tray below works the same way with bin 15.
    if (Paper <= 0 || caps.paperIndexOf(Paper) < 0) {
        Paper = 9;
        m_corrections |= CorrectedPaper;
    }
    setPaper(Paper);
    if (Tray < 0 || caps.trayIndexOf(Tray) < 0) {
        Tray = 15;
        m_corrections |= CorrectedTray;
    }
    setTray(Tray);
    if (ResolutionIndex < 0 || ResolutionIndex >= caps.resolutionCount()) {
        ResolutionIndex = 0;
        m_corrections |= CorrectedResolution;
    }
    setResolutionIndex(ResolutionIndex);
    // The base method has to be named, as a plain Write() would call this one again.
    if (!TSettings::Write())
        return false;
    // Brings the current settings in line with what the printer object now holds.
    m_owner->CurrentSettings().ReadFromPrinter();
    return true;
}

// Name and sizes come from the fixed table, not from the printer, so an id outside 1 to 41 gives
// an empty name and zero lengths.
QString TNewSettings::GetPaperName() const {
    const TSystemPaper* entry = systemPaper(Paper);
    return entry ? QString::fromUtf8(entry->name) : QString();
}

int TNewSettings::GetPaperWidth() const {
    const TSystemPaper* entry = systemPaper(Paper);
    return entry ? entry->width : 0;
}

int TNewSettings::GetPaperLength() const {
    const TSystemPaper* entry = systemPaper(Paper);
    return entry ? entry->length : 0;
}

TXPrintSet::TXPrintSet(ProgramPrinter& printer)
    : m_printer(printer)
    , m_current(this)
    , m_new(this) {
    m_printer.refresh();
    m_printers = m_printer.printers();
    // A failure here raises no event; the settings stay cleared and the capabilities unread.
    if (m_printers.isEmpty() || !m_current.ReadDefaults()) {
        m_current.Clear();
        return;
    }
    m_new.assign(m_current);
    readCapabilities();
}

// Meant to run once the canvas is linked and the handlers are set, since it uses both. It also
// records the printer index found at that point.
void TXPrintSet::Loaded() {
    if (XPrint)
        XPrint->refresh();
    if (m_printer.printers().isEmpty())
        fire(OnNoPrinterAvailable);
    m_loadedIndex = GetPrinterIndex();
}

int TXPrintSet::GetPrinterIndex() const {
    return printersAvailable() ? m_printer.printerIndex() : -1;
}

void TXPrintSet::SetPrinterIndex(int index) {
    // Choosing the current printer again changes nothing, so edited settings are kept.
    if (!printersAvailable() || index == GetPrinterIndex())
        return;
    // Through the linked canvas, which then reads its device values again.
    if (XPrint)
        XPrint->setPrinterIndex(index);
    else
        m_printer.setPrinterIndex(index);
    // ReadDefaults() has already cleared the current settings on failure, so only the new ones are
    // left to clear.
    if (!m_current.ReadDefaults()) {
        m_new.Clear();
        fire(OnErrorReadSettings);
        return;
    }
    m_new.assign(m_current);
    readCapabilities();
}

bool TXPrintSet::readCapabilities() {
    // Needs the current settings to be read first; an empty printer name leaves cleared
    // capabilities and returns false.
    if (m_current.printerName().isEmpty()) {
        m_capabilities.clear();
        return false;
    }
    m_capabilities.read(ProgramPrinter::codesOf(m_current.printerName()));
    return true;
}
