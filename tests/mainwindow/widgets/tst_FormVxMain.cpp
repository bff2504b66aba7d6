/*
 * Builds the real main window on SQLite files in a temporary folder and checks what the user would
 * see after the start, after opening, closing and converting archives, and while the index thread
 * works. For each case init lays out fresh files, createWindow builds the data module, the
 * settings, the recording services and the window, and the test then adjusts the settings before
 * it runs the start-up or calls the session directly. Message boxes and file dialogs are answered
 * from scriptedUi(), so an answer has to be queued before the call that asks. The program context
 * (folder, user name, user list, configuration) is shared by all cases and set back between them.
 */
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/startup/StartUp.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/ToDoController.h"
#include "mainwindow/widgets/DataModuleWindow.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBField.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <memory>

using namespace vxtest;

namespace {

// The macro engine as the start-up meets it: records each text and whether
// an archive was open at that moment.
class RecordingDocTypes : public DocTypeServices {
public:
    // Grows in step with archiveOpen: the entry at an index belongs to the same call in both
    // lists, so the size also tells how often macros were run.
    QStringList texts;
    QList<bool> archiveOpen;
    // Not owned. It points into the case's data module and is set by createWindow before the
    // window exists; left null, a call is recorded as made without an open archive.
    TVxArchive* archive = nullptr;

    // Hands the text back unchanged, so nothing in a test depends on macro results; the tests look
    // at the recorded calls.
    QString ConvertCmdString(const QString& Text) override {
        texts << Text;
        // The null test comes first, so a call without an archive is recorded as false instead of
        // crashing, and testStartUp then fails on that false.
        archiveOpen << (archive && archive->IsConnected());
        return Text;
    }
};

// The folder imports of the start, with the number of searches run by then.
class RecordingCapture : public CaptureServices {
public:
    // One entry per import, at the same index as its count in searchesBefore.
    QStringList folders;
    QList<int> searchesBefore;
    // Has to be set before the first import, because ExecuteImportPath reads its counter directly.
    TVxArchive* archive = nullptr;

    // Takes the archive's search counter at the moment of the import. That turns an order of steps
    // into a number: a count taken after the start-up could not tell whether the documents were
    // listed before or after the import.
    void ExecuteImportPath(const QString& Folder) override {
        folders << Folder;
        searchesBefore << archive->ExecuteCount();
    }
};

// Compares the beginning of the file with the header text of SQLite 3 databases. SQLite leaves a
// new database file at zero bytes until something is written, so a match also shows that the file
// has been filled.
bool isSqliteFile(const QString& path) {
    return fileContent(path).startsWith("SQLite format 3");
}

} // namespace

