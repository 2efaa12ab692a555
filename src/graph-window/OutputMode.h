#pragma once

// Output rendering of a graph window: the view resized to a fraction of the printer page,
// the output state set for the kind of output, and everything put back afterwards.

#include <QPointer>
#include <QSize>

#include <functional>

class GraphDocument;
class GraphView;
class QIODevice;
class QPrinter;
class QSvgGenerator;

enum class OutputKind { Printing, Snapshot, Pixmap, Svg, Pict, PictClipboard };

namespace GraphOutput {

// How the resolution factor r of an output is found.
enum class Resolution { Printer, Clamped, Fixed300 };

// Which output-state flags an output sets, and its resolution rule. Keep in the order of
// OutputKind.
struct Flags {
    OutputKind kind;
    bool recordingPict;
    bool writingSvg;        // dashed traces drawn as one polyline with the pen's dash style
    bool vectorOutput;      // traces clipped to the plot area
    bool fontScaledOutput;  // font point sizes scaled
    bool printingOutput;    // font pixel sizes and layout sizes scaled
    bool drawingForOutput;
    Resolution resolution;
};
const Flags& flagsOf(OutputKind kind);

// 300 at or below 300 dpi, 1200 at or above 1200, else the resolution itself.
int clampedResolution(int dpi);
// The printer's resolution as the kind's rule gives it.
int outputResolution(OutputKind kind, int printerDpi);
// (vertical + horizontal) / 200 x dpi / 72.
double outputScale(int verticalFraction, int horizontalFraction, int dpi);
// page x fraction / 100, truncated.
int fractionOf(int page, int fraction);
// Where the comment of the top line starts: centred right of x0, three font sizes clear of
// the end of the file name.
int commentX(int viewWidth, int x0, int commentWidth, int fontPixels, int fileNameEnd);
// Some trace draws a line of more points than 4 x the X-axis width.
bool usesOptimizedLineDrawing(const GraphDocument* document, int xAxisWidth);
// Whether an output of this kind can be drawn at that size: not empty, and for PICT and
// pixel outputs within 16-bit coordinates and 256 megapixels.
bool sizeAllowed(OutputKind kind, QSize size);
// An SVG generator writing into the device, sized and framed (0, 0, size) at dpi.
void prepareSvg(QSvgGenerator& generator, QIODevice* device, QSize size, int dpi);

} // namespace GraphOutput

// One output operation. The constructor resizes the view to the output size with its
// updates off and sets the output state; the destructor puts the view and the state back.
// A size the kind cannot draw leaves everything untouched and the mode not entered.
class OutputMode
{
public:
    OutputMode(GraphView* view, QPrinter& printer, OutputKind kind, int verticalFraction, int horizontalFraction);
    ~OutputMode();
    OutputMode(const OutputMode&) = delete;
    OutputMode& operator=(const OutputMode&) = delete;

    bool entered() const { return isEntered; }
    OutputKind kind() const { return outputKind; }
    QSize size() const { return outputSize; }   // the resized view
    double scale() const { return outputScale; }
    int resolution() const { return dpi; }       // the kind's resolution, dots per inch

    // Called with every mode once it is entered; tests watch outputs through it.
    using Observer = std::function<void(const OutputMode& mode)>;
    static Observer setObserver(Observer observer);

private:
    QPointer<GraphView> view;     // the view drawn; may close during the output
    OutputKind outputKind;        // what is drawn
    QSize savedSize;              // the view's own size
    bool savedUpdates = true;     // the view's updates before the output
    QSize outputSize;             // the view's size while drawing
    double outputScale = 1.0;     // line, symbol and font scale while drawing
    int dpi = 72;                 // the resolution behind the scale
    bool isEntered = false;       // the view and the state were changed
};
