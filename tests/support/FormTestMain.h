#pragma once

// Included ahead of the sources of every test that shows forms (tests/CMakeLists.txt), so that
// QTEST_MAIN starts such a test under the program's own application object: an error that escapes
// a slot meets the program's last resort, which shows it and lets the window go on, and the test
// fails with the error's text instead of ending in a crash.

#include "FormSupport.h"

#include <QtTest>

#undef QTEST_MAIN
#define QTEST_MAIN(TestObject)                                                                                         \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        kestrova::test::FormTestApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
