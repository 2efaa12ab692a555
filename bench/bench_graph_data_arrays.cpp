// Timing of graph data moved by program statements, on a graph window with two 10^7-point
// double columns. Each statement is repeated inside one program run; the window update at
// the end of the run is left out. The baselines are memcpy of the same bytes and a plain
// loop that counts and copies the points of an X range. Each figure is the best of five runs.

#include "BenchGraphFiles.h"
#include "BenchTiming.h"
#include "graph-commands/GraphProgramFixture.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 5;
constexpr int repeats = 10;
constexpr unsigned points = 10000000;

Variable* doubleArray(unsigned n, double scale)
{
    auto* data = new Variable(VariableType(VariableType::DoubleArray), n);
    for (unsigned i = 0; i < n; ++i)
        data->set(i, double(i % 1000) * scale);
    return data;
}

// X irregular: increasing, with steps of 1 and 2 alternating.
std::vector<double> irregularX(unsigned n)
{
    std::vector<double> x(n);
    double value = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        x[i] = value;
        value += (i % 2 == 0) ? 1.0 : 2.0;
    }
    return x;
}

// Times the program; a run that ends in an error fails the benchmark.
double runProgram(const QString& text, const char* what)
{
    bool ran = true;
    const double seconds = bench::bestSeconds(runs, [] {}, [&] {
        gGraphMacro->Evaluate(text);
        ran = ran && gGraphMacro->currentCode != Token::Aborted;
    });
    bench::require(ran, what);
    return seconds;
}

// True when the column holds `points` values, value i being (i % 1000) * scale, at a few
// places spread over it.
bool holds(const Column* column, double scale)
{
    if (!column || !column->dataArray || column->dataArray->size() != points)
        return false;
    for (unsigned i = 7; i < points; i += points / 13)
        if (column->dataArray->at(i) != double(i % 1000) * scale)
            return false;
    return column->dataArray->at(points - 1) == double((points - 1) % 1000) * scale;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    GraphCommandsApplication app(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(app);
    GraphProgramRunner runner;
    // The window update at the end of each run is left out.
    runner.macro().applyUpdates = false;
    bench::timed("one Evaluate of a program repeating the statement 10 times in the graph program's\n"
                 "interpreter, without the window update at its end; baselines: 10 memcpy of a column's\n"
                 "bytes, and 10 plain loops counting and copying the X range's points");

    // Window 1 of two columns on regular X: the copies.
    auto* regular = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    regular->appendXColumn(new XColumn(0.0, 1e-4, int(points)));
    regular->appendColumn(new Column(doubleArray(points, 0.5)));
    regular->appendColumn(new Column(doubleArray(points, 0.25)));
    regular->createDefaultTraces();
    regular->createDefaultGroups();
    GraphWindow* first = runner.openWindow(regular, QStringLiteral("regular"));

    // Window 2 of one column on irregular X: the range reads.
    const std::vector<double> x = irregularX(points);
    auto* xData = new Variable(VariableType(VariableType::DoubleArray), points);
    for (unsigned i = 0; i < points; ++i)
        xData->set(i, x[i]);
    auto* irregular = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    irregular->appendXColumn(new XColumn(xData));
    irregular->appendColumn(new Column(doubleArray(points, 0.5)));
    irregular->createDefaultTraces();
    irregular->createDefaultGroups();
    GraphWindow* second = runner.openWindow(irregular, QStringLiteral("irregular"));
    const int w1 = gWindowManager->getWindowNumberFromWindow(first);
    const int w2 = gWindowManager->getWindowNumberFromWindow(second);

    // Baseline: memcpy of one column's bytes into a buffer already in memory.
    std::vector<double> from(points, 1.0), to(points, 0.0);
    const double copying = bench::bestSeconds(runs, [] {}, [&] {
        for (int r = 0; r < repeats; ++r) {
            std::memcpy(to.data(), from.data(), points * sizeof(double));
            from[r] = to[points - 1 - r];
        }
    });

    // The document's columns: X, then the two Y columns.
    bench::require(holds(regular->columns.at(2), 0.25), "the second column is as made");
    // a takes the second column's values before the first copy changes them, so that its copy shows.
    gGraphMacro->Evaluate(QStringLiteral("double a[1];\na = YData(%1, 2);\n").arg(w1));
    const double columnToColumn
        = runProgram(QStringLiteral("for (i = 0; i < %1; i++) YData(%2, 2) = YData(%2, 1);\n").arg(repeats).arg(w1),
                     "YData(1, 2) = YData(1, 1) ran without an error");
    bench::require(holds(regular->columns.at(2), 0.5), "YData(1, 2) = YData(1, 1) copied every point");
    const double arrayToColumn = runProgram(
        QStringLiteral("for (i = 0; i < %1; i++) YData(%2, 1) = a;\n").arg(repeats).arg(w1),
        "YData(1, 1) = a ran without an error");
    bench::require(holds(regular->columns.at(1), 0.25), "YData(1, 1) = a copied every point");

    // Half of the irregular X range, from a quarter to three quarters.
    const double x1 = x[points / 4];
    const double x2 = x[points / 4 * 3];
    std::vector<double> y(points);
    for (unsigned i = 0; i < points; ++i)
        y[i] = double(i % 1000) * 0.5;
    std::size_t kept = 0;
    const double looping = bench::bestSeconds(runs, [] {}, [&] {
        for (int r = 0; r < repeats; ++r) {
            std::size_t count = 0;
            for (unsigned i = 0; i < points; ++i)
                count += (x[i] >= x1 && x[i] <= x2);
            std::unique_ptr<double[]> range(new double[count]);
            std::size_t k = 0;
            for (unsigned i = 0; i < points; ++i) {
                if (x[i] >= x1 && x[i] <= x2)
                    range[k++] = y[i];
            }
            kept += k;
        }
    });
    gGraphMacro->Evaluate(QStringLiteral("double r[1];\n"));
    const double rangeRead = runProgram(QStringLiteral("for (i = 0; i < %1; i++) r = YRange(%2, 1, %3, %4);\n")
                                            .arg(repeats)
                                            .arg(w2)
                                            .arg(x1, 0, 'g', 17)
                                            .arg(x2, 0, 'g', 17),
                                        "r = YRange ran without an error");
    const Variable* expected = runner.globalVariable("r");
    std::printf("the range read gave %u points, the loop %zu\n", expected ? expected->size() : 0u,
                kept / (runs * repeats));
    bench::require(expected && expected->size() > 0 && std::size_t(expected->size()) * runs * repeats == kept,
                   "YRange gave the plain loop's points");

    std::printf("memcpy %.4f s, loop %.4f s per %d repeats\n", copying, looping, repeats);
    const double ratio1 = columnToColumn / copying;
    const double ratio2 = arrayToColumn / copying;
    const double ratio3 = rangeRead / looping;
    bench::report("YData(1, 2) = YData(1, 1), 1e7 points, vs memcpy", ratio1, "<= 1.5x", ratio1 <= 1.5);
    bench::report("YData(1, 1) = a, 1e7 points, vs memcpy", ratio2, "<= 1.5x", ratio2 <= 1.5);
    bench::report("r = YRange over half of irregular X vs plain loop", ratio3, "<= 2x", ratio3 <= 2.0);

    return bench::exitStatus();
}
