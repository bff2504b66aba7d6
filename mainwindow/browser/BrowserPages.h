#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QMimeData;

// Web pages the user has open, for the browser menu: there is no way to ask
// the browsers of a Linux desktop for their windows, so the address on the
// clipboard and Firefox's stored session stand in.

struct BrowserPage {
    QString Title; // may be empty
    QString Url;
    bool operator==(const BrowserPage&) const = default;
};

// Only http and https addresses are offered.
bool IsWebPageAddress(const QString& Url);

// The web address on the clipboard: text/x-moz-url (address and title, UTF-16
// as Firefox writes it or UTF-8), else the first entry of text/uri-list, else
// the first line of text beginning with "http://" or "https://"; none when
// the clipboard holds no web address.
std::optional<BrowserPage> ClipboardBrowserPage(const QMimeData& Data);

// The size a session file may have; larger files are skipped.
inline constexpr qsizetype MaxSessionFileBytes = 64 * 1024 * 1024;

// The contents of a "mozLz40" file (magic, 32-bit little-endian size, one
// LZ4 block); empty when the data is not such a file, claims more than
// MaxSize bytes or does not decode.
QByteArray DecodeMozLz4(const QByteArray& Data, qsizetype MaxSize = MaxSessionFileBytes);

// The selected tab of every window of the session stores
// (sessionstore-backups/recovery.jsonlz4) of the profiles listed in
// FirefoxFolder's profiles.ini (by default ~/.mozilla/firefox); http and
// https pages only, in profile and window order.
QList<BrowserPage> FirefoxSessionPages(const QString& FirefoxFolder = QString());
