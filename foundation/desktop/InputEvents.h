#pragma once

#include "platform/x11/X11Session.h"

#include <QChar>
#include <QPoint>
#include <QString>

// Keys and mouse clicks for other programs, on X11 (see X11Session.h). On a
// Wayland session or without a display they all answer false.

// Virtual key codes that callers send, as the other platform numbers them.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;

// The X11 keysym of a virtual key: letters give the unshifted letter, digits the
// digit, and the keys above, the number pad and F1 to F24 their keys; 0 for a
// code without a key.
quint32 keysymOfVirtualKey(int virtualKey);

// Posts a press and release of the virtual key to window, or, when window is 0,
// to the window of the program exeName (FindWindowByExeName). True when there was
// a window.
bool SendKeyToProgram(WindowHandle window, const QString& exeName, int virtualKey);

// Posts the characters of text the same way (characters that the keyboard
// layout cannot type are left out). True when there was a window.
bool SendTextToProgram(WindowHandle window, const QString& exeName, const QString& text);

// System input: the key that types character goes down (and stays down).
bool SendKeyDownEvent(QChar character);

// System input: character typed with the modifiers it needs.
bool SendCharKeyPress(QChar character);

// Button 'L', 'M' or 'R' (any case) posts a click to window at the position
// within it; 'D' posts a left double-click; other letters do nothing. At the
// position (-1, -1) 'L', 'M' and 'R' are a system click where the pointer is.
bool SendMouseClick(WindowHandle window, QChar button, QPoint position);
