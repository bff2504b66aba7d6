/*
 * Keeps the rows of a table or SELECT in a cache, moves a cursor over them and writes changes of
 * the current record to one table. Open finds that table, plans the statement and reads the first
 * page; moves and searches later read on as far as they need. Edit and Insert fill a buffer, which
 * Post writes as UPDATE or INSERT and then copies into the cache, while Cancel drops it. Views,
 * listeners and detail data sets are told after each such step, or once by EnableControls if
 * controls were disabled meanwhile.
 */
#include "platform/data/VxDataSet.h"

#include "platform/data/DataSetReader.h"
#include "platform/data/DbStatement.h"
#include "platform/data/FieldValue.h"
#include "platform/data/MariaDbStream.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/RowDecoding.h"
#include "platform/data/RowStore.h"
#include "platform/data/SelectStatement.h"
#include "platform/data/SqlDialect.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

// Rows read at a time as the cursor moves, and at most on Open.
constexpr int kPageRows = 100;
// Rows read at a time while Locate, Last or RecordCount read on.
constexpr int kSearchRows = 1000;

[[noreturn]] void raiseError(const QString& message,
                             EDatabaseError::Kind kind = EDatabaseError::Other) {
    throw EDatabaseError(kind, 0, message);
}

// Names are trimmed and empty parts dropped, so "ID; NAME;" gives ID and NAME.
QStringList splitFieldNames(const QString& names) {
    QStringList result;
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            result.append(name.trimmed());
    }
    return result;
}

// KUNDEN_2 passes; 2KUNDEN, A.B and an empty name do not. Only ASCII letters count.
bool isPlainName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

// CHAR(n), NCHAR(n), CHARACTER(n) as the schema spells them; not VARCHAR or
// CHARACTER VARYING.
bool isFixedLengthText(const QString& declaredType) {
    const QString type = declaredType.trimmed().toUpper();
    // The length is cut off and inner blanks are reduced to one: "character (10)" gives CHARACTER
    // and matches, "character varying(10)" gives CHARACTER VARYING and does not.
    const QString head = type.section(QLatin1Char('('), 0, 0).simplified();
    return head == QLatin1String("CHAR") || head == QLatin1String("NCHAR") ||
           head == QLatin1String("CHARACTER") || head == QLatin1String("NATIONAL CHAR") ||
           head == QLatin1String("NATIONAL CHARACTER");
}

