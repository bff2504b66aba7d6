/*
 * Creates the tables of a document archive and fills in the rows a new archive starts with.
 * CreateArchive opens or creates the database, CreateArchiveTables decides from the tables already
 * present whether to go on, and createAllTables then runs the creation steps in a fixed order.
 * Tables with a fixed layout are described as TableSpec constants, which createTable turns into
 * SQL for the engine. The three document tables go through CreateDocTable, which takes their
 * columns from an open template archive, else from a script file, else from the database's own
 * definition. The creating functions need an open connection; CreateArchive opens it and closes it
 * again.
 */
#include "archive/ArchiveSchema.h"

#include "archive/CustomDocDatabase.h"
#include "archive/VxDBFieldRows.h"
#include "archive/VxDBFields.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbError.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/SqlTokenizer.h"
#include "platform/data/VxDataSet.h"

#include <QFileInfo>

#include <optional>

namespace {

const QString kDocument = QStringLiteral("DOCUMENT");
const QString kDocArch = QStringLiteral("DOCARCH");
const QString kFldTempl = QStringLiteral("FLDTEMPL");
const QString kDocGuid = QStringLiteral("DOCGUID");
const QString kFileNameColumn = QStringLiteral("FILENAME");

// One column as ColumnDefinition wants it. In the tables below, size is 0 for types without a
// length, and allowNull is false for key columns and for others that must have a value.
struct ColumnSpec {
    QString name;
    TFieldType type;
    int size;
    bool allowNull;
};

// One table for createTable. The key may name several columns, separated by commas, and keyOrdered
// has an effect only together with a key.
struct TableSpec {
    QString name;
    QList<ColumnSpec> columns;
    QString key;             // the key line's columns; empty: no key
    QStringList indexed;     // columns with a non-unique index of their own
    bool keyOrdered = false; // small rows read by their key (keyOrderedTableOptions)
};

// The columns of DOCUMENT and DOCARCH after DOCID and APPLNAME; CONTACTLINK
// only with ContactLinkActive. NOTES and RTFTEXT keep the sizes the old
// definitions passed, which memo columns ignore.
QList<ColumnSpec> documentAttributeColumns() {
    // The order here is the order of the columns in the table. DocumentTableSql puts the same list
    // into FLDTEMPL too, so a change here reaches all three document tables.
    QList<ColumnSpec> columns{
        {QStringLiteral("DOCNO"), ftString, 20, true},
        {QStringLiteral("NAME"), ftString, 50, true},
        {QStringLiteral("PROJECT"), ftString, 80, true},
        {QStringLiteral("CATEGORY"), ftString, 30, true},
        {QStringLiteral("STATE"), ftString, 30, true},
        {QStringLiteral("USERNAME"), ftString, 30, true},
        {QStringLiteral("MAILFROM"), ftString, 30, true},
        {QStringLiteral("TEMPLATE"), ftString, 254, true},
        {QStringLiteral("FILENAME"), ftString, 254, true},
        {QStringLiteral("FAVORITE"), ftBoolean, 0, true},
        {QStringLiteral("DOCTYPE"), ftString, 2, true},
        {QStringLiteral("ACCESSRIGHTS"), ftString, 40, true},
        {QStringLiteral("CREATEDATE"), ftDateTime, 0, true},
        {QStringLiteral("EDITDATE"), ftDateTime, 0, true},
        {QStringLiteral("FTIUPDATE"), ftDateTime, 0, true},
        {QStringLiteral("LASTREMARK"), ftString, 150, true},
        {kDocGuid, ftString, 38, true},
    };
    // Asked at the moment of creation: an archive made while this is off has no such column.
    // InsertDefaultDocFields asks the same question, so that the DOCFLD row and the column appear
    // together.
    if (ContactLinkActive())
        columns.append({QStringLiteral("CONTACTLINK"), ftString, 80, true});
    columns.append({QStringLiteral("NOTES"), ftMemo, 20, true});
    columns.append({QStringLiteral("RTFTEXT"), ftFmtMemo, 240, true});
    return columns;
}

// FIELDNAME is the key, so each field is described once; running InsertDefaultDocFields twice on
// the same table fails on the second DOCID row.
const TableSpec kDocFldTable{QStringLiteral("DOCFLD"),
                             {{QStringLiteral("FIELDNAME"), ftString, 30, false},
                              {QStringLiteral("CAPTION"), ftString, 30, true},
                              {QStringLiteral("VISIBLE"), ftBoolean, 0, true},
                              {QStringLiteral("ALLOWEMPTY"), ftBoolean, 0, true},
                              {QStringLiteral("SHOWINSEARCHMENU"), ftBoolean, 0, true},
                              {QStringLiteral("DBEDITTABSH"), ftSmallint, 0, true},
                              {QStringLiteral("EDITSTYLE"), ftSmallint, 0, true},
                              {QStringLiteral("UPDATELIST"), ftBoolean, 0, true},
                              {QStringLiteral("FILEPATH"), ftString, 200, true},
                              {QStringLiteral("GLOBALLIST"), ftBoolean, 0, true},
                              {QStringLiteral("ACCESSRIGHTS"), ftString, 40, true}},
                             QStringLiteral("FIELDNAME"),
                             {}};

// One counter per IDNAME. CreateIdentNoTable adds the row for DOCID right after making the table.
const TableSpec kIdentNoTable{QStringLiteral("IDENTNO"),
                              {{QStringLiteral("IDNAME"), ftString, 50, false},
                               {QStringLiteral("NEXTID"), ftInteger, 0, false}},
                              QStringLiteral("IDNAME"),
                              {}};

// NAME is the last part of the key, so two entries may share the same PARENT, POSTOP and POSLEFT
// as long as their names differ.
const TableSpec kLayoutTable{QStringLiteral("LAYOUT"),
                             {{QStringLiteral("PARENT"), ftString, 40, false},
                              {QStringLiteral("POSTOP"), ftInteger, 0, false},
                              {QStringLiteral("POSLEFT"), ftInteger, 0, false},
                              {QStringLiteral("NAME"), ftString, 40, false},
                              {QStringLiteral("TYPENAME"), ftString, 30, true},
                              {QStringLiteral("TYPENO"), ftSmallint, 0, true},
                              {QStringLiteral("WIDTH"), ftInteger, 0, true},
                              {QStringLiteral("HEIGHT"), ftInteger, 0, true},
                              {QStringLiteral("CAPTION"), ftString, 40, true},
                              {QStringLiteral("TABLENAME"), ftString, 20, true},
                              {QStringLiteral("FIELDNAME"), ftString, 20, true},
                              {QStringLiteral("LOOKUPTABLE"), ftString, 20, true},
                              {QStringLiteral("LOOKUPFIELD"), ftString, 20, true},
                              {QStringLiteral("TRANSPARENT"), ftBoolean, 0, true}},
                             QStringLiteral("PARENT,POSTOP,POSLEFT,NAME"),
                             {}};

const TableSpec kItemListsTable{QStringLiteral("ITEMLISTS"),
                                {{QStringLiteral("ITMNAME"), ftString, 30, false},
                                 {QStringLiteral("ITMLIST"), ftMemo, 254, true}},
                                QStringLiteral("ITMNAME"),
                                {}};

// The key covers the word alone: a word can occur once, but the table would accept two words with
// the same WORDID.
const TableSpec kFtiWordTable{QStringLiteral("FTIWORD"),
                              {{QStringLiteral("WORD"), ftString, 30, false},
                               {QStringLiteral("WORDID"), ftInteger, 0, false}},
                              QStringLiteral("WORD"),
                              {},
                              true};

// The index on DOCID holds every row a second time, but without it removing
// a document's words (each change of a record, each deletion, each copy by a
// synchronisation) would read the whole table.
const TableSpec kFtiWidTable{QStringLiteral("FTIWID"),
                             {{QStringLiteral("WORDID"), ftInteger, 0, false},
                              {QStringLiteral("DOCID"), ftInteger, 0, false}},
                             QStringLiteral("WORDID,DOCID"),
                             {QStringLiteral("DOCID")},
                             true};

// DOCID is the key, so a document has at most one row here.
const TableSpec kDocBlobsTable{QStringLiteral("DOCBLOBS"),
                               {{QStringLiteral("DOCID"), ftInteger, 0, false},
                                {QStringLiteral("RTFTEXT"), ftFmtMemo, 240, true}},
                               QStringLiteral("DOCID"),
                               {}};

// Neither key nor index: the same DOCID may stand in several rows, and the table does not tell
// them apart.
const TableSpec kIndexerTable{QStringLiteral("INDEXER"),
                              {{QStringLiteral("DOCID"), ftInteger, 0, false},
                               {QStringLiteral("OPERATION"), ftInteger, 0, true},
                               {QStringLiteral("POSTDATE"), ftDateTime, 0, true},
                               {QStringLiteral("ERRORCOUNT"), ftInteger, 0, true},
                               {QStringLiteral("FILENAME"), ftString, 255, true}},
                              {},
                              {}};

// Without a key the table accepts the same DOCID and DOCVERS twice. The index serves the look-up
// of one document's rows.
const TableSpec kDocVersTable{QStringLiteral("DOCVERS"),
                              {{QStringLiteral("DOCID"), ftInteger, 0, false},
                               {QStringLiteral("DOCVERS"), ftSmallint, 0, false},
                               {QStringLiteral("NAME"), ftString, 80, true},
                               {QStringLiteral("FILENAME"), ftString, 254, true},
                               {QStringLiteral("CREATEDATE"), ftDateTime, 0, true},
                               {QStringLiteral("USERNAME"), ftString, 30, true}},
                              {},
                              {QStringLiteral("DOCID")}};

const TableSpec kTodoTable{QStringLiteral("TODO"),
                           {{QStringLiteral("DOCID"), ftInteger, 0, false},
                            {QStringLiteral("ADDRID"), ftInteger, 0, true},
                            {QStringLiteral("TODOID"), ftInteger, 0, false},
                            {QStringLiteral("PROJECT"), ftString, 80, true},
                            {QStringLiteral("TODONAME"), ftString, 80, true},
                            {QStringLiteral("TODODATE"), ftDateTime, 0, true},
                            {QStringLiteral("HINTPOPUP"), ftBoolean, 0, true},
                            {QStringLiteral("HINTDATE"), ftDateTime, 0, true},
                            {QStringLiteral("PERIOD"), ftString, 20, true},
                            {QStringLiteral("TODOTYPE"), ftString, 20, true},
                            {QStringLiteral("USERNAME"), ftString, 30, true},
                            {QStringLiteral("CREATORNAME"), ftString, 30, true},
                            {QStringLiteral("PRIVAT"), ftBoolean, 0, true},
                            {QStringLiteral("PRIORITY"), ftString, 20, true},
                            {QStringLiteral("TODOGUID"), ftString, 38, true},
                            {QStringLiteral("NOTES"), ftMemo, 20, true}},
                           QStringLiteral("DOCID,TODOID"),
                           {QStringLiteral("USERNAME")}};

// No key, so several entries of one document may carry the same CREATEDATE.
const TableSpec kDocPrtclTable{QStringLiteral("DOCPRTCL"),
                               {{QStringLiteral("DOCID"), ftInteger, 0, false},
                                {QStringLiteral("CREATEDATE"), ftDateTime, 0, true},
                                {QStringLiteral("USERNAME"), ftString, 30, true},
                                {QStringLiteral("PROTOCOL"), ftString, 200, true}},
                               {},
                               {QStringLiteral("DOCID")}};

// One default row of DOCFLD; FILEPATH and ACCESSRIGHTS stay empty.
struct DefaultField {
    const char* name;
    // Stored in DOCFLD as it stands; a text such as "{resstr:rsdfcName}" is not resolved during
    // creation.
    const char* caption;
    bool visible;
    bool allowEmpty;
    bool showInSearchMenu;
    int editStyle;
    bool updateList;
    bool globalList;
};

// The rows are inserted in this order. There is one for every column of the built-in document
// tables except TEMPLATENAME, so a column added to documentAttributeColumns needs a row here to be
// described in DOCFLD.
const DefaultField kDefaultFields[] = {
    {"DOCID", "{resstr:rsdfcDocID}", true, true, true, 0, false, false},
    {"APPLNAME", "{resstr:rsdfcApplName}", true, false, false, 2, false, true},
    {"DOCNO", "{resstr:rsdfcNumber}", true, true, true, 0, false, false},
    {"NAME", "{resstr:rsdfcName}", true, false, true, 0, false, false},
    {"PROJECT", "{resstr:rsdfcProject}", true, true, true, 3, true, false},
    {"CATEGORY", "{resstr:rsdfcCategory}", true, true, false, 1, true, false},
    {"STATE", "{resstr:rsdfcState}", true, true, false, 1, true, false},
    {"USERNAME", "{resstr:rsdfcUserName}", true, true, false, 5, false, false},
    {"MAILFROM", "{resstr:rsdfcMailFrom}", true, true, true, 0, false, false},
    {"TEMPLATE", "{resstr:rsdfcTemplate}", true, true, false, 1, false, false},
    {"FILENAME", "{resstr:rsdfcFileName}", true, true, true, 0, false, false},
    {"FAVORITE", "{resstr:rsdfcFavorite}", true, true, false, 5, false, false},
    {"DOCTYPE", "Typ", false, true, false, 0, false, false},
    {"ACCESSRIGHTS", "Zugriffsrechte", true, true, false, 2, false, false},
    {"DOCGUID", "GUID", false, true, false, 0, false, false},
    {"CONTACTLINK", "Kontakt", false, true, false, 0, false, false},
    {"CREATEDATE", "{resstr:rsdfcCreateDate}", true, true, false, 10, false, false},
    {"EDITDATE", "{resstr:rsdfcEditDate}", true, true, false, 10, false, false},
    {"FTIUPDATE", "{resstr:rsdfcFtiUpdate}", false, true, false, 8, false, false},
    {"LASTREMARK", "{resstr:rsdfcLastRemark}", true, true, false, 0, false, false},
    {"NOTES", "{resstr:rsdfcNotes}", true, true, false, 6, false, false},
    {"RTFTEXT", "{resstr:rsdfcRtfText}", true, true, false, 7, false, false},
};

// The rows only the archive writes: its own columns.
bool isArchiveField(const QString& name) {
    return name == QLatin1String("DOCTYPE") || name == QLatin1String("ACCESSRIGHTS") ||
           name == QLatin1String("DOCGUID") || name == QLatin1String("CONTACTLINK");
}

// Without a configuration the path is empty, which scriptDocumentTableSql treats as having no
// script.
QString commonFilesPath() {
    const auto configuration = program().Configuration();
    return configuration ? configuration->CommonFilesPath : QString();
}

// The shared pointer taken here ends with the call. The reference therefore holds only as long as
// the database keeps its connection; do not use it after CloseConnection.
DbConnection& openConnection(const TCustomVxDatabase& database) {
    const std::shared_ptr<DbConnection> connection = database.Connection();
    if (!connection)
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Die Datenbank \"%1\" ist nicht geöffnet.")
                               .arg(database.DatabaseName()));
    return *connection;
}

