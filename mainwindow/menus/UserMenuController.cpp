// The user menu: administrators' own commands from "usermenu.ini" in the
// menus and on the tool bar "Benutzerbefehle", each running a macro text.

#include "mainwindow/menus/UserMenuController.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/IniFile.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>

namespace {

const QString UserMenuFileName = QStringLiteral("usermenu.ini");
const QString UserToolBarName = QStringLiteral("dxBarUserCommands");
// Marks the actions whose click runs their macro, so that a reload connects
// nothing twice.
const char* const UserCommandProperty = "UserCommand";
const char* const MacroCmdProperty = "MacroCmd";

// Menus that the window fills with lists of its own on every opening: items
// of the user menu would be thrown out of them, so they are no parents.
const QStringList ListMenus = {QStringLiteral("MDocOtherCmds"),
                               QStringLiteral("MenuRecentArchives"),
                               QStringLiteral("MenuLastOpenedDocuments")};

// A sub-menu of the window by its component name: one the window owns, or
// one that another module linked into the window's menus or tool bars
// without giving it to the window.
QMenu* subMenuNamed(const QMainWindow& window, const QString& name) {
    if (auto* menu = window.findChild<QMenu*>(name))
        return menu;
    QList<QAction*> items;
    for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
        items << bar->actions();
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        items << bar->actions();
    QSet<const QMenu*> seen;
    while (!items.isEmpty()) {
        QMenu* menu = items.takeFirst()->menu();
        if (!menu || seen.contains(menu))
            continue;
        if (menu->objectName() == name)
            return menu;
        seen.insert(menu);
        items << menu->actions();
    }
    return nullptr;
}

// The rule of component names: letters, digits and "_", not starting with a
// digit.
bool isComponentName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    return pattern.match(name).hasMatch();
}

// A hint holds the tool tip before "|" and the status-bar text after it; a
// hint without "|" serves as both.
// Glyph: an index into the tool-bar images, or a picture file as written or
// under the common files folder; a null icon when neither is found.
QIcon glyphIcon(const QString& glyph, const QString& commonFilesPath) {
    bool isNumber = false;
    const int index = glyph.toInt(&isNumber);
    if (isNumber && index >= 0) {
        const TDModImages* images = programWidgets().DModImages;
        return images && images->DocImages ? images->DocImages->icon(index) : QIcon();
    }
    for (const QString& fileName : {glyph, QString(commonFilesPath + glyph)}) {
        if (!QFileInfo(fileName).isFile())
            continue;
        const QImage image(fileName);
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
    }
    return {};
}

// Inserts Item at the 1-based Position among the menu's items (separators do
// not count); a separator that belongs to the item now following stays with
// it. Position 0 or less, or past the end: at the end.
void insertIntoMenu(QMenu& menu, QAction& item, int position, bool beginGroup) {
    QAction* before = nullptr;
    if (position > 0) {
        const QList<QAction*> actions = menu.actions();
        int seen = 0;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions[i]->isSeparator() || seen++ < position - 1)
                continue;
            qsizetype first = i;
            while (first > 0 && actions[first - 1]->isSeparator())
                --first;
            before = actions[first];
            break;
        }
    }
    if (beginGroup)
        menu.insertSeparator(before);
    menu.insertAction(before, &item);
}

} // namespace

UserMenuController::UserMenuController(QMainWindow& Window, ArchiveSession& Session,
                                       ActionRegistry& Actions)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions) {
    setObjectName(QStringLiteral("UserMenuController"));
}

