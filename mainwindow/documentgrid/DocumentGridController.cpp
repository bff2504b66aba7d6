// The document grid: its view and models, its columns by the archive's field
// definitions, the type pictures, the stored layout, the selection and the
// focused document. The grid's views and menus are in DocumentGridViews.cpp.

#include "mainwindow/documentgrid/DocumentGridController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/documentgrid/GridHelpContext.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/DocumentGridHeader.h"
#include "mainwindow/grid/GridFooter.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/grid/GridLayoutText.h"
#include "mainwindow/grid/GridView.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The rows of Rows that show a document for the first time: a query that
// joins may show one document in several rows. The documents met are marked
// in a bit per DOCID, which keeps selecting a million rows quick; numbers
// beyond that table fall back to a hash.
QList<int> firstRowOfEachDocument(const VxDataSet& Query, int DocIDField, const QList<int>& Rows) {
    // 2^26 is 67,108,864 numbers. At one bit each, the table takes at most 8 MB.
    constexpr int BitTableLimit = 1 << 26;
    // Read in the order the rows are held, which is far quicker than the
    // grid's order once it is sorted.
    std::vector<char> wanted(std::size_t(Query.fetchedRowCount()), 0);
    // The row numbers index this table unchecked, so the caller has to drop rows below 0 or beyond
    // the fetched ones first.
    for (const int row : Rows)
        wanted[std::size_t(row)] = 1;
    std::vector<int> idOfRow(wanted.size(), 0);
    int highest = 0;
    for (std::size_t row = 0; row < wanted.size(); ++row) {
        if (!wanted[row])
            continue;
        // The DOCID of each wanted row is read once and kept, so the second pass does not touch
        // the query again.
        idOfRow[row] = Query.valueAt(int(row), DocIDField).toInt();
        highest = std::max(highest, idOfRow[row]);
    }
    // Sized by the highest number met: a highest DOCID of 500 gives 501 bits, for 0 to 500. The
    // limit caps the table, and the range test below sends larger and negative numbers to the
    // hash.
    std::vector<bool> seenBits(std::size_t(std::min(highest, BitTableLimit - 1)) + 1);
    QSet<int> seenOthers;
    QList<int> first;
    first.reserve(Rows.size());
    // This pass follows the order of Rows, so the result keeps the caller's order. Rows 4, 2, 7
    // with the documents 10, 11, 10 give 4, 2.
    for (qsizetype i = 0; i < Rows.size(); ++i) {
        const int id = idOfRow[std::size_t(Rows[i])];
        if (id >= 0 && id < BitTableLimit) {
            if (seenBits[std::size_t(id)])
                continue;
            seenBits[std::size_t(id)] = true;
        } else {
            if (seenOthers.contains(id))
                continue;
            seenOthers.insert(id);
        }
        first.append(Rows[i]);
    }
    return first;
}

// Picture 19 of the document images: the attachment, also in the header.
constexpr int AttachmentImageIndex = 19;
// A type without a loadable picture shows the first document image.
constexpr int DefaultTypeImageIndex = 0;

// One key for all archives: LoadGridLayout reads the layout from it and SaveGridLayout writes it
// there.
QString gridLayoutKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormMain.DBGridDoc");
}

QString defaultGridLayoutFile() {
    return program().ProgramDir + QStringLiteral("default.grd");
}

// Gives an empty icon when the program's images are not set up, so callers need no check of their
// own.
QIcon docImage(int index) {
    const TDModImages* images = programWidgets().DModImages;
    return images && images->DocImages ? images->DocImages->icon(index) : QIcon();
}

