// The routines that work on a connection, a data set or a field.
#include "foundation/database/VxDBUtil.h"

#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/SqlTokenizer.h"
#include "platform/data/VxDataSet.h"

#include <QDebug>
#include <QLocale>

#include <cmath>

namespace {

QString numberCondition(const VxField& field, const QString& value) {
    QString number = value.trimmed();
    if (number.contains(QLatin1Char(',')) && !number.contains(QLatin1Char('.')))
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(parsed))
        throw EDatabaseError(
            EDatabaseError::Other, 0,
            QStringLiteral("\"%1\" ist kein gültiger Zahlenwert für das Feld \"%2\".")
                .arg(value, field.FieldName()));
    return field.FieldName() + QLatin1Char('=') + number;
}

// The condition with each "?" replaced by its value, quoted.
QString withQuotedValues(const QString& condition, const QVariantList& values) {
    QString sql;
    qsizetype copied = 0;
    qsizetype next = 0;
    for (const SqlToken& token : tokenizeSql(condition)) {
        if (!token.isSymbol('?'))
            continue;
        sql += QStringView(condition).mid(copied, token.start - copied);
        sql += QuoteSqlString(values.at(next++).toString());
        copied = token.end;
    }
    return sql + QStringView(condition).mid(copied);
}

// The user's "%" and "_" stay wildcards; every other character, the escape
// character among them, matches literally, without letter case by the
// searches' rule (SqlDialect::foldedLike).
QString likeCondition(const VxField& field, const QString& value) {
    const SqlDialect& dialect = field.DataSet().Connection()->dialect();
    return withQuotedValues(dialect.foldedLike(field.FieldName()),
                            {dialect.wildcardPattern(value)});
}

QDateTime parsedDateTime(const QString& value) {
    const QString text = value.trimmed();
    for (const char* format : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
}

QString dateCondition(const VxField& field, const QString& value) {
    const QDateTime parsed = parsedDateTime(value);
    if (!parsed.isValid())
        throw EDatabaseError(EDatabaseError::Other, 0,
                             QStringLiteral("\"%1\" ist kein gültiges Datum für das Feld \"%2\".")
                                 .arg(value, field.FieldName()));
    return field.FieldName() + QLatin1Char('=') +
           QuoteSqlString(DbConnection::dateTimeText(parsed));
}

// A text field equal to value without letter case (SqlDialect::textEquals),
// with the values quoted into the condition.
QString textCondition(const VxField& field, const QString& value) {
    const SqlDialect::Condition condition =
        field.DataSet().Connection()->dialect().textEquals(field.FieldName(), value);
    return withQuotedValues(condition.sql, condition.values);
}

const QString kRebuildSavepoint = QStringLiteral("VX_ALTER_COLUMN");
// Around a rebuild, and put back after a failed one.
const QStringList kRebuildSessionOn = {QStringLiteral("PRAGMA foreign_keys = OFF"),
                                       QStringLiteral("PRAGMA legacy_alter_table = ON")};
const QStringList kRebuildSessionOff = {QStringLiteral("PRAGMA legacy_alter_table = OFF"),
                                        QStringLiteral("PRAGMA foreign_keys = ON")};

// SQLite cannot change a column: the table is renamed, created anew from its
// own CREATE TABLE text with the column's new definition, refilled and the old
// one dropped; its indexes and triggers (dropped with it) are created again.
// Foreign keys are off and the legacy rename keeps other tables' references to
// the table's name, so nothing refers to the renamed copy.
QStringList sqliteRebuildStatements(DbConnection& connection, const QString& table,
                                    const QString& column, const QString& columnType) {
    const QString name =
        connection
            .scalar(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                {table})
            .toString();
    if (name.isEmpty())
        throw EDatabaseError(EDatabaseError::Other, 0,
                             QStringLiteral("Die Tabelle \"%1\" ist nicht vorhanden.").arg(table));
    const QString createSql =
        connection.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {name})
            .toString();
    const QString newCreate = ReplaceColumnDefinition(createSql, column, columnType);
    if (newCreate.isEmpty())
        throw EDatabaseError(
            EDatabaseError::Other, 0,
            QStringLiteral("Die Spalte \"%1\" ist in der Tabelle \"%2\" nicht vorhanden.")
                .arg(column, name));
    QStringList dependents;
    QSqlQuery query = connection.exec(
        "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
        "AND sql IS NOT NULL ORDER BY type, name",
        {name});
    while (query.next())
        dependents << query.value(0).toString();
    const SqlDialect& dialect = connection.dialect();
    const QString quotedName = dialect.quoteIdentifier(name);
    const QString copy = dialect.quoteIdentifier(QStringLiteral("VX_REBUILD_") + name);
    QStringList statements = kRebuildSessionOn;
    statements << QStringLiteral("SAVEPOINT ") + kRebuildSavepoint
               << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedName, copy) << newCreate
               << QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quotedName, copy)
               << QStringLiteral("DROP TABLE %1").arg(copy);
    statements << dependents;
    statements << QStringLiteral("RELEASE ") + kRebuildSavepoint;
    statements << kRebuildSessionOff;
    return statements;
}

} // namespace

