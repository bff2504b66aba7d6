#pragma once

#include "platform/core/Exception.h"

#include <QString>

class QAbstractItemModel;
class QHeaderView;
class QTreeView;

// The grid export: a grid's rows written as a file for other programs.
//
// What is written: the model's top-level rows, every one (the caller fetches
// rows not yet loaded); the columns in the header's visual order without its
// hidden sections, or all columns in model order when no header is given; a
// first row of the header texts (headerData, DisplayRole); each cell's
// DisplayRole value. A cell whose value is a number (an integer or floating
// type) is written as a number where the format knows numbers; every other
// value as its text (QVariant::toString, so numbers and dates do not depend on
// the locale).
//
// The formats:
// - Html: an HTML 5 document in UTF-8 (meta charset) with one table: the
//   header texts as <th> in <thead>, the cells as <td> in <tbody>; text
//   escaped, line breaks (CR LF, LF, CR) as <br>.
// - Xml: UTF-8, our own schema:
//     <grid><header><column>text</column>...</header>
//           <row><cell>text</cell><cell type="number">12.5</cell>...</row>...</grid>
//   one <column> per exported column, one <row> per record with one <cell> per
//   column; characters XML 1.0 cannot hold (control characters other than tab,
//   LF and CR) are left out, and CR is written as a character reference so that
//   it survives.
// - Excel4: a Microsoft Excel 4.0 worksheet (BIFF4): BOF, CODEPAGE 1252,
//   DIMENSIONS, the header texts and text cells as LABEL in Windows-1252
//   (characters it lacks as '?', at most 255 characters each, as the format
//   allows; line breaks as LF), numbers as NUMBER, empty cells left out, EOF.
//   A grid of more than 16,384 rows (the header row included) or 256 columns
//   raises EGridExport.
// - TabText, CommaText, SemicolonText: UTF-8 text without a BOM, one record
//   per line ended by CR LF, the header texts first, fields separated by a
//   tab, a comma or a semicolon and quoted as RFC 4180 asks: a field holding
//   the separator, a quote, CR or LF is put in double quotes with its quotes
//   doubled; others stay bare.
enum class GridExportFormat { Html, Xml, Excel4, TabText, CommaText, SemicolonText };

// A grid that cannot be exported, or a file that cannot be written;
// message() is the user's text.
class EGridExport : public Exception {
public:
    using Exception::Exception;
};

// The format a chosen file name asks for, by its extension in any case:
// .htm and .html HTML, .xml XML, .xls Excel 4.0, .txt tab-separated text,
// .csv comma-separated text; any other name HTML, the dialog's first entry.
GridExportFormat gridExportFormatOfFile(const QString& fileName);
// The format of the filter entry the file was chosen under (0 HTML, 1 XML,
// 2 Excel 4.0, 3 tab-separated, 4 comma-separated text, as GridExportFilter
// lists them); by the file's extension when the entry is not known.
GridExportFormat gridExportFormatOfEntry(int entry, const QString& fileName);

// Makes the model read every row it has not loaded yet (a grouped grid's too),
// so that an export holds the whole result and not just the rows shown.
void fetchAllGridRows(QAbstractItemModel& model);

// Writes the model's rows (see above) to fileName, replacing it atomically.
// Raises EGridExport when the grid does not fit the format (nothing is
// written then) or when the file cannot be written.
void exportGridModel(const QAbstractItemModel& model, const QHeaderView* header,
                     GridExportFormat format, const QString& fileName);

// The grid export of the data module: asks for the file ("Tabelle
// exportieren", the five entries of GridExportFilter), fetches every row of
// the grid's model and exports them in the format of the chosen filter
// entry (else of the file's extension). Answers the
// chosen file name, empty when the user cancelled. A failing export is
// reported to the user (ReportError); the file name is answered all the same.
QString ExportGrid(QTreeView& Grid);
