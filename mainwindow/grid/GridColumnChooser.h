#pragma once

#include <QDialog>

class DocumentGridModel;
class QListWidget;
class QTreeView;

// The column chooser of a grid ("Spalten"): every column of the grid in its
// shown order; a ticked column is shown. It stays open beside its window, like
// a grid's own customizing, and follows the grid each time it is shown.
class GridColumnChooser : public QDialog {
    Q_OBJECT
public:
    GridColumnChooser(QTreeView& Grid, const DocumentGridModel& Columns, QWidget* Parent);

    // Lists the columns as the grid shows them now, then shows and raises.
    void ShowColumns();
    QListWidget* ColumnList() const { return m_list; }

private:
    QTreeView& m_grid;
    const DocumentGridModel& m_columns;
    QListWidget* m_list = nullptr;
};
