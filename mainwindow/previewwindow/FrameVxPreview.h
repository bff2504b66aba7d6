#pragma once

#include "archive/VxDB.h"
#include "mainwindow/preview/PreviewGraphicFormats.h"
#include "mainwindow/preview/PreviewZoom.h"

#include <QSize>
#include <QString>
#include <QWidget>

class OfficePdfConverter;
class PdfPreviewView;
class PreviewImageView;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTextBrowser;

// The embedded viewer of one document file, placed by the preview window, the
// record editor and the print dialog: an image viewer, an HTML and text
// viewer, a PDF viewer and the view of other documents (turned into PDF by
// the office suite in the background), of which at most one shows; or the
// message label. Which viewer is used follows the caller's preview kind (the
// type's DOCPREVIEW), not the file's extension. See docs/main-window.md,
// "Preview frame".
class TFrameVxPreview : public QWidget {
    Q_OBJECT
public:
    explicit TFrameVxPreview(QWidget* Parent = nullptr);
    ~TFrameVxPreview() override;

    // Zoom mode 1, and the extra image extensions of admin.ini
    // [ExtensionCompatibility]. Hosts call it once after creating the frame.
    void RegisterPreviewGraphicFormats();
    // Shows the file by its preview kind; with ThumbnailFirst the desktop's
    // thumbnail is tried first (kind 6 when one is found). Other documents
    // load in the background: PreviewFinished reports the end.
    void ShowPreviewFile(const QString& FileName, TDocPreviewType PreviewKind, bool ThumbnailFirst);
    // A new item of the popup menu at Index; the host sets its action.
    QAction* AddPopupMenuItem(int Index);

    // ---- Read by the hosts
    QString FileName() const { return m_fileName; }
    TDocPreviewType PreviewKind() const { return m_previewKind; }
    // One word on what is shown, for the host's status bar.
    QString ViewerText() const { return m_viewerText; }
    PreviewZoom::ZoomMode ZoomMode() const { return m_zoom.Mode; }
    bool ImageViewerVisible() const;
    // The PDF viewer, made on the first PDF preview and kept; null before.
    PdfPreviewView* PdfContainer() const { return m_pdfContainer; }
    // The view of other documents ("ContainerOLE"), made with the frame.
    PdfPreviewView* OleContainer() const { return m_containerOle; }
    bool OleViewerVisible() const;
    // The shown document's first page at 1:1; empty without one.
    QSize OleNaturalSize() const { return m_oleNaturalSize; }
    bool OleScaled() const { return m_zoom.OleScaled; }
    QMenu* PopupMenu() const { return m_popupMenu; }
    const PreviewGraphicFormats& GraphicFormats() const { return m_formats; }

    // ---- The zoom commands (the popup menu's, the preview window's actions)
    void DoZoomAuto();
    void DoZoomFull();
    void DoZoomScaled();
    void DoZoomMouse();

Q_SIGNALS:
    // A background load ended, shown or failed; ViewerText is final by then.
    void PreviewFinished();

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    void createPopupMenu();
    void popupMenuPopup();
    void hideViewers();
    void showMessage(const QString& Text, int HelpContext);
    void labelErrorClicked();
    bool showThumbnail();
    void showImage();
    void showHtml();
    void showOutlookMessage();
    void showPdf();
    void showOle();
    void oleConverted(const QString& Source, const QString& Pdf);
    void oleFailed(const QString& Source);
    void finishOle(const QString& Pdf);
    void applyOleScaling();
    QSize oleViewerSize() const;
    void applyAutomaticZoom();
    void applyZoomCommand(PreviewZoom::ZoomMode Command);
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    QString m_fileName;
    TDocPreviewType m_previewKind = dptNotSet;
    QString m_viewerText;
    PreviewZoom::ZoomState m_zoom;
    PreviewGraphicFormats m_formats;

    QLabel* m_labelError = nullptr;
    QTextBrowser* m_containerHtml = nullptr;
    PreviewImageView* m_containerImage = nullptr;
    PdfPreviewView* m_pdfContainer = nullptr;
    PdfPreviewView* m_containerOle = nullptr;
    QLabel* m_labelOleWaiting = nullptr;
    OfficePdfConverter* m_converter = nullptr;
    // The file whose conversion is awaited; empty when none is, so that a
    // late report for an older file is ignored.
    QString m_olePending;
    QSize m_oleNaturalSize;
    QMenu* m_popupMenu = nullptr;
    QAction* m_oleProperties = nullptr;
    QAction* m_oleStartServer = nullptr;
    QAction* m_oleAsIcon = nullptr;
    QAction* m_antiAliased = nullptr;
    QAction* m_zoomMouse = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
};
