#pragma once

#include "mainwindow/actions/MainActionList.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/SessionParticipant.h"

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

struct ActionGroup;
class ActionRegistry;
class ArchiveSession;
class BrowserCaptureController;
class DocumentGridController;
class DocumentGridModel;
class GroupingProxyModel;
class ImportListController;
class MainMenus;
class NewDocumentFlow;
class StatusPresenter;
struct MakerAddressTable;
class QAction;
class QComboBox;
class QEvent;
class QIcon;
class Registry;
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
class QTreeWidgetItem;
class TFormPreview;
class TInfoForm;
class TtaoCells;
class TtaoData;
class TtaoWinControl;
class TVxTreeView;
class VxDataSet;

// The program's main window: project navigator on the left, the search panel
// over the document grid (the current search result), the table information
// panel, the preview dock and the status bar, with menus and tool bars driven
// by one registry of actions (MainActionList). Its first showing queues the
// delayed start-up: the user, the first start or the choice of databases, the
// command-line switches and the macro arguments. See docs/main-window.md.
class TFormVxMain : public QMainWindow, public TDModulWindow, public SessionParticipant {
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
    NewDocumentFlow& NewDocuments() const { return *m_newDocuments; }
    ScanController& Scanning() const { return *m_scanning; }
    BrowserCaptureController& BrowserCapture() const { return *m_browserCapture; }
    ImportListController& ImportList() const { return *m_importList; }

    // ---- Start-up
    // Runs once, queued from the first showing; public for tests.
    void DelayedStartUp();
    bool StartUpDone() const { return m_startUpDone; }
    // Answers false when the program must end (the login was refused).
    bool LoginUser();
    void FirstStart();

    // ---- Archives (the frame of opening and closing; ArchiveSession)
    void OpenDocumentDatabase(const QString& FileName);
    bool CloseDocumentDatabase();
    void UpdateLayouts();
    void ReopenDocumentDatabase();
    void OpenApplDatabase(const QString& FileName);
    const QStringList& RecentArchives() const;
    // The full-text field and the navigator as the user left them.
    void LoadSearchLayout(const QString& LayoutFile);
    void SaveSearchState();
    bool ArchiveOpening() const;
    void ShowAllDocuments();

    // ---- SessionParticipant (the steps not yet in controllers of their own)
    void ArchiveAboutToOpen() override;
    void ArchiveConnected() override;
    void ArchiveNotOpened() override;
    void ArchiveOpened() override;
    void ArchiveShown() override;
    void ArchiveClosing() override;
    void ArchiveClosed() override;
    void TypeDatabaseSwitched(bool NameChanged) override;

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

