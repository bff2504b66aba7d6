#pragma once

#include "mainwindow/session/SessionParticipant.h"
#include "mainwindow/session/ShutdownParticipant.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <vector>

class ActionRegistry;
class AdminLevel;
class AdminMenuController;
class ApplicationActivation;
class ArchiveFileActions;
class ArchiveSession;
class BarLayouts;
class BrowserCaptureController;
class CadMenuController;
class ClipboardController;
class DataModuleWindow;
class DeleteCommands;
class DeveloperMenuController;
class DocumentCommands;
class DocumentGridController;
class DocumentInfoCommands;
class DragDropController;
class ExportCommands;
class HelpController;
class ImportListController;
class MainMenus;
class NewDocumentFlow;
class NoArchiveScreen;
class OptionsMenuController;
class PreviewController;
class ProjectNavigatorController;
class QSplitter;
class ScanController;
class SearchPanelController;
class SendToCommands;
class StartUp;
class StatusPresenter;
class TDModul;
class TVxDBField;
class ToDoController;
class UserMenuController;

// The program's main window, a shell over its controllers: the project
// navigator on the left, the search panel over the document grid with the
// table information and the preview dock beside the grid, the status bar,
// and the menus and tool bars that the controllers fill with the actions they
// register. It is the composition root: it makes the controllers in an order
// that keeps the menus' order, wires what one asks of another, answers the
// data module for them (DataModuleWindow), adds them to the archive session's
// steps and to the end of the program, and stores its own panels and
// switches. Its first showing queues the start-up. See docs/main-window.md.
class TFormVxMain : public QMainWindow, public SessionParticipant, public ShutdownParticipant {
    Q_OBJECT
public:
    // Arguments: the program's command-line arguments without the program.
    TFormVxMain(TDModul& DataModule, const QStringList& Arguments, QWidget* Parent = nullptr);
    ~TFormVxMain() override;

    // ---- The controllers
    ActionRegistry& Actions() const { return *m_registry; }
    MainMenus& Menus() const { return *m_menus; }
    StatusPresenter& Status() const { return *m_status; }
    ArchiveSession& Session() const { return *m_session; }
    StartUp& Starting() const { return *m_startUp; }
    DocumentGridController& DocumentGrid() const { return *m_documentGrid; }
    ProjectNavigatorController& ProjectNavigator() const { return *m_navigator; }
    SearchPanelController& Search() const { return *m_searchPanel; }
    PreviewController& Preview() const { return *m_preview; }
    ToDoController& ToDo() const { return *m_toDo; }
    DocumentCommands& Documents() const { return *m_documentCommands; }
    DeleteCommands& Deleting() const { return *m_deleteCommands; }
    SendToCommands& Sending() const { return *m_sendToCommands; }
    ExportCommands& Exporting() const { return *m_exportCommands; }
    DocumentInfoCommands& DocumentInfo() const { return *m_documentInfoCommands; }
    ApplicationActivation& Activation() const { return *m_activation; }
    ArchiveFileActions& FileActions() const { return *m_fileActions; }
    NewDocumentFlow& NewDocuments() const { return *m_newDocuments; }
    ScanController& Scanning() const { return *m_scanning; }
    BrowserCaptureController& BrowserCapture() const { return *m_browserCapture; }
    ImportListController& ImportList() const { return *m_importList; }
    ClipboardController& Clipboard() const { return *m_clipboard; }
    DragDropController& DragDrop() const { return *m_dragDrop; }
    AdminLevel& Level() const { return *m_adminLevel; }
    BarLayouts& Bars() const { return *m_barLayouts; }
    UserMenuController& UserMenu() const { return *m_userMenu; }
    HelpController& Help() const { return *m_help; }
    AdminMenuController& AdminMenu() const { return *m_adminMenu; }
    OptionsMenuController& OptionsMenu() const { return *m_optionsMenu; }
    DeveloperMenuController& DeveloperMenu() const { return *m_developerMenu; }
    CadMenuController& CadMenus() const { return *m_cadMenus; }

    // ---- The window
    // The start-up; queued from the first showing, runs once (public for tests).
    void DelayedStartUp();
    // "<program> - <user>", with " @ " and the archive's caption (in brackets
    // and "archivierte Dokumente" while the archived documents are shown).
    void UpdateCaption();
    // The main panel, or with WithScreen the no-archive screen in its place.
    void ShowMainPanel(bool Visible, bool WithScreen);
    // The grid's inner window, whose right dock area takes the preview window.
    QMainWindow* PanelDockingAtGrid() const { return m_panelDockingAtGrid; }

