#pragma once

#include <QAbstractProxyModel>
#include <QItemSelection>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Groups and sorts the rows of a flat table model (the document grid's
// columns) in memory: group rows by the grouping columns in their order, each
// with its caption, value and, when counted, " (n Dokumente)"; the data rows
// under the innermost groups; sums of columns for the grid's footer.
//
// The tree is built in one pass per change of the source's rows, the grouping
// or the sorting (a stable sort of the row numbers by the grouping values and
// the sort keys, then the buckets, counts and sums), with one model reset and
// no signals per row. Value changes of single rows keep the tree (the sums
// are counted again); they take their new places with the next rebuild.
//
// Without rows in memory (SetInMemory(false)) the model passes the source's
// rows through as they come, in their order: no groups, no sorting, no sums.
class GroupingProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    struct SortKey {
        int Column = -1; // a source column
        Qt::SortOrder Order = Qt::AscendingOrder;
        bool operator==(const SortKey&) const = default;
    };

    explicit GroupingProxyModel(QObject* Parent = nullptr);
    ~GroupingProxyModel() override;

    void setSourceModel(QAbstractItemModel* Source) override;

    // ---- Rows in memory (admin.ini [DataBase] LoadAllRecords)
    // Switching it off ends grouping, sorting and sums.
    void SetInMemory(bool InMemory);
    bool InMemory() const { return m_inMemory; }

    // ---- Grouping: source columns, the outermost first
    QList<int> GroupColumns() const { return m_groupColumns; }
    void SetGroupColumns(const QList<int>& Columns);
    // Adds the column as the last grouping column; false when it is one
    // already, is no column or rows are not in memory.
    bool AddGroupColumn(int Column);
    void RemoveGroupColumn(int Column);
    bool IsGroupColumn(int Column) const { return m_groupColumns.contains(Column); }

    // ---- Sorting: source columns in their priority; grouping columns sort
    // their groups (ascending unless a key says otherwise)
    QList<SortKey> SortKeys() const { return m_sortKeys; }
    void SetSortKeys(const QList<SortKey>& Keys);
    std::optional<Qt::SortOrder> SortOrderOf(int Column) const;
    // Sorts by the column in the order, keeping the other keys; no order
    // removes the column's sorting.
    void SetColumnSort(int Column, std::optional<Qt::SortOrder> Order);
    void ClearSorting();
    // A click on a header: the column alone, in the order.
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

    // ---- Counting and sums
    // Group rows show " (n Dokumente)" after their value.
    void SetCountGroups(bool Count);
    bool CountGroups() const { return m_countGroups; }
    void SetColumnSum(int Column, bool Sum);
    bool HasColumnSum(int Column) const { return m_sumColumns.contains(Column); }
    QList<int> SumColumns() const { return m_sumColumns; }
    // The sum of the column's values over all data rows: a qlonglong for whole
    // numbers, a double once a value has a fraction; invalid without a sum.
    QVariant ColumnSum(int Column) const;

    // ---- Rows
    bool IsGroupRow(const QModelIndex& Index) const;
    // 0 for the outermost groups; the data rows' level is the number of
    // grouping columns.
    int Level(const QModelIndex& Index) const;
    // A group row's grouping column (a source column), -1 for data rows.
    int GroupColumnOf(const QModelIndex& Index) const;
    QVariant GroupValue(const QModelIndex& Index) const;
    // The data rows below a group row; 1 for a data row.
    int RowCountBelow(const QModelIndex& Index) const;
    // The source row the index stands for: a data row's own, a group row's
    // first data row (down through nested groups); -1 when none.
    int SourceRowOf(const QModelIndex& Index) const;
    // The data row of a source row, in column 0; invalid when not shown.
    QModelIndex IndexOfSourceRow(int SourceRow) const;
    // All rows in view order as if every group were expanded.
    QModelIndexList RowsInOrder() const;
    // The distinct source rows the rows stand for, in view order: a data
    // row its own, a group row every data row below it (nested groups
    // included), each source row once however often it is named.
    QList<int> SourceRowsOf(const QModelIndexList& Rows) const;
    // The same for the rows of every range of a selection made by rows,
    // however many columns a range covers.
    QList<int> SourceRowsOf(const QItemSelection& Selection) const;

    // ---- QAbstractItemModel
    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    bool hasChildren(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Rows not read yet are offered only while the gate allows it (a view
    // lays out its rows and would otherwise read on round after round);
    // FetchAll reads every row whatever the gate says.
    void SetFetchGate(std::function<bool()> Gate) { m_fetchGate = std::move(Gate); }
    void FetchAll();
    bool canFetchMore(const QModelIndex& Parent) const override;
    void fetchMore(const QModelIndex& Parent) override;
    QModelIndex mapToSource(const QModelIndex& ProxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& SourceIndex) const override;
    // Group rows have no source index, so these cannot go through the source.
    QModelIndex sibling(int Row, int Column, const QModelIndex& Index) const override;
    QModelIndex buddy(const QModelIndex& Index) const override;

private:
    // The built rows: the sorted source rows, the groups and the sums.
    struct Node;
    // SourceRowsOf marks positions in the sorted rows and reads them back.
    std::vector<char> unmarkedPositions() const;
    void markPositions(std::vector<char>& Marked, const QModelIndex& Row) const;
    QList<int> markedSourceRows(const std::vector<char>& Marked) const;
    void rebuild();
    void resetAndRebuild();
    void buildSums();
    void emitGroupCaptionsChanged();
    void emitAllRowsChanged(int Left, int Right, const QList<int>& Roles);
    bool grouped() const;
    // The group a row stands for, -1 for a data row (or an invalid index).
    int groupOf(const QModelIndex& Index) const;
    // The position in the sorted rows of a data row, -1 for a group row.
    int positionOf(const QModelIndex& Index) const;
    QModelIndex groupIndex(int Group) const;
    bool validColumn(int Column) const;

    // Source signals
    void sourceAboutToChange();
    void sourceChanged();
    void sourceDataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                           const QList<int>& Roles);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();

    std::unique_ptr<Node> m_root;
    bool m_inMemory = false;
    bool m_countGroups = false;
    QList<int> m_groupColumns;
    QList<SortKey> m_sortKeys;
    QList<int> m_sumColumns;
    QList<QMetaObject::Connection> m_sourceConnections;
    // Pass-through layout changes: the persistent indexes and their source rows.
    QModelIndexList m_layoutProxyIndexes;
    QList<QPersistentModelIndex> m_layoutSourceIndexes;
    bool m_resetting = false;
    bool m_fetchingAll = false;
    std::function<bool()> m_fetchGate;
    // The source's rows changed since the last rebuild: values read then
    // are stale.
    bool m_rowsChanged = true;
};
