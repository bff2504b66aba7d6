/*
 * Shows a record in a modal window whose tabs, buttons and checks depend on EditMode. ShowModal
 * prepares the window through FormShow and setUpMode, runs it and cleans up in formClose; the
 * caller sets the mode and import values before and posts or drops the record afterwards. Several
 * tabs are run by controllers of their own, while this class decides which tabs and buttons
 * appear. ActOKExecute runs the checks of the mode, and closing goes through done, where
 * closeQuery may refuse. CreateLayouts and DestroyLayouts frame the time in which the panels hold
 * their elements.
 */
#include "entry/editor/FormDBEdit.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "doctypes/runtime/VxApplication.h"
#include "entry/checks/RecordChecks.h"
#include "entry/editor/EditingTabController.h"
#include "entry/editor/FieldControlsController.h"
#include "entry/editor/FieldTemplateModes.h"
#include "entry/editor/FileTabController.h"
#include "entry/editor/PreviewTabController.h"
#include "entry/editor/ProtocolTabController.h"
#include "entry/editor/ToDoTabController.h"
#include "entry/editor/TypeTemplateController.h"
#include "entry/editor/VersionsTabController.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ScanSettingsKey = QStringLiteral("Edit.Text\\DBEdit");

struct TabInfo {
    const char* name;
    const char* title;
};
// The rows stand in the order of the TDBEditTab values, because createControls uses one index for
// this table, m_tabs and the page in the tab widget. A row out of place would show one tab under
// another's name and rule. The "&" marks the mnemonic.
constexpr TabInfo TabInfos[DBEditTabCount] = {
    {"TabShFile", "&Datei"},         {"TabShPreview", "&Vorschau"},
    {"TabShDrawing", "&Zeichnung"},  {"TabShDocVers", "Ve&rsionen"},
    {"TabShToDo", "&Aufgaben"},      {"TabShNote", "&Notizen"},
    {"TabShProtocol", "&Protokoll"}, {"TabShEditing", "&Bearbeitung"},
    {"TabShOther", "&Weitere"},      {"TabShImage", "&Bild"},
};

// autoDefault is switched off because QDialog would otherwise let Enter in an entry field press a
// button and so close or cancel the record.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint = QString()) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// Only direct children whose object name IsVxLayCompo accepts count, so other helper widgets of
// the panel do not make its tab look filled. No panel gives false.
bool hasElements(const TLayoutPanel* panel) {
    if (!panel)
        return false;
    for (const QObject* child : panel->children())
        if (IsVxLayCompo(child->objectName()))
            return true;
    return false;
}

std::shared_ptr<TConfiguration> configuration() {
    return program().Configuration();
}

} // namespace

// The file, type and field controllers are made in the initializer list because createControls
// already needs them: createFileTab lets m_fileTab and m_typeTab build their parts. At that point
// the form has no widgets of its own yet.
TFormDBEdit::TFormDBEdit(TDModul& DataModule, QWidget* Parent)
    : QDialog(Parent)
    , m_dm(DataModule)
    , m_source(new DataSource(this))
    , m_fileTab(new FileTabController(*this, DataModule))
    , m_typeTab(new TypeTemplateController(*this, DataModule, *m_fileTab))
    , m_fieldControls(new FieldControlsController(*this, DataModule)) {
    setObjectName(QStringLiteral("FormDBEdit"));
    setWindowTitle(QStringLiteral("Datensatz ändern/einfügen"));
    m_source->setObjectName(QStringLiteral("DBEditDataSource"));
    createControls();
    resize(660, 560);
    LoadFormSettings(this);
    ImportSource = 0;
    // Taken after LoadFormSettings, so a size restored there is the one formResized compares with
    // and resetFormSize returns to.
    DesignedWidth = width();
    DesignedHeight = height();
    const auto config = configuration();
    const int dropDownCount = config && config->DropDownCount > 0 ? config->DropDownCount : 8;
    m_applName->setMaxVisibleItems(dropDownCount);
    m_pages->setCurrentIndex(0);
    m_versionsTab->LoadLayout();
    m_toDoTab->LoadLayout();
    // Connected after the first tab is set, so building the window does not call tabShown.
    connect(m_pages, &QTabWidget::currentChanged, this, &TFormDBEdit::tabShown);
    // The record editor's source is the one the data module hands to its panels.
    m_dm.RecordEditorForm = this;
    m_dm.RecordEditorDataSource = m_source;
    // Post brings the data set to browse state, and that change triggers the waiting protocol
    // line. The hook stays active after the window closes, which is when the caller posts.
    m_source->OnStateChange = [this](DataSource&) { writePendingProtocol(); };
    m_fileTab->OnApplNameChanged = [this] { m_typeTab->UpdateTypeDependentControls(); };
    m_fileTab->OnFileNameChanged = [this] {
        if (EditMode == demNew)
            m_typeTab->FilterDocTypeList();
        // A preview that is not in front is not refreshed here; tabShown loads it when its tab
        // comes up.
        if (isVisible() && m_pages->currentIndex() == tabPreview)
            showPreview(true);
    };
}

// A converted file's protocol line needs the DOCID that the caller's post
// gives the new record.
void TFormDBEdit::writePendingProtocol() {
    VxDataSet* data = record();
    if (m_pendingProtocol.isEmpty() || !data || data->State() != DataSetState::dsBrowse)
        return;
    // The line is emptied before WriteProtocol, so a further state change during the call finds
    // nothing to write. Without a DOCID it is dropped.
    const QString line = std::exchange(m_pendingProtocol, QString());
    const VxField* docId = data->FindField(QStringLiteral("DOCID"));
    if (docId && !docId->IsNull())
        archive().WriteProtocol(docId->AsInteger(), line);
}

TFormDBEdit::~TFormDBEdit() {
    SaveFormSettings(this);
    m_versionsTab->SaveLayout();
    m_toDoTab->SaveLayout();
    // Another editor may have registered itself since; only an entry that still points here is
    // cleared.
    if (m_dm.RecordEditorForm == this) {
        m_dm.RecordEditorForm = nullptr;
        m_dm.RecordEditorDataSource = nullptr;
    }
}

VxDataSet* TFormDBEdit::record() const {
    return m_source->DataSet();
}

TVxArchive& TFormDBEdit::archive() const {
    return *m_dm.DocArchive();
}

// ---- The window

