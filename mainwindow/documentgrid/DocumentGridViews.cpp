// The document grid's views: grouping, sorting, counts and sums, editing in
// place, the header and grid menus and the record navigation buttons. See
// docs/main-window.md, "Grid views".

#include "mainwindow/documentgrid/DocumentGridController.h"

#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GridColumnChooser.h"
#include "mainwindow/grid/GridFooter.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/grid/GridLayoutText.h"
#include "mainwindow/grid/GridView.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/ui/MenuItems.h"
#include "mainwindow/ui/ShortenText.h"
#include "platform/data/VxDataSet.h"

#include <QActionGroup>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace {

// Ties the grid widget to the grouping proxy over its rows, the column model and the archive's
// document query. CreateActions registers the view commands and builds both popup menus;
// connectGridViews hooks up the signals and an event filter that watches keys and clicks. A right
// click stores the field under the pointer in HeaderColumn, and the header menu's column commands
// look the column up from there when chosen. Grouping, sorting, counting and summing go to the
// proxy and are refused unless all rows are in memory. Cell edits take another way, through the
// query, so that posting rules apply.
const QString EditingHint = QStringLiteral("Dokumentattribute bearbeiten");
const QString BrowsingHint = QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument");
const QString CountFormat = QStringLiteral(" (# Dokumente)");
// Captions of the cell search are shortened to this length.
constexpr int CellSearchCaptionLength = 16;

// The grid menu's own items for the shared expand and collapse actions.
bool isGroupNodeAction(const char* name) {
    return qstrcmp(name, "ActViewFullExpand") == 0 || qstrcmp(name, "ActViewFullCollapse") == 0;
}

// Any name other than ActViewFullExpand yields the collapse item, so ask isGroupNodeAction first
// or pass one of these two names.
const char* popupItemName(const char* name) {
    return qstrcmp(name, "ActViewFullExpand") == 0 ? "PopupDBGridFullExpand"
                                                   : "PopupDBGridFullCollapse";
}

// Left and Right fall to the default: isNavigationEvent counts them only with Ctrl held.
bool isMovingKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Actions, menus and connections

void DocumentGridController::CreateActions(MainMenus& Menus) {
    // The menu is found by its object name. Without it the actions are still registered and usable
    // elsewhere, they just appear in no "Ansicht" menu.
    QMenu* view = m_window.findChild<QMenu*>(QStringLiteral("MainMenuView"));
    const auto add = [&](const char* name, const QString& caption,
                         std::function<void()> handler) -> QAction* {
        QAction* action =
            m_actions.Add(QLatin1String(name), caption, [handler](QObject*) { handler(); });
        if (view)
            view->addAction(action);
        return action;
    };
    // The new state comes from the columns, not from the action's tick, which Qt may already have
    // toggled. setGridEditing writes the tick afterwards, so both agree however the command was
    // started.
    add("ActViewGridEditing", QStringLiteral("Tabelle &editieren"), [this] {
        setGridEditing(!m_gridColumns->Editable());
    })->setCheckable(true);
    add("ActViewShowGroupPanel", QStringLiteral("&Gruppieren"), [this] {
        // isHidden tells whether the panel itself was hidden, whatever the state of its window;
        // isVisible would also be false while the window is not shown, and the toggle would then
        // go the wrong way.
        m_groupPanel->setVisible(m_groupPanel->isHidden());
        m_actions.SetActionChecked(QStringLiteral("ActViewShowGroupPanel"),
                                   !m_groupPanel->isHidden());
    })->setCheckable(true);
    add("ActViewEndGrouping", QStringLiteral("Gruppierung &zurücksetzen"), [this] {
        QList<int> columns = m_grouping->GroupColumns();
        // Works through a local copy of the list, from the last group column to the first.
        // takeLast shortens the copy in each round, so the loop ends whatever RemoveGroupColumn
        // does. The views are refreshed once, after the last removal.
        while (!columns.isEmpty())
            m_grouping->RemoveGroupColumn(columns.takeLast());
        groupingChanged();
    });
    add("ActViewFullExpand", QStringLiteral("&Knoten öffnen"),
        [this] { m_grid->ExpandAllGroups(); });
    add("ActViewFullCollapse", QStringLiteral("Knoten &schließen"),
        [this] { m_grid->CollapseAllGroups(); });
    add("ActViewGridColCustomiz", QStringLiteral("Spalten &hinzufügen..."),
        [this] { showColumnChooser(); });
    // The query is fetched anew on each call instead of being captured, as there may be none or a
    // closed one; both answer false.
    const auto queryOpen = [this] {
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active();
    };
    for (const char* name : {"ActViewShowGroupPanel", "ActViewFullCollapse", "ActViewFullExpand",
                             "ActViewGridColCustomiz"})
        m_actions.SetUpdateRule(QLatin1String(name), queryOpen);
    m_actions.SetUpdateRule(QStringLiteral("ActViewGridEditing"), [this, queryOpen] {
        return queryOpen() && m_session.Archive().CanEditDocAttributes();
    });
    // Besides an open query this needs at least one group column, without which the handler would
    // have nothing to remove.
    m_actions.SetUpdateRule(QStringLiteral("ActViewEndGrouping"), [this] {
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return m_window.isVisible() && query && query->Active() &&
               !m_grouping->GroupColumns().isEmpty();
    });

    auto* navigator = new QToolBar(QStringLiteral("Datensatz"), &m_window);
    navigator->setObjectName(QStringLiteral("dxBarDBNavigatorDokSQL"));
    const struct {
        const char* name;
        const char* caption;
        int step;
    } buttons[] = {{"dxBarDBNavFirst", "Erster Datensatz", INT_MIN},
                   {"dxBarDBNavPrev", "Vorheriger Datensatz", -1},
                   {"dxBarDBNavNext", "Nächster Datensatz", 1},
                   {"dxBarDBNavLast", "Letzter Datensatz", INT_MAX}};
    for (const auto& button : buttons) {
        QAction* action = navigator->addAction(QString::fromUtf8(button.caption));
        action->setObjectName(QLatin1String(button.name));
        // Copied because the button table is local to this method, while the lambda runs long
        // after it has returned. The step is passed on to moveGridFocus, where the two extreme
        // values mean the ends of the grid.
        const int step = button.step;
        connect(action, &QAction::triggered, this, [this, step] { moveGridFocus(step); });
    }
    Menus.AddToolBar(navigator);
    // Must come after the add calls above: the header menu takes ActViewEndGrouping and
    // ActViewGridColCustomiz from the registry and adds them without checking for null.
    createGridMenus();
}

