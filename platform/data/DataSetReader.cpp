#include "platform/data/DataSetReader.h"

#include "platform/data/FieldValue.h"
#include "platform/data/SqlDialect.h"

#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>

namespace {

// MariaDB pages double up to this size, so that reading a whole long result
// takes few statements and holds no more than this many rows twice.
constexpr int kLargestPage = 65536;

QVariantList rowOf(const QSqlQuery& query, int columns) {
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(query.isNull(i) ? QVariant() : query.value(i));
    return row;
}

// The limit on a line of its own: the statement may end in a "--" comment.
QString limited(const DbConnection& connection, const QString& sql, qsizetype rows,
                qsizetype offset) {
    return sql + QLatin1Char('\n') + connection.dialect().limit(rows, offset);
}

bool isMemoryDatabase(const QString& fileName) {
    return fileName.isEmpty() || fileName == QLatin1String(":memory:") ||
           fileName.startsWith(QLatin1String("file::memory:"));
}

} // namespace

bool DataSetReader::readsInPages(const DbConnection& connection) {
    return connection.engine() == DbEngine::MariaDB;
}

DataSetReader::DataSetReader(std::shared_ptr<DbConnection> connection)
    : m_connection(std::move(connection)) {}

DataSetReader::~DataSetReader() {
    close();
}

void DataSetReader::open(const ReadPlan& plan, int firstRows) {
    close();
    m_plan = plan;
    m_rowsRead = 0;
    m_rowsSource = 0;
    m_rowCount = -1;
    m_atEnd = false;
    m_pageSize = std::max(1, firstRows);
    if (readsWhole()) {
        readWhole(plan);
        return;
    }
    const bool pages = readsInPages(*m_connection);
    // Once the second SQLite connection exists, a statement there costs no
    // more than one on the first.
    if ((pages || !m_second) && probe(plan, firstRows))
        return;
    try {
        if (pages)
            openMariaDbPages();
        else
            openSqliteCursor();
    } catch (const EDatabaseError&) {
        // No second connection (a server's connection limit, say): the result
        // is read whole, which is slower but right; an error of the statement
        // itself comes again from there.
        close();
        m_second.reset();
        m_rowsSource = 0;
        m_atEnd = false;
        readWhole(plan);
    }
}

void DataSetReader::close() {
    if (m_cursor.isActive())
        m_cursor.finish();
    m_cursor = QSqlQuery();
    m_buffer.clear();
    m_bufferPos = 0;
    m_mode = Mode::Buffered;
    m_atEnd = true;
}

QList<QVariantList> DataSetReader::read(int maxRows) {
    while (buffered() < maxRows && !m_atEnd) {
        const int wanted = maxRows - int(buffered());
        if (m_mode == Mode::SqliteCursor)
            stepCursor(wanted);
        else if (m_mode == Mode::MariaDbPages)
            readPage(wanted);
        else
            m_atEnd = true;
    }
    const qsizetype count = std::min<qsizetype>(maxRows, buffered());
    QList<QVariantList> rows = m_buffer.mid(m_bufferPos, count);
    m_bufferPos += count;
    if (m_bufferPos == m_buffer.size()) {
        m_buffer.clear();
        m_bufferPos = 0;
    }
    m_rowsRead += count;
    return rows;
}

qsizetype DataSetReader::rowCount() {
    if (m_atEnd)
        return m_rowsSource;
    if (m_rowCount < 0) {
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM (%1\n) AS VX_COUNT").arg(m_plan.sql);
        QSqlQuery query = run(secondConnection(), sql, m_plan.values);
        m_rowCount = query.next() ? query.value(0).toLongLong() : 0;
        query.finish();
    }
    return m_rowCount;
}