TLayoutPanel* TFormDBEdit::createPanel(QWidget* Parent, const QString& Name,
                                       const QString& Section) {
    auto* panel = new TLayoutPanel(Parent);
    panel->setObjectName(Name);
    panel->IniSection = Section;
    panel->LayoutPanelType = lptEditFields;
    panel->DocDataSource = m_source;
    panel->ApplDataSource = m_dm.DataSourceAppl;
    // The panel asks back for a data source by DBID and for the window's size, so it needs no
    // knowledge of this class. The lambdas hold this; the panels are children of the window and go
    // with it.
    panel->OnGetDatasource = [this](TLayoutPanel&, const QString& DBID, DataSource*& Value) {
        Value = m_dm.GetDataSourceOfTable(DBID, this);
    };
    panel->OnGetIsFormResized = [this](TLayoutPanel&, bool& Value) { Value = formResized(); };
    panel->OnResetFormSize = [this](QObject*) { resetFormSize(); };
    return panel;
}

void TFormDBEdit::createControls() {
    auto* layout = new QVBoxLayout(this);
    m_mainPanel = createPanel(this, QStringLiteral("LayoutPanelMainFields"),
                              QStringLiteral("FormDBEdit.PanelMainFields"));
    m_choiceLists = new QToolButton(m_mainPanel);
    m_choiceLists->setObjectName(QStringLiteral("BtnChoiceLists"));
    m_choiceLists->setText(QStringLiteral("Dokumentzuordnung"));
    m_choiceLists->setToolTip(QStringLiteral("Projekt, Gruppe und Status definieren"));
    m_choiceLists->setGeometry(4, 4, 130, 24);
    connect(m_choiceLists, &QToolButton::clicked, this, &TFormDBEdit::choiceListsClick);
    m_applName = new TDBLookupComboBox(m_mainPanel);
    m_applName->setObjectName(QStringLiteral("CoBoxApplName"));
    m_applName->setGeometry(140, 4, 200, 24);
    m_applName->SetDataSource(m_source);
    m_applName->SetDataField(QStringLiteral("APPLNAME"));
    m_applName->SetListSource(m_dm.DataSourceAppl, QStringLiteral("APPLNAME"));
    layout->addWidget(m_mainPanel);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // Index i is both the TDBEditTab value and the page's index in the tab widget. setTabVisible
    // keeps hidden pages in place, so these indices hold for the window's life.
    for (int i = 0; i < DBEditTabCount; ++i) {
        QWidget* page = nullptr;
        if (i == tabFile)
            page = createFileTab();
        else if (i == tabProtocol)
            page = createProtocolTab();
        else
            page = new QWidget;
        page->setObjectName(QLatin1String(TabInfos[i].name));
        m_tabs[i] = page;
        m_tabTitles[i] = QString::fromUtf8(TabInfos[i].title);
        m_pages->addTab(page, m_tabTitles[i]);
    }
    auto* drawingLayout = new QVBoxLayout(m_tabs[tabDrawing]);
    m_drawingPanel = createPanel(m_tabs[tabDrawing], QStringLiteral("LayoutPanelDrawing"),
                                 QStringLiteral("FormDBEdit.TabShDrawing"));
    drawingLayout->addWidget(m_drawingPanel);
    auto* otherLayout = new QVBoxLayout(m_tabs[tabOther]);
    m_otherPanel = createPanel(m_tabs[tabOther], QStringLiteral("LayoutPanelOther"),
                               QStringLiteral("FormDBEdit.TabShOther"));
    otherLayout->addWidget(m_otherPanel);
    m_versionsTab = new VersionsTabController(*m_tabs[tabDocVers], m_dm);
    m_editingTab = new EditingTabController(*m_tabs[tabEditing], *m_source);
    m_toDoTab = new ToDoTabController(*m_tabs[tabToDo], m_dm);
    m_previewTab = new PreviewTabController(*m_tabs[tabPreview], m_dm);
    auto* noteLayout = new QVBoxLayout(m_tabs[tabNote]);
    m_notes = new TDBMemo(m_tabs[tabNote]);
    m_notes->setObjectName(QStringLiteral("MemoNote"));
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->SetDataSource(m_source);
    m_notes->SetDataField(QStringLiteral("NOTES"));
    noteLayout->addWidget(m_notes);
    auto* imageLayout = new QVBoxLayout(m_tabs[tabImage]);
    m_scanPreviewPanel = new QWidget(m_tabs[tabImage]);
    m_scanPreviewPanel->setObjectName(QStringLiteral("PanelImagePreview"));
    auto* previewLayout = new QVBoxLayout(m_scanPreviewPanel);
    m_scanPreview = new QLabel(m_scanPreviewPanel);
    m_scanPreview->setObjectName(QStringLiteral("ImageScanPreview"));
    m_scanPreview->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(m_scanPreview);
    imageLayout->addWidget(m_scanPreviewPanel);
    // eventFilter watches the tab bar for clicks, wheel, shortcuts and arrows and the page control
    // for its Ctrl keys, to hold the tab while a layout is designed.
    m_pages->tabBar()->installEventFilter(this);
    m_pages->installEventFilter(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(createButtonRows());
    m_typeTab->Attach(*m_applName, *m_template, *m_templateLabel, *m_imageFormat);
}

// Grid rows are fixed by number: 0 import label, 1 and 2 the file controls, 3 template, 4 picture
// format, 5 access rights, 6 the hint on missing rights, 7 the stretch. A new control has to shift
// the numbers passed to CreateControls and CreateAccessControls as well.
QWidget* TFormDBEdit::createFileTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    m_importLabel = new QLabel(page);
    m_importLabel->setObjectName(QStringLiteral("LabelImport"));
    grid->addWidget(m_importLabel, 0, 0, 1, 3);
    m_fileTab->CreateControls(*page, *grid, 1);
    m_fileName = m_fileTab->EditFileName();
    m_templateLabel = new QLabel(QStringLiteral("&Vorlage"), page);
    m_templateLabel->setObjectName(QStringLiteral("LabelTemplate"));
    grid->addWidget(m_templateLabel, 3, 0);
    m_template = new TDBLookupComboBox(page);
    m_template->setObjectName(QStringLiteral("CoBoxTemplate"));
    m_template->SetDataSource(m_source);
    m_template->SetDataField(QStringLiteral("TEMPLATE"));
    grid->addWidget(m_template, 3, 1, 1, 2);
    m_fileTab->SetTemplateControls(m_template, m_templateLabel);
    m_imageFormatLabel = new QLabel(QStringLiteral("Bildformat:"), page);
    m_imageFormatLabel->setObjectName(QStringLiteral("LabelImageFormat"));
    grid->addWidget(m_imageFormatLabel, 4, 0);
    m_imageFormat = new QComboBox(page);
    m_imageFormat->setObjectName(QStringLiteral("CoBoxImageFormat"));
    m_imageFormat->addItems({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("JPeg (*.jpg)")});
    // activated comes only from the user, unlike currentIndexChanged. A choice made by hand drops
    // the stored format that still waits for its entry, so applyStoredImageFormat cannot override
    // it.
    connect(m_imageFormat, &QComboBox::activated, this, [this] { m_storedImageFormat = -1; });
    grid->addWidget(m_imageFormat, 4, 1, 1, 2);
    m_noRightsHint = new QLabel(
        QStringLiteral("Hinweis: Sie haben keine Berechtigung, dieses Dokument zu bearbeiten."),
        page);
    m_noRightsHint->setObjectName(QStringLiteral("LabelNoRights"));
    m_noRightsHint->setWordWrap(true);
    m_typeTab->CreateAccessControls(*page, *grid, 5);
    grid->addWidget(m_noRightsHint, 6, 0, 1, 2);
    m_noRightsHelp = makeButton(page, "BtnNoRightsHelp", QStringLiteral("&Hilfe"));
    connect(m_noRightsHelp, &QPushButton::clicked, this, [this] {
        ShowHelpTopicOrTell(archive().DocTableSource() == dtsDocArchive ? 2502 : 16901);
    });
    grid->addWidget(m_noRightsHelp, 6, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* TFormDBEdit::createProtocolTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    // The caption without "&" starts the remark's protocol line, which adds ": ".
    m_lastRemarkCaption = new QLabel(QStringLiteral("&Bemerkung"), page);
    m_lastRemarkCaption->setObjectName(QStringLiteral("FieldCaptionLastRemark"));
    m_lastRemark = new TDBEdit(page);
    m_lastRemark->setObjectName(QStringLiteral("DBEditLastRemark"));
    m_lastRemark->SetDataSource(m_source);
    m_lastRemark->SetDataField(QStringLiteral("LASTREMARK"));
    m_lastRemarkCaption->setBuddy(m_lastRemark);
    // The edit's own modified flag goes when its text is written to the field
    // and shown back; the user's typing is remembered here instead.
    connect(m_lastRemark, &QLineEdit::textEdited, this, [this] { m_lastRemarkModified = true; });
    row->addWidget(m_lastRemarkCaption);
    row->addWidget(m_lastRemark, 1);
    layout->addLayout(row);
    m_protocolTab = new ProtocolTabController(*page, *layout, m_dm);
    return page;
}

// Both rows are built once and setUpMode shows one of them. Their OK buttons share ActOKExecute,
// and updateOkAction keeps the two in step.
QWidget* TFormDBEdit::createButtonRows() {
    auto* rows = new QWidget(this);
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);

    m_buttonRow = new QWidget(rows);
    m_buttonRow->setObjectName(QStringLiteral("PanelBtn"));
    auto* normal = new QHBoxLayout(m_buttonRow);
    normal->setContentsMargins(0, 0, 0, 0);
    m_makeSql = makeButton(m_buttonRow, "MakeSQLBtn", QStringLiteral("&SQL-Abfrage"));
    m_reset = makeButton(m_buttonRow, "BtnReset", QStringLiteral("&Löschen"));
    m_ok = makeButton(m_buttonRow, "BtnOk", QStringLiteral("&OK"));
    m_cancel = makeButton(m_buttonRow, "BtnCancel", QStringLiteral("&Abbrechen"));
    m_help = makeButton(m_buttonRow, "BtnHelp", QStringLiteral("&Überblick"));
    normal->addWidget(m_makeSql);
    normal->addWidget(m_reset);
    normal->addStretch(1);
    for (QPushButton* button : {m_ok, m_cancel, m_help})
        normal->addWidget(button);
    stack->addWidget(m_buttonRow);

    m_importRow = new QWidget(rows);
    m_importRow->setObjectName(QStringLiteral("PanelBtnImport"));
    auto* import = new QHBoxLayout(m_importRow);
    import->setContentsMargins(0, 0, 0, 0);
    m_importOk = makeButton(m_importRow, "BtnImportOk", QStringLiteral("&OK"),
                            QStringLiteral("Dieses Dokument importieren"));
    m_importCancelAll = makeButton(m_importRow, "BtnImportCancelAll", QStringLiteral("&Abbrechen"),
                                   QStringLiteral("Dokumenten-Import abbrechen"));
    m_importHelp = makeButton(m_importRow, "BtnImportHelp", QStringLiteral("&Überblick"));
    m_importAll = makeButton(m_importRow, "BtnImportAll", QStringLiteral("A&lle übernehmen"),
                             QStringLiteral("Alle Dokumente importieren"));
    m_importNo = makeButton(m_importRow, "BtnImportNo", QStringLiteral("&Verwerfen"),
                            QStringLiteral("Dieses Dokument nicht importieren"));
    import->addStretch(1);
    for (QPushButton* button :
         {m_importOk, m_importAll, m_importNo, m_importCancelAll, m_importHelp})
        import->addWidget(button);
    m_importRow->hide();
    stack->addWidget(m_importRow);

    connect(m_ok, &QPushButton::clicked, this, &TFormDBEdit::ActOKExecute);
    connect(m_importOk, &QPushButton::clicked, this, &TFormDBEdit::ActOKExecute);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(m_help, &QPushButton::clicked, this, &TFormDBEdit::helpClick);
    connect(m_importHelp, &QPushButton::clicked, this, &TFormDBEdit::helpClick);
    connect(m_importAll, &QPushButton::clicked, this, &TFormDBEdit::importAllClick);
    connect(m_importCancelAll, &QPushButton::clicked, this, &TFormDBEdit::importCancelClick);
    connect(m_importNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(m_makeSql, &QPushButton::clicked, this, &TFormDBEdit::makeSqlClick);
    connect(m_reset, &QPushButton::clicked, this, &TFormDBEdit::resetClick);
    return rows;
}

// A page never shown has no size of its own yet: the preview panel's room is
// the page control's less its tab bar and frame, and less the page's margins.
QSize TFormDBEdit::ScanPreviewBounds() {
    if (m_scanPreviewPanel->isVisible())
        return m_scanPreviewPanel->size();
    // Brings the page control's size up to date before it is read; a pending layout would give an
    // old one.
    layout()->activate();
    const int frame =
        2 * m_pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pages);
    // A page control of 640 x 500 with a frame width of 2, a tab bar 24 high and page margins of 9
    // gives 636 x 472 here and 618 x 454 after the margins.
    QSize room = m_pages->size() - QSize(frame, frame + m_pages->tabBar()->sizeHint().height());
    const QMargins inner = m_tabs[tabImage]->layout()->contentsMargins();
    room -= QSize(inner.left() + inner.right(), inner.top() + inner.bottom());
    return room.expandedTo(QSize(1, 1));
}

