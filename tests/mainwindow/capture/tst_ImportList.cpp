/*
 * Follows files from their sources (macro channel, watched folder, fax folder) onto the import
 * list, and from there through the batch into the archive. start() connects an
 * ImportListController to a fake capture, which keeps the list, the events, the import calls and
 * the conditions a batch asks for. The first groups of cases compare the events and the lines of
 * the monitor log. The later ones fill the list with queue() and run BatchImportTodoList() or its
 * timer handler. An import callback lets a case decide what happens to each file, such as a
 * refusal, an exception or a request to end the program.
 */
#include "mainwindow/capture/ImportListController.h"

#include "FakeNewDocumentSteps.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/AllDocumentsShown.h"
#include "tests/mainwindow/support/CaptureFakes.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <thread>

using namespace vxtest;
using namespace Qt::StringLiterals;

// init() does not call start(): many cases have to create files, rows or special settings first. A
// case therefore starts the controller itself, once its surroundings are ready.
class TestImportList : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    // start() makes this even when a case passes its own capture services; the data module then
    // does not use it.
    std::shared_ptr<FakeCapture> m_capture;
    FakeNewDocumentSteps m_steps;
    std::unique_ptr<AllDocumentsShown> m_shown;
    std::unique_ptr<ControllerHost> m_host;
    ImportListController* m_importList = nullptr; // a child of the host window
    bool m_active = true;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    // Reads the database file directly with SQLite, so a check sees what was really written and
    // not what a data set holds in memory.
    QString archiveValue(const QString& sql) const {
        return sqliteValues(path(u"archive.vxp"_s), sql);
    }
    // Both timers are found by object name below the window; under another name the lookup would
    // give null.
    QTimer* importTimer() const { return m_host->window.findChild<QTimer*>(u"TimerImportList"_s); }
    QTimer* faxTimer() const { return m_host->window.findChild<QTimer*>(u"TimerImpFax"_s); }
    QString faxFolder() const { return path(u"fax"_s); }

    // Posts a real document for the file, as the import would.
    bool postDocument(const QString& file) {
        // The call takes both flags by reference, so they need variables even though their results
        // are not used. NAME is the bare file name, by which testBatchImportsEachItem finds the
        // document again.
        bool cancel = false;
        bool dialog = false;
        return m_dm->AddDocumentToTable({u"APPLNAME=Fax"_s, u"DOCTYPE=D"_s, u"FILENAME="_s + file,
                                         u"NAME="_s + QFileInfo(file).fileName()},
                                        file, 1, cancel, dialog, 8, 2);
    }

    // The controller on a shown host with the archive open, set up as the
    // window's creation does.
    // Configure: changes to the case's settings before the set-up.
    void start(std::shared_ptr<CaptureServices> capture = nullptr,
               const std::function<void(TConfiguration&)>& configure = {}) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        m_config->CreateMode = 0;
        m_config->ShowDocCount = true;
        m_config->Mode = 1;
        m_config->SourceFileMask = faxFolder() + u"/*.tif"_s;
        m_config->UserOrComputer = u"bert"_s;
        // Runs after the defaults, so that a case can override them, and before SetConfiguration()
        // and SetUpFaxImport() read the settings.
        if (configure)
            configure(*m_config);
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        m_capture = std::make_shared<FakeCapture>();
        m_dm->SetCapture(capture ? capture : m_capture);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_importList = new ImportListController(m_host->window, *m_host->session, *m_host->actions,
                                                m_host->status, m_steps);
        m_importList->CreateActions(*m_host->menus);
        // Visibility, caption and timer of the fax import are settled here. Cases that check them
        // must change the settings through configure, while the mode for a check by hand may still
        // be changed after start().
        m_importList->SetUpFaxImport(*m_config);
        m_shown = std::make_unique<AllDocumentsShown>(archive());
        m_host->session->AddParticipant(*m_shown);
        m_host->session->OpenApplDatabase(m_config->ApplDataBase);
        m_host->session->OpenDocumentDatabase(path(u"archive.vxp"_s));
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
        m_active = true;
        // The lambda reads m_active at each call, so a case can make the window inactive later
        // without replacing the function.
        m_importList->IsActiveForm = [this] { return m_active; };
    }
    // Files on the list as the macro channel puts them there.
    void queue(const QStringList& names, int source = 6) {
        // The files really exist, as they would for a user. Source 6 is what the macro cases
        // expect for an ordinary file and 7 for one from the scanner folder.
        for (const QString& name : names) {
            QVERIFY(writeFile(path(name), "x"));
            m_capture->ImportListAddEvent(0, source, QString(), path(name));
        }
        // Forgets the events of this preparation but leaves the items on the list.
        m_capture->events.clear();
    }
    QStringList importedFiles() const {
        QStringList files;
        // An import is recorded as one line with "|" between its parts, the path first.
        // "/x/a.pdf|6|1|..." becomes "a.pdf".
        for (const QString& line : m_capture->imports)
            files << QFileInfo(line.section(u'|', 0, 0)).fileName();
        return files;
    }
    QStringList listedFiles() const {
        QStringList files;
        for (const auto& item : m_capture->list)
            files << QFileInfo(item.FileName).fileName();
        return files;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
        // Written into the template, so the folders made from it later know the type "Fax" for the
        // extension tif.
        runSqliteStatements(m_templates.filePath(u"types.apl"_s),
                            {u"INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                             "('Fax', 'D', 'tif', '')"_s});
    }

    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        // The mask set in start() points into this folder; testMissingFaxFolderWarnsOnce changes
        // the mask to get a missing one.
        QVERIFY(QDir().mkpath(faxFolder()));
    }

    // The host is ended before the objects it works with are released. The steps are set back
    // because standing values would otherwise carry over into the next case.
    void cleanup() {
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_shown.reset();
        m_steps = FakeNewDocumentSteps();
        m_capture.reset();
        m_dir.reset();
    }

    // ---- Files handed over by the macro channel

    void testImportFileFromMacro_data() {
        // An event reads "kind|source|old name|new name". The third part stays empty here, as
        // nothing was renamed.
        QTest::addColumn<QString>("handedOver");
        QTest::addColumn<QString>("event"); // "" when nothing is queued
        QTest::addColumn<QString>("lastLine");
        const QString marked = u"  zur Bearbeitung vorgemerkt"_s;
        QTest::newRow("file") << u"brief.pdf"_s << u"0|6||brief.pdf"_s << marked;
        QTest::newRow("scanner file") << u"scan/seite.jpg"_s << u"0|7||scan/seite.jpg"_s << marked;
        QTest::newRow("symbolic link: its target")
            << u"link.pdf"_s << u"0|6||brief.pdf"_s << marked;
        // The message names the missing target and not the link that was handed over.
        QTest::newRow("dangling link")
            << u"tot.pdf"_s << QString() << u"  Die Datei \"fehlt.pdf\" wurde nicht gefunden."_s;
        QTest::newRow("missing file")
            << u"fehlt.pdf"_s << QString() << u"  Die Datei \"fehlt.pdf\" wurde nicht gefunden."_s;
    }
    void testImportFileFromMacro() {
        QFETCH(QString, handedOver);
        QFETCH(QString, event);
        QFETCH(QString, lastLine);
        start();
        QVERIFY(writeFile(path(u"brief.pdf"_s), "x"));
        QVERIFY(writeFile(path(u"scan/seite.jpg"_s), "x"));
        // The second argument is the link to be created, so link.pdf points to brief.pdf. The next
        // line makes a link whose target does not exist.
        QVERIFY(QFile::link(path(u"brief.pdf"_s), path(u"link.pdf"_s)));
        QVERIFY(QFile::link(path(u"fehlt.pdf"_s), path(u"tot.pdf"_s)));
        // Set after start(), which creates the fake. It is what turns source 6 into 7 for
        // scan/seite.jpg.
        m_capture->scannerFolder = path(u"scan"_s);
        m_importList->ImportFileFromMacro(path(handedOver));
        // Cuts the temporary folder out of the results, so "0|6||<folder>/brief.pdf" can be
        // compared as "0|6||brief.pdf".
        const QString prefix = m_dir->path() + u'/';
        QCOMPARE(m_capture->events.join(u'\n').replace(prefix, QString()), event);
        QCOMPARE(m_docTypes->monitor.join(u'\n').replace(prefix, QString()),
                 u"Import aus Makro (ggf. SendToVX.exe): "_s + handedOver + u'\n' + lastLine);
    }

    // Without the capture subsystem there is no list: nothing is queued.
    void testImportFileFromMacroWithoutList() {
        // The plain base class is used in place of the fake, and it offers no import list.
        start(std::make_shared<CaptureServices>());
        QVERIFY(writeFile(path(u"brief.pdf"_s), "x"));
        m_importList->ImportFileFromMacro(path(u"brief.pdf"_s));
        QCOMPARE(m_docTypes->monitor.last(), u"  keine Bearbeitung"_s);
    }

    // ---- The folder monitor

    void testMonitorEvents_data() {
        // Created files give events starting with 1 and renamed ones with 4, both with source 9.
        // An empty event together with an empty list of lines means that the controller passes
        // over the change silently.
        QTest::addColumn<QString>("what"); // created, modified, renamed
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("lines");
        const QString marked = u"  zur Bearbeitung vorgemerkt"_s;
        const QString refused = u"  keine Bearbeitung"_s;
        QTest::newRow("created, accepted")
            << u"created"_s << QString() << u"neu.pdf"_s << u"1|9||in/neu.pdf"_s
            << QStringList{u"DirMonitorNT.erstellt in/neu.pdf"_s, marked};
        QTest::newRow("created in a subfolder")
            << u"created"_s << QString() << u"sub/neu.pdf"_s << u"1|9||in/sub/neu.pdf"_s
            << QStringList{u"DirMonitorNT.erstellt in/sub/neu.pdf"_s, marked};
        QTest::newRow("created, refused")
            << u"created"_s << QString() << u"neu.tmp"_s << QString()
            << QStringList{u"DirMonitorNT.erstellt in/neu.tmp"_s, refused};
        // The link lies inside the watched folder and its target outside. The log line names the
        // target too, so the link is resolved before anything is written.
        QTest::newRow("created link: its target")
            << u"created"_s << QString() << u"link.pdf"_s << u"1|9||ziel.pdf"_s
            << QStringList{u"DirMonitorNT.erstellt ziel.pdf"_s, marked};
        // This line shows the name as the monitor reported it, without the watched folder in
        // front.
        QTest::newRow("modified") << u"modified"_s << QString() << u"neu.pdf"_s << QString()
                                  << QStringList{u"Ignoriert: DirMonitorNT.Modified neu.pdf"_s};
        QTest::newRow("renamed, new extension")
            << u"renamed"_s << u"a.doc"_s << u"a.pdf"_s << u"4|9|in/a.doc|in/a.pdf"_s
            << QStringList{u"DirMonitorNT.OnRenamed: von in/a.doc nach in/a.pdf"_s, marked};
        QTest::newRow("renamed, refused")
            << u"renamed"_s << u"a.doc"_s << u"a.tmp"_s << QString()
            << QStringList{u"DirMonitorNT.OnRenamed: von in/a.doc nach in/a.tmp"_s, refused};
        // A rename matters when the extension changes: a.doc to a.pdf is queued, a.pdf to b.pdf is
        // not.
        QTest::newRow("renamed, same extension")
            << u"renamed"_s << u"a.pdf"_s << u"b.pdf"_s << QString() << QStringList();
        // Here the extension does change, but the file belongs to the document selected in the
        // archive, and that alone keeps it off the list.
        QTest::newRow("renamed, the current document's file")
            << u"renamed"_s << u"brief.doc"_s << u"brief.pdf"_s << QString() << QStringList();
    }
    void testMonitorEvents() {
        QFETCH(QString, what);
        QFETCH(QString, oldName);
        QFETCH(QString, name);
        QFETCH(QString, event);
        QFETCH(QStringList, lines);
        QVERIFY(QDir().mkpath(path(u"in"_s)));
        QVERIFY(writeFile(path(u"ziel.pdf"_s), "x"));
        QVERIFY(QFile::link(path(u"ziel.pdf"_s), path(u"in/link.pdf"_s)));
        // The stored name is in/BRIEF.doc while the monitor reports brief.doc, so the row on the
        // current document also shows that case is ignored in the comparison.
        runSqliteStatements(
            path(u"archive.vxp"_s),
            {u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) "
             "VALUES (1, 'Brief', 'Fax', 'D', '%1')"_s.arg(path(u"in/BRIEF.doc"_s))});
        start();
        // Makes document 1 the current one for all rows; its file is involved in the last row
        // alone.
        QVERIFY(archive().LocateDocID(1));
        // The folder is read when the monitor starts, so setting it after start() is early enough.
        m_config->DirWatchPath = path(u"in"_s);
        m_config->WatchSubTrees = true;
        m_importList->StartDirMonitorNT();
        FakeMonitor* monitor = m_capture->monitor;
        QVERIFY(monitor);
        QCOMPARE(m_importList->DirMonitorNT(), monitor);
        QCOMPARE(monitor->path, path(u"in"_s));
        QVERIFY(monitor->subTree);
        QVERIFY(monitor->active);
        // The callbacks are called directly instead of waiting for the file system. Their names
        // are relative to the watched folder, and the controller has to add the path.
        if (what == u"created")
            monitor->OnCreated(name);
        else if (what == u"modified")
            monitor->OnModified(name);
        else
            monitor->OnRenamed(oldName, name);
        const QString prefix = m_dir->path() + u'/';
        QCOMPARE(m_capture->events.join(u'\n').replace(prefix, QString()), event);
        QStringList written = m_docTypes->monitor;
        written.replaceInStrings(prefix, QString());
        QCOMPARE(written, lines);
        m_importList->StopDirMonitorNT();
        QVERIFY(!m_importList->DirMonitorNT());
    }

    void testStartDirMonitorFailures_data() {
        QTest::addColumn<bool>("withCapture");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        // The two failures lie at different points: here the folder is missing, in the next row it
        // exists but nothing can watch it.
        QTest::newRow("missing folder") << true << u"fehlt"_s << u"Verzeichnis nicht vorhanden"_s;
        QTest::newRow("no capture subsystem") << false << u"in"_s << QString();
    }
    void testStartDirMonitorFailures() {
        QFETCH(bool, withCapture);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(path(u"in"_s)));
        start(withCapture ? nullptr : std::make_shared<CaptureServices>());
        m_config->DirWatchPath = path(folder);
        // Queued beforehand, since the box is shown during StartDirMonitorNT().
        scriptedUi().answerNext(mrOk);
        m_importList->StartDirMonitorNT();
        QVERIFY(!m_importList->DirMonitorNT());
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& shown = scriptedUi().shown().first().request;
        QVERIFY2(shown.text.startsWith(u"NT-Verzeichnisüberwachung von \""_s + path(folder) +
                                       u"\" konnte nicht gestartet werden.\r"_s),
                 qPrintable(shown.text));
        QVERIFY(shown.text.contains(reason));
        // Some explanation must follow the first carriage return, also where the row names no
        // reason.
        QVERIFY(shown.text.section(u'\r', 1).size() > 0);
        QCOMPARE(shown.helpContext, 4000);
    }

    // ---- Fax import

    // Two checks with a new file between them.
    void testFaxImportByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("secondCheck");
        QTest::newRow("mode 1: every file each time")
            << 1 << QStringList{u"1.tif"_s, u"2.tif"_s, u"3.tif"_s};
        QTest::newRow("mode 2: only new files") << 2 << QStringList{u"3.tif"_s};
    }
    void testFaxImportByMode() {
        QFETCH(int, mode);
        QFETCH(QStringList, secondCheck);
        start();
        m_config->Mode = mode;
        QVERIFY(writeFile(faxFolder() + u"/1.tif"_s, "x"));
        QVERIFY(writeFile(faxFolder() + u"/2.tif"_s, "x"));
        // Does not match the mask *.tif and must stay out of both checks.
        QVERIFY(writeFile(faxFolder() + u"/notiz.txt"_s, "x"));
        m_importList->ActDocNewFaxImportExecute();
        QCOMPARE(listedFiles(), (QStringList{u"1.tif"_s, u"2.tif"_s}));
        QCOMPARE(m_capture->events.first(), u"1|8||"_s + faxFolder() + u"/1.tif"_s);
        QCOMPARE(m_docTypes->monitor.mid(0, 2),
                 (QStringList{u"Import Fax "_s + faxFolder() + u"/1.tif"_s,
                              u"  zur Bearbeitung vorgemerkt"_s}));
        // Two files were put on the list, and the abort state was cleared twice.
        QCOMPARE(m_docTypes->abortsCleared, 2);
        // Both files go in under a single update bracket, and the counter is back at 0 afterwards.
        // A bracket left open would hold up the batch, which waits while the list is updating.
        QCOMPARE(m_capture->beginUpdates, 1);
        QCOMPARE(m_capture->updating, 0);

        // Empties the list as if it had been worked off, while the files stay in the folder. Mode
        // 1 then lists 1.tif and 2.tif again beside 3.tif; mode 2 remembers them and adds 3.tif
        // alone.
        m_capture->list.clear();
        QVERIFY(writeFile(faxFolder() + u"/3.tif"_s, "x"));
        m_importList->ActDocNewFaxImportExecute();
        QCOMPARE(listedFiles(), secondCheck);
        QCOMPARE(m_capture->updating, 0);
    }

    // An empty folder leaves the list's worker alone.
    void testFaxImportOfAnEmptyFolder() {
        start();
        m_importList->ActDocNewFaxImportExecute();
        QCOMPARE(m_capture->beginUpdates, 0);
        QVERIFY(m_capture->events.isEmpty());
    }

    void testMissingFaxFolderWarnsOnce() {
        start();
        m_config->SourceFileMask = path(u"fehlt/*.tif"_s);
        scriptedUi().answerNext(mrOk);
        // Called twice as the running timer would do. One answer is queued and one box expected,
        // so the second call has to stay silent.
        m_importList->TimerImpFaxTimer();
        m_importList->TimerImpFaxTimer();
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& shown = scriptedUi().shown().first().request;
        QCOMPARE(shown.text, u"Der automatische Faximport kann nicht ausgeführt werden, weil das "
                             "Eingangsverzeichnis \""_s +
                                 path(u"fehlt"_s) + u"\" nicht existiert"_s);
        QCOMPARE(shown.helpContext, 4700);
        QCOMPARE(shown.buttons, TMsgDlgButtons(mbOK) | mbHelp);
    }

    void testFaxActionState_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        const QString counted = u"2 Faxe in \"%1\""_s;
        const QString none = u"0 Faxe in \"%1\""_s;
        const QString description = u"Manuelle Prüfung nach neuen Faxen"_s;
        // The action needs waiting files, a mode other than 0 and the view of current documents.
        // Each following row takes one of these away.
        QTest::newRow("faxes waiting") << 1 << 2 << false << true << counted;
        QTest::newRow("no faxes") << 1 << 0 << false << false << none;
        // The hint still counts the files while the import is off; only the action is disabled.
        QTest::newRow("fax import off") << 0 << 2 << false << false << counted;
        // In this view the hint falls back to the plain description and gives no number.
        QTest::newRow("archived documents shown") << 1 << 2 << true << false << description;
    }
    void testFaxActionState() {
        QFETCH(int, mode);
        QFETCH(int, files);
        QFETCH(bool, archived);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        start();
        m_config->Mode = mode;
        for (int i = 0; i < files; ++i)
            QVERIFY(writeFile(faxFolder() + u"/%1.tif"_s.arg(i), "x"));
        QAction* fax = m_host->actions->Action(u"ActDocNewFaxImport"_s);
        QVERIFY(fax);
        // (The set-up adds "..." while the fax import shows the record editor.)
        QVERIFY(fax->text().startsWith(u"Neue Fa&xe importieren"_s));
        QCOMPARE(m_host->menus->Menu(u"&Dokument"_s)->actions().contains(fax), true);
        // A hint of an earlier state is reset.
        fax->setStatusTip(u"alt"_s);
        if (archived)
            archive().SetDocTableSource(dtsDocArchive);
        m_host->actions->UpdateActions();
        QCOMPARE(m_host->actions->IsActionEnabled(u"ActDocNewFaxImport"_s), enabled);
        // The description has no place for the folder, so arg() is applied just to the hints with
        // a "%".
        QCOMPARE(fax->statusTip(), hint.contains(u'%') ? hint.arg(faxFolder()) : hint);
        if (archived)
            archive().SetDocTableSource(dtsDocument);
    }

    // The window's creation sets the fax import up: the action is there for
    // checks by hand (mode 1), the timer runs for automatic checks (mode 2)
    // only for the user or computer named.
    void testFaxImportSetUp_data() {
        // Mode 1 shows the action and leaves the timer off. Mode 2 hides the action, and the timer
        // then depends on the name in UserOrComputer matching the user or the computer. Mode 0
        // does neither.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("showDialog");
        QTest::addColumn<QString>("importer"); // [ImportFax] UserOrComputer
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("timerRuns");
        const QString caption = u"Neue Fa&xe importieren"_s;
        QTest::newRow("by hand") << 1 << false << u"bert"_s << true << caption << false;
        // The dots announce a dialog. They are expected in mode 1 but not in mode 2, although the
        // next row has the dialog switched on as well.
        QTest::newRow("by hand with the record editor")
            << 1 << true << u"bert"_s << true << caption + u"..."_s << false;
        QTest::newRow("automatic for this user")
            << 2 << true << u"anna"_s << false << caption << true;
        QTest::newRow("automatic for this computer")
            << 2 << false << program().ComputerName << false << caption << true;
        QTest::newRow("automatic for another user")
            << 2 << false << u"bert"_s << false << caption << false;
        QTest::newRow("off") << 0 << true << u"anna"_s << false << caption << false;
    }
    void testFaxImportSetUp() {
        QFETCH(int, mode);
        QFETCH(bool, showDialog);
        QFETCH(QString, importer);
        QFETCH(bool, visible);
        QFETCH(QString, caption);
        QFETCH(bool, timerRuns);
        // The settings go in through the callback because SetUpFaxImport() already runs inside
        // start().
        start(nullptr, [&](TConfiguration& config) {
            config.Mode = mode;
            config.ShowDlgFax = showDialog;
            config.UserOrComputer = importer;
            config.FaxTimerInterval = 30000;
        });
        const QAction* fax = m_host->actions->Action(u"ActDocNewFaxImport"_s);
        QCOMPARE(fax->isVisible(), visible);
        QCOMPARE(fax->text(), caption);
        QCOMPARE(faxTimer()->isActive(), timerRuns);
        // The interval is set even in the rows where the timer does not run.
        QCOMPARE(faxTimer()->interval(), 30000);
        QVERIFY(!faxTimer()->isSingleShot());
    }

    // ---- Working off the list

    // The import to-do list's worker switches the import timer on from its
    // own thread; the timer starts in the window's.
    void testImportListReadyFromAnotherThread() {
        start();
        QVERIFY(!importTimer()->isActive());
        // A QTimer may be started only in the thread it belongs to, so the call from the worker
        // has to be passed on to the window's thread.
        std::thread worker([this] { m_importList->ImportListReady(); });
        worker.join();
        // The worker has ended by now, but the start may still wait in the event loop. QTRY_VERIFY
        // processes events until the timer runs.
        QTRY_VERIFY(importTimer()->isActive());
        QCOMPARE(importTimer()->interval(), 1000);
        // Stopped at once, so that no tick starts a batch while the case is being cleaned up.
        importTimer()->stop();
    }

    // Each row breaks one condition and leaves the others met. The first breaks none and shows
    // that the batch then really runs.
    void testBatchWaitsForItsConditions_data() {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("none") << QString();
        QTest::newRow("paused") << u"paused"_s;
        QTest::newRow("list updating") << u"updating"_s;
        QTest::newRow("window not active") << u"inactive"_s;
        QTest::newRow("archived documents shown") << u"archived"_s;
        QTest::newRow("record being edited") << u"editing"_s;
        QTest::newRow("outside the working time") << u"worktime"_s;
    }
    void testBatchWaitsForItsConditions() {
        QFETCH(QString, blocked);
        start();
        queue({u"a.pdf"_s});
        QAction* pause = m_host->window.findChild<QAction*>(u"MDevDirWatchPause"_s);
        // The action is checked while watching is on, so pausing means unchecking it.
        QVERIFY(pause && pause->isCheckable() && pause->isChecked());
        QCOMPARE(pause->text(), u"Verzeichnisüberwachung"_s);
        QVERIFY(m_host->menus->Menu(u"&Entwickler"_s)->actions().contains(pause));
        pause->setChecked(blocked != u"paused");
        m_capture->updating = blocked == u"updating" ? 1 : 0;
        m_active = blocked != u"inactive";
        m_capture->workTime = blocked != u"worktime";
        if (blocked == u"archived")
            archive().SetDocTableSource(dtsDocArchive);
        // Leaves a new record unsaved in the data set, as when the user is typing.
        if (blocked == u"editing")
            archive().QueryDoc()->Append();
        // The timer is started by hand and the handler called directly. Whether it still runs
        // afterwards tells whether the handler will try again or has finished.
        importTimer()->start();
        m_importList->TimerImportListOnTimer();
        const bool retried = !blocked.isEmpty();
        QCOMPARE(m_capture->imports.size(), retried ? 0 : 1);
        QCOMPARE(importTimer()->isActive(), retried);
        QCOMPARE(m_docTypes->monitor.contains(
                     u"TimerImportListOnTimer: BatchImportTodoList z.Zt. nicht möglich"_s),
                 retried);
        importTimer()->stop();
        // The unsaved record is dropped before the view is set back, and the case leaves neither
        // an edit nor the archive view to cleanup().
        if (blocked == u"editing")
            archive().QueryDoc()->Cancel();
        archive().SetDocTableSource(dtsDocument);
        m_capture->updating = 0;
    }

    // Each source's items: fields for scanner files, only created files of
    // watched folders, a fax's to-do; "> " once while more follow, and the
    // documents counted anew at the end.
    void testBatchImportsEachItem() {
        start();
        m_host->status.countPart = u"3 Dokumente, "_s;
        const int counted = m_host->status.docCounts;
        // Makes the batch create a to-do for the imported fax.
        m_config->CreateTodo = true;
        m_config->ShowDlgSendTo = true;
        QVERIFY(writeFile(path(u"fax.tif"_s), "x"));
        queue({u"a.pdf"_s}, 6);
        queue({u"b.jpg"_s}, 7);
        // A rename in a watched folder. It is taken off the list without being imported, so five
        // items lead to four imports.
        m_capture->ImportListAddEvent(4, 9, path(u"alt.doc"_s), path(u"umbenannt.pdf"_s));
        m_capture->ImportListAddEvent(1, 9, QString(), path(u"neu.pdf"_s));
        m_capture->ImportListAddEvent(1, 8, QString(), path(u"fax.tif"_s));
        QStringList infoTexts;
        // Notes the status text at each import, which shows when the "> " appears. The fax alone
        // is really posted, because its to-do needs a document to refer to.
        m_capture->import = [this, &infoTexts](const QString& file, bool&, bool&) {
            infoTexts << m_host->status.countPart;
            return QFileInfo(file).suffix() == u"tif" ? postDocument(file) : true;
        };
        m_importList->BatchImportTodoList();
        // The first call reports 5 items left: the count includes the file itself and the rename
        // that will be dropped.
        QCOMPARE(importedFiles(),
                 (QStringList{u"a.pdf"_s, u"b.jpg"_s, u"neu.pdf"_s, u"fax.tif"_s}));
        // One dialog flag from the first item, file kind 1, the items left.
        QVERIFY(m_capture->imports.first().endsWith(u"|6|1|5|Dialog|"_s));
        QVERIFY(m_capture->imports.at(2).contains(u"|9|1|"_s));
        // The mark is added after the first import and not repeated. By the fourth file the text
        // has one "> " and not three.
        QCOMPARE(infoTexts.first(), u"3 Dokumente, "_s);
        QCOMPARE(infoTexts.last(), u"> 3 Dokumente, "_s);
        QCOMPARE(m_host->status.tableInfos, 1);
        QVERIFY(!m_importList->BatchImportRunning());
        QVERIFY(m_capture->list.empty());
        // The to-do goes to "bert", the name that start() puts into UserOrComputer.
        QCOMPARE(archiveValue(u"SELECT TODONAME || '|' || TODOTYPE || '|' || USERNAME || '|' || "
                              "PRIVAT || '|' || HINTPOPUP FROM TODO"_s),
                 u"Neues Fax eingegangen|Erledigung|bert|F|T"_s);
        QCOMPARE(archiveValue(u"SELECT DOCID FROM TODO"_s),
                 archiveValue(u"SELECT DOCID FROM DOCUMENT WHERE NAME = 'fax.tif'"_s));
        // Afterwards the count is made again, without the "> ".
        QCOMPARE(m_host->status.docCounts, counted + 1);
    }

    // A scanner file takes the values of where the user stands (the grid's
    // grouping, the navigator's project), except the type, which comes from
    // the file; other sources take none.
    void testScannerFileTakesTheValuesOfWhereTheUserStands() {
        start();
        // APPLNAME and DOCTYPE describe the type and are dropped. "doctype = D" shows that lower
        // case and blanks around the equals sign do not get past this.
        m_steps.standingValues = {u"APPLNAME=Fax"_s, u"STATE=offen"_s, u"doctype = D"_s,
                                  u"PROJECT=Süd"_s};
        queue({u"scan.jpg"_s}, 7);
        queue({u"brief.pdf"_s}, 6);
        m_importList->BatchImportTodoList();
        QCOMPARE(m_capture->imports.size(), 2);
        // The field values follow the fifth "|" of the recorded line, joined by commas. STATE and
        // PROJECT remain of the four.
        QCOMPARE(m_capture->imports.at(0).section(u'|', 5), u"STATE=offen,PROJECT=Süd"_s);
        QCOMPARE(m_capture->imports.at(1).section(u'|', 5), QString());
        // The steps were asked for the scanner file and not for brief.pdf.
        QCOMPARE(m_steps.valuesAsked, 1);
    }

    void testCancelEmptiesTheList() {
        start();
        queue({u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s, u"d.pdf"_s});
        // The second file is refused and sets the cancel flag. c.pdf and d.pdf are then never
        // offered to the import, yet they leave the list as well.
        m_capture->import = [](const QString& file, bool& cancelAll, bool&) {
            cancelAll = file.endsWith(u"b.pdf");
            return !cancelAll;
        };
        m_importList->BatchImportTodoList();
        QCOMPARE(importedFiles(), (QStringList{u"a.pdf"_s, u"b.pdf"_s}));
        QVERIFY(m_capture->list.empty());
    }

    void testFailingFileIsLoggedAndTheBatchGoesOn() {
        start();
        queue({u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s});
        // The exception comes from within the import of the second file. The fake has recorded the
        // call by then, so b.pdf still counts among the imported files.
        m_capture->import = [](const QString& file, bool&, bool&) -> bool {
            if (file.endsWith(u"b.pdf"))
                throw Exception(u"Datei gesperrt"_s);
            return true;
        };
        m_importList->BatchImportTodoList();
        QCOMPARE(importedFiles(), (QStringList{u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s}));
        QVERIFY(fileText(ErrorLogFile())
                    .contains(loggedText(u"BatchImportTodoList, Exception bei Datei "_s +
                                         path(u"b.pdf"_s) + u":\rDatei gesperrt"_s)));
        // The flag must be cleared after an exception too, because an end request waits for as
        // long as a batch is running.
        QVERIFY(!m_importList->BatchImportRunning());
    }

    void testSound_data() {
        // The sound tells the user of an import that ran without a dialog. What counts is the flag
        // as the import leaves it, so the third row plays although the setting asks for the
        // dialog.
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("switchedOff"); // the user chose "without the dialog"
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("played");
        QTest::newRow("without the dialog") << false << false << true << true;
        QTest::newRow("with the dialog") << true << false << true << false;
        QTest::newRow("dialog switched off") << true << true << true << true;
        QTest::newRow("nothing imported") << false << false << false << false;
    }
    void testSound() {
        QFETCH(bool, dialog);
        QFETCH(bool, switchedOff);
        QFETCH(bool, imported);
        QFETCH(bool, played);
        // The default sound device writes into a file (one for the whole run).
        const QString output = m_templates.filePath(u"played.raw"_s);
        // The output file is shared by the rows, and sound left over from one row would spoil the
        // silent ones.
        QFile::remove(output);
        // The ALSA file plugin writes the raw samples to the file and passes them on to a null
        // device, so no sound card is needed.
        QVERIFY(writeFile(m_templates.filePath(u"asound.conf"_s),
                          "pcm.!default { type file slave.pcm { type null } file \"" +
                              QFile::encodeName(output) + "\" format \"raw\" }\n"));
        EnvironmentOverride alsa("ALSA_CONFIG_PATH", m_templates.filePath(u"asound.conf"_s));
        QByteArray wave("RIFF");
        // 800 samples of one byte at 8000 Hz last a tenth of a second.
        const QByteArray samples(800, '\x40');
        const auto le32 = [](quint32 v) {
            return QByteArray(reinterpret_cast<const char*>(&v), 4);
        };
        const auto le16 = [](quint16 v) {
            return QByteArray(reinterpret_cast<const char*>(&v), 2);
        };
        // The RIFF size counts what follows it: 4 bytes "WAVE", 24 for the format chunk, 8 for the
        // head of the data chunk and 800 samples, which is 36 + 800 = 836. The format is PCM, one
        // channel, 8000 Hz and 8 bits, so the byte rate is 8000 as well.
        wave += le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
                le32(8000) + le16(1) + le16(8) + "data" + le32(samples.size()) + samples;
        QVERIFY(writeFile(path(u"fertig.wav"_s), wave));
        start();
        m_config->SoundFile = path(u"fertig.wav"_s);
        m_config->ShowDlgSendTo = dialog;
        queue({u"a.pdf"_s, u"b.pdf"_s});
        // Sets the dialog flag to false, as the user's choice would, and gives the row's result
        // for both files.
        m_capture->import = [&](const QString&, bool&, bool& showDialog) {
            if (switchedOff)
                showDialog = false;
            return imported;
        };
        m_importList->BatchImportTodoList();
        QCOMPARE(m_capture->imports.size(), 2);
        // Two files were imported, but the output must equal the samples once: the sound belongs
        // to the batch and not to the single file.
        QCOMPARE(fileContent(output), played ? samples : QByteArray());
    }

    // An end requested during a batch waits for the batch; the question
    // comes once (the close query that follows does not ask it again), "Nein"
    // stops and leaves the rest on the list, and the window closes afterwards
    // either way.
    void testEndRequestDuringTheBatch_data() {
        // mrNo gives up the remaining files. With mrYes the batch goes on to the end, and mrCancel
        // has the same result here.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("imported");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Nein") << int(mrNo) << QStringList{u"a.pdf"_s}
                              << QStringList{u"b.pdf"_s, u"c.pdf"_s};
        QTest::newRow("Ja") << int(mrYes) << QStringList{u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s}
                            << QStringList();
        QTest::newRow("Abbrechen")
            << int(mrCancel) << QStringList{u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s} << QStringList();
    }
    void testEndRequestDuringTheBatch() {
        QFETCH(int, answer);
        QFETCH(QStringList, imported);
        QFETCH(QStringList, left);
        start();
        m_capture->dirWatchActive = true;
        queue({u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s});
        bool stillShown = false;
        m_capture->import = [this, &stillShown](const QString& file, bool&, bool&) {
            // The request comes in the middle of the first import. The view is also switched to
            // archived documents, in which a batch could not go on, so the controller has to
            // switch it back.
            if (file.endsWith(u"a.pdf")) {
                archive().SetDocTableSource(dtsDocArchive);
                m_importList->RequestProgramEnd();
                // Noted inside the callback, because the window must still be open while the batch
                // is using it.
                stillShown = m_host->window.isVisible();
            }
            return true;
        };
        // One answer for the whole case: the question may come neither for each remaining file nor
        // again on closing.
        scriptedUi().answerNext(TModalResult(answer));
        m_importList->BatchImportTodoList();
        QVERIFY(stillShown);
        QCOMPARE(importedFiles(), imported);
        QCOMPARE(listedFiles(), left);
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.startsWith(
            u"Die Liste der zu importierenden Dateien enthält noch Einträge."_s));
        // After "Nein" no further file is imported, so the view is not checked in that row.
        if (answer != mrNo)
            QCOMPARE(archive().DocTableSource(), dtsDocument);
        // Lets a close that is waiting in the event loop take effect before the window is checked.
        QCoreApplication::processEvents();
        QVERIFY(!m_host->window.isVisible());
        // Asks the close query directly, as a closing window would. It must agree without a second
        // box, even when b.pdf and c.pdf are still listed.
        bool canClose = true;
        m_importList->ImportCloseQuery(canClose);
        QVERIFY(canClose);
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    // Outside a batch the window just closes.
    void testEndRequestOutsideABatch() {
        start();
        m_importList->RequestProgramEnd();
        // Checked without processing events first, so here the window closes within the call
        // itself.
        QVERIFY(!m_host->window.isVisible());
        QVERIFY(scriptedUi().shown().isEmpty());
    }
};

// The macro supplies main() for this test program. The moc output has to follow because the class
// is defined in a .cpp file.
VX_TEST_MAIN_WIDGETS(TestImportList)
#include "tst_ImportList.moc"
