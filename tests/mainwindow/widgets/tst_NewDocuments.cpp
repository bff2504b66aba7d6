/*
 * Drives the main window's new-document actions (default, empty, copy, clone, CAD drawing, field
 * and attribute templates) on an SQLite archive and checks what ends up on the editor, in the
 * archive and on disk. init() gives each case documents 1 to 3, and start() then opens the window
 * with a recording document-type runtime and a scripted record editor. A case sets the editor's
 * onShow and answer, runs an action by name, and afterwards reads the recorders, the scripted
 * message boxes and the archive file. start() has to run before the window, grid or archive
 * helpers are used, because they dereference what it creates.
 */
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "tests/mainwindow/support/MainWindowFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace vxtest;

namespace {

// The document-type runtime: records "command:DOCID".
class RecordingDocTypes : public DocTypeServices {
public:
    // Not owned. start() fills it in once the window exists, and Execute() dereferences it, so no
    // command may run earlier.
    TVxArchive* archive = nullptr;
    // The log in call order. The command "new" run while document 4 is current gives "new:4"; a
    // read-only run would give "new:4 ro".
    QStringList executed;
    // The ID is read from the archive at the moment of the call, so an entry also proves which
    // document was current when the command ran.
    void Execute(const QString& CmdName, bool ReadOnly) override {
        executed << CmdName + QLatin1Char(':') + QString::number(archive->CurrentDocID()) +
                        (ReadOnly ? QStringLiteral(" ro") : QString());
    }
};

// The record editor: records its bindings, lets the case look at the record
// it shows, and answers.
class ScriptedRecordEditor : public RecordEntryServices {
public:
    // Accepts by default, so a case that sets nothing confirms the record as proposed. The value
    // stays in force for later runs of the same case until it is changed.
    TModalResult answer = mrOk;
    // Not cleared between runs. One complete pass adds three entries: bind, show, unbind.
    QStringList calls;
    // Plays the user: it may read the fields the program filled in, or set them, before the answer
    // is returned.
    std::function<void(VxDataSet&)> onShow;
    // Borrowed, and set only between bind and unbind. ShowRecordEditor() dereferences it when
    // onShow is set, so a bind must come first.
    VxDataSet* bound = nullptr;

    bool HasRecordEditor() const override { return true; }
    // The mode goes into the log as a plain number, so a case can tell the uses apart: 1 for a new
    // document, 4 for the default entries, 5 for the replacement values.
    void BindRecordEditor(VxDataSet& DataSet, int EditMode) override {
        bound = &DataSet;
        calls << QStringLiteral("bind %1").arg(EditMode);
    }
    // Logs first, then lets the case work on the bound record, and answers last. Fields set in
    // onShow are therefore in the record before the caller learns whether it was accepted.
    TModalResult ShowRecordEditor() override {
        calls << QStringLiteral("show");
        if (onShow)
            onShow(*bound);
        return answer;
    }
    void UnbindRecordEditor() override {
        bound = nullptr;
        calls << QStringLiteral("unbind");
    }
};

} // namespace

