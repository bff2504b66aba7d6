// The main window's clipboard: the edit actions of the menu "&Bearbeiten" on
// the focused widget, and the drag-and-drop and clipboard controllers of the
// document grid and the project navigator.

#include "mainwindow/exchange/ClipboardController.h"

#include "archive/VxArchive.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/dragdrop/EditBox.h"
#include "mainwindow/dragdrop/TaoActions.h"
#include "mainwindow/dragdrop/TaoController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The focused edit box; the clipboard actions decide by the same widgets.
EditBox focusedEditor() {
    return EditBoxOf(QApplication::focusWidget());
}

} // namespace

ClipboardController::ClipboardController(QWidget& Window, ArchiveSession& Session,
                                         ActionRegistry& Actions, QTreeView& Grid,
                                         QTreeWidget& Navigator)
    : QObject(&Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_grid(Grid) {
    setObjectName(QStringLiteral("ClipboardController"));
    createTransferControllers(Navigator);
}

ClipboardController::~ClipboardController() {
    // The controllers leave the clipboard while their events still exist.
    delete m_taoGrid;
    delete m_taoNavigator;
}

void ClipboardController::CreateActions(MainMenus& Menus) {
    QMenu* edit = Menus.Menu(QStringLiteral("&Bearbeiten"));
    const struct {
        const char* name;
        TtaoAction* action;
    } actions[] = {{"ActEditCut", new TtaoCut(this)},
                   {"ActEditCopy", new TtaoCopy(this)},
                   {"ActEditPaste", new TtaoPaste(this)},
                   {"ActEditPasteSpecial", new TtaoPasteSpecial(this)},
                   {"ActEditShowPasteErrors", new TtaoShowPasteErrors(this)}};
    // The registry's entry runs the edit action, which decides by the focused
    // widget; the edit action's own shortcut stays inactive, as it sits in no
    // widget.
    for (const auto& [name, tao] : actions) {
        const QString actionName = QLatin1String(name);
        QAction* action = m_actions.Add(
            actionName, tao->text(), [tao = tao](QObject*) { tao->trigger(); }, tao->shortcut());
        action->setToolTip(tao->toolTip());
        action->setStatusTip(tao->statusTip());
        action->setProperty("HelpContext", tao->HelpContext());
        m_actions.SetUpdateRule(actionName, [tao = tao] {
            tao->Update();
            return tao->isEnabled();
        });
        edit->addAction(action);
    }
}

void ClipboardController::CreateDeleteAndSelectAllActions(MainMenus& Menus) {
    QMenu* edit = Menus.Menu(QStringLiteral("&Bearbeiten"));
    QAction* editDelete = m_actions.Add(QStringLiteral("ActEditDelete"), QStringLiteral("&Löschen"),
                                        [this](QObject*) { ActEditDeleteExecute(); });
    edit->addAction(editDelete);
    edit->addAction(m_actions.Add(QStringLiteral("ActEditSelectAll"),
                                  QStringLiteral("&Alles markieren"),
                                  [this](QObject*) { ActEditSelectAllExecute(); }));
    m_actions.SetUpdateRule(QStringLiteral("ActEditDelete"), [this, editDelete] {
        const bool grid = gridFocusedForEdit();
        const QString hint = grid ? QStringLiteral("Löscht die markierten Dokumente")
                                  : QStringLiteral("Löscht den markierten Text");
        editDelete->setToolTip(QStringLiteral("Löschen"));
        editDelete->setStatusTip(hint);
        if (!grid)
            return EditControlHasSelection();
        QAction* docDelete = m_actions.Action(QStringLiteral("ActDocDelete"));
        if (!docDelete)
            return false;
        m_actions.List().Update(docDelete);
        return m_actions.List().IsEnabled(docDelete);
    });
    m_actions.SetUpdateRule(QStringLiteral("ActEditSelectAll"), [this] {
        if (!gridFocusedForEdit())
            return IsEditControlActive();
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active() && !query->IsEmpty();
    });
}

// The grid and the navigator copy and paste; nothing of theirs is deleted,
// undone or selected through the controller. Their formats and data come with
// the drag and drop.
void ClipboardController::createTransferControllers(QTreeWidget& Navigator) {
    const auto updateAction = [](TtaoWinControl&, TtaoUpdateAction Action, bool& Enable) {
        Enable = Action == TtaoUpdateAction::uaCopy || Action == TtaoUpdateAction::uaPaste;
    };
    m_taoGrid = new TtaoWinControl(this);
    m_taoGrid->setObjectName(QStringLiteral("taoDnDControlGrid"));
    m_taoGrid->SetControl(&m_grid);
    m_taoGrid->SetOptions(coCopy | coPaste | coSource | coSourceOleCopy | coSourceOleLink |
                          coSourceVclCopy | coSourceVclMove | coSourceVclLink | coTarget |
                          coTargetOleCopy | coTargetOleLink | coTargetScroll | coTargetFeedback);
    m_taoGrid->OnUpdateAction = updateAction;
    m_taoGrid->DropActionName = QStringLiteral("Ablegen in der Dokumenttabelle");
    m_taoGrid->PasteActionName = QStringLiteral("Einfügen in die Dokumenttabelle");

    m_taoNavigator = new TtaoWinControl(this);
    m_taoNavigator->setObjectName(QStringLiteral("taoDnDControlNavigator"));
    m_taoNavigator->SetControl(&Navigator);
    m_taoNavigator->SetOptions(coCopy | coPaste | coSource | coSourceOleCopy | coSourceVclCopy |
                               coTarget | coTargetOleCopy | coTargetOleLink | coTargetVclCopy |
                               coTargetVclMove | coTargetVclLink | coTargetScroll |
                               coTargetFeedback);
    m_taoNavigator->OnUpdateAction = updateAction;
    m_taoNavigator->DropActionName = QStringLiteral("Ablegen im Projektnavigator");
    m_taoNavigator->PasteActionName = QStringLiteral("Einfügen in den Projektnavigator");
}

// ---- Delete and select all

// A cell being edited has the focus in its own editor, which counts as an
// edit box: the grid itself has it only outside cell editing.
bool ClipboardController::gridFocusedForEdit() const {
    return QApplication::focusWidget() == &m_grid;
}

bool ClipboardController::IsEditControlActive() const {
    return focusedEditor().valid();
}

bool ClipboardController::EditControlHasSelection() const {
    return focusedEditor().hasSelection();
}

void ClipboardController::ActEditDeleteExecute() {
    if (gridFocusedForEdit()) {
        m_actions.ExecuteAction(QStringLiteral("ActDocDelete"));
        return;
    }
    focusedEditor().deleteSelection();
}

void ClipboardController::ActEditSelectAllExecute() {
    if (gridFocusedForEdit()) {
        m_grid.selectAll();
        return;
    }
    focusedEditor().selectAll();
}
