/*
 * Presents the records of a source model as grid columns of its own choice and order, finding each
 * column's value through the field name in the source's header. DocumentGridModel turns the raw
 * value into text, check state, icon or picture by the column's kind; DocumentGridDelegate paints
 * pictures and creates the editors. An edit runs the other way: the delegate's setModelData calls
 * the model's setData, which hands the value to the cell writer. The model keeps its own row
 * count, which changes only between begin and end calls, so that views never see rows that were
 * not announced. Columns and source may be set in either order, since both steps rebuild the field
 * mapping.
 */
#include "mainwindow/grid/DocumentGrid.h"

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

QDateTime dateTimeOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    // A time alone makes no valid QDateTime, so it gets a fixed day; the Time column reads back
    // only the time part.
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid() && value.typeId() == QMetaType::QString)
        dateTime = QDateTime::fromString(value.toString(), Qt::ISODate);
    return dateTime;
}

} // namespace

// The field name decides before the style and regardless of case: "ApplName" with style 0 is a
// Type column, not Text. A style without a case, such as 7 or 12, gives no kind, so the caller
// must test the result.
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
        // Style 5 means a check box, except for USERNAME, whose values have to show as text.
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

// Kinds not listed have no entry, among them Type, Attachment, CheckBox and Picture; a kind added
// later has none either until it is listed here.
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

void DocumentGridModel::setSourceModel(QAbstractItemModel* Source) {
    // Must run before the base class call, after which sourceModel() is already the new source and
    // the old one's signals would keep arriving.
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
    // Mapping and row count are renewed inside the reset, so that views asking again after
    // endResetModel() find both matching the new source.
    readFieldColumns();
    m_rows = Source ? Source->rowCount() : 0;
    endResetModel();
}

// A full reset, unlike a new search, because the columns themselves change. Pointers obtained from
// Column() earlier point into the old vector and must not be used afterwards.
void DocumentGridModel::SetColumns(std::vector<DocumentGridColumn> Columns) {
    beginResetModel();
    m_columns = std::move(Columns);
    readFieldColumns();
    endResetModel();
}

// The columns go first; without an APPLNAME column, clearing the images then finds no cells to
// repaint.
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

int DocumentGridModel::ColumnOfName(const QString& Name) const {
    for (size_t column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(column);
    return -1;
}

// The pointer refers into m_columns and holds only until the columns are set again; a number out
// of range gives null, which callers use as their range check.
const DocumentGridColumn* DocumentGridModel::Column(int Column) const {
    return Column >= 0 && Column < int(m_columns.size()) ? &m_columns[size_t(Column)] : nullptr;
}

// No change signal is needed: the delegate reads the list each time it creates an editor. An
// editor already open keeps its old entries.
void DocumentGridModel::SetPickItems(int Column, const QStringList& Items) {
    if (Column >= 0 && Column < int(m_columns.size()))
        m_columns[size_t(Column)].PickItems = Items;
}

void DocumentGridModel::SetTypeImages(const QStringList& Names, const QList<QIcon>& Images) {
    m_typeNames = Names;
    m_typeImages.clear();
    // Stops at the shorter list. With three names and two images the third name stays known but
    // has no icon.
    for (qsizetype i = 0; i < Names.size() && i < Images.size(); ++i)
        m_typeImages.insert(Names.at(i), Images.at(i));
    const int column = ColumnOfField(QStringLiteral("APPLNAME"));
    // The icons are not part of the source's data, so the source reports no change; the Type
    // column has to be announced here for the views to repaint it.
    if (column >= 0 && m_rows > 0)
        Q_EMIT dataChanged(index(0, column), index(m_rows - 1, column));
}

void DocumentGridModel::ClearTypeImages() {
    SetTypeImages({}, {});
}

QIcon DocumentGridModel::TypeImage(const QString& Name) const {
    return m_typeImages.value(Name);
}

void DocumentGridModel::SetAlignment(int Column, Qt::Alignment Alignment) {
    if (Column < 0 || Column >= int(m_columns.size()))
        return;
    // Only the horizontal part is kept; data() adds the vertical centring itself.
    m_columns[size_t(Column)].Alignment = Alignment & Qt::AlignHorizontal_Mask;
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, Column), index(m_rows - 1, Column), {Qt::TextAlignmentRole});
}

// The column's own alignment wins, then that of the source's first row, then left. Without rows
// there is nothing to ask, so an unset column counts as left-aligned.
Qt::Alignment DocumentGridModel::AlignmentOf(int Column) const {
    // The parameter hides the method of the same name, hence the explicit this.
    const DocumentGridColumn* column = this->Column(Column);
    if (!column)
        return Qt::AlignLeft;
    if (column->Alignment)
        return *column->Alignment;
    const QVariant source = sourceValue(-1, Column, Qt::TextAlignmentRole);
    return source.isValid() ? Qt::Alignment(source.toInt() & Qt::AlignHorizontal_Mask)
                            : Qt::Alignment(Qt::AlignLeft);
}

