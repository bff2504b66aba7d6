#pragma once

#include <QString>

// File attributes as the archive knows them, on POSIX permissions and the
// file system's own flags.

// A file is read-only when nobody may write it: none of its write bits is set.
// False for a missing file.
bool IsFileReadOnly(const QString& fileName);

// Makes an existing file read-only (every write bit cleared) or writable again
// (the owner's write bit, when the umask allows it; group and others stay
// without write permission), keeping all other permission bits. Nothing for a
// missing file or one that is already in the wanted state. When the system
// refuses the change (the file belongs to someone else), an error box tells
// the user.
void SetFileReadOnly(const QString& fileName, bool readOnly);

// Per-file compression exists on btrfs only (the file's compression flag:
// data written afterwards is compressed). True when the path (or, for a path
// that does not exist yet, its nearest existing folder) lies on btrfs.
bool VolumeSupportsCompression(const QString& path);

// The file carries the compression flag.
bool IsFileCompressed(const QString& fileName);

// Sets or clears the compression flag when it differs from compress. A
// read-only file is made writable for the operation and read-only again
// afterwards, also after a failure; the file is locked exclusively meanwhile.
// Failures are ignored; on other file systems nothing happens.
void SetFileCompressed(const QString& fileName, bool compress);

// The file's owner (GetFileOwner) has the account name userName, letter case
// ignored; false when the owner cannot be read.
bool IsFileOwnedBy(const QString& fileName, const QString& userName);