// Turns the type table's controls off and puts its current type back however
// the walk ends.
class ApplWalkGuard {
public:
    // The bookmark is taken before the walk moves the cursor, and the destructor goes back to it.
    explicit ApplWalkGuard(VxDataSet& appl)
        : m_appl(appl)
        , m_current(appl.GetBookmark()) {
        m_appl.DisableControls();
    }
    ~ApplWalkGuard() {
        // An exception leaving a destructor would end the program, so a failed return to the old
        // type is just logged.
        try {
            // The table may have been closed, or the row may be gone, by the time the walk ends.
            if (m_appl.Active() && m_appl.BookmarkValid(m_current))
                m_appl.GotoBookmark(m_current);
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.ReloadTypeImages: ") + error.message());
        }
        // Outside the try block, so the controls come back on even when the cursor could not be
        // restored. Each DisableControls needs its EnableControls.
        m_appl.EnableControls();
    }
    // A copy would switch the controls on a second time.
    ApplWalkGuard(const ApplWalkGuard&) = delete;
    ApplWalkGuard& operator=(const ApplWalkGuard&) = delete;

private:
    VxDataSet& m_appl;
    VxDataSet::TBookmark m_current;
};

} // namespace

// The window is the QObject parent and deletes the controller with it. The other references are
// merely kept, so the session, the actions and the status display must outlive the controller.
DocumentGridController::DocumentGridController(QWidget& Window, ArchiveSession& Session,
                                               ActionRegistry& Actions, StatusDisplay& Status)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_status(Status) {
    setObjectName(QStringLiteral("DocumentGridController"));
    // First of all, as the calls below connect to the grid, the grouping and the group panel that
    // it makes.
    m_view = createView();
    connectGridViews();
    // A reset gets its own handler because the selection model then empties itself without sending
    // selectionChanged.
    connect(m_grouping, &QAbstractItemModel::modelReset, this,
            &DocumentGridController::gridRowsReset);
    installWhatsThis();
}

DocumentGridController::~DocumentGridController() = default;

