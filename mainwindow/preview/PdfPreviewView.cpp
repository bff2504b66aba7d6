/*
 * Shows a PDF as one scrolling column of pages and renders them while painting. LoadFile reads the
 * page sizes in points, Relayout turns them into rectangles in content coordinates at the current
 * zoom, and PageRect moves those into the viewport by scroll position or centring. A change of
 * zoom drops the rendered images, lays the pages out again and then sets the scroll ranges, in
 * that order, since the ranges come from the content size. paintEvent fills m_rendered and throws
 * out the pages that have left the view.
 */
#include "mainwindow/preview/PdfPreviewView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>

using PreviewZoom::ImageFit;

namespace {

// The space between two pages, in pixels.
constexpr int PageGap = 8;

} // namespace

PdfPreviewView::PdfPreviewView(QWidget* Parent)
    : QAbstractScrollArea(Parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Mid);

    // A child of the view rather than of the viewport, so the bar stays in place while the pages
    // scroll; SetShowToolbar reserves a margin for it.
    m_pageBar = new QWidget(this);
    auto* Layout = new QHBoxLayout(m_pageBar);
    Layout->setContentsMargins(2, 2, 2, 2);
    m_previousButton = new QToolButton(m_pageBar);
    m_previousButton->setArrowType(Qt::UpArrow);
    m_previousButton->setAutoRaise(true);
    m_nextButton = new QToolButton(m_pageBar);
    m_nextButton->setArrowType(Qt::DownArrow);
    m_nextButton->setAutoRaise(true);
    m_pageLabel = new QLabel(m_pageBar);
    Layout->addWidget(m_previousButton);
    Layout->addWidget(m_nextButton);
    Layout->addWidget(m_pageLabel);
    Layout->addStretch();
    connect(m_previousButton, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() - 1); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() + 1); });

    // Comes last because it measures the bar, whose buttons and label must already be in the
    // layout.
    SetShowToolbar(true);
}

// Defined here because the header only declares Poppler::Document, and the unique_ptr needs the
// full type to delete it.
PdfPreviewView::~PdfPreviewView() = default;

bool PdfPreviewView::LoadFile(const QString& FileName) {
    // Clearing first, and setting the members only after every page size was read, leaves the
    // viewer empty on each failure below.
    Clear();
    std::unique_ptr<Poppler::Document> Document = Poppler::Document::load(FileName);
    // A locked document shows nothing without its password, which nobody
    // gives here.
    if (!Document || Document->isLocked() || Document->numPages() < 1)
        return false;
    QList<QSizeF> Sizes;
    for (int Page = 0; Page < Document->numPages(); ++Page) {
        const std::unique_ptr<Poppler::Page> Loaded = Document->page(Page);
        if (!Loaded)
            return false;
        Sizes.append(Loaded->pageSizeF());
    }
    Document->setRenderHint(Poppler::Document::Antialiasing);
    Document->setRenderHint(Poppler::Document::TextAntialiasing);
    m_document = std::move(Document);
    m_fileName = FileName;
    m_pointSizes = Sizes;
    // The layout has to exist before UpdatePageBar, whose CurrentPage reads m_pageRects.
    UpdateZoom();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdatePageBar();
    return true;
}

void PdfPreviewView::Clear() {
    m_document.reset();
    m_fileName.clear();
    m_pointSizes.clear();
    m_rendered.clear();
    // Without pages the zoom is kept, while the layout becomes empty and both scroll ranges shrink
    // to 0.
    UpdateZoom();
    UpdatePageBar();
}

QSize PdfPreviewView::PageSizeOneToOne(int Page) const {
    if (Page < 0 || Page >= m_pointSizes.size())
        return {};
    const QSizeF Points = m_pointSizes.at(Page);
    // A point is 1/72 inch: a page of 595 x 842 points at 96 DPI becomes 793 x 1123 pixels.
    return {int(std::lround(Points.width() * double(logicalDpiX()) / 72.0)),
            int(std::lround(Points.height() * double(logicalDpiY()) / 72.0))};
}

QSize PdfPreviewView::DisplayedPageSize(int Page) const {
    if (Page < 0 || Page >= m_pointSizes.size())
        return {};
    const QSizeF Points = m_pointSizes.at(Page);
    const double Factor = double(m_zoom) / 100.0;
    // Worked out from the points, so it is rounded only once: 595 x 842 points at 96 DPI and 50
    // percent give 397 x 561. At least one pixel a side keeps a tiny zoom from making a page
    // vanish.
    return {std::max(1, int(std::lround(Points.width() * double(logicalDpiX()) / 72.0 * Factor))),
            std::max(1, int(std::lround(Points.height() * double(logicalDpiY()) / 72.0 * Factor)))};
}

void PdfPreviewView::SetFit(ImageFit Fit) {
    m_fit = Fit;
    UpdateZoom();
}

