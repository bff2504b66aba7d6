#pragma once

#include <QList>

#include <functional>

class QAction;
class QWidget;
class TFormToDo;
class TFormToDoEdit;
class TFormTodoPopup;
class TVxArchive;
class VxDataSet;

// The to-do windows of the run: the list "Aufgaben", the editor "Aufgabe
// planen" and the reminder window, made on first use and kept until their
// owner (the main window) goes. See docs/main-window.md, "To-dos".

// What the to-do windows ask of the main window.
struct ToDoMainWindowLinks {
    // The windows' parent; they are windows of their own above it.
    QWidget* Owner = nullptr;
    // The main window's open action on its current document.
    std::function<void()> OpenCurrentDocument;
    // The main window's help-contents and about actions, linked into the
    // list's "&Hilfe" when it is made.
    std::function<QList<QAction*>()> HelpActions;
};
// Set by the main window when it is made, cleared (default links) when it goes.
void SetToDoMainWindow(const ToDoMainWindowLinks& Links);
const ToDoMainWindowLinks& ToDoMainWindow();

// Makes the list window and the editor when they do not exist yet, on the
// program's data module (DModul()).
void CreateToDoForms();
// Null before CreateToDoForms (and after their owner went).
TFormToDo* FormToDo();
TFormToDoEdit* FormToDoEdit();

// Edits the to-do query's current row, or appends one when Append is set or
// the query is empty (with the defaults of a new to-do), in the modal editor;
// true when the row was posted. Makes the windows when needed.
bool EditToDo(bool Append);

// The reminder window on the due to-dos of the archive's reminder query; it
// opens window-modal and returns at once.
void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive);
// The reminder window, made on first use above the main window's owner widget
// (and again after its owner went).
TFormTodoPopup* FormTodoPopup();
