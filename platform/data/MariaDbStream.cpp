#include "platform/data/MariaDbStream.h"

#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <mysql.h>

namespace {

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

MariaDbStream::MariaDbStream(DbConnection& connection, const QString& sql)
    : m_mysql(handleOf(connection))
    , m_sql(sql) {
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