// Each section of the file is one command, named by the section. A section
// whose FileMustExists names no file, or whose Parent is no sub-menu of the
// window, is skipped silently; an invalid name is logged and skipped.
// Existing commands are updated in place, so a reload adds nothing twice.
void UserMenuController::LoadUserMenu() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    const QString commonFilesPath = config->CommonFilesPath;
    const QString fileName = commonFilesPath + UserMenuFileName;
    if (!QFileInfo(fileName).isFile())
        return;
    IniFile ini(fileName);
    DocTypeServices& docTypes = m_session.DataModule().DocTypes();
    auto* toolBar = m_window.findChild<QToolBar*>(UserToolBarName);

    for (const QString& section : ini.sections()) {
        if (!isComponentName(section)) {
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadUserMenu: \"") + section +
                          QStringLiteral("\" in ") + fileName +
                          QStringLiteral(" ist kein gültiger Komponentenname"));
            continue;
        }
        try {
            const QString mustExist = ini.readString(section, QStringLiteral("FileMustExists"));
            if (!mustExist.isEmpty() && !QFileInfo::exists(docTypes.ConvertCmdString(mustExist)))
                continue;
            const QString parentName = ini.readString(section, QStringLiteral("Parent"));
            QMenu* parentMenu = parentName.isEmpty() || ListMenus.contains(parentName)
                                    ? nullptr
                                    : subMenuNamed(m_window, parentName);
            if (!parentMenu)
                continue;

            QAction* item = m_window.findChild<QAction*>(section);
            // An action of MainActionList keeps its own path: a click there
            // passes the gate of [ProtectedActions], which a macro would skip.
            if (item && m_actions.Action(section) == item) {
                WriteErrorLog(QStringLiteral("TFormVxMain.LoadUserMenu: \"%1\" in %2 ist eine "
                                             "Aktion des Programms und wird nicht ersetzt")
                                  .arg(section, fileName));
                continue;
            }
            const bool isNew = item == nullptr;
            if (isNew) {
                // Owned by the window, as its own commands are.
                item = new QAction(&m_window);
                item->setObjectName(section);
            }
            item->setText(ini.readString(section, QStringLiteral("Caption"), section));
            item->setProperty("HelpContext",
                              ini.readInteger(section, QStringLiteral("HelpContext"), 0));
            item->setProperty(
                MacroCmdProperty,
                ini.readString(section, QStringLiteral("MacroCmd"),
                               QStringLiteral("{MessageDlg:\"MacroCmd\" wurde nicht angegeben}")));
            setHint(item, ini.readString(section, QStringLiteral("Hint"),
                                         QStringLiteral("Benutzerdefinierter Befehl")));
            // The macro replaces whatever the click did before, as for a
            // button of the window that a section names.
            if (!item->property(UserCommandProperty).toBool()) {
                disconnect(item, &QAction::triggered, nullptr, nullptr);
                connect(item, &QAction::triggered, this,
                        [this, item] { UserMenuItemClick(*item); });
                item->setProperty(UserCommandProperty, true);
            }
            if (isNew)
                insertIntoMenu(*parentMenu, *item,
                               ini.readInteger(section, QStringLiteral("Position"), 0),
                               ini.readBool(section, QStringLiteral("BeginGroupInMenu"), false));

            const QString glyph = ini.readString(section, QStringLiteral("Glyph"));
            if (!glyph.isEmpty())
                item->setIcon(glyphIcon(glyph, commonFilesPath));

            if (!ini.readBool(section, QStringLiteral("ShowOnToolbar"), false))
                continue;
            if (!toolBar) {
                toolBar = new QToolBar(QStringLiteral("Benutzerbefehle"), &m_window);
                toolBar->setObjectName(UserToolBarName);
                m_window.addToolBarBreak(Qt::TopToolBarArea);
                m_window.addToolBar(Qt::TopToolBarArea, toolBar);
            }
            if (isNew) {
                if (ini.readBool(section, QStringLiteral("BeginGroupOnBar"), false))
                    toolBar->addSeparator();
                toolBar->addAction(item);
            }
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.LoadUserMenu: ") + section +
                          QStringLiteral(": ") + error.message());
        }
    }
    if (toolBar)
        toolBar->setVisible(true);
}

void UserMenuController::UserMenuItemClick(QAction& Item) {
    DocTypeServices& docTypes = m_session.DataModule().DocTypes();
    // Every user command starts without the private variables of the one
    // before, also after a failed macro.
    try {
        docTypes.ConvertCmdString(Item.property(MacroCmdProperty).toString());
    } catch (...) {
        docTypes.ClearMacroPrivateVars();
        throw;
    }
    docTypes.ClearMacroPrivateVars();
}
