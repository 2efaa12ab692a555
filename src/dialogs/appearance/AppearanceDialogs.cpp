#include "dialogs/appearance/AppearanceDialogs.h"

#include "dialogs/appearance/AxisRangeDialog.h"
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
}
