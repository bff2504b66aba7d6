#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

// The layout designer's geometry rules, without widgets: where an element
// was grabbed, the cursor that shows it, and its bounds after a drag.

// What part of an element the mouse holds: 0 inside (move), 1 top-left
// corner, 2 top edge, 3 top-right corner, 4 right edge, 5 bottom-right
// corner, 6 bottom edge, 7 bottom-left corner, 8 left edge.
enum DesignGrabZone : int {
    dgzMove = 0,
    dgzTopLeft,
    dgzTop,
    dgzTopRight,
    dgzRight,
    dgzBottomRight,
    dgzBottom,
    dgzBottomLeft,
    dgzLeft,
    dgzNone, // no element: the default cursor
};

// The sizing bands are 5 pixels wide.
inline constexpr int kDesignGrabBand = 5;
// Sizing never makes an element smaller than this.
inline constexpr int kDesignMinimumSize = 10;

// The zone of Point inside Bounds (both in one coordinate system) by 5-pixel
// bands, later bands winning where they overlap (small elements).
int DesignZoneAt(const QRect& Bounds, const QPoint& Point);
// The cursor of a zone: arrow inside, Qt's sizing cursors on the bands.
Qt::CursorShape DesignZoneCursor(int Zone);
// Start dragged by Delta from Zone: sizing cuts width and height, moving left
// and top, down to a multiple of GridStep (toward zero); a width or height of
// 10 or less becomes 10. Aligned elements do not move.
QRect DesignDraggedBounds(const QRect& Start, int Zone, const QPoint& Delta, int GridStep,
                          bool Aligned = false);
