// Making the main window's controllers and wiring what one asks of another.
// The order in which they enter their actions is the order of the menus.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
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
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/exchange/ClipboardController.h"
#include "mainwindow/fileactions/ArchiveFileActions.h"
#include "mainwindow/menus/AdminMenuController.h"
#include "mainwindow/menus/CadMenuController.h"
#include "mainwindow/menus/DeveloperMenuController.h"
#include "mainwindow/menus/HelpController.h"
#include "mainwindow/menus/OptionsMenuController.h"
#include "mainwindow/menus/UserMenuController.h"
#include "mainwindow/navigator/ArchiveQuickChoice.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/newdocument/NewDocumentFlow.h"
#include "mainwindow/previewwindow/FormPreview.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/startup/StartUp.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/ToDoController.h"
#include "platform/data/VxDataSet.h"

#include <QTreeView>

// What every other controller builds on: the actions and menus, the status
// bar, the administrator level, the archive session, the grid and the
// navigator.
void TFormVxMain::createCoreControllers() {
    // The order follows the constructors' arguments: the level takes the registry and the menus,
    // the session takes the status bar and a menu, and the grid and the navigator take the
    // session. Moving one up would dereference a pointer that is still null.
    m_registry = new ActionRegistry(*this);
    m_registry->IsUserInList = [this](const QString& Users) {
        return m_dm.Admin().IsUserInList(Users);
    };
    m_status = new StatusPresenter(*this, *m_dm.DocArchive());
    m_menus = new MainMenus(*this);
    m_adminLevel = new AdminLevel(*this, *m_registry, *m_menus);
    m_adminLevel->AskAdminPassword = [this](const QString& Prompt, QString& Password) {
        return m_dm.Admin().AskAdminPassword(Prompt, Password);
    };
    // UpdateCaption reads the search panel once an archive is connected, and that panel is made
    // only later in createComponents. The callback must therefore not run with an open archive
    // before then.
    m_adminLevel->UpdateCaption = [this] { UpdateCaption(); };
    // The menu is looked up by its caption including the ampersand and dereferenced at once, so
    // MainMenus must already hold an entry spelled exactly like this.
    m_session =
        new ArchiveSession(*this, m_dm, *m_status, *m_menus->Menu(QStringLiteral("Da&tei")));
    m_documentGrid = new DocumentGridController(*this, *m_session, *m_registry, *m_status);
    m_navigator = new ProjectNavigatorController(*this, *m_session, *m_registry);
    // The navigator reports a changed pick list to the window, which passes it on to the other
    // controllers concerned, so the navigator needs no reference to them.
    m_navigator->UpdatePickListControls = [this](TVxDBField& Field) {
        UpdatePickListControls(Field);
    };
    m_navigator->DeveloperSwitch = [this] { m_adminLevel->DeveloperSwitch(); };
    m_navigator->QuickChoice().ReloadTypeImages = [this] { m_documentGrid->ReloadTypeImages(); };
}

// ---- The commands on the documents meant

