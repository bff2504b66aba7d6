/*
 * Drives the edit actions through the action registry against a real window, so that focus,
 * selection and enabling rules take part as in use. init() puts a fresh database file with four
 * documents into its own directory, and each test then calls start(), which builds the data
 * module, the host window and the controllers on it. The helpers select() and focus() set up the
 * state, run() refreshes the rules and executes an action by name. Results are read from the
 * widgets, from the list of actions asked to run, and from the database file itself. cleanup()
 * takes the window down before the directory goes.
 */
#include "mainwindow/exchange/ClipboardController.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

// The edit menu on the focused widget: the clipboard's commands, and delete
// and select-all on the grid's documents or the focused edit box. The grid is
// the real one over an archive of four letters; the navigator is a plain tree.
class TestEditActions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Declared before the host, which is built on a reference to this module, so that member
    // destruction takes the host away first.
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<ControllerHost> m_host;
    DocumentGridController* m_grid = nullptr; // children of the host window
    ClipboardController* m_clipboard = nullptr;
    QStringList m_ran; // the actions asked to run, in order

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QTreeView* grid() const { return m_grid->Grid(); }
    ActionRegistry& actions() const { return *m_host->actions; }

    // Has to be the first call of a test: archive(), grid() and actions() dereference what is
    // created here. It is not part of init(), so a test decides for itself when the window
    // appears. A failing QVERIFY in here leaves only this function, not the test that called it.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        program().SetConfiguration(m_config);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        QMainWindow& window = m_host->window;
        m_grid = new DocumentGridController(window, *m_host->session, actions(), m_host->status);
        // The grid joins the session before OpenDocumentDatabase() below, so it is already a
        // participant when the archive is opened.
        m_host->session->AddParticipant(*m_grid);
        auto* splitter = new QSplitter(&window);
        auto* navigator = new QTreeWidget(splitter);
        splitter->addWidget(navigator);
        splitter->addWidget(m_grid->GridView());
        window.setCentralWidget(splitter);
        m_clipboard =
            new ClipboardController(window, *m_host->session, actions(), *grid(), *navigator);
        m_clipboard->CreateActions(*m_host->menus);
        m_clipboard->CreateDeleteAndSelectAllActions(*m_host->menus);
        m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        archive().SelectAllDocuments();
        m_grid->ApplyLoadAllRecords();
        window.show();
        // QApplication::focusWidget() is null while no window of the program is active, so focus()
        // could not succeed without the activation that follows.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Every run passes the registry's gate: note it there.
        TMainActionList& list = actions().List();
        // The init capture copies the old handler before the assignment replaces it, so gate is
        // the registry's own and not this lambda. The name is noted before the gate is asked, so
        // m_ran also holds actions that the gate then stops.
        list.OnExecute = [this, gate = list.OnExecute](QAction& Action, bool& Handled) {
            m_ran << Action.objectName();
            if (gate)
                gate(Action, Handled);
        };
    }
    // Selects grid rows (from 0); the current document is the last one.
    void select(const QList<int>& rows) {
        // Grid rows count from 0 and record numbers from 1: for {0, 1} record 2 becomes current.
        // The list must not be empty, because last() needs an element.
        archive().QueryDoc()->SetRecNo(rows.last() + 1);
        m_grid->CurrentDocChanged();
        grid()->selectionModel()->clear();
        for (int row : rows)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    // Waits until the focus has really arrived, because the edit actions choose their target by
    // the focused widget.
    void focus(QWidget* widget) {
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
    // Refreshes the update rules first, since they depend on the focus and selection just set. The
    // result does not tell whether the action did its work: the delete tests expect true for a
    // disabled action as well and check its state separately.
    bool run(const QString& action) {
        actions().UpdateActions();
        return actions().ExecuteAction(action);
    }
    // Asks the database file rather than the archive's data set, so it counts what is stored and
    // not what the grid shows.
    int documentCount() const {
        return sqliteValues(path(QStringLiteral("archive.vxp")),
                            QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    void init() {
        // Must come before any use of path(), which dereferences this directory.
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_ran.clear();
        // Written to the file before start() opens it, so the documents are there when the archive
        // is first read.
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, USERNAME) "
                            "VALUES (1, 'Brief 1', 'Brief', 'D', 'anna'), "
                            "(2, 'Brief 2', 'Brief', 'D', 'anna'), "
                            "(3, 'Brief 3', 'Brief', 'D', 'anna'), "
                            "(4, 'Plan', 'Zeichnung', 'D', 'anna')")});
    }

    void cleanup() {
        // The clipboard belongs to the whole application and would otherwise carry its text into
        // the next case.
        QGuiApplication::clipboard()->clear();
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        // The directory goes last because the database file that the window and the data module
        // worked on lies in it.
        m_dir.reset();
    }

    // ---- The clipboard's commands

    // The edit actions work on the focused widget: a line edit copies its
    // own selection; the grid pastes only what it accepts.
    void testEditActionsFollowTheFocus() {
        start();
        auto* line = new QLineEdit(&m_host->window);
        line->show();
        line->setText(QStringLiteral("Rechnung 2024"));
        focus(line);
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        // Without a selection there is nothing to copy.
        actions().ExecuteAction(QStringLiteral("ActEditCopy"));
        QVERIFY(!actions().IsActionEnabled(QStringLiteral("ActEditCopy")));
        // The first eight characters of "Rechnung 2024" are "Rechnung", the text expected on the
        // clipboard below.
        line->setSelection(0, 8);
        actions().ExecuteAction(QStringLiteral("ActEditCopy"));
        QVERIFY(actions().IsActionEnabled(QStringLiteral("ActEditCopy")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Rechnung"));
        // Positions 9 to 12 hold "2024". Pasting replaces this selection, which turns the line
        // into "Rechnung Rechnung".
        line->setSelection(9, 4);
        actions().ExecuteAction(QStringLiteral("ActEditPaste"));
        QTRY_COMPARE(line->text(), QStringLiteral("Rechnung Rechnung"));

        focus(grid());
        // Text is on the clipboard, but the grid accepts none of it.
        actions().ExecuteAction(QStringLiteral("ActEditPaste"));
        QVERIFY(!actions().IsActionEnabled(QStringLiteral("ActEditPaste")));
        actions().ExecuteAction(QStringLiteral("ActEditShowPasteErrors"));
        QVERIFY(!actions().IsActionEnabled(QStringLiteral("ActEditShowPasteErrors")));
    }

    // ---- Delete and select all

    // Delete takes the selected text of the focused editor and never a
    // document; without a selection it is disabled.
    void testEditDeleteOnFocusedEditor_data() {
        QTest::addColumn<QString>("kind");
        // A start of -1 stands for no selection; in those rows the text must stay as it was.
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("textAfter");
        // In "Hallo Welt" the four characters from position 6 are "Welt", so the blank before them
        // remains.
        QTest::newRow("line edit") << u"line"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("editable combo box") << u"combo"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("plain text edit") << u"plain"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("rich text edit") << u"rich"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("line edit without selection") << u"line"_s << -1 << false << u"Hallo Welt"_s;
        QTest::newRow("text edit without selection")
            << u"plain"_s << -1 << false << u"Hallo Welt"_s;
    }
    void testEditDeleteOnFocusedEditor() {
        QFETCH(QString, kind);
        QFETCH(int, selectionStart);
        QFETCH(bool, enabled);
        QFETCH(QString, textAfter);
        start();
        // Two documents are selected in the grid on purpose: if delete went by the grid's
        // selection instead of the focus, it would have something to act on, and the checks at the
        // end would notice.
        select({0, 1});
        const QString text = QStringLiteral("Hallo Welt");
        // The widget that gets the focus. It can differ from the one holding the text, so reading
        // and selecting go through the two functions below and the checks are the same for each
        // kind.
        QWidget* editor = nullptr;
        std::function<QString()> textOf;
        std::function<void()> selectText;
        // A text edit's selection from selectionStart, four characters long.
        const auto selectIn = [selectionStart](auto* edit) {
            // A new cursor stands at position 0 with nothing selected, which serves the rows
            // without a selection. It is separate from the editor's own cursor and has no effect
            // until setTextCursor() hands it over.
            QTextCursor cursor(edit->document());
            if (selectionStart >= 0) {
                cursor.setPosition(selectionStart);
                cursor.setPosition(selectionStart + 4, QTextCursor::KeepAnchor);
            }
            edit->setTextCursor(cursor);
        };
        QWidget* parent = &m_host->window;
        if (kind == u"line" || kind == u"combo") {
            QLineEdit* line = nullptr;
            if (kind == u"line") {
                line = new QLineEdit(text, parent);
                editor = line;
            } else {
                auto* combo = new QComboBox(parent);
                combo->setEditable(true);
                combo->setEditText(text);
                line = combo->lineEdit();
                // The line edit of an editable combo box passes its focus on to the box, so
                // focus() has to wait for the box while text and selection belong to the line.
                editor = combo;
            }
            selectText = [line, selectionStart] {
                if (selectionStart >= 0)
                    line->setSelection(selectionStart, 4);
                else
                    line->deselect();
            };
            textOf = [line] { return line->text(); };
        } else if (kind == u"plain") {
            auto* plain = new QPlainTextEdit(text, parent);
            selectText = [plain, selectIn] { selectIn(plain); };
            editor = plain;
            textOf = [plain] { return plain->toPlainText(); };
        } else {
            auto* rich = new QTextEdit(parent);
            rich->setPlainText(text);
            selectText = [rich, selectIn] { selectIn(rich); };
            editor = rich;
            textOf = [rich] { return rich->toPlainText(); };
        }
        editor->show();
        focus(editor);
        // Selected only after the focus has settled, so that no change of focus comes between
        // selecting and deleting.
        selectText();
        QVERIFY(run(QStringLiteral("ActEditDelete")));
        QCOMPARE(actions().IsActionEnabled(QStringLiteral("ActEditDelete")), enabled);
        QCOMPARE(textOf(), textAfter);
        QVERIFY(!m_ran.contains(QStringLiteral("ActDocDelete")));
        QCOMPARE(documentCount(), 4);
        // The hint follows the focused widget and is expected for a disabled action too; with the
        // grid focused the same action speaks of documents.
        QCOMPARE(actions().Action(QStringLiteral("ActEditDelete"))->statusTip(),
                 QStringLiteral("Löscht den markierten Text"));
    }

    // With the grid focused, delete is the documents' delete action, under
    // its rule; the gate stops that action itself, which has its own tests.
    void testEditDeleteOnGridRunsDocumentDelete_data() {
        QTest::addColumn<bool>("documentDeleteEnabled");
        QTest::newRow("document delete allowed") << true;
        QTest::newRow("document delete refused") << false;
    }
    void testEditDeleteOnGridRunsDocumentDelete() {
        QFETCH(bool, documentDeleteEnabled);
        start();
        // Deleting documents is other work; a stand-in carries its name.
        actions().Add(QStringLiteral("ActDocDelete"), QStringLiteral("Löschen"), [](QObject*) {});
        // The rule answers with the value of the data row, so the state of ActEditDelete can be
        // compared with it directly.
        actions().SetUpdateRule(QStringLiteral("ActDocDelete"),
                                [documentDeleteEnabled] { return documentDeleteEnabled; });
        select({0, 1});
        focus(grid());
        QVERIFY(run(QStringLiteral("ActEditDelete")));
        QCOMPARE(actions().IsActionEnabled(QStringLiteral("ActEditDelete")), documentDeleteEnabled);
        // ActEditDelete is noted first because running it is what asks for ActDocDelete. When the
        // rule refuses, only the first name remains: the edit action was still asked for, but
        // passed nothing on.
        const QStringList ran{QStringLiteral("ActEditDelete"), QStringLiteral("ActDocDelete")};
        QCOMPARE(m_ran, documentDeleteEnabled ? ran : ran.mid(0, 1));
        QCOMPARE(actions().Action(QStringLiteral("ActEditDelete"))->statusTip(),
                 QStringLiteral("Löscht die markierten Dokumente"));
        QCOMPARE(documentCount(), 4);
    }

    void testSelectAllOnGridOrEditor() {
        start();
        // Starts from a single selected row, so that four selected rows afterwards can only come
        // from the action.
        select({1});
        focus(grid());
        QVERIFY(run(QStringLiteral("ActEditSelectAll")));
        QCOMPARE(grid()->selectionModel()->selectedRows().size(), 4);

        auto* line = new QLineEdit(QStringLiteral("Projekt Nord"), &m_host->window);
        line->show();
        focus(line);
        QVERIFY(run(QStringLiteral("ActEditSelectAll")));
        QCOMPARE(line->selectedText(), QStringLiteral("Projekt Nord"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the definition.
VX_TEST_MAIN_WIDGETS(TestEditActions)
#include "tst_EditActions.moc"
