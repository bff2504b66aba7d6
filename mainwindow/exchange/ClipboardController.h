#pragma once

#include <QObject>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class QTreeView;
class QTreeWidget;
class QWidget;
class TtaoWinControl;

// The edit menu "&Bearbeiten" on the focused widget, and the clipboard and
// drag-and-drop controllers of the document grid (taoDnDControlGrid) and the
// project navigator (taoDnDControlNavigator). The grid and the navigator copy
// and paste; nothing of theirs is cut, undone or selected through their
// controllers. What they offer and accept comes with the drag and drop
// (DragDropController). See docs/transfer.md.
//
// Registers: ActEditCut, ActEditCopy, ActEditPaste, ActEditPasteSpecial,
// ActEditShowPasteErrors (CreateActions) and ActEditDelete, ActEditSelectAll
// (CreateDeleteAndSelectAllActions; the window enters both where their items
// stand in the menu). Delete and select-all act on the grid's documents while
// the grid has the focus (delete through ActDocDelete), else on the focused
// edit box.
class ClipboardController : public QObject {
    Q_OBJECT
public:
    ClipboardController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                        QTreeView& Grid, QTreeWidget& Navigator);
    ~ClipboardController() override;

    TtaoWinControl& GridTransfer() const { return *m_taoGrid; }
    TtaoWinControl& NavigatorTransfer() const { return *m_taoNavigator; }

    void CreateActions(MainMenus& Menus);
    void CreateDeleteAndSelectAllActions(MainMenus& Menus);

    // The focused widget is a line edit, an editable combo box or a text edit.
    bool IsEditControlActive() const;
    bool EditControlHasSelection() const;

private:
    void createTransferControllers(QTreeWidget& Navigator);
    bool gridFocusedForEdit() const;
    void ActEditDeleteExecute();
    void ActEditSelectAllExecute();

    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    QTreeView& m_grid;
    TtaoWinControl* m_taoGrid = nullptr;
    TtaoWinControl* m_taoNavigator = nullptr;
};
