/*
 * Drives the data-bound controls with simulated keys, clicks and focus changes against a real
 * database and checks three places: what the control shows, what the data set holds and what a
 * second connection reads. Before each test, two small tables are rebuilt and opened as data sets,
 * each behind its own data source. A test binds controls to a source, and input then travels from
 * the control through its source into the data set, and on to the database with a post. Changes
 * made in the data set travel the other way, back to the controls. Tests that depend on focus
 * place the control in a real window, while the others use controls on the stack.
 */
#include "foundation/databinding/DataSource.h"
#include "foundation/databinding/FieldText.h"
#include "foundation/dbcontrols/DBControls.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetTestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vxtest;

namespace {

// The column types matter to the tests: CREATEDATE has to hold a time of day, PICTURE binary data,
// and FAVORITE a single letter that the check box maps to its state.
const char* const kCreateDoc =
    "CREATE TABLE DOC (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), NOTES TEXT, "
    "CATEGORY VARCHAR(40), FAVORITE VARCHAR(1), STATE VARCHAR(1), CREATEDATE DATETIME, "
    "PICTURE LONGBLOB)";

// Selects the control to build in the data-driven test. The values travel through the int column
// "kind", so the enum needs no registration with Qt's meta-type system.
enum ControlKind { kEdit, kMemo, kEditableCombo, kListCombo, kLookup, kCheckBox };

// The stored value as text, the same on both engines.
QString storedText(const QVariant& value) {
    // QVariant's own conversion would give the ISO form with a T and milliseconds, such as
    // 2026-12-24T08:15:00.000. The fixed pattern gives 2026-12-24 08:15:00, which is what the
    // expected values use.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

// Encodes the image in memory. A null image cannot be saved and gives an empty array.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestDBControls : public QObject {
    Q_OBJECT

private:
    // Shared with both data sets, and also the origin of the second connection used for checking.
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<VxDataSet> m_doc;
    std::unique_ptr<VxDataSet> m_catList;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DataSource> m_listSource;
    // Owns the controls handed to showInWindow. It stays null in tests that keep their controls on
    // the stack.
    std::unique_ptr<QWidget> m_window;

    // What another connection reads of record id.
    QVariant stored(const QString& column, int id) {
        // A separate connection does not see values that are merely pending in m_doc, so a match
        // shows that the post reached the database.
        auto other = m_db->openAnother();
        // A placeholder can stand for a value but not for a column name, so the name is inserted
        // into the text and the id is bound.
        return other->scalar(QStringLiteral("SELECT %1 FROM DOC WHERE ID = ?").arg(column), {id});
    }

    // A shown, active window with the control and a second edit to move the focus to.
    QLineEdit* showInWindow(QWidget* control) {
        // The window takes ownership of the control, so callers must pass one made with new. A
        // stack object would be deleted twice.
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        control->setParent(m_window.get());
        layout->addWidget(control);
        auto* other = new QLineEdit(m_window.get());
        layout->addWidget(other);
        m_window->show();
        // A widget has focus only while its window is active, so activation comes before setFocus.
        // Without it, no focus-out would reach the control when the test moves on to the other
        // edit.
        QApplication::setActiveWindow(m_window.get());
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("window not active");
        control->setFocus();
        return other;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and also before each data row, so no row sees
    // the changes of the one before.
    void init() {
        // Texts shown in an earlier test would otherwise be counted by testRefusedDateAbortsPost,
        // which expects exactly one.
        scriptedUi().clear();
        m_db = DbConnection::open(testDatabaseSettings());
        // Clears whatever an earlier run left behind, so that CREATE TABLE does not meet an
        // existing table.
        dropAllTables(*m_db);
        m_db->execute(QString::fromLatin1(kCreateDoc));
        // Record 1 is dated at midnight and record 2 at 14:30, which covers both forms of date
        // text. PICTURE stays NULL until testImage fills it.
        m_db->execute(QStringLiteral(
            "INSERT INTO DOC (ID, NAME, NOTES, CATEGORY, FAVORITE, STATE, CREATEDATE) VALUES "
            "(1, 'Meier', 'alt', 'Angebot', 'F', 'A', '2026-03-01 00:00:00'), "
            "(2, 'Schulz', 'zwei', 'Rechnung', 'T', 'B', '2026-03-01 14:30:00')"));
        m_db->execute(QStringLiteral("CREATE TABLE CATLIST (CATNAME VARCHAR(40) NOT NULL "
                                     "PRIMARY KEY)"));
        m_db->execute(QStringLiteral("INSERT INTO CATLIST (CATNAME) VALUES ('Angebot'), "
                                     "('Rechnung'), ('Zeichnung')"));
        m_doc = std::make_unique<VxDataSet>(m_db);
        // The order makes record 1 current after Open and record 2 the target of Next, and the
        // tests rely on both.
        m_doc->SetSQL(QStringLiteral("SELECT * FROM DOC ORDER BY ID"));
        m_doc->Open();
        m_catList = std::make_unique<VxDataSet>(m_db);
        // Sorted by name, Rechnung follows Angebot, so one press of the Down key in the lookup
        // leads to Rechnung.
        m_catList->SetSQL(QStringLiteral("SELECT * FROM CATLIST ORDER BY CATNAME"));
        m_catList->Open();
        m_source = std::make_unique<DataSource>();
        m_source->SetDataSet(m_doc.get());
        m_listSource = std::make_unique<DataSource>();
        m_listSource->SetDataSet(m_catList.get());
    }

    void cleanup() {
        // The order runs from user to used: controls, then sources, then data sets, then the
        // connection. It also runs when a check has failed and left the test early, so window
        // controls are released here and not in the tests.
        m_window.reset();
        m_source.reset();
        m_listSource.reset();
        m_doc.reset();
        m_catList.reset();
        m_db.reset();
    }

    // Each control, changed by the user while the data set browses, puts it
    // into edit state; the post writes the change to the database.
    void testEditedRecordReadsBack_data() {
        // Each row below must stream its values in the order of these columns and with matching
        // types; the int casts serve that.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");  // the field's text on the control before
        QTest::addColumn<QString>("typed");  // keys; empty: the Down key or a click
        QTest::addColumn<QString>("stored"); // as another connection reads it
        QTest::newRow("edit") << int(kEdit) << "NAME"
                              << "Meier"
                              << "Neumann"
                              << "Neumann";
        // The midnight date is shown without a time. The typed text has no seconds, and they are
        // stored as 00.
        QTest::newRow("edit, date") << int(kEdit) << "CREATEDATE"
                                    << "01.03.2026"
                                    << "24.12.2026 08:15"
                                    << "2026-12-24 08:15:00";
        QTest::newRow("memo") << int(kMemo) << "NOTES"
                              << "alt"
                              << "Zeile"
                              << "Zeile";
        QTest::newRow("combo, editable") << int(kEditableCombo) << "CATEGORY"
                                         << "Angebot"
                                         << "Sonstiges"
                                         << "Sonstiges";
        // Nothing is typed: the Down key moves from Angebot to the next item, Rechnung.
        QTest::newRow("combo, list") << int(kListCombo) << "CATEGORY"
                                     << "Angebot"
                                     << ""
                                     << "Rechnung";
        QTest::newRow("lookup") << int(kLookup) << "CATEGORY"
                                << "Angebot"
                                << ""
                                << "Rechnung";
        QTest::newRow("check box") << int(kCheckBox) << "FAVORITE"
                                   << "F"
                                   << ""
                                   << "T";
    }

    void testEditedRecordReadsBack() {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Both pointers refer to the same object: control receives focus and input, while binding
        // sets field and source. The lambda is needed because the controls have no common way to
        // read their text.
        QWidget* control = nullptr;
        TDBBinding* binding = nullptr;
        std::function<QString()> text;
        switch (kind) {
        case kEdit: {
            auto* edit = new TDBEdit;
            control = edit, binding = edit;
            text = [edit] { return edit->text(); };
            break;
        }
        case kMemo: {
            auto* memo = new TDBMemo;
            control = memo, binding = memo;
            text = [memo] { return memo->toPlainText(); };
            break;
        }
        case kEditableCombo:
        case kListCombo: {
            auto* combo = new TDBComboBox;
            combo->addItems({"Angebot", "Rechnung", "Zeichnung"});
            // This is the sole difference between the two combo rows: an editable combo takes
            // Sonstiges, which is not among its items.
            combo->SetEditable(kind == kEditableCombo);
            control = combo, binding = combo;
            text = [combo] { return combo->currentText(); };
            break;
        }
        case kLookup: {
            auto* lookup = new TDBLookupComboBox;
            // The choices come from the CATNAME column of the second data set, while the chosen
            // value goes to the field bound further down.
            lookup->SetListSource(m_listSource.get(), QStringLiteral("CATNAME"));
            control = lookup, binding = lookup;
            text = [lookup] { return lookup->currentText(); };
            break;
        }
        case kCheckBox: {
            auto* box = new TDBCheckBox;
            control = box, binding = box;
            // A check box has no text to compare, so its state is turned into the letter the field
            // stores.
            text = [box] { return QString::fromLatin1(box->isChecked() ? "T" : "F"); };
            break;
        }
        }
        // Here the field is named before the source is set, while the other tests do it the other
        // way round. Binding has to work in both orders.
        binding->SetDataField(field);
        binding->SetDataSource(m_source.get());
        showInWindow(control);
        QCOMPARE(text(), shown);
        QVERIFY(control->isEnabled());

        if (kind == kEdit || kind == kMemo) {
            // Selecting everything first makes the typed text replace the old value instead of
            // being added to it.
            QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(control, typed);
        } else if (kind == kEditableCombo) {
            // The keys go to the combo itself, not to its inner line edit.
            QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(control, typed);
        } else if (kind == kCheckBox) {
            // The click lands near the left edge, where the indicator is. The layout may stretch
            // the box, and its centre could then lie outside the part that reacts to clicks.
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, control->height() / 2));
        } else {
            QTest::keyClick(control, Qt::Key_Down);
            QCOMPARE(m_catList->RecNo(), 1); // the lookup list's cursor stays
        }
        // Edit is not called anywhere in this test, so the input alone must have changed the
        // state.
        QCOMPARE(m_doc->State(), DataSetState::dsEdit);
        // The focus is still in the control, so the post itself has to collect text that is not
        // yet written.
        m_doc->Post();
        // The fetched variable stored hides the method of the same name, hence this->.
        QCOMPARE(storedText(this->stored(field, 1)), stored);
        QCOMPARE(m_doc->State(), DataSetState::dsBrowse);
    }

