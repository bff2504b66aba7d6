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
#include "mainwindow/actions/AdminLevel.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/bars/BarLayouts.h"
#include "mainwindow/capture/BrowserCaptureController.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/capture/ScanController.h"
#include "mainwindow/commands/ApplicationActivation.h"
#include "mainwindow/commands/DeleteCommands.h"
#include "mainwindow/commands/DocumentCommands.h"
#include "mainwindow/commands/DocumentInfoCommands.h"
#include "mainwindow/commands/ExportCommands.h"
#include "mainwindow/commands/SendToCommands.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/exchange/ClipboardController.h"
#include "mainwindow/exchange/DragDropController.h"
#include "mainwindow/fileactions/ArchiveFileActions.h"
#include "mainwindow/menus/AdminMenuController.h"
#include "mainwindow/menus/CadMenuController.h"
#include "mainwindow/menus/DeveloperMenuController.h"
#include "mainwindow/menus/HelpController.h"
#include "mainwindow/menus/OptionsMenuController.h"
#include "mainwindow/menus/UserMenuController.h"
#include "mainwindow/navigator/ArchiveQuickChoice.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/newdocument/NewDocumentFlow.h"
#include "mainwindow/previewwindow/FormPreview.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/startup/StartUp.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/FormTodoPopup.h"
#include "mainwindow/todo/ToDoController.h"
#include "mainwindow/todo/ToDoForms.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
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
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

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
    m_adminLevel = new AdminLevel(*this, *m_registry, *m_menus);
    m_adminLevel->AskAdminPassword = [this](const QString& Prompt, QString& Password) {
        return m_dm.Admin().AskAdminPassword(Prompt, Password);
    };
    m_adminLevel->UpdateCaption = [this] { UpdateCaption(); };
    m_session = new ArchiveSession(*this, m_dm, *m_status, *Menu(QStringLiteral("Da&tei")));
    m_documentGrid = new DocumentGridController(*this, *m_session, *m_registry, *m_status);
    m_grid = m_documentGrid->Grid();
    m_gridColumns = m_documentGrid->Columns();
    m_grouping = m_documentGrid->Grouping();
    m_projectNavigatorController = new ProjectNavigatorController(*this, *m_session, *m_registry);
    m_panelProjectNav = m_projectNavigatorController->Panel();
    m_projectNavigator = &m_projectNavigatorController->Navigator();
    m_projectNavigatorController->UpdatePickListControls = [this](TVxDBField& Field) {
        UpdatePickListControls(Field);
    };
    m_projectNavigatorController->DeveloperSwitch = [this] { m_adminLevel->DeveloperSwitch(); };
    m_projectNavigatorController->QuickChoice().ReloadTypeImages = [this] { ReloadTypeImages(); };
    m_session->AddParticipant(*m_documentGrid);
    m_session->AddParticipant(*m_projectNavigatorController);
    createComponents();
    m_session->AddParticipant(*m_searchPanel);
    m_session->AddParticipant(*this);
    createCommands();
    m_toDoController = new ToDoController(*this, *m_session, *m_registry, *m_documentGrid);
    m_session->AddParticipant(*m_toDoController);
    m_previewController = new PreviewController(*this, m_dm, *m_registry, *m_panelDockingAtGrid);
    createActions();
    createFileActions();
    createStartUp();
    m_shutdownParticipants = {m_session, m_importList, this, m_barLayouts};
    m_barLayouts->CloseSettingsWindows = [this] {
        delete FormToDo();
        delete FormToDoEdit();
        delete FormTodoPopup();
        m_previewController->DeletePreviewWindow();
    };
    m_dragDrop = new DragDropController(*this, *m_session, *m_registry, *m_status, *m_documentGrid,
                                        *m_projectNavigatorController, *m_clipboard);
    m_dm.SetWindow(this);
    FormCreate();
}

TFormVxMain::~TFormVxMain() {
    // The hooks call into this window: none may run while its widgets go.
    const QList<QObject*> objects = findChildren<QObject*>();
    for (QObject* object : objects)
        if (dynamic_cast<EventHook*>(object))
            delete object;
    // The transfer controllers leave the clipboard and their widgets while
    // both exist.
    delete m_dragDrop;
    delete m_clipboard;
    if (&m_dm.Window() == this)
        m_dm.SetWindow(nullptr);
}

