/*
 * Paints the etched frames and lines of a layout as a widget that lets mouse events through to
 * what lies beneath. The current shape selects the branch in paintEvent, which draws in palette
 * colours to the widget's present size.
 */
#include "entry/panel/LayoutBevel.h"

#include <QPainter>

TLayoutBevel::TLayoutBevel(Shape Shape, QWidget* parent)
    : QWidget(parent)
    , m_shape(Shape) {
    // Bevels are drawn over, never clicked.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Each etched line is a dark line with a light one below or to the right.
void TLayoutBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int right = width() - 1;
    const int bottom = height() - 1;
    const auto horizontal = [&](int y) {
        painter.setPen(dark);
        painter.drawLine(0, y, right, y);
        painter.setPen(light);
        painter.drawLine(0, y + 1, right, y + 1);
    };
    const auto vertical = [&](int x) {
        painter.setPen(dark);
        painter.drawLine(x, 0, x, bottom);
        painter.setPen(light);
        painter.drawLine(x + 1, 0, x + 1, bottom);
    };
    switch (m_shape) {
    case Frame:
        painter.setPen(dark);
        // drawRect covers one pixel more than the width it is given. At a width of 100 the dark
        // frame spans columns 0 to 98 and the light one columns 1 to 99.
        painter.drawRect(0, 0, right - 1, bottom - 1);
        painter.setPen(light);
        painter.drawRect(1, 1, right - 1, bottom - 1);
        break;
    case TopLine:
        horizontal(0);
        break;
    case BottomLine:
        // Starts one row above the last, so the light line at y + 1 still fits: at height 40, dark
        // is row 38 and light row 39.
        horizontal(bottom - 1);
        break;
    case LeftLine:
        vertical(0);
        break;
    case RightLine:
        vertical(right - 1);
        break;
    }
}
