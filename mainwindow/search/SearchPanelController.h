#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/SessionParticipant.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ActionRegistry;
class ArchiveSession;
class DocumentGridController;
class MainMenus;
class QColor;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QTimer;
class QToolButton;
class QWidget;
class StatusDisplay;
class TVxTreeView;

// The search panel over the document grid and the menu "&Suchen"
// (docs/main-window.md, "Search"). It owns the panel LayoutPanelSearchFields
// (BtnLockSearch, BtnSearch, LabelFTI and the full-text field EditFTI; record
// entry makes the panel and builds the layout's search elements on it) and
// TimerSearch, which runs the search as the user types while BtnSearch is
// down. Each search sets the
// table caption and shows the table information again (StatusDisplay).
//
// Registers in "&Suchen": ActSearchExecute, ActSearchLock, ActSearchCurrent,
// ActSearchAll, ActSearchReset, ActSearchClearEdits, ActSearchFulltextIndex,
// ActSearchOthers, ActSearchDefineSQL, the menu MSearchOtherFields,
// ActSearchSQLExecute, the menu MSearchSqlMenuItems, ActSearchForGridColumn,
// ActSearchClone, ActSearchLastSearch, and the table switch
// ActViewDtsDocument and ActViewDtsDocArchive; the menu PopupBtnSearch on the
// right button over either search button.
//
// Reads the project navigator's tree (its selection limits the search and
// fills the panel's PROJECT element) and the grid's last right click and
// search fields. Takes part in the session: before opening the button goes up
// and ActViewDtsDocument is ticked, the stored search state comes back once
// the archive is open, the first search runs when it shows, and the state is
// stored when it closes. "Le&tzte Suche" waits for a query after the archive
// was shown.
class SearchPanelController : public QObject, public SessionParticipant {
    Q_OBJECT
public:
    // Window: the owner of the controller, its panel (until the window
    // places it), its menus and its notes.
    SearchPanelController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                          StatusDisplay& Status, DocumentGridController& Grid,
                          TVxTreeView& Navigator);
    ~SearchPanelController() override;

    // The panel LayoutPanelSearchFields for the window to place.
    QWidget* Panel() const { return m_panel; }
    QLineEdit* FullTextField() const { return m_editFti; }
    // The full-text field and its label; shown while the index is on.
    void ShowFullTextField(bool Visible);

    // The actions of "&Suchen"; before the grid's menus, which take the cell
    // search.
    void CreateActions(MainMenus& Menus);

    // Whether the project navigator's panel is shown: only then its node is
    // restored with the search state. By default the tree's own visibility.
    std::function<bool()> NavigatorShown;

    // ---- The searches
    // The WHERE text of the panel, the full-text field and the navigator;
    // empty when nothing limits the search. Shows the note on ignored words.
    QString BuildSearchWhere();
    QString GetNavigatorProjectCondition();
    void CopyNavigatorToProjectField();
    // All documents, or with [Optimize] PrjPreselect those of the navigator's projects.
    void ShowInitialDocuments();
    // All documents of the current table, whatever the navigator shows.
    void ShowAllDocuments();
    // Whether the grid shows the archived documents (the window's caption).
    bool ArchivedDocumentsShown() const;

    // ---- The search state (HKCU RegistryPath + "Edit.Text\Main"): the
    // full-text field and the navigator's node as the user left them.
    // Also builds the search elements of the layout file (a failure is
    // reported); they go when the archive has closed.
    void LoadSearchLayout(const QString& LayoutFile);
    void SaveSearchState();
    // The search elements follow the current field definitions, or take a
    // field's pick list again.
    void UpdateLayouts() override;
    void UpdatePickList(const TVxDBField& Field);

    // ---- SessionParticipant
    void ArchiveAboutToOpen() override;
    void ArchiveOpened() override;
    void ArchiveShown() override;
    void ArchiveClosing() override;
    void ArchiveClosed() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* createPanel();
    void buildSearchLayout(const QString& LayoutFile);
    void connectSearchElements();
    void searchElementChanged();
    void searchElementLeft();
    void runPanelSearch();
    void showSearchButtonPopup(const QPoint& GlobalPos);
    void installUpdateRules();
    void searchExecute(QObject* Sender);
    void searchLock();
    void searchResetOrClear(bool Reset);
    void searchByField(const QString& FieldName);
    void searchSqlFile(const QString& FileName, const QString& Shown);
    void searchSqlFileChosen();
    void fillSearchFieldsMenu();
    void fillSqlMenu();
    void searchForGridColumn();
    void searchClone();
    bool searchCloneUpdate();
    void searchLastSearch();
    bool searchLastSearchUpdate() const;
    void searchFullTextDialog();
    void searchExtended();
    void searchDefineSql();
    void viewDocTableSource(int Source);
    // The search kind shown: ActSearchAll and ActSearchCurrent ticked or not.
    void markSearchKind(bool All, bool Current);
    QColor noteColour() const;

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentGridController& m_grid;
    TVxTreeView& m_navigator;
    std::unique_ptr<SearchLayoutPanel> m_layoutPanel;
    QWidget* m_panel = nullptr;
    QToolButton* m_btnLockSearch = nullptr;
    QToolButton* m_btnSearch = nullptr;
    QLabel* m_labelFti = nullptr;
    QLineEdit* m_editFti = nullptr;
    QTimer* m_timerSearch = nullptr;
    QMenu* m_searchFieldsMenu = nullptr;
    QMenu* m_sqlMenu = nullptr;
    QMenu* m_popupBtnSearch = nullptr; // made on first use
    // The archive's count of queries when it was shown, -1 until then: the
    // queries of opening leave the archive's previous query, which is no
    // search of the user to go back to.
    int m_queriesWhenShown = -1;
};
