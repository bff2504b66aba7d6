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
#include "mainwindow/widgets/DocumentGrid.h"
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
#include <QTreeView>

namespace {

// Picture 19 of the document images: the attachment, also in the header.
constexpr int AttachmentImageIndex = 19;
// A type without a loadable picture shows the first document image.
constexpr int DefaultTypeImageIndex = 0;

const QString GridLayoutValue = QStringLiteral("Layout");

QString gridLayoutKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormMain.DBGridDoc");
}

QString defaultGridLayoutFile() {
    return program().ProgramDir + QStringLiteral("default.grd");
}

QIcon docImage(int index) {
    const TDModImages* images = programWidgets().DModImages;
    return images && images->DocImages ? images->DocImages->icon(index) : QIcon();
}

// Turns the type table's controls off and puts its current type back however
// the walk ends.
class ApplWalkGuard {
public:
    explicit ApplWalkGuard(VxDataSet& appl)
        : m_appl(appl)
        , m_current(appl.GetBookmark()) {
        m_appl.DisableControls();
    }
    ~ApplWalkGuard() {
        try {
            if (m_appl.Active() && m_appl.BookmarkValid(m_current))
                m_appl.GotoBookmark(m_current);
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.ReloadTypeImages: ") + error.message());
        }
        m_appl.EnableControls();
    }
    ApplWalkGuard(const ApplWalkGuard&) = delete;
    ApplWalkGuard& operator=(const ApplWalkGuard&) = delete;

private:
    VxDataSet& m_appl;
    VxDataSet::TBookmark m_current;
};

} // namespace

void TFormVxMain::createDocumentGrid(QWidget* Parent) {
    m_grid = new QTreeView(Parent);
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->header()->setSectionsMovable(true);
    m_grid->header()->setStretchLastSection(false);
    m_gridModel = new DataSetModel(m_dm.DocArchive()->QueryDoc(), m_grid);
    m_gridColumns = new DocumentGridModel(m_grid);
    m_gridColumns->setObjectName(QStringLiteral("DocumentGridModel"));
    m_gridColumns->setSourceModel(m_gridModel);
    m_grid->setModel(m_gridColumns);
    m_grid->setItemDelegate(new DocumentGridDelegate(*m_gridColumns, m_grid));
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormVxMain::UpdateDocumentActions);
}

void TFormVxMain::BuildGridColumns() {
    m_searchFieldItems.clear();
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet* query = archive.QueryDoc();
    TVxDBFields* fields = archive.DBFields();
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    std::vector<DocumentGridColumn> columns;
    bool invalidStyleReported = false;

    const QList<VxField*> queryFields =
        query && query->Active() && fields ? query->Fields() : QList<VxField*>();
    for (const VxField* field : queryFields) {
        const QString name = field->FieldName().toUpper();
        const TVxDBField* definition = fields->FindField(name);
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
                column.ReadOnly = !config->AllowEditDocNumber;
                column.UpperCase = config->NoUppercase;
            } else {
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
        if (HasSearchMenuEntry(*kind) && definition->ShowInSearchMenu)
            m_searchFieldItems.append({column.Caption + QStringLiteral("..."), name});
        columns.push_back(std::move(column));
    }

    m_gridColumns->SetAttachmentImage(docImage(AttachmentImageIndex));
    m_gridColumns->SetColumns(std::move(columns));
    ReloadTypeImages();
}

void TFormVxMain::ClearGridColumns() {
    m_gridColumns->ClearColumns();
}

