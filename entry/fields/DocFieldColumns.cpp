/*
 * Adds, retypes, renames and drops a document field as a column in the tables that carry it, so
 * that they stay alike. Adding, retyping and renaming build a pair of apply and undo for each
 * table and hand the list to runAll. That uses one transaction where the database can take back
 * schema changes, and otherwise undoes the finished tables one by one. DropColumn runs its
 * statements directly and has no undo. The operations share the counters m_step and m_steps, which
 * must be set before the first statement runs.
 */
#include "entry/fields/DocFieldColumns.h"

#include "foundation/database/VxDBUtil.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"

#include <QList>

#include <utility>

namespace {

// The order matters: RenameColumn asks the first table whether a native rename is possible, and
// DropColumn treats a failure on the first table as final.
const QStringList kDocFieldColumnsTables = {QStringLiteral("DOCUMENT"), QStringLiteral("FLDTEMPL"),
                                            QStringLiteral("DOCARCH")};
const QString kDocFieldColumnsOptionalTable = QStringLiteral("DOCARCH");

// The first error, with what could not be taken back after it.
EDatabaseError docFieldColumnsUndoFailed(const EDatabaseError& error, const QString& undoMessage) {
    // Kind and native code stay those of the first error, so a handler that tests them still sees
    // the original cause; only the message grows.
    return EDatabaseError(error.kind(), error.nativeCode(),
                          error.message() +
                              QStringLiteral("\rDie Änderung konnte nicht vollständig "
                                             "zurückgenommen werden: ") +
                              undoMessage);
}

} // namespace

DocFieldColumns::DocFieldColumns(DbConnection& connection)
    : m_connection(connection) {}

QStringList DocFieldColumns::Tables() const {
    // Names are compared without regard to case but returned as the database spells them, so later
    // statements use the existing spelling.
    const QStringList existing = m_connection.tableNames();
    QStringList tables;
    for (const QString& wanted : kDocFieldColumnsTables) {
        QString found;
        for (const QString& name : existing) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                found = name;
        }
        // A missing DOCUMENT or FLDTEMPL stays in, so that its statement fails.
        if (!found.isEmpty())
            tables << found;
        else if (wanted != kDocFieldColumnsOptionalTable)
            tables << wanted;
    }
    return tables;
}

void DocFieldColumns::AddColumn(const QString& name, const QString& columnType) {
    RequireValidFieldName(name);
    const DatabaseKind kind = kindOfEngine(m_connection.engine());
    QList<TableChange> changes;
    for (const QString& table : Tables()) {
        // The lambdas run after this loop has ended, so they must capture the table by value. The
        // undo calls exec directly instead of run and therefore does not count as progress.
        changes.append(
            {[this, table, name, columnType] { run(SqlAddColumn(table, name, columnType)); },
             [this, table, name, kind] { m_connection.exec(SqlDropColumn(table, name, kind)); }});
    }
    m_step = 0;
    m_steps = int(changes.size());
    runAll(changes);
}

void DocFieldColumns::AlterColumnType(const QString& name, const QString& columnType) {
    RequireValidFieldName(name);
    QList<TableChange> changes;
    for (const QString& table : Tables()) {
        // The old definition has to be read before anything changes, as the undo needs it. A
        // missing column raises its error here, while all tables are still untouched.
        const QString before = declaredType(table, name);
        changes.append(
            {[this, table, name, columnType] {
                 // AlterColumn works on the connection itself and does not pass through run, so
                 // the step is counted and reported here. The statement built below is only for
                 // the report.
                 ++m_step;
                 if (OnProgress)
                     OnProgress(m_step, m_steps,
                                SqlAlterColumn(table, name, columnType,
                                               kindOfEngine(m_connection.engine())));
                 AlterColumn(m_connection, table, name, columnType);
             },
             [this, table, name, before] { AlterColumn(m_connection, table, name, before); }});
    }
    m_step = 0;
    m_steps = int(changes.size());
    runAll(changes);
}

void DocFieldColumns::RenameColumn(const QString& oldName, const QString& newName,
                                   const QString& columnType) {
    RequireValidFieldName(oldName);
    RequireValidFieldName(newName);
    const QStringList tables = Tables();
    // An empty statement means that the dialect has no rename for this server version. The answer
    // for the first table decides for all of them.
    const bool native = NativeRename && !nativeRename(tables.value(0), oldName, newName).isEmpty();
    QList<TableChange> changes;
    for (const QString& table : tables) {
        if (native) {
            // The way back is the same rename with the two names exchanged.
            changes.append(
                {[this, table, oldName, newName] { run(nativeRename(table, oldName, newName)); },
                 [this, table, oldName, newName] {
                     m_connection.exec(nativeRename(table, newName, oldName));
                 }});
        } else {
            changes.append({[this, table, oldName, newName, columnType] {
                                renameThroughTemporary(table, oldName, newName, columnType);
                            },
                            [this, table, oldName, newName, columnType] {
                                renameThroughTemporary(table, newName, oldName, columnType);
                            }});
        }
    }
    m_step = 0;
    // Three tables make 3 steps with the native rename and 18 through the temporary column.
    m_steps = int(tables.size()) * (native ? 1 : 6);
    runAll(changes);
}

QStringList DocFieldColumns::DropColumn(const QString& name) {
    RequireValidFieldName(name);
    const DatabaseKind kind = kindOfEngine(m_connection.engine());
    const QStringList tables = Tables();
    m_step = 0;
    m_steps = int(tables.size());
    QStringList failures;
    for (const QString& table : tables) {
        const QString statement = SqlDropColumn(table, name, kind);
        try {
            run(statement);
        } catch (const EDatabaseError& error) {
            // When the first table fails, nothing has been dropped yet and the error goes to the
            // caller. Later failures are collected, so the remaining tables are still tried and
            // the columns already dropped stay dropped.
            if (table == tables.first())
                throw;
            failures << error.message() + QStringLiteral(":\r") + statement;
        }
    }
    return failures;
}

