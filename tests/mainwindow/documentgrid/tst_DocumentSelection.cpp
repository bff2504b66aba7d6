#include "mainwindow/documentgrid/DocumentGridController.h"

#include "GridHost.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/commands/DeleteCommands.h"
#include "mainwindow/commands/SendToCommands.h"
#include "mainwindow/dragdrop/TaoController.h"
#include "mainwindow/exchange/ClipboardController.h"
#include "mainwindow/exchange/DragDropController.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/transfer/CellsStream.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace vxtest;

namespace {

// The archive of every case: six letters of anna's, each with its file
// "brief<DOCID>.txt".
struct Document {
    int docID;
    const char* name;
    const char* project;
    const char* state;
};
const Document Documents[] = {
    {1, "Angebot", "Bau", "neu"},      {2, "Rechnung", "Bau", "alt"}, {3, "Mahnung", "Nord", "neu"},
    {4, "Lieferschein", "Bau", "neu"}, {5, "Notiz", "Nord", "neu"},   {6, "Vertrag", "West", "alt"},
};

const Document& documentOf(int docID) {
    return Documents[docID - 1];
}

// A search that joins the to-dos: document 1 has two of them and shows
// twice, 3 and 6 once, the others not at all. Such a search cannot change
// its rows.
const QString JoinedSearch = QStringLiteral("SELECT DOCUMENT.* FROM DOCUMENT JOIN TODO ON "
                                            "TODO.DOCID = DOCUMENT.DOCID ORDER BY TODO.TODOID");

const QString DocumentCellsMime = QStringLiteral("application/x-vexaro-document");

// The delete dialog: "records only", noting what it was asked ("one <name>"
// or "many <count>").
class RecordingDeleteDialog : public RecordEntryServices {
public:
    QStringList asked;

