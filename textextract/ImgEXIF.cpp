/*
 * Turns the metadata of an image file into text: lists of "name=value" lines, single values, and
 * one string of words. The public readers fetch an ImageMetadata with readImageMetadata, and the
 * fill functions build their lists from that struct without touching the file. Lookups of a
 * summary, thumbnail or IPTC entry build the matching list and search its lines, so the
 * "name=value" form is what joins the two halves. No metadata is kept between calls, so asking for
 * several values one by one reads the file again for each.
 */
#include "textextract/ImgEXIF.h"

#include "foundation/files/TextFiles.h"
#include "platform/core/UserInterface.h"

#include <QFileInfo>

#include <array>

namespace {

// --- the summary of a photo (docs/image-metadata.md lists the same table)

enum class Combine {
    FirstOf, // the value of the first key the file holds
    AllOf,   // the values of all keys joined by the separator, only when all are there
};

struct SummaryRow {
    const char* label;
    Combine combine;
    // Used by AllOf rows only; a FirstOf row returns a single value and leaves it empty.
    const char* separator;
    // A row that names one key leaves the second pointer null, which summaryValue skips.
    std::array<const char*, 2> keys;
};

// The order here is the order of the lines in the summary list. The labels are also lookup names:
// shortSummary finds its parts by them, so a renamed label must be changed there too, or that part
// silently drops out. A label must hold neither ": " nor "=", because later steps split the line
// at the first of these.
constexpr SummaryRow SummaryRows[] = {
    {"Camera make", Combine::FirstOf, "", {"Exif.Image.Make"}},
    {"Camera model", Combine::FirstOf, "", {"Exif.Image.Model"}},
    {"Date taken", Combine::FirstOf, "", {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTime"}},
    {"Image size",
     Combine::AllOf,
     " x ",
     {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"}},
    {"Orientation", Combine::FirstOf, "", {"Exif.Image.Orientation"}},
    {"Exposure time", Combine::FirstOf, "", {"Exif.Photo.ExposureTime"}},
    {"Aperture", Combine::FirstOf, "", {"Exif.Photo.FNumber"}},
    {"ISO speed", Combine::FirstOf, "", {"Exif.Photo.ISOSpeedRatings"}},
    {"Focal length", Combine::FirstOf, "", {"Exif.Photo.FocalLength"}},
    {"Flash", Combine::FirstOf, "", {"Exif.Photo.Flash"}},
    {"Exposure program", Combine::FirstOf, "", {"Exif.Photo.ExposureProgram"}},
    {"Metering mode", Combine::FirstOf, "", {"Exif.Photo.MeteringMode"}},
    {"White balance", Combine::FirstOf, "", {"Exif.Photo.WhiteBalance"}},
    {"Description", Combine::FirstOf, "", {"Exif.Image.ImageDescription"}},
    {"Artist", Combine::FirstOf, "", {"Exif.Image.Artist"}},
    {"Copyright", Combine::FirstOf, "", {"Exif.Image.Copyright"}},
    {"Software", Combine::FirstOf, "", {"Exif.Image.Software"}},
    {"GPS latitude",
     Combine::AllOf,
     " ",
     {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef"}},
    {"GPS longitude",
     Combine::AllOf,
     " ",
     {"Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef"}},
    {"GPS altitude", Combine::FirstOf, "", {"Exif.GPSInfo.GPSAltitude"}},
};

// Matches the full key exactly, case included, and the first tag wins. The pointer leads into the
// metadata passed in, so it is valid only while that object lives unchanged; null means the key is
// absent.
const QString* exifValue(const ImageMetadata& metadata, const char* key) {
    const QLatin1StringView wanted(key);
    for (const ImageMetadataTag& tag : metadata.exifTags) {
        if (tag.key == wanted)
            return &tag.value;
    }
    return nullptr;
}

// An empty value counts as missing in both modes. For "Date taken" an empty DateTimeOriginal falls
// through to DateTime. For "Image size" the values 4000 and 3000 give "4000 x 3000", but if either
// is missing the result is empty rather than half a size. A FirstOf row without a match reaches
// the final join with no values and so gives an empty text too.
QString summaryValue(const ImageMetadata& metadata, const SummaryRow& row) {
    QStringList values;
    for (const char* key : row.keys) {
        if (!key)
            continue;
        const QString* value = exifValue(metadata, key);
        if (value && !value->isEmpty() && row.combine == Combine::FirstOf)
            return *value;
        if (row.combine == Combine::AllOf) {
            if (!value || value->isEmpty())
                return {};
            values.append(*value);
        }
    }
    return values.join(QLatin1StringView(row.separator));
}

// "Label: value" per summary entry the file holds.
QStringList longSummary(const ImageMetadata& metadata) {
    QStringList lines;
    for (const SummaryRow& row : SummaryRows) {
        const QString value = summaryValue(metadata, row);
        if (!value.isEmpty())
            lines.append(QLatin1StringView(row.label) + QStringLiteral(": ") + value);
    }
    return lines;
}

// The label is compared with case; an unknown one gives the same empty text as an entry the file
// lacks.
QString summaryEntry(const ImageMetadata& metadata, const char* label) {
    for (const SummaryRow& row : SummaryRows) {
        if (qstrcmp(row.label, label) == 0)
            return summaryValue(metadata, row);
    }
    return {};
}

// The camera, the date and the exposure on one line, for example
// "Canon EOS 5D, 2023:05:01 12:34:56, 1/200 s, F5.6, ISO 100, 50.0 mm".
QString shortSummary(const ImageMetadata& metadata) {
    // With make "Canon" and model "Canon EOS 5D" the model stands alone, while "NIKON" and "D90"
    // give "NIKON D90". If one of the two is missing, the other remains without a stray blank: an
    // empty make is a prefix of any model, and trimming handles an empty model.
    const QString make = summaryEntry(metadata, "Camera make");
    const QString model = summaryEntry(metadata, "Camera model");
    // Most cameras repeat the make in the model name.
    const QString camera = model.startsWith(make, Qt::CaseInsensitive)
                               ? model
                               : QString(make + QLatin1Char(' ') + model).trimmed();
    const QString iso = summaryEntry(metadata, "ISO speed");
    const QStringList parts{camera,
                            summaryEntry(metadata, "Date taken"),
                            summaryEntry(metadata, "Exposure time"),
                            summaryEntry(metadata, "Aperture"),
                            iso.isEmpty() ? QString() : QStringLiteral("ISO ") + iso,
                            summaryEntry(metadata, "Focal length")};
    // Empty parts are dropped before joining, so a missing exposure time leaves no doubled comma.
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            present.append(part);
    }
    return present.join(QStringLiteral(", "));
}

// --- the lists

bool readSucceeded(const ImageMetadata& metadata) {
    return metadata.errorText == ImageReadSucceeded;
}

void startList(const ImageMetadata& metadata, QStringList& list) {
    list.clear();
    list.append(QStringLiteral("ErrorMsg=") + metadata.errorText);
}

void appendTags(const QList<ImageMetadataTag>& tags, QStringList& list) {
    for (const ImageMetadataTag& tag : tags)
        list.append(tag.name + QLatin1Char('=') + tag.value);
}

// A failed read leaves hasExif false, so the list then holds the error line alone. The result
// tells whether the file has EXIF data, even if no tag of it was kept for the list.
bool fillExifList(const ImageMetadata& metadata, QStringList& list) {
    startList(metadata, list);
    if (metadata.hasExif)
        appendTags(metadata.exifTags, list);
    return metadata.hasExif;
}

bool fillSummaryList(const ImageMetadata& metadata, QStringList& list) {
    startList(metadata, list);
    if (!metadata.hasExif)
        return false;
    // Stays in the list with an empty value when the file has EXIF data but none of the parts.
    list.append(QStringLiteral("SummaryShort=") + shortSummary(metadata));
    // Only the first ": " is replaced, which is the one after the label, so "Description: Lake:
    // north" becomes "Description=Lake: north".
    for (QString line : longSummary(metadata))
        list.append(line.replace(line.indexOf(QStringLiteral(": ")), 2, QLatin1Char('=')));
    return true;
}

bool fillThumbnailList(const ImageMetadata& metadata, QStringList& list) {
    startList(metadata, list);
    // A file that could not be read gives its error line alone, as every list does.
    if (!readSucceeded(metadata))
        return false;
    // The thumbnail's tags are listed only along with a usable thumbnail; otherwise the count of 0
    // is the last line.
    if (!metadata.hasThumbnail) {
        list.append(QStringLiteral("ThumbnailCount=0"));
        return false;
    }
    list.append(QStringLiteral("ThumbnailCount=1"));
    list.append(QStringLiteral("ThumbnailStart=") + QString::number(metadata.thumbnailStart));
    list.append(QStringLiteral("ThumbnailLength=") + QString::number(metadata.thumbnailLength));
    appendTags(metadata.thumbnailTags, list);
    return true;
}

bool fillIptcList(const ImageMetadata& metadata, QStringList& list) {
    startList(metadata, list);
    if (metadata.hasIptc)
        appendTags(metadata.iptcTags, list);
    // Judged by the listed tags, not by hasIptc: a file whose IPTC data is just the character-set
    // record gives false.
    return !metadata.iptcTags.isEmpty();
}

// The value of the first "name=value" line of that name, compared without case.
QString valueOfLine(const QStringList& list, const QString& name) {
    for (const QString& line : list) {
        // Splitting at the first "=" keeps any further ones in the value: "Caption=a=b" gives
        // "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

} // namespace

bool ImgGetExifList(const QString& fileName, QStringList& list) {
    return fillExifList(readImageMetadata(fileName), list);
}

bool ImgGetExifSummaryList(const QString& fileName, QStringList& list) {
    return fillSummaryList(readImageMetadata(fileName), list);
}

bool ImgGetThumbnailList(const QString& fileName, QStringList& list) {
    return fillThumbnailList(readImageMetadata(fileName), list);
}

bool ImgGetIptcList(const QString& fileName, QStringList& list) {
    return fillIptcList(readImageMetadata(fileName), list);
}

// Searches the tags directly by their short name, so unlike the list lookups it does not answer to
// "ErrorMsg". If two groups hold a tag of the same name, the earlier one in file order is
// returned.
QString ImgGetExif(const QString& fileName, const QString& tag) {
    const ImageMetadata metadata = readImageMetadata(fileName);
    for (const ImageMetadataTag& exifTag : metadata.exifTags) {
        if (exifTag.name.compare(tag, Qt::CaseInsensitive) == 0)
            return exifTag.value;
    }
    return {};
}

// The result of the list call can be ignored: on failure the list still has its error line, so the
// entry "ErrorMsg" returns the reader's message and others come back empty.
QString ImgGetExifSummary(const QString& fileName, const QString& entry) {
    QStringList list;
    ImgGetExifSummaryList(fileName, list);
    return valueOfLine(list, entry);
}

QString ImgGetThumbnailData(const QString& fileName, const QString& entry) {
    QStringList list;
    ImgGetThumbnailList(fileName, list);
    return valueOfLine(list, entry);
}

QString ImgGetIptc(const QString& fileName, const QString& entry) {
    QStringList list;
    ImgGetIptcList(fileName, list);
    return valueOfLine(list, entry);
}

QString ImgGetComment(const QString& fileName) {
    return readImageMetadata(fileName).comment;
}

void ImgGetMetaDataList(const QString& fileName, QStringList& list) {
    // One read serves every section: the sections would read the same file.
    const ImageMetadata metadata = readImageMetadata(fileName);
    // Built separately because the fill functions clear the list they are given; filling the
    // caller's list directly would erase the earlier sections.
    QStringList section;
    list.clear();
    list.append(QStringLiteral("[EXIF]"));
    fillExifList(metadata, section);
    list += section;
    // The empty string puts a blank line between two sections.
    list.append({QString(), QStringLiteral("[EXIF-Summary]")});
    fillSummaryList(metadata, section);
    list += section;
    list.append({QString(), QStringLiteral("[Thumbnail]")});
    fillThumbnailList(metadata, section);
    list += section;
    list.append({QString(), QStringLiteral("[Comment]"),
                 QStringLiteral("Comment1=") + metadataLine(metadata.comment)});
    list.append({QString(), QStringLiteral("[IPTC]")});
    fillIptcList(metadata, section);
    list += section;
}

void ImgWriteMetaDataToFile(const QString& fileName, const QString& textFileName) {
    if (QFileInfo::exists(textFileName)) {
        const QString question =
            QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.").arg(textFileName) +
            QStringLiteral("Soll sie überschrieben werden?");
        // Any answer other than Yes returns before the image is read, leaving the existing text
        // file alone.
        if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
            return;
    }
    QStringList list;
    ImgGetMetaDataList(fileName, list);
    SaveTextToFile(list.join(QLatin1Char('\n')), textFileName, true);
}

// Nothing is caught here, so an EImageMetadataError from a failed write reaches the caller.
void ImgWriteIptc(const QString& fileName, const QString& entry, const QString& value) {
    writeIptcEntry(fileName, entry, value);
}

// A blank follows each value so that neighbouring words do not run together, which also leaves one
// at the end. The comment keeps its line breaks, thumbnail tags are not included, and a failed
// read gives an empty text.
QString ImgExtractMetaWords(const QString& fileName) {
    const ImageMetadata metadata = readImageMetadata(fileName);
    QString words;
    if (metadata.hasExif) {
        for (const ImageMetadataTag& tag : metadata.exifTags)
            words += tag.value + QLatin1Char(' ');
    }
    if (metadata.hasComment)
        words += metadata.comment + QLatin1Char(' ');
    if (metadata.hasIptc) {
        for (const ImageMetadataTag& tag : metadata.iptcTags)
            words += tag.value + QLatin1Char(' ');
    }
    return words;
}

// Looks at the extension alone, in any case, without opening the file or checking that it exists.
bool IsJpegFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"jpg" || suffix == u"jpeg";
}