// The grid's view: the group panel, the grid and its summary footer. The
// grid shows the query through the columns' model and the grouping above it.
QWidget* DocumentGridController::createView() {
    auto* view = new QWidget(&m_window);
    view->setObjectName(QStringLiteral("PanelGridView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groupPanel = new GridGroupPanel(view);
    m_groupPanel->setObjectName(QStringLiteral("GridGroupPanel"));
    m_groupPanel->hide();
    layout->addWidget(m_groupPanel);

    m_grid = new GroupingTreeView(view);
    m_grid->setObjectName(QStringLiteral("DBGridDoc"));
    m_grid->setHeader(new DocumentGridHeader(m_grid));
    m_grid->setExpandsOnDoubleClick(true);
    // Three models are stacked: the query's rows, the archive's columns over them, and the
    // grouping on top, which is what the grid shows. A grid row is therefore not a query row; the
    // code translates through SourceRowOf and IndexOfSourceRow of the grouping.
    m_gridModel = new DataSetModel(m_session.Archive().QueryDoc(), m_grid);
    m_gridColumns = new DocumentGridModel(m_grid);
    m_gridColumns->setObjectName(QStringLiteral("DocumentGridModel"));
    m_gridColumns->setSourceModel(m_gridModel);
    m_grouping = new GroupingProxyModel(m_grid);
    m_grouping->setObjectName(QStringLiteral("GroupingProxyModel"));
    m_grouping->setSourceModel(m_gridColumns);
    m_grid->setModel(m_grouping);
    SetUpGridView(*m_grid, *m_grouping);
    auto* delegate = new DocumentGridDelegate(*m_gridColumns, m_grid);
    // Asked at the time of editing, so the answer follows the state of the program and not the
    // state when the view was built.
    delegate->SetEditGate([this] { return DBGridDocCanEdit(); });
    m_grid->setItemDelegate(delegate);
    // The columns' model does not write to the query itself; an edited cell comes back to the
    // controller.
    m_gridColumns->SetCellWriter([this](int row, const QString& field, const QVariant& value) {
        return writeGridCell(row, field, value);
    });
    setHint(m_grid, QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument"));
    layout->addWidget(m_grid, 1);

    // Built on the grid's header, so the header must have been set before. It stays hidden until
    // there are sums to show.
    m_footer = new GridFooter(*m_grid->header(), view);
    m_footer->setObjectName(QStringLiteral("GridFooter"));
    m_footer->hide();
    layout->addWidget(m_footer);
    return view;
}

// ---- Columns

void DocumentGridController::BuildGridColumns() {
    // The search menu entries are collected anew along with the columns. Without this a second
    // opening would add them twice.
    m_searchFieldItems.clear();
    // Grouping and sorting name columns by number and would point to the wrong ones once the
    // columns are replaced.
    resetGridViews();
    TVxArchive& archive = m_session.Archive();
    VxDataSet* query = archive.QueryDoc();
    TVxDBFields* fields = archive.DBFields();
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    std::vector<DocumentGridColumn> columns;
    bool invalidStyleReported = false;

    // Without an open query or field definitions the list is empty, and the grid ends up without
    // columns instead of failing.
    const QList<VxField*> queryFields =
        query && query->Active() && fields ? query->Fields() : QList<VxField*>();
    for (const VxField* field : queryFields) {
        const QString name = field->FieldName().toUpper();
        const TVxDBField* definition = fields->FindField(name);
        if (!definition) {
            // A field the archive does not define is logged and gets a plain, visible definition
            // that is not in the search menu. This pass makes no column for it.
            WriteErrorLog(QStringLiteral("Error: Datafield \"%1\" has no fielddefinition, create "
                                         "default definition")
                              .arg(name));
            VxDBFieldRow row;
            row.FieldName = name;
            row.Caption = name;
            row.Visible = true;
            row.AllowEmpty = true;
            row.ShowInSearchMenu = false;
            row.DbEditTabSh = 6;
            row.EditStyle = esEdit;
            row.GlobalList = false;
            fields->AddField(row, nullptr);
            continue;
        }
        if (!definition->Visible)
            continue;
        // No kind means that the edit style has no column in the grid. Styles beyond esFileList
        // are reported as invalid, the others are passed over silently.
        const std::optional<GridColumnKind> kind = GridColumnKindOf(name, definition->EditStyle);
        if (!kind) {
            // One box per opening, however many fields carry such a style.
            if (definition->EditStyle > esFileList && !invalidStyleReported) {
                invalidStyleReported = true;
                ReportError(QStringLiteral("Invalide EditStyle in field definition"));
            }
            continue;
        }

        DocumentGridColumn column;
        column.Name = QStringLiteral("DocGridCol_") + name;
        column.FieldName = name;
        column.Caption = definition->GetCaption();
        column.Kind = *kind;
        column.DropDownCount = config->DropDownCount;
        const bool readOnlyField = IsReadOnlyDocField(name);
        switch (*kind) {
        case GridColumnKind::Text:
        case GridColumnKind::DropDown:
            if (name == u"DOCNO") {
                // For the document number the setting decides alone; neither the list of read-only
                // fields nor the developer mode counts here.
                column.ReadOnly = !config->AllowEditDocNumber;
                column.UpperCase = config->NoUppercase;
            } else {
                // Developer mode opens read-only fields for text and drop-down columns. Date and
                // time columns below stay closed even then.
                column.ReadOnly = readOnlyField && !program().DeveloperModeActive;
            }
            if (*kind == GridColumnKind::DropDown) {
                column.PickItems = definition->PickItems;
                // With these two styles the user may pick from the list but not type a value of
                // his own.
                column.ListOnly = definition->EditStyle == esComboListOnly ||
                                  definition->EditStyle == esTreeComboOnly;
            }
            break;
        case GridColumnKind::Date:
        case GridColumnKind::Time:
            column.ReadOnly = readOnlyField;
            break;
        case GridColumnKind::Picture:
        case GridColumnKind::Attachment:
            column.ReadOnly = true;
            break;
        // The remaining kinds keep the defaults of DocumentGridColumn.
        default:
            break;
        }
        // Taken before the move below, which leaves the column's texts unspecified.
        if (HasSearchMenuEntry(*kind) && definition->ShowInSearchMenu)
            m_searchFieldItems.append({column.Caption + QStringLiteral("..."), name});
        columns.push_back(std::move(column));
    }

    m_gridColumns->SetAttachmentImage(docImage(AttachmentImageIndex));
    // The columns have to be in place before ReloadTypeImages, which does nothing as long as there
    // is no APPLNAME column.
    m_gridColumns->SetColumns(std::move(columns));
    ReloadTypeImages();
}

// Grouping, sorting and sums name columns by number: they end with the columns.
void DocumentGridController::ClearGridColumns() {
    resetGridViews();
    m_gridColumns->ClearColumns();
}

void DocumentGridController::resetGridViews() {
    // Brings the grid back to a plain list: no groups, sort order, counts or sums. groupingChanged
    // comes last, when all of this is settled.
    m_grouping->SetGroupColumns({});
    m_grouping->ClearSorting();
    m_grouping->SetCountGroups(false);
    for (const int column : m_grouping->SumColumns())
        m_grouping->SetColumnSum(column, false);
    m_footer->hide();
    groupingChanged();
}

void DocumentGridController::ReloadTypeImages() {
    // The pictures belong to the APPLNAME column; without it the type table need not be read.
    if (m_gridColumns->ColumnOfField(QStringLiteral("APPLNAME")) < 0)
        return;
    // Cleared before the test on the table, so a closed type database does not leave the pictures
    // of the last one behind.
    m_gridColumns->ClearTypeImages();
    VxDataSet* appl = m_session.Types().TableAppl();
    if (!appl || !appl->Active())
        return;

    QStringList names;
    QList<QIcon> images;
    try {
        // Lives inside the try block, so the type table is back on its old row before a handler
        // opens a message box.
        ApplWalkGuard guard(*appl);
        for (appl->First(); !appl->Eof(); appl->Next()) {
            const QString name = appl->FieldByName(QStringLiteral("APPLNAME")).AsString();
            const QByteArray data =
                appl->FieldByName(QStringLiteral("APPLIMAGE")).Value().toByteArray();
            QImage image;
            // A type without a picture is normal and not logged; data that cannot be decoded is.
            // Both get the default image.
            if (!data.isEmpty() && !image.loadFromData(data))
                WriteErrorLog(QStringLiteral("TFormVxMain.ReloadTypeImages: the picture of "
                                             "the type \"%1\" does not load")
                                  .arg(name));
            // Names and pictures belong together by position, so both lists grow by one entry per
            // type, also when the picture is missing.
            names << name;
            images << (image.isNull() ? docImage(DefaultTypeImageIndex)
                                      : QIcon(QPixmap::fromImage(image)));
        }
    } catch (const EAbort&) {
        // A deliberate abort is passed on to the caller without a message.
        throw;
    } catch (const Exception& error) {
        // The names read so far are handed over without pictures; a half-read set of images is not
        // shown.
        m_gridColumns->SetTypeImages(names, {});
        ReportError(QStringLiteral("Fehler beim Lesen der Dokumenttyp-Grafiken aus "
                                   "Anwendungsdatenbank"));
        WriteErrorLog(error.message());
        return;
    }
    m_gridColumns->SetTypeImages(names, images);
}

void DocumentGridController::SetGridColumnVisible(const QString& FieldName, bool Visible) {
    // A field may have no column, for example when its definition is not visible. The call then
    // has no effect.
    const int column = m_gridColumns->ColumnOfField(FieldName);
    if (column >= 0)
        m_grid->setColumnHidden(column, !Visible);
}

void DocumentGridController::UpdateGridPickList(const QString& FieldName,
                                                const QStringList& Items) {
    const int column = m_gridColumns->ColumnOfField(FieldName);
    // A field without a column gives -1, for which Column has to return null. Columns of other
    // kinds have no list to renew.
    if (const DocumentGridColumn* made = m_gridColumns->Column(column);
        made && made->Kind == GridColumnKind::DropDown)
        m_gridColumns->SetPickItems(column, Items);
}

// Grouping, sorting, counts and sums work on the rows in memory: without
// all records they end.
void DocumentGridController::ApplyLoadAllRecords() {
    // The sort indicator and the clickable header go with the setting, so the user is not offered
    // a sort that the grouping model would not do.
    const bool loadAll = ConfigurationInForce()->LoadAllRecords;
    m_grouping->SetInMemory(loadAll);
    m_gridColumns->SetLoadAll(loadAll);
    QHeaderView* header = m_grid->header();
    header->setSortIndicatorShown(loadAll);
    header->setSectionsClickable(loadAll);
    if (!loadAll) {
        // Section -1 takes the sort arrow away. The blocker keeps the header from announcing this
        // as a new sort order.
        const QSignalBlocker blocker(header);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    groupingChanged();
}

void DocumentGridController::FitGridColumns() {
    for (int column = 0; column < m_grid->header()->count(); ++column)
        m_grid->resizeColumnToContents(column);
}

// ---- The grid layout

// The same text in the registry and in "default.grd", the columns named by
// their fields.
QByteArray DocumentGridController::GridLayout() const {
    return GridLayoutText({*m_grid, *m_gridColumns, *m_grouping}, GridLayoutKey::FieldName);
}

bool DocumentGridController::ApplyGridLayout(const QByteArray& Layout) {
    bool sums = false;
    // False means that the text was not accepted as a layout; LoadGridLayout then writes the log
    // entry.
    if (!ApplyGridLayoutText({*m_grid, *m_gridColumns, *m_grouping}, Layout,
                             GridLayoutKey::FieldName, sums))
        return false;
    // Without all records in memory there are no sums or groups, so the footer and the group
    // display need no update.
    if (!m_grouping->InMemory())
        return true;
    m_footer->setVisible(sums);
    groupingChanged();
    return true;
}

void DocumentGridController::LoadGridLayout() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // A user with stored settings gets the stored layout or, if it is empty or unusable, the
    // columns as built. "default.grd" and the fitting of widths are for users without settings.
    if (config && config->UserSettingsFound) {
        const QByteArray layout =
            ReadStoredGridLayout(gridLayoutKey(), QStringLiteral("TFormVxMain.LoadGridLayout"));
        if (!layout.isEmpty() && !ApplyGridLayout(layout))
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadGridLayout: no grid layout in \"%1\"")
                              .arg(gridLayoutKey()));
        return;
    }
    QFile file(defaultGridLayoutFile());
    // A missing default file is normal and not logged; one that cannot be opened or applied is.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly) || !ApplyGridLayout(file.readAll()))
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadGridLayout: no grid layout in \"%1\"")
                              .arg(file.fileName()));
    }
    FitGridColumns();
}

