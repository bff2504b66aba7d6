#pragma once

#include "platform/data/DbConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Database kinds by the numbers that connection files store (DBDriver); keep
// the numbers. Kind 1, the file database, is an SQLite file here; 2 and 3
// cannot be opened on this platform, but the SQL helpers still write their SQL
// for connection files that name them.
enum DatabaseKind : int {
    dbkUnknown = 0,
    dbkFile = 1, // SQLite
    dbkMsSql = 2,
    dbkSybase = 3,
    dbkMySql = 4, // MariaDB
    dbkOther = 5,
};

// The one mapping between the stored kinds and the engines of the data layer:
// kind 1 is SQLite, kind 4 MariaDB; the other kinds have no engine here.
DatabaseKind kindOfEngine(DbEngine engine);
std::optional<DbEngine> engineOfKind(DatabaseKind kind);

// The data set field types by their classic ordinals, as stored schema
// descriptions use them.
enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant
};

// The SQL of one engine: every piece of SQL that differs between SQLite and
// MariaDB is written here and nowhere else. Values never become part of the
// text: statements carry "?" placeholders, bound in the order documented.
// Names (tables, columns) are passed as SQL text, either plain names or names
// made by quoteIdentifier, and are not checked here.
//
// SQLite sessions and MariaDB sessions are set up by sessionSetUp, so that
// both read string literals the same way (MariaDB: NO_BACKSLASH_ESCAPES).
//
// Which texts are equal: on both engines letter case does not count for ASCII
// letters, accents and umlauts do (ä is not a, ß is not ss) and trailing
// blanks do. MariaDB's tables, databases and sessions use kMariaDbCollation,
// which also folds the case of the other letters; SQLite's text columns are
// COLLATE NOCASE, which folds ASCII letters only, so two keys that differ only
// in the case of an umlaut ("Ärger", "ärger") are one key on MariaDB and two
// on SQLite. Searches (textEquals, foldedLike, searchLike) compare by one rule
// on both, caseFolded (CaseFold.h): every letter's case folded, character by
// character, compatibility forms apart (² is not 2, as the collation has it).
class SqlDialect {
public:
    // Accent-sensitive, case-insensitive Unicode 14 collation without padding:
    // MariaDB 10.10 and newer.
    static constexpr const char* kMariaDbCollation = "utf8mb4_uca1400_nopad_as_ci";

    static const SqlDialect& of(DbEngine engine);
    virtual ~SqlDialect() = default;

    virtual DbEngine engine() const = 0;
    // The engine's name as the program shows it: "SQLite", "MariaDB".
    virtual QString name() const = 0;
    // A SELECT of one row and column: the engine's version text.
    virtual QString versionQuery() const = 0;

    // --- session and transactions ----------------------------------------------

    // The statements that set up a new session (after the driver opened it).
    virtual QStringList sessionSetUp(const ConnectionSettings& settings) const = 0;
    // Starts a transaction. SQLite takes the write lock at once (BEGIN
    // IMMEDIATE), so a busy file waits for the busy time-out there rather than
    // failing at the first write.
    virtual QString beginTransaction() const = 0;
    // Statements for a connection that writes many rows: a larger page cache
    // on SQLite (32 MB); none on MariaDB, whose server keeps its own.
    virtual QStringList bulkWriteSetUp() const = 0;

    // --- names, types and literals ---------------------------------------------

    // A name quoted as one identifier, the quote character doubled inside.
    virtual QString quoteIdentifier(const QString& name) const = 0;
    // The column type of a field type; text sizes above 254 are cut to 254.
    // Empty when the engine has no column for the type.
    virtual QString columnType(TFieldType type, int size) const = 0;
    // An integer key that the database numbers: its new value is lastInsertId().
    virtual QString autoIncrementKey() const = 0;
    // Whether CHAR(n) columns give their text back without trailing blanks
    // (MariaDB pads them when storing and drops the pad when reading; SQLite
    // keeps the text as it was given).
    virtual bool trimsFixedLengthText() const = 0;
    // The text that the engine reads as a date-time, in literals and as a bound
    // value: the data layer's one form "yyyy-MM-dd hh:mm:ss", which SQLite
    // stores as it is and compares in time order.
    QString dateTimeText(const QDateTime& value) const;
    // The same as a string literal.
    QString dateTimeLiteral(const QDateTime& value) const;

