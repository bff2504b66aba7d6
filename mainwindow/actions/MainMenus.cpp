/*
 * Builds the main menu as a menu bar inside a fixed tool bar and lets other code reach the menus
 * by caption. Menu searches the window's whole object tree by title, and SetMenuShown relies on
 * it, so a changed title breaks such lookups without an error. AddToMainMenu and AddToolBar extend
 * the window later.
 */
#include "mainwindow/actions/MainMenus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

MainMenus::MainMenus(QMainWindow& Window)
    : QObject(&Window)
    , m_window(Window) {
    setObjectName(QStringLiteral("MainMenus"));
    m_mainMenuBar = new QToolBar(QStringLiteral("Hauptmenü"), &Window);
    m_mainMenuBar->setObjectName(QStringLiteral("dxBarMainMenu"));
    m_mainMenuBar->setMovable(false);
    auto* menuBar = new QMenuBar(m_mainMenuBar);
    // Keeps the menu bar inside the tool bar on platforms that would otherwise move it to the
    // system's own menu bar.
    menuBar->setNativeMenuBar(false);
    // The component names are what usermenu.ini's Parent key may name.
    for (const auto& [caption, name] :
         {std::pair{"Da&tei", "MainMenuFile"}, std::pair{"&Dokument", "MainMenuDocument"},
          std::pair{"&Bearbeiten", "MainMenuEdit"}, std::pair{"&Suchen", "MainMenuSearch"},
          std::pair{"&Ansicht", "MainMenuView"}, std::pair{"&Optionen", "MainMenuOptions"},
          std::pair{"Ad&ministrator", "MainMenuAdmin"}, std::pair{"&Hilfe", "MainMenuHelp"},
          std::pair{"Auto&CAD", "MainMenuAutoCad"}, std::pair{"&MegaCAD", "MainMenuMegaCad"},
          std::pair{"&Entwickler", "MainMenuDeveloper"}})
        menuBar->addMenu(QString::fromUtf8(caption))->setObjectName(QLatin1String(name));
    m_mainMenuBar->addWidget(menuBar);
    Window.addToolBar(Qt::TopToolBarArea, m_mainMenuBar);
}

QMenu* MainMenus::Menu(const QString& Caption) const {
    // The title must match exactly, including ampersands and case. If several menus share a title,
    // the first one found wins.
    for (QMenu* menu : m_window.findChildren<QMenu*>())
        if (menu->title() == Caption)
            return menu;
    return nullptr;
}

void MainMenus::SetMenuShown(const QString& Caption, bool Visible) {
    // A menu's entry in its bar is its menuAction, so hiding that removes the entry; the menu and
    // its actions stay. An unknown caption does nothing.
    if (QMenu* menu = Menu(Caption))
        menu->menuAction()->setVisible(Visible);
}

void MainMenus::AddToMainMenu(QMenu* SubMenu) {
    auto* menuBar = m_mainMenuBar->findChild<QMenuBar*>();
    if (!SubMenu || !menuBar || menuBar->actions().contains(SubMenu->menuAction()))
        return;
    menuBar->setUpdatesEnabled(false);
    menuBar->addMenu(SubMenu);
    menuBar->setUpdatesEnabled(true);
}

void MainMenus::AddToolBar(QToolBar* Bar) {
    m_window.addToolBar(Qt::TopToolBarArea, Bar);
}