    // Leaving the control writes its edit into the field, before any post.
    void testLeavingTheControlWritesTheField() {
        auto* edit = new TDBEdit;
        edit->SetDataSource(m_source.get());
        edit->SetDataField(QStringLiteral("NAME"));
        QLineEdit* other = showInWindow(edit);
        // Puts the cursor behind Meier, so that the typed s gives Meiers.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("s"));
        // Typing changes the control but not yet the field.
        QCOMPARE(m_doc->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Meier"));
        QWidget box; // a message box of another window is no exit
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(m_doc->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Meier"));
        // Reactivating the window returns the focus to the edit. The check below makes sure of it,
        // since the next step has to be a real exit.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(edit->hasFocus());
        other->setFocus();
        QCOMPARE(m_doc->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Meiers"));
        // Once written, the text no longer counts as pending, so a later post has nothing to fetch
        // from this control.
        QVERIFY(!edit->DataLink().IsModified());
    }

    // Another field's change keeps the text the user has not written yet; the
    // control's own field changing shows the new value; a move posts the edit.
    void testUnwrittenEditSurvivesOtherFieldChange() {
        // These controls are never shown. QTest delivers keys directly to the widget, so no window
        // or focus is needed, and no focus change can write the text early.
        TDBEdit edit;
        edit.SetDataSource(m_source.get());
        edit.SetDataField(QStringLiteral("NAME"));
        TDBText category;
        category.SetDataSource(m_source.get());
        category.SetDataField(QStringLiteral("CATEGORY"));
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, QStringLiteral("x"));
        // No Edit call is needed here, because typing the x has already put the data set into edit
        // state.
        m_doc->FieldByName(QStringLiteral("CATEGORY")).SetAsString(QStringLiteral("Zeichnung"));
        QCOMPARE(edit.text(), QStringLiteral("Meierx"));
        QCOMPARE(category.text(), QStringLiteral("Zeichnung"));
        QVERIFY(edit.DataLink().IsModified());

        m_doc->Next(); // posts: the pending text is written first
        QCOMPARE(stored(QStringLiteral("NAME"), 1).toString(), QStringLiteral("Meierx"));
        QCOMPARE(stored(QStringLiteral("CATEGORY"), 1).toString(), QStringLiteral("Zeichnung"));
        QCOMPARE(edit.text(), QStringLiteral("Schulz"));

        // Starts a new unwritten edit, now on record 2. Setting NAME itself then discards the
        // typed y, unlike the change to CATEGORY before.
        QTest::keyClicks(&edit, QStringLiteral("y"));
        m_doc->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Lehmann"));
        QCOMPARE(edit.text(), QStringLiteral("Lehmann"));
        QVERIFY(!edit.DataLink().IsModified());
        // Cancel restores the record's stored value, and the control has to follow although its
        // text was set by code.
        m_doc->Cancel();
        QCOMPARE(edit.text(), QStringLiteral("Schulz"));
    }

    // A bound text with AutoSize takes the size of each value it shows;
    // without it the size stays as placed.
    void testBoundTextSizesItselfToItsValue() {
        TDBText sized;
        // The deliberately small start size makes the size checks depend on the control resizing
        // itself, and gives the unsized twin a value to keep.
        sized.setGeometry(0, 0, 5, 5);
        sized.SetAutoSize(true);
        sized.SetDataSource(m_source.get());
        sized.SetDataField(QStringLiteral("NAME"));
        TDBText fixed;
        fixed.setGeometry(0, 0, 5, 5);
        fixed.SetDataSource(m_source.get());
        fixed.SetDataField(QStringLiteral("NAME"));
        QCOMPARE(sized.size(), sized.sizeHint());
        const int shortWidth = sized.width();
        m_doc->Edit();
        // A longer name has to widen the control right away, while the record is still being
        // edited.
        m_doc->FieldByName(QStringLiteral("NAME"))
            .SetAsString(QStringLiteral("Meier-Lüdenscheidt"));
        QVERIFY(sized.width() > shortWidth);
        QCOMPARE(sized.size(), sized.sizeHint());
        QCOMPARE(fixed.size(), QSize(5, 5));
        m_doc->Cancel();
    }

    // A text the date field refuses stops the post with the data layer's
    // message, leaves the record in edit state and puts the focus back.
    void testRefusedDateAbortsPost() {
        auto* edit = new TDBEdit;
        edit->SetDataSource(m_source.get());
        edit->SetDataField(QStringLiteral("CREATEDATE"));
        QLineEdit* other = showInWindow(edit);
        other->setFocus(); // the user typed, then went on without leaving (a shortcut posts)
        // The keys are sent directly to the edit although the other widget has the focus, so the
        // text becomes pending without a later focus-out to write it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("12."));
        QVERIFY(!edit->hasFocus());
        try {
            // The post asks the edit for its text, and the field's refusal comes out as an
            // exception. If none came, QFAIL would end the test.
            m_doc->Post();
            QFAIL("the post went through");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("'12.' ist kein gültiges Datum und Uhrzeit."));
        }
        QCOMPARE(m_doc->State(), DataSetState::dsEdit);
        QVERIFY(edit->hasFocus());
        // The refused post must not have changed the stored date.
        QCOMPARE(storedText(stored(QStringLiteral("CREATEDATE"), 1)),
                 QStringLiteral("2026-03-01 00:00:00"));

        // Leaving the control shows the message and comes back.
        other->setFocus();
        // On leaving, the error is shown to the user instead of thrown. A count of one also means
        // that the failed post above showed nothing and reported by exception alone.
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().contains(QStringLiteral("'12.' ist kein")));
        QVERIFY(edit->hasFocus());

        // Replaces the refused text. The new one has no time, so midnight is stored.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("12.05.2026"));
        m_doc->Post();
        QCOMPARE(storedText(stored(QStringLiteral("CREATEDATE"), 1)),
                 QStringLiteral("2026-05-12 00:00:00"));
    }

