#pragma once

// The widget that shows one graph document inside its window: a stack of group panels over
// one shared X axis, with the view's settings record (display options, X-axis state,
// episode flags, boxes, interval bars and the options of every analysis command).

#include "framework/Clock.h"
#include "graph-view/GraphRect.h"
#include "graph-view/GroupViewList.h"

#include "graph-view/ViewOverlay.h"
#include "data/ViewStateBlock.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStack>
#include <QString>
#include <QStringList>
#include <QWidget>

class Column;
class Variable;
class QFile;
class GraphAnalyzer;
class QFrame;
class QMouseEvent;
class GraphDocument;
class GraphViewHost;
class GroupTagButton;
class GroupView;
class Group;
class QDataStream;
class QFile;
class QPainter;
class ResourceMap;
class QProgressDialog;
class QTextEdit;
class Trace;
// Location, point and mouse measurement.
class PointDialog;
class MouseDialog;

class GraphView : public QWidget, public ViewStateBlock
{
    Q_OBJECT

public:
    GraphView(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});
    ~GraphView() override;

    // Binds the view to its window and document; called once, before anything else.
    void initializeGraphView(GraphViewHost* window, GraphDocument* shown);
    // One panel per group of the document, then the front group.
    void createGroupViewsFromGroupList();
    GroupView* createGroupViewFromGroup(Group* group);
    GroupTagButton* addGroupTagButton(GroupView* panel);
    // Widens the window's tag column, when needed, to show a tag's text whole.
    static void widenTagColumnFor(QFrame* column, const QString& text);

    // Removes a trace from its group and the document, with the columns no other trace uses.
    void deleteTrace(Trace* trace, bool deleteColumns);
    // Removes a whole group: its traces, the columns no remaining trace uses, the panel.
    void deleteGroupView(GroupView* panel);
    // Removes the panel and its group when the group has no trace left.
    void deleteGroupViewIfEmpty(GroupView* panel);
    // Deletes a column of the document that no trace uses as X, Y or error bar.
    void removeColumnIfUnused(Column* column);
    // Null when no panel shows that group number.
    GroupView* getGroupViewByGroupNumber(int number) const;
    // The topmost visible panel becomes the front group; none when every panel is hidden.
    void resetFrontGroupView();

    // False, after the warning, when there is no front group.
    bool hasFrontGroup();
    Trace* getFrontTrace() const;
    Trace* getFrontEpisode() const;
    GroupView* groupViewContainingMouse(QPoint point) const;

    // The settings record as a whole, driven by the table of ViewSettings.h.
    void setViewStateDefaults();
    void copyParametersFrom(GraphView* source);

    // ---- The view-state block of the graph file (ViewStateWriting.cpp, ViewStateReading.cpp). ----
    // The block at the stream's position: the settings, then one state per group panel.
    void write(QDataStream& stream) override;
    // A native block by the document's format version, then the steps that keep the view
    // consistent; a block that ends early stops where it ends.
    void read(QDataStream& stream) override;
    void writeVespolarViewState(QFile& file);
    // After binding and creating the panels: the block of a native file from the document's
    // end of records, or the legacy state of a legacy one; then the file-name label and the
    // conversion of a locked or recorded file to a copy.
    void readViewState(QFile& file);
    void readVespolarViewState(QDataStream& stream);
    // The legacy state from the resources of the document's sidecar.
    void readVespolar_4_ViewState();
    void readLegacyViewState(const ResourceMap& resources);
    void processVespolar_4_ViewState(const ResourceMap& resources);
    void ConvertLockedOrDigitizedFileToCopy();
    // Whether a file counts as locked: not writable, by default. Null restores the default.
    using FileLockedQuery = bool (*)(const QString& path);
    static void setFileLockedQuery(FileLockedQuery query);

    // ---- Layout and painting. ----
    // Carries out the pending work, in a fixed order, before any drawing.
    void prepareToDrawGraph();
    // The layout; oldSize only serves to move the legend and notes boxes with a resize.
    void resizeGroups(QSize oldSize);
    void prepareToDrawGroups(bool startClock);
    // Redraws the dirty visible pixmaps and puts them on the screen.
    void drawGroups();
    void groupDrawingComplete(bool recordTime);
    // Every visible panel is drawn again at the next paint.
    void fullRedraw();
    void resizeRedraw();
    // Legend, notes, interval bars and the draw program; null flushes the view and runs the
    // program in place.
    void drawGraphEmbellishments(QPainter* painter);
    void drawLegend(QPainter* painter);
    void drawNotes(QPainter* painter);
    void drawIntervalBars(QPainter* painter);
    void displayEpisodeCount();
    // The text of the episode counter.
    QString episodeCountText() const;

    // Text in the graph's sizes: points used as pixels, scaled for output.
    void setPainterFont(const QFont& font, QPainter* painter);
    int getPainterFontPixelSize(QPainter* painter);
    // Picture text is cut to limit characters.
    void drawText(int x, int y, const QString& text, QPainter* painter, int limit = 255);
    void setPainterSuperFont(QPainter* painter);

    // The whole graph into an output painter, with the view at the output size; endOutput
    // lays the view out again once its size is restored.
    void drawForOutput(QPainter& painter);
    void endOutput();

    // ---- The compositor. ----
    // A synchronous repaint that only composes; inside a paint it becomes update(rect).
    void flush(const QRect& rect);
    // A repaint of rect at once, or an update while a paint runs.
    void repaintNow(const QRect& rect);
    // Adds the item, or removes an equal one already there, and flushes its rectangle.
    void toggleOverlay(const OverlayItem& item);
    void clearOverlay();
    // Shown until the next full paint of its rectangle.
    void addTransientMark(const TransientMark& mark);
    // One render step outside any paint; repeated requests coalesce.
    void requestRender();
    // The view as it is on the screen, rendered as a flush.
    QImage composedPicture();
    // The colour that, exclusive-or drawn on the paper, shows wanted.
    static QColor overlayXorColor(const QColor& wanted);
    bool isPainting() const { return paintDepth > 0; }

    // ---- Episodes. ----
    // True when episode i is not to be drawn; forceDisplay makes an unmasked episode shown.
    bool skipEpisodeAtIndex(int i, bool forceDisplay);
    void adjustEpisodeCount();
    void updateTracesAndColumns();
    void recalculateMaxPoints();
    void autoScale(bool scaleX, bool scaleY);
    void autoScaleGroupYAxis(GroupView* panel);
    // While autoScaleX is pending the range comes from the X columns, else from xDataMin ...
    // xDataMax; the document's X summary is refreshed whenever the columns are read.
    void autoScaleGraphXAxis();
    // Refreshes the cached ranges of the trace's Y and error columns while autoScaleY is pending.
    void autoScaleTraceYAxis(Trace* trace);
    // Unit changes and a new X zero; 1 and 0 change nothing.
    void multiplyXAxisBy(double factor);
    void offsetXAxisBy(double offset);
    // The browse toolbar's scrolling: a 25th of the width, a page with Shift, to the data's
    // end with Command. Up and down act on the front panel.
    void scrollLeft();
    void scrollRight();
    void scrollUp();
    void scrollDown();
    // Live drawing: new samples over from ... to drawn over the panel pixmaps and put on the
    // screen at once, without a paint of the graph.
    void drawRange(double from, double to);
    // Moves the plots by shift (whole pixels), then draws from ... to like drawRange.
    void scrollAndDrawRange(double shift, double from, double to);

    // ---- Browsing, masks and regrouping. ----
    bool skipAnalysisEpisodeAtIndex(int i);
    void firstEpisode();
    void lastEpisode();
    // False, after a beep, when there is no further unmasked episode.
    bool nextEpisode();
    bool previousEpisode();
    bool nextEpisodeOverlay();
    bool previousEpisodeOverlay();
    void mostRecentEpisode();
    // Shows the episodes from the front one on, one after another, until the abort key.
    void reviewEpisodes();
    void reviewEpisodesViaDialog();
    void maskSelected();
    void maskDisplayed();
    void groupTraces();
    void hideTracesOrGroups();
    void deleteTracesOrGroups();
    void mergeTraces();
    void separateTraces();
    void unhideAllTracesAndGroups();
    void showAllTraces();
    // Deletes every panel, tag button and group.
    void deleteGroupsAndTags();

    // ---- Group arrangement and front group. ----
    void pileGroups();
    void cascadeGroups();
    void tileGroups();
    void irregularTileGroups();
    void tidyGroups(bool scaleX, bool scaleY);
    // The visible panel after or before the front one by group number, wrapping round.
    GroupView* nextGroupViewByGroupNumber(bool forward) const;
    void sortGroupsBySavedListPosition();
    void toggleFrontGroup(GroupView* panel);
    bool checkFrontGroupView();
    void groupVisibilityChanged();
    void setFrontGroup(GroupView* panel);
    void checkGroupVisiblity();
    void setXAxisGroups();

    // The text "Graph Information" shows.
    QString graphInformationText() const;

    // Sorts a 32-bit integer array in place, ascending (defined in src/analysis).
    static void sortIntArray(Variable* array);

    // ---- Cursor measurement and the range protocol (defined in src/analysis). ----
    // Plain members: the mouse routing reaches the two mouse operations through the
    // installed MeasurementHooks, and the range dialog connects by member pointers.
    void cursorMeasure();
    void cursorMeasureNoBypass();
    bool getCursorMeasureOptions();
    bool getCursorMeasureRange();
    // Poses the range dialog with two cursors on the graph; true when it was accepted. The
    // app values are the command's application-wide memory, the view values its own range.
    bool getRange(const QString& title, double& appMin, double& appMax, double& appMinFraction,
                  double& appMaxFraction, double& viewMin, double& viewMax, bool& appAllGroups,
                  bool& viewAllGroups, bool offerAllGroups);
    bool getRange(const QString& title, double& appMin, double& appMax, double& appMinFraction,
                  double& appMaxFraction, double& viewMin, double& viewMax);
    void tidyUpRange(double& min, double& max);
    // Moves x onto a sample within 0.5 % of an interval when all X columns share one
    // interval; returns the sample's index from the X data minimum.
    int snapToVeryCloseAxisPoint(double& x);
    void updateRangeMin(double x);
    void updateRangeMax(double x);
    void resetCursorMeasureRange(QMouseEvent* event);
    void updateCursorMeasureRange(QMouseEvent* event);
    // Shows the two range cursors, or removes them when they are shown.
    void drawCursorMeasureRange();
    void measureBetweenCursors();
    void MeasureGroup(GroupView* panel);
    // Statistics of the trace between measureMin and measureMax, both ends included.
    long double MeasureAvAmplitude(Trace* trace);
    long double MeasureStdDeviation(Trace* trace);
    long double MeasureStandardError(Trace* trace);
    long double MeasureVariance(Trace* trace);
    long double MeasureArea(Trace* trace);
    int MeasureNumberOfPoints(Trace* trace);
    long double MeasureMinimum(Trace* trace);
    long double MeasureMaximum(Trace* trace);
    // Each appends its value to the log row and labels it on the graph.
    void AmplitudeToGraphAndLog(double amplitude, double yFactor, const QString& units, GroupView* panel,
                                QString& row);
    void StdDeviationToGraphAndLog(double value, double amplitude, double yFactor, const QString& units,
                                   GroupView* panel, QString& row);
    void StandardErrorToGraphAndLog(double value, double amplitude, double yFactor, const QString& units,
                                    GroupView* panel, QString& row);
    void VarianceToGraphAndLog(double value, double amplitude, double varianceFactor, const QString& units,
                               GroupView* panel, QString& row);
    void AreaToGraphAndLog(double value, double amplitude, double areaFactor, const QString& units,
                           GroupView* panel, QString& row);
    void NumberOfPointsToGraphAndLog(int count, GroupView* panel, QString& row);
    void MinimumToGraphAndLog(double minimum, double yFactor, const QString& units, GroupView* panel,
                              QString& row);
    void MaximumToGraphAndLog(double maximum, double yFactor, const QString& units, GroupView* panel,
                              QString& row);
    QList<OverlayItem> shownRangeCursors;     // the range cursors' overlay items while shown

    // ---- Line and exponential fits (defined in src/analysis; plain members like the ones above). ----
    void fitLine();
    bool getLinearFitRange();
    void fitExponential();
    // The options from the graph, filled from the preferences at the first fit, then the
    // options dialog unless the toolbar bypasses it; false when cancelled.
    bool getExponentialFitOptions();
    bool getExponentialFitRange();

    // ---- General equation fit (defined in src/analysis). ----
    void fitGeneral();
    // The equation, criterion and precision from the general-fit options; false when cancelled.
    bool getGeneralFitEquation();
    bool getGeneralFitRange();

    // ---- Scale and offset, normalisation, baseline subtraction (defined in src/analysis). ----
    // Plain members like the measurements above. Each changes the columns in place, counts
    // one change and redraws.
    void scaleAndOffsetX();
    // False, after the warning, when there is no front group.
    bool scaleAndOffsetY();
    void normalize();
    // The options dialog; true on OK.
    bool getNormalizeParameters();
    // The range dialog for the normalisation range; true when accepted.
    bool getNormalizeRange();
    // Scales each trace of the group so that its peak or mean in the range becomes 1 in
    // magnitude; a null group does nothing.
    void normalizeGroup(Group* group);
    void subtractBaseline();
    // Subtracts the baseline of the current type from every trace of the panel's group.
    void baselineGroup(GroupView* panel);
    QList<OverlayItem> shownBaselineLines;    // the sloping baselines shown until the redraw
    // Moves the X origin to a location picked on the graph: every X column and the axis are
    // shifted by the snapped location (defined in src/analysis, over poseLocationDialog).
    void resetXZero();

    // ---- Location, point and mouse measurement (defined in src/analysis). ----
    // Poses the location dialog with one cursor on the graph; on OK x is the cursor's
    // position snapped to a very close sample.
    bool poseLocationDialog(const QString& prompt, double startX, double& x);
    // Poses the point dialog; on OK with a point picked, group, x and y are its group number
    // and data position. OK before the mouse moved over a panel leaves them as they were.
    bool posePointDialog(const QString& prompt, int& group, double& x, double& y);
    void updateLocationMeasure(QMouseEvent* event);
    void updateLocationFeedback(double x);
    // Shows the location cursor, or removes it when it is shown.
    void drawLocationMeasurer();
    void updatePointDialog(QMouseEvent* event);
    void initializePointDialog(PointDialog* dialog);
    void mouseMeasure();
    void mouseMeasureNoBypass();
    bool getMouseMeasureOptions();
    void measureMouseClicks();
    void PoseMouseMeasureDialog(QString& title);
    void initializeMouseDialog(MouseDialog* dialog);
    void reportMouseMeasureDialogClick(QMouseEvent* event);
    void updateMouseDialog(QMouseEvent* event);
    // Each shows its feedback at mousePoint, or removes it when it is shown there.
    void drawAmplitudeFeedback();
    void drawAmplitudeDifferenceFeedback();
    void drawDistanceFeedback();
    // The X of a widget column, from one pixel left of the plot to its right end.
    void screenToXAxisValue(int x, double& value);
    // Toggles off those of the items still on the overlay and empties the list.
    void removeOverlayItems(QList<OverlayItem>& items);
    // Feedback shown on the overlay, with the mouse point it was drawn for.
    struct MouseFeedback {
        QList<OverlayItem> items;
        QPoint drawnAt;
    };
    QList<OverlayItem> shownLocationCursor;   // the location cursor while shown
    MouseFeedback amplitudeFeedback;
    MouseFeedback amplitudeDifferenceFeedback;
    MouseFeedback distanceFeedback;

    // ---- Peak measurement (defined in src/analysis). ----
    void peakMeasure();
    // Takes the application-wide peak settings when the view has none yet.
    void checkPeakMeasureParameters();
    // The peak dialog; true when accepted.
    bool getPeakMeasureParameters();
    bool getPeakRange();
    void measurePeaksInGroup(GroupView* panel);
    void measurePeaksInTrace(Trace* trace, GroupView* panel, int episode);
    // Measures, marks and logs one peak; sign is +1 or -1.
    void processPeak(Trace* trace, GroupView* panel, int episode, int peakIndex, double rangeMin, double rangeMax,
                     double sign);
    void calculateAbsoluteYMax(int direction);
    // The threshold line of the peak dialog, an overlay item; drawing replaces a shown one.
    void drawPeakThreshold(double threshold, bool percentage, int direction);
    void erasePeakThreshold();
    QList<OverlayItem> shownPeakThreshold;    // the threshold line's overlay item while shown

    // ---- Averaging, histograms, power spectrum and cross-correlation (defined in src/analysis). ----
    // Each builds a new graph document and opens it in a new window; the source is unchanged.
    void averageEpisodes();
    void calculateAverage();
    void convertToHistogram();
    bool getHistogramConversionOptions();
    bool getHistogramConversionRange();
    // The histograms of the view's histogram range, after the two dialogs.
    void calculateHistogram();
    void convertGroupToHistogram(Group* group, GraphDocument* result);
    void convertTraceToHistogram(Trace* trace, GraphDocument* result);
    void powerSpectrum();
    bool getPowerSpectrumConversionRange();
    // The spectra of the view's power-spectrum range, after the range dialog.
    void calculatePowerSpectrum();
    void convertGroupToPowerSpectrum(Group* group, GraphDocument* result);
    void convertTraceToPowerSpectrum(Trace* trace, GraphDocument* result);
    void crossCorrelate();
    // The result's first X column must be the lag column.
    void crossCorrelateTraces(Trace* first, Trace* second, GraphDocument* result);

    // Every panel's traces reduced ahead are forgotten, once no thread works on them.
    void dropReducedAhead();

