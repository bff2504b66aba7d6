/*
 * Drives the window search, activation and input routines against four real Qt windows of the test
 * process and asks the X server through xdotool whether the results are right. The windows are
 * made once in initTestCase and reused. init shows them all again, takes the focus away and
 * empties the recorded input, so each test starts from the same state and may hide or focus what
 * it likes. Input and focus changes arrive through the event loop, so their effects are polled
 * with the QTRY macros and not compared at once.
 */
#include "foundation/desktop/InputEvents.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/desktop/ProgramWindows.h"

#include "tests/support/TestProcess.h"
#include "X11TestDisplay.h"
#include "tests/support/WidgetTestMain.h"
#include "tests/support/XvfbServer.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window that records the mouse events it receives.
class MouseWindow : public QWidget {
public:
    // One mouse event, with its position both in the window and on the screen, so that posted and
    // system clicks can be checked alike.
    struct Click {
        QEvent::Type type;
        Qt::MouseButton button;
        QPoint position;
        QPoint globalPosition;
    };
    QList<Click> clicks;

protected:
    // Presses and double clicks are recorded but releases are not, so a single click gives one
    // entry and a double click two.
    void mousePressEvent(QMouseEvent* event) override { record(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { record(event); }

private:
    void record(QMouseEvent* event) {
        clicks.append({event->type(), event->button(), event->position().toPoint(),
                       event->globalPosition().toPoint()});
    }
};

QString xdotool(const QStringList& arguments) {
    return vxtest::runTool(u"xdotool"_s, arguments);
}

// Decimal, because xdotool prints window ids that way and the ids are compared as text.
QString idText(WindowHandle window) {
    return QString::number(window);
}

} // namespace

// Windows, keys and the mouse on a private X server, with xdotool as the
// oracle. The server has no window manager: windows are found as the root's
// children, unless a test puts a client list on the root as a manager would.
class TestProgramWindowsX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void testFindWindowByTitle_data();
    void testFindWindowByTitle();
    void testGetWindowTitleAgreesWithXdotool();
    void testFindProcessWindow();
    void testFindWindowByExeNameSkipsHiddenWindows();
    void testClientListOfWindowManagerIsUsed();
    void testActivateOrStartProgramFocusesWindow();
    void testActivateOrStartProgramStartsProgram();
    void testSendKeyToProgram_data();
    void testSendKeyToProgram();
    void testSendTextToProgram_data();
    void testSendTextToProgram();
    void testSendTextToProgramByExeName();
    void testSystemKeyInput();
    void testSendMouseClick_data();
    void testSendMouseClick();
    void testSystemMouseClickAtPointer();

private:
    // Shows a window with its title at a fixed place and waits until it is mapped.
    template <class Window> Window* showWindow(const QString& title, const QRect& geometry);
    // Leaves a test with no visible window of this process, so that it can show just those it
    // wants to be found.
    void hideAll();
    // The windows belong to the test process, so its own executable is the program to search for.
    static QString exeName() { return QCoreApplication::applicationFilePath(); }

    // Empty until initTestCase fills them. If it skips or fails, Qt Test runs neither init nor the
    // tests, so these are not used while null.
    std::unique_ptr<QWidget> m_invoice;
    std::unique_ptr<QWidget> m_editor;
    std::unique_ptr<QLineEdit> m_keys;
    std::unique_ptr<MouseWindow> m_mouse;
};

template <class Window>
Window* TestProgramWindowsX11::showWindow(const QString& title, const QRect& geometry) {
    // The caller takes ownership; initTestCase puts the result into a unique_ptr.
    auto* window = new Window;
    window->setWindowTitle(title);
    window->setGeometry(geometry);
    window->show();
    // Only warns, since a QVERIFY cannot be used in a function that returns a value. init waits
    // for the same windows again and fails there if one stays hidden.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window \"%s\" was not shown", qPrintable(title));
    return window;
}