bool isText(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

// Serves result columns that the write table does not define, such as expressions, and goes by the
// type the driver reports. Booleans count as Integer, and a type not listed here becomes Unknown.
FieldType typeOfResultColumn(const QSqlField& field) {
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

// The text under which a row's key values are indexed.
QString keyText(const QVariantList& values) {
    // U+001F closes each value, so ("a", "bc") and ("ab", "c") get different texts, and a null is
    // written as U+0001 so that it differs from an empty string. Date-times use one fixed text
    // form, because wanted values and cached cells must give the same text to meet in the index.
    QString text;
    for (const QVariant& value : values) {
        if (!value.isValid() || value.isNull())
            text += QChar(1);
        else if (value.typeId() == QMetaType::QDateTime)
            text += sqlDateTimeText(value.toDateTime());
        else
            text += value.toString();
        text += QChar(0x1f);
    }
    return text;
}

bool cellMatches(FieldType type, const QVariant& cell, const QVariant& wanted,
                 LocateOptions options) {
    // Unlike "=" in SQL, a null matches a null here, and it matches nothing else. This lets
    // records with empty columns be found by all their values.
    const bool wantedNull = !wanted.isValid() || wanted.isNull();
    const bool cellNull = !cell.isValid() || cell.isNull();
    if (wantedNull || cellNull)
        return wantedNull && cellNull;
    // The options matter for text only; other types are compared as whole values. With both
    // options set, "mü" finds "Müller".
    if (!isText(type) || (!options.caseInsensitive && !options.partialKey))
        return sameFieldValue(cell, wanted);
    const Qt::CaseSensitivity cs =
        options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString text = cell.toString();
    const QString key = wanted.toString();
    return options.partialKey ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
}

} // namespace

EAbort::EAbort()
    : Exception(QStringLiteral("Operation aborted")) {}

[[noreturn]] void Abort() {
    throw EAbort();
}

// --- the private part ----------------------------------------------------------

struct VxDataSet::Private {
    // Holds the working state behind the public methods and calls the owner's handlers and signals
    // through q.
    explicit Private(VxDataSet& owner)
        : q(owner) {}

    VxDataSet& q;

    QVariantList parameters;
    QString updateTable;
    QStringList keyFieldNames; // SetKeyFields

    // Resolved by Open.
    SelectStatement statement;
    QString writeTable;        // as the database spells it; empty: read-only
    QList<FieldDef> tableDefs; // columns of writeTable
    QStringList tableKey;      // key columns of writeTable
    QList<FieldDef> defs;      // the data set's columns
    QList<int> writable;       // columns that belong to writeTable
    QList<int> keyColumns;     // the key among them; empty: rows are told by all values

    // Made by the first execute() and used again by later ones; SetConnection drops it, so that
    // the next is made for the new connection.
    std::unique_ptr<DataSetReader> reader;
    // The rows read so far and those inserted here. An edited row keeps its old values until Post
    // replaces them, which is where updateRecord and fieldOldValue find them.
    RowStore rows;
    // Index into rows, or -1 when there is no current record. During an insert it points at the
    // new, still empty row.
    int current = -1;
    // Set by the moves and not worked out from the position: reaching the last row with Next
    // leaves eof false, and only the next step beyond it sets eof.
    bool bof = true;
    bool eof = true;

    // Has one entry for each column of defs while editing and is empty otherwise. An invalid
    // QVariant stands for null.
    QVariantList buffer;        // values of the record being edited or inserted
    std::vector<bool> assigned; // columns given a value since Edit/Insert
    // Decides in checkBrowseMode whether leaving the record posts it or drops it, so a new record
    // that holds only defaults disappears when the cursor moves on.
    bool modified = false;
    int restoreRow = -1; // the current row before Insert/Append

    QHash<QString, int> keyIndex; // key text -> row, for rows [0, indexedRows)
    int indexedRows = 0;
    // MariaDB pages are read as the rows are then: after writes of the data set
    // itself a page may bring a row that the cache already holds.
    bool pagesMayRepeat = false;

    QPointer<VxDataSet> master;
    QStringList masterFields;
    QStringList detailFields;
    QVariantList masterValues; // what the rows were read for
    QList<QPointer<VxDataSet>> details;
    QMap<int, VxDataSet::DataEventListener> listeners; // by id, in the order added
    int lastListenerId = 0;

    // Both flags note what was held back while controls were disabled. EnableControls clears them
    // and catches up once, however many changes there were.
    bool viewsPending = false;
    bool detailsPending = false;

    DbConnection& connection() const { return *q.m_connection; }
    const SqlDialect& dialect() const { return q.m_connection->dialect(); }
    bool readsInPages() const { return DataSetReader::readsInPages(connection()); }
    bool editing() const {
        return q.m_state == DataSetState::dsEdit || q.m_state == DataSetState::dsInsert;
    }
    int fieldCount() const { return int(defs.size()); }

    QString quoted(const QString& name) const { return dialect().quoteIdentifier(name); }

    // --- opening ---------------------------------------------------------------

    QString sourceTable() const {
        // The table set by SetUpdateTable comes first, then the opened table, then the one table
        // that the SELECT reads. An empty result makes the data set read-only.
        if (!updateTable.isEmpty())
            return updateTable;
        if (!q.m_tableName.isEmpty())
            return q.m_tableName;
        return statement.singleTable();
    }

    // Finds the wanted table without regard to letter case and keeps the name as the schema spells
    // it. When none matches, the table, its columns and its key all stay empty: rows can still be
    // read, but checkCanModify refuses changes.
    void resolveWriteTable() {
        writeTable.clear();
        tableDefs.clear();
        tableKey.clear();
        const QString wanted = sourceTable();
        if (wanted.isEmpty())
            return;
        for (const QString& name : connection().tableNames()) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                writeTable = name;
                break;
            }
        }
        if (writeTable.isEmpty())
            return;
        tableDefs = connection().tableFields(writeTable);
        // Names from SetKeyFields replace the primary key, which gives a key to a table that
        // declares none.
        tableKey = keyFieldNames.isEmpty() ? connection().primaryKey(writeTable) : keyFieldNames;
    }

    QString tieBreak() const {
        // Gives the key as an ORDER BY list, for example A, B for a key of two columns. It is
        // empty where rows are not read in pages or no key is known.
        if (!readsInPages() || tableKey.isEmpty())
            return {};
        QStringList names;
        for (const QString& key : tableKey)
            names.append(quoted(key));
        return names.join(QLatin1String(", "));
    }

    // The statement that reads the rows: the table or the SELECT, wrapped by
    // the filter and the master's values where there are any. MariaDB reads in
    // pages, which need an order that does not change between them. Text that
    // follows the caller's SQL starts on a new line, so that a trailing "--"
    // comment there cannot swallow it.
    ReadPlan plan() {
        ReadPlan plan;
        // Values must follow the order of the "?" marks: the caller's parameters first, then the
        // master's values, whose marks stand in the conditions added behind the caller's SQL.
        plan.values = parameters;
        QStringList conditions;
        if (q.m_filtered && !q.m_filter.trimmed().isEmpty())
            conditions.append(q.m_filter);
        if (master) {
            const QVariantList values = currentMasterValues();
            for (int i = 0; i < detailFields.size(); ++i) {
                conditions.append(quoted(detailFields.at(i)) + QLatin1String(" = ?"));
                plan.values.append(values.value(i));
            }
            masterValues = values;
        }
        // Used only when there are conditions. Each gets its own parentheses, so an OR inside the
        // filter cannot reach over the AND: a filter A = 1 OR A = 2 with the detail field B gives
        // (A = 1 OR A = 2) AND (B = ?).
        const QString where = QLatin1String(" WHERE (") +
                              conditions.join(QLatin1String(") AND (")) + QLatin1String(")");
        const bool pages = readsInPages();
        const QString keys = tieBreak();

        if (!q.m_tableName.isEmpty()) {
            plan.sql = QLatin1String("SELECT * FROM ") +
                       quoted(writeTable.isEmpty() ? q.m_tableName : writeTable);
            if (!conditions.isEmpty())
                plan.sql += where;
            if (!keys.isEmpty())
                plan.sql += QLatin1String(" ORDER BY ") + keys;
            // Without a key nothing fixes the order of the rows from one page to the next, so on
            // an engine that reads in pages such a plan is not pageable.
            plan.pageable = !pages || !keys.isEmpty();
            return plan;
        }
        const SelectStatement& s = statement;
        // The caller's LIMIT applies before the conditions: if it picks 10 rows and 3 of them pass
        // the filter, 3 rows come back. Conditions placed inside the SELECT would let it pick
        // other rows.
        if (s.hasLimit()) {
            plan.sql = conditions.isEmpty() ? s.text()
                                            : QLatin1String("SELECT * FROM (") + s.text() +
                                                  QLatin1String("\n) AS VX_ROWS") + where;
            plan.pageable = false;
            return plan;
        }
        // The key is in scope inside a SELECT over one table.
        const bool keyed = !keys.isEmpty() && !s.singleTable().isEmpty();
        if (conditions.isEmpty()) {
            plan.sql = s.text();
            if (pages && keyed) {
                // The key follows the caller's order as the last criterion: ORDER BY NAME becomes
                // ORDER BY NAME, ID, so rows with the same NAME keep one order over all pages.
                plan.sql =
                    s.body() + QLatin1String("\nORDER BY ") +
                    (s.orderBy().isEmpty() ? keys : s.orderBy() + QLatin1String("\n, ") + keys);
            }
            plan.pageable = !pages || keyed;
            return plan;
        }
        // The order moves outside the wrapper, because a derived table's own order need not
        // survive. That works for plain result columns; an expression may need columns that the
        // SELECT does not return.
        if (s.orderBy().isEmpty() || !s.orderByColumns().isEmpty()) {
            // Outside the wrapper the key is in scope when every column is.
            const bool keyedOutside = keyed && s.selectsAllColumns();
            QStringList order = s.orderByColumns();
            if (pages && keyedOutside)
                order.append(keys);
            plan.sql = QLatin1String("SELECT * FROM (") + s.body() +
                       QLatin1String("\n) AS VX_ROWS") + where;
            if (!order.isEmpty())
                plan.sql += QLatin1String(" ORDER BY ") + order.join(QLatin1String(", "));
            plan.pageable = !pages || keyedOutside;
            return plan;
        }
        // An order by expressions stays inside, where the engine may need to
        // be told to keep it.
        const QString keepOrder = dialect().keepSubqueryOrder();
        plan.sql = QLatin1String("SELECT * FROM (") + s.text() +
                   (keepOrder.isEmpty() ? QString() : QLatin1Char('\n') + keepOrder) +
                   QLatin1String("\n) AS VX_ROWS") + where;
        plan.pageable = false;
        return plan;
    }

    QVariantList currentMasterValues() const {
        // A closed master or an unknown field gives an invalid QVariant in its place, so the list
        // keeps the length of masterFields and stays in step with detailFields.
        QVariantList values;
        for (const QString& name : masterFields) {
            VxField* field = master && master->Active() ? master->FindField(name) : nullptr;
            values.append(field ? field->Value() : QVariant());
        }
        return values;
    }

    FieldDef definitionOf(const QSqlField& column) const {
        // A column named like one of the write table takes over its definition (size, declared
        // type, auto increment) but keeps the spelling of the result, which sameColumns compares
        // later. Any other column has just a name and the driver's type.
        for (const FieldDef& def : tableDefs) {
            if (def.name.compare(column.name(), Qt::CaseInsensitive) == 0) {
                FieldDef result = def;
                result.name = column.name();
                return result;
            }
        }
        FieldDef def;
        def.name = column.name();
        def.type = typeOfResultColumn(column);
        return def;
    }

    // Compares the number, order and exact spelling of the names, not the types. While these
    // agree, execute() keeps the VxField objects, so pointers to them survive a Refresh or a new
    // filter.
    bool sameColumns(const QSqlRecord& record) const {
        if (record.count() != fieldCount())
            return false;
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i) != defs.at(i).name)
                return false;
        }
        return true;
    }

    void buildFields(const QSqlRecord& record) {
        // Ends the life of the old VxField objects: pointers from FindField and references from
        // FieldByName must not be used after this.
        qDeleteAll(q.m_fieldList);
        q.m_fieldList.clear();
        defs.clear();
        writable.clear();
        keyColumns.clear();
        for (int i = 0; i < record.count(); ++i) {
            const bool fromTable = std::any_of(tableDefs.begin(), tableDefs.end(), [&](auto& def) {
                return def.name.compare(record.fieldName(i), Qt::CaseInsensitive) == 0;
            });
            defs.append(definitionOf(record.field(i)));
            if (fromTable)
                writable.append(i);
            q.m_fieldList.append(new VxField(q, defs.last(), i));
        }
        for (const QString& key : tableKey) {
            const int column = writableColumnNamed(key);
            // One missing column drops the whole key: with the key (A, B) and only A read, a write
            // that searches by A alone could hit several rows.
            if (column < 0) {
                keyColumns.clear(); // the key is not read: rows are told by their values
                break;
            }
            keyColumns.append(column);
        }
    }

    int writableColumnNamed(const QString& name) const {
        for (int column : writable) {
            if (defs.at(column).name.compare(name, Qt::CaseInsensitive) == 0)
                return column;
        }
        return -1;
    }

    // Runs the statement again; the fields stay when the columns are the same.
    void execute() {
        if (!reader)
            reader = std::make_unique<DataSetReader>(q.m_connection);
        // All that refers to the old rows goes before the statement is opened again; the index in
        // particular holds row numbers that would point at other records afterwards.
        rows.clear();
        keyIndex.clear();
        indexedRows = 0;
        pagesMayRepeat = false;
        current = -1;
        reader->open(plan(), kPageRows);
        // The order matters here: the columns are known once the statement is open, the cache
        // needs their number before it takes a row, and only then can the first page be fetched.
        if (!sameColumns(reader->record()) || q.m_fieldList.isEmpty())
            buildFields(reader->record());
        rows.reset(fieldCount());
        fetch(kPageRows);
        // An empty result has no current row and both bof and eof set, which makes MoveBy return 0
        // in either direction.
        current = rows.empty() ? -1 : 0;
        bof = true;
        eof = rows.empty();
    }

    // --- the row cache ---------------------------------------------------------

    bool fullyFetched() const { return !reader || reader->atEnd(); }

    // The cache keeps date-times in the canonical text as date and time;
    // others stay as the driver gave them and become QDateTime when read.
    QVariant cell(const QVariantList& row, int column) const {
        return dateTimeCell(column, row.at(column));
    }

    QVariant cellAt(int row, int column) const {
        return dateTimeCell(column, rows.value(row, column));
    }

    QVariant dateTimeCell(int column, const QVariant& value) const {
        // Nulls and values that are already QDateTime pass unchanged; other forms are converted at
        // each reading, and the cache is not altered.
        if (defs.at(column).type != FieldType::DateTime ||
            value.typeId() == QMetaType::UnknownType || value.typeId() == QMetaType::QDateTime)
            return value;
        return normalizedFieldValue(FieldType::DateTime, value);
    }

    QVariantList cells(const QVariantList& row) const {
        QVariantList values;
        values.reserve(row.size());
        for (int i = 0; i < row.size(); ++i)
            values.append(cell(row, i));
        return values;
    }

    // The rows taken from the reader (rows the cache already holds among them).
    int fetch(int count) {
        if (fullyFetched())
            return 0;
        // The direct paths store each row as it arrives and cannot leave one out. Once pages may
        // repeat rows and there is a key to recognise them by, the rows are therefore read into a
        // list first.
        if (!(pagesMayRepeat && !keyColumns.isEmpty())) {
            if (reader->readsSqliteStatement())
                return fetchFromStatement(count);
            if (reader->readsMariaDbStream())
                return fetchFromStream(count);
        }
        QList<QVariantList> read = reader->read(count);
        const int first = rows.size();
        const bool dropHeld = pagesMayRepeat && !keyColumns.isEmpty();
        // The index has to cover every cached row before the keys of the new page are looked up in
        // it.
        if (dropHeld)
            extendIndex();
        QDate date;
        QTime time;
        for (QVariantList& row : read) {
            row.resize(fieldCount());
            for (int i = 0; i < fieldCount(); ++i) {
                const FieldType type = defs.at(i).type;
                // Date-times are left out here because their text can go into the cache as date
                // and time further down, without making a QDateTime for each.
                if (type != FieldType::DateTime)
                    row[i] = normalizedFieldValue(type, row.at(i));
            }
            if (dropHeld && keyIndex.contains(keyText(keyValuesOf(row))))
                continue;
            RowStore::RowWriter writer = rows.beginRow();
            for (int i = 0; i < fieldCount(); ++i) {
                const QVariant& value = row.at(i);
                if (defs.at(i).type != FieldType::DateTime)
                    writer.addVariant(value);
                else if (value.typeId() == QMetaType::QString &&
                         canonicalDateTimeParts(value.toString(), date, time))
                    writer.addDateTime(date, time);
                else
                    writer.addVariant(value);
            }
            rows.endRow();
        }
        if (rows.size() > first)
            notifyFetched(first, rows.size() - 1);
        if (fullyFetched())
            rows.shrinkToFit();
        // Rows that were dropped count too. A page of nothing but known rows would otherwise
        // return 0, which the callers take for the end of the result.
        return int(read.size());
    }

    // SQLite's rows go straight from the statement into the cache, each value
    // as the driver's QVariant would have become in the field's type.
    // Tells of the rows read from first on; the cache gives back what it
    // reserved once the result is read to its end.
    int afterFetch(int first, int read) {
        if (rows.size() > first)
            notifyFetched(first, rows.size() - 1);
        if (fullyFetched())
            rows.shrinkToFit();
        return read;
    }

    int fetchFromStatement(int count) {
        const int first = rows.size();
        const int read = reader->readSqliteRows(count, [this](sqlite3_stmt* statement) {
            RowStore::RowWriter writer = rows.beginRow();
            // If the statement yields fewer columns than there are fields, the rest are filled
            // with nulls, so that each cached row has fieldCount() cells.
            const int columns = std::min(fieldCount(), sqlite3_column_count(statement));
            for (int i = 0; i < columns; ++i)
                writeSqliteValue(writer, defs.at(i).type, statement, i);
            for (int i = columns; i < fieldCount(); ++i)
                writer.addNull();
            rows.endRow();
        });
        return afterFetch(first, read);
    }

    // MariaDB's pages go from the server's rows into the cache in the same way.
    int fetchFromStream(int count) {
        const int first = rows.size();
        const int read = reader->readMariaDbRows(count, [this](const MariaDbStream& row) {
            RowStore::RowWriter writer = rows.beginRow();
            const int columns = std::min(fieldCount(), row.columnCount());
            for (int i = 0; i < columns; ++i)
                writeMariaDbValue(writer, defs.at(i).type, row, i);
            for (int i = columns; i < fieldCount(); ++i)
                writer.addNull();
            rows.endRow();
        });
        return afterFetch(first, read);
    }

    // A write of the data set while MariaDB pages are read only in part: a
    // row that was read may have left the part read (deleted, or moved by a
    // new value of an ORDER BY column), so the next page starts earlier.
    void ownWriteWhileReading(bool rowMayHaveLeft) {
        // With 100 rows read and one of them deleted, the former 101st row is now the 100th, and a
        // page starting behind 100 rows would miss it. Starting earlier can bring known rows
        // again, which fetch() then drops by their key.
        if (fullyFetched() || !readsInPages())
            return;
        pagesMayRepeat = true;
        // Needed only if a row may have moved out; an insert passes false here and just marks that
        // pages may repeat.
        if (rowMayHaveLeft)
            reader->rowLeftReadPart();
    }

    void fetchAll() {
        while (fetch(kSearchRows) > 0) {
        }
    }

    // Reads on until the row exists or the result ends.
    void fetchUpTo(int row) {
        // Reads at least a page at a time: for row 250 with 100 rows held it asks for 151, for row
        // 100 it asks for 100. The loop goes on if rows were dropped on the way and ends when the
        // reader gives none.
        while (row >= int(rows.size()) &&
               fetch(std::max(kPageRows, row + 1 - int(rows.size()))) > 0) {
        }
    }

    QVariantList keyValuesOf(const QVariantList& row) const {
        QVariantList values;
        for (int column : keyColumns)
            values.append(cell(row, column));
        return values;
    }

    QVariantList keyValuesOfRow(int row) const {
        QVariantList values;
        for (int column : keyColumns)
            values.append(cellAt(row, column));
        return values;
    }

    // Has to follow each insert or removal in rows, which shifts the numbers of the rows behind
    // it, and each change of a key value. The next lookup by key builds the index again from row
    // 0.
    void invalidateIndex() {
        keyIndex.clear();
        indexedRows = 0;
    }

    void extendIndex() {
        // Continues where the last call stopped, so rows added by fetch() cost one pass each. If
        // two rows have the same key text the first one stays, as a search from the top would find
        // it.
        for (; indexedRows < int(rows.size()); ++indexedRows) {
            const QString key = keyText(keyValuesOfRow(indexedRows));
            if (!keyIndex.contains(key))
                keyIndex.insert(key, indexedRows);
        }
    }

    bool rowMatches(int row, const QList<int>& columns, const QVariantList& wanted,
                    LocateOptions options) const {
        for (int i = 0; i < columns.size(); ++i) {
            const int column = columns.at(i);
            if (!cellMatches(defs.at(column).type, cellAt(row, column), wanted.at(i), options))
                return false;
        }
        return true;
    }

    bool isKeyLookup(const QList<int>& columns, LocateOptions options) const {
        // The columns must be the whole key in its own order: with the key (A, B), a search for B
        // and A goes through the rows instead. Options rule the index out because it holds exact
        // texts.
        return !keyColumns.isEmpty() && columns == keyColumns && !options.caseInsensitive &&
               !options.partialKey;
    }

    // The first row whose columns hold the values, reading on through the
    // rest of the result; -1 when there is none. Lookups by the key go through
    // an index of the cache.
    int findRow(const QList<int>& columns, const QVariantList& wanted, LocateOptions options) {
        if (isKeyLookup(columns, options)) {
            const QString key = keyText(wanted);
            // Each miss in the cached part reads up to 1000 more rows and adds them to the index,
            // so a key that does not exist costs reading the whole result.
            for (;;) {
                extendIndex();
                const auto found = keyIndex.constFind(key);
                if (found != keyIndex.constEnd())
                    return found.value();
                if (fetch(kSearchRows) == 0)
                    return -1;
            }
        }
        // Kept outside the loop, so that after each fetch only the new rows are compared.
        int row = 0;
        for (;;) {
            for (; row < int(rows.size()); ++row) {
                if (rowMatches(row, columns, wanted, options))
                    return row;
            }
            if (fetch(kSearchRows) == 0)
                return -1;
        }
    }

    // What tells a record from the others: its key, else the values of its
    // table's columns, else all its values.
    QList<int> bookmarkColumns() const {
        if (!keyColumns.isEmpty())
            return keyColumns;
        if (!writable.isEmpty())
            return writable;
        QList<int> all;
        for (int i = 0; i < fieldCount(); ++i)
            all.append(i);
        return all;
    }

    int findBookmark(const QVariantList& bookmark) {
        const QList<int> columns = bookmarkColumns();
        // A bookmark taken with other columns or another key does not fit any more and counts as
        // not found.
        if (bookmark.size() != columns.size())
            return -1;
        return findRow(columns, bookmark, {});
    }

    // After the filter changed: read again and stand on the first record.
    void reopenAtFirst() {
        // An open edit is posted or dropped first, because execute() empties the cache that it
        // refers to.
        checkBrowseMode();
        if (q.BeforeScroll)
            q.BeforeScroll(q);
        execute();
        notifyData();
        if (q.AfterScroll)
            q.AfterScroll(q);
    }

    QList<int> columnsNamed(const QString& names) const {
        QList<int> columns;
        // FieldByName raises an error for an unknown name, so the result has one column for each
        // name given.
        for (const QString& name : splitFieldNames(names))
            columns.append(q.FieldByName(name).m_index);
        return columns;
    }

    QVariantList wantedValues(const QList<int>& columns, const QVariantList& values) const {
        if (values.size() != columns.size())
            raiseError(QStringLiteral("Die Anzahl der Werte (%1) passt nicht zur Anzahl der "
                                      "Felder (%2).")
                           .arg(values.size())
                           .arg(columns.size()));
        // Each value is brought to the type of its field, so that it is compared, and written into
        // key texts, in the same form as the cells.
        QVariantList wanted;
        for (int i = 0; i < columns.size(); ++i)
            wanted.append(assignedFieldValue(defs.at(columns.at(i)).type, values.at(i)));
        return wanted;
    }

    // --- notifications -----------------------------------------------------------

    bool controlsEnabled() const { return q.m_disableCount == 0; }

    void notifyFetched(int first, int last) {
        if (controlsEnabled())
            Q_EMIT q.rowsFetched(first, last);
        else
            viewsPending = true;
    }

    // The listeners are looked up again before each call: one may remove another.
    void sendDataEvent(DataEvent event, VxField* field = nullptr) {
        // Works on a copy of the ids, so listeners may be added or removed during the calls; one
        // added now hears of the next event. The listener itself is copied as well, since it may
        // remove itself while it runs.
        const QList<int> ids = listeners.keys();
        for (const int id : ids) {
            const auto found = listeners.constFind(id);
            if (found != listeners.constEnd()) {
                const VxDataSet::DataEventListener listener = found.value();
                listener(event, field);
            }
        }
    }

    // Only while controls are enabled; otherwise EnableControls catches up.
    void notifyControls(DataEvent event, VxField* field = nullptr) {
        if (controlsEnabled())
            sendDataEvent(event, field);
        else
            viewsPending = true;
    }

    void notifyRecord() {
        // With controls enabled but no current record there is nothing to repaint, and no signal
        // is sent.
        if (controlsEnabled() && current >= 0)
            Q_EMIT q.recordChanged(current);
        else if (!controlsEnabled())
            viewsPending = true;
    }

    void notifyRecordValues() {
        notifyRecord();
        notifyControls(DataEvent::deRecordChange);
    }

    void notifyField(int column) {
        notifyRecord();
        notifyControls(DataEvent::deFieldChange, q.m_fieldList.value(column));
    }

    void notifyData() {
        // While controls are disabled just the need is noted. Otherwise the details are read again
        // by force, even if the master's values are the same as before, which differs from
        // scrolled().
        if (!controlsEnabled()) {
            viewsPending = true;
            detailsPending = true;
            return;
        }
        Q_EMIT q.dataChanged();
        Q_EMIT q.currentChanged(current);
        sendDataEvent(DataEvent::deDataSetChange);
        refreshDetails(true);
    }

    // Views and details follow the cursor first, then the handler runs.
    void scrolled() {
        if (controlsEnabled()) {
            Q_EMIT q.currentChanged(current);
            sendDataEvent(DataEvent::deDataSetScroll);
            refreshDetails(false);
        } else {
            viewsPending = true;
            detailsPending = true;
        }
        if (q.AfterScroll)
            q.AfterScroll(q);
    }

    void refreshDetails(bool force) {
        // Entries of destroyed data sets are removed first. The loop then uses a copy, because
        // reading a detail again runs its handlers, and these may attach or detach details.
        details.removeAll(nullptr);
        const QList<QPointer<VxDataSet>> list = details;
        for (const QPointer<VxDataSet>& detail : list) {
            if (detail && detail->Active())
                detail->d->masterChanged(force);
        }
    }

    void masterChanged(bool force) {
        // masterValues is what plan() used last. If the master moves to a record with the same
        // values, the detail's rows still fit and no query is needed.
        if (!force && currentMasterValues() == masterValues)
            return;
        reopenAtFirst();
    }

    // --- state -------------------------------------------------------------------

    void checkActive() const {
        if (!q.Active())
            raiseError(QStringLiteral("Die Datenmenge ist nicht geöffnet."),
                       EDatabaseError::NotOpen);
    }

    void checkCanModify() const {
        if (writeTable.isEmpty() || writable.isEmpty())
            raiseError(QStringLiteral("Die Datenmenge kann nicht geändert werden: sie liest "
                                      "nicht aus einer einzelnen Tabelle."));
    }

    // Before the cursor moves: a changed record is posted, an unchanged one
    // dropped. Bound controls write their pending edits first, so an edit not
    // yet written still counts as a change.
    void checkBrowseMode() {
        // An error from Post passes through to the caller, so the move, search or reread that
        // wanted to leave the record does not take place and the edit stays open.
        if (!editing())
            return;
        sendDataEvent(DataEvent::deUpdateRecord);
        if (modified)
            q.Post();
        else
            q.Cancel();
    }

    void beginEditing(const QVariantList& values) {
        buffer = values;
        assigned.assign(size_t(fieldCount()), false);
        modified = false;
    }

    void endEditing() {
        buffer.clear();
        assigned.clear();
        modified = false;
        q.m_state = DataSetState::dsBrowse;
    }

    void dropInsertedRow() {
        // Takes the new row out of the cache and returns to the record that was current before.
        // clamp() is reached only with rows present, as its upper bound must not lie below 0.
        rows.erase(current);
        invalidateIndex();
        current = rows.empty() ? -1 : std::clamp(restoreRow, 0, int(rows.size()) - 1);
        bof = eof = rows.empty();
    }

    void insertRow(bool append) {
        checkActive();
        checkBrowseMode();
        checkCanModify();
        if (q.BeforeInsert)
            q.BeforeInsert(q);
        if (q.BeforeScroll)
            q.BeforeScroll(q);
        restoreRow = current;
        // Insert puts the row in front of the current one, Append behind the rows held so far,
        // which need not be the end of the result. Without a current row both use the end of the
        // cache.
        const int position = append || current < 0 ? int(rows.size()) : current;
        rows.insert(position, QVariantList(fieldCount()));
        invalidateIndex();
        current = position;
        bof = eof = false;
        beginEditing(QVariantList(fieldCount()));
        // Has to come before the defaults are assigned, because setValue refuses to work outside
        // of editing.
        q.m_state = DataSetState::dsInsert;
        try {
            // The master's values come first, so OnNewRecord sees them and may replace them. If
            // either step throws, the catch block removes the row again and the data set is back
            // in browse state.
            takeMasterValues();
            if (q.OnNewRecord)
                q.OnNewRecord(q);
        } catch (...) {
            endEditing();
            dropInsertedRow();
            notifyData();
            throw;
        }
        modified = false; // values of OnNewRecord are defaults, not changes
        notifyData();
        if (q.AfterInsert)
            q.AfterInsert(q);
        scrolled();
    }

    // A new detail record belongs to the master's current record.
    void takeMasterValues() {
        if (!master)
            return;
        const QVariantList values = currentMasterValues();
        for (int i = 0; i < detailFields.size(); ++i) {
            // Detail fields that are not among the result's columns are passed over.
            if (VxField* field = q.FindField(detailFields.at(i)))
                setValue(field->m_index, values.value(i));
        }
    }

    void setValue(int column, const QVariant& value) {
        if (!editing())
            raiseError(QStringLiteral("Die Datenmenge ist nicht im Bearbeitungs- oder "
                                      "Einfügemodus."));
        // The conversion comes first: if it throws, the buffer and both marks are as they were
        // before.
        buffer[column] = assignedFieldValue(defs.at(column).type, value);
        assigned[size_t(column)] = true;
        modified = true;
        notifyField(column);
    }

    // Runs the operation until it succeeds or is given up. The handler chooses: daFail, also the
    // default without a handler, throws the same error on, daAbort throws EAbort instead, and any
    // other action runs the operation again. Exceptions of other types pass through without asking
    // the handler.
    template <typename Operation>
    void guarded(const std::function<void(VxDataSet&, const EDatabaseError&, DataAction&)>& handler,
                 Operation operation) {
        for (;;) {
            try {
                operation();
                return;
            } catch (const EDatabaseError& error) {
                DataAction action = DataAction::daFail;
                if (handler)
                    handler(q, error, action);
                if (action == DataAction::daFail)
                    throw;
                if (action == DataAction::daAbort)
                    Abort();
            }
        }
    }

    // --- writing -------------------------------------------------------------------

    QString quotedColumn(int column) const { return quoted(defs.at(column).name); }

    QString quotedTable() const { return quoted(writeTable); }

    // Jet refused text longer than the column; SQLite would store it, and the
    // data would no longer fit a server.
    void checkLengths(const QList<int>& columns) const {
        for (int column : columns) {
            const FieldDef& def = defs.at(column);
            // A size of 0 or less means that no limit is known. With size 3, "abc" passes and
            // "abcd" raises the error.
            if (def.type != FieldType::String || def.size <= 0)
                continue;
            const QVariant& value = buffer.at(column);
            if (value.isValid() && characterCount(value.toString()) > def.size) {
                raiseError(QStringLiteral("Der Wert für das Feld \"%1\" ist zu lang (höchstens "
                                          "%2 Zeichen).")
                               .arg(def.name)
                               .arg(def.size),
                           EDatabaseError::Constraint);
            }
        }
    }

    // Finds the record by its key, or by all its values where there is no key
    // (compared exactly: no letter case, no trailing blanks ignored; floating
    // point numbers, which may not survive the round trip as text, left out).
    QString criteria(const QVariantList& original, QVariantList& values) const {
        // Builds the condition and appends the values in the same order. A keyless row holding 7
        // and null gives a comparison with "?" for the first column and IS NULL for the second,
        // with 7 as the only value. By key, text is compared as the column's collation does.
        const bool keyed = !keyColumns.isEmpty();
        QStringList terms;
        for (int column : keyed ? keyColumns : writable) {
            if (findsRow(column))
                terms.append(valueTerm(column, original.at(column), !keyed, values));
        }
        return terms.join(QLatin1String(" AND "));
    }

    // Whether criteria() compares the column.
    bool findsRow(int column) const {
        // Has to agree with criteria(): changedColumnsCriteria adds just the columns for which
        // this is false, so that none is compared twice.
        if (!keyColumns.isEmpty())
            return keyColumns.contains(column);
        return defs.at(column).type != FieldType::Float;
    }

    // The condition that the column holds value: NULL as IS NULL, text exactly
    // (letter case and trailing blanks count) or by the column's collation,
    // anything else equal to the bound value, which is the value as it was read
    // and so as it is stored (floating-point numbers bound as numbers survive).
    QString valueTerm(int column, const QVariant& value, bool exactText,
                      QVariantList& values) const {
        // A comparison with NULL by "=" is true for no row, hence the form of its own. It has no
        // "?", so no value is added.
        if (!value.isValid() || value.isNull())
            return quotedColumn(column) + QLatin1String(" IS NULL");
        values.append(bindableValue(value));
        if (exactText && isText(defs.at(column).type))
            return dialect().binaryEquals(quotedColumn(column));
        return quotedColumn(column) + QLatin1String(" = ?");
    }

    // The old values of the changed columns that criteria() does not compare
    // yet, where the connection asks for them: a column that another user
    // changed since the row was read then leaves no row to update, instead of
    // being overwritten. Memos and BLOBs count too: their content is what
    // users lose.
    QString changedColumnsCriteria(const QVariantList& original, const QList<int>& columns,
                                   QVariantList& values) const {
        // In this mode, changing NAME from "A" to "B" in the record with key 7 asks for key 7 and
        // for NAME still being "A". In other modes the key decides alone, and the last writer
        // wins.
        if (connection().settings().updateCriteria != UpdateCriteriaMode::KeyAndChangedColumns)
            return {};
        QString terms;
        for (int column : columns) {
            if (!findsRow(column))
                terms +=
                    QLatin1String(" AND ") + valueTerm(column, original.at(column), true, values);
        }
        return terms;
    }

    [[noreturn]] void raiseRecordGone() const {
        raiseError(QStringLiteral("Der Datensatz wurde nicht gefunden. Ein anderer Benutzer hat "
                                  "ihn geändert oder gelöscht."));
    }

    // Without a key, exactly one row must hold the values, else the statement
    // would change another row too.
    void checkUniqueRow(const QString& where, const QVariantList& values) const {
        // Counts with the very condition and values that the following UPDATE or DELETE uses: 0
        // means that the row is gone, more than 1 that the values do not single it out.
        const qlonglong count = connection()
                                    .scalar(QLatin1String("SELECT COUNT(*) FROM ") + quotedTable() +
                                                QLatin1String(" WHERE ") + where,
                                            values)
                                    .toLongLong();
        if (count == 0)
            raiseRecordGone();
        if (count > 1)
            raiseError(QStringLiteral("Der Datensatz kann nicht eindeutig bestimmt werden: %1 "
                                      "Datensätze der Tabelle \"%2\" haben dieselben Werte.")
                           .arg(count)
                           .arg(writeTable));
    }

    // Where the engine allows it, a write without a key touches one row even
    // if the check of checkUniqueRow has been overtaken.
    QString singleRow() const {
        return keyColumns.isEmpty() && dialect().limitsChanges()
                   ? QLatin1Char(' ') + dialect().limit(1)
                   : QString();
    }

    void writeRecord() {
        // May run several times for one Post, when retryOnBusy or OnPostError asks for another
        // try. The state and the buffer therefore stay as they are until Post ends the edit.
        if (q.m_state == DataSetState::dsInsert)
            insertRecord();
        else
            updateRecord();
    }

    void insertRecord() {
        QList<int> columns;
        for (int column : writable) {
            // An auto-increment column without a value is left to the database, even if a null was
            // assigned to it. Other columns that were not assigned are left out too, so that their
            // defaults apply.
            const bool autoNumber = defs.at(column).autoIncrement && !buffer.at(column).isValid();
            if (assigned.at(size_t(column)) && !autoNumber)
                columns.append(column);
        }
        checkLengths(columns);
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (int column : columns) {
            names.append(quotedColumn(column));
            marks.append(QStringLiteral("?"));
            values.append(bindableValue(buffer.at(column)));
        }
        // A record in which nothing was assigned still has to become a row, and an INSERT with an
        // empty column list is not written the same way on every engine.
        const QString sql = columns.isEmpty()
                                ? dialect().insertDefaults(quotedTable())
                                : QLatin1String("INSERT INTO ") + quotedTable() +
                                      QLatin1String(" (") + names.join(QLatin1String(", ")) +
                                      QLatin1String(") VALUES (") +
                                      marks.join(QLatin1String(", ")) + QLatin1String(")");
        const std::shared_ptr<DbStatement> insert = connection().cachedStatement(sql);
        QSqlQuery& query = insert->exec(values);
        // Read before finish(), which makes the query inactive.
        const QVariant insertId = query.lastInsertId();
        query.finish();
        // The number has to be in the buffer before the row is read back, because rereadPosted
        // searches by the key values it finds there.
        takeAutoNumber(insertId);
        takeStoredText(columns);
        rereadPosted(writable, insertId);
    }

    // A CHAR column pads its text; where the engine gives it back without
    // trailing blanks, the cache holds it so too, or the row would no longer
    // be found by its values (tables without a key).
    void takeStoredText(const QList<int>& columns) {
        if (!dialect().trimsFixedLengthText())
            return;
        for (int column : columns) {
            const FieldDef& def = defs.at(column);
            const QVariant& value = buffer.at(column);
            if (def.type != FieldType::String || !isFixedLengthText(def.declaredType) ||
                !value.isValid() || !value.toString().endsWith(QLatin1Char(' ')))
                continue;
            // For example, "ab" followed by two blanks is kept as "ab".
            QString text = value.toString();
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            buffer[column] = text;
        }
    }

    void takeAutoNumber(const QVariant& insertId) {
        if (!insertId.isValid())
            return;
        for (int column : writable) {
            // A number that was assigned by hand is valid already and stays.
            if (defs.at(column).autoIncrement && !buffer.at(column).isValid())
                buffer[column] = normalizedFieldValue(defs.at(column).type, insertId);
        }
    }

    // The columns as the database stored them come back into the cache (the
    // defaults of a new row, text that a CHAR column padded): found by the
    // key, or on SQLite by the row id of an insert.
    void rereadPosted(const QList<int>& columns, const QVariant& insertId) {
        QString where;
        QVariantList values;
        if (!keyColumns.isEmpty()) {
            for (int column : keyColumns) {
                // If part of the key is still null, the row cannot be searched for, and the cache
                // keeps the values as they were posted.
                if (!buffer.at(column).isValid())
                    return;
            }
            where = criteria(buffer, values);
        } else if (!dialect().rowIdColumn().isEmpty() && insertId.isValid()) {
            where = dialect().rowIdColumn() + QLatin1String(" = ?");
            values.append(insertId);
        } else {
            return;
        }
        if (columns.isEmpty())
            return;
        QStringList names;
        for (int column : columns)
            names.append(quotedColumn(column));
        // An error must not leave this block: Post would treat it as a failed write, and another
        // try would run the INSERT a second time.
        try {
            const std::shared_ptr<DbStatement> select = connection().cachedStatement(
                QLatin1String("SELECT ") + names.join(QLatin1String(", ")) +
                QLatin1String(" FROM ") + quotedTable() + QLatin1String(" WHERE ") + where);
            QSqlQuery& query = select->exec(values);
            if (query.next()) {
                for (int i = 0; i < columns.size(); ++i) {
                    const int column = columns.at(i);
                    const QVariant raw = query.isNull(i) ? QVariant() : query.value(i);
                    if (!holdsStoredDateTime(column, raw))
                        buffer[column] = normalizedFieldValue(defs.at(column).type, raw);
                }
            }
            query.finish();
        } catch (const EDatabaseError&) {
            // The row is written; the cache keeps the values as they were posted.
        }
    }

    // Whether the buffer already holds the date-time that was read back as
    // text: making it anew would ask the system for the time zone again.
    bool holdsStoredDateTime(int column, const QVariant& raw) const {
        const QVariant& held = buffer.at(column);
        // Any other combination, such as a null on either side, is converted in the normal way.
        if (defs.at(column).type != FieldType::DateTime || raw.typeId() != QMetaType::QString ||
            held.typeId() != QMetaType::QDateTime)
            return false;
        const QDateTime value = held.toDateTime();
        QDate date;
        QTime time;
        return value.timeSpec() == Qt::LocalTime &&
               canonicalDateTimeParts(raw.toString(), date, time) && value.date() == date &&
               value.time() == time;
    }

    void updateRecord() {
        // The row is needed in two forms: as the cache holds it for the WHERE clause, which must
        // meet the stored value, and with its date-times converted for the comparison with the
        // buffer.
        const QVariantList original = rows.row(current);
        const QVariantList originalValues = cells(original);
        QList<int> columns;
        for (int column : writable) {
            if (assigned.at(size_t(column)) &&
                !sameFieldValue(buffer.at(column), originalValues.at(column)))
                columns.append(column);
        }
        // A field may have been assigned the value it already had. No statement is run then, and
        // Post still ends the edit as usual.
        if (columns.isEmpty())
            return;
        checkLengths(columns);
        QStringList sets;
        QVariantList values;
        for (int column : columns) {
            sets.append(quotedColumn(column) + QLatin1String(" = ?"));
            values.append(bindableValue(buffer.at(column)));
        }
        // Collected apart from the new values, because the marks of the SET list stand before
        // those of the WHERE clause and the two lists are joined in that order.
        QVariantList whereValues;
        QString where = criteria(original, whereValues);
        where += changedColumnsCriteria(original, columns, whereValues);
        if (keyColumns.isEmpty())
            checkUniqueRow(where, whereValues);
        const int changed =
            connection()
                .cachedStatement(QLatin1String("UPDATE ") + quotedTable() + QLatin1String(" SET ") +
                                 sets.join(QLatin1String(", ")) + QLatin1String(" WHERE ") + where +
                                 singleRow())
                ->execute(values + whereValues);
        // No row met the condition any more: it was deleted, its key was changed or, where old
        // values are compared, one of them was.
        if (changed == 0)
            raiseRecordGone();
        takeStoredText(columns);
        // The buffer holds the new key values at this point, so the row is found even if the
        // update changed its key.
        rereadPosted(columns, {});
    }

    void deleteRecord() {
        QVariantList values;
        // Searches by the cached row and not by the buffer, so deleting in the middle of an edit
        // still finds the record as it was read.
        const QString where = criteria(rows.row(current), values);
        if (keyColumns.isEmpty())
            checkUniqueRow(where, values);
        const int deleted = connection().execute(QLatin1String("DELETE FROM ") + quotedTable() +
                                                     QLatin1String(" WHERE ") + where + singleRow(),
                                                 values);
        if (deleted == 0)
            raiseRecordGone();
    }

    bool keyChanged(const QVariantList& before, const QVariantList& after) const {
        // The old row comes from the cache and is converted cell by cell; the new one is the
        // buffer, which holds converted values already.
        for (int column : keyColumns) {
            if (!sameFieldValue(cell(before, column), after.value(column)))
                return true;
        }
        return false;
    }
};

