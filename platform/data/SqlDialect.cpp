#include "platform/data/SqlDialect.h"

#include "platform/data/CaseFold.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

constexpr int kFieldTypeCount = ftVariant + 1;
using TypeColumn = std::array<const char*, kFieldTypeCount>;

// "(n)" in a column type stands for the size; Jet's text limit of 254
// characters stays, so that the columns fit every kind of database.
QString sizedType(const char* pattern, int size) {
    QString type = QString::fromLatin1(pattern);
    type.replace(QStringLiteral("(n)"), QStringLiteral("(%1)").arg(std::min(size, 254)));
    return type;
}

QString typeOf(const TypeColumn& column, TFieldType type, int size) {
    if (type < 0 || type >= kFieldTypeCount)
        return {};
    return sizedType(column[type], size);
}

QString quoted(const QString& name, QChar quote) {
    QString doubled = name;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString placeholders(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QLatin1String(", "));
}

// The forms in which a character of a value must be looked up through an
// index so that every text equal by caseFolded is found: one form for each
// group of its class that the index's collation takes as one letter.
using IndexForms = QList<char32_t> (*)(char32_t);

// The texts that value makes with each character in any of its forms; empty
// when there would be more than limit of them.
QStringList caseVariants(const QString& value, int limit, IndexForms formsOf) {
    QStringList variants{QString()};
    for (const char32_t c : value.toUcs4()) {
        const QList<char32_t> forms = formsOf(c);
        if (variants.size() * forms.size() > limit)
            return {};
        QStringList longer;
        for (const QString& variant : std::as_const(variants)) {
            for (const char32_t form : forms)
                longer.append(variant + QString::fromUcs4(&form, 1));
        }
        variants = longer;
    }
    return variants;
}

// The leading characters of value that have one form each.
QString singleFormPrefix(const QString& value, IndexForms formsOf) {
    QString prefix;
    for (const char32_t c : value.toUcs4()) {
        if (formsOf(c).size() != 1)
            break;
        prefix += QString::fromUcs4(&c, 1);
    }
    return prefix;
}

// The lower and upper bound (exclusive) under NOCASE of the texts that start
// with value's leading ASCII characters; empty when it has none to bound.
std::optional<std::pair<QString, QString>> asciiPrefixRange(const QString& value) {
    qsizetype length = 0;
    while (length < value.size() && value.at(length).unicode() < 0x80)
        ++length;
    QString prefix = value.left(length).toLower();
    while (!prefix.isEmpty() && prefix.back().unicode() == 0x7F) // no ASCII successor
        prefix.chop(1);
    if (prefix.isEmpty())
        return std::nullopt;
    QString upper = prefix;
    upper.back() = QChar(upper.back().unicode() + 1);
    return std::make_pair(prefix, upper);
}

// The literal text a LIKE pattern of escapeLike starts with, up to its first
// wildcard, with the escapes taken out.
QString likeLiteralStart(const QString& pattern) {
    QString start;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' || c == u'_')
            break;
        if (c == u'!' && i + 1 < pattern.size())
            start.append(pattern.at(++i));
        else
            start.append(c);
    }
    return start;
}

// --- SQLite ------------------------------------------------------------------------

// NOCASE takes an ASCII letter in either case as one and every other
// character as itself.
bool nocaseEqual(char32_t a, char32_t b) {
    return a == b || (a < 0x80 && b < 0x80 && caseFolded(a) == caseFolded(b));
}

// c, and each member of its class that NOCASE takes apart from those before:
// the other cases of a non-ASCII letter, ı and İ beside i, ſ beside s.
QList<char32_t> nocaseForms(char32_t c) {
    QList<char32_t> forms{c};
    for (const char32_t member : caseFoldClass(c)) {
        if (std::none_of(forms.begin(), forms.end(),
                         [member](char32_t form) { return nocaseEqual(form, member); }))
            forms.append(member);
    }
    return forms;
}