public slots:
    void defaultAxisRange();
    void defaultGroupAxisRange();
    void increaseGroupAxisRange();
    void decreaseGroupAxisRange();
    void increaseXAxisRange();
    void decreaseXAxisRange();
    // The axis-range dialog, on the X axis or the front group's Y axis.
    void changeAxisRange(bool xAxis);
    void changeAxisRange() { changeAxisRange(false); }
    void copyAnalysisSettings();
    void pasteAnalysisSettings();
    // The index counts the visible panels in panel-list order, as the group pop-up lists them.
    void setFrontGroup(int index);
    void nextGroup();
    void previousGroup();

    // ---- Appearance (AppearanceCommands.cpp, GraphInformation.cpp, SpreadsheetBuild.cpp). ----
    void axisAndScaleBar();
    void copyAxisStyle();
    void pasteAxisStyle();
    // The front trace's appearance; backwards while Shift is held.
    void changeColor();
    void changeSymbol();
    void incrementSymbolSize();
    void decrementSymbolSize();
    void changeSymbolSize();
    void changeLineThickness();
    void changePlotType();
    // Linear and logarithmic axes in turn: linear, log Y, log X, both.
    void linearToLog();
    void showSymbolLegend();
    // Pages 0 to 3 open that page of the dialog's tabs.
    void symbolsAndLines(int page);
    void assignXYColumns();
    void assignErrorBarColumns();
    void editNotes();
    void eventMarkers();
    void showGraphInformation();
    void showSpreadsheet();
    void spreadsheetValueChanged(int row, int column);
    void spreadsheetDestroyed();
    // The in-place text editor, made at the first call.
    QTextEdit* editText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    void rangeMinChanged(double x);
    void rangeMaxChanged(double x);
    void mousePositionChanged(double x, double y, QString& units);
    void locationChanged(double x);
    void locationDialogDone();
    void pointChanged(double x, double y, QString& units);
    void pointDialogDone();
    // The results log.
    void writeString(short linesBefore, short linesAfter, QString& text);
    void writeFileName(QString& fileName, QString& title);
    void writeColumnHeader(QString& header);
    void finishedAnalysis();
    void analyzeMenuChanged();
    void groupMenuChanged();

