// The main window's frame: making the controllers in their order, the
// layout of its panels, its creation and events, its caption and the main
// panel against the no-archive screen.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/AdminLevel.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/bars/BarLayouts.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/exchange/ClipboardController.h"
#include "mainwindow/exchange/DragDropController.h"
#include "mainwindow/menus/UserMenuController.h"
#include "mainwindow/navigator/ArchiveQuickChoice.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/startup/StartUp.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/FormTodoPopup.h"
#include "mainwindow/todo/ToDoController.h"
#include "mainwindow/todo/ToDoForms.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/widgets/DataModuleWindow.h"
#include "mainwindow/widgets/NoArchiveScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QScreen>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QToolTip>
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
    createCoreControllers();
    m_session->AddParticipant(*m_documentGrid);
    m_session->AddParticipant(*m_navigator);
    createComponents();
    m_session->AddParticipant(*m_searchPanel);
    m_session->AddParticipant(*this);
    createCommands();
    m_toDo = new ToDoController(*this, *m_session, *m_registry, *m_documentGrid);
    m_session->AddParticipant(*m_toDo);
    m_preview = new PreviewController(*this, m_dm, *m_registry, *m_panelDockingAtGrid);
    createActions();
    createFileActions();
    createStartUp();
    m_shutdownParticipants = {m_session, m_importList, this, m_barLayouts};
    m_barLayouts->CloseSettingsWindows = [this] {
        delete FormToDo();
        delete FormToDoEdit();
        delete FormTodoPopup();
        m_preview->DeletePreviewWindow();
    };
    m_dragDrop = new DragDropController(*this, *m_session, *m_registry, *m_status, *m_documentGrid,
                                        *m_navigator, *m_clipboard);
    m_dataModuleWindow = std::make_unique<DataModuleWindow>(*this);
    m_dm.SetWindow(m_dataModuleWindow.get());
    ApplyActionIcons(*this);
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
    if (&m_dm.Window() == m_dataModuleWindow.get())
        m_dm.SetWindow(nullptr);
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
    m_splitterProjectNav->addWidget(m_navigator->Panel());
    m_splitterProjectNav->addWidget(createTableAndFields());
    m_splitterProjectNav->setStretchFactor(1, 1);

    setStatusBar(m_status->StatusBar());
}

QWidget* TFormVxMain::createTableAndFields() {
    QWidget* tableAndFields = panel("PanelTableAndFields", nullptr);
    auto* layout = new QVBoxLayout(tableAndFields);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitterMain = new QSplitter(Qt::Vertical, tableAndFields);
    m_splitterMain->setObjectName(QStringLiteral("SplitterMain"));
    layout->addWidget(m_splitterMain);

    m_searchPanel = new SearchPanelController(*this, *m_session, *m_registry, *m_status,
                                              *m_documentGrid, m_navigator->Navigator());
    m_searchPanel->NavigatorShown = [this] { return !m_navigator->Panel()->isHidden(); };
    m_splitterMain->addWidget(m_searchPanel->Panel());

    QWidget* gridPanel = panel("PanelDBGrid", nullptr);
    auto* gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_status->TableInfoPanel(gridPanel));

    gridLayout->addWidget(createDockingAtGrid(gridPanel), 1);
    m_splitterMain->addWidget(gridPanel);
    m_splitterMain->setStretchFactor(1, 1);
    return tableAndFields;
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

// ---- Creation

void TFormVxMain::FormCreate() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    ShowMainPanel(false, false);
    setWindowTitle(program().FullProgramName);
    setDockOptions(dockOptions() & ~QMainWindow::AllowNestedDocks);

    m_menus->SetMenuShown(QStringLiteral("&Entwickler"), false);
    LoadMainComponentSettings();
    m_barLayouts->LoadBarLayout();
    m_userMenu->LoadUserMenu();
    // After the user menu: its items are part of the menus as built.
    m_barLayouts->LoadBarContents();

    m_registry->SetActionVisible(QStringLiteral("ActDocRecoverDoc"), false);

    if (config) {
        m_importList->SetUpFaxImport(*config);
        m_registry->SetActionVisible(QStringLiteral("ActOptionsLayout_DBEditEditing"), false);
        m_registry->SetActionVisible(QStringLiteral("ActDocImportProjectsFromPath"),
                                     config->V7Active);
        m_navigator->Navigator().setDragEnabled(config->V7Active);
    }

    m_dm.LoadUsers();
    m_navigator->ApplyProjectNavigatorOptions();
    if (config && !config->UserSettingsFound)
        applyNewUserLayout();

    m_documentGrid->ApplyLoadAllRecords();
    if (config && config->Watch)
        m_dm.Capture().DirWatchStart();
}

// A new user's window: 10 pixels in from the available area's corner, wide
// enough for the search panel up to the full-text field and 600 high, but at
// least three quarters of the available area (a window sized for the search
// panel alone took a small corner of a large screen), and never larger than
// the area less 20 pixels.
void TFormVxMain::applyNewUserLayout() {
    constexpr int Inset = 10;
    constexpr int SpecifiedHeight = 600;
    m_splitterProjectNav->setSizes({134, std::max(1, width() - 134)});
    int formWidth = width();
    if (!m_searchPanel->FullTextField()->isHidden())
        formWidth = 134 + m_splitterProjectNav->handleWidth() +
                    m_searchPanel->FullTextField()->geometry().right() + 50;
    int formHeight = SpecifiedHeight;
    QPoint corner(Inset, Inset);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        formWidth =
            std::min(std::max(formWidth, available.width() * 3 / 4), available.width() - 2 * Inset);
        formHeight = std::min(std::max(formHeight, available.height() * 3 / 4),
                              available.height() - 2 * Inset);
        corner += available.topLeft();
    }
    move(corner);
    resize(formWidth, formHeight);
}

void TFormVxMain::DelayedStartUp() {
    m_startUp->DelayedStartUp();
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
    m_navigator->FormResize();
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

// The no-archive screen is hidden while the main panel shows: lying under
// it, its text showed through the gaps between the panel's children.
void TFormVxMain::ShowMainPanel(bool Visible, bool WithScreen) {
    m_panelMain->setVisible(Visible);
    centralWidget()->setBackgroundRole(Visible ? QPalette::Button : QPalette::Dark);
    if (!Visible && WithScreen && !QCoreApplication::closingDown() && !m_noArchiveScreen)
        m_noArchiveScreen = new NoArchiveScreen(*centralWidget(), *m_panelMain, *m_registry);
    if (m_noArchiveScreen && (Visible || WithScreen))
        m_noArchiveScreen->setVisible(!Visible);
}

// The steps of opening and closing that are the window's: without an archive
// the screen that offers one, with one the main panel.
void TFormVxMain::ArchiveNotOpened() {
    ShowMainPanel(false, true);
}

void TFormVxMain::ArchiveShown() {
    ShowMainPanel(true, true);
}