// --- VxDataSet -------------------------------------------------------------------------

VxDataSet::VxDataSet(std::shared_ptr<DbConnection> connection, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(*this))
    , m_connection(std::move(connection)) {}

VxDataSet::~VxDataSet() {
    // Both sides must be unlinked by hand: a QPointer becomes null only when the QObject base is
    // destroyed, and d no longer exists by then. No close handlers run here, and an open edit is
    // lost.
    if (d->master)
        d->master->d->details.removeAll(this);
    for (const QPointer<VxDataSet>& detail : std::as_const(d->details)) {
        if (detail)
            detail->d->master = nullptr;
    }
    d->reader.reset();
    qDeleteAll(m_fieldList);
}

void VxDataSet::SetConnection(std::shared_ptr<DbConnection> connection) {
    Close();
    // execute() keeps a reader that exists, and this one was made for the old connection.
    d->reader.reset();
    m_connection = std::move(connection);
}

void VxDataSet::SetTableName(const QString& table) {
    // Checked before Close, so a refused name leaves an open data set as it is.
    if (!isPlainName(table))
        raiseError(QStringLiteral("Der Tabellenname \"%1\" ist ungültig.").arg(table));
    Close();
    m_tableName = table;
    m_sql.clear();
}

void VxDataSet::SetSQL(const QString& sql, const QVariantList& parameters) {
    Close();
    m_sql = sql;
    // plan() prefers a table name to the SQL, so a name left from SetTableName would hide the new
    // statement.
    m_tableName.clear();
    d->parameters = parameters;
}

