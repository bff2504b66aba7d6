#pragma once

#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "mainwindow/session/SessionParticipant.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class ActionRegistry;
class ArchiveSession;
class DataSetModel;
class DocumentGridModel;
class GridColumnChooser;
class GridFooter;
class GridGroupPanel;
class GroupingProxyModel;
class MainMenus;
class QMenu;
class QPoint;
class QTreeView;
class QWidget;
class StatusDisplay;

// The document grid (DBGridDoc) and the one answer to "which documents does
// the user mean" (DocumentSelection). It owns the grid's view (PanelGridView:
// the group panel, the grid and the sum footer), its models over the
// archive's document query (DataSetModel, DocumentGridModel, GroupingProxyModel),
// the columns built from the field definitions, the stored layout, grouping,
// sorting, counts and sums, the header and grid menus, editing in place, the
// record navigator bar and the grid's what's-this help.
//
// Registers: ActViewGridEditing, ActViewShowGroupPanel, ActViewEndGrouping,
// ActViewFullExpand, ActViewFullCollapse, ActViewGridColCustomiz (menu
// "&Ansicht"), the bar dxBarDBNavigatorDokSQL, the menus PopupDBGridHeader
// and PopupDBGrid. Takes part in the session: builds its columns and loads
// its layout when an archive opens, stores the layout and clears the columns
// when it closes, reloads the type pictures when the type database changes.
//
// Signals: SelectionChanged (the marked count is shown already),
// DocumentActionsNeeded (the document actions should follow the selection:
// admin.ini [Optimize] EnableAct on a selection's change, or the grid's menu
// opening without it), ShellMenuRequested (a right click on a cell with
// [Document] UseSystemPopupMenu and an existing file).
class DocumentGridController : public QObject, public DocumentSelection, public SessionParticipant {
    Q_OBJECT
public:
    DocumentGridController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                           StatusDisplay& Status);
    ~DocumentGridController() override;

    // The grid's view for the window to place; made with the controller.
    QWidget* GridView() const { return m_view; }
    QTreeView* Grid() const { return m_grid; }
    DocumentGridModel* Columns() const { return m_gridColumns; }
    GroupingProxyModel* Grouping() const { return m_grouping; }

    // The view actions, the record navigator bar and the grid's menus; the
    // document actions and the cell search must be entered before (the
    // grid's menu takes them).
    void CreateActions(MainMenus& Menus);

    // ---- Columns (one per visible field definition)
    void BuildGridColumns();
    void ClearGridColumns();
    // The type column's pictures and names from the type database.
    void ReloadTypeImages();
    void SetGridColumnVisible(const QString& FieldName, bool Visible);
    // The items of the field's drop-down column, when the grid has one.
    void UpdateGridPickList(const QString& FieldName, const QStringList& Items);
    // admin.ini [DataBase] LoadAllRecords: all records read and sorting by
    // the headers, else neither.
    void ApplyLoadAllRecords();
    // Every column as wide as its contents.
    void FitGridColumns();
    // The entries of the menu "Suche nach Feldern": caption + "..." and field.
    const QList<QPair<QString, QString>>& SearchFieldItems() const { return m_searchFieldItems; }

    // ---- The stored layout (docs/main-window.md, "The document grid")
    QByteArray GridLayout() const;
    bool ApplyGridLayout(const QByteArray& Layout);
    // From the user's registry key, else "default.grd" beside the program.
    void LoadGridLayout();
    void SaveGridLayout();

    // ---- Views
    // Adds the grid column as the last grouping column; refuses DOCID and
    // binary fields with a status text.
    bool DBGridDocAddGroupColumn(int Column);
    // The right mouse button released at a point of the grid's header, its
    // cells or the group panel (Where's coordinates).
    void DBGridDocRightClick(QWidget* Where, const QPoint& Pos);
    QMenu* PopupDBGridHeader() const { return m_popupGridHeader; }
    QMenu* PopupDBGrid() const { return m_popupGrid; }
    // The texts of the summary footer by grid column.
    QString GridFooterText(int Column) const;
    // The help context of the grid's part at Pos of Where (its header's or
    // cells' viewport or the group panel); 0: none.
    int GridWhatsThisContext(const QWidget& Where, const QPoint& Pos) const;
    // The grid column under the last right click (its field; empty: none) and
    // the text of the cell there (empty when the click hit no cell).
    QString HeaderColumn;
    QString ClickedCellText;

    // ---- Selection and the focused document
    QList<int> DocIDs() const override;
    int Count() const override;
    bool HasSelectedDocuments() const override;
    void SelectFocusedRow() override;
    bool AllSelectedSameValue(const QString& FieldName) const override;
    // The selected rows of the grid, group rows counted as rows.
    int SelectedRowCount() const;
    // The query row of the focused row (a group row: its first document); -1: none.
    int FocusedQueryRow() const;
    // List := "field=value" of the grouping columns at Row (a group row: its
    // first document); read-only fields are warned about and left out.
    void DnDGetTargetFieldValues(QStringList& List, const QModelIndex& Row);
    // The grid's part of a new current document: the focus follows the query,
    // and unless the move came from Ctrl or a moving key, several rows are
    // selected, or the focus lands under the selected group row, the focused
    // row is selected alone.
    void CurrentDocChanged();

    // ---- SessionParticipant
    void ArchiveOpened() override;
    void ArchiveClosing() override;
    void ArchiveClosed() override;
    void TypeDatabaseSwitched(bool NameChanged) override;

