/*
 * Drives the main window on a small archive of four documents and checks which edit, CAD and
 * developer actions are enabled and what running them does. init() prepares the case directory,
 * then a test may change the type database before it calls start(), which builds the data module,
 * the configuration and the window around recording fakes. From there a test picks rows with
 * select(), moves the focus and calls run(). The effects are read back from m_ran, the fakes, the
 * scripted user interface and the database file. cleanup() closes the case and drops its
 * directory.
 */
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The CAD assistants: recorded, present or not.
class FakeDocTypes : public DocTypeServices {
public:
    // Read again on each query, so a test can switch it after start() has already handed the fake
    // to the data module.
    bool cadSetup = true;
    QStringList setups;
    bool HasCadSetup() const override { return cadSetup; }
    void ShowCadSetup(const QString& ApplIntern) override { setups << ApplIntern; }
    // The macro engine's tools: recorded as "monitor", "step 1", "file F".
    bool macroTools = true;
    // One list for the three kinds of call, so a test can compare their order as well as their
    // content.
    QStringList macroCalls;
    bool HasMacroTools() const override { return macroTools; }
    void ConnectMacroMonitor(TInfoForm&) override { macroCalls << u"monitor"_s; }
    // int(Step) turns the flag into a digit: true is recorded as "step 1", false as "step 0".
    void SetMacroStepMode(bool Step) override { macroCalls << u"step %1"_s.arg(int(Step)); }
    void ExecuteMacroFile(const QString& FileName) override { macroCalls << u"file "_s + FileName; }
};

// The record editor exists (the CAD drawings need it).
class PresentRecordEditor : public RecordEntryServices {
public:
    bool HasRecordEditor() const override { return true; }
};

} // namespace

