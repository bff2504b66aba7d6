#pragma once

#include <QString>

// Checks and cleaning of file names as users type them. They follow the rules
// of the names that documents carry everywhere the archive is used. Both "\"
// and "/" separate folders, so that paths of the other platform and native
// paths (as GetSpecialFolder and BrowseForFolder give them) both pass; a "/"
// can only be refused inside a single name.

// True when the name, trimmed, is not empty; "\\" occurs at most at the very
// start (a network path); a ":" stands in the folder part at most as its
// second character (a drive); and none of  " * < > ? |  occurs.
bool IsValidFileName(const QString& fileName);

// IsValidFileName, and the name has an extension that is more than a lone "."
// and is not the whole file name (".doc").
bool IsValidFileNameWithExt(const QString& fileName);

// Removes  [ ] ? ; " < > | * =  from the text. For a file name
// (fileNameMode) "/" goes too, the text is then cut to 255 characters and "\",
// "." and ":" go as well, so the result has no extension; for a path "/" stays
// a separator and a doubled "\" is reduced to one, except a leading pair (a
// network path).
QString RemoveInvalidFileNameChars(const QString& text, bool fileNameMode);

// The text in double quotes when it holds a blank and no double quote yet.
QString QuoteIfBlank(const QString& text);

// A temporary file: its name begins with "~", its path runs through a browser's
// cache folder "temporary internet files", or it lies in the user's temporary
// folder (GetTempFolder; paths compared with case).
bool IsTemporaryFile(const QString& fileName);