void TFormVxMain::ReloadTypeImages() {
    if (!m_gridColumns || m_gridColumns->ColumnOfField(QStringLiteral("APPLNAME")) < 0)
        return;
    m_gridColumns->ClearTypeImages();
    TApplDatabase* types = m_dm.ApplDatabase();
    VxDataSet* appl = types ? types->TableAppl() : nullptr;
    if (!appl || !appl->Active())
        return;

    QStringList names;
    QList<QIcon> images;
    try {
        ApplWalkGuard guard(*appl);
        for (appl->First(); !appl->Eof(); appl->Next()) {
            const QString name = appl->FieldByName(QStringLiteral("APPLNAME")).AsString();
            const QByteArray data =
                appl->FieldByName(QStringLiteral("APPLIMAGE")).Value().toByteArray();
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
        throw;
    } catch (const Exception& error) {
        m_gridColumns->SetTypeImages(names, {});
        ReportError(QStringLiteral("Fehler beim Lesen der Dokumenttyp-Grafiken aus "
                                   "Anwendungsdatenbank"));
        WriteErrorLog(error.message());
        return;
    }
    m_gridColumns->SetTypeImages(names, images);
}

void TFormVxMain::SetGridColumnVisible(const QString& FieldName, bool Visible) {
    const int column = m_gridColumns->ColumnOfField(FieldName);
    if (column >= 0)
        m_grid->setColumnHidden(column, !Visible);
}

void TFormVxMain::UpdateGridPickList(const QString& FieldName, const QStringList& Items) {
    const int column = m_gridColumns->ColumnOfField(FieldName);
    if (const DocumentGridColumn* made = m_gridColumns->Column(column);
        made && made->Kind == GridColumnKind::DropDown)
        m_gridColumns->SetPickItems(column, Items);
}

void TFormVxMain::ApplyLoadAllRecords() {
    const bool loadAll = ConfigurationInForce()->LoadAllRecords;
    m_gridColumns->SetLoadAll(loadAll);
    m_grid->setSortingEnabled(loadAll);
    if (!loadAll)
        m_grid->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- The grid layout

// One JSON object, the same in the registry and in "default.grd": the columns
// in their shown order with field, width and visibility, and the sorting.
QByteArray TFormVxMain::GridLayout() const {
    const QHeaderView* header = m_grid->header();
    QJsonArray columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const DocumentGridColumn* column = m_gridColumns->Column(logical);
        if (!column)
            continue;
        columns.append(QJsonObject{{QStringLiteral("field"), column->FieldName},
                                   {QStringLiteral("width"), header->sectionSize(logical)},
                                   {QStringLiteral("visible"), !header->isSectionHidden(logical)}});
    }
    QJsonObject layout{{QStringLiteral("columns"), columns}};
    if (const DocumentGridColumn* sorted = m_gridColumns->Column(m_gridColumns->SortColumn())) {
        layout.insert(QStringLiteral("sortField"), sorted->FieldName);
        layout.insert(QStringLiteral("sortOrder"),
                      header->sortIndicatorOrder() == Qt::DescendingOrder
                          ? QStringLiteral("descending")
                          : QStringLiteral("ascending"));
    }
    return QJsonDocument(layout).toJson(QJsonDocument::Compact);
}

// Columns of fields the layout does not name keep their places after those it
// names. False when the text is no layout.
bool TFormVxMain::ApplyGridLayout(const QByteArray& Layout) {
    const QJsonDocument document = QJsonDocument::fromJson(Layout);
    if (!document.isObject() || !document.object().value(QStringLiteral("columns")).isArray())
        return false;
    const QJsonObject layout = document.object();
    QHeaderView* header = m_grid->header();
    int position = 0;
    for (const QJsonValue& value : layout.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject entry = value.toObject();
        const int column =
            m_gridColumns->ColumnOfField(entry.value(QStringLiteral("field")).toString());
        if (column < 0)
            continue;
        header->moveSection(header->visualIndex(column), position++);
        const int width = entry.value(QStringLiteral("width")).toInt();
        if (width > 0)
            header->resizeSection(column, width);
        header->setSectionHidden(column, !entry.value(QStringLiteral("visible")).toBool(true));
    }
    const int sorted =
        m_gridColumns->ColumnOfField(layout.value(QStringLiteral("sortField")).toString());
    if (sorted >= 0 && m_gridColumns->LoadAll())
        header->setSortIndicator(sorted, layout.value(QStringLiteral("sortOrder")).toString() ==
                                                 u"descending"
                                             ? Qt::DescendingOrder
                                             : Qt::AscendingOrder);
    return true;
}

void TFormVxMain::loadGridLayout() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (config && config->UserSettingsFound) {
        QByteArray layout;
        try {
            Registry registry(RegAccess::Read);
            registry.setRootKey(RootKey::CurrentUser);
            if (registry.openKeyReadOnly(gridLayoutKey()) && registry.valueExists(GridLayoutValue))
                layout = registry.dataType(GridLayoutValue) == RegDataType::Binary
                             ? registry.readBinaryData(GridLayoutValue)
                             : registry.readString(GridLayoutValue).toUtf8();
        } catch (const ERegistryException& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadGridLayout: ") + error.message());
        }
        if (!layout.isEmpty() && !ApplyGridLayout(layout))
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadGridLayout: no grid layout in \"%1\"")
                              .arg(gridLayoutKey()));
        return;
    }
    QFile file(defaultGridLayoutFile());
    if (file.exists()) {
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
    try {
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKey(gridLayoutKey(), true))
            throw ERegistryException(
                QStringLiteral("Schlüssel \"%1\" nicht verfügbar").arg(gridLayoutKey()));
        registry.writeString(GridLayoutValue, QString::fromUtf8(GridLayout()));
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.SaveGridLayout: ") + error.message());
        return;
    }
    if (const std::shared_ptr<TConfiguration> config = program().Configuration())
        config->UserSettingsFound = true;
}
