/*
 * Opens, configures and runs connections to SQLite files and MariaDB servers through Qt SQL, and
 * turns their failures into EDatabaseError. open() registers a connection under a unique name,
 * opens it with the engine's options and sets up its session; afterwards run() and
 * cachedStatement() serve the statements, after a check that the caller is in the owner thread and
 * the connection is open. Between beginPostBatch() and endPostBatch() an SQLite connection gathers
 * several posts into one transaction, each post a savepoint guarded by a PostScope.
 * m_inTransaction and m_batch mirror the state of the database, so after errors they are set again
 * from SQLite's autocommit flag. The table and key listings at the end resolve a table's name
 * without regard to case before they query it.
 */
#include "platform/data/DbConnection.h"

#include "platform/core/MountTable.h"
#include "platform/data/DbStatement.h"
#include "platform/data/FieldValue.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/SqliteFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

namespace {

// The form dateTimeFromText() tries first, as in "2024-03-05 14:30:00"; text in another form gets
// a second try as an ISO date.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Applies to the whole process. While true, use from a foreign thread stops a build with
// assertions at once; while false, requireOwnerThread() raises an EDatabaseError instead, which a
// caller can catch.
std::atomic<bool> g_foreignThreadAssertion{true};

// When a post batch commits: after so many posts or so long a transaction,
// or, once it is this old, when another thread waited for the file's lock.
constexpr int kBatchPosts = 100;
constexpr qint64 kBatchMs = 100;
// Serves twice: as the least age of a batch that yields, and as the time for which a recorded wait
// counts. busyHandler() sleeps 10 ms at most between tries, so a thread that is still waiting has
// normally left a mark within these 20 ms.
constexpr qint64 kBatchYieldMs = 20;
// Each post of a batch is a savepoint; the texts are prepared once.
const QString kSavepoint = QStringLiteral("SAVEPOINT vx_post");
// SQLite resolves a savepoint name to the innermost one that bears it, so nested posts can share
// the name vx_post.
const QString kReleaseSavepoint = QStringLiteral("RELEASE vx_post");
// Undoes the work since the savepoint but leaves the savepoint itself in place, which is why
// endBatchedPost() releases it afterwards.
const QString kRollbackToSavepoint = QStringLiteral("ROLLBACK TO vx_post");

// Statements kept by cachedStatement() at most; beyond, the cache starts anew.
constexpr qsizetype kMaxCachedStatements = 128;

// Whether a statement changes the schema, which prepared statements of the
// connection may have taken in (MariaDB's describe their result columns).
bool changesSchema(const QString& sql) {
    // Only the start of the text is compared, as a prefix and without case. A match too many costs
    // little: the caller merely empties its cache and statements are prepared again.
    const QStringView text = QStringView(sql).trimmed();
    for (const char* word : {"CREATE", "ALTER", "DROP", "RENAME", "TRUNCATE"}) {
        if (text.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString nextConnectionName() {
    // Qt keeps connections in one registry for the process, and adding a name already in use
    // replaces the connection behind it. The counter is atomic because each thread opens
    // connections of its own.
    static std::atomic<int> counter{0};
    return QStringLiteral("vx-db-%1").arg(++counter);
}

QString driverName(DbEngine engine) {
    return engine == DbEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QMYSQL");
}

// The driver hands its native handle over inside a QVariant, whose type name is checked before the
// cast. Null for a connection of another driver, so callers test the result before they use it.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// --- SQLite files ------------------------------------------------------------

// An SQLite file starts with this header; an empty file is a new database.
// Jet (".mdb") and ACE (".accdb") files carry their name at bytes 4-19.
void checkDatabaseFile(const QString& fileName, bool createIfMissing) {
    // SQLite reads a file only when the first statement needs it, so a wrong file would otherwise
    // be noticed late. Checking here gives a message that names the file and the reason. A missing
    // file passes only when it may be created.
    const QFileInfo info(fileName);
    if (!info.exists()) {
        if (createIfMissing)
            return;
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(fileName));
    }
    const QString notSQLite =
        QStringLiteral("Die Datei \"%1\" ist keine SQLite-Datenbank.").arg(fileName);
    if (info.isDir())
        raiseDatabaseError(EDatabaseError::NotOpen, notSQLite);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datei \"%1\" kann nicht gelesen "
                                          "werden: %2")
                               .arg(fileName, file.errorString()));
    }
    // Twenty bytes cover both tests: SQLite's header takes the first 16, the Access names the 15
    // from offset 4.
    const QByteArray header = file.read(20);
    if (header.isEmpty())
        return;
    // The length is given because the header's sixteenth byte is a zero, at which a view made from
    // the bare literal would end.
    if (header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return;
    // A file shorter than 19 bytes yields a shorter name, which matches neither text and so falls
    // through to the general message.
    const QByteArray name = header.mid(4, 15);
    if (name == "Standard Jet DB" || name == "Standard ACE DB") {
        raiseDatabaseError(
            EDatabaseError::Unsupported,
            QStringLiteral("Die Datei \"%1\" ist eine Access-Datenbank. Access-Datenbanken "
                           "können hier nicht geöffnet werden.")
                .arg(fileName));
    }
    raiseDatabaseError(EDatabaseError::NotOpen, notSQLite);
}

void openSQLite(QSqlDatabase& db, const ConnectionSettings& settings) {
    // SQLite takes an empty name as a request for a temporary database, whose contents would
    // vanish on closing; hence the error.
    if (settings.fileName.isEmpty())
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Es ist keine Datenbankdatei angegeben."));
    const QString fileName = settings.fileName;
    checkDatabaseFile(fileName, settings.createIfMissing);
    db.setDatabaseName(fileName);
    // Covers the time until setUpSQLiteSession() installs busyHandler(), which takes the place of
    // this time-out. A negative setting counts as 0, that is, no waiting.
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, settings.busyTimeoutMs)));
    if (!db.open()) {
        // Converted only for its message: whatever kind the native error maps to, callers see
        // NotOpen when opening fails.
        const EDatabaseError error =
            EDatabaseError::fromSqlError(db.lastError(), DbEngine::SQLite, fileName);
        raiseDatabaseError(EDatabaseError::NotOpen, error.message());
    }
}

