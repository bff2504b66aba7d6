/*
 * Carries field definitions between VxDBFieldRow values and table DOCFLD, and the fields' own pick
 * lists between string lists and table ITEMLISTS. Before writing a definition the code asks which
 * columns DOCFLD has, and one shared routine turns the row into pairs of column and value for both
 * insert and update. Updates that match no row insert one instead. Writes run inside retryOnBusy,
 * so the work passed to it must bear being repeated. Nothing is cached between calls: each works
 * on the connection it is given.
 */
#include "archive/VxDBFieldRows.h"

#include "archive/VxDBField.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/ProgramTexts.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/SqlDialect.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace {

const QString kFieldTable = QStringLiteral("DOCFLD");
const QString kFieldNameColumn = QStringLiteral("FIELDNAME");
const QString kListNameColumn = QStringLiteral("ITMNAME");
const QString kLineBreak = QStringLiteral("\r\n");

// Texts are stored as texts, also when empty: a null QString would bind NULL.
QString storedText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QString flagText(bool value) {
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

// A stored flag: text that begins with T or Y (any case); NULL gives the default.
bool flagValue(const QVariant& value, bool defaultValue) {
    // Only NULL takes the default. An empty text is false even where the default is true, and so
    // is "1"; "True" and "yes" are true.
    if (value.isNull())
        return defaultValue;
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && QStringLiteral("TtYy").contains(text.at(0));
}

// The value of column in the current row of query; invalid when the table
// has no such column.
QVariant columnValue(const QSqlQuery& query, const QString& column) {
    const int index = query.record().indexOf(column);
    // An invalid QVariant counts as null, so for a missing column flagValue gives its default, and
    // toString and toInt give an empty text and 0.
    return index < 0 ? QVariant() : query.value(index);
}

QSet<QString> fieldTableColumns(DbConnection& connection) {
    QSet<QString> columns;
    // Upper-cased because the column names it is compared with below are written in upper case.
    for (const FieldDef& field : connection.tableFields(kFieldTable))
        columns.insert(field.name.toUpper());
    return columns;
}

using ColumnValues = QList<std::pair<QString, QVariant>>;

// The row's columns that the table has, with their values; DBEDITTABSH and
// ACCESSRIGHTS are added by the caller where they are written.
ColumnValues rowColumns(const VxDBFieldRow& row, const QSet<QString>& tableColumns) {
    // FILEPATH has two uses. For style 4 it holds the MultiSelect flag, so true is stored as "T"
    // and row.FilePath is not written; for the other styles it holds the path text.
    const QString filePath =
        row.EditStyle == esTreeComboOnly ? flagText(row.MultiSelect) : storedText(row.FilePath);
    const ColumnValues all{
        {kFieldNameColumn, row.FieldName.toUpper()},
        {QStringLiteral("CAPTION"), storedText(row.Caption)},
        {QStringLiteral("VISIBLE"), flagText(row.Visible)},
        {QStringLiteral("ALLOWEMPTY"), flagText(row.AllowEmpty)},
        {QStringLiteral("SHOWINSEARCHMENU"), flagText(row.ShowInSearchMenu)},
        {QStringLiteral("EDITSTYLE"), row.EditStyle},
        {QStringLiteral("UPDATELIST"), flagText(row.UpdateList)},
        {QStringLiteral("FILEPATH"), filePath},
        {QStringLiteral("GLOBALLIST"), flagText(row.GlobalList)},
    };
    ColumnValues present;
    // Columns unknown to this table are dropped without an error, and their values are not stored.
    for (const auto& column : all)
        if (tableColumns.contains(column.first))
            present.append(column);
    return present;
}

void insertRow(DbConnection& connection, const VxDBFieldRow& row, int dbEditTabSh,
               const QSet<QString>& tableColumns) {
    ColumnValues columns = rowColumns(row, tableColumns);
    // Added without a look at tableColumns, so DOCFLD must have this column, unlike those that
    // rowColumns filters.
    columns.append({QStringLiteral("DBEDITTABSH"), dbEditTabSh});
    // Only a new row gets empty rights. UpdateFieldRow does not name this column, so rights
    // already stored survive a change of the definition.
    if (tableColumns.contains(QStringLiteral("ACCESSRIGHTS")))
        columns.append({QStringLiteral("ACCESSRIGHTS"), QStringLiteral("")});
    QStringList names;
    QStringList placeholders;
    QVariantList values;
    // Names, placeholders and values grow in the same pass, which keeps each "?" at the position
    // of its value.
    for (const auto& [name, value] : std::as_const(columns)) {
        names.append(name);
        placeholders.append(QStringLiteral("?"));
        values.append(value);
    }
    connection.execute(
        QStringLiteral("INSERT INTO DOCFLD (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
        values);
}

// Names no secret: the field's name and caption.
QString savingErrorText(const VxDBFieldRow& row) {
    return formatText(rsErrorSavingToTable,
                      {QString(row.FieldName + QLatin1Char(',') + row.Caption), kFieldTable});
}

void insertRows(DbConnection& connection, const QList<VxDBFieldRow>& rows,
                const QSet<QString>& tableColumns) {
    for (const VxDBFieldRow& row : rows) {
        try {
            // Each row is retried by itself, so a busy database does not make the rows before it
            // be inserted again.
            retryOnBusy(connection,
                        [&] { insertRow(connection, row, row.DbEditTabSh, tableColumns); });
        } catch (const EDatabaseError& error) {
            // Only the text is extended by the field concerned. Kind and native code pass on
            // unchanged, so a caller can still tell the cause.
            throw EDatabaseError(error.kind(), error.nativeCode(),
                                 savingErrorText(row) + error.message());
        }
    }
}

} // namespace

QList<VxDBFieldRow> ReadFieldRows(DbConnection& connection) {
    QList<VxDBFieldRow> rows;
    // All columns are selected because naming one that the table lacks would make the statement
    // fail; columnValue deals with the gaps.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT * FROM DOCFLD"));
    while (query.next()) {
        VxDBFieldRow row;
        row.FieldName = columnValue(query, kFieldNameColumn).toString().toUpper();
        row.Caption = columnValue(query, QStringLiteral("CAPTION")).toString();
        row.Visible = flagValue(columnValue(query, QStringLiteral("VISIBLE")), false);
        // The only flag here that defaults to true: a field without a stored setting may stay
        // empty.
        row.AllowEmpty = flagValue(columnValue(query, QStringLiteral("ALLOWEMPTY")), true);
        row.ShowInSearchMenu =
            flagValue(columnValue(query, QStringLiteral("SHOWINSEARCHMENU")), false);
        row.DbEditTabSh = columnValue(query, QStringLiteral("DBEDITTABSH")).toInt();
        row.EditStyle = columnValue(query, QStringLiteral("EDITSTYLE")).toInt();
        row.UpdateList = flagValue(columnValue(query, QStringLiteral("UPDATELIST")), false);
        const QVariant filePath = columnValue(query, QStringLiteral("FILEPATH"));
        row.FilePath = filePath.toString();
        // The counterpart of rowColumns: "T" means multiple selection only for style 4. FilePath
        // keeps the raw text as well, which does no harm on saving, since style 4 writes the flag
        // instead.
        row.MultiSelect = row.EditStyle == esTreeComboOnly && flagValue(filePath, false);
        row.GlobalList = flagValue(columnValue(query, QStringLiteral("GLOBALLIST")), false);
        rows.append(row);
    }
    // Releases the result set before the caller goes on to use the connection.
    query.finish();
    return rows;
}

void RequireFieldRowFits(DbConnection& connection, const VxDBFieldRow& Row) {
    // Measured in upper case because that is the form stored, and it can be longer: "ß" becomes
    // "SS".
    const QString name = Row.FieldName.toUpper();
    for (const FieldDef& column : connection.tableFields(kFieldTable)) {
        // A size of 0 or less is taken as no limit. With a size of 20, a text of 20 characters
        // passes and one of 21 raises the error.
        if (column.type != FieldType::String || column.size <= 0)
            continue;
        const QString columnName = column.name.toUpper();
        if (columnName == kFieldNameColumn && characterCount(name) > column.size)
            raiseDatabaseError(EDatabaseError::Constraint,
                               QStringLiteral("Der Feldname \"%1\" ist zu lang (höchstens %2 "
                                              "Zeichen).")
                                   .arg(name, QString::number(column.size)));
        if (columnName == QLatin1String("CAPTION") && characterCount(Row.Caption) > column.size)
            raiseDatabaseError(EDatabaseError::Constraint,
                               QStringLiteral("Die Beschriftung \"%1\" des Feldes %2 ist zu "
                                              "lang (höchstens %3 Zeichen).")
                                   .arg(Row.Caption, name, QString::number(column.size)));
    }
}

void InsertFieldRow(DbConnection& connection, const VxDBFieldRow& Row, int DbEditTabSh) {
    const QSet<QString> tableColumns = fieldTableColumns(connection);
    // The tab sheet comes from the parameter; Row.DbEditTabSh is not used here.
    retryOnBusy(connection, [&] { insertRow(connection, Row, DbEditTabSh, tableColumns); });
}

void UpdateFieldRow(DbConnection& connection, const QString& OldName, const VxDBFieldRow& Row) {
    const QSet<QString> tableColumns = fieldTableColumns(connection);
    QStringList assignments;
    QVariantList values;
    ColumnValues columns = rowColumns(Row, tableColumns);
    columns.append({QStringLiteral("DBEDITTABSH"), Row.DbEditTabSh});
    for (const auto& [name, value] : columns) {
        assignments.append(name + QStringLiteral(" = ?"));
        values.append(value);
    }
    // The row is found by its old name, while the assignments already carry the new one. This is
    // how a field is renamed.
    const SqlDialect::Condition byName = connection.dialect().textEquals(kFieldNameColumn, OldName);
    const QString update = QStringLiteral("UPDATE DOCFLD SET %1 WHERE %2")
                               .arg(assignments.join(QStringLiteral(", ")), byName.sql);
    // The values of the condition must follow those of the assignments, because the "?" of WHERE
    // come last in the statement.
    values += byName.values;
    retryOnBusy(connection, [&] {
        // No row with the old name: the definition is inserted, with -1 in DBEDITTABSH instead of
        // the row's own value.
        if (connection.execute(update, values) == 0)
            insertRow(connection, Row, -1, tableColumns);
    });
}

void DeleteFieldRow(DbConnection& connection, const QString& FieldName) {
    const SqlDialect::Condition byName =
        connection.dialect().textEquals(kFieldNameColumn, FieldName);
    // A name without a row is no error; the statement then deletes nothing.
    retryOnBusy(connection, [&] {
        connection.execute(QStringLiteral("DELETE FROM DOCFLD WHERE ") + byName.sql, byName.values);
    });
}

void SaveFieldRows(DbConnection& connection, const QList<VxDBFieldRow>& Rows, bool UseTransaction) {
    const QSet<QString> tableColumns = fieldTableColumns(connection);
    const QString clear = QStringLiteral("DELETE FROM DOCFLD");
    if (!UseTransaction) {
        // Deleting and inserting are separate steps here. If a row fails, the old rows are gone
        // and the earlier new ones stay, unless a transaction of the caller covers them.
        retryOnBusy(connection, [&] { connection.execute(clear); });
        insertRows(connection, Rows, tableColumns);
        return;
    }
    // The retry encloses the whole transaction, so a repeat starts again with the deletion and not
    // in the middle of the rows.
    retryOnBusy(connection, [&] {
        connection.beginTransaction();
        try {
            connection.execute(clear);
            insertRows(connection, Rows, tableColumns);
            connection.commit();
        } catch (...) {
            // Brings the old rows back and ends the transaction before the error reaches
            // retryOnBusy; otherwise a new attempt would begin one inside the other.
            connection.rollback();
            throw;
        }
    });
}

QHash<QString, QStringList> ReadAllLocalPickLists(DbConnection& connection) {
    QHash<QString, QStringList> lists;
    QSqlQuery query = connection.exec(QStringLiteral("SELECT ITMNAME, ITMLIST FROM ITEMLISTS"));
    while (query.next())
        lists.insert(query.value(0).toString().toUpper(), textLines(query.value(1).toString()));
    query.finish();
    return lists;
}

QStringList ReadLocalPickList(DbConnection& connection, const QString& FieldName) {
    const SqlDialect::Condition byName =
        connection.dialect().textEquals(kListNameColumn, FieldName);
    return textLines(
        connection
            .scalar(QStringLiteral("SELECT ITMLIST FROM ITEMLISTS WHERE ") + byName.sql,
                    byName.values)
            .toString());
}

bool HasLocalPickList(DbConnection& connection, const QString& FieldName) {
    const SqlDialect::Condition byName =
        connection.dialect().textEquals(kListNameColumn, FieldName);
    // Counts rows instead of reading the list, so a stored list without entries still counts as
    // present.
    return connection
               .scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMLISTS WHERE ") + byName.sql,
                       byName.values)
               .toInt() > 0;
}

