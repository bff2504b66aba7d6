#pragma once

#include "textextract/ImageMetadataReader.h"

#include <QString>
#include <QStringList>

// The metadata of JPEG and TIFF images as text: EXIF tags, a summary of the
// photo, the EXIF thumbnail, the JPEG comment and the IPTC entries, for the
// macro commands "imggetexif" to "imgextractmetawords" and for the full-text
// index. Every call reads the file anew (see ImageMetadataReader.h); a missing
// file or one the reader cannot handle gives empty values and lists that hold
// only their "ErrorMsg=" line. The summary's lines are listed in
// docs/image-metadata.md.

// Each list is cleared and starts with "ErrorMsg=" and the read's error text
// ("<none>" after a successful read, empty for a missing file).

// "ErrorMsg=", then one "tag name=value" line per EXIF tag in file order;
// true when the file has EXIF data.
bool ImgGetExifList(const QString& fileName, QStringList& list);
// "ErrorMsg=", "SummaryShort=" + the one-line summary, then one
// "label=value" line per summary entry the file holds; true with EXIF data.
bool ImgGetExifSummaryList(const QString& fileName, QStringList& list);
// "ErrorMsg=", then "ThumbnailCount=0" (false), or "ThumbnailCount=1",
// "ThumbnailStart=", "ThumbnailLength=" and the thumbnail's tags (true).
bool ImgGetThumbnailList(const QString& fileName, QStringList& list);
// "ErrorMsg=", then one "name=value" line per IPTC entry; true when there is one.
bool ImgGetIptcList(const QString& fileName, QStringList& list);

// Single values, empty when there is nothing; names compare without case.
QString ImgGetExif(const QString& fileName, const QString& tag);
QString ImgGetExifSummary(const QString& fileName, const QString& entry);
QString ImgGetThumbnailData(const QString& fileName, const QString& entry);
QString ImgGetIptc(const QString& fileName, const QString& entry);
// The text of the JPEG comment segment.
QString ImgGetComment(const QString& fileName);

// The ini-style metadata text: [EXIF], [EXIF-Summary], [Thumbnail], [Comment]
// and [IPTC], an empty line between the sections.
void ImgGetMetaDataList(const QString& fileName, QStringList& list);
// Saves the metadata text to the text file; an existing one is replaced only
// when the user agrees. Raises ETextFileError (TextFiles.h) when it cannot be
// written.
void ImgWriteMetaDataToFile(const QString& fileName, const QString& textFileName);
// Sets or adds one IPTC entry of a file that holds IPTC data; raises
// EImageMetadataError, with the file untouched, when the entry cannot be written.
void ImgWriteIptc(const QString& fileName, const QString& entry, const QString& value);

// The EXIF values, the comment and the IPTC values, each followed by a blank.
QString ImgExtractMetaWords(const QString& fileName);

// True for the extensions .jpg and .jpeg in any case.
bool IsJpegFile(const QString& fileName);