QString definitionOf(const ColumnSpec& column, DatabaseKind kind) {
    return ColumnDefinition(column.name, column.type, column.size, column.allowNull, kind);
}

// The non-unique index of one column, named after table and column (SQLite
// wants index names unique in the whole database).
void createIndex(DbConnection& connection, const QString& table, const QString& column) {
    // For table DOCVERS and column DOCID this gives "CREATE INDEX DOCVERS_DOCID ON DOCVERS
    // (DOCID)".
    connection.exec(
        QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(table.toUpper(), column.toUpper()));
}

void createTable(TCustomVxDatabase& database, const TableSpec& table) {
    DbConnection& connection = openConnection(database);
    QStringList items;
    for (const ColumnSpec& column : table.columns)
        items.append(definitionOf(column, database.DBDriver()));
    // Written as a clause of its own after the columns, because a key of several columns, such as
    // "WORDID,DOCID", cannot be attached to a single one.
    if (!table.key.isEmpty())
        items.append(QStringLiteral("PRIMARY KEY (%1)").arg(table.key));
    const SqlDialect& dialect = connection.dialect();
    // Storing rows in key order presupposes a key, so a spec that sets keyOrdered without one gets
    // the ordinary options.
    connection.exec(QStringLiteral("CREATE TABLE %1 (%2)%3")
                        .arg(table.name, items.join(QLatin1Char(',')),
                             table.keyOrdered && !table.key.isEmpty()
                                 ? dialect.keyOrderedTableOptions()
                                 : dialect.tableOptions()));
    // Runs after the table exists. If an index fails outside a transaction, the table stays behind
    // and the caller has to remove it.
    for (const QString& column : table.indexed)
        createIndex(connection, table.name, column);
}

