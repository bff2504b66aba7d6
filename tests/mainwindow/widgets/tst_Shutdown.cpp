/*
 * Closes the main window under different conditions and checks what that does to the archive, the
 * import list, the settings and the error log. init() gives each test a fresh case folder; the
 * test then builds data module and window with start() and may fill the fake import list with
 * queue(). Dialogs are answered from a script, so an answer has to be set before the call that
 * raises the dialog. cleanup() ends window and data module and fails the test if that reports
 * anything unexpected.
 */
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/bars/BarLayouts.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/todo/ToDoController.h"
#include "platform/core/PlatformPaths.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/CaptureFakes.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// Compared as a whole with the recorded dialog text, so a change to the wording in the program has
// to be made here too.
const QString PendingQuestion = u"Die Liste der zu importierenden Dateien enthält noch Einträge. "
                                "Möchten Sie die Dokumente jetzt übernehmen?"_s;

// The bytes of a file, or a marker when it does not exist.
QByteArray fileState(const QString& path) {
    QFile file(path);
    // A SHA-1 digest has 20 bytes and the marker 6, so the two can't be equal: a file that appears
    // or vanishes between two calls counts as a change.
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
               : QByteArray("<none>");
}

// Asks for the key that holds the component settings of the current user, not for one value in it,
// so true means that at least the key itself exists.
bool componentSettingsStored() {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    return registry.keyExists(QLatin1Char('\\') + program().ComponentSettingsPath);
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Declared before m_window, which is built on a reference to it: members go in reverse order,
    // so the window is destroyed first.
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    // Made by each start(), but handed to the data module only if the test brings no capture of
    // its own.
    std::shared_ptr<FakeCapture> m_capture;
    std::unique_ptr<TFormVxMain> m_window;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }

    // Doc types and capture are set before the window is built, so its constructor and
    // DelayedStartUp() already meet the fakes. The archive has to be connected at the end; later
    // checks of IsConnected() depend on that starting point.
    void start(std::shared_ptr<CaptureServices> capture = nullptr) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(u"archive.vxp"_s);
        m_config->LoadAllRecords = true;
        m_config->CreateMode = 0;
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        m_capture = std::make_shared<FakeCapture>();
        m_dm->SetCapture(capture ? capture : m_capture);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // A constant answer keeps the import list independent of which window has the focus during
        // the run.
        m_window->ImportList().IsActiveForm = [] { return true; };
        QVERIFY(archive().IsConnected());
    }
    // Folder watching on with files waiting.
    void queue(const QStringList& names) {
        // Switched on even for an empty list of names; a test that wants it off sets it after
        // queue().
        m_capture->dirWatchActive = true;
        for (const QString& name : names) {
            // The file really exists in the case folder, one byte long, so the listed path points
            // to something.
            QVERIFY(writeFile(path(name), "x"));
            m_capture->ImportListAddEvent(1, 9, QString(), path(name));
        }
    }
    QString errorLog() const { return fileText(ErrorLogFile()); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        // The log outlives a single test; without this a line from an earlier one could satisfy a
        // check on errorLog().
        QFile::remove(ErrorLogFile());
        // The switch belongs to no object of the test, so it is set both before and after each
        // one; a changed state can't carry over to the next.
        SetFormSettingsStored(true);
    }
    void cleanup() {
        SetFormSettingsStored(true);
        // The window may already be gone here, as after testComponentSettingsStoredOrWiped, which
        // resets it itself.
        const QString unexpected = endWindowCase(m_window, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // While the index is updated in the background the window stays, the
    // archive stays open, and no settings file changes.
    void testIndexUpdateRefusesToClose() {
        start();
        // With a file waiting as well, the comparison of the shown texts also proves that the
        // import question is not asked on top of the index message.
        queue({u"a.pdf"_s});
        // Taken after start(), so that only what the refused close writes would count as a change.
        const QByteArray userHive = fileState(userHiveFile());
        const QByteArray machineHive = fileState(machineHiveFile());
        TFullTextRetrieval& index = *archive().FullTextRetrieval();
        // Queued before the thread starts, so that it finds work.
        index.Queue().Add({1, 1, ftoAddWord, u"wort"_s});
        index.StartUpdateThread();
        QVERIFY(index.UpdateThreadRunning());
        scriptedUi().answerNext(mrOk);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QVERIFY(archive().IsConnected());
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{u"Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."_s});
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 4509);
        QCOMPARE(fileState(userHiveFile()), userHive);
        QCOMPARE(fileState(machineHiveFile()), machineHive);
        scriptedUi().clear();
        // The thread works for the archive's index, so it has to end before cleanup() takes the
        // data module down.
        QTRY_VERIFY(!index.UpdateThreadRunning());
    }

    // The question comes only while folders are watched and files wait.
    void testNoQuestionWithoutPendingFiles_data() {
        QTest::addColumn<bool>("watching");
        QTest::addColumn<QStringList>("files");
        // Each row lacks one of the two conditions; testPendingFilesAnswers has both and gets the
        // question.
        QTest::newRow("watching, empty list") << true << QStringList();
        QTest::newRow("not watching, files waiting") << false << QStringList{u"a.pdf"_s};
    }
    void testNoQuestionWithoutPendingFiles() {
        QFETCH(bool, watching);
        QFETCH(QStringList, files);
        start();
        queue(files);
        // Has to follow queue(), which has just switched watching on.
        m_capture->dirWatchActive = watching;
        QVERIFY(m_window->close());
        QVERIFY(scriptedUi().shown().isEmpty());
        QVERIFY(!archive().IsConnected());
        QCOMPARE(int(m_capture->list.size()), files.size());
    }

    // "Nein" closes and leaves the files on the list; "Abbrechen" stays.
    void testPendingFilesAnswers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        // "Ja" is no row here because it starts an import; testPendingFilesTakenOver covers it.
        QTest::newRow("Nein") << int(mrNo) << true;
        QTest::newRow("Abbrechen") << int(mrCancel) << false;
    }
    void testPendingFilesAnswers() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        start();
        queue({u"a.pdf"_s, u"b.pdf"_s});
        scriptedUi().answerNext(TModalResult(answer));
        QCOMPARE(m_window->close(), closes);
        QCOMPARE(scriptedUi().shownTexts(), QStringList{PendingQuestion});
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 4002);
        // The archive follows the window: mrNo closes both, mrCancel leaves both open. The two
        // files stay listed and nothing is imported in either case.
        QCOMPARE(archive().IsConnected(), !closes);
        QCOMPARE(int(m_capture->list.size()), 2);
        QVERIFY(m_capture->imports.isEmpty());
    }

    // "Ja": the window stays, the active documents show, the pause toggle is
    // down, and one batch works the list off after the close event.
    void testPendingFilesTakenOver() {
        start();
        queue({u"a.pdf"_s, u"b.pdf"_s});
        // View and pause toggle start in the opposite state, so the checks after the close see a
        // real change.
        archive().SetDocTableSource(dtsDocArchive);
        auto* pause = m_window->findChild<QAction*>(u"MDevDirWatchPause"_s);
        QVERIFY(pause);
        pause->setChecked(false);
        scriptedUi().answerNext(mrYes);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QCOMPARE(archive().DocTableSource(), dtsDocument);
        QVERIFY(pause->isChecked());
        // Never inside the close event.
        QVERIFY(m_capture->imports.isEmpty());
        // The waiting macro runs the event loop, which is what lets the batch begin; the list then
        // goes from two files to none.
        QTRY_COMPARE(m_capture->imports.size(), 2);
        QVERIFY(m_capture->list.empty());
    }

    // A close query while a batch runs starts no second batch.
    void testNoSecondBatch() {
        start();
        queue({u"a.pdf"_s, u"b.pdf"_s});
        int depth = 0;
        int deepest = 0;
        bool asked = false;
        bool canClose = true;
        // depth counts the import calls that are open at once. The first file raises it to 1 and
        // asks to close from inside; a second batch started there would enter this function again
        // and bring deepest to 2. The second file finds asked set and just returns.
        m_capture->import = [&](const QString&, bool&, bool&) {
            deepest = std::max(deepest, ++depth);
            if (!asked) {
                asked = true;
                scriptedUi().answerNext(mrYes);
                // Called directly so that its out parameter can be read; canClose starts as true,
                // so the query itself must have turned it to false.
                m_window->FormCloseQuery(canClose);
                // Gives a batch that was merely posted the chance to start while the first is
                // still inside its call.
                QCoreApplication::processEvents();
            }
            --depth;
            return true;
        };
        m_window->ImportList().BatchImportTodoList();
        QCoreApplication::processEvents();
        QVERIFY(asked);
        QVERIFY(!canClose);
        QCOMPARE(m_capture->imports.size(), 2);
        QCOMPARE(deepest, 1);
    }

    // Closing the window during a batch waits for the batch: "Nein" to the
    // question stops it, leaving the rest on the list, the window closes
    // afterwards, and its close query does not ask the same again.
    void testCloseDuringTheBatchWaitsForIt() {
        start();
        queue({u"a.pdf"_s, u"b.pdf"_s});
        bool stillShown = false;
        m_capture->import = [this, &stillShown](const QString& file, bool&, bool&) {
            if (file.endsWith(u"a.pdf")) {
                // Closes from inside the import of the first file; visibility is read at once,
                // before the batch can go on.
                m_window->close();
                stillShown = m_window->isVisible();
            }
            return true;
        };
        scriptedUi().answerNext(mrNo);
        m_window->ImportList().BatchImportTodoList();
        QVERIFY(stillShown);
        // a.pdf was already under way and counts as imported; b.pdf is the one left on the list.
        QCOMPARE(m_capture->imports.size(), 1);
        QCOMPARE(m_capture->list.size(), std::size_t(1));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{PendingQuestion});
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!archive().IsConnected());
        // Counted again once the window is gone: still one dialog, so the later close query added
        // none.
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    // A pending edit is posted before the questions.
    void testPendingEditPosted() {
        // Written straight into the database file before start() opens it as the archive.
        runSqliteStatements(path(u"archive.vxp"_s),
                            {u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE) "
                             "VALUES (1, 'alt', 'Brief', 'D')"_s});
        start();
        QVERIFY(archive().LocateDocID(1));
        VxDataSet& query = *archive().QueryDoc();
        // The test leaves this edit open and does not post it, so "neu" can reach the file only
        // through the close. The check below reads the file itself, not the dataset.
        query.Edit();
        query.FieldByName(u"NAME"_s).SetAsString(u"neu"_s);
        QVERIFY(m_window->close());
        QCOMPARE(sqliteValues(path(u"archive.vxp"_s), u"SELECT NAME FROM DOCUMENT"_s), u"neu"_s);
    }

    // Errors of the close query are logged, never shown, and the window
    // closes.
    void testCloseQueryErrorLogged() {
        class FailingList : public FakeCapture {
        public:
            std::optional<ImportTodoItem> ImportListGetFirstItem(bool, int&) override {
                throw Exception(u"Can not lock TThreadStringList"_s);
            }
        };
        auto failing = std::make_shared<FailingList>();
        // Set on this object and not through queue(), which would fill m_capture, unused here.
        // Watching is one condition for the question, so it is on to bring the query to the list.
        failing->dirWatchActive = true;
        start(failing);
        QVERIFY(m_window->close());
        QVERIFY(scriptedUi().shown().isEmpty());
        QVERIFY2(errorLog().contains(u"Fehler beim Programmende: Can not lock TThreadStringList"_s),
                 qPrintable(errorLog()));
    }

    // A machine hive that cannot be written is logged; the user's settings
    // are stored and the archive still closes.
    void testUnwritableMachineHive() {
        start();
        // A named object, so it lasts over the close; made after start(), so start-up still runs
        // under normal conditions.
        const UnwritableMachineHive unwritable;
        QVERIFY(m_window->close());
        QVERIFY(!archive().IsConnected());
        QVERIFY(scriptedUi().shown().isEmpty());
        QVERIFY2(errorLog().contains(u"Exception beim Schließen des Haupt-Fenster: "
                                     "Rechnereinstellungen konnten nicht gespeichert werden"_s),
                 qPrintable(errorLog()));
        // A fresh object that reads the stored settings; m_config would show the value even if
        // nothing had been written.
        TConfiguration stored(false);
        stored.ReadUserSettings();
        QCOMPARE(stored.LastOpenedDocDB, path(u"archive.vxp"_s));
    }

    // Closing stores the window's own settings and its bars; after "Alles"
    // in the menu reset every stored component setting is gone instead, and
    // the next window starts with its built layout.
    void testComponentSettingsStoredOrWiped_data() {
        QTest::addColumn<bool>("resetAll");
        QTest::newRow("stored") << false;
        QTest::newRow("Alles") << true;
    }
    void testComponentSettingsStoredOrWiped() {
        QFETCH(bool, resetAll);
        start();
        m_window->ToDo().ActViewToDoExecute(); // a window that keeps its place as it goes
        if (resetAll) {
            // Two dialogs are answered in a row: mrAll chooses the full reset, mrOk closes the
            // message after it.
            scriptedUi().answerNext(mrAll);
            scriptedUi().answerNext(mrOk);
            m_window->Bars().ActOptionsExBarResetExecute();
            QVERIFY(m_window->Bars().ResetAllMenuSettings());
            scriptedUi().clear();
        }
        QVERIFY(m_window->close());
        // Destroyed before the registry is read, so that anything written while the window goes
        // down is included.
        m_window.reset();
        QCOMPARE(componentSettingsStored(), !resetAll);
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        QCOMPARE(registry.keyExists(QLatin1Char('\\') + program().ComponentSettingsPath +
                                    u"FormMain.MainMenu"_s),
                 !resetAll);
    }
};

VX_TEST_MAIN_WIDGETS(TestShutdown)
#include "tst_Shutdown.moc"
