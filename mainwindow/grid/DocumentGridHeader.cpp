/*
 * Turns a section pulled up out of the header into a drag that can end elsewhere. A left press
 * notes section and point; moves and releases stay with QHeaderView until the pointer is far
 * enough above the header. Then the base class's press is ended first and a drag starts with the
 * section's logical number as text. The noted section is -1 while there is nothing to drag.
 */
#include "mainwindow/grid/DocumentGridHeader.h"

#include "mainwindow/grid/GridGroupPanel.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

DocumentGridHeader::DocumentGridHeader(QWidget* Parent)
    : QHeaderView(Qt::Horizontal, Parent) {
    setSectionsMovable(true);
    setSectionsClickable(true);
}

void DocumentGridHeader::mousePressEvent(QMouseEvent* Event) {
    m_pressedSection = -1;
    if (Event->button() == Qt::LeftButton) {
        m_pressPos = Event->position().toPoint();
        m_pressedSection = logicalIndexAt(m_pressPos);
    }
    QHeaderView::mousePressEvent(Event);
}

void DocumentGridHeader::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    // The header's top edge is y = 0: with a start distance of 10, y = -11 starts the drag and y =
    // -10 does not.
    if (m_pressedSection >= 0 && (Event->buttons() & Qt::LeftButton) &&
        pos.y() < -QApplication::startDragDistance()) {
        const int section = m_pressedSection;
        // Cleared before the drag, so that later moves of the same press cannot start a second
        // one.
        m_pressedSection = -1;
        cancelPress();
        startColumnDrag(section);
        return;
    }
    QHeaderView::mouseMoveEvent(Event);
}

void DocumentGridHeader::mouseReleaseEvent(QMouseEvent* Event) {
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(Event);
}

void DocumentGridHeader::startColumnDrag(int Section) {
    auto* data = new QMimeData;
    data->setData(GridGroupPanel::ColumnMimeType, QByteArray::number(Section));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drop or the cancel, which is why the press had to be ended before.
    drag->exec(Qt::MoveAction);
}

void DocumentGridHeader::cancelPress() {
    // Back to the pressed point and released there: a started section move
    // ends on its own place; with clicks off the release is no click (no sort).
    const QPointF local(m_pressPos);
    const QPointF global = mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QHeaderView::mouseMoveEvent(&move);
    const bool clickable = sectionsClickable();
    setSectionsClickable(false);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QHeaderView::mouseReleaseEvent(&release);
    setSectionsClickable(clickable);
}
