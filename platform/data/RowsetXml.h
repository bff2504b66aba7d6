#pragma once

#include "platform/core/Exception.h"
#include "platform/data/DbConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class VxDataSet;

// Record sets saved to a file in the XML persistence format that Windows
// installations exchange (the rowset schema, "urn:schemas-microsoft-com:rowset":
// an s:Schema with one s:AttributeType per column, then rs:data with one
// z:row per record, a null value being a missing attribute). The binary form
// of the same record sets (ADTG) is not read or written.

// A file that cannot be read or written as a record set, with a German message.
class ERowsetFileError : public Exception {
public:
    using Exception::Exception;
};

// The columns and records of a saved record set; values in column order, a
// null QVariant where the record has no value.
struct PersistedRowset {
    QList<FieldDef> fields;
    QList<QVariantList> rows;
};

// Every record of the data set (all its columns, the whole result, read to its
// end) in the XML form; the cursor stays where it is.
QByteArray RowsetToXml(VxDataSet& dataSet);
// The same written to a file; raises ERowsetFileError when it cannot be written.
void SaveRowsetXml(VxDataSet& dataSet, const QString& fileName);

// Reads a saved record set. Rows of a pending delete (rs:delete) are left out,
// pending inserts and updates count with their new values. Raises
// ERowsetFileError for a file that cannot be read, the binary form, or XML
// that is no record set.
PersistedRowset ReadRowsetXml(const QByteArray& content);
PersistedRowset LoadRowsetFile(const QString& fileName);
