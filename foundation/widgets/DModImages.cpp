#include "foundation/widgets/DModImages.h"

#include <QPixmap>

#include <array>

// Outside any namespace: the resource's initialiser is a global function.
static void initFoundationImages() {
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
        const QString name = QString::fromLatin1(pictureNames[i % pictureNames.size()]);
        images.append(QIcon(QStringLiteral(":/foundation/images/%1/%2.png").arg(size).arg(name)));
    }
    return images;
}

QList<QIcon> checkBoxPictures() {
    const auto box = [](const char* name) {
        return QIcon(
            QStringLiteral(":/foundation/images/checkbox/%1.svg").arg(QLatin1String(name)));
    };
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
    return icon(index).pixmap(m_imageSize);
}

TDModImages::TDModImages(QObject* parent)
    : QObject(parent) {
    initFoundationImages();
    setObjectName(QStringLiteral("DModImages"));
    const QSize small(16, 16);
    const QSize large(24, 24);
    DocImages = new ImageList(QStringLiteral("DocImages"), small, cycledPictures(69, 16), this);
    LargeImages = new ImageList(QStringLiteral("LargeImages"), large, cycledPictures(69, 24), this);
    HotImages = new ImageList(QStringLiteral("HotImages"), small, cycledPictures(72, 16), this);
    LargeHotImages =
        new ImageList(QStringLiteral("LargeHotImages"), large, cycledPictures(69, 24), this);
    CBImages = new ImageList(QStringLiteral("CBImages"), small, checkBoxPictures(), this);
    old_DocImages =
        new ImageList(QStringLiteral("old_DocImages"), small, cycledPictures(58, 16), this);
}
