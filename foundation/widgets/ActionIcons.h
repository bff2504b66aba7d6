#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

// The pictures of the program's actions and tool buttons (the main window,
// the preview window, the to-do list, the text window, the system
// information): a standard freedesktop icon name, looked up in the desktop's icon
// theme, with the program's own copy as the fallback when the theme lacks it.
// See docs/main-window.md, "Pictures of actions and buttons"; the
// fallback files and their licence in images/actions/README.md.
struct ActionIconEntry {
    const char* objectName; // the action's or button's objectName
    const char* iconName;   // freedesktop name; the fallback file is named after it
    const char* caption;    // for a button that has no text of its own; may be empty
};

const QList<ActionIconEntry>& ActionIconTable();

// The picture for an action or button name: the theme's, else the program's
// copy; a null icon for a name the table does not hold.
QIcon ActionIcon(const QString& ObjectName);
// The program's own copy of a freedesktop-named picture (null when none).
QIcon FallbackActionIcon(const QString& IconName);

// Gives every action and tool button under Root that the table names and
// that has no picture yet its picture, and a button without text its
// caption, so that it shows the caption where no picture loads. The size
// follows the bars' icon size (MenuLargeImages), as the pictures scale.
void ApplyActionIcons(QWidget& Root);