// The field type and size that give a copied column the type it has: flags
// (CHAR(1)) stay flags, small integers small; text without a declared length
// takes the longest text column.
std::pair<TFieldType, int> fieldTypeOfColumn(const FieldDef& column) {
    // Upper case and trimmed, since the comparisons below look at how the declaration begins.
    const QString declared = column.declaredType.trimmed().toUpper();
    switch (column.type) {
    case FieldType::String:
        // Size 1 alone is not enough: CHAR(1) becomes a flag, while VARCHAR(1) begins differently
        // and stays a text of length 1.
        if (column.size == 1 && declared.startsWith(QLatin1String("CHAR")))
            return {ftBoolean, 0};
        return {ftString, column.size > 0 ? column.size : 254};
    case FieldType::Integer:
        // TINYINT is widened to a small integer; other declarations, such as INTEGER, take the
        // full size.
        if (declared.startsWith(QLatin1String("SMALLINT")) ||
            declared.startsWith(QLatin1String("TINYINT")))
            return {ftSmallint, 0};
        return {ftInteger, 0};
    case FieldType::LargeInt:
        return {ftLargeint, 0};
    case FieldType::Float:
        // DECIMAL(10,2) becomes a currency column; the declared digits are not carried over.
        // Floats declared otherwise stay floats.
        if (declared.startsWith(QLatin1String("DECIMAL")) ||
            declared.startsWith(QLatin1String("NUMERIC")) ||
            declared.startsWith(QLatin1String("MONEY")))
            return {ftCurrency, 0};
        return {ftFloat, 0};
    case FieldType::DateTime:
        return {ftDateTime, 0};
    case FieldType::Blob:
        return {ftBlob, 0};
    case FieldType::Memo:
    // A column of unknown type is copied as a memo, so that it does not stop the creation.
    case FieldType::Unknown:
        break;
    }
    return {ftMemo, 0};
}

