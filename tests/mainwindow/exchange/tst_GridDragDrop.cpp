#include "mainwindow/exchange/DragDropController.h"

#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/dragdrop/TaoController.h"
#include "mainwindow/exchange/ClipboardController.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/transfer/TransferCells.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace vxtest;

namespace {

// The import routines: each call as "routine|values|files", a message file's
// bytes kept as it was when the call came.
class RecordingCapture : public CaptureServices {
public:
    // One entry for each call in the order they came, so a comparison with the whole list also
    // shows calls that were not expected.
    QStringList calls;
    QByteArray message;

    // Only the suffixes are noted, so an expected call does not depend on where the file lies:
    // brief1.txt dropped on project A gives "files|PROJECT=A|txt".
    void ImportFiles(const QStringList& Files, const QStringList& Values) override {
        QStringList names;
        for (const QString& file : Files) {
            names << QFileInfo(file).suffix();
            QFile read(file);
            if (file.endsWith(QLatin1String(".eml")) && read.open(QIODevice::ReadOnly))
                message = read.readAll();
        }
        calls << QStringLiteral("files|") + Values.join(u',') + u'|' + names.join(u',');
    }
    // Contents that come without a file on disk are noted as name=bytes, for instance
    // "contents|PROJECT=A|Bild.png=png".
    void ImportFileContents(const VirtualFileList& Files, const QStringList& Values) override {
        QStringList files;
        for (const auto& [name, bytes] : Files)
            files << name + u'=' + QString::fromLatin1(bytes);
        calls << QStringLiteral("contents|") + Values.join(u',') + u'|' + files.join(u',');
    }
    void ImportEudoraMessages(const QStringList& Values) override {
        calls << QStringLiteral("eudora|") + Values.join(u',');
    }
    // Lines may be null. The entry ends in "lines" when a list is passed and in "link" when there
    // is none.
    void ImportLotusNotesDocument(const QStringList& Values, const QStringList* Lines) override {
        calls << QStringLiteral("notes|") + Values.join(u',') + (Lines ? "|lines" : "|link");
    }
};

// A record editor that is showing.
class ShowingRecordEditor : public RecordEntryServices {
public:
    bool HasRecordEditor() const override { return true; }
    bool RecordEditorShowing() const override { return true; }
};

// Both files of a case are copies of the same template database, made under these names in the
// case's directory.
const QString SourceArchive = QStringLiteral("archive.vxp");
const QString TargetArchive = QStringLiteral("ziel.vxp");

} // namespace

