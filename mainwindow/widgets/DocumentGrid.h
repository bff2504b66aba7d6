#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

// The document grid's columns: a proxy over the document query's table model
// (platform/data/DataSetModel) that shows one column per visible field
// definition, in the kind its edit style asks for. Columns name their field, so
// a new search (another field order) keeps them. See docs/main-window.md,
// "The document grid".

enum class GridColumnKind {
    Text,
    DropDown,
    CheckBox, // checked "T", unchecked "F"
    Memo,
    Date,
    Time,
    Picture,    // not stretched, read-only, without selection shading
    Type,       // APPLNAME: the document type's picture and name
    Attachment, // MAILATTACHICO: the attachment picture for "T"
};

// The column kind of a field by its edit style; none for styles 7, 12 and
// those above 13. APPLNAME and MAILATTACHICO have their own kinds whatever
// their style; USERNAME of style 5 is a text column.
std::optional<GridColumnKind> GridColumnKindOf(const QString& FieldName, int EditStyle);
// Whether the kind's columns have an entry in the menu "Suche nach Feldern".
bool HasSearchMenuEntry(GridColumnKind Kind);

struct DocumentGridColumn {
    QString Name; // "DocGridCol_" + field name
    QString FieldName;
    QString Caption;
    GridColumnKind Kind = GridColumnKind::Text;
    bool ReadOnly = false;
    bool UpperCase = false; // input converted to upper case
    bool ListOnly = false;  // drop-down: only entries of the list
    QStringList PickItems;
    int DropDownCount = 8;
};

class DocumentGridModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit DocumentGridModel(QObject* Parent = nullptr);

    void setSourceModel(QAbstractItemModel* Source) override;

    // ---- Columns
    void SetColumns(std::vector<DocumentGridColumn> Columns);
    void ClearColumns();
    const std::vector<DocumentGridColumn>& Columns() const { return m_columns; }
    // -1 when the grid has no column for the field (names without case).
    int ColumnOfField(const QString& FieldName) const;
    const DocumentGridColumn* Column(int Column) const;
    // The drop-down items of a field's column (UpdatePickListControls).
    void SetPickItems(int Column, const QStringList& Items);

    // ---- The type column's pictures and names (ImageListAppl)
    void SetTypeImages(const QStringList& Names, const QList<QIcon>& Images);
    void ClearTypeImages();
    const QStringList& TypeNames() const { return m_typeNames; }
    QIcon TypeImage(const QString& Name) const;

    // The attachment picture of the header and of "T" cells.
    void SetAttachmentImage(const QIcon& Image) { m_attachmentImage = Image; }

    // With LoadAll every record is read and the rows sort by sort(); without
    // it rows come as the view scrolls and stay in the query's order.
    void SetLoadAll(bool LoadAll);
    bool LoadAll() const { return m_loadAll; }
    int SortColumn() const { return m_sortColumn; }

    // ---- QAbstractItemModel
    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool canFetchMore(const QModelIndex& Parent) const override;
    void fetchMore(const QModelIndex& Parent) override;
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;
    QModelIndex mapToSource(const QModelIndex& ProxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& SourceIndex) const override;

private:
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsInserted(const QModelIndex& Parent, int First, int Last);
    void sourceDataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight);
    void readFieldColumns();
    void fetchAll();
    void sortRows();
    void orderRows();
    int sourceRow(int Row) const;
    int sourceColumn(int Column) const;
    QVariant sourceValue(int Row, int Column, int Role) const;

    std::vector<DocumentGridColumn> m_columns;
    std::vector<int> m_sourceColumns; // per column, -1 when the query lacks the field
    std::vector<int> m_rowOrder;      // sorted rows; empty while unsorted
    QStringList m_typeNames;
    QHash<QString, QIcon> m_typeImages;
    QIcon m_attachmentImage;
    bool m_loadAll = false;
    bool m_fetchingAll = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_rows = 0;
};

// Paints and edits the cells by their column's kind: pictures at their own
// size without selection shading, and the editors of the kinds (text with
// upper case, drop-down lists, dates, times). Read-only columns get no editor.
class DocumentGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DocumentGridDelegate(DocumentGridModel& Model, QObject* Parent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    // Rows are at least 20 pixels high.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    DocumentGridModel& m_model;
};
