/*
 * Drives the document information actions through a host window whose dialogs and messages are
 * answered by a script. init() makes a folder with an archive of three letters, and start() then
 * builds the window, a fake report service and the commands before it opens that archive. A test
 * selects documents, queues the answer for the dialog to come and runs an action by name; the
 * answer has to be queued first, because the dialog is shown and closed inside run(). cleanup()
 * stops the window before it removes the folder and checks that no request came up unscripted.
 */
#include "mainwindow/commands/DocumentInfoCommands.h"

#include "CommandsFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The access report: one line per file; the first report presses Escape.
class FakeAdmin : public AdminServices {
public:
    // Receives the posted Escape, so start() sets it before a test can turn on escapeOnFirst.
    QWidget* window = nullptr;
    bool escapeOnFirst = false;
    QStringList reported;
    bool HasFileAccessRightsReport() const override { return true; }
    // The name is recorded before the size is tested, so a size of 1 means the first call. Tests
    // read the list afterwards to see which files were asked for, and in which order.
    QStringList FileAccessRightsReport(const QString& FileName) override {
        reported << FileName;
        // postEvent only queues the key and takes ownership of the event. This call therefore
        // still returns its line, and the key arrives once events are processed.
        if (escapeOnFirst && reported.size() == 1)
            QCoreApplication::postEvent(window,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        return {QStringLiteral("Rechte von ") + QFileInfo(FileName).fileName()};
    }
};

} // namespace

