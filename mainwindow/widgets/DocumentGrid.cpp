/*
 * Turns the rows of a source table model into the grid's typed columns, and paints and edits their
 * cells. Two maps lead from grid to source: m_sourceColumns finds a column's field, m_rowOrder a
 * sorted row's record. Source signals keep m_rows and these maps in step, and data() reads through
 * sourceValue(), which applies both. Sorting works only in load-all mode, where fetchAll() reads
 * the remaining records and then sorts once. The delegate asks the model for a column's definition
 * to choose how to draw or edit it.
 */
#include "mainwindow/widgets/DocumentGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTimeEdit>

#include <algorithm>

namespace {

// The checked and unchecked values of check-box columns: the archive's flags.
const QString CheckedValue = QStringLiteral("T");
// In pixels; the lower limit that sizeHint() applies.
constexpr int MinimumRowHeight = 20;

// Brings a date, a time, a date-time or a text to one type, so that data() can format them alike.
// The result is invalid when nothing fits, and data() then shows the source's own text.
QDateTime dateTimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    // A bare time needs some valid date to make a valid QDateTime; the time format in data()
    // leaves that date out.
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid() && value.typeId() == QMetaType::QString)
        dateTime = QDateTime::fromString(value.toString(), Qt::ISODate);
    return dateTime;
}

} // namespace

// The two name checks stand before the switch so that the style cannot override them. The name is
// put in upper case first, so "ApplName" matches too.
std::optional<GridColumnKind> GridColumnKindOf(const QString& FieldName, int EditStyle) {
    const QString name = FieldName.toUpper();
    if (name == u"APPLNAME")
        return GridColumnKind::Type;
    if (name == u"MAILATTACHICO")
        return GridColumnKind::Attachment;
    switch (EditStyle) {
    case 0:
        return GridColumnKind::Text;
    case 1:
    case 2:
    case 3:
    case 4:
    case 13:
        return GridColumnKind::DropDown;
    case 5:
        // With style 5 the name decides again: "UserName" gives Text, another field such as "DONE"
        // gives CheckBox.
        return name == u"USERNAME" ? GridColumnKind::Text : GridColumnKind::CheckBox;
    case 6:
        return GridColumnKind::Memo;
    case 8:
    case 10:
        return GridColumnKind::Date;
    case 9:
        return GridColumnKind::Time;
    case 11:
        return GridColumnKind::Picture;
    default:
        return std::nullopt;
    }
}

// Check boxes, pictures, types and attachments answer false, and so does a kind added later until
// it is listed here.
bool HasSearchMenuEntry(GridColumnKind Kind) {
    switch (Kind) {
    case GridColumnKind::Text:
    case GridColumnKind::DropDown:
    case GridColumnKind::Memo:
    case GridColumnKind::Date:
    case GridColumnKind::Time:
        return true;
    default:
        return false;
    }
}

// ---- DocumentGridModel

DocumentGridModel::DocumentGridModel(QObject* Parent)
    : QAbstractProxyModel(Parent) {}

// Must disconnect while sourceModel() still answers the old model; otherwise its signals would go
// on changing m_rows after the exchange. A null Source is allowed and leaves the grid with no
// rows.
void DocumentGridModel::setSourceModel(QAbstractItemModel* Source) {
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    beginResetModel();
    QAbstractProxyModel::setSourceModel(Source);
    if (Source) {
        connect(Source, &QAbstractItemModel::modelAboutToBeReset, this,
                &DocumentGridModel::sourceAboutToBeReset);
        connect(Source, &QAbstractItemModel::modelReset, this, &DocumentGridModel::sourceReset);
        connect(Source, &QAbstractItemModel::rowsInserted, this,
                &DocumentGridModel::sourceRowsInserted);
        connect(Source, &QAbstractItemModel::dataChanged, this,
                &DocumentGridModel::sourceDataChanged);
    }
    readFieldColumns();
    m_rows = Source ? Source->rowCount() : 0;
    m_rowOrder.clear();
    endResetModel();
}

// Drops the sorting because m_sortColumn is a position in the old column list and could mean
// another field in the new one. The field map is rebuilt after m_columns is replaced, since it is
// made from those columns.
void DocumentGridModel::SetColumns(std::vector<DocumentGridColumn> Columns) {
    beginResetModel();
    m_columns = std::move(Columns);
    m_sortColumn = -1;
    m_rowOrder.clear();
    readFieldColumns();
    endResetModel();
}

// By the time the images are cleared there is no type column left, so SetTypeImages() emits no
// dataChanged.
void DocumentGridModel::ClearColumns() {
    SetColumns({});
    ClearTypeImages();
}