bool TFormDBEdit::TabShown(TDBEditTab Tab) const {
    return m_pages->isTabVisible(Tab);
}

// ---- Layouts and the window's size

bool TFormDBEdit::formResized() const {
    return width() != DesignedWidth || height() != DesignedHeight;
}

void TFormDBEdit::resetFormSize() {
    if (formResized())
        resize(DesignedWidth, DesignedHeight);
}

// The window keeps its size except while a layout is designed; the layouts
// set it while it is free.
void TFormDBEdit::applySizeRule() {
    const bool sizeable = EditMode == demLayoutDesign;
    if (sizeable)
        freeSize();
    else // never smaller than the layout needs: elements must not slide under the buttons
        setFixedSize(size().expandedTo(minimumSizeHint()));
    setSizeGripEnabled(sizeable);
}

// setFixedSize pins minimum and maximum, so both have to be opened again before resize can take
// effect.
void TFormDBEdit::freeSize() {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The scan settings are read first: a layout file that fails to build must not
// leave them unread, or closing the archive would overwrite them.
void TFormDBEdit::CreateLayouts(const QString& LayoutFile) {
    readScanSettings();
    // Frees the size applySizeRule fixed at the last showing; otherwise resetFormSize and
    // LoadFormSize could not change it.
    freeSize();
    resetFormSize();
    TVxArchive* docArchive = m_dm.DocArchive();
    for (TLayoutPanel* panel : {m_mainPanel, m_drawingPanel, m_otherPanel}) {
        panel->DocArchive = docArchive;
        panel->ApplDataSource = m_dm.DataSourceAppl;
        panel->LayoutFile = LayoutFile;
    }
    m_mainPanel->CreateLayout();
    // The panel keeps the height its elements need; a window stored smaller
    // grows instead of pushing them under the tabs and the button rows.
    m_mainPanel->setMinimumHeight(m_mainPanel->sizeHint().height());
    m_mainPanel->LoadFormSize();
    m_drawingPanel->CreateLayout();
    m_otherPanel->CreateLayout();
}

void TFormDBEdit::DestroyLayouts() {
    // Pairs with readScanSettings in CreateLayouts: the settings are read when a layout is built
    // and saved when it goes.
    writeScanSettings();
    for (TLayoutPanel* panel : {m_mainPanel, m_drawingPanel, m_otherPanel})
        panel->DestroyLayout();
    // Without this the emptied panel would keep the room of the destroyed elements.
    m_mainPanel->setMinimumHeight(0);
}

// Missing values stay as they are; values that cannot be read give the first
// picture format and no type. A stored format the box does not offer yet (the
// scanner adds the PDF entry only when it scans) waits for its entry.
void TFormDBEdit::readScanSettings() {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKeyReadOnly(program().RegistryPath + ScanSettingsKey))
        return;
    try {
        if (registry.valueExists(QStringLiteral("CoBoxImageFormat"))) {
            m_storedImageFormat = registry.readInteger(QStringLiteral("CoBoxImageFormat"));
            applyStoredImageFormat();
        }
        ScanApplication = registry.readString(QStringLiteral("ScanApplication"));
    } catch (const ERegistryException&) {
        m_storedImageFormat = -1;
        m_imageFormat->setCurrentIndex(0);
        ScanApplication.clear();
    }
}

