#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;

// The column of a document field in the archive's document tables: DOCUMENT,
// the field templates FLDTEMPL and, when it exists, DOCARCH. A change reaches
// all of them or none: SQLite changes them in one transaction; on MariaDB,
// whose schema changes commit themselves, a failure undoes the tables already
// changed. Names must be plain field names (checked); column types come from
// SqlTypeName. Failures raise EDatabaseError naming the failing statement.
class DocFieldColumns {
public:
    // Before each statement: its number from 1, their total and its text.
    using Progress = std::function<void(int step, int steps, const QString& statement)>;

    explicit DocFieldColumns(DbConnection& connection);

    // The tables as the database spells them, DOCARCH only when present.
    QStringList Tables() const;

    void AddColumn(const QString& name, const QString& columnType);
    // A new type or size; SQLite rebuilds each table with its rows.
    void AlterColumnType(const QString& name, const QString& columnType);
    // In place where the server can rename a column, else through the
    // temporary column VXTMPFIELD.
    void RenameColumn(const QString& oldName, const QString& newName, const QString& columnType);
    // A failure on DOCUMENT raises and changes nothing; a failure on another
    // table cannot be undone there (its values are gone elsewhere): it is
    // returned as "<message>:\r<statement>" and the other tables go on.
    QStringList DropColumn(const QString& name);

    Progress OnProgress;
    // Off: the temporary-column rename of servers without RENAME COLUMN.
    bool NativeRename = true;

    static constexpr const char* kTemporaryColumn = "VXTMPFIELD";

private:
    // One table's change and what takes it back.
    struct TableChange {
        std::function<void()> apply;
        std::function<void()> undo;
    };

    DbConnection& m_connection;
    int m_step = 0;
    int m_steps = 0;

    void run(const QString& statement);
    void runAll(const QList<TableChange>& changes);
    void runUndoing(const QList<TableChange>& changes);
    QString nativeRename(const QString& table, const QString& oldName,
                         const QString& newName) const;
    void renameThroughTemporary(const QString& table, const QString& oldName,
                                const QString& newName, const QString& columnType);
    QString declaredType(const QString& table, const QString& column) const;
};
