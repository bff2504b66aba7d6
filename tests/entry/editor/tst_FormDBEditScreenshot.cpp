// The record editor as a user sees it: mode 0 on a fixture layout over an
// SQLite archive, shown on a private X server under a window manager (which
// draws the caption), read back from a screenshot by OCR; and the geometry
// that keeps the layout's elements off the button rows.

#include "entry/editor/FormDBEdit.h"

#include "TestDocDatabase.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "entry/layout/VxLayCompo.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/databinding/DataSource.h"
#include "mainwindow/datamodule/DModul.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/OpenboxSession.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"
#include "tests/support/WindowText.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The captions of the two labels come from the archive's field definitions,
// not from their lines ("alt"). The elements fill the panel's upper part; the
// window's stored size leaves room for them above the tabs.
const QByteArray Layout =
    "[Options]\r\nLabelAutoSize=1\r\n\r\n"
    "[DesignedPixelsPerInch]\r\nFormDBEdit.PanelMainFields=96\r\n\r\n"
    "[FormDBEdit]\r\nWidth=760\r\nHeight=620\r\n\r\n"
    "[FormDBEdit.PanelMainFields]\r\n"
    "Color=clBtnFace\r\n"
    "CoBoxApplName=(default),0,200,8,260,34,,,,,,0\r\n"
    "BtnChoiceLists=(default),0,480,8,240,34,,,,,,0\r\n"
    "VxLayCompo_1_1=TLabel,1,12,60,180,30,alt,Doc,NAME,,,1\r\n"
    "VxLayCompo_110_1=TDBEdit,110,200,56,400,36,alt,Doc,NAME,,,0\r\n"
    "VxLayCompo_1_2=TLabel,1,12,110,180,30,alt,Doc,PROJECT,,,1\r\n"
    "VxLayCompo_150_1=TDBTreeComboBox,150,200,106,400,36,alt,Doc,PROJECT,,,0\r\n";

QRect inWindow(const QWidget& widget) {
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

} // namespace