void VxDataSet::SetParameters(const QVariantList& parameters) {
    // Does not touch the rows already read; the values are used when the statement runs next, by
    // Open, Refresh or a change of the filter.
    d->parameters = parameters;
}

bool VxDataSet::CanModify() const {
    return Active() && !d->writeTable.isEmpty() && !d->writable.isEmpty();
}

// Works from the next Open on, since that is where the write table is resolved; a Refresh keeps
// the one it has. An empty name goes back to the automatic choice.
void VxDataSet::SetUpdateTable(const QString& table) {
    if (!table.isEmpty() && !isPlainName(table))
        raiseError(QStringLiteral("Der Tabellenname \"%1\" ist ungültig.").arg(table));
    d->updateTable = table;
}

// Like the update table, these names are taken up by Open and not by Refresh. If one of them is
// not among the columns read, buildFields gives up the key.
void VxDataSet::SetKeyFields(const QStringList& fields) {
    for (const QString& field : fields) {
        if (!isPlainName(field))
            raiseError(QStringLiteral("Der Feldname \"%1\" ist ungültig.").arg(field));
    }
    d->keyFieldNames = fields;
}

void VxDataSet::Open() {
    if (Active())
        return;
    if (!m_connection)
        raiseError(QStringLiteral("Die Datenmenge hat keine Datenbankverbindung."),
                   EDatabaseError::NotOpen);
    if (m_tableName.isEmpty() && m_sql.trimmed().isEmpty())
        raiseError(QStringLiteral("Die Datenmenge hat weder eine SQL-Anweisung noch eine "
                                  "Tabelle."));
    // Runs before the SQL is parsed, so that a statement or parameters set by the handler count
    // for this very Open.
    if (BeforeOpen)
        BeforeOpen(*this);
    d->statement = SelectStatement::parse(m_sql);
    // If the table lookup or the first read fails, the reader and the rows are dropped and the
    // state remains inactive, so Open can be called again.
    try {
        d->resolveWriteTable();
        d->execute();
    } catch (...) {
        d->reader.reset();
        d->rows.clear();
        throw;
    }
    m_state = DataSetState::dsBrowse;
    d->notifyData();
    if (AfterOpen)
        AfterOpen(*this);
    if (!IsEmpty() && AfterScroll)
        AfterScroll(*this);
}