void WriteLocalPickList(DbConnection& connection, const QString& FieldName,
                        const QStringList& Items) {
    const SqlDialect::Condition byName =
        connection.dialect().textEquals(kListNameColumn, FieldName);
    // "Nord" and "Süd" become one text with CR LF between them and none at the end. An empty list
    // is stored as an empty text, not as NULL.
    const QString text = storedText(Items.join(kLineBreak));
    const QString update = QStringLiteral("UPDATE ITEMLISTS SET ITMLIST = ? WHERE ") + byName.sql;
    const QVariantList values = QVariantList{text} + byName.values;
    retryOnBusy(connection, [&] {
        // The first list of a field has no row to update yet, so one is inserted under the name as
        // passed, without upper-casing.
        if (connection.execute(update, values) == 0)
            connection.execute(
                QStringLiteral("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES (?, ?)"),
                {FieldName, text});
    });
}

void DeleteLocalPickList(DbConnection& connection, const QString& FieldName) {
    const SqlDialect::Condition byName =
        connection.dialect().textEquals(kListNameColumn, FieldName);
    // Removes the row itself, after which HasLocalPickList gives false; writing an empty list
    // would keep the row.
    retryOnBusy(connection, [&] {
        connection.execute(QStringLiteral("DELETE FROM ITEMLISTS WHERE ") + byName.sql,
                           byName.values);
    });
}
