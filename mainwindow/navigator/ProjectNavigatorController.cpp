// The project navigator's menu, which edits the pick list of PROJECT in
// place, the view switches of the navigator and the archive quick choice.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/VxDBFields.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/PickListEditing.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/ui/EventHook.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidgetItemIterator>

namespace {

const QString ProjectField = QStringLiteral("PROJECT");
const QString OtherArchiveEntry = QStringLiteral("(andere...)");
constexpr int NavigatorHelpTopic = 1510;
constexpr int OpenLockedHelpContext = 16100;

// The node at a position counted over all nodes in display order.
QTreeWidgetItem* nodeAtPosition(QTreeWidget& tree, int position) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (position-- == 0)
            return *it;
    return nullptr;
}

// The keys that open a combo box's list.
bool opensPopup(const QKeyEvent& event) {
    return event.key() == Qt::Key_F4 ||
           ((event.key() == Qt::Key_Down || event.key() == Qt::Key_Up) &&
            event.modifiers().testFlag(Qt::AltModifier)) ||
           event.key() == Qt::Key_Space;
}

} // namespace

void TFormVxMain::createProjectNavActions() {
    TMainActionList& actions = *m_actions;
    QMenu* view = Menu(QStringLiteral("&Ansicht"));

    QAction* showNav =
        actions.Add(QStringLiteral("ActViewShowProjectNav"), QStringLiteral("Projekt&navigator"),
                    [this](QObject*) { showProjectNavigator(m_panelProjectNav->isHidden()); });
    showNav->setCheckable(true);
    view->addAction(showNav);
    QAction* showCombo =
        actions.Add(QStringLiteral("ActViewShowDbCombo"), QStringLiteral("&Archiv-Schnellzugriff"),
                    [this](QObject*) { showArchiveQuickChoice(m_panelCmbxDBSelect->isHidden()); });
    showCombo->setCheckable(true);
    view->addAction(showCombo);
    // The ticks follow the panels, whoever showed or hid them.
    actions.SetUpdateRule(QStringLiteral("ActViewShowProjectNav"), [this] {
        SetActionChecked(QStringLiteral("ActViewShowProjectNav"), !m_panelProjectNav->isHidden());
        return true;
    });
    actions.SetUpdateRule(QStringLiteral("ActViewShowDbCombo"), [this] {
        const bool enabled = !isActionHidden(QStringLiteral("ActFileDbOpen"));
        if (!enabled)
            m_panelCmbxDBSelect->hide();
        SetActionChecked(QStringLiteral("ActViewShowDbCombo"), !m_panelCmbxDBSelect->isHidden());
        return enabled;
    });

    m_panelCmbxDBSelect = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    m_quickChoice = findChild<QComboBox*>(QStringLiteral("CmBxDBSelect"));
    m_quickChoice->installEventFilter(new EventHook(
        m_quickChoice, [this](QObject*, QEvent* event) { return quickChoiceEvent(event); }));
    connect(m_quickChoice, &QComboBox::activated, this, [this] { quickChoiceChanged(); });

    createPopupPrjNav();
}

