// The project navigator's panel, its menu, which edits the pick list of
// PROJECT in place, and the view switches of the navigator and the archive
// quick choice.

#include "mainwindow/navigator/ProjectNavigatorController.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/PickListEditing.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/navigator/ArchiveQuickChoice.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/ui/EventHook.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Key for the three uses of the field in this code: its definition in DBFields (pick list), its
// size in the document query, and the caption that names the navigator.
const QString ProjectField = QStringLiteral("PROJECT");
constexpr int NavigatorHelpTopic = 1510;
// The narrowest the navigator may become beside its splitter.
constexpr int PanelMinimumWidth = 30;

// The node at a position counted over all nodes in display order.
QTreeWidgetItem* nodeAtPosition(QTreeWidget& tree, int position) {
    // The iterator walks depth first, a parent before its children, and also counts nodes inside
    // closed branches. With the nodes A, A\B and C, position 2 gives C; a position past the last
    // node gives null.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (position-- == 0)
            return *it;
    return nullptr;
}

// Ctrl+A, the developer switch (the controller leaves the key to the tree).
bool isDeveloperSwitchKey(const QEvent& Event) {
    // Tested before the cast below, which is valid for key events alone.
    if (Event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(Event);
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+A does not match. The keypad bit is masked
    // out first because it tells where the key sits, not what was held with it.
    return key.key() == Qt::Key_A && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The splitter the window placed the panel in; null before.
QSplitter* splitterOf(QWidget* Panel) {
    // createPanel makes the panel a child of the window itself. Once the window adds it to a
    // splitter, Qt makes the splitter its parent and this cast succeeds; until then callers skip
    // their size work.
    return qobject_cast<QSplitter*>(Panel->parentWidget());
}

} // namespace

// The window is the Qt parent and deletes the controller. The session and the registry are held by
// reference, so both must outlive it. The menus come later, with CreateActions; until then
// m_popupPrjNav and m_projectsMenu are null, which the methods that use them early check for.
ProjectNavigatorController::ProjectNavigatorController(QWidget& Window, ArchiveSession& Session,
                                                       ActionRegistry& Actions)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions) {
    setObjectName(QStringLiteral("ProjectNavigatorController"));
    // Before the connect, so that the panel and the navigator exist when the first signal of the
    // registry arrives.
    m_panel = createPanel();
    connect(&m_actions, &ActionRegistry::VisibilityUpdated, this,
            &ProjectNavigatorController::followActionVisibility);
}

// Nothing to delete by hand: the panel and the popup menu are children of the window, and Qt's
// parent chain frees them.
ProjectNavigatorController::~ProjectNavigatorController() = default;

// Besides returning the panel, this fills m_label, m_quickChoice and m_navigator. The constructor
// calls it once, after the references it hands on have been bound; a second call would leave the
// accessors pointing at the newer widgets.
QWidget* ProjectNavigatorController::createPanel() {
    auto* panel = new QWidget(&m_window);
    panel->setObjectName(QStringLiteral("PanelProjectNav"));
    panel->setMinimumWidth(PanelMinimumWidth);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("  Projektnavigator"), panel);
    m_label->setObjectName(QStringLiteral("LabelProjectNav"));
    layout->addWidget(m_label);

    // The panel is passed as the parent for the quick choice's own panel; the window is passed
    // too, as its boxes and its visibility test refer to that.
    m_quickChoice = new ArchiveQuickChoice(m_window, m_session, m_actions, *panel);
    layout->addWidget(m_quickChoice->Panel());

    m_navigator = new TVxTreeView(panel);
    m_navigator->setObjectName(QStringLiteral("ProjectNavigator"));
    setHint(m_navigator, QStringLiteral("Projektauswahl"));
    m_navigator->SetEmptySearchText(QStringLiteral("<<LEER>>"));
    // Installed before the transfer controller's filter, so that the
    // controller, which leaves Ctrl+A to the tree, sees the key first.
    m_navigator->installEventFilter(new EventHook(this, [this](QObject*, QEvent* event) {
        if (!isDeveloperSwitchKey(*event))
            return false;
        // The hook is looked up at each key press, so the window can wire it after the controller
        // was made.
        if (DeveloperSwitch)
            DeveloperSwitch();
        // True ends the event here even when no hook is set: Ctrl+A does not reach the tree.
        return true;
    }));
    // The stretch of 1 gives the tree the height that the caption and the quick choice leave over.
    layout->addWidget(m_navigator, 1);
    return panel;
}

