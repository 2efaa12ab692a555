#include "MeasurementFixture.h"
#include "standin/GraphViewTestMain.h"
class MouseMeasurementTest : public QObject
{
    Q_OBJECT
private slots:
    void explore()
    {
        MeasuredGraph graph({0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}, {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}, "ms", "pA");
        GraphView& v = *graph.view;
        qDebug() << v.plotLeft << v.plotWidth << v.xDisplayMin << v.xDisplayMax << v.xDisplayScale << v.xDisplayUnits.convertToString(true) << v.xAxisTitle;
        for (GroupView* p : v.groupViews)
            qDebug() << *static_cast<QRect*>(p) << p->plotRect << p->yDisplayScale << p->yDisplayUnits.convertToString(true) << p->group->title;
        double x, y;
        GroupView* p = v.frontGroupView;
        for (int px : {v.plotLeft - 1, v.plotLeft, v.plotLeft + 1, v.plotLeft + v.plotWidth}) {
            p->convertFromScreenCoordinate(px, p->top() + 50, x, y);
            double s; v.screenToXAxisValue(px, s);
            qDebug() << px << x << s;
        }
    }
};
VESPOLAR_GRAPHVIEW_TEST_MAIN(MouseMeasurementTest)
#include "tst_mousemeasurement.moc"
