/*
 * Translates between the keywords by which CUPS describes a printer and numeric device settings in
 * the Windows manner. printerCodesOf comes first: it gives each paper and source of a printer a
 * number and keeps the keyword beside it. With that table defaultDeviceMode turns user options and
 * printer defaults into a DeviceMode, and jobOptionsOf turns a DeviceMode back into job options.
 * Both need the codes of the printer concerned, since numbers from 256 on depend on the order of
 * that printer's lists.
 */
#include "capture/printing/PrinterCodes.h"

#include <QPageSize>

#include <cups/cups.h>

#include <array>

namespace {

// Windows paper sizes 1 to 41 (DMPAPER_*), the German names of the print dialogs.
const std::array<TSystemPaper, 41> systemPaperTable{{
    {"Letter", "8\u00bd\"x11\"", 2159, 2794},
    {"Letter Small", "8\u00bd\"x11\"", 2159, 2794},
    {"Tabloid", "11\"x17\"", 2794, 4318},
    {"Ledger", "17\"x11\"", 4318, 2794},
    {"Legal", "8\u00bd\"x14\"", 2159, 3556},
    {"Statement", "5\u00bd\"x8\u00bd\"", 1397, 2159},
    {"Executive", "7\u00bc\"x10\u00bd\"", 1842, 2667},
    {"A3", "297x420mm\u00b2", 2970, 4200},
    {"A4", "210x297mm\u00b2", 2100, 2970},
    {"A4 (small)", "210x297mm\u00b2", 2100, 2970},
    {"A5", "148x210mm\u00b2", 1480, 2100},
    {"B4", "250x354mm\u00b2", 2500, 3540},
    {"B5", "182x257mm\u00b2", 1820, 2570},
    {"Folie", "8\u00bd\"x13\"", 2159, 3302},
    {"Quarto", "215x275mm\u00b2", 2150, 2750},
    {"10\"x14\"", "10\"x14\"", 2540, 3556},
    {"11\"x17\"", "11\"x17\"", 2794, 4318},
    {"Note", "8\u00bd\"x11\"", 2159, 2794},
    {"Umschlag #9", "3\u215e\"x8\u215e\"", 984, 2254},
    {"Umschlag #10", "4\u215b\"x9\u00bd\"", 1048, 2413},
    {"Umschlag #11", "4\u00bd\"x10\u215c\"", 1143, 2635},
    {"Umschlag #12", "4\u00be\"x11\"", 1207, 2794},
    {"Umschlag #14", "5\"x11\u00bd\"", 1270, 2921},
    {"C Sheet", "17\"x22\"", 4318, 5588},
    {"D Sheet", "22\"x34\"", 5588, 8636},
    {"E Sheet", "34\"x44\"", 8636, 11176},
    {"Umschlag DL", "110x220mm\u00b2", 1100, 2200},
    {"Umschlag C5", "162x229mm\u00b2", 1620, 2290},
    {"Umschlag C3", "324x458mm\u00b2", 3240, 4580},
    {"Umschlag C4", "229x324mm\u00b2", 2290, 3240},
    {"Umschlag C6", "114x162mm\u00b2", 1140, 1620},
    {"Umschlag C65", "114x229mm\u00b2", 1140, 2290},
    {"Umschlag B4", "250x353mm\u00b2", 2500, 3530},
    {"Umschlag B5", "176x250mm\u00b2", 1760, 2500},
    {"Umschlag B6", "176x125mm\u00b2", 1760, 1250},
    {"Italienischer Umschlag", "110x230mm\u00b2", 1100, 2300},
    {"Umschlag Monarch", "3\u215e\"x7\u00bd\"", 984, 1905},
    {"Umschlag 6\u00be", "3\u215d\"x6\u00bd\"", 921, 1651},
    {"US Std. Fanfold", "14\u215e\"x11\"", 3778, 2794},
    {"German Std. Fanfold", "8\u00bd\"x12\"", 2159, 3048},
    {"German Legal Fanfold", "8\u00bd\"x13\"", 2159, 3302},
}};

// Rows are searched by keyword. The bin numbers have gaps, so a row's position says nothing about
// its bin.
struct SourceBin {
    const char* keyword;
    int bin;
    const char* name;
};

// Windows bins (DMBIN_*) of the media-source keywords that have one.
const std::array<SourceBin, 7> sourceBinTable{{
    {"top", 1, "Oberes Fach"},
    {"bottom", 2, "Unteres Fach"},
    {"middle", 3, "Mittleres Fach"},
    {"manual", 4, "Manuelle Zufuhr"},
    {"envelope", 5, "Umschlagzufuhr"},
    {"auto", 7, "Automatisch"},
    {"large-capacity", 11, "Gro\u00dfraumfach"},
}};

// Windows gives sizes and bins without a fixed number ids from 256 on.
constexpr int firstOwnCode = 256;

// The inverse of duplexOfIppSides for 2 and 3; every other value prints on one side.
QString ippSidesOf(int duplex) {
    switch (duplex) {
    case 2:
        return QStringLiteral("two-sided-long-edge");
    case 3:
        return QStringLiteral("two-sided-short-edge");
    default:
        return QStringLiteral("one-sided");
    }
}

// An unknown or empty keyword counts as one-sided.
int duplexOfIppSides(const QString& sides) {
    if (sides == u"two-sided-long-edge")
        return 2;
    if (sides == u"two-sided-short-edge")
        return 3;
    return 1;
}

// 600 by 600 becomes "600dpi", 1200 by 600 becomes "1200x600dpi"; resolutionOfText reads both
// forms.
QString resolutionText(int x, int y) {
    return x == y ? QStringLiteral("%1dpi").arg(x) : QStringLiteral("%1x%2dpi").arg(x).arg(y);
}

// A single number stands for both directions: "600dpi" gives 600 by 600. Text that is no number
// gives 0, and jobOptionsOf leaves such a resolution out.
QSize resolutionOfText(const QString& text) {
    QString value = text;
    value.remove(QStringLiteral("dpi"));
    const int x = value.section('x', 0, 0).toInt();
    const int y = value.contains('x') ? value.section('x', 1, 1).toInt() : x;
    return {x, y};
}

// The printer's text for a size; where it has none, the German name of the
// Windows id, else Qt's name for the size.
QString paperNameOf(const PrinterMedia& media, int id) {
    // A name equal to the keyword is no real name and is passed over.
    if (!media.name.isEmpty() && media.name != media.keyword)
        return media.name;
    if (const TSystemPaper* entry = systemPaper(id))
        return QString::fromUtf8(entry->name);
    // Ids up to 41 were answered by the table above. Own ids from 256 on are unknown to Qt and
    // fall through to the keyword.
    if (id > 0 && id < 256)
        return QPageSize::name(QPageSize::id(id));
    return media.keyword;
}

} // namespace