// Only a grid with columns has a layout: closing without an open archive
// keeps the stored one.
void DocumentGridController::SaveGridLayout() {
    // Also protects the stored layout once ClearGridColumns has run.
    if (m_gridColumns->columnCount() == 0)
        return;
    // When storing fails, UserSettingsFound keeps its value, so the program does not expect a
    // layout that was not written.
    if (!StoreGridLayout(gridLayoutKey(), GridLayout(),
                         QStringLiteral("TFormVxMain.SaveGridLayout")))
        return;
    // From now on LoadGridLayout takes the stored layout instead of the default file, also within
    // this run of the program.
    if (const std::shared_ptr<TConfiguration> config = program().Configuration())
        config->UserSettingsFound = true;
}

// ---- The session

void DocumentGridController::ArchiveOpened() {
    // The columns first, because the layout refers to them by field name.
    BuildGridColumns();
    LoadGridLayout();
    m_footer->hide(); // sums show again when the user asks for one
}

void DocumentGridController::ArchiveClosing() {
    // Has to come before ArchiveClosed, which removes the columns; after that there is no layout
    // left to save.
    SaveGridLayout();
}

void DocumentGridController::ArchiveClosed() {
    ClearGridColumns();
}

void DocumentGridController::TypeDatabaseSwitched(bool NameChanged) {
    // The same type database opened again keeps the pictures already loaded.
    if (NameChanged)
        ReloadTypeImages();
}

