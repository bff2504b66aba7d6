#pragma once

#include <QList>

// What the X11 tests do to their private display that xdotool cannot: stand in
// for a window manager's root properties, and switch key repeat off so that a
// key left down types one character.
namespace x11test {

// Sets a list of windows (_NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING) on the root window.
bool setRootWindowList(const char* property, const QList<quint64>& windows);
void removeRootProperty(const char* property);
void setKeyRepeat(bool on);
// No window has the focus; keys go where the pointer is.
void clearFocus();

} // namespace x11test
