// The preview window of the main window: made on first use, docked at the
// grid's right edge or floating, following the document query or the
// versions query.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "mainwindow/widgets/FormPreview.h"

void TFormVxMain::ShowPreviewWindow(VxDataSet& DataSet) {
    if (!m_formPreview) {
        m_formPreview = new TFormPreview(m_dm, m_panelDockingAtGrid);
        // Docked, the preview is part of the grid: a double click opens the document.
        connect(m_formPreview, &TFormPreview::OpenDocumentRequested, this,
                [this] { ExecuteAction(QStringLiteral("ActDocOpen"), ActionSource::Menu); });
    }
    m_formPreview->ShowPreviewWindow(DataSet);
}

void TFormVxMain::ClosePreview(VxDataSet& DataSet) {
    if (m_formPreview && m_formPreview->isVisible() && m_formPreview->DataSet() == &DataSet)
        m_formPreview->close();
}
