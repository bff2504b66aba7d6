/*
 * Runs the functions that store field definitions and local pick lists against a real database. A
 * single connection serves all tests; before each run the tables are dropped and ITEMLISTS is made
 * anew, while a test that needs DOCFLD builds it first with makeFieldTable, complete or with
 * columns left out. Results are checked in two ways: through the reading functions, and by plain
 * SQL on a single column, which shows what was really written. Field names may be passed in any
 * letter case and are read back in upper case.
 */
#include "archive/VxDBField.h"
#include "archive/VxDBFieldRows.h"
#include "platform/data/DbConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VxTestMain.h"

#include <algorithm>
#include <memory>

namespace {

// Each entry is a column name, one space and its type; makeFieldTable relies on the text before
// the first space being the name. The key column is not listed here because no table can do
// without it.
const QStringList kAllFieldColumns{"CAPTION VARCHAR(80)",   "VISIBLE VARCHAR(1)",
                                   "ALLOWEMPTY VARCHAR(1)", "SHOWINSEARCHMENU VARCHAR(1)",
                                   "DBEDITTABSH INT",       "EDITSTYLE INT",
                                   "UPDATELIST VARCHAR(1)", "FILEPATH VARCHAR(254)",
                                   "GLOBALLIST VARCHAR(1)", "ACCESSRIGHTS VARCHAR(254)"};

// The caption is built from the name exactly as given, so a caption read back tells which row it
// came from. Fields not set here keep the defaults of VxDBFieldRow.
VxDBFieldRow fieldRow(const QString& name, int tabSheet = 0) {
    VxDBFieldRow row;
    row.FieldName = name;
    row.Caption = QStringLiteral("Caption ") + name;
    row.Visible = true;
    row.DbEditTabSh = tabSheet;
    return row;
}

// Sorted, because the tests don't rely on the order in which the database returns rows.
QStringList namesOf(const QList<VxDBFieldRow>& rows) {
    QStringList names;
    for (const VxDBFieldRow& row : rows)
        names.append(row.FieldName);
    names.sort();
    return names;
}

} // namespace

// The stored field definitions (DOCFLD) and local pick lists (ITEMLISTS) on
// both engines, with the columns that older archives lack.
class TestVxDBFieldRows : public QObject {
    Q_OBJECT

private:
    // Opened in initTestCase and released in cleanupTestCase, so a transaction left open by one
    // test would reach into the next; the save tests check for that.
    std::shared_ptr<DbConnection> m_db;

    // DOCFLD with every column except those named in missing.
    void makeFieldTable(const QStringList& missing = {}) {
        // The primary key matters beyond lookup: it is what makes the repeated name in
        // testSaveFieldRowsFailure fail.
        QStringList columns{QStringLiteral("FIELDNAME VARCHAR(40) NOT NULL PRIMARY KEY")};
        // Whole names are compared, case included: "CAPTION VARCHAR(80)" yields "CAPTION", and a
        // lower-case name in missing would leave the column in place.
        for (const QString& column : kAllFieldColumns)
            if (!missing.contains(column.section(u' ', 0, 0)))
                columns.append(column);
        m_db->exec(QStringLiteral("CREATE TABLE DOCFLD (%1)").arg(columns.join(u',')));
    }
    // Reads one column without going through the row functions. A column name can't be bound as a
    // parameter, so it is put into the SQL text, while the field name is bound.
    QVariant stored(const QString& column, const QString& fieldName) {
        return m_db->scalar(QStringLiteral("SELECT %1 FROM DOCFLD WHERE FIELDNAME = ?").arg(column),
                            {fieldName});
    }
    // The comparison is exact, so callers pass the upper-case name. If no row matches, a default
    // row comes back and the caller's comparison has to reveal the gap.
    VxDBFieldRow readRow(const QString& fieldName) {
        const QList<VxDBFieldRow> rows = ReadFieldRows(*m_db);
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const VxDBFieldRow& row) {
            return row.FieldName == fieldName;
        });
        return found == rows.end() ? VxDBFieldRow() : *found;
    }
    int rowCount(const QString& table) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