    // ---- The export of the current search and the overview print
    // (FormVxMainExport.cpp)
    // "&Exportieren...": the current search to a file chosen by the user.
    void ActFileDbExportExecute();
    // "Übersicht &drucken": the grid as HTML, opened for printing.
    void ActFileDbExportHtmlExecute();

private:
    // The export dialog's last choice; it proposes the name without extension.
    QString m_exportFileName;

public:
    // ---- The to-do windows (FormVxMainToDo.cpp)
    // "Auf&gaben": the list window, made when needed, shown and restored.
    void ActViewToDoExecute();
    // "Neue Auf&gabe...": a new to-do of the current document in the editor.
    void ActDocNewToDoExecute();
    // The list window filters again when it exists; with OnlyForDocument
    // only while it is visible and shows the current document's to-dos.
    void ReapplyToDoFilter(bool OnlyForDocument);
    void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) override;
    void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                              const QStringList& Priorities, const QStringList& Users) override;

    // ---- The preview window, docked in the grid's inner window
    // (FormVxMainPreview.cpp)
    // Binds the preview window to DataSet (the document query or the versions
    // query) and shows it; made on first use.
    void ShowPreviewWindow(VxDataSet& DataSet);
    // Closes the preview window when it shows DataSet.
    void ClosePreview(VxDataSet& DataSet);
    // Null until the first ShowPreviewWindow.
    TFormPreview* FormPreview() const { return m_formPreview; }
    QMainWindow* PanelDockingAtGrid() const { return m_panelDockingAtGrid; }

    // Indexes the current document again when its file changed since it was
    // indexed (admin.ini [FullTextIndex] UpdateOnActivate, CreateMode 2 or 3).
    void UpdateCurrentDocumentIndex();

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
    // Open, print, preview and their kin by the current document's type.
    void UpdateDocumentActions();
    bool HasSelectedDocuments() const;
    bool ActDocNewUpdate() const;
    bool AllSelectedSameValue(const QString& FieldName) const;
    // Fills "benutzerdefinierte Befehle" with the type's own commands.
    void MDocOtherCmdsGetData();
    // The rules of admin.ini [ProtectedActions].
    bool IsActionProtected(const QString& ActionName) override;
    void ApplyActionProtection(const QString& ActionName) override;
    void UpdateActionVisibility();
    // The gate of every run of an action.
    void MainActionListExecute(QAction& Action, bool& Handled);
    // After the options dialog.
    void ApplySettings();

    // ---- The administrator level and developer mode
    // Asks for the administrator password and sets the levels from the answer.
    void CheckAdminPassword(const QString& Prompt = QString());
    // Enters or leaves the administrator level; Sender null: no hint box.
    void ActAdminLoginExecute(QObject* Sender);
    // Ctrl+A in the project navigator.
    void DeveloperSwitch();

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

    // ---- The user menu (CommonFilesPath + "usermenu.ini"; docs/main-window.md, "User menu")
    // Builds the user commands, or updates them when they exist: at creation
    // and again after the setup assistant wrote entries.
    void LoadUserMenu();
    // The click of every user command: runs its macro text (the property
    // "MacroCmd"), then drops the macro engine's private variables.
    void UserMenuItemClick(QAction& Item);
    // Links a sub-menu into the main menu bar unless it is linked already.
    void AddToMainMenu(QMenu* SubMenu);

    // The macro text of the "{" arguments, as the start-up ran it (tests).
    QString StartMacroText() const { return m_macroText; }

    // ---- The search panel and the "&Suchen" menu (FormVxMainSearch.cpp;
    // docs/main-window.md, "Search")
    // The WHERE text of the panel, the full-text field and the navigator;
    // empty when nothing limits the search. Shows the note on ignored words.
    QString BuildSearchWhere();
    QString GetNavigatorProjectCondition();
    void CopyNavigatorToProjectField();
    // All documents, or with [Optimize] PrjPreselect those of the navigator's projects.
    void ShowInitialDocuments();
    QString TableCaption() const;
    // ---- Actions on the selected documents (FormVxMainDocActions.cpp)
    // Runs open, print, preview or the named command of the type over the
    // selected documents, in the grid's order, each document once.
    void ExecuteSelectedDocuments(TApplCmdKind Kind, const QString& CommandName = QString());
    // The type's command for the event "AfterEditDBFields"; true when there is one.
    bool RunAfterEditDBFields();
    // The shell menu of the current document's file at a screen point.
    void ShowDocumentShellMenu(const QPoint& Pos);
    // Opens the document of an entry of the recently opened documents.
    void MDocOpenLastItems(const QString& Entry);