void DocumentGridController::createGridMenus() {
    m_popupGridHeader = new QMenu(&m_window);
    m_popupGridHeader->setObjectName(QStringLiteral("PopupDBGridHeader"));
    QMenu* header = m_popupGridHeader;
    // The sort items are connected once and know no column. sortHeaderColumn finds it through
    // HeaderColumn, so the right click has to set that before the menu opens, as
    // DBGridDocRightClick does.
    connect(AddMenuItem(header, "PopupDBGridHeaderSortAsc",
                        QStringLiteral("&Aufsteigend sortieren"), true),
            &QAction::triggered, this, [this] { sortHeaderColumn(Qt::AscendingOrder); });
    connect(AddMenuItem(header, "PopupDBGridHeaderSortDesc",
                        QStringLiteral("A&bsteigend sortieren"), true),
            &QAction::triggered, this, [this] { sortHeaderColumn(Qt::DescendingOrder); });
    connect(AddMenuItem(header, "PopupDBGridHeaderSortClear",
                        QStringLiteral("&Sortierung zurücksetzen")),
            &QAction::triggered, this, [this] {
                m_grouping->ClearSorting();
                // Setting the indicator makes the header emit sortIndicatorChanged. It is blocked
                // because the arrow is only being brought in line with the proxy, which has
                // already dropped its sorting; section -1 shows no arrow.
                const QSignalBlocker blocker(m_grid->header());
                m_grid->header()->setSortIndicator(-1, Qt::AscendingOrder);
            });
    header->addSeparator();
    connect(AddMenuItem(header, "PopupDBGridHeaderGroup",
                        QStringLiteral("Nach diesem Feld &gruppieren")),
            &QAction::triggered, this, [this] { DBGridDocAddGroupColumn(headerColumnIndex()); });
    header->addAction(m_actions.Action(QStringLiteral("ActViewEndGrouping")));
    // Counting and sums check their own conditions when chosen (all rows in
    // memory, a grouped grid, a number column): they are always offered.
    connect(AddMenuItem(header, "PopupDBGridHeaderCount",
                        QStringLiteral("Gruppierte Dokumente z&ählen"), true),
            &QAction::triggered, this, [this](bool checked) { countGroupedDocuments(checked); });
    connect(AddMenuItem(header, "PopupDBGridHeaderSum", QStringLiteral("&Feldsumme einblenden")),
            &QAction::triggered, this, [this] { showFieldSum(); });
    header->addSeparator();
    QAction* hideColumn =
        AddMenuItem(header, "PopupDBGridHeaderHideColumn", QStringLiteral("Spalte a&usblenden"));
    connect(hideColumn, &QAction::triggered, this, [this] {
        // Without a clicked field the index is -1, and nothing is hidden.
        if (const int column = headerColumnIndex(); column >= 0)
            m_grid->setColumnHidden(column, true);
    });
    // Hiding a column is part of arranging the columns: it goes where
    // [ProtectedActions] hides the column chooser.
    connect(&m_actions, &ActionRegistry::VisibilityUpdated, hideColumn, [this, hideColumn] {
        hideColumn->setVisible(!m_actions.IsActionHidden(QStringLiteral("ActViewGridColCustomiz")));
    });
    header->addAction(m_actions.Action(QStringLiteral("ActViewGridColCustomiz")));
    QMenu* alignment = header->addMenu(QStringLiteral("Aus&richtung"));
    alignment->setObjectName(QStringLiteral("PopupDBGridHeaderAlignment"));
    auto* alignments = new QActionGroup(alignment);
    for (const auto& [name, caption, value] :
         {std::tuple{"PopupDBGridHeaderAlignLeft", "&Links", Qt::AlignLeft},
          std::tuple{"PopupDBGridHeaderAlignRight", "&Rechts", Qt::AlignRight},
          std::tuple{"PopupDBGridHeaderAlignCenter", "&Zentriert", Qt::AlignHCenter}}) {
        QAction* item = AddMenuItem(alignment, name, QString::fromUtf8(caption), true);
        alignments->addAction(item);
        // A plain copy of the flags type: a structured binding cannot be captured by a lambda
        // before C++20.
        const Qt::Alignment chosen = value;
        connect(item, &QAction::triggered, this,
                [this, chosen] { m_gridColumns->SetAlignment(headerColumnIndex(), chosen); });
    }
    connect(AddMenuItem(header, "PopupDBGridHeaderBestFit", QStringLiteral("&Optimale Breite")),
            &QAction::triggered, this, [this] {
                if (const int column = headerColumnIndex(); column >= 0)
                    m_grid->resizeColumnToContents(column);
            });
    connect(AddMenuItem(header, "PopupDBGridHeaderBestFitAll",
                        QStringLiteral("Optimale Breite a&ller Spalten")),
            &QAction::triggered, this, [this] { FitGridColumns(); });
    // The overview print joins the menu once it is entered.
    connect(header, &QMenu::aboutToShow, this, [this, header] {
        QAction* overview = m_actions.Action(QStringLiteral("ActFileDbExportHtml"));
        // aboutToShow comes with each opening of the menu, so the test keeps the action and its
        // separator from being added a second time.
        if (overview && !header->actions().contains(overview)) {
            header->addSeparator();
            header->addAction(overview);
        }
    });

    m_popupGrid = new QMenu(&m_window);
    m_popupGrid->setObjectName(QStringLiteral("PopupDBGrid"));
    connect(m_popupGrid, &QMenu::aboutToShow, this, [this] {
        // While EnableAct is off, each opening of the menu first asks for the document actions,
        // before the menu is drawn.
        if (!ConfigurationInForce()->EnableAct)
            Q_EMIT DocumentActionsNeeded();
    });
    // Expanding and collapsing are the menu's own items: a right click on an
    // ungrouped grid hides them here, not in "&Ansicht".
    for (const char* name : {"ActDocOpen", "ActDocPreview", "ActDocPrint", "ActDocOpenWith",
                             "ActDocOpenFolder", "", "ActSearchForGridColumn", "",
                             "ActViewFullExpand", "ActViewFullCollapse", "", "ActDocEditDB"}) {
        // An empty name stands for a separator. An action the registry does not know is left out,
        // and QMenu by default merges separators that end up side by side.
        QAction* action = *name ? m_actions.Action(QLatin1String(name)) : nullptr;
        if (!*name)
            m_popupGrid->addSeparator();
        else if (action && isGroupNodeAction(name))
            AddMirrorItem(m_popupGrid, popupItemName(name), action);
        else if (action)
            m_popupGrid->addAction(action);
    }
}

