/*
 * Checks that the cut, copy and paste actions follow whichever widget has the focus. The fixture
 * builds one window, one controller and one set of actions, and the test functions share them
 * along with the system clipboard. Tests move the focus, change the selection or the clipboard,
 * and then read the enabled state, at times without calling Update() so that the automatic refresh
 * is covered too. Pasted data passes from the clipboard through OnSetData into a TtaoText, and
 * from there through OnSetDataPaste into m_pasted.
 */
#include "mainwindow/dragdrop/TaoActions.h"
#include "mainwindow/dragdrop/TaoController.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

// A window with a search field and a controlled list accepting text.
class TestTaoActions : public QObject {
    Q_OBJECT

    QWidget m_window;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    TtaoWinControl* m_controller = nullptr;
    bool m_pasteAllowed = true;
    // Nothing clears this list between tests, so a comparison sees every paste made since the
    // start.
    QStringList m_pasted;
    TtaoCut* m_cut = nullptr;
    TtaoCopy* m_copy = nullptr;
    TtaoPaste* m_paste = nullptr;
    TtaoPasteSpecial* m_pasteSpecial = nullptr;
    TtaoShowPasteErrors* m_showErrors = nullptr;

    void focus(QWidget* widget) {
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

private Q_SLOTS:
    void initTestCase() {
        auto* layout = new QVBoxLayout(&m_window);
        m_edit = new QLineEdit(QStringLiteral("Rechnung 2024"), &m_window);
        m_list = new QListWidget(&m_window);
        layout->addWidget(m_edit);
        layout->addWidget(m_list);
        m_controller = new TtaoWinControl(&m_window);
        m_controller->SetControl(m_list);
        auto* in = new TtaoInFormat;
        in->SetFormatName(QStringLiteral("CF_TEXT"));
        // Wraps the clipboard text in a TtaoText, the type that OnSetDataPaste casts back to.
        in->OnSetData = [](TtaoInFormat&, const QMimeData& Source, TtaoDataPtr& Data) {
            Data = std::make_shared<TtaoText>(Source.text());
        };
        m_controller->AddFormat(in);
        // The flag is read on each call, so a test can flip it at any time. Actions other than
        // uaPaste are refused whatever its value.
        m_controller->OnUpdateAction = [this](TtaoWinControl&, TtaoUpdateAction Action,
                                              bool& Enable) {
            Enable = Action == TtaoUpdateAction::uaPaste && m_pasteAllowed;
        };
        // Data that is null or not a TtaoText still appends an empty string, so no call goes
        // unrecorded.
        m_controller->OnSetDataPaste = [this](TtaoWinControl&, const TtaoDataPtr& Data) {
            QString text;
            if (const auto* t = dynamic_cast<const TtaoText*>(Data.get()))
                t->GetText(text);
            m_pasted.append(text);
        };
        m_cut = new TtaoCut(this);
        m_copy = new TtaoCopy(this);
        m_paste = new TtaoPaste(this);
        m_pasteSpecial = new TtaoPasteSpecial(this);
        m_showErrors = new TtaoShowPasteErrors(this);
        m_window.show();
        // QApplication::focusWidget() reports a widget only while its window is active, and every
        // test relies on it.
        QApplication::setActiveWindow(&m_window);
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
    }

    void cleanup() {
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
        vxtest::scriptedUi().clear();
    }

    // The fixture assigns none of these values, so they must come from the action classes
    // themselves.
    void testCaptionsShortcutsHints() {
        QCOMPARE(m_cut->text(), QStringLiteral("&Ausschneiden"));
        QCOMPARE(m_cut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        QCOMPARE(m_cut->HelpContext(), 303);
        QCOMPARE(m_cut->statusTip(),
                 QStringLiteral("Verschiebt den markierten Text in die Zwischenablage"));
        QCOMPARE(m_copy->toolTip(), QStringLiteral("Kopieren"));
        QCOMPARE(m_copy->HelpContext(), 302);
        QCOMPARE(m_paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(m_pasteSpecial->text(), QStringLiteral("Einfügen &als..."));
        QCOMPARE(m_pasteSpecial->HelpContext(), 301);
        QCOMPARE(m_showErrors->text(), QStringLiteral("Einfügefehler anzeigen"));
    }

    // The search field answers for itself: a selection enables cut and copy,
    // and copy puts the selected text on the clipboard.
    void testEditBoxCopiesItsSelection() {
        // Starting empty keeps paste disabled at first and lets the check right after trigger()
        // show that the copy has not run yet.
        QGuiApplication::clipboard()->clear();
        focus(m_edit);
        m_edit->deselect();
        m_copy->Update();
        QVERIFY(!m_copy->isEnabled());
        QVERIFY(!m_cut->isEnabled());
        QVERIFY(!m_paste->isEnabled());
        // Eight characters from position 0 of "Rechnung 2024" select "Rechnung", the text expected
        // on the clipboard below.
        m_edit->setSelection(0, 8);
        m_copy->Update();
        m_cut->Update();
        QVERIFY(m_copy->isEnabled());
        QVERIFY(m_cut->isEnabled());
        m_copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString()); // queued
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Rechnung"));
        QVERIFY(m_paste->isEnabled()); // refreshed by the clipboard's change
        QVERIFY(!m_showErrors->isEnabled());
    }

    // The controlled list answers through its controller: paste follows the
    // owner's update rule and the clipboard's formats; focus moves refresh.
    void testControlledWidgetFollowsController() {
        QGuiApplication::clipboard()->setText(QStringLiteral("Projekt A"));
        // Focus goes to the edit first so that focusing the list is a real change; no Update()
        // follows, so that change alone must refresh the actions.
        focus(m_edit);
        m_pasteAllowed = false;
        focus(m_list);
        QVERIFY(!m_paste->isEnabled());
        QVERIFY(!m_pasteSpecial->isEnabled());
        QVERIFY(!m_copy->isEnabled()); // no offered format
        // Flipping the flag notifies nobody, hence the explicit Update().
        m_pasteAllowed = true;
        m_paste->Update();
        QVERIFY(m_paste->isEnabled());
        m_paste->trigger();
        QTRY_COMPARE(m_pasted, QStringList{"Projekt A"});

        // The clipboard takes ownership of this object. Its sole format does not match CF_TEXT, so
        // paste must go off although m_pasteAllowed is still true.
        auto* other = new QMimeData;
        other->setData(QStringLiteral("fmt/other"), "x");
        QGuiApplication::clipboard()->setMimeData(other);
        QVERIFY(!m_paste->isEnabled());
        m_showErrors->Update();
        QVERIFY(!m_showErrors->isEnabled());
    }

    // An item view's in-place editor: copy by its selection alone, cut and
    // paste only when the view's controller agrees as well.
    void testInPlaceEditorAsksItsView_data() {
        QTest::addColumn<bool>("viewAgrees");
        QTest::newRow("view agrees") << true;
        QTest::newRow("view refuses") << false;
    }
    void testInPlaceEditorAsksItsView() {
        QFETCH(bool, viewAgrees);
        // Declared before the controller, so the table is destroyed after it and then leaves
        // m_window by itself.
        QTableWidget table(1, 1, &m_window);
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Zelle")));
        m_window.layout()->addWidget(&table);
        TtaoWinControl controller;
        controller.SetControl(&table);
        // Gives the view a format to offer, leaving the cut result to depend on viewAgrees.
        controller.AddFormat(new TtaoOutFormat);
        auto* in = new TtaoInFormat;
        in->SetFormatName(QStringLiteral("CF_TEXT"));
        controller.AddFormat(in);
        // Copy gets the same answer as the others, so its staying enabled in the refusing row
        // shows that the selection decides.
        controller.OnUpdateAction = [&](TtaoWinControl&, TtaoUpdateAction, bool& Enable) {
            Enable = viewAgrees;
        };
        QGuiApplication::clipboard()->setText(QStringLiteral("neu"));
        table.setFocus();
        table.editItem(table.item(0, 0));
        // editItem() opens the editor and focuses it; the cast gives null if anything else holds
        // the focus.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), table.viewport());
        editor->selectAll();
        for (TtaoAction* action : std::initializer_list<TtaoAction*>{m_cut, m_copy, m_paste})
            action->Update();
        QVERIFY(m_copy->isEnabled());
        QCOMPARE(m_cut->isEnabled(), viewAgrees);
        QCOMPARE(m_paste->isEnabled(), viewAgrees);
        // Takes the focus out of the editor before the local table and controller are destroyed.
        focus(m_edit);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included at the end.
VX_TEST_MAIN_WIDGETS(TestTaoActions)

#include "tst_TaoActions.moc"
