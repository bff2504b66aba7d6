/*
 * Turns virtual keys, characters and button letters into calls on an X11Session that each request
 * opens for itself. Keys and text for a program go through sendToProgram, which settles the target
 * window and runs the caller's send step only when window and session are both there. Single
 * characters and clicks use their session directly and hand back its answer.
 */
#include "foundation/desktop/InputEvents.h"

#include "foundation/desktop/ProgramWindows.h"

#include <functional>

namespace {

// The keysyms of the named keys (X11's keysymdef.h values).
quint32 keysymOfNamedKey(int virtualKey) {
    switch (virtualKey) {
    case VK_BACK:
        return 0xFF08;
    case VK_TAB:
        return 0xFF09;
    case VK_RETURN:
        return 0xFF0D;
    case VK_SHIFT:
        return 0xFFE1;
    case VK_CONTROL:
        return 0xFFE3;
    case VK_MENU:
        return 0xFFE9;
    case VK_ESCAPE:
        return 0xFF1B;
    case VK_SPACE:
        return 0x20;
    case VK_PRIOR:
        return 0xFF55;
    case VK_NEXT:
        return 0xFF56;
    case VK_END:
        return 0xFF57;
    case VK_HOME:
        return 0xFF50;
    case VK_LEFT:
        return 0xFF51;
    case VK_UP:
        return 0xFF52;
    case VK_RIGHT:
        return 0xFF53;
    case VK_DOWN:
        return 0xFF54;
    case VK_INSERT:
        return 0xFF63;
    case VK_DELETE:
        return 0xFFFF;
    default:
        return 0;
    }
}

constexpr int vkNumpad0 = 0x60;
constexpr int vkMultiply = 0x6A;
constexpr int vkDivide = 0x6F;
constexpr int vkF24 = 0x87;

bool sendToProgram(WindowHandle window, const QString& exeName,
                   const std::function<void(X11Session&, WindowHandle)>& send) {
    // The program name counts only when no window is given.
    if (!window)
        window = FindWindowByExeName(exeName);
    X11Session session;
    if (!window || !session.isOpen())
        return false;
    // send returns nothing, so true means that there was a window and an open session; a virtual
    // key without a keysym is still posted, as 0, and gives true.
    send(session, window);
    return true;
}

} // namespace

quint32 keysymOfVirtualKey(int virtualKey) {
    if ((virtualKey >= '0' && virtualKey <= '9'))
        return quint32(virtualKey);
    // The keysym of a letter is its lower-case code: 'A' (0x41) becomes 'a' (0x61).
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return quint32(virtualKey - 'A' + 'a');
    if (virtualKey >= vkNumpad0 && virtualKey <= vkNumpad0 + 9)
        return 0xFFB0 + quint32(virtualKey - vkNumpad0); // KP_0 ... KP_9
    if (virtualKey >= vkMultiply && virtualKey <= vkDivide)
        return 0xFFAA + quint32(virtualKey - vkMultiply); // KP_Multiply ... KP_Divide
    // The offset from the first key carries over, here as in the two ranges above: 0x7B is 11 past
    // VK_F1 and gives 0xFFC9, F12.
    if (virtualKey >= VK_F1 && virtualKey <= vkF24)
        return 0xFFBE + quint32(virtualKey - VK_F1); // F1 ... F24
    return keysymOfNamedKey(virtualKey);
}

bool SendKeyToProgram(WindowHandle window, const QString& exeName, int virtualKey) {
    return sendToProgram(window, exeName, [&](X11Session& session, WindowHandle target) {
        session.postKey(target, keysymOfVirtualKey(virtualKey));
    });
}

bool SendTextToProgram(WindowHandle window, const QString& exeName, const QString& text) {
    return sendToProgram(window, exeName, [&](X11Session& session, WindowHandle target) {
        session.postText(target, text);
    });
}

bool SendKeyDownEvent(QChar character) {
    X11Session session;
    return session.fakeKeyDown(character);
}

bool SendCharKeyPress(QChar character) {
    X11Session session;
    return session.fakeKeyPress(character);
}

bool SendMouseClick(WindowHandle window, QChar button, QPoint position) {
    const QChar letter = button.toUpper();
    MouseButton mouseButton = MouseButton::Left;
    if (letter == 'M')
        mouseButton = MouseButton::Middle;
    else if (letter == 'R')
        mouseButton = MouseButton::Right;
    else if (letter != 'L' && letter != 'D')
        return false;
    X11Session session;
    // A double-click never becomes a system click: 'D' is posted to window even at (-1, -1).
    if (letter != 'D' && position == QPoint(-1, -1))
        return session.fakeClick(mouseButton);
    return session.postClick(window, mouseButton, position.x(), position.y(), letter == 'D');
}
