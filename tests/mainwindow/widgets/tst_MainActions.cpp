/*
 * Checks which actions of the main window are enabled for a given archive, selection and
 * configuration, and what the window does on changed settings, on the developer shortcut and at
 * login. createWindow() builds the data module with recording or scripted services and the window
 * on top of it; start() then runs the delayed start-up and shows it. Between the two, a test can
 * enter its own actions or change the fakes. Message boxes take their answers from scriptedUi(),
 * so a test queues them before the call that asks, and cleanup() fails a test in which an
 * unexpected box came up.
 */
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/startup/StartUp.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/commands/DocumentCommands.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <memory>

using namespace vxtest;

namespace {

// The administration as the main window meets it: a user in some groups,
// password answers from a script, a login dialog that enters a name.
class FakeAdmin : public AdminServices {
public:
    QStringList accounts;                    // the user's names and groups
    // Each request takes one entry off the front. An empty list cancels as well.
    QList<std::optional<QString>> passwords; // none: the dialog is cancelled
    QStringList prompts;
    std::optional<QString> loginName; // none: "&Beenden"
    // Counts cancelled dialogs too.
    int logins = 0;

    // Takes a comma list whose items may be quoted: '"Vertrieb", anna' is read as Vertrieb and
    // anna, and one match, in any case, is enough. An empty text gives a single empty item, which
    // matches only an empty account name.
    bool IsUserInList(const QString& CommaText) override {
        for (QString item : CommaText.split(QLatin1Char(','))) {
            item.remove(QLatin1Char('"'));
            if (accounts.contains(item.trimmed(), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    // The prompt is recorded even if the dialog is then cancelled, and Password is left as it was
    // in that case. With the entries none and "geheim", the first call returns false and the
    // second one returns true with "geheim".
    bool AskAdminPassword(const QString& Prompt, QString& Password) override {
        prompts << Prompt;
        // isEmpty() has to be asked first, as first() needs a non-empty list. The second test is
        // for an entry without a value; an empty string counts as a password that was entered.
        if (passwords.isEmpty() || !passwords.first()) {
            if (!passwords.isEmpty())
                passwords.removeFirst();
            return false;
        }
        Password = *passwords.takeFirst();
        return true;
    }
    // Acts as the dialog does when a name is entered: it writes the name to program() itself and
    // returns true. Without a name, UserName stays untouched.
    bool ExecuteLoginForm() override {
        ++logins;
        if (!loginName)
            return false;
        program().UserName = *loginName;
        return true;
    }
    // The setup assistant is there: its action follows the type database.
    bool HasSetupAssistant() const override { return true; }
    // So is the full-text search input: its action follows the index.
    bool HasFullTextSearchDialog() const override { return true; }
};

// One flag answers for all four parts, so setting present to false takes away the record editor
// together with the dialogs for deleting files and versions and the layout designer.
class PresentRecordEditor : public RecordEntryServices {
public:
    bool present = true;
    bool HasRecordEditor() const override { return present; }
    bool HasDeleteFileDialog() const override { return present; }
    bool HasDocVersDialog() const override { return present; }
    bool HasLayoutDesigner() const override { return present; }
};

// Keeps the order of the calls, because a restart of the watch has to appear as "stop" followed by
// "start". The argument of DirWatchStop() is not recorded.
class RecordingCapture : public CaptureServices {
public:
    QStringList calls;
    void DirWatchStart() override { calls << QStringLiteral("start"); }
    void DirWatchStop(int) override { calls << QStringLiteral("stop"); }
};

// The suffix keeps read-only runs apart: "pdf (lesen)" against "pdf". A test that expects the bare
// name thus also checks that ReadOnly was false.
class RecordingDocTypes : public DocTypeServices {
public:
    QStringList executed;
    bool openWith = true; // the dialog "Öffnen mit" is there
    bool HasOpenWithDialog() const override { return openWith; }
    void Execute(const QString& CmdName, bool ReadOnly) override {
        executed << CmdName + (ReadOnly ? QStringLiteral(" (lesen)") : QString());
    }
};

} // namespace

// The fakes are held here as well as handed to the data module, so a test can switch them or read
// their records while the window is alive. m_window is declared after m_dm, on which it is built,
// and is therefore destroyed before it.
class TestMainActions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<FakeAdmin> m_admin;
    std::shared_ptr<RecordingCapture> m_capture;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<PresentRecordEditor> m_editor;
    std::unique_ptr<TFormVxMain> m_window;
    QStringList m_ran; // actions run, by name
    QString m_programDir;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The window on the case's archive, not shown; archive: open it.
    void createWindow(bool archive = true) {
        // Everything is made anew, fakes included, so a test must change their flags after this
        // call. The window is built last, when the data module has its services and program() has
        // the configuration.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        if (archive)
            m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        program().SetConfiguration(m_config);
        m_admin = std::make_shared<FakeAdmin>();
        m_capture = std::make_shared<RecordingCapture>();
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_editor = std::make_shared<PresentRecordEditor>();
        m_dm->SetRecordEntry(m_editor);
        m_dm->SetAdmin(m_admin);
        m_dm->SetCapture(m_capture);
        m_dm->SetDocTypes(m_docTypes);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
    }
    // Enters an action whose run is recorded, in the menu "&Dokument".
    QAction* addAction(const QString& name, const QString& caption,
                       const QKeySequence& shortcut = {}) {
        // The window's own action of that name steps aside: runs by name
        // reach the recording one.
        if (QAction* own = m_window->Actions().Action(name))
            own->setObjectName(name + QStringLiteral("Own"));
        // The lambda keeps its own copy of the name, since it runs long after this call has
        // returned. From here on, a lookup by this name finds the new action, so the update rule
        // for the name acts on it.
        QAction* action = m_window->Actions().List().Add(
            name, caption, [this, name](QObject*) { m_ran << name; }, shortcut);
        m_window->Menus().Menu(QStringLiteral("&Dokument"))->addAction(action);
        return action;
    }
    // Showing the window is part of the test setup: UpdateActions() leaves the states alone while
    // it is hidden.
    void start() {
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Selects grid rows; the current document is the last one selected.
    void select(const QList<int>& rows) {
        // Rows count from 0 and records from 1: select({0, 2}) moves the query to record 3 and
        // then marks rows 0 and 2. This holds as long as the grid is neither grouped nor sorted
        // differently from the query. An empty list only clears the selection and leaves the
        // record where it is.
        auto* grid = m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc"));
        if (!rows.isEmpty()) {
            m_dm->DocArchive()->QueryDoc()->SetRecNo(rows.last() + 1);
            m_window->CurrentDocChanged();
        }
        // Comes after the move to the record, so that a selection left by that move does not mix
        // with the rows asked for.
        grid->selectionModel()->clear();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool enabled(const char* name) const {
        return m_window->Actions().IsActionEnabled(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Two types: notes (internal, open only, no preview) and letters (files
        // with open, print, detail documents and a preview, and two commands of
        // their own, one hidden).
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, VISIBLECMDS, DOCPREVIEW) VALUES "
                            "('Notiz', 'O', 'NO', ''), ('Brief', 'D', 'NOPL', 'G')"),
             QStringLiteral(
                 "INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, VISIBLE) VALUES "
                 "('Brief', 'open', 'Öffnen', 'T'), ('Brief', 'Print', 'Drucken', 'T'), "
                 "('Brief', 'pdf', 'Als PDF', 'T'), ('Brief', 'geheim', 'Geheim', 'F')")});
        // The value that cleanup() puts back after each test.
        m_programDir = program().ProgramDir;
    }

    // The user, both mode flags, the registry and the scripted answers outlive a window, so each
    // test starts by resetting them. Otherwise a test that switched on the developer mode would
    // change the next one.
    void init() {
        scriptedUi().clear();
        m_ran.clear();
        TestEnvironment::clearRegistry();
        program().UserName = QStringLiteral("anna");
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        m_dir = vxtest::newCaseFolder(m_templates);
        QVERIFY(m_dir);
        // Only the first letter gets a file. "fehlt.txt" is never written, which gives the table
        // its row with a missing file.
        QVERIFY(writeFile(path(QStringLiteral("brief1.txt")), "Sehr geehrte Damen und Herren"));
        // The documents appear in this order, so grid row 0 is DOCID 1 and row 2 is DOCID 3.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral(
                 "INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) VALUES "
                 "(1, 'Notiz', 'Notiz', 'O', ''), (2, 'Brief 1', 'Brief', 'D', '%1'), "
                 "(3, 'Brief 2', 'Brief', 'D', '%2')")
                 .arg(path(QStringLiteral("brief1.txt")), path(QStringLiteral("fehlt.txt")))});
    }

