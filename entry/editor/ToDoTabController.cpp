/*
 * Runs a task grid with a context menu over the archive's to-do query. The filtering is left to
 * the separate to-do window: Load and the action for public tasks set that window's switches and
 * have it apply its filter, and the grid shows the result. Because everything works on one data
 * set with one current record, the edit and deactivate handlers first move the query to the grid's
 * row. Cell edits stay pending in the query until the current row changes or grid editing ends.
 */
#include "entry/editor/ToDoTabController.h"

#include "archive/VxArchive.h"
#include "entry/editor/RecordTabGrid.h"
#include "entry/editormodes/RecordEditorModes.h"
#include "foundation/program/ErrorLog.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/grid/GridView.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

const QString ToDoTabController::EditingHint = QStringLiteral("Tätigkeiten bearbeiten");

ToDoTabController::ToDoTabController(QWidget& Page, TDModul& DataModule)
    : QObject(&Page)
    , m_dm(DataModule)
    , m_page(Page) {
    setObjectName(QStringLiteral("ToDoTab"));
    auto* layout = new QVBoxLayout(&Page);
    // The grid sets its model while it is constructed. That has to come before the connection to
    // the selection model below, since a view gets a new selection model with each setModel.
    m_grid = std::make_unique<RecordTabGrid>(
        Page, QStringLiteral("DBGridToDo"), DataModule.DocArchive()->QueryTodo(),
        std::vector<RecordTabGridColumn>{{"TODOTYPE", "Typ", GridColumnKind::DropDown, true},
                                         {"TODONAME", "Bezeichnung", GridColumnKind::DropDown},
                                         {"PRIORITY", "Priorität", GridColumnKind::DropDown, true},
                                         {"HINTDATE", "Datum", GridColumnKind::Date},
                                         {"PERIOD", "Dauer"},
                                         {"USERNAME", "Bearbeiter", GridColumnKind::DropDown}});
    GroupingTreeView* view = m_grid->View();
    view->setProperty("KeyField", QStringLiteral("TodoID"));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(view);
    m_grid->Columns()->SetCellWriter([this](int Row, const QString& Field, const QVariant& Value) {
        // Posted on leaving the row or grid editing (postEditedRow).
        return WriteToDoQueryCell(*m_dm.DocArchive()->QueryTodo(), Row, Field, Value);
    });
    buildMenu();
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& Pos) {
        // Brings the actions up to date just before the menu opens, as the query may have changed
        // since the last call.
        UpdateActions();
        // A scroll area reports the position in viewport coordinates, so it is mapped through the
        // viewport and not the view.
        m_menu->popup(view->viewport()->mapToGlobal(Pos));
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] {
        // While the table is being edited a double click belongs to the cell and must not start
        // the task editing as well.
        if (!m_editGrid->isChecked())
            editSelected();
    });
    // A changed row is posted when the current row moves on.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { postEditedRow(); });
}

ToDoTabController::~ToDoTabController() = default;

// The object name set here is what Action() searches by. The controller owns the action; the menu
// only refers to it.
QAction* ToDoTabController::addAction(const char* Name, const QString& Caption,
                                      const QString& Hint) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(QLatin1String(Name));
    action->setToolTip(Hint);
    action->setStatusTip(Hint);
    return action;
}

void ToDoTabController::buildMenu() {
    m_new = addAction("ActTodoNew", QStringLiteral("&Neue Aufgabe..."),
                      QStringLiteral("Neue Tätigkeit hinzufügen"));
    m_edit = addAction("ActTodoEdit", QStringLiteral("Eigenschaften..."),
                       QStringLiteral("Tätigkeit neu planen"));
    m_delete = addAction("ActTodoDelete", QStringLiteral("Deaktivieren..."),
                         QStringLiteral("Tätigkeit deaktivieren"));
    m_allPublic = addAction("ActFilterAllUser", QStringLiteral("Alle öffentlichen Aufgaben"), {});
    m_allPublic->setCheckable(true);
    m_editGrid = addAction("ActTodoEditGrid", QStringLiteral("Tabelle &editieren"),
                           QStringLiteral("Daten in der Tabelle bearbeiten"));
    m_editGrid->setCheckable(true);
    connect(m_new, &QAction::triggered, this, [this] { EditToDo(true); });
    connect(m_edit, &QAction::triggered, this, &ToDoTabController::editSelected);
    connect(m_delete, &QAction::triggered, this, &ToDoTabController::deactivateSelected);
    // triggered comes from the user's click and not from setChecked, so the setChecked call inside
    // SetGridEditing does not lead back here.
    connect(m_editGrid, &QAction::triggered, this, &ToDoTabController::SetGridEditing);
    // The to-do window's own filter action: its list is the grid's query.
    connect(m_allPublic, &QAction::triggered, this, [this](bool Checked) {
        if (TFormToDo* window = FormToDo())
            if (QAction* action = window->Action(QStringLiteral("ActFilterAllUser"))) {
                // setChecked does not emit triggered, so the filter has to be applied explicitly
                // afterwards.
                action->setChecked(Checked);
                window->ApplyFilter();
            }
    });
    m_menu = new QMenu(m_grid->View());
    m_menu->setObjectName(QStringLiteral("PopupMenuToDo"));
    m_menu->addActions({m_new, m_edit, m_delete});
    m_menu->addSeparator();
    m_menu->addAction(m_allPublic);
    m_menu->addSeparator();
    m_menu->addAction(m_editGrid);
}