// Rows are read on until two screens are filled, then once more each time
// the user scrolls to within a screen of the end of those read: laying out
// its rows, the view would read on round after round.
bool DocumentGridController::gridNeedsRows() const {
    // The added 1 covers a row cut off at the bottom. With a viewport of 600 pixels and rows of
    // 20, a screen is 31 rows, so reading goes on below 62 rows. Beyond that, only a larger
    // m_gridRowsWanted, set by gridScrolled, opens the gate again.
    const int screen = m_grid->viewport()->height() / DocumentGridRowHeight + 1;
    return m_grouping->rowCount() < std::max(2 * screen, m_gridRowsWanted);
}

void DocumentGridController::gridScrolled(int Value) {
    const QScrollBar* bar = m_grid->verticalScrollBar();
    // A page step is one screen. With a maximum of 1000 and a page step of 30, positions from 970
    // on ask for more rows. With all rows in memory there is nothing left to read.
    if (Value < bar->maximum() - bar->pageStep() || m_grouping->InMemory())
        return;
    // Raised before canFetchMore is asked, because gridNeedsRows compares against it. One more
    // than the present count is enough for another round: with 200 rows read, 201 are wanted, and
    // the gate closes again as soon as the next rows arrive.
    m_gridRowsWanted = m_grouping->rowCount() + 1;
    if (m_grouping->canFetchMore({}))
        m_grouping->fetchMore({});
}