    bool HasDeleteFileDialog() const override { return true; }
    DeleteFileAnswer ExecuteDeleteOne(const QString& Name, const QString&, bool,
                                      const QString&) override {
        asked << QStringLiteral("one ") + Name;
        return {mrYes, false, false};
    }
    DeleteFileAnswer ExecuteDeleteMany(int Count, bool) override {
        asked << QStringLiteral("many %1").arg(Count);
        return {mrYes, false, false};
    }
};

// Every document of the archive but those.
QList<int> allBut(const QList<int>& docIDs) {
    QList<int> others;
    for (const Document& document : Documents)
        if (!docIDs.contains(document.docID))
            others << document.docID;
    return others;
}

QList<int> sorted(QList<int> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The DOCIDs of the document cells another program reads.
QList<int> docIDsOfCells(const QByteArray& bytes) {
    QList<int> ids;
    if (bytes.isEmpty())
        return ids;
    const std::shared_ptr<TtaoCells> cells = ReadCellsStream(bytes);
    for (int row = 0; row < cells->RowCount(); ++row)
        for (int col = 2; col + 1 < cells->ColCount(); col += 2)
            if (cells->GetCell(col, row).toString() == u"DOCID")
                ids << cells->GetCell(col + 1, row).toInt();
    return ids;
}

} // namespace

// The documents the user means, made by the grid's selection over a real
// archive with the rows in memory, and every command that works on them:
// each case of the table once through DocIDs and Count, then once through
// each consumer, which must act on exactly those documents, each once.
class TestDocumentSelection : public QObject {
    Q_OBJECT
private:
    // One row of the table.
    struct SelectionCase {
        QStringList grouping; // the grid's grouping columns
        bool expanded = true;
        QStringList rows; // what is selected, see namedRows
        bool joined = false;
        QList<int> docIDs; // the documents meant, sorted
    };

    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::shared_ptr<RecordingDeleteDialog> m_deleteDialog;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<GridHost> m_host;
    // Children of the host window, made and wired as the window makes them.
    DeleteCommands* m_delete = nullptr;
    SendToCommands* m_sendTo = nullptr;
    QList<int> m_posted; // the documents posted, in order

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString letterFile(int docID) const { return path(QStringLiteral("brief%1.txt").arg(docID)); }
    QString sendFolder() const { return path(QStringLiteral("ziel")); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    DocumentGridController& selection() const { return *m_host->grid; }
    QTreeView* grid() const { return selection().Grid(); }
    GroupingProxyModel* grouping() const { return selection().Grouping(); }
    ActionRegistry& actions() const { return *m_host->host.actions; }
    QMainWindow& window() const { return m_host->host.window; }
    QString values(const QString& sql) const {
        return sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    QList<int> docIDsIn(const QString& table) const {
        QList<int> ids;
        const QString text =
            values(QStringLiteral("SELECT DOCID FROM %1 ORDER BY DOCID").arg(table));
        for (const QString& id : text.split(u'|', Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }

    // The case's archive open on the host with the consumers; the search
    // joins the to-dos when the case says so.
    void start(bool joined) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        m_config->Protocol = true;
        program().SetConfiguration(m_config);
        m_deleteDialog = std::make_shared<RecordingDeleteDialog>();
        m_dm->SetRecordEntry(m_deleteDialog);
        m_host = std::make_unique<GridHost>(*m_dm);
        makeConsumers();
        m_host->open(path(QStringLiteral("types.apl")), path(QStringLiteral("archive.vxp")));
        if (joined)
            archive().ExecuteQueryDoc(JoinedSearch, semOpen);
        archive().AfterPostDocument = [this](VxDataSet& dataSet) {
            m_posted << dataSet.FieldByName(QStringLiteral("DOCID")).AsInteger();
        };
        window().resize(1000, 700);
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
    void makeConsumers() {
        ControllerHost& host = m_host->host;
        DocumentGridController& grid = selection();
        m_delete = new DeleteCommands(window(), *host.session, actions(), host.status, grid);
        m_delete->FocusedRowIsGroup = [this] {
            const QModelIndex focused = this->grid()->currentIndex();
            return focused.isValid() && grouping()->hasChildren(focused.siblingAtColumn(0));
        };
        m_delete->CreateActions(*host.menus);
        m_sendTo = new SendToCommands(window(), *host.session, actions(), host.status, grid);
        m_sendTo->CreateActions(*host.menus);
        auto* navigator = new ProjectNavigatorController(window(), *host.session, actions());
        auto* splitter = new QSplitter(&window());
        splitter->addWidget(navigator->Panel());
        splitter->addWidget(window().takeCentralWidget());
        window().setCentralWidget(splitter);
        auto* clipboard = new ClipboardController(window(), *host.session, actions(), *grid.Grid(),
                                                  navigator->Navigator());
        clipboard->CreateActions(*host.menus);
        // The document actions are other work; a stand-in carries the name
        // whose visibility allows drag and drop.
        actions().Add(QStringLiteral("ActDocExplorer"), QStringLiteral("Explorer"),
                      [](QObject*) {});
        new DragDropController(window(), *host.session, actions(), host.status, grid, *navigator,
                               *clipboard);
    }

    // ---- The table

    void selectionCases() {
        QTest::addColumn<QStringList>("grouping");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("rowCount"); // the grid rows selected
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QList<int>>("docIDs");
        const QStringList none;
        const QStringList project{QStringLiteral("PROJECT")};
        const QStringList projectAndState{QStringLiteral("PROJECT"), QStringLiteral("STATE")};
        const QStringList state{QStringLiteral("STATE")};
        QTest::newRow("single row")
            << none << true << QStringList{"doc 3"} << 1 << false << QList<int>{3};
        QTest::newRow("several rows") << none << true << QStringList{"doc 6", "doc 2", "doc 5"} << 3
                                      << false << QList<int>{2, 5, 6};
        QTest::newRow("collapsed group")
            << project << false << QStringList{"group of 3"} << 1 << false << QList<int>{3, 5};
        QTest::newRow("expanded group with its rows")
            << project << true << QStringList{"group of 1", "doc 1", "doc 2", "doc 4"} << 4 << false
            << QList<int>{1, 2, 4};
        // Bau holds the inner groups "alt" (2) and "neu" (1, 4).
        QTest::newRow("nested groups") << projectAndState << true << QStringList{"outer group of 1"}
                                       << 1 << false << QList<int>{1, 2, 4};
        // Six documents, four inner and three outer groups.
        QTest::newRow("select-all over expanded groups")
            << projectAndState << true << QStringList{"all"} << 13 << false
            << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("group row and one of its rows")
            << state << true << QStringList{"group of 2", "doc 6"} << 2 << false
            << QList<int>{2, 6};
        QTest::newRow("joined query")
            << none << true << QStringList{"doc 1", "doc 3"} << 3 << true << QList<int>{1, 3};
    }
    SelectionCase currentCase() const {
        QFETCH(QStringList, grouping);
        QFETCH(bool, expanded);
        QFETCH(QStringList, rows);
        QFETCH(bool, joined);
        QFETCH(QList<int>, docIDs);
        return {grouping, expanded, rows, joined, docIDs};
    }

    // The case's archive, grouping and selection; FallbackGrouping groups a
    // case that groups by nothing.
    void prepare(const SelectionCase& selectionCase, const QStringList& fallbackGrouping = {}) {
        start(selectionCase.joined);
        if (QTest::currentTestFailed())
            return;
        const QStringList fields =
            selectionCase.grouping.isEmpty() ? fallbackGrouping : selectionCase.grouping;
        for (const QString& field : fields)
            QVERIFY(
                selection().DBGridDocAddGroupColumn(selection().Columns()->ColumnOfField(field)));
        if (selectionCase.expanded)
            grid()->expandAll();
        else
            grid()->collapseAll();
        select(selectionCase.rows);
    }

    // Every grid row of the document (a joined search shows some twice).
    QList<QModelIndex> rowsOf(int docID) const {
        QList<QModelIndex> rows;
        VxDataSet* query = archive().QueryDoc();
        const int field = int(query->Fields().indexOf(query->FindField(QStringLiteral("DOCID"))));
        for (int row = 0; row < query->fetchedRowCount(); ++row)
            if (query->valueAt(row, field).toInt() == docID)
                rows << grouping()->IndexOfSourceRow(row);
        return rows;
    }
    // "doc N": every row of document N; "group of N": the innermost group row
    // over it; "outer group of N": the group row above that one.
    QList<QModelIndex> namedRows(const QString& name) const {
        const QList<QModelIndex> rows = rowsOf(name.section(u' ', -1).toInt());
        if (rows.isEmpty() || name.startsWith(QLatin1String("doc ")))
            return rows;
        if (name.startsWith(QLatin1String("group of ")))
            return {rows.first().parent()};
        return {rows.first().parent().parent()};
    }
    // The rows selected, the last one focused; "all" selects every row shown.
    void select(const QStringList& names) {
        if (names == QStringList{QStringLiteral("all")}) {
            grid()->selectAll();
            return;
        }
        QList<QModelIndex> rows;
        for (const QString& name : names)
            rows << namedRows(name);
        QVERIFY(!rows.isEmpty() && !rows.contains(QModelIndex()));
        QItemSelectionModel* model = grid()->selectionModel();
        model->setCurrentIndex(rows.last(), QItemSelectionModel::NoUpdate);
        model->clearSelection();
        for (const QModelIndex& row : std::as_const(rows))
            model->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The question that counts the documents, or names the only one.
    static QString archiveQuestion(const QList<int>& docIDs) {
        if (docIDs.size() == 1)
            return QStringLiteral("Das Dokument \"%1\" wird jetzt archiviert.")
                .arg(QString::fromUtf8(documentOf(docIDs.first()).name));
        return QStringLiteral("Die %1 markierten Dokumente werden jetzt archiviert.")
            .arg(docIDs.size());
    }
    // The report of a search whose rows cannot change: every document failed.
    static QString allFailedReport(const QList<int>& docIDs) {
        return QStringLiteral("%1 von %1 Dokumenten wurde(n) wegen einem Fehler nicht geändert. "
                              "Die Datensätze werden ggf. von anderen Anwendern bearbeitet.")
            .arg(docIDs.size());
    }
    // PROJECT/STATE of every document by DOCID, the documents meant with the
    // grouping fields of Target.
    static QString valuesAfterDrop(const QList<int>& docIDs, const QStringList& fields,
                                   int target) {
        QStringList rows;
        for (const Document& document : Documents) {
            const bool moved = docIDs.contains(document.docID);
            const Document& from = moved ? documentOf(target) : document;
            rows << QString::fromUtf8(fields.contains(u"PROJECT") ? from.project
                                                                  : document.project) +
                        u'/' +
                        QString::fromUtf8(fields.contains(u"STATE") ? from.state : document.state);
        }
        return rows.join(u'|');
    }
    // A drag over Target's viewport dropped at Pos.
    static void dragAndDrop(QAbstractItemView* Target, QMimeData* Data, const QPoint& Pos) {
        QWidget* viewport = Target->viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(Pos, actions, Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(Pos, actions, Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(Pos, actions, Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        runSqliteStatements(m_templates.filePath(QStringLiteral("types.apl")),
                            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) "
                                            "VALUES ('Brief', 'D', 'txt')")});
    }

    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_posted.clear();
        QVERIFY(QDir().mkpath(sendFolder()));
        QStringList rows;
        for (const Document& document : Documents) {
            QVERIFY(writeFile(letterFile(document.docID), "Sehr geehrte Damen und Herren"));
            rows << QStringLiteral("(%1, '%2', '%3', '%4', 'Brief', 'D', '%5', 'anna')")
                        .arg(document.docID)
                        .arg(QString::fromUtf8(document.name), QString::fromUtf8(document.project),
                             QString::fromUtf8(document.state), letterFile(document.docID));
        }
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, PROJECT, STATE, APPLNAME, "
                            "DOCTYPE, FILENAME, USERNAME) VALUES ") +
                 rows.join(QStringLiteral(", ")),
             QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME) VALUES (1, 1, "
                            "'Antworten'), (3, 2, 'Mahnen'), (1, 3, 'Ablegen'), (6, 4, "
                            "'Kündigen')")});
    }