// --- MariaDB servers ---------------------------------------------------------

QString serverDescription(const ConnectionSettings& settings) {
    // The socket comes before the host, and an empty host reads as localhost. With database
    // "lager" and neither of them set, the text is: "lager" auf "localhost".
    const QString server = !settings.socket.isEmpty() ? settings.socket
                           : settings.host.isEmpty()  ? QStringLiteral("localhost")
                                                      : settings.host;
    return QStringLiteral("\"%1\" auf \"%2\"").arg(settings.database, server);
}

void openMariaDb(QSqlDatabase& db, const ConnectionSettings& settings) {
    // Qt separates connect options by semicolons, so a path containing one would be cut there and
    // its rest read as a further option.
    if (settings.socket.contains(QLatin1Char(';')))
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Der Socket-Pfad \"%1\" enthält ein "
                                          "Semikolon.")
                               .arg(settings.socket));
    db.setHostName(settings.host);
    // A port of 0 or less leaves the driver's default in force.
    if (settings.port > 0)
        db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, as SQLite does,
    // not only those whose values changed.
    QString options = QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=%1")
                          .arg(std::max(1, settings.connectTimeoutSec));
    if (!settings.socket.isEmpty())
        options += QStringLiteral(";UNIX_SOCKET=") + settings.socket;
    // Options take effect only when the connection opens, so they have to be set before open().
    db.setConnectOptions(options);
    if (!db.open()) {
        const QSqlError sqlError = db.lastError();
        // The server's or client library's own text says more than Qt's general one, which serves
        // only when the former is empty.
        const QString driverText =
            sqlError.databaseText().isEmpty() ? sqlError.driverText() : sqlError.databaseText();
        const int code = sqlError.nativeErrorCode().toInt();
        throw EDatabaseError(EDatabaseError::NotOpen, code,
                             QStringLiteral("Die Verbindung zur Datenbank %1 konnte nicht "
                                            "hergestellt werden.\n%2")
                                 .arg(serverDescription(settings), driverText));
    }
}

// --- schema ------------------------------------------------------------------

struct TypeName {
    // Written in capitals, since fieldTypeOf() raises its argument to capitals and then compares
    // exactly.
    const char* name;
    FieldType type;
};