void DocumentGridController::connectGridViews() {
    m_grouping->SetFetchGate([this] { return gridNeedsRows(); });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DocumentGridController::gridScrolled);
    // A new search starts with the first screens again.
    const auto restart = [this] {
        // rowsRemoved also comes when a few rows go. The target is reset only once the grid is
        // empty; otherwise removing one document would forget how far the user had scrolled.
        if (m_grouping->rowCount() == 0)
            m_gridRowsWanted = 0;
    };
    connect(m_grouping, &QAbstractItemModel::rowsRemoved, this, restart);
    connect(m_grouping, &QAbstractItemModel::modelReset, this, restart);
    // The documents meant are read again once the rows change.
    const auto forget = [this] { forgetSelection(); };
    // Layout changes and moves count as well as added and removed rows, since DocumentSelection
    // promises the documents in the grid's order and a new sorting would leave a kept list out of
    // order.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, forget);
    connect(m_grouping, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m_grouping, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m_grouping, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_grouping, &QAbstractItemModel::rowsMoved, this, forget);
    // This and the next connection hold for the selection model the grid has now.
    // QAbstractItemView::setModel creates a new one, so the grid must have its model before this
    // method runs.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DocumentGridController::gridSelectionChanged);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click opens the document only while browsing, as BrowsingHint tells the user.
        // On a group row, which is no single document, the click is left to the tree.
        if (!m_gridColumns->Editable() && !m_grouping->IsGroupRow(index))
            m_actions.ExecuteAction(QStringLiteral("ActDocOpen"), ActionSource::Menu);
    });
    // Sums depend on the rows as well as on the chosen columns, so the footer is computed again
    // after a reset or a changed value. Changes of the grouping reach it through groupingChanged.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, [this] { updateFooter(); });
    connect(m_grouping, &QAbstractItemModel::dataChanged, this, [this] { updateFooter(); });
    // Connects to the query that exists at this moment; if there is none, nothing is connected
    // here.
    if (VxDataSet* query = m_session.Archive().QueryDoc())
        connect(query, &VxDataSet::currentChanged, this, [this] { followQueryInGrid(); });
    connect(m_groupPanel, &GridGroupPanel::ColumnDropped, this,
            [this](int column) { DBGridDocAddGroupColumn(column); });
    connect(m_groupPanel, &GridGroupPanel::ContextMenuRequested, this,
            [this](int, const QPoint& globalPos) {
                // The panel reports a global position, while DBGridDocRightClick expects one local
                // to the widget it is given and maps it back itself to place the menu.
                DBGridDocRightClick(m_groupPanel, m_groupPanel->mapFromGlobal(globalPos));
            });

    // The grid's, the header's and the viewport's input, seen before them and
    // left to them.
    auto* filter = new EventHook(this, [this](QObject* watched, QEvent* event) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Ctrl+End goes to the last document, not to the last row read.
            if (const auto* key = static_cast<QKeyEvent*>(event);
                key->key() == Qt::Key_End && key->modifiers().testFlag(Qt::ControlModifier))
                m_grouping->FetchAll();
            // Set before the grid sees the event, so that a row change caused by this very key
            // finds the flag already up. The same holds for the mouse press below; either release
            // clears it.
            m_navigationKeys = isNavigationEvent(*event);
            break;
        case QEvent::MouseButtonPress:
            m_navigationKeys = isNavigationEvent(*event);
            break;
        case QEvent::KeyRelease:
            m_navigationKeys = false;
            break;
        case QEvent::MouseButtonRelease: {
            m_navigationKeys = false;
            // The header's clicks arrive at its viewport, which lies on it.
            auto* where = static_cast<QWidget*>(watched);
            if (where == m_grid->header()->viewport())
                where = m_grid->header();
            // The menu opens on release, not on press, so the grid has by then handled the press
            // and moved its selection if it wanted to.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                DBGridDocRightClick(where, static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        }
        default:
            break;
        }
        // False lets the event go on to the widget. That matters for Ctrl+End too: the rows are
        // fetched first, and then the grid itself jumps to the end.
        return false;
    });
    // Keys reach the grid and the header themselves, clicks their viewports, hence four
    // installations. All four are widgets, which the cast to QWidget in the filter relies on.
    m_grid->installEventFilter(filter);
    m_grid->viewport()->installEventFilter(filter);
    m_grid->header()->installEventFilter(filter);
    m_grid->header()->viewport()->installEventFilter(filter);
}

