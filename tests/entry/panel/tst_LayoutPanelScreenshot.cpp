// The main window's search panel as a user sees it: a fixture layout built on
// a layout panel over an SQLite archive, shown on a private X server, read
// back from a screenshot of the panel by OCR.

#include "entry/panel/LayoutPanel.h"

#include "TestDocDatabase.h"
#include "archive/VxDBField.h"
#include "platform/core/Registry.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"
#include "tests/support/WindowText.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString Section = QStringLiteral("FormMain.PanelSearchFields");
const QString SearchKey = QStringLiteral("Software\\Test\\Edit.Text\\Main\\SearchFields");
// The remembered search text: a word nothing else on the panel shows.
const QString StoredName = QStringLiteral("Offerte");

// The captions of the two labels come from the archive's field definitions,
// not from their lines ("alt"); the free text from its own line. The labels
// size themselves to their text; the big font is for the OCR.
const QByteArray Layout = "[Options]\r\nLabelAutoSize=1\r\n\r\n"
                          "[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n\r\n"
                          "[FormMain.PanelSearchFields]\r\n"
                          "Color=clWindow\r\n"
                          "VxLayCompo_501_1=TLabel,501,20,10,400,40,Suchbegriffe,,,,,0\r\n"
                          "VxLayCompo_1_1=TLabel,1,20,80,200,40,alt,Doc,NAME,,,1\r\n"
                          "VxLayCompo_10_1=TEdit,10,300,74,320,50,alt,Doc,NAME,,,0\r\n"
                          "VxLayCompo_1_2=TLabel,1,20,160,200,40,alt,Doc,PROJECT,,,1\r\n"
                          "VxLayCompo_50_1=TTreeComboBox,50,300,154,320,50,alt,Doc,PROJECT,,,0\r\n";

} // namespace

class TestLayoutPanelScreenshot : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;

    void addField(const QString& name, const QString& caption, int editStyle) {
        m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                     "ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, "
                                     "UPDATELIST, FILEPATH, GLOBALLIST) "
                                     "VALUES (?, ?, 'T', 'T', 'T', 1, ?, 'F', '', 'F')"),
                      {name, caption, editStyle});
    }

private Q_SLOTS:
    void initTestCase() {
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
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));

        QVERIFY(m_dir.isValid());
        m_settings = vxtest::newSQLiteSettings();
        m_db = DbConnection::open(m_settings);
        m_settings.createIfMissing = false;
        vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        vxtest::createDocumentTables(*m_db);
        addField(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"), esEdit);
        addField(QStringLiteral("PROJECT"), QStringLiteral("Projekt"), esTreeCombo);
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
    }

    void cleanupTestCase() {
        m_docDb.reset();
        m_db.reset();
    }

    // The two captions and the free text are on the screen, and the search
    // text remembered from the last run is back in its edit.
    void testSearchPanelShowsCaptionsFreeTextAndStoredValue() {
        const QString layoutFile = m_dir.filePath(QStringLiteral("Layout.lay"));
        QVERIFY(vxtest::writeFile(layoutFile, Layout));
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKey(SearchKey, true));
        registry.writeString(QStringLiteral("NAME"), StoredName);

        QWidget form;
        form.setObjectName(QStringLiteral("FormMain"));
        QFont font = form.font();
        font.setPixelSize(28);
        form.setFont(font);
        form.setGeometry(40, 40, 700, 260);
        auto* panel = new TLayoutPanel(&form);
        panel->setObjectName(QStringLiteral("PanelSearchFields"));
        panel->setGeometry(0, 0, 700, 260);
        panel->DocArchive = m_docDb.get();
        panel->IniSection = Section;
        panel->LayoutPanelType = lptSearchFields;
        panel->LayoutFile = layoutFile;
        panel->ScreenPixelsPerInch = 96;
        panel->SetRegistryPath(SearchKey);
        panel->CreateLayout();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const QStringList words{QStringLiteral("Bezeichnung"), QStringLiteral("Projekt"),
                                QStringLiteral("Suchbegriffe"), StoredName};
        const auto grab = [panel] {
            const QPoint corner = panel->mapTo(panel->window(), QPoint(0, 0));
            return panel->screen()
                ->grabWindow(panel->window()->winId(), corner.x(), corner.y(), panel->width(),
                             panel->height())
                .toImage();
        };
        const QString text =
            vxtest::waitForOcrText(grab, words, m_dir.filePath(QStringLiteral("panel.png")));
        for (const QString& word : words)
            QVERIFY2(text.contains(word),
                     qPrintable(word + QStringLiteral(" not read in: ") + text));
        panel->DestroyLayout();
    }
};

VX_TEST_MAIN_X11(TestLayoutPanelScreenshot)
#include "tst_LayoutPanelScreenshot.moc"
