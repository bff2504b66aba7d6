/*
 * Turns a mouse position into a grab zone, a zone into a cursor, and a zone plus the mouse travel
 * into new bounds. The functions keep no state: the caller holds the zone and the start rectangle
 * of a drag and passes both in again at each move. The zone numbers double as table positions
 * here, so the enum, the band list and the motion table must keep one order.
 */
#include "entry/designer/DesignGeometry.h"

#include <algorithm>

int DesignZoneAt(const QRect& Bounds, const QPoint& Point) {
    const int band = kDesignGrabBand;
    const int left = Bounds.left();
    const int top = Bounds.top();
    const int right = left + Bounds.width() - band;
    const int bottom = top + Bounds.height() - band;
    const int across = Bounds.width() - 2 * band;
    const int down = Bounds.height() - 2 * band;
    // Entry i is zone i + 1. For bounds at 0,0 of 100 x 50, right is 95 and down is 40, so the
    // point 97,20 falls into the fourth entry: zone 4.
    const QRect bands[] = {
        QRect(left, top, band, band),     QRect(left + band, top, across, band),
        QRect(right, top, band, band),    QRect(right, top + band, band, down),
        QRect(right, bottom, band, band), QRect(left + band, bottom, across, band),
        QRect(left, bottom, band, band),  QRect(left, top + band, band, down),
    };
    int zone = dgzMove;
    for (int i = 0; i < 8; ++i) {
        if (bands[i].contains(Point))
            zone = i + 1;
    }
    return zone;
}

Qt::CursorShape DesignZoneCursor(int Zone) {
    switch (Zone) {
    case dgzMove:
        return Qt::ArrowCursor;
    case dgzTopLeft:
    case dgzBottomRight:
        return Qt::SizeFDiagCursor;
    case dgzTop:
    case dgzBottom:
        return Qt::SizeVerCursor;
    case dgzTopRight:
    case dgzBottomLeft:
        return Qt::SizeBDiagCursor;
    case dgzRight:
    case dgzLeft:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor; // the default cursor
    }
}

namespace {

// How each zone follows the mouse: the factors of dx for left and width and
// of dy for top and height.
struct DesignZoneMotion {
    int left, top, width, height;
};
// A left or top factor of 1 pairs with a size factor of -1, so the opposite edge stays put before
// rounding.
constexpr DesignZoneMotion kDesignZoneMotions[] = {
    {1, 1, 0, 0}, {1, 1, -1, -1}, {0, 1, 0, -1}, {0, 1, 1, -1}, {0, 0, 1, 0},
    {0, 0, 1, 1}, {0, 0, 0, 1},   {1, 0, -1, 1}, {1, 0, -1, 0},
};

} // namespace

QRect DesignDraggedBounds(const QRect& Start, int Zone, const QPoint& Delta, int GridStep,
                          bool Aligned) {
    // Also keeps dgzNone from indexing past the motion table.
    if (Zone < dgzMove || Zone > dgzLeft || (Zone == dgzMove && Aligned))
        return Start;
    const DesignZoneMotion& motion = kDesignZoneMotions[Zone];
    int left = Start.left() + motion.left * Delta.x();
    int top = Start.top() + motion.top * Delta.y();
    int width = Start.width() + motion.width * Delta.x();
    int height = Start.height() + motion.height * Delta.y();
    const int step = GridStep > 0 ? GridStep : 1;
    if (Zone == dgzMove) {
        left = left / step * step;
        top = top / step * step;
    } else {
        width = width / step * step;
        height = height / step * step;
    }
    // Applied after the rounding, so 10 can result on a grid of 4.
    width = std::max(width, kDesignMinimumSize);
    height = std::max(height, kDesignMinimumSize);
    return QRect(left, top, width, height);
}