    void cleanup() {
        QGuiApplication::clipboard()->clear();
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The documents meant

    void testDocumentsMeant_data() { selectionCases(); }
    void testDocumentsMeant() {
        QFETCH(int, rowCount);
        const SelectionCase selectionCase = currentCase();
        prepare(selectionCase);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(selection().SelectedRowCount(), rowCount);
        QCOMPARE(sorted(selection().DocIDs()), selectionCase.docIDs);
        QCOMPARE(selection().Count(), selectionCase.docIDs.size());
        QVERIFY(selection().HasSelectedDocuments());
    }

    // ---- The consumers

    // Archived documents move to DOCARCH; the question counts the documents.
    // A search that cannot change its rows archives none and reports them all.
    void testArchiving_data() { selectionCases(); }
    void testArchiving() {
        const SelectionCase selectionCase = currentCase();
        prepare(selectionCase);
        if (QTest::currentTestFailed())
            return;
        QStringList texts{archiveQuestion(selectionCase.docIDs)};
        scriptedUi().answerNext(mrOk);
        if (selectionCase.joined) {
            texts << allFailedReport(selectionCase.docIDs);
            scriptedUi().answerNext(mrOk);
        }
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActDocArchiveDoc")));
        QCOMPARE(scriptedUi().shownTexts(), texts);
        const QList<int> moved = selectionCase.joined ? QList<int>() : selectionCase.docIDs;
        QCOMPARE(docIDsIn(QStringLiteral("DOCARCH")), moved);
        QCOMPARE(docIDsIn(QStringLiteral("DOCUMENT")), allBut(moved));
    }

    // The delete dialog counts the documents (or names the only one), and
    // exactly they are gone. A search that cannot change its rows refuses
    // the first delete with its error.
    void testDeleting_data() { selectionCases(); }
    void testDeleting() {
        const SelectionCase selectionCase = currentCase();
        prepare(selectionCase);
        if (QTest::currentTestFailed())
            return;
        const QList<int>& meant = selectionCase.docIDs;
        if (selectionCase.joined)
            QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                     actions().ExecuteAction(QStringLiteral("ActDocDelete")));
        else
            QVERIFY(actions().ExecuteAction(QStringLiteral("ActDocDelete")));
        QCOMPARE(m_deleteDialog->asked,
                 QStringList{meant.size() == 1
                                 ? QStringLiteral("one ") +
                                       QString::fromUtf8(documentOf(meant.first()).name)
                                 : QStringLiteral("many %1").arg(meant.size())});
        QCOMPARE(docIDsIn(QStringLiteral("DOCUMENT")),
                 allBut(selectionCase.joined ? QList<int>() : meant));
    }

