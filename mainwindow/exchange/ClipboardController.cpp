// The main window's clipboard: the edit actions of the menu "Bearbeiten" on
// the focused widget, and the drag-and-drop and clipboard controllers of the
// document grid and the project navigator.

#include "mainwindow/widgets/FormVxMain.h"

#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/dragdrop/TaoActions.h"
#include "mainwindow/dragdrop/TaoController.h"

#include <QMenu>
#include <QTreeView>

void TFormVxMain::createEditActions() {
    QMenu* edit = Menu(QStringLiteral("&Bearbeiten"));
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
        QAction* action = m_actions->Add(
            actionName, tao->text(), [tao = tao](QObject*) { tao->trigger(); }, tao->shortcut());
        action->setToolTip(tao->toolTip());
        action->setStatusTip(tao->statusTip());
        action->setProperty("HelpContext", tao->HelpContext());
        m_actions->SetUpdateRule(actionName, [tao = tao] {
            tao->Update();
            return tao->isEnabled();
        });
        edit->addAction(action);
    }
}

// The grid and the navigator copy and paste; nothing of theirs is deleted,
// undone or selected through the controller. Their formats and data come with
// the window's drag and drop.
void TFormVxMain::createTransferControllers() {
    const auto updateAction = [](TtaoWinControl&, TtaoUpdateAction Action, bool& Enable) {
        Enable = Action == TtaoUpdateAction::uaCopy || Action == TtaoUpdateAction::uaPaste;
    };
    m_taoGrid = new TtaoWinControl(this);
    m_taoGrid->setObjectName(QStringLiteral("taoDnDControlGrid"));
    m_taoGrid->SetControl(m_grid);
    m_taoGrid->SetOptions(coCopy | coPaste | coSource | coSourceOleCopy | coSourceOleLink |
                          coSourceVclCopy | coSourceVclMove | coSourceVclLink | coTarget |
                          coTargetOleCopy | coTargetOleLink | coTargetScroll | coTargetFeedback);
    m_taoGrid->OnUpdateAction = updateAction;

    m_taoNavigator = new TtaoWinControl(this);
    m_taoNavigator->setObjectName(QStringLiteral("taoDnDControlNavigator"));
    m_taoNavigator->SetControl(m_projectNavigator);
    m_taoNavigator->SetOptions(coCopy | coPaste | coSource | coSourceOleCopy | coSourceVclCopy |
                               coTarget | coTargetOleCopy | coTargetOleLink | coTargetVclCopy |
                               coTargetVclMove | coTargetVclLink | coTargetScroll |
                               coTargetFeedback);
    m_taoNavigator->OnUpdateAction = updateAction;
}
