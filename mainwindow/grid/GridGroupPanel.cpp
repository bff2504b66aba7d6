/*
 * Accepts dragged column headers and shows the columns now grouped by as a row of buttons. A drop
 * is only reported by a signal; the buttons change when the owner calls SetColumns. Buttons and
 * column numbers are kept in two lists of the same order, which is how a point on the panel is
 * turned back into a column.
 */
#include "mainwindow/grid/GridGroupPanel.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

const QString GridGroupPanel::ColumnMimeType = QStringLiteral("application/x-zadarud-grid-column");

namespace {

// The column a drag carries, -1 when it carries none.
int droppedColumn(const QMimeData* data) {
    if (!data || !data->hasFormat(GridGroupPanel::ColumnMimeType))
        return -1;
    bool ok = false;
    // "12" gives column 12; text that is no number and negative numbers such as "-3" give -1, like
    // a drag of another type.
    const int column = QString::fromLatin1(data->data(GridGroupPanel::ColumnMimeType)).toInt(&ok);
    return ok && column >= 0 ? column : -1;
}

} // namespace

GridGroupPanel::GridGroupPanel(QWidget* Parent)
    : QFrame(Parent) {
    setObjectName(QStringLiteral("GridGroupPanel"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAcceptDrops(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_emptyText = new QLabel(
        QStringLiteral(
            "Ziehen Sie eine Spaltenüberschrift hierher, um nach dieser Spalte zu gruppieren"),
        this);
    m_emptyText->setObjectName(QStringLiteral("GroupPanelEmptyText"));
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(m_emptyText);
    m_layout->addStretch(1);
}

void GridGroupPanel::SetColumns(const QList<int>& Columns, const QStringList& Captions) {
    // Deleting a button also takes it out of the layout, so the new ones can be inserted from
    // index 0 again.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_columns = Columns;
    for (qsizetype i = 0; i < Columns.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("GroupColumn%1").arg(Columns[i]));
        // A missing caption leaves the button's text empty instead of reading past the list.
        button->setText(Captions.value(i));
        // Presses go to the panel, which owns the context menu.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Index i puts the buttons in grouping order ahead of the hint label and the stretch,
        // which stay last.
        m_layout->insertWidget(int(i), button);
        // A child added to a panel already on screen stays hidden until it is shown.
        button->show();
        m_buttons.append(button);
    }
    m_emptyText->setVisible(Columns.isEmpty());
}

int GridGroupPanel::ColumnAt(const QPoint& Pos) const {
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->geometry().contains(Pos))
            return m_columns.value(i, -1);
    return -1;
}

void GridGroupPanel::dragEnterEvent(QDragEnterEvent* Event) {
    // The same test is made on entering, moving and dropping, so a foreign drag is refused at each
    // stage.
    if (droppedColumn(Event->mimeData()) >= 0)
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void GridGroupPanel::dragMoveEvent(QDragMoveEvent* Event) {
    if (droppedColumn(Event->mimeData()) >= 0)
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void GridGroupPanel::dropEvent(QDropEvent* Event) {
    const int column = droppedColumn(Event->mimeData());
    if (column < 0) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    Q_EMIT ColumnDropped(column);
}

void GridGroupPanel::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::RightButton) {
        const QPoint pos = Event->position().toPoint();
        Q_EMIT ContextMenuRequested(ColumnAt(pos), mapToGlobal(pos));
        Event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(Event);
}