// Declared types as SQLite keeps them, by their first word; Jet's names too,
// for schemas written in its dialect.
const TypeName kDeclaredTypes[] = {
    {"VARCHAR", FieldType::String},
    {"NVARCHAR", FieldType::String},
    {"CHAR", FieldType::String},
    {"NCHAR", FieldType::String},
    {"CHARACTER", FieldType::String},
    {"VARCHAR2", FieldType::String},
    {"TEXT", FieldType::Memo},
    {"MEMO", FieldType::Memo},
    {"LONGTEXT", FieldType::Memo},
    {"MEDIUMTEXT", FieldType::Memo},
    {"TINYTEXT", FieldType::Memo},
    {"NTEXT", FieldType::Memo},
    {"CLOB", FieldType::Memo},
    {"INTEGER", FieldType::Integer},
    {"INT", FieldType::Integer},
    {"SMALLINT", FieldType::Integer},
    {"TINYINT", FieldType::Integer},
    {"MEDIUMINT", FieldType::Integer},
    {"BYTE", FieldType::Integer},
    {"LONG", FieldType::Integer},
    {"SHORT", FieldType::Integer},
    {"COUNTER", FieldType::Integer},
    {"AUTOINCREMENT", FieldType::Integer},
    {"BIT", FieldType::Integer},
    {"BOOLEAN", FieldType::Integer},
    {"YESNO", FieldType::Integer},
    {"BIGINT", FieldType::LargeInt},
    {"INT8", FieldType::LargeInt},
    {"REAL", FieldType::Float},
    {"DOUBLE", FieldType::Float},
    {"FLOAT", FieldType::Float},
    {"SINGLE", FieldType::Float},
    {"CURRENCY", FieldType::Float},
    {"MONEY", FieldType::Float},
    {"NUMERIC", FieldType::Float},
    {"DECIMAL", FieldType::Float},
    {"DATETIME", FieldType::DateTime},
    {"DATE", FieldType::DateTime},
    {"TIMESTAMP", FieldType::DateTime},
    {"TIME", FieldType::DateTime},
    {"BLOB", FieldType::Blob},
    {"LONGBLOB", FieldType::Blob},
    {"MEDIUMBLOB", FieldType::Blob},
    {"TINYBLOB", FieldType::Blob},
    {"LONGBINARY", FieldType::Blob},
    {"BINARY", FieldType::Blob},
    {"VARBINARY", FieldType::Blob},
    {"IMAGE", FieldType::Blob},
    {"OLEOBJECT", FieldType::Blob},
};

FieldType fieldTypeOf(const QString& typeName) {
    // The whole word has to match, so "INT8" finds its own entry and not that of "INT". A word
    // missing from the table, or an empty one, gives Unknown.
    const QString upper = typeName.toUpper();
    for (const TypeName& entry : kDeclaredTypes) {
        if (upper == QLatin1String(entry.name))
            return entry.type;
    }
    return FieldType::Unknown;
}

// "VARCHAR(40)" -> String of 40; "TEXT(25)" is Jet's string of 25; plain
// "TEXT" a memo. The size is that of text columns, 0 for others.
std::pair<FieldType, int> typeAndSize(const QString& typeName) {
    const QString declared = typeName.trimmed();
    const qsizetype paren = declared.indexOf(QLatin1Char('('));
    const QString head = (paren < 0 ? declared : declared.left(paren)).trimmed();
    // Further words do not matter: "DOUBLE PRECISION" is looked up as "DOUBLE" and becomes Float.
    const QString firstWord = head.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    FieldType type = fieldTypeOf(firstWord);
    if (paren < 0)
        return {type, 0};
    // For "VARCHAR(40)" paren is 7 and close is 10, so two characters from position 8 are taken:
    // "40". Without a closing parenthesis everything after the opening one is taken. Of "10,2"
    // only the part before the comma remains.
    const qsizetype close = declared.indexOf(QLatin1Char(')'), paren);
    const QString size = declared.mid(paren + 1, close < 0 ? -1 : close - paren - 1)
                             .section(QLatin1Char(','), 0, 0)
                             .trimmed();
    // Only TEXT changes its meaning with a length; "LONGTEXT(25)" stays a memo and so gets size 0.
    if (type == FieldType::Memo &&
        firstWord.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0)
        type = FieldType::String;
    // "DECIMAL(10,2)" gives Float with size 0, "VARCHAR(40)" String with 40. A size that is not a
    // number becomes 0 as well.
    return {type, type == FieldType::String ? size.toInt() : 0};
}

// The last wait for a lock of an SQLite file: when and by which thread.
std::atomic<qint64> g_lastLockWaitMs{-1};
// Kept for the process, not per file: a wait for one SQLite file also counts for batches on
// another. For a batch this only moves the moment of its commit, not what it stores.
std::atomic<Qt::HANDLE> g_lastLockWaiter{nullptr};

// The steady clock does not jump when the system time is set, so differences between two readings
// are true durations.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SQLite's own busy handler sleeps ever longer, up to 100 ms between tries,
// and so misses the short gaps between the write transactions of another
// connection. This one tries every millisecond for the first 200 ms, then
// every 10 ms, until the busy time-out.
int busyHandler(void* timeoutMs, int count) {
    // The pointer carries the time-out itself as a number, not the address of one; nothing has to
    // outlive the registration.
    const qint64 timeout = reinterpret_cast<qintptr>(timeoutMs);
    // The time is reckoned from the number of tries, not measured: try 150 counts as 150 ms, try
    // 250 as 200 + 50 * 10 = 700 ms. With a time-out of 0 the first call already gives up.
    const qint64 waited = count < 200 ? count : 200 + qint64(count - 200) * 10;
    if (waited >= timeout)
        return 0;
    // Recorded before the sleep, so that the thread holding the lock can see the wait while it
    // lasts and commit its batch early.
    g_lastLockWaitMs.store(steadyMs());
    g_lastLockWaiter.store(QThread::currentThreadId());
    sqlite3_sleep(count < 200 ? 1 : 10);
    // Any value but 0 makes SQLite try the lock again; the 0 above makes the blocked call fail as
    // busy.
    return 1;
}

} // namespace