bool isFldTempl(const QString& tableName) {
    return tableName.compare(kFldTempl, Qt::CaseInsensitive) == 0;
}

// The statement of a document table that copies the columns of another one.
QString copiedDocumentTableSql(const QList<FieldDef>& source, const QString& TableName,
                               DatabaseKind kind, const QString& tableOptions) {
    // FLDTEMPL differs from the other two tables in four ways: it starts with TEMPLATENAME, has
    // that as its key, and lets both DOCID and APPLNAME be null.
    const bool fldTempl = isFldTempl(TableName);
    QStringList lines{QStringLiteral("CREATE TABLE ") + TableName, QStringLiteral("(")};
    if (fldTempl)
        lines.append(ColumnDefinition(QStringLiteral("TEMPLATENAME"), ftString, 50, false, kind) +
                     QLatin1Char(','));
    // Written here and not in the loop, so that DOCID has a fixed type and place whatever the
    // source says about it.
    lines.append(ColumnDefinition(QStringLiteral("DOCID"), ftInteger, 0, fldTempl, kind) +
                 QLatin1Char(','));
    for (const FieldDef& column : source) {
        // Upper case serves the comparisons only; the new column keeps the spelling of the source.
        const QString name = column.name.toUpper();
        // These columns are already in the statement. Adding them again would name a column twice,
        // and the statement would be refused.
        if (name == QLatin1String("DOCID") || (fldTempl && name == QLatin1String("TEMPLATENAME")))
            continue;
        const auto [type, size] = fieldTypeOfColumn(column);
        // APPLNAME is the one copied column that must have a value, and only in DOCUMENT and
        // DOCARCH. The others allow null even if the source did not.
        const bool allowNull = fldTempl || name != QLatin1String("APPLNAME");
        lines.append(ColumnDefinition(column.name, type, size, allowNull, kind) + QLatin1Char(','));
    }
    // Each column line ends in a comma, so the key line has to be the last one and carries none.
    lines.append(fldTempl ? QStringLiteral("PRIMARY KEY (TEMPLATENAME)")
                          : QStringLiteral("PRIMARY KEY (DOCID)"));
    lines.append(QStringLiteral(")") + tableOptions);
    return lines.join(QLatin1Char('\n'));
}

