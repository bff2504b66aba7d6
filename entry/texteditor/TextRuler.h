#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The internal text editor's paragraph indents as its ruler shows them, in
// points: First the first line's distance from the left edge, Left the other
// lines' distance from the first line, Right the distance from the right edge
// (the rich edit's units, docs/record-entry.md "The internal text editor").
struct TextIndents {
    int First = 0;
    int Left = 0;
    int Right = 0;
};

// The left edges of the three markers, in pixels of the ruler.
struct RulerMarkerLefts {
    int First = 0;
    int Left = 0;
    int Right = 0;
};

// Where the markers of a paragraph's indents stand on a ruler ClientWidth wide.
RulerMarkerLefts RulerMarkersFor(const TextIndents& Indents, int ClientWidth);

enum class RulerMarker { First, Left, Right };

// The indents after Marker was dropped with its left edge at MarkerLeft
// (Offset: half the marker's width); the other markers stand at Markers.
TextIndents IndentsAfterDrag(RulerMarker Marker, int MarkerLeft, int Offset,
                             const RulerMarkerLefts& Markers, const TextIndents& Before,
                             int ClientWidth);

// The ruler: a line of tab marks and three markers the user drags; a drop
// reports the new indents through OnIndentsDropped.
class TTextRuler : public QWidget {
    Q_OBJECT
public:
    explicit TTextRuler(QWidget* Parent = nullptr);

    void SetIndents(const TextIndents& Indents);
    const TextIndents& Indents() const { return m_indents; }
    QLabel* MarkerLabel(RulerMarker Marker) const;

    std::function<void(const TextIndents&)> OnIndentsDropped;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void placeMarkers();
    RulerMarkerLefts markerLefts() const;

    QLabel* m_line = nullptr;
    QLabel* m_markers[3] = {};
    TextIndents m_indents;
    int m_dragged = -1; // the marker being dragged
    int m_offset = 0;   // half its width
};
