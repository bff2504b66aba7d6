#pragma once

#include "platform/data/SqlDialect.h"

#include <QString>

class DbConnection;

// New columns of the document tables. A document column lives in DOCUMENT,
// in FLDTEMPL (the field templates) and, when the archive has one, in DOCARCH
// (archived documents), so that records move between them unchanged.

// Adds FieldName of the type (SqlTypeName for the connection's engine) to
// TableName; for DOCUMENT (any case) also to FLDTEMPL and, when it exists,
// DOCARCH. The name is checked before any statement runs: a name that is no
// plain field name or a reserved SQL word raises EDatabaseError; so do SQL
// errors. The field definition (DOCFLD) is the caller's.
void AddDocumentColumn(DbConnection& connection, const QString& TableName, const QString& FieldName,
                       TFieldType FieldType, int Size);

// The column MAILATTACHICO (text of one character) in FLDTEMPL, DOCARCH when it
// exists, and DOCUMENT, in that order.
void AddMailAttachIcoColumns(DbConnection& connection);

// The clone group column CLONEGRP (integer) in DOCUMENT, FLDTEMPL and, when it
// exists, DOCARCH. The name is the archive's own, which users may not give a
// column, so it does not pass AddDocumentColumn's check.
void AddCloneGroupColumns(DbConnection& connection);