    // A field made read-only when the record is edited (the archive's locked
    // state), a read-only field and a source without data set: no change.
    void testReadOnlyControls() {
        // The handler runs on the way into edit state, so the field is still writable when the key
        // arrives and locked before the key can take effect.
        m_doc->BeforeEdit = [](VxDataSet& set) {
            set.FieldByName(QStringLiteral("STATE")).SetReadOnly(true);
        };
        TDBEdit state;
        state.SetDataSource(m_source.get());
        state.SetDataField(QStringLiteral("STATE"));
        TDBEdit name;
        name.SetDataSource(m_source.get());
        name.SetDataField(QStringLiteral("NAME"));
        // Nothing has started an edit yet, so the handler has not run.
        QVERIFY(!state.isReadOnly());
        QTest::keyClick(&state, Qt::Key_Return); // changes nothing: no edit state
        QCOMPARE(m_doc->State(), DataSetState::dsBrowse);
        // The key requests edit state, the handler locks STATE, and the control has to notice this
        // before it inserts the letter. The Z is dropped, yet the data set stays in edit state.
        QTest::keyClicks(&state, QStringLiteral("Z"));
        QCOMPARE(state.text(), QStringLiteral("A")); // the key went nowhere
        QVERIFY(state.isReadOnly());
        QCOMPARE(m_doc->State(), DataSetState::dsEdit);
        QTest::keyClick(&name, Qt::Key_End);
        QTest::keyClicks(&name, QStringLiteral("n")); // other fields stay writable
        QCOMPARE(name.text(), QStringLiteral("Meiern"));
        m_doc->Post();
        QCOMPARE(stored(QStringLiteral("STATE"), 1).toString(), QStringLiteral("A"));

        // With no data set behind the source there is nothing to write to, so bound controls must
        // refuse input from the start.
        DataSource empty;
        TDBEdit unbound;
        unbound.SetDataSource(&empty);
        unbound.SetDataField(QStringLiteral("NAME"));
        QVERIFY(unbound.isReadOnly());
        TDBCheckBox box;
        box.SetDataSource(&empty);
        box.SetDataField(QStringLiteral("FAVORITE"));
        // A click would normally toggle the box, so the refusal has to leave it unchecked.
        box.click();
        QVERIFY(!box.isChecked());
        TDBMemo memo;
        memo.SetDataSource(&empty);
        QVERIFY(memo.isReadOnly());
    }

