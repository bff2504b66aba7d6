/*
 * Drives the archive window's file actions through the real session, menus and databases, with
 * fakes in place of the neighbouring dialogs. A case gets a fresh folder of database files from
 * init(), builds the window by calling start() itself, runs an action by name and then checks the
 * databases, the scripted boxes and one shared log. The fakes, the session participant and the
 * controller's hooks append to that log, so comparing it as a list checks the order of calls as
 * well as their number. Answers to boxes and file dialogs must be queued before the action runs,
 * because the dialogs open and finish inside that call. start() empties the log last, so a case
 * sees just what it caused itself.
 */
#include "mainwindow/fileactions/ArchiveFileActions.h"

#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/session/SessionParticipant.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>

using namespace vxtest;

namespace {

// The neighbours' dialogs and the hooks write into one log, so that a case
// sees what came in which order.

// The administration dialogs: each notes its call and runs `during` (which
// may throw) while it is "open".
class FakeAdmin : public AdminServices {
public:
    explicit FakeAdmin(QStringList& log)
        : m_log(log) {}
    // Answers both Has... queries. It can be switched after start(), as the update rules ask again
    // at the next UpdateActions() or when the menu opens.
    bool there = true;
    std::function<void()> during;
    NewDatabaseAnswer made;
    DatabasePropertiesAnswer changed;
    // Stays null until a table is shown. Only the address is kept, for comparing with the
    // archive's or the type database's connection.
    const DbConnection* tableConnection = nullptr;

    bool HasDatabaseDialogs() const override { return there; }
    bool HasNewDatabaseDialog() const override { return there; }
    // The answer is returned after note() has run `during`, so a case can create the database file
    // while the dialog counts as open, before the controller learns its name.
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
    // The connection is stored before note(), so it is already known to a `during` that looks at
    // it.
    void ShowDatabaseTable(const QString& TableName, DbConnection& Connection) override {
        tableConnection = &Connection;
        note(QStringLiteral("table ") + TableName);
    }
    // Only the bare file name goes into the log, since the case folder is temporary and its path
    // differs from run to run.
    bool ShowDataSetTable(VxDataSet&, const QString& FileName) override {
        note(QStringLiteral("data set ") + QFileInfo(FileName).fileName());
        return false;
    }

private:
    // The call is logged before `during` runs, so a dialog that fails by throwing still leaves its
    // entry.
    void note(const QString& call) {
        m_log << call;
        if (during)
            during();
    }
    // Refers to the fixture's log, which is declared ahead of the fakes and therefore outlives the
    // fixture's own pointers to them.
    QStringList& m_log;
};

// The field editor and the record editor's layouts.
class FakeRecordEntry : public RecordEntryServices {
public:
    explicit FakeRecordEntry(QStringList& log)
        : m_log(log) {}
    bool there = true;
    std::function<void()> during;
    FieldEditorAnswer answer;

    bool HasFieldEditor() const override { return there; }
    // Logs first, then runs `during`, then answers, the same order as the administration dialogs,
    // so one lambda can serve both fakes.
    FieldEditorAnswer ShowFieldEditor(TVxArchive&) override {
        m_log << QStringLiteral("fields");
        if (during)
            during();
        return answer;
    }
    // These three calls do nothing but log. Their place relative to "fields", "archive closed" and
    // "archive shown" is what the field editor and new database cases compare.
    void UnbindRecordEditor() override { m_log << QStringLiteral("unbind"); }
    void UpdateLayouts() override { m_log << QStringLiteral("update layouts"); }
    void CreateLayouts(const QString&) override { m_log << QStringLiteral("create layouts"); }

private:
    QStringList& m_log;
};

// The folder import.
class FakeCapture : public CaptureServices {
public:
    explicit FakeCapture(QStringList& log)
        : m_log(log) {}
    bool there = true;
    std::function<void()> during;
    bool HasFolderImport() const override { return there; }
    void ShowFolderImport() override { note(QStringLiteral("folder import")); }
    void ImportProjectsFromPath() override { note(QStringLiteral("projects")); }

private:
    void note(const QString& call) {
        m_log << call;
        if (during)
            during();
    }
    QStringList& m_log;
};

// The dialog "Öffnen mit" in its run mode.
class FakeRunDialog : public DocTypeServices {
public:
    bool there = true;
    bool ok = true;
    QString program;
    // This fake has no log, so its calls are counted here. A case that expects no dialog checks
    // for 0.
    int asked = 0;
    bool HasOpenWithDialog() const override { return there; }
    // The program is filled in even when the answer is false. The cancelled case thus shows that
    // the return value decides, not whether a path came back.
    bool ShowRunProgramDialog(QString& Program) override {
        ++asked;
        Program = program;
        return ok;
    }
};

// The other controllers' part in opening and closing, as one: any of them
// may keep the archive open.
class OtherParticipants : public SessionParticipant {
public:
    explicit OtherParticipants(QStringList& log)
        : m_log(log) {}
    // Set to false, it vetoes the close. A refused close must then leave neither "archive closed"
    // nor the screen in the log.
    bool mayClose = true;
    bool ArchiveMayClose() override { return mayClose; }
    void ArchiveClosed() override { m_log << QStringLiteral("archive closed"); }
    void ArchiveShown() override { m_log << QStringLiteral("archive shown"); }

private:
    QStringList& m_log;
};

// The window's close query, refusing when told to.
class CloseQuery : public QObject {
public:
    bool refuse = false;
    int asked = 0;

protected:
    // Returning true alone would stop the event but leave it accepted, and the window would still
    // close. ignore() is what makes QWidget::close() give up. With refuse false the event is
    // counted and travels on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        ++asked;
        if (refuse)
            event->ignore();
        return refuse;
    }
};

// Expected word for word in the box of each of the three ways that are refused while the index
// thread runs.
const QString IndexRunningText =
    QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");

// Every action the controller enters.
const QStringList FileActionNames{
    "ActFileDBNew",        "ActFileDbOpen",           "ActFileDbClose",
    "ActFileDbImport",     "ActDocNewSearchPath",     "ActDocImportProjectsFromPath",
    "ActFileDbCheckFiles", "ActFileDbInfo",           "ActFileDbProperties",
    "ActFileDBFields",     "ActFileDbChangeFilePath", "ActFileDbRepair",
    "ActFileDbMatch",      "ActFileExecute",          "ActFileExit"};

} // namespace

// Holds one case's world. Qt Test calls init() and cleanup() around every data row, while start()
// is left to the test function so that it can write files or change settings before anything
// opens. The order of the members matters: the log comes before the objects that hold a reference
// to it.
class TestArchiveFileActions : public QObject {
    Q_OBJECT
private:
    // Made once for the whole run and copied into each case's folder, so that the databases are
    // not built anew for every row.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    QStringList m_log;
    std::unique_ptr<OtherParticipants> m_others;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<FakeAdmin> m_admin;
    std::shared_ptr<FakeRecordEntry> m_recordEntry;
    std::shared_ptr<FakeCapture> m_capture;
    std::shared_ptr<FakeRunDialog> m_runDialog;
    std::unique_ptr<ControllerHost> m_host;
    // Not owned here. cleanup() clears it before the host goes, so no stale pointer is left for
    // the next case.
    ArchiveFileActions* m_fileActions = nullptr; // a child of the host window
    // Changed by the ApplyLoadAllRecords hook alone once start() has set it. Comparing it with the
    // setting shows whether a changed setting was also passed on to the grid.
    bool m_appliedLoadAll = false;               // as the grid reads all records now
    QString m_programDir;

