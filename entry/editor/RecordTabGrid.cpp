/*
 * Stacks three models under a tree view: the query's rows, the column plan and the grouping. The
 * constructor wires them from the bottom up. A row of the view is therefore not a row of the
 * query, and selection and current cell are mapped back through the grouping model before callers
 * get them. Layouts travel as text under a key appended to the component settings path.
 */
#include "entry/editor/RecordTabGrid.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "mainwindow/grid/GridLayoutText.h"
#include "mainwindow/grid/GridView.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "platform/data/DataSetModel.h"

// The models and the delegate are children of the view, and the view is a child of Parent, so this
// class deletes nothing and must not be used once Parent is gone. The view has to be initialized
// first because the models take it as their parent.
RecordTabGrid::RecordTabGrid(QWidget& Parent, const QString& Name, VxDataSet* Query,
                             const std::vector<RecordTabGridColumn>& Columns)
    : m_view(new GroupingTreeView(&Parent))
    , m_rows(new DataSetModel(Query, m_view))
    , m_columns(new DocumentGridModel(m_view))
    , m_grouping(new GroupingProxyModel(m_view)) {
    m_view->setObjectName(Name);
    std::vector<DocumentGridColumn> columns;
    for (const RecordTabGridColumn& plan : Columns) {
        DocumentGridColumn column;
        column.FieldName = QLatin1String(plan.FieldName);
        // The to-do window names its columns so; both read one stored layout.
        column.Name = Name + column.FieldName;
        // Captions may hold umlauts, as in "Priorität", and are decoded as UTF-8; field names are
        // read as Latin-1.
        column.Caption = QString::fromUtf8(plan.Caption);
        column.Kind = plan.Kind;
        column.ListOnly = plan.ListOnly;
        columns.push_back(column);
    }
    m_columns->setSourceModel(m_rows);
    m_columns->SetColumns(std::move(columns));
    m_grouping->setSourceModel(m_columns);
    m_view->setModel(m_grouping);
    SetUpGridView(*m_view, *m_grouping);
    m_view->setItemDelegate(new DocumentGridDelegate(*m_columns, m_view));
}

QList<int> RecordTabGrid::SelectedQueryRows() const {
    return m_grouping->SourceRowsOf(SelectedRowsInViewOrder(*m_view->selectionModel()));
}

int RecordTabGrid::CurrentQueryRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_grouping->SourceRowOf(current) : -1;
}

void RecordTabGrid::LoadLayout(const QString& Key, const QString& Who) {
    const QString path = program().ComponentSettingsPath + Key;
    const QByteArray layout = ReadStoredGridLayout(path, Who);
    bool sums = false;
    // An empty text leaves the columns as built and logs nothing; only a text that cannot be
    // applied is logged. Columns are matched by name, for example DBGridToDoPRIORITY, so a renamed
    // grid or field no longer fits a stored layout.
    if (!layout.isEmpty() && !ApplyGridLayoutText({*m_view, *m_columns, *m_grouping}, layout,
                                                  GridLayoutKey::ColumnName, sums))
        WriteErrorLog(Who + QStringLiteral(": no grid layout in \"%1\"").arg(path));
}

void RecordTabGrid::SaveLayout(const QString& Key, const QString& Who) const {
    StoreGridLayout(program().ComponentSettingsPath + Key,
                    GridLayoutText({*m_view, *m_columns, *m_grouping}, GridLayoutKey::ColumnName),
                    Who);
}
