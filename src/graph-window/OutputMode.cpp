/*
 * Sets a graph view up for drawing to a page, picture or file and undoes this afterwards. The
 * functions of GraphOutput turn the printer's page, the stored fractions and the kind of output
 * into a size, a resolution and a scale. The OutputMode constructor applies them to the view and
 * to the shared output state, and drawing must happen while that object lives. Its destructor
 * resets the state and the view. The state is global, so two modes must not be entered at the same
 * time.
 */
#include "graph-window/OutputMode.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/OutputState.h"

#include <QPrinter>
#include <QSvgGenerator>

#include <algorithm>
#include <utility>

namespace GraphOutput {

namespace {

using R = Resolution;

// Keep in the order of OutputKind.
// clang-format off
const Flags kFlags[] = {
    //  kind                      recordingPict writingSvg vectorOutput fontScaledOutput printingOutput drawingForOutput resolution
    {OutputKind::Printing,        false,        false,     false,       false,           true,          true,            R::Printer},
    {OutputKind::Snapshot,        false,        false,     false,       true,            false,         true,            R::Printer},
    {OutputKind::Pixmap,          false,        false,     false,       true,            false,         true,            R::Printer},
    {OutputKind::Svg,             false,        true,      true,        true,            false,         true,            R::Clamped},
    {OutputKind::Pict,            true,         false,     true,        true,            false,         true,            R::Clamped},
    {OutputKind::PictClipboard,   true,         false,     true,        true,            false,         true,            R::Fixed300},
};
// clang-format on

// PICT coordinates and the raster painter's are 16-bit.
constexpr int kLargestSide = 32767;
// In a 32-bit image this many pixels take 1 GiB. A picture of 16384 x 16384 lies exactly on the
// limit and is still allowed.
constexpr qint64 kMostPixels = 256LL * 1024 * 1024;

qint64 pointsIn(const Column* column)
{
    return column && column->dataArray ? qint64(column->dataArray->size()) : 0;
}

} // namespace

const Flags& flagsOf(OutputKind kind)
{
    // Indexed by the enum's value without comparing the kind field, so a new kind needs its row at
    // the same position.
    return kFlags[int(kind)];
}

int clampedResolution(int dpi)
{
    return std::clamp(dpi, 300, 1200);
}

int outputResolution(OutputKind kind, int printerDpi)
{
    switch (flagsOf(kind).resolution) {
    case Resolution::Printer:
        return printerDpi;
    case Resolution::Clamped:
        return clampedResolution(printerDpi);
    case Resolution::Fixed300:
        return 300;
    }
    return printerDpi;
}

double outputScale(int verticalFraction, int horizontalFraction, int dpi)
{
    // The mean of the two fractions times the dots per point: 50 and 100 at 600 dpi give 0.75 x
    // 8.33, about 6.25.
    return (double(verticalFraction) + double(horizontalFraction)) / 200.0 * (double(dpi) / 72.0);
}

int fractionOf(int page, int fraction)
{
    // Multiplied in 64 bits, as the stored fraction has no upper limit. A page of 3301 at 50
    // percent gives 1650.
    const qint64 length = qint64(page) * fraction / 100;
    return int(std::clamp<qint64>(length, INT_MIN, INT_MAX));
}

int commentX(int viewWidth, int x0, int commentWidth, int fontPixels, int fileNameEnd)
{
    // With a view of 2000, x0 200, a comment of 400 and a font of 40, the centred start is 900. A
    // file name ending at 700 asks for only 820, so 900 stands; one ending at 900 pushes the
    // comment to 1020.
    return std::max((viewWidth - x0 - commentWidth) / 2 + x0, 3 * fontPixels + fileNameEnd);
}

bool usesOptimizedLineDrawing(const GraphDocument* document, int xAxisWidth)
{
    if (!document)
        return false;
    const qint64 most = 4 * qint64(xAxisWidth);
    for (const Trace* trace : document->traces) {
        if (!trace || !trace->showLine || !(trace->lineThickness > 0.0))
            continue;
        // The shorter column counts, as a point needs both values. At an axis width of 500 the
        // limit is 2000, so 2001 points are needed. A missing column counts as 0.
        if (std::min(pointsIn(trace->xColumn), pointsIn(trace->yColumn)) > most)
            return true;
    }
    return false;
}

// The order of the tests sets the limits: printing and SVG leave before the side limit, and the
// PICT kinds before the pixel limit.
bool sizeAllowed(OutputKind kind, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    if (kind == OutputKind::Printing || kind == OutputKind::Svg)
        return true;
    if (size.width() > kLargestSide || size.height() > kLargestSide)
        return false;
    if (kind == OutputKind::Pict || kind == OutputKind::PictClipboard)
        return true;
    return qint64(size.width()) * size.height() <= kMostPixels;
}

void prepareSvg(QSvgGenerator& generator, QIODevice* device, QSize size, int dpi)
{
    generator.setOutputDevice(device);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(dpi);
}

} // namespace GraphOutput

namespace {

OutputMode::Observer& observer()
{
    static OutputMode::Observer current;
    return current;
}

} // namespace

OutputMode::Observer OutputMode::setObserver(Observer replacement)
{
    // Returns the previous observer, so that a caller can put it back when finished.
    return std::exchange(observer(), std::move(replacement));
}

OutputMode::OutputMode(GraphView* graphView, QPrinter& printer, OutputKind kind, int verticalFraction,
                       int horizontalFraction)
    : view(graphView), outputKind(kind)
{
    if (!view)
        return;
    savedSize = view->size();
    dpi = GraphOutput::outputResolution(kind, printer.resolution());
    outputSize = QSize(GraphOutput::fractionOf(printer.width(), horizontalFraction),
                       GraphOutput::fractionOf(printer.height(), verticalFraction));
    outputScale = GraphOutput::outputScale(verticalFraction, horizontalFraction, dpi);
    // Nothing has been changed yet, and isEntered is still false, so the destructor does nothing
    // either.
    if (!GraphOutput::sizeAllowed(kind, outputSize))
        return;

    savedUpdates = view->updatesEnabled();
    // Turned off before the resize, so that the output size does not show on the screen.
    view->setUpdatesEnabled(false);
    const GraphOutput::Flags& flags = GraphOutput::flagsOf(kind);
    OutputState& out = outputState();
    out.recordingPict = flags.recordingPict;
    out.writingSvg = flags.writingSvg;
    out.vectorOutput = flags.vectorOutput;
    out.fontScaledOutput = flags.fontScaledOutput;
    out.printingOutput = flags.printingOutput;
    out.drawingForOutput = flags.drawingForOutput;
    out.outputScale = outputScale;
    isEntered = true;

    view->resize(outputSize);
    // Marked by hand, because a resize to the size the view already has would not call for a new
    // layout, although the output state now changes the scale.
    view->layoutPending = true;
    view->redrawPending = true;
    view->prepareToDrawGraph();
    if (observer())
        observer()(*this);
}

OutputMode::~OutputMode()
{
    if (!isEntered)
        return;
    // Done before the view is checked, so that the state is cleared even when the view was
    // destroyed during the output. It goes back to the defaults, not to earlier values.
    outputState() = OutputState();
    if (!view)
        return;
    view->resize(savedSize);
    view->endOutput();
    // Comes last, so that the view is not repainted before its size and its output are settled.
    view->setUpdatesEnabled(savedUpdates);
}
