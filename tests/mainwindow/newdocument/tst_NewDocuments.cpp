/*
 * Runs the new-document actions of the main window on a small archive of three documents and
 * checks what the editor is shown, what reaches the archive and which type commands run. init()
 * lays out the directory, files and rows; each case then calls start() itself, which builds the
 * data module, window, grid and flow and opens the databases. An action passes through the flow to
 * the scripted editor, where onShow plays the user's typing and answer decides whether the record
 * is kept. Results are read back from the archive file, from the recorded calls and from the
 * scripted message boxes. cleanup() ends the window before the directory goes.
 */
#include "mainwindow/newdocument/NewDocumentFlow.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/RecentDocuments.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/AllDocumentsShown.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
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
    // Set by start() before a case runs an action. Execute() dereferences it unchecked, so no
    // command may run earlier.
    TVxArchive* archive = nullptr;
    // In the order of execution, for example "new:4" for a file to be made and "open:4" for one
    // that is there; a read-only call adds " ro".
    QStringList executed;
    void Execute(const QString& CmdName, bool ReadOnly) override {
        // The number is read from the archive's current record at the moment of the call, so an
        // entry also proves that the flow stood on the new document when it ran the command.
        executed << CmdName + QLatin1Char(':') + QString::number(archive->CurrentDocID()) +
                        (ReadOnly ? QStringLiteral(" ro") : QString());
    }
};

// The record editor: records its bindings, lets the case look at the record
// it shows, and answers.
class ScriptedRecordEditor : public RecordEntryServices {
public:
    // Stays in force for later calls until a case changes it. The default accepts the record, so a
    // case that must leave the archive alone sets mrCancel before running the action.
    TModalResult answer = mrOk;
    // One complete pass gives three entries: bind with its mode, show, unbind. The order shows
    // that the editor was released after it was shown.
    QStringList calls;
    // Runs between binding and answering, when the record already holds its preset values and can
    // still be changed. Cases capture their locals by reference, so it must not be called after
    // the case function has returned.
    std::function<void(VxDataSet&)> onShow;
    // Set only between bind and unbind. ShowRecordEditor() dereferences it when onShow is set, so
    // the flow has to bind first.
    VxDataSet* bound = nullptr;