// Reads the tick, not the panel. That is why showProjectNavigator sets the tick at once instead of
// leaving it to the next run of the update rule.
bool ProjectNavigatorController::NavigatorShown() const {
    return m_actions.IsActionChecked(QStringLiteral("ActViewShowProjectNav"));
}

// The order matters: createPopupPrjNav comes last because it takes ActViewShowDbCombo from the
// registry, and that action must have been added by then.
void ProjectNavigatorController::CreateActions(MainMenus& Menus) {
    QMenu* view = Menus.Menu(QStringLiteral("&Ansicht"));
    // The handler toggles by the panel's own state. Qt has already flipped the tick of a checkable
    // action when the handler runs, so the tick would be the wrong thing to ask.
    QAction* showNav =
        m_actions.Add(QStringLiteral("ActViewShowProjectNav"), QStringLiteral("Projekt&navigator"),
                      [this](QObject*) { showProjectNavigator(m_panel->isHidden()); });
    showNav->setCheckable(true);
    view->addAction(showNav);
    QAction* showCombo = m_actions.Add(
        QStringLiteral("ActViewShowDbCombo"), QStringLiteral("&Archiv-Schnellzugriff"),
        [this](QObject*) { showArchiveQuickChoice(m_quickChoice->Panel()->isHidden()); });
    showCombo->setCheckable(true);
    view->addAction(showCombo);
    // The ticks follow the panels, whoever showed or hid them.
    m_actions.SetUpdateRule(QStringLiteral("ActViewShowProjectNav"), [this] {
        // isHidden tells whether the panel itself was hidden, whatever the state of the window
        // around it, so the tick is right even while the window is not on screen.
        m_actions.SetActionChecked(QStringLiteral("ActViewShowProjectNav"), !m_panel->isHidden());
        return true;
    });
    m_actions.SetUpdateRule(QStringLiteral("ActViewShowDbCombo"), [this] {
        QWidget* panel = m_quickChoice->Panel();
        // The quick choice opens archives, so it goes with ActFileDbOpen: when that action is
        // hidden, the panel is hidden too and the view switch is disabled.
        const bool enabled = !m_actions.IsActionHidden(QStringLiteral("ActFileDbOpen"));
        if (!enabled)
            panel->hide();
        // Read after the possible hide above, so that the tick is cleared in the same pass.
        m_actions.SetActionChecked(QStringLiteral("ActViewShowDbCombo"), !panel->isHidden());
        return enabled;
    });

    createPopupPrjNav();
}

