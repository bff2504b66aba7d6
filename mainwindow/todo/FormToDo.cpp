// "Aufgaben": the to-do list window, its actions, filters and grid.

#include "mainwindow/todo/FormToDo.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GridColumnChooser.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/grid/GridLayoutText.h"
#include "mainwindow/grid/GridView.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "mainwindow/todo/ToDoForms.h"
#include "mainwindow/ui/MenuItems.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>

// Loading and saving both append this name to the component settings path; with another name,
// layouts stored so far would no longer be found.
const QString TFormToDo::GridLayoutName = QStringLiteral("FormTodo.DBGridTodo");
const QString TFormToDo::EditingHint = QStringLiteral("Tätigkeiten bearbeiten");

namespace {

// How often the enabling rules run while the window is visible.
constexpr int ActionUpdateInterval = 300;

// The grouping actions the grid's menu shows only while the grid is grouped.
constexpr const char* GroupingActions[] = {"ActViewFullExpand", "ActViewFullCollapse",
                                           "ActViewResetGrouping"};

// The grid menu's own item of a grouping action.
const char* popupItemName(const char* action) {
    // A name other than the two tested gets the reset item, so a further grouping action needs a
    // test of its own here.
    if (qstrcmp(action, "ActViewFullExpand") == 0)
        return "PopupDBGridTodoFullExpand";
    if (qstrcmp(action, "ActViewFullCollapse") == 0)
        return "PopupDBGridTodoFullCollapse";
    return "PopupDBGridTodoResetGrouping";
}

const QString DocIdField = QStringLiteral("DOCID");
const QString TodoIdField = QStringLiteral("TODOID");

// The twelve columns in their order; hidden ones are in the layout too.
struct ColumnPlan {
    const char* Name;
    const char* FieldName;
    const char* Caption;
    GridColumnKind Kind;
    bool ReadOnly;
    bool ListOnly;
    // The state at the start, which createGrid sets by column index before the stored layout is
    // read.
    bool Hidden;
};
const ColumnPlan Columns[] = {
    {"DBGridToDoTODOTYPE", "TODOTYPE", "Typ", GridColumnKind::DropDown, false, true, false},
    {"DBGridToDoTODONAME", "TODONAME", "Bezeichnung", GridColumnKind::DropDown, false, false,
     false},
    {"DBGridToDoPRIORITY", "PRIORITY", "Priorität", GridColumnKind::DropDown, false, true, false},
    {"DBGridToDoTODODATE", "TODODATE", "Datum", GridColumnKind::Date, false, false, false},
    {"DBGridToDoHINTDATE", "HINTDATE", "Erinnerung", GridColumnKind::Date, false, false, true},
    {"DBGridToDoPERIOD", "PERIOD", "Dauer", GridColumnKind::Text, false, false, false},
    {"DBGridToDoUSERNAME", "USERNAME", "Bearbeiter", GridColumnKind::DropDown, false, false, false},
    {"DBGridToDoTODOID", "TODOID", "Schlüssel", GridColumnKind::Text, true, false, true},
    {"DBGridToDoDOCID", "DOCID", "Dok-ID", GridColumnKind::Text, true, false, true},
    {"DBGridToDoPRIVAT", "PRIVAT", "Privat", GridColumnKind::CheckBox, false, false, false},
    {"DBGridToDoCREATORNAME", "CREATORNAME", "Geplant von", GridColumnKind::Text, false, false,
     false},
    {"DBGridToDoID", "TODOID", "ID", GridColumnKind::Text, false, false, true},
};

std::vector<DocumentGridColumn> gridColumns() {
    const int dropDownCount = ConfigurationInForce()->DropDownCount;
    std::vector<DocumentGridColumn> result;
    for (const ColumnPlan& plan : Columns) {
        DocumentGridColumn column;
        column.Name = QLatin1String(plan.Name);
        column.FieldName = QLatin1String(plan.FieldName);
        // The captions hold umlauts as UTF-8 bytes; read as Latin-1, "Priorität" would come out
        // garbled. Names and field names are plain ASCII.
        column.Caption = QString::fromUtf8(plan.Caption);
        column.Kind = plan.Kind;
        column.ReadOnly = plan.ReadOnly;
        column.ListOnly = plan.ListOnly;
        // A configured count of 0 or less leaves the column's own default in place, and the
        // USERNAME list keeps that default in any case.
        if (dropDownCount > 0 && column.Kind == GridColumnKind::DropDown &&
            column.FieldName != u"USERNAME")
            column.DropDownCount = dropDownCount;
        result.push_back(column);
    }
    return result;
}

} // namespace