// "Keys held down" are those of the event that moves the current row: Ctrl,
// or a key that moves it.
bool DocumentGridController::isNavigationEvent(const QEvent& Event) const {
    // Down and Ctrl+A count, A alone does not; a Ctrl click counts, a plain click does not. Other
    // event types are false.
    if (Event.type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(Event);
        return key.modifiers().testFlag(Qt::ControlModifier) || isMovingKey(key.key());
    }
    if (Event.type() == QEvent::MouseButtonPress)
        return static_cast<const QMouseEvent&>(Event).modifiers().testFlag(Qt::ControlModifier);
    return false;
}

// Navigation buttons: INT_MIN is the first row, INT_MAX the last.
void DocumentGridController::moveGridFocus(int Step) {
    QModelIndex target;
    const QModelIndex current = m_grid->currentIndex();
    if (Step == INT_MIN) {
        target = m_grouping->index(0, 0);
    } else if (Step == INT_MAX) {
        // rowCount covers only the rows read so far, so the rest is fetched before the last one is
        // looked up.
        m_grouping->FetchAll();
        target = m_grouping->index(m_grouping->rowCount() - 1, 0);
        // Goes down to the last row the user can see. If the last group is open and holds three
        // rows, the target moves from the group row to its child 2, and further down if that is an
        // open group too. A closed group is itself the target. hasChildren keeps the row number
        // from becoming -1.
        while (target.isValid() && m_grid->isExpanded(target) && m_grouping->hasChildren(target))
            target = m_grouping->index(m_grouping->rowCount(target) - 1, 0, target);
    } else if (current.isValid()) {
        // These follow the rows as displayed: they step onto group rows and pass over the contents
        // of closed groups. At the first or last row the result is invalid and the focus stays
        // where it is.
        target = Step < 0 ? m_grid->indexAbove(current) : m_grid->indexBelow(current);
    } else {
        // With no current row, both the previous and the next button start at the first row.
        target = m_grouping->index(0, 0);
    }
    // Also the way out for an empty grid, where none of the cases finds a row.
    if (!target.isValid())
        return;
    // Focus and selection move together: the old selection is dropped and the whole target row
    // selected, so commands on the selected documents then mean this row.
    m_grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_grid->scrollTo(target);
}

// ---- Editing in place

void DocumentGridController::setGridEditing(bool Editing) {
    // Leaving the editing mode takes the query back to browsing first, while the columns are still
    // editable. Switching it on needs no such step.
    if (!Editing)
        m_session.Archive().QueryDocBrowseMode(pcmPost);
    m_gridColumns->SetEditable(Editing);
    SetGridViewEditing(*m_grid, Editing);
    m_grid->setToolTip(Editing ? EditingHint : BrowsingHint);
    m_grid->setStatusTip(m_grid->toolTip());
    m_actions.SetActionChecked(QStringLiteral("ActViewGridEditing"), Editing);
}

// Shows a message when it refuses, so it belongs where the user tries to edit. The update rule of
// ActViewGridEditing asks the archive directly and stays silent.
bool DocumentGridController::DBGridDocCanEdit() {
    if (m_session.Archive().CanEditDocAttributes())
        return true;
    ShowNoEditRight();
    return false;
}

