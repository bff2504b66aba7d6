#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSize>

// A list of same-sized images that other parts of the program refer to by index.
class ImageList : public QObject {
    Q_OBJECT

public:
    ImageList(const QString& name, QSize imageSize, QList<QIcon> images, QObject* parent);

    int Count() const { return static_cast<int>(m_images.size()); }
    QSize imageSize() const { return m_imageSize; }
    // A null icon for an index outside the list.
    QIcon icon(int index) const;
    QPixmap pixmap(int index) const; // at the list's size
    // Every picture as PNG data at the list's size, as databases store them.
    QList<QByteArray> PngPictures() const;

private:
    QSize m_imageSize;
    QList<QIcon> m_images;
};

// The program's shared image lists: pictures of document kinds, tool-bar images
// in two sizes with their highlighted forms, and check-box states.
class TDModImages : public QObject {
    Q_OBJECT

public:
    explicit TDModImages(QObject* parent = nullptr);

    ImageList* DocImages;
    ImageList* LargeImages;
    ImageList* HotImages;
    ImageList* LargeHotImages;
    ImageList* CBImages; // unchecked, checked, grayed, unchecked (spare)
    ImageList* old_DocImages;
};
