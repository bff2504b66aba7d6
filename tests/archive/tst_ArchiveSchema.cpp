/*
 * Creates archives through CreateArchive() and checks what is left in the database, on SQLite or
 * MariaDB depending on the test engine. The expected state is held in golden lists of text lines;
 * the helpers read a created archive back through separate connections or the sqlite3 client and
 * bring it into the same line format, so one list serves both engines. SchemaDocDatabase supplies
 * the statement for the document tables and can spoil it for one table to force a failure. On
 * MariaDB most cases share one test database, which init() empties beforehand; on SQLite each
 * requested name is a new file. Expected message boxes are answered in advance through the
 * scripted UI, and cleanup() checks that nothing unexpected was counted there.
 */
#include "TestDocDatabase.h"
#include "archive/ArchiveSchema.h"
#include "archive/CustomDocDatabase.h"
#include "archive/VxDBFieldRows.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The schema of a new archive without [V7] Active, as the sqlite3 client prints
// PRAGMA table_info ("cid|name|type|notnull|dflt_value|pk"), each line after
// its table's name.
const char* const kGoldenSchema[] = {
    "DBOPTION|0|OPTNAME|VARCHAR(25)|1||1",
    "DBOPTION|1|OPTVALUE|VARCHAR(254)|0||0",
    "DOCARCH|0|DOCID|INTEGER|1||1",
    "DOCARCH|1|APPLNAME|VARCHAR(100)|1||0",
    "DOCARCH|2|DOCNO|VARCHAR(20)|0||0",
    "DOCARCH|3|NAME|VARCHAR(50)|0||0",
    "DOCARCH|4|PROJECT|VARCHAR(80)|0||0",
    "DOCARCH|5|CATEGORY|VARCHAR(30)|0||0",
    "DOCARCH|6|STATE|VARCHAR(30)|0||0",
    "DOCARCH|7|USERNAME|VARCHAR(30)|0||0",
    "DOCARCH|8|MAILFROM|VARCHAR(30)|0||0",
    "DOCARCH|9|TEMPLATE|VARCHAR(254)|0||0",
    "DOCARCH|10|FILENAME|VARCHAR(254)|0||0",
    "DOCARCH|11|FAVORITE|CHAR(1)|0||0",
    "DOCARCH|12|DOCTYPE|VARCHAR(2)|0||0",
    "DOCARCH|13|ACCESSRIGHTS|VARCHAR(40)|0||0",
    "DOCARCH|14|CREATEDATE|DATETIME|0||0",
    "DOCARCH|15|EDITDATE|DATETIME|0||0",
    "DOCARCH|16|FTIUPDATE|DATETIME|0||0",
    "DOCARCH|17|LASTREMARK|VARCHAR(150)|0||0",
    "DOCARCH|18|DOCGUID|VARCHAR(38)|0||0",
    "DOCARCH|19|NOTES|TEXT|0||0",
    "DOCARCH|20|RTFTEXT|TEXT|0||0",
    "DOCBLOBS|0|DOCID|INTEGER|1||1",
    "DOCBLOBS|1|RTFTEXT|TEXT|0||0",
    "DOCFLD|0|FIELDNAME|VARCHAR(30)|1||1",
    "DOCFLD|1|CAPTION|VARCHAR(30)|0||0",
    "DOCFLD|2|VISIBLE|CHAR(1)|0||0",
    "DOCFLD|3|ALLOWEMPTY|CHAR(1)|0||0",
    "DOCFLD|4|SHOWINSEARCHMENU|CHAR(1)|0||0",
    "DOCFLD|5|DBEDITTABSH|SMALLINT|0||0",
    "DOCFLD|6|EDITSTYLE|SMALLINT|0||0",
    "DOCFLD|7|UPDATELIST|CHAR(1)|0||0",
    "DOCFLD|8|FILEPATH|VARCHAR(200)|0||0",
    "DOCFLD|9|GLOBALLIST|CHAR(1)|0||0",
    "DOCFLD|10|ACCESSRIGHTS|VARCHAR(40)|0||0",
    "DOCPRTCL|0|DOCID|INTEGER|1||0",
    "DOCPRTCL|1|CREATEDATE|DATETIME|0||0",
    "DOCPRTCL|2|USERNAME|VARCHAR(30)|0||0",
    "DOCPRTCL|3|PROTOCOL|VARCHAR(200)|0||0",
    "DOCUMENT|0|DOCID|INTEGER|1||1",
    "DOCUMENT|1|APPLNAME|VARCHAR(100)|1||0",
    "DOCUMENT|2|DOCNO|VARCHAR(20)|0||0",
    "DOCUMENT|3|NAME|VARCHAR(50)|0||0",
    "DOCUMENT|4|PROJECT|VARCHAR(80)|0||0",
    "DOCUMENT|5|CATEGORY|VARCHAR(30)|0||0",
    "DOCUMENT|6|STATE|VARCHAR(30)|0||0",
    "DOCUMENT|7|USERNAME|VARCHAR(30)|0||0",
    "DOCUMENT|8|MAILFROM|VARCHAR(30)|0||0",
    "DOCUMENT|9|TEMPLATE|VARCHAR(254)|0||0",
    "DOCUMENT|10|FILENAME|VARCHAR(254)|0||0",
    "DOCUMENT|11|FAVORITE|CHAR(1)|0||0",
    "DOCUMENT|12|DOCTYPE|VARCHAR(2)|0||0",
    "DOCUMENT|13|ACCESSRIGHTS|VARCHAR(40)|0||0",
    "DOCUMENT|14|CREATEDATE|DATETIME|0||0",
    "DOCUMENT|15|EDITDATE|DATETIME|0||0",
    "DOCUMENT|16|FTIUPDATE|DATETIME|0||0",
    "DOCUMENT|17|LASTREMARK|VARCHAR(150)|0||0",
    "DOCUMENT|18|DOCGUID|VARCHAR(38)|0||0",
    "DOCUMENT|19|NOTES|TEXT|0||0",
    "DOCUMENT|20|RTFTEXT|TEXT|0||0",
    "DOCVERS|0|DOCID|INTEGER|1||0",
    "DOCVERS|1|DOCVERS|SMALLINT|1||0",
    "DOCVERS|2|NAME|VARCHAR(80)|0||0",
    "DOCVERS|3|FILENAME|VARCHAR(254)|0||0",
    "DOCVERS|4|CREATEDATE|DATETIME|0||0",
    "DOCVERS|5|USERNAME|VARCHAR(30)|0||0",
    "FLDTEMPL|0|TEMPLATENAME|VARCHAR(50)|1||1",
    "FLDTEMPL|1|DOCID|INTEGER|0||0",
    "FLDTEMPL|2|APPLNAME|VARCHAR(100)|0||0",
    "FLDTEMPL|3|DOCNO|VARCHAR(20)|0||0",
    "FLDTEMPL|4|NAME|VARCHAR(50)|0||0",
    "FLDTEMPL|5|PROJECT|VARCHAR(80)|0||0",
    "FLDTEMPL|6|CATEGORY|VARCHAR(30)|0||0",
    "FLDTEMPL|7|STATE|VARCHAR(30)|0||0",
    "FLDTEMPL|8|USERNAME|VARCHAR(30)|0||0",
    "FLDTEMPL|9|MAILFROM|VARCHAR(30)|0||0",
    "FLDTEMPL|10|TEMPLATE|VARCHAR(254)|0||0",
    "FLDTEMPL|11|FILENAME|VARCHAR(254)|0||0",
    "FLDTEMPL|12|FAVORITE|CHAR(1)|0||0",
    "FLDTEMPL|13|DOCTYPE|VARCHAR(2)|0||0",
    "FLDTEMPL|14|ACCESSRIGHTS|VARCHAR(40)|0||0",
    "FLDTEMPL|15|CREATEDATE|DATETIME|0||0",
    "FLDTEMPL|16|EDITDATE|DATETIME|0||0",
    "FLDTEMPL|17|FTIUPDATE|DATETIME|0||0",
    "FLDTEMPL|18|LASTREMARK|VARCHAR(150)|0||0",
    "FLDTEMPL|19|DOCGUID|VARCHAR(38)|0||0",
    "FLDTEMPL|20|NOTES|TEXT|0||0",
    "FLDTEMPL|21|RTFTEXT|TEXT|0||0",
    "FTIWID|0|WORDID|INTEGER|1||1",
    "FTIWID|1|DOCID|INTEGER|1||2",
    "FTIWORD|0|WORD|VARCHAR(30)|1||1",
    "FTIWORD|1|WORDID|INTEGER|1||0",
    "IDENTNO|0|IDNAME|VARCHAR(50)|1||1",
    "IDENTNO|1|NEXTID|INTEGER|1||0",
    "INDEXER|0|DOCID|INTEGER|1||0",
    "INDEXER|1|OPERATION|INTEGER|0||0",
    "INDEXER|2|POSTDATE|DATETIME|0||0",
    "INDEXER|3|ERRORCOUNT|INTEGER|0||0",
    "INDEXER|4|FILENAME|VARCHAR(254)|0||0",
    "ITEMLISTS|0|ITMNAME|VARCHAR(30)|1||1",
    "ITEMLISTS|1|ITMLIST|TEXT|0||0",
    "LAYOUT|0|PARENT|VARCHAR(40)|1||1",
    "LAYOUT|1|POSTOP|INTEGER|1||2",
    "LAYOUT|2|POSLEFT|INTEGER|1||3",
    "LAYOUT|3|NAME|VARCHAR(40)|1||4",
    "LAYOUT|4|TYPENAME|VARCHAR(30)|0||0",
    "LAYOUT|5|TYPENO|SMALLINT|0||0",
    "LAYOUT|6|WIDTH|INTEGER|0||0",
    "LAYOUT|7|HEIGHT|INTEGER|0||0",
    "LAYOUT|8|CAPTION|VARCHAR(40)|0||0",
    "LAYOUT|9|TABLENAME|VARCHAR(20)|0||0",
    "LAYOUT|10|FIELDNAME|VARCHAR(20)|0||0",
    "LAYOUT|11|LOOKUPTABLE|VARCHAR(20)|0||0",
    "LAYOUT|12|LOOKUPFIELD|VARCHAR(20)|0||0",
    "LAYOUT|13|TRANSPARENT|CHAR(1)|0||0",
    "TODO|0|DOCID|INTEGER|1||1",
    "TODO|1|ADDRID|INTEGER|0||0",
    "TODO|2|TODOID|INTEGER|1||2",
    "TODO|3|PROJECT|VARCHAR(80)|0||0",
    "TODO|4|TODONAME|VARCHAR(80)|0||0",
    "TODO|5|TODODATE|DATETIME|0||0",
    "TODO|6|HINTPOPUP|CHAR(1)|0||0",
    "TODO|7|HINTDATE|DATETIME|0||0",
    "TODO|8|PERIOD|VARCHAR(20)|0||0",
    "TODO|9|TODOTYPE|VARCHAR(20)|0||0",
    "TODO|10|USERNAME|VARCHAR(30)|0||0",
    "TODO|11|CREATORNAME|VARCHAR(30)|0||0",
    "TODO|12|PRIVAT|CHAR(1)|0||0",
    "TODO|13|PRIORITY|VARCHAR(20)|0||0",
    "TODO|14|TODOGUID|VARCHAR(38)|0||0",
    "TODO|15|NOTES|TEXT|0||0",
};