// ---- The commands on the documents meant

void TFormVxMain::createCommands() {
    m_documentCommands =
        new DocumentCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    connect(m_documentGrid, &DocumentGridController::DocumentActionsNeeded, m_documentCommands,
            &DocumentCommands::UpdateDocumentActions);
    connect(m_documentGrid, &DocumentGridController::ShellMenuRequested, m_documentCommands,
            &DocumentCommands::ShowDocumentShellMenu);
    m_session->AddParticipant(*m_documentCommands);

    m_deleteCommands =
        new DeleteCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    m_deleteCommands->FocusedRowIsGroup = [this] {
        const QModelIndex focused = m_grid->currentIndex();
        return focused.isValid() && m_grid->model()->hasChildren(focused.siblingAtColumn(0));
    };
    m_deleteCommands->SetGridUpdatesEnabled = [this](bool Enabled) {
        m_grid->setUpdatesEnabled(Enabled);
    };
    m_deleteCommands->FloatDockedPreview = [this] {
        TFormPreview* preview = m_previewController->FormPreview();
        if (preview && !preview->isFloating())
            preview->FloatAtStoredPosition();
    };

    m_sendToCommands =
        new SendToCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    m_exportCommands = new ExportCommands(*this, *m_session, *m_registry, *m_status, *m_grid);

    m_documentInfoCommands =
        new DocumentInfoCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    m_documentInfoCommands->UpdateDocumentActions = [this] {
        m_documentCommands->UpdateDocumentActions();
    };
    m_documentInfoCommands->ShowDocumentShellMenu = [this](const QPoint& Pos) {
        m_documentCommands->ShowDocumentShellMenu(Pos);
    };

    m_activation = new ApplicationActivation(*this, *m_session, *m_status, *m_documentGrid);
    m_documentCommands->UpdateCurrentDocumentIndex = [this] {
        m_activation->UpdateCurrentDocumentIndex();
    };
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
    m_splitterProjectNav->addWidget(m_projectNavigatorController->Panel());
    m_splitterProjectNav->addWidget(createTableAndFields());
    m_splitterProjectNav->setStretchFactor(1, 1);

    setStatusBar(m_status->StatusBar());
}

