#pragma once

#include "platform/data/SqlDialect.h"

#include <QString>

#include <functional>

class DbConnection;

// New columns of the document tables. A document column lives in DOCUMENT,
// in FLDTEMPL (the field templates) and, when the archive has one, in DOCARCH
// (archived documents), so that records move between them unchanged.

// Adds FieldName of the type (SqlTypeName for the connection's engine) to
// TableName; for DOCUMENT (any case) also to FLDTEMPL and, when it exists,
// DOCARCH. The name is checked before any statement runs: a name that is no
// plain field name or a reserved SQL word raises EDatabaseError; so do SQL
// errors. The field definition (DOCFLD) is the caller's: AlongWith, when
// given, writes it after the columns. All of it is done or none: when a
// statement or AlongWith fails, the columns added are gone again (rolled back
// where schema changes take part in a transaction, else dropped) and the
// error propagates.
void AddDocumentColumn(DbConnection& connection, const QString& TableName, const QString& FieldName,
                       TFieldType FieldType, int Size,
                       const std::function<void()>& AlongWith = nullptr);

// The column MAILATTACHICO (text of one character) in FLDTEMPL, DOCARCH when it
// exists, and DOCUMENT, in that order.
void AddMailAttachIcoColumns(DbConnection& connection);

// The clone group column CLONEGRP (integer) in DOCUMENT, FLDTEMPL and, when it
// exists, DOCARCH. The name is the archive's own, which users may not give a
// column, so it does not pass AddDocumentColumn's check.
void AddCloneGroupColumns(DbConnection& connection);
