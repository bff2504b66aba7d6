// The link-address dialog "Internet-Adresse öffnen" offscreen, answered
// through the scripted user-interface seam.

#include "entry/dialogs/wwwAdrDlgForm.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// Searches the whole widget tree below the dialog and gives null when no push button has that
// name. Callers that click the result at once rely on the name being right.
QPushButton* button(const QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Every test builds its own dialog on the stack, so m_dir is the state the tests share.
// EditLinkAddress runs its dialog modally; there the scripted callback stands in for the user, and
// its return value is the answer the caller gets.
class TestwwwAdrDlgForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // WriteOnly truncates, so each data row finds the same content again. A failed write ends the
    // whole program, because a test macro in a helper would leave just the helper.
    QString writeFile(const QString& name) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("<html></html>") < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void init() { scriptedUi().clear(); }
    // Runs after each data row, so an unexpected request is charged to the row that caused it.
    void cleanup() { QCOMPARE(scriptedUi().unexpected(), 0); }

    void testDesignedTexts() {
        TwwwAdrDlgForm dialog;
        QCOMPARE(dialog.windowTitle(), u"Internet-Adresse öffnen");
        QCOMPARE(dialog.EditURL()->text(), u"http://www.");
        QCOMPARE(dialog.EditURL()->toolTip(), u"Internetadresse oder HTML-Datei");
        // A property that is not set reads as 0 through toInt, so this also fails when the help
        // context is absent.
        QCOMPARE(dialog.EditURL()->property("HelpContext").toInt(), 1016);
        QCOMPARE(dialog.LabelInfo()->text(),
                 u"Geben Sie die Adresse eines Dokumentes oder Computers im Internet ein, das "
                 u"bzw. der geöffnet werden soll.");
        QCOMPARE(dialog.LabelExample()->text(),
                 u"Internetadressen beginnen in der Regel mit \"http://www.\"");
        QCOMPARE(dialog.LabelURL()->text(), u"Adresse:");
        const struct {
            const char* name;
            const char* text;
            const char* hint;
        } buttons[] = {
            {"BtnOK", "&OK", "Schließen und Änderung speichern"},
            {"BtnOpenFile", "Datei ö&ffnen...", "Durchsuchen"},
            {"BtnCancel", "&Abbrechen", "Schließen und Änderung verwerfen"},
        };
        // The table holds narrow literals with umlauts, hence fromUtf8 for the comparison.
        // QVERIFY2 leaves the test on a null button before it is dereferenced.
        for (const auto& expected : buttons) {
            const QPushButton* found = button(dialog, expected.name);
            QVERIFY2(found, expected.name);
            QCOMPARE(found->text(), QString::fromUtf8(expected.text));
            QCOMPARE(found->toolTip(), QString::fromUtf8(expected.hint));
        }
        QVERIFY(button(dialog, "BtnOK")->isDefault());
    }

    // The box's text decides where the open dialog starts; a chosen file
    // replaces the text with its full path, a cancelled dialog changes nothing.
    void testOpenFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("startsOnFile");
        QTest::addColumn<bool>("choose");
        QTest::newRow("local file, chosen") << "seite.html" << true << true;
        QTest::newRow("local file, cancelled") << "seite.html" << true << false;
        QTest::newRow("http address") << "http://www.example.org/" << false << true;
        QTest::newRow("https address, any case") << "HTTPS://example.org/a" << false << true;
        QTest::newRow("empty box") << "" << false << true;
    }
    void testOpenFile() {
        QFETCH(QString, text);
        QFETCH(bool, startsOnFile);
        QFETCH(bool, choose);
        const QString local = writeFile(QStringLiteral("seite.html"));
        const QString chosen = writeFile(QStringLiteral("andere.htm"));
        // The folder's path is known at run time only, so the row carries the bare name and the
        // full path is put in here.
        if (text == u"seite.html")
            text = local;
        TwwwAdrDlgForm dialog;
        dialog.EditURL()->setText(text);
        // An empty list stands for the cancelled dialog.
        scriptedUi().answerNextFiles(choose ? QStringList{chosen} : QStringList{});
        button(dialog, "BtnOpenFile")->click();

        // Checked first because a failing QCOMPARE returns, which keeps first() from running on an
        // empty list.
        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        const FileRequest& request = scriptedUi().fileRequests().first();
        QCOMPARE(request.mode, FileRequest::OpenFile);
        QCOMPARE(request.filter, u"HTLM-Dokumente (*.htm *.html);;Alle Dateien (*)");
        QCOMPARE(request.fileName, startsOnFile ? local : QString());
        QCOMPARE(request.directory, startsOnFile ? m_dir.path() : QString());
        QCOMPARE(dialog.EditURL()->text(), choose ? chosen : text);
    }

    // A local name in a folder that does not exist: the dialog proposes the
    // name but starts in no folder.
    void testOpenFileInMissingFolder() {
        TwwwAdrDlgForm dialog;
        const QString missing = m_dir.filePath(QStringLiteral("fehlt/seite.html"));
        dialog.EditURL()->setText(missing);
        scriptedUi().answerNextFiles({});
        dialog.OpenFileClick();
        QCOMPARE(scriptedUi().fileRequests().first().fileName, missing);
        QCOMPARE(scriptedUi().fileRequests().first().directory, QString());
    }

    // Only OK hands the address back; Abbrechen keeps the previous one,
    // whatever was typed or picked before.
    void testEditLinkAddressTakesTheTextOnOkOnly_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("OK") << int(mrOk) << "https://neu.example.org/";
        QTest::newRow("Abbrechen") << int(mrCancel) << "https://alt.example.org/";
    }
    void testEditLinkAddressTakesTheTextOnOkOnly() {
        QFETCH(int, answer);
        QFETCH(QString, expected);
        QString shownText;
        // The callback runs inside the EditLinkAddress call further down, so the locals it
        // captures by reference are still alive.
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            auto& form = static_cast<TwwwAdrDlgForm&>(dialog);
            shownText = form.EditURL()->text();
            // The setText after it replaces the typed "x", so the address expected on OK has no
            // trace of it.
            QTest::keyClicks(form.EditURL(), QStringLiteral("x"));
            form.EditURL()->setText(QStringLiteral("https://neu.example.org/"));
            button(form, answer == mrOk ? "BtnOK" : "BtnCancel")->click();
            // The answer comes from the dialog's own result: if the click did not accept the
            // dialog, the OK row fails on the return value.
            return form.result() == QDialog::Accepted ? mrOk : mrCancel;
        });
        QString address = QStringLiteral("https://alt.example.org/");
        QCOMPARE(EditLinkAddress(address), answer == mrOk);
        QCOMPARE(shownText, u"https://alt.example.org/");
        QCOMPARE(address, expected);
    }

    // A caller's example replaces the designed line; without one (the maker's
    // address is empty in this build) the designed line stays.
    void testExampleLine() {
        QCOMPARE(LinkAddressExample(QStringLiteral("https://www.example.org")),
                 u"Zum Beispiel: \"https://www.example.org\"");
        QCOMPARE(LinkAddressExample(QString()), QString());
        QCOMPARE(MakerLinkExample(), QString());
        // The first round passes an example and expects it unchanged; the second passes an empty
        // string and expects the designed line.
        for (const QString& example : {QStringLiteral("Zum Beispiel: \"x\""), QString()}) {
            QString shown;
            scriptedUi().answerNextDialog([&](QWidget& dialog) {
                shown = static_cast<TwwwAdrDlgForm&>(dialog).LabelExample()->text();
                return mrCancel;
            });
            QString address;
            EditLinkAddress(address, example);
            QCOMPARE(shown, example.isEmpty()
                                ? u"Internetadressen beginnen in der Regel mit \"http://www.\""_s
                                : example);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after the definition.
VX_TEST_MAIN_WIDGETS(TestwwwAdrDlgForm)
#include "tst_wwwAdrDlgForm.moc"
