/*
 * Checks the texts and widgets that a status presenter keeps on a main window: the table
 * information, the progress of the full index, the hint popup and the menu of recent documents.
 * createPresenter() builds the data module, settings, host and presenter in that order;
 * createPresenterOnArchive() first fills the archive file and then opens and searches it through
 * the session. The cases find labels, progress bar and menu by object name below the window, as
 * the presenter does not hand them out here. Program-wide state is reset around each case.
 */
#include "mainwindow/status/StatusPresenter.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/status/HintPopup.h"
#include "mainwindow/ui/ShortenText.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// Documents 1..count named "Dokument <id>".
QString documentsInsert(int count) {
    // The recursive query counts i upwards from 1 while it is below the limit, so 3 gives the
    // documents 1, 2 and 3. The starting row is always produced: a count of 0 would still insert
    // one document, so the caller must not ask for it.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, PROJECT) "
                          "SELECT i, 'Dokument ' || i, 'Notiz', 'Alt' FROM n")
        .arg(count);
}

// sendEvent() delivers at once and does not take ownership, so a temporary event is enough, and
// its effects can be checked on the next line.
void sendTo(QObject* receiver, QEvent&& event) {
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

// The status presenter alone on a host window, placed as the main window
// places it: its status bar, and the table information over the window's
// client area; the archive's document query is what it counts.
class TestStatusPresenter : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The program context shares this object, so a case can change a setting after the presenter
    // exists and see it applied at the next update.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    // Deleted together with the window when m_host is reset, so the pointer is usable from
    // createPresenter() until cleanup() and must not be deleted by hand.
    StatusPresenter* m_status = nullptr; // a child of the host window

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QMainWindow* window() const { return &m_host->window; }
    void createPresenter() {
        // The data module reads the settings anew when it is built, so the case's configuration is
        // set after it.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        m_status = new StatusPresenter(*window(), *m_dm->DocArchive());
        // The window takes over the status bar, and further down the client widget, so neither
        // needs deleting here.
        window()->setStatusBar(m_status->StatusBar());
        auto* client = new QWidget(window());
        auto* layout = new QVBoxLayout(client);
        layout->addWidget(m_status->TableInfoPanel(client));
        window()->setCentralWidget(client);
    }
    // The presenter on an archive of the documents 1..count, changed by
    // extra, after the search for all documents with the focused one marked.
    void createPresenterOnArchive(int count, const QStringList& extra = {}) {
        // With no documents the template archive stays as it is, and the statements in extra are
        // not run either. They come after the insert so that they can change its rows.
        if (count > 0)
            vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                        QStringList{documentsInsert(count)} + extra);
        createPresenter();
        m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        m_dm->DocArchive()->SelectAllDocuments();
        QVERIFY(m_dm->DocArchive()->QueryDoc()->Active());
        // The presenter does not work out the caption and the number of marked rows by itself;
        // they are supplied here, with one row marked if there is one.
        m_status->SetTableCaption(QStringLiteral("Tabelle: alle Dokumente"));
        m_status->SetMarkedCount(count > 0 ? 1 : 0);
    }
    QLabel* label(const char* name) const {
        return window()->findChild<QLabel*>(QLatin1String(name));
    }
    // Gives null for no popup as well as for several, so comparing the result with a known popup
    // also proves that it is the single one.
    HintPopup* onlyPopup() const {
        const QList<HintPopup*> popups = window()->findChildren<HintPopup*>();
        return popups.size() == 1 ? popups.first() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().UserName = QStringLiteral("anna");
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    void init() {
        // The scripted interface, the program context and the registry outlive a case, so
        // leftovers would otherwise reach the next one.
        scriptedUi().clear();
        program().UserList.clear();
        TestEnvironment::clearRegistry();
        m_dir = vxtest::newCaseFolder(m_templates);
        QVERIFY(m_dir);
    }

    void cleanup() {
        // The host goes before the data module it was built on, and the case folder last, once
        // nothing uses the databases in it.
        m_host.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        // Needed for a case that fails while developer mode is on: a failed check returns at once
        // and skips the line that turns it off.
        program().DeveloperModeActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Texts

    void testShortenText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
        // The last three characters are kept after two dots and the start fills the rest: 7 + 2 +
        // 3 gives 12.
        QTest::newRow("30 to 12") << thirty << 12 << QStringLiteral("abcdefg..234");
        // A length of 4 is raised to 10, which leaves 5 + 2 + 3 characters.
        QTest::newRow("below 10 counts as 10") << thirty << 4 << QStringLiteral("abcde..234");
        QTest::newRow("exactly the length") << thirty.left(12) << 12 << thirty.left(12);
        // Thirteen characters are one too many, so the text is cut to exactly 12, ending in its
        // own last three, "klm".
        QTest::newRow("one over") << thirty.left(13) << 12 << QStringLiteral("abcdefg..klm");
        QTest::newRow("short") << QStringLiteral("Akte") << 12 << QStringLiteral("Akte");
        QTest::newRow("empty") << QString() << 0 << QString();
    }
    void testShortenText() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, expected);
        const QString result = ShortenText(text, length);
        QCOMPARE(result, expected);
        // The bound repeats the minimum of 10, without which the row with length 4 would fail.
        QVERIFY(result.size() <= std::max(length, 10));
    }

    // ---- Table information

    // The count part follows [DataBase] ShowDocCount; the status text goes
    // back to the current hint after counting.
    void testTableInfoCount_data() {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("showDocCount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << 1 << true
                             << QStringLiteral("Tabelle: alle Dokumente: 1 Dokument, 1 markiert");
        QTest::newRow("three") << 3 << true
                               << QStringLiteral(
                                      "Tabelle: alle Dokumente: 3 Dokumente, 1 markiert");
        // Zero takes the plural, as three does; just the count of one is singular. The marked
        // count is 0 too, because the helper marks a row only when there are documents.
        QTest::newRow("none") << 0 << true
                              << QStringLiteral("Tabelle: alle Dokumente: 0 Dokumente, 0 markiert");
        // Switching the setting off drops the part with the number of documents, while the marked
        // count stays.
        QTest::newRow("counting off")
            << 3 << false << QStringLiteral("Tabelle: alle Dokumente: 1 markiert");
    }
    void testTableInfoCount() {
        QFETCH(int, documents);
        QFETCH(bool, showDocCount);
        QFETCH(QString, expected);
        createPresenterOnArchive(documents);
        // Set after the presenter was created, so the setting has to be read at the time of
        // counting.
        m_config->ShowDocCount = showDocCount;
        m_status->ShowHint(QStringLiteral("Bereit"));
        m_status->UpdateDocCount();
        QCOMPARE(label("LabelTableInfo")->text(), expected);
        QCOMPARE(label("StatusPanelText")->text(), QStringLiteral("Bereit"));
        // A null override cursor means that no wait cursor is left over from counting.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Counting asks the database for the number; it reads no rows (the grid
    // reads them as it scrolls while it does not load them all).
    void testDocCountReadsNoRows() {
        createPresenterOnArchive(3000);
        m_config->ShowDocCount = true;
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        const int fetched = query.fetchedRowCount();
        // Guards the case itself: had the search already read all 3000 rows, the unchanged number
        // at the end would prove nothing.
        QVERIFY2(fetched < 3000, qPrintable(QString::number(fetched)));
        m_status->UpdateDocCount();
        QVERIFY(label("LabelTableInfo")->text().endsWith(u": 3000 Dokumente, 1 markiert"));
        QCOMPARE(query.fetchedRowCount(), fetched);
    }

    // In developer mode the panel shows the document query's SQL, also as its hint.
    void testDeveloperModeShowsSql() {
        createPresenterOnArchive(1);
        program().DeveloperModeActive = true;
        m_status->UpdateTableInfo();
        const QString sql = m_dm->DocArchive()->QueryDoc()->SQL();
        QVERIFY(!sql.isEmpty());
        QCOMPARE(label("LabelTableInfo")->text(), sql);
        // The SQL can be longer than the panel is wide, and the tool tip holds all of it.
        QCOMPARE(label("LabelTableInfo")->toolTip(), sql);
        program().DeveloperModeActive = false;
        m_status->UpdateTableInfo();
        QVERIFY(label("LabelTableInfo")->text().endsWith(u"1 markiert"));
        // Leaving developer mode must clear the tool tip as well, or the old SQL would stay behind
        // the normal text.
        QCOMPARE(label("LabelTableInfo")->toolTip(), QString());
    }

    // ---- Status bar

    void testFtiProgress() {
        createPresenter();
        auto* progress = window()->findChild<QProgressBar*>(QStringLiteral("ThreadProgressBar"));
        QWidget* progressPanel = progress->parentWidget();
        // isHidden() tells the panel's own state, so the check does not depend on whether the
        // window itself is on screen.
        QVERIFY(progressPanel->isHidden());
        QCOMPARE(progressPanel->maximumWidth(), 0);
        // The arguments are the total and the part done, so 250 and 40 leave 210 words in the
        // status tip.
        m_status->ShowFtiProgress(250, 40);
        QVERIFY(!progressPanel->isHidden());
        QCOMPARE(progressPanel->width(), 80);
        QCOMPARE(progress->maximum(), 250);
        QCOMPARE(progress->value(), 40);
        QCOMPARE(progress->toolTip(), QStringLiteral("aktualisiere Gesamtindex"));
        QCOMPARE(progress->statusTip(),
                 QStringLiteral("aktualisiere Gesamtindex: noch 210 Wörter"));
        m_status->ShowFtiProgress(250, 250);
        QCOMPARE(progress->statusTip(), QStringLiteral("aktualisiere Gesamtindex: noch 0 Wörter"));
        // A total of 0 hides the panel and takes its width back to 0. The call before it, with 250
        // of 250, still set a text with 0 words left.
        m_status->ShowFtiProgress(0, 0);
        QVERIFY(progressPanel->isHidden());
        QCOMPARE(progressPanel->maximumWidth(), 0);
    }

    // ---- Hint popup

    // The popup outlives input until its timer ran out; a second notice moves
    // the one popup and restarts the timer.
    void testHintPopupStaysItsTime() {
        createPresenter();
        m_status->ShowHintPopup(QStringLiteral("Dokument ist gesperrt"), 300, 200,
                                QColor(Qt::yellow), 0);
        HintPopup* popup = onlyPopup();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QVERIFY(popup->windowFlags().testFlag(Qt::ToolTip));
        QCOMPARE(popup->pos(), QPoint(300, 200));
        QCOMPARE(popup->text(), QStringLiteral("Dokument ist gesperrt"));
        QCOMPARE(popup->palette().color(QPalette::Window), QColor(Qt::yellow));
        // The 0 passed as the last argument results in two seconds.
        QCOMPARE(popup->ClosingTimer()->interval(), 2000);

        // The timer is still running, so this key must not close the popup; the same key does so
        // at the end of the case.
        sendTo(window(), QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        QVERIFY(popup->isVisible());

        // Makes the restart measurable: without it at most 1700 ms of the 2000 would remain, which
        // is below the 1800 checked further down.
        QTest::qWait(300);
        const QString longText = QStringLiteral("Das Dateiformat wird nicht unterstützt, die "
                                                "Vorschau bleibt leer");
        // With 0, 0 as the position the popup goes to the lower right of the window. Its text is
        // long enough to need wrapping.
        m_status->ShowHintPopup(longText, 0, 0, QColor(), 0);
        QCOMPARE(onlyPopup(), popup);
        const QStatusBar* bar = window()->statusBar();
        // The popup is a window of its own, so its place is in screen coordinates: 200 pixels left
        // of the status bar's right end and 20 above its top.
        QCOMPARE(popup->pos(),
                 window()->mapToGlobal(QPoint(bar->width() - 200, bar->geometry().top() - 20)));
        QVERIFY(popup->ClosingTimer()->remainingTime() > 1800);
        // The text may take 200 pixels, and margin and frame come on top at both sides. More than
        // two lines in height shows that it wrapped instead of being cut off.
        QVERIFY(popup->width() <= 200 + 2 * (popup->margin() + popup->frameWidth()));
        QVERIFY(popup->height() > popup->fontMetrics().height() * 2);

        QTRY_VERIFY_WITH_TIMEOUT(!popup->ClosingTimer()->isActive(), 3000);
        // The end of the timer does not hide the popup by itself; it merely allows the next input
        // to do so.
        QVERIFY(popup->isVisible());
        sendTo(window(), QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        QVERIFY(!popup->isVisible());
    }

    // After its time, the first input of any kind closes the popup.
    void testHintPopupClosingEvents_data() {
        // The numbers match the branches of the switch in the test; 4 falls to the default branch.
        QTest::addColumn<int>("kind");
        QTest::newRow("key") << 0;
        QTest::newRow("mouse button") << 1;
        QTest::newRow("wheel") << 2;
        QTest::newRow("deactivation") << 3;
        QTest::newRow("mouse move stays") << 4;
    }
    void testHintPopupClosingEvents() {
        QFETCH(int, kind);
        createPresenter();
        m_status->ShowHintPopup(QStringLiteral("Hinweis"));
        HintPopup* popup = onlyPopup();
        QVERIFY(popup && popup->isVisible());
        // A stopped timer is inactive just like one that ran out, which spares each row the wait.
        popup->ClosingTimer()->stop(); // as if the two seconds had passed
        const QPointF at(5, 5);
        switch (kind) {
        case 0:
            sendTo(window(), QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            break;
        case 1:
            sendTo(window(), QMouseEvent(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton,
                                         Qt::LeftButton, Qt::NoModifier));
            break;
        case 2:
            // The angle of 120 is one notch of an ordinary mouse wheel.
            sendTo(window(), QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton,
                                         Qt::NoModifier, Qt::NoScrollPhase, false));
            break;
        case 3:
            sendTo(window(), QEvent(QEvent::WindowDeactivate));
            break;
        default:
            // Moving the mouse with no button pressed does not count as input, so this is the one
            // kind that leaves the popup visible.
            sendTo(window(), QMouseEvent(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton,
                                         Qt::NoModifier));
            break;
        }
        QCOMPARE(popup->isVisible(), kind == 4);
    }

    // ---- Recently opened documents

    void testLastOpenedDocuments() {
        // Document 5 loses its name and keeps a file name, to show what the entry falls back to.
        createPresenterOnArchive(
            12, {QStringLiteral("UPDATE DOCUMENT SET NAME = NULL, "
                                "FILENAME = '/ablage/2024/brief.pdf' WHERE DOCID = 5")});
        TVxArchive& archive = *m_dm->DocArchive();
        ArchiveSession& session = *m_host->session;
        auto* menu = window()->findChild<QMenu*>(QStringLiteral("MenuLastOpenedDocuments"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Erneut öffnen"));
        QVERIFY(!menu->isEnabled());

        // The document is made the current one before it is added, as the session receives just
        // the ID.
        const auto open = [&](int docId) {
            QVERIFY(archive.LocateDocID(docId));
            session.AddLastOpenedDocument(docId);
        };
        // Eleven documents go into a list of ten, so document 1 drops out and 2 becomes the
        // oldest.
        for (int docId = 1; docId <= 11; ++docId)
            open(docId);
        QVERIFY(menu->isEnabled());
        QStringList expected;
        // Document 5 appears with its file name without the folder, "5: brief.pdf". In the other
        // texts arg() replaces both places of %1 by the ID.
        for (int docId = 2; docId <= 11; ++docId)
            expected << (docId == 5 ? QStringLiteral("5: brief.pdf")
                                    : QStringLiteral("%1: Dokument %1").arg(docId));
        QCOMPARE(session.RecentDocumentList().Entries(), expected);

        // Opening the oldest again moves it to the end; nothing drops out.
        open(2);
        // Mirrors the expected move: "2: Dokument 2" goes from the front to the end and the other
        // nine keep their order.
        expected.append(expected.takeFirst());
        QCOMPARE(session.RecentDocumentList().Entries(), expected);
        QCOMPARE(menu->actions().size(), 10);
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("2: Dokument 2"));
        // The menu follows the order of the list, and its actions carry the ID as data.
        QCOMPARE(menu->actions().last()->data().toInt(), 2);

        // Closing the archive empties the list.
        QVERIFY(session.CloseDocumentDatabase());
        QCOMPARE(session.RecentDocumentList().Entries(), QStringList());
        QVERIFY(menu->actions().isEmpty());
        QVERIFY(!menu->isEnabled());
    }
};

// Supplies the main function for the class. The moc output is included after it because a class
// with Q_OBJECT is defined in this source file.
VX_TEST_MAIN_WIDGETS(TestStatusPresenter)
#include "tst_StatusPresenter.moc"
