#pragma once

#include "mainwindow/session/SessionParticipant.h"

#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class ArchiveQuickChoice;
class ArchiveSession;
class MainMenus;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class QWidget;
class TVxDBField;
class TVxTreeView;

// The project navigator (ProjectNavigator, a TVxTreeView mirroring the pick
// list of PROJECT) in its panel PanelProjectNav, under its caption
// LabelProjectNav and the archive quick choice (ArchiveQuickChoice). It owns
// the navigator's menu PopupPrjNav, whose entry commands edit the pick list
// in place, and the view switches of the panel and the quick choice. The
// window places the panel in its splitter; the panel keeps its minimum width
// there. See docs/main-window.md, "Project navigator and archive quick
// choice".
//
// Registers: ActViewShowProjectNav, ActViewShowDbCombo (menu "&Ansicht") and
// the menu PopupPrjNav with its submenu PopupPrjNavProjects. Takes part in
// the session: selects the connected archive in the quick choice, and names
// and fills the navigator when an archive opens.
//
// Hooks the window wires: UpdatePickListControls (every control that shows a
// pick list takes a stored list again; for PROJECT that includes
// LoadPrjNavItems), DeveloperSwitch (Ctrl+A on the navigator).
class ProjectNavigatorController : public QObject, public SessionParticipant {
    Q_OBJECT
public:
    ProjectNavigatorController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions);
    ~ProjectNavigatorController() override;

    // The panel for the window to place; made with the controller.
    QWidget* Panel() const { return m_panel; }
    TVxTreeView& Navigator() const { return *m_navigator; }
    ArchiveQuickChoice& QuickChoice() const { return *m_quickChoice; }
    // Null until CreateActions.
    QMenu* PopupPrjNav() const { return m_popupPrjNav; }
    // The navigator is shown (ActViewShowProjectNav ticked).
    bool NavigatorShown() const;

    // The view switches and the navigator's menu, which takes ActSearchExecute
    // when that is entered before.
    void CreateActions(MainMenus& Menus);

    std::function<void(TVxDBField& Field)> UpdatePickListControls;
    std::function<void()> DeveloperSwitch;

    // ---- The navigator and the pick list of PROJECT
    // Stores the navigator's tree as the pick list of PROJECT and reloads
    // every control that shows it; logs when PROJECT has no definition.
    // Errors of storing propagate.
    void SavePrjNavItems();
    // Builds the tree from the pick list without running a search; the entry
    // selected before stays selected wherever the list now puts it.
    void LoadPrjNavItems();
    // admin.ini [Optimize] PrjPreselect and AllowAllProjects (the first
    // node) and the search's operator.
    void ApplyProjectNavigatorOptions();

    // ---- Projects
    // The selected node's full path when the navigator is shown or [Optimize]
    // PrjPreselect is on; else empty.
    QString SelectedProjectPath() const;
    // The node's full path; empty for none and for the first node.
    QString ProjectPathOf(const QTreeWidgetItem* Node) const;
    // The current node when it is selected, else the first selected; null
    // when none is.
    QTreeWidgetItem* SelectedProjectNode() const;

    // ---- The panel
    // A navigator squeezed below its minimum width gets it back (the
    // window's resize).
    void FormResize();

    // ---- SessionParticipant
    void ArchiveConnected() override;
    void ArchiveOpened() override;

private:
    QWidget* createPanel();
    void createPopupPrjNav();
    bool isNavigatorFirstNode(const QTreeWidgetItem* Node) const;
    QTreeWidgetItem* selectedProjectEntry() const;
    void updateProjectMenuItems();
    void followActionVisibility();
    int projectEntryMaxLength() const;
    void newProjectEntry();
    void newProjectSubEntry();
    void renameProjectEntry();
    void deleteProjectEntry();
    void storeAndSelectProject(const QString& Entry);
    void showProjectNavigator(bool Visible);
    void showArchiveQuickChoice(bool Visible);
    void setNavigatorCaptions();

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    QWidget* m_panel = nullptr;
    QLabel* m_label = nullptr;
    TVxTreeView* m_navigator = nullptr;
    ArchiveQuickChoice* m_quickChoice = nullptr;
    QMenu* m_popupPrjNav = nullptr;
    QMenu* m_projectsMenu = nullptr;
};