void VxDataSet::Close() {
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    // An edit in progress is dropped here and not posted; whoever wants to keep it has to call
    // Post before.
    d->buffer.clear();
    d->assigned.clear();
    d->modified = false;
    if (d->reader)
        d->reader->close();
    d->rows.clear();
    d->rows.shrinkToFit();
    d->invalidateIndex();
    d->current = -1;
    d->bof = d->eof = true;
    m_state = DataSetState::dsInactive;
    qDeleteAll(m_fieldList);
    m_fieldList.clear();
    d->defs.clear();
    d->writable.clear();
    d->keyColumns.clear();
    // Sent when the state is already inactive: detail data sets that are open are read again, now
    // without values from this master.
    d->notifyData();
    if (AfterClose)
        AfterClose(*this);
}

void VxDataSet::Refresh() {
    d->checkActive();
    d->checkBrowseMode();
    // Taken after the pending edit is settled and before execute() empties the cache, which is the
    // last moment the old record can be described.
    const TBookmark bookmark = GetBookmark();
    const int previous = d->current;
    d->execute();
    const int found = bookmark.isEmpty() ? -1 : d->findBookmark(bookmark);
    if (found >= 0) {
        d->current = found;
    } else if (previous >= 0) {
        // The record is gone or there was no bookmark, so the cursor stays at the same position,
        // or on the last row if the result has become shorter: with previous 7 and 5 rows left it
        // stands on index 4.
        d->fetchUpTo(previous);
        d->current = std::min(previous, int(d->rows.size()) - 1);
    }
    d->bof = d->current <= 0;
    d->eof = d->rows.empty();
    d->notifyData();
}