// Builds the context menu and connects it to the tree. The object names given here are more than
// labels: updateProjectMenuItems finds the entry commands by them, and its search reaches the
// submenu because addMenu makes that a child of this menu. A renamed item must be renamed there as
// well.
void ProjectNavigatorController::createPopupPrjNav() {
    m_popupPrjNav = new QMenu(&m_window);
    m_popupPrjNav->setObjectName(QStringLiteral("PopupPrjNav"));
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             void (ProjectNavigatorController::*handler)()) {
        QAction* action = menu->addAction(caption, this, handler);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    // When the search action has not been registered yet, the menu is made without it.
    if (QAction* search = m_actions.Action(QStringLiteral("ActSearchExecute")))
        m_popupPrjNav->addAction(search);
    // This and the next item act on the whole tree, whichever node was clicked.
    m_popupPrjNav->addAction(QStringLiteral("&Knoten öffnen"), m_navigator, &QTreeView::expandAll)
        ->setObjectName(QStringLiteral("PopupPrjNavExpand"));
    m_popupPrjNav
        ->addAction(QStringLiteral("Knoten &schließen"), m_navigator, &QTreeView::collapseAll)
        ->setObjectName(QStringLiteral("PopupPrjNavCollapse"));
    m_popupPrjNav->addAction(m_actions.Action(QStringLiteral("ActViewShowDbCombo")));
    m_popupPrjNav->addSeparator();

    m_projectsMenu = m_popupPrjNav->addMenu(QStringLiteral("&Projekte"));
    m_projectsMenu->setObjectName(QStringLiteral("PopupPrjNavProjects"));
    item(m_projectsMenu, "PopupPrjNavNewItem", QStringLiteral("&Neuer Eintrag..."),
         &ProjectNavigatorController::newProjectEntry);
    item(m_projectsMenu, "PopupPrjNavNewChildItem", QStringLiteral("Neuer &Untereintrag..."),
         &ProjectNavigatorController::newProjectSubEntry);
    item(m_projectsMenu, "PopupPrjNavEditItem", QStringLiteral("Än&dern..."),
         &ProjectNavigatorController::renameProjectEntry);
    item(m_projectsMenu, "PopupPrjNavDeleteItem", QStringLiteral("&Löschen..."),
         &ProjectNavigatorController::deleteProjectEntry);
    // The pick-list editor is entered by other work, perhaps after this menu
    // was made: it joins the menu when the menu opens.
    connect(m_projectsMenu, &QMenu::aboutToShow, this, [this] {
        QAction* choiceLists = m_actions.Action(QStringLiteral("ActOptionsChoiceLists"));
        // The menu opens many times; the contains test keeps the separator and the action from
        // being added again on each opening.
        if (choiceLists && !m_projectsMenu->actions().contains(choiceLists)) {
            m_projectsMenu->addSeparator();
            m_projectsMenu->addAction(choiceLists);
        }
    });
    m_popupPrjNav->addSeparator();
    m_popupPrjNav
        ->addAction(QStringLiteral("Direkt&hilfe"), this,
                    [] { ShowHelpTopicOrTell(NavigatorHelpTopic); })
        ->setObjectName(QStringLiteral("PopupPrjNavHelp"));

    m_navigator->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_navigator, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click selects the node under it first, so that the commands act on what was
        // clicked. A click on the empty area keeps the selection as it is.
        if (QTreeWidgetItem* node = m_navigator->itemAt(pos))
            m_navigator->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
        // The position is given in the coordinates of the viewport, as is usual for Qt's scroll
        // areas. Mapping it from the tree widget would shift the menu by the frame.
        m_popupPrjNav->popup(m_navigator->viewport()->mapToGlobal(pos));
    });
    // The entry commands follow the selection, so that they are right
    // whenever the menu opens.
    connect(m_navigator, &QTreeWidget::itemSelectionChanged, this,
            &ProjectNavigatorController::updateProjectMenuItems);
    // No selection change has been heard yet, so the starting state is set by hand.
    updateProjectMenuItems();
}

// The submenu of the entry commands goes with the pick-list editor's action.
void ProjectNavigatorController::followActionVisibility() {
    // The registry may signal before CreateActions has made the submenu. Hiding its menuAction
    // removes the whole submenu from the popup.
    if (m_projectsMenu)
        m_projectsMenu->menuAction()->setVisible(
            !m_actions.IsActionHidden(QStringLiteral("ActOptionsChoiceLists")));
}

// ---- The navigator's menu

bool ProjectNavigatorController::isNavigatorFirstNode(const QTreeWidgetItem* Node) const {
    // With vxtvfnNormal the tree has no extra node, and the top node is an ordinary project. With
    // the other types the top node stands for all projects or for none and must not be renamed,
    // deleted or given children.
    return m_navigator->FirstNodeType() != vxtvfnNormal && Node == m_navigator->topLevelItem(0);
}

QTreeWidgetItem* ProjectNavigatorController::SelectedProjectNode() const {
    const QList<QTreeWidgetItem*> selected = m_navigator->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    QTreeWidgetItem* current = m_navigator->currentItem();
    // In Qt the current node need not be selected, for example after it was deselected with Ctrl.
    // An absent current node is not in the list either, so the first selected one is taken.
    return selected.contains(current) ? current : selected.first();
}

// A project node: one selected that is not the first node.
QTreeWidgetItem* ProjectNavigatorController::selectedProjectEntry() const {
    QTreeWidgetItem* node = SelectedProjectNode();
    return node && !isNavigatorFirstNode(node) ? node : nullptr;
}

