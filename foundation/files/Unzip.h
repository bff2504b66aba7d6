#pragma once

#include <QByteArray>
#include <QString>

// Unpacking zip archives (office documents, downloaded packages).

// What an archive may unpack to: a small file can hold gigabytes of zeros.
// The entries' sizes are those the archive's directory states; a limit of 0
// is no limit.
struct ZipLimits {
    qint64 maxTotalSize = 0; // the entries' uncompressed sizes together
    qint64 maxEntries = 0;
    double maxRatio = 0; // the uncompressed sizes together to the archive file's size
};

enum class ZipLimitCheck {
    Within,
    NoArchive, // the file is missing or no zip archive
    TooLarge,
    TooManyEntries,
    RatioTooHigh,
};

// Checks the archive's directory against the limits without unpacking
// anything; only the entries the mask names count ("*.*" for all).
ZipLimitCheck CheckZipLimits(const QString& zipFile, const ZipLimits& limits,
                             const QString& mask = QStringLiteral("*.*"));

// Extracts the entries whose name or file-name part matches the mask (a file
// mask without letter case, "*.*" for all) into baseFolder, keeping the
// entries' folders below it and overwriting files of the same name. Entries
// that would land outside baseFolder ("../x"), absolute entries ("/x", "C:\x",
// "\x") and symbolic links are refused, and nothing is written through a link
// that already lies in the target. True when the archive was read and every
// matching entry was extracted; false when the archive cannot be read or an
// entry was refused or could not be written (the others are still extracted).
// An archive past the limits (checked in its directory first, then on the
// bytes unpacked) gives false and leaves the target as it was.
bool UnzipFiles(const QString& zipFile, const QString& baseFolder, const QString& mask,
                const ZipLimits& limits = {});

// What ReadZipEntry found.
enum class ZipEntryStatus {
    Read,      // data holds the entry
    NoArchive, // the file is missing or no zip archive
    NoEntry,   // the archive has no entry of that name
    TooLarge,  // the entry unpacks to more than the limit
    Damaged,   // the entry cannot be unpacked
};

struct ZipEntryData {
    ZipEntryStatus status = ZipEntryStatus::NoArchive;
    QByteArray data;
};

// Unpacks the one entry of that full name (letter case ignored) into memory,
// at most maxSize bytes: the limit holds for the bytes unpacked, whatever the
// archive's directory claims. Nothing is written to disk.
ZipEntryData ReadZipEntry(const QString& zipFile, const QString& entryName, qint64 maxSize);
