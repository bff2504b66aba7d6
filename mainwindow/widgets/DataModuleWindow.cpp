#include "mainwindow/widgets/DataModuleWindow.h"

#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/ToDoController.h"
#include "mainwindow/widgets/FormVxMain.h"

// Calls the window's method of the same name, not this one again: the call goes through m_window.
void DataModuleWindow::CurrentDocChanged() {
    m_window.CurrentDocChanged();
}

void DataModuleWindow::ShowStatusText(const QString& Text) {
    m_window.Status().ShowStatusText(Text);
}

QString DataModuleWindow::CurrentHint() const {
    return m_window.Status().CurrentHint();
}

void DataModuleWindow::SetWaitCursor(bool Wait) {
    m_window.Status().SetWaitCursor(Wait);
}

void DataModuleWindow::UpdateDocCount() {
    m_window.Status().UpdateDocCount();
}

void DataModuleWindow::UpdateCaption() {
    m_window.UpdateCaption();
}

// Field is handed on by reference, so the window works on the caller's own field object.
void DataModuleWindow::UpdatePickListControls(TVxDBField& Field) {
    m_window.UpdatePickListControls(Field);
}

void DataModuleWindow::ShowFtiProgress(int Max, int Pos) {
    m_window.Status().ShowFtiProgress(Max, Pos);
}

bool DataModuleWindow::IsActionProtected(const QString& ActionName) {
    return m_window.Actions().IsActionProtected(ActionName);
}

void DataModuleWindow::ApplyActionProtection(const QString& ActionName) {
    m_window.Actions().ApplyActionProtection(ActionName);
}

// The receiver's method has another name, ShowDatabaseHint(), so a search for ShowHintPopup alone
// does not lead to it.
void DataModuleWindow::ShowHintPopup(const QString& Text) {
    m_window.Status().ShowDatabaseHint(Text);
}

void DataModuleWindow::SetActionChecked(const QString& ActionName, bool Checked) {
    m_window.Actions().SetActionChecked(ActionName, Checked);
}

bool DataModuleWindow::IsActionChecked(const QString& ActionName) const {
    return m_window.Actions().IsActionChecked(ActionName);
}

void DataModuleWindow::SetActionVisible(const QString& ActionName, bool Visible) {
    m_window.Actions().SetActionVisible(ActionName, Visible);
}

void DataModuleWindow::ReloadTypeImages() {
    m_window.DocumentGrid().ReloadTypeImages();
}

void DataModuleWindow::UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                                            const QStringList& Priorities,
                                            const QStringList& Users) {
    m_window.ToDo().UpdateToDoComboBoxes(Types, Names, Priorities, Users);
}

// Both references pass straight through; nothing here keeps the data set or the archive once the
// call returns.
void DataModuleWindow::ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) {
    m_window.ToDo().ShowTodoPopup(DueTodos, Archive);
}
