// The to-do windows of the run and the main window's links for them.

#include "mainwindow/todo/ToDoForms.h"

#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"

#include <QPointer>

namespace {

ToDoMainWindowLinks& links() {
    static ToDoMainWindowLinks value;
    return value;
}

// QPointer turns null when the owner deletes the form, so CreateToDoForms makes a new one instead
// of using a dead pointer.
QPointer<TFormToDo>& formToDo() {
    static QPointer<TFormToDo> form;
    return form;
}

QPointer<TFormToDoEdit>& formToDoEdit() {
    static QPointer<TFormToDoEdit> form;
    return form;
}

} // namespace

void SetToDoMainWindow(const ToDoMainWindowLinks& Links) {
    links() = Links;
}

const ToDoMainWindowLinks& ToDoMainWindow() {
    return links();
}

void CreateToDoForms() {
    TDModul* dataModule = DModul();
    if (!dataModule)
        return;
    // Each form is tested separately, so one that still exists is kept. Owner is read only here:
    // later links do not move existing forms to another parent.
    if (!formToDo())
        formToDo() = new TFormToDo(*dataModule, links().Owner);
    if (!formToDoEdit())
        formToDoEdit() = new TFormToDoEdit(*dataModule, links().Owner);
}

TFormToDo* FormToDo() {
    return formToDo();
}

TFormToDoEdit* FormToDoEdit() {
    return formToDoEdit();
}
