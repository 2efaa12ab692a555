// The computations of the analyses that make new graphs, each against a plain loop doing the
// same arithmetic on the same samples: averaging 100 episodes of 10^5 points (average, S.D.,
// S.E.M.) against a two-pass loop of sums and squares; the power spectrum of 2^20 points
// against the transform alone on a copy; one cross-correlation pair of N = 2^13 against the
// (2N + 1) N multiply-adds; a histogram of 10^7 samples into 1000 bins against a plain
// binning loop. Each figure is the best of a few runs on the steady clock.

#include "analysis/ResultWindows.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "numerics/FFT_Engine.h"

#include <QApplication>
#include <QRandomGenerator>

#include "BenchTiming.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 3;

// Result windows that throw the new graph away, keeping how many graphs were made and the
// Y columns of the last one.
class DiscardedWindows : public ResultWindows
{
public:
    GraphDocument* newDocument() override { return new GraphDocument(fourCharCode("vplx")); }
    QString uniqueName(const QString& name) override { return name; }
    void openWindow(const QString&, GraphDocument* document, const std::function<void(GraphView&)>&) override
    {
        ++opened;
        columns = 0;
        length = 0;
        for (const Column* column : std::as_const(document->columns)) {
            if (column->isAnXAxisColumn())
                continue;
            if (columns++ == 0 && column->dataArray)
                length = column->dataArray->size();
        }
        delete document;
    }
    int opened = 0;
    int columns = 0;     // Y columns of the last graph
    unsigned length = 0; // the first one's length
};

DiscardedWindows* gWindows = nullptr;

// The first Y column of the document, or null.
const Column* firstY(const GraphDocument& document)
{
    for (const Column* column : document.columns)
        if (!column->isAnXAxisColumn())
            return column;
    return nullptr;
}

// The elements of the column added up; NaN when it has none.
double sumOf(const Column* column)
{
    if (!column || !column->dataArray || column->dataArray->size() == 0)
        return qQNaN();
    double sum = 0.0;
    for (unsigned i = 0; i < column->dataArray->size(); ++i)
        sum += column->dataArray->at(i);
    return sum;
}

// A view bound to one group of episodes of random values on one regular X column.
struct Graph {
    GraphDocument document{fourCharCode("vplx")};
    GraphView view;
    std::vector<Variable*> ys;

    Graph(int episodes, int points, double spread)
    {
        QRandomGenerator random(20261216);
        auto* x = new XColumn(0.0, 1e-4, points);
        document.appendXColumn(x);
        for (int e = 0; e < episodes; ++e) {
            auto* y = new Variable(VariableType(VariableType::DoubleArray), unsigned(points));
            for (int k = 0; k < points; ++k)
                y->doubleData()[k] = random.generateDouble() * spread;
            auto* column = new Column(y);
            document.appendColumn(column);
            auto* trace = new Trace(e + 1, x, column);
            trace->groupNumber = 1;
            document.traces.append(trace);
            ys.push_back(y);
        }
        document.createGroupsFromTraceGroupNumbers();
        document.updateXSummary();
        // As a reader sets it: the cross-correlation runs over this many points.
        document.longestColumnLength = points;
        view.initializeGraphView(nullptr, &document);
        view.createGroupViewsFromGroupList();
        view.adjustEpisodeCount();
        view.xDataMin = 0.0;
        view.xDataMax = (points - 1) * 1e-4;
    }
};

bool averaging()
{
    const int episodes = 100;
    const int points = 100'000;
    Graph graph(episodes, points, 1.0);
    GraphPreferences& prefs = graphPreferences();
    prefs.calculateAverage = true;
    prefs.calculateEnsembleSD = true;
    prefs.calculateEnsembleSEM = true;
    gWindows->opened = 0;
    const double command = bench::bestSeconds(runs, [] {}, [&] { graph.view.calculateAverage(); });
    // Each run makes one graph of the average, S.D. and S.E.M. over the 10^5 points.
    bench::require(gWindows->opened == runs && gWindows->columns >= 3 && gWindows->length == unsigned(points),
                   "averaging made a graph of three columns of 10^5 points each run");

    std::vector<double> sum(points), squares(points);
    const double plain = bench::bestSeconds(runs, [&] {
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(squares.begin(), squares.end(), 0.0);
    }, [&] {
        for (const Variable* y : graph.ys)
            for (int k = 0; k < points; ++k)
                sum[size_t(k)] += y->doubleData()[k];
        for (int k = 0; k < points; ++k)
            sum[size_t(k)] /= episodes;
        for (const Variable* y : graph.ys)
            for (int k = 0; k < points; ++k) {
                const double d = y->doubleData()[k] - sum[size_t(k)];
                squares[size_t(k)] += d * d;
            }
    });
    const double ratio = command / plain;
    bench::report("averaging 100 x 10^5 (average, S.D., S.E.M.) / two passes", ratio, "<= 2", ratio <= 2.0);
    return ratio <= 2.0;
}

