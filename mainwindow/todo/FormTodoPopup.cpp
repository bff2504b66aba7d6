#include "mainwindow/todo/FormTodoPopup.h"

#include "mainwindow/todo/ToDoForms.h"

const QList<TFormTodoPopup::Postponement> TFormTodoPopup::Postponements{};

TFormTodoPopup::TFormTodoPopup(QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("FormTodoPopup"));
}

TFormTodoPopup::~TFormTodoPopup() = default;

void TFormTodoPopup::ShowDueTodos(VxDataSet&, TVxArchive&) {}
void TFormTodoPopup::Postpone(int) {}
void TFormTodoPopup::OpenTodos() {}
void TFormTodoPopup::BlinkStep() {}
void TFormTodoPopup::done(int Result) {
    QDialog::done(Result);
}
void TFormTodoPopup::postponeAll(int) {}

void ShowTodoPopup(VxDataSet&, TVxArchive&) {}
TFormTodoPopup* FormTodoPopup() {
    return nullptr;
}
