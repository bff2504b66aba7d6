// A grid view's stored layout: the JSON text, its place in the registry and
// the group rows spanned across the grid.

#include "mainwindow/grid/GridLayoutText.h"

#include "foundation/program/ErrorLog.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "platform/core/Registry.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalBlocker>
#include <QTreeView>

namespace {

// Reading and storing share this name; layouts stored under another one would no longer be found.
const QString LayoutValue = QStringLiteral("Layout");

QString alignmentName(Qt::Alignment alignment) {
    // Compares the whole value, not single flags: AlignRight combined with AlignVCenter would be
    // stored as "left".
    if (alignment == Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment == Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// The way back from alignmentName; an unknown name gives left.
Qt::Alignment alignmentOfName(const QString& name) {
    if (name == u"right")
        return Qt::AlignRight;
    if (name == u"center")
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// The JSON member that holds a column's name. It differs by key, so a layout has to be applied
// with the same key it was written with.
QString keyName(GridLayoutKey key) {
    return key == GridLayoutKey::FieldName ? QStringLiteral("field") : QStringLiteral("column");
}

QString keyOf(const DocumentGridColumn& column, GridLayoutKey key) {
    return key == GridLayoutKey::FieldName ? column.FieldName : column.Name;
}

int columnOf(const DocumentGridModel& columns, const QString& name, GridLayoutKey key) {
    return key == GridLayoutKey::FieldName ? columns.ColumnOfField(name)
                                           : columns.ColumnOfName(name);
}

} // namespace

QByteArray GridLayoutText(const GridViewParts& View, GridLayoutKey Key) {
    const QHeaderView* header = View.Grid.header();
    const QString name = keyName(Key);
    QJsonArray columns;
    // Runs over the shown positions, so the order of the array is the column order and no position
    // has to be stored.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const DocumentGridColumn* column = View.Columns.Column(logical);
        if (!column)
            continue;
        // Qt reports size 0 for a hidden section, so a hidden column is stored with width 0, which
        // applying passes over.
        QJsonObject entry{{name, keyOf(*column, Key)},
                          {QStringLiteral("width"), header->sectionSize(logical)},
                          {QStringLiteral("visible"), !header->isSectionHidden(logical)}};
        // Stored only when set, so that other columns keep the default that depends on their
        // content.
        if (column->Alignment)
            entry.insert(QStringLiteral("alignment"), alignmentName(*column->Alignment));
        if (View.Grouping.HasColumnSum(logical))
            entry.insert(QStringLiteral("sum"), true);
        columns.append(entry);
    }
    QJsonObject layout{{QStringLiteral("columns"), columns}};
    QJsonArray sorting;
    for (const GroupingProxyModel::SortKey& sortKey : View.Grouping.SortKeys())
        if (const DocumentGridColumn* column = View.Columns.Column(sortKey.Column))
            sorting.append(
                QJsonObject{{name, keyOf(*column, Key)},
                            {QStringLiteral("order"), sortKey.Order == Qt::DescendingOrder
                                                          ? QStringLiteral("descending")
                                                          : QStringLiteral("ascending")}});
    // Empty sorting and grouping are left out; when applied, a missing list reads as an empty one.
    if (!sorting.isEmpty())
        layout.insert(QStringLiteral("sort"), sorting);
    QJsonArray grouping;
    for (const int column : View.Grouping.GroupColumns())
        if (const DocumentGridColumn* made = View.Columns.Column(column))
            grouping.append(keyOf(*made, Key));
    if (!grouping.isEmpty())
        layout.insert(Key == GridLayoutKey::FieldName ? QStringLiteral("groupFields")
                                                      : QStringLiteral("groupColumns"),
                      grouping);
    if (View.Grouping.CountGroups())
        layout.insert(QStringLiteral("countGroups"), true);
    return QJsonDocument(layout).toJson(QJsonDocument::Compact);
}

// Applies the columns first, then sorting, then grouping. Names the grid has no column for are
// skipped, so a layout outlives a changed set of fields. Text that is no layout is refused before
// the grid is touched.
bool ApplyGridLayoutText(const GridViewParts& View, const QByteArray& Layout, GridLayoutKey Key,
                         bool& Sums) {
    Sums = false;
    const QJsonDocument document = QJsonDocument::fromJson(Layout);
    if (!document.isObject() || !document.object().value(QStringLiteral("columns")).isArray())
        return false;
    const QJsonObject layout = document.object();
    const QString name = keyName(Key);
    QHeaderView* header = View.Grid.header();
    GroupingProxyModel& grouping = View.Grouping;
    int position = 0;
    for (const QJsonValue& value : layout.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int column = columnOf(View.Columns, entry.value(name).toString(), Key);
        if (column < 0)
            continue;
        // The position counts only columns that were found. With A, B, C shown and a layout naming
        // C, X, A, C moves to 0, X is skipped, A goes to 1 and B ends up at 2.
        header->moveSection(header->visualIndex(column), position++);
        const int width = entry.value(QStringLiteral("width")).toInt();
        // A missing width reads as 0 and leaves the present width alone.
        if (width > 0)
            header->resizeSection(column, width);
        // An entry without this member shows its column.
        header->setSectionHidden(column, !entry.value(QStringLiteral("visible")).toBool(true));
        if (entry.contains(QStringLiteral("alignment")))
            View.Columns.SetAlignment(
                column, alignmentOfName(entry.value(QStringLiteral("alignment")).toString()));
        if (entry.value(QStringLiteral("sum")).toBool() && grouping.InMemory()) {
            grouping.SetColumnSum(column, true);
            Sums = true;
        }
    }
    // The columns are in place by now, so this counts as success although sorting and grouping are
    // left as they were.
    if (!grouping.InMemory())
        return true;
    QList<GroupingProxyModel::SortKey> keys;
    for (const QJsonValue& value : layout.value(QStringLiteral("sort")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int column = columnOf(View.Columns, entry.value(name).toString(), Key);
        if (column >= 0)
            keys.append({column, entry.value(QStringLiteral("order")).toString() == u"descending"
                                     ? Qt::DescendingOrder
                                     : Qt::AscendingOrder});
    }
    // Replaces the whole list of keys, so a layout without sorting passes an empty one.
    grouping.SetSortKeys(keys);
    {
        // SetUpGridView connects the indicator's signal to the grouping model's sort. Unblocked,
        // setting the arrow would start a sort by that single column on top of the keys just set.
        const QSignalBlocker blocker(header);
        // The header has one arrow, and it goes to the last key: for column 2 ascending, then 5
        // descending, it stands on 5 descending. Section -1 shows none.
        header->setSortIndicator(keys.isEmpty() ? -1 : keys.last().Column,
                                 keys.isEmpty() ? Qt::AscendingOrder : keys.last().Order);
    }
    QList<int> groupColumns;
    const QString groupName = Key == GridLayoutKey::FieldName ? QStringLiteral("groupFields")
                                                              : QStringLiteral("groupColumns");
    for (const QJsonValue& value : layout.value(groupName).toArray())
        if (const int column = columnOf(View.Columns, value.toString(), Key); column >= 0)
            groupColumns.append(column);
    // Also set when empty, so that the grouping comes from this layout and not from the one
    // before.
    grouping.SetGroupColumns(groupColumns);
    grouping.SetCountGroups(layout.value(QStringLiteral("countGroups")).toBool());
    return true;
}

QByteArray ReadStoredGridLayout(const QString& Key, const QString& Who) {
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        // A missing key or value is the normal case of nothing stored and is not logged.
        if (!registry.openKeyReadOnly(Key) || !registry.valueExists(LayoutValue))
            return {};
        // The value may be binary or a string; a string is turned into UTF-8, the encoding the
        // JSON parser expects.
        return registry.dataType(LayoutValue) == RegDataType::Binary
                   ? registry.readBinaryData(LayoutValue)
                   : registry.readString(LayoutValue).toUtf8();
    } catch (const ERegistryException& error) {
        WriteErrorLog(Who + QStringLiteral(": ") + error.message());
        return {};
    }
}

bool StoreGridLayout(const QString& Key, const QByteArray& Layout, const QString& Who) {
    try {
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        // Thrown so that a key that does not open takes the same way as a failed write: logged
        // below, then false.
        if (!registry.openKey(Key, true))
            throw ERegistryException(QStringLiteral("Schlüssel \"%1\" nicht verfügbar").arg(Key));
        // Stored as a string, which ReadStoredGridLayout turns back into the same UTF-8 bytes.
        registry.writeString(LayoutValue, QString::fromUtf8(Layout));
        return true;
    } catch (const ERegistryException& error) {
        WriteErrorLog(Who + QStringLiteral(": ") + error.message());
        return false;
    }
}
