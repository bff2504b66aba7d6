#include "platform/data/DbStatement.h"

DbStatement::DbStatement(DbConnection& connection, const QString& sql)
    : m_connection(connection)
    , m_sql(sql)
    , m_query(connection.database()) {
    // Rows are read once, in order: the driver need not keep them.
    m_query.setForwardOnly(true);
}

QSqlQuery& DbStatement::exec(const QVariantList& values) {
    // Prepared on first use, so that a failing preparation raises like a
    // failing run and a statement that is never run costs nothing.
    if (!m_prepared) {
        if (!m_query.prepare(m_sql))
            throw m_connection.errorOf(m_query, m_sql);
        m_prepared = true;
    }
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

QVariant DbStatement::scalar(const QVariantList& values) {
    QSqlQuery& query = exec(values);
    QVariant value;
    if (query.next())
        value = query.value(0);
    query.finish();
    return value;
}
