// The archive's to-dos, their reminder timer and the document protocol.

#include "archive/VxArchive.h"

#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QTimer>

namespace {

// The SQL conditions on HINTPOPUP and PRIVAT compare with these letters, while SaveTodo writes
// both columns through SetAsBoolean, so both sides must agree on the stored form.
const QString kTrue = QStringLiteral("T");
const QString kFalse = QStringLiteral("F");
// The protocol names the computer too unless that makes the name too long
// for the column.
constexpr int kMaxProtocolUserLength = 30;

// Without a loaded configuration the default of TConfiguration(false) decides.
bool protocolOn() {
    const auto configuration = program().Configuration();
    return configuration ? configuration->Protocol : TConfiguration(false).Protocol;
}

int todoTimerInterval() {
    const auto configuration = program().Configuration();
    return configuration ? configuration->TodoTimerInterval
                         : TConfiguration(false).TodoTimerInterval;
}

// "a AND b AND c" after "WHERE", with the values of the conditions in order.
void appendConditions(QString& sql, QVariantList& values,
                      const QList<SqlDialect::Condition>& conditions) {
    // No conditions leave the statement without WHERE, so it selects every row. Two give "WHERE a
    // AND b", and their values join the list in the same order as their placeholders.
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        sql += (i == 0 ? QStringLiteral("\nWHERE ") : QStringLiteral("\nAND ")) + conditions[i].sql;
        values += conditions[i].values;
    }
}

} // namespace

// A set Clock replaces the system time everywhere in the to-do code: new to-dos, the due check of
// the reminders and the protocol's dates.
QDateTime TVxArchive::Now() const {
    return Clock ? Clock() : QDateTime::currentDateTime();
}

// Both to-do selections end here. The handler is set before the query opens, so rows posted
// through it later get their missing keys from QueryTodoBeforePost.
void TVxArchive::openTodoQuery(const QString& sql, const QVariantList& values) {
    VxDataSet& query = *m_queryTodo;
    query.Close();
    query.BeforePost = [this](VxDataSet& dataSet) { QueryTodoBeforePost(dataSet); };
    query.SetSQL(sql, values);
    query.Open();
}

// ---- To-dos

void TVxArchive::SelectTodos(bool AllDocuments, bool IncludeOthers, const QString& User) {
    const SqlDialect& dialect = Connection()->dialect();
    QList<SqlDialect::Condition> conditions;
    if (!AllDocuments)
        conditions.append({QStringLiteral("DOCID = ?"), {CurrentDocID()}});
    // Three views are possible: only the to-dos assigned to User, with IncludeOthers also those
    // User may see, and for an active admin level all of them without a user condition.
    if (!IncludeOthers) {
        conditions.append(dialect.textEquals(QStringLiteral("USERNAME"), User));
    } else if (!program().AdminLevelActive) {
        const SqlDialect::Condition assigned = dialect.textEquals(QStringLiteral("USERNAME"), User);
        const SqlDialect::Condition created =
            dialect.textEquals(QStringLiteral("CREATORNAME"), User);
        // The parentheses keep the OR terms together when a DOCID condition precedes them. The
        // values must follow the order of the placeholders: assigned, created, PRIVAT. A row whose
        // PRIVAT is NULL fails the last term and appears only to its assignee or creator.
        conditions.append({QStringLiteral("( ") + assigned.sql + QStringLiteral(" OR ") +
                               created.sql + QStringLiteral(" OR PRIVAT = ? )"),
                           assigned.values + created.values + QVariantList{kFalse}});
    }
    QString sql = QStringLiteral("SELECT * FROM TODO");
    QVariantList values;
    appendConditions(sql, values, conditions);
    openTodoQuery(sql, values);
}

