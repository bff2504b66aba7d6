#pragma once

#include "platform/core/Exception.h"

#include <QList>
#include <QString>

// The image metadata reader on Exiv2: one call reads everything the metadata
// texts of ImgEXIF need from a JPEG or TIFF file, and one call changes one IPTC
// entry. Exiv2 stays behind this header; its texts (tag names, interpreted
// values, error messages) are passed on as they are.

// The error text of a read that succeeded.
inline const QString ImageReadSucceeded = QStringLiteral("<none>");
// The error text of a file whose extension names no reader.
inline const QString ImageNotAnExifFile = QStringLiteral("Not an EXIF file");

// One metadata entry: Exiv2's full key ("Exif.Photo.FNumber"), its tag name
// ("FNumber") and its interpreted value on one line ("F5.6"). A comment tag
// (UserComment) gives its text without the character set in front, an XMP
// packet stored as an EXIF tag the words of its title, description and
// keywords.
struct ImageMetadataTag {
    QString key;
    QString name;
    QString value;
};

// What one read of an image file found.
struct ImageMetadata {
    // Empty for a missing file, ImageReadSucceeded after a read, else the
    // reader's message (then nothing else is filled).
    QString errorText;
    bool hasExif = false;
    // The tags of the groups Image, Photo, GPSInfo and Iop in file order;
    // maker notes and byte arrays that have no text (Exiv2 shows them only as
    // their numbers) are left out, as is an XMP packet without words.
    QList<ImageMetadataTag> exifTags;
    // A thumbnail counts when it starts after offset 21 of the EXIF data and
    // is longer than 256 bytes; start and length as its tags give them.
    bool hasThumbnail = false;
    qint64 thumbnailStart = 0;
    qint64 thumbnailLength = 0;
    QList<ImageMetadataTag> thumbnailTags;
    // The first JPEG comment segment, as it is (line breaks kept).
    bool hasComment = false;
    QString comment;
    bool hasIptc = false;
    // In file order, without the character-set record (1:90) and byte arrays.
    QList<ImageMetadataTag> iptcTags;
};

// The text on one line, as the metadata texts hold their entries: line breaks
// and other control characters become blanks.
QString metadataLine(QString text);

// Reads the file with the reader its extension picks (.jpg .jpeg .jpe JPEG,
// .tif .tiff .nef TIFF). Never throws: failures end up in errorText.
ImageMetadata readImageMetadata(const QString& fileName);

// Raised when an IPTC entry cannot be written; the file is left as it was.
class EImageMetadataError : public Exception {
public:
    using Exception::Exception;
};

// Sets the first IPTC entry of that tag name (compared without case) to the
// value, or adds the entry when the file has none of that name and Exiv2's
// table of IPTC datasets knows the name. Only a file that already holds IPTC
// data is changed, and nothing changes for an empty value or an unknown name.
// The change is written into a copy beside the file, which replaces the file
// (its mode kept) only when it is complete; any failure raises
// EImageMetadataError and leaves the file untouched.
void writeIptcEntry(const QString& fileName, const QString& name, const QString& value);
