/*
 * Tests the preview window on a real archive: a PreviewController shows TFormPreview for the
 * record its data set stands on, and the Previewed signal tells the tests when a file was loaded.
 * initTestCase fills the template databases once, init adds documents and their files to the
 * case's directory, and start opens them; the accessors and showOn work only after that. Docking
 * and size are kept in the registry, so writeStored has to run before the window is made. Loads
 * that follow a record change are delayed, so tests wait for the count or wait out the delay.
 */
#include "mainwindow/previewwindow/FormPreview.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/preview/OfficePdfConverter.h"
#include "mainwindow/previewwindow/FrameVxPreview.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vxtest;

namespace {

// The stored values: (name, integer or Boolean) under FormPreview.
using StoredValues = QList<QPair<QString, QVariant>>;

void writeStored(const QString& form, const StoredValues& values) {
    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    QVERIFY(registry.openKey(program().ComponentSettingsPath + form, true));
    for (const auto& [name, value] : values) {
        // A Boolean needs its own branch: toInt would turn it into 0 or 1 and it would be stored
        // as an integer.
        if (value.typeId() == QMetaType::Bool)
            registry.writeBool(name, value.toBool());
        else
            registry.writeInteger(name, value.toInt());
    }
}

// The stored value, null when it is missing.
QVariant readStored(const QString& form, const QString& name, bool boolean = false) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    // A missing key and a missing value both give a null QVariant, so a comparison with false or 0
    // can't pass on a value that was never written.
    if (!registry.openKeyReadOnly(program().ComponentSettingsPath + form) ||
        !registry.valueExists(name))
        return {};
    return boolean ? QVariant(registry.readBool(name)) : QVariant(registry.readInteger(name));
}

const QString Preview = QStringLiteral("FormPreview");

// QTest's double click leaves the button down; the release ends it.
void doubleClick(QWidget* widget) {
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

} // namespace

