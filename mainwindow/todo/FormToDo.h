#pragma once

#include "mainwindow/grid/GroupingTreeView.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSetModel;
class DocumentGridModel;
class GridColumnChooser;
class GridGroupPanel;
class GroupingProxyModel;
class QAction;
class QMenu;
class QTimer;
class QTreeView;
class TDModul;

// "Aufgaben": the to-dos of the archive's to-do query in a grid of twelve
// columns, with the filters (the current document's or all documents' to-dos,
// the user's own or all public ones), a restriction to listed TODOIDs (the
// reminder window's), the editor, deactivation, grouping, editing in place,
// and the way to the linked documents. It starts above the other windows.
// See docs/main-window.md, "To-dos".
class VxDataSet;

class TFormToDo : public QMainWindow {
    Q_OBJECT
public:
    // Where the grid's layout is kept, under ComponentSettingsPath.
    static const QString GridLayoutName; // "FormTodo.DBGridTodo"
    static const QString EditingHint;    // "Tätigkeiten bearbeiten"

    explicit TFormToDo(TDModul& DataModule, QWidget* Parent = nullptr);
    ~TFormToDo() override;

    // A TODOID or a comma-separated list of them to which the next filter is
    // restricted; empty: the filters apply. Showing the window empties it.
    QString TodoIDList;
    // Re-queries the list by the restriction or the filters.
    void ApplyFilter();

    // The pick lists of the type, name and priority columns and the users.
    void UpdateComboBoxes(const QStringList& Types, const QStringList& Names,
                          const QStringList& Priorities, const QStringList& Users);

    // The actions by name ("ActTodoNew", ...); null for other names.
    QAction* Action(const QString& Name) const;
    // Runs the action when it is enabled (its rule asked first), ticking a
    // checkable one as a click does; false when it did not run. Errors of the
    // handler propagate.
    bool ExecuteAction(const QString& Name);
    // Every enabling rule, as the idle update runs them while the window is
    // visible.
    void UpdateActions();

    // ---- The grid
    QTreeView* Grid() const { return m_grid; }
    DocumentGridModel* GridColumns() const { return m_gridColumns; }
    GroupingProxyModel* Grouping() const { return m_grouping; }
    GridGroupPanel* GroupPanel() const { return m_groupPanel; }
    QMenu* GridPopupMenu() const { return m_popupGrid; }
    // The query rows (0-based) of the selected to-dos in selection order.
    QList<int> SelectedQueryRows() const;
    // Adds the grid column as the last grouping column; false (with a status
    // text) for memo, binary and TODOID columns.
    bool AddGroupColumn(int Column);
    // The right mouse button at a point of the grid's viewport.
    void GridRightClick(const QPoint& Pos);

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct ActionEntry {
        QAction* Action = nullptr;
        std::function<void()> Handler;
        std::function<bool()> Rule; // null: always enabled
    };
    QAction* addAction(const QString& Name, const QString& Caption, std::function<void()> Handler,
                       const QKeySequence& ShortCut = {});
    void setRule(const QString& Name, std::function<bool()> Rule);
    bool runAction(const QString& Name, bool Toggle);
    void createActions();
    void createMenus();
    void createGrid();
    void installRules();
    void formShow();
    void applyLoadAllRecords();
    void loadGridLayout();
    void saveGridLayout();

    // The action handlers
    void actTodoNew();
    void actTodoEdit();
    void actTodoDelete();
    void showTodosForDoc(bool ForDoc);
    void setStayOnTop(bool OnTop);
    void setGridEditing(bool Editing);
    void resetGrouping();
    bool goToLinkedDocument();
    void docOpen();
    void docCreateSearch();

    // The grid and the query
    void ensureSelection();
    void moveToQueryRow(int Row);
    void selectFocusedRow();
    int currentDocId() const;
    void groupingChanged();

    TDModul& m_dm;
    QHash<QString, ActionEntry> m_actions;
    QStringList m_actionOrder;
    GroupingTreeView* m_grid = nullptr;
    DataSetModel* m_gridModel = nullptr;
    DocumentGridModel* m_gridColumns = nullptr;
    GroupingProxyModel* m_grouping = nullptr;
    GridGroupPanel* m_groupPanel = nullptr;
    GridColumnChooser* m_columnChooser = nullptr;
    QMenu* m_popupGrid = nullptr;
    QTimer* m_actionUpdateTimer = nullptr;
    // The show handler is detached while the stay-on-top style changes.
    bool m_showHandlerDetached = false;
};

// An in-place edit of the to-do query's row QueryRow (from 0), for the to-do
// grids of the to-do window and the record editor: the row becomes current,
// goes into edit state and takes the value; the caller posts it when the row
// or editing is left. An error cancels the edit and is reported.
bool WriteToDoQueryCell(VxDataSet& Query, int QueryRow, const QString& FieldName,
                        const QVariant& Value);