// Text columns compare without case, as the archive expects of them (ASCII
// letters; the connection's like() folds all of Unicode).
const TypeColumn kSqliteTypes = {
    "",                          // ftUnknown
    "VARCHAR(n) COLLATE NOCASE", // ftString
    "SMALLINT",                  // ftSmallint
    "INTEGER",                   // ftInteger
    "INTEGER",                   // ftWord
    "CHAR(1)",                   // ftBoolean
    "FLOAT",                     // ftFloat
    "DECIMAL(13,2)",             // ftCurrency
    "",                          // ftBCD
    "DATETIME",                  // ftDate
    "DATETIME",                  // ftTime
    "DATETIME",                  // ftDateTime
    "",                          // ftBytes
    "",                          // ftVarBytes
    "INTEGER",                   // ftAutoInc
    "BLOB",                      // ftBlob
    "TEXT COLLATE NOCASE",       // ftMemo
    "BLOB",                      // ftGraphic
    "TEXT COLLATE NOCASE",       // ftFmtMemo
    "BLOB",                      // ftParadoxOle
    "",                          // ftDBaseOle
    "BLOB",                      // ftTypedBinary
    "BLOB",                      // ftCursor
    "CHAR(n) COLLATE NOCASE",    // ftFixedChar
    "VARCHAR(n) COLLATE NOCASE", // ftWideString
    "BIGINT",                    // ftLargeint
    "BLOB",                      // ftADT
    "BLOB",                      // ftArray
    "BLOB",                      // ftReference
    "",                          // ftDataSet
    "BLOB",                      // ftOraBlob
    "BLOB",                      // ftOraClob
    "BLOB",                      // ftVariant
};

class SqliteDialect final : public SqlDialect {
public:
    DbEngine engine() const override { return DbEngine::SQLite; }
    QString name() const override { return QStringLiteral("SQLite"); }
    QString versionQuery() const override { return QStringLiteral("SELECT sqlite_version()"); }

    QStringList sessionSetUp(const ConnectionSettings&) const override {
        return {QStringLiteral("PRAGMA foreign_keys = ON")};
    }
    QString beginTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QStringList bulkWriteSetUp() const override {
        return {QStringLiteral("PRAGMA cache_size = -32768")};
    }

    QString quoteIdentifier(const QString& name) const override {
        return quoted(name, QLatin1Char('"'));
    }
    QString columnType(TFieldType type, int size) const override {
        return typeOf(kSqliteTypes, type, size);
    }
    // Only a lone INTEGER PRIMARY KEY column is the row id, which SQLite numbers.
    QString autoIncrementKey() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    bool trimsFixedLengthText() const override { return false; }

    bool limitsChanges() const override { return false; }
    QString keepSubqueryOrder() const override { return {}; }
    QString binaryEquals(const QString& column) const override {
        return column + QStringLiteral(" = ? COLLATE BINARY");
    }
    // The NOCASE of the condition matches the program's text columns and their
    // indexes, and gives the same result on a column declared otherwise. The
    // schema keeps SQLite's own collations, so other SQLite programs can read
    // and write the file.
    Condition textEquals(const QString& column, const QString& value) const override {
        const QString collated = column + QStringLiteral(" COLLATE NOCASE");
        const QStringList variants = caseVariants(value, kMaxCaseVariants, nocaseForms);
        if (variants.size() == 1)
            return {collated + QStringLiteral(" = ?"), {value}};
        if (!variants.isEmpty()) {
            return {collated + QStringLiteral(" IN (%1)").arg(placeholders(variants.size())),
                    QVariantList(variants.begin(), variants.end())};
        }
        const QString compared = QStringLiteral("vx_text_equals(%1, ?)").arg(column);
        const auto range = asciiPrefixRange(singleFormPrefix(value, nocaseForms));
        if (!range)
            return {compared, {value}};
        // In parentheses, so that the condition stays one term inside NOT or OR.
        return {QStringLiteral("(%1 >= ? AND %1 < ? AND %2)").arg(collated, compared),
                {range->first, range->second, value}};
    }
    QString foldedLike(const QString& column) const override {
        return QStringLiteral("%1 LIKE ?").arg(column) + likeEscape();
    }
    Condition indexedLike(const QString& column, const QString& pattern) const override {
        const QString start = likeLiteralStart(pattern);
        const auto range = asciiPrefixRange(start);
        if (!range)
            return {QStringLiteral("%1 LIKE ?").arg(column) + likeEscape(), {pattern}};
        const QString bounded = QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
        if (range->first == start && pattern == escapeLike(start) + QLatin1Char('%'))
            return {QStringLiteral("(%1)").arg(bounded), {range->first, range->second}};
        return {QStringLiteral("(%1 AND %2 LIKE ?%3)").arg(bounded, column, likeEscape()),
                {range->first, range->second, pattern}};
    }
    QString lockingRead() const override { return {}; }
    QString rowIdColumn() const override { return QStringLiteral("rowid"); }
    QString lastInsertId() const override { return QStringLiteral("SELECT last_insert_rowid()"); }

