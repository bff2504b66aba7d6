/*
 * Hands out numbers from database counters and sets those counters, sharing table IDENTNO with
 * other connections. A draw increments the row first and derives its numbers from the new NEXTID,
 * so there is no gap between reading and writing in which another drawer could get the same ones.
 * The inner functions make one attempt and throw; the retry loops in GetNextIDs and SetNextID
 * decide on repeating, asking the user or giving up. UpdateIdentNo goes through SetNextID for each
 * counter it sets.
 */
#include "archive/IdentNo.h"

#include "archive/VxDB.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbStatement.h"
#include "platform/data/SqlDialect.h"

#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>

namespace {

const QString kIdentTable = QStringLiteral("IDENTNO");
const QString kNameColumn = QStringLiteral("IDNAME");
const QString kNextColumn = QStringLiteral("NEXTID");
const QString kInsertCounter = QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (?, ?)");

QString savingErrorText(const QString& idName) {
    return formatText(rsErrorSavingToTable, {idName, kIdentTable});
}

// A deadlock has rolled back the transaction it hit; only the code that began
// the transaction can run it again.
bool mayTryAgain(const DbConnection& connection, const EDatabaseError& error) {
    return error.isRetryable() &&
           !(connection.inTransaction() && error.kind() == EDatabaseError::Deadlock);
}

// The counter's NEXTID after one atomic increment of its row; none when the
// counter has no row.
std::optional<qint64> incremented(DbConnection& connection, const QString& idName, int count) {
    const SqlDialect& sql = connection.dialect();
    const SqlDialect::Condition byName = sql.textEquals(kNameColumn, idName);
    const SqlDialect::CounterIncrement counter =
        sql.incrementCounter(kIdentTable, kNextColumn, byName.sql, count);
    // Drawn for every document posted: prepared once per connection.
    const std::shared_ptr<DbStatement> update = connection.cachedStatement(counter.update);
    QSqlQuery& query = update->exec(byName.values);
    std::optional<QVariant> next;
    // With no read-back statement the UPDATE itself returns the new NEXTID as rows; otherwise a
    // second statement fetches it.
    if (counter.readBack.isEmpty()) {
        // Rows that differ only in letter case all count on; the highest
        // stays the highest, so its numbers stay unique.
        while (query.next()) {
            if (!next || query.value(0).toLongLong() > next->toLongLong())
                next = query.value(0);
        }
        query.finish(); // ends the statement, and with it the implicit transaction
    } else {
        // Taken before finish() ends the statement. With no row changed the read-back is skipped,
        // since its value would not come from this update.
        const int rows = query.numRowsAffected();
        query.finish();
        if (rows > 0)
            next = connection.scalar(counter.readBack);
    }
    if (!next)
        return std::nullopt;
    bool ok = false;
    const qint64 value = next->toLongLong(&ok);
    // NEXTID is already raised here, so the draw covers value - count to value - 1: an old 10 with
    // count 5 gives 15 and the numbers 10 to 14. The first must not be negative and the last must
    // fit the int that callers get.
    if (!ok || next->isNull() || value - count < 0 || value - 1 > std::numeric_limits<int>::max())
        throw EDatabaseError(
            EDatabaseError::Other, 0,
            QStringLiteral("Der Zähler \"%1\" in Tabelle \"%2\" enthält keine gültige Nummer.")
                .arg(idName, kIdentTable));
    return value;
}

// The first of count numbers drawn at once.
int drawOnce(DbConnection& connection, const QString& idName, int count) {
    if (const auto next = incremented(connection, idName, count))
        return int(*next - count);
    try {
        // Numbers 1 to count are taken by this draw, so count 3 stores NEXTID 4 and returns 1.
        connection.execute(kInsertCounter, {idName, count + 1});
        return 1;
    } catch (const EDatabaseError& error) {
        // A duplicate key means the row now exists, so the increment is worth a second go; other
        // errors go to the caller's retry loop.
        if (!error.isDuplicateKey())
            throw;
    }
    // Another program made the row meanwhile.
    if (const auto next = incremented(connection, idName, count))
        return int(*next - count);
    throw EDatabaseError(
        EDatabaseError::DuplicateKey, 0,
        QStringLiteral("Der Zähler \"%1\" in Tabelle \"%2\" kann weder angelegt noch gefunden "
                       "werden.")
            .arg(idName, kIdentTable));
}

// Updates, then inserts, then updates again on a duplicate key, so a row made by another program
// between the first two steps still gets value. The old NEXTID is not compared: the counter can go
// down as well as up.
void writeNextId(DbConnection& connection, const QString& idName, qint64 value) {
    const SqlDialect::Condition byName = connection.dialect().textEquals(kNameColumn, idName);
    const QString update = QStringLiteral("UPDATE IDENTNO SET NEXTID = ? WHERE ") + byName.sql;
    const QVariantList values = QVariantList{value} + byName.values;
    if (connection.execute(update, values) > 0)
        return;
    try {
        connection.execute(kInsertCounter, {idName, value});
    } catch (const EDatabaseError& error) {
        if (!error.isDuplicateKey())
            throw;
        connection.execute(update, values); // another program made the row meanwhile
    }
}

} // namespace