QAction* ToDoTabController::Action(const QString& Name) const {
    for (QAction* action : {m_new, m_edit, m_delete, m_allPublic, m_editGrid})
        if (action->objectName() == Name)
            return action;
    // An unknown name gives null, which callers have to expect.
    return nullptr;
}

void ToDoTabController::Load() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Has to precede FormToDo(), whose window supplies the filter; if there is still none, the
    // list and the actions stay as they are.
    CreateToDoForms();
    TFormToDo* window = FormToDo();
    if (!window)
        return;
    window->TodoIDList.clear();
    // All switches are set before the single ApplyFilter call, so the query is filtered once with
    // the final combination.
    window->Action(QStringLiteral("ActFilterShowAllTodos"))->setChecked(false);
    window->Action(QStringLiteral("ActFilterShowTodosForDoc"))->setChecked(true);
    window->ApplyFilter();
    // Takes over the window's present state, so the menu's check mark agrees with the filter just
    // applied.
    m_allPublic->setChecked(window->Action(QStringLiteral("ActFilterAllUser"))->isChecked());
    UpdateActions();
}

void ToDoTabController::Setup(int EditMode) {
    // This action depends on the mode alone and not on the rows, which is why UpdateActions leaves
    // it out: an empty list can still get its first task.
    m_new->setEnabled(EditMode == demEdit);
    UpdateActions();
}

void ToDoTabController::UpdateActions() {
    const VxDataSet* todos = m_dm.DocArchive()->QueryTodo();
    // isVisible() is false while another tab is in front, so the row actions are then disabled
    // even if the query holds rows.
    const bool any = m_page.isVisible() && todos && todos->Active() && !todos->IsEmpty();
    for (QAction* action : {m_edit, m_delete, m_editGrid})
        action->setEnabled(any);
}

void ToDoTabController::moveToQueryRow(int Row) {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    // Row counts from 0 and RecNo from 1, so row 0 is record 1. A row of -1, meaning no current
    // cell, leaves the query where it stands, and a query already on the record is not moved
    // again.
    if (Row >= 0 && query.Active() && query.RecNo() != Row + 1)
        query.SetRecNo(Row + 1);
}

void ToDoTabController::editSelected() {
    // EditToDo is given no row, so the query has to stand on the grid's current row first.
    moveToQueryRow(m_grid->CurrentQueryRow());
    EditToDo(false);
}

// The archive asks first and records the completion in the protocol.
void ToDoTabController::deactivateSelected() {
    moveToQueryRow(m_grid->CurrentQueryRow());
    m_dm.DocArchive()->DeleteTodo();
    // The list may have become empty, which disables the row actions.
    UpdateActions();
}

void ToDoTabController::SetGridEditing(bool Editing) {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    // A pending row is settled before the columns become read-only. Only Yes posts it; every other
    // answer, including closing the question, drops the changes.
    if (!Editing &&
        (query.State() == DataSetState::dsEdit || query.State() == DataSetState::dsInsert)) {
        if (MessageDlg(QStringLiteral("Änderungen speichern?"), mtConfirmation,
                       TMsgDlgButtons(mbYes) | mbNo) == mrYes)
            query.Post();
        else
            query.Cancel();
    }
    m_grid->Columns()->SetEditable(Editing);
    SetGridViewEditing(*m_grid->View(), Editing);
    m_grid->View()->setToolTip(Editing ? EditingHint : QString());
    // Keeps the check mark right when this is called from code and not through the menu.
    m_editGrid->setChecked(Editing);
}

void ToDoTabController::postEditedRow() {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    // Only a changed row is posted here. A row in dsInsert stays pending until
    // SetGridEditing(false) asks about it.
    if (query.Active() && query.State() == DataSetState::dsEdit)
        query.Post();
}

void ToDoTabController::LoadLayout() {
    // Loading and saving have to use the same key, here the to-do window's; the second argument
    // merely names the caller in the error log.
    m_grid->LoadLayout(TFormToDo::GridLayoutName, QStringLiteral("TFormDBEdit.LoadTodoLayout"));
}

void ToDoTabController::SaveLayout() const {
    m_grid->SaveLayout(TFormToDo::GridLayoutName, QStringLiteral("TFormDBEdit.SaveTodoLayout"));
}
