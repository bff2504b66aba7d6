#include "platform/data/MariaDbStream.h"

#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <mysql.h>

#include <algorithm>
#include <vector>

namespace {

// A text column's value up to this size is fetched with its row; a longer
// one (a long text or BLOB) is fetched again into a buffer of its size.
constexpr unsigned long kInlineBytes = 16384;

MYSQL* handleOf(DbConnection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    // Qt names the type as the driver's header spells it, or by its struct.
    const char* type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "MYSQL*") != 0 && qstrcmp(type, "st_mysql*") != 0))
        throw EDatabaseError(
            EDatabaseError::Other, 0,
            QStringLiteral("Der MariaDB-Treiber gibt seine Verbindung nicht her."));
    return *static_cast<MYSQL* const*>(handle.constData());
}

bool isInteger(enum_field_types type) {
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT: // the driver reads its bytes as the text of a number
        return true;
    default:
        return false;
    }
}

// The types whose binary flag makes the driver read bytes.
bool isText(enum_field_types type) {
    switch (type) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        return true;
    default:
        return false;
    }
}

} // namespace

// A prepared statement: its values bound as Qt's driver binds them, its
// result streamed (no mysql_stmt_store_result, which Qt's driver calls) and
// every column fetched as text.
class MariaDbStream::Prepared {
public:
    Prepared(MYSQL* mysql, const QString& sql, const QVariantList& values)
        : m_statement(mysql_stmt_init(mysql))
        , m_stmt(m_statement.get())
        , m_sql(sql) {
        if (!m_stmt)
            throw EDatabaseError::fromNativeError(DbEngine::MariaDB, int(mysql_errno(mysql)),
                                                  QString::fromUtf8(mysql_error(mysql)), sql);
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(m_stmt, text.constData(), (unsigned long)text.size()) != 0)
            throw error();
        if (mysql_stmt_param_count(m_stmt) != (unsigned long)values.size())
            throw EDatabaseError(EDatabaseError::Other, 0,
                                 QStringLiteral("Die Anzahl der Werte passt nicht zur Anweisung."));
        bindValues(values);
        if (mysql_stmt_execute(m_stmt) != 0)
            throw error();
        m_metadata.reset(mysql_stmt_result_metadata(m_stmt));
        m_meta = m_metadata.get();
        if (m_meta)
            bindColumns();
    }

    // Whether values of these types are bound here; Qt's driver binds others.
    static bool binds(const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    }

    int columnCount() const { return int(m_binds.size()); }
    MYSQL_FIELD* fields() const { return m_meta ? mysql_fetch_fields(m_meta) : nullptr; }
    char** row() { return m_row.data(); }
    unsigned long* lengths() { return m_lengths.data(); }

    bool next() {
        if (m_binds.empty())
            return false;
        if (m_rebind && mysql_stmt_bind_result(m_stmt, m_binds.data()) != 0)
            throw error();
        m_rebind = false;
        const int result = mysql_stmt_fetch(m_stmt);
        if (result == MYSQL_NO_DATA)
            return false;
        if (result == MYSQL_DATA_TRUNCATED)
            fetchTruncated();
        else if (result != 0)
            throw error();
        for (size_t i = 0; i < m_binds.size(); ++i)
            m_row[i] = m_nulls[i] ? nullptr : m_buffers[i].data();
        return true;
    }

    EDatabaseError error() const {
        return EDatabaseError::fromNativeError(DbEngine::MariaDB, int(mysql_stmt_errno(m_stmt)),
                                               QString::fromUtf8(mysql_stmt_error(m_stmt)), m_sql);
    }