void TFormVxMain::createPopupPrjNav() {
    m_popupPrjNav = new QMenu(this);
    m_popupPrjNav->setObjectName(QStringLiteral("PopupPrjNav"));
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             void (TFormVxMain::*handler)()) {
        QAction* action = menu->addAction(caption, this, handler);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    if (QAction* search = Action(QStringLiteral("ActSearchExecute")))
        m_popupPrjNav->addAction(search);
    item(m_popupPrjNav, "PopupPrjNavExpand", QStringLiteral("&Knoten öffnen"),
         &TFormVxMain::expandProjectNodes);
    item(m_popupPrjNav, "PopupPrjNavCollapse", QStringLiteral("Knoten &schließen"),
         &TFormVxMain::collapseProjectNodes);
    m_popupPrjNav->addAction(Action(QStringLiteral("ActViewShowDbCombo")));
    m_popupPrjNav->addSeparator();

    QMenu* projects = m_popupPrjNav->addMenu(QStringLiteral("&Projekte"));
    projects->setObjectName(QStringLiteral("PopupPrjNavProjects"));
    item(projects, "PopupPrjNavNewItem", QStringLiteral("&Neuer Eintrag..."),
         &TFormVxMain::newProjectEntry);
    item(projects, "PopupPrjNavNewChildItem", QStringLiteral("Neuer &Untereintrag..."),
         &TFormVxMain::newProjectSubEntry);
    item(projects, "PopupPrjNavEditItem", QStringLiteral("Än&dern..."),
         &TFormVxMain::renameProjectEntry);
    item(projects, "PopupPrjNavDeleteItem", QStringLiteral("&Löschen..."),
         &TFormVxMain::deleteProjectEntry);
    // The pick-list editor is entered by other work, perhaps after this menu
    // was made: it joins the menu when the menu opens.
    connect(projects, &QMenu::aboutToShow, this, [this, projects] {
        QAction* choiceLists = Action(QStringLiteral("ActOptionsChoiceLists"));
        if (choiceLists && !projects->actions().contains(choiceLists)) {
            projects->addSeparator();
            projects->addAction(choiceLists);
        }
    });
    m_popupPrjNav->addSeparator();
    m_popupPrjNav
        ->addAction(QStringLiteral("Direkt&hilfe"), this, [] { ShowHelpTopic(NavigatorHelpTopic); })
        ->setObjectName(QStringLiteral("PopupPrjNavHelp"));

    m_projectNavigator->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        m_projectNavigator, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            if (QTreeWidgetItem* node = m_projectNavigator->itemAt(pos))
                m_projectNavigator->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
            m_popupPrjNav->popup(m_projectNavigator->viewport()->mapToGlobal(pos));
        });
    // The entry commands follow the selection, so that they are right
    // whenever the menu opens.
    connect(m_projectNavigator, &QTreeWidget::itemSelectionChanged, this,
            &TFormVxMain::updateProjectMenuItems);
    updateProjectMenuItems();
}

// ---- The navigator's menu

bool TFormVxMain::isNavigatorFirstNode(const QTreeWidgetItem* Node) const {
    return m_projectNavigator->FirstNodeType() != vxtvfnNormal &&
           Node == m_projectNavigator->topLevelItem(0);
}

QTreeWidgetItem* TFormVxMain::selectedProjectNode() const {
    const QList<QTreeWidgetItem*> selected = m_projectNavigator->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    QTreeWidgetItem* current = m_projectNavigator->currentItem();
    return selected.contains(current) ? current : selected.first();
}

// A project node: one selected that is not the first node.
QTreeWidgetItem* TFormVxMain::selectedProjectEntry() const {
    QTreeWidgetItem* node = selectedProjectNode();
    return node && !isNavigatorFirstNode(node) ? node : nullptr;
}

