#pragma once

#include <QString>

class MacroArgs;
class MacroEngine;
class VxDataSet;

// The items that deliver values: the current rows of the archive and the
// document-type database, program and system values, the current import's
// and export's files, and {format}.

// {Name:Field} or {Name:Field,format}: the field Args[1] of the data set's
// current row as text, formatted with Args[2] onwards joined by ",". Any error
// (no data set, no field name, a field the data set lacks, a failing format)
// is logged as "Macrovariable "<ItemText>" verweist auf ungültiges
// Datenfeld" and gives "ungültiges Datenfeld: " + ItemText; the macro goes on.
QString GetMacroFieldValue(VxDataSet* DataSet, const MacroArgs& Args, const QString& ItemText);

// Registers chr, currapplexe, currdocfilename, source, dest, format, os, self
// and the table items doc, document, docarch, docblobs, docvers, todo, appl,
// applcmd, fileext and template.
void RegisterMacroValueItems(MacroEngine& Engine);