// --- DbConnection --------------------------------------------------------------

DbConnection::DbConnection(const ConnectionSettings& settings)
    : m_settings(settings)
    , m_name(nextConnectionName())
    , m_ownerThread(QThread::currentThreadId()) {
    // Absolute, so that openAnother() finds the same file after a change of folder.
    if (m_settings.engine == DbEngine::SQLite && !m_settings.fileName.isEmpty())
        m_settings.fileName = QFileInfo(m_settings.fileName).absoluteFilePath();
    // Only registers the connection with its driver; open() fills in the options and opens it. The
    // returned object is dropped because Qt's registry keeps the connection under m_name.
    QSqlDatabase::addDatabase(driverName(settings.engine), m_name);
}

DbConnection::~DbConnection() {
    // Qt closes a connection only in its own thread; a destructor cannot throw.
    Q_ASSERT_X(QThread::currentThreadId() == m_ownerThread || !g_foreignThreadAssertion,
               "DbConnection", "destroyed in a thread other than the one that opened it");
    // The cached statements go first, while the connection they were prepared on still exists.
    m_statements.clear();
    {
        // The inner block ends this copy before removeDatabase(), which warns and leaves queries
        // unusable while a copy is still in use. The false keeps Qt from opening a closed
        // connection just to hand it out.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::shared_ptr<DbConnection> DbConnection::open(const ConnectionSettings& settings) {
    if (!QSqlDatabase::isDriverAvailable(driverName(settings.engine))) {
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Der Datenbanktreiber %1 ist nicht installiert.")
                               .arg(driverName(settings.engine)));
    }
    // Held by a shared_ptr from the start: if opening or the session set-up throws, the destructor
    // closes the connection and removes its name from Qt's registry.
    std::shared_ptr<DbConnection> connection(new DbConnection(settings));
    QSqlDatabase db = connection->database();
    if (settings.engine == DbEngine::SQLite) {
        // Takes the connection's settings and not the argument, because the constructor has made
        // the file name absolute there.
        openSQLite(db, connection->settings());
        connection->setUpSQLiteSession();
    } else {
        openMariaDb(db, settings);
        connection->setUpMariaDbSession();
    }
    return connection;
}

void DbConnection::setUpSQLiteSession() {
    sqlite3* handle = sqliteHandle(database());
    if (!handle)
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Der SQLite-Treiber gibt keinen Zugriff "
                                          "auf die Verbindung."));
    // Extended codes tell a duplicate key (1555, 2067) from other constraints.
    sqlite3_extended_result_codes(handle, 1);
    // Comes after the opening, since an SQLite connection has just one busy handler and the last
    // one set wins. It also comes before the first statement, as the journal mode change below may
    // already have to wait for a lock.
    sqlite3_busy_handler(handle, busyHandler,
                         reinterpret_cast<void*>(qintptr(std::max(0, m_settings.busyTimeoutMs))));
    if (!registerSqliteLike(handle))
        raiseDatabaseError(EDatabaseError::NotOpen, QStringLiteral("Die Funktion like() kann nicht "
                                                                   "eingerichtet werden."));
    if (!registerSqliteTextEquals(handle))
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Funktion vx_text_equals() kann nicht "
                                          "eingerichtet werden."));
    for (const QString& statement : dialect().sessionSetUp(m_settings))
        exec(statement);
    // WAL shares its index between processes through shared memory, which does not work across the
    // hosts of a network file system.
    const bool wal = walSuitable(m_settings.fileName, MountTable::current());
    const QString mode = scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
    // WAL is recorded in the file and outlasts the connection, so the mode is changed only when it
    // differs from the one wanted. Both directions occur, for instance after a file was moved to a
    // network drive.
    if (wal && mode != QLatin1String("wal")) {
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    } else if (!wal && mode == QLatin1String("wal")) {
        // Another connection may still hold the file; it stays in WAL until the last one.
        try {
            exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        } catch (const EDatabaseError& error) {
            if (!error.isRetryable())
                throw;
        }
    }
}

void DbConnection::setUpMariaDbSession() {
    for (const QString& statement : dialect().sessionSetUp(m_settings))
        exec(statement);
}

const SqlDialect& DbConnection::dialect() const {
    return SqlDialect::of(engine());
}

QSqlDatabase DbConnection::database() const {
    requireOwnerThread();
    requireOpen();
    // The result is a handle that shares the one connection, not a new connection. The false stops
    // Qt from opening it again on its own.
    return QSqlDatabase::database(m_name, false);
}

