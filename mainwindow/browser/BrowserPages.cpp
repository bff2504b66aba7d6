/*
 * Finds web pages the user has open, from the clipboard and from the session files of Firefox
 * profiles. Both paths pass each address through pageOf, so only http and https pages with a host
 * come out. On the clipboard the format that carries a title is tried first, and the next one
 * follows when it yields no page. For Firefox, profiles.ini leads to the profile folders, whose
 * session files are unpacked, parsed as JSON and reduced to the selected tabs. Input that cannot
 * be read gives no page instead of an error, and nothing is kept between calls.
 */
#include "mainwindow/browser/BrowserPages.h"

#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <lz4.h>

#include <climits>

namespace {

const QString UriListType = QStringLiteral("text/uri-list");
const QString MozUrlType = QStringLiteral("text/x-moz-url");

QStringList textLines(const QString& text) {
    // "\r\n" stands first so that it counts as one break; otherwise an empty line would follow the
    // address and mozUrlPage would take that as the title.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

std::optional<BrowserPage> pageOf(const QString& url, const QString& title = {}) {
    if (!IsWebPageAddress(url))
        return std::nullopt;
    return BrowserPage{title, url};
}

// Firefox writes text/x-moz-url as UTF-16 without a byte-order mark; other
// programs write UTF-8. A zero byte tells UTF-16 apart: neither an address
// nor a title holds one.
QString mozUrlText(const QByteArray& data) {
    // A byte-order mark decides before the zero-byte test and is cut off. Without a mark, zero
    // bytes mean little-endian: "ht" arrives as 68 00 74 00.
    if (data.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(data.mid(2));
    if (data.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(data.mid(2));
    if (data.contains('\0'))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(data);
    return QString::fromUtf8(data);
}

std::optional<BrowserPage> mozUrlPage(const QByteArray& data) {
    const QStringList lines = textLines(mozUrlText(data));
    // value() gives an empty string for a missing line, so an address without a title still makes
    // a page.
    return pageOf(lines.value(0).trimmed(), lines.value(1).trimmed());
}

std::optional<BrowserPage> uriListPage(const QByteArray& data) {
    for (const QString& line : textLines(QString::fromUtf8(data))) {
        const QString entry = line.trimmed();
        // The first entry that is neither blank nor a "#" comment decides. If it is a file address
        // the list gives no page, even when a web address follows.
        if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#')))
            return pageOf(entry);
    }
    return std::nullopt;
}

std::optional<BrowserPage> plainTextPage(const QString& text) {
    const QString line = textLines(text.trimmed()).value(0).trimmed();
    if (!line.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !line.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return std::nullopt;
    return pageOf(line);
}

// The profile folders of profiles.ini, each once: the [Profile*] sections and
// the defaults of the [Install*] sections, which name a profile too.
QStringList profileFolders(const QString& firefoxFolder) {
    const QString iniName = QDir(firefoxFolder).filePath(QStringLiteral("profiles.ini"));
    IniFile ini(iniName);
    if (!QFileInfo::exists(iniName) || !ini.load())
        return {};
    QStringList folders;
    const auto addFolder = [&folders, &firefoxFolder](const QString& path, bool relative) {
        if (path.isEmpty())
            return;
        // cleanPath brings different spellings of a folder to one form, which the duplicate test
        // below relies on.
        const QString folder =
            QDir::cleanPath(relative ? QDir(firefoxFolder).filePath(path) : path);
        if (!folders.contains(folder))
            folders << folder;
    };
    const QStringList sections = ini.sections();
    // A profile section without IsRelative counts as relative to the Firefox folder.
    for (const QString& section : sections)
        if (section.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive))
            addFolder(ini.readString(section, QStringLiteral("Path")),
                      ini.readInteger(section, QStringLiteral("IsRelative"), 1) != 0);
    for (const QString& section : sections)
        if (section.startsWith(QLatin1String("Install"), Qt::CaseInsensitive))
            addFolder(ini.readString(section, QStringLiteral("Default")), true);
    return folders;
}

// The selected tab of each window: "selected" counts tabs from 1, a tab's
// "index" its history entries from 1 (the last one when missing).
QList<BrowserPage> sessionPages(const QJsonObject& session) {
    QList<BrowserPage> pages;
    for (const QJsonValue& windowValue : session.value(QStringLiteral("windows")).toArray()) {
        const QJsonObject window = windowValue.toObject();
        const QJsonArray tabs = window.value(QStringLiteral("tabs")).toArray();
        const qsizetype selected = window.value(QStringLiteral("selected")).toInteger(1);
        // With three tabs, 2 selects tabs.at(1) and a missing value selects the first. Values
        // outside 1 to 3 skip the window, as does an empty tab list.
        if (selected < 1 || selected > tabs.size())
            continue;
        const QJsonObject tab = tabs.at(selected - 1).toObject();
        const QJsonArray entries = tab.value(QStringLiteral("entries")).toArray();
        // A tab without entries gets 0 as its default index and is skipped by the range test.
        const qsizetype index = tab.value(QStringLiteral("index")).toInteger(entries.size());
        if (index < 1 || index > entries.size())
            continue;
        const QJsonObject entry = entries.at(index - 1).toObject();
        if (auto page = pageOf(entry.value(QStringLiteral("url")).toString(),
                               entry.value(QStringLiteral("title")).toString()))
            pages << *page;
    }
    return pages;
}

QList<BrowserPage> profilePages(const QString& profileFolder) {
    const QString fileName =
        QDir(profileFolder).filePath(QStringLiteral("sessionstore-backups/recovery.jsonlz4"));
    const QFileInfo info(fileName);
    // This limits the packed size; DecodeMozLz4 limits the unpacked size separately.
    if (!info.isFile() || info.size() > MaxSessionFileBytes)
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A failed decode gives empty data, which the JSON parser reports as an error, so the profile
    // adds no pages.
    const QByteArray json = DecodeMozLz4(file.read(MaxSessionFileBytes));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return sessionPages(document.object());
}

} // namespace

bool IsWebPageAddress(const QString& Url) {
    const QUrl url(Url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// text/x-moz-url first: it alone carries the page's title.
std::optional<BrowserPage> ClipboardBrowserPage(const QMimeData& Data) {
    if (Data.hasFormat(MozUrlType))
        if (auto page = mozUrlPage(Data.data(MozUrlType)))
            return page;
    if (Data.hasFormat(UriListType))
        if (auto page = uriListPage(Data.data(UriListType)))
            return page;
    if (Data.hasText())
        return plainTextPage(Data.text());
    return std::nullopt;
}

QByteArray DecodeMozLz4(const QByteArray& Data, qsizetype MaxSize) {
    static constexpr char Magic[] = "mozLz40"; // with its terminating zero: 8 bytes
    // Eight bytes of magic and four of size make 12, so the length test below also covers reading
    // bytes 8 to 11.
    constexpr qsizetype HeaderSize = sizeof(Magic) + 4;
    if (Data.size() < HeaderSize || Data.size() - HeaderSize > INT_MAX ||
        !Data.startsWith(QByteArrayView(Magic, sizeof(Magic))))
        return {};
    // The cast through quint8 prevents sign extension: a byte 0x80 in a signed char would
    // otherwise set all the higher bits.
    const auto byte = [&Data](qsizetype i) { return quint32(quint8(Data.at(i))); };
    const quint32 size = byte(8) | byte(9) << 8 | byte(10) << 16 | byte(11) << 24;
    // The claimed size is tested before memory is reserved for it; bytes 00 01 00 00 claim 256.
    if (size == 0 || size > quint32(INT_MAX) || qsizetype(size) > MaxSize)
        return {};
    QByteArray result(qsizetype(size), Qt::Uninitialized);
    const int decoded = LZ4_decompress_safe(Data.constData() + HeaderSize, result.data(),
                                            int(Data.size() - HeaderSize), int(size));
    if (decoded < 0)
        return {};
    // A block may unpack to less than it claims; cutting the rest off removes bytes that were
    // never initialized.
    result.truncate(decoded);
    return result;
}

QList<BrowserPage> FirefoxSessionPages(const QString& FirefoxFolder) {
    const QString folder = FirefoxFolder.isEmpty()
                               ? QDir::homePath() + QStringLiteral("/.mozilla/firefox")
                               : FirefoxFolder;
    QList<BrowserPage> pages;
    // A page open in two profiles is listed twice, as only the folders are made unique.
    for (const QString& profile : profileFolders(folder))
        pages << profilePages(profile);
    return pages;
}