// The indexes besides the keys: name|table|column.
const char* const kGoldenIndexes[] = {
    "DOCARCH_DOCGUID|DOCARCH|DOCGUID",     "DOCARCH_FILENAME|DOCARCH|FILENAME",
    "DOCPRTCL_DOCID|DOCPRTCL|DOCID",       "DOCUMENT_DOCGUID|DOCUMENT|DOCGUID",
    "DOCUMENT_FILENAME|DOCUMENT|FILENAME", "DOCVERS_DOCID|DOCVERS|DOCID",
    "FTIWID_DOCID|FTIWID|DOCID",           "TODO_USERNAME|TODO|USERNAME",
};

// The default field rows of an archive without [V7] Active, sorted by name:
// FIELDNAME|CAPTION|VISIBLE|ALLOWEMPTY|SHOWINSEARCHMENU|DBEDITTABSH|EDITSTYLE|
// UPDATELIST|FILEPATH|GLOBALLIST|ACCESSRIGHTS.
const char* const kGoldenFields[] = {
    "ACCESSRIGHTS|Zugriffsrechte|T|T|F|-1|2|F||F|",
    "APPLNAME|{resstr:rsdfcApplName}|T|F|F|-1|2|F||T|",
    "CATEGORY|{resstr:rsdfcCategory}|T|T|F|-1|1|T||F|",
    "CREATEDATE|{resstr:rsdfcCreateDate}|T|T|F|-1|10|F||F|",
    "DOCGUID|GUID|F|T|F|-1|0|F||F|",
    "DOCID|{resstr:rsdfcDocID}|T|T|T|-1|0|F||F|",
    "DOCNO|{resstr:rsdfcNumber}|T|T|T|-1|0|F||F|",
    "DOCTYPE|Typ|F|T|F|-1|0|F||F|",
    "EDITDATE|{resstr:rsdfcEditDate}|T|T|F|-1|10|F||F|",
    "FAVORITE|{resstr:rsdfcFavorite}|T|T|F|-1|5|F||F|",
    "FILENAME|{resstr:rsdfcFileName}|T|T|T|-1|0|F||F|",
    "FTIUPDATE|{resstr:rsdfcFtiUpdate}|F|T|F|-1|8|F||F|",
    "LASTREMARK|{resstr:rsdfcLastRemark}|T|T|F|-1|0|F||F|",
    "MAILFROM|{resstr:rsdfcMailFrom}|T|T|T|-1|0|F||F|",
    "NAME|{resstr:rsdfcName}|T|F|T|-1|0|F||F|",
    "NOTES|{resstr:rsdfcNotes}|T|T|F|-1|6|F||F|",
    "PROJECT|{resstr:rsdfcProject}|T|T|T|-1|3|T||F|",
    "RTFTEXT|{resstr:rsdfcRtfText}|T|T|F|-1|7|F||F|",
    "STATE|{resstr:rsdfcState}|T|T|F|-1|1|T||F|",
    "TEMPLATE|{resstr:rsdfcTemplate}|T|T|F|-1|1|F||F|",
    "USERNAME|{resstr:rsdfcUserName}|T|T|F|-1|5|F||F|",
};