int GetNextID(DbConnection& connection, const QString& IdName) {
    return GetNextIDs(connection, IdName, 1);
}

int GetNextIDs(DbConnection& connection, const QString& IdName, int Count) {
    Count = std::max(Count, 1);
    int failures = 0;
    for (;;) {
        try {
            return drawOnce(connection, IdName, Count);
        } catch (const EDatabaseError& error) {
            if (!mayTryAgain(connection, error)) {
                // The box names the counter; the log keeps the database's reason.
                WriteErrorLog(QStringLiteral("GetNextIDs(%1): ").arg(IdName) + error.message());
                ReportError(savingErrorText(IdName));
                throw;
            }
            // The first 19 failures each lead to a 150 ms pause, so about 2.9 seconds of pauses
            // pass before the user is asked; Retry allows another 20 tries.
            if (++failures >= kNextIdTries) {
                if (KeyValueErrorDlg(IdName, error.message()) != mrRetry)
                    throw;
                failures = 0;
            }
        }
        std::this_thread::sleep_for(kIdentNoPause);
    }
}

bool SetNextID(DbConnection& connection, const QString& IdName, qint64 Value) {
    int failures = 0;
    for (;;) {
        try {
            writeNextId(connection, IdName, Value);
            return true;
        } catch (const EDatabaseError& error) {
            // There are two ways to fail: an error not worth repeating is reported here and gives
            // false, while a busy database the user gives up on raises its error.
            if (!mayTryAgain(connection, error)) {
                ReportError(savingErrorText(IdName) + QStringLiteral(":\n") + error.message());
                return false;
            }
            ++failures;
            // Equality, not >=, logs once per round of tries; a Retry starts a new round.
            if (failures == kSetNextIdLogTry)
                WriteErrorLog(QStringLiteral("Fehler beim 1. Versuch, die ID für \"%1\" zu ändern.")
                                  .arg(IdName));
            if (failures >= kSetNextIdTries) {
                if (KeyValueErrorDlg(IdName, error.message()) != mrRetry)
                    throw;
                failures = 0;
            }
        }
        std::this_thread::sleep_for(kIdentNoPause);
    }
}

void UpdateIdentNo(DbConnection& connection) {
    // One counter serves both tables, so the higher maximum counts: 120 in DOCUMENT and 150 in
    // DOCARCH set NEXTID to 151.
    qint64 docId = GetMaxID(connection, QStringLiteral("DOCUMENT"), QStringLiteral("DOCID"));
    if (connection.tableExists(QStringLiteral("DOCARCH")))
        docId = std::max<qint64>(
            docId, GetMaxID(connection, QStringLiteral("DOCARCH"), QStringLiteral("DOCID")));
    SetNextID(connection, QStringLiteral("DOCID"), docId + 1);
    // The sum is made in 64 bits, so an id at the int maximum does not overflow.
    if (connection.tableExists(QStringLiteral("TODO")))
        SetNextID(connection, QStringLiteral("TODOID"),
                  GetMaxID(connection, QStringLiteral("TODO"), QStringLiteral("TODOID")) +
                      qint64(1));
    if (connection.tableExists(QStringLiteral("FTIWORD")))
        SetNextID(connection, QStringLiteral("FTIWORDID"),
                  GetMaxID(connection, QStringLiteral("FTIWORD"), QStringLiteral("WORDID")) +
                      qint64(1));
}
