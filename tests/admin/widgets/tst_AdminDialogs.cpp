/*
 * Tests the password and login dialogs, partly on the widgets themselves and partly through the
 * calls that run them modally, AskAdminPassword and ExecuteLoginForm. A modal dialog is answered
 * by a callback queued on scriptedUi(), which must be queued before the call because the dialog
 * runs inside it. The login tests feed the dialog through program().UserList and the LastLoginName
 * value in the registry, and read the outcome back from program().UserName and the same value.
 * Each test starts with an empty script and a cleared registry, and ends by putting program() back
 * and checking that no unexpected dialog came up.
 */
#include "admin/widgets/LoginForm.h"
#include "admin/widgets/PasswortDlg.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/FormSettings.h"
#include "platform/core/Registry.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using vxtest::scriptedUi;

namespace {

const QString kLastLoginName = QStringLiteral("LastLoginName");

// Opens the key the login dialog keeps its settings under, below the current user. With create
// false a missing key is not an error: the result simply has no open key, which the caller must
// test with hasOpenKey() before reading.
Registry settingsKey(bool create) {
    Registry registry(RegAccess::All);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(program().RegistryPathCfg, create))
        registry.closeKey();
    return registry;
}

// LastLoginName as stored; a null string when the key or a string value is missing.
QString storedLastLoginName() {
    // Passing false matters: a reading check must not create the key whose absence a test wants to
    // prove.
    Registry registry = settingsKey(false);
    // The type is tested before the read, so a number such as the 42 of testLogin counts as no
    // name at all instead of being read as text.
    if (!registry.hasOpenKey() || registry.dataType(kLastLoginName) != RegDataType::String)
        return {};
    return registry.readString(kLastLoginName);
}

} // namespace

class TestAdminDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        scriptedUi().clear();
        vxtest::TestEnvironment::clearRegistry();
        // program() is shared by all tests of the process and they overwrite both fields, so the
        // values are kept here for cleanup().
        m_userName = program().UserName;
        m_userList = program().UserList;
    }
    void cleanup() {
        // The fields are restored before the comparison, because a failing QCOMPARE leaves the
        // function and would carry the changed values into the next test.
        program().UserName = m_userName;
        program().UserList = m_userList;
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // ---- The password dialog

    void testPasswordDialogComponents() {
        TPasswortDlg dialog;
        QCOMPARE(dialog.objectName(), QString("PasswortDlg"));
        QCOMPARE(dialog.windowTitle(), QString("Administrator"));
        QCOMPARE(dialog.HinweisLabel->text(), QString("Paßwort eingeben:"));
        QCOMPARE(dialog.PasswortEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.OKBtn->text(), QString("OK"));
        QVERIFY(dialog.OKBtn->isDefault());
        QCOMPARE(dialog.CancelBtn->text(), QString("Abbrechen"));
        QVERIFY(!HasResizableBorder(dialog));
        // The lookup goes by object name, so it also proves that each widget is named like the
        // member that points to it.
        for (const char* name : {"HinweisLabel", "PasswortEdit", "OKBtn", "CancelBtn"})
            QVERIFY2(dialog.findChild<QWidget*>(QString::fromLatin1(name)), name);
    }

    void testAskAdminPassword_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("shownPrompt");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("password");

        QTest::newRow("OK with the caller's prompt")
            << "Neues Passwort eingeben:" << mrOk << "Neues Passwort eingeben:" << true << "geheim";
        // An empty prompt means that the caller has none, so the label keeps the text the dialog
        // was built with.
        QTest::newRow("OK with the dialog's prompt")
            << "" << mrOk << "Paßwort eingeben:" << true << "geheim";
        // The callback types "geheim" here too, yet the caller's variable has to keep "vorher": a
        // cancelled dialog must not hand its text out.
        QTest::newRow("cancelled") << "Altes Passwort eingeben:" << mrCancel
                                   << "Altes Passwort eingeben:" << false << "vorher";
    }
    void testAskAdminPassword() {
        QFETCH(QString, prompt);
        QFETCH(int, result);
        QFETCH(QString, shownPrompt);
        QFETCH(bool, answered);
        QFETCH(QString, password);

        QString seenPrompt;
        // Runs while AskAdminPassword() shows its dialog, which is why the prompt is copied out
        // here. The value returned is the way the dialog closes. The cast to a reference throws if
        // some other dialog comes up first.
        scriptedUi().answerNextDialog([&](QWidget& widget) {
            auto& dialog = dynamic_cast<TPasswortDlg&>(widget);
            seenPrompt = dialog.HinweisLabel->text();
            dialog.PasswortEdit->setText(QStringLiteral("geheim"));
            return result;
        });
        // The variable starts with a text that differs from the typed one, so a value left alone
        // and a value written can be told apart.
        QString typed = QStringLiteral("vorher");
        QCOMPARE(AskAdminPassword(prompt, typed), answered);
        QCOMPARE(typed, password);
        QCOMPARE(seenPrompt, shownPrompt);
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QVERIFY(scriptedUi().shown().isEmpty());
    }

    void testEachShowingStartsEmptyAndCentred() {
        TPasswortDlg dialog;
        // One dialog object is shown twice, because the reset has to happen on every showing and
        // not just when the dialog is built.
        for (int showing = 0; showing < 2; ++showing) {
            // Text set before show() must be gone once the window is up.
            dialog.PasswortEdit->setText(QStringLiteral("alt"));
            dialog.show();
            // The frame's size and place are settled only when the window system has put the
            // window up, so the geometry is read after this wait.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY2(dialog.PasswortEdit->text().isEmpty(), qPrintable(QString::number(showing)));
            QCOMPARE(dialog.focusWidget(), dialog.PasswortEdit);
            const QRect frame = dialog.frameGeometry();
            const QPoint centre = dialog.screen()->availableGeometry().center();
            // One pixel is allowed for integer rounding of the centre. The distance adds both
            // axes, so being off by one in x and in y gives 2 and fails.
            QVERIFY2((frame.center() - centre).manhattanLength() <= 1,
                     qPrintable(QStringLiteral("centre %1,%2")
                                    .arg(frame.center().x())
                                    .arg(frame.center().y())));
            dialog.PasswortEdit->setText(QStringLiteral("eingegeben"));
            dialog.hide();
        }
    }

    // ---- The login dialog

    void testLoginFormComponents() {
        // The names are unsorted and of mixed case on purpose: a plain comparison of character
        // codes would give Bert, Zoe, anna, while the box must list anna first. The list is set
        // before the form is built, which fills the box from it.
        program().UserList = {QStringLiteral("Zoe"), QStringLiteral("anna"),
                              QStringLiteral("Bert")};
        TLoginForm form;
        QCOMPARE(form.objectName(), QString("LoginForm"));
        QCOMPARE(form.windowTitle(), QString("Anmeldung"));
        QCOMPARE(form.LabelHinweis->text(),
                 QString("Ihr Windows-Benutzername konnte nicht festgestellt werden"));
        QCOMPARE(form.UserNameLabel->text(), QString("Benutzername"));
        QVERIFY(form.UserNameCoBox->isEditable());
        QStringList items;
        for (int i = 0; i < form.UserNameCoBox->count(); ++i)
            items << form.UserNameCoBox->itemText(i);
        QCOMPARE(items, QStringList({"anna", "Bert", "Zoe"}));
        QCOMPARE(form.OkBtn->text(), QString("&OK"));
        QVERIFY(form.OkBtn->isDefault());
        QCOMPARE(form.AbbruchBtn->text(), QString("&Beenden"));
        QCOMPARE(form.HilfeBtn->text(), QString("&Überblick"));
        QCOMPARE(form.HilfeBtn->toolTip(), QString("Hilfe-Überblick"));
        QVERIFY(!HasResizableBorder(form));

        form.HilfeBtn->click(); // nothing happens without a handler
        QList<int> topics;
        form.OnHelp = [&topics](int topic) { topics << topic; };
        form.HilfeBtn->click();
        QCOMPARE(topics, QList<int>{1940});
    }

    // Each row describes one complete run of the login: what is stored and listed before, what the
    // user types, how the dialog closes, and what must hold afterwards. Rows with a blank or empty
    // name close with mrCancel, as OK is disabled for them.
    void testLogin_data() {
        QTest::addColumn<QVariant>("stored");     // LastLoginName before; null: no key
        QTest::addColumn<QStringList>("users");   // program().UserList
        QTest::addColumn<QVariant>("typed");      // the user's text; null: left as preset
        QTest::addColumn<int>("result");          // how the dialog closes
        QTest::addColumn<QString>("preset");      // the text the dialog starts with
        QTest::addColumn<bool>("okEnabled");      // after typing
        QTest::addColumn<QString>("userName");    // afterwards; null: unchanged
        QTest::addColumn<QVariant>("remembered"); // LastLoginName afterwards

        const QStringList users = {"Meier", "Müller"};
        // A null variant stands for "nothing" in three columns: no stored value, no typing, and no
        // remembered name.
        const QVariant none;
        QTest::newRow("last name preset") << QVariant("Müller") << users << none << mrOk << "Müller"
                                          << true << "Müller" << QVariant("Müller");
        // The stored blanks are dropped when the field is preset, and OK then writes the trimmed
        // name back over the old value.
        QTest::newRow("last name trimmed") << QVariant("  Schulz ") << users << none << mrOk
                                           << "Schulz" << true << "Schulz" << QVariant("Schulz");
        QTest::newRow("typed name trimmed")
            << QVariant("Meier") << users << QVariant("  Hans Schmidt ") << mrOk << "Meier" << true
            << "Hans Schmidt" << QVariant("Hans Schmidt");
        // The typed name matches a list entry without regard to case, so the program gets the
        // entry's spelling "Müller", while the registry keeps "MÜLLER" as it was typed.
        QTest::newRow("list spelling taken, remembered as typed")
            << none << users << QVariant("MÜLLER") << mrOk << "" << true << "Müller"
            << QVariant("MÜLLER");
        QTest::newRow("blank name disables OK")
            << QVariant("Meier") << users << QVariant("   ") << mrCancel << "Meier" << false
            << QString() << QVariant("Meier");
        QTest::newRow("Beenden leaves the name alone")
            << QVariant("Meier") << users << none << mrCancel << "Meier" << true << QString()
            << QVariant("Meier");
        QTest::newRow("missing key leaves the text empty")
            << none << users << none << mrCancel << "" << false << QString() << none;
        // The number 42 stays in the registry after the cancel, but storedLastLoginName() accepts
        // strings only and so reports nothing remembered.
        QTest::newRow("value of another type leaves the text empty")
            << QVariant(42) << users << none << mrCancel << "" << false << QString() << none;
    }
    void testLogin() {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, users);
        QFETCH(QVariant, typed);
        QFETCH(int, result);
        QFETCH(QString, preset);
        QFETCH(bool, okEnabled);
        QFETCH(QString, userName);
        QFETCH(QVariant, remembered);

        // The variant's type picks how the value is written. A null variant matches neither
        // branch, so the key is not even created, which is the case of the missing key.
        if (stored.typeId() == QMetaType::QString)
            settingsKey(true).writeString(kLastLoginName, stored.toString());
        else if (stored.typeId() == QMetaType::Int)
            settingsKey(true).writeInteger(kLastLoginName, stored.toInt());
        program().UserList = users;
        // A name that no row lists or types, so that an unchanged user name can be recognised
        // afterwards.
        program().UserName = QStringLiteral("vorher");

        QString seenPreset;
        bool seenOkEnabled = false;
        scriptedUi().answerNextDialog([&](QWidget& widget) {
            auto& form = dynamic_cast<TLoginForm&>(widget);
            // The preset has to be read before the callback types, since typing replaces it.
            seenPreset = form.UserNameCoBox->currentText();
            // Only a null variant skips the typing. The three blanks of the "blank name" row are a
            // value and do reach the field.
            if (!typed.isNull())
                form.UserNameCoBox->setEditText(typed.toString());
            seenOkEnabled = form.OkBtn->isEnabled();
            return result;
        });
        QCOMPARE(ExecuteLoginForm(), result == mrOk);
        QCOMPARE(seenPreset, preset);
        QCOMPARE(seenOkEnabled, okEnabled);
        // A null userName in the row means that the login must not have touched the name, so
        // "vorher" is expected.
        QCOMPARE(program().UserName, userName.isNull() ? QString("vorher") : userName);
        // Tests for null and not for empty, so that a stored empty name would not pass as a
        // missing one.
        if (remembered.isNull())
            QVERIFY(storedLastLoginName().isNull());
        else
            QCOMPARE(storedLastLoginName(), remembered.toString());
    }

    // A blank typed at the end stays while the user types, so a name may hold
    // one; leaving the field trims it.
    void testTypingKeepsInnerBlank() {
        TLoginForm form;
        form.show();
        form.activateWindow();
        // Key events and focus changes reach the field properly only in an active window, and the
        // trimming under test hangs on the field losing the focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.UserNameCoBox->lineEdit()->setFocus();
        QTRY_VERIFY(form.UserNameCoBox->lineEdit()->hasFocus());
        // The leading blank disappears while typing, the one between the names and the one at the
        // end stay: " Hans Meier " gives "Hans Meier ".
        QTest::keyClicks(form.UserNameCoBox->lineEdit(), QStringLiteral(" Hans Meier "));
        QCOMPARE(form.UserNameCoBox->currentText(), QString("Hans Meier "));
        QVERIFY(form.OkBtn->isEnabled());
        // Moving the focus to another widget is what leaves the field. The result is polled for,
        // as the focus change may take a turn of the event loop.
        form.AbbruchBtn->setFocus();
        QTRY_COMPARE(form.UserNameCoBox->currentText(), QString("Hans Meier"));
        // Closes the form by a direct call, as it was shown without a modal loop. With mrOk this
        // step hands the name to program() and to the registry, whose key did not exist before.
        form.FormClose(mrOk);
        QCOMPARE(program().UserName, QString("Hans Meier"));
        QCOMPARE(storedLastLoginName(), QString("Hans Meier"));
    }

private:
    // The fields of program() as they were before the running test; set by init() and read by
    // cleanup().
    QString m_userName;
    QStringList m_userList;
};

VX_TEST_MAIN_WIDGETS(TestAdminDialogs)
#include "tst_AdminDialogs.moc"