void PdfPreviewView::SetZoom(float Percent) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(Percent > 0.0f))
        return;
    m_fit = ImageFit::Percent;
    if (Percent != m_zoom)
        m_rendered.clear();
    m_zoom = Percent;
    Relayout();
    UpdateScrollBars();
    viewport()->update();
}

void PdfPreviewView::SetShowToolbar(bool On) {
    m_showToolbar = On;
    const Qt::ScrollBarPolicy Policy = On ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(Policy);
    setVerticalScrollBarPolicy(Policy);
    // Set before PlacePageBar, which does nothing for a hidden bar. The margin changes the room
    // for the pages, hence the UpdateZoom at the end.
    m_pageBar->setVisible(On);
    setViewportMargins(0, On ? m_pageBar->sizeHint().height() : 0, 0, 0);
    PlacePageBar();
    UpdateZoom();
}

int PdfPreviewView::CurrentPage() const {
    if (m_pointSizes.isEmpty())
        return -1;
    // The first page that reaches below the top of the view.
    const int Top = verticalScrollBar()->value();
    // The gap below a page counts for the next one: with a first page 100 pixels high, bottom() is
    // 99, so scroll value 99 still gives page 0 and 100 gives page 1.
    for (int Page = 0; Page < m_pointSizes.size(); ++Page)
        if (m_pageRects.at(Page).bottom() >= Top)
            return Page;
    return int(m_pointSizes.size()) - 1;
}

void PdfPreviewView::GoToPage(int Page) {
    if (m_pointSizes.isEmpty())
        return;
    Page = std::clamp(Page, 0, int(m_pointSizes.size()) - 1);
    verticalScrollBar()->setValue(PageTop(Page));
    // Needed even though scrolling refreshes the bar, because a value that stays the same triggers
    // no scrollContentsBy.
    UpdatePageBar();
}

QList<int> PdfPreviewView::VisiblePages() const {
    QList<int> Pages;
    const QRect View = viewport()->rect();
    for (int Page = 0; Page < m_pointSizes.size(); ++Page)
        if (PageRect(Page).intersects(View))
            Pages.append(Page);
    return Pages;
}

QList<int> PdfPreviewView::RenderedPages() const {
    // The hash has no order of its own, so the keys are sorted.
    QList<int> Pages = m_rendered.keys();
    std::sort(Pages.begin(), Pages.end());
    return Pages;
}

QSize PdfPreviewView::RenderSize(QSizeF Shown) {
    const double Pixels = Shown.width() * Shown.height();
    if (Pixels <= double(MaxRenderPixels))
        return Shown.toSize();
    // The page's own size comes from the file: a huge one is rendered
    // smaller and drawn scaled up rather than allocated whole.
    const double Factor = std::sqrt(double(MaxRenderPixels) / Pixels);
    // The root is taken because the factor applies to both sides: 8192 x 8192 is four times the
    // limit, so the factor is 0.5 and the result 4096 x 4096.
    return QSize(std::max(1, int(Shown.width() * Factor)),
                 std::max(1, int(Shown.height() * Factor)));
}

QImage PdfPreviewView::RenderPage(int Page, QSize Size) {
    if (!m_document || Page < 0 || Page >= m_pointSizes.size())
        return {};
    const std::unique_ptr<Poppler::Page> Loaded = m_document->page(Page);
    if (!Loaded)
        return {};
    // Poppler renders at a resolution; the one that gives Size in pixels.
    const QSizeF Points = m_pointSizes.at(Page);
    // Guards the divisions below against a page without width or height.
    if (Points.isEmpty() || Size.isEmpty())
        return {};
    // Each axis gets its own resolution, as rounding can make them differ slightly: 595 points on
    // 793 pixels need about 95.96 DPI.
    return Loaded->renderToImage(72.0 * double(Size.width()) / Points.width(),
                                 72.0 * double(Size.height()) / Points.height());
}

// The widest page must be known before any page can be centred, hence two passes. For pages of 800
// x 1000 and 600 x 700 the second one lands at (100, 1008), and the content is 800 x 1708 once the
// gap after the last page is taken off.
void PdfPreviewView::Relayout() {
    m_pageRects.clear();
    int Width = 0;
    for (int Page = 0; Page < m_pointSizes.size(); ++Page)
        Width = std::max(Width, DisplayedPageSize(Page).width());
    int Top = 0;
    for (int Page = 0; Page < m_pointSizes.size(); ++Page) {
        const QSize Shown = DisplayedPageSize(Page);
        m_pageRects.append(QRect(QPoint((Width - Shown.width()) / 2, Top), Shown));
        Top += Shown.height() + PageGap;
    }
    m_contentSize = QSize(Width, m_pageRects.isEmpty() ? 0 : Top - PageGap);
}

int PdfPreviewView::PageTop(int Page) const {
    // Does no range check; GoToPage clamps the index before it calls.
    return m_pageRects.at(Page).top();
}