    // The window goes before the data module it was built on, and the folder goes last, when the
    // archive in it is no longer in use. The comparison stands after the global values are
    // restored, because a failure returns at once.
    void cleanup() {
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().ProgramDir = m_programDir;
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Update rules over the archive's states

    // The actions under test, each with its rule, and the rows: which of them
    // each state enables.
    static QStringList ruledActions() {
        // Only these names are looked at, so a name that a row expects but that is not listed here
        // makes the row fail. ActSearchFulltextIndex and ActFileDbProperties are in no row's list,
        // so every state must leave them disabled.
        return QStringLiteral("ActSearchAll ActFileDbClose ActViewToDo ActDocSendTo ActDocEditDB "
                              "ActDocDelete ActDocNewDefault ActSearchExecute "
                              "ActSearchFulltextIndex ActOptionsAssist ActFileDbProperties "
                              "ActDocInfoAssociatedFiles ActDocOpen ActDocPrint ActDocPreview "
                              "ActDocOpenWith ActDocOpenFolder ActDocVersNew")
            .split(u' ');
    }

    void testUpdateRules_data() {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("enabledActions");

        // An open archive with a selection, whatever is selected.
        const QString selection = QStringLiteral("ActSearchAll ActFileDbClose ActViewToDo "
                                                 "ActDocSendTo ActDocDelete ActDocNewDefault "
                                                 "ActSearchExecute ActOptionsAssist ");
        // Begins with a blank because the texts put before it end without one; the surplus blanks
        // at other joins are dropped when the list is split.
        const QString fileActions = QStringLiteral(" ActDocOpen ActDocPrint ActDocPreview "
                                                   "ActDocOpenWith ActDocOpenFolder ActDocVersNew");
        QTest::newRow("no archive") << false << QList<int>() << QStringLiteral("ActOptionsAssist");
        // Internal: open only; no other program, no folder, no versions.
        QTest::newRow("archive, a note selected")
            << true << QList<int>{0} << selection + QStringLiteral("ActDocEditDB ActDocOpen");
        QTest::newRow("archive, a letter whose file exists")
            << true << QList<int>{1}
            << selection + QStringLiteral("ActDocEditDB ActDocInfoAssociatedFiles") + fileActions;
        // A missing file takes away ActDocInfoAssociatedFiles only. Opening, printing and the
        // other file actions stay enabled.
        QTest::newRow("archive, a letter whose file is missing")
            << true << QList<int>{2} << selection + QStringLiteral("ActDocEditDB") + fileActions;
        // Two types: open, print and preview by the selection alone.
        QTest::newRow("archive, a note and a letter selected")
            << true << QList<int>{0, 1}
            << selection + QStringLiteral("ActDocInfoAssociatedFiles") + fileActions;
    }

    // Both lists are sorted, since a row does not follow the order of ruledActions(), and joined,
    // so that a failure prints the whole sets side by side.
    void testUpdateRules() {
        QFETCH(bool, archive);
        QFETCH(QList<int>, selected);
        QFETCH(QString, enabledActions);

        createWindow(archive);
        // Mode 0 keeps ActSearchFulltextIndex disabled in all rows;
        // testFulltextIndexAndConnectionFile() covers the other side of that rule.
        m_config->CreateMode = 0;
        for (const QString& name : ruledActions())
            addAction(name, name);
        start();
        // Makes sure that the state the row describes was really reached, as the results below
        // would mean little otherwise.
        QCOMPARE(m_dm->DocArchive()->IsConnected(), archive);
        if (archive)
            select(selected);
        m_window->Actions().UpdateActions();

        QStringList enabledNow;
        for (const QString& name : ruledActions())
            if (m_window->Actions().IsActionEnabled(name))
                enabledNow << name;
        QStringList expected = enabledActions.split(u' ', Qt::SkipEmptyParts);
        expected.sort();
        enabledNow.sort();
        QCOMPARE(enabledNow.join(u' '), expected.join(u' '));
    }

    // Without the dialog "Öffnen mit" or a record editor in the build, their
    // actions stay disabled whatever is selected.
    void testActionsOfMissingNeighboursStayDisabled() {
        createWindow();
        for (const char* name : {"ActDocOpenWith", "ActDocEditDB"})
            addAction(QLatin1String(name), QLatin1String(name));
        // Set after createWindow(), which makes new fakes with both flags on, and before start().
        m_docTypes->openWith = false;
        m_editor->present = false;
        start();
        // Row 1 alone is the letter for which testUpdateRules() finds both actions enabled, so
        // here only the flags can be what disables them. The second round adds a selection of
        // mixed types.
        for (const QList<int>& rows : {QList<int>{1}, QList<int>{0, 1}}) {
            select(rows);
            m_window->Documents().UpdateDocumentActions();
            m_window->Actions().UpdateActions();
            QVERIFY(!enabled("ActDocOpenWith"));
            QVERIFY(!enabled("ActDocEditDB"));
        }
    }

    void testFulltextIndexAndConnectionFile() {
        createWindow();
        addAction(QStringLiteral("ActSearchFulltextIndex"), QStringLiteral("Volltext"));
        start();
        m_config->CreateMode = 0;
        m_window->Actions().UpdateActions();
        QVERIFY(!enabled("ActSearchFulltextIndex"));
        m_config->CreateMode = 2;
        m_window->Actions().UpdateActions();
        QVERIFY(enabled("ActSearchFulltextIndex"));
        // A hidden window leaves the states as they are.
        m_window->hide();
        // Under mode 0 the rule would disable the action. That it is still enabled afterwards
        // shows that the update was skipped.
        m_config->CreateMode = 0;
        m_window->Actions().UpdateActions();
        QVERIFY(enabled("ActSearchFulltextIndex"));
    }

    void testAllSelectedSameValue() {
        createWindow();
        start();
        // With nothing selected there is nothing that differs, so the answer is true.
        QVERIFY(m_window->DocumentGrid().AllSelectedSameValue(
            QStringLiteral("APPLNAME"))); // none selected
        // Both rows are of type "Brief", but are named "Brief 1" and "Brief 2".
        select({1, 2});
        QVERIFY(m_window->DocumentGrid().AllSelectedSameValue(QStringLiteral("APPLNAME")));
        QVERIFY(!m_window->DocumentGrid().AllSelectedSameValue(QStringLiteral("NAME")));
        select({0, 2});
        // Moves the query to a record that is not selected. The answer must still come from rows 0
        // and 2, "Notiz" and "Brief", and the last check shows that the query is back on DOCID 2.
        m_dm->DocArchive()->QueryDoc()->SetRecNo(2);
        QVERIFY(!m_window->DocumentGrid().AllSelectedSameValue(QStringLiteral("APPLNAME")));
        // A field that does not exist counts as the same for all rows.
        QVERIFY(m_window->DocumentGrid().AllSelectedSameValue(QStringLiteral("GIBTESNICHT")));
        // The query stays on its record.
        QCOMPARE(m_dm->DocArchive()->CurrentDocID(), 2);
    }

    void testOtherCommands() {
        createWindow();
        start();
        QMenu* list = m_window->findChild<QMenu*>(QStringLiteral("MDocOtherCmds"));
        QVERIFY(list);
        select({1});
        // Fills the submenu for the current selection. Of the four commands of "Brief", "open" and
        // "Print" are not repeated here and "geheim" is not visible, so only "Als PDF" remains.
        m_window->Documents().MDocOtherCmdsGetData();
        QStringList captions;
        for (const QAction* item : list->actions())
            captions << item->text();
        QCOMPARE(captions, QStringList{QStringLiteral("Als PDF")});
        // The entry shows the caption but must run the command by its name, "pdf".
        list->actions().constFirst()->trigger();
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("pdf")});

