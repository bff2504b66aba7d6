// The table helpers, the options table DBOPTION and the creation of a database.

#include "archive/CustomVxDatabase.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/BhCommon.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/IniFile.h"
#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

#include <QSqlQuery>

namespace {

// Only the INSERT in CreateTableDBOption takes the table name from here; the other statements
// spell it out, so a rename has to touch them too.
const QString DBOPTION = QStringLiteral("DBOPTION");

// A column value as the data sets show it.
QString textOf(const QVariant& value) {
    if (value.isNull())
        return {};
    // The layout is fixed and does not follow the locale: 5 March 2024, 14:07 gives "05.03.2024
    // 14:07:00". QVariant's own conversion would give an ISO text instead.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return value.toString();
}

QStringList firstColumnTexts(QSqlQuery query) {
    QStringList texts;
    // A query just executed stands before its first row, so the first next() moves onto row one
    // and an empty result gives an empty list. A NULL adds an empty text, which keeps one entry
    // per row.
    while (query.next())
        texts.append(textOf(query.value(0)));
    return texts;
}

[[noreturn]] void raiseNotCreated(const QString& name, const QString& reason = {}) {
    QString message = QStringLiteral("Datenbank \"%1\" konnte nicht erzeugt werden.").arg(name);
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    raiseDatabaseError(EDatabaseError::Other, message);
}

// An option name becomes "[section]" and "key=" of an ini file: only names
// that read back as the same section and key are exported.
bool isExportableOption(const QString& section, const QString& key) {
    // "Mail.Host" passes as section "Mail" with key "Host". Outer blanks, brackets, "=" and ";"
    // are refused in both parts because they are ini syntax or get lost when the line is read
    // back.
    const auto clean = [](const QString& part) {
        return !part.trimmed().isEmpty() && part == part.trimmed() &&
               !part.contains(QLatin1Char('[')) && !part.contains(QLatin1Char(']')) &&
               !part.contains(QLatin1Char('=')) && !part.contains(QLatin1Char(';'));
    };
    return clean(section) && clean(key);
}

} // namespace

// ---- Tables ------------------------------------------------------------------

QStringList TCustomVxDatabase::GetTableNames() const {
    return requireConnection().tableNames();
}

bool TCustomVxDatabase::TableExists(const QString& TableName) const {
    // The order matters: the test for an open connection keeps the null pointer from being
    // dereferenced.
    return IsConnected() && m_connection->tableExists(TableName);
}

bool TCustomVxDatabase::DropTable(const QString& TableName) {
    // A table name cannot be bound as a parameter, so it is checked before it becomes part of the
    // statement.
    if (!IsConnected() || !IsValidFieldName(TableName))
        return false;
    try {
        m_connection->exec(QStringLiteral("DROP TABLE ") + TableName);
        return true;
    } catch (const EDatabaseError&) {
        // False therefore also stands for a table that does not exist, and the caller cannot tell
        // the cases apart. Exceptions of other types pass through.
        return false;
    }
}

void TCustomVxDatabase::DeleteRecords(const QString& Table, const QString& Field,
                                      const QString& ValueText) {
    // The three texts are filled in by one arg() call, which replaces in a single pass: a "%1"
    // inside ValueText stays as it is. Chained calls would expand it.
    requireConnection().exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(Table, Field, ValueText));
}

int TCustomVxDatabase::DeleteRecordsByValue(const QString& Table, const QString& Field,
                                            const QVariant& Value) {
    // Both names go into the SQL text and are checked for that reason; Value is bound and needs no
    // quoting. A bound NULL deletes nothing, since "= NULL" is never true in SQL.
    RequireValidFieldName(Table);
    RequireValidFieldName(Field);
    return requireConnection().execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Table, Field), {Value});
}

void TCustomVxDatabase::GetFieldValues(const QString& Table, const QString& Field,
                                       const QString& ExtraSQL, QStringList& Strings) {
    // Cleared before anything can raise, so that after an error the caller holds an empty list and
    // not the texts of an earlier call.
    Strings.clear();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(Field, Table);
    if (!ExtraSQL.isEmpty())
        sql += QLatin1Char('\n') + ExtraSQL;
    Strings = firstColumnTexts(requireConnection().exec(sql));
}

void TCustomVxDatabase::GetFieldValues(const QString& Table, const QString& Field,
                                       const QString& ExtraSQL, const QVariantList& Values,
                                       QStringList& Strings) {
    Strings.clear();
    RequireValidFieldName(Table);
    RequireValidFieldName(Field);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(Field, Table);
    if (!ExtraSQL.isEmpty())
        sql += QLatin1Char('\n') + ExtraSQL;
    // The placeholders can stand in ExtraSQL only, so Values must follow their order there. With
    // "WHERE F = ?" and one value, the statement is "SELECT F FROM T", a line break, then that
    // clause.
    Strings = firstColumnTexts(requireConnection().exec(sql, Values));
}

// ---- DBOPTION ----------------------------------------------------------------

QString TCustomVxDatabase::GetDBOption(const QString& Name) {
    // A null result passes through textOf and reaches the caller as a null QString.
    return textOf(requireConnection().scalar(
        QStringLiteral("SELECT OPTVALUE FROM DBOPTION WHERE OPTNAME = ?"), {Name}));
}

void TCustomVxDatabase::SetDBOption(const QString& Name, const QString& Value) {
    // Called for its check alone; the data set below is given the shared pointer itself.
    requireConnection();
    VxDataSet options(m_connection);
    options.SetSQL(QStringLiteral("SELECT * FROM DBOPTION WHERE OPTNAME = ?"), {Name});
    options.Open();
    // OPTNAME is the primary key, so the query finds one row at most: none means a new record, one
    // means that its value is replaced. Both ways end in the same Post.
    if (options.IsEmpty())
        options.Append();
    else
        options.Edit();
    options.FieldByName(QStringLiteral("OPTNAME")).SetAsString(Name);
    options.FieldByName(QStringLiteral("OPTVALUE")).SetAsString(Value);
    options.Post();
}

