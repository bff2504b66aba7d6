/*
 * Qt Test cases that check how an open document database loads, changes, saves and deletes its
 * field definitions and pick lists. A test prepares rows through its own connection, then calls
 * openDocDb(), which opens a second object on the same database, and works on the definitions
 * through fields(). Results are read back past that object: by SQL on the test's connection, from
 * the .itm and layout files, from the error log and from the scripted dialogs. init() rebuilds the
 * tables before a test or data row runs, and cleanup() closes the document database again, so
 * tests share the connection and the temporary folder but no table content.
 */
#include "TestDocDatabase.h"
#include "archive/CustomDocDatabase.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/LegacyText.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The placeholders take the two columns that older tables lack. %1 brings its own trailing comma
// and %2 its own leading one, so the statement stays valid SQL when both are empty.
const QString kCreateDocFld = QStringLiteral(
    "CREATE TABLE DOCFLD (FIELDNAME VARCHAR(40) NOT NULL PRIMARY KEY, CAPTION VARCHAR(80), "
    "VISIBLE VARCHAR(1), %1 SHOWINSEARCHMENU VARCHAR(1), DBEDITTABSH INT, EDITSTYLE INT, "
    "UPDATELIST VARCHAR(1), FILEPATH VARCHAR(254) %2, ACCESSRIGHTS VARCHAR(254))");

