// A new X zero picked with the location dialog: the data and the axis move together.

#include "MeasurementFixture.h"

#include "analysis/LocationDialog.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"

#include <QLabel>

class XZeroTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Qt Test runs init before each data row, so a preference changed in one row cannot reach the
    // next.
    void init() { graphPreferences() = GraphPreferences(); }

    void resetXZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("shift");
        // 0.3004 lies within 0.5 % of an interval from the sample at 0.3 and snaps onto it.
        QTest::newRow("on a sample") << "0.3" << "ok" << 0.3;
        QTest::newRow("snapped") << "0.3004" << "ok" << 0.3;
        QTest::newRow("between samples") << "0.25" << "ok" << 0.25;
        // A shift of 0 doubles as the mark of the cancelled row: the change count must then stay
        // 0, and samples, axis and pixel must all be where they were.
        QTest::newRow("cancelled") << "0.3" << "cancel" << 0.0;
    }
    void resetXZero()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(double, shift);

        const QList<double> x{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
        MeasuredGraph graph(x, {{{1, 2, 3, 4, 5, 6, 7, 8}}, {{8, 7, 6, 5, 4, 3, 2, 1}}});
        GraphView& view = *graph.view;
        view.xDisplayMin = 0.0;
        view.xDisplayMax = 0.7;
        view.xAxisDisplayRangeChanged();
        // Taken after the axis is set to 0 to 0.7 and before the reset, so it is the pixel that
        // the shifted sample has to hit again at the end.
        const int pixelBefore = graph.pixelOf(0.4);
        XColumn* column = graph.document->xColumns.first();

        QString prompt;
        LiveDialogAnswerer answerer;
        const LiveDialogAnswerer::Typing typing{{QStringLiteral("locationLineEdit"), typed}};
        // The answer is lined up before resetXZero is called, because the dialog opens and closes
        // inside that call. A QVERIFY failing in here leaves only the lambda; prompt then stays
        // empty and the comparison below fails too.
        answerer.answer(QStringLiteral("locationDialog"), typing, button, [&](QWidget* widget) {
            auto* dialog = qobject_cast<LocationDialog*>(widget);
            QVERIFY(dialog);
            prompt = dialog->messageLabel->text();
        });
        view.resetXZero();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));

        QCOMPARE(prompt, QStringLiteral("Set new X-zero at"));
        QCOMPARE(graph.document->changeCount(), shift == 0.0 ? 0 : 1);
        // QCOMPARE on doubles uses a relative tolerance, which is useless around zero. Adding 1 to
        // both sides avoids that: with shift 0.3 the sample at 0.3 is compared as 1.0 against 1.0,
        // and a rounding remainder near 1e-17 does no harm.
        for (int i = 0; i < x.size(); ++i)
            QCOMPARE(column->dataArray->at(unsigned(i)) + 1.0, x.at(i) - shift + 1.0);
        QVERIFY(column->regularX());
        QCOMPARE(view.xDisplayMin + 1.0, -shift + 1.0);
        QCOMPARE(view.xDisplayMax + 1.0, 0.7 - shift + 1.0);
        // The picture stays: the sample drawn at 0.4 is drawn at the same pixel after.
        QCOMPARE(graph.pixelOf(0.4 - shift), pixelBefore);
        QVERIFY(!view.locationMeasureActive);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(XZeroTest)
#include "tst_xzero.moc"