void TVxArchive::SelectTodosByID(const QString& TodoIDs) {
    QVariantList ids;
    for (const QString& entry : TodoIDs.split(QLatin1Char(','))) {
        bool isNumber = false;
        const int id = entry.trimmed().toInt(&isNumber);
        if (!isNumber)
            throw Exception(QStringLiteral("Ungültige Nummer einer Tätigkeit: \"%1\"").arg(entry));
        ids.append(id);
    }
    QString sql = QStringLiteral("SELECT * FROM TODO\n");
    if (ids.size() == 1) {
        sql += QStringLiteral("WHERE TODOID = ?");
    } else {
        QStringList marks(ids.size(), QStringLiteral("?"));
        sql +=
            QStringLiteral("WHERE TODOID IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    openTodoQuery(sql, ids);
}

bool TVxArchive::SaveTodo(bool New, bool Private, bool Reminder, const QString& TodoName,
                          const QString& User, const QString& TodoType, int DocID) {
    VxDataSet& query = *m_queryTodo;
    // Append and Edit need an open data set. Without New the current row is changed, so the caller
    // has to stand on the right to-do before the call.
    if (!query.Active())
        SelectTodos(true, true, User);
    if (New) {
        query.Append();
        // Read once so that both dates are equal. With Reminder set and HINTDATE unchanged, the
        // to-do is due as soon as the clock has moved on.
        const QDateTime time = Now();
        query.FieldByName(QStringLiteral("TODODATE")).SetAsDateTime(time);
        query.FieldByName(QStringLiteral("HINTDATE")).SetAsDateTime(time);
        query.FieldByName(QStringLiteral("PERIOD")).SetAsString(QStringLiteral("5"));
        query.FieldByName(QStringLiteral("PRIORITY")).SetAsString(QStringLiteral("Mittel"));
    } else {
        query.Edit();
    }
    query.FieldByName(QStringLiteral("TODONAME")).SetAsString(TodoName);
    query.FieldByName(QStringLiteral("USERNAME")).SetAsString(User);
    query.FieldByName(QStringLiteral("PRIVAT")).SetAsBoolean(Private);
    query.FieldByName(QStringLiteral("CREATORNAME")).SetAsString(program().UserName);
    query.FieldByName(QStringLiteral("TODOTYPE")).SetAsString(TodoType);
    query.FieldByName(QStringLiteral("HINTPOPUP")).SetAsBoolean(Reminder);
    query.FieldByName(QStringLiteral("DOCID")).SetAsInteger(DocID);
    query.Post();
    return true;
}

void TVxArchive::QueryTodoBeforePost(VxDataSet& DataSet) {
    BeforePostSetUpdateCriteria(DataSet);
    // Only empty keys are filled, so an edited to-do keeps its number and GUID. A column that the
    // result lacks is skipped.
    if (VxField* id = DataSet.FindField(QStringLiteral("TODOID")); id && IsFieldEmpty(id))
        id->SetAsInteger(GetNextID(QStringLiteral("TODOID")));
    if (VxField* guid = DataSet.FindField(QStringLiteral("TODOGUID")); guid && IsFieldEmpty(guid))
        guid->SetAsString(NewGuidString());
}

bool TVxArchive::DeleteTodo() {
    VxDataSet& query = *m_queryTodo;
    if (!query.Active() || query.IsEmpty())
        return false;
    const QString name = query.FieldByName(QStringLiteral("TODONAME")).AsString();
    if (MessageDlg(QStringLiteral("Tätigkeit \"") + name + QStringLiteral("\" deaktivieren?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    // A DOCID of 0 or less means that no document is assigned, so the to-do goes without a
    // protocol entry. A missing document only brings a warning and doesn't stop the deletion.
    const int docId = query.FieldByName(QStringLiteral("DOCID")).AsInteger();
    if (docId > 0) {
        if (GotoDocID(docId))
            WriteProtocol(docId, QStringLiteral("Erledigt: ") +
                                     query.FieldByName(QStringLiteral("TODOTYPE")).AsString() +
                                     QStringLiteral(" \"") + name + QLatin1Char('"'));
        else
            MessageDlg(QStringLiteral("Das zugeordnete Dokument mit dem Schlüssel \"%1\" wurde "
                                      "nicht gefunden.")
                           .arg(docId),
                       mtWarning, mbOK);
    }
    query.Delete();
    return true;
}

// ---- Reminders

bool TVxArchive::PostponeTodo(int TodoID, const QDateTime& HintDate) {
    if (!IsConnected())
        throw Exception(QStringLiteral("Das Archiv ist nicht geöffnet."));
    DbConnection& connection = *Connection();
    const int rows = retryOnBusy(connection, [&] {
        return connection.execute(QStringLiteral("UPDATE TODO SET HINTDATE = ? WHERE TODOID = ?"),
                                  {HintDate, TodoID});
    });
    // False means that no to-do has this number.
    return rows > 0;
}

void TVxArchive::TodoPopupTimer() {
    // A negative nesting count switches the reminders off. This return leaves the timer as it is.
    if (m_todoPopupNesting < 0 || !IsConnected())
        return;
    if (m_todoTimer) {
        // The timer rests while the handler runs; a dialog there runs its own event loop, in which
        // another tick could enter this method again.
        m_todoTimer->stop();
        m_todoTimer->setInterval(todoTimerInterval());
    }
    VxDataSet& query = *m_queryTodoPopup;
    try {
        const SqlDialect::Condition user =
            Connection()->dialect().textEquals(QStringLiteral("USERNAME"), program().UserName);
        query.Close();
        query.SetSQL(QStringLiteral("SELECT * FROM TODO\nWHERE HINTPOPUP = ?\n  AND ") + user.sql +
                         QStringLiteral("\n  AND HINTDATE < ?"),
                     QVariantList{kTrue} + user.values + QVariantList{Now()});
        query.Open();
        // The handler reads the due to-dos from the open query, so the query may be closed only
        // after it returns.
        if (!query.IsEmpty() && OnTodoPopup)
            OnTodoPopup(query);
        if (m_todoTimer)
            m_todoTimer->start();
        query.Close();
    } catch (const EAbort&) {
        // The handler ended this round on purpose; the next tick asks again.
        query.Close();
        if (m_todoTimer)
            m_todoTimer->start();
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Fehler bei Abfrage der Tätigkeiten mit Erinnerungsfunktion. "
                                   "Die automatische Erinnerung wird jetzt deaktiviert. \n\r"
                                   "Fehlermeldung: ") +
                        error.message(),
                    7305);
        query.Close();
        // Needed although the timer was stopped at the start: if closing the query fails after the
        // restart, it is running again.
        if (m_todoTimer)
            m_todoTimer->stop();
    }
}

// ---- Protocol

void TVxArchive::WriteProtocol(int DocID, const QString& Text) {
    if (DocID == 0 || !protocolOn())
        return;
    // Stored protocols never hold quotes; the readers rely on it.
    QString line = Text;
    // An entry such as Erledigt: Anruf "Angebot" is stored as Erledigt: Anruf Angebot.
    line.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    // User "anna" on "PC7" gives "anna an PC7" with 11 characters. A name of 20 and a computer of
    // 10 characters would make 34, so only the user name is stored; that name itself isn't
    // shortened.
    QString user = program().UserName + QStringLiteral(" an ") + program().ComputerName;
    if (user.size() > kMaxProtocolUserLength)
        user = program().UserName;
    // A failed entry goes to the error log and isn't passed on, so the action it describes can
    // continue. The closed archive is thrown inside the block to take the same way.
    try {
        if (!IsConnected())
            throw Exception(QStringLiteral("Das Archiv ist nicht geöffnet."));
        DbConnection& connection = *Connection();
        // Taken before the retries, so an entry that had to wait for a busy database keeps the
        // time of its first attempt.
        const QDateTime time = Now();
        retryOnBusy(connection, [&] {
            return connection.execute(
                QStringLiteral("INSERT INTO DOCPRTCL (DOCID,CREATEDATE,USERNAME,PROTOCOL) "
                               "VALUES (?,?,?,?)"),
                {DocID, time, user, line});
        });
    } catch (const Exception& error) {
        WriteErrorLog(
            QStringLiteral("Protokoll zu Datensatz %1 konnte nicht erstellt werden:\r").arg(DocID) +
            error.message());
    }
}

// Inherits the rules of WriteProtocol: a current DocID of 0 writes nothing, and database errors
// are only logged.
void TVxArchive::AddPrtclEntry(const QString& Text) {
    WriteProtocol(CurrentDocID(), Text);
}

void TVxArchive::SelectDocProtocol(int DocID) {
    VxDataSet& query = *m_queryPrtcl;
    query.Close();
    // The statement sets no order, so readers can't rely on the entries coming by date.
    query.SetSQL(QStringLiteral("SELECT * FROM DOCPRTCL\nWHERE DOCID = ?"), {DocID});
    try {
        query.Open();
    } catch (...) {
        // Leaves the query closed before the error reaches the caller, unlike WriteProtocol, which
        // keeps its errors to the log.
        query.Close();
        throw;
    }
}
