// The main window's to-do actions and its links to the to-do windows: the
// list "Aufgaben", the editor and the reminder window.

#include "mainwindow/todo/ToDoController.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QMenu>

// The window becomes the QObject parent and deletes the controller with itself. The other
// references are only kept, so their objects must stay alive as long as the actions can run.
ToDoController::ToDoController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                               DocumentSelection& Selection)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_selection(Selection) {
    setObjectName(QStringLiteral("ToDoController"));
}

ToDoController::~ToDoController() {
    // Links that another window has set since then stay in place. Only the address is compared,
    // because a window deleting its children is already down to its QObject base.
    if (ToDoMainWindow().Owner == &m_window)
        SetToDoMainWindow({});
}

void ToDoController::CreateActions(MainMenus& Menus) {
    Menus.Menu(QStringLiteral("&Ansicht"))
        ->addAction(m_actions.Add(QStringLiteral("ActViewToDo"), QStringLiteral("Auf&gaben"),
                                  [this](QObject*) { ActViewToDoExecute(); }));
    Menus.Menu(QStringLiteral("&Dokument"))
        ->addAction(m_actions.Add(QStringLiteral("ActDocNewToDo"),
                                  QStringLiteral("Neue Auf&gabe..."),
                                  [this](QObject*) { ActDocNewToDoExecute(); }));
    m_actions.SetUpdateRule(QStringLiteral("ActViewToDo"), [this] {
        // Without a query, or with a closed one, the action is disabled.
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active();
    });
    m_actions.SetUpdateRule(QStringLiteral("ActDocNewToDo"),
                            [this] { return m_selection.HasSelectedDocuments(); });
    // The lambdas capture this, which is why the destructor has to clear the links. They must be
    // set before the first CreateToDoForms, which takes Owner as the forms' parent. The actions
    // are looked up by name at each call, not here.
    SetToDoMainWindow(
        {&m_window,
         [this] { m_actions.ExecuteAction(QStringLiteral("ActDocOpen"), ActionSource::Menu); },
         [this] {
             return QList<QAction*>{m_actions.Action(QStringLiteral("ActHelpContents")),
                                    m_actions.Action(QStringLiteral("ActHelpAbout"))};
         }});
}

void ToDoController::ActViewToDoExecute() {
    CreateToDoForms();
    TFormToDo* form = FormToDo();
    // CreateToDoForms makes nothing while there is no data module.
    if (!form)
        return;
    // show() alone would leave a minimized window minimized.
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    form->activateWindow();
}

// The new to-do belongs to the current document and joins the to-dos the
// user may see of it.
void ToDoController::ActDocNewToDoExecute() {
    CreateToDoForms();
    if (TFormToDo* form = FormToDo())
        form->ApplyFilter();
    // Runs after the list's filter and directly before the editor; in the other order ApplyFilter
    // would come between this selection and the append.
    m_session.Archive().SelectTodos(false, true, program().UserName);
    EditToDo(true);
}

void ToDoController::ReapplyToDoFilter(bool OnlyForDocument) {
    TFormToDo* form = FormToDo();
    if (!form)
        return;
    // A list that is not limited to the current document need not follow a change of document.
    if (OnlyForDocument && (!form->isVisible() ||
                            !form->Action(QStringLiteral("ActFilterShowTodosForDoc"))->isChecked()))
        return;
    form->ApplyFilter();
}

void ToDoController::ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) {
    ::ShowTodoPopup(DueTodos, Archive);
}

void ToDoController::UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                                          const QStringList& Priorities, const QStringList& Users) {
    // FormToDo and FormToDoEdit only look the windows up and never make them, so each is tested by
    // itself.
    if (TFormToDo* form = FormToDo())
        form->UpdateComboBoxes(Types, Names, Priorities, Users);
    if (TFormToDoEdit* editor = FormToDoEdit())
        editor->UpdateComboBoxes(Types, Names, Priorities, Users);
}

void ToDoController::ArchiveShown() {
    // False makes a hidden list filter again too.
    ReapplyToDoFilter(false);
}
