#include "dialogs/appearance/AppearanceDialogs.h"

#include "dialogs/appearance/AxisAndScaleBarDialog.h"
#include "dialogs/appearance/AxisRangeDialog.h"
#include "dialogs/appearance/IntervalBarDialog.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewDialogs.h"

void registerAppearanceDialogs()
{
    ViewDialogs& dialogs = viewDialogs();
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
        dialog->precision = precision;
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
}
