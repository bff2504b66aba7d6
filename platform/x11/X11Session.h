#pragma once

#include <QList>
#include <QString>

struct _XDisplay;

// A window of another program: its X11 window id; 0 is none.
using WindowHandle = quint64;

// Mouse buttons of X11.
enum class MouseButton { Left = 1, Middle = 2, Right = 3 };

// A connection to the session's X11 display, to find other programs' windows and
// give them input. On a Wayland session (whose native windows X11 cannot see) or
// without DISPLAY it does not open, and every call reports failure. Errors of
// the display (a window that has just gone) make the call fail; they never end
// the program. One session is open at a time (the main thread's): a second one
// made while the first is open does not open.
//
// Input comes in two kinds: posted to one window (a synthetic event that only
// that window's program receives, whatever has the focus), or system input
// through XTest, which goes where a real key or button would go.
class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // The session is an X11 one: DISPLAY is set and it is not a Wayland session.
    static bool sessionIsX11();

    // The top-level windows, topmost first: the window manager's client list
    // (_NET_CLIENT_LIST_STACKING, else _NET_CLIENT_LIST); without a window
    // manager the children of the root window.
    QList<WindowHandle> topLevelWindows();
    // The id of the process that owns the window (_NET_WM_PID); -1 when unknown.
    qint64 processId(WindowHandle window);
    // _NET_WM_NAME, else WM_NAME; empty when the window has none.
    QString title(WindowHandle window);
    // Shown: mapped, or minimised by the window manager.
    bool isVisible(WindowHandle window);
    bool isMinimized(WindowHandle window);
    // Restores a minimised window, raises it and gives it the focus: through the
    // window manager when there is one (_NET_ACTIVE_WINDOW), else directly.
    bool activate(WindowHandle window);

    // Posts a key press and release of keysym to the window, with the modifiers
    // that the keyboard layout needs for it.
    bool postKey(WindowHandle window, quint32 keysym);
    // Posts the characters of text; characters that the keyboard layout cannot
    // type are left out. False when none could be sent.
    bool postText(WindowHandle window, const QString& text);
    // System input of the key that types character (without modifiers).
    bool fakeKeyDown(QChar character);
    bool fakeKeyUp(QChar character);
    // System input of character with the modifiers it needs: modifiers down, key
    // down and up, modifiers up.
    bool fakeKeyPress(QChar character);
    // Posts a click (press and release) at x, y within the window; with
    // doubleClick two clicks, as a double-click.
    bool postClick(WindowHandle window, MouseButton button, int x, int y, bool doubleClick);
    // A system click at the pointer's current position.
    bool fakeClick(MouseButton button);

    // The keysym of a character: Latin-1 as itself, other characters as Unicode
    // keysyms, control characters as their keys (Return, Tab, BackSpace, Escape).
    static quint32 keysymOfCharacter(QChar character);

private:
    struct KeyStroke {
        unsigned keycode = 0;
        unsigned state = 0; // the modifier mask that gives the keysym
    };
    bool strokeOf(quint32 keysym, KeyStroke& stroke);
    bool postKeyStroke(WindowHandle window, const KeyStroke& stroke);
    bool fakeModifiers(unsigned state, bool down);
    unsigned long atom(const char* name);
    QList<unsigned long> windowListProperty(WindowHandle window, const char* property);
    unsigned long serverTime();
    bool finish(); // flushes and tells whether the display reported an error

    _XDisplay* m_display = nullptr;
};
