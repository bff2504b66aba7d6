/*
 * Drives the main window's file actions by name and checks what they do to the archive, the type
 * database, the menus and the dialogs. A case gets its own folder of database copies in init();
 * the test then calls start(), which builds the data module, hands it the fakes and opens the
 * window on a1.vxp. The fakes record their calls and can run code while a dialog counts as open,
 * and scriptedUi() answers file dialogs and message boxes, so answers must be queued before the
 * action runs. Files, ProgramDir and settings that the window needs from the beginning are put in
 * place before start() or in its prepare function. cleanup() takes the window and data module down
 * before the folder goes.
 */
#include "mainwindow/fileactions/ArchiveFileActions.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DataSource.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cerrno>
#include <functional>
#include <memory>

using namespace vxtest;

namespace {

// The administration dialogs: each records its call and runs `during` (which
// may throw) while it is "open".
class FakeAdmin : public AdminServices {
public:
    // Read afresh on each Has... call, so a test may change it after start() and the next
    // UpdateActions() acts on the new value.
    bool there = true;
    QStringList calls;
    // Runs after the call has been noted, so a throwing function still leaves its entry in calls.
    std::function<void()> during;
    // Read after `during` has run. The fake creates no file itself, so a test that announces a new
    // database must also see to its file.
    NewDatabaseAnswer made;
    DatabasePropertiesAnswer changed;
    // An address kept for comparison with the connections of the archive and the type database. It
    // stays null until a table is shown.
    const DbConnection* tableConnection = nullptr;

    bool HasDatabaseDialogs() const override { return there; }
    bool HasNewDatabaseDialog() const override { return there; }
    NewDatabaseAnswer ShowNewDatabase(TVxArchive&, TApplDatabase&) override {
        note(QStringLiteral("new"));
        return made;
    }
    void ShowDatabaseImport() override { note(QStringLiteral("import")); }
    DatabasePropertiesAnswer ShowDatabaseProperties() override {
        note(QStringLiteral("properties"));
        return changed;
    }
    void ShowChangeDocPath() override { note(QStringLiteral("change path")); }
    void ShowDatabaseRepair(TVxArchive&, TApplDatabase&) override {
        note(QStringLiteral("repair"));
    }
    void ShowDatabaseMatch() override { note(QStringLiteral("match")); }
    void ShowDatabaseTable(const QString& TableName, DbConnection& Connection) override {
        // Stored before note(), which may throw.
        tableConnection = &Connection;
        note(QStringLiteral("table ") + TableName);
    }
    bool ShowDataSetTable(VxDataSet&, const QString& FileName) override {
        // The folder is cut off because the case folder has another name on each run; the spelling
        // of the file name is kept as passed in.
        note(QStringLiteral("data set ") + QFileInfo(FileName).fileName());
        return false;
    }

private:
    void note(const QString& call) {
        calls << call;
        if (during)
            during();
    }
};

// The field editor and the record editor's layouts.
class FakeRecordEntry : public RecordEntryServices {
public:
    bool there = true;
    QStringList calls;
    std::function<void()> during;
    FieldEditorAnswer answer;

    bool HasFieldEditor() const override { return there; }
    FieldEditorAnswer ShowFieldEditor(TVxArchive&) override {
        // Shares one list with the layout calls below, so a test can compare the order of editor,
        // unbinding and rebuilding.
        calls << QStringLiteral("fields");
        if (during)
            during();
        return answer;
    }
    void UnbindRecordEditor() override { calls << QStringLiteral("unbind"); }
    void UpdateLayouts() override { calls << QStringLiteral("update layouts"); }
    void CreateLayouts(const QString&) override { calls << QStringLiteral("create layouts"); }
};

// The folder import.
class FakeCapture : public CaptureServices {
public:
    bool there = true;
    QStringList calls;
    bool HasFolderImport() const override { return there; }
    void ShowFolderImport() override { calls << QStringLiteral("folder import"); }
    void ImportProjectsFromPath() override { calls << QStringLiteral("projects"); }
};

// The dialog "Öffnen mit" in its run mode.
class FakeRunDialog : public DocTypeServices {
public:
    bool there = true;
    bool ok = true;
    QString program;
    int asked = 0;
    bool HasOpenWithDialog() const override { return there; }
    bool ShowRunProgramDialog(QString& Program) override {
        ++asked;
        // The program is filled in even when ok is false. The caller must therefore go by the
        // return value and not by whether a path came back.
        Program = program;
        return ok;
    }
};

const QString IndexRunningText =
    QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");

} // namespace

