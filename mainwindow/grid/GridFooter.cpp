/*
 * Draws a row of texts that keeps to the sections of a header view. Nothing about the sections is
 * stored: each paint asks the header for order, position and width, so the footer only has to
 * repaint when the header changes. The header's signals report resized and moved sections, and the
 * paint events of its viewport cover scrolling.
 */
#include "mainwindow/grid/GridFooter.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int Margin = 4;

} // namespace

GridFooter::GridFooter(QHeaderView& Header, QWidget* Parent)
    : QWidget(Parent)
    , m_header(Header) {
    setObjectName(QStringLiteral("GridFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    connect(&m_header, &QHeaderView::sectionResized, this, repaint);
    connect(&m_header, &QHeaderView::sectionMoved, this, repaint);
    connect(&m_header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(&m_header, &QHeaderView::geometriesChanged, this, repaint);
    m_header.viewport()->installEventFilter(this);
    // Kept as a plain pointer for the event filter, which must not call the header.
    m_viewport = m_header.viewport();
}

void GridFooter::SetTexts(const QHash<int, QString>& Texts) {
    m_texts = Texts;
    update();
}

QRect GridFooter::CellRect(int Column) const {
    if (Column < 0 || Column >= m_header.count() || m_header.isSectionHidden(Column))
        return {};
    // The section position already takes scrolling into account: a section starting at 100 in a
    // grid scrolled by 30 lies at 70. The footer must share the header's left edge for this to
    // fit.
    const int left = m_header.viewport()->x() + m_header.sectionViewportPosition(Column);
    return QRect(left, 0, m_header.sectionSize(Column), height());
}

QSize GridFooter::sizeHint() const {
    // With a font height of 16 the footer is 24 high, and its fixed vertical policy keeps layouts
    // from stretching it.
    return QSize(m_header.sizeHint().width(), fontMetrics().height() + 2 * Margin);
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
    for (int visual = 0; visual < m_header.count(); ++visual) {
        const int column = m_header.logicalIndex(visual);
        const QRect cell = CellRect(column);
        if (cell.isEmpty() || !cell.intersects(rect()))
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_texts.value(column);
        if (text.isEmpty())
            continue;
        const QRect textRect = cell.adjusted(Margin, 0, -Margin, 0);
        painter.setPen(palette().color(QPalette::WindowText));
        // Text too wide for its cell is cut at the left, so its end stays readable.
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter,
                         fontMetrics().elidedText(text, Qt::ElideLeft, textRect.width()));
    }
}

// The header's viewport is compared as it was at the start: while the header
// is destroyed, its events still come here and the header must not be asked.
bool GridFooter::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Paint && Watched == m_viewport)
        update();
    return QWidget::eventFilter(Watched, Event);
}