void TestProgramWindowsX11::initTestCase() {
    // A missing Xvfb skips the tests, while a missing xdotool further down is a failure.
    if (!vxtest::XvfbServer::installed())
        QSKIP("Xvfb is not installed");
    const vxtest::XvfbServer* server = vxtest::XvfbServer::instance();
    QVERIFY2(server && server->isRunning(), qPrintable(server ? server->failure() : QString()));
    // On another Qt platform winId() would not be an X11 window id, and the routines under test
    // could not use it.
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QVERIFY2(vxtest::haveTool(u"xdotool"_s), "xdotool is the oracle of these tests");
    // testSystemKeyInput holds a key down for a while; with repeat on, it could type more than one
    // character.
    x11test::setKeyRepeat(false);
    // The four rectangles do not overlap. The mouse window covers x 400 to 699 and y 300 to 499,
    // so a click at a screen point inside it cannot land on another of these windows.
    m_invoice.reset(showWindow<QWidget>(u"Rechnung für März"_s, {20, 40, 200, 120}));
    m_editor.reset(showWindow<QWidget>(u"Editor"_s, {260, 40, 200, 120}));
    m_keys.reset(showWindow<QLineEdit>(u"Eingabe"_s, {20, 300, 300, 40}));
    m_mouse.reset(showWindow<MouseWindow>(u"Maus"_s, {400, 300, 300, 200}));
}

void TestProgramWindowsX11::init() {
    // The casts give the list one element type, which its deduction needs. Tests that call hideAll
    // leave windows hidden, so all are shown again here.
    for (QWidget* window : {m_invoice.get(), m_editor.get(), static_cast<QWidget*>(m_keys.get()),
                            static_cast<QWidget*>(m_mouse.get())}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Qt gives keys to its focus window, whichever window they were sent to;
    // without one they reach the window they were sent to.
    x11test::clearFocus();
    // Qt learns of the lost focus through an event, so this has to run the event loop until it has
    // arrived.
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    m_keys->clear();
    m_mouse->clicks.clear();
}

// Runs after a failed test too. A client list left on the root would limit the searches of the
// next test, and a launcher left in place would hold a reference to a local variable that is gone.
void TestProgramWindowsX11::cleanup() {
    x11test::removeRootProperty("_NET_CLIENT_LIST");
    x11test::removeRootProperty("_NET_CLIENT_LIST_STACKING");
    setProgramLauncher({});
}

void TestProgramWindowsX11::hideAll() {
    for (QWidget* window : {m_invoice.get(), m_editor.get(), static_cast<QWidget*>(m_keys.get()),
                            static_cast<QWidget*>(m_mouse.get())})
        window->hide();
    // The server has unmapped them once a round trip has passed.
    xdotool({u"getmouselocation"_s});
}

void TestProgramWindowsX11::testFindWindowByTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<QString>("found"); // the title of the window found; empty: none
    QTest::newRow("equal") << u"Editor"_s << false << u"Editor"_s;
    QTest::newRow("other case") << u"EDITOR"_s << false << u"Editor"_s;
    QTest::newRow("umlauts") << u"rechnung FÜR märz"_s << false << u"Rechnung für März"_s;
    QTest::newRow("part of a title") << u"Edit"_s << false << QString();
    QTest::newRow("list") << u".Rechner.Editor."_s << true << u"Editor"_s;
    QTest::newRow("list in other case") << u".rechner.editor."_s << true << u"Editor"_s;
    // Neither name has a dot on both sides, so the Editor window does not match.
    QTest::newRow("list entry without its dots") << u"Rechner.Editor"_s << true << QString();
    QTest::newRow("list read as one title") << u".Rechner.Editor."_s << false << QString();
}

void TestProgramWindowsX11::testFindWindowByTitle() {
    QFETCH(QString, title);
    QFETCH(bool, listMode);
    QFETCH(QString, found);
    // An empty expected title stands for no window, which the search reports as handle 0.
    const WindowHandle window = FindWindowByTitle(title, listMode);
    if (found.isEmpty()) {
        QCOMPARE(window, WindowHandle(0));
        return;
    }
    QVERIFY(window != 0);
    // The expected title is spelled as the window has it, not as it was searched for, so this
    // shows which window was found even where the case differs.
    QCOMPARE(xdotool({u"getwindowname"_s, idText(window)}), found);
}

