/*
 * Sends what's-this events to the main window's grid and compares the help page that comes out of
 * each click, then looks into the help menu of the to-do window. The mapping from grid part and
 * field name to topic number is also tested on its own, without a window. For the window tests,
 * init() prepares a fresh case folder with three documents and puts recording lambdas in place of
 * the page opener and the program launcher. The test then calls start(), which builds and shows
 * the window, and cleanup() takes the lambdas out again.
 */
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/todo/ToDoController.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/MakerAddresses.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/documentgrid/GridHelpContext.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GridGroupPanel.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QWhatsThis>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The time FTIUPDATE holds for every document, as touch takes it.
const QString IndexedTime = u"2024-03-01 10:00:00"_s;

} // namespace

// Qt Test uses one object for all slots and data rows, so what a case leaves in the members
// reaches the next one unless init() or cleanup() resets it. m_dm is declared before m_window
// because the window is built on *m_dm: members are destroyed in reverse order, so the window goes
// first.
class TestHelpActivate : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase(). Each case works in its own m_dir, so init() can insert DOCID
    // 1 to 3 anew every time.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormVxMain> m_window;
    // ProgramDir as it was before the first case; init() points it into the case folder and
    // cleanup() puts this value back.
    QString m_programDir;
    QStringList m_helpPages; // the help pages opened, as file names
    QStringList m_launched;  // the programs started, "program arguments..."

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Valid only between start(), which creates the data module, and cleanup().
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QTreeView* grid() const { return m_window->findChild<QTreeView*>(u"DBGridDoc"_s); }
    const DocumentGridModel& columns() const {
        return *m_window->findChild<DocumentGridModel*>(u"DocumentGridModel"_s);
    }

    // The configuration has to name the archive and be set in program() before the window is built
    // and DelayedStartUp() runs. The last check makes sure that the document query is open, since
    // the grid tests need its rows.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(u"archive.vxp"_s);
        m_config->LoadAllRecords = true;
        program().SetConfiguration(m_config);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_window->DelayedStartUp();
        m_window->DocumentGrid().ApplyLoadAllRecords();
        // The spots below are computed from real geometry. "header beyond" in particular needs
        // free header width to the right of the columns.
        m_window->resize(1200, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(archive().QueryDoc()->Active());
    }
    // The content does not matter, as the opener set in init() records only the file name.
    void writeHelpPage(int topic) { QVERIFY(writeFile(HelpTopicFile(topic), "<p>Hilfe</p>")); }
    // Brings the action states up to date first, so that the action is run under the state the
    // window has now.
    bool run(const QString& name) {
        m_window->Actions().UpdateActions();
        return m_window->Actions().ExecuteAction(name);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        m_programDir = program().ProgramDir;
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
        // "Brief" runs "aktualisieren" when its file changed; "Notiz" has no such command.
        runSqliteStatements(
            m_templates.filePath(u"types.apl"_s),
            {u"INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN, HASEXECEVENT) VALUES "
             "('Brief', 'D', 'txt', '', 'T'), ('Notiz', 'D', 'txt', '', 'F')"_s,
             u"INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, VISIBLE, EXECEVENT) VALUES "
             "('Brief', 'aktualisieren', 'Aktualisieren', 'F', 'OnFileChange')"_s});
        // A desktop with a program for PDF files, so that the shell opens them.
        QVERIFY(writeFile(TestEnvironment::instance().configHome() + u"/mimeapps.list"_s,
                          "[Default Applications]\napplication/pdf=reader.desktop\n"));
        // The default set above names reader.desktop, so the entry must lie under applications/
        // with exactly this name. Its command is true, which ends at once and does nothing.
        QVERIFY(
            writeFile(TestEnvironment::instance().dataHome() + u"/applications/reader.desktop"_s,
                      "[Desktop Entry]\nType=Application\nName=Reader\nExec=true %U\n"));
    }

    // m_dir comes first because path() builds on it.
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        program().ProgramDir = path(u"programm/"_s);
        program().DocumentOpened = false;
        m_helpPages.clear();
        m_launched.clear();
        // Keeps the name without the folder, which differs from case to case: ".../201.html" is
        // recorded as "201.html".
        SetHelpPageOpener(
            [this](const QString& file) { m_helpPages << QFileInfo(file).fileName(); });
        // Starts nothing. "/usr/bin/reader" with the arguments "a" and "b" is recorded as "reader
        // a b", and the caller gets 0.
        setProgramLauncher([this](const QString& program, const QStringList& arguments) {
            m_launched << (QStringList{QFileInfo(program).fileName()} + arguments).join(u' ');
            return 0;
        });
        // The arg() call with several values replaces all places in one pass, so a percent sign
        // inside a path is not taken for a placeholder. Two documents are of type "Brief" and one
        // of "Notiz", which gives the grouped grid a first group with two children.
        runSqliteStatements(
            path(u"archive.vxp"_s),
            {u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, USERNAME, "
             "ACCESSRIGHTS, FTIUPDATE) VALUES "
             "(1, 'Angebot', 'Brief', 'D', '%1', 'anna', 'Vertrieb', '%4'), "
             "(2, 'Rechnung', 'Brief', 'D', '%2', 'otto', '', '%4'), "
             "(3, 'Merkzettel', 'Notiz', 'D', '%3', 'anna', '', '%4')"_s.arg(
                 path(u"angebot.txt"_s), path(u"rechnung.txt"_s), path(u"merkzettel.txt"_s),
                 IndexedTime)});
    }

    // A failing QVERIFY2 leaves the function at once. The check therefore stands after the
    // lambdas, the what's-this mode and ProgramDir are restored, so that a failure here does not
    // carry them into the next case.
    void cleanup() {
        SetHelpPageOpener({});
        setProgramLauncher({});
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        program().DocumentOpened = false;
        const QString unexpected = endWindowCase(m_window, m_dm);
        program().ProgramDir = m_programDir;
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- What's-this help of the grid

    void testGridPartHelpContext_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<int>("expected");
        // The part travels through the table as int, so GridPart needs no meta type declaration;
        // the test casts it back.
        const int header = int(GridPart::HeaderColumn);
        QTest::newRow("DOCNO") << header << u"DOCNO"_s << 200;
        QTest::newRow("NAME") << header << u"NAME"_s << 201;
        QTest::newRow("FILENAME") << header << u"FILENAME"_s << 208;
        QTest::newRow("MAILFROM") << header << u"MAILFROM"_s << 211;
        QTest::newRow("FTIUPDATE") << header << u"FTIUPDATE"_s << 217;
        QTest::newRow("NOTES") << header << u"NOTES"_s << 219;
        QTest::newRow("a field without its own") << header << u"BETRAG"_s << 1018;
        // The field name is matched with its case: "docno" gets the 1018 of an unknown field, not
        // the 200 of "DOCNO".
        QTest::newRow("lower case") << header << u"docno"_s << 1018;
        QTest::newRow("no column") << header << QString() << 600;
        // The edge wins over the column: NAME alone would give 201.
        QTest::newRow("header edge") << int(GridPart::HeaderSizingEdge) << u"NAME"_s << 618;
        QTest::newRow("row edge") << int(GridPart::RowSizingEdge) << QString() << 618;
        QTest::newRow("group button") << int(GridPart::GroupButton) << QString() << 617;
        QTest::newRow("group panel") << int(GridPart::GroupPanel) << QString() << 616;
        QTest::newRow("row indicator") << int(GridPart::RowIndicator) << QString() << 619;
        QTest::newRow("cell") << int(GridPart::Other) << u"NAME"_s << 600;
    }
    void testGridPartHelpContext() {
        QFETCH(int, part);
        QFETCH(QString, fieldName);
        QFETCH(int, expected);
        // The 600 passed in is the grid's own context. It comes back for a header without a column
        // and for a cell, whatever the cell's field is.
        QCOMPARE(GridPartHelpContext(GridPart(part), fieldName, 600), expected);
    }

    // The what's-this mode's click on each part of the grid, grouped by
    // type, opens that part's help topic; the grid's own is 600 here.
    void testWhatsThisOnTheGridParts_data() {
        QTest::addColumn<QString>("spot");
        QTest::addColumn<int>("topic");
        QTest::newRow("header of NAME") << u"header NAME"_s << 201;
        QTest::newRow("header of FILENAME") << u"header FILENAME"_s << 208;
        QTest::newRow("header edge") << u"header edge"_s << 618;
        QTest::newRow("header beyond the columns") << u"header beyond"_s << 600;
        QTest::newRow("group panel") << u"panel"_s << 616;
        QTest::newRow("group button") << u"group button"_s << 617;
        QTest::newRow("row edge") << u"row edge"_s << 618;
        QTest::newRow("row indicator") << u"row indicator"_s << 619;
        QTest::newRow("indentation of a document") << u"indentation"_s << 600;
        QTest::newRow("cell") << u"cell"_s << 600;
    }
    void testWhatsThisOnTheGridParts() {
        QFETCH(QString, spot);
        QFETCH(int, topic);
        start();
        QTreeView& view = *grid();
        // Gives the grid a context of its own, so that cells and indentation answer 600 instead of
        // 0.
        view.setProperty("HelpContext", 600);
        // Grouping turns the top rows into groups with the documents as their children, so it must
        // come before the indexes below are taken.
        QVERIFY(m_window->DocumentGrid().DBGridDocAddGroupColumn(
            columns().ColumnOfField(u"APPLNAME"_s)));
        const QModelIndex group = view.model()->index(0, 0); // "Brief", two documents
        QVERIFY(view.model()->hasChildren(group));
        // visualRect() of a row under a collapsed parent is empty, so the document's position
        // could not be computed without this.
        view.expand(group);
        const QModelIndex document = view.model()->index(0, 0, group);
        QVERIFY(document.isValid());
        QHeaderView& header = *view.header();
        const int indent = view.indentation();
        const auto sectionOf = [&](const QString& field) { return columns().ColumnOfField(field); };
        const auto rowCentre = [&](const QModelIndex& index) {
            return view.visualRect(index).center().y();
        };
        // Left edge of the column shown first. The tree spots are counted from here in steps of
        // the indentation: with 20 pixels, the group button and row indicator are hit at 10 and
        // the document's own indentation at 30.
        const int treeStart = header.sectionViewportPosition(header.logicalIndex(0));

        QWidget* where = view.viewport();
        QPoint pos;
        if (spot.startsWith(u"header ")) {
            where = header.viewport();
            const int y = header.height() / 2;
            const QString what = spot.mid(7);
            if (what == u"edge") {
                const int name = sectionOf(u"NAME"_s);
                // Last pixel that still belongs to NAME: a section at 100 with a width of 80
                // covers 100 to 179.
                pos = {header.sectionViewportPosition(name) + header.sectionSize(name) - 1, y};
            } else if (what == u"beyond") {
                // Narrow columns leave room behind the last one. Ten visible sections of 30 pixels
                // end at 300, so an unscrolled header is hit at 320.
                for (int section = 0; section < header.count(); ++section)
                    header.resizeSection(section, 30);
                pos = {header.length() - header.offset() + 20, y};
                QVERIFY(pos.x() < header.viewport()->width());
            } else {
                const int section = sectionOf(what);
                pos = {header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                       y};
            }
        } else if (spot == u"panel") {
            where = m_window->findChild<GridGroupPanel*>(u"GridGroupPanel"_s);
            pos = {2, 2};
        } else if (spot == u"group button") {
            pos = {treeStart + indent / 2, rowCentre(group)};
        } else if (spot == u"row edge") {
            // bottom() is the last pixel line inside the group's row, not the first of the next
            // row.
            pos = {treeStart + indent / 2, view.visualRect(group).bottom()};
        } else if (spot == u"row indicator") {
            // Same x as the group button, but in a document's row, where the group's step holds
            // the row indicator.
            pos = {treeStart + indent / 2, rowCentre(document)};
        } else if (spot == u"indentation") {
            pos = {treeStart + indent + indent / 2, rowCentre(document)};
        } else {
            const int name = sectionOf(u"NAME"_s);
            pos = {header.sectionViewportPosition(name) + header.sectionSize(name) / 2,
                   rowCentre(document)};
        }
        // Pages exist for all topics of the table, so a mix-up between two of them shows under the
        // wrong number.
        for (int context : {200, 201, 208, 600, 616, 617, 618, 619})
            writeHelpPage(context);

        // Qt first asks whether there is help at this point and then requests it. Both events go
        // straight to the widget, so the mode itself need not be entered.
        QHelpEvent query(QEvent::QueryWhatsThis, pos, where->mapToGlobal(pos));
        QApplication::sendEvent(where, &query);
        QVERIFY(query.isAccepted());
        QHelpEvent event(QEvent::WhatsThis, pos, where->mapToGlobal(pos));
        QVERIFY(QApplication::sendEvent(where, &event));
        QVERIFY(event.isAccepted());
        QCOMPARE(m_helpPages, QStringList{u"%1.html"_s.arg(topic)});
    }

    // A grid without a context of its own leaves its cells to their widget.
    void testCellWithoutGridContextIsLeftAlone() {
        start();
        QTreeView& view = *grid();
        // The grid is not grouped here, so the top row is a document.
        const QPoint pos = view.visualRect(view.model()->index(0, 1)).center();
        QCOMPARE(m_window->DocumentGrid().GridWhatsThisContext(*view.viewport(), pos), 0);
        const int name = columns().ColumnOfField(u"NAME"_s);
        // Five pixels from the left, well away from the right edge, which would give 618. The
        // header keeps its topic even though the grid has none.
        const QPoint onName(view.header()->sectionViewportPosition(name) + 5,
                            view.header()->height() / 2);
        QCOMPARE(m_window->DocumentGrid().GridWhatsThisContext(*view.header()->viewport(), onName),
                 201);
    }

    // ---- The help menu

    // The to-do list's help menu carries the main window's contents and about.
    void testToDoWindowHelpMenu() {
        start();
        // The action has to run first, as FormToDo() is expected to return the window it opens.
        QVERIFY(run(u"ActViewToDo"_s));
        TFormToDo* todo = FormToDo();
        QVERIFY(todo);
        QMenu* help = nullptr;
        for (QAction* item : todo->menuBar()->actions())
            if (item->menu() && item->text() == u"&Hilfe")
                help = item->menu();
        QVERIFY(help);
        // contains() compares pointers, so the menu must hold the main window's own action
        // objects, not others with the same caption.
        QVERIFY(help->actions().contains(m_window->Actions().Action(u"ActHelpContents"_s)));
        QVERIFY(help->actions().contains(m_window->Actions().Action(u"ActHelpAbout"_s)));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
VX_TEST_MAIN_WIDGETS(TestHelpActivate)
#include "tst_HelpActivate.moc"