// Switching on reads the remaining rows at once; switching off keeps the rows already read and
// takes effect with the next search.
void DocumentGridModel::SetLoadAll(bool LoadAll) {
    m_loadAll = LoadAll;
    if (LoadAll)
        fetchAll();
}

void DocumentGridModel::SetEditable(bool Editable) {
    m_editable = Editable;
}

// Field names are the source's header texts; a new search may change the order.
void DocumentGridModel::readFieldColumns() {
    QHash<QString, int> fields;
    // Names are compared in upper case. If two source columns carry the same name, the later one
    // replaces the earlier in the hash.
    if (const QAbstractItemModel* source = sourceModel())
        for (int column = 0; column < source->columnCount(); ++column)
            fields.insert(source->headerData(column, Qt::Horizontal).toString().toUpper(), column);
    // Runs parallel to m_columns, one entry per grid column. A field the source lacks gets -1, and
    // its cells stay empty instead of showing another field.
    m_sourceColumns.clear();
    for (const DocumentGridColumn& column : m_columns)
        m_sourceColumns.push_back(fields.value(column.FieldName.toUpper(), -1));
}

// A new search resets the source. The grid takes it as all rows going and the
// new ones coming, so that the header keeps its order, widths and hidden
// columns.
void DocumentGridModel::sourceAboutToBeReset() {
    if (m_rows == 0)
        return;
    // The source still holds its old rows at this moment, so views may read the cells while the
    // removal is announced. Afterwards the count is 0, which sourceReset() relies on when it
    // inserts from row 0.
    beginRemoveRows({}, 0, m_rows - 1);
    m_rows = 0;
    endRemoveRows();
}