int DocumentGridModel::ColumnOfField(const QString& FieldName) const {
    for (size_t column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return int(column);
    return -1;
}

// The pointer leads into m_columns and is valid only until the columns are set again. A position
// outside the list gives null, which callers use as their range check.
const DocumentGridColumn* DocumentGridModel::Column(int Column) const {
    return Column >= 0 && Column < int(m_columns.size()) ? &m_columns[size_t(Column)] : nullptr;
}

// Emits no signal: createEditor() reads the items when it builds a box, so a new list shows in the
// next editor. Positions outside the list, such as the -1 of ColumnOfField(), are ignored.
void DocumentGridModel::SetPickItems(int Column, const QStringList& Items) {
    if (Column >= 0 && Column < int(m_columns.size()))
        m_columns[size_t(Column)].PickItems = Items;
}

// Pairs names and pictures by position. With three names and two pictures the third name stays in
// TypeNames(), and TypeImage() answers an empty icon for it.
void DocumentGridModel::SetTypeImages(const QStringList& Names, const QList<QIcon>& Images) {
    m_typeNames = Names;
    m_typeImages.clear();
    for (qsizetype i = 0; i < Names.size() && i < Images.size(); ++i)
        m_typeImages.insert(Names.at(i), Images.at(i));
    const int column = ColumnOfField(QStringLiteral("APPLNAME"));
    // Without rows, index(m_rows - 1, column) would be invalid, so there is nothing to announce.
    if (column >= 0 && m_rows > 0)
        Q_EMIT dataChanged(index(0, column), index(m_rows - 1, column));
}

void DocumentGridModel::ClearTypeImages() {
    SetTypeImages({}, {});
}

QIcon DocumentGridModel::TypeImage(const QString& Name) const {
    return m_typeImages.value(Name);
}

// Switching off goes back to the source's order but does not unload records already read.
void DocumentGridModel::SetLoadAll(bool LoadAll) {
    m_loadAll = LoadAll;
    if (LoadAll) {
        fetchAll();
        return;
    }
    // Nothing is sorted, so the view is spared a reset, which would cost it its selection.
    if (m_sortColumn < 0 && m_rowOrder.empty())
        return;
    beginResetModel();
    m_sortColumn = -1;
    m_rowOrder.clear();
    endResetModel();
}

// Field names are the source's header texts; a new search may change the order.
void DocumentGridModel::readFieldColumns() {
    QHash<QString, int> fields;
    // Should two source columns bear the same name, the later one replaces the earlier in the
    // hash.
    if (const QAbstractItemModel* source = sourceModel())
        for (int column = 0; column < source->columnCount(); ++column)
            fields.insert(source->headerData(column, Qt::Horizontal).toString().toUpper(), column);
    m_sourceColumns.clear();
    for (const DocumentGridColumn& column : m_columns)
        m_sourceColumns.push_back(fields.value(column.FieldName.toUpper(), -1));
}

// A new search resets the source. The grid takes it as all rows going and the
// new ones coming, so that the header keeps its order, widths and hidden
// columns.
void DocumentGridModel::sourceAboutToBeReset() {
    // An empty grid would give the range 0 to -1, which beginRemoveRows() does not accept.
    if (m_rows == 0)
        return;
    beginRemoveRows({}, 0, m_rows - 1);
    m_rows = 0;
    m_rowOrder.clear();
    endRemoveRows();
}

// The field map comes first, because orderRows() needs the sort column's new source position.
// m_sortColumn outlives the reset, so the new rows appear in the order chosen before.
void DocumentGridModel::sourceReset() {
    readFieldColumns();
    const int rows = sourceModel()->rowCount();
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        // Set before orderRows(), which sizes its list by m_rows.
        m_rows = rows;
        orderRows();
        endInsertRows();
    }
    if (m_loadAll)
        fetchAll();
}

// Unsorted rows keep the source's positions, so First and Last hold for the grid too. m_rows
// changes only between the begin and end calls, as views expect.
void DocumentGridModel::sourceRowsInserted(const QModelIndex& Parent, int First, int Last) {
    if (Parent.isValid())
        return;
    if (m_sortColumn >= 0) {
        // Sorted rows take new ones in their place: while loading everything,
        // once they are all in.
        if (!m_fetchingAll)
            sortRows();
        return;
    }
    beginInsertRows({}, First, Last);
    m_rows = sourceModel()->rowCount();
    endInsertRows();
}