// Qt Test calls initTestCase once, then init, the test and cleanup for each test or data row. A
// case may therefore change its files and settings freely, but whatever lives outside the members
// has to be reset in init or cleanup.
class TestFormVxMain : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates; // one archive and one type database, copied per case
    // Replaced by init for each case, so no database, pick list or log file passes from one case
    // to the next. It has to outlive the window and the data module, which hold files in it open.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same object that program() hands out. Tests change it between createWindow and
    // DelayedStartUp; changes made before createWindow would be lost with the old object.
    std::shared_ptr<TConfiguration> m_config;
    // Declared before m_window because the window is built on it: destruction runs in reverse
    // order, so the window goes first here too.
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module, so that the test can read the records after the start-up has
    // run.
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::unique_ptr<TFormVxMain> m_window;
    // The program folder as it was before the first case. Several cases point ProgramDir into
    // their own folder, and cleanup writes this value back.
    QString m_programDir;

    // Forms the name only and does not look for the file, so it also serves for files that are
    // meant to be absent, such as "fehlt.vxp".
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // "@name" stands for the case folder's file of that name.
    QString resolved(const QString& name) const {
        // Data functions run before init has created the case folder, so their rows cannot hold
        // real paths. With this mark "@a1.vxp" becomes the case folder's a1.vxp when the test
        // runs, while "{a}" or "SYNCHRONIZE=x" passes through unchanged. An empty string stays
        // empty, which the rows use for "none".
        return name.startsWith(QLatin1Char('@')) ? path(name.mid(1)) : name;
    }
    // Keeps the order of the arguments, which matters: the last archive argument wins and macros
    // are joined in the order given.
    QStringList resolved(const QStringList& names) const {
        QStringList result;
        for (const QString& name : names)
            result << resolved(name);
        return result;
    }
    // QFile::copy neither overwrites a file nor creates folders, so the name has to be new in the
    // case and its folder has to exist. A failed QVERIFY leaves just this helper; the failure is
    // recorded, but the calling test goes on.
    void copyTemplate(const QString& templateName, const QString& name) {
        QVERIFY(QFile::copy(m_templates.filePath(templateName), path(name)));
    }
    // The data module on a fresh settings object (first run over) and the
    // recording macro engine, then the window.
    void createWindow(const QStringList& arguments = {}) {
        // The data module comes first because the recorder needs its archive, and the window last
        // because it is built on the data module and finds settings and macro engine in place.
        // Called a second time within a case, it needs the old window and data module to be
        // released first, in that order.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        // Points into m_dm and is good for as long as that data module lives.
        m_docTypes->archive = m_dm->DocArchive();
        m_dm->SetDocTypes(m_docTypes);
        m_window = std::make_unique<TFormVxMain>(*m_dm, resolved(arguments));
    }
    // Searches the whole widget tree by object name and gives null when there is no such label.
    // Tests use that: a label of the no-archive screen may not exist at all in a window that went
    // straight to an archive.
    QLabel* label(const char* name) const {
        return m_window->findChild<QLabel*>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        // This name turns up in the expected window titles and in users.itm, so it has to be set
        // before any window is built.
        program().UserName = QStringLiteral("anna");
        // Creating the databases once and copying them is what lets each case start with three
        // archives of its own. init also takes types.apl from this folder.
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        m_programDir = program().ProgramDir;
    }

    // Runs before each data row as well. Recorded dialogs, the user list and the registry outlive
    // a case, so they are emptied first; testNewUserWindowTakesAShareOfTheScreen, for one, relies
    // on finding no user settings left by an earlier case.
    void init() {
        scriptedUi().clear();
        program().UserList.clear();
        TestEnvironment::clearRegistry();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The start-up writes users.itm into this folder. Without it each ordinary start would log
        // a failed write, the situation testUnwritableUsersFileIsLogged sets up on purpose.
        QDir().mkpath(path(QStringLiteral("common")));
        copyTemplate(QStringLiteral("types.apl"), QStringLiteral("types.apl"));
        // Three equal archives allow a case to tell which of several candidates was opened, and to
        // switch between archives, by the file name alone.
        for (const char* name : {"a1.vxp", "a2.vxp", "a3.vxp"})
            copyTemplate(QStringLiteral("archive.vxp"), QLatin1String(name));
        // The file exists but holds plain text, so opening it fails on its content. That is a
        // different case from a name without a file, which the start-up passes over.
        QVERIFY(writeFile(path(QStringLiteral("broken.apl")), "kein SQLite"));
    }

    // Also runs after a failed test, so it may meet members a test has already reset. The window
    // goes before the data module it is built on, and the folder goes last, once nobody holds its
    // databases open.
    void cleanup() {
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().ProgramDir = m_programDir;
        program().UserName = QStringLiteral("anna");
        // Catches dialogs that no test statement looked at. It stands after the shared state is
        // restored, because a failing comparison leaves the function at once and would otherwise
        // carry that state into the next case.
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The delayed start-up

    void testStartUp_data() {
        // Each row below gives ten values in exactly this order, and testStartUp fetches them by
        // these names. The first five describe the situation, the other five the expected outcome.
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<bool>("openLastDB");
        QTest::addColumn<QString>("lastArchive");
        QTest::addColumn<QString>("configuredArchive");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("openedArchive"); // empty: none
        QTest::addColumn<QString>("openedTypes");
        QTest::addColumn<QString>("errorTarget");
        QTest::addColumn<QStringList>("macroTexts");
        QTest::addColumn<QString>("reportedFile"); // the database named in an error box

        const QString a1 = QStringLiteral("@a1.vxp");
        // The plain start: no argument and no last archive, so DocDataBase decides. The type
        // database opens too, although no argument names it.
        QTest::newRow("the configured archive")
            << false << false << QString() << a1 << QStringList() << a1
            << QStringLiteral("@types.apl") << QString() << QStringList() << QString();
        // Arguments beat the configured archive, and of a2.vxp and a3.vxp the later one wins.
        QTest::newRow("two archive arguments: the last")
            << false << false << QString() << a1
            << QStringList{QStringLiteral("@a2.vxp"), QStringLiteral("@a3.vxp")}
            << QStringLiteral("@a3.vxp") << QStringLiteral("@types.apl") << QString()
            << QStringList() << QString();
        // The absent file comes last on purpose: if the last argument simply won, nothing would
        // open. As it is passed over, the earlier a2.vxp remains the choice.
        QTest::newRow("a missing archive argument is ignored")
            << false << false << QString() << a1
            << QStringList{QStringLiteral("@a2.vxp"), QStringLiteral("@fehlt.vxp")}
            << QStringLiteral("@a2.vxp") << QStringLiteral("@types.apl") << QString()
            << QStringList() << QString();
        // With OpenLastDB set, a2.vxp from the last session comes before the configured a1.vxp.
        QTest::newRow("the last archive when it exists")
            << false << true << QStringLiteral("@a2.vxp") << a1 << QStringList()
            << QStringLiteral("@a2.vxp") << QStringLiteral("@types.apl") << QString()
            << QStringList() << QString();
        // No file of the name geloescht.vxp is ever created, so the choice falls through to
        // DocDataBase without a message.
        QTest::newRow("the last archive deleted: the configured one")
            << false << true << QStringLiteral("@geloescht.vxp") << a1 << QStringList() << a1
            << QStringLiteral("@types.apl") << QString() << QStringList() << QString();
        // When the last and the configured archive are both gone, the window stays without an
        // archive. The type database is opened all the same, as the two do not depend on each
        // other here.
        QTest::newRow("both missing: no archive and no box")
            << false << true << QStringLiteral("@geloescht.vxp") << QStringLiteral("@fehlt.vxp")
            << QStringList() << QString() << QStringLiteral("@types.apl") << QString()
            << QStringList() << QString();
        // Switch names are matched without regard to case, while the value after the equals sign
        // is kept as written. The second switch must neither open an archive nor end up in the
        // macro text.
        QTest::newRow("the error target in lower case")
            << false << false << QString() << a1
            << QStringList{QStringLiteral("showerrortofile=/tmp/fehler.txt"),
                           QStringLiteral("SYNCHRONIZE=x")}
            << a1 << QStringLiteral("@types.apl") << QStringLiteral("/tmp/fehler.txt")
            << QStringList() << QString();
        // Both macros arrive as one text with a blank before each, hence " {a} {b}" with its
        // leading blank. The archive argument between them is left out of that text, and both
        // macros wait until a2.vxp is open, though "{a}" stands before it.
        QTest::newRow("two macro arguments run once, after opening")
            << false << false << QString() << a1
            << QStringList{QStringLiteral("{a}"), QStringLiteral("@a2.vxp"), QStringLiteral("{b}")}
            << QStringLiteral("@a2.vxp") << QStringLiteral("@types.apl") << QString()
            << QStringList{QStringLiteral(" {a} {b}")} << QString();
        // The broken file is named as an argument, so one box reports it and no type database is
        // open afterwards; the configured types.apl does not step in. The archive still opens.
        QTest::newRow("a broken type database is reported and the start goes on")
            << false << false << QString() << a1 << QStringList{QStringLiteral("@broken.apl")} << a1
            << QString() << QString() << QStringList() << QStringLiteral("@broken.apl");
        // On a first run the program creates its own databases below the common folder, and a2.vxp
        // and types.apl from the arguments are not used. The error target and the macro are still
        // honoured, which shows that arguments are sorted by kind and not dropped as a whole.
        QTest::newRow("a first start ignores database arguments but runs the rest")
            << true << false << QString() << a1
            << QStringList{QStringLiteral("@a2.vxp"), QStringLiteral("@types.apl"),
                           QStringLiteral("SHOWERRORTOFILE=EventLog"), QStringLiteral("{c}")}
            << QStringLiteral("@common/Archive/Archiv.vxp")
            << QStringLiteral("@common/appl/appl.apl") << QStringLiteral("EventLog")
            << QStringList{QStringLiteral(" {c}")} << QString();
    }

    // Carries out one row: build the window, put the row's settings in, run the start-up and
    // compare databases, settings, macro calls, boxes and the no-archive label with the row.
    void testStartUp() {
        QFETCH(bool, firstRun);
        QFETCH(bool, openLastDB);
        QFETCH(QString, lastArchive);
        QFETCH(QString, configuredArchive);
        QFETCH(QStringList, arguments);
        QFETCH(QString, openedArchive);
        QFETCH(QString, openedTypes);
        QFETCH(QString, errorTarget);
        QFETCH(QStringList, macroTexts);
        QFETCH(QString, reportedFile);

        // Has to come before the settings below, because it replaces m_config with a new object.
        createWindow(arguments);
        m_config->FirstRun = firstRun;
        m_config->OpenLastDB = openLastDB;
        m_config->LastOpenedDocDB = resolved(lastArchive);
        m_config->DocDataBase = resolved(configuredArchive);
        // The box comes up inside DelayedStartUp, so its answer is queued beforehand, and just for
        // the row that expects one.
        if (!reportedFile.isEmpty())
            scriptedUi().answerNext(mrOk);

        // Called directly and not through show(), so it has finished when the checks begin and no
        // event loop is involved.
        m_window->DelayedStartUp();

        const TVxArchive& archive = *m_dm->DocArchive();
        QCOMPARE(archive.IsConnected(), !openedArchive.isEmpty());
        if (!openedArchive.isEmpty()) {
            QCOMPARE(archive.DatabaseName(), resolved(openedArchive));
            // The opened archive is remembered as the last one whatever its source was, an
            // argument included.
            QCOMPARE(m_config->LastOpenedDocDB, resolved(openedArchive));
        }
        const TApplDatabase& types = *m_dm->ApplDatabase();
        QCOMPARE(types.IsConnected(), !openedTypes.isEmpty());
        if (!openedTypes.isEmpty())
            QCOMPARE(types.DatabaseName(), resolved(openedTypes));
        QCOMPARE(m_config->ShowErrorToFile, errorTarget);
        QCOMPARE(m_docTypes->texts, macroTexts);
        // Passes on an empty list as well, so rows without macros need no case of their own.
        QVERIFY(!m_docTypes->archiveOpen.contains(false));
        // The text stays available after it has been run, and is empty when the command line had
        // no macro.
        QCOMPARE(m_window->Starting().StartMacroText(),
                 macroTexts.isEmpty() ? QString() : macroTexts.first());

        const QStringList boxes = scriptedUi().shownTexts();
        if (reportedFile.isEmpty()) {
            QCOMPARE(boxes, QStringList());
        } else {
            QCOMPARE(boxes.size(), 1);
            // Just the beginning is compared, since the reason after the colon is not part of the
            // expected text.
            const QString expected =
                QStringLiteral("Datenbank \"%1\" konnte nicht geöffnet werden.:\r")
                    .arg(resolved(reportedFile));
            QVERIFY2(boxes.first().startsWith(expected), qPrintable(boxes.first()));
        }
        const QLabel* noArchive = label("LabelNoArchive");
        // With an archive open the label may be absent or hidden, and both give false here.
        // isVisibleTo is used because the window is never shown in this test: isVisible would be
        // false for each child, while isVisibleTo tells whether the label would appear together
        // with the window.
        QCOMPARE(noArchive && noArchive->isVisibleTo(m_window.get()), openedArchive.isEmpty());
        QVERIFY(m_window->Starting().StartUpDone());
        // First runs are left out here; testFirstStartInAnEmptyWorld checks the users file for
        // them.
        if (!firstRun) // the user joins the users file
            QCOMPARE(ReadPickListFile(path(QStringLiteral("common/users.itm"))),
                     QStringList{QStringLiteral("anna")});
    }

    // The window's first showing queues the start-up; it runs once.
    void testShowingRunsTheStartUpOnce() {
        createWindow({QStringLiteral("{x}")});
        m_config->DocDataBase = path(QStringLiteral("a1.vxp"));
        m_window->show();
        // Directly after show() nothing has run yet, which proves that the start-up waits for the
        // event loop. QTRY_VERIFY in the next line runs that loop until it is done.
        QVERIFY(!m_window->Starting().StartUpDone());
        QTRY_VERIFY(m_window->Starting().StartUpDone());
        m_window->hide();
        m_window->show();
        // Gives a second start-up, had the second showing queued one, time to run; it would appear
        // as a second entry in the recorded texts.
        QTest::qWait(20);
        QCOMPARE(m_docTypes->texts, QStringList{QStringLiteral(" {x}")});
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }

    void testFirstStartInAnEmptyWorld() {
        createWindow();
        // The name ends with a slash and the folder does not exist yet: init creates "common" and
        // not "neu", so all that is found below it later comes from the start-up.
        m_config->CommonFilesPath = path(QStringLiteral("neu")) + QLatin1Char('/');
        m_config->FirstRun = true;
        // With no type database configured the start has to choose the name itself; the check
        // further down expects neu/appl/appl.apl to be entered in the settings.
        m_config->ApplDataBase.clear();

        m_window->DelayedStartUp();

        for (const char* folder : {"neu", "neu/Archive", "neu/Layouts", "neu/appl"})
            QVERIFY2(QFileInfo(path(QLatin1String(folder))).isDir(), folder);
        const QString typesFile = path(QStringLiteral("neu/appl/appl.apl"));
        const QString archiveFile = path(QStringLiteral("neu/Archive/Archiv.vxp"));
        QVERIFY(isSqliteFile(typesFile));
        QVERIFY(isSqliteFile(archiveFile));
        QCOMPARE(m_config->ApplDataBase, typesFile);
        QCOMPARE(m_config->DocDataBase, archiveFile);
        QVERIFY(m_dm->ApplDatabase()->IsConnected());
        QVERIFY(m_dm->DocArchive()->IsConnected());
        // An active document query shows that the new archive has its tables and that its list was
        // loaded, which a mere connection would not.
        QVERIFY(m_dm->DocArchive()->QueryDoc()->Active());
        QVERIFY(!m_config->FirstRun);
        // A second settings object reads the stored values back. The checks on m_config alone
        // would also pass if the end of the first run were noted just in memory, and the next
        // start would then be a first start again.
        TConfiguration stored(false);
        stored.ReadMachineSettings();
        QVERIFY(!stored.FirstRun);
        QCOMPARE(stored.DocDataBase, archiveFile);
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
        // The user joins the users file once the common folder exists.
        QCOMPARE(ReadPickListFile(path(QStringLiteral("neu/users.itm"))),
                 QStringList{QStringLiteral("anna")});
        // A failed write of users.itm would be logged under its name, so this also fails when the
        // file is written before its folder exists.
        QVERIFY(!fileText(ErrorLogFile()).contains(QStringLiteral("users.itm")));
        // The to-do pick lists exist, so opening the archive logs nothing.
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"})
            QVERIFY2(QFileInfo(path(QStringLiteral("neu/")) + QLatin1String(list)).isFile(), list);
        QVERIFY2(!fileText(ErrorLogFile()).contains(QStringLiteral("Auswahllisten")),
                 qPrintable(fileText(ErrorLogFile())));
    }

    // The first start opens help topic 10 when the program has its page.
    void testFirstStartOpensItsHelpTopic() {
        createWindow();
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        QVERIFY(writeFile(program().ProgramDir + QStringLiteral("help/10.html"), "<p>Start</p>"));
        QStringList opened;
        // The opener captures the local list by reference, so it is replaced by an empty one
        // before the function ends. It also keeps the test from opening a real help viewer.
        SetHelpPageOpener([&opened](const QString& file) { opened << file; });
        m_config->CommonFilesPath = path(QStringLiteral("neu")) + QLatin1Char('/');
        m_config->FirstRun = true;
        m_window->DelayedStartUp();
        SetHelpPageOpener({});
        QCOMPARE(opened, QStringList{program().ProgramDir + QStringLiteral("help/10.html")});
        QVERIFY(!ShowHelpTopic(11)); // a topic without its page opens nothing
    }

    // A users file that cannot be written is logged; the start goes on.
    void testUnwritableUsersFileIsLogged() {
        // Set before the window is built, and the folder created, so that the log goes to
        // Error.log in a place of the case's own where its full text can be compared.
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        QDir().mkpath(program().ProgramDir);
        createWindow();
        // A folder that does not exist. This is not a first run, so the start does not create it,
        // and writing users.itm into it fails.
        m_config->CommonFilesPath = path(QStringLiteral("fehlt")) + QLatin1Char('/');
        m_config->DocDataBase = path(QStringLiteral("a1.vxp"));

        m_window->DelayedStartUp();

        QVERIFY(m_dm->DocArchive()->IsConnected());
        QCOMPARE(ErrorLogFile(), program().ProgramDir + QStringLiteral("Error.log"));
        const QString expected = QStringLiteral("In \"%1\" konnte nicht geschrieben werden.")
                                     .arg(path(QStringLiteral("fehlt/users.itm")));
        QVERIFY2(fileText(ErrorLogFile()).contains(expected), qPrintable(fileText(ErrorLogFile())));
        // The user is entered in the list in memory even though the file could not be written.
        QCOMPARE(program().UserList, QStringList{QStringLiteral("anna")});
    }

    // IMPORTPATH= shows all documents first, then imports the folder.
    void testImportPathSwitch() {
        // Written in mixed case to show that this switch, too, is found without regard to case.
        // The folder need not exist, because the recorder just notes its name.
        createWindow({QStringLiteral("ImportPath=/daten/eingang")});
        auto capture = std::make_shared<RecordingCapture>();
        // Set before the start-up runs, as the recorder reads this archive's counter during the
        // import.
        capture->archive = m_dm->DocArchive();
        m_dm->SetCapture(capture);
        m_config->DocDataBase = path(QStringLiteral("a1.vxp"));
        m_window->DelayedStartUp();
        QCOMPARE(capture->folders, QStringList{QStringLiteral("/daten/eingang")});
        // The opening's first record and its list of all documents, then the
        // list of all documents of the switch before the import.
        QCOMPARE(capture->searchesBefore, QList<int>{3});
    }

    // A folder import of the start that cannot run is logged and told; the
    // start goes on.
    void testImportPathThatCannotRunIsTold() {
        createWindow({QStringLiteral("IMPORTPATH=/daten/eingang")});
        m_dm->SetCapture(std::make_shared<CaptureServices>()); // no folder import
        m_config->DocDataBase = path(QStringLiteral("a1.vxp"));
        // One answer for one box; a second box would have no answer waiting, and the count below
        // would be wrong.
        scriptedUi().answerNext(mrOk);
        m_window->DelayedStartUp();
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().at(0).request;
        QCOMPARE(box.type, mtError);
        QCOMPARE(box.text, QStringLiteral("Der Ordner \"/daten/eingang\" konnte beim "
                                          "Programmstart nicht importiert werden (IMPORTPATH):\r"
                                          "Der Ordnerimport ist in diesem Programm nicht "
                                          "verfügbar."));
        // The log entry names the switch with its value before the reason, so the failing argument
        // can be found without the box.
        QVERIFY(fileText(ErrorLogFile())
                    .contains(QStringLiteral("Ordnerimport beim Start "
                                             "(IMPORTPATH=/daten/eingang): Der Ordnerimport")));
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }

    // Opening another archive closes the open one first.
    void testOpeningAnotherArchive() {
        createWindow();
        m_config->DocDataBase = path(QStringLiteral("a1.vxp"));
        m_window->DelayedStartUp();
        // Called while a1.vxp is open and its document list loaded. The checks that follow cover
        // the data side, the settings and the screen, because each of them has to move over to the
        // new archive.
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a2.vxp")));
        QCOMPARE(m_dm->DocArchive()->DatabaseName(), path(QStringLiteral("a2.vxp")));
        QVERIFY(m_dm->DocArchive()->QueryDoc()->Active());
        QCOMPARE(m_config->LastOpenedDocDB, path(QStringLiteral("a2.vxp")));
        // The opening flag has to be down again after a success; testFailedOpeningRaises checks
        // the same after an exception.
        QVERIFY(!m_window->Session().ArchiveOpening());
        QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("PanelMain"))
                    ->isVisibleTo(m_window.get()));
        QVERIFY(m_window->Session().CloseDocumentDatabase());
        QVERIFY(!m_dm->DocArchive()->IsConnected());
        // Closing also empties the name, so DatabaseName cannot tell afterwards which archive was
        // open last.
        QCOMPARE(m_dm->DocArchive()->DatabaseName(), QString());
    }

    // A failed opening raises to the caller and leaves the no-archive screen.
    void testFailedOpeningRaises() {
        // No start-up runs in this test, so the no-archive screen it finds at the end was put up
        // by the failed opening or by the window itself, not by DelayedStartUp.
        createWindow();
        QVERIFY(writeFile(path(QStringLiteral("kaputt.vxp")), "kein SQLite"));
        QVERIFY_THROWS_EXCEPTION(Exception, m_window->Session().OpenDocumentDatabase(
                                                path(QStringLiteral("kaputt.vxp"))));
        // The exception must not leave the flag set: the session has to count as idle again
        // although the opening did not reach its end.
        QVERIFY(!m_window->Session().ArchiveOpening());
        QVERIFY(!m_dm->DocArchive()->IsConnected());
        QVERIFY(label("LabelNoArchive"));
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("PanelMain"))
                     ->isVisibleTo(m_window.get()));
    }

    // Hints: the status tip goes to status panel 1 and stays the current hint;
    // status texts pass over it.
    void testHintsAndStatusTexts() {
        createWindow();
        const QLabel* panel = label("StatusPanelText");
        QStatusTipEvent tip(QStringLiteral("Suche im Volltextindex"));
        // The event is sent straight to the window, as Qt does when the mouse moves over an
        // action, so neither a menu nor a shown window is needed.
        QCoreApplication::sendEvent(m_window.get(), &tip);
        QCOMPARE(panel->text(), QStringLiteral("Suche im Volltextindex"));
        QCOMPARE(m_window->Status().CurrentHint(), QStringLiteral("Suche im Volltextindex"));
        // The panel shows one text at a time, while the hint is kept separately. That is why the
        // next two checks differ: the panel has the new text, CurrentHint still the old one.
        m_window->Status().ShowStatusText(QStringLiteral("Datenbank wird durchsucht..."));
        QCOMPARE(panel->text(), QStringLiteral("Datenbank wird durchsucht..."));
        QCOMPARE(m_window->Status().CurrentHint(), QStringLiteral("Suche im Volltextindex"));

        auto* progress = m_window->findChild<QProgressBar*>(QStringLiteral("ThreadProgressBar"));
        QWidget* progressPanel = progress->parentWidget();
        // isHidden reads the widget's own state. isVisible would be false throughout, since the
        // window is not shown in this test.
        QVERIFY(progressPanel->isHidden());
        // Ten words in all with four done gives a bar value of 4 and a remainder of 10 - 4 = 6,
        // the number in the status tip below.
        m_window->Status().ShowFtiProgress(10, 4);
        QVERIFY(!progressPanel->isHidden());
        QCOMPARE(progressPanel->width(), 80);
        QCOMPARE(progress->value(), 4);
        QCOMPARE(progress->toolTip(), QStringLiteral("aktualisiere Gesamtindex"));
        QCOMPARE(progress->statusTip(), QStringLiteral("aktualisiere Gesamtindex: noch 6 Wörter"));
        // A total of zero stands for no work left and takes the whole panel away.
        m_window->Status().ShowFtiProgress(0, 0);
        QVERIFY(progressPanel->isHidden());
    }

    // ---- The window

    void testUpdateCaption_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("expected"); // %1: the archive's caption
        QTest::newRow("no archive") << false << false << QStringLiteral("Vexaro Pro - anna");
        QTest::newRow("an archive") << true << false << QStringLiteral("Vexaro Pro - anna @ %1");
        QTest::newRow("archived documents")
            << true << true << QStringLiteral("Vexaro Pro - anna @ [%1] archivierte Dokumente");
    }

    void testUpdateCaption() {
        QFETCH(bool, open);
        QFETCH(bool, archived);
        QFETCH(QString, expected);
        createWindow();
        // An empty name makes the start-up finish without an archive, which is how the first row
        // gets its title.
        m_config->DocDataBase = open ? path(QStringLiteral("a1.vxp")) : QString();
        m_window->DelayedStartUp();
        TVxArchive& archive = *m_dm->DocArchive();
        QCOMPARE(archive.IsConnected(), open);
        if (archived)
            archive.SetDocTableSource(dtsDocArchive); // the data module rebuilds the caption
        // An empty caption would make the comparison below pass without showing that the archive's
        // name gets into the title.
        if (open)
            QVERIFY(!archive.Caption().isEmpty());
        // The title without an archive has no %1, and QString::arg warns when it finds no place to
        // fill, so that text is compared as it is.
        QCOMPARE(m_window->windowTitle(), open ? expected.arg(archive.Caption()) : expected);
    }

    // Checks texts, hints, tags and positions of the screen against fixed numbers, so a change of
    // its layout has to be made here as well.
    void testNoArchiveScreen() {
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        QDir().mkpath(program().ProgramDir);
        const QString logo = program().ProgramDir + QStringLiteral("logo.bmp");
        // The size is chosen here so that the label's size and the position of the text beside it
        // can be calculated.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(logo, "BMP"));
        createWindow();
        m_window->DelayedStartUp();

        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("PanelMain"))
                     ->isVisibleTo(m_window.get()));
        const QLabel* picture = label("ImageNoArchive");
        QVERIFY(picture);
        QCOMPARE(picture->toolTip(), logo);
        QCOMPARE(picture->size(), QSize(64, 48));
        QCOMPARE(label("LabelNoArchive")->text(),
                 QStringLiteral("Es ist kein Dokumentarchiv geöffnet"));
        // The text starts to the right of the picture: 60 + 64 (the width of the logo) + 40 = 164.
        // A wider logo moves it accordingly.
        QCOMPARE(label("LabelNoArchive")->pos(), QPoint(60 + 64 + 40, 80));
        // Filled after the window exists, since the hint of the second link is read from the
        // window's own action. The tops lie 25 pixels apart: 115, 140, 165.
        const struct {
            const char* name;
            QString text;
            QString hint;
            int tag;
            int top;
        } links[] = {
            {"LinkOpenArchive", QStringLiteral("Dokumentarchiv öffnen"),
             QStringLiteral("Öffnet ein Archiv (Dokumentdatenbank)"), 1, 115},
            // The link takes the hint of the action it runs.
            {"LinkNewArchive", QStringLiteral("Neues Archiv erstellen"),
             m_window->Actions().Action(QStringLiteral("ActFileDBNew"))->toolTip(), 2, 140},
            {"LinkOnlineHelp", QStringLiteral("Online-Hilfe"),
             QStringLiteral("Hilfethema \"Datenbank öffnen\""), 5, 165},
        };
        for (const auto& link : links) {
            const QLabel* linkLabel = label(link.name);
            QVERIFY2(linkLabel, link.name);
            QCOMPARE(linkLabel->text(), link.text);
            QCOMPARE(linkLabel->toolTip(), link.hint);
            // The tag is kept as a dynamic property; one that was never set would read as 0, which
            // none of the three links uses.
            QCOMPARE(linkLabel->property("tag").toInt(), link.tag);
            QCOMPARE(linkLabel->y(), link.top);
            QCOMPARE(linkLabel->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    // The no-archive screen shows only while no archive is open: opened
    // after a start without one, and opened again after closing, it hides.
    void testNoArchiveScreenHidesWhileAnArchiveIsOpen() {
        createWindow();
        m_window->DelayedStartUp();
        // This one pointer serves for all the checks below, so the window has to hide and show the
        // same widget and not build a new screen each time.
        const auto* screen = m_window->findChild<QWidget*>(QStringLiteral("NoArchiveScreen"));
        QVERIFY(screen);
        QVERIFY(screen->isVisibleTo(m_window.get()));
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("PanelMain"))
                    ->isVisibleTo(m_window.get()));
        QVERIFY(!screen->isVisibleTo(m_window.get()));

        // Opening may have started the index thread, and while it runs the archive refuses to
        // close, as testIndexThreadKeepsTheArchiveOpen shows. Without this wait the close action
        // below could fail now and then.
        QTRY_VERIFY(!m_dm->DocArchive()->FtiThreadRunning());
        QVERIFY(m_window->Actions().ExecuteAction(QStringLiteral("ActFileDbClose")));
        QVERIFY(!m_dm->DocArchive()->IsConnected());
        QVERIFY(screen->isVisibleTo(m_window.get()));
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        QVERIFY(!screen->isVisibleTo(m_window.get()));
    }

    // A new user's window lies 10 pixels in from the available area's
    // corner and takes three quarters of it at least, within the area less
    // 20 pixels.
    void testNewUserWindowTakesAShareOfTheScreen() {
        createWindow();
        QVERIFY(!m_config->UserSettingsFound);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(m_window->pos(), available.topLeft() + QPoint(10, 10));
        // The share is limited by the margin: for 1000 pixels the lower bound is min(750, 980) =
        // 750 and the upper 980. Below 80 pixels three quarters would exceed the width less 20, at
        // 60 for instance 45 against 40, and the smaller value keeps the range from being empty.
        QVERIFY2(m_window->width() >= std::min(available.width() * 3 / 4, available.width() - 20) &&
                     m_window->width() <= available.width() - 20,
                 qPrintable(QString::number(m_window->width())));
        QVERIFY2(m_window->height() >=
                         std::min(available.height() * 3 / 4, available.height() - 20) &&
                     m_window->height() <= available.height() - 20,
                 qPrintable(QString::number(m_window->height())));
    }

    void testComponentsAndMenus() {
        createWindow();
        // These object names are what findChild goes by, here and in the other tests, so renaming
        // a widget in the window shows up in this list first.
        for (const char* name : {"PanelMain",
                                 "PanelProjectNav",
                                 "LabelProjectNav",
                                 "PanelCmbxDBSelect",
                                 "CmBxDBSelect",
                                 "ProjectNavigator",
                                 "SplitterProjectNav",
                                 "PanelTableAndFields",
                                 "LayoutPanelSearchFields",
                                 "BtnLockSearch",
                                 "BtnSearch",
                                 "LabelFTI",
                                 "EditFTI",
                                 "SplitterMain",
                                 "PanelDBGrid",
                                 "DBGridDoc",
                                 "PanelTableInfo",
                                 "IconImage",
                                 "PanelDockingAtGrid",
                                 "StatusBarMain",
                                 "ThreadProgressBar"})
            QVERIFY2(m_window->findChild<QWidget*>(QLatin1String(name)), name);
        QCOMPARE(label("LabelProjectNav")->text(), QStringLiteral("  Projektnavigator"));
        QCOMPARE(label("LabelFTI")->text(), QStringLiteral("Im Index"));
        QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("DBGridDoc"))->toolTip(),
                 QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument"));

        QStringList shown;
        QStringList hidden;
        // Sorts each menu of the bar into one of the two lists while keeping the bar's order,
        // which the comparisons below rely on.
        for (const QAction* menu : m_window->findChild<QMenuBar*>()->actions())
            (menu->isVisible() ? shown : hidden) << menu->text();
        QCOMPARE(shown,
                 (QStringList{"Da&tei", "&Dokument", "&Bearbeiten", "&Suchen", "&Ansicht",
                              "&Optionen", "Ad&ministrator", "&Hilfe", "Auto&CAD", "&MegaCAD"}));
        QCOMPARE(hidden, QStringList{QStringLiteral("&Entwickler")});
        // No start-up has run, so the title still lacks the user; testUpdateCaption sees " - anna"
        // added after DelayedStartUp.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Vexaro Pro"));
        // A new user's window shows the search panel up to the full-text field.
        const QWidget* editFti = m_window->findChild<QWidget*>(QStringLiteral("EditFTI"));
        QCOMPARE(m_window->pos(), QPoint(10, 10));
        QVERIFY(m_window->width() >= 134 + editFti->sizeHint().width() + 50);
        // Names of no action are refused.
        QVERIFY(!m_window->Actions().Action(QStringLiteral("ActGibtEsNicht")));
        QVERIFY(!m_window->Actions().ExecuteAction(QStringLiteral("ActGibtEsNicht")));
        // The data module reaches its window through this interface, and by now the form's own
        // implementation has to be registered there.
        QVERIFY(dynamic_cast<DataModuleWindow*>(&m_dm->Window()));
        // Gone windows are not asked any more.
        m_window.reset();
        // There is nothing to compare: the call would reach a destroyed window if the form had not
        // taken itself out of the data module.
        m_dm->DocArchiveCaptionChange(nullptr);
    }

    // ---- The type database, reopening, recent archives, search state, closing

    void testRecentArchivesKeepThreeOfTheArchiveFolder() {
        createWindow();
        const QString folder = path(QStringLiteral("common/Archive/"));
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"r1.vxp", "r2.vxp", "r3.vxp", "r4.vxp"})
            copyTemplate(QStringLiteral("archive.vxp"),
                         QStringLiteral("common/Archive/") + QLatin1String(name));
        // No start-up runs in this test, so the type database is opened by hand in its place.
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        // Each opening puts its archive on top of the list. With r4.vxp as the fourth, r1.vxp
        // falls off the end and r4, r3, r2 remain.
        for (const char* name : {"r1.vxp", "r2.vxp", "r3.vxp", "r4.vxp"})
            m_window->Session().OpenDocumentDatabase(folder + QLatin1String(name));
        QCOMPARE(m_window->Session().RecentArchiveList().Entries(),
                 (QStringList{QStringLiteral("r4.vxp"), QStringLiteral("r3.vxp"),
                              QStringLiteral("r2.vxp")}));
        // Known entries move and are not added twice: r4, r3, r2 becomes r2, r4, r3, still three
        // entries.
        m_window->Session().OpenDocumentDatabase(folder +
                                                 QStringLiteral("r2.vxp")); // moves to the top
        m_window->Session().OpenDocumentDatabase(
            path(QStringLiteral("a1.vxp"))); // elsewhere: not listed
        QCOMPARE(m_window->Session().RecentArchiveList().Entries(),
                 (QStringList{QStringLiteral("r2.vxp"), QStringLiteral("r4.vxp"),
                              QStringLiteral("r3.vxp")}));
        // The menu is compared after the last opening, the one that was not listed, so it has to
        // match the list and not the archive now open.
        auto* menu = m_window->findChild<QMenu*>(QStringLiteral("MenuRecentArchives"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("r2.vxp"));
    }

    void testOpenApplDatabaseFallsBack() {
        createWindow();
        TApplDatabase& types = *m_dm->ApplDatabase();
        m_window->Session().OpenApplDatabase(path(QStringLiteral("types.apl")));
        QVERIFY(types.IsConnected());
        QCOMPARE(m_config->LastOpenedApplDB, path(QStringLiteral("types.apl")));
        // With types.apl open before, a file that cannot be opened brings the old database back
        // without a box. The start-up case with the same broken file differs: nothing was open
        // there, so it is reported.
        m_window->Session().OpenApplDatabase(path(QStringLiteral("broken.apl")));
        QVERIFY(types.IsConnected());
        QCOMPARE(types.DatabaseName(), path(QStringLiteral("types.apl")));
        // The failed name must not be stored, otherwise the next session would begin with the
        // broken file.
        QCOMPARE(m_config->LastOpenedApplDB, path(QStringLiteral("types.apl")));
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
    }

    void testReopenOpensTheSameArchive() {
        createWindow();
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a2.vxp")));
        const int searches = m_dm->DocArchive()->ExecuteCount();
        // A plain close empties DatabaseName, as testOpeningAnotherArchive shows, so the checks
        // below make sure that the name is back after closing and opening again.
        m_window->Session().ReopenDocumentDatabase();
        QVERIFY(m_dm->DocArchive()->IsConnected());
        QCOMPARE(m_dm->DocArchive()->DatabaseName(), path(QStringLiteral("a2.vxp")));
        QVERIFY(m_dm->DocArchive()->ExecuteCount() >= 1);
        Q_UNUSED(searches)
    }

    // A new window opens the archive with the navigator's node the user left:
    // the navigator is filled before the search state picks its node.
    void testNavigatorNodeComesBackWithTheArchive() {
        createWindow();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        TVxDBField* project = m_dm->DocArchive()->DBFields()->FindField(QStringLiteral("PROJECT"));
        QVERIFY(project);
        project->PickItems = {QStringLiteral("Bau"), QStringLiteral("Bau\\Nord"),
                              QStringLiteral("Vertrieb")};
        // Stores the list, because the second window further down works with a new data module and
        // can know the projects just from what was saved.
        project->SavePickItems();
        // The navigator does not watch the field. It has to be told of the new list before
        // "Vertrieb" can be selected in it.
        m_window->UpdatePickListControls(*project);
        auto* navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        QVERIFY(navigator->SelectOriItem(QStringLiteral("Vertrieb"), true));
        // The archive is closed and the window and data module are destroyed before the second
        // window is made, so the selection can come back solely from stored state.
        QVERIFY(m_window->Session().CloseDocumentDatabase());

        m_window.reset();
        m_dm.reset();
        createWindow();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        // The earlier pointer belonged to the destroyed window, so the navigator is looked up
        // again.
        navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        QCOMPARE(navigator->GetSelectedOriItem(), QStringLiteral("Vertrieb"));
    }

    // One click on a project in the shown window selects it alone and makes
    // it current; with the search button up nothing is searched yet.
    void testClickSelectsAProject() {
        createWindow();
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        TVxDBField* project = m_dm->DocArchive()->DBFields()->FindField(QStringLiteral("PROJECT"));
        QVERIFY(project);
        project->PickItems = {QStringLiteral("Bau"), QStringLiteral("Vertrieb")};
        project->SavePickItems();
        m_window->UpdatePickListControls(*project);
        m_window->show();
        // The click below needs real item positions, and those are settled once the window is laid
        // out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        QVERIFY(navigator->isVisible());
        // Taken after the opening and its own searches, so that the final comparison counts the
        // clicks alone.
        const int queries = m_dm->DocArchive()->ExecuteCount();
        // Two clicks in turn: the second shows that a new selection replaces the first and does
        // not add to it.
        for (const QString& name : {QStringLiteral("Vertrieb"), QStringLiteral("Bau")}) {
            QTreeWidgetItem* node = navigator->findItems(name, Qt::MatchExactly).value(0);
            QVERIFY(node);
            // Item rectangles are given in the coordinates of the viewport, and the viewport
            // receives the mouse events, so the click goes there and not to the tree itself.
            QTest::mouseClick(navigator->viewport(), Qt::LeftButton, {},
                              navigator->visualItemRect(node).center());
            QCOMPARE(navigator->currentItem(), node);
            QCOMPARE(navigator->selectedItems(), QList<QTreeWidgetItem*>{node});
            QCOMPARE(navigator->GetSelectedOriItem(), name);
        }
        QCOMPARE(m_dm->DocArchive()->ExecuteCount(), queries);
    }

    // Closing the window closes the archive and stores the settings.
    void testClosingStoresTheSettings() {
        createWindow();
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        const QString folder = path(QStringLiteral("common/Archive/"));
        QVERIFY(QDir().mkpath(folder));
        // Placed in the archive folder because just archives from there enter the recent list. The
        // folder is created first, as copying does not do so.
        copyTemplate(QStringLiteral("archive.vxp"), QStringLiteral("common/Archive/x.vxp"));
        m_window->Session().OpenDocumentDatabase(folder + QStringLiteral("x.vxp"));
        m_window->show();
        // close() gives true when the window accepted the closing; with a running index thread it
        // would be refused.
        QVERIFY(m_window->close());
        QVERIFY(!m_dm->DocArchive()->IsConnected());
        TConfiguration stored(false);
        stored.ReadUserSettings();
        // The recent list holds the bare name for an archive of the archive folder, while
        // LastOpenedDocDB in the next check holds the full path.
        QCOMPARE(stored.LastOpenedDBs, QStringList{QStringLiteral("x.vxp")});
        QCOMPARE(stored.LastOpenedDocDB, folder + QStringLiteral("x.vxp"));
    }

    // ---- Version-5 archives

    void testVersion5ArchiveWithoutConverter() {
        createWindow();
        // A program folder of the case's own that stays empty, so that no converter can be found
        // in it.
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(program().ProgramDir));
        // The content is not a Paradox table. The session has to go by the file's name or kind
        // here, since nothing in this test could read it.
        const QString old = path(QStringLiteral("alt/document.db"));
        QVERIFY(writeFile(old, "Paradox"));
        scriptedUi().answerNext(mrOk);
        // Two signals for one failure: the box tells the user, and the exception tells the caller
        // that no archive was opened.
        QVERIFY_THROWS_EXCEPTION(Exception, m_window->Session().OpenDocumentDatabase(old));
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().at(0).request;
        QCOMPARE(box.type, mtError);
        QVERIFY2(box.text.startsWith(QStringLiteral("Die Datenbank \"%1\" wurde mit einer "
                                                    "älteren Vexaro-Version erstellt.Das Archiv "
                                                    "kann nicht konvertiert werden, weil das "
                                                    "Programm \"vexmigrate\" nicht gefunden wurde.")
                                         .arg(old)),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(
            QStringLiteral("kopieren sie es nach \"%1\"\r").arg(program().ProgramDir)));
        QVERIFY(!m_dm->DocArchive()->IsConnected());
    }

    // A script stands in for vexmigrate and records its arguments; the new
    // archive is created and converted, and opened only when the conversion
    // was complete (exit code 0). A busy window is shown meanwhile; its
    // Cancel ends a converter that would never end.
    void testVersion5ArchiveIsConverted_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("box");
        QTest::newRow("complete") << QStringLiteral("exit 0") << false << true << false;
        QTest::newRow("failed") << QStringLiteral("exit 1") << false << false << false;
        QTest::newRow("not started") << QStringLiteral("exit 2") << false << false << false;
        // $$ is the shell's own process number, so the script ends by a signal and not with an
        // exit code. That is the one ending the program reports with a box of its own.
        QTest::newRow("killed") << QStringLiteral("kill -9 $$") << false << false << true;
        // exec replaces the shell by sleep under the same process number. The number written to
        // the file is therefore that of the process to be ended, and no child stays behind when
        // the converter is killed.
        QTest::newRow("cancelled") << QStringLiteral("exec sleep 600") << true << false << false;
    }
    void testVersion5ArchiveIsConverted() {
        QFETCH(QString, ending);
        QFETCH(bool, cancel);
        QFETCH(bool, opened);
        QFETCH(bool, box);
        createWindow();
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        const QString converter = program().ProgramDir + QStringLiteral("vexmigrate");
        const QString argsFile = path(QStringLiteral("args.txt"));
        const QString pidFile = path(QStringLiteral("pid.txt"));
        // The script first writes the number of its arguments and then each on a line of its own,
        // so a path with a blank that was split in two would show as a higher count and an extra
        // line. It also notes its process number before the row's ending takes effect.
        QVERIFY(writeFile(
            converter,
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\necho $$ > '%2'\n%3\n")
                .arg(argsFile, pidFile, ending)
                .toUtf8()));
        // The system starts a script just when it is executable, and a newly written file is not.
        QVERIFY(QFile::setPermissions(converter,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString old = path(QStringLiteral("altes Archiv/document.db"));
        QVERIFY(writeFile(old, "Paradox"));
        // The name the program should propose: the old archive's folder name with the new suffix,
        // placed in the archive folder. The blank in it is deliberate, as it tests how arguments
        // are passed.
        const QString newName = path(QStringLiteral("common/Archive/altes Archiv.vxp"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("common/Archive"))));
        // Answers are queued in the order of the questions: agree to the conversion, name the new
        // archive, and in the killed row confirm the error box.
        scriptedUi().answerNext(mrOk);
        scriptedUi().answerNextFiles({newName});
        if (box)
            scriptedUi().answerNext(mrOk);
        if (cancel)
            scriptedUi().cancelProgressAt(0);
        // Nothing converted: the opening fails for the missing file.
        bool raised = false;
        // Just a database error counts as the expected failure; another exception leaves the test
        // and fails it.
        try {
            m_window->Session().OpenDocumentDatabase(old);
        } catch (const EDatabaseError&) {
            raised = true;
        }
        QCOMPARE(raised, !opened);
        // Two arguments: the old folder with a closing slash and the new file. This is compared in
        // each row, so the converter has to be started the same way whatever its end.
        QCOMPARE(fileText(argsFile),
                 QStringLiteral("2\n%1\n%2\n")
                     .arg(path(QStringLiteral("altes Archiv")) + u'/', newName));
        const FileRequest& request = scriptedUi().fileRequests().last();
        QCOMPARE(request.caption, QStringLiteral("Neues Archiv"));
        QCOMPARE(request.fileName, newName); // the old folder's name in the archive folder
        QCOMPARE(request.defaultSuffix, QStringLiteral("vxp"));
        QCOMPARE(scriptedUi().shown().at(0).request.helpContext, 501);
        QVERIFY(scriptedUi().shown().at(0).request.text.startsWith(
            QStringLiteral("Neues Datenbankformat.\r")));
        QCOMPARE(m_dm->DocArchive()->IsConnected(), opened);
        if (opened)
            QCOMPARE(m_dm->DocArchive()->DatabaseName(), newName);
        // The screen shown while converting goes once the new archive shows.
        const auto* screen = m_window->findChild<QWidget*>(QStringLiteral("NoArchiveScreen"));
        QVERIFY(screen);
        QCOMPARE(screen->isVisibleTo(m_window.get()), !opened);
        // The question before the conversion is the first box; the killed converter adds the
        // second.
        QCOMPARE(scriptedUi().shown().size(), box ? 2 : 1);
        // The window has to accept input again after each ending, the cancelled one included.
        QVERIFY(m_window->isEnabled());
        QCOMPARE(scriptedUi().progress().size(), 1);
        QCOMPARE(scriptedUi().progress().at(0).caption, QStringLiteral("Konvertierung"));
        QVERIFY(scriptedUi().progress().at(0).finished);
        // The converter has ended and been waited for.
        const QString pid = fileText(pidFile).trimmed();
        QVERIFY(!pid.isEmpty());
        // On Linux a process that has ended keeps its entry in /proc until its parent has waited
        // for it. An absent entry thus proves both the end and the waiting, which the exit code
        // alone would not.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + pid));
    }

    void testVersion5ConversionCancelled() {
        createWindow();
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        // The converter has to be there, otherwise the message about the program not being found
        // would take the answer meant for the question.
        QVERIFY(writeFile(program().ProgramDir + QStringLiteral("vexmigrate"), "#!/bin/sh\n"));
        const QString old = path(QStringLiteral("alt/document.db"));
        QVERIFY(writeFile(old, "Paradox"));
        scriptedUi().answerNext(mrCancel);
        // Refusing the question gives an empty name and raises nothing, and the file dialog is not
        // reached.
        QCOMPARE(m_window->Session().ConvertVersion5Archive(old), QString());
        QVERIFY(scriptedUi().fileRequests().isEmpty());
    }

    // The open archive stays open until the user has named the new one: a
    // cancelled question or name leaves it open and shown, without an error.
    void testOpenArchiveStaysUntilTheNewNameIsChosen_data() {
        QTest::addColumn<bool>("agreed");
        QTest::newRow("question cancelled") << false;
        QTest::newRow("name not chosen") << true;
    }
    void testOpenArchiveStaysUntilTheNewNameIsChosen() {
        QFETCH(bool, agreed);
        createWindow();
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        program().ProgramDir = path(QStringLiteral("programm")) + QLatin1Char('/');
        QVERIFY(writeFile(program().ProgramDir + QStringLiteral("vexmigrate"), "#!/bin/sh\n"));
        const QString old = path(QStringLiteral("alt/document.db"));
        QVERIFY(writeFile(old, "Paradox"));
        scriptedUi().answerNext(agreed ? mrOk : mrCancel);
        // An empty list of files stands for a dialog left without a choice.
        if (agreed)
            scriptedUi().answerNextFiles({});
        // Called without a guard on purpose: an exception would fail the test. Elsewhere an old
        // archive that is not converted raises, but here the user changed his mind and an archive
        // is still open.
        m_window->Session().OpenDocumentDatabase(old);
        QVERIFY(m_dm->DocArchive()->IsConnected());
        QCOMPARE(m_dm->DocArchive()->DatabaseName(), path(QStringLiteral("a1.vxp")));
        QVERIFY(m_dm->DocArchive()->QueryDoc()->Active());
        // The file dialog follows the question, so it is asked for once in the row that agreed and
        // not at all in the other.
        QCOMPARE(scriptedUi().fileRequests().size(), agreed ? 1 : 0);
    }

    // A new entry of PROJECT's pick list reaches the navigator.
    void testNewProjectReachesTheNavigator() {
        createWindow();
        m_dm->ApplDatabase()->SetDatabaseName(path(QStringLiteral("types.apl")));
        m_dm->ApplDatabase()->Open();
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a1.vxp")));
        TVxDBField* project = m_dm->DocArchive()->DBFields()->FindField(QStringLiteral("PROJECT"));
        QVERIFY(project);
        project->AddItemToPickList(QStringLiteral("Neubau"), false);
        // Adding to the field does not reach the tree by itself; this call passes the new list on
        // to the controls that show it.
        m_window->UpdatePickListControls(*project);
        auto* navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        // Checked twice: OriItems is the navigator's list of entries, and findItems looks for the
        // node built from it at any depth.
        QVERIFY(navigator->OriItems.contains(QStringLiteral("Neubau")));
        QVERIFY(!navigator->findItems(QStringLiteral("Neubau"), Qt::MatchRecursive).isEmpty());
    }

    // While the index thread works, the archive may not close: opening
    // another leaves the open one and its grid as they are, and the window
    // stays open.
    void testIndexThreadKeepsTheArchiveOpen() {
        createWindow();
        m_config->DocDataBase = path(QStringLiteral("a1.vxp"));
        m_window->DelayedStartUp(); // done: showing the window starts nothing more
        auto* grid = m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc"));
        QVERIFY(grid && grid->model());
        // The number of columns shows whether the grid still has its query: it is noted before the
        // refused opening and compared after it.
        const int columns = grid->model()->columnCount();
        QVERIFY(columns > 0);
        m_window->show();

        TFullTextRetrieval& index = *m_dm->DocArchive()->FullTextRetrieval();
        // One queued word gives the update thread something to do.
        index.Queue().Add({1, 1, ftoAddWord, QStringLiteral("wort")});
        index.StartUpdateThread();
        // The thread stays known until this thread hears of its end.
        QVERIFY(index.UpdateThreadRunning());
        const QString running = QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch "
                                               "im Hintergrund.");
        // Each of the two attempts, opening and closing, shows the same box and needs its own
        // answer.
        scriptedUi().answerNext(mrOk);
        m_window->Session().OpenDocumentDatabase(path(QStringLiteral("a2.vxp")));
        QCOMPARE(m_dm->DocArchive()->DatabaseName(), path(QStringLiteral("a1.vxp")));
        QVERIFY(m_dm->DocArchive()->IsConnected());
        QCOMPARE(grid->model()->columnCount(), columns);
        QVERIFY(!m_window->Session().ArchiveOpening());
        scriptedUi().answerNext(mrOk);
        // The refused closing makes close() return false, and the window has to remain on the
        // screen.
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QCOMPARE(scriptedUi().shownTexts(), (QStringList{running, running}));
        scriptedUi().clear();
        // Waits for the thread while the event loop runs, because cleanup destroys the data module
        // with the archive the thread works on.
        QTRY_VERIFY(!index.UpdateThreadRunning());
    }

    // ---- The controllers' steps in the window

    // The to-do list filters again once an archive shows (the last of the
    // session's steps) and follows the current document the window hears of.
    void testToDoListFollowsTheWindow() {
        // Written into the file before an archive object opens it. Each document has one to-do
        // with the same number as itself, so the numbers read later tell both which to-dos are
        // shown and which document they belong to.
        vxtest::runSqliteStatements(
            path(QStringLiteral("a2.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, USERNAME) "
                            "VALUES (1, 'Angebot', 'Text', 'D', 'anna'), "
                            "(2, 'Rechnung', 'Text', 'D', 'anna')"),
             QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME, USERNAME, CREATORNAME, "
                            "PRIVAT, HINTPOPUP, TODODATE, HINTDATE) VALUES "
                            "(1, 1, 'Anrufen', 'anna', 'anna', 'F', 'F', '2026-03-27 09:00:00', "
                            "'2026-03-27 09:00:00'), "
                            "(2, 2, 'Ablegen', 'anna', 'anna', 'F', 'F', '2026-03-27 09:00:00', "
                            "'2026-03-27 09:00:00')")});
        createWindow();
        m_config->TimerFistInterval = 3600000; // no reminder meanwhile
        m_config->DocDataBase = path(QStringLiteral("a2.vxp"));
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Reads the rows the current filter leaves, from the first to the end. It moves the
        // query's position and leaves it behind the last row.
        const auto todoIds = [this] {
            QList<int> ids;
            VxDataSet& query = *m_dm->DocArchive()->QueryTodo();
            for (query.First(); !query.Eof(); query.Next())
                ids << query.FieldByName(QStringLiteral("TODOID")).AsInteger();
            return ids;
        };
        QVERIFY(m_window->Actions().ExecuteAction(QStringLiteral("ActViewToDo")));
        TFormToDo* form = FormToDo();
        QVERIFY(form);
        // Set without applying it, so the list changes just when something filters again; the
        // reopening in the next line has to do that, giving the one to-do with number 2.
        form->TodoIDList = QStringLiteral("2");
        m_window->Session().ReopenDocumentDatabase();
        QCOMPARE(todoIds(), QList<int>{2});

        // From here the current document decides. The expected result is to-do 1, which the
        // earlier restriction to number 2 would exclude, so the action has to replace that
        // restriction.
        QVERIFY(form->ExecuteAction(QStringLiteral("ActFilterShowTodosForDoc")));
        QVERIFY(m_dm->DocArchive()->LocateDocID(1));
        // Moving the record alone is not what is tested: the window is told of the new document
        // and has to pass it on to the list.
        m_window->CurrentDocChanged();
        QCOMPARE(todoIds(), QList<int>{1});
    }
};

// Supplies main() for this class. The moc file after it is included because a class with Q_OBJECT
// that is defined in a source file needs its generated code in the same unit.
VX_TEST_MAIN_WIDGETS(TestFormVxMain)
#include "tst_FormVxMain.moc"
