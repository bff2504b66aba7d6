// The layout panel's design view over the field definitions of an SQLite
// archive: placeholders of every kind with their descriptions and colours,
// fixed controls, new elements, and the way back to the normal view.
#include "entry/layout/CommaText.h"
#include "entry/layout/LayoutColors.h"
#include "entry/panel/LayoutBevel.h"
#include "entry/panel/LayoutDesignControls.h"
#include "entry/panel/LayoutPanel.h"

#include "TestDocDatabase.h"
#include "archive/VxDBField.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetTestMain.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Serves three times: as the key under [DesignedPixelsPerInch], as the section heading in the
// layout file and as the panel's IniSection. Its two halves are also the object names init() gives
// the window and the panel, so change them together.
const QString DesignSection = QStringLiteral("FormMain.PanelSearchFields");
// Lies below the current user's root key. Just one test points the panel at it, but cleanup()
// deletes it after each test.
const QString DesignSearchPath = QStringLiteral("Software\\VxTest\\Edit.Text\\Main\\DesignFields");

// Designed at 120 dpi, shown at 96: 10,20,100,25 is 8,16,80,20 on screen.
const QStringList DesignLines = {
    QStringLiteral("VxLayCompo_1_1=TLabel,1,10,20,100,25,Bezeichnung,Doc,NAME,,,0"),
    QStringLiteral("VxLayCompo_10_1=TEdit,10,10,50,100,25,Bezeichnung,Doc,NAME,,,0"),
    QStringLiteral("VxLayCompo_10_2=TEdit,10,10,80,100,25,Fehlt,Doc,FEHLT,,,0"),
    QStringLiteral("VxLayCompo_10_3=TEdit,10,10,110,100,25,Geheim,Doc,SECRET,,,0"),
    QStringLiteral("VxLayCompo_501_1=TLabel,501,150,20,100,25,Hinweis,,,,,1"),
    QStringLiteral("VxLayCompo_520_1=TBevel,520,150,50,100,25,,,,,,0"),
    QStringLiteral("VxLayCompo_540_1=TGroupBox,540,150,80,100,50,Gruppe,,,,,0"),
    QStringLiteral("BtnChoiceLists=(default),0,150,140,25,25,,,,,,0"),
};

// The result of FromText() is dereferenced unchecked, so pass a colour name it knows.
TLayoutColor designNamedColor(const char* name) {
    return *TLayoutColor::FromText(QLatin1String(name));
}

} // namespace

