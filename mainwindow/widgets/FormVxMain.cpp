#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileIcons.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/capture/BrowserCaptureController.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/capture/ScanController.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/dragdrop/TaoController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/newdocument/NewDocumentFlow.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/ui/WidgetHint.h"
#include "mainwindow/widgets/FormPreview.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The narrowest the project navigator may become beside its splitter.
constexpr int SplitterProjectNavMinSize = 30;

// The registry key of the bar layout and its one value.
QString barLayoutKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormMain.MainMenu");
}
const QString BarLayoutValue = QStringLiteral("BarLayout");

QWidget* panel(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TFormVxMain::TFormVxMain(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent)
    : QMainWindow(Parent)
    , m_dm(DataModule)
    , m_arguments(Arguments) {
    setObjectName(QStringLiteral("FormVxMain"));
    m_registry = new ActionRegistry(*this);
    m_actions = &m_registry->List();
    m_registry->IsUserInList = [this](const QString& users) {
        return m_dm.Admin().IsUserInList(users);
    };
    connect(m_registry, &ActionRegistry::VisibilityUpdated, this,
            &TFormVxMain::followActionVisibility);
    m_status = new StatusPresenter(*this, *m_dm.DocArchive());
    m_menus = new MainMenus(*this);
    m_session = new ArchiveSession(*this, m_dm, *m_status, *Menu(QStringLiteral("Da&tei")));
    m_documentGrid = new DocumentGridController(*this, *m_session, *m_registry, *m_status);
    m_grid = m_documentGrid->Grid();
    m_gridColumns = m_documentGrid->Columns();
    m_grouping = m_documentGrid->Grouping();
    connect(m_documentGrid, &DocumentGridController::DocumentActionsNeeded, this,
            &TFormVxMain::UpdateDocumentActions);
    connect(m_documentGrid, &DocumentGridController::ShellMenuRequested, this,
            &TFormVxMain::ShowDocumentShellMenu);
    m_session->AddParticipant(*m_documentGrid);
    m_session->AddParticipant(*this);
    createComponents();
    createActions();
    createTransferControllers();
    // Around the recent archives and documents, after the common update rules.
    createFileActions();
    createTimers();
    createDragDrop();
    m_dm.SetWindow(this);
    FormCreate();
}

TFormVxMain::~TFormVxMain() {
    // The hooks call into this window: none may run while its widgets go.
    const QList<QObject*> objects = findChildren<QObject*>();
    for (QObject* object : objects)
        if (dynamic_cast<EventHook*>(object))
            delete object;
    // The controllers leave the clipboard and their widgets while both exist.
    delete m_taoGrid;
    delete m_taoNavigator;
    if (&m_dm.Window() == this)
        m_dm.SetWindow(nullptr);
    releaseToDoWindows();
}

// ---- Components

void TFormVxMain::createComponents() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);

    m_panelMain = panel("PanelMain", client);
    clientLayout->addWidget(m_panelMain);
    auto* mainLayout = new QHBoxLayout(m_panelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_splitterProjectNav = new QSplitter(Qt::Horizontal, m_panelMain);
    m_splitterProjectNav->setObjectName(QStringLiteral("SplitterProjectNav"));
    m_splitterProjectNav->setChildrenCollapsible(false);
    mainLayout->addWidget(m_splitterProjectNav);
    m_splitterProjectNav->addWidget(createProjectNav());
    m_splitterProjectNav->addWidget(createTableAndFields());
    m_splitterProjectNav->setStretchFactor(1, 1);

    setStatusBar(m_status->StatusBar());
}

