#pragma once

// Makes a window's frame the active one: its workspace frame in all-in-one mode, else the
// window's own top level.

#include "framework/WindowManager.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

inline void activateFrame(QWidget* window)
{
    QWidget* frame = WindowManager::frameOf(window);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        QMdiArea* workspace = sub->mdiArea();
        workspace->setActiveSubWindow(nullptr);
        workspace->setActiveSubWindow(sub);
        QApplication::setActiveWindow(workspace->window());
        QVERIFY(QTest::qWaitForWindowActive(workspace->window()));
        return;
    }
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->raise();
    QApplication::setActiveWindow(frame);
    QVERIFY(QTest::qWaitForWindowActive(frame));
}
