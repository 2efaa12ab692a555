#pragma once

// A bound graph view in the stand-in window, over a document built from explicit columns,
// and a recorder of the view's results-log signals.

#include "analysis/ViewMeasurementHooks.h"
#include "data/Column.h"
#include "data/Group.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <memory>

inline SIUnits unitsOf(const QString& text)
{
    SIUnits units;
    units.unit = text;
    return units;
}

// One X column and, per group, the Y columns of its episodes.
struct MeasuredGraph {
    std::unique_ptr<GraphDocument> document = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    QPointer<StandInGraphHost> host = new StandInGraphHost;
    GraphView* view = host->view;

    MeasuredGraph(const QList<double>& x, const QList<QList<QList<double>>>& groups, const QString& xUnits = {},
                  const QString& yUnits = {})
    {
        XColumn* xColumn = valuesXColumn(x);
        xColumn->setUnits(unitsOf(xUnits));
        document->appendXColumn(xColumn);
        int number = 0;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            for (const QList<double>& y : groups.at(g))
                addTrace(++number, int(g) + 1, xColumn, valuesColumn(y), yUnits);
        }
        show();
    }
    // One group of traces over a column the test made, each with its own Y column.
    MeasuredGraph(XColumn* xColumn, const QList<Column*>& yColumns)
    {
        document->appendXColumn(xColumn);
        int number = 0;
        for (Column* yColumn : yColumns)
            addTrace(++number, 1, xColumn, yColumn, {});
        show();
    }
    ~MeasuredGraph() { delete host; }

    void addTrace(int number, int group, XColumn* xColumn, Column* yColumn, const QString& yUnits)
    {
        yColumn->setTitle(QStringLiteral("Current"));
        yColumn->setUnits(unitsOf(yUnits));
        document->appendColumn(yColumn);
        auto* trace = new Trace(number, xColumn, yColumn);
        trace->groupNumber = group;
        document->traces.append(trace);
    }
    void show()
    {
        document->createGroupsFromTraceGroupNumbers();
        view->initializeGraphView(host, document.get());
        view->createGroupViewsFromGroupList();
        view->adjustEpisodeCount();
        host->move(40, 40);
        host->resize(640, 480);
        host->show();
        if (!QTest::qWaitForWindowExposed(host))
            qWarning("stand-in window not exposed");
        view->tileGroups();
        view->repaint();
    }

    GroupView* panel(int index) const { return view->groupViews.at(index); }
    // The widget X of a data X in the front panel.
    int pixelOf(double x) const
    {
        int px = 0;
        int py = 0;
        view->frontGroupView->convertToScreenCoordinate(x, 0.0, px, py);
        return view->frontGroupView->left() + px;
    }
};

// Everything the view writes to the results log, one entry per signal.
struct LogRecorder {
    QStringList lines;

    explicit LogRecorder(GraphView* view)
    {
        connections << QObject::connect(view, &GraphView::writeFileName, view, [this](QString& name, QString& title) {
            lines << QStringLiteral("file ") + name + u'|' + title;
        });
        connections << QObject::connect(view, &GraphView::writeColumnHeader, view,
                                        [this](QString& header) { lines << QStringLiteral("header ") + header; });
        connections << QObject::connect(view, &GraphView::writeString, view,
                                        [this](short before, short after, QString& text) {
                                            lines << QStringLiteral("row %1 %2 ").arg(before).arg(after) + text;
                                        });
        connections << QObject::connect(view, &GraphView::finishedAnalysis, view,
                                        [this] { lines << QStringLiteral("finished"); });
    }
    // A recorder made later for the same view records alone, and nothing writes into this one once it is gone.
    ~LogRecorder()
    {
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

private:
    QList<QMetaObject::Connection> connections;
};

// The text of a dialog's label, or "<none>" when it has no label of that name.
inline QString labelText(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// A move sent to the view itself: QTest's moves go through the platform cursor, which
// drops a move to where an earlier test left it.
inline void moveMouse(GraphView& view, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(at), view.mapToGlobal(QPointF(at)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}
