#pragma once

#include <QString>

class QPoint;
class QTreeView;
class QWidget;

// The what's-this help of the document grid: which part of the grid lies
// under the pointer, and the help context of that part.

enum class GridPart {
    Other,            // a cell, or anything not named below
    HeaderColumn,     // a column header (or the header where no column is)
    HeaderSizingEdge, // the edge where a column header is sized
    RowSizingEdge,    // the edge between two rows in the row-indicator column
    GroupButton,      // the expand/collapse button of a group row
    GroupPanel,       // the group panel above the grid
    RowIndicator,     // the rest of the row-indicator column
};

// The help context numbers of the grid's own parts.
constexpr int GroupPanelHelpContext = 616;
constexpr int GroupButtonHelpContext = 617;
constexpr int SizingEdgeHelpContext = 618;
constexpr int RowIndicatorHelpContext = 619;

// The help context of a part. FieldName: the field of the column under a
// header (upper case); empty when no column is there, which gives the grid's
// own context, GridContext, as every cell does.
int GridPartHelpContext(GridPart Part, const QString& FieldName, int GridContext);

// What lies at Pos of Where: the grid's header or its viewport, the group
// panel or a widget on it. Column: the logical column of a column header,
// -1 for every other part.
struct GridPartHit {
    GridPart Part = GridPart::Other;
    int Column = -1;
};
GridPartHit GridPartAt(const QTreeView& Grid, const QWidget* GroupPanel, const QWidget& Where,
                       const QPoint& Pos);