private Q_SLOTS:
    void initTestCase() { m_db = DbConnection::open(vxtest::testDatabaseSettings()); }
    // Runs before every test and every data row, so each starts with an empty ITEMLISTS and
    // without DOCFLD.
    void init() {
        vxtest::scriptedUi().clear();
        vxtest::dropAllTables(*m_db);
        m_db->exec(QStringLiteral(
            "CREATE TABLE ITEMLISTS (ITMNAME VARCHAR(40) NOT NULL PRIMARY KEY, ITMLIST TEXT)"));
    }
    // A failed comparison here still counts against the test that has just run, so an unexpected
    // use of the scripted UI doesn't go unnoticed.
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }
    void cleanupTestCase() { m_db.reset(); }

    void testOlderTablesReadDefaultsAndTakeRows_data() {
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("all columns") << QStringList();
        // GLOBALLIST and ALLOWEMPTY are left out together, as the test looks at GLOBALLIST alone
        // to decide what to expect of both.
        QTest::newRow("without GLOBALLIST, ALLOWEMPTY")
            << QStringList{QStringLiteral("GLOBALLIST"), QStringLiteral("ALLOWEMPTY")};
        QTest::newRow("without ACCESSRIGHTS too")
            << QStringList{QStringLiteral("GLOBALLIST"), QStringLiteral("ALLOWEMPTY"),
                           QStringLiteral("ACCESSRIGHTS")};
    }
    void testOlderTablesReadDefaultsAndTakeRows() {
        QFETCH(QStringList, missing);
        makeFieldTable(missing);
        const bool hasFlags = !missing.contains(QStringLiteral("GLOBALLIST"));
        // The statement leaves out the three optional columns, so it works on each variant of the
        // table. It also mixes notations: 'name' must come back as NAME, and 'y' must count as
        // true just as 'T' does.
        m_db->exec(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                  "SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, UPDATELIST, FILEPATH) "
                                  "VALUES ('name', 'Name', 'T', 'y', 2, 1, 'F', 'Listen')"));
        // Whatever is not set here must equal the default of VxDBFieldRow, whether the column is
        // absent or holds NULL.
        VxDBFieldRow expected;
        expected.FieldName = QStringLiteral("NAME");
        expected.Caption = QStringLiteral("Name");
        expected.Visible = true;
        expected.ShowInSearchMenu = true;
        expected.DbEditTabSh = 2;
        expected.EditStyle = esComboList;
        expected.FilePath = QStringLiteral("Listen");
        QCOMPARE(ReadFieldRows(*m_db), QList<VxDBFieldRow>{expected});

        // The row says tab sheet 99 but the insert is given 3; reading back 3 proves that the
        // argument wins over the row.
        VxDBFieldRow added = fieldRow(QStringLiteral("Projekt"), 99);
        added.AllowEmpty = false;
        added.GlobalList = true;
        added.UpdateList = true;
        InsertFieldRow(*m_db, added, 3);
        VxDBFieldRow readBack = readRow(QStringLiteral("PROJEKT"));
        QCOMPARE(readBack.DbEditTabSh, 3);
        // With the column, the stored false is read back; without it the value is lost and the
        // default true appears. GlobalList works the other way round, as its default is false.
        QCOMPARE(readBack.AllowEmpty, !hasFlags);
        QCOMPARE(readBack.GlobalList, hasFlags);
        QVERIFY(readBack.UpdateList);
        if (!missing.contains(QStringLiteral("ACCESSRIGHTS"))) {
            // NULL also turns into an empty string, so the text alone would not show that the
            // insert writes an empty value; hence the separate test for NULL.
            QCOMPARE(stored(QStringLiteral("ACCESSRIGHTS"), QStringLiteral("PROJEKT")).isNull(),
                     false);
            QCOMPARE(stored(QStringLiteral("ACCESSRIGHTS"), QStringLiteral("PROJEKT")).toString(),
                     QString());
        }

        added.Caption = QStringLiteral("Projekt (geändert)");
        added.AllowEmpty = true;
        added.GlobalList = false;
        UpdateFieldRow(*m_db, QStringLiteral("projekt"), added);
        readBack = readRow(QStringLiteral("PROJEKT"));
        QCOMPARE(readBack.Caption, added.Caption);
        // The value is now 99, where the insert had stored 3.
        QCOMPARE(readBack.DbEditTabSh, added.DbEditTabSh); // an update writes the row's tab sheet
        QVERIFY(readBack.AllowEmpty);
        QVERIFY(!readBack.GlobalList);
        // The row from the plain INSERT and PROJEKT: the update found its row by "projekt" and did
        // not add a third.
        QCOMPARE(rowCount(QStringLiteral("DOCFLD")), 2);
    }

    // One flag value goes into VISIBLE, ALLOWEMPTY and FILEPATH alike, so each row shows how the
    // three columns read the same content.
    void testFlagsAndMultiSelectRead_data() {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<int>("editStyle");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("allowEmpty");
        QTest::addColumn<bool>("multiSelect");
        QTest::newRow("T, style 4") << QVariant(QStringLiteral("T")) << 4 << true << true << true;
        QTest::newRow("y, style 4") << QVariant(QStringLiteral("y")) << 4 << true << true << true;
        QTest::newRow("F, style 4")
            << QVariant(QStringLiteral("F")) << 4 << false << false << false;
        QTest::newRow("N, style 4")
            << QVariant(QStringLiteral("N")) << 4 << false << false << false;
        // Under style 3 the T in FILEPATH is an ordinary path, not a flag, so MultiSelect stays
        // false.
        QTest::newRow("T, style 3") << QVariant(QStringLiteral("T")) << 3 << true << true << false;
        // NULL falls back to a default of its own for each column: not visible, but empty values
        // allowed.
        QTest::newRow("NULL, style 4") << QVariant() << 4 << false << true << false;
    }
    void testFlagsAndMultiSelectRead() {
        QFETCH(QVariant, flag);
        QFETCH(int, editStyle);
        QFETCH(bool, visible);
        QFETCH(bool, allowEmpty);
        QFETCH(bool, multiSelect);
        makeFieldTable();
        m_db->exec(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, VISIBLE, ALLOWEMPTY, EDITSTYLE, "
                                  "FILEPATH) VALUES ('F1', ?, ?, ?, ?)"),
                   {flag, flag, editStyle, flag});
        const VxDBFieldRow row = readRow(QStringLiteral("F1"));
        QCOMPARE(row.Visible, visible);
        QCOMPARE(row.AllowEmpty, allowEmpty);
        QCOMPARE(row.MultiSelect, multiSelect);
        // FilePath receives the raw column text even under style 4, where the same text also sets
        // MultiSelect.
        QCOMPARE(row.FilePath, flag.toString());
    }

    // Style 4 keeps MultiSelect in FILEPATH; the other styles keep FilePath.
    void testMultiSelectStoredInFilePath_data() {
        QTest::addColumn<int>("editStyle");
        QTest::addColumn<bool>("multiSelect");
        QTest::addColumn<QString>("filePath");
        QTest::newRow("style 4, multiple") << 4 << true << QStringLiteral("T");
        QTest::newRow("style 4, single") << 4 << false << QStringLiteral("F");
        // MultiSelect is set but has no place to be stored under this style: the path is written
        // and the flag is lost.
        QTest::newRow("style 3") << 3 << true << QStringLiteral("Kunden");
        QTest::newRow("style 13") << 13 << false << QStringLiteral("C:\\Vorlagen\\*.doc");
    }
    void testMultiSelectStoredInFilePath() {
        QFETCH(int, editStyle);
        QFETCH(bool, multiSelect);
        QFETCH(QString, filePath);
        makeFieldTable();
        VxDBFieldRow row = fieldRow(QStringLiteral("ORT"));
        row.EditStyle = editStyle;
        row.MultiSelect = multiSelect;
        // Set for style 4 as well, where T or F must be written in its place.
        row.FilePath = QStringLiteral("Kunden");
        if (editStyle == esFileList)
            row.FilePath = filePath;
        InsertFieldRow(*m_db, row, 0);
        QCOMPARE(stored(QStringLiteral("FILEPATH"), QStringLiteral("ORT")).toString(), filePath);
        QCOMPARE(readRow(QStringLiteral("ORT")).MultiSelect,
                 editStyle == esTreeComboOnly && multiSelect);

        // Overwrites what the insert stored, so the last check can pass only if UpdateFieldRow
        // writes FILEPATH by the same rule.
        m_db->execute(QStringLiteral("UPDATE DOCFLD SET FILEPATH = 'x'"));
        UpdateFieldRow(*m_db, QStringLiteral("ORT"), row);
        QCOMPARE(stored(QStringLiteral("FILEPATH"), QStringLiteral("ORT")).toString(), filePath);
    }

    // The first name given selects the row, in any letter case, and the row passed along supplies
    // the new name and contents. NAME1 has to stay as it is.
    void testUpdateFieldRowRenames() {
        makeFieldTable();
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("NAME1")), 1);
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("NAME2")), 5);
        // The rename takes the row's tab sheet, as every update of a field does.
        UpdateFieldRow(*m_db, QStringLiteral("name2"), fieldRow(QStringLiteral("NAME3"), 7));
        QCOMPARE(namesOf(ReadFieldRows(*m_db)),
                 (QStringList{QStringLiteral("NAME1"), QStringLiteral("NAME3")}));
        QCOMPARE(readRow(QStringLiteral("NAME3")).DbEditTabSh, 7);
        QCOMPARE(readRow(QStringLiteral("NAME3")).Caption, QStringLiteral("Caption NAME3"));
    }

    // If no row has the old name, the update inserts one under the new name, in upper case.
    void testUpdateFieldRowInsertsMissingRow() {
        makeFieldTable();
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("NAME1")), 1);
        UpdateFieldRow(*m_db, QStringLiteral("NAME2"), fieldRow(QStringLiteral("name3"), 7));
        QCOMPARE(namesOf(ReadFieldRows(*m_db)),
                 (QStringList{QStringLiteral("NAME1"), QStringLiteral("NAME3")}));
        // The row asks for tab sheet 7, but an insert made by way of an update stores -1 instead.
        QCOMPARE(readRow(QStringLiteral("NAME3")).DbEditTabSh, -1);
        QCOMPARE(stored(QStringLiteral("ACCESSRIGHTS"), QStringLiteral("NAME3")).toString(),
                 QString());
    }

    void testDeleteFieldRow() {
        makeFieldTable();
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("NAME1")), 1);
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("NAME2")), 1);
        // The name matches in any letter case. Deleting NAME9, which doesn't exist, must pass
        // quietly: an exception would fail the test.
        DeleteFieldRow(*m_db, QStringLiteral("Name1"));
        DeleteFieldRow(*m_db, QStringLiteral("NAME9"));
        QCOMPARE(namesOf(ReadFieldRows(*m_db)), QStringList{QStringLiteral("NAME2")});
    }

    void testSaveFieldRowsReplacesAll_data() {
        QTest::addColumn<bool>("useTransaction");
        QTest::newRow("in a transaction") << true;
        QTest::newRow("without transaction") << false;
    }
    // ALT1 and ALT2 are not in the new list and must be gone afterwards, with or without a
    // transaction.
    void testSaveFieldRowsReplacesAll() {
        QFETCH(bool, useTransaction);
        makeFieldTable();
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("ALT1")), 0);
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("ALT2")), 0);
        QList<VxDBFieldRow> rows{fieldRow(QStringLiteral("A"), 1), fieldRow(QStringLiteral("B"), 2),
                                 fieldRow(QStringLiteral("C"), 3)};
        rows[1].EditStyle = esTreeComboOnly;
        rows[1].MultiSelect = true;
        // FILEPATH holds T for this row and is also read into FilePath, so the expected row needs
        // the same text or the comparison would fail.
        rows[1].FilePath = QStringLiteral("T");
        rows[2].AllowEmpty = false;
        SaveFieldRows(*m_db, rows, useTransaction);
        QList<VxDBFieldRow> readBack = ReadFieldRows(*m_db);
        std::sort(readBack.begin(), readBack.end(),
                  [](const auto& a, const auto& b) { return a.FieldName < b.FieldName; });
        QCOMPARE(readBack, rows);
        QVERIFY(!m_db->inTransaction());
    }

    // Two rows of one name: the second insert fails. In a transaction the
    // rows before stay; without one the rows up to the failure are stored.
    void testSaveFieldRowsFailure_data() {
        QTest::addColumn<bool>("useTransaction");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::newRow("in a transaction")
            << true << QStringList{QStringLiteral("ALT1"), QStringLiteral("ALT2")};
        // The removal of ALT1 and ALT2 isn't undone either, so after a failure the old definitions
        // are lost and the new ones incomplete.
        QTest::newRow("without transaction")
            << false << QStringList{QStringLiteral("NEU1"), QStringLiteral("NEU2")};
    }
    void testSaveFieldRowsFailure() {
        QFETCH(bool, useTransaction);
        QFETCH(QStringList, namesAfter);
        makeFieldTable();
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("ALT1")), 0);
        InsertFieldRow(*m_db, fieldRow(QStringLiteral("ALT2")), 0);
        // "neu1" becomes NEU1 when stored and so collides with the first row, although the two
        // spellings differ here.
        const QList<VxDBFieldRow> rows{fieldRow(QStringLiteral("NEU1")),
                                       fieldRow(QStringLiteral("NEU2")),
                                       fieldRow(QStringLiteral("neu1"))};
        try {
            SaveFieldRows(*m_db, rows, useTransaction);
            // QFAIL records the failure and returns, so a save that wrongly succeeds can't slip
            // past the checks in the handler.
            QFAIL("no error raised");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.kind(), EDatabaseError::DuplicateKey);
            // The message quotes the name as the caller wrote it, "neu1", not in the upper case
            // used for storing.
            const QString text = QStringLiteral(
                "Fehler beim Speichern von \"neu1,Caption neu1\" in Tabelle \"DOCFLD\".");
            QVERIFY2(error.message().startsWith(text), qPrintable(error.message()));
            // Some further text must follow the fixed sentence.
            QVERIFY(error.message().size() > text.size());
        }
        // The connection is shared, so a failed save has to end its own transaction.
        QVERIFY(!m_db->inTransaction());
        QCOMPARE(namesOf(ReadFieldRows(*m_db)), namesAfter);
    }

    void testLocalPickListRoundTrip_data() {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("umlauts") << QStringList{QStringLiteral("Äpfel"), QStringLiteral("Öl"),
                                                QStringLiteral("Straße"),
                                                QStringLiteral("Kunden\\Süd")};
        QTest::newRow("one entry") << QStringList{QStringLiteral("Ja")};
        // An empty list still makes a row: HasLocalPickList must find it, and reading gives no
        // entries instead of one empty entry.
        QTest::newRow("empty") << QStringList();
    }
    void testLocalPickListRoundTrip() {
        QFETCH(QStringList, items);
        WriteLocalPickList(*m_db, QStringLiteral("BÜRO"), items);
        // No WHERE is needed, as the table is new for each data row and holds this list alone. CR
        // LF stands between the entries and not after the last, unlike in the pick list files.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT ITMLIST FROM ITEMLISTS")).toString(),
                 items.join(QStringLiteral("\r\n")));
        QCOMPARE(ReadLocalPickList(*m_db, QStringLiteral("BÜRO")), items);
        // The name has an umlaut, so folding the case of ASCII letters alone would not find it.
        QCOMPARE(ReadLocalPickList(*m_db, QStringLiteral("büro")), items);
        QVERIFY(HasLocalPickList(*m_db, QStringLiteral("Büro")));
    }

    void testLocalPickListFoundWithoutLetterCase() {
        // Inserted by plain SQL to get a mixed-case name and a line end after the last entry,
        // which must not turn into an extra empty entry.
        m_db->exec(QStringLiteral("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES (?, ?)"),
                   {QStringLiteral("Größe"), QStringLiteral("klein\r\ngroß\r\n")});
        QCOMPARE(ReadLocalPickList(*m_db, QStringLiteral("GRÖßE")),
                 (QStringList{QStringLiteral("klein"), QStringLiteral("groß")}));
        QVERIFY(HasLocalPickList(*m_db, QStringLiteral("größe")));
        QVERIFY(!HasLocalPickList(*m_db, QStringLiteral("Farbe")));
        // A list that doesn't exist reads as empty, the same as one without entries;
        // HasLocalPickList is the way to tell them apart.
        QVERIFY(ReadLocalPickList(*m_db, QStringLiteral("Farbe")).isEmpty());

        WriteLocalPickList(*m_db, QStringLiteral("GRÖßE"), {QStringLiteral("mittel")});
        // Writing under another spelling replaces the list found; a second row would leave two
        // lists for one name.
        QCOMPARE(rowCount(QStringLiteral("ITEMLISTS")), 1);
        QCOMPARE(ReadLocalPickList(*m_db, QStringLiteral("Größe")),
                 QStringList{QStringLiteral("mittel")});

        DeleteLocalPickList(*m_db, QStringLiteral("GRÖßE"));
        QVERIFY(!HasLocalPickList(*m_db, QStringLiteral("Größe")));
    }

    void testReadAllLocalPickLists() {
        WriteLocalPickList(*m_db, QStringLiteral("Ort"),
                           {QStringLiteral("Köln"), QStringLiteral("München")});
        WriteLocalPickList(*m_db, QStringLiteral("STATUS"), {QStringLiteral("offen")});
        WriteLocalPickList(*m_db, QStringLiteral("LEER"), {});
        // Keys are in upper case, "Ort" becoming ORT, and LEER keeps its place although its list
        // has no entries. A hash compares without regard to order, so the sequence of the rows is
        // free.
        const QHash<QString, QStringList> expected{
            {QStringLiteral("ORT"), {QStringLiteral("Köln"), QStringLiteral("München")}},
            {QStringLiteral("STATUS"), {QStringLiteral("offen")}},
            {QStringLiteral("LEER"), {}}};
        QCOMPARE(ReadAllLocalPickLists(*m_db), expected);
    }
};

VX_TEST_MAIN(TestVxDBFieldRows)
#include "tst_VxDBFieldRows.moc"
