#pragma once

#include <QModelIndexList>

class GroupingProxyModel;
class QItemSelectionModel;
class QTreeView;

// What the program's grids share in their view: the look of a data grid over
// a grouping model, switching editing in place, and the selected rows in the
// order the grid shows them.

// Rows selected whole, several at once, nothing edited, headers movable;
// a click on a header sorts by that column alone while the rows are in
// memory (the view's own sorting would drop the other sort keys).
void SetUpGridView(QTreeView& Grid, GroupingProxyModel& Grouping);

// In place, cells are edited by a double click or a key, selected one by one
// and the tab key moves between them; else whole rows are selected.
void SetGridViewEditing(QTreeView& Grid, bool Editing);

// The selected rows (their first column), the top of the grid first, parents
// before their children.
QModelIndexList SelectedRowsInViewOrder(const QItemSelectionModel& Selection);