void DocumentGridModel::sourceDataChanged(const QModelIndex& TopLeft,
                                          const QModelIndex& BottomRight) {
    if (m_columns.empty() || m_rows == 0)
        return;
    // Source row numbers are not grid positions while sorted, so the whole grid is announced. The
    // order itself stays as it is until the next sort.
    if (m_sortColumn >= 0) {
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        return;
    }
    // All columns are announced, since the source's column range need not be a connected range in
    // the grid.
    Q_EMIT dataChanged(index(TopLeft.row(), 0), index(BottomRight.row(), columnCount() - 1));
}

// Reads batch after batch until the source has no more. While m_fetchingAll is set,
// sourceRowsInserted() does not sort, so a sorted grid is sorted once at the end rather than once
// a batch.
void DocumentGridModel::fetchAll() {
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    m_fetchingAll = true;
    while (source->canFetchMore({}))
        source->fetchMore({});
    m_fetchingAll = false;
    // Runs even when nothing was left to fetch: sort() relies on it to apply a new column or
    // direction.
    if (m_sortColumn >= 0)
        sortRows();
}

// Ignored without load-all, when only part of the records may be present. A column outside the
// grid, such as -1, removes the sorting.
void DocumentGridModel::sort(int Column, Qt::SortOrder Order) {
    if (!m_loadAll)
        return;
    m_sortColumn = Column >= 0 && Column < columnCount() ? Column : -1;
    m_sortOrder = Order;
    if (m_sortColumn < 0) {
        beginResetModel();
        m_rowOrder.clear();
        endResetModel();
        return;
    }
    fetchAll(); // sorts
}

// Works in two steps: new rows are first announced at the end, then all rows move in one layout
// change, with persistent indexes (selection, current cell) following their records.
void DocumentGridModel::sortRows() {
    // Rows read meanwhile join at the end first, then all take their places.
    const int rows = sourceModel()->rowCount();
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        // Extending an existing order keeps its length equal to m_rows, so sourceRow() goes on
        // using it and the old rows keep their places until the layout change.
        if (m_rowOrder.size() == size_t(m_rows))
            for (int row = m_rows; row < rows; ++row)
                m_rowOrder.push_back(row);
        m_rows = rows;
        endInsertRows();
    }
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<int> sourceRows;
    // Must be read before orderRows() overwrites the order; afterwards the old positions could no
    // longer be traced to records.
    for (const QModelIndex& index : before)
        sourceRows << sourceRow(index.row());

    // Example: values 30, 10, 20 ascending give the order 1, 2, 0, so an index on source row 0
    // moves from grid row 0 to grid row 2.
    orderRows();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto position = std::find(m_rowOrder.begin(), m_rowOrder.end(), sourceRows.at(i));
        after << (position == m_rowOrder.end()
                      ? QModelIndex()
                      : index(int(position - m_rowOrder.begin()), before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

// Starts from the source's order and sorts stably, so equal values keep that order in both
// directions. If the query lacks the sort field, the source's order remains. Values are compared
// in the edit role, as dates or numbers where the source gives such types, not as displayed text.
void DocumentGridModel::orderRows() {
    if (m_sortColumn < 0) {
        m_rowOrder.clear();
        return;
    }
    m_rowOrder.resize(size_t(m_rows));
    for (int row = 0; row < m_rows; ++row)
        m_rowOrder[size_t(row)] = row;
    const int column = sourceColumn(m_sortColumn);
    if (column >= 0) {
        const QAbstractItemModel* source = sourceModel();
        std::stable_sort(m_rowOrder.begin(), m_rowOrder.end(), [&](int left, int right) {
            const QVariant a = source->index(left, column).data(Qt::EditRole);
            const QVariant b = source->index(right, column).data(Qt::EditRole);
            const QPartialOrdering order = QVariant::compare(a, b);
            return m_sortOrder == Qt::AscendingOrder ? order == QPartialOrdering::Less
                                                     : order == QPartialOrdering::Greater;
        });
    }
}

// Rows not sorted yet (or no more) are the source's.
int DocumentGridModel::sourceRow(int Row) const {
    if (m_sortColumn < 0 || m_rowOrder.size() != size_t(m_rows))
        return Row;
    return Row >= 0 && Row < int(m_rowOrder.size()) ? m_rowOrder[size_t(Row)] : -1;
}

int DocumentGridModel::sourceColumn(int Column) const {
    return Column >= 0 && Column < int(m_sourceColumns.size()) ? m_sourceColumns[size_t(Column)]
                                                               : -1;
}

// The one way data() gets at the source. A column whose field is missing from the query gives an
// empty value, so its cells stay blank while the column remains.
QVariant DocumentGridModel::sourceValue(int Row, int Column, int Role) const {
    const int row = sourceRow(Row);
    const int column = sourceColumn(Column);
    if (!sourceModel() || row < 0 || column < 0)
        return {};
    return sourceModel()->index(row, column).data(Role);
}

// Carries no internal pointer, since row and column say everything in a flat table.
QModelIndex DocumentGridModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Parent.isValid() || Row < 0 || Row >= m_rows || Column < 0 || Column >= columnCount())
        return {};
    return createIndex(Row, Column);
}