QWidget* TFormVxMain::createTableAndFields() {
    m_panelTableAndFields = panel("PanelTableAndFields", nullptr);
    auto* layout = new QVBoxLayout(m_panelTableAndFields);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitterMain = new QSplitter(Qt::Vertical, m_panelTableAndFields);
    splitterMain->setObjectName(QStringLiteral("SplitterMain"));
    layout->addWidget(splitterMain);

    m_searchPanel = new SearchPanelController(*this, *m_session, *m_registry, *m_status,
                                              *m_documentGrid, *m_projectNavigator);
    m_searchPanel->NavigatorShown = [this] { return !m_panelProjectNav->isHidden(); };
    splitterMain->addWidget(m_searchPanel->Panel());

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
    m_barLayouts = new BarLayouts(*this, *m_session, *m_registry, *m_menus);
    createMenuControllers();

    m_adminLevel->CreateActions();
    m_searchPanel->CreateActions(*m_menus);
    m_documentCommands->CreateActions(*m_menus);
    m_documentGrid->CreateActions(*m_menus);
    m_projectNavigatorController->CreateActions(*m_menus);
    m_clipboard =
        new ClipboardController(*this, *m_session, *m_registry, *m_grid, *m_projectNavigator);
    m_clipboard->CreateActions(*m_menus);
    // Its rules join the record editor's presence to the common ones.
    m_newDocuments =
        new NewDocumentFlow(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    m_newDocuments->SelectedProjectPath = [this] {
        return m_projectNavigatorController->SelectedProjectPath();
    };
    m_newDocuments->RunAfterEditDBFields = [this] {
        return m_documentCommands->RunAfterEditDBFields();
    };
    m_newDocuments->CadProgramInstalled = [this](const QString& ActionName) {
        return m_cadMenus->cadProgramInstalled(ActionName);
    };
    m_newDocuments->CreateActions(*m_menus);
    m_toDoController->CreateActions(*m_menus);
    // After the common rules: mail joins the send-mail dialog's presence.
    m_sendToCommands->CreateActions(*m_menus);
    m_documentInfoCommands->CreateActions(*m_menus);
    // The CAD menus' actions come between the document's and the edit menu's.
    m_cadMenus->CreateActions();
    m_developerMenu->CreateActions();
    m_clipboard->CreateDeleteAndSelectAllActions(*m_menus);
    m_deleteCommands->CreateActions(*m_menus);
    m_scanning = new ScanController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_scanning->CreateActions(*m_menus);
    m_browserCapture =
        new BrowserCaptureController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_browserCapture->CreateActions(*m_menus);
    m_importList =
        new ImportListController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_importList->CreateActions(*m_menus);
    m_adminMenu->CreateActions();
    m_optionsMenu->CreateActions();
    m_barLayouts->CreateActions();
    m_barLayouts->AddCustomizeItem(m_documentGrid->PopupDBGrid(),
                                   QStringLiteral("Dokumenttabelle"));
    m_barLayouts->AddCustomizeItem(m_documentGrid->PopupDBGridHeader(),
                                   QStringLiteral("Spaltenkopf"));
    m_barLayouts->AddCustomizeItem(m_projectNavigatorController->PopupPrjNav(),
                                   QStringLiteral("Projektnavigator"));
    m_help->CreateActions();
}

// Around the recent archives and documents "Da&tei" holds; the export's two
// actions are entered among them.
void TFormVxMain::createFileActions() {
    m_fileActions = new ArchiveFileActions(*this, *m_session, *m_registry, *m_status, m_arguments);
    m_fileActions->EnterExportActions = [this] { m_exportCommands->CreateActions(); };
    m_fileActions->ShowAllDocuments = [this] { m_searchPanel->ShowAllDocuments(); };
    m_fileActions->ShowInitialDocuments = [this] { m_searchPanel->ShowInitialDocuments(); };
    m_fileActions->ApplyLoadAllRecords = [this] { m_documentGrid->ApplyLoadAllRecords(); };
    m_fileActions->ShowNoArchiveScreen = [this] { ShowMainPanel(false, true); };
    m_fileActions->ReapplyToDoFilter = [this] { m_toDoController->ReapplyToDoFilter(false); };
    m_fileActions->CreateActions(*m_menus);
}

void TFormVxMain::createStartUp() {
    m_startUp = new StartUp(*this, *m_session, *m_registry, *m_status, m_arguments);
    m_startUp->CheckAdminPassword = [this] { m_adminLevel->CheckAdminPassword(); };
    m_startUp->ShowOpenedDatabases = [this] { showOpenedDatabases(); };
    m_startUp->ArrangeFirstStart = [this] {
        m_projectNavigator->expandAll();
        m_documentGrid->SetGridColumnVisible(QStringLiteral("DOCID"), false);
        m_documentGrid->SetGridColumnVisible(QStringLiteral("NOTES"), false);
    };
    m_startUp->FitGridColumns = [this] { m_documentGrid->FitGridColumns(); };
    m_startUp->ShowAllDocuments = [this] { m_searchPanel->ShowAllDocuments(); };
    m_startUp->SynchronizeFromCommandLine = [this] { m_fileActions->SynchronizeFromCommandLine(); };
    m_startUp->RestoreDockedPreview = [this] {
        if (VxDataSet* documents = m_dm.DocArchive()->QueryDoc(); documents && m_showDockedPreview)
            m_previewController->ShowPreviewWindow(*documents);
    };
}

void TFormVxMain::DelayedStartUp() {
    m_startUp->DelayedStartUp();
}

void TFormVxMain::showOpenedDatabases() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    UpdateCaption();
    if (!m_dm.DocArchive()->IsConnected())
        ShowMainPanel(false, true);
    UpdateActionVisibility();
    m_documentCommands->UpdateDocumentActions();
    SetActionChecked(QStringLiteral("ActViewShowProjectNav"), !m_panelProjectNav->isHidden());
    m_status->SetTypeIconShown(config && config->ShowIcon);
    CurrentDocChanged();
    focusNextChild();
}