// Puts a value that the database already holds into the cached row, without a statement and
// without moving the cursor. It searches only the rows read so far and returns false if the row is
// not among them, if there is no key or if its record is being edited, as Post would replace the
// whole row from the buffer.
bool VxDataSet::TakeStoredValue(const QVariantList& Key, const QString& FieldName,
                                const QVariant& Value) {
    const VxField* field = FindField(FieldName);
    if (!Active() || !field || d->keyColumns.isEmpty() || Key.size() != d->keyColumns.size())
        return false;
    d->extendIndex();
    const auto found = d->keyIndex.constFind(keyText(d->wantedValues(d->keyColumns, Key)));
    if (found == d->keyIndex.constEnd())
        return false;
    const int row = found.value();
    if (d->editing() && row == d->current)
        return false;
    QVariantList values = d->rows.row(row);
    values[field->m_index] = assignedFieldValue(field->DataType(), Value);
    d->rows.replace(row, values);
    if (d->controlsEnabled())
        Q_EMIT recordChanged(row);
    else
        d->viewsPending = true;
    // Listeners show the current record, so changes in other rows concern only the views, which
    // recordChanged told.
    if (row == d->current)
        d->notifyControls(DataEvent::deRecordChange);
    return true;
}

int VxDataSet::FieldCount() const {
    return int(m_fieldList.size());
}

