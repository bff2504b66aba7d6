#pragma once

#include <QString>
#include <QStringList>

// The document-field editor's check before applying (ValidateInput): the
// first failing check ends it; its questions and errors go through the
// user-interface seam.

// What the dialog shows when the check is made.
struct FieldInput {
    QString Caption;
    // "&Mehrfachauswahl" enabled and checked.
    bool MultiSelect = false;
    int DefaultSearchMode = 1; // admin.ini [DataBase] DefaultSearchMode
    int EditStyle = 0;         // the chosen style (ChosenEditStyle)
    QString FileMask;
    QString FileMaskLabel = QStringLiteral("&Dateimaske");
    // New field, or a new size, name or data type (IsStructureChanged).
    bool Structural = false;
    int DataType = 0; // FieldDataType; -1 when none is chosen
    QString SizeText;
    int ColumnSize = -1; // the existing column's size; -1 for a new field
    QString Name;
    // New-field mode or a new name: the name must not be taken.
    bool NameIsNew = false;
    QStringList ExistingColumns; // the document query's columns
};

// Where the dialog puts the user after a failed check.
enum class FieldInputFocus { None, Caption, FileMask, DataType, Size, Name };

struct FieldInputVerdict {
    bool Ok = true;
    FieldInputFocus Focus = FieldInputFocus::None;
};

FieldInputVerdict CheckFieldInput(const FieldInput& Input);

// "&Dateimaske" as a message names it: without its accelerator.
QString LabelText(const QString& Caption);
