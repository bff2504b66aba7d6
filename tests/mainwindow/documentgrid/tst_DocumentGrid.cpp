/*
 * Runs the document grid controller on a real host window over an SQLite archive and checks its
 * columns, layout, type pictures and sorting. The template databases are built once, and each case
 * gets its own copy in a fresh directory, so a case may alter tables and files freely. A case
 * calls startGrid, or createGrid and then openArchive when settings must change in between, since
 * the columns are built on opening. Results are read from the column model, which sits below the
 * grouping proxy that the view shows. Cleanup takes down the host before the data module it refers
 * to.
 */
#include "mainwindow/documentgrid/DocumentGridController.h"

#include "GridHost.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "mainwindow/session/ArchiveSession.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace vxtest;

// Lets the enum travel through QTest::addColumn and QFETCH, which store their values as meta
// types.
Q_DECLARE_METATYPE(GridColumnKind)

namespace {

// A document field "F<style>" of that edit style, captioned "Feld <style>",
// offered in the search menu.
QStringList styleField(const QString& name, int style, bool visible = true) {
    // Two statements go together: the column in DOCUMENT and its definition row in DOCFLD. Each
    // arg call fills the lowest marker left, so the style lands in both the caption and EDITSTYLE:
    // style 5 gives 'Feld 5' and 5.
    return {QStringLiteral("ALTER TABLE DOCUMENT ADD COLUMN %1 VARCHAR(50)").arg(name),
            QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, ALLOWEMPTY, "
                           "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, FILEPATH, "
                           "GLOBALLIST) VALUES ('%1', 'Feld %2', '%3', 'T', 'T', 0, %2, 'F', '', "
                           "'F')")
                .arg(name)
                .arg(style)
                .arg(visible ? QStringLiteral("T") : QStringLiteral("F"))};
}

// The bytes of a real PNG file, 8 by 8 pixels and red all over, so that a single pixel is enough
// to recognise the picture later.
QByteArray pngImage() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