// The value goes through the document query, so that the archive's rules for
// posting, its protocol and index run as they do for the record editor. A
// refused value leaves the record as it was.
bool DocumentGridController::writeGridCell(int QueryRow, const QString& FieldName,
                                           const QVariant& Value) {
    TVxArchive& archive = m_session.Archive();
    VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active())
        return false;
    try {
        // Grid rows count from 0, records from 1: row 0 is record 1. A query already on the record
        // is not moved.
        if (query->RecNo() != QueryRow + 1) {
            // Up only while the grid itself moves the query. SetRecNo may throw and skip the line
            // that lowers it, which is why the catch block does so too.
            m_gridMovingQuery = true;
            query->SetRecNo(QueryRow + 1);
            m_gridMovingQuery = false;
        }
        // The document type is not written as a plain field: the archive sets it and reports the
        // outcome, so Edit and Post are not called here.
        if (FieldName.compare(QStringLiteral("APPLNAME"), Qt::CaseInsensitive) == 0)
            return archive.SetDocType(Value.toString(), true);
        query->Edit();
        query->FieldByName(FieldName).SetValue(Value);
        query->Post();
        return true;
    } catch (const Exception& error) {
        m_gridMovingQuery = false;
        // The exception may come from moving the record, before Edit, or from the value or Post
        // after it. Only a query that has left browsing has a change to cancel.
        if (query->State() != DataSetState::dsBrowse)
            query->Cancel();
        // EAbort is the silent exception: the step was broken off on purpose, and no error is
        // reported. The caller still gets false.
        if (dynamic_cast<const EAbort*>(&error) == nullptr)
            ReportError(error.message());
        return false;
    }
}

// ---- Grouping, counts and sums

bool DocumentGridController::DBGridDocAddGroupColumn(int Column) {
    const DocumentGridColumn* column = m_gridColumns->Column(Column);
    // These refusals are silent; only a DOCID or binary column is explained on the status line.
    // Grouping needs all rows in memory, as groups built from the rows read so far would be
    // incomplete.
    if (!column || !m_grouping->InMemory() || m_grouping->IsGroupColumn(Column))
        return false;
    VxDataSet* query = m_session.Archive().QueryDoc();
    const VxField* field = query ? query->FindField(column->FieldName) : nullptr;
    // A field the query does not have counts as not binary, so the column is not refused for that
    // reason.
    const bool binary =
        field && (field->DataType() == FieldType::Blob || field->DataType() == FieldType::Memo);
    if (column->FieldName.compare(QStringLiteral("DOCID"), Qt::CaseInsensitive) == 0 || binary) {
        m_status.ShowStatusText(QStringLiteral("Eine Gruppierung nach \"") + column->Caption +
                                QStringLiteral("\" ist nicht möglich"));
        return false;
    }
    if (!m_grouping->AddGroupColumn(Column))
        return false;
    groupingChanged();
    return true;
}

void DocumentGridController::groupingChanged() {
    // Group rows need their expand buttons at the top level; an ungrouped grid needs no such
    // margin. GridPartAt reads the same property to find the indicator column and the group
    // buttons, so it has to follow the grouping.
    m_grid->setRootIsDecorated(!m_grouping->GroupColumns().isEmpty());
    updateGroupPanel();
    updateFooter();
}

void DocumentGridController::updateGroupPanel() {
    QStringList captions;
    const QList<int> columns = m_grouping->GroupColumns();
    // One caption per column, in the same order: the panel receives two lists that belong together
    // by position.
    for (const int column : columns)
        captions << m_gridColumns->headerData(column, Qt::Horizontal).toString();
    m_groupPanel->SetColumns(columns, captions);
}

void DocumentGridController::countGroupedDocuments(bool Count) {
    // A refusal leaves the proxy's setting alone. The item's tick, already toggled by the click,
    // is put right by setHeaderMenuMarks when the header menu is next opened.
    if (!m_grouping->InMemory() || m_grouping->GroupColumns().isEmpty()) {
        ShowMessage(QStringLiteral("Zählen ist nur möglich, wenn alle Datensätze in den Speicher "
                                   "geladen wurden (Ansicht - Optionen - Einstellungen - "
                                   "Optimieren) und die Dokumenttabelle gruppiert ist."));
        return;
    }
    m_grouping->SetCountGroups(Count);
}