class TestFileActions : public QObject {
    Q_OBJECT
private:
    // Made once in initTestCase() and used as the source for the case folders, so what one test
    // does to its databases does not reach the next.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // The fakes are kept here as well as handed to the data module, so that a test can set their
    // answers after start() and read their calls afterwards. start() makes new ones, which is why
    // nothing may be set on them before it.
    std::shared_ptr<FakeAdmin> m_admin;
    std::shared_ptr<FakeRecordEntry> m_recordEntry;
    std::shared_ptr<FakeCapture> m_capture;
    std::shared_ptr<FakeRunDialog> m_runDialog;
    std::unique_ptr<TFormVxMain> m_window;
    // The ProgramDir found before the first test. The table list tests point ProgramDir into their
    // case folder, and cleanup() puts this value back.
    QString m_programDir;

    // Valid between init() and cleanup(), while m_dir exists.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A file of the archive folder.
    QString archivePath(const QString& name) const {
        return path(QStringLiteral("common/Archive/") + name);
    }
    // Needs the data module, so it may not be called before start().
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    // Finds the menu by its object name. A name that matches no menu gives null, which entries()
    // would dereference.
    QMenu* menu(const char* name) const { return m_window->findChild<QMenu*>(QLatin1String(name)); }
    QStringList entries(const char* menuName) const {
        QStringList texts;
        // A menu text writes a plain ampersand as two, since a single one marks the shortcut key.
        // "A && B" is turned back into "A & B", so the list can be compared with file and table
        // names.
        for (const QAction* item : menu(menuName)->actions())
            texts << item->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        return texts;
    }
    bool run(const QString& action) { return m_window->ExecuteAction(action); }

    // The window with the fakes, on the archive a1.vxp of the archive folder
    // unless DocDataBase is changed by prepare.
    void start(const std::function<void(TConfiguration&)>& prepare = {}) {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->DocDataBase = archivePath(QStringLiteral("a1.vxp"));
        // These two values are what switches() reports at rest: "load all 1" and, because that one
        // is negated, "keep files 0".
        m_config->LoadAllRecords = true;
        m_config->DefaultForExistingFile = true;
        m_config->V7Active = true;
        // Runs after the defaults and before the window exists, so a test can override a default
        // such as DocDataBase and the window starts with the changed value.
        if (prepare)
            prepare(*m_config);
        program().SetConfiguration(m_config);
        m_admin = std::make_shared<FakeAdmin>();
        m_recordEntry = std::make_shared<FakeRecordEntry>();
        m_capture = std::make_shared<FakeCapture>();
        m_runDialog = std::make_shared<FakeRunDialog>();
        // The neighbours are set before the window is built on the data module, so they are in
        // place from the window's first use of it.
        m_dm->SetAdmin(m_admin);
        m_dm->SetRecordEntry(m_recordEntry);
        m_dm->SetCapture(m_capture);
        m_dm->SetDocTypes(m_runDialog);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_window->DelayedStartUp();
        m_window->show();
        // A failed QVERIFY in a helper returns from the helper alone. The test that called it goes
        // on, with the failure recorded.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Drops layout calls that the start may have caused, so that the list begins with what the
        // tested action does.
        m_recordEntry->calls.clear();
    }
    // Opens a file through "Datenbank Ö&ffnen...".
    void openChosen(const QString& fileName) {
        // Queued first, because the action asks for the file while it runs.
        scriptedUi().answerNextFiles({fileName});
        QVERIFY(run(QStringLiteral("ActFileDbOpen")));
    }

    // What the actions switch for their dialogs, as one line.
    QString switches() const {
        // The whole state goes into one string, so one comparison covers it and a failure shows
        // all values side by side. Flags print as 1 or 0, and sortable is read from the clickable
        // header of the grid. After start() it reads "keep files 0, load all 1 (sortable 1),
        // reminder 0, controls off 0, change handler 1".
        const QTreeView* grid = m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc"));
        return QStringLiteral("keep files %1, load all %2 (sortable %3), reminder %4, controls "
                              "off %5, change handler %6")
            .arg(!m_config->DefaultForExistingFile)
            .arg(m_config->LoadAllRecords)
            .arg(grid->header()->sectionsClickable())
            .arg(archive().TodoPopupNesting())
            .arg(archive().QueryDoc()->ControlsDisabled())
            .arg(bool(m_dm->DataSourceDoc->OnDataChange));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        // Must be read before a test changes it, as cleanup() restores it after each one.
        m_programDir = program().ProgramDir;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    // Four archives in the archive folder, one outside it, a second type database.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        QVERIFY(QDir().mkpath(path(QStringLiteral("common/Archive"))));
        // The four are copies of one template and differ in name alone, so the tests tell them
        // apart by DatabaseName().
        for (const char* name : {"a1.vxp", "a2.vxp", "a3.vxp", "a4.vxp"})
            QVERIFY(
                QFile::copy(path(QStringLiteral("archive.vxp")), archivePath(QLatin1String(name))));
        // Renamed, not copied, so no archive.vxp is left. The file lies two levels above
        // common/Archive and is reached from there as ../../draussen.vxp.
        QVERIFY(QFile::rename(path(QStringLiteral("archive.vxp")),
                              path(QStringLiteral("draussen.vxp"))));
        QVERIFY(QFile::copy(path(QStringLiteral("types.apl")), path(QStringLiteral("typen2.apl"))));
    }