// The statement of a document table from the script, when there is one; null
// otherwise.
QString scriptDocumentTableSql(DbConnection& connection, const QString& TableName,
                               DatabaseKind kind) {
    // A null result tells CreateDocTable to use the built-in definition. That happens without a
    // folder or a script file; a script that is there but cannot be used raises an error instead.
    const QString folder = commonFilesPath();
    if (folder.isEmpty())
        return {};
    const QString file = folder + QLatin1String(kNewDocumentTableScript);
    if (!QFileInfo(file).isFile())
        return {};
    // FLDTEMPL needs its own key and TEMPLATENAME: it follows the DOCUMENT
    // table that the script made.
    if (isFldTempl(TableName) && connection.tableExists(kDocument))
        return copiedDocumentTableSql(connection.tableFields(kDocument), TableName, kind,
                                      connection.dialect().tableOptions());
    // Shown once for each table made from the script, so for DOCUMENT and again for DOCARCH;
    // FLDTEMPL has normally returned above.
    MessageDlg(QStringLiteral("SQL-Skript für die neue Dokumentdatenbank wird aus \"%1\" geladen!")
                   .arg(file),
               mtInformation, mbOK);
    QString script;
    // Falling back to the built-in columns here would quietly create an archive with a different
    // layout from the one the script asks for.
    if (!ReadFileToString(file, script))
        raiseDatabaseError(
            EDatabaseError::Other,
            QStringLiteral("Das SQL-Skript \"%1\" kann nicht gelesen werden.").arg(file));
    return DocumentTableScriptSql(script, TableName, file);
}

// The columns are read from the fields of the open document query. A template whose query is
// closed counts as no template at all.
bool usableTemplate(const TCustomDocDatabase* Template) {
    return Template && Template->QueryDoc() && Template->QueryDoc()->Active();
}

// The steps of CreateArchiveTables after the check for DOCUMENT; step names
// the table being created, for the error text.
void createAllTables(TCustomDocDatabase& Database, TCustomDocDatabase* Template, QString& step) {
    const bool copy = usableTemplate(Template);
    const VxDataSet* source = copy ? Template->QueryDoc() : nullptr;
    // DOCUMENT has to come first: with a script, FLDTEMPL is derived from the finished DOCUMENT
    // table.
    for (const QString& table : {kDocument, kFldTempl, kDocArch}) {
        // Set before the call, so that when it throws, step names the table that failed.
        step = table;
        CreateDocTable(Database, source, table);
    }
    step = QStringLiteral("DOCFLD");
    CreateDocFldTable(Database);
    // The template's field rows belong to the columns copied from it. If it has no field list, the
    // default rows are written even though the columns were copied.
    if (copy && Template->DBFields()) {
        QList<VxDBFieldRow> rows;
        const TVxDBFields& fields = *Template->DBFields();
        for (int i = 0; i < fields.ItemCount(); ++i)
            rows.append(fields.Items(i)->Row());
        DbConnection& connection = openConnection(Database);
        // The flag is false when a transaction is already running, as it is when
        // CreateArchiveTables has begun one; the rows then belong to that transaction.
        SaveFieldRows(connection, rows,
                      Database.SupportsTransactions() && !connection.inTransaction());
    } else {
        InsertDefaultDocFields(Database, true);
    }
    // The names serve the error text only. CreateFtiTables makes two tables in one step, so an
    // error there names both.
    const std::pair<const char*, void (*)(TCustomVxDatabase&)> steps[] = {
        {"FTIWORD, FTIWID", CreateFtiTables}, {"INDEXER", CreateIndexerTable},
        {"DOCBLOBS", CreateDocBlobsTable},    {"LAYOUT", CreateLayoutTable},
        {"ITEMLISTS", CreateItemListsTable},  {"IDENTNO", CreateIdentNoTable},
        {"DOCVERS", CreateDocVersTable},      {"TODO", CreateTodoTable},
        {"DOCPRTCL", CreateDocPrtclTable},
    };
    for (const auto& [name, create] : steps) {
        step = QLatin1String(name);
        create(Database);
    }
    step = QStringLiteral("DBOPTION");
    Database.CreateTableDBOption();
}