// The id is the table position plus one: id 9 reads index 8, "A4". The result points into the
// constant table and must not be deleted; ids outside it give null.
const TSystemPaper* systemPaper(int paperId) {
    if (paperId < 1 || paperId > static_cast<int>(systemPaperTable.size()))
        return nullptr;
    return &systemPaperTable[static_cast<size_t>(paperId - 1)];
}

// Goes by size, not by name. CUPS gives hundredths of a millimetre, so A4 arrives as 21000 by
// 29700, is looked up as 210 by 297 mm and yields 9. 0 means that there is no Windows number.
int windowsPaperIdOfMedia(const QString& pwgMedia) {
    const pwg_media_t* media = pwgMediaForPWG(pwgMedia.toUtf8().constData());
    if (!media)
        return 0;
    const QPageSize::PageSizeId id =
        QPageSize::id(QSizeF(media->width / 100.0, media->length / 100.0), QPageSize::Millimeter);
    return id == QPageSize::Custom ? 0 : QPageSize::windowsId(id);
}

// The way back, again by size: 210 mm becomes 21000 for the CUPS lookup. The result is empty when
// Qt knows no size for the id or CUPS no media for the size.
QString mediaOfWindowsPaperId(int paperId) {
    const QPageSize::PageSizeId id = QPageSize::id(paperId);
    if (paperId <= 0 || id == QPageSize::Custom)
        return {};
    const QSizeF size = QPageSize::size(id, QPageSize::Millimeter);
    const pwg_media_t* media =
        pwgMediaForSize(qRound(size.width() * 100), qRound(size.height() * 100));
    return media ? QString::fromUtf8(media->pwg) : QString();
}

// 0 means that the keyword has no fixed bin; printerCodesOf then assigns a number of its own.
int windowsBinOfSource(const QString& keyword) {
    for (const SourceBin& entry : sourceBinTable) {
        if (keyword == QLatin1String(entry.keyword))
            return entry.bin;
    }
    return 0;
}