class TestDocInfoActions : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase(); init() derives a separate m_dir from it for each data row, so
    // changes made by one row do not reach the next.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Declared before m_window, which is built on a reference to it: members are destroyed in
    // reverse order, so the window goes first.
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module, so the test can still change its flags and read its records
    // after handing it over.
    std::shared_ptr<FakeDocTypes> m_docTypes;
    std::unique_ptr<TFormVxMain> m_window;
    QStringList m_ran; // the actions asked to run, in order

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QTreeView* grid() const { return m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc")); }

    // Called by the tests and not by init(), because some of them must write to the type database
    // first. Flags of the fakes and settings in m_config are changed after it, since it creates
    // both anew.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_config->LoadAllRecords = true;
        // The program-wide configuration and both services are in place before the window is
        // constructed below.
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<FakeDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        m_dm->SetRecordEntry(std::make_shared<PresentRecordEditor>());
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_window->DelayedStartUp();
        m_window->ApplyLoadAllRecords();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The focus tests depend on this: QApplication::focusWidget() reports a widget only in the
        // active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every run passes the window's gate: note it there.
        TMainActionList& actions = m_window->MainActionList();
        // The capture copies the previous handler before the new one replaces it, so the gate
        // still runs. The name is noted first, which means that an action the gate stops is
        // recorded too.
        actions.OnExecute = [this, gate = actions.OnExecute](QAction& Action, bool& Handled) {
            m_ran << Action.objectName();
            if (gate)
                gate(Action, Handled);
        };
    }
    // Selects grid rows (from 0); the current document is the last one.
    void select(const QList<int>& rows) {
        // Record numbers start at 1 and rows at 0, so row 3 becomes record 4. The list must not be
        // empty, since last() needs an element.
        archive().QueryDoc()->SetRecNo(rows.last() + 1);
        m_window->CurrentDocChanged();
        // Cleared after the document change, so that just the rows asked for end up selected.
        grid()->selectionModel()->clear();
        // Select adds to what is already selected, which lets several rows build up; Rows widens
        // the index in column 0 to the whole row, as selectedRows() requires.
        for (int row : rows)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    void focus(QWidget* widget) {
        // Focus may arrive only after events are processed, hence the retrying comparison. An
        // editable combo box is passed as itself, because its inner line edit hands the focus to
        // it.
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
    // Refreshes the enabled states for the present focus and selection before executing. The tests
    // expect true even for a disabled ActEditDelete, so the result does not tell whether the
    // action did its work.
    bool run(const QString& action) {
        m_window->UpdateActions();
        return m_window->ExecuteAction(action);
    }
    // Counts in the database file itself and not in the window's data set, so it shows what is
    // really stored.
    int documentCount() const {
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")),
                                    QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"))
            .toInt();
    }
    // Callers use this before start(), so the window opens with the changed types.
    void addTypes(const QStringList& statements) {
        vxtest::runSqliteStatements(path(QStringLiteral("types.apl")), statements);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // 'megacad prt' is the value the CAD actions look for. testMissingCadTypeOffersSetUp()
        // changes it to 'megacad mac' and then expects the type to be reported as not found.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                            "('Brief', 'D', 'txt', ''), "
                            "('Zeichnung', 'D', 'prt', 'megacad prt')")});
    }

    // Three letters and a drawing; the file of letter 2 is missing.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_ran.clear();
        for (const char* name : {"brief 1.txt", "brief 3.txt", "plan.prt"})
            QVERIFY(writeFile(path(QLatin1String(name)), "Inhalt"));
        // The tests address these documents by grid row: row 0 is "Brief 1" and row 3 is "Plan",
        // the one drawing. The four paths go into a single arg() call, so a percent sign in one
        // path is not taken for the place of another.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "USERNAME) VALUES (1, 'Brief 1', 'Brief', 'D', '%1', 'anna'), "
                            "(2, 'Brief 2', 'Brief', 'D', '%2', 'anna'), "
                            "(3, 'Brief 3', 'Brief', 'D', '%3', 'anna'), "
                            "(4, 'Plan', 'Zeichnung', 'D', '%4', 'anna')")
                 .arg(path(QStringLiteral("brief 1.txt")), path(QStringLiteral("brief 2.txt")),
                      path(QStringLiteral("brief 3.txt")), path(QStringLiteral("plan.prt")))});
    }

    void cleanup() {
        // Ends the window and data module first; a non-empty text fails the test and is shown as
        // the reason. The directory follows last because the database files lie in it.
        const QString unexpected = endWindowCase(m_window, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The edit menu

    // Delete takes the selected text of the focused editor and never a
    // document; without a selection it is disabled.
    void testEditDeleteOnFocusedEditor_data() {
        // The text is "Hallo Welt": position 6 is the W, and four characters from there cover
        // "Welt", leaving "Hallo " with its trailing blank. A start of -1 stands for no selection.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("textAfter");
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
        // Two documents stay selected in the grid, so a delete that reached the grid instead of
        // the editor would have something to remove.
        select({0, 1});
        const QString text = QStringLiteral("Hallo Welt");
        QWidget* editor = nullptr;
        std::function<QString()> textOf;
        std::function<void()> selectText;
        // A text edit's selection from selectionStart, four characters long.
        const auto selectIn = [selectionStart](auto* edit) {
            // A new cursor stands at position 0 with nothing selected. Setting it unchanged
            // therefore covers the -1 case, while KeepAnchor stretches the selection from 6 to 10
            // otherwise.
            QTextCursor cursor(edit->document());
            if (selectionStart >= 0) {
                cursor.setPosition(selectionStart);
                cursor.setPosition(selectionStart + 4, QTextCursor::KeepAnchor);
            }
            edit->setTextCursor(cursor);
        };
        if (kind == u"line" || kind == u"combo") {
            QLineEdit* line = nullptr;
            if (kind == u"line") {
                line = new QLineEdit(text, m_window.get());
                editor = line;
            } else {
                // Two widgets matter here: the combo box receives the focus, while its inner line
                // edit holds the text and the selection.
                auto* combo = new QComboBox(m_window.get());
                combo->setEditable(true);
                combo->setEditText(text);
                line = combo->lineEdit();
                editor = combo;
            }
            // These functions run after this block has ended, so they capture the pointers and the
            // start position by value.
            selectText = [line, selectionStart] {
                if (selectionStart >= 0)
                    line->setSelection(selectionStart, 4);
                else
                    line->deselect();
            };
            textOf = [line] { return line->text(); };
        } else if (kind == u"plain") {
            auto* plain = new QPlainTextEdit(text, m_window.get());
            selectText = [plain, selectIn] { selectIn(plain); };
            editor = plain;
            textOf = [plain] { return plain->toPlainText(); };
        } else {
            auto* rich = new QTextEdit(m_window.get());
            rich->setPlainText(text);
            selectText = [rich, selectIn] { selectIn(rich); };
            editor = rich;
            textOf = [rich] { return rich->toPlainText(); };
        }
        editor->show();
        focus(editor);
        // Selected only after the focus has arrived, so that the focus change cannot alter the
        // selection.
        selectText();
        QVERIFY(run(QStringLiteral("ActEditDelete")));
        // Read after the run: the "Welt" rows expect true although their selection is gone by
        // then. What counts is the state that UpdateActions() set inside run().
        QCOMPARE(m_window->IsActionEnabled(QStringLiteral("ActEditDelete")), enabled);
        QCOMPARE(textOf(), textAfter);
        QVERIFY(!m_ran.contains(QStringLiteral("ActDocDelete")));
        QCOMPARE(documentCount(), 4);
        // The tip depends on the focused widget and not on the selection, so the disabled rows
        // expect the same text.
        QCOMPARE(m_window->Action(QStringLiteral("ActEditDelete"))->statusTip(),
                 QStringLiteral("Löscht den markierten Text"));
    }

    // With the grid focused, delete is the documents' delete action.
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
        TMainActionList& actions = m_window->MainActionList();
        // Gives the window an empty delete action if it has none, so that the rule and the
        // hand-over can be tested either way.
        if (!m_window->Action(QStringLiteral("ActDocDelete")))
            actions.Add(QStringLiteral("ActDocDelete"), QStringLiteral("Löschen"), [](QObject*) {});
        actions.SetUpdateRule(QStringLiteral("ActDocDelete"),
                              [documentDeleteEnabled] { return documentDeleteEnabled; });
        // Wraps the handler from start(), which wraps the window's gate: the name is recorded
        // first, the gate decides next, and the document delete is then marked as handled so its
        // body does not run. The "||" keeps a true that the gate has already set.
        actions.OnExecute = [gate = actions.OnExecute](QAction& Action, bool& Handled) {
            gate(Action, Handled);
            Handled = Handled || Action.objectName() == u"ActDocDelete"_s;
        };
        select({0, 1});
        focus(grid());
        QVERIFY(run(QStringLiteral("ActEditDelete")));
        QCOMPARE(m_window->IsActionEnabled(QStringLiteral("ActEditDelete")), documentDeleteEnabled);
        // An allowed delete passes the gate twice, first as the edit action and then as the
        // document action. A refused one leaves just the first entry, because the edit action is
        // recorded even while disabled.
        const QStringList ran{QStringLiteral("ActEditDelete"), QStringLiteral("ActDocDelete")};
        QCOMPARE(m_ran, documentDeleteEnabled ? ran : ran.mid(0, 1));
        QCOMPARE(m_window->Action(QStringLiteral("ActEditDelete"))->statusTip(),
                 QStringLiteral("Löscht die markierten Dokumente"));
        QCOMPARE(documentCount(), 4);
    }

    void testSelectAllOnGridOrEditor() {
        start();
        // Starts from one selected row, so the count of four shows that the action extended the
        // selection.
        select({1});
        focus(grid());
        QVERIFY(run(QStringLiteral("ActEditSelectAll")));
        QCOMPARE(grid()->selectionModel()->selectedRows().size(), 4);

        auto* line = new QLineEdit(QStringLiteral("Projekt Nord"), m_window.get());
        line->show();
        // The same action must now follow the focus and select the text of the line edit instead
        // of grid rows.
        focus(line);
        QVERIFY(run(QStringLiteral("ActEditSelectAll")));
        QCOMPARE(line->selectedText(), QStringLiteral("Projekt Nord"));
    }

    // ---- The CAD menus

    void testCadMenusFollowMachineSettingsAndType_data() {
        QTest::addColumn<bool>("autoCad");
        QTest::addColumn<bool>("megaCad");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        const QStringList autoCadActions{u"ActAutoCadExecuteCadPrg"_s, u"ActAutoCadNewDrawing"_s,
                                         u"ActAutoCadNewBlock"_s};
        const QStringList megaCadActions{u"ActMegaCadImport"_s, u"ActMegaCadNewDrawing"_s,
                                         u"ActMegaCadNewMacro"_s};
        // Kept apart from the other MegaCAD actions because it follows the type of the current
        // document and not the machine setting: the last row enables it for a drawing with neither
        // program set.
        const QString exportAction = u"ActMegaCadExport"_s;
        QTest::newRow("none installed, a letter")
            << false << false << 0 << QStringList()
            << autoCadActions + megaCadActions + QStringList{exportAction};
        QTest::newRow("AutoCAD, a letter")
            << true << false << 0 << autoCadActions << megaCadActions + QStringList{exportAction};
        QTest::newRow("MegaCAD, a letter")
            << false << true << 0 << megaCadActions << autoCadActions + QStringList{exportAction};
        QTest::newRow("MegaCAD, a drawing")
            << false << true << 3 << megaCadActions + QStringList{exportAction} << autoCadActions;
        QTest::newRow("none installed, a drawing")
            << false << false << 3 << QStringList{exportAction} << autoCadActions + megaCadActions;
    }
    void testCadMenusFollowMachineSettingsAndType() {
        QFETCH(bool, autoCad);
        QFETCH(bool, megaCad);
        QFETCH(int, currentRow);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        start();
        // Changed while the window is already open, so the actions must take the settings from the
        // configuration when they are refreshed.
        m_config->AutoCAD = autoCad;
        m_config->MegaCAD = megaCad;
        select({currentRow});
        m_window->UpdateActions();
        // Emitting the signal runs whatever is tied to opening the menu, without a popup that
        // would have to be closed again.
        Q_EMIT m_window->Menu(QStringLiteral("Auto&CAD"))->aboutToShow();
        Q_EMIT m_window->Menu(QStringLiteral("&MegaCAD"))->aboutToShow();
        for (const QString& name : enabled)
            QVERIFY2(m_window->IsActionEnabled(name), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!m_window->IsActionEnabled(name), qPrintable(name));
    }

    // Without the type "MegaCAD Prt" the set-up is offered; without the
    // assistants only the missing type is named.
    void testMissingCadTypeOffersSetUp_data() {
        QTest::addColumn<bool>("assistants");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("setups");
        // The carriage return joins the question to the message naming the type, so with
        // assistants one dialog with both parts is expected, not two.
        const QString question =
            u"\rSoll jetzt der Assistenten für die CAD-Einrichtung gestartet werden?"_s;
        QTest::newRow("MegaCAD") << true << u"ActMegaCadExecuteCadPrg"_s
                                 << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s + question
                                 << QStringList{u"megacad prt"_s};
        // The plot program belongs to the same document type as the CAD program, so the message
        // and the set-up value match the row above.
        QTest::newRow("MegaCAD plot") << true << u"ActMegaCadExecutePlotPrg"_s
                                      << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s + question
                                      << QStringList{u"megacad prt"_s};
        QTest::newRow("AutoCAD") << true << u"ActAutoCadExecuteCadPrg"_s
                                 << u"Dokumenttyp AutoCAD.Drawing nicht gefunden."_s + question
                                 << QStringList{u"autocad.drawing"_s};
        QTest::newRow("no assistants")
            << false << u"ActMegaCadExecuteCadPrg"_s << u"Dokumenttyp MegaCAD Prt nicht gefunden."_s
            << QStringList();
    }
    void testMissingCadTypeOffersSetUp() {
        QFETCH(bool, assistants);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(QStringList, setups);
        // The drawing type exists, but under another APPLINTERN.
        addTypes({u"UPDATE APPL SET APPLINTERN = 'megacad mac' WHERE APPLNAME = 'Zeichnung'"_s});
        start();
        // The menu test expects ActAutoCadExecuteCadPrg to be disabled without this setting, so
        // the AutoCAD row needs it.
        m_config->AutoCAD = true;
        m_docTypes->cadSetup = assistants;
        // The answer is queued before the run, because the dialog opens during it. Yes accepts the
        // offered set-up; the plain message without assistants is just confirmed with OK.
        if (assistants)
            scriptedUi().answerNext(mrYes);
        else
            scriptedUi().answerNext(mrOk);
        QVERIFY(run(action));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{shown});
        // The assistant receives the internal name in lower case, "megacad prt", while the message
        // shows "MegaCAD Prt". Without assistants the list stays empty.
        QCOMPARE(m_docTypes->setups, setups);
    }

    // The type's command names the program; it starts directly, with no
    // arguments, the plot program in its own folder.
    void testCadCommandStartsItsProgram_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("MegaCAD") << u"ActMegaCadExecuteCadPrg"_s << u"executecad"_s << false;
        QTest::newRow("plot program") << u"ActMegaCadExecutePlotPrg"_s << u"ExecutePlot"_s << true;
    }
    void testCadCommandStartsItsProgram() {
        QFETCH(QString, action);
        QFETCH(QString, command);
        QFETCH(bool, inProgramFolder);
        VX_REQUIRE_TOOL(haveTool(u"sh"_s), "sh is needed for the recording program");
        // Both the folder and the program name contain a blank, so the start fails if the path is
        // split there instead of being used whole.
        const QString folder = path(QStringLiteral("cad programme"));
        QVERIFY(QDir().mkpath(folder));
        const QString record = path(QStringLiteral("aufruf.txt"));
        const QString program = folder + QStringLiteral("/mega cad.sh");
        // The script writes the number of arguments, each argument and its working folder. It
        // writes to a ".tmp" file and renames it at the end, so the waiting test never reads a
        // half-written record.
        QVERIFY(writeFile(program, QStringLiteral("#!/bin/sh\n"
                                                  "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; "
                                                  "done; pwd -P; } > \"%1.tmp\"\n"
                                                  "mv \"%1.tmp\" \"%1\"\n")
                                       .arg(record)
                                       .toUtf8()));
        // The script is started directly as a program, so its owner needs the right to execute it.
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        // The command belongs to the type 'Zeichnung' and its APPLEXE is the script; the name in
        // CMDNAME links it to the action under test.
        addTypes({u"INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, APPLEXE) VALUES "
                  "('Zeichnung', '%1', 'CAD', '%2')"_s.arg(command, program)});
        start();
        // The current document is a letter, so the program has to be found through the drawing
        // type and not through the selected document's type.
        select({0});
        TApplDatabase& types = *m_dm->ApplDatabase();
        // Puts the type table on "Brief" before the run. The check at the end expects it there
        // again, so the lookup of the drawing type must not leave the table moved.
        QVERIFY(types.LocateApplName(QStringLiteral("Brief")));
        QVERIFY(run(action));
        // The script runs as a process of its own, and its record appears some time after run()
        // has returned.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 30000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).trimmed().split(u'\n');
        // The script's "pwd -P" prints a path without symbolic links, so the expected folder is
        // resolved the same way. Without a folder of its own the program inherits the current
        // directory of the test.
        const QString expectedFolder =
            QFileInfo(inProgramFolder ? folder : QDir::currentPath()).canonicalFilePath();
        // Exactly two lines: "0" for no arguments, then the folder. An argument passed by mistake
        // would raise the count and add a line.
        QCOMPARE(lines, (QStringList{u"0"_s, expectedFolder}));
        QCOMPARE(types.GetApplName(), QStringLiteral("Brief"));
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
    }

    // ---- The developer menu

    void testDeveloperMacroTools_data() {
        QTest::addColumn<bool>("available");
        QTest::newRow("macro engine present") << true;
        QTest::newRow("no macro engine") << false;
    }
    void testDeveloperMacroTools() {
        QFETCH(bool, available);
        start();
        // Set before the menu signal, because the items take their enabled state from the fake
        // when the menu is about to show.
        m_docTypes->macroTools = available;
        Q_EMIT m_window->Menu(u"&Entwickler"_s)->aboutToShow();
        const auto item = [this](const char* name) {
            return m_window->findChild<QAction*>(QLatin1String(name));
        };
        for (const char* name : {"MDevMacroMonitor", "MDevStepMacro", "MDevExecuteMacroFile"})
            QCOMPARE(item(name)->isEnabled(), available);
        if (!available)
            return;
        // The file is not written here; the fake only records the name it is given, so the path
        // alone is enough.
        const QString macro = path(u"makro.txt"_s);
        scriptedUi().answerNextFiles({macro});
        item("MDevExecuteMacroFile")->trigger();
        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        QCOMPARE(scriptedUi().fileRequests().first().caption, u"Makro ausführen"_s);
        // The file dialog must open in the "common" folder of the case directory. Canonical paths
        // make the comparison independent of symbolic links and of how the path is written.
        QCOMPARE(QDir(scriptedUi().fileRequests().first().directory).canonicalPath(),
                 QDir(path(u"common"_s)).canonicalPath());
        // setChecked() emits toggled() but not triggered(), so the step mode has to follow the
        // check state and not the click.
        item("MDevStepMacro")->setChecked(true);
        item("MDevMacroMonitor")->trigger();
        item("MDevMacroMonitor")->trigger(); // made and connected once
        // Three entries for four uses of the menu: the second trigger of the monitor adds none.
        // The order is that of the steps above.
        QCOMPARE(m_docTypes->macroCalls,
                 (QStringList{u"file "_s + macro, u"step 1"_s, u"monitor"_s}));
        QVERIFY(m_window->MacroMonitor() && m_window->MacroMonitor()->isVisible());
    }
};

// The Q_OBJECT class is declared in a source file, so its moc file is included right after this.
VX_TEST_MAIN_WIDGETS(TestDocInfoActions)
#include "tst_DocInfoActions.moc"