private:
    // Storage of one bound value; the binds point into it.
    struct Param {
        qint64 integer = 0;
        qint32 integer32 = 0;
        signed char tiny = 0;
        double real = 0;
        QByteArray bytes;
        unsigned long length = 0;
        my_bool null = 0;
    };

    // As Qt's driver: the integer and floating-point types by their size,
    // bytes as a BLOB, text (and NULL) as a string in UTF-8.
    void bindValues(const QVariantList& values) {
        m_params.resize(values.size());
        std::vector<MYSQL_BIND> binds(values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            Param& param = m_params[size_t(i)];
            MYSQL_BIND& bind = binds[size_t(i)];
            param.null = !value.isValid() || value.isNull();
            bind.is_null = &param.null;
            switch (value.typeId()) {
            case QMetaType::QByteArray:
                param.bytes = value.toByteArray();
                bind.buffer_type = MYSQL_TYPE_BLOB;
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
                param.integer32 = qint32(value.toLongLong());
                bind.buffer_type = MYSQL_TYPE_LONG;
                bind.buffer = &param.integer32;
                bind.is_unsigned = value.typeId() == QMetaType::UInt;
                continue;
            case QMetaType::Bool:
                param.tiny = value.toBool() ? 1 : 0;
                bind.buffer_type = MYSQL_TYPE_TINY;
                bind.buffer = &param.tiny;
                continue;
            case QMetaType::Double:
                param.real = value.toDouble();
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &param.real;
                continue;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                param.integer = qint64(value.toULongLong());
                if (value.typeId() == QMetaType::LongLong)
                    param.integer = value.toLongLong();
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &param.integer;
                bind.is_unsigned = value.typeId() == QMetaType::ULongLong;
                continue;
            default:
                param.bytes = value.toString().toUtf8();
                bind.buffer_type = MYSQL_TYPE_STRING;
                break;
            }
            param.length = (unsigned long)param.bytes.size();
            bind.buffer = param.bytes.data();
            bind.buffer_length = param.length;
            bind.length = &param.length;
        }
        if (!binds.empty() && mysql_stmt_bind_param(m_stmt, binds.data()) != 0)
            throw error();
    }

    // Every column as text, into a buffer of its declared size (at most
    // kInlineBytes): floating-point numbers are written to fit the buffer, so
    // theirs is the size Qt's driver gives them.
    void bindColumns() {
        const size_t columns = mysql_num_fields(m_meta);
        const MYSQL_FIELD* columnFields = mysql_fetch_fields(m_meta);
        m_binds.assign(columns, MYSQL_BIND{});
        m_buffers.resize(columns);
        m_lengths.assign(columns, 0);
        m_nulls.assign(columns, 0);
        m_truncated.assign(columns, 0);
        m_row.assign(columns, nullptr);
        for (size_t i = 0; i < columns; ++i) {
            const unsigned long declared = columnFields[i].length;
            m_buffers[i].resize(declared < kInlineBytes ? declared + 1 : kInlineBytes);
            pointBind(i);
        }
        m_rebind = true;
    }

    void pointBind(size_t column) {
        MYSQL_BIND& bind = m_binds[column];
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = m_buffers[column].data();
        bind.buffer_length = (unsigned long)m_buffers[column].size();
        bind.length = &m_lengths[column];
        bind.is_null = &m_nulls[column];
        bind.error = &m_truncated[column];
    }

    // A value longer than its buffer: the buffer grows to it (and stays so for
    // the rows after) and the value is fetched again.
    void fetchTruncated() {
        for (size_t i = 0; i < m_binds.size(); ++i) {
            if (!m_truncated[i] || m_nulls[i])
                continue;
            m_buffers[i].resize(size_t(m_lengths[i]) + 1);
            pointBind(i);
            if (mysql_stmt_fetch_column(m_stmt, &m_binds[i], (unsigned int)i, 0) != 0)
                throw error();
            m_rebind = true;
        }
    }

    struct CloseStatement {
        void operator()(MYSQL_STMT* statement) const {
            mysql_stmt_close(statement); // reads the rows not yet read
        }
    };
    struct FreeResult {
        void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
    };

    // Also when the constructor raises; the result goes before its statement.
    std::unique_ptr<MYSQL_STMT, CloseStatement> m_statement;
    std::unique_ptr<MYSQL_RES, FreeResult> m_metadata;
    MYSQL_STMT* m_stmt = nullptr;
    MYSQL_RES* m_meta = nullptr;
    QString m_sql;
    std::vector<Param> m_params;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<std::vector<char>> m_buffers;
    std::vector<unsigned long> m_lengths;
    std::vector<my_bool> m_nulls;
    std::vector<my_bool> m_truncated;
    std::vector<char*> m_row;
    bool m_rebind = false;
};

