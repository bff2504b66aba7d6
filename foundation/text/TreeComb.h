#pragma once

#include "platform/core/Exception.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Structured pick lists: one entry per line, each the full path of a tree node
// with its parts separated by a delimiter (by default "\"). The level of an
// entry is the number of delimiters in it, its caption the text after the last
// one. This unit holds the texts, the ordering and the selection texts; the
// controls that show such lists live in TreeComboWidgets and VxTreeView.

inline constexpr QChar DefaultTreeDelimeter = u'\\';

// Raised by BuildTree for an entry more than one level below the node before it.
class ETreeViewError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a pick-list file cannot be read.
class EPickListFileError : public Exception {
public:
    using Exception::Exception;
};

// The level error texts of the drop-down tree and of the selection tree; "%d"
// takes the entry's level, "%s" its caption.
extern const QString DropDownTreeLevelError;
extern const QString VxTreeViewLevelError;
QString FormatLevelError(const QString& format, int level, const QString& caption);

int PathLevel(const QString& entry, QChar delimiter = DefaultTreeDelimeter);
QString PathCaption(const QString& entry, QChar delimiter = DefaultTreeDelimeter);
// The entry's folder part up to and including its last "\"; "" at the top level.
QString PathParent(const QString& entry);

// Compares two entries without letter case in the user's locale, part by part
// between the "\" delimiters, so that a node sorts before its descendants and
// these follow it directly ("A\B" before "AB"; "Muller\Akte" before "Müller").
// A trailing delimiter is ignored.
int ComparePathItems(const QString& item1, const QString& item2);
// Sorts a list with ComparePathItems (sort keys, for long pick lists).
void SortPathItems(QStringList& items);
// The lines of a pick-list file, sorted with ComparePathItems.
QStringList LoadPathItems(const QString& fileName);

// The index of an entry in a pick list; -1 when missing.
qsizetype IndexOfEntry(const QStringList& items, const QString& entry, Qt::CaseSensitivity cs);

// The parts between separators, then the rest.
QStringList SplitAtSeparator(const QString& text, const QString& separator);

// One node of a tree built from entries: its parent (an index into the nodes
// built so far; -1 at the top level) and its caption.
struct PathTreeNode {
    int parent = -1;
    int depth = 0;
    QString caption;
};

// Builds the nodes in one pass: the first entry is a top-level node whatever its
// level; each next one a sibling of the node before it at the same level, its
// child one level deeper, or, shallower, a sibling of that node's ancestor at
// the entry's level. A jump of more than one level raises ETreeViewError with
// levelErrorFormat; the nodes built so far stay in nodes.
void BuildPathTree(const QStringList& entries, QChar delimiter, const QString& levelErrorFormat,
                   std::vector<PathTreeNode>& nodes);

// The extra first node of the selection tree.
enum TvxtvFirstNode { vxtvfnNormal, vxtvfnAllItems, vxtvfnEmptyItem };

inline const QString DefaultEmptySearchText = QStringLiteral("<<LEER>>");
inline const QString DefaultFirstNodeTextAll = QStringLiteral("[alle]");
inline const QString DefaultFirstNodeTextEmpty = QStringLiteral("[ohne]");
inline const QString DefaultOperatorOR = QStringLiteral("OR");

// The texts of a selection tree's selection. Nodes are counted in display
// order from 0; with an extra first node, node i stands for entry i - 1.
struct PathTreeSelection {
    QStringList oriItems;
    TvxtvFirstNode firstNodeType = vxtvfnNormal;
    QString emptySearchText = DefaultEmptySearchText;
    QString operatorOR = DefaultOperatorOR;

    bool isExtraNode(int nodeIndex) const;
    // The entry of a node; "" for the extra node and for indexes out of range.
    QString oriItemFromIndex(int nodeIndex) const;
    // The entry of the first selected node; "" when there is none or it is the extra node.
    QString selectedOriItem(const QList<int>& selectedNodes) const;
    // The selected entries, sorted, without duplicates; with subItems also the
    // entries below them, without path each less its parent path.
    QStringList selectedOriItems(const QList<int>& selectedNodes, bool multiSelect,
                                 bool withSubItems, bool withPath) const;
    // The search entry of the selection: its entries joined by the OR operator,
    // the empty-value node as the empty search text (last, so that "[ohne]" with
    // X reads "X OR <<LEER>>"), and nothing when the all-items node is selected.
    QString searchFieldText(const QList<int>& selectedNodes, bool multiSelect) const;

private:
    void addEntryTexts(const QString& entry, bool withSubItems, bool withPath,
                       QStringList& result) const;
};
