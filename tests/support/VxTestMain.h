#pragma once

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QTest>

// main() of a test executable: a private environment first, then the
// application on the offscreen platform with the scripted user interface.
#define VX_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv) {                                                              \
        vxtest::TestEnvironment environment;                                                       \
        QApplication app(argc, argv);                                                              \
        setUserInterface(&vxtest::scriptedUi());                                                   \
        TestObject test;                                                                           \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        setUserInterface(nullptr);                                                                 \
        return result;                                                                             \
    }
