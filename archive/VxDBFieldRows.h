#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

// The stored field definitions of an archive, as plain routines over a
// connection (the field list of the document database will pass its
// connection on). See docs/archive-database.md, "Field definitions in the
// archive".
//
// DOCFLD holds one row per field of the document table: FIELDNAME (upper
// case, the key), CAPTION, VISIBLE, ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH,
// EDITSTYLE, UPDATELIST, FILEPATH, GLOBALLIST and ACCESSRIGHTS. Flags are the
// texts "T" and "F"; read, a text that begins with T, t, Y or y is true. Older
// archives lack some columns (GLOBALLIST, ALLOWEMPTY, ACCESSRIGHTS): reading
// gives their defaults, writing names only the columns the table has.
//
// ITEMLISTS holds the local pick lists: ITMNAME (the field's name) and ITMLIST
// (the entries, one a line, lines separated by CR LF). Rows of both tables
// are found by name without letter case (SqlDialect::textEquals).
//
// Failing statements raise EDatabaseError. Writes run through retryOnBusy.

// One row of DOCFLD.
struct VxDBFieldRow {
    QString FieldName; // upper case
    QString Caption;
    bool Visible = false;
    bool AllowEmpty = true; // also when the column is missing or NULL
    bool ShowInSearchMenu = false;
    int DbEditTabSh = 0;
    int EditStyle = 0; // TVxEditStyle (archive/VxDBField.h)
    bool UpdateList = false;
    QString FilePath;        // as stored, for every edit style
    bool GlobalList = false; // false when the column is missing
    // Edit style 4 keeps this flag in FILEPATH: read from the text, written
    // there as "T"/"F" instead of FilePath.
    bool MultiSelect = false;

    bool operator==(const VxDBFieldRow&) const = default;
};

// Every row of DOCFLD in the order the database gives them, field names in
// upper case.
QList<VxDBFieldRow> ReadFieldRows(DbConnection& connection);

// Raises EDatabaseError (Constraint) when Row's name (upper case) or caption
// is longer than DOCFLD's FIELDNAME or CAPTION column holds, naming the text;
// a column without a declared length takes any text.
void RequireFieldRowFits(DbConnection& connection, const VxDBFieldRow& Row);
// Inserts Row with DBEDITTABSH = DbEditTabSh (Row.DbEditTabSh is not used);
// ACCESSRIGHTS, where the table has it, is left empty. The name is stored in
// upper case.
void InsertFieldRow(DbConnection& connection, const VxDBFieldRow& Row, int DbEditTabSh);
// Gives the row of OldName (found without letter case) Row's values, its name
// and DBEDITTABSH too; ACCESSRIGHTS stays as stored. Without such a row, Row is
// inserted with DBEDITTABSH -1 (a new row's tab is chosen later).
void UpdateFieldRow(DbConnection& connection, const QString& OldName, const VxDBFieldRow& Row);
// Deletes the row of FieldName (found without letter case); none is no error.
void DeleteFieldRow(DbConnection& connection, const QString& FieldName);
// Replaces all rows of DOCFLD by Rows, inserted in order with their own
// DBEDITTABSH. With UseTransaction all of it is one transaction, rolled back
// when a statement fails. A failing insert raises EDatabaseError (with the
// error's kind) "Fehler beim Speichern von "<FIELDNAME>,<CAPTION>" in Tabelle
// "DOCFLD"." followed by the error's message; the caller reports it.
void SaveFieldRows(DbConnection& connection, const QList<VxDBFieldRow>& Rows, bool UseTransaction);

// Every local pick list with one statement, keyed by ITMNAME in upper case.
QHash<QString, QStringList> ReadAllLocalPickLists(DbConnection& connection);
// The local list of FieldName; empty when there is none.
QStringList ReadLocalPickList(DbConnection& connection, const QString& FieldName);
bool HasLocalPickList(DbConnection& connection, const QString& FieldName);
// Stores Items as the list of FieldName: the row found without letter case,
// else a new row with the name as given.
void WriteLocalPickList(DbConnection& connection, const QString& FieldName,
                        const QStringList& Items);
void DeleteLocalPickList(DbConnection& connection, const QString& FieldName);