bool powerSpectrum()
{
    const int points = 1 << 20;
    Graph graph(1, points, 1.0);
    graph.view.powerSpectrumRangeMin = 0.0;
    graph.view.powerSpectrumRangeMax = graph.view.xDataMax;
    graphPreferences().powerSpectrumProcessInSegments = false;
    GraphDocument result(fourCharCode("vplx"));
    const double step = 1.0 / (points * 1e-4);
    result.appendXColumn(new XColumn(step, step, points / 2));
    Trace* trace = graph.document.traces.first();
    const double command = bench::bestSeconds(runs, [] {}, [&] {
        graph.view.convertTraceToPowerSpectrum(trace, &result);
    });
    // The runs append the spectrum to the result graph.
    const double power = result.columns.isEmpty() ? qQNaN() : sumOf(result.columns.last());
    bench::require(std::isfinite(power) && power > 0.0,
                   "the power spectrum made a column of finite power each run");

    std::vector<double> copy(points);
    FFT_Engine engine;
    const double transform = bench::bestSeconds(runs, [&] {
        std::copy_n(graph.ys.front()->doubleData(), points, copy.begin());
    }, [&] {
        int n = points;
        engine.PowerSpectrum(n, copy.data(), false);
    });
    const double ratio = command / transform;
    bench::report("power spectrum of 2^20 points / the transform alone", ratio, "<= 1.3", ratio <= 1.3);
    return ratio <= 1.3;
}

bool crossCorrelation()
{
    const int n = 1 << 13;
    Graph graph(2, n, 1.0);
    GraphDocument result(fourCharCode("vplx"));
    result.appendXColumn(new XColumn(-double(n), 1.0, 2 * n + 1));
    Trace* first = graph.document.traces.at(0);
    Trace* second = graph.document.traces.at(1);
    const double command = bench::bestSeconds(runs, [] {}, [&] {
        graph.view.crossCorrelateTraces(first, second, &result);
    });
    // Each run appends one correlation of 2N + 1 lags.
    const Column* made = result.columns.isEmpty() ? nullptr : result.columns.last();
    if (!bench::require(made && made->dataArray && made->dataArray->size() == unsigned(2 * n + 1)
                            && made->dataArray->at(unsigned(n)) != 0.0,
                        "cross-correlation pair: a correlation of 2N + 1 lags was made"))
        return false;

    const double* a = graph.ys.at(0)->doubleData();
    std::vector<double> b(size_t(3 * n + 1), 0.0);
    std::copy_n(graph.ys.at(1)->doubleData(), n, b.begin() + n);
    std::vector<double> c(size_t(2 * n + 1));
    const double plain = bench::bestSeconds(runs, [] {}, [&] {
        for (int lag = -n; lag <= n; ++lag) {
            const double* shifted = b.data() + (lag + n);
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += a[k] * shifted[k];
            c[size_t(lag + n)] = sum;
        }
    });
    const double ratio = command / plain;
    bench::report("cross-correlation pair, N = 2^13 / plain double loop", ratio, "<= 1.2", ratio <= 1.2);
    return ratio <= 1.2;
}

bool histogram()
{
    const int samples = 10'000'000;
    const int bins = 1000;
    Graph graph(1, samples, double(bins));
    graph.view.binWidth = 1.0;
    graph.view.simpleHistogram = true;
    graph.view.zeroCenteredBins = false;
    graph.view.includeHistogramErrorBars = false;
    graph.view.includeHistogramConfidenceIntervals = false;
    graph.view.includeResampledHistogram = false;
    graph.view.histogramRangeMin = -1.0;
    graph.view.histogramRangeMax = 1e9;
    Trace* trace = graph.document.traces.first();
    std::unique_ptr<GraphDocument> result;
    const double command = bench::bestSeconds(runs, [&] { result = std::make_unique<GraphDocument>(fourCharCode("vplx")); },
                                              [&] { graph.view.convertTraceToHistogram(trace, result.get()); });
    // Every sample lies in the range, so the counts add up to the samples.
    bench::require(sumOf(firstY(*result)) == double(samples),
                   "the histogram counted every sample");

    const double* y = graph.ys.front()->doubleData();
    std::vector<int> counts(bins + 1);
    const double plain = bench::bestSeconds(runs, [&] { std::fill(counts.begin(), counts.end(), 0); }, [&] {
        for (int i = 0; i < samples; ++i) {
            const int k = int(std::floor(y[i] / 1.0));
            if (k >= 0 && k <= bins)
                ++counts[size_t(k)];
        }
    });
    long long counted = 0;
    for (int c : counts)
        counted += c;
    bench::require(counted == samples, "the plain binning counted every sample");
    const double ratio = command / plain;
    bench::report("histogram of 10^7 samples into 1000 bins / plain binning", ratio, "<= 1.5", ratio <= 1.5);
    return ratio <= 1.5;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::timed("the analysis's own call on a view bound to the graph, the new graph thrown away; the\n"
                 "baselines are plain loops over the same samples");
    DiscardedWindows windows;
    gWindows = &windows;
    installResultWindows(&windows);
    bool met = averaging();
    met = powerSpectrum() && met;
    met = crossCorrelation() && met;
    met = histogram() && met;
    installResultWindows(nullptr);
    std::printf("%s\n", met ? "all targets met" : "some targets missed");
    return bench::exitStatus();
}