void TFormVxMain::createCommands() {
    m_documentCommands =
        new DocumentCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    // The grid exists before the commands and does not know them; it only signals that the
    // document actions need updating or that a shell menu is wanted, and the commands answer.
    connect(m_documentGrid, &DocumentGridController::DocumentActionsNeeded, m_documentCommands,
            &DocumentCommands::UpdateDocumentActions);
    connect(m_documentGrid, &DocumentGridController::ShellMenuRequested, m_documentCommands,
            &DocumentCommands::ShowDocumentShellMenu);
    // Registered after the grid, the navigator, the search panel and the window, and before the
    // to-do controller, which the constructor adds once this method returns.
    m_session->AddParticipant(*m_documentCommands);

    m_deleteCommands =
        new DeleteCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    // The callbacks below copy this pointer, so they hold only as long as the grid view itself
    // lives.
    QTreeView* grid = m_documentGrid->Grid();
    m_deleteCommands->FocusedRowIsGroup = [grid] {
        const QModelIndex focused = grid->currentIndex();
        // Children hang off column 0 in a tree model, so the focused cell is first moved there:
        // with the focus in column 5 of a group row, asking that cell directly could report no
        // children. Without a focused row the answer is no.
        return focused.isValid() && grid->model()->hasChildren(focused.siblingAtColumn(0));
    };
    m_deleteCommands->SetGridUpdatesEnabled = [grid](bool Enabled) {
        grid->setUpdatesEnabled(Enabled);
    };
    // The preview controller is made only after this method, so it is reached through the window
    // when the callback runs and not captured here. Without a preview window, or with one already
    // floating, nothing happens.
    m_deleteCommands->FloatDockedPreview = [this] {
        TFormPreview* preview = m_preview->FormPreview();
        if (preview && !preview->isFloating())
            preview->FloatAtStoredPosition();
    };

    m_sendToCommands =
        new SendToCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    m_exportCommands = new ExportCommands(*this, *m_session, *m_registry, *m_status, *grid);

    m_documentInfoCommands =
        new DocumentInfoCommands(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    // The info commands reach the document commands through these two callbacks instead of a
    // constructor argument.
    m_documentInfoCommands->UpdateDocumentActions = [this] {
        m_documentCommands->UpdateDocumentActions();
    };
    m_documentInfoCommands->ShowDocumentShellMenu = [this](const QPoint& Pos) {
        m_documentCommands->ShowDocumentShellMenu(Pos);
    };

    m_activation = new ApplicationActivation(*this, *m_session, *m_status, *m_documentGrid);
    // This link runs backwards, from the document commands to an object made after them, so it can
    // only be set here and not in their constructor.
    m_documentCommands->UpdateCurrentDocumentIndex = [this] {
        m_activation->UpdateCurrentDocumentIndex();
    };
}

// The menus by their captions; the actions are entered by the work that
// builds each handler. The main menu is bar 0, a tool bar of its own, so that
// the stored bar layout covers it like every other bar.
void TFormVxMain::createActions() {
    // Making a controller and entering its actions are separate steps. The menu controllers are
    // all made up front, because callbacks set further down refer to them, while each
    // CreateActions call stands where its entries belong in the menus. Reordering those calls
    // reorders the menus.
    m_barLayouts = new BarLayouts(*this, *m_session, *m_registry, *m_menus);
    createMenuControllers();

    m_adminLevel->CreateActions();
    m_searchPanel->CreateActions(*m_menus);
    m_documentCommands->CreateActions(*m_menus);
    m_documentGrid->CreateActions(*m_menus);
    m_navigator->CreateActions(*m_menus);
    // The clipboard enters its actions in two parts, here and after the developer menu's, so that
    // the entries for deleting and selecting all follow those of the CAD and developer menus.
    m_clipboard = new ClipboardController(*this, *m_session, *m_registry, *m_documentGrid->Grid(),
                                          m_navigator->Navigator());
    m_clipboard->CreateActions(*m_menus);
    // Its rules join the record editor's presence to the common ones.
    m_newDocuments =
        new NewDocumentFlow(*this, *m_session, *m_registry, *m_status, *m_documentGrid);
    // The flow asks the navigator, the document commands and the CAD menus through callbacks, each
    // looked up when called. They are set before CreateActions, so they are in place should its
    // rules ask them straight away.
    m_newDocuments->SelectedProjectPath = [this] { return m_navigator->SelectedProjectPath(); };
    m_newDocuments->RunAfterEditDBFields = [this] {
        return m_documentCommands->RunAfterEditDBFields();
    };
    m_newDocuments->CadProgramInstalled = [this](const QString& ActionName) {
        return m_cadMenus->cadProgramInstalled(ActionName);
    };
    m_newDocuments->CreateActions(*m_menus);
    m_toDo->CreateActions(*m_menus);
    // After the common rules: mail joins the send-mail dialog's presence.
    m_sendToCommands->CreateActions(*m_menus);
    m_documentInfoCommands->CreateActions(*m_menus);
    // The CAD menus' actions come between the document's and the edit menu's.
    m_cadMenus->CreateActions();
    m_developerMenu->CreateActions();
    m_clipboard->CreateDeleteAndSelectAllActions(*m_menus);
    m_deleteCommands->CreateActions(*m_menus);
    // Scanning, browser capture and the import list each take the new-document flow by reference,
    // so they can only be made after it.
    m_scanning = new ScanController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_scanning->CreateActions(*m_menus);
    m_browserCapture =
        new BrowserCaptureController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_browserCapture->CreateActions(*m_menus);
    // The constructor copies this pointer into the list of shutdown participants after
    // createActions has returned; made any later, the import list would stand there as null.
    m_importList =
        new ImportListController(*this, *m_session, *m_registry, *m_status, *m_newDocuments);
    m_importList->CreateActions(*m_menus);
    m_adminMenu->CreateActions();
    m_optionsMenu->CreateActions();
    // The bars come after the menus they deal with have been filled; only the help actions, and
    // the file actions of the next step, are still to follow.
    m_barLayouts->CreateActions();
    // The grid's and the navigator's popup menus are no part of the main menu, so each is handed
    // over singly with the name it goes by.
    m_barLayouts->AddCustomizeItem(m_documentGrid->PopupDBGrid(),
                                   QStringLiteral("Dokumenttabelle"));
    m_barLayouts->AddCustomizeItem(m_documentGrid->PopupDBGridHeader(),
                                   QStringLiteral("Spaltenkopf"));
    m_barLayouts->AddCustomizeItem(m_navigator->PopupPrjNav(), QStringLiteral("Projektnavigator"));
    m_help->CreateActions();
}

// Around the recent archives and documents "Da&tei" holds; the export's two
// actions are entered among them.
void TFormVxMain::createFileActions() {
    // Takes the same argument list as the help and the start-up controllers, so all three see one
    // command line.
    m_fileActions = new ArchiveFileActions(*this, *m_session, *m_registry, *m_status, m_arguments);
    // Has to be set before CreateActions at the end of this method, because the export's actions
    // are entered from inside that call, between the file menu's own.
    m_fileActions->EnterExportActions = [this] { m_exportCommands->CreateActions(); };
    m_fileActions->ShowAllDocuments = [this] { m_searchPanel->ShowAllDocuments(); };
    m_fileActions->ShowInitialDocuments = [this] { m_searchPanel->ShowInitialDocuments(); };
    m_fileActions->ApplyLoadAllRecords = [this] { m_documentGrid->ApplyLoadAllRecords(); };
    // Leads to the same state as ArchiveNotOpened: main panel hidden, screen shown.
    m_fileActions->ShowNoArchiveScreen = [this] { ShowMainPanel(false, true); };
    m_fileActions->ReapplyToDoFilter = [this] { m_toDo->ReapplyToDoFilter(false); };
    m_fileActions->CreateActions(*m_menus);
}

// Only wires the start-up; nothing here runs it. The window's first showing queues DelayedStartUp,
// which runs from the event loop after the constructor has finished, so the callbacks may use
// every controller and the settings loaded in FormCreate.
void TFormVxMain::createStartUp() {
    m_startUp = new StartUp(*this, *m_session, *m_registry, *m_status, m_arguments);
    m_startUp->CheckAdminPassword = [this] { m_adminLevel->CheckAdminPassword(); };
    m_startUp->ShowOpenedDatabases = [this] { showOpenedDatabases(); };
    // The columns are hidden by field name and not by position, so the order of the grid's columns
    // does not matter.
    m_startUp->ArrangeFirstStart = [this] {
        m_navigator->Navigator().expandAll();
        m_documentGrid->SetGridColumnVisible(QStringLiteral("DOCID"), false);
        m_documentGrid->SetGridColumnVisible(QStringLiteral("NOTES"), false);
    };
    m_startUp->FitGridColumns = [this] { m_documentGrid->FitGridColumns(); };
    m_startUp->ShowAllDocuments = [this] { m_searchPanel->ShowAllDocuments(); };
    m_startUp->SynchronizeFromCommandLine = [this] { m_fileActions->SynchronizeFromCommandLine(); };
    m_startUp->RestoreDockedPreview = [this] {
        // The stored switch is read when the callback runs, not now: FormCreate loads it only
        // after this method, and a copy taken here would still be false. Without a document query
        // there is nothing to preview, and the window stays closed even if it was docked last
        // time.
        if (VxDataSet* documents = m_dm.DocArchive()->QueryDoc(); documents && m_showDockedPreview)
            m_preview->ShowPreviewWindow(*documents);
    };
}

// The controllers of the menus that are not about documents; each enters its
// actions where createActions calls it, so that the menus keep their order.
void TFormVxMain::createMenuControllers() {
    // The options menu must be made before the administrator menu, which takes it by reference;
    // the others do not depend on each other.
    m_userMenu = new UserMenuController(*this, *m_session, *m_registry);
    m_help = new HelpController(*this, *m_session, *m_registry, *m_menus, m_arguments);
    m_help->UpdateCaption = [this] { UpdateCaption(); };
    m_optionsMenu = new OptionsMenuController(*this, *m_session, *m_registry, *m_menus, *m_status,
                                              *m_adminLevel);
    // After the options dialog the window reapplies the settings, since they reach across several
    // controllers that the options menu does not hold.
    m_optionsMenu->ApplySettings = [this] { ApplySettings(); };
    m_optionsMenu->UpdatePickListControls = [this](TVxDBField& Field) {
        UpdatePickListControls(Field);
    };
    m_optionsMenu->CurrentDocChanged = [this] { CurrentDocChanged(); };
    m_optionsMenu->UpdateCaption = [this] { UpdateCaption(); };
    // Returns the panel at the time of the call, so the options menu keeps no pointer of its own.
    m_optionsMenu->SearchPanel = [this] { return m_searchPanel->Panel(); };
    m_adminMenu = new AdminMenuController(*this, *m_session, *m_registry, *m_menus, *m_status,
                                          *m_documentGrid, *m_optionsMenu);
    m_adminMenu->SetNavigatorOperatorOR = [this](const QString& Operator) {
        m_navigator->Navigator().SetOperatorOR(Operator);
    };
    m_developerMenu = new DeveloperMenuController(*this, *m_session, *m_menus);
    m_cadMenus = new CadMenuController(*this, *m_session, *m_registry, *m_menus);
    // The info commands were already made in createCommands, so this callback is usable as soon as
    // the CAD menus exist.
    m_cadMenus->MainMenuDocumentClick = [this] { m_documentInfoCommands->MainMenuDocumentClick(); };
}
