#include "archive/VxDBFields.h"

#include "archive/CustomDocDatabase.h"

// Placeholder bodies; the field list is being written.

TVxDBField::TVxDBField(TCustomDocDatabase* Database_, int Index_, const VxDBFieldRow& Row_,
                       const QHash<QString, QStringList>*)
    : Index(Index_)
    , Database(Database_) {
    SetRow(Row_);
}

VxDBFieldRow TVxDBField::Row() const {
    return {};
}
void TVxDBField::SetRow(const VxDBFieldRow& Row_) {
    FieldName = Row_.FieldName.toUpper();
    Name = QStringLiteral("VxDBField_") + FieldName;
    Caption = Row_.Caption;
    Visible = Row_.Visible;
    AllowEmpty = Row_.AllowEmpty;
    ShowInSearchMenu = Row_.ShowInSearchMenu;
    DbEditTabSh = Row_.DbEditTabSh;
    EditStyle = Row_.EditStyle;
    UpdateList = Row_.UpdateList;
    FilePath = Row_.FilePath;
    GlobalList = Row_.GlobalList;
    MultiSelect = Row_.MultiSelect;
}

TVxDBFields::TVxDBFields(TCustomDocDatabase* Database_)
    : m_database(Database_) {}
TVxDBFields::~TVxDBFields() = default;
int TVxDBFields::IndexOf(const QString& FieldName) const {
    return int(m_names.indexOf(FieldName.toUpper()));
}
TVxDBField* TVxDBFields::FindField(const QString& FieldName) const {
    const int i = IndexOf(FieldName);
    return i < 0 ? nullptr : m_items.at(i).get();
}
