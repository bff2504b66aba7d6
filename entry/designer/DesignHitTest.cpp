/*
 * Finds the design element under a screen point by walking down the widget tree. Each level looks
 * at direct children and calls itself for the one that was hit, so the innermost element wins. The
 * grab zone is then computed from that element's rectangle in screen coordinates.
 */
#include "entry/designer/DesignHitTest.h"

#include <QLabel>
#include <QList>
#include <QWidget>

namespace {

bool isDesignElementWidget(const QWidget& widget) {
    const QString name = widget.objectName();
    return !widget.isWindow() && !widget.isHidden() && !name.isEmpty() &&
           !name.startsWith(QLatin1String("qt_"));
}

} // namespace

DesignHit DesignControlAt(const QWidget& Parent, const QPoint& GlobalPoint, bool LabelAutoSize) {
    const QList<QWidget*> children = Parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Qt keeps siblings in stacking order, so the last child is the topmost.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QWidget* control = children.at(i);
        if (!isDesignElementWidget(*control))
            continue;
        const QRect bounds(control->mapToGlobal(QPoint(0, 0)), control->size());
        if (!bounds.contains(GlobalPoint))
            continue;
        if (LabelAutoSize && qobject_cast<QLabel*>(control))
            return {control, dgzMove};
        const DesignHit inner = DesignControlAt(*control, GlobalPoint, LabelAutoSize);
        if (inner.Control)
            return inner;
        return {control, DesignZoneAt(bounds, GlobalPoint)};
    }
    return {};
}
