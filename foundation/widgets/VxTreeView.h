#pragma once

#include "foundation/text/TreeComb.h"

#include <QTreeWidget>

// A selection tree over a structured pick list, with an optional extra first
// node that stands for all items or for an empty value; its selection becomes
// the text of a search condition.
class TVxTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TVxTreeView(QWidget* parent = nullptr);

    QStringList OriItems;

    QString EmptySearchText() const { return m_emptySearchText; }
    void SetEmptySearchText(const QString& text) { m_emptySearchText = text; }
    TvxtvFirstNode FirstNodeType() const { return m_firstNodeType; }
    void SetFirstNodeType(TvxtvFirstNode type); // rebuilds the tree
    QString FirstNodeText() const { return m_firstNodeText; }
    QString FirstNodeTextAll() const { return m_firstNodeTextAll; }
    void SetFirstNodeTextAll(const QString& text);
    QString FirstNodeTextEmpty() const { return m_firstNodeTextEmpty; }
    void SetFirstNodeTextEmpty(const QString& text);
    QString OperatorOR() const { return m_operatorOR; }
    void SetOperatorOR(const QString& text) { m_operatorOR = text; }
    bool MultiSelect() const;
    void SetMultiSelect(bool multiSelect);

    void LoadItems(const QString& fileName);
    void BuildTree();
    void CreateOriItemsFromTree();
    QString GetSelectedOriItem() const;
    void GetSelectedOriItems(QStringList& list, bool withSubItems, bool withPath) const;
    QString GetSearchFieldText() const;
    QString GetOriItemFromIndex(int index) const;
    bool SelectOriItem(const QString& item, bool caseSensitive);

private:
    PathTreeSelection Selection() const;
    // Nodes are counted by their display position when asked, so that nodes
    // added or removed after the tree was built count too.
    QList<int> SelectedNodeIndexes() const;
    QTreeWidgetItem* NodeAt(int index) const;
    void TrackSelection(const QItemSelection& selected, const QItemSelection& deselected);

    TvxtvFirstNode m_firstNodeType = vxtvfnNormal;
    QString m_firstNodeText;
    QString m_firstNodeTextAll = DefaultFirstNodeTextAll;
    QString m_firstNodeTextEmpty = DefaultFirstNodeTextEmpty;
    QString m_emptySearchText = DefaultEmptySearchText;
    QString m_operatorOR = DefaultOperatorOR;
    QList<QTreeWidgetItem*> m_selectionOrder; // the selected nodes in the order picked
};
