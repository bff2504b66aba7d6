#include "platform/core/UserInterface.h"
#include "platform/widgets/WidgetUserInterface.h"

#include "tests/support/ModalDriver.h"
#include "tests/support/VxTestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The modal widget as a pointer, as the cases below use it.
void whenModalShownPtr(std::function<void(QWidget*)> act) {
    vxtest::whenModalShown<QWidget>([act](QWidget& modal) { act(&modal); });
}

QAbstractButton* buttonWithText(QWidget* box, const QString& text) {
    for (auto* button : box->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (auto* button : box->buttons())
        texts.append(button->text());
    texts.sort();
    return texts;
}

} // namespace

class TestUserInterface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { vxtest::scriptedUi().clear(); }

    void testHeadlessAnswersWithDefaultOrFirstButton_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultResult");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes-no") << int(mbYesNo) << mrNone << mrYes;
        QTest::newRow("ok-cancel with default") << int(mbOKCancel) << mrCancel << mrCancel;
        QTest::newRow("help only") << int(mbHelp) << mrNone << mrNone;
        QTest::newRow("retry-cancel") << int(mbRetry | mbCancel) << mrNone << mrCancel;
    }
    void testHeadlessAnswersWithDefaultOrFirstButton() {
        QFETCH(int, buttons);
        QFETCH(int, defaultResult);
        QFETCH(int, expected);
        setUserInterface(nullptr);
        const TModalResult result =
            MessageDlg("Frage", mtConfirmation, TMsgDlgButtons::fromInt(buttons), 0, defaultResult);
        setUserInterface(&vxtest::scriptedUi());
        QCOMPARE(result, expected);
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
        QCOMPARE(shown[1].request.type, mtCustom);
        QCOMPARE(vxtest::scriptedUi().unexpected(), 1); // ShowMessage had no scripted answer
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
        whenModalShownPtr([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seenButtons = buttonTexts(box);
            seenTitle = box->windowTitle();
            noIsDefault = box->defaultButton() && box->defaultButton()->text() == "&Nein";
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
        whenModalShownPtr([](QWidget* modal) {
            buttonWithText(modal, "&Hilfe")->click();
            // The box comes back: answer it the second time.
            whenModalShownPtr([](QWidget* again) { buttonWithText(again, "OK")->click(); });
        });
        QCOMPARE(ui.showMessage(request), mrOk);
        QCOMPARE(helpAsked, 16100);
    }

    void testWidgetProgressReportsCancel() {
        WidgetUserInterface ui;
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
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        whenModalShownPtr([](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile("zuordnung");
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept()
        });
        const QStringList chosen = ui.askForFiles(request);
        QCOMPARE(chosen, QStringList{QDir::tempPath() + "/zuordnung.map"});
    }

    void testGermanQtTranslationsLoad() {
        QVERIFY(installGermanQtTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
    }
};

VX_TEST_MAIN(TestUserInterface)
#include "tst_UserInterface.moc"
