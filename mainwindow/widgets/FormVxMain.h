#pragma once

#include "mainwindow/actions/MainActionList.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/SessionParticipant.h"
#include "mainwindow/session/ShutdownParticipant.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
class DeleteCommands;
class DeveloperMenuController;
class DocumentCommands;
class DocumentGridController;
class DocumentGridModel;
class DocumentInfoCommands;
class DragDropController;
class ExportCommands;
class GroupingProxyModel;
class HelpController;
class ImportListController;
class MainMenus;
class NewDocumentFlow;
class OptionsMenuController;
class PreviewController;
class ProjectNavigatorController;
class SearchPanelController;
class SendToCommands;
class StartUp;
class StatusPresenter;
class ToDoController;
class QAction;
class QEvent;
class QIcon;
class ScanController;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class TVxTreeView;
class UserMenuController;
class VxDataSet;

// The program's main window: project navigator on the left, the search panel
// over the document grid (the current search result), the table information
// panel, the preview dock and the status bar, with menus and tool bars driven
// by one registry of actions (MainActionList). Its first showing queues the
// delayed start-up: the user, the first start or the choice of databases, the
// command-line switches and the macro arguments. See docs/main-window.md.
class TFormVxMain : public QMainWindow,
                    public TDModulWindow,
                    public SessionParticipant,
                    public ShutdownParticipant {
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
    DocumentGridController& DocumentGrid() const { return *m_documentGrid; }
    PreviewController& Preview() const { return *m_previewController; }
    ToDoController& ToDo() const { return *m_toDoController; }
    ProjectNavigatorController& ProjectNavigator() const { return *m_projectNavigatorController; }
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
    SearchPanelController& Search() const { return *m_searchPanel; }
    DocumentCommands& Documents() const { return *m_documentCommands; }
    DeleteCommands& Deleting() const { return *m_deleteCommands; }
    SendToCommands& Sending() const { return *m_sendToCommands; }
    ExportCommands& Exporting() const { return *m_exportCommands; }
    DocumentInfoCommands& DocumentInfo() const { return *m_documentInfoCommands; }
    ApplicationActivation& Activation() const { return *m_activation; }
    NewDocumentFlow& NewDocuments() const { return *m_newDocuments; }
    ScanController& Scanning() const { return *m_scanning; }
    BrowserCaptureController& BrowserCapture() const { return *m_browserCapture; }
    ImportListController& ImportList() const { return *m_importList; }
    ArchiveFileActions& FileActions() const { return *m_fileActions; }
    StartUp& Starting() const { return *m_startUp; }

    // ---- Start-up (StartUp)
    // Runs once, queued from the first showing; public for tests.
    void DelayedStartUp();

    // ---- Archives (the frame of opening and closing; ArchiveSession)
    void OpenDocumentDatabase(const QString& FileName);
    bool CloseDocumentDatabase();
    void UpdateLayouts();
    void ReopenDocumentDatabase();
    void OpenApplDatabase(const QString& FileName);
    const QStringList& RecentArchives() const;
    bool ArchiveOpening() const;

    // ---- SessionParticipant (the steps not yet in controllers of their own)
    void ArchiveNotOpened() override;
    void ArchiveShown() override;

    // ---- The document grid (DocumentGridController)
    void ReloadTypeImages() override;
    void ApplyLoadAllRecords();

    // ---- The window
    void UpdateCaption() override;
    // The main panel, or with WithScreen the no-archive screen in its place.
    void ShowMainPanel(bool Visible, bool WithScreen);
    void ShowStatusText(const QString& Text) override;
    QString CurrentHint() const override;
    void ShowHintPopup(const QString& Text, int X, int Y, const QColor& Colour, int Width);
    void UpdateTableInfo();
    void AddLastOpenedDocument(int DOCID);
    QStringList LastOpenedDocuments() const;

    // ---- The window's stored panels and switches (HKCU ComponentSettingsPath
    // + "FormVxMain"), besides the form's place
    void LoadMainComponentSettings();
    // Raises ERegistryException when the key cannot be written.
    void SaveMainComponentSettings();
    bool ShowDockedPreview() const { return m_showDockedPreview; }

public:
    // ---- What the data module asks of the to-do windows (ToDoController)
    void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) override;
    void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                              const QStringList& Priorities, const QStringList& Users) override;

    // ---- The grid's inner window, which docks the preview window
    // (PreviewController)
    QMainWindow* PanelDockingAtGrid() const { return m_panelDockingAtGrid; }

    // ---- Actions (MainActionList; docs/main-window.md, "Actions")
    TMainActionList& MainActionList() const;
    QAction* Action(const QString& Name) const;
    // Runs an action of exactly this name the way Source says; false when
    // the name is not entered.
    bool ExecuteAction(const QString& Name, ActionSource Source = ActionSource::Name);
    // The macro engine's call: runs the first action whose name matches
    // without case; true when one matched, whether or not it could run.
    bool ExecuteMainAction(const QString& Name);
    bool IsActionVisible(const QString& ActionName) const;
    bool IsActionEnabled(const QString& ActionName) const;
    // A menu of the window by its caption; null when there is none.
    QMenu* Menu(const QString& Caption) const;
    // Every update rule, as the idle update runs them.
    void UpdateActions();
    bool HasSelectedDocuments() const;
    bool ActDocNewUpdate() const;
    bool AllSelectedSameValue(const QString& FieldName) const;
    // The rules of admin.ini [ProtectedActions].
    bool IsActionProtected(const QString& ActionName) override;
    void ApplyActionProtection(const QString& ActionName) override;
    void UpdateActionVisibility();
    // The gate of every run of an action.
    void MainActionListExecute(QAction& Action, bool& Handled);
    // After the options dialog.
    void ApplySettings();

    // ---- TDModulWindow
    void CurrentDocChanged() override;
    void UpdatePickListControls(TVxDBField& Field) override;
    void SetWaitCursor(bool Wait) override;
    void UpdateDocCount() override;
    void ShowFtiProgress(int Max, int Pos) override;
    void ShowHintPopup(const QString& Text) override;
    void SetActionChecked(const QString& ActionName, bool Checked) override;
    bool IsActionChecked(const QString& ActionName) const override;
    void SetActionVisible(const QString& ActionName, bool Visible) override;

