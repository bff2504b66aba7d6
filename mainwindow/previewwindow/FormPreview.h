#pragma once

#include "platform/data/VxDataSet.h"

#include <QDockWidget>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenu;
class QTimer;
class QToolButton;
class TDModul;
class TFrameVxPreview;

// "Dokument-Vorschau": the file of a data set's current record in a preview
// frame, following the record 700 ms after its last change. The data set is
// the archive's document query (key DOCID) or the versions query (DOCVERS).
// The window floats, or docks at the right edge of the grid's inner window,
// the one dock that area takes; its docking, size and place are kept under
// "Component Settings\FormPreview". See docs/main-window.md, "Preview window".
class TFormPreview : public QDockWidget {
    Q_OBJECT
public:
    // The smallest width and height the user can give the window.
    static constexpr int MinimumSize = 150;
    // How long the preview waits after the last record change.
    static constexpr int PreviewDelayMs = 700;

    // DockHost: the grid's inner window, whose right dock area takes this one.
    TFormPreview(TDModul& DataModule, QMainWindow* DockHost);
    ~TFormPreview() override;

    // Binds the window to DataSet and shows it.
    void ShowPreviewWindow(VxDataSet& DataSet);
    // Restarts the delay: the preview follows PreviewDelayMs after the last call.
    void StartTimerDoPreview();
    // Loads the current record's file now.
    void DoPreview();
    // Floats at the stored place (100, 50 when none can be read).
    void FloatAtStoredPosition();

    // ---- Read by the main window and tests
    VxDataSet* DataSet() const { return m_dataSet; }
    // "DOCID" for the document query, "DOCVERS" for others; empty while unbound.
    QString KeyFieldName() const { return m_keyField; }
    bool Busy() const { return m_busy; }
    bool Following() const { return m_following; }
    TFrameVxPreview* FramePreview() const { return m_framePreview; }
    QTimer* TimerDoPreview() const { return m_timerDoPreview; }
    // The width the window gets when it floats again.
    int UndockWidth() const { return m_undockWidth; }
    // The two panels of the status bar: the file name, the viewer.
    QString StatusFileText() const;
    QString StatusViewerText() const;

Q_SIGNALS:
    // A double click on the docked window or its picture: open the document.
    void OpenDocumentRequested();
    // DoPreview handed FileName to the frame.
    void Previewed(const QString& FileName);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* createContents();
    void createActions();
    void readDockingState();
    void writeSettings() const;
    void formShow();
    void floatingChanged(bool Floating);
    void applyLook(bool Floating);
    void setStayOnTop(bool On);
    void setDockedWidth(int Width);
    void keyValueChanged();
    void zoomButtonClicked();
    void updateStatusBar();
    void follow(bool On);

    TDModul& m_dm;
    QMainWindow* m_dockHost;
    QPointer<VxDataSet> m_dataSet;
    QString m_keyField;
    QVariant m_lastKey;
    bool m_busy = false;
    bool m_following = false;
    bool m_wasFloating = true;
    int m_undockWidth = 352;
    int m_dockedWidth = 352;

    QWidget* m_speedPanel = nullptr;
    QToolButton* m_closeBtn = nullptr;
    QToolButton* m_btnZoomPopup = nullptr;
    QWidget* m_statusBar = nullptr;
    QLabel* m_statusFile = nullptr;
    QLabel* m_statusViewer = nullptr;
    TFrameVxPreview* m_framePreview = nullptr;
    QTimer* m_timerDoPreview = nullptr;
    QMenu* m_popupMenuZoom = nullptr;
    QActionGroup* m_zoomActions = nullptr;
    QAction* m_actZoomAuto = nullptr;
    QAction* m_actZoomFull = nullptr;
    QAction* m_actZoomScaled = nullptr;
    QAction* m_actZoomMouse = nullptr;
    QAction* m_actWindowOnTop = nullptr;
    QAction* m_onTopMenuItem = nullptr;
};