// The tables of an archive in the order createAllTables makes them.
const QStringList& archiveTables() {
    // Keep this list in step with createAllTables. A table made there but missing here would be
    // neither noticed in an existing database nor dropped after a failure. One listed here but
    // never made would keep a finished archive from being recognised as complete.
    static const QStringList tables{kDocument, kFldTempl, kDocArch,   "DOCFLD",   "FTIWORD",
                                    "FTIWID",  "INDEXER", "DOCBLOBS", "LAYOUT",   "ITEMLISTS",
                                    "IDENTNO", "DOCVERS", "TODO",     "DOCPRTCL", "DBOPTION"};
    return tables;
}

QStringList presentArchiveTables(const TCustomDocDatabase& Database) {
    // Keeps the order of creation, which dropMadeTables needs to go backwards through the result.
    QStringList present;
    for (const QString& table : archiveTables())
        if (Database.TableExists(table))
            present.append(table);
    return present;
}

// Where schema changes commit one by one, a failed creation drops what it
// made, last first; the database held none of these tables before.
void dropMadeTables(TCustomDocDatabase& Database) {
    // Looks at what exists instead of keeping a record of what was made. This is right only
    // because CreateArchiveTables refuses a database that already holds any of these tables;
    // otherwise existing data would be dropped here. A failed drop is logged and the loop goes on,
    // so the error that caused the clean-up still reaches the caller.
    const QStringList made = presentArchiveTables(Database);
    for (auto table = made.crbegin(); table != made.crend(); ++table)
        if (!Database.DropTable(*table))
            WriteErrorLog(
                QStringLiteral("Tabelle \"%1\" des abgebrochenen Archivs konnte nicht entfernt "
                               "werden.")
                    .arg(*table));
}

} // namespace

// False as long as the program has no configuration.
bool ContactLinkActive() {
    const auto configuration = program().Configuration();
    return configuration && configuration->V7Active;
}

// The built-in definition as single lines: the head, the bracket, one line for each column with
// its comma, the key and the closing line with the table options. Joined with line breaks they
// form one statement.
QStringList DocumentTableSql(const QString& TableName, DatabaseKind Kind) {
    const bool fldTempl = isFldTempl(TableName);
    QStringList lines{QStringLiteral("CREATE TABLE ") + TableName, QStringLiteral("(")};
    QList<ColumnSpec> columns;
    if (fldTempl)
        columns.append({QStringLiteral("TEMPLATENAME"), ftString, 50, false});
    // In DOCUMENT and DOCARCH both DOCID and APPLNAME must have a value. In FLDTEMPL, where
    // TEMPLATENAME is the key, both may be null.
    columns.append({QStringLiteral("DOCID"), ftInteger, 0, fldTempl});
    columns.append({QStringLiteral("APPLNAME"), ftString, 100, fldTempl});
    columns += documentAttributeColumns();
    for (const ColumnSpec& column : columns)
        lines.append(definitionOf(column, Kind) + QLatin1Char(','));
    lines.append(fldTempl ? QStringLiteral("PRIMARY KEY (TEMPLATENAME)")
                          : QStringLiteral("PRIMARY KEY (DOCID)"));
    // A kind without an engine gets no table options; the statement is complete without them.
    const std::optional<DbEngine> engine = engineOfKind(Kind);
    lines.append(QStringLiteral(")") +
                 (engine ? SqlDialect::of(*engine).tableOptions() : QString()));
    return lines;
}

