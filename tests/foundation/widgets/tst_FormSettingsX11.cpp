// A form's stored place, size and maximised state on a real X server under a
// window manager (openbox), whose frame and title bar offset the window: the
// form comes back as it was left, restart after restart, and a place off the
// screen comes back inside it with its title bar.

#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "foundation/widgets/FormSettings.h"
#include "platform/core/Registry.h"
#include "tests/support/OpenboxSession.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"
#include "tests/support/XvfbServer.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString FormName = u"FormStateX11"_s;

// The window manager has framed the window: its title bar lies above it.
bool framed(const QWidget& form) {
    return form.frameGeometry().top() < form.geometry().top();
}

} // namespace

class TestFormSettingsX11 : public QObject {
    Q_OBJECT

    vxtest::OpenboxSession m_windowManager;
    std::shared_ptr<TConfiguration> m_config;

    std::unique_ptr<QMainWindow> newForm() {
        auto form = std::make_unique<QMainWindow>();
        form->setObjectName(FormName);
        form->setWindowTitle(FormName);
        return form;
    }
    // The form shown and framed by the window manager; its state settled.
    static bool showFramed(QWidget& form) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return false;
        return QTest::qWaitFor([&form] { return framed(form); }, 5000);
    }
    // A double click on the title bar, which openbox takes as maximise.
    static void doubleClickTitleBar(const QWidget& form) {
        const QRect frame = form.frameGeometry();
        const QPoint point(frame.center().x(),
                           frame.top() + (form.geometry().top() - frame.top()) / 2);
        vxtest::runTool(u"xdotool"_s,
                        {u"mousemove"_s, QString::number(point.x()), QString::number(point.y()),
                         u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s});
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    void initTestCase() {
        VX_REQUIRE_TOOL(vxtest::XvfbServer::installed() && vxtest::OpenboxSession::installed() &&
                            vxtest::haveTool(u"xdotool"_s),
                        "the window state check needs Xvfb (xvfb), openbox, xprop (x11-utils) "
                        "and xdotool");
        const vxtest::XvfbServer* server = vxtest::XvfbServer::instance();
        QVERIFY2(server && server->isRunning(), qPrintable(server ? server->failure() : QString()));
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY2(m_windowManager.Start(), qPrintable(m_windowManager.Failure()));
        m_config = std::make_shared<TConfiguration>(false);
        program().SetConfiguration(m_config);
    }

    void init() { RegDeleteKey(RootKey::CurrentUser, program().ComponentSettingsPath + FormName); }

    void cleanupTestCase() { program().SetConfiguration(nullptr); }

    // Left normal or maximised (by the window manager, as a user does), the
    // form comes back so at every start, its normal area where it was.
    void testFormComesBackAsItWasLeft_data() {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void testFormComesBackAsItWasLeft() {
        QFETCH(bool, maximised);
        const QRect normal(140, 110, 520, 380);
        {
            auto form = newForm();
            form->setGeometry(normal);
            QVERIFY(showFramed(*form));
            QCOMPARE(form->geometry(), normal);
            if (maximised) {
                doubleClickTitleBar(*form);
                QTRY_VERIFY(form->isMaximized());
            }
            SaveFormSettings(form.get());
        }
        for (int start = 1; start <= 3; ++start) {
            const QString run = u"start %1"_s.arg(start);
            auto form = newForm();
            QVERIFY(LoadFormSettings(form.get()));
            QVERIFY2(showFramed(*form), qPrintable(run));
            QVERIFY2(available().contains(form->frameGeometry()), qPrintable(run));
            QTRY_COMPARE(form->isMaximized(), maximised);
            if (maximised) {
                QCOMPARE(form->frameGeometry(), available());
                SaveFormSettings(form.get());
                form->showNormal();
                QTRY_VERIFY(!form->isMaximized());
            }
            QTRY_COMPARE(form->geometry(), normal);
            if (!maximised)
                SaveFormSettings(form.get());
        }
    }

    // A place off the screen and a size larger than it, as another screen
    // or an older version may have stored: the window comes back inside the
    // screen, its title bar too.
    void testPlaceOffTheScreenComesBackInside() {
        {
            Registry registry;
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKey(program().ComponentSettingsPath + FormName, true));
            registry.writeInteger(u"FormLeft"_s, -300);
            registry.writeInteger(u"FormTop"_s, -200);
            registry.writeInteger(u"FormWidth"_s, 3000);
            registry.writeInteger(u"FormHeight"_s, 2000);
        }
        auto form = newForm();
        QVERIFY(LoadFormSettings(form.get()));
        QVERIFY(showFramed(*form));
        QVERIFY2(available().contains(form->frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(form->frameGeometry().x())
                                .arg(form->frameGeometry().y())
                                .arg(form->frameGeometry().width())
                                .arg(form->frameGeometry().height())));
        QVERIFY(!form->isMaximized());
    }
};

VX_TEST_MAIN_X11(TestFormSettingsX11)
#include "tst_FormSettingsX11.moc"