    QString insertDefaults(const QString& table) const override {
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    }
    QString insertOrIgnore(const QString& table, const QStringList& columns,
                           int rows) const override {
        return insertRow(table, columns, QStringLiteral("INSERT"), rows) +
               QStringLiteral(" ON CONFLICT DO NOTHING");
    }
    // RETURNING reads the value in the same statement, under the write lock.
    CounterIncrement incrementCounter(const QString& table, const QString& column,
                                      const QString& condition, int step) const override {
        return {QStringLiteral("UPDATE %1 SET %2 = %2 + %4 WHERE %3 RETURNING %2")
                    .arg(table, column, condition)
                    .arg(step),
                {}};
    }

    QString tableListing() const override {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND substr(name, 1, 7) <> 'sqlite_'");
    }
    QString columnListing() const override {
        return QStringLiteral(
            "SELECT m.name, p.name, p.type, p.type, NULL, p.\"notnull\", p.pk > 0, "
            "p.pk = 1 AND upper(trim(p.type)) = 'INTEGER' AND "
            "(SELECT COUNT(*) FROM pragma_table_info(m.name) AS k WHERE k.pk > 0) = 1 "
            "FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
            "WHERE m.type IN ('table', 'view') AND m.name = ? ORDER BY p.cid");
    }
    QString primaryKeyListing() const override {
        return QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, "
                              "pragma_table_info(m.name) AS p "
                              "WHERE m.type IN ('table', 'view') AND m.name = ? AND p.pk > 0 "
                              "ORDER BY p.pk");
    }
    QString alterColumn(const QString&, const QString&, const QString&) const override {
        return {};
    }
    QString renameColumn(const QString& table, const QString& oldName, const QString& newName,
                         const QString&) const override {
        return QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, oldName, newName);
    }
    QString createDatabase(const QString&) const override { return {}; }
    QString tableOptions() const override { return {}; }
    QString keyOrderedTableOptions() const override { return QStringLiteral(" WITHOUT ROWID"); }
    bool transactionalSchemaChanges() const override { return true; }

protected:
    QString updateOnConflict(const QStringList& keyColumns,
                             const QStringList& updated) const override {
        QStringList sets;
        for (const QString& column : updated)
            sets.append(QStringLiteral("%1 = excluded.%1").arg(column));
        return QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
            .arg(keyColumns.join(QLatin1String(", ")), sets.join(QLatin1String(", ")));
    }
};

// --- MariaDB -----------------------------------------------------------------------

// Text compares without case through the database's collation (kMariaDbCollation).
// Text is VARCHAR (CHAR would drop trailing blanks), memos LONGTEXT (TEXT
// refuses more than 64 KB) and floats DOUBLE (FLOAT loses digits).
const TypeColumn kMariaDbTypes = {
    "",              // ftUnknown
    "VARCHAR(n)",    // ftString
    "SMALLINT",      // ftSmallint
    "INT",           // ftInteger
    "INT",           // ftWord
    "CHAR(1)",       // ftBoolean
    "DOUBLE",        // ftFloat
    "DECIMAL(13,2)", // ftCurrency
    "",              // ftBCD
    "DATETIME",      // ftDate
    "DATETIME",      // ftTime
    "DATETIME",      // ftDateTime
    "",              // ftBytes
    "",              // ftVarBytes
    "INT",           // ftAutoInc
    "BLOB",          // ftBlob
    "LONGTEXT",      // ftMemo
    "BLOB",          // ftGraphic
    "LONGTEXT",      // ftFmtMemo
    "BLOB",          // ftParadoxOle
    "",              // ftDBaseOle
    "BLOB",          // ftTypedBinary
    "",              // ftCursor
    "CHAR(n)",       // ftFixedChar
    "VARCHAR(n)",    // ftWideString
    "BIGINT",        // ftLargeint
    "",              // ftADT
    "",              // ftArray
    "",              // ftReference
    "",              // ftDataSet
    "BLOB",          // ftOraBlob
    "BLOB",          // ftOraClob
    "",              // ftVariant
};

