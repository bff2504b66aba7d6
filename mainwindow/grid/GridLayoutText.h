#pragma once

#include <QByteArray>
#include <QModelIndex>
#include <QString>

class DocumentGridModel;
class GroupingProxyModel;
class QTreeView;

// The parts of a grid view whose layout is stored: the view, its columns and
// the grouping model between them.
struct GridViewParts {
    QTreeView& Grid;
    DocumentGridModel& Columns;
    GroupingProxyModel& Grouping;
};

// How a stored layout names its columns: by their field (the document grid,
// whose columns follow the field definitions) or by their own names (a grid
// that shows one field twice).
enum class GridLayoutKey { FieldName, ColumnName };

// One JSON object: the columns in their shown order with width, visibility,
// alignment and sum; the sort keys in their order; the grouping columns and
// whether groups are counted. See docs/main-window.md, "Grid views".
QByteArray GridLayoutText(const GridViewParts& View, GridLayoutKey Key);
// Columns the layout does not name keep their places after those it names.
// Sorting, grouping, counts and sums need the rows in memory. False when the
// text is no layout; Sums tells whether a column sum was switched on.
bool ApplyGridLayoutText(const GridViewParts& View, const QByteArray& Layout, GridLayoutKey Key,
                         bool& Sums);

// A layout kept in the user's registry under Key (value "Layout"); errors go
// to the error log under the caller's name Who. Empty when none is stored.
QByteArray ReadStoredGridLayout(const QString& Key, const QString& Who);
// False (logged) when the key cannot be written.
bool StoreGridLayout(const QString& Key, const QByteArray& Layout, const QString& Who);