    // Every document's file arrives in the folder, and every document gets
    // one protocol line. The selection still means them afterwards, for the
    // next command.
    void testSending_data() { selectionCases(); }
    void testSending() {
        const SelectionCase selectionCase = currentCase();
        prepare(selectionCase);
        if (QTest::currentTestFailed())
            return;
        m_sendTo->SendDocumentsToFolder(sendFolder());
        QStringList files;
        for (int docID : selectionCase.docIDs)
            files << QFileInfo(letterFile(docID)).fileName();
        QCOMPARE(QDir(sendFolder()).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(docIDsIn(QStringLiteral("DOCPRTCL")), selectionCase.docIDs);
        QCOMPARE(sorted(selection().DocIDs()), selectionCase.docIDs);
    }

    // The edit menu's copy on the focused grid: the cells on the clipboard
    // hold each document once.
    void testCopying_data() { selectionCases(); }
    void testCopying() {
        const SelectionCase selectionCase = currentCase();
        prepare(selectionCase);
        if (QTest::currentTestFailed())
            return;
        grid()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid());
        actions().UpdateActions();
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActEditCopy")));
        // The edit action copies once the event that ran it has ended.
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(DocumentCellsMime));
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(sorted(docIDsOfCells(copied->data(DocumentCellsMime))), selectionCase.docIDs);
    }

