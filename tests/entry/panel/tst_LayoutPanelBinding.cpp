/*
 * Checks that data-bound controls created from a layout file read and write one document record
 * through a live data set. Before each test the tables are rebuilt with one record, and a document
 * database and data source are opened on them. Each test then writes a layout file, has the panel
 * build its controls from it in an active window, and drives them with simulated keys, clicks and
 * focus changes. Results are read from the controls, from the data set's state and fields, and in
 * some tests through a second database connection. Teardown runs from the window back to the
 * database, because the panel is given raw pointers to the objects behind it.
 */
#include "entry/panel/LayoutPanel.h"

#include "TestDocDatabase.h"
#include "archive/VxDBFields.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetTestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vxtest;

namespace {

// Must equal the section header that buildShown() writes into the layout file, since the panel is
// given this name to look up its entries.
const QString Section = QStringLiteral("FormDBEdit.PanelMainFields");

} // namespace

// The bound controls a panel builds work on the archive's document query, on
// both engines: what is typed into them and posted is in the database.
class TestLayoutPanelBinding : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_common;
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<TestDocDatabase> m_docDb;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its Qt parent, so it is never deleted directly and dangles once the
    // window is reset; cleanup() therefore clears it.
    TLayoutPanel* m_panel = nullptr;

    // Registers one column of DOCUMENT as a field in DOCFLD. Only name, caption and edit style
    // vary, and the remaining flags are the same for all test fields.
    void addField(const QString& name, const QString& caption, int editStyle) {
        m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                     "ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, "
                                     "UPDATELIST, FILEPATH, GLOBALLIST) "
                                     "VALUES (?, ?, 'T', 'T', 'F', 1, ?, 'F', '', 'F')"),
                      {name, caption, editStyle});
    }

    // Reads through a fresh connection, so an edit still pending in the data set under test does
    // not show up here. The column name is spliced into the SQL because a placeholder can only
    // stand for a value; DOCID 1 is the record init() inserts.
    QVariant stored(const QString& column) {
        return m_db->openAnother()->scalar(
            QStringLiteral("SELECT %1 FROM DOCUMENT WHERE DOCID = 1").arg(column));
    }

    // Looks a control up by its layout entry's key, which is also its object name. The result is
    // null when no direct child has that name or when it is not a T.
    template <class T> T* element(const QString& name) const {
        return m_panel->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }

    // Writes the layout, builds the panel in the given mode and shows it. Tests call it after
    // init(), whose database and data source it hands to the panel, and before any element()
    // lookup.
    void buildShown(TLayoutPanelType type) {
        const QString file = m_dir.filePath(QStringLiteral("Binding.lay"));
        QFile layout(file);
        QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
        layout.write("[FormDBEdit.PanelMainFields]\r\n"
                     "VxLayCompo_110_1=TDBEdit,110,8,8,200,21,Bezeichnung,Doc,NAME,,,0\r\n"
                     "VxLayCompo_120_1=TDBMemo,120,8,40,200,60,Bemerkung,Doc,NOTES,,,0\r\n"
                     "VxLayCompo_170_1=TDBCheckBox,170,8,110,200,17,Favorit,Doc,FAVORITE,,,0\r\n"
                     "VxLayCompo_101_1=TDBText,101,8,140,200,16,,doc,NAME,,,0\r\n"
                     "VxLayCompo_190_1=TDBDateTimePicker,190,8,160,200,21,Erstellt,Doc,"
                     "CREATEDATE,,,0\r\n"
                     "VxLayCompo_131_1=TDBComboBox,131,8,190,200,21,Projekt,Doc,PROJECT,,,0\r\n");
        // Closing flushes the buffered text to disk, so that CreateLayout() finds the complete
        // file when it reads it by name.
        layout.close();
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("FormDBEdit"));
        m_window->resize(300, 200);
        m_panel = new TLayoutPanel(m_window.get());
        m_panel->setGeometry(0, 0, 300, 200);
        m_panel->DocArchive = m_docDb.get();
        m_panel->DocDataSource = m_source.get();
        m_panel->ScreenPixelsPerInch = 100;
        m_panel->IniSection = Section;
        m_panel->LayoutPanelType = type;
        m_panel->LayoutFile = file;
        m_panel->CreateLayout();
        m_window->show();
        // Keyboard focus only takes effect in an active window. Without this wait the setFocus()
        // calls in the tests might raise no focus events, and the exit handling would not run.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::tie(m_settings, m_db) = openTestArchiveDatabase();
        useFreshCommonFolder(m_dir.path(), m_common);
    }

    // Gives each test the same starting point, so an edit posted by one test cannot reach the
    // next. Tables, field definitions and the record must exist before the document database opens
    // and selects.
    void init() {
        scriptedUi().clear();
        dropAllTables(*m_db);
        createDocumentTables(*m_db);
        addField(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"), esEdit);
        addField(QStringLiteral("NOTES"), QStringLiteral("Bemerkung"), esMemo);
        addField(QStringLiteral("FAVORITE"), QStringLiteral("Favorit"), esCheckBox);
        addField(QStringLiteral("CREATEDATE"), QStringLiteral("Erstellt"), esDate);
        addField(QStringLiteral("PROJECT"), QStringLiteral("Projekt"), esComboListOnly);
        // CREATEDATE is left out and so starts without a value; the date test types into an empty
        // field.
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, NOTES, FAVORITE, PROJECT) "
                                     "VALUES (1, 'Meier', 'alt', 'F', 'Bau')"));
        m_docDb = std::make_unique<TestDocDatabase>();
        m_docDb->SetDatabaseName(writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
        m_docDb->SelectAllDocuments();
        m_source = std::make_unique<DataSource>();
        m_source->SetDataSet(m_docDb->QueryDoc());
    }

    // The window goes first, taking the panel and its bound controls with it, then the data source
    // they use, and last the database that owns the query.
    void cleanup() {
        m_window.reset();
        m_panel = nullptr;
        m_source.reset();
        m_docDb.reset();
    }

    // The connection is kept across tests because init() uses it to rebuild the tables.
    void cleanupTestCase() { m_db.reset(); }

    // Typed into the panel's edit and memo, clicked in its check box and
    // posted: another connection reads the new record; the bound text shows it.
    void testRecordEditedInAnEditPanelReadsBack() {
        buildShown(lptEditFields);
        auto* edit = element<TDBEdit>(QStringLiteral("VxLayCompo_110_1"));
        auto* memo = element<TDBMemo>(QStringLiteral("VxLayCompo_120_1"));
        auto* check = element<TDBCheckBox>(QStringLiteral("VxLayCompo_170_1"));
        auto* text = element<TDBText>(QStringLiteral("VxLayCompo_101_1"));
        QVERIFY(edit && memo && check && text);
        QCOMPARE(edit->text(), QStringLiteral("Meier"));
        QCOMPARE(text->text(), QStringLiteral("Meier"));

        edit->setFocus();
        // Selects all the text, so the typing replaces "Meier" instead of adding to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("Neumann"));
        // Nothing here calls for edit mode explicitly: typing into the bound control has to switch
        // the data set by itself.
        QCOMPARE(m_docDb->QueryDoc()->State(), DataSetState::dsEdit);
        memo->setFocus();
        // Moves the cursor behind "alt", so that typing "er Text" gives "alter Text".
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, QStringLiteral("er Text"));
        // Clicks near the left edge, where the box is drawn, as the control is 200 wide and its
        // centre may lie beyond the caption.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
        m_docDb->QueryDoc()->Post();

        QCOMPARE(stored(QStringLiteral("NAME")).toString(), QStringLiteral("Neumann"));
        QCOMPARE(stored(QStringLiteral("NOTES")).toString(), QStringLiteral("alter Text"));
        QCOMPARE(stored(QStringLiteral("FAVORITE")).toString(), QStringLiteral("T"));
        QCOMPARE(text->text(), QStringLiteral("Neumann"));
    }

    // When the owner hears that the user left a bound control, the control's
    // edit is in the field already (the record editor reads it there).
    void testExitComesAfterTheEditIsWritten() {
        QStringList seen;
        buildShown(lptEditFields);
        m_panel->OnEditExit = [&](QObject*) {
            seen << m_docDb->QueryDoc()->FieldByName(QStringLiteral("NAME")).AsString();
        };
        // The handler captures a local list by reference, while the panel lives on until
        // cleanup(). The guard detaches it even when a failed check returns early, so a late focus
        // change cannot reach a dead variable.
        const auto unhook = qScopeGuard([this] { m_panel->OnEditExit = nullptr; });
        auto* edit = element<TDBEdit>(QStringLiteral("VxLayCompo_110_1"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("s"));
        // Moving the focus is what triggers the exit. The handler must run exactly once and
        // already find "Meier" plus the typed "s" in the field.
        element<TDBMemo>(QStringLiteral("VxLayCompo_120_1"))->setFocus();
        QCOMPARE(seen, QStringList{QStringLiteral("Meiers")});
    }

    // A date the field refuses keeps the user in the control: the message is
    // shown and neither element is left; the corrected date is written
    // before the owner hears of the exit.
    void testRefusedDateIsNoExit() {
        QList<QObject*> left;
        buildShown(lptEditFields);
        auto* date = element<TDBEdit>(QStringLiteral("VxLayCompo_190_1"));
        auto* memo = element<TDBMemo>(QStringLiteral("VxLayCompo_120_1"));
        date->setFocus();
        // Set only after the date control has the focus, so the list records no exit from
        // whichever control held it before.
        m_panel->OnEditExit = [&](QObject* sender) {
            left << sender;
            QCOMPARE(m_docDb->QueryDoc()->FieldByName(QStringLiteral("CREATEDATE")).AsDateTime(),
                     QDateTime(QDate(2026, 5, 12), QTime(0, 0)));
        };
        const auto unhook = qScopeGuard([this] { m_panel->OnEditExit = nullptr; });
        QTest::keyClicks(date, QStringLiteral("12."));
        // "12." is not a complete date, so this attempt to leave must fail: one message, focus
        // back on the date control, and no exit reported.
        memo->setFocus();
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().contains(QStringLiteral("'12.' ist kein")));
        QVERIFY(date->hasFocus());
        QVERIFY(left.isEmpty());

        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, QStringLiteral("12.05.2026"));
        memo->setFocus();
        // One entry in total: the refused attempt added none, and the corrected one added the date
        // control.
        QCOMPARE(left, QList<QObject*>{date});
    }

    // A new pick list reaches a bound combo box, which goes on showing the
    // record's value without touching the record.
    void testPickListReachesABoundComboBox() {
        buildShown(lptEditFields);
        auto* combo = element<TDBComboBox>(QStringLiteral("VxLayCompo_131_1"));
        QCOMPARE(combo->currentText(), QString()); // "Bau" is not in the empty list
        TVxDBField* field = m_docDb->DBFields()->FindField(QStringLiteral("PROJECT"));
        field->PickItems = {QStringLiteral("Bau"), QStringLiteral("Haus")};
        // Changing PickItems alone is not relied on to refresh the control; this call passes the
        // new list on. "Bau" then becomes selectable and is shown, while the data set must stay in
        // browse state.
        m_panel->UpdatePickList(*field);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Bau"));
        QCOMPARE(m_docDb->QueryDoc()->State(), DataSetState::dsBrowse);
    }

    // The same controls in a display panel take no typing: the record stays
    // unchanged and the data set browsing.
    void testDisplayPanelChangesNothing() {
        buildShown(lptShowFields);
        auto* edit = element<TDBEdit>(QStringLiteral("VxLayCompo_110_1"));
        auto* check = element<TDBCheckBox>(QStringLiteral("VxLayCompo_170_1"));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("x"));
        // The record starts with FAVORITE 'F', so a click that got through would leave the box
        // checked.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
        QCOMPARE(m_docDb->QueryDoc()->State(), DataSetState::dsBrowse);
        QCOMPARE(edit->text(), QStringLiteral("Meier"));
        QVERIFY(!check->isChecked());
        QCOMPARE(stored(QStringLiteral("NAME")).toString(), QStringLiteral("Meier"));
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after the declaration.
VX_TEST_MAIN_WIDGETS(TestLayoutPanelBinding)
#include "tst_LayoutPanelBinding.moc"
