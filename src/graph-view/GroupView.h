#pragma once

// One panel of a graph view per group: its rectangle in the view, its own Y range, ticks
// and units, the plot and axis rectangles, the off-screen picture, and the conversion
// between data values and pixels.

#include "graph-view/GraphRect.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QStack>

#include <memory>

class GraphView;
class GroupTagButton;
class Group;
class QDataStream;
struct ReductionBatch;
class QLine;
class QPainter;
class Trace;
struct UnitText;

class GroupView : public GraphRect
{
public:
    explicit GroupView(GraphView* view);
    virtual ~GroupView();
    GroupView(const GroupView&) = delete;
    GroupView& operator=(const GroupView&) = delete;

    // Stores the group and sets the initial values.
    void setGroup(Group* shown);
    void initializeGroupView();

    // Top-left to (x, y), size kept; the tag follows unless drawing for output.
    void moveGroup(int x, int y);
    // Top-left kept; the pixmap is dropped and the axes laid out again.
    void resizeGroup(int width, int height);
    void adjustAxes(int newWidth, int newHeight, int oldWidth, int oldHeight);
    // Display scale, displayed units and tick intervals after the Y range changed.
    void yAxisDisplayRangeChanged();
    // Data bounds, display bounds and raster times factor; 1 changes nothing.
    void multiplyYAxisBy(double factor);
    // A twentieth of the span; a page with Shift, to the data with Command.
    void scrollUp();
    void scrollDown();

    // The plot rectangle: in widget coordinates (cut to the visible region) until the panel
    // has been drawn into its pixmap, in panel coordinates afterwards.
    QRegion getPlotRegion() const;
    // Data to pixels in panel coordinates; returns py.
    int convertToScreenCoordinate(double x, double y, int& px, int& py) const;
    // Pixels in widget coordinates to data.
    void convertFromScreenCoordinate(int px, int py, double& x, double& y) const;
    // Where the segment from inside (within the plot) to outside leaves the plot.
    void calculateIntersect(QPoint& inside, QPoint& outside, QPoint& result) const;
    // Moves a text box anchored at its bottom-left corner (x, y) into the plot.
    void constrainToPlot(int& x, int& y, int width, int height) const;

    // The pixmap gets the panel's size when it has none.
    void checkPixmapSize();
    void erasePixmap();
    // The plot rectangle less its bottom row, in the paper colour.
    void erasePlotPixmap();
    // Repaints the panel's rectangle at once; update marks the pixmap dirty first.
    void update();
    void fastUpdate();
    // Frame, shadow and grow box; the painter is in panel coordinates.
    void drawGroupFrame(QPainter& painter);

    // Drawing into painter; the axes, grids, traces and embellishments come with their own
    // parts of the program and draw nothing until then.
    void drawXGrid(double from, double to);
    void drawYGrid(double from, double to);
    void drawXAxis();
    void drawYAxis();
    // Both grids over the whole range, then both axes: what a full drawing puts under the traces.
    void drawGridsAndAxes();
    void drawPlot(int firstEpisode, int lastEpisode);
    void drawGroupEmbellishments();
    // The group title, above the Y axis or turned along it; drawn by drawYAxis.
    void drawGroupTitle();
    // The enabled scale bars; their rectangles move to where they were drawn.
    void drawScaleBars();
    // Numbered lines at the events in the shown X range, with their notes.
    void drawEventMarkers();
    // The embellishments of this panel alone, on the screen.
    void fastDrawGroupEmbellishments();
    // Text with its baseline starting at (x, y); picture text while a picture is recorded.
    void drawText(int x, int y, const QString& text);

    // The traces (TraceRendering.cpp). Points are panel pixels over the displayed X range;
    // the offsets are the error bars' lengths in pixels, one per point.
    void convertTraceToPointArray(Trace* trace, QPolygon& points, QList<int>& upOffsets,
                                  QList<int>& downOffsets, int& zeroRow);
    // Starts reducing the long traces of the next episodes from index from on other threads,
    // for drawTrace to take in turn, and gives the index after the last one looked at. Nothing
    // may change their data until the batch is dropped: the drawing drops every panel's batch
    // before any event runs and when it ends.
    int reduceEpisodesAhead(int from, int lastEpisode);
    // The index after the episodes looked at by a batch started from index from, or -1.
    int episodesReducedAhead(int from) const;
    // Waits for the threads still reducing, and forgets what they made.
    void dropReducedAhead();
    // The reduced points over from ... to, with the axes' own mappings.
    void fastConvertTraceToPointArray(Trace* trace, QPolygon& points, double from, double to);
    void clipPointArrayForLineDrawing(const QPolygon& in, QPolygon& out) const;
    void clipPointArrayForHistogramDrawing(QPolygon& points) const;
    void clipPointArrayForSymbolDrawing(QPolygon& points) const;
    // Replaces the polyline by the point pairs of its dashes.
    void convertToDashedLine(QPolygon& points, double thickness, int style);
    void drawTrace(Trace* trace);
    // A plain reduced line only, clipped to the plot.
    void fastDrawTrace(Trace* trace, double from, double to);
    void fastDrawTrace(Trace* trace);
    // One episode (1-based) over what is drawn.
    void fastDrawPlot(int episode);
    // The front episode over the pixmap, then the plot rectangle flushed when asked.
    void fastRepaint(bool copyToScreen);
    // Saves the painter and clips it to the plot region; false, with nothing saved, when the
    // region is empty.
    bool saveAndClipToPlot();

