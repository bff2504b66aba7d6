/*
 * Finds a file's thumbnail by hashing its URI into a path in the cache folder and comparing the
 * time stored in the picture with the file's own. FindThumbnail() and LoadThumbnail() each run the
 * whole Lookup(), so calling both decodes the picture twice. FallbackIcon() is independent of the
 * cache and asks the icon theme.
 */
#include "mainwindow/preview/ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QUrl>

namespace ThumbnailCache {

namespace {

QString CacheFolder() {
    const QString Configured = qEnvironmentVariable("XDG_CACHE_HOME");
    // The XDG base-directory rules ignore a relative XDG_CACHE_HOME.
    if (!Configured.isEmpty() && QDir::isAbsolutePath(Configured))
        return Configured + QStringLiteral("/thumbnails");
    return QDir::homePath() + QStringLiteral("/.cache/thumbnails");
}

struct Found {
    QString Path;
    QImage Image;
};

// Reads the whole (small) picture: QImageReader::text() splits keys at their
// first ":", so "Thumb::MTime" is only found on the image read.
Found Lookup(const QString& FileName) {
    const QFileInfo Info(FileName);
    // A missing file or a directory ends here, with an empty path and a null image.
    if (!Info.isFile())
        return {};
    const QByteArray Hash =
        QCryptographicHash::hash(FileUri(FileName).toUtf8(), QCryptographicHash::Md5).toHex();
    const QString Modified = QString::number(Info.lastModified().toSecsSinceEpoch());
    const QString Folder = CacheFolder();
    // A large picture that is unreadable or out of date does not end the search; the normal one is
    // still tried.
    for (const char* Size : {"large", "normal"}) {
        const QString Path = Folder + QLatin1Char('/') + QLatin1String(Size) + QLatin1Char('/') +
                             QString::fromLatin1(Hash) + QStringLiteral(".png");
        if (!QFileInfo::exists(Path))
            continue;
        QImageReader Reader(Path, "png");
        QImage Image = Reader.read();
        if (!Image.isNull() && Image.text(QStringLiteral("Thumb::MTime")).trimmed() == Modified)
            return {Path, Image};
    }
    return {};
}

} // namespace

QString FileUri(const QString& FileName) {
    // The encoded URI is plain ASCII, so Latin-1 loses nothing. The path is made absolute because
    // the hash depends on the exact text; symbolic links are not resolved.
    return QString::fromLatin1(
        QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()).toEncoded());
}

QString FindThumbnail(const QString& FileName) {
    return Lookup(FileName).Path;
}

QImage LoadThumbnail(const QString& FileName) {
    return Lookup(FileName).Image;
}

QIcon FallbackIcon(const QString& FileName) {
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(FileName);
    QIcon Icon = QIcon::fromTheme(Type.iconName());
    if (Icon.isNull())
        Icon = QIcon::fromTheme(Type.genericIconName());
    return Icon;
}

} // namespace ThumbnailCache
