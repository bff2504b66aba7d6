/*
 * Drives the capture of web pages from the action to the import. Pages come from the clipboard or
 * from a Firefox session on disk, and a recorder stands in place of the real import. A case calls
 * start(), which builds the data module, settings, recorder, host window and controller and opens
 * the databases. It then usually fills the clipboard and fires the action through capture().
 * Results are read from the popup menu, the recorded calls, the scripted message boxes and the
 * host's status. init() has to make the case's folder before start() uses it, and cleanup() resets
 * what the cases share.
 */
#include "mainwindow/capture/BrowserCaptureController.h"

#include "FakeNewDocumentSteps.h"
#include "SessionStoreFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/AllDocumentsShown.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;

namespace {

// The capture subsystem's import: records each call.
class RecordingCapture : public CaptureServices {
public:
    // The arguments of one import call, copied when it arrives, so that a case can compare them
    // after the capture has returned.
    struct Call {
        QString fileName;
        int sourceKind = 0;
        int fileKind = 0;
        int remaining = 0;
        bool showDialog = false;
        QStringList values;
    };
    // Answers whether the import exists. It can be turned off after start(), because the action's
    // state is worked out again at UpdateActions().
    bool present = true;
    QList<Call> calls;

    bool HasImportDocumentFile() const override { return present; }
    bool ImportDocumentFile(const QString& FileName, int SourceKind, int FileKind,
                            int RemainingCount, bool& CancelAll, bool& ShowDialog,
                            const QStringList& FieldValues) override {
        // ShowDialog is stored as it came in and left unchanged. With CancelAll false and the
        // result true, the controller sees each import as a success.
        calls << Call{FileName, SourceKind, FileKind, RemainingCount, ShowDialog, FieldValues};
        CancelAll = false;
        return true;
    }
};

// Gives the bytes that text/x-moz-url carries: UTF-16, low byte first, without a byte order mark.
QByteArray utf16Le(const QString& text) {
    return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}

const QString NoBrowserText = QStringLiteral(
    "Es wurde kein Browser-Fenster mit geöffneter Internetseite gefunden. Starten Sie Ihren "
    "Web-Browser und öffnen Sie die Seite oder Datei, die Sie übernehmen möchten.");

} // namespace

class TestBrowserCapture : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module, so the case can still read the calls after handing the recorder
    // over.
    std::shared_ptr<RecordingCapture> m_capture;
    FakeNewDocumentSteps m_steps;
    std::unique_ptr<AllDocumentsShown> m_shown;
    std::unique_ptr<ControllerHost> m_host;
    BrowserCaptureController* m_capturing = nullptr; // a child of the host window

    // init() removes the whole .mozilla folder above this one, so a session exists only in cases
    // that write one.
    QString firefoxFolder() const { return QDir::homePath() + QStringLiteral("/.mozilla/firefox"); }
    QMenu& popup() const { return *m_capturing->PopupBrowserURL(); }
    QStringList menuTexts() const {
        QStringList texts;
        for (const QAction* item : popup().actions())
            texts << item->text();
        return texts;
    }

    // Browsers: the names of BrowserList.
    void start(const QStringList& browsers = {}, bool showDialog = true) {
        // The order matters: the host takes a reference to the data module, and the controller
        // takes references to parts of the host. The settings and the recorder are in place before
        // either is built.
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        m_config->CreateMode = 0;
        m_config->BrowserList = browsers;
        m_config->ShowDlgCapture = showDialog;
        program().SetConfiguration(m_config);
        m_capture = std::make_shared<RecordingCapture>();
        m_dm->SetCapture(m_capture);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_capturing = new BrowserCaptureController(m_host->window, *m_host->session,
                                                   *m_host->actions, m_host->status, m_steps);
        m_capturing->CreateActions(*m_host->menus);
        m_shown = std::make_unique<AllDocumentsShown>(archive());
        m_host->session->AddParticipant(*m_shown);
        m_host->session->OpenApplDatabase(m_config->ApplDataBase);
        m_host->session->OpenDocumentDatabase(m_dir->filePath(QStringLiteral("archive.vxp")));
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }
    // The clipboard takes ownership of the mime object, so it is not deleted here. Setting it
    // replaces the earlier content, which leaves one format on the clipboard at a time.
    void setClipboard(const QString& format, const QByteArray& data) {
        auto* mime = new QMimeData;
        mime->setData(format, data);
        QApplication::clipboard()->setMimeData(mime);
    }
    // True does not prove that a page was imported: testDisabledWithoutTheImport gets true while
    // the action is off. The cases therefore look at the recorded calls as well.
    bool capture() { return m_host->actions->ExecuteAction(QStringLiteral("ActDocNewCaptureURL")); }
    // The profile "p.default" of ~/.mozilla/firefox with one window a page.
    void writeFirefoxSession(const QStringList& pages) {
        // IsRelative=1 makes Path count from the folder of profiles.ini, so the profile lies in
        // firefoxFolder()/p.default, where the session is written below.
        QVERIFY(writeFile(firefoxFolder() + QStringLiteral("/profiles.ini"),
                          "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n"));
        QJsonArray windows;
        // A page is given as "address|title". Three pages make three windows with one tab each; as
        // three tabs of one window, just one of them could be the selected tab.
        for (const QString& page : pages)
            windows.append(sessionWindow({sessionTab({page})}, 1));
        QVERIFY(writeSession(firefoxFolder() + QStringLiteral("/p.default"), windows));
    }

