/*
 * Changes the state of the X server for a test: properties of the root window, key repeat and the
 * input focus. Each function opens its own short connection to the default display, makes one
 * change and syncs, so the server has processed the request before the function returns. Without a
 * display, setRootWindowList() returns false and the others do nothing.
 */
#include "X11TestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace x11test {

namespace {

// A connection for one change, flushed when it closes.
class Connection {
public:
    Connection()
        : m_display(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* display() const { return m_display; }

private:
    Display* m_display;
};

} // namespace

bool setRootWindowList(const char* property, const QList<quint64>& windows) {
    const Connection connection;
    Display* display = connection.display();
    if (!display)
        return false;
    // With format 32 Xlib reads an array of long, which has 64 bits on 64-bit Linux. A buffer of
    // 32-bit ids would be read wrongly there.
    std::vector<unsigned long> values(windows.begin(), windows.end());
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False),
                    XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    XSync(display, False);
    return true;
}

void removeRootProperty(const char* property) {
    const Connection connection;
    if (Display* display = connection.display()) {
        XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False));
        XSync(display, False);
    }
}

void setKeyRepeat(bool on) {
    const Connection connection;
    if (Display* display = connection.display()) {
        if (on)
            XAutoRepeatOn(display);
        else
            XAutoRepeatOff(display);
        XSync(display, False);
    }
}

void clearFocus() {
    const Connection connection;
    if (Display* display = connection.display()) {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
}

} // namespace x11test
