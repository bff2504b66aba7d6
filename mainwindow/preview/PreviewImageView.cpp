/*
 * Shows one picture in a scrollable viewport at m_zoom percent; the displayed size, the scroll
 * ranges and the painted rectangle are derived from that zoom. A new picture, a new fit or a
 * resize goes through UpdateZoom(), which works out m_zoom again unless the fit is Percent, then
 * sets the scroll ranges and repaints. A finished rubber-band drag goes through ZoomToSelection(),
 * which sets the zoom first and the scroll position after it. No scaled copy is kept: paintEvent()
 * scales the full image when it draws.
 */
#include "mainwindow/preview/PreviewImageView.h"

#include <QApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using PreviewZoom::ImageFit;

namespace {

// The rectangle between two corners, both inside (QRect::normalized() of a
// rectangle given backwards loses a row and a column).
QRect Between(QPoint A, QPoint B) {
    return {QPoint(std::min(A.x(), B.x()), std::min(A.y(), B.y())),
            QPoint(std::max(A.x(), B.x()), std::max(A.y(), B.y()))};
}

} // namespace

PreviewImageView::PreviewImageView(QWidget* Parent)
    : QAbstractScrollArea(Parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_rubberBand->hide();
}

bool PreviewImageView::LoadFile(const QString& FileName, const QByteArray& Format) {
    // Clearing first means a failed read leaves an empty viewer. It also empties m_error, so the
    // reader's message has to be stored after this call.
    Clear();
    QImageReader Reader(FileName, Format);
    // Without a format the reader decides by content, not by the name alone.
    Reader.setDecideFormatFromContent(Format.isEmpty());
    QImage Loaded = Reader.read();
    if (Loaded.isNull()) {
        m_error = Reader.errorString();
        return false;
    }
    SetImage(Loaded);
    return true;
}

void PreviewImageView::SetImage(const QImage& Image) {
    m_image = Image;
    m_error.clear();
    UpdateZoom();
}

void PreviewImageView::Clear() {
    m_image = QImage();
    m_error.clear();
    m_rubberBand->hide();
    UpdateZoom();
}

void PreviewImageView::SetFit(ImageFit Fit) {
    m_fit = Fit;
    UpdateZoom();
}

void PreviewImageView::SetZoom(float Percent) {
    // The negated comparison also turns away NaN, which "Percent <= 0" would let through.
    if (!(Percent > 0.0f))
        return;
    // With the fit at Percent, UpdateZoom() on a later resize keeps this zoom instead of fitting
    // the picture again.
    m_fit = ImageFit::Percent;
    m_zoom = Percent;
    UpdateScrollBars();
    viewport()->update();
}

QSize PreviewImageView::DisplayedSize() const {
    if (m_image.isNull())
        return {};
    const float Factor = m_zoom / 100.0f;
    // Each side is rounded but never falls below one pixel: a picture 3 wide at 10 percent gives
    // 0.3, rounded to 0, and is shown 1 wide.
    return {std::max(1, int(std::lround(float(m_image.width()) * Factor))),
            std::max(1, int(std::lround(float(m_image.height()) * Factor)))};
}

void PreviewImageView::SetAntiAliased(bool On) {
    m_antiAliased = On;
    viewport()->update();
}

void PreviewImageView::SetRubberBandEnabled(bool On) {
    m_rubberBandEnabled = On;
    m_rubberBand->hide();
    viewport()->setCursor(On ? Qt::CrossCursor : Qt::ArrowCursor);
}

