#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QHBoxLayout;
class QLabel;

// The group panel above the document grid: the grouping columns as buttons,
// the outermost first, and the place where a column header dragged from the
// grid is dropped to group by it. Empty, it shows how to use it.
class GridGroupPanel : public QFrame {
    Q_OBJECT
public:
    // The mime type of a dragged header: the column's number as text.
    static const QString ColumnMimeType;

    explicit GridGroupPanel(QWidget* Parent = nullptr);

    // Columns and their captions, in grouping order.
    void SetColumns(const QList<int>& Columns, const QStringList& Captions);
    QList<int> Columns() const { return m_columns; }
    // The grouping column whose button is at the point (panel coordinates),
    // -1 when none.
    int ColumnAt(const QPoint& Pos) const;

Q_SIGNALS:
    // A header was dropped on the panel.
    void ColumnDropped(int Column);
    // The right mouse button was released on the panel; Column is -1 when no
    // button is there.
    void ContextMenuRequested(int Column, const QPoint& GlobalPos);

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_emptyText = nullptr;
    QList<int> m_columns;
    QList<QWidget*> m_buttons;
};