// The preview controller alone on a shown host window, with the grid's inner
// window as the main window makes it, on an SQLite archive: five pictures of
// the type "Bild" (preview kind G, DOCID 1 to 5) and a PDF of the type "Akte"
// (kind P, DOCID 6), and one version of document 1.
class TestFormPreview : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase and kept for the whole run; each case gets its own directory
    // from it in init.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Made on the module, so it is declared after it and destroyed before it.
    std::unique_ptr<ControllerHost> m_host;
    QMainWindow* m_docking = nullptr;          // PanelDockingAtGrid
    PreviewController* m_controller = nullptr; // children of the host window
    int m_documentsOpened = 0;                 // runs of the stand-in ActDocOpen

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Dereferences the module, so it may be used only between start and the module's reset.
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    VxDataSet& documents() const { return *archive().QueryDoc(); }
    // Asked of the controller each time instead of being kept, since DeletePreviewWindow leaves
    // null here and the next showing makes another window.
    TFormPreview* preview() const { return m_controller->FormPreview(); }
    QString currentFile() const {
        return documents().FieldByName(QStringLiteral("FILENAME")).AsString();
    }

    // The controller on the docking panel beside a grid's place; the type
    // database and the archive open with all documents found.
    void start() {
        // Runs twice in testStoredValuesRoundTrip, so everything a case needs is made here and not
        // in init. That test resets host and module first, because assigning a new module would
        // build it while the old one still exists.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        // Qt Test uses one object for all the tests, so the count has to start over here.
        m_documentsOpened = 0;
        // Added before the controller is made on the same action list. The count shows whether a
        // double click on the preview got as far as opening the document.
        m_host->actions->Add(QStringLiteral("ActDocOpen"), QStringLiteral("Ö&ffnen"),
                             [this](QObject*) { ++m_documentsOpened; });
        m_docking = new QMainWindow(&m_host->window);
        // A QMainWindow is a window of its own even with a parent; this flag embeds it in the
        // host.
        m_docking->setWindowFlags(Qt::Widget);
        m_docking->setObjectName(QStringLiteral("PanelDockingAtGrid"));
        m_docking->setDockOptions(QMainWindow::AnimatedDocks);
        // An empty widget takes the grid's place, so that a docked preview has something to stand
        // beside.
        m_docking->setCentralWidget(new QWidget(m_docking));
        m_host->window.setCentralWidget(m_docking);
        m_controller = new PreviewController(m_host->window, *m_dm, *m_host->actions, *m_docking);
        m_host->session->OpenApplDatabase(path(QStringLiteral("types.apl")));
        m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        archive().SelectAllDocuments();
        m_host->window.resize(1000, 700);
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
        // Locate and the file name of the current record need an open query, so a failed opening
        // shows up here and not in a later step.
        QVERIFY(documents().Active());
    }
    void goToDocument(int docId) { QVERIFY(documents().Locate(QStringLiteral("DOCID"), {docId})); }
    // The window shown on the document query at docId, its first load done.
    void showOn(int docId) {
        goToDocument(docId);
        // The name is compared right after this call, without a wait: the first showing loads at
        // once, and only later record changes are delayed.
        m_controller->ShowPreviewWindow(documents());
        QVERIFY(preview());
        QVERIFY(preview()->isVisible());
        QCOMPARE(preview()->FramePreview()->FileName(), currentFile());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // The tables come from makeTemplateDatabases, so this has to follow it. The rows tie each
        // type to a preview kind: G for pictures, P for PDF, and O for the type of the office
        // document.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, VISIBLECMDS, FILEEXT, "
                            "DOCPREVIEW) VALUES ('Bild', 'D', 'O', 'png', 'G'), "
                            "('Akte', 'D', 'O', 'pdf', 'P'), ('Text', 'D', 'O', 'rtf', 'O')")});
    }

    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        QStringList rows;
        for (int docId = 1; docId <= 5; ++docId) {
            // Each picture has a width of its own, 41 to 45, and a real file, because the preview
            // loads what FILENAME points to.
            QImage picture(40 + docId, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            const QString file = path(QStringLiteral("bild%1.png").arg(docId));
            QVERIFY(picture.save(file));
            rows << QStringLiteral("(%1, 'Bild %1', 'Bild', 'D', '%2', 'anna')")
                        .arg(docId)
                        .arg(file);
        }
        {
            // The block ends the PDF: the painter is destroyed first and finishes the page, then
            // the writer closes the file. Without it the file could still be incomplete when a
            // test loads it.
            QPdfWriter pdf(path(QStringLiteral("akte.pdf")));
            QPainter painter(&pdf);
            painter.drawText(QPointF(100, 100), QStringLiteral("Akte"));
        }
        rows << QStringLiteral("(6, 'Akte', 'Akte', 'D', '%1', 'anna')")
                    .arg(path(QStringLiteral("akte.pdf")));
        // Document 7 has the type Text, kind O, and serves the office conversion test.
        QVERIFY(writeFile(path(QStringLiteral("brief.rtf")),
                          "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0 Brief}"));
        rows << QStringLiteral("(7, 'Brief', 'Text', 'D', '%1', 'anna')")
                    .arg(path(QStringLiteral("brief.rtf")));
        // The version of document 1 points to bild5.png and not to the document's own bild1.png,
        // so the loaded name tells which of the two queries the window follows.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "USERNAME) VALUES ") +
                 rows.join(u", "),
             QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME, USERNAME) "
                            "VALUES (1, 2, 'Bild 1', '%1', 'anna')")
                 .arg(path(QStringLiteral("bild5.png")))});
    }

    void cleanup() {
        const QString unexpected = vxtest::endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        // The directory goes last, since the databases and the configuration used by host and
        // module lie in it.
        m_dir.reset();
    }

    // ---- Following the record

    void testQuickChangesLoadOnceTheLast() {
        start();
        showOn(1);
        // Set up after showOn, so the first load is not counted.
        QSignalSpy loads(preview(), &TFormPreview::Previewed);
        // Without a return to the event loop.
        for (int step = 0; step < 5; ++step)
            documents().Next();
        // Read from the record after the moves, so the test does not depend on the order of the
        // query.
        const QString last = currentFile();
        QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, 5000);
        QCOMPARE(loads.at(0).at(0).toString(), last);
        QCOMPARE(preview()->FramePreview()->FileName(), last);

        // With the event loop running between changes shorter than the delay.
        loads.clear();
        for (int step = 0; step < 4; ++step) {
            documents().Prior();
            // Four waits of a quarter add up to the whole delay. A delay counted from the first
            // change would have run out by now; no load may have come yet, so each change has to
            // start it afresh.
            QTest::qWait(TFormPreview::PreviewDelayMs / 4);
        }
        QCOMPARE(loads.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, 5000);
        QCOMPARE(loads.at(0).at(0).toString(), currentFile());

        // A refresh that stays on the record is no change.
        loads.clear();
        documents().Refresh();
        // To show that nothing is loaded, the test has to wait past the moment a load would come;
        // the 300 ms are a margin for slow machines.
        QTest::qWait(TFormPreview::PreviewDelayMs + 300);
        QCOMPARE(loads.count(), 0);

        // Closed, it follows no more.
        preview()->close();
        documents().First();
        QTest::qWait(TFormPreview::PreviewDelayMs + 300);
        QCOMPARE(loads.count(), 0);
        QVERIFY(!preview()->Following());
    }

    void testStatusBarAndZoomButton_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("removeFile");
        QTest::addColumn<QString>("viewerText");
        QTest::addColumn<bool>("zoomEnabled");
        QTest::newRow("picture") << 2 << false << "Grafik-Viewer" << true;
        QTest::newRow("PDF") << 6 << false << "PDF-Viewer" << false;
        QTest::newRow("missing file") << 3 << true << "nicht gefunden" << false;
    }
    void testStatusBarAndZoomButton() {
        QFETCH(int, docId);
        QFETCH(bool, removeFile);
        QFETCH(QString, viewerText);
        QFETCH(bool, zoomEnabled);
        start();
        goToDocument(docId);
        // Removed after goToDocument, which makes currentFile name the right file, and before the
        // showing, so the first load already finds it missing.
        if (removeFile)
            QVERIFY(QFile::remove(currentFile()));
        m_controller->ShowPreviewWindow(documents());
        QCOMPARE(preview()->StatusViewerText(), viewerText);
        // The name shortened to its panel keeps its end.
        const QString shown = preview()->StatusFileText();
        QVERIFY2(shown.endsWith(QFileInfo(currentFile()).fileName()), qPrintable(shown));
        // The text is either the full path or shorter than it; together with the check of its end
        // this allows cutting only before the file name.
        QVERIFY(shown.size() < currentFile().size() || shown == currentFile());
        auto* zoom = preview()->findChild<QToolButton*>(QStringLiteral("BtnZoomPopup"));
        QCOMPARE(zoom->isEnabled(), zoomEnabled);
        QCOMPARE(preview()->findChild<QAction*>(QStringLiteral("ActZoomMouse"))->isEnabled(),
                 zoomEnabled);
    }

    // An office document shows when its conversion ends; the status bar follows.
    void testStatusBarFollowsTheOfficeConversion() {
        VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
        start();
        goToDocument(7);
        m_controller->ShowPreviewWindow(documents());
        // The spy can be set up after the showing because the conversion ends later, from the
        // event loop.
        QSignalSpy finished(preview()->FramePreview(), &TFrameVxPreview::PreviewFinished);
        QCOMPARE(preview()->StatusViewerText(), QStringLiteral("OLE"));
        auto* zoom = preview()->findChild<QToolButton*>(QStringLiteral("BtnZoomPopup"));
        QVERIFY(!zoom->isEnabled()); // nothing to zoom while it waits
        // wait() notices only signals that arrive while it runs; the count covers one that came
        // before.
        QVERIFY(finished.wait(60000) || finished.count() == 1);
        QCOMPARE(preview()->StatusViewerText(), QStringLiteral("OLE"));
        QVERIFY(preview()->FramePreview()->OleViewerVisible());
        // The zoom button changes without a new showing, so the window itself has to react to the
        // end of the conversion.
        QVERIFY(zoom->isEnabled());
    }

    void testVersionsQueryFollowsTheVersion() {
        start();
        showOn(1);
        QCOMPARE(preview()->KeyFieldName(), QStringLiteral("DOCID"));
        archive().SelectDocVersions(1);
        VxDataSet& versions = *archive().QueryDocVers();
        QVERIFY(versions.Active());
        QVERIFY(!versions.IsEmpty());
        // The spy sits on the window made for the documents, so the load counted below also shows
        // that the second showing reuses that window.
        QSignalSpy loads(preview(), &TFormPreview::Previewed);
        m_controller->ShowPreviewWindow(versions);
        QCOMPARE(preview()->KeyFieldName(), QStringLiteral("DOCVERS"));
        QCOMPARE(preview()->DataSet(), &versions);
        // Changing the data set of an open window is awaited, unlike the first showing, which
        // showOn checks at once.
        QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, 5000);
        QCOMPARE(preview()->FramePreview()->FileName(), path(QStringLiteral("bild5.png")));
        // The document query moving no longer counts.
        loads.clear();
        // The window now follows the versions, so a move in the former query must not cause a load
        // even after the full delay.
        documents().Next();
        QTest::qWait(TFormPreview::PreviewDelayMs + 300);
        QCOMPARE(loads.count(), 0);
    }

    // ---- Docking and its stored values

    void testStoredDockedComesBackDocked_data() {
        QTest::addColumn<int>("storedWidth");
        QTest::addColumn<int>("shownWidth");
        QTest::newRow("its width") << 220 << 220;
        // A stored width of 30 would leave a strip too narrow to use, so the window comes back at
        // its minimum size.
        QTest::newRow("lost panel") << 30 << TFormPreview::MinimumSize;
    }
    void testStoredDockedComesBackDocked() {
        QFETCH(int, storedWidth);
        QFETCH(int, shownWidth);
        // FormWidth is the docked width here, while UndockWidth is kept for floating: the window
        // appears at 220 and takes 310 once it floats.
        writeStored(Preview, {{QStringLiteral("Floating"), false},
                              {QStringLiteral("FormWidth"), storedWidth},
                              {QStringLiteral("UndockWidth"), 310}});
        start();
        showOn(1);
        QVERIFY(!preview()->isFloating());
        QCOMPARE(m_docking->dockWidgetArea(preview()), Qt::RightDockWidgetArea);
        // The dock layout settles in the event loop, so the width is awaited and not compared at
        // once.
        QTRY_COMPARE(preview()->width(), shownWidth);
        QCOMPARE(preview()->UndockWidth(), 310);
        // Docked, the window is part of the grid: no tools, no status bar, and a
        // double click on the picture opens the document.
        QVERIFY(preview()->findChild<QWidget*>(QStringLiteral("SpeedPanel"))->isHidden());
        QVERIFY(preview()->findChild<QWidget*>(QStringLiteral("StatusBar"))->isHidden());
        QSignalSpy opens(preview(), &TFormPreview::OpenDocumentRequested);
        auto* picture = preview()->FramePreview()->findChild<QAbstractScrollArea*>(
            QStringLiteral("ContainerImageEx"));
        QVERIFY(picture && picture->isVisible());
        doubleClick(picture->viewport());
        // The signal shows that the window asked for the document, the next count that the
        // controller passed this on to ActDocOpen.
        QCOMPARE(opens.count(), 1);
        QCOMPARE(m_documentsOpened, 1);

        // Floating again, at its undock width, the tools back and no opening.
        preview()->setFloating(true);
        // The tools come back only after the event loop has run, and the width is compared once
        // they have.
        QTRY_VERIFY(!preview()->findChild<QWidget*>(QStringLiteral("SpeedPanel"))->isHidden());
        QCOMPARE(preview()->width(), 310);
        doubleClick(picture->viewport());
        // Both counts stay at 1: the double click just made on the floating window must add
        // nothing.
        QCOMPARE(opens.count(), 1);
        QCOMPARE(m_documentsOpened, 1);
    }

    void testMinimumSizeExceptWhileBusy() {
        start();
        showOn(2);
        // With nothing stored the window starts floating, so the resize below acts on the window
        // itself and not on a dock's share.
        QVERIFY(preview()->isFloating());
        preview()->resize(100, 90);
        QVERIFY(preview()->width() >= TFormPreview::MinimumSize);
        QVERIFY(preview()->height() >= TFormPreview::MinimumSize);
        QSize whileBusy(-1, -1);
        bool busy = false;
        // Previewed comes while the window is still busy, so the handler is the place to see the
        // state that DoPreview undoes before it returns.
        connect(preview(), &TFormPreview::Previewed, this, [&] {
            busy = preview()->Busy();
            whileBusy = preview()->minimumSize();
        });
        preview()->DoPreview();
        // Checked first: had the signal not come, whileBusy would still be (-1, -1) and pass the
        // height check.
        QVERIFY(busy);
        // The contents alone ask for less height than the minimum.
        QVERIFY2(whileBusy.height() < TFormPreview::MinimumSize,
                 qPrintable(QString::number(whileBusy.height())));
        QVERIFY(!preview()->Busy());
        QCOMPARE(preview()->minimumSize(),
                 QSize(TFormPreview::MinimumSize, TFormPreview::MinimumSize));
    }

    void testPdfReloadsWhenDockingChanges_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<int>("reloads");
        // One load for docking and one for floating again; a picture stays loaded through both.
        QTest::newRow("PDF") << 6 << 2;
        QTest::newRow("picture") << 2 << 0;
    }
    void testPdfReloadsWhenDockingChanges() {
        QFETCH(int, docId);
        QFETCH(int, reloads);
        start();
        showOn(docId);
        QSignalSpy loads(preview(), &TFormPreview::Previewed);
        preview()->setFloating(false);
        // Waits until the tools are hidden, so the first change has been handled before the second
        // is made.
        QTRY_VERIFY(preview()->findChild<QWidget*>(QStringLiteral("SpeedPanel"))->isHidden());
        preview()->setFloating(true);
        QTRY_VERIFY(!preview()->findChild<QWidget*>(QStringLiteral("SpeedPanel"))->isHidden());
        // Gives a surplus load time to arrive, which would otherwise go unnoticed.
        QTest::qWait(50);
        QCOMPARE(loads.count(), reloads);
    }

    void testStoredValuesRoundTrip_data() {
        QTest::addColumn<bool>("floating");
        QTest::newRow("floating") << true;
        QTest::newRow("docked") << false;
    }
    void testStoredValuesRoundTrip() {
        QFETCH(bool, floating);
        start();
        showOn(1);
        preview()->move(130, 70);
        preview()->resize(300, 400);
        QTRY_COMPARE(preview()->width(), 300);
        // The window stays on top by default, so this trigger turns it off and gives a stored
        // value that differs from the default.
        preview()->findChild<QAction*>(QStringLiteral("ActWindowOnTop"))->trigger();
        QVERIFY(!preview()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        if (!floating) {
            preview()->setFloating(false);
            // Docked, the width comes from the dock area and not from resize. 320 differs from the
            // floating 300, so FormWidth and UndockWidth can be told apart below.
            m_docking->resizeDocks({preview()}, {320}, Qt::Horizontal);
            QTRY_COMPARE(preview()->width(), 320);
        }
        // Destroying the host destroys the window, which writes its values. m_controller and
        // m_docking point to nothing valid until start sets them again, so preview() must not be
        // called in between.
        m_host.reset();

        QCOMPARE(readStored(Preview, QStringLiteral("Floating"), true), QVariant(floating));
        QCOMPARE(readStored(Preview, QStringLiteral("FormWidth")), QVariant(floating ? 300 : 320));
        QCOMPARE(readStored(Preview, QStringLiteral("UndockWidth")), QVariant(300));
        QCOMPARE(readStored(Preview, QStringLiteral("StayOnTop"), true), QVariant(false));
        // Place and height are compared only for a floating window; a docked one takes them from
        // the dock area.
        if (floating) {
            QCOMPARE(readStored(Preview, QStringLiteral("FormLeft")), QVariant(130));
            QCOMPARE(readStored(Preview, QStringLiteral("FormTop")), QVariant(70));
            QCOMPARE(readStored(Preview, QStringLiteral("FormHeight")), QVariant(400));
        }

        // The host is already gone, so nothing uses the module any more, and the old archive is
        // closed before start opens it again.
        m_dm.reset();
        start();
        showOn(1);
        QCOMPARE(preview()->isFloating(), floating);
        QTRY_COMPARE(preview()->width(), floating ? 300 : 320);
        QCOMPARE(preview()->UndockWidth(), 300);
        QVERIFY(!preview()->findChild<QAction*>(QStringLiteral("ActWindowOnTop"))->isChecked());
        QVERIFY(!preview()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        if (floating)
            QCOMPARE(QRect(preview()->pos(), preview()->size()), QRect(130, 70, 300, 400));
    }

    void testFloatAtStoredPosition_data() {
        QTest::addColumn<StoredValues>("stored");
        QTest::addColumn<QPoint>("place");
        // Without stored values the window floats to the default place (100, 50).
        QTest::newRow("nothing stored") << StoredValues{} << QPoint(100, 50);
        QTest::newRow("stored place")
            << StoredValues{{QStringLiteral("FormLeft"), 240}, {QStringLiteral("FormTop"), 120}}
            << QPoint(240, 120);
    }
    void testFloatAtStoredPosition() {
        QFETCH(StoredValues, stored);
        QFETCH(QPoint, place);
        // The rows add only the place. The widths are fixed and differ, so the 280 checked below
        // can only come from UndockWidth and not from the docked 200.
        writeStored(Preview, StoredValues{{QStringLiteral("Floating"), false},
                                          {QStringLiteral("FormWidth"), 200},
                                          {QStringLiteral("UndockWidth"), 280}} +
                                 stored);
        start();
        showOn(1);
        QVERIFY(!preview()->isFloating());
        preview()->FloatAtStoredPosition();
        QVERIFY(preview()->isFloating());
        QTRY_COMPARE(preview()->geometry().topLeft(), place);
        QCOMPARE(preview()->width(), 280);
        // No StayOnTop is stored here, so this is the default.
        QVERIFY(preview()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!preview()->findChild<QWidget*>(QStringLiteral("SpeedPanel"))->isHidden());
    }

    // ---- The controller

    // The document-type runtime closes the preview of a data set that goes:
    // another data set's closing leaves it as it is.
    void testClosePreviewOnlyOfItsDataSet() {
        start();
        showOn(1);
        // Opens the versions query without showing it, which gives a data set the window does not
        // follow.
        archive().SelectDocVersions(1);
        m_controller->ClosePreview(*archive().QueryDocVers());
        QVERIFY(preview()->isVisible());
        QVERIFY(preview()->Following());
        m_controller->ClosePreview(documents());
        QVERIFY(!preview()->isVisible());
        QVERIFY(!preview()->Following());
        m_controller->ClosePreview(documents()); // closed already: nothing
        QVERIFY(!preview()->isVisible());
    }

    // What the window stores as "ShowDockedPreview" when it closes.
    void testPreviewDocked_data() {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("docked");
        QTest::newRow("docked") << false << false << true;
        QTest::newRow("floating") << true << false << false;
        QTest::newRow("docked, closed") << false << true << false;
    }
    void testPreviewDocked() {
        QFETCH(bool, floating);
        QFETCH(bool, closed);
        QFETCH(bool, docked);
        start();
        QVERIFY(!m_controller->PreviewDocked()); // none made yet
        showOn(1);
        // Already floating after showOn, as nothing is stored; only the docked rows change
        // anything here.
        preview()->setFloating(floating);
        if (closed)
            preview()->close();
        // Counts as docked only while it is also open: closing the docked window gives false.
        QCOMPARE(m_controller->PreviewDocked(), docked);
    }

    // The window goes at once with its stored values written; the next
    // showing makes a new one from them.
    void testDeletedPreviewWindowComesBackAsStored() {
        start();
        showOn(1);
        preview()->setFloating(false);
        QTRY_VERIFY(preview()->findChild<QWidget*>(QStringLiteral("SpeedPanel"))->isHidden());
        // A QPointer turns null when its object is destroyed. No event loop runs before the check,
        // so a deletion put off until later would fail it.
        QPointer<TFormPreview> first = preview();
        m_controller->DeletePreviewWindow();
        QVERIFY(!first);
        QVERIFY(!preview());
        QCOMPARE(readStored(Preview, QStringLiteral("Floating"), true), QVariant(false));
        // The window is new, so its docking can only come from the stored Floating value, which
        // was false.
        showOn(2);
        QVERIFY(!preview()->isFloating());
        QCOMPARE(m_docking->dockWidgetArea(preview()), Qt::RightDockWidgetArea);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormPreview)
#include "tst_FormPreview.moc"