// The order of the steps matters. The menus need the actions, and their grouping items are made
// from them. The stored settings are read once the widgets exist, then the load mode is set, then
// the grid layout is applied over it. The pick lists come last, as they go into the grid's column
// model. The timer is made here but starts with the first showEvent.
TFormToDo::TFormToDo(TDModul& DataModule, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("FormToDo"));
    setWindowTitle(QStringLiteral("Aufgaben"));
    // It starts above the other windows; the stored style may say otherwise.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(640, 320);
    createActions();
    createGrid();
    createMenus();
    ApplyActionIcons(*this);
    installRules();
    m_actionUpdateTimer = new QTimer(this);
    m_actionUpdateTimer->setInterval(ActionUpdateInterval);
    connect(m_actionUpdateTimer, &QTimer::timeout, this, &TFormToDo::UpdateActions);

    TodoIDList.clear();
    LoadFormSettings(this);
    applyLoadAllRecords();
    // Read back from the flags, since the stored settings may have changed them. setChecked emits
    // no triggered signal, so the handler that rebuilds the window does not run.
    Action(QStringLiteral("ActWindowOnTop"))
        ->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    loadGridLayout();
    const TVxArchive& archive = *m_dm.DocArchive();
    UpdateComboBoxes(archive.TodoTypeList(), archive.TodoNameList(), archive.TodoPrtList(),
                     program().UserList);
}

// The grid and its models are children of the window and are deleted by the base class destructor,
// after this body, so settings and layout can still be read from them here.
TFormToDo::~TFormToDo() {
    SaveFormSettings(this);
    saveGridLayout();
}

// ---- Actions

QAction* TFormToDo::addAction(const QString& Name, const QString& Caption,
                              std::function<void()> Handler, const QKeySequence& ShortCut) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    if (!ShortCut.isEmpty()) {
        action->setShortcut(ShortCut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Qualified because this class has its own addAction, which hides the one of QWidget.
        QMainWindow::addAction(action); // active without a menu being open
    }
    // The entry starts without a rule, and such an action keeps the enabled state it is given
    // elsewhere. Names must be unique: a second insert under the same name would replace the first
    // entry.
    m_actions.insert(Name, {action, std::move(Handler), {}});
    m_actionOrder.append(Name);
    // Qt has ticked a checkable action already.
    connect(action, &QAction::triggered, this, [this, Name] { runAction(Name, false); });
    return action;
}

void TFormToDo::setRule(const QString& Name, std::function<bool()> Rule) {
    // Name must have been added before. For an unknown one operator[] would create an entry
    // without an action, and UpdateActions would then work on it.
    m_actions[Name].Rule = std::move(Rule);
}

QAction* TFormToDo::Action(const QString& Name) const {
    const auto entry = m_actions.constFind(Name);
    // An unknown name gives null. The handlers of this class use the result without a test, so
    // their names must match those in createActions.
    return entry == m_actions.constEnd() ? nullptr : entry->Action;
}

// The way in for code, such as the grid's double click; clicks and shortcuts arrive through the
// triggered signal with Toggle false.
bool TFormToDo::ExecuteAction(const QString& Name) {
    return runAction(Name, true);
}

// The rule decides first; a run by name ticks a checkable action the way a
// click does.
bool TFormToDo::runAction(const QString& Name, bool Toggle) {
    const auto entry = m_actions.constFind(Name);
    if (entry == m_actions.constEnd() || !entry->Handler)
        return false;
    QAction* action = entry->Action;
    // Asked again at the moment of the run, since the enabled state may be as old as the last
    // timer tick, or older when the window is hidden.
    if (entry->Rule)
        action->setEnabled(entry->Rule());
    // This also covers actions without a rule, such as ActFilterAllUser, which ApplyFilter
    // disables directly.
    if (!action->isEnabled())
        return false;
    // Ticked before the handler runs, because handlers read the new state.
    // ExecuteAction("ActFilterAllUser") on an unticked action ticks it first, and ApplyFilter then
    // sees it ticked.
    if (Toggle && action->isCheckable())
        action->setChecked(!action->isChecked());
    entry->Handler();
    return true;
}

void TFormToDo::UpdateActions() {
    // Actions without a rule are passed over, so what ApplyFilter set for ActFilterAllUser
    // survives the timer.
    for (const ActionEntry& entry : std::as_const(m_actions))
        if (entry.Rule)
            entry.Action->setEnabled(entry.Rule());
}