QWidget* TFormVxMain::createProjectNav() {
    m_panelProjectNav = panel("PanelProjectNav", nullptr);
    m_panelProjectNav->setMinimumWidth(SplitterProjectNavMinSize);
    auto* layout = new QVBoxLayout(m_panelProjectNav);
    layout->setContentsMargins(0, 0, 0, 0);
    m_labelProjectNav = new QLabel(QStringLiteral("  Projektnavigator"), m_panelProjectNav);
    m_labelProjectNav->setObjectName(QStringLiteral("LabelProjectNav"));
    layout->addWidget(m_labelProjectNav);

    QWidget* dbSelectPanel = panel("PanelCmbxDBSelect", m_panelProjectNav);
    auto* dbSelectLayout = new QHBoxLayout(dbSelectPanel);
    dbSelectLayout->setContentsMargins(0, 0, 0, 0);
    auto* dbSelect = new QComboBox(dbSelectPanel);
    dbSelect->setObjectName(QStringLiteral("CmBxDBSelect"));
    setHint(dbSelect, QStringLiteral("Archiv-Schnellauswahl"));
    dbSelectLayout->addWidget(dbSelect);
    layout->addWidget(dbSelectPanel);

    m_projectNavigator = new TVxTreeView(m_panelProjectNav);
    m_projectNavigator->setObjectName(QStringLiteral("ProjectNavigator"));
    setHint(m_projectNavigator, QStringLiteral("Projektauswahl"));
    m_projectNavigator->installEventFilter(this);
    layout->addWidget(m_projectNavigator, 1);
    return m_panelProjectNav;
}

QWidget* TFormVxMain::createTableAndFields() {
    m_panelTableAndFields = panel("PanelTableAndFields", nullptr);
    auto* layout = new QVBoxLayout(m_panelTableAndFields);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitterMain = new QSplitter(Qt::Vertical, m_panelTableAndFields);
    splitterMain->setObjectName(QStringLiteral("SplitterMain"));
    layout->addWidget(splitterMain);

    // The search fields' layout comes with record entry; until then the panel
    // holds only its own buttons and the full-text field.
    QWidget* searchFields = panel("LayoutPanelSearchFields", nullptr);
    setHint(searchFields, QStringLiteral("Geben Sie Daten in die Suchfelder ein, um die "
                                         "Dokumenttabelle zu filtern"));
    auto* searchLayout = new QHBoxLayout(searchFields);
    auto* lockSearch = new QToolButton(searchFields);
    lockSearch->setObjectName(QStringLiteral("BtnLockSearch"));
    lockSearch->setCheckable(true);
    lockSearch->installEventFilter(this);
    searchLayout->addWidget(lockSearch);
    m_btnSearch = new QToolButton(searchFields);
    m_btnSearch->setObjectName(QStringLiteral("BtnSearch"));
    m_btnSearch->setCheckable(true);
    m_btnSearch->installEventFilter(this);
    searchLayout->addWidget(m_btnSearch);
    m_labelFti = new QLabel(QStringLiteral("Im Index"), searchFields);
    m_labelFti->setObjectName(QStringLiteral("LabelFTI"));
    searchLayout->addWidget(m_labelFti);
    m_editFti = new QLineEdit(searchFields);
    m_editFti->setObjectName(QStringLiteral("EditFTI"));
    setHint(m_editFti, QStringLiteral("Suche im Volltextindex"));
    searchLayout->addWidget(m_editFti);
    searchLayout->addStretch(1);
    splitterMain->addWidget(searchFields);

    QWidget* gridPanel = panel("PanelDBGrid", nullptr);
    auto* gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_status->TableInfoPanel(gridPanel));

    gridLayout->addWidget(createDockingAtGrid(gridPanel), 1);
    splitterMain->addWidget(gridPanel);
    splitterMain->setStretchFactor(1, 1);
    return m_panelTableAndFields;
}

