#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;
class Registry;

// The values typed into a search panel, remembered from one run to the next
// under the panel's registry key: one value per field, named after it (texts
// as strings, flags as integers 1 and 0, dates as date-times), and
// "<field>.Checked" for the tick of a date picker.

// The text stored for FieldName; empty without a store or value, or when it
// cannot be read.
QString ReadStoredText(const Registry* Store, const QString& FieldName);
// A string "T" or a non-zero integer; anything else, and failures, false.
bool ReadStoredFlag(const Registry* Store, const QString& FieldName);

struct StoredDate {
    QDateTime Value; // now when nothing could be read
    bool Checked = false;
};
StoredDate ReadStoredDate(const Registry* Store, const QString& FieldName);

// The short hint of an element: its field name, the part of its "Hint"
// before "|".
QString ShortHint(const QWidget& Element);

// Writes the values of Elements (edits of every kind, combo boxes, date
// pickers, check boxes; labels and decoration write nothing) under
// RegistryPath, which is created when missing. Nothing when it cannot be
// opened for writing.
void SaveSearchValues(const QString& RegistryPath, const QList<QWidget*>& Elements);
