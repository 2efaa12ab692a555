#pragma once

// The shared main() of the graph-view tests: the framework's application object with its
// window manager, so that warnings, option dialogs and the dialog-showing flag work.

#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QTest>

#define VESPOLAR_GRAPHVIEW_TEST_MAIN(TestObject)                                 \
    int main(int argc, char** argv)                                              \
    {                                                                            \
        WindowManagerApplication app(QStringLiteral("Vespolar"), argc, argv);   \
        app.setQuitOnLastWindowClosed(false);                                    \
        app.createWindowManager();                                               \
        TestObject test;                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                               \
        return QTest::qExec(&test, argc, argv);                                  \
    }
