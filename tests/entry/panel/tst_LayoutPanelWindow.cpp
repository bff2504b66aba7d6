// Layout panels sharing one window, as the record editor's three panels do:
// what a panel's section names is looked up among the window's widgets.

#include "entry/panel/LayoutPanel.h"

#include "TestDocDatabase.h"
#include "archive/VxDBField.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString Element = QStringLiteral("VxLayCompo_1_1");

// Both sections name an element "VxLayCompo_1_1" (a file edited by hand);
// the second also places the window's fixed button.
const QByteArray Layout = "[DesignedPixelsPerInch]\r\n"
                          "FormDBEdit.PanelMainFields=96\r\nFormDBEdit.TabShOther=96\r\n\r\n"
                          "[FormDBEdit.PanelMainFields]\r\n"
                          "VxLayCompo_1_1=TLabel,1,8,8,100,16,x,Doc,NAME,,,0\r\n"
                          "\r\n[FormDBEdit.TabShOther]\r\n"
                          "VxLayCompo_1_1=TLabel,1,50,60,120,16,x,Doc,NAME,,,0\r\n"
                          "BtnChoiceLists=(default),0,200,10,21,21,,,,,,0\r\n";

} // namespace

class TestLayoutPanelWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;

    TLayoutPanel* addPanel(QWidget& form, const QString& section) {
        auto* panel = new TLayoutPanel(&form);
        panel->setObjectName(section.section(u'.', 1));
        panel->DocArchive = m_docDb.get();
        panel->IniSection = section;
        panel->LayoutFile = m_dir.filePath(QStringLiteral("Layout.lay"));
        panel->ScreenPixelsPerInch = 96;
        return panel;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        ConnectionSettings settings = vxtest::newSQLiteSettings();
        m_db = DbConnection::open(settings);
        settings.createIfMissing = false;
        vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        vxtest::createDocumentTables(*m_db);
        m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                     "ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, "
                                     "UPDATELIST, FILEPATH, GLOBALLIST) "
                                     "VALUES ('NAME', 'Bezeichnung', 'T', 'T', 'T', 1, ?, "
                                     "'F', '', 'F')"),
                      {int(esEdit)});
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(settings, m_dir.path()));
        m_docDb->Open();
        QVERIFY(vxtest::writeFile(m_dir.filePath(QStringLiteral("Layout.lay")), Layout));
    }

    void cleanupTestCase() {
        m_docDb.reset();
        m_db.reset();
    }

    // Another panel's element is no fixed widget: a key naming it builds the
    // panel's own element and leaves the other where its line put it. The
    // window's fixed button is placed, and stays when the layout goes.
    void testElementsOfAnotherPanelAreNotFixedWidgets() {
        QWidget form;
        TLayoutPanel* main = addPanel(form, QStringLiteral("FormDBEdit.PanelMainFields"));
        TLayoutPanel* other = addPanel(form, QStringLiteral("FormDBEdit.TabShOther"));
        auto* button = new QPushButton(&form);
        button->setObjectName(QStringLiteral("BtnChoiceLists"));

        main->CreateLayout();
        other->CreateLayout();

        auto* mainLabel = main->findChild<QWidget*>(Element, Qt::FindDirectChildrenOnly);
        auto* otherLabel = other->findChild<QWidget*>(Element, Qt::FindDirectChildrenOnly);
        QVERIFY(mainLabel);
        QVERIFY(otherLabel);
        QCOMPARE(mainLabel->geometry(), QRect(8, 8, 100, 16));
        QCOMPARE(otherLabel->geometry(), QRect(50, 60, 120, 16));
        QCOMPARE(button->geometry(), QRect(200, 10, 21, 21));

        other->DestroyLayout();
        QVERIFY(!other->findChild<QWidget*>(Element, Qt::FindDirectChildrenOnly));
        QCOMPARE(main->findChild<QWidget*>(Element, Qt::FindDirectChildrenOnly), mainLabel);
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("BtnChoiceLists")), button);
    }
};

VX_TEST_MAIN_WIDGETS(TestLayoutPanelWindow)
#include "tst_LayoutPanelWindow.moc"
