#pragma once

// What the appearance dialog tests share: a document bound to a shown stand-in window, and
// a dialog's widgets found by object name.

#include "graph-view/GraphView.h"

#include "standin/StandInGraphHost.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

// Binds the document to the host's view, makes its group panels and shows the window; the
// first paint scales the axes to the data.
inline void showGraph(StandInGraphHost& host, GraphDocument& document)
{
    host.view->initializeGraphView(&host, &document);
    host.view->createGroupViewsFromGroupList();
    host.resize(600, 500);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        qWarning("window not exposed");
    QCoreApplication::processEvents();
}

template <typename T>
T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}