private:
    // Draws the dirty visible pixmaps; no screen output. False when the view went away
    // during the drawing.
    bool renderDirtyPixmaps();
    // The panels, their frames, the legend, notes and bars, the marks and the overlay.
    void compose(QPainter& painter, const QRegion& region, bool withFeedback);
    void drawPanelInto(GroupView* panel, QPainter& painter);
    void queueDrawProgram();
    void runDrawProgramNow();
    void renderStep();
    bool hasDirtyVisiblePixmap() const;
    void parkGroup(GroupView* panel);
    void stepGroupAxisRange(bool increase);
    void stepXAxisRange(bool increase);
    void styleTag(GroupView* panel, bool front);
    void updatePanelArea(GroupView* panel);
    void finishArrangement();

    // The one routine that deletes a panel: its tag, both lists, every stored pointer.
    void destroyGroupView(GroupView* panel);
    // That routine, then the group leaves the document.
    void destroyPanelAndGroup(GroupView* panel);
    // Deletes the trace's X and Y columns when no remaining trace uses them in any role.
    void releaseColumnsOf(const Trace* trace);

    QPointer<GraphDocument> blockDocument;    // the document whose viewState is this view

public:
    GraphDocument* document = nullptr;        // the document shown; not owned
    GraphViewHost* graphWindow = nullptr;     // the window holding the view; not owned
    GraphAnalyzer* analyzer = nullptr;        // owned; created at binding
    QPointer<QWidget> textEdit;               // the text-annotation editor, when open
    GroupViewList groupViews;                 // every panel in creation order; owns them
    GroupViewList displayOrder;               // the same panels in drawing order, last on top
    int episodeCount = 1;                     // the most traces in any group (0 without groups)
    QStack<ZoomTracker> xZoomStack;           // remembered X zoom states
    GroupView* frontGroupView = nullptr;      // the front panel; null without one

    // ---- Axis ranges. ----
    // Recomputes the X ticks, display scale and displayed units for the X range.
    void xAxisDisplayRangeChanged();
    int countVisibleGroups() const;
    // round(plotWidth x xDisplayMin / (xDisplayMax - xDisplayMin)): minus the X zero's column
    // from the plot's left while the X range holds zero.
    int zeroColumnOffset() const;

    // Drawing state.
    QPointer<QProgressDialog> progressDialog; // the slow-drawing progress dialog
    bool drawingInProgress = false;
    bool drawingCancelled = false;
    bool cancellableDrawing = false;
    int tracesToDraw = 0;
    int tracesDrawn = 0;
    ElapsedTimer drawingClock;                // milliseconds since the drawing began
    qint64 lastProgressUpdate = 0;            // clock time of the progress dialog's last update
    bool slowDrawingDeferred = false;         // a paint found the drawing slow: the render step redraws
    int lastDrawingTime = 0;                  // milliseconds the last drawing took
    int doubleClickTimer = 0;                 // id of the running timer, 0 none

    // Mouse state.
    bool buttonDown = false;
    bool draggingRangeMin = false;
    bool draggingRangeMax = false;
    bool afterDoubleClick = false;
    bool draggingNotes = false;
    bool draggingLegend = false;
    bool draggingXScaleBar = false;
    bool draggingYScaleBar = false;
    bool resizingGroup = false;
    bool zoomXOnly = false;
    bool zoomYOnly = false;
    QPoint pressPoint;                        // widget pixels
    QPoint mousePoint;
    QPoint dragOrigin;

    // Measurement state.
    bool cursorMeasureActive = false;
    double rangeCursorMin = 0.0;
    double rangeCursorMax = 0.0;
    bool locationMeasureActive = false;
    double locationCursorX = 0.0;
    bool pointMeasureActive = false;
    GroupView* pointPanel = nullptr;
    double pointX = 0.0;
    double pointY = 0.0;
    double absoluteYMax = 0.0;
    double thresholdLineY = 0.0;
    bool mouseMeasureActive = false;
    bool firstClickDone = false;
    bool amplitudeMeasure = false;
    GroupView* lastMeasuredGroup = nullptr;

    // Modifier keys.
    bool shiftDown = false;
    bool optionDown = false;
    bool controlDown = false;
    bool commandDown = false;

    // Pending work, carried out once by the next paint.
    bool layoutPending = false;
    bool visibilityPending = false;
    bool episodesPending = false;
    bool tracesPending = false;
    bool redrawPending = false;
    bool arrangementPending = false;          // panels a program made wait to be tidied
    int layoutCount = 0;                      // layouts done since binding

    int effectiveTitleSize = 12;              // points, after shrinking
    int effectiveLabelSize = 12;
    QString drawProgram;                      // runs when the embellishments are drawn; not saved
    bool dataChanged = false;                 // column data changed; cleared after each paint
    QPointer<QWidget> spreadsheetWindow;      // the graph's spreadsheet window, when open
    QList<double> spreadsheetScales;          // each column's display scale in the spreadsheet
    double xDisplayScale = 1.0;               // X data units to displayed units
    SIUnits xDisplayUnits;                    // the X units as displayed

    // Compositor state.
    QList<OverlayItem> overlayItems;          // exclusive-or feedback, kept across paints
    QList<TransientMark> transientMarks;      // gone at the next full paint of their region
    QPainter* widgetPainter = nullptr;        // the painter of the running paint
    int paintDepth = 0;
    bool flushRequested = false;              // the next paint is the compositor's own
    QRect flushRect;
    bool renderQueued = false;
    bool drawProgramQueued = false;
    bool drawProgramRunning = false;
    bool skipNextDrawProgram = false;         // the program itself asked for the redraw

    // ---- The settings record. Keep in step with the table of ViewSettings.cpp. ----
    // Layout and boxes.
    GraphRect legendRect;
    GraphRect notesRect;
    int viewStateTag = 0;
    double viewStateVersion = 11.0;
    int traceCount = 0;
    int groupCount = 0;
    int viewStateSpare = 0;
    QPoint windowPosition;
    QSize windowSize{0, 0};
    QPoint spareWindowPosition;
    QSize spareWindowSize{-1, -1};
    int xAxisHeight = 10;
    int plotLeft = 60;
    int plotRightMargin = 20;
    int plotWidth = 0;
    QPoint spreadsheetLocation;

    // Episodes (index 0 is episode 1).
    QList<bool> episodesDisplayed;
    QList<bool> episodesSelected;
    QList<bool> episodesMasked;
    int frontEpisode = 1;

    // Shared X axis.
    bool autoScaleX = true;
    bool autoScaleY = true;
    double xDataMin = 0.0;
    double xDataMax = 1.0;
    double xDisplayMin = 0.0;
    double xDisplayMax = 1.0;
    double xDataMinPositive = 0.0;
    bool xAutoTicks = true;
    double xMajorTickInterval = 0.0;
    double xMinorTickInterval = 0.0;
    QString xAxisTitle;
    SIUnits xAxisUnits;
    bool fixedXWidth = false;
    double xWidth = 0.0;
    bool axesCrossAtZero = false;
    bool xLogAxis = false;
    bool yLogAxis = false;

    // Decoration.
    QFont axisTitleFont;
    QFont axisLabelFont;
    QFont notesFont;
    QFont scaleBarFont;
    QFont graphTitleFont;
    bool autoAdjustAxisTitleFont = true;
    bool groupAxisTitlesDisplayed = true;
    bool verticalYTitles = true;
    bool axesDisplayed = true;
    bool allXAxesDisplayed = true;
    bool xScaleBarsDisplayed = false;
    bool yScaleBarsDisplayed = false;
    bool xBarLockedToY = true;
    bool horizontalMajorGridDisplayed = false;
    bool horizontalMinorGridDisplayed = false;
    bool verticalMajorGridDisplayed = false;
    bool verticalMinorGridDisplayed = false;
    double axisLineThickness = 0.5;
    double scaleBarThickness = 4.0;
    double gridLineThickness = 0.5;
    int majorXTickLength = 6;
    int minorXTickLength = 3;
    int majorYTickLength = 8;
    int minorYTickLength = 4;
    bool xTicksInside = false;
    bool xTicksOutside = true;
    bool yTicksInside = false;
    bool yTicksOutside = true;
    bool fileNameDisplayed = false;
    bool legendDisplayed = false;
    bool notesDisplayed = false;
    bool eventsDisplayed = false;
    bool eventNotesDisplayed = false;
    bool eventNotesCascade = false;
    int eventCount = 0;
    QList<qint32> eventPositions;
    QStringList eventNotes;
    QList<IntervalBar> intervalBars;
    bool intervalBarsDisplayed = true;
    bool titleBelowIntervalBar = false;
    bool rasterAutoAdjust = true;
    bool rasterForceScaleBar = true;
    bool traceStylesInitialized = true;

    // Analysis options.
    bool baselineAllGroups = true;
    int baselineType = 0;
    double baselineMin = 0.0;
    double baselineMax = 0.0;
    double baseline2ndMin = 0.0;
    double baseline2ndMax = 0.0;
    double filterCutoffFrequency = 0.0;
    bool filterAllGroups = true;
    int peakDirection = 0;
    int peakType = 0;                         // 0: the peak options are not filled yet
    bool percentageThreshold = true;
    double peakThreshold = 10.0;
    double maxValleyPercent = 50.0;
    bool peakAmplitude = true;
    bool peakAverage = false;
    double peakAverageFrom = 0.0;
    double peakAverageTo = 0.0;
    bool peakLocation = false;
    bool peakRise = false;
    double riseFrom = 10.0;
    double riseTo = 90.0;
    bool peakWidth = false;
    double widthAt = 50.0;
    bool peakDecay = false;
    double decayFrom = 100.0;
    double decayTo = 50.0;
    bool peakBaseline = false;
    bool peakOnset = false;
    double onsetAt = 5.0;
    bool peakMultiEpisodeStartNewTable = true;
    bool peakMultiEpisodeAddEpisodeColumn = false;
    bool peakRestrictRange = true;
    double peakRangeMin = 0.0;
    double peakRangeMax = 0.0;
    bool peakMeasureAllGroups = false;
    int exponentialFitMethod = 0;
    int numberOfExponentials = 0;             // 0: the exponential options are not filled yet
    bool addedConstant = false;
    double exponentialRangeMin = 0.0;
    double exponentialRangeMax = 0.0;
    bool includeExponentialGoodnessOfFit = false;
    int mouseMeasureType = 1;
    bool measureAvAmplitude = true;
    bool measureArea = false;
    bool countPoints = false;
    bool measureStdDeviation = false;
    bool measureStandardError = false;
    bool measureVariance = false;
    bool measureMinimumLevel = false;
    bool measureMaximumLevel = false;
    int measureXY = 3;
    bool measureAllGroups = false;
    double measure = 0.0;
    double measureMin = 0.0;
    double measureMax = 0.0;
    bool adjustAxes = true;
    int normalizeType = 0;
    int normalizePeakDirection = 0;
    double normalizeRangeMin = 0.0;
    double normalizeRangeMax = 0.0;
    double linearRangeMin = 0.0;
    double linearRangeMax = 0.0;
    double generalFitRangeMin = 0.0;
    double generalFitRangeMax = 0.0;
    int powerSpectrumPointsPerSegment = 1024;
    double powerSpectrumRangeMin = 0.0;
    double powerSpectrumRangeMax = 0.0;
    bool powerSpectrumAllGroups = false;
    double binWidth = 0.0;
    bool simpleHistogram = true;
    bool zeroCenteredBins = true;
    double histogramRangeMin = 0.0;
    double histogramRangeMax = 0.0;
    bool histogramAllGroups = false;
    bool includeHistogramErrorBars = true;
    bool includeHistogramConfidenceIntervals = true;
    bool includeResampledHistogram = false;
    int numberOfTimesToResample = 200;

    // Reserved: stored and copied, read by nothing else.
    bool spareFlagA = true;
    bool spareFlagB = false;
    bool spareFlagC = false;
    double spareValueA = 1.0;
    double spareValueB = 0.0;
    int spareInt = 0;
    // ---- End of the settings record. ----

    // ---- Mouse, keyboard and zoom (MouseAndKeys.cpp, Zoom.cpp). ----
    // Pushes the X state and every panel's Y state before a zoom.
    void rememberZoomSettings();
    // Pops the newest zoom state; the default ranges when none is left.
    void restoreZoomSettings();
    bool mouseInXAxis(QPoint point) const;
    bool mouseInYAxis(QPoint point) const;
    // Shows the zoom-box outline, clamping mousePoint to the plot; takes it away when shown.
    void drawZoomBoxOutline();
    // Moves the dragged box, scale bar or panel edge to the mouse point.
    void drawDraggedObject();
    OverlayItem zoomOutline;                  // the zoom-box outline while it is shown
    bool zoomOutlineShown = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Tab and Backtab browse episodes instead of moving the focus.
    bool focusNextPrevChild(bool next) override;
};
