#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;
class VxDataSet;
class VxField;

// The SQL dialect helpers of the database code: they turn values, field types
// and schema changes into SQL text for the database kind behind a connection.
// Nothing here holds a connection of its own.

// Database kinds as connection files store them (DBDriver). Kind 1, the file
// database, is an SQLite file here; 2 and 3 cannot be opened on this platform
// but their SQL is still produced for connection files that name them.
enum DatabaseKind : int {
    dbkUnknown = 0,
    dbkFile = 1, // SQLite
    dbkMsSql = 2,
    dbkSybase = 3,
    dbkMySql = 4,
    dbkOther = 5,
};

// The data set field types by their classic ordinals, as stored schema
// descriptions use them.
enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant
};

// Values and types as SQL text.
QString QuoteSqlString(const QString& text);
QString SqlBoolText(bool value);
QString SqlNullText(int kind = dbkUnknown);
QString SqlNotNullText(int kind = dbkUnknown);
// format is a classic date-time format ("yyyy-mm-dd hh:nn:ss"); empty chooses
// the kind's own. The file database always uses DbConnection::dateTimeText.
QString SqlDateTimeLiteral(int kind, const QString& format, const QDateTime& value);
QString SqlTypeName(int fieldType, int size, int kind);
QString ColumnDefinition(const QString& column, int fieldType, int size, bool allowNull, int kind);

// Schema statements. The file database has no ALTER COLUMN: SqlAlterColumn
// gives an empty text for it; use AlterColumnStatements or AlterColumn there.
QString SqlAddColumn(const QString& table, const QString& column, const QString& columnType);
QString SqlDropColumn(const QString& table, const QString& column, int kind);
QString SqlAlterColumn(const QString& table, const QString& column, const QString& columnType,
                       int kind);
QString SqlUpdateColumn(const QString& table, const QString& value, const QString& column);
// The statements that give column a new definition on the connection's engine;
// on SQLite the rebuild of the table with its rows, indexes and triggers.
QStringList AlterColumnStatements(DbConnection& connection, const QString& table,
                                  const QString& column, const QString& columnType);
// The CREATE TABLE text with the definition of column (everything after its
// name) replaced by columnType; empty when the table has no such column.
QString ReplaceColumnDefinition(const QString& createSql, const QString& column,
                                const QString& columnType);
// Runs AlterColumnStatements; on SQLite inside a savepoint that is rolled back
// when a step fails. Raises EDatabaseError.
void AlterColumn(DbConnection& connection, const QString& table, const QString& column,
                 const QString& columnType);

// Fields of a data set.
QString BuildFieldCondition(const VxField& field, const QString& value); // raises EDatabaseError
// Null, empty text or a number whose whole part is 0; also a value that cannot
// be read (logged). False without a field.
bool IsFieldEmpty(const VxField* field);
bool IsTextField(const VxField& field);
bool IsValidFieldName(const QString& name);

// Connection strings.
int DatabaseKindOf(const QString& connectionString);
QString DatabaseKindName(int kind);
QString ConnectionDataSource(const QString& connectionString);
QString RemoveConnectionDataSource(const QString& connectionString);

// Queries and data sets.
QString WhereClauseOfSelect(const QString& sql);
int GetRecordCount(const QString& table, const QString& secondLine, DbConnection& connection);
void SetTableFilter(VxDataSet& table, const QString& filter);
// Locate without letter case; false when no record matches or the search
// fails with an exception of ours (logged; an EAbort of a handler silently).
// Anything else propagates.
bool TryLocate(VxDataSet& table, const QString& keyFields, const QVariantList& keyValues);

// Umlauts written in the DOS code page 850 inside Windows-1252 text: the bytes,
// or the text as read from Windows-1252.
bool ContainsOemUmlauts(const QByteArray& text);
bool ContainsOemUmlauts(const QString& text);
QByteArray OemUmlautsToAnsi(const QByteArray& text);
QString OemUmlautsToAnsi(const QString& text);
