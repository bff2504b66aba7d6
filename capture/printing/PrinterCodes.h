#pragma once

#include "platform/printing/PrinterAccess.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>

// The Windows codes the print engine keeps (paper ids, bin numbers, duplex and
// colour values of a device mode) against the IPP values of CUPS.

// One of the Windows paper sizes 1 to 41 with its German name; lengths in
// tenths of a millimetre.
struct TSystemPaper {
    const char* name;
    const char* sizeText;
    int width;
    int length;
};

// The entry of a paper id 1 to 41; nullptr for any other id.
const TSystemPaper* systemPaper(int paperId);

// The Windows paper id of a PWG media name (by its size); 0 when Windows has none.
int windowsPaperIdOfMedia(const QString& pwgMedia);
// The PWG media name of a Windows paper id; empty when the id names no size.
QString mediaOfWindowsPaperId(int paperId);

// The Windows bin of a media-source keyword; 0 when the fixed table has none.
int windowsBinOfSource(const QString& keyword);
// The German text for a media-source keyword ("Fach 2" for "tray-2").
QString germanSourceName(const QString& keyword);

// The device mode's fields that a setter marks (Windows DM_ bits).
enum DeviceModeField : unsigned {
    DmOrientation = 0x1,
    DmPaperSize = 0x2,
    DmCopies = 0x100,
    DmDefaultSource = 0x200,
    DmPrintQuality = 0x400,
    DmColor = 0x800,
    DmDuplex = 0x1000,
    DmYResolution = 0x2000,
    DmCollate = 0x8000,
    DmFormName = 0x10000,
};

// The public part of a Windows device mode, with its codes: orientation 1
// portrait, 2 landscape; colour 1 monochrome, 2 colour; duplex 1 off, 2 long
// side, 3 short side. Zero everywhere is a cleared device mode.
struct DeviceMode {
    unsigned fields = 0;
    int orientation = 0;
    int paperSize = 0;
    int copies = 0;
    int defaultSource = 0;
    int printQuality = 0;
    int yResolution = 0;
    int color = 0;
    int duplex = 0;
    int collate = 0;
    QString formName; // at most 32 characters

    bool operator==(const DeviceMode&) const = default;
};

constexpr int FormNameLength = 32;

struct PaperCode {
    int id = 0;
    QString keyword;
    QString name;
    int width = 0; // tenths of a millimetre
    int length = 0;
};

struct TrayCode {
    int bin = 0;
    QString keyword;
    QString name;
};

// A printer's capabilities in Windows codes.
struct PrinterCodes {
    QList<PaperCode> papers;
    QList<TrayCode> trays;
    QList<QSize> resolutions; // never empty: the device resolution stands in
    int maxCopies = 1;
    bool duplex = false;
    bool colour = false;

    const PaperCode* paper(int id) const;
    const TrayCode* tray(int bin) const;
};

// The resolution a printer without any is drawn at.
constexpr int FallbackDpi = 300;

PrinterCodes printerCodesOf(const PrinterCapabilities& caps);

// The device mode a printer starts with: its defaults, the user's own options
// for it on top.
DeviceMode defaultDeviceMode(const PrinterCapabilities& caps, const PrinterCodes& codes,
                             const QMap<QString, QString>& userOptions);

// The IPP options of a job printed with a device mode; a value the printer
// lacks is left out.
QMap<QString, QString> jobOptionsOf(const DeviceMode& mode, const PrinterCodes& codes);