private:
    void createDocumentActions();
    void createToDoActions();
    void releaseToDoWindows();
    QList<int> selectedDocIDs() const;
    void selectFocusedRow();
    // The grid's widgets and models, as the controller made them.
    QTreeView* m_grid = nullptr;
    DocumentGridModel* m_gridColumns = nullptr;
    GroupingProxyModel* m_grouping = nullptr;
    bool printSelectedDocument(const std::function<void()>& Busy, int Number, int Count,
                               bool& JobStarted);
    void ActDocPrintExecute();
    void ActDocOpenWithExecute();
    void ActDocOpenFolderExecute();
    void ActDocExplorerExecute();
    void MDocAssociatedSubMenuPopup();
    void ActDocEditDBExecute();
    void renameDocumentFile(const QString& FileName);
    QMenu* m_detailDocsMenu = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    void FormCreate();
    void FormResize();
    void saveBarLayout();
    void createComponents();
    QWidget* createProjectNav();
    QWidget* createTableAndFields();
    void createActions();
    void installUpdateRules();
    void setActionEnabled(const QString& ActionName, bool Enabled);
    bool isActionHidden(const QString& ActionName) const;
    void followActionVisibility();
    void setMenuShown(const QString& Caption, bool Visible);
    int selectedRowCount() const;
    static bool isDeveloperSwitchKey(const QEvent& Event);
    void terminateApplication();
    void createTimers();
    void loadBarLayout();
    void applyNewUserLayout();
    void ApplyProjectNavigatorOptions();
    void runStartUp();
    void chooseAndOpenDatabases();
    void openStartApplDatabase(const QString& FileName);
    void openStartDocDatabase(const QString& FileName);
    void runSwitches();
    void saveUsersFile();
    void readPredecessorSettings();
    void createStandardFolders();
    void createNoArchiveScreen();
    void noArchiveLinkClicked(int Tag);
    void setNavigatorCaptions();
    void LoadPrjNavItems();
    QWidget* createDockingAtGrid(QWidget* Parent);
    void updateTypeIcon();
    bool archivedDocumentsShown() const;
    // The search panel and the "&Suchen" menu (FormVxMainSearch.cpp)
    void createSearchActions();
    void connectSearchElements();
    void searchElementChanged();
    void searchElementLeft();
    void runPanelSearch();
    // The search button's pop-up menu at a screen point.
    void showSearchButtonPopup(const QPoint& GlobalPos);
    void searchExecute(QObject* Sender);
    void searchLock();
    void searchResetOrClear(bool Reset);
    void searchByField(const QString& FieldName);
    void searchSqlFile(const QString& FileName, const QString& Shown);
    void fillSqlMenu();
    void searchForGridColumn();
    void searchClone();
    void searchLastSearch();
    void searchFullTextDialog();
    void searchExtended();
    void searchDefineSql();
    void viewDocTableSource(int Source);
    QWidget* searchPanel() const;
    QTimer* searchTimer();
    QTimer* m_timerSearch = nullptr;
    QMenu* m_sqlMenu = nullptr;
    QMenu* m_searchFieldsMenu = nullptr;
    bool m_archivedNoteShown = false;

    TDModul& m_dm;
    QStringList m_arguments;
    ActionRegistry* m_registry = nullptr;
    MainMenus* m_menus = nullptr;
    StatusPresenter* m_status = nullptr;
    ArchiveSession* m_session = nullptr;
    DocumentGridController* m_documentGrid = nullptr;
    NewDocumentFlow* m_newDocuments = nullptr;
    ScanController* m_scanning = nullptr;
    BrowserCaptureController* m_browserCapture = nullptr;
    ImportListController* m_importList = nullptr;
    bool m_startUpQueued = false;
    bool m_startUpRunning = false;
    bool m_startUpDone = false;
    QString m_macroText;
    QString m_applicationTitle;
    QFont m_defaultFont;
    QMainWindow* m_panelDockingAtGrid = nullptr;
    TFormPreview* m_formPreview = nullptr;
    QWidget* m_panelMain = nullptr;
    QWidget* m_noArchiveScreen = nullptr;
    QWidget* m_panelProjectNav = nullptr;
    QLabel* m_labelProjectNav = nullptr;
    TVxTreeView* m_projectNavigator = nullptr;
    TtaoWinControl* m_taoGrid = nullptr;
    TtaoWinControl* m_taoNavigator = nullptr;
    QSplitter* m_splitterProjectNav = nullptr;
    QWidget* m_panelTableAndFields = nullptr;
    QToolButton* m_btnSearch = nullptr;
    QLabel* m_labelFti = nullptr;
    QLineEdit* m_editFti = nullptr;
    TMainActionList* m_actions = nullptr; // the registry's list
    QAction* m_lockBars = nullptr;
    QMenu* m_otherCmdsMenu = nullptr;
    bool m_lockSearch = false;
    bool m_showDockedPreview = false;

    // ---- The project navigator's menu, its view switches and the archive
    // quick choice (FormVxMainProjectNav.cpp; docs/main-window.md, "Project
    // navigator and archive quick choice")