// Puts TableName in place of the table name in the first CREATE TABLE and leaves the rest of the
// script as it is. With DOCARCH, "CREATE TABLE IF NOT EXISTS archiv.DOCUMENT (" becomes "CREATE
// TABLE IF NOT EXISTS DOCARCH (": first moves from token 2 to 5 and last from 5 to 7.
QString DocumentTableScriptSql(const QString& Script, const QString& TableName,
                               const QString& ScriptFile) {
    const QList<SqlToken> tokens = tokenizeSql(Script);
    // The bound leaves at least one token after CREATE TABLE, so that reading the token at first
    // stays within the list.
    for (qsizetype i = 0; i + 2 < tokens.size(); ++i) {
        if (!tokens.at(i).isWord("CREATE") || !tokens.at(i + 1).isWord("TABLE"))
            continue;
        qsizetype first = i + 2;
        // Asks for a token beyond EXISTS, so first is still a valid position after the step.
        if (first + 3 < tokens.size() && tokens.at(first).isWord("IF") &&
            tokens.at(first + 1).isWord("NOT") && tokens.at(first + 2).isWord("EXISTS"))
            first += 3;
        // Without a name after CREATE TABLE the search ends, and the error below is raised.
        if (!tokens.at(first).isName())
            break;
        // A name with its database ("archiv.DOCUMENT") is replaced whole.
        qsizetype last = first;
        while (last + 2 < tokens.size() && tokens.at(last + 1).isSymbol('.') &&
               tokens.at(last + 2).isName())
            last += 2;
        // Replaced by position in the original text, not by searching for the old name, so the
        // same word elsewhere, for instance as a column, is left alone.
        QString sql = Script;
        sql.replace(tokens.at(first).start, tokens.at(last).end - tokens.at(first).start,
                    TableName);
        return sql;
    }
    raiseDatabaseError(EDatabaseError::Other,
                       QStringLiteral("Das SQL-Skript \"%1\" enthält keine Anweisung CREATE TABLE.")
                           .arg(ScriptFile));
}

// Makes one of the three document tables. An active Source comes first, then the script, then the
// database's own definition; only DOCUMENT and DOCARCH get indexes.
void CreateDocTable(TCustomDocDatabase& Database, const VxDataSet* Source,
                    const QString& TableName) {
    DbConnection& connection = openConnection(Database);
    const DatabaseKind kind = Database.DBDriver();
    QString sql;
    if (Source && Source->Active()) {
        QList<FieldDef> columns;
        for (const VxField* field : Source->Fields())
            columns.append(field->Definition());
        sql = copiedDocumentTableSql(columns, TableName, kind, connection.dialect().tableOptions());
    } else {
        sql = scriptDocumentTableSql(connection, TableName, kind);
        // Tests for null, the answer of scriptDocumentTableSql when there is no script to use.
        if (sql.isNull()) {
            QStringList lines;
            Database.GetCreateDocTableSQL(lines, TableName);
            sql = lines.join(QLatin1Char('\n'));
        }
    }
    connection.exec(sql);
    const bool documents = TableName.compare(kDocument, Qt::CaseInsensitive) == 0 ||
                           TableName.compare(kDocArch, Qt::CaseInsensitive) == 0;
    if (!documents)
        return;
    // DOCGUID finds a record again; FILENAME finds the documents of a file
    // (folder watching asks for every file event, renames count the records
    // sharing a file): without an index each look-up read the whole table.
    for (const FieldDef& column : connection.tableFields(TableName)) {
        // The columns are read back from the finished table because a template or a script need
        // not have both. A table without DOCGUID gets just the index on FILENAME.
        if (column.name.compare(kDocGuid, Qt::CaseInsensitive) == 0)
            createIndex(connection, TableName, kDocGuid);
        else if (column.name.compare(kFileNameColumn, Qt::CaseInsensitive) == 0)
            createIndex(connection, TableName, kFileNameColumn);
    }
}

void CreateDocFldTable(TCustomVxDatabase& Database) {
    createTable(Database, kDocFldTable);
}

// Opens no transaction of its own: when one row fails, the earlier ones stay unless the caller
// rolls back.
void InsertDefaultDocFields(TCustomVxDatabase& Database, bool ArchiveFields) {
    DbConnection& connection = openConnection(Database);
    const bool contactLink = ContactLinkActive();
    for (const DefaultField& field : kDefaultFields) {
        const QString name = QLatin1String(field.name);
        if (isArchiveField(name) && !ArchiveFields)
            continue;
        // The column exists only under the same condition; without this test DOCFLD would describe
        // a field that the built-in tables lack.
        if (name == QLatin1String("CONTACTLINK") && !contactLink)
            continue;
        // DBEDITTABSH is -1 in every default row, which is why DefaultField has no member for it.
        connection.exec(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME,CAPTION,VISIBLE,ALLOWEMPTY,"
                                       "SHOWINSEARCHMENU,DBEDITTABSH,EDITSTYLE,UPDATELIST,"
                                       "FILEPATH,GLOBALLIST,ACCESSRIGHTS) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                        {name, QString::fromUtf8(field.caption), SqlBoolText(field.visible),
                         SqlBoolText(field.allowEmpty), SqlBoolText(field.showInSearchMenu), -1,
                         field.editStyle, SqlBoolText(field.updateList), QStringLiteral(""),
                         SqlBoolText(field.globalList), QStringLiteral("")});
    }
}

void CreateIdentNoTable(TCustomVxDatabase& Database) {
    // Only the creation is guarded. If it fails, the error is logged, no row is written and the
    // caller carries on; an error of the INSERT below does propagate.
    try {
        createTable(Database, kIdentNoTable);
    } catch (const EDatabaseError& error) {
        WriteErrorLog(QStringLiteral("Fehler beim Erstellen der Tabelle \"IDENTNO\".\r") +
                      error.message());
        return;
    }
    // The counter for DOCID starts at 1.
    openConnection(Database).exec(
        QStringLiteral("INSERT INTO IDENTNO (IDNAME,NEXTID) VALUES (?,1)"),
        {QStringLiteral("DOCID")});
}