// The grid in an inner window whose right dock area takes the preview window
// alone; the separator before it sizes the preview.
QWidget* TFormVxMain::createDockingAtGrid(QWidget* Parent) {
    m_panelDockingAtGrid = new QMainWindow(Parent);
    // A main window is a window of its own unless told otherwise.
    m_panelDockingAtGrid->setWindowFlags(Qt::Widget);
    m_panelDockingAtGrid->setObjectName(QStringLiteral("PanelDockingAtGrid"));
    m_panelDockingAtGrid->setDockOptions(QMainWindow::AnimatedDocks);
    m_panelDockingAtGrid->setCentralWidget(m_documentGrid->GridView());
    // The separator is no widget: a tool tip over no child is over it.
    auto* separatorHint = new EventHook(this, [this](QObject*, QEvent* Event) {
        if (Event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(Event);
        if (m_panelDockingAtGrid->childAt(help->pos()))
            return false;
        QToolTip::showText(help->globalPos(), QStringLiteral("Vorschaugröße ändern"),
                           m_panelDockingAtGrid);
        return true;
    });
    m_panelDockingAtGrid->installEventFilter(separatorHint);
    return m_panelDockingAtGrid;
}

// The menus by their captions; the actions are entered by the work that
// builds each handler. The main menu is bar 0, a tool bar of its own, so that
// the stored bar layout covers it like every other bar.
void TFormVxMain::createActions() {
    m_otherCmdsMenu =
        Menu(QStringLiteral("&Dokument"))->addMenu(QStringLiteral("benutzerdefinierte Befehle"));
    m_otherCmdsMenu->setObjectName(QStringLiteral("MDocOtherCmds"));
    connect(m_otherCmdsMenu, &QMenu::aboutToShow, this, &TFormVxMain::MDocOtherCmdsGetData);
    m_lockBars =
        Menu(QStringLiteral("&Optionen"))->addAction(QStringLiteral("Symbolleisten fi&xieren"));
    m_lockBars->setObjectName(QStringLiteral("dxBarBtnLockBars"));
    m_lockBars->setCheckable(true);

    QAction* adminLogin =
        m_actions->Add(QStringLiteral("ActAdminLogin"), QStringLiteral("&Administrator..."),
                       [this](QObject* sender) { ActAdminLoginExecute(sender); });
    Menu(QStringLiteral("Ad&ministrator"))->addAction(adminLogin);
    Menu(QStringLiteral("&Entwickler"))->addAction(adminLogin);
    createSearchActions();
    createDocumentActions();
    m_documentGrid->CreateActions(*m_menus);
    createProjectNavActions();
    createEditActions();
    installUpdateRules();
    // Its rules join the record editor's presence to the common ones.
    m_newDocuments =
        new NewDocumentFlow(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    m_newDocuments->SelectedProjectPath = [this] { return SelectedProjectPath(); };
    m_newDocuments->RunAfterEditDBFields = [this] { return RunAfterEditDBFields(); };
    m_newDocuments->CadProgramInstalled = [this](const QString& ActionName) {
        return cadProgramInstalled(ActionName);
    };
    m_newDocuments->CreateActions(*m_menus);
    createToDoActions();
    // After the common rules: mail joins the send-mail dialog's presence.
    createSendToActions();
    createDocInfoActions();
    createDeleteActions();
    m_scanning = new ScanController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_scanning->CreateActions(*m_menus);
    m_browserCapture =
        new BrowserCaptureController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_browserCapture->CreateActions(*m_menus);
    m_importList =
        new ImportListController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_importList->CreateActions(*m_menus);
    createAdminMenuActions();
    createOptionsActions();
    createBarActions();
    createHelpActions();
}

void TFormVxMain::createTimers() {
    const auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    timer("TimerSearch", 700);
    timer("TimerExpandTreeNode", 400);
}

// ---- Creation

void TFormVxMain::FormCreate() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    m_applicationTitle = QApplication::applicationDisplayName();
    ShowMainPanel(false, false);
    m_defaultFont = font();
    setWindowTitle(program().FullProgramName);
    m_projectNavigator->SetEmptySearchText(QStringLiteral("<<LEER>>"));
    setDockOptions(dockOptions() & ~QMainWindow::AllowNestedDocks);

    setMenuShown(QStringLiteral("&Entwickler"), false);
    m_lockBars->setChecked(!config || config->BarCustomizing != 2);
    LoadMainComponentSettings();
    loadBarLayout();
    LoadUserMenu();
    // After the user menu: its items are part of the menus as built.
    loadBarContents();

    SetActionVisible(QStringLiteral("ActHelpUserManual"),
                     QFileInfo::exists(program().ProgramDir + QStringLiteral("handbuch.pdf")));
    SetActionVisible(QStringLiteral("ActDocRecoverDoc"), false);

    if (config) {
        m_importList->SetUpFaxImport(*config);
        SetActionVisible(QStringLiteral("ActOptionsLayout_DBEditEditing"), false);
        SetActionVisible(QStringLiteral("ActDocImportProjectsFromPath"), config->V7Active);
        m_projectNavigator->setDragEnabled(config->V7Active);
    }

    m_dm.LoadUsers();
    ApplyProjectNavigatorOptions();
    if (config && !config->UserSettingsFound)
        applyNewUserLayout();

    ApplyLoadAllRecords();
    if (config && config->Watch)
        m_dm.Capture().DirWatchStart();
}

// A stored layout that hides the main menu would leave the user without any
// menu: every bar is shown again and the repair is logged. The layout as
// built is kept first: the menu reset goes back to it.
void TFormVxMain::loadBarLayout() {
    keepBuiltInBars();
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        if (!registry.openKeyReadOnly(barLayoutKey()) || !registry.valueExists(BarLayoutValue))
            return;
        restoreState(registry.readBinaryData(BarLayoutValue));
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormCreate: ") + error.message());
        return;
    }
    if (!m_menus->MainMenuBar()->isHidden())
        return;
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setVisible(true);
    WriteErrorLog(QStringLiteral("Beim Start war das Hauptmenü unsichtbar, Einstellung "
                                 "zurückgesetzt"));
}

