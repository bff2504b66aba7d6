#pragma once

#include <QString>
#include <QStringList>

// Extensions taken from dialog filters and lists of extensions or masks.

// The extension of the filterIndex-th entry (from 1) of a file-dialog filter of
// description and mask pairs separated by "|": the mask without its first two
// characters ("*."), cut before its first ";" ("*.doc;*.dot" -> "doc", "*.*"
// -> "*"). Empty for an index without an entry.
QString ExtFromDialogFilter(const QString& filter, int filterIndex);

// A filter of description and mask pairs separated by "|" ("Text (*.txt)|*.txt|
// Alle Dateien (*.*)|*.*") in the file pickers' form ("Text (*.txt);;Alle
// Dateien (*)"): the description without its own parenthesised masks, then the
// masks. "*.*" becomes "*", which here matches files without an extension too.
// The pickers compare masks without letter case. A trailing description
// without masks is dropped.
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
