#pragma once

#ifndef VX_TEST_WIDGETS
#error "a widget test is registered with vx_add_test(... WIDGETS)"
#endif

#include "tests/support/VxTestMain.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>

// main() of a test executable that creates widgets: a QApplication.
#define VX_TEST_MAIN_WIDGETS(TestObject) VX_TEST_MAIN_WITH(QApplication, TestObject)

// main() of a widget test whose cases need an X server: the private environment,
// then the server, then the application on the xcb platform (on the offscreen
// one when the server did not start; the cases then skip or fail).
#define VX_TEST_MAIN_X11(TestObject)                                                               \
    int main(int argc, char** argv) {                                                              \
        vxtest::TestEnvironment environment;                                                       \
        vxtest::XvfbServer xvfb;                                                                   \
        QApplication app(argc, argv);                                                              \
        setUserInterface(&vxtest::scriptedUi());                                                   \
        TestObject test;                                                                           \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        setUserInterface(nullptr);                                                                 \
        return result;                                                                             \
    }
