#pragma once

#include "platform/data/DbConnection.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3_stmt;
class MariaDbStream;

// What a data set reads: the complete SELECT (conditions included) and its
// bound values. pageable: the text may take "LIMIT n OFFSET m" at its end and
// orders its rows the same way every time (MariaDB reads in pages).
struct ReadPlan {
    QString sql;
    QVariantList values;
    bool pageable = true;
};

// The rows of a data set, read lazily.
//
// A result of at most firstRows rows is read at once on the data set's own
// connection (SQLite: until the data set has its second connection). A longer one is read on a
// second connection of the same database (a companion of the first), kept while the result is
// only partly read: SQLite steps a statement there (in WAL mode a reader never blocks writers, and
// the data set's own connection keeps no stale read transaction that would make its writes fail
// with a busy snapshot); MariaDB, whose Qt driver transfers a whole result at once, reads pages
// with LIMIT and OFFSET, each page a statement of its own in autocommit, so that no transaction
// holds metadata locks while the data set is browsed. Pages see the rows as they are when each is
// read: the data set reports rows of its own that leave the part read (rowLeftReadPart) and drops
// rows it already holds. The whole result is read at once instead while the connection is inside
// a transaction (the second connection would not see its uncommitted rows), for an SQLite file
// without WAL (a reader's lock would block writers on network file systems) and for statements
// that cannot be paged.
class DataSetReader {
public:
    // Whether results on the connection are read in pages (MariaDB: Qt's
    // driver would transfer a whole result at once), which then need a fixed
    // order and a pageable plan.
    static bool readsInPages(const DbConnection& connection);

    explicit DataSetReader(std::shared_ptr<DbConnection> connection);
    ~DataSetReader();
    DataSetReader(const DataSetReader&) = delete;
    DataSetReader& operator=(const DataSetReader&) = delete;

    // Runs the statement; the columns are known afterwards. Raises EDatabaseError.
    void open(const ReadPlan& plan, int firstRows);
    void close(); // ends the statement
    const QSqlRecord& record() const { return m_record; }

    // Up to maxRows further rows (fewer only at the end of the result); the
    // values come as the driver delivers them, null as an invalid QVariant.
    QList<QVariantList> read(int maxRows);
    bool atEnd() const { return m_atEnd && buffered() == 0; }
    qsizetype rowsRead() const { return m_rowsRead; }
    // All rows of the result as the reader sees them (counted, not read).
    qsizetype rowCount();
    // SQLite's cursor on the second connection hands its rows to the caller
    // as the statement's current row, to be decoded without a QVariant per
    // value (a long result's whole cost otherwise). True when the next rows
    // come from there; then readSqliteRows reads up to maxRows of them,
    // calling decode once per row, and returns how many it read.
    bool readsSqliteStatement() const { return m_mode == Mode::SqliteCursor && buffered() == 0; }
    int readSqliteRows(int maxRows, const std::function<void(sqlite3_stmt*)>& decode);
    // MariaDB pages are read through MariaDB's C interface, row by row as the
    // server sends them: true when the next rows come from there; then
    // readMariaDbRows reads the next page (at least maxRows rows, fewer only at
    // the end), calling decode once per row, and returns how many it read.
    bool readsMariaDbStream() const {
        return m_mode == Mode::MariaDbPages && buffered() == 0 && m_streamable;
    }
    int readMariaDbRows(int maxRows, const std::function<void(const MariaDbStream&)>& decode);
    // The value of a column of the statement's current row as Qt's SQLite
    // driver gives it (null as an invalid QVariant).
    static QVariant sqliteValue(sqlite3_stmt* statement, int column);
    // MariaDB pages: a row already read was deleted or may have moved past the
    // part read, so the next page starts one row earlier (the caller drops a
    // row it already holds).
    void rowLeftReadPart();

private:
    enum class Mode { Buffered, SqliteCursor, MariaDbPages };

    qsizetype buffered() const { return m_buffer.size() - m_bufferPos; }
    bool readsWhole();
    void readWhole(const ReadPlan& plan);
    bool probe(const ReadPlan& plan, int firstRows);
    void openSqliteCursor();
    void openMariaDbPages();
    void readPage(int wanted);
    int nextPageSize(int wanted);
    void stepCursor(int wanted);
    bool stepStatement();
    int stepRows(int maxRows, const std::function<void(sqlite3_stmt*)>& decode);
    QSqlQuery run(DbConnection& connection, const QString& sql, const QVariantList& values);
    DbConnection& secondConnection();

    std::shared_ptr<DbConnection> m_connection;
    std::shared_ptr<DbConnection> m_second; // the second connection, kept for reuse
    ReadPlan m_plan;
    Mode m_mode = Mode::Buffered;
    QSqlQuery m_cursor;
    sqlite3_stmt* m_statement = nullptr; // m_cursor's statement, stepped here
    bool m_rowPending = false;           // the statement stands on a row not yet read
    QSqlRecord m_record;
    QList<QVariantList> m_buffer; // rows read ahead, from m_bufferPos on
    qsizetype m_bufferPos = 0;
    qsizetype m_rowsRead = 0;   // rows handed out by read()
    qsizetype m_rowsSource = 0; // rows taken from the statement or its pages
    qsizetype m_rowCount = -1;
    int m_pageSize = 0;
    bool m_atEnd = true;
    int m_journalWal = -1;     // SQLite: the file uses WAL (1) or not (0); -1 unknown
    QVariantList m_bound;      // m_plan.values as they are bound
    bool m_streamable = false; // MariaDbStream binds m_bound
};