void TFormVxMain::saveBarLayout() {
    Registry registry;
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(barLayoutKey(), true))
        return;
    registry.writeBinaryData(BarLayoutValue, saveState());
    saveBarContents(registry);
}

void TFormVxMain::applyNewUserLayout() {
    m_splitterProjectNav->setSizes({134, std::max(1, width() - 134)});
    move(10, 10);
    // Wide enough for the search panel up to the full-text field; the panel is
    // not laid out yet, so its size hint stands for the field's right edge.
    int formWidth = width();
    if (!m_editFti->isHidden())
        formWidth = 134 + m_splitterProjectNav->handleWidth() +
                    m_editFti->parentWidget()->sizeHint().width() + 50;
    int formHeight = 600;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        if (available.width() < formWidth)
            formWidth = available.width() - 20;
        if (available.height() < formHeight)
            formHeight = available.height() - 20;
    }
    resize(formWidth, formHeight);
}

void TFormVxMain::ApplyProjectNavigatorOptions() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    if (!config->PrjPreselect)
        config->AllowAllProjects = true;
    m_projectNavigator->SetFirstNodeType(
        !config->PrjPreselect || config->AllowAllProjects ? vxtvfnAllItems : vxtvfnEmptyItem);
    m_projectNavigator->SetOperatorOR(config->SearchOperatorOR);
}

// ---- Events

void TFormVxMain::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (m_startUpQueued)
        return;
    m_startUpQueued = true;
    QMetaObject::invokeMethod(this, &TFormVxMain::DelayedStartUp, Qt::QueuedConnection);
}

void TFormVxMain::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    FormResize();
}

// A navigator squeezed below the splitter's minimum gets that minimum back.
void TFormVxMain::FormResize() {
    if (m_panelProjectNav->isHidden() || m_panelProjectNav->width() >= SplitterProjectNavMinSize)
        return;
    const QList<int> sizes = m_splitterProjectNav->sizes();
    if (sizes.size() == 2)
        m_splitterProjectNav->setSizes(
            {SplitterProjectNavMinSize,
             std::max(0, sizes[0] + sizes[1] - SplitterProjectNavMinSize)});
}

// Status tips are the long part of the hints: they go to status panel 1, not
// over the whole status bar.
bool TFormVxMain::event(QEvent* Event) {
    if (Event->type() == QEvent::StatusTip) {
        m_status->ShowHint(static_cast<QStatusTipEvent*>(Event)->tip());
        return true;
    }
    return QMainWindow::event(Event);
}

// ---- The window

void TFormVxMain::UpdateCaption() {
    QString caption = program().FullProgramName + QStringLiteral(" - ") + program().UserName;
    const TVxArchive* archive = m_dm.DocArchive();
    if (archive->IsConnected()) {
        caption += QStringLiteral(" @ ");
        if (archivedDocumentsShown())
            caption +=
                QLatin1Char('[') + archive->Caption() + QStringLiteral("] archivierte Dokumente");
        else
            caption += archive->Caption();
    }
    setWindowTitle(caption);
}

