#include "entry/texteditor/TextRuler.h"

#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {

// Points to pixels and back at the ruler's fixed 96 dots per inch.
int rulerNearest(double Value) {
    return int(std::lround(Value));
}

constexpr int RulerLineLeft = 6;
constexpr int RulerMarkerWidth = 9;

} // namespace

RulerMarkerLefts RulerMarkersFor(const TextIndents& Indents, int ClientWidth) {
    RulerMarkerLefts lefts;
    lefts.First = rulerNearest(Indents.First * 4.0 / 3.0) + 2;
    lefts.Left = rulerNearest((Indents.Left + Indents.First) * 4.0 / 3.0) + 2;
    lefts.Right = ClientWidth - rulerNearest((Indents.Right + 6) * 4.0 / 3.0) - 6;
    return lefts;
}

TextIndents IndentsAfterDrag(RulerMarker Marker, int MarkerLeft, int Offset,
                             const RulerMarkerLefts& Markers, const TextIndents& Before,
                             int ClientWidth) {
    TextIndents after = Before;
    const int x = MarkerLeft + Offset;
    switch (Marker) {
    case RulerMarker::First:
        after.First = rulerNearest((x - 6) * 3.0 / 4.0);
        after.Left = rulerNearest((Markers.Left + Offset - 6) * 3.0 / 4.0) - after.First;
        break;
    case RulerMarker::Left:
        after.Left = rulerNearest((x - 6) * 3.0 / 4.0) - after.First;
        break;
    case RulerMarker::Right:
        after.Right = rulerNearest((ClientWidth + Offset - MarkerLeft - 2) * 3.0 / 4.0) - 12;
        break;
    }
    return after;
}

TTextRuler::TTextRuler(QWidget* Parent)
    : QWidget(Parent) {
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(26);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("RulerLine"));
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("\t|");
    m_line->setText(text);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setFrameShape(QFrame::HLine);
    const char* names[] = {"FirstInd", "LeftInd", "RightInd"};
    const char* glyphs[] = {"\u25BC", "\u25B2", "\u25B2"};
    for (int i = 0; i < 3; ++i) {
        m_markers[i] = new QLabel(QString::fromUtf8(glyphs[i]), this);
        m_markers[i]->setObjectName(QLatin1String(names[i]));
        m_markers[i]->setFixedWidth(RulerMarkerWidth);
        m_markers[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    placeMarkers();
}

QLabel* TTextRuler::MarkerLabel(RulerMarker Marker) const {
    return m_markers[int(Marker)];
}

void TTextRuler::SetIndents(const TextIndents& Indents) {
    m_indents = Indents;
    placeMarkers();
}

RulerMarkerLefts TTextRuler::markerLefts() const {
    return {m_markers[0]->x(), m_markers[1]->x(), m_markers[2]->x()};
}

void TTextRuler::placeMarkers() {
    const int width = contentsRect().width();
    // The line spans the client width less twice its own left offset.
    m_line->setGeometry(RulerLineLeft, 12, width - 2 * RulerLineLeft, 2);
    const RulerMarkerLefts lefts = RulerMarkersFor(m_indents, width);
    m_markers[0]->move(lefts.First, 0);
    m_markers[1]->move(lefts.Left, 13);
    m_markers[2]->move(lefts.Right, 13);
}

void TTextRuler::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    placeMarkers();
}

void TTextRuler::mousePressEvent(QMouseEvent* Event) {
    const QPoint at = Event->position().toPoint();
    for (int i = 0; i < 3; ++i) {
        if (!m_markers[i]->geometry().contains(at))
            continue;
        m_dragged = i;
        m_offset = m_markers[i]->width() / 2;
        m_markers[i]->move(at.x() - m_offset, m_markers[i]->y());
        return;
    }
    QWidget::mousePressEvent(Event);
}

void TTextRuler::mouseMoveEvent(QMouseEvent* Event) {
    if (m_dragged < 0)
        return;
    QLabel* marker = m_markers[m_dragged];
    marker->move(int(Event->position().x()) - m_offset, marker->y());
}

void TTextRuler::mouseReleaseEvent(QMouseEvent* Event) {
    if (m_dragged < 0) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    const auto marker = RulerMarker(m_dragged);
    m_dragged = -1;
    const TextIndents after = IndentsAfterDrag(marker, m_markers[int(marker)]->x(), m_offset,
                                               RulerMarkersFor(m_indents, contentsRect().width()),
                                               m_indents, contentsRect().width());
    m_indents = after;
    if (OnIndentsDropped)
        OnIndentsDropped(after);
    placeMarkers();
}
