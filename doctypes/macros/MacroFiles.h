#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <QStringList>

class MacroEngine;

// Macros of several lines: macro files, the macros of document-type commands
// and of the SQL console. Before they run, their lines are prepared: comments
// ("#" first after blanks) and empty lines go, included macro files are put in
// place, and conditional parts "{if:condition}...{endif}" stay or go.

// A macro that cannot be prepared: a file that cannot be read, an unknown
// condition, an "{if:" without "{endif}", includes nested too deep. Nothing of
// the macro has run then.
class EMacroFileError : public Exception {
public:
    using Exception::Exception;
};

// Includes nest at most this deep; a file that includes itself ends there.
inline constexpr int MaxMacroIncludeDepth = 16;

// Prepares the lines in place. Raises EMacroFileError.
void PrepareMacro(MacroEngine& Engine, QStringList& Lines);
// One condition of "{if:...}": alreadyrunning, fileexists[,File],
// doctableexists,Table, messagedlg,Text, Left=Right, Left like Mask, true,
// false; "not " in front negates. Raises EMacroFileError for any other.
bool EvaluateMacroCondition(MacroEngine& Engine, const QString& Condition);
// Runs a macro file line by line and returns the lines' results joined,
// stopping after the line that set MacroExit. With PreparedLines the prepared
// lines are handed back too. Raises EMacroFileError.
QString ExecuteMacroFile(MacroEngine& Engine, const QString& FileName,
                         QStringList* PreparedLines = nullptr);

// The same on the program's engine.
void PrepareMacro(QStringList& Lines);
bool EvaluateMacroCondition(const QString& Condition);
QString ExecuteMacroFile(const QString& FileName);

// Whether the text matches the mask of a " like " condition: "*" any run of
// characters ("/" and "\" too), "?" one character, "[a-z]" one of a set, "[!..]"
// one not in it; letter case does not count.
bool MatchesLikeMask(const QString& Text, const QString& Mask);

// Registers {includemacrofile}, {executemacrofile} and {exit}.
void RegisterMacroFileCommands(MacroEngine& Engine);
