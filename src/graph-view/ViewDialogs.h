#pragma once

// The one factory of the dialogs the view poses: one entry per dialog, each returning a
// modal dialog with its object name, already initialised with the view. A dialog library
// replaces the entries at start-up; until then each entry gives a stand-in.

#include <QDialog>

#include <functional>

class GraphView;
class RangeDialog;
// Location, point and mouse measurement.
class LocationDialog;
class PointDialog;
class MouseDialog;
class PeakDialog;

struct ViewDialogs {
    using Factory = std::function<QDialog*(GraphView* view)>;

    std::function<QDialog*(GraphView* view, bool xAxis)> axisRange; // "AxisRangeDialog"
    Factory axisAndScaleBar;            // "AxisAndScaleBar"
    // "IntervalBarDialog"; its numbers are written with precision significant digits.
    std::function<QDialog*(GraphView* view, int precision)> intervalBar;
    Factory symbolAndLine;              // "symbolDialog"
    Factory columnAssignment;           // "ColumnAssignmentDialog"
    Factory errorBarColumnAssignment;   // "ErrorBarColumnAssignmentDialog"
    Factory group;                      // "GroupDialog"
    Factory hide;                       // "HideDialog"
    Factory deleteTraces;               // "DeleteDialog"
    Factory notes;                      // "Notes"
    Factory eventMarkers;               // "EventMarkers"
    Factory reviewEpisodes;             // "ReviewEpisodesDialog"
    Factory maskSelected;               // "MaskSelectedDialog"

    // Cursor measurement. Empty but in tests: the measurement library then makes its own
    // forms.
    std::function<RangeDialog*(GraphView* view)> range; // "rangeDialog", not modal, child of the view
    Factory cursorMeasure;              // "CursorMeasure", without a parent

    // Line and exponential fits. Empty but in tests: the fitters then make their own forms.
    Factory fittedFunction;             // "FittedFunctionDialog", without a parent
    Factory exponentialOptions;         // "ExponentialOptionsDialog", child of the view

    // In-place transforms. Empty until a dialog library fills them: the analysis library
    // then makes its own forms.
    Factory filter;                     // "FilterDialog", without a parent
    Factory scaleAndOffset;             // "scaleOffsetDialog", child of the view
    Factory normalize;                  // "normalizeDialog", child of the view
    Factory baseline;                   // "BaselineDialog", without a parent

    // Location, point and mouse measurement, empty but in tests: the analysis library then
    // makes its own forms.
    std::function<LocationDialog*(GraphView* view)> location; // "locationDialog", not modal, child of the view
    std::function<PointDialog*(GraphView* view)> point;       // "pointDialog", not modal, child of the view
    std::function<MouseDialog*(GraphView* view)> mouse;       // "mouseDialog", not modal, child of the view
    Factory mouseMeasure;               // "MouseMeasure", without a parent

    // Peak measurement. Empty until a dialog library fills it: the measurement library then
    // makes its own stand-in.
    std::function<PeakDialog*(GraphView* view)> peak; // "PeakDialog", modal, without a parent

    // Averaging, histograms, power spectrum and cross-correlation. Empty until a dialog
    // library fills them: the analysis library then makes its own stand-ins.
    Factory average;                    // "AverageEpisodes", without a parent
    Factory histogram;                  // "HistogramDialog", without a parent
    Factory powerSpectrum;              // "PowerSpectrumDialog", without a parent
    Factory crossCorrelate;             // "CrossCorrelateDialog", without a parent

    // General equation fit. Empty but in tests: the fitter then makes its own forms.
    Factory generalOptions;             // "GeneralOptionsDialog", child of the view
    Factory guess;                      // "GuessDialog", child of the view; emits updateGeneralFit()

    // Every entry a stand-in.
    ViewDialogs();
};

// The factory in use; its entries can be replaced at run time.
ViewDialogs& viewDialogs();

// A plain dialog with OK and Cancel that runs the scripted action before it closes.
class StandInViewDialog : public QDialog
{
    Q_OBJECT

public:
    using Script = std::function<void(StandInViewDialog* dialog, int result)>;

    StandInViewDialog(GraphView* view, const QString& name, QWidget* parent);

    // The action every stand-in runs before closing; an empty one runs nothing.
    static void setScript(Script script);

    void done(int result) override;

    GraphView* view;     // the view it was made for
    int allClicks = 0;   // calls of allClicked()

public slots:
    // The select-all action of the episode dialogs; only counted here.
    void allClicked() { ++allClicks; }
};
