/*
 * Supplies the steps shared by analyses that put their results into a new graph. A caller makes
 * columns from its numbers, joins them into traces with appendTrace(), and gives the finished
 * document to openResult(), which opens a window or deletes the document. The column makers return
 * null on a bad length, so callers must check before they append. The bootstrap seed source is the
 * one piece of state kept between calls.
 */
#include "analysis/NewGraphSupport.h"

#include "analysis/ResultWindows.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/NumberHelpers.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "numerics/RandomNumbers.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>

namespace newgraphs {

namespace {

// Holds the installed source; null means that bootstrapSeed() falls back to randomNumberSeed().
SeedSource& seedSource()
{
    static SeedSource source = nullptr;
    return source;
}

} // namespace

QString translated(const char* text)
{
    return QCoreApplication::translate("GraphView", text);
}

Column* valueColumn(const QString& title, const SIUnits& units, const double* values, long long n)
{
    // The limit is the largest 32-bit signed int, 2147483647; the test precedes the narrowing cast
    // below.
    if (n < 0 || n > 0x7fffffffLL)
        return nullptr;
    auto* array = new Variable(VariableType(VariableType::DoubleArray));
    // If allocation fails no column exists yet to take the array, so it is disposed of here.
    if (!array->allocateUninitialised(unsigned(n))) {
        array->deleteArray();
        delete array;
        return nullptr;
    }
    // memcpy may not be given a null pointer even for zero bytes, and an empty vector's data can
    // be null. The values are copied, so the caller keeps its buffer.
    if (n > 0)
        std::memcpy(array->doubleData(), values, size_t(n) * sizeof(double));
    auto* column = new Column(array);
    column->setTitle(title);
    column->setUnits(units);
    return column;
}

XColumn* seriesXColumn(const QString& title, const SIUnits& units, double first, double increment, long long n)
{
    if (n < 0 || n > 0x7fffffffLL)
        return nullptr;
    auto* column = new XColumn(first, increment, int(n));
    column->setTitle(title);
    column->setUnits(units);
    return column;
}

Trace* appendTrace(GraphDocument& document, XColumn* x, Column* y, int groupNumber)
{
    // The number is the count of traces plus one: after three traces the new one is number 4.
    auto* trace = new Trace(int(document.traces.size()) + 1, x, y);
    trace->groupNumber = groupNumber;
    document.traces.append(trace);
    return trace;
}

void warn(const QString& caption, const QString& text)
{
    if (WindowManagerApplication* app = wmApp()) {
        app->warning(nullptr, caption, text);
        app->processUpdateEvents(1000);
    } else {
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
    }
}

void memoryError()
{
    warn(translated("Error"), translated("Not enough memory to complete command."));
}

double histogramBinWidth(double width, double span, long long longest)
{
    if (span == 0.0 || !std::isfinite(span))
        return 1.0;
    span = std::fabs(span);
    // A width of 0 gives an infinite or meaningless quotient here, which the width test below
    // rejects.
    const double bins = span / width;
    // No more bins than half the points, in whole points.
    if (width > 0.0 && bins >= 10.0 && bins <= double(longest / 2))
        return width;
    // With span 20 and longest 200, a width of 0.5 gives 40 bins and is kept, while 5 gives only 4
    // and is replaced by 0.2. When longest is below 20, half of it is under 10, so no width passes
    // and this line decides.
    return roundDouble(span / 100.0, span / 100.0, 2, 0);
}

void setBootstrapSeedSource(SeedSource source)
{
    seedSource() = source;
}

unsigned bootstrapSeed()
{
    return seedSource() ? seedSource()() : randomNumberSeed();
}

// Takes over the document in either case, so the caller must not use or delete it afterwards.
void openResult(GraphView& source, GraphDocument* document, const char* suffix,
                const std::function<void(GraphView& view)>& setUp)
{
    ResultWindows* windows = resultWindows();
    if (!windows) {
        qWarning("no result windows installed: the new graph is discarded");
        delete document;
        return;
    }
    const QString caption = source.graphWindow ? source.graphWindow->caption() : QString();
    const QString name = windows->uniqueName(caption + QLatin1Char(' ') + translated(suffix));
    windows->openWindow(name, document, setUp);
}

} // namespace newgraphs
