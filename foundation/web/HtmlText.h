#pragma once

#include <QString>

// Plain text of HTML pages for the preview and the full-text index. Both
// routines take time in proportion to the length of the text.

// Removes an element, letter case ignored: from the first "<tag" (alone or with
// attributes, so "<header" is not "<head") to the end of the next "</tag>"
// after it, or to the end of the text when none follows; then, as long as the
// text holds the exact opening "<tag>" (without attributes), removes from there
// to the end of the next "</tag>" in the same way.
QString RemoveHtmlElement(const QString& html, const QString& tag);

// Without entityMode: removes the script and head elements, replaces every tag
// by one blank (a ">" outside a tag stays) and drops the lines that are empty
// or hold only blanks; the lines are joined with CR LF. With entityMode: the
// head stays, every tag becomes one blank, and "&auml;", "&ouml;", "&uuml;",
// "&szlig;" and "&nbsp;" (any letter case) become "ae", "oe", "ue", "ss" and a
// blank; no other entity is touched and the lines stay as they are.
QString HtmlToText(const QString& html, bool entityMode);