// ---- Selection and the focused document

int DocumentGridController::SelectedRowCount() const {
    // Counts rows of the grid, whereas Count() counts documents: one document shown in three
    // selected rows gives 3 here and 1 there.
    const QItemSelectionModel* selection = m_grid->selectionModel();
    return selection ? int(selection->selectedRows().size()) : 0;
}

const QList<int>& DocumentGridController::selectedQueryRows() const {
    // Worked out on first use and kept, since several callers ask after one change. Code that
    // changes the selection or the rows has to call forgetSelection first. The reference leads to
    // this kept list, so do not hold it across such a change.
    if (m_selectionKnown)
        return m_selectedQueryRows;
    m_selectedQueryRows.clear();
    const QItemSelectionModel* selection = m_grid->selectionModel();
    VxDataSet* query = m_session.Archive().QueryDoc();
    if (selection && selection->hasSelection() && query && query->Active()) {
        const int fetched = query->fetchedRowCount();
        // A query without DOCID gives -1 here. The rows are then returned as selected, without
        // dropping repeated documents.
        const int docID = int(query->Fields().indexOf(query->FindField(QStringLiteral("DOCID"))));
        // Selected by rows, every range stands for whole rows; cells picked
        // one by one while editing count only as complete rows.
        QList<int> rows = m_grid->selectionBehavior() == QAbstractItemView::SelectRows
                              ? m_grouping->SourceRowsOf(selection->selection())
                              : m_grouping->SourceRowsOf(selection->selectedRows());
        // Takes out rows the query has not fetched, and negative numbers; firstRowOfEachDocument
        // would otherwise index outside its tables.
        rows.removeIf([fetched](int row) { return row < 0 || row >= fetched; });
        m_selectedQueryRows = docID >= 0 ? firstRowOfEachDocument(*query, docID, rows) : rows;
    }
    // Set for an empty result too, so a closed query is not examined again at each call.
    m_selectionKnown = true;
    return m_selectedQueryRows;
}

