#pragma once

#include "entry/designer/DesignGeometry.h"

#include <QPoint>

class QWidget;

// The element under the mouse on the design panel and the zone grabbed.
struct DesignHit {
    QWidget* Control = nullptr; // none: nothing under the point
    int Zone = dgzNone;
};

// ControlAtPos: Parent's child widgets from the last to the first; the first
// whose rectangle holds GlobalPoint (screen coordinates) is taken, a child of
// it under the point in its place (recursively). Labels have only the move
// zone while LabelAutoSize is on. Qt's own inner widgets ("qt_…", unnamed)
// and hidden widgets are not elements.
DesignHit DesignControlAt(const QWidget& Parent, const QPoint& GlobalPoint, bool LabelAutoSize);
