/*
 * Runs the user menu controller on a bare host window and checks what a usermenu.ini turns into:
 * menu items, tool bar buttons, icons and log lines. A case writes the file into the common folder
 * of a temporary directory, createWindow builds the host and loads the file, and the case then
 * looks the results up by object name. Cases that alter the menus after that call LoadUserMenu
 * again by hand. A recording macro engine stands behind the commands, so a triggered item is
 * judged by the texts that reach the engine and by their order. Nothing carries over between cases
 * but the shared tool bar images.
 */
#include "mainwindow/menus/UserMenuController.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace vxtest;

namespace {

// The macro engine as the user menu meets it: "%COMMON%" expands to the common
// files folder; every text run and every clearing of the private variables is
// recorded in order.
class RecordingDocTypes : public DocTypeServices {
public:
    // Filled by createWindow with the result of common(), which ends in a slash; "%COMMON%da.txt"
    // therefore expands to a full path without a separator of its own.
    QString common;
    QStringList calls;
    // Records the text as it came in, before the replacement, so cases compare with what stands in
    // the file. The copy is needed because replace() changes the string it is called on.
    QString ConvertCmdString(const QString& Text) override {
        calls << Text;
        return QString(Text).replace(QStringLiteral("%COMMON%"), common);
    }
    // The marker goes into the same list as the macro texts; one comparison thus shows that the
    // clearing came after the macro.
    void ClearMacroPrivateVars() override { calls << QStringLiteral("<clear>"); }
};

// The macro that a command without MacroCmd hands to the engine; the inner quotes belong to the
// text, and testDefaults compares it character by character.
const QString MissingMacro = QStringLiteral("{MessageDlg:\"MacroCmd\" wurde nicht angegeben}");

// Writes a separator as "-", so that a single list comparison covers the order of the items and
// the place of the groups.
QStringList texts(const QList<QAction*>& actions) {
    QStringList result;
    for (const QAction* action : actions)
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// The user commands of a menu: its actions from the command UserA on; the
// window's own items stand before them.
QList<QAction*> userPart(const QMenu* menu) {
    // Looks for the object name and not for the text, as captions change on a reload. Without
    // UserA the result is empty and the caller's comparison fails. A separator directly before
    // UserA is cut off with the window's items.
    QList<QAction*> actions = menu->actions();
    while (!actions.isEmpty() && actions.first()->objectName() != u"UserA")
        actions.removeFirst();
    return actions;
}

} // namespace

// The user menu alone on a host window whose menus hold what the window's
// do where the file may point: a program action (ActAdminLogin), a button of
// the options menu (dxBarBtnLockBars) and a list the window fills itself
// (MDocOtherCmds).
class TestUserMenuController : public QObject {
    Q_OBJECT
private:
    // The members are destroyed in reverse order, which gives the same sequence as cleanup: the
    // host before the data module it refers to, the directory last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::unique_ptr<ControllerHost> m_host;
    // Set by each createWindow and used only after it within the same case, for loading the file a
    // second time.
    UserMenuController* m_userMenu = nullptr;

