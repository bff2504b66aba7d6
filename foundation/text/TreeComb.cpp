/*
 * Loads and sorts lists of path entries, builds tree nodes from them and turns a selection of
 * nodes into entry texts or a search text. The tree is built from the order of the entries alone,
 * so a parent has to come directly before its descendants, which the part-by-part sorting
 * provides. Selections refer to nodes by number, and these are mapped back to oriItems by
 * position; the list must therefore keep the order in which the nodes are displayed.
 */
#include "foundation/text/TreeComb.h"

#include "foundation/files/TextFiles.h"
#include "platform/core/LegacyText.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>

#include <algorithm>

const QString DropDownTreeLevelError = QStringLiteral("Invalid level (%d) for item \"%s\"");
const QString VxTreeViewLevelError = QStringLiteral("Ungültige Ebene (%d) für Eintrag \"%s\"");

namespace {

const QChar PathDelimiter = u'\\';

QCollator pathCollator() {
    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

// The parts of an entry; a trailing delimiter adds no empty part.
QStringList pathSegments(const QString& item) {
    // "A\B\" gives A and B. Just one empty part is dropped, and an empty entry keeps its single
    // empty part, so there is at least one part to compare.
    QStringList segments = item.split(PathDelimiter);
    if (segments.size() > 1 && segments.constLast().isEmpty())
        segments.removeLast();
    return segments;
}

// Part by part, so that a node's descendants follow it directly: compared as
// whole texts, the locale's accent rule only breaks ties after the last
// letter, and "Muller\Akte" would sort between "Müller" and "Müller\Akte".
template <typename Part, typename Compare>
int compareSegmentwise(const std::vector<Part>& a, const std::vector<Part>& b, Compare compare) {
    // When all common parts are equal the shorter path comes first: "A" before "A\B".
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (const int result = compare(a[i], b[i]); result != 0)
            return result;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A list sorted without letter case that keeps the first of equal texts.
void addSortedUnique(QStringList& list, const QString& text, const QCollator& collator) {
    // The binary search needs a list already sorted by an equally configured collator, so a result
    // list should be filled through this function alone.
    const auto at =
        std::lower_bound(list.begin(), list.end(), text, [&](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
    if (at != list.end() && collator.compare(*at, text) == 0)
        return;
    list.insert(at, text);
}

} // namespace

QString FormatLevelError(const QString& format, int level, const QString& caption) {
    QString text = format;
    // The level goes in before the caption, so that a "%d" inside a caption is left as it is.
    text.replace(QLatin1String("%d"), QString::number(level));
    return text.replace(QLatin1String("%s"), caption);
}

int PathLevel(const QString& entry, QChar delimiter) {
    return int(entry.count(delimiter));
}

QString PathCaption(const QString& entry, QChar delimiter) {
    // Without a delimiter lastIndexOf gives -1, and mid(0) returns the whole entry.
    return entry.mid(entry.lastIndexOf(delimiter) + 1);
}

QString PathParent(const QString& entry) {
    // "A\B\C" gives "A\B\"; without a delimiter the length is -1 + 1 = 0, hence an empty text.
    return entry.left(entry.lastIndexOf(PathDelimiter) + 1);
}

int ComparePathItems(const QString& item1, const QString& item2) {
    const QCollator collator = pathCollator();
    const QStringList parts1 = pathSegments(item1);
    const QStringList parts2 = pathSegments(item2);
    return compareSegmentwise(
        std::vector<QString>(parts1.cbegin(), parts1.cend()),
        std::vector<QString>(parts2.cbegin(), parts2.cend()),
        [&](const QString& a, const QString& b) { return collator.compare(a, b); });
}

void SortPathItems(QStringList& items) {
    const QCollator collator = pathCollator();
    // The sort keys of an entry are computed once and kept beside it, instead of collating the
    // texts anew in each comparison.
    std::vector<std::pair<std::vector<QCollatorSortKey>, QString>> keyed;
    keyed.reserve(items.size());
    for (const QString& item : std::as_const(items)) {
        std::vector<QCollatorSortKey> keys;
        for (const QString& segment : pathSegments(item))
            // Folded first: in the C locale the collator's keys keep letter case.
            keys.push_back(collator.sortKey(segment.toCaseFolded()));
        keyed.emplace_back(std::move(keys), item);
    }
    // Stable, so entries that differ in letter case alone keep their order from the input.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return compareSegmentwise(a.first, b.first,
                                  [](const QCollatorSortKey& x, const QCollatorSortKey& y) {
                                      return x.compare(y);
                                  }) < 0;
    });
    items.clear();
    for (auto& [keys, item] : keyed)
        items.append(std::move(item));
}

QStringList LoadPathItems(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPickListFileError(
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(fileName));
    QStringList items = textLines(decodeLegacyText(file.readAll()).text);
    SortPathItems(items);
    return items;
}

qsizetype IndexOfEntry(const QStringList& items, const QString& entry, Qt::CaseSensitivity cs) {
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).compare(entry, cs) == 0)
            return i;
    return -1;
}

QStringList SplitAtSeparator(const QString& text, const QString& separator) {
    // Splitting at an empty separator would cut the text between all its characters.
    if (separator.isEmpty())
        return {text};
    return text.split(separator);
}