// One object serves the whole run, so whatever a test changes in the members or in program() must
// be set anew by init() or start(), or undone at the end.
class TestDocumentInfoCommands : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase(); every test's own folder is made from it in init().
    QTemporaryDir m_templates;
    SessionBus m_bus; // no file manager serves on it
    // Held by pointer so that each test can have a new folder; destroying the QTemporaryDir
    // deletes the folder with the archive and the letters.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the running window, so a test can still change a setting after start().
    std::shared_ptr<TConfiguration> m_config;
    // Kept here besides being handed to the window's module, so that tests can set its flags and
    // read what was reported.
    std::shared_ptr<FakeAdmin> m_admin;
    CommandsCase m_case;
    DocumentInfoCommands* m_commands = nullptr; // a child of the host window
    QStringList m_calls;                        // the document commands asked for

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Call it after init() and after any change to the archive made by SQL, since it ends by
    // opening the archive.
    void start() {
        TDModul& dm = m_case.start(m_config);
        m_admin = std::make_shared<FakeAdmin>();
        dm.SetAdmin(m_admin);
        m_admin->window = &m_case.window();
        m_commands = new DocumentInfoCommands(m_case.window(), m_case.session(), m_case.actions(),
                                              m_case.status(), m_case.selection);
        // The two hooks stand in for the document commands and only note their call, so m_calls
        // shows what was asked for and in which order.
        m_commands->UpdateDocumentActions = [this] { m_calls << u"update"_s; };
        m_commands->ShowDocumentShellMenu = [this](const QPoint&) { m_calls << u"shell menu"_s; };
        m_commands->CreateActions(m_case.menus());
        QVERIFY(m_case.open(path(QStringLiteral("archive.vxp"))));
    }
    void select(const QList<int>& docIDs) { m_case.select(docIDs); }
    // Refreshes the actions first, so that the selection just made decides whether the action may
    // run. The result is that of ExecuteAction, which callers check.
    bool run(const QString& action) {
        m_case.actions().UpdateActions();
        return m_case.actions().ExecuteAction(action);
    }
    // Tells the state of the last UpdateActions(); after a new selection or service, refresh
    // before asking.
    bool enabled(const QString& action) const { return m_case.actions().IsActionEnabled(action); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Adds the type 'Brief' to the template once; the letters inserted in init() refer to it
        // by APPLNAME.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                            "('Brief', 'D', 'txt', '')")});
    }

    // Three letters; the file of letter 2 is missing.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_calls.clear();
        // Each file holds the six bytes of "Inhalt", the size the properties window is expected to
        // show.
        for (const char* name : {"brief 1.txt", "brief 3.txt"})
            QVERIFY(writeFile(path(QLatin1String(name)), "Inhalt"));
        // The one arg() call with three values replaces %1 to %3 in a single pass, so a percent
        // sign within a path is not taken for a placeholder.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "USERNAME) VALUES (1, 'Brief 1', 'Brief', 'D', '%1', 'anna'), "
                            "(2, 'Brief 2', 'Brief', 'D', '%2', 'anna'), "
                            "(3, 'Brief 3', 'Brief', 'D', '%3', 'anna')")
                 .arg(path(QStringLiteral("brief 1.txt")), path(QStringLiteral("brief 2.txt")),
                      path(QStringLiteral("brief 3.txt")))});
    }

    void cleanup() {
        // Stopping comes first, while the configuration and the folder still exist. The commands
        // belong to the host window, so the pointer is cleared right after.
        m_case.stop();
        m_commands = nullptr;
        program().SetConfiguration(nullptr);
        // A failed comparison returns at this point; the folder is then released by the next
        // assignment in init() or with the test object.
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- The actions

    // The file actions need the current document's file; the shell menu is
    // the document commands' at the mouse.
    void testActionsFollowTheCurrentFile() {
        start();
        const QStringList actions{u"ActDocApiShowPropDlg"_s, u"ActDocInfoAssociatedFiles"_s,
                                  u"ActDocPopupSystemMenu"_s, u"ActDocShowFileAccessInfo"_s};
        // Letter 2 has a row in the archive but no file, so a selected document alone must not
        // enable the actions.
        select({2});
        m_case.actions().UpdateActions();
        for (const QString& name : actions)
            QVERIFY2(!enabled(name), qPrintable(name));
        select({1});
        m_case.actions().UpdateActions();
        for (const QString& name : actions)
            QVERIFY2(enabled(name), qPrintable(name));
        QVERIFY(run(u"ActDocPopupSystemMenu"_s));
        // Comparing the whole list also shows that opening, selecting and refreshing asked for no
        // "update" here.
        QCOMPARE(m_calls, QStringList{u"shell menu"_s});
    }

    // Opening "&Dokument" brings the document actions up to date only where
    // a change of the current document does not (admin.ini [Optimize]
    // EnableAct off).
    void testDocumentMenuUpdatesTheActions_data() {
        QTest::addColumn<bool>("enableAct");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("EnableAct off") << false << QStringList{u"update"_s};
        QTest::newRow("EnableAct on") << true << QStringList();
    }
    void testDocumentMenuUpdatesTheActions() {
        QFETCH(bool, enableAct);
        QFETCH(QStringList, calls);
        start();
        // Set after the archive is open, so the value has to be looked at when the menu opens, not
        // when the actions are created.
        m_config->EnableAct = enableAct;
        // The signal is emitted by hand, which runs the connected code without popping up a menu
        // that would wait for the user.
        Q_EMIT m_case.menus().Menu(u"&Dokument"_s)->aboutToShow();
        QCOMPARE(m_calls, calls);
    }

    // ---- Document information

    // The owner line comes with each existing file, a missing one is named;
    // 91 equals signs part the documents.
    void testAccessReport() {
        VX_REQUIRE_TOOL(haveTool(u"id"_s), "id names the file owner");
        start();
        select({1, 2, 3});
        QString text;
        QString title;
        int helpContext = 0;
        // Runs while the dialog is open and copies what the checks need, as they come after it has
        // closed. Should another kind of dialog appear, the text stays empty and the comparison
        // fails.
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            if (auto* form = qobject_cast<TInfoForm*>(&dialog)) {
                text = form->InfoMemo->toPlainText();
                helpContext = form->HelpContext;
            }
            title = dialog.windowTitle();
            return mrOk;
        });
        QVERIFY(run(QStringLiteral("ActDocShowFileAccessInfo")));
        QCOMPARE(title, QStringLiteral("Information Dateizugriffsrechte"));
        QCOMPARE(helpContext, 16300);
        // The test wrote the files itself, so their owner is the user that "id -un" prints; the
        // computer name takes the place of the domain.
        const QString owner = QStringLiteral("Ersteller/Besitzer: Domäne \"%1\", User \"%2\"")
                                  .arg(GetLocalComputerName(), runTool(u"id"_s, {u"-un"_s}));
        const QString separator(91, u'=');
        // Separators stand only between documents: three documents give two of them. The missing
        // file has its single line without rights or owner, and no line break follows the last
        // owner, so the split yields exactly 17 entries.
        const QStringList expected{u"Datei: \"%1\""_s.arg(path(u"brief 1.txt"_s)),
                                   QString(),
                                   u"Rechte von brief 1.txt"_s,
                                   QString(),
                                   owner,
                                   QString(),
                                   separator,
                                   QString(),
                                   u"Datei: \"%1\" nicht gefunden"_s.arg(path(u"brief 2.txt"_s)),
                                   QString(),
                                   separator,
                                   QString(),
                                   u"Datei: \"%1\""_s.arg(path(u"brief 3.txt"_s)),
                                   QString(),
                                   u"Rechte von brief 3.txt"_s,
                                   QString(),
                                   owner};
        QCOMPARE(text.split(u'\n'), expected);
    }

    void testEscapeStopsAccessReportAfterCurrentDocument() {
        start();
        m_admin->escapeOnFirst = true;
        // Both letters have their file, so only the Escape can keep the second one out of the
        // report.
        select({1, 3});
        QString text;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            text = static_cast<TInfoForm&>(dialog).InfoMemo->toPlainText();
            return mrOk;
        });
        QVERIFY(run(QStringLiteral("ActDocShowFileAccessInfo")));
        QCOMPARE(m_admin->reported, QStringList{path(u"brief 1.txt"_s)});
        QVERIFY(text.startsWith(
            u"Datei: \"%1\"\n\nRechte von brief 1.txt\n"_s.arg(path(u"brief 1.txt"_s))));
        QVERIFY(!text.contains(u"brief 3.txt"_s));
        // The owner line follows the rights, so finding it shows that the current document was
        // finished before the report stopped.
        QVERIFY(text.contains(u"Ersteller/Besitzer"_s));
    }

    void testAccessReportNeedsItsService() {
        start();
        select({1});
        m_case.actions().UpdateActions();
        QVERIFY(enabled(u"ActDocShowFileAccessInfo"_s));
        // The document and its file stay the same and only the service is exchanged, so the action
        // can be disabled for no other reason than the plain service's answer.
        m_case.dm->SetAdmin(std::make_shared<AdminServices>());
        m_case.actions().UpdateActions();
        QVERIFY(!enabled(u"ActDocShowFileAccessInfo"_s));
    }

    void testAssociatedFilesList() {
        start();
        select({3});
        scriptedUi().answerNext(mrOk);
        QVERIFY(run(QStringLiteral("ActDocInfoAssociatedFiles")));
        // The carriage return parts the heading from the file; a document with one file gives one
        // line below it.
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{u"Dateien des Dokuments:\r"_s + path(u"brief 3.txt"_s)});
    }

    // Without a file manager on the bus our own window shows the file, and
    // with an index kept on activation the file counts as possibly changed.
    void testOwnPropertiesWindow() {
        VX_REQUIRE_TOOL(haveTool(u"dbus-daemon"_s), "dbus-daemon runs the private session bus");
        VX_REQUIRE_TOOL(haveTool(u"id"_s), "id names the file owner");
        // The private bus runs before the window is built, so a search for a file manager finds
        // this bus, where none answers.
        QVERIFY(m_bus.start());
        start();
        m_config->CreateMode = 3;
        // Cleared first, so that the true checked at the end can only come from the command.
        program().DocumentOpened = false;
        const QString file = path(u"brief 1.txt"_s);
        // Set explicitly because the mode of a new file depends on the umask: read and write for
        // the owner is 6, read for the group 4, nothing for others 0, shown as 0640.
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        select({1});
        QMap<QString, QString> fields;
        // Collects only labels whose object name begins with "Label", keyed by that name, so other
        // labels of the window do not matter.
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (label->objectName().startsWith(u"Label"_s))
                    fields[label->objectName()] = label->text();
            return mrOk;
        });
        QVERIFY(run(QStringLiteral("ActDocApiShowPropDlg")));
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(fields.value(u"LabelName"_s), u"brief 1.txt"_s);
        QCOMPARE(fields.value(u"LabelSize"_s), u"6 Bytes"_s);
        QCOMPARE(fields.value(u"LabelMode"_s), u"0640 (rw-r-----)"_s);
        QCOMPARE(fields.value(u"LabelOwner"_s), runTool(u"id"_s, {u"-un"_s}));
        QCOMPARE(fields.value(u"LabelModified"_s),
                 QFileInfo(file).lastModified().toString(u"dd.MM.yyyy HH:mm:ss"_s));
        // The text for the type can differ between systems, so it only has to be there.
        QVERIFY(!fields.value(u"LabelType"_s).isEmpty());
        QVERIFY(program().DocumentOpened);
        // program() outlives this test, so the flag is put back for the next one.
        program().DocumentOpened = false;
    }
};

VX_TEST_MAIN_WIDGETS(TestDocumentInfoCommands)
#include "tst_DocumentInfoCommands.moc"
