#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>

// The text of an Excel 97-2003 workbook (.xls) for the full-text index, read
// with FreeXL, laid out the way the Jet Excel driver lists a workbook.

// Raised when the file cannot be opened as an Excel 97-2003 workbook: missing
// or unreadable, no workbook at all, or encrypted with a password. The message
// names the file.
class EWorkbookError : public Exception {
public:
    using Exception::Exception;
};

// The workbook as the index reads it: per worksheet, in workbook order, the
// heading line "(" + JetSheetName(name) + ":)", then one line per row of the
// sheet's used range, from the first row on (Jet would take it as the header
// and drop it): for every cell of the row up to the range's last column, a
// blank and the cell's value as text, so each line begins with a blank.
// Values: text as it is; numbers, dates and times as a German system writes
// them (shortestNumberText, valueText); an empty cell gives the empty text.
// Named ranges never appear. An error while reading one sheet drops that
// sheet's rows (with a warning): its heading stays and the next sheet follows.
// Raises EWorkbookError when the file cannot be opened as a workbook.
QStringList WorkbookTextLines(const QString& fileName);

// Jet's table name of a worksheet: the name + "$", enclosed in single quotes
// (inner ones doubled) when the name holds anything but letters, digits and
// "_" or begins with a digit: "Tabelle1" -> "Tabelle1$",
// "My Sheet" -> "'My Sheet$'".
QString JetSheetName(const QString& sheetName);