void TFormVxMain::updateProjectMenuItems() {
    const bool entry = selectedProjectEntry() != nullptr;
    for (const char* name :
         {"PopupPrjNavNewChildItem", "PopupPrjNavEditItem", "PopupPrjNavDeleteItem"})
        if (auto* action = m_popupPrjNav->findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(entry);
}

void TFormVxMain::expandProjectNodes() {
    m_projectNavigator->expandAll();
}

void TFormVxMain::collapseProjectNodes() {
    m_projectNavigator->collapseAll();
}

// The size of the document query's PROJECT field; 0 when it cannot be read.
int TFormVxMain::projectEntryMaxLength() const {
    VxDataSet* query = m_dm.DocArchive()->QueryDoc();
    const VxField* field = query ? query->FindField(ProjectField) : nullptr;
    return field ? field->Size() : 0;
}

void TFormVxMain::newProjectEntry() {
    QTreeWidgetItem* selected = selectedProjectNode();
    TextRequest request{QStringLiteral("Hinzufügen"), QStringLiteral("Neues Projekt"), QString()};
    if (!userInterface().askForText(request))
        return;
    const QString parentPath = GetPickListParentPath(selected);
    if (!ValidatePickListItem(parentPath, request.text, projectEntryMaxLength()))
        return;
    QTreeWidgetItem* parent = selected ? selected->parent() : nullptr;
    if (parent)
        new QTreeWidgetItem(parent, QStringList{request.text});
    else
        new QTreeWidgetItem(m_projectNavigator, QStringList{request.text});
    storeAndSelectProject(parentPath + request.text);
}

void TFormVxMain::newProjectSubEntry() {
    QTreeWidgetItem* selected = selectedProjectEntry();
    if (!selected)
        return;
    TextRequest request{QStringLiteral("Hinzufügen"), QStringLiteral("Neuer Unterprojekt"),
                        QString()};
    if (!userInterface().askForText(request))
        return;
    const QString parentPath = GetPickListParentPath(selected) + selected->text(0) + u'\\';
    if (!ValidatePickListItem(parentPath, request.text, projectEntryMaxLength()))
        return;
    new QTreeWidgetItem(selected, QStringList{request.text});
    storeAndSelectProject(parentPath + request.text);
}

void TFormVxMain::renameProjectEntry() {
    QTreeWidgetItem* selected = selectedProjectEntry();
    if (!selected)
        return;
    const QString oldText = selected->text(0);
    TextRequest request{QStringLiteral("Bestehendes Projekt umbenennen"),
                        QStringLiteral("Neuer Projektname:"), oldText};
    if (!userInterface().askForText(request) || request.text == oldText)
        return;
    const QString parentPath = GetPickListParentPath(selected);
    if (!ValidatePickListItem(parentPath, request.text, projectEntryMaxLength()))
        return;
    selected->setText(0, request.text);
    try {
        SavePrjNavItems();
        m_dm.DocArchive()->RenameProject(parentPath + oldText, parentPath + request.text);
    } catch (const EAbort&) {
        // Refused and reported already.
    } catch (const Exception& error) {
        ReportError(error.message());
    }
    m_projectNavigator->SelectOriItem(parentPath + request.text, false);
}

void TFormVxMain::deleteProjectEntry() {
    QTreeWidgetItem* selected = selectedProjectEntry();
    if (!selected)
        return;
    if (MessageDlg(QStringLiteral("Soll der markierte Eintrag \"") + selected->text(0) +
                       QStringLiteral("\" gelöscht werden?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    delete selected;
    // The entry of the node the tree selected in its place, taken before the
    // tree is built again.
    QTreeWidgetItem* next = selectedProjectNode();
    const QString nextEntry = next && !isNavigatorFirstNode(next)
                                  ? GetPickListParentPath(next) + next->text(0)
                                  : QString();
    storeAndSelectProject(nextEntry);
}

// Stores the edited tree; the rebuilt tree then shows Entry selected (the
// first node for an empty Entry).
void TFormVxMain::storeAndSelectProject(const QString& Entry) {
    try {
        SavePrjNavItems();
    } catch (const EAbort&) {
        // Refused and reported already.
    } catch (const Exception& error) {
        ReportError(error.message());
    }
    if (!Entry.isEmpty() && m_projectNavigator->SelectOriItem(Entry, false))
        return;
    if (Entry.isEmpty() && m_projectNavigator->topLevelItemCount() > 0)
        m_projectNavigator->setCurrentItem(m_projectNavigator->topLevelItem(0), 0,
                                           QItemSelectionModel::ClearAndSelect);
}

// ---- The navigator and the pick list of PROJECT

void TFormVxMain::SavePrjNavItems() {
    const TVxDBFields* fields = m_dm.DocArchive()->DBFields();
    TVxDBField* field = fields ? fields->FindField(ProjectField) : nullptr;
    if (!field) {
        WriteErrorLog(QStringLiteral("VxDBField PROJECT not found"));
        return;
    }
    // The tree leaves its extra first node out of its items.
    m_projectNavigator->CreateOriItemsFromTree();
    field->PickItems = m_projectNavigator->OriItems;
    field->SavePickItems();
    UpdatePickListControls(*field);
}

void TFormVxMain::LoadPrjNavItems() {
    const TVxDBFields* fields = m_dm.DocArchive()->DBFields();
    const TVxDBField* field = fields ? fields->FindField(ProjectField) : nullptr;
    const QString selected = m_projectNavigator->GetSelectedOriItem();
    {
        // Building the tree is no choice of the user: no search runs.
        const QSignalBlocker detached(m_projectNavigator);
        // Without the definition no projects of an archive opened before stay.
        m_projectNavigator->OriItems = field ? field->PickItems : QStringList();
        try {
            m_projectNavigator->BuildTree();
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& error) {
            ReportError(QStringLiteral("Fehler beim Einlesen des Projektnavigatots:\r") +
                        error.message());
        }
    }
    updateProjectMenuItems();
    if (selected.isEmpty())
        return;
    const qsizetype position = m_projectNavigator->OriItems.indexOf(selected);
    if (position < 0)
        return;
    const int shift = m_projectNavigator->FirstNodeType() == vxtvfnNormal ? 0 : 1;
    if (QTreeWidgetItem* node = nodeAtPosition(*m_projectNavigator, int(position) + shift)) {
        m_projectNavigator->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // The tree stopped early at a faulty line.
    m_projectNavigator->clearSelection();
    m_projectNavigator->setCurrentItem(nullptr);
    WriteErrorLog(QStringLiteral("FormMain.LoadPrjNavItems: Selected := nil"));
}

// ---- Showing the navigator and the quick choice

void TFormVxMain::showProjectNavigator(bool Visible) {
    m_panelProjectNav->setVisible(Visible);
    if (Visible) {
        const int minimum = m_panelProjectNav->minimumWidth();
        const QList<int> sizes = m_splitterProjectNav->sizes();
        if (sizes.size() == 2 && sizes[0] < minimum)
            m_splitterProjectNav->setSizes({minimum, std::max(0, sizes[0] + sizes[1] - minimum)});
    }
    SetActionChecked(QStringLiteral("ActViewShowProjectNav"), Visible);
}

void TFormVxMain::showArchiveQuickChoice(bool Visible) {
    m_panelCmbxDBSelect->setVisible(Visible);
    SetActionChecked(QStringLiteral("ActViewShowDbCombo"), Visible);
    if (Visible && m_dm.DocArchive()->IsConnected())
        SelectArchiveInQuickChoice(m_dm.DocArchive()->DatabaseName());
}

// ---- The archive quick choice

// The list is read again each time it opens, so that archives added to the
// archive folder meanwhile show; the press or key that opens it reaches this
// filter before the box, so the items are in place when the list shows.
bool TFormVxMain::quickChoiceEvent(QEvent* Event) {
    const bool opens =
        (Event->type() == QEvent::MouseButtonPress &&
         static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) ||
        (Event->type() == QEvent::KeyPress && opensPopup(*static_cast<QKeyEvent*>(Event)));
    if (opens)
        FillArchiveQuickChoice();
    return false;
}

void TFormVxMain::FillArchiveQuickChoice() {
    const QString shown = m_quickChoice->currentText();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (config && config->DropDownCount > 0)
        m_quickChoice->setMaxVisibleItems(config->DropDownCount);
    const QDir folder(toNativePath(ArchiveFolder()));
    QStringList entries;
    for (const char* pattern : {"*.vxp", "*.vxcs"})
        entries << folder.entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name);
    entries << OtherArchiveEntry;
    const QSignalBlocker quiet(m_quickChoice);
    m_quickChoice->clear();
    m_quickChoice->addItems(entries);
    if (!shown.isEmpty() && shown != OtherArchiveEntry)
        SelectArchiveInQuickChoice(shown);
}

void TFormVxMain::SelectArchiveInQuickChoice(const QString& FileName) {
    if (!m_quickChoice->isVisibleTo(this) || FileName.isEmpty())
        return;
    const QString name = fileNamePart(toNativePath(FileName));
    const QSignalBlocker quiet(m_quickChoice);
    if (m_quickChoice->findText(name) < 0)
        m_quickChoice->addItem(name);
    m_quickChoice->setCurrentIndex(m_quickChoice->findText(name));
}

void TFormVxMain::quickChoiceChanged() {
    TVxArchive& archive = *m_dm.DocArchive();
    const QString current = archive.DatabaseName();
    if (isActionHidden(QStringLiteral("ActFileDbOpen"))) {
        MessageDlg(QStringLiteral("\"Datenbank öffnen\" wurde vom Administrator gesperrt."),
                   mtWarning, TMsgDlgButtons(mbOK) | mbHelp, OpenLockedHelpContext);
        // The box goes on showing the open archive.
        SelectArchiveInQuickChoice(current);
        return;
    }
    const QString typesName = m_dm.ApplDatabase()->DatabaseName();
    try {
        archive.QueryDocBrowseMode(pcmPost);
    } catch (const Exception& error) {
        ReportError(error.message());
        SelectArchiveInQuickChoice(current);
        return;
    }
    const QString entry = m_quickChoice->currentText();
    if (archive.FtiThreadRunning()) {
        ShowFtiUpdateRunning();
        SelectArchiveInQuickChoice(current);
    } else if (entry == OtherArchiveEntry) {
        openOtherArchive();
        if (m_quickChoice->currentText() == OtherArchiveEntry)
            SelectArchiveInQuickChoice(archive.DatabaseName());
    } else {
        openArchiveOfQuickChoice(toNativePath(ArchiveFolder()) + entry);
    }
    if (m_dm.ApplDatabase()->DatabaseName() != typesName)
        ReloadTypeImages();
}

// The archive file dialog: the action's once it is entered, else the same
// choice through the file picker.
void TFormVxMain::openOtherArchive() {
    if (Action(QStringLiteral("ActFileDbOpen"))) {
        ExecuteAction(QStringLiteral("ActFileDbOpen"), ActionSource::Menu);
        return;
    }
    FileRequest request;
    request.mode = FileRequest::OpenFile;
    request.caption = QStringLiteral("Datenbank öffnen");
    request.directory = toNativePath(ArchiveFolder());
    request.filter = QStringLiteral("Dokumentarchive (*.vxp *.vxcs)");
    const QStringList chosen = userInterface().askForFiles(request);
    if (!chosen.isEmpty())
        openArchiveOfQuickChoice(chosen.first());
}

void TFormVxMain::openArchiveOfQuickChoice(const QString& FileName) {
    try {
        OpenDocumentDatabase(FileName);
    } catch (const EAbort&) {
        // Refused and reported already.
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datenbank konnte nicht geöffnet werden:\r") + error.message());
    }
    if (m_dm.DocArchive()->IsConnected())
        return;
    if (Action(QStringLiteral("ActFileDbClose")))
        ExecuteAction(QStringLiteral("ActFileDbClose"), ActionSource::Name);
    else
        CloseDocumentDatabase();
}

QString TFormVxMain::projectPathOf(const QTreeWidgetItem* Node) const {
    if (!Node || isNavigatorFirstNode(Node))
        return {};
    return GetPickListParentPath(Node) + Node->text(0);
}

QString TFormVxMain::SelectedProjectPath() const {
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    if (!IsActionChecked(QStringLiteral("ActViewShowProjectNav")) && !config->PrjPreselect)
        return {};
    return projectPathOf(selectedProjectEntry());
}