// The characters that kMariaDbCollation takes apart from the rest of their
// class under caseFolded: dotted İ and dotless ı from i, long ſ from s, the
// combining ypogegrammeni from ι, ẛ from ṡ. Every other class is one letter to
// the collation (tst_SqlDialect holds the collation to this list).
constexpr std::array<char32_t, 5> kCollationApart = {0x130, 0x131, 0x17F, 0x345, 0x1E9B};

bool collationTakesApart(char32_t c) {
    return std::find(kCollationApart.begin(), kCollationApart.end(), c) != kCollationApart.end();
}

// The collation takes a class as one letter except its kCollationApart
// members: those are forms of their own beside one for the rest.
QList<char32_t> collationForms(char32_t c) {
    const QList<char32_t> members = caseFoldClass(c);
    if (std::none_of(members.begin(), members.end(), collationTakesApart))
        return {c};
    QList<char32_t> forms{collationTakesApart(c) ? caseFolded(c) : c};
    for (const char32_t member : members) {
        if (collationTakesApart(member))
            forms.append(member);
    }
    return forms;
}

// Text by caseFolded, compared by code point with its trailing blanks: LOWER
// of UPPER by the case tables of kMariaDbCollation (Unicode 14, also for a
// column of another collation or character set).
QString folded(const QString& text) {
    return QStringLiteral("LOWER(UPPER(CONVERT(%1 USING utf8mb4) COLLATE %2)) "
                          "COLLATE utf8mb4_nopad_bin")
        .arg(text, QLatin1String(SqlDialect::kMariaDbCollation));
}

class MariaDbDialect final : public SqlDialect {
public:
    DbEngine engine() const override { return DbEngine::MariaDB; }
    QString name() const override { return QStringLiteral("MariaDB"); }
    QString versionQuery() const override { return QStringLiteral("SELECT VERSION()"); }

