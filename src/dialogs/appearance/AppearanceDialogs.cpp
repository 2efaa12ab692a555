#include "dialogs/appearance/AppearanceDialogs.h"

#include "dialogs/appearance/AxisRangeDialog.h"
#include "dialogs/appearance/ColumnAssignmentDialog.h"
#include "dialogs/appearance/ErrorBarColumnAssignmentDialog.h"
#include "dialogs/appearance/IntervalBarDialog.h"
#include "dialogs/appearance/SymbolAndLineDialog.h"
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
    dialogs.intervalBar = [](GraphView* view, int precision) -> QDialog* {
        auto* dialog = new IntervalBarDialog(nullptr, "IntervalBarDialog", true, Qt::Dialog);
        dialog->precision = precision;
        dialog->initializeScroller();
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
        dialog->initializeScroller();
        dialog->initialize(view);
        return dialog;
    };
}
