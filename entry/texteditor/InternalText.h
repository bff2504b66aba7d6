#pragma once

#include <QString>

class QWidget;
class VxDataSet;

// The two routines that open the internal text editor (docs/record-entry.md,
// "The internal text editor"). Doc is the document record (the archive's
// document query), Blob the query for its DOCBLOBS row.

// The document-type runtime's command on an internal document: "print" (any
// case) prints the text, titled with the document's NAME, on the default
// printer without a window; any other command shows the editor modally,
// read-only when asked. The window goes afterwards, also after an error.
void ExecuteInternalTextCommand(VxDataSet& Doc, VxDataSet& Blob, const QString& CmdName,
                                bool ReadOnly, QWidget* Parent = nullptr);

// Writes the text to FileName (plain text for ".txt", RTF otherwise), or with
// an empty FileName to a file chosen in the export dialog; false when the
// dialog was cancelled. The editor is never shown (command "SendTo").
bool ExportInternalText(VxDataSet& Doc, VxDataSet& Blob, const QString& FileName,
                        QWidget* Parent = nullptr);
