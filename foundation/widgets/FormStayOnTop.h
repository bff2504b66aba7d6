#pragma once

class QWidget;

// Puts form above all other windows (onTop) or back among them, without moving,
// sizing, showing or activating it. Without a form: the program's main window
// (its first top-level QMainWindow, else the active window). The window manager
// keeps the order; on X11 it is told through _NET_WM_STATE_ABOVE.
void SetFormStayOnTop(QWidget* form, bool onTop);