    // While controls are disabled they keep what they show; the last
    // EnableControls shows the current record.
    void testDisableControls() {
        TDBEdit edit;
        edit.SetDataSource(m_source.get());
        edit.SetDataField(QStringLiteral("NAME"));
        TDBText date;
        date.SetDataSource(m_source.get());
        date.SetDataField(QStringLiteral("CREATEDATE"));
        // The calls nest: two disables need two enables, and the first enable below must not
        // refresh anything yet.
        m_doc->DisableControls();
        m_doc->DisableControls();
        m_doc->Next();
        m_doc->Edit();
        // Changes record 2 while the edit still shows Meier from record 1.
        m_doc->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Lehmann"));
        QCOMPARE(edit.text(), QStringLiteral("Meier"));
        m_doc->EnableControls();
        QCOMPARE(edit.text(), QStringLiteral("Meier"));
        m_doc->EnableControls();
        // The refresh shows the current state in one step: record 2 with its unposted name,
        // skipping its old value Schulz.
        QCOMPARE(edit.text(), QStringLiteral("Lehmann"));
        QCOMPARE(date.text(), QStringLiteral("01.03.2026 14:30:00"));
        QVERIFY(!edit.isReadOnly());

        // A disabled source (the main window's during a search) alike.
        m_doc->Post();
        // This silences the controls of this one source, while the data set itself keeps
        // notifying.
        m_source->SetEnabled(false);
        // Goes back to record 1, which the edit may not show until the source is enabled again.
        m_doc->First();
        QCOMPARE(edit.text(), QStringLiteral("Lehmann"));
        m_source->SetEnabled(true);
        QCOMPARE(edit.text(), QStringLiteral("Meier"));
    }