// Members are destroyed in reverse order of declaration, so the window goes before the data module
// and both go before the directory that holds their archive. Keep that order when adding members.
class TestNewDocuments : public QObject {
    Q_OBJECT
private:
    // Filled once by initTestCase() and used by init() as the source of each case's own directory,
    // so a case must not write here.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module. The case keeps its own reference to read the log after an
    // action.
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    // Shared with the data module too, so a case can change onShow and answer while the window is
    // running.
    std::shared_ptr<ScriptedRecordEditor> m_editor;
    std::unique_ptr<TFormVxMain> m_window;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    // Found by object name, so renaming the view in the window breaks every grid case.
    QTreeView* grid() const { return m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc")); }
    // The view shows a proxy that adds group rows, so its indexes are not record numbers.
    // SourceRowOf() gives the record row behind an index.
    GroupingProxyModel* grouping() const {
        return qobject_cast<GroupingProxyModel*>(grid()->model());
    }
    // Gives the column in the source model beneath the grouping proxy, which is the number the
    // cases pass on to DBGridDocAddGroupColumn().
    int column(const QString& field) const {
        return qobject_cast<DocumentGridModel*>(grouping()->sourceModel())->ColumnOfField(field);
    }
    // Queries the archive file itself instead of the window's data set, so a value that was set
    // but not stored does not pass. Several rows come back joined by "|", as the clone case shows.
    QString archiveValue(const QString& sql) const {
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    // Sorted by text, so the result does not depend on the order in which the entries were
    // written.
    QString protocolOf(int docID) const {
        return archiveValue(
            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1 ORDER BY 1").arg(docID));
    }
    // init() stores documents 1 to 3, so 3 means that nothing was added and 4 means one new
    // document.
    int maxDocID() const {
        return archiveValue(QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT")).toInt();
    }

    // Builds the program from the inside out: data module, configuration, services, window,
    // start-up. The configuration and both services are in place before the window is constructed.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_config->LoadAllRecords = true;
        // Several cases compare the entries in DOCPRTCL, so the protocol is switched on.
        m_config->Protocol = true;
        m_config->CreateMode = 0; // no full-text index: reopening need not wait for it
        m_config->AutoCAD = true; // the CAD programs are installed
        m_config->MegaCAD = true;
        // The configuration is global program state, shared by pointer. Later changes through
        // m_config reach the program without setting it again.
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        m_editor = std::make_shared<ScriptedRecordEditor>();
        m_dm->SetRecordEntry(m_editor);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        // The recorder gets its archive before start-up, so it is ready for any command from then
        // on.
        m_docTypes->archive = m_dm->DocArchive();
        m_window->DelayedStartUp();
        m_window->ApplyLoadAllRecords();
        m_window->show();
        // Waits until the window is on screen, so the cases work on a grid that has been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Moves the archive's current record first and then tells the window about it. Actions that
    // start from the current document, such as copy and clone, depend on both steps.
    void gotoDoc(int docID) {
        QVERIFY(archive().LocateDocID(docID));
        m_window->CurrentDocChanged();
    }
    // What the user enters for a letter with a new file.
    void enterLetter(VxDataSet& record) const {
        record.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        record.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
        // init() does not create neu.txt. That is what makes the program run "new" for this
        // record, where an existing file leads to "open".
        record.FieldByName(QStringLiteral("FILENAME")).SetAsString(path(QStringLiteral("neu.txt")));
    }
    // True does not mean that the action did anything: the first case runs a disabled action this
    // way and then checks that no document was added.
    void run(const char* action) { QVERIFY(m_window->ExecuteAction(QLatin1String(action))); }

private Q_SLOTS:
    // Whatever is stored here reaches all cases. The type "Zeichnung" has its APPLINTERN in lower
    // case for the CAD case, and the hidden command "stempel" on "Brief" shows up in the copy case
    // as "stempel:4".
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Letters (files), web pages and a drawing type.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                            "('Brief', 'D', 'txt', ''), ('Internet', 'W', '', ''), "
                            "('Zeichnung', 'D', 'dwg', 'autocad.drawing')"),
             // Letters stamp themselves after their fields were edited.
             QStringLiteral("INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, VISIBLE, "
                            "EXECEVENT) VALUES ('Brief', 'stempel', 'Stempel', 'F', "
                            "'AfterEditDBFields')"),
             QStringLiteral("UPDATE APPL SET HASEXECEVENT = 'T' WHERE APPLNAME = 'Brief'")});
    }