void DocumentGridController::showFieldSum() {
    if (!m_grouping->InMemory()) {
        // A sum over the rows read so far would be wrong, so the footer goes away before the
        // message is shown.
        m_footer->hide();
        ShowMessage(QStringLiteral("Summieren ist nur möglich, wenn alle Datensätze in den "
                                   "Speicher geladen wurden (Ansicht - Optionen - Einstellungen "
                                   "- Optimieren)."));
        return;
    }
    const int column = headerColumnIndex();
    const DocumentGridColumn* made = m_gridColumns->Column(column);
    VxDataSet* query = m_session.Archive().QueryDoc();
    if (!made || !query || !query->Active())
        return;
    const VxField* field = query->FindField(made->FieldName);
    // Only whole and floating-point numbers can be summed. For other columns nothing happens, and
    // a footer already on display stays with its sums.
    if (!field ||
        (field->DataType() != FieldType::Integer && field->DataType() != FieldType::LargeInt &&
         field->DataType() != FieldType::Float))
        return;
    m_footer->show();
    m_grouping->SetColumnSum(column, true);
    updateFooter();
}

// Builds the texts of all summed columns anew. A sum the proxy cannot give is left out, so its
// column has no text. Doubles get two decimals, whole numbers none, both in the user's locale: in
// German, 1234.5 becomes "1.234,50" and 1234 becomes "1.234".
void DocumentGridController::updateFooter() {
    QHash<int, QString> texts;
    const QList<int> columns = m_grouping->SumColumns();
    for (const int column : columns) {
        const QVariant sum = m_grouping->ColumnSum(column);
        if (sum.isValid())
            texts.insert(column, sum.typeId() == QMetaType::Double
                                     ? QLocale().toString(sum.toDouble(), 'f', 2)
                                     : QLocale().toString(sum.toLongLong()));
    }
    m_footer->SetTexts(texts);
}

QString DocumentGridController::GridFooterText(int Column) const {
    return m_footer->isHidden() ? QString() : m_footer->Text(Column);
}

// ---- The header menu and the right mouse button

int DocumentGridController::headerColumnIndex() const {
    // The click keeps the field's name, and the index is looked up when it is needed. Callers have
    // to expect -1 when no field was clicked.
    return HeaderColumn.isEmpty() ? -1 : m_gridColumns->ColumnOfField(HeaderColumn);
}

void DocumentGridController::setHeaderMenuMarks(int Column) {
    // The items are used without a null check, so each name below must match one made in
    // createGridMenus. findChild searches nested objects too and so reaches the items of the
    // alignment submenu.
    const auto item = [this](const char* name) {
        return m_popupGridHeader->findChild<QAction*>(QLatin1String(name));
    };
    const bool inMemory = m_grouping->InMemory();
    // Empty for an unsorted column. Comparing an empty optional with an order gives false, so
    // neither sort item is ticked then.
    const std::optional<Qt::SortOrder> order = m_grouping->SortOrderOf(Column);
    item("PopupDBGridHeaderSortClear")->setVisible(!m_grouping->SortKeys().isEmpty());
    item("PopupDBGridHeaderSortAsc")->setChecked(order == Qt::AscendingOrder);
    item("PopupDBGridHeaderSortDesc")->setChecked(order == Qt::DescendingOrder);
    item("PopupDBGridHeaderSortAsc")->setEnabled(inMemory);
    item("PopupDBGridHeaderSortDesc")->setEnabled(inMemory);
    // A column that groups the rows can be neither grouped again nor hidden.
    const bool grouping = m_grouping->IsGroupColumn(Column);
    item("PopupDBGridHeaderGroup")->setEnabled(!grouping && inMemory);
    item("PopupDBGridHeaderHideColumn")->setEnabled(!grouping);
    item("PopupDBGridHeaderCount")->setChecked(m_grouping->CountGroups());
    const Qt::Alignment alignment = m_gridColumns->AlignmentOf(Column);
    item("PopupDBGridHeaderAlignLeft")->setChecked(alignment == Qt::AlignLeft);
    item("PopupDBGridHeaderAlignRight")->setChecked(alignment == Qt::AlignRight);
    item("PopupDBGridHeaderAlignCenter")->setChecked(alignment == Qt::AlignHCenter);
}

// Ascending twice removes the column's sorting; other sorted columns stay.
void DocumentGridController::sortHeaderColumn(Qt::SortOrder Order) {
    const int column = headerColumnIndex();
    if (column < 0 || !m_grouping->InMemory())
        return;
    // The same holds for descending. Choosing the other order is no removal: a column sorted
    // ascending simply becomes descending.
    const bool remove = m_grouping->SortOrderOf(column) == Order;
    m_grouping->SetColumnSort(column, remove ? std::nullopt : std::optional(Order));
    const QSignalBlocker blocker(m_grid->header());
    // The header can show one arrow only. With several sorted columns it marks the last key in the
    // list, and with none left it is cleared.
    const QList<GroupingProxyModel::SortKey> keys = m_grouping->SortKeys();
    if (keys.isEmpty())
        m_grid->header()->setSortIndicator(-1, Qt::AscendingOrder);
    else
        m_grid->header()->setSortIndicator(keys.last().Column, keys.last().Order);
}

