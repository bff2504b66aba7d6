#pragma once

#include <QHeaderView>
#include <QPoint>

// The document grid's column header. Sections move as usual; a section
// dragged up out of the header becomes a drag of GridGroupPanel's mime type,
// so that it can be dropped on the group panel.
class DocumentGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DocumentGridHeader(QWidget* Parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    // Starts the drag of a section dragged up out of the header.
    virtual void startColumnDrag(int Section);

private:
    // Ends the header's own press (and a section move) where it began.
    void cancelPress();

    int m_pressedSection = -1;
    QPoint m_pressPos;
};