QString germanSourceName(const QString& keyword) {
    for (const SourceBin& entry : sourceBinTable) {
        if (keyword == QLatin1String(entry.keyword))
            return QString::fromUtf8(entry.name);
    }
    // Both prefixes are five characters long, so "tray-2" becomes "Fach 2" and "roll-1" becomes
    // "Rolle 1". Other unknown keywords are returned unchanged.
    if (keyword.startsWith(u"tray-"))
        return QStringLiteral("Fach ") + keyword.mid(5);
    if (keyword.startsWith(u"roll-"))
        return QStringLiteral("Rolle ") + keyword.mid(5);
    return keyword;
}

// The pointer leads into papers and is good only until that list changes. While printerCodesOf is
// still filling the list, it uses the result merely as a yes or no.
const PaperCode* PrinterCodes::paper(int id) const {
    for (const PaperCode& code : papers) {
        if (code.id == id)
            return &code;
    }
    return nullptr;
}

// Works like paper, and the pointer has the same limit with regard to trays.
const TrayCode* PrinterCodes::tray(int bin) const {
    for (const TrayCode& code : trays) {
        if (code.bin == bin)
            return &code;
    }
    return nullptr;
}

PrinterCodes printerCodesOf(const PrinterCapabilities& caps) {
    PrinterCodes codes;
    for (int i = 0; i < caps.media.size(); ++i) {
        const PrinterMedia& media = caps.media[i];
        // An own id is 256 plus the position in caps.media, not a running count. If the entries at
        // positions 0 and 3 are both A4, the first gets 9 and the other 259. A different order of
        // the list therefore gives different own ids.
        int id = windowsPaperIdOfMedia(media.keyword);
        // Two media of one size (a borderless variant): the second gets an own id.
        if (id == 0 || codes.paper(id))
            id = firstOwnCode + i;
        // The size is divided by ten and rounded: 21000 becomes 2100, the way systemPaperTable
        // writes the width of A4.
        codes.papers << PaperCode{id, media.keyword, paperNameOf(media, id),
                                  qRound(media.width / 10.0), qRound(media.length / 10.0)};
    }
    for (int i = 0; i < caps.sources.size(); ++i) {
        const PrinterChoice& source = caps.sources[i];
        int bin = windowsBinOfSource(source.keyword);
        // The same rule as for papers: "tray-1" has no fixed bin, so at position 2 it gets 258.
        if (bin == 0 || codes.tray(bin))
            bin = firstOwnCode + i;
        const bool named = !source.name.isEmpty() && source.name != source.keyword;
        codes.trays << TrayCode{bin, source.keyword,
                                named ? source.name : germanSourceName(source.keyword)};
    }
    codes.resolutions = caps.resolutions;
    // The list must not stay empty, because defaultDeviceMode may take its first entry.
    if (codes.resolutions.isEmpty())
        codes.resolutions << (caps.defaultResolution.isValid() ? caps.defaultResolution
                                                               : QSize(FallbackDpi, FallbackDpi));
    // At least 1, so that the range for the copies in defaultDeviceMode is never reversed.
    codes.maxCopies = qMax(1, caps.maxCopies);
    codes.duplex = caps.sides.contains(QStringLiteral("two-sided-long-edge")) ||
                   caps.sides.contains(QStringLiteral("two-sided-short-edge"));
    codes.colour = caps.colorModes.contains(QStringLiteral("color"));
    return codes;
}

