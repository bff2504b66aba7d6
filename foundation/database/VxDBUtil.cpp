#include "foundation/database/VxDBUtil.h"

#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include <array>
#include <optional>

namespace {

constexpr int kFieldTypeCount = ftVariant + 1;

// Column types per field type of the kinds without an engine here: MS-SQL,
// Sybase, any other kind. "(n)" stands for the size. Kinds 1 and 4 take the
// types of their engine's SqlDialect.
using TypeRow = std::array<const char*, 3>;
const std::array<TypeRow, kFieldTypeCount> kColumnTypes = {{
    {"", "", ""},                         // ftUnknown
    {"VARCHAR(n)", "CHAR(n)", "CHAR(n)"}, // ftString
    {"SMALLINT", "SMALLINT", "SMALLINT"}, // ftSmallint
    {"INT", "INT", "INTEGER"},            // ftInteger
    {"INT", "INT", "INTEGER"},            // ftWord
    {"CHAR(1)", "CHAR(1)", "CHAR(1)"},    // ftBoolean
    {"FLOAT", "DOUBLE", "FLOAT"},         // ftFloat
    {"MONEY", "MONEY", "DECIMAL(13,2)"},  // ftCurrency
    {"", "", ""},                         // ftBCD
    {"DATETIME", "DATETIME", "DATETIME"}, // ftDate
    {"DATETIME", "DATETIME", "DATETIME"}, // ftTime
    {"DATETIME", "DATETIME", "DATETIME"}, // ftDateTime
    {"TINYINT", "TINYINT", ""},           // ftBytes
    {"", "", ""},                         // ftVarBytes
    {"INT", "INT", "INTEGER"},            // ftAutoInc
    {"IMAGE", "IMAGE", "BLOB"},           // ftBlob
    {"TEXT", "TEXT", "BLOB"},             // ftMemo
    {"IMAGE", "IMAGE", "BLOB"},           // ftGraphic
    {"TEXT", "TEXT", "BLOB"},             // ftFmtMemo
    {"IMAGE", "IMAGE", "BLOB"},           // ftParadoxOle
    {"", "", ""},                         // ftDBaseOle
    {"IMAGE", "IMAGE", "BLOB"},           // ftTypedBinary
    {"", "", ""},                         // ftCursor
    {"CHAR(n)", "CHAR(n)", "CHAR(n)"},    // ftFixedChar
    {"VARCHAR(n)", "CHAR(n)", "CHAR(n)"}, // ftWideString
    {"INT", "INT", "INTEGER"},            // ftLargeint
    {"", "", ""},                         // ftADT
    {"", "", ""},                         // ftArray
    {"", "", ""},                         // ftReference
    {"", "", ""},                         // ftDataSet
    {"IMAGE", "IMAGE", "BLOB"},           // ftOraBlob
    {"TEXT", "TEXT", "BLOB"},             // ftOraClob
    {"", "", ""},                         // ftVariant
}};

int typeColumnOf(DatabaseKind kind) {
    switch (kind) {
    case dbkMsSql:
        return 0;
    case dbkSybase:
        return 1;
    default:
        return 2;
    }
}

// Formats value with a classic date-time format: y, m, d, h, n (minutes), s and
// z runs as numbers, "m" after an hour as minutes, quoted text literally.
QString formatClassicDateTime(const QString& format, const QDateTime& value) {
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        const auto number = [&](int n, int width) {
            out += QString::number(n).rightJustified(width, QLatin1Char('0'));
        };
        const int width = run >= 2 ? 2 : 1;
        switch (lower.unicode()) {
        case 'y':
            if (run >= 3)
                number(value.date().year(), 4);
            else
                number(value.date().year() % 100, 2);
            break;
        case 'm':
            if (afterHour)
                number(value.time().minute(), width);
            else
                number(value.date().month(), width);
            break;
        case 'd':
            number(value.date().day(), width);
            break;
        case 'h':
            number(value.time().hour(), width);
            break;
        case 'n':
            number(value.time().minute(), width);
            break;
        case 's':
            number(value.time().second(), width);
            break;
        case 'z':
            number(value.time().msec(), run >= 3 ? 3 : 1);
            break;
        default:
            out += format.mid(i, run);
            break;
        }
        if (lower.isLetter())
            afterHour = lower == QLatin1Char('h');
        i += run;
    }
    return out;
}

} // namespace

