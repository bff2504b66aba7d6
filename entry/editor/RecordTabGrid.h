#pragma once

#include "mainwindow/grid/DocumentGrid.h"

#include <QList>
#include <QString>

#include <vector>

class DataSetModel;
class GroupingProxyModel;
class GroupingTreeView;
class QWidget;
class VxDataSet;

// One column of a record-editor grid: field, caption and kind.
struct RecordTabGridColumn {
    const char* FieldName;
    const char* Caption;
    GridColumnKind Kind = GridColumnKind::Text;
    bool ListOnly = false;
};

// A grid of the record editor's tabs over one of the archive's queries: the
// program's grid stack (the query's table model, the column proxy and the
// grouping model) in a tree view, with its layout kept in the program's grid
// layout format, so a window showing the same query under the same key reads
// the same layout.
class RecordTabGrid {
public:
    RecordTabGrid(QWidget& Parent, const QString& Name, VxDataSet* Query,
                  const std::vector<RecordTabGridColumn>& Columns);

    GroupingTreeView* View() const { return m_view; }
    DocumentGridModel* Columns() const { return m_columns; }
    GroupingProxyModel* Grouping() const { return m_grouping; }
    // The query rows (0-based) of the selected rows, the top of the grid first.
    QList<int> SelectedQueryRows() const;
    // The query row of the current cell; -1 without one.
    int CurrentQueryRow() const;

    // The layout stored under Key (below the program's component settings);
    // errors go to the error log under Who.
    void LoadLayout(const QString& Key, const QString& Who);
    void SaveLayout(const QString& Key, const QString& Who) const;

private:
    GroupingTreeView* m_view;
    DataSetModel* m_rows;
    DocumentGridModel* m_columns;
    GroupingProxyModel* m_grouping;
};
