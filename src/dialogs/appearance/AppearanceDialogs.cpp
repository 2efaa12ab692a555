/*
 * Fills the view's dialog factory with functions that each build one appearance dialog, prepare it
 * and hand it back without showing it. The view can thus open these dialogs through the factory's
 * function members, without including their classes. Registration has to run before the view asks
 * for a dialog, and running it again only assigns the same functions anew.
 */
#include "dialogs/appearance/AppearanceDialogs.h"

#include "dialogs/appearance/AxisAndScaleBarDialog.h"
#include "dialogs/appearance/AxisRangeDialog.h"
#include "dialogs/appearance/ColumnAssignmentDialog.h"
#include "dialogs/appearance/DeleteDialog.h"
#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"
#include "dialogs/appearance/EventMarkersDialog.h"
#include "dialogs/appearance/GroupDialog.h"
#include "dialogs/appearance/HideDialog.h"
#include "dialogs/appearance/IntervalBarDialog.h"
#include "dialogs/appearance/NotesDialog.h"
#include "dialogs/appearance/SymbolAndLineDialog.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewDialogs.h"

void registerAppearanceDialogs()
{
    // Must be a reference: the assignments below would otherwise fill a local copy that is lost on
    // return.
    ViewDialogs& dialogs = viewDialogs();
    // The flag selects the axis to edit and is passed on to initialize. The view is also the Qt
    // parent, so it deletes the dialog if the dialog still exists when the view is destroyed.
    dialogs.axisRange = [](GraphView* view, bool xAxis) -> QDialog* {
        auto* dialog = new AxisRangeDialog(view, "AxisRangeDialog", true, Qt::Dialog);
        dialog->initialize(view, xAxis);
        return dialog;
    };
    // Not moved: the dialog opens where the window system puts it.
    dialogs.axisAndScaleBar = [](GraphView* view) -> QDialog* {
        auto* dialog = new AxisAndScaleBarDialog(nullptr, "AxisAndScaleBar", true);
        dialog->initialize(view);
        return dialog;
    };
    dialogs.intervalBar = [](GraphView* view, int precision) -> QDialog* {
        auto* dialog = new IntervalBarDialog(nullptr, "IntervalBarDialog", true, Qt::Dialog);
        // Set before the initialize calls so that the value is in place when they run.
        dialog->precision = precision;
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
    // Group, hide and delete: children of the view, their rows filled from the graph.
    dialogs.group = [](GraphView* view) -> QDialog* {
        auto* dialog = new GroupDialog(view, "GroupDialog", true, Qt::Dialog);
        // The scroller is set up before initialize in each dialog here that has one; keep this
        // order when adding another.
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
    dialogs.hide = [](GraphView* view) -> QDialog* {
        auto* dialog = new HideDialog(view, "HideDialog", true, Qt::Dialog);
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
    dialogs.deleteTraces = [](GraphView* view) -> QDialog* {
        auto* dialog = new DeleteDialog(view, "DeleteDialog", true, Qt::Dialog);
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
    // Notes and event markers: without a parent; the caller fills and applies the notes.
    dialogs.notes = [](GraphView*) -> QDialog* { return new NotesDialog(nullptr, "Notes", true, Qt::Dialog); };
    dialogs.eventMarkers = [](GraphView* view) -> QDialog* {
        // With no parent, the view's destruction does not delete this dialog, although it keeps
        // using the view it is given.
        auto* dialog = new EventMarkersDialog(nullptr, "EventMarkers", true, Qt::Dialog);
        dialog->initialize(view);
        return dialog;
    };
    dialogs.symbolAndLine = [](GraphView* view) -> QDialog* {
        auto* dialog = new SymbolAndLineDialog(nullptr, "symbolDialog", true, Qt::Dialog);
        dialog->initialize(view);
        return dialog;
    };
    dialogs.columnAssignment = [](GraphView* view) -> QDialog* {
        auto* dialog = new ColumnAssignmentDialog(nullptr, "ColumnAssignmentDialog", true, Qt::Dialog);
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
    dialogs.errorBarColumnAssignment = [](GraphView* view) -> QDialog* {
        auto* dialog =
            new ErrorBarColumnAssignmentDialog(nullptr, "ErrorBarColumnAssignmentDialog", true, Qt::Dialog);
        // The view reaches the dialog only through initialize, since the parent argument is null.
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
}