bool MariaDbStream::bindsValues(const QVariantList& values) {
    return std::all_of(values.begin(), values.end(), &Prepared::binds);
}

MariaDbStream::MariaDbStream(DbConnection& connection, const QString& sql,
                             const QVariantList& values)
    : m_mysql(handleOf(connection))
    , m_sql(sql) {
    if (!values.isEmpty()) {
        m_prepared = std::make_unique<Prepared>(m_mysql, sql, values);
        m_columns = m_prepared->columnCount();
        m_fields = m_prepared->fields();
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), (unsigned long)text.size()) != 0)
        throw lastError();
    m_result = mysql_use_result(m_mysql);
    if (!m_result) {
        if (mysql_errno(m_mysql) != 0)
            throw lastError();
        return; // a statement without rows
    }
    m_columns = int(mysql_num_fields(m_result));
    m_fields = mysql_fetch_fields(m_result);
}

MariaDbStream::~MariaDbStream() {
    finish();
}

// Freeing an unbuffered result reads what the server still sends, so that
// the connection takes the next statement.
void MariaDbStream::finish() {
    m_prepared.reset();
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    m_row = nullptr;
}

EDatabaseError MariaDbStream::lastError() const {
    return EDatabaseError::fromNativeError(DbEngine::MariaDB, int(mysql_errno(m_mysql)),
                                           QString::fromUtf8(mysql_error(m_mysql)), m_sql);
}

bool MariaDbStream::next() {
    if (m_prepared) {
        if (m_prepared->next()) {
            m_row = m_prepared->row();
            m_lengths = m_prepared->lengths();
            return true;
        }
        finish();
        return false;
    }
    if (!m_result)
        return false;
    m_row = mysql_fetch_row(m_result);
    if (m_row) {
        m_lengths = mysql_fetch_lengths(m_result);
        return true;
    }
    if (mysql_errno(m_mysql) == 0) {
        finish();
        return false;
    }
    // Taken before the result is freed, which may talk to the server again.
    const EDatabaseError error = lastError();
    finish();
    throw error;
}

MariaDbStream::Kind MariaDbStream::kind(int column) const {
    const MYSQL_FIELD& field = m_fields[column];
    if (isInteger(field.type))
        return Kind::Integer;
    switch (field.type) {
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return Kind::Float;
    case MYSQL_TYPE_DATE:
        return Kind::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return Kind::DateTime;
    default:
        break;
    }
    if (isText(field.type) && (field.flags & BINARY_FLAG))
        return Kind::Bytes;
    return Kind::Text; // text, TIME, ENUM, SET and anything newer: text
}

// Qt's driver reads the text protocol so: numbers and dates parsed from the
// text (BIT values too, whose bytes are no text: 0 mostly), floating-point
// numbers kept as text (its default precision policy), binary strings as
// bytes, everything else as text.
QVariant MariaDbStream::driverValue(int column) const {
    if (isNull(column))
        return {};
    const char* bytes = data(column);
    const qsizetype length = size(column);
    const MYSQL_FIELD& field = m_fields[column];
    if (kind(column) == Kind::Bytes)
        return QByteArray(bytes, length);
    QString text = QString::fromUtf8(bytes, length);
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (kind(column)) {
    case Kind::Integer:
        if (field.type == MYSQL_TYPE_LONGLONG || field.type == MYSQL_TYPE_BIT)
            return isUnsigned ? QVariant(text.toULongLong()) : QVariant(text.toLongLong());
        if (isUnsigned && field.type != MYSQL_TYPE_YEAR)
            return text.toUInt();
        return text.toInt();
    case Kind::Date:
        return text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate);
    case Kind::DateTime:
        if (text.isEmpty())
            return QDateTime();
        if (text.size() == 14) // a TIMESTAMP as yyyyMMddhhmmss
            text.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        return QDateTime::fromString(text, Qt::ISODate);
    default:
        return text;
    }
}