// With two entries a stored 2 is out of range and stays pending. Once the scanner has added a
// third entry, the same call selects index 2 and sets m_storedImageFormat to -1, so later calls
// leave the user's choice alone.
void TFormDBEdit::applyStoredImageFormat() {
    if (m_storedImageFormat < 0 || m_storedImageFormat >= m_imageFormat->count())
        return;
    m_imageFormat->setCurrentIndex(std::exchange(m_storedImageFormat, -1));
}

void TFormDBEdit::writeScanSettings() {
    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(program().RegistryPath + ScanSettingsKey, true))
        return;
    try {
        // A format still waiting goes back to the registry as it was; saving currentIndex instead
        // would lose it in a session that never scanned.
        registry.writeInteger(QStringLiteral("CoBoxImageFormat"),
                              m_storedImageFormat >= 0 ? m_storedImageFormat
                                                       : m_imageFormat->currentIndex());
        registry.writeString(QStringLiteral("ScanApplication"), ScanApplication);
    } catch (const ERegistryException&) {
        // The scan settings are a convenience; a hive that refuses them loses them.
    }
}

// ---- Showing

TModalResult TFormDBEdit::ShowModal() {
    // FormShow runs before the dialog is visible, so tab changes made by setUpMode load nothing;
    // showEvent then loads the active tab.
    FormShow();
    const TModalResult result = userInterface().execDialog(*this);
    // Without OK the caller drops the new record; the line of a conversion
    // that failed on the way must not go to whichever record is current then.
    if (result != mrOk)
        m_pendingProtocol.clear();
    // Writing the remark to its field shows the value again, which clears the
    // box's modified flag; the caller reads it for its protocol entry.
    m_lastRemark->setModified(m_lastRemarkModified);
    formClose();
    return result;
}

// Collects what RecordEditorModeSetup needs to know about rights, layouts, record and disk, so
// that the rules themselves depend on values alone. Without an open record the facts after the
// early return keep their defaults.
ModeFacts TFormDBEdit::modeFacts() const {
    ModeFacts facts;
    const auto config = configuration();
    facts.EditUserName = config && !config->NoEditUserName;
    facts.AdminLevel = program().AdminLevelActive;
    facts.SqlSearchVisible =
        SqlSearchActionVisible && SqlSearchActionVisible() && m_dm.Admin().HasSqlWindow();
    facts.DrawingHasElements = hasElements(m_drawingPanel);
    facts.OtherHasElements = hasElements(m_otherPanel);
    facts.ImportCount = ImportCount;
    VxDataSet* data = record();
    if (!data || !data->Active())
        return facts;
    const VxField* applName = data->FindField(QStringLiteral("APPLNAME"));
    TApplDatabase* types = m_dm.ApplDatabase();
    // The locate moves the type table to the record's type; the kind and DOCPREVIEW below are then
    // read from that row. An unknown type leaves both facts at their defaults.
    if (applName && types && types->LocateApplName(applName->AsString())) {
        const TDocClassType kind = types->GetDocClassType();
        facts.InternalOrMailType = kind == dctIntern || kind == dctMail;
        const VxField* preview = types->TableAppl()->FindField(QStringLiteral("DOCPREVIEW"));
        const QString letter = preview ? preview->AsString() : QString();
        const TDocPreviewType previewType =
            letter.isEmpty() ? dptNotSet : CharToDocPreviewType(letter.at(0));
        facts.Previewable = previewType == dptOleObject || previewType == dptGraphic ||
                            previewType == dptHtmlText || previewType == dptPdf;
    }
    const VxField* fileName = data->FindField(QStringLiteral("FILENAME"));
    const QString file = fileName ? toNativePath(fileName->AsString()) : QString();
    facts.FileExists = !file.isEmpty() && QFileInfo(file).isFile();
    // During an import FILENAME may be empty or name a target that is not there yet, so the source
    // file counts as well.
    if (EditMode == demImport && !facts.FileExists)
        facts.FileExists = QFileInfo(toNativePath(ImportFileName)).isFile();
    return facts;
}