    // NO_BACKSLASH_ESCAPES: only the apostrophe quotes in string literals, as
    // on SQLite, so a value ending in "\" cannot break out of a literal built
    // by the quoting helper. The lock wait ends as Busy, as SQLite's busy
    // time-out does.
    QStringList sessionSetUp(const ConnectionSettings& settings) const override {
        const int lockWaitSec = std::max(1, (settings.busyTimeoutMs + 999) / 1000);
        // Strict mode refuses a value too long for its column instead of cutting
        // it, whatever the server's own sql_mode is. lock_wait_timeout bounds
        // waits for metadata locks (ALTER TABLE behind a reader) like row locks.
        return {
            QStringLiteral("SET NAMES utf8mb4 COLLATE %1").arg(QLatin1String(kMariaDbCollation)),
            QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, "
                           "',STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES'))"),
            QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(lockWaitSec),
            QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(lockWaitSec)};
    }
    QString beginTransaction() const override { return QStringLiteral("START TRANSACTION"); }
    QStringList bulkWriteSetUp() const override { return {}; }

    QString quoteIdentifier(const QString& name) const override {
        return quoted(name, QLatin1Char('`'));
    }
    QString columnType(TFieldType type, int size) const override {
        return typeOf(kMariaDbTypes, type, size);
    }
    QString autoIncrementKey() const override {
        return QStringLiteral("INT AUTO_INCREMENT PRIMARY KEY");
    }
    bool trimsFixedLengthText() const override { return true; }

    bool limitsChanges() const override { return true; }
    QString keepSubqueryOrder() const override {
        return QStringLiteral("LIMIT 18446744073709551615");
    }
    QString binaryEquals(const QString& column) const override {
        return QStringLiteral("BINARY ") + column + QStringLiteral(" = ?");
    }
    // The column's collation finds the candidates through its index (it takes
    // compatibility forms as their letters, ² as 2, and the characters of
    // kCollationApart apart from their class); the folded texts decide.
    Condition textEquals(const QString& column, const QString& value) const override {
        const QString sameFold =
            folded(column) + QStringLiteral(" = ") + folded(QStringLiteral("?"));
        const QStringList variants = caseVariants(value, kMaxCaseVariants, collationForms);
        if (variants.size() == 1)
            return {QStringLiteral("(%1 = ? AND %2)").arg(column, sameFold), {value, value}};
        if (!variants.isEmpty()) {
            QVariantList values(variants.begin(), variants.end());
            values.append(value);
            return {QStringLiteral("(%1 IN (%2) AND %3)")
                        .arg(column, placeholders(variants.size()), sameFold),
                    values};
        }
        const QString prefix = singleFormPrefix(value, collationForms);
        if (prefix.isEmpty())
            return {QStringLiteral("(%1)").arg(sameFold), {value}};
        return {QStringLiteral("(%1 LIKE ?%2 AND %3)").arg(column, likeEscape(), sameFold),
                {QString(escapeLike(prefix) + QLatin1Char('%')), value}};
    }
    QString foldedLike(const QString& column) const override {
        return folded(column) + QStringLiteral(" LIKE ") + folded(QStringLiteral("?")) +
               likeEscape();
    }
    Condition indexedLike(const QString& column, const QString& pattern) const override {
        return {QStringLiteral("%1 LIKE ?").arg(column) + likeEscape(), {pattern}};
    }
    QString lockingRead() const override { return QStringLiteral(" LOCK IN SHARE MODE"); }
    QString rowIdColumn() const override { return {}; }
    QString lastInsertId() const override { return QStringLiteral("SELECT LAST_INSERT_ID()"); }

    QString insertDefaults(const QString& table) const override {
        return QStringLiteral("INSERT INTO %1 () VALUES ()").arg(table);
    }
    QString insertOrIgnore(const QString& table, const QStringList& columns,
                           int rows) const override {
        return insertRow(table, columns, QStringLiteral("INSERT IGNORE"), rows);
    }
    // LAST_INSERT_ID(x) sets the connection's own last id to the new value
    // inside the update, where the row is locked.
    CounterIncrement incrementCounter(const QString& table, const QString& column,
                                      const QString& condition, int step) const override {
        return {QStringLiteral("UPDATE %1 SET %2 = LAST_INSERT_ID(%2 + %4) WHERE %3")
                    .arg(table, column, condition)
                    .arg(step),
                QStringLiteral("SELECT LAST_INSERT_ID()")};
    }

    QString tableListing() const override {
        return QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                              "WHERE TABLE_SCHEMA = DATABASE()");
    }
    // CHARACTER_MAXIMUM_LENGTH is in characters, unlike the byte lengths that
    // the driver reports.
    QString columnListing() const override {
        return QStringLiteral(
            "SELECT TABLE_NAME, COLUMN_NAME, UPPER(COLUMN_TYPE), DATA_TYPE, "
            "CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE = 'NO', COLUMN_KEY = 'PRI', "
            "INSTR(LOWER(EXTRA), 'auto_increment') > 0 "
            "FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION");
    }
    QString primaryKeyListing() const override {
        return QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM "
                              "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' "
                              "ORDER BY ORDINAL_POSITION");
    }
    QString alterColumn(const QString& table, const QString& column,
                        const QString& definition) const override {
        return QStringLiteral("ALTER TABLE %1 MODIFY COLUMN %2 %3").arg(table, column, definition);
    }
    QString renameColumn(const QString& table, const QString& oldName, const QString& newName,
                         const QString& serverVersion) const override {
        if (!renamesColumns(serverVersion))
            return {};
        return QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, oldName, newName);
    }
    QString createDatabase(const QString& name) const override {
        return QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE %2")
            .arg(name, QLatin1String(kMariaDbCollation));
    }
    // InnoDB for transactions and row locks; the character set and collation
    // of the databases we create, also in a database that an administrator
    // made with other defaults.
    QString tableOptions() const override {
        return QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=") +
               QLatin1String(kMariaDbCollation);
    }
    QString keyOrderedTableOptions() const override { return tableOptions(); }
    bool transactionalSchemaChanges() const override { return false; }

