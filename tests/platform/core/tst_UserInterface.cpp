/*
 * Tests the program's dialog interface in three forms: the fallback used when no interface is
 * installed, a scripted double that supplies answers and records calls, and the widget
 * implementation that opens Qt dialogs. The installed interface is process-wide state set with
 * setUserInterface, so a case that swaps it must put the scripted one back for the next case.
 * Scripted answers and modal handlers are prepared before the call that uses them. Worker cases
 * make the call on a second thread while the GUI thread keeps handling events, then check the
 * answer received and the thread the call arrived on.
 */
#include "platform/core/UserInterface.h"
#include "platform/widgets/WidgetUserInterface.h"

#include "tests/support/ModalDriver.h"
#include "tests/support/WidgetTestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The modal widget as a pointer, as the cases below use it.
void whenModalShownPtr(std::function<void(QWidget*)> act) {
    // The handler runs after this function has returned, so act is captured by value; a reference
    // would dangle.
    vxtest::whenModalShown<QWidget>([act](QWidget& modal) { act(&modal); });
}

// Compares the full caption, mnemonic ampersand included: "&Nein" matches where "Nein" would not.
// Returns null when no button fits.
QAbstractButton* buttonWithText(QWidget* box, const QString& text) {
    for (auto* button : box->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Sorted because the order of buttons in a message box follows the platform's layout. Expected
// lists must be sorted the same way; '&' comes before letters, so "&Ja" precedes "Abbrechen".
QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (auto* button : box->buttons())
        texts.append(button->text());
    texts.sort();
    return texts;
}

QThread* guiThread() {
    return QCoreApplication::instance()->thread();
}

// Compared as a count: a worker's QThread is gone when a comparison would print it.
int callsOffGuiThread() {
    const auto& threads = vxtest::scriptedUi().callThreads();
    return int(std::count_if(threads.begin(), threads.end(),
                             [](QThread* thread) { return thread != guiThread(); }));
}

// Runs work on a worker thread while this (the GUI) thread keeps handling
// events, as the worker's calls of the seam wait for it; false when the
// worker did not finish.
bool finishedOnWorker(const std::function<void()>& work) {
    // QThread::create only prepares the thread; nothing runs until start().
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    // qWaitFor handles events while it polls, for up to 10 seconds. A plain wait() here would
    // block the GUI thread, and a worker waiting for its dialog call to be served there would
    // never finish.
    if (!QTest::qWaitFor([&] { return worker->isFinished(); }, 10000)) {
        (void)worker.release(); // still blocked: destroying a running thread would abort
        return false;
    }
    // isFinished() can turn true shortly before the thread has fully ended, so wait() comes before
    // the unique_ptr destroys the QThread.
    worker->wait();
    return true;
}

// A seam installed for one case; the scripted one comes back afterwards.
class InstalledSeam {
public:
    // Keeps only a pointer, so ui must outlive this object. Declare the interface first: locals
    // are destroyed in reverse order, and the scripted one is then back before ui goes. This also
    // holds when a failed check returns early.
    explicit InstalledSeam(UserInterface& ui) { setUserInterface(&ui); }
    ~InstalledSeam() { setUserInterface(&vxtest::scriptedUi()); }
    InstalledSeam(const InstalledSeam&) = delete;
    InstalledSeam& operator=(const InstalledSeam&) = delete;
};

// Scripts the answer of one seam call, then makes that call (on the worker)
// and describes the answer it got.
void scriptAnswer(const QString& call) {
    auto& ui = vxtest::scriptedUi();
    // The names are the ones callSeam understands and the data rows use. "beep" has no branch
    // because it brings back no answer.
    if (call == "message")
        ui.answerNext(mrNo, false);
    else if (call == "error box")
        ui.answerNext(mrOk);
    else if (call == "files")
        ui.answerNextFiles({"/srv/a.pdf", "/srv/b.pdf"});
    else if (call == "login")
        ui.answerNextLogin("anna", "geheim");
    else if (call == "progress")
        ui.cancelProgressAt(2);
    else if (call == "text")
        ui.answerNextText("Rechnung 2024");
    else if (call == "text cancelled")
        ui.cancelNextText();
}

// Runs on the worker and folds the answer, including values written back into the request, into
// one string that a data row can state.
QString callSeam(const QString& call) {
    UserInterface& ui = userInterface();
    if (call == "message") {
        MessageRequest request;
        request.text = "Löschen?";
        request.buttons = mbYesNo;
        request.checkBoxText = "Nicht mehr fragen";
        // Starts checked while the script answers false, so "cleared" can only come from the value
        // written back. With mrNo the result reads "7 cleared".
        request.checkBoxChecked = true;
        const TModalResult result = ui.showMessage(request);
        return QString::number(result) + (request.checkBoxChecked ? " checked" : " cleared");
    }
    if (call == "error box") {
        ui.showError("Fehler im Hintergrund");
        return "shown";
    }
    if (call == "files")
        return ui.askForFiles(FileRequest{}).join('|');
    if (call == "login") {
        LoginRequest request;
        // The scripted login replaces this name: the expected answer is "given anna geheim",
        // without "gast".
        request.userName = "gast";
        const bool given = ui.askForLogin(request);
        return QString(given ? "given " : "cancelled ") + request.userName + ' ' + request.password;
    }
    // Serves both "text" and "text cancelled"; only the script differs. A cancelled question keeps
    // its original text, giving "cancelled Rechnung".
    if (call.startsWith("text")) {
        TextRequest request{"Umbenennen", "Neuer Name:", "Rechnung"};
        const bool given = ui.askForText(request);
        return QString(given ? "given " : "cancelled ") + request.text;
    }
    if (call == "beep") {
        ui.beep();
        return "beeped";
    }
    if (call == "progress") {
        auto progress = ui.beginProgress("Kopieren", 3, true);
        progress->setText("Datei 1");
        progress->setValue(1);
        // Sampled after step 1 and again after step 2. The script cancels at 2, so the answer is
        // "running cancelled"; a cancel reported too early would change the first word.
        const bool early = progress->cancelled();
        progress->setValue(2);
        return QString(early ? "cancelled " : "running ") +
               (progress->cancelled() ? "cancelled" : "running");
    }
    // Matches no expected answer, so a misspelt row name fails the comparison.
    return "unknown call";
}

// Throws from showMessage to show how an exception travels back to the caller. beginProgress
// returns null, so this class suits message cases only.
class ThrowingUserInterface : public UserInterface {
public:
    TModalResult showMessage(MessageRequest&) override {
        throw std::runtime_error("Kein Bildschirm");
    }
    std::unique_ptr<ProgressReporter> beginProgress(const QString&, int, bool) override {
        return nullptr;
    }
    QStringList askForFiles(const FileRequest&) override { return {}; }
};

} // namespace

