/*
 * Turns dropped or pasted document bytes into a one-row table, and turns such a table back into
 * named byte arrays. ReadData settles a name first, lets that name steer the choice of type, and
 * then fetches the contents and corrects the name's extension to suit. The bytes travel through
 * the cells as hexadecimal text, so ReadData and VirtualFilesOfCells must agree on columns 0 and
 * 1.
 */
#include "mainwindow/transfer/FileContentsFormat.h"

#include "mainwindow/transfer/HexText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// The document types a drop may carry as contents.
const QStringList ContentTypes{
    QStringLiteral("application/pdf"), QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),
    QStringLiteral("image/gif"),       QStringLiteral("image/tiff"), QStringLiteral("image/bmp"),
    QStringLiteral("image/webp"),
};

const QString ProposedFileName = QStringLiteral("application/x-moz-file-promise-dest-filename");
const QString MozillaUrl = QStringLiteral("text/x-moz-url");

constexpr int ColumnCount = 14;

// The name the source proposes: its own proposal, else the address's last
// part (Mozilla's "address, line break, title" in UTF-16 first).
QString ProposedName(const QMimeData& Source) {
    if (Source.hasFormat(ProposedFileName)) {
        const QString name = QString::fromUtf8(Source.data(ProposedFileName)).trimmed();
        // A blank proposal falls through to the addresses.
        if (!name.isEmpty())
            return name;
    }
    QList<QUrl> urls = Source.urls();
    if (urls.isEmpty() && Source.hasFormat(MozillaUrl)) {
        const QByteArray raw = Source.data(MozillaUrl);
        // fromUtf16 counts 16-bit units, hence half the byte count; section then drops the title
        // after the line break.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        urls.append(QUrl(text.section(u'\n', 0, 0).trimmed()));
    }
    // An address ending in a slash has no file name, so the next one gets its turn.
    for (const QUrl& url : urls)
        if (!url.fileName().isEmpty())
            return url.fileName();
    return QStringLiteral("Datei");
}

bool offered(const QMimeData& Source, const QString& Mime) {
    return ContentTypes.contains(Mime) && Source.hasFormat(Mime);
}

// The type taken: the one the name's extension names when offered, else the
// first content type in the source's order.
QString ChosenType(const QMimeData& Source, const QString& Name) {
    // With PDF and PNG both offered, "scan.png" takes image/png; "scan.txt" matches neither and
    // falls to the source's order.
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(Name))
        if (offered(Source, type.name()))
            return type.name();
    for (const QString& mime : Source.formats())
        if (offered(Source, mime))
            return mime;
    return {};
}

// The extension is appended, not replaced: "image.php" taken as image/png becomes "image.php.png",
// while "image.PNG" stays as it is.
QString WithExtensionOf(const QString& Name, const QString& Mime) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(Mime);
    const QString suffix = QFileInfo(Name).suffix();
    if (!suffix.isEmpty() && type.suffixes().contains(suffix, Qt::CaseInsensitive))
        return Name;
    return type.preferredSuffix().isEmpty() ? Name : Name + u'.' + type.preferredSuffix();
}

} // namespace

TtaoInFileContents::TtaoInFileContents(QObject* Parent)
    : TtaoInCustomFormat(Parent) {
    SetFormatName(QStringLiteral("FileGroupDescriptor"));
    PasteSpecialName = QStringLiteral("File Contents");
    PasteSpecialResult = QStringLiteral("file contents");
}

QStringList TtaoInFileContents::MimeTypes() const {
    return ContentTypes;
}

void TtaoInFileContents::ReadData(const QMimeData& Source, TtaoDataPtr& Data) {
    Data.reset();
    const QString proposed = ProposedName(Source);
    const QString mime = ChosenType(Source, proposed);
    if (mime.isEmpty())
        return;
    const QByteArray contents = Source.data(mime);
    // Checked before the hexadecimal text is built, which has two characters for each byte. Data
    // was reset above, so it stays null when this raises.
    if (contents.size() > MaxContentsSize)
        throw EtaoError(QStringLiteral("File too big"));
    auto cells = std::make_shared<TtaoCells>(ColumnCount, 1);
    cells->SetCell(0, 0, WithExtensionOf(proposed, mime));
    cells->SetCell(1, 0, QString::fromLatin1(contents.toHex().toUpper()));
    // The limit fits in 28 bits, so the size's high part is 0 and the cast to int below loses
    // nothing.
    cells->SetCell(11, 0, 0);
    cells->SetCell(12, 0, int(contents.size()));
    cells->SetCell(13, 0, false);
    cells->SetProperty(TaoCellNames::CompName, objectName());
    Data = cells;
}

QList<std::pair<QString, QByteArray>> VirtualFilesOfCells(const TtaoCells& Cells) {
    QList<std::pair<QString, QByteArray>> files;
    for (int row = 0; row < Cells.RowCount(); ++row) {
        QBuffer contents;
        contents.open(QIODevice::WriteOnly);
        // Decoding stops at the first bad pair, so malformed text gives a shorter file and no
        // error; the row still gets its entry.
        WriteHexToStream(Cells.GetCell(1, row).toString(), contents);
        files.append({Cells.GetCell(0, row).toString(), contents.data()});
    }
    return files;
}
