// The machinery around the main window's actions: the update rules that
// enable them from the state of the archive, the type database and the grid
// selection; the rules of admin.ini [ProtectedActions] that hide actions and
// block hidden ones; the gate every run passes; settings applied after the
// options dialog.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainActionList.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusPresenter.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

// ---- The registry

TMainActionList& TFormVxMain::MainActionList() const {
    return *m_actions;
}

QAction* TFormVxMain::Action(const QString& Name) const {
    return m_registry->Action(Name);
}

bool TFormVxMain::ExecuteAction(const QString& Name, ActionSource Source) {
    return m_registry->ExecuteAction(Name, Source);
}

bool TFormVxMain::ExecuteMainAction(const QString& Name) {
    return m_registry->ExecuteMainAction(Name);
}

void TFormVxMain::SetActionChecked(const QString& ActionName, bool Checked) {
    m_registry->SetActionChecked(ActionName, Checked);
}

bool TFormVxMain::IsActionChecked(const QString& ActionName) const {
    return m_registry->IsActionChecked(ActionName);
}

void TFormVxMain::SetActionVisible(const QString& ActionName, bool Visible) {
    m_registry->SetActionVisible(ActionName, Visible);
}

bool TFormVxMain::IsActionVisible(const QString& ActionName) const {
    return m_registry->IsActionVisible(ActionName);
}

bool TFormVxMain::IsActionEnabled(const QString& ActionName) const {
    return m_registry->IsActionEnabled(ActionName);
}

void TFormVxMain::setActionEnabled(const QString& ActionName, bool Enabled) {
    m_registry->SetActionEnabled(ActionName, Enabled);
}

QMenu* TFormVxMain::Menu(const QString& Caption) const {
    return m_menus->Menu(Caption);
}

void TFormVxMain::setMenuShown(const QString& Caption, bool Visible) {
    m_menus->SetMenuShown(Caption, Visible);
}

void TFormVxMain::UpdateActions() {
    m_registry->UpdateActions();
}

// The documents meant: a selected group stands for all of its documents.
QList<int> TFormVxMain::selectedDocIDs() const {
    return m_documentGrid->DocIDs();
}

void TFormVxMain::selectFocusedRow() {
    m_documentGrid->SelectFocusedRow();
}

bool TFormVxMain::HasSelectedDocuments() const {
    return m_documentGrid->HasSelectedDocuments();
}

bool TFormVxMain::AllSelectedSameValue(const QString& FieldName) const {
    return m_documentGrid->AllSelectedSameValue(FieldName);
}

// ---- [ProtectedActions]

bool TFormVxMain::IsActionProtected(const QString& ActionName) {
    return m_registry->IsActionProtected(ActionName);
}

void TFormVxMain::ApplyActionProtection(const QString& ActionName) {
    m_registry->ApplyActionProtection(ActionName);
}

void TFormVxMain::UpdateActionVisibility() {
    m_registry->UpdateActionVisibility();
}

// What follows the actions' visibility here: the menu items that mirror
// hidden actions (the administrator level and the bars follow on their own).
void TFormVxMain::followActionVisibility() {
    if (QAction* hideColumn = findChild<QAction*>(QStringLiteral("PopupDBGridHeaderHideColumn")))
        hideColumn->setVisible(!isActionHidden(QStringLiteral("ActViewGridColCustomiz")));
}

bool TFormVxMain::isActionHidden(const QString& ActionName) const {
    return m_registry->IsActionHidden(ActionName);
}

void TFormVxMain::MainActionListExecute(QAction& Action, bool& Handled) {
    m_registry->MainActionListExecute(Action, Handled);
}

// ---- Settings

void TFormVxMain::ApplySettings() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    UpdateActionVisibility();
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyBarManagerSettings(window);
    LoadMainComponentSettings();
    UpdateCaption();
    ApplyLoadAllRecords();
    if (!config)
        return;
    m_searchPanel->ShowFullTextField(config->CreateMode != 0);
    m_status->SetTypeIconShown(config->ShowIcon);
    m_dm.Capture().DirWatchStop(0);
    if (config->Watch)
        m_dm.Capture().DirWatchStart();
}

bool TFormVxMain::ActDocNewUpdate() const {
    return m_session->ActDocNewUpdate();
}
