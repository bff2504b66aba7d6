/*
 * Shows a structured pick list as a tree and turns the selected nodes into entries or a search
 * text. BuildTree creates the nodes from OriItems, after an optional extra first node. Queries
 * collect the display positions of the selected nodes in the order they were picked and leave
 * their evaluation to a PathTreeSelection made for the call. Positions count the extra node, entry
 * indexes do not, so code converting between them has to allow for a shift of one.
 */
#include "foundation/widgets/VxTreeView.h"

#include "foundation/widgets/TreeComboWidgets.h"

namespace {
const QChar SelectionTreeDelimiter = u'\\';
}

TVxTreeView::TVxTreeView(QWidget* parent)
    : QTreeWidget(parent) {
    setHeaderHidden(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TVxTreeView::TrackSelection);
}

bool TVxTreeView::MultiSelect() const {
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TVxTreeView::SetMultiSelect(bool multiSelect) {
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

void TVxTreeView::SetFirstNodeType(TvxtvFirstNode type) {
    m_firstNodeType = type;
    // vxtvfnNormal has no extra node, so its text is empty.
    m_firstNodeText = type == vxtvfnAllItems    ? m_firstNodeTextAll
                      : type == vxtvfnEmptyItem ? m_firstNodeTextEmpty
                                                : QString();
    BuildTree();
}

// Does not rebuild: an extra node already shown keeps its old text until the next BuildTree.
void TVxTreeView::SetFirstNodeTextAll(const QString& text) {
    m_firstNodeTextAll = text;
    if (m_firstNodeType == vxtvfnAllItems)
        m_firstNodeText = text;
}

void TVxTreeView::SetFirstNodeTextEmpty(const QString& text) {
    m_firstNodeTextEmpty = text;
    if (m_firstNodeType == vxtvfnEmptyItem)
        m_firstNodeText = text;
}

void TVxTreeView::LoadItems(const QString& fileName) {
    OriItems = LoadPathItems(fileName);
    BuildTree();
}

void TVxTreeView::BuildTree() {
    clear();
    // clear() has deleted the nodes, so the remembered pointers must go too.
    m_selectionOrder.clear();
    // Added before the entries so that it takes position 0.
    if (m_firstNodeType != vxtvfnNormal)
        new QTreeWidgetItem(this, QStringList{m_firstNodeText});
    std::vector<PathTreeNode> nodes;
    // The indexes in the user data start at 0 even when there is an extra node, which itself
    // carries none.
    auto addNodes = [&] { AddPathNodes(*this, nodes, 0); };
    try {
        BuildPathTree(OriItems, SelectionTreeDelimiter, VxTreeViewLevelError, nodes);
    } catch (const ETreeViewError&) {
        addNodes(); // the nodes built so far stay
        if (parentWidget())
            parentWidget()->update();
        throw;
    }
    addNodes();
}

// Derives the entries from the node captions, the reverse of BuildTree. Each node's path is
// gathered by walking up to the root: C below B below A becomes A\B\C.
void TVxTreeView::CreateOriItemsFromTree() {
    const int first = m_firstNodeType == vxtvfnNormal ? 0 : 1;
    QStringList items;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (first == 1 && *it == topLevelItem(0))
            continue; // the extra node is no entry
        QStringList parts;
        for (QTreeWidgetItem* node = *it; node; node = node->parent())
            parts.prepend(node->text(0));
        items.append(parts.join(SelectionTreeDelimiter));
    }
    SortPathItems(items);
    OriItems = items;
}

PathTreeSelection TVxTreeView::Selection() const {
    return PathTreeSelection{OriItems, m_firstNodeType, m_emptySearchText, m_operatorOR};
}

// Gives display positions in the order picked. If a first node has one child, the next top-level
// node is at 2; picking that one and then the first gives 2, 0.
QList<int> TVxTreeView::SelectedNodeIndexes() const {
    // The order picked, checked against the selection itself, so that a node
    // removed meanwhile is never touched and none selected otherwise is missed.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QList<QTreeWidgetItem*> ordered;
    for (QTreeWidgetItem* node : m_selectionOrder)
        if (selected.contains(node))
            ordered.append(node);
    for (QTreeWidgetItem* node : selected)
        if (!ordered.contains(node))
            ordered.append(node);
    QHash<const QTreeWidgetItem*, int> positions;
    int position = 0;
    for (QTreeWidgetItemIterator it(const_cast<TVxTreeView*>(this)); *it; ++it)
        positions.insert(*it, position++);
    QList<int> indexes;
    for (QTreeWidgetItem* node : ordered)
        indexes.append(positions.value(node, -1));
    return indexes;
}

void TVxTreeView::TrackSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    // Deselected nodes are dropped first, so a node picked again later moves to the end of the
    // order.
    for (const QModelIndex& index : deselected.indexes())
        m_selectionOrder.removeAll(itemFromIndex(index));
    for (const QModelIndex& index : selected.indexes())
        if (QTreeWidgetItem* node = itemFromIndex(index); !m_selectionOrder.contains(node))
            m_selectionOrder.append(node);
}

QString TVxTreeView::GetSelectedOriItem() const {
    return Selection().selectedOriItem(SelectedNodeIndexes());
}

void TVxTreeView::GetSelectedOriItems(QStringList& list, bool withSubItems, bool withPath) const {
    list =
        Selection().selectedOriItems(SelectedNodeIndexes(), MultiSelect(), withSubItems, withPath);
}

QString TVxTreeView::GetSearchFieldText() const {
    return Selection().searchFieldText(SelectedNodeIndexes(), MultiSelect());
}

QString TVxTreeView::GetOriItemFromIndex(int index) const {
    return Selection().oriItemFromIndex(index);
}

// Counts through the nodes as SelectedNodeIndexes does; a negative or too large index gives null.
QTreeWidgetItem* TVxTreeView::NodeAt(int index) const {
    int position = 0;
    for (QTreeWidgetItemIterator it(const_cast<TVxTreeView*>(this)); *it; ++it)
        if (position++ == index)
            return *it;
    return nullptr;
}

bool TVxTreeView::SelectOriItem(const QString& item, bool caseSensitive) {
    const qsizetype entry =
        IndexOfEntry(OriItems, item, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Converts the entry index to a position: with an extra node, entry 4 is at position 5.
    QTreeWidgetItem* node =
        entry < 0 ? nullptr : NodeAt(int(entry) + (m_firstNodeType == vxtvfnNormal ? 0 : 1));
    // An unknown entry leaves the present selection as it was.
    if (!node)
        return false;
    // Replaces the whole selection, with multiple selection too.
    setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
    scrollToItem(node);
    return true;
}