void TestProgramWindowsX11::testGetWindowTitleAgreesWithXdotool() {
    for (QWidget* window : {m_invoice.get(), m_editor.get()}) {
        const WindowHandle id = window->winId();
        QCOMPARE(GetWindowTitle(id), xdotool({u"getwindowname"_s, idText(id)}));
        // The second comparison is with the title Qt was given, so a mistake shared by both
        // readers, such as one in the umlauts, would still be seen.
        QCOMPARE(GetWindowTitle(id), window->windowTitle());
    }
    QCOMPARE(GetWindowTitle(0), QString());
    QCOMPARE(GetWindowTitle(0x7fffff0), QString()); // no such window: no title, no crash
}

void TestProgramWindowsX11::testFindProcessWindow() {
    const qint64 pid = QCoreApplication::applicationPid();
    const WindowHandle window = FindProcessWindow(pid);
    QVERIFY(window != 0);
    // The process has several windows and any of them may be returned, so the owner is checked and
    // not the id.
    QCOMPARE(xdotool({u"getwindowpid"_s, idText(window)}), QString::number(pid));
    QCOMPARE(FindProcessWindow(-1), WindowHandle(0));

    QProcess windowless;
    // This process exists but opens no window, unlike the process id -1 above, which belongs to
    // nobody.
    windowless.start(u"sleep"_s, {u"30"_s});
    QVERIFY(windowless.waitForStarted());
    QCOMPARE(FindProcessWindow(windowless.processId()), WindowHandle(0));
    windowless.kill();
    windowless.waitForFinished();
}

void TestProgramWindowsX11::testFindWindowByExeNameSkipsHiddenWindows() {
    const QString name = programFileName(exeName());
    // A Windows path in capitals must still find the program, because only the file name counts
    // and case is ignored.
    WindowHandle window = FindWindowByExeName(u"C:\\Programme\\"_s + name.toUpper());
    QVERIFY(window != 0);
    QCOMPARE(xdotool({u"getwindowpid"_s, idText(window)}),
             QString::number(QCoreApplication::applicationPid()));
    QCOMPARE(FindWindowByExeName(u"/usr/bin/kein-solches-programm"_s), WindowHandle(0));

    hideAll();
    // The search by program wants a visible window, whereas the search by process id accepts
    // hidden ones as well.
    QCOMPARE(FindWindowByExeName(name), WindowHandle(0));
    QVERIFY(FindProcessWindow(QCoreApplication::applicationPid()) != 0); // hidden ones count here
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    // Only the editor is visible now, so the result is certain.
    QCOMPARE(FindWindowByExeName(name), WindowHandle(m_editor->winId()));
}

// A window manager's client list names the windows to search, topmost last in
// the stacking list.
void TestProgramWindowsX11::testClientListOfWindowManagerIsUsed() {
    const WindowHandle invoice = m_invoice->winId();
    const WindowHandle editor = m_editor->winId();
    // The invoice window is still visible but not listed, so it must not be found: the list
    // replaces the root's children.
    QVERIFY(x11test::setRootWindowList("_NET_CLIENT_LIST", {editor}));
    QCOMPARE(FindWindowByTitle(u"Rechnung für März"_s, false), WindowHandle(0));
    QCOMPARE(FindWindowByTitle(u"Editor"_s, false), editor);

    // The invoice is missing from _NET_CLIENT_LIST, which is still set, so finding it shows that
    // the stacking list is preferred.
    QVERIFY(x11test::setRootWindowList("_NET_CLIENT_LIST_STACKING", {editor, invoice}));
    QCOMPARE(FindWindowByTitle(u".Editor.Rechnung für März."_s, true), invoice);
    // Both titles match the search, so the order alone decides. With the editor now last, and so
    // topmost, it is found instead of the invoice.
    QVERIFY(x11test::setRootWindowList("_NET_CLIENT_LIST_STACKING", {invoice, editor}));
    QCOMPARE(FindWindowByTitle(u".Editor.Rechnung für März."_s, true), editor);
}

void TestProgramWindowsX11::testActivateOrStartProgramFocusesWindow() {
    // Focus is first given to the mouse window, which is then hidden. That way the invoice is the
    // only candidate and does not have the focus yet, so the later check cannot pass by chance.
    hideAll();
    m_mouse->show();
    m_invoice->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_invoice.get()));
    xdotool({u"windowfocus"_s, u"--sync"_s, idText(m_mouse->winId())});
    m_mouse->hide(); // the program's only window left is the invoice
    QTRY_VERIFY(xdotool({u"getwindowfocus"_s}) != idText(m_invoice->winId()));

    QVERIFY(ActivateOrStartProgram(exeName()));
    // The server's view of the focus comes first, then Qt's, which follows when the event has been
    // handled.
    QTRY_COMPARE(xdotool({u"getwindowfocus"_s}), idText(m_invoice->winId()));
    QTRY_VERIFY(m_invoice->isActiveWindow());
}