int DocumentGridController::gridColumnAt(QWidget* Where, const QPoint& Pos) const {
    if (Where == m_groupPanel)
        return m_groupPanel->ColumnAt(Pos);
    if (Where == m_grid->header())
        return m_grid->header()->logicalIndexAt(Pos);
    // Below the last row there is no cell, so the column is taken from the horizontal position
    // alone. Beside all columns the header answers -1.
    const QModelIndex index = m_grid->indexAt(Pos);
    return index.isValid() ? index.column() : m_grid->header()->logicalIndexAt(Pos.x());
}

void DocumentGridController::DBGridDocRightClick(QWidget* Where, const QPoint& Pos) {
    // Clears the last click first. The early returns below thus leave the search for a cell value
    // switched off and without text; only the path that opens the grid's own menu turns it on
    // again.
    ClickedCellText.clear();
    m_actions.SetActionEnabled(QStringLiteral("ActSearchForGridColumn"), false);
    const int column = gridColumnAt(Where, Pos);
    const DocumentGridColumn* made = m_gridColumns->Column(column);
    const QPoint globalPos = Where->mapToGlobal(Pos);
    if (Where == m_grid->header() || Where == m_groupPanel) {
        HeaderColumn = made ? made->FieldName : QString();
        // Beside the columns no menu opens, and the emptied HeaderColumn keeps the last clicked
        // field from being used again.
        if (made) {
            setHeaderMenuMarks(column);
            m_popupGridHeader->popup(globalPos);
        }
        return;
    }
    // The system's menu works on a file, so without a current one the grid's own menu is shown
    // even if the setting asks for the other.
    if (ConfigurationInForce()->UseSystemPopupMenu && m_session.CurrentFileExists()) {
        Q_EMIT ShellMenuRequested(globalPos);
        return;
    }
    HeaderColumn = made ? made->FieldName : QString();
    const QModelIndex cell = m_grid->indexAt(Pos);
    if (made && cell.isValid()) {
        ClickedCellText = cell.data(Qt::DisplayRole).toString();
        // Keeps what stands before the first space, so a date followed by 10:15 loses the time. A
        // text without a space stays whole.
        if (made->Kind == GridColumnKind::Date || made->Kind == GridColumnKind::Time)
            ClickedCellText = ClickedCellText.section(QLatin1Char(' '), 0, 0);
    }
    if (QAction* search = m_actions.Action(QStringLiteral("ActSearchForGridColumn"))) {
        const QString caption = made ? made->Caption : QString();
        search->setStatusTip(QStringLiteral("Suche ") + caption + QLatin1Char('=') +
                             ClickedCellText);
        search->setToolTip(search->statusTip());
        // The menu shows the value shortened to keep its width in bounds; the status tip and tool
        // tip above carry it in full.
        search->setText(QStringLiteral("Suche ") + caption + QLatin1Char('=') +
                        ShortenText(ClickedCellText, CellSearchCaptionLength));
    }
    // Affects only the mirror items of this menu. They show when the grid is grouped and the
    // registry does not hide the action they stand for.
    const bool grouped = !m_grouping->GroupColumns().isEmpty();
    for (const char* name : {"ActViewFullExpand", "ActViewFullCollapse"})
        if (QAction* item = m_popupGrid->findChild<QAction*>(QLatin1String(popupItemName(name))))
            item->setVisible(grouped && !m_actions.IsActionHidden(QLatin1String(name)));
    // Done before popup, which returns at once while the menu stays open. The action then remains
    // enabled until the next right click.
    m_actions.SetActionEnabled(QStringLiteral("ActSearchForGridColumn"), true);
    m_popupGrid->popup(globalPos);
}

// ---- The column chooser

void DocumentGridController::showColumnChooser() {
    // Made on first use and then kept; the window is its parent. ShowColumns runs at every call,
    // also for a chooser that already exists.
    if (!m_columnChooser)
        m_columnChooser = new GridColumnChooser(*m_grid, *m_gridColumns, &m_window);
    m_columnChooser->ShowColumns();
}
