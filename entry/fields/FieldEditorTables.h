#pragma once

#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tables of the document-field editor: edit-style captions, the data
// types it offers and the edit styles offered per data type and field.

// "Eingabefeld" … "Auswahl aus Dateiliste" for styles 0-13; another value
// raises Exception "Enwickler: Invalide TDbEditstyle in EditStyleToCaption".
QString EditStyleToCaption(int EditStyle);
// The style of a caption of that table; another caption raises Exception
// "Invalide Editstyle in ComboBoxStyle: " + caption.
int CaptionToEditStyle(const QString& Caption);

// The list "Daten&typ", in its order.
enum FieldDataType : int {
    fdtString = 0,
    fdtMemo = 1,
    fdtFormattedMemo = 2,
    fdtInteger = 3,
    fdtFloat = 4,
    fdtBoolean = 5,
    fdtGraphic = 6,
    fdtDateTime = 7,
};
inline constexpr int kFieldDataTypeCount = 8;
QStringList FieldDataTypeCaptions();
// The data type shown for a column (ShowFieldType): a text of size 1 is
// "Logisch (Ja, Nein)"; -1 for a type without a choice.
int FieldDataTypeOf(FieldType Type, int Size);
// The column type text for the connection's engine (SqlColumnType): a size
// text that is no number counts as 1; float and date-time take no size,
// Boolean size 1. Empty for an index outside the list.
QString FieldColumnType(int DataType, const QString& SizeText, DatabaseKind Kind);

// "Unbekannter Datentyp, führen Sie keine Änderungen an diesem Feld durch!"
QString UnknownFieldDataTypeText();

// The edit styles offered for a data type (FillStyleChoices).
struct StyleChoices {
    QList<int> Styles;
    int Selected = 0;
    // Whether the search-menu box is enabled; unset: left as it is.
    enum SearchMenu { Enabled, Disabled, Unchanged } SearchMenuBox = Enabled;
    int HelpContext = 8220;
};
// CurrentStyle: the field's stored style (ignored for a new field). Raises
// Exception with UnknownFieldDataTypeText for an index outside the list.
StyleChoices StyleChoicesFor(int DataType, const QString& FieldName, bool NewField,
                             int CurrentStyle);
// The style stored (GetEditStyle): 2 for APPLNAME and TEMPLATE, any case.
int ChosenEditStyle(const QString& FieldName, int SelectedStyle);
// Fields that the program fills itself, never mandatory.
bool IsAutoFilledField(const QString& FieldName);
