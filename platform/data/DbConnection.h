#pragma once

#include "platform/data/DbError.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

class DbStatement;
class MountTable;
class SqlDialect;

// The database engines behind archives and type databases: an SQLite file
// (".vxp", ".apl") or a MariaDB/MySQL server named by a connection file.
enum class DbEngine { SQLite, MariaDB };

// How a data set's UPDATE finds the row it writes (VxDataSet::Post): by the
// key alone, so that the last writer wins, or also by the old values of the
// columns it changes, so that a post fails when another user changed one of
// them since the row was read.
enum class UpdateCriteriaMode { Key, KeyAndChangedColumns };

// What opens a database. Connection files hold it as an ADO-style connection
// string; see docs/data-layer.md for the accepted keys.
struct ConnectionSettings {
    DbEngine engine = DbEngine::SQLite;
    QString fileName; // SQLite
    QString host;     // MariaDB: server name, or empty with a socket
    int port = 0;     // 0: the driver's default
    QString socket;   // unix socket of a local server
    QString database;
    QString user;
    QString password;             // never logged or shown
    int busyTimeoutMs = 10000;    // SQLite busy time-out; MariaDB lock wait (whole seconds)
    int connectTimeoutSec = 15;   // MariaDB
    bool createIfMissing = false; // SQLite: create a missing file (a new database)
    // Not part of the connection string: connection files carry it as
    // SetUpdateCriteria (docs/archive-database.md).
    UpdateCriteriaMode updateCriteria = UpdateCriteriaMode::Key;

    static ConnectionSettings forFile(const QString& fileName);
    // Throws EDatabaseError (Unsupported) for providers that cannot exist here
    // (SQL Server, Sybase, Jet) with a German message.
    static ConnectionSettings fromConnectionString(const QString& connectionString);
    QString connectionString(bool withPassword) const;
};

// The text with the values of Password=/Pwd= replaced by "***": every key that
// ends so once blanks are dropped and case is ignored ("Pass word", "P W D",
// "Jet OLEDB:Database Password"), also inside quoted values.
QString MaskPassword(const QString& text);
// Whether the text holds a non-empty value that MaskPassword would hide.
bool ConnectionStringHasPassword(const QString& text);
// Edited as MaskPassword showed Original: each password value that is still
// "***" becomes Original's password again; a value typed anew stays.
QString RestoreMaskedPassword(const QString& edited, const QString& original);

// Column types as the program distinguishes them.
enum class FieldType { Unknown, String, Memo, Integer, LargeInt, Float, DateTime, Blob };

// A column as the schema declares it.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // declared length of text columns in characters; 0 when none
    bool required = false;
    bool primaryKey = false;
    bool autoIncrement = false;
    QString declaredType; // as the schema spells it, e.g. "VARCHAR(40)"
};

// One open database connection. It belongs to the thread that opened it; other
// threads open their own with openAnother(), the one call they may make on it
// besides settings() and engine(). Any other use from another thread stops at
// an assertion in debug builds and raises EDatabaseError (Other) otherwise; a
// connection cannot change its thread. Destroy it in its thread too.
// Every statement binds its values ("?" placeholders); failures raise
// EDatabaseError with a German message that never holds the password.
class DbConnection {
public:
    // An SQLite file is recognised by its header; a Jet/Access file is refused
    // with a clear message. Sessions are set up as docs/data-layer.md says.
    static std::shared_ptr<DbConnection> open(const ConnectionSettings& settings);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const ConnectionSettings& settings() const { return m_settings; }
    DbEngine engine() const { return m_settings.engine; }
    const SqlDialect& dialect() const; // the engine's SQL (platform/data/SqlDialect.h)
    QSqlDatabase database() const;
    std::shared_ptr<DbConnection> openAnother() const;
    // Another connection to the same database that belongs to this one (a data
    // set's reader): close() closes it too. Only in the owner thread.
    std::shared_ptr<DbConnection> openCompanion();

    // Closes the connection for every holder, with its companions: any later
    // use (openAnother too) raises EDatabaseError (NotOpen) "Die
    // Datenbankverbindung wurde geschlossen.". Closing twice does nothing.
    void close();
    bool isClosed() const { return m_closed; }

    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    int execute(const QString& sql, const QVariantList& values = {}); // rows affected
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // The connection's own prepared statement of an SQL text that runs again
    // and again (the data sets' writes, the id counters): prepared at its
    // first run and kept until the connection closes or a statement of this
    // connection changes the schema (CREATE, ALTER, DROP, RENAME, TRUNCATE);
    // a run that fails prepares it anew at the next. The caller finishes with
    // it (reads its rows, finish()) before the same text runs again; while it
    // is being read, the text gets a statement of its own.
    std::shared_ptr<DbStatement> cachedStatement(const QString& sql);