public:
    // Stores the navigator's tree as the pick list of PROJECT and reloads
    // every control that shows it; logs when PROJECT has no definition.
    // Errors of storing propagate.
    void SavePrjNavItems();
    // Adds the archive's file name to the quick choice when missing and
    // selects it; only while the quick choice is shown.
    void SelectArchiveInQuickChoice(const QString& FileName);
    // The quick choice's entries: the archives of the archive folder, *.vxp
    // then *.vxcs, and "(andere...)"; the entry shown stays selected. Runs
    // whenever its list opens.
    void FillArchiveQuickChoice();

private:
    void createProjectNavActions();
    // The clipboard (FormVxMainClipboard.cpp)
    void createEditActions();
    void createTransferControllers();
    void createPopupPrjNav();
    bool isNavigatorFirstNode(const QTreeWidgetItem* Node) const;
    QTreeWidgetItem* selectedProjectNode() const;
    QTreeWidgetItem* selectedProjectEntry() const;
    void updateProjectMenuItems();
    void expandProjectNodes();
    void collapseProjectNodes();
    int projectEntryMaxLength() const;
    void newProjectEntry();
    void newProjectSubEntry();
    void renameProjectEntry();
    void deleteProjectEntry();
    void storeAndSelectProject(const QString& Entry);
    void showProjectNavigator(bool Visible);
    void showArchiveQuickChoice(bool Visible);
    bool quickChoiceEvent(QEvent* Event);
    void quickChoiceChanged();
    void openOtherArchive();
    void openArchiveOfQuickChoice(const QString& FileName);
    QMenu* m_popupPrjNav = nullptr;
    QWidget* m_panelCmbxDBSelect = nullptr;
    QComboBox* m_quickChoice = nullptr;

    // ---- Drag and drop on the grid and the navigator, and their clipboard
    // data (FormVxMainDragDrop.cpp; docs/main-window.md, "Drag and drop")
public:
    // The first line of the navigator's project list text.
    static const QString ProjectItemsMarker;
    // The record editor is closed and ActDocExplorer visible (the
    // administrator hides it to forbid drag and drop); WithMessage: a
    // refusal is explained.
    bool DragDropAllowed(bool WithMessage);
    // List := "field=value" of the grid's grouping columns at Row (a group
    // row: its first document); read-only fields are warned about and left out.
    void DnDGetTargetFieldValues(QStringList& List, const QModelIndex& Row);
    // Sets the lines "field=value" in every selected document, each posted
    // on its own; with Report locked and failed documents are reported.
    void SetFieldValuesOfSelected(const QStringList& Values, bool Report);
    // New documents (or an import) from dropped or pasted data; every new
    // document takes TargetValues.
    void ImportDroppedData(const std::shared_ptr<TtaoData>& Data, const QStringList& TargetValues);
    // Project list text (marker first) into the pick list of PROJECT below
    // TargetPath, after the user's confirmation.
    void ImportProjectItems(const QStringList& Lines, const QString& TargetPath);
    // The project entries ImportProjectItems creates: Lines without the
    // marker below TargetPath, entries of Existing renamed "Kopie von ...".
    static QStringList ProjectItemsToCreate(const QStringList& Lines, const QString& TargetPath,
                                            const QStringList& Existing);
    // The confirmation text for the entries.
    static QString ProjectItemsQuestion(const QStringList& Items);
    // The selected navigator entry's full path when the navigator is shown
    // or [Optimize] PrjPreselect is on; else empty.
    QString SelectedProjectPath() const;
    // The window's own drag handlers; Source is the widget an in-program drag
    // comes from (the grid or the navigator), null for any other. Points are
    // in the viewport's coordinates.
    void DBGridDocDragOver(QObject* Source, const QPoint& Pos, bool& Accept);
    void DBGridDocDragDrop(QObject* Source, const QPoint& Pos);
    void ProjectNavigatorDragOver(QObject* Source, const QPoint& Pos, bool& Accept);
    void ProjectNavigatorDragDrop(QObject* Source, const QPoint& Pos);
    void TimerExpandTreeNodeTimer();