Q_SIGNALS:
    void SelectionChanged();
    void DocumentActionsNeeded();
    void ShellMenuRequested(const QPoint& GlobalPos);

private:
    QWidget* createView();
    void createGridMenus();
    void connectGridViews();
    void installWhatsThis();
    bool gridNeedsRows() const;
    void gridScrolled(int Value);
    bool DBGridDocCanEdit();
    bool writeGridCell(int QueryRow, const QString& FieldName, const QVariant& Value);
    void setGridEditing(bool Editing);
    void gridCurrentChanged(const QModelIndex& Current);
    void gridSelectionChanged();
    // A new result drops the selection without a signal: the marked part of
    // the table information follows here.
    void gridRowsReset();
    void followQueryInGrid();
    // The focused row, or a group row above it, is selected.
    bool focusWithinSelection() const;
    void groupingChanged();
    void resetGridViews();
    void updateGroupPanel();
    void updateFooter();
    void setHeaderMenuMarks(int Column);
    void sortHeaderColumn(Qt::SortOrder Order);
    void countGroupedDocuments(bool Count);
    void showFieldSum();
    void showColumnChooser();
    void moveGridFocus(int Step);
    bool isNavigationEvent(const QEvent& Event) const;
    int headerColumnIndex() const;
    int gridColumnAt(QWidget* Where, const QPoint& Pos) const;
    bool gridWhatsThisEvent(QObject* Watched, QEvent* Event);
    // The query rows of the documents meant, distinct, in the grid's order;
    // kept until the selection or the rows change.
    const QList<int>& selectedQueryRows() const;
    void forgetSelection() { m_selectionKnown = false; }

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    QWidget* m_view = nullptr;
    DataSetModel* m_gridModel = nullptr;
    DocumentGridModel* m_gridColumns = nullptr;
    GroupingProxyModel* m_grouping = nullptr;
    GroupingTreeView* m_grid = nullptr;
    GridGroupPanel* m_groupPanel = nullptr;
    GridFooter* m_footer = nullptr;
    QMenu* m_popupGridHeader = nullptr;
    QMenu* m_popupGrid = nullptr;
    QPointer<GridColumnChooser> m_columnChooser;
    QList<QPair<QString, QString>> m_searchFieldItems;
    bool m_gridMovingQuery = false; // the grid moves the query: it need not follow
    bool m_navigationKeys = false;  // the current row moves by Ctrl or a moving key
    int m_gridRowsWanted = 0;       // rows the grid reads at least (scrolled to their end)
    mutable bool m_selectionKnown = false;
    mutable QList<int> m_selectedQueryRows;
};
