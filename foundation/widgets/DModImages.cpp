/*
 * Fills six index-addressed lists of icons from pictures compiled into the program and hangs them
 * under one owning object. The resource is registered first, then small helpers build each list
 * from name tables, and the finished list is moved into its holder. A list keeps icons plus one
 * pixel size and renders only when a pixmap or PNG data is requested.
 */
#include "foundation/widgets/DModImages.h"

#include <QBuffer>
#include <QPixmap>

#include <array>

// Outside any namespace: the resource's initialiser is a global function.
static void initFoundationImages() {
    // Registers the pictures explicitly, because a linker may drop the automatic registration when
    // the code sits in a static library; the icon paths would then find nothing.
    Q_INIT_RESOURCE(FoundationImages);
}

namespace {

// The lists draw on one set of document pictures from the Adwaita icon theme
// (see images/README.md); a slot takes the set's pictures in turn, so that
// neighbouring slots stay distinguishable.
constexpr std::array pictureNames = {
    "text-x-generic",  "x-office-document", "x-office-spreadsheet",     "x-office-presentation",
    "image-x-generic", "audio-x-generic",   "video-x-generic",          "text-html",
    "text-x-script",   "package-x-generic", "application-x-executable", "font-x-generic",
    "inode-directory",
};

QList<QIcon> cycledPictures(int count, int size) {
    QList<QIcon> images;
    images.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The 13 names wrap around: slot 12 is the folder, slot 13 is text-x-generic again, and
        // slot 20 (20 % 13 = 7) is text-html.
        const QString name = QString::fromLatin1(pictureNames[i % pictureNames.size()]);
        images.append(QIcon(QStringLiteral(":/foundation/images/%1/%2.png").arg(size).arg(name)));
    }
    return images;
}

// The slots of DocImages that the built-in document kinds take for their
// types: web addresses, e-mails and internal notes.
QList<QIcon> documentKindPictures() {
    QList<QIcon> images = cycledPictures(69, 16);
    const auto own = [](const char* name) {
        return QIcon(QStringLiteral(":/foundation/images/16/%1.png").arg(QLatin1String(name)));
    };
    // These indexes must stay below the 69 slots created above. They replace what the cycle put
    // there, for example x-office-presentation in slot 16 (16 % 13 = 3).
    images[13] = own("text-html");
    images[16] = own("mail-message-new-symbolic");
    images[20] = own("text-x-generic-template");
    return images;
}

QList<QIcon> checkBoxPictures() {
    const auto box = [](const char* name) {
        return QIcon(
            QStringLiteral(":/foundation/images/checkbox/%1.svg").arg(QLatin1String(name)));
    };
    // The position is the state number callers use, so the order must not change.
    return {box("checkbox-symbolic"), box("checkbox-checked-symbolic"),
            box("checkbox-mixed-symbolic"), box("checkbox-symbolic")};
}

} // namespace

ImageList::ImageList(const QString& name, QSize imageSize, QList<QIcon> images, QObject* parent)
    : QObject(parent)
    , m_imageSize(imageSize)
    , m_images(std::move(images)) {
    setObjectName(name);
}

QIcon ImageList::icon(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return m_images.at(index);
}

QPixmap ImageList::pixmap(int index) const {
    // An index outside the list gives a null pixmap, since icon() answers with a null icon.
    return icon(index).pixmap(m_imageSize);
}

QList<QByteArray> ImageList::PngPictures() const {
    QList<QByteArray> pictures;
    pictures.reserve(m_images.size());
    for (int i = 0; i < Count(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixmap(i).toImage().save(&buffer, "PNG");
        // Appended even when the picture could not be loaded, as an empty array, so that positions
        // still match the list's indexes.
        pictures.append(png);
    }
    return pictures;
}

TDModImages::TDModImages(QObject* parent)
    : QObject(parent) {
    // Must come before the lists, whose icons refer to paths in this resource. Each list gets this
    // object as its parent and is deleted with it.
    initFoundationImages();
    setObjectName(QStringLiteral("DModImages"));
    const QSize small(16, 16);
    const QSize large(24, 24);
    DocImages = new ImageList(QStringLiteral("DocImages"), small, documentKindPictures(), this);
    LargeImages = new ImageList(QStringLiteral("LargeImages"), large, cycledPictures(69, 24), this);
    HotImages = new ImageList(QStringLiteral("HotImages"), small, cycledPictures(72, 16), this);
    LargeHotImages =
        new ImageList(QStringLiteral("LargeHotImages"), large, cycledPictures(69, 24), this);
    CBImages = new ImageList(QStringLiteral("CBImages"), small, checkBoxPictures(), this);
    old_DocImages =
        new ImageList(QStringLiteral("old_DocImages"), small, cycledPictures(58, 16), this);
}