private:
    QList<int> selectedDocIDs() const;
    void selectFocusedRow();
    // The grid's widgets and models, as the controller made them.
    QTreeView* m_grid = nullptr;
    DocumentGridModel* m_gridColumns = nullptr;
    GroupingProxyModel* m_grouping = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    void FormCreate();
    void createCommands();
    void createComponents();
    QWidget* createTableAndFields();
    void createActions();
    void createMenuControllers();
    void createFileActions();
    void createStartUp();
    // What the databases the start-up opened show in the window.
    void showOpenedDatabases();
    void setActionEnabled(const QString& ActionName, bool Enabled);
    bool isActionHidden(const QString& ActionName) const;
    void followActionVisibility();
    void setMenuShown(const QString& Caption, bool Visible);
    void applyNewUserLayout();
    void createNoArchiveScreen();
    void noArchiveLinkClicked(int Tag);
    QWidget* createDockingAtGrid(QWidget* Parent);
    void updateTypeIcon();

    TDModul& m_dm;
    QStringList m_arguments;
    ActionRegistry* m_registry = nullptr;
    MainMenus* m_menus = nullptr;
    StatusPresenter* m_status = nullptr;
    ArchiveSession* m_session = nullptr;
    DocumentGridController* m_documentGrid = nullptr;
    PreviewController* m_previewController = nullptr;
    ToDoController* m_toDoController = nullptr;
    ProjectNavigatorController* m_projectNavigatorController = nullptr;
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
    SearchPanelController* m_searchPanel = nullptr;
    DocumentCommands* m_documentCommands = nullptr;
    DeleteCommands* m_deleteCommands = nullptr;
    SendToCommands* m_sendToCommands = nullptr;
    ExportCommands* m_exportCommands = nullptr;
    DocumentInfoCommands* m_documentInfoCommands = nullptr;
    ApplicationActivation* m_activation = nullptr;
    NewDocumentFlow* m_newDocuments = nullptr;
    ScanController* m_scanning = nullptr;
    BrowserCaptureController* m_browserCapture = nullptr;
    ImportListController* m_importList = nullptr;
    ArchiveFileActions* m_fileActions = nullptr;
    StartUp* m_startUp = nullptr;
    bool m_startUpQueued = false;
    QFont m_defaultFont;
    QMainWindow* m_panelDockingAtGrid = nullptr;
    QWidget* m_panelMain = nullptr;
    QWidget* m_noArchiveScreen = nullptr;
    // The navigator's panel and tree, as its controller made them.
    QWidget* m_panelProjectNav = nullptr;
    TVxTreeView* m_projectNavigator = nullptr;
    QSplitter* m_splitterProjectNav = nullptr;
    QWidget* m_panelTableAndFields = nullptr;
    TMainActionList* m_actions = nullptr; // the registry's list
    bool m_lockSearch = false;
    bool m_showDockedPreview = false;

public:
    // ---- Ending the program (FormVxMainShutdown.cpp)
public:
    // The close query: posts a pending edit, refuses while the index is
    // updated, and asks about files waiting for import; errors are logged.
    void FormCloseQuery(bool& CanClose);

private:
    // Stores the recent archives and the settings and closes the archive;
    // false when the archive refused to close.
    bool FormClose();
    // Every participant stores what it keeps between runs.
    void FormDestroy();
    void SaveStateAtEnd() override;
    // Asked and saved in this order: the session, the import list, the
    // window's own panels, the bar layouts.
    std::vector<ShutdownParticipant*> m_shutdownParticipants;
};
