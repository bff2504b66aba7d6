#include "mainwindow/todo/FormToDo.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "mainwindow/datamodule/DModul.h"

#include <QShowEvent>

const QString TFormToDo::GridLayoutName = QStringLiteral("FormTodo.DBGridTodo");
const QString TFormToDo::EditingHint = QStringLiteral("Tätigkeiten bearbeiten");

TFormToDo::TFormToDo(TDModul& DataModule, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("FormToDo"));
    setWindowTitle(QStringLiteral("Aufgaben"));
}

TFormToDo::~TFormToDo() = default;

// Provisional: the filters until the window's actions exist.
void TFormToDo::ApplyFilter() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!TodoIDList.isEmpty())
        archive.SelectTodosByID(TodoIDList);
    else
        archive.SelectTodos(true, false, program().UserName);
}

void TFormToDo::UpdateComboBoxes(const QStringList&, const QStringList&, const QStringList&,
                                 const QStringList&) {}
QAction* TFormToDo::Action(const QString&) const {
    return nullptr;
}
bool TFormToDo::ExecuteAction(const QString&) {
    return false;
}
void TFormToDo::UpdateActions() {}
QList<int> TFormToDo::SelectedQueryRows() const {
    return {};
}
bool TFormToDo::AddGroupColumn(int) {
    return false;
}
void TFormToDo::GridRightClick(const QPoint&) {}

void TFormToDo::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (!Event->spontaneous()) {
        ApplyFilter();
        TodoIDList.clear();
    }
}
void TFormToDo::hideEvent(QHideEvent* Event) {
    QMainWindow::hideEvent(Event);
}
void TFormToDo::closeEvent(QCloseEvent* Event) {
    QMainWindow::closeEvent(Event);
}