bool DataSetReader::readsWhole() {
    if (m_connection->inTransaction())
        return true;
    if (readsInPages(*m_connection))
        return !m_plan.pageable;
    if (isMemoryDatabase(m_connection->settings().fileName))
        return true;
    if (m_journalWal < 0) {
        const QString mode =
            m_connection->scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
        m_journalWal = mode == QLatin1String("wal") ? 1 : 0;
    }
    return m_journalWal == 0;
}

void DataSetReader::readWhole(const ReadPlan& plan) {
    QSqlQuery query = run(*m_connection, plan.sql, plan.values);
    m_record = query.record();
    const int columns = m_record.count();
    while (query.next())
        m_buffer.append(rowOf(query, columns));
    if (query.lastError().isValid())
        throw m_connection->errorOf(query, plan.sql);
    query.finish();
    m_rowsSource = m_buffer.size();
    m_mode = Mode::Buffered;
    m_atEnd = true;
}

// Reads up to firstRows + 1 rows on the data set's own connection; true when
// that was the whole result.
bool DataSetReader::probe(const ReadPlan& plan, int firstRows) {
    const QString sql =
        readsInPages(*m_connection) ? limited(*m_connection, plan.sql, firstRows + 1, 0) : plan.sql;
    QSqlQuery query = run(*m_connection, sql, plan.values);
    m_record = query.record();
    const int columns = m_record.count();
    QList<QVariantList> rows;
    while (rows.size() <= firstRows && query.next())
        rows.append(rowOf(query, columns));
    if (query.lastError().isValid())
        throw m_connection->errorOf(query, sql);
    query.finish();
    if (rows.size() > firstRows)
        return false;
    m_buffer = rows;
    m_rowsSource = rows.size();
    m_mode = Mode::Buffered;
    m_atEnd = true;
    return true;
}

void DataSetReader::openSqliteCursor() {
    DbConnection& connection = secondConnection();
    m_cursor = run(connection, m_plan.sql, m_plan.values);
    m_record = m_cursor.record();
    m_mode = Mode::SqliteCursor;
}

// Each page is a statement of its own in autocommit: a transaction kept open
// between pages would hold the tables' metadata locks, so that another
// connection's ALTER TABLE, and every statement queued behind it, would wait
// while the data set is only browsed.
void DataSetReader::openMariaDbPages() {
    secondConnection();
    m_mode = Mode::MariaDbPages;
}

void DataSetReader::rowLeftReadPart() {
    if (m_mode == Mode::MariaDbPages && !m_atEnd && m_rowsSource > 0)
        --m_rowsSource;
}

void DataSetReader::stepCursor(int wanted) {
    const int columns = m_record.count();
    for (int i = 0; i < wanted; ++i) {
        if (!m_cursor.next()) {
            if (m_cursor.lastError().isValid())
                throw m_second->errorOf(m_cursor, m_plan.sql);
            m_cursor.finish();
            m_atEnd = true;
            return;
        }
        m_buffer.append(rowOf(m_cursor, columns));
        ++m_rowsSource;
    }
}

void DataSetReader::readPage(int wanted) {
    const int size = std::max(wanted, m_pageSize);
    m_pageSize = std::min(size * 2, kLargestPage);
    const QString sql = limited(*m_connection, m_plan.sql, size, m_rowsSource);
    QSqlQuery query = run(secondConnection(), sql, m_plan.values);
    const int columns = m_record.count();
    int rows = 0;
    while (query.next()) {
        m_buffer.append(rowOf(query, columns));
        ++rows;
    }
    if (query.lastError().isValid())
        throw m_second->errorOf(query, sql);
    query.finish();
    m_rowsSource += rows;
    if (rows != size)
        m_atEnd = true;
}

QSqlQuery DataSetReader::run(DbConnection& connection, const QString& sql,
                             const QVariantList& values) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(bindableValue(value));
        ok = query.exec();
    }
    if (!ok)
        throw connection.errorOf(query, sql);
    return query;
}

DbConnection& DataSetReader::secondConnection() {
    if (!m_second)
        m_second = m_connection->openCompanion();
    return *m_second;
}
