// The document grid of the main window: its columns by the archive's field
// definitions, the type pictures, and its stored layout.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/DocumentGridHeader.h"
#include "mainwindow/grid/GridFooter.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/grid/GridLayoutText.h"
#include "mainwindow/grid/GridView.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "platform/core/Registry.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/VxDataSet.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Picture 19 of the document images: the attachment, also in the header.
constexpr int AttachmentImageIndex = 19;
// A type without a loadable picture shows the first document image.
constexpr int DefaultTypeImageIndex = 0;

// loadGridLayout reads the layout under this key and saveGridLayout writes it there, so both have
// to take the key from here.
QString gridLayoutKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormMain.DBGridDoc");
}

// loadGridLayout turns to this file only while no user settings are found; saveGridLayout never
// writes it.
QString defaultGridLayoutFile() {
    return program().ProgramDir + QStringLiteral("default.grd");
}

// Gives an empty icon while the image module or its document images do not exist, so callers need
// no check of their own.
QIcon docImage(int index) {
    const TDModImages* images = programWidgets().DModImages;
    return images && images->DocImages ? images->DocImages->icon(index) : QIcon();
}

// Turns the type table's controls off and puts its current type back however
// the walk ends.
class ApplWalkGuard {
public:
    // The bookmark is taken before the caller moves the record; taken later, it would name a row
    // of the walk instead of the user's type.
    explicit ApplWalkGuard(VxDataSet& appl)
        : m_appl(appl)
        , m_current(appl.GetBookmark()) {
        m_appl.DisableControls();
    }
    // Runs after a normal end and after an exception alike. The position goes back first and the
    // controls come on last, so they do not show where the walk stopped.
    ~ApplWalkGuard() {
        // An exception leaving a destructor would end the program, so a failed jump is only logged
        // and the controls still come on.
        try {
            // If the table was closed meanwhile or the bookmark no longer holds, there is no
            // position to return to and the jump is left out.
            if (m_appl.Active() && m_appl.BookmarkValid(m_current))
                m_appl.GotoBookmark(m_current);
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.ReloadTypeImages: ") + error.message());
        }
        m_appl.EnableControls();
    }
    // A copy would jump back and enable the controls a second time.
    ApplWalkGuard(const ApplWalkGuard&) = delete;
    ApplWalkGuard& operator=(const ApplWalkGuard&) = delete;

private:
    // Held by reference: the table has to outlive the guard.
    VxDataSet& m_appl;
    VxDataSet::TBookmark m_current;
};

} // namespace

