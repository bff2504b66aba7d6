#pragma once

#include <QString>

class QTreeWidgetItem;

// Editing a structured pick list in place, shared by the windows that let the
// user add, rename and delete its entries: an entry text never holds the path
// separator, and its full path must fit the database field.

// True when Entry may stand below ParentPath. An entry with "\" or whose
// path (ParentPath + Entry) is longer than MaxLength (when above 0) is
// refused with an error box.
bool ValidatePickListItem(const QString& ParentPath, const QString& Entry, int MaxLength);

// The texts of the node's ancestors from the top level down, each followed
// by "\"; empty for no node and for a top-level node.
QString GetPickListParentPath(const QTreeWidgetItem* Node);
