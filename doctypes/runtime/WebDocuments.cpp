/*
 * Derives a plain file name from a web address and takes one named entry out of a zip archive on
 * disk. The same limits object serves the check before unpacking and the unpacking itself, so a
 * change to it takes effect in both. An unusable address only gives an empty name, while a failed
 * unpacking raises an exception.
 */
#include "doctypes/runtime/WebDocuments.h"

#include "foundation/files/Unzip.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

QString UrlDocumentName(const QString& Url) {
    // The encoded path keeps an encoded "/" inside its segment.
    const QString path = QUrl(Url, QUrl::TolerantMode).path(QUrl::FullyEncoded);
    // The path "/docs/a%2Fb.txt" leaves "a%2Fb.txt", which decodes to "a/b.txt" and is refused
    // below; a test before decoding would miss that slash.
    const QString name = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(QChar(0)))
        return {};
    return name;
}

bool IsZipDocumentName(const QString& Name) {
    return Name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

ZipLimits& webDocumentZipLimits() {
    static ZipLimits limits{qint64(1024) * 1024 * 1024, 10000, 200};
    return limits;
}

QString UnpackWebDocument(const QString& ZipFile, const QString& Folder, const QString& EntryName) {
    const ZipLimitCheck check = CheckZipLimits(ZipFile, webDocumentZipLimits(), EntryName);
    const bool unpacked = (check == ZipLimitCheck::Within || check == ZipLimitCheck::NoArchive) &&
                          UnzipFiles(ZipFile, Folder, EntryName, webDocumentZipLimits());
    // Deleted before the tests below, because each of them can throw.
    QFile::remove(ZipFile);
    if (check == ZipLimitCheck::TooLarge || check == ZipLimitCheck::TooManyEntries ||
        check == ZipLimitCheck::RatioTooHigh)
        throw EWebDocumentError(
            QStringLiteral("Die ZIP-Datei \"%1\" wird nicht entpackt: entpackt wäre sie größer "
                           "als erlaubt.")
                .arg(ZipFile));
    if (!unpacked)
        throw EWebDocumentError(
            QStringLiteral("Die ZIP-Datei \"%1\" konnte nicht entpackt werden.").arg(ZipFile));
    const QString file = QFileInfo(Folder + u'/' + EntryName).absoluteFilePath();
    if (!QFileInfo(file).isFile())
        throw EWebDocumentError(QStringLiteral("Die ZIP-Datei \"%1\" enthält keine Datei \"%2\".")
                                    .arg(ZipFile, EntryName));
    return file;
}