QModelIndex DocumentGridModel::parent(const QModelIndex&) const {
    return {};
}

int DocumentGridModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : m_rows;
}

int DocumentGridModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex DocumentGridModel::mapToSource(const QModelIndex& ProxyIndex) const {
    if (!ProxyIndex.isValid() || !sourceModel())
        return {};
    return sourceModel()->index(sourceRow(ProxyIndex.row()), sourceColumn(ProxyIndex.column()));
}

// The reverse of mapToSource(), found by searching: a source column not shown in the grid gives an
// invalid index, and in a sorted grid the search through m_rowOrder takes time in proportion to
// the rows.
QModelIndex DocumentGridModel::mapFromSource(const QModelIndex& SourceIndex) const {
    if (!SourceIndex.isValid())
        return {};
    const auto column =
        std::find(m_sourceColumns.begin(), m_sourceColumns.end(), SourceIndex.column());
    if (column == m_sourceColumns.end())
        return {};
    int row = SourceIndex.row();
    if (m_sortColumn >= 0) {
        const auto position = std::find(m_rowOrder.begin(), m_rowOrder.end(), row);
        if (position == m_rowOrder.end())
            return {};
        row = int(position - m_rowOrder.begin());
    }
    return index(row, int(column - m_sourceColumns.begin()));
}

// Handles alignment first, then the roles special to each kind; kinds that break out of the switch
// end in the plain text at the bottom.
QVariant DocumentGridModel::data(const QModelIndex& Index, int Role) const {
    const DocumentGridColumn* column = Index.isValid() ? Column(Index.column()) : nullptr;
    if (!column)
        return {};
    const int row = Index.row();
    if (Role == Qt::TextAlignmentRole) {
        const QVariant source = sourceValue(row, Index.column(), Role);
        // Takes only the horizontal part from the source: right and top becomes right and
        // vertically centred. Without an answer from the source the cell is left-aligned.
        const int horizontal =
            source.isValid() ? source.toInt() & Qt::AlignHorizontal_Mask : int(Qt::AlignLeft);
        return QVariant::fromValue(Qt::Alignment(horizontal) | Qt::AlignVCenter);
    }
    const QVariant value = sourceValue(row, Index.column(), Qt::EditRole);
    switch (column->Kind) {
    case GridColumnKind::CheckBox:
        // The comparison is exact: "T" is checked; "F", an empty value or "t" is not. No display
        // text is returned, so the box stands alone.
        if (Role == Qt::CheckStateRole)
            return value.toString() == CheckedValue ? Qt::Checked : Qt::Unchecked;
        return Role == Qt::EditRole ? value : QVariant();
    case GridColumnKind::Picture:
        if (Role == Qt::DecorationRole) {
            // Decoded from the field's bytes at each request. Empty or undecodable data leaves the
            // cell blank.
            const QImage image = QImage::fromData(value.toByteArray());
            return image.isNull() ? QVariant() : QVariant(QPixmap::fromImage(image));
        }
        return {};
    case GridColumnKind::Attachment:
        if (value.toString() != CheckedValue)
            return {};
        if (Role == Qt::DecorationRole)
            return m_attachmentImage;
        // The description is the tool tip only: cells show no text.
        return Role == Qt::ToolTipRole ? QVariant(QStringLiteral("Anlage")) : QVariant();
    case GridColumnKind::Type:
        if (Role == Qt::DecorationRole)
            return TypeImage(value.toString());
        break;
    case GridColumnKind::Date:
    case GridColumnKind::Time:
        // Only the displayed text is formatted; the edit role still passes on the source's value.
        if (Role == Qt::DisplayRole) {
            const QDateTime dateTime = dateTimeOf(value);
            if (!dateTime.isValid())
                return sourceValue(row, Index.column(), Role);
            return column->Kind == GridColumnKind::Date
                       ? QLocale().toString(dateTime.date(), QLocale::ShortFormat)
                       : dateTime.time().toString(QStringLiteral("HH:mm:ss"));
        }
        break;
    default:
        break;
    }
    if (Role == Qt::DisplayRole || Role == Qt::EditRole || Role == Qt::ToolTipRole)
        return sourceValue(row, Index.column(), Role == Qt::ToolTipRole ? Qt::DisplayRole : Role);
    return {};
}

