#pragma once

#include "platform/core/Exception.h"
#include "platform/data/SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A table that cannot be opened, or a record that cannot be read.
class EParadoxError : public Exception {
public:
    using Exception::Exception;
};

// A column of a Paradox table in the data layer's terms (what SqlTypeName
// takes): an alpha field is ftString with its length in characters, a memo
// ftMemo, a BLOb ftBlob, and so on.
struct ParadoxColumn {
    QString Name; // as stored
    TFieldType Type = ftUnknown;
    int Size = 0;
};

// One record: the values in column order (a null QVariant for an empty field)
// and, per column, why its value could not be read (empty when it could). A
// value that cannot be read is null.
struct ParadoxRecord {
    QVariantList Values;
    QStringList Errors;
};

// A table of a version-5 archive folder, read-only: its columns, its record
// count and its records in stored order. Text comes out decoded from the
// table's code page; memo and BLOb values are read from the table's ".mb"
// file.
class ParadoxTable {
public:
    // Opens Folder/TableName.db, the letter case of the file names ignored.
    // Raises EParadoxError when the table is missing or unreadable.
    static std::unique_ptr<ParadoxTable> Open(const QString& Folder, const QString& TableName);
    virtual ~ParadoxTable() = default;

    // The records the file holds: a header that claims more is not believed,
    // and Damage() says so.
    virtual int RecordCount() const = 0;
    // Why the table is damaged though its records can be read (a record
    // count in the header beyond what its blocks hold); empty when it is not.
    virtual QString Damage() const = 0;
    virtual const QList<ParadoxColumn>& Columns() const = 0;
    // The column's position, the name compared without letter case; -1 when
    // there is none.
    int ColumnIndex(const QString& Name) const;
    // Record 0 .. RecordCount() - 1. Raises EParadoxError when the record
    // itself cannot be read.
    virtual ParadoxRecord Record(int Index) const = 0;
};

// The file of that name in Folder, its letter case ignored (the folder comes
// from Windows); an exact match wins. Empty when there is none or no folder
// is given.
QString FindFileIgnoringCase(const QString& Folder, const QString& Name);