    // ---- What one concern's change asks of the others (FormVxMainUpdates.cpp)
    // A new current document: the grid's focus and selection, the type
    // database on its type, the to-do list, the document actions, the type icon.
    void CurrentDocChanged();
    // A changed pick list: the record editor's panels, for PROJECT the
    // navigator, the grid's drop-down column.
    void UpdatePickListControls(TVxDBField& Field);
    // After the options dialog: every setting that shows in the window again.
    void ApplySettings();

    // ---- The window's stored panels and switches (HKCU ComponentSettingsPath
    // + "FormVxMain"), besides the form's place (FormVxMainPanels.cpp)
    void LoadMainComponentSettings();
    // Raises ERegistryException when the key cannot be written.
    void SaveMainComponentSettings();
    // "ShowDockedPreview": the preview window was docked when the program
    // last ended.
    bool ShowDockedPreview() const { return m_showDockedPreview; }

    // ---- Ending the program (docs/main-window.md, "Shutdown")
    // Every participant asked whether the program may end; errors are logged.
    void FormCloseQuery(bool& CanClose);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    // ---- Making and wiring the controllers (FormVxMainControllers.cpp)
    void createCoreControllers();
    void createCommands();
    void createMenuControllers();
    void createActions();
    void createFileActions();
    void createStartUp();

    // ---- The layout and the creation (FormVxMain.cpp)
    void createComponents();
    QWidget* createTableAndFields();
    QWidget* createDockingAtGrid(QWidget* Parent);
    void FormCreate();
    void applyNewUserLayout();

    // ---- What the start-up and the current document show (FormVxMainUpdates.cpp)
    void showOpenedDatabases();
    void updateTypeIcon();

    // ---- SessionParticipant: the no-archive screen and the main panel
    void ArchiveNotOpened() override;
    void ArchiveShown() override;

    // ---- Ending the program (FormVxMainShutdown.cpp)
    bool FormClose();
    void FormDestroy();
    void SaveStateAtEnd() override;

    TDModul& m_dm;
    QStringList m_arguments;
    ActionRegistry* m_registry = nullptr;
    MainMenus* m_menus = nullptr;
    StatusPresenter* m_status = nullptr;
    ArchiveSession* m_session = nullptr;
    StartUp* m_startUp = nullptr;
    DocumentGridController* m_documentGrid = nullptr;
    ProjectNavigatorController* m_navigator = nullptr;
    SearchPanelController* m_searchPanel = nullptr;
    PreviewController* m_preview = nullptr;
    ToDoController* m_toDo = nullptr;
    DocumentCommands* m_documentCommands = nullptr;
    DeleteCommands* m_deleteCommands = nullptr;
    SendToCommands* m_sendToCommands = nullptr;
    ExportCommands* m_exportCommands = nullptr;
    DocumentInfoCommands* m_documentInfoCommands = nullptr;
    ApplicationActivation* m_activation = nullptr;
    ArchiveFileActions* m_fileActions = nullptr;
    NewDocumentFlow* m_newDocuments = nullptr;
    ScanController* m_scanning = nullptr;
    BrowserCaptureController* m_browserCapture = nullptr;
    ImportListController* m_importList = nullptr;
    ClipboardController* m_clipboard = nullptr;
    DragDropController* m_dragDrop = nullptr;
    AdminLevel* m_adminLevel = nullptr;
    BarLayouts* m_barLayouts = nullptr;
    UserMenuController* m_userMenu = nullptr;
    HelpController* m_help = nullptr;
    AdminMenuController* m_adminMenu = nullptr;
    OptionsMenuController* m_optionsMenu = nullptr;
    DeveloperMenuController* m_developerMenu = nullptr;
    CadMenuController* m_cadMenus = nullptr;
    std::unique_ptr<DataModuleWindow> m_dataModuleWindow;
    // Asked and saved in this order at the end: the session, the import
    // list, the window's own panels, the bar layouts.
    std::vector<ShutdownParticipant*> m_shutdownParticipants;

    QWidget* m_panelMain = nullptr;
    NoArchiveScreen* m_noArchiveScreen = nullptr;
    QSplitter* m_splitterProjectNav = nullptr;
    QSplitter* m_splitterMain = nullptr;
    QMainWindow* m_panelDockingAtGrid = nullptr;
    bool m_startUpQueued = false;
    bool m_lockSearch = false; // the stored "LockSearch", until the search lock exists
    bool m_showDockedPreview = false;
};