void TestProgramWindowsX11::testActivateOrStartProgramStartsProgram() {
    QStringList started;
    // Records the call instead of starting anything; the result 0 counts as success. The lambda
    // refers to the local list, so cleanup must remove it after the test.
    setProgramLauncher([&](const QString& program, const QStringList& arguments) {
        started += program;
        started += arguments;
        return 0;
    });
    const QString program = QStandardPaths::findExecutable(u"true"_s);
    QVERIFY(ActivateOrStartProgram(program)); // a program without windows
    // Exactly one entry means one start with no arguments.
    QCOMPARE(started, QStringList{program});
    QVERIFY(!ActivateOrStartProgram(QString()));
    // The count is unchanged, so the empty name was refused before the launcher was reached.
    QCOMPARE(started.size(), 1);
}

void TestProgramWindowsX11::testSendKeyToProgram_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("text");
    // The values are key codes, not characters: 'A' is the key, and without Shift it types "a".
    QTest::newRow("letters are unshifted") << QList<int>{'A', 'B'} << u"ab"_s;
    QTest::newRow("digits and space") << QList<int>{'4', VK_SPACE, '2'} << u"4 2"_s;
    QTest::newRow("back") << QList<int>{'A', 'B', VK_BACK} << u"a"_s;
    // After "ab" the cursor moves left between the two letters, so the C key gives "acb".
    QTest::newRow("left arrow") << QList<int>{'A', 'B', VK_LEFT, 'C'} << u"acb"_s;
    // Home puts the cursor before "ab", and Delete then removes the "a".
    QTest::newRow("home and delete") << QList<int>{'A', 'B', VK_HOME, VK_DELETE} << u"b"_s;
    QTest::newRow("number pad") << QList<int>{0x61, 0x6B, 0x69} << u"1+9"_s;
}

void TestProgramWindowsX11::testSendKeyToProgram() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, text);
    // The window is given by id, so the program name can stay empty. Each key is sent by its own
    // call, and the text shows that their order is kept.
    for (const int key : keys)
        QVERIFY(SendKeyToProgram(m_keys->winId(), QString(), key));
    QTRY_COMPARE(m_keys->text(), text);
}

void TestProgramWindowsX11::testSendTextToProgram_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::newRow("shifted characters") << u"Hallo Welt! (a+b)=42?"_s << u"Hallo Welt! (a+b)=42?"_s;
    // The layout has no key for "ü" and "ß". The other three letters are still typed, and the call
    // reports success.
    QTest::newRow("characters the layout lacks are left out") << u"Grüße"_s << u"Gre"_s;
}

void TestProgramWindowsX11::testSendTextToProgram() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QVERIFY(SendTextToProgram(m_keys->winId(), QString(), text));
    QTRY_COMPARE(m_keys->text(), typed);
}

void TestProgramWindowsX11::testSendTextToProgramByExeName() {
    // With only the input field visible, the search by program name cannot choose another window
    // of this process.
    hideAll();
    m_keys->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_keys.get()));
    // Window 0 asks for the lookup by program name. An unknown program makes the calls below fail
    // instead of typing elsewhere.
    QVERIFY(SendTextToProgram(0, exeName(), u"xy"_s));
    QTRY_COMPARE(m_keys->text(), u"xy"_s);
    QVERIFY(!SendTextToProgram(0, u"kein-solches-programm"_s, u"z"_s));
    QVERIFY(!SendKeyToProgram(0, u"kein-solches-programm"_s, 'Z'));
}