// Only the apostrophe quotes values: SQLite would read "…" as a column name.
// SQLite ends a literal at a NUL character, so such text can only be bound.
QString QuoteSqlString(const QString& text) {
    if (text.contains(QChar(u'\0')))
        throw EDatabaseError(EDatabaseError::Other, 0,
                             QStringLiteral("Ein Text mit einem Nullzeichen kann nicht in eine "
                                            "SQL-Anweisung übernommen werden."));
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString SqlBoolText(bool value) {
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

QString SqlNullText(DatabaseKind) {
    return QStringLiteral(" NULL");
}

QString SqlNotNullText(DatabaseKind) {
    return QStringLiteral(" NOT NULL");
}

QString SqlDateTimeLiteral(DatabaseKind kind, const QString& format, const QDateTime& value) {
    // The file database stores date-times in its engine's one text form, whose
    // text order is time order, whatever format the connection file names.
    const std::optional<DbEngine> engine = engineOfKind(kind);
    if (engine && (kind == dbkFile || format.isEmpty()))
        return QuoteSqlString(SqlDialect::of(*engine).dateTimeText(value));
    QString used = format;
    if (used.isEmpty())
        used = kind == dbkSybase ? QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss")
                                 : QStringLiteral("yyyy\"/\"dd\"/\"mm hh:nn:ss");
    return QuoteSqlString(formatClassicDateTime(used, value));
}

QString SqlTypeName(TFieldType fieldType, int size, DatabaseKind kind) {
    if (const std::optional<DbEngine> engine = engineOfKind(kind))
        return SqlDialect::of(*engine).columnType(fieldType, size);
    if (fieldType < 0 || fieldType >= kFieldTypeCount)
        return {};
    const QString sizeText = QString::number(qMin(size, 254));
    QString type = QString::fromLatin1(kColumnTypes[fieldType][typeColumnOf(kind)]);
    type.replace(QStringLiteral("(n)"), QLatin1Char('(') + sizeText + QLatin1Char(')'));
    return type;
}

QString SqlTypeName(TFieldType fieldType, int size, DbConnection& connection) {
    return SqlTypeName(fieldType, size, kindOfEngine(connection.engine()));
}

QString ColumnDefinition(const QString& column, TFieldType fieldType, int size, bool allowNull,
                         DatabaseKind kind) {
    return column.toUpper() + QLatin1Char(' ') + SqlTypeName(fieldType, size, kind) +
           (allowNull ? SqlNullText(kind) : SqlNotNullText(kind));
}

QString SqlAddColumn(const QString& table, const QString& column, const QString& columnType) {
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, columnType);
}

QString SqlDropColumn(const QString& table, const QString& column, DatabaseKind kind) {
    if (kind == dbkSybase)
        return QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column);
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column);
}

QString SqlAlterColumn(const QString& table, const QString& column, const QString& columnType,
                       DatabaseKind kind) {
    if (const std::optional<DbEngine> engine = engineOfKind(kind))
        return SqlDialect::of(*engine).alterColumn(table, column, columnType);
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, column, columnType);
}

QString SqlUpdateColumn(const QString& table, const QString& value, const QString& column) {
    return QStringLiteral("UPDATE %1 SET %2=%3").arg(table, column, value);
}

void RequireValidFieldName(const QString& name) {
    if (!IsValidFieldName(name))
        raiseDatabaseError(
            EDatabaseError::Other,
            QStringLiteral("\"%1\" ist kein gültiger Tabellen- oder Feldname.").arg(name));
}

bool IsValidFieldName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

DatabaseKind DatabaseKindOf(const QString& connectionString) {
    QString s = connectionString.toLower();
    s.remove(QLatin1Char(' '));
    const auto has = [&](const char* text) { return s.contains(QLatin1String(text)); };
    if (has("provider=msdatashape.1") || has("provider=microsoft.jet.oledb.") ||
        has("provider=sqlite"))
        return dbkFile;
    if (has("provider=sqloledb"))
        return dbkMsSql;
    if (has("provider=asaprov"))
        return dbkSybase;
    if (has("provider=mysql") || has("provider=mariadb"))
        return dbkMySql;
    if (has("provider="))
        return dbkOther;
    return dbkUnknown;
}

QString DatabaseKindName(DatabaseKind kind) {
    switch (kind) {
    case dbkFile:
        return QStringLiteral("SQLite");
    case dbkMsSql:
        return QStringLiteral("MS-SQL/MSDE");
    case dbkSybase:
        return QStringLiteral("Sybase (ASAProv)");
    case dbkMySql:
        return QStringLiteral("MySQL");
    case dbkOther:
        return QStringLiteral("sonstiger");
    default:
        return QStringLiteral("unbekannt");
    }
}

namespace {

QString dataSourceKey(DatabaseKind kind) {
    switch (kind) {
    case dbkFile:
    case dbkSybase:
    case dbkOther:
        return QStringLiteral("data source=");
    case dbkMsSql:
        return QStringLiteral("initial catalog=");
    default:
        return {};
    }
}

} // namespace

QString ConnectionDataSource(const QString& connectionString) {
    const QString key = dataSourceKey(DatabaseKindOf(connectionString));
    if (key.isEmpty())
        return {};
    const qsizetype at = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype end = connectionString.indexOf(QLatin1Char(';'), from);
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}

QString RemoveConnectionDataSource(const QString& connectionString) {
    const QString key = dataSourceKey(DatabaseKindOf(connectionString));
    if (key.isEmpty())
        return connectionString;
    const qsizetype at = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return connectionString;
    const qsizetype semicolon = connectionString.indexOf(QLatin1Char(';'), at);
    const qsizetype end = semicolon < 0 ? connectionString.size() : semicolon;
    QString result = connectionString;
    result.remove(at, end - at);
    if (at > 0 && result.at(at - 1) == QLatin1Char(';'))
        result.remove(at - 1, 1);
    return result;
}