private:
    void createDragDrop();
    bool dragEvent(QWidget* Target, QEvent* Event);
    void gridGetDataOut(std::shared_ptr<TtaoData>& Data);
    void navigatorGetDataOut(std::shared_ptr<TtaoData>& Data);
    void navigatorSetData(const std::shared_ptr<TtaoData>& Data, const QString& Path, bool Paste);
    QString projectPathOf(const QTreeWidgetItem* Node) const;
    void importDocumentCells(const TtaoCells& Cells, const QStringList& TargetValues);
    void importMessage(const TtaoCells& Cells, const QStringList& TargetValues);
    void importNamedFormat(const QString& Name, const QStringList& TargetValues);
    QTimer* m_timerExpandTreeNode = nullptr;
    QPoint m_expandPoint; // the navigator's last drag point of another program's drag
    // ---- Sending documents to files, folders and mail (FormVxMainSendTo.cpp)
public:
    // "&Senden an andere...": one selected document through the save dialog,
    // several into a folder the user picks.
    void ActDocSendToExecute();
    // "Senden an Diskette (&A)": hidden, there is no drive A: here; run by
    // name it sends into a folder the user picks.
    void ActDocSendToDiskExecute();
    // Each selected document through the save dialog "Dokument senden an".
    void SendDocumentsOneByOne();
    // The selected documents into Folder; an empty Folder is asked for.
    void SendDocumentsToFolder(const QString& Folder);
    // The selected documents as attachments of a new mail.
    void ActDocSendToEMailExecute();

private:
    void createSendToActions();
    QList<int> documentsToSend();
    QMenu* m_sendToMenu = nullptr;

    // ---- The archive file actions of "Da&tei" and "&Datenbank", the recent
    // archives and the administrator's table list (FormVxMainFile.cpp; the
    // recent archives in FormVxMainDatabases.cpp)
public:
    // The start-up's "SYNCHRONIZE=": the reminder is suspended meanwhile;
    // nothing else is done.
    void SynchronizeFromCommandLine();
    // An opened archive of the archive folder goes to the top of "Zuletzt
    // geöffnete Archive" (at most three; the oldest drops out).
    void AddLastOpenedArchive(const QString& FileName);
    // An entry of that list chosen: the archive of that name in the archive
    // folder, or the file-not-found box.
    void MFileLastOpenedArchivesClick(const QString& Name);
    // "&Tabelle anzeigen": the entries of "Liste der Tabellen" when it opens,
    // and the one chosen ("Dokumentarchiv: <table>", "Anwendungsdatenbank:
    // <table>" or the sample documents).
    void MAdminOpenTableGetData();
    void MAdminOpenTableClick(const QString& Entry);
    // "Datenbank Ö&ffnen...": the open dialog, then the archive or (.apl,
    // .aplcs) the type database.
    void ActFileDbOpenExecute();
    void ActFileDbCloseExecute();

private:
    void createFileActions();
    void installFileUpdateRules();
    bool postPendingEdit();
    bool indexUpdateRunning();
    void ActFileDBNewExecute();
    void ActFileDbImportExecute();
    void ActDocNewSearchPathExecute();
    void ActDocImportProjectsFromPathExecute();
    void ActFileDbCheckFilesExecute();
    void ActFileDbPropertiesExecute();
    void ActFileDbChangeFilePathExecute();
    void ActFileDbRepairExecute();
    void ActFileDbMatchExecute();
    void ActFileDBFieldsExecute();
    void ActFileExecuteExecute();
    QString m_openDialogFolder; // empty until the open dialog's first choice
    QMenu* m_adminTablesMenu = nullptr;

    // ---- Document information, the CAD menus, the edit menu's delete and
    // select-all and the developer menu (FormVxMainDocInfo.cpp)
