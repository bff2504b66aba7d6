/*
 * Selects, renames and checks project paths for a project together with its sub-projects. The SQL
 * condition and RenamedProject apply the same rule, equal or beginning with the name and a
 * backslash, one in the database and one in memory. RequireRenamedProjectsFit uses both to compute
 * the new paths without writing them, so the two must change together.
 */
#include "archive/ProjectNames.h"

#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/FieldValue.h"

#include <QSqlQuery>

namespace {

const QChar ProjectDelimiter = u'\\';
const QString kProjectColumn = QStringLiteral("PROJECT");

// The declared length of the table's PROJECT column; 0 when it has none.
int projectColumnSize(const DbConnection& connection, const QString& table) {
    // A PROJECT column that is not of type String also gives 0, which the caller takes as no
    // limit.
    for (const FieldDef& field : connection.tableFields(table))
        if (field.name.compare(kProjectColumn, Qt::CaseInsensitive) == 0)
            return field.type == FieldType::String ? field.size : 0;
    return 0;
}

} // namespace

SqlDialect::Condition ProjectAndSubProjectsCondition(const SqlDialect& dialect,
                                                     const QString& OldName) {
    const SqlDialect::Condition same = dialect.textEquals(QStringLiteral("PROJECT"), OldName);
    SqlDialect::Condition condition;
    condition.sql = QStringLiteral("(PROJECT LIKE ?") + dialect.likeEscape() +
                    QStringLiteral(") OR (") + same.sql + QLatin1Char(')');
    // The values stand in the order of the "?" marks: the LIKE pattern, then those of the
    // equality. "%" is added after escaping, so it stays a wildcard.
    condition.values = {
        QVariant(dialect.escapeLike(OldName + ProjectDelimiter) + QLatin1Char('%'))};
    condition.values += same.values;
    return condition;
}

QString RenamedProject(const QString& Project, const QString& OldName, const QString& NewName) {
    if (Project.compare(OldName, Qt::CaseInsensitive) == 0)
        return NewName;
    const QString parent = OldName + ProjectDelimiter;
    if (!Project.startsWith(parent, Qt::CaseInsensitive))
        return Project;
    // For "kunden\Nord" with "Kunden" renamed to "Partner", parent has 7 characters and
    // "Partner\Nord" results.
    return NewName + ProjectDelimiter + Project.mid(parent.size());
}

void RequireRenamedProjectsFit(DbConnection& connection, const QStringList& Tables,
                               const QString& OldName, const QString& NewName) {
    const SqlDialect::Condition condition =
        ProjectAndSubProjectsCondition(connection.dialect(), OldName);
    for (const QString& table : Tables) {
        const int size = projectColumnSize(connection, table);
        if (size <= 0)
            continue;
        QSqlQuery rows = connection.exec(QStringLiteral("SELECT PROJECT FROM ") + table +
                                             QStringLiteral(" WHERE ") + condition.sql,
                                         condition.values);
        while (rows.next()) {
            const QString renamed = RenamedProject(rows.value(0).toString(), OldName, NewName);
            // Renaming "Kunden" to "Kundenbetreuung" turns "Kunden\Nord" into 20 characters: a
            // column of 20 takes it, one of 19 raises.
            if (characterCount(renamed) > size)
                raiseDatabaseError(
                    EDatabaseError::Constraint,
                    QStringLiteral("Der Projektname \"%1\" ist zu lang für die Tabelle %2 "
                                   "(höchstens %3 Zeichen). Das Projekt \"%4\" wurde nicht "
                                   "umbenannt.")
                        .arg(renamed, table, QString::number(size), OldName));
        }
    }
}
