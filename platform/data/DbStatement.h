#pragma once

#include "platform/data/DbConnection.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

// A statement prepared once and run many times with new values, for loops
// that write many rows (the full-text index). It belongs to its connection's
// thread and must not outlive the connection. Failures raise EDatabaseError
// as DbConnection's own calls do.
class DbStatement {
public:
    DbStatement(DbConnection& connection, const QString& sql);
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    const QString& sql() const { return m_sql; }
    // Runs the statement with the values bound in order; the query stays
    // positioned before its first row and reads forward only.
    QSqlQuery& exec(const QVariantList& values);
    int execute(const QVariantList& values); // rows affected
    // The same for a statement that takes only integers (the full-text
    // index's rows of two ids): on SQLite bound and run through SQLite's own
    // interface, since Qt's driver makes and converts a QVariant and looks up
    // the parameter's name for every value.
    int executeIntegers(const std::vector<qint64>& values);
    // The first column of the first row; null when there is none.
    QVariant scalar(const QVariantList& values);
    // Whether a run has not been finished yet (its rows may still be read).
    bool isBeingRead() const { return m_query.isActive(); }

private:
    void prepare();

    DbConnection& m_connection;
    QString m_sql;
    QSqlQuery m_query;
    bool m_prepared = false;
};
