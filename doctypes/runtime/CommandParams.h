#pragma once

#include <QString>
#include <QStringList>

class MacroEngine;

// The parameters of a document type's command line (APPLCMD PARAMS) as the
// program's arguments. The text is split into words before any macro item
// runs, so that a field value can neither add nor split arguments.

// The words of Params: split at blanks and tabs outside double quotes and
// braces. Quotes are removed ("" within quotes is one quote); a macro item in
// braces stays whole with everything in it, quotes included.
QStringList SplitCommandParams(const QString& Params);

// Each word of Params expanded by the engine into exactly one argument; a word
// that expands to nothing is left out.
QStringList ExpandCommandParams(MacroEngine& Engine, const QString& Params);
