#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

// Fills a popup menu from a text file of entries "caption | value", one a
// line, read as UTF-8 or Windows-1252 (decodeLegacyText). The menu keeps its
// first FirstKeptItems items; the others are removed (and deleted when the
// menu owns them). Empty lines, lines of blanks and lines beginning with ";"
// are skipped. Every other line becomes an item: its caption the text before
// the first " | ", its status tip (the hint) the text after it; a line without
// " | " is caption and hint at once. With NumberedShortcuts the first nine
// items get Ctrl+1 to Ctrl+9. OnClick runs with the item when it is chosen.
// Answers false when the file is missing, unreadable or empty: the menu then
// holds just the kept items.
bool LoadPopupMenuFromFile(QMenu& Menu, int FirstKeptItems, const QString& FileName,
                           const std::function<void(QAction&)>& OnClick, bool NumberedShortcuts);
