#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QTextDocument;

// Rich text of the internal documents into and out of a QTextDocument, on the
// tokenizer and code pages of the RTF text reader (docs/web-and-rtf.md, "RTF
// documents"). Kept: fonts and sizes, bold, italic, underline, text colours,
// alignment (left, right, centred, justified), first-line, left and right
// indents and tab stops (in points on the document's side), bullets, line
// breaks, "\uN" and the code pages of "\ansicpg" and of the fonts' character
// sets. Everything else is read over as the text reader reads it over
// (pictures and objects included).
//
// Stored and dropped RTF is untrusted: reading takes time proportional to
// the data, nests at most MaxRtfGroupDepth groups, keeps at most 4096 fonts
// and colours and 64 tab stops a paragraph, and clamps sizes and indents.

// Replaces the document's content. Data that does not begin with "{\rtf" is
// text and comes in as such (UTF-8 when valid, else Windows-1252).
void readRtfIntoDocument(QByteArrayView rtf, QTextDocument& document);

// The document as RTF: Windows-1252 with "\uN" beyond it, one font and colour
// table, a paragraph group for each block.
QByteArray rtfOfDocument(const QTextDocument& document);