// The check of ActViewDtsDocArchive mirrors the archive's table; until that
// action is entered the archive itself answers.
bool TFormVxMain::archivedDocumentsShown() const {
    if (Action(QStringLiteral("ActViewDtsDocArchive")))
        return IsActionChecked(QStringLiteral("ActViewDtsDocArchive"));
    return m_dm.DocArchive()->DocTableSource() == dtsDocArchive;
}

void TFormVxMain::ShowMainPanel(bool Visible, bool WithScreen) {
    m_panelMain->setVisible(Visible);
    centralWidget()->setBackgroundRole(Visible ? QPalette::Button : QPalette::Dark);
    if (!Visible && WithScreen && !QCoreApplication::closingDown() && !m_noArchiveScreen)
        createNoArchiveScreen();
}

void TFormVxMain::ShowStatusText(const QString& Text) {
    m_status->ShowStatusText(Text);
}

QString TFormVxMain::CurrentHint() const {
    return m_status->CurrentHint();
}

// ---- What the data module asks

void TFormVxMain::SetWaitCursor(bool Wait) {
    m_status->SetWaitCursor(Wait);
}

void TFormVxMain::UpdateDocCount() {
    m_status->UpdateDocCount();
}

void TFormVxMain::ShowFtiProgress(int Max, int Pos) {
    m_status->ShowFtiProgress(Max, Pos);
}

void TFormVxMain::ShowHintPopup(const QString& Text) {
    m_status->ShowHintPopup(Text);
}

void TFormVxMain::ShowHintPopup(const QString& Text, int X, int Y, const QColor& Colour,
                                int Width) {
    m_status->ShowHintPopup(Text, X, Y, Colour, Width);
}

void TFormVxMain::UpdateTableInfo() {
    m_status->UpdateTableInfo();
}

QString TFormVxMain::TableCaption() const {
    return m_status->TableCaption();
}

void TFormVxMain::AddLastOpenedDocument(int DOCID) {
    m_session->AddLastOpenedDocument(DOCID);
}

QStringList TFormVxMain::LastOpenedDocuments() const {
    return m_session->RecentDocumentList().Entries();
}

void TFormVxMain::ReloadTypeImages() {
    m_documentGrid->ReloadTypeImages();
}

void TFormVxMain::ApplyLoadAllRecords() {
    m_documentGrid->ApplyLoadAllRecords();
}

// ---- The current document

void TFormVxMain::CurrentDocChanged() {
    m_session->ForgetCurrentFile();
    TVxArchive* archive = m_dm.DocArchive();
    TApplDatabase* types = m_dm.ApplDatabase();
    if (!archive->IsConnected() || !types->IsConnected())
        return;
    m_documentGrid->CurrentDocChanged();
    VxDataSet* query = archive->QueryDoc();
    if (query->Active() && query->State() == DataSetState::dsBrowse && !query->IsEmpty() &&
        !types->LocateCurrDocAppl())
        ShowStatusText(QStringLiteral(" * Anwendung: ") +
                       query->FieldByName(QStringLiteral("APPLNAME")).AsString() +
                       QStringLiteral(" nicht definiert *"));
    ReapplyToDoFilter(true);
    if (ConfigurationInForce()->EnableAct && m_documentGrid->SelectedRowCount() == 1)
        UpdateDocumentActions();
    updateTypeIcon();
}

// The icon of the program that opens the current file, else that of the
// document's type.
void TFormVxMain::updateTypeIcon() {
    if (!m_status->TypeIconShown())
        return;
    QIcon icon;
    try {
        if (m_session->CurrentFileExists()) {
            const QString program =
                FindProgramForVerb(m_dm.DocArchive()->CurrentFileName(), QStringLiteral("open"));
            if (!program.isEmpty())
                icon = ExtractFileIcon(program, 0);
        } else if (HasSelectedDocuments()) {
            VxDataSet* appl = m_dm.ApplDatabase()->TableAppl();
            if (appl && appl->Active() && !appl->IsEmpty())
                if (const VxField* file = appl->FindField(QStringLiteral("ICONFILE")))
                    icon = ExtractFileIcon(file->AsString(), 0);
        }
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.CurrentDocChanged: ") + error.message());
    }
    m_status->ShowTypeIcon(icon);
}
