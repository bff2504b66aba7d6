#pragma once

#include <QObject>
#include <QPointer>

class ActionRegistry;
class QMainWindow;
class QWidget;
class TDModul;
class TFormPreview;
class VxDataSet;

// The main window's preview window "Dokument-Vorschau" (TFormPreview): made
// on the first ShowPreviewWindow, docked into the grid's inner window
// (PanelDockingAtGrid, which the window makes) or floating, following the
// document query or the versions query. Docked, a double click on it runs
// ActDocOpen. See docs/main-window.md, "Preview window".
//
// Registers no actions and takes no part in the session: the document-type
// runtime closes the preview of a data set that goes (ClosePreview). The
// window stores "ShowDockedPreview" from PreviewDocked() and shows the
// preview again at its next start-up.
class PreviewController : public QObject {
    Q_OBJECT
public:
    // Window: the owner of the controller; DockingAtGrid: the inner window
    // whose right dock area takes the preview window.
    PreviewController(QWidget& Window, TDModul& DataModule, ActionRegistry& Actions,
                      QMainWindow& DockingAtGrid);
    ~PreviewController() override;

    // Binds the preview window to DataSet (the document query or the
    // versions query) and shows it; made on first use.
    void ShowPreviewWindow(VxDataSet& DataSet);
    // Closes the preview window when it shows DataSet.
    void ClosePreview(VxDataSet& DataSet);
    // Null until the first ShowPreviewWindow (and after DeletePreviewWindow).
    TFormPreview* FormPreview() const;
    // The preview window exists, is shown and docked beside the grid.
    bool PreviewDocked() const;
    // The preview window goes now, writing its stored values as it goes;
    // the next ShowPreviewWindow makes a new one.
    void DeletePreviewWindow();

private:
    TDModul& m_dm;
    ActionRegistry& m_actions;
    QMainWindow& m_dockingAtGrid;
    QPointer<TFormPreview> m_formPreview; // a child of the docking panel
};
