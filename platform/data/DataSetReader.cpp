#include "platform/data/DataSetReader.h"

#include "platform/data/FieldValue.h"
#include "platform/data/MariaDbStream.h"
#include "platform/data/SqlDialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>

#include <sqlite3.h>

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
    m_statement = nullptr;
    m_rowPending = false;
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

// Qt runs the statement (and so knows its columns) and stands on its first
// row; from there the reader steps the statement itself, since Qt's driver
// would turn every value of every row into a QVariant.
void DataSetReader::openSqliteCursor() {
    DbConnection& connection = secondConnection();
    m_cursor = run(connection, m_plan.sql, m_plan.values);
    m_record = m_cursor.record();
    m_mode = Mode::SqliteCursor;
    const QVariant handle = m_cursor.result() ? m_cursor.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        throw EDatabaseError(EDatabaseError::Other, 0,
                             QStringLiteral("Der SQLite-Treiber gibt seine Anweisung nicht her."));
    m_statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    m_rowPending = m_statement && sqlite3_data_count(m_statement) > 0;
    if (!m_rowPending) {
        m_statement = nullptr;
        m_cursor.finish();
        m_atEnd = true;
    }
}

// Moves the statement to its next row; false at the end, where it is finished.
bool DataSetReader::stepStatement() {
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    if (!m_statement)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    sqlite3_stmt* statement = m_statement;
    m_statement = nullptr;
    m_atEnd = true;
    if (result != SQLITE_DONE) {
        sqlite3* handle = sqlite3_db_handle(statement);
        const EDatabaseError error =
            EDatabaseError::fromNativeError(DbEngine::SQLite, sqlite3_extended_errcode(handle),
                                            QString::fromUtf8(sqlite3_errmsg(handle)), m_plan.sql);
        m_cursor.finish();
        throw error;
    }
    m_cursor.finish();
    return false;
}

int DataSetReader::readSqliteRows(int maxRows, const std::function<void(sqlite3_stmt*)>& decode) {
    const int rows = stepRows(maxRows, decode);
    m_rowsRead += rows;
    return rows;
}

int DataSetReader::stepRows(int maxRows, const std::function<void(sqlite3_stmt*)>& decode) {
    int rows = 0;
    while (rows < maxRows && !m_atEnd) {
        sqlite3_stmt* statement = m_statement;
        if (!stepStatement())
            break;
        decode(statement);
        ++rows;
        ++m_rowsSource;
    }
    return rows;
}

QVariant DataSetReader::sqliteValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const void* text = sqlite3_column_text16(statement, column);
        const int bytes = sqlite3_column_bytes16(statement, column);
        return QString(static_cast<const QChar*>(text), bytes / int(sizeof(QChar)));
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(statement, column);
        const int bytes = sqlite3_column_bytes(statement, column);
        return QByteArray(static_cast<const char*>(blob), bytes);
    }
    default:
        return {};
    }
}

// Each page is a statement of its own in autocommit: a transaction kept open
// between pages would hold the tables' metadata locks, so that another
// connection's ALTER TABLE, and every statement queued behind it, would wait
// while the data set is only browsed.
void DataSetReader::openMariaDbPages() {
    secondConnection();
    m_mode = Mode::MariaDbPages;
    m_bound.clear();
    for (const QVariant& value : std::as_const(m_plan.values))
        m_bound.append(bindableValue(value));
    m_streamable = MariaDbStream::bindsValues(m_bound);
}

void DataSetReader::rowLeftReadPart() {
    if (m_mode == Mode::MariaDbPages && !m_atEnd && m_rowsSource > 0)
        --m_rowsSource;
}

void DataSetReader::stepCursor(int wanted) {
    const int columns = m_record.count();
    stepRows(wanted, [&](sqlite3_stmt* statement) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(sqliteValue(statement, i));
        m_buffer.append(row);
    });
}

int DataSetReader::nextPageSize(int wanted) {
    const int size = std::max(wanted, m_pageSize);
    m_pageSize = std::min(size * 2, kLargestPage);
    return size;
}

void DataSetReader::readPage(int wanted) {
    const int size = nextPageSize(wanted);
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

// The page is read whole before the call returns: a statement left half read
// would keep the connection from every other one and its tables' metadata
// locked while the data set is browsed.
int DataSetReader::readMariaDbRows(int maxRows,
                                   const std::function<void(const MariaDbStream&)>& decode) {
    const int size = nextPageSize(maxRows);
    MariaDbStream stream(secondConnection(), limited(*m_connection, m_plan.sql, size, m_rowsSource),
                         m_bound);
    int rows = 0;
    while (stream.next()) {
        decode(stream);
        ++rows;
    }
    m_rowsSource += rows;
    m_rowsRead += rows;
    if (rows != size)
        m_atEnd = true;
    return rows;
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