// The order carries dependencies: updateOkAction and setUpMode come before updateCaption, which
// reads the OK button and CaptionText; updateReadOnlyFields comes before setUpMode, which only
// narrows the type box; applySizeRule follows once the mode has settled which controls show. A
// layout design skips the rest.
void TFormDBEdit::FormShow() {
    m_pendingProtocol.clear();
    if (FirstShow) {
        FirstShow = false;
        m_fieldControls->BuildDocNumberMenu();
    }
    m_typeTab->FilterDocTypeList();
    if (m_applName->isEnabled())
        m_applName->setFocus();
    m_typeTab->SetupAccessRightsBox();
    m_lastRemark->setModified(false);
    m_lastRemarkModified = false;
    m_acceptDrops = false;
    setAcceptDrops(false);
    DocNumberCreated = false;
    updateOkAction();
    updateReadOnlyFields();
    setUpMode();
    updateCaption();
    applySizeRule();
    if (EditMode == demLayoutDesign)
        return;
    // isHidden is used because the window is not shown yet: isVisible would be false here for a
    // box the mode wants to show.
    if (!m_template->isHidden())
        m_template->SetListSource(m_dm.DataSourceTemplate, QStringLiteral("TEMPLATENAME"));
    m_templateLabel->setVisible(!m_template->isHidden());
    m_fieldControls->SetupFieldControls();
    m_typeTab->UpdateTypeDependentControls();
    // Set for a new showing, so rows of the previous record are reloaded when their tab comes up;
    // tabShown clears the flags one by one.
    VersionsPending = true;
    ProtocolPending = true;
    ToDoPending = true;
    m_protocolTab->SetDeleteAllowed(program().AdminLevelActive);
    connectLockedState();
}

void TFormDBEdit::showPreview(bool FromFileNameChange) {
    const QString file = PreviewTabController::FileToShow(
        GetFieldValue(QStringLiteral("FILENAME")),
        EditMode == demImport ? ImportFileName : QString(), FromFileNameChange);
    // PreviewPending reaches Show once and is cleared by the same expression, so a second call
    // passes false.
    m_previewTab->Show(file, GetFieldValue(QStringLiteral("APPLNAME")),
                       std::exchange(PreviewPending, false));
}

// 0 stands for no document: no open record, or one whose DOCID is still null.
int TFormDBEdit::currentDocId() const {
    VxDataSet* data = record();
    const VxField* docId =
        data && data->Active() ? data->FindField(QStringLiteral("DOCID")) : nullptr;
    return docId && !docId->IsNull() ? docId->AsInteger() : 0;
}

// Related rows load when their tab is first shown in a showing, so that
// opening the editor stays fast.
void TFormDBEdit::tabShown(int Index) {
    // setUpMode switches tabs while the window is still closed; those changes are passed over, and
    // showEvent calls again for the tab left in front.
    if (!isVisible())
        return;
    switch (Index) {
    case tabDocVers:
        // exchange clears the flag before Load, so a Load that throws is not tried again in this
        // showing.
        if (std::exchange(VersionsPending, false))
            m_versionsTab->Load(currentDocId());
        break;
    case tabPreview:
        showPreview(false);
        break;
    case tabImage:
        if (EditMode == demScan)
            m_scanPreview->setVisible(true);
        break;
    case tabToDo:
        if (std::exchange(ToDoPending, false))
            m_toDoTab->Load();
        m_toDoTab->Setup(EditMode);
        break;
    case tabProtocol:
        // Only modes below demDefaultValues load the protocol. An error is logged instead of
        // raised, and the flag is cleared after either outcome, so returning to the tab does not
        // repeat the attempt.
        if (ProtocolPending && EditMode < demDefaultValues) {
            try {
                m_protocolTab->Load(currentDocId());
            } catch (const Exception& error) {
                WriteErrorLog(QStringLiteral("TFormDBEdit: Protokoll nicht lesbar\n") +
                              error.message());
            }
            ProtocolPending = false;
        }
        break;
    case tabEditing: {
        const auto config = configuration();
        m_editingTab->Setup(EditMode, config && !config->NoEditUserName);
        break;
    }
    default:
        break;
    }
}