VxField& VxDataSet::FieldByName(const QString& name) {
    VxField* field = FindField(name);
    if (!field)
        raiseError(QStringLiteral("Feld \"%1\" nicht gefunden.").arg(name));
    return *field;
}

VxField* VxDataSet::FindField(const QString& name) {
    // Blanks around the name and letter case do not count. If two columns have the same name, the
    // first one is returned.
    const QString wanted = name.trimmed();
    for (VxField* field : std::as_const(m_fieldList)) {
        if (field->FieldName().compare(wanted, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

void VxDataSet::First() {
    d->checkActive();
    d->checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->scrolled();
}

void VxDataSet::Next() {
    MoveBy(1);
}

void VxDataSet::Prior() {
    MoveBy(-1);
}

void VxDataSet::Last() {
    d->checkActive();
    d->checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    // Reads the entire rest of the result into the cache, as the last row is known only then.
    d->fetchAll();
    d->current = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    d->scrolled();
}

int VxDataSet::MoveBy(int distance) {
    d->checkActive();
    d->checkBrowseMode();
    if (distance == 0)
        return 0;
    if (BeforeScroll)
        BeforeScroll(*this);
    // Comes after BeforeScroll, so that handler also runs for a step beyond the end which moves
    // nothing.
    if ((distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    d->bof = d->eof = false;
    // On index 2 of 4 rows, a distance of 5 gives the target 7; it is cut to 3, eof is set and 1
    // is returned. In the other direction a target below 0 becomes 0 and sets bof.
    int target = d->current + distance;
    if (distance > 0) {
        d->fetchUpTo(target);
        if (target >= int(d->rows.size())) {
            target = int(d->rows.size()) - 1;
            d->eof = true;
        }
    } else if (target < 0) {
        target = 0;
        d->bof = true;
    }
    const int moved = target - d->current;
    d->current = target;
    d->scrolled();
    return moved;
}

bool VxDataSet::Eof() const {
    return !Active() || d->eof;
}

bool VxDataSet::Bof() const {
    return !Active() || d->bof;
}

bool VxDataSet::IsEmpty() const {
    return d->rows.empty();
}

int VxDataSet::RecNo() const {
    // Numbers count from 1; 0 stands for a new record or for none at all.
    if (m_state == DataSetState::dsInsert || d->current < 0)
        return 0;
    return d->current + 1;
}

void VxDataSet::SetRecNo(int recNo) {
    d->checkActive();
    d->checkBrowseMode();
    if (recNo == RecNo() || recNo < 1)
        return;
    // A number beyond the end leads to the last record: with 40 rows, 50 selects record 40. Both
    // bof and eof stay false in that case.
    d->fetchUpTo(recNo - 1);
    if (d->rows.empty())
        return;
    if (BeforeScroll)
        BeforeScroll(*this);
    d->current = std::min(recNo - 1, int(d->rows.size()) - 1);
    d->bof = d->eof = false;
    d->scrolled();
}

int VxDataSet::RecordCount() {
    d->checkActive();
    const int inserting = m_state == DataSetState::dsInsert ? 1 : 0;
    qsizetype remaining = 0;
    // Rows not read yet are counted by the reader, without loading them. With 101 rows cached, one
    // of them being inserted, 100 read and 250 in the result, this gives 101 - 1 + 150 = 250. The
    // lower bound of 0 covers a count that is smaller than what was read.
    if (!d->fullyFetched())
        remaining = d->reader->rowCount() - d->reader->rowsRead();
    return int(qsizetype(d->rows.size()) - inserting + std::max<qsizetype>(0, remaining));
}

void VxDataSet::Edit() {
    d->checkActive();
    if (d->editing())
        return;
    // With no record to change, Edit starts a new one, so the state afterwards is dsInsert.
    if (d->rows.empty()) {
        Insert();
        return;
    }
    d->checkCanModify();
    if (BeforeEdit)
        BeforeEdit(*this);
    // The buffer gets the converted cells, so that fields show date-times as QDateTime from the
    // start of the edit.
    d->beginEditing(d->cells(d->rows.row(d->current)));
    m_state = DataSetState::dsEdit;
    d->notifyControls(DataEvent::deUpdateState);
    if (AfterEdit)
        AfterEdit(*this);
}

void VxDataSet::Append() {
    d->insertRow(true);
}

void VxDataSet::Insert() {
    d->insertRow(false);
}

void VxDataSet::Post() {
    d->checkActive();
    if (!d->editing())
        return;
    // Controls write their unwritten edits first; a text a field refuses
    // stops the post before anything is written.
    d->sendDataEvent(DataEvent::deUpdateRecord);
    // In a post batch, what BeforePost and the write store is kept or taken
    // back as one; what AfterPost writes follows, as it does without a batch.
    DbConnection::PostScope scope(d->connection());
    if (BeforePost)
        BeforePost(*this);
    // A busy file or a deadlock is retried by the common policy before
    // OnPostError hears of it.
    d->guarded(OnPostError, [this] { retryOnBusy(d->connection(), [this] { d->writeRecord(); }); });
    // If anything above throws, this point is not reached: the record stays in editing with its
    // buffer, and can be corrected and posted again.
    scope.release();
    // Has to be asked here, because endEditing() sets the state back to browse.
    const bool inserted = m_state == DataSetState::dsInsert;
    d->ownWriteWhileReading(!inserted && !d->keyColumns.isEmpty());
    // Compared before the cached row is replaced, while the old key is still there. Posting other
    // columns leaves the index valid, which saves building it again.
    if (inserted || d->keyChanged(d->rows.row(d->current), d->buffer))
        d->invalidateIndex();
    d->rows.replace(d->current, d->buffer);
    d->endEditing();
    d->notifyRecordValues();
    if (AfterPost)
        AfterPost(*this);
    // The post may have changed the fields that details depend on; only details whose master
    // values differ are read again.
    if (d->controlsEnabled())
        d->refreshDetails(false);
    else
        d->detailsPending = true;
}

void VxDataSet::Cancel() {
    d->checkActive();
    if (!d->editing())
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    // Kept from before endEditing(), which resets the state; afterwards an insert could not be
    // told from an edit.
    const bool inserted = m_state == DataSetState::dsInsert;
    d->endEditing();
    if (inserted) {
        d->dropInsertedRow();
        d->notifyData();
    } else {
        d->notifyRecordValues();
    }
    if (AfterCancel)
        AfterCancel(*this);
}

void VxDataSet::Delete() {
    d->checkActive();
    // A record that was not written yet has nothing to delete in the database, so it is cancelled,
    // and the delete handlers do not run.
    if (m_state == DataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (d->rows.empty())
        raiseError(QStringLiteral("Die Operation ist bei einer leeren Datenmenge nicht "
                                  "möglich."));
    d->checkCanModify();
    // In a post batch, what BeforeDelete and the delete store go or stay together.
    DbConnection::PostScope scope(d->connection());
    if (BeforeDelete)
        BeforeDelete(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    d->guarded(OnDeleteError, [this] { d->deleteRecord(); });
    scope.release();
    d->ownWriteWhileReading(true);
    // Delete may be called during an edit, whose buffer belongs to the record just removed.
    d->endEditing();
    d->rows.erase(d->current);
    d->invalidateIndex();
    // The record behind the deleted one now has its index and is read if it is not cached yet.
    // When the last of 3 rows goes, index 2 does not exist any more and the cursor moves to 1;
    // when the only row goes, it becomes -1.
    d->fetchUpTo(d->current);
    d->current = std::min(d->current, int(d->rows.size()) - 1);
    d->bof = d->eof = d->rows.empty();
    d->notifyData();
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

bool VxDataSet::Locate(const QString& keyFields, const QVariantList& values,
                       LocateOptions options) {
    d->checkActive();
    d->checkBrowseMode();
    const QList<int> columns = d->columnsNamed(keyFields);
    const QVariantList wanted = d->wantedValues(columns, values);
    // Runs before the search, so also when nothing is found; the cursor then stays where it was,
    // though the rest of the result has been read.
    if (BeforeScroll)
        BeforeScroll(*this);
    const int row = d->findRow(columns, wanted, options);
    if (row < 0)
        return false;
    d->current = row;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

QVariant VxDataSet::Lookup(const QString& keyFields, const QVariantList& values,
                           const QString& resultFields) {
    d->checkActive();
    d->checkBrowseMode();
    const QList<int> columns = d->columnsNamed(keyFields);
    // Resolved before the search, so an unknown result field raises an error at once and not after
    // reading the whole result.
    const QList<int> results = d->columnsNamed(resultFields);
    const int row = d->findRow(columns, d->wantedValues(columns, values), {});
    if (row < 0)
        return {};
    // One result field gives its plain value, several give a list in the order named. No match
    // gives an invalid QVariant, which looks the same as a null cell. The cursor does not move in
    // any case.
    if (results.size() == 1)
        return d->cellAt(row, results.first());
    QVariantList found;
    for (int column : results)
        found.append(d->cellAt(row, column));
    return found;
}

void VxDataSet::SetFilter(const QString& condition) {
    if (condition == m_filter)
        return;
    m_filter = condition;
    // While the data set is closed or not filtered, the text is only kept, and plan() uses it when
    // the statement next runs with filtering on.
    if (Active() && m_filtered)
        d->reopenAtFirst();
}

void VxDataSet::SetFiltered(bool filtered) {
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (Active())
        d->reopenAtFirst();
}

VxDataSet::TBookmark VxDataSet::GetBookmark() const {
    // A new record is not stored yet and could not be found again, so it has no bookmark; callers
    // get an empty list as for a closed data set.
    if (!Active() || d->current < 0 || m_state == DataSetState::dsInsert)
        return {};
    TBookmark bookmark;
    for (int column : d->bookmarkColumns())
        bookmark.append(d->cellAt(d->current, column));
    return bookmark;
}

bool VxDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (!Active() || bookmark.isEmpty())
        return false;
    // The search may read on through the rest of the result, so this const method can fill the
    // cache and cause rowsFetched.
    return d->findBookmark(bookmark) >= 0;
}

void VxDataSet::GotoBookmark(const TBookmark& bookmark) {
    d->checkActive();
    d->checkBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    const int row = d->findBookmark(bookmark);
    if (row < 0)
        raiseError(QStringLiteral("Der Datensatz wurde nicht gefunden."));
    d->current = row;
    d->bof = d->eof = false;
    d->scrolled();
}

void VxDataSet::SetMasterSource(VxDataSet* master, const QString& masterFields,
                                const QString& detailFields) {
    const QStringList masterNames = splitFieldNames(masterFields);
    const QStringList detailNames = splitFieldNames(detailFields);
    if (master && masterNames.size() != detailNames.size())
        raiseError(QStringLiteral("Die Felder der Hauptdatenmenge (%1) passen nicht zu denen "
                                  "der Detaildatenmenge (%2).")
                       .arg(masterFields, detailFields));
    // All names are checked before any link is changed, so an error leaves the old master in
    // place.
    for (const QString& name : detailNames) {
        if (!isPlainName(name))
            raiseError(QStringLiteral("Der Feldname \"%1\" ist ungültig.").arg(name));
    }
    // Leaves the old master's list first, also when the same master is set again, so that this
    // data set is not entered there twice.
    if (d->master)
        d->master->d->details.removeAll(this);
    d->master = master;
    d->masterFields = master ? masterNames : QStringList();
    d->detailFields = master ? detailNames : QStringList();
    if (master)
        master->d->details.append(this);
    // Read again at once, as the conditions of the statement are different now, even if the values
    // happen to be equal.
    if (Active())
        d->masterChanged(true);
}

void VxDataSet::DisableControls() {
    // Calls can be nested: after two of them, the second EnableControls is the one that catches
    // up.
    ++m_disableCount;
}

void VxDataSet::EnableControls() {
    // A call without a matching DisableControls does nothing, so the counter cannot fall below 0.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (d->viewsPending) {
        d->viewsPending = false;
        Q_EMIT dataChanged();
        Q_EMIT currentChanged(d->current);
        d->sendDataEvent(DataEvent::deDataSetChange);
    }
    if (d->detailsPending) {
        // Cleared before the work, because handlers of the details may disable controls again and
        // set the flag anew. Details whose master values are still the same are not read again.
        d->detailsPending = false;
        d->refreshDetails(false);
    }
}

int VxDataSet::AddDataEventListener(DataEventListener listener) {
    // Ids start at 1 and are not used twice, so removing by an old id cannot hit a later listener.
    const int id = ++d->lastListenerId;
    d->listeners.insert(id, std::move(listener));
    return id;
}

void VxDataSet::RemoveDataEventListener(int id) {
    d->listeners.remove(id);
}

int VxDataSet::fetchedRowCount() const {
    return int(d->rows.size());
}

bool VxDataSet::isFullyFetched() const {
    return d->fullyFetched();
}

int VxDataSet::fetchMore(int rows) {
    // Returns how many rows the reader gave, 0 at the end of the result or when closed; rows
    // dropped as known ones are included.
    return Active() ? d->fetch(rows) : 0;
}

QVariant VxDataSet::valueAt(int row, int field) const {
    // Views may ask for a row that has just gone, and get an invalid QVariant for it.
    if (row < 0 || row >= int(d->rows.size()) || field < 0 || field >= FieldCount())
        return {};
    // The record being edited shows its unsaved values from the buffer, while the cache still has
    // the old ones.
    if (row == d->current && d->editing())
        return d->buffer.at(field);
    return d->cellAt(row, field);
}

QVariant VxDataSet::fieldValue(int index) const {
    if (d->editing())
        return d->buffer.value(index);
    if (d->current < 0 || index < 0 || index >= FieldCount())
        return {};
    return d->cellAt(d->current, index);
}

QVariant VxDataSet::fieldOldValue(int index) const {
    // A new record has no old values. During an edit this is the cached value as it was before the
    // edit, and in browse state it equals fieldValue.
    if (m_state == DataSetState::dsInsert || d->current < 0 || index < 0 || index >= FieldCount())
        return {};
    return d->cellAt(d->current, index);
}

void VxDataSet::setFieldValue(int index, const QVariant& value) {
    d->setValue(index, value);
}