// Takes a half-open range, so std::begin and std::end of the golden arrays fit directly. The
// result is a QStringList because the helpers return that type and QCOMPARE then compares content
// and order together.
QStringList golden(const char* const* first, const char* const* last) {
    QStringList lines;
    for (auto line = first; line != last; ++line)
        lines.append(QString::fromUtf8(*line));
    return lines;
}

// An archive as the archive component makes it: the built-in statement of the
// document tables; failTable gets a broken one.
class SchemaDocDatabase : public vxtest::TestDocDatabase {
public:
    // Compared exactly and with case, so it has to be spelled like the table name passed in, for
    // example DOCARCH. While it is empty, the statements of the named tables stay intact.
    QString failTable;
    void GetCreateDocTableSQL(QStringList& SQL, const QString& TableName) override {
        // The full statement is built first and then loses its last entry, so the table fails when
        // its statement is executed and not earlier. The tables handled before it are really
        // created, which the failure cases rely on.
        SQL = DocumentTableSql(TableName, DBDriver());
        if (TableName == failTable)
            SQL.removeLast();
    }
};

} // namespace

// The tables of a new archive and its creation, on both engines: the golden
// schema (the sqlite3 client reads the SQLite file), the default rows, template
// copies, the script for the document tables and failures.
class TestArchiveSchema : public QObject {
    Q_OBJECT

private:
    // Holds the SQLite files, the connection files and the common folder of the whole run;
    // QTemporaryDir deletes it with the test object.
    QTemporaryDir m_dir;
    // Filled by useFreshCommonFolder() in init(). The script case appends the script's name to it
    // directly, without adding a separator.
    QString m_common;
    // Replaced in init() before each case and each data row, so a case may change a setting such
    // as V7Active without affecting the next one.
    std::shared_ptr<TConfiguration> m_config;
    ConnectionSettings m_server; // MariaDB: the test database
    // Counts up over the whole run and is not reset between cases, since the files of earlier
    // cases stay in m_dir and a repeated name would find an old archive.
    int m_files = 0;
    QStringList m_serverDatabases; // made by a case, dropped in cleanup()

    // The engine applies to the whole run, so a case covers both engines only when the program is
    // run once for each.
    static bool onMariaDb() { return vxtest::testEngine() == DbEngine::MariaDB; }