    // Sets the connection up for writing many rows that can be made again
    // (the full-text index): the dialect's bulkWriteSetUp(), and on an SQLite
    // file in WAL mode no flush of the log at each commit (after a power
    // failure the last transactions may be missing; the file stays sound).
    void prepareForBulkWrites();
    // Whether a connection of another thread of this program waited for the
    // lock of an SQLite file within the last milliseconds: a writer that ends
    // a transaction then pauses before its next, so that the waiting one gets
    // its turn.
    static bool otherThreadWaitedForLock(std::chrono::milliseconds within);

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Posts of data sets (VxDataSet::Post) between beginPostBatch() and
    // endPostBatch() share transactions on an SQLite file, each post in a
    // savepoint of its own: a commit (a flush of the file) per 100 posts or
    // 100 ms instead of one per statement. For callers that post many records
    // in a row without waiting for the user: the write lock is held between
    // the posts of a transaction. A transaction that another thread waited
    // for is committed at the next post. Batches nest; the outermost end
    // commits. On MariaDB a batch changes nothing.
    void beginPostBatch();
    void endPostBatch();
    bool inPostBatch() const { return m_batch.depth > 0; }
    // Commits the posts of the batch's open transaction now, between posts
    // (before waiting for another thread that needs the lock); the batch goes
    // on with a new transaction at its next post.
    void commitPostBatch();

    // One post of a data set. Inside a post batch a savepoint: release()
    // keeps what the post wrote, the destructor without it takes all of it
    // back, while the earlier posts of the batch stay. Outside a batch it
    // does nothing.
    class PostScope {
    public:
        explicit PostScope(DbConnection& connection);
        ~PostScope();
        PostScope(const PostScope&) = delete;
        PostScope& operator=(const PostScope&) = delete;
        void release();

    private:
        DbConnection& m_connection;
        bool m_open = false;
    };

    QStringList tableNames() const;
    bool tableExists(const QString& name) const; // without letter case
    QList<FieldDef> tableFields(const QString& table) const;
    QStringList primaryKey(const QString& table) const;

    // The one text form of date-time values on SQLite ("yyyy-MM-dd hh:mm:ss");
    // bound QDateTime values are sent so on both engines.
    static QString dateTimeText(const QDateTime& value);
    static QDateTime dateTimeFromText(const QString& text);
    // Whether an SQLite file may use write-ahead logging: only on a local file
    // system (its shared memory does not work over NFS or SMB).
    static bool walSuitable(const QString& fileName, const MountTable& mounts);

    // The error of a failed statement on this connection, with SQLite's
    // extended code where the driver reports only the primary one.
    EDatabaseError errorOf(const QSqlQuery& query, const QString& sql) const;
    // A value as it is bound to a statement: dates as dateTimeText.
    static QVariant boundValue(const QVariant& value);

    // Whether use from a foreign thread stops at the debug assertion before the
    // exception (on by default); the tests of the exception turn it off.
    static void setForeignThreadAssertion(bool enabled);

private:
    void requireOwnerThread() const;
    void requireOpen() const;
    explicit DbConnection(const ConnectionSettings& settings);
    void setUpSQLiteSession();
    void setUpMariaDbSession();
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    bool transactionStillOpen(const EDatabaseError& error) const;
    QString actualTableName(const QString& name) const;
    QString requireTable(const QString& name) const;

    void forgetStatementsOnSchemaChange(const QString& sql) const;
    bool beginBatchedPost();
    void endBatchedPost(bool keep);
    bool batchDue() const;
    static bool otherThreadWaiting();
    void commitBatch();
    void raiseIfBatchLost();

    struct PostBatch {
        int depth = 0;                // beginPostBatch nesting
        bool ownsTransaction = false; // the open transaction is the batch's
        int postsOpen = 0;            // posts in progress (a post may post others)
        int posts = 0;                // posts kept in the open transaction
        qint64 startedMs = 0;         // steady clock, when the transaction began
        int lostPosts = 0;            // posts of a transaction that SQLite gave up
    };

    ConnectionSettings m_settings;
    QString m_name; // the QSqlDatabase connection name
    Qt::HANDLE m_ownerThread;
    bool m_inTransaction = false;
    PostBatch m_batch;
    // cachedStatement(); mutable: run() forgets them after a schema change.
    mutable QHash<QString, std::shared_ptr<DbStatement>> m_statements;
    std::atomic<bool> m_closed{false}; // openAnother may ask from another thread
    std::vector<std::weak_ptr<DbConnection>> m_companions;
};
