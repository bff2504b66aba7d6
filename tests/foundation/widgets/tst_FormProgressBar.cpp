/*
 * Checks the progress window that callers drive while they work: Start shows it without blocking,
 * StepIt moves the bar and, with a cancel button, lets waiting events run, and close resets it for
 * the next Start. Questions to the user go to vxtest::scriptedUi(), whose answer must be queued
 * with answerNext before the click or key that brings the question up. The last tests cover the
 * shortening of file names and the way to the window through ProgramUserInterface.
 */
#include "foundation/widgets/FormProgressBar.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/widgets/ProgramUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Finds a widget at any depth below the form by type and object name, so renaming one in the form
// breaks the tests here. Q_ASSERT is compiled out of builds that define QT_NO_DEBUG; there a wrong
// name hands a null pointer to the caller.
template <typename T> T* child(const QWidget& form, const char* name) {
    T* widget = form.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return widget;
}

// Runs the operation the way callers do: a step, then a look at Cancelled.
int runSteps(TFormProgressBar& form, int steps) {
    int done = 0;
    // Cancelled is read before each step, so the step during which the user cancels still counts:
    // cancelling in the first step gives 1, not 0.
    while (done < steps && !form.Cancelled) {
        form.StepIt();
        ++done;
    }
    return done;
}

} // namespace

class TestFormProgressBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The scripted interface outlives a single test. Clearing it before each test and row drops
    // unused answers, such as the one testEscapeAsksOnlyWhenCancelIsOffered leaves behind when
    // there is no cancel button.
    void init() { vxtest::scriptedUi().clear(); }

    void testDesignedWindowHidesTextsAndButton() {
        TFormProgressBar form;
        QCOMPARE(form.objectName(), QString("FormProgressBar"));
        QCOMPARE(form.windowTitle(), QString("Bitte warten..."));
        QVERIFY(child<QLabel>(form, "LabelTop")->isHidden());
        QVERIFY(child<QLabel>(form, "LabelBottom")->isHidden());
        QVERIFY(child<QPushButton>(form, "BtnCancel")->isHidden());
        auto* bar = child<QProgressBar>(form, "ProgressBar");
        QCOMPARE(bar->toolTip(), QString("Fortschritt der Bearbeitung"));
        QCOMPARE(bar->property("helpContext").toInt(), 107);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
    }

    void testStartShowsWindowWithoutBlocking_data() {
        QTest::addColumn<bool>("cancelVisible");
        QTest::newRow("with cancel button") << true;
        QTest::newRow("without cancel button") << false;
    }
    void testStartShowsWindowWithoutBlocking() {
        QFETCH(bool, cancelVisible);
        TFormProgressBar form;
        // Read before Start, because Start may lay out the bar anew; without a cancel button the
        // width must still be this one.
        const int designedWidth = child<QProgressBar>(form, "ProgressBar")->width();
        form.Start("Index neu erstellen", "Gesamtindex wird erstellt", "erste Datei", 40,
                   cancelVisible);

        // Reaching this line is the proof that Start does not block.
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), &form);
        QCOMPARE(form.windowTitle(), QString("Index neu erstellen"));
        QCOMPARE(child<QLabel>(form, "LabelTop")->text(), QString("Gesamtindex wird erstellt"));
        QCOMPARE(child<QLabel>(form, "LabelBottom")->text(), QString("erste Datei"));
        QVERIFY(child<QLabel>(form, "LabelTop")->isVisible());
        QVERIFY(child<QLabel>(form, "LabelBottom")->isVisible());
        auto* bar = child<QProgressBar>(form, "ProgressBar");
        QCOMPARE(bar->maximum(), 40);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!form.Cancelled);

        auto* button = child<QPushButton>(form, "BtnCancel");
        QCOMPARE(button->isVisible(), cancelVisible);
        if (cancelVisible) {
            QVERIFY(button->isEnabled());
            // The bar ends 6 pixels before the button: with x 10 and width 300 the button would
            // have to start at 316.
            QCOMPARE(bar->x() + bar->width() + 6, button->x());
        } else {
            QCOMPARE(bar->width(), designedWidth);
        }
        form.close();
    }

    // Events may only run where the user can be offered the cancel button;
    // otherwise a click could start a second action in the middle of the work.
    void testStepItProcessesEventsOnlyWithCancelButton_data() {
        QTest::addColumn<bool>("cancelVisible");
        QTest::newRow("with cancel button") << true;
        QTest::newRow("without cancel button") << false;
    }
    void testStepItProcessesEventsOnlyWithCancelButton() {
        QFETCH(bool, cancelVisible);
        TFormProgressBar form;
        form.Start("Prüfen", "Dateien werden geprüft", QString(), 10, cancelVisible);
        // The queued call runs only when events are processed. Between here and the check only
        // StepIt can do that, so the flag tells whether it did.
        bool pendingEventRan = false;
        QMetaObject::invokeMethod(
            &form, [&pendingEventRan] { pendingEventRan = true; }, Qt::QueuedConnection);

        form.StepIt();
        QCOMPARE(child<QProgressBar>(form, "ProgressBar")->value(), 1);
        QCOMPARE(pendingEventRan, cancelVisible);
        form.close();
        QCoreApplication::processEvents(); // the queued call must not outlive the test
    }

    void testStepItStopsAtMaximum() {
        TFormProgressBar form;
        form.Start("Kopieren", QString(), QString(), 3, false);
        // Five steps on a maximum of 3: the two surplus steps must leave the bar at 3.
        runSteps(form, 5);
        QCOMPARE(child<QProgressBar>(form, "ProgressBar")->value(), 3);
        form.close();
    }

    // The click waits in the event queue until StepIt processes it, as a real
    // click during the operation does.
    void testCancelQuestionDecidesWhetherWorkGoesOn_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("stepsDone");
        // With Nein all steps run, 2 before the click and 8 after it. With Ja the click is handled
        // inside the third step, which still counts, so the result is 2 + 1 = 3.
        QTest::newRow("Nein keeps the work running") << mrNo << false << 10;
        QTest::newRow("Ja stops it after the step") << mrYes << true << 3;
    }
    void testCancelQuestionDecidesWhetherWorkGoesOn() {
        QFETCH(int, answer);
        QFETCH(bool, cancelled);
        QFETCH(int, stepsDone);
        auto& ui = vxtest::scriptedUi();
        TFormProgressBar form;
        form.Start("Löschen", "lösche Dateien", QString(), 10, true);
        auto* button = child<QPushButton>(form, "BtnCancel");

        runSteps(form, 2);
        // The answer has to wait before the click is handled, since the question comes up inside
        // StepIt, where the test cannot step in.
        ui.answerNext(answer);
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        const int done = 2 + runSteps(form, 8);

        QCOMPARE(form.Cancelled, cancelled);
        QCOMPARE(done, stepsDone);
        QCOMPARE(ui.shown().size(), 1);
        QCOMPARE(ui.shown().first().request.text, QString("Möchten Sie wirklich abbrechen?"));
        QCOMPARE(ui.shown().first().request.type, mtConfirmation);
        QCOMPARE(ui.shown().first().request.buttons, mbYesNo);
        QCOMPARE(ui.unexpected(), 0);
        QCOMPARE(button->isEnabled(), !cancelled); // Nein lets the user ask again
        form.close();
    }

    void testEscapeAsksOnlyWhenCancelIsOffered_data() {
        QTest::addColumn<bool>("cancelVisible");
        QTest::newRow("with cancel button") << true;
        QTest::newRow("without cancel button") << false;
    }
    void testEscapeAsksOnlyWhenCancelIsOffered() {
        QFETCH(bool, cancelVisible);
        auto& ui = vxtest::scriptedUi();
        TFormProgressBar form;
        form.Start("Import", QString(), QString(), 5, cancelVisible);
        ui.answerNext(mrYes);
        // The key goes straight to the window, with no step in between. Without a cancel button it
        // has no effect: no question, no cancellation.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible()); // only the operation closes the window
        QCOMPARE(form.Cancelled, cancelVisible);
        QCOMPARE(ui.shown().size(), cancelVisible ? 1 : 0);
        form.close();
    }

    void testCloseResetsForNextUse() {
        auto& ui = vxtest::scriptedUi();
        TFormProgressBar form;
        form.Start("Import", "Daten importieren", "kunden.csv", 8, true);
        runSteps(form, 4);
        ui.answerNext(mrYes);
        // click() calls the handler directly, so Cancelled is set without a StepIt in between.
        child<QPushButton>(form, "BtnCancel")->click();
        QVERIFY(form.Cancelled);

        form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.windowTitle(), QString("Bitte warten"));
        for (const char* name : {"LabelTop", "LabelBottom"}) {
            QVERIFY(child<QLabel>(form, name)->text().isEmpty());
            // isHidden tells that the label itself was hidden. isVisible would be false here for
            // every child, since the window is closed.
            QVERIFY(child<QLabel>(form, name)->isHidden());
        }
        QVERIFY(child<QPushButton>(form, "BtnCancel")->isHidden());

        // The second Start follows a cancelled run on the same object, so leftovers would show: a
        // Cancelled still set would end runSteps at once, and Ja had disabled the button.
        form.Start("Kopieren", "Daten kopieren", QString(), 5, true);
        QVERIFY(!form.Cancelled);
        QCOMPARE(child<QProgressBar>(form, "ProgressBar")->value(), 0);
        QVERIFY(child<QPushButton>(form, "BtnCancel")->isEnabled());
        form.close();
    }

    void testSettersReplaceOneLine() {
        TFormProgressBar form;
        form.Start("Prüfen", "oben", "unten", 5, false);
        form.SetTopText("Datei 2 von 5");
        QCOMPARE(child<QLabel>(form, "LabelTop")->text(), QString("Datei 2 von 5"));
        QCOMPARE(child<QLabel>(form, "LabelBottom")->text(), QString("unten"));
        form.SetBottomText("bericht.pdf");
        QCOMPARE(child<QLabel>(form, "LabelTop")->text(), QString("Datei 2 von 5"));
        QCOMPARE(child<QLabel>(form, "LabelBottom")->text(), QString("bericht.pdf"));
        form.close();
    }

    void testFileNameIsShortenedInTheMiddle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short path stays") << "/home/anna/brief.odt" << false;
        // The long path has 12 + 30 * 12 + 20 = 392 characters.
        QTest::newRow("long path")
            << "/srv/archiv/" + QString("unterordner/").repeated(30) + "rechnung-2026-11.pdf"
            << true;
    }
    void testFileNameIsShortenedInTheMiddle() {
        QFETCH(QString, path);
        QFETCH(bool, shortened);
        TFormProgressBar form;
        form.Start("Prüfen", QString(), QString(), 5, false);
        form.SetFileNameText(path);
        auto* label = child<QLabel>(form, "LabelBottom");
        const QString shown = label->text();
        // How much fits depends on the label's font and width at run time, so the shown text is
        // measured instead of compared with a fixed one.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        if (!shortened) {
            QCOMPARE(shown, path);
        } else {
            QVERIFY(shown.size() < path.size());
            QVERIFY(shown.startsWith("/srv/archiv/"));
            QVERIFY(shown.endsWith("/rechnung-2026-11.pdf"));
            QCOMPARE(shown.count("..."), 1);
            // The text is split at the dots: what stands before them must begin the path, and what
            // follows, 3 characters further on, must end it. So the cut takes out one piece and
            // changes nothing else.
            const qsizetype cut = shown.indexOf("...");
            QVERIFY(path.startsWith(shown.left(cut)));
            QVERIFY(path.endsWith(shown.mid(cut + 3)));
        }
        form.close();
    }

    void testShortenFileNameInNoRoomIsOnlyTheEllipsis() {
        const QFontMetrics metrics(QApplication::font());
        // Not even the dots fit into a width of 0, yet they are returned, so the result can be
        // wider than the room asked for.
        QCOMPARE(ShortenFileName("/a/b/c.txt", metrics, 0), QString("..."));
    }

    // Non-widget code reaches the window through the seam's progress display.
    void testProgramSeamShowsProgressWindow() {
        ProgramUserInterface ui;
        // The seam hands out a progress object, not the window, so the form is looked up as the
        // active modal window.
        auto progress = ui.beginProgress("Dateien prüfen", 20, true);
        auto* form = qobject_cast<TFormProgressBar*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Dateien prüfen"));
        QVERIFY(form->findChild<QPushButton*>("BtnCancel")->isVisible());

        progress->setText("Datei 7 von 20");
        progress->setValue(7);
        QCOMPARE(form->findChild<QLabel*>("LabelTop")->text(), QString("Datei 7 von 20"));
        QCOMPARE(form->findChild<QProgressBar*>("ProgressBar")->value(), 7);
        QVERIFY(!progress->cancelled());

        // The window asks through the scripted interface, not through the local ui, so the answer
        // is queued there.
        vxtest::scriptedUi().answerNext(mrYes);
        form->findChild<QPushButton*>("BtnCancel")->click();
        QVERIFY(progress->cancelled());

        QPointer<TFormProgressBar> watched(form);
        // Destroying the progress object must destroy the window at once: the QPointer turns null
        // only when the window is really deleted, not when it is hidden or waits for deleteLater.
        progress.reset();
        QVERIFY(watched.isNull());
        QVERIFY(!QApplication::activeModalWidget());
    }
};

VX_TEST_MAIN_WIDGETS(TestFormProgressBar)
#include "tst_FormProgressBar.moc"
