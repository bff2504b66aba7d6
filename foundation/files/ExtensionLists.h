#pragma once

#include <QString>
#include <QStringList>

// Extensions taken from dialog filters and lists of extensions or masks.

// The extension of the filterIndex-th entry (from 1) of a file-dialog filter of
// description and mask pairs separated by "|": the mask without its first two
// characters ("*."), cut before its first ";" ("*.doc;*.dot" -> "doc", "*.*"
// -> "*"). Empty for an index without an entry.
QString ExtFromDialogFilter(const QString& filter, int filterIndex);

// A file-dialog filter of "description|mask" pairs in the file pickers' form:
// "description (masks)" joined by ";;", masks separated by blanks; "*.*"
// becomes "*", since here it would hide every name without a dot.
QString QtDialogFilter(const QString& filter);

// The smallest position (from 1) in text of any of the characters; 0 when
// none occurs.
int PosOfAnyChar(const QString& characters, const QString& text);

// The parts of text between occurrences of any of the characters; the part
// after the last separator is always there, even when empty.
QStringList SplitAtAnyChar(const QString& text, const QString& characters);

// A list of extensions or masks ("*.DOC; pdf,txt") as the word-list form of the
// full-text index's file types: lower case, in reverse order, each part
// followed by "." after a leading "." (".txt.pdf.doc.").
QString ExtListToDotList(const QString& text);
