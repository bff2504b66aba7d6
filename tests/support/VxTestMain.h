#pragma once

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

// Whether the test executable links Qt Widgets: the headless mains refuse it,
// so that a test of code without widgets proves it runs without them.
#ifdef QT_WIDGETS_LIB
#define VX_TEST_LINKS_WIDGETS true
#else
#define VX_TEST_LINKS_WIDGETS false
#endif

// main() of a test executable with the given application class: a private
// environment first, then the application on the offscreen platform with the
// scripted user interface.
#define VX_TEST_MAIN_WITH(Application, TestObject)                                                 \
    int main(int argc, char** argv) {                                                              \
        vxtest::TestEnvironment environment;                                                       \
        Application app(argc, argv);                                                               \
        setUserInterface(&vxtest::scriptedUi());                                                   \
        TestObject test;                                                                           \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        setUserInterface(nullptr);                                                                 \
        return result;                                                                             \
    }

// The test of code without a window system: a QCoreApplication.
#define VX_TEST_MAIN(TestObject)                                                                   \
    static_assert(!VX_TEST_LINKS_WIDGETS, "a test that links Qt Widgets starts with "              \
                                          "VX_TEST_MAIN_WIDGETS (vx_add_test ... WIDGETS)");       \
    VX_TEST_MAIN_WITH(QCoreApplication, TestObject)

// The test of code without widgets that needs the window system's services
// (fonts, icons, the palette, cursors, the clipboard): a QGuiApplication.
#define VX_TEST_MAIN_GUI(TestObject)                                                               \
    static_assert(!VX_TEST_LINKS_WIDGETS, "a test that links Qt Widgets starts with "              \
                                          "VX_TEST_MAIN_WIDGETS (vx_add_test ... WIDGETS)");       \
    VX_TEST_MAIN_WITH(QGuiApplication, TestObject)