QRect PdfPreviewView::PageRect(int Page) const {
    // Each axis is decided by itself. With scroll value 300, a page at 1008 in the content appears
    // at 708 in the viewport.
    const QSize Viewer = viewport()->size();
    // Content smaller than the viewer is centred, like a picture.
    const int Left = m_contentSize.width() < Viewer.width()
                         ? (Viewer.width() - m_contentSize.width()) / 2
                         : -horizontalScrollBar()->value();
    const int Top = m_contentSize.height() < Viewer.height()
                        ? (Viewer.height() - m_contentSize.height()) / 2
                        : -verticalScrollBar()->value();
    return m_pageRects.at(Page).translated(Left, Top);
}

void PdfPreviewView::UpdateZoom() {
    const float Before = m_zoom;
    if (!m_pointSizes.isEmpty() && m_fit != ImageFit::Percent) {
        // The largest page decides, so that every page fits.
        QSize Largest;
        // Width and height are taken separately, so Largest may match no single page: 1123 x 793
        // and 793 x 1123 give 1123 x 1123.
        for (int Page = 0; Page < m_pointSizes.size(); ++Page)
            Largest = Largest.expandedTo(PageSizeOneToOne(Page));
        // maximumViewportSize leaves out scroll bars shown as needed, so a bar that comes or goes
        // cannot change the fit and set off another round.
        m_zoom = PreviewZoom::FitZoom(m_fit, Largest, maximumViewportSize(), m_zoom);
    }
    if (m_zoom != Before)
        m_rendered.clear();
    Relayout();
    UpdateScrollBars();
    viewport()->update();
}

void PdfPreviewView::UpdateScrollBars() {
    const QSize Content = m_contentSize;
    const QSize Viewer = viewport()->size();
    horizontalScrollBar()->setPageStep(Viewer.width());
    verticalScrollBar()->setPageStep(Viewer.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    // Content 1708 high in a viewer 600 high gives the range 0 to 1108, which just brings the last
    // page's bottom edge into view. Shrinking a range also pulls the current value back into it.
    horizontalScrollBar()->setRange(0, std::max(0, Content.width() - Viewer.width()));
    verticalScrollBar()->setRange(0, std::max(0, Content.height() - Viewer.height()));
}

void PdfPreviewView::UpdatePageBar() {
    const int Count = PageCount();
    // -1 without a document, which disables both buttons below.
    const int Current = CurrentPage();
    m_pageLabel->setText(Count > 0 ? QStringLiteral("%1 / %2").arg(Current + 1).arg(Count)
                                   : QString());
    m_previousButton->setEnabled(Current > 0);
    m_nextButton->setEnabled(Current >= 0 && Current + 1 < Count);
}

void PdfPreviewView::PlacePageBar() {
    // isVisibleTo also holds while the view itself is not shown yet, so the bar is in place before
    // the first show.
    if (!m_pageBar->isVisibleTo(this))
        return;
    const QRect Inner = contentsRect();
    m_pageBar->setGeometry(Inner.left(), Inner.top(), Inner.width(),
                           m_pageBar->sizeHint().height());
}

void PdfPreviewView::paintEvent(QPaintEvent* Event) {
    Q_UNUSED(Event);
    if (!m_document)
        return;
    QPainter Painter(viewport());
    const qreal Ratio = viewport()->devicePixelRatioF();
    const QList<int> Visible = VisiblePages();
    for (const int Page : Visible) {
        const QRect Target = PageRect(Page);
        auto Found = m_rendered.constFind(Page);
        if (Found == m_rendered.constEnd()) {
            ++m_renderCount;
            // Rendered in device pixels: a page shown at 400 x 500 with a ratio of 2 is rendered
            // at 800 x 1000.
            QImage Image = RenderPage(Page, RenderSize(QSizeF(Target.size()) * Ratio));
            Image.setDevicePixelRatio(Ratio);
            // A null image is stored too, so a page that cannot be rendered is not tried again on
            // each paint while it stays in view.
            Found = m_rendered.insert(Page, Image);
        }
        // Painted first so that a page with a null image still shows as a white sheet.
        Painter.fillRect(Target, Qt::white);
        if (!Found->isNull())
            Painter.drawImage(Target, *Found);
    }
    // Only the pages in view stay rendered.
    for (auto It = m_rendered.begin(); It != m_rendered.end();)
        It = Visible.contains(It.key()) ? std::next(It) : m_rendered.erase(It);
}

void PdfPreviewView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    PlacePageBar();
    UpdateZoom();
    // Comes after the zoom because a new layout can put another page at the top.
    UpdatePageBar();
}

void PdfPreviewView::scrollContentsBy(int Dx, int Dy) {
    Q_UNUSED(Dx);
    Q_UNUSED(Dy);
    UpdatePageBar();
    // The distances are not needed: PageRect reads the scroll bars itself, so a repaint moves the
    // pages, and those already in m_rendered are only drawn again.
    viewport()->update();
}
