/*
 * Tests the modal picker that lets the user choose one string from a list. SelectStringFromList
 * blocks while the dialog is open, so each test first registers a callback with whenModalShown,
 * which operates the dialog from inside and has to close it again. Values seen in the callback are
 * copied to local variables and compared after the call has returned. The string argument works
 * both ways: it gives the preselection and receives the result.
 */
#include "foundation/widgets/ProgramWidgets.h"
#include "foundation/widgets/SelectString.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/WidgetTestMain.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

QListWidget* listOf(TFormSelectString& picker) {
    return picker.findChild<QListWidget*>("ListBox");
}

QPushButton* button(TFormSelectString& picker, const char* name) {
    return picker.findChild<QPushButton*>(QString::fromLatin1(name));
}

void clickEntry(TFormSelectString& picker, int row,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The item rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget itself.
    QListWidget* list = listOf(picker);
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, centre);
}

const QStringList kEntries{"Rechnung", "Angebot", "Lieferschein"};

} // namespace

class TestSelectString : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testPickerOpensWithPreselection_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("row");
        QTest::newRow("value in the list") << "Angebot" << 1;
        QTest::newRow("value not in the list") << "Mahnung" << -1;
        QTest::newRow("empty value") << "" << -1;
        // The comparison is case-sensitive: "angebot" does not preselect "Angebot".
        QTest::newRow("only equal text counts") << "angebot" << -1;
    }
    void testPickerOpensWithPreselection() {
        QFETCH(QString, value);
        QFETCH(int, row);
        bool okEnabled = false;
        // -2 is neither a row nor the -1 used for no selection, so the comparison fails if the
        // callback did not run.
        int selectedRow = -2;
        QString title;
        vxtest::whenModalShown<TFormSelectString>([&](TFormSelectString& picker) {
            okEnabled = button(picker, "BtnOk")->isEnabled();
            const auto selected = listOf(picker)->selectedItems();
            selectedRow = selected.isEmpty() ? -1 : listOf(picker)->row(selected.first());
            title = picker.windowTitle();
            // The global pointer refers to the picker only while it is open; after the call it
            // must be null again.
            QCOMPARE(programWidgets().FormSelectString, &picker);
            button(picker, "BtnCancel")->click();
        });
        QString selected = value;
        QVERIFY(!SelectStringFromList("Dokumentart wählen", kEntries, selected));
        QCOMPARE(selectedRow, row);
        QCOMPARE(okEnabled, row >= 0);
        QCOMPARE(title, QString("Dokumentart wählen"));
        QCOMPARE(programWidgets().FormSelectString, nullptr);
        // Afterwards the value is whatever the list had selected, even after Cancel.
        QCOMPARE(selected, row >= 0 ? kEntries.at(row) : QString());
    }

    void testEmptyCaptionKeepsDesignedCaption() {
        QString title;
        vxtest::whenModalShown<TFormSelectString>([&](TFormSelectString& picker) {
            title = picker.windowTitle();
            picker.reject();
        });
        QString selected;
        // The result does not matter here; the title is captured before the dialog is rejected.
        SelectStringFromList(QString(), kEntries, selected);
        QCOMPARE(title, QString("Eintrag wählen"));
    }

    // The recorded states are, in order: OK disabled without a preselection, enabled after a
    // click, disabled once Ctrl+click has removed the selection, and finally the dialog still
    // visible after Enter. The last value is about the dialog, not the button.
    void testOkFollowsTheSelection() {
        QList<bool> okStates;
        vxtest::whenModalShown<TFormSelectString>([&](TFormSelectString& picker) {
            QPushButton* ok = button(picker, "BtnOk");
            okStates << ok->isEnabled();
            clickEntry(picker, 2);
            okStates << ok->isEnabled();
            clickEntry(picker, 2, Qt::ControlModifier); // takes the selection away
            okStates << ok->isEnabled();
            QTest::keyClick(listOf(picker), Qt::Key_Return); // Enter without a selection
            okStates << picker.isVisible();
            clickEntry(picker, 0);
            ok->click();
        });
        // This text is not in the list, so the picker opens without a selection and the first
        // recorded state is false.
        QString selected = "Mahnung";
        QVERIFY(SelectStringFromList("Dokumentart", kEntries, selected));
        QCOMPARE(okStates, (QList<bool>{false, true, false, true}));
        QCOMPARE(selected, QString("Rechnung"));
    }

    void testDoubleClickConfirmsEntry() {
        vxtest::whenModalShown<TFormSelectString>([](TFormSelectString& picker) {
            QListWidget* list = listOf(picker);
            const QPoint centre = list->visualItemRect(list->item(2)).center();
            // A double click is the second press of a click, as the mouse sends it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            if (picker.isVisible())
                picker.reject(); // fail, don't hang
        });
        // Row 0 is preselected and row 2 double-clicked, so the result shows that the double click
        // changed the selection as well as confirming it.
        QString selected = "Rechnung";
        QVERIFY(SelectStringFromList("Dokumentart", kEntries, selected));
        QCOMPARE(selected, QString("Lieferschein"));
    }

    void testEmptyListGivesNothing() {
        // Starts as true, the opposite of the expected state, so the check also fails if the
        // callback was not run.
        bool okEnabled = true;
        vxtest::whenModalShown<TFormSelectString>([&](TFormSelectString& picker) {
            okEnabled = button(picker, "BtnOk")->isEnabled();
            picker.reject();
        });
        QString selected = "Rechnung";
        QVERIFY(!SelectStringFromList("Dokumentart", {}, selected));
        QVERIFY(!okEnabled);
        // With no entry to select, the old value "Rechnung" is replaced by an empty string
        // although the dialog was rejected.
        QVERIFY(selected.isEmpty());
    }
};

VX_TEST_MAIN_WIDGETS(TestSelectString)
#include "tst_SelectString.moc"