    // --- reading -----------------------------------------------------------------

    // "LIMIT rows [OFFSET offset]" (the offset only when above 0), to follow a
    // SELECT, on a line of its own after text that may end in a comment.
    QString limit(qsizetype rows, qsizetype offset = 0) const;
    // Whether UPDATE and DELETE take a LIMIT (without offset); SQLite has it
    // only when built for it, so it is not used there.
    virtual bool limitsChanges() const = 0;
    // A clause after a derived table's ORDER BY that makes the engine keep the
    // order (MariaDB drops the ORDER BY of an unlimited derived table); empty
    // where the order is kept anyway.
    virtual QString keepSubqueryOrder() const = 0;
    // "column = ?" compared exactly: letter case and trailing blanks count,
    // whatever the column's collation.
    virtual QString binaryEquals(const QString& column) const = 0;

    // A condition with "?" placeholders and the values to bind to them, in order.
    struct Condition {
        QString sql;
        QVariantList values;
    };
    // A text column equal to value by caseFolded, as every search for text
    // compares: Ä = ä, MÜLLER = Müller, ſ = s; Test² is not Test2. An index on
    // the column stays usable: the letters that the index's collation takes
    // apart from their class come in each form (SQLite's NOCASE folds ASCII
    // letters only, so NAME COLLATE NOCASE IN (?, ?, …) lists the other
    // letters' cases and ı, İ beside i; MariaDB's collation keeps most classes
    // together and the folded texts decide). Beyond kMaxCaseVariants texts the
    // leading letters that have one form limit a range of the index, and the
    // rule (vx_text_equals() on SQLite, SqliteFunctions.h) compares the rest.
    virtual Condition textEquals(const QString& column, const QString& value) const = 0;
    static constexpr int kMaxCaseVariants = 64;
    // The column that tells the rows of a table without a key (SQLite's row
    // id, the last insert id of such a table); empty when there is none.
    virtual QString rowIdColumn() const = 0;
    // A SELECT with one row and column: the key that the connection's last
    // INSERT gave an auto-increment column (its own, not another connection's).
    virtual QString lastInsertId() const = 0;

    // Text that a LIKE pattern matches literally: "!", "%" and "_" escaped with
    // "!"; the pattern needs likeEscape() after it. Every other character,
    // "\" too, is literal in such a pattern on both engines.
    QString escapeLike(const QString& text) const;
    // The ESCAPE clause for patterns of escapeLike: " ESCAPE '!'".
    QString likeEscape() const;
    // Text that a LIKE pattern matches with its own "%" and "_" as wildcards
    // and every other character literally (escapeLike between them).
    QString wildcardPattern(const QString& text) const;
    // "column LIKE ?" with likeEscape(), comparing by caseFolded on both
    // engines: letter case does not count (MÜLLER = Müller, µ = μ, ſ = s),
    // accents, ß and compatibility forms do (Muller is not Müller, GRÖSSE not
    // Größe, ﬁ not fi), and "_" is one character. SQLite: the connection's
    // like() folds; MariaDB: both sides folded (LOWER of UPPER) and compared by
    // code point instead of the column's collation. No index helps it. The
    // one "?" takes an escapeLike pattern.
    virtual QString foldedLike(const QString& column) const = 0;
    // foldedLike on the column's value without its trailing blanks (MariaDB's
    // CHAR columns drop them anyway), as the search expressions of the
    // document search compare text.
    QString searchLike(const QString& column) const;
    // "column LIKE pattern" for a column of lower-case ASCII words (the
    // full-text index), in a form that uses the column's index. pattern is an
    // escapeLike text with "%" and "_" as wildcards. MariaDB ranges its index
    // by the pattern's literal start itself; SQLite cannot (the connection
    // replaces like()), so that start bounds a range of the index first, and
    // a pattern that is only a start followed by "%" needs no LIKE at all.
    virtual Condition indexedLike(const QString& column, const QString& pattern) const = 0;
    // A clause after a SELECT in a transaction that reads the latest committed
    // rows (locking them until the transaction ends): MariaDB otherwise reads
    // the transaction's snapshot and misses a row that another connection
    // added meanwhile. Empty on SQLite, whose write transactions exclude each
    // other anyway.
    virtual QString lockingRead() const = 0;