// The grid's view: the group panel, the grid and its summary footer. The
// grid shows the query through the columns' model and the grouping above it.
QWidget* TFormVxMain::createDocumentGrid(QWidget* Parent) {
    auto* view = new QWidget(Parent);
    view->setObjectName(QStringLiteral("PanelGridView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groupPanel = new GridGroupPanel(view);
    m_groupPanel->setObjectName(QStringLiteral("GridGroupPanel"));
    m_groupPanel->hide();
    layout->addWidget(m_groupPanel);

    m_grid = new QTreeView(view);
    // The header has to be in place before the footer below is built on it, because setHeader
    // deletes the header the view had before.
    m_grid->setHeader(new DocumentGridHeader(m_grid));
    m_grid->setExpandsOnDoubleClick(true);
    // The rows pass from the query through DataSetModel, DocumentGridModel and GroupingProxyModel
    // to the view. Neither setSourceModel nor setModel takes ownership, so each model is made a
    // child of the grid and ends with it.
    m_gridModel = new DataSetModel(m_dm.DocArchive()->QueryDoc(), m_grid);
    m_gridColumns = new DocumentGridModel(m_grid);
    m_gridColumns->setObjectName(QStringLiteral("DocumentGridModel"));
    m_gridColumns->setSourceModel(m_gridModel);
    m_grouping = new GroupingProxyModel(m_grid);
    m_grouping->setObjectName(QStringLiteral("GroupingProxyModel"));
    m_grouping->setSourceModel(m_gridColumns);
    m_grid->setModel(m_grouping);
    SetUpGridView(*m_grid, *m_grouping);
    auto* delegate = new DocumentGridDelegate(*m_gridColumns, m_grid);
    // This gate and the cell writer below both call back into the window through the captured
    // pointer, so the window has to live as long as the grid.
    delegate->SetEditGate([this] { return DBGridDocCanEdit(); });
    m_grid->setItemDelegate(delegate);
    m_gridColumns->SetCellWriter([this](int row, const QString& field, const QVariant& value) {
        return writeGridCell(row, field, value);
    });
    // Stretch 1 gives the grid the height that the group panel and the footer leave over.
    layout->addWidget(m_grid, 1);

    m_footer = new GridFooter(*m_grid->header(), view);
    m_footer->setObjectName(QStringLiteral("GridFooter"));
    m_footer->hide();
    layout->addWidget(m_footer);
    // Comes last, when the group panel, the grid, its models and the footer all exist.
    connectGridViews();
    return view;
}

// Matches each field of the open query by its upper-case name to a field definition and makes a
// column unless the field is invisible or its style has no grid kind. The finished list goes to
// the columns' model in one step, and the search menu entries are gathered in the same pass.
void TFormVxMain::BuildGridColumns() {
    m_searchFieldItems.clear();
    // Has to come before SetColumns: groups, sorting and sums hold column numbers, which would
    // point at other fields in the new list.
    resetGridViews();
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet* query = archive.QueryDoc();
    TVxDBFields* fields = archive.DBFields();
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    std::vector<DocumentGridColumn> columns;
    bool invalidStyleReported = false;

    // A closed query or missing definitions give an empty list, so the loop does nothing and
    // SetColumns below empties the grid.
    const QList<VxField*> queryFields =
        query && query->Active() && fields ? query->Fields() : QList<VxField*>();
    for (const VxField* field : queryFields) {
        const QString name = field->FieldName().toUpper();
        const TVxDBField* definition = fields->FindField(name);
        // The field gets a visible plain-edit definition, with its name as the caption, but no
        // column in this pass: the loop goes on to the next field.
        if (!definition) {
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
        // A style without a grid kind leaves the field out quietly, unless it lies above
        // esFileList; that counts as invalid and is reported.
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
            // The document number follows its own setting, not the list of read-only fields, and
            // developer mode does not change that.
            if (name == u"DOCNO") {
                column.ReadOnly = !config->AllowEditDocNumber;
                column.UpperCase = config->NoUppercase;
            } else {
                // Developer mode lifts the lock for text and drop-down columns only; date and time
                // columns below stay locked.
                column.ReadOnly = readOnlyField && !program().DeveloperModeActive;
            }
            if (*kind == GridColumnKind::DropDown) {
                column.PickItems = definition->PickItems;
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
        default:
            break;
        }
        // The caption is read here, before the column is moved into the list on the next step. A
        // caption "Titel" gives the entry "Titel..." paired with the upper-case field name.
        if (HasSearchMenuEntry(*kind) && definition->ShowInSearchMenu)
            m_searchFieldItems.append({column.Caption + QStringLiteral("..."), name});
        columns.push_back(std::move(column));
    }

    m_gridColumns->SetAttachmentImage(docImage(AttachmentImageIndex));
    m_gridColumns->SetColumns(std::move(columns));
    // Has to follow SetColumns, since it returns at once while APPLNAME has no column.
    ReloadTypeImages();
}

// Grouping, sorting and sums name columns by number: they end with the columns.
void TFormVxMain::ClearGridColumns() {
    resetGridViews();
    m_gridColumns->ClearColumns();
}

// Both callers run this while the old columns are still there, so the column numbers of the sums
// still fit. The footer goes as well, and groupingChanged is told once at the end.
void TFormVxMain::resetGridViews() {
    m_grouping->SetGroupColumns({});
    m_grouping->ClearSorting();
    m_grouping->SetCountGroups(false);
    for (const int column : m_grouping->SumColumns())
        m_grouping->SetColumnSum(column, false);
    m_footer->hide();
    groupingChanged();
}

// Walks the type table and fills two parallel lists: the picture at one position belongs to the
// name at the same position. Both grow together at the end of a turn, so a read error adds to
// neither.
void TFormVxMain::ReloadTypeImages() {
    // Without a type column nobody needs the pictures, and the walk through the table is saved.
    if (!m_gridColumns || m_gridColumns->ColumnOfField(QStringLiteral("APPLNAME")) < 0)
        return;
    // Cleared before the table is checked, so a closed type table does not leave old pictures
    // behind.
    m_gridColumns->ClearTypeImages();
    TApplDatabase* types = m_dm.ApplDatabase();
    VxDataSet* appl = types ? types->TableAppl() : nullptr;
    if (!appl || !appl->Active())
        return;

    QStringList names;
    QList<QIcon> images;
    try {
        // Lives inside the try block, so the type table is back at its old record before one of
        // the handlers below runs.
        ApplWalkGuard guard(*appl);
        for (appl->First(); !appl->Eof(); appl->Next()) {
            const QString name = appl->FieldByName(QStringLiteral("APPLNAME")).AsString();
            const QByteArray data =
                appl->FieldByName(QStringLiteral("APPLIMAGE")).Value().toByteArray();
            // An empty field leaves the image null without a log entry, and data that does not
            // load leaves it null with one. In both cases the type gets the default picture.
            QImage image;
            if (!data.isEmpty() && !image.loadFromData(data))
                WriteErrorLog(QStringLiteral("TFormVxMain.ReloadTypeImages: the picture of "
                                             "the type \"%1\" does not load")
                                  .arg(name));
            names << name;
            images << (image.isNull() ? docImage(DefaultTypeImageIndex)
                                      : QIcon(QPixmap::fromImage(image)));
        }
    } catch (const EAbort&) {
        // An abort goes on to the caller without a message; the handler below would report it as a
        // read error.
        throw;
    } catch (const Exception& error) {
        // The names read so far are handed over without pictures, so no half-filled set is shown.
        m_gridColumns->SetTypeImages(names, {});
        ReportError(QStringLiteral("Fehler beim Lesen der Dokumenttyp-Grafiken aus "
                                   "Anwendungsdatenbank"));
        WriteErrorLog(error.message());
        return;
    }
    m_gridColumns->SetTypeImages(names, images);
}

// Touches the view only: the definition stays as it is, and the next BuildGridColumns decides by
// the definition again. A field without a column is ignored.
void TFormVxMain::SetGridColumnVisible(const QString& FieldName, bool Visible) {
    const int column = m_gridColumns->ColumnOfField(FieldName);
    if (column >= 0)
        m_grid->setColumnHidden(column, !Visible);
}

// The new items reach only an existing drop-down column; other kinds have no use for them.
void TFormVxMain::UpdateGridPickList(const QString& FieldName, const QStringList& Items) {
    const int column = m_gridColumns->ColumnOfField(FieldName);
    if (const DocumentGridColumn* made = m_gridColumns->Column(column);
        made && made->Kind == GridColumnKind::DropDown)
        m_gridColumns->SetPickItems(column, Items);
}

// Grouping, sorting, counts and sums work on the rows in memory: without
// all records they end.
void TFormVxMain::ApplyLoadAllRecords() {
    const bool loadAll = ConfigurationInForce()->LoadAllRecords;
    m_grouping->SetInMemory(loadAll);
    m_gridColumns->SetLoadAll(loadAll);
    QHeaderView* header = m_grid->header();
    header->setSortIndicatorShown(loadAll);
    header->setSectionsClickable(loadAll);
    if (!loadAll) {
        // Section -1 takes the sort mark away. Without the blocker the header would signal this
        // change, and connected slots would take it for a sort request.
        const QSignalBlocker blocker(header);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    groupingChanged();
}

// ---- The grid layout

// The same text in the registry and in "default.grd", the columns named by
// their fields.
QByteArray TFormVxMain::GridLayout() const {
    return GridLayoutText({*m_grid, *m_gridColumns, *m_grouping}, GridLayoutKey::FieldName);
}

// Gives false when the text cannot be applied, which loadGridLayout then logs. The helper reports
// through sums whether the layout contains column sums.
bool TFormVxMain::ApplyGridLayout(const QByteArray& Layout) {
    bool sums = false;
    if (!ApplyGridLayoutText({*m_grid, *m_gridColumns, *m_grouping}, Layout,
                             GridLayoutKey::FieldName, sums))
        return false;
    // Without all records the layout still counts as applied, but the footer is not shown, because
    // sums need the rows in memory.
    if (!m_grouping->InMemory())
        return true;
    m_footer->setVisible(sums);
    groupingChanged();
    return true;
}

// Once user settings exist the registry alone counts, even if it holds no layout. Otherwise
// "default.grd" is applied where present, and fitGridColumns runs with or without that file.
void TFormVxMain::loadGridLayout() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (config && config->UserSettingsFound) {
        const QByteArray layout =
            ReadStoredGridLayout(gridLayoutKey(), QStringLiteral("TFormVxMain.LoadGridLayout"));
        // An empty result is not logged here, only a text that is there but does not apply.
        if (!layout.isEmpty() && !ApplyGridLayout(layout))
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadGridLayout: no grid layout in \"%1\"")
                              .arg(gridLayoutKey()));
        return;
    }
    QFile file(defaultGridLayoutFile());
    if (file.exists()) {
        // The file is read only after it opened; a failure of either step ends in the same log
        // entry.
        if (!file.open(QIODevice::ReadOnly) || !ApplyGridLayout(file.readAll()))
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadGridLayout: no grid layout in \"%1\"")
                              .arg(file.fileName()));
    }
    fitGridColumns();
}

// Only a grid with columns has a layout: closing without an open archive
// keeps the stored one.
void TFormVxMain::saveGridLayout() {
    if (m_gridColumns->columnCount() == 0)
        return;
    if (!StoreGridLayout(gridLayoutKey(), GridLayout(),
                         QStringLiteral("TFormVxMain.SaveGridLayout")))
        return;
    // Set only after the layout was stored, because this flag makes the next loadGridLayout read
    // the registry instead of the default file.
    if (const std::shared_ptr<TConfiguration> config = program().Configuration())
        config->UserSettingsFound = true;
}
