/*
 * Shows protocol records in a grid without header and deletes the selected ones. Load runs the
 * archive's query for one document, and the grid, built in the constructor over that same query,
 * presents its rows. An event filter on the view leads the Delete key to DeleteSelectedRows, which
 * acts only while the delete flag, off by default, is set.
 */
#include "entry/editor/ProtocolTabController.h"

#include "archive/VxArchive.h"
#include "entry/editor/RecordTabGrid.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

ProtocolTabController::ProtocolTabController(QWidget& Page, QVBoxLayout& Layout,
                                             TDModul& DataModule)
    : QObject(&Page)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("ProtocolTab"));
    m_grid = std::make_unique<RecordTabGrid>(
        Page, QStringLiteral("DBGridDocPrtcl"), DataModule.DocArchive()->QueryPrtcl(),
        std::vector<RecordTabGridColumn>{{"USERNAME", "Bearbeiter"},
                                         {"CREATEDATE", "Datum", GridColumnKind::Date},
                                         {"PROTOCOL", "Protokoll"}});
    QTreeView* view = m_grid->View();
    view->header()->hide();
    view->installEventFilter(this);
    Layout.addWidget(view, 1);
}

ProtocolTabController::~ProtocolTabController() = default;

QWidget* ProtocolTabController::View() const {
    return m_grid->View();
}

void ProtocolTabController::Load(int DocID) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so each set needs exactly one restore, also when the query
    // throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_dm.DocArchive()->SelectDocProtocol(DocID);
    QTreeView* view = m_grid->View();
    // Runs after the query, since the widths depend on the rows just loaded.
    for (int column = 0; column < view->header()->count(); ++column)
        view->resizeColumnToContents(column);
}

// From the last row up, so the rows still to delete keep their numbers.
bool ProtocolTabController::DeleteSelectedRows() {
    if (!m_deleteAllowed)
        return false;
    VxDataSet& protocol = *m_dm.DocArchive()->QueryPrtcl();
    QList<int> rows = m_grid->SelectedQueryRows();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) {
        // Grid rows count from 0, record numbers from 1: selected rows 1 and 4 delete record 5,
        // then record 2.
        protocol.SetRecNo(row + 1);
        protocol.Delete();
    }
    return true;
}

bool ProtocolTabController::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == m_grid->View() && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
        DeleteSelectedRows();
        // The key is consumed even when deleting is not allowed, so the view never handles it
        // itself.
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}