    // Runs after a failed or early returning test too. The launcher and ProgramDir belong to the
    // whole process and would otherwise carry over into the next test.
    void cleanup() {
        setProgramLauncher({});
        program().ProgramDir = m_programDir;
        // Takes the window and data module and gives back a text that must be empty. It comes
        // before the folder is reset, since both work on files in there. If the check fails, the
        // folder stays until the next init() replaces it.
        const QString unexpected = endWindowCase(m_window, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- Opening and the recent archives

    void testOpenDialog() {
        start();
        // Chosen from outside the archive folder on purpose: the second dialog must then start
        // somewhere else than the first, which tells the two rules for the start folder apart.
        openChosen(path(QStringLiteral("draussen.vxp")));
        openChosen(archivePath(QStringLiteral("a2.vxp")));
        const QList<FileRequest>& asked = scriptedUi().fileRequests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].caption, QStringLiteral("Datenbank öffnen"));
        QCOMPARE(asked[0].filter, ArchiveFileFilter);
        QCOMPARE(asked[0].defaultSuffix, QStringLiteral("vxp"));
        // No file is preselected, although a1.vxp is open at that moment.
        QVERIFY(asked[0].fileName.isEmpty());
        // First the archive folder, then the folder of the last choice.
        QCOMPARE(QDir(asked[0].directory).absolutePath(),
                 QDir(path(QStringLiteral("common/Archive"))).absolutePath());
        QCOMPARE(QDir(asked[1].directory).absolutePath(), QDir(m_dir->path()).absolutePath());
        QCOMPARE(archive().DatabaseName(), archivePath(QStringLiteral("a2.vxp")));
    }

