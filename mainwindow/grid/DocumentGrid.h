#pragma once

#include <QAbstractProxyModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

// The document grid's columns: a proxy over the document query's table model
// (platform/data/DataSetModel) that shows one column per visible field
// definition, in the kind its edit style asks for. Columns name their field, so
// a new search (another field order) keeps them. See docs/main-window.md,
// "The document grid".

// The grid's rows are at least this high.
inline constexpr int DocumentGridRowHeight = 20;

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
    // Set from the header menu; none: numbers right, everything else left.
    std::optional<Qt::Alignment> Alignment;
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
    // -1 when no column has the name (names without case).
    int ColumnOfName(const QString& Name) const;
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

    // The column's horizontal alignment (Qt::AlignLeft, AlignRight or AlignHCenter).
    void SetAlignment(int Column, Qt::Alignment Alignment);
    Qt::Alignment AlignmentOf(int Column) const;

    // With LoadAll every record is read (the grouping model above sorts and
    // groups them); without it rows come as the view scrolls.
    void SetLoadAll(bool LoadAll);
    bool LoadAll() const { return m_loadAll; }

    // ---- Editing in place
    // Cells are editable only while editing is switched on; the writer gets
    // the query row, the field and the new value and answers whether the
    // record took it (it reports refusals itself).
    using CellWriter =
        std::function<bool(int QueryRow, const QString& FieldName, const QVariant& Value)>;
    void SetCellWriter(CellWriter Writer) { m_cellWriter = std::move(Writer); }
    void SetEditable(bool Editable);
    bool Editable() const { return m_editable; }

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
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    QModelIndex mapToSource(const QModelIndex& ProxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& SourceIndex) const override;

private:
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsInserted(const QModelIndex& Parent, int First, int Last);
    void sourceDataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight);
    void readFieldColumns();
    void fetchAll();
    int sourceColumn(int Column) const;
    QVariant sourceValue(int Row, int Column, int Role) const;

    std::vector<DocumentGridColumn> m_columns;
    std::vector<int> m_sourceColumns; // per column, -1 when the query lacks the field
    QStringList m_typeNames;
    QHash<QString, QIcon> m_typeImages;
    QIcon m_attachmentImage;
    bool m_loadAll = false;
    bool m_fetchingAll = false;
    bool m_editable = false;
    CellWriter m_cellWriter;
    int m_rows = 0;
};

// Paints and edits the cells by their column's kind: pictures at their own
// size without selection shading, and the editors of the kinds (text with
// upper case, drop-down lists, dates, times). Read-only columns get no editor,
// nor does a cell the gate refuses (it tells the user why).
class DocumentGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DocumentGridDelegate(DocumentGridModel& Model, QObject* Parent = nullptr);

    // Asked before a cell goes into editing.
    void SetEditGate(std::function<bool()> Gate) { m_editGate = std::move(Gate); }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    // Rows are at least 20 pixels high.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

    void setModelData(QWidget* Editor, QAbstractItemModel* Model,
                      const QModelIndex& Index) const override;

private:
    // Columns of the delegate's own model behind the view's model.
    const DocumentGridColumn* columnOf(const QModelIndex& Index) const;

    DocumentGridModel& m_model;
    std::function<bool()> m_editGate;
};