// Levels are counted from the delimiters, depths from the tree: the first node has depth 0
// whatever its level, and each later level is measured against the depth of the node before it.
// Nodes refer to their parents by index, which stays valid while the vector grows.
void BuildPathTree(const QStringList& entries, QChar delimiter, const QString& levelErrorFormat,
                   std::vector<PathTreeNode>& nodes) {
    nodes.clear();
    nodes.reserve(entries.size());
    int previous = -1;
    for (const QString& entry : entries) {
        const int level = PathLevel(entry, delimiter);
        PathTreeNode node{-1, 0, PathCaption(entry, delimiter)};
        if (previous >= 0) {
            int sibling = previous;
            if (level > nodes[previous].depth + 1)
                throw ETreeViewError(FormatLevelError(levelErrorFormat, level, node.caption));
            if (level == nodes[previous].depth + 1) {
                node.parent = previous;
            } else {
                // Climbs from the previous node to the ancestor at the new level. After A, A\B and
                // A\B\C, entry D of level 0 climbs from depth 2 over 1 to 0 and shares the parent
                // -1 of A. The climb ends at a top-level node at the latest, since no level is
                // below 0, so sibling never becomes -1.
                while (nodes[sibling].depth > level)
                    sibling = nodes[sibling].parent;
                node.parent = nodes[sibling].parent;
            }
            node.depth = node.parent < 0 ? 0 : nodes[node.parent].depth + 1;
        }
        nodes.push_back(node);
        previous = int(nodes.size()) - 1;
    }
}

bool PathTreeSelection::isExtraNode(int nodeIndex) const {
    return firstNodeType != vxtvfnNormal && nodeIndex == 0;
}

QString PathTreeSelection::oriItemFromIndex(int nodeIndex) const {
    // With an extra node, node 0 gives entry -1, which the range check below turns into an empty
    // text.
    const int entry = firstNodeType == vxtvfnNormal ? nodeIndex : nodeIndex - 1;
    return entry >= 0 && entry < oriItems.size() ? oriItems.at(entry) : QString();
}

QString PathTreeSelection::selectedOriItem(const QList<int>& selectedNodes) const {
    if (selectedNodes.isEmpty() || isExtraNode(selectedNodes.first()))
        return {};
    return oriItemFromIndex(selectedNodes.first());
}

void PathTreeSelection::addEntryTexts(const QString& entry, bool withSubItems, bool withPath,
                                      QStringList& result) const {
    QStringList texts{entry};
    if (withSubItems) {
        // The delimiter belongs to the prefix, so that "A\B" takes "A\B\C" but not "A\BC".
        const QString prefix = entry + PathDelimiter;
        for (const QString& item : oriItems)
            if (item.startsWith(prefix, Qt::CaseInsensitive))
                texts.append(item);
    }
    const QString parent = PathParent(entry);
    const QCollator collator = pathCollator();
    // A copy of each text, as it may be shortened. For the entry "A\B" the parent "A\" is cut from
    // its sub-items too, so "A\B\C" becomes "B\C"; texts that become equal this way are merged.
    for (QString text : std::as_const(texts)) {
        if (!withPath && !parent.isEmpty()) {
            const qsizetype at = text.indexOf(parent, 0, Qt::CaseInsensitive);
            if (at >= 0)
                text.remove(at, parent.size());
        }
        addSortedUnique(result, text, collator);
    }
}

QStringList PathTreeSelection::selectedOriItems(const QList<int>& selectedNodes, bool multiSelect,
                                                bool withSubItems, bool withPath) const {
    QStringList result;
    // Single selection looks at the first node only; with no node or the extra node selected, the
    // entry is an empty text, and the result holds that text rather than being empty.
    if (!multiSelect) {
        addEntryTexts(selectedOriItem(selectedNodes), withSubItems, withPath, result);
        return result;
    }
    const QCollator collator = pathCollator();
    for (int node : selectedNodes) {
        if (!isExtraNode(node)) {
            addEntryTexts(oriItemFromIndex(node), withSubItems, withPath, result);
        } else if (firstNodeType == vxtvfnAllItems) {
            // The all-items node replaces whatever was collected so far and ends the loop. The
            // entries come with their full paths here, whatever withPath says; an empty-value
            // node, by contrast, adds nothing.
            result.clear();
            for (const QString& item : oriItems)
                addSortedUnique(result, item, collator);
            break;
        }
    }
    return result;
}

QString PathTreeSelection::searchFieldText(const QList<int>& selectedNodes,
                                           bool multiSelect) const {
    if (!multiSelect)
        return selectedOriItem(selectedNodes);
    // Terms keep the order of the selection and are not checked for duplicates, unlike in
    // selectedOriItems. An empty selection gives an empty text, the same as all items.
    QStringList terms;
    bool withEmpty = false;
    for (int node : selectedNodes) {
        if (!isExtraNode(node))
            terms.append(oriItemFromIndex(node));
        else if (firstNodeType == vxtvfnAllItems)
            return {}; // all items: no condition
        else
            withEmpty = true;
    }
    if (withEmpty)
        terms.append(emptySearchText);
    return terms.join(QLatin1Char(' ') + operatorOR + QLatin1Char(' '));
}