    // Needs init() to have made the folder. Names may contain subfolders, as in "common/Archive".
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A file of the archive folder.
    QString archivePath(const QString& name) const {
        return path(QStringLiteral("common/Archive/") + name);
    }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    ActionRegistry& actions() const { return *m_host->actions; }
    QMenu* menu(const char* name) const { return m_host->menu(name); }
    // Gives the menu's texts as a user reads them. A literal ampersand is doubled in an action's
    // text, so "A&&B" comes back as "A&B"; a single mnemonic ampersand is left alone.
    QStringList entries(const char* menuName) const {
        QStringList texts;
        for (const QAction* item : menu(menuName)->actions())
            texts << item->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        return texts;
    }
    QStringList recentArchives() const { return m_host->session->RecentArchiveList().Entries(); }
    // True does not mean that the action did its work: a disabled action and a refused close
    // return true as well. Cases must check the effect separately.
    bool run(const QString& action) { return actions().ExecuteAction(action); }

    // The controller on the host with the fakes and the hooks' stand-ins,
    // the type database and the archive a1.vxp of the archive folder open
    // (unless prepare changes them), the host shown: as the window's start
    // leaves them.
    void start(const std::function<void(TConfiguration&)>& prepare = {}) {
        // The settings point into the case folder and prepare runs last on them, so a case can
        // override any default set here, such as another archive or LoadAllRecords off.
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->DocDataBase = archivePath(QStringLiteral("a1.vxp"));
        m_config->LoadAllRecords = true;
        m_config->DefaultForExistingFile = true;
        m_config->V7Active = true;
        if (prepare)
            prepare(*m_config);
        // The data module reads the settings anew: the case's are set after it.
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_admin = std::make_shared<FakeAdmin>(m_log);
        m_recordEntry = std::make_shared<FakeRecordEntry>(m_log);
        m_capture = std::make_shared<FakeCapture>(m_log);
        m_runDialog = std::make_shared<FakeRunDialog>();
        // The neighbours are in place before the host and the controller are made, so that
        // whatever asks for them from then on meets the fakes.
        m_dm->SetAdmin(m_admin);
        m_dm->SetRecordEntry(m_recordEntry);
        m_dm->SetCapture(m_capture);
        m_dm->SetDocTypes(m_runDialog);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_others = std::make_unique<OtherParticipants>(m_log);
        m_host->session->AddParticipant(*m_others);
        // The controller comes before the databases are opened, so its hooks and the recent list
        // take part in the opening just as they do for a real start.
        makeFileActions();
        // The hook has not necessarily run yet, so the applied value is set to match the setting.
        // Otherwise switches() could report a difference that no action caused.
        m_appliedLoadAll = m_config->LoadAllRecords;
        m_host->session->OpenApplDatabase(m_config->ApplDataBase);
        // Opens the archive through the session rather than directly, which is why a1.vxp is the
        // first recent entry in the cases below.
        m_host->session->OpenDocumentDatabase(m_config->DocDataBase);
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
        // Opening and showing have left traces in the status and the log. Both are emptied here,
        // so expected lists start with the case's own action.
        m_host->status = RecordingStatus();
        m_log.clear();
    }
    // As the window makes it; the hooks' stand-ins note their calls, the
    // export's enters its two actions.
    void makeFileActions() {
        // The host window is the parent and deletes the controller. The empty list is its last
        // argument, and the hooks are filled in afterwards, before any action is created.
        m_fileActions = new ArchiveFileActions(m_host->window, *m_host->session, actions(),
                                               m_host->status, QStringList());
        // The texts and names entered here turn up in the menus that testMenus compares, so a
        // change here must be made there too.
        m_fileActions->EnterExportActions = [this] {
            actions().Add(QStringLiteral("ActFileDbExport"), QStringLiteral("&Exportieren..."), {});
            actions().Add(QStringLiteral("ActFileDbExportHtml"),
                          QStringLiteral("Übersicht &drucken"), {});
        };
        m_fileActions->ShowAllDocuments = [this] { m_log << QStringLiteral("all documents"); };
        m_fileActions->ShowInitialDocuments = [this] {
            m_log << QStringLiteral("initial documents");
        };
        // Copies the setting as it stands at the moment of the call. An action that changes the
        // setting without calling the hook shows up as "load all 0 (applied 1)".
        m_fileActions->ApplyLoadAllRecords = [this] {
            m_appliedLoadAll = m_config->LoadAllRecords;
            m_log << QStringLiteral("load all %1").arg(m_appliedLoadAll);
        };
        m_fileActions->ShowNoArchiveScreen = [this] {
            m_log << QStringLiteral("no-archive screen");
        };
        // The to-do list filters the documents the query holds.
        m_fileActions->ReapplyToDoFilter = [this] {
            // Logs a different text when the query is closed. The match case expects the plain
            // one, which proves that the query is open again before the filter is applied.
            m_log << (archive().QueryDoc()->Active() ? QStringLiteral("to-do filter")
                                                     : QStringLiteral("to-do filter, no query"));
        };
        // Must come after the hooks are set, because EnterExportActions is called while the menus
        // are being built. Set later, its two entries would be missing.
        m_fileActions->CreateActions(*m_host->menus);
    }
    // Opens a file through "Datenbank Ö&ffnen...".
    void openChosen(const QString& fileName) {
        // The file name is queued first, since the dialog asks for it inside run(). The name must
        // be a full path, as the scripted answer replaces the whole choice.
        scriptedUi().answerNextFiles({fileName});
        QVERIFY(run(QStringLiteral("ActFileDbOpen")));
    }
    // A connection file at name that opens file.
    bool connectionFile(const QString& name, const QString& file) const {
        // Writing to an existing name points the same connection file at another database, which
        // is how the properties cases imitate a change.
        return WriteConnectionFile(path(name), {.connectionString = MakeJetConnectionString(file)});
    }
    // One document, its name changed and not posted yet.
    void pendingEdit() {
        // Needs a document with DOCID 1, which the callers insert before start(). The query is
        // left in edit mode with "neu" unposted, while the file still holds "alt".
        archive().SelectAllDocuments();
        QVERIFY(archive().LocateDocID(1));
        VxDataSet& query = *archive().QueryDoc();
        query.Edit();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("neu"));
    }

    // What the actions switch for their dialogs, as one line.
    QString switches() const {
        // Flags print as 0 or 1. The first value is negated: start() sets DefaultForExistingFile
        // to true, which reads "keep files 0". Putting everything on one line lets a case compare
        // before, during and after with a single check, and a failure shows all the values at
        // once. The archive must have its query, so this is for cases with an open archive.
        return QStringLiteral("keep files %1, load all %2 (applied %3), reminder %4, controls "
                              "off %5, change handler %6")
            .arg(!m_config->DefaultForExistingFile)
            .arg(m_config->LoadAllRecords)
            .arg(m_appliedLoadAll)
            .arg(archive().TodoPopupNesting())
            .arg(archive().QueryDoc()->ControlsDisabled())
            .arg(bool(m_dm->DataSourceDoc->OnDataChange));
    }