void DocFieldColumns::run(const QString& statement) {
    // Counting and reporting come before the execution, so a failing statement is the last one
    // that was reported.
    ++m_step;
    if (OnProgress)
        OnProgress(m_step, m_steps, statement);
    m_connection.exec(statement);
}

void DocFieldColumns::runAll(const QList<TableChange>& changes) {
    if (!m_connection.dialect().transactionalSchemaChanges()) {
        runUndoing(changes);
        return;
    }
    // A rollback covers all tables at once, so the undo functions are not used on this path.
    m_connection.beginTransaction();
    try {
        for (const TableChange& change : changes)
            change.apply();
    } catch (const EDatabaseError&) {
        m_connection.rollback();
        throw;
    }
    m_connection.commit();
}

// Schema changes that commit themselves: the tables already changed are
// changed back, newest first, and the first error goes on.
void DocFieldColumns::runUndoing(const QList<TableChange>& changes) {
    // Declared outside the try block because the handler needs it. A change that throws is not
    // counted: if the third one fails, done is 2 and the undo runs for indexes 1 and 0. The
    // failing change must clean up after itself, as renameThroughTemporary does.
    qsizetype done = 0;
    try {
        for (; done < changes.size(); ++done)
            changes.at(done).apply();
    } catch (const EDatabaseError& error) {
        QStringList undoFailures;
        // Taking back is no progress of the change.
        const Progress progress = std::exchange(OnProgress, nullptr);
        for (qsizetype i = done - 1; i >= 0; --i) {
            // A failed undo is noted and the loop goes on, so that as many tables as possible
            // return to their old state.
            try {
                changes.at(i).undo();
            } catch (const EDatabaseError& undoError) {
                undoFailures << undoError.message();
            }
        }
        // Restored before either throw below, otherwise the next operation would run without
        // progress reports.
        OnProgress = progress;
        if (!undoFailures.isEmpty())
            throw docFieldColumnsUndoFailed(error, undoFailures.join(QLatin1Char('\r')));
        throw;
    }
}

QString DocFieldColumns::nativeRename(const QString& table, const QString& oldName,
                                      const QString& newName) const {
    const SqlDialect& dialect = m_connection.dialect();
    // The version is asked from the server on each call, so every native rename and its undo sends
    // this query first.
    const QString version = m_connection.scalar(dialect.versionQuery()).toString();
    return dialect.renameColumn(table, oldName, newName, version);
}

// Six statements: the values go to VXTMPFIELD, the old column is dropped, the
// new one added and filled, VXTMPFIELD dropped. Without transactions a failure
// is repaired here: while VXTMPFIELD holds the only copy of the values the old
// column is made again from it before VXTMPFIELD goes; when that repair fails
// too, VXTMPFIELD stays with the values.
void DocFieldColumns::renameThroughTemporary(const QString& table, const QString& oldName,
                                             const QString& newName, const QString& columnType) {
    const QString temporary = QLatin1String(kTemporaryColumn);
    const DatabaseKind kind = kindOfEngine(m_connection.engine());
    // At every point at least one column holds the values: the old one until the third statement,
    // VXTMPFIELD from the second until the sixth. Reordering the steps would break this and the
    // repair below.
    const QStringList steps = {
        SqlAddColumn(table, temporary, columnType), SqlUpdateColumn(table, oldName, temporary),
        SqlDropColumn(table, oldName, kind),        SqlAddColumn(table, newName, columnType),
        SqlUpdateColumn(table, temporary, newName), SqlDropColumn(table, temporary, kind)};
    int done = 0;
    try {
        for (const QString& statement : steps) {
            run(statement);
            ++done;
        }
    } catch (const EDatabaseError& error) {
        // With transactions the rollback in runAll restores everything. With done at 0 the first
        // statement failed, so there is no temporary column to remove.
        if (m_connection.dialect().transactionalSchemaChanges() || done == 0)
            throw;
        QStringList repair;
        // The number of finished statements tells what exists. If filling the new column fails,
        // done is 4: the new column is dropped, the old one added and filled, then VXTMPFIELD
        // dropped. If the first copy fails, done is 1 and only VXTMPFIELD has to go.
        if (done >= 4)
            repair << SqlDropColumn(table, newName, kind);
        if (done >= 3)
            repair << SqlAddColumn(table, oldName, columnType)
                   << SqlUpdateColumn(table, temporary, oldName);
        // This must stay last in the list: the loop below ends at the first error, so an earlier
        // failure leaves the column and its values in place.
        repair << SqlDropColumn(table, temporary, kind);
        try {
            for (const QString& statement : repair)
                m_connection.exec(statement);
        } catch (const EDatabaseError& repairError) {
            throw docFieldColumnsUndoFailed(error, repairError.message());
        }
        throw;
    }
}

// The column's definition as it is now, to change it back.
QString DocFieldColumns::declaredType(const QString& table, const QString& column) const {
    // The NOT NULL is appended from the required flag, so a required VARCHAR(20) comes back as
    // "VARCHAR(20) NOT NULL" and the undo restores the constraint with the type.
    for (const FieldDef& field : m_connection.tableFields(table)) {
        if (field.name.compare(column, Qt::CaseInsensitive) == 0)
            return field.declaredType + (field.required ? QStringLiteral(" NOT NULL") : QString());
    }
    raiseDatabaseError(
        EDatabaseError::Other,
        QStringLiteral("Die Spalte \"%1\" ist in der Tabelle \"%2\" nicht vorhanden.")
            .arg(column, table));
}