// The controllers of the menus that are not about documents; each enters its
// actions where createActions calls it, so that the menus keep their order.
void TFormVxMain::createMenuControllers() {
    m_userMenu = new UserMenuController(*this, *m_session, *m_registry);
    m_help = new HelpController(*this, *m_session, *m_registry, *m_menus, m_arguments);
    m_help->UpdateCaption = [this] { UpdateCaption(); };
    m_optionsMenu = new OptionsMenuController(*this, *m_session, *m_registry, *m_menus, *m_status,
                                              *m_adminLevel);
    m_optionsMenu->ApplySettings = [this] { ApplySettings(); };
    m_optionsMenu->UpdatePickListControls = [this](TVxDBField& Field) {
        UpdatePickListControls(Field);
    };
    m_optionsMenu->CurrentDocChanged = [this] { CurrentDocChanged(); };
    m_optionsMenu->UpdateCaption = [this] { UpdateCaption(); };
    m_optionsMenu->SearchPanel = [this] { return m_searchPanel->Panel(); };
    m_adminMenu = new AdminMenuController(*this, *m_session, *m_registry, *m_menus, *m_status,
                                          *m_documentGrid, *m_optionsMenu);
    m_adminMenu->SetNavigatorOperatorOR = [this](const QString& Operator) {
        m_projectNavigator->SetOperatorOR(Operator);
    };
    m_developerMenu = new DeveloperMenuController(*this, *m_session, *m_menus);
    m_cadMenus = new CadMenuController(*this, *m_session, *m_registry, *m_menus);
    m_cadMenus->MainMenuDocumentClick = [this] { m_documentInfoCommands->MainMenuDocumentClick(); };
}

// ---- Creation

void TFormVxMain::FormCreate() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    ShowMainPanel(false, false);
    m_defaultFont = font();
    setWindowTitle(program().FullProgramName);
    setDockOptions(dockOptions() & ~QMainWindow::AllowNestedDocks);

    setMenuShown(QStringLiteral("&Entwickler"), false);
    LoadMainComponentSettings();
    m_barLayouts->LoadBarLayout();
    m_userMenu->LoadUserMenu();
    // After the user menu: its items are part of the menus as built.
    m_barLayouts->LoadBarContents();

    SetActionVisible(QStringLiteral("ActDocRecoverDoc"), false);

    if (config) {
        m_importList->SetUpFaxImport(*config);
        SetActionVisible(QStringLiteral("ActOptionsLayout_DBEditEditing"), false);
        SetActionVisible(QStringLiteral("ActDocImportProjectsFromPath"), config->V7Active);
        m_projectNavigator->setDragEnabled(config->V7Active);
    }

    m_dm.LoadUsers();
    m_projectNavigatorController->ApplyProjectNavigatorOptions();
    if (config && !config->UserSettingsFound)
        applyNewUserLayout();

    ApplyLoadAllRecords();
    if (config && config->Watch)
        m_dm.Capture().DirWatchStart();
}

void TFormVxMain::applyNewUserLayout() {
    m_splitterProjectNav->setSizes({134, std::max(1, width() - 134)});
    move(10, 10);
    // Wide enough for the search panel up to the full-text field; the panel is
    // not laid out yet, so its size hint stands for the field's right edge.
    int formWidth = width();
    if (!m_searchPanel->FullTextField()->isHidden())
        formWidth = 134 + m_splitterProjectNav->handleWidth() +
                    m_searchPanel->Panel()->sizeHint().width() + 50;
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
    m_projectNavigatorController->FormResize();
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
        if (m_searchPanel->ArchivedDocumentsShown())
            caption +=
                QLatin1Char('[') + archive->Caption() + QStringLiteral("] archivierte Dokumente");
        else
            caption += archive->Caption();
    }
    setWindowTitle(caption);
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

void TFormVxMain::AddLastOpenedDocument(int DOCID) {
    m_session->AddLastOpenedDocument(DOCID);
}

QStringList TFormVxMain::LastOpenedDocuments() const {
    return m_session->RecentDocumentList().Entries();
}

void TFormVxMain::ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) {
    m_toDoController->ShowTodoPopup(DueTodos, Archive);
}

void TFormVxMain::UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                                       const QStringList& Priorities, const QStringList& Users) {
    m_toDoController->UpdateToDoComboBoxes(Types, Names, Priorities, Users);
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
    m_toDoController->ReapplyToDoFilter(true);
    if (ConfigurationInForce()->EnableAct && m_documentGrid->SelectedRowCount() == 1)
        m_documentCommands->UpdateDocumentActions();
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