public:
    // "Datei-Eigenschaften": the file manager's properties of each selected
    // document's file, else a small window of ours.
    void ActDocApiShowPropDlgExecute();
    // "Liste abhängiger Dateien": every file of the current document in a box.
    void ActDocInfoAssociatedFilesExecute();
    // "Info &Zugriffsrechte": the access report of the selected documents'
    // files; Escape stops it after the current document.
    void ActDocShowFileAccessInfoExecute();
    // Opening "&Dokument": with [Optimize] EnableAct off the document actions
    // follow the current document only here.
    void MainMenuDocumentClick();
    void MainMenuAutoCADClick();
    void ActMegaCadOpenMenuExecute();
    // The question whether to set up the CAD type ApplIntern.
    void AskStartCadSetup(const QString& ApplIntern);
    // The focused widget is a line edit, an editable combo box or a text edit.
    bool IsEditControlActive() const;
    bool EditControlHasSelection() const;
    // Null until "Makromonitor" was first chosen.
    TInfoForm* MacroMonitor() const { return m_macroMonitor; }

private:
    void createDocInfoActions();
    bool cadProgramInstalled(const QString& ActionName) const;
    void startCadCommand(const QString& ApplIntern, const QString& CmdName, bool InProgramFolder);
    void ActAutoCadOpenIniExecute();
    bool gridFocusedForEdit() const;
    void ActEditDeleteExecute();
    void ActEditSelectAllExecute();
    void MDevMacroMonitorClick();
    void MDevStepMacroClick(bool Checked);
    void MDevExecuteMacroFileClick();
    TInfoForm* m_macroMonitor = nullptr; // a child of the window

    // ---- Deleting, archiving, recovering and versions (FormVxMainDelete.cpp)
public:
    // "&Löschen": the selected documents, with the delete dialog; their files
    // and version files go to the trash when the user asks for it. The edit
    // menu's delete calls it too.
    void ActDocDeleteExecute();
    void ActDocArchiveDocExecute();
    bool ActDocArchiveDocUpdate();
    void ActDocRecoverDocExecute();
    bool ActDocRecoverDocUpdate();
    // The version actions follow the archive's versions query; the record
    // editor calls it when its versions list changes.
    void UpdateDocVersActions();
    void ActDocVersOpenExecute();
    // Sender: ActDocVersNew, ActDocVersEditDB or the record editor's versions
    // tab (object name "TabShDocVers").
    void ActDocVersEditDBExecute(QObject* Sender);
    void ActDocVersPreviewExecute();
    void ActDocVersDeleteExecute();

private:
    void createDeleteActions();
    bool filesMayBeDeleted() const;
    void deleteDocumentRecords(const QList<int>& DocIDs);
    void moveSelectedDocuments(bool Archiving);

    // ---- Ending the program (FormVxMainShutdown.cpp)
public:
    // The close query: posts a pending edit, refuses while the index is
    // updated, and asks about files waiting for import; errors are logged.
    void FormCloseQuery(bool& CanClose);

private:
    // Stores the recent archives and the settings and closes the archive;
    // false when the archive refused to close.
    bool FormClose();
    // Closes the connections, stops folder watching and saves the window's
    // settings and bar layout, or deletes every stored component setting.
    void FormDestroy();

    // ---- Customizing the menus and tool bars, their reset and the lock of
    // the tool bars (FormVxMainBars.cpp)
public:
    // "Menüs anpassen...": the menus and tool bars of the window with the
    // menu look; OK applies both.
    void ActOptionsExBarCustomizingExecute();
    // "Menüs zurücksetzen": "Ja" puts every bar back as built; "Alles" with
    // OK only marks the stored component settings for deletion at the end.
    void ActOptionsExBarResetExecute();
    // Every bar back to its built contents and place.
    void ResetBarsToBuiltIn();
    // The user's stored component settings are to be deleted when the
    // program ends (instead of storing the bar layout).
    bool ResetAllMenuSettings() const { return m_resetAllMenuSettings; }

