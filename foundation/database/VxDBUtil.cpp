#include "foundation/database/VxDBUtil.h"

#include "platform/data/DbConnection.h"
#include "foundation/program/ProgramGlobals.h"

#include <array>

namespace {

constexpr int kFieldTypeCount = ftVariant + 1;

// Column types per field type; columns: file database (SQLite), MS-SQL, Sybase,
// MySQL, any other kind. "(n)" stands for the size. SQLite text columns compare
// without case as the archive expects of them.
using TypeRow = std::array<const char*, 5>;
const std::array<TypeRow, kFieldTypeCount> kColumnTypes = {{
    {"", "", "", "", ""},                                                         // ftUnknown
    {"VARCHAR(n) COLLATE NOCASE", "VARCHAR(n)", "CHAR(n)", "CHAR(n)", "CHAR(n)"}, // ftString
    {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT"},                 // ftSmallint
    {"INTEGER", "INT", "INT", "INT", "INTEGER"},                                  // ftInteger
    {"INTEGER", "INT", "INT", "INT", "INTEGER"},                                  // ftWord
    {"CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)", "CHAR(1)"},                      // ftBoolean
    {"FLOAT", "FLOAT", "DOUBLE", "FLOAT", "FLOAT"},                               // ftFloat
    {"DECIMAL(13,2)", "MONEY", "MONEY", "DECIMAL(13,2)", "DECIMAL(13,2)"},        // ftCurrency
    {"", "", "", "", ""},                                                         // ftBCD
    {"DATETIME", "DATETIME", "DATETIME", "DATETIME", "DATETIME"},                 // ftDate
    {"DATETIME", "DATETIME", "DATETIME", "DATETIME", "DATETIME"},                 // ftTime
    {"DATETIME", "DATETIME", "DATETIME", "DATETIME", "DATETIME"},                 // ftDateTime
    {"", "TINYINT", "TINYINT", "", ""},                                           // ftBytes
    {"", "", "", "", ""},                                                         // ftVarBytes
    {"INTEGER", "INT", "INT", "INT", "INTEGER"},                                  // ftAutoInc
    {"BLOB", "IMAGE", "IMAGE", "BLOB", "BLOB"},                                   // ftBlob
    {"TEXT COLLATE NOCASE", "TEXT", "TEXT", "TEXT", "BLOB"},                      // ftMemo
    {"BLOB", "IMAGE", "IMAGE", "BLOB", "BLOB"},                                   // ftGraphic
    {"TEXT COLLATE NOCASE", "TEXT", "TEXT", "TEXT", "BLOB"},                      // ftFmtMemo
    {"BLOB", "IMAGE", "IMAGE", "BLOB", "BLOB"},                                   // ftParadoxOle
    {"", "", "", "", ""},                                                         // ftDBaseOle
    {"BLOB", "IMAGE", "IMAGE", "BLOB", "BLOB"},                                   // ftTypedBinary
    {"BLOB", "", "", "", ""},                                                     // ftCursor
    {"CHAR(n) COLLATE NOCASE", "CHAR(n)", "CHAR(n)", "CHAR(n)", "CHAR(n)"},       // ftFixedChar
    {"VARCHAR(n) COLLATE NOCASE", "VARCHAR(n)", "CHAR(n)", "CHAR(n)", "CHAR(n)"}, // ftWideString
    {"BIGINT", "INT", "INT", "BIGINT", "INTEGER"},                                // ftLargeint
    {"BLOB", "", "", "", ""},                                                     // ftADT
    {"BLOB", "", "", "", ""},                                                     // ftArray
    {"BLOB", "", "", "", ""},                                                     // ftReference
    {"", "", "", "", ""},                                                         // ftDataSet
    {"BLOB", "IMAGE", "IMAGE", "BLOB", "BLOB"},                                   // ftOraBlob
    {"BLOB", "TEXT", "TEXT", "BLOB", "BLOB"},                                     // ftOraClob
    {"BLOB", "", "", "", ""},                                                     // ftVariant
}};

int typeColumnOf(int kind) {
    switch (kind) {
    case dbkFile:
        return 0;
    case dbkMsSql:
        return 1;
    case dbkSybase:
        return 2;
    case dbkMySql:
        return 3;
    default:
        return 4;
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

QString QuoteSqlString(const QString& text) {
    const QString quote(QuoteChar);
    QString doubled = text;
    doubled.replace(quote, quote + quote);
    return quote + doubled + quote;
}

QString SqlBoolText(bool value) {
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

QString SqlNullText(int) {
    return QStringLiteral(" NULL");
}

QString SqlNotNullText(int) {
    return QStringLiteral(" NOT NULL");
}

QString SqlDateTimeLiteral(int kind, const QString& format, const QDateTime& value) {
    // The file database stores date-times in the one text form of the data
    // layer, whose text order is time order.
    if (kind == dbkFile)
        return QuoteSqlString(DbConnection::dateTimeText(value));
    QString used = format;
    if (used.isEmpty())
        used = (kind == dbkSybase || kind == dbkMySql)
                   ? QStringLiteral("yyyy\"-\"mm\"-\"dd hh:nn:ss")
                   : QStringLiteral("yyyy\"/\"dd\"/\"mm hh:nn:ss");
    return QuoteSqlString(formatClassicDateTime(used, value));
}

QString SqlTypeName(int fieldType, int size, int kind) {
    if (fieldType < 0 || fieldType >= kFieldTypeCount)
        return {};
    const QString sizeText = QString::number(qMin(size, 254));
    QString type = QString::fromLatin1(kColumnTypes[fieldType][typeColumnOf(kind)]);
    type.replace(QStringLiteral("(n)"), QLatin1Char('(') + sizeText + QLatin1Char(')'));
    return type;
}

QString ColumnDefinition(const QString& column, int fieldType, int size, bool allowNull, int kind) {
    return column.toUpper() + QLatin1Char(' ') + SqlTypeName(fieldType, size, kind) +
           (allowNull ? SqlNullText(kind) : SqlNotNullText(kind));
}

QString SqlAddColumn(const QString& table, const QString& column, const QString& columnType) {
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, columnType);
}

QString SqlDropColumn(const QString& table, const QString& column, int kind) {
    if (kind == dbkSybase)
        return QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column);
    return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column);
}

QString SqlAlterColumn(const QString& table, const QString& column, const QString& columnType,
                       int kind) {
    if (kind == dbkFile)
        return {}; // SQLite: the table is rebuilt, see AlterColumnStatements
    if (kind == dbkMySql)
        return QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3").arg(table, column, columnType);
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, column, columnType);
}

QString SqlUpdateColumn(const QString& table, const QString& value, const QString& column) {
    return QStringLiteral("UPDATE %1 SET %2=%3").arg(table, column, value);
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

int DatabaseKindOf(const QString& connectionString) {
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

QString DatabaseKindName(int kind) {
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

QString dataSourceKey(int kind) {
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