void DocumentGridModel::sourceReset() {
    // Comes before any insertion, since views read the new cells as soon as the rows are
    // announced.
    readFieldColumns();
    if (m_loadAll) {
        fetchAll(); // inserts the rows
        return;
    }
    const int rows = sourceModel()->rowCount();
    if (rows > 0) {
        beginInsertRows({}, 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void DocumentGridModel::sourceRowsInserted(const QModelIndex& Parent, int First, int Last) {
    // While fetchAll() runs, the single batches are passed over; it announces them together at the
    // end.
    if (Parent.isValid() || m_fetchingAll)
        return;
    beginInsertRows({}, First, Last);
    m_rows = sourceModel()->rowCount();
    endInsertRows();
}

void DocumentGridModel::sourceDataChanged(const QModelIndex& TopLeft,
                                          const QModelIndex& BottomRight) {
    // Without rows or columns the corner indexes below would be invalid.
    if (m_columns.empty() || m_rows == 0)
        return;
    // The range is widened to whole rows: the grid's order differs from the source's, so
    // neighbouring source columns need not be neighbours here.
    Q_EMIT dataChanged(index(TopLeft.row(), 0), index(BottomRight.row(), columnCount() - 1));
}

// The rows read come as one insertion, so that the views and the grouping
// above take them in one pass.
void DocumentGridModel::fetchAll() {
    QAbstractItemModel* source = sourceModel();
    if (!source || m_fetchingAll)
        return;
    // Makes sourceRowsInserted() ignore the batches and keeps a nested call from starting a second
    // loop.
    m_fetchingAll = true;
    while (source->canFetchMore({}))
        source->fetchMore({});
    m_fetchingAll = false;
    const int rows = source->rowCount();
    // m_rows still holds the count announced so far. With 256 rows shown and 1000 read, rows 256
    // to 999 are inserted; after a reset it is 0 and all rows come as new.
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

int DocumentGridModel::sourceColumn(int Column) const {
    return Column >= 0 && Column < int(m_sourceColumns.size()) ? m_sourceColumns[size_t(Column)]
                                                               : -1;
}

// Row -1: the alignment the source gives the column's values (numbers right).
QVariant DocumentGridModel::sourceValue(int Row, int Column, int Role) const {
    const int column = sourceColumn(Column);
    if (!sourceModel() || column < 0)
        return {};
    if (Row < 0)
        return sourceModel()->rowCount() > 0 ? sourceModel()->index(0, column).data(Role)
                                             : QVariant();
    return sourceModel()->index(Row, column).data(Role);
}

QModelIndex DocumentGridModel::index(int Row, int Column, const QModelIndex& Parent) const {
    // Checked against m_rows, not the source's count, which can already be larger while rows are
    // being fetched.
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
    // A column without a source field maps to -1, for which the source returns an invalid index.
    return sourceModel()->index(ProxyIndex.row(), sourceColumn(ProxyIndex.column()));
}

QModelIndex DocumentGridModel::mapFromSource(const QModelIndex& SourceIndex) const {
    if (!SourceIndex.isValid())
        return {};
    // If two grid columns show the same field, the first is found. Source columns the grid does
    // not show give an invalid index.
    const auto column =
        std::find(m_sourceColumns.begin(), m_sourceColumns.end(), SourceIndex.column());
    if (column == m_sourceColumns.end())
        return {};
    return index(SourceIndex.row(), int(column - m_sourceColumns.begin()));
}

QVariant DocumentGridModel::data(const QModelIndex& Index, int Role) const {
    const DocumentGridColumn* column = Index.isValid() ? Column(Index.column()) : nullptr;
    if (!column)
        return {};
    const int row = Index.row();
    // Handled ahead of the kinds, so it applies to each of them: the column's own setting, then
    // the source's for this very row, then left.
    if (Role == Qt::TextAlignmentRole) {
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (column->Alignment) {
            horizontal = *column->Alignment;
        } else if (const QVariant source = sourceValue(row, Index.column(), Role);
                   source.isValid()) {
            horizontal = Qt::Alignment(source.toInt() & Qt::AlignHorizontal_Mask);
        }
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    // Plain columns show the source's own texts: one read of the role asked.
    const bool plain = column->Kind == GridColumnKind::Text ||
                       column->Kind == GridColumnKind::DropDown ||
                       column->Kind == GridColumnKind::Memo;
    // Returns before the general read below, which would cost these columns a second access to the
    // source per call.
    if (plain) {
        if (Role == Qt::DisplayRole || Role == Qt::EditRole || Role == Qt::ToolTipRole)
            return sourceValue(row, Index.column(),
                               Role == Qt::ToolTipRole ? Qt::DisplayRole : Role);
        return {};
    }
    const QVariant value = sourceValue(row, Index.column(), Qt::EditRole);
    switch (column->Kind) {
    case GridColumnKind::CheckBox:
        // Only "T" counts as checked; "F", an empty value and other texts show as unchecked. The
        // display role stays empty, so no letter appears beside the box.
        if (Role == Qt::CheckStateRole)
            return value.toString() == CheckedValue ? Qt::Checked : Qt::Unchecked;
        return Role == Qt::EditRole ? value : QVariant();
    case GridColumnKind::Picture:
        if (Role == Qt::DecorationRole) {
            // The picture is decoded from the record's bytes on each request; bytes that form no
            // readable image leave the cell empty.
            const QImage image = QImage::fromData(value.toByteArray());
            return image.isNull() ? QVariant() : QVariant(QPixmap::fromImage(image));
        }
        return {};
    case GridColumnKind::Attachment:
        // Without the flag the cell is empty in every role, the edit role included.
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
        if (Role == Qt::DisplayRole) {
            const QDateTime dateTime = dateTimeOf(value);
            // A value that is no date or time falls back to the source's own text, so it stays
            // visible instead of turning blank.
            if (!dateTime.isValid())
                return sourceValue(row, Index.column(), Role);
            // Dates follow the user's locale, while times have the fixed form 14:05:09.
            return column->Kind == GridColumnKind::Date
                       ? QLocale().toString(dateTime.date(), QLocale::ShortFormat)
                       : dateTime.time().toString(QStringLiteral("HH:mm:ss"));
        }
        break;
    default:
        break;
    }
    if (Role == Qt::EditRole)
        return value;
    // Reached by Type, Date and Time. The tool tip of a date or time therefore shows the source's
    // text, not the formatted one.
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
        return sourceValue(row, Index.column(), Qt::DisplayRole);
    return {};
}

QVariant DocumentGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Vertical)
        return Role == Qt::DisplayRole ? QVariant(Section + 1) : QVariant();
    const DocumentGridColumn* column = Column(Section);
    if (!column)
        return {};
    // The attachment column shows its icon in place of the caption, which remains readable as the
    // tool tip.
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

// Cells are editable only while in-place editing is on, and never those of
// read-only columns.
Qt::ItemFlags DocumentGridModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const DocumentGridColumn* column = Column(Index.column());
    if (column && column->Kind != GridColumnKind::Picture)
        result |= Qt::ItemIsSelectable;
    if (column && m_editable && !column->ReadOnly) {
        // Check boxes get no editor: the delegate's base class toggles them on a click and calls
        // setData() with the check state role.
        if (column->Kind == GridColumnKind::CheckBox)
            result |= Qt::ItemIsUserCheckable;
        else if (column->Kind != GridColumnKind::Picture &&
                 column->Kind != GridColumnKind::Attachment)
            result |= Qt::ItemIsEditable;
    }
    return result;
}

// The writer puts the value into the record; the query's change then reaches
// the view through the source.
bool DocumentGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    const DocumentGridColumn* column = Index.isValid() ? Column(Index.column()) : nullptr;
    // Asked again although flags() already withholds editing, because setData() can be called
    // directly. Without a writer there is nowhere to store the value.
    if (!column || !m_editable || column->ReadOnly || !m_cellWriter)
        return false;
    QVariant value = Value;
    // The check state becomes the archive's flag, "T" or "F", so that it can be compared and
    // stored like other values.
    if (Role == Qt::CheckStateRole && column->Kind == GridColumnKind::CheckBox)
        value = Value.toInt() == Qt::Checked ? CheckedValue : QStringLiteral("F");
    else if (Role != Qt::EditRole)
        return false;
    // An unchanged value counts as success without a write, so leaving an editor untouched does
    // not alter the record.
    if (value == sourceValue(Index.row(), Index.column(), Qt::EditRole))
        return true;
    return m_cellWriter(Index.row(), column->FieldName, value);
}

bool DocumentGridModel::canFetchMore(const QModelIndex& Parent) const {
    return sourceModel() && sourceModel()->canFetchMore(mapToSource(Parent));
}

void DocumentGridModel::fetchMore(const QModelIndex& Parent) {
    // The source announces the rows it reads through rowsInserted, and sourceRowsInserted() passes
    // them on; nothing is counted here.
    if (sourceModel())
        sourceModel()->fetchMore(mapToSource(Parent));
}

// ---- DocumentGridDelegate

DocumentGridDelegate::DocumentGridDelegate(DocumentGridModel& Model, QObject* Parent)
    : QStyledItemDelegate(Parent)
    , m_model(Model) {}

void DocumentGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
    const DocumentGridColumn* column = columnOf(Index);
    if (!column || column->Kind != GridColumnKind::Picture) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    const QPixmap picture = Index.data(Qt::DecorationRole).value<QPixmap>();
    if (picture.isNull())
        return;
    // Drawn in its original size from the top left corner. The clip keeps a larger picture out of
    // neighbouring cells, and restore() lifts it for the cells painted next.
    Painter->save();
    Painter->setClipRect(Option.rect);
    Painter->drawPixmap(Option.rect.topLeft(), picture);
    Painter->restore();
}

QSize DocumentGridDelegate::sizeHint(const QStyleOptionViewItem& Option,
                                     const QModelIndex& Index) const {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    size.setHeight(std::max(DocumentGridRowHeight, size.height()));
    return size;
}

// Only the column number is used, so an index from a model laid above this one works as long as
// that model keeps the column numbers.
const DocumentGridColumn* DocumentGridDelegate::columnOf(const QModelIndex& Index) const {
    return Index.isValid() ? m_model.Column(Index.column()) : nullptr;
}

QWidget* DocumentGridDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                            const QModelIndex& Index) const {
    const DocumentGridColumn* column = columnOf(Index);
    if (!column || column->ReadOnly)
        return nullptr;
    // A gate that refuses stops the edit before an editor exists; with no gate set, editing goes
    // ahead.
    if (m_editGate && !m_editGate())
        return nullptr;
    switch (column->Kind) {
    case GridColumnKind::Text: {
        auto* edit = new QLineEdit(Parent);
        if (column->UpperCase)
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                // setText() moves the cursor to the end, so its place is restored: typing "b"
                // inside "AC" gives "ABC" with the cursor still behind the B. textEdited reports
                // only the user's input, so setText() does not call this again.
                const int position = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(position);
            });
        return edit;
    }
    case GridColumnKind::DropDown:
    case GridColumnKind::Type: {
        auto* box = new QComboBox(Parent);
        // Types can only be chosen from the list; a drop-down column also takes typed text unless
        // it is marked ListOnly.
        box->setEditable(column->Kind == GridColumnKind::DropDown && !column->ListOnly);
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
        // The base class picks the editor by the type of the cell's edit value.
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    default:
        return nullptr;
    }
}

// Combo boxes give their text (a typed entry included), date and time editors
// their value; a text editor's empty text is no value.
void DocumentGridDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model,
                                        const QModelIndex& Index) const {
    QVariant value;
    if (const auto* box = qobject_cast<QComboBox*>(Editor))
        value = box->currentText();
    else if (const auto* time = qobject_cast<QTimeEdit*>(Editor))
        value = time->time();
    else if (const auto* date = qobject_cast<QDateEdit*>(Editor))
        value = date->date();
    else if (const auto* edit = qobject_cast<QLineEdit*>(Editor))
        value = edit->text();
    else {
        // Editors of other classes, which the base class may create for a Memo value, are read by
        // the base class too.
        QStyledItemDelegate::setModelData(Editor, Model, Index);
        return;
    }
    // Applies to combo boxes as well, so clearing a cell passes on an invalid QVariant instead of
    // an empty string.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        value = QVariant();
    Model->setData(Index, value, Qt::EditRole);
}