    // Rows dropped onto the innermost group row over a document not meant
    // (document 6 when all are): every document meant takes that group's
    // values and is posted once. A plain grid is grouped by PROJECT for it,
    // as the grid takes its own rows only while grouped. A search that
    // cannot change its rows changes none and reports them all.
    void testDragging_data() { selectionCases(); }
    void testDragging() {
        const SelectionCase selectionCase = currentCase();
        const QStringList fallback{QStringLiteral("PROJECT")};
        prepare(selectionCase, fallback);
        if (QTest::currentTestFailed())
            return;
        const QList<int>& meant = selectionCase.docIDs;
        int target = 6;
        for (int docID = 6; docID >= 1; --docID)
            if (!meant.contains(docID) && !rowsOf(docID).isEmpty()) {
                target = docID;
                break;
            }
        const QModelIndex group = rowsOf(target).value(0).parent();
        QVERIFY(grouping()->IsGroupRow(group));
        std::unique_ptr<QMimeData> data(FindController(grid())->CreateDragData());
        QVERIFY(data);
        if (selectionCase.joined)
            scriptedUi().answerNext(mrOk);
        grid()->scrollTo(group);
        dragAndDrop(grid(), data.get(), grid()->visualRect(group).center());
        const QStringList fields =
            selectionCase.grouping.isEmpty() ? fallback : selectionCase.grouping;
        const QString before = valuesAfterDrop({}, fields, target);
        QCOMPARE(values(QStringLiteral("SELECT PROJECT || '/' || STATE FROM DOCUMENT ORDER BY "
                                       "DOCID")),
                 selectionCase.joined ? before : valuesAfterDrop(meant, fields, target));
        QCOMPARE(sorted(m_posted), selectionCase.joined ? QList<int>() : meant);
        QCOMPARE(scriptedUi().shownTexts(),
                 selectionCase.joined ? QStringList{allFailedReport(meant)} : QStringList());
    }

    // What the grid offers another program when its rows are dragged out:
    // the files and the document cells, each read as a receiver asks for
    // them, one after the other, and each with every document once.
    void testExporting_data() { selectionCases(); }
    void testExporting() {
        const SelectionCase selectionCase = currentCase();
        prepare(selectionCase);
        if (QTest::currentTestFailed())
            return;
        std::unique_ptr<QMimeData> data(FindController(grid())->CreateDragData());
        QVERIFY(data);
        QStringList files;
        for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n'))
            if (!line.trimmed().isEmpty())
                files
                    << QFileInfo(QUrl(QString::fromUtf8(line.trimmed())).toLocalFile()).fileName();
        files.sort();
        QStringList expectedFiles;
        for (int docID : selectionCase.docIDs)
            expectedFiles << QFileInfo(letterFile(docID)).fileName();
        QCOMPARE(files, expectedFiles);
        QCOMPARE(sorted(docIDsOfCells(data->data(DocumentCellsMime))), selectionCase.docIDs);
    }
};

VX_TEST_MAIN_WIDGETS(TestDocumentSelection)
#include "tst_DocumentSelection.moc"