void DbConnection::requireOpen() const {
    if (m_closed)
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datenbankverbindung wurde geschlossen."));
}

std::shared_ptr<DbConnection> DbConnection::openCompanion() {
    requireOwnerThread();
    // The new connection gets the calling thread as its owner, which is also this connection's
    // owner, so close() may close both.
    std::shared_ptr<DbConnection> companion = openAnother();
    // Companions are held weakly: whoever asked for one decides how long it lives. Dropping the
    // expired entries here keeps the list from growing with each companion ever opened.
    std::erase_if(m_companions, [](const std::weak_ptr<DbConnection>& c) { return c.expired(); });
    m_companions.push_back(companion);
    return companion;
}

// Holders share the connection; closing it must release the database (an SQLite
// file to be moved or repaired) for all of them, not only drop one reference.
void DbConnection::close() {
    requireOwnerThread();
    if (m_closed)
        return;
    // A companion holds the same database open, so it has to close as well before the file is
    // free. The call reaches companions of companions too.
    for (const std::weak_ptr<DbConnection>& weak : m_companions) {
        if (const std::shared_ptr<DbConnection> companion = weak.lock())
            companion->close();
    }
    m_companions.clear();
    // From here on database() raises, for every holder of the connection. A second close() returns
    // early.
    m_closed = true;
    // An open transaction is not committed: the database discards it when the connection ends,
    // along with the posts of a batch not yet committed.
    m_inTransaction = false;
    m_batch = {};
    m_statements.clear();
    // Asks Qt directly, because database() would raise now that m_closed is set.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen())
        db.close();
}

// Qt's SQL connections work only in the thread that made them: every way to the
// QSqlDatabase passes here.
void DbConnection::requireOwnerThread() const {
    if (QThread::currentThreadId() == m_ownerThread)
        return;
    Q_ASSERT_X(!g_foreignThreadAssertion, "DbConnection",
               "used from a thread other than the one that opened it; "
               "open another connection in that thread (openAnother)");
    const QString database = engine() == DbEngine::SQLite
                                 ? QStringLiteral("\"%1\"").arg(m_settings.fileName)
                                 : serverDescription(m_settings);
    raiseDatabaseError(EDatabaseError::Other,
                       QStringLiteral("Die Verbindung zur Datenbank %1 gehört zu einem "
                                      "anderen Thread. Jeder Thread muss eine eigene "
                                      "Verbindung öffnen.")
                           .arg(database));
}

void DbConnection::setForeignThreadAssertion(bool enabled) {
    g_foreignThreadAssertion = enabled;
}

std::shared_ptr<DbConnection> DbConnection::openAnother() const {
    // There is no owner check here: the new connection belongs to the thread that calls, which is
    // how a second thread gets one of its own.
    requireOpen();
    ConnectionSettings settings = m_settings;
    // The database existed when this connection opened. Should the file have gone since, an error
    // is better than a new, empty database in its place.
    settings.createIfMissing = false;
    return open(settings);
}

QString DbConnection::dateTimeText(const QDateTime& value) {
    return sqlDateTimeText(value);
}

QDateTime DbConnection::dateTimeFromText(const QString& text) {
    // The ISO form also takes "2024-03-05T14:30:00" and a bare "2024-03-05", which becomes
    // midnight. Text that fits neither form gives an invalid QDateTime, which the caller has to
    // test for.
    QDateTime value = QDateTime::fromString(text, kDateTimeFormat);
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    return value;
}

bool DbConnection::walSuitable(const QString& fileName, const MountTable& mounts) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const MountEntry* mount = mounts.mountFor(path);
    // A path for which no mount is found counts as local, so WAL is used there.
    return !mount || !MountTable::isNetworkFileSystem(mount->fsType);
}

// Dates travel as the one text form, so that SQLite compares them as text in
// order and no driver shifts them between time zones.
QVariant DbConnection::boundValue(const QVariant& value) {
    // Returned before the conversion, so that a null date is bound as NULL and not as some text.
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DbConnection::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        // A date without a time is bound as midnight of that day, so that it compares with full
        // date and time texts in the same column.
        return DbConnection::dateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value;
    }
}

EDatabaseError DbConnection::errorOf(const QSqlQuery& query, const QString& sql) const {
    requireOwnerThread();
    const QSqlError error = query.lastError();
    if (engine() == DbEngine::SQLite) {
        // The driver may report the primary code only; the handle knows the extended one.
        if (sqlite3* handle = sqliteHandle(database())) {
            const int extended = sqlite3_extended_errcode(handle);
            const int reported = error.nativeErrorCode().toInt();
            // The handle's code may stem from a later call, so it counts only if its low byte, the
            // primary code, agrees with the driver's. A driver code of 19 accepts 2067 (8 * 256 +
            // 19), a duplicate key; a driver code of 1 would not, and the driver's error is used
            // as it stands.
            if (reported != 0 && (extended & 0xff) == (reported & 0xff)) {
                return EDatabaseError::fromNativeError(engine(), extended, error.databaseText(),
                                                       sql);
            }
        }
    }
    return EDatabaseError::fromSqlError(error, engine(), sql);
}

