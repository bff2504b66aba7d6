#pragma once

#include <QString>

#include <functional>

// The byte work below the shell-like file operations: one regular file copied or
// moved, safely. A copy is written into a temporary file beside the target and
// renamed into place, so that a failed or cancelled copy never leaves a
// half-written target; it keeps the source's modification time and permission
// bits. Every failure sets the last error (WindowsErrors.h) and returns false.

// Called after each chunk with the bytes of this file copied so far; false stops
// the copy (the last error becomes ERROR_CANCELLED).
using ChunkProgress = std::function<bool(qint64 bytesCopied)>;

inline constexpr qint64 fileTransferChunkSize = 1024 * 1024;

enum class ExistingTarget { Keep, Replace };

// Copies source to target. With Keep an existing target fails (ERROR_FILE_EXISTS);
// with Replace it is replaced in one step. The target's folder must exist.
bool copyFileContents(const QString& source, const QString& target, ExistingTarget existing,
                      const ChunkProgress& progress = {});

// Moves source to target by renaming; across file systems by a copy, after whose
// success alone the source is removed. The target's folder must exist.
bool moveFile(const QString& source, const QString& target, ExistingTarget existing,
              const ChunkProgress& progress = {});
