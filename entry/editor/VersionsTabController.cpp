/*
 * Shows the versions of one document in a grid over the archive's versions query and offers the
 * version actions on them. Load fills the query, and a row chosen in the grid is carried over to
 * it. The actions themselves are fetched by name through the callbacks VersionAction and
 * UpdateVersionActions; while these are unset, the menu stays empty and a double click does
 * nothing.
 */
#include "entry/editor/VersionsTabController.h"

#include "archive/VxArchive.h"
#include "entry/editor/RecordTabGrid.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

// Loading and saving share this key, so after a change to it layouts stored under the old one are
// no longer found.
const QString VersionsTabController::GridLayoutName = QStringLiteral("FormDBEdit.DBGridDocVers");
const QString VersionsTabController::GridHint =
    QStringLiteral("Öffnen Sie das lokale Menü mit der rechten Maustaste");

// The archive must already exist, as its query is handed to the grid here. Page must not have a
// layout yet, because Qt does not install a second one.
VersionsTabController::VersionsTabController(QWidget& Page, TDModul& DataModule)
    : QObject(&Page)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("VersionsTab"));
    auto* layout = new QVBoxLayout(&Page);
    m_grid = std::make_unique<RecordTabGrid>(
        Page, QStringLiteral("DBGridDocVers"), DataModule.DocArchive()->QueryDocVers(),
        std::vector<RecordTabGridColumn>{{"DOCVERS", "Version"},
                                         {"NAME", "Name"},
                                         {"CREATEDATE", "Erstellt", GridColumnKind::Date},
                                         {"USERNAME", "Benutzer"},
                                         {"FILENAME", "Dateiname"}});
    QTreeView* view = m_grid->View();
    view->setToolTip(GridHint);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(view);
    buildMenu();
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& Pos) {
        if (UpdateVersionActions)
            UpdateVersionActions();
        // For a scroll area such as the tree view, Qt gives the position relative to the viewport,
        // so it is mapped from there and not from the view.
        m_menu->popup(view->viewport()->mapToGlobal(Pos));
    });
    // The version actions work on the query's current row.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        VxDataSet& versions = *m_dm.DocArchive()->QueryDocVers();
        const int row = m_grid->CurrentQueryRow();
        // Grid rows count from 0 and record numbers from 1, so grid row 4 is record 5. A negative
        // row means no selection, and a query already on the record is not moved again.
        if (row >= 0 && versions.Active() && versions.RecNo() != row + 1)
            versions.SetRecNo(row + 1);
    });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { RunVersionAction(QStringLiteral("ActDocVersOpen")); });
}

// Defined here because std::unique_ptr needs the complete RecordTabGrid to delete it.
VersionsTabController::~VersionsTabController() = default;

// The entries are filled in when the menu opens: the main window's actions
// exist only once the editor has been wired to it.
void VersionsTabController::buildMenu() {
    m_menu = new QMenu(m_grid->View());
    m_menu->setObjectName(QStringLiteral("PopupMenuDocVers"));
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        // Emptied at each opening, or the entries would pile up. Clearing deletes only actions the
        // menu owns, such as its separators.
        m_menu->clear();
        static const char* const entries[] = {"ActDocVersNew",   "ActDocVersEditDB",  nullptr,
                                              "ActDocVersOpen",  "ActDocVersPreview", nullptr,
                                              "ActDocVersDelete"};
        for (const char* name : entries) {
            if (!name) {
                m_menu->addSeparator();
                continue;
            }
            if (QAction* action = VersionAction ? VersionAction(QLatin1String(name)) : nullptr)
                m_menu->addAction(action);
        }
    });
}

void VersionsTabController::RunVersionAction(const QString& Name) {
    if (UpdateVersionActions)
        UpdateVersionActions();
    // The states were refreshed just before, so a double click cannot trigger an action that is
    // disabled for the current row.
    QAction* action = VersionAction ? VersionAction(Name) : nullptr;
    if (action && action->isEnabled())
        action->trigger();
}

// The archive logs its own loading errors; the grid shows what it holds.
void VersionsTabController::Load(int DocID) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even if the query throws; override cursors stack, so each one
    // set needs its own restore.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_dm.DocArchive()->SelectDocVersions(DocID);
}

void VersionsTabController::LoadLayout() {
    m_grid->LoadLayout(GridLayoutName, QStringLiteral("TFormDBEdit.LoadVersLayout"));
}

void VersionsTabController::SaveLayout() const {
    m_grid->SaveLayout(GridLayoutName, QStringLiteral("TFormDBEdit.SaveVersLayout"));
}