    // Three documents: two letters with files in different states, a web page.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        // The one-letter contents tell the files apart. The copy case expects "A" in the new file
        // to prove that it came from a.txt.
        QVERIFY(writeFile(path(QStringLiteral("a.txt")), "A"));
        QVERIFY(writeFile(path(QStringLiteral("b.txt")), "B"));
        // Document 2 has no name and a state of its own, which the copy and grouping cases need.
        // The counter row for DOCID is replaced so that the next ID is 4, right after the three
        // IDs inserted by hand.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "STATE, USERNAME) VALUES "
                            "(1, 'Brief A', 'Brief', 'D', '%1', 'offen', 'anna'), "
                            "(2, NULL, 'Brief', 'D', '%2', 'erledigt', 'anna'), "
                            "(3, 'Seite', 'Internet', 'W', 'https://www.example.org/', "
                            "'offen', 'anna')")
                 .arg(path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))),
             QStringLiteral("DELETE FROM IDENTNO WHERE IDNAME = 'DOCID'"),
             QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 4)")});
    }

    // Ends the window and the data module before the directory is removed, since the archive they
    // have open lies in it. A non-empty text from endWindowCase() fails the case and is printed.
    void cleanup() {
        const QString unexpected = endWindowCase(m_window, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The three steps

    // Without a record editor every action here stays off.
    void testActionsNeedTheRecordEditor() {
        start();
        const QStringList actions{
            QStringLiteral("ActDocNewDefault"),     QStringLiteral("ActDocNewEmpty"),
            QStringLiteral("ActDocNewCopy"),        QStringLiteral("ActDocNewClone"),
            QStringLiteral("ActAutoCadNewDrawing"), QStringLiteral("ActAutoCadNewBlock"),
            QStringLiteral("ActMegaCadNewDrawing"), QStringLiteral("ActMegaCadNewMacro"),
            QStringLiteral("ActDocDefaultEntries"), QStringLiteral("ActEditReplaceValues")};
        // The enabled state is read after a refresh. Without this call the check would look at
        // whatever state start-up left behind.
        m_window->UpdateActions();
        for (const QString& name : actions)
            QVERIFY2(m_window->IsActionEnabled(name), qPrintable(name));
        // Swaps in the plain base class while the window is running, which shows that the actions
        // ask for the editor at each update and not just at start-up.
        m_dm->SetRecordEntry(std::make_shared<RecordEntryServices>());
        m_window->UpdateActions();
        for (const QString& name : actions)
            QVERIFY2(!m_window->IsActionEnabled(name), qPrintable(name));
        // Runs an action that is now disabled. The highest ID staying at 3 shows that it had no
        // effect.
        run("ActDocNewDefault");
        QCOMPARE(maxDocID(), 3);
    }

    // The same document is focused in both rows. With the grouping removed, its state "erledigt"
    // must no longer flow into the new record, so an empty state is expected.
    void testGroupingValuesOfTheFocusedRow_data() {
        QTest::addColumn<bool>("ungroup");
        QTest::addColumn<QString>("state");
        QTest::newRow("grouped by STATE") << false << QStringLiteral("erledigt");
        QTest::newRow("after ungrouping") << true << QString();
    }
    // Follows one value along its whole path: from the focused row into GroupingValues(), from
    // there into the record the editor shows, and finally into the stored document 4.
    void testGroupingValuesOfTheFocusedRow() {
        QFETCH(bool, ungroup);
        QFETCH(QString, state);
        start();
        QVERIFY(m_window->DocumentGrid().DBGridDocAddGroupColumn(column(QStringLiteral("STATE"))));
        if (ungroup)
            grouping()->SetGroupColumns({});
        // The focused row is document 2 ("erledigt").
        grid()->expandAll();
        // Searches the visible rows for document 2 and returns an invalid index if it is absent,
        // which the next check catches. indexBelow() steps through expanded rows only, so the tree
        // has to be expanded beforehand.
        const QModelIndex doc2 = [this] {
            // Group rows have no source row and are passed over by the test for zero or more. For
            // the others, column 0 of the query is compared with the document number.
            for (QModelIndex index = grouping()->index(0, 0); index.isValid();
                 index = grid()->indexBelow(index))
                if (grouping()->SourceRowOf(index) >= 0 &&
                    archive().QueryDoc()->valueAt(grouping()->SourceRowOf(index), 0).toInt() == 2)
                    return index;
            return QModelIndex();
        }();
        QVERIFY(doc2.isValid());
        grid()->setCurrentIndex(doc2);
        // Neither data row expects "-", so an editor that was never shown cannot be mistaken for
        // an empty state.
        QString shownState = QStringLiteral("-");
        // Reads the state before entering the letter, so the captured value is the one the program
        // proposed.
        m_editor->onShow = [this, &shownState](VxDataSet& record) {
            shownState = record.FieldByName(QStringLiteral("STATE")).AsString();
            enterLetter(record);
        };
        run("ActDocNewEmpty");
        QCOMPARE(shownState, state);
        QCOMPARE(m_window->GroupingValues().isEmpty(), ungroup);
        // The unbind after the show matters: the editor must not keep pointing at the record once
        // the action is over.
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("bind 1"), QStringLiteral("show"),
                                               QStringLiteral("unbind")}));
        const int docID = maxDocID();
        QCOMPARE(docID, 4);
        QCOMPARE(archiveValue(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE DOCID = 4")), state);
        QCOMPARE(protocolOf(docID), QStringLiteral("Dokument erstellt"));
        // neu.txt did not exist, so the command is "new", and document 4 was already current when
        // it ran.
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("new:4")});
    }

    // A grouping field users may not change is warned about and left out.
    void testReadOnlyGroupingFieldIsSkipped() {
        start();
        QVERIFY(
            m_window->DocumentGrid().DBGridDocAddGroupColumn(column(QStringLiteral("FILENAME"))));
        QVERIFY(m_window->DocumentGrid().DBGridDocAddGroupColumn(column(QStringLiteral("STATE"))));
        grid()->setCurrentIndex(grouping()->index(0, 0));
        // One answer is queued for the one warning about FILENAME.
        scriptedUi().answerNext(mrOk);
        m_editor->answer = mrCancel;
        // Calls the first step directly, so the collected values can be examined before the editor
        // comes up.
        QVERIFY(m_window->BeginNewDocument());
        // Two columns are grouped, FILENAME and STATE, and one value is left.
        QCOMPARE(m_window->GroupingValues().size(), 1);
        QVERIFY(m_window->GroupingValues().first().startsWith(QStringLiteral("STATE=")));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.contains(
            QStringLiteral("Dokumentattribute aus Gruppierung übernehmen:")));
        // The scripted editor cancels, so the second step reports false.
        QVERIFY(!m_window->EditNewDocument(true));
    }

    // The action chose the type; a grouping by APPLNAME must not change it.
    void testSetTypeFalseKeepsTheChosenType() {
        start();
        QVERIFY(
            m_window->DocumentGrid().DBGridDocAddGroupColumn(column(QStringLiteral("APPLNAME"))));
        grid()->expandAll();
        grid()->setCurrentIndex(grouping()->index(0, 0)); // the group "Brief"
        // Collects APPLNAME=Brief from the focused group. The value has to be there, or the rest
        // of the case would prove nothing.
        QVERIFY(m_window->BeginNewDocument());
        QVERIFY(m_window->GroupingValues().contains(QStringLiteral("APPLNAME=Brief")));
        // Takes the part of an action that picks the type itself, after the grouping values were
        // collected and before the editor opens.
        archive()
            .QueryDoc()
            ->FieldByName(QStringLiteral("APPLNAME"))
            .SetAsString(QStringLiteral("Zeichnung"));
        m_editor->answer = mrCancel;
        QString shown;
        m_editor->onShow = [&shown](VxDataSet& record) {
            shown = record.FieldByName(QStringLiteral("APPLNAME")).AsString();
        };
        // With false the collected APPLNAME is not applied: "Zeichnung" must reach the editor
        // although the group says "Brief".
        QVERIFY(!m_window->EditNewDocument(false));
        QCOMPARE(shown, QStringLiteral("Zeichnung"));
    }

    // One row for each way of starting a record, with the action's name as row name and value.
    void testCancelLeavesNothing_data() {
        QTest::addColumn<QString>("action");
        for (const char* action :
             {"ActDocNewDefault", "ActDocNewEmpty", "ActDocNewCopy", "ActAutoCadNewDrawing"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    // Cancelling has to undo everything: no document, no protocol entry, no command, and a data
    // set that is back in browse state.
    void testCancelLeavesNothing() {
        QFETCH(QString, action);
        start();
        // The copy action needs a current document to copy from; the other actions run from the
        // same place.
        gotoDoc(1);
        m_editor->answer = mrCancel;
        QVERIFY(m_window->ExecuteAction(action));
        // Bind, show and unbind: the editor is released after a cancel as well.
        QCOMPARE(m_editor->calls.size(), 3);
        QCOMPARE(maxDocID(), 3);
        QCOMPARE(archiveValue(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")),
                 QStringLiteral("0"));
        QVERIFY(m_docTypes->executed.isEmpty());
        // A record still being inserted would leave the data set in another state, even though the
        // file shows nothing of it yet.
        QCOMPARE(archive().QueryDoc()->State(), DataSetState::dsBrowse);
    }

    // An existing file is opened rather than made again.
    void testExistingFileIsOpened() {
        start();
        m_editor->onShow = [this](VxDataSet& record) {
            record.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
            record.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
            record.FieldByName(QStringLiteral("FILENAME"))
                .SetAsString(path(QStringLiteral("a.txt")));
        };
        run("ActDocNewEmpty");
        // a.txt was written by init(). Compare the grouping case, where the missing neu.txt gives
        // "new:4" for the same action.
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("open:4")});
        QCOMPARE(m_window->LastOpenedDocuments().size(), 1);
    }

    // ---- Copy and clone

    void testCloneTwice() {
        start();
        // The table layout is read with the separate sqlite3 program, so the check does not rely
        // on the program's own view of its fields.
        VX_REQUIRE_TOOL(haveTool(QStringLiteral("sqlite3")), "sqlite3 is needed as the oracle");
        const QString tableInfo =
            runTool(QStringLiteral("sqlite3"), {path(QStringLiteral("archive.vxp")),
                                                QStringLiteral("PRAGMA table_info(DOCUMENT)")});
        // The starting point of the case: the archive does not have the field yet, so the first
        // clone must add it.
        QVERIFY(!tableInfo.contains(QStringLiteral("|CLONEGRP|")));
        gotoDoc(1);
        // One answer for one question. The second clone below gets none, because it must not ask
        // again.
        scriptedUi().answerNext(mrOk);
        run("ActDocNewClone");
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().first().request;
        QCOMPARE(box.text, QStringLiteral("Dem Dokumentarchiv wird jetzt das neue Datenbankfeld "
                                          "\"CLONEGRP\" hinzugefügt. Das Archiv wird anschließend "
                                          "neu geöffnet."));
        QCOMPARE(box.helpContext, 1023);
        // The reopened archive must really have the new column, as an integer, and not just a
        // field known to the window.
        QVERIFY(runTool(QStringLiteral("sqlite3"), {path(QStringLiteral("archive.vxp")),
                                                    QStringLiteral("PRAGMA table_info(DOCUMENT)")})
                    .contains(QStringLiteral("|CLONEGRP|INTEGER|")));
        // The search for clones becomes visible once the archive has the field.
        QVERIFY(m_window->IsActionVisible(QStringLiteral("ActSearchClone")));
        // The clone continues from the same document and keeps its file.
        QCOMPARE(archiveValue(QStringLiteral("SELECT DOCID || ':' || CLONEGRP || ':' || NAME FROM "
                                             "DOCUMENT WHERE CLONEGRP IS NOT NULL ORDER BY DOCID")),
                 QStringLiteral("1:1:Brief A|4:1:Brief A"));
        // A clone shares the file of its source. A copy gets a file of its own, as
        // testCopyCreatesItsFile() shows.
        QCOMPARE(archiveValue(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 4")),
                 path(QStringLiteral("a.txt")));
        QCOMPARE(protocolOf(4), QStringLiteral("Dokument geklont"));
        // Cloning neither makes nor opens a file, so no document-type command may run.
        QVERIFY(m_docTypes->executed.isEmpty());

        // A clone of the clone joins the same group, without asking.
        gotoDoc(4);
        // Starts from document 4, which is itself a clone. The new document 5 must get group 1
        // from it and not a new group numbered 4.
        run("ActDocNewClone");
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(archiveValue(QStringLiteral("SELECT DOCID || ':' || CLONEGRP FROM DOCUMENT "
                                             "WHERE CLONEGRP IS NOT NULL ORDER BY DOCID")),
                 QStringLiteral("1:1|4:1|5:1"));
    }

    // The two places where a clone can be stopped. They differ in what remains: after the question
    // is declined the archive is untouched, after the editor is cancelled the new field stays.
    void testCloneDeclinedOrCancelledChangesNothing_data() {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("editor");
        QTest::newRow("the question declined") << int(mrCancel) << int(mrOk);
        QTest::newRow("the editor cancelled") << int(mrOk) << int(mrCancel);
    }
    // Document 3 stays the last one in both rows, so neither way of stopping leaves a record
    // behind.
    void testCloneDeclinedOrCancelledChangesNothing() {
        QFETCH(int, question);
        QFETCH(int, editor);
        start();
        gotoDoc(1);
        scriptedUi().answerNext(question);
        m_editor->answer = TModalResult(editor);
        run("ActDocNewClone");
        QCOMPARE(maxDocID(), 3);
        // Accepting the question adds the field at once, before the editor has been answered, so a
        // later cancel does not take it away.
        const bool added = question == mrOk;
        QCOMPARE(archiveValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('DOCUMENT') "
                                             "WHERE name = 'CLONEGRP'")),
                 added ? QStringLiteral("1") : QStringLiteral("0"));
        // The field exists but must be empty everywhere. A number left in document 1 would make it
        // a member of a group without clones.
        if (added)
            QCOMPARE(archiveValue(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE CLONEGRP "
                                                 "IS NOT NULL")),
                     QStringLiteral("0"));
    }

    // A letter gets a new file based on the source's, while a web page keeps its address. A
    // document without a name must not turn into a bare "Kopie von".
    void testCopy_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("automatic"); // FILENAME made from the source's file
        QTest::newRow("a letter") << 1 << QStringLiteral("Kopie von Brief A") << true;
        QTest::newRow("a nameless letter") << 2 << QString() << true;
        QTest::newRow("a web page") << 3 << QStringLiteral("Kopie von Seite") << false;
    }
    void testCopy() {
        QFETCH(int, source);
        QFETCH(QString, name);
        QFETCH(bool, automatic);
        start();
        gotoDoc(source);
        // Read before the action runs, because afterwards the current record may no longer be the
        // source.
        const QString sourceFile = archive().CurrentFileName();
        QString shownName, shownFile, shownTemplate;
        m_editor->onShow = [&](VxDataSet& record) {
            shownName = record.FieldByName(QStringLiteral("NAME")).AsString();
            shownFile = record.FieldByName(QStringLiteral("FILENAME")).AsString();
            shownTemplate = record.FieldByName(QStringLiteral("TEMPLATE")).AsString();
        };
        // Just the proposed values matter here, so the copy is cancelled after they were captured.
        m_editor->answer = mrCancel;
        run("ActDocNewCopy");
        QCOMPARE(shownName, name);
        // For a letter the editor shows a placeholder instead of a path; the web page shows the
        // source's address unchanged.
        QCOMPARE(shownFile, automatic ? QStringLiteral("[automatisch]") : sourceFile);
        // The source's file travels in TEMPLATE when a new file is to be made from it. For the web
        // page the field stays empty.
        QCOMPARE(shownTemplate, automatic ? sourceFile : QString());
    }

    // A copy gets its own file, made from the source's, and is opened.
    void testCopyCreatesItsFile() {
        start();
        gotoDoc(1);
        // No onShow is set and the editor accepts, so the proposals of the copy are stored
        // unchanged.
        run("ActDocNewCopy");
        QCOMPARE(maxDocID(), 4);
        // The file exists by the time the document is opened, hence "open" and not "new". The
        // stamp registered for "AfterEditDBFields" follows it.
        QCOMPARE(m_docTypes->executed,
                 (QStringList{QStringLiteral("open:4"), QStringLiteral("stempel:4")}));
        QCOMPARE(protocolOf(4), QStringLiteral("Dokument als Kopie erstellt"));
        const QString file =
            archiveValue(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 4"));
        QVERIFY(file != path(QStringLiteral("a.txt")));
        // Together with the different path this shows a real second file with the content of
        // a.txt.
        QCOMPARE(fileContent(toNativePath(file)), QByteArray("A"));
    }

    // ---- Attribute templates

    void testTemplateList() {
        start();
        QVERIFY(m_window->AttributeTemplateNames().isEmpty());
        const QString ini = toNativePath(AttributeIniFile());
        // The folder of the file may not exist yet, and writing the file would then fail.
        QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
        QVERIFY(writeFile(ini, "[Rechnung]\nCATEGORY=Rechnung\nGIBTSNICHT=x\n[Angebot]\n"
                               "STATE=neu\n"));
        // The names are the section headings in the order of the file: "Rechnung" stays ahead of
        // "Angebot" and nothing is sorted.
        QCOMPARE(m_window->AttributeTemplateNames(),
                 (QStringList{QStringLiteral("Rechnung"), QStringLiteral("Angebot")}));
        // Fills the submenu from the current file. It has to be called here because the menu is
        // never opened by a mouse.
        m_window->MDocNewTemplateListGetData();
        QMenu* list = m_window->findChild<QMenu*>(QStringLiteral("MDocNewTemplateList"));
        QCOMPARE(list->actions().size(), 2);
        m_editor->onShow = [this](VxDataSet& record) { enterLetter(record); };
        // The first menu entry belongs to the first section, so CATEGORY becomes "Rechnung". The
        // unknown key in that section must not stop the document from being stored.
        list->actions().first()->trigger();
        QCOMPARE(archiveValue(QStringLiteral("SELECT CATEGORY FROM DOCUMENT WHERE DOCID = 4")),
                 QStringLiteral("Rechnung"));
        // The protocol keeps no quotes.
        QCOMPARE(protocolOf(4), QStringLiteral("Dokument erstellt, Vorlage Rechnung"));
    }

    // ---- CAD documents

    void testCadType_data() {
        // The first row finds "Zeichnung" through its APPLINTERN, stored in lower case. No type in
        // the template belongs to the MegaCAD macro, so the second row must keep the type that was
        // current.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("type");
        QTest::newRow("a type with the APPLINTERN, any case")
            << QStringLiteral("ActAutoCadNewDrawing") << QStringLiteral("Zeichnung");
        QTest::newRow("none: the current type stays")
            << QStringLiteral("ActMegaCadNewMacro") << QStringLiteral("Internet");
    }
    void testCadType() {
        QFETCH(QString, action);
        QFETCH(QString, type);
        start();
        // Makes "Internet" the current type. It is the expected result of the second row and a
        // wrong one for the first.
        QVERIFY(m_dm->ApplDatabase()->LocateApplName(QStringLiteral("Internet")));
        QString shown;
        m_editor->onShow = [&shown](VxDataSet& record) {
            shown = record.FieldByName(QStringLiteral("APPLNAME")).AsString();
        };
        m_editor->answer = mrCancel;
        QVERIFY(m_window->ExecuteAction(action));
        QCOMPARE(shown, type);
    }

    // ---- Field templates

    void testReplaceValuesTemplateStaysEmpty() {
        start();
        m_editor->onShow = [](VxDataSet& templ) {
            // The editor must start with an empty template. The check sits inside the hook because
            // the record is bound for that time only.
            QVERIFY(templ.FieldByName(QStringLiteral("STATE")).IsNull());
            templ.FieldByName(QStringLiteral("STATE")).SetAsString(QStringLiteral("neu"));
        };
        run("ActEditReplaceValues");
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("bind 5"), QStringLiteral("show"),
                                               QStringLiteral("unbind")}));
        // The value "neu" was accepted in the editor, yet the stored row must stay empty, so the
        // next use starts clean. COALESCE makes a null and an empty text compare alike.
        QCOMPARE(archiveValue(QStringLiteral("SELECT COALESCE(STATE, '') FROM FLDTEMPL WHERE "
                                             "TEMPLATENAME = 'ReplaceValues.anna'")),
                 QString());
    }

    // Two passes through the editor: the first fills the template with CATEGORY "Post", the second
    // opens a new document and must find it there.
    void testDefaultEntriesApplyToNewDocuments() {
        start();
        m_editor->onShow = [](VxDataSet& templ) {
            templ.FieldByName(QStringLiteral("CATEGORY")).SetAsString(QStringLiteral("Post"));
        };
        run("ActDocDefaultEntries");
        // The log still grows with the second pass, so the template's bind is checked as the first
        // entry.
        QCOMPARE(m_editor->calls.first(), QStringLiteral("bind 4"));
        QString category;
        m_editor->onShow = [&category](VxDataSet& record) {
            category = record.FieldByName(QStringLiteral("CATEGORY")).AsString();
        };
        // Changed only now: the template had to be accepted, while the new document is just looked
        // at and then dropped.
        m_editor->answer = mrCancel;
        run("ActDocNewDefault");
        QCOMPARE(category, QStringLiteral("Post"));
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// at the end of this same file.
VX_TEST_MAIN_WIDGETS(TestNewDocuments)
#include "tst_NewDocuments.moc"
