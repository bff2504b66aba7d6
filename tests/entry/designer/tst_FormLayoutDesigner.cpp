// The layout designer on a search panel over an SQLite archive, offscreen,
// driven by QTest mouse events through its application event filter.
#include "entry/designer/FormLayoutDesigner.h"

#include "TestDocDatabase.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/settings/Configuration.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The same name stands in the text of writeLayout, as a section heading and as the key of the
// designed resolution, so all of them must change together.
const QString DesignerSection = QStringLiteral("FormMain.PanelSearchFields");

} // namespace

// Database and archive live for the whole run, while window, panel and designer are built afresh
// for a test, mostly by open(), and torn down in cleanup(). Tests then send mouse events to the
// panel's widgets or work the designer's own controls, found by object name, and read the result
// from widget geometry, the designer's state or the layout file. Messages go through the scripted
// user interface, so an answer has to be queued before the action that asks.
class TestFormLayoutDesigner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    std::shared_ptr<TConfiguration> m_config;
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, like m_outside; the pointer is valid only while that window exists.
    TLayoutPanel* m_panel = nullptr;
    QPushButton* m_outside = nullptr;
    // Must be destroyed before m_window: ShowFor makes the window its Qt parent, which would
    // otherwise delete the designer along with its other children, and this pointer would then
    // delete it a second time.
    std::unique_ptr<TFormLayoutDesigner> m_designer;
    QString m_layoutFile;

    // An element line holds the class, the tag, then left, top, width and height, so the edit has
    // tag 10 and stands at (13, 20) with size 100 x 21; many expected values below are computed
    // from these numbers. BtnChoiceLists has tag 0 and names a button that open() creates itself,
    // not one made from the file.
    void writeLayout(bool labelAutoSize = false) {
        const QByteArray text =
            "[Options]\r\nLabelAutoSize=" + QByteArray(labelAutoSize ? "1" : "0") +
            "\r\n\r\n[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n\r\n"
            "[FormMain.PanelSearchFields]\r\n"
            "VxLayCompo_1_1=TLabel,1,13,4,60,16,Bezeichnung,Doc,NAME,,,0\r\n"
            "VxLayCompo_10_1=TEdit,10,13,20,100,21,Bezeichnung,Doc,NAME,,,0\r\n"
            "BtnChoiceLists=(default),0,200,20,21,21,,,,,,0\r\n";
        QFile file(m_layoutFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Brings up the state most tests start from: a shown window whose panel is laid out from a new
    // file, with the designer already on it. The window's type matters when the designer closes,
    // because a dialog closes with it and a main window stays open.
    void open(bool labelAutoSize = false, bool inDialog = false) {
        writeLayout(labelAutoSize);
        if (inDialog)
            m_window = std::make_unique<QDialog>();
        else
            m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(QStringLiteral("FormMain"));
        m_window->resize(500, 300);
        m_panel = new TLayoutPanel(m_window.get());
        m_panel->setObjectName(QStringLiteral("PanelSearchFields"));
        m_panel->setGeometry(0, 0, 400, 200);
        m_panel->DocArchive = m_docDb.get();
        m_panel->ScreenPixelsPerInch = 96;
        m_panel->LayoutFile = m_layoutFile;
        m_panel->IniSection = DesignerSection;
        m_panel->LayoutPanelType = lptSearchFields;
        // Created by hand with the object name used in the layout file, before CreateLayout runs;
        // it stands for the form's fixed controls, which the designer refuses to delete.
        auto* fixed = new QPushButton(QStringLiteral("..."), m_panel);
        fixed->setObjectName(QStringLiteral("BtnChoiceLists"));
        m_outside = new QPushButton(QStringLiteral("Suchen"), m_window.get());
        m_outside->setObjectName(QStringLiteral("BtnSearch"));
        m_outside->setGeometry(420, 10, 60, 25);
        // Archive, file, section and resolution have to be set by now, since the elements are
        // built from them here.
        m_panel->CreateLayout();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_designer = std::make_unique<TFormLayoutDesigner>();
        m_designer->ShowFor(*m_panel);
    }
    // Looks only at the panel's direct children. Names from the layout file find elements outside
    // design mode; while designing, use editPlaceholder() for the edit.
    QWidget* element(const QString& name) const {
        return m_panel->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    }
    QWidget* designerChild(const char* name) const {
        return m_designer->findChild<QWidget*>(QLatin1String(name));
    }
    // The placeholder of the edit: design views name their elements afresh.
    QWidget* editPlaceholder() const {
        // Goes by tag and returns the first match, so take the edit before BtnInsertField adds a
        // second element with tag 10.
        for (QLineEdit* edit : m_panel->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (edit->property("Tag").toInt() == 10)
                return edit;
        return nullptr;
    }
    // Both points are in the control's own coordinates, and the place of the press decides what
    // the drag does: (50, 10) in the 100 x 21 edit is clear of the 5-pixel edge bands and moves
    // it, while (98, 10) is in the right band and sizes it.
    void drag(QWidget* control, const QPoint& from, const QPoint& by) {
        QTest::mousePress(control, Qt::LeftButton, {}, from);
        QTest::mouseMove(control, from + by);
        QTest::mouseRelease(control, Qt::LeftButton, {}, from + by);
    }
    QString fileText() const { return vxtest::fileText(m_layoutFile); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::tie(m_settings, m_db) = vxtest::openTestArchiveDatabase();
        m_config = vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        // Tables left in the test archive are dropped first, so that creating them starts from an
        // empty database.
        vxtest::dropAllTables(*m_db);
        vxtest::createDocumentTables(*m_db);
        // The field NAME, to which the label and the edit of the layout file are bound. It has to
        // be there before the archive object opens the database.
        m_db->execute("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, ALLOWEMPTY, "
                      "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, FILEPATH, GLOBALLIST) "
                      "VALUES ('NAME', 'Bezeichnung', 'T', 'T', 'F', 1, 0, 'F', '', 'F')");
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
        m_layoutFile = m_dir.filePath(QStringLiteral("layout.lay"));
    }
    void cleanupTestCase() {
        // The archive object goes before the connection, in reverse order of their creation.
        m_docDb.reset();
        m_db.reset();
    }
    // Tests compare the complete list of shown texts and the number of beeps, so nothing may be
    // left over from the test before.
    void init() { vxtest::scriptedUi().clear(); }
    void cleanup() {
        // Designer first, then its parent window; see m_designer.
        m_designer.reset();
        m_window.reset();
        m_panel = nullptr;
        // Removes the backup, so that testOkSavesWithBackup can only find one it has made itself.
        QFile::remove(m_dir.filePath(QStringLiteral("layout.~lay")));
        // Checked here, so that it holds for each test, including those that expect no message and
        // queue no answer.
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }

    void testShowing() {
        open();
        // The fixture has a designer of its own, not the one FormLayoutDesigner() returns, so its
        // own visibility is enough.
        QVERIFY(IsLayoutDesignerVisible() || m_designer->isVisible());
        QVERIFY(m_panel->DesignMode());
        QCOMPARE(m_designer->windowTitle(), QStringLiteral("Layout (layout.lay)"));
        QCOMPARE(m_designer->parentWidget(), m_window.get());
        QVERIFY(m_designer->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(m_designer->GridStep(), 4);
    }

    // Grid 8: the edit's left edge 13 dragged by 10 lands on 16.
    void testDragSnapsToTheGrid() {
        open();
        // Set before the drag, which would otherwise use the default step 4 and give 20: 13 + 10 =
        // 23, rounded down to a multiple of 4.
        qobject_cast<QComboBox*>(designerChild("ComboBoxStepToGrid"))->setCurrentText("8");
        QCOMPARE(m_designer->GridStep(), 8);
        QWidget* edit = editPlaceholder();
        QVERIFY(edit);
        QCOMPARE(edit->geometry(), QRect(13, 20, 100, 21));
        drag(edit, QPoint(50, 10), QPoint(10, 0));
        QCOMPARE(m_designer->SelectedControl(), edit);
        QCOMPARE(edit->geometry().left(), 16);
        QCOMPARE(qobject_cast<QLineEdit*>(designerChild("EditX"))->text(), QStringLiteral("16"));
    }

    // Sizing from the right edge stops at 10 pixels.
    void testSizeStopsAt10() {
        open();
        QWidget* edit = editPlaceholder();
        // The width would be 100 - 200 = -100 and is held at 10; the left edge stays because only
        // the right one is dragged.
        drag(edit, QPoint(98, 10), QPoint(-200, 0));
        QCOMPARE(edit->width(), 10);
        QCOMPARE(edit->x(), 13);
    }

    void testClickOutsideSelectsNothing() {
        open();
        // The button belongs to the same window but not to the panel. The click still reaches the
        // designer, which reports it and selects nothing.
        QTest::mouseClick(m_outside, Qt::LeftButton);
        QCOMPARE(m_designer->StatusText(), QStringLiteral("außerhalb Designbereich"));
        QCOMPARE(m_designer->SelectedControl(), nullptr);
    }

    // Each insert button inserts its type at the next click on the panel.
    void testInsertButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("className");
        // Three of the types appear as a QLabel, so the class alone does not tell them apart; the
        // tag does.
        QTest::newRow("label") << "BtnInsertLabel" << 1 << "QLabel";
        QTest::newRow("field") << "BtnInsertField" << 10 << "QLineEdit";
        QTest::newRow("text") << "BtnInsertText" << 501 << "QLabel";
        QTest::newRow("line") << "BtnInsertLine" << 520 << "TLayoutBevel";
        QTest::newRow("picture") << "BtnInsertPicture" << 550 << "QLabel";
    }
    void testInsertButtons() {
        QFETCH(QString, button);
        QFETCH(int, tag);
        QFETCH(QString, className);
        open();
        const QString picture = m_dir.filePath(QStringLiteral("bild.png"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        // Supplies the path in place of a file choice by the user. The lambda refers to a local of
        // this function, so it may only be called while the function runs.
        m_designer->OnChoosePicture = [&picture](const QString&) { return picture; };
        qobject_cast<QToolButton*>(designerChild(button.toLatin1().constData()))->click();
        QCOMPARE(m_designer->InsertMode(), tag);
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(250, 120));
        QWidget* inserted = m_designer->SelectedControl();
        QVERIFY(inserted);
        QCOMPARE(inserted->property("Tag").toInt(), tag);
        QCOMPARE(QString::fromLatin1(inserted->metaObject()->className()), className);
        // 250 is no multiple of the default step 4: a new element is placed exactly where the
        // click was, and the grid is not applied.
        QCOMPARE(inserted->pos(), QPoint(250, 120));
        // One press of an insert button is good for one element; the mode is back to 0 after the
        // click.
        QCOMPARE(m_designer->InsertMode(), 0);
    }

    // Fixed controls are refused; layout elements go.
    void testDelete() {
        open();
        QWidget* fixed = element(QStringLiteral("BtnChoiceLists"));
        QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(m_designer->SelectedControl(), fixed);
        // Queued first, because the refusal is shown, and has to be answered, within the next
        // call.
        vxtest::scriptedUi().answerNext(mrOk);
        m_designer->BtnDeleteClick();
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{"Die Komponente \"BtnChoiceLists\" wird benötigt und kann nicht "
                             "gelöscht werden."});
        QVERIFY(element(QStringLiteral("BtnChoiceLists")));
        QTest::mouseClick(editPlaceholder(), Qt::LeftButton, {}, QPoint(50, 10));
        m_designer->BtnDeleteClick();
        QCOMPARE(editPlaceholder(), nullptr);
        QCOMPARE(m_designer->SelectedControl(), nullptr);
    }

    // OK: a backup of the old file, the section with the new place, and a
    // data element left without a field is not saved.
    void testOkSavesWithBackup() {
        open();
        // Read before OK overwrites the file; the backup has to match it exactly.
        const QString before = fileText();
        // This has to come before the insertion, while the edit is still the only element with tag
        // 10.
        drag(editPlaceholder(), QPoint(50, 10), QPoint(40, 40));
        qobject_cast<QToolButton*>(designerChild("BtnInsertField"))->click();
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(250, 120));
        qobject_cast<QPushButton*>(designerChild("BtnOk"))->click();
        QVERIFY(!m_designer->isVisible());
        QVERIFY(!m_panel->DesignMode());
        QCOMPARE(vxtest::fileText(m_dir.filePath(QStringLiteral("layout.~lay"))), before);
        const QString after = fileText();
        // 13 + 40 = 53 becomes 52 on the default grid 4, and 20 + 40 = 60 stays. The height 21 is
        // kept, since a move does not round the size.
        QVERIFY2(after.contains(",52,60,100,21,"), qPrintable(after));
        QVERIFY2(!after.contains("bitte", Qt::CaseInsensitive), qPrintable(after));
        QVERIFY(m_window->isVisible()); // a main window stays open
    }

    // Cancel asks; No keeps designing, Yes rebuilds the panel from the file.
    void testCancelAsks() {
        open();
        drag(editPlaceholder(), QPoint(50, 10), QPoint(40, 40));
        vxtest::scriptedUi().answerNext(mrNo);
        qobject_cast<QPushButton*>(designerChild("BtnCancel"))->click();
        QVERIFY(m_designer->isVisible());
        vxtest::scriptedUi().answerNext(mrYes);
        qobject_cast<QPushButton*>(designerChild("BtnCancel"))->click();
        QVERIFY(!m_designer->isVisible());
        // The same question twice, once for each click on Cancel.
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList(2, QStringLiteral("Möchten Sie das Fenster schließen ohne die "
                                               "Änderungen zu speichern?")));
        // Found by its name from the file again, as the panel has left design mode and been
        // rebuilt; the geometry is the file's, not the dragged one.
        QCOMPARE(element(QStringLiteral("VxLayCompo_10_1"))->geometry(), QRect(13, 20, 100, 21));
    }

    void testClosingClosesADialogOwner() {
        open(false, true);
        // Nothing was changed, so no answer is queued for a question about saving.
        m_designer->close();
        QVERIFY(!m_window->isVisible());
    }

    // The program's one designer: visible while designing; its owner form
    // (refusing to close while the designer is designing, as the record
    // editor does) closes with it.
    void testTheProgramsDesignerClosesItsForm() {
        // Does not call open(), which would put the fixture's own designer on the panel; here the
        // shared one is needed, because IsLayoutDesignerVisible() reports on that.
        writeLayout();
        class RefusingDialog : public QDialog {
        public:
            // QDialog handles close() through reject() and done(). Returning early leaves the
            // dialog visible, so the close event is ignored and close() returns false.
            void done(int Result) override {
                if (IsLayoutDesignerVisible())
                    return;
                QDialog::done(Result);
            }
        };
        m_window = std::make_unique<RefusingDialog>();
        m_window->resize(500, 300);
        m_panel = new TLayoutPanel(m_window.get());
        m_panel->setGeometry(0, 0, 400, 200);
        m_panel->DocArchive = m_docDb.get();
        m_panel->ScreenPixelsPerInch = 96;
        m_panel->LayoutFile = m_layoutFile;
        m_panel->IniSection = DesignerSection;
        m_window->show();
        QVERIFY(!IsLayoutDesignerVisible());
        FormLayoutDesigner().ShowFor(*m_panel);
        QVERIFY(IsLayoutDesignerVisible());
        QVERIFY(!m_window->close());
        // The owner can get through its done() only once IsLayoutDesignerVisible() gives false, so
        // the designer has to count as hidden before it closes the form.
        FormLayoutDesigner().close();
        QVERIFY(!IsLayoutDesignerVisible());
        QVERIFY(!m_window->isVisible());
    }

    // The property group edits the selected element: coordinates (a bad one
    // beeps and the values come back), the data field, a free text, the
    // outline of a line; grid texts that are no number fall back to 4.
    void testProperties() {
        open();
        QWidget* edit = editPlaceholder();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(50, 10));
        auto* x = qobject_cast<QLineEdit*>(designerChild("EditX"));
        auto* width = qobject_cast<QLineEdit*>(designerChild("EditWidth"));
        x->setText("40");
        width->setText("120");
        // setText() does not emit editingFinished, so the signal is sent by hand. One signal is
        // enough for both fields: x and width are applied together.
        Q_EMIT width->editingFinished();
        QCOMPARE(edit->geometry(), QRect(40, 20, 120, 21));
        x->setText("-1");
        Q_EMIT x->editingFinished();
        QCOMPARE(x->text(), QStringLiteral("40"));
        QCOMPARE(vxtest::scriptedUi().beeps(), 1);
        auto* field = qobject_cast<QComboBox*>(designerChild("ComboBoxDBField"));
        QVERIFY(field->isEnabled());
        QCOMPARE(field->currentText(), QStringLiteral("NAME"));
        // findText() gives -1 for a missing entry, which would clear the choice and fail the next
        // comparison.
        field->setCurrentIndex(field->findText("DOCID"));
        QCOMPARE(qobject_cast<QLineEdit*>(edit)->text(), QStringLiteral("DOCID"));
        QCOMPARE(edit->property("LayoutText").toString(), QStringLiteral("DOCID"));

        qobject_cast<QToolButton*>(designerChild("BtnInsertText"))->click();
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(250, 120));
        auto* text = qobject_cast<QLineEdit*>(designerChild("EditText"));
        QVERIFY(text->isEnabled());
        QCOMPARE(text->text(), QStringLiteral("Text"));
        // Unlike the coordinates, the text reaches the label at once, without editingFinished.
        text->setText("Hinweis");
        QCOMPARE(qobject_cast<QLabel*>(m_designer->SelectedControl())->text(),
                 QStringLiteral("Hinweis"));

        qobject_cast<QToolButton*>(designerChild("BtnInsertLine"))->click();
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(250, 20));
        QWidget* line = m_designer->SelectedControl();
        qobject_cast<QComboBox*>(designerChild("ComboBoxOutline"))->setCurrentIndex(2);
        // The outline's index is added to the line's base tag: 520 + 2 = 522.
        QCOMPARE(line->property("Tag").toInt(), 522);

        vxtest::scriptedUi().answerNext(mrOk);
        qobject_cast<QComboBox*>(designerChild("ComboBoxStepToGrid"))->setCurrentText("x");
        QCOMPARE(m_designer->GridStep(), 4);
        QCOMPARE(vxtest::scriptedUi().shownTexts().last(),
                 QStringLiteral("Geben Sie bitte einen gültigen Wert für das Raster ein."));
    }

    // Auto-size labels only move: no sizing zone, no size fields.
    void testAutoSizeLabelsOnlyMove() {
        open(true);
        QLabel* label = nullptr;
        for (QLabel* candidate : m_panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (candidate->property("Tag").toInt() == 1)
                label = candidate;
        QVERIFY(label);
        const QRect before = label->geometry();
        // With y 2 the point is also in the top band, so on a label of fixed size it would take
        // the top-right corner. Here the whole label moves instead.
        drag(label, QPoint(label->width() - 2, 2), QPoint(20, 0)); // the right edge
        QCOMPARE(label->size(), before.size());
        // Integer division rounds to the default grid: a left edge of 13 gives 33 / 4 * 4 = 32.
        QCOMPARE(label->x(), (before.x() + 20) / 4 * 4);
        QVERIFY(!designerChild("EditWidth")->isEnabled());
        QVERIFY(!designerChild("EditHeight")->isEnabled());
        QVERIFY(designerChild("EditX")->isEnabled());
    }
};

VX_TEST_MAIN_WIDGETS(TestFormLayoutDesigner)
#include "tst_FormLayoutDesigner.moc"
