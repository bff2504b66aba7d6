#pragma once

#include "platform/core/Exception.h"
#include "platform/data/DbConnection.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class VxDataSet;

// A column of a data set and its value in the current record.
class VxField {
public:
    const QString& FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; } // declared text length in characters; 0 none
    bool Required() const { return m_def.required; }
    bool IsPrimaryKey() const { return m_def.primaryKey; }
    const FieldDef& Definition() const { return m_def; }
    VxDataSet& DataSet() const { return m_owner; }

    QVariant Value() const;
    void SetValue(const QVariant& value); // the data set must be in edit or insert state
    bool IsNull() const;
    void Clear();
    QString AsString() const; // "" for null
    void SetAsString(const QString& value);
    int AsInteger() const; // 0 for null
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    bool AsBoolean() const; // "T"/"F" text columns as the archive stores flags, numbers != 0
    void SetAsBoolean(bool value);
    QVariant OldValue() const; // the value before the edit
    // A read-only field refuses new values (SetValue raises EDatabaseError);
    // controls bound to it do not offer editing. Fields start writable.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }

private:
    friend class VxDataSet;
    VxField(VxDataSet& owner, const FieldDef& def, int index);
    VxDataSet& m_owner;
    FieldDef m_def;
    int m_index;
    bool m_readOnly = false;
};

enum class DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a data set tells the data sources bound to it (see AddDataEventListener).
enum class DataEvent {
    deDataSetChange, // opened, closed, read again, rows inserted or deleted, controls enabled again
    deDataSetScroll, // another record is current
    deRecordChange,  // the current record's values as a whole (post, cancel, a stored value)
    deFieldChange,   // one field's value; the listener gets that field
    deUpdateState,   // edit state entered
    deUpdateRecord,  // a post is about to write: bound controls write their pending edits
};

// What an OnPostError or OnDeleteError handler decides.
enum class DataAction { daFail, daAbort, daRetry };

struct LocateOptions {
    bool caseInsensitive = false; // loCaseInsensitive
    bool partialKey = false;      // loPartialKey: the value is a prefix
};

// A silent abort: stops the operation that an event handler refused, without a
// message. Code that catches Exception where an abort can arrive catches EAbort
// first and stays silent.
class EAbort : public Exception {
public:
    EAbort();
};
[[noreturn]] void Abort();

// An updatable record set over a table or a SELECT: the data set, table or
// query of the program's database code. Rows are fetched lazily as the cursor
// moves; writes are INSERT, UPDATE and DELETE statements with bound values,
// keyed by the primary key (or by all original values where a table has none);
// an UPDATE also by the old values of the changed columns where the
// connection's updateCriteria asks for it.
// Declared text lengths are enforced on Post. See docs/data-layer.md.
class VxDataSet : public QObject {
    Q_OBJECT
public:
    explicit VxDataSet(std::shared_ptr<DbConnection> connection, QObject* parent = nullptr);
    ~VxDataSet() override;

    std::shared_ptr<DbConnection> Connection() const { return m_connection; }
    void SetConnection(std::shared_ptr<DbConnection> connection); // closes the data set

    // What the data set reads: a table (all columns), or a SELECT with "?"
    // parameters. A SELECT over one table is updatable through UpdateTable.
    void SetTableName(const QString& table);
    const QString& TableName() const { return m_tableName; }
    void SetSQL(const QString& sql, const QVariantList& parameters = {});
    const QString& SQL() const { return m_sql; }
    void SetParameters(const QVariantList& parameters);
    void SetUpdateTable(const QString& table);    // the table that Post and Delete write
    void SetKeyFields(const QStringList& fields); // when the schema names no primary key
    // Post and Delete can write the open data set's rows (one table with its columns).
    bool CanModify() const;

    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::dsInactive; }
    void Refresh(); // reads again, staying on the same record where it still exists
    // Another connection has stored Value in a column of the record with the
    // key values Key: the cache takes it, without writing and without moving
    // the cursor. Rows not read yet are read as stored anyway; a record being
    // edited keeps the values of its edit. True when a cached row took it.
    bool TakeStoredValue(const QVariantList& Key, const QString& FieldName, const QVariant& Value);
    DataSetState State() const { return m_state; }

    int FieldCount() const;
    const QList<VxField*>& Fields() const { return m_fieldList; }
    VxField& FieldByName(const QString& name); // raises EDatabaseError when missing
    VxField* FindField(const QString& name);   // null when missing; names without case

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecNo() const; // 1-based; 0 on an empty set or in insert state
    void SetRecNo(int recNo);
    int RecordCount(); // reads the remaining rows when needed

    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();

    // Moves to the first record whose fields (";"-separated) hold the values;
    // false (the cursor stays) when there is none.
    bool Locate(const QString& keyFields, const QVariantList& values, LocateOptions options = {});
    // The values of resultFields (";"-separated) of the first match; null when none.
    QVariant Lookup(const QString& keyFields, const QVariantList& values,
                    const QString& resultFields);

    // An SQL condition over the data set's columns, applied when Filtered is set.
    void SetFilter(const QString& condition);
    const QString& Filter() const { return m_filter; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }

    using TBookmark = QVariantList; // the key values (or the row) of a record
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    void GotoBookmark(const TBookmark& bookmark);

    // Master-detail: the data set reads the rows whose detailFields equal the
    // master's current masterFields, again whenever the master scrolls.
    void SetMasterSource(VxDataSet* master, const QString& masterFields,
                         const QString& detailFields);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Data sources hear the data set through listeners rather than signals: the
    // deUpdateRecord listener may raise (a text the field refuses), which stops
    // the post. While controls are disabled only deUpdateRecord is sent; the
    // last EnableControls sends deDataSetChange. Listeners may be removed while
    // a notice runs.
    using DataEventListener = std::function<void(DataEvent event, VxField* field)>;
    int AddDataEventListener(DataEventListener listener); // the id to remove it by
    void RemoveDataEventListener(int id);

    // The row cache, for views that read as they scroll (DataSetModel) and for
    // tests: the rows read so far (with a record being inserted), whether the
    // result is read to its end, reading on, and a cached row's value without
    // moving the cursor (the current record's edit values while it is edited).
    int fetchedRowCount() const;
    bool isFullyFetched() const;
    int fetchMore(int rows); // the number of rows read
    QVariant valueAt(int row, int field) const;

    // Events; a handler may call Abort() to stop the operation silently.
    std::function<void(VxDataSet&)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(VxDataSet&)> BeforeEdit, AfterEdit, BeforeInsert, AfterInsert;
    std::function<void(VxDataSet&)> BeforePost, AfterPost, BeforeCancel, AfterCancel;
    std::function<void(VxDataSet&)> BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    std::function<void(VxDataSet&)> OnNewRecord;
    std::function<void(VxDataSet&, const EDatabaseError&, DataAction&)> OnPostError, OnDeleteError;

Q_SIGNALS:
    // For views (DataSetModel): the rows changed as a whole, or one row's values.
    void dataChanged();
    void recordChanged(int row);
    void currentChanged(int row);
    // Rows first..last (0-based) were read into the cache.
    void rowsFetched(int first, int last);

private:
    friend class VxField;
    QVariant fieldValue(int index) const;
    QVariant fieldOldValue(int index) const;
    void setFieldValue(int index, const QVariant& value);

    struct Private;
    std::unique_ptr<Private> d;

    std::shared_ptr<DbConnection> m_connection;
    QString m_tableName;
    QString m_sql;
    QString m_filter;
    bool m_filtered = false;
    DataSetState m_state = DataSetState::dsInactive;
    int m_disableCount = 0;
    QList<VxField*> m_fieldList;
};
