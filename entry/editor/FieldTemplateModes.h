#pragma once

#include <QList>
#include <QString>

#include <functional>

class TVxArchive;
class VxDataSet;

// What the record editor does with a field template in modes 5 and 6 (see
// docs/record-entry.md, "Field templates"): the WHERE clause of a search mask
// and the replacement of a mask's values in every document of the current
// search.

// A field of a mask whose trimmed text is not empty; TEMPLATENAME is never one.
struct MaskEntry {
    QString FieldName;
    QString Value;
};
// The filled fields of Mask in field order.
QList<MaskEntry> FilledMaskEntries(const VxDataSet& Mask);

// "WHERE " and the archive's search text of each filled field joined by
// " AND "; empty for an empty mask. Each entry is embedded as literal macro
// text, so braces typed into a search field stay text when the search
// statement is expanded.
QString MakeSearchWhere(TVxArchive& Archive, const VxDataSet& Mask);

// The text of the replacement mask that empties a field (compared without case).
inline const QString EmptyFieldText = QStringLiteral("<<LEER>>");

enum class ReplaceConfirmation {
    Refused,     // nothing to do now; the editor stays open
    NothingToDo, // an empty mask the user accepted: the editor closes with OK
    Confirmed,   // run the replacement, then close with OK
};
// The questions before a replacement: a filled FILENAME needs the
// administrator level and an extra Yes; an empty mask only informs; else the
// lines to change and the number of documents are confirmed.
ReplaceConfirmation ConfirmReplaceValues(TVxArchive& Archive, const QList<MaskEntry>& Entries);

// Writes the entries into Document (in edit state): "<<LEER>>" empties the
// field, any other text is expanded as a macro with Document current.
void ApplyReplaceValues(VxDataSet& Document, const QList<MaskEntry>& Entries);

struct ReplaceResult {
    int Total = 0;
    int Done = 0;
    int WithoutRight = 0;
    int Failed = 0;
    bool Cancelled = false;
};
// Applies the entries to every document of the current search with progress
// and Cancel, and reports the counts. The DOCIDs are collected first and each
// document is located by its id, so a post that re-sorts the search or drops
// a document out of it neither skips nor repeats one. SetButtonsEnabled is
// called with false before and with true after, also after an error.
ReplaceResult ReplaceInAllDocuments(TVxArchive& Archive, const QList<MaskEntry>& Entries,
                                    const std::function<void(bool)>& SetButtonsEnabled = {});