    // Without a name this is the folder itself, with the slash at its end that RecordingDocTypes
    // relies on.
    QString common(const QString& name = {}) const {
        return m_dir->filePath(QStringLiteral("common/")) + name;
    }
    // Writes UTF-8, which the section name with an umlaut depends on. The result is returned so
    // that the caller can wrap it in QVERIFY; a second call replaces the file for a reload.
    bool writeUserMenu(const QString& text) const {
        return writeFile(common(QStringLiteral("usermenu.ini")), text.toUtf8());
    }
    // The window reads usermenu.ini as it is created.
    void createWindow() {
        // The configuration and the macro engine have to be in place before LoadUserMenu at the
        // end, because loading already uses the engine to expand FileMustExists.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_docTypes->common = common();
        m_dm->SetDocTypes(m_docTypes);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        // Entered before the file is loaded, so that a section called ActAdminLogin meets an
        // action that exists. The handler is empty as no case triggers it.
        QAction* login = m_host->actions->Add(QStringLiteral("ActAdminLogin"),
                                              QStringLiteral("&Administrator..."), [](QObject*) {});
        m_host->menu("MainMenuAdmin")->addAction(login);
        // Its object name can be found in the window, but it belongs to a plain action without a
        // sub-menu. That is what the row "a button" of the parent test needs.
        m_host->menu("MainMenuOptions")
            ->addAction(QStringLiteral("Symbolleisten fi&xieren"))
            ->setObjectName(QStringLiteral("dxBarBtnLockBars"));
        // A real sub-menu inside the window's menus, so only its name tells it from an allowed
        // parent.
        m_host->menu("MainMenuDocument")
            ->addMenu(QStringLiteral("benutzerdefinierte Befehle"))
            ->setObjectName(QStringLiteral("MDocOtherCmds"));
        // Created after the three entries above, so the first load already finds them.
        m_userMenu = new UserMenuController(m_host->window, *m_host->session, *m_host->actions);
        m_userMenu->LoadUserMenu();
    }
    QMainWindow& window() const { return m_host->window; }
    // Searches the children of the window at any depth and gives null for an unknown name.
    QMenu* menu(const char* name) const { return window().findChild<QMenu*>(QLatin1String(name)); }
    // Cases also use the null result as the proof that a section was dropped.
    QAction* item(const char* name) const {
        return window().findChild<QAction*>(QLatin1String(name));
    }
    // Null as long as no command asked for a button; the bar is not made in advance.
    QToolBar* userBar() const {
        return window().findChild<QToolBar*>(QStringLiteral("dxBarUserCommands"));
    }
    // Counts occurrences of the text in the whole log, not lines. A text that stood twice in one
    // line would count as 2, so callers pick one that a message holds once.
    int logCount(const QString& text) const { return int(fileText(ErrorLogFile()).count(text)); }

private Q_SLOTS:
    // The images are created once for the run and kept if they exist already; testGlyph compares
    // icons with this very object.
    void initTestCase() {
        if (!programWidgets().DModImages)
            programWidgets().DModImages = new TDModImages(qApp);
    }

    // Does not create the window, since the file must be written first in most cases. Scripted
    // answers and registry values left by an earlier case are cleared here.
    void init() {
        scriptedUi().clear();
        TestEnvironment::clearRegistry();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(common()));
    }

