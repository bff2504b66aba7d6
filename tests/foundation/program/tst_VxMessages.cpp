#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <functional>

using vxtest::scriptedUi;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

QString silencedKey() {
    return program().RegistryPath + "ShowMessageDlgs";
}

void storeShowValue(const QString& key, int value) {
    Registry registry;
    registry.setRootKey(RootKey::CurrentUser);
    QVERIFY(registry.openKey(silencedKey(), true));
    registry.writeInteger(key, value);
}

std::optional<int> storedShowValue(const QString& key) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKeyReadOnly(silencedKey()) || !registry.valueExists(key))
        return std::nullopt;
    return registry.readInteger(key);
}

} // namespace

class TestVxMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        scriptedUi().clear();
        vxtest::TestEnvironment::clearRegistry();
        auto settings = std::make_shared<TConfiguration>();
        settings->CommonFilesPath = vxtest::TestEnvironment::instance().root() + "/common/";
        settings->ErrorMessage = "Tel. 123";
        QDir().mkpath(settings->CommonFilesPath);
        program().SetConfiguration(settings);
    }

    void testSilencedDialogAnswersDefaultWithoutShowing() {
        storeShowValue("TFormPrintEx.BtnCreatePrnFile", 0);
        QCOMPARE(MessageDlgWithDontShowAgain("TFormPrintEx.BtnCreatePrnFile",
                                             "Druckdatei erstellen?", mtConfirmation, mbYesNo,
                                             mrNo),
                 mrNo);
        QCOMPARE(scriptedUi().shown().size(), 0);
    }

    void testDialogShowsWhenValueSaysShow_data() {
        QTest::addColumn<int>("stored"); // -1: no value at all
        QTest::newRow("no value") << -1;
        QTest::newRow("value 1") << 1;
        QTest::newRow("any other value") << 7;
    }
    void testDialogShowsWhenValueSaysShow() {
        QFETCH(int, stored);
        if (stored >= 0)
            storeShowValue("iSED.dll-DeleteTmpFiles", stored);
        scriptedUi().answerNext(mrYes);
        QCOMPARE(MessageDlgWithDontShowAgain("iSED.dll-DeleteTmpFiles",
                                             "Temporäre Dateien löschen?", mtConfirmation, mbYesNo,
                                             mrNo),
                 mrYes);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown()[0].request;
        QCOMPARE(box.checkBoxText, QString("Diesen Dialog erneut &zeigen"));
        QVERIFY(box.checkBoxChecked);
    }

    void testClearedCheckBoxSilencesTheDialog() {
        scriptedUi().answerNext(mrOk, false);
        QCOMPARE(MessageDlgWithDontShowAgain("ActViewDtsDocArchiveInformation",
                                             "Archivierte Dokumente", mtInformation, mbOK, mrOk),
                 mrOk);
        QCOMPARE(storedShowValue("ActViewDtsDocArchiveInformation"), std::optional<int>(0));
        QCOMPARE(MessageDlgWithDontShowAgain("ActViewDtsDocArchiveInformation",
                                             "Archivierte Dokumente", mtInformation, mbOK,
                                             mrCancel),
                 mrCancel);
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    void testCheckedBoxWritesNothing() {
        scriptedUi().answerNext(mrOk, true);
        MessageDlgWithDontShowAgain("TSendMailForm.PopupSendShellExecuteClick", "Ohne MAPI senden",
                                    mtWarning, mbOK, mrOk);
        QCOMPARE(storedShowValue("TSendMailForm.PopupSendShellExecuteClick"), std::nullopt);
    }

    void testShortMessageIsPaddedForTheCheckBox_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one word") << "Hallo"
                                  << "Hallo" + QString(46, ' ') + "\r\r";
        QTest::newRow("as long as the caption") << QString(28, 'x') << QString(28, 'x') + "\r\r";
        QTest::newRow("longer") << QString(40, 'x') << QString(40, 'x') + "\r\r";
    }
    void testShortMessageIsPaddedForTheCheckBox() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        scriptedUi().answerNext(mrOk);
        MessageDlgWithDontShowAgain("TFormPrintEx.BtnPrinterSetupClick", message, mtInformation,
                                    mbOK, mrOk);
        QCOMPARE(scriptedUi().shown()[0].request.text, shown);
    }

    void testFailureToStoreTheChoiceIsLoggedAndTheAnswerCounts() {
        const QString blocker = vxtest::TestEnvironment::instance().tempFolder() + "/user-blocker";
        vxtest::writeFile(blocker, "file");
        vxtest::EnvironmentOverride hive("ZADARUD_USER_HIVE", blocker + "/user.reg");
        scriptedUi().answerNext(mrYes, false);
        QCOMPARE(MessageDlgWithDontShowAgain("TFormDbMatch.BtnExecuteClick-DirWatchStop",
                                             "Überwachung beendet", mtWarning, mbYesNo, mrNo),
                 mrYes);
        QVERIFY(
            vxtest::fileText(ErrorLogFile()).contains("TFormDbMatch.BtnExecuteClick-DirWatchStop"));
    }

    void testFixedBoxes_data() {
        QTest::addColumn<std::function<void()>>("call");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("helpContext");
        QTest::newRow("abort") << std::function<void()>([] { ConfirmAbortFunction(); })
                               << "Funktion abbrechen?" << int(mtConfirmation) << int(mbYesNo) << 0;
        QTest::newRow("pending import")
            << std::function<void()>([] { ConfirmImportPendingFiles(); })
            << "Die Liste der zu importierenden Dateien enthält noch Einträge. Möchten Sie die "
               "Dokumente "
               "jetzt übernehmen?"
            << int(mtWarning) << int(mbYesNoCancel | mbHelp) << 4002;
        QTest::newRow("index running")
            << std::function<void()>([] { ShowFtiUpdateRunning(); })
            << "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."
            << int(mtInformation) << int(mbOK | mbHelp) << 4509;
        QTest::newRow("key value")
            << std::function<void()>([] { KeyValueErrorDlg("DOCID", "gesperrt"); })
            << "Der Schlüsselwert für \"DOCID\" konnte nicht ermittelt werden:\rgesperrt"
            << int(mtError) << int(mbCancel | mbRetry | mbHelp) << 90006;
        QTest::newRow("file not found")
            << std::function<void()>([] { ShowFileNotFound("/a/b.doc"); })
            << "Die Datei \"/a/b.doc\" wurde nicht gefunden." << int(mtError) << int(mbOK) << 0;
        QTest::newRow("copy failed")
            << std::function<void()>([] { ShowCopyMoveFailed("/a/b.doc"); })
            << "\"/a/b.doc\" konnte nicht kopiert/verschoben werden. Schließen Sie "
               "bitte die Datei, falls sie noch geöffnet ist."
            << int(mtWarning) << int(mbOKCancel) << 0;
        QTest::newRow("locked") << std::function<void()>([] { ShowFunctionLockedByAdmin(); })
                                << "Diese Funktion wurde vom Administrator gesperrt."
                                << int(mtWarning) << int(mbOK | mbHelp) << 16100;
        QTest::newRow("admin login")
            << std::function<void()>([] { ConfirmAdminLogin(); })
            << "Administrator-Rechte erforderlich.\rFür diese Funktion benötigen Sie "
               "Administrator-Rechte. Möchten Sie sich als Administrator "
               "anmelden?\rTel. 123"
            << int(mtConfirmation) << int(mbYesNo) << 0;
        QTest::newRow("no edit right")
            << std::function<void()>([] { ShowNoEditRight(); })
            << "Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.\rTel. 123"
            << int(mtInformation) << int(mbOK | mbHelp) << 16901;
        QTest::newRow("unregistered extension")
            << std::function<void()>([] { ConfirmUnregisteredExtension("/a/Brief.doc", "Excel"); })
            << "\".doc\"-Dateien sind für den Dokumenttyp \"Excel\" nicht registriert.\rMöchten "
               "Sie dem "
               "Dokument \"/a/Brief.doc\" wirklich den Dokumenttyp \"Excel\" zuordnen?"
            << int(mtWarning) << int(mbYesNo) << 0;
        QTest::newRow("extension of a name not given yet")
            << std::function<void()>(
                   [] { ConfirmUnregisteredExtension("[automatisch].xls", "Word"); })
            << "\".xls\"-Dateien sind für den Dokumenttyp \"Word\" nicht registriert.\rMöchten Sie "
               "dem "
               "Dokument \".xls\" wirklich den Dokumenttyp \"Word\" zuordnen?"
            << int(mtWarning) << int(mbYesNo) << 0;
        QTest::newRow("batch: rights only")
            << std::function<void()>([] { ShowBatchChangeResult(10, 2, 0, ""); })
            << "2 von 10 Dokumenten wurde(n) nicht geändert, weil Ihnen die "
               "erforderlichen Berechtigungen fehlen."
            << int(mtWarning) << int(mbOK | mbHelp) << 16901;
        QTest::newRow("batch: both and extra")
            << std::function<void()>([] { ShowBatchChangeResult(10, 2, 3, "Siehe Protokoll."); })
            << "2 von 10 Dokumenten wurde(n) nicht geändert, weil Ihnen die erforderlichen "
               "Berechtigungen "
               "fehlen.\r3 von 10 Dokumenten wurde(n) wegen einem Fehler nicht geändert. Die "
               "Datensätze "
               "werden ggf. von anderen Anwendern bearbeitet.\rSiehe Protokoll."
            << int(mtWarning) << int(mbOK | mbHelp) << 16901;
        QTest::newRow("batch: errors only")
            << std::function<void()>([] { ShowBatchChangeResult(5, 0, 1, ""); })
            << "1 von 5 Dokumenten wurde(n) wegen einem Fehler nicht geändert. Die Datensätze "
               "werden ggf. "
               "von anderen Anwendern bearbeitet."
            << int(mtWarning) << int(mbOK | mbHelp) << 90009;
        QTest::newRow("batch: nothing failed")
            << std::function<void()>([] { ShowBatchChangeResult(5, 0, 0, "Fertig."); })
            << "\rFertig." << int(mtWarning) << int(mbOK | mbHelp) << 90009;
    }
    void testFixedBoxes() {
        QFETCH(std::function<void()>, call);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(int, buttons);
        QFETCH(int, helpContext);
        scriptedUi().answerNext(mrOk);
        call();
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown()[0].request;
        QCOMPARE(box.text, text);
        QCOMPARE(int(box.type), type);
        QCOMPARE(int(box.buttons), buttons);
        QCOMPARE(box.helpContext, helpContext);
    }
};

VX_TEST_MAIN(TestVxMessages)
#include "tst_VxMessages.moc"