bool PreviewImageView::ZoomToSelection(const QRect& Selection) {
    if (m_image.isNull()) {
        QApplication::beep();
        return false;
    }
    // The selection in the picture's coordinates at the current zoom.
    const QRect InPicture = Selection.translated(-PictureOrigin());
    // Subtracting the origin covers both placements. Scrolled by 200 the origin is -200, so
    // viewport x 10 becomes 210; centred with a margin of 50, viewport x 150 becomes 100.
    const auto Result = PreviewZoom::RubberBandZoom(m_zoom, viewport()->size(), InPicture);
    if (!Result) {
        QApplication::beep();
        return false;
    }
    // The zoom has to come before the scroll values: it widens the scroll ranges, and setValue()
    // clamps to the range in force.
    SetZoom(Result->Zoom);
    horizontalScrollBar()->setValue(Result->ScrollX);
    verticalScrollBar()->setValue(Result->ScrollY);
    return true;
}

void PreviewImageView::UpdateZoom() {
    // maximumViewportSize() is the viewport's size without scroll bars, so bars still showing from
    // an earlier zoom do not make the fitted picture smaller.
    if (!m_image.isNull() && m_fit != ImageFit::Percent)
        m_zoom = PreviewZoom::FitZoom(m_fit, m_image.size(), maximumViewportSize(), m_zoom);
    UpdateScrollBars();
    viewport()->update();
}

void PreviewImageView::UpdateScrollBars() {
    const QSize Shown = DisplayedSize();
    const QSize Viewer = viewport()->size();
    horizontalScrollBar()->setPageStep(Viewer.width());
    verticalScrollBar()->setPageStep(Viewer.height());
    // The range is the part that does not fit: 1000 shown in a viewer of 400 scrolls from 0 to
    // 600. A picture that fits gets 0, and its bar has nothing to scroll.
    horizontalScrollBar()->setRange(0, std::max(0, Shown.width() - Viewer.width()));
    verticalScrollBar()->setRange(0, std::max(0, Shown.height() - Viewer.height()));
}

QPoint PreviewImageView::PictureOrigin() const {
    const QSize Shown = DisplayedSize();
    const QSize Viewer = viewport()->size();
    // Each axis is placed on its own: 300 shown in 500 starts at 100, while a larger picture
    // starts at minus the scroll value.
    const int X = Shown.width() < Viewer.width() ? (Viewer.width() - Shown.width()) / 2
                                                 : -horizontalScrollBar()->value();
    const int Y = Shown.height() < Viewer.height() ? (Viewer.height() - Shown.height()) / 2
                                                   : -verticalScrollBar()->value();
    return {X, Y};
}

void PreviewImageView::paintEvent(QPaintEvent* Event) {
    Q_UNUSED(Event);
    if (m_image.isNull())
        return;
    QPainter Painter(viewport());
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, m_antiAliased);
    Painter.drawImage(QRect(PictureOrigin(), DisplayedSize()), m_image);
}

void PreviewImageView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    UpdateZoom();
}

// The offsets are not needed, as paintEvent() takes the position from the scroll bars through
// PictureOrigin().
void PreviewImageView::scrollContentsBy(int Dx, int Dy) {
    Q_UNUSED(Dx);
    Q_UNUSED(Dy);
    viewport()->update();
}

void PreviewImageView::mousePressEvent(QMouseEvent* Event) {
    if (!m_rubberBandEnabled || Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(Event);
        return;
    }
    m_dragStart = Event->position().toPoint();
    m_rubberBand->setGeometry(QRect(m_dragStart, QSize(1, 1)));
    m_rubberBand->show();
}

void PreviewImageView::mouseMoveEvent(QMouseEvent* Event) {
    // The visible band is what marks a drag in progress; there is no separate flag.
    if (!m_rubberBand->isVisible()) {
        QAbstractScrollArea::mouseMoveEvent(Event);
        return;
    }
    m_rubberBand->setGeometry(Between(m_dragStart, Event->position().toPoint()));
}

void PreviewImageView::mouseReleaseEvent(QMouseEvent* Event) {
    if (!m_rubberBand->isVisible() || Event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(Event);
        return;
    }
    // Hiding the band ends the drag, so later moves go to the base class again.
    m_rubberBand->hide();
    ZoomToSelection(Between(m_dragStart, Event->position().toPoint()));
}
