#pragma once

#include "platform/data/SqlDialect.h"

#include <QString>
#include <QStringList>

class TCustomDocDatabase;
class TCustomVxDatabase;
class VxDataSet;

// The tables of an archive and the creation of a new archive, as plain
// routines over the database component (the archive calls them for its own
// operations of the same names). Every column is rendered by ColumnDefinition
// from its field type, size and null flag for the database's kind (DBDriver),
// so one description serves both engines. See docs/archive-database.md,
// "Archive schema and new archives".
//
// The table creators run on the component's open connection and let a failing
// statement's EDatabaseError propagate, except CreateIdentNoTable. New tables
// get the dialect's table options (utf8mb4 InnoDB tables on MariaDB) and
// non-unique indexes on the columns that documents, versions, the protocol,
// the full-text index and to-dos are looked up by.

// The name of the script in the common files folder that, when present,
// replaces the built-in statement of the document tables.
inline constexpr char kNewDocumentTableScript[] = "newdocumenttable.sql";

// Whether the document tables carry CONTACTLINK (admin.ini [V7] Active).
bool ContactLinkActive();

// The built-in statement of a document table (DOCUMENT, DOCARCH or FLDTEMPL,
// the latter recognised without letter case) as lines: "CREATE TABLE <name>",
// "(", one column definition a line each followed by ",", the key line, ")"
// with the table options of the kind's engine. What the archive's
// GetCreateDocTableSQL fills in.
QStringList DocumentTableSql(const QString& TableName, DatabaseKind Kind);

// The text of "newdocumenttable.sql", a statement for DOCUMENT, made into the
// statement of TableName: the name after the first CREATE TABLE (and IF NOT
// EXISTS) is replaced. Raises EDatabaseError when the text has no CREATE
// TABLE; ScriptFile names the file in that message.
QString DocumentTableScriptSql(const QString& Script, const QString& TableName,
                               const QString& ScriptFile);

// Creates one document table. With Source open, its columns are copied: for
// FLDTEMPL a leading TEMPLATENAME, DOCID (null only in FLDTEMPL), then every
// other column of Source in order with its type and size (text over 254
// becomes 254), all nullable except APPLNAME outside FLDTEMPL. Otherwise the
// script "newdocumenttable.sql" of the common files folder when present (after
// an information box naming it; FLDTEMPL then copies the columns of the
// DOCUMENT table that the script made, when it exists), else the database's
// GetCreateDocTableSQL. DOCUMENT and DOCARCH get an index on DOCGUID when they
// have the column.
void CreateDocTable(TCustomDocDatabase& Database, const VxDataSet* Source,
                    const QString& TableName);

void CreateDocFldTable(TCustomVxDatabase& Database);
// The default DOCFLD rows; ArchiveFields adds those of the archive's own
// columns (DOCTYPE, ACCESSRIGHTS, DOCGUID and, with ContactLinkActive,
// CONTACTLINK).
void InsertDefaultDocFields(TCustomVxDatabase& Database, bool ArchiveFields);
// IDENTNO with its one row (DOCID, 1). A failing CREATE is written to the error
// log and ends it without raising.
void CreateIdentNoTable(TCustomVxDatabase& Database);
void CreateLayoutTable(TCustomVxDatabase& Database);
void CreateItemListsTable(TCustomVxDatabase& Database);
void CreateFtiTables(TCustomVxDatabase& Database); // FTIWORD and FTIWID
void CreateDocBlobsTable(TCustomVxDatabase& Database);
void CreateIndexerTable(TCustomVxDatabase& Database);
void CreateDocVersTable(TCustomVxDatabase& Database);
void CreateTodoTable(TCustomVxDatabase& Database);
void CreateDocPrtclTable(TCustomVxDatabase& Database);

// Creates every table of an archive on the open connection; true. When the
// database holds every table of an archive already, an information box says
// so and nothing is created; when it holds some of them but not all,
// EDatabaseError names them and nothing is created. With a Template whose
// document query is open, the document tables copy its columns and DOCFLD
// takes its field definitions; else the built-in tables and the default
// fields. A failing step is reported ("Fehler beim Erstellen der Tabelle
// "<step>".:" and the reason) and its error raised again, and no table of the
// attempt is left: where the engine's schema changes are transactional
// (SQLite) all of it is one transaction, elsewhere the tables made are
// dropped again, last first.
bool CreateArchiveTables(TCustomDocDatabase& Database, TCustomDocDatabase* Template);

// Creates the archive named by the database's DatabaseName with all its tables
// (CreateArchiveTables) and closes the connection again; false without a name.
// A connection file's server database is created when connecting fails; a
// missing archive file is created by opening it (an existing one is opened as
// it is). A Template naming the same database raises EDatabaseError before
// anything is touched; other errors propagate.
bool CreateArchive(TCustomDocDatabase& Database, TCustomDocDatabase* Template);
