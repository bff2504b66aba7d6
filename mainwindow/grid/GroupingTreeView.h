#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QTreeView>

class GroupingProxyModel;

// A grid over a GroupingProxyModel whose group rows show whatever columns the
// user hides or moves. The model gives a group row's caption in its first
// column; QTreeView would paint it, and the expander, only in that column,
// and a user who hides it (the document ID, hidden on a first start) saw
// group rows without caption, count or expander. Here the tree's decoration
// follows the first visible column, and a group row's caption spans the row
// from there to its end.
//
// A new search resets the model: groups that were open stay open when the
// grouping is the same, so that the rows the user opened come back. The
// controllers open and close all groups through ExpandAllGroups and
// CollapseAllGroups, which note them (QTreeView's own do not tell).
class GroupingTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit GroupingTreeView(QWidget* Parent = nullptr);

    // Takes the header shown at the time; a header set later is not followed.
    void setModel(QAbstractItemModel* Model) override;
    void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                     const QList<int>& Roles = QList<int>()) override;

    // Every group opened or closed; the open ones are kept for a new search.
    void ExpandAllGroups();
    void CollapseAllGroups();

    // The logical column of the first visible section, -1 when none shows.
    int FirstVisibleColumn() const;

protected:
    void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                 const QModelIndex& Index) const override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    bool isGroupRow(const QModelIndex& Index) const;
    void drawGroupRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                      const QModelIndex& Index) const;
    void followFirstVisibleColumn();
    void connectHeader();
    QString groupKey(const QModelIndex& Group) const;
    void noteGroup(const QModelIndex& Group, bool Expanded);
    void restoreExpandedGroups(const QModelIndex& Parent = {});

    GroupingProxyModel* m_grouping = nullptr;
    QList<QMetaObject::Connection> m_headerConnections;
    // The open groups (their values, outermost first) and the grouping they
    // belong to.
    QSet<QString> m_expanded;
    QList<int> m_expandedColumns;
};