QSqlQuery DbConnection::exec(const QString& sql, const QVariantList& values) {
    return run(sql, values);
}

QSqlQuery DbConnection::run(const QString& sql, const QVariantList& values) const {
    // Done before the statement runs, so the cache is emptied even when the schema change then
    // fails.
    forgetStatementsOnSchemaChange(sql);
    QSqlQuery query(database());
    bool ok = false;
    // Values are bound by position, in the order of the list. If the preparation fails, ok stays
    // false, so that failure and one of the execution both end in the throw below.
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(boundValue(value));
        ok = query.exec();
    }
    if (!ok)
        throw errorOf(query, sql);
    return query;
}

void DbConnection::forgetStatementsOnSchemaChange(const QString& sql) const {
    // Everything is dropped, since the text does not tell which statements the change affects. A
    // statement still held elsewhere lives on through its shared_ptr.
    if (!m_statements.isEmpty() && changesSchema(sql))
        m_statements.clear();
}

std::shared_ptr<DbStatement> DbConnection::cachedStatement(const QString& sql) {
    requireOwnerThread();
    requireOpen();
    const auto found = m_statements.constFind(sql);
    if (found != m_statements.cend()) {
        // Executing a statement again would end the result somebody is still reading from it. The
        // caller gets one of its own instead, which is not put into the cache.
        if (!found.value()->isBeingRead())
            return found.value();
        return std::make_shared<DbStatement>(*this, sql);
    }
    // With 128 texts stored, the next new one empties the cache and becomes its only entry. The
    // key is the exact text, so statements that differ only in values should bind them; otherwise
    // each variant takes a place.
    if (m_statements.size() >= kMaxCachedStatements)
        m_statements.clear();
    auto statement = std::make_shared<DbStatement>(*this, sql);
    m_statements.insert(sql, statement);
    return statement;
}

int DbConnection::execute(const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(sql, values);
    const int rows = query.numRowsAffected();
    // Ends the statement once the count has been taken, so that it holds no lock on the database
    // while the query object lives on.
    query.finish();
    return rows;
}

QVariant DbConnection::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(sql, values);
    QVariant value;
    // Without a row the result stays an invalid QVariant. Further rows are not read; finish()
    // discards them.
    if (query.next())
        value = query.value(0);
    query.finish();
    return value;
}

bool DbConnection::otherThreadWaitedForLock(std::chrono::milliseconds within) {
    const qint64 last = g_lastLockWaitMs.load();
    // A value of -1 means that no wait was recorded yet. Waits of the calling thread itself do not
    // count, since it cannot yield to itself.
    return last >= 0 && steadyMs() - last <= within.count() &&
           g_lastLockWaiter.load() != QThread::currentThreadId();
}

