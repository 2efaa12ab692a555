// Cross-correlation: normalisation at lag 0, the padding of shorter traces, the whole
// correlation of shifted spikes, the pairs and titles of the dialog's choice, the colour,
// constant traces and cancelling.

#include "NewGraphFixture.h"

#include "standin/GraphViewTestMain.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

QList<double> wave(int n, double phase)
{
    QList<double> y;
    for (int k = 0; k < n; ++k)
        y << std::sin(0.3 * k + phase) + 0.05 * k;
    return y;
}

// A result document with the lag column of the graph, as the command makes it.
std::unique_ptr<GraphDocument> lagDocument(const MeasuredGraph& graph)
{
    auto result = std::make_unique<GraphDocument>(fourCharCode("vplx"));
    const int n = graph.document->longestColumnLength;
    result->appendXColumn(new XColumn(-double(n), 1.0, 2 * n + 1));
    return result;
}

// Accepts the trace dialog with every box of both lists checked.
void checkAllAndAccept(ModalAnswerer& answerer)
{
    answerer.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("CrossCorrelateDialog"));
        for (const char* all : {"allButton_1", "allButton_2"})
            dialog->findChild<QPushButton*>(QString::fromLatin1(all))->click();
    });
}

} // namespace

class CrossCorrelationTest : public QObject
{
    Q_OBJECT

private slots:
    void autoCorrelationAtLagZero()
    {
        const int n = 40;
        const QList<double> shorter = wave(25, 0.5);
        MeasuredGraph graph(series(0, 1, n), {{wave(n, 0)}, {shorter}});
        auto result = lagDocument(graph);
        Trace* full = graph.document->traces.at(0);
        Trace* part = graph.document->traces.at(1);
        graph.view->crossCorrelateTraces(full, full, result.get());
        graph.view->crossCorrelateTraces(part, part, result.get());
        QCOMPARE(result->columns.size(), 3);
        QVERIFY(std::fabs(valuesOf(result->columns.at(1)).at(n) - 1.0) < 1e-12);
        // The padding of a shorter trace adds (N - na) ma^2 / SSa at lag 0.
        double mean = 0;
        for (double v : shorter)
            mean += v / shorter.size();
        double squares = 0;
        for (double v : shorter)
            squares += (v - mean) * (v - mean);
        const double expected = 1.0 + (n - shorter.size()) * mean * mean / squares;
        QVERIFY(near(valuesOf(result->columns.at(2)).at(n), expected, 1e-12));
        QCOMPARE(valuesOf(result->columns.at(1)).size(), 2 * n + 1);
    }

    // Single spikes, of heights A at point p and B at point p + s of N points:
    // a'(k) b'(k + L) summed over k is AB ([L = s] - I(L) / N), where I(L) is 1
    // while p + s - L lies inside the trace (outside it b' is the extension,
    // -mb); SSa SSb = (AB (N - 1) / N)^2. So c(s) = sign(AB), c(L) =
    // -sign(AB) / (N - 1) at other lags that reach the spike, and 0 beyond.
    void spikesCorrelateInClosedForm_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("shift");
        QTest::addColumn<double>("heightA");
        QTest::addColumn<double>("heightB");
        QTest::newRow("second later") << 5 << 4 << 2.0 << 3.0;
        QTest::newRow("second earlier") << 12 << -7 << 2.0 << 0.5;
        QTest::newRow("opposite signs") << 3 << 9 << 1.5 << -4.0;
    }

    void spikesCorrelateInClosedForm()
    {
        QFETCH(int, at);
        QFETCH(int, shift);
        QFETCH(double, heightA);
        QFETCH(double, heightB);
        const int n = 20;
        QList<double> a(n, 0.0);
        QList<double> b(n, 0.0);
        a[at] = heightA;
        b[at + shift] = heightB;
        MeasuredGraph graph(series(0, 1, n), {{a}, {b}});
        auto result = lagDocument(graph);
        graph.view->crossCorrelateTraces(graph.document->traces.at(0), graph.document->traces.at(1), result.get());
        const QList<double> c = valuesOf(result->columns.at(1));
        QCOMPARE(c.size(), 2 * n + 1);
        const double sign = heightA * heightB > 0 ? 1.0 : -1.0;
        const auto expected = [&](int lag) {
            if (lag == shift)
                return sign;
            const int k = at + shift - lag;
            return k >= 0 && k < n ? -sign / (n - 1) : 0.0;
        };
        QVERIFY(near(c.at(n + shift), sign, 1e-12));
        for (int i = 0; i <= 2 * n; ++i)
            QVERIFY2(near(c.at(i), expected(i - n), 1e-12),
                     qPrintable(QStringLiteral("lag %1: %2").arg(i - n).arg(c.at(i))));
    }

    void constantTraceGivesZeros()
    {
        MeasuredGraph graph(series(0, 1, 10), {{QList<double>(10, 4.0)}, {wave(10, 0)}});
        auto result = lagDocument(graph);
        graph.view->crossCorrelateTraces(graph.document->traces.at(0), graph.document->traces.at(1), result.get());
        QCOMPARE(valuesOf(result->columns.at(1)), QList<double>(21, 0.0));
    }

    void everyCheckedPairInTraceOrder()
    {
        MeasuredGraph graph(series(0, 1, 16), {{wave(16, 0)}, {wave(16, 1)}}, QStringLiteral("s"));
        graph.host->setCaption(QStringLiteral("Pair"));
        graph.view->xAxisTitle = QStringLiteral("Time");
        graph.document->traces.at(0)->color = Qt::red;
        graph.document->traces.at(1)->color = Qt::blue;
        RecordingResultWindows windows;
        ModalAnswerer answerer;
        checkAllAndAccept(answerer);
        graph.view->crossCorrelate();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        GraphDocument* result = windows.only();
        QVERIFY(result);
        QCOMPARE(windows.windows.front().name, QStringLiteral("Pair Cross-Correlation"));
        QCOMPARE(columnTitles(result), (QStringList{"Time", "Auto-Correlation  1 : 1", "Cross-Correlation  1 : 2",
                                                    "Cross-Correlation  2 : 1", "Auto-Correlation  2 : 2"}));
        QCOMPARE(valuesOf(result->columns.at(0)).first(), -16.0);
        QCOMPARE(result->traces.at(1)->color, QColor(127, 0, 127));
        QCOMPARE(result->traces.at(1)->groupNumber, 1);
        QCOMPARE(result->traces.at(2)->groupNumber, 2);
    }

    void cancellingKeepsTheFinishedPairs()
    {
        MeasuredGraph graph(series(0, 1, 16), {{wave(16, 0)}, {wave(16, 1)}});
        RecordingResultWindows windows;
        ModalAnswerer answerer;
        checkAllAndAccept(answerer);
        // Cancels the progress as soon as the work lets events through.
        QTimer canceller;
        QObject::connect(&canceller, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget))
                    progress->cancel();
        });
        canceller.start(0);
        graph.view->crossCorrelate();
        canceller.stop();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(windows.only());
        QCOMPARE(windows.only()->columns.size(), 2);
    }

    void cancelledDialogMakesNoWindow()
    {
        MeasuredGraph graph(series(0, 1, 4), {{wave(4, 0)}});
        RecordingResultWindows windows;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"));
        graph.view->crossCorrelate();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(windows.windows.empty());
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(CrossCorrelationTest)

#include "tst_crosscorrelation.moc"
