#include "archive/DocumentColumns.h"

#include "archive/VxDB.h"
#include "foundation/database/VxDBUtil.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include <QStringList>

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

} // namespace

void AddDocumentColumn(DbConnection& connection, const QString& TableName, const QString& FieldName,
                       TFieldType FieldType, int Size) {
    RequireValidFieldName(TableName);
    requireNewColumnName(FieldName);
    QStringList tables{TableName};
    if (TableName.compare(kDocument, Qt::CaseInsensitive) == 0) {
        tables.append(kFieldTemplates);
        if (connection.tableExists(kArchivedDocuments))
            tables.append(kArchivedDocuments);
    }
    addColumnTo(connection, tables, FieldName, FieldType, Size);
}

void AddMailAttachIcoColumns(DbConnection& connection) {
    QStringList tables{kFieldTemplates};
    if (connection.tableExists(kArchivedDocuments))
        tables.append(kArchivedDocuments);
    tables.append(kDocument);
    addColumnTo(connection, tables, QStringLiteral("MAILATTACHICO"), ftString, 1);
}

void AddCloneGroupColumns(DbConnection& connection) {
    QStringList tables{kDocument, kFieldTemplates};
    if (connection.tableExists(kArchivedDocuments))
        tables.append(kArchivedDocuments);
    addColumnTo(connection, tables, QStringLiteral("CLONEGRP"), ftInteger, 0);
}
