#pragma once

#include <QString>

class VxField;

// The text a bound control shows and edits for a field: "" for none or NULL;
// a date-time as "dd.MM.yyyy", with " hh:mm:ss" only when the time is not
// midnight; everything else as the field's AsString.
QString FieldDisplayText(const VxField* field);
