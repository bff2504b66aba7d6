#pragma once

#include "entry/layout/VxLayCompo.h"

#include <QString>

#include <optional>

// The kinds of layout panel: the record editor's entry panels, the main
// window's search panel and read-only display panels.
enum TLayoutPanelType { lptEditFields, lptSearchFields, lptShowFields };

// "TypeName,TypeNo" of a data element for a field of EditStyle in a panel of
// PanelType ("TDBEdit,110", "TEdit,10"); the field TEMPLATE is a lookup combo
// box outside search panels. None for styles without an element (12, above 13).
std::optional<QString> LayoutTypePart(int EditStyle, const QString& FieldName,
                                      TLayoutPanelType PanelType);

// The line to store for one element. Text is the field name of a data element
// and the caption or picture file of a decoration; Position is
// "left,top,width,height". Data elements are re-typed from their field's
// current edit style. Empty when the element is not stored: a data element
// whose field Fields lacks or whose style has no element. A type without a
// line comes back as a free text naming the bad type number.
QString BuildLayoutLine(int TypeNo, const QString& Text, bool Transparent, const QString& Position,
                        TLayoutPanelType PanelType, const TLayoutFieldLookup& Fields);

// Data elements that BuildLayoutLine re-types from the field's edit style.
bool IsRetypedDataType(int TypeNo);