private:
    struct BuiltInBar {
        QPointer<QWidget> Bar;
        QList<QPointer<QAction>> Actions;
    };
    void createBarActions();
    void addCustomizeItem(QMenu* Menu, const QString& Caption);
    void customizeContextMenu(QMenu* Menu, const QString& Caption);
    QList<ActionGroup> barActionGroups() const;
    // The bar layout as built, before a stored one is applied.
    void keepBuiltInBars();
    void keepBuiltInContents(QWidget* Bar);
    void lockBarsClick(bool Checked);
    // The actions of the bars the user changed, stored beside the bar layout
    // (one value "Bar." + the bar's name), and applied again at creation.
    void saveBarContents(Registry& Layout);
    void loadBarContents();
    bool m_resetAllMenuSettings = false;
    QByteArray m_builtInBarLayout;
    std::vector<BuiltInBar> m_builtInBars;

    // ---- The help menu, the grid's what's-this help and the application's
    // activation (FormVxMainHelp.cpp)
public:
    // The application became active again: the current document's
    // "OnFileChange" command when its file changed since it was indexed, its
    // index, and the access rights still to be set on its file. Installed on
    // the application's state; public for tests.
    void AppActivate();
    // The maker's addresses behind the web and mail entries of "&Hilfe"; an
    // empty one hides its entry. Set from MakerAddresses at creation.
    void SetHelpAddresses(const MakerAddressTable& Addresses);
    // "Liste der Kurzanleitungen": the guides ProgramDir + "HowTo/*.pdf",
    // each "&" + its name; filled whenever the list opens.
    void MHelpHowToListGetData();
    // The help context of the document grid's part at Pos of Where (its
    // header's or cells' viewport or the group panel); 0: none.
    int GridWhatsThisContext(const QWidget& Where, const QPoint& Pos) const;

private:
    void createHelpActions();
    void openHelpAddress(const QString& ActionName);
    QMenu* m_howToMenu = nullptr;

    // ---- The administrator's menu, the options menu's own actions, the
    // options dialog and the full-text information (FormVxMainAdminMenu.cpp,
    // FormVxMainOptions.cpp)
public:
    // Opens the options dialog on Page (none: its first) and tells it whether
    // an archive is open; logs in first when ActAdminPreferences is reserved
    // for the administrator. False when the administrator level stayed off.
    bool ShowOptionsDialog(const QString& Page, bool ArchiveOpen);
    // "Lo&gdatei öffnen": Error.log of the common files folder in a text
    // window over 90 % of the screen; at the administrator level deleting
    // it is offered.
    void ActAdminShowErrorLogExecute();
    // "Info &Volltextindex" and the text it shows.
    void ActAdminInfoFTIExecute();
    struct FullTextInfo {
        QString IndexStatistics;
        bool UseSearchWords = false;
        QString WordList;
        int CreateMode = 0;
        QString FileTypes;
        bool IndexerService = false; // [FullTextIndex] DuvuvoZazudar
        QString IndexerQueueInfo;
        bool DocumentSelected = false;
        QString DocWordList;
    };
    static QString FullTextInfoText(const FullTextInfo& Info);
    // The current settings object freed and created anew from all stores.
    void RecreateSettings();

private:
    void createAdminMenuActions();
    void createOptionsActions();
    void ActAdminPreferencesExecute();
    void ActAdminOpenIniExecute();
    void ActAdminReloadIniExecute();
    void ActAdminDuvuvoZazudarExecute();
    void ActAdminVxAPIExecute();
    void ActOptionsChoiceListsExecute();
    void ActOptionsApplicationExecute(QObject* Sender);
    void ActOptionsAssistExecute();
    void ActOptionsLayoutSearchFieldsExecute();
    void ActOptionsLayoutDBEditExecute(RecordEntryServices::EditorLayoutPanel Panel);
    void ActOptionsUpdateLayoutFileExecute();
    void rewriteIndexerIni();
};