// A user option takes precedence over the printer's default. Paper and tray are found by keyword
// in codes, so the numbers chosen here are the ones jobOptionsOf can translate back.
DeviceMode defaultDeviceMode(const PrinterCapabilities& caps, const PrinterCodes& codes,
                             const QMap<QString, QString>& userOptions) {
    DeviceMode mode;
    // Marks these values as set; jobOptionsOf passes on only what is marked.
    mode.fields = DmOrientation | DmPaperSize | DmCopies | DmDefaultSource | DmPrintQuality |
                  DmColor | DmDuplex | DmYResolution | DmCollate | DmFormName;
    mode.orientation = userOptions.value(QStringLiteral("orientation-requested")) == u"4" ? 2 : 1;
    const QString media = userOptions.value(QStringLiteral("media"), caps.defaultMedia);
    // If no paper has the keyword, paperSize and formName keep the initial values of DeviceMode.
    for (const PaperCode& paper : codes.papers) {
        if (paper.keyword == media) {
            mode.paperSize = paper.id;
            mode.formName = paper.name.left(FormNameLength);
            break;
        }
    }
    // Text that is no number reads as 0 and is raised to 1; with a maximum of 99, a wish for 500
    // becomes 99.
    mode.copies =
        qBound(1, userOptions.value(QStringLiteral("copies"), QStringLiteral("1")).toInt(),
               codes.maxCopies);
    const QString source = userOptions.value(QStringLiteral("media-source"), caps.defaultSource);
    // Stays when no tray has the wanted keyword. printerCodesOf assigns no tray the number 15, so
    // jobOptionsOf then sends no "media-source".
    mode.defaultSource = 15; // DMBIN_FORMSOURCE: the printer picks by the paper
    for (const TrayCode& tray : codes.trays) {
        if (tray.keyword == source) {
            mode.defaultSource = tray.bin;
            break;
        }
    }
    const QString colorMode =
        userOptions.value(QStringLiteral("print-color-mode"), caps.defaultColorMode);
    // On a colour printer every mode except "monochrome" counts as colour, even an empty one; a
    // printer without colour gets 1 in any case.
    mode.color = codes.colour && colorMode != u"monochrome" ? 2 : 1;
    // A printer that cannot print on both sides gets 1, whatever the user options say.
    mode.duplex =
        codes.duplex
            ? duplexOfIppSides(userOptions.value(QStringLiteral("sides"), caps.defaultSides))
            : 1;
    QSize resolution =
        caps.defaultResolution.isValid() ? caps.defaultResolution : codes.resolutions.first();
    // The user's resolution is taken without comparing it with the printer's list; jobOptionsOf
    // makes that comparison.
    if (userOptions.contains(QStringLiteral("printer-resolution")))
        resolution = resolutionOfText(userOptions.value(QStringLiteral("printer-resolution")));
    mode.printQuality = resolution.width();
    mode.yResolution = resolution.height();
    mode.collate = 1;
    return mode;
}

// Writes an option only if its field is marked in mode.fields. Paper, tray and resolution must
// also be found in codes, otherwise their option is left out and the rest is still written.
QMap<QString, QString> jobOptionsOf(const DeviceMode& mode, const PrinterCodes& codes) {
    QMap<QString, QString> options;
    // Mirrors defaultDeviceMode: 2 is written as "4", every other orientation as "3".
    if (mode.fields & DmOrientation)
        options.insert(QStringLiteral("orientation-requested"),
                       mode.orientation == 2 ? QStringLiteral("4") : QStringLiteral("3"));
    if (const PaperCode* paper = codes.paper(mode.paperSize); paper && (mode.fields & DmPaperSize))
        options.insert(QStringLiteral("media"), paper->keyword);
    if (const TrayCode* tray = codes.tray(mode.defaultSource);
        tray && (mode.fields & DmDefaultSource))
        options.insert(QStringLiteral("media-source"), tray->keyword);
    // A single copy is not written, so a missing "copies" means one, which is also how
    // defaultDeviceMode reads it.
    if ((mode.fields & DmCopies) && mode.copies > 1)
        options.insert(QStringLiteral("copies"), QString::number(mode.copies));
    if (mode.fields & DmCollate)
        options.insert(QStringLiteral("multiple-document-handling"),
                       mode.collate ? QStringLiteral("separate-documents-collated-copies")
                                    : QStringLiteral("separate-documents-uncollated-copies"));
    // Colour asked of a printer that has none is sent as "monochrome" instead of being left out.
    if (mode.fields & DmColor)
        options.insert(QStringLiteral("print-color-mode"), mode.color == 2 && codes.colour
                                                               ? QStringLiteral("color")
                                                               : QStringLiteral("monochrome"));
    if ((mode.fields & DmDuplex) && codes.duplex)
        options.insert(QStringLiteral("sides"), ippSidesOf(mode.duplex));
    // A vertical resolution of 0 means the same as the horizontal one: 600 and 0 are looked up as
    // 600 by 600.
    const QSize resolution(mode.printQuality,
                           mode.yResolution ? mode.yResolution : mode.printQuality);
    // Both directions must match an entry of the list exactly; a zero or negative quality is never
    // sent as a resolution.
    if ((mode.fields & DmPrintQuality) && resolution.width() > 0 &&
        codes.resolutions.contains(resolution))
        options.insert(QStringLiteral("printer-resolution"),
                       resolutionText(resolution.width(), resolution.height()));
    return options;
}
