// Folder watching as the program runs it: the real main window on an archive
// of the test engine with the program's capture services; the window starts
// watching at its start (admin.ini [DirWatch] Watch), its monitor reports
// the files, the import to-do list's worker merges them on its own
// connection, and the window's batch imports them.

#include "ArchiveFixture.h"
#include "capture/dirwatch/DirWatch.h"
#include "capture/import/ImportHost.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/program/ProgramCaptureServices.h"
#include "mainwindow/program/ProgramRecordEntryServices.h"
#include "mainwindow/widgets/FormVxMain.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

class TestFolderWatchInWindow : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<ProgramRecordEntryServices> m_entry;
    std::unique_ptr<TFormVxMain> m_window;
    QString m_watched; // ends in "/"

    void startProgram() {
        m_config->FirstRun = false;
        m_config->LayoutFile = QStringLiteral(VX_DEFAULT_LAYOUT);
        m_config->ApplDataBase = m_types->DatabaseName();
        m_config->DocDataBase = vxtest::writeConnectionFile(m_settings, m_dir.path());
        m_config->Watch = true;
        m_config->DirWatchPath = m_watched;
        m_config->ShowDlgDirWatch = false;
        m_config->ImportDefaultFields = {u"Name={Source:Name}"_s};
        m_types.reset(); // the data module opens it
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_dm->SetCapture(std::make_shared<ProgramCaptureServices>());
        SetImportHost(std::make_shared<ProgramImportHost>(*m_dm));
        m_entry = std::make_shared<ProgramRecordEntryServices>(*m_dm);
        m_dm->SetRecordEntry(m_entry);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_entry->CreateRecordEditor(*m_window);
        m_window->DelayedStartUp();
        m_window->ImportList().IsActiveForm = [] { return true; };
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }

    QStringList names() {
        QStringList result;
        QSqlQuery query = m_db->exec(u"SELECT NAME FROM DOCUMENT ORDER BY DOCID"_s);
        while (query.next())
            result << query.value(0).toString();
        return result;
    }
    // Copies a file into the watched folder as another program would.
    void dropIntoFolder(const QString& name) {
        const QString outside = m_dir.filePath(name);
        QVERIFY(vxtest::writeFile(outside, "%PDF-1.4"));
        QVERIFY(QFile::copy(outside, m_watched + name));
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        prepareArchive();
        m_watched = m_dir.filePath(u"eingang/"_s);
        QDir(m_watched).removeRecursively();
        QVERIFY(QDir().mkpath(m_watched));
        addType(u"PDF"_s, u"pdf"_s, u"D"_s, m_dir.filePath(u"dokumente"_s));
        // The type whose new files the archive names in the watched folder.
        addType(u"Text"_s, u"txt"_s, u"D"_s, m_watched);
    }
    void cleanup() {
        SetImportHost(nullptr);
        m_window.reset();
        m_entry.reset();
        m_dm.reset();
        m_types.reset();
        program().SetConfiguration(nullptr);
        QVERIFY(!DirWatchRunning());
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // Files copied into the watched folder become documents; a file the
    // program itself names there for a new record is not imported again (it
    // is on the ignore list, and the worker finds it archived).
    void testWatchedFilesBecomeDocuments() {
        startProgram();
        QVERIFY(DirWatchRunning());
        QVERIFY(m_window->ImportList().DirMonitorNT());
        QVERIFY(m_window->ImportList().DirMonitorNT()->Active());

        dropIntoFolder(u"Rechnung.pdf"_s);
        QTRY_COMPARE_WITH_TIMEOUT(names(), QStringList{u"Rechnung"_s}, 20000);

        bool cancelAll = false;
        bool showDialog = false;
        QVERIFY(m_dm->AddDocumentToTable(
            {u"APPLNAME=Text"_s, u"FILENAME=[automatisch].txt"_s, u"NAME=Eigene"_s}, QString(), 1,
            cancelAll, showDialog, 1, 2));
        const QString own =
            m_db->scalar(u"SELECT FILENAME FROM DOCUMENT WHERE NAME = 'Eigene'"_s).toString();
        QVERIFY2(own.startsWith(m_watched), qPrintable(own));
        QVERIFY(vxtest::writeFile(own, "eigene Datei"));

        // Events are merged and imported in order: once the next file is in,
        // the program's own file had its turn.
        dropIntoFolder(u"Zweite.pdf"_s);
        QTRY_COMPARE_WITH_TIMEOUT(names().size(), 3, 20000);
        QCOMPARE(names(), (QStringList{u"Rechnung"_s, u"Eigene"_s, u"Zweite"_s}));
    }
};

VX_TEST_MAIN_WIDGETS(TestFolderWatchInWindow)
#include "tst_FolderWatchInWindow.moc"
