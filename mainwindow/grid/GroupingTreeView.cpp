#include "mainwindow/grid/GroupingTreeView.h"

#include "mainwindow/grid/GroupingProxyModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Separates the values of the levels in a group's key.
constexpr QChar LevelSeparator(0x1F);

int levelOf(QModelIndex index) {
    int level = 0;
    for (index = index.parent(); index.isValid(); index = index.parent())
        ++level;
    return level;
}

} // namespace

GroupingTreeView::GroupingTreeView(QWidget* Parent)
    : QTreeView(Parent) {
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& group) { noteGroup(group, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& group) { noteGroup(group, false); });
}

void GroupingTreeView::setModel(QAbstractItemModel* Model) {
    if (m_grouping)
        disconnect(m_grouping, nullptr, this, nullptr);
    QTreeView::setModel(Model);
    m_grouping = qobject_cast<GroupingProxyModel*>(Model);
    m_expanded.clear();
    m_expandedColumns.clear();
    connectHeader();
    if (!m_grouping)
        return;
    // After the view's own reset, which closes every group.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, [this] {
        followFirstVisibleColumn();
        restoreExpandedGroups();
    });
    connect(m_grouping, &QAbstractItemModel::columnsInserted, this,
            &GroupingTreeView::followFirstVisibleColumn);
    connect(m_grouping, &QAbstractItemModel::columnsRemoved, this,
            &GroupingTreeView::followFirstVisibleColumn);
    followFirstVisibleColumn();
}

void GroupingTreeView::connectHeader() {
    for (const QMetaObject::Connection& connection : std::as_const(m_headerConnections))
        disconnect(connection);
    m_headerConnections.clear();
    QHeaderView* sections = header();
    const auto follow = [this] { followFirstVisibleColumn(); };
    // Hiding and showing a section resizes it.
    m_headerConnections << connect(sections, &QHeaderView::sectionMoved, this, follow)
                        << connect(sections, &QHeaderView::sectionResized, this, follow)
                        << connect(sections, &QHeaderView::sectionCountChanged, this, follow);
}

int GroupingTreeView::FirstVisibleColumn() const {
    const QHeaderView* sections = header();
    for (int visual = 0; visual < sections->count(); ++visual) {
        const int logical = sections->logicalIndex(visual);
        if (!sections->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

void GroupingTreeView::followFirstVisibleColumn() {
    const int column = std::max(0, FirstVisibleColumn());
    if (treePosition() != column)
        setTreePosition(column);
}

bool GroupingTreeView::isGroupRow(const QModelIndex& Index) const {
    return m_grouping && Index.model() == m_grouping && m_grouping->IsGroupRow(Index);
}

void GroupingTreeView::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                                   const QList<int>& Roles) {
    QTreeView::dataChanged(TopLeft, BottomRight, Roles);
    // A caption spans columns the view would not repaint for its own column.
    if (isGroupRow(TopLeft))
        viewport()->update();
}

void GroupingTreeView::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                               const QModelIndex& Index) const {
    if (isGroupRow(Index))
        drawGroupRow(Painter, Option, Index);
    else
        QTreeView::drawRow(Painter, Option, Index);
}

// The row's background and selection over the row, the expander in the
// tree's column, and the caption from there to the row's end.
void GroupingTreeView::drawGroupRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                                    const QModelIndex& Index) const {
    const QHeaderView* sections = header();
    const int tree = treePosition();
    if (tree < 0 || sections->isSectionHidden(tree))
        return;
    const int left = columnViewportPosition(tree);
    // Beyond the last section when the columns are narrow: the count at the
    // caption's end is not cut off.
    const int right = std::max(sections->length() - sections->offset(), viewport()->width());
    const int indent = indentation() * (levelOf(Index) + (rootIsDecorated() ? 1 : 0));
    const QRect row(left, Option.rect.y(), std::max(0, right - left), Option.rect.height());
    const QModelIndex caption = Index.siblingAtColumn(0);

    QStyleOptionViewItem item = Option;
    item.rect = row;
    item.index = caption;
    const QItemSelectionModel* selection = selectionModel();
    if (selection && selection->isRowSelected(Index.row(), Index.parent()))
        item.state |= QStyle::State_Selected;
    else
        item.state &= ~QStyle::State_Selected;
    if (currentIndex().isValid() && currentIndex().row() == Index.row() &&
        currentIndex().parent() == Index.parent() && hasFocus())
        item.state |= QStyle::State_HasFocus;
    else
        item.state &= ~QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &item, Painter, this);

    item.rect = row.adjusted(indent, 0, 0, 0);
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.text = caption.data(Qt::DisplayRole).toString();
    item.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    style()->drawControl(QStyle::CE_ItemViewItem, &item, Painter, this);

    if (indent > 0)
        drawBranches(Painter, QRect(left, row.y(), indent, row.height()), caption);
}

// A double click anywhere on a group row opens or closes it; the view does it
// only on the first column, which may be hidden.
void GroupingTreeView::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QModelIndex index = indexAt(Event->position().toPoint());
    if (!isGroupRow(index) || index.column() == 0 || !expandsOnDoubleClick()) {
        QTreeView::mouseDoubleClickEvent(Event);
        return;
    }
    const QModelIndex group = index.siblingAtColumn(0);
    setExpanded(group, !isExpanded(group));
    Event->accept();
}

// ---- Open groups across a reset

QString GroupingTreeView::groupKey(const QModelIndex& Group) const {
    QStringList values;
    for (QModelIndex level = Group; level.isValid(); level = level.parent())
        values.prepend(m_grouping->GroupValue(level).toString().toCaseFolded());
    return values.join(LevelSeparator);
}

// The open groups are noted as they open and close: once the model tells of
// a reset, its source holds the new rows already and the old groups' values
// cannot be read.
void GroupingTreeView::noteGroup(const QModelIndex& Group, bool Expanded) {
    if (!isGroupRow(Group))
        return;
    if (m_grouping->GroupColumns() != m_expandedColumns) {
        m_expanded.clear();
        m_expandedColumns = m_grouping->GroupColumns();
    }
    if (Expanded)
        m_expanded.insert(groupKey(Group));
    else
        m_expanded.remove(groupKey(Group));
}

// QTreeView opens and closes all without telling of each group.
void GroupingTreeView::ExpandAllGroups() {
    expandAll();
    m_expanded.clear();
    m_expandedColumns = m_grouping ? m_grouping->GroupColumns() : QList<int>();
    if (!m_grouping)
        return;
    const QModelIndexList rows = m_grouping->RowsInOrder();
    for (const QModelIndex& row : rows)
        if (m_grouping->IsGroupRow(row))
            m_expanded.insert(groupKey(row));
}

void GroupingTreeView::CollapseAllGroups() {
    collapseAll();
    m_expanded.clear();
}

void GroupingTreeView::restoreExpandedGroups(const QModelIndex& Parent) {
    if (m_grouping->GroupColumns() != m_expandedColumns) {
        m_expanded.clear();
        m_expandedColumns = m_grouping->GroupColumns();
        return;
    }
    if (m_expanded.isEmpty())
        return;
    const int rows = m_grouping->rowCount(Parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_grouping->index(row, 0, Parent);
        if (!m_grouping->IsGroupRow(index))
            return;
        if (!m_expanded.contains(groupKey(index)))
            continue;
        setExpanded(index, true);
        restoreExpandedGroups(index);
    }
}
