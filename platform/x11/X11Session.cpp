/*
 * Finds the windows of other programs over one Xlib connection and gives them keys, text and
 * clicks, as events addressed to a window or as XTest input. Xlib reports errors late and to one
 * handler for the whole process, so countError counts them and finish() waits for the server and
 * compares the count with the mark of the last check. Key input runs from character to keysym,
 * through strokeOf to a keycode and modifier mask, and on to postKeyStroke or XTest. A session
 * that did not open keeps m_display null, which the public calls test before they touch the
 * display.
 */
#include "platform/x11/X11Session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <optional>

// Xlib's macros clash with Qt's names; only this file sees them.

namespace {

// Errors of the display (a window that went away between two requests) are
// counted for the session's connection and make its call fail. The handler
// that was installed before (Qt's, on its own connection) gets the others.
int g_errorCount = 0;
Display* g_sessionDisplay = nullptr;
XErrorHandler g_previousHandler = nullptr;

// Xlib calls this from within whichever Xlib call reads the error, so it must send no request on
// that display. Returning, where Xlib's default handler would exit, is what keeps the program
// alive.
int countError(Display* display, XErrorEvent* event) {
    if (display == g_sessionDisplay) {
        ++g_errorCount;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// The error count seen so far: a call succeeds when it did not grow.
int g_errorMark = 0;

constexpr long iconicState = 3; // WM_STATE of a minimised window (ICCCM)

} // namespace

X11Session::X11Session() {
    if (!sessionIsX11() || g_sessionDisplay)
        return;
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    g_sessionDisplay = m_display;
    g_previousHandler = XSetErrorHandler(countError);
    // The counter is not reset between sessions; without this line, errors of an earlier session
    // would fail the first call of this one.
    g_errorMark = g_errorCount;
}

X11Session::~X11Session() {
    if (!m_display)
        return;
    // Brings in the errors of requests still under way while countError is installed. One line
    // later they would reach the previous handler, and Xlib's default one ends the program.
    XSync(m_display, False);
    XSetErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
    g_sessionDisplay = nullptr;
    XCloseDisplay(m_display);
}

bool X11Session::sessionIsX11() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // XWayland sets DISPLAY on a Wayland desktop too, so DISPLAY alone does not settle it. An
    // unset XDG_SESSION_TYPE reads as empty and passes; WAYLAND_DISPLAY then decides.
    return qgetenv("XDG_SESSION_TYPE") != "wayland" &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// XSync returns once the server has handled the queued requests, so their errors are counted by
// then; without it a failed XSendEvent would surface in a later call. Moving the mark reports an
// error once: with count 5 and mark 3 this gives false and sets the mark to 5. Needs an open
// display.
bool X11Session::finish() {
    XSync(m_display, False);
    const bool ok = g_errorCount == g_errorMark;
    g_errorMark = g_errorCount;
    return ok;
}

unsigned long X11Session::atom(const char* name) {
    return XInternAtom(m_display, name, False);
}

// A property holding a list of 32-bit values (windows, atoms, cardinals);
// empty when the window has no such property.
QList<unsigned long> X11Session::windowListProperty(WindowHandle window, const char* property) {
    QList<unsigned long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units and large enough to fetch the property in one read, so
    // bytesAfter is not looked at. A missing property is no error: it gives Success with format 0.
    if (XGetWindowProperty(m_display, Window(window), atom(property), 0, LONG_MAX / 4, False,
                           AnyPropertyType, &type, &format, &count, &bytesAfter, &data) != Success)
        return values;
    if (data && format == 32) {
        // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux; reading them as
        // 32-bit integers would split each value in two.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values = QList<unsigned long>(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

QList<WindowHandle> X11Session::topLevelWindows() {
    if (!m_display)
        return {};
    const Window root = DefaultRootWindow(m_display);
    QList<unsigned long> stacking = windowListProperty(root, "_NET_CLIENT_LIST_STACKING");
    if (!stacking.isEmpty()) {
        std::reverse(stacking.begin(), stacking.end());
        return {stacking.begin(), stacking.end()};
    }
    const QList<unsigned long> clients = windowListProperty(root, "_NET_CLIENT_LIST");
    if (!clients.isEmpty())
        return {clients.begin(), clients.end()};
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    QList<WindowHandle> windows;
    if (XQueryTree(m_display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = count; i-- > 0;) // the tree lists the bottom window first
            windows.append(children[i]);
    }
    if (children)
        XFree(children);
    finish();
    return windows;
}

qint64 X11Session::processId(WindowHandle window) {
    if (!m_display)
        return -1;
    const QList<unsigned long> pid = windowListProperty(window, "_NET_WM_PID");
    return pid.isEmpty() ? -1 : qint64(pid.first());
}

QString X11Session::title(WindowHandle window) {
    if (!m_display)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    QString text;
    // Asking for UTF8_STRING leaves a property of another type unread, and such a window falls
    // through to WM_NAME below. With format 8, count is the length in bytes.
    if (XGetWindowProperty(m_display, Window(window), atom("_NET_WM_NAME"), 0, LONG_MAX / 4, False,
                           atom("UTF8_STRING"), &type, &format, &count, &bytesAfter,
                           &data) == Success &&
        data && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    if (!text.isEmpty())
        return text;
    XTextProperty property{};
    if (XGetWMName(m_display, Window(window), &property) && property.value) {
        char** list = nullptr;
        int items = 0;
        // Converts WM_NAME from its own encoding to UTF-8. A positive result is the number of
        // characters that could not be converted and still comes with a list; errors are negative.
        if (Xutf8TextPropertyToTextList(m_display, &property, &list, &items) >= Success && list) {
            if (items > 0)
                text = QString::fromUtf8(list[0]);
            XFreeStringList(list);
        }
        XFree(property.value);
    }
    // The result is not needed; the call moves the mark on, so that an error met here does not
    // fail the next call.
    finish();
    return text;
}

bool X11Session::isMinimized(WindowHandle window) {
    if (!m_display)
        return false;
    const QList<unsigned long> state = windowListProperty(window, "WM_STATE");
    if (!state.isEmpty() && long(state.first()) == iconicState)
        return true;
    return windowListProperty(window, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_HIDDEN"));
}

bool X11Session::isVisible(WindowHandle window) {
    if (!m_display)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, Window(window), &attributes)) {
        finish();
        return false;
    }
    // A minimised window is usually unmapped, so map_state alone would miss it. A mapped window
    // below an unmapped parent (IsUnviewable) counts as visible.
    return attributes.map_state != IsUnmapped || isMinimized(window);
}

bool X11Session::activate(WindowHandle window) {
    if (!m_display || !window)
        return false;
    const Window root = DefaultRootWindow(m_display);
    if (isMinimized(window))
        XMapRaised(m_display, Window(window)); // mapping an iconic window restores it (ICCCM)
    const unsigned long activeWindow = atom("_NET_ACTIVE_WINDOW");
    // The window manager publishes here what it handles. When the property is missing the list is
    // empty, and the direct branch is taken.
    if (windowListProperty(root, "_NET_SUPPORTED").contains(activeWindow)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // asked for by the user, as a task bar would
        event.xclient.data.l[1] = long(serverTime());
        XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XRaiseWindow(m_display, Window(window));
        XSetInputFocus(m_display, Window(window), RevertToParent, CurrentTime);
    }
    return finish();
}

// The server's time now, read from the property change of a window of our own;
// double-clicks and the window manager's focus rules go by it.
unsigned long X11Session::serverTime() {
    const Window root = DefaultRootWindow(m_display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // InputOnly and never mapped, so nothing shows on the screen. The event mask is set at
    // creation because the property change below must already find it in place.
    const Window stamp = XCreateWindow(m_display, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                       CopyFromParent, CWEventMask, &attributes);
    // Appending zero bytes leaves the content as it is, yet the server still sends a
    // PropertyNotify with its time.
    XChangeProperty(m_display, stamp, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event{};
    XWindowEvent(m_display, stamp, PropertyChangeMask, &event);
    XDestroyWindow(m_display, stamp);
    return event.xproperty.time;
}

// Works on one UTF-16 unit: 'A' gives 0x41, U+00E9 gives 0xE9 and U+0142 gives 0x01000142. Other
// control codes, such as 0x7F, give NoSymbol, which strokeOf turns down.
quint32 X11Session::keysymOfCharacter(QChar character) {
    const char16_t code = character.unicode();
    switch (code) {
    case '\r':
    case '\n':
        return XK_Return;
    case '\t':
        return XK_Tab;
    case '\b':
        return XK_BackSpace;
    case 0x1B:
        return XK_Escape;
    // The euro sign has a keysym of its own, 0x20AC. The general rule at the end would give
    // 0x010020AC, a different keysym that the layout's key need not carry.
    case 0x20AC:
        return XK_EuroSign;
    default:
        break;
    }
    if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF))
        return code;
    if (code < 0x100)
        return NoSymbol;
    return 0x01000000u | code;
}

namespace {

// The modifier mask of the modifier that holds one of the keys of keysyms;
// fallback when none does.
unsigned modifierMaskOf(Display* display, std::initializer_list<KeySym> keysyms,
                        unsigned fallback) {
    // The map has 8 rows of max_keypermod keycodes, in the order Shift, Lock, Control, Mod1 to
    // Mod5. A key found in row 4 gives 1 << 4 = 16, Mod2Mask; row 7 gives 128, Mod5Mask. The first
    // matching row wins.
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = fallback;
    bool found = false;
    for (int modifier = 0; map && modifier < 8 && !found; ++modifier) {
        for (int i = 0; i < map->max_keypermod && !found; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            for (const KeySym keysym : keysyms) {
                // Unused places hold keycode 0, and XKeysymToKeycode returns 0 for a keysym
                // without a key; without the test of code the two would match.
                if (code && code == XKeysymToKeycode(display, keysym)) {
                    mask = 1u << modifier;
                    found = true;
                }
            }
        }
    }
    if (map)
        XFreeModifiermap(map);
    return mask;
}

// The third level (AltGr): the modifier of ISO_Level3_Shift or Mode_switch.
unsigned levelThreeMask(Display* display) {
    return modifierMaskOf(display, {XK_ISO_Level3_Shift, XK_Mode_switch}, Mod5Mask);
}

unsigned numLockMask(Display* display) {
    return modifierMaskOf(display, {XK_Num_Lock}, Mod2Mask);
}

} // namespace

// Finds the key that carries keysym, then tries modifier states on it until one yields exactly
// that keysym. On a US layout 'a' and 'A' share a key: for 'A', state 0 produces 'a' and is passed
// over, then ShiftMask matches and stroke gets state 1. The plain key is tried first, so no
// needless modifier is sent. On failure stroke keeps its old content.
bool X11Session::strokeOf(quint32 keysym, KeyStroke& stroke) {
    if (!m_display || keysym == NoSymbol)
        return false;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (!keycode)
        return false;
    // Num Lock comes last: system input cannot hold it down, only posted keys
    // (the digits of the number pad) carry it.
    const unsigned level3 = levelThreeMask(m_display);
    const unsigned numLock = numLockMask(m_display);
    for (const unsigned state :
         {0u, unsigned(ShiftMask), level3, ShiftMask | level3, numLock, numLock | ShiftMask}) {
        KeySym produced = NoSymbol;
        unsigned consumed = 0;
        if (XkbLookupKeySym(m_display, keycode, state, &consumed, &produced) &&
            produced == keysym) {
            stroke = {keycode, state};
            return true;
        }
    }
    return false;
}

// The callers have checked the display and the window. The result is true even if the server
// objects; that shows in the caller's finish().
bool X11Session::postKeyStroke(WindowHandle window, const KeyStroke& stroke) {
    XKeyEvent event{};
    event.display = m_display;
    event.window = Window(window);
    event.root = DefaultRootWindow(m_display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.state = stroke.state;
    event.keycode = stroke.keycode;
    event.same_screen = True;
    event.type = KeyPress;
    // True passes the event on to an ancestor when no program listens for key presses on the
    // window itself. The receiver can tell that the event is synthetic and may ignore it, so
    // success means sent, not typed.
    XSendEvent(m_display, Window(window), True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(m_display, Window(window), True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    return true;
}

bool X11Session::postKey(WindowHandle window, quint32 keysym) {
    KeyStroke stroke;
    if (!window || !strokeOf(keysym, stroke))
        return false;
    postKeyStroke(window, stroke);
    return finish();
}

bool X11Session::postText(WindowHandle window, const QString& text) {
    if (!m_display || !window)
        return false;
    bool sent = false;
    for (const QChar character : text) {
        KeyStroke stroke;
        if (strokeOf(keysymOfCharacter(character), stroke))
            sent = postKeyStroke(window, stroke);
    }
    // finish() stands first so that it runs, and moves the mark, even when nothing was sent.
    return finish() && sent;
}

// XTest takes no modifier mask, so the modifiers are pressed as keys of their own. Shift and the
// third level are handled; a Num Lock bit in state is passed over.
bool X11Session::fakeModifiers(unsigned state, bool down) {
    const unsigned level3 = levelThreeMask(m_display);
    if (state & ShiftMask)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XK_Shift_L), down, CurrentTime);
    if (state & level3) {
        KeyCode code = XKeysymToKeycode(m_display, XK_ISO_Level3_Shift);
        if (!code)
            code = XKeysymToKeycode(m_display, XK_Mode_switch);
        XTestFakeKeyEvent(m_display, code, down, CurrentTime);
    }
    return true;
}

namespace {
bool haveXTest(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return display && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}
} // namespace

// The key stays held until fakeKeyUp gets the same character. stroke.state is not used, so 'A'
// presses the key of 'a'.
bool X11Session::fakeKeyDown(QChar character) {
    KeyStroke stroke;
    if (!haveXTest(m_display) || !strokeOf(keysymOfCharacter(character), stroke))
        return false;
    XTestFakeKeyEvent(m_display, stroke.keycode, True, CurrentTime);
    return finish();
}

bool X11Session::fakeKeyUp(QChar character) {
    KeyStroke stroke;
    if (!haveXTest(m_display) || !strokeOf(keysymOfCharacter(character), stroke))
        return false;
    XTestFakeKeyEvent(m_display, stroke.keycode, False, CurrentTime);
    return finish();
}

bool X11Session::fakeKeyPress(QChar character) {
    KeyStroke stroke;
    if (!haveXTest(m_display) || !strokeOf(keysymOfCharacter(character), stroke))
        return false;
    // The server plays these events in the order sent. The modifiers have to be down before the
    // key and up after it, or the key gives its plain character.
    fakeModifiers(stroke.state, true);
    XTestFakeKeyEvent(m_display, stroke.keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, stroke.keycode, False, CurrentTime);
    fakeModifiers(stroke.state, false);
    return finish();
}

bool X11Session::postClick(WindowHandle window, MouseButton button, int x, int y,
                           bool doubleClick) {
    if (!m_display || !window)
        return false;
    const Window root = DefaultRootWindow(m_display);
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    // The event carries the point both in window and in root coordinates. A window that has gone
    // already fails here, before a click is sent.
    if (!XTranslateCoordinates(m_display, Window(window), root, x, y, &rootX, &rootY, &child)) {
        finish();
        return false;
    }
    XButtonEvent event{};
    event.display = m_display;
    event.window = Window(window);
    event.root = root;
    event.subwindow = None;
    event.time = serverTime();
    event.x = x;
    event.y = y;
    event.x_root = rootX;
    event.y_root = rootY;
    event.button = unsigned(button);
    event.same_screen = True;
    // Button1Mask is 256, so Right (3) gives 256 << 2 = 1024, Button3Mask.
    const unsigned buttonMask = Button1Mask << (unsigned(button) - 1);
    for (int click = doubleClick ? 2 : 1; click > 0; --click) {
        event.type = ButtonPress;
        // state tells which buttons were down just before the event: none at the press, the
        // clicked one at the release.
        event.state = 0;
        XSendEvent(m_display, Window(window), True, ButtonPressMask,
                   reinterpret_cast<XEvent*>(&event));
        event.type = ButtonRelease;
        event.state = buttonMask;
        XSendEvent(m_display, Window(window), True, ButtonReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
        // Puts the second click 1 ms after the first: a later time, but well within a usual
        // double-click interval.
        ++event.time;
    }
    return finish();
}

bool X11Session::fakeClick(MouseButton button) {
    if (!haveXTest(m_display))
        return false;
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    return finish();
}
