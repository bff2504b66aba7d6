#pragma once

#include "foundation/web/RtfTokens.h"

#include <QByteArrayView>
#include <QString>

class QBuffer;

// Plain text of RTF documents (the stored rich text of documents, ".rtf" files)
// for the preview and the full-text index. The reader takes untrusted input:
// it runs in time proportional to the input, nests at most MaxRtfGroupDepth
// groups deep (deeper groups are read over and their text dropped) and never
// reads outside the data.
//
// What becomes text: the characters of the body; "\'hh" in the code page of
// the current font's character set, else of "\ansicpg" ("\ansi", "\mac",
// "\pc", "\pca"); "\uN" with the "\ucN" fallback characters after it skipped;
// "\par", "\line", "\sect", "\page" and "\row" as CR LF; "\tab" and "\cell" as
// a tab; the usual symbol words (dashes, quotes, bullet, spaces). Dropped: the
// groups of tables and properties (font, colour and style tables, document
// information, pictures, objects' data, headers and footers, list texts, field
// instructions, bookmarks and others) and every group marked with "\*".

// The plain text of RTF data. Data that does not begin with "{\rtf" is text
// already and comes back decoded (UTF-8 when valid, else Windows-1252).
QString rtfToPlainText(QByteArrayView rtf);

// Replaces the RTF content of a memory stream by its plain text in UTF-8 and
// positions the stream at its start.
void RtfToText(QBuffer& stream);
