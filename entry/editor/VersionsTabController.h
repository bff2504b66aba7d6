#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class RecordTabGrid;
class TDModul;

// The record editor's tab "Ve&rsionen": the versions of the edited document
// in DBGridDocVers (layout "FormDBEdit.DBGridDocVers"), loaded once per
// showing of the editor, with the main window's version actions as its menu
// and "Ö&ffnen" on a double click.
class VersionsTabController : public QObject {
    Q_OBJECT
public:
    static const QString GridLayoutName; // "FormDBEdit.DBGridDocVers"
    static const QString GridHint;

    VersionsTabController(QWidget& Page, TDModul& DataModule);
    ~VersionsTabController() override;

    // The main window's version action of that name; null when it has none.
    std::function<QAction*(const QString& Name)> VersionAction;
    // The main window enables its version actions by the version list.
    std::function<void()> UpdateVersionActions;

    // Selects the versions of DocID (the hourglass meanwhile).
    void Load(int DocID);
    RecordTabGrid& Grid() const { return *m_grid; }
    QMenu* PopupMenu() const { return m_menu; }
    // Runs the version action by name when it is there and enabled.
    void RunVersionAction(const QString& Name);

    void LoadLayout();
    void SaveLayout() const;

private:
    void buildMenu();

    TDModul& m_dm;
    std::unique_ptr<RecordTabGrid> m_grid;
    QMenu* m_menu = nullptr;
};