    // --- writing -----------------------------------------------------------------

    // A new row with every column at its default.
    virtual QString insertDefaults(const QString& table) const = 0;
    // INSERT of columns (values bound in that order); when a row with the same
    // keyColumns exists already (the primary key or a unique key, all among
    // columns), that row gets the other columns' values instead. With key
    // columns only, it is insertOrIgnore.
    QString upsert(const QString& table, const QStringList& columns,
                   const QStringList& keyColumns) const;
    // INSERT of columns (values bound in that order) that leaves the table as
    // it is when the row's key exists already (0 rows affected). SQLite ignores
    // only such a conflict; MariaDB's IGNORE also turns other errors of the row
    // into warnings: pass valid rows.
    // Rows: that many rows of values in one statement (their values in row
    // order), each left out alone when its key exists.
    virtual QString insertOrIgnore(const QString& table, const QStringList& columns,
                                   int rows = 1) const = 0;

    // "column = column + 1" for the rows of condition (SQL with "?"
    // placeholders, bound to the update), with the new value read back so
    // that an increment of another connection in between cannot be taken for
    // it. Run update with the condition's values. When readBack is empty the
    // update itself gives the new value as its one row (none: no row matched);
    // otherwise, when the update affected a row, readBack gives it.
    struct CounterIncrement {
        QString update;
        QString readBack;
    };
    // Step: the amount added ("column = column + step"), for a block of numbers.
    virtual CounterIncrement incrementCounter(const QString& table, const QString& column,
                                              const QString& condition, int step = 1) const = 0;

    // --- schema ------------------------------------------------------------------

    // The tables and views of the database, one name a row (engine's own tables left out).
    virtual QString tableListing() const = 0;
    // The columns of the table bound to "?" (its name as the database spells
    // it), in table order: table name, column name, declared type as the schema
    // spells it, type name (its first word tells the field type), length in
    // characters or NULL (then read from the declared type), not null (1/0),
    // primary key (1/0), auto increment (1/0).
    virtual QString columnListing() const = 0;
    // The primary key of the table bound to "?", in key order: table name,
    // column name.
    virtual QString primaryKeyListing() const = 0;
    // The statement that gives column a new definition (everything after its
    // name); empty where the engine cannot change a column (SQLite: the table
    // is rebuilt, see AlterColumnStatements).
    virtual QString alterColumn(const QString& table, const QString& column,
                                const QString& definition) const = 0;
    // The statement that renames a column in place, keeping its values and
    // definition; empty where the server is too old for it (MariaDB before
    // 10.5, MySQL before 8), given its version text (versionQuery()).
    virtual QString renameColumn(const QString& table, const QString& oldName,
                                 const QString& newName, const QString& serverVersion) const = 0;
    // Creates a database named name (a server's database); empty where a
    // database is a file, created by opening it.
    virtual QString createDatabase(const QString& name) const = 0;
    // What follows the closing parenthesis of a CREATE TABLE: the storage
    // engine and character set of a server's table; empty for SQLite.
    virtual QString tableOptions() const = 0;
    // The same for a table of small rows that are read by their key (the
    // full-text index): SQLite keeps such rows in key order without a row id
    // beside them (WITHOUT ROWID), as MariaDB's InnoDB keeps every table.
    virtual QString keyOrderedTableOptions() const = 0;
    // Whether CREATE TABLE, CREATE INDEX and ALTER TABLE take part in a
    // transaction, so that a rollback removes the tables and columns again
    // (SQLite); MariaDB commits them at once.
    virtual bool transactionalSchemaChanges() const = 0;

protected:
    SqlDialect() = default;
    SqlDialect(const SqlDialect&) = delete;
    SqlDialect& operator=(const SqlDialect&) = delete;

    // "INSERT INTO table (a, b) VALUES (?, ?)"; insert may be "INSERT IGNORE".
    static QString insertRow(const QString& table, const QStringList& columns,
                             const QString& insert = QStringLiteral("INSERT"), int rows = 1);
    // What follows insertRow in upsert: the other columns take the new values.
    virtual QString updateOnConflict(const QStringList& keyColumns,
                                     const QStringList& updated) const = 0;
};