// The archive is built once in initTestCase() and shared by the tests, which do not change its
// field definitions. Layout file, window and panel are made anew in init(), so a test may switch
// modes, change the resolution or add elements without affecting the next one.
class TestLayoutPanelDesign : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    std::shared_ptr<TConfiguration> m_config;
    // Kept beyond the opening of m_db because the connection file for m_docDb is written from it;
    // both therefore reach the same database.
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;
    // Owns the panel and, through it, the fixed controls; the raw pointers below are valid just as
    // long as this window lives.
    std::unique_ptr<QWidget> m_window;
    TLayoutPanel* m_panel = nullptr;
    QPushButton* m_fixed = nullptr;
    QLineEdit* m_fixedEdit = nullptr; // as the full-text field of the search panel
    QString m_layoutFile;

    // Adds one DOCFLD row, the definition the archive later finds for a layout line's field.
    // VISIBLE is stored as 'T' or 'F', and the edit style is 0 for each field made here.
    void addField(const QString& name, const QString& caption, bool visible = true) {
        m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                     "ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, "
                                     "UPDATELIST, FILEPATH, GLOBALLIST) "
                                     "VALUES (?, ?, ?, 'T', 'F', 1, 0, 'F', '', 'F')"),
                      {name, caption, visible ? QStringLiteral("T") : QStringLiteral("F")});
    }
    // Truncates and rewrites the file, so each test starts from the same lines. The QFile closes
    // at the end of this scope, which puts the bytes on disk before CreateLayout() reads them.
    void writeLayout() {
        // LabelAutoSize=0 keeps labels at the size their lines give, without which the label
        // geometries could not be compared; testLabelAutoSize() also relies on starting from
        // false.
        QByteArray bytes = "[Options]\r\nLabelAutoSize=0\r\n\r\n[DesignedPixelsPerInch]\r\n" +
                           DesignSection.toLatin1() + "=120\r\n\r\n[" + DesignSection.toLatin1() +
                           "]\r\n";
        for (const QString& line : DesignLines)
            bytes += line.toLatin1() + "\r\n";
        QFile file(m_layoutFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Counts by name prefix among direct children, hidden ones included. BtnChoiceLists and
    // EditFTI lack the prefix and so stay out of the counts.
    QList<QWidget*> elements() const {
        QList<QWidget*> found;
        for (QWidget* child : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->objectName().startsWith(QLatin1String("VxLayCompo_")))
                found << child;
        return found;
    }
    // Gives null when the name is absent or the control is not a T, so asking for a QLineEdit also
    // checks the kind of control.
    template <class T = QWidget> T* element(const QString& name) const {
        return m_panel->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }
    // Reads the Base role for each kind of control, labels and group boxes too, since that is
    // where the design view is expected to put its colour.
    static QColor background(const QWidget& control) {
        return control.palette().color(QPalette::Base);
    }
    // Resolved against the panel's own palette, so the expected value follows the system colours
    // of the machine running the test.
    QColor colourOf(const char* name) const {
        return designNamedColor(name).ToQColor(m_panel->palette());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::tie(m_settings, m_db) = vxtest::openTestArchiveDatabase();
        m_config = vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        // Clears whatever the database holds, so that creating the tables and inserting the two
        // rows starts from nothing.
        vxtest::dropAllTables(*m_db);
        vxtest::createDocumentTables(*m_db);
        addField(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"));
        // SECRET is defined but not visible, while FEHLT gets no row at all. The two give the
        // design view its hidden and its missing case.
        addField(QStringLiteral("SECRET"), QStringLiteral("Geheim"), false);
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        // The rows above must be in the database before Open(), as the archive is to find these
        // field definitions.
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
        m_layoutFile = m_dir.filePath(QStringLiteral("Design.lay"));
    }
    void cleanupTestCase() {
        // The archive goes before the connection that filled its tables; the panel using it is
        // already gone through cleanup().
        m_docDb.reset();
        m_db.reset();
    }
    void init() {
        writeLayout();
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("FormMain"));
        m_panel = new TLayoutPanel(m_window.get());
        m_panel->setObjectName(QStringLiteral("PanelSearchFields"));
        m_panel->setGeometry(0, 0, 400, 300);
        m_panel->DocArchive = m_docDb.get();
        // With the file's 120 dpi this gives a factor of 96/120 = 0.8, from which the expected
        // geometries follow, such as left 150 becoming 120.
        m_panel->ScreenPixelsPerInch = 96;
        m_panel->LayoutFile = m_layoutFile;
        m_panel->IniSection = DesignSection;
        m_panel->LayoutPanelType = lptSearchFields;
        // Both fixed controls must exist before CreateLayout(), which looks up the widget a line
        // names. BtnChoiceLists has a line; EditFTI has none and is still expected to be coloured.
        m_fixed = new QPushButton(QStringLiteral("..."), m_panel);
        m_fixed->setObjectName(QStringLiteral("BtnChoiceLists"));
        m_fixedEdit = new QLineEdit(m_panel);
        m_fixedEdit->setObjectName(QStringLiteral("EditFTI"));
        m_panel->CreateLayout();
    }
    void cleanup() {
        // Deletes the panel and its controls too. The registry key is removed afterwards, so
        // nothing written while the window goes can reach the next test.
        m_window.reset();
        m_panel = nullptr;
        Registry store;
        store.setRootKey(RootKey::CurrentUser);
        store.deleteKey(DesignSearchPath);
    }

    // Every line gives its placeholder, a missing or hidden field's too.
    void testPlaceholders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("hint");
        // An empty colour means that the colours are not compared.
        QTest::addColumn<QString>("colour");
        // Common middle part of the hints for lines with a field. A hint is a run of lines parted
        // by \r, then a '|' and the description of the type with its number.
        const QString field = QStringLiteral("\rDB-Feld: Doc.");
        QTest::newRow("label of a field")
            << "VxLayCompo_1_1"
            << "QLabel"
            << "NAME" << QRect(8, 16, 80, 20)
            << "Typ: TLabel\rLinks: 8, Oben: 16\rText: Bezeichnung" + field +
                   "NAME|Textfeld mit der Bezeichnung eines Datenfeldes (Typ 1)"
            << "clAppWorkSpace";
        QTest::newRow("edit") << "VxLayCompo_10_1"
                              << "QLineEdit"
                              << "NAME" << QRect(8, 40, 80, 20)
                              << "Typ: TEdit\rLinks: 8, Oben: 40\rText: Bezeichnung" + field +
                                     "NAME|Datenbank-Eingabefeld (Typ 10)"
                              << "clAppWorkSpace";
        // Top 80 becomes 80 × 0.8 = 64. The field has no DOCFLD row, which adds the extra hint
        // line and changes the colour.
        QTest::newRow("missing field")
            << "VxLayCompo_10_2"
            << "QLineEdit"
            << "FEHLT" << QRect(8, 64, 80, 20)
            << "Typ: TEdit\rLinks: 8, Oben: 64\rText: Fehlt" + field +
                   "FEHLT\rDas Feld ist in diesem Archiv nicht vorhanden|Datenbank-Eingabefeld "
                   "(Typ 10)"
            << "clInactiveBorder";
        QTest::newRow("hidden field")
            << "VxLayCompo_10_3"
            << "QLineEdit"
            << "SECRET" << QRect(8, 88, 80, 20)
            << "Typ: TEdit\rLinks: 8, Oben: 88\rText: Geheim" + field +
                   "SECRET\rDas Feld ist verborgen (s.a. Felder definieren)|Datenbank-"
                   "Eingabefeld (Typ 10)"
            << "clInactiveBorder";
        // With no table or field in its line, the text comes from the line itself and the hint has
        // no DB-Feld part.
        QTest::newRow("free text") << "VxLayCompo_501_1"
                                   << "QLabel"
                                   << "Hinweis" << QRect(120, 16, 80, 20)
                                   << "Typ: TLabel\rLinks: 120, Oben: 16\rText: Hinweis|Einfaches "
                                      "Textfeld (Typ 501)"
                                   << "clAppWorkSpace";
        QTest::newRow("bevel") << "VxLayCompo_520_1"
                               << "TLayoutBevel" << QString() << QRect(120, 40, 80, 20)
                               << "Typ: TBevel\rLinks: 120, Oben: 40\rText: |Linie (Typ 520)"
                               << QString();
        QTest::newRow("group box") << "VxLayCompo_540_1"
                                   << "QGroupBox"
                                   << "Gruppe" << QRect(120, 64, 80, 40)
                                   << "Typ: TGroupBox\rLinks: 120, Oben: 64\rText: "
                                      "Gruppe|Gruppen-Box (Typ 540)"
                                   << "clAppWorkSpace";
    }
    void testPlaceholders() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QFETCH(QString, hint);
        QFETCH(QString, colour);
        m_panel->SetDesignMode(true);
        QVERIFY(m_panel->DesignMode());
        QWidget* control = element(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // The bevel matches none of these casts, so its text column is not compared.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->text(), text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(group->title(), text);
        }
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->property("Hint").toString(), hint);
        // isHidden() is used because the window is never shown: isVisible() would be false for
        // each control here.
        QVERIFY(!control->isHidden()); // a hidden field's placeholder shows
        if (!colour.isEmpty()) {
            QCOMPARE(background(*control), colourOf(colour.toLatin1().constData()));
            QCOMPARE(control->palette().color(QPalette::Text), colourOf("clHighlightText"));
        }
        QVERIFY(m_panel->DesignElement(name));
    }

    // The fixed control is positioned, listed and coloured, never replaced;
    // entering twice builds once; leaving builds the normal view again.
    void testEnteringAndLeaving() {
        const int normalCount = int(elements().size());
        // Eight lines, less the fixed button and the one for FEHLT, leave six; the design view
        // adds the placeholder for FEHLT and has seven.
        QCOMPARE(normalCount, 6); // no control for FEHLT; SECRET's is hidden
        m_panel->SetDesignMode(true);
        const QList<QWidget*> placeholders = elements();
        QCOMPARE(placeholders.size(), 7);
        m_panel->SetDesignMode(true);
        // Compares pointers, so equal lists prove that the second call kept the same widgets
        // instead of building equal ones.
        QCOMPARE(elements(), placeholders);
        QCOMPARE(m_fixed->geometry(), QRect(120, 112, 20, 20));
        QVERIFY(m_panel->DesignElement(QStringLiteral("BtnChoiceLists")));
        // A button keeps its colours (only labels, edits, lookups, check boxes
        // and group boxes take them).
        const QColor buttonColour = m_fixed->palette().color(QPalette::Button);
        QVERIFY(buttonColour != colourOf("clAppWorkSpace"));
        // An edit takes the design colours, and gives them back on leaving.
        QCOMPARE(m_fixedEdit->palette().color(QPalette::Base), colourOf("clAppWorkSpace"));

        m_panel->SetDesignMode(false);
        QVERIFY(!m_panel->DesignMode());
        QCOMPARE(int(elements().size()), normalCount);
        QVERIFY(!element<QLineEdit>(QStringLiteral("VxLayCompo_10_1"))->isReadOnly());
        QVERIFY(!m_panel->DesignElement(QStringLiteral("VxLayCompo_10_1")));
        QCOMPARE(m_fixed->palette().color(QPalette::Button), buttonColour);
        // The panel's palette is the measure for an edit without colours of its own.
        QCOMPARE(m_fixedEdit->palette().color(QPalette::Base),
                 m_panel->palette().color(QPalette::Base));
        QCOMPARE(m_fixedEdit->palette().color(QPalette::Text),
                 m_panel->palette().color(QPalette::Text));
        QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("BtnChoiceLists")), m_fixed);
    }

    // The search values typed before designing come back after it; the
    // placeholders' texts are not stored.
    void testSearchValuesSurviveTheDesignView() {
        // init() built the layout without a registry path, so it is taken down and built again
        // with the path set.
        m_panel->DestroyLayout();
        m_panel->SetRegistryPath(DesignSearchPath);
        m_panel->CreateLayout();
        element<QLineEdit>(QStringLiteral("VxLayCompo_10_1"))->setText(QStringLiteral("Meier"));
        m_panel->SetDesignMode(true);
        m_panel->SetDesignMode(false);
        // The control is looked up again because the earlier one was replaced on entering the
        // design view. A stored placeholder text would show here as "NAME".
        QCOMPARE(element<QLineEdit>(QStringLiteral("VxLayCompo_10_1"))->text(),
                 QStringLiteral("Meier"));
    }

    void testNewElementHeight_data() {
        QTest::addColumn<int>("typeNo");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("height");
        // The label rows fit 0.15 × dpi and the rows for type 10 fit 0.2 × dpi: 120 gives 18 and
        // 24.
        QTest::newRow("label at 120") << 1 << 120 << 18;
        QTest::newRow("edit at 120") << 10 << 120 << 24;
        // Types 520, 540 and 550 expect 150 whatever the resolution.
        QTest::newRow("bevel") << 520 << 120 << 150;
        QTest::newRow("picture") << 550 << 96 << 150;
        QTest::newRow("group box") << 540 << 96 << 150;
        QTest::newRow("13.5 to even 14") << 501 << 90 << 14;
        // 110 × 0.15 = 16.5 must give 16. This row tells rounding to even from rounding up; 13.5
        // gives 14 either way.
        QTest::newRow("16.5 to even 16") << 101 << 110 << 16;
        QTest::newRow("19.2") << 10 << 96 << 19;
        QTest::newRow("19.6") << 10 << 98 << 20;
        QTest::newRow("22.5 to even 22") << 110 << 112 << 22;
    }
    void testNewElementHeight() {
        QFETCH(int, typeNo);
        QFETCH(int, dpi);
        QFETCH(int, height);
        QCOMPARE(LayoutDesignControlBuilder::NewElementHeight(typeNo, dpi), height);
    }

    // A new element at a clicked point, at 120 dpi over a file designed at
    // 120: design units equal pixels; the placeholder field is not missing.
    void testNewLayCompo() {
        // Here the file is designed at 100 dpi: 13 × 100/120 = 10.8 gives 11 and 20 × 100/120 =
        // 16.7 gives 17. Only the position is converted; width 150 and height 24 stand as they
        // are.
        QCOMPARE(
            LayoutDesignControlBuilder::NewElementLine(10, 13, 20, QString(), "TEdit", 120, 100),
            JoinLayoutValues({"TEdit", "10", "11", "17", "150", "24", "", "",
                              QString::fromUtf8(kDesignFieldPlaceholder)}));
        // The resolution has to change before SetDesignMode() builds the placeholders, or they
        // would be laid out for 96 dpi.
        m_panel->DestroyLayout();
        m_panel->ScreenPixelsPerInch = 120;
        m_panel->SetDesignMode(true);
        QWidget* control = m_panel->NewLayCompo(10, 13, 20, QString(), QStringLiteral("TEdit"));
        QVERIFY(control);
        QCOMPARE(control->property("Tag").toInt(), 10);
        // The file already uses 10_1 to 10_3, so the new element takes the next number; 10_2
        // counts although its field is missing.
        QCOMPARE(control->objectName(), QStringLiteral("VxLayCompo_10_4"));
        QCOMPARE(control->geometry(), QRect(13, 20, 150, 24));
        QVERIFY(!m_panel->DesignElement(control->objectName()));
        QVERIFY(!control->property("Hint").toString().contains("nicht vorhanden"));
        QCOMPARE(background(*control), colourOf("clInactiveBorder"));
        QWidget* label = m_panel->NewLayCompo(501, 40, 40, QStringLiteral("Text"), "TLabel");
        QCOMPARE(label->geometry().height(), 18);
        QCOMPARE(qobject_cast<QLabel*>(label)->text(), QStringLiteral("Text"));
    }

    // Auto-size labels change only in the design view.
    void testLabelAutoSize() {
        // In the normal view the call has no effect, and the value stays at the file's 0.
        m_panel->SetLabelAutoSize(true);
        QVERIFY(!m_panel->LabelAutoSize());
        m_panel->SetDesignMode(true);
        auto* label = element<QLabel>(QStringLiteral("VxLayCompo_501_1"));
        // The longer text is set first, so the label is still 80 wide when auto-size is switched
        // on and the width check shows that existing labels are refitted.
        label->setText(QStringLiteral("Ein viel längerer Hinweistext"));
        m_panel->SetLabelAutoSize(true);
        QVERIFY(m_panel->LabelAutoSize());
        QCOMPARE(label->width(), label->sizeHint().width());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not a header.
VX_TEST_MAIN_WIDGETS(TestLayoutPanelDesign)
#include "tst_LayoutPanelDesign.moc"
