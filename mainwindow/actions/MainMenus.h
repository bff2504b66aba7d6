#pragma once

#include <QObject>
#include <QString>

class QMainWindow;
class QMenu;
class QToolBar;

// The main window's menus and tool bars as the controllers fill them. The
// main menu is bar 0 ("dxBarMainMenu"), a tool bar holding the menu bar, so
// that the stored bar layout covers it like every other bar. Its eleven menus
// carry the component names that usermenu.ini's Parent key may name
// (MainMenuFile ... MainMenuDeveloper); the controllers add their actions to
// them in the order the window makes the controllers.
class MainMenus : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(QMainWindow& Window);

    QMainWindow& Window() const { return m_window; }
    QToolBar* MainMenuBar() const { return m_mainMenuBar; }

    // A menu of the window by its caption (top menus, sub-menus and pop-up
    // menus alike); null when there is none.
    QMenu* Menu(const QString& Caption) const;
    // Shows or hides a menu of the window by its caption.
    void SetMenuShown(const QString& Caption, bool Visible);
    // Links another module's sub-menu into the main menu bar, at its end,
    // unless it is there already.
    void AddToMainMenu(QMenu* SubMenu);
    // A tool bar of a controller in the window's top area.
    void AddToolBar(QToolBar* Bar);

private:
    QMainWindow& m_window;
    QToolBar* m_mainMenuBar = nullptr;
};
