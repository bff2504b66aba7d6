#pragma once

#include "platform/data/DbConnection.h"
#include "platform/data/RowStore.h"

#include <QVariant>

struct sqlite3_stmt;
class MariaDbStream;

// Values from a driver into the row cache, each stored as the driver's
// QVariant becomes in the field's type (normalizedFieldValue), so that the
// cache holds the same values whichever way a row was read. Long results are
// decoded straight from the engine's own row, without a QVariant per value.

// A value as Qt's driver delivered it.
void writeDriverValue(RowStore::RowWriter& writer, FieldType type, const QVariant& raw);
// A column of the statement's current row.
void writeSqliteValue(RowStore::RowWriter& writer, FieldType type, sqlite3_stmt* statement,
                      int column);
// A column of the stream's current row.
void writeMariaDbValue(RowStore::RowWriter& writer, FieldType type, const MariaDbStream& row,
                       int column);