QList<int> DocumentGridController::DocIDs() const {
    QList<int> ids;
    VxDataSet* query = m_session.Archive().QueryDoc();
    if (!query || !query->Active())
        return ids;
    const int field = int(query->Fields().indexOf(query->FindField(QStringLiteral("DOCID"))));
    if (field < 0)
        return ids;
    const QList<int>& rows = selectedQueryRows();
    ids.reserve(rows.size());
    // The numbers come in the order of selectedQueryRows, one per document, and are read without
    // moving the query.
    for (const int row : rows)
        ids.append(query->valueAt(row, field).toInt());
    return ids;
}

int DocumentGridController::Count() const {
    return int(selectedQueryRows().size());
}

bool DocumentGridController::HasSelectedDocuments() const {
    const VxDataSet* query = m_session.Archive().QueryDoc();
    return query && query->Active() && Count() > 0;
}

void DocumentGridController::SelectFocusedRow() {
    QItemSelectionModel* selection = m_grid->selectionModel();
    // Fills an empty selection and leaves an existing one alone. The Rows flag extends the focused
    // cell to its whole row.
    if (selection && !selection->hasSelection() && m_grid->currentIndex().isValid())
        selection->select(m_grid->currentIndex(),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Compares the field's values of the documents meant without moving the
// query: their rows are in the query's row cache once the grid shows them.
bool DocumentGridController::AllSelectedSameValue(const QString& FieldName) const {
    const QList<int>& rows = selectedQueryRows();
    // Fewer than two documents cannot differ, so the answer is true. A closed query and an unknown
    // field count as "same" as well.
    if (rows.size() < 2)
        return true;
    VxDataSet* query = m_session.Archive().QueryDoc();
    if (!query || !query->Active())
        return true;
    const int field = int(query->Fields().indexOf(query->FindField(FieldName)));
    if (field < 0)
        return true;
    const QVariant first = query->valueAt(rows.first(), field);
    // Compared with the first row's value, stopping at the first difference.
    for (const int row : rows)
        if (query->valueAt(row, field) != first)
            return false;
    return true;
}

int DocumentGridController::FocusedQueryRow() const {
    // Negative when the focus is on no document; callers have to test for that.
    return m_grouping->SourceRowOf(m_grid->currentIndex());
}

void DocumentGridController::DnDGetTargetFieldValues(QStringList& List, const QModelIndex& Row) {
    List.clear();
    if (!Row.isValid())
        return;
    try {
        // A group row stands for its first document.
        QModelIndex index = m_grouping->index(Row.row(), 0, Row.parent());
        // With nested groups the first child may be a group again, so this goes down until it
        // reaches a document row.
        while (index.isValid() && m_grouping->IsGroupRow(index))
            index = m_grouping->index(0, 0, index);
        const int queryRow = m_grouping->SourceRowOf(index);
        VxDataSet* query = m_session.Archive().QueryDoc();
        if (queryRow < 0 || !query || !query->Active())
            return;
        // One "FIELD=value" line per grouping column, the form AddDocumentToTable takes. With the
        // grid grouped by PROJECT, a drop on the group "Alpha" gives "PROJECT=Alpha". Without
        // grouping the list stays empty.
        for (int column : m_grouping->GroupColumns()) {
            const DocumentGridColumn* gridColumn = m_gridColumns->Column(column);
            if (!gridColumn)
                continue;
            VxField& field = query->FieldByName(gridColumn->FieldName);
            // Such a field gets no line. The user is told, with the choice not to see the message
            // again, and the other columns go on.
            if (IsReadOnlyDocField(field.FieldName())) {
                MessageDlgWithDontShowAgain(
                    QStringLiteral("TFormVxMain.DnDGetTargetFieldValues"),
                    QStringLiteral("Dokumentattribute aus Gruppierung übernehmen:\rDem Datenfeld "
                                   "\"") +
                        gridColumn->Caption +
                        QStringLiteral("\" kann kein Wert zugewiesen werden."),
                    mtWarning, mbOK, mrOk);
                continue;
            }
            // Reads the target row from the cache, so the query stays on its current document
            // during the drag.
            const QVariant value = query->valueAt(queryRow, int(query->Fields().indexOf(&field)));
            List << field.FieldName() + u'=' + fieldValueText(field.DataType(), value);
        }
    } catch (const Exception& error) {
        // Lines collected before the error stay in the list.
        WriteErrorLog(QStringLiteral("DnDGetTargetFieldValues: Exception bei DBGridDoc (") +
                      error.message() + u')');
    }
}

// The focused row moves the query to its document.
void DocumentGridController::gridCurrentChanged(const QModelIndex& Current) {
    VxDataSet* query = m_session.Archive().QueryDoc();
    const int row = m_grouping->SourceRowOf(Current);
    // Record numbers start at 1 and rows at 0: row 4 is record 5. Nothing happens when the query
    // is already there, which also ends the round trip when followQueryInGrid has set the focus.
    if (!query || !query->Active() || row < 0 || query->RecNo() == row + 1)
        return;
    // While this is set, followQueryInGrid does nothing, so the query's move is not answered by
    // moving the grid's focus.
    m_gridMovingQuery = true;
    try {
        query->SetRecNo(row + 1);
    } catch (const Exception& error) {
        // Cleared before the message appears. Left set, it would stop the grid from following the
        // query from then on.
        m_gridMovingQuery = false;
        ReportError(error.message());
        return;
    }
    m_gridMovingQuery = false;
}

// A query moved elsewhere (a search, a located document) takes the grid's
// focus along; the selection stays as it is.
void DocumentGridController::followQueryInGrid() {
    VxDataSet* query = m_session.Archive().QueryDoc();
    if (m_gridMovingQuery || !query || !query->Active() || query->IsEmpty())
        return;
    const int row = query->RecNo() - 1;
    if (row < 0 || m_grouping->SourceRowOf(m_grid->currentIndex()) == row)
        return;
    // Not valid when the grid has no row for this record; the focus then stays where it is.
    const QModelIndex index = m_grouping->IndexOfSourceRow(row);
    if (!index.isValid())
        return;
    m_gridMovingQuery = true;
    // NoUpdate moves the focus without touching the selection.
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_gridMovingQuery = false;
}

void DocumentGridController::gridSelectionChanged() {
    // Must come first, otherwise Count() below would still give the number for the old selection.
    forgetSelection();
    // An emptied selection falls back to the focused row, so commands still have a document to
    // work on.
    if (!m_grid->selectionModel()->hasSelection() && m_grid->currentIndex().isValid()) {
        SelectFocusedRow();
        return; // the selection's change comes back here
    }
    m_status.SetMarkedCount(Count());
    m_status.UpdateTableInfo();
    Q_EMIT SelectionChanged();
    // Asks for the document actions to be brought up to date, if the configuration wants this.
    if (ConfigurationInForce()->EnableAct)
        Q_EMIT DocumentActionsNeeded();
}

void DocumentGridController::gridRowsReset() {
    // The kept rows belong to the data before the reset and may no longer exist, so they are
    // dropped before the count is shown.
    forgetSelection();
    m_status.SetMarkedCount(Count());
    m_status.UpdateTableInfo();
}

void DocumentGridController::CurrentDocChanged() {
    // The focus goes to the query's document first, because the tests below look at the focused
    // row.
    followQueryInGrid();
    // Moving keys and Ctrl leave the selection to the grid; any other move
    // selects the focused row alone, unless it stays within the selection: a
    // command visiting the documents of a selected group keeps the group.
    if (SelectedRowCount() < 2 && !m_navigationKeys && m_grid->currentIndex().isValid() &&
        !focusWithinSelection())
        m_grid->selectionModel()->select(m_grid->currentIndex(),
                                         QItemSelectionModel::ClearAndSelect |
                                             QItemSelectionModel::Rows);
}

bool DocumentGridController::focusWithinSelection() const {
    const QItemSelectionModel* selection = m_grid->selectionModel();
    // Climbs from the focused row through its groups: a document counts as selected when its group
    // row is.
    for (QModelIndex row = m_grid->currentIndex(); row.isValid(); row = row.parent())
        if (selection->isRowSelected(row.row(), row.parent()))
            return true;
    return false;
}

// ---- What's this

int DocumentGridController::GridWhatsThisContext(const QWidget& Where, const QPoint& Pos) const {
    const GridPartHit hit = GridPartAt(*m_grid, m_groupPanel, Where, Pos);
    // Away from any column there is no field name, and the answer then depends on the part hit and
    // on the grid's own HelpContext, which is 0 when the property is not set.
    const DocumentGridColumn* column = m_gridColumns->Column(hit.Column);
    return GridPartHelpContext(hit.Part, column ? column->FieldName.toUpper() : QString(),
                               m_grid->property("HelpContext").toInt());
}

// The grid's parts answer the what's-this mode before the grid's own
// handling: the header and the cells through their viewports.
void DocumentGridController::installWhatsThis() {
    auto* whatsThis = new EventHook(this, [this](QObject* watched, QEvent* event) {
        return gridWhatsThisEvent(watched, event);
    });
    // A scroll area gets such events through its viewport, so a filter on the grid or the header
    // alone would miss them.
    m_grid->viewport()->installEventFilter(whatsThis);
    m_grid->header()->viewport()->installEventFilter(whatsThis);
    m_groupPanel->installEventFilter(whatsThis);
}

// A part without a context is left to the widget; the one with a context
// opens its help topic, and the event counts as handled.
bool DocumentGridController::gridWhatsThisEvent(QObject* Watched, QEvent* Event) {
    // Qt first asks with QueryWhatsThis whether there is help at this spot, and sends WhatsThis
    // when the user wants to see it. Both arrive as QHelpEvent, which the cast below depends on.
    if (Event->type() != QEvent::WhatsThis && Event->type() != QEvent::QueryWhatsThis)
        return false;
    const auto* where = qobject_cast<QWidget*>(Watched);
    if (!where)
        return false;
    const int context = GridWhatsThisContext(*where, static_cast<QHelpEvent*>(Event)->pos());
    if (context == 0)
        return false;
    // For the query event, accepting is the whole answer; the topic is opened for WhatsThis alone.
    Event->accept();
    if (Event->type() == QEvent::WhatsThis)
        ShowHelpTopicOrTell(context);
    return true;
}