bool TCustomVxDatabase::ExportDBOptions(IniFile& Ini) {
    QSqlQuery query = requireConnection().exec(
        QStringLiteral("SELECT OPTNAME, OPTVALUE FROM DBOPTION WHERE OPTNAME LIKE '%.%'"));
    bool found = false;
    while (query.next()) {
        // Set before the name is examined, so the result is true even when every option found is
        // then skipped.
        found = true;
        const QString name = query.value(0).toString();
        // The LIKE pattern guarantees a point, so the index is never -1. The first one divides:
        // "Mail.Server.Port" gives section "Mail" and key "Server.Port", while ".Port" gives an
        // empty section and is skipped below.
        const qsizetype point = name.indexOf(QLatin1Char('.'));
        const QString section = name.left(point);
        const QString key = name.mid(point + 1, 255);
        if (!isExportableOption(section, key)) {
            WriteErrorLog(QStringLiteral("Die Option \"%1\" der Datenbank \"%2\" ist kein "
                                         "gültiger Abschnitt mit Schlüssel und bleibt "
                                         "unbeachtet.")
                              .arg(name, m_databaseName));
            continue;
        }
        Ini.writeString(section, key, textOf(query.value(1)));
    }
    return found;
}

void TCustomVxDatabase::CreateTableDBOption() {
    DbConnection& connection = requireConnection();
    // There is no IF NOT EXISTS, so an existing table raises here and its rows stay untouched.
    // Names have 25 characters (the longest written below, "ProgramNameSuffix", takes 17) and
    // values 254.
    connection.exec(QStringLiteral("CREATE TABLE DBOPTION (") +
                    ColumnDefinition(QStringLiteral("OPTNAME"), ftString, 25, false, m_dbDriver) +
                    QLatin1Char(',') +
                    ColumnDefinition(QStringLiteral("OPTVALUE"), ftString, 254, true, m_dbDriver) +
                    QStringLiteral(",PRIMARY KEY (OPTNAME))") +
                    connection.dialect().tableOptions());
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("IsVXP"), SqlBoolText(program().IsMainProgram)},
        {QStringLiteral("ProgramName"), program().ProgramName},
        {QStringLiteral("ProgramNameSuffix"), program().ProgramNameSuffix},
        {QStringLiteral("VersionLong"), program().ProgramVersion},
        {QStringLiteral("TableCreated"), UserStamp()},
    };
    for (const auto& [name, value] : rows) {
        // A text that was never set is still a value, not NULL.
        const QString text = value.isNull() ? QStringLiteral("") : value;
        connection.exec(
            QStringLiteral("INSERT INTO %1 (OPTNAME,OPTVALUE) VALUES(?,?)").arg(DBOPTION),
            {name, text});
    }
}

// ---- Creating the database -------------------------------------------------------

bool TCustomVxDatabase::CreateDatabase() {
    // An open component has its settings from Connect and only lets go of the connection; a closed
    // one has to read them first. Either way the component is closed from here on, also when a
    // later step raises.
    if (IsConnected())
        releaseConnection();
    else
        LoadConnectionSettings();
    if (m_connectionString.isEmpty())
        raiseNotCreated({});
    ConnectionSettings settings = settingsForOpen(true);
    if (settings.engine == DbEngine::SQLite) {
        DbConnection::open(settings); // creates the empty file
        return true;
    }
    const QString name = settings.database;
    if (name.isEmpty())
        raiseNotCreated(name);
    if (!IsValidFieldName(name))
        raiseNotCreated(name, QStringLiteral("Ein Datenbankname besteht nur aus Buchstaben, "
                                             "Ziffern und \"_\"."));
    // The server cannot open a database that does not exist yet, so this connection names none.
    // The name was copied above and is needed for the statement.
    settings.database.clear();
    const std::shared_ptr<DbConnection> server = DbConnection::open(settings);
    server->exec(server->dialect().createDatabase(server->dialect().quoteIdentifier(name)));
    // Failures are raised, so the function returns no other value than true.
    return true;
}

// ---- Field sizes ---------------------------------------------------------------

QStringList TCustomVxDatabase::GetFieldMaxSize(const QString& TableName) {
    // The name is checked before the database is asked. While closed, TableExists gives false, so
    // the report then says "nicht vorhanden" and the data set below is never built on a null
    // connection.
    const bool exists = IsValidFieldName(TableName) && TableExists(TableName);
    QStringList lines{m_databaseName, QStringLiteral("Tabelle: ") + TableName};
    if (!exists)
        lines.last() += QStringLiteral(" nicht vorhanden");
    lines.append(QString(43, QLatin1Char('-')));
    if (!exists)
        return lines;

    VxDataSet table(m_connection);
    table.SetTableName(TableName);
    table.Open();
    // In characters, as the columns' sizes count them (an emoji is one).
    QList<int> longest(table.FieldCount(), 0);
    // Reads the whole table, so the time grows with its rows. Each column keeps its maximum so
    // far, starting at 0: the texts "ab", "abcd" and "" end at 4, and a table without rows reports
    // 0 for every column.
    for (table.First(); !table.Eof(); table.Next()) {
        for (int i = 0; i < table.FieldCount(); ++i)
            longest[i] = std::max(longest[i], characterCount(table.Fields().at(i)->AsString()));
    }
    for (int i = 0; i < table.FieldCount(); ++i)
        lines.append(
            QStringLiteral("%1 = %2").arg(table.Fields().at(i)->FieldName()).arg(longest[i]));
    return lines;
}