void TFormDBEdit::setUpMode() {
    const ModeSetup setup = RecordEditorModeSetup(EditMode, modeFacts());
    m_buttonRow->setVisible(!setup.ImportRow);
    m_importRow->setVisible(setup.ImportRow);
    // Combines with the state from updateReadOnlyFields: the mode may disable the type box but
    // never enable one whose field is read-only.
    m_applName->setEnabled(setup.TypeBoxEnabled && m_applName->isEnabled());
    m_template->setVisible(setup.TemplateBoxVisible);
    m_importLabel->setVisible(setup.ImportLabelVisible);
    m_imageFormat->setVisible(setup.PictureFormatVisible);
    m_imageFormatLabel->setVisible(setup.PictureFormatVisible);
    m_makeSql->setVisible(setup.SqlButtonVisible);
    m_choiceLists->setVisible(EditMode != demExtendedSearch && ChoiceListsActionVisible &&
                              ChoiceListsActionVisible() && m_dm.Admin().HasPickListEditor());
    m_reset->setVisible(setup.ResetButtonVisible);
    m_protocolTab->View()->setVisible(setup.ShowProtocolGrid);
    m_acceptDrops = setup.AcceptsDrops;
    setAcceptDrops(m_acceptDrops);
    HelpTopic = setup.HelpTopic;
    // The edit caption is built below from the record and the import caption in applyImportSource;
    // CaptionText keeps its value until then.
    if (EditMode != demEdit && EditMode != demImport)
        CaptionText = setup.CaptionText;
    // Hiding the active tab makes the tab widget pick a neighbour; the rule
    // is "Datei" instead, so the active tab is taken before.
    const int active = m_pages->currentIndex();
    for (int i = 0; i < DBEditTabCount; ++i)
        m_pages->setTabVisible(i, setup.Tabs[i]);
    // A tab fixed by the mode wins; next comes the tab that was open before, if still allowed;
    // else "Datei". With the preview open last time and hidden in the new mode, tabFile is chosen.
    m_pages->setCurrentIndex(setup.ActiveTab                     ? int(*setup.ActiveTab)
                             : active >= 0 && setup.Tabs[active] ? active
                                                                 : int(tabFile));

    switch (EditMode) {
    case demEdit: {
        VxDataSet* data = record();
        const auto text = [data](const char* name) {
            const VxField* field = data ? data->FindField(QLatin1String(name)) : nullptr;
            return field ? field->AsString() : QString();
        };
        const VxField* created = data ? data->FindField(QStringLiteral("CREATEDATE")) : nullptr;
        CaptionText =
            EditCaptionText(text("DOCNO"), text("DOCID"),
                            created && !created->IsNull() ? created->AsDateTime().date() : QDate(),
                            text("USERNAME"));
        break;
    }
    case demImport: {
        m_importAll->setVisible(setup.ImportAllAndCancelVisible);
        m_importCancelAll->setVisible(setup.ImportAllAndCancelVisible);
        const bool exists = QFileInfo(toNativePath(ImportFileName)).isFile();
        m_importLabel->setText(ImportLabelText(fileNamePart(ImportFileName), exists));
        m_importLabel->setToolTip(exists ? ImportFileName : QString());
        // applyImportSource below may replace these topics, so they have to be set first.
        m_importNo->setProperty("HelpContext", 2120);
        m_importCancelAll->setProperty("HelpContext", 2130);
        applyImportSource();
        break;
    }
    case demScan: {
        applyStoredImageFormat();
        if (m_imageFormat->currentIndex() < 0)
            m_imageFormat->setCurrentIndex(0);
        VxDataSet* data = record();
        VxField* applName = data ? data->FindField(QStringLiteral("APPLNAME")) : nullptr;
        // The type of the last scan is only a suggestion for an empty field; one already set is
        // kept.
        if (applName && applName->AsString().isEmpty() && !ScanApplication.isEmpty())
            applName->SetAsString(ScanApplication);
        break;
    }
    case demLayoutDesign:
        // The tab holding the panel to be designed has to be in front before the designer starts,
        // since tabChangeRefused blocks the user's switch afterwards. The main panel lies outside
        // the tabs and needs none.
        if (DesignPanel == m_drawingPanel)
            m_pages->setCurrentIndex(tabDrawing);
        else if (DesignPanel == m_otherPanel)
            m_pages->setCurrentIndex(tabOther);
        if (DesignPanel && StartLayoutDesigner)
            StartLayoutDesigner(*DesignPanel);
        break;
    default:
        break;
    }
}

void TFormDBEdit::applyImportSource() {
    const auto config = configuration();
    const std::optional<ImportSourceSetup> setup =
        ImportSourceSetupFor(ImportSource, config && config->FaxAllowCancel,
                             config && config->DirWatchAllowCancel, program().AdminLevelActive);
    // 0 is the constructor's value and means the caller set no source; it is logged, and the
    // window still opens.
    if (ImportSource == 0)
        WriteErrorLog(QStringLiteral("DBEdit.ImportSource wurde nicht definiert."));
    if (!setup)
        return;
    CaptionText = setup->CaptionText;
    HelpTopic = setup->HelpTopic;
    for (QPushButton* button : {m_importNo, m_importCancelAll}) {
        button->setEnabled(setup->CancelEnabled);
        if (setup->CancelHelpTopic)
            button->setProperty("HelpContext", setup->CancelHelpTopic);
    }
}

// Only demEdit depends on the archive's right to change attributes. The other modes leave OK
// enabled and rely on the checks in ActOKExecute, where a mode has any.
bool TFormDBEdit::OkEnabled() const {
    if (EditMode != demEdit)
        return true;
    VxDataSet* data = record();
    return data && data->Active() && archive().CanEditDocAttributes();
}

void TFormDBEdit::updateOkAction() {
    const bool enabled = OkEnabled();
    m_ok->setEnabled(enabled);
    m_importOk->setEnabled(enabled);
    m_noRightsHint->setVisible(!enabled);
    m_noRightsHelp->setVisible(!enabled);
}

void TFormDBEdit::updateCaption() {
    setWindowTitle(RecordEditorCaption(EditMode, CaptionText, m_ok->isEnabled()));
}

// Bound entry controls are usable exactly when their field may be changed.
void TFormDBEdit::updateReadOnlyFields() {
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!qobject_cast<TDBEdit*>(control) && !qobject_cast<TDBComboBox*>(control) &&
            !qobject_cast<TDBLookupComboBox*>(control))
            continue;
        // The three classes tested above also derive from TDBBinding, so the cast succeeds. A
        // control without a field is enabled.
        const VxField* field = dynamic_cast<TDBBinding*>(control)->Field();
        control->setEnabled(!field || !field->ReadOnly());
    }
}

// A locked document may still get another state when the archive allows it:
// the change is posted at once, and a state that unlocks it enables OK.
void TFormDBEdit::connectLockedState() {
    const auto config = configuration();
    if (EditMode != demEdit || !config || config->LockedDocuments.isEmpty())
        return;
    for (QWidget* control : m_mainPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* combo = qobject_cast<TDBComboBox*>(control);
        if (!combo ||
            combo->DataField().compare(QLatin1String("STATE"), Qt::CaseInsensitive) != 0 ||
            combo->property("vxLockedState").toBool())
            continue;
        // The mark goes on the combo itself, because this runs at each showing in edit mode: a
        // second connection would ask the question twice, while a combo from a rebuilt layout has
        // no mark and gets connected.
        combo->setProperty("vxLockedState", true);
        connect(combo, &QComboBox::activated, this, &TFormDBEdit::lockedStateChanged);
    }
}

void TFormDBEdit::lockedStateChanged() {
    VxDataSet* data = record();
    // With OK enabled the new state waits for the normal save, so the question would be out of
    // place.
    if (!isVisible() || m_ok->isEnabled() || !data || !archive().CanEditDocState())
        return;
    if (MessageDlg(QStringLiteral("Änderungen am gesperrten Datensatz speichern?"), mtConfirmation,
                   mbYesNo) != mrYes)
        return;
    // Post stores the record as it stands and leaves edit state; Edit opens it again, since the
    // window stays open.
    data->Post();
    data->Edit();
    // OK comes first because updateCaption reads the button. UpdateFileControls asks OkEnabled
    // itself.
    updateOkAction();
    m_fileTab->UpdateFileControls();
    updateCaption();
}

// ---- OK