void TFormToDo::createActions() {
    // setChecked does not emit triggered, so setting the start state runs no handler. That matters
    // here, as the grid and its panel do not exist yet.
    const auto checkable = [](QAction* action, bool checked) {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    addAction(
        QStringLiteral("ActTodoNew"), QStringLiteral("&Neue Aufgabe..."), [this] { actTodoNew(); },
        QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(
        QStringLiteral("ActTodoEdit"), QStringLiteral("&Eigenschaften..."),
        [this] { actTodoEdit(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(
        QStringLiteral("ActTodoDelete"), QStringLiteral("&Deaktivieren"),
        [this] { actTodoDelete(); }, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addAction(QStringLiteral("ActWindowClose"), QStringLiteral("&Schließen"), [this] { close(); });
    // This action and the next form a pair without an action group: showTodosForDoc ticks one and
    // unticks the other, so clicking the ticked one again leaves it ticked.
    checkable(addAction(QStringLiteral("ActFilterShowTodosForDoc"),
                        QStringLiteral("Aufgaben des Dokuments"),
                        [this] { showTodosForDoc(true); }),
              false);
    checkable(addAction(QStringLiteral("ActFilterShowAllTodos"),
                        QStringLiteral("Aufgaben aller Dokumente"),
                        [this] { showTodosForDoc(false); }),
              true);
    // The click has already changed the tick, and ApplyFilter reads it from the action, so the
    // handler passes nothing.
    checkable(addAction(QStringLiteral("ActFilterAllUser"),
                        QStringLiteral("Alle öffentlichen Aufgaben"), [this] { ApplyFilter(); }),
              false);
    checkable(
        addAction(QStringLiteral("ActWindowOnTop"), QStringLiteral("Immer im Vordergrund"),
                  [this] { setStayOnTop(Action(QStringLiteral("ActWindowOnTop"))->isChecked()); }),
        true);
    checkable(
        addAction(
            QStringLiteral("ActViewGridEditing"), QStringLiteral("Tabelle editieren"),
            [this] { setGridEditing(Action(QStringLiteral("ActViewGridEditing"))->isChecked()); }),
        false);
    checkable(addAction(QStringLiteral("ActViewShowGroupPanel"), QStringLiteral("&Gruppieren"),
                        [this] {
                            m_groupPanel->setVisible(
                                Action(QStringLiteral("ActViewShowGroupPanel"))->isChecked());
                        }),
              false);
    addAction(QStringLiteral("ActViewResetGrouping"), QStringLiteral("&Zurücksetzen"),
              [this] { resetGrouping(); });
    addAction(QStringLiteral("ActViewFullExpand"), QStringLiteral("&Knoten öffnen"),
              [this] { m_grid->ExpandAllGroups(); });
    addAction(QStringLiteral("ActViewFullCollapse"), QStringLiteral("Knoten &schließen"),
              [this] { m_grid->CollapseAllGroups(); });
    addAction(QStringLiteral("ActViewGridColCustomize"), QStringLiteral("Spalten &hinzufügen..."),
              [this] {
                  // Made at the first use and then kept; the window owns it.
                  if (!m_columnChooser)
                      m_columnChooser = new GridColumnChooser(*m_grid, *m_gridColumns, this);
                  m_columnChooser->ShowColumns();
              });
    addAction(
        QStringLiteral("ActHelpContextHelp"), QStringLiteral("Direkthilfe"),
        [] { QWhatsThis::enterWhatsThisMode(); }, QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addAction(QStringLiteral("ActHelpToDo"), QStringLiteral("&Aufgaben"),
              [] { ShowHelpTopicOrTell(7000); });
    addAction(QStringLiteral("ActDocGoTo"), QStringLiteral("&Gehe zu"),
              [this] { goToLinkedDocument(); });
    addAction(
        QStringLiteral("ActDocOpen"), QStringLiteral("Dokument ö&ffnen"), [this] { docOpen(); },
        QKeySequence(Qt::CTRL | Qt::Key_O));
    addAction(
        QStringLiteral("ActDocCreateSearch"), QStringLiteral("&Suche erstellen"),
        [this] { docCreateSearch(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
}

void TFormToDo::createMenus() {
    const auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // An empty name stands for a separator.
            if (!*name)
                menu->addSeparator();
            else
                menu->addAction(Action(QLatin1String(name)));
        }
    };
    QMenuBar* bar = menuBar();
    add(bar->addMenu(QStringLiteral("&Dokument")),
        {"ActDocGoTo", "ActDocOpen", "", "ActDocCreateSearch"});
    add(bar->addMenu(QStringLiteral("Au&fgabe")),
        {"ActTodoNew", "ActTodoEdit", "ActTodoDelete", "", "ActWindowClose"});
    add(bar->addMenu(QStringLiteral("Fil&ter")),
        {"ActFilterShowTodosForDoc", "ActFilterShowAllTodos", "", "ActFilterAllUser"});
    add(bar->addMenu(QStringLiteral("&Ansicht")),
        {"ActWindowOnTop", "", "ActViewGridEditing", "ActViewShowGroupPanel",
         "ActViewResetGrouping", "ActViewFullExpand", "ActViewFullCollapse", "",
         "ActViewGridColCustomize"});
    QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
    add(help, {"ActHelpToDo", "ActHelpContextHelp"});
    // The hook may be unset, and it is asked once, when this window is built, so actions wired
    // later do not appear. The menu shows the main window's own action objects without taking them
    // over, and null entries are skipped.
    if (const auto& mainActions = ToDoMainWindow().HelpActions) {
        help->addSeparator();
        for (QAction* action : mainActions())
            if (action)
                help->addAction(action);
    }

    // The filter buttons.
    QToolBar* tools = addToolBar(QStringLiteral("Aufgaben"));
    tools->setObjectName(QStringLiteral("ToolBarTodo"));
    tools->setMovable(false);
    for (const char* name :
         {"ActTodoNew", "ActTodoEdit", "ActTodoDelete", "", "ActFilterShowTodosForDoc",
          "ActFilterShowAllTodos", "ActFilterAllUser"}) {
        if (!*name)
            tools->addSeparator();
        else
            tools->addAction(Action(QLatin1String(name)));
    }

    m_popupGrid = new QMenu(this);
    m_popupGrid->setObjectName(QStringLiteral("PopupDBGridTodo"));
    add(m_popupGrid, {"ActTodoNew", "ActTodoEdit", "ActTodoDelete", "", "ActDocGoTo", "ActDocOpen",
                      "ActDocCreateSearch", "", "ActViewGridEditing", "ActViewShowGroupPanel"});
    // The grouping items are the menu's own: a right click on an ungrouped
    // grid hides them here, not in "&Ansicht".
    for (const char* name : GroupingActions)
        AddMirrorItem(m_popupGrid, popupItemName(name), Action(QLatin1String(name)));
    add(m_popupGrid, {"ActViewGridColCustomize"});
}

// Rules run only while the window is visible (the timer runs then).
void TFormToDo::installRules() {
    // The rules fetch the query from the archive at each run instead of keeping a pointer to it.
    const auto todoOpen = [this] { return m_dm.DocArchive()->QueryTodo()->Active(); };
    const auto docBrowsing = [this] { return m_dm.DocArchive()->QueryDocBrowseMode(pcmNone); };
    setRule(QStringLiteral("ActTodoEdit"), [this, todoOpen] {
        const VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
        return todoOpen() && !query.IsEmpty();
    });
    setRule(QStringLiteral("ActViewGridEditing"), todoOpen);
    // currentDocId answers 0 for a closed or empty query, so a single test for a positive number
    // covers a missing record as well as a to-do without a document.
    const auto linked = [this, todoOpen, docBrowsing] {
        return docBrowsing() && todoOpen() && currentDocId() > 0;
    };
    setRule(QStringLiteral("ActDocGoTo"), linked);
    setRule(QStringLiteral("ActDocOpen"), linked);
    setRule(QStringLiteral("ActDocCreateSearch"), [this, todoOpen, docBrowsing] {
        if (!docBrowsing() || !todoOpen())
            return false;
        // A single selected row must have a document. Other numbers of rows pass, none and several
        // alike; docCreateSearch builds its own list and stops when that is empty.
        return SelectedQueryRows().size() != 1 || currentDocId() > 0;
    });
}

// ---- The grid

void TFormToDo::createGrid() {
    // Three models lie between query and view: DataSetModel reads the query, DocumentGridModel
    // gives the planned columns and the writing of cells, and GroupingProxyModel adds groups and
    // sorting. A row in the view is therefore not a row of the query. SourceRowOf and
    // IndexOfSourceRow of the grouping model translate between the two, and code that moves the
    // query must go through them. The models are children of the grid and go with it.
    auto* view = new QWidget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groupPanel = new GridGroupPanel(view);
    m_groupPanel->setObjectName(QStringLiteral("GridGroupPanelTodo"));
    m_groupPanel->hide();
    layout->addWidget(m_groupPanel);

    m_grid = new GroupingTreeView(view);
    m_grid->setObjectName(QStringLiteral("DBGridToDo"));
    m_gridModel = new DataSetModel(m_dm.DocArchive()->QueryTodo(), m_grid);
    m_gridColumns = new DocumentGridModel(m_grid);
    m_gridColumns->setSourceModel(m_gridModel);
    m_gridColumns->SetColumns(gridColumns());
    m_grouping = new GroupingProxyModel(m_grid);
    m_grouping->setSourceModel(m_gridColumns);
    m_grid->setModel(m_grouping);
    SetUpGridView(*m_grid, *m_grouping);
    m_grid->setItemDelegate(new DocumentGridDelegate(*m_gridColumns, m_grid));
    // An edited cell does not go to the database directly; it is set in the query's record, which
    // stays in edit state until it is posted or cancelled.
    m_gridColumns->SetCellWriter([this](int row, const QString& field, const QVariant& value) {
        return WriteToDoQueryCell(*m_dm.DocArchive()->QueryTodo(), row, field, value);
    });
    // The index counts through Columns, so the table and the model's columns must keep the same
    // order.
    for (int column = 0; column < int(std::size(Columns)); ++column)
        m_grid->setColumnHidden(column, Columns[column].Hidden);
    layout->addWidget(m_grid, 1);
    setCentralWidget(view);

    // While the table is edited in place, a double click is left to the cell, and on a group row
    // it opens no dialog. Going through ExecuteAction applies the rule of ActTodoEdit.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!m_gridColumns->Editable() && !m_grouping->IsGroupRow(index))
            ExecuteAction(QStringLiteral("ActTodoEdit"));
    });
    // This keeps the query's current record on the focused row, which currentDocId and the
    // single-row actions build on. The connection holds for the selection model made by setModel
    // above; setting another model later would need it made again. A group row has no query row
    // and leaves the query where it is.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int row = m_grouping->SourceRowOf(current);
                if (row >= 0)
                    moveToQueryRow(row);
            });
    connect(m_groupPanel, &GridGroupPanel::ColumnDropped, this,
            [this](int column) { AddGroupColumn(column); });
    // An item view gets its mouse events through its viewport, so a filter on the grid itself
    // would miss the clicks.
    m_grid->viewport()->installEventFilter(this);
}

bool TFormToDo::eventFilter(QObject* Watched, QEvent* Event) {
    // The menu waits for the release, when the view has already handled the press and any change
    // of selection with it. The event goes on to the base class afterwards.
    if (Event->type() == QEvent::MouseButtonRelease && Watched == m_grid->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::RightButton)
            GridRightClick(mouse->position().toPoint());
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// The rows are query rows counted from 0, in the order the view shows them. Selected group rows
// are left out, so a selection of nothing but groups gives an empty list.
QList<int> TFormToDo::SelectedQueryRows() const {
    QList<int> rows;
    const QItemSelectionModel* selection = m_grid->selectionModel();
    if (!selection)
        return rows;
    for (const QModelIndex& index : SelectedRowsInViewOrder(*selection))
        if (!m_grouping->IsGroupRow(index))
            rows.append(m_grouping->SourceRowOf(index));
    return rows;
}

void TFormToDo::moveToQueryRow(int Row) {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    // Query rows count from 0 but RecNo from 1: row 4 is record 5. When the query is there
    // already, it is not moved.
    if (query.Active() && query.RecNo() != Row + 1)
        query.SetRecNo(Row + 1);
}

// With nothing selected, the focused row (the query's current one) is.
void TFormToDo::ensureSelection() {
    if (m_grid->selectionModel()->hasSelection())
        return;
    selectFocusedRow();
}

void TFormToDo::selectFocusedRow() {
    const VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    if (!query.Active() || query.IsEmpty())
        return;
    // The way back from moveToQueryRow: record 5 is query row 4, which the grouping model turns
    // into its place in the view. An invalid index leaves the selection as it is.
    const QModelIndex index = m_grouping->IndexOfSourceRow(query.RecNo() - 1);
    if (index.isValid())
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
}

int TFormToDo::currentDocId() const {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    if (!query.Active() || query.IsEmpty())
        return 0;
    return query.FieldByName(DocIdField).AsInteger();
}

bool TFormToDo::AddGroupColumn(int Column) {
    const DocumentGridColumn* column = m_gridColumns->Column(Column);
    // Grouping works on rows in memory, so it is refused while records are not all loaded. An
    // unknown column or one already grouped by is refused too.
    if (!column || !m_grouping->InMemory() || m_grouping->IsGroupColumn(Column))
        return false;
    const VxField* field = m_dm.DocArchive()->QueryTodo()->FindField(column->FieldName);
    const bool binary =
        field && (field->DataType() == FieldType::Blob || field->DataType() == FieldType::Memo);
    if (binary || column->FieldName.compare(TodoIdField, Qt::CaseInsensitive) == 0)
        return false;
    if (!m_grouping->AddGroupColumn(Column))
        return false;
    groupingChanged();
    return true;
}

// The loop works on a copy of the list, since removing a column changes the model's own. It goes
// from the innermost group outwards: for columns 2, 0, 5 the order is 5, 0, 2.
void TFormToDo::resetGrouping() {
    QList<int> columns = m_grouping->GroupColumns();
    while (!columns.isEmpty())
        m_grouping->RemoveGroupColumn(columns.takeLast());
    groupingChanged();
}

// To be called after each change of the group columns, the loading of a layout included, because
// the panel and the tree's branch marks do not follow the model by themselves.
void TFormToDo::groupingChanged() {
    const QList<int> columns = m_grouping->GroupColumns();
    // Without groups the rows are a flat list and need no room for expanding marks.
    m_grid->setRootIsDecorated(!columns.isEmpty());
    QStringList captions;
    for (const int column : columns)
        captions << m_gridColumns->headerData(column, Qt::Horizontal).toString();
    m_groupPanel->SetColumns(columns, captions);
}

void TFormToDo::GridRightClick(const QPoint& Pos) {
    const bool grouped = !m_grouping->GroupColumns().isEmpty();
    // The menu shows the actions' enabled state, so the rules run now and not at the next timer
    // tick.
    UpdateActions();
    // The items are found by the object names given in createMenus and used without a test, so
    // both places must take the names from popupItemName.
    for (const char* name : GroupingActions)
        m_popupGrid->findChild<QAction*>(QLatin1String(popupItemName(name)))
            ->setVisible(grouped && Action(QLatin1String(name))->isVisible());
    m_popupGrid->popup(m_grid->viewport()->mapToGlobal(Pos));
}

// ---- Editing in place

void TFormToDo::setGridEditing(bool Editing) {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    // Switching editing off settles an open record first. Yes posts it and No cancels it; there is
    // no answer that keeps editing on. In browse state nothing is asked.
    if (!Editing &&
        (query.State() == DataSetState::dsEdit || query.State() == DataSetState::dsInsert)) {
        if (MessageDlg(QStringLiteral("Änderungen speichern?"), mtConfirmation, mbYes | mbNo) ==
            mrYes)
            query.Post();
        else
            query.Cancel();
    }
    m_gridColumns->SetEditable(Editing);
    SetGridViewEditing(*m_grid, Editing);
    m_grid->setToolTip(Editing ? EditingHint : QString());
    // Needed for callers other than the action itself: closeEvent switches editing off, and the
    // tick must follow.
    Action(QStringLiteral("ActViewGridEditing"))->setChecked(Editing);
}

// ---- Filters

void TFormToDo::ApplyFilter() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    QAction* forDoc = Action(QStringLiteral("ActFilterShowTodosForDoc"));
    QAction* allDocs = Action(QStringLiteral("ActFilterShowAllTodos"));
    QAction* allUsers = Action(QStringLiteral("ActFilterAllUser"));
    // A list of IDs takes precedence over the filters. Both document filters lose their tick, and
    // the user filter is disabled until showTodosForDoc enables it again.
    if (!TodoIDList.isEmpty()) {
        allUsers->setEnabled(false);
        forDoc->setChecked(false);
        allDocs->setChecked(false);
        archive.SelectTodosByID(TodoIDList);
    } else {
        // Just the tick of ActFilterShowAllTodos is passed for the choice of documents: false asks
        // for the to-dos of one document.
        archive.SelectTodos(allDocs->isChecked(), allUsers->isChecked(), program().UserName);
    }
}

// Both ticks are set explicitly, because a click has changed just one of them. The ID list must be
// empty before ApplyFilter runs, or it would win over the filter chosen here.
void TFormToDo::showTodosForDoc(bool ForDoc) {
    Action(QStringLiteral("ActFilterShowTodosForDoc"))->setChecked(ForDoc);
    Action(QStringLiteral("ActFilterShowAllTodos"))->setChecked(!ForDoc);
    Action(QStringLiteral("ActFilterAllUser"))->setEnabled(true);
    TodoIDList.clear();
    ApplyFilter();
}

void TFormToDo::UpdateComboBoxes(const QStringList& Types, const QStringList& Names,
                                 const QStringList& Priorities, const QStringList& Users) {
    const QList<QPair<const char*, QStringList>> lists{
        {"TODOTYPE", Types}, {"TODONAME", Names}, {"PRIORITY", Priorities}, {"USERNAME", Users}};
    // Columns are looked up by field, so the lists do not depend on the order of the column table.
    for (const auto& [field, items] : lists)
        m_gridColumns->SetPickItems(m_gridColumns->ColumnOfField(QLatin1String(field)), items);
}

// ---- The window

void TFormToDo::formShow() {
    Action(QStringLiteral("ActViewShowGroupPanel"))->setChecked(m_groupPanel->isVisible());
    applyLoadAllRecords();
    // The ID list holds for one showing: whoever wants certain to-dos fills it before the window
    // shows. It is emptied after its use, so the next filter or showing works on the filters
    // again.
    ApplyFilter();
    TodoIDList.clear();
}

// Grouping and sorting need every row in memory.
void TFormToDo::applyLoadAllRecords() {
    // Read at each showing, so a changed setting takes effect without building the window anew.
    // Without all records in memory the header is not clickable and shows no sort mark.
    const bool loadAll = ConfigurationInForce()->LoadAllRecords;
    m_grouping->SetInMemory(loadAll);
    m_gridColumns->SetLoadAll(loadAll);
    m_grid->header()->setSortIndicatorShown(loadAll);
    m_grid->header()->setSectionsClickable(loadAll);
    if (loadAll && m_grouping->SortKeys().isEmpty())
        m_grouping->SetSortKeys(
            {{m_gridColumns->ColumnOfField(QStringLiteral("TODONAME")), Qt::AscendingOrder}});
}

void TFormToDo::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the to-dos are not selected again then. The flag marks the showing inside setStayOnTop.
    if (Event->spontaneous() || m_showHandlerDetached)
        return;
    formShow();
    UpdateActions();
    m_actionUpdateTimer->start();
}

void TFormToDo::hideEvent(QHideEvent* Event) {
    QMainWindow::hideEvent(Event);
    // The mirror of showEvent: a minimised window keeps its timer, and so does one hidden for a
    // moment by setStayOnTop, since its showEvent would not start the timer again.
    if (!Event->spontaneous() && !m_showHandlerDetached)
        m_actionUpdateTimer->stop();
}

// A pending change of the grid is not dropped silently.
void TFormToDo::closeEvent(QCloseEvent* Event) {
    // Either answer to the question about saving lets the window close; it also leaves the table
    // read-only for the next showing.
    if (m_gridColumns->Editable())
        setGridEditing(false);
    QMainWindow::closeEvent(Event);
}

// Changing the flag hides the window; it comes back without its show steps,
// so its filter and restriction stay.
void TFormToDo::setStayOnTop(bool OnTop) {
    m_showHandlerDetached = true;
    // The guard puts the handlers back on every way out, an exception included. Left detached, the
    // window would later show without filter and timer.
    const auto attach = qScopeGuard([this] { m_showHandlerDetached = false; });
    // Taken before the flag changes, because afterwards the window is hidden in any case. A window
    // that was not visible is not brought up.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (wasVisible)
        show();
    Action(QStringLiteral("ActWindowOnTop"))->setChecked(OnTop);
}

void TFormToDo::loadGridLayout() {
    const QByteArray layout = ReadStoredGridLayout(program().ComponentSettingsPath + GridLayoutName,
                                                   QStringLiteral("TFormToDo.LoadLayout"));
    bool sums = false;
    // An empty text means there is no layout to apply and is no error; a text that cannot be
    // applied is logged. The panel is brought up to date in either case.
    if (!layout.isEmpty() && !ApplyGridLayoutText({*m_grid, *m_gridColumns, *m_grouping}, layout,
                                                  GridLayoutKey::ColumnName, sums))
        WriteErrorLog(QStringLiteral("TFormToDo.LoadLayout: no grid layout in \"%1\"")
                          .arg(program().ComponentSettingsPath + GridLayoutName));
    groupingChanged();
}

void TFormToDo::saveGridLayout() {
    // The name and the key kind must be the same as in loadGridLayout, or the next start could not
    // match the columns.
    StoreGridLayout(
        program().ComponentSettingsPath + GridLayoutName,
        GridLayoutText({*m_grid, *m_gridColumns, *m_grouping}, GridLayoutKey::ColumnName),
        QStringLiteral("TFormToDo.SaveLayout"));
}

// ---- The to-dos

void TFormToDo::actTodoNew() {
    if (!EditToDo(true))
        return;
    // The record on which EditToDo left the query becomes the selected row. When it answers false,
    // the selection stays as it was.
    selectFocusedRow();
}

void TFormToDo::actTodoEdit() {
    ensureSelection();
    const QList<int> rows = SelectedQueryRows();
    // EditToDo works on the query's current record, so one row needs no further step, as the
    // focused row and the query move together.
    if (rows.size() <= 1) {
        EditToDo(false);
        return;
    }
    // Rows are found by TODOID: an edit may move them in the grid.
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    // Collecting moves the query from row to row, and no dialog opens until the list is complete.
    // Rows 2 and 5 might give the IDs 17 and 23, which stay valid when the first edit sorts its
    // row elsewhere.
    QVariantList ids;
    for (const int row : rows) {
        moveToQueryRow(row);
        ids.append(query.FieldByName(TodoIdField).AsInteger());
    }
    // Locate makes the record current for EditToDo. An ID it no longer finds is passed over, for
    // instance when an earlier edit took the to-do out of the filter.
    for (const QVariant& id : ids)
        if (query.Locate(TodoIdField, {id}))
            EditToDo(false);
}

void TFormToDo::actTodoDelete() {
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet& query = *archive.QueryTodo();
    archive.DisableTodoPopup();
    // The pop-up is switched on again however the function ends, also when a deletion throws.
    const auto resume = qScopeGuard([&archive] { archive.EnableTodoPopup(); });
    ensureSelection();
    // Taken before the first deletion changes the rows.
    QVariantList ids;
    for (const int row : SelectedQueryRows()) {
        moveToQueryRow(row);
        ids.append(query.FieldByName(TodoIdField).AsInteger());
    }
    // Deleted from the bottom of the view upwards. Each record is still found by its ID, so the
    // deletion does not depend on row numbers that have shifted.
    std::reverse(ids.begin(), ids.end());
    for (const QVariant& id : ids)
        if (query.Locate(TodoIdField, {id}))
            archive.DeleteTodo();
}

// ---- The linked documents

// False, with a warning, when the linked document cannot be made current.
bool TFormToDo::goToLinkedDocument() {
    const int docId = currentDocId();
    if (m_dm.DocArchive()->GotoDocID(docId))
        return true;
    MessageDlg(QStringLiteral("Dokument-Datensatz ") + QString::number(docId) +
                   QStringLiteral(" nicht gefunden."),
               mtWarning, mbOK);
    return false;
}

// Only a document that could be made current is opened: otherwise the main
// window's current document is some other one.
void TFormToDo::docOpen() {
    if (!goToLinkedDocument())
        return;
    // The hook may be unset; then the document has become current but nothing opens.
    if (const auto& open = ToDoMainWindow().OpenCurrentDocument)
        open();
}

// DOCIDs come from the database as integers, so the list is only numbers.
void TFormToDo::docCreateSearch() {
    VxDataSet& query = *m_dm.DocArchive()->QueryTodo();
    const QList<int> rows = SelectedQueryRows();
    QStringList ids;
    // With one row or none, the query's current record gives the document, as it follows the
    // focused row.
    if (rows.size() <= 1) {
        if (query.Active() && !query.IsEmpty())
            ids << QString::number(query.FieldByName(DocIdField).AsInteger());
    } else {
        for (const int row : rows) {
            moveToQueryRow(row);
            ids << QString::number(query.FieldByName(DocIdField).AsInteger());
        }
    }
    // An empty list would make "IN ()", which is not valid SQL.
    if (ids.isEmpty())
        return;
    // Two rows with the documents 12 and 40 give "WHERE DOCID IN (12,40)". Two to-dos of one
    // document list its number twice, which does not change the result.
    m_dm.DocArchive()->SelectDocuments(QStringLiteral("WHERE DOCID IN (") +
                                       ids.join(QLatin1Char(',')) + QLatin1Char(')'));
}

bool WriteToDoQueryCell(VxDataSet& Query, int QueryRow, const QString& FieldName,
                        const QVariant& Value) {
    if (!Query.Active())
        return false;
    try {
        // A negative row means the current record. Otherwise the query is moved to the row counted
        // from 0, unless it stands there already.
        if (QueryRow >= 0 && Query.RecNo() != QueryRow + 1)
            Query.SetRecNo(QueryRow + 1);
        // The first changed cell puts the record into edit state, and further cells join the same
        // pending change. Nothing is posted here; setGridEditing asks about it when editing ends.
        if (Query.State() == DataSetState::dsBrowse)
            Query.Edit();
        Query.FieldByName(FieldName).SetValue(Value);
        return true;
    } catch (const Exception& error) {
        // A refused value cancels the whole pending record, earlier cells included, so the query
        // is not left in edit state. The state is tested because the error may have come before
        // Edit took hold.
        if (Query.State() != DataSetState::dsBrowse)
            Query.Cancel();
        ReportError(error.message());
        return false;
    }
}