    // Dates show their time only when it is not midnight.
    void testDateText() {
        TDBText date;
        date.SetDataSource(m_source.get());
        date.SetDataField(QStringLiteral("CREATEDATE"));
        QCOMPARE(date.text(), QStringLiteral("01.03.2026"));
        m_doc->Next();
        QCOMPARE(date.text(), QStringLiteral("01.03.2026 14:30:00"));
        m_doc->Edit();
        // A null date gives empty text, not a zero date.
        m_doc->FieldByName(QStringLiteral("CREATEDATE")).Clear();
        QCOMPARE(date.text(), QString());
    }

    // Pictures: any format Qt reads is shown; the control writes BMP; bytes
    // that are no picture show nothing.
    void testImage() {
        // Unequal sides make swapped width and height visible in the size check.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The pictures are written by SQL past the open data set, so Refresh has to fetch them
        // before the control is bound.
        m_db->execute(QStringLiteral("UPDATE DOC SET PICTURE = ? WHERE ID = 1"), {pngOf(picture)});
        m_db->execute(QStringLiteral("UPDATE DOC SET PICTURE = ? WHERE ID = 2"),
                      {QByteArray("kein Bild")});
        m_doc->Refresh();
        TDBImage image;
        image.SetDataSource(m_source.get());
        image.SetDataField(QStringLiteral("PICTURE"));
        QCOMPARE(image.Picture().size(), QSize(4, 3));
        m_doc->Next();
        QVERIFY(image.Picture().isNull());

        QImage green(2, 2, QImage::Format_RGB32);
        green.fill(Qt::green);
        // Loading a picture counts as user input: it puts the data set into edit state without a
        // call to Edit.
        QVERIFY(image.LoadPicture(green));
        QCOMPARE(m_doc->State(), DataSetState::dsEdit);
        m_doc->Post();
        const QByteArray bytes = stored(QStringLiteral("PICTURE"), 2).toByteArray();
        // BM is the signature at the start of a BMP file. Decoding the bytes afterwards shows that
        // the content survived as well.
        QVERIFY(bytes.startsWith("BM"));
        QCOMPARE(QImage::fromData(bytes).pixelColor(1, 1), QColor(Qt::green));
    }

