#pragma once

#include "mainwindow/session/SessionParticipant.h"

#include <QObject>
#include <QStringList>

class ActionRegistry;
class ArchiveSession;
class DocumentSelection;
class MainMenus;
class QWidget;
class TVxArchive;
class VxDataSet;

// The main window's to-do actions and its links to the to-do windows (the
// list "Aufgaben", the editor "Aufgabe planen" and the reminder window of
// ToDoForms.h), which it owns as windows of their own above the window. See
// docs/main-window.md, "To-dos".
//
// Registers: ActViewToDo (menu "&Ansicht", enabled while the document query
// is open) and ActDocNewToDo (menu "&Dokument", enabled while documents are
// selected). Takes part in the session: once an archive shows, an existing
// list filters again. The window's current-document step calls
// ReapplyToDoFilter(true); the data module's pick lists and reminder reach it
// through the window.
class ToDoController : public QObject, public SessionParticipant {
    Q_OBJECT
public:
    // Window: the owner of the to-do windows and of this controller.
    ToDoController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                   DocumentSelection& Selection);
    // The to-do windows' links into the window end with it.
    ~ToDoController() override;

    // The two actions in their menus, and the links of the to-do windows
    // (the window's ActDocOpen and its help actions, run by name).
    void CreateActions(MainMenus& Menus);

    // "Auf&gaben": the list window, made when needed, shown and restored.
    void ActViewToDoExecute();
    // "Neue Auf&gabe...": a new to-do of the current document in the editor.
    void ActDocNewToDoExecute();
    // The list window filters again when it exists; with OnlyForDocument
    // only while it is visible and shows the current document's to-dos.
    void ReapplyToDoFilter(bool OnlyForDocument);
    // The reminder window on the due to-dos of the archive's reminder.
    void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive);
    // The pick lists of the list window and the editor, when they exist.
    void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                              const QStringList& Priorities, const QStringList& Users);

    // ---- SessionParticipant
    void ArchiveShown() override;

private:
    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    DocumentSelection& m_selection;
};