// System input goes to the window with the focus, as real keys would.
void TestProgramWindowsX11::testSystemKeyInput() {
    // No window manager hands out the focus here, so the input field gets it explicitly before any
    // system key is sent.
    xdotool({u"windowfocus"_s, u"--sync"_s, idText(m_keys->winId())});
    QTRY_VERIFY(m_keys->isActiveWindow());
    // Here the argument is a character, so 'A' arrives as a capital, unlike the key code 'A' in
    // testSendKeyToProgram.
    QVERIFY(SendCharKeyPress('A'));
    QVERIFY(SendCharKeyPress('!'));
    QVERIFY(SendCharKeyPress('x'));
    QTRY_COMPARE(m_keys->text(), u"A!x"_s);

    // Only presses the key, and the character arrives with the press. It is released below, as it
    // would otherwise stay down on the server for the tests that follow.
    QVERIFY(SendKeyDownEvent('q'));
    QTRY_COMPARE(m_keys->text(), u"A!xq"_s);
    X11Session().fakeKeyUp('q');
    QVERIFY(!SendCharKeyPress(QChar(0x4E2D))); // no key of the layout types it
}

void TestProgramWindowsX11::testSendMouseClick_data() {
    QTest::addColumn<QChar>("button");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("mouseButton"); // Qt::MouseButton; 0: nothing arrives
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("left") << QChar('L') << QPoint(10, 20) << int(Qt::LeftButton) << false;
    QTest::newRow("middle, small letter")
        << QChar('m') << QPoint(30, 40) << int(Qt::MiddleButton) << false;
    QTest::newRow("right") << QChar('R') << QPoint(50, 60) << int(Qt::RightButton) << false;
    QTest::newRow("double") << QChar('D') << QPoint(70, 80) << int(Qt::LeftButton) << true;
    // For a single click (-1, -1) means the pointer's place, but a double click is sent to the
    // window with these numbers as its position.
    QTest::newRow("double at -1,-1 is posted too")
        << QChar('d') << QPoint(-1, -1) << int(Qt::LeftButton) << true;
    QTest::newRow("other letter") << QChar('X') << QPoint(90, 100) << 0 << false;
}

void TestProgramWindowsX11::testSendMouseClick() {
    QFETCH(QChar, button);
    QFETCH(QPoint, position);
    QFETCH(int, mouseButton);
    QFETCH(bool, doubleClick);
    // A letter that names no button must be refused with false, not just ignored.
    QCOMPARE(SendMouseClick(m_mouse->winId(), button, position), mouseButton != 0);
    if (mouseButton == 0) {
        // A round trip through the server, then nothing may have arrived.
        xdotool({u"getmouselocation"_s});
        QCoreApplication::processEvents();
        QVERIFY(m_mouse->clicks.isEmpty());
        return;
    }
    const int expected = doubleClick ? 2 : 1; // widgets get press, then double-click
    QTRY_COMPARE(m_mouse->clicks.size(), expected);
    // Both events of a double click must carry the same button and position, not only the last
    // one.
    for (const MouseWindow::Click& click : m_mouse->clicks) {
        QCOMPARE(click.button, Qt::MouseButton(mouseButton));
        QCOMPARE(click.position, position);
    }
    QCOMPARE(m_mouse->clicks.last().type,
             doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
}

// At (-1, -1) the click is system input where the pointer is.
void TestProgramWindowsX11::testSystemMouseClickAtPointer() {
    // The window's corner is at (400, 300) and has no frame around it, so this point is (523, 345)
    // on the screen.
    const QPoint inside = m_mouse->mapToGlobal(QPoint(123, 45));
    xdotool(
        {u"mousemove"_s, u"--sync"_s, QString::number(inside.x()), QString::number(inside.y())});
    // Reads the position back from the server, so the click is compared with where the pointer
    // really is and not with where it was sent.
    const QRegularExpressionMatch location =
        QRegularExpression(u"x:(\\d+) y:(\\d+)"_s).match(xdotool({u"getmouselocation"_s}));
    QVERIFY(location.hasMatch());
    const QPoint pointer(location.captured(1).toInt(), location.captured(2).toInt());

    // No window is given; the server delivers the click to the one under the pointer, which is the
    // mouse window.
    QVERIFY(SendMouseClick(0, 'R', QPoint(-1, -1)));
    QTRY_COMPARE(m_mouse->clicks.size(), 1);
    QCOMPARE(m_mouse->clicks.first().button, Qt::RightButton);
    QCOMPARE(m_mouse->clicks.first().globalPosition, pointer);
    QCOMPARE(m_mouse->clicks.first().position, QPoint(123, 45));
}

VX_TEST_MAIN_X11(TestProgramWindowsX11)
#include "tst_ProgramWindowsX11.moc"