// The tests share one fixed set of documents, described at init(), so expected values are often
// written as one string with an entry for each document in DOCID order. A test that needs the
// window calls start() first; the tests of the static project list functions do without it.
class TestGridDragDrop : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Shared with the data module, so the tests can read the recorded calls after handing the
    // object over in start().
    std::shared_ptr<RecordingCapture> m_capture;
    std::unique_ptr<ControllerHost> m_host;
    // Children of the host window, made as the window makes them.
    DocumentGridController* m_grid = nullptr;
    ProjectNavigatorController* m_navigator = nullptr;
    ClipboardController* m_clipboard = nullptr;
    DragDropController* m_dragDrop = nullptr;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QTreeView* grid() const { return m_grid->Grid(); }
    TVxTreeView* navigator() const { return &m_navigator->Navigator(); }
    ActionRegistry& actions() const { return *m_host->actions; }
    // The view shows the proxy and not the document model itself, so an index from the grid may be
    // a group row. Null if the grid has another model.
    GroupingProxyModel* grouping() const {
        return qobject_cast<GroupingProxyModel*>(grid()->model());
    }
    // Goes through the proxy to the document model beneath it, which knows the fields.
    int column(const QString& field) const {
        return qobject_cast<DocumentGridModel*>(grouping()->sourceModel())->ColumnOfField(field);
    }
    // Reads the file itself, so only stored changes count. Several result rows come back joined
    // with "|", as the expected strings show.
    QString values(const QString& sql, const QString& file = SourceArchive) const {
        return sqliteValues(path(file), sql);
    }
    // The last notice of the hint popup; empty when none was shown.
    QString hint() const {
        const QStringList& notices = m_host->status.notices;
        return notices.isEmpty() ? QString() : notices.last();
    }

    // The grid, the navigator, their clipboard and the drag and drop on the
    // host, placed and wired as the window does, on the source archive with
    // all its documents shown; the navigator holds Projects.
    void start(const QStringList& projects = {}) {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        // Ties the state "gesperrt" to the two actions it locks. Only document 3 has this state,
        // so a report about locked documents can name one at most.
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.actdocsendto.acthiddendoceditatt.")};
        program().SetConfiguration(m_config);
        // Set before the host is built on the module, so the recording object stands in for the
        // import routines from the start.
        m_capture = std::make_shared<RecordingCapture>();
        m_dm->SetCapture(m_capture);
        m_host = std::make_unique<ControllerHost>(*m_dm);
        QMainWindow& window = m_host->window;
        m_grid = new DocumentGridController(window, *m_host->session, actions(), m_host->status);
        m_navigator = new ProjectNavigatorController(window, *m_host->session, actions());
        m_host->session->AddParticipant(*m_grid);
        m_host->session->AddParticipant(*m_navigator);
        auto* splitter = new QSplitter(&window);
        splitter->addWidget(m_navigator->Panel());
        splitter->addWidget(m_grid->GridView());
        window.setCentralWidget(splitter);
        m_navigator->CreateActions(*m_host->menus);
        m_clipboard =
            new ClipboardController(window, *m_host->session, actions(), *grid(), *navigator());
        // The document actions are other work; a stand-in carries the name
        // whose visibility allows drag and drop.
        actions().Add(QStringLiteral("ActDocExplorer"), QStringLiteral("Explorer"),
                      [](QObject*) {});
        // Created last of the controllers, because it takes references to the grid, the navigator
        // and the clipboard.
        m_dragDrop = new DragDropController(window, *m_host->session, actions(), m_host->status,
                                            *m_grid, *m_navigator, *m_clipboard);
        m_navigator->ApplyProjectNavigatorOptions();
        openArchive(path(SourceArchive));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        actions().UpdateActions();
        // Needs the open archive, since the projects are stored as the pick list of its PROJECT
        // field.
        setProjects(projects);
    }
    // The archive opened with all its documents, as the first search shows them.
    void openArchive(const QString& fileName) {
        // Also used in the middle of a test to move the same window to another archive.
        m_host->session->OpenDocumentDatabase(fileName);
        QVERIFY(archive().IsConnected());
        archive().SelectAllDocuments();
        m_grid->ApplyLoadAllRecords();
    }
    // Replaces the pick list of the archive now open. It is saved before the navigator loads its
    // entries, and the tree is expanded at the end because pointOf() needs nodes that are visible.
    void setProjects(const QStringList& projects) {
        TVxDBField* field = archive().DBFields()->FindField(QStringLiteral("PROJECT"));
        QVERIFY(field);
        field->PickItems = projects;
        field->SavePickItems();
        m_navigator->LoadPrjNavItems();
        navigator()->expandAll();
    }
    // The grid's data row of the document.
    QModelIndex rowOf(int docID) const {
        // Searches the rows fetched so far and translates the hit through the proxy, so the index
        // also fits a grouped grid, where the row lies below its group. An unknown document gives
        // an invalid index.
        VxDataSet* query = archive().QueryDoc();
        const int field = int(query->Fields().indexOf(query->FindField(QStringLiteral("DOCID"))));
        for (int row = 0; row < query->fetchedRowCount(); ++row)
            if (query->valueAt(row, field).toInt() == docID)
                return grouping()->IndexOfSourceRow(row);
        return {};
    }
    // The rows selected, the last one focused.
    void select(const QList<QModelIndex>& rows) {
        if (!rows.isEmpty())
            grid()->selectionModel()->setCurrentIndex(rows.last(), QItemSelectionModel::NoUpdate);
        grid()->selectionModel()->clear();
        // Added one by one, because the rows may lie below different parents, and group rows may
        // be mixed with document rows.
        for (const QModelIndex& row : rows)
            grid()->selectionModel()->select(row, QItemSelectionModel::Select |
                                                      QItemSelectionModel::Rows);
    }
    // The order of the fields is the order of the group levels, the first one outermost.
    // Everything is expanded afterwards, so that visualRect() finds a place for each row.
    void groupBy(const QStringList& fields) {
        for (const QString& field : fields)
            QVERIFY(m_grid->DBGridDocAddGroupColumn(column(field)));
        grid()->expandAll();
    }
    // Entries are named by their full path, as in the pick list: a node "B" below "A" is found as
    // "A\B". Null if no node has that path.
    QTreeWidgetItem* projectNode(const QString& entry) const {
        for (QTreeWidgetItemIterator it(navigator()); *it; ++it) {
            QString full = (*it)->text(0);
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                full = up->text(0) + u'\\' + full;
            if (full == entry)
                return *it;
        }
        return nullptr;
    }
    // A node below a collapsed parent has no visible rectangle, so its parents must be expanded.
    // The point is in viewport coordinates, which the drag events expect.
    QPoint pointOf(QTreeWidgetItem* node) const {
        return navigator()->visualItemRect(node).center();
    }
    // A whole drag over Target's viewport ending in a drop at Pos; whether
    // the move was accepted.
    bool dragAndDrop(QAbstractItemView* Target, QMimeData* Data, const QPoint& Pos,
                     bool Drop = true) {
        // An item view receives its drag events at the viewport, not at the view. sendEvent()
        // returns only after the event was handled, so the answer can be read at once and Data
        // need only live as long as this call; it stays with the caller.
        QWidget* viewport = Target->viewport();
        QDragEnterEvent enter(Pos, Qt::CopyAction | Qt::MoveAction, Data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(Pos, Qt::CopyAction | Qt::MoveAction, Data, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // Accepted means both that the event was taken and that a real action was chosen; a move
        // answered with IgnoreAction counts as refused.
        const bool accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        if (Drop) {
            // Sent even when the move was refused, so a test can check that such a drop imports
            // nothing or explains itself.
            QDropEvent drop(Pos, Qt::CopyAction | Qt::MoveAction, Data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        } else {
            // Without a drop the drag leaves the viewport, so the view is told that it has ended.
            QDragLeaveEvent leave;
            QApplication::sendEvent(viewport, &leave);
        }
        return accepted;
    }
    // A drag of the widget's own controller (an in-program drag).
    std::unique_ptr<QMimeData> dragFrom(QWidget* Source) const {
        // Null when the widget has no controller or the controller gives no data; otherwise the
        // caller owns the result and must keep it until the drag is over.
        TtaoController* controller = FindController(Source);
        return std::unique_ptr<QMimeData>(controller ? controller->CreateDragData() : nullptr);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), SourceArchive));
    }

    // Four documents of anna: 1 (A, neu) with its file, 2 (B, alt), 3 (B,
    // gesperrt: locked for editing and sending), 4 (C, neu).
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        // Copied from the template and not from this case's source archive, so the target holds
        // none of the four documents and whatever is found there later was pasted.
        QVERIFY(QFile::copy(m_templates.filePath(SourceArchive), path(TargetArchive)));
        QVERIFY(writeFile(path(QStringLiteral("brief1.txt")), "Inhalt"));
        // The rows go straight into the file before the archive is opened. The archive's own
        // counter for new numbers knows nothing of them, which matters to a test that adds
        // documents.
        runSqliteStatements(
            path(SourceArchive),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, PROJECT, STATE, FILENAME, "
                            "USERNAME, DOCTYPE, APPLNAME) VALUES "
                            "(1, 'Brief 1', 'A', 'neu', '%1', 'anna', 'D', 'Brief'), "
                            "(2, 'Brief 2', 'B', 'alt', '', 'anna', 'D', 'Brief'), "
                            "(3, 'Brief 3', 'B', 'gesperrt', '', 'anna', 'D', 'Brief'), "
                            "(4, 'Brief 4', 'C', 'neu', '', 'anna', 'D', 'Brief')")
                 .arg(path(QStringLiteral("brief1.txt")))});
    }

    void cleanup() {
        QGuiApplication::clipboard()->clear();
        const QString unexpected = endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        // Removed only after the window and the data module have ended, since both archives lie in
        // this directory.
        m_dir.reset();
    }

    // ---- Rows dragged inside the window

    // Documents 1 and 3 onto the group row B/alt of a grid grouped by PROJECT,
    // STATE and USERNAME: the read-only USERNAME is warned about and skipped,
    // the locked document 3 is counted and reported, 1 takes B and alt.
    void testRowsOntoGroupRowTakeItsValues() {
        start();
        groupBy({QStringLiteral("PROJECT"), QStringLiteral("STATE"), QStringLiteral("USERNAME")});
        select({rowOf(1), rowOf(3)});
        // With three group levels the parent of document 2 is its USERNAME group "anna", and the
        // parent of that is the STATE group "alt" below PROJECT B. The drop therefore means the
        // values B and alt.
        const QModelIndex target = rowOf(2).parent().parent(); // the group row "alt"
        QVERIFY(grouping()->IsGroupRow(target));
        auto data = dragFrom(grid());
        QVERIFY(data);
        // The answers are queued before the drop because the messages appear while the drop event
        // is still being handled, and they are used up in the order they are shown.
        scriptedUi().answerNext(mrOk); // the read-only grouping field
        scriptedUi().answerNext(mrOk); // the batch result
        QVERIFY(dragAndDrop(grid(), data.get(), grid()->visualRect(target).center()));
        const QStringList shown = scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith(QStringLiteral(
                     "Dokumentattribute aus Gruppierung übernehmen:\rDem Datenfeld \"")),
                 qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral("\" kann kein Wert zugewiesen werden.")),
                 qPrintable(shown[0]));
        // Two documents were dragged and one of them is locked, so both numbers must appear in the
        // report.
        QVERIFY2(shown[1].contains(u'2') && shown[1].contains(u'1'), qPrintable(shown[1]));
        // Document 1 changes from A/neu to B/alt. Document 3 keeps its state "gesperrt"; 2 and 4
        // were not dragged.
        QCOMPARE(
            values(QStringLiteral("SELECT PROJECT || '/' || STATE FROM DOCUMENT ORDER BY DOCID")),
            QStringLiteral("B/alt|B/alt|B/gesperrt|C/neu"));
    }

    // A collapsed group stands for all of its documents: dragged onto a
    // group row or onto a project, every one of them takes the values.
    void testCollapsedGroupMovesAllItsDocuments_data() {
        QTest::addColumn<bool>("ontoProject");
        QTest::addColumn<QString>("expected"); // PROJECT/STATE by DOCID
        // The grid is grouped by STATE alone, so a drop on "alt" changes only the state of 1 and
        // 4, and they keep the projects A and C. A drop on project Z changes only the project, and
        // both stay "neu".
        QTest::newRow("onto a group row")
            << false << QStringLiteral("A/alt|B/alt|B/gesperrt|C/alt");
        QTest::newRow("onto a project") << true << QStringLiteral("Z/neu|B/alt|B/gesperrt|Z/neu");
    }
    void testCollapsedGroupMovesAllItsDocuments() {
        QFETCH(bool, ontoProject);
        QFETCH(QString, expected);
        start({QStringLiteral("Z")});
        groupBy({QStringLiteral("STATE")});
        // groupBy() leaves the groups expanded, so they are closed again here. rowOf() still
        // works, because it asks the model and not the view.
        grid()->collapseAll();
        const QModelIndex group = rowOf(1).parent(); // "neu": documents 1 and 4
        QVERIFY(grouping()->IsGroupRow(group));
        QCOMPARE(rowOf(4).parent(), group);
        QVERIFY(!grid()->isExpanded(group));
        // Only the group row is selected, none of its documents, so documents 1 and 4 can only
        // come in through their group.
        select({group});
        auto data = dragFrom(grid());
        if (ontoProject)
            QVERIFY(
                dragAndDrop(navigator(), data.get(), pointOf(projectNode(QStringLiteral("Z")))));
        else
            QVERIFY(
                dragAndDrop(grid(), data.get(), grid()->visualRect(rowOf(2).parent()).center()));
        QCOMPARE(
            values(QStringLiteral("SELECT PROJECT || '/' || STATE FROM DOCUMENT ORDER BY DOCID")),
            expected);
    }

    // A document meant twice, by its group and by its own row, is changed
    // and counted once: the locked one is one of two in the report.
    void testDocumentOfGroupAndRowCountsOnce() {
        start();
        groupBy({QStringLiteral("STATE")});
        const QModelIndex locked = rowOf(3); // "gesperrt": its attributes are locked
        // Three selected rows, two documents: the group "gesperrt" and its only row both mean 3,
        // and the last row means 4.
        select({locked.parent(), locked, rowOf(4)});
        auto data = dragFrom(grid());
        scriptedUi().answerNext(mrOk); // the batch result
        QVERIFY(dragAndDrop(grid(), data.get(), grid()->visualRect(rowOf(2).parent()).center()));
        const QStringList shown = scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 1);
        // Counting document 3 twice would give a total of 3 here. One of the two could not be
        // changed, the locked one.
        QVERIFY2(shown.first().startsWith(QStringLiteral("1 von 2 Dokumenten")),
                 qPrintable(shown.first()));
        // Document 4 takes "alt" from the group row it was dropped on, while 3 keeps its state
        // although it was dragged along.
        QCOMPARE(values(QStringLiteral("SELECT STATE FROM DOCUMENT ORDER BY DOCID")),
                 QStringLiteral("neu|alt|gesperrt|alt"));
    }

    // Without grouping the grid refuses its own rows.
    void testOwnRowsRefusedWithoutGrouping() {
        start();
        select({rowOf(1)});
        auto data = dragFrom(grid());
        // The drag ends without a drop, as only the answer to the move is of interest.
        QVERIFY(!dragAndDrop(grid(), data.get(), grid()->visualRect(rowOf(2)).center(), false));
    }

    // Rows onto a second-level project get both levels.
    void testRowsOntoNavigatorNodeSetProject() {
        start({QStringLiteral("A"), QStringLiteral("A\\B")});
        select({rowOf(2), rowOf(4)});
        // The navigator shows this entry as node "B" below "A", but the documents must get the
        // whole path, not just the node's text.
        QTreeWidgetItem* node = projectNode(QStringLiteral("A\\B"));
        QVERIFY(node);
        auto data = dragFrom(grid());
        QVERIFY(dragAndDrop(navigator(), data.get(), pointOf(node)));
        QCOMPARE(values(QStringLiteral("SELECT PROJECT FROM DOCUMENT ORDER BY DOCID")),
                 QStringLiteral("A|A\\B|B|A\\B"));
    }

    // A drag of rows resting over a collapsed project starts the expand
    // timer; its tick opens the node under the mouse.
    void testDragOverProjectExpandsIt() {
        start({QStringLiteral("A"), QStringLiteral("A\\B")});
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActViewShowProjectNav")));
        QTreeWidgetItem* node = projectNode(QStringLiteral("A"));
        // setProjects() expands the whole tree, so the node has to be closed before there is
        // anything to expand.
        node->setExpanded(false);
        select({rowOf(1)});
        auto data = dragFrom(grid());
        // The drag only moves over the node and leaves again; the timer it started is expected to
        // be still active afterwards.
        QVERIFY(dragAndDrop(navigator(), data.get(), pointOf(node), false));
        auto* timer = m_host->window.findChild<QTimer*>(QStringLiteral("TimerExpandTreeNode"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 400);
        // The tick goes by the position of the mouse, and events that were merely sent do not move
        // it, so the cursor is placed on the node.
        QCursor::setPos(navigator()->viewport()->mapToGlobal(pointOf(node)));
        // Called directly instead of waiting the 400 ms. The tick must also stop the timer, which
        // is checked next.
        m_dragDrop->TimerExpandTreeNodeTimer();
        QVERIFY(!timer->isActive());
        QVERIFY(node->isExpanded());
    }

    // While the record editor shows, nothing may be dropped.
    void testNoDropWhileRecordEditorShows() {
        start();
        auto editor = std::make_shared<ShowingRecordEditor>();
        // Set after start(), so the check has to ask for the editor at the time of the drag and
        // not once at the beginning.
        m_dm->SetRecordEntry(editor);
        QVERIFY(!m_dragDrop->DragDropAllowed(false));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("brief1.txt")))});
        // The drop event is sent in spite of the refusal, so the empty call list below shows that
        // the drop itself was turned away too.
        QVERIFY(!dragAndDrop(grid(), &data, QPoint(5, 5)));
        QVERIFY(m_capture->calls.isEmpty());
    }

    // ---- Copy and paste between archives

    // Group A (standing for document 1), document 1 again and the locked 3
    // are copied: one row; pasted on a project of the other archive, the new
    // document has the copied fields, the project and its protocol.
    void testCopiedDocumentsPasteIntoAnotherArchive() {
        start();
        m_config->Protocol = true;
        groupBy({QStringLiteral("PROJECT")});
        // Two documents in three rows. The locked 3 is left out with a hint, and 1 counts once, so
        // a single row is copied.
        select({rowOf(1).parent(), rowOf(1), rowOf(3)});
        TtaoController* gridController = FindController(grid());
        QVERIFY(gridController->CopyToClipboard());
        QCOMPARE(hint(), QStringLiteral("1 Dokument(e) sind gesperrt und werden nicht kopiert!"));
        const auto* cells = dynamic_cast<const TtaoCells*>(gridController->Snapshot().get());
        QVERIFY(cells);
        QCOMPARE(cells->RowCount(), 1);
        // The property gives the column that holds the file's path, here column 0. Column 1 names
        // the source archive, and from column 2 on each field of the query takes two columns, its
        // name and its value, hence 2 + 2 * fields.
        QCOMPARE(cells->GetProperty(QStringLiteral("FilePath")).toInt(), 0);
        QCOMPARE(cells->GetCell(0, 0).toString(), path(QStringLiteral("brief1.txt")));
        const QString source = cells->GetCell(1, 0).toString();
        QCOMPARE(source, archive().DatabaseName());
        QCOMPARE(cells->ColCount(), 2 + 2 * int(archive().QueryDoc()->Fields().size()));

        // The source archive's full-text update must have finished before another archive is
        // opened in its place.
        QTRY_VERIFY(!archive().FullTextRetrieval()->UpdateThreadRunning());
        openArchive(path(TargetArchive));
        QCOMPARE(archive().DatabaseName(), path(TargetArchive));
        // The pick list belongs to the archive, so the target needs its own project before the
        // navigator can show a node for it.
        setProjects({QStringLiteral("Ziel")});
        // A paste has no mouse position to go by, so the current node decides which project the
        // document gets.
        navigator()->setCurrentItem(projectNode(QStringLiteral("Ziel")), 0,
                                    QItemSelectionModel::ClearAndSelect);
        FindController(navigator())->PasteFromClipboard();
        // No WHERE is needed, since the target was empty. NAME and STATE come from the copy, while
        // project A gave way to "Ziel".
        QCOMPARE(values(QStringLiteral("SELECT NAME || '/' || PROJECT || '/' || STATE FROM "
                                       "DOCUMENT"),
                        TargetArchive),
                 QStringLiteral("Brief 1/Ziel/neu"));
        QString expected = QStringLiteral("Importiert/Kopiert aus ") + source;
        // The protocol text is stored without quotation marks, so they are taken out of the
        // expected text as well, in case the source's name contains any.
        expected.remove(u'"').remove(u'\'');
        QCOMPARE(values(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL"), TargetArchive), expected);
    }

    // Copied cells hold every document of the selected groups once, also
    // when a document's own row is selected besides its collapsed group.
    void testCopiedCellsHoldEachDocumentOnce() {
        start();
        groupBy({QStringLiteral("STATE")});
        grid()->collapseAll();
        select({rowOf(1).parent(), rowOf(4), rowOf(2).parent()}); // "neu" (1, 4), 4, "alt" (2)
        TtaoController* gridController = FindController(grid());
        QVERIFY(gridController->CopyToClipboard());
        const auto* cells = dynamic_cast<const TtaoCells*>(gridController->Snapshot().get());
        QVERIFY(cells);
        QList<int> docIDs;
        // Walks the name and value pairs that follow the two leading columns. The bound col + 1
        // keeps the value's cell inside the row.
        for (int row = 0; row < cells->RowCount(); ++row)
            for (int col = 2; col + 1 < cells->ColCount(); col += 2)
                if (cells->GetCell(col, row).toString() == u"DOCID")
                    docIDs << cells->GetCell(col + 1, row).toInt();
        // The order of the rows is not part of the test, so the numbers are sorted before they are
        // compared.
        std::sort(docIDs.begin(), docIDs.end());
        QCOMPARE(docIDs, (QList<int>{1, 2, 4}));
        // Checked besides the numbers, because a further row without a DOCID would not show up in
        // the list above.
        QCOMPARE(cells->RowCount(), 3);
    }

    // Ctrl+C on the focused grid is its controller's copy: the documents in
    // the program's own format, never the view's copy of a cell's text.
    void testCopyKeyOnGridCopiesDocuments() {
        start();
        select({rowOf(1)});
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        // A known text beforehand, so that a key press without any effect is not mistaken for a
        // copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasFormat(QStringLiteral("application/x-vexaro-document")));
        QVERIFY(QGuiApplication::clipboard()->text() != QStringLiteral("vorher"));
    }

    // Own cells from another program: only copyable fields of the query take
    // a value; a row that cannot be stored is left out with a beep and a hint.
    void testOwnCellsTakeOnlyCopyableFields() {
        start();
        // The documents were written past the archive's counter.
        QVERIFY(archive().SetNextID(QStringLiteral("DOCID"), 10));
        // Twelve columns are the two leading ones and the five pairs of the longer row. The
        // shorter row has three pairs, so its last four cells stay empty.
        auto cells = std::make_shared<TtaoCells>(12, 2);
        cells->SetProperty(QStringLiteral("CompName"), QStringLiteral("taoDnDControlGridInVX"));
        // Names and values alternate. The name that is no field of the query must be passed over
        // without spoiling the rest of the row. The number of the new document is only checked to
        // be above 4.
        const QStringList good{
            "NAME", "Neu",   "DOCID",  "77",       "UNBEKANNT; DROP TABLE DOCUMENT",
            "x",    "STATE", "frisch", "APPLNAME", "Brief"};
        // "kein Datum" cannot be stored as a date, which makes this the row that fails.
        const QStringList bad{"NAME", "Kaputt", "CREATEDATE", "kein Datum", "APPLNAME", "Brief"};
        cells->SetCell(1, 0, QStringLiteral("fremd.vxp"));
        cells->SetCell(1, 1, QStringLiteral("fremd.vxp"));
        for (int i = 0; i < good.size(); ++i)
            cells->SetCell(2 + i, 0, good[i]);
        for (int i = 0; i < bad.size(); ++i)
            cells->SetCell(2 + i, 1, bad[i]);
        // Taken as a starting value, so that only beeps caused by the import are counted.
        const int beeps = scriptedUi().beeps();
        // Called without any drag events, with the value in the form in which a drop on a project
        // passes it, field=value.
        m_dragDrop->ImportDroppedData(cells, {QStringLiteral("PROJECT=Z")});
        QCOMPARE(values(QStringLiteral("SELECT NAME || '/' || STATE || '/' || PROJECT FROM "
                                       "DOCUMENT WHERE DOCID > 4")),
                 QStringLiteral("Neu/frisch/Z"));
        // Four documents from init() and the one good row: nothing of the failed row may remain in
        // the table.
        QCOMPARE(values(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("5"));
        QCOMPARE(scriptedUi().beeps(), beeps + 1);
        QCOMPARE(hint(), QStringLiteral("Fehler beim Einfügen des Dokuments"));
    }

    // ---- Data of other programs

    void testForeignDropsOnProject_data() {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QByteArray>("bytes");
        // An empty string means that no import routine may be called.
        QTest::addColumn<QString>("call");
        const QByteArray mail = "From: a@b\r\nSubject: Hallo\r\n\r\nText\r\n";
        const auto row = [](const char* name, const char* mime, const QByteArray& bytes,
                            const char* call) {
            QTest::newRow(name) << QString::fromUtf8(mime) << bytes << QString::fromUtf8(call);
        };
        // The bytes are empty because the test builds the list from the address of brief1.txt,
        // which exists only once the case has its directory.
        row("file list", "text/uri-list", QByteArray(), "files|PROJECT=A|txt");
        row("mail message", "message/rfc822", mail, "files|PROJECT=A|eml");
        row("picture of a web page", "image/png", "png", "contents|PROJECT=A|Bild.png=png");
        row("Eudora", "EudoraTransferClipboardFormat", "x", "eudora|PROJECT=A");
        row("Notes document", "Notes Private Data", "x", "notes|PROJECT=A|link");
        // Accepted as a drag, but it leads to a message instead of an import. The unknown format,
        // by contrast, is refused during the move already.
        row("Notes link, no Notes type", "Link Source Descriptor", "x", "");
        row("unknown format", "application/x-unbekannt", "x", "");
    }
    void testForeignDropsOnProject() {
        QFETCH(QString, mime);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, call);
        start({QStringLiteral("A")});
        QMimeData data;
        if (mime == QLatin1String("text/uri-list")) {
            data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("brief1.txt")))});
        } else if (mime == QLatin1String("image/png")) {
            // The picture comes with an address as well as its bytes. The expected call is the one
            // with contents, so the address must not be taken for a file to import.
            data.setUrls({QUrl(QStringLiteral("https://example.org/Bild"))});
            data.setData(mime, bytes);
        } else {
            data.setData(mime, bytes);
        }
        const bool notes = mime == QLatin1String("Link Source Descriptor");
        // Only this row shows a message, so only here is an answer queued.
        if (notes)
            scriptedUi().answerNext(mrOk);
        const bool accepted =
            dragAndDrop(navigator(), &data, pointOf(projectNode(QStringLiteral("A"))));
        // Acceptance says only that the format is recognised; the Notes link is accepted too,
        // although no import call follows.
        QCOMPARE(accepted, mime != QLatin1String("application/x-unbekannt"));
        QCOMPARE(m_capture->calls, call.isEmpty() ? QStringList() : QStringList{call});
        // What was taken is counted again.
        QCOMPARE(m_host->status.docCounts > 0, accepted);
        // The message reaches the routine as a file, and its bytes, line ends included, must be
        // those that were dropped.
        if (mime == QLatin1String("message/rfc822"))
            QCOMPARE(m_capture->message, bytes);
        if (notes) {
            QCOMPARE(scriptedUi().shownTexts(),
                     QStringList{"DnD: Keine geeignete Anwendung für \"Link Source Descriptor\" "
                                 "gefunden."});
            QCOMPARE(scriptedUi().shown().first().request.helpContext, 14002);
        }
        QCOMPARE(hint(), QString());
    }

    // A Mozilla message reference is accepted by the grid but not imported.
    void testMozillaMessageGivesItsHint() {
        start();
        QMimeData data;
        data.setData(QStringLiteral("text/x-moz-message"), "imap-message://x");
        // Accepted, unlike an unknown format, so that the drop arrives and can give its hint.
        QVERIFY(dragAndDrop(grid(), &data, QPoint(5, 5)));
        QVERIFY(m_capture->calls.isEmpty());
        QCOMPARE(hint(), QStringLiteral("Format \"text/x-moz-message\" wird nicht unterstützt."));
    }

    // With ActDocExplorer hidden drags are refused and a drop explains it.
    void testHiddenExplorerForbidsDragAndDrop() {
        start();
        // Possible only after start(), which adds the action. Its visibility is what counts here,
        // not whether it is enabled.
        actions().SetActionVisible(QStringLiteral("ActDocExplorer"), false);
        QVERIFY(!m_dragDrop->DragDropAllowed(false));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("brief1.txt")))});
        // For the message that the drop brings; dragAndDrop() sends the drop although the move was
        // refused.
        scriptedUi().answerNext(mrOk);
        QVERIFY(!dragAndDrop(grid(), &data, QPoint(5, 5)));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{"Die Drag&Drop-Funktion wurde vom Administrator gesperrt."});
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 16100);
        QVERIFY(m_capture->calls.isEmpty());
    }

    // ---- Project lists

    void testProjectItemsToCreate_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("created");
        const QString m = DragDropController::ProjectItemsMarker;
        // A exists already and gets a new name. A\B collides with nothing itself, but has to
        // follow its parent to "Kopie von A\B", or it would end up below the old A.
        QTest::newRow("A and A\\B into a list holding A")
            << QStringList{m, "A", "A\\B"} << QString() << QStringList{"A"}
            << QStringList{"Kopie von A", "Kopie von A\\B"};
        // AB begins with the letters of A but is not below it: it is renamed for its own
        // collision, while A\C moves along with A.
        QTest::newRow("existing A and AB, A\\C below A")
            << QStringList{m, "A", "AB", "A\\C"} << QString() << QStringList{"A", "AB"}
            << QStringList{"Kopie von A", "Kopie von AB", "Kopie von A\\C"};
        // The counterpart: AB is free and keeps its name although A is renamed, so only a whole
        // path part may count as a parent.
        QTest::newRow("sibling AB new") << QStringList{m, "A", "AB"} << QString()
                                        << QStringList{"A"} << QStringList{"Kopie von A", "AB"};
        // Upper and lower case do not make names different: "a" collides with A. The plain copy
        // and number 1 are taken too, so number 2 is used, with the spelling of the incoming line.
        QTest::newRow("copy exists too")
            << QStringList{m, "a"} << QString()
            << QStringList{"A", "Kopie von A", "Kopie (1) von A"} << QStringList{"Kopie (2) von a"};
        // The target is put in front before collisions are looked for, so Z\A is the one that
        // counts. The prefix "Kopie von" goes to the last part and not before Z.
        QTest::newRow("below a target, empty line dropped")
            << QStringList{m, "A", "A\\B", ""} << QStringLiteral("Z") << QStringList{"Z\\A"}
            << QStringList{"Z\\Kopie von A", "Z\\Kopie von A\\B"};
        // A backslash at the end of the target is not doubled. The existing A does not matter,
        // because X becomes Z\X.
        QTest::newRow("no collision") << QStringList{m, "X"} << QStringLiteral("Z\\")
                                      << QStringList{"A"} << QStringList{"Z\\X"};
    }
    // Needs no start(), since the function is static and works on the three lists alone.
    void testProjectItemsToCreate() {
        QFETCH(QStringList, lines);
        QFETCH(QString, target);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, created);
        QCOMPARE(DragDropController::ProjectItemsToCreate(lines, target, existing), created);
    }

    void testProjectItemsQuestion_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("end");
        // Ten entries are the most that are listed, and at exactly ten no remainder line follows.
        // With 45 entries the last line speaks of 45 - 10 = 35 more.
        QTest::newRow("10: all") << 10 << QStringLiteral("\n- P10");
        QTest::newRow("11: ten and one") << 11 << QStringLiteral("\n- P10\n... 1 weitere");
        QTest::newRow("45: ten and the rest") << 45 << QStringLiteral("\n- P10\n... 35 weitere");
    }
    void testProjectItemsQuestion() {
        QFETCH(int, count);
        QFETCH(QString, end);
        QStringList items;
        for (int i = 1; i <= count; ++i)
            items << QStringLiteral("P%1").arg(i);
        const QString text = DragDropController::ProjectItemsQuestion(items);
        QVERIFY(text.startsWith(QStringLiteral("Folgende Projekte erstellen?\n- P1\n- P2\n")));
        QVERIFY2(text.endsWith(end), qPrintable(text));
        // Each data row has at least ten entries, so ten list lines are right for all of them. The
        // remainder line does not begin with a dash and is not counted.
        QCOMPARE(text.count(QStringLiteral("\n- ")), 10);
    }

    // Dragging navigator entries onto another entry copies them below it;
    // the list is stored once.
    void testNavigatorEntriesCopiedBelowAnother() {
        start({QStringLiteral("A"), QStringLiteral("A\\B"), QStringLiteral("Z")});
        m_config->V7Active = true;
        navigator()->setCurrentItem(projectNode(QStringLiteral("A")), 0,
                                    QItemSelectionModel::ClearAndSelect);
        // Only the current node A is selected. Its child A\B is not dragged along, as the question
        // below with its single entry shows.
        auto data = dragFrom(navigator());
        scriptedUi().answerNext(mrYes);
        QVERIFY(dragAndDrop(navigator(), data.get(), pointOf(projectNode(QStringLiteral("Z")))));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{"Folgende Projekte erstellen?\n- Z\\A"});
        TVxDBField* field = archive().DBFields()->FindField(QStringLiteral("PROJECT"));
        // Loads the list again from the archive, so the check sees what was stored and not what
        // the field still held in memory.
        field->LoadPickItems();
        QVERIFY2(field->PickItems.contains(QStringLiteral("Z\\A")),
                 qPrintable(field->PickItems.join(u',')));
    }

    void testProtectedPickListsRefuseProjectItems() {
        start({QStringLiteral("A")});
        // The options dialog is other work; a stand-in carries the action's name.
        actions().Add(QStringLiteral("ActOptionsChoiceLists"), QStringLiteral("Auswahllisten..."),
                      [](QObject*) {});
        m_config->ProtectedActions = {QStringLiteral("ActOptionsChoiceLists=(vxAdmin)")};
        // The protection was set after start(), so the visibility of the actions has to be worked
        // out again before it takes effect.
        actions().UpdateActionVisibility();
        scriptedUi().answerNext(mrOk);
        // Called directly, so the refusal must come from the import itself and not from the drag
        // before it. The first line is the marker that project lists begin with.
        m_dragDrop->ImportProjectItems(
            {DragDropController::ProjectItemsMarker, QStringLiteral("N")}, QString());
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY2(scriptedUi().shownTexts().first().startsWith(QStringLiteral(
                     "Projektimport oder -kopie ist nicht möglich, weil der Administrator "
                     "die Bearbeitung von Auswahllisten gesperrt hat.\n")),
                 qPrintable(scriptedUi().shownTexts().first()));
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 16100);
        TVxDBField* field = archive().DBFields()->FindField(QStringLiteral("PROJECT"));
        // Read back from the archive: the list still holds only A, so N was not stored in spite of
        // the message being confirmed.
        field->LoadPickItems();
        QCOMPARE(field->PickItems, QStringList{"A"});
    }
};

// As the class with Q_OBJECT stands in this source file, its moc code is included after it;
// without that the test slots could not be found.
VX_TEST_MAIN_WIDGETS(TestGridDragDrop)
#include "tst_GridDragDrop.moc"
