/*
 * Runs the help actions against a program folder inside the case's own folder and compares what
 * would have been opened. Two process-wide hooks replace the help page opener and the program
 * launcher with recorders, so no viewer or browser starts. init() sets the hooks and the program
 * folder before a test calls start(), and cleanup() takes them back. Pages, manual and guides are
 * absent unless a test writes them, so each test decides what is installed.
 */
#include "mainwindow/menus/HelpController.h"

#include "foundation/program/MakerAddresses.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWhatsThis>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

// The help menu alone on a host window: the help topics, the what's-this
// mode, the manual, the about box, the short guides and the maker's web
// entries. Help pages and programs started are recorded.
class TestHelpController : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    HelpController* m_help = nullptr;
    // The program folder from before the tests; it is a process-wide value, and cleanup() puts it
    // back after each case.
    QString m_programDir;
    QStringList m_helpPages; // the help pages opened, as file names
    QStringList m_launched;  // the programs started, "program arguments..."
    int m_captions = 0;      // how often the caption was asked for

    QString path(const QString& name) const { return m_dir->filePath(name); }
    ActionRegistry& actions() const { return *m_host->actions; }

    void start() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_help = new HelpController(m_host->window, *m_host->session, actions(), *m_host->menus,
                                    QStringList());
        // Set before the actions are created; the about box test counts its calls.
        m_help->UpdateCaption = [this] { ++m_captions; };
        m_help->CreateActions();
    }
    // Asks HelpTopicFile() for the path instead of building it. That depends on the program folder
    // set by init(), so it must not be called earlier.
    void writeHelpPage(int topic) { QVERIFY(writeFile(HelpTopicFile(topic), "<p>Hilfe</p>")); }
    bool run(const QString& name) { return actions().ExecuteAction(name); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        // Read here because init(), which runs after this function, replaces the value.
        m_programDir = program().ProgramDir;
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
        // A desktop with a program for PDF files, so that the shell opens them.
        QVERIFY(writeFile(TestEnvironment::instance().configHome() + u"/mimeapps.list"_s,
                          "[Default Applications]\napplication/pdf=reader.desktop\n"));
        // The file name has to match the entry in "mimeapps.list" above. The command "true" does
        // nothing with its arguments and ends successfully.
        QVERIFY(
            writeFile(TestEnvironment::instance().dataHome() + u"/applications/reader.desktop"_s,
                      "[Desktop Entry]\nType=Application\nName=Reader\nExec=true %U\n"));
    }

    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        // Has to be set before start(), as the manual's visibility is checked directly after it.
        // The closing slash belongs to the value.
        program().ProgramDir = path(u"programm/"_s);
        m_helpPages.clear();
        m_launched.clear();
        m_captions = 0;
        // Only the file name is kept, so the expected values do not depend on the temporary
        // folder.
        SetHelpPageOpener(
            [this](const QString& file) { m_helpPages << QFileInfo(file).fileName(); });
        // The program is cut to its file name because its folder differs between machines, while
        // the arguments stay whole: "xdg-open" and the full path joined by a blank. The 0 is
        // returned without anything having been started.
        setProgramLauncher([this](const QString& program, const QStringList& arguments) {
            m_launched << (QStringList{QFileInfo(program).fileName()} + arguments).join(u' ');
            return 0;
        });
    }

    void cleanup() {
        // Both recorders hold this test object and are replaced first, before the window ends.
        SetHelpPageOpener({});
        setProgramLauncher({});
        // The mode belongs to the whole application and would otherwise reach into the next test.
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        const QString unexpected = endWindowCase(m_host, m_dm);
        // Restored before the check below, because a failing QVERIFY2 leaves the function at once.
        program().ProgramDir = m_programDir;
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    void testHelpTopics_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("topic");
        QTest::newRow("contents") << u"ActHelpContents"_s << 0;
        QTest::newRow("search functions") << u"ActHelpToSearch"_s << 1500;
        QTest::newRow("administrator") << u"ActHelpAdmin"_s << 21;
    }
    void testHelpTopics() {
        QFETCH(QString, action);
        QFETCH(int, topic);
        start();
        writeHelpPage(topic);
        QVERIFY(run(action));
        // The page is named after the topic number: 1500 gives "1500.html", and the contents with
        // topic 0 give "0.html".
        QCOMPARE(m_helpPages, QStringList{u"%1.html"_s.arg(topic)});
        // An action can run without being in any menu, so its place in the help menu is checked
        // separately.
        QVERIFY(m_host->menu("MainMenuHelp")->actions().contains(actions().Action(action)));
    }

    // Without the page the user is told that no help is installed: for the
    // whole folder when it is missing, else for the page; nothing opens.
    // The contents take "index.html" when the folder has one.
    void testMissingHelpIsTold_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("text"); // %1: the help folder
        QTest::newRow("no help folder")
            << u"ActHelpContents"_s << false
            << u"Es ist keine Hilfe installiert: Der Ordner \"%1\" fehlt."_s;
        QTest::newRow("page missing")
            << u"ActHelpToSearch"_s << true
            << u"Zu diesem Thema ist keine Hilfe installiert: Im Ordner \"%1\" fehlt die "
               u"Seite \"1500.html\"."_s;
    }
    void testMissingHelpIsTold() {
        QFETCH(QString, action);
        QFETCH(bool, folder);
        QFETCH(QString, text);
        start();
        // An empty folder is enough to move from the message about the folder to the one about the
        // page.
        if (folder)
            QVERIFY(QDir().mkpath(path(u"programm/help"_s)));
        scriptedUi().answerNext(mrOk);
        // True although nothing opens: telling the user counts as having run the action.
        QVERIFY(run(action));
        // The folder is named with its closing separator and in the platform's notation, so the
        // expected text is built the same way.
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{text.arg(QDir::toNativeSeparators(path(u"programm/help/"_s)))});
        QCOMPARE(scriptedUi().shown().at(0).request.type, mtInformation);
        QVERIFY(m_helpPages.isEmpty());
        scriptedUi().clear();
    }
    void testContentsTakeTheIndexPage() {
        start();
        // No "0.html" is written here, so the opened page can only be the index.
        QVERIFY(writeFile(path(u"programm/help/index.html"_s), "<p>Inhalt</p>"));
        QVERIFY(run(u"ActHelpContents"_s));
        QCOMPARE(m_helpPages, QStringList{u"index.html"_s});
    }

    void testContextHelpStartsTheWhatsThisMode() {
        start();
        QCOMPARE(actions().Action(u"ActHelpContextHelp"_s)->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_F1));
        QVERIFY(run(u"ActHelpContextHelp"_s));
        QVERIFY(QWhatsThis::inWhatsThisMode());
    }

    // The manual shows when the program folder holds it and opens maximised
    // through the shell.
    void testUserManual_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("in the program folder") << true;
        QTest::newRow("missing") << false;
    }
    void testUserManual() {
        QFETCH(bool, present);
        // Written before start(), because the entry's visibility is checked without any further
        // update.
        if (present)
            QVERIFY(writeFile(path(u"programm/handbuch.pdf"_s), "%PDF-1.4\n%%EOF\n"));
        start();
        QCOMPARE(actions().IsActionVisible(u"ActHelpUserManual"_s), present);
        if (!present)
            return;
        QVERIFY(run(u"ActHelpUserManual"_s));
        QCOMPARE(m_launched, QStringList{u"xdg-open "_s + path(u"programm/handbuch.pdf"_s)});
    }

    // The about box, then the caption again.
    void testAboutBoxIsShown() {
        start();
        QString title;
        // Takes the place of the user while the box runs: it reads the title from the live dialog
        // and closes it with mrOk. The title is captured by reference and outlives the call below.
        scriptedUi().answerNextDialog([&title](QWidget& dialog) {
            title = dialog.windowTitle();
            return mrOk;
        });
        QVERIFY(run(u"ActHelpAbout"_s));
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QVERIFY2(title.startsWith(u"Info über den "_s), qPrintable(title));
        QCOMPARE(m_captions, 1);
    }

    // The list shows the guides ("&" + name, sorted, any case of ".pdf") each
    // time it opens, and a click opens that guide.
    void testHowToList() {
        // Three guides with mixed spelling of the ending, and a text file the list must leave out.
        for (const char* name : {"Scannen.pdf", "ablage.PDF", "Neue Dokumente.pdf", "liesmich.txt"})
            QVERIFY(writeFile(path(u"programm/HowTo/"_s) + QLatin1String(name), "%PDF-1.4\n"));
        // A folder whose name ends in ".pdf" must not become an entry either.
        QVERIFY(QDir().mkpath(path(u"programm/HowTo/alt.pdf"_s)));
        start();
        auto* list = m_host->window.findChild<QMenu*>(u"MHelpHowToList"_s);
        QVERIFY(list);
        QCOMPARE(list->title(), u"Liste der Kurzanleitungen"_s);
        // Reads the menu's actions anew at each call, as the list may be rebuilt whenever it
        // opens.
        const auto captions = [list] {
            QStringList result;
            for (const QAction* item : list->actions())
                result << item->text();
            return result;
        };
        // The order ignores case: sorted by character code, "ablage" would come last, after
        // "Scannen".
        const QStringList expected{u"&ablage"_s, u"&Neue Dokumente"_s, u"&Scannen"_s};
        Q_EMIT list->aboutToShow();
        QCOMPARE(captions(), expected);
        // Opening again must replace the entries; appending would give six.
        Q_EMIT list->aboutToShow();
        QCOMPARE(captions(), expected);
        // Entry 1 is "Neue Dokumente", whose blank has to arrive unchanged in the path. The action
        // is fetched after the second opening, since earlier ones may be gone.
        list->actions().at(1)->trigger();
        QCOMPARE(m_launched,
                 QStringList{u"xdg-open "_s + path(u"programm/HowTo/Neue Dokumente.pdf"_s)});
    }

    // An empty address hides its entry; the others open their address, the
    // mail with the subject percent-encoded.
    void testWebEntries_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("opened"); // empty: hidden
        QTest::newRow("home page") << u"ActHelpWebHome"_s << u"https://example.org/"_s;
        QTest::newRow("shop") << u"ActHelpWebOrder"_s << u"https://example.org/shop"_s;
        QTest::newRow("update") << u"ActHelpWebUpdate"_s << QString();
        // The subject begins with the full program name set in the test: "Vexaro Proß" becomes
        // "Vexaro%20Pro%C3%9F", a blank turning into %20 and the ß into its two UTF-8 bytes.
        QTest::newRow("support mail")
            << u"ActHelpWebSupportMail"_s
            << u"mailto:hilfe@example.org?subject=Vexaro%20Pro%C3%9F%20Support-Anfrage"_s;
        QTest::newRow("support pages") << u"ActHelpWebSupportSeiten"_s << QString();
        QTest::newRow("newsletter") << u"ActHelpWebNewsletter"_s << u"https://example.org/news"_s;
    }
    void testWebEntries() {
        QFETCH(QString, action);
        QFETCH(QString, opened);
        start();
        // The build's own addresses are empty: every entry is hidden.
        QVERIFY(!actions().IsActionVisible(action));
        const QString fullName = program().FullProgramName;
        program().FullProgramName = u"Vexaro Proß"_s;
        // Puts the process-wide name back on each way out, including the early return for hidden
        // entries and a failing check.
        const auto restore = qScopeGuard([&] { program().FullProgramName = fullName; });
        // The order is home page, mail, shop, then two empty addresses for the update and the
        // support pages, and the newsletter last. Setting them after start() must change the
        // visibility of entries that already exist.
        m_help->SetHelpAddresses({u"https://example.org/", u"hilfe@example.org",
                                  u"https://example.org/shop", u"", u"",
                                  u"https://example.org/news"});
        QCOMPARE(actions().IsActionVisible(action), !opened.isEmpty());
        if (opened.isEmpty())
            return;
        QVERIFY(run(action));
        QCOMPARE(m_launched, QStringList{u"xdg-open "_s + opened});
    }

    void testHomePageEntryNamesTheProgram() {
        start();
        m_help->SetHelpAddresses({u"https://example.org/", u"", u"", u"", u"", u""});
        const QAction* home = actions().Action(u"ActHelpWebHome"_s);
        // Uses the short program name, unlike the mail subject, which takes the full one.
        QCOMPARE(home->text(), program().ProgramName + u"-Homepage"_s);
        QCOMPARE(home->statusTip(), u"https://example.org/"_s);
    }
};

VX_TEST_MAIN_WIDGETS(TestHelpController)
#include "tst_HelpController.moc"