void DbConnection::prepareForBulkWrites() {
    for (const QString& statement : dialect().bulkWriteSetUp())
        exec(statement);
    // In WAL mode NORMAL spares the disk synchronisation at each commit: a power failure may cost
    // the last transactions but does not damage the file. Without WAL the stricter setting stays.
    // SQLite refuses this change inside a transaction, so the method has to be called outside one.
    if (engine() == DbEngine::SQLite &&
        scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower() == QLatin1String("wal"))
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void DbConnection::beginTransaction() {
    requireOwnerThread();
    // A post batch between its posts gives way to the caller's own transaction.
    if (m_inTransaction && m_batch.ownsTransaction && m_batch.postsOpen == 0)
        commitBatch();
    // Still true if the caller has a transaction of its own or a batched post is just being
    // written; neither may be committed from here.
    if (m_inTransaction)
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Es ist bereits eine Transaktion offen."));
    // The flag follows the statement, so a BEGIN that fails leaves the connection marked as
    // outside a transaction.
    exec(dialect().beginTransaction());
    m_inTransaction = true;
}

void DbConnection::commit() {
    requireOwnerThread();
    if (!m_inTransaction)
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Es ist keine Transaktion offen."));
    try {
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
    } catch (const EDatabaseError& error) {
        // A busy SQLite file keeps the transaction open for another try or a rollback.
        m_inTransaction = transactionStillOpen(error);
        throw;
    }
}

void DbConnection::rollback() {
    requireOwnerThread();
    // Without a transaction this does nothing, so error paths can call it without asking first.
    if (!m_inTransaction)
        return;
    // Cleared before the statement runs: even if ROLLBACK fails, the connection no longer counts
    // as inside a transaction.
    m_inTransaction = false;
    if (engine() == DbEngine::SQLite) {
        sqlite3* handle = sqliteHandle(database());
        if (handle && sqlite3_get_autocommit(handle))
            return; // SQLite has already rolled it back (after some errors it does)
    }
    exec(QStringLiteral("ROLLBACK"));
}

// --- post batches --------------------------------------------------------------

void DbConnection::beginPostBatch() {
    requireOwnerThread();
    requireOpen();
    // Batches nest, and only the outermost endPostBatch() commits. Nothing starts in the database
    // yet; the first post opens the transaction.
    ++m_batch.depth;
}

void DbConnection::endPostBatch() {
    requireOwnerThread();
    // A surplus call is ignored, and an inner one merely lowers the depth.
    if (m_batch.depth == 0 || --m_batch.depth > 0)
        return;
    // Both flags are needed: a direct commit() or rollback() clears m_inTransaction but leaves
    // ownsTransaction set, and then nothing remains to be committed.
    const bool pending = m_batch.ownsTransaction && m_inTransaction;
    const int lost = m_batch.lostPosts;
    m_batch = {};
    if (pending)
        commitBatch();
    // Put back after the reset so that raiseIfBatchLost() can report the number and clear it. This
    // is the last chance to tell the caller, as no further post of the batch follows.
    m_batch.lostPosts = lost;
    raiseIfBatchLost();
}

void DbConnection::commitPostBatch() {
    requireOwnerThread();
    // Does nothing while a post is still open, whose savepoint the commit would end. The batch
    // itself goes on: its next post opens a new transaction.
    if (m_batch.ownsTransaction && m_inTransaction && m_batch.postsOpen == 0)
        commitBatch();
}

bool DbConnection::batchDue() const {
    // Asked only when a post begins, so a batch that falls idle keeps its transaction until a
    // commit is requested. A batch of 30 posts and 25 ms is due only if another thread waits; one
    // of 100 posts is due at any age.
    const qint64 age = steadyMs() - m_batch.startedMs;
    return m_batch.posts >= kBatchPosts || age >= kBatchMs ||
           (age >= kBatchYieldMs && otherThreadWaiting());
}

bool DbConnection::otherThreadWaiting() {
    return otherThreadWaitedForLock(std::chrono::milliseconds(kBatchYieldMs));
}

void DbConnection::commitBatch() {
    // Reset before the commit, so that however it ends, the next post starts a transaction of its
    // own and counts from 0.
    m_batch.ownsTransaction = false;
    m_batch.posts = 0;
    try {
        commit();
    } catch (const EDatabaseError&) {
        // The posts of the transaction were not stored; nothing may follow them.
        rollback();
        throw;
    }
}

// Some errors (a full disk, an I/O error) make SQLite give up the whole
// transaction: the batch's earlier posts are gone, which the caller must hear.
void DbConnection::raiseIfBatchLost() {
    // Read and cleared in one step, so that a loss is reported just once.
    const int lost = std::exchange(m_batch.lostPosts, 0);
    if (lost > 0)
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Die Datenbank hat eine Transaktion abgebrochen: %1 "
                                          "zuvor gespeicherte Datensätze wurden nicht "
                                          "gespeichert.")
                               .arg(lost));
}

bool DbConnection::beginBatchedPost() {
    // True means that a savepoint was opened and endBatchedPost() has to follow. False leaves the
    // post to autocommit or to the caller's transaction, and there is nothing to end; on MariaDB
    // this is always so.
    if (m_batch.depth == 0 || engine() != DbEngine::SQLite)
        return false;
    requireOwnerThread();
    // Heard before the next post, so that the caller does not go on writing in the belief that the
    // earlier ones are stored.
    raiseIfBatchLost();
    // Only between outermost posts: a post written inside another one must stay in the same
    // transaction, however old that is.
    if (m_batch.postsOpen == 0 && m_batch.ownsTransaction && m_inTransaction && batchDue())
        commitBatch();
    if (!m_inTransaction) {
        beginTransaction();
        m_batch.ownsTransaction = true;
        m_batch.posts = 0;
        m_batch.startedMs = steadyMs();
    } else if (!m_batch.ownsTransaction) {
        return false; // the caller's own transaction holds its posts
    }
    // If this fails, postsOpen has not risen yet, so the number still matches the savepoints that
    // exist.
    cachedStatement(kSavepoint)->execute({});
    ++m_batch.postsOpen;
    return true;
}

