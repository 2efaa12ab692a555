#pragma once

// The one factory of the dialogs the view poses: one entry per dialog, each returning a
// modal dialog with its object name, already initialised with the view. A dialog library
// replaces the entries at start-up; until then each entry gives a stand-in.

#include <QDialog>

#include <functional>

class GraphView;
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

    // Peak measurement. Empty in the program, where the measurement library makes its own
    // form; tests may give theirs.
    std::function<PeakDialog*(GraphView* view)> peak; // "PeakDialog", modal, without a parent

    // Every entry but peak a stand-in.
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