private:
    // RENAME COLUMN came with MariaDB 10.5 and MySQL 8 ("10.11.6-MariaDB-…",
    // "8.0.36"); an unreadable version counts as too old.
    static bool renamesColumns(const QString& serverVersion) {
        const QStringList parts = serverVersion.section(QLatin1Char('-'), 0, 0).split('.');
        const int major = parts.value(0).toInt();
        const int minor = parts.value(1).toInt();
        if (serverVersion.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || major >= 10)
            return major > 10 || (major == 10 && minor >= 5);
        return major >= 8;
    }

protected:
    QString updateOnConflict(const QStringList&, const QStringList& updated) const override {
        QStringList sets;
        for (const QString& column : updated)
            sets.append(QStringLiteral("%1 = VALUES(%1)").arg(column));
        return QStringLiteral(" ON DUPLICATE KEY UPDATE ") + sets.join(QLatin1String(", "));
    }
};

} // namespace

DatabaseKind kindOfEngine(DbEngine engine) {
    switch (engine) {
    case DbEngine::SQLite:
        return dbkFile;
    case DbEngine::MariaDB:
        return dbkMySql;
    }
    return dbkUnknown;
}

std::optional<DbEngine> engineOfKind(DatabaseKind kind) {
    switch (kind) {
    case dbkFile:
        return DbEngine::SQLite;
    case dbkMySql:
        return DbEngine::MariaDB;
    default:
        return std::nullopt;
    }
}

const SqlDialect& SqlDialect::of(DbEngine engine) {
    static const SqliteDialect sqlite;
    static const MariaDbDialect mariaDb;
    if (engine == DbEngine::SQLite)
        return sqlite;
    return mariaDb;
}

QString SqlDialect::dateTimeText(const QDateTime& value) const {
    return DbConnection::dateTimeText(value);
}

QString SqlDialect::dateTimeLiteral(const QDateTime& value) const {
    return QLatin1Char('\'') + dateTimeText(value) + QLatin1Char('\'');
}

QString SqlDialect::limit(qsizetype rows, qsizetype offset) const {
    QString text = QStringLiteral("LIMIT %1").arg(rows);
    if (offset > 0)
        text += QStringLiteral(" OFFSET %1").arg(offset);
    return text;
}

// "!" rather than "\": MariaDB reads "\" in a string literal differently with
// and without NO_BACKSLASH_ESCAPES, "!" is the same character in every mode.
constexpr QLatin1Char kLikeEscape('!');

QString SqlDialect::escapeLike(const QString& text) const {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == kLikeEscape || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += kLikeEscape;
        escaped += c;
    }
    return escaped;
}

QString SqlDialect::wildcardPattern(const QString& text) const {
    QString pattern;
    qsizetype literalStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            pattern += escapeLike(text.mid(literalStart, i - literalStart)) + c;
            literalStart = i + 1;
        }
    }
    return pattern + escapeLike(text.mid(literalStart));
}

QString SqlDialect::searchLike(const QString& column) const {
    return foldedLike(QStringLiteral("RTRIM(%1)").arg(column));
}

QString SqlDialect::likeEscape() const {
    return QStringLiteral(" ESCAPE '") + kLikeEscape + QLatin1Char('\'');
}

QString SqlDialect::insertRow(const QString& table, const QStringList& columns,
                              const QString& insert, int rows) {
    const QString row = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(u", ") +
                        QLatin1Char(')');
    return QStringLiteral("%1 INTO %2 (%3) VALUES %4")
        .arg(insert, table, columns.join(QLatin1String(", ")),
             QStringList(std::max(rows, 1), row).join(QLatin1String(", ")));
}

QString SqlDialect::upsert(const QString& table, const QStringList& columns,
                           const QStringList& keyColumns) const {
    QStringList updated;
    for (const QString& column : columns) {
        if (!keyColumns.contains(column, Qt::CaseInsensitive))
            updated.append(column);
    }
    if (updated.isEmpty())
        return insertOrIgnore(table, columns);
    return insertRow(table, columns) + updateOnConflict(keyColumns, updated);
}