class TestFormDBEditScreenshot : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    vxtest::OpenboxSession m_windowManager;

    // Every shown element of the main panel lies inside it, and the panel
    // meets neither button row.
    static void checkPanelClearOfButtons(TFormDBEdit& form, int expectedElements) {
        TLayoutPanel& panel = *form.LayoutPanelMainFields();
        int elements = 0;
        for (const QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(&panel))
                continue;
            elements += IsVxLayCompo(child->objectName()) ? 1 : 0;
            QVERIFY2(panel.rect().contains(child->geometry()),
                     qPrintable(child->objectName() + u" leaves the panel"_s));
        }
        QCOMPARE(elements, expectedElements);
        for (const char* row : {"PanelBtn", "PanelBtnImport"}) {
            const auto* buttons = form.findChild<QWidget*>(QLatin1String(row));
            QVERIFY(buttons);
            QVERIFY2(!inWindow(panel).intersects(inWindow(*buttons)), row);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QStringList missing;
        if (!vxtest::XvfbServer::installed())
            missing << u"Xvfb (xvfb)"_s;
        for (const auto& [tool, package] :
             {std::pair{u"tesseract"_s, u"tesseract-ocr"_s}, std::pair{u"openbox"_s, u"openbox"_s},
              std::pair{u"xprop"_s, u"x11-utils"_s}})
            if (!vxtest::haveTool(tool))
                missing << tool + u" ("_s + package + u")"_s;
        VX_REQUIRE_TOOL(missing.isEmpty(),
                        qPrintable(u"the screenshot check needs "_s + missing.join(u", "_s)));
        const vxtest::XvfbServer* server = vxtest::XvfbServer::instance();
        QVERIFY2(server && server->isRunning(), qPrintable(server ? server->failure() : QString()));
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY2(m_windowManager.Start(), qPrintable(m_windowManager.Failure()));

        QVERIFY(m_dir.isValid());
        program().UserName = u"anna"_s;
        m_config = vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        m_config->FirstRun = false;
        const QString types = m_dir.filePath(u"typen.apl"_s);
        const QString archive = m_dir.filePath(u"archiv.vxp"_s);
        {
            TApplDatabase creator;
            creator.SetDatabaseName(types);
            QVERIFY(creator.CreateNewDatabase());
            TVxArchive archiveCreator;
            archiveCreator.SetDatabaseName(archive);
            QVERIFY(archiveCreator.CreateArchive(nullptr));
        }
        vxtest::runSqliteStatements(
            types, {u"INSERT INTO APPL (APPLNAME, DOCTYPE) VALUES ('Notiz', 'O')"_s});
        vxtest::runSqliteStatements(
            archive,
            {u"UPDATE DOCFLD SET CAPTION = 'Bezeichnung' WHERE FIELDNAME = 'NAME'"_s,
             u"UPDATE DOCFLD SET CAPTION = 'Projekt' WHERE FIELDNAME = 'PROJECT'"_s,
             u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, USERNAME, "
             "CREATEDATE) VALUES (7, 'Angebot', 'Notiz', 'O', '(internes Dokument)', 'anna', "
             "'2024-03-05 10:00:00')"_s});
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_dm->ApplDatabase()->SetDatabaseName(types);
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetApplDatabase(m_dm->ApplDatabase());
        m_dm->DocArchive()->SetDatabaseName(archive);
        m_dm->DocArchive()->Open();
        m_dm->DocArchive()->SelectAllDocuments();
    }

    void cleanupTestCase() {
        m_dm.reset();
        program().SetConfiguration(nullptr);
    }

    // Mode 0: the caption and both field captions are on the screen; every
    // element lies inside the main panel, and the panel stays clear of both
    // button rows.
    void testEditModeShowsCaptionFieldsAndButtons() {
        const QString layoutFile = m_dir.filePath(u"Layout.lay"_s);
        QVERIFY(vxtest::writeFile(layoutFile, Layout));
        TFormDBEdit form(*m_dm);
        QFont font = form.font();
        font.setPixelSize(22); // for the OCR
        form.setFont(font);
        form.CreateLayouts(layoutFile);
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        QVERIFY(m_dm->DocArchive()->LocateDocID(7));
        query.Edit();
        form.DBEditDataSource()->SetDataSet(&query);
        form.EditMode = demEdit;
        form.FormShow();
        form.move(20, 20);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.frameGeometry() != form.geometry()); // the frame is drawn

        const QString caption = form.windowTitle();
        QVERIFY2(caption.startsWith(u"Bearbeite Datensatz 7, erstellt am "_s), qPrintable(caption));
        const QStringList words{u"Bearbeite Datensatz"_s, u"Bezeichnung"_s, u"Projekt"_s};
        const QString text =
            vxtest::waitForWindowText(form, words, m_dir.filePath(u"editor.png"_s));
        for (const QString& word : words)
            QVERIFY2(text.contains(word), qPrintable(word + u" not read in: "_s + text));

        checkPanelClearOfButtons(form, 4);
        form.hide();
        query.Cancel();
        form.DBEditDataSource()->SetDataSet(nullptr);
        form.DestroyLayouts();
    }

    // A layout whose elements reach below the window size stored with it:
    // the window grows, the elements stay in the panel above the buttons.
    void testTallLayoutKeepsTheButtonRowsClear() {
        QByteArray tall = Layout;
        tall.replace("VxLayCompo_150_1=TDBTreeComboBox,150,200,106,",
                     "VxLayCompo_150_1=TDBTreeComboBox,150,200,606,");
        const QString layoutFile = m_dir.filePath(u"Hoch.lay"_s);
        QVERIFY(vxtest::writeFile(layoutFile, tall));
        TFormDBEdit form(*m_dm);
        form.CreateLayouts(layoutFile);
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        QVERIFY(m_dm->DocArchive()->LocateDocID(7));
        query.Edit();
        form.DBEditDataSource()->SetDataSet(&query);
        form.EditMode = demEdit;
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY2(form.height() > 620, qPrintable(QString::number(form.height())));
        checkPanelClearOfButtons(form, 4);
        form.hide();
        query.Cancel();
        form.DBEditDataSource()->SetDataSet(nullptr);
        form.DestroyLayouts();
        QCOMPARE(form.LayoutPanelMainFields()->minimumHeight(), 0);
    }
};

VX_TEST_MAIN_X11(TestFormDBEditScreenshot)
#include "tst_FormDBEditScreenshot.moc"