void DbConnection::endBatchedPost(bool keep) {
    --m_batch.postsOpen;
    sqlite3* handle = sqliteHandle(database());
    // Autocommit being on again means that SQLite has given up the transaction and its savepoints,
    // so there is nothing to release or undo. If 12 posts were complete, lostPosts grows by 12;
    // the current one is not among them.
    if (!handle || sqlite3_get_autocommit(handle)) {
        m_inTransaction = false;
        m_batch.ownsTransaction = false;
        m_batch.lostPosts += m_batch.posts;
        m_batch.posts = 0;
        return;
    }
    if (keep) {
        cachedStatement(kReleaseSavepoint)->execute({});
        // A post inside another is not stored for good until the outer one is kept, so only
        // outermost posts count towards the limit.
        if (m_batch.postsOpen == 0)
            ++m_batch.posts;
        return;
    }
    // Takes back this post alone, with any posts nested in it; earlier posts of the batch stay in
    // the transaction.
    exec(kRollbackToSavepoint);
    cachedStatement(kReleaseSavepoint)->execute({});
}

// Guards one post: unless release() is called, leaving the scope takes the post's changes back.
// When beginBatchedPost() returns false, m_open is false and the scope does nothing; undoing is
// then up to the caller's transaction.
DbConnection::PostScope::PostScope(DbConnection& connection)
    : m_connection(connection)
    , m_open(connection.beginBatchedPost()) {}

DbConnection::PostScope::~PostScope() {
    if (!m_open)
        return;
    try {
        m_connection.endBatchedPost(false);
    } catch (const EDatabaseError&) {
        // Already unwinding from the post's own error, which the caller hears.
    }
}

void DbConnection::PostScope::release() {
    // m_open is cleared before the savepoint is released. Should the release throw, the destructor
    // does not end the same post again and lower postsOpen twice.
    if (!std::exchange(m_open, false))
        return;
    m_connection.endBatchedPost(true);
}

bool DbConnection::transactionStillOpen(const EDatabaseError& error) const {
    // The server discards a transaction when its connection breaks, so there is nothing left to
    // roll back.
    if (error.kind() == EDatabaseError::LostConnection)
        return false;
    if (engine() == DbEngine::SQLite) {
        sqlite3* handle = sqliteHandle(database());
        return handle && !sqlite3_get_autocommit(handle);
    }
    // MariaDB is not asked; the transaction counts as open, so that a rollback() by the caller
    // still sends its ROLLBACK.
    return true;
}

QStringList DbConnection::tableNames() const {
    QSqlQuery query = run(dialect().tableListing());
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    // Sorted without case, so that the order is the same whichever way an engine sorts its
    // listing.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool DbConnection::tableExists(const QString& name) const {
    return !actualTableName(name).isEmpty();
}

// The table's name as the database spells it: MariaDB on Linux compares table
// names with case, the program without.
QString DbConnection::actualTableName(const QString& name) const {
    const QStringList names = tableNames();
    // The exact spelling wins where names differ only in case: with "Kunden" and "kunden" present,
    // asking for "kunden" finds just that. An empty result means that there is no such table.
    if (names.contains(name))
        return name;
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return {};
}

QString DbConnection::requireTable(const QString& name) const {
    const QString actual = actualTableName(name);
    if (actual.isEmpty())
        raiseDatabaseError(EDatabaseError::Other,
                           QStringLiteral("Die Tabelle \"%1\" ist nicht vorhanden.").arg(name));
    return actual;
}

QList<FieldDef> DbConnection::tableFields(const QString& table) const {
    const QString actual = requireTable(table);
    // The columns are read by position, so each dialect's listing has to deliver them in this
    // order: table, name, declared type, type to be parsed, size, required, primary key,
    // auto-increment.
    QSqlQuery query = run(dialect().columnListing(), {actual});
    QList<FieldDef> fields;
    while (query.next()) {
        if (query.value(0).toString() != actual)
            continue; // another table whose name differs only in case
        FieldDef field;
        field.name = query.value(1).toString();
        field.declaredType = query.value(2).toString();
        const auto [type, size] = typeAndSize(query.value(3).toString());
        field.type = type;
        // A size from the listing comes first; if it is NULL, the one in the type text is used,
        // such as 40 from "VARCHAR(40)". Other types keep the size a FieldDef starts with.
        if (field.type == FieldType::String)
            field.size = query.isNull(4) ? size : query.value(4).toInt();
        field.required = query.value(5).toInt() != 0;
        field.primaryKey = query.value(6).toInt() != 0;
        field.autoIncrement = query.value(7).toInt() != 0;
        fields.append(field);
    }
    return fields;
}

QStringList DbConnection::primaryKey(const QString& table) const {
    const QString actual = requireTable(table);
    QSqlQuery query = run(dialect().primaryKeyListing(), {actual});
    QStringList columns;
    while (query.next()) {
        // The same exact comparison as in tableFields(), so that the key of a table whose name
        // differs only in case is not mixed in. A table without a primary key gives an empty list.
        if (query.value(0).toString() == actual)
            columns.append(query.value(1).toString());
    }
    return columns;
}
