/*
 * Sorts the error numbers of SQLite and MariaDB into one shared set of kinds and builds the
 * message that goes with them. fromSqlError reduces a QSqlError to a number and a text for
 * fromNativeError, which takes the kind from the engine's own table, begins with that kind's
 * summary and appends the driver's text and the context on lines of their own. Both return the
 * exception for the caller to throw, while raiseDatabaseError throws at once.
 */
#include "platform/data/DbError.h"

#include "platform/data/DbConnection.h"

#include <QRegularExpression>

namespace {

EDatabaseError::Kind kindOfSQLiteCode(int code) {
    constexpr int constraintPrimaryKey = 1555; // SQLITE_CONSTRAINT_PRIMARYKEY
    constexpr int constraintUnique = 2067;     // SQLITE_CONSTRAINT_UNIQUE
    // Compared whole, before the mask below: 1555 & 0xff and 2067 & 0xff are both 19, so after
    // masking a duplicate key would count as a plain Constraint. A caller that passes only the
    // primary code 19 gets Constraint for the same reason.
    if (code == constraintPrimaryKey || code == constraintUnique)
        return EDatabaseError::DuplicateKey;
    // Variants of one error share a case this way: 517 & 0xff is 5, which gives Busy.
    switch (code & 0xff) { // the primary code of an extended one
    case 19:               // SQLITE_CONSTRAINT
        return EDatabaseError::Constraint;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return EDatabaseError::Busy;
    case 21: // SQLITE_MISUSE: a closed connection
        return EDatabaseError::NotOpen;
    default:
        return EDatabaseError::Other;
    }
}

EDatabaseError::Kind kindOfMariaDbCode(int code) {
    switch (code) {
    case 1062: // ER_DUP_ENTRY
    case 1586: // ER_DUP_ENTRY_WITH_KEY_NAME
        return EDatabaseError::DuplicateKey;
    case 1205: // ER_LOCK_WAIT_TIMEOUT
        return EDatabaseError::Busy;
    // Kept apart from Busy because the server has then rolled back the whole transaction: a retry
    // must start from its beginning, not from the failed statement.
    case 1213: // ER_LOCK_DEADLOCK
        return EDatabaseError::Deadlock;
    case 1927: // ER_CONNECTION_KILLED
    case 2006: // CR_SERVER_GONE_ERROR
    case 2013: // CR_SERVER_LOST
    case 2055: // CR_SERVER_LOST_EXTENDED
    case 4031: // the server closed an idle connection
        return EDatabaseError::LostConnection;
    case 1406: // ER_DATA_TOO_LONG (strict mode)
    case 1048: // ER_BAD_NULL_ERROR
    case 1216: // ER_NO_REFERENCED_ROW
    case 1217: // ER_ROW_IS_REFERENCED
    case 1451: // ER_ROW_IS_REFERENCED_2
    case 1452: // ER_NO_REFERENCED_ROW_2
    case 4025: // ER_CONSTRAINT_FAILED (CHECK)
        return EDatabaseError::Constraint;
    case 1044: // ER_DBACCESS_DENIED_ERROR
    case 1045: // ER_ACCESS_DENIED_ERROR
    case 1049: // ER_BAD_DB_ERROR
    case 2002: // CR_CONNECTION_ERROR (socket)
    case 2003: // CR_CONN_HOST_ERROR
    case 2005: // CR_UNKNOWN_HOST
        return EDatabaseError::NotOpen;
    default:
        return EDatabaseError::Other;
    }
}

// There is no default label, so a compiler can warn when a new kind lacks its text; Other and
// values outside the enum reach the return at the end.
QString summaryOf(EDatabaseError::Kind kind) {
    switch (kind) {
    case EDatabaseError::DuplicateKey:
        return QStringLiteral("Ein Datensatz mit diesem Schlüssel ist bereits vorhanden.");
    case EDatabaseError::Busy:
        return QStringLiteral("Die Datenbank ist gesperrt oder belegt.");
    case EDatabaseError::Deadlock:
        return QStringLiteral(
            "Die Transaktion wurde wegen einer gegenseitigen Sperre abgebrochen.");
    case EDatabaseError::LostConnection:
        return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.");
    case EDatabaseError::Constraint:
        return QStringLiteral("Der Datensatz verletzt eine Bedingung der Datenbank.");
    case EDatabaseError::NotOpen:
        return QStringLiteral("Die Datenbank kann nicht geöffnet werden.");
    case EDatabaseError::Unsupported:
        return QStringLiteral("Der Vorgang wird nicht unterstützt.");
    case EDatabaseError::Other:
        break;
    }
    return QStringLiteral("Datenbankfehler.");
}

// "Data too long for column 'NOTES' at row 1": the field named in German.
QString tooLongMessage(const QString& driverText) {
    static const QRegularExpression column(QStringLiteral("column '([^']*)'"));
    const QRegularExpressionMatch match = column.match(driverText);
    // A text without a quoted column name, such as one in another server language, gets the
    // general sentence.
    if (!match.hasMatch())
        return QStringLiteral("Ein Wert ist zu lang für sein Feld.");
    return QStringLiteral("Der Wert für das Feld \"%1\" ist zu lang.").arg(match.captured(1));
}

} // namespace

// Every message passes MaskPassword: a connection string in a driver's text or
// in a context must not carry its password into a box or a log.
EDatabaseError::EDatabaseError(Kind kind, int nativeCode, const QString& message)
    : Exception(MaskPassword(message))
    , m_kind(kind)
    , m_nativeCode(nativeCode) {}

EDatabaseError::Kind EDatabaseError::kindOfNativeCode(DbEngine engine, int nativeCode) {
    // Any engine other than SQLite is read by MariaDB's table, so a third engine would need its
    // own branch here.
    return engine == DbEngine::SQLite ? kindOfSQLiteCode(nativeCode)
                                      : kindOfMariaDbCode(nativeCode);
}

EDatabaseError EDatabaseError::fromNativeError(DbEngine engine, int nativeCode,
                                               const QString& driverText, const QString& context) {
    const Kind kind = kindOfNativeCode(engine, nativeCode);
    QString message = summaryOf(kind);
    // Only the summary line changes for 1406; the kind remains Constraint.
    if (engine == DbEngine::MariaDB && nativeCode == 1406)
        message = tooLongMessage(driverText);
    if (!driverText.trimmed().isEmpty())
        message += QStringLiteral("\n") + driverText.trimmed();
    if (!context.isEmpty())
        message += QStringLiteral("\n") + context;
    return EDatabaseError(kind, nativeCode, message);
}

EDatabaseError EDatabaseError::fromSqlError(const QSqlError& error, DbEngine engine,
                                            const QString& context) {
    const QString driverText =
        error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    // toInt gives 0 for an empty or non-numeric code, which both tables sort as Other.
    return fromNativeError(engine, error.nativeErrorCode().toInt(), driverText, context);
}

void raiseDatabaseError(EDatabaseError::Kind kind, const QString& message) {
    throw EDatabaseError(kind, 0, message);
}
