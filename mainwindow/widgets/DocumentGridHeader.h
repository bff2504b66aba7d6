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

private:
    int m_pressedSection = -1;
    QPoint m_pressPos;
};