// The document grid controller alone on a host window, on an SQLite archive
// with a field of every edit style.
class TestDocumentGrid : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates; // the fixture archive and a type database
    // Holds the databases, program folder and settings of the running case; a new one is made for
    // each case.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept when createGrid runs a second time within a case, which is how a later run sees the
    // earlier one's settings. Only cleanup drops it.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Declared after m_dm so that it is also destroyed first: the host keeps a reference to the
    // data module and uses it in its destructor.
    std::unique_ptr<GridHost> m_host;
    // The program folder before the first case redirected it; cleanup puts it back.
    QString m_programDir;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString archive() const { return path(QStringLiteral("fields.vxp")); }
    DocumentGridController& controller() const { return *m_host->grid; }
    ArchiveSession& session() const { return *m_host->host.session; }

    // A new run: the data module, then the grid as the window makes it.
    void createGrid() {
        // The old host must go while its data module still lives, as its destructor asks that
        // module for the current window.
        m_host.reset();
        m_dm = std::make_unique<TDModul>();
        if (!m_config)
            m_config = vxtest::caseConfiguration(m_dir->path());
        // The data module reads the stores anew; a later run finds the
        // settings of the earlier one.
        program().SetConfiguration(m_config);
        // The host's constructor registers the grid as a session participant and links it to the
        // data module, so both must be complete before an archive is opened.
        m_host = std::make_unique<GridHost>(*m_dm);
    }
    void openArchive() {
        m_host->open(path(QStringLiteral("types.apl")), archive());
        QVERIFY(m_dm->DocArchive()->IsConnected());
    }
    void startGrid() {
        createGrid();
        openArchive();
    }
    QTreeView* grid() const { return controller().Grid(); }
    // The view works on the proxy, whose rows may be grouped or sorted; columns() is the plain
    // model beneath it. Column numbers of that model are used unchanged for the header and the
    // proxy.
    GroupingProxyModel* rows() const { return qobject_cast<GroupingProxyModel*>(grid()->model()); }
    DocumentGridModel* columns() const {
        return qobject_cast<DocumentGridModel*>(rows()->sourceModel());
    }
    // Gives null for a field without a column: ColumnOfField then returns -1, and the tests rely
    // on Column(-1) being null.
    const DocumentGridColumn* column(const QString& field) const {
        return columns()->Column(columns()->ColumnOfField(field));
    }
    // Walks the header by visual position and turns each into the model's column number, so the
    // result follows moved columns. Hidden columns are listed too, as the header counts them.
    QStringList fieldsInOrder() const {
        QStringList fields;
        const QHeaderView* header = grid()->header();
        for (int visual = 0; visual < header->count(); ++visual)
            fields << columns()->Column(header->logicalIndex(visual))->FieldName;
        return fields;
    }

    // Three documents whose F0 values are "c", "a" and "b".
    void addDocuments() {
        // Written straight into the file, so this must run before the archive is opened for the
        // first search to find the rows. The F0 values are out of order on purpose of sorting:
        // ascending order is DOCID 2, 3, 1.
        vxtest::runSqliteStatements(
            archive(), {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, F0) VALUES "
                                       "(1, 'a', 'Notiz', 'c'), (2, 'b', 'Notiz', 'a'), "
                                       "(3, 'c', 'Notiz', 'b')")});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().UserName = QStringLiteral("anna");
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("fields.vxp")));
        QStringList statements;
        // Gives the fields F0 to F13, one for each valid edit style.
        for (int style = 0; style <= 13; ++style)
            statements << styleField(QStringLiteral("F%1").arg(style), style);
        // HIDDEN has an ordinary style but VISIBLE 'F'. MAILATTACHICO also has style 0, yet
        // testColumns expects an attachment column, so there the field name decides and not the
        // style. F1's old list is deleted first to leave one row, whose entries are separated by
        // carriage return and line feed.
        statements << styleField(QStringLiteral("HIDDEN"), 0, false)
                   << styleField(QStringLiteral("MAILATTACHICO"), 0)
                   << QStringLiteral("DELETE FROM ITEMLISTS WHERE ITMNAME = 'F1'")
                   << QStringLiteral("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES "
                                     "('F1', 'Bau' || char(13, 10) || 'Büro')");
        vxtest::runSqliteStatements(m_templates.filePath(QStringLiteral("fields.vxp")), statements);
        // Must be read here, before init points the program folder into a case's directory.
        m_programDir = program().ProgramDir;
    }

    void init() {
        scriptedUi().clear();
        // Layouts are stored in the registry, so what one case stored would otherwise lay out the
        // grid of the next and keep default.grd from being used.
        TestEnvironment::clearRegistry();
        program().DeveloperModeActive = false;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(path(QStringLiteral("common")));
        QDir().mkpath(path(QStringLiteral("program")));
        // The slash at the end is needed, as file names are appended directly to this path.
        program().ProgramDir = path(QStringLiteral("program")) + QLatin1Char('/');
        // Copies keep the templates unchanged when a case adds columns, fields or documents.
        for (const char* name : {"types.apl", "fields.vxp"})
            QVERIFY(
                QFile::copy(m_templates.filePath(QLatin1String(name)), path(QLatin1String(name))));
        // The cases search the log for lines and count them, so it must hold only what the running
        // case wrote.
        QFile::remove(ErrorLogFile());
    }

    void cleanup() {
        // Host first, then data module, then configuration: each is released before what it
        // depends on.
        m_host.reset();
        m_dm.reset();
        m_config.reset();
        program().SetConfiguration(nullptr);
        program().ProgramDir = m_programDir;
        program().DeveloperModeActive = false;
        // A failing comparison leaves the function at once, so the program's shared state is
        // restored above it. A directory left behind by that is replaced in the next init.
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Columns by edit style

    void testColumns_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("hasColumn");
        QTest::addColumn<GridColumnKind>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("inSearchMenu");
        using K = GridColumnKind;
        // One expectation for a field, covering both states of developer mode. Without a column,
        // kind and the read-only flags are mere fillers, as testColumns returns before comparing
        // them.
        struct Row {
            const char* field;
            bool hasColumn;
            K kind;
            bool readOnly;          // developer mode off
            bool readOnlyDeveloper; // developer mode on
            bool inSearchMenu;
        };
        // The fields made by styleField all have SHOWINSEARCHMENU 'T'. Where the last value is
        // false for one of them, the edit style, the field's name or VISIBLE 'F' keeps it out of
        // the menu, not that flag.
        const Row rows[] = {
            {"F0", true, K::Text, false, false, true},
            {"F1", true, K::DropDown, false, false, true},
            {"F2", true, K::DropDown, false, false, true},
            {"F3", true, K::DropDown, false, false, true},
            {"F4", true, K::DropDown, false, false, true},
            {"F5", true, K::CheckBox, false, false, false},
            {"F6", true, K::Memo, false, false, true},
            {"F7", false, K::Text, false, false, false},
            {"F8", true, K::Date, false, false, true},
            {"F9", true, K::Time, false, false, true},
            {"F10", true, K::Date, false, false, true},
            {"F11", true, K::Picture, true, true, false},
            {"F12", false, K::Text, false, false, false},
            {"F13", true, K::DropDown, false, false, true},
            {"HIDDEN", false, K::Text, false, false, false},
            // The archive's own fields: read-only text unless developer mode,
            // read-only dates always.
            {"FILENAME", true, K::Text, true, false, true},
            {"DOCID", true, K::Text, true, false, true},
            {"CREATEDATE", true, K::Date, true, true, false},
            // USERNAME of style 5: text, read-only while admin.ini does not
            // allow editing it.
            {"USERNAME", true, K::Text, true, false, false},
            {"APPLNAME", true, K::Type, false, false, false},
            {"MAILATTACHICO", true, K::Attachment, true, true, false},
        };
        // Each entry becomes two test rows. FILENAME, for example, expects read-only true in the
        // row "FILENAME" and false in "FILENAME developer".
        for (const Row& row : rows)
            for (const bool developer : {false, true})
                QTest::addRow("%s%s", row.field, developer ? " developer" : "")
                    << QString::fromLatin1(row.field) << developer << row.hasColumn << row.kind
                    << (developer ? row.readOnlyDeveloper : row.readOnly) << row.inSearchMenu;
    }

    void testColumns() {
        QFETCH(QString, field);
        QFETCH(bool, developer);
        QFETCH(bool, hasColumn);
        QFETCH(GridColumnKind, kind);
        QFETCH(bool, readOnly);
        QFETCH(bool, inSearchMenu);
        // Set before the grid starts, so that it is in force while the columns are built.
        program().DeveloperModeActive = developer;
        startGrid();

        const DocumentGridColumn* made = column(field);
        QCOMPARE(made != nullptr, hasColumn);
        bool listed = false;
        // Each item pairs the menu text with the field name; the name is what identifies the
        // field.
        for (const auto& item : controller().SearchFieldItems())
            listed = listed || item.second == field;
        // Compared before the return below, so that fields without a column are also shown to be
        // missing from the menu.
        QCOMPARE(listed, inSearchMenu);
        if (!made)
            return;
        QCOMPARE(made->Name, QStringLiteral("DocGridCol_") + field);
        QCOMPARE(made->Kind, kind);
        QCOMPARE(made->ReadOnly, readOnly);
        // The menu text is the column's caption followed by three dots, so F1 appears as "Feld
        // 1...".
        if (inSearchMenu)
            QVERIFY(controller().SearchFieldItems().contains(
                qMakePair(QString(made->Caption + QStringLiteral("...")), field)));
    }

    // Drop-down columns carry their field's list and the admin.ini row count;
    // styles 2 and 4 allow only list entries.
    void testDropDownColumns() {
        startGrid();
        // The two entries come from the single ITEMLISTS text that initTestCase wrote, split at
        // its line break.
        QCOMPARE(column(QStringLiteral("F1"))->PickItems,
                 (QStringList{QStringLiteral("Bau"), QStringLiteral("Büro")}));
        QCOMPARE(column(QStringLiteral("F1"))->DropDownCount, m_config->DropDownCount);
        QVERIFY(!column(QStringLiteral("F1"))->ListOnly);
        QVERIFY(column(QStringLiteral("F2"))->ListOnly);
        QVERIFY(!column(QStringLiteral("F3"))->ListOnly);
        QVERIFY(column(QStringLiteral("F4"))->ListOnly);
        QCOMPARE(
            columns()->headerData(columns()->ColumnOfField(QStringLiteral("F1")), Qt::Horizontal),
            QVariant(QStringLiteral("Feld 1")));
    }

    // A value added to a field's list reaches its drop-down column.
    void testNewPickListItemReachesTheColumn() {
        startGrid();
        TVxDBField* f1 = m_dm->DocArchive()->DBFields()->FindField(QStringLiteral("F1"));
        // The changed list gets to the grid through the data module's window, here
        // GridWindowLinks, which hands the field's name and items to UpdateGridPickList.
        QVERIFY(f1->AddItemToPickList(QStringLiteral("Archiv"), true));
        QVERIFY(column(QStringLiteral("F1"))->PickItems.contains(QStringLiteral("Archiv")));
        // Comparing the whole list also covers the older entries and their order.
        QCOMPARE(column(QStringLiteral("F1"))->PickItems, f1->PickItems);
    }

    void testDocNo_data() {
        QTest::addColumn<bool>("allowEdit");
        QTest::addColumn<bool>("noUppercase");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("readOnly");
        // In these rows the expected value equals noUppercase: the column has UpperCase set when
        // the option NoUppercase is on, whatever that option's name suggests.
        QTest::addColumn<bool>("upperCase");
        QTest::newRow("editable") << true << false << false << false << false;
        QTest::newRow("editable, upper case") << true << true << false << false << true;
        QTest::newRow("not editable") << false << false << false << true << false;
        // Unlike FILENAME and DOCID in testColumns, the document number stays read-only in
        // developer mode; only AllowEditDocNumber frees it.
        QTest::newRow("developer mode changes nothing") << false << true << true << true << true;
    }

    void testDocNo() {
        QFETCH(bool, allowEdit);
        QFETCH(bool, noUppercase);
        QFETCH(bool, developer);
        QFETCH(bool, readOnly);
        QFETCH(bool, upperCase);
        // The configuration exists only after createGrid, and the columns are built in
        // openArchive, so the options have to be set between the two calls.
        createGrid();
        m_config->AllowEditDocNumber = allowEdit;
        m_config->NoUppercase = noUppercase;
        program().DeveloperModeActive = developer;
        openArchive();
        const DocumentGridColumn* docNo = column(QStringLiteral("DOCNO"));
        QVERIFY(docNo);
        QCOMPARE(docNo->Kind, GridColumnKind::Text);
        QCOMPARE(docNo->ReadOnly, readOnly);
        QCOMPARE(docNo->UpperCase, upperCase);
    }

    // Styles above 13 make no column and one error box per opening, however
    // many fields carry them.
    void testInvalidEditStyle() {
        // Two invalid fields, so that one box for the whole opening can be told from one box per
        // field.
        vxtest::runSqliteStatements(archive(), styleField(QStringLiteral("F14"), 14) +
                                                   styleField(QStringLiteral("F20"), 20));
        // The answer is queued before the opening, because the box appears while the archive
        // opens.
        scriptedUi().answerNext(mrOk);
        startGrid();
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(scriptedUi().shownTexts().first().startsWith(
            QStringLiteral("Invalide EditStyle in field definition")));
        QCOMPARE(columns()->ColumnOfField(QStringLiteral("F14")), -1);
        QCOMPARE(columns()->ColumnOfField(QStringLiteral("F20")), -1);
        // The last valid style still gets its column, so invalid definitions do not stop the
        // building of the others.
        QVERIFY(columns()->ColumnOfField(QStringLiteral("F13")) >= 0);

        // The shown texts add up over the case: the second opening brings one more box, two in
        // all.
        scriptedUi().answerNext(mrOk);
        session().OpenDocumentDatabase(archive());
        QCOMPARE(scriptedUi().shownTexts().size(), 2);
    }

    // A query field without a definition is logged and defined for the run,
    // without a DOCFLD row and without a column.
    void testFieldWithoutDefinition() {
        // Unlike styleField this adds only the table column, so the query returns a field that
        // DOCFLD knows nothing about.
        vxtest::runSqliteStatements(
            archive(), {QStringLiteral("ALTER TABLE DOCUMENT ADD COLUMN NODEF VARCHAR(20)")});
        startGrid();
        QVERIFY(fileText(ErrorLogFile())
                    .contains(QStringLiteral("Error: Datafield \"NODEF\" has no fielddefinition, "
                                             "create default definition")));
        QCOMPARE(columns()->ColumnOfField(QStringLiteral("NODEF")), -1);
        const TVxDBField* definition =
            m_dm->DocArchive()->DBFields()->FindField(QStringLiteral("NODEF"));
        QVERIFY(definition);
        QCOMPARE(definition->Caption, QStringLiteral("NODEF"));
        // The definition is visible with style 0, which would normally make a text column; the
        // grid still has none for it.
        QVERIFY(definition->Visible);
        QVERIFY(!definition->ShowInSearchMenu);
        QCOMPARE(definition->EditStyle, 0);
        QCOMPARE(definition->DbEditTabSh, 6);

        // The archive is closed and its users are gone before the test looks into the file through
        // a connection of its own.
        QVERIFY(session().CloseDocumentDatabase());
        m_host.reset();
        m_dm.reset();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("c"));
        db.setDatabaseName(archive());
        QVERIFY(db.open());
        QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM DOCFLD WHERE FIELDNAME = 'NODEF'"),
                        db);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
        // Query and database handle must let go of the connection first; Qt warns about a
        // connection still in use when removeDatabase finds one.
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("c"));
    }

    // Closing clears the columns; opening again builds each one once.
    void testReopeningRebuildsEveryColumn() {
        startGrid();
        QStringList first;
        // Taken in model order, so the later comparison finds changed order and doubled columns as
        // well as missing ones.
        for (const DocumentGridColumn& made : columns()->Columns())
            first << made.FieldName;
        QVERIFY(first.contains(QStringLiteral("F0")));
        QVERIFY(first.contains(QStringLiteral("APPLNAME")));

        QVERIFY(session().CloseDocumentDatabase());
        QCOMPARE(columns()->columnCount(), 0);

        session().OpenDocumentDatabase(archive());
        QStringList second;
        for (const DocumentGridColumn& made : columns()->Columns())
            second << made.FieldName;
        QCOMPARE(second, first);
        // The header must agree with the model, which shows that the proxy passed the rebuilt
        // columns on to the view.
        QCOMPARE(grid()->header()->count(), first.size());

        // Opening the open archive again closes it first.
        session().OpenDocumentDatabase(archive());
        QCOMPARE(columns()->columnCount(), first.size());
    }

    // ---- The layout

    void testLayoutSurvivesClosingAndReopening() {
        startGrid();
        QHeaderView* header = grid()->header();
        const int f1 = columns()->ColumnOfField(QStringLiteral("F1"));
        // moveSection takes visual positions, hence the conversion of F1's column number;
        // resizeSection below takes the column number itself.
        header->moveSection(header->visualIndex(f1), 0);
        header->resizeSection(columns()->ColumnOfField(QStringLiteral("F0")), 123);
        controller().SetGridColumnVisible(QStringLiteral("F6"), false);
        const QStringList order = fieldsInOrder();
        QCOMPARE(order.first(), QStringLiteral("F1"));

        // Closing stores the layout, which is why the settings and the registry key are checked
        // right after it.
        QVERIFY(session().CloseDocumentDatabase());
        QVERIFY(m_config->UserSettingsFound);
        Registry registry(RegAccess::Read);
        QVERIFY(registry.openKeyReadOnly(program().ComponentSettingsPath +
                                         QStringLiteral("FormMain.DBGridDoc")));

        // The same grid, then a new one of the next run.
        for (int run = 0; run < 2; ++run) {
            // The second pass replaces data module, host and grid, so the layout can only come
            // from the stored settings. The first pass reuses the grid closed above.
            if (run == 1) {
                session().CloseDocumentDatabase();
                createGrid();
            }
            session().OpenDocumentDatabase(archive());
            QCOMPARE(fieldsInOrder(), order);
            QCOMPARE(grid()->header()->sectionSize(columns()->ColumnOfField(QStringLiteral("F0"))),
                     123);
            QVERIFY(grid()->isColumnHidden(columns()->ColumnOfField(QStringLiteral("F6"))));
            // A column that was never hidden, as proof that hiding is restored for F6 and not for
            // its neighbours.
            QVERIFY(!grid()->isColumnHidden(columns()->ColumnOfField(QStringLiteral("F5"))));
        }
    }

    // A search (a new query) keeps the columns' order, widths and visibility.
    void testSearchKeepsTheLayout() {
        addDocuments();
        startGrid();
        QCOMPARE(columns()->rowCount(), 3);
        grid()->header()->resizeSection(columns()->ColumnOfField(QStringLiteral("F0")), 77);
        controller().SetGridColumnVisible(QStringLiteral("F8"), false);
        // The row count is 3 before and after, so only this signal shows that the search really
        // filled the model again. A count of one also means that the three rows arrive in a single
        // insertion.
        QSignalSpy inserted(columns(), &QAbstractItemModel::rowsInserted);
        m_dm->DocArchive()->SelectAllDocuments();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(columns()->rowCount(), 3);
        QCOMPARE(grid()->header()->sectionSize(columns()->ColumnOfField(QStringLiteral("F0"))), 77);
        QVERIFY(grid()->isColumnHidden(columns()->ColumnOfField(QStringLiteral("F8"))));
    }

    // Without stored settings "default.grd" of the program folder lays out
    // the grid; a broken one is logged.
    void testDefaultLayoutFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("applied");
        // Moves F9 to the front and hides F0. Neither is so in the grid's own layout, so each
        // tells whether the file was applied.
        QTest::newRow("layout") << QByteArray(
                                       R"({"columns":[{"field":"F9","width":55,"visible":true},)"
                                       R"({"field":"F0","width":66,"visible":false}]})")
                                << true;
        QTest::newRow("broken") << QByteArray("kein Layout") << false;
    }

    void testDefaultLayoutFile() {
        QFETCH(QByteArray, content);
        QFETCH(bool, applied);
        QVERIFY(writeFile(program().ProgramDir + QStringLiteral("default.grd"), content));
        createGrid();
        // The precondition of the case: stored user settings would take the place of the file.
        QVERIFY(!m_config->UserSettingsFound);
        openArchive();
        const int f9 = columns()->ColumnOfField(QStringLiteral("F9"));
        const int f0 = columns()->ColumnOfField(QStringLiteral("F0"));
        QCOMPARE(fieldsInOrder().first() == u"F9", applied);
        QCOMPARE(grid()->isColumnHidden(f0), applied);
        // The log names the file only when it could not be used, the opposite of the two checks
        // above.
        QCOMPARE(fileText(ErrorLogFile()).contains(QStringLiteral("default.grd")), !applied);
        Q_UNUSED(f9)
    }

    // ---- Type pictures

    // Each type shows its picture; one that does not load gets the default
    // picture and a log line.
    void testTypeImages() {
        startGrid();
        VxDataSet& appl = *m_dm->ApplDatabase()->TableAppl();
        // The second entry's bytes are plain text and no image format, so loading that picture
        // must fail.
        const QList<std::pair<QString, QByteArray>> types = {
            {QStringLiteral("Bild"), pngImage()}, {QStringLiteral("Kaputt"), "kein Bild"}};
        for (const auto& [name, image] : types) {
            appl.Append();
            appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(name);
            appl.FieldByName(QStringLiteral("FILEEXT")).SetAsString(QStringLiteral("x"));
            appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
            appl.FieldByName(QStringLiteral("APPLIMAGE")).SetValue(image);
            appl.Post(); // the type table's change reloads the pictures
        }
        QVERIFY(columns()->TypeNames().contains(QStringLiteral("Bild")));
        QVERIFY(columns()->TypeNames().contains(QStringLiteral("Kaputt")));
        QVERIFY(!columns()->TypeImage(QStringLiteral("Bild")).isNull());
        // Red shows that this is the stored picture; a default picture would also pass the check
        // for not being null.
        QCOMPARE(
            columns()->TypeImage(QStringLiteral("Bild")).pixmap(8, 8).toImage().pixelColor(1, 1),
            QColor(Qt::red));
        // "Kaputt" is posted last, so only the reload after its own Post meets it, and one log
        // line is expected.
        QCOMPARE(fileText(ErrorLogFile()).count(QStringLiteral("\"Kaputt\" does not load")), 1);
        // The reloads leave the type table on the record just posted, so code working on that
        // record is not moved away from it.
        QCOMPARE(appl.FieldByName(QStringLiteral("APPLNAME")).AsString(), QStringLiteral("Kaputt"));
    }

    // ---- Loading all records

    void testLoadAllRecords() {
        addDocuments();
        createGrid();
        m_config->LoadAllRecords = true;
        // The host has already applied the option once in its constructor, with the earlier value,
        // so a change must be applied again.
        controller().ApplyLoadAllRecords();
        openArchive();
        QVERIFY(grid()->header()->isSortIndicatorShown());
        const int f0 = columns()->ColumnOfField(QStringLiteral("F0"));
        grid()->sortByColumn(f0, Qt::AscendingOrder);
        QStringList values;
        // Read through the proxy, because the sorting happens there and the model below keeps its
        // own order.
        for (int row = 0; row < rows()->rowCount(); ++row)
            values << rows()->index(row, f0).data().toString();
        QCOMPARE(values,
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        // Switched off while the archive is open and sorted: indicator, sort keys and sort column
        // must all be taken back at once, and -1 is Qt's value for no sorted column.
        m_config->LoadAllRecords = false;
        controller().ApplyLoadAllRecords();
        QVERIFY(!grid()->header()->isSortIndicatorShown());
        QVERIFY(rows()->SortKeys().isEmpty());
        QCOMPARE(grid()->header()->sortIndicatorSection(), -1);
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
VX_TEST_MAIN_WIDGETS(TestDocumentGrid)
#include "tst_DocumentGrid.moc"