// Writes a truth value in the one-letter form that the VARCHAR(1) columns of DOCFLD hold.
QString flag(bool value) {
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

// The field definitions of an open document database with their local
// (ITEMLISTS) and global (.itm) pick lists, on both engines.
class TestVxDBFields : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files put here outside the common folder are still
    // there when later tests run.
    QTemporaryDir m_dir;
    QString m_common; // the common files folder, ends in "/"
    // Filled together with m_db and written to the connection file in openDocDb(), which makes the
    // document database open the same tables that m_db prepares.
    ConnectionSettings m_settings;
    // The test's own connection, used to set up rows and to look at what was really stored.
    std::shared_ptr<DbConnection> m_db;
    // Null until openDocDb() has run and again after cleanup(), so fields() may only be called in
    // between.
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;

    // Remembers which form of DOCFLD makeTables() built last, because addFieldRow() must not name
    // a column that the table lacks.
    bool m_optionalColumns = true;

    // Drops what is there first, so a test can call it again to replace the tables that init() has
    // just made.
    void makeTables(bool optionalColumns = true) {
        m_optionalColumns = optionalColumns;
        vxtest::dropAllTables(*m_db);
        m_db->exec(kCreateDocFld.arg(
            optionalColumns ? QStringLiteral("ALLOWEMPTY VARCHAR(1),") : QString(),
            optionalColumns ? QStringLiteral(", GLOBALLIST VARCHAR(1)") : QString()));
        m_db->exec(QStringLiteral(
            "CREATE TABLE ITEMLISTS (ITMNAME VARCHAR(40) NOT NULL PRIMARY KEY, ITMLIST TEXT)"));
        m_db->exec(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INT NOT NULL PRIMARY KEY, "
                                  "NAME VARCHAR(80), PROJECT VARCHAR(80), FILENAME VARCHAR(254), "
                                  "USERNAME VARCHAR(40), APPLNAME VARCHAR(40))"));
        // testNewDocumentColumnGetsItsDefinition writes its new column into this table as well as
        // into DOCUMENT, so both must exist.
        m_db->exec(QStringLiteral("CREATE TABLE FLDTEMPL (TEMPLATENAME VARCHAR(40) NOT NULL "
                                  "PRIMARY KEY, NAME VARCHAR(80))"));
    }
    // Stores a definition with the caption "Feld " plus the name and tab sheet 1, values that
    // later checks count on. With the older table the globalList argument has no effect.
    void addFieldRow(const QString& name, int editStyle, bool globalList = false,
                     const QString& filePath = QString(), bool updateList = true) {
        // The order must match the column list of the INSERT below, since the values are bound by
        // position.
        QVariantList values{name, QString(QStringLiteral("Feld ") + name), editStyle,
                            flag(updateList), filePath};
        // GLOBALLIST is the last column named, so its value has to come last too.
        if (m_optionalColumns)
            values << flag(globalList);
        // Column name and question mark are added or left out together. If only one were there,
        // the number of placeholders would no longer fit the values.
        m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                     "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, "
                                     "FILEPATH%1) VALUES (?, ?, 'T', 'F', 1, ?, ?, ?%2)")
                          .arg(m_optionalColumns ? QStringLiteral(", GLOBALLIST") : QString(),
                               m_optionalColumns ? QStringLiteral(", ?") : QString()),
                      values);
    }
    // Stores the text as given, line breaks included, so a caller can choose between "\r\n" and
    // "\n".
    void addLocalList(const QString& name, const QString& text) {
        m_db->execute(QStringLiteral("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES (?, ?)"),
                      {name, text});
    }
    // A missing row and an empty list both come back as an empty string. The name is compared by
    // the engine, so tests pass it in the letter case they stored.
    QString storedList(const QString& name) {
        return m_db
            ->scalar(QStringLiteral("SELECT ITMLIST FROM ITEMLISTS WHERE ITMNAME = ?"), {name})
            .toString();
    }
    // The column name goes in as text because SQL cannot bind an identifier; the field name is
    // bound. A missing row gives a null value, which tests use to show that a row is gone.
    QVariant stored(const QString& column, const QString& fieldName) {
        return m_db->scalar(QStringLiteral("SELECT %1 FROM DOCFLD WHERE FIELDNAME = ?").arg(column),
                            {fieldName});
    }
    // Definitions and lists must be in the tables before this call when a test expects them to be
    // loaded. The returned reference lets a test set layoutFile in the same statement.
    vxtest::TestDocDatabase& openDocDb() {
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        // The database name is the path of a connection file and has to be set before Open().
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
        return *m_docDb;
    }
    TVxDBFields& fields() { return *m_docDb->DBFields(); }
    // Compares without letter case, so it does not matter in which case an engine reports its
    // column names.
    bool hasColumn(const QString& table, const QString& column) {
        for (const FieldDef& field : m_db->tableFields(table))
            if (field.name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    QString errorLog() { return vxtest::fileText(ErrorLogFile()); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Opened once for the whole run. Tables therefore outlive a test, and init() has to
        // rebuild them.
        std::tie(m_settings, m_db) = vxtest::openTestArchiveDatabase();
    }
    // Qt Test calls this before a test function and again before a further data row, so rows of
    // one test start from fresh tables as well.
    void init() {
        vxtest::scriptedUi().clear();
        // m_common gets its value here, so no test can use it earlier.
        vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        makeTables();
    }
    // The document database goes first, so that it no longer holds the tables when the next init()
    // drops them. UserList belongs to the whole program and would otherwise reach the next test.
    void cleanup() {
        m_docDb.reset();
        program().UserList.clear();
        // Fails the test when the scripted UI counted something unexpected, even if the test
        // itself did not look at the dialogs.
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- Loading

    void testOlderDocFldLoadsWithLocalListsAndOptionalFields() {
        // Replaces the tables from init() with ones without ALLOWEMPTY and GLOBALLIST. The checks
        // below show what a field gets without them: AllowEmpty is true and GlobalList is false.
        makeTables(false);
        addFieldRow(QStringLiteral("PROJECT"), esTreeCombo);
        // For a multi-select style FILEPATH holds the flag as "T". This field has another style,
        // so the same "T" must not switch MultiSelect on.
        m_db->execute(QStringLiteral("UPDATE DOCFLD SET FILEPATH = 'T' WHERE FIELDNAME = ?"),
                      {QStringLiteral("PROJECT")});
        // The list is stored in lower case and the field in upper case, so loading must match the
        // two without regard to case.
        addLocalList(QStringLiteral("project"), QStringLiteral("Kunden\r\nKunden\\Nord"));
        openDocDb();
        const TVxDBField* field = fields().FindField(QStringLiteral("project"));
        QVERIFY(field);
        QVERIFY(field->AllowEmpty);
        QVERIFY(!field->GlobalList);
        QVERIFY(!field->MultiSelect); // the flag belongs to style 4 only
        QCOMPARE(field->Name, QStringLiteral("VxDBField_PROJECT"));
        QCOMPARE(field->PickItems, (QStringList{"Kunden", "Kunden\\Nord"}));
    }

    // One field for each source of a list: a global file, a missing global file, the program's
    // users, the document types, no stored list, and a style without a list.
    void testListsComeFromTheirSources() {
        addFieldRow(QStringLiteral("CATEGORY"), esComboList, true);
        addFieldRow(QStringLiteral("STATE"), esComboList, true); // no .itm file
        addFieldRow(QStringLiteral("USERNAME"), esComboListOnly);
        addFieldRow(QStringLiteral("APPLNAME"), esComboListOnly);
        addFieldRow(QStringLiteral("ACCESSRIGHTS"), esComboList);
        addFieldRow(QStringLiteral("NAME"), esEdit);
        // USERNAME takes its items from program().UserList, so this stored list must not show up.
        addLocalList(QStringLiteral("USERNAME"), QStringLiteral("not read"));
        WritePickListFile({QStringLiteral("Rechnung"), QStringLiteral("Überweisung")},
                          m_common + QStringLiteral("CATEGORY.itm"));
        program().UserList = {QStringLiteral("anna"), QStringLiteral("bert")};
        openDocDb();
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("CATEGORY")),
                 (QStringList{"Rechnung", "Überweisung"}));
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("STATE")), QStringList());
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("USERNAME")), program().UserList);
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("APPLNAME")), m_docDb->typeNames);
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("ACCESSRIGHTS")), QStringList());
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("NAME")), QStringList());
        // A global list without its file, as for STATE, is a normal case: the list is empty, no
        // dialog appears and nothing is logged.
        QCOMPARE(vxtest::scriptedUi().shown().size(), 0);
        QVERIFY(!errorLog().contains(QStringLiteral("STATE")));
    }

    // An unknown name raises no error for the caller. The list is empty and the log names the
    // field, while the caption falls back to the name that was asked for.
    void testUnknownFieldGivesEmptyListAndIsLogged() {
        openDocDb();
        QVERIFY(m_docDb->GetPickListItems(QStringLiteral("NOSUCH")).isEmpty());
        QVERIFY(errorLog().contains(QStringLiteral(
            "TCustomDocDatabase.GetPickListItems: Das Datenbankfeld \"NOSUCH\" wurde nicht "
            "gefunden.")));
        QCOMPARE(fields().GetFieldCaption(QStringLiteral("NOSUCH")), QStringLiteral("NOSUCH"));
    }

    // The third part of the mask chooses the form of the items. For a.dwg, "Names" gives "a.dwg",
    // "name" gives "a" and "FileName" gives the folder with the file name. b.DWG is expected as
    // well, so the mask must match without letter case.
    void testFileListFollowsItsMask_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bare names") << "Names" << QStringList{"a.dwg", "b.DWG"};
        QTest::newRow("without extension") << "name" << QStringList{"a", "b"};
        QTest::newRow("with path") << "FileName" << QStringList{"a.dwg", "b.DWG"};
    }
    void testFileListFollowsItsMask() {
        QFETCH(QString, mode);
        QFETCH(QStringList, expected);
        const QString folder = m_dir.filePath(QStringLiteral("drawings"));
        for (const char* name : {"a.dwg", "b.DWG", "c.txt"})
            QVERIFY(vxtest::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
        // The folder is in quotes and there are blanks around the commas, so reading the mask has
        // to strip both.
        addFieldRow(QStringLiteral("DRAWING"), esFileList, false,
                    QStringLiteral("\"%1\" , *.dwg , %2").arg(folder, mode));
        openDocDb();
        QStringList items = m_docDb->GetPickListItems(QStringLiteral("DRAWING"));
        // The order in which a folder lists its files is not fixed, so the items are sorted before
        // the comparison.
        items.sort(Qt::CaseInsensitive);
        // The temporary folder is known only at run time, so the data row holds bare names and the
        // path is put in front here.
        if (mode == QLatin1String("FileName"))
            for (QString& name : expected)
                name = folder + QLatin1Char('/') + name;
        QCOMPARE(items, expected);
    }

    // A mask with two parts instead of three gives an empty list and a log entry. An empty mask,
    // as for OTHER, is not reported.
    void testFaultyFileMaskIsLogged() {
        addFieldRow(QStringLiteral("DRAWING"), esFileList, false, QStringLiteral("/tmp,*.dwg"));
        addFieldRow(QStringLiteral("OTHER"), esFileList);
        openDocDb();
        QVERIFY(m_docDb->GetPickListItems(QStringLiteral("DRAWING")).isEmpty());
        QVERIFY(errorLog().contains(QStringLiteral("Feld DRAWING: fehlerhafte Dateimaske")));
        QVERIFY(!errorLog().contains(QStringLiteral("Feld OTHER")));
    }

    // ---- Adding entries

    void testAddedEntryIsStoredAndAnnounced() {
        addFieldRow(QStringLiteral("CATEGORY"), esComboList);
        addFieldRow(QStringLiteral("PROJECT"), esTreeCombo, true);
        // Stored as "Category" for the field CATEGORY, so that saving has to find a row whose name
        // differs in letter case.
        addLocalList(QStringLiteral("Category"), QStringLiteral("Meier"));
        WritePickListFile({QStringLiteral("Kunden")}, m_common + QStringLiteral("PROJECT.itm"));
        openDocDb();
        QStringList announced;
        // Collects the field names in the order of the events, so the check below also shows that
        // an entry refused as a duplicate announces nothing.
        m_docDb->OnNewPickListItem = [&](QObject* sender, TVxDBField& field) {
            QCOMPARE(sender, m_docDb.get());
            announced << field.FieldName;
        };
        TVxDBField& category = *fields().FindField(QStringLiteral("CATEGORY"));
        // "meier" differs from the stored "Meier" only in letter case, so it counts as a duplicate
        // and the result is false.
        QVERIFY(!category.AddItemToPickList(QStringLiteral("meier"), true));
        // The new entry is placed in sorted order: "Albers" is stored before "Meier" although it
        // was added later.
        QVERIFY(category.AddItemToPickList(QStringLiteral("Albers"), true));
        // The row found without letter case is updated, no second row made.
        QCOMPARE(storedList(QStringLiteral("Category")), QStringLiteral("Albers\r\nMeier"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMLISTS")).toInt(), 1);

        TVxDBField& project = *fields().FindField(QStringLiteral("PROJECT"));
        // A tree entry brings its missing parents along, and the empty part between the doubled
        // backslashes is dropped. With "Kunden" in the list, this adds "Kunden\Nord" and
        // "Kunden\Nord\Hamburg".
        QVERIFY(project.AddItemToPickList(QStringLiteral("Kunden\\\\Nord\\Hamburg"), true));
        QCOMPARE(ReadPickListFile(m_common + QStringLiteral("PROJECT.itm")),
                 (QStringList{"Kunden", "Kunden\\Nord", "Kunden\\Nord\\Hamburg"}));
        // Saving a global list keeps the previous content beside it under the extension .~itm.
        QCOMPARE(ReadPickListFile(m_common + QStringLiteral("PROJECT.~itm")),
                 QStringList{"Kunden"});
        QCOMPARE(announced, (QStringList{"CATEGORY", "PROJECT"}));

        // Without Save the list changes in memory only.
        QVERIFY(category.AddItemToPickList(QStringLiteral("Zander"), false));
        QCOMPARE(storedList(QStringLiteral("Category")), QStringLiteral("Albers\r\nMeier"));
        // Still two, because an entry added without saving raises no event.
        QCOMPARE(announced.size(), 2);
    }

    // Neither a file list nor a plain edit field has a list to add to. Both calls return false,
    // and the log names the file list's field.
    void testFileListTakesNoEntries() {
        addFieldRow(QStringLiteral("DRAWING"), esFileList, false,
                    m_dir.path() + QStringLiteral(",*.none,Names"));
        addFieldRow(QStringLiteral("NAME"), esEdit);
        openDocDb();
        QVERIFY(!fields()
                     .FindField(QStringLiteral("DRAWING"))
                     ->AddItemToPickList(QStringLiteral("x.dwg"), true));
        QVERIFY(errorLog().contains(
            QStringLiteral("AddItemToPickList: ItemList missing for field \"DRAWING\"")));
        QVERIFY(!fields()
                     .FindField(QStringLiteral("NAME"))
                     ->AddItemToPickList(QStringLiteral("x"), true));
    }

    void testRecordValuesReachListsThatTakeThem() {
        addFieldRow(QStringLiteral("PROJECT"), esTreeCombo);
        // Its UpdateList is off, so the value "Angebot" of the record must not reach the list.
        addFieldRow(QStringLiteral("NAME"), esComboList, false, QString(), false);
        addFieldRow(QStringLiteral("APPLNAME"), esComboListOnly);
        // APPLNAME is null, which covers a record without a value for a field that has a list.
        m_db->exec(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, PROJECT, APPLNAME) VALUES "
                                  "(1, 'Angebot', 'Kunden\\Nord', NULL)"));
        openDocDb();
        QVERIFY(m_docDb->AddRecordValuesToPickLists());
        // The value "Kunden\Nord" goes in as a tree path, so its parent "Kunden" is stored too.
        QCOMPARE(storedList(QStringLiteral("PROJECT")), QStringLiteral("Kunden\r\nKunden\\Nord"));
        QVERIFY(m_docDb->GetPickListItems(QStringLiteral("NAME")).isEmpty());
        // The result tells whether an entry was added, not whether the call worked, so false is
        // right here.
        QVERIFY(!m_docDb->AddRecordValuesToPickLists()); // nothing new the second time
    }

    // ---- Changing definitions

    void testSwitchingToGlobalWritesMissingFile() {
        addFieldRow(QStringLiteral("CATEGORY"), esComboList);
        addLocalList(QStringLiteral("CATEGORY"), QStringLiteral("Brief\r\nFax"));
        openDocDb();
        // Row() gives a copy. A change takes effect only when UpdateField() gets the edited copy
        // together with the position of the field.
        VxDBFieldRow row = fields().FindField(QStringLiteral("CATEGORY"))->Row();
        row.GlobalList = true;
        fields().UpdateField(0, row, m_docDb->Connection().get());
        // There was no file for the field yet, so the switch writes one from the local entries and
        // nothing is lost.
        QCOMPARE(ReadPickListFile(m_common + QStringLiteral("CATEGORY.itm")),
                 (QStringList{"Brief", "Fax"}));
        QCOMPARE(stored(QStringLiteral("GLOBALLIST"), QStringLiteral("CATEGORY")).toString(),
                 QStringLiteral("T"));
    }

    void testSwitchingTakesAListAlreadyThere_data() {
        QTest::addColumn<bool>("toGlobal");
        QTest::newRow("to global") << true;
        QTest::newRow("to local") << false;
    }
    // Both places hold a list before the switch. When going to global, ITEMLISTS holds "Aktuell"
    // and the file "Wartend"; afterwards the field shows "Wartend". Going to local swaps the
    // roles. A list found at the new place thus wins over the one in memory.
    void testSwitchingTakesAListAlreadyThere() {
        QFETCH(bool, toGlobal);
        addFieldRow(QStringLiteral("CATEGORY"), esComboList, !toGlobal);
        const QStringList current{QStringLiteral("Aktuell")};
        const QStringList waiting{QStringLiteral("Wartend")};
        const QString file = m_common + QStringLiteral("CATEGORY.itm");
        WritePickListFile(toGlobal ? waiting : current, file);
        addLocalList(QStringLiteral("CATEGORY"), (toGlobal ? current : waiting).join(u'\n'));
        openDocDb();
        QCOMPARE(m_docDb->GetPickListItems(QStringLiteral("CATEGORY")), current);
        VxDBFieldRow row = fields().Items(0)->Row();
        row.GlobalList = toGlobal;
        // Passing no connection does not stop the lists from being switched.
        fields().UpdateField(0, row, nullptr);
        QCOMPARE(fields().Items(0)->PickItems, waiting);
        // The list of the old place was saved there before the switch.
        QCOMPARE(toGlobal ? textLinesOfLocal() : ReadPickListFile(file), current);
    }

    // A rename has to reach three places: the definition in memory, the layout file and the DOCFLD
    // row.
    void testRenamingRewritesLayoutAndRow() {
        addFieldRow(QStringLiteral("NAME2"), esEdit);
        const QString layout = m_dir.filePath(QStringLiteral("archive.lay"));
        // "name2" differs in letter case and must be replaced, while "NAME20" only begins with the
        // old name and must stay. A plain text replacement would turn it into "NAME30".
        const QByteArray before = "[Main]\r\nE1=Edit,Doc,name2,10\r\nE2=Label,Doc,NAME20,1\r\n";
        QVERIFY(vxtest::writeFile(layout, before));
        // Set before UpdateField(), which rewrites the file named here.
        openDocDb().layoutFile = layout;
        VxDBFieldRow row = fields().Items(0)->Row();
        row.FieldName = QStringLiteral("name3");
        fields().UpdateField(0, row, m_docDb->Connection().get());
        // The new name was given in lower case and is kept in upper case.
        QCOMPARE(fields().Names(), QStringList{"NAME3"});
        QCOMPARE(fields().Items(0)->Name, QStringLiteral("VxDBField_NAME3"));
        QCOMPARE(vxtest::fileContent(layout),
                 QByteArray("[Main]\r\nE1=Edit,Doc,NAME3,10\r\nE2=Label,Doc,NAME20,1\r\n"));
        QCOMPARE(vxtest::fileContent(m_dir.filePath(QStringLiteral("archive.~lay"))), before);
        // The value 1 shows that the existing row was changed. A row that UpdateField() has to
        // insert gets -1 here, as testUpdateOfUnstoredFieldInsertsItsRow shows.
        QCOMPARE(stored(QStringLiteral("DBEDITTABSH"), QStringLiteral("NAME3")).toInt(), 1);
        QVERIFY(stored(QStringLiteral("FIELDNAME"), QStringLiteral("NAME2")).isNull());
    }

    void testFailedLayoutRewriteIsReportedAndUpdateGoesOn() {
        addFieldRow(QStringLiteral("NAME2"), esEdit);
        const QString layout = m_dir.filePath(QStringLiteral("locked.lay"));
        QVERIFY(vxtest::writeFile(layout, "E1=Edit,Doc,NAME2,10\r\n"));
        // A folder in the backup's place: no backup, so no rewrite, root included.
        QVERIFY(vxtest::writeFile(m_dir.filePath(QStringLiteral("locked.~lay/x")), "x"));
        openDocDb().layoutFile = layout;
        VxDBFieldRow row = fields().Items(0)->Row();
        row.FieldName = QStringLiteral("NAME3");
        vxtest::scriptedUi().answerNext(mrOk); // the failed backup copy
        // The second answer is for the message about the layout file itself, which follows the one
        // about the backup.
        vxtest::scriptedUi().answerNext(mrOk);
        fields().UpdateField(0, row, m_docDb->Connection().get());
        const QStringList shown = vxtest::scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.last().startsWith(
            QStringLiteral("Fehler beim Aktualisieren der Layoutdatei\r") + layout));
        // The layout could not be changed, yet the new name is in the table: the failure is shown
        // and does not hold up the database update.
        QCOMPARE(stored(QStringLiteral("FIELDNAME"), QStringLiteral("NAME3")).toString(),
                 QStringLiteral("NAME3"));
    }

    void testUpdateOfUnstoredFieldInsertsItsRow() {
        openDocDb();
        VxDBFieldRow row;
        row.FieldName = QStringLiteral("NOTES2");
        row.DbEditTabSh = 3;
        // Without a connection the field exists in memory only, so DOCFLD has no row for it yet.
        fields().AddField(row, nullptr);
        // With no row to change, UpdateField() inserts one.
        fields().UpdateField(0, row, m_docDb->Connection().get());
        // The inserted row has -1 as its tab sheet, not the 3 set in the definition above.
        QCOMPARE(stored(QStringLiteral("DBEDITTABSH"), QStringLiteral("NOTES2")).toInt(), -1);
    }

    // ---- Saving and deleting definitions

    void testMultiSelectIsStoredInFilePath() {
        openDocDb();
        VxDBFieldRow row;
        row.FieldName = QStringLiteral("PROJECT");
        row.EditStyle = esTreeComboOnly;
        // For this style the FILEPATH column carries the MultiSelect flag, so this text is not
        // stored. AddField() leaves it as it is in memory.
        row.FilePath = QStringLiteral("kept in memory");
        row.MultiSelect = true;
        TVxDBField* added = fields().AddField(row, m_docDb->Connection().get());
        QCOMPARE(stored(QStringLiteral("FILEPATH"), QStringLiteral("PROJECT")).toString(),
                 QStringLiteral("T"));
        QCOMPARE(added->FilePath, QStringLiteral("kept in memory"));
        added->MultiSelect = false;
        QVERIFY(fields().SaveFields(*m_docDb->Connection(), true));
        QCOMPARE(stored(QStringLiteral("FILEPATH"), QStringLiteral("PROJECT")).toString(),
                 QStringLiteral("F"));
        // Unlike AddField(), SaveFields() also puts the stored flag into FilePath in memory, so
        // the earlier text is gone.
        QCOMPARE(added->FilePath, QStringLiteral("F"));
    }

    void testFailedSaveIsReportedAndRolledBack() {
        addFieldRow(QStringLiteral("NAME"), esEdit);
        openDocDb();
        VxDBFieldRow twin;
        twin.FieldName = QStringLiteral("NAME");
        twin.Caption = QStringLiteral("Zwilling");
        fields().AddField(twin, nullptr); // a second NAME: its insert fails
        vxtest::scriptedUi().answerNext(mrOk);
        // A failed save comes back as false with a single message rather than as an exception. The
        // message names the row by field name and caption.
        QVERIFY(!fields().SaveFields(*m_docDb->Connection(), true));
        const QStringList shown = vxtest::scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral(
                     "Fehler beim Speichern von \"NAME,Zwilling\" in Tabelle \"DOCFLD\".")),
                 qPrintable(shown.first()));
        // The row stored before the save is still there with its own caption.
        QCOMPARE(stored(QStringLiteral("CAPTION"), QStringLiteral("NAME")).toString(),
                 QStringLiteral("Feld NAME"));
    }

    void testDeletingAsksAboutTheLocalList_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(mrYes);
        QTest::newRow("no") << int(mrNo);
    }
    void testDeletingAsksAboutTheLocalList() {
        QFETCH(int, answer);
        addFieldRow(QStringLiteral("CATEGORY"), esComboList);
        addFieldRow(QStringLiteral("STATE"), esComboList, true);
        addLocalList(QStringLiteral("CATEGORY"), QStringLiteral("Brief"));
        WritePickListFile({QStringLiteral("offen")}, m_common + QStringLiteral("STATE.itm"));
        openDocDb();
        vxtest::scriptedUi().answerNext(TModalResult(answer));
        // The name is given in lower case and still finds CATEGORY.
        fields().DeleteField(QStringLiteral("category"), true);
        QCOMPARE(fields().Names(), QStringList{"STATE"});
        // STATE is now at position 0 with Index 1, so Index must not be used as a position in
        // Items() after a deletion.
        QCOMPARE(fields().Items(0)->Index, 1); // the others keep their Index
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{"Soll auch die Auswahlliste gelöscht werden?"});
        QVERIFY(stored(QStringLiteral("FIELDNAME"), QStringLiteral("CATEGORY")).isNull());
        // Only the answer yes removes the stored list. After no, it stays although its definition
        // is gone.
        QCOMPARE(storedList(QStringLiteral("CATEGORY")).isEmpty(), answer == mrYes);
        // A global list stays, and no question comes without a local one.
        fields().DeleteField(QStringLiteral("STATE"), true);
        QVERIFY(QFile::exists(m_common + QStringLiteral("STATE.itm")));
        // The count covers the whole test, so 1 means that deleting STATE showed no further
        // dialog.
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
    }

    // ---- Columns and captions

    void testNewDocumentColumnGetsItsDefinition() {
        openDocDb();
        // The table name is given in lower case and must be accepted.
        QVERIFY(m_docDb->AddDocumentField(QStringLiteral("document"), QStringLiteral("ORDERNO"),
                                          QStringLiteral("Bestellnummer"), ftString, 20, true,
                                          esComboList));
        // This insert and the next name the new column, so they fail if FLDTEMPL or DOCUMENT did
        // not get it.
        m_db->exec(
            QStringLiteral("INSERT INTO FLDTEMPL (TEMPLATENAME, ORDERNO) VALUES ('x', 'y')"));
        m_db->exec(QStringLiteral("INSERT INTO DOCUMENT (DOCID, ORDERNO) VALUES (5, 'y')"));
        const TVxDBField* field = fields().FindField(QStringLiteral("ORDERNO"));
        QVERIFY(field);
        QCOMPARE(field->GetCaption(), QStringLiteral("Bestellnummer"));
        // UpdateList starts switched off even for a style with a list, so record values are not
        // collected for a new field until that is changed.
        QVERIFY(field->AllowEmpty && field->Visible && !field->UpdateList);
        QCOMPARE(stored(QStringLiteral("EDITSTYLE"), QStringLiteral("ORDERNO")).toInt(),
                 int(esComboList));
        // This field needs no arguments: caption and check box style come with the call.
        QVERIFY(m_docDb->AddMailAttachIcoField());
        QCOMPARE(fields().GetFieldCaption(QStringLiteral("MAILATTACHICO")),
                 QStringLiteral("Anlage"));
        QCOMPARE(stored(QStringLiteral("EDITSTYLE"), QStringLiteral("MAILATTACHICO")).toInt(),
                 int(esCheckBox));
    }

    // A new document field is added whole or not at all: its name and caption
    // are checked against DOCFLD's columns (30 characters each in a new
    // archive) before the first column is added, and a column or definition
    // row that cannot be written takes the columns added before it along, so
    // that the field can be added again.
    void testNewDocumentFieldIsAllOrNothing_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("inTheWay"); // the table that has the field already
        QTest::addColumn<QString>("tooLong");  // the text the refusal names; empty: none
        QTest::newRow("caption of 38 characters") << "KUNDE"
                                                  << "Ansprechpartner beim Kunden (Vertrieb)"
                                                  << ""
                                                  << "Ansprechpartner beim Kunden (Vertrieb)";
        // Exactly 30 characters, but 34 bytes in UTF-8 because of its four non-ASCII letters. It
        // must be accepted, so the length has to be counted in characters.
        QTest::newRow("caption of 30 characters with umlauts") << "KUNDE"
                                                               << "Größe der Verpackung für Güter"
                                                               << ""
                                                               << "";
        QTest::newRow("name of 31 characters") << "AUFTRAGGEBER_KUNDENNUMMER_ALTER"
                                               << "Kunde"
                                               << ""
                                               << "AUFTRAGGEBER_KUNDENNUMMER_ALTER";
        // The longest name that still fits. It is in lower case and is stored in upper case.
        QTest::newRow("name of 30 characters") << "auftraggeber_kundennummer_alt2"
                                               << "Kunde"
                                               << ""
                                               << "";
        // The new columns meet no obstacle here; the definition row is what fails, so the columns
        // have to be taken back.
        QTest::newRow("definition row exists") << "KUNDE"
                                               << "Kunde"
                                               << "DOCFLD"
                                               << "";
        QTest::newRow("second column exists") << "KUNDE"
                                              << "Kunde"
                                              << "FLDTEMPL"
                                              << "";
    }
    void testNewDocumentFieldIsAllOrNothing() {
        QFETCH(QString, fieldName);
        QFETCH(QString, caption);
        QFETCH(QString, inTheWay);
        QFETCH(QString, tooLong);
        // Replaces the tables from init(), whose DOCFLD allows 40 and 80 characters and which have
        // no DOCARCH. The limits of 30 tested here come from a new archive.
        vxtest::makeNewArchive(*m_db, m_settings, m_dir.path());
        const QString upperName = fieldName.toUpper();
        if (inTheWay == u"DOCFLD")
            m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION) VALUES (?, ?)"),
                          {upperName, QStringLiteral("alt")});
        if (inTheWay == u"FLDTEMPL")
            m_db->exec(QStringLiteral("ALTER TABLE FLDTEMPL ADD %1 VARCHAR(20)").arg(upperName));
        openDocDb();
        // Counted after opening, so that the difference later comes from AddDocumentField() alone.
        const int rowsBefore = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM DOCFLD")).toInt();
        const bool refused = !inTheWay.isEmpty() || !tooLong.isEmpty();
        QString refusal;
        // A refusal arrives as an exception and not as the result false. An empty refusal text
        // therefore stands for success below.
        try {
            QVERIFY(m_docDb->AddDocumentField(QStringLiteral("DOCUMENT"), fieldName, caption,
                                              ftString, 20, true, esEdit));
        } catch (const EDatabaseError& error) {
            refusal = error.message();
        }
        // An accepted field has its column in all three tables. A refused one has it only where
        // the test put it beforehand: in FLDTEMPL for the last data row, otherwise nowhere.
        for (const QString table : {"DOCUMENT", "FLDTEMPL", "DOCARCH"})
            QVERIFY2(hasColumn(table, upperName) == (!refused || table == inTheWay),
                     qPrintable(table));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM DOCFLD")).toInt(),
                 rowsBefore + (refused ? 0 : 1));
        // When the DOCFLD row was there beforehand, the field was loaded on opening and is still
        // found although adding it was refused.
        QCOMPARE(fields().FindField(fieldName) != nullptr, !refused || inTheWay == u"DOCFLD");
        // There must be a message exactly when the field was refused.
        QVERIFY2(refusal.isEmpty() != refused, qPrintable(refusal));
        if (!tooLong.isEmpty())
            QVERIFY2(refusal.contains(u'"' + tooLong + u'"') &&
                         refusal.contains(QStringLiteral("zu lang")),
                     qPrintable(refusal));
        if (!refused) {
            QCOMPARE(stored(QStringLiteral("CAPTION"), upperName).toString(), caption);
            return;
        }
        // Nothing of the refused field is left in the way.
        if (inTheWay == u"DOCFLD")
            m_db->execute(QStringLiteral("DELETE FROM DOCFLD WHERE FIELDNAME = ?"), {upperName});
        if (inTheWay == u"FLDTEMPL")
            m_db->exec(QStringLiteral("ALTER TABLE FLDTEMPL DROP COLUMN %1").arg(upperName));
        // A name of 31 characters stays too long whatever is cleared away, so only the other cases
        // are tried again. They use the short caption "Kunde", which also cures the caption of 38
        // characters.
        if (upperName.size() <= 30) {
            QVERIFY(m_docDb->AddDocumentField(QStringLiteral("DOCUMENT"), fieldName,
                                              QStringLiteral("Kunde"), ftString, 20, true, esEdit));
            QVERIFY(hasColumn(QStringLiteral("DOCARCH"), upperName));
            QCOMPARE(stored(QStringLiteral("CAPTION"), upperName).toString(),
                     QStringLiteral("Kunde"));
        }
    }

    // A name in DOCFLD that is no plain field name never becomes the path of
    // a global list: no file is read or written for it, and it is logged.
    void testUnsafeNameGetsNoGlobalListFile_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("reachedFile"); // below m_dir, where the name would lead
        // The common folder lies directly below m_dir, so one step up from it leads to
        // m_dir/AUSSEN.itm.
        QTest::newRow("parent folder") << "../AUSSEN"
                                       << "AUSSEN.itm";
        QTest::newRow("sub-folder") << "UNTER/LISTE"
                                    << "common/UNTER/LISTE.itm";
    }
    void testUnsafeNameGetsNoGlobalListFile() {
        QFETCH(QString, fieldName);
        QFETCH(QString, reachedFile);
        const QString file = m_dir.filePath(reachedFile);
        // The folder has to exist. Otherwise reading or writing would fail for that reason alone
        // and the test would prove nothing.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // This entry would appear in PickItems if the file were read.
        WritePickListFile({QStringLiteral("geheim")}, file);
        addFieldRow(fieldName, esComboList, true);
        openDocDb();
        TVxDBField* field = fields().FindField(fieldName);
        QVERIFY(field);
        QVERIFY(field->PickItems.isEmpty());
        // The result does not matter here. What counts is that the file keeps its content and that
        // no .~itm copy appears beside it.
        field->AddItemToPickList(QStringLiteral("neu"), true);
        QCOMPARE(ReadPickListFile(file), QStringList{"geheim"});
        QVERIFY(!QFileInfo::exists(QFileInfo(file).path() + QStringLiteral("/") +
                                   QFileInfo(file).completeBaseName() + QStringLiteral(".~itm")));
        // The property gives no path either, so a caller cannot reach the file that way.
        QCOMPARE(field->GetPropertyText(QStringLiteral("pickitemsfilename"), QStringLiteral(";")),
                 QString());
        QVERIFY2(errorLog().contains(QStringLiteral("Feld \"") + fieldName + u'"'),
                 qPrintable(errorLog()));
        // AUSSEN.itm lies outside the common folder, which is the only folder that init() renews.
        QFile::remove(file);
    }

    void testPropertyTexts_data() {
        QTest::addColumn<bool>("globalList");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caption") << false << "caption"
                                 << "Gruppe";
        // The separator stands in front of an entry, the first one included, so the text begins
        // with ";".
        QTest::newRow("pick items") << false << "pickitems"
                                    << ";Brief;Fax";
        // A local list has no file; the name of the key column in ITEMLISTS is returned instead.
        QTest::newRow("local list") << false << "pickitemsfilename"
                                    << "ITMNAME";
        // The common folder is known only at run time, so the mark is replaced by m_common in the
        // comparison.
        QTest::newRow("global list") << true << "pickitemsfilename"
                                     << "<common>CATEGORY.itm";
        QTest::newRow("file path") << false << "filepath"
                                   << "x";
        // Property names are compared with letter case, and one that does not match gives an empty
        // text.
        QTest::newRow("names are exact") << false << "Caption"
                                         << "";
    }
    void testPropertyTexts() {
        QFETCH(bool, globalList);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        addFieldRow(QStringLiteral("CATEGORY"), esComboList, globalList, QStringLiteral("x"));
        // A caption can refer to a text resource. The stored reference must come back as its text
        // "Gruppe". No WHERE is needed, as the table has just one row.
        m_db->exec(QStringLiteral("UPDATE DOCFLD SET CAPTION = '{resstr:RSDFCCATEGORY}'"));
        addLocalList(QStringLiteral("CATEGORY"), QStringLiteral("Brief\r\nFax"));
        openDocDb();
        QCOMPARE(fields().Items(0)->GetPropertyText(property, QStringLiteral(";")),
                 expected.replace(QStringLiteral("<common>"), m_common));
    }

private:
    // Splits at "\r\n", the line break that saved lists carry. A missing row gives a list with one
    // empty string, not an empty list.
    QStringList textLinesOfLocal() {
        return storedList(QStringLiteral("CATEGORY")).split(QStringLiteral("\r\n"));
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
VX_TEST_MAIN(TestVxDBFields)
#include "tst_VxDBFields.moc"
