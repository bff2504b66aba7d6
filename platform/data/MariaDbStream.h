#pragma once

#include "platform/data/DbError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class DbConnection;
struct st_mysql;
struct st_mysql_res;
struct st_mysql_field;

// A statement on a MariaDB connection whose rows are read as the server sends
// them (MariaDB's C interface, an unbuffered result), each value the text the
// server sent. Qt's driver stores a whole result in the client before its
// first row and then turns every value into a QVariant: a page of a long
// result was held twice and cost most of the time of reading it.
//
// The statement must be read to its end, or the destructor reads the rest:
// the connection takes no other statement meanwhile. A statement with bound
// values runs as a prepared statement whose result columns are all fetched
// as text: the client library writes each value as the text protocol would
// send it, so both forms are decoded alike.
class MariaDbStream {
public:
    // How the driver (and so the data set) would type a column.
    enum class Kind { Integer, Float, Date, DateTime, Text, Bytes };

    // Runs sql with the bound values (as bindableValue gives them) on the
    // connection (MariaDB only); raises EDatabaseError.
    MariaDbStream(DbConnection& connection, const QString& sql, const QVariantList& values = {});
    ~MariaDbStream();
    // Whether the values' types are bound here (else Qt's driver reads the
    // statement).
    static bool bindsValues(const QVariantList& values);
    MariaDbStream(const MariaDbStream&) = delete;
    MariaDbStream& operator=(const MariaDbStream&) = delete;

    int columnCount() const { return m_columns; }
    Kind kind(int column) const;
    // Moves to the next row; false at the end. Raises EDatabaseError when the
    // connection fails meanwhile.
    bool next();

    bool isNull(int column) const { return m_row[column] == nullptr; }
    const char* data(int column) const { return m_row[column]; }
    qsizetype size(int column) const { return qsizetype(m_lengths[column]); }
    // The value as Qt's driver gives it (null: an invalid QVariant).
    QVariant driverValue(int column) const;

private:
    class Prepared;

    void finish();
    EDatabaseError lastError() const;

    st_mysql* m_mysql = nullptr;
    std::unique_ptr<Prepared> m_prepared;
    st_mysql_res* m_result = nullptr;
    st_mysql_field* m_fields = nullptr;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    int m_columns = 0;
    QString m_sql;
};