void TFormDBEdit::ActOKExecute() {
    QPushButton* okButton = m_importRow->isVisible() ? m_importOk : m_ok;
    // Taking the focus makes an entry field still being edited finish its input; writePendingEdits
    // then covers what the focus change did not write.
    if (!okButton->hasFocus() && okButton->isEnabled() && okButton->isVisible())
        okButton->setFocus();
    writePendingEdits();
    VxDataSet* data = record();
    TVxArchive& docArchive = archive();
    const MandatoryCheckContext context{EditMode, ImportSource,
                                        !m_template->isHidden() && m_template->isEnabled()};
    // Both checks are lambdas, so they run only where a case calls them, and a failed mandatory
    // check keeps CheckDocType from running. Without a record both give false, and the window
    // stays open.
    const auto mandatory = [&] {
        return data && CheckMandatoryFields(docArchive, *data, context, SkipMandatoryCheck);
    };
    const auto docType = [&] {
        return data && CheckDocType(docArchive, *data, m_fileName->text());
    };
    switch (EditMode) {
    case demEdit:
    case demImport:
        if (mandatory() && docType())
            done(mrOk);
        break;
    case demNew:
        if (!mandatory() || !docType())
            break;
        // An existing file means the new record takes it over, possibly by conversion; the
        // protocol line then waits in m_pendingProtocol for the DOCID. Otherwise the document has
        // yet to be created, which CheckNewDocumentPossible judges.
        if (QFileInfo(toNativePath(m_fileName->text())).isFile()) {
            if (ConfirmImportConversion(docArchive, *data, m_fileName->text(), &m_pendingProtocol))
                done(mrOk);
        } else if (CheckNewDocumentPossible(docArchive, *data)) {
            done(mrOk);
        }
        break;
    case demScan:
        if (!mandatory())
            break;
        // The picture format is applied between the two checks, so CheckDocType and the remembered
        // type see the record after it.
        m_typeTab->ApplyPictureFormat();
        if (docType()) {
            ScanApplication = data->FieldByName(QStringLiteral("APPLNAME")).AsString();
            done(mrOk);
        }
        break;
    case demReplaceValues:
        // The replacement runs only if the index thread could be held; the scope guard then
        // releases it on leaving the block, also when the replacement throws.
        if (data && HoldIndexThreadForReplace(docArchive)) {
            const auto release = qScopeGuard([&] { ReleaseIndexThread(docArchive); });
            runReplacement(docArchive, *data);
        }
        break;
    default:
        done(mrOk);
        break;
    }
    // ApplyFileAttributes checks for itself that the bound record is the archive's current
    // document and has a file, so no mode has to be excluded here.
    m_fileTab->ApplyFileAttributes();
}

// Mode 5: the mask's values go into every document of the current search.
void TFormDBEdit::runReplacement(TVxArchive& DocArchive, VxDataSet& Mask) {
    const QList<MaskEntry> entries = FilledMaskEntries(Mask);
    switch (ConfirmReplaceValues(DocArchive, entries)) {
    case ReplaceConfirmation::Refused:
        return;
    case ReplaceConfirmation::Confirmed:
        // The normal button row is disabled during the run, so OK cannot start a second
        // replacement while the progress is shown.
        ReplaceInAllDocuments(DocArchive, entries,
                              [this](bool Enabled) { m_buttonRow->setEnabled(Enabled); });
        break;
    case ReplaceConfirmation::NothingToDo:
        break;
    }
    done(mrOk);
}

// The focus moving to OK writes the last edit only while the window is
// active; the checks and MakeSQL read the fields, so every control's
// unwritten edit goes there first (a text a field refuses raises).
void TFormDBEdit::writePendingEdits() {
    for (QWidget* control : findChildren<QWidget*>())
        if (auto* bound = dynamic_cast<TDBBinding*>(control))
            bound->DataLink().UpdateRecord();
}

// ---- The import buttons

void TFormDBEdit::importAllClick() {
    // For sources 6 to 9 the number is asked anew at the click: 4 reported gives ImportCount 5. A
    // callback that returns no value leaves the earlier count.
    if (ImportSource >= 6 && ImportSource <= 9 && ImportTodoCount)
        if (const std::optional<int> count = ImportTodoCount())
            ImportCount = *count + 1;
    if (ConfirmImportAll(ImportCount))
        done(mrAll);
}

void TFormDBEdit::importCancelClick() {
    if (ImportSource >= 6 && ImportSource <= 9 && ImportTodoCount)
        if (const std::optional<int> count = ImportTodoCount())
            ImportCount = *count + 1;
    if (ConfirmImportCancel(ImportCount))
        done(mrCancel);
}

// ---- Closing

void TFormDBEdit::reject() {
    // Escape is passed on as a click, so the question and the result of the button apply. In the
    // import row a hidden or disabled "Abbrechen" falls back to "Verwerfen"; with neither usable,
    // Escape does nothing.
    const QList<QPushButton*> cancels = m_importRow->isVisible()
                                            ? QList<QPushButton*>{m_importCancelAll, m_importNo}
                                            : QList<QPushButton*>{m_cancel};
    for (QPushButton* button : cancels)
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
}

// The tab bar lays its tabs out only while it is shown: tabs hidden or shown
// by the mode while the window was closed would keep the last showing's places.
void TFormDBEdit::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    m_pages->setTabText(tabFile, m_tabTitles[tabFile]);
    // A tab made active by the mode is shown without a change of tabs.
    tabShown(m_pages->currentIndex());
}

void TFormDBEdit::closeEvent(QCloseEvent* Event) {
    // The close event is always ignored and replaced by done, so a refusal by closeQuery keeps the
    // window open and an accepted close has the result mrCancel.
    Event->ignore();
    done(mrCancel);
}

// Overrides QDialog's slot, so the OK, cancel and import buttons all pass closeQuery here before
// the dialog ends.
void TFormDBEdit::done(int Result) {
    if (!closeQuery(Result))
        return;
    QDialog::done(Result);
}

bool TFormDBEdit::closeQuery(int Result) {
    if (EditMode == demLayoutDesign && LayoutDesignerVisible && LayoutDesignerVisible()) {
        userInterface().beep();
        ShowMessage(
            QStringLiteral("Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen."));
        return false;
    }
    if (EditMode != demImport)
        return true;
    // Sources 8 and 9 can forbid cancelling: applyImportSource has then disabled the cancel
    // button, and of the results only mrOk and mrAll are let through. This also stops the window's
    // close button, which arrives as mrCancel.
    if ((ImportSource == 8 || ImportSource == 9) && !m_importCancelAll->isEnabled() &&
        Result != mrOk && Result != mrAll) {
        const auto config = configuration();
        MessageDlg(QStringLiteral("Der Administrator hat den Abbruch der automatischen "
                                  "Dokumentübernahme verboten.\r") +
                       (config ? config->ErrorMessage : QString()),
                   mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 4407);
        return false;
    }
    // For source 8 a rejected document needs an answer before the window goes; Refuse returns
    // false and keeps it open.
    if (ImportSource == 8 && Result == mrNo)
        return AskDiscardFax(ImportFileName) != DiscardAnswer::Refuse;
    return true;
}

