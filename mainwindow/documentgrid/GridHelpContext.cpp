#include "mainwindow/documentgrid/GridHelpContext.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPoint>
#include <QStyle>
#include <QTreeView>

#include <utility>

namespace {

// The help contexts of the fields (by exact name); the record editor's
// layouts use the same numbers.
int fieldHelpContext(const QString& FieldName) {
    static const std::pair<const char*, int> contexts[] = {
        {"DOCNO", 200},      {"NAME", 201},     {"PROJECT", 202},   {"CATEGORY", 203},
        {"STATE", 204},      {"APPLNAME", 205}, {"USERNAME", 206},  {"DOCID", 207},
        {"FILENAME", 208},   {"MAILFROM", 211}, {"FAVORITE", 212},  {"TEMPLATE", 213},
        {"CREATEDATE", 214}, {"EDITDATE", 215}, {"FTIUPDATE", 217}, {"LASTREMARK", 218},
        {"NOTES", 219},
    };
    for (const auto& [name, context] : contexts)
        if (FieldName == QLatin1String(name))
            return context;
    return 1018;
}

// How close to a row's edge the pointer counts as on the edge: the header's
// grip would take up most of a row.
constexpr int RowEdgeMargin = 2;

bool isInside(const QWidget& Where, const QWidget* Container) {
    return Container && (&Where == Container || Container->isAncestorOf(&Where));
}

// As the header finds the section whose edge is under the pointer: the
// section's right edge, or the left one, which belongs to the visible
// section before it.
GridPartHit headerPartAt(const QHeaderView& Header, int X) {
    const int visual = Header.visualIndexAt(X);
    if (visual < 0)
        return {GridPart::HeaderColumn, -1};
    const int logical = Header.logicalIndex(visual);
    const int start = Header.sectionViewportPosition(logical);
    const int grip = Header.style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, &Header);
    bool atStart = X < start + grip;
    bool atEnd = X > start + Header.sectionSize(logical) - grip;
    if (Header.isRightToLeft())
        std::swap(atStart, atEnd);
    int sized = atEnd ? logical : -1;
    if (atStart)
        for (int before = visual - 1; before >= 0 && sized < 0; --before)
            if (!Header.isSectionHidden(Header.logicalIndex(before)))
                sized = Header.logicalIndex(before);
    if (sized >= 0 && Header.sectionResizeMode(sized) == QHeaderView::Interactive)
        return {GridPart::HeaderSizingEdge, -1};
    return {GridPart::HeaderColumn, logical};
}

// The tree draws a row's indentation, and a group row's button at its end,
// left of the row in the tree's column. The row-indicator column is the
// first step of it, there while the rows are grouped.
GridPartHit rowPartAt(const QTreeView& Grid, const QPoint& Pos) {
    const QModelIndex index = Grid.indexAt(Pos);
    if (!index.isValid())
        return {};
    const QModelIndex row = index.siblingAtColumn(0);
    int depth = 0;
    for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    const int levels = depth + (Grid.rootIsDecorated() ? 1 : 0);
    const int indent = Grid.indentation();
    const QHeaderView& header = *Grid.header();
    const int treeColumn = Grid.treePosition() >= 0 ? Grid.treePosition() : header.logicalIndex(0);
    const int x = Pos.x() - header.sectionViewportPosition(treeColumn);
    if (levels == 0 || x < 0 || x >= levels * indent)
        return {};
    const bool inIndicator = Grid.rootIsDecorated() && x < indent;
    if (inIndicator) {
        const QRect rect = Grid.visualRect(index);
        const bool atTop = Pos.y() < rect.top() + RowEdgeMargin && Grid.indexAbove(row).isValid();
        const bool atBottom =
            Pos.y() > rect.bottom() - RowEdgeMargin && Grid.indexBelow(row).isValid();
        if (atTop || atBottom)
            return {GridPart::RowSizingEdge, -1};
    }
    if (x >= (levels - 1) * indent && Grid.model()->hasChildren(row))
        return {GridPart::GroupButton, -1};
    return {inIndicator ? GridPart::RowIndicator : GridPart::Other, -1};
}

} // namespace

int GridPartHelpContext(GridPart Part, const QString& FieldName, int GridContext) {
    switch (Part) {
    case GridPart::HeaderColumn:
        return FieldName.isEmpty() ? GridContext : fieldHelpContext(FieldName);
    case GridPart::HeaderSizingEdge:
    case GridPart::RowSizingEdge:
        return SizingEdgeHelpContext;
    case GridPart::GroupButton:
        return GroupButtonHelpContext;
    case GridPart::GroupPanel:
        return GroupPanelHelpContext;
    case GridPart::RowIndicator:
        return RowIndicatorHelpContext;
    case GridPart::Other:
        break;
    }
    return GridContext;
}

GridPartHit GridPartAt(const QTreeView& Grid, const QWidget* GroupPanel, const QWidget& Where,
                       const QPoint& Pos) {
    if (isInside(Where, GroupPanel))
        return {GridPart::GroupPanel, -1};
    const QPoint global = Where.mapToGlobal(Pos);
    const QHeaderView& header = *Grid.header();
    if (isInside(Where, &header))
        return headerPartAt(header, header.viewport()->mapFromGlobal(global).x());
    if (isInside(Where, Grid.viewport()))
        return rowPartAt(Grid, Grid.viewport()->mapFromGlobal(global));
    return {};
}