void CreateLayoutTable(TCustomVxDatabase& Database) {
    createTable(Database, kLayoutTable);
}

void CreateItemListsTable(TCustomVxDatabase& Database) {
    createTable(Database, kItemListsTable);
}

void CreateFtiTables(TCustomVxDatabase& Database) {
    createTable(Database, kFtiWordTable);
    createTable(Database, kFtiWidTable);
}

void CreateDocBlobsTable(TCustomVxDatabase& Database) {
    createTable(Database, kDocBlobsTable);
}

void CreateIndexerTable(TCustomVxDatabase& Database) {
    createTable(Database, kIndexerTable);
}

void CreateDocVersTable(TCustomVxDatabase& Database) {
    createTable(Database, kDocVersTable);
}

void CreateTodoTable(TCustomVxDatabase& Database) {
    createTable(Database, kTodoTable);
}

void CreateDocPrtclTable(TCustomVxDatabase& Database) {
    createTable(Database, kDocPrtclTable);
}

// Three cases, by the number of archive tables present: all 15 means a message and true without
// any change, 1 to 14 raises an error, and none starts the creation. True therefore does not tell
// whether tables were made.
bool CreateArchiveTables(TCustomDocDatabase& Database, TCustomDocDatabase* Template) {
    DbConnection& connection = openConnection(Database);
    const QStringList present = presentArchiveTables(Database);
    if (present.size() == archiveTables().size()) {
        MessageDlg(QStringLiteral("Das neue Archiv beinhaltet bereits die Dokumenttabelle, es "
                                  "werden keine Tabellen erzeugt."),
                   mtInformation, mbOK);
        return true;
    }
    // Completing a partial archive could mix tables of different layouts, and the clean-up after a
    // failure could no longer tell old tables from new ones.
    if (!present.isEmpty())
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Die Datenbank enthält bereits einen Teil der Tabellen "
                                          "eines Archivs: %1. Es werden keine Tabellen erzeugt.")
                               .arg(present.join(QStringLiteral(", "))));
    // Declared outside the try blocks so that the handler at the end can still read which table
    // was being made.
    QString step;
    try {
        // On such engines a rollback would not remove the tables, so a failed creation is undone
        // by dropping them.
        if (!connection.dialect().transactionalSchemaChanges()) {
            try {
                createAllTables(Database, Template, step);
            } catch (...) {
                dropMadeTables(Database);
                throw;
            }
            return true;
        }
        // A new archive file: every table or none.
        retryOnBusy(connection, [&] {
            // Begun inside the repeated block: each attempt has a transaction of its own and,
            // after the rollback of the one before, starts again from a database without these
            // tables.
            connection.beginTransaction();
            try {
                createAllTables(Database, Template, step);
                connection.commit();
            } catch (...) {
                // The failure may already have ended the transaction. A rollback without one could
                // raise an error that hides the real cause.
                if (connection.inTransaction())
                    connection.rollback();
                throw;
            }
        });
        return true;
    } catch (const Exception& error) {
        // Reported outside retryOnBusy, so attempts that are repeated show no message; only the
        // error that finally comes through does.
        ReportError(QStringLiteral("Fehler beim Erstellen der Tabelle \"%1\".:\r").arg(step) +
                    error.message());
        // Thrown on after the message so that CreateArchive can close the connection; callers
        // should not report it a second time.
        throw;
    }
}

// Answers false only for an empty database name; other failures arrive as exceptions.
bool CreateArchive(TCustomDocDatabase& Database, TCustomDocDatabase* Template) {
    if (Database.DatabaseName().isEmpty())
        return false;
    // Checked before anything is opened or created, so a refused call leaves both databases
    // untouched.
    if (Template && SameFilePath(Template->DatabaseName(), Database.DatabaseName()))
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Datenbank %1 versucht sich selbst zu überschreiben.")
                               .arg(Database.DatabaseName()));
    if (Database.IsConnectionFile()) {
        // A connection file does not show whether its database exists, so connecting is the test.
        // A database error leads to one attempt to create it; if that or the second Connect fails,
        // the error propagates.
        try {
            Database.Connect();
        } catch (const EDatabaseError&) {
            Database.CreateDatabase();
            Database.Connect();
        }
    } else {
        // An existing file is opened, not replaced. CreateArchiveTables then decides by its tables
        // whether it can be used.
        if (!QFileInfo::exists(Database.DatabaseName()))
            Database.CreateDatabase();
        Database.Connect();
    }
    // From here on the connection is open and is closed on both ways out. The handler catches
    // everything, since the cause does not matter for closing, and passes the error on unchanged.
    try {
        const bool created = CreateArchiveTables(Database, Template);
        Database.CloseConnection();
        return created;
    } catch (...) {
        Database.CloseConnection();
        throw;
    }
}
