// The preview window of the main window: made on first use, docked at the
// grid's right edge or floating, following the document query or the
// versions query.

#include "mainwindow/previewwindow/PreviewController.h"

#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/previewwindow/FormPreview.h"

#include <QMainWindow>

PreviewController::PreviewController(QWidget& Window, TDModul& DataModule, ActionRegistry& Actions,
                                     QMainWindow& DockingAtGrid)
    : QObject(&Window)
    , m_dm(DataModule)
    , m_actions(Actions)
    , m_dockingAtGrid(DockingAtGrid) {
    setObjectName(QStringLiteral("PreviewController"));
}

PreviewController::~PreviewController() = default;

void PreviewController::ShowPreviewWindow(VxDataSet& DataSet) {
    if (!m_formPreview) {
        m_formPreview = new TFormPreview(m_dm, &m_dockingAtGrid);
        // Docked, the preview is part of the grid: a double click opens the document.
        connect(m_formPreview, &TFormPreview::OpenDocumentRequested, this, [this] {
            m_actions.ExecuteAction(QStringLiteral("ActDocOpen"), ActionSource::Menu);
        });
    }
    m_formPreview->ShowPreviewWindow(DataSet);
}

void PreviewController::ClosePreview(VxDataSet& DataSet) {
    if (m_formPreview && m_formPreview->isVisible() && m_formPreview->DataSet() == &DataSet)
        m_formPreview->close();
}

TFormPreview* PreviewController::FormPreview() const {
    return m_formPreview;
}

bool PreviewController::PreviewDocked() const {
    return m_formPreview && m_formPreview->isVisible() && !m_formPreview->isFloating();
}

void PreviewController::DeletePreviewWindow() {
    delete m_formPreview;
}
