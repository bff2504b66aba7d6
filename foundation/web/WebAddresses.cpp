/*
 * Reads and writes Internet shortcut files through IniFile and sorts addresses and file names by
 * their beginning or ending. Reading and writing both bring the name into its native form first,
 * but only reading adds a missing extension.
 */
#include "foundation/web/WebAddresses.h"

#include "platform/core/IniFile.h"
#include "foundation/files/PathParts.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString internetShortcutSection = QStringLiteral("InternetShortcut");
const QString urlKey = QStringLiteral("URL");

} // namespace

QString ReadUrlFile(const QString& fileName) {
    QString name = nativeFormOf(fileName);
    if (extensionOfPath(name).isEmpty())
        name += QStringLiteral(".url");
    // A directory of that name counts as missing too.
    if (!QFileInfo(name).isFile())
        return {};
    const IniFile ini(name);
    return ini.readString(internetShortcutSection, urlKey);
}

bool WriteUrlFile(const QString& fileName, const QString& url) {
    if (url.contains(u'\n') || url.contains(u'\r'))
        return false;
    const QString name = nativeFormOf(fileName);
    // exists() follows links and is false for a dangling one, hence the second test. Removing the
    // link keeps the new file from being written through to its target.
    if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
        QFile::remove(name);
    IniFile ini;
    ini.setFileName(name);
    ini.writeString(internetShortcutSection, urlKey, url);
    ini.save();
    return QFileInfo::exists(name);
}

bool IsHtmlFile(const QString& fileName) {
    const QString ext = extensionOfPath(nativeFormOf(fileName));
    return ext.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String(".html"), Qt::CaseInsensitive) == 0;
}

bool IsInternetUrl(const QString& text) {
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString UrlFileName(const QString& url) {
    return url.mid(url.lastIndexOf(u'/') + 1);
}