void TFormDBEdit::formClose() {
    // Undoes the filter that FilterDocTypeList set in FormShow; the type table is shared, and the
    // filter would otherwise outlive the window.
    if (TApplDatabase* types = m_dm.ApplDatabase())
        types->ClearApplTableFilter();
    if (m_pages->currentIndex() == tabEditing)
        m_pages->setCurrentIndex(tabFile);
    // Detached until FormShow sets the source again, so the closed window does not follow the
    // template table.
    m_template->SetListSource(nullptr, QString());
    // A version previewed from the Versionen tab goes with the window.
    if (TVxApplication* runtime = CurrApplication())
        if (VxDataSet* versions = archive().QueryDocVers())
            runtime->ClosePreview(*versions);
}

// ---- Mode 7: the tabs stay while the designer works

bool TFormDBEdit::tabChangeRefused() {
    if (EditMode != demLayoutDesign)
        return false;
    ShowMessage(QStringLiteral("Layoutdesigner ist aktiv, kein Seitenwechsel möglich."));
    return true;
}

// Whether the event would show another tab: a click on one, the keys of the
// tab bar and of the page control, a tab's mnemonic (a shortcut of the tab
// bar) or the wheel over the tab bar.
bool TFormDBEdit::changesTab(QObject* Watched, QEvent* Event) const {
    QTabBar* bar = m_pages->tabBar();
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        // Only a press on the bar itself is looked up; a press on the page control gives -1. A
        // click on the tab already in front is not a change and passes.
        const int index = Watched == bar
                              ? bar->tabAt(static_cast<QMouseEvent*>(Event)->position().toPoint())
                              : -1;
        return index >= 0 && index != m_pages->currentIndex();
    }
    case QEvent::Shortcut:
    case QEvent::Wheel:
        // The wheel over a page may scroll its content, so only the bar's own events count.
        return Watched == bar;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Ctrl with Tab, Backtab, Page Up or Page Down counts on both watched widgets, the left
        // and right arrows only on the bar.
        const bool switches = (key->modifiers() & Qt::ControlModifier) &&
                              (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                               key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        const bool arrows =
            Watched == bar && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right);
        return switches || arrows;
    }
    default:
        return false;
    }
}

bool TFormDBEdit::eventFilter(QObject* Watched, QEvent* Event) {
    // The order of the conditions matters: tabChangeRefused shows a message, so it is asked last.
    // Returning true swallows the event; in other modes it goes on unchanged.
    if ((Watched == m_pages || Watched == m_pages->tabBar()) && changesTab(Watched, Event) &&
        tabChangeRefused())
        return true;
    return QDialog::eventFilter(Watched, Event);
}

// ---- Files dropped on the window

void TFormDBEdit::dragEnterEvent(QDragEnterEvent* Event) {
    // Only the first of several dragged items decides, and it has to be a local file; dropEvent
    // makes the same test.
    if (m_acceptDrops && Event->mimeData()->hasUrls() &&
        Event->mimeData()->urls().first().isLocalFile())
        Event->acceptProposedAction();
}

void TFormDBEdit::dropEvent(QDropEvent* Event) {
    const QList<QUrl> urls = Event->mimeData()->urls();
    if (!m_acceptDrops || urls.isEmpty() || !urls.first().isLocalFile())
        return;
    DroppedFileName = urls.first().toLocalFile();
    Event->acceptProposedAction();
    QWidget* versions = m_tabs[tabDocVers];
    // The drop point is in window coordinates and is mapped to the page. Over the versions page,
    // while it is in front, the file goes to RunDocVersAction; anywhere else it relinks the
    // record.
    const bool onVersions =
        m_pages->currentIndex() == tabDocVers &&
        versions->rect().contains(versions->mapFrom(this, Event->position().toPoint()));
    if (!onVersions)
        m_fileTab->RelinkDroppedFile(DroppedFileName);
    else if (RunDocVersAction)
        RunDocVersAction(*versions);
}

QString TFormDBEdit::GetFieldValue(const QString& FieldName) const {
    return m_fieldControls->GetFieldValue(FieldName);
}

void TFormDBEdit::SetFieldValue(const QString& FieldName, const QString& Text) {
    m_fieldControls->SetFieldValue(FieldName, Text);
}

// ---- Other buttons

void TFormDBEdit::helpClick() {
    ShowHelpTopicOrTell(HelpTopic);
}

void TFormDBEdit::choiceListsClick() {
    if (EditMode == demLayoutDesign || !m_dm.Admin().HasPickListEditor())
        return;
    const QStringList changed = m_dm.Admin().ShowPickListEditor(archive());
    if (!UpdatePickListControls)
        return;
    // changed may be empty, and then the loop does not run; otherwise UpdatePickListControls gets
    // the entries one at a time, from the last to the first.
    for (qsizetype i = changed.size() - 1; i >= 0; --i)
        UpdatePickListControls(changed.at(i));
}

void TFormDBEdit::makeSqlClick() {
    QString sql;
    writePendingEdits();
    // In the extended search the mask becomes a statement: the document table's name, a line break
    // and the WHERE clause of MakeSQL. An empty mask gives no WHERE, so the statement selects all
    // rows. In other modes sql stays empty and ShowSqlWindow gets no statement.
    if (EditMode == demExtendedSearch)
        sql = QStringLiteral("SELECT * FROM ") + archive().DocTableName() + u'\n' + MakeSQL();
    if (m_dm.Admin().ShowSqlWindow(sql))
        done(mrCancel);
}

QString TFormDBEdit::MakeSQL() {
    VxDataSet* data = record();
    return data ? MakeSearchWhere(archive(), *data) : QString();
}

void TFormDBEdit::resetClick() {
    VxDataSet* data = record();
    if (!data ||
        MessageDlg(QStringLiteral("Alle Eingabefelder löschen?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    // TEMPLATENAME is left alone: FilledMaskEntries never treats it as a value, so it adds nothing
    // to a search or a replacement.
    for (VxField* field : data->Fields())
        if (field->FieldName().compare(QLatin1String("TEMPLATENAME"), Qt::CaseInsensitive) != 0)
            field->Clear();
}
