// The layout designer as a user sees it on a private X server: beside the
// form of a search panel, one element selected. The selection colour is found
// at the element in a screenshot of the screen, and tesseract reads the
// property group's caption from the designer's pixels.

#include "entry/designer/FormLayoutDesigner.h"

#include "TestDocDatabase.h"
#include "entry/layout/LayoutColors.h"
#include "entry/panel/LayoutPanel.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"
#include "tests/support/WindowText.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Both elements are 40 pixels high, which leaves a strip below the edit's line of text where the
// background colour can be read. The edit ends at x 280, inside the form's width of 300.
const QByteArray DesignerLayout =
    "[Options]\r\nLabelAutoSize=0\r\n\r\n"
    "[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n\r\n"
    "[FormMain.PanelSearchFields]\r\n"
    "VxLayCompo_1_1=TLabel,1,20,20,100,40,Bezeichnung,Doc,NAME,,,0\r\n"
    "VxLayCompo_10_1=TEdit,10,130,20,150,40,Bezeichnung,Doc,NAME,,,0\r\n";

} // namespace

// Needs a real X server, because it reads pixels back from the screen. initTestCase checks for the
// tools and the server, then prepares an SQLite archive with the field NAME that the layout refers
// to. The single test shows form and designer together and judges them by window position, by one
// pixel of the selected edit and by the text recognised in the designer's picture.
class TestFormLayoutDesignerScreenshot : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;

private Q_SLOTS:
    void initTestCase() {
        // Collected first, so that one message names every missing tool.
        QStringList missing;
        if (!vxtest::XvfbServer::installed())
            missing << QStringLiteral("Xvfb (xvfb)");
        if (!vxtest::haveTool(QStringLiteral("tesseract")))
            missing << QStringLiteral("tesseract (tesseract-ocr)");
        VX_REQUIRE_TOOL(missing.isEmpty(),
                        qPrintable(QStringLiteral("the screenshot check needs ") +
                                   missing.join(QStringLiteral(", "))));
        const vxtest::XvfbServer* server = vxtest::XvfbServer::instance();
        QVERIFY2(server && server->isRunning(), qPrintable(server ? server->failure() : QString()));
        // Another platform plugin would not draw on the X server's screen, which the test reads.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));

        QVERIFY(m_dir.isValid());
        m_settings = vxtest::newSQLiteSettings();
        m_db = DbConnection::open(m_settings);
        // Cleared once the first open has had its chance to create the database, and before the
        // settings are passed on for the connection file.
        m_settings.createIfMissing = false;
        vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        vxtest::createDocumentTables(*m_db);
        m_db->execute("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, ALLOWEMPTY, "
                      "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, FILEPATH, GLOBALLIST) "
                      "VALUES ('NAME', 'Bezeichnung', 'T', 'T', 'T', 1, 0, 'F', '', 'F')");
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
    }

    void cleanupTestCase() {
        // The archive object is released before the connection opened ahead of it.
        m_docDb.reset();
        m_db.reset();
    }

    void testDesignerBesideTheFormWithASelection() {
        const QString layoutFile = m_dir.filePath(QStringLiteral("layout.lay"));
        QVERIFY(vxtest::writeFile(layoutFile, DesignerLayout));
        QWidget form;
        form.setObjectName(QStringLiteral("FormMain"));
        form.setGeometry(10, 40, 300, 200);
        auto* panel = new TLayoutPanel(&form);
        panel->setObjectName(QStringLiteral("PanelSearchFields"));
        panel->setGeometry(0, 0, 300, 200);
        panel->DocArchive = m_docDb.get();
        panel->IniSection = QStringLiteral("FormMain.PanelSearchFields");
        panel->LayoutPanelType = lptSearchFields;
        panel->LayoutFile = layoutFile;
        panel->ScreenPixelsPerInch = 96;
        panel->CreateLayout();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        TFormLayoutDesigner& designer = FormLayoutDesigner();
        QFont font = designer.font();
        // A size in pixels keeps the height of the letters independent of the screen's resolution
        // in dots per inch, on which the text recognition would otherwise depend.
        font.setPixelSize(15);
        designer.setFont(font);
        designer.ShowFor(*panel);
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        // Searched by type, because elements get new names in design mode. The layout has a single
        // edit, so taking the last match is unambiguous.
        QLineEdit* edit = nullptr;
        for (QLineEdit* candidate : panel->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            edit = candidate;
        QVERIFY(edit);
        designer.SelectControl(edit);
        // Lets the event loop run so that the selection is painted and on the screen; the
        // screenshot below is taken once and not repeated.
        QTest::qWait(200);

        // Beside the form (its right edge less 4), not over it, when the
        // screen has room.
        QVERIFY2(designer.frameGeometry().left() >= form.frameGeometry().right() - 4,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(designer.frameGeometry().left())
                                .arg(form.frameGeometry().right())));
        // The selection colour fills the selected element on the screen.
        const QColor highlight =
            TLayoutColor::FromText(QStringLiteral("clHighlight"))->ToQColor(edit->palette());
        // Window 0 means the whole screen, so the picture shows what is really visible, including
        // anything that covers the form.
        const QImage screen = form.screen()->grabWindow(0).toImage();
        // Centred horizontally but 6 pixels above the lower edge, at (75, 34) for an edit of 150 x
        // 40, to miss the text in the middle. Using the global point as a pixel position requires
        // a screen that starts at (0, 0) and a scale factor of 1.
        const QPoint middle = edit->mapToGlobal(QPoint(edit->width() / 2, edit->height() - 6));
        QCOMPARE(screen.pixelColor(middle).rgb(), highlight.rgb());

        // Passes a function that grabs the designer's window rather than a finished picture, so
        // each call gives its current pixels.
        const QString text = vxtest::waitForOcrText(
            [&designer] { return designer.screen()->grabWindow(designer.winId()).toImage(); },
            {QStringLiteral("Eigenschaften")}, m_dir.filePath(QStringLiteral("designer.png")));
        QVERIFY2(text.contains(QStringLiteral("Eigenschaften")), qPrintable(text));
        designer.close();
        // Closing has to end design mode as well as hide the window.
        QVERIFY(!panel->DesignMode());
    }
};

VX_TEST_MAIN_X11(TestFormLayoutDesignerScreenshot)
#include "tst_FormLayoutDesignerScreenshot.moc"
