#pragma once

#include <QString>

// Pieces of native paths that the file helpers share. The extension is what
// follows the last "." of the file-name part, so "Plan 1.2.doc" has ".doc" and
// ".profile" is all extension.

// A path in the other platform's form ("C:\...", "\\srv\share\...") as a path
// here; native paths stay as they are (a "\" is a plain character in them).
// Every file helper that takes a path passes it through this at its entry.
QString nativeFormOf(const QString& path);

// The part after the last "/" (the whole path when it has none).
QString fileNamePart(const QString& path);
// The part before the last "/" ("/" for a file in the root, empty without "/").
QString folderPart(const QString& path);

// The extension with its dot; empty when the file-name part has no ".".
QString extensionOfPath(const QString& path);
// The path without its extension.
QString pathWithoutExtension(const QString& path);
