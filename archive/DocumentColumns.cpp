/*
 * Adds a column to a set of document tables through one ALTER statement per table.
 * AddDocumentColumn checks the names, collects the tables, adds the columns and runs the caller's
 * callback, and on any exception takes the columns back before passing the error on. The two
 * functions for the archive's own columns go through addColumnTo instead, which neither opens a
 * transaction nor undoes anything. Each statement first looks up how the database spells the
 * table.
 */
#include "archive/DocumentColumns.h"

#include "archive/VxDB.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include <QStringList>

#include <utility>

namespace {

const QString kDocument = QStringLiteral("DOCUMENT");
const QString kFieldTemplates = QStringLiteral("FLDTEMPL");
const QString kArchivedDocuments = QStringLiteral("DOCARCH");

void requireNewColumnName(const QString& name) {
    RequireValidFieldName(name);
    if (IsSqlReservedWord(name, true))
        raiseDatabaseError(
            EDatabaseError::Other,
            QStringLiteral("\"%1\" ist ein reserviertes Wort und kann kein Feldname sein.")
                .arg(name));
}

// The table's name as the database spells it (MariaDB on Linux tells letter
// case apart in table names); the name as given when there is none.
QString storedTableName(const DbConnection& connection, const QString& table) {
    // Asked for "DOCUMENT" where the database lists "document", this returns "document". The list
    // is read anew on each call.
    for (const QString& name : connection.tableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return name;
    return table;
}

void addColumnTo(DbConnection& connection, const QStringList& tables, const QString& fieldName,
                 TFieldType fieldType, int size) {
    const QString type = SqlTypeName(fieldType, size, kindOfEngine(connection.engine()));
    for (const QString& table : tables)
        connection.execute(SqlAddColumn(storedTableName(connection, table), fieldName, type));
}

// Where schema changes commit at once (MariaDB), the columns added before a
// failure are dropped again; a drop that fails is logged, so that the
// original error reaches the caller.
void dropColumns(DbConnection& connection, const QStringList& tables, const QString& fieldName) {
    const DatabaseKind kind = kindOfEngine(connection.engine());
    for (const QString& table : tables) {
        // The try stands inside the loop so that one failed drop does not keep the remaining
        // tables from being tried.
        try {
            connection.execute(SqlDropColumn(storedTableName(connection, table), fieldName, kind));
        } catch (const EDatabaseError& error) {
            WriteErrorLog(QStringLiteral("Die Spalte %1 konnte nicht wieder aus der Tabelle %2 "
                                         "entfernt werden: %3")
                              .arg(fieldName, table, error.message()));
        }
    }
}

} // namespace

void AddDocumentColumn(DbConnection& connection, const QString& TableName, const QString& FieldName,
                       TFieldType FieldType, int Size, const std::function<void()>& AlongWith) {
    RequireValidFieldName(TableName);
    requireNewColumnName(FieldName);
    QStringList tables{TableName};
    if (TableName.compare(kDocument, Qt::CaseInsensitive) == 0) {
        tables.append(kFieldTemplates);
        if (connection.tableExists(kArchivedDocuments))
            tables.append(kArchivedDocuments);
    }
    // False also when the caller already has a transaction running: commit and rollback are then
    // the caller's, and a failure here drops the columns one by one.
    const bool inTransaction =
        connection.dialect().transactionalSchemaChanges() && !connection.inTransaction();
    // Worked out before the transaction begins, so an error here leaves none open.
    const QString type = SqlTypeName(FieldType, Size, kindOfEngine(connection.engine()));
    QStringList added;
    if (inTransaction)
        connection.beginTransaction();
    try {
        for (const QString& table : std::as_const(tables)) {
            connection.execute(SqlAddColumn(storedTableName(connection, table), FieldName, type));
            // Recorded only after success: if FLDTEMPL fails after DOCUMENT, only DOCUMENT is in
            // the list and gets its column dropped.
            added.append(table);
        }
        // Runs before the commit, so that what it writes on this connection shares the transaction
        // opened above.
        if (AlongWith)
            AlongWith();
        if (inTransaction)
            connection.commit();
    } catch (...) {
        if (inTransaction)
            connection.rollback();
        else
            dropColumns(connection, added, FieldName);
        throw;
    }
}

void AddMailAttachIcoColumns(DbConnection& connection) {
    QStringList tables{kFieldTemplates};
    if (connection.tableExists(kArchivedDocuments))
        tables.append(kArchivedDocuments);
    // DOCUMENT comes last and the first error ends the run, so once this has added the column to
    // DOCUMENT, the other tables have it too.
    tables.append(kDocument);
    addColumnTo(connection, tables, QStringLiteral("MAILATTACHICO"), ftString, 1);
}

void AddCloneGroupColumns(DbConnection& connection) {
    // Here DOCUMENT comes first, so its having CLONEGRP does not show that the others do.
    QStringList tables{kDocument, kFieldTemplates};
    if (connection.tableExists(kArchivedDocuments))
        tables.append(kArchivedDocuments);
    addColumnTo(connection, tables, QStringLiteral("CLONEGRP"), ftInteger, 0);
}