class TestUserInterface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and each data row, so leftover answers, records
    // and counts do not carry over.
    void init() { vxtest::scriptedUi().clear(); }

    void testHeadlessAnswersWithDefaultOrFirstButton_data() {
        // Flags and results travel as int, which QFETCH handles without registering a metatype.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultResult");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes-no") << int(mbYesNo) << mrNone << mrYes;
        QTest::newRow("ok-cancel with default") << int(mbOKCancel) << mrCancel << mrCancel;
        QTest::newRow("help only") << int(mbHelp) << mrNone << mrNone;
        // "First" does not mean first as written: with Retry and Cancel the answer is mrCancel. A
        // lone Help button, in the row above, gives mrNone because it does not answer the
        // question.
        QTest::newRow("retry-cancel") << int(mbRetry | mbCancel) << mrNone << mrCancel;
    }
    void testHeadlessAnswersWithDefaultOrFirstButton() {
        QFETCH(int, buttons);
        QFETCH(int, defaultResult);
        QFETCH(int, expected);
        setUserInterface(nullptr);
        const TModalResult result =
            MessageDlg("Frage", mtConfirmation, TMsgDlgButtons::fromInt(buttons), 0, defaultResult);
        // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
        // later cases without the scripted interface.
        setUserInterface(&vxtest::scriptedUi());
        QCOMPARE(result, expected);
    }

    void testHeadlessTextQuestionIsCancelled() {
        setUserInterface(nullptr);
        TextRequest request{"Umbenennen", "Neuer Name:", "Rechnung"};
        const bool given = userInterface().askForText(request);
        setUserInterface(&vxtest::scriptedUi());
        QVERIFY(!given);
        QCOMPARE(request.text, QString("Rechnung"));
    }

    // Requests are recorded as asked; one without a scripted answer is cancelled.
    void testScriptedTextQuestionsInOrder() {
        auto& ui = vxtest::scriptedUi();
        ui.answerNextText("Zwei");
        TextRequest first{"Titel", "Name:", "Eins"};
        TextRequest unscripted{"Titel", "Name:", "Drei"};
        QVERIFY(userInterface().askForText(first));
        QVERIFY(!userInterface().askForText(unscripted));
        QCOMPARE(first.text, QString("Zwei"));
        QCOMPARE(unscripted.text, QString("Drei"));
        QCOMPARE(ui.textRequests().size(), 2);
        // The record still reads "Eins" although first.text is now "Zwei": it holds the request as
        // it was before the answer was written back.
        QCOMPARE(ui.textRequests()[0].text, QString("Eins"));
        QCOMPARE(ui.textRequests()[0].prompt, QString("Name:"));
        QCOMPARE(ui.unexpected(), 1);
        // This cancel is left unused on purpose. Had it survived clear(), the last question would
        // consume it and unexpected() would be 0 instead of 1.
        ui.cancelNextText();
        ui.clear();
        QVERIFY(ui.textRequests().isEmpty());
        QVERIFY(!userInterface().askForText(first)); // the cancel was forgotten too
        QCOMPARE(ui.unexpected(), 1);
    }

    void testMessageDlgGoesThroughInstalledSeam() {
        vxtest::scriptedUi().answerNext(mrNo);
        QCOMPARE(MessageDlg("Datei löschen?", mtConfirmation, mbYesNo, 4002), mrNo);
        ShowMessage("Fertig");

        const auto& shown = vxtest::scriptedUi().shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].request.text, QString("Datei löschen?"));
        QCOMPARE(shown[0].request.helpContext, 4002);
        QCOMPARE(shown[0].request.buttons, mbYesNo);
        // ShowMessage takes the same path as MessageDlg and arrives with type mtCustom.
        QCOMPARE(shown[1].request.type, mtCustom);
        QCOMPARE(vxtest::scriptedUi().unexpected(), 1); // ShowMessage had no scripted answer
    }

    // Every call that answers reaches the seam on the GUI thread and its answer
    // the worker that asked.
    void testSeamCallFromWorkerRunsOnGuiThread_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        QTest::newRow("message box with check box") << "message"
                                                    << "7 cleared";
        QTest::newRow("error box") << "error box"
                                   << "shown";
        QTest::newRow("file picker") << "files"
                                     << "/srv/a.pdf|/srv/b.pdf";
        QTest::newRow("login") << "login"
                               << "given anna geheim";
        QTest::newRow("line of text") << "text"
                                      << "given Rechnung 2024";
        QTest::newRow("line of text cancelled") << "text cancelled"
                                                << "cancelled Rechnung";
        QTest::newRow("beep") << "beep"
                              << "beeped";
        QTest::newRow("progress and its cancel") << "progress"
                                                 << "running cancelled";
    }
    void testSeamCallFromWorkerRunsOnGuiThread() {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        // Scripted before the worker starts, so the answer is ready when the call arrives.
        scriptAnswer(call);
        QString got;
        QThread* caller = nullptr;
        QVERIFY(finishedOnWorker([&] {
            caller = QThread::currentThread();
            got = callSeam(call);
        }));
        QVERIFY(caller != guiThread());
        QCOMPARE(got, answer);
        // Without this check the zero below would also hold if no call had been recorded.
        QVERIFY(!vxtest::scriptedUi().callThreads().isEmpty());
        QCOMPARE(callsOffGuiThread(), 0);
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }

    void testSeamCallOnGuiThreadRunsDirectly() {
        vxtest::scriptedUi().answerNext(mrYes);
        QCOMPARE(MessageDlg("Weiter?", mtConfirmation, mbYesNo), mrYes);
        QCOMPARE(vxtest::scriptedUi().callThreads().size(), 1);
        QCOMPARE(callsOffGuiThread(), 0);
    }

    void testProgressFromWorkerEndsOnGuiThread() {
        QVERIFY(finishedOnWorker([] {
            // Nothing ends the progress explicitly. The reporter is destroyed on the worker when
            // the lambda returns, and that must reach the scripted interface on the GUI thread as
            // finished.
            auto progress = userInterface().beginProgress("Kopieren", 3, false);
            progress->setValue(3);
        }));
        const auto& progress = vxtest::scriptedUi().progress();
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress[0].lastValue, 3);
        QVERIFY(progress[0].finished);
        QCOMPARE(callsOffGuiThread(), 0);
    }

    void testSeamErrorReachesTheWorker() {
        ThrowingUserInterface throwing;
        InstalledSeam installed(throwing);
        QString caught;
        QVERIFY(finishedOnWorker([&] {
            try {
                // Caught inside the work function, because an exception leaving a thread's
                // function would terminate the program. Catching std::runtime_error also checks
                // that the type survives the crossing, not just the text.
                MessageDlg("Frage", mtConfirmation, mbYesNo);
            } catch (const std::runtime_error& error) {
                caught = QString::fromUtf8(error.what());
            }
        }));
        QCOMPARE(caught, QString("Kein Bildschirm"));
    }

    void testWidgetBoxFromWorkerOpensOnGuiThread() {
        WidgetUserInterface ui;
        InstalledSeam installed(ui);
        QThread* boxThread = nullptr;
        // Registered before the worker starts: the box opens while finishedOnWorker handles events
        // on this thread, and the worker gets its result only after the click.
        whenModalShownPtr([&](QWidget* modal) {
            boxThread = modal->thread();
            buttonWithText(modal, "&Nein")->click();
        });
        TModalResult result = mrNone;
        QVERIFY(finishedOnWorker(
            [&] { result = MessageDlg("Datei löschen?", mtConfirmation, mbYesNo); }));
        QCOMPARE(result, mrNo);
        QVERIFY(boxThread == guiThread());
    }

    void testCaptionsAreGerman_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::newRow("warning") << int(mtWarning) << "Warnung";
        QTest::newRow("error") << int(mtError) << "Fehler";
        QTest::newRow("information") << int(mtInformation) << "Information";
        QTest::newRow("confirmation") << int(mtConfirmation) << "Bestätigen";
    }
    void testCaptionsAreGerman() {
        QFETCH(int, type);
        QFETCH(QString, caption);
        QCOMPARE(dialogCaption(TMsgDlgType(type)), caption);
    }

    void testWidgetBoxShowsButtonsAndReturnsClickedResult() {
        WidgetUserInterface ui;
        MessageRequest request;
        request.type = mtWarning;
        request.text = "Die Liste enthält noch Einträge.";
        request.buttons = mbYesNoCancel;
        request.defaultResult = mrNo;
        QStringList seenButtons;
        QString seenTitle;
        bool noIsDefault = false;
        // The handler only collects values and the comparisons follow showMessage, because a
        // failing check in a lambda leaves the lambda, not the test function.
        whenModalShownPtr([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seenButtons = buttonTexts(box);
            seenTitle = box->windowTitle();
            noIsDefault = box->defaultButton() && box->defaultButton()->text() == "&Nein";
            // Clicks "&Ja" although "&Nein" is the default, so mrYes proves that the click decides
            // the result.
            buttonWithText(box, "&Ja")->click();
        });
        QCOMPARE(ui.showMessage(request), mrYes);
        QCOMPARE(seenButtons, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
        QCOMPARE(seenTitle, QString("Warnung"));
        QVERIFY(noIsDefault);
    }

    void testWidgetBoxEscapeAnswersCancel() {
        WidgetUserInterface ui;
        MessageRequest request;
        request.text = "Abbrechen?";
        request.buttons = mbOKCancel;
        whenModalShownPtr([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QCOMPARE(ui.showMessage(request), mrCancel);
    }

    // checkBoxChecked works in both directions: it sets the box's initial state and receives the
    // user's choice. Starting with true and clearing it tests both.
    void testWidgetBoxReturnsCheckBoxChoice() {
        WidgetUserInterface ui;
        MessageRequest request;
        request.text = "Hinweis";
        request.checkBoxText = "Diesen Dialog erneut &zeigen";
        request.checkBoxChecked = true;
        bool wasChecked = false;
        whenModalShownPtr([&](QWidget* modal) {
            auto* check = modal->findChild<QCheckBox*>();
            QVERIFY(check);
            wasChecked = check->isChecked();
            check->setChecked(false);
            buttonWithText(modal, "OK")->click();
        });
        QCOMPARE(ui.showMessage(request), mrOk);
        QVERIFY(wasChecked);
        QVERIFY(!request.checkBoxChecked);
    }

    void testWidgetHelpButtonKeepsBoxOpen() {
        WidgetUserInterface ui;
        int helpAsked = 0;
        ui.OnHelp = [&](int context) { helpAsked = context; };
        MessageRequest request;
        request.text = "Gesperrt";
        request.buttons = TMsgDlgButtons(mbOK) | mbHelp;
        request.helpContext = 16100;
        // Help is no answer: showMessage calls OnHelp with the context 16100, shows the box again
        // and returns only once the nested handler clicks OK.
        whenModalShownPtr([](QWidget* modal) {
            buttonWithText(modal, "&Hilfe")->click();
            // The box comes back: answer it the second time.
            whenModalShownPtr([](QWidget* again) { buttonWithText(again, "OK")->click(); });
        });
        QCOMPARE(ui.showMessage(request), mrOk);
        QCOMPARE(helpAsked, 16100);
    }

    // The input dialog shows the request and answers with the edited text on OK.
    void testWidgetTextDialog_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Abbrechen") << false;
    }
    void testWidgetTextDialog() {
        QFETCH(bool, ok);
        WidgetUserInterface ui;
        TextRequest request{"Dokument umbenennen", "Neuer Name:", "Rechnung"};
        QString seenTitle;
        QString seenPrompt;
        QString seenText;
        QStringList seenButtons;
        whenModalShownPtr([&](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            seenTitle = dialog->windowTitle();
            seenPrompt = dialog->labelText();
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field);
            seenText = field->text();
            for (auto* button : dialog->findChildren<QPushButton*>())
                seenButtons.append(button->text());
            seenButtons.sort();
            // Edited in both rows, so the "Abbrechen" row proves that the typed text is dropped
            // and request.text stays "Rechnung".
            field->setText("Rechnung 2024");
            buttonWithText(dialog, ok ? "OK" : "Abbrechen")->click();
        });
        QCOMPARE(ui.askForText(request), ok);
        QCOMPARE(seenTitle, QString("Dokument umbenennen"));
        QCOMPARE(seenPrompt, QString("Neuer Name:"));
        QCOMPARE(seenText, QString("Rechnung"));
        QCOMPARE(seenButtons, (QStringList{"Abbrechen", "OK"}));
        QCOMPARE(request.text, QString(ok ? "Rechnung 2024" : "Rechnung"));
    }

    void testWidgetProgressReportsCancel() {
        WidgetUserInterface ui;
        // beginProgress returns while its dialog stays open, so the case can look the dialog up
        // directly and needs no modal handler.
        auto progress = ui.beginProgress("Kopieren", 10, true);
        progress->setValue(3);
        progress->setText("Datei 3 von 10");
        QVERIFY(!progress->cancelled());
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QString("Datei 3 von 10"));
        dialog->cancel();
        QVERIFY(progress->cancelled());
    }

    void testWidgetSaveDialogAddsDefaultSuffix() {
        WidgetUserInterface ui;
        FileRequest request;
        request.mode = FileRequest::SaveFile;
        request.caption = "Map-Datei speichern";
        request.directory = QDir::tempPath();
        request.defaultSuffix = "map";
        request.filter = "Feldzuordnungen (*.map)";
        // A native file dialog would not show up as a QFileDialog widget that the handler can
        // drive. The attribute applies to the whole application.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        whenModalShownPtr([](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile("zuordnung");
            // accept() is virtual, so the call through QDialog still runs QFileDialog's version.
            // The name was typed without a suffix: "zuordnung" must come back as "zuordnung.map".
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept()
        });
        const QStringList chosen = ui.askForFiles(request);
        QCOMPARE(chosen, QStringList{QDir::tempPath() + "/zuordnung.map"});
    }

    void testGermanQtTranslationsLoad() {
        QVERIFY(installGermanQtTranslations(*QCoreApplication::instance()));
        // Qt looks up its standard button captions in the QPlatformTheme context, so this is the
        // "Abbrechen" the dialog cases expect.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc source has to be included after
// its definition.
VX_TEST_MAIN_WIDGETS(TestUserInterface)
#include "tst_UserInterface.moc"
