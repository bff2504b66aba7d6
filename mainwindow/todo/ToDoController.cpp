// The main window's to-do actions and its links to the to-do windows: the
// list "Aufgaben", the editor and the reminder window.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/ToDoForms.h"

#include <QAction>
#include <QMenu>

void TFormVxMain::createToDoActions() {
    Menu(QStringLiteral("&Ansicht"))
        ->addAction(m_actions->Add(QStringLiteral("ActViewToDo"), QStringLiteral("Auf&gaben"),
                                   [this](QObject*) { ActViewToDoExecute(); }));
    Menu(QStringLiteral("&Dokument"))
        ->addAction(m_actions->Add(QStringLiteral("ActDocNewToDo"),
                                   QStringLiteral("Neue Auf&gabe..."),
                                   [this](QObject*) { ActDocNewToDoExecute(); }));
    SetToDoMainWindow({this,
                       [this] { ExecuteAction(QStringLiteral("ActDocOpen"), ActionSource::Menu); },
                       [this] {
                           return QList<QAction*>{Action(QStringLiteral("ActHelpContents")),
                                                  Action(QStringLiteral("ActHelpAbout"))};
                       }});
}

void TFormVxMain::releaseToDoWindows() {
    if (ToDoMainWindow().Owner == this)
        SetToDoMainWindow({});
}

void TFormVxMain::ActViewToDoExecute() {
    CreateToDoForms();
    TFormToDo* form = FormToDo();
    if (!form)
        return;
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    form->activateWindow();
}

// The new to-do belongs to the current document and joins the to-dos the
// user may see of it.
void TFormVxMain::ActDocNewToDoExecute() {
    CreateToDoForms();
    if (TFormToDo* form = FormToDo())
        form->ApplyFilter();
    m_dm.DocArchive()->SelectTodos(false, true, program().UserName);
    EditToDo(true);
}

void TFormVxMain::ReapplyToDoFilter(bool OnlyForDocument) {
    TFormToDo* form = FormToDo();
    if (!form)
        return;
    if (OnlyForDocument && (!form->isVisible() ||
                            !form->Action(QStringLiteral("ActFilterShowTodosForDoc"))->isChecked()))
        return;
    form->ApplyFilter();
}

void TFormVxMain::ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) {
    ::ShowTodoPopup(DueTodos, Archive);
}

void TFormVxMain::UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                                       const QStringList& Priorities, const QStringList& Users) {
    if (TFormToDo* form = FormToDo())
        form->UpdateComboBoxes(Types, Names, Priorities, Users);
    if (TFormToDoEdit* editor = FormToDoEdit())
        editor->UpdateComboBoxes(Types, Names, Priorities, Users);
}