    // Qt Test runs the _data function first and then the test once per row. The column names and
    // types here must match the QFETCH lines of the test.
    void testRecentArchives_data() {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("listed");
        // From a1, opening a2 gives a2, a1. Opening draussen.vxp then changes nothing, as it lies
        // outside the archive folder.
        QTest::newRow("outside the archive folder")
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("../../draussen.vxp")}
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("a1.vxp")};
        // The list holds three names: a1 becomes a2, a1, then a3, a2, a1, and a4 pushes a1 out.
        QTest::newRow("a fourth drops the oldest")
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("a3.vxp"),
                           QStringLiteral("a4.vxp")}
            << QStringList{QStringLiteral("a4.vxp"), QStringLiteral("a3.vxp"),
                           QStringLiteral("a2.vxp")};
        // After a2 and a3 the list is a3, a2, a1. Opening a1 again moves its entry instead of
        // adding a second one: a1, a3, a2.
        QTest::newRow("reopening moves to the top")
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("a3.vxp"),
                           QStringLiteral("a1.vxp")}
            << QStringList{QStringLiteral("a1.vxp"), QStringLiteral("a3.vxp"),
                           QStringLiteral("a2.vxp")};
    }
    // The start opened a1.vxp, the first entry.
    void testRecentArchives() {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, listed);
        start();
        QCOMPARE(m_window->RecentArchives(), QStringList{QStringLiteral("a1.vxp")});
        // cleanPath resolves the "../../" of the row for draussen.vxp, so the path handed over is
        // the plain one in the case folder.
        for (const QString& name : opened)
            openChosen(QDir::cleanPath(archivePath(name)));
        QCOMPARE(m_window->RecentArchives(), listed);
        // The menu must show the same names in the same order as the list behind it.
        QCOMPARE(entries("MenuRecentArchives"), listed);
    }

    void testRecentArchiveChosen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("openAfter");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("listed") << QStringLiteral("a3.vxp") << QStringLiteral("a3.vxp") << false;
        // The name is in the stored list but no such file exists. The open archive a1.vxp must
        // stay open.
        QTest::newRow("missing") << QStringLiteral("weg.vxp") << QStringLiteral("a1.vxp") << true;
    }
    void testRecentArchiveChosen() {
        QFETCH(QString, entry);
        QFETCH(QString, openAfter);
        QFETCH(bool, notFound);
        start([](TConfiguration& config) {
            // Two stored names leave room for a1.vxp, which the start adds, within the three the
            // list holds. Both are therefore still in the menu.
            config.LastOpenedDBs = {QStringLiteral("weg.vxp"), QStringLiteral("a3.vxp")};
        });
        QAction* item = nullptr;
        for (QAction* candidate : menu("MenuRecentArchives")->actions())
            if (candidate->text() == entry)
                item = candidate;
        QVERIFY(item);
        // An answer is queued for the missing file alone. In the other row the comparison of the
        // shown texts below demands that no box came up.
        if (notFound)
            scriptedUi().answerNext(mrOk);
        item->trigger();
        QCOMPARE(archive().DatabaseName(), archivePath(openAfter));
        const QStringList shown =
            notFound ? QStringList{QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.")
                                       .arg(archivePath(QStringLiteral("weg.vxp")))}
                     : QStringList();
        QCOMPARE(scriptedUi().shownTexts(), shown);
    }

    // A type database chosen switches the type database and leaves the archive.
    void testTypeDatabaseChosen_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow(".apl") << QStringLiteral("typen2.apl");
        // A connection file that leads to the same typen2.apl as the row above.
        QTest::newRow(".aplcs") << QStringLiteral("typen2.aplcs");
    }
    void testTypeDatabaseChosen() {
        QFETCH(QString, file);
        // Written for both rows, though just the .aplcs row opens it. It must exist before the
        // file is chosen.
        QVERIFY(WriteConnectionFile(
            path(QStringLiteral("typen2.aplcs")),
            {.connectionString = MakeJetConnectionString(path(QStringLiteral("typen2.apl")))}));
        start();
        openChosen(path(file));
        // The name reported is that of the chosen file. For typen2.aplcs this is the connection
        // file, not the database it points to.
        QCOMPARE(m_dm->ApplDatabase()->DatabaseName(), path(file));
        QVERIFY(m_dm->ApplDatabase()->IsConnected());
        QCOMPARE(archive().DatabaseName(), archivePath(QStringLiteral("a1.vxp")));
        QVERIFY(archive().IsConnected());
        // Opening a type database leaves no entry among the recent archives.
        QCOMPARE(m_window->RecentArchives(), QStringList{QStringLiteral("a1.vxp")});
    }

    // A file that is no archive: the error box, and the no-archive screen.
    void testOpenError() {
        start();
        QVERIFY(writeFile(path(QStringLiteral("kaputt.vxp")), "kein Archiv"));
        scriptedUi().answerNext(mrOk);
        openChosen(path(QStringLiteral("kaputt.vxp")));
        const QStringList shown = scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 1);
        // Just the fixed beginning is compared; the text after it depends on the error met.
        QVERIFY2(shown[0].startsWith(QStringLiteral("Datenbank konnte nicht geöffnet werden:\n\r")),
                 qPrintable(shown[0]));
        // The failed opening also costs the archive that was open before: a1.vxp is not connected
        // again.
        QVERIFY(!archive().IsConnected());
        QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("PanelMain"))->isHidden());
    }

    void testCloseShowsTheNoArchiveScreen() {
        start();
        QVERIFY(run(QStringLiteral("ActFileDbClose")));
        QVERIFY(!archive().IsConnected());
        QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("PanelMain"))->isHidden());
        // Cancelling the open dialog without an archive keeps the screen.
        scriptedUi().answerNextFiles({});
        // The result is true although the dialog was cancelled. It says that the action ran, not
        // that an archive is open now.
        QVERIFY(run(QStringLiteral("ActFileDbOpen")));
        QVERIFY(!archive().IsConnected());
    }

    // ---- A new database leaves an open one in place.

    void testNewDatabase_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("archiveOpen");
        QTest::addColumn<QString>("archiveAfter");
        QTest::addColumn<QString>("typesAfter");
        // An open archive stays; the new file is opened when none is open. So a1.vxp remains in
        // this row, while neu.vxp is opened in the next.
        QTest::newRow("archive, one open")
            << 3 << true << QStringLiteral("a1.vxp") << QStringLiteral("types.apl");
        QTest::newRow("archive, none open")
            << 3 << false << QStringLiteral("neu.vxp") << QStringLiteral("types.apl");
        QTest::newRow("type database, one open")
            << 1 << true << QStringLiteral("a1.vxp") << QStringLiteral("types.apl");
        // The empty archive name also stands for "not connected" in the check at the end of the
        // test.
        QTest::newRow("nothing made") << 0 << false << QString() << QStringLiteral("types.apl");
    }
    void testNewDatabase() {
        QFETCH(int, kind);
        QFETCH(bool, archiveOpen);
        QFETCH(QString, archiveAfter);
        QFETCH(QString, typesAfter);
        start();
        if (!archiveOpen)
            QVERIFY(run(QStringLiteral("ActFileDbClose")));
        // With kind 0 the answer still carries the path of neu.vxp, so the row shows that the kind
        // decides and not the path.
        const QString made =
            kind == 1 ? path(QStringLiteral("typen2.apl")) : archivePath(QStringLiteral("neu.vxp"));
        m_admin->made = {kind, made};
        // The new archive appears while the dialog is open, as a copy of a4.vxp. Before the action
        // there is no neu.vxp; typen2.apl for kind 1 already comes from init().
        m_admin->during = [&] {
            if (kind == 3)
                QVERIFY(QFile::copy(archivePath(QStringLiteral("a4.vxp")), made));
        };
        QVERIFY(run(QStringLiteral("ActFileDBNew")));
        QCOMPARE(m_admin->calls, QStringList{QStringLiteral("new")});
        QCOMPARE(QFileInfo(archive().DatabaseName()).fileName(), archiveAfter);
        // An empty expected name means that no archive may be connected; otherwise one must be.
        QCOMPARE(archive().IsConnected(), !archiveAfter.isEmpty());
        QCOMPARE(QFileInfo(m_dm->ApplDatabase()->DatabaseName()).fileName(), typesAfter);
    }

    // ---- What the actions switch around their dialogs comes back.

    void testSwitchesComeBack_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("during");
        // The state expected while the dialog is open. At rest it is 0, 1 (1), 0, 0, 1 in the
        // order of switches(). The import, for example, changes two of these: keep files goes to 1
        // and reminder to -1. The field editor changes all but keep files and reminder.
        const struct {
            const char* action;
            const char* during;
        } rows[] = {
            {"ActFileDbImport", "keep files 1, load all 1 (sortable 1), reminder -1, controls off "
                                "0, change handler 1"},
            {"ActFileDBFields", "keep files 0, load all 0 (sortable 0), reminder 0, controls off "
                                "1, change handler 0"},
            {"ActFileDbChangeFilePath", "keep files 0, load all 1 (sortable 1), reminder -1, "
                                        "controls off 1, change handler 1"},
        };
        // Three actions, each with a dialog that returns and one that throws, give six rows.
        for (const auto& row : rows)
            for (const bool fails : {false, true})
                QTest::addRow("%s%s", row.action, fails ? ", dialog fails" : "")
                    << QString::fromLatin1(row.action) << fails << QString::fromLatin1(row.during);
    }
    void testSwitchesComeBack() {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        QFETCH(QString, during);
        start();
        const QString before = switches();
        // The resting state is checked against a fixed text first. Comparing before and after
        // alone would also pass if both were wrong.
        QCOMPARE(before, QStringLiteral("keep files 0, load all 1 (sortable 1), reminder 0, "
                                        "controls off 0, change handler 1"));
        // Stays empty if the dialog is never reached, so the comparison below then fails.
        QString seen;
        const auto inDialog = [&] {
            // Taken before the exception, so the state is known in the failing rows too.
            seen = switches();
            if (fails)
                throw Exception(QStringLiteral("Dialog gescheitert"));
        };
        // Both fakes get the same function, because the field editor belongs to the record entry
        // and the other two dialogs to the administration.
        m_admin->during = inDialog;
        m_recordEntry->during = inDialog;
        // The exception must pass through the action to the caller, and the state must still be
        // back afterwards.
        if (fails)
            QVERIFY_THROWS_EXCEPTION(Exception, run(action));
        else
            QVERIFY(run(action));
        QCOMPARE(seen, during);
        QCOMPARE(switches(), before);
    }

    // After the field editor: layouts rebuilt when anything changed, the
    // archive reopened when fields changed.
    void testFieldEditorAnswers_data() {
        QTest::addColumn<bool>("fieldsChanged");
        QTest::addColumn<bool>("layoutChanged");
        QTest::addColumn<QStringList>("calls");
        const QString fields = QStringLiteral("fields");
        const QString unbind = QStringLiteral("unbind");
        const QString layouts = QStringLiteral("update layouts");
        QTest::newRow("nothing changed") << false << false << QStringList{fields};
        // Either flag is enough for unbinding and updating: this row sets the second, the next one
        // the first.
        QTest::newRow("layout changed") << false << true << QStringList{fields, unbind, layouts};
        // Creating the layouts comes on top when fields changed, after the update.
        QTest::newRow("fields changed")
            << true << false
            << QStringList{fields, unbind, layouts, QStringLiteral("create layouts")};
    }
    void testFieldEditorAnswers() {
        QFETCH(bool, fieldsChanged);
        QFETCH(bool, layoutChanged);
        QFETCH(QStringList, calls);
        start();
        // The order of the values is fields first, layout second. The fake exists from start() on,
        // so the answer is set after it.
        m_recordEntry->answer = {fieldsChanged, layoutChanged};
        QVERIFY(run(QStringLiteral("ActFileDBFields")));
        QCOMPARE(m_recordEntry->calls, calls);
        QVERIFY(archive().IsConnected());
        // The resting state must also return when the archive was opened anew in between.
        QCOMPARE(switches(), QStringLiteral("keep files 0, load all 1 (sortable 1), reminder 0, "
                                            "controls off 0, change handler 1"));
    }

    // ---- The index thread

    void testIndexThreadRefuses() {
        start([](TConfiguration& config) { config.CreateMode = 1; });
        TFullTextRetrieval& index = *archive().FullTextRetrieval();
        // Queued before the thread starts, so that it finds something to work on.
        index.Queue().Add({1, 1, ftoAddWord, QStringLiteral("wort")});
        index.StartUpdateThread();
        // The thread stays known until this thread hears of its end.
        QVERIFY(index.UpdateThreadRunning());
        m_window->UpdateActions();
        // These three are disabled while the thread runs. Opening, the field editor and the recent
        // archives are not checked here, as they refuse with a message further down.
        for (const char* name : {"ActFileDbClose", "ActFileDbRepair", "ActFileDbMatch"})
            QVERIFY2(!m_window->IsActionEnabled(QLatin1String(name)), name);

        // One answer for each of the three refusals that follow.
        for (int i = 0; i < 3; ++i)
            scriptedUi().answerNext(mrOk);
        QVERIFY(run(QStringLiteral("ActFileDbOpen")));
        QVERIFY(run(QStringLiteral("ActFileDBFields")));
        // Called on the session directly, not through the menu entry, so the refusal has to come
        // from the session itself.
        m_window->Session().MFileLastOpenedArchivesClick(QStringLiteral("a1.vxp"));
        QCOMPARE(scriptedUi().shownTexts(),
                 (QStringList{IndexRunningText, IndexRunningText, IndexRunningText}));
        // The refusal comes before the dialogs: no file was asked for and the field editor was not
        // opened.
        QVERIFY(scriptedUi().fileRequests().isEmpty());
        QVERIFY(m_recordEntry->calls.isEmpty());
        // The field editor action turns this off while its dialog is open (see
        // testSwitchesComeBack), so a refused call must leave it on.
        QCOMPARE(m_config->LoadAllRecords, true);
        scriptedUi().clear();
        // Processes events while waiting, which lets this thread hear of the end. Without the
        // wait, cleanup() would begin with the update thread still known as running.
        QTRY_VERIFY(!index.UpdateThreadRunning());
    }

    // ---- Without its neighbour an action stays disabled.

    void testActionsNeedTheirNeighbour_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("neighbour");
        const struct {
            const char* action;
            const char* neighbour;
        } rows[] = {
            {"ActFileDBNew", "admin"},
            {"ActFileDbImport", "admin"},
            {"ActFileDbChangeFilePath", "admin"},
            {"ActFileDbRepair", "admin"},
            {"ActFileDbMatch", "admin"},
            {"ActDocNewSearchPath", "capture"},
            {"ActDocImportProjectsFromPath", "capture"},
            {"ActFileDBFields", "record entry"},
            {"ActFileExecute", "doc types"},
        };
        for (const auto& row : rows)
            QTest::newRow(row.action)
                << QString::fromLatin1(row.action) << QString::fromLatin1(row.neighbour);
    }
    void testActionsNeedTheirNeighbour() {
        QFETCH(QString, action);
        QFETCH(QString, neighbour);
        start();
        m_window->UpdateActions();
        // Enabled with all neighbours there, so the later disabled state comes from the one taken
        // away.
        QVERIFY(m_window->IsActionEnabled(action));
        // One of the four becomes false. For "capture" that is m_capture->there, while the other
        // three stay true.
        m_admin->there = neighbour != u"admin";
        m_capture->there = neighbour != u"capture";
        m_recordEntry->there = neighbour != u"record entry";
        m_runDialog->there = neighbour != u"doc types";
        m_window->UpdateActions();
        QVERIFY(!m_window->IsActionEnabled(action));
        // Asked by name, it does not run either.
        run(action);
        // The result of run() is left unchecked, since what matters is that no fake was reached.
        QVERIFY(m_admin->calls.isEmpty());
        QVERIFY(m_capture->calls.isEmpty());
        QVERIFY(m_recordEntry->calls.isEmpty());
        QCOMPARE(m_runDialog->asked, 0);
    }

    // The dialogs reached, in their actions.
    void testDialogsOfTheActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("adminCalls");
        QTest::addColumn<QStringList>("captureCalls");
        // A row names the calls expected from both fakes. An empty list demands that this fake was
        // left alone.
        QTest::newRow("import") << QStringLiteral("ActFileDbImport")
                                << QStringList{QStringLiteral("import")} << QStringList();
        QTest::newRow("repair") << QStringLiteral("ActFileDbRepair")
                                << QStringList{QStringLiteral("repair")} << QStringList();
        QTest::newRow("match") << QStringLiteral("ActFileDbMatch")
                               << QStringList{QStringLiteral("match")} << QStringList();
        QTest::newRow("folder import") << QStringLiteral("ActDocNewSearchPath") << QStringList()
                                       << QStringList{QStringLiteral("folder import")};
        QTest::newRow("projects") << QStringLiteral("ActDocImportProjectsFromPath") << QStringList()
                                  << QStringList{QStringLiteral("projects")};
    }
    void testDialogsOfTheActions() {
        QFETCH(QString, action);
        QFETCH(QStringList, adminCalls);
        QFETCH(QStringList, captureCalls);
        start();
        QVERIFY(run(action));
        QCOMPARE(m_admin->calls, adminCalls);
        QCOMPARE(m_capture->calls, captureCalls);
        // After the dialog the document query is open again or still open, and the reminder count
        // is back at 0.
        QVERIFY(archive().QueryDoc()->Active());
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    // ---- Running a program

    void testRunProgram_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("program"); // in the case folder
        QTest::addColumn<int>("launchError");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<int>("boxes");
        const QString name = QStringLiteral("mein programm");
        // The expected text is file name, bar, arguments joined by blanks. Nothing after the bar
        // means no arguments, and the blank in the name shows that the path is not split there.
        QTest::newRow("chosen") << true << name << 0 << QStringList{name + u'|'} << 0;
        // The dialog still fills in the program here, so nothing may start on the strength of the
        // path alone.
        QTest::newRow("cancelled") << false << name << 0 << QStringList() << 0;
        QTest::newRow("no program") << true << QString() << 0 << QStringList() << 0;
        // The launcher is reached and recorded, then reports ENOENT, which must lead to one
        // message box.
        QTest::newRow("start fails") << true << name << ENOENT << QStringList{name + u'|'} << 1;
    }
    void testRunProgram() {
        QFETCH(bool, ok);
        QFETCH(QString, program);
        QFETCH(int, launchError);
        QFETCH(QStringList, started);
        QFETCH(int, boxes);
        start();
        // The file exists and is executable in all rows, so a failed start comes from the
        // launcher's answer and not from a missing file.
        QVERIFY(writeFile(path(QStringLiteral("mein programm")), "#!/bin/sh\n"));
        QVERIFY(setFileMode(path(QStringLiteral("mein programm")), 0755));
        QStringList launched;
        // Stands in for the real start of a program: it records the call and returns the row's
        // error number, 0 for success. cleanup() removes it.
        setProgramLauncher([&](const QString& file, const QStringList& arguments) {
            launched << QFileInfo(file).fileName() + QLatin1Char('|') +
                            arguments.join(QLatin1Char(' '));
            return launchError;
        });
        m_runDialog->ok = ok;
        // An empty name must stay empty. path() would turn it into the case folder, which is not
        // "no program".
        m_runDialog->program = program.isEmpty() ? QString() : path(program);
        for (int i = 0; i < boxes; ++i)
            scriptedUi().answerNext(mrOk);
        QVERIFY(run(QStringLiteral("ActFileExecute")));
        QCOMPARE(launched, started);
        QCOMPARE(scriptedUi().shown().size(), boxes);
    }

    // ---- The administrator's table list

    void testTableList_data() {
        QTest::addColumn<bool>("dialogs");
        QTest::addColumn<bool>("samples");
        QTest::newRow("with samples") << true << true;
        QTest::newRow("without samples") << true << false;
        // The sample file is there in this row, yet without the viewer not even its entry may
        // appear.
        QTest::newRow("without the table viewer") << false << true;
    }
    void testTableList() {
        QFETCH(bool, dialogs);
        QFETCH(bool, samples);
        // Set before start(). The slash at the end is needed, because the file names are appended
        // to it directly.
        program().ProgramDir = path(QStringLiteral("programm/"));
        if (samples)
            QVERIFY(
                writeFile(program().ProgramDir + QStringLiteral("Examples/Import.xml"), "<xml/>"));
        start();
        m_admin->there = dialogs;
        // Fills the menu. It is called after `there` was set, as the list depends on it.
        m_window->FileActions().MAdminOpenTableGetData();
        const QStringList list = entries("MAdminOpenTable");
        if (!dialogs) {
            QVERIFY(list.isEmpty());
            return;
        }
        QVERIFY(list.contains(QStringLiteral("Dokumentarchiv: DOCUMENT")));
        QVERIFY(list.contains(QStringLiteral("Anwendungsdatenbank: APPL")));
        // Compared with samples, so the check covers both the entry being there and its being
        // absent. The next line adds that it comes last.
        QCOMPARE(list.contains(QStringLiteral("Beispiel-Dokumente: import.xml")), samples);
        QCOMPARE(list.last() == QStringLiteral("Beispiel-Dokumente: import.xml"), samples);
        // Every table of both connections, and nothing else.
        QCOMPARE(list.size(), archive().GetTableNames().size() +
                                  m_dm->ApplDatabase()->GetTableNames().size() + (samples ? 1 : 0));
    }

    void testTableChosen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("connection");
        QTest::newRow("archive table")
            << QStringLiteral("Dokumentarchiv: DOCUMENT")
            << QStringList{QStringLiteral("table DOCUMENT")} << QStringLiteral("archive");
        QTest::newRow("type table")
            << QStringLiteral("Anwendungsdatenbank: APPLCMD")
            << QStringList{QStringLiteral("table APPLCMD")} << QStringLiteral("types");
        // The prefix is right but the table does not exist, so no window opens.
        QTest::newRow("no such table")
            << QStringLiteral("Dokumentarchiv: GIBTSNICHT") << QStringList() << QString();
        // All that follows the prefix has to be a table name. This text begins with one but is
        // none as a whole, so nothing is called.
        QTest::newRow("more than a name")
            << QStringLiteral("Dokumentarchiv: DOCUMENT; DROP TABLE DOCUMENT") << QStringList()
            << QString();
        // DOCUMENT exists in the archive, but the name is looked up in the database that the
        // prefix names.
        QTest::newRow("a table of the other database")
            << QStringLiteral("Anwendungsdatenbank: DOCUMENT") << QStringList() << QString();
    }
    void testTableChosen() {
        QFETCH(QString, entry);
        QFETCH(QStringList, calls);
        QFETCH(QString, connection);
        start();
        m_window->FileActions().MAdminOpenTableClick(entry);
        QCOMPARE(m_admin->calls, calls);
        // Tells the two connections apart by address. Rows that open no table leave the column
        // empty and skip this.
        if (connection == u"archive")
            QCOMPARE(m_admin->tableConnection, archive().Connection().get());
        else if (connection == u"types")
            QCOMPARE(m_admin->tableConnection, m_dm->ApplDatabase()->Connection().get());
        // Holds for each row: the archive can still be read and has no documents.
        QCOMPARE(archive().DocumentCount(), 0);
    }

    // The sample documents' entry opens their list in the table window.
    void testSampleDocumentsChosen() {
        program().ProgramDir = path(QStringLiteral("programm/"));
        // A rowset with one text column NAME and one row. The table list test gets by with a bare
        // "<xml/>", since it lists the file without opening it.
        QVERIFY(writeFile(program().ProgramDir + QStringLiteral("Examples/Import.xml"), R"(<xml
 xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
 xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='NAME' rs:number='1'><s:datatype dt:type='string' dt:maxLength='50'/></s:AttributeType>
</s:ElementType></s:Schema>
<rs:data><z:row NAME='Erste Notiz'/></rs:data></xml>
)"));
        start();
        m_window->FileActions().MAdminOpenTableClick(
            QStringLiteral("Beispiel-Dokumente: import.xml"));
        // The entry is written import.xml, but the call carries Import.xml, the spelling of the
        // file on disk.
        QCOMPARE(m_admin->calls, QStringList{QStringLiteral("data set Import.xml")});
    }

    // ---- Ending

    void testExitClosesTheWindow() {
        start();
        QCOMPARE(m_window->Action(QStringLiteral("ActFileExit"))->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_F4));
        QVERIFY(run(QStringLiteral("ActFileExit")));
        // The window is closed but not yet destroyed, so it and the archive can still be asked
        // here. cleanup() ends both.
        QVERIFY(!m_window->isVisible());
        QVERIFY(!archive().IsConnected());
    }
};

// The moc file is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
VX_TEST_MAIN_WIDGETS(TestFileActions)
#include "tst_FileActions.moc"
