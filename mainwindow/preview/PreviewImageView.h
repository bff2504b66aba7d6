#pragma once

#include "mainwindow/preview/PreviewZoom.h"

#include <QAbstractScrollArea>
#include <QImage>

class QRubberBand;

// The preview's image viewer: one picture read with QImageReader (its
// allocation limit stays on, the files come from the archive), painted at a
// zoom with or without smooth scaling (anti-alias), centred while smaller
// than the viewer. The fit follows PreviewZoom::ImageFit; with the rubber band
// on, a rectangle dragged with the left button zooms onto it
// (PreviewZoom::RubberBandZoom).
class PreviewImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewImageView(QWidget* Parent = nullptr);

    // Reads FileName with the Qt image format Format (by content when empty).
    // False when it cannot be read; the viewer is then empty and
    // ErrorString() tells why.
    bool LoadFile(const QString& FileName, const QByteArray& Format);
    // Shows a picture in hand (a thumbnail, an icon).
    void SetImage(const QImage& Image);
    void Clear();
    bool HasImage() const { return !m_image.isNull(); }
    const QImage& Image() const { return m_image; }
    QString ErrorString() const { return m_error; }

    void SetFit(PreviewZoom::ImageFit Fit);
    PreviewZoom::ImageFit Fit() const { return m_fit; }
    // Zoom in percent; setting it switches to ImageFit::Percent.
    void SetZoom(float Percent);
    float Zoom() const { return m_zoom; }
    // The picture's size as shown at the current zoom.
    QSize DisplayedSize() const;

    void SetAntiAliased(bool On);
    bool AntiAliased() const { return m_antiAliased; }

    // Mouse selection with a cross cursor; off gives the normal cursor back.
    void SetRubberBandEnabled(bool On);
    bool RubberBandEnabled() const { return m_rubberBandEnabled; }
    // Zooms onto Selection in viewport coordinates, as a dragged rectangle
    // does; false (and a beep) when it cannot.
    bool ZoomToSelection(const QRect& Selection);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    void UpdateZoom();
    void UpdateScrollBars();
    QPoint PictureOrigin() const; // the picture's top left in the viewport

    QImage m_image;
    QString m_error;
    PreviewZoom::ImageFit m_fit = PreviewZoom::ImageFit::FitPage;
    float m_zoom = 100.0f;
    bool m_antiAliased = true;
    bool m_rubberBandEnabled = false;
    QRubberBand* m_rubberBand = nullptr;
    QPoint m_dragStart;
};
