#pragma once

#include "foundation/files/Unzip.h"
#include "platform/core/Exception.h"

#include <QString>

// Web documents: the local file that stands for an internet address, fetched
// into a folder and, for a zip archive, unpacked.

// An address that names no usable file, or a zip archive that cannot be
// unpacked into one; message() says which.
class EWebDocumentError : public Exception {
public:
    using Exception::Exception;
};

// The file name of an address: its last path segment without query and
// fragment, percent-decoded. Empty when there is none or it is no plain file
// name ("", ".", "..", or one that holds "/", "\" or a zero character once
// decoded).
QString UrlDocumentName(const QString& Url);

// The name is a zip archive's (".zip" in any case).
bool IsZipDocumentName(const QString& Name);

// What a downloaded archive may unpack to: 1 GiB, 10000 entries, 200 times
// the archive's size. Changed only from the main thread (tests do).
ZipLimits& webDocumentZipLimits();

// Unpacks the entry named EntryName from ZipFile into Folder and deletes the
// zip file (errors ignored). The unpacked file's path. Raises
// EWebDocumentError when the archive cannot be unpacked (an entry that would
// land outside Folder is refused, nothing is written there), would unpack to
// more than webDocumentZipLimits allow (nothing is written), or holds no such
// entry.
QString UnpackWebDocument(const QString& ZipFile, const QString& Folder, const QString& EntryName);