    // The name of a new archive: a new SQLite file, or a connection file naming
    // the test database (emptied) or a new server database.
    QString newArchiveName(bool separateServerDatabase = false) {
        // Incremented before use, so the first SQLite archive is archiv1.vxp. On SQLite the
        // parameter makes no difference, because a new name already means a separate database.
        ++m_files;
        if (!onMariaDb())
            return m_dir.filePath(QStringLiteral("archiv%1.vxp").arg(m_files));
        // Works on a copy: m_server must keep naming the test database for init() and for later
        // archives. Without a separate database, two archives made in one case have different
        // connection files but share the same tables.
        ConnectionSettings settings = m_server;
        if (separateServerDatabase) {
            // The process id keeps parallel test runs on one server apart, the counter keeps
            // archives of one run apart: process 4711 and the third archive give vxschema_4711_3.
            settings.database = QStringLiteral("vxschema_%1_%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(m_files);
            // Noted before anything creates the database, so cleanup() also removes it when the
            // case fails halfway. If it was not created at all, DROP DATABASE IF EXISTS passes
            // over it.
            m_serverDatabases.append(settings.database);
        }
        // On MariaDB the archive's name is the path of this connection file and not the name of a
        // database; connect() reads the file to get back to the server.
        return vxtest::writeConnectionFile(settings, m_dir.path(),
                                           QStringLiteral("archiv%1").arg(m_files));
    }
    // A connection of our own to the archive.
    std::shared_ptr<DbConnection> connect(const TCustomVxDatabase& archive) {
        // A connection apart from the archive's own sees only what was committed, so the checks
        // don't depend on the state of the component under test.
        if (!onMariaDb())
            return DbConnection::open(ConnectionSettings::forFile(archive.DatabaseName()));
        // Follows the path from the connection file to the settings. The function has to return a
        // connection, so the QVERIFY macros, which leave with a plain return, can't be used here;
        // qFatal ends the program instead.
        ConnectionFileSettings file;
        if (!ReadConnectionFile(archive.DatabaseName(), file))
            qFatal("cannot read %s", qPrintable(archive.DatabaseName()));
        return DbConnection::open(
            ConnectionSettingsOfFile(archive.DatabaseName(), file.connectionString));
    }
    // A failed QVERIFY leaves only this helper: the case is marked as failed, but its remaining
    // lines still run. The second check holds CreateArchive() to closing the connection it opened,
    // which lets the cases read the database through connections of their own.
    void createArchive(SchemaDocDatabase& archive, TCustomDocDatabase* Template = nullptr) {
        QVERIFY(CreateArchive(archive, Template));
        QVERIFY(!archive.IsConnected());
    }

    // "TABLE|cid|name|type|notnull|dflt|pk" of every table, sorted by table.
    QStringList schemaOf(const TCustomVxDatabase& archive) {
        const auto db = connect(archive);
        // Sorted because the golden list is ordered by table name, while the order in which a
        // database lists its tables is not part of the schema. The columns within a table keep
        // their declared order, which is compared.
        QStringList tables = db->tableNames();
        tables.sort();
        QStringList lines;
        for (const QString& table : tables) {
            if (!onMariaDb()) {
                // The sqlite3 client reads the file independently of the program's own database
                // layer, and its default output already separates columns with the bar used in the
                // golden lines.
                const QString info = vxtest::runTool(
                    QStringLiteral("sqlite3"),
                    {archive.DatabaseName(), QStringLiteral("PRAGMA table_info(%1)").arg(table)});
                // Empty parts are kept, so a blank line in the client's output would turn into an
                // entry such as "DOCUMENT|" and fail the comparison.
                for (const QString& line : info.split(QLatin1Char('\n')))
                    lines.append(table + QLatin1Char('|') + line);
                continue;
            }
            // The server's columns in the same form; its types under SQLite's names.
            QSqlQuery query = db->exec(
                QStringLiteral(
                    "SELECT c.ORDINAL_POSITION - 1, c.COLUMN_NAME, UPPER(c.DATA_TYPE), "
                    "c.CHARACTER_MAXIMUM_LENGTH, c.IS_NULLABLE = 'NO', "
                    "COALESCE(k.ORDINAL_POSITION, "
                    "0) FROM information_schema.COLUMNS c LEFT JOIN "
                    "information_schema.KEY_COLUMN_USAGE k ON k.TABLE_SCHEMA = c.TABLE_SCHEMA AND "
                    "k.TABLE_NAME = c.TABLE_NAME AND k.COLUMN_NAME = c.COLUMN_NAME AND "
                    "k.CONSTRAINT_NAME = 'PRIMARY' WHERE c.TABLE_SCHEMA = DATABASE() AND "
                    "c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION"),
                {table});
            // The server counts columns from 1 and table_info from 0, hence the subtraction in the
            // query. The key position counts from 1 on both, and the outer join with COALESCE
            // gives 0 for a column outside the primary key; LAYOUT.NAME, the fourth key column,
            // gives 4.
            while (query.next()) {
                // DATA_TYPE carries no length, so it is added from the maximum length: VARCHAR
                // with 254 becomes VARCHAR(254). LONGTEXT has to be handled before that branch
                // because it reports a length too. A plain TEXT column would come out as
                // TEXT(65535) and fail, so memos must be LONGTEXT here. DATETIME and SMALLINT have
                // a null length and stay as they are.
                QString type = query.value(2).toString();
                if (type == QLatin1String("INT"))
                    type = QStringLiteral("INTEGER");
                else if (type == QLatin1String("LONGTEXT"))
                    type = QStringLiteral("TEXT");
                else if (!query.value(3).isNull())
                    type += QStringLiteral("(%1)").arg(query.value(3).toInt());
                // The empty place between the two bars is the default value. It is written empty
                // without asking the server, so a default declared on MariaDB would not show up in
                // this comparison.
                lines.append(QStringLiteral("%1|%2|%3|%4|%5||%6")
                                 .arg(table, query.value(0).toString(), query.value(1).toString(),
                                      type, query.value(4).toString(), query.value(5).toString()));
            }
        }
        return lines;
    }
    // "name|table|column" of every index that is not a key, sorted.
    QStringList indexesOf(const TCustomVxDatabase& archive) {
        QStringList lines;
        if (!onMariaDb()) {
            lines = vxtest::runTool(QStringLiteral("sqlite3"),
                                    {archive.DatabaseName(),
                                     QStringLiteral("SELECT m.name, m.tbl_name, i.name FROM "
                                                    "sqlite_master m, pragma_index_info(m.name) i "
                                                    "WHERE m.type = 'index' AND m.sql IS NOT NULL "
                                                    "ORDER BY m.name")})
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return lines;
        }
        const auto db = connect(archive);
        // STATISTICS also has a row per indexed column. The primary key is excluded by its fixed
        // name PRIMARY, and other unique indexes by NON_UNIQUE = 1.
        QSqlQuery query = db->exec(QStringLiteral(
            "SELECT INDEX_NAME, TABLE_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
            "TABLE_SCHEMA = DATABASE() AND INDEX_NAME <> 'PRIMARY' AND NON_UNIQUE = 1 "
            "ORDER BY INDEX_NAME"));
        while (query.next())
            lines.append(QStringLiteral("%1|%2|%3")
                             .arg(query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString()));
        return lines;
    }
    // Keeps the order in which tableFields() delivers the columns; the case for CONTACTLINK
    // compares positions in this list.
    QStringList columnsOf(const TCustomVxDatabase& archive, const QString& table) {
        QStringList names;
        for (const FieldDef& field : connect(archive)->tableFields(table))
            names.append(field.name);
        return names;
    }
    // The rows are read with SELECT *, so their values follow the column order of DOCFLD in the
    // golden schema. Changing that order means changing kGoldenFields too.
    QStringList fieldRowsOf(const TCustomVxDatabase& archive) {
        QStringList rows;
        const auto db = connect(archive);
        QSqlQuery query = db->exec(QStringLiteral("SELECT * FROM DOCFLD"));
        while (query.next()) {
            QStringList values;
            // DOCFLD has 11 columns, 0 to 10 in the golden schema; a column added to the table
            // needs a higher limit here. Null and an empty text both become an empty string, so
            // the golden rows don't tell them apart.
            for (int i = 0; i < 11; ++i)
                values.append(query.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        // The query has no ORDER BY, so the rows are sorted here; FIELDNAME stands first in the
        // line and therefore decides the order.
        rows.sort();
        return rows;
    }
    QStringList tableNames(const TCustomVxDatabase& archive) {
        QStringList tables = connect(archive)->tableNames();
        // Upper case makes lists comparable whatever case the database returns, since a table may
        // be created as "document" and a MariaDB server may store names in lower case. It comes
        // before the sort because case affects the sort order.
        for (QString& table : tables)
            table = table.toUpper();
        tables.sort();
        return tables;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (onMariaDb()) {
            // Read once for the run. The flag set below travels with each copy of m_server, such
            // as those in newArchiveName() and cleanup().
            m_server = vxtest::mariaDbSettings();
            m_server.createIfMissing = false;
        }
    }
    // Qt Test calls this before each case and each data row. Clearing the scripted UI removes
    // answers and texts left by the previous one, which would otherwise distort the counts of
    // shown boxes.
    void init() {
        vxtest::scriptedUi().clear();
        m_config = vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        // The cases on MariaDB share this database, and CreateArchive() refuses one that holds
        // part of an archive, so leftovers of a failed case would break the following ones. SQLite
        // needs no such step because each name is a new file.
        if (onMariaDb())
            vxtest::dropAllTables(*DbConnection::open(m_server));
    }
    // Runs after failed cases as well, so the server databases are removed in that case too.
    void cleanup() {
        if (!m_serverDatabases.isEmpty()) {
            ConnectionSettings settings = m_server;
            // Connects to the server without selecting a database, since the databases named in
            // the list are the ones being dropped and may not exist.
            settings.database.clear();
            const auto admin = DbConnection::open(settings);
            for (const QString& name : std::as_const(m_serverDatabases))
                admin->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
            // Without this the next cleanup() would connect and try to drop the same databases
            // again.
            m_serverDatabases.clear();
        }
        // Stands last because a failing QCOMPARE returns at once and would skip the dropping of
        // the databases.
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }

    // ---- The schema

    void testNewArchiveHasTheGoldenSchema() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        // List comparison covers order as well as content, so an added, missing or moved column
        // fails, as does a changed type, NOT NULL or key position. A wanted change of the schema
        // has to be entered in the golden lists.
        QCOMPARE(schemaOf(archive), golden(std::begin(kGoldenSchema), std::end(kGoldenSchema)));
        QCOMPARE(indexesOf(archive), golden(std::begin(kGoldenIndexes), std::end(kGoldenIndexes)));
        QCOMPARE(fieldRowsOf(archive), golden(std::begin(kGoldenFields), std::end(kGoldenFields)));
        const auto db = connect(archive);
        // Only the number of option rows is checked, not their names or values.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM DBOPTION")).toInt(), 5);
        if (!onMariaDb())
            return;
        // Every table in utf8mb4 on InnoDB, whatever the database's defaults.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                           "TABLE_SCHEMA = DATABASE() AND (ENGINE <> 'InnoDB' OR "
                                           "TABLE_COLLATION <> ?)"),
                            {QLatin1String(SqlDialect::kMariaDbCollation)})
                     .toInt(),
                 0);
    }

    // On SQLite the full-text index keeps its rows in key order without a row
    // id; every other table keeps its row id.
    void testFullTextTablesAreKeyOrdered() {
        if (onMariaDb())
            QSKIP("InnoDB keeps every table in key order; the keys are in the golden schema");
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        const auto db = connect(archive);
        // The wr column is 1 for a table declared WITHOUT ROWID. In LIKE an underscore matches any
        // character, so it is escaped with "!" to leave out just the names beginning with
        // "sqlite_", which are SQLite's own tables.
        QSqlQuery query = db->exec(QStringLiteral(
            "SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
            "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"));
        QStringList withoutRowId;
        int tables = 0;
        while (query.next()) {
            ++tables;
            if (query.value(1).toInt() != 0)
                withoutRowId.append(query.value(0).toString());
        }
        // The number of tables in kGoldenSchema. It also guards the next check: with an empty
        // result the list alone would not show that tables are missing.
        QCOMPARE(tables, 15);
        QCOMPARE(withoutRowId, (QStringList{QStringLiteral("FTIWID"), QStringLiteral("FTIWORD")}));
    }

    // Every column name serves unquoted in a statement (TODO.PERIOD among them,
    // which MariaDB knows from its system-versioning syntax).
    void testEveryColumnNameServesUnquoted() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        const auto db = connect(archive);
        // The name is put in the select list, the condition and the ORDER BY, as a word may be
        // accepted in one place and reserved in another. The two-argument arg() fills all three %1
        // in one pass. The loop has no check of its own and relies on exec() to report a refused
        // statement.
        for (const QString& table : db->tableNames())
            for (const FieldDef& field : db->tableFields(table))
                db->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NULL ORDER BY %1")
                             .arg(field.name, table));
        db->exec(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, PERIOD, USERNAME) VALUES "
                                "(0, 1, 'monatlich', 'anna')"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT PERIOD FROM TODO WHERE USERNAME = 'anna'"))
                     .toString(),
                 QStringLiteral("monatlich"));
    }

    // Memos hold long texts and text columns refuse what does not fit, with the
    // field named, on both engines.
    void testColumnsHoldWhatTheyDeclare() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        VxDataSet documents(connect(archive));
        documents.SetTableName(QStringLiteral("DOCUMENT"));
        documents.Open();
        documents.Append();
        // DOCID and APPLNAME are the NOT NULL columns of DOCUMENT. Both are filled so that Post()
        // can only stumble over the length of NAME.
        documents.FieldByName(QStringLiteral("DOCID")).SetAsInteger(1);
        documents.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        // In UTF-8 "ü" takes two bytes, so 100000 characters are 200000 bytes. That is more than
        // the 65535 bytes of a plain TEXT column on MariaDB, so the case passes there only with a
        // larger memo type.
        const QString longNote(100000, QChar(u'ü'));
        documents.FieldByName(QStringLiteral("NOTES")).SetAsString(longNote);
        // NAME is VARCHAR(50), so 51 characters are one too many. SQLite itself does not enforce
        // the declared length, so the refusal there has to come from the program's own code.
        documents.FieldByName(QStringLiteral("NAME")).SetAsString(QString(51, QLatin1Char('x')));
        try {
            documents.Post();
            QFAIL("a name of 51 characters was stored");
        } catch (const EDatabaseError& error) {
            // Only the beginning is compared; it has to name the field, the rest of the message is
            // left open.
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Der Wert für das Feld \"NAME\" ist zu lang")),
                     qPrintable(error.message()));
        }
        // The record is still being appended after the refused Post(), with its other values in
        // place, so correcting NAME is enough. The long note read back below confirms that it
        // survived the failed attempt.
        documents.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Größe "));
        documents.Post();
        // A new connection reads what was really stored. The queries need no condition because the
        // refused Post() must not have left a row, so the table holds just this one.
        const auto db = connect(archive);
        QCOMPARE(db->scalar(QStringLiteral("SELECT NOTES FROM DOCUMENT")).toString(), longNote);
        // VARCHAR keeps trailing blanks.
        QCOMPARE(db->scalar(QStringLiteral("SELECT NAME FROM DOCUMENT")).toString(),
                 QStringLiteral("Größe "));
    }

    void testContactLinkFollowsV7Active_data() {
        QTest::addColumn<bool>("active");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // Checks one setting in three places: the columns of the document tables, their position and
    // the default field rows.
    void testContactLinkFollowsV7Active() {
        QFETCH(bool, active);
        // Must be set before createArchive(), because the tables and field rows are made according
        // to it there.
        m_config->V7Active = active;
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        // These three tables share the document columns, so the optional column has to appear in
        // all of them or in none.
        for (const QString table : {"DOCUMENT", "DOCARCH", "FLDTEMPL"}) {
            const QStringList columns = columnsOf(archive, table);
            QCOMPARE(columns.contains(QStringLiteral("CONTACTLINK")), active);
            // In the golden schema NOTES is column 19 of DOCUMENT; with the setting on,
            // CONTACTLINK takes a place directly before it. The check is relative, so it also fits
            // FLDTEMPL, where TEMPLATENAME shifts the columns by one.
            if (active) // before the memos
                QCOMPARE(columns.indexOf(QStringLiteral("CONTACTLINK")),
                         columns.indexOf(QStringLiteral("NOTES")) - 1);
        }
        const QStringList rows = fieldRowsOf(archive);
        // The 21 rows of kGoldenFields, and one more for CONTACTLINK when the setting is on. The
        // count also catches an extra row of another name.
        QCOMPARE(rows.size(), active ? 22 : 21);
        QCOMPARE(rows.contains(QStringLiteral("CONTACTLINK|Kontakt|F|T|F|-1|0|F||F|")), active);
    }

    // A new archive has a single counter, DOCID, starting at 1. The second next() is what proves
    // that no further counter was written.
    void testIdentNoHoldsTheDocumentCounter() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        const auto db = connect(archive);
        QSqlQuery query = db->exec(QStringLiteral("SELECT IDNAME, NEXTID FROM IDENTNO"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("DOCID"));
        QCOMPARE(query.value(1).toInt(), 1);
        QVERIFY(!query.next());
    }

    // The base document database writes the fields of every document table,
    // the archive adds those of its own columns.
    void testDefaultFieldsOfTheDocumentDatabase() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        // The SQLite file has to be made before Connect(), while on MariaDB the test database
        // exists already. Table and rows are then written step by step, without CreateArchive().
        if (!onMariaDb())
            archive.CreateDatabase();
        archive.Connect();
        CreateDocFldTable(archive);
        InsertDefaultDocFields(archive, false);
        archive.CloseConnection();
        QStringList expected = golden(std::begin(kGoldenFields), std::end(kGoldenFields));
        // Takes out the three rows that the archive adds, leaving 18 of 21. The bar in each prefix
        // ends the field name, so a longer name beginning the same way would not be removed.
        expected.removeIf([](const QString& row) {
            return row.startsWith(QLatin1String("DOCTYPE|")) ||
                   row.startsWith(QLatin1String("ACCESSRIGHTS|")) ||
                   row.startsWith(QLatin1String("DOCGUID|"));
        });
        QCOMPARE(fieldRowsOf(archive), expected);
    }

    // ---- Creation

    void testTemplateCopyKeepsUserFields() {
        SchemaDocDatabase source;
        source.SetDatabaseName(newArchiveName());
        createArchive(source);
        source.Open();
        // Goes through the component, so the user field gets a column and also a row in DOCFLD.
        // LANGTEXT below is added by plain SQL and gets only the column, which is why 22 field
        // rows are expected later and not 23.
        QVERIFY(source.AddDocumentField(QStringLiteral("DOCUMENT"), QStringLiteral("KUNDE"),
                                        QStringLiteral("Kunde"), ftString, 20, true, 0));
        // A column wider than the new archive's text columns.
        connect(source)->exec(QStringLiteral("ALTER TABLE DOCUMENT ADD LANGTEXT VARCHAR(300)"));
        // The column was added through another connection; reopening lets the source take in the
        // changed table before it serves as a template.
        source.Close();
        source.Open();
        // Read before the copy, so the later comparison is with the template's rows as they were
        // when the creation began.
        const QList<VxDBFieldRow> sourceFields = ReadFieldRows(*source.Connection());

        SchemaDocDatabase archive;
        // On MariaDB the new archive needs a database of its own, as the shared one already holds
        // the source's tables.
        archive.SetDatabaseName(newArchiveName(true));
        createArchive(archive, &source);
        // The template was open before the creation and has to stay open; only the new archive is
        // disconnected.
        QVERIFY(source.QueryDoc()->Active());

        QStringList expected = golden(std::begin(kGoldenSchema), std::end(kGoldenSchema));
        QStringList schema = schemaOf(archive);
        for (const QString table : {"DOCUMENT", "DOCARCH", "FLDTEMPL"}) {
            // The index of the last golden column: FLDTEMPL has TEMPLATENAME in front and ends at
            // 21, the other two end at 20. In DOCUMENT the user columns are therefore expected as
            // "DOCUMENT|21|KUNDE|VARCHAR(20)|0||0" and "DOCUMENT|22|LANGTEXT|VARCHAR(254)|0||0",
            // the declared 300 being cut to 254.
            const int last = table == QLatin1String("FLDTEMPL") ? 21 : 20;
            const QString prefix = table + QLatin1Char('|');
            const qsizetype at = schema.indexOf(prefix + QString::number(last + 1) +
                                                QStringLiteral("|KUNDE|VARCHAR(20)|0||0"));
            QVERIFY2(at >= 0, qPrintable(table));
            QCOMPARE(schema.at(at + 1), prefix + QString::number(last + 2) +
                                            QStringLiteral("|LANGTEXT|VARCHAR(254)|0||0"));
            // Both lines stand at the end of their table, so removing them leaves the numbering of
            // the others intact and the rest can be compared with the unchanged golden list.
            schema.remove(at, 2);
        }
        // The template's own columns come out as a new archive's.
        QCOMPARE(schema, expected);
        QCOMPARE(sourceFields.size(), 22); // the 21 defaults and KUNDE
        // Compares whole rows in the order ReadFieldRows() delivers them, so KUNDE has to arrive
        // with the same settings as in the template.
        QCOMPARE(ReadFieldRows(*connect(archive)), sourceFields);
        QCOMPARE(indexesOf(archive), golden(std::begin(kGoldenIndexes), std::end(kGoldenIndexes)));
    }

    void testTemplateMustNotBeTheArchiveItself() {
        SchemaDocDatabase source;
        source.SetDatabaseName(newArchiveName());
        createArchive(source);
        SchemaDocDatabase archive;
        // A second component with the same name: the check has to compare database names, since
        // the two objects differ.
        archive.SetDatabaseName(source.DatabaseName());
        try {
            CreateArchive(archive, &source);
            QFAIL("the archive was created over itself");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Datenbank %1 versucht sich selbst zu überschreiben.")
                         .arg(source.DatabaseName()));
        }
    }

    void testWithoutNameNothingIsCreated() {
        SchemaDocDatabase archive;
        // No name was set, and that is answered with false, not with an exception as in the
        // refusals of the neighbouring cases.
        QVERIFY(!CreateArchive(archive, nullptr));
    }

    // A database that holds a whole archive already gets nothing new.
    void testExistingArchiveMeansNoTables() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        createArchive(archive);
        // Taken after the first creation; the second one must leave this list unchanged.
        const QStringList before = tableNames(archive);
        // The answer has to be queued before the call that shows the box. The creation still
        // counts as successful, as createArchive() checks for true.
        vxtest::scriptedUi().answerNext(mrOk);
        createArchive(archive);
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Das neue Archiv beinhaltet bereits die "
                                            "Dokumenttabelle, es werden keine Tabellen erzeugt.")});
        QCOMPARE(tableNames(archive), before);
    }

    // A database that holds some of an archive's tables but not all is no
    // archive and no empty database: the creation is refused, naming them,
    // and nothing is added or dropped.
    void testPartOfAnArchiveIsRefused_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("named");
        // The lower-case name shows that tables are recognised whatever their case, while the
        // message lists them in upper case.
        QTest::newRow("the document table") << QStringList{"document"} << "DOCUMENT";
        QTest::newRow("the options") << QStringList{"DBOPTION"} << "DBOPTION";
        QTest::newRow("two tables")
            << QStringList{"DOCUMENT", "ITEMLISTS"} << "DOCUMENT, ITEMLISTS";
    }
    void testPartOfAnArchiveIsRefused() {
        QFETCH(QStringList, present);
        QFETCH(QString, named);
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        if (!onMariaDb())
            archive.CreateDatabase();
        // A single dummy column is enough, because the names of the tables alone decide the
        // refusal. Each table is made through a short-lived connection that is closed again before
        // CreateArchive() runs.
        for (const QString& table : present)
            connect(archive)->exec(QStringLiteral("CREATE TABLE %1 (X INT)").arg(table));
        const QStringList before = tableNames(archive);
        try {
            CreateArchive(archive, nullptr);
            QFAIL("a database with part of an archive was taken");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Die Datenbank enthält bereits einen Teil der Tabellen eines "
                                    "Archivs: %1. Es werden keine Tabellen erzeugt.")
                         .arg(named));
        }
        QVERIFY(!archive.IsConnected());
        // The refusal is only raised. A message box would be a change of behaviour, unlike the
        // complete archive above, where a box is shown and nothing is raised.
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
        QCOMPARE(tableNames(archive), before);
    }

    // The script serves as DOCUMENT's statement for DOCUMENT and DOCARCH;
    // FLDTEMPL follows the DOCUMENT table it made.
    void testScriptIsADocumentTemplate() {
        const QString script = m_common + QLatin1String(kNewDocumentTableScript);
        // Differs from the built-in statement on purpose: a comment in front, only four columns
        // and NAME with 60 characters. The columns found later therefore show which statement was
        // used.
        vxtest::writeFile(script, QByteArray("-- Dokumenttabelle\nCREATE TABLE DOCUMENT (\n"
                                             "DOCID INTEGER NOT NULL,\n"
                                             "APPLNAME VARCHAR(100) NOT NULL,\n"
                                             "NAME VARCHAR(60),\nDOCGUID VARCHAR(38),\n"
                                             "PRIMARY KEY (DOCID))\n"));
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        // Two answers for two boxes: the script is loaded once for DOCUMENT and once for DOCARCH.
        // FLDTEMPL is derived from the finished table, so it loads nothing and shows no box.
        vxtest::scriptedUi().answerNext(mrOk);
        vxtest::scriptedUi().answerNext(mrOk);
        createArchive(archive);
        const QString box =
            QStringLiteral("SQL-Skript für die neue Dokumentdatenbank wird aus \"%1\" geladen!")
                .arg(script);
        QCOMPARE(vxtest::scriptedUi().shownTexts(), (QStringList{box, box}));
        const QStringList columns{"DOCID", "APPLNAME", "NAME", "DOCGUID"};
        QCOMPARE(columnsOf(archive, QStringLiteral("DOCUMENT")), columns);
        QCOMPARE(columnsOf(archive, QStringLiteral("DOCARCH")), columns);
        QCOMPARE(columnsOf(archive, QStringLiteral("FLDTEMPL")),
                 QStringList{"TEMPLATENAME"} + columns);
        // FLDTEMPL takes over the columns but not the key: DOCID is the key in the script, while
        // templates are identified by their name.
        QCOMPARE(connect(archive)->primaryKey(QStringLiteral("FLDTEMPL")),
                 QStringList{QStringLiteral("TEMPLATENAME")});
        // The index on DOCGUID is made for script tables as well, since the script declares that
        // column.
        QVERIFY(indexesOf(archive).contains(QStringLiteral("DOCARCH_DOCGUID|DOCARCH|DOCGUID")));
        QCOMPARE(tableNames(archive).size(), 15);
    }

    // Each row pairs a script with the text expected for DOCARCH. Only the table name changes:
    // comments, the case of the keywords and IF NOT EXISTS remain, while quotes and a leading
    // database name are replaced along with it. A CREATE TABLE inside a comment must not be taken
    // for the statement.
    void testScriptTableNameIsReplaced_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "CREATE TABLE DOCUMENT (DOCID INT)"
                               << "CREATE TABLE DOCARCH (DOCID INT)";
        QTest::newRow("lower case, comment first") << "/* neu */ create table document(DOCID INT)"
                                                   << "/* neu */ create table DOCARCH(DOCID INT)";
        QTest::newRow("quoted") << "CREATE TABLE `DOCUMENT` (DOCID INT)"
                                << "CREATE TABLE DOCARCH (DOCID INT)";
        QTest::newRow("if not exists") << "CREATE TABLE IF NOT EXISTS DOCUMENT (DOCID INT)"
                                       << "CREATE TABLE IF NOT EXISTS DOCARCH (DOCID INT)";
        QTest::newRow("with database") << "CREATE TABLE archiv.DOCUMENT (DOCID INT)"
                                       << "CREATE TABLE DOCARCH (DOCID INT)";
        QTest::newRow("CREATE TABLE in a comment")
            << "-- CREATE TABLE X\nCREATE TABLE DOCUMENT (DOCID INT)"
            << "-- CREATE TABLE X\nCREATE TABLE DOCARCH (DOCID INT)";
    }
    void testScriptTableNameIsReplaced() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        // Works on text alone, without a database. The third argument names the script; the case
        // below shows it in the error message.
        QCOMPARE(DocumentTableScriptSql(script, QStringLiteral("DOCARCH"), QStringLiteral("s.sql")),
                 expected);
    }

    // The file need not exist: the text is passed in directly, and the path is only expected to
    // appear in the message.
    void testScriptWithoutCreateTableIsRefused() {
        try {
            DocumentTableScriptSql(QStringLiteral("SELECT 1"), QStringLiteral("DOCARCH"),
                                   QStringLiteral("/x/newdocumenttable.sql"));
            QFAIL("a script without CREATE TABLE was taken");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Das SQL-Skript \"/x/newdocumenttable.sql\" "
                                                     "enthält keine Anweisung CREATE TABLE."));
        }
    }

    // A failing step is reported with its name and raised, and nothing of the
    // new archive is left: SQLite rolls the tables back, on MariaDB, where
    // each CREATE TABLE commits, the tables made before the step are dropped.
    void testFailedCreationIsReported_data() {
        // The two rows differ in what exists at the moment of failure: with DOCUMENT nothing has
        // been made yet, with DOCARCH there are tables that have to be removed again.
        QTest::addColumn<QString>("step");
        QTest::newRow("the first table") << "DOCUMENT";
        QTest::newRow("a later document table") << "DOCARCH";
    }
    void testFailedCreationIsReported() {
        QFETCH(QString, step);
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        archive.failTable = step;
        // One answer for the one box reporting the failure; the count of shown texts below
        // confirms that it isn't reported twice.
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CreateArchive(archive, nullptr));
        QVERIFY(!archive.IsConnected());
        const QStringList shown = vxtest::scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 1);
        // Only the part up to the carriage return is fixed. What follows may differ between the
        // engines.
        QVERIFY2(shown.at(0).startsWith(
                     QStringLiteral("Fehler beim Erstellen der Tabelle \"%1\".:\r").arg(step)),
                 qPrintable(shown.at(0)));
        QVERIFY(vxtest::fileText(ErrorLogFile()).contains(step));
        // An empty list and not just a missing table: also the tables made before the failing step
        // must be gone.
        QCOMPARE(tableNames(archive), QStringList());
    }

    // A second attempt after a failed one finds an empty database and makes
    // the whole archive.
    void testCreationAfterAFailureMakesTheWholeArchive() {
        SchemaDocDatabase archive;
        archive.SetDatabaseName(newArchiveName());
        archive.failTable = QStringLiteral("DOCARCH");
        vxtest::scriptedUi().answerNext(mrOk);
        // The same object and the same database are used for both attempts, so a table left behind
        // or a state kept in the component would show in the second one. A leftover table would
        // lead to the refusal of a partly filled database.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CreateArchive(archive, nullptr));
        // Makes the statement for DOCARCH complete again, so the second attempt differs from the
        // first only in this.
        archive.failTable.clear();
        createArchive(archive);
        QCOMPARE(tableNames(archive).size(), 15);
    }

    // A connection file whose server database is missing gets it created.
    void testServerDatabaseIsCreated() {
        if (!onMariaDb())
            QSKIP("a new SQLite file is made by every other case");
        SchemaDocDatabase archive;
        // The connection file names a database that does not exist yet, so CreateArchive() has to
        // make it before the tables. cleanup() drops it afterwards.
        archive.SetDatabaseName(newArchiveName(true));
        createArchive(archive);
        QCOMPARE(tableNames(archive).size(), 15);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// here, after the class definition; without it the test slots could not be found or linked.
VX_TEST_MAIN(TestArchiveSchema)
#include "tst_ArchiveSchema.moc"
