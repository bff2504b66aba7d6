/*
 * Adds columns to the document tables together with their field definitions and keeps the pick
 * lists of those definitions supplied with values. The Add methods first change the database
 * through the connection and then tell the definitions in m_dbFields about the new column,
 * building each row with newFieldRow. m_dbFields may be null; the database columns are then still
 * added, while pick lists come back empty. The pick list methods find a definition by its column
 * name.
 */
#include "archive/CustomDocDatabase.h"

#include "archive/DocumentColumns.h"
#include "archive/VxDBFields.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramTexts.h"
#include "platform/data/VxDataSet.h"

// The field definitions and pick lists as operations of the document database.

namespace {

// The definition of a column just added: on the first tab, optional, not in
// the search menu, without a list of entered values.
VxDBFieldRow newFieldRow(const QString& fieldName, const QString& caption, bool visible,
                         int editStyle) {
    // Members not set here keep the defaults of VxDBFieldRow, among them DbEditTabSh, which
    // AddDocumentField passes on to InsertFieldRow.
    VxDBFieldRow row;
    row.FieldName = fieldName;
    row.Caption = caption;
    row.Visible = visible;
    row.AllowEmpty = true;
    row.EditStyle = editStyle;
    return row;
}

} // namespace

const QStringList& TCustomDocDatabase::GetPickListItems(const QString& FieldName) const {
    // Missing definitions and an unknown field name end in the same way: a log entry and an empty
    // list, not an exception.
    if (const TVxDBField* field = m_dbFields ? m_dbFields->FindField(FieldName) : nullptr)
        return field->PickItems;
    WriteErrorLog(QStringLiteral("TCustomDocDatabase.GetPickListItems: ") +
                  formatText(rsDatabaseFieldNotFound, {FieldName}));
    // The method returns a reference, so the empty list has to outlive the call.
    static const QStringList none;
    return none;
}

bool TCustomDocDatabase::AddRecordValuesToPickLists() {
    if (!m_dbFields || !m_queryDoc->Active())
        return false;
    // Becomes true as soon as one list has taken a value and stays true, so the caller learns
    // whether anything changed.
    bool added = false;
    for (VxField* column : m_queryDoc->Fields()) {
        TVxDBField* field = m_dbFields->FindField(column->FieldName());
        const QString value = column->AsString();
        // AddItemToPickList stands left of the ||, so it still runs for later columns once added
        // is true; swapped round, only the first new value would be stored.
        if (field && field->UpdateList && !value.isEmpty())
            added = field->AddItemToPickList(value, true) || added;
    }
    return added;
}

bool TCustomDocDatabase::AddDocumentField(const QString& TableName, const QString& FieldName,
                                          const QString& Caption, TFieldType FieldType, int Size,
                                          bool Visible, int EditStyle) {
    BusyCursor busy;
    DbConnection& connection = *Connection();
    // Definitions exist for DOCUMENT only, in whatever case the name is written; for another
    // table, or without loaded definitions, the column alone is added.
    if (TableName.compare(QLatin1String("DOCUMENT"), Qt::CaseInsensitive) != 0 || !m_dbFields) {
        AddDocumentColumn(connection, TableName, FieldName, FieldType, Size);
        return true;
    }
    // Columns without a definition could not be added again: the row is
    // checked before the first column and written with them, all or nothing.
    const VxDBFieldRow row = newFieldRow(FieldName, Caption, Visible, EditStyle);
    RequireFieldRowFits(connection, row);
    AddDocumentColumn(connection, TableName, FieldName, FieldType, Size,
                      [&] { InsertFieldRow(connection, row, row.DbEditTabSh); });
    // InsertFieldRow has already written the row, so AddField gets no connection here, unlike in
    // the two methods below.
    m_dbFields->AddField(row, nullptr);
    return true;
}

bool TCustomDocDatabase::AddMailAttachIcoField() {
    DbConnection& connection = *Connection();
    AddMailAttachIcoColumns(connection);
    // Here the connection goes along with the row, since no InsertFieldRow call has stored it
    // before.
    if (m_dbFields)
        m_dbFields->AddField(
            newFieldRow(QStringLiteral("MAILATTACHICO"), rsAttachment.toString(), true, esCheckBox),
            &connection);
    return true;
}

bool TCustomDocDatabase::AddCloneGroupField() {
    BusyCursor busy;
    DbConnection& connection = *Connection();
    AddCloneGroupColumns(connection);
    if (m_dbFields)
        m_dbFields->AddField(
            newFieldRow(QStringLiteral("CLONEGRP"), QStringLiteral("Klon"), true, esEdit),
            &connection);
    return true;
}

QStringList TCustomDocDatabase::GetTypeDatabasePickItems(const QString&) {
    // The list is empty for every argument.
    return {};
}