    void cleanup() {
        // The host holds a reference to the data module and goes first; the configuration is
        // withdrawn once both are gone.
        m_host.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        // A dialog that no case had prepared an answer for shows up here. On a failure QCOMPARE
        // leaves the function at once; the directory is then released when init assigns the next
        // one.
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // Parent= in the file refers to these object names, so renaming a menu would silently drop the
    // commands of existing files. The order of the menu bar is compared along with the names.
    void testMenusCarryTheirComponentNames() {
        createWindow();
        QMenuBar* bar = window().findChild<QMenuBar*>();
        QStringList names;
        // Relies on each entry of the bar being a menu; an entry without one would be a null
        // pointer here.
        for (const QAction* action : bar->actions())
            names << action->menu()->objectName();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("MainMenuFile"), QStringLiteral("MainMenuDocument"),
                              QStringLiteral("MainMenuEdit"), QStringLiteral("MainMenuSearch"),
                              QStringLiteral("MainMenuView"), QStringLiteral("MainMenuOptions"),
                              QStringLiteral("MainMenuAdmin"), QStringLiteral("MainMenuHelp"),
                              QStringLiteral("MainMenuAutoCad"), QStringLiteral("MainMenuMegaCad"),
                              QStringLiteral("MainMenuDeveloper")}));
        QCOMPARE(menu("MainMenuDocument")->title(), QStringLiteral("&Dokument"));
    }

    // Without a file there is no empty bar, and the macro engine is not called even once.
    void testNoFileNoCommands() {
        createWindow();
        QVERIFY(!userBar());
        QVERIFY(m_docTypes->calls.isEmpty());
    }

    void testCommandWithItsKeys() {
        QVERIFY(writeUserMenu(QStringLiteral("[UserScan]\n"
                                             "Parent=MainMenuDocument\n"
                                             "Caption=&Scannen\n"
                                             "HelpContext=4711\n"
                                             "MacroCmd={Scan:1}\n"
                                             "Hint=Scannen|Scannt ein Blatt\n")));
        // The hint is split at the bar character: "Scannen" becomes the tool tip, "Scannt ein
        // Blatt" the status tip.
        createWindow();
        QAction* scan = item("UserScan");
        QVERIFY(scan);
        QCOMPARE(scan->text(), QStringLiteral("&Scannen"));
        QCOMPARE(scan->property("HelpContext").toInt(), 4711);
        QCOMPARE(scan->toolTip(), QStringLiteral("Scannen"));
        QCOMPARE(scan->statusTip(), QStringLiteral("Scannt ein Blatt"));
        // No Position is given, so the command goes to the end, behind the sub-menu MDocOtherCmds
        // that createWindow added.
        QCOMPARE(menu("MainMenuDocument")->actions().last(), scan);

        scan->trigger();
        QCOMPARE(m_docTypes->calls,
                 (QStringList{QStringLiteral("{Scan:1}"), QStringLiteral("<clear>")}));
    }

    // A section with nothing but its parent is a complete command: the section name serves as the
    // text, both tips share a standard wording, and there is neither an icon nor a button.
    void testDefaults() {
        QVERIFY(writeUserMenu(QStringLiteral("[UserPlain]\nParent=MainMenuOptions\n")));
        createWindow();
        QAction* plain = item("UserPlain");
        QVERIFY(plain);
        QCOMPARE(plain->text(), QStringLiteral("UserPlain"));
        QCOMPARE(plain->property("HelpContext").toInt(), 0);
        QCOMPARE(plain->toolTip(), QStringLiteral("Benutzerdefinierter Befehl"));
        QCOMPARE(plain->statusTip(), QStringLiteral("Benutzerdefinierter Befehl"));
        QVERIFY(plain->icon().isNull());
        QVERIFY(!userBar());

        // A command without MacroCmd can still be clicked. It runs a macro that reports the
        // missing key, and the private variables are cleared as after any other.
        plain->trigger();
        QCOMPARE(m_docTypes->calls, (QStringList{MissingMacro, QStringLiteral("<clear>")}));
    }

    // Parent must name a sub-menu of the window that is not one of its
    // self-filling lists; anything else drops the section without a word.
    void testParentGate_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("shown");
        QTest::newRow("main menu") << QStringLiteral("MainMenuHelp") << true;
        QTest::newRow("a button") << QStringLiteral("dxBarBtnLockBars") << false;
        QTest::newRow("an action") << QStringLiteral("ActAdminLogin") << false;
        QTest::newRow("unknown") << QStringLiteral("MainMenuNirgends") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("filled list") << QStringLiteral("MDocOtherCmds") << false;
    }
    void testParentGate() {
        QFETCH(QString, parent);
        QFETCH(bool, shown);
        // ShowOnToolbar is set in each row, so a dropped section must not leave a button or an
        // empty bar behind either.
        QVERIFY(
            writeUserMenu(QStringLiteral("[UserCmd]\nParent=%1\nShowOnToolbar=1\n").arg(parent)));
        createWindow();
        QCOMPARE(item("UserCmd") != nullptr, shown);
        QCOMPARE(userBar() != nullptr, shown);
        // The menu is written out here because just one row is shown; a further accepted parent
        // would need its own name in this comparison.
        if (shown)
            QCOMPARE(menu("MainMenuHelp")->actions().last(), item("UserCmd"));
        // A wrong parent leaves no trace in the log, unlike an invalid section name.
        QCOMPARE(logCount(QStringLiteral("UserCmd")), 0);
    }

    // A sub-menu that another module hangs into the window's menus without
    // giving it to the window (the new-document sub-menu MDocSubNew of
    // "&Dokument", a menu of a tool bar's button) is a parent like the
    // window's own, also at a place.
    void testParentSubMenuLinkedIntoTheMenus_data() {
        QTest::addColumn<QString>("where"); // the menu bar or a tool bar
        QTest::newRow("in the document menu") << QStringLiteral("menu");
        QTest::newRow("behind a tool bar's button") << QStringLiteral("bar");
    }
    void testParentSubMenuLinkedIntoTheMenus() {
        QFETCH(QString, where);
        QVERIFY(writeUserMenu(QStringLiteral("[UserNew]\nParent=MDocSubNew\nCaption=Neu\n"
                                             "Position=1\n")));
        // The first load runs while MDocSubNew does not exist yet and drops the section. Only the
        // second load, after the sub-menu is linked in, can find the parent.
        createWindow();
        // Created without a parent, so a search among the window's children does not reach it; it
        // has to be found through the actions of the menus and bars.
        QMenu subMenu(QStringLiteral("&Neues Dokument"));
        subMenu.setObjectName(QStringLiteral("MDocSubNew"));
        subMenu.addAction(QStringLiteral("Brief"));
        QToolBar bar;
        if (where == u"menu") {
            menu("MainMenuDocument")->addMenu(&subMenu);
        } else {
            window().addToolBar(&bar); // the bar is the window's child now
            bar.addAction(subMenu.menuAction());
        }
        m_userMenu->LoadUserMenu();
        // Position=1 puts the command before "Brief", the item that was there already.
        QCOMPARE(texts(subMenu.actions()),
                 (QStringList{QStringLiteral("Neu"), QStringLiteral("Brief")}));
        // The action belongs to the window although another module's menu shows it; so it is found
        // by name in the window and does not depend on the life of that menu.
        QCOMPARE(item("UserNew")->parent(), &window());
        // Takes the bar out of the window's layout before the local object is destroyed at the end
        // of the function.
        if (where == u"bar")
            window().removeToolBar(&bar);
    }

    // FileMustExists is expanded by the macro engine before the test.
    void testFileMustExists_data() {
        QTest::addColumn<QString>("mustExist");
        QTest::addColumn<bool>("shown");
        QTest::newRow("not set") << QString() << true;
        QTest::newRow("expanded, exists") << QStringLiteral("%COMMON%da.txt") << true;
        QTest::newRow("expanded, missing") << QStringLiteral("%COMMON%fehlt.txt") << false;
        // da.txt exists in the common folder, yet the bare name is not looked for there. Glyph
        // differs: it does fall back to that folder.
        QTest::newRow("unexpanded name") << QStringLiteral("da.txt") << false;
    }
    void testFileMustExists() {
        QFETCH(QString, mustExist);
        QFETCH(bool, shown);
        QVERIFY(writeFile(common(QStringLiteral("da.txt")), "x"));
        QVERIFY(writeUserMenu(
            QStringLiteral("[UserCmd]\nParent=MainMenuFile\nFileMustExists=%1\n").arg(mustExist)));
        createWindow();
        QCOMPARE(item("UserCmd") != nullptr, shown);
        // The engine sees the text once and as written; an empty value does not reach it at all.
        // No "<clear>" follows, since testing for a file runs no command.
        QCOMPARE(m_docTypes->calls, mustExist.isEmpty() ? QStringList() : QStringList{mustExist});
    }

    void testInvalidSectionNameSkippedWithOneLogLine_data() {
        QTest::addColumn<QString>("section");
        QTest::newRow("digit first") << QStringLiteral("1Befehl");
        QTest::newRow("blank") << QStringLiteral("Mein Befehl");
        QTest::newRow("umlaut") << QStringLiteral("Befehlä");
        QTest::newRow("dot") << QStringLiteral("Befehl.Neu");
    }
    void testInvalidSectionNameSkippedWithOneLogLine() {
        QFETCH(QString, section);
        // The second section proves that loading goes on after a refused one, and that an
        // underscore in front and a digit behind it are accepted.
        QVERIFY(writeUserMenu(QStringLiteral("[%1]\nParent=MainMenuFile\nShowOnToolbar=1\n"
                                             "[_Gut2]\nParent=MainMenuFile\n")
                                  .arg(section)));
        createWindow();
        // The name in quotes followed by " in " occurs once in the message, so the count equals
        // the number of messages.
        const QString line = QStringLiteral("\"%1\" in ").arg(section);
        QCOMPARE(logCount(line), 1);
        QVERIFY(fileText(ErrorLogFile()).contains(QStringLiteral("kein gültiger Komponentenname")));
        QVERIFY(!userBar());
        // Without a caption the section name would be the item's text, so a search for that text
        // finds a command that slipped through.
        QCOMPARE(texts(menu("MainMenuFile")->actions()).count(section), 0);
        QVERIFY(item("_Gut2"));
    }

    // A section naming an action of the program leaves it on its own path:
    // its click still passes the gate of [ProtectedActions].
    void testProgramActionIsNotReplaced() {
        QVERIFY(writeUserMenu(QStringLiteral("[ActAdminLogin]\nParent=MainMenuFile\n"
                                             "Caption=Umgeleitet\nMacroCmd={x}\n")));
        createWindow();
        // The lookup must give the window's own action, with its text unchanged, one log line
        // about the section, and no second place in the file menu.
        QAction* login = item("ActAdminLogin");
        QCOMPARE(login->text(), QStringLiteral("&Administrator..."));
        QCOMPARE(logCount(QStringLiteral("\"ActAdminLogin\" in ")), 1);
        QVERIFY(fileText(ErrorLogFile()).contains(QStringLiteral("ist eine Aktion des Programms")));
        QVERIFY(!menu("MainMenuFile")->actions().contains(login));
    }

    // Position counts the menu's items, not its separators; a separator
    // before an item stays with that item.
    void testPosition_data() {
        // The items count A=1, B=2, C=3. Position 3 puts the new item before C. Position 2 means
        // before B, and as the separator belongs to B the new item lands in front of it. Zero,
        // negative and too large values all append. With BeginGroupInMenu the new item brings a
        // separator of its own directly before it.
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("beginGroup");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
        const QString u = QStringLiteral("Neu"), sep = QStringLiteral("-");
        QTest::newRow("first") << 1 << false << QStringList{u, a, sep, b, c};
        QTest::newRow("second, before the group") << 2 << false << QStringList{a, u, sep, b, c};
        QTest::newRow("third") << 3 << false << QStringList{a, sep, b, u, c};
        QTest::newRow("zero: end") << 0 << false << QStringList{a, sep, b, c, u};
        QTest::newRow("negative: end") << -2 << false << QStringList{a, sep, b, c, u};
        QTest::newRow("past the end") << 9 << false << QStringList{a, sep, b, c, u};
        QTest::newRow("first with group") << 1 << true << QStringList{sep, u, a, sep, b, c};
        QTest::newRow("end with group") << 0 << true << QStringList{a, sep, b, c, sep, u};
    }
    void testPosition() {
        QFETCH(int, position);
        QFETCH(bool, beginGroup);
        QFETCH(QStringList, expected);
        // The menu the file meets: A, then a group of B and C.
        createWindow();
        QMenu* search = menu("MainMenuSearch");
        // actions() returns a list of its own, so removing from the menu during the loop does not
        // disturb the iteration.
        for (QAction* action : search->actions())
            search->removeAction(action);
        search->addAction(QStringLiteral("A"));
        search->addSeparator();
        search->addAction(QStringLiteral("B"));
        search->addAction(QStringLiteral("C"));
        QVERIFY(writeUserMenu(QStringLiteral("[UserNew]\nParent=MainMenuSearch\nCaption=Neu\n"
                                             "Position=%1\nBeginGroupInMenu=%2\n")
                                  .arg(position)
                                  .arg(beginGroup ? 1 : 0)));
        // createWindow ran before the file was written and added nothing; this load meets exactly
        // the four entries built above.
        m_userMenu->LoadUserMenu();
        QCOMPARE(texts(search->actions()), expected);
    }

    // Qt Test calls this function before init creates the directory of a row, so the rows hold
    // placeholders that the test replaces later.
    void testGlyph_data() {
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<int>("image");       // index of the tool-bar images, or -1
        QTest::addColumn<QString>("picture"); // the file the picture comes from, or empty
        QTest::newRow("image 3") << QStringLiteral("3") << 3 << QString();
        QTest::newRow("image 0") << QStringLiteral("0") << 0 << QString();
        QTest::newRow("file as written")
            << QStringLiteral("%DIR%scan.bmp") << -1 << QStringLiteral("%DIR%scan.bmp");
        QTest::newRow("file under common")
            << QStringLiteral("scan.bmp") << -1 << QStringLiteral("%COMMON%scan.bmp");
        QTest::newRow("no such file") << QStringLiteral("fehlt.bmp") << -1 << QString();
        QTest::newRow("negative number") << QStringLiteral("-1") << -1 << QString();
    }
    void testGlyph() {
        QFETCH(QString, glyph);
        QFETCH(int, image);
        QFETCH(QString, picture);
        const QString dir = m_dir->path() + u'/';
        // Takes the text by value because replace() changes it in place.
        const auto place = [&](QString text) {
            return text.replace(QStringLiteral("%DIR%"), dir)
                .replace(QStringLiteral("%COMMON%"), common());
        };
        // Two pictures that differ, so that the one taken shows where it came from.
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir + QStringLiteral("scan.bmp"), "BMP"));
        QImage blue(16, 16, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(common(QStringLiteral("scan.bmp")), "BMP"));
        QVERIFY(writeUserMenu(
            QStringLiteral("[UserCmd]\nParent=MainMenuFile\nGlyph=%1\n").arg(place(glyph))));
        createWindow();
        const QIcon icon = item("UserCmd")->icon();
        if (image >= 0) {
            // Copies of one QIcon share their cache key, so equality shows that the icon comes
            // from the image list and is not merely a similar picture.
            QCOMPARE(icon.cacheKey(),
                     programWidgets().DModImages->DocImages->icon(image).cacheKey());
        } else if (!picture.isEmpty()) {
            QVERIFY(!icon.isNull());
            // Red lies in the directory itself, blue under common. A full path must give red, and
            // the bare name must give blue.
            const QColor expected =
                picture.startsWith(QStringLiteral("%DIR%")) ? Qt::red : Qt::blue;
            QCOMPARE(icon.pixmap(16, 16).toImage().pixelColor(8, 8), expected);
        } else {
            QVERIFY(icon.isNull());
        }
    }

    // The bar comes once, at the top in a row of its own, with the buttons of
    // ShowOnToolbar and their group separators; reloading adds nothing.
    void testToolBarAndReload() {
        // UserA and UserB want a button, UserC does not. UserB opens a group both on the bar and
        // in the menu, so each list is expected to hold one separator.
        const QString first = QStringLiteral("[UserA]\nParent=MainMenuView\nCaption=Eins\n"
                                             "MacroCmd={A}\nShowOnToolbar=1\n"
                                             "[UserB]\nParent=MainMenuView\nCaption=Zwei\n"
                                             "MacroCmd={B}\nShowOnToolbar=1\nBeginGroupOnBar=1\n"
                                             "BeginGroupInMenu=1\n"
                                             "[UserC]\nParent=MainMenuView\nCaption=Drei\n");
        QVERIFY(writeUserMenu(first));
        createWindow();
        QCOMPARE(window().findChildren<QToolBar*>(QStringLiteral("dxBarUserCommands")).size(), 1);
        QToolBar* bar = userBar();
        QCOMPARE(bar->windowTitle(), QStringLiteral("Benutzerbefehle"));
        QCOMPARE(window().toolBarArea(bar), Qt::TopToolBarArea);
        // A break before the bar is what gives it a row of its own.
        QVERIFY(window().toolBarBreak(bar));
        QVERIFY(!bar->isHidden());
        QCOMPARE(texts(bar->actions()), (QStringList{QStringLiteral("Eins"), QStringLiteral("-"),
                                                     QStringLiteral("Zwei")}));
        QCOMPARE(texts(userPart(menu("MainMenuView"))),
                 (QStringList{QStringLiteral("Eins"), QStringLiteral("-"), QStringLiteral("Zwei"),
                              QStringLiteral("Drei")}));

        // Hidden on purpose: loading again must bring the bar back as well as refresh its buttons.
        bar->hide();
        QVERIFY(writeUserMenu(
            QString(first)
                .replace(QStringLiteral("Caption=Zwei"), QStringLiteral("Caption=Zwei neu"))
                .replace(QStringLiteral("{B}"), QStringLiteral("{B2}"))));
        // The second load has to replace the three commands where they stand, with the new caption
        // and without a second separator.
        m_userMenu->LoadUserMenu();
        QCOMPARE(window().findChildren<QToolBar*>(QStringLiteral("dxBarUserCommands")).size(), 1);
        QVERIFY(!bar->isHidden());
        QCOMPARE(texts(bar->actions()), (QStringList{QStringLiteral("Eins"), QStringLiteral("-"),
                                                     QStringLiteral("Zwei neu")}));
        QCOMPARE(texts(userPart(menu("MainMenuView"))),
                 (QStringList{QStringLiteral("Eins"), QStringLiteral("-"),
                              QStringLiteral("Zwei neu"), QStringLiteral("Drei")}));
        // Counts the window's children, so an old action that left the menu but still exists would
        // be noticed.
        QCOMPARE(window().findChildren<QAction*>(QStringLiteral("UserB")).size(), 1);

        // One click runs the macro once, however often the menu was loaded.
        m_docTypes->calls.clear();
        // The new macro text must run, and just once; a connection left over from the first load
        // would add further calls.
        item("UserB")->trigger();
        QCOMPARE(m_docTypes->calls,
                 (QStringList{QStringLiteral("{B2}"), QStringLiteral("<clear>")}));
    }

    // Other modules' sub-menus join the main menu bar once, at its end.
    void testAddToMainMenuOnce() {
        createWindow();
        QMenuBar* bar = window().findChild<QMenuBar*>();
        const qsizetype before = bar->actions().size();
        QMenu cad(QStringLiteral("Mein CAD"));
        m_host->menus->AddToMainMenu(&cad);
        // The second call with the same menu must change nothing, hence exactly one entry more
        // than before.
        m_host->menus->AddToMainMenu(&cad);
        QCOMPARE(bar->actions().size(), before + 1);
        QCOMPARE(bar->actions().last(), cad.menuAction());
        // Repainting of the bar has to be on again once the menu is added.
        QVERIFY(bar->updatesEnabled());
        // A menu of the bar already, such as the CAD menus, stays where it is.
        m_host->menus->AddToMainMenu(menu("MainMenuAutoCad"));
        m_host->menus->AddToMainMenu(nullptr);
        QCOMPARE(bar->actions().size(), before + 1);
        // The menu is a local object, so its entry is taken off the bar before it goes.
        bar->removeAction(cad.menuAction());
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
VX_TEST_MAIN_WIDGETS(TestUserMenuController)
#include "tst_UserMenuController.moc"