        // The list still holds "Als PDF" from before, so this also checks that old entries are
        // removed.
        select({0, 1}); // two types: no commands of a type
        m_window->Documents().MDocOtherCmdsGetData();
        QVERIFY(list->actions().isEmpty());
    }

    // ---- Visibility and settings

    void testApplySettings() {
        createWindow();
        start();
        // These values differ from what the window was started with, and nothing may need a
        // restart: one call of ApplySettings() has to carry them to the widgets, the title and the
        // folder watch.
        m_config->CreateMode = 0;
        m_config->ShowIcon = true;
        m_config->Watch = true;
        program().UserName = QStringLiteral("bert");
        m_window->ApplySettings();
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents, which isVisible() would mix in.
        QVERIFY(m_window->findChild<QLineEdit*>(QStringLiteral("EditFTI"))->isHidden());
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("LabelFTI"))->isHidden());
        QVERIFY(!m_window->findChild<QLabel*>(QStringLiteral("IconImage"))->isHidden());
        QVERIFY(m_window->windowTitle().contains(QStringLiteral(" - bert @ ")));
        // The record goes back to createWindow(), so it also shows that start() left the watch
        // alone. A running watch is stopped before it is started with the new settings.
        QCOMPARE(m_capture->calls, (QStringList{QStringLiteral("stop"), QStringLiteral("start")}));

        // Without this, the calls of the first round would be part of the next comparison, which
        // expects a single "stop".
        m_capture->calls.clear();
        m_config->CreateMode = 1;
        m_config->ShowIcon = false;
        m_config->Watch = false;
        m_window->ApplySettings();
        QVERIFY(!m_window->findChild<QLineEdit*>(QStringLiteral("EditFTI"))->isHidden());
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("IconImage"))->isHidden());
        QCOMPARE(m_capture->calls, QStringList{QStringLiteral("stop")});
    }

    // ---- The developer switch: Ctrl+A on the navigator

    void testDeveloperSwitch_data() {
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<bool>("developer");
        QTest::newRow("yes") << TModalResult(mrYes) << true;
        QTest::newRow("no") << TModalResult(mrNo) << false;
    }

    // Before the key is pressed the developer menu must be hidden. Afterwards the menu, the
    // developer mode and the administrator level have to agree: all on after "yes", all off after
    // "no".
    void testDeveloperSwitch() {
        QFETCH(TModalResult, answer);
        QFETCH(bool, developer);

        createWindow();
        start();
        QMenu* menu = m_window->Menus().Menu(QStringLiteral("&Entwickler"));
        QVERIFY(!menu->menuAction()->isVisible());
        // Queued before the key press, because the question is asked while keyClick() is still
        // running.
        scriptedUi().answerNext(answer);
        if (answer == mrYes)
            scriptedUi().answerNext(mrOk); // no password: the login's hint box
        auto* navigator = m_window->findChild<TVxTreeView*>(QStringLiteral("ProjectNavigator"));
        QTest::keyClick(navigator, Qt::Key_A, Qt::ControlModifier);

        // The first box must be the question itself; with "yes" the hint box follows it.
        QCOMPARE(scriptedUi().shownTexts().first(), QStringLiteral("Entwicklermodus aktivieren?"));
        QCOMPARE(scriptedUi().shown().first().request.type, mtWarning);
        QCOMPARE(menu->menuAction()->isVisible(), developer);
        QCOMPARE(program().DeveloperModeActive, developer);
        QCOMPARE(program().AdminLevelActive, developer);
    }

    // ---- The login at start-up

    void testLogin_data() {
        QTest::addColumn<bool>("onlyWinUser");
        QTest::addColumn<TModalResult>("boxAnswer");
        QTest::addColumn<QString>("entry");     // the password after Ignore
        QTest::addColumn<QString>("loginName"); // the login dialog's; empty: "&Beenden"
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("listed"); // the name joined "users.itm"

        // The password set in the test is "Geheim", so this row also shows that upper and lower
        // case do not matter. The name becomes "Administrator" but does not join the list.
        QTest::newRow("only system accounts: Ignore and the password")
            << true << TModalResult(mrIgnore) << QStringLiteral("geheim") << QString() << true
            << QStringLiteral("Administrator") << false;
        QTest::newRow("only system accounts: Ignore and a wrong password")
            << true << TModalResult(mrIgnore) << QStringLiteral("falsch") << QString() << false
            << QString() << false;
        // The entry is empty because OK leads to no password request.
        QTest::newRow("only system accounts: OK ends")
            << true << TModalResult(mrOk) << QString() << QString() << false << QString() << false;
        // mrNone stands for no box at all: no answer is queued, and a box that came up would be
        // counted as unexpected.
        QTest::newRow("the login dialog enters a new name")
            << false << TModalResult(mrNone) << QString() << QStringLiteral("Bert") << true
            << QStringLiteral("Bert") << true;
        QTest::newRow("the login dialog ends the program")
            << false << TModalResult(mrNone) << QString() << QString() << false << QString()
            << false;
    }

    void testLogin() {
        QFETCH(bool, onlyWinUser);
        QFETCH(TModalResult, boxAnswer);
        QFETCH(QString, entry);
        QFETCH(QString, loginName);
        QFETCH(bool, loggedIn);
        QFETCH(QString, userName);
        QFETCH(bool, listed);

        // The login is called directly on a window that is not started, so no archive is needed.
        createWindow(false);
        m_config->OnlyWinUser = onlyWinUser;
        m_config->SetAdminPass(QStringLiteral("Geheim"));
        // init() has set "anna". The name is emptied so that the login has to find one, while the
        // list keeps "anna" as the only known user.
        program().UserName.clear();
        program().UserList = {QStringLiteral("anna")};
        if (!loginName.isEmpty())
            m_admin->loginName = loginName;
        // The answers are used in the order they are queued: first the box about the missing
        // account, then the greeting or the refusal after the password.
        if (boxAnswer != mrNone)
            scriptedUi().answerNext(boxAnswer);
        if (!entry.isEmpty()) {
            m_admin->passwords << entry;
            scriptedUi().answerNext(mrOk); // greeting or refusal
        }

        QCOMPARE(m_window->Starting().LoginUser(), loggedIn);
        QCOMPARE(program().UserName, userName);
        // With system accounts only, the login dialog must not open; otherwise it opens once, even
        // if it is then ended without a name.
        QCOMPARE(m_admin->logins, onlyWinUser ? 0 : 1);
        if (onlyWinUser) {
            const QString box = scriptedUi().shownTexts().first();
            QVERIFY2(
                box.startsWith(QStringLiteral("Ihr Windows-Benutzername ist nicht verfügbar.")),
                qPrintable(box));
            QVERIFY(box.contains(QStringLiteral("\rKlicken Sie auf \"Ignorieren\", um sich als "
                                                "Administrator anzumelden.\r")));
            QCOMPARE(scriptedUi().shown().first().request.helpContext, 1940);
        }
        // The second condition keeps the rows without a user name at false. The list in memory and
        // the file are both checked, as a new name has to reach both.
        QCOMPARE(program().UserList.contains(userName) && !userName.isEmpty(), listed);
        const QString usersFile = fileText(UsersItmFile());
        QCOMPARE(usersFile.contains(QStringLiteral("Bert")), listed);
    }
};

// As the test class is defined in this .cpp file, its moc output follows at the end.
VX_TEST_MAIN_WIDGETS(TestMainActions)
#include "tst_MainActions.moc"
