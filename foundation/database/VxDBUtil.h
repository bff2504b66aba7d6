#pragma once

#include "platform/data/SqlDialect.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;
class VxDataSet;
class VxField;

// The SQL dialect helpers of the database code: they turn values, field types
// and schema changes into SQL text for a database kind (DatabaseKind and
// TFieldType: platform/data/SqlDialect.h). The kinds of our engines (1 SQLite,
// 4 MariaDB) take their SQL from the engine's SqlDialect; the others keep their
// own texts here. Nothing here holds a connection of its own.

// Values and types as SQL text.
// A string literal: the text between apostrophes, each apostrophe doubled.
// Raises EDatabaseError for text with a NUL character (bind such a value).
QString QuoteSqlString(const QString& text);
QString SqlBoolText(bool value);
QString SqlNullText(DatabaseKind kind = dbkUnknown);
QString SqlNotNullText(DatabaseKind kind = dbkUnknown);
// format is a classic date-time format ("yyyy-mm-dd hh:nn:ss"); empty chooses
// the kind's own. The file database always uses its engine's one text form
// (SqlDialect::dateTimeText).
QString SqlDateTimeLiteral(DatabaseKind kind, const QString& format, const QDateTime& value);
QString SqlTypeName(TFieldType fieldType, int size, DatabaseKind kind);
// The type for the engine of the connection.
QString SqlTypeName(TFieldType fieldType, int size, DbConnection& connection);
QString ColumnDefinition(const QString& column, TFieldType fieldType, int size, bool allowNull,
                         DatabaseKind kind);

// Schema statements. The file database has no ALTER COLUMN: SqlAlterColumn
// gives an empty text for it; use AlterColumnStatements or AlterColumn there.
QString SqlAddColumn(const QString& table, const QString& column, const QString& columnType);
QString SqlDropColumn(const QString& table, const QString& column, DatabaseKind kind);
QString SqlAlterColumn(const QString& table, const QString& column, const QString& columnType,
                       DatabaseKind kind);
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
// Null, empty text or a number that is 0 (a float exactly 0); also a value
// that cannot be read (logged). False without a field.
bool IsFieldEmpty(const VxField* field);
bool IsTextField(const VxField& field);
bool IsValidFieldName(const QString& name);
// Raises EDatabaseError „"<name>" ist kein gültiger Tabellen- oder Feldname."
// unless IsValidFieldName: for names that go into statements as identifiers.
void RequireValidFieldName(const QString& name);

// Connection strings.
DatabaseKind DatabaseKindOf(const QString& connectionString);
QString DatabaseKindName(DatabaseKind kind);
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