void ProjectNavigatorController::updateProjectMenuItems() {
    // LoadPrjNavItems calls this too, possibly before the menu exists.
    if (!m_popupPrjNav)
        return;
    // PopupPrjNavNewItem is missing from the list below because newProjectEntry also works without
    // a selected project.
    const bool entry = selectedProjectEntry() != nullptr;
    for (const char* name :
         {"PopupPrjNavNewChildItem", "PopupPrjNavEditItem", "PopupPrjNavDeleteItem"})
        if (auto* action = m_popupPrjNav->findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(entry);
}

// The size of the document query's PROJECT field; 0 when it cannot be read.
int ProjectNavigatorController::projectEntryMaxLength() const {
    VxDataSet* query = m_session.Archive().QueryDoc();
    const VxField* field = query ? query->FindField(ProjectField) : nullptr;
    return field ? field->Size() : 0;
}

// Adds a sibling of the selected node. With A\B selected and "C" typed, the parent path is "A\"
// and the stored entry "A\C". The extra first node is accepted as selection here, since it has no
// parent and the new entry then lands on the top level.
void ProjectNavigatorController::newProjectEntry() {
    QTreeWidgetItem* selected = SelectedProjectNode();
    TextRequest request{QStringLiteral("Hinzufügen"), QStringLiteral("Neues Projekt"), QString()};
    if (!userInterface().askForText(request))
        return;
    const QString parentPath = GetPickListParentPath(selected);
    // Checked before a node is made, so a refused text leaves the tree unchanged.
    if (!ValidatePickListItem(parentPath, request.text, projectEntryMaxLength()))
        return;
    QTreeWidgetItem* parent = selected ? selected->parent() : nullptr;
    // The constructor appends the node to its parent, which owns it from then on; no pointer is
    // kept.
    if (parent)
        new QTreeWidgetItem(parent, QStringList{request.text});
    else
        new QTreeWidgetItem(m_navigator, QStringList{request.text});
    storeAndSelectProject(parentPath + request.text);
}

void ProjectNavigatorController::newProjectSubEntry() {
    // Asked again although the menu disables the command without a project: the extra first node
    // must not get children.
    QTreeWidgetItem* selected = selectedProjectEntry();
    if (!selected)
        return;
    TextRequest request{QStringLiteral("Hinzufügen"), QStringLiteral("Neuer Unterprojekt"),
                        QString()};
    if (!userInterface().askForText(request))
        return;
    // With B selected under A, this is "A\" + "B" + "\", so the text "C" becomes the entry
    // "A\B\C".
    const QString parentPath = GetPickListParentPath(selected) + selected->text(0) + u'\\';
    if (!ValidatePickListItem(parentPath, request.text, projectEntryMaxLength()))
        return;
    new QTreeWidgetItem(selected, QStringList{request.text});
    storeAndSelectProject(parentPath + request.text);
}

// Works in a fixed order: check the text, rename in the archive, change the node, store the pick
// list, select the result. Each check returns before anything has been changed.
void ProjectNavigatorController::renameProjectEntry() {
    QTreeWidgetItem* selected = selectedProjectEntry();
    if (!selected)
        return;
    const QString oldText = selected->text(0);
    TextRequest request{QStringLiteral("Bestehendes Projekt umbenennen"),
                        QStringLiteral("Neuer Projektname:"), oldText};
    // The same text again ends the command without touching the archive or the list.
    if (!userInterface().askForText(request) || request.text == oldText)
        return;
    // A blank name would take the project from its documents and those of
    // its sub-projects.
    if (request.text.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Der Eintrag darf nicht leer sein."), mtError, mbOK);
        return;
    }
    const QString parentPath = GetPickListParentPath(selected);
    if (!ValidatePickListItem(parentPath, request.text, projectEntryMaxLength()))
        return;
    // The documents first: a rename the archive refuses (a sub-project's path
    // too long) leaves the entry as it was.
    try {
        // Both arguments are full paths: renaming B under A to C passes "A\B" and "A\C".
        m_session.Archive().RenameProject(parentPath + oldText, parentPath + request.text);
    } catch (const EAbort&) {
        return; // refused and reported already
    } catch (const Exception& error) {
        ReportError(error.message());
        return;
    }
    // Paths are put together from the node texts, so the sub-projects below this node move to the
    // new path with this one change.
    selected->setText(0, request.text);
    // By now the documents carry the new name. A failure to store the list is therefore reported
    // but not undone, and the node keeps the new text.
    try {
        SavePrjNavItems();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
    // Selected by path, since storing can rebuild the tree through UpdatePickListControls and free
    // the node that was renamed. The old pointer must not be used after SavePrjNavItems.
    m_navigator->SelectOriItem(parentPath + request.text, false);
}

void ProjectNavigatorController::deleteProjectEntry() {
    QTreeWidgetItem* selected = selectedProjectEntry();
    if (!selected)
        return;
    // Anything but a clear yes, closing the box included, keeps the entry.
    if (MessageDlg(QStringLiteral("Soll der markierte Eintrag \"") + selected->text(0) +
                       QStringLiteral("\" gelöscht werden?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    // Deleting the item takes it out of the tree together with its children, so the sub-projects
    // leave the pick list as well. The pointer is invalid from here on.
    delete selected;
    // The entry of the node the tree selected in its place, taken before the
    // tree is built again.
    QTreeWidgetItem* next = SelectedProjectNode();
    // Kept as text because the nodes do not survive a rebuild. No node, or the extra first node,
    // gives an empty entry, which storeAndSelectProject turns into the first node.
    const QString nextEntry = next && !isNavigatorFirstNode(next)
                                  ? GetPickListParentPath(next) + next->text(0)
                                  : QString();
    storeAndSelectProject(nextEntry);
}

// Stores the edited tree; the rebuilt tree then shows Entry selected (the
// first node for an empty Entry).
void ProjectNavigatorController::storeAndSelectProject(const QString& Entry) {
    // A failed store does not end the method: the selection below is still set on whatever tree is
    // now shown.
    try {
        SavePrjNavItems();
    } catch (const EAbort&) {
        // Refused and reported already.
    } catch (const Exception& error) {
        ReportError(error.message());
    }
    if (!Entry.isEmpty() && m_navigator->SelectOriItem(Entry, false))
        return;
    // Reached with a filled Entry only when the tree does not hold it; the selection then stays as
    // the rebuild left it.
    if (Entry.isEmpty() && m_navigator->topLevelItemCount() > 0)
        m_navigator->setCurrentItem(m_navigator->topLevelItem(0), 0,
                                    QItemSelectionModel::ClearAndSelect);
}

// ---- The navigator and the pick list of PROJECT

void ProjectNavigatorController::SavePrjNavItems() {
    const TVxDBFields* fields = m_session.Archive().DBFields();
    // A missing definition ends the method before the tree is read, so the edit stays in the tree
    // but is not stored.
    TVxDBField* field = fields ? fields->FindField(ProjectField) : nullptr;
    if (!field) {
        WriteErrorLog(QStringLiteral("VxDBField PROJECT not found"));
        return;
    }
    // The tree leaves its extra first node out of its items.
    m_navigator->CreateOriItemsFromTree();
    // Takes the list that CreateOriItemsFromTree has just written; without that call the field
    // would get the list from before the edit.
    field->PickItems = m_navigator->OriItems;
    // If this throws, the hook below is skipped and the other controls are not told of the new
    // list.
    field->SavePickItems();
    if (UpdatePickListControls)
        UpdatePickListControls(*field);
}

// Runs when an archive opens and, through UpdatePickListControls, after each successful store. It
// replaces all nodes, so node pointers held by callers do not outlast it.
void ProjectNavigatorController::LoadPrjNavItems() {
    const TVxDBFields* fields = m_session.Archive().DBFields();
    const TVxDBField* field = fields ? fields->FindField(ProjectField) : nullptr;
    // Read first, as a path: the rebuild discards the selected node.
    const QString selected = m_navigator->GetSelectedOriItem();
    {
        // Building the tree is no choice of the user: no search runs.
        const QSignalBlocker detached(m_navigator);
        // Without the definition no projects of an archive opened before stay.
        m_navigator->OriItems = field ? field->PickItems : QStringList();
        // An abort goes on to the caller. Other errors are reported, and the method continues with
        // the nodes built so far.
        try {
            m_navigator->BuildTree();
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& error) {
            ReportError(QStringLiteral("Fehler beim Einlesen des Projektnavigatots:\r") +
                        error.message());
        }
    }
    // The blocked signals include itemSelectionChanged, so the menu commands are brought up to
    // date by hand.
    updateProjectMenuItems();
    if (selected.isEmpty())
        return;
    // The index serves as a node position below, which works because the list has one line per
    // node in display order. An entry no longer in the list is not restored.
    const qsizetype position = m_navigator->OriItems.indexOf(selected);
    if (position < 0)
        return;
    // The extra first node occupies position 0 and moves the projects down by one. In the list A,
    // A\B, C the entry A\B has index 1; with the extra node it is at position 2.
    const int shift = m_navigator->FirstNodeType() == vxtvfnNormal ? 0 : 1;
    if (QTreeWidgetItem* node = nodeAtPosition(*m_navigator, int(position) + shift)) {
        // Outside the blocked scope, so this selection is signalled as usual.
        m_navigator->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // The tree stopped early at a faulty line.
    m_navigator->clearSelection();
    m_navigator->setCurrentItem(nullptr);
    WriteErrorLog(QStringLiteral("FormMain.LoadPrjNavItems: Selected := nil"));
}

// Without a configuration the tree keeps its present settings.
void ProjectNavigatorController::ApplyProjectNavigatorOptions() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    // Written into the program's configuration object itself, so other readers of AllowAllProjects
    // see it as well.
    if (!config->PrjPreselect)
        config->AllowAllProjects = true;
    // vxtvfnEmptyItem results only when PrjPreselect is on and AllowAllProjects is off; the other
    // combinations give vxtvfnAllItems.
    m_navigator->SetFirstNodeType(
        !config->PrjPreselect || config->AllowAllProjects ? vxtvfnAllItems : vxtvfnEmptyItem);
    m_navigator->SetOperatorOR(config->SearchOperatorOR);
}

// The navigator is named after the caption of the field PROJECT.
void ProjectNavigatorController::setNavigatorCaptions() {
    const TVxDBFields* fields = m_session.Archive().DBFields();
    const QString caption =
        fields ? fields->GetFieldCaption(ProjectField) : QStringLiteral("Projekt");
    // The default caption has wordings of its own. Another one, say "Kunde", gives "
    // Kunde-Navigator", "[alle]" and "[ohne Kunde]".
    if (caption == u"Projekt") {
        m_label->setText(QStringLiteral("  Projektnavigator"));
        m_navigator->SetFirstNodeTextAll(QStringLiteral("[alle Projekte]"));
        m_navigator->SetFirstNodeTextEmpty(QStringLiteral("[ohne Projekt]"));
    } else {
        m_label->setText(QStringLiteral("  ") + caption + QStringLiteral("-Navigator"));
        m_navigator->SetFirstNodeTextAll(QStringLiteral("[alle]"));
        m_navigator->SetFirstNodeTextEmpty(QStringLiteral("[ohne ") + caption + QLatin1Char(']'));
    }
}

// ---- Projects

QString ProjectNavigatorController::ProjectPathOf(const QTreeWidgetItem* Node) const {
    if (!Node || isNavigatorFirstNode(Node))
        return {};
    return GetPickListParentPath(Node) + Node->text(0);
}

QString ProjectNavigatorController::SelectedProjectPath() const {
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    // With the navigator hidden and PrjPreselect off, a selection left in the tree does not count.
    if (!NavigatorShown() && !config->PrjPreselect)
        return {};
    return ProjectPathOf(selectedProjectEntry());
}

// ---- Showing the navigator and the quick choice

void ProjectNavigatorController::showProjectNavigator(bool Visible) {
    m_panel->setVisible(Visible);
    QSplitter* splitter = splitterOf(m_panel);
    // Before the panel is in a splitter there is nothing to share out.
    if (Visible && splitter) {
        const int minimum = m_panel->minimumWidth();
        const QList<int> sizes = splitter->sizes();
        // The panel is taken to be the first of two panes. Sizes of 0 and 800 become 30 and 770,
        // keeping the total; the max stops the second from going negative when the total is below
        // the minimum.
        if (sizes.size() == 2 && sizes[0] < minimum)
            splitter->setSizes({minimum, std::max(0, sizes[0] + sizes[1] - minimum)});
    }
    // Set at once, so that NavigatorShown answers correctly before the next update of the actions.
    m_actions.SetActionChecked(QStringLiteral("ActViewShowProjectNav"), Visible);
}

void ProjectNavigatorController::showArchiveQuickChoice(bool Visible) {
    m_quickChoice->ShowArchiveQuickChoice(Visible);
    m_actions.SetActionChecked(QStringLiteral("ActViewShowDbCombo"), Visible);
}

void ProjectNavigatorController::FormResize() {
    QSplitter* splitter = splitterOf(m_panel);
    // A hidden panel is left alone; otherwise a resize would reserve room for something not shown.
    if (!splitter || m_panel->isHidden() || m_panel->width() >= PanelMinimumWidth)
        return;
    const QList<int> sizes = splitter->sizes();
    // Takes the missing width from the other pane: 12 and 488 become 30 and 470.
    if (sizes.size() == 2)
        splitter->setSizes(
            {PanelMinimumWidth, std::max(0, sizes[0] + sizes[1] - PanelMinimumWidth)});
}

// ---- The session

void ProjectNavigatorController::ArchiveConnected() {
    // The quick choice works with bare file names, so the folder is cut off after the path has
    // been brought into native form.
    m_quickChoice->SelectArchiveInQuickChoice(
        fileNamePart(toNativePath(m_session.Archive().DatabaseName())));
}

void ProjectNavigatorController::ArchiveOpened() {
    // The captions come first, so that the texts of the extra first node are set when
    // LoadPrjNavItems builds the tree.
    setNavigatorCaptions();
    LoadPrjNavItems();
}
