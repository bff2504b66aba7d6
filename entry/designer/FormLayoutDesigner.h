#pragma once

#include "entry/panel/LayoutPanel.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The layout designer "Layout (<file>)": a stay-on-top tool window beside the
// form of one layout panel, which it switches into the design view. While it
// is shown an application event filter takes the mouse on the panel: elements
// are selected, moved and sized on the grid, inserted at a click and deleted;
// the property group edits the selected one. OK stores the panel's section
// (after a backup of the file); closing rebuilds the panel from the file and
// closes the panel's form unless that is a main window.
class TFormLayoutDesigner : public QWidget {
    Q_OBJECT
public:
    explicit TFormLayoutDesigner(QWidget* Parent = nullptr);
    ~TFormLayoutDesigner() override;

    // FormShow: the panel's window becomes the parent (so that a modal form
    // does not block the designer), the panel goes into its design view.
    void ShowFor(TLayoutPanel& Panel);
    TLayoutPanel* DesignPanel() const { return m_panel; }

    int InsertMode() const { return m_insertMode; }
    int GridStep() const { return m_gridStep; }
    QWidget* SelectedControl() const { return m_selected; }
    QString StatusText() const;
    // Shown and not closing: the panel's form may close only afterwards.
    bool Designing() const { return isVisible() && !m_closing; }
    // The picture chosen for a new picture element; the open dialog by
    // default ("Grafik öffnen"), empty when cancelled.
    std::function<QString(const QString& StartFile)> OnChoosePicture;

    void BtnOkClick();
    void BtnCancelClick();
    void BtnDeleteClick();
    void SetInsertMode(int Mode);
    void SetGridStep(const QString& Text);
    void SelectControl(QWidget* Control);
    void UpdateProperties();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QPointer<TLayoutPanel> m_panel;
    int m_insertMode = 0;
    int m_gridStep = 4;
    QPointer<QWidget> m_selected;
    QPointer<QWidget> m_drag;
    QPointer<QWidget> m_hover;
    int m_zone = 0;
    QPoint m_pressPoint;
    QRect m_dragStart;
    bool m_updating = false;
    bool m_sortFields = true;
    bool m_closing = false;

    QButtonGroup* m_insertButtons = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QComboBox* m_grid = nullptr;
    QGroupBox* m_properties = nullptr;
    QLabel* m_textLabel = nullptr;
    QLineEdit* m_text = nullptr;
    QToolButton* m_btnFile = nullptr;
    QComboBox* m_field = nullptr;
    QLineEdit* m_coordinates[4] = {};
    QComboBox* m_outline = nullptr;
    QCheckBox* m_transparent = nullptr;
    QMenu* m_options = nullptr;
    QAction* m_autoSize = nullptr;
    QLabel* m_status = nullptr;

    void buildToolBars(QVBoxLayout& Bars);
    void buildProperties();
    void fillFieldList();
    bool mouseMove(const QPoint& Global);
    bool mousePress(const QPoint& Global);
    bool mouseRelease(const QPoint& Global);
    void insertElement(const QPoint& Point);
    void restoreDesignColours(QWidget& Control);
    void fieldChange();
    void outlineChange();
    void textChange();
    void transparentClick();
    void applyCoordinates();
    void choosePictureFile();
    void autoSizeClick();
    void resetFormSizeClick();
};

// The designer exists and is shown.
bool IsLayoutDesignerVisible();
// The one designer, made on first use.
TFormLayoutDesigner& FormLayoutDesigner();
