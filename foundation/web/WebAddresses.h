#pragma once

#include <QString>

// Web addresses and the Internet shortcut files (".url") that web documents
// are stored as: an ini file with the section [InternetShortcut] and the key URL.

// The URL of an Internet shortcut file; a name without extension gets ".url".
// Empty when the file or the key is missing.
QString ReadUrlFile(const QString& fileName);

// Replaces any file of that name by an Internet shortcut to the URL; true when
// the file exists afterwards. A URL holding a line break is not written (it
// would add lines of its own to the file), and false is returned.
bool WriteUrlFile(const QString& fileName, const QString& url);

// The extension is ".htm" or ".html", letter case ignored.
bool IsHtmlFile(const QString& fileName);

// The text begins with "http://", "https://" or "ftp://", letter case ignored.
bool IsInternetUrl(const QString& text);

// The part after the last "/" (the whole text when it has none; empty for an
// address that ends in "/").
QString UrlFileName(const QString& url);
