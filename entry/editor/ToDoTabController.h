#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QWidget;
class RecordTabGrid;
class TDModul;

// The record editor's tab "&Aufgaben": the to-dos of the edited document in
// DBGridToDo over the archive's to-do query, with its menu (new, edit,
// deactivate, the to-do window's "Alle öffentlichen Aufgaben", editing in the
// grid). The layout is the to-do window's, kept under "FormTodo.DBGridTodo",
// so both grids read and write one column order.
class ToDoTabController : public QObject {
    Q_OBJECT
public:
    static const QString EditingHint; // "Tätigkeiten bearbeiten"

    ToDoTabController(QWidget& Page, TDModul& DataModule);
    ~ToDoTabController() override;

    RecordTabGrid& Grid() const { return *m_grid; }
    QMenu* PopupMenu() const { return m_menu; }
    QAction* Action(const QString& Name) const;

    // Makes the to-do windows when missing and re-queries their list on the
    // current document's to-dos, which the grid then shows.
    void Load();
    // On showing: ActTodoNew only in mode 0.
    void Setup(int EditMode);
    // The enabled states of edit, deactivate and grid editing: while the tab
    // is visible and the list is not empty.
    void UpdateActions();
    // Ticks or unticks grid editing; leaving it with a changed row asks
    // "Änderungen speichern?" (Yes posts, No discards).
    void SetGridEditing(bool Editing);

    void LoadLayout();
    void SaveLayout() const;

private:
    QAction* addAction(const char* Name, const QString& Caption, const QString& Hint);
    void buildMenu();
    void moveToQueryRow(int Row);
    void editSelected();
    void deactivateSelected();
    void postEditedRow();

    TDModul& m_dm;
    QWidget& m_page;
    std::unique_ptr<RecordTabGrid> m_grid;
    QMenu* m_menu = nullptr;
    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_editGrid = nullptr;
    QAction* m_allPublic = nullptr;
};
