/*
 * Drives the document grid the way a user does, through header and cell menus, mouse, keys, view
 * actions and navigation buttons, then checks what the model, the painted view, the query and the
 * SQLite file hold. Template databases are prepared once; init() gives a test a directory of its
 * own with fresh rows, and start() builds configuration, data module and window on it. Rows or
 * triggers a test needs from the beginning are written before start(), because start() opens the
 * archive. The small accessors reach through the window to controller, view and grouping proxy, so
 * they work only after start(). cleanup() hands host and data module to endWindowCase() before the
 * directory goes.
 */
#include "mainwindow/documentgrid/DocumentGridController.h"

#include "GridHost.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/grid/GroupingTreeView.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace vxtest;

namespace {

// Compared with startsWith(), so the message shown to the user may go on after this sentence.
const QString NoEditRightText =
    QStringLiteral("Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.");

} // namespace

// The document grid controller's views alone on a shown host window, with an
// SQLite archive of six documents: projects "Bau" (3) and "Nord\Süd" (2) and
// none (1), states "neu" and "alt", a whole-number field AMOUNT.
class TestGridViews : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object. What initTestCase() writes here reaches the tests through
    // newWindowCase(), while a test's own changes go to m_dir and never come back here.
    QTemporaryDir m_templates;
    // Replaced by init() and released by cleanup(); path() dereferences it, so it is usable only
    // between the two.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    // Declared before m_host, which is built on a reference to it: members are destroyed in
    // reverse order, so the host would go first here too.
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<GridHost> m_host;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    DocumentGridController& controller() const { return *m_host->grid; }
    ActionRegistry& actions() const { return *m_host->host.actions; }
    ArchiveSession& session() const { return *m_host->host.session; }
    RecordingStatus& status() const { return m_host->host.status; }
    QTreeView* grid() const { return controller().Grid(); }
    // The view's model is the grouping proxy, and the document model sits below it. Rows, group
    // rows and sort state are asked of the proxy; column numbers and alignment come from the model
    // underneath.
    GroupingProxyModel* grouping() const {
        return qobject_cast<GroupingProxyModel*>(grid()->model());
    }
    DocumentGridModel* columns() const {
        return qobject_cast<DocumentGridModel*>(grouping()->sourceModel());
    }
    // The logical column, used for proxy indexes and header sections alike. It stays the same when
    // the user moves a section; the place on screen needs header()->visualIndex().
    int column(const QString& field) const { return columns()->ColumnOfField(field); }
    // Finds a menu item by its object name, not its caption, so the tests do not depend on the
    // German text. The names have to match exactly, because callers use the result at once.
    QAction* headerItem(const char* name) const {
        return controller().PopupDBGridHeader()->findChild<QAction*>(QLatin1String(name));
    }

    // admin.ini [V7] Active switches other features on; the header menu
    // must not depend on it (the counting and summing case varies it).
    void start(bool loadAll = true, bool v7Active = false) {
        // Both settings are in the configuration, and the configuration is in program(), before
        // the host is built and the archive opened. The last check of start() shows that the proxy
        // took LoadAllRecords over.
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = loadAll;
        m_config->V7Active = v7Active;
        program().SetConfiguration(m_config);
        m_host = std::make_unique<GridHost>(*m_dm);
        m_host->open(path(QStringLiteral("types.apl")), path(QStringLiteral("archive.vxp")));
        // A fixed size keeps the geometry repeatable: clicks are computed from section positions,
        // captions are measured in painted pixels, and the number of rows read while scrolling
        // depends on how many fit in the window.
        m_host->host.window.resize(1000, 700);
        m_host->host.window.show();
        // Positions, visual rectangles and painting are only meaningful once the window is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->host.window));
        QCOMPARE(grouping()->InMemory(), loadAll);
    }
    // The right mouse button released on the header of the field's column.
    void rightClickHeader(const QString& field) {
        // Aims at the middle of the section: one that begins at x = 200 and is 120 wide is hit at
        // x = 260, at half the header's height. The position is in viewport coordinates, so a
        // scrolled header is allowed for.
        QHeaderView* header = grid()->header();
        const int section = column(field);
        const QPoint pos(header->sectionViewportPosition(section) +
                             header->sectionSize(section) / 2,
                         header->height() / 2);
        // Calls the controller's handler directly instead of sending a mouse event;
        // testRightButtonOnTheHeaderOpensItsMenu() covers the way through the event.
        controller().DBGridDocRightClick(header, pos);
        // The menu is closed before the caller triggers an item. The controller therefore has to
        // remember the clicked column after the popup is gone, and several items can be triggered
        // for one right click.
        controller().PopupDBGridHeader()->close();
    }
    void rightClickCell(const QModelIndex& index) {
        // Scrolled into view first, so that the centre of the cell's rectangle is a point inside
        // the viewport.
        grid()->scrollTo(index);
        controller().DBGridDocRightClick(grid()->viewport(), grid()->visualRect(index).center());
        controller().PopupDBGrid()->close();
    }
    // Needs start() with all records loaded, since the group item is disabled otherwise. Repeated
    // calls add levels in call order: PROJECT, then STATE, puts the states below the projects.
    void groupBy(const QString& field) {
        rightClickHeader(field);
        headerItem("PopupDBGridHeaderGroup")->trigger();
    }
    // Only the top level, since rowCount() is asked without a parent. In a grouped grid these are
    // the outer captions; nested groups and documents are not included.
    QStringList topTexts() const {
        QStringList texts;
        for (int row = 0; row < grouping()->rowCount(); ++row)
            texts << grouping()->index(row, 0).data().toString();
        return texts;
    }
    // The query rows of the selected grid rows (a group row: its first document).
    QList<int> selectedQueryRows() const {
        // selectedRows() takes a row only when it is selected across its columns, so this suits
        // the row selection used outside in-place editing. The numbers count from 0, while the
        // query's RecNo() counts from 1.
        QList<int> rows;
        for (const QModelIndex& index : grid()->selectionModel()->selectedRows())
            rows << grouping()->SourceRowOf(index);
        return rows;
    }
    // The grid as painted: a group row shows its caption (ink right of its
    // indentation) and, with rows below it, its expander (ink in the
    // indentation's last step), whatever columns are hidden or moved.
    QImage paintedGrid() const {
        // repaint() draws at once instead of waiting for the event loop, so the picture shows the
        // state after the latest change.
        grid()->viewport()->repaint();
        return grid()->viewport()->grab().toImage();
    }
    // Counts the pixels that differ from the most frequent colour, which is taken as the
    // background. No theme colour has to be known: with 80 white, 15 black and 5 grey pixels the
    // result is 100 - 80 = 20, and a plainly filled area gives 0 whatever its colour, a selected
    // row's included.
    static int inkIn(const QImage& image, const QRect& area) {
        QHash<QRgb, int> colours;
        // Clipped to the picture, because pixel() needs coordinates inside it. An area wholly
        // outside becomes empty, the loops do not run and the result is 0, which callers read as
        // not painted.
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++colours[image.pixel(x, y)];
        int background = 0;
        for (const int count : std::as_const(colours))
            background = std::max(background, count);
        return int(inside.width() * inside.height()) - background;
    }
    bool groupRowPainted(const QModelIndex& group) const {
        const auto* view = qobject_cast<GroupingTreeView*>(grid());
        // The tree decoration sits in the first column that is visible, not in column 0, which may
        // be hidden.
        const int first = view->FirstVisibleColumn();
        const QRect cell = grid()->visualRect(group.siblingAtColumn(first));
        // A row inside a closed group or in a hidden column has no rectangle, and so counts as not
        // painted.
        if (!cell.isValid() || cell.height() <= 0)
            return false;
        // Counts the indentation steps in front of the caption: 1 for a top-level group, 2 for a
        // group inside it, and so on.
        int level = 1; // the root's decoration
        for (QModelIndex parent = group.parent(); parent.isValid(); parent = parent.parent())
            ++level;
        const int indent = grid()->indentation();
        const int left = grid()->header()->sectionViewportPosition(first);
        const QImage image = paintedGrid();
        // The expander occupies the last step before the caption. With an indentation of 20 and
        // the column starting at 0, a top-level group has its expander at x 0 to 19 and its
        // caption from 20; one level deeper it is 20 to 39 and from 40.
        const QRect expander(left + (level - 1) * indent, cell.y(), indent, cell.height());
        // Reaches to the end of the header, not just of the first column, because a group caption
        // may run across the columns.
        const QRect caption(left + level * indent, cell.y(),
                            grid()->header()->length() - left - level * indent, cell.height());
        // Both parts need ink above their limit, so a row that shows only its caption or only its
        // expander fails. The limits are low and not exact, as the number of pixels varies with
        // font and style.
        return inkIn(image, expander) > 4 && inkIn(image, caption) > 20;
    }
    // The names of the documents the grid shows, top to bottom, and whether
    // every group row on the way is painted with caption and expander.
    QStringList shownDocuments(bool& groupsPainted) const {
        QStringList names;
        // Starts as true and can only turn false, so a grid without group rows reports true.
        // Callers that care about groups also check their number or the documents.
        groupsPainted = true;
        // Read by logical column, so the name is found even when its section has been moved.
        const int name = column(QStringLiteral("NAME"));
        for (QModelIndex row = grouping()->index(0, 0); row.isValid();
             row = grid()->indexBelow(row)) {
            // indexBelow() follows the rows as the view lays them out and skips the content of
            // closed groups, so a fully collapsed grid gives an empty list. After the first group
            // that fails, && spares the picture for the remaining ones.
            if (grouping()->IsGroupRow(row))
                groupsPainted = groupsPainted && groupRowPainted(row);
            else
                names << row.siblingAtColumn(name).data().toString();
        }
        return names;
    }
    // Every group row's count is the number of documents below it.
    bool countsMatch(const QModelIndex& parent = {}) const {
        // Goes down the proxy's tree and not the view's rows, so closed groups are checked as
        // well. An empty or ungrouped grid passes straight away.
        for (int row = 0; row < grouping()->rowCount(parent); ++row) {
            const QModelIndex index = grouping()->index(row, 0, parent);
            // A level is taken to hold either group rows or documents, so the first document ends
            // the check of that level.
            if (!grouping()->IsGroupRow(index))
                return true;
            // The caption has to end with exactly this text, for example " (3 Dokumente)" for
            // project "Bau". With two levels the outer group must count the documents and not its
            // subgroups.
            const QString count =
                QStringLiteral(" (%1 Dokumente)").arg(grouping()->RowCountBelow(index));
            if (!index.data().toString().endsWith(count) || !countsMatch(index))
                return false;
        }
        return true;
    }

    // Reads the file on its own, past the grid and the open query, so it proves that an edit was
    // really written and is not merely displayed.
    QString archiveValue(const QString& sql) const {
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Every document that init() inserts names 'Brief' as its APPLNAME, so this entry has to
        // exist in the types database.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, VISIBLECMDS, FILEEXT) VALUES "
                            "('Brief', 'D', 'O', 'txt')")});
        // A field needs both the column in DOCUMENT and its row in DOCFLD, which supplies the
        // caption the tests look for: "Betrag" in the column chooser, "Notizen" and "Dokument-ID"
        // in the refused groupings. Working on the templates means the columns are there when
        // init() fills in AMOUNT.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("ALTER TABLE DOCUMENT ADD COLUMN AMOUNT INTEGER"),
             QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, ALLOWEMPTY, "
                            "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, FILEPATH, "
                            "GLOBALLIST) VALUES ('AMOUNT', 'Betrag', 'T', 'T', 'F', 0, 0, 'F', "
                            "'', 'F')"),
             QStringLiteral("ALTER TABLE DOCUMENT ADD COLUMN MEMOTEXT TEXT"),
             QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, ALLOWEMPTY, "
                            "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, FILEPATH, "
                            "GLOBALLIST) VALUES ('MEMOTEXT', 'Notizen', 'T', 'T', 'F', 0, 6, 'F', "
                            "'', 'F')"),
             QStringLiteral("UPDATE DOCFLD SET VISIBLE = 'T', CAPTION = 'Dokument-ID' WHERE "
                            "FIELDNAME = 'DOCID'")});
    }

    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        // The only document file that exists. Document 1 points to it and the others have an empty
        // FILENAME, which is what the shell menu test tells apart.
        QVERIFY(writeFile(path(QStringLiteral("brief.txt")), "Sehr geehrte Damen und Herren"));
        // Other tests count on these rows. Query row i holds DOCID i + 1, so row 1 is document 2
        // and row 5 is document 6. STATE has three values: "neu" four times, "alt" and "gesperrt"
        // once each. The amounts add up to 43, and document 5 has neither project nor amount.
        // Changing a row means changing those expectations too.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral(
                 "INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, PROJECT, STATE, "
                 "AMOUNT, USERNAME) VALUES "
                 "(1, 'Angebot', 'Brief', 'D', '%1', 'Bau', 'neu', 10, 'anna'), "
                 "(2, 'Rechnung', 'Brief', 'D', '', 'Bau', 'alt', 20, 'anna'), "
                 "(3, 'Mahnung', 'Brief', 'D', '', 'Nord\\Süd', 'neu', 5, 'anna'), "
                 "(4, 'Lieferschein', 'Brief', 'D', '', 'Bau', 'neu', 7, 'anna'), "
                 "(5, 'Notiz', 'Brief', 'D', '', NULL, 'neu', NULL, 'anna'), "
                 "(6, 'Vertrag über eine lange Laufzeit', 'Brief', 'D', '', 'Nord\\Süd', "
                 "'gesperrt', 1, 'anna')")
                 .arg(path(QStringLiteral("brief.txt")))});
    }

    // Fails the test when endWindowCase() reports something unexpected, even if the test's own
    // checks passed. The directory is removed last because the open archive lives in it.
    void cleanup() {
        const QString unexpected = vxtest::endWindowCase(m_host, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- Grouping, counts and sums from the header menu

    void testGroupingWithCounts() {
        start();
        groupBy(QStringLiteral("PROJECT"));
        groupBy(QStringLiteral("STATE"));
        // Compares the order as well as the content: the first column grouped is the outer level.
        QCOMPARE(grouping()->GroupColumns(),
                 (QList<int>{column(QStringLiteral("PROJECT")), column(QStringLiteral("STATE"))}));
        auto* panel = m_host->host.window.findChild<GridGroupPanel*>();
        // The panel mirrors the proxy's columns even while it is hidden; grouping from the menu
        // does not make it appear.
        QCOMPARE(panel->Columns(), grouping()->GroupColumns());
        QVERIFY(!panel->isVisible());
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewShowGroupPanel")));
        QVERIFY(panel->isVisible());
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActViewShowGroupPanel")));

        // Counting belongs to the groups and not to the clicked column: chosen on NAME, it changes
        // the captions of the PROJECT groups.
        rightClickHeader(QStringLiteral("NAME"));
        headerItem("PopupDBGridHeaderCount")->trigger();
        const QStringList texts = topTexts();
        QCOMPARE(texts.size(), 3); // none, "Bau", "Nord\Süd"
        QVERIFY2(texts.contains(QStringLiteral("Projekt: Bau (3 Dokumente)")),
                 qPrintable(texts.join(u'|')));
        const QModelIndex bau =
            grouping()->index(texts.indexOf(QStringLiteral("Projekt: Bau (3 Dokumente)")), 0);
        // "Bau" holds documents 1 and 4 as "neu" and 2 as "alt", which makes two subgroups for
        // three documents.
        QCOMPARE(grouping()->rowCount(bau), 2); // "alt", "neu"
        QVERIFY(groupRowPainted(bau));

        // A grouping column can be neither grouped again nor hidden.
        rightClickHeader(QStringLiteral("PROJECT"));
        QVERIFY(!headerItem("PopupDBGridHeaderGroup")->isEnabled());
        QVERIFY(!headerItem("PopupDBGridHeaderHideColumn")->isEnabled());

        // Ending the grouping has to clear proxy and panel together and leave the six documents as
        // a flat list.
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewEndGrouping")));
        QVERIFY(grouping()->GroupColumns().isEmpty());
        QVERIFY(panel->Columns().isEmpty());
        QCOMPARE(grouping()->rowCount(), 6);

        // A header dropped on the panel groups by its column.
        Q_EMIT panel->ColumnDropped(column(QStringLiteral("STATE")));
        QCOMPARE(grouping()->GroupColumns(), QList<int>{column(QStringLiteral("STATE"))});
    }

    // Grouped by one and by two columns with the first column hidden (a
    // first start hides the document ID) and the name moved to the front:
    // dropped on the group panel, the group rows show caption, count and
    // expander; opened, closed, after a new search and a reopened archive,
    // every document shows once under its groups.
    void testGroupsShowEveryDocumentOnce_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("by project") << QStringList{QStringLiteral("PROJECT")};
        QTest::newRow("by project and state")
            << QStringList{QStringLiteral("PROJECT"), QStringLiteral("STATE")};
    }
    void testGroupsShowEveryDocumentOnce() {
        QFETCH(QStringList, fields);
        start();
        // Has to stay in sorted order, because the names shown are sorted before they are compared
        // with it.
        const QStringList all{
            QStringLiteral("Angebot"),  QStringLiteral("Lieferschein"),
            QStringLiteral("Mahnung"),  QStringLiteral("Notiz"),
            QStringLiteral("Rechnung"), QStringLiteral("Vertrag über eine lange Laufzeit")};
        grid()->setColumnHidden(0, true);
        QHeaderView* header = grid()->header();
        // Position 1 is the first one on screen, as the hidden column 0 keeps position 0. The
        // decoration must then appear in the name column.
        header->moveSection(header->visualIndex(column(QStringLiteral("NAME"))), 1);
        auto* panel = m_host->host.window.findChild<GridGroupPanel*>();
        // Dropping the fields one after the other builds the levels in the order of the data row.
        for (const QString& field : fields)
            Q_EMIT panel->ColumnDropped(column(field));
        rightClickHeader(QStringLiteral("NAME"));
        headerItem("PopupDBGridHeaderCount")->trigger();
        // Holds while the groups are still closed, since the counts are read from the model.
        QVERIFY(countsMatch());

        bool painted = false;
        // With closed groups the walk meets group rows only, so no document may appear, yet the
        // captions and expanders must be painted.
        QCOMPARE(shownDocuments(painted), QStringList());
        QVERIFY2(painted, "the closed groups");
        // Both data rows group by PROJECT first, so there are three outer groups: none, "Bau" and
        // "Nord\Süd".
        QCOMPARE(grouping()->rowCount(), 3);

        // What is wrong with the rows shown; empty when nothing is.
        const auto everyDocumentOnce = [&]() -> QString {
            // Sorting removes the influence of the grouping on the order. A missing document and
            // one shown twice both make the lists differ, and the returned text says which names
            // were found.
            QStringList shown = shownDocuments(painted);
            shown.sort();
            if (shown != all)
                return QStringLiteral("shown: ") + shown.join(u'|');
            if (!painted)
                return QStringLiteral("a group row without caption or expander");
            return countsMatch() ? QString() : QStringLiteral("a wrong count");
        };
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewFullExpand")));
        QString wrong = everyDocumentOnce();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("opened, ") + wrong));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewFullCollapse")));
        QCOMPARE(shownDocuments(painted), QStringList());
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewFullExpand")));
        // Searches again without expanding afterwards, so the check that follows passes only if
        // the groups are open after the new result has come in.
        archive().SelectAllDocuments();
        wrong = everyDocumentOnce();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("a new search, ") + wrong));

        // The archive is closed only after its background thread has finished; the wait keeps the
        // event loop running and gives up after its time limit.
        QTRY_VERIFY(!archive().FtiThreadRunning());
        QVERIFY(session().CloseDocumentDatabase());
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        // Grouping and hidden column have to come back from the stored layout, since the test does
        // not set them again. The groups are expanded anew, so nothing is claimed about which ones
        // were open.
        QCOMPARE(grouping()->GroupColumns().size(), fields.size());
        QVERIFY(grid()->isColumnHidden(0));
        QCOMPARE(grouping()->rowCount(), 3);
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewFullExpand")));
        wrong = everyDocumentOnce();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("reopened, ") + wrong));
    }

    // The expander in the first visible column opens its group by a click, a
    // double click anywhere on a group row opens and closes it.
    void testGroupRowsOpenByMouse() {
        start();
        grid()->setColumnHidden(0, true);
        groupBy(QStringLiteral("STATE"));
        const auto* view = qobject_cast<GroupingTreeView*>(grid());
        // The view draws the expander in its tree position, so this has to agree with the column
        // that the click below is computed from.
        QCOMPARE(grid()->treePosition(), view->FirstVisibleColumn());
        const QModelIndex group = grouping()->index(0, 0);
        const QRect cell = grid()->visualRect(group.siblingAtColumn(view->FirstVisibleColumn()));
        // Half an indentation step from the column's left edge is the middle of a top-level
        // expander: 10 pixels in for a step of 20.
        const QPoint expander(
            grid()->header()->sectionViewportPosition(view->FirstVisibleColumn()) +
                grid()->indentation() / 2,
            cell.center().y());
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, expander);
        QVERIFY(grid()->isExpanded(group));
        // The section at the last place on screen, found by position because its logical number
        // may differ. A double click there shows that the whole row reacts, not just the column
        // with the caption.
        const int last = grid()->header()->logicalIndex(grid()->header()->count() - 1);
        const QPoint far(grid()->header()->sectionViewportPosition(last) + 5, cell.center().y());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, far);
        QVERIFY(!grid()->isExpanded(group));
        // The same double click again has to open the group, so both directions are covered.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, far);
        QVERIFY(grid()->isExpanded(group));
    }

    // The right mouse button on a column's header, as the user presses it
    // (on the header's viewport), opens the header menu for that column.
    void testRightButtonOnTheHeaderOpensItsMenu() {
        start();
        QHeaderView* header = grid()->header();
        const int section = column(QStringLiteral("PROJECT"));
        // The same point that rightClickHeader() computes, but sent as a real mouse event, so the
        // connection from the header to the controller is tested too.
        const QPoint pos(header->sectionViewportPosition(section) +
                             header->sectionSize(section) / 2,
                         header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, pos);
        QCOMPARE(controller().HeaderColumn, QStringLiteral("PROJECT"));
        // The column is known as soon as the click is handled, while the menu may take a moment to
        // appear and is waited for.
        QTRY_VERIFY(controller().PopupDBGridHeader()->isVisible());
        headerItem("PopupDBGridHeaderGroup")->trigger();
        controller().PopupDBGridHeader()->close();
        QCOMPARE(grouping()->GroupColumns(), QList<int>{section});
    }

    void testGroupingRefusesDocidAndBinaryFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("status"); // empty: grouped
        // The messages name the field by its caption and not its field name, so they depend on the
        // captions set in initTestCase().
        QTest::newRow("DOCID") << QStringLiteral("DOCID")
                               << QStringLiteral("Eine Gruppierung nach \"Dokument-ID\" ist nicht "
                                                 "möglich");
        QTest::newRow("memo") << QStringLiteral("MEMOTEXT")
                              << QStringLiteral("Eine Gruppierung nach \"Notizen\" ist nicht "
                                                "möglich");
        QTest::newRow("text") << QStringLiteral("NAME") << QString();
    }
    void testGroupingRefusesDocidAndBinaryFields() {
        QFETCH(QString, field);
        QFETCH(QString, status);
        start();
        // Makes sure that the column exists, so a refusal comes from the kind of field and not
        // from a missing column.
        QVERIFY(column(field) >= 0);
        // Return value, number of group columns and status text have to agree: a refusal leaves
        // the grouping as it was and says why.
        QCOMPARE(controller().DBGridDocAddGroupColumn(column(field)), status.isEmpty());
        QCOMPARE(grouping()->GroupColumns().size(), status.isEmpty() ? 1 : 0);
        // The local variable status hides the method of that name, hence this->. value() gives an
        // empty text when nothing was reported, so the comparison fails instead of reading outside
        // the list.
        if (!status.isEmpty())
            QCOMPARE(this->status().texts.value(this->status().texts.size() - 1), status);
    }

    void testFieldSum() {
        start();
        rightClickHeader(QStringLiteral("NAME"));
        headerItem("PopupDBGridHeaderSum")->trigger();
        QVERIFY(grouping()->SumColumns().isEmpty()); // a text column: nothing
        rightClickHeader(QStringLiteral("AMOUNT"));
        headerItem("PopupDBGridHeaderSum")->trigger();
        // 10 + 20 + 5 + 7 + 1 = 43; the NULL amount of document 5 adds nothing.
        QCOMPARE(controller().GridFooterText(column(QStringLiteral("AMOUNT"))),
                 QStringLiteral("43"));
        QCOMPARE(controller().GridFooterText(column(QStringLiteral("NAME"))), QString());
    }

    // Without all records in memory counting and summing explain themselves.
    void testCountAndSumNeedAllRecords_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("count") << QStringLiteral("PopupDBGridHeaderCount")
                               << QStringLiteral("Zählen ist nur möglich, wenn alle Datensätze in "
                                                 "den Speicher geladen wurden (Ansicht - Optionen "
                                                 "- Einstellungen - Optimieren) und die "
                                                 "Dokumenttabelle gruppiert ist.");
        QTest::newRow("sum") << QStringLiteral("PopupDBGridHeaderSum")
                             << QStringLiteral("Summieren ist nur möglich, wenn alle Datensätze "
                                               "in den Speicher geladen wurden (Ansicht - "
                                               "Optionen - Einstellungen - Optimieren).");
    }
    void testCountAndSumNeedAllRecords() {
        QFETCH(QString, item);
        QFETCH(QString, text);
        start(false);
        rightClickHeader(QStringLiteral("AMOUNT"));
        // Grouping and sorting are disabled in this mode, whereas counting and summing can still
        // be chosen and answer with a message.
        QVERIFY(!headerItem("PopupDBGridHeaderGroup")->isEnabled());
        QVERIFY(!headerItem("PopupDBGridHeaderSortAsc")->isEnabled());
        // The answer is queued before the item is triggered, because the message is shown and
        // answered inside trigger().
        scriptedUi().answerNext(mrOk);
        headerItem(qPrintable(item))->trigger();
        QCOMPARE(scriptedUi().shownTexts().value(0), text);
        // After the message no sum may have been switched on, so the footer stays empty.
        QCOMPARE(controller().GridFooterText(column(QStringLiteral("AMOUNT"))), QString());
    }

    // Counting and summing are offered whatever admin.ini [V7] Active says,
    // with the rows in memory or not (without them they explain themselves);
    // marking the menu for a column leaves that as it is.
    void testCountAndSumOfferedWithoutV7_data() {
        QTest::addColumn<bool>("v7Active");
        QTest::addColumn<bool>("loadAll");
        QTest::newRow("V7, in memory") << true << true;
        QTest::newRow("V7, rows as they come") << true << false;
        QTest::newRow("without V7, in memory") << false << true;
        QTest::newRow("without V7, rows as they come") << false << false;
    }
    void testCountAndSumOfferedWithoutV7() {
        QFETCH(bool, v7Active);
        QFETCH(bool, loadAll);
        start(loadAll, v7Active);
        for (const bool grouped : {false, true}) {
            // Without the rows in memory the group item is disabled, so the second pass then
            // repeats the check on an ungrouped grid.
            if (grouped && loadAll)
                groupBy(QStringLiteral("STATE"));
            rightClickHeader(QStringLiteral("AMOUNT"));
            // isVisible() of an action is its own setting and does not depend on the menu being
            // open, so it can be read after rightClickHeader() has closed it.
            for (const char* name : {"PopupDBGridHeaderCount", "PopupDBGridHeaderSum"})
                QVERIFY2(headerItem(name)->isVisible(), name);
            QVERIFY(headerItem("PopupDBGridHeaderHideColumn")->isVisible());
        }
    }

    // Hiding a column arranges the columns too: it goes while the column
    // chooser is protected, and comes back on the administrator level.
    void testHideColumnFollowsTheColumnChooser() {
        start();
        QVERIFY(headerItem("PopupDBGridHeaderHideColumn")->isVisible());
        m_config->ProtectedActions = {QStringLiteral("ActViewGridColCustomiz=(vxAdmin)")};
        // A change of the protected actions or of the administrator level is applied by this call,
        // which is why it follows both.
        actions().UpdateActionVisibility();
        QVERIFY(!headerItem("PopupDBGridHeaderHideColumn")->isVisible());
        program().AdminLevelActive = true;
        // program() outlives the test. The guard resets the level even when a check below returns
        // early, so later tests do not start on the administrator level.
        const auto below = qScopeGuard([] { program().AdminLevelActive = false; });
        actions().UpdateActionVisibility();
        QVERIFY(headerItem("PopupDBGridHeaderHideColumn")->isVisible());
    }

    // Without all records in memory the grid reads rows as it scrolls: a
    // shown window holds a few rounds, and the end of the grid reads the rest.
    void testGridReadsRowsAsItScrolls() {
        // Adds DOCIDs 100 to 20099, which is 20000 rows clear of the six from init(), or 20006 in
        // all. They are inserted before start(), so that opening the archive already meets the
        // large table.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 20099) INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME) "
                            "SELECT i, 'Dokument ' || i, 'Brief' FROM n")});
        start(false);
        // Lets the event loop run, so that the view can ask for as many rows as it wants before
        // they are counted.
        QTest::qWait(200);
        // Kept as a reference across the closing and reopening below, so the test counts on the
        // archive using the same query object again.
        const VxDataSet& query = *archive().QueryDoc();
        // Well below the 20006 rows: the check fails as soon as showing the window reads the whole
        // result.
        QVERIFY2(query.fetchedRowCount() < 2000,
                 qPrintable(QString::number(query.fetchedRowCount())));
        // Opened again while the window shows.
        QTRY_VERIFY(!archive().FtiThreadRunning());
        QVERIFY(session().CloseDocumentDatabase());
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QTest::qWait(200);
        const int firstScreens = query.fetchedRowCount();
        QVERIFY2(firstScreens < 2000, qPrintable(QString::number(firstScreens)));
        // Scrolled to the end of the rows read, the grid reads one round more.
        QScrollBar* bar = grid()->verticalScrollBar();
        // The maximum belongs to the rows read so far and not to the whole result, so this reaches
        // the end of what is loaded and makes the grid ask for more.
        bar->setValue(bar->maximum());
        QTest::qWait(100);
        QVERIFY(query.fetchedRowCount() > firstScreens);
        // An upper limit as well: one scroll to the end may add rows, but must not pull in the
        // rest.
        QVERIFY2(query.fetchedRowCount() < 5000,
                 qPrintable(QString::number(query.fetchedRowCount())));
        m_host->host.window.findChild<QAction*>(QStringLiteral("dxBarDBNavLast"))->trigger();
        // Going to the last document has to read everything. The last of 20006 rows has number
        // 20005, counted from 0.
        QCOMPARE(query.fetchedRowCount(), 20006);
        QCOMPARE(selectedQueryRows(), QList<int>{20005});
    }

    // ---- Sorting from the header menu

    void testSortingToggles() {
        start();
        const int name = column(QStringLiteral("NAME"));
        rightClickHeader(QStringLiteral("NAME"));
        // The item for clearing shows only for a column that is sorted, and the menu is marked
        // anew on each right click. That is why the test clicks again before it reads the marks.
        QVERIFY(!headerItem("PopupDBGridHeaderSortClear")->isVisible());
        headerItem("PopupDBGridHeaderSortAsc")->trigger();
        QCOMPARE(grouping()->SortOrderOf(name), Qt::AscendingOrder);
        QCOMPARE(grouping()->index(0, name).data().toString(), QStringLiteral("Angebot"));
        rightClickHeader(QStringLiteral("NAME"));
        QVERIFY(headerItem("PopupDBGridHeaderSortClear")->isVisible());
        QVERIFY(headerItem("PopupDBGridHeaderSortAsc")->isChecked());
        headerItem("PopupDBGridHeaderSortAsc")->trigger(); // ascending again: unsorted
        // An unsorted column has no order at all, which is different from ascending.
        QCOMPARE(grouping()->SortOrderOf(name), std::nullopt);
        rightClickHeader(QStringLiteral("NAME"));
        headerItem("PopupDBGridHeaderSortDesc")->trigger();
        // "Vertrag..." comes last in the alphabet, so it leads when descending. In the unsorted
        // list the first row is "Angebot", so this cannot pass by chance.
        QCOMPARE(grouping()->index(0, name).data().toString(),
                 QStringLiteral("Vertrag über eine lange Laufzeit"));
        rightClickHeader(QStringLiteral("NAME"));
        headerItem("PopupDBGridHeaderSortClear")->trigger();
        QVERIFY(grouping()->SortKeys().isEmpty());
    }

    // ---- Selection and the current document

    void testArrowKeysKeepTheFocusedRowSelected() {
        start();
        grid()->setFocus();
        // Making a row current also selects it and moves the query, as the following steps show:
        // row 1 goes with RecNo() 2.
        grid()->setCurrentIndex(grouping()->index(0, 0));
        QCOMPARE(selectedQueryRows(), QList<int>{0});
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(selectedQueryRows(), QList<int>{1});
        QCOMPARE(archive().QueryDoc()->RecNo(), 2);
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(selectedQueryRows(), QList<int>{2});
        // Ctrl moves the focus and leaves the selection.
        QTest::keyClick(grid(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(selectedQueryRows(), QList<int>{2});
        // The focus is now on row 3, hence RecNo() 4, while row 2 stays selected. The query
        // follows the focus and the number of marked documents follows the selection.
        QCOMPARE(archive().QueryDoc()->RecNo(), 4);
        QCOMPARE(status().marked, 1);
    }

    // After the first search the focused document is the one marked; an
    // empty result marks none.
    void testFirstSearchMarksTheFocusedDocument_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("marked");
        QTest::newRow("documents") << false << 1;
        QTest::newRow("none") << true << 0;
    }
    void testFirstSearchMarksTheFocusedDocument() {
        QFETCH(bool, empty);
        QFETCH(int, marked);
        // Emptied before start(), so that the very first search already finds nothing.
        if (empty)
            vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                        {QStringLiteral("DELETE FROM DOCUMENT")});
        start();
        QCOMPARE(status().marked, marked);
        QCOMPARE(selectedQueryRows().size(), marked);
    }

    void testQueryMovesTheGridFocus() {
        start();
        // The opposite direction to the arrow keys: the query is moved by code, and focus and
        // selection in the grid have to follow it.
        QVERIFY(archive().LocateDocID(4));
        QCOMPARE(controller().FocusedQueryRow(), archive().QueryDoc()->RecNo() - 1);
        QCOMPARE(selectedQueryRows(), QList<int>{archive().QueryDoc()->RecNo() - 1});
    }

    void testNavigationButtons() {
        start();
        // Triggers a navigation action by object name and returns the selection that results, so
        // each line below checks one step: from 5 back to 4, to 0, and on to 1.
        const auto press = [this](const char* name) {
            m_host->host.window.findChild<QAction*>(QLatin1String(name))->trigger();
            return selectedQueryRows();
        };
        QCOMPARE(press("dxBarDBNavLast"), QList<int>{5});
        QCOMPARE(press("dxBarDBNavPrev"), QList<int>{4});
        QCOMPARE(press("dxBarDBNavFirst"), QList<int>{0});
        QCOMPARE(press("dxBarDBNavNext"), QList<int>{1});
        QCOMPARE(archive().QueryDoc()->RecNo(), 2);
    }

    // ---- The right mouse button on cells

    void testCellMenuCaptionAndText() {
        start();
        // Row 5 is document 6, whose long name is needed for the shortened menu text.
        const QModelIndex cell = grouping()->index(5, column(QStringLiteral("NAME")));
        grid()->setCurrentIndex(cell);
        rightClickCell(cell);
        QCOMPARE(controller().HeaderColumn, QStringLiteral("NAME"));
        QCOMPARE(controller().ClickedCellText, QStringLiteral("Vertrag über eine lange Laufzeit"));
        const QAction* search = actions().Action(QStringLiteral("ActSearchForGridColumn"));
        QVERIFY(search->isEnabled());
        QCOMPARE(search->statusTip(),
                 QStringLiteral("Suche Name=Vertrag über eine lange Laufzeit"));
        // The menu text keeps the first 11 and the last 3 characters with two dots between them,
        // so 32 characters become "Vertrag übe..eit". The status tip has the full name.
        QCOMPARE(search->text(), QStringLiteral("Suche Name=Vertrag übe..eit"));
    }

    // An ungrouped grid's menu hides its expand and collapse items, while
    // "Ansicht" keeps the shared actions; a grouped one shows both.
    void testCellMenuGroupItems_data() {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("ungrouped") << false;
        QTest::newRow("grouped") << true;
    }
    void testCellMenuGroupItems() {
        QFETCH(bool, grouped);
        start();
        if (grouped)
            groupBy(QStringLiteral("STATE"));
        const QModelIndex cell = grouping()->index(0, column(QStringLiteral("NAME")));
        rightClickCell(cell);
        const QMenu* view = m_host->host.window.findChild<QMenu*>(QStringLiteral("MainMenuView"));
        QVERIFY(view);
        for (const char* name : {"ActViewFullExpand", "ActViewFullCollapse"}) {
            QAction* shared = actions().Action(QLatin1String(name));
            QVERIFY2(shared->isVisible(), name);
            QVERIFY2(view->actions().contains(shared), name);
            // The popup has items of its own, so hiding them there leaves the shared actions
            // visible in "Ansicht".
            QVERIFY2(!controller().PopupDBGrid()->actions().contains(shared), name);
        }
        for (const char* name : {"PopupDBGridFullExpand", "PopupDBGridFullCollapse"}) {
            QAction* item = controller().PopupDBGrid()->findChild<QAction*>(QLatin1String(name));
            QVERIFY2(item, name);
            QCOMPARE(item->isVisible(), grouped);
        }
        // The menu's item runs the shared action.
        if (grouped) {
            controller().PopupDBGrid()->findChild<QAction*>("PopupDBGridFullExpand")->trigger();
            QVERIFY(grid()->isExpanded(grouping()->index(0, 0)));
        }
    }

    void testShellMenuWithUseSystemPopupMenu_data() {
        QTest::addColumn<bool>("useSystemMenu");
        QTest::addColumn<int>("row"); // row 0 has its file, row 1 none
        QTest::addColumn<bool>("shellMenu");
        QTest::newRow("on, file exists") << true << 0 << true;
        QTest::newRow("on, no file") << true << 1 << false;
        QTest::newRow("off") << false << 0 << false;
    }
    void testShellMenuWithUseSystemPopupMenu() {
        QFETCH(bool, useSystemMenu);
        QFETCH(int, row);
        QFETCH(bool, shellMenu);
        start();
        // Set after start(), so the setting is expected to count at the time of the click and not
        // only when the window is built.
        m_config->UseSystemPopupMenu = useSystemMenu;
        const QModelIndex cell = grouping()->index(row, column(QStringLiteral("NAME")));
        grid()->setCurrentIndex(cell);
        QSignalSpy shellMenus(&controller(), &DocumentGridController::ShellMenuRequested);
        rightClickCell(cell);
        QCOMPARE(shellMenus.size(), shellMenu ? 1 : 0);
        // With the shell menu the grid's own menu is not prepared and HeaderColumn stays empty;
        // otherwise it names the clicked column.
        QCOMPARE(controller().HeaderColumn.isEmpty(), shellMenu);
    }

    // ---- Editing in place

    void testEditingInPlace() {
        // The trigger makes SQLite abort an update to this one name and return the given text as
        // the error. That gives a refusal from the database itself, after the grid has accepted
        // the input.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("CREATE TRIGGER NoForbiddenName BEFORE UPDATE OF NAME ON DOCUMENT "
                            "WHEN NEW.NAME = 'verboten' BEGIN SELECT RAISE(ABORT, 'kein "
                            "verbotener Name'); END")});
        start();
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewGridEditing")));
        QVERIFY(actions().IsActionChecked(QStringLiteral("ActViewGridEditing")));
        QCOMPARE(grid()->toolTip(), QStringLiteral("Dokumentattribute bearbeiten"));
        // Single cells can be selected while editing is on; switching it off brings back whole
        // rows, as checked at the end.
        QCOMPARE(grid()->selectionBehavior(), QAbstractItemView::SelectItems);
        const QModelIndex cell = grouping()->index(1, column(QStringLiteral("NAME")));
        QVERIFY(grouping()->flags(cell).testFlag(Qt::ItemIsEditable));
        // Writes through the model, as an editor does when it closes. Row 1 is document 2, which
        // is then read from the file and from the grid.
        QVERIFY(grouping()->setData(cell, QStringLiteral("Schlussrechnung")));
        QCOMPARE(archiveValue(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 2")),
                 QStringLiteral("Schlussrechnung"));
        QCOMPARE(cell.data().toString(), QStringLiteral("Schlussrechnung"));

        // A value the database refuses is reported; the record keeps its own.
        scriptedUi().answerNext(mrOk);
        QVERIFY(!grouping()->setData(cell, QStringLiteral("verboten")));
        // The database's own words have to be part of the message, so the user learns why the
        // value was refused.
        QVERIFY(
            scriptedUi().shownTexts().value(0).contains(QStringLiteral("kein verbotener Name")));
        // Back in browse state means the failed edit was cancelled; a record left open for editing
        // would still hold the refused value.
        QCOMPARE(archive().QueryDoc()->State(), DataSetState::dsBrowse);
        QCOMPARE(cell.data().toString(), QStringLiteral("Schlussrechnung"));
        QCOMPARE(archiveValue(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 2")),
                 QStringLiteral("Schlussrechnung"));

        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewGridEditing")));
        QCOMPARE(grid()->toolTip(),
                 QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument"));
        QVERIFY(!grouping()->flags(cell).testFlag(Qt::ItemIsEditable));
        QCOMPARE(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // A locked document's cell does not go into editing.
    void testLockedDocumentRefusesEditing() {
        start();
        // The entry begins with "gesperrt", the STATE of document 6 in row 5. Document 2 in row 1
        // has the state "alt" and stays editable.
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.acthiddendoceditatt.")};
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewGridEditing")));
        const QModelIndex cell = grouping()->index(5, column(QStringLiteral("NAME")));
        grid()->setCurrentIndex(cell);
        scriptedUi().answerNext(mrOk);
        grid()->edit(cell);
        QVERIFY(scriptedUi().shownTexts().value(0).startsWith(NoEditRightText));
        // An editor would be a QLineEdit below the grid, so none may exist after the refusal. The
        // same search finds exactly one for the open document.
        QVERIFY(grid()->findChildren<QLineEdit*>().isEmpty());

        // An open document edits.
        const QModelIndex open = grouping()->index(1, column(QStringLiteral("NAME")));
        grid()->setCurrentIndex(open);
        grid()->edit(open);
        QCOMPARE(grid()->findChildren<QLineEdit*>().size(), 1);
        // Still the one message from the locked document; editing the open one must not add
        // another.
        QCOMPARE(scriptedUi().shown().size(), 1);
    }

    // ---- Columns

    void testColumnChooserShowsHiddenColumns() {
        start();
        rightClickHeader(QStringLiteral("AMOUNT"));
        headerItem("PopupDBGridHeaderHideColumn")->trigger();
        QVERIFY(grid()->isColumnHidden(column(QStringLiteral("AMOUNT"))));
        QVERIFY(actions().ExecuteAction(QStringLiteral("ActViewGridColCustomiz")));
        auto* list = m_host->host.window.findChild<QListWidget*>(QStringLiteral("GridColumnList"));
        QVERIFY(list);
        // The chooser lists columns by caption, so AMOUNT is looked up as "Betrag". The hidden
        // column is still listed, just unchecked.
        const QList<QListWidgetItem*> items =
            list->findItems(QStringLiteral("Betrag"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->checkState(), Qt::Unchecked);
        // Ticking the entry shows the column at once, with no confirmation in between.
        items.first()->setCheckState(Qt::Checked);
        QVERIFY(!grid()->isColumnHidden(column(QStringLiteral("AMOUNT"))));
    }

    void testAlignment() {
        start();
        const int name = column(QStringLiteral("NAME"));
        rightClickHeader(QStringLiteral("NAME"));
        QVERIFY(headerItem("PopupDBGridHeaderAlignLeft")->isChecked());
        headerItem("PopupDBGridHeaderAlignRight")->trigger();
        // The role may also carry a vertical alignment, so only the horizontal part is compared.
        QCOMPARE(grouping()->index(0, name).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        rightClickHeader(QStringLiteral("NAME"));
        QVERIFY(headerItem("PopupDBGridHeaderAlignRight")->isChecked());
    }

    // ---- The stored layout

    void testLayoutAndGroupingSurviveReopening() {
        start();
        groupBy(QStringLiteral("STATE"));
        // One right click serves all three items, because the controller keeps NAME as its column
        // until the next one.
        rightClickHeader(QStringLiteral("NAME"));
        headerItem("PopupDBGridHeaderCount")->trigger();
        headerItem("PopupDBGridHeaderSortDesc")->trigger();
        headerItem("PopupDBGridHeaderAlignCenter")->trigger();
        rightClickHeader(QStringLiteral("AMOUNT"));
        headerItem("PopupDBGridHeaderSum")->trigger();
        grid()->header()->resizeSection(column(QStringLiteral("NAME")), 177);

        QTRY_VERIFY(!archive().FtiThreadRunning());
        QVERIFY(session().CloseDocumentDatabase());
        // Closing the archive clears the grouping. What is found after opening again therefore
        // comes from the stored layout and is not simply left over in the proxy.
        QVERIFY(grouping()->GroupColumns().isEmpty());
        session().OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        QCOMPARE(grouping()->GroupColumns(), QList<int>{column(QStringLiteral("STATE"))});
        QVERIFY(grouping()->CountGroups());
        QCOMPARE(grouping()->SortOrderOf(column(QStringLiteral("NAME"))), Qt::DescendingOrder);
        QCOMPARE(columns()->AlignmentOf(column(QStringLiteral("NAME"))), Qt::AlignHCenter);
        QVERIFY(grouping()->HasColumnSum(column(QStringLiteral("AMOUNT"))));
        QCOMPARE(grid()->header()->sectionSize(column(QStringLiteral("NAME"))), 177);
        // Documents 1, 3, 4 and 5 are "neu". The caption shows that grouping and counting work on
        // the newly read rows and are not merely switched on.
        QVERIFY(topTexts().contains(QStringLiteral("Status: neu (4 Dokumente)")));
    }
};

// Supplies the program's main function for this class. The moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
VX_TEST_MAIN_WIDGETS(TestGridViews)
#include "tst_GridViews.moc"
