#include "platform/data/DbStatement.h"

#include <QSqlResult>

#include <sqlite3.h>

DbStatement::DbStatement(DbConnection& connection, const QString& sql)
    : m_connection(connection)
    , m_sql(sql)
    , m_query(connection.database()) {
    // Rows are read once, in order: the driver need not keep them.
    m_query.setForwardOnly(true);
}

// Prepared on first use, so that a failing preparation raises like a
// failing run and a statement that is never run costs nothing.
void DbStatement::prepare() {
    if (!m_prepared) {
        if (!m_query.prepare(m_sql))
            throw m_connection.errorOf(m_query, m_sql);
        m_prepared = true;
    }
}

QSqlQuery& DbStatement::exec(const QVariantList& values) {
    prepare();
    m_query.finish();
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, DbConnection::boundValue(values.at(i)));
    if (!m_query.exec()) {
        // Prepared anew at the next run: the failure may come from a schema
        // that another connection changed.
        m_prepared = false;
        throw m_connection.errorOf(m_query, m_sql);
    }
    return m_query;
}

int DbStatement::execute(const QVariantList& values) {
    const int rows = exec(values).numRowsAffected();
    m_query.finish();
    return rows;
}

int DbStatement::executeIntegers(const std::vector<qint64>& values) {
    if (m_connection.engine() != DbEngine::SQLite)
        return execute(QVariantList(values.begin(), values.end()));
    prepare();
    m_query.finish();
    const QVariant handle = m_query.result() ? m_query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return execute(QVariantList(values.begin(), values.end()));
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    sqlite3_reset(statement);
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_int64(statement, int(i) + 1, values[i]);
    const int result = sqlite3_step(statement);
    sqlite3* database = sqlite3_db_handle(statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        const int rows = sqlite3_changes(database);
        sqlite3_reset(statement);
        return rows;
    }
    // Taken before the reset, which would report the error again.
    const EDatabaseError error =
        EDatabaseError::fromNativeError(DbEngine::SQLite, sqlite3_extended_errcode(database),
                                        QString::fromUtf8(sqlite3_errmsg(database)), m_sql);
    sqlite3_reset(statement);
    m_prepared = false; // as after a failing run through Qt
    throw error;
}

QVariant DbStatement::scalar(const QVariantList& values) {
    QSqlQuery& query = exec(values);
    QVariant value;
    if (query.next())
        value = query.value(0);
    query.finish();
    return value;
}
