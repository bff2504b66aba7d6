/*
 * Gives a tree view the look and behaviour of a flat grid over a grouping model, switches it
 * between selecting rows and editing cells, and lists selected rows from top to bottom. Editing
 * starts switched off, and header clicks sort through the grouping model.
 */
#include "mainwindow/grid/GridView.h"

#include "mainwindow/grid/GroupingProxyModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

void SetUpGridView(QTreeView& Grid, GroupingProxyModel& Grouping) {
    Grid.setRootIsDecorated(false);
    Grid.setUniformRowHeights(true);
    Grid.setAllColumnsShowFocus(true);
    Grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = Grid.header();
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    // Set before the connection below, so that clearing the arrow does not ask for a sort.
    header->setSortIndicator(-1, Qt::AscendingOrder); // unsorted
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, &Grouping,
                     [&Grouping](int section, Qt::SortOrder order) {
                         // Asked at each change of the arrow, so the connection can stay when the
                         // model changes its mode.
                         if (Grouping.InMemory())
                             Grouping.sort(section, order);
                     });
}

// Editing needs single cells to select and the Tab key to move between them; switching it off
// restores the state of SetUpGridView.
void SetGridViewEditing(QTreeView& Grid, bool Editing) {
    Grid.setEditTriggers(Editing ? QAbstractItemView::DoubleClicked |
                                       QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    Grid.setSelectionBehavior(Editing ? QAbstractItemView::SelectItems
                                      : QAbstractItemView::SelectRows);
    Grid.setTabKeyNavigation(Editing);
}

QModelIndexList SelectedRowsInViewOrder(const QItemSelectionModel& Selection) {
    QModelIndexList selected = Selection.selectedRows();
    // The row numbers from the top level down to the index. Row numbers alone repeat under each
    // group; as lists, {0, 2} comes before {1}, and a group row {1} before its child {1, 0}.
    const auto path = [](QModelIndex index) {
        QList<int> result;
        for (; index.isValid(); index = index.parent())
            result.prepend(index.row());
        return result;
    };
    std::sort(selected.begin(), selected.end(),
              [&](const QModelIndex& a, const QModelIndex& b) { return path(a) < path(b); });
    return selected;
}