QStringList AlterColumnStatements(DbConnection& connection, const QString& table,
                                  const QString& column, const QString& columnType) {
    // MariaDB keeps table names with case on Linux; find the table in any case
    // as the rest of the data layer does.
    QString name = table;
    for (const QString& existing : connection.tableNames()) {
        if (existing.compare(table, Qt::CaseInsensitive) == 0)
            name = existing;
    }
    const QString alter = connection.dialect().alterColumn(name, column, columnType);
    if (alter.isEmpty()) // SQLite cannot change a column
        return sqliteRebuildStatements(connection, table, column, columnType);
    return {alter};
}

void AlterColumn(DbConnection& connection, const QString& table, const QString& column,
                 const QString& columnType) {
    const QStringList statements = AlterColumnStatements(connection, table, column, columnType);
    bool inSavepoint = false;
    try {
        for (const QString& statement : statements) {
            connection.exec(statement);
            if (statement.startsWith(QLatin1String("SAVEPOINT ")))
                inSavepoint = true;
            else if (statement.startsWith(QLatin1String("RELEASE ")))
                inSavepoint = false;
        }
    } catch (const EDatabaseError&) {
        if (inSavepoint) {
            connection.exec(QStringLiteral("ROLLBACK TO ") + kRebuildSavepoint);
            connection.exec(QStringLiteral("RELEASE ") + kRebuildSavepoint);
        }
        // A rebuild puts the session's pragmas back after a failure too.
        if (statements.endsWith(kRebuildSessionOff.last())) {
            for (const QString& statement : kRebuildSessionOff)
                connection.exec(statement);
        }
        throw;
    }
}

QString BuildFieldCondition(const VxField& field, const QString& value) {
    switch (field.DataType()) {
    case FieldType::String:
    case FieldType::Memo: {
        const bool pattern = value.contains(QLatin1Char('_')) || value.contains(QLatin1Char('%'));
        if (pattern)
            return likeCondition(field, value);
        return textCondition(field, value);
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return numberCondition(field, value);
    case FieldType::DateTime:
        return dateCondition(field, value);
    default:
        throw EDatabaseError(
            EDatabaseError::Other, 0,
            QStringLiteral("Für das Feld \"%1\" kann keine Suchbedingung gebildet werden.")
                .arg(field.FieldName()));
    }
}

bool IsFieldEmpty(const VxField* field) {
    if (!field)
        return false;
    try {
        if (field->IsNull() || field->AsString().isEmpty())
            return true;
        switch (field->DataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            return field->AsLargeInt() == 0;
        case FieldType::Float:
            return field->AsFloat() == 0.0; // 0.9 is a value, not an empty field
        default:
            return false;
        }
    } catch (const EDatabaseError& error) {
        qWarning().noquote() << "IsFieldEmpty:" << error.message();
        return true;
    }
}

bool IsTextField(const VxField& field) {
    if (field.DataType() == FieldType::Memo)
        return true;
    return field.DataType() == FieldType::String && field.Size() > 1;
}

int GetRecordCount(const QString& table, const QString& secondLine, DbConnection& connection) {
    QString sql = QStringLiteral("SELECT COUNT(*) AS FRECORDCOUNT FROM ") + table;
    if (!secondLine.isEmpty())
        sql += QLatin1Char('\n') + secondLine;
    try {
        QSqlQuery query = connection.exec(sql);
        if (!query.next())
            return -1;
        bool ok = false;
        const int count = query.value(0).toInt(&ok);
        return ok ? count : -1;
    } catch (const EDatabaseError&) {
        return -1;
    }
}

void SetTableFilter(VxDataSet& table, const QString& filter) {
    table.SetFiltered(false);
    table.SetFilter(filter);
    if (!filter.isEmpty())
        table.SetFiltered(true);
}

bool TryLocate(VxDataSet& table, const QString& keyFields, const QVariantList& keyValues) {
    try {
        return table.Locate(keyFields, keyValues, LocateOptions{.caseInsensitive = true});
    } catch (const EAbort&) {
        return false; // a handler refused the move and has told the user why
    } catch (const Exception& error) {
        qWarning().noquote() << "TryLocate:" << error.message();
        return false;
    }
}