    // The panel's state in the view-state block; reading chooses the layout by the
    // document's format version.
    void writeGroupViewState(QDataStream& stream);
    void readGroupViewState(QDataStream& stream, unsigned documentVersion);

    void hideGroup();
    void showGroup();
    // Also true for a group without traces.
    bool allTracesAreHidden() const;
    // Drawn last, in front.
    void raise();

    // Picture comments 140 and 141 around one group of drawing commands, while recording.
    void startOfDrawingGroup();
    void endOfDrawingGroup();

    // Applies the view's finished zoom drag or click to this panel and the X axis.
    void doZoom();

private:
    void scrollBy(bool down);
    // The pieces of a text with units from (x, y), the power raised by rise; returns the end.
    int drawUnitText(int x, int y, const UnitText& text, int rise);
    int unitTextWidth(const UnitText& text);
    // The pixel size of the superscript font of the painter's font.
    int superFontPixels();
    // The opaque label background on screen, none for output.
    void setLabelBackground();
    // A major line, or a minor one when minor lines are shown, in its grey.
    void drawGridLine(bool major, bool minorShown, const QLine& line);

public:

    Group* group = nullptr;             // the group shown; not owned
    QPainter* painter = nullptr;        // set only during a drawing
    QRegion visibleRegion;              // part not covered by panels in front of it
    QPixmap pixmap;                     // off-screen image of the panel, panel coordinates
    bool drawnToPixmap = false;         // drawn into the pixmap at least once
    bool pixmapDirty = true;            // redraw the pixmap before copying it
    GraphView* graphView;               // the owning view
    GraphRect plotRect{QRect()};        // plot area, panel coordinates
    GraphRect xAxisRect{QRect()};       // below the plot: X ticks, labels and title
    GraphRect yAxisRect{QRect()};       // left of the plot: Y axis, labels and title
    QPointer<GroupTagButton> tagButton; // the panel's tag; deleted with the panel
    int adjustCount = 0;                // axis layouts done so far
    bool frontGroup = false;            // the front (selected) panel
    bool hasXAxis = true;               // carries the shared X axis
    bool gridsDirty = true;             // the next fast repaint draws the grids first
    int stateVersion = 2;               // of the per-group view state
    bool hidden = false;                // the group is hidden
    GraphRect xScaleBarRect{QRect()};   // where the X scale bar was last drawn
    GraphRect yScaleBarRect{QRect()};   // where the Y scale bar was last drawn
    double relativePosition = 0.0;      // top as a fraction of the panels' height
    double relativeHeight = 1.0;        // height as a fraction of that height
    double yDataMin = 0.0;              // smallest Y of the group's data
    double yDataMax = 1.0;              // largest Y
    double yDataMinPositive = 0.0;      // smallest positive Y
    double yDisplayMin = 0.0;           // bottom of the shown Y range, data units
    double yDisplayMax = 1.0;           // top of the shown Y range
    bool yAutoTicks = true;             // tick intervals chosen automatically
    double yMinorTickInterval = 0.0;    // displayed units
    double yMajorTickInterval = 0.0;    // displayed units; labels at its multiples
    int titleFontSize = 12;             // points, group axis title
    int labelFontSize = 12;             // points, Y tick labels
    double yDisplayScale = 1.0;         // data units to displayed units
    SIUnits yDisplayUnits;              // the units as displayed
    double raster = 0.1;                // vertical step of a raster plot, Y data units
    bool rasterRelative = true;         // relative form of the raster margin
    QStack<ZoomTracker> zoomStack;      // remembered Y zoom states

    // Working lists of trace drawing, kept between traces.
    struct TraceScratch {
        QPolygon points;
        QPolygon work;
        QList<int> upOffsets;
        QList<int> downOffsets;
        QList<int> kept;
        std::shared_ptr<ReductionBatch> reducedAhead; // traces reduced on other threads
        int aheadFrom = -1;                            // the episodes it was started for
        int aheadUntil = -1;
    } traceScratch;
};
