#pragma once

#include "mainwindow/preview/PreviewZoom.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

#include <memory>

class QLabel;
class QToolButton;

namespace Poppler {
class Document;
}

// The preview's PDF viewer on Poppler: the pages one under another, only
// those in view rendered, at the size they are shown (antialiased). The fit
// follows PreviewZoom::ImageFit as in the image viewer, with the page at 1:1
// as large as on paper at the screen's logical DPI. A small page bar (current
// page of the count, previous and next) sits above the pages; it and the
// scroll bars are shown or hidden together (SetShowToolbar).
class PdfPreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PdfPreviewView(QWidget* Parent = nullptr);
    ~PdfPreviewView() override;

    // Opens FileName in place of the document shown. False for a file Poppler
    // cannot open or a locked one; the viewer is then empty.
    bool LoadFile(const QString& FileName);
    // Unloads the document.
    void Clear();
    bool HasDocument() const { return m_document != nullptr; }
    QString FileName() const { return m_fileName; }
    int PageCount() const { return int(m_pointSizes.size()); }
    // A page's size at 1:1 in pixels (points at the screen's logical DPI);
    // empty for a page that does not exist.
    QSize PageSizeOneToOne(int Page) const;

    void SetFit(PreviewZoom::ImageFit Fit);
    PreviewZoom::ImageFit Fit() const { return m_fit; }
    // Zoom in percent of 1:1; setting it switches to ImageFit::Percent.
    void SetZoom(float Percent);
    float Zoom() const { return m_zoom; }
    // A page's size as shown at the current zoom.
    QSize DisplayedPageSize(int Page) const;

    // The page bar and both scroll bars, shown or hidden together.
    void SetShowToolbar(bool On);
    bool ShowToolbar() const { return m_showToolbar; }
    QWidget* PageBar() const { return m_pageBar; }

    // The page at the top of the view (0-based, -1 without a document) and
    // the move to one.
    int CurrentPage() const;
    void GoToPage(int Page);

    // The pages in view, in order, and those held rendered.
    QList<int> VisiblePages() const;
    QList<int> RenderedPages() const;
    // How many pages were rendered since the viewer was made.
    int RenderCount() const { return m_renderCount; }

    // The most pixels one page is rendered with (64 MB at 32 bits a pixel).
    static constexpr qint64 MaxRenderPixels = 16LL * 1024 * 1024;
    // The size a page shown at Shown device pixels is rendered at.
    static QSize RenderSize(QSizeF Shown);

protected:
    // Renders Page at Size in device pixels; a null image when it cannot.
    virtual QImage RenderPage(int Page, QSize Size);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    void UpdateZoom();
    void UpdateScrollBars();
    void UpdatePageBar();
    void PlacePageBar();
    // Places the pages at the current zoom, one under another, centred.
    void Relayout();
    int PageTop(int Page) const;    // in the content
    QRect PageRect(int Page) const; // in the viewport

    std::unique_ptr<Poppler::Document> m_document;
    QString m_fileName;
    QList<QSizeF> m_pointSizes;
    QList<QRect> m_pageRects; // in the content, at the current zoom
    QSize m_contentSize;
    QHash<int, QImage> m_rendered;
    PreviewZoom::ImageFit m_fit = PreviewZoom::ImageFit::FitPage;
    float m_zoom = 100.0f;
    bool m_showToolbar = true;
    int m_renderCount = 0;
    QWidget* m_pageBar = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_nextButton = nullptr;
};
