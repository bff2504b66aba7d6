#pragma once

#include "entry/layout/LayoutLines.h"

#include <QString>

// The help context of a document field by its name (letter case counts):
// DOCNO 200 ... NOTES 219, 1018 for every other name.
int FieldHelpContext(const QString& FieldName);

// The help context of a layout element showing FieldName (empty: 0). Search
// panels have their own series (1501 to 1515; USERNAME 1502 as a check box,
// 1503 otherwise); other panels take FieldHelpContext.
int LayoutElementHelpContext(const QString& FieldName, bool IsCheckBox, TLayoutPanelType PanelType);