private Q_SLOTS:
    // The template databases are made once for the class, and init() derives a new folder from
    // them for each case.
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    // Clipboard and Firefox folder are emptied first, since either would put pages of an earlier
    // case into the menu.
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        QApplication::clipboard()->clear();
        // removeRecursively() also returns true when the folder does not exist, so the check holds
        // for the first case too.
        QVERIFY(QDir(QDir::homePath() + QStringLiteral("/.mozilla")).removeRecursively());
        runSqliteStatements(
            m_dir->filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, STATE, "
                            "PROJECT, USERNAME) VALUES "
                            "(1, 'Eins', 'Brief', 'D', 'offen', 'Nord', 'anna'), "
                            "(2, 'Zwei', 'Brief', 'D', 'erledigt', 'Nord', 'anna')")});
    }

    // Without a host there is no controller, and popup() would follow an invalid pointer. The menu
    // is hidden before the window goes, because testFirefoxPagesGiveTheMenu leaves it open.
    void cleanup() {
        if (m_host)
            popup().hide();
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_shown.reset();
        // The steps object outlives the cases. Without this, the standing values set by one case
        // would turn up in the import of the next.
        m_steps = FakeNewDocumentSteps();
        m_dir.reset();
    }

    // One page is taken over at once, whatever the clipboard's format and the
    // dialog setting; "&" in a title is doubled in the menu only.
    void testOneClipboardPageIsTakenAtOnce_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("showDialog");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("caption"); // in the menu
        QTest::addColumn<QString>("name");    // NAME
        const QString url = QStringLiteral("https://www.example.org/a?x=1&y=2");
        // A page without a title takes its address as the name, so "a?x=1&y=2" appears with "&&"
        // in the menu but with a single "&" in NAME.
        QTest::newRow("text, with the dialog")
            << QStringLiteral("text/plain") << url.toUtf8() << true << url
            << QStringLiteral("https://www.example.org/a?x=1&&y=2") << url;
        // The line end belongs to the uri-list format and must not become part of the address.
        QTest::newRow("uri list, without the dialog")
            << QStringLiteral("text/uri-list") << (url + QStringLiteral("\r\n")).toUtf8() << false
            << url << QStringLiteral("https://www.example.org/a?x=1&&y=2") << url;
        // In this format a line feed separates the address from the title, and the title becomes
        // NAME.
        QTest::newRow("Firefox's link with a title")
            << QStringLiteral("text/x-moz-url") << utf16Le(url + QStringLiteral("\nMüller & Söhne"))
            << true << url << QStringLiteral("Müller && Söhne") << QStringLiteral("Müller & Söhne");
    }
    void testOneClipboardPageIsTakenAtOnce() {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, showDialog);
        QFETCH(QString, url);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        // Neither browser named here is Firefox, so the single menu entry can only come from the
        // clipboard.
        start({QStringLiteral("iexplore"), QStringLiteral("opera")}, showDialog);
        setClipboard(format, data);
        QVERIFY(capture());
        QCOMPARE(menuTexts(), QStringList{caption});
        QCOMPARE(popup().actions().first()->statusTip(), url);
        QVERIFY(!popup().isVisible());
        QCOMPARE(m_capture->calls.size(), 1);
        const RecordingCapture::Call& call = m_capture->calls.first();
        QCOMPARE(call.fileName, url);
        QCOMPARE(call.sourceKind, 5);
        QCOMPARE(call.fileKind, 3);
        // The count includes the page being imported: one page gives 1, not 0.
        QCOMPARE(call.remaining, 1);
        QCOMPARE(call.showDialog, showDialog);
        QCOMPARE(call.values,
                 (QStringList{QStringLiteral("NAME=") + name, QStringLiteral("FILENAME=") + url,
                              QStringLiteral("DOCTYPE=W")}));
        // The new document is counted.
        QCOMPARE(m_host->status.docCounts, 1);
    }

    // The selected tabs of the session store; an address also on the
    // clipboard shows once, with the clipboard's entry first.
    void testFirefoxPagesGiveTheMenu() {
        // Of these three pages the menu keeps one under its title. The local file is left out, and
        // b.example is on the clipboard too, so it appears as that entry, under its address
        // instead of "Seite B".
        writeFirefoxSession({QStringLiteral("https://a.example/|Seite A"),
                             QStringLiteral("file:///home/anna/lokal.html|Lokal"),
                             QStringLiteral("https://b.example/|Seite B")});
        // "Firefox" and "mozilla" are both listed, yet "Seite A" may appear just once.
        start({QStringLiteral("iexplore"), QStringLiteral("Firefox"), QStringLiteral("mozilla")});
        setClipboard(QStringLiteral("text/plain"), "https://b.example/");
        QVERIFY(capture());
        QCOMPARE(menuTexts(),
                 (QStringList{QStringLiteral("https://b.example/"), QStringLiteral("Seite A")}));
        // With two entries the user has to choose, so the menu stays open and nothing is imported
        // until an entry is triggered.
        QVERIFY(popup().isVisible());
        QCOMPARE(m_capture->calls.size(), 0);

        popup().actions().at(1)->trigger();
        QCOMPARE(m_capture->calls.size(), 1);
        QCOMPARE(m_capture->calls.first().fileName, QStringLiteral("https://a.example/"));
        QVERIFY(m_capture->calls.first().values.contains(QStringLiteral("NAME=Seite A")));
    }

    // The menu opened from the bar is filled the same way.
    void testMenuIsFilledWhenItOpens() {
        writeFirefoxSession({QStringLiteral("https://a.example/|Seite A")});
        start({QStringLiteral("firefox")});
        QAction* action = m_host->window.findChild<QAction*>(QStringLiteral("ActDocNewCaptureURL"));
        QVERIFY(action);
        QCOMPARE(action->menu(), &popup());
        QVERIFY(m_host->menus->Menu(QStringLiteral("&Dokument"))->actions().contains(action));
        // popup() emits aboutToShow before the menu appears. Unlike capture(), opening the menu
        // this way imports nothing, even though it holds a single page.
        popup().popup(QPoint(10, 10));
        QCOMPARE(menuTexts(), QStringList{QStringLiteral("Seite A")});
        QCOMPARE(m_capture->calls.size(), 0);
    }

    // Nothing to offer: the one entry runs at once and explains.
    void testNoBrowserPageFound_data() {
        QTest::addColumn<QStringList>("browsers");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("Firefox without a profile")
            << QStringList{QStringLiteral("Firefox")} << QString();
        QTest::newRow("other browsers only, Firefox's session there")
            << QStringList{QStringLiteral("netscape6"), QStringLiteral("opera")} << QString();
        QTest::newRow("text on the clipboard, no address")
            << QStringList() << QStringLiteral("ftp://ftp.example.org/");
    }
    void testNoBrowserPageFound() {
        QFETCH(QStringList, browsers);
        QFETCH(QString, clipboard);
        // The comparison is case-sensitive and matches the spelling in the rows. Where Firefox is
        // not listed a session is written, to show that its page is then not offered.
        if (!browsers.contains(QStringLiteral("Firefox")))
            writeFirefoxSession({QStringLiteral("https://a.example/")});
        start(browsers);
        if (!clipboard.isEmpty())
            setClipboard(QStringLiteral("text/plain"), clipboard.toUtf8());
        // The answer has to be queued first, because the message box comes up inside capture().
        scriptedUi().answerNext(mrOk);
        QVERIFY(capture());
        QCOMPARE(menuTexts(), QStringList{QStringLiteral("(kein Browser-Fenster gefunden)")});
        QCOMPARE(popup().actions().first()->statusTip(),
                 QStringLiteral("Hilfe zur Browser-Funktion"));
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().first().request;
        QCOMPARE(box.text, NoBrowserText);
        QCOMPARE(box.type, mtInformation);
        QCOMPARE(box.buttons, TMsgDlgButtons(mbOK) | mbHelp);
        QCOMPARE(box.helpContext, 1021);
        QCOMPARE(m_capture->calls.size(), 0);
    }

    // The values of where the user stands (the grid's grouping, the
    // navigator's project) come before the page's own fields.
    void testValuesOfWhereTheUserStandsReachTheImport() {
        start();
        // The order is part of the check: these two values must reach the import ahead of NAME,
        // FILENAME and DOCTYPE.
        m_steps.standingValues = {QStringLiteral("STATE=erledigt"), QStringLiteral("PROJECT=Süd")};
        setClipboard(QStringLiteral("text/plain"), "https://www.example.org/");
        QVERIFY(capture());
        QCOMPARE(m_capture->calls.size(), 1);
        QCOMPARE(m_capture->calls.first().values,
                 (QStringList{QStringLiteral("STATE=erledigt"), QStringLiteral("PROJECT=Süd"),
                              QStringLiteral("NAME=https://www.example.org/"),
                              QStringLiteral("FILENAME=https://www.example.org/"),
                              QStringLiteral("DOCTYPE=W")}));
    }

    // Without the capture subsystem's import the action stays off.
    void testDisabledWithoutTheImport() {
        start();
        setClipboard(QStringLiteral("text/plain"), "https://www.example.org/");
        // The action is first seen enabled with the same clipboard, so that the later change can
        // be put down to the missing import alone.
        m_host->actions->UpdateActions();
        QVERIFY(m_host->actions->IsActionEnabled(QStringLiteral("ActDocNewCaptureURL")));
        m_capture->present = false;
        m_host->actions->UpdateActions();
        QVERIFY(!m_host->actions->IsActionEnabled(QStringLiteral("ActDocNewCaptureURL")));
        QVERIFY(capture());
        QCOMPARE(m_capture->calls.size(), 0);
        // The menu stays empty although the clipboard holds a usable address, so the action did
        // not even collect pages.
        QCOMPARE(menuTexts(), QStringList());
    }

private:
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
VX_TEST_MAIN_WIDGETS(TestBrowserCapture)
#include "tst_BrowserCapture.moc"