    bool HasRecordEditor() const override { return true; }
    // The mode is kept as a plain number. The cases expect 1 for a new document, 4 for the default
    // entries and 5 for the replace values.
    void BindRecordEditor(VxDataSet& DataSet, int EditMode) override {
        bound = &DataSet;
        calls << QStringLiteral("bind %1").arg(EditMode);
    }
    TModalResult ShowRecordEditor() override {
        calls << QStringLiteral("show");
        // Calling an empty std::function would throw, and many cases need only the answer.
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

class TestNewDocuments : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object: initTestCase() fills it once and init() derives each
    // case's directory from it.
    QTemporaryDir m_templates;
    // Exists from init() to cleanup(); path() dereferences it and works only in that span.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<ScriptedRecordEditor> m_editor;
    std::unique_ptr<AllDocumentsShown> m_shown;
    std::unique_ptr<ControllerHost> m_host;
    // The window deletes the grid and the flow, so both pointers are good only while m_host lives.
    // start() sets them anew for each case.
    DocumentGridController* m_grid = nullptr; // children of the host window
    NewDocumentFlow* m_flow = nullptr;
    // What the hooks answer and record.
    QString m_navigatorProject;
    // The hook reads this on each call, so a case can switch it after start() and then update the
    // actions.
    bool m_cadInstalled = true;
    QList<int> m_afterEditDocIDs; // the current document at each AfterEditDBFields

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QTreeView* grid() const { return m_grid->Grid(); }
    GroupingProxyModel* grouping() const { return m_grid->Grouping(); }
    int column(const QString& field) const { return m_grid->Columns()->ColumnOfField(field); }
    // Queries the file by its path, not through the program's data sets, so a value still held in
    // an unsaved record does not count. Several rows come back joined by a bar, as in
    // "1:1|4:1|5:1".
    QString archiveValue(const QString& sql) const {
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    QString protocolOf(int docID) const {
        // The fixed order makes the text repeatable if there are several entries. Comparing it
        // with one text also proves that no second entry was written.
        return archiveValue(
            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1 ORDER BY 1").arg(docID));
    }
    int maxDocID() const {
        // init() leaves 3 as the highest number, so 3 after an action means nothing was added and
        // 4 means one new document.
        return archiveValue(QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT")).toInt();
    }

    // The flow on a host with the grid it takes the grouping from; the
    // navigator, the type's commands and the CAD programs are the hooks.
    void start() {
        // The module comes first: the two fake services are handed to it, the archive pointer is
        // taken from it and the host is built on it.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        // Together with ApplyLoadAllRecords() below, this is meant to bring every document into
        // the grid, where focusDoc() searches for its row.
        m_config->LoadAllRecords = true;
        m_config->Protocol = true;
        m_config->CreateMode = 0; // no full-text index: reopening need not wait for it
        // The program context is global, so the case's own configuration goes in before the host,
        // the grid and the flow are built.
        program().SetConfiguration(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        m_editor = std::make_shared<ScriptedRecordEditor>();
        m_dm->SetRecordEntry(m_editor);
        m_docTypes->archive = m_dm->DocArchive();
        m_host = std::make_unique<ControllerHost>(*m_dm);
        // Must precede the flow, which takes a reference to the grid to read the grouping from.
        // The window is the parent and the owner.
        m_grid = new DocumentGridController(m_host->window, *m_host->session, *m_host->actions,
                                            m_host->status);
        m_host->window.setCentralWidget(m_grid->GridView());
        m_flow = new NewDocumentFlow(m_host->window, *m_host->session, *m_host->actions,
                                     m_host->status, *m_grid);
        // The hooks capture this object and look at its members when called, not now, so a case
        // may still change the project or the CAD switch after start().
        m_flow->SelectedProjectPath = [this] { return m_navigatorProject; };
        // Answers true and notes which document is current. A copy is expected to leave one entry
        // here, a clone none.
        m_flow->RunAfterEditDBFields = [this] {
            m_afterEditDocIDs << archive().CurrentDocID();
            return true;
        };
        m_flow->CadProgramInstalled = [this](const QString&) { return m_cadInstalled; };
        m_flow->CreateActions(*m_host->menus);
        m_shown = std::make_unique<AllDocumentsShown>(archive());
        // Both participants join before the databases are opened, so the session already knows
        // them when it opens the archive.
        m_host->session->AddParticipant(*m_grid);
        m_host->session->AddParticipant(*m_shown);
        m_host->session->OpenApplDatabase(m_config->ApplDataBase);
        m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        m_grid->ApplyLoadAllRecords();
        m_host->window.show();
        // A failed QVERIFY returns from this helper only; the calling case goes on, though it
        // already counts as failed. The same holds for the other helpers that check something.
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }
    void gotoDoc(int docID) {
        QVERIFY(archive().LocateDocID(docID));
        // Locating moves the archive's record; the grid is then told, so that grid and archive
        // agree on the current document before an action runs.
        m_grid->CurrentDocChanged();
    }
    // The grid's focus on the document's row, every group expanded.
    void focusDoc(int docID) {
        // indexBelow() steps through visible rows only, so a document inside a collapsed group
        // would be missed. Grouped by STATE, the walk passes two group rows and three document
        // rows.
        grid()->expandAll();
        for (QModelIndex index = grouping()->index(0, 0); index.isValid();
             index = grid()->indexBelow(index))
            if (grouping()->SourceRowOf(index) >= 0 &&
                archive().QueryDoc()->valueAt(grouping()->SourceRowOf(index), 0).toInt() == docID) {
                // Group rows have a negative source row and are sorted out before valueAt() is
                // asked. Field 0 of the query is the document number.
                grid()->setCurrentIndex(index);
                return;
            }
        QFAIL("document not in the grid");
    }
    void groupBy(const QStringList& fields) {
        // The fields are added in list order, the first becoming the outer group. An empty list
        // leaves the grid ungrouped, which the data-driven cases use.
        for (const QString& field : fields)
            QVERIFY2(m_grid->DBGridDocAddGroupColumn(column(field)), qPrintable(field));
    }
    // What the user enters for a letter with a new file.
    void enterLetter(VxDataSet& record) const {
        record.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        record.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
        // init() does not create neu.txt, so the flow has to run the "new" command. Naming a.txt
        // here would give "open" instead.
        record.FieldByName(QStringLiteral("FILENAME")).SetAsString(path(QStringLiteral("neu.txt")));
    }
    // Success does not mean that a document was made: the first case runs a switched-off action
    // through here and then checks that the archive is unchanged. Callers therefore check the
    // outcome themselves.
    void run(const char* action) { QVERIFY(m_host->actions->ExecuteAction(QLatin1String(action))); }
    bool enabled(const QString& action) const { return m_host->actions->IsActionEnabled(action); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Letters (files), web pages and a drawing type.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                            "('Brief', 'D', 'txt', ''), ('Internet', 'W', '', ''), "
                            "('Zeichnung', 'D', 'dwg', 'autocad.drawing')")});
    }

    // Three documents: two letters with files in different states (the second
    // in a project), a web page.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        // The content matters: testCopyCreatesItsFile() recognises the copied file by its "A".
        QVERIFY(writeFile(path(QStringLiteral("a.txt")), "A"));
        QVERIFY(writeFile(path(QStringLiteral("b.txt")), "B"));
        // The rows are inserted past the number counter, so the counter is replaced by one that
        // stands at 4. Otherwise a new document could get a number already in use, and the cases
        // that expect document 4 would fail. Document 2 has no name on purpose, for the copy that
        // must not get a prefix.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "STATE, PROJECT, USERNAME) VALUES "
                            "(1, 'Brief A', 'Brief', 'D', '%1', 'offen', NULL, 'anna'), "
                            "(2, NULL, 'Brief', 'D', '%2', 'erledigt', 'Nord', 'anna'), "
                            "(3, 'Seite', 'Internet', 'W', 'https://www.example.org/', "
                            "'offen', NULL, 'anna')")
                 .arg(path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))),
             QStringLiteral("DELETE FROM IDENTNO WHERE IDNAME = 'DOCID'"),
             QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 4)")});
    }

    void cleanup() {
        // The window and the data module end while the directory still exists, because the open
        // archive lies in it. A text in the result fails the case and is shown as the reason.
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_shown.reset();
        m_navigatorProject.clear();
        m_cadInstalled = true;
        m_afterEditDocIDs.clear();
        // Deletes the directory with its databases, so it comes after everything that may hold
        // them open.
        m_dir.reset();
    }

    // ---- The three steps

    // Without a record editor every action here stays off; without their
    // program the CAD actions alone.
    void testActionsNeedTheRecordEditor() {
        start();
        const QStringList cad{
            QStringLiteral("ActAutoCadNewDrawing"), QStringLiteral("ActAutoCadNewBlock"),
            QStringLiteral("ActMegaCadNewDrawing"), QStringLiteral("ActMegaCadNewMacro")};
        const QStringList actions = cad + QStringList{QStringLiteral("ActDocNewDefault"),
                                                      QStringLiteral("ActDocNewEmpty"),
                                                      QStringLiteral("ActDocNewCopy"),
                                                      QStringLiteral("ActDocNewClone"),
                                                      QStringLiteral("ActDocDefaultEntries"),
                                                      QStringLiteral("ActEditReplaceValues")};
        // Three rounds follow, each after an update: ten actions on, then the four CAD actions off
        // and six on, then all ten off.
        m_host->actions->UpdateActions();
        for (const QString& name : actions)
            QVERIFY2(enabled(name), qPrintable(name));
        m_cadInstalled = false;
        m_host->actions->UpdateActions();
        for (const QString& name : actions)
            QCOMPARE(enabled(name), !cad.contains(name));
        // Switched back on, so that in the last round only the missing editor can explain why the
        // CAD actions are off.
        m_cadInstalled = true;
        m_dm->SetRecordEntry(std::make_shared<RecordEntryServices>());
        m_host->actions->UpdateActions();
        for (const QString& name : actions)
            QVERIFY2(!enabled(name), qPrintable(name));
        // Run directly although it is switched off: it must not add a document, so the highest
        // number stays 3.
        run("ActDocNewDefault");
        QCOMPARE(maxDocID(), 3);
    }

    void testGroupingValuesOfTheFocusedRow_data() {
        QTest::addColumn<bool>("ungroup");
        QTest::addColumn<QString>("state");
        QTest::newRow("grouped by STATE") << false << QStringLiteral("erledigt");
        // The grouping is set and then removed, so a flow that remembered the earlier value would
        // still show "erledigt" and fail.
        QTest::newRow("after ungrouping") << true << QString();
    }
    void testGroupingValuesOfTheFocusedRow() {
        QFETCH(bool, ungroup);
        QFETCH(QString, state);
        start();
        groupBy({QStringLiteral("STATE")});
        if (ungroup)
            grouping()->SetGroupColumns({});
        // The focused row is document 2 ("erledigt").
        focusDoc(2);
        // A marker no record contains: if the editor is never shown it remains, and the ungrouped
        // row, which expects an empty text, cannot pass by accident.
        QString shownState = QStringLiteral("-");
        m_editor->onShow = [this, &shownState](VxDataSet& record) {
            shownState = record.FieldByName(QStringLiteral("STATE")).AsString();
            enterLetter(record);
        };
        run("ActDocNewEmpty");
        QCOMPARE(shownState, state);
        // The values remain readable after the action has finished: one row grouped by STATE
        // leaves something, the ungrouped one nothing.
        QCOMPARE(m_flow->GroupingValues().isEmpty(), ungroup);
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("bind 1"), QStringLiteral("show"),
                                               QStringLiteral("unbind")}));
        const int docID = maxDocID();
        QCOMPARE(docID, 4);
        QCOMPARE(archiveValue(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE DOCID = 4")), state);
        QCOMPARE(protocolOf(docID), QStringLiteral("Dokument erstellt"));
        // The file named by enterLetter() does not exist yet, hence "new" and not "open".
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("new:4")});
    }

    // A grouping field users may not change is warned about and left out.
    void testReadOnlyGroupingFieldIsSkipped() {
        start();
        groupBy({QStringLiteral("FILENAME"), QStringLiteral("STATE")});
        // The focus is on an outer group row, not on a document, and the inner STATE value must
        // still be found. Two grouping fields go in; one message and one value come out.
        grid()->setCurrentIndex(grouping()->index(0, 0));
        // Queued before the step that raises the box, since the scripted interface answers from
        // what it has been given.
        scriptedUi().answerNext(mrOk);
        m_editor->answer = mrCancel;
        QVERIFY(m_flow->BeginNewDocument());
        QCOMPARE(m_flow->GroupingValues().size(), 1);
        QVERIFY(m_flow->GroupingValues().first().startsWith(QStringLiteral("STATE=")));
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.contains(
            QStringLiteral("Dokumentattribute aus Gruppierung übernehmen:")));
        // BeginNewDocument() was called directly and leaves a new record open, so the case has to
        // finish the second step as well. The cancelled editor makes it return false and drops the
        // record.
        QVERIFY(!m_flow->EditNewDocument(true));
    }

    // The action chose the type; a grouping by APPLNAME must not change it.
    void testSetTypeFalseKeepsTheChosenType() {
        start();
        groupBy({QStringLiteral("APPLNAME")});
        grid()->expandAll();
        grid()->setCurrentIndex(grouping()->index(0, 0)); // the group "Brief"
        QVERIFY(m_flow->BeginNewDocument());
        // Confirms that the grouping does offer "Brief"; without it the last check would pass even
        // if there were nothing to ignore.
        QVERIFY(m_flow->GroupingValues().contains(QStringLiteral("APPLNAME=Brief")));
        // Stands for an action choosing the type, so it must come between the two steps: the
        // record exists and the grouping values have not yet been entered.
        archive()
            .QueryDoc()
            ->FieldByName(QStringLiteral("APPLNAME"))
            .SetAsString(QStringLiteral("Zeichnung"));
        m_editor->answer = mrCancel;
        QString shown;
        m_editor->onShow = [&shown](VxDataSet& record) {
            shown = record.FieldByName(QStringLiteral("APPLNAME")).AsString();
        };
        // With false the group's APPLNAME is held back. If it were applied, the editor would show
        // "Brief" in place of "Zeichnung".
        QVERIFY(!m_flow->EditNewDocument(false));
        QCOMPARE(shown, QStringLiteral("Zeichnung"));
    }

    // The values a new document takes from where the user stands: the
    // focused row's grouping values, and the navigator's project unless the
    // grouping gives one. The record gets the same project.
    void testValuesFromWhereTheUserStands_data() {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("navigator");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("project"); // of the new record
        // The focused document 2 belongs to "Nord", yet nothing is expected: only fields the grid
        // is grouped by are taken over, not the other values of the row.
        QTest::newRow("ungrouped, no project")
            << QStringList() << QString() << QStringList() << QString();
        QTest::newRow("ungrouped, the navigator's project")
            << QStringList() << QStringLiteral("Süd") << QStringList{QStringLiteral("PROJECT=Süd")}
            << QStringLiteral("Süd");
        // The lists are compared in order, so the project has to follow the group's value.
        QTest::newRow("grouped, the navigator's project after the group's values")
            << QStringList{QStringLiteral("STATE")} << QStringLiteral("Süd")
            << QStringList{QStringLiteral("STATE=erledigt"), QStringLiteral("PROJECT=Süd")}
            << QStringLiteral("Süd");
        // Document 2 gives "Nord" while the navigator says "Süd"; just one PROJECT entry may
        // remain, with no second one overriding it later.
        QTest::newRow("grouped by project: the group's project wins")
            << QStringList{QStringLiteral("PROJECT")} << QStringLiteral("Süd")
            << QStringList{QStringLiteral("PROJECT=Nord")} << QStringLiteral("Nord");
    }
    void testValuesFromWhereTheUserStands() {
        QFETCH(QStringList, groups);
        QFETCH(QString, navigator);
        QFETCH(QStringList, values);
        QFETCH(QString, project);
        start();
        groupBy(groups);
        focusDoc(2);
        m_navigatorProject = navigator;
        QCOMPARE(m_flow->GroupAndProjectValues(), values);
        QString shown = QStringLiteral("-");
        m_editor->onShow = [&shown](VxDataSet& record) {
            shown = record.FieldByName(QStringLiteral("PROJECT")).AsString();
        };
        m_editor->answer = mrCancel;
        run("ActDocNewEmpty");
        QCOMPARE(shown, project);
    }

    void testCancelLeavesNothing_data() {
        QTest::addColumn<QString>("action");
        for (const char* action :
             {"ActDocNewDefault", "ActDocNewEmpty", "ActDocNewCopy", "ActAutoCadNewDrawing"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void testCancelLeavesNothing() {
        QFETCH(QString, action);
        start();
        gotoDoc(1);
        m_editor->answer = mrCancel;
        QVERIFY(m_host->actions->ExecuteAction(action));
        // Bind, show and unbind: the editor is released after a cancel too.
        QCOMPARE(m_editor->calls.size(), 3);
        QCOMPARE(maxDocID(), 3);
        QCOMPARE(archiveValue(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")),
                 QStringLiteral("0"));
        QVERIFY(m_docTypes->executed.isEmpty());
        // The data set must have left its insert state, or the next action would meet a half-made
        // record.
        QCOMPARE(archive().QueryDoc()->State(), DataSetState::dsBrowse);
    }

    // An existing file is opened rather than made again.
    void testExistingFileIsOpened() {
        start();
        m_editor->onShow = [this](VxDataSet& record) {
            record.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
            record.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
            // The file belongs to document 1 and exists on disk. A second document may point to
            // it, and its content must not be replaced by a new file.
            record.FieldByName(QStringLiteral("FILENAME"))
                .SetAsString(path(QStringLiteral("a.txt")));
        };
        run("ActDocNewEmpty");
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("open:4")});
        // An entry is the document number and the file name without its directory.
        QCOMPARE(m_host->session->RecentDocumentList().Entries(),
                 QStringList{QStringLiteral("4: a.txt")});
    }

    // ---- Copy and clone

    void testCloneTwice() {
        start();
        VX_REQUIRE_TOOL(haveTool(QStringLiteral("sqlite3")), "sqlite3 is needed as the oracle");
        const QString tableInfo =
            runTool(QStringLiteral("sqlite3"), {path(QStringLiteral("archive.vxp")),
                                                QStringLiteral("PRAGMA table_info(DOCUMENT)")});
        // The case depends on an archive without the column; if it were there from the start, no
        // question would be asked.
        QVERIFY(!tableInfo.contains(QStringLiteral("|CLONEGRP|")));
        // The search's action for clones, hidden while the archive has no
        // clone column.
        m_host->actions->Add(QStringLiteral("ActSearchClone"), QStringLiteral("Klone"),
                             [](QObject*) {});
        m_host->actions->SetActionVisible(QStringLiteral("ActSearchClone"), false);
        gotoDoc(1);
        scriptedUi().answerNext(mrOk);
        run("ActDocNewClone");
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().first().request;
        QCOMPARE(box.text, QStringLiteral("Dem Dokumentarchiv wird jetzt das neue Datenbankfeld "
                                          "\"CLONEGRP\" hinzugefügt. Das Archiv wird anschließend "
                                          "neu geöffnet."));
        QCOMPARE(box.helpContext, 1023);
        QVERIFY(runTool(QStringLiteral("sqlite3"), {path(QStringLiteral("archive.vxp")),
                                                    QStringLiteral("PRAGMA table_info(DOCUMENT)")})
                    .contains(QStringLiteral("|CLONEGRP|INTEGER|")));
        QVERIFY(m_host->actions->IsActionVisible(QStringLiteral("ActSearchClone")));
        // The clone continues from the same document and keeps its file.
        QCOMPARE(archiveValue(QStringLiteral("SELECT DOCID || ':' || CLONEGRP || ':' || NAME FROM "
                                             "DOCUMENT WHERE CLONEGRP IS NOT NULL ORDER BY DOCID")),
                 QStringLiteral("1:1:Brief A|4:1:Brief A"));
        QCOMPARE(archiveValue(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 4")),
                 path(QStringLiteral("a.txt")));
        QCOMPARE(protocolOf(4), QStringLiteral("Dokument geklont"));
        QVERIFY(m_docTypes->executed.isEmpty());
        QVERIFY(m_afterEditDocIDs.isEmpty());

        // A clone of the clone joins the same group, without asking.
        gotoDoc(4);
        run("ActDocNewClone");
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(archiveValue(QStringLiteral("SELECT DOCID || ':' || CLONEGRP FROM DOCUMENT "
                                             "WHERE CLONEGRP IS NOT NULL ORDER BY DOCID")),
                 QStringLiteral("1:1|4:1|5:1"));
    }

    void testCloneDeclinedOrCancelledChangesNothing_data() {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("editor");
        QTest::newRow("the question declined") << int(mrCancel) << int(mrOk);
        // The column is added before the editor opens, so a cancel there leaves it in the archive,
        // but with no document in a group.
        QTest::newRow("the editor cancelled") << int(mrOk) << int(mrCancel);
    }
    void testCloneDeclinedOrCancelledChangesNothing() {
        QFETCH(int, question);
        QFETCH(int, editor);
        start();
        gotoDoc(1);
        scriptedUi().answerNext(question);
        m_editor->answer = TModalResult(editor);
        run("ActDocNewClone");
        QCOMPARE(maxDocID(), 3);
        const bool added = question == mrOk;
        QCOMPARE(archiveValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('DOCUMENT') "
                                             "WHERE name = 'CLONEGRP'")),
                 added ? QStringLiteral("1") : QStringLiteral("0"));
        // The query names the column, so it can run only when the column was added. It also shows
        // that the source was not put into a group on its own.
        if (added)
            QCOMPARE(archiveValue(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE CLONEGRP "
                                                 "IS NOT NULL")),
                     QStringLiteral("0"));
    }

    void testCopy_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("automatic"); // FILENAME made from the source's file
        QTest::newRow("a letter") << 1 << QStringLiteral("Kopie von Brief A") << true;
        // Without a source name the copy's name stays empty too, rather than becoming a bare
        // "Kopie von".
        QTest::newRow("a nameless letter") << 2 << QString() << true;
        // A web page has no file to duplicate: the copy keeps the address and gets no TEMPLATE.
        QTest::newRow("a web page") << 3 << QStringLiteral("Kopie von Seite") << false;
    }
    void testCopy() {
        QFETCH(int, source);
        QFETCH(QString, name);
        QFETCH(bool, automatic);
        start();
        gotoDoc(source);
        // Read before the action, because afterwards the archive may stand on another record.
        const QString sourceFile = archive().CurrentFileName();
        QString shownName, shownFile, shownTemplate;
        m_editor->onShow = [&](VxDataSet& record) {
            shownName = record.FieldByName(QStringLiteral("NAME")).AsString();
            shownFile = record.FieldByName(QStringLiteral("FILENAME")).AsString();
            shownTemplate = record.FieldByName(QStringLiteral("TEMPLATE")).AsString();
        };
        m_editor->answer = mrCancel;
        run("ActDocNewCopy");
        QCOMPARE(shownName, name);
        // For a letter the editor shows a placeholder for the file name and the source's file as
        // TEMPLATE; the real name appears only once the record is accepted, as the next case
        // checks.
        QCOMPARE(shownFile, automatic ? QStringLiteral("[automatisch]") : sourceFile);
        QCOMPARE(shownTemplate, automatic ? sourceFile : QString());
    }

    // A copy gets its own file, made from the source's, and is opened.
    void testCopyCreatesItsFile() {
        start();
        gotoDoc(1);
        run("ActDocNewCopy");
        QCOMPARE(maxDocID(), 4);
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("open:4")});
        // The type's command after editing fields runs on the copy.
        QCOMPARE(m_afterEditDocIDs, QList<int>{4});
        QCOMPARE(protocolOf(4), QStringLiteral("Dokument als Kopie erstellt"));
        // The name is chosen by the flow, so it is read from the archive and only required to
        // differ from the source's.
        const QString file =
            archiveValue(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 4"));
        QVERIFY(file != path(QStringLiteral("a.txt")));
        QCOMPARE(fileContent(toNativePath(file)), QByteArray("A"));
    }

    // ---- Attribute templates

    void testTemplateList() {
        start();
        // No template file has been written yet; that must give an empty list and no error.
        QVERIFY(m_flow->AttributeTemplateNames().isEmpty());
        const QString ini = toNativePath(AttributeIniFile());
        QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
        // GIBTSNICHT is no field of the archive and must not stop the document from being made.
        // The sections are expected in file order, so "Rechnung" comes before "Angebot".
        QVERIFY(writeFile(ini, "[Rechnung]\nCATEGORY=Rechnung\nGIBTSNICHT=x\n[Angebot]\n"
                               "STATE=neu\n"));
        QCOMPARE(m_flow->AttributeTemplateNames(),
                 (QStringList{QStringLiteral("Rechnung"), QStringLiteral("Angebot")}));
        // Fills the menu from the file just written; before this call the entries could not be
        // there. The first entry belongs to "Rechnung".
        m_flow->MDocNewTemplateListGetData();
        QMenu* list = m_host->window.findChild<QMenu*>(QStringLiteral("MDocNewTemplateList"));
        QCOMPARE(list->actions().size(), 2);
        m_editor->onShow = [this](VxDataSet& record) { enterLetter(record); };
        list->actions().first()->trigger();
        QCOMPARE(archiveValue(QStringLiteral("SELECT CATEGORY FROM DOCUMENT WHERE DOCID = 4")),
                 QStringLiteral("Rechnung"));
        // The protocol keeps no quotes.
        QCOMPARE(protocolOf(4), QStringLiteral("Dokument erstellt, Vorlage Rechnung"));
    }

    // ---- CAD documents

    void testCadType_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("type");
        QTest::newRow("a type with the APPLINTERN, any case")
            << QStringLiteral("ActAutoCadNewDrawing") << QStringLiteral("Zeichnung");
        // No type in the database carries this action's APPLINTERN, so the search finds nothing.
        QTest::newRow("none: the current type stays")
            << QStringLiteral("ActMegaCadNewMacro") << QStringLiteral("Internet");
    }
    void testCadType() {
        QFETCH(QString, action);
        QFETCH(QString, type);
        start();
        // Makes "Internet" the current type, so that the two outcomes differ: the drawing action
        // must move away from it, the macro action must keep it.
        QVERIFY(m_dm->ApplDatabase()->LocateApplName(QStringLiteral("Internet")));
        QString shown;
        m_editor->onShow = [&shown](VxDataSet& record) {
            shown = record.FieldByName(QStringLiteral("APPLNAME")).AsString();
        };
        m_editor->answer = mrCancel;
        QVERIFY(m_host->actions->ExecuteAction(action));
        QCOMPARE(shown, type);
    }

    // ---- Field templates

    void testReplaceValuesTemplateStaysEmpty() {
        start();
        m_editor->onShow = [](VxDataSet& templ) {
            // The template opens empty. A failure here returns from the lambda only, and the case
            // goes on to its later checks.
            QVERIFY(templ.FieldByName(QStringLiteral("STATE")).IsNull());
            templ.FieldByName(QStringLiteral("STATE")).SetAsString(QStringLiteral("neu"));
        };
        run("ActEditReplaceValues");
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("bind 5"), QStringLiteral("show"),
                                               QStringLiteral("unbind")}));
        // The editor was accepted with "neu" entered, and the stored template still has no STATE.
        // COALESCE lets NULL and an empty text count alike.
        QCOMPARE(archiveValue(QStringLiteral("SELECT COALESCE(STATE, '') FROM FLDTEMPL WHERE "
                                             "TEMPLATENAME = 'ReplaceValues.anna'")),
                 QString());
    }

    void testDefaultEntriesApplyToNewDocuments() {
        start();
        // The first run keeps the default answer mrOk, so "Post" is saved as a default entry.
        m_editor->onShow = [](VxDataSet& templ) {
            templ.FieldByName(QStringLiteral("CATEGORY")).SetAsString(QStringLiteral("Post"));
        };
        run("ActDocDefaultEntries");
        QCOMPARE(m_editor->calls.first(), QStringLiteral("bind 4"));
        QString category;
        // The callback is replaced before the second action: it now only reads, so a "Post" seen
        // here comes from the saved defaults and not from the scripted typing.
        m_editor->onShow = [&category](VxDataSet& record) {
            category = record.FieldByName(QStringLiteral("CATEGORY")).AsString();
        };
        m_editor->answer = mrCancel;
        run("ActDocNewDefault");
        QCOMPARE(category, QStringLiteral("Post"));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it; without that the test would not link.
VX_TEST_MAIN_WIDGETS(TestNewDocuments)
#include "tst_NewDocuments.moc"
