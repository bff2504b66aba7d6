/*
 * Operates the conflict dialog through its buttons and checks the number it returns, whether the
 * choice became final and which questions were asked. Each test registers a function with
 * whenModalShown and only then opens the dialog, since the call does not return before the dialog
 * closes. The answers to its questions are queued beforehand in the shared scriptedUi, which init
 * clears and cleanup checks for unexpected calls. The last test reaches the dialog through
 * SyncFileConfirmation instead of a form of its own.
 */
#include "archive/widgets/FormDBMatchConfirmFile.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// findChild returns null when no child has both this name and this type, so the names in the tests
// must equal the object names in the form.
template <typename T> T* child(TFormDBMatchConfirmFile& form, const char* name) {
    return form.findChild<T*>(QString::fromLatin1(name));
}

// The same document on both sides: the second path is a folder of the synchronisation archive
// followed by the whole first path.
const QString kMain = QStringLiteral("/srv/archiv/docs/Akten/Angebot.doc");
const QString kSync = QStringLiteral("/home/anna/reise/sync/doc/srv/archiv/docs/Akten/Angebot.doc");

} // namespace

// The conflict dialog of a merge: its four choices, the final choice of
// "Alle übernehmen" and the question before Cancel.
class TestFormDBMatchConfirmFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { vxtest::scriptedUi().clear(); }
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }

    void testChoices_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        // With no name nothing is clicked before OK, so the 1 shows which choice is preset.
        QTest::newRow("as shown") << "" << 1;
        QTest::newRow("opened archive") << "RbMainFile" << 1;
        QTest::newRow("synchronisation archive") << "RbSyncFile" << 2;
        QTest::newRow("newer") << "RbNewerFile" << 3;
        QTest::newRow("no copy") << "RbNoCopy" << 4;
    }
    void testChoices() {
        QFETCH(QString, button);
        QFETCH(int, choice);
        QString title, tip, shown;
        vxtest::whenModalShown<TFormDBMatchConfirmFile>([&](TFormDBMatchConfirmFile& form) {
            title = form.windowTitle();
            // The tool tip must hold the full path, while the text of the other field only has to
            // be filled.
            tip = child<QLineEdit>(form, "EdSyncFile")->toolTip();
            shown = child<QLineEdit>(form, "EdMainFile")->text();
            if (!button.isEmpty())
                child<QRadioButton>(form, button.toLatin1().constData())->click();
            child<QPushButton>(form, "BtnOk")->click();
        });
        TFormDBMatchConfirmFile form;
        QCOMPARE(form.ConfirmFile(kMain, kSync), choice);
        QVERIFY(!form.ChoiceFinal());
        QCOMPARE(title, QStringLiteral("Gültige Datei festlegen"));
        QCOMPARE(tip, kSync);
        QVERIFY(!shown.isEmpty());
        // OK closes the dialog without a question.
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
    }

    void testAllMakesTheChoiceFinal() {
        // The first "Nein" keeps the dialog open, the "Ja" then closes it.
        vxtest::scriptedUi().answerNext(mrNo);
        vxtest::scriptedUi().answerNext(mrYes);
        bool stayedOpen = false;
        vxtest::whenModalShown<TFormDBMatchConfirmFile>([&](TFormDBMatchConfirmFile& form) {
            child<QRadioButton>(form, "RbSyncFile")->click();
            child<QPushButton>(form, "BtnAll")->click();
            // Read between the two clicks, as the second one closes the dialog.
            stayedOpen = form.isVisible();
            child<QPushButton>(form, "BtnAll")->click();
        });
        TFormDBMatchConfirmFile form;
        QCOMPARE(form.ConfirmFile(kMain, kSync), 2);
        QVERIFY(stayedOpen);
        QVERIFY(form.ChoiceFinal());
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList(2, "Soll die Auswahl für alle zu synchronisierenden Dateien "
                                "übernommen werden?"));
        // Later conflicts take the same choice without showing anything.
        QCOMPARE(form.ConfirmFile(kSync, kMain), 2);
        // Still the two questions from before. The paths were swapped in the second call, so the
        // kept choice does not depend on them.
        QCOMPARE(vxtest::scriptedUi().shown().size(), 2);
    }

    // Cancel gives 0, which is none of the choices 1 to 4, and leaves the choice not final. As
    // with "Alle übernehmen", a "Nein" returns to the open dialog.
    void testCancelAsksFirst() {
        vxtest::scriptedUi().answerNext(mrNo);
        vxtest::scriptedUi().answerNext(mrYes);
        bool stayedOpen = false;
        vxtest::whenModalShown<TFormDBMatchConfirmFile>([&](TFormDBMatchConfirmFile& form) {
            child<QPushButton>(form, "BtnCancel")->click();
            stayedOpen = form.isVisible();
            child<QPushButton>(form, "BtnCancel")->click();
        });
        TFormDBMatchConfirmFile form;
        QCOMPARE(form.ConfirmFile(kMain, kSync), 0);
        QVERIFY(stayedOpen);
        QVERIFY(!form.ChoiceFinal());
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList(2, "Möchten Sie die Synchronisierung abbrechen?"));
    }

    // The handler shows the dialog itself and returns the choice and its finality together, so its
    // caller needs no access to the form.
    void testHandlerAnswersWithChoiceAndFinality() {
        vxtest::scriptedUi().answerNext(mrYes);
        vxtest::whenModalShown<TFormDBMatchConfirmFile>([&](TFormDBMatchConfirmFile& form) {
            child<QRadioButton>(form, "RbNoCopy")->click();
            child<QPushButton>(form, "BtnAll")->click();
        });
        const TSyncFileChoice answer = SyncFileConfirmation(nullptr)(kMain, kSync);
        QCOMPARE(answer.Choice, 4);
        QVERIFY(answer.ForAll);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormDBMatchConfirmFile)
#include "tst_FormDBMatchConfirmFile.moc"