private Q_SLOTS:
    // Runs once. ProgramDir is remembered because the table list cases point it into their own
    // folder; cleanup() puts it back after every case, not just those.
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        m_programDir = program().ProgramDir;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    // Four archives in the archive folder, one outside it, a second type database.
    void init() {
        // Replaces the previous folder, if a failed cleanup() left one, and fills the new one from
        // the templates.
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_log.clear();
        QVERIFY(QDir().mkpath(path(QStringLiteral("common/Archive"))));
        // The four archives are identical copies, so cases can tell them apart by name only.
        for (const char* name : {"a1.vxp", "a2.vxp", "a3.vxp", "a4.vxp"})
            QVERIFY(
                QFile::copy(path(QStringLiteral("archive.vxp")), archivePath(QLatin1String(name))));
        // Follows the copies, because renaming takes away the file they are made from. The outside
        // archive lies two levels above the archive folder.
        QVERIFY(QFile::rename(path(QStringLiteral("archive.vxp")),
                              path(QStringLiteral("draussen.vxp"))));
        // Holds the same tables as types.apl, so either can serve the open archive and only the
        // name shows which one is in use.
        QVERIFY(QFile::copy(path(QStringLiteral("types.apl")), path(QStringLiteral("typen2.apl"))));
    }

    // Runs after failed cases too. The launcher goes first, since its lambda refers to locals of a
    // test function that has ended. The other participants are released after endWindowCase,
    // because the session was handed them by reference. The folder goes last, when the databases
    // in it are no longer needed. Text returned by endWindowCase fails the case.
    void cleanup() {
        setProgramLauncher({});
        program().ProgramDir = m_programDir;
        m_fileActions = nullptr;
        const QString unexpected = endWindowCase(m_host, m_dm);
        m_others.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The menus

    // The export enters its two actions while the controller makes its own;
    // they land between them, around the recent lists of the session.
    void testMenus() {
        start();
        // Separators become "----", and entries without an object name, which here are the
        // submenus, are given by their text. This way one list can describe actions, submenus and
        // separators in their order.
        const auto items = [this](const char* menuName) {
            QStringList names;
            for (const QAction* item : menu(menuName)->actions())
                names << (item->isSeparator()            ? QStringLiteral("----")
                          : item->objectName().isEmpty() ? item->text()
                                                         : item->objectName());
            return names;
        };
        // "ActFileDbExportHtml" sits in this menu and "ActFileDbExport" in the database menu, both
        // entered by the hook. The two submenus with recent files stand on either side of them.
        QCOMPARE(items("MainMenuFile"),
                 (QStringList{"ActFileDBNew", "ActFileDbOpen", "Zuletzt geöffnete Archive",
                              "ActFileDbClose", "----", "&Datenbank", "ActDocNewSearchPath",
                              "ActDocImportProjectsFromPath", "----", "ActFileDbExportHtml",
                              "&Erneut öffnen", "ActFileExecute", "----", "ActFileExit"}));
        QCOMPARE(items("MainMenuDatabase"),
                 (QStringList{"ActFileDbImport", "ActFileDbExport", "----", "ActFileDbCheckFiles",
                              "ActFileDbInfo", "ActFileDbProperties", "ActFileDBFields",
                              "ActFileDbChangeFilePath", "ActFileDbRepair", "ActFileDbMatch"}));
        // The position follows from the list above, counted from 0: New, Open, recent archives,
        // Close, separator, then "&Datenbank" at 5. An entry added before it shifts this index.
        QCOMPARE(menu("MainMenuDatabase")->menuAction(), menu("MainMenuFile")->actions().at(5));
        const QMenu* tables = menu("MAdminOpenTable");
        QVERIFY(tables);
        QCOMPARE(tables->title(), QStringLiteral("&Tabelle anzeigen"));
        QCOMPARE(tables->menuAction()->statusTip(), QStringLiteral("Liste der Tabellen"));
        QVERIFY(m_host->menus->Menu(QStringLiteral("Ad&ministrator"))
                    ->actions()
                    .contains(tables->menuAction()));
    }

    // ---- Opening and the recent archives

    void testOpenDialog() {
        start();
        // The outside archive is opened first on purpose. The second dialog must then start in the
        // case folder, which differs from the archive folder where the first one started.
        openChosen(path(QStringLiteral("draussen.vxp")));
        openChosen(archivePath(QStringLiteral("a2.vxp")));
        const QList<FileRequest>& asked = scriptedUi().fileRequests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].caption, QStringLiteral("Datenbank öffnen"));
        QCOMPARE(asked[0].filter, ArchiveFileFilter);
        QCOMPARE(asked[0].defaultSuffix, QStringLiteral("vxp"));
        QVERIFY(asked[0].fileName.isEmpty());
        // First the archive folder, then the folder of the last choice.
        QCOMPARE(QDir(asked[0].directory).absolutePath(),
                 QDir(path(QStringLiteral("common/Archive"))).absolutePath());
        QCOMPARE(QDir(asked[1].directory).absolutePath(), QDir(m_dir->path()).absolutePath());
        QCOMPARE(archive().DatabaseName(), archivePath(QStringLiteral("a2.vxp")));
        // Switching from one archive to the next must not pass through the screen, although the
        // old archive is closed on the way.
        QVERIFY(!m_log.contains(QStringLiteral("no-archive screen")));
    }

    // The list holds three names, newest first. Starting from a1, opening a2, a3 and a4 gives a4,
    // a3, a2 and a1 falls out. Opening a1 again after a2 and a3 gives a1, a3, a2 with no second
    // a1. The outside archive opens but is not entered.
    void testRecentArchives_data() {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("outside the archive folder")
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("../../draussen.vxp")}
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("a1.vxp")};
        QTest::newRow("a fourth drops the oldest")
            << QStringList{QStringLiteral("a2.vxp"), QStringLiteral("a3.vxp"),
                           QStringLiteral("a4.vxp")}
            << QStringList{QStringLiteral("a4.vxp"), QStringLiteral("a3.vxp"),
                           QStringLiteral("a2.vxp")};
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
        QCOMPARE(recentArchives(), QStringList{QStringLiteral("a1.vxp")});
        // cleanPath resolves the steps upwards: "common/Archive/../../draussen.vxp" becomes
        // "draussen.vxp" in the case folder. Opening is done through the dialog each time, so the
        // list is filled the way a user fills it.
        for (const QString& name : opened)
            openChosen(QDir::cleanPath(archivePath(name)));
        QCOMPARE(recentArchives(), listed);
        // The menu must mirror the stored list, not merely be filled once at the start.
        QCOMPARE(entries("MenuRecentArchives"), listed);
    }

    void testRecentArchiveChosen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("openAfter");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("listed") << QStringLiteral("a3.vxp") << QStringLiteral("a3.vxp") << false;
        QTest::newRow("missing") << QStringLiteral("weg.vxp") << QStringLiteral("a1.vxp") << true;
    }
    // The settings are given two older entries, one of them for a file that was never created.
    // start() then opens a1.vxp, so the missing file can be chosen while an archive is open.
    void testRecentArchiveChosen() {
        QFETCH(QString, entry);
        QFETCH(QString, openAfter);
        QFETCH(bool, notFound);
        start([](TConfiguration& config) {
            config.LastOpenedDBs = {QStringLiteral("weg.vxp"), QStringLiteral("a3.vxp")};
        });
        QAction* item = nullptr;
        for (QAction* candidate : menu("MenuRecentArchives")->actions())
            if (candidate->text() == entry)
                item = candidate;
        QVERIFY(item);
        // A box is answered only where one is expected. The check of the shown texts below catches
        // a box in the other row.
        if (notFound)
            scriptedUi().answerNext(mrOk);
        item->trigger();
        // For the missing file this is a1.vxp: the file is looked for before the open archive is
        // given up, so the choice costs the user nothing.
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
        QTest::newRow(".aplcs") << QStringLiteral("typen2.aplcs");
    }
    // The connection file is written for both rows, though only the second one chooses it. An
    // .aplcs file leads to the same database as the .apl file, but DatabaseName() stays the file
    // that was chosen.
    void testTypeDatabaseChosen() {
        QFETCH(QString, file);
        QVERIFY(connectionFile(QStringLiteral("typen2.aplcs"), path(QStringLiteral("typen2.apl"))));
        start();
        openChosen(path(file));
        QCOMPARE(m_dm->ApplDatabase()->DatabaseName(), path(file));
        QVERIFY(m_dm->ApplDatabase()->IsConnected());
        QCOMPARE(archive().DatabaseName(), archivePath(QStringLiteral("a1.vxp")));
        QVERIFY(archive().IsConnected());
        QCOMPARE(recentArchives(), QStringList{QStringLiteral("a1.vxp")});
        // No entry means that the archive was not closed and shown again behind the scenes, which
        // the name and connection checks above could not tell.
        QVERIFY(m_log.isEmpty());
    }

    // A file that is no archive: the error box, and the no-archive screen.
    void testOpenError() {
        start();
        // The file exists, so this is not the "not found" way of the recent list. Its content is
        // plain text, which makes the opening itself fail.
        QVERIFY(writeFile(path(QStringLiteral("kaputt.vxp")), "kein Archiv"));
        scriptedUi().answerNext(mrOk);
        openChosen(path(QStringLiteral("kaputt.vxp")));
        const QStringList shown = scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 1);
        // Only the beginning is compared, as the rest is the reason reported for the failure. The
        // line break is "\n\r", in that order.
        QVERIFY2(shown[0].startsWith(QStringLiteral("Datenbank konnte nicht geöffnet werden:\n\r")),
                 qPrintable(shown[0]));
        // The archive a1.vxp was open before. A failed opening does not bring it back, which is
        // why the screen has to follow.
        QVERIFY(!archive().IsConnected());
        QCOMPARE(m_log.last(), QStringLiteral("no-archive screen"));
    }

    // ---- Closing

    // The search's action follows at once, not at the next idle update.
    void testCloseShowsTheNoArchiveScreen() {
        start();
        actions().Add(QStringLiteral("ActSearchExecute"), QStringLiteral("&Suchen"), {});
        actions().SetUpdateRule(QStringLiteral("ActSearchExecute"),
                                [this] { return archive().IsConnected(); });
        actions().UpdateActions();
        // With the timer stopped, no idle update can disable the action, so the close itself must
        // have run the update.
        m_host->window.findChild<QTimer*>(QStringLiteral("TimerActionUpdate"))->stop();
        QVERIFY(run(QStringLiteral("ActFileDbClose")));
        QVERIFY(!archive().IsConnected());
        QCOMPARE(m_log, (QStringList{"archive closed", "no-archive screen"}));
        QVERIFY(!actions().Action(QStringLiteral("ActSearchExecute"))->isEnabled());
        // Cancelling the open dialog without an archive keeps the screen.
        m_log.clear();
        // The log shows that the cancelled dialog still goes through closing and the screen a
        // second time, although no archive was open.
        scriptedUi().answerNextFiles({});
        QVERIFY(run(QStringLiteral("ActFileDbOpen")));
        QVERIFY(!archive().IsConnected());
        QCOMPARE(m_log, (QStringList{"archive closed", "no-archive screen"}));
    }

    // Another controller keeps the archive open: the screen stays as it is.
    void testCloseRefusedKeepsTheArchiveShown() {
        start();
        m_others->mayClose = false;
        // The refused close still counts as an action that ran, so the refusal is seen in the
        // archive and the empty log.
        QVERIFY(run(QStringLiteral("ActFileDbClose")));
        QVERIFY(archive().IsConnected());
        QVERIFY(m_log.isEmpty());
    }

    // ---- A new database leaves an open one in place.

    void testNewDatabase_data() {
        // The kind is what the dialog answers: 3 for an archive, 1 for a type database, 0 for
        // nothing made. The new file is opened only where no database of its own kind is open,
        // whatever the state of the other. Opening a new type database adds nothing to the log;
        // opening a new archive adds the layouts and the showing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("archiveOpen");
        QTest::addColumn<bool>("typesOpen");
        QTest::addColumn<QString>("archiveAfter");
        QTest::addColumn<QString>("typesAfter");
        QTest::addColumn<QStringList>("log");
        const QStringList shown{"new", "create layouts", "archive shown"};
        QTest::newRow("archive, one open") << 3 << true << true << QStringLiteral("a1.vxp")
                                           << QStringLiteral("types.apl") << QStringList{"new"};
        QTest::newRow("archive, none open") << 3 << false << true << QStringLiteral("neu.vxp")
                                            << QStringLiteral("types.apl") << shown;
        QTest::newRow("type database, one open")
            << 1 << true << true << QStringLiteral("a1.vxp") << QStringLiteral("types.apl")
            << QStringList{"new"};
        QTest::newRow("type database, none open")
            << 1 << true << false << QStringLiteral("a1.vxp") << QStringLiteral("typen2.apl")
            << QStringList{"new"};
        // The empty name means that no archive is open afterwards.
        QTest::newRow("nothing made")
            << 0 << false << true << QString() << QStringLiteral("types.apl") << QStringList{"new"};
    }
    void testNewDatabase() {
        QFETCH(int, kind);
        QFETCH(bool, archiveOpen);
        QFETCH(bool, typesOpen);
        QFETCH(QString, archiveAfter);
        QFETCH(QString, typesAfter);
        QFETCH(QStringList, log);
        start();
        if (!archiveOpen)
            QVERIFY(run(QStringLiteral("ActFileDbClose")));
        if (!typesOpen)
            m_dm->ApplDatabase()->Close();
        // Closing the archive for a row has already logged its own entries, which are not part of
        // what the new database does.
        m_log.clear();
        // Kind 0 gets the archive's path too, but no file is created there, so opening it by
        // mistake would be noticed.
        const QString made =
            kind == 1 ? path(QStringLiteral("typen2.apl")) : archivePath(QStringLiteral("neu.vxp"));
        m_admin->made = {kind, made};
        // Plays the dialog's part of creating the file while it is open. The type database needs
        // no copy, as init() has already put typen2.apl there.
        m_admin->during = [&] {
            if (kind == 3)
                QVERIFY(QFile::copy(archivePath(QStringLiteral("a4.vxp")), made));
        };
        QVERIFY(run(QStringLiteral("ActFileDBNew")));
        QCOMPARE(m_log, log);
        QCOMPARE(QFileInfo(archive().DatabaseName()).fileName(), archiveAfter);
        // DatabaseName() is empty after a close, so an empty expected name and a closed archive
        // are checked as one rule.
        QCOMPARE(archive().IsConnected(), !archiveAfter.isEmpty());
        QCOMPARE(QFileInfo(m_dm->ApplDatabase()->DatabaseName()).fileName(), typesAfter);
        QVERIFY(m_dm->ApplDatabase()->IsConnected());
    }

    // ---- The properties: a change made in the dialog takes effect.

    void testPropertiesTakeEffect_data() {
        QTest::addColumn<bool>("archiveChanged");
        QTest::addColumn<bool>("typesChanged");
        QTest::newRow("nothing changed") << false << false;
        QTest::newRow("archive changed") << true << false;
        QTest::newRow("type database changed") << false << true;
        QTest::newRow("both changed") << true << true;
    }
    // Both databases open through connection files, which the dialog changes.
    void testPropertiesTakeEffect() {
        QFETCH(bool, archiveChanged);
        QFETCH(bool, typesChanged);
        QVERIFY(
            connectionFile(QStringLiteral("archiv.vxcs"), archivePath(QStringLiteral("a1.vxp"))));
        QVERIFY(connectionFile(QStringLiteral("typen.aplcs"), path(QStringLiteral("types.apl"))));
        // Both databases go through connection files, because the properties action is disabled
        // without one.
        start([this](TConfiguration& config) {
            config.DocDataBase = path(QStringLiteral("archiv.vxcs"));
            config.ApplDataBase = path(QStringLiteral("typen.aplcs"));
        });
        m_admin->changed = {archiveChanged, typesChanged};
        // The dialog's effect is the rewritten file, while `changed` only reports it. The session
        // must reconnect to pick it up, since an open connection does not follow the file.
        m_admin->during = [&] {
            if (archiveChanged)
                QVERIFY(connectionFile(QStringLiteral("archiv.vxcs"),
                                       archivePath(QStringLiteral("a2.vxp"))));
            if (typesChanged)
                QVERIFY(connectionFile(QStringLiteral("typen.aplcs"),
                                       path(QStringLiteral("typen2.apl"))));
        };
        QVERIFY(run(QStringLiteral("ActFileDbProperties")));
        QVERIFY(archive().IsConnected());
        QVERIFY(m_dm->ApplDatabase()->IsConnected());
        // DatabaseName() would still name the connection file in either case, so the connection
        // string is what shows the real target. Both checks work in both directions: an unreported
        // change would fail as well as a missed one.
        QCOMPARE(archive().ConnectionString().contains(QStringLiteral("a2.vxp")), archiveChanged);
        QCOMPARE(m_dm->ApplDatabase()->ConnectionString().contains(QStringLiteral("typen2.apl")),
                 typesChanged);
        // A changed type database alone must not have the archive shown again.
        QCOMPARE(m_log.contains(QStringLiteral("archive shown")), archiveChanged);
    }

    // ---- What the actions switch around their dialogs comes back.

    void testSwitchesComeBack_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("during");
        // Each text is what switches() must give while the dialog is open. From the starting
        // values, the import sets "keep files" to 1 and the reminder to -1. The field editor turns
        // off load all, controls and the change handler. Changing the path lowers the reminder and
        // switches the controls off.
        const struct {
            const char* action;
            const char* during;
        } rows[] = {
            {"ActFileDbImport", "keep files 1, load all 1 (applied 1), reminder -1, controls off "
                                "0, change handler 1"},
            {"ActFileDBFields", "keep files 0, load all 0 (applied 0), reminder 0, controls off "
                                "1, change handler 0"},
            {"ActFileDbChangeFilePath", "keep files 0, load all 1 (applied 1), reminder -1, "
                                        "controls off 1, change handler 1"},
        };
        for (const auto& row : rows)
            for (const bool fails : {false, true})
                QTest::addRow("%s%s", row.action, fails ? ", dialog fails" : "")
                    << QString::fromLatin1(row.action) << fails << QString::fromLatin1(row.during);
    }
    // Runs every action twice, once with a dialog that ends normally and once with one that
    // throws. The second row is the reason for the case: restoring must not depend on reaching the
    // end of the action.
    void testSwitchesComeBack() {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        QFETCH(QString, during);
        start();
        const QString before = switches();
        // Pins the starting values. If they were already those of the dialog, a switch that was
        // never made would go unnoticed.
        QCOMPARE(before, QStringLiteral("keep files 0, load all 1 (applied 1), reminder 0, "
                                        "controls off 0, change handler 1"));
        QString seen;
        // The values are read before the throw, so `seen` is filled in the failing rows too.
        const auto inDialog = [&] {
            seen = switches();
            if (fails)
                throw Exception(QStringLiteral("Dialog gescheitert"));
        };
        // Both fakes get the lambda, because the field editor belongs to the record entry and the
        // other two dialogs to the administration.
        m_admin->during = inDialog;
        m_recordEntry->during = inDialog;
        // The exception has to come out of run(): the action restores its switches but does not
        // swallow the error.
        if (fails)
            QVERIFY_THROWS_EXCEPTION(Exception, run(action));
        else
            QVERIFY(run(action));
        QCOMPARE(seen, during);
        QCOMPARE(switches(), before);
    }

    // Around the field editor: the grid stops reading all records (when it
    // does) and reads them again last, the search's first list unless all
    // documents are shown; after it the layouts are rebuilt when anything
    // changed, and the archive is reopened when fields changed.
    void testFieldEditorAnswers_data() {
        // Changed fields rebuild the layouts even when the layout flag is false. They also close
        // and reopen the archive, and "load all 1" still comes after that, so the grid reads from
        // the reopened archive. With all documents shown, "initial documents" is missing; with the
        // setting off, both "load all" entries are missing.
        QTest::addColumn<bool>("fieldsChanged");
        QTest::addColumn<bool>("layoutChanged");
        QTest::addColumn<bool>("loadAll");
        QTest::addColumn<bool>("allShown");
        QTest::addColumn<QStringList>("log");
        const QString off = QStringLiteral("load all 0");
        const QString on = QStringLiteral("load all 1");
        const QString initial = QStringLiteral("initial documents");
        const QString fields = QStringLiteral("fields");
        const QString unbind = QStringLiteral("unbind");
        const QString layouts = QStringLiteral("update layouts");
        QTest::newRow("nothing changed")
            << false << false << true << false << QStringList{off, initial, fields, on};
        QTest::newRow("layout changed") << false << true << true << false
                                        << QStringList{off, initial, fields, unbind, layouts, on};
        QTest::newRow("fields changed") << true << false << true << false
                                        << QStringList{off,
                                                       initial,
                                                       fields,
                                                       unbind,
                                                       layouts,
                                                       QStringLiteral("archive closed"),
                                                       QStringLiteral("create layouts"),
                                                       QStringLiteral("archive shown"),
                                                       on};
        QTest::newRow("all documents shown")
            << false << false << true << true << QStringList{off, fields, on};
        QTest::newRow("not reading all records")
            << false << false << false << false << QStringList{initial, fields};
    }
    void testFieldEditorAnswers() {
        QFETCH(bool, fieldsChanged);
        QFETCH(bool, layoutChanged);
        QFETCH(bool, loadAll);
        QFETCH(bool, allShown);
        QFETCH(QStringList, log);
        start([loadAll](TConfiguration& config) { config.LoadAllRecords = loadAll; });
        // The host has no search controller, so the action whose checked state tells that all
        // documents are shown is entered here.
        actions().Add(QStringLiteral("ActSearchAll"), QStringLiteral("&Alle"), {});
        actions().SetActionChecked(QStringLiteral("ActSearchAll"), allShown);
        m_recordEntry->answer = {fieldsChanged, layoutChanged};
        QVERIFY(run(QStringLiteral("ActFileDBFields")));
        QCOMPARE(m_log, log);
        QVERIFY(archive().IsConnected());
        // Both %1 marks are replaced by the one arg call, so the setting and the applied value
        // must agree: "load all 0 (applied 0)" when it was off from the start.
        QCOMPARE(switches(), QStringLiteral("keep files 0, load all %1 (applied %1), reminder 0, "
                                            "controls off 0, change handler 1")
                                 .arg(loadAll));
    }

    // ---- A pending edit is posted before the dialog opens.

    void testPendingEditPostedFirst_data() {
        // These are the actions that work on the stored documents or their fields. An edit still
        // in memory would be missed or lost there.
        QTest::addColumn<QString>("action");
        for (const char* action : {"ActFileDbImport", "ActFileDbChangeFilePath", "ActFileDbRepair",
                                   "ActFileDbMatch", "ActFileDBFields"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void testPendingEditPostedFirst() {
        QFETCH(QString, action);
        // Written straight into the file before start(), while the archive is not open yet.
        runSqliteStatements(archivePath(QStringLiteral("a1.vxp")),
                            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE) "
                                            "VALUES (1, 'alt', 'Brief', 'D')")});
        // Without the index, the post starts no index update that would
        // refuse the action.
        start([](TConfiguration& config) { config.CreateMode = 0; });
        pendingEdit();
        QString stored;
        // Asks the file by its path from inside the dialog, not through the archive's query. An
        // edit not yet posted would still give "alt" here, and posting after the dialog would come
        // too late.
        const auto inDialog = [&] {
            stored = sqliteValues(archivePath(QStringLiteral("a1.vxp")),
                                  QStringLiteral("SELECT NAME FROM DOCUMENT"));
        };
        m_admin->during = inDialog;
        m_recordEntry->during = inDialog;
        QVERIFY(run(action));
        QCOMPARE(stored, QStringLiteral("neu"));
    }

    // ---- The index thread

    void testIndexThreadRefuses() {
        start([](TConfiguration& config) { config.CreateMode = 1; });
        TFullTextRetrieval& index = *archive().FullTextRetrieval();
        // One queued word gives the thread something to do when it starts.
        index.Queue().Add({1, 1, ftoAddWord, QStringLiteral("wort")});
        index.StartUpdateThread();
        // The thread stays known until this thread hears of its end.
        QVERIFY(index.UpdateThreadRunning());
        actions().UpdateActions();
        // These three are disabled while the thread runs. Opening and the field editor stay
        // enabled and refuse with a box instead, as the next part shows.
        for (const char* name : {"ActFileDbClose", "ActFileDbRepair", "ActFileDbMatch"})
            QVERIFY2(!actions().IsActionEnabled(QLatin1String(name)), name);

        // One answer for each way tried below: the open action, the field editor and an entry of
        // the recent archives.
        for (int i = 0; i < 3; ++i)
            scriptedUi().answerNext(mrOk);
        QVERIFY(run(QStringLiteral("ActFileDbOpen")));
        QVERIFY(run(QStringLiteral("ActFileDBFields")));
        // Called on the session directly with the entry's text, which needs no menu to be opened.
        m_host->session->MFileLastOpenedArchivesClick(QStringLiteral("a1.vxp"));
        QCOMPARE(scriptedUi().shownTexts(),
                 (QStringList{IndexRunningText, IndexRunningText, IndexRunningText}));
        // The refusal comes before the file dialog, so the user does not choose a file in vain.
        QVERIFY(scriptedUi().fileRequests().isEmpty());
        QVERIFY(m_log.isEmpty());
        // The field editor normally turns this off for its dialog. Still being true shows that the
        // refusal came before the switching.
        QCOMPARE(m_config->LoadAllRecords, true);
        scriptedUi().clear();
        // Runs the event loop until the end of the thread has been heard, so that cleanup() does
        // not take the databases away while it is working.
        QTRY_VERIFY(!index.UpdateThreadRunning());
    }

    // ---- The actions follow the archive's state.

    void testRulesFollowTheArchive_data() {
        // The second column lists only what is disabled; any other action of the controller must
        // be enabled. Properties are disabled in the first row because both databases are opened
        // directly, and one connection file for either of them is enough to enable it.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("disabled");
        const QStringList withoutQuery{
            "ActFileDbClose",  "ActFileDbCheckFiles",     "ActFileDbImport",
            "ActFileDbRepair", "ActFileDbChangeFilePath", "ActFileDbMatch",
            "ActFileDBFields", "ActDocNewSearchPath",     "ActDocImportProjectsFromPath"};
        const QString properties = QStringLiteral("ActFileDbProperties");
        const QString match = QStringLiteral("ActFileDbMatch");
        const QString searchPath = QStringLiteral("ActDocNewSearchPath");
        const QString projects = QStringLiteral("ActDocImportProjectsFromPath");
        QTest::newRow("archive open") << QStringLiteral("open") << QStringList{properties};
        QTest::newRow("no archive")
            << QStringLiteral("closed") << withoutQuery + QStringList{properties};
        QTest::newRow("archived documents shown")
            << QStringLiteral("archived") << QStringList{properties, match, searchPath, projects};
        QTest::newRow("a pending edit")
            << QStringLiteral("editing") << QStringList{properties, searchPath, projects};
        QTest::newRow("archive from a connection file")
            << QStringLiteral("archive file") << QStringList();
        QTest::newRow("type database from a connection file")
            << QStringLiteral("types file") << QStringList();
    }
    // The document and both connection files are prepared for all states, but the settings use a
    // connection file only in the two rows named for it.
    void testRulesFollowTheArchive() {
        QFETCH(QString, state);
        QFETCH(QStringList, disabled);
        runSqliteStatements(archivePath(QStringLiteral("a1.vxp")),
                            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE) "
                                            "VALUES (1, 'alt', 'Brief', 'D')")});
        QVERIFY(
            connectionFile(QStringLiteral("archiv.vxcs"), archivePath(QStringLiteral("a1.vxp"))));
        QVERIFY(connectionFile(QStringLiteral("typen.aplcs"), path(QStringLiteral("types.apl"))));
        start([&](TConfiguration& config) {
            if (state == u"archive file")
                config.DocDataBase = path(QStringLiteral("archiv.vxcs"));
            if (state == u"types file")
                config.ApplDataBase = path(QStringLiteral("typen.aplcs"));
        });
        if (state == u"closed")
            QVERIFY(run(QStringLiteral("ActFileDbClose")));
        // Changes the source of the document list without closing the archive, so the actions that
        // only need an open archive stay enabled.
        if (state == u"archived")
            archive().SetDocTableSource(dtsDocArchive);
        if (state == u"editing")
            pendingEdit();
        actions().UpdateActions();
        // Goes through the full list of names, so an action disabled by mistake fails just as one
        // left enabled does. The message names the action.
        for (const QString& name : FileActionNames)
            QVERIFY2(actions().IsActionEnabled(name) == !disabled.contains(name), qPrintable(name));
    }

    // ---- Without its neighbour an action stays disabled.

    void testActionsNeedTheirNeighbour_data() {
        // Pairs each action with the one neighbour it depends on. The names in the second column
        // are compared as text in the test below.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("neighbour");
        const struct {
            const char* action;
            const char* neighbour;
        } rows[] = {
            {"ActFileDBNew", "admin"},           {"ActFileDbImport", "admin"},
            {"ActFileDbProperties", "admin"},    {"ActFileDbChangeFilePath", "admin"},
            {"ActFileDbRepair", "admin"},        {"ActFileDbMatch", "admin"},
            {"ActDocNewSearchPath", "capture"},  {"ActDocImportProjectsFromPath", "capture"},
            {"ActFileDBFields", "record entry"}, {"ActFileExecute", "doc types"},
        };
        for (const auto& row : rows)
            QTest::newRow(row.action)
                << QString::fromLatin1(row.action) << QString::fromLatin1(row.neighbour);
    }
    // The type database opens through a connection file, so that the
    // properties have something to show.
    void testActionsNeedTheirNeighbour() {
        QFETCH(QString, action);
        QFETCH(QString, neighbour);
        QVERIFY(connectionFile(QStringLiteral("typen.aplcs"), path(QStringLiteral("types.apl"))));
        start([this](TConfiguration& config) {
            config.ApplDataBase = path(QStringLiteral("typen.aplcs"));
        });
        actions().UpdateActions();
        // Checked with all neighbours present first, so the later disabling can only come from the
        // one taken away.
        QVERIFY(actions().IsActionEnabled(action));
        // Exactly one of the four becomes false, as the row names one neighbour.
        m_admin->there = neighbour != u"admin";
        m_capture->there = neighbour != u"capture";
        m_recordEntry->there = neighbour != u"record entry";
        m_runDialog->there = neighbour != u"doc types";
        actions().UpdateActions();
        QVERIFY(!actions().IsActionEnabled(action));
        // Asked by name, it does not run either.
        QVERIFY(run(action));
        QVERIFY(m_log.isEmpty());
        // The run dialog writes no log, so its counter is checked separately.
        QCOMPARE(m_runDialog->asked, 0);
    }

    // The dialogs reached, in their actions, with the hooks around them and
    // what the status shows after.
    void testDialogsOfTheActions_data() {
        // The match is the fullest row: its dialog, then the filter on an open query, one document
        // count and the caption "Tabelle". The folder import has all documents shown before its
        // dialog, so that the imported ones appear in the list.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("docCounts");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("boxes");
        QTest::newRow("import") << QStringLiteral("ActFileDbImport")
                                << QStringList{QStringLiteral("import")} << 1 << QString() << 0;
        QTest::newRow("change path")
            << QStringLiteral("ActFileDbChangeFilePath")
            << QStringList{QStringLiteral("change path")} << 0 << QString() << 0;
        QTest::newRow("repair") << QStringLiteral("ActFileDbRepair")
                                << QStringList{QStringLiteral("repair")} << 0 << QString() << 0;
        QTest::newRow("match") << QStringLiteral("ActFileDbMatch")
                               << QStringList{QStringLiteral("match"),
                                              QStringLiteral("to-do filter")}
                               << 1 << QStringLiteral("Tabelle") << 0;
        QTest::newRow("folder import")
            << QStringLiteral("ActDocNewSearchPath")
            << QStringList{QStringLiteral("all documents"), QStringLiteral("folder import")} << 1
            << QString() << 0;
        QTest::newRow("projects") << QStringLiteral("ActDocImportProjectsFromPath")
                                  << QStringList{QStringLiteral("projects")} << 0 << QString() << 0;
        // The check tells its result in a box.
        QTest::newRow("check files")
            << QStringLiteral("ActFileDbCheckFiles")
            << QStringList{QStringLiteral("initial documents")} << 0 << QString() << 1;
    }
    void testDialogsOfTheActions() {
        QFETCH(QString, action);
        QFETCH(QStringList, log);
        QFETCH(int, docCounts);
        QFETCH(QString, caption);
        QFETCH(int, boxes);
        start();
        // The number of answers equals the number of boxes expected, and the count is compared
        // again after the run.
        for (int i = 0; i < boxes; ++i)
            scriptedUi().answerNext(mrOk);
        QVERIFY(run(action));
        QCOMPARE(m_log, log);
        QCOMPARE(scriptedUi().shown().size(), boxes);
        const RecordingStatus& status = m_host->status;
        QCOMPARE(status.docCounts, docCounts);
        QCOMPARE(status.caption, caption);
        // Zero means that each wait cursor set during the action was taken back.
        QCOMPARE(status.waitCursors, 0);
        // Holds for all rows: whatever the dialog did, the query is open afterwards and the
        // reminder's nesting is back at 0.
        QVERIFY(archive().QueryDoc()->Active());
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    // ---- Running a program

    void testRunProgram_data() {
        // A start is noted as file name, a bar, then the arguments. "mein programm|" thus means
        // the program without arguments, and its blank shows that the path is not split. A launch
        // error still counts as a start tried, followed by one box.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("program"); // in the case folder
        QTest::addColumn<int>("launchError");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<int>("boxes");
        const QString name = QStringLiteral("mein programm");
        QTest::newRow("chosen") << true << name << 0 << QStringList{name + u'|'} << 0;
        QTest::newRow("cancelled") << false << name << 0 << QStringList() << 0;
        QTest::newRow("no program") << true << QString() << 0 << QStringList() << 0;
        QTest::newRow("start fails") << true << name << ENOENT << QStringList{name + u'|'} << 1;
    }
    void testRunProgram() {
        QFETCH(bool, ok);
        QFETCH(QString, program);
        QFETCH(int, launchError);
        QFETCH(QStringList, started);
        QFETCH(int, boxes);
        start();
        // A real executable file in the case folder, so that a check for existence or permission
        // would pass. It is not run, as the launcher below takes its place.
        QVERIFY(writeFile(path(QStringLiteral("mein programm")), "#!/bin/sh\n"));
        QVERIFY(setFileMode(path(QStringLiteral("mein programm")), 0755));
        QStringList launched;
        // Stands in for the start of a program and returns the row's error number, 0 for success.
        // It refers to locals, so cleanup() must remove it.
        setProgramLauncher([&](const QString& file, const QStringList& arguments) {
            launched << QFileInfo(file).fileName() + QLatin1Char('|') +
                            arguments.join(QLatin1Char(' '));
            return launchError;
        });
        m_runDialog->ok = ok;
        // An empty name stays empty. Passing it through path() would turn it into the case folder
        // and lose the "no program" row.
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
        QTest::newRow("without the table viewer") << false << true;
    }
    // Filled as the menus open; shown again, the list is made anew.
    void testTableList() {
        QFETCH(bool, dialogs);
        QFETCH(bool, samples);
        // Set before start() and with its slash at the end, because the file name is simply
        // appended to it.
        program().ProgramDir = path(QStringLiteral("programm/"));
        if (samples)
            QVERIFY(
                writeFile(program().ProgramDir + QStringLiteral("Examples/Import.xml"), "<xml/>"));
        start();
        // Switched off after the start. The state of the menu is decided when the administrator
        // menu is about to open, not when it is built.
        m_admin->there = dialogs;
        QMenu* tables = menu("MAdminOpenTable");
        // Sending the signal fills the menus without showing them, which would need mouse and
        // focus.
        Q_EMIT m_host->menus->Menu(QStringLiteral("Ad&ministrator"))->aboutToShow();
        QCOMPARE(tables->isEnabled(), dialogs);
        // Opened twice, so entries added to the old ones instead of replacing them would double
        // the size checked below.
        for (int shown = 0; shown < 2; ++shown)
            Q_EMIT tables->aboutToShow();
        const QStringList list = entries("MAdminOpenTable");
        if (!dialogs) {
            QVERIFY(list.isEmpty());
            return;
        }
        QVERIFY(list.contains(QStringLiteral("Dokumentarchiv: DOCUMENT")));
        QVERIFY(list.contains(QStringLiteral("Anwendungsdatenbank: APPL")));
        // The file is written as Import.xml while the entry reads import.xml, so the entry's text
        // is not taken from the file's name.
        QCOMPARE(list.contains(QStringLiteral("Beispiel-Dokumente: import.xml")), samples);
        QCOMPARE(list.last() == QStringLiteral("Beispiel-Dokumente: import.xml"), samples);
        // Every table of both connections, and nothing else.
        QCOMPARE(list.size(), archive().GetTableNames().size() +
                                  m_dm->ApplDatabase()->GetTableNames().size() + (samples ? 1 : 0));
    }

    // An entry of the list chosen shows its table, whatever its name holds.
    void testTableEntryTriggered() {
        // The table is created before the archive opens. Its ampersand is the point: a menu would
        // take a single one for a mnemonic and hide it.
        runSqliteStatements(archivePath(QStringLiteral("a1.vxp")),
                            {QStringLiteral("CREATE TABLE \"A&B\" (X INTEGER)")});
        start();
        QMenu* tables = menu("MAdminOpenTable");
        Q_EMIT tables->aboutToShow();
        QAction* entry = nullptr;
        // The entry must have the ampersand doubled for display, yet the table asked for below is
        // "A&B". The click therefore has to undo the doubling or carry the name separately.
        for (QAction* item : tables->actions())
            if (item->text() == u"Dokumentarchiv: A&&B")
                entry = item;
        QVERIFY(entry);
        entry->trigger();
        QCOMPARE(m_log, QStringList{"table A&B"});
        QCOMPARE(m_admin->tableConnection, archive().Connection().get());
    }

    // Entries with their expected dialog call and connection. A name counts only if that very
    // database has such a table: DOCUMENT is found in the archive but not in the type database,
    // and text appended to a valid name makes the whole entry unknown.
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
        QTest::newRow("no such table")
            << QStringLiteral("Dokumentarchiv: GIBTSNICHT") << QStringList() << QString();
        QTest::newRow("more than a name")
            << QStringLiteral("Dokumentarchiv: DOCUMENT; DROP TABLE DOCUMENT") << QStringList()
            << QString();
        QTest::newRow("a table of the other database")
            << QStringLiteral("Anwendungsdatenbank: DOCUMENT") << QStringList() << QString();
    }
    // Hands the text to the controller directly, so entries can be tried that the menu would never
    // offer.
    void testTableChosen() {
        QFETCH(QString, entry);
        QFETCH(QStringList, calls);
        QFETCH(QString, connection);
        start();
        m_fileActions->MAdminOpenTableClick(entry);
        QCOMPARE(m_log, calls);
        if (connection == u"archive")
            QCOMPARE(m_admin->tableConnection, archive().Connection().get());
        else if (connection == u"types")
            QCOMPARE(m_admin->tableConnection, m_dm->ApplDatabase()->Connection().get());
        // The archive still answers and holds no documents, after the entries that were turned
        // away too.
        QCOMPARE(archive().DocumentCount(), 0);
    }

    // The sample documents' entry opens their list in the table window.
    void testSampleDocumentsChosen() {
        program().ProgramDir = path(QStringLiteral("programm/"));
        // A rowset with one text column, NAME, and a single row. The schema part describes the
        // column and the data part holds the row, so the file can be read into a data set before
        // the viewer is called.
        QVERIFY(writeFile(program().ProgramDir + QStringLiteral("Examples/Import.xml"), R"(<xml
 xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
 xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='NAME' rs:number='1'><s:datatype dt:type='string' dt:maxLength='50'/></s:AttributeType>
</s:ElementType></s:Schema>
<rs:data><z:row NAME='Erste Notiz'/></rs:data></xml>
)"));
        start();
        m_fileActions->MAdminOpenTableClick(QStringLiteral("Beispiel-Dokumente: import.xml"));
        // The log has the name as it is written on disk, although the entry chosen was in lower
        // case.
        QCOMPARE(m_log, QStringList{QStringLiteral("data set Import.xml")});
    }

    // ---- Ending

    void testExitClosesTheWindow_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("closes") << false;
        QTest::newRow("the window refuses") << true;
    }
    // Ending asks the window's close query, which may refuse.
    void testExitClosesTheWindow() {
        // Runs the exit action once with a willing window and once with a refusing one. The query
        // must be asked exactly once in both, so ending cannot bypass it.
        QFETCH(bool, refused);
        start();
        CloseQuery query;
        query.refuse = refused;
        m_host->window.installEventFilter(&query);
        QCOMPARE(actions().Action(QStringLiteral("ActFileExit"))->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_F4));
        QVERIFY(run(QStringLiteral("ActFileExit")));
        QCOMPARE(query.asked, 1);
        // The window stays visible exactly when the close was refused.
        QCOMPARE(m_host->window.isVisible(), refused);
        // Removed before cleanup() closes the window, so the refusal cannot reach that far.
        m_host->window.removeEventFilter(&query);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the .moc file has to be included after it
// for the test slots to be found.
VX_TEST_MAIN_WIDGETS(TestArchiveFileActions)
#include "tst_ArchiveFileActions.moc"