// Row numbers count grid positions from 1, so they stay in sequence when the rows are sorted. The
// attachment column shows its picture in place of a caption, which remains as its tool tip.
QVariant DocumentGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Vertical)
        return Role == Qt::DisplayRole ? QVariant(Section + 1) : QVariant();
    const DocumentGridColumn* column = Column(Section);
    if (!column)
        return {};
    const bool attachment = column->Kind == GridColumnKind::Attachment;
    switch (Role) {
    case Qt::DisplayRole:
        return attachment ? QString() : column->Caption;
    case Qt::DecorationRole:
        return attachment ? QVariant(m_attachmentImage) : QVariant();
    case Qt::ToolTipRole:
        return column->Caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

// In-place editing is off: cells are selectable, never editable.
Qt::ItemFlags DocumentGridModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const DocumentGridColumn* column = Column(Index.column());
    // Leaving out the selectable flag keeps picture cells out of the selection.
    if (column && column->Kind != GridColumnKind::Picture)
        result |= Qt::ItemIsSelectable;
    return result;
}

bool DocumentGridModel::canFetchMore(const QModelIndex& Parent) const {
    return sourceModel() && sourceModel()->canFetchMore(mapToSource(Parent));
}

// Rows fetched here reach the grid through the source's rowsInserted signal and
// sourceRowsInserted(), not through this call itself.
void DocumentGridModel::fetchMore(const QModelIndex& Parent) {
    if (sourceModel())
        sourceModel()->fetchMore(mapToSource(Parent));
}

// ---- DocumentGridDelegate

DocumentGridDelegate::DocumentGridDelegate(DocumentGridModel& Model, QObject* Parent)
    : QStyledItemDelegate(Parent)
    , m_model(Model) {}

void DocumentGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
    const DocumentGridColumn* column = m_model.Column(Index.column());
    if (!column || column->Kind != GridColumnKind::Picture) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    // Null for an empty or undecodable picture; the cell is then left unpainted.
    const QPixmap picture = Index.data(Qt::DecorationRole).value<QPixmap>();
    if (picture.isNull())
        return;
    // The view shares one painter among its cells, so the clip set here must be undone. The clip
    // keeps a picture larger than its cell from covering the neighbours.
    Painter->save();
    Painter->setClipRect(Option.rect);
    Painter->drawPixmap(Option.rect.topLeft(), picture);
    Painter->restore();
}

QSize DocumentGridDelegate::sizeHint(const QStyleOptionViewItem& Option,
                                     const QModelIndex& Index) const {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    // A hint of 17 pixels becomes 20, one of 24 stays.
    size.setHeight(std::max(MinimumRowHeight, size.height()));
    return size;
}

// Index must belong to m_model, because only its column number is used to look up the definition.
// Check boxes, pictures and attachments get no editor.
QWidget* DocumentGridDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                            const QModelIndex& Index) const {
    const DocumentGridColumn* column = m_model.Column(Index.column());
    if (!column || column->ReadOnly)
        return nullptr;
    switch (column->Kind) {
    case GridColumnKind::Text: {
        auto* edit = new QLineEdit(Parent);
        if (column->UpperCase)
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const int position = edit->cursorPosition();
                // setText() does not emit textEdited, so this does not call itself again. It does
                // move the cursor to the end, hence the saved position: without it, typing in the
                // middle of a word would jump.
                edit->setText(text.toUpper());
                edit->setCursorPosition(position);
            });
        return edit;
    }
    case GridColumnKind::DropDown:
    case GridColumnKind::Type: {
        auto* box = new QComboBox(Parent);
        // The type list is never editable; a drop-down takes free text unless ListOnly is set.
        box->setEditable(column->Kind == GridColumnKind::DropDown && !column->ListOnly);
        // A DropDownCount of 0 or less still shows one entry.
        box->setMaxVisibleItems(std::max(1, column->DropDownCount));
        if (column->Kind == GridColumnKind::Type)
            for (const QString& name : m_model.TypeNames())
                box->addItem(m_model.TypeImage(name), name);
        else
            box->addItems(column->PickItems);
        return box;
    }
    case GridColumnKind::Date:
        return new QDateEdit(Parent);
    case GridColumnKind::Time:
        return new QTimeEdit(Parent);
    case GridColumnKind::Memo:
        // Left to Qt's standard editor, which it picks by the type of the cell's edit value.
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    default:
        return nullptr;
    }
}
