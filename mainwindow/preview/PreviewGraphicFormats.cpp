/*
 * Maps a file extension to the format name for Qt's image reader and to a description. The
 * built-in extensions sit in a constant table; RegisterPreviewGraphicFormats adds others that
 * point to the same formats. The lookups by file and by extension go through Find, which asks the
 * table first and the registered extras second. Both sides are compared in the form Clean gives
 * them, and an extra is known only after its registration.
 */
#include "mainwindow/preview/PreviewGraphicFormats.h"

#include <QFileInfo>
#include <QImageReader>

#include <array>

namespace {

// DCX, EPS, PCX and Windows metafiles have no reader in Qt: their files fail
// to load and the preview says so.
const PreviewGraphicFormats::Format Bitmap{"bmp", QStringLiteral("Bitmap file")};
const PreviewGraphicFormats::Format Dcx{"dcx", QStringLiteral("DCX file")};
const PreviewGraphicFormats::Format Eps{"eps", QStringLiteral("Encapsulated postscript")};
const PreviewGraphicFormats::Format Icon{"ico", QStringLiteral("Windows icon")};
const PreviewGraphicFormats::Format Jpeg{"jpeg", QStringLiteral("JPEG")};
const PreviewGraphicFormats::Format Pcx{"pcx", QStringLiteral("ZSoft PC Paintbrush")};
const PreviewGraphicFormats::Format Png{"png", QStringLiteral("Portable Network Graphic")};
// Qt's reader of "ppm" reads the grey and bitmap variants as well.
const PreviewGraphicFormats::Format Ppm{"ppm", QStringLiteral("Portable Pixelmap")};
const PreviewGraphicFormats::Format Tga{"tga", QStringLiteral("Truevision Targa")};
const PreviewGraphicFormats::Format Tiff{"tiff", QStringLiteral("TIFF file")};
const PreviewGraphicFormats::Format Metafile{"wmf", QStringLiteral("Windows meta file")};

// Several extensions may share one format, so an entry points to one of the constants above
// instead of holding a copy.
struct Known {
    const char* Extension; // upper case, without "."
    const PreviewGraphicFormats::Format* Format;
};

// The count has to match the entries: with a larger one the spare entries would hold null
// pointers.
const std::array<Known, 19> KnownExtensions{{
    {"BMP", &Bitmap}, {"DCX", &Dcx},   {"EPS", &Eps},      {"ICO", &Icon},     {"JPG", &Jpeg},
    {"JPEG", &Jpeg},  {"PCX", &Pcx},   {"PCC", &Pcx},      {"PNG", &Png},      {"PPM", &Ppm},
    {"PGM", &Ppm},    {"PBM", &Ppm},   {"TGA", &Tga},      {"VST", &Tga},      {"AFI", &Tga},
    {"TIF", &Tiff},   {"TIFF", &Tiff}, {"WMF", &Metafile}, {"EMF", &Metafile},
}};

QString Clean(const QString& Extension) {
    QString Result = Extension;
    // Takes out dots anywhere, not just the leading one: " .t.if " becomes "TIF".
    Result.remove(QLatin1Char('.'));
    return Result.trimmed().toUpper();
}

bool QtHasReader(const QString& Extension) {
    // Qt lists its formats in lower case, and the list depends on the image plugins present at run
    // time.
    return QImageReader::supportedImageFormats().contains(Extension.toLower().toLatin1());
}

} // namespace

const PreviewGraphicFormats::Format* PreviewGraphicFormats::KnownFormat(const QString& Extension) {
    const QString Key = Clean(Extension);
    for (const Known& Entry : KnownExtensions)
        if (Key == QLatin1String(Entry.Extension))
            return Entry.Format;
    return nullptr;
}

int PreviewGraphicFormats::RegisterPreviewGraphicFormats(
    const QStringList& ExtensionCompatibility) {
    int Registered = 0;
    for (const QString& Line : ExtensionCompatibility) {
        // The first "=" divides the line. For ".tif=.001, .002" the target is the TIFF format and
        // the extras become "001" and "002", which returns 2 if neither had a reader.
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        if (Equals < 0)
            continue;
        const QString Name = Line.left(Equals).trimmed();
        // The left side is a known extension as admin.ini writes it, with its ".".
        const Format* Target =
            Name.startsWith(QLatin1Char('.')) ? KnownFormat(Name.mid(1)) : nullptr;
        if (!Target)
            continue;
        const QStringList Extras = Line.mid(Equals + 1).split(QLatin1Char(','));
        for (const QString& Extra : Extras) {
            const QString Key = Clean(Extra);
            // Find also sees what this loop has inserted, so the first line to name an extension
            // keeps it, and a second call with the same lines returns 0.
            if (Key.isEmpty() || Find(Key) || QtHasReader(Key))
                continue;
            // The pointer stays valid because the formats are constants that live as long as the
            // program.
            m_extra.insert(Key, Target);
            ++Registered;
        }
    }
    return Registered;
}

const PreviewGraphicFormats::Format* PreviewGraphicFormats::Find(const QString& Extension) const {
    if (const Format* Builtin = KnownFormat(Extension))
        return Builtin;
    return m_extra.value(Clean(Extension), nullptr);
}

QByteArray PreviewGraphicFormats::FormatForExtension(const QString& Extension) const {
    const Format* Found = Find(Extension);
    return Found ? Found->QtFormat : QByteArray();
}

QString PreviewGraphicFormats::DescriptionForExtension(const QString& Extension) const {
    const Format* Found = Find(Extension);
    return Found ? Found->Description : QString();
}

QByteArray PreviewGraphicFormats::FormatForFile(const QString& FileName) const {
    // The folder is cut off first, so a dot in its name is not taken for the file's: "a.b/scan"
    // has no extension.
    const QString Name = QFileInfo(FileName).fileName();
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0)
        return {};
    // Only the part after the last dot counts: "scan.old.tif" is looked up as "tif". A name ending
    // in a dot gives an empty extension, which matches nothing.
    return FormatForExtension(Name.mid(Dot + 1));
}