    // The data source tells its handlers of states, single fields and posts.
    void testDataSourceNotices() {
        QList<DataSetState> states;
        QStringList changes;
        int updates = 0;
        // The handlers capture local variables by reference, so what they record can be read
        // directly after the calls.
        m_source->OnStateChange = [&](DataSource& sender) { states << sender.State(); };
        m_source->OnDataChange = [&](DataSource&, VxField* field) {
            // A null field means that more than a single field may have changed, recorded as a
            // dash.
            changes << (field ? field->FieldName() : QStringLiteral("-"));
        };
        m_source->OnUpdateData = [&](DataSource&) { ++updates; };
        m_doc->Edit();
        m_doc->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("N"));
        m_doc->Post();
        m_doc->Next();
        m_doc->Append();
        m_doc->Cancel();
        m_doc->Close();
        // Edit, Post, Append, Cancel and Close give one state each. Next stays in browse state and
        // adds none.
        QCOMPARE(states, (QList<DataSetState>{DataSetState::dsEdit, DataSetState::dsBrowse,
                                              DataSetState::dsInsert, DataSetState::dsBrowse,
                                              DataSetState::dsInactive}));
        // The post's stored record goes to the links only; the append is a
        // change of the whole set and a move.
        QCOMPARE(changes, (QStringList{"NAME", "-", "-", "-", "-", "-"}));
        // The single post requests pending input once; the cancelled append does not request it.
        QCOMPARE(updates, 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// for the slots to be found and linked.
VX_TEST_MAIN_WIDGETS(TestDBControls)
#include "tst_DBControls.moc"
